// The report properties dialog over report group 1 of the tab seed: the owner
// part by owner class, the new-tab switch, Alt+Backspace, the tab and owner
// selections and a picture.
#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "Fields.h"
#include "Handles.h"
#include "KvSession.h"
#include "MessageSeam.h"
#include "frm_ReportProperties.h"
#include "tests/PayrollTestDatabase.h"
#include "un_wobSelectionForm.h"
#include "un_wobDBGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

// A data module class known to the class registry; as the dialog's owner it makes the owner part
// appear, while another data module or no owner hides it.
class TdmKvIllnessReport : public TDataModule {
    RTL_DECLARE_CLASS(TdmKvIllnessReport)
public:
    explicit TdmKvIllnessReport(rtl::TComponent* AOwner = nullptr) : TDataModule(AOwner) {}
};
RTL_IMPLEMENT_CLASS(TdmKvIllnessReport, TDataModule)

namespace {

using TDialog = std::unique_ptr<TfrmReportProperties, void (*)(TFrmKorVane*)>;

// Each test gets its own seeded database, and selection dialogs never run modally: the runner
// below answers them.
class ReportProperties : public ::testing::Test {
protected:
    // The schema plus the report-tab seed, which holds report group 1 and its tabs.
    TPayrollTestDatabase database{{TPayrollTestDatabase::Schema, "payroll/gui/tests/data/reporttabs.sql"}};
    rtl::Owned<TdmKvIllnessReport> illness{rtl::New<TdmKvIllnessReport>()};
    rtl::Owned<TDataModule> other{rtl::New<TDataModule>()};
    // Decides each selection dialog's result; while unset, every selection is cancelled.
    std::function<int(TwobSelectionForm*)> answer;
    // The row count of the last selection grid shown; -1 until a selection dialog runs.
    int rows = -1;

    ReportProperties()
    {
        // Every selection form the dialog opens passes through here: its grid's row count is
        // recorded before the answer is given.
        SetSelectionDialogRunner([this](QDialog* Dialog) {
            auto* form = qobject_cast<TwobSelectionForm*>(Dialog);
            rows = form->grdSelectionGrid->Model()->rowCount();
            return answer ? answer(form) : wobMrCancel;
        });
    }
    // The runner captures this fixture, so it is reset before the fixture is gone and later
    // dialogs cannot reach it.
    ~ReportProperties() override { SetSelectionDialogRunner(nullptr); }

    // The form is freed through DestroyForm when the pointer goes; kind 1 puts the dialog over
    // report group 1.
    TDialog Make(rtl::TComponent* Owner)
    {
        TDialog dialog(CreateForm<TfrmReportProperties>(Owner), DestroyForm);
        dialog->SetKind(1);
        return dialog;
    }
};

TEST_F(ReportProperties, OwnerPartOnlyForAbsenceReports)
{
    TDialog absence = Make(illness.Get());
    EXPECT_TRUE(absence->cbxOwnedBy->isVisibleTo(absence.get()));
    EXPECT_TRUE(absence->edtOwner->isVisibleTo(absence.get()));
    EXPECT_FALSE(absence->edtOwner->isEnabled());
    // Both another data module and no owner at all hide the owner part.
    for (rtl::TComponent* owner : {static_cast<rtl::TComponent*>(other.Get()), static_cast<rtl::TComponent*>(nullptr)}) {
        TDialog plain = Make(owner);
        EXPECT_FALSE(plain->cbxOwnedBy->isVisibleTo(plain.get()));
        EXPECT_FALSE(plain->edtOwner->isVisibleTo(plain.get()));
    }
}

// A database error of the tab or the owner selection is shown through the
// message seam; the dialog stays open with its values.
TEST_F(ReportProperties, DatabaseErrorsOfTheSelectionsReachTheMessageSeam)
{
    TDialog dialog = Make(illness.Get());
    dialog->cbxOwnedBy->setChecked(true);
    dialog->edtTab->setText("Lijsten");
    // Without the catalogue table, both the tab query and the owner query fail.
    database.RunSql("drop table TBL_WORKFLOW_DESC;");
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });
    // Each button gives exactly one message, and that message names the missing table.
    for (QAction* button : {dialog->edtTabButton, dialog->edtOwnerButton}) {
        messages.clear();
        button->trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("TBL_WORKFLOW_DESC"), std::string::npos) << messages[0];
    }
    EXPECT_EQ(dialog->edtTab->text(), "Lijsten");
    // No selection succeeded, so no tab id was taken over from the failed query.
    EXPECT_EQ(dialog->TabId, -1);
}

TEST_F(ReportProperties, NewTabIsTypedAndAltBackspaceLeavesNoTab)
{
    TDialog dialog = Make(nullptr);
    // The tab is only picked from the list unless a new tab is typed; typing hides the list
    // button.
    EXPECT_TRUE(dialog->edtTab->isReadOnly());
    dialog->chkNewTab->setChecked(true);
    EXPECT_FALSE(dialog->edtTab->isReadOnly());
    EXPECT_FALSE(dialog->edtTabButton->isVisible());
    dialog->chkNewTab->setChecked(false);
    EXPECT_TRUE(dialog->edtTab->isReadOnly());
    EXPECT_TRUE(dialog->edtTabButton->isVisible());

    // The tab chosen in the selection (preselected by TabId) ...
    dialog->TabId = 2;
    // OK accepts the row the grid has preselected from TabId.
    answer = [](TwobSelectionForm* Form) {
        Form->btnOk->click();
        return Form->ModalResult();
    };
    dialog->edtTabButtonClick();
    // Five tabs are used by the group's reports without an owner.
    EXPECT_EQ(rows, 5);  // the tabs that group 1's reports without owner use
    EXPECT_EQ(dialog->TabId, 2);
    EXPECT_EQ(dialog->edtTab->text(), "Salaris");

    // ... is cleared by Alt+Backspace, not by Backspace alone.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // Plain Backspace leaves the chosen tab in place.
    QCoreApplication::sendEvent(dialog->edtTab, &backspace);
    EXPECT_EQ(dialog->TabId, 2);
    QKeyEvent altBackspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier);
    QCoreApplication::sendEvent(dialog->edtTab, &altBackspace);
    EXPECT_EQ(dialog->TabId, -1);
    EXPECT_EQ(dialog->edtTab->text(), "");

    // Cancel keeps what was there.
    answer = nullptr;
    // A cancelled selection leaves TabId at -1.
    dialog->edtTabButtonClick();
    EXPECT_EQ(dialog->TabId, -1);
}

TEST_F(ReportProperties, OwnerListLeavesOutTheReportAndOwnedReports)
{
    TDialog dialog = Make(illness.Get());
    // The report's own name and the number of owner rows expected while it is edited.
    struct Case {
        const char* OwnName;
        int Rows;
    };
    // Group 1 has six reports without owner; "Eigen lijst" has one.
    for (const Case& c : {Case{"Adressenlijst", 5}, Case{"Eigen lijst", 6}, Case{"O'Brien's lijst", 6}}) {
        dialog->SetOwnName(c.OwnName);
        rows = -1;
        dialog->edtOwnerButtonClick();
        EXPECT_EQ(rows, c.Rows) << c.OwnName;
    }
    // The name field shows the last name given through SetOwnName.
    EXPECT_EQ(dialog->edtName->text(), "O'Brien's lijst");
}

TEST_F(ReportProperties, OwnerComesBackWhenTicked)
{
    TDialog dialog = Make(illness.Get());
    EXPECT_EQ(dialog->GetOwner(), "");
    // An owner set by the caller survives a dialog in which it was not picked again.
    dialog->SetOwner("Loonstrook");
    EXPECT_TRUE(dialog->cbxOwnedBy->isChecked());
    EXPECT_TRUE(dialog->edtOwner->isEnabled());
    EXPECT_EQ(dialog->GetOwner(), "Loonstrook");

    dialog->SetOwnName("Verzuimlijst");
    answer = [](TwobSelectionForm* Form) {
        Form->btnOk->click();
        return Form->ModalResult();
    };
    // OK on the preselected owner keeps the same owner.
    dialog->edtOwnerButtonClick();  // the shown owner is preselected
    EXPECT_EQ(dialog->GetOwner(), "Loonstrook");
    // An unticked box gives no owner, whatever the field holds.
    dialog->cbxOwnedBy->setChecked(false);
    EXPECT_FALSE(dialog->edtOwner->isEnabled());
    EXPECT_EQ(dialog->GetOwner(), "");
}

// Fills every field from seed row 4 and saves a picture of the shown dialog.
TEST_F(ReportProperties, Picture)
{
    // The seeded catalogue row 4 and its tab.
    rtl::Owned<TUniKvQuery> row(AlgCreateQuery(DefaultDatabaseName));
    // The join gives the description of the row's tab.
    row->SQL()->SetText("select WFD_DESCRIPTION, WFD_GROUP, DS_DESCRIPTION from TBL_WORKFLOW_DESC "
                        "join TBL_DESCRIPTIONS on DS_GROUP = 'RPTAB' and DS_VALUE = WFD_GROUP where WFD_ID = 4");
    row->Open();
    TDialog dialog = Make(illness.Get());
    dialog->SetOwnName(row->FieldByName("WFD_DESCRIPTION")->AsString());
    dialog->edtSequence->setText("40");
    dialog->TabId = row->FieldByName("WFD_GROUP")->AsInteger();
    dialog->edtTab->setText(QString::fromStdString(row->FieldByName("DS_DESCRIPTION")->AsString()));
    EXPECT_EQ(dialog->edtTab->text(), "Verzuim");
    dialog->cxFilter->setPlainText("Afdeling\nKostenplaats");
    dialog->cxSortOrder->setPlainText("Naam");
    dialog->cxOptions->setPlainText("PerPeriode=1");
    dialog->edtFileName->setText("verzuimlijst.xml");
    dialog->SetOwner("Adressenlijst");
    dialog->show();
    // The folder is made first, so the save does not fail for want of it.
    QDir().mkpath(QStringLiteral("payrollReport_png"));
    EXPECT_TRUE(dialog->grab().save(QStringLiteral("payrollReport_png/frm_ReportProperties.png")));
}

}  // namespace
