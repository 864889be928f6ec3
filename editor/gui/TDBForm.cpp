/*
 * Shows a translation-database document: the form owns the model, the grid frame and the
 * statistics bar, and registers both frames as the model's views, so every change made through the
 * model reaches them. The main window sends its commands to ExecuteCommand, which sends each one
 * by action name to the grid, the grid frame or one of the language, import and similar-sentences
 * dialogs; CommandEnabled answers the main window's enable queries. There is one find dialog for
 * the whole run, and its region list belongs to whichever window's Caption is stored in its
 * DocumentName. AddTranslationDocumentKinds fills the callbacks that open a .tdb file, open a CSV
 * table and start a new database, each through a caller-supplied window factory.
 */
#include "TDBForm.h"

#include "EdDialogs.h"
#include "EdFileNames.h"
#include "EdGlobals.h"
#include "EdMainController.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "EdSettings.h"
#include "ImportTranslationsForm.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "RegionDialogs.h"
#include "SysUtils.h"
#include "TDBDialogs.h"
#include "TDBGridFrame.h"
#include "kelQtComponent.h"
#include "kelTranslate.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- statistics

TTDBStatisticsFrame::TTDBStatisticsFrame(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("TDBStatisticsFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dxStatusBar = new QStatusBar(this);
    dxStatusBar->setObjectName("dxStatusBar");
    dxStatusBar->setSizeGripEnabled(false);
    // Each of the kPanelCount labels is added to the bar in array order, so the text at index i of
    // PanelTexts lands in panel i.
    for (QLabel*& panel : FPanels) {
        panel = new QLabel(dxStatusBar);
        dxStatusBar->addWidget(panel);
    }
    layout->addWidget(dxStatusBar);
    // The frame has a fixed height of 20, so the form's layout gives all spare height to the grid.
    setFixedHeight(20);
    // Whenever the statistics object calls OnShow, the panel texts are rewritten and the panels
    // are laid out again.
    FStatistics.OnShow = [this] { ShowPanels(); };
}

void TTDBStatisticsFrame::SetModel(TTDBModel* Model)
{
    FStatistics.SetModel(Model);
}

QString TTDBStatisticsFrame::PanelText(int Index) const
{
    // Index is not checked; the caller keeps it in 0..kPanelCount-1.
    return FPanels[Index]->text();
}

void TTDBStatisticsFrame::ShowPanels()
{
    // Each returned text goes to the panel with the same index. Panels past the end of the
    // returned list keep the text they had.
    const auto texts = FStatistics.PanelTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        FPanels[i]->setText(Q(texts[i]));
    // Panel widths depend on the texts, so a new text needs a new layout.
    LayoutPanels();
}

void TTDBStatisticsFrame::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The room for the panels depends on the bar's width, so the layout is worked out again after
    // every resize.
    LayoutPanels();
}

int TTDBStatisticsFrame::TextWidth(const QLabel* Panel)
{
    // The label's left and right contents margins, plus its margin() on both sides.
    const int margins = Panel->contentsMargins().left() + Panel->contentsMargins().right() + 2 * Panel->margin();
    return Panel->fontMetrics().horizontalAdvance(Panel->text()) + margins;
}

int TTDBStatisticsFrame::BarChrome() const
{
    const QLayout* layout = dxStatusBar->layout();
    if (!layout)
        return 0;
    // The layout's left and right margins plus one spacing between each pair of the six panels.
    // With margins of 2 and 2 and a spacing of 4, this gives 4 + 5 * 4 = 24.
    return layout->contentsMargins().left() + layout->contentsMargins().right() +
           (kPanelCount - 1) * layout->spacing();
}

QSize TTDBStatisticsFrame::minimumSizeHint() const
{
    int width = BarChrome();
    for (const QLabel* panel : FPanels)
        width += TextWidth(panel);
    // The sum of the chrome and every panel's text width, so all six texts can sit side by side.
    // The height stays as it is now.
    return QSize(width, height());
}

// Every panel takes an equal share of the bar, less one pixel, and at least
// the width of its text: the panels whose texts are wider than the share keep
// their text's width and the others share what is left, so that the panels
// never reach past the bar while the bar is as wide as minimumSizeHint.
void TTDBStatisticsFrame::LayoutPanels()
{
    constexpr int kPanels = kPanelCount;
    const int room = dxStatusBar->width() - BarChrome();
    int texts[kPanels];
    bool wide[kPanels] = {};
    for (int i = 0; i < kPanels; ++i)
        texts[i] = TextWidth(FPanels[i]);
    // Worked example: room is 600 and the texts are 50, 50, 50, 50, 50 and 300. In the first pass
    // share is 600/6-1 = 99, so the 300 panel becomes wide. In the second pass left is 300 and
    // share is 300/5-1 = 59; no other text is wider, so the loop stops. The widths are 5*59 + 300
    // = 595, which is at most 600.
    int share = 0;
    // Each pass that sets changed marks at least one more panel as wide, so the loop ends after at
    // most kPanelCount + 1 passes.
    for (bool changed = true; changed;) {
        changed = false;
        int left = room;
        int sharing = 0;
        for (int i = 0; i < kPanels; ++i) {
            if (wide[i])
                left -= texts[i];
            else
                ++sharing;
        }
        // When every panel is wide, sharing is 0 and share is set to 0 instead of dividing by
        // zero.
        share = sharing > 0 ? left / sharing - 1 : 0;
        for (int i = 0; i < kPanels; ++i)
            if (!wide[i] && texts[i] > share)
                changed = wide[i] = true;
    }
    for (int i = 0; i < kPanels; ++i)
        FPanels[i]->setFixedWidth(std::max(wide[i] ? texts[i] : share, 0));
}

// ---------------------------------------------------------------- window

TTDBForm::TTDBForm(TMainController& Controller, IEditorDialogs& Dialogs, TGlobalsForm* Globals, QWidget* Parent)
    : TMDIChildForm(Controller, dkTranslationDatabase, Parent),
      FController(Controller),
      FDialogs(Dialogs),
      FGlobals(Globals)
{
    setObjectName("TDBForm");
    setWindowTitle(Q(Tr("Translation Database")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TDBGridFrame = new TTDBGridFrame(this);
    // The grid frame runs its field chooser through the same modal-dialog service as this window.
    TDBGridFrame->Dialogs = &FDialogs;
    // Busy and idle reports from the grid go to the main controller.
    TDBGridFrame->OnBusy = [this](const std::string& Text) { FController.SetBusy(Text); };
    TDBGridFrame->OnIdle = [this] { FController.SetIdle(); };
    // The lambda asks for the shared find dialog without giving a parent and closes it only when
    // one is returned.
    TDBGridFrame->OnCloseFindDialog = [] {
        if (TFindReplaceForm* find = FindReplaceForm())
            find->close();
    };
    // A stretch factor of 1 makes the grid take all spare height, because the statistics bar has a
    // fixed height.
    layout->addWidget(TDBGridFrame, 1);
    TDBStatisticsFrame = new TTDBStatisticsFrame(this);
    layout->addWidget(TDBStatisticsFrame);
    resize(640, 420);
}

TTDBForm::~TTDBForm()
{
    // The model stops notifying the frames before they are deleted below.
    if (FModel)
        FModel->ClearViews();
    // When the find dialog lists this window's regions, its entries point at regions of the model
    // that is about to be freed. Clearing the list and the owner name stops the dialog from
    // keeping those pointers.
    if (TFindReplaceForm* find = FindReplaceForm(); find && find->DocumentName == Caption()) {
        find->ClearRegions();
        find->DocumentName.clear();
    }
    // The frames read the model: they go first.
    delete TDBGridFrame;
    delete TDBStatisticsFrame;
    // The model goes last, after nothing reads it any more.
    FModel.reset();
}

void TTDBForm::Init(const std::string& FileName, TTDBEx* Database)
{
    TMDIChildForm::Init(FileName);
    // The translator renders the window's strings in the user's language, when there is a
    // translator.
    if (GTranslator)
        GTranslator->Translate(QtComponent(this));
    // The model gets the file name, this window and the database, which the caller has already
    // read.
    FModel = std::make_unique<TTDBModel>(FileName, this, Database);
    // Both frames get the model before they are registered as its views, so the first notification
    // finds them ready.
    TDBStatisticsFrame->SetModel(FModel.get());
    TDBGridFrame->SetModel(FModel.get(), FGlobals);
    FModel->AddView(TDBStatisticsFrame);
    FModel->AddView(&TDBGridFrame->Grid());
    // A document that has just been opened or made is unmodified.
    Modified = false;
}

bool TTDBForm::DoSave(const std::string& FileName)
{
    // The busy state lasts until DoSave returns, whichever return is taken.
    TMainController::TBusyScope busy(FController,
                                     rtl::Format(Tr("Saving translation database '%s'..."), {FileName}));
    // The extension is compared with ".csv" by exact string equality. Any other extension saves in
    // the database's own format, with no dialog.
    if (ed::ExtractFileExt(FileName) != ".csv") {
        FModel->Save(csDocument, FileName);
        return true;
    }
    TCSVConfigForm dialog(this);
    if (GTranslator)
        GTranslator->Translate(QtComponent(&dialog));
    // The dialog starts with the characters the model holds, which for a table opened from CSV are
    // the ones it was read with.
    dialog.SetValues(FModel->Delimiter(), FModel->QuoteChar());
    // Cancelling the dialog returns false, and nothing is written.
    if (FDialogs.ExecModal(dialog) != QDialog::Accepted)
        return false;
    FModel->SaveToCSV(csDocument, FileName, dialog.Delimiter, dialog.QuoteChar);
    return true;
}

void TTDBForm::BeforeClose()
{
    FModel->NotifyClosing(csDocument);
}

void TTDBForm::SetUIEnabled(bool Enabled)
{
    TDBGridFrame->setEnabled(Enabled);
    TDBStatisticsFrame->setEnabled(Enabled);
    // The grid's table view is enabled or disabled together with the frames.
    TDBGridFrame->Site()->setEnabled(Enabled);
    // When the window is enabled again, the keyboard focus goes back to the table.
    if (Enabled)
        TDBGridFrame->Site()->setFocus();
}

// ---------------------------------------------------------------- languages

void TTDBForm::actTranslationAddLanguageExecute()
{
    // Commits any open cell edit before the region set can change under it.
    TDBGridFrame->PostEdit();
    TAddRegionForm* dialog = GRegionDialogs.AddRegion;
    // The command does nothing unless both the shared dialog and the modal-dialog seam exist.
    if (!dialog || !GRegionDialogs.Seam)
        return;
    // The dialog reads the model's region set while it runs. The pointer is cleared afterwards, so
    // the dialog never keeps it between runs.
    dialog->Regions = FModel->SupportedRegions();
    const int result = GRegionDialogs.Seam->ExecModal(*dialog);
    dialog->Regions = nullptr;
    if (result == QDialog::Accepted)
        FModel->AddRegion(csAddLanguage, dialog->SelectedLanguageCode(), dialog->SelectedCountryCode());
    // The find dialog's region list is rebuilt whether or not a region was added.
    UpdateFindDialog();
}

void TTDBForm::actTranslationRemoveLanguageExecute()
{
    TDBGridFrame->PostEdit();
    TRemoveRegionForm* dialog = GRegionDialogs.RemoveRegion;
    if (!dialog || !GRegionDialogs.Seam)
        return;
    // Regions whose Index is 0 are never offered for removal. The owned set holds the regions that
    // are offered.
    rtl::Owned<TkelNameOrderedSet> offered(rtl::New<TkelNameOrderedSet>());
    TkelSupportedRegionSet* regions = FModel->SupportedRegions();
    for (int32_t i = 0; i < regions->GetSize(); ++i)
        if (rtl::As<TkelSupportedRegion>(regions->GetElement(i))->Index != 0)
            offered->Add(regions->GetElement(i));
    dialog->Prepare(offered.Get());
    if (GRegionDialogs.Seam->ExecModal(*dialog) == QDialog::Accepted) {
        // Each chosen item is mapped back to the model's own region with FindRegion before it is
        // removed.
        for (int32_t i = 0; i < dialog->Chosen->GetSize(); ++i)
            FModel->RemoveRegion(csRemoveLanguage,
                                 FModel->FindRegion(rtl::As<TkelRegionItem>(dialog->Chosen->GetElement(i))));
    }
    // The dialog lets go of the regions, so that removed ones die now.
    dialog->Chosen->RemoveAll();
    dialog->Regions = nullptr;
    // The find dialog's region list is rebuilt after the dialog closes, whatever the outcome.
    UpdateFindDialog();
}

void TTDBForm::actTranslationImportExecute()
{
    TDBGridFrame->PostEdit();
    TImportTranslationsForm* wizard = GImportTranslationsForm;
    // Without the shared wizard, the command does nothing.
    if (!wizard)
        return;
    wizard->SetModel(FModel.get());
    // When the wizard is cancelled, there is no reload and the focus does not move.
    if (FDialogs.ExecModal(*wizard) != QDialog::Accepted)
        return;
    TMainController::TBusyScope busy(FController, Tr("Importing sentences in current translation database..."));
    // Unimported sentences are collected only when the wizard had both options set and a
    // new-database kind is registered.
    if (wizard->OnlyTranslations() && wizard->CollectUnimported() && FController.Kinds().NewTDB) {
        // The new window's caption is the translated word "Untitled", then the controller's next
        // number, then ".tdb", for example "Untitled3.tdb".
        TDocumentController* window = FController.Kinds().NewTDB(
            Tr("Untitled") + std::to_string(FController.NextUntitledNumber()) + ".tdb");
        // The sentences are copied only when the new window really is a translation-database form.
        if (auto* collected = dynamic_cast<TTDBForm*>(window))
            CollectUnimported(*wizard->Session(), *collected->Model());
    }
    // The wizard changed the database with csImport, which the grid leaves
    // alone until this reload.
    FModel->Reload(csImport);
    // After the reload, the grid moves to the first untranslated sentence.
    TDBGridFrame->Grid().GoToFirstUntranslated();
}

void TTDBForm::FilterSimilar()
{
    TDBGridFrame->PostEdit();
    // The wizard is a local object, so a new one is made and destroyed for each run.
    TSimilarForm wizard(this);
    if (GTranslator)
        GTranslator->Translate(QtComponent(&wizard));
    wizard.OnBusy = [this](const std::string& Text) { FController.SetBusy(Text); };
    wizard.OnIdle = [this] { FController.SetIdle(); };
    wizard.SetModel(FModel.get());
    // The dialog's result is not checked.
    FDialogs.ExecModal(wizard);
    Modified = true;
}

// ---------------------------------------------------------------- find and replace

void TTDBForm::UpdateFindDialog()
{
    // The first call makes the shared dialog with this window's top-level widget as its parent.
    TFindReplaceForm* find = FindReplaceForm(window());
    if (!find)
        return;
    // OnCommand is set once, by the first window that updates the dialog. Later windows reuse the
    // lambda, which captures only the main window.
    if (!find->OnCommand) {
        // The dialog's buttons stand for the main window's commands, run
        // after the update pass that enables them.
        auto* main = qobject_cast<TMainForm*>(window());
        find->OnCommand = [main](const std::string& Action) {
            // When the top-level widget is not a TMainForm, the dialog's buttons do nothing.
            if (!main)
                return;
            main->UpdateActions();
            if (QAction* action = main->Action(Action))
                action->trigger();
        };
    }
    // Storing the caption marks the region list as belonging to this window. RefreshFindDialog and
    // the destructor compare against it.
    find->DocumentName = Caption();
    // The list is rebuilt from scratch, so regions that were removed disappear and regions that
    // were added appear.
    find->ClearRegions();
    TkelSupportedRegionSet* regions = FModel->SupportedRegions();
    for (int32_t i = 0; i < regions->GetSize(); ++i)
        find->AddRegion(rtl::As<TkelSupportedRegion>(regions->GetElement(i)));
}

void TTDBForm::RefreshFindDialog()
{
    TFindReplaceForm* find = FindReplaceForm();
    // The list is rebuilt only when the dialog does not exist yet or lists another window's
    // regions.
    if (!find || find->DocumentName != Caption())
        UpdateFindDialog();
}

void TTDBForm::RefreshFindDialogRegions()
{
    TFindReplaceForm* find = FindReplaceForm();
    // The list is rebuilt only when it is this window's list; another window's list is left alone.
    if (find && find->DocumentName == Caption())
        UpdateFindDialog();
}

bool TTDBForm::SearchText()
{
    TFindReplaceForm* find = FindReplaceForm();
    // An empty find text returns false without searching.
    if (!find || find->GetFindText().empty())
        return false;
    return TDBGridFrame->Grid().SearchText(find->GetFindText(), *find->GetOptions());
}

bool TTDBForm::ReplaceText(bool All)
{
    TFindReplaceForm* find = FindReplaceForm();
    if (!find || find->GetFindText().empty())
        return false;
    // The open cell edit is committed first, so the replace sees the text the user typed.
    TDBGridFrame->PostEdit();
    // Replacing is refused while a grid filter is active. Catalogue message 100119 is shown and
    // false is returned.
    if (TDBGridFrame->Grid().IsFilterActive()) {
        GMessages->ShowMessage(100119, "TMainForm.actEditReplaceExecute");
        return false;
    }
    TkelTDBSearchOptions* options = find->GetOptions();
    // The flag is set on the options every time before the replace, so a Replace after a Replace
    // All sends false.
    options->ReplaceAll = All;
    return TDBGridFrame->Grid().ReplaceText(find->GetFindText(), find->GetReplaceText(), *options);
}

// ---------------------------------------------------------------- commands

namespace {

// The commands of the grid's bands, on the region under the band pop-up.
bool BandCommand(TTDBGridFrame& Frame, const std::string& Action)
{
    TTDBGrid& grid = Frame.Grid();
    // PopupRegion is the band under the open band menu or, when there is none, the region of the
    // focused column.
    TkelSupportedRegion* region = Frame.PopupRegion();
    if (Action == "actTDBPopupSetAsBaseRegion")
        grid.SetBaseRegion(region);
    else if (Action == "actTDBPopupRegionRemove")
        grid.RemoveRegion(region);
    else if (Action == "actTDBPopupRegionHide")
        grid.HideRegion(region);
    else if (Action == "actTDBPopupRegionReadOnly")
        grid.ToggleReadOnly(region);
    else if (Action == "actTDBPopupFieldChooser")
        Frame.ShowFieldChooser();
    else
        return false;
    return true;
}

}  // namespace

bool TTDBForm::ExecuteCommand(const std::string& Action)
{
    TTDBGrid& grid = TDBGridFrame->Grid();
    const std::string statusPrefix = "actTDBPopupSetSpecificStatus:";
    const std::string letterPrefix = "actAlfabet";
    // rfind at position 0 is a prefix test. "actTDBPopupSetSpecificStatus:Translated" passes
    // "Translated" to the grid.
    if (Action.rfind(statusPrefix, 0) == 0) {
        grid.SetSpecificStatus(Action.substr(statusPrefix.size()));
        return true;
    }
    // The action must be exactly one character longer than the prefix. "actAlfabetK" goes to the
    // letter 'K'; "actAlfabet" and "actAlfabetKL" do not match.
    if (Action.rfind(letterPrefix, 0) == 0 && Action.size() == letterPrefix.size() + 1) {
        grid.GoToLetter(Action.back());
        return true;
    }
    if (BandCommand(*TDBGridFrame, Action)) {
        // Band commands can remove or hide regions, so the find dialog's list is rebuilt when it
        // is this window's list.
        RefreshFindDialogRegions();
        return true;
    }
    if (Action == "actEditCut" || Action == "actEditCopy" || Action == "actEditPaste") {
        if (TDBGridFrame->Editing())
            return false;  // the cell editor's own
        TDBGridFrame->EditActionExecute(Action);
        return true;
    }
    if (Action == "EndEdit")
        TDBGridFrame->PostEdit();
    else if (Action == "actTranslationInsert")
        grid.InsertTranslation();
    else if (Action == "actTranslationRemove")
        grid.RemoveSelectedTranslations();
    else if (Action == "actTranslationImport")
        actTranslationImportExecute();
    else if (Action == "actTranslationAddLanguage")
        actTranslationAddLanguageExecute();
    else if (Action == "actTranslationRemoveLanguage")
        actTranslationRemoveLanguageExecute();
    else if (Action == "actTranslationSimilar")
        FilterSimilar();
    else if (Action == "actTranslationSelectAll" || Action == "actTranslationSelectNone")
        TDBGridFrame->SelectAll(Action == "actTranslationSelectAll");
    else if (Action == "actTranslationNextUntranslated")
        grid.NextUntranslated();
    else if (Action == "ApplyTranslationsFont")
        TDBGridFrame->SetFont();
    else if (Action == "actViewStatusColumns")
        grid.ShowStatusColumns(GSettings ? GSettings->ShowStatusColumns : true);
    else if (Action == "actViewImmediateEditor")
        TDBGridFrame->SetImmediateEditor(GSettings ? GSettings->ImmediateEditor : false);
    else if (Action == "actEditFind" || Action == "actEditReplace") {
        // The dialog is brought to this window's regions before it is shown. RefreshFindDialog
        // also makes the dialog when it does not exist yet.
        RefreshFindDialog();
        TFindReplaceForm* find = FindReplaceForm(window());
        if (Action == "actEditFind")
            find->SelectFindTab();
        else
            find->SelectReplaceTab();
        find->show();
        find->raise();
    } else if (Action == "actEditSearchAgain" || Action == "actEditDialogFindNext") {
        // Find Next and Search Again both make sure the dialog lists this window's regions before
        // searching.
        RefreshFindDialog();
        SearchText();
    } else if (Action == "actEditDialogReplace" || Action == "actEditDialogReplaceAll") {
        RefreshFindDialog();
        ReplaceText(Action == "actEditDialogReplaceAll");
    } else
        return false;
    return true;
}

bool TTDBForm::CommandEnabled(const std::string& Action) const
{
    if (Action == "GridFilterActive")
        return TDBGridFrame->Grid().IsFilterActive();
    if (Action == "actTranslationRemoveLanguage")
        return FModel && FModel->SupportedRegions()->GetSize() > 1;
    if (Action == "actTDBPopupStatus")
        return TDBGridFrame->Grid().StatusCommandsEnabled();
    if (Action == "actEditCut" || Action == "actEditCopy" || Action == "actEditPaste")
        return TDBGridFrame->EditActionEnabled(Action);
    // Every other action is reported as disabled by this window.
    return false;
}

// ---------------------------------------------------------------- opening

namespace {

// Makes the window for Database, holding it until the window's model holds
// it, so that a failure on the way frees it exactly once.
TDocumentController* WindowFor(const std::function<TTDBForm*(const std::string&, TTDBEx*)>& Window,
                               const std::string& FileName, TTDBEx* Database)
{
    // The extra reference keeps the database alive while Window runs.
    TObjectItemAddRef(Database);
    try {
        TDocumentController* form = Window(FileName, Database);
        // After the window is made, the model holds its own reference, so this one is dropped.
        TObjectItemRelease(Database);
        return form;
    } catch (...) {
        // If Window throws, the extra reference is dropped before the exception goes on.
        TObjectItemRelease(Database);
        throw;
    }
}

void ReportPassedLines(const std::vector<std::string>& Warnings)
{
    if (Warnings.empty())
        return;
    std::string text = Tr("Some lines of the CSV file were not read:");
    // At most 10 warnings are listed. With 13 warnings, 10 lines are shown followed by "and 3
    // more.".
    const size_t shown = std::min<size_t>(Warnings.size(), 10);
    for (size_t i = 0; i < shown; ++i)
        text.append("\n").append(Warnings[i]);
    if (Warnings.size() > shown)
        text.append("\n").append(rtl::Format(Tr("and %d more."), {static_cast<int64_t>(Warnings.size() - shown)}));
    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning, text);
}

}  // namespace

void AddTranslationDocumentKinds(TDocumentKinds& Kinds, IEditorDialogs& Dialogs,
                                 std::function<TTDBForm*(const std::string&, TTDBEx*)> Window)
{
    // If the caller set any one of the three kinds, none of them is filled.
    if (Kinds.OpenTDB || Kinds.NewTDB || Kinds.OpenCSV)
        return;
    Kinds.OpenTDB = [Window](const std::string& FileName, TkelLog* Log) -> TDocumentController* {
        // Raises when the file is no translation database.
        return WindowFor(Window, FileName, rtl::New<TTDBEx>(FileName, Log));
    };
    // Dialogs is captured by reference, so it must live as long as Kinds.
    Kinds.OpenCSV = [Window, &Dialogs](const std::string& FileName, TkelLog* Log) -> TDocumentController* {
        TCSVConfigForm dialog;
        if (GTranslator)
            GTranslator->Translate(QtComponent(&dialog));
        // The dialog starts with a comma and a double quote.
        dialog.SetValues(',', '"');
        if (Dialogs.ExecModal(dialog) != QDialog::Accepted)
            return nullptr;
        TTDBEx* database = nullptr;
        try {
            database = TTDBEx::CreateFromCSV(FileName, Log, dialog.Delimiter, dialog.QuoteChar);
        } catch (const EkelI18nDBError& e) {
            // The reason is known: say it, and try no other kind.
            rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError,
                                   GMessages->CatalogueText(100122, "TMainForm.OpenFile") + "\n\n" + e.what());
            return nullptr;
        }
        // The warnings are taken from the database before it is handed to the window.
        const std::vector<std::string> warnings = database->ReadWarnings();
        // Saving the window writes the table again, asking for its
        // characters with the ones it was read with.
        TDocumentController* form = WindowFor(Window, FileName, database);
        // The lines that were passed over are reported once the window exists.
        ReportPassedLines(warnings);
        return form;
    };
    Kinds.NewTDB = [Window](const std::string& Caption) -> TDocumentController* {
        // An empty name and no database start a new database. The caption is set afterwards
        // because there is no file name.
        TTDBForm* form = Window("", nullptr);
        form->SetCaption(Caption);
        return form;
    };
}
