// The import/export wizard for report definition files: a thin Qt view over
// TImportExportReportWizard. Three pages without tabs (the action and file;
// the reports; the report group), the buttons "&<", "&>", "&Voltooien" and
// "&Afsluiten", and the progress lines below the pages.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QWidget;
class TImportExportReportWizard;
namespace rtl {
class TStrings;
}

class TfrmImportExportReport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportExportReport(QWidget* Parent = nullptr);
    ~TfrmImportExportReport() override;

    // The import without the form (ReportDefinitionFile.h): the update steps
    // import the report definition files shipped with an update this way.
    static void ImportReportDefinition(const std::string& FileName, rtl::TStrings* Messages, int32_t ReportOrder,
                                       bool Overwrite, const std::string& NewName);

    TImportExportReportWizard& Wizard() const { return *FWizard; }

    // Asks for the file to export to (Save) or import from; empty when
    // cancelled. By default Qt's file dialog.
    std::function<std::string(bool Save, const std::string& Current)> FileQuery;

    // Sets the file name as if typed.
    void SetFileName(const std::string& Value);
    // The new name's test, as the timer runs it after typing pauses.
    void TestNewName();
    // Shows the wizard's state.
    void UpdateView();

    QStackedWidget* pgcWizard() const { return FPages; }
    QLabel* lblReportName() const { return FReportName; }
    QLabel* lblExists() const { return FExists; }
    QLabel* lblReport() const { return FReportLabel; }
    QLineEdit* edtNewName() const { return FNewName; }
    QTimer* tmrNewName() const { return FNameTimer; }
    QPushButton* btnNext() const { return FNext; }
    QPushButton* btnFinish() const { return FFinish; }
    QPlainTextEdit* memMessages() const { return FMessages; }

private:
    QWidget* MakeFilePage();
    QWidget* MakeReportsPage();
    QWidget* MakeGroupPage();
    void ShowMessages();

    std::unique_ptr<TImportExportReportWizard> FWizard;
    QStackedWidget* FPages;
    QRadioButton* FExport = nullptr;
    QRadioButton* FImport = nullptr;
    QLineEdit* FFileName = nullptr;
    QWidget* FImportPanel = nullptr;
    QLabel* FReportLabel = nullptr;
    QLabel* FReportName = nullptr;
    QLabel* FExists = nullptr;
    QLineEdit* FNewName = nullptr;
    QCheckBox* FOverwrite = nullptr;
    QTableView* FReports = nullptr;
    QTableView* FGroups = nullptr;
    QPlainTextEdit* FMessages;
    QPushButton* FBack;
    QPushButton* FNext;
    QPushButton* FFinish;
    QPushButton* FClose;
    QTimer* FNameTimer;
    QString FReportCaption;
};
