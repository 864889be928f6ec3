// The forms host as a clerk uses it: RunFormsHost shows its forms modally in a
// real event loop, and the tests act on the windows through the window
// system (mouse clicks and keys go where a modal window lets them), one step
// after the other from a timer.
#include "FormsHost.h"
#include "FormsDriver.h"
#include "FormsHostTestSetup.h"
#include "UserAccounts.h"
#include "HostRun.h"
#include "QueryRows.h"

#include "KvSettings.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelMessageForm.h"

#include "AdminForms.h"
#include "DateField.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "KvSession.h"
#include "Frm_KvOverzichten.h"
#include "Frm_Users.h"
#include "Frm_ovzSelFilter.h"
#include "Object.h"
#include "ReportOverview.h"
#include "ReportPreview.h"
#include "SchemaCorrections.h"
#include "VantrelLibrary.h"
#include "wobDBControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Folder;

void Picture(QWidget& Widget, const char* Name)
{
    std::filesystem::create_directories("vantrel-forms_png");
    EXPECT_TRUE(Widget.grab().save(QString("vantrel-forms_png/") + Name)) << Name;
}

TReportPreviewWindow* ShownPreview()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<TReportPreviewWindow*>(widget); preview && preview->isVisible())
            return preview;
    return nullptr;
}

// The value of a column of the first catalogue row of report group 1, read
// with a connection of the test's own.
std::string DocumentReference()
{
    rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
    connection->SetDatabase(Folder + "/demo.fdb");
    connection->Open();
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(connection.Get());
    query->SetSQL("select WFD_DOCREFNR from TBL_WORKFLOW_DESC where WFD_KIND = 1 order by WFD_ID");
    query->Open();
    const std::string value = query->Fields()->Fields(0)->IsNull() ? "<null>" : query->Fields()->Fields(0)->AsString();
    query->Close();
    connection->Close();
    return value;
}

// Every generator of the schema with the key it hands out: a generator that
// stands below its table's highest key gives a key that exists, and the first
// insert after it fails on the primary key.
TEST(DemoAdministration, EveryGeneratorStartsPastTheRowsOfItsTable)
{
    // The login's correction of older databases works from the same list.
    const std::vector<SchemaCorrections::TGeneratorKey>& generators = SchemaCorrections::GeneratorKeys();
    rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
    connection->SetDatabase(Folder + "/demo.fdb");
    connection->Open();
    const auto number = [&](const std::string& SQL) {
        rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
        query->SetConnection(connection.Get());
        query->SetSQL(SQL);
        query->Open();
        const int64_t value = query->Fields()->Fields(0)->IsNull() ? 0 : query->Fields()->Fields(0)->AsLargeInt();
        query->Close();
        return value;
    };
    for (const SchemaCorrections::TGeneratorKey& generator : generators)
        EXPECT_GE(number(std::string("select gen_id(") + generator.Generator + ", 0) from RDB$DATABASE"),
                  number(std::string("select max(") + generator.Key + ") from " + generator.Table))
            << generator.Generator;
    // A generator the schema gains must join the list above.
    rtl::Owned<db::TFbQuery> names(rtl::New<db::TFbQuery>());
    names->SetConnection(connection.Get());
    names->SetSQL("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    names->Open();
    for (; !names->Eof(); names->Next()) {
        const std::string name = names->Fields()->Fields(0)->AsString();
        EXPECT_TRUE(std::any_of(generators.begin(), generators.end(),
                                [&](const SchemaCorrections::TGeneratorKey& known) { return name == known.Generator; }))
            << name << " is not checked";
    }
    names->Close();
    connection->Close();
}

// The payslips of group 60 from the overview: the demonstration user sees the
// PDF button, the employee filter is "Werknemers" with the three employees;
// narrowed to two, the preview it opens takes the keys and the mouse while
// the overview stays modal, pages on and closes, and Escape ends the host.
TEST(FormsHost, OverviewPreviewsThePayslipsOfTwoEmployees)
{
    QPointer<TFrmKvOverzichten> overview;
    QPointer<TReportPreviewWindow> preview;
    TDriver driver({
        {"overview shown", [&] { return (overview = ModalShown<TFrmKvOverzichten>()) != nullptr; }},
        {"payslip ticked and narrowed",
         [&] {
             EXPECT_TRUE(overview->btnPdf->isVisible());
             TFrmovzSelFilter* employees = overview->Panels.count("WNM") ? overview->Panels["WNM"] : nullptr;
             if (!employees) {
                 ADD_FAILURE() << "no employee filter";
                 return false;
             }
             EXPECT_EQ(employees->lblSelFilter->text(), QStringLiteral("Alle Werknemers"));
             EXPECT_EQ(employees->BtnSelectie->text(), QStringLiteral("Werknemers"));
             for (const auto& list : overview->Overview().ReportLists())
                 for (const auto& [key, item] : list->Items())
                     if (item->Description == "Loonstrook")
                         overview->ItemBox(key)->setChecked(true);
             employees->BtnSelectie->click();
             QTableWidget* grid = overview->dxDBGSelFilter;
             EXPECT_EQ(grid->rowCount(), 3);
             for (int row = 0; row < grid->rowCount(); ++row)
                 if (grid->item(row, 1) && grid->item(row, 1)->text() == QStringLiteral("1002"))
                     grid->item(row, 0)->setCheckState(Qt::Unchecked);
             Picture(*overview, "Overview60.png");
             ClickLater(overview->btnPreview);
             return true;
         }},
        {"preview shown and active",
         [&] {
             preview = ShownPreview();
             return preview && preview->windowHandle()->isExposed() && QApplication::activeWindow() == preview;
         }},
        {"page down",
         [&] {
             EXPECT_EQ(preview->PageCount(), 2);
             KeyLater(preview, Qt::Key_PageDown);
             return true;
         }},
        {"on the second page",
         [&] {
             if (preview->PageIndex() != 1)
                 return false;
             Picture(*preview, "Overview60Preview.png");
             ClickLater(preview->btnClose);
             return true;
         }},
        {"preview closed", [&] { return preview.isNull() || !preview->isVisible(); }},
        {"escape",
         [&] {
             KeyLater(overview, Qt::Key_Escape);
             return true;
         }},
    });
    EXPECT_EQ(driver.Run({"demo.fdb", "overview", "60"}), 0);
    EXPECT_EQ(driver.Stuck(), "");
}

// Who may see what in the wage reports' overview, where the administration
// uses the restricted employee list (activity 21480 in TBL_ACTIVITIES) and
// employee 1003 has function code 1 (the director). The session's activities
// are the administration's: the PDF button (activity 910) is shown to a user
// not granted 910. A user's rights are the activities granted to him, one by
// one (TBL_PROGRAM_RIGHTS) or through his user groups: right 21480 lists the
// director under "Werknemers", and a report secured by a right is listed
// only to a user holding it; what is granted to another user is not his. A
// login name without user row has no rights. Each case works on a copy of
// the demonstration with the case's grants; the login is user 1's.
TEST(FormsHost, TheUsersRightsAndTheAdministrationsActivitiesDecideWhatIsListed)
{
    const std::vector<std::string> administration = {
        "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (21480, 'Beperkte werknemerslijst')",
        "update TBL_WERKNEMER_LOONTECHNISCH set WE_KODE_FUNCTIE = 1 where WE_REL_ID = 103",
        "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_SECURITY) "
        "values (3, 'Directieoverzicht', 60, 'TdmWageReports', 25000)",
        "delete from TBL_PROGRAM_RIGHTS where PRG_ACT_ID = 910",
        "insert into TBL_USERS (US_ID, US_IDENT, US_ACTIVE) values (2, 'KLERK', 'T')"};
    const std::string programRight = "insert into TBL_PROGRAM_RIGHTS (PRG_ID, PRG_ACT_ID, PRG_USER_ID) values ";
    const std::string groupRight = "insert into TBL_USERGROUP_ACTIVITY (UGA_UG_ID, UGA_ACT_ID) values ";
    struct TCase {
        const char* Name;
        std::vector<std::string> Grants;
        bool Granted;
    };
    const TCase cases[] = {
        {"granted to another user",
         {programRight + "(10, 21480, 2)", programRight + "(11, 25000, 2)",
          "insert into TBL_USER_GROUP (GR_ID, GR_NAME) values (1, 'Directie')",
          "insert into TBL_USER_USERGROUP (UUG_USER_ID, UUG_GR_ID) values (2, 1)", groupRight + "(1, 21480)"},
         false},
        {"granted to the user", {programRight + "(10, 21480, 1)", programRight + "(11, 25000, 1)"}, true},
        {"granted to his user group",
         {"insert into TBL_USER_GROUP (GR_ID, GR_NAME) values (1, 'Directie')",
          "insert into TBL_USER_USERGROUP (UUG_USER_ID, UUG_GR_ID) values (1, 1)", groupRight + "(1, 21480)",
          groupRight + "(1, 25000)"},
         true},
        {"a login name without user row",
         {programRight + "(10, 21480, 1)", programRight + "(11, 25000, 1)",
          "update TBL_USERS set US_IDENT = 'BEHEERDER' where US_ID = 1"},
         false},
    };
    const std::string copy = Folder + "/rechten.fdb";
    for (const TCase& c : cases) {
        std::filesystem::copy_file(Folder + "/demo.fdb", copy, std::filesystem::copy_options::overwrite_existing);
        {
            rtl::Owned<db::TFbConnection> administrator(rtl::New<db::TFbConnection>());
            administrator->SetDatabase(copy);
            administrator->Open();
            for (const std::vector<std::string>* statements : {&administration, &c.Grants})
                for (const std::string& statement : *statements)
                    administrator->ExecuteDirect(statement);
            administrator->Close();
        }
        bool pdfButton = false, secured = false;
        std::vector<std::string> employees;
        QPointer<TFrmKvOverzichten> overview;
        TDriver driver({
            {"employees listed",
             [&] {
                 if (!(overview = ModalShown<TFrmKvOverzichten>()))
                     return false;
                 pdfButton = overview->btnPdf->isVisible();
                 for (const auto& list : overview->Overview().ReportLists())
                     for (const auto& [key, item] : list->Items()) {
                         secured = secured || item->Description == "Directieoverzicht";
                         if (item->Description == "Loonstrook")
                             overview->ItemBox(key)->setChecked(true);
                     }
                 if (!overview->Panels.count("WNM")) {
                     ADD_FAILURE() << "no employee filter";
                     return false;
                 }
                 overview->Panels["WNM"]->BtnSelectie->click();
                 QTableWidget* grid = overview->dxDBGSelFilter;
                 for (int row = 0; row < grid->rowCount(); ++row)
                     employees.push_back(grid->item(row, 1) ? grid->item(row, 1)->text().toStdString() : "<none>");
                 KeyLater(overview, Qt::Key_Escape);
                 return true;
             }},
        });
        EXPECT_EQ(driver.Run({"rechten.fdb", "overview", "60"}), 0) << c.Name;
        EXPECT_EQ(driver.Stuck(), "") << c.Name;
        std::sort(employees.begin(), employees.end());
        const std::vector<std::string> listed =
            c.Granted ? std::vector<std::string>{"1001", "1002", "1003"} : std::vector<std::string>{"1001", "1002"};
        EXPECT_EQ(employees, listed) << c.Name;
        EXPECT_EQ(secured, c.Granted) << c.Name;
        EXPECT_TRUE(pdfButton) << c.Name;
    }
    std::filesystem::remove(copy);
}

// What a clerk sees of the overview's refusal (nothing ticked): the library's
// message form, whose window caption and button are Dutch like its text.
TEST(FormsHost, TheOverviewsMessageFormIsDutch)
{
    QPointer<TFrmKvOverzichten> overview;
    QString caption, text, ok;
    TDriver driver({
        {"overview shown",
         [&] {
             if (!(overview = ModalShown<TFrmKvOverzichten>()))
                 return false;
             ClickLater(overview->btnPreview);
             return true;
         }},
        {"message answered",
         [&] {
             for (QWidget* widget : QApplication::topLevelWidgets()) {
                 auto* shown = qobject_cast<TMessageForm*>(widget);
                 if (!shown || !shown->isVisible())
                     continue;
                 caption = shown->windowTitle();
                 text = shown->memMessage->toPlainText();
                 ok = shown->ButtonOf(mbtnOK)->text();
                 Picture(*shown, "OverviewMessage.png");
                 ClickLater(shown->ButtonOf(mbtnOK));
                 return true;
             }
             return false;
         }},
        {"escape",
         [&] {
             if (ModalShown<TFrmKvOverzichten>() != overview)
                 return false;
             KeyLater(overview, Qt::Key_Escape);
             return true;
         }},
    });
    EXPECT_EQ(driver.Run({"demo.fdb", "overview", "60"}), 0);
    EXPECT_EQ(driver.Stuck(), "");
    EXPECT_EQ(caption, QStringLiteral("Informatie"));
    EXPECT_EQ(text, QStringLiteral("Er zijn geen overzichten geselecteerd. Selecteer een overzicht"));
    EXPECT_EQ(ok, QStringLiteral("OK"));
}

// The document properties form: Ok posts and commits what was typed; a post
// the database refuses is shown and leaves the form open with the text;
// Cancel drops what was typed.
TEST(FormsHost, DocumentFormOkSavesAndCancelDrops)
{
    QPointer<TFrm_Documents> form;
    QString refused;
    TDriver ok({
        {"form shown", [&] { return (form = ModalShown<TFrm_Documents>()) != nullptr; }},
        {"too long a reference",
         [&] {
             form->DBEditDocRefNr->setFocus();
             QTest::keyClicks(form->DBEditDocRefNr, QString(101, QLatin1Char('x')));
             ClickLater(form->btnOk);
             return true;
         }},
        {"refusal shown",
         [&] {
             auto* box = ModalShown<QMessageBox>();
             if (!box)
                 return false;
             refused = box->text();
             box->accept();
             return true;
         }},
        {"form still open",
         [&] {
             if (ModalShown<TFrm_Documents>() != form)
                 return false;
             EXPECT_EQ(form->DBEditDocRefNr->text().size(), 101);
             form->DBEditDocRefNr->clear();
             QTest::keyClicks(form->DBEditDocRefNr, QStringLiteral("R-17"));
             Picture(*form, "Frm_DocumentsOk.png");
             ClickLater(form->btnOk);
             return true;
         }},
    });
    EXPECT_EQ(ok.Run({"demo.fdb", "form", "TFrm_Documents", "1"}), 0);
    EXPECT_EQ(ok.Stuck(), "");
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_EQ(DocumentReference(), "R-17");

    TDriver cancel({
        {"form shown", [&] { return (form = ModalShown<TFrm_Documents>()) != nullptr; }},
        {"typed and cancelled",
         [&] {
             EXPECT_EQ(form->DBEditDocRefNr->text(), QStringLiteral("R-17"));
             form->DBEditDocRefNr->setFocus();
             QTest::keyClicks(form->DBEditDocRefNr, QStringLiteral("-B"));
             ClickLater(form->btnCancel);
             return true;
         }},
    });
    EXPECT_EQ(cancel.Run({"demo.fdb", "form", "TFrm_Documents", "1"}), 0);
    EXPECT_EQ(cancel.Stuck(), "");
    EXPECT_EQ(DocumentReference(), "R-17");
}

// The TBL_USERS rows as "ID IDENT FIRST LAST ACTIVE LANGUAGE", read with a
// connection of the test's own.
std::vector<std::string> Users()
{
    rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
    connection->SetDatabase(Folder + "/demo.fdb");
    connection->Open();
    std::vector<std::string> rows = QueryRows(*connection, "select US_ID, US_IDENT, US_FIRST_NAME, US_LAST_NAME, "
                                                           "US_ACTIVE, US_LANGUAGE from TBL_USERS order by US_ID");
    connection->Close();
    return rows;
}

// Answers the message box that is up with its text in Text.
std::function<bool()> AnswerMessage(QString& Text)
{
    return [&Text] {
        auto* box = ModalShown<QMessageBox>();
        if (!box)
            return false;
        Text = box->text();
        box->accept();
        return true;
    };
}

// Cancels Form once it is the modal window again (after a refusal's message).
template <class TForm>
std::function<bool()> CancelForm(QPointer<TForm>& Form)
{
    return [&Form] {
        if (ModalShown<TForm>() != Form)
            return false;
        ClickLater(Form->btnCancel);
        return true;
    };
}

// Types Text over what Edit holds, a key a letter; a letter outside ASCII
// comes from its own key, as a keyboard with that letter gives it.
void Type(QLineEdit* Edit, const QString& Text)
{
    Edit->setFocus();
    Edit->selectAll();
    for (const QChar letter : Text)
        if (letter.unicode() < 0x80)
            QTest::keyClick(Edit, letter.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, Edit, static_cast<Qt::Key>(letter.toUpper().unicode()), QString(letter),
                                Qt::NoModifier);
}

// The users form as a clerk uses it: a new user typed in and saved with Ok
// reads back from TBL_USERS (the password is not stored without a database
// server, and the clerk is told so); a login name that exists and too long a
// name are refused with the form left open and nothing written; Cancel and
// Escape write nothing; an existing user opens by number with its values.
TEST(FormsHost, UsersFormOkSavesTheAccount)
{
    const std::vector<std::string> before = Users();
    QPointer<TFrmUsers> form;
    QString passwordNote;
    TDriver add({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"typed and Ok",
         [&] {
             EXPECT_EQ(form->EditUS_ID->text(), QStringLiteral("0"));
             EXPECT_TRUE(form->EditUserActive->isChecked());
             Type(form->EditUS_IDENT, QStringLiteral("jansen"));
             Type(form->EditUS_FIRST_NAME, QStringLiteral("Jan"));
             Type(form->EditUS_LAST_NAME, QStringLiteral("Jansen"));
             Type(form->Editpassword, QStringLiteral("geheim"));
             form->cbLanguage->setCurrentIndex(2);
             Picture(*form, "Frm_Users.png");
             ClickLater(form->btnOk);
             return true;
         }},
        {"password note", AnswerMessage(passwordNote)},
    });
    EXPECT_EQ(add.Run({"demo.fdb", "form", "TFrmUsers"}), 0);
    EXPECT_EQ(add.Stuck(), "");
    EXPECT_TRUE(passwordNote.contains(QStringLiteral("wachtwoord"))) << passwordNote.toStdString();
    std::vector<std::string> expected = before;
    expected.push_back("2 JANSEN Jan Jansen T 2");
    EXPECT_EQ(Users(), expected);

    QString taken, tooLong;
    TDriver refused({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"a login name that exists",
         [&] {
             Type(form->EditUS_IDENT, QStringLiteral("JANSEN"));
             ClickLater(form->btnOk);
             return true;
         }},
        {"refused", AnswerMessage(taken)},
        {"too long a name",
         [&] {
             if (ModalShown<TFrmUsers>() != form)
                 return false;
             EXPECT_EQ(form->EditUS_IDENT->text(), QStringLiteral("JANSEN"));
             Type(form->EditUS_IDENT, QStringLiteral("PIETERS"));
             Type(form->EditUS_LAST_NAME, QString(60, QLatin1Char('p')));
             ClickLater(form->btnOk);
             return true;
         }},
        {"refused again", AnswerMessage(tooLong)},
        {"cancelled", CancelForm(form)},
    });
    EXPECT_EQ(refused.Run({"demo.fdb", "form", "TFrmUsers"}), 0);
    EXPECT_EQ(refused.Stuck(), "");
    EXPECT_TRUE(taken.contains(QStringLiteral("JANSEN"))) << taken.toStdString();
    EXPECT_FALSE(tooLong.isEmpty());
    EXPECT_EQ(Users(), expected);

    TDriver edit({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"changed and Escape",
         [&] {
             EXPECT_EQ(form->EditUS_IDENT->text(), QStringLiteral("JANSEN"));
             EXPECT_EQ(form->EditUS_LAST_NAME->text(), QStringLiteral("Jansen"));
             EXPECT_EQ(form->cbLanguage->currentIndex(), 2);
             EXPECT_EQ(form->Editpassword->text(), QString());
             Type(form->EditUS_LAST_NAME, QStringLiteral("Janssen"));
             KeyLater(form, Qt::Key_Escape);
             return true;
         }},
    });
    EXPECT_EQ(edit.Run({"demo.fdb", "form", "TFrmUsers", "2"}), 0);
    EXPECT_EQ(edit.Stuck(), "");
    EXPECT_EQ(Users(), expected);
}

// The number and birth date (yyyymmdd, "<null>" for none) of the user with
// login name Ident, read with a connection of the test's own.
std::string UserBirthDate(const std::string& Ident)
{
    rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
    connection->SetDatabase(Folder + "/demo.fdb");
    connection->Open();
    std::vector<std::string> rows = QueryRows(
        *connection, "select US_ID, extract(year from US_BIRTHDATE) * 10000 + extract(month from US_BIRTHDATE) * 100 "
                     "+ extract(day from US_BIRTHDATE) from TBL_USERS where US_IDENT = '" + Ident + "'");
    connection->Close();
    return rows.empty() ? "no row" : rows[0];
}

// A birth date typed into the users form as a clerk types it is the date
// stored: without separators, over the date shown, cleared; an impossible
// date is refused aloud with the form left open, and nothing is written.
TEST(FormsHost, UsersFormStoresTheTypedBirthDate)
{
    QPointer<TFrmUsers> form;
    const auto typeDate = [&form](const QString& Text) {
        form->DateEdit1->setFocus();
        form->DateEdit1->LineEdit()->selectAll();
        if (Text.isEmpty())
            QTest::keyClick(form->DateEdit1, Qt::Key_Backspace);
        else
            QTest::keyClicks(form->DateEdit1, Text);
    };
    TDriver add({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"typed and Ok",
         [&] {
             Type(form->EditUS_IDENT, QStringLiteral("datum"));
             Type(form->EditUS_LAST_NAME, QStringLiteral("Datum"));
             typeDate(QStringLiteral("15-3-1980"));
             ClickLater(form->btnOk);
             return true;
         }},
    });
    EXPECT_EQ(add.Run({"demo.fdb", "form", "TFrmUsers"}), 0);
    EXPECT_EQ(add.Stuck(), "");
    const std::string row = UserBirthDate("DATUM");
    const std::string id = row.substr(0, row.find(' '));
    EXPECT_EQ(row, id + " 19800315");

    QString refusal;
    TDriver edit({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"an impossible date",
         [&] {
             EXPECT_EQ(form->DateEdit1->Text(), QStringLiteral("15-03-1980"));
             typeDate(QStringLiteral("31-02-2020"));
             ClickLater(form->btnOk);
             return true;
         }},
        {"refused", AnswerMessage(refusal)},
        {"typed over without separators",
         [&] {
             if (ModalShown<TFrmUsers>() != form)
                 return false;
             typeDate(QStringLiteral("20041985"));
             ClickLater(form->btnOk);
             return true;
         }},
    });
    EXPECT_EQ(edit.Run({"demo.fdb", "form", "TFrmUsers", id}), 0);
    EXPECT_EQ(edit.Stuck(), "");
    EXPECT_EQ(refusal, QStringLiteral("\"31-02-2020\" is geen geldige datum. Typ bijvoorbeeld 15-03-1980."));
    EXPECT_EQ(UserBirthDate("DATUM"), id + " 19850420");

    TDriver clear({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"cleared and Ok",
         [&] {
             EXPECT_EQ(form->DateEdit1->Text(), QStringLiteral("20-04-1985"));
             typeDate(QString());
             ClickLater(form->btnOk);
             return true;
         }},
    });
    EXPECT_EQ(clear.Run({"demo.fdb", "form", "TFrmUsers", id}), 0);
    EXPECT_EQ(clear.Stuck(), "");
    EXPECT_EQ(UserBirthDate("DATUM"), id + " <null>");
}

// A connection of a second clerk to the demonstration.
rtl::Owned<db::TFbConnection> OtherClerk()
{
    rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
    connection->SetDatabase(Folder + "/demo.fdb");
    connection->Open();
    return connection;
}

// Two clerks on one user: clerk A, through a connection of his own, saves a
// new last name and description while clerk B has the user open; B changes
// the first name and presses Ok: B is told in Dutch, the form stays open,
// and A's save stays whole. First and last name of 50 characters each are
// saved; a first name of 51 is refused by the form, naming the field.
TEST(FormsHost, UsersFormDoesNotOverwriteAnotherClerksSave)
{
    rtl::Owned<db::TFbConnection> other = OtherClerk();
    TFrmUsers made;
    made.Ident = "TWEE";
    made.FirstName = "Tamara";
    made.LastName = "Twee";
    made.Active = true;
    TUserAccountRow none;
    SaveUserAccount(*other, made, none);
    const std::string id = std::to_string(made.UserId);
    const std::string select = "select US_FIRST_NAME, US_LAST_NAME, US_DESCRIPTION from TBL_USERS where US_ID = " + id;

    QPointer<TFrmUsers> form;
    QString changed, tooLong;
    TDriver driver({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"clerk A saves, clerk B types and Ok",
         [&] {
             TFrmUsers a;
             TUserAccountRow read = LoadUserAccount(*other, made.UserId, a);
             a.LastName = "Twee-Alfa";
             a.Description = "Loonadministratie";
             SaveUserAccount(*other, a, read);
             Type(form->EditUS_FIRST_NAME, QStringLiteral("Bea"));
             ClickLater(form->btnOk);
             return true;
         }},
        {"refused", AnswerMessage(changed)},
        {"a first name of 51 characters",
         [&] {
             if (ModalShown<TFrmUsers>() != form)
                 return false;
             EXPECT_EQ(form->EditUS_FIRST_NAME->text(), QStringLiteral("Bea"));
             Type(form->EditUS_FIRST_NAME, QString(51, QLatin1Char('v')));
             ClickLater(form->btnOk);
             return true;
         }},
        {"refused by the form", AnswerMessage(tooLong)},
        {"cancelled", CancelForm(form)},
    });
    EXPECT_EQ(driver.Run({"demo.fdb", "form", "TFrmUsers", id}), 0);
    EXPECT_EQ(driver.Stuck(), "");
    EXPECT_TRUE(changed.contains(QStringLiteral("intussen"))) << changed.toStdString();
    EXPECT_TRUE(tooLong.contains(QStringLiteral("Voornaam"))) << tooLong.toStdString();
    EXPECT_EQ(QueryRows(*other, select), std::vector<std::string>{"Tamara Twee-Alfa Loonadministratie"});

    TDriver full({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"50 and 50 characters and Ok",
         [&] {
             Type(form->EditUS_FIRST_NAME, QString(50, QLatin1Char('v')));
             Type(form->EditUS_LAST_NAME, QString(50, QLatin1Char('a')));
             ClickLater(form->btnOk);
             return true;
         }},
    });
    EXPECT_EQ(full.Run({"demo.fdb", "form", "TFrmUsers", id}), 0);
    EXPECT_EQ(full.Stuck(), "");
    EXPECT_EQ(QueryRows(*other, "select US_FIRST_NAME, US_LAST_NAME, char_length(US_NAME) from TBL_USERS where US_ID = " + id),
              std::vector<std::string>{std::string(50, 'v') + " " + std::string(50, 'a') + " 100"});
    other->Close();
}

// The demonstration's user 1 (no language, names or birth date stored) opened
// and left as it is: Ok writes nothing, not even a new version of the row,
// and the NULLs stay NULL. A language chosen is written, and only it.
TEST(FormsHost, UsersFormOkWritesOnlyWhatTheClerkChanged)
{
    const auto row = [](const char* Columns) {
        return QueryRows(*OtherClerk(), std::string("select ") + Columns + " from TBL_USERS where US_ID = 1");
    };
    const char* const values = "US_IDENT, US_NAME, US_FIRST_NAME, US_DESCRIPTION, US_BIRTHDATE, US_ACTIVE, US_LANGUAGE";
    const std::vector<std::string> version = row("RDB$RECORD_VERSION");
    ASSERT_EQ(row(values), std::vector<std::string>{"SYSDBA Beheerder <null> <null> <null> T <null>"});
    QPointer<TFrmUsers> form;
    const struct {
        int Language;  // -1: none chosen
        const char* Row;
    } cases[] = {
        {-1, "SYSDBA Beheerder <null> <null> <null> T <null>"},
        {2, "SYSDBA Beheerder <null> <null> <null> T 2"},
    };
    for (const auto& c : cases) {
        TDriver driver({
            {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
            {"Ok",
             [&] {
                 if (c.Language >= 0)
                     form->cbLanguage->setCurrentIndex(c.Language);
                 ClickLater(form->btnOk);
                 return true;
             }},
        });
        EXPECT_EQ(driver.Run({"demo.fdb", "form", "TFrmUsers", "1"}), 0);
        EXPECT_EQ(driver.Stuck(), "");
        EXPECT_EQ(row(values), std::vector<std::string>{c.Row});
        if (c.Language < 0) {
            EXPECT_EQ(row("RDB$RECORD_VERSION"), version);
        }
    }
}

// A transaction of another clerk, left open while the form is used: the rows
// that Statement writes are held (locked, not committed) until Rollback.
class TOpenTransaction {
public:
    explicit TOpenTransaction(const std::string& Statement) : FConnection(OtherClerk())
    {
        FConnection->StartTransaction();
        FConnection->ExecSQL(Statement);
    }
    ~TOpenTransaction()
    {
        Rollback();
        FConnection->Close();
    }
    TOpenTransaction(const TOpenTransaction&) = delete;
    TOpenTransaction& operator=(const TOpenTransaction&) = delete;
    void Rollback()
    {
        if (FConnection->InTransaction())
            FConnection->Rollback();
    }

private:
    rtl::Owned<db::TFbConnection> FConnection;
};

// What another clerk's open transaction holds: the user opened in the form
// (changed, not yet committed), the number a new user takes, or the login name
// typed. Ok says so at once in Dutch, with what to do, and writes nothing; the
// form stays open with what was typed, and once the other transaction has
// ended Ok saves it.
TEST(FormsHost, UsersFormSaysWhatAnotherClerksOpenTransactionHolds)
{
    rtl::Owned<db::TFbConnection> connection = OtherClerk();
    TFrmUsers made;
    made.Ident = "BEZET";
    made.Active = true;
    TUserAccountRow none;
    SaveUserAccount(*connection, made, none);
    connection->Close();
    const std::string held = std::to_string(made.UserId);
    const std::string next = std::to_string(made.UserId + 1);
    struct TCase {
        std::vector<std::string> Words;
        std::string Holds;
        QString Ident;
        std::vector<QString> Says;
        std::string Saved;
    };
    const TCase cases[] = {
        {{"demo.fdb", "form", "TFrmUsers", held},
         "update TBL_USERS set US_DESCRIPTION = 'Bezig' where US_ID = " + held,
         QStringLiteral("BEZET"),
         {QStringLiteral("op dit moment"), QStringLiteral("opnieuw op Ok")},
         held + " BEZET Bea <null> T 0"},
        {{"demo.fdb", "form", "TFrmUsers"},
         "insert into TBL_USERS (US_ID, US_IDENT) values (" + next + ", 'ANDER')",
         QStringLiteral("nummer"),
         {QStringLiteral("Gebruikersnummer"), QStringLiteral("nogmaals op Ok")},
         "NUMMER Bea <null> T 0"},
        {{"demo.fdb", "form", "TFrmUsers"},
         "insert into TBL_USERS (US_ID, US_IDENT) values (900, 'GELIJK')",
         QStringLiteral("gelijk"),
         {QStringLiteral("GELIJK"), QStringLiteral("Kies een andere aanlogcode")},
         "GELIJK Bea <null> T 0"},
    };
    for (const TCase& c : cases) {
        std::optional<TOpenTransaction> other;
        QPointer<TFrmUsers> form;
        QString refusal;
        TDriver driver({
            {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
            {"the other clerk holds, this one types and Ok",
             [&] {
                 other.emplace(c.Holds);
                 Type(form->EditUS_IDENT, c.Ident);
                 Type(form->EditUS_FIRST_NAME, QStringLiteral("Bea"));
                 ClickLater(form->btnOk);
                 return true;
             }},
            {"refused", AnswerMessage(refusal)},
            {"the other clerk ends, Ok again",
             [&] {
                 if (ModalShown<TFrmUsers>() != form)
                     return false;
                 EXPECT_EQ(form->EditUS_FIRST_NAME->text(), QStringLiteral("Bea"));
                 other->Rollback();
                 ClickLater(form->btnOk);
                 return true;
             }},
        });
        EXPECT_EQ(driver.Run(c.Words), 0) << c.Holds;
        EXPECT_EQ(driver.Stuck(), "") << c.Holds;
        for (const QString& says : c.Says)
            EXPECT_TRUE(refusal.contains(says)) << refusal.toStdString();
        const std::vector<std::string> users = Users();
        EXPECT_EQ(std::count_if(users.begin(), users.end(),
                                [&](const std::string& Row) { return Row.ends_with(" " + c.Saved) || Row == c.Saved; }),
                  1)
            << c.Holds;
    }
}

// The connection shut down under an open form (a database administrator
// ended it): Ok says so in Dutch, with what to do, and nothing is written.
TEST(FormsHost, UsersFormSaysTheConnectionIsLost)
{
    const std::vector<std::string> before = Users();
    QPointer<TFrmUsers> form;
    QString lost;
    TDriver driver({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"connection ended, typed and Ok",
         [&] {
             const std::vector<std::string> attachment =
                 QueryRows(*CurrentSession()->Database(), "select current_connection from RDB$DATABASE");
             rtl::Owned<db::TFbConnection> administrator = OtherClerk();
             administrator->ExecuteDirect("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " +
                                          attachment.at(0));
             administrator->Close();
             Type(form->EditUS_IDENT, QStringLiteral("verloren"));
             ClickLater(form->btnOk);
             return true;
         }},
        {"refused", AnswerMessage(lost)},
        {"cancelled", CancelForm(form)},
    });
    driver.Run({"demo.fdb", "form", "TFrmUsers"});
    EXPECT_EQ(driver.Stuck(), "");
    EXPECT_TRUE(lost.startsWith(QStringLiteral("De verbinding met de database is verbroken")) &&
                lost.contains(QStringLiteral("Annuleren")))
        << lost.toStdString();
    EXPECT_EQ(Users(), before);
}

// A text longer than its column is refused counting what the column holds:
// the administration's columns hold bytes, and a letter with an accent takes
// two. A plain text is counted in characters, one with such a letter in bytes;
// what fits the bytes is saved.
TEST(FormsHost, LengthRefusalsCountWhatTheySay)
{
    const QString accented = QStringLiteral("ö") + QString(49, QLatin1Char('v'));
    const QString fits = QStringLiteral("ö") + QString(48, QLatin1Char('v'));
    QPointer<TFrmUsers> form;
    QStringList refusals;
    QString refusal;
    TDriver users({
        {"form shown", [&] { return (form = ModalShown<TFrmUsers>()) != nullptr; }},
        {"50 letters, one with an accent, and Ok",
         [&] {
             Type(form->EditUS_IDENT, QStringLiteral("lengte"));
             Type(form->EditUS_FIRST_NAME, accented);
             ClickLater(form->btnOk);
             return true;
         }},
        {"refused", AnswerMessage(refusal)},
        {"51 plain letters and Ok",
         [&] {
             if (ModalShown<TFrmUsers>() != form)
                 return false;
             refusals << refusal;
             Type(form->EditUS_FIRST_NAME, QString(51, QLatin1Char('v')));
             ClickLater(form->btnOk);
             return true;
         }},
        {"refused again", AnswerMessage(refusal)},
        {"what fits and Ok",
         [&] {
             if (ModalShown<TFrmUsers>() != form)
                 return false;
             refusals << refusal;
             Type(form->EditUS_FIRST_NAME, fits);
             ClickLater(form->btnOk);
             return true;
         }},
    });
    EXPECT_EQ(users.Run({"demo.fdb", "form", "TFrmUsers"}), 0);
    EXPECT_EQ(users.Stuck(), "");
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("Het veld Voornaam is te lang: het kan 50 bytes bevatten en de "
                                                    "tekst telt er 51 (een letter met een accent telt voor 2 bytes "
                                                    "of meer). Maak de tekst korter."),
                                     QStringLiteral("Het veld Voornaam is te lang: het kan 50 tekens bevatten en de "
                                                    "tekst telt er 51. Maak de tekst korter.")}));
    const std::vector<std::string> saved = Users();
    EXPECT_TRUE(saved.back().ends_with(" LENGTE " + fits.toStdString() + " <null> T 0")) << saved.back();

    QPointer<TFrmAfdeling> department;
    QString departmentRefusal;
    TDriver departments({
        {"form shown", [&] { return (department = ModalShown<TFrmAfdeling>()) != nullptr; }},
        {"100 letters, one with an accent, and Ok",
         [&] {
             Type(department->DBEditDP_NEW_DESCR, QStringLiteral("é") + QString(99, QLatin1Char('g')));
             ClickLater(department->btnOk);
             return true;
         }},
        {"refused", AnswerMessage(departmentRefusal)},
        {"cancelled", CancelForm(department)},
    });
    EXPECT_EQ(departments.Run({"demo.fdb", "form", "TFrmAfdeling"}), 0);
    EXPECT_EQ(departments.Stuck(), "");
    EXPECT_EQ(departmentRefusal, QStringLiteral("Het veld Groepsnaam is te lang: het kan 100 bytes bevatten en de "
                                                "tekst telt er 101 (een letter met een accent telt voor 2 bytes of "
                                                "meer). Maak de tekst korter."));
}

// Rows of a table of the demonstration as "KEY TEXT", read with a connection of
// the test's own.
std::vector<std::string> Rows(const std::string& Select)
{
    rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
    connection->SetDatabase(Folder + "/demo.fdb");
    connection->Open();
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(connection.Get());
    query->SetSQL(Select);
    query->Open();
    std::vector<std::string> rows;
    for (; !query->Eof(); query->Next())
        rows.push_back(query->Fields()->Fields(0)->AsString() + " " + query->Fields()->Fields(1)->AsString());
    query->Close();
    connection->Close();
    return rows;
}

// The activities and departments forms over the document rights module: a
// new activity typed in and saved with Ok takes the next number; a department
// opens by number, and Ok saves its new name while Cancel drops another; the
// document properties form lists the departments.
TEST(FormsHost, ActivitiesAndDepartmentsFormsSaveTheirRows)
{
    const std::string activities = "select ACT_ID, ACT_NAME from TBL_ACTIVITIES order by ACT_ID";
    const std::string departments = "select DP_ID, DP_NEW_DESCR from TBL_DEPARTMENTS order by DP_ID";
    std::vector<std::string> expected = Rows(activities);
    QPointer<TFrmActivities> activity;
    TDriver add({
        {"form shown", [&] { return (activity = ModalShown<TFrmActivities>()) != nullptr; }},
        {"typed and Ok",
         [&] {
             EXPECT_EQ(activity->DBEditACT_ID->text(), QStringLiteral("3001"));
             Type(activity->DBEditACT_NAME, QStringLiteral("Documenten"));
             Picture(*activity, "Frm_Activities.png");
             ClickLater(activity->btnOk);
             return true;
         }},
    });
    EXPECT_EQ(add.Run({"demo.fdb", "form", "TFrmActivities"}), 0);
    EXPECT_EQ(add.Stuck(), "");
    expected.push_back("3001 Documenten");
    EXPECT_EQ(Rows(activities), expected);

    QPointer<TFrmAfdeling> department;
    TDriver rename({
        {"form shown", [&] { return (department = ModalShown<TFrmAfdeling>()) != nullptr; }},
        {"renamed and Ok",
         [&] {
             EXPECT_EQ(department->DBEditDP_NEW_DESCR->text(), QStringLiteral("Salarisadministratie"));
             Type(department->DBEditDP_NEW_DESCR, QStringLiteral("Salarissen"));
             Picture(*department, "Frm_Afdeling.png");
             ClickLater(department->btnOk);
             return true;
         }},
    });
    EXPECT_EQ(rename.Run({"demo.fdb", "form", "TFrmAfdeling", "2"}), 0);
    EXPECT_EQ(rename.Stuck(), "");
    TDriver cancel({
        {"form shown", [&] { return (department = ModalShown<TFrmAfdeling>()) != nullptr; }},
        {"typed and cancelled",
         [&] {
             Type(department->DBEditDP_NEW_DESCR, QStringLiteral("Weg"));
             ClickLater(department->btnCancel);
             return true;
         }},
    });
    EXPECT_EQ(cancel.Run({"demo.fdb", "form", "TFrmAfdeling", "1"}), 0);
    EXPECT_EQ(cancel.Stuck(), "");
    EXPECT_EQ(Rows(departments), (std::vector<std::string>{"1 Personeelszaken", "2 Salarissen"}));

    QPointer<TFrm_Documents> documents;
    QStringList listed;
    TDriver lists({
        {"form shown", [&] { return (documents = ModalShown<TFrm_Documents>()) != nullptr; }},
        {"departments listed",
         [&] {
             for (int i = 0; i < documents->DBLookupFrom->count(); ++i)
                 if (!documents->DBLookupFrom->itemText(i).isEmpty())
                     listed << documents->DBLookupFrom->itemText(i);
             KeyLater(documents, Qt::Key_Escape);
             return true;
         }},
    });
    EXPECT_EQ(lists.Run({"demo.fdb", "form", "TFrm_Documents", "1"}), 0);
    EXPECT_EQ(lists.Stuck(), "");
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Personeelszaken"), QStringLiteral("Salarissen")}));
}

// Ok on a new activity or department left untouched adds nothing; what the
// database would refuse is said in Dutch, naming the field: too long a name,
// an activity number in use; a department opened by another clerk's change
// meanwhile is not overwritten.
TEST(FormsHost, ActivitiesAndDepartmentsFormsSayWhatIsWrong)
{
    const std::string activities = "select ACT_ID, ACT_NAME from TBL_ACTIVITIES order by ACT_ID";
    const std::string departments = "select DP_ID, DP_NEW_DESCR from TBL_DEPARTMENTS order by DP_ID";
    const std::vector<std::string> activitiesBefore = Rows(activities);
    const std::vector<std::string> departmentsBefore = Rows(departments);
    for (const char* formClass : {"TFrmActivities", "TFrmAfdeling"}) {
        TDriver untouched({
            {"form shown, Ok",
             [&] {
                 auto* form = qobject_cast<TAdminEditForm*>(ModalShown<QDialog>());
                 if (!form)
                     return false;
                 ClickLater(form->findChild<QPushButton*>(QStringLiteral("btnOk")));
                 return true;
             }},
        });
        EXPECT_EQ(untouched.Run({"demo.fdb", "form", formClass}), 0) << formClass;
        EXPECT_EQ(untouched.Stuck(), "") << formClass;
    }
    EXPECT_EQ(Rows(activities), activitiesBefore);
    EXPECT_EQ(Rows(departments), departmentsBefore);

    QPointer<TFrmActivities> activity;
    QString longName, numberInUse;
    const std::string usedNumber = activitiesBefore.front().substr(0, activitiesBefore.front().find(' '));
    TDriver refusals({
        {"form shown", [&] { return (activity = ModalShown<TFrmActivities>()) != nullptr; }},
        {"a name of 200 characters",
         [&] {
             Type(activity->DBEditACT_NAME, QString(200, QLatin1Char('n')));
             ClickLater(activity->btnOk);
             return true;
         }},
        {"refused", AnswerMessage(longName)},
        {"a number in use",
         [&] {
             if (ModalShown<TFrmActivities>() != activity)
                 return false;
             Type(activity->DBEditACT_NAME, QStringLiteral("Dubbel"));
             Type(activity->DBEditACT_ID, QString::fromStdString(usedNumber));
             ClickLater(activity->btnOk);
             return true;
         }},
        {"refused again", AnswerMessage(numberInUse)},
        {"cancelled", CancelForm(activity)},
    });
    EXPECT_EQ(refusals.Run({"demo.fdb", "form", "TFrmActivities"}), 0);
    EXPECT_EQ(refusals.Stuck(), "");
    EXPECT_TRUE(longName.contains(QStringLiteral("Naam"))) << longName.toStdString();
    EXPECT_TRUE(numberInUse.contains(QStringLiteral("Nummer")) &&
                numberInUse.contains(QString::fromStdString(usedNumber)))
        << numberInUse.toStdString();
    EXPECT_EQ(Rows(activities), activitiesBefore);

    QPointer<TFrmAfdeling> department;
    QString longDepartment, changed;
    TDriver afdeling({
        {"form shown", [&] { return (department = ModalShown<TFrmAfdeling>()) != nullptr; }},
        {"too long a name",
         [&] {
             Type(department->DBEditDP_NEW_DESCR, QString(101, QLatin1Char('g')));
             ClickLater(department->btnOk);
             return true;
         }},
        {"refused", AnswerMessage(longDepartment)},
        {"another clerk renames it, this one too",
         [&] {
             if (ModalShown<TFrmAfdeling>() != department)
                 return false;
             rtl::Owned<db::TFbConnection> other = OtherClerk();
             other->ExecuteDirect("update TBL_DEPARTMENTS set DP_NEW_DESCR = 'Door een ander' where DP_ID = 1");
             other->Close();
             Type(department->DBEditDP_NEW_DESCR, QStringLiteral("Door mij"));
             ClickLater(department->btnOk);
             return true;
         }},
        {"refused again", AnswerMessage(changed)},
        {"cancelled", CancelForm(department)},
    });
    EXPECT_EQ(afdeling.Run({"demo.fdb", "form", "TFrmAfdeling", "1"}), 0);
    EXPECT_EQ(afdeling.Stuck(), "");
    EXPECT_TRUE(longDepartment.contains(QStringLiteral("Groepsnaam"))) << longDepartment.toStdString();
    EXPECT_TRUE(changed.contains(QStringLiteral("intussen"))) << changed.toStdString();
    std::vector<std::string> expected = departmentsBefore;
    expected.front() = "1 Door een ander";
    EXPECT_EQ(Rows(departments), expected);
    rtl::Owned<db::TFbConnection> other = OtherClerk();
    other->ExecuteDirect("update TBL_DEPARTMENTS set DP_NEW_DESCR = '" + departmentsBefore.front().substr(2) +
                         "' where DP_ID = 1");
    other->Close();
}

// SIGTERM while the overview is up closes it: the host logs out and answers
// 143 instead of going on.
TEST(FormsHost, EndsOnSigterm)
{
    TDriver driver({
        {"overview shown, then SIGTERM",
         [&] {
             if (!ModalShown<TFrmKvOverzichten>())
                 return false;
             std::raise(SIGTERM);
             return true;
         }},
    });
    EXPECT_EQ(driver.Run({"demo.fdb", "overview", "60"}), 128 + SIGTERM);
    EXPECT_EQ(driver.Stuck(), "");
}

// A log of the login's module that sends the process SIGTERM when the login
// reports its connection: the signal comes while the login runs, after the
// database client put its own signal handlers in front.
class TSigtermAtLogin : public TkelLog {
public:
    TSigtermAtLogin() { SetLevel(llAll); }

protected:
    void WriteMessage(const TkelMessage& Message) override
    {
        if (Message.Text().rfind("Logged in to", 0) == 0)
            std::raise(SIGTERM);
    }
};

// SIGTERM during the login: no form opens, the host logs out and answers 143.
TEST(FormsHost, EndsOnSigtermDuringTheLogin)
{
    Logger()->Register(miGlobals, new TSigtermAtLogin(), true);
    bool opened = false;
    TDriver driver({
        {"a form opens (it should not)",
         [&] {
             QWidget* form = QApplication::activeModalWidget();
             if (!form)
                 return false;
             opened = true;
             KeyLater(form, Qt::Key_Escape);
             return true;
         }},
    });
    const int code = driver.Run({"demo.fdb", "overview", "60"});
    Logger()->Unregister(miGlobals);
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_FALSE(opened);
}

}  // namespace

void FormsHostTestInitialize()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-forms-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    Folder = pattern;
    std::ofstream(Folder + "/korvane.ini") << "[KorVane]\nNetOfLocal=LOCAL\nBestanden=" << Folder << "\n";
    std::ofstream(Folder + "/dremsal.ini") << "1\n4\n";
    setenv("VANTREL_CONFIG", (Folder + "/korvane.ini").c_str(), 1);
    const TOutcome created = RunCommand("'" VANTREL_HOST "' create '" + Folder + "/demo.fdb' '" +
                                        SourcePath("examples/payroll/schema.sql") + "' '" +
                                        SourcePath("examples/payroll/demo.sql") + "'");
    if (created.ExitCode != 0) {
        std::fprintf(stderr, "cannot make the demonstration database:\n%s", created.Output.c_str());
        std::abort();
    }
    // Loaded once: each run of the host then only counts its own load.
    VantrelInitialize();
}

void FormsHostTestFinalize()
{
    VantrelFinalize();
    std::filesystem::remove_all(Folder);
}
