// The window of a translation-database document: the translation grid over
// the document's model, with the statistics bar below. The model is the only
// writer of the database; the grid and the statistics are its views. The
// window saves in the database's text format or as a CSV table, adds and
// removes languages with the region dialogs, runs the similar-sentences
// wizard and hands the main window's commands to the grid.
#pragma once

#include "MDIChildForm.h"
#include "TDBModel.h"
#include "TDBStatistics.h"

#include <functional>
#include <memory>

class IEditorDialogs;
class QLabel;
class QStatusBar;
class TGlobalsForm;
class TMainController;
class TTDBGridFrame;

class TTDBStatisticsFrame : public QWidget, public ITDBView {
    Q_OBJECT
public:
    explicit TTDBStatisticsFrame(QWidget* Parent = nullptr);
    void SetModel(TTDBModel* Model);
    TTDBStatistics& Statistics() { return FStatistics; }
    QString PanelText(int Index) const;

    // ITDBView: the counts follow the model.
    void SentencesAdded(TTDBChangeSource S, TkelSentencesItem* I) override { FStatistics.SentencesAdded(S, I); }
    void SentencesRemoving(TTDBChangeSource S, TkelSentencesItem* I) override { FStatistics.SentencesRemoving(S, I); }
    void SentencesReplacing(TTDBChangeSource S, TkelSentencesItem* O, TkelSentencesItem* N) override
    {
        FStatistics.SentencesReplacing(S, O, N);
    }
    void RegionAdded(TTDBChangeSource S, TkelSupportedRegion* R) override { FStatistics.RegionAdded(S, R); }
    void RegionRemoving(TTDBChangeSource S, TkelSupportedRegion* R) override { FStatistics.RegionRemoving(S, R); }
    void BaseRegionChanged(TTDBChangeSource S, TkelSupportedRegion* R) override { FStatistics.BaseRegionChanged(S, R); }
    void Saving(TTDBChangeSource S) override { FStatistics.Saving(S); }
    void Reload(TTDBChangeSource S) override { FStatistics.Reload(S); }

    QStatusBar* dxStatusBar;
    // Room for every panel's text side by side, however wide the bar is now.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void ShowPanels();
    void LayoutPanels();
    // The width of a panel's text with its margins.
    static int TextWidth(const QLabel* Panel);
    // The bar's own margins and the gaps between its panels.
    int BarChrome() const;
    TTDBStatistics FStatistics;
    static constexpr int kPanelCount = 6;
    QLabel* FPanels[kPanelCount];
};

class TTDBForm : public TMDIChildForm {
    Q_OBJECT
public:
    // Globals holds the grid styles (may be nil).
    TTDBForm(TMainController& Controller, IEditorDialogs& Dialogs, TGlobalsForm* Globals, QWidget* Parent = nullptr);
    ~TTDBForm() override;

    // Opens FileName with Database (read by the caller; the model holds it),
    // or, with neither, starts a new database (en_US and nl_NL).
    void Init(const std::string& FileName, TTDBEx* Database);

    bool DoSave(const std::string& FileName) override;
    void BeforeClose() override;
    void SetUIEnabled(bool Enabled) override;
    bool ExecuteCommand(const std::string& Action) override;
    bool CommandEnabled(const std::string& Action) const override;

    // The language commands.
    void actTranslationAddLanguageExecute();
    void actTranslationRemoveLanguageExecute();
    // The import-translations wizard into this window's database; the
    // sentences it did not import go to a new window when the user chose so.
    void actTranslationImportExecute();
    // The similar-sentences wizard; the window counts as modified afterwards.
    void FilterSimilar();
    // The find dialog's region list from this window's regions.
    void UpdateFindDialog();
    void RefreshFindDialog();
    // The region list again when the find dialog shows this window's.
    void RefreshFindDialogRegions();
    bool SearchText();
    bool ReplaceText(bool All);

    TTDBModel* Model() const { return FModel.get(); }
    TTDBStatisticsFrame* TDBStatisticsFrame;
    TTDBGridFrame* TDBGridFrame;

private:
    TMainController& FController;
    IEditorDialogs& FDialogs;
    TGlobalsForm* FGlobals;
    std::unique_ptr<TTDBModel> FModel;
};

struct TDocumentKinds;

// Fills the translation-database kinds of Kinds (open .tdb, open CSV, new)
// unless the caller brought its own. Window makes, initialises and shows a
// window for a file name and a database read by the caller (or neither).
// Opening a CSV table asks for its characters first (cancelled: nothing
// opens), says why a damaged table cannot be read, and names the lines it
// passed over.
void AddTranslationDocumentKinds(TDocumentKinds& Kinds, IEditorDialogs& Dialogs,
                                 std::function<TTDBForm*(const std::string& FileName, TTDBEx* Database)> Window);
