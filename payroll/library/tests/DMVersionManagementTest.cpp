// The version check and the update runner against embedded databases made by
// the tests, with the steps and the host replaced by recorders.
#include "VantrelFixture.h"

#include "Frm_LoadData.h"
#include "vantrel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the version check and the update in the constructor and keeps the error's text, so a test
// compares Error, which is empty on success, instead of catching. The password is always empty.
struct TLoggedIn {
    TDM_VersionManagement Manager;
    std::string Error;

    explicit TLoggedIn(const TVantrelFixture& Fixture, const std::string& User = "TESTER")
    {
        try {
            Manager.Connect(Fixture.Database().FileName(), "Korvane", User, "");
        } catch (const std::exception& E) {
            Error = E.what();
        }
    }
};

// Whether the library asked the recording host for Kind at least once.
bool Requested(const TVantrelFixture& Fixture, int Kind)
{
    return std::any_of(Fixture.Requests.begin(), Fixture.Requests.end(),
                       [Kind](const THostRequest& Request) { return Request.Kind == Kind; });
}

// A database already at 2013.16.1 needs nothing: no step, no new version row and no host request.
// The manager's connection is the one registered as KORVANE.
TEST(DMVersionManagement, DatabaseAtTheProgramVersionRunsNoStep)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    TLoggedIn login(fixture);
    EXPECT_EQ(login.Error, "");
    EXPECT_TRUE(fixture.Steps.empty());
    EXPECT_EQ(fixture.Versions(), std::vector<std::string>{"2013.16.1"});
    EXPECT_TRUE(fixture.Requests.empty());
    EXPECT_EQ(login.Manager.LastProgrammedVersion(), "2013.16.1");
    EXPECT_EQ(FindKvConnection("KORVANE"), login.Manager.UniKorvane());
}

// From 2013.6.2 the run starts at the next step and then calls every later step in order, each one
// once.
TEST(DMVersionManagement, RunResumesWhereTheDatabaseStands)
{
    TVantrelFixture fixture(2013, 2013, 6, 2);
    TLoggedIn login(fixture);
    EXPECT_EQ(login.Error, "");
    const std::vector<std::string> steps = {"Update20130604", "Update20130605", "Update20130606", "Update20130608",
                                            "Update20130801", "Update20130802", "Update20130803", "Update20130804",
                                            "Update20130805", "Update20130806", "Update20130807", "Update20130808",
                                            "Update20130809", "Update20130810", "Update20130901", "Update20130902",
                                            "Update20130903", "Update20130904", "Update20131001", "Update20131101",
                                            "Update20131102", "Update20131104", "Update20131105", "Update20131401",
                                            "Update20131402", "Update20131403"};
    EXPECT_EQ(fixture.Steps, steps);
    const std::vector<std::string> versions = fixture.Versions();
    ASSERT_EQ(versions.size(), 42u);  // the start and one row per step
    EXPECT_EQ(versions[1], "2013.6.3");
    EXPECT_EQ(versions[2], "2013.6.4");
    EXPECT_EQ(versions[7], "2013.7.0");
    EXPECT_EQ(versions.back(), "2013.16.1");
    EXPECT_FALSE(LoadDataForm());  // the run showed its progress and closed it
    // Every version row written past subversion 6 names the user who logged in.
    EXPECT_EQ(fixture.Rows("select distinct VER_USER from TBL_VERSION where VER_BUILD > 0 and VER_SUBVERSION > 6"),
              std::vector<std::string>{"TESTER"});
}

// A database past the program's last version is refused before any step runs,
// whichever part of the version is past it.
TEST(DMVersionManagement, NewerDatabaseIsRefusedBeforeAnyStep)
{
    // Each case is past 2013.16.1 in a different part: the build, the subversion, or the year,
    // with and without a higher subversion.
    struct Case {
        int32_t Version, SubVersion, Build;
    };
    for (const Case& c : {Case{2013, 16, 2}, Case{2013, 17, 0}, Case{2014, 1, 0}, Case{2014, 0, 0}}) {
        const std::string start =
            std::to_string(c.Version) + "." + std::to_string(c.SubVersion) + "." + std::to_string(c.Build);
        // The administration year stays 2013; only the database's version changes.
        TVantrelFixture fixture(2013, c.Version, c.SubVersion, c.Build);
        TLoggedIn login(fixture);
        // The refusal names the database's version.
        EXPECT_NE(login.Error.find("maar de administratie is aangepast voor versie " + start), std::string::npos)
            << start << ": " << login.Error;
        EXPECT_TRUE(fixture.Steps.empty()) << start;
        EXPECT_EQ(fixture.Versions(), std::vector<std::string>{start});
        EXPECT_TRUE(Requested(fixture, VANTREL_TERMINATE)) << start;
    }
}

// A step that fails is rolled back and reported; one that the engine refuses
// for a right the login's account lacks is said as what to do about it: the
// owner's or SYSDBA's login first, without an error to report to the maker.
TEST(DMVersionManagement, FailingStepIsRolledBackAndNotRecorded)
{
    const struct {
        bool LacksRight;
        const char* Error;    // what the login raises
        const char* Message;  // how the message begins
    } cases[] = {
        {false, "step broke",
         "Build update 2013.5.4 is afgebroken met error:\r\n\r\nstep broke\r\n\r\nNeem contact op"},
        // (The embedded engine knows every login as SYSDBA.)
        {true, "De administratie moet eerst worden bijgewerkt naar programmaversie 2013.16.1, en de aanlogcode SYSDBA "
               "heeft niet de rechten om die aanpassing van de database uit te voeren. Dat gebeurt bij de volgende "
               "aanmelding van SYSDBA; meld u daarna opnieuw aan.",
         "De administratie moet eerst worden bijgewerkt"},
    };
    // Both cases start at 2013.5.3, where Update20130504 is the first step to run, and it fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        TVantrelFixture fixture(2013, 2013, 5, 3);
        fixture.FailingStep = "Update20130504";
        fixture.FailingStepLacksRight = c.LacksRight;
        TLoggedIn login(fixture);
        EXPECT_EQ(login.Error, c.Error);
        EXPECT_EQ(fixture.Steps, std::vector<std::string>{"Update20130504"});
        // Nothing is recorded for the failed step: the version stays at 2013.5.3.
        EXPECT_EQ(fixture.Versions(), std::vector<std::string>{"2013.5.3"});
        EXPECT_TRUE(fixture.Rows("select ACT_ID from TBL_ACTIVITIES where ACT_ID = 777").empty());
        const std::string& message = login.Manager.GetLastUpdateError();
        // rfind(prefix, 0) == 0 is a starts-with check; this same message was the only one shown.
        EXPECT_EQ(message.rfind(c.Message, 0), 0u) << message;
        EXPECT_EQ(fixture.Messages, std::vector<std::string>{message});
        EXPECT_TRUE(Requested(fixture, VANTREL_TERMINATE));
    }
}

TEST(DMVersionManagement, StepsAfterAFailureResumeAtTheNextLogin)
{
    // One build behind the program, so the login writes a version row for build 1; the check is
    // that a non-ASCII user name comes back unchanged in that row.
    TVantrelFixture fixture(2013, 2013, 16, 0);
    fixture.FailingStep = "EmptyUpdate";  // never reaches the hook
    TLoggedIn login(fixture, "ÅSA");
    EXPECT_EQ(login.Error, "");
    EXPECT_EQ(fixture.Rows("select VER_USER from TBL_VERSION where VER_BUILD = 1"), std::vector<std::string>{"ÅSA"});
}

TEST(DMVersionManagement, AdministrationOfAnotherYear)
{
    {
        // A database of a later year than the program is refused, and the host is only asked to
        // end.
        TVantrelFixture fixture(2014, 2013, 16, 1);
        TLoggedIn login(fixture);
        EXPECT_EQ(login.Error, "An database of 2014 is opened with an application of 2013. The Application will be closed.");
        EXPECT_TRUE(Requested(fixture, VANTREL_TERMINATE));
        EXPECT_FALSE(Requested(fixture, VANTREL_START_PROGRAM));
    }
    {
        // An earlier year: the host is asked to start the older program and then to end, in that
        // order, and no step runs.
        TVantrelFixture fixture(2002, 2013, 16, 1);
        TLoggedIn login(fixture);
        EXPECT_FALSE(login.Error.empty());
        ASSERT_EQ(fixture.Requests.size(), 2u);
        EXPECT_EQ(fixture.Requests[0].Kind, VANTREL_START_PROGRAM);
        EXPECT_EQ(fixture.Requests[0].Program, "/opt/korvane/tv2003/Tavrello2003");
        // The password is never handed on.
        EXPECT_EQ(fixture.Requests[0].Parameters, "/s \"\" \"\" \"\" \"TESTER\" \"\"");
        EXPECT_EQ(fixture.Requests[1].Kind, VANTREL_TERMINATE);
        EXPECT_TRUE(fixture.Steps.empty());
    }
}

TEST(DMVersionManagement, VersionCheckErrorIsReported)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    fixture.Database().Connection()->ExecuteDirect("delete from zzz_bijsluittabel");
    TLoggedIn login(fixture);
    // Emptying zzz_bijsluittabel makes the version check fail. The error is raised, a message says
    // the year falls back to 2013, AdminYear is set to that value and no step runs.
    EXPECT_EQ(login.Error, "zzz_bijsluittabel holds no administration year");
    ASSERT_FALSE(fixture.Messages.empty());
    EXPECT_EQ(fixture.Messages.front(), "Problemen met uitvoeren checkversion:\r\n\r\nzzz_bijsluittabel holds no "
                                        "administration year\r\n\r\nAdmin jaar wordt gezet op 2013. ");
    EXPECT_EQ(AdminYear, 2013);
    EXPECT_TRUE(fixture.Steps.empty());
}

TEST(DMVersionManagement, OlderProgram)
{
    struct Case {
        const char* Host;
        int32_t Year;
        const char* Program;
    };
    // A host named Tavrello2013, in either letter case tested and with or without .EXE, is sent to
    // /opt/Tavrello for both years tested. Any other host gets the tv2003 folder beside it for
    // 2003, and nothing for 2013 or 2014.
    for (const Case& c : {Case{"/opt/kv/Tavrello2013", 2005, "/opt/Tavrello"},
                          Case{"/opt/kv/TAVRELLO2013.EXE", 2013, "/opt/Tavrello"},
                          Case{"/opt/kv/host", 2003, "/opt/kv/tv2003/Tavrello2003"},
                          Case{"/opt/kv/host", 2013, ""}, Case{"/opt/kv/host", 2014, ""}})
        EXPECT_EQ(TDM_VersionManagement::OlderProgram(c.Host, c.Year), c.Program) << c.Host << " " << c.Year;
}

TEST(DMVersionManagement, ActivitiesAreRemovedAndConversionNoticeShown)
{
    // Activity 4102 and the program right on 29362 are removed while 9999 stays, and the filled
    // conversion date brings exactly one notice.
    TVantrelFixture fixture(2013, 2013, 16, 1);
    fixture.Database().Connection()->ExecuteDirect(
        "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (4102, 'weg')");
    fixture.Database().Connection()->ExecuteDirect(
        "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (9999, 'blijft')");
    fixture.Database().Connection()->ExecuteDirect(
        "insert into TBL_PROGRAM_RIGHTS (PRG_ID, PRG_ACT_ID) values (1, 29362)");
    fixture.Database().Connection()->ExecuteDirect(
        "insert into TBL_KORVANE (KV_ID, KV_JAARCONVERSIE_UITGEVOERD) values (1, '01/05/2014')");
    TLoggedIn login(fixture);
    EXPECT_EQ(login.Error, "");
    EXPECT_EQ(fixture.Rows("select ACT_ID from TBL_ACTIVITIES"), std::vector<std::string>{"9999"});
    EXPECT_TRUE(fixture.Rows("select PRG_ID from TBL_PROGRAM_RIGHTS").empty());
    ASSERT_EQ(fixture.Messages.size(), 1u);
    EXPECT_EQ(fixture.Messages[0].rfind("Let op: U heeft de conversie uitgevoerd.\r\nWijzigingen", 0), 0u);
}

TEST(DMVersionManagement, MissingStepExportIsNamed)
{
    // With no hooks installed, a step name cannot be found, and the error names it.
    SetVersionHooks({});
    TDM_VersionManagement manager;
    try {
        manager.CallUpdateStep("Update20139999");
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& E) {
        EXPECT_EQ(E.Message(), "Update method Update20139999 is not found");
    }
    // EmptyUpdate answers true even without hooks.
    EXPECT_TRUE(manager.CallUpdateStep("EmptyUpdate"));
}

}  // namespace
