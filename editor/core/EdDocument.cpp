/*
 * Turns a document's kind into the save dialog's filter list and preselected entry, maps the
 * chosen entry back to an extension, and runs TDocumentController's save, save-as and close
 * protocol over the document's own DoSave. Save falls back to SaveAs for an untitled document, and
 * Close may call Save. ClosingConfirmed is set once Close succeeds, which lets CloseRequested pass
 * the window's own close request without asking again.
 */
#include "EdDocument.h"

#include "EdFileNames.h"
#include "EdGlobals.h"
#include "EdMessages.h"

std::string SaveFilter(TDocumentKind Kind)
{
    switch (Kind) {
    // Entry order fixes the 1-based indexes used below: 1 tdb, 2 csv, 3 all files.
    case dkTranslationDatabase: return TDBFilter + "|" + CSVFilter + "|" + AllFilter;
    case dkRegionDatabase: return RDBFilter + "|" + AllFilter;
    }
    return AllFilter;
}

int32_t SaveFilterIndex(TDocumentKind Kind, const std::string& Ext)
{
    switch (Kind) {
    case dkTranslationDatabase: return Ext == ".tdb" ? 1 : Ext == ".csv" ? 2 : 3;
    case dkRegionDatabase: return Ext == ".rdb" ? 1 : 2;
    }
    return 1;
}

std::string WantedExtension(TDocumentKind Kind, int32_t FilterIndex)
{
    if (Kind == dkTranslationDatabase && FilterIndex == 1)
        return ".tdb";
    if (Kind == dkTranslationDatabase && FilterIndex == 2)
        return ".csv";
    if (Kind == dkRegionDatabase && FilterIndex == 1)
        return ".rdb";
    return "";
}

std::string FixExtension(const std::string& Chosen, const std::string& Wanted)
{
    std::string ext = ed::ExtractFileExt(Chosen);
    // "a" or "a." with ".tdb" gives "a.tdb", while a different extension is kept, so "a.txt" gives
    // "a.txt.tdb".
    if (ext.empty() || ext == ".")
        return ed::ChangeFileExt(Chosen, Wanted);
    if (ext != Wanted)
        return Chosen + Wanted;
    return Chosen;
}

void TDocumentController::Init(const std::string& FileName)
{
    FFileName = FileName;
    ClosingConfirmed = false;
    Modified = false;
}

bool TDocumentController::Save()
{
    if (FFileName.empty())
        return SaveAs();
    if (!DoSave(FFileName))
        return false;
    Modified = false;
    return true;
}

bool TDocumentController::SaveAs()
{
    IDocumentHost::TSaveDialog dialog;
    if (!FFileName.empty()) {
        dialog.InitialDir = ed::ExtractFilePath(FFileName);
        dialog.ProposedName = ed::ExtractFileName(FFileName);
    } else {
        dialog.ProposedName = Caption();
    }
    dialog.Filter = SaveFilter(FKind);
    dialog.FilterIndex = SaveFilterIndex(FKind, ed::ExtractFileExt(dialog.ProposedName));
    if (!FHost.ExecuteSaveDialog(dialog))
        return false;
    // The old name goes to the recent files only once the dialog is accepted, just before it is
    // replaced.
    if (!FFileName.empty())
        FHost.AddRecentFile(FFileName);
    FFileName = FixExtension(dialog.FileName, WantedExtension(FKind, dialog.FilterIndex));
    if (!DoSave(FFileName))
        return false;
    Modified = false;
    SetCaption(FFileName);
    return true;
}

bool TDocumentController::Close(bool AskSave)
{
    if (!FFileName.empty())
        FHost.AddRecentFile(FFileName);
    // Runs before the question, so it also runs when the user then cancels.
    BeforeClose();
    TkelButton answer = mbtnUnknown;
    bool result = true;
    if (AskSave && Modified) {
        std::string name = FFileName.empty() ? Caption() : FFileName;
        std::string kind = FKind == dkRegionDatabase ? "region database" : "translation database";
        answer = GMessages->ShowMessage(100001, "TMDIChildForm.Close", {Tr(kind), ed::ExtractFileName(name)});
        if (answer == mbtnYes)
            result = Save();
    }
    // No closes unsaved; Cancel, dismissing the question, or a failed or cancelled save keeps the
    // document open.
    if (!result || answer == mbtnCancel || answer == mbtnCloseDlg)
        return false;
    ClosingConfirmed = true;
    CloseWindow();
    return true;
}

bool TDocumentController::CloseRequested()
{
    // Already set when Close itself closed the window.
    if (ClosingConfirmed)
        return true;
    return Close(true);
}
