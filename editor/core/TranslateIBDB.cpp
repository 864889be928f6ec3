#include "TranslateIBDB.h"

#include "DBConf.h"
#include "EdFileNames.h"
#include "Exceptions.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelTranslate.h"
#include "kelTranslationDB.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "MessageSeam.h"
#include "TDBModel.h"

#include <filesystem>
#include <map>

void CopyDatabaseFile(const std::string& Source, const std::string& Destination, bool Overwrite)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(Destination, error) && fs::equivalent(Source, Destination, error))
        throw rtl::EFCreateError("Cannot copy '" + Source + "' onto itself.");
    if (fs::exists(Destination, error) && !Overwrite)
        throw rtl::EFCreateError("File '" + Destination + "' already exists.");
    auto options = Overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    if (!fs::copy_file(Source, Destination, options, error) || error)
        throw rtl::EFCreateError("Cannot copy '" + Source + "' to '" + Destination + "': " + error.message());
}

std::string DestinationFileName(const std::string& FileName)
{
    std::string ext = ed::ExtractFileExt(FileName);
    if (ext.empty() || ext == ".")
        return ed::ChangeFileExt(FileName, ".gdb");
    return FileName;
}

namespace {

// The translation of one value; false when the value stays.
bool Translation(TkelTranslationDB* Tdb, int32_t RegionIndex, const std::string& Value, bool Fixed, std::string& Result)
{
    std::string sentence = SentenceOfValue(Value, Fixed);
    TkelSentencesItem* item = sentence.empty() ? nullptr : Tdb->GetSentences(sentence);
    TkelSentenceItem* translation = item ? item->Sentence(RegionIndex) : nullptr;
    if (!translation || translation->Text.empty() || translation->Text == sentence)
        return false;
    Result = TkelCustomTranslate::RemoveEscapeChars(translation->Text);
    return true;
}

struct TReplacement {
    std::string Old, New;
};

// Replaces in one statement the values of Batch, so that each row is matched
// against the values as they were before the statement. "=" ignores trailing
// spaces; with a character appended they count, so only the exact value is
// replaced (CHAR values are all padded alike). A column whose collation
// ignores case is compared in its character set's binary collation.
int64_t Replace(db::TFbConnection* Connection, const std::string& Table, const TDBTextColumn& Column,
                const std::vector<TReplacement>& Batch)
{
    std::string column = QuoteIdentifier(Column.Name, Connection->SQLDialect());
    std::string exact = Column.ExactCollation.empty() ? column : column + " collate " + Column.ExactCollation;
    std::string cases, where;
    std::vector<db::Variant> params;
    for (size_t i = 0; i < Batch.size(); ++i) {
        std::string n = std::to_string(i);
        std::string match = "(" + exact + " = :old" + n;
        params.emplace_back(Batch[i].Old);
        if (!Column.Fixed) {
            match += " and " + column + " || '.' = :exact" + n;
            params.emplace_back(Batch[i].Old + ".");
        }
        match += ")";
        cases += " when " + match + " then :new" + n;
        params.emplace_back(Batch[i].New);
        where += (i ? " or " : "") + match;
    }
    return Connection->ExecSQL("update " + QuoteIdentifier(Table, Connection->SQLDialect()) + " set " + column +
                                   " = case" + cases + " else " + column + " end where " + where,
                               params);
}

// Translates one column; answers the number of values replaced.
// Rows are found by their value, so tables without a primary key are
// translated too. A row is translated once: a replacement whose new value is
// the old value of another one waits until that one has run, and
// replacements that wait on each other (A to B and B to A) run together.
int64_t TranslateColumn(db::TFbConnection* Connection, const std::string& Table, const TDBTextColumn& Column,
                        TkelTranslationDB* Tdb, int32_t RegionIndex)
{
    std::map<std::string, std::string> changes;  // value as read -> translation
    for (const std::string& value : ColumnValues(Connection, Table, Column.Name)) {
        std::string translation;
        if (!changes.count(value) && Translation(Tdb, RegionIndex, value, Column.Fixed, translation))
            changes.emplace(value, translation);
    }
    // A value as the statement matches it.
    auto key = [&Column](const std::string& Value) { return Column.Fixed ? rtl::TrimRight(Value) : Value; };
    std::map<std::string, size_t> waiting;  // key of an old value still to replace -> replacements
    std::vector<TReplacement> pending;
    for (const auto& [old, translation] : changes) {
        ++waiting[key(old)];
        pending.push_back({old, translation});
    }
    int64_t replaced = 0;
    while (!pending.empty()) {
        std::vector<TReplacement> later;
        for (const TReplacement& replacement : pending) {
            auto found = waiting.find(key(replacement.New));
            size_t others = found == waiting.end() ? 0 : found->second - (found->first == key(replacement.Old));
            if (others > 0) {
                later.push_back(replacement);
                continue;
            }
            replaced += Replace(Connection, Table, Column, {replacement});
            --waiting[key(replacement.Old)];
        }
        if (later.size() == pending.size()) {
            replaced += Replace(Connection, Table, Column, later);
            break;
        }
        pending.swap(later);
    }
    return replaced;
}

}  // namespace

int64_t TranslateDatabaseTables(TDBConfSelection& Selection, TkelTranslationDB* Tdb, int32_t RegionIndex,
                                const std::function<void(const std::string&, const db::EFbError&)>& OnConversionFailure,
                                const TTranslateProgress& Progress)
{
    db::TFbConnection* connection = Selection.Database();
    db::TFbTransaction* transaction = Selection.Transaction();
    connection->Open();
    std::vector<std::pair<std::string, std::vector<TDBTextColumn>>> tables;
    int32_t steps = 0;
    for (const std::string& table : UserTableNames(connection)) {
        tables.emplace_back(table, TableTextColumns(connection, table));
        steps += static_cast<int32_t>(tables.back().second.size());
    }
    if (Progress.Start)
        Progress.Start(steps);
    int64_t replaced = 0;
    for (const auto& [table, columns] : tables) {
        transaction->StartTransaction();
        size_t done = 0;
        try {
            int64_t inTable = 0;
            for (; done < columns.size(); ++done) {
                const TDBTextColumn& column = columns[done];
                if (!Selection.IsDeselected(table, column.Name))
                    inTable += TranslateColumn(connection, table, column, Tdb, RegionIndex);
                if (Progress.Step)
                    Progress.Step();
            }
            transaction->Commit();
            replaced += inTable;
        } catch (const db::EFbError& e) {
            transaction->Rollback();
            if (ClassifyFbError(e) != TFbFailure::InvalidConversion)
                throw;
            if (OnConversionFailure)
                OnConversionFailure(table, e);
            for (; done < columns.size(); ++done)
                if (Progress.Step)
                    Progress.Step();
        } catch (...) {
            transaction->Rollback();
            throw;
        }
    }
    connection->Close();
    return replaced;
}

// ---------------------------------------------------------------- TTranslateIBDBWizard

TTranslateIBDBWizard::TTranslateIBDBWizard() : FSelection(new TDBConfSelection) {}

TTranslateIBDBWizard::~TTranslateIBDBWizard()
{
    rtl::Free(FTranslationDatabase);
    delete FSelection;
}

void TTranslateIBDBWizard::Prepare(const std::string& TDBFileName)
{
    rtl::FreeAndNil(FTranslationDatabase);
    FTDBChanged = true;
    FTDBFile = TDBFileName;
    SourceFile.clear();
    DestinationFile.clear();
    FLanguages.clear();
    LanguageIndex = -1;
    FPage = TTranslatePage::tsIntroduction;
    FSelection->ResetSelection();
}

void TTranslateIBDBWizard::SetTDBFile(const std::string& Value)
{
    if (Value != FTDBFile)
        FTDBChanged = true;
    FTDBFile = Value;
}

TWizardPageInfo TTranslateIBDBWizard::PageInfo() const
{
    auto withFile = [](const char* Title, const std::string& File) {
        return TWizardPageInfo{Tr(Title), Tr("&Next >"), true, !File.empty(), true};
    };
    switch (FPage) {
    case TTranslatePage::tsIntroduction:
        return {Tr("Translate InterBase database"), Tr("&Next >"), false, true, true};
    case TTranslatePage::tsSelectSource:
        return withFile("Select source", SourceFile);
    case TTranslatePage::tsSelectDestination:
        return withFile("Select destination", DestinationFile);
    case TTranslatePage::tsSelectTDB:
        return withFile("Select translation database", FTDBFile);
    case TTranslatePage::tsSelectLanguage:
        // Without a chosen language there is nothing to translate into.
        return {Tr("Select language"), Tr("&Next >"), true, LanguageIndex >= 0, true};
    case TTranslatePage::tsDBConf:
        return {Tr("Select tables and columns that must be translated"), Tr("&Next >"), true, true, true};
    case TTranslatePage::tsTranslating:
        return {Tr("Translating"), Tr("&Next >"), false, false, false};
    case TTranslatePage::tsOverview:
        return {Tr("Database succesfully translated"), Tr("&OK"), false, true, false};
    }
    return {};
}

void TTranslateIBDBWizard::Busy(const std::string& Text)
{
    if (SetBusy)
        SetBusy(Text);
}

void TTranslateIBDBWizard::Idle()
{
    if (SetIdle)
        SetIdle();
}

void TTranslateIBDBWizard::Reset(TTranslatePage Page)
{
    Idle();
    FSelection->CloseConnection();
    FSelection->DatabaseName.clear();
    FPage = Page;
}

bool TTranslateIBDBWizard::HandleFailure(const std::function<void()>& Work)
{
    try {
        Work();
        return true;
    } catch (const db::EFbError& e) {
        FSelection->CloseConnection();
        if (ClassifyFbError(e) == TFbFailure::ServerNotRunning)
            GMessages->ShowMessage(100301, "TTranslateIBDBForm.IBDatabaseNotRunning");
        else
            GMessages->ShowMessage(100302, "TTranslateIBDBForm.IBClientError",
                                   {e.Message(), e.SQLCode(), e.ErrorCode()});
        Reset(TTranslatePage::tsIntroduction);
        return false;
    }
}

bool TTranslateIBDBWizard::SetRegions()
{
    rtl::FreeAndNil(FTranslationDatabase);
    FLanguages.clear();
    LanguageIndex = -1;
    try {
        FTranslationDatabase = rtl::New<TTDBEx>(FTDBFile, GLog);
    } catch (const std::exception&) {
        GMessages->ShowMessage(100107, "TTranslateIBDBForm.SetRegions");
        return false;
    }
    TkelSupportedRegionSet* regions = FTranslationDatabase->SupportedRegions();
    for (int32_t i = 0; i < regions->GetSize(); ++i)
        FLanguages.push_back(rtl::As<TkelRegionItem>(regions->GetElement(i))->GetName());
    if (FLanguages.size() > 1)
        LanguageIndex = 1;
    return true;
}

bool TTranslateIBDBWizard::Next()
{
    auto missing = [](const std::string& File) {
        if (ed::FileExists(File))
            return false;
        GMessages->ShowMessage(100003, "TTranslateIBDBForm.btnNextClick", {File});
        return true;
    };
    switch (FPage) {
    case TTranslatePage::tsIntroduction:
        FPage = TTranslatePage::tsSelectSource;
        break;
    case TTranslatePage::tsSelectSource:
        if (!missing(SourceFile))
            FPage = TTranslatePage::tsSelectDestination;
        break;
    case TTranslatePage::tsSelectDestination:
        DestinationFile = DestinationFileName(DestinationFile);
        FPage = TTranslatePage::tsSelectTDB;
        break;
    case TTranslatePage::tsSelectTDB:
        if (missing(FTDBFile))
            break;
        if (FTDBChanged || !FTranslationDatabase) {
            FTDBChanged = false;
            Busy(Tr("Loading regions from selected translation database..."));
            bool loaded = SetRegions();
            Idle();
            if (!loaded)
                break;
        }
        FPage = TTranslatePage::tsSelectLanguage;
        break;
    case TTranslatePage::tsSelectLanguage:
        if (LanguageIndex < 0 || LanguageIndex >= static_cast<int32_t>(FLanguages.size()))
            break;
        if (FSelection->DatabaseName != SourceFile &&
            !HandleFailure([this] {
                FSelection->DatabaseName = SourceFile;
                FSelection->PrepareConnection();
                Busy(Tr("Reading tables and columns from database..."));
                FSelection->ReadTables();
                Idle();
            }))
            break;
        FPage = TTranslatePage::tsDBConf;
        break;
    case TTranslatePage::tsDBConf:
        FPage = TTranslatePage::tsTranslating;
        Busy(Tr("Translating InterBase database..."));
        TranslateDatabase();
        Idle();
        break;
    case TTranslatePage::tsTranslating:
        break;
    case TTranslatePage::tsOverview:
        return true;
    }
    return false;
}

void TTranslateIBDBWizard::Back()
{
    switch (FPage) {
    case TTranslatePage::tsSelectSource: FPage = TTranslatePage::tsIntroduction; break;
    case TTranslatePage::tsSelectDestination: FPage = TTranslatePage::tsSelectSource; break;
    case TTranslatePage::tsSelectTDB: FPage = TTranslatePage::tsSelectDestination; break;
    case TTranslatePage::tsSelectLanguage: FPage = TTranslatePage::tsSelectTDB; break;
    case TTranslatePage::tsDBConf: FPage = TTranslatePage::tsSelectLanguage; break;
    case TTranslatePage::tsOverview: FPage = TTranslatePage::tsDBConf; break;
    default: break;
    }
}

void TTranslateIBDBWizard::TranslateDatabase()
{
    namespace fs = std::filesystem;
    std::error_code error;
    bool exists = fs::exists(DestinationFile, error);
    bool overwrite = exists && !fs::equivalent(SourceFile, DestinationFile, error) && ConfirmOverwrite &&
                     ConfirmOverwrite(DestinationFile);
    try {
        CopyDatabaseFile(SourceFile, DestinationFile, overwrite);
    } catch (const rtl::Exception& e) {
        Idle();
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, e.Message());
        FPage = TTranslatePage::tsSelectDestination;
        return;
    }
    int32_t regionIndex = rtl::As<TkelSupportedRegion>(FTranslationDatabase->SupportedRegions()->GetByName(
                                                           FLanguages[static_cast<size_t>(LanguageIndex)]))
                              ->Index;
    bool done = HandleFailure([&] {
        FSelection->DatabaseName = DestinationFile;
        FSelection->PrepareConnection();
        TranslateDatabaseTables(
            *FSelection, FTranslationDatabase, regionIndex,
            [](const std::string& Table, const db::EFbError& E) {
                GMessages->ShowMessage(100303, "TImportTranslationsForm.IBClientError",
                                       {E.Message(), E.SQLCode(), E.ErrorCode(), Table});
            },
            Progress);
    });
    if (done)
        FPage = TTranslatePage::tsOverview;
}
