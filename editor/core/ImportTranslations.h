// Importing sentences into an open translation database, without the wizard's
// window: the sentences read from a source (another translation database, a
// CSV table, the run-time translator's log, the text columns of a Firebird
// database), the conflicts between them and the database's own translations,
// the user's choice per conflict, and the import through the document model
// (change source csImport).
//
// Every sentence is held in the escaped form of the translation databases
// (\\ \n \r \t), so that what was imported can always be saved and read back.
#pragma once

#include "TDBModel.h"
#include "WizardPage.h"
#include "kelItem.h"
#include "kelSets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace db {
class EFbError;
}
class TDBConfSelection;
class TkelList;

// One differing sentence of one region.
class TConflictSentence : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TConflictSentence)
public:
    TConflictSentence(int32_t RegionIndex = 0, std::string ExistingText = {}, std::string ExistingStatus = {},
                      std::string ImportedText = {}, std::string ImportedStatus = {}, bool KeepExisting = false);
    // By RegionIndex.
    TkelCompare CompareTo(rtl::TObject* obj) override;

    int32_t RegionIndex;  // in the merged region set
    std::string ExistingText;
    std::string ExistingStatus;
    std::string ImportedText;
    std::string ImportedStatus;
    bool KeepExisting;
};

// The conflicts of one sentences item. The group holds an item reference on
// the merged item it builds, so a group dropped before the import takes the
// item with it, and after the import the item lives on in the database.
class TConflictSentences : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TConflictSentences)
public:
    explicit TConflictSentences(TkelSentencesItem* Item = nullptr);
    ~TConflictSentences() override;
    // By the items' base texts.
    TkelCompare CompareTo(rtl::TObject* obj) override;

    // Every conflict's chosen text and status into Item; answers Item.
    TkelSentencesItem* Apply();
    std::string BaseText() const;
    TkelSentencesItem* Item() const { return FItem; }
    TkelList* Conflicts() const { return FConflicts; }  // TConflictSentence, owned
    void AddConflict(TConflictSentence* Conflict);

private:
    TkelSentencesItem* FItem;
    TkelList* FConflicts;
};

// The conflict groups of one import, ordered by base text.
class TConflictSentencesSet : public TkelOrderedSet {
    RTL_DECLARE_CLASS(TConflictSentencesSet)
public:
    using TkelOrderedSet::TkelOrderedSet;
};

// A new item with one sentence per region of ToRegions: a copy of Item's
// sentence of the region of that name in FromRegions, or an empty one.
TkelSentencesItem* MapSentences(TkelSentencesItem* Item, TkelSupportedRegionSet* FromRegions,
                                TkelSupportedRegionSet* ToRegions);
// Merges Existing and Imported (both mapped onto the same regions) into Merged
// (one sentence per region appended); every conflict goes to Group with
// KeepExisting := PreferOriginal. Answers true when none arose.
bool MergeSentences(TkelSentencesItem* Existing, TkelSentencesItem* Imported, TkelSentencesItem* Merged,
                    TConflictSentences* Group, bool PreferOriginal);

// The sentences that the run-time translator logged as not found, from the
// lines of a log (plain text, or HTML whose entities are decoded), in order
// of appearance; each line may give one sentence per marker pair.
std::vector<std::string> LogSentences(const std::string& Line);
// Whether a log file's text is the HTML log (it begins with its document type).
bool IsHtmlLog(std::string_view Text);
// One line of the HTML log as text: entities decoded, "<br>" a line break.
std::string DecodeHtmlLine(std::string_view Line);
// Text from outside in the escaped form: line breaks and tabs as \n \r \t, a
// backslash that begins none of \\ \n \r \t doubled.
std::string EscapedSentence(const std::string& Text);

// A record of the conflict grid: two per conflict, the database's first.
struct TConflictRecord {
    std::string GroupText;  // "[" region name "] " base text: the grouping column
    bool Checked = false;
    std::string Sentence;
    std::string Status;
    TConflictSentence* Conflict = nullptr;  // held by its group
};

struct TImportProgress {
    std::function<void(int64_t Max)> Start;
    std::function<void(int64_t Step)> Step;
};

class TImportSession {
public:
    explicit TImportSession(TTDBModel* Model);
    ~TImportSession();
    TImportSession(const TImportSession&) = delete;
    TImportSession& operator=(const TImportSession&) = delete;

    TTDBModel* Model() const { return FModel; }
    TkelSentencesSet* ReadSentences() const { return FReadSentences; }
    TkelSentencesSet* ToImport() const { return FToImport; }
    TConflictSentencesSet* ConflictGroups() const { return FConflictGroups; }
    TkelSupportedRegionSet* ImportRegions() const { return FImportRegions; }
    TkelSupportedRegionSet* MergedRegions() const { return FMergedRegions; }
    const std::vector<TConflictRecord>& ConflictRecords() const { return FRecords; }

    // Empties what was read; ImportRegions holds the database's base region.
    void ClearSentences();
    void ClearConflicts();
    void AddImportRegion(const std::string& Language, const std::string& Country);
    // A sentence in the base region; nothing for an empty text, one already
    // read or one the database cannot store (a NUL character).
    bool AddReadSentence(const std::string& Text);
    // Adds a copy of Item; false when its base text was read already.
    bool AddReadItem(TkelSentencesItem* Item);
    // Removes the read item of that base text.
    void RemoveReadSentence(const std::string& BaseText);

    // The sentences of a log file's text.
    void ReadLogText(std::string_view Text, const TImportProgress& Progress = {});
    // The regions and sentences of Source; false, reading nothing, when its
    // base region is not the database's.
    bool ReadTranslationDatabase(TkelTranslationDB* Source, const TImportProgress& Progress = {});
    // The non-blank values of the text columns the selection has not switched
    // off, of every user table of Selection's database. A table failing on a
    // value that cannot be converted goes to OnConversionFailure and the next
    // follows; other failures propagate. The connection is closed in the end.
    void ReadDatabase(TDBConfSelection& Selection,
                      const std::function<void(const std::string& Table, const db::EFbError& E)>& OnConversionFailure,
                      const TImportProgress& Progress = {});

    // Builds MergedRegions, ToImport and the conflict groups with their
    // records; answers whether there are conflicts.
    bool CheckForConflicts(bool OnlyTranslations, bool PreferOriginal, const TImportProgress& Progress = {});
    // The check box of record Index: it takes Checked, the other record of its
    // pair the opposite, and the conflict keeps the checked side.
    void SetRecordChecked(size_t Index, bool Checked);
    // Changes the database; ReadSentences keeps what was not imported.
    void ImportSentences(const TImportProgress& Progress = {});

private:
    void AddConflictGroup(TConflictSentences* Group);
    // Item into the database in place of the item of its base text, if any.
    void Store(TkelSentencesItem* Item);

    TTDBModel* FModel;
    TkelSentencesSet* FReadSentences;
    TkelSentencesSet* FToImport;
    TConflictSentencesSet* FConflictGroups;
    TkelSupportedRegionSet* FImportRegions;
    TkelSupportedRegionSet* FMergedRegions;
    std::vector<TConflictRecord> FRecords;
};

// The read sentences that were not imported (and the source's regions, in
// their order) into Into, a new database: its own regions give way to the
// collected ones. Into's views are reloaded at the end.
void CollectUnimported(TImportSession& Session, TTDBModel& Into);

// The import wizard without its window: its pages, what Next and Back do on
// each (Back returns to the page from which Next was last pressed), the
// sources and the messages (through GMessages).
enum class TImportPage {
    tsSelectSource,
    tsLog,
    tsIBDatabase,
    tsTDB,
    tsCSV,
    tsDBConf,
    tsReading,
    tsSentences,
    tsCheckingForConflicts,
    tsNoConflicts,
    tsConflicts,
    tsImporting,
    tsFinish,
};

enum class TImportSource { TranslationDatabase, CSV, Log, Database };

class TImportTranslationsWizard {
public:
    TImportTranslationsWizard();
    ~TImportTranslationsWizard();
    TImportTranslationsWizard(const TImportTranslationsWizard&) = delete;
    TImportTranslationsWizard& operator=(const TImportTranslationsWizard&) = delete;

    // A new run for Model; file names, the source and the options stay.
    void SetModel(TTDBModel* Model);
    TImportSession* Session() const { return FSession; }
    TDBConfSelection& Selection() { return *FSelection; }

    TImportPage Page() const { return FPage; }
    TWizardPageInfo PageInfo() const;
    const std::vector<TImportPage>& PageHistory() const { return FPageHistory; }

    TImportSource Source = TImportSource::TranslationDatabase;
    std::string LogFile, DatabaseFile, TDBFile, CSVFile;
    // From the edits: exactly one character gives it, anything else none (NUL).
    static char CharOfEdit(const std::string& Text);
    char Delimiter = ',';
    char QuoteChar = '"';
    bool PreferOriginal = false;
    bool OnlyTranslations = false;
    bool CollectUnimported = true;

    std::function<void(const std::string& Text)> SetBusy;
    std::function<void()> SetIdle;
    TImportProgress Progress;

    // Answers true when the wizard closes with OK (on the last page).
    bool Next();
    void Back();
    // The wizard closes: on the last page with OK (the sentences not imported
    // stay in the session), else with Cancel and everything read is dropped.
    bool Close();

private:
    void Step();
    bool ReadFile(const std::string& File, const std::function<TTDBEx*()>& Open, int32_t FailureMessage);
    void ReadLogFile();
    void ReadDatabase();
    bool HandleFailure(const std::function<void()>& Work);
    void Busy(const std::string& Text);
    void Idle();

    TTDBModel* FModel = nullptr;
    TImportSession* FSession = nullptr;
    TDBConfSelection* FSelection;
    TImportPage FPage = TImportPage::tsSelectSource;
    std::vector<TImportPage> FPageHistory;
    bool FBusy = false;
};
