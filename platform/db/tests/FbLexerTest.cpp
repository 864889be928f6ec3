#include "FbLexer.h"

#include "FbConnection.h"
#include "FbDataSet.h"
#include "Handles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace db;

namespace {

// The tokens as one line: names upper-cased, a quoted name between double
// quotes (its inner quotes single), everything else as written.
std::string Reading(std::string_view Statement)
{
    const TFbStatement statement = ReadFbStatement(Statement);
    std::string line;
    for (const TFbToken& token : statement.Tokens) {
        if (!line.empty())
            line += ' ';
        line += token.Kind == TFbToken::TKind::QuotedName ? "\"" + token.Text + "\"" : token.Text;
    }
    return line;
}

// The names the server reads in Statement.
std::vector<std::string> NamesOf(std::string_view Statement)
{
    std::vector<std::string> names;
    for (const TFbToken& token : ReadFbStatement(Statement).Tokens)
        if (token.Kind == TFbToken::TKind::Name || token.Kind == TFbToken::TKind::QuotedName)
            names.push_back(token.Text);
    return names;
}

}  // namespace

// Every literal and comment form of the server, where a reader that knows
// only '...' and "..." reads a name wrongly or not at all.
TEST(FbLexer, TokensAsTheServerReadsThem)
{
    struct {
        std::string Statement;
        std::string Reading;
    } const cases[] = {
        {"select q'{'}' from T_SECRET where 'a' <> q'{'}'", "SELECT q'{'}' FROM T_SECRET WHERE 'a' <> q'{'}'"},
        {"q'(it's)' Q'[a]b]' q'<'>' q'!'!' q'{ {x} }' q''''", "q'(it's)' Q'[a]b]' q'<'>' q'!'!' q'{ {x} }' q''''"},
        // A q-literal only where a token starts; a number ends before a q.
        {"aq'xyz' q'xax' 1q'{'}' 0x1Fq'(')'", "AQ 'xyz' q'xax' 1 q'{'}' 0x1F q'(')'"},
        // An introducer takes the name characters after "_".
        {"_q'{' T_SECRET '}' _win1252'a'", "_q '{' T_SECRET '}' _win1252 'a'"},
        // X'...' with an odd number of digits or other characters is the name X.
        {"X'4' T_SECRET '' X'41' x'zz'", "X '4' T_SECRET '' X'41' X 'zz'"},
        // A line ends at a carriage return too.
        {"a -- note\rT_SECRET -- more\r\nb /* c\r\n */ c--d", "A T_SECRET B C"},
        {"a-/*x*/-b a/*/ b */c", "A - - B A C"},
        // Numbers as the server reads them: a failed one is its first character.
        {"1e'a' 1.5e3 .5 1.2.3 99999999999999999999", "1 E 'a' 1.5e3 .5 1 . 2.3 9 9 999999999999999999"},
        {"{T} T} A{B}$_1", "{T} T} A{B}$_1"},
        {"\"T\"\"X\" 'it''s' \"\"", "\"T\"X\" 'it''s' \"\""},
        {"a || b != c ~= d !< e ^= f", "A || B != C ~= D !< E ^= F"},
        {"select \xFF" "a", "SELECT \xFF A"},
        // One ";" after the last spaces is dropped, as the server drops it.
        {"select 1;  ", "SELECT 1"},
        {"select 1;\n", "SELECT 1 ;"},
        {"select 1; select 2", "SELECT 1 ; SELECT 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reading(c.Statement), c.Reading) << c.Statement;
}

// A statement that cannot be read whole gets no tokens, and says why.
TEST(FbLexer, AStatementThatCannotBeReadWholeGetsNoTokens)
{
    struct {
        std::string Statement;
        TFbUnreadable Why;
    } const cases[] = {
        {"select 'abc from T", TFbUnreadable::OpenText},
        {"select \"abc from T", TFbUnreadable::OpenText},
        {"select X'4 from T", TFbUnreadable::OpenText},
        {"select 1 /* from T", TFbUnreadable::OpenComment},
        {"select 1 /* from T *", TFbUnreadable::OpenComment},
        {"select q'{abc} from T", TFbUnreadable::OpenAlternativeText},
        {"select q'{'", TFbUnreadable::OpenAlternativeText},
        {"select q' a ' from T", TFbUnreadable::BlankDelimiter},
        {"select q'\ta\t' from T", TFbUnreadable::BlankDelimiter},
        {"select q'\na\n' from T", TFbUnreadable::BlankDelimiter},
        {std::string("select 1\0 from T", 16), TFbUnreadable::ZeroByte},
    };
    for (const auto& c : cases) {
        const TFbStatement statement = ReadFbStatement(c.Statement);
        EXPECT_EQ(statement.Unreadable, c.Why) << c.Statement;
        EXPECT_TRUE(statement.Tokens.empty()) << c.Statement;
    }
    EXPECT_EQ(ReadFbStatement("select 1").Unreadable, TFbUnreadable::None);
}

// What the engine records that a view reads, with the name hidden from a
// reader that knows fewer forms: every such object is a name the reader
// reads, in a database of dialect 1 and of dialect 3. The statements run as
// an import runs one (execute immediate), whose client first splits them by
// its own reading of quotes and comments and refuses one whose quotes it
// cannot pair.
TEST(FbLexer, EveryObjectTheEngineRecordsAViewReadingIsANameRead)
{
    struct {
        int Dialect;  // 0: both
        const char* Statement;
        const char* Hidden;
    } const cases[] = {
        {0, "select q'{'}' from T_SECRET where 'a' <> q'{'}'", "T_SECRET"},
        {0, "select q'(')' from T_SECRET where 'a' <> q'(')'", "T_SECRET"},
        {0, "select q'[']' from T_SECRET where 'a' <> q'[']'", "T_SECRET"},
        {0, "select q'<'>' from T_SECRET where 'a' <> q'<'>'", "T_SECRET"},
        {0, "select Q'!'!' from T_SECRET where 'a' <> Q'!'!'", "T_SECRET"},
        {0, "select q'{'--}' from T_SECRET where '}' <> q'{/*}'", "T_SECRET"},
        {0, "select A from T_OPEN -- note\r where exists (select 1 from T_SECRET)", "T_SECRET"},
        {0, "select A from {SECRET}", "{SECRET}"},
        {3, "select A from \"T\"\"SECRET\"", "T\"SECRET"},
    };
    for (const int dialect : {1, 3}) {
        TempFolder folder;
        rtl::Owned<TFbConnection> connection(rtl::New<TFbConnection>());
        connection->SetDatabase(folder.File("lexer.fdb"));
        connection->CreateDatabase(dialect, 8192, false);
        std::vector<std::string> tables = {"T_OPEN", "T_SECRET", "{SECRET}"};
        if (dialect == 3)
            tables.push_back("\"T\"\"SECRET\"");
        for (const std::string& table : tables)
            connection->ExecuteDirect("create table " + table + " (A integer)");
        for (const auto& c : cases) {
            if (c.Dialect != 0 && c.Dialect != dialect)
                continue;
            const std::string statement = std::string("create view VW_T (A) as ") + c.Statement;
            SCOPED_TRACE(std::to_string(dialect) + ": " + statement);
            connection->StartTransaction();
            connection->ExecuteDirect(statement);
            connection->Commit();
            rtl::Owned<TFbQuery> reads(rtl::New<TFbQuery>());
            reads->SetConnection(connection.Get());
            reads->SetSQL("select trim(RDB$DEPENDED_ON_NAME) from RDB$DEPENDENCIES where RDB$DEPENDENT_NAME = 'VW_T' "
                          "and RDB$DEPENDED_ON_TYPE in (0, 1)");
            reads->Open();
            std::vector<std::string> recorded;
            for (; !reads->Eof(); reads->Next())
                recorded.push_back(reads->Fields()->Fields(0)->AsString());
            reads->Close();
            const std::vector<std::string> names = NamesOf(statement);
            for (const std::string& read : recorded)
                EXPECT_NE(std::find(names.begin(), names.end(), read), names.end()) << read;
            EXPECT_NE(std::find(recorded.begin(), recorded.end(), c.Hidden), recorded.end());
            connection->ExecuteDirect("drop view VW_T");
        }
        connection->Close();
    }
}
