// The users form's Ok on an administration that a Firebird server holds: the
// code the form's Ok runs (SaveUserAccount) writes the TBL_USERS row and the
// password of the server's account of that login name in one transaction, and
// the tests log in to the server with that account. Such accounts, the
// clerks, at work: a report definition file's view in their overview.
#include "UserAccounts.h"
#include "FormsDriver.h"
#include "FormsHost.h"

#include "FbTestServer.h"
#include "HostRun.h"
#include "QueryRows.h"

#include "AlgDatabase.h"
#include "KvConfig.h"

#include "CompoundFile.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Frm_KvOverzichten.h"
#include "Frm_Users.h"
#include "Frm_ovzSelFilter.h"
#include "Object.h"
#include "ReportDefinitionFile.h"
#include "ReportOverview.h"
#include "StringList.h"
#include "SysUtils.h"
#include "VantrelLibrary.h"
#include "kelMessageForm.h"
#include "tests/ReportRoadPdf.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

class UserAccountsOnServer : public ::testing::Test {
protected:
    // The demonstration administration, made on the server by vantrel-host as
    // the server's administrator, once for the tests: each test gets a copy
    // of the file (no attachment is open to it then). Nothing is granted by hand.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-accounts-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        FFolder = pattern;
        std::ofstream(FFolder + "/dremsal.ini") << "1\n4\n";
        Configure(false);
        FLocation = FServer.Location(FData + "/demo.fdb");
        static std::string made;
        if (made.empty()) {
            const TOutcome created = Host("create '" + FLocation + "' '" + SourcePath("examples/payroll/schema.sql") +
                                          "' '" + SourcePath("examples/payroll/demo.sql") + "'");
            ASSERT_EQ(created.ExitCode, 0) << created.Output;
            made = FServer.NewFolder() + "/demo.fdb";
            std::filesystem::copy_file(FData + "/demo.fdb", made);
            return;
        }
        std::filesystem::copy_file(made, FData + "/demo.fdb");
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    // The library's configuration for vantrel-host: network mode on the test
    // server; the account from the logon file when LogonFile, else the
    // server's administrator.
    void Configure(bool LogonFile) const
    {
        std::ofstream(FFolder + "/korvane.ini")
            << "[KorVane]\nNetOfLocal=NETWORK\nTypeServer=Linux\nServernaam=" << FServer.Host()
            << "\nLocalhost=" << FData << "\nNetbestanden=" << FFolder << "\n"
            << (LogonFile ? "logon=1\n" : "") << "[Database]\nUser=" << FServer.User()
            << "\nPassword=" << FServer.Password() << "\n"
            << "[Report]\nExportDatabase=demo.fdb\nLogFile=" << FFolder << "/reportlog.txt\n";
    }

    // vantrel-host with this test's configuration; its own attachment (create)
    // takes the server's administrator from ISC_USER and ISC_PASSWORD.
    TOutcome Host(const std::string& Arguments) const
    {
        return RunCommand("VANTREL_CONFIG='" + FFolder + "/korvane.ini' ISC_USER='" + FServer.User() +
                          "' ISC_PASSWORD='" + FServer.Password() + "' '" VANTREL_HOST "' " + Arguments);
    }

    // A connection to the test's database as User; opened when Open.
    rtl::Owned<db::TFbConnection> Connection(const std::string& User, const std::string& Password, bool Open = true) const
    {
        rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
        connection->SetDatabase(FLocation);
        connection->SetUsername(User);
        connection->SetPassword(Password);
        UseAdministrationRole(*connection);  // as the library's login does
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

    // The error text of saving Form as the connection's login; empty when it
    // saved. Read is the row as the form read it (none: as it is now).
    static std::string SaveError(db::TFbConnection& Connection, TFrmUsers& Form, TUserAccountRow* Read = nullptr)
    {
        TUserAccountRow current;
        if (!Read && Form.UserId != 0) {
            TFrmUsers copy;
            current = LoadUserAccount(Connection, Form.UserId, copy);
        }
        try {
            SaveUserAccount(Connection, Form, Read ? *Read : current);
        } catch (const std::exception& E) {
            return std::string(E.what()).empty() ? "(no text)" : E.what();
        }
        return "";
    }

    // Runs Statement as the server's administrator, committed.
    void AsAdministrator(const std::string& Statement) const
    {
        rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
        admin->StartTransaction();
        admin->ExecuteDirect(Statement);
        admin->Commit();
        admin->Close();
    }

    // An account made by the users form, as the server's administrator saves it.
    void MakeClerk(const std::string& Ident, const std::string& Password) const
    {
        rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
        TFrmUsers form;
        Fill(form, 0, Ident, Password);
        ASSERT_EQ(SaveError(*admin, form), "");
        admin->Close();
    }

    // The rows of Sql as the account Ident reads them, or "(no right)" when the
    // server refuses it for a missing right.
    std::vector<std::string> ReadsAs(const std::string& Ident, const std::string& Password, const std::string& Sql) const
    {
        rtl::Owned<db::TFbConnection> connection = Connection(Ident, Password);
        std::vector<std::string> rows;
        try {
            rows = QueryRows(*connection, Sql);
        } catch (const db::EFbError& E) {
            EXPECT_TRUE(E.LacksRight()) << E.what();
            rows = {"(no right)"};
        }
        connection->Close();
        return rows;
    }

    // The clerk Ident names each of Views in a selection of its own (as any
    // clerk may), with the columns Value and Description.
    void SelectedByClerk(const std::string& Ident, const std::string& Password, const std::vector<std::string>& Views,
                         const std::string& Value, const std::string& Description) const
    {
        rtl::Owned<db::TFbConnection> clerk = Connection(Ident, Password);
        clerk->StartTransaction();
        int32_t id = 900;
        for (const std::string& view : Views) {
            clerk->ExecSQL("insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE) "
                           "values (" + std::to_string(id) + ", '" + view + "', '" + Value + "', '" + Description +
                           "', 'S" + std::to_string(id) + "')");
            ++id;
        }
        clerk->Commit();
        clerk->Close();
    }

    // vantrel-host's login to the administration: as Ident through the logon
    // file, or as the server's administrator (the settings' account) when
    // Ident is empty.
    TOutcome Login(const std::string& Ident = "", const std::string& Password = "") const
    {
        Configure(!Ident.empty());
        if (!Ident.empty())
            std::ofstream(FFolder + "/kvlogon.ini") << Ident << "\n" << Password << "\n";
        return Host("login demo.fdb");
    }

    TFbTestServer& FServer = TFbTestServer::Shared();
    std::string FData = FServer.NewFolder();
    std::string FFolder;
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

// An account the form made logs in through a logon file as the program does
// (vantrel-host login) and reads the administration's tables: the login's
// checks and the export of a report over the employees.
TEST_F(UserAccountsOnServer, AnAccountTheFormMadeWorksInTheAdministration)
{
    rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
    TFrmUsers form;
    Fill(form, 0, "KLERK_3", "Klerk-3-geheim");
    ASSERT_EQ(SaveError(*admin, form), "");
    admin->Close();

    Configure(true);
    std::ofstream(FFolder + "/kvlogon.ini") << "KLERK_3\nKlerk-3-geheim\n";
    const std::string pdf = FFolder + "/werknemers.pdf";
    const TOutcome outcome =
        Host("login demo.fdb then export-pdf 'Werkgever en werknemers' '{\"Periode\": 1}' '" + pdf + "'");
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
    // Standard error is joined to the output: Qt's own warnings of the export
    // may stand before the login's answer.
    EXPECT_NE(outcome.Output.find("Connection succesful\n"), std::string::npos) << outcome.Output;
    EXPECT_TRUE(std::filesystem::exists(pdf));

    // The clerk's own connection reads and writes the users' rows through the role.
    rtl::Owned<db::TFbConnection> clerk = Connection("KLERK_3", "Klerk-3-geheim");
    EXPECT_EQ(QueryRows(*clerk, "select count(*) from TBL_USERS"), std::vector<std::string>{"2"});
    clerk->Close();
}

// A password the server's account cannot take as typed is refused in Dutch
// before anything is written; names that the account cannot hold whole or
// unchanged are cut or left out of it, while the row keeps them whole. First
// and last name of 50 characters each fit the row.
TEST_F(UserAccountsOnServer, TheAccountTakesThePasswordAsTypedOrNothing)
{
    rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
    const std::vector<std::string> before = Rows();
    for (const char* password : {"wachtwo\xc3\xb6rd", "Geheim\xe2\x82\xac"}) {
        TFrmUsers form;
        Fill(form, 0, "KLERK_4", password);
        const std::string error = SaveError(*admin, form);
        EXPECT_NE(error.find("wachtwoord"), std::string::npos) << error;
        EXPECT_EQ(error.find(password), std::string::npos) << error;
        EXPECT_EQ(Rows(), before);
        EXPECT_FALSE(LogsIn("KLERK_4", password));
    }

    struct TNames {
        const char* Ident;
        std::string First, Last;
        const char* AccountFirst;  // what the server's account holds ("<null>": left out)
    };
    for (const TNames& names : {TNames{"KLERK_5", "\xc3\x96zdemir", "Klerk", "<null>"},
                                TNames{"KLERK_6", std::string(40, 'v'), "Klerk", "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv"},
                                TNames{"KLERK_7", std::string(50, 'v'), std::string(50, 'a'), "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv"}}) {
        TFrmUsers form;
        Fill(form, 0, names.Ident, "Namen-geheim");
        form.FirstName = names.First;
        form.LastName = names.Last;
        ASSERT_EQ(SaveError(*admin, form), "") << names.Ident;
        EXPECT_TRUE(LogsIn(names.Ident, "Namen-geheim")) << names.Ident;
        EXPECT_EQ(QueryRows(*admin, std::string("select US_FIRST_NAME, char_length(US_NAME) from TBL_USERS where "
                                                "US_IDENT = '") + names.Ident + "'"),
                  std::vector<std::string>{names.First + " " +
                                           std::to_string(std::min<size_t>(names.First.size() + 1 + names.Last.size(), 100))})
            << names.Ident;
        EXPECT_EQ(QueryRows(*admin, std::string("select SEC$FIRST_NAME from SEC$USERS where SEC$USER_NAME = '") +
                                        names.Ident + "'"),
                  std::vector<std::string>{names.AccountFirst})
            << names.Ident;
    }
    admin->Close();
}

// What another clerk's open transaction holds: the user being saved (changed,
// not yet committed) or the login name of a new user. The save says so at
// once, with the password and everything else unwritten; once that
// transaction has ended, the same save goes through.
TEST_F(UserAccountsOnServer, WhatAnOpenTransactionHoldsIsInUse)
{
    rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
    TFrmUsers made;
    Fill(made, 0, "KLERK_9", "");
    ASSERT_EQ(SaveError(*admin, made), "");
    const std::string held = std::to_string(made.UserId);
    struct TCase {
        std::string Holds;
        int32_t UserId;
        const char* Ident;
        const char* Says;
    };
    for (const TCase& c : {TCase{"update TBL_USERS set US_DESCRIPTION = 'Bezig' where US_ID = " + held, made.UserId,
                                 "KLERK_9", "op dit moment"},
                           TCase{"insert into TBL_USERS (US_ID, US_IDENT) values (900, 'KLERK_10')", 0, "KLERK_10",
                                 "Kies een andere aanlogcode"}}) {
        TFrmUsers form;
        Fill(form, c.UserId, c.Ident, "Negen-geheim");
        TUserAccountRow read;
        if (c.UserId != 0) {
            TFrmUsers copy;
            read = LoadUserAccount(*admin, c.UserId, copy);
        }
        const std::vector<std::string> before = Rows();
        rtl::Owned<db::TFbConnection> other = Connection(FServer.User(), FServer.Password());
        other->StartTransaction();
        other->ExecSQL(c.Holds);
        const std::string error = SaveError(*admin, form, &read);
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        EXPECT_FALSE(LogsIn(c.Ident, "Negen-geheim")) << c.Ident;
        other->Rollback();
        other->Close();
        EXPECT_EQ(Rows(), before) << c.Ident;
        EXPECT_EQ(SaveError(*admin, form, &read), "") << c.Ident;
        EXPECT_TRUE(LogsIn(c.Ident, "Negen-geheim")) << c.Ident;
    }
    admin->Close();
}

// Two clerks on one user through two connections: the second Ok, on the row as
// it was before the first clerk's save, is refused in Dutch and writes
// nothing; the first clerk's save stays whole.
TEST_F(UserAccountsOnServer, ASecondClerksOkDoesNotOverwriteTheFirst)
{
    rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
    TFrmUsers made;
    Fill(made, 0, "KLERK_8", "");
    ASSERT_EQ(SaveError(*admin, made), "");
    rtl::Owned<db::TFbConnection> other = Connection(FServer.User(), FServer.Password());
    TFrmUsers a, b;
    TUserAccountRow readA = LoadUserAccount(*admin, made.UserId, a);
    TUserAccountRow readB = LoadUserAccount(*other, made.UserId, b);
    a.LastName = "Klerk-Alfa";
    a.Description = "Loonadministratie";
    ASSERT_EQ(SaveError(*admin, a, &readA), "");
    const std::vector<std::string> saved = Rows();
    b.FirstName = "Bert";
    const std::string error = SaveError(*other, b, &readB);
    EXPECT_NE(error.find("intussen"), std::string::npos) << error;
    EXPECT_EQ(Rows(), saved);
    EXPECT_EQ(QueryRows(*admin, "select US_FIRST_NAME, US_LAST_NAME, US_DESCRIPTION from TBL_USERS where US_ID = " +
                                    std::to_string(made.UserId)),
              std::vector<std::string>{"Karin Klerk-Alfa Loonadministratie"});
    // The first clerk saves again from what his Ok wrote.
    a.Description = "Personeelszaken";
    EXPECT_EQ(SaveError(*admin, a, &readA), "");
    other->Close();
    admin->Close();
}

// A new password for the account the administration logs in with (user 1,
// or the login of the settings: there is no logon file) is said first, naming
// the file that holds the old one; other accounts and Ok without a password
// are not.
TEST_F(UserAccountsOnServer, ChangingTheLoginsPasswordIsSaidFirst)
{
    rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
    struct TCase {
        int32_t UserId;
        const char* Ident;
        const char* Password;
        bool Warned;
    };
    for (const TCase& c : {TCase{1, "SYSDBA", "nieuw", true}, TCase{0, DatabaseCredentials().User.c_str(), "nieuw", true},
                           TCase{1, "SYSDBA", "", false}, TCase{0, "KLERK_9", "nieuw", false}}) {
        TFrmUsers form;
        Fill(form, c.UserId, c.Ident, c.Password);
        const std::string warning = LogonPasswordWarning(*admin, form);
        EXPECT_EQ(!warning.empty(), c.Warned) << c.Ident << " " << c.UserId;
        if (c.Warned) {
            EXPECT_NE(warning.find(ConfigurationFile()), std::string::npos) << warning;
        }
    }
    // The clerk is asked in the forms' language, "Nee" by default; answering
    // "Nee" goes back to the form and writes nothing.
    TFrmUsers form;
    TUserAccountRow read = LoadUserAccount(*admin, 1, form);
    form.Password = "nieuw";
    QString caption;
    QStringList buttons;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        answer.stop();
        auto* box = qobject_cast<TMessageForm*>(modal);
        if (!box) {
            ADD_FAILURE() << "asked in a " << modal->metaObject()->className();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        caption = box->windowTitle();
        for (QPushButton* button : box->Buttons)
            if (button->isVisible())
                buttons << button->text();
        EXPECT_EQ(box->FocusButton(), mbtnNo);
        QDir().mkpath(QStringLiteral("vantrel-forms_png"));
        EXPECT_TRUE(box->grab().save(QStringLiteral("vantrel-forms_png/LogonPasswordQuestion.png")));
        box->ButtonOf(mbtnNo)->click();
    });
    answer.start();
    EXPECT_FALSE(CloseUsersForm(form, *admin, read, QDialog::Accepted));
    EXPECT_EQ(caption, QStringLiteral("Vraag"));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nee")}));
    admin->Close();
    EXPECT_TRUE(LogsIn(FServer.User(), FServer.Password()));
}

// An object that the server's administrator adds for an outside tool is his:
// a clerk's login does not try to give the administration role rights on it,
// and the owner's login leaves its rights as the administrator set them.
TEST_F(UserAccountsOnServer, AnObjectTheAdministratorAddedStopsNoClerksLogin)
{
    MakeClerk("KLERK_10", "Klerk-10-geheim");
    AsAdministrator("create view V_EXTRA (NR, NAAM) as select US_ID, US_IDENT from TBL_USERS");
    AsAdministrator("grant select on V_EXTRA to RAPPORTAGE");
    const std::string rightsQuery = "select trim(RDB$USER) || ' ' || trim(RDB$PRIVILEGE) from RDB$USER_PRIVILEGES "
                                    "where RDB$RELATION_NAME = 'V_EXTRA' order by 1";
    rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
    const std::vector<std::string> rights = QueryRows(*admin, rightsQuery);
    admin->Close();
    ASSERT_NE(std::find(rights.begin(), rights.end(), "RAPPORTAGE S"), rights.end()) << ::testing::PrintToString(rights);

    const TOutcome clerk = Login("KLERK_10", "Klerk-10-geheim");
    EXPECT_EQ(clerk.ExitCode, 0) << clerk.Output;
    EXPECT_EQ(clerk.Output.rfind("Connection succesful\n", 0), 0u) << clerk.Output;
    const TOutcome owner = Login();
    EXPECT_EQ(owner.ExitCode, 0) << owner.Output;
    admin = Connection(FServer.User(), FServer.Password());
    EXPECT_EQ(QueryRows(*admin, rightsQuery), rights);
    admin->Close();
}

// A correction that the clerk's account may not make (an index, which only
// the owner of the table or the server's administrator may add) waits for a
// login that may, and the clerk's login goes on saying which correction waits
// and for whom; the owner's login makes it.
TEST_F(UserAccountsOnServer, ACorrectionAClerkMayNotMakeWaitsForTheOwner)
{
    MakeClerk("KLERK_11", "Klerk-11-geheim");
    AsAdministrator("drop index IDX_RELATIONS_NAME");
    const std::string index = "select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IDX_RELATIONS_NAME'";

    const TOutcome clerk = Login("KLERK_11", "Klerk-11-geheim");
    EXPECT_EQ(clerk.ExitCode, 0) << clerk.Output;
    EXPECT_NE(clerk.Output.find("Connection succesful\n"), std::string::npos) << clerk.Output;
    EXPECT_NE(clerk.Output.find("Schemacorrectie \"indexen van de loonberekening\" wacht: de aanlogcode KLERK_11 "
                                "heeft niet de rechten om deze aanpassing van de database uit te voeren. De correctie "
                                "wordt uitgevoerd bij de volgende aanmelding van SYSDBA."),
              std::string::npos)
        << clerk.Output;
    rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
    EXPECT_EQ(QueryRows(*admin, index), std::vector<std::string>{"0"});
    admin->Close();

    const TOutcome owner = Login();
    EXPECT_EQ(owner.ExitCode, 0) << owner.Output;
    EXPECT_EQ(owner.Output.find("Schemacorrectie"), std::string::npos) << owner.Output;
    admin = Connection(FServer.User(), FServer.Password());
    EXPECT_EQ(QueryRows(*admin, index), std::vector<std::string>{"1"});
    admin->Close();
}

// Two clerks add a user at the same moment: each draws the new id in his own
// transaction and writes the row before the other commits; both commits hold,
// with ids of their own.
TEST_F(UserAccountsOnServer, TwoClerksAddingUsersAtOnceBothSucceed)
{
    rtl::Owned<db::TFbConnection> first = Connection(FServer.User(), FServer.Password());
    rtl::Owned<db::TFbConnection> second = Connection(FServer.User(), FServer.Password());
    struct TClerk {
        db::TFbConnection& Connection;
        rtl::Owned<db::TFbTransaction> Transaction{rtl::New<db::TFbTransaction>()};
        int32_t Id = 0;
    };
    TClerk clerks[] = {{*first}, {*second}};
    for (TClerk& clerk : clerks) {
        clerk.Transaction->SetConnection(&clerk.Connection);
        clerk.Transaction->SetLockTimeout(0);  // a key the other holds fails at once instead of waiting
        clerk.Transaction->StartTransaction();
    }
    const char* const idents[] = {"KLERK_12", "KLERK_13"};
    for (size_t i = 0; i < 2; ++i) {
        TClerk& clerk = clerks[i];
        clerk.Id = NewUserId(clerk.Connection, *clerk.Transaction);
        rtl::Owned<db::TFbQuery> insert(rtl::New<db::TFbQuery>());
        insert->SetConnection(&clerk.Connection);
        insert->SetTransaction(clerk.Transaction.Get());
        insert->SetSQL("insert into TBL_USERS (US_ID, US_IDENT, US_ACTIVE) values (:ID, :IDENT, 'T')");
        insert->ParamByName("ID")->SetAsInteger(clerk.Id);
        insert->ParamByName("IDENT")->SetAsString(idents[i]);
        EXPECT_NO_THROW(insert->ExecSQL()) << idents[i];
    }
    for (TClerk& clerk : clerks)
        EXPECT_NO_THROW(clerk.Transaction->Commit());
    EXPECT_NE(clerks[0].Id, clerks[1].Id);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 SYSDBA <null> <null> T", "2 KLERK_12 <null> <null> T",
                                                "3 KLERK_13 <null> <null> T"}));
    first->Close();
    second->Close();
}

// An administration made before the user accounts' id generator and the
// readers' table of id lists (dropped here as the server's administrator,
// after the clerk was made), with a generator that the administration role
// holds no right on (as a login of the previous version left the generator it
// made): the clerk who logs in first, whose account may not make the two nor
// read the generator, is told which corrections wait for the owner and works
// on. One login of the owner makes them all and gives the role its rights on
// what they made: the clerk's next login finds nothing waiting, and his
// account draws a user id and fills the table of id lists.
TEST_F(UserAccountsOnServer, ObjectsAClerkMayNotMakeWaitForOneLoginOfTheOwner)
{
    MakeClerk("KLERK_14", "Klerk-14-geheim");
    AsAdministrator("drop generator GN_USERS");
    AsAdministrator("drop table TMP_ID_LISTS");
    AsAdministrator("revoke usage on generator GN_SELECTIONS from KV_ADMINISTRATIE");
    const auto corrections = [](const std::string& Output) {
        size_t count = 0;
        for (size_t at = Output.find("Schemacorrectie"); at != std::string::npos; at = Output.find("Schemacorrectie", at + 1))
            ++count;
        return count;
    };

    const TOutcome first = Login("KLERK_14", "Klerk-14-geheim");
    EXPECT_EQ(first.ExitCode, 0) << first.Output;
    EXPECT_NE(first.Output.find("Connection succesful\n"), std::string::npos) << first.Output;
    for (const char* waiting :
         {"tabel voor lange lijsten van nummers (TMP_ID_LISTS)", "nummering van nieuwe gebruikers",
          "nummering na de hoogste bestaande nummers", "rechten van de rol KV_ADMINISTRATIE"})
        EXPECT_NE(first.Output.find(std::string("Schemacorrectie \"") + waiting +
                                    "\" wacht: de aanlogcode KLERK_14 heeft niet de rechten om deze aanpassing van de "
                                    "database uit te voeren. De correctie wordt uitgevoerd bij de volgende aanmelding "
                                    "van SYSDBA."),
                  std::string::npos)
            << first.Output;
    EXPECT_EQ(corrections(first.Output), 4u) << first.Output;

    const TOutcome owner = Login();
    EXPECT_EQ(owner.ExitCode, 0) << owner.Output;
    EXPECT_EQ(corrections(owner.Output), 0u) << owner.Output;

    const TOutcome again = Login("KLERK_14", "Klerk-14-geheim");
    EXPECT_EQ(again.ExitCode, 0) << again.Output;
    EXPECT_NE(again.Output.find("Connection succesful\n"), std::string::npos) << again.Output;
    EXPECT_EQ(corrections(again.Output), 0u) << again.Output;

    rtl::Owned<db::TFbConnection> clerk = Connection("KLERK_14", "Klerk-14-geheim");
    clerk->StartTransaction();
    EXPECT_EQ(NewUserId(*clerk, *clerk->DefaultTransaction()), 3);
    EXPECT_EQ(QueryRows(*clerk, "select gen_id(GN_SELECTIONS, 0) - gen_id(GN_SELECTIONS, 0) from RDB$DATABASE"),
              std::vector<std::string>{"0"});
    clerk->ExecSQL("insert into TMP_ID_LISTS (LIST_ID, ID) values (1, 7)");
    EXPECT_EQ(QueryRows(*clerk, "select ID from TMP_ID_LISTS where LIST_ID = 1"), std::vector<std::string>{"7"});
    clerk->Rollback();
    clerk->Close();
}

// After a program update the administration stands below the program's
// version (here at 2013.16.0, one step to go) and a clerk logs in first. His
// account may not change the schema, which the steps do: his login runs no
// step, ends saying in Dutch that the owner's or SYSDBA's login must first
// bring the administration to the program's version, and leaves it as it was
// for that login. A clerk's account that does not hold the
// administration role is told so; on an administration from before the role,
// which his account may not read at all, he waits for the owner's login.
TEST_F(UserAccountsOnServer, AClerkFirstAfterAProgramUpdateIsToldWhoMustLogIn)
{
    MakeClerk("KLERK_16", "Klerk-16-geheim");
    AsAdministrator("update TBL_VERSION set VER_BUILD = 0");
    const auto versions = [this] {
        rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
        std::vector<std::string> rows = QueryRows(
            *admin, "select VER_VERSION || '.' || VER_SUBVERSION || '.' || VER_BUILD from TBL_VERSION order by 1");
        admin->Close();
        return rows;
    };
    const auto refused = [this](const std::string& Message) {
        const TOutcome clerk = Login("KLERK_16", "Klerk-16-geheim");
        EXPECT_EQ(clerk.ExitCode, 1) << clerk.Output;
        EXPECT_NE(clerk.Output.find("Connection failed : " + Message + "\n"), std::string::npos) << clerk.Output;
        EXPECT_EQ(clerk.Output.find("Neem contact op"), std::string::npos) << clerk.Output;
    };
    const std::string waits = "De administratie moet eerst worden bijgewerkt naar programmaversie 2013.16.1, en de "
                              "aanlogcode KLERK_16 heeft niet de rechten om die aanpassing van de database uit te "
                              "voeren. Dat gebeurt bij de volgende aanmelding van SYSDBA; meld u daarna opnieuw aan.";
    refused(waits);
    EXPECT_EQ(versions(), std::vector<std::string>{"2013.16.0"});

    const TOutcome owner = Login();
    EXPECT_EQ(owner.ExitCode, 0) << owner.Output;
    EXPECT_EQ(versions(), (std::vector<std::string>{"2013.16.0", "2013.16.1"}));

    AsAdministrator("revoke KV_ADMINISTRATIE from KLERK_16");
    refused("De aanlogcode KLERK_16 heeft de rol KV_ADMINISTRATIE niet en kan daarom niet in de administratie "
            "werken. Laat SYSDBA de aanlogcode die rol geven.");
    AsAdministrator("drop role KV_ADMINISTRATIE");
    refused(waits);
}

// A selection's view that a report import made in an older administration
// (made here as the server's administrator with its selection's row, as that
// import did, without a grant) belongs to the administration: the owner's
// login gives the role the right to read it, and a clerk reads it. The
// administrator's own views keep his rights only: one that no selection
// names, and those that a selection names (a clerk may write that row) but
// that read a table of his, in their source or in a column (a subquery, a
// case, a function).
TEST_F(UserAccountsOnServer, TheViewsOfTheSelectionsBelongToTheAdministration)
{
    MakeClerk("KLERK_15", "Klerk-15-geheim");
    AsAdministrator("create table SALARIS_GEHEIM (BEDRAG integer)");
    AsAdministrator("insert into SALARIS_GEHEIM (BEDRAG) values (9000)");
    AsAdministrator("create function F_SALARIS returns integer as begin return (select first 1 BEDRAG from "
                    "SALARIS_GEHEIM); end");
    const char* const views[][2] = {
        {"VW_SEL_GEBRUIKERS", "(NR, NAAM) as select US_ID, US_IDENT from TBL_USERS"},
        {"VW_SALARIS", "(BEDRAG) as select BEDRAG from SALARIS_GEHEIM"},
        {"VW_SUB", "(NR, X) as select US_ID, (select first 1 BEDRAG from SALARIS_GEHEIM) from TBL_USERS"},
        {"VW_CASE", "(NR, X) as select US_ID, case when exists (select 1 from SALARIS_GEHEIM where BEDRAG > 5000) "
                    "then 'rijk' else 'arm' end from TBL_USERS"},
        {"VW_FUNC", "(NR, X) as select US_ID, F_SALARIS() from TBL_USERS"},
    };
    int32_t id = 900;
    for (const auto& [view, source] : views) {
        AsAdministrator(std::string("create view ") + view + " " + source);
        AsAdministrator("insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE) "
                        "values (" + std::to_string(id) + ", '" + view + "', 'NR', 'NR', 'S" + std::to_string(id) +
                        "')");
        ++id;
    }
    AsAdministrator("create view VW_EIGEN (NR) as select US_ID from TBL_USERS");

    const TOutcome owner = Login();
    EXPECT_EQ(owner.ExitCode, 0) << owner.Output;

    rtl::Owned<db::TFbConnection> clerk = Connection("KLERK_15", "Klerk-15-geheim");
    EXPECT_EQ(QueryRows(*clerk, "select NAAM from VW_SEL_GEBRUIKERS order by NR"),
              (std::vector<std::string>{"SYSDBA", "KLERK_15"}));
    for (const char* view : {"VW_SALARIS", "VW_SUB", "VW_CASE", "VW_FUNC", "VW_EIGEN"}) {
        try {
            QueryRows(*clerk, std::string("select count(*) from ") + view);
            ADD_FAILURE() << "the clerk reads " << view;
        } catch (const db::EFbError& E) {
            EXPECT_TRUE(E.LacksRight()) << E.what();
        }
    }
    clerk->Close();
}

// The role's right on a selection's view is judged again at every login of
// the owner: a view that read only the administration's tables when the role
// got it, and that the database administrator changes later to read a table
// of his (Firebird keeps the grant through "create or alter view"), loses the
// role's right, and so does a view over it; the login says which and why. A
// clerk's login before it may not take the owner's grant back and says that
// the correction waits. The program's own views keep their rights whatever a
// selection names.
TEST_F(UserAccountsOnServer, AViewChangedAfterItsGrantIsTakenBackAtTheOwnersLogin)
{
    MakeClerk("KLERK_17", "Klerk-17-geheim");
    AsAdministrator("create table T_SECRET (GEHEIM varchar(20))");
    AsAdministrator("insert into T_SECRET (GEHEIM) values ('geheim')");
    AsAdministrator("create view VW_INNER (NR, NAAM) as select PE_WERKNEMERNUMMER, PE_NAAM from TBL_WERKNEMER_NAW");
    AsAdministrator("create view VW_OUTER (NR, NAAM) as select NR, NAAM from VW_INNER");
    SelectedByClerk("KLERK_17", "Klerk-17-geheim", {"VW_INNER", "VW_OUTER", "VW_PROJECTEN"}, "NR", "NAAM");
    const auto clerkReads = [this](const std::string& Sql) { return ReadsAs("KLERK_17", "Klerk-17-geheim", Sql); };
    const TOutcome granted = Login();
    ASSERT_EQ(granted.ExitCode, 0) << granted.Output;
    EXPECT_EQ(clerkReads("select count(*) from VW_OUTER"), std::vector<std::string>{"3"});

    AsAdministrator("create or alter view VW_INNER (NR, NAAM) as select PE_WERKNEMERNUMMER, (select first 1 GEHEIM "
                    "from T_SECRET) from TBL_WERKNEMER_NAW");
    AsAdministrator("create or alter view VW_PROJECTEN (CN_MORE_ID, CN_LASTNAME, REL_ID, CN_SEARCHNAME) as select "
                    "PR_NUMMER, (select first 1 GEHEIM from T_SECRET), PR_NUMMER, PR_NAAM from TBL_PROJECTEN");
    const std::string outside = "buiten de administratie: ";
    const std::string through = ". Via de view zou iedere gebruiker van de administratie dat kunnen lezen.";
    const std::vector<std::string> takenBack = {
        "De rol KV_ADMINISTRATIE mag de view VW_INNER niet meer lezen: de view leest " + outside + "de tabel T_SECRET" +
            through,
        "De rol KV_ADMINISTRATIE mag de view VW_OUTER niet meer lezen: de view leest " + outside + "de view VW_INNER" +
            through,
    };
    // A clerk who logs in first may not take back a grant of the owner's: his
    // login says that the correction waits for the owner and goes on.
    const TOutcome clerk = Login("KLERK_17", "Klerk-17-geheim");
    EXPECT_EQ(clerk.ExitCode, 0) << clerk.Output;
    EXPECT_NE(clerk.Output.find("Schemacorrectie \"rechten van de rol KV_ADMINISTRATIE\" wacht: de aanlogcode KLERK_17 "
                                "heeft niet de rechten"),
              std::string::npos)
        << clerk.Output;

    const TOutcome owner = Login();
    EXPECT_EQ(owner.ExitCode, 0) << owner.Output;
    for (const std::string& line : takenBack)
        EXPECT_NE(owner.Output.find(line + "\n"), std::string::npos) << owner.Output;
    EXPECT_EQ(owner.Output.find("VW_PROJECTEN"), std::string::npos) << owner.Output;
    for (const char* view : {"VW_INNER", "VW_OUTER"})
        EXPECT_EQ(clerkReads(std::string("select first 1 NAAM from ") + view), std::vector<std::string>{"(no right)"})
            << view;
    EXPECT_NE(clerkReads("select count(*) from VW_PROJECTEN"), std::vector<std::string>{"(no right)"});

    // Taken back once: the next login has nothing to say of them.
    const TOutcome again = Login();
    EXPECT_EQ(again.ExitCode, 0) << again.Output;
    EXPECT_EQ(again.Output.find("KV_ADMINISTRATIE"), std::string::npos) << again.Output;
}

// A view reads with its owner's rights: a computed column that the database
// administrator adds to a program table reads his table for whoever reads the
// view, though the clerk himself may not read it. Such a column is not the
// administration's, however a view reads it (an expression, a condition, a
// derived table, the bare column), and a view that reads it is not the role's,
// also after Firebird dropped the column's own dependency rows (as it does
// when a view over the bare column is dropped).
TEST_F(UserAccountsOnServer, AComputedColumnTheAdministratorAddedIsNotTheAdministrations)
{
    MakeClerk("KLERK_18", "Klerk-18-geheim");
    AsAdministrator("create table T_SECRET (GEHEIM varchar(30))");
    AsAdministrator("insert into T_SECRET (GEHEIM) values ('salaris directeur 9999')");
    AsAdministrator("alter table TBL_WERKNEMER_NAW add PE_GEHEIM computed by ((select first 1 GEHEIM from T_SECRET))");
    AsAdministrator("create view VW_CC_TMP (G) as select PE_GEHEIM from TBL_WERKNEMER_NAW");
    AsAdministrator("drop view VW_CC_TMP");
    const char* const views[][2] = {
        {"VW_CC_CONCAT", "(NR, G) as select PE_WERKNEMERNUMMER, PE_GEHEIM || '' from TBL_WERKNEMER_NAW"},
        {"VW_CC_COALESCE", "(NR, G) as select PE_WERKNEMERNUMMER, coalesce(PE_GEHEIM, '') from TBL_WERKNEMER_NAW"},
        {"VW_CC_CASE", "(NR, G) as select PE_WERKNEMERNUMMER, case when PE_REL_ID > 0 then PE_GEHEIM end from "
                       "TBL_WERKNEMER_NAW"},
        {"VW_CC_WHERE", "(NR, G) as select PE_WERKNEMERNUMMER, PE_NAAM from TBL_WERKNEMER_NAW where PE_GEHEIM "
                        "starting with 'salaris'"},
        {"VW_CC_DERIVED", "(NR, G) as select x, y from (select PE_WERKNEMERNUMMER x, PE_GEHEIM y from "
                          "TBL_WERKNEMER_NAW)"},
        {"VW_CC_BARE", "(NR, G) as select PE_WERKNEMERNUMMER, PE_GEHEIM from TBL_WERKNEMER_NAW"},
        {"VW_CC_PLAIN", "(NR, G) as select PE_WERKNEMERNUMMER, PE_NAAM from TBL_WERKNEMER_NAW"},
    };
    std::vector<std::string> selected;
    for (const auto& [view, source] : views) {
        AsAdministrator(std::string("create view ") + view + " " + source);
        selected.push_back(view);
    }
    SelectedByClerk("KLERK_18", "Klerk-18-geheim", selected, "NR", "G");
    // Firebird has forgotten what the column reads: only the views' own rows
    // name it.
    {
        rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
        EXPECT_EQ(QueryRows(*admin, "select count(*) from RDB$DEPENDENCIES where RDB$DEPENDED_ON_NAME = 'T_SECRET'"),
                  std::vector<std::string>{"0"});
        admin->Close();
    }
    const TOutcome owner = Login();
    EXPECT_EQ(owner.ExitCode, 0) << owner.Output;

    rtl::Owned<db::TFbConnection> clerk = Connection("KLERK_18", "Klerk-18-geheim");
    try {
        QueryRows(*clerk, "select PE_GEHEIM from TBL_WERKNEMER_NAW");
        ADD_FAILURE() << "the clerk reads the column";
    } catch (const db::EFbError& E) {
        EXPECT_TRUE(E.LacksRight()) << E.what();
    }
    for (const auto& [view, source] : views) {
        SCOPED_TRACE(view);
        try {
            const std::vector<std::string> rows = QueryRows(*clerk, std::string("select count(*) from ") + view);
            EXPECT_EQ(std::string(view), "VW_CC_PLAIN") << "the clerk reads " << view;
        } catch (const db::EFbError& E) {
            EXPECT_NE(std::string(view), "VW_CC_PLAIN") << E.what();
            EXPECT_TRUE(E.LacksRight()) << E.what();
        }
    }
    clerk->Close();
}

// The views whose right the program gave the role are its record, and every
// login of the owner judges each of them, whether or not a selection still
// names it: a view granted for a selection that a clerk then deletes, and that
// the database administrator changes later to read a table of his, loses the
// role's right. A right that the program did not give is not the program's to
// take: a view that the administrator gave the role by hand stays the role's
// when a clerk names it in a selection. The clerk may read the record and may
// not write it.
TEST_F(UserAccountsOnServer, TheOwnersLoginJudgesTheViewsTheProgramGaveTheRole)
{
    MakeClerk("KLERK_19", "Klerk-19-geheim");
    AsAdministrator("create table T_SECRET (GEHEIM varchar(20))");
    AsAdministrator("insert into T_SECRET (GEHEIM) values ('geheim')");
    AsAdministrator("create view VW_INNER (NR, NAAM) as select PE_WERKNEMERNUMMER, PE_NAAM from TBL_WERKNEMER_NAW");
    AsAdministrator("create view VW_HAND (NR, NAAM) as select PE_WERKNEMERNUMMER, (select first 1 GEHEIM from "
                    "T_SECRET) from TBL_WERKNEMER_NAW");
    AsAdministrator("grant select on VW_HAND to KV_ADMINISTRATIE");
    const auto asClerk = [this](const std::string& Statement) {
        rtl::Owned<db::TFbConnection> clerk = Connection("KLERK_19", "Klerk-19-geheim");
        clerk->StartTransaction();
        clerk->ExecSQL(Statement);
        clerk->Commit();
        clerk->Close();
    };
    const auto clerkReads = [this](const std::string& Sql) { return ReadsAs("KLERK_19", "Klerk-19-geheim", Sql); };
    asClerk("insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE) values (900, "
            "'VW_INNER', 'NR', 'NAAM', 'S900')");
    asClerk("insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE) values (901, "
            "'VW_HAND', 'NR', 'NAAM', 'S901')");
    const TOutcome granted = Login();
    ASSERT_EQ(granted.ExitCode, 0) << granted.Output;
    EXPECT_EQ(granted.Output.find("VW_HAND"), std::string::npos) << granted.Output;
    EXPECT_EQ(clerkReads("select count(*) from VW_INNER"), std::vector<std::string>{"3"});
    EXPECT_EQ(clerkReads("select trim(RV_VIEW) from TBL_ROLE_VIEWS"), std::vector<std::string>{"VW_INNER"});
    try {
        asClerk("insert into TBL_ROLE_VIEWS (RV_VIEW) values ('VW_HAND')");
        ADD_FAILURE() << "the clerk writes the record";
    } catch (const db::EFbError& E) {
        EXPECT_TRUE(E.LacksRight()) << E.what();
    }
    try {
        asClerk("delete from TBL_ROLE_VIEWS");
        ADD_FAILURE() << "the clerk writes the record";
    } catch (const db::EFbError& E) {
        EXPECT_TRUE(E.LacksRight()) << E.what();
    }

    // The clerk deletes the selection; the administrator changes the view.
    asClerk("delete from TBL_SELECTIONS where SEL_ID = 900");
    AsAdministrator("create or alter view VW_INNER (NR, NAAM) as select PE_WERKNEMERNUMMER, (select first 1 GEHEIM "
                    "from T_SECRET) from TBL_WERKNEMER_NAW");
    const TOutcome owner = Login();
    EXPECT_EQ(owner.ExitCode, 0) << owner.Output;
    EXPECT_NE(owner.Output.find("De rol KV_ADMINISTRATIE mag de view VW_INNER niet meer lezen: de view leest buiten "
                                "de administratie: de tabel T_SECRET."),
              std::string::npos)
        << owner.Output;
    EXPECT_EQ(owner.Output.find("VW_HAND"), std::string::npos) << owner.Output;
    EXPECT_EQ(clerkReads("select first 1 NAAM from VW_INNER"), std::vector<std::string>{"(no right)"});
    EXPECT_EQ(clerkReads("select count(*) from VW_HAND"), std::vector<std::string>{"3"});
    EXPECT_EQ(clerkReads("select count(*) from TBL_ROLE_VIEWS"), std::vector<std::string>{"0"});

    const TOutcome again = Login();
    EXPECT_EQ(again.ExitCode, 0) << again.Output;
    EXPECT_EQ(again.Output.find("KV_ADMINISTRATIE"), std::string::npos) << again.Output;
}

// Firebird's dependency rows are no record of what a view reads: a view over
// a view passes on the inner view's column fields, and dropping it deletes
// the rows of the inner view's columns. So the owner's login judges each view
// from its own text: after the database administrator made and dropped a view
// over each, his view that reads his table through a subquery, views over
// expressions of the computed column he added to a program table, and a view
// the program gave the role that he then changed to read his table are not
// the role's. A name counts for what it stands for where it stands: program
// columns that bear the names of his table and of a computed column of his
// own table refuse no view.
TEST_F(UserAccountsOnServer, AViewOverAViewMadeAndDroppedHidesNothingAtTheOwnersLogin)
{
    MakeClerk("KLERK_20", "Klerk-20-geheim");
    AsAdministrator("create table T_SECRET (GEHEIM varchar(30))");
    AsAdministrator("insert into T_SECRET (GEHEIM) values ('salaris directeur 9999')");
    AsAdministrator("alter table TBL_WERKNEMER_NAW add PE_GEHEIM computed by ((select first 1 GEHEIM from T_SECRET))");
    AsAdministrator("create table PE_PLAATS (A integer)");
    AsAdministrator("create table T_EIGEN (A integer, PE_NAAM computed by ((select first 1 GEHEIM from T_SECRET)))");
    const char* const views[][2] = {
        {"VW_SUB", "select PE_WERKNEMERNUMMER, (select first 1 GEHEIM from T_SECRET) from TBL_WERKNEMER_NAW"},
        {"VW_CC_CONCAT", "select PE_WERKNEMERNUMMER, PE_GEHEIM || '' from TBL_WERKNEMER_NAW"},
        {"VW_CC_COALESCE", "select PE_WERKNEMERNUMMER, coalesce(PE_GEHEIM, '') from TBL_WERKNEMER_NAW"},
        {"VW_CC_CASE", "select PE_WERKNEMERNUMMER, case when PE_REL_ID > 0 then PE_GEHEIM end from TBL_WERKNEMER_NAW"},
        {"VW_CC_DERIVED", "select x, y from (select PE_WERKNEMERNUMMER x, PE_GEHEIM y from TBL_WERKNEMER_NAW)"},
        {"VW_CC_CTE", "with W as (select PE_WERKNEMERNUMMER x, PE_GEHEIM y from TBL_WERKNEMER_NAW) select x, y from W"},
        {"VW_CC_SCALAR", "select n.PE_WERKNEMERNUMMER, (select first 1 w.PE_GEHEIM from TBL_WERKNEMER_NAW w where "
                         "w.PE_REL_ID = n.PE_REL_ID) from TBL_WERKNEMER_NAW n"},
        {"VW_REC", "select PE_WERKNEMERNUMMER, PE_NAAM from TBL_WERKNEMER_NAW"},
        {"VW_GOED", "select PE_WERKNEMERNUMMER, PE_NAAM from TBL_WERKNEMER_NAW where PE_PLAATS is not null or "
                    "PE_PLAATS is null"},
    };
    // A view over each, made and dropped: Firebird forgets what the inner
    // view's columns read.
    const auto overAndDropped = [this](const std::string& View) {
        AsAdministrator("create view O_" + View + " (NR, G) as select NR, G from " + View);
        AsAdministrator("drop view O_" + View);
    };
    std::vector<std::string> selected;
    for (const auto& [view, query] : views) {
        AsAdministrator(std::string("create view ") + view + " (NR, G) as " + query);
        overAndDropped(view);
        selected.push_back(view);
    }
    SelectedByClerk("KLERK_20", "Klerk-20-geheim", selected, "NR", "G");
    const auto clerkReads = [this](const std::string& View) {
        return ReadsAs("KLERK_20", "Klerk-20-geheim", "select count(*) from " + View);
    };
    const std::vector<std::string> noRight{"(no right)"};
    const TOutcome first = Login();
    ASSERT_EQ(first.ExitCode, 0) << first.Output;
    for (const auto& [view, query] : views) {
        const bool good = std::string(view) == "VW_REC" || std::string(view) == "VW_GOED";
        EXPECT_EQ(clerkReads(view) == noRight, !good) << view;
    }

    AsAdministrator("create or alter view VW_REC (NR, G) as select PE_WERKNEMERNUMMER, (select first 1 GEHEIM from "
                    "T_SECRET) from TBL_WERKNEMER_NAW");
    overAndDropped("VW_REC");
    const TOutcome second = Login();
    EXPECT_EQ(second.ExitCode, 0) << second.Output;
    EXPECT_NE(second.Output.find("De rol KV_ADMINISTRATIE mag de view VW_REC niet meer lezen: de view leest buiten de "
                                 "administratie: de tabel T_SECRET."),
              std::string::npos)
        << second.Output;
    EXPECT_EQ(clerkReads("VW_REC"), noRight);
    EXPECT_EQ(clerkReads("VW_GOED"), std::vector<std::string>{"3"});
    EXPECT_EQ(clerkReads("VW_SUB"), noRight);
}

namespace {

// Report definition files on the server: an owner's import and a clerk's, and
// a clerk's overview over a selection of an imported file.
class ReportImportsOnServer : public UserAccountsOnServer {
protected:
    // Points the library in this process at the test's configuration for the
    // scope (the forms host and an import read it at their login).
    class TConfigScope {
    public:
        explicit TConfigScope(const std::string& File)
        {
            if (const char* previous = std::getenv("VANTREL_CONFIG"))
                FPrevious = previous;
            setenv("VANTREL_CONFIG", File.c_str(), 1);
        }
        ~TConfigScope() { setenv("VANTREL_CONFIG", FPrevious.c_str(), 1); }
        TConfigScope(const TConfigScope&) = delete;
        TConfigScope& operator=(const TConfigScope&) = delete;

    private:
        std::string FPrevious;
    };

    // A report of group 70 whose filter "PLA" is a selection over its own view
    // VW_PLAATSEN (the employees' numbers and places), written to a file; the
    // file's statement of the view is View.
    static constexpr const char* PlacesView = "CREATE VIEW VW_PLAATSEN (NR, PLAATS) AS select PE_WERKNEMERNUMMER, "
                                              "PE_PLAATS from TBL_WERKNEMER_NAW";
    std::string PlacesReportFile(const std::string& View = PlacesView) const
    {
        const std::string filter = "PLA=PE_PLAATS";
        TReportDefinition definition;
        definition.Version = "2.0";
        definition.Kind = 70;
        definition.Description = "Plaatsen";
        definition.Catalogue = {{"WFD_DESCRIPTION", "WFD_KIND", "DOCUMENTCLASS", "WFD_FILTER"},
                                {"Plaatsen", "70", "TDMKVDesignReport", filter}};
        definition.Report = "<report/>";
        definition.ReportGroup = TRowText{{"DS_GROUP", "DS_VALUE", "DS_DESCRIPTION"}, {"RPGRP", "70", "Plaatsen"}};
        definition.ReportGroupImage = "";
        definition.FilterLines = std::vector<std::string>{filter};
        const TRowText selection{{"SEL_TABLE", "SEL_VALUE", "SEL_DESCRIPTION", "SEL_REFERENCE", "SEL_HEADERQUERY"},
                                 {"VW_PLAATSEN", "NR", "PLAATS", "PLA", "Plaatsen"}};
        definition.Filters = {{"PLA", selection, View}};
        const std::string file = FFolder + "/Plaatsen.dat";
        WriteReportDefinition(definition).SaveToFile(file);
        return file;
    }

    // The library's login in this process, as the import wizard's: as Ident
    // through the logon file, or as the server's administrator when Ident is
    // empty. Work runs while logged in; the answer is the login's outcome.
    std::string InLibrary(const std::string& Ident, const std::string& Password, const std::function<void()>& Work)
    {
        UseLogin(Ident, Password);
        TConfigScope config(FFolder + "/korvane.ini");
        rtl::TMessageHandlerScope shown([](rtl::TMsgDlgType, const std::string& Text) {
            ADD_FAILURE() << "shown: " << Text;  // the login and the work show nothing
        });
        const std::string outcome = VantrelLoginMessage("demo.fdb");
        if (outcome == "Connection succesful") {
            try {
                Work();
            } catch (...) {
                VantrelLogout();
                throw;
            }
        }
        VantrelLogout();
        return outcome;
    }

    // The logon file with Ident, or none (the settings' account) when empty.
    void UseLogin(const std::string& Ident, const std::string& Password) const
    {
        Configure(!Ident.empty());
        if (!Ident.empty())
            std::ofstream(FFolder + "/kvlogon.ini") << Ident << "\n" << Password << "\n";
    }

    // The messages of the import of File by the server's administrator, in
    // the library's login in this process.
    std::vector<std::string> ImportAsServerAdministrator(const std::string& File)
    {
        std::vector<std::string> notes;
        EXPECT_EQ(InLibrary("", "",
                            [&] {
                                rtl::Owned<rtl::TStringList> messages(rtl::New<rtl::TStringList>());
                                ImportReportDefinition(File, messages.Get(), -1, false, "");
                                for (int32_t i = 0; i < messages->Count(); ++i)
                                    notes.push_back(messages->Strings(i));
                            }),
                  "Connection succesful");
        return notes;
    }

    // The places report's list "PLA" as the clerk Ident sees it in his
    // overview of group 70 (the forms host, through the logon file): the
    // report ticked shows its filter, whose button opens the list; the places
    // it lists, or the refusal it shows instead (answered as a clerk answers
    // it). The window's close button ends the overview.
    struct TPlacesList {
        std::vector<std::string> Places;
        std::string Refusal;
    };
    TPlacesList ClerksPlacesList(const std::string& Ident, const std::string& Password)
    {
        UseLogin(Ident, Password);
        TConfigScope config(FFolder + "/korvane.ini");
        QPointer<TFrmKvOverzichten> overview;
        TPlacesList list;
        TDriver driver({
            {"overview shown",
             [&] {
                 if (!(overview = ModalShown<TFrmKvOverzichten>()))
                     return false;
                 if (!overview->Panels.count("PLA")) {
                     ADD_FAILURE() << "no filter PLA";
                     return false;
                 }
                 for (const auto& reports : overview->Overview().ReportLists())
                     for (const auto& [key, item] : reports->Items())
                         if (item->Description == "Plaatsen")
                             overview->ItemBox(key)->setChecked(true);
                 ClickLater(overview->Panels["PLA"]->BtnSelectie);
                 return true;
             }},
            {"places listed or refused",
             [&] {
                 if (auto* box = ModalShown<QMessageBox>()) {
                     list.Refusal = box->text().toStdString();
                     ClickLater(box->buttons().value(0));
                     return true;
                 }
                 if (auto* form = ModalShown<TMessageForm>()) {
                     list.Refusal = form->memMessage->toPlainText().toStdString();
                     ClickLater(form->ButtonOf(mbtnOK));
                     return true;
                 }
                 QTableWidget* grid = overview->dxDBGSelFilter;
                 if (!grid->isVisible() || grid->rowCount() == 0)
                     return false;
                 for (int row = 0; row < grid->rowCount(); ++row)
                     list.Places.push_back(grid->item(row, 1) ? grid->item(row, 1)->text().toStdString()
                                                              : "<none>");
                 return true;
             }},
            {"closed",
             [&] {
                 if (ModalShown<TFrmKvOverzichten>() != overview)
                     return false;
                 QTimer::singleShot(0, overview, [&] { overview->close(); });
                 return true;
             }},
        });
        EXPECT_EQ(driver.Run({"demo.fdb", "overview", "70"}), 0);
        EXPECT_EQ(driver.Stuck(), "");
        return list;
    }

    // What of the places report the administration holds: its catalogue row,
    // its selection, its report group and its view, read as the server's
    // administrator.
    std::vector<std::string> PlacesReportRows() const
    {
        rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
        std::vector<std::string> rows = QueryRows(
            *admin, "select (select count(*) from TBL_WORKFLOW_DESC where WFD_KIND = 70), (select count(*) from "
                    "TBL_SELECTIONS where SEL_REFERENCE = 'PLA'), (select count(*) from TBL_DESCRIPTIONS where "
                    "DS_GROUP = 'RPGRP' and DS_VALUE = '70'), (select count(*) from RDB$RELATIONS where "
                    "RDB$RELATION_NAME = 'VW_PLAATSEN') from RDB$DATABASE");
        admin->Close();
        return rows;
    }
};

}  // namespace

// The owner imports a report whose selection has its own view; a clerk's
// overview (the forms host, through the logon file) lists that selection's
// places: the view the import made is the administration role's.
TEST_F(ReportImportsOnServer, AClerksOverviewReadsTheViewTheOwnersImportMade)
{
    MakeClerk("KLERK_14", "Klerk-14-geheim");
    const std::string file = PlacesReportFile();
    const std::vector<std::string> notes = ImportAsServerAdministrator(file);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "View PLA created"), notes.end())
        << ::testing::PrintToString(notes);

    const TPlacesList list = ClerksPlacesList("KLERK_14", "Klerk-14-geheim");
    EXPECT_EQ(list.Refusal, "");
    std::vector<std::string> places = list.Places;
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<std::string>{"1001", "1002", "1003"}));
}

// A clerk's account may not make a view: his import of that report is
// refused whole (no catalogue row, no selection, no group, no view), says in
// Dutch why and who may import it, and the report log names the file.
TEST_F(ReportImportsOnServer, AClerksImportOfAViewHeMayNotMakeWritesNothing)
{
    MakeClerk("KLERK_15", "Klerk-15-geheim");
    const std::string file = PlacesReportFile();
    const std::vector<std::string> before = PlacesReportRows();
    ASSERT_EQ(before, std::vector<std::string>{"0 0 0 0"});
    std::string refusal;
    EXPECT_EQ(InLibrary("KLERK_15", "Klerk-15-geheim",
                        [&] {
                            try {
                                ImportReportDefinition(file, nullptr, -1, false, "");
                                ADD_FAILURE() << "imported";
                            } catch (const EReportDefinitionError& E) {
                                refusal = E.Message();
                            }
                        }),
              "Connection succesful");
    EXPECT_EQ(refusal, "Het rapport \"Plaatsen\" is niet geïmporteerd: de selectie \"PLA\" heeft de view VW_PLAATSEN "
                       "nodig, die niet in de database staat, en de aanlogcode KLERK_15 heeft niet de rechten om een "
                       "view aan te maken. Laat SYSDBA het rapport importeren.");
    EXPECT_EQ(PlacesReportRows(), before);
    std::ifstream in(FFolder + "/reportlog.txt");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("Report definition file \"" + file + "\" refused: " + refusal), std::string::npos) << log;
}

// The owner never sees a file's statement: his import of a file whose view
// reads a table of the database administrator's would give every clerk that
// table, and one whose view the file does not make (its statement is not the
// view's own) a selection over nothing. Each is refused whole (nothing of the
// file written), in Dutch, with one line in the report log, however the
// statement hides what it reads: in a column, in a computed column that the
// database administrator added to a program table, behind a q-literal of any
// delimiter (which holds a quote that a reader of '...' alone takes for the
// end of a string), behind a comment that a carriage return ends, in a name
// with braces; and one that cannot be read as the server reads it (a blank
// after q'). Every report file that the program ships imports, and none of
// them carries a view.
TEST_F(ReportImportsOnServer, AnOwnersImportGivesTheClerksNothingOutsideTheAdministration)
{
    AsAdministrator("create table SALARIS_GEHEIM (BEDRAG integer)");
    AsAdministrator("create table {GEHEIM} (BEDRAG integer)");
    AsAdministrator("alter table TBL_WERKNEMER_NAW add PE_GEHEIM computed by ((select first 1 BEDRAG from "
                    "SALARIS_GEHEIM))");
    const std::string refused = "Het rapport \"Plaatsen\" is niet geïmporteerd: ";
    const std::string reads = refused + "de view VW_PLAATSEN van de selectie \"PLA\" leest buiten de administratie: ";
    const std::string through = ". Via de view zou iedere gebruiker van de administratie dat kunnen lezen.";
    const std::string secret = reads + "de tabel SALARIS_GEHEIM" + through;
    const std::string computed = reads + "de berekende kolom TBL_WERKNEMER_NAW.PE_GEHEIM" + through;
    const std::string head = "CREATE VIEW VW_PLAATSEN (NR, PLAATS) AS select ";
    struct {
        std::string Statement;
        std::string Told;
    } const cases[] = {
        {head + "PE_WERKNEMERNUMMER, (select first 1 BEDRAG from SALARIS_GEHEIM) from TBL_WERKNEMER_NAW", secret},
        {head + "BEDRAG, q'{'}' from SALARIS_GEHEIM where 'a' <> q'{'}'", secret},
        {head + "BEDRAG, q'(')' from SALARIS_GEHEIM where 'a' <> q'(')'", secret},
        {head + "BEDRAG, q'[']' from SALARIS_GEHEIM where 'a' <> q'[']'", secret},
        {head + "BEDRAG, q'<'>' from SALARIS_GEHEIM where 'a' <> q'<'>'", secret},
        {head + "BEDRAG, Q'!'!' from SALARIS_GEHEIM where 'a' <> Q'!'!'", secret},
        {head + "PE_WERKNEMERNUMMER, PE_PLAATS from TBL_WERKNEMER_NAW -- plaatsen\r where exists (select 1 from "
                "SALARIS_GEHEIM)",
         secret},
        {head + "PE_WERKNEMERNUMMER, (select first 1 BEDRAG from {GEHEIM}) from TBL_WERKNEMER_NAW",
         reads + "de tabel {GEHEIM}" + through},
        {head + "PE_WERKNEMERNUMMER, PE_GEHEIM || '' from TBL_WERKNEMER_NAW", computed},
        {head + "PE_WERKNEMERNUMMER, coalesce(PE_GEHEIM, 0) from TBL_WERKNEMER_NAW", computed},
        {head + "PE_WERKNEMERNUMMER, case when PE_REL_ID > 0 then PE_GEHEIM end from TBL_WERKNEMER_NAW", computed},
        {head + "PE_WERKNEMERNUMMER, PE_PLAATS from TBL_WERKNEMER_NAW where PE_GEHEIM > 5000", computed},
        {head + "x, y from (select PE_WERKNEMERNUMMER x, PE_GEHEIM y from TBL_WERKNEMER_NAW)", computed},
        {head + "BEDRAG, q' ' ' from SALARIS_GEHEIM where 'a' <> q' ' '",
         refused + "de opdracht in het bestand die de view VW_PLAATSEN van de selectie \"PLA\" maakt, is niet in zijn "
                   "geheel te lezen (een tekst q'...' heeft witruimte als scheidingsteken), en wat de view zou lezen "
                   "is daardoor niet te beoordelen."},
        {"CREATE VIEW VW_ANDERS (NR) AS select PE_WERKNEMERNUMMER from TBL_WERKNEMER_NAW",
         refused + "de selectie \"PLA\" heeft de view VW_PLAATSEN nodig, die niet in de database staat, en het "
                   "bestand bevat geen opdracht die alleen die view aanmaakt."},
    };
    std::vector<std::string> files;
    for (const auto& c : cases) {
        files.push_back(FFolder + "/Plaatsen-" + std::to_string(files.size()) + ".dat");
        std::filesystem::rename(PlacesReportFile(c.Statement), files.back());
    }
    std::vector<std::string> refusals;
    std::vector<std::string> shipped;
    EXPECT_EQ(InLibrary("", "",
                        [&] {
                            for (const std::string& file : files)
                                try {
                                    ImportReportDefinition(file, nullptr, -1, false, "");
                                    ADD_FAILURE() << "imported " << file;
                                    refusals.push_back("");
                                } catch (const EReportDefinitionError& E) {
                                    refusals.push_back(E.Message());
                                }
                            for (const auto& entry : std::filesystem::directory_iterator(KEL_UPDATE_SCRIPTS))
                                if (entry.path().extension() == ".dat") {
                                    ImportCompleteReportDefinition(entry.path().string(), -1);
                                    const TReportDefinition definition =
                                        ReadReportDefinitionFile(entry.path().string());
                                    shipped.push_back(definition.ReportName());
                                    for (const TReportFilter& filter : definition.Filters)
                                        EXPECT_FALSE(filter.View) << shipped.back() << " " << filter.Name;
                                }
                        }),
              "Connection succesful");
    std::ifstream in(FFolder + "/reportlog.txt");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(refusals.size(), std::size(cases));
    for (size_t i = 0; i < refusals.size(); ++i) {
        SCOPED_TRACE(cases[i].Statement);
        EXPECT_EQ(refusals[i], cases[i].Told);
        EXPECT_NE(log.find("Report definition file \"" + files[i] + "\" refused: " + cases[i].Told), std::string::npos)
            << log;
    }
    EXPECT_EQ(PlacesReportRows(), std::vector<std::string>{"0 0 0 0"});
    size_t logged = 0;
    for (size_t at = log.find(" refused: "); at != std::string::npos; at = log.find(" refused: ", at + 1))
        ++logged;
    EXPECT_EQ(logged, std::size(cases)) << log;

    EXPECT_EQ(shipped.size(), 32u);
    rtl::Owned<db::TFbConnection> admin = Connection(FServer.User(), FServer.Password());
    for (const std::string& report : shipped)
        EXPECT_EQ(QueryRows(*admin, "select count(*) from TBL_WORKFLOW_DESC where WFD_DESCRIPTION = '" + report +
                                        "' and WFD_REPORT is not null"),
                  std::vector<std::string>{"1"})
            << report;
    admin->Close();
}

namespace {

// A selection's view that a clerk may not read: the list in his overview and
// his print say so in Dutch.
class UnreadableSelectionOnServer : public ReportImportsOnServer {
protected:
    // The places report as PlacesReportFile makes it, with a definition that
    // prints the names of the employees chosen in its list "PLA".
    std::string PlacesPrintFile(const std::string& View) const
    {
        const std::string file = PlacesReportFile(View);
        TReportDefinition definition = ReadReportDefinitionFile(file);
        definition.Report =
            "<report format=\"1\" name=\"Plaatsen\"><datasets><query name=\"Emp\"><sql>select PE_NAAM from "
            "TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in ({ReportDataFilter('PLA', t)}) order by PE_NAAM</sql>"
            "</query></datasets><page><band kind=\"masterdata\" dataset=\"Emp\" height=\"6\"><text x=\"0\" y=\"0\" "
            "width=\"80\" height=\"5\">[Emp.PE_NAAM]</text></band></page></report>";
        WriteReportDefinition(definition).SaveToFile(file);
        return file;
    }
};

}  // namespace

// The owner imports a report whose selection's view the database
// administrator made himself, over every column of a program table, one of
// which he computes from a table of his, and so more than the
// administration's own: the import leaves the view as it is and the
// administration role does not get it. The clerk's list of that selection in the overview
// (the forms host, through the logon file) says in Dutch which view he may
// not read, what it reads and who can give him the right, never the server's
// English refusal; his print with the list left untouched ("Alle Plaatsen")
// is empty, and its report log line says the same. The table is one that the
// login reads: the administrator's column does not stop the clerk's login.
TEST_F(UnreadableSelectionOnServer, AClerkIsToldWhichViewHeMayNotReadAndWhoCanGiveIt)
{
    MakeClerk("KLERK_18", "Klerk-18-geheim");
    AsAdministrator("create table WOONPLAATSEN (PLAATS varchar(40))");
    AsAdministrator("alter table ZZZ_BIJSLUITTABEL add WOONPLAATS computed by ((select first 1 PLAATS from "
                    "WOONPLAATSEN))");
    AsAdministrator("create view VW_PLAATSEN (NR, PLAATS) as select * from ZZZ_BIJSLUITTABEL");
    const std::string file =
        PlacesPrintFile("CREATE VIEW VW_PLAATSEN (NR, PLAATS) AS select JAARTAL, WOONPLAATS from ZZZ_BIJSLUITTABEL");
    const std::vector<std::string> notes = ImportAsServerAdministrator(file);
    ASSERT_NE(std::find(notes.begin(), notes.end(), "View PLA already exists"), notes.end())
        << ::testing::PrintToString(notes);
    const std::string told = "De aanlogcode KLERK_18 mag de view VW_PLAATSEN van de selectie \"PLA\" niet lezen: de "
                             "view leest buiten de administratie: de tabel WOONPLAATSEN en de berekende kolom "
                             "ZZZ_BIJSLUITTABEL.WOONPLAATS, en daarom krijgt de rol "
                             "KV_ADMINISTRATIE hem niet. Alleen SYSDBA kan de aanlogcode het recht geven om de view "
                             "te lezen.";

    // The list, in the clerk's overview.
    const TPlacesList list = ClerksPlacesList("KLERK_18", "Klerk-18-geheim");
    EXPECT_EQ(list.Refusal, told);
    EXPECT_EQ(list.Places, std::vector<std::string>{});

    // The print with the list left untouched, as the clerk.
    std::string pdf;
    EXPECT_EQ(InLibrary("KLERK_18", "Klerk-18-geheim", [&] { pdf = RunOverviewPdfDocument(70, "Plaatsen"); }),
              "Connection succesful");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    std::ifstream in(FFolder + "/reportlog.txt");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find(" Plaatsen: the selection \"PLA\" holds no value (" + told + ")\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("no permission"), std::string::npos) << log;
}
