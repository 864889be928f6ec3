// SQL macros of report queries: where they are found, how they are split into
// calls, the limits, and the checked pieces that SQL-producing functions use;
// object arguments of report functions.
#include "ReportSql.h"

#include "Handles.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using report::EReportError;
using report::TSqlMacroCall;

// Writes each call as <Name|arg|arg>.
std::string Shown(std::string_view Sql)
{
    // Each macro call is replaced by the lambda's text, so an expected string shows both where a
    // macro was found and how its arguments were split.
    return report::ExpandSqlMacros(Sql, [](const TSqlMacroCall& Call) {
        std::string out = "<" + Call.Name;
        for (const std::string& arg : Call.Args)
            out += "|" + arg;
        return out + ">";
    });
}

TEST(SqlMacros, ExpandOutsideLiteralsIdentifiersAndComments)
{
    struct Case {
        const char* Sql;
        const char* Expanded;
    } cases[] = {
        {"select 1 from T", "select 1 from T"},
        {"where ID in ({ReportDataFilter('WNM', t)})", "where ID in (<ReportDataFilter|'WNM'|t>)"},
        {"where A = '{x}' and B = {F}", "where A = '{x}' and B = <F>"},
        {"where A = 'it''s {x}' and {G()}", "where A = 'it''s {x}' and <G>"},
        {"select \"{col}\" from T -- {c}\nwhere {H(1, (2), 'a,b}')}", "select \"{col}\" from T -- {c}\nwhere <H|1|(2)|'a,b}'>"},
        {"/* {x} */ {F(Copy('a', 1, 2), 3)}", "/* {x} */ <F|Copy('a', 1, 2)|3>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(c.Sql), c.Expanded) << c.Sql;
        // HasSqlMacros is true exactly when some macro changed the text, so the first case, with
        // nothing to expand, expects false.
        EXPECT_EQ(report::HasSqlMacros(c.Sql), std::string(c.Sql) != c.Expanded) << c.Sql;
    }
}

TEST(SqlMacros, MalformedMacrosAndTooManyAreRefused)
{
    // The argument alone is kMaxSqlMacroLength characters, so with its quotes, parentheses and
    // braces the macro exceeds the limit.
    const std::string tooLong = "{F('" + std::string(report::kMaxSqlMacroLength, 'x') + "')}";
    std::string tooMany;
    // The loop runs kMaxSqlMacros + 1 times, one call more than allowed.
    for (size_t i = 0; i <= report::kMaxSqlMacros; ++i)
        tooMany += "{F} ";
    // Each string breaks one rule: an unclosed call, an unclosed quote, a name that starts with a
    // digit, an empty argument, parentheses that do not balance within the call, text after the
    // name, an empty macro, too long, too many.
    for (const std::string& sql : {std::string("where {F("), std::string("where {F('x})"), std::string("{1F}"),
                                   std::string("{F(1,)}"), std::string("{F(1)) or (1=1}"), std::string("{F x}"),
                                   std::string("{}"), tooLong, tooMany})
        EXPECT_THROW(Shown(sql), EReportError) << sql.substr(0, 60);
}

TEST(SqlPieces, ValuesNeverBecomeSql)
{
    // A quoted value has its inner quotes doubled, so text such as 1) or (1=1 stays a single
    // literal.
    EXPECT_EQ(report::SqlQuoted("1) or (1=1"), "'1) or (1=1'");
    EXPECT_EQ(report::SqlQuoted("O'Neil"), "'O''Neil'");
    // SqlValue trims a value and leaves an integer bare. Anything else becomes a quoted literal.
    EXPECT_EQ(report::SqlValue(" 1001 "), "1001");
    EXPECT_EQ(report::SqlValue("-7"), "-7");
    EXPECT_EQ(report::SqlValue("1001 or 1=1"), "'1001 or 1=1'");
    EXPECT_EQ(report::SqlValueList({"1001", "x'y", "1003"}), "1001,'x''y',1003");
    // An empty list still yields an SQL expression, null, rather than nothing.
    EXPECT_EQ(report::SqlValueList({}), "null");
    EXPECT_EQ(report::SqlDate(rtl::EncodeDate(2013, 2, 5)), "'2013-02-05'");
    EXPECT_EQ(report::SqlIdentifier("t.WF_FROM"), "t.WF_FROM");
    EXPECT_EQ(report::SqlIdentifier("WE_$X"), "WE_$X");
    // An identifier is one name, or two joined by a dot, made of letters, digits, _ and $, and not
    // starting with a digit. Quotes, spaces, a third part, a trailing dot and comment marks are
    // refused.
    for (const char* bad : {"", "1A", "a.b.c", "a b", "a;drop", "a.", "\"A\"", "a--"})
        EXPECT_THROW(report::SqlIdentifier(bad), EReportError) << bad;
    EXPECT_THROW(report::SqlInteger("12a"), EReportError);
}

// A number that is no integer would go in quoted, and the database would
// convert it to a key column's type: '1001.5' selects the row 1002. It is
// refused; texts that are no number stay texts.
TEST(SqlPieces, ANumberThatIsNoIntegerSelectsNoNeighbour)
{
    // Decimals, exponents and integers too large for 64 bits are refused rather than quoted.
    // 99999999999999999999 is above the int64 maximum of about 9.2e18.
    for (const char* number : {"1001.5", " 1001.0 ", "-0.5", ".5", "1e3", "1E+3", "99999999999999999999"})
        EXPECT_THROW(report::SqlValue(number), report::EReportError) << number;
    // One refused element refuses the whole list.
    EXPECT_THROW(report::SqlValueList({"1001", "1001.5"}), report::EReportError);
    // A comma decimal, several points, a lone sign or an incomplete exponent is no number at all,
    // so it goes in as quoted text.
    for (const char* text : {"1001,5", "1.2.3", "e3", "1e", "+", "12a", "Noord"})
        EXPECT_EQ(report::SqlValue(text), "'" + std::string(text) + "'") << text;
    // A text column's codes stay texts, as they stand.
    EXPECT_EQ(report::SqlTextList({"1.5", "007", "1e3", "O'Neil"}), "'1.5','007','1e3','O''Neil'");
    EXPECT_EQ(report::SqlTextList({}), "null");
    // The refusal message quotes the value it refused.
    try {
        report::SqlValue("1001.5");
    } catch (const report::EReportError& E) {
        EXPECT_NE(E.Message().find("'1001.5'"), std::string::npos) << E.Message();
    }
}

TEST(ReportFunctions, ObjectArgumentsAreNamesAndTypesAreClassified)
{
    // Classification goes by the type name: dataset and query types are objects, a picture is
    // bytes, and anything else, even no type at all, is a value.
    EXPECT_EQ(report::ArgKindOfType("TDataset"), report::TArgKind::Object);
    EXPECT_EQ(report::ArgKindOfType("TfrxBDEQuery"), report::TArgKind::Object);
    EXPECT_EQ(report::ArgKindOfType("TPicture"), report::TArgKind::Bytes);
    EXPECT_EQ(report::ArgKindOfType("Integer"), report::TArgKind::Value);
    EXPECT_EQ(report::ArgKindOfType(""), report::TArgKind::Value);

    rtl::Owned<report::TReport> r(rtl::New<report::TReport>());
    // The function wraps its first argument in angle brackets, showing what an object parameter
    // receives.
    r->AddFunction("function DatasetFirst(D: TDataset): String", "c", "d",
                   [](const std::string&, std::vector<db::Variant>& Args) { return db::Variant("<" + Args[0].AsString() + ">"); });
    r->LoadFromText("<report format=\"1\"><page><band kind=\"title\" height=\"10\">"
                    "<text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[DatasetFirst('Emp')]</text></band></page></report>");
    r->PrepareReport();
    // A quoted name given for the TDataset parameter reaches the function as that name.
    EXPECT_EQ(r->PreparedPages()->Pages.at(0).Items.at(0).Lines.at(0), "<Emp>");
    r->LoadFromText("<report format=\"1\"><page><band kind=\"title\" height=\"10\">"
                    "<text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[DatasetFirst(12)]</text></band></page></report>");
    // An integer is not accepted for an object parameter, so preparing fails.
    EXPECT_THROW(r->PrepareReport(), EReportError);
}

}  // namespace
