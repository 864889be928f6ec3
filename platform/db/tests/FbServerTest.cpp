// The Firebird layer against a running server: the test program's own
// Firebird server (test-support/FbTestServer.h), reached as "127.0.0.1/<port>:<file>".
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "FbScript.h"
#include "Fields.h"
#include "Handles.h"

#include "FbTestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace db;

namespace {

template <class T>
using Owned = rtl::Owned<T>;

const char* const kSchema = R"(
create table PERSON (
  ID integer not null,
  NAME varchar(30),
  SALARY numeric(15,2),
  NOTES blob sub_type 1,
  constraint PK_PERSON primary key (ID));
insert into PERSON (ID, NAME, SALARY) values (1, "Anna", 1000.50);
insert into PERSON (ID, NAME, SALARY) values (2, "Bram", 2000.25);
)";

class FbServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = server.NewFolder() + "/server.fdb";
        connection = Connection();
        connection->CreateDatabase(1, 8192, false);
        ExecuteSqlScript(connection.Get(), kSchema);
    }

    // A connection of its own to the test database, not yet open.
    Owned<TFbConnection> Connection() const
    {
        Owned<TFbConnection> c(rtl::New<TFbConnection>());
        c->SetDatabase(server.Location(file));
        c->SetUsername(server.User());
        c->SetPassword(server.Password());
        return c;
    }

    static Owned<TFbQuery> Query(TFbConnection* Connection, const std::string& Sql)
    {
        Owned<TFbQuery> q(rtl::New<TFbQuery>());
        q->SetConnection(Connection);
        q->SetSQL(Sql);
        return q;
    }

    static int64_t Count(TFbConnection* Connection, const std::string& Where = "1 = 1")
    {
        auto q = Query(Connection, "select count(*) from PERSON where " + Where);
        q->Open();
        return q->Fields()->Fields(0)->AsLargeInt();
    }

    TFbTestServer& server = TFbTestServer::Shared();
    std::string file;
    Owned<TFbConnection> connection;
};

// Starts the server again when the scope ends, also when an assertion failed.
struct RestartServer {
    TFbTestServer& Server;
    ~RestartServer() { Server.Start(); }
};

std::string Message(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EFbError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not an engine error: ") + e.what();
    }
    return "no error";
}

}  // namespace

TEST_F(FbServer, ConnectionDataSetsScriptsAndTransactions)
{
    EXPECT_FALSE(connection->IsEmbedded());
    EXPECT_EQ(connection->SQLDialect(), 1);
    EXPECT_NE(connection->ServerVersion().find("Firebird 3"), std::string::npos);

    // A live query writes its changes back through the server.
    auto q = Query(connection.Get(), "select ID, NAME, SALARY, NOTES from PERSON order by ID");
    q->Open();
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "Anna");
    EXPECT_DOUBLE_EQ(q->FieldByName("SALARY")->AsFloat(), 1000.50);
    q->Edit();
    q->FieldByName("NAME")->SetAsString("Anna \xE9\xE9n");  // 8-bit text passes as bytes
    q->FieldByName("NOTES")->SetAsString(std::string(70000, 'n'));
    q->Post();
    q->Append();
    q->FieldByName("ID")->SetAsInteger(3);
    q->FieldByName("NAME")->SetAsString("Cees");
    q->Post();
    q->Close();

    // A second attachment sees what the first committed, and only that.
    Owned<TFbConnection> other = Connection();
    other->Connect();
    EXPECT_EQ(Count(other.Get()), 3);
    auto check = Query(other.Get(), "select NAME, NOTES from PERSON where ID = 1");
    check->Open();
    EXPECT_EQ(check->FieldByName("NAME")->AsString(), "Anna \xE9\xE9n");
    EXPECT_EQ(check->FieldByName("NOTES")->AsString().size(), 70000u);
    check->Close();

    connection->StartTransaction();
    connection->ExecSQL("insert into PERSON (ID, NAME) values (:ID, :NAME)", {Variant(4), Variant("Dirk")});
    EXPECT_EQ(Count(other.Get(), "ID = 4"), 0);
    connection->Rollback();
    EXPECT_EQ(Count(connection.Get(), "ID = 4"), 0);
    connection->StartTransaction();
    connection->ExecSQL("insert into PERSON (ID, NAME) values (:ID, :NAME)", {Variant(4), Variant("Dirk")});
    connection->Commit();
    EXPECT_EQ(Count(other.Get(), "ID = 4"), 1);

    // A script with terminators and a procedure body.
    ExecuteSqlScript(connection.Get(), "set term ^ ;\n"
                                       "create procedure DOUBLE_IT (X integer) returns (Y integer) as\n"
                                       "begin Y = :X * 2; suspend; end^\n"
                                       "set term ; ^\n"
                                       "create generator GN_PERSON;\n");
    auto doubled = Query(other.Get(), "select Y from DOUBLE_IT(21)");
    doubled->Open();
    EXPECT_EQ(doubled->FieldByName("Y")->AsInteger(), 42);
    EXPECT_EQ(connection->GenId("GN_PERSON", 5), 5);
}

// Connecting fails with a clear error at once, naming what was wrong.
TEST_F(FbServer, ConnectFailuresAreClearErrors)
{
    // A port that nobody listens on.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string refused = "127.0.0.1/" + std::to_string(ntohs(address.sin_port)) + ":" + file;
    close(probe);

    struct Case {
        std::string Location, User, Password, Expected;
    } const cases[] = {
        {server.Location(file), server.User(), "wrong-" + server.Password(), "user name and password"},
        {server.Location(file), "NOBODY", server.Password(), "user name and password"},
        {server.Location(file + ".missing"), server.User(), server.Password(), "I/O error"},
        // A name the resolver refuses without asking any name server.
        {"nosuchhost..invalid/3050:" + file, server.User(), server.Password(), "nosuchhost..invalid"},
        {refused, server.User(), server.Password(), "Failed to establish a connection"},
    };
    for (const Case& c : cases) {
        Owned<TFbConnection> attempt(rtl::New<TFbConnection>());
        attempt->SetDatabase(c.Location);
        attempt->SetUsername(c.User);
        attempt->SetPassword(c.Password);
        attempt->SetConnectTimeout(5);
        const std::string text = Message([&] { attempt->Connect(); });
        EXPECT_NE(text.find(c.Expected), std::string::npos) << c.Location << ": " << text;
        EXPECT_NE(text.find("Cannot open the database " + c.Location), std::string::npos) << text;
        EXPECT_EQ(text.find(server.Password()), std::string::npos) << "the password was shown";
        EXPECT_FALSE(attempt->Connected());
    }
}

// The server goes away mid-session: every call says which connection was
// lost, nothing unsaved is reported as saved, and after the server is back a
// new connection works.
TEST_F(FbServer, ServerThatGoesAwayIsAClearErrorAndNothingIsReportedSaved)
{
    connection->StartTransaction();
    connection->ExecSQL("insert into PERSON (ID, NAME) values (10, 'Niet bewaard')");
    auto live = Query(connection.Get(), "select ID, NAME from PERSON where ID = 2");
    live->Open();
    live->Edit();
    live->FieldByName("NAME")->SetAsString("Niet bewaard");
    {
        RestartServer restart{server};
        server.Stop();
        const std::string lost = "The connection to the database " + server.Location(file) + " was lost";
        std::string text = Message([&] { live->Post(); });
        EXPECT_NE(text.find(lost), std::string::npos) << text;
        EXPECT_EQ(live->State(), TDataSetState::dsEdit);  // the change is not taken as saved
        text = Message([&] { connection->Commit(); });
        EXPECT_NE(text.find(lost), std::string::npos) << text;
        text = Message([&] { connection->ExecSQL("delete from PERSON"); });
        EXPECT_NE(text.find(lost), std::string::npos) << text;
        live->Cancel();
        live->Close();
        // Closing a lost connection reports nothing more: there is nothing left to close.
        EXPECT_EQ(Message([&] { connection->Disconnect(); }), "no error");
        EXPECT_FALSE(connection->Connected());
        EXPECT_FALSE(connection->InTransaction());
        text = Message([&] { connection->Connect(); });
        EXPECT_NE(text.find("Cannot open the database " + server.Location(file)), std::string::npos) << text;
    }
    connection->Connect();
    EXPECT_EQ(Count(connection.Get(), "ID = 10"), 0);
    EXPECT_EQ(Count(connection.Get(), "NAME = 'Niet bewaard'"), 0);
    EXPECT_EQ(Count(connection.Get()), 2);
}

// What the engine refuses an account that lacks a right is told apart by the
// engine's codes, whatever the statement: reading, drawing from a generator,
// changing or making a part of the schema, passing a right on, making a
// database. Other errors are not such refusals.
TEST_F(FbServer, RefusalsForLackOfARightAreToldApart)
{
    const std::string user = "KEL_ZONDER_RECHTEN";
    const std::string password = "Zonder-rechten-1";
    connection->ExecuteDirect("create generator GN_PERSON");
    connection->ExecuteDirect("create user " + user + " password '" + password + "'");
    struct DropUser {
        TFbConnection& Connection;
        std::string User;
        ~DropUser()
        {
            try {
                Connection.ExecuteDirect("drop user " + User);
            } catch (const std::exception&) {
            }
        }
    } dropUser{*connection, user};
    Owned<TFbConnection> clerk = Connection();
    clerk->SetUsername(user);
    clerk->SetPassword(password);
    clerk->Connect();

    // Whether Work failed with an engine error that says a right is lacking
    // (nullopt: it did not fail).
    const auto lacksRight = [](TFbConnection& On, const std::function<void()>& Work) {
        On.StartTransaction();
        try {
            Work();
            On.Rollback();
            return std::optional<bool>();
        } catch (const EFbError& e) {
            On.Rollback();
            EXPECT_FALSE(e.LockConflict()) << e.what();
            return std::optional<bool>(e.LacksRight());
        }
    };
    const struct {
        const char* Statement;
        bool LacksRight;
    } cases[] = {
        {"select count(*) from PERSON", true},
        {"select gen_id(GN_PERSON, 0) from RDB$DATABASE", true},
        {"create table EXTRA (A integer)", true},
        {"create sequence GN_EXTRA", true},
        {"create view V_PERSON (ID) as select ID from PERSON", true},
        {"create index IDX_PERSON_NAME on PERSON (NAME)", true},
        {"grant select on PERSON to PUBLIC", true},
        {"grant usage on generator GN_PERSON to PUBLIC", true},
        {"select count(*) from NO_SUCH_TABLE", false},
        {"create table", false},
    };
    for (const auto& c : cases) {
        const std::string statement = c.Statement;
        EXPECT_EQ(lacksRight(*clerk, [&] {
                      if (statement.starts_with("select"))
                          Query(clerk.Get(), statement)->Open();
                      else
                          clerk->ExecuteDirect(statement);
                  }),
                  std::optional<bool>(c.LacksRight))
            << statement;
    }
    EXPECT_EQ(lacksRight(*connection, [&] { connection->ExecSQL("insert into PERSON (ID) values (1)"); }),
              std::optional<bool>(false));

    // A database made by an account that the server has not allowed to.
    Owned<TFbConnection> create = Connection();
    create->SetDatabase(server.Location(server.NewFolder() + "/own.fdb"));
    create->SetUsername(user);
    create->SetPassword(password);
    try {
        create->CreateDatabase(1, 8192, false);
        ADD_FAILURE() << "the database was made";
    } catch (const EFbError& e) {
        EXPECT_TRUE(e.LacksRight()) << e.what();
    }
    clerk->Disconnect();
}
