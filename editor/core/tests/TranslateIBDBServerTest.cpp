// Translating a database that a Firebird server holds: the test program's own
// server (test-support/FbTestServer.h). The copy is made as a file on the
// server's machine and translated through the server.
#include "TranslateIBDB.h"

#include "DBConf.h"
#include "EditorTestSupport.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "FbTestServer.h"

namespace {

class TranslateOnServerTest : public ::testing::Test {
protected:
    // Builds the source database on the test server. TEXTS has a varchar in the connection's
    // character set, a WIN1252 varchar and a text blob. SHORT has a varchar(3) too narrow for a
    // translation. Row 2 holds "Yes" in V and W but "unknown" in B, which has no translation.
    void SetUp() override
    {
        rtl::Owned<db::TFbConnection> create(Connection(Source));
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table TEXTS (ID integer, V varchar(40), W varchar(20) character set WIN1252,"
                              " B blob sub_type 1)");
        create->ExecuteDirect("create table SHORT (S varchar(3))");
        const char* insert = "insert into TEXTS values (:id, :v, :w, :b)";
        create->ExecSQL(insert, {db::Variant(1), db::Variant("Open file"), db::Variant("Caf\xC3\xA9"),
                                 db::Variant("Open file")});
        create->ExecSQL(insert, {db::Variant(2), db::Variant("Yes"), db::Variant("Yes"), db::Variant("unknown")});
        create->ExecSQL("insert into SHORT values (:s)", {db::Variant("Yes")});
        // The server lets the file go when its last attachment ends.
        create->Close();

        // nl_NL is added second, so region index 1 is Dutch. The "Café" entry maps to a longer
        // text with non-ASCII characters, which tests the WIN1252 column.
        Translations.Reset(rtl::New<TkelTranslationDB>("", nullptr));
        Translations->SupportedRegions()->AddRegion("en", "US");
        Translations->SupportedRegions()->AddRegion("nl", "NL");
        for (const auto& [english, dutch] : std::vector<std::pair<std::string, std::string>>{
                 {"Open file", "Bestand openen"}, {"Yes", "Jawel"}, {"Caf\xC3\xA9", "Caf\xC3\xA9tje \xC3\xAB"}}) {
            auto* item = rtl::New<TkelSentencesItem>();
            item->Add(rtl::New<TkelSentenceItem>(english, ""));
            item->Add(rtl::New<TkelSentenceItem>(dutch, ""));
            Translations->Sentences()->Add(item);
        }
    }

    // The caller owns the returned connection. UTF8 makes non-ASCII values arrive as UTF-8,
    // matching the literals in the tests.
    db::TFbConnection* Connection(const std::string& File) const
    {
        auto* c = rtl::New<db::TFbConnection>();
        c->SetDatabase(Server.Location(File));
        c->SetUsername(Server.User());
        c->SetPassword(Server.Password());
        c->SetCharSet("UTF8");
        return c;
    }

    // Returns the first column of every row joined by '|', so two rows compare as "a|b".
    std::string Column(const std::string& File, const std::string& Sql) const
    {
        rtl::Owned<db::TFbConnection> c(Connection(File));
        rtl::Owned<db::TFbQuery> q(rtl::New<db::TFbQuery>());
        q->SetConnection(c.Get());
        q->SetSQL(Sql);
        q->Open();
        std::string out;
        for (; !q->Eof(); q->Next())
            out += (out.empty() ? "" : "|") + q->Fields()->Fields(0)->AsString();
        return out;
    }

    TFbTestServer& Server = TFbTestServer::Shared();
    std::string Folder = Server.NewFolder();
    std::string Source = Folder + "/source.fdb";
    std::string Destination = Folder + "/copy.fdb";
    rtl::Owned<TkelTranslationDB> Translations;
};

}  // namespace

TEST_F(TranslateOnServerTest, TranslatesTheCopyThroughTheServer)
{
    CopyDatabaseFile(Source, Destination, true);
    TDBConfSelection selection;
    selection.DatabaseName = Server.Location(Destination);
    selection.Password = Server.Password();
    selection.ReadTables();
    ASSERT_EQ(selection.Tables().size(), 2u);
    selection.PrepareConnection();
    std::vector<std::string> failures;
    // Translates into region 1, Dutch. The count of 5 is two cells in V, two in W ("Café" and
    // "Yes") and one in B ("Open file"); B's "unknown" has no entry. Failures are collected per
    // table through the callback instead of ending the run.
    const int64_t replaced = TranslateDatabaseTables(
        selection, Translations.Get(), 1,
        [&](const std::string& Table, const db::EFbError& E) { failures.push_back(Table + ": " + E.Message()); });
    EXPECT_EQ(replaced, 5);
    EXPECT_EQ(Column(Destination, "select V from TEXTS order by ID"), "Bestand openen|Jawel");
    EXPECT_EQ(Column(Destination, "select W from TEXTS order by ID"), "Caf\xC3\xA9tje \xC3\xAB|Jawel");
    EXPECT_EQ(Column(Destination, "select B from TEXTS order by ID"), "Bestand openen|unknown");
    // "Jawel" does not fit varchar(3), so SHORT is reported as a failure and left unchanged.
    EXPECT_EQ(Column(Destination, "select S from SHORT"), "Yes") << "a table that cannot take a translation stays whole";
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("SHORT: ", 0), 0u) << failures[0];
    // Only the copy was changed; the source still holds the English texts.
    EXPECT_EQ(Column(Source, "select V from TEXTS order by ID"), "Open file|Yes") << "the source is never written";
}

// A wrong password is a clear error when the tables are read.
TEST_F(TranslateOnServerTest, WrongPasswordIsAClearError)
{
    TDBConfSelection selection;
    selection.DatabaseName = Server.Location(Source);
    // A password that differs from the server's makes opening the database fail while the tables
    // are read.
    selection.Password = "wrong-" + Server.Password();
    try {
        selection.ReadTables();
        ADD_FAILURE() << "the tables were read with a wrong password";
    } catch (const db::EFbError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Cannot open the database " + Server.Location(Source)), std::string::npos) << text;
        EXPECT_NE(text.find("user name and password"), std::string::npos) << text;
    }
}
