// Translating a Firebird database without its window: the source file is
// copied to the destination, and in the copy every text value that is a
// base-region sentence of a translation database is replaced by that
// sentence's translation into one region, table by table, in the columns the
// selection has not switched off. The source file is never opened.
//
// Each table is read once, record by record, and a record's value that has a
// translation is written back to that record. Values are looked up in the
// escaped form of the translation database (CHAR padding trimmed), both in
// UTF-8 whatever the encoding of the file (UTF-8 or Windows-1252);
// translations are written back unescaped. The connection speaks UTF-8, so
// the engine converts texts to and from a column's own character set (a
// column of character set NONE gets the encoding its value was in). A table
// whose values cannot be converted (a translation too long for its column, a
// character its character set lacks) is left as it was and reported; the
// other tables are translated. Each table is committed on its own.
#pragma once

#include "WizardPage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace db {
class EFbError;
}
class TDBConfSelection;
class TkelTranslationDB;

// Copies Source to Destination. Raises EFCreateError when Destination is Source
// (the same file after links are resolved), when the destination exists and
// Overwrite is false, or when the copy fails.
void CopyDatabaseFile(const std::string& Source, const std::string& Destination, bool Overwrite);

// A destination name without extension (or ending in ".") gets ".gdb".
std::string DestinationFileName(const std::string& FileName);

struct TTranslateProgress {
    // The number of steps (text columns of all tables) once known, then one
    // call per step.
    std::function<void(int32_t Max)> Start;
    std::function<void()> Step;
};

// Translates the database Selection.DatabaseName (after PrepareConnection)
// into region RegionIndex of Tdb. A table failing on a value that cannot be
// converted is rolled back and given to OnConversionFailure, and the next
// table follows; other failures roll back that table and propagate. Answers
// the number of values replaced.
int64_t TranslateDatabaseTables(TDBConfSelection& Selection, TkelTranslationDB* Tdb, int32_t RegionIndex,
                                const std::function<void(const std::string& Table, const db::EFbError& E)>&
                                    OnConversionFailure,
                                const TTranslateProgress& Progress = {});

// The translate-database wizard without its window: its pages, what Next and
// Back do on each, and the translation at the end. Messages go to the user
// through GMessages.
enum class TTranslatePage {
    tsIntroduction,
    tsSelectSource,
    tsSelectDestination,
    tsSelectTDB,
    tsSelectLanguage,
    tsDBConf,
    tsTranslating,
    tsOverview,
};

class TTranslateIBDBWizard {
public:
    TTranslateIBDBWizard();
    ~TTranslateIBDBWizard();
    TTranslateIBDBWizard(const TTranslateIBDBWizard&) = delete;
    TTranslateIBDBWizard& operator=(const TTranslateIBDBWizard&) = delete;

    // A new run for the translation database TDBFileName.
    void Prepare(const std::string& TDBFileName);

    TTranslatePage Page() const { return FPage; }
    TWizardPageInfo PageInfo() const;

    std::string SourceFile;
    // A name without extension gets ".gdb" (DestinationFileName).
    std::string DestinationFile;
    const std::string& TDBFile() const { return FTDBFile; }
    void SetTDBFile(const std::string& Value);
    // The regions of the loaded translation database ("nl_NL"), and the chosen one.
    const std::vector<std::string>& Languages() const { return FLanguages; }
    int32_t LanguageIndex = -1;
    TkelTranslationDB* TranslationDatabase() const { return FTranslationDatabase; }
    TDBConfSelection& Selection() { return *FSelection; }

    // Asked before an existing destination is replaced; without an answer it
    // is not.
    std::function<bool(const std::string& FileName)> ConfirmOverwrite;
    // Busy state of the window (translated text) and its end.
    std::function<void(const std::string& Text)> SetBusy;
    std::function<void()> SetIdle;
    TTranslateProgress Progress;

    // Answers true when the wizard closes with OK.
    bool Next();
    void Back();

private:
    bool SetRegions();
    void TranslateDatabase();
    void Reset(TTranslatePage Page);
    // Runs Work; answers false after a failure was reported: an engine
    // failure returns to the introduction, any other to FailurePage.
    bool HandleFailure(const std::function<void()>& Work, TTranslatePage FailurePage);
    void CloseConnection();
    void Busy(const std::string& Text);
    void Idle();

    TTranslatePage FPage = TTranslatePage::tsIntroduction;
    bool FBusy = false;
    std::string FTDBFile;
    bool FTDBChanged = true;
    std::vector<std::string> FLanguages;
    TkelTranslationDB* FTranslationDatabase = nullptr;
    TDBConfSelection* FSelection;
};
