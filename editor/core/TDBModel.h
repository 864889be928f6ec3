// The translation-database document without its window: TTDBEx, the
// translation database of the editor (CSV reading and writing, a backup copy
// on save), and TTDBModel, the only writer of the document's database. Every
// change goes through one model operation, which changes the data, marks the
// document modified and tells every registered view, naming who made the
// change. The window's grid and statistics are such views; tests register a
// spy.
#pragma once

#include "kelTranslationDB.h"

#include <cstdint>
#include <string>
#include <vector>

class TDocumentController;
class TkelLog;

// The translation database of the editor.
//
// Saving first copies an existing file to the same name with ".bak"
// appended ("a.tdb" keeps its backup in "a.tdb.bak", "a.csv" in
// "a.csv.bak"); a backup that cannot be made stops the save with an error,
// so that the previous content is never lost. The file itself is written to
// a temporary file that then replaces it. A name ending in ".csv" (as
// written) is saved as a CSV table with the stored delimiter and quote
// character, any other name in the database's text format.
//
// CSV tables (CSVTable.h): the first line names the regions ("en_US"; the
// third character is not examined), in index order with the base region
// first; a cell "Status" (any case, anywhere) says that every region has a
// text and a status column. Every later line is one sentence; cells the line
// lacks are empty, further cells are ignored, an empty line is skipped.
// Texts are stored in the escaped form of the database syntax: a backslash
// that begins none of \\ \n \r \t is doubled, so that what was read can
// always be saved and read back.
class TTDBEx : public TkelTranslationDB {
    RTL_DECLARE_CLASS(TTDBEx)
    RTL_NEW_ONLY
public:
    // Reads FileName (a .tdb file); without a name, a new database with the
    // regions en_US (the base) and nl_NL.
    TTDBEx(const std::string& FileName, TkelLog* Log);
    void AfterConstruction() override;

    // A database read from the CSV table FileName: without a name, one
    // without regions; an empty file gives en_US and nl_NL. Raises the
    // platform's EFOpenError when the file cannot be read, and
    // EkelI18nDBError "Error reading translation database from CSV file."
    // when the table is damaged (a header cell that names no region, a region
    // named twice, a NUL character); every fault is logged first and kept in
    // the exception's text after a line break.
    static TTDBEx* CreateFromCSV(const std::string& FileName, TkelLog* Log, char Delimiter, char QuoteChar);
    // The same from the table's bytes; Name names the table in diagnostics.
    static TTDBEx* CreateFromCSVText(const std::string& Name, TkelLog* Log, char Delimiter, char QuoteChar,
                                     std::string_view Text);

    void Save(const std::string& FileName) override;
    // Stores both characters and writes the CSV table. Raises
    // EkelI18nDBError, before anything is written, when the characters
    // would make a file that cannot be read back (equal, NUL or line ends).
    void SaveToCSV(const std::string& FileName, char Delimiter, char QuoteChar);
    // The bytes SaveToCSV writes with the stored characters.
    std::string SaveToCSVText() const;

    // What reading a CSV table passed over and the user should know: each
    // line whose base text an earlier line already had (only the first is
    // kept).
    const std::vector<std::string>& ReadWarnings() const { return FReadWarnings; }

    char Delimiter = ',';
    char QuoteChar = '"';

private:
    void ReadCSV(const std::string& Name, std::string_view Text);
    bool FNoDefaultRegions = false;
    std::vector<std::string> FReadWarnings;
};

// The name of the backup copy that a save of FileName makes.
std::string BackupFileName(const std::string& FileName);
// Copies an existing FileName to its backup name; raises EkelI18nDBError
// when the copy fails. Nothing happens when FileName does not exist.
void MakeBackup(const std::string& FileName);

// Text in the escaped form of the database syntax: every backslash that
// begins none of \\ \n \r \t (also one at the very end) is doubled. Answers
// whether anything changed.
bool CorrectSlashes(std::string& Text);

// Who made a change.
enum TTDBChangeSource : uint8_t {
    csDocument = 0,        // the document window: save, close, bulk changes followed by Reload
    csGrid = 1,            // the grid, for the edits it makes
    csImport = 2,          // the import wizard
    csAddLanguage = 3,     // the window's add-language command
    csRemoveLanguage = 4,  // the window's remove-language command
};

// A view of a translation-database document. Each notification is sent at
// the moment its comment names.
class ITDBView {
public:
    virtual void SentencesAdded(TTDBChangeSource, TkelSentencesItem*) {}                        // after
    virtual void SentencesRemoving(TTDBChangeSource, TkelSentencesItem*) {}                     // before
    virtual void SentencesReplacing(TTDBChangeSource, TkelSentencesItem* /*Old*/, TkelSentencesItem* /*New*/) {}  // before
    // After the region was added and every sentences item got an empty
    // sentence for it.
    virtual void RegionAdded(TTDBChangeSource, TkelSupportedRegion*) {}
    virtual void RegionRemoving(TTDBChangeSource, TkelSupportedRegion*) {}                      // before
    virtual void BaseRegionChanged(TTDBChangeSource, TkelSupportedRegion*) {}                   // after
    virtual void Saving(TTDBChangeSource) {}                                                     // before the write
    virtual void Closing(TTDBChangeSource) {}
    // The database changed in bulk; the view rebuilds itself from it.
    virtual void Reload(TTDBChangeSource) {}

protected:
    ~ITDBView() = default;
};

class TTDBModel {
public:
    // Uses Database when given (the model holds it from then on), otherwise
    // reads a TTDBEx from FileName with GLog (an empty name gives a new
    // database). Owner is the document whose Modified flag the model keeps;
    // it may be nil.
    TTDBModel(const std::string& FileName, TDocumentController* Owner, TTDBEx* Database = nullptr);
    ~TTDBModel();
    TTDBModel(const TTDBModel&) = delete;
    TTDBModel& operator=(const TTDBModel&) = delete;

    TTDBEx* Database() const { return FDatabase; }
    TkelSentencesSet* Sentences() const { return FDatabase->Sentences(); }
    TkelSupportedRegionSet* SupportedRegions() const { return FDatabase->SupportedRegions(); }
    char Delimiter() const { return FDatabase->Delimiter; }
    char QuoteChar() const { return FDatabase->QuoteChar; }

    // Views are told in the order they were added; they are not owned.
    void AddView(ITDBView* View);
    void RemoveView(ITDBView* View);
    void ClearViews() { FViews.clear(); }

    // Tell the views, write, and clear Modified; a failed write raises and
    // leaves Modified as it was.
    void Save(TTDBChangeSource Source, const std::string& FileName);
    void SaveToCSV(TTDBChangeSource Source, const std::string& FileName, char Delimiter, char QuoteChar);
    void NotifyClosing(TTDBChangeSource Source);
    void Reload(TTDBChangeSource Source);

    // Adds Item (the set holds it from then on). Answers false, changing
    // nothing, when the set already holds an item of Item's base text; Item
    // then stays the caller's.
    bool AddSentences(TTDBChangeSource Source, TkelSentencesItem* Item);
    // Removes Item (freed unless something else holds it).
    void RemoveSentences(TTDBChangeSource Source, TkelSentencesItem* Item);
    // Old leaves, New comes in. Answers false, changing nothing, when New's
    // base text is held by another item than Old; New then stays the
    // caller's.
    bool ReplaceSentences(TTDBChangeSource Source, TkelSentencesItem* Old, TkelSentencesItem* New);
    bool IsElement(TkelSentencesItem* Item) const { return Element(Item) != nullptr; }
    // The stored item of Item's base text, or nil.
    TkelSentencesItem* Element(TkelSentencesItem* Item) const;
    // The stored item of that base text, or nil.
    TkelSentencesItem* ItemByName(const std::string& BaseText) const;

    // A new region with the next index, and an empty sentence for it in
    // every item; nil, changing nothing, when it is already supported.
    TkelSupportedRegion* AddRegion(TTDBChangeSource Source, const std::string& Language, const std::string& Country);
    // Removes Region and its sentences; higher indexes move down by one.
    // Raises EkelI18nDBError for the base region.
    void RemoveRegion(TTDBChangeSource Source, TkelSupportedRegion* Region);
    // Region becomes the base region. Raises EkelI18nDBError, changing
    // nothing, when two sentences would then have one base text.
    void SetBaseRegion(TTDBChangeSource Source, TkelSupportedRegion* Region);
    // The supported region of Region's name, or nil.
    TkelSupportedRegion* FindRegion(TkelRegionItem* Region) const;

    // Sets the owner's Modified flag (the window's bulk tools use it too).
    void MarkModified();

private:
    template <class... P, class... A>
    void Notify(void (ITDBView::*Notification)(TTDBChangeSource, P...), TTDBChangeSource Source, A&&... Args);
    void MarkSaved();

    TTDBEx* FDatabase;
    std::vector<ITDBView*> FViews;
    TDocumentController* FOwner;
};

