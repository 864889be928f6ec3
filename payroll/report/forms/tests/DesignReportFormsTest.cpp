// The design report's windows: the report properties dialog that is its
// default properties road, and the definition editor that saves through the
// designer save.
#include "DMKVDesignReport.h"

#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "frm_DesignReportEditor.h"
#include "frm_ReportProperties.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// gtest builds a new fixture for each test, so each test body gets its own TPayrollTestDatabase
// member.
class DesignReport : public ::testing::Test {
protected:
    TPayrollTestDatabase database;
};

// The default properties road is the report properties dialog (answered
// here by the modal runner): an existing catalogue row is shown and saved
// with a new tab; a new report starts with its definition's name; a
// cancelled dialog changes nothing.
TEST_F(DesignReport, PropertiesDialogSavesAnExistingRowAndANewReport)
{
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    // Kind 4 matches the WFD_KIND of the row inserted below, so LoadReportList lists that row. A
    // report saved later is stored with this kind too, as the last check shows ("Nieuw|4|...").
    module->SetKind(4);
    ASSERT_TRUE(module->PropertiesDialog);
    // This is the first tab stored in the RPTAB group, so it gets value 1. The row inserted below
    // uses WFD_GROUP 1, so the dialog shows it under tab "Loon".
    EXPECT_EQ(module->StoreNewTab("Loon"), 1);
    database.RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, "
                    "WFD_REPORTORDER, WFD_FILTER, WFD_ORDER) values (9, 'Oud', 4, 'TDMKVDesignReport', 1, 3, "
                    "'WNM=1', 'PE_NAAM')");
    module->LoadReportList();
    std::string shown;
    std::function<int(TfrmReportProperties&)> answer;
    // The destructor drops the modal runner even when an ASSERT leaves the test early. Without it,
    // later modals would run through a lambda whose captured locals no longer exist.
    struct TRestoreRunner {
        ~TRestoreRunner() { SetModalRunner(nullptr); }
    } restore;
    // The runner records the dialog's fields as they were filled, joined by "|", before the
    // scripted answer changes them. The answer's value becomes the modal result.
    SetModalRunner([&](TFrmKorVane* Form) {
        auto* dialog = dynamic_cast<TfrmReportProperties*>(Form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        shown = dialog->edtName->text().toStdString() + "|" + dialog->edtSequence->text().toStdString() + "|" +
                dialog->edtTab->text().toStdString() + "|" + std::to_string(dialog->TabId) + "|" +
                dialog->cxFilter->toPlainText().toStdString() + "|" + dialog->cxSortOrder->toPlainText().toStdString();
        return answer(*dialog);
    });

    // With a new tab ticked, "Verzuim" is stored as the next RPTAB value, 2. The row's WFD_GROUP
    // becomes 2, while its sort order PE_NAAM, left untouched, stays as it was.
    answer = [](TfrmReportProperties& Dialog) {
        Dialog.edtName->setText(QString::fromUtf8("Verzuim – Çelik"));
        Dialog.edtSequence->setText("7");
        Dialog.chkNewTab->setChecked(true);
        Dialog.edtTab->setText("Verzuim");
        Dialog.cxFilter->setPlainText("AFD=WE_AFDELING");
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(module->EditProperties(true));
    // Trace of the row as it was shown: name Oud, sequence 3 from WFD_REPORTORDER, tab Loon with
    // id 1 from WFD_GROUP, filter WNM=1, sort PE_NAAM.
    EXPECT_EQ(shown, "Oud|3|Loon|1|WNM=1|PE_NAAM");
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION, WFD_GROUP, WFD_REPORTORDER, WFD_FILTER, WFD_ORDER "
                            "from TBL_WORKFLOW_DESC where WFD_ID = 9"),
              (std::vector<std::string>{"Verzuim – Çelik|2|7|AFD=WE_AFDELING|PE_NAAM"}));
    EXPECT_EQ(database.Rows("select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB' "
                            "order by DS_VALUE"),
              (std::vector<std::string>{"1|Loon", "2|Verzuim"}));
    EXPECT_EQ(module->kbmReports()->FieldByName("TAB")->AsString(), "Verzuim");
    EXPECT_EQ(module->kbmReports()->FieldByName("DESCRIPTION")->AsString(), "Verzuim – Çelik");

    // Cancelled: the row stays as it is.
    answer = [](TfrmReportProperties& Dialog) {
        Dialog.edtName->setText("Weg");
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(module->EditProperties(true));
    // Saving a definition also takes the properties road, so the rejected dialog makes the save
    // fail. No row is inserted, and only row 9 remains.
    EXPECT_FALSE(module->SaveDesignedReport("<report format=\"1\" name=\"Nieuw\"><page/></report>"));
    EXPECT_EQ(database.Rows("select WFD_ID, WFD_DESCRIPTION from TBL_WORKFLOW_DESC"),
              (std::vector<std::string>{"9|Verzuim – Çelik"}));

    // A new report: the dialog starts with the definition's name.
    module->NewTitle.clear();
    answer = [](TfrmReportProperties& Dialog) {
        Dialog.edtSequence->setText("5");
        Dialog.cxSortOrder->setPlainText("PE_NAAM desc");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(module->SaveDesignedReport("<report format=\"1\" name=\"Nieuw\"><page/></report>"));
    // A new report opens with sequence 0, an empty tab with TabId -1, and empty filter and sort.
    // With no tab chosen, WFD_GROUP is stored empty, as the next check shows.
    EXPECT_EQ(shown, "Nieuw|0||-1||");
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION, WFD_KIND, WFD_GROUP, WFD_REPORTORDER, WFD_ORDER from "
                            "TBL_WORKFLOW_DESC where WFD_ID = " + std::to_string(module->EditedReportId)),
              (std::vector<std::string>{"Nieuw|4||5|PE_NAAM desc"}));
}

// The designer stand-in: a text that is no definition shows its error and
// stores nothing; a definition is saved through the properties road, and the
// Save button closes the editor only after a successful save.
TEST_F(DesignReport, DefinitionEditorChecksThenSavesThroughTheDesignerSave)
{
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->SetKind(4);
    int asked = 0;
    // This stub replaces the properties dialog so no window opens. It counts how often the road is
    // taken and supplies the report order, 1, that the stored row shows.
    module->PropertiesDialog = [&asked](TDMKVDesignReport& M, bool) {
        ++asked;
        M.NewReportOrder = 1;
        return true;
    };
    // Forms are released with DestroyForm rather than delete, so the pointer carries it as its
    // deleter.
    std::unique_ptr<TfrmDesignReportEditor, void (*)(TFrmKorVane*)> editor(
        CreateForm<TfrmDesignReportEditor>(*module), DestroyForm);
    // Save rejects this text: it fills the status label and reaches neither the properties road
    // nor the database.
    editor->SetDefinition("<report format=\"1\"><page><band kind=\"x\"/></page></report>");
    EXPECT_FALSE(editor->Save());
    EXPECT_FALSE(editor->lblStatus->text().isEmpty());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(database.Rows("select count(*) from TBL_WORKFLOW_DESC"), (std::vector<std::string>{"0"}));

    const std::string definition =
        "<report format=\"1\" name=\"Namenlijst\">\n  <page>\n    <band kind=\"masterdata\" height=\"6\"/>\n"
        "  </page>\n</report>";
    editor->SetDefinition(definition);
    editor->show();
    // The PNG snapshot folder is made first because saving an image does not create missing
    // directories.
    QDir().mkpath(QStringLiteral("payrollReport_png"));
    EXPECT_TRUE(editor->grab().save(QStringLiteral("payrollReport_png/frm_DesignReportEditor.png")));
    // Clicking Ok runs the save. The editor is accepted and its status cleared only because the
    // save succeeded.
    editor->btnOk->click();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_TRUE(editor->lblStatus->text().isEmpty());
    EXPECT_EQ(asked, 1);
    // The stored row takes its description from the definition's name attribute and its order from
    // the stub. The definition text is kept verbatim, newlines included.
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION, WFD_REPORTORDER, WFD_REPORT from "
                            "TBL_WORKFLOW_DESC"),
              (std::vector<std::string>{"Namenlijst|1|" + definition}));

    // A stored row opens with its definition and is saved back into it.
    const std::string id = database.Rows("select WFD_ID from TBL_WORKFLOW_DESC").at(0);
    rtl::Owned<TDMKVDesignReport> other(rtl::New<TDMKVDesignReport>());
    std::string shown;
    struct TRestoreRunner {
        ~TRestoreRunner() { SetModalRunner(nullptr); }
    } restore;
    // The runner plays the user: it records the definition the editor opened with, replaces it and
    // clicks Ok. The editor's result becomes the answer of EditStoredReport.
    SetModalRunner([&shown](TFrmKorVane* Form) {
        auto* opened = dynamic_cast<TfrmDesignReportEditor*>(Form);
        EXPECT_NE(opened, nullptr);
        if (!opened)
            return int(QDialog::Rejected);
        shown = opened->memDefinition->toPlainText().toStdString();
        opened->memDefinition->setPlainText("<report format=\"1\" name=\"Namen\"><page/></report>");
        opened->btnOk->click();
        return opened->result();
    });
    EXPECT_TRUE(EditStoredReport(*other, std::stoi(id)));
    EXPECT_EQ(shown, definition);
    // The edit is written back into the same row, and its description follows the new name; no
    // second row appears.
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION, WFD_REPORT from TBL_WORKFLOW_DESC"),
              (std::vector<std::string>{"Namen|<report format=\"1\" name=\"Namen\"><page/></report>"}));
}

}  // namespace
