/*
 * Holds the main window's logic apart from the window: the recent-files list, the command table
 * with the rule that enables each command, and TMainController. TMainController opens, creates,
 * saves and closes documents through an IMainView and the openers and creators in TDocumentKinds,
 * and as IDocumentHost it lends documents the recent list and the save dialog. ActionEnabled reads
 * a TMainState snapshot that State builds. OpenFile runs inside a TBusyScope and tries openers in
 * turn through Attempt. CloseAll, SaveAll and CloseAllDocuments walk the view's documents newest
 * first.
 */
#include "EdMainController.h"

#include "EdFileNames.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "Exceptions.h"
#include "MessageSeam.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>
#include <set>

// ---------------------------------------------------------------- recent files

void TRecentFileList::Add(const std::string& FileName)
{
    // Removing first moves an existing name to the top instead of listing it twice, so the size
    // grows only for a new name.
    Remove(FileName);
    FItems.insert(FItems.begin(), FileName);
    // With Max 8 and eight names, a ninth new name pushes the oldest off the end.
    if (FItems.size() > FMax)
        FItems.resize(FMax);
}

void TRecentFileList::Remove(const std::string& FileName)
{
    // Erases every equal entry; an absent name leaves the list unchanged.
    std::erase(FItems, FileName);
}

// ---------------------------------------------------------------- actions

namespace {

std::vector<TActionInfo> BuildActions()
{
    std::vector<TActionInfo> actions = {
        {"actFileNew", "&New", "", "File"},
        {"actFileNewTDB", "New &Translation Database", "", "File"},
        {"actFileNewRDB", "New &Region Database", "", "File"},
        {"actFileOpen", "&Open...", "", "File"},
        {"actFileRecentFiles", "", "", "File"},
        {"actFileSave", "&Save", "Ctrl+S", "File"},
        {"actFileSaveAs", "Save &As...", "", "File"},
        {"actFileSaveAll", "Save A&ll", "Ctrl+Shift+S", "File"},
        {"actFileClose", "&Close", "", "File"},
        {"actFileCloseAll", "C&lose All", "", "File"},
        {"actFileExit", "E&xit", "", "File"},
        {"actEditCut", "Cu&t", "Ctrl+X", "Edit"},
        {"actEditCopy", "&Copy", "Ctrl+C", "Edit"},
        {"actEditPaste", "&Paste", "Ctrl+V", "Edit"},
        {"actEditFind", "&Find...", "Ctrl+F", "Edit"},
        {"actEditReplace", "&Replace...", "Ctrl+H", "Edit"},
        {"actEditSearchAgain", "Search &Again", "F3", "Edit"},
        {"actEditDialogFindNext", "&Find Next", "", "Edit"},
        {"actEditDialogReplace", "&Replace", "", "Edit"},
        {"actEditDialogReplaceAll", "Replace &All", "", "Edit"},
        {"actEditPreferences", "Pre&ferences", "Ctrl+P", "Edit"},
        {"actToolsTranslateDB", "&Translate Database...", "", "Tools"},
        {"actToolsCharacterMap", "&Character Map...", "", "Tools"},
        {"actTranslationInsert", "&Insert", "Ins", "Translation"},
        {"actTranslationRemove", "&Remove", "Ctrl+D", "Translation"},
        {"actTranslationImport", "I&mport...", "Ctrl+Alt+I", "Translation"},
        {"actTranslationAddLanguage", "Add &Language...", "", "Translation"},
        {"actTranslationRemoveLanguage", "R&emove Language...", "", "Translation"},
        {"actTranslationSimilar", "&Filter Similar...", "", "Translation"},
        {"actTranslationSelectAll", "&Select All", "Ctrl+A", "Translation"},
        {"actTranslationSelectNone", "Sele&ct None", "Ctrl+Shift+A", "Translation"},
        {"actTranslationNextUntranslated", "Go To &Next Untranslated Sentence", "Ctrl+Space", "Translation"},
        {"actTranslationSelectFont", "Select &Font...", "", "Translation"},
        {"actViewStatusColumns", "Show &Status Columns", "", "View"},
        {"actViewImmediateEditor", "&Immediate Editor", "", "View"},
        {"actRegionImport", "I&mport...", "", "Region"},
        {"actRegionAdd", "&Add...", "", "Region"},
        {"actRegionRemove", "&Remove...", "", "Region"},
        {"actTDBPopupRegionReadOnly", "Read &Only", "", "TDB"},
        {"actTDBPopupRegionRemove", "&Remove Region", "", "TDB"},
        {"actTDBPopupSetAsBaseRegion", "&Set as Base Region", "", "TDB"},
        {"actTDBPopupFieldChooser", "&Field Chooser...", "", "TDB"},
        {"actTDBPopupRegionHide", "&Hide Region", "", "TDB"},
        {"actTDBPopupStatus", "&Status", "", "TDB"},
        {"actRDBRegionAddSupportedTimeZone", "&Add", "", "RDB"},
        {"actRDBRegionPopupRemoveSelectedTimeZone", "Remove", "", "RDB"},
        {"actRDBTimeZonePopupAddDSTChange", "&Add DST period", "", "RDB"},
        {"actRDBTimeZonePopupRemoveDSTChange", "&Remove DST Period", "", "RDB"},
        {"actRDBTimeZoneAddTimeZone", "&Add...", "", "RDB"},
        {"actRDBTimeZoneRemoveTimeZone", "&Remove...", "", "RDB"},
        {"actImportTranslationsPopupSentencesRemoveSentences", "&Remove Sentences", "Ctrl+D",
         "ImportTranslationsPopupSentences"},
        {"actImportTranslationsPopupSentencesShowStatusColumns", "&Show Status Columns", "",
         "ImportTranslationsPopupSentences"},
        {"actWindowCascade", "&Cascade", "", "Window"},
        {"actWindowTileHorizontal", "Tile &Horizontally", "", "Window"},
        {"actWindowTileVertical", "Tile &Vertically", "", "Window"},
        {"actWindowMinimizeAll", "&Minimize All", "", "Window"},
        {"actWindowArrange", "&Arrange", "", "Window"},
        {"actHelpAbout", "&About...", "F1", "Help"},
    };
    // The 26 letter commands are generated: the name is "actAlfabet" plus the letter, the caption
    // is the letter, and the category is "Alfabet", which ActionEnabled ties to a translation
    // database.
    static const char* const kLetters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                             "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const kNames[26] = {
        "actAlfabetA", "actAlfabetB", "actAlfabetC", "actAlfabetD", "actAlfabetE", "actAlfabetF", "actAlfabetG",
        "actAlfabetH", "actAlfabetI", "actAlfabetJ", "actAlfabetK", "actAlfabetL", "actAlfabetM", "actAlfabetN",
        "actAlfabetO", "actAlfabetP", "actAlfabetQ", "actAlfabetR", "actAlfabetS", "actAlfabetT", "actAlfabetU",
        "actAlfabetV", "actAlfabetW", "actAlfabetX", "actAlfabetY", "actAlfabetZ"};
    for (int i = 0; i < 26; ++i)
        actions.push_back({kNames[i], kLetters[i], "", "Alfabet"});
    return actions;
}

bool In(const std::string& Name, std::initializer_list<const char*> Names)
{
    return std::any_of(Names.begin(), Names.end(), [&](const char* n) { return Name == n; });
}

bool ActiveCommandEnabled(const std::string& Name, const TMainState& State)
{
    // False without an active window; otherwise the window decides through CommandEnabled.
    return State.Active && State.Active->CommandEnabled(Name);
}

}  // namespace

const std::vector<TActionInfo>& MainActions()
{
    // Built once on the first call; the pointers FindMainAction returns point into it and stay
    // valid while the program runs.
    static const std::vector<TActionInfo> actions = BuildActions();
    return actions;
}

const TActionInfo* FindMainAction(const std::string& Name)
{
    for (const TActionInfo& action : MainActions())
        if (Name == action.Name)
            return &action;
    return nullptr;
}

bool ActionVisible(const std::string& Name)
{
    return Name != "actToolsCharacterMap";
}

bool ActionEnabled(const std::string& Name, const TMainState& State)
{
    if (!ActionVisible(Name))
        return false;
    // An untitled document counts as savable even when unmodified, since Save then goes to SaveAs.
    if (Name == "actFileSave")
        return State.Active && (State.Active->Modified || State.Active->FileName().empty());
    if (In(Name, {"actFileSaveAs", "actFileClose", "actFileCloseAll", "actWindowCascade", "actWindowTileHorizontal",
                  "actWindowTileVertical", "actWindowMinimizeAll", "actWindowArrange"}))
        return State.HasDocuments;
    if (Name == "actFileSaveAll")
        return State.AnyModified;
    // Find-again and the find dialog's buttons also need search text, whereas actEditFind and
    // actEditReplace need only the window kind, checked below.
    if (In(Name, {"actEditSearchAgain", "actEditDialogFindNext", "actEditDialogReplace", "actEditDialogReplaceAll"}))
        return State.IsTDB() && !State.FindTextEmpty;
    // Handed to the active window of the matching kind.
    if (In(Name, {"actEditCut", "actEditCopy", "actEditPaste", "actTranslationRemoveLanguage", "actTDBPopupStatus"}))
        return State.IsTDB() && ActiveCommandEnabled(Name, State);
    // These names also belong to the Region or RDB category, so they must be caught here, before
    // the category rule, to add the window's own check; the same holds for the TDB list above.
    if (In(Name, {"actRegionRemove", "actRDBRegionPopupRemoveSelectedTimeZone", "actRDBTimeZonePopupRemoveDSTChange",
                  "actRDBTimeZoneRemoveTimeZone"}))
        return State.IsRDB() && ActiveCommandEnabled(Name, State);
    // These depend only on the import wizard being shown, not on any document.
    if (In(Name, {"actImportTranslationsPopupSentencesRemoveSentences",
                  "actImportTranslationsPopupSentencesShowStatusColumns"}))
        return State.ImportWizardVisible;
    const TActionInfo* info = FindMainAction(Name);
    const std::string category = info ? info->Category : "";
    // Category fallback. A name missing from the table gets an empty category and, like the File,
    // Tools and Help commands not named above, ends up enabled.
    if (category == "Translation" || category == "Alfabet" || category == "TDB" ||
        In(Name, {"actEditFind", "actEditReplace"}))
        return State.IsTDB();
    if (category == "Region" || category == "RDB")
        return State.IsRDB();
    return true;
}

// ---------------------------------------------------------------- controller

TMainController::TMainController(IMainView& View, TDocumentKinds Kinds) : FView(View), FKinds(std::move(Kinds)) {}

void TMainController::AddRecentFile(const std::string& FileName)
{
    FRecentFiles.Add(FileName);
}

void TMainController::RemoveRecentFile(const std::string& FileName)
{
    FRecentFiles.Remove(FileName);
}

bool TMainController::ExecuteSaveDialog(TSaveDialog& Dialog)
{
    // Without a SaveDialog set, every save dialog counts as cancelled, so SaveAs answers false.
    return SaveDialog && SaveDialog(Dialog);
}

void TMainController::LoadRecentFiles(const std::vector<std::string>& Names)
{
    FRecentFiles.Clear();
    // Adding in reverse puts Names[0] on top: ["a","b","c"] adds c, b, a and lists a, b, c. With
    // more names than the maximum, the first Max names survive.
    for (auto name = Names.rbegin(); name != Names.rend(); ++name)
        FRecentFiles.Add(*name);
}

void TMainController::SetBusy(const std::string& Text)
{
    // SetIdle undoes these steps in reverse order. Calls are not counted, so a nested busy scope
    // ends the busy state when it leaves.
    FBusy = true;
    FView.ShowBusy(true, Text);
    for (TDocumentController* document : FView.Documents())
        document->SetUIEnabled(false);
}

void TMainController::SetIdle()
{
    for (TDocumentController* document : FView.Documents())
        document->SetUIEnabled(true);
    FView.ShowBusy(false, "");
    FBusy = false;
}

TMainState TMainController::State(bool FindTextEmpty, bool ImportWizardVisible) const
{
    TMainState state;
    std::vector<TDocumentController*> documents = FView.Documents();
    state.HasDocuments = !documents.empty();
    // A snapshot: later changes in the view are not seen until State is called again.
    state.AnyModified = std::any_of(documents.begin(), documents.end(), [](auto* d) { return d->Modified; });
    state.Active = FView.ActiveDocument();
    state.FindTextEmpty = FindTextEmpty;
    state.ImportWizardVisible = ImportWizardVisible;
    return state;
}

TOpenOutcome TMainController::Attempt(const TDocumentKinds::TOpener& Opener, const std::string& FileName,
                                      TkelLog* Log)
{
    // An empty opener means the kind is not built in, and it is not called.
    if (!Opener)
        return TOpenOutcome::Unavailable;
    try {
        TDocumentController* document = Opener(FileName, Log);
        if (!document)
            return TOpenOutcome::Cancelled;
        document->SetCaption(FileName);
        return TOpenOutcome::Opened;
    } catch (const rtl::Exception&) {
        return TOpenOutcome::Failed;
    }
}

void TMainController::ReportUnavailable(const std::string& What)
{
    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtInformation,
                           rtl::Format(Tr("This version of Verbatix cannot work with %s: that kind of document is not available yet."), {What}));
}

// The open dispatcher. The extension as written (case-sensitive) picks the
// first attempt, made with the log; a file that it did not open, and was not
// cancelled, is then tried silently (no log) as a translation database and as
// a region database, skipping the kind already tried.
void TMainController::OpenFile(const std::string& FileName)
{
    // A missing file also leaves the recent list, so a stale menu entry is dropped.
    if (!ed::FileExists(FileName)) {
        RemoveRecentFile(FileName);
        GMessages->ShowMessage(100003, "TMainForm.OpenFile", {FileName});
        return;
    }
    // The scope covers every return below, the early ones included, and disables every document's
    // UI while openers run.
    TBusyScope busy(*this, rtl::Format(Tr("Opening file '%s'..."), {FileName}));
    for (TDocumentController* document : FView.Documents()) {
        // An already open file is brought forward instead of being opened twice; names must match
        // exactly.
        if (document->FileName() == FileName) {
            FView.ShowDocument(document);
            return;
        }
    }
    const std::string ext = ed::ExtractFileExt(FileName);
    std::set<TOpenOutcome> outcomes;
    // Starting at Failed lets the fallbacks run when no extension matched: "x.txt" tries TDB and
    // then RDB, both silently.
    TOpenOutcome outcome = TOpenOutcome::Failed;
    auto attempt = [&](const TDocumentKinds::TOpener& Opener, TkelLog* Log) {
        outcome = Attempt(Opener, FileName, Log);
        outcomes.insert(outcome);
    };
    // Stops after a success or a cancel; Failed and Unavailable both move on to the next kind.
    auto goOn = [&] { return outcome != TOpenOutcome::Opened && outcome != TOpenOutcome::Cancelled; };
    if (ext == ".csv")
        attempt(FKinds.OpenCSV, GLog);
    else if (ext == ".tdb")
        attempt(FKinds.OpenTDB, GLog);
    else if (ext == ".rdb")
        attempt(FKinds.OpenRDB, GLog);
    // For "a.csv": CSV is tried with the log, then, unless that opened or was cancelled, TDB and
    // RDB without it. For "a.tdb" the second TDB try is skipped.
    if (goOn() && ext != ".tdb")
        attempt(FKinds.OpenTDB, nullptr);
    if (goOn() && ext != ".rdb")
        attempt(FKinds.OpenRDB, nullptr);

    if (outcome == TOpenOutcome::Opened) {
        // An open file is not listed as recent; closing the document adds its name back on top.
        RemoveRecentFile(FileName);
        return;
    }
    if (outcome == TOpenOutcome::Cancelled)
        return;
    // Nothing could read the file. When no kind that could have read it is
    // built into this program, say so instead of calling the file unreadable.
    if (!outcomes.contains(TOpenOutcome::Failed)) {
        ReportUnavailable(rtl::Format(Tr("'%s' (translation and region databases)"), {FileName}));
        return;
    }
    // At least one opener was built in and raised, so the file is reported as unreadable.
    GMessages->ShowMessage(100000, "TMainForm.OpenFile");
}

void TMainController::NewDocument(const TDocumentKinds::TCreator& Creator, const char* Extension, const char* What)
{
    // The counter advances only when a creator exists, so after a reset the first window gets a
    // caption such as "Untitled1.tdb" in English.
    if (!Creator) {
        ReportUnavailable(Tr(What));
        return;
    }
    Creator(Tr("Untitled") + std::to_string(NextUntitledNumber()) + Extension);
}

void TMainController::NewTranslationDatabase()
{
    NewDocument(FKinds.NewTDB, ".tdb", "new translation databases");
}

void TMainController::NewRegionDatabase()
{
    NewDocument(FKinds.NewRDB, ".rdb", "new region databases");
}

bool TMainController::CloseAll()
{
    std::vector<TDocumentController*> documents = FView.Documents();
    TkelButton answer = mbtnUnknown;
    // Newest first. The answer carries over between documents: after Yes to all or No to all no
    // further question is asked, while after a plain Yes or No the next modified document is asked
    // again.
    for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
        TDocumentController* document = *it;
        if (document->Modified && answer != mbtnNoToAll && answer != mbtnYesToAll) {
            const char* kind = document->Kind() == dkRegionDatabase ? "region database" : "translation database";
            answer = GMessages->ShowMessage(100002, "TMainForm.FormClose", {Tr(kind), document->Caption()});
        }
        // A failed or cancelled save stops the loop with the remaining windows still open.
        if (document->Modified && (answer == mbtnYes || answer == mbtnYesToAll) && !document->Save())
            return false;
        // Close(false) below does not ask again; with No or No to all a modified document closes
        // unsaved.
        if (answer == mbtnCancel || answer == mbtnCloseDlg)
            return false;
        document->Close(false);
    }
    return true;
}

void TMainController::SaveAll()
{
    std::vector<TDocumentController*> documents = FView.Documents();
    // The result of each Save is ignored, and an untitled document opens the save dialog through
    // SaveAs.
    for (auto it = documents.rbegin(); it != documents.rend(); ++it)
        if ((*it)->Modified)
            (*it)->Save();
}

void TMainController::CloseAllDocuments()
{
    std::vector<TDocumentController*> documents = FView.Documents();
    // Each Close(true) may ask; a refused close leaves that window open and the loop moves on.
    for (auto it = documents.rbegin(); it != documents.rend(); ++it)
        (*it)->Close(true);
}

// With a translation-database window active, offers to save it first; then
// hands its file name (empty without one) to the translate-database wizard.
void TMainController::TranslateDatabase()
{
    std::string name;
    TDocumentController* active = FView.ActiveDocument();
    if (active && active->Kind() == dkTranslationDatabase) {
        // Sent to the active window by command name; its result is ignored.
        active->ExecuteCommand("EndEdit");
        name = active->FileName();
        if (active->Modified || name.empty()) {
            // Asked only when the database is modified or untitled; any answer but Yes goes on
            // without saving.
            if (GMessages->ShowMessage(100105, "TMainForm.actToolsTranslateDatabaseExecute") == mbtnYes) {
                active->Save();
                // Re-read, since Save may have gone through SaveAs and chosen a new name, or left
                // the name empty when cancelled.
                name = active->FileName();
            }
        }
    }
    // The save offer comes before this check, so it is made even when the wizard is not built in.
    if (!FKinds.TranslateDatabase) {
        ReportUnavailable(Tr("the translate-database wizard"));
        return;
    }
    FKinds.TranslateDatabase(name);
}
