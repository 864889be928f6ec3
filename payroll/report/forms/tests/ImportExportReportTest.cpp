// The import/export wizard: its rules through the core, and the dialog
// offscreen (the labels of page 1, the name test after typing pauses, a PNG).
#include "ImportExportReportWizard.h"

#include "CompoundFile.h"
#include "KvSettings.h"
#include "ReportDefinitionFile.h"
#include "StringList.h"
#include "frm_ImportExportReport.h"
#include "kelScriptedMessageDialogs.h"
#include "kelUserMessaging.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace {

class ImportExportWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Message boxes go to the scripted dialogs, which answer from the Expect queue instead of
        // showing a window. TearDown puts plain messaging back.
        SetUserMessaging(new TkelUserMessaging(&dialogs, nullptr, nullptr));
        // Seed data: two report groups, 60 and 62, and four catalogue rows. Only rows 1 and 2
        // carry the report module classes that the export lists. The generator at 10 makes the
        // next imported key 11.
        database.RunSql(
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'RPGRP', 60, "
            "'Loonrapporten');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'RPGRP', 62, "
            "'Verzuim');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_REPORT) values "
            "(1, 'Loonstaat', 60, 'TDMKVDesignReport', 'r');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) values "
            "(2, 'Afwezigheid', 62, 'TdmAbsenceReports');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) values "
            "(3, 'Staand', 60, 'TQRPortrait');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND) values (4, 'Zonder klasse', 60);"
            "set generator GN_WORKFLOW_DESC to 10;");
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // Done() fails the test when a scripted answer was left unused; Report() says which.
        EXPECT_TRUE(dialogs.Done()) << dialogs.Report();
        SetUserMessaging(new TkelUserMessaging(nullptr, nullptr, nullptr));
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(folder, ignored);
    }

    // Copies the wizard's message list into a vector so whole lists can be compared in one check.
    std::vector<std::string> Messages(const TImportExportReportWizard& Wizard) const
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < Wizard.Messages()->Count(); ++i)
            lines.push_back(Wizard.Messages()->Strings(i));
        return lines;
    }

    TkelScriptedMessageDialogs dialogs;
    TPayrollTestDatabase database;
    // This uses database, which is declared above it and is therefore constructed first;
    // reordering these members would read an unbuilt database.
    std::string folder = database.Folder() + "/files";
    std::string file = folder + "/Loonstaat.dat";
};

TEST_F(ImportExportWizard, ExportWalksThePagesAndAsksBeforeAFileIsReplaced)
{
    TImportExportReportWizard wizard;
    // With no file name yet, Finish is not possible. Next answers with a message box and stays on
    // page 0.
    EXPECT_FALSE(wizard.CanFinish());
    dialogs.Expect(0, mbtnOK);  // "Een bestandsnaam moet worden verstrekt"
    EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(wizard.Page(), 0);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Een bestandsnaam moet worden verstrekt");

    // Surrounding quotes are stripped from the typed name before it is kept.
    wizard.SetFileName("\"" + file + "\"");  // quotes typed are removed
    EXPECT_EQ(wizard.FileName(), file);
    ASSERT_TRUE(wizard.Next());
    // Reports that a report data module runs, by description.
    ASSERT_EQ(wizard.Reports().size(), 2u);
    // Reports are ordered by description, so Afwezigheid comes first and index 1 is Loonstaat.
    EXPECT_EQ(wizard.Reports()[0].Description, "Afwezigheid");
    EXPECT_EQ(wizard.Reports()[1].Description, "Loonstaat");
    wizard.SetCurrentReport(1);
    ASSERT_TRUE(wizard.Next());
    // The groups page offers only Loonrapporten, the RPGRP description for value 60, which is
    // Loonstaat's kind.
    ASSERT_EQ(wizard.ReportGroups().size(), 1u);
    EXPECT_EQ(wizard.ReportGroups()[0].Description, "Loonrapporten");
    // The groups page is the last page, so Next is off and only Finish goes on.
    EXPECT_FALSE(wizard.CanNext());
    ASSERT_TRUE(wizard.Finish());
    EXPECT_EQ(Messages(wizard).back(), "Export finished.");
    // The exported file is a compound file whose SQL stream carries the report's description on
    // its second line.
    EXPECT_EQ(SplitTextLines(*TCompoundFile::LoadFromFile(file).Stream("SQL"))[1], "Loonstaat");

    // The file exists now: "no" keeps it and goes back to the first page.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "kept";
    // Answering "no" to the overwrite question leaves the file as it was and sends the wizard back
    // to page 0 with a single message.
    dialogs.Expect(0, mbtnNo);
    EXPECT_FALSE(wizard.Finish());
    EXPECT_EQ(wizard.Page(), 0);
    EXPECT_EQ(Messages(wizard), std::vector<std::string>{"Choose another file for export!"});
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    EXPECT_EQ(dialogs.Requests().back().Text, "Het bestand bestaat. Wilt u het bestand overschrijven?");

    // Two Next calls walk back to the groups page. A "yes" answer then replaces the file, which
    // gains a Report stream.
    wizard.Next();
    wizard.Next();
    dialogs.Expect(0, mbtnYes);
    EXPECT_TRUE(wizard.Finish());
    EXPECT_TRUE(TCompoundFile::LoadFromFile(file).HasStream("Report"));
}

TEST_F(ImportExportWizard, ImportTestsTheNameAndRefusesToReplaceUnasked)
{
    // The export of row 1 gives the import a real file to read.
    ExportReportDefinition(file, 1, nullptr);
    TImportExportReportWizard wizard;
    wizard.SetAction(TImportExportReportWizard::TAction::Import);
    wizard.SetFileName(file);
    EXPECT_EQ(wizard.FileReportName(), "Loonstaat");
    EXPECT_EQ(wizard.FileKind(), "60");
    // The file's report name, Loonstaat, matches row 1 in the database.
    EXPECT_EQ(wizard.NameState(), TImportExportReportWizard::TNameState::Exists);
    EXPECT_TRUE(wizard.CanFinish());

    // While the name exists and overwrite is off, Finish refuses with a message and imports
    // nothing.
    dialogs.Expect(0, mbtnOK);
    EXPECT_FALSE(wizard.Finish());
    EXPECT_EQ(dialogs.Requests().back().Text,
              "Het verslag bestaat in de database. Geef een nieuwe naam of kijk op overschrijven.");

    // A name found nowhere imports as a new row. Its key is 11, the generator's next value after
    // 10.
    wizard.SetNewName("Loonstaat 2");
    wizard.TestName();
    EXPECT_EQ(wizard.NameState(), TImportExportReportWizard::TNameState::DoesNotExist);
    ASSERT_TRUE(wizard.Finish());
    EXPECT_EQ(database.Rows("select WFD_ID, WFD_DESCRIPTION from TBL_WORKFLOW_DESC where WFD_ID > 10"),
              std::vector<std::string>{"11|Loonstaat 2"});

    // With the new name emptied and overwrite on, the import replaces row 1 under its own key
    // instead of adding a second Loonstaat.
    wizard.SetNewName("");
    wizard.SetOverwrite(true);
    ASSERT_TRUE(wizard.Finish());
    EXPECT_EQ(database.Rows("select WFD_ID from TBL_WORKFLOW_DESC where WFD_DESCRIPTION = 'Loonstaat'"),
              std::vector<std::string>{"1"});

    // A damaged file reads as Unreadable with an empty name. Finish then throws
    // EReportDefinitionError instead of showing a message.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged";
    wizard.SetFileName(file);
    EXPECT_EQ(wizard.NameState(), TImportExportReportWizard::TNameState::Unreadable);
    EXPECT_EQ(wizard.FileReportName(), "");
    EXPECT_THROW(wizard.Finish(), EReportDefinitionError);
}

TEST_F(ImportExportWizard, TheDialogMarksTheFilesReportAndRetestsANewNameAfterAPause)
{
    ExportReportDefinition(file, 1, nullptr);
    TfrmImportExportReport form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Importeer / exporteer rapporten"));
    // The import action is switched on through the checked property of the widget named actImport.
    form.findChild<QWidget*>(QStringLiteral("actImport"))->setProperty("checked", true);
    form.SetFileName(file);
    form.show();

    EXPECT_EQ(form.pgcWizard()->currentIndex(), 0);
    // The import page shows the file's report name and a red "exists" label. Finish is enabled and
    // Next is not, since import needs no further page.
    EXPECT_EQ(form.lblReportName()->text(), QStringLiteral("Loonstaat"));
    EXPECT_EQ(form.lblExists()->text(), QStringLiteral("bestaat in de administratie"));
    EXPECT_TRUE(form.lblExists()->styleSheet().contains(QStringLiteral("red")));
    EXPECT_TRUE(form.btnFinish()->isEnabled());
    EXPECT_FALSE(form.btnNext()->isEnabled());

    QDir().mkpath(QStringLiteral("payrollReport_png"));
    EXPECT_TRUE(form.grab().save(QStringLiteral("payrollReport_png/frm_ImportExportReport_import.png")));
    // The dialog must fit a 1024 x 768 screen.
    EXPECT_LE(form.width(), 1024);
    EXPECT_LE(form.height(), 768);

    // Typing a new name waits for a pause of 500 ms before it is tested.
    form.edtNewName()->setFocus();
    // setText does not emit textEdited, so the signal is emitted by hand to act as typing. This
    // starts the 500 ms timer and leaves the label unchanged until the test runs.
    form.edtNewName()->setText(QString());
    Q_EMIT form.edtNewName()->textEdited(QStringLiteral("Loonstaat nieuw"));
    EXPECT_TRUE(form.tmrNewName()->isActive());
    EXPECT_EQ(form.tmrNewName()->interval(), 500);
    EXPECT_EQ(form.lblExists()->text(), QStringLiteral("bestaat in de administratie"));
    // Calling TestNewName directly stands in for the timer firing. It stops the timer and relabels
    // the name as new, in black.
    form.TestNewName();
    EXPECT_FALSE(form.tmrNewName()->isActive());
    EXPECT_EQ(form.lblExists()->text(), QStringLiteral("bestaat niet in de administratie"));
    EXPECT_TRUE(form.lblExists()->styleSheet().contains(QStringLiteral("black")));

    // A long name is shortened to the label's width.
    const std::string longName(100, 'W');
    // A 100-character description makes the exported name too wide for its label, so the label
    // ends in an ellipsis character.
    database.RunSql("update TBL_WORKFLOW_DESC set WFD_DESCRIPTION = '" + longName + "' where WFD_ID = 1");
    ExportReportDefinition(file, 1, nullptr);
    form.SetFileName(file);
    EXPECT_TRUE(form.lblReportName()->text().endsWith(QChar(0x2026)));

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged";
    form.SetFileName(file);
    // An unreadable file shows its error in the report label, in red.
    EXPECT_EQ(form.lblReport()->text(), QStringLiteral("Error geting report name(Corrupted Report)"));
    EXPECT_TRUE(form.lblReport()->styleSheet().contains(QStringLiteral("red")));
}

TEST_F(ImportExportWizard, TheDialogWalksTheExportPages)
{
    TfrmImportExportReport form;
    form.SetFileName(file);
    form.show();
    // Export is the default action, so Next leads to the reports grid with the two listed rows;
    // row 1 is Loonstaat.
    form.btnNext()->click();
    ASSERT_EQ(form.pgcWizard()->currentIndex(), 1);
    auto* reports = form.findChild<QTableView*>(QStringLiteral("grdReports"));
    ASSERT_TRUE(reports);
    EXPECT_EQ(reports->model()->rowCount(), 2);
    EXPECT_EQ(reports->model()->index(1, 0).data().toString(), QStringLiteral("Loonstaat"));
    reports->setCurrentIndex(reports->model()->index(1, 0));
    EXPECT_TRUE(form.grab().save(QStringLiteral("payrollReport_png/frm_ImportExportReport_reports.png")));
    form.btnNext()->click();
    ASSERT_EQ(form.pgcWizard()->currentIndex(), 2);
    auto* groups = form.findChild<QTableView*>(QStringLiteral("grdReportGroup"));
    ASSERT_EQ(groups->model()->rowCount(), 1);
    // Column 1 of the groups grid holds the group's description.
    EXPECT_EQ(groups->model()->index(0, 1).data().toString(), QStringLiteral("Loonrapporten"));
    EXPECT_FALSE(form.btnNext()->isEnabled());
    form.btnFinish()->click();
    EXPECT_TRUE(form.memMessages()->toPlainText().endsWith(QStringLiteral("Export finished.")));
    EXPECT_EQ(SplitTextLines(*TCompoundFile::LoadFromFile(file).Stream("SQL"))[1], "Loonstaat");
}

TEST_F(ImportExportWizard, TheDialogFinishesAnImportAndShowsItsLines)
{
    ExportReportDefinition(file, 1, nullptr);
    TfrmImportExportReport form;
    form.findChild<QWidget*>(QStringLiteral("actImport"))->setProperty("checked", true);
    form.SetFileName(file);
    // With overwrite checked, the import replaces Loonstaat, and the count of that name stays 1.
    form.findChild<QWidget*>(QStringLiteral("chkOverwrite"))->setProperty("checked", true);
    form.btnFinish()->click();
    EXPECT_TRUE(form.memMessages()->toPlainText().contains(QStringLiteral("tbl_workflow_desc imported")));
    EXPECT_EQ(database.Rows("select count(*) from TBL_WORKFLOW_DESC where WFD_DESCRIPTION = 'Loonstaat'"),
              std::vector<std::string>{"1"});
}

}  // namespace
