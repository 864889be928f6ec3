// The base of the editor's document windows, without the window: the file
// name, the modified flag and the kind, and the save, save-as and close
// protocol over three operations that each document supplies (DoSave,
// BeforeClose, SetUIEnabled). The Qt document window (TMDIChildForm) is a thin
// view on it; tests drive it directly.
#pragma once

#include <cstdint>
#include <string>

// What a document asks of the program around it.
class IDocumentHost {
public:
    // Puts FileName on top of the recent files.
    virtual void AddRecentFile(const std::string& FileName) = 0;

    // The save dialog: the caller fills InitialDir, ProposedName, Filter
    // ("desc|pattern|desc|pattern") and FilterIndex (1-based); on OK the
    // dialog fills FileName and FilterIndex and answers true.
    struct TSaveDialog {
        std::string InitialDir;
        std::string ProposedName;
        std::string Filter;
        int32_t FilterIndex = 1;
        std::string FileName;
    };
    virtual bool ExecuteSaveDialog(TSaveDialog& Dialog) = 0;

protected:
    ~IDocumentHost() = default;
};

enum TDocumentKind : uint8_t { dkTranslationDatabase = 0, dkRegionDatabase = 1 };

class TDocumentController {
public:
    TDocumentController(IDocumentHost& Host, TDocumentKind Kind) : FHost(Host), FKind(Kind) {}
    virtual ~TDocumentController() = default;
    TDocumentController(const TDocumentController&) = delete;
    TDocumentController& operator=(const TDocumentController&) = delete;

    // FileName := FileName; not closing, not modified.
    void Init(const std::string& FileName);
    // Saves to FileName (SaveAs without one); clears Modified on success.
    bool Save();
    // Asks for a name and saves there; false when cancelled or failed.
    bool SaveAs();
    // Closes the document, asking to save first when AskSave and Modified;
    // answers whether it closes. The file name goes to the recent files first,
    // whatever the answer.
    bool Close(bool AskSave);
    // The window's close request: closes without asking once closing is
    // confirmed, otherwise runs Close(true). Answers whether the window goes.
    bool CloseRequested();

    bool Modified = false;
    bool ClosingConfirmed = false;
    const std::string& FileName() const { return FFileName; }
    TDocumentKind Kind() const { return FKind; }

    // The window's caption.
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& Caption) = 0;

    // The document's own operations.
    virtual bool DoSave(const std::string& FileName) = 0;
    virtual void BeforeClose() = 0;
    virtual void SetUIEnabled(bool Enabled) = 0;

    // Runs a command of the main window that the document handles (named by
    // the action, "actTranslationInsert"); false when it has none of that name.
    virtual bool ExecuteCommand(const std::string& /*Action*/) { return false; }
    // The enable state of such a command; false when it has none.
    virtual bool CommandEnabled(const std::string& /*Action*/) const { return false; }

protected:
    // Closes the window for good (it is freed); ClosingConfirmed is set.
    virtual void CloseWindow() = 0;

private:
    std::string FFileName;
    IDocumentHost& FHost;
    TDocumentKind FKind;
};

// The save dialog's filters and preselected filter for a document of Kind
// whose proposed name has extension Ext, and the extension a chosen filter
// wants. Exposed for tests.
std::string SaveFilter(TDocumentKind Kind);
int32_t SaveFilterIndex(TDocumentKind Kind, const std::string& Ext);
std::string WantedExtension(TDocumentKind Kind, int32_t FilterIndex);
// The name a chosen name becomes under Wanted: the extension replaced when
// the chosen one is empty or ".", Wanted appended when it differs.
std::string FixExtension(const std::string& Chosen, const std::string& Wanted);
