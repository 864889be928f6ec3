/*
 * Exercises the payroll session, its global holder, the security data modules and the settings
 * store through GoogleTest cases, most against a throwaway test database. Sessions are built bare,
 * then given rights, activities, a program-security module, a connection or a module to bind, and
 * the tests check what the session answers. Two helpers capture state for a test's lifetime:
 * GlobalsLog collects messages logged under miGlobals, and HeldSession puts a session in the
 * global holder, which static methods and newly built modules consult. Fixtures declare the
 * database first so it outlives every module and session built on it.
 */
#include "KvSession.h"

#include "FbClient.h"
#include "Handles.h"
#include "KvConfig.h"
#include "KvConst.h"
#include "KvMemTable.h"
#include "KvSettings.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Short alias for the owning smart pointer that frees the object when the pointer leaves scope or
// is reset.
template <class T>
using Owned = rtl::Owned<T>;

// Log sink that keeps the text of every message it receives in a static list, so a test can
// inspect it after the calls under test.
class TSessionLog : public TkelLog {
    RTL_DECLARE_CLASS(TSessionLog)
public:
    // Accepts every level, so debug-level messages are captured too, not just warnings.
    TSessionLog() { SetLevel(llAll); }
    // Shared by all instances and kept between tests, so GlobalsLog clears it before each use.
    static inline std::vector<std::string> Lines;

protected:
    void WriteMessage(const TkelMessage& m) override { Lines.push_back(m.Text()); }
};

// Records what is logged under miGlobals while it lives.
struct GlobalsLog {
    // Clears first so that lines left by an earlier test do not count, then registers a fresh sink
    // under miGlobals.
    GlobalsLog()
    {
        TSessionLog::Lines.clear();
        Logger()->Register(miGlobals, rtl::New<TSessionLog>(), true);
    }
    // Unregisters on scope exit so later tests do not log into this test's sink.
    ~GlobalsLog() { Logger()->Unregister(miGlobals); }
    // Joins every captured line, each ending in a newline, so a test can search the whole log with
    // one find.
    std::string All() const
    {
        std::string all;
        for (const std::string& line : TSessionLog::Lines)
            all += line + "\n";
        return all;
    }
};

// Puts a session in the holder while it lives.
struct HeldSession {
    // The session must outlive this guard. The destructor clears the holder on scope exit, so
    // declare the guard after the session it holds.
    explicit HeldSession(TKVSession* Session) { SessionHolder()->SetSession(Session); }
    ~HeldSession() { SessionHolder()->SetSession(nullptr); }
};

// ---------------------------------------------------------------- session without database

TEST(KVSession, Defaults)
{
    // A bare session: no connection, no database module, no security modules.
    Owned<TKVSession> session(rtl::New<TKVSession>());
    EXPECT_FALSE(session->useMessage);
    EXPECT_EQ(session->Security(), nullptr);
    EXPECT_EQ(session->ProgramSecurity(), nullptr);
    EXPECT_EQ(session->dbtype(), 0);
    EXPECT_EQ(session->Database(), nullptr);  // no DbmsConnection
    // Without a connection there is nowhere to read the run mode from, so the getter raises
    // instead of returning a default.
    EXPECT_THROW(session->RunMode(), ESessionError);
    session->FormList()->Add("TFrmWerknemer");
    session->FormList()->Add("TFrmAfdeling");
    session->FormList()->Add("TFrmWerknemer");
    // Three adds of two names leave two entries, and index 0 is the name that sorts first, not the
    // first one added.
    ASSERT_EQ(session->FormList()->Count(), 2);  // sorted, duplicates ignored
    EXPECT_EQ(session->FormList()->Strings(0), "TFrmAfdeling");
}

TEST(KVSession, RunModeLivesInTheConnection)
{
    Owned<TKVSession> session(rtl::New<TKVSession>());
    Owned<TIFCKConnection> connection(rtl::New<TIFCKConnection>());
    // The session keeps only a pointer to the connection, so writes through either side show on
    // the other.
    session->SetConnection(connection.Get());
    session->SetRunMode(3);
    EXPECT_EQ(connection->RunMode, 3);
    connection->RunMode = 5;
    EXPECT_EQ(session->RunMode(), 5);
}

// Database() searches the dbms module's components for a connection, skipping other kinds such as
// the query added first.
TEST(KVSession, DatabaseIsTheFirstConnectionOfTheDbmsModule)
{
    Owned<TKVSession> session(rtl::New<TKVSession>());
    Owned<TDataModule> dbms(rtl::New<TDataModule>());
    rtl::New<TUniKvQuery>(dbms.Get());
    session->SetDbmsConnection(dbms.Get());
    // Only a query is on the module so far, so there is no connection to return yet.
    EXPECT_EQ(session->Database(), nullptr);
    auto* first = rtl::New<TUniKvConnection>(dbms.Get());
    // A second connection of the same type is added after the first, so the test shows the lookup
    // picks the earliest-created one.
    rtl::New<TUniKvConnection>(dbms.Get());  // equal, but not the first
    EXPECT_EQ(session->Database(), first);
    dbms.Reset();
    EXPECT_EQ(session->DbmsConnection(), nullptr);  // told when it went
    // With the module gone the database lookup also yields nothing, rather than a dangling
    // connection.
    EXPECT_EQ(session->Database(), nullptr);
}

// A session of user UserCode with rights, activities and exclusions; the
// program-security module needs a database to load its flag.
class SessionRights : public ::testing::Test {
protected:
    // Declared before the session and security module, so by reverse destruction order it is torn
    // down after both of them.
    TPayrollTestDatabase database;
    Owned<TKVSession> session{rtl::New<TKVSession>()};
    Owned<TDMProgramSecurity> security{rtl::New<TDMProgramSecurity>()};

    void SetUp() override
    {
        // Rights are held as strings in a list; HasUserRight compares them to a numeric id.
        for (const char* right : {"12", "7", "300"})
            session->Userrights()->Add(right);
        // Activities() returns a reference, so assigning a list replaces the session's activities
        // in place.
        session->Activities() = {500, 36100, 29370};
        session->SetProgramSecurity(security.Get());
        // Exclusions live in the program-security module and override anything listed on the
        // session.
        security->Exclude(300);
        security->Exclude(29370);
    }
};

TEST_F(SessionRights, GrantedWhenListedAndNotExcluded)
{
    struct Case {
        int32_t Id;
        bool Right, Activity;
    };
    // Worked cases: 12 and 7 are listed rights; 300 is listed but excluded, so false; 13 is not
    // listed. 500 and 36100 are activities, while 29370 is listed but excluded. A right id never
    // counts as an activity, or the reverse.
    const Case cases[] = {
        {12, true, false}, {7, true, false},     {300, false, false}, {13, false, false},
        {500, false, true}, {36100, false, true}, {29370, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session->HasUserRight(c.Id), c.Right) << c.Id;
        EXPECT_EQ(session->HasActivity(c.Id), c.Activity) << c.Id;
    }
}

TEST_F(SessionRights, OrganizationUnitsNeedActivity36100AndAnotherUserThanOne)
{
    struct Case {
        int32_t UserCode;
        bool HasActivity, Expected;
    };
    // User 1 is refused even with activity 36100; user 2 is granted only while the activity is
    // present.
    for (const Case& c : {Case{1, true, false}, Case{2, true, true}, Case{2, false, false}}) {
        session->UserCode = c.UserCode;
        session->Activities() = c.HasActivity ? std::vector<int32_t>{36100} : std::vector<int32_t>{};
        EXPECT_EQ(session->UseOrganizationUnits(), c.Expected) << c.UserCode;
    }
    // Excluding 36100 in the security module wins over the session listing it, even for user 2.
    security->Exclude(36100);
    session->Activities() = {36100};
    EXPECT_FALSE(session->UseOrganizationUnits());
}

TEST_F(SessionRights, ARightThatIsNoNumberRaises)
{
    session->Userrights()->Add("recht");
    // 99 matches no numeric entry, so the lookup reaches the non-numeric entry, and the test
    // expects the conversion error to propagate instead of a false answer.
    EXPECT_THROW(session->HasUserRight(99), rtl::EConvertError);
}

TEST_F(SessionRights, WithoutProgramSecurityNothingIsGrantedAndTheReasonIsLogged)
{
    GlobalsLog log;
    // Freeing the module clears the session's pointer to it, so the checks below run with no
    // program security at all.
    security.Reset();  // the session forgets the freed module
    EXPECT_EQ(session->ProgramSecurity(), nullptr);
    EXPECT_FALSE(session->HasUserRight(12));
    EXPECT_FALSE(session->HasActivity(500));
    EXPECT_FALSE(session->UseOrganizationUnits());
    // One line per refused call; the first two are matched by the call text that names the id
    // asked for.
    ASSERT_EQ(TSessionLog::Lines.size(), 3u);
    EXPECT_NE(TSessionLog::Lines[0].find("HasUserRight(12)"), std::string::npos);
    EXPECT_NE(TSessionLog::Lines[1].find("HasActivity(500)"), std::string::npos);
}

// No sink is registered under miGlobals here, so the refusal must not depend on a log being
// present.
TEST(KVSessionWithoutLog, NoProgramSecurityAndNoLogStillAnswersFalse)
{
    Owned<TKVSession> session(rtl::New<TKVSession>());
    session->Activities() = {1};
    // The activity is listed, yet without a program-security module the answer is still false,
    // with no exception.
    EXPECT_FALSE(session->HasActivity(1));
}

TEST(KVSession, BindDataModuleBindsQueriesAndTablesOnly)
{
    Owned<TKVSession> session(rtl::New<TKVSession>());
    // Binding copies these two session fields onto each bound component.
    session->AppDbName = "Loonadministratie2013";
    session->SessionName = "Sessie Ünal";
    Owned<TDataModule> module(rtl::New<TDataModule>());
    auto* query = rtl::New<TUniKvQuery>(module.Get());
    auto* table = rtl::New<TUniKvTable>(module.Get());
    auto* memory = rtl::New<TKvkbmMemTable>(module.Get());
    // Not owned by the module, so binding must not touch it; its database name stays empty.
    Owned<TUniKvQuery> notOwned(rtl::New<TUniKvQuery>());
    session->BindDataModule(module.Get());
    EXPECT_EQ(query->DatabaseName(), "Loonadministratie2013");
    EXPECT_EQ(query->SessionName(), "Sessie Ünal");
    EXPECT_EQ(table->DatabaseName(), "Loonadministratie2013");
    EXPECT_EQ(table->SessionName(), "Sessie Ünal");
    EXPECT_EQ(notOwned->DatabaseName(), "");
    // The memory table is only checked to exist; the test asserts nothing about binding it.
    EXPECT_NE(memory, nullptr);
}

TEST(KvConst, TablesAndTheDefaultPassword)
{
    EXPECT_EQ(KvConstTexts.front(), "ShowInformationScreen");
    EXPECT_EQ(KvConstTexts[24], "VatPassword");
    EXPECT_EQ(KvConstTexts[105], "6000");
    EXPECT_EQ(KvConstTexts[109], "0022");
    EXPECT_EQ(KvConstTexts.back(), "WIZ_CHECK");
    EXPECT_EQ(KvWorkOrderStatusTexts[6], "Niet gegaan");
    EXPECT_EQ(KvDefaultIBUser, "SYSDBA");
    // The default password is process-wide, so the test saves it and puts it back to keep later
    // tests unaffected.
    std::string saved = KvDefaultIBPassword();
    EXPECT_FALSE(saved.empty());
    SetKvDefaultIBPassword("vervangen");
    EXPECT_EQ(KvDefaultIBPassword(), "vervangen");
    SetKvDefaultIBPassword(saved);
}

// ---------------------------------------------------------------- holder

TEST(SessionHolder, EmptyAtLoadAndLeftByAFreedSession)
{
    // A holder exists before any test sets one, but it starts with no session.
    ASSERT_NE(SessionHolder(), nullptr);
    EXPECT_EQ(CurrentSession(), nullptr);
    Owned<TKVSession> session(rtl::New<TKVSession>());
    Owned<TKVSession> other(rtl::New<TKVSession>());
    SessionHolder()->SetSession(session.Get());
    // Freeing a session that is not the held one leaves the holder's session unchanged.
    other.Reset();  // another session going changes nothing
    EXPECT_EQ(CurrentSession(), session.Get());
    // Freeing the held session clears the holder, so CurrentSession does not point at freed
    // memory.
    session.Reset();
    EXPECT_EQ(CurrentSession(), nullptr);
}

TEST(SessionHolder, TestsCanReplaceIt)
{
    TKVSessionHolder* original = SessionHolder();
    Owned<TKVSession> session(rtl::New<TKVSession>());
    original->SetSession(session.Get());
    auto* replacement = rtl::New<TKVSessionHolder>();
    // The replacement starts empty, so the session stored in the old holder is no longer current.
    SetSessionHolder(replacement);  // the previous holder is freed
    EXPECT_EQ(SessionHolder(), replacement);
    EXPECT_EQ(CurrentSession(), nullptr);
    // Passing null leaves no holder, and CurrentSession then answers null instead of failing.
    SetSessionHolder(nullptr);
    EXPECT_EQ(CurrentSession(), nullptr);
    session.Reset();  // no holder: freeing a session is still safe
    // Puts a fresh holder back so tests that run later still find one.
    RegisterSessionHolder();
    EXPECT_NE(SessionHolder(), nullptr);
}

// ---------------------------------------------------------------- database parts

class SessionDatabase : public ::testing::Test {
protected:
    TPayrollTestDatabase database;
};

TEST_F(SessionDatabase, UserRayonsAreReadOnce)
{
    // User 4 gets two rayons and user 5 one, to show each session reads only its own user's rows.
    database.RunSql("insert into TBL_USER_RAYONS values (4, 'Zuid-Oost');"
                    "insert into TBL_USER_RAYONS values (4, 'Noord');"
                    "insert into TBL_USER_RAYONS values (5, 'Westërpark')");
    Owned<TKVSession> session(rtl::New<TKVSession>());
    session->AppDbName = DefaultDatabaseName;
    session->UserCode = 4;
    rtl::TStringList* rayons = session->GetUserRayons();
    ASSERT_EQ(rayons->Count(), 2);
    // Sorted by name, so the row inserted second comes first.
    EXPECT_EQ(rayons->Strings(0), "Noord");
    EXPECT_EQ(rayons->Strings(1), "Zuid-Oost");
    // Added after the first read, to show the list is not reloaded.
    database.RunSql("insert into TBL_USER_RAYONS values (4, 'Centrum')");
    // The same list object is returned, and the test expects its count unchanged at 2, not 3.
    EXPECT_EQ(session->GetUserRayons(), rayons);
    EXPECT_EQ(rayons->Count(), 2);  // not read again

    Owned<TKVSession> other(rtl::New<TKVSession>());
    other->AppDbName = DefaultDatabaseName;
    other->UserCode = 5;
    // A new session for another user makes its own read and sees only that user's single row.
    ASSERT_EQ(other->GetUserRayons()->Count(), 1);
    EXPECT_EQ(other->GetUserRayons()->Strings(0), "Westërpark");
}

TEST_F(SessionDatabase, SecurityModuleQueries)
{
    Owned<TDMSecurity> security(rtl::New<TDMSecurity>());
    EXPECT_EQ(security->QryUser()->DatabaseName(), TDMSecurity::DatabaseName);
    // The query text uses CRLF line breaks and binds the user name as the parameter :name.
    EXPECT_EQ(security->QryUser()->SQL()->Text(), "select * from tbl_users\r\nwhere (us_ident=:name) \r\n");
    Owned<TDMProgramSecurity> program(rtl::New<TDMProgramSecurity>());
    EXPECT_EQ(program->kbmActivities()->SQL()->Strings(1), "left join tbl_activity_module on module_id = mod_id");
    EXPECT_EQ(program->kbmUserGroupActivity()->FieldDefs()->Count(), 12);
    EXPECT_EQ(program->kbmUserFinalActivityList()->FieldDefs()->Count(), 9);
    // The module's data source is wired to its module table when the module is created.
    EXPECT_EQ(program->dtsModules()->DataSet(), program->tblModules());
    // Looking the query up by component name finds the same object the accessor returns.
    EXPECT_EQ(program->FindComponent("QryKv"), program->QryKv());
}

TEST_F(SessionDatabase, GroupActivityFlag)
{
    struct Case {
        const char* Rows;
        bool Expected;
    };
    // Rows accumulate over the cases: the third case also sees the activity inserted by the
    // second. An empty Rows skips RunSql, because *c.Rows is then the terminating zero.
    const Case cases[] = {
        {"", false},
        {"insert into TBL_ACTIVITIES values (500, 'Groepsrechten', null)", false},  // no group of user 0
        {"insert into TBL_USER_GROUP values (1, 'Beheer');"
         "insert into TBL_USER_USERGROUP values (0, 1);"
         "insert into TBL_USERGROUP_ACTIVITY values (1, 500, 1, 1, 1, 1, 1)",
         true},
    };
    for (const Case& c : cases) {
        if (*c.Rows)
            database.RunSql(c.Rows);
        // Built anew per case because the flag is read from the database when the module is
        // created.
        Owned<TDMProgramSecurity> program(rtl::New<TDMProgramSecurity>());
        EXPECT_EQ(program->GroupActivities(), c.Expected) << c.Rows;
    }
}

TEST_F(SessionDatabase, ReleaseObjectsFreesOnlyWithActivity500)
{
    Owned<TDMProgramSecurity> program(rtl::New<TDMProgramSecurity>());
    Owned<TKVSession> session(rtl::New<TKVSession>());
    session->SetProgramSecurity(program.Get());
    // ReleaseObjects is static and finds the session through the holder, so the session must be
    // held. The guard is declared after the session so it clears the holder first.
    HeldSession held(session.Get());

    // Without activity 500 the objects are not the list's: only cleared.
    Owned<rtl::TObject> kept(rtl::New<rtl::TObject>());
    // The test owns this object, so ReleaseObjects must only clear the slot here; freeing it would
    // end in a double free when kept goes.
    program->Items()->AddObject("één", kept.Get());
    program->Items()->AddObject("zonder", nullptr);
    TDMProgramSecurity::ReleaseObjects(program->Items());
    EXPECT_EQ(program->Items()->Objects(0), nullptr);

    // With it they are freed (the sanitizer reports a leak or a double free).
    session->Activities() = {500};
    // With activity 500 the objects belong to the list, so these two are expected to be freed by
    // the call below, not leaked.
    program->Items()->SetObjects(0, rtl::New<rtl::TObject>());
    program->Items()->SetObjects(1, rtl::New<rtl::TObject>());
    TDMProgramSecurity::ReleaseObjects(program->Items());
    EXPECT_EQ(program->Items()->Objects(1), nullptr);
    // Only the objects go; both strings stay in the list.
    EXPECT_EQ(program->Items()->Count(), 2);
}

TEST_F(SessionDatabase, KorVaneModuleBindsToTheHeldSession)
{
    {
        Owned<TDMKorVane> unbound(rtl::New<TDMKorVane>());
        // A module built while no session is held keeps its default database name and a live
        // query.
        EXPECT_EQ(unbound->qryKv()->DatabaseName(), "KorVane");
        EXPECT_TRUE(unbound->qryKv()->RequestLive());
        EXPECT_EQ(unbound->Session(), nullptr);
        // With no session to ask, organization units are refused.
        EXPECT_FALSE(unbound->UseOrganizationUnits());
    }
    Owned<TKVSession> session(rtl::New<TKVSession>());
    Owned<TDMProgramSecurity> program(rtl::New<TDMProgramSecurity>());
    session->SetProgramSecurity(program.Get());
    session->AppDbName = "Administratie Çelik";
    session->SessionName = "S1";
    session->UserCode = 2;
    session->Activities() = {36100};
    // Held before the module is built, because the module takes the held session when it is
    // constructed.
    HeldSession held(session.Get());
    Owned<TDMKorVane> module(rtl::New<TDMKorVane>());
    EXPECT_EQ(module->Session(), session.Get());
    EXPECT_EQ(module->qryKv()->DatabaseName(), "Administratie Çelik");
    EXPECT_EQ(module->qryKv()->SessionName(), "S1");
    // User 2 with activity 36100 not excluded meets both conditions tested earlier, so the module
    // answers true through the session.
    EXPECT_TRUE(module->UseOrganizationUnits());
    EXPECT_EQ(module->dbtype(), 0);
    // Freeing the session while the module lives shows the module drops its pointer rather than
    // keeping a dangling one.
    session.Reset();
    EXPECT_EQ(module->Session(), nullptr);  // told when the session went
}

TEST_F(SessionDatabase, KorVaneModulePostsPendingEditsWhenFreed)
{
    // Module 0 and a null user, so a module-0, user-0 read below finds this row.
    database.RunSql("insert into TBL_INSTELLINGEN values (1, 'Naam', 'oud', 0, null)");
    Owned<TDMKorVane> module(rtl::New<TDMKorVane>());
    module->qryKv()->SQL()->Add("select * from TBL_INSTELLINGEN");
    module->qryKv()->Open();
    module->qryKv()->Edit();
    module->qryKv()->FieldByName("INS_VALUE")->SetAsString("nieuw – één");
    // Freeing the module with the record still in edit mode must post the change; the read below
    // proves it was stored.
    module.Reset();
    Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    EXPECT_EQ(settings->GetSetting("Naam", "", 0, 0), "nieuw – één");
}

TEST(KorVaneModule, DebugLevelComesFromTheLocalConfiguration)
{
    // The local configuration is global, so the level is saved and restored afterwards.
    int32_t saved = LocalConfig().DebugLevel;
    LocalConfig().DebugLevel = 0;
    EXPECT_EQ(TDMKorVane::GetDebugLevel(), 0);
    LocalConfig().DebugLevel = 4;
    EXPECT_EQ(TDMKorVane::GetDebugLevel(), 4);
    LocalConfig().DebugLevel = saved;
}

// ---------------------------------------------------------------- settings store

class SettingsStore : public SessionDatabase {
protected:
    Owned<TDmInstellingen> settings{rtl::New<TDmInstellingen>()};

    // Counts settings rows matching a condition pasted into the SQL as text; callers pass only
    // fixed literals.
    int RowCount(const std::string& Where)
    {
        Owned<TUniKvQuery> q(rtl::New<TUniKvQuery>());
        q->SetDatabaseName(DefaultDatabaseName);
        q->SQL()->Add("select count(*) as N from TBL_INSTELLINGEN where " + Where);
        q->Open();
        return q->FieldByName("N")->AsInteger();
    }
};

TEST_F(SettingsStore, ReadsMatchDescriptionModuleAndUser)
{
    // Before any row exists the caller's default comes back.
    EXPECT_EQ(settings->GetSetting("HOURWAGENBROFDECIMALS", "2", 23, 0), "2");
    database.RunSql("insert into TBL_INSTELLINGEN values (1, 'HOURWAGENBROFDECIMALS', '4', 23, null);"
                    "insert into TBL_INSTELLINGEN values (2, 'Map', 'C:\\Lonen\\Müller', 9, 0);"
                    "insert into TBL_INSTELLINGEN values (3, 'Map', 'per gebruiker', 9, 7);"
                    "insert into TBL_INSTELLINGEN values (4, 'Dubbel', 'a', 11, null);"
                    "insert into TBL_INSTELLINGEN values (5, 'Dubbel', 'b', 11, 0)");
    struct Case {
        const char* Description;
        int32_t Module, User;
        const char* Expected;
    };
    // Module and description must match exactly, including case. User 0 reads the row with a null
    // user as well as one stored as 0. User 8 does not fall back to the user-0 row. 'Dubbel' has a
    // null-user and a user-0 row, both read for user 0, so it yields the default.
    const Case cases[] = {
        {"HOURWAGENBROFDECIMALS", 23, 0, "4"},  {"HOURWAGENBROFDECIMALS", 9, 0, "default"},
        {"hourwagenbrofdecimals", 23, 0, "default"}, {"Map", 9, 0, "C:\\Lonen\\Müller"},
        {"Map", 9, 7, "per gebruiker"},          {"Map", 9, 8, "default"},
        {"Dubbel", 11, 0, "default"},            // two rows match
        {"x' or '1'='1", 23, 0, "default"},     // a value, never SQL
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings->GetSetting(c.Description, "default", c.Module, c.User), c.Expected) << c.Description;
    // Each read closes its query again, so no cursor stays open between calls.
    EXPECT_FALSE(settings->qryKv()->Active());
}

TEST_F(SettingsStore, WritesInsertOnceThenUpdate)
{
    settings->SetSetting("SaveGridLayouts", "T", 0, 0);
    // A write for user 0 stores a null user, so the row applies to all users.
    EXPECT_EQ(RowCount("INS_DESCRIPTION = 'SaveGridLayouts' and INS_USER is null and INS_MODULE = 0"), 1);
    settings->SetSetting("SaveGridLayouts", "F – één", 0, 0);
    // The second write updates the existing row instead of adding one.
    EXPECT_EQ(RowCount("INS_DESCRIPTION = 'SaveGridLayouts'"), 1);
    EXPECT_EQ(settings->GetSetting("SaveGridLayouts", "", 0, 0), "F – één");

    settings->SetSetting("SaveGridLayouts", "gebruiker 7", 0, 7);
    settings->SetSetting("SaveGridLayouts", "module 9", 9, 0);
    // User 7 and module 9 are separate keys, so each gets its own row beside the all-users row: 3
    // in all.
    EXPECT_EQ(RowCount("INS_DESCRIPTION = 'SaveGridLayouts'"), 3);
    EXPECT_EQ(settings->GetSetting("SaveGridLayouts", "", 0, 7), "gebruiker 7");
    EXPECT_EQ(settings->GetSetting("SaveGridLayouts", "", 0, 0), "F – één");
    EXPECT_EQ(settings->GetSetting("SaveGridLayouts", "", 9, 0), "module 9");

    // Quotes in both the description and the value round-trip unchanged, so values are passed as
    // parameters, not spliced into the SQL.
    settings->SetSetting("Quote's", "it's \"quoted\"", 0, 0);
    EXPECT_EQ(settings->GetSetting("Quote's", "", 0, 0), "it's \"quoted\"");
}

TEST_F(SettingsStore, OneRowPerDescriptionModuleAndUser)
{
    database.RunSql("insert into TBL_INSTELLINGEN values (1, 'Map', 'a', 9, null)");
    struct Case {
        const char* Values;
        bool Refused;
    } const cases[] = {
        {"(2, 'Map', 'b', 9, null)", true},   // a second row for all users
        {"(3, 'Map ', 'b', 9, null)", true},  // trailing blanks compare equal
        {"(4, 'Map', 'b', 9, 7)", false},     // another user
        {"(5, 'Map', 'b', 8, null)", false},  // another module
        {"(6, 'map', 'b', 9, null)", false},  // names are case-sensitive
        {"(7, 'Map', 'c', 9, 0)", false},     // user 0 is a key apart from a null user
    };
    // Each insert runs on its own; only a duplicate-key error counts as refused, and any other
    // exception escapes and fails the test.
    for (const Case& c : cases) {
        bool refused = false;
        try {
            database.RunSql(std::string("insert into TBL_INSTELLINGEN values ") + c.Values);
        } catch (const db::EFbError& e) {
            refused = e.DuplicateKey();
        }
        EXPECT_EQ(refused, c.Refused) << c.Values;
    }
    // A null user and user 0 both read for all users: two rows, so the
    // default, until the setting is written; then one row is left.
    EXPECT_EQ(settings->GetSetting("Map", "standaard", 9, 0), "standaard");
    settings->SetSetting("Map", "nieuw", 9, 0);
    EXPECT_EQ(settings->GetSetting("Map", "standaard", 9, 0), "nieuw");
    // Writing for user 0 leaves exactly one row among the null-user and user-0 rows for module 9.
    EXPECT_EQ(RowCount("INS_DESCRIPTION = 'Map' and INS_MODULE = 9 and (INS_USER is null or INS_USER = 0)"), 1);
    // The row inserted for user 7 in the cases above is untouched by the user-0 write.
    EXPECT_EQ(settings->GetSetting("Map", "", 9, 7), "b");
}

// A database made before the key holds settings with two rows, which read as
// their default: writing the setting leaves one row with the value written.
TEST(SettingsStoreBeforeTheKey, DoubledRowsBecomeOneWhenWritten)
{
    // An empty database; the table is created by hand below without the uniqueness key, so
    // duplicates can exist.
    TPayrollTestDatabase old(std::vector<std::string>{});
    // The generator starts at 10 so that ids handed out for new rows cannot collide with the four
    // inserted here.
    old.RunSql("create generator GN_INSTELLINGEN;"
               "create table TBL_INSTELLINGEN (INS_ID integer not null, INS_DESCRIPTION varchar(100) not null,"
               " INS_VALUE varchar(1000), INS_MODULE integer not null, INS_USER integer,"
               " constraint PRM_TBL_INSTELLINGEN primary key (INS_ID));"
               "set generator GN_INSTELLINGEN to 10;"
               "insert into TBL_INSTELLINGEN values (1, 'Dubbel', 'a', 23, null);"
               "insert into TBL_INSTELLINGEN values (2, 'Dubbel', 'a', 23, null);"
               "insert into TBL_INSTELLINGEN values (3, 'Dubbel', 'b', 23, 7);"
               "insert into TBL_INSTELLINGEN values (4, 'Dubbel', 'b', 23, 7)");
    Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    // Both the user-0 and the user-7 keys have two rows, so both read as the default.
    EXPECT_EQ(settings->GetSetting("Dubbel", "standaard", 23, 0), "standaard");
    EXPECT_EQ(settings->GetSetting("Dubbel", "standaard", 23, 7), "standaard");
    settings->SetSetting("Dubbel", "c", 23, 0);
    settings->SetSetting("Dubbel", "d", 23, 7);
    EXPECT_EQ(settings->GetSetting("Dubbel", "standaard", 23, 0), "c");
    EXPECT_EQ(settings->GetSetting("Dubbel", "standaard", 23, 7), "d");
    // Each pair collapses to its lowest id with the new value: rows 2 and 4 are removed, and rows
    // 1 and 3 hold c and d.
    EXPECT_EQ(old.Rows("select INS_ID, INS_VALUE from TBL_INSTELLINGEN order by INS_ID"),
              (std::vector<std::string>{"1|c", "3|d"}));
}

TEST_F(SettingsStore, InsideTheCallersTransaction)
{
    // The store writes inside the transaction the connection already has open, instead of
    // committing on its own.
    database.Connection()->StartTransaction();
    settings->SetSetting("DefaultDagboek", "Memoriaal", 0, 0);
    EXPECT_EQ(settings->GetSetting("DefaultDagboek", "", 0, 0), "Memoriaal");
    // The rollback undoes the write, so the later read falls back to its default.
    database.Connection()->Rollback();
    EXPECT_EQ(settings->GetSetting("DefaultDagboek", "geen", 0, 0), "geen");
    database.Connection()->StartTransaction();
    settings->SetSetting("DefaultDagboek", "Bank", 0, 0);
    // After the commit the value stays visible outside the transaction.
    database.Connection()->Commit();
    EXPECT_EQ(settings->GetSetting("DefaultDagboek", "", 0, 0), "Bank");
}

TEST_F(SettingsStore, AFailedWriteReachesTheCaller)
{
    // The database refuses the 1001-character value, and the error is expected to reach the caller
    // rather than be swallowed.
    EXPECT_THROW(settings->SetSetting("Lang", std::string(1001, 'x'), 0, 0), db::EFbError);
    // The failed write leaves no row behind; the condition 1 = 1 counts every row.
    EXPECT_EQ(RowCount("1 = 1"), 0);
}

TEST(SettingsStoreWithoutTable, ErrorsReachTheCaller)
{
    // No tables at all, so both writing and reading a setting must raise instead of returning a
    // default.
    TPayrollTestDatabase empty(std::vector<std::string>{});
    Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    EXPECT_THROW(settings->SetSetting("Weg", "1", 0, 0), db::EFbError);
    EXPECT_THROW(settings->GetSetting("Weg", "1", 0, 0), db::EFbError);
}

TEST_F(SettingsStore, APasswordNeverReachesTheLog)
{
    GlobalsLog log;
    int32_t saved = LocalConfig().DebugLevel;
    // Level 2 makes the store log its statements, which the test relies on to have something to
    // search.
    LocalConfig().DebugLevel = 2;
    settings->SetSetting("VatPassword", "Geheim!wachtwoord", 0, 0);
    // The second write goes through the update path, so both insert and update logging are
    // checked.
    settings->SetSetting("VatPassword", "Ander-geheim", 0, 0);
    // Restored before the read, so only the two writes run at the raised level.
    LocalConfig().DebugLevel = saved;
    EXPECT_EQ(settings->GetSetting("VatPassword", "", 0, 0), "Ander-geheim");
    std::string all = log.All();
    EXPECT_NE(all.find("insert into TBL_INSTELLINGEN"), std::string::npos);  // statements are logged
    // Both capitalizations are searched, so neither written value may appear in any logged line.
    EXPECT_EQ(all.find("Geheim"), std::string::npos);
    EXPECT_EQ(all.find("geheim"), std::string::npos);
}

}  // namespace

#include "ClassBuilder.h"
// Pairs with the declaration macro inside TSessionLog and names TkelLog as its base class.
RTL_IMPLEMENT_CLASS(TSessionLog, TkelLog)
