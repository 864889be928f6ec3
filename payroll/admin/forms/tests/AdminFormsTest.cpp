// The administration's edit forms: the users form's rules, the data-aware
// forms bound by module name (the program's DMWorkFlowDocumentRights played by
// a module of memory datasets), the registration and pictures.
#include "AdminForms.h"
#include "AlgDatabase.h"
#include "DM_Reporting.h"
#include "DataSet.h"
#include "DateField.h"
#include "DbCommon.h"
#include "Fields.h"
#include "Frm_Users.h"
#include "Handles.h"
#include "LispSelection.h"
#include "MemDataSet.h"
#include "MessageSeam.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"
#include "wobDBControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Forms are held by a unique_ptr whose deleter is DestroyForm, so each test's forms are destroyed
// at the end of their scope.
template <class T>
using TFormHandle = std::unique_ptr<T, void (*)(TFrmKorVane*)>;

template <class T>
TFormHandle<T> Make()
{
    return TFormHandle<T>(CreateForm<T>(), DestroyForm);
}

// Shows the form and saves a picture of it under payrollAdminForms_png in the working directory.
// The protected-user test relies on this show to fill the controls, as it calls no FormShow
// itself.
void Picture(QWidget& Form, const char* Name)
{
    Form.show();
    QDir().mkpath(QStringLiteral("payrollAdminForms_png"));
    EXPECT_TRUE(Form.grab().save(QStringLiteral("payrollAdminForms_png/%1.png").arg(Name)));
}

// Types Text into Widget key by key, as the user does.
void Type(QWidget* Widget, const std::string& Text)
{
    for (char c : Text) {
        // Each key event carries only the character as text, with no key code, which a line edit
        // inserts as typed input. Maximum length, upper-casing through textEdited and the
        // dataset's edit state all react to it, unlike setText.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(Widget, &press);
    }
}

struct TMessages {
    std::vector<std::string> Shown;
    // Shown is declared before Scope, so it exists before the handler that appends to it is
    // installed and outlives the handler's removal. While a TMessages lives, each message shown
    // through the seam is recorded in Shown.
    rtl::TMessageHandlerScope Scope{[this](rtl::TMsgDlgType, const std::string& Text) { Shown.push_back(Text); }};
};

// ---------------------------------------------------------------- users

TEST(Users, OkNeedsAnActiveLoginBesideTheSystemAccount)
{
    struct Case {
        bool Active;
        bool AnotherActiveLogin;
        bool Closes;
    };
    // Three cases. Inactive with another active login closes. Inactive with none is refused with
    // one message. Active with none closes, since this account is then the active login.
    for (const Case& c : {Case{false, true, true}, Case{false, false, false}, Case{true, false, true}}) {
        TMessages messages;
        auto form = Make<TFrmUsers>();
        form->UserId = 5;
        form->Active = c.Active;
        form->AnotherActiveLogin = c.AnotherActiveLogin;
        form->FormShow();
        form->EditUS_IDENT->setText("KLAAS");
        form->cbLanguage->setCurrentIndex(7);
        form->DateEdit1->SetDate(QDate(1970, 5, 17));
        // Set to Rejected beforehand, so Accepted afterwards can only come from the Ok click.
        form->setResult(QDialog::Rejected);
        form->btnOk->click();
        EXPECT_EQ(form->result() == QDialog::Accepted, c.Closes) << c.Active << c.AnotherActiveLogin;
        EXPECT_EQ(messages.Shown.size(), c.Closes ? 0u : 1u);
        if (!c.Closes) {
            EXPECT_EQ(messages.Shown.at(0), "Er moet minstens 1 actieve login-rekening naast SYSDBA");
        }
        // The entered values are in the fields either way.
        EXPECT_EQ(form->Ident, "KLAAS");
        EXPECT_EQ(form->LanguageIndex, 7);
        EXPECT_EQ(form->Active, c.Active);
        int year = 0, month = 0, day = 0;
        rtl::DecodeDate(form->BirthDate, year, month, day);
        // The entered date comes back unchanged: 1970, 5, 17 packs to 19700517.
        EXPECT_EQ(year * 10000 + month * 100 + day, 19700517);
    }
}

// Fields that the controls cannot show as they are (a login name longer than
// the control takes, a name in Windows-1252, a language outside the list)
// come back from an Ok as the caller set them while the clerk leaves their
// controls alone; what he changes is copied.
TEST(Users, OkLeavesTheFieldsOfUntouchedControlsAsSet)
{
    TMessages messages;
    auto form = Make<TFrmUsers>();
    form->UserId = 5;
    form->Active = true;
    // Ident is longer than the 8 characters the control takes, FirstName ends in a byte that is no
    // UTF-8, and 15 lies past the 11 languages.
    form->Ident = "ADMINISTRATOR";
    form->FirstName = "Ren\xE9";
    form->LanguageIndex = 15;
    form->FormShow();
    // An Ok with nothing touched leaves all three exactly as set.
    form->btnOk->click();
    EXPECT_EQ(form->Ident, "ADMINISTRATOR");
    EXPECT_EQ(form->FirstName, "Ren\xE9");
    EXPECT_EQ(form->LanguageIndex, 15);

    // Editing the first name copies it as UTF-8 (é becomes C3 A9). The untouched login keeps its
    // long value, and the language takes the chosen 2.
    form->EditUS_FIRST_NAME->setText(QStringLiteral("Ren\u00E9"));
    form->cbLanguage->setCurrentIndex(2);
    form->btnOk->click();
    EXPECT_EQ(form->Ident, "ADMINISTRATOR");
    EXPECT_EQ(form->FirstName, "Ren\xC3\xA9");
    EXPECT_EQ(form->LanguageIndex, 2);
    EXPECT_TRUE(messages.Shown.empty());
}

TEST(Users, ProtectedUserOneKeepsOnlyPasswordAndLanguage)
{
    auto form = Make<TFrmUsers>();
    form->UserId = 1;
    form->Protected = true;
    form->Active = true;
    form->Ident = "SYSDBA";
    form->FirstName = "Systeem";
    form->LastName = "Beheerder";
    form->Description = "Beheerder van de administratie";
    form->Password = "geheim";
    form->LanguageIndex = 0;
    Picture(*form, "FrmUsers_protected");
    std::vector<std::string> enabled;
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->EditUS_ID, form->EditUS_IDENT, form->EditUS_FIRST_NAME, form->EditUS_LAST_NAME,
             form->EditUS_DESCRIPTION, form->Editpassword, form->DateEdit1, form->EditUserActive, form->cbLanguage})
        if (control->isEnabled())
            enabled.push_back(control->objectName().toStdString());
    // Of the nine controls only the password and the language stay enabled.
    EXPECT_EQ(enabled, (std::vector<std::string>{"Editpassword", "cbLanguage"}));
    EXPECT_EQ(form->EditUS_ID->text(), "1");
    EXPECT_EQ(form->Editpassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->Label2->text(), "Aanlogcode");

    // Another user is editable.
    auto other = Make<TFrmUsers>();
    other->UserId = 2;
    other->Protected = true;
    other->FormShow();
    EXPECT_TRUE(other->EditUS_IDENT->isEnabled());
    // Emptied first so the typed letters start from nothing; ten lowercase letters end as eight
    // capitals.
    other->EditUS_IDENT->setText("");
    Type(other->EditUS_IDENT, "abcdefghij");
    EXPECT_EQ(other->EditUS_IDENT->text(), "ABCDEFGH");  // upper case, at most 8 characters
}

// ---------------------------------------------------------------- data-aware forms

// The program's module of activities and departments.
class TWorkFlowRights : public TDataModule {
public:
    explicit TWorkFlowRights(const char* Name)
    {
        // The module and source names match the constants in AdminForms.h, so the forms find this
        // module and its sources by name.
        SetName(Name);
        Activities = Table("QryActivities", "DsActivities", {{"ACT_ID", db::TFieldType::ftInteger, 0},
                                                             {"ACT_NAME", db::TFieldType::ftString, 100}});
        Activities->AppendRecord({db::Variant(36100), db::Variant("Organisatie-eenheden")});
        Departments = Table("QryDepartments", "DsDepartments",
                            {{"DP_ID", db::TFieldType::ftInteger, 0}, {"DP_NEW_DESCR", db::TFieldType::ftString, 60},
                             {"DP_TYPE", db::TFieldType::ftInteger, 0}, {"DP_LEVEL", db::TFieldType::ftInteger, 0}});
        Departments->AppendRecord({db::Variant(1), db::Variant("Personeelszaken"), db::Variant(2), db::Variant(1)});
        Departments->AppendRecord({db::Variant(2), db::Variant("Salarisadministratie"), db::Variant(2), db::Variant(1)});
        // Back to the first department, which the department form then shows.
        Departments->First();
        Kinds = Table("QryDepartmentKinds", "DsDepartmentKinds",
                      {{"DS_VALUE", db::TFieldType::ftInteger, 0}, {"DS_DESCRIPTION", db::TFieldType::ftString, 60}});
        // Kind 2 is what DP_TYPE holds in both departments, so the hidden lookup resolves to
        // Afdeling.
        Kinds->AppendRecord({db::Variant(2), db::Variant("Afdeling")});
    }

    db::TMemDataSet* Activities;
    db::TMemDataSet* Departments;
    db::TMemDataSet* Kinds;

private:
    struct Column {
        const char* Name;
        db::TFieldType Type;
        int Size;
    };
    db::TMemDataSet* Table(const char* Name, const char* Source, std::initializer_list<Column> Columns)
    {
        // Each table gets a data source of the given name, both owned by the module. Freeing the
        // module frees them, which leaves the forms unbound.
        auto* table = rtl::New<db::TMemDataSet>(this);
        table->SetName(Name);
        for (const Column& column : Columns)
            table->FieldDefs()->Add(column.Name, column.Type, column.Size);
        table->CreateDataSet();
        auto* source = rtl::New<db::TDataSource>(this);
        source->SetName(Source);
        source->SetDataSet(table);
        return table;
    }
};

TEST(DataForms, BindByModuleNameShowTheRowAndWriteOnPost)
{
    {
        // Without the module the form is empty.
        auto empty = Make<TFrmActivities>();
        EXPECT_EQ(empty->DBEditACT_NAME->DataSource(), nullptr);
        EXPECT_EQ(empty->DBEditACT_NAME->text(), "");
    }
    rtl::Owned<TWorkFlowRights> module(new TWorkFlowRights("DMWorkFlowDocumentRights"));
    auto activities = Make<TFrmActivities>();
    EXPECT_EQ(activities->windowTitle(), "Activiteiten");
    EXPECT_EQ(activities->DBEditACT_ID->text(), "36100");
    EXPECT_EQ(activities->DBEditACT_NAME->text(), "Organisatie-eenheden");
    // A setText from code neither starts an edit nor changes the field. Typing starts the edit,
    // and the field takes the typed text only on Post.
    activities->DBEditACT_NAME->setText("Eenheden");
    EXPECT_EQ(module->Activities->State(), db::TDataSetState::dsBrowse);  // a program's change is no edit
    activities->DBEditACT_NAME->selectAll();
    Type(activities->DBEditACT_NAME, "Eenheden");
    EXPECT_EQ(module->Activities->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(module->Activities->FieldByName("ACT_NAME")->AsString(), "Organisatie-eenheden");
    module->Activities->Post();
    EXPECT_EQ(module->Activities->FieldByName("ACT_NAME")->AsString(), "Eenheden");

    auto department = Make<TFrmAfdeling>();
    EXPECT_EQ(department->DBEditDP_NEW_DESCR->text(), "Personeelszaken");
    EXPECT_FALSE(department->DBLookupDP_TYPE->isVisibleTo(department.get()));
    EXPECT_EQ(department->DBLookupDP_TYPE->currentText(), "Afdeling");
    // Moving the dataset moves the form, which shows the current row.
    module->Departments->Next();
    EXPECT_EQ(department->DBEditDP_NEW_DESCR->text(), "Salarisadministratie");

    // A module freed under the form leaves it unbound.
    module.Reset();
    EXPECT_EQ(department->DBEditDP_NEW_DESCR->DataSource(), nullptr);
}

class Documents : public ::testing::Test {
protected:
    TPayrollTestDatabase database;

    void SetUp() override
    {
        // Two document groups (values 3 and 7) and one catalogue row in group 3 that goes from
        // department 1 to 2 with processing 2.
        database.RunSql(
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'DG', 3, 'Lijsten');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'DG', 7, 'Loonstroken');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_DOCREFNR, "
            "WFD_PROCESSAUTO, WFD_FROM, WFD_TO) values (11, 'Ziekmelding', 3, 'TDMReporting', 'ZM-2013', 2, 1, 2);");
    }
};

// Picks report group 7.
class TGroupSelection : public TSelectionForm {
public:
    // Picks group 7 without showing anything: it reports itself confirmed and returns one value
    // with its text.
    void LoadValue(const TLispField&) override {}
    void StoreValue(TLispField&) override {}
    void Setup() override {}
    bool Confirmed() const override { return true; }
    int32_t ShowModal() override { return 1; }
    void GetResult(db::Variant& Value, std::string& Text, int32_t& Count) override
    {
        Value = 7;
        Text = "Loonstroken";
        Count = 1;
    }
};

TEST_F(Documents, PropertiesOfTheCurrentCatalogueRow)
{
    rtl::Owned<TWorkFlowRights> rights(new TWorkFlowRights("DMWorkFlowDocumentRights"));
    rtl::Owned<TDMReporting> reporting(rtl::New<TDMReporting>());
    reporting->SetReportGroup(3);
    reporting->QryReports()->Open();
    auto form = Make<TFrm_Documents>();
    EXPECT_EQ(form->DBEditDescription->text(), "Ziekmelding");
    EXPECT_EQ(form->DBEditDocumentClass->text(), "TDMReporting");
    EXPECT_EQ(form->DBEditDocRefNr->text(), "ZM-2013");
    EXPECT_EQ(form->DBRadioProcessAuto->ItemIndex(), 1);  // "Anders"
    EXPECT_EQ(form->DBLookupFrom->currentText(), "Personeelszaken");
    EXPECT_EQ(form->DBLookupTo->currentText(), "Salarisadministratie");
    EXPECT_EQ(form->DBCDebiteur->text(), "Lijsten");
    EXPECT_TRUE(form->DBCDebiteur->isReadOnly());
    EXPECT_FALSE(form->DBEditId->isVisibleTo(form.get()));
    Picture(*form, "Frm_Documents");

    // The group button picks a group and posts it.
    SelectionForms().Add("DG", {"TGroupSelection", [](rtl::TComponent*) -> TSelectionForm* {
                                    return new TGroupSelection;
                                }, ptNumber});
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(form->DBCDebiteur, &f3);
    SelectionForms().Clear();
    RegisterSelectionForms();
    // F3 wrote group 7 into WFD_KIND, and the edit shows that group's description.
    EXPECT_EQ(reporting->QryReports()->FieldByName("WFD_KIND")->AsInteger(), 7);
    EXPECT_EQ(form->DBCDebiteur->text(), "Loonstroken");

    // "Automatisch" is stored as 1; a department picked by key is stored by its key.
    form->DBRadioProcessAuto->Button(0)->click();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(form->DBLookupTo, &up);
    EXPECT_EQ(form->DBLookupTo->currentText(), "Personeelszaken");
    EXPECT_EQ(reporting->QryReports()->FieldByName("WFD_TO")->AsInteger(), 2);  // not before the post
    reporting->QryReports()->Post();
    EXPECT_EQ(reporting->QryReports()->FieldByName("WFD_PROCESSAUTO")->AsString(), "1");
    EXPECT_EQ(reporting->QryReports()->FieldByName("WFD_TO")->AsInteger(), 1);
    EXPECT_EQ(form->DBLookupTo->currentText(), "Personeelszaken");
}

// Errors inside a form's handlers reach the message seam, and the form goes on:
// a record the dataset refuses to edit, the document-group button without a
// registered selection or without the reporting module.
TEST_F(Documents, ErrorsAndRefusalsReachTheMessageSeam)
{
    rtl::Owned<TWorkFlowRights> rights(new TWorkFlowRights("DMWorkFlowDocumentRights"));
    TMessages messages;
    {
        auto activities = Make<TFrmActivities>();
        EXPECT_EQ(activities->btnOk->text(), "Ok");
        EXPECT_EQ(activities->btnCancel->text(), "Annuleren");
        // Every attempt to edit now fails. The error reaches the seam, the dataset stays browsing
        // and the edit returns to the stored name.
        rights->Activities->BeforeEdit = [](db::TDataSet*) { throw db::EDatabaseError("Record locked by another user"); };
        activities->DBEditACT_NAME->selectAll();
        Type(activities->DBEditACT_NAME, "X");
        EXPECT_EQ(messages.Shown, std::vector<std::string>{"Record locked by another user"});
        EXPECT_EQ(rights->Activities->State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(activities->DBEditACT_NAME->text(), "Organisatie-eenheden");
        rights->Activities->BeforeEdit = nullptr;
    }

    const auto pressF3 = [](QWidget* Edit) {
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(Edit, &f3);
    };
    {
        // No reporting module: the button says so.
        SelectionForms().Add("DG", {"TGroupSelection", [](rtl::TComponent*) -> TSelectionForm* {
                                        return new TGroupSelection;
                                    }, ptNumber});
        auto form = Make<TFrm_Documents>();
        messages.Shown.clear();
        pressF3(form->DBCDebiteur);
        SelectionForms().Clear();
        RegisterSelectionForms();
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_NE(messages.Shown[0].find("documentgroep"), std::string::npos) << messages.Shown[0];
    }
    rtl::Owned<TDMReporting> reporting(rtl::New<TDMReporting>());
    reporting->SetReportGroup(3);
    reporting->QryReports()->Open();
    auto form = Make<TFrm_Documents>();
    EXPECT_EQ(form->btnOk->text(), "Ok");
    messages.Shown.clear();
    // With the module but without DG the first check answers, and the group stays 3, shown as
    // Lijsten.
    pressF3(form->DBCDebiteur);  // the program registered no "DG" selection
    EXPECT_EQ(messages.Shown, std::vector<std::string>{"Er is geen selectie voor documentgroepen geregistreerd."});
    EXPECT_EQ(reporting->QryReports()->FieldByName("WFD_KIND")->AsInteger(), 3);
    EXPECT_EQ(form->DBCDebiteur->text(), "Lijsten");
}

TEST(Registration, FormsAreMadeByClassName)
{
    // Each name must resolve to a factory that makes a form without an owner.
    for (const char* name : {"TFrmUsers", "TFrm_Documents", "TFrmActivities", "TFrmAfdeling"}) {
        const TFormFactory* factory = FindFormClass(name);
        ASSERT_NE(factory, nullptr) << name;
        TFrmKorVane* form = (*factory)(nullptr);
        EXPECT_NE(form, nullptr);
        DestroyForm(form);
    }
}

}  // namespace
