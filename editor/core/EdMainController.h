// The main window's logic without the window: the document kinds it can open
// and create, the open dispatcher (by extension, with fallbacks), the
// shut-down protocol that asks before closing modified documents, the
// recent-files list, the untitled counter, the busy state, and the table of
// the main window's actions with the enable rule of each. The Qt main window
// (TMainForm) wires its actions and windows to it.
#pragma once

#include "EdDocument.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TkelLog;

// What the controller needs of the window around it.
class IMainView {
public:
    // The document windows in window order (oldest first).
    virtual std::vector<TDocumentController*> Documents() const = 0;
    // The active document window, or nil.
    virtual TDocumentController* ActiveDocument() const = 0;
    virtual void ShowDocument(TDocumentController* Document) = 0;
    // The busy display: cursor, status text, disabled bars (Busy true), and
    // back (Busy false, Text empty).
    virtual void ShowBusy(bool Busy, const std::string& Text) = 0;

protected:
    ~IMainView() = default;
};

// The document kinds the editor can open and create. A kind that is not
// built into this program stays empty: the controller then says that the
// kind is not available. Openers raise when the file is not of their kind.
struct TDocumentKinds {
    // FileName read with Log (nil for the silent fallback attempts); answers
    // the new document window, or nil when the user cancelled (CSV options).
    using TOpener = std::function<TDocumentController*(const std::string& FileName, TkelLog* Log)>;
    // A new untitled document window with the caption given.
    using TCreator = std::function<TDocumentController*(const std::string& Caption)>;
    // Runs the translate-database wizard on a translation-database file name.
    using TWizard = std::function<void(const std::string& FileName)>;

    TOpener OpenCSV;
    TOpener OpenTDB;
    TOpener OpenRDB;
    TCreator NewTDB;
    TCreator NewRDB;
    TWizard TranslateDatabase;
};

// The recent-files menu item: at most Max names, newest first.
class TRecentFileList {
public:
    explicit TRecentFileList(size_t Max = 8) : FMax(Max) {}
    // Puts FileName on top (moving it there when present); the entry beyond
    // the maximum drops off.
    void Add(const std::string& FileName);
    void Remove(const std::string& FileName);
    void Clear() { FItems.clear(); }
    const std::vector<std::string>& Items() const { return FItems; }
    size_t Max() const { return FMax; }

private:
    size_t FMax;
    std::vector<std::string> FItems;
};

// How one step of the open dispatcher ended.
enum class TOpenOutcome { Opened, Failed, Cancelled, Unavailable };

// One command of the main window.
struct TActionInfo {
    const char* Name;
    const char* Caption;
    const char* Shortcut;  // in the portable key-sequence form ("Ctrl+Shift+S"); empty for none
    const char* Category;
};
// Every command of the main window in table order (the alphabet and status
// commands included).
const std::vector<TActionInfo>& MainActions();
const TActionInfo* FindMainAction(const std::string& Name);

// The state the enable rules look at.
struct TMainState {
    bool HasDocuments = false;
    bool AnyModified = false;
    TDocumentController* Active = nullptr;
    bool FindTextEmpty = true;       // the find dialog's search text
    bool ImportWizardVisible = false;

    bool IsTDB() const { return Active && Active->Kind() == dkTranslationDatabase; }
    bool IsRDB() const { return Active && Active->Kind() == dkRegionDatabase; }
};

// Whether the command Name is enabled in State.
bool ActionEnabled(const std::string& Name, const TMainState& State);
// Whether the command is shown at all (the character map is not: Linux has
// no system character-map program to start).
bool ActionVisible(const std::string& Name);

class TMainController : public IDocumentHost {
public:
    TMainController(IMainView& View, TDocumentKinds Kinds);

    // IDocumentHost
    void AddRecentFile(const std::string& FileName) override;
    bool ExecuteSaveDialog(TSaveDialog& Dialog) override;
    void RemoveRecentFile(const std::string& FileName);

    // The dialog the host shows for a save; set by the window (tests set a
    // scripted one). Without one a save is cancelled.
    std::function<bool(TSaveDialog&)> SaveDialog;

    // Opens FileName as a document (see the open dispatcher in the .cpp).
    void OpenFile(const std::string& FileName);
    // A new untitled document of the kind; says so when the kind is not available.
    void NewTranslationDatabase();
    void NewRegionDatabase();
    int32_t NextUntitledNumber() { return ++FUntitledCounter; }
    void ResetUntitledCounter() { FUntitledCounter = 0; }

    // Asks about and saves or closes every document window, last to first;
    // answers whether the program may close (a refusal keeps the windows
    // closed so far closed).
    bool CloseAll();
    // Save of every modified document, Close(ask) of every document; last to first.
    void SaveAll();
    void CloseAllDocuments();
    // The translate-database tool (see the .cpp).
    void TranslateDatabase();

    // Start-up: the recent files from the settings' list, last to first on top.
    void LoadRecentFiles(const std::vector<std::string>& Names);

    // The busy state, and a scope that leaves it on every way out.
    void SetBusy(const std::string& Text);
    void SetIdle();
    class TBusyScope {
    public:
        TBusyScope(TMainController& Controller, const std::string& Text) : FController(Controller)
        {
            FController.SetBusy(Text);
        }
        ~TBusyScope() { FController.SetIdle(); }
        TBusyScope(const TBusyScope&) = delete;
        TBusyScope& operator=(const TBusyScope&) = delete;

    private:
        TMainController& FController;
    };
    bool Busy() const { return FBusy; }

    // The state the enable rules look at, from the view.
    TMainState State(bool FindTextEmpty = true, bool ImportWizardVisible = false) const;

    TRecentFileList& RecentFiles() { return FRecentFiles; }
    TDocumentKinds& Kinds() { return FKinds; }

private:
    TOpenOutcome Attempt(const TDocumentKinds::TOpener& Opener, const std::string& FileName, TkelLog* Log);
    void ReportUnavailable(const std::string& What);
    void NewDocument(const TDocumentKinds::TCreator& Creator, const char* Extension, const char* What);

    IMainView& FView;
    TDocumentKinds FKinds;
    TRecentFileList FRecentFiles;
    int32_t FUntitledCounter = 0;
    bool FBusy = false;
};
