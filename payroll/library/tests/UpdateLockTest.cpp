// Two processes log in to one payroll database on the test program's Firebird
// server while the first is still running the update steps: the second waits
// for that run to end, or, when the run takes longer than it waits, is refused
// with the message that an update is running. It runs no step, reports no
// step broken off and never asks its host to end.
#include "DMVersionManagement.h"

#include "ChildProcess.h"
#include "FbConnection.h"
#include "FbTestServer.h"
#include "MessageSeam.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Environment(const char* Name)
{
    const char* value = std::getenv(Name);
    return value ? value : "";
}

const std::string Running =
    "Een andere gebruiker past de administratie op dit moment aan voor een nieuwe versie. Even geduld a.u.b.";
const std::string Refused =
    "Een andere gebruiker past de administratie op dit moment aan voor een nieuwe versie. Probeer het over enkele "
    "minuten opnieuw.";

// The next line of Child that is not a progress text of its own steps.
std::optional<std::string> NextEvent(TChildTest& Child)
{
    for (;;) {
        std::optional<std::string> line = Child.Receive(300);
        if (!line || line->rfind("progress Data update ", 0) != 0)
            return line;
    }
}

}  // namespace

// One login. Every step it would run, every progress text it shows and every
// request to its host goes to the parent as a line; a step goes on when the
// parent says so; a message to the user goes there too. Ends with "done" and
// the outcome.
TEST(UpdateLockProcess, DISABLED_LogsIn)
{
    TVersionHooks hooks;
    hooks.CallStep = [](const std::string& Name) {
        ChildTest::Send("step " + Name);
        return ChildTest::Receive(300) == "go on";
    };
    hooks.HostRequest = [](int Kind, const std::string&, const std::string&) {
        ChildTest::Send("host " + std::to_string(Kind));
        return 0;
    };
    hooks.HostProgram = [] { return std::string("/opt/korvane/host"); };
    hooks.ShowProgress = [](const std::string&, const std::string& Text, bool) { ChildTest::Send("progress " + Text); };
    hooks.CloseProgress = [] {};
    SetVersionHooks(hooks);
    db::SetFbDefaultTimeouts({15, std::atoi(Environment("KEL_LOCK_WAIT").c_str())});
    rtl::TMessageHandlerScope messages(
        [](rtl::TMsgDlgType, const std::string& Text) { ChildTest::Send("message " + Text); });

    TDM_VersionManagement manager;
    std::string outcome;
    try {
        manager.Connect(Environment("KEL_LOCK_DATABASE"), "Korvane", Environment("KEL_LOCK_USER"),
                        Environment("KEL_LOCK_PASSWORD"));
        outcome = "ok " + std::to_string(manager.Version()) + "." + std::to_string(manager.SubVersion()) + "." +
                  std::to_string(manager.Build());
    } catch (const EUpdateRunning& E) {
        outcome = "refused " + E.Message();
    } catch (const std::exception& E) {
        outcome = std::string("failed ") + E.what();
    }
    ChildTest::Send("done " + outcome);
    SetVersionHooks({});
}

class UpdateLock : public ::testing::Test {
protected:
    UpdateLock()
    {
        // One step left: Update20131403, then the empty builds up to 2013.16.1.
        Database.RunSql("insert into zzz_bijsluittabel (jaartal) values (2013);"
                        "insert into TBL_VERSION (VER_VERSION, VER_SUBVERSION, VER_BUILD, VER_USER) "
                        "values (2013, 1, 0, 'SETUP');"
                        "insert into TBL_VERSION (VER_VERSION, VER_SUBVERSION, VER_BUILD, VER_USER) "
                        "values (2013, 14, 2, 'SETUP')");
    }

    std::unique_ptr<TChildTest> Login(int WaitSeconds)
    {
        return std::make_unique<TChildTest>(
            "UpdateLockProcess.DISABLED_LogsIn",
            std::vector<std::string>{"KEL_LOCK_DATABASE=" + Database.Location(), "KEL_LOCK_USER=" + Server.User(),
                                     "KEL_LOCK_PASSWORD=" + Server.Password(),
                                     "KEL_LOCK_WAIT=" + std::to_string(WaitSeconds)});
    }

    std::vector<std::string> Versions()
    {
        return Database.Rows("select VER_VERSION || '.' || VER_SUBVERSION || '.' || VER_BUILD from TBL_VERSION "
                             "order by VER_VERSION, VER_SUBVERSION, VER_BUILD");
    }

    TFbTestServer& Server = TFbTestServer::Shared();
    TPayrollTestDatabase Database{{TPayrollTestDatabase::Schema}, "UPDATE_LOCK", 1, &Server};
};

TEST_F(UpdateLock, ASecondLoginWaitsForTheRunningUpdate)
{
    std::unique_ptr<TChildTest> first = Login(60);
    ASSERT_EQ(NextEvent(*first), "step Update20131403");
    std::unique_ptr<TChildTest> second = Login(60);
    ASSERT_EQ(second->Receive(300), "progress " + Running);
    ASSERT_TRUE(first->Send("go on"));
    EXPECT_EQ(NextEvent(*first), "done ok 2013.16.1");
    // The second finds the work done: no step of its own, no request to end.
    EXPECT_EQ(second->Receive(300), "done ok 2013.16.1");
    EXPECT_EQ(first->Wait(60), 0);
    EXPECT_EQ(second->Wait(60), 0);
    const std::vector<std::string> versions = Versions();
    EXPECT_EQ(std::count(versions.begin(), versions.end(), "2013.14.3"), 1);
    EXPECT_EQ(versions.back(), "2013.16.1");
}

TEST_F(UpdateLock, ASecondLoginThatWaitsTooLongIsRefusedWithTheMessage)
{
    std::unique_ptr<TChildTest> first = Login(60);
    ASSERT_EQ(NextEvent(*first), "step Update20131403");
    std::unique_ptr<TChildTest> second = Login(1);
    ASSERT_EQ(second->Receive(300), "progress " + Running);
    EXPECT_EQ(second->Receive(300), "message " + Refused);
    EXPECT_EQ(second->Receive(300), "done refused " + Refused);
    EXPECT_EQ(second->Wait(60), 0);
    // The first run is not disturbed.
    ASSERT_TRUE(first->Send("go on"));
    EXPECT_EQ(NextEvent(*first), "done ok 2013.16.1");
    EXPECT_EQ(first->Wait(60), 0);
    EXPECT_EQ(Versions().back(), "2013.16.1");
}
