// The library's login in network mode: the payroll database on the test
// program's own Firebird server (test-support/FbTestServer.h), the
// configuration naming the server, its data path and its account.
#include "DMVersionManagement.h"
#include "FbClient.h"
#include "FbTestServer.h"
#include "Handles.h"
#include "KvConfig.h"
#include "KvSession.h"
#include "UniKv.h"
#include "VantrelLibrary.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct TLogout {
    ~TLogout() { VantrelLogout(); }
};

// Starts the server again when the scope ends, also when an assertion failed.
struct TRestartServer {
    TFbTestServer& Server;
    ~TRestartServer() { Server.Start(); }
};

class VantrelOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Database.RunSql("insert into zzz_bijsluittabel (jaartal) values (2013);"
                        "insert into TBL_VERSION (VER_VERSION, VER_SUBVERSION, VER_BUILD, VER_USER) "
                        "values (2013, 16, 1, 'SETUP')");
        TVersionHooks hooks;
        hooks.CallStep = [](const std::string&) { return true; };
        hooks.HostRequest = [this](int Kind, const std::string&, const std::string&) {
            Requests.push_back(Kind);
            return 0;
        };
        hooks.HostProgram = [] { return std::string("/opt/korvane/host"); };
        SetVersionHooks(hooks);
        std::ofstream(Local.Folder() + "/dremsal.ini") << "1\n4\n";
        Configure(Server.Password());
    }
    void TearDown() override { SetVersionHooks({}); }

    // The configuration: network mode on the test server, with Password.
    void Configure(const std::string& Password) const
    {
        std::ofstream(Local.Folder() + "/korvane.ini", std::ios::binary)
            << "[KorVane]\nNetOfLocal=NETWORK\nTypeServer=Linux\nServernaam=" << Server.Host()
            << "\nLocalhost=" << Database.Folder() << "\nNetbestanden=" << Local.Folder() << "\n"
            << "[Database]\nUser=" << Server.User() << "\nPassword=" << Password << "\n";
    }

    static std::string Login()
    {
        char* message = nullptr;
        VantrelLogin("payroll.fdb", &message);
        std::string text = message ? message : "(none)";
        std::free(message);
        return text;
    }

    TFbTestServer& Server = TFbTestServer::Shared();
    // The database on the server, registered under a name of its own (the
    // login registers "KORVANE").
    TPayrollTestDatabase Database{{TPayrollTestDatabase::Schema}, "SERVER_FIXTURE", 1, &Server};
    // The machine's own folder: the configuration and dremsal.ini.
    TPayrollTestDatabase Local{std::vector<std::string>{}, "LOCAL_FIXTURE"};
    TConfigurationFileScope Configuration{Local.Folder() + "/korvane.ini"};
    std::vector<int> Requests;
};

}  // namespace

TEST_F(VantrelOnServer, LogsInThroughTheServer)
{
    TLogout logout;
    EXPECT_EQ(Login(), "Connection succesful");
    EXPECT_EQ(VantrelDatabaseLocation("payroll.fdb"), Database.Location());
    ASSERT_NE(VersionManager(), nullptr);
    EXPECT_FALSE(VersionManager()->UniKorvane()->IsEmbedded());
    EXPECT_NE(VersionManager()->ServerVersion().find("Firebird"), std::string::npos);
    // Data modules made now work on the server's database.
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    settings->SetSetting("DefaultDagboek", "Bank", 0, 0);
    EXPECT_EQ(Database.Rows("select INS_VALUE from TBL_INSTELLINGEN where INS_DESCRIPTION = 'DefaultDagboek'"),
              std::vector<std::string>{"Bank"});
    EXPECT_TRUE(Requests.empty());
}

TEST_F(VantrelOnServer, WrongPasswordFailsTheLoginClearly)
{
    TLogout logout;
    Configure("wrong-" + Server.Password());
    const std::string message = Login();
    EXPECT_EQ(message.rfind("Connection failed : Cannot open the database " + Database.Location(), 0), 0u) << message;
    EXPECT_NE(message.find("user name and password"), std::string::npos) << message;
    EXPECT_EQ(message.find(Server.Password()), std::string::npos) << "the password was shown";
}

// The server goes away while logged in: what the library does then fails
// naming the connection and saves nothing; after the server is back, logging
// out and in again works.
TEST_F(VantrelOnServer, ServerThatGoesAwayFailsClearlyAndANewLoginWorks)
{
    TLogout logout;
    ASSERT_EQ(Login(), "Connection succesful");
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    {
        TRestartServer restart{Server};
        Server.Stop();
        try {
            settings->SetSetting("DefaultDagboek", "Kas", 0, 0);
            ADD_FAILURE() << "a setting was reported saved on a server that is gone";
        } catch (const db::EFbError& e) {
            EXPECT_TRUE(e.ConnectionLost());
            EXPECT_NE(std::string(e.what()).find("The connection to the database " + Database.Location() + " was lost"),
                      std::string::npos)
                << e.what();
        }
        settings.Reset();
        VantrelLogout();
        EXPECT_EQ(VersionManager(), nullptr);
        EXPECT_EQ(Login().rfind("Connection failed : Cannot open the database " + Database.Location(), 0), 0u);
    }
    EXPECT_EQ(Login(), "Connection succesful");
    // The fixture's own connection was lost too.
    Database.Connection()->Disconnect();
    Database.Connection()->Connect();
    EXPECT_TRUE(Database.Rows("select INS_VALUE from TBL_INSTELLINGEN").empty());
}
