// The import-translations wizard: brings sentences from another translation
// database, a CSV table, the run-time translator's log or the text columns of
// a Firebird database into the open translation database. The pages, what
// Next and Back do, the reading, the conflicts and the import belong to
// TImportTranslationsWizard and its TImportSession; this window shows the
// pages, passes the fields to the wizard, lists the sentences read (the user
// prunes them) and the conflicts (the user chooses per pair).
#pragma once

#include "ImportTranslations.h"

#include <QDialog>

#include <functional>
#include <string>

class IEditorDialogs;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;
class TDBConfFrame;
class TGlobalsForm;
namespace gui {
class TGrid;
class TGridBandedTableView;
}

class TImportTranslationsForm : public QDialog {
    Q_OBJECT
public:
    // Globals holds the grid styles (may be nil).
    TImportTranslationsForm(IEditorDialogs& Dialogs, TGlobalsForm* Globals, QWidget* Parent = nullptr);
    ~TImportTranslationsForm() override;

    // A new run into Model; the file names, the source and the three options
    // keep their last values.
    void SetModel(TTDBModel* Model);

    // What the document window reads after the wizard closed with OK.
    bool OnlyTranslations() const;
    bool CollectUnimported() const;
    bool PreferOriginal() const;
    TImportSession* Session() const { return FWizard.Session(); }
    // After an import: the sentences that were not imported, and the source's regions.
    TkelSentencesSet* ReadSentences() const { return Session()->ReadSentences(); }
    TkelSupportedRegionSet* ImportRegions() const { return Session()->ImportRegions(); }
    TImportTranslationsWizard& Wizard() { return FWizard; }

    void btnNextClick();
    void btnBackClick();
    // Removes the selected rows' sentences from the sentences to import.
    void RemoveSentences();
    // The status columns of the sentences grid shown or hidden.
    void ShowStatusColumns(bool Show);
    bool StatusColumnsShown() const { return FShowStatusColumns; }
    // The check box of the conflict grid's record Index.
    void SetConflictChecked(int Index, bool Checked);
    // The main window's commands of the sentences list and its popup menu;
    // the window runs them while it is shown.
    void SetCommands(QAction* Remove, QAction* ShowStatus, QMenu* Popup);

    // The window's busy state (translated text) and its end.
    std::function<void(const std::string& Text)> OnBusy;
    std::function<void()> OnIdle;
    // The window was shown or hidden (the main window's commands follow).
    std::function<void()> OnVisibilityChanged;

    QLabel* lblTitle;
    QStackedWidget* pcSteps;
    QWidget* tsSelectSource;
    QWidget* tsLog;
    QWidget* tsIBDatabase;
    QWidget* tsTDB;
    QWidget* tsCSV;
    QWidget* tsDBConf;
    QWidget* tsReading;
    QWidget* tsSentences;
    QWidget* tsCheckingForConflicts;
    QWidget* tsNoConflicts;
    QWidget* tsConflicts;
    QWidget* tsImporting;
    QWidget* tsFinish;
    QRadioButton* rbTranslationDatabase;
    QRadioButton* rbCSVFile;
    QRadioButton* rbLogFile;
    QRadioButton* rbInterBaseDatabase;
    QLineEdit* edtLogFile;
    QLineEdit* edtIBDatabase;
    QLineEdit* edtTDB;
    QLineEdit* edtCSV;
    QPushButton* btnSelectLogFile;
    QPushButton* btnSelectIBDatabase;
    QPushButton* btnSelectTDB;
    QPushButton* btnSelectCSV;
    QLineEdit* edtDelimiter;
    QLineEdit* edtQuoteChar;
    TDBConfFrame* DBConfFrame;
    gui::TGrid* cxgSentences;
    gui::TGridBandedTableView* cxgSentencesBandedTableView;
    QCheckBox* cbPreferOriginalTranslations;
    QCheckBox* cbOnlyTranslations;
    QCheckBox* cbCollectUnimported;
    QTreeWidget* cxgConflictsTableView;
    QProgressBar* pbProgress;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;

protected:
    // Closing answers OK on the last page only; otherwise what was read is dropped.
    void done(int Result) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* PageWidget(TImportPage Page) const;
    // Shows the wizard's page with its title and buttons.
    void ShowPage();
    void ShowFields();
    void PassFields();
    void EnableWizardButtons(bool Enabled);
    void ChooseFile(QLineEdit* Edit, const std::string& Filter);
    // The sentences grid and the conflict grid rebuilt from the session.
    void ShowSentences();
    void ShowConflicts();
    void ShowConflictChecks();
    void LayoutBands();

    IEditorDialogs& FDialogs;
    TGlobalsForm* FGlobals;
    TImportTranslationsWizard FWizard;
    QStandardItemModel* FSentences;
    QAction* FRemoveSentences = nullptr;
    QAction* FShowStatusColumnsAction = nullptr;
    QMenu* FPopup = nullptr;
    int64_t FProgressScale = 1;
    int64_t FProgressValue = 0;
    bool FShowStatusColumns = true;
    bool FShowing = false;
};

// The wizard of the run, set by the program at start-up (nil before and after).
extern TImportTranslationsForm* GImportTranslationsForm;
