/*
 * Tests the SQL text builders of AlgDatabase, then its database helpers against scratch databases
 * made by TPayrollTestDatabase. The builder tests cover chunked in-lists, the period-overlap
 * condition and the identifier checks on column names. The database tests check that the overlap
 * text agrees with a plain definition, that quoted in-list values stay literals, and cover period
 * lookup, catalogue probes and generator values. Further tests open extra connections while a
 * message scope captures every text shown. The last test reads the database location from a
 * registry or configuration file kept in a temporary folder.
 */
#include "AlgDatabase.h"

#include "MessageSeam.h"
#include "Registry.h"
#include "StringList.h"
#include "SysUtils.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "Handles.h"

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Comma list of from..to with no spaces, e.g. Numbers(1, 3) gives "1,2,3". The comma is left out
// only before the first value, and from > to gives "".
std::string Numbers(int from, int to)
{
    std::string list;
    for (int i = from; i <= to; ++i)
        list += (i > from ? "," : "") + std::to_string(i);
    return list;
}

// Each test gets a new database built from the schema plus periods.sql, so the period and
// catalogue tests see the same rows.
class PeriodDatabase : public ::testing::Test {
protected:
    TPayrollTestDatabase database{{TPayrollTestDatabase::Schema, "payroll/services/tests/data/periods.sql"}};
};

}  // namespace

// ---------------------------------------------------------------- text builders

TEST(AlgInListCondition, Chunks)
{
    // Per case: chunk size, comma list, negate flag and expected text. An empty list gives the
    // always-true " 1 = 1 ". Negation turns each "in ... or" into "not in ... and", so the whole
    // condition still excludes every value. Spaces around values are dropped, as "1, 2 ,3,4"
    // shows.
    struct Case {
        int32_t chunkSize;
        std::string values;
        bool negate;
        std::string expected;
    } const cases[] = {
        {1499, "", false, " 1 = 1 "},
        {1499, "7", false, "(X in (7))"},
        {2, "1,2,3", false, "(X in (1,2) or X in (3))"},
        {2, "1,2,3", true, "(X not in (1,2) and X not in (3))"},
        {2, "1, 2 ,3,4", false, "(X in (1,2) or X in (3,4))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlgInListCondition(c.chunkSize, "X", c.values, c.negate, false), c.expected) << c.values;

    // 3000 values with a chunk size of 1499 make three groups: 1..1499, 1500..2998 (again 1499
    // values), then the remaining 2999 and 3000, joined by "or".
    std::string all = AlgInListCondition(1499, "rel.REL_ID", Numbers(1, 3000), false, false);
    EXPECT_EQ(all, "(rel.REL_ID in (" + Numbers(1, 1499) + ") or rel.REL_ID in (" + Numbers(1500, 2998) +
                       ") or rel.REL_ID in (2999,3000))");
}

TEST(AlgInListCondition, ValuesNeverChangeTheStatement)
{
    // Without quoting (last argument false) every item must be an integer. A text that would close
    // the parenthesis, or any non-number, raises EConvertError rather than reaching the statement.
    // With quoting on, double-quoted items may hold commas and a single quote is doubled, so d'e
    // becomes 'd''e'.
    EXPECT_THROW(AlgInListCondition(1499, "X", "1,2) or (1=1", false, false), rtl::EConvertError);
    EXPECT_THROW(AlgInListCondition(1499, "X", "1,abc", false, false), rtl::EConvertError);
    EXPECT_EQ(AlgInListCondition(1499, "X", "a,\"b,c\",\"d'e\"", false, true), "(X in ('a','b,c','d''e'))");
}

TEST(AlgSplitIntoChunks, Boundaries)
{
    // Value count, then the expected size of each chunk: 1500 values give 1499 then 1, and 0
    // values give no chunks at all.
    struct Case {
        int count;
        std::vector<int> sizes;
    } const cases[] = {{1499, {1499}}, {1500, {1499, 1}}, {2998, {1499, 1499}}, {1, {1}}, {0, {}}};
    for (const Case& c : cases) {
        Owned<rtl::TStringList> values(rtl::New<rtl::TStringList>());
        for (int i = 0; i < c.count; ++i)
            values->Add(std::to_string(i));
        Owned<rtl::TStringList> chunks(rtl::New<rtl::TStringList>());
        AlgSplitIntoChunks(values.Get(), chunks.Get(), 1499);
        ASSERT_EQ(chunks->Count(), static_cast<int32_t>(c.sizes.size())) << c.count;
        for (size_t k = 0; k < c.sizes.size(); ++k) {
            Owned<rtl::TStringList> items(rtl::New<rtl::TStringList>());
            // Each chunk is itself a comma text, so reading it back counts the values it holds.
            items->SetCommaText(chunks->Strings(static_cast<int32_t>(k)));
            EXPECT_EQ(items->Count(), c.sizes[k]) << c.count;
        }
    }
    Owned<rtl::TStringList> values(rtl::New<rtl::TStringList>());
    values->Add("1");
    Owned<rtl::TStringList> chunks(rtl::New<rtl::TStringList>());
    // A chunk size of 0 must raise rather than produce chunks.
    EXPECT_THROW(AlgSplitIntoChunks(values.Get(), chunks.Get(), 0), rtl::Exception);
}

TEST(AlgPeriodOverlapCondition, Text)
{
    // The column names also serve as the parameter names (:PV, :PT), and the doubled spaces belong
    // to the expected text. The fourth clause treats a row whose end equals the fixed zero-date
    // text, or is null, as having no end.
    EXPECT_EQ(AlgPeriodOverlapCondition("PV", "PT"),
              "(((PV <= :PT) and  (PV >= :PV) and (PT >= :PT)) or"
              " ((PV <= :PT) and (PT >= :PV) and (PT <= :PT)) or"
              " ((PV >= :PV) and  (PV <= :PT) and (PT >= :PV) and (PT <= :PT)) or"
              " ((PV <= :PT) and ((PT=\"12/30/1899\") or (PT is null))) or"
              " ((PV < :PV) and  (PT> :PT)))");
}

TEST(AlgDatabaseBuilders, ColumnNamesAreCheckedAsIdentifiers)
{
    // Punctuation, empty text, a leading digit, three dotted parts, a comment marker and a quoted
    // name must each raise EDatabaseError from every builder and in either argument position. A
    // two-part qualified name such as p.PI_VAN passes, as the two checks below show.
    for (const char* bad : {"A-B", "X) or (1=1", "", "1X", "a.b.c", "X --", "\"X\""}) {
        EXPECT_THROW(AlgInListCondition(1499, bad, "1,2", false, false), db::EDatabaseError) << bad;
        EXPECT_THROW(AlgPeriodOverlapCondition(bad, "PT"), db::EDatabaseError) << bad;
        EXPECT_THROW(AlgPeriodOverlapCondition("PV", bad), db::EDatabaseError) << bad;
    }
    EXPECT_EQ(AlgInListCondition(1499, "rel.REL_ID", "7", false, false), "(rel.REL_ID in (7))");
    EXPECT_NO_THROW(AlgPeriodOverlapCondition("p.PI_VAN", "p.PI_TOT"));
}

// ---------------------------------------------------------------- on a database

TEST_F(PeriodDatabase, OverlapConditionAgreesWithTheDefinition)
{
    // Rows: [start, end] as day numbers of 2013 (end 0: the zero date, -1: null).
    struct Row {
        int id, start, end;
    } const rows[] = {{1, 10, 20}, {2, 1, 5}, {3, 25, 40}, {4, 15, 0}, {5, 30, -1}, {6, 12, 18}, {7, 5, 30}};
    // day(n) is n days after the first day of the year, so the day numbers compare as dates do.
    auto day = [](int n) { return rtl::EncodeDate(2013, 1, 1) + n; };
    database.RunSql("create table SPANS (ID integer, PV date, PT date);");
    // end > 0 stores a real date, 0 stores the zero datetime and -1 stores null; the last two
    // exercise the no-end clauses.
    for (const Row& r : rows)
        database.Connection()->ExecSQL(
            "insert into SPANS values (:ID, :PV, :PT)",
            {db::Variant(r.id), db::Variant::FromDateTime(day(r.start)),
             r.end > 0    ? db::Variant::FromDateTime(day(r.end))
             : r.end == 0 ? db::Variant::FromDateTime(0)
                          : db::Variant()});
    Owned<TUniKvQuery> q(AlgCreateQuery(DefaultDatabaseName));
    q->SQL()->Add("select ID from SPANS where");
    q->SQL()->Add(AlgPeriodOverlapCondition("PV", "PT"));
    q->SQL()->Add("order by ID");
    // Both names are used several times in the condition, yet the query exposes only two
    // parameters. Setting each once by name therefore fills every use.
    ASSERT_EQ(q->ParamCount(), 2);  // each name once, however often it is used
    // Ranges before, between, inside and across the rows. For example, 0..3 finds only row 2: it
    // starts at 1 and ends at 5, while every other row starts after 3.
    for (auto [from, to] : {std::pair{8, 11}, {0, 3}, {21, 24}, {41, 50}, {13, 14}, {0, 100}, {35, 35}}) {
        q->Close();
        q->ParamByName("PV")->SetAsDateTime(day(from));
        q->ParamByName("PT")->SetAsDateTime(day(to));
        q->Open();
        std::vector<int> found;
        for (; !q->Eof(); q->Next())
            found.push_back(q->FieldByName("ID")->AsInteger());
        // Reference definition: a row overlaps when it starts no later than the range end and
        // either has no end (0 or null) or ends no earlier than the range start. For 35..35 this
        // gives rows 3, 4 and 5; row 7 ends at 30.
        std::vector<int> expected;
        for (const Row& r : rows)
            if (r.start <= to && (r.end <= 0 || r.end >= from))
                expected.push_back(r.id);
        EXPECT_EQ(found, expected) << from << ".." << to;
    }
}

TEST(AlgInListConditionOnADatabase, QuotedValuesStayTextsInBothDialects)
{
    // Runs under dialects 1 and 3. In dialect 3 double quotes delimit identifiers, so the builder
    // must emit single-quoted literals. Expected count 3: 'a', 'b,c' and 'NAME' each match one
    // row, and zz matches none.
    for (int32_t dialect : {1, 3}) {
        TPayrollTestDatabase database({}, "INLIST", dialect);
        database.RunSql("create table NAMES (NAME varchar(10));"
                        "insert into NAMES values ('a'); insert into NAMES values ('b,c');"
                        "insert into NAMES values ('NAME');");
        Owned<TUniKvQuery> q(AlgCreateQuery("INLIST"));
        q->SQL()->Add("select count(*) from NAMES where");
        // "NAME" as a value must not become the column NAME in dialect 3.
        q->SQL()->Add(AlgInListCondition(1499, "NAME", "a,\"b,c\",\"NAME\",zz", false, true));
        q->Open();
        EXPECT_EQ(q->Fields()->Fields(0)->AsInteger(), 3) << "dialect " << dialect;
    }
}

TEST_F(PeriodDatabase, FindPeriod)
{
    // Both outputs start at -1, so the test sees that a failed lookup sets them to 0.
    rtl::TDateTime from = -1, until = -1;
    // Given a date and a period kind, returns the number of the period containing the date and
    // fills its first and last day. A result of 0 means no period was found.
    EXPECT_EQ(AlgFindPeriod(rtl::EncodeDate(2013, 5, 15), 4, from, until), 5);
    EXPECT_EQ(from, rtl::EncodeDate(2013, 5, 1));
    EXPECT_EQ(until, rtl::EncodeDate(2013, 5, 31));
    EXPECT_EQ(AlgFindPeriod(rtl::EncodeDate(2013, 8, 1), 3, from, until), 3);
    EXPECT_EQ(AlgFindPeriod(rtl::EncodeDate(2014, 1, 1), 4, from, until), 0);  // no such period
    EXPECT_EQ(from, 0);
    EXPECT_EQ(until, 0);
    from = until = -1;
    EXPECT_EQ(AlgFindPeriod(rtl::EncodeDate(2013, 5, 15), 9, from, until), 0);  // no such kind
    EXPECT_EQ(from, 0);
    EXPECT_EQ(until, 0);
    EXPECT_EQ(AlgFindPeriod(rtl::EncodeDate(2013, 5, 15), 7, from, until), 0);  // an empty table
}

TEST_F(PeriodDatabase, CatalogueProbes)
{
    // Surrounding spaces in table and field names are ignored. A name holding quotes is looked up
    // as a plain name and is not found.
    EXPECT_TRUE(AlgTableExists("  indl_maanden "));
    EXPECT_FALSE(AlgTableExists("indl_jaren"));
    EXPECT_FALSE(AlgTableExists("x' or '1'='1"));
    EXPECT_TRUE(AlgFieldExists("indl_weken", " groepkode", DefaultDatabaseName));
    EXPECT_FALSE(AlgFieldExists("indl_weken", "NOPE", DefaultDatabaseName));
    EXPECT_TRUE(AlgIndexExists("prm_indl_weken"));
    EXPECT_FALSE(AlgIndexExists("PRM_NOPE"));
}

TEST_F(PeriodDatabase, GeneratorValues)
{
    // Arguments: mode, database name, generator and increment. Mode 0 advances by the increment
    // and returns the new value: 1, then 6 through the second name after adding 5. Mode 2 returns
    // -1 and mode 1 raises. The last call, with increment 0, returns the current 6 without moving
    // it.
    EXPECT_EQ(AlgGeneratorValue(0, DefaultDatabaseName, "GN_TEST", 1), 1);
    EXPECT_EQ(AlgGeneratorValue(0, "korvane", "GN_TEST", 5), 6);
    EXPECT_EQ(AlgGeneratorValue(2, DefaultDatabaseName, "GN_TEST", 1), -1);
    EXPECT_THROW(AlgGeneratorValue(1, DefaultDatabaseName, "GN_TEST", 1), db::EDatabaseError);
    // An unknown generator, and a name carrying further SQL, both raise EDatabaseError instead of
    // running.
    for (const char* bad : {"GN_NOPE", "GN_TEST,1) AS ID FROM RDB$DATABASE union select 1"})
        EXPECT_THROW(AlgGeneratorValue(0, DefaultDatabaseName, bad, 1), db::EDatabaseError) << bad;
    EXPECT_EQ(AlgGeneratorValue(0, DefaultDatabaseName, "GN_TEST", 0), 6);
}

// ---------------------------------------------------------------- opening extra databases

class OpenConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An existing database file to open: the one of a scratch database, closed.
        database.Connection()->Disconnect();
    }

    // Texts handed to the message handler during a test. It is declared before the scope whose
    // handler appends to it, so it is constructed first.
    std::vector<std::string> shown;
    rtl::TMessageHandlerScope messages{[this](rtl::TMsgDlgType, const std::string& text) { shown.push_back(text); }};
    TPayrollTestDatabase database{{TPayrollTestDatabase::Schema}, "ScratchForOpen"};
};

TEST_F(OpenConnection, OpensAndRegistersByShortAndFullName)
{
    // Arguments: file name, folder, server kind, embedded flag and logon file. The connection
    // comes back open and registered under the file name. Destroying it removes that registration.
    TUniKvConnection* c = AlgOpenConnection("payroll.fdb", database.Folder(), "Linux", false, "");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Connected());
    EXPECT_EQ(c->Database(), database.FileName());
    EXPECT_EQ(FindKvConnection("payroll.fdb"), c);
    EXPECT_EQ(c->ProviderName(), "Interbase");
    EXPECT_TRUE(shown.empty());
    rtl::Destroy(c);
    EXPECT_EQ(FindKvConnection("PAYROLL.FDB"), nullptr);
}

TEST_F(OpenConnection, EmbeddedEngineAttachesAsSysdbaWhateverTheLogonFileSays)
{
    std::string logon = database.Folder() + "/kvlogon.ini";
    std::ofstream(logon) << "piet\r\ngeheim\r\n";
    // With the embedded engine and a logon file, the file's two lines become Username and
    // Password. The query below still reports SYSDBA as the session user.
    TUniKvConnection* c = AlgOpenConnection("payroll.fdb", database.Folder(), "", true, logon);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Username(), "piet");
    EXPECT_EQ(c->Password(), "geheim");
    Owned<TUniKvQuery> q(AlgCreateQuery("payroll.fdb"));
    q->SQL()->Add("select CURRENT_USER from rdb$database");
    q->Open();
    EXPECT_EQ(q->Fields()->Fields(0)->AsString(), "SYSDBA");
    // The query is freed before the connection it runs on.
    q.Reset();
    rtl::Destroy(c);
}

TEST_F(OpenConnection, MissingLogonFileRaises)
{
    try {
        // A logon file that does not exist raises with a fixed message instead of returning
        // nullptr.
        AlgOpenConnection("payroll.fdb", database.Folder(), "", true, database.Folder() + "/none.ini");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "No expected LogonFile found.");
    }
}

TEST_F(OpenConnection, FailedOpenShowsAMessageAndDoesNotBlockTheName)
{
    // A failed open returns nullptr and shows exactly one message. It starts with the full path
    // and fixed text plus a blank line, and ends with a blank line. The first line feed after that
    // header must be part of a CR LF, and the DatabaseCredentials password must never appear.
    EXPECT_EQ(AlgOpenConnection("missing.fdb", database.Folder(), "", false, ""), nullptr);
    ASSERT_EQ(shown.size(), 1u);
    std::string expectedStart = database.Folder() + "/missing.fdb database kan niet worden geopend.\r\n\r\n";
    EXPECT_EQ(shown[0].substr(0, expectedStart.size()), expectedStart);
    EXPECT_TRUE(shown[0].ends_with("\r\n\r\n"));
    EXPECT_EQ(shown[0].find('\n', expectedStart.size()), shown[0].find("\r\n", expectedStart.size()) + 1);
    EXPECT_EQ(shown[0].find(DatabaseCredentials().Password), std::string::npos);
    // Lookup ignores case, and a failed open leaves nothing registered under the name, so a later
    // open can take it.
    EXPECT_EQ(FindKvConnection("MISSING.FDB"), nullptr);

    // The database appears; the name is free to take.
    std::filesystem::copy_file(database.FileName(), database.Folder() + "/missing.fdb");
    TUniKvConnection* c = AlgOpenConnection("missing.fdb", database.Folder(), "", false, "");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(FindKvConnection("MISSING.FDB"), c);
    rtl::Destroy(c);
}

TEST_F(OpenConnection, ServerPathsKeepTheServerKindsSeparator)
{
    // Nothing listens there: the attempt fails at once and shows the location it tried.
    struct Case {
        const char* kind;
        const char* location;
    } const cases[] = {{"Linux", "127.0.0.1:/srv/data/payroll.fdb"}, {"linux", "127.0.0.1:/srv/data\\payroll.fdb"},
                       {"Nt", "127.0.0.1:/srv/data\\payroll.fdb"}};
    for (const Case& c : cases) {
        shown.clear();
        // The server kind picks the path separator and is compared case-sensitively. Only "Linux"
        // joins with '/', while "linux" and "Nt" both join with a backslash.
        EXPECT_EQ(AlgOpenConnection("payroll.fdb", "127.0.0.1:/srv/data", c.kind, false, ""), nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].starts_with(std::string(c.location) + " database kan niet worden geopend."))
            << shown[0];
    }
}

// ---------------------------------------------------------------- registry

TEST(AlgDatabaseLocation, FromTheMachinesRegistry)
{
    // mkdtemp replaces XXXXXX in place with a unique folder. The registry and configuration point
    // into it, so no real settings are read or written.
    std::string folder = "/tmp/kel-location-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    rtl::SetRegistryFolders(folder + "/machine", folder + "/user");
    TConfigurationFileScope noFile(folder + "/none.ini");
    // With no configuration file and no key, the location is empty.
    EXPECT_EQ(AlgDatabaseLocation(), "");  // no key at all
    {
        rtl::TRegistry reg(rtl::TRootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\KorVane", true));
        reg.WriteString("Bestanden", "/srv/payroll");
        reg.WriteString("Servernaam", "db1");
        reg.WriteString("Localhost", "/data/payroll");
        reg.WriteString("NetOfLocal", "Local");
    }
    // NetOfLocal is Local, so the Bestanden folder is the location.
    EXPECT_EQ(AlgDatabaseLocation(), "/srv/payroll");
    {
        rtl::TRegistry reg(rtl::TRootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\KorVane", false));
        reg.WriteString("NetOfLocal", "NETWORK");  // compared exactly
    }
    // "NETWORK" differs from "Network", so the local folder still applies.
    EXPECT_EQ(AlgDatabaseLocation(), "/srv/payroll");
    {
        rtl::TRegistry reg(rtl::TRootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\KorVane", false));
        reg.WriteString("NetOfLocal", "Network");
    }
    // For a network location the result is Servernaam, a colon, then the Localhost path.
    EXPECT_EQ(AlgDatabaseLocation(), "db1:/data/payroll");
    // The library's configuration file, when there is one, is the key.
    std::ofstream(folder + "/korvane.ini") << "[KorVane]\nNetOfLocal=Network\nServernaam=db2\nLocalhost=/kv\n";
    TConfigurationFileScope file(folder + "/korvane.ini");
    // Once the configuration file is in force, its values build the location in place of the
    // registry's.
    EXPECT_EQ(AlgDatabaseLocation(), "db2:/kv");
    // Clears the registry folders set above before the temporary folder is removed.
    rtl::SetRegistryFolders("", "");
    std::filesystem::remove_all(folder);
}
