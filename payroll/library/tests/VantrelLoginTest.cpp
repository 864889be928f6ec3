// Logging in and out, the database location, the logon file, and the script
// operations, against embedded databases made by the tests.
#include "VantrelFixture.h"

#include "vantrel.h"

#include "ClassBuilder.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelTranslator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <cstring>

namespace {

// Brackets every text it translates.
class TBracketTranslator : public rtl::TInterfacedObject, public IkelTranslator {
    RTL_DECLARE_CLASS(TBracketTranslator)
    RTL_NEW_ONLY
public:
    TBracketTranslator() = default;
    // Wraps each text in square brackets, so a test can tell a translated text by its leading '['
    // and still find the original words inside it.
    std::string Translate(const std::string& Text) override { return "[" + Text + "]"; }
    // Component translation is left empty; only string texts are marked.
    void Translate(TkelComponent) override {}
};

// Keeps the texts it is given.
class TLinesLog : public TkelLog {
    RTL_DECLARE_CLASS(TLinesLog)
public:
    // Level llAll lets messages of every level reach WriteMessage, so nothing the login logs is
    // dropped before it is kept.
    TLinesLog() { SetLevel(llAll); }
    // Shared by every instance and kept after the log is unregistered, so a test clears it before
    // registering and reads it afterwards.
    static inline std::vector<std::string> Lines;

protected:
    void WriteMessage(const TkelMessage& m) override { Lines.push_back(m.Text()); }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TBracketTranslator, rtl::TInterfacedObject)
RTL_IMPLEMENT_CLASS(TLinesLog, TkelLog)

namespace {

// Calls the login and returns its message, or "(none)" when the library left the pointer null; the
// buffer is released with std::free, which does nothing for null, so the library's message must
// come from a malloc-compatible allocation.
std::string Login(const std::string& Database)
{
    char* message = nullptr;
    VantrelLogin(Database, &message);
    std::string text = message ? message : "(none)";
    std::free(message);
    return text;
}

// Logs out at the end of a test's scope, even when an ASSERT returns early; declared after the
// fixture, it is destroyed first, so logout runs while the fixture's hooks, configuration and
// database still exist.
struct TLogout {
    ~TLogout() { VantrelLogout(); }
};

TEST(VantrelLogin, DatabaseLocation)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    const std::string folder = fixture.Database().Folder();
    // Local mode needs dremsal.ini in the data folder, so the last case gets past reading the
    // configuration and yields an empty location only because payroll.fdb is absent there.
    fixture.WriteFile("elsewhere/dremsal.ini", "1\n4\n");
    struct Case {
        std::string Configuration;
        std::string Location;
    };
    const Case cases[] = {
        {"NetOfLocal=network\nServernaam=db1\nTypeServer=Linux\nLocalhost=/srv/kv\n", "db1:/srv/kv/payroll.fdb"},
        // Only "Linux" joins with "/". Localhost is read for "Linux" and "Nts"
        // only: for "linux" the previous read's stays.
        {"NetOfLocal=NETWORK\nServernaam=db1\nTypeServer=linux\nLocalhost=d:\\kv\n", "db1:/srv/kv\\payroll.fdb"},
        {"NetOfLocal=Network\nServernaam=db1\nTypeServer=Nts\nLocalhost=d:\\kv\n", "db1:d:\\kv\\payroll.fdb"},
        {"NetOfLocal=local\nBestanden=" + folder + "\n", folder + "/payroll.fdb"},
        // Only in the data folder, not in the user's own.
        {"NetOfLocal=LOCAL\nBestanden=" + folder + "\nNetbestanden=" + folder + "/elsewhere\n", folder + "/payroll.fdb"},
        {"NetOfLocal=LOCAL\nBestanden=" + folder + "/elsewhere\n", ""},
    };
    // The configuration is rewritten and reread for each case in array order; the second case
    // depends on this, since it sees the Localhost kept from the first.
    for (const Case& c : cases) {
        fixture.WriteConfiguration("[KorVane]\n" + c.Configuration);
        EXPECT_EQ(VantrelDatabaseLocation("payroll.fdb"), c.Location) << c.Configuration;
    }
}

TEST(VantrelLogin, MissingDatabaseIsReportedWithoutConnecting)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLogout logout;
    // The data folder moves to a subfolder that has dremsal.ini but no database, so the
    // configuration reads well and only the file check fails.
    const std::string elsewhere = fixture.Database().Folder() + "/elsewhere";
    fixture.WriteFile("elsewhere/dremsal.ini", "1\n4\n");
    fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(elsewhere));
    // The path with "/", and the setting that holds the data folder.
    EXPECT_EQ(Login("administratie-ü.fdb"),
              "Het bestand " + elsewhere + "/administratie-ü.fdb bestaat niet. Controleer of het bestand beschikbaar "
              "is.\r\nPas indien noodzakelijk het bestand dremsal.ini aan.\r\nThe data folder " + elsewhere +
                  " is the setting Bestanden of section [KorVane] in the configuration file " +
                  fixture.Database().Folder() + "/korvane.ini (from VANTREL_CONFIG).");
    // The version manager exists after the failed login but never opened its connection, and no
    // session was made.
    ASSERT_TRUE(VersionManager());
    EXPECT_FALSE(VersionManager()->UniKorvane()->Connected());
    EXPECT_FALSE(CurrentSession());
}

TEST(VantrelLogin, BrokenConfigurationFailsTheLoginAndAsksTheHostToEnd)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLogout logout;
    // Local mode needs dremsal.ini in the data folder.
    std::ofstream(fixture.Database().Folder() + "/korvane.ini") << TVantrelFixture::LocalConfiguration("/nonexistent/kv");
    EXPECT_EQ(Login("payroll.fdb"), "Connection failed : De dremsal.ini kan niet gevonden worden in: /nonexistent/kv");
    // The failure reaches the host twice: as a message through the fixture's message handler, and
    // as a request of kind VANTREL_TERMINATE.
    ASSERT_FALSE(fixture.Messages.empty());
    EXPECT_EQ(fixture.Messages.front(), "De dremsal.ini kan niet gevonden worden in: /nonexistent/kv");
    ASSERT_FALSE(fixture.Requests.empty());
    EXPECT_EQ(fixture.Requests.back().Kind, VANTREL_TERMINATE);
    // The failed login leaves no connection registered under "KORVANE".
    EXPECT_FALSE(FindKvConnection("KORVANE"));
}

// Without its configuration file the login fails with the configuration's
// message, followed by the file that was looked for.
TEST(VantrelLogin, MissingConfigurationFileIsNamed)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLogout logout;
    const std::string file = fixture.Database().Folder() + "/korvane.ini";
    // Removing the file after the fixture has read it leaves the login to find it missing.
    std::filesystem::remove(file);
    EXPECT_EQ(Login("payroll.fdb"), "Connection failed : Uw Korvane entry in de registry kan niet gelezen worden\n"
                                    "The configuration file " + file + " (from VANTREL_CONFIG) is missing.");
    ASSERT_FALSE(fixture.Requests.empty());
    EXPECT_EQ(fixture.Requests.back().Kind, VANTREL_TERMINATE);
}

TEST(VantrelLogin, LogonFile)
{
    struct Case {
        const char* Contents;  // nil: no file
        std::string Message;
        std::string User;
    };
    const Case cases[] = {
        {nullptr,
         "Het bestand met de administratie aanloggegevens is niet gevonden.\r\nNeem contact op met uw netwerkbeheerder. "
         "De applicatie kan niet \r\nverder opgestart worden.",
         ""},
        {"BÖRJE\n", "Connection succesful", "BÖRJE"},
        {"ANNA\r\nsecret\r\n", "Connection succesful", "ANNA"},
    };
    for (const Case& c : cases) {
        // A fresh fixture at build 0 for each case, so each successful login runs the one step to
        // 2013.16.1 and writes its own TBL_VERSION row.
        TVantrelFixture fixture(2013, 2013, 16, 0);
        TLogout logout;
        // logon=1 makes the login take its user from kvlogon.ini in the data folder.
        fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(fixture.Database().Folder()) + "logon=1\n");
        // The first case writes no logon file, so the login stops before any update step and the
        // version stays at 2013.16.0.
        if (c.Contents)
            fixture.WriteFile("kvlogon.ini", c.Contents);
        EXPECT_EQ(Login("payroll.fdb"), c.Message);
        // The one step to 2013.16.1 records the login's user.
        if (!c.User.empty())
            EXPECT_EQ(fixture.Rows("select VER_USER from TBL_VERSION where VER_BUILD = 1"),
                      std::vector<std::string>{c.User});
        else
            EXPECT_EQ(fixture.Versions(), std::vector<std::string>{"2013.16.0"});
    }
}

TEST(VantrelLogin, SettingsAccountWithoutLogonFile)
{
    TVantrelFixture fixture(2013, 2013, 16, 0);
    TLogout logout;
    // With logon off, the user comes from the User key of the [Database] section and is the one
    // recorded by the update step.
    fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(fixture.Database().Folder()) +
                               "[Database]\nUser=KVADMIN\n");
    EXPECT_EQ(Login("payroll.fdb"), "Connection succesful");
    EXPECT_EQ(fixture.Rows("select VER_USER from TBL_VERSION where VER_BUILD = 1"), std::vector<std::string>{"KVADMIN"});
    // The connection registered under "KORVANE" is the version manager's own connection object.
    EXPECT_EQ(FindKvConnection("KORVANE"), VersionManager()->UniKorvane());
    EXPECT_FALSE(VersionManager()->ServerVersion().empty());
}

TEST(VantrelLogin, FailedConnectionReportsItsError)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLogout logout;
    // A file that exists but is not a database, so the connect attempt itself fails.
    fixture.WriteFile("broken.fdb", "not a database");
    const std::string message = Login("broken.fdb");
    // rfind with position 0 only matches at the start, so this checks the prefix; the next line
    // checks that an error text follows it.
    EXPECT_EQ(message.rfind("Connection failed : ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::strlen("Connection failed : "));
}

TEST(VantrelLogin, WhatAnUpdateStepRaisesIsTheLoginsOutcome)
{
    struct TCase {
        const char* Name;
        std::function<void()> Raise;
    };
    const TCase cases[] = {
        {"system error", [] { throw rtl::Exception("step broke"); }},
        {"library error", [] { throw TVantrelError("step broke"); }},
        {"standard error", [] { throw std::out_of_range("step broke"); }},
    };
    for (const TCase& c : cases) {
        // Version 2013.5.3 is below the newest build, so the login calls at least one update step.
        TVantrelFixture fixture(2013, 2013, 5, 3);
        TLogout logout;
        // Starts from the fixture's hooks and replaces only CallStep, so host requests are still
        // recorded.
        TVersionHooks hooks = VersionHooks();
        hooks.CallStep = [&c](const std::string&) {
            c.Raise();
            return true;
        };
        SetVersionHooks(hooks);
        std::string message;
        // Each exception type must be caught inside the login and turned into its message, not
        // passed on to the caller.
        EXPECT_NO_THROW(message = Login("payroll.fdb")) << c.Name;
        EXPECT_EQ(message, "Connection failed : step broke") << c.Name;
    }
}

TEST(VantrelLogin, LogoutIsHarmlessTwice)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    EXPECT_EQ(Login("payroll.fdb"), "Connection succesful");
    EXPECT_TRUE(FindKvConnection("KORVANE"));
    VantrelLogout();
    // Logout also drops the version manager, the registered connection and the current session.
    EXPECT_FALSE(VersionManager());
    EXPECT_FALSE(FindKvConnection("KORVANE"));
    EXPECT_FALSE(CurrentSession());
    // A second logout with nothing logged in must return without error.
    VantrelLogout();
}

TEST(VantrelLogin, TheLoginIsTheCurrentSession)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLogout logout;
    fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(fixture.Database().Folder()) +
                               "[Database]\nUser=JOËL\n");
    EXPECT_EQ(Login("payroll.fdb"), "Connection succesful");
    TKVSession* session = CurrentSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->Username, "JOËL");
    EXPECT_EQ(session->Database(), VersionManager()->UniKorvane());
    // The user right number here is just a sample; this login has no rights of its own.
    EXPECT_FALSE(session->HasUserRight(1));  // no rights are granted by a login of its own
    // A data module made now binds its queries to the login's database.
    rtl::Owned<TDataModule> module(rtl::New<TDataModule>());
    auto* query = rtl::New<TUniKvQuery>(module.Get());
    // Binding comes before Open, so the query runs on the login's database rather than on any
    // other connection.
    session->BindDataModule(module.Get());
    query->SQL()->SetText("select jaartal from zzz_bijsluittabel");
    query->Open();
    // 2013 is the year the fixture's constructor wrote into zzz_bijsluittabel.
    EXPECT_EQ(query->FieldByName("jaartal")->AsInteger(), 2013);
    query->Close();
    // A second login replaces the session.
    EXPECT_EQ(Login("payroll.fdb"), "Connection succesful");
    EXPECT_NE(CurrentSession(), nullptr);
    // The replacing session again points at the version manager's connection.
    EXPECT_EQ(CurrentSession()->Database(), VersionManager()->UniKorvane());
}

TEST(VantrelLogin, TextsAreTranslatedAndTheOutcomeLogged)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLogout logout;
    IkelTranslator* saved = DefaultTranslator();
    // The extra reference keeps the previous translator alive while the bracket translator
    // replaces it; it is released after being put back.
    saved->_AddRef();
    SetDefaultTranslator(rtl::New<TBracketTranslator>());
    TLinesLog::Lines.clear();
    Logger()->Register(miGlobals, new TLinesLog(), true);
    // With language=2 the failure text goes through the translator, as the bracket checks below
    // show.
    fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(fixture.Database().Folder()) + "language=2\n");
    const std::string missing = Login("missing.fdb");
    // The success text is compared as is, so it is not passed through the translator.
    EXPECT_EQ(Login("payroll.fdb"), "Connection succesful");  // not translated
    // The logger and translator are restored before the checks, so later tests get the originals
    // back whatever the checks find.
    Logger()->Unregister(miGlobals);
    SetDefaultTranslator(saved);
    saved->_Release();
    EXPECT_EQ(missing.front(), '[') << missing;
    EXPECT_NE(missing.find("missing.fdb bestaat niet"), std::string::npos) << missing;
    // Only the successful login writes a log line; the failed one logs nothing.
    ASSERT_EQ(TLinesLog::Lines.size(), 1u);
    // SYSDBA is the user when neither a logon file nor a [Database] User is configured.
    EXPECT_EQ(TLinesLog::Lines[0], "Logged in to " + fixture.Database().Folder() + "/payroll.fdb as SYSDBA");
    // The language setting lives in the shared local configuration, which outlasts the fixture, so
    // it is set back by hand.
    LocalConfig().LanguageSetting = "0";
}

TEST(VantrelScripts, ScriptRunsOnTheHostsDatabase)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLogout logout;
    // Writing an empty file creates the scripts folder.
    fixture.WriteFile("scripts/.keep", "");
    // The first statement has a semicolon inside a quoted literal, and the last has no terminator,
    // so statements must be split outside quotes and the final one still run.
    fixture.WriteFile("scripts/upd2013.sql",
                      "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (1, 'één; twee');\n"
                      "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (2, 'drie')\n");
    EXPECT_THROW(VantrelExecUpdateSqlScript("2013"), TVantrelError);  // nothing handed over yet
    // Hands the fixture's own attachment over as the host's database; scripts run on it from now
    // on.
    VantrelLoadAdminDll(fixture.Database().Connection()->Handle());
    // A login after the handing over still registers its own connection.
    EXPECT_EQ(Login("payroll.fdb"), "Connection succesful");
    EXPECT_EQ(FindKvConnection("KORVANE"), VersionManager()->UniKorvane());
    VantrelExecUpdateSqlScript("2013");
    EXPECT_EQ(fixture.Rows("select ACT_ID || ':' || ACT_NAME from TBL_ACTIVITIES order by ACT_ID"),
              (std::vector<std::string>{"1:één; twee", "2:drie"}));
    for (const char* name : {"../2013", "a/b", ""})
        EXPECT_THROW(VantrelExecUpdateSqlScript(name), TVantrelError) << name;
    try {
        VantrelExecUpdateSqlScript("2099");
        ADD_FAILURE() << "no error";
    } catch (const TVantrelError& E) {
        // The message names the full path the script was looked for in, under the scripts folder.
        EXPECT_EQ(std::string(E.what()), "SQL Script " + fixture.Database().Folder() + "/scripts/upd2099.sql does not exist");
    }
    // The host's attachment stays open after logging out.
    VantrelLogout();
    // Logout leaves the handed-over attachment connected, and the script's rows stay readable
    // through it.
    EXPECT_TRUE(fixture.Database().Connection()->Connected());
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_ACTIVITIES"), std::vector<std::string>{"2"});
}

TEST(VantrelScripts, RefreshWageCalcBlob)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLogout logout;
    EXPECT_EQ(Login("payroll.fdb"), "Connection succesful");
    fixture.WriteFile("scripts/.keep", "");
    // The explicit length of 8 keeps the zero byte, which a plain C-string literal would end at:
    // three escaped bytes, a space and "tree".
    fixture.WriteFile("scripts/calc.bin", std::string("\x01\x00\xff tree", 8));
    // No row: nothing to update, no error.
    RefreshWageCalcBlob("WAGE_CALCULATION", "Standaard schoonmaak berekening", "calc.bin");
    RunSQL("insert into TBL_WAGECALCULATION (WAGE_DESCRIPTION) values ('Standaard schoonmaak berekening')");
    RefreshWageCalcBlob("WAGE_JOURNALDATA", "Standaard schoonmaak berekening", "calc.bin");
    // A length of 8 shows the whole file, zero byte included, was stored.
    EXPECT_EQ(fixture.Rows("select octet_length(WAGE_JOURNALDATA) from TBL_WAGECALCULATION"),
              std::vector<std::string>{"8"});
    // A column name that carries extra SQL is refused instead of being put into the statement.
    EXPECT_THROW(RefreshWageCalcBlob("WAGE_DESCRIPTION = 'x', WAGE_CALCULATION", "x", "calc.bin"), TVantrelError);
    // A file name that climbs out of the scripts folder is refused, even though the file exists.
    EXPECT_THROW(RefreshWageCalcBlob("WAGE_CALCULATION", "x", "../korvane.ini"), TVantrelError);
    EXPECT_THROW(RefreshWageCalcBlob("WAGE_CALCULATION", "x", "missing.bin"), TVantrelError);
}

}  // namespace
