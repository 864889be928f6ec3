// The translate-database wizard: copies a Firebird database and translates
// the text values of the copy into one region of a translation database. The
// pages, what Next and Back do and the translation itself belong to
// TTranslateIBDBWizard; this window shows its pages, passes the fields to it
// and asks before an existing destination is replaced.
#pragma once

#include "TranslateIBDB.h"

#include <QDialog>

#include <functional>
#include <string>

class IEditorDialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TDBConfFrame;

class TTranslateIBDBForm : public QDialog {
    Q_OBJECT
public:
    explicit TTranslateIBDBForm(IEditorDialogs& Dialogs, QWidget* Parent = nullptr);
    ~TTranslateIBDBForm() override;

    // A new run for the translation database TDBFileName (may be empty).
    void Prepare(const std::string& TDBFileName);
    void btnNextClick();
    void btnBackClick();
    void btnSelectSourceClick();
    void btnSelectDestinationClick();
    void btnSelectTDBClick();

    TTranslateIBDBWizard& Wizard() { return FWizard; }

    // The window's busy state (translated text) and its end.
    std::function<void(const std::string& Text)> OnBusy;
    std::function<void()> OnIdle;

    QLabel* lblTitle;
    QStackedWidget* pcSteps;
    QWidget* tsIntroduction;
    QWidget* tsSelectSource;
    QWidget* tsSelectDestination;
    QWidget* tsSelectTDB;
    QWidget* tsSelectLanguage;
    QWidget* tsDBConf;
    QWidget* tsTranslating;
    QWidget* tsOverview;
    QLineEdit* edtSourceIBDB;
    QLineEdit* edtDestinationIBDB;
    QLineEdit* edtFilenameTDB;
    QComboBox* cmbLanguage;
    TDBConfFrame* DBConfFrame;
    QProgressBar* pbTranslating;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;

private:
    // Shows the wizard's page with its title and buttons.
    void ShowPage();
    void PassFields();
    void EnableWizardButtons(bool Enabled);
    bool ConfirmOverwrite(const std::string& FileName);
    // The open dialog for an edit's file (Filter | all files).
    void ChooseFile(QLineEdit* Edit, const std::string& Filter, bool Save);

    IEditorDialogs& FDialogs;
    TTranslateIBDBWizard FWizard;
    bool FShowing = false;
};
