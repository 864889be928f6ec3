// Two processes on one payroll database at once: through the embedded engine
// (one file, two engines that share their lock folder) and through the test
// program's own Firebird server. Each writes its own rows in its own
// transactions and both write the same settings.
#include "KvSession.h"

#include "ChildProcess.h"
#include "FbClient.h"
#include "FbTestServer.h"
#include "Handles.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kRowsPerClient = 1000;
constexpr int kRowsPerTransaction = 100;
constexpr int kSettings = 400;

std::string SettingName(int I)
{
    return "Instelling " + std::to_string(I);
}

std::string Environment(const char* Name)
{
    const char* value = std::getenv(Name);
    return value ? value : "";
}

}  // namespace

// One client: writes the settings, then its rows, when the parent says "go".
TEST(KvClientProcess, DISABLED_WritesRowsAndSettings)
{
    const int writer = std::atoi(Environment("KEL_CLIENT_WRITER").c_str());
    ASSERT_GT(writer, 0);
    rtl::Owned<TUniKvConnection> connection(rtl::New<TUniKvConnection>());
    connection->SetDatabase(Environment("KEL_CLIENT_DATABASE"));
    connection->SetUsername(Environment("KEL_CLIENT_USER"));
    connection->SetPassword(Environment("KEL_CLIENT_PASSWORD"));
    connection->Connect();
    connection->SetDatabaseName(DefaultDatabaseName);
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    ASSERT_TRUE(ChildTest::Send("ready"));
    ASSERT_EQ(ChildTest::Receive(300), "go");

    const std::string value = "schrijver " + std::to_string(writer);
    for (int i = 0; i < kSettings; ++i)
        settings->SetSetting(SettingName(i), value, 23, 0);
    for (int i = 0; i < kRowsPerClient; ++i) {
        if (i % kRowsPerTransaction == 0)
            connection->StartTransaction();
        connection->ExecSQL("insert into CLIENT_ROWS (WRITER, N) values (:W, :N)", {db::Variant(writer), db::Variant(i)});
        if (i % kRowsPerTransaction == kRowsPerTransaction - 1)
            connection->Commit();
    }
}

class KvTwoClients : public ::testing::TestWithParam<bool> {
protected:
    // The database: on the server (parameter true) or a file of its own.
    std::unique_ptr<TPayrollTestDatabase> MakeDatabase()
    {
        TFbTestServer* server = GetParam() ? &TFbTestServer::Shared() : nullptr;
        auto database = std::make_unique<TPayrollTestDatabase>(
            std::vector<std::string>{TPayrollTestDatabase::Schema}, DefaultDatabaseName, 1, server);
        database->RunSql("create table CLIENT_ROWS (WRITER integer not null, N integer not null, "
                         "constraint PK_CLIENT_ROWS primary key (WRITER, N))");
        if (server)
            account = {"KEL_CLIENT_USER=" + server->User(), "KEL_CLIENT_PASSWORD=" + server->Password()};
        return database;
    }

    std::vector<std::string> account;
};

TEST_P(KvTwoClients, EveryCommittedRowIsThereAndNoSettingIsDoubled)
{
    std::unique_ptr<TPayrollTestDatabase> database = MakeDatabase();
    std::vector<std::unique_ptr<TChildTest>> clients;
    for (int writer : {1, 2}) {
        std::vector<std::string> extra = account;
        extra.push_back("KEL_CLIENT_DATABASE=" + database->Location());
        extra.push_back("KEL_CLIENT_WRITER=" + std::to_string(writer));
        clients.push_back(std::make_unique<TChildTest>("KvClientProcess.DISABLED_WritesRowsAndSettings", extra));
    }
    for (auto& client : clients)
        ASSERT_EQ(client->Receive(300), "ready");
    for (auto& client : clients)
        ASSERT_TRUE(client->Send("go"));
    for (auto& client : clients)
        EXPECT_EQ(client->Wait(600), 0);

    EXPECT_EQ(database->Rows("select WRITER, count(*) from CLIENT_ROWS group by WRITER order by WRITER"),
              (std::vector<std::string>{"1|1000", "2|1000"}));
    EXPECT_EQ(database->Rows("select count(*) from TBL_INSTELLINGEN"),
              std::vector<std::string>{std::to_string(kSettings)});
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    int read = 0;
    for (int i = 0; i < kSettings; ++i) {
        const std::string value = settings->GetSetting(SettingName(i), "verloren", 23, 0);
        read += value == "schrijver 1" || value == "schrijver 2";
    }
    EXPECT_EQ(read, kSettings);
}

INSTANTIATE_TEST_SUITE_P(EmbeddedAndServer, KvTwoClients, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? std::string("ThroughTheServer") : std::string("Embedded");
                         });

// A setting that another client holds locked: the writer is told, and the
// value that was committed stays.
TEST(KvServerSettings, LockConflictIsReportedToTheCaller)
{
    TFbTestServer& server = TFbTestServer::Shared();
    TPayrollTestDatabase database({TPayrollTestDatabase::Schema}, DefaultDatabaseName, 1, &server);
    // A second client in this process: a connection of its own, registered under a name of its own.
    rtl::Owned<TUniKvConnection> other(rtl::New<TUniKvConnection>());
    other->SetDatabase(database.Location());
    other->SetUsername(server.User());
    other->SetPassword(server.Password());
    other->SetLockTimeout(0);  // report a conflict at once
    other->Connect();
    other->SetDatabaseName("ANDERE_CLIENT");
    rtl::Owned<TDmInstellingen> mine(rtl::New<TDmInstellingen>());
    rtl::Owned<TDmInstellingen> theirs(rtl::New<TDmInstellingen>());
    theirs->qryKv()->SetDatabaseName("ANDERE_CLIENT");

    mine->SetSetting("DefaultDagboek", "Kas", 0, 0);
    // A setting that has a row (its update waits for the first client's), and
    // one that the first client is making (its key holds the second insert).
    struct Case {
        const char* Description;
        const char* Conflict;
    } const cases[] = {{"DefaultDagboek", "update conflicts with concurrent update"},
                       {"UseLaatsteDagboek", "duplicate value (visible to active transactions)"}};
    for (const Case& entry : cases) {
        const std::string c = entry.Description;
        database.Connection()->StartTransaction();
        mine->SetSetting(c, "Bank", 0, 0);
        try {
            theirs->SetSetting(c, "Memoriaal", 0, 0);
            ADD_FAILURE() << c << ": written beside the lock";
        } catch (const db::EFbError& e) {
            EXPECT_NE(std::string(e.what()).find(entry.Conflict), std::string::npos) << e.what();
        }
        database.Connection()->Commit();
        EXPECT_EQ(theirs->GetSetting(c, "", 0, 0), "Bank") << c;
        theirs->SetSetting(c, "Memoriaal", 0, 0);
        EXPECT_EQ(mine->GetSetting(c, "", 0, 0), "Memoriaal") << c;
        EXPECT_EQ(database.Rows("select count(*) from TBL_INSTELLINGEN where INS_DESCRIPTION = '" +
                                std::string(c) + "'"),
                  std::vector<std::string>{"1"});
    }
}
