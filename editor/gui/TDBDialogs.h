// The dialogs of translation-database documents: the CSV settings asked on
// opening and saving a CSV table, the find and replace dialog (one for the
// whole run, always on top), and the similar-sentences wizard. Each checks
// its own input; the work is the document window's and the core's.
#pragma once

#include "Object.h"
#include "TDBSearch.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTreeWidget;
class TkelSupportedRegion;
class TTDBModel;

// The delimiter and quote character of a CSV table.
class TCSVConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TCSVConfigForm(QWidget* Parent = nullptr);

    // Stores both and shows each in its edit.
    void SetValues(char Delimiter, char QuoteChar);
    // Closes with OK when both are chosen and differ; otherwise says why and
    // stays open.
    void btnOKClick();

    // The chosen characters; NUL for none (an edit that does not hold
    // exactly one character of one byte).
    char Delimiter = '\0';
    char QuoteChar = '\0';

    QLabel* lblInfo;
    QLineEdit* edtDelimiter;
    QLineEdit* edtQuoteChar;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// The data of one entry of the find dialog's region list.
class TkelSupportedRegionInfo : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelSupportedRegionInfo)
public:
    explicit TkelSupportedRegionInfo(TkelSupportedRegion* Region);
    TkelSupportedRegion* Region;  // not owned
    // The region's codes when the entry was made: the options are built
    // from them, so that an entry never reads a region that left its
    // database since.
    std::string Language;
    std::string Country;
};

class TFindReplaceForm : public QDialog {
    Q_OBJECT
public:
    explicit TFindReplaceForm(QWidget* Parent = nullptr);
    ~TFindReplaceForm() override;

    std::string GetFindText() const;
    std::string GetReplaceText() const;
    // The options as the controls show them.
    TkelTDBSearchOptions* GetOptions();
    void ShowOptions(bool Shown);
    bool OptionsShown() const { return FOptionsShown; }
    void ShowReplace(bool Visible);
    void SelectFindTab();
    void SelectReplaceTab();
    void ClearRegions();
    void AddRegion(TkelSupportedRegion* Region);

    // The caption of the document window whose regions the list holds.
    std::string DocumentName;
    // Runs a command of the main window ("actEditDialogFindNext", ...).
    std::function<void(const std::string& Action)> OnCommand;

    QTabBar* tcFindReplace;
    QLabel* lblFindText;
    QLineEdit* edtFindText;
    QLabel* lblReplaceText;
    QLineEdit* edtReplaceText;
    QPushButton* btnOptions;
    QPushButton* btnReplaceAll;
    QPushButton* btnReplace;
    QPushButton* btnFindNext;
    QPushButton* btnCancel;
    QComboBox* cmbSearch;
    QCheckBox* chkWholeWord;
    QCheckBox* chkMatchCase;
    QRadioButton* rbAllRegions;
    QRadioButton* rbSelectedRegions;
    QListWidget* lvRegions;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    TkelTDBSearchOptions* FOptions;
    bool FOptionsShown = false;
    QWidget* FOptionsArea;
};

// The merge of similar sentences, as a wizard: introduction, options,
// filtering, overview.
class TSimilarForm : public QDialog {
    Q_OBJECT
public:
    explicit TSimilarForm(QWidget* Parent = nullptr);

    // Stores the model (not owned) and starts at the introduction.
    void SetModel(TTDBModel* Model);
    void btnNextClick();
    void btnBackClick();
    void btnAddClick();
    void btnRemoveClick();
    // The merge, with the options of the options page.
    void Filter();
    // Shows a page with its title and buttons.
    void ShowPage(QWidget* Page);

    std::function<void(const std::string&)> OnBusy;
    std::function<void()> OnIdle;

    QLabel* lblTitle;
    QStackedWidget* pcSteps;
    QWidget* tsIntroduction;
    QWidget* tsOptions;
    QWidget* tsFiltering;
    QWidget* tsOverview;
    QCheckBox* chkIgnoreAmpersand;
    QListWidget* lbSuffixes;
    QLineEdit* edtAddSuffix;
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QCheckBox* chkConfirm;
    QProgressBar* pbFiltering;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TTDBModel* FModel = nullptr;
};

// The find dialog of the run, made on first use with Parent (the main
// window); nil until then.
TFindReplaceForm* FindReplaceForm(QWidget* Parent = nullptr);
// Frees it (the program's end and tests).
void FreeFindReplaceForm();
