// The check wizard's pages: the info page, the page that picks the checks and
// their repairs, the result page (it runs the checks when it loads, shows the
// results and writes the result file when it is left), and the progress
// window of the run.
#pragma once

#include "un_wobCheckWizard.h"
#include "un_wobWizardForm.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QProgressBar;
class QTimer;
class TwobHtmlPanel;

class TfrmCheckWizardInfo : public TfrmWizardForm {
    Q_OBJECT
public:
    explicit TfrmCheckWizardInfo(QWidget* Parent = nullptr);
    TwobHtmlPanel* pnlInfo;
    void frmWizardFormLoadInformation();
};

class TfrmCheckWizardChecks : public TfrmWizardForm {
    Q_OBJECT
public:
    explicit TfrmCheckWizardChecks(QWidget* Parent = nullptr);
    ~TfrmCheckWizardChecks() override;
    QWidget* pnlChecks;
    // The boxes made on load (owned by pnlChecks), in place order.
    const std::vector<QCheckBox*>& CheckBoxes() const { return FBoxes; }
    void frmWizardFormCreate();
    void frmWizardFormDestroy();
    void frmWizardFormLoadInformation();
    void frmWizardFormSaveInformation();

private:
    void CheckBoxClick(QCheckBox* Box);
    QCheckBox* BoxOfTag(int Tag) const;
    std::vector<QCheckBox*> FBoxes;
};

class TfrmCheckWizardResult : public TfrmWizardForm {
    Q_OBJECT
public:
    explicit TfrmCheckWizardResult(QWidget* Parent = nullptr);
    QCheckBox* chkOpen;
    TwobHtmlPanel* pnlResults;
    // Where the result file goes; the temporary folder unless a program says otherwise.
    std::string ResultFolder;
    // The result file written on the last save ("" before).
    const std::string& ResultFile() const { return FResultFile; }
    void frmWizardFormLoadInformation();
    void frmWizardFormSaveInformation();

private:
    std::string FResultFile;
};

class TfrmCheckWizardProgress : public QDialog, public TwobCheckProgress {
    Q_OBJECT
public:
    explicit TfrmCheckWizardProgress(QWidget* Parent = nullptr);
    QProgressBar* prgProgress;
    QTimer* trmProgress;
    void trmProgressTimer();

    void SetCaption(const std::string& Caption) override;
    void ProcessMessages() override;
    void CloseProgress() override;
};

// The check wizard of a page's step; nil when the step is not in one.
TwobCheckWizard* CheckWizardOf(const TfrmWizardForm& Page);

// The page classes by name, for the wizard's steps.
void RegisterCheckWizardPages();
void UnregisterCheckWizardPages();
// The wizard component and the page classes, for creation by name.
void RegisterWizardClasses();
void UnregisterWizardClasses();
