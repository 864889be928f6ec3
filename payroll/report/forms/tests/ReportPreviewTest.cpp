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

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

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
    // Qt's own dialog, as on every desktop.
    std::unique_ptr<QFileDialog> dialog(NewPdfSaveDialog(nullptr, "Loonstrook.pdf"));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->windowTitle().toStdString(), "PDF-bestand opslaan");
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"PDF-document (*.pdf)", "Alle bestanden (*)"}));
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName().toStdString(), "Loonstrook.pdf");
    const std::vector<std::pair<QFileDialog::DialogLabel, std::string>> labels = {
        {QFileDialog::LookIn, "Zoeken in:"},
        {QFileDialog::FileName, "Bestandsnaam:"},
        {QFileDialog::Accept, "Opslaan"},
        {QFileDialog::Reject, "Annuleren"},
    };
    for (const auto& [label, dutch] : labels)
        EXPECT_EQ(dialog->labelText(label).remove(QLatin1Char('&')).toStdString(), dutch) << label;
    QDir().mkpath(QStringLiteral("payrollReport_png"));
    EXPECT_TRUE(dialog->grab().save(QStringLiteral("payrollReport_png/PdfSaveDialog.png")));
}

// Saving with a name typed or picked: blanks at the ends of the name go, every
// name that does not end in ".pdf" (in any case) gets it, also one with a dot
// of its own ("01.2013"), and before the dialog asks whether to replace a
// file, so that it asks about the file that is written.
class PdfSaveDialogName : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("kel-pdf-save-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        dialog.reset(NewPdfSaveDialog(nullptr, "Loonstrook.pdf"));
        dialog->setDirectory(QString::fromStdString(folder.string()));
    }
    void TearDown() override
    {
        dialog.reset();
        std::filesystem::remove_all(folder);
    }
    void Type(const QString& Name) { dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Name); }
    void Make(const std::string& Name) { std::ofstream((folder / Name).string()) << "%PDF-1.4\n"; }
    // Clicks "Opslaan"; a question whether to replace a file is answered
    // Answer, a refusal is closed; both are kept in Asked, and a box that
    // is not the dialog's own is noted there too.
    void Save(QMessageBox::StandardButton Answer = QMessageBox::No)
    {
        dialog->setResult(QDialog::Rejected);
        QTimer::singleShot(0, dialog.get(), [this, Answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Asked.push_back(box->text().toStdString());
                if (box->parentWidget() != dialog.get())
                    Asked.push_back("(not over the dialog)");
                QAbstractButton* button = box->button(Answer);
                (button ? button : box->buttons().value(0))->click();
            }
        });
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    }
    bool Saved() const { return dialog->result() == QDialog::Accepted; }
    std::string Chosen() const { return dialog->selectedFiles().value(0).toStdString(); }

    std::filesystem::path folder;
    std::unique_ptr<QFileDialog> dialog;
    std::vector<std::string> Asked;
};

TEST_F(PdfSaveDialogName, ANameNotEndingInPdfGetsIt)
{
    const std::pair<QString, std::string> cases[] = {
        {"Loonstrook 01.2013", "Loonstrook 01.2013.pdf"},
        {"Loonstrook", "Loonstrook.pdf"},
        {"jaaropgave.txt", "jaaropgave.txt.pdf"},
        {"Loonstrook.pdf", "Loonstrook.pdf"},
        {"LOONSTROOK.PDF", "LOONSTROOK.PDF"},
        {"Loonstrook.Pdf", "Loonstrook.Pdf"},
        {"y.pdf ", "y.pdf"},
        {"spatie ", "spatie.pdf"},
        {"  Loonstrook 03.2013\t ", "Loonstrook 03.2013.pdf"},
        {" LOONSTROOK.PDF", "LOONSTROOK.PDF"},
        {"Loon strook .pdf", "Loon strook .pdf"},
    };
    for (const auto& [typed, saved] : cases) {
        Type(typed);
        Save();
        EXPECT_TRUE(Saved()) << typed.toStdString();
        EXPECT_EQ(Chosen(), (folder / saved).string()) << typed.toStdString();
    }
    // A file picked in the list (one without ".pdf", as the filter "Alle
    // bestanden" shows it) is saved with it too, and is not the one replaced.
    Make("Loonstrook 02.2013");
    dialog->selectFile(QString::fromStdString((folder / "Loonstrook 02.2013").string()));
    Save();
    EXPECT_TRUE(Saved());
    EXPECT_EQ(Chosen(), (folder / "Loonstrook 02.2013.pdf").string());
    EXPECT_EQ(Asked, std::vector<std::string>{}) << "no file to replace";
}

TEST_F(PdfSaveDialogName, TheReplaceQuestionIsAboutTheFileWritten)
{
    // Both the name as typed and the PDF exist: the question names the PDF.
    Make("Loonstrook 01.2013");
    Make("Loonstrook 01.2013.pdf");
    Type(QStringLiteral("Loonstrook 01.2013"));
    Save(QMessageBox::No);
    EXPECT_EQ(Asked, std::vector<std::string>{"Loonstrook 01.2013.pdf bestaat al.\nWilt u het vervangen?"});
    EXPECT_FALSE(Saved()) << "not replaced: the dialog stays";
    Save(QMessageBox::Yes);
    EXPECT_EQ(Asked.size(), 2u);
    EXPECT_TRUE(Saved());
    EXPECT_EQ(Chosen(), (folder / "Loonstrook 01.2013.pdf").string());

    // A blank after ".pdf": the question names the PDF, not "y.pdf .pdf".
    Make("y.pdf");
    Type(QStringLiteral("y.pdf "));
    Save(QMessageBox::Yes);
    EXPECT_EQ(Asked.back(), "y.pdf bestaat al.\nWilt u het vervangen?");
    EXPECT_TRUE(Saved());
    EXPECT_EQ(Chosen(), (folder / "y.pdf").string());
}

// A name of blanks only names no file: the dialog stays and asks nothing.
TEST_F(PdfSaveDialogName, ANameOfBlanksSavesNothing)
{
    Make("   .pdf");
    Type(QStringLiteral("   "));
    Save(QMessageBox::Yes);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(Asked, std::vector<std::string>{});
}

// A name without a file part names a folder: one that exists opens (the
// dialog goes into it and stays), one that does not is refused, and so is a
// name in a folder that does not exist; the dialog stays open with the name
// as typed and nothing is made. A name that is only the extension is refused
// rather than saved as the hidden file ".pdf".
TEST_F(PdfSaveDialogName, AFolderOrOnlyTheExtensionIsNoFileToSave)
{
    std::filesystem::create_directories(folder / "map");
    const auto missing = [](const std::filesystem::path& Folder) {
        return "De map \"" + Folder.string() + "\" bestaat niet. Kies een map die bestaat.";
    };
    const std::string extension = "Typ een naam vóór \".pdf\": \".pdf\" alleen is geen bestandsnaam.";
    struct Case {
        QString Typed;
        std::string Refusal;  // empty: the folder opens
        std::filesystem::path Directory;  // the dialog's folder afterwards
    } const cases[] = {
        {"map/", "", folder / "map"},
        {"map/", missing(folder / "map" / "map"), folder / "map"},  // typed again inside "map"
        {"../nieuw/", missing(folder / "nieuw"), folder / "map"},
        {"../", "", folder},
        {"nieuw/", missing(folder / "nieuw"), folder},
        {"nieuw/Loonstrook.pdf", missing(folder / "nieuw"), folder},
        {"nieuw/sub/", missing(folder / "nieuw" / "sub"), folder},
        {" .pdf ", extension, folder},
        {".PDF", extension, folder},
        {"map/.pdf", extension, folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        Asked.clear();
        Type(c.Typed);
        Save();
        EXPECT_FALSE(Saved());
        EXPECT_EQ(Asked, c.Refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Refusal});
        EXPECT_EQ(std::filesystem::path(dialog->directory().absolutePath().toStdString()), c.Directory);
        if (!c.Refusal.empty()) {
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text().toStdString(),
                      c.Typed.toStdString());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "nieuw"));
    EXPECT_FALSE(std::filesystem::exists(folder / ".pdf"));
    // The dialog still saves a name typed after a refusal.
    Type(QStringLiteral("map/Loonstrook"));
    Save();
    EXPECT_TRUE(Saved());
    EXPECT_EQ(Chosen(), (folder / "map" / "Loonstrook.pdf").string());
}
