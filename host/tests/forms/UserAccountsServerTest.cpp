// The users form's Ok on an administration that a Firebird server holds: the
// code the form's Ok runs (SaveUserAccount) writes the TBL_USERS row and the
// password of the server's account of that login name in one transaction, and
// the tests log in to the server with that account.
#include "UserAccounts.h"

#include "FbTestServer.h"
#include "QueryRows.h"

#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Frm_Users.h"
#include "Object.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UserAccountsOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        FLocation = FServer.Location(FServer.NewFolder() + "/users.fdb");
        rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password(), false);
        admin->CreateDatabase(1, 8192, false);
        for (const char* statement :
             {"create table TBL_USERS (US_ID integer not null, US_IDENT varchar(31) not null, US_NAME varchar(100), "
              "US_AUTOSTART varchar(100), US_FIRST_NAME varchar(50), US_LAST_NAME varchar(50), US_DESCRIPTION "
              "varchar(100), US_BIRTHDATE date, US_ACTIVE char(1), US_LANGUAGE integer, constraint PRM_TBL_USERS "
              "primary key (US_ID))",
              "create unique index UNQ_TBL_USERS_IDENT on TBL_USERS computed by (upper(US_IDENT))",
              "insert into TBL_USERS (US_ID, US_IDENT, US_NAME, US_ACTIVE) values (1, 'SYSDBA', 'Beheerder', 'T')",
              // The clerks work on the users' rows; what the server lets them
              // do with its accounts is its own matter.
              "grant all on TBL_USERS to public"})
            admin->ExecuteDirect(statement);
        admin->Close();
    }

    // A connection to the test's database as User; opened when Open.
    rtl::Owned<db::TFbConnection> Connection(const std::string& User, const std::string& Password, bool Open = true) const
    {
        rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
        connection->SetDatabase(FLocation);
        connection->SetUsername(User);
        connection->SetPassword(Password);
        if (Open)
            connection->Open();
        return connection;
    }

    // The server lets User in with Password.
    bool LogsIn(const std::string& User, const std::string& Password) const
    {
        try {
            Connection(User, Password)->Close();
            return true;
        } catch (const db::EFbError&) {
            return false;
        }
    }

    // The TBL_USERS rows as "ID IDENT FIRST LAST ACTIVE", read as the server's
    // administrator.
    std::vector<std::string> Rows() const
    {
        rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
        std::vector<std::string> rows = QueryRows(
            *admin, "select US_ID, US_IDENT, US_FIRST_NAME, US_LAST_NAME, US_ACTIVE from TBL_USERS order by US_ID");
        admin->Close();
        return rows;
    }

    // What the form's Ok saves for a new user (UserId 0) or an existing one.
    static void Fill(TFrmUsers& Form, int32_t UserId, const std::string& Ident, const std::string& Password)
    {
        Form.UserId = UserId;
        Form.Ident = Ident;
        Form.FirstName = "Karin";
        Form.LastName = "Klerk";
        Form.Password = Password;
        Form.Active = true;
    }

    // The error text of saving Form as the connection's login; empty when it saved.
    static std::string SaveError(db::TFbConnection& Connection, TFrmUsers& Form)
    {
        try {
            SaveUserAccount(Connection, Form);
        } catch (const std::exception& E) {
            return std::string(E.what()).empty() ? "(no text)" : E.what();
        }
        return "";
    }

    TFbTestServer& FServer = TFbTestServer::Shared();
    std::string FLocation;
};

}  // namespace

// A new user's password lets the account log in and no other password does;
// a password changed through the existing user replaces it; a refused save
// writes neither the row nor the account.
TEST_F(UserAccountsOnServer, PasswordBecomesTheServerAccountsPassword)
{
    rtl::Owned<db::TFbConnection> clerk = Connection(FServer.User(), FServer.Password());
    TFrmUsers form;
    // A quote and a space in the password are the password's own characters.
    const std::string first = "Eerste 'geheim' 1";
    Fill(form, 0, "klerk_1", first);
    ASSERT_EQ(SaveError(*clerk, form), "");
    EXPECT_EQ(form.UserId, 2);
    EXPECT_EQ(form.Password, "") << "the form keeps no password after Ok";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 SYSDBA <null> <null> T", "2 KLERK_1 Karin Klerk T"}));
    EXPECT_TRUE(LogsIn("KLERK_1", first));
    EXPECT_FALSE(LogsIn("KLERK_1", "Eerste 'geheim' 2"));

    TFrmUsers edit;
    LoadUserAccount(*clerk, 2, edit);
    EXPECT_EQ(edit.Password, "");
    const std::string second = "Tweede-geheim";
    edit.Password = second;
    ASSERT_EQ(SaveError(*clerk, edit), "");
    EXPECT_TRUE(LogsIn("KLERK_1", second));
    EXPECT_FALSE(LogsIn("KLERK_1", first));

    // Saved without a password, the account keeps its password.
    LoadUserAccount(*clerk, 2, edit);
    edit.Description = "Loonadministratie";
    ASSERT_EQ(SaveError(*clerk, edit), "");
    EXPECT_TRUE(LogsIn("KLERK_1", second));

    const std::vector<std::string> saved = Rows();
    struct TRefusal {
        const char* Ident;
        const char* Password;
        std::string LastName;
    };
    for (const TRefusal& refusal : {TRefusal{"Klerk_1", "Derde-geheim", "Klerk"},  // a login name that exists
                                    TRefusal{"PIETERS", "Vierde-geheim", std::string(60, 'p')},  // too long a name
                                    // a login name the server's account statement does not take
                                    TRefusal{"SELECT", "Vijfde-geheim", "Klerk"}}) {
        TFrmUsers refused;
        Fill(refused, 0, refusal.Ident, refusal.Password);
        refused.LastName = refusal.LastName;
        const std::string error = SaveError(*clerk, refused);
        EXPECT_NE(error, "") << refusal.Ident;
        EXPECT_EQ(error.find(refusal.Password), std::string::npos) << error;
        EXPECT_EQ(Rows(), saved) << refusal.Ident;
        EXPECT_FALSE(LogsIn(rtl::UpperCase(refusal.Ident), refusal.Password)) << refusal.Ident;
    }
    EXPECT_TRUE(LogsIn("KLERK_1", second));
    clerk->Close();
}

// A clerk whose login may not manage the server's accounts is told so when he
// saves another user with a password, and nothing is written: not the row,
// not the account; the error does not show the password. His own password he
// may change.
TEST_F(UserAccountsOnServer, LoginWithoutAccountRightsChangesOnlyItsOwnPassword)
{
    {
        rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
        TFrmUsers form;
        Fill(form, 0, "KLERK_2", "Klerk-geheim");
        ASSERT_EQ(SaveError(*admin, form), "");
        ASSERT_EQ(form.UserId, 2);
        admin->Close();
    }
    std::vector<std::string> saved = Rows();
    rtl::Owned<db::TFbConnection> clerk = Connection("KLERK_2", "Klerk-geheim");
    TFrmUsers other;
    Fill(other, 0, "ANDER_2", "Zeer-geheim");
    const std::string error = SaveError(*clerk, other);
    EXPECT_NE(error.find("niet beheren"), std::string::npos) << error;
    EXPECT_EQ(error.find("Zeer-geheim"), std::string::npos) << error;
    EXPECT_EQ(Rows(), saved);
    EXPECT_FALSE(LogsIn("ANDER_2", "Zeer-geheim"));

    TFrmUsers own;
    LoadUserAccount(*clerk, 2, own);
    own.LastName = "Klerk-de Vries";
    own.Password = "Klerk-nieuw";
    ASSERT_EQ(SaveError(*clerk, own), "");
    saved[1] = "2 KLERK_2 Karin Klerk-de Vries T";
    EXPECT_EQ(Rows(), saved);
    clerk->Close();
    EXPECT_TRUE(LogsIn("KLERK_2", "Klerk-nieuw"));
    EXPECT_FALSE(LogsIn("KLERK_2", "Klerk-geheim"));
}
