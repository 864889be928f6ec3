// The preview window and the printer that the report forms install as the
// report core's output: printing keeps earlier pages, a preview is prepared
// afresh.
#include "DMKVReport.h"

#include "MessageSeam.h"
#include "PdfSaveDialog.h"

#include "Handles.h"
#include "KvMemTable.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportPreview.h"
#include "ReportRender.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ReportOutput : public ::testing::Test {
protected:
    TPayrollTestDatabase database;

    void SetUp() override
    {
        module.Reset(rtl::New<TDMKVReport>());
        report = rtl::New<report::TReport>(module.Get());
        report->LoadFromText(
            "<report format=\"1\" name=\"Namen\"><datasets><dataset name=\"Names\"/><dataset name=\"Unused\"/>"
            "<dataset name=\"General\"/><dataset name=\"Other\"/></datasets><page>"
            "<band kind=\"masterdata\" dataset=\"Names\" height=\"6\">"
            "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Naam [Names.NAME]</text></band></page></report>");
        names->FieldDefs()->Add("NAME", db::TFieldType::ftString, 40, false);
        names->Open();
        for (const char* name : {"Ærø", "Jansen"}) {
            names->Append();
            names->FieldByName("NAME")->SetAsString(name);
            names->Post();
        }
        report->SetDataSet("Names", names.Get());
        report->SetDataSet("General", module->kbmGeneralReport());
    }

    rtl::Owned<TDMKVReport> module;
    report::TReport* report = nullptr;
    rtl::Owned<db::TMemDataSet> names{rtl::New<db::TMemDataSet>()};
};

TEST_F(ReportOutput, PrintingKeepsEarlierPagesAndShowOrPrintPrintsWithoutPreparing)
{
    const std::string file = database.Folder() + "/printed.pdf";
    int32_t printed = 0;
    module->PrinterSetup = [&](QPrinter& Printer) {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(QString::fromStdString(file));
        ++printed;
    };
    module->Output(1);
    EXPECT_EQ(report->PageCount(), 1);
    module->Output(1);
    EXPECT_EQ(report->PageCount(), 2);  // prepared without clearing
    module->ShowOrPrint(true);
    EXPECT_EQ(report->PageCount(), 2);
    EXPECT_EQ(printed, 3);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Printing without a printer prints nothing and says so in the forms'
// language, through the message seam.
TEST_F(ReportOutput, PrintingWithoutAPrinterSaysSo)
{
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });
    module->PrinterSetup = [](QPrinter& Printer) {
        Printer.setOutputFormat(QPrinter::NativeFormat);
        Printer.setPrinterName(QString());
    };
    module->Output(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Er is geen printer beschikbaar: \"Namen\" is niet afgedrukt. Het afdrukvoorbeeld en de "
                           "knop PDF bewaren het overzicht als PDF-bestand.");
}

// A printer that is configured but cannot begin (here: a file in a folder
// that does not exist) prints nothing and says so in the same words as for no
// printer, never in the report engine's English.
TEST_F(ReportOutput, APrinterThatCannotStartSaysSo)
{
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });
    const std::string file = database.Folder() + "/missing/printed.pdf";
    module->PrinterSetup = [&](QPrinter& Printer) {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(QString::fromStdString(file));
    };
    module->Output(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "De printer \"" + file + "\" kan niet afdrukken: \"Namen\" is niet afgedrukt. Het "
                           "afdrukvoorbeeld en de knop PDF bewaren het overzicht als PDF-bestand.");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ReportOutput, PreviewIsPreparedAfresh)
{
    module->PrinterSetup = [&](QPrinter& Printer) {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(QString::fromStdString(database.Folder() + "/p.pdf"));
    };
    module->Output(1);
    module->Output(1);
    ASSERT_EQ(report->PageCount(), 2);
    module->Output(0);
    EXPECT_EQ(report->PageCount(), 1);
    module->Output(1);
    module->ShowOrPrint(false);
    EXPECT_EQ(report->PageCount(), 1);
    int32_t previews = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<TReportPreviewWindow*>(widget); preview && preview->isVisible()) {
            ++previews;
            preview->close();  // deletes itself
        }
    EXPECT_EQ(previews, 2);
}

}  // namespace

// The PDF save dialog of the overview and the preview speaks Dutch: its
// caption and filter are the forms' own, its labels and buttons Qt's own
// Dutch texts (qtbase_nl of qt6-translations-l10n, which make installs). The
// dialog is kept as a PNG in payrollReport_png/ to be looked at.
TEST(PdfSaveDialog, SpeaksDutch)
{
    // Offscreen there is no native dialog: Qt's own shows, as on a desktop
    // without one.
    QFileDialog dialog;
    SetUpPdfSaveDialog(dialog, "Loonstrook.pdf");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "PDF-bestand opslaan");
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"PDF-document (*.pdf)", "Alle bestanden (*)"}));
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)).fileName().toStdString(), "Loonstrook.pdf");
    EXPECT_EQ(dialog.defaultSuffix().toStdString(), "pdf") << "a name typed without .pdf";
    const std::vector<std::pair<QFileDialog::DialogLabel, std::string>> labels = {
        {QFileDialog::LookIn, "Zoeken in:"},
        {QFileDialog::FileName, "Bestandsnaam:"},
        {QFileDialog::Accept, "Opslaan"},
        {QFileDialog::Reject, "Annuleren"},
    };
    for (const auto& [label, dutch] : labels)
        EXPECT_EQ(dialog.labelText(label).remove(QLatin1Char('&')).toStdString(), dutch) << label;
    QDir().mkpath(QStringLiteral("payrollReport_png"));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral("payrollReport_png/PdfSaveDialog.png")));
}
