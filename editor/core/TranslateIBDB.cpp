/*
 * Translates a copy of a Firebird/InterBase database into one region of a translation database.
 * The wizard moves through its pages with Next and Back, checking files, loading the translation
 * database's regions and reading the source's tables and columns. Its last step copies the source
 * to the destination and rewrites only that copy. TranslateDatabaseTables builds a lookup from
 * base text to translation once, then updates each translated text value table by table, one
 * transaction per table. HandleFailure decides from the kind of error whether the wizard starts
 * over or stays on its page.
 */
#include "TranslateIBDB.h"

#include "DBConf.h"
#include "EdFileNames.h"
#include "Exceptions.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Handles.h"
#include "SysUtils.h"
#include "TextCodec.h"
#include "kelTranslate.h"
#include "kelTranslationDB.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "MessageSeam.h"
#include "TDBModel.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

// Uses the error_code overloads, so filesystem failures surface as EFCreateError messages. A
// destination that is the source itself is refused even with Overwrite.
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

// A name with no extension, or ending in a bare dot, gets ".gdb": "out" becomes "out.gdb", while
// "out.fdb" is kept.
std::string DestinationFileName(const std::string& FileName)
{
    std::string ext = ed::ExtractFileExt(FileName);
    if (ext.empty() || ext == ".")
        return ed::ChangeFileExt(FileName, ".gdb");
    return FileName;
}

namespace {

// The translations into one region of a translation database, found by their
// base-region text. Both sides are compared in UTF-8: the connection delivers
// UTF-8 (a column of character set NONE its own bytes), and a translation
// database holds UTF-8 or, when the original program made it, Windows-1252.
class TTranslationLookup {
public:
    struct TTranslation {
        std::string Escaped;  // as the database holds it, in UTF-8
        std::string Utf8;     // unescaped
        std::string Bytes;    // unescaped, as the file holds it
    };

    // Skips items with no sentence 0, no sentence in the region, or an empty translation, so a
    // value is never replaced by an empty text.
    TTranslationLookup(TkelTranslationDB* Tdb, int32_t RegionIndex)
    {
        TkelSentencesSet* sentences = Tdb->Sentences();
        FTranslations.reserve(static_cast<size_t>(sentences->GetSize()));
        for (int32_t i = 0; i < sentences->GetSize(); ++i) {
            auto* item = rtl::As<TkelSentencesItem>(sentences->GetElement(i));
            TkelSentenceItem* base = item->Sentence(0);
            TkelSentenceItem* translation = item->Sentence(RegionIndex);
            if (!base || !translation || translation->Text.empty())
                continue;
            std::string key = rtl::BytesToUtf8(base->Text);
            // Two base texts that read alike (one in each encoding): the
            // one whose bytes are the UTF-8 text wins.
            bool exact = key == base->Text;
            // The first entry for a key is kept, unless a later base text whose bytes already are
            // UTF-8 arrives and replaces it.
            auto [found, added] = FTranslations.try_emplace(key);
            if (!added && !exact)
                continue;
            // Escapes are removed before the Bytes and Utf8 forms are built. The escaped form
            // serves only to compare with the value.
            std::string bytes = TkelCustomTranslate::RemoveEscapeChars(translation->Text);
            found->second = {rtl::BytesToUtf8(translation->Text), rtl::BytesToUtf8(bytes), std::move(bytes)};
        }
    }

    // The translation of a value as read; nullptr when it stays.
    const TTranslation* Find(const std::string& Value, bool Fixed) const
    {
        // The sentence is derived from the raw value with the column's Fixed flag, then converted
        // to UTF-8 to match the keys.
        std::string sentence = rtl::BytesToUtf8(SentenceOfValue(Value, Fixed));
        if (sentence.empty())
            return nullptr;
        auto found = FTranslations.find(sentence);
        // A translation whose escaped text equals the sentence would write the same text back, so
        // it counts as none.
        if (found == FTranslations.end() || found->second.Escaped == sentence)
            return nullptr;
        return &found->second;
    }

private:
    std::unordered_map<std::string, TTranslation> FTranslations;
};

bool IsAscii(const std::string& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The bytes to write for a translation. The connection speaks UTF-8 and the
// engine converts to a column's own character set; a column of character set
// NONE stores the bytes it is given, so the translation goes in the encoding
// its value was in: Windows-1252 for a value that is no UTF-8 (when every
// character has a Windows-1252 byte), UTF-8 for a value in UTF-8, and the
// translation database's own bytes for a plain ASCII value.
std::string ValueToWrite(const TTranslationLookup::TTranslation& Translation, const std::string& Value,
                         const TDBTextColumn& Column)
{
    // A typed column converts from the connection's UTF-8 itself, so it gets UTF-8.
    if (!Column.Untyped)
        return Translation.Utf8;
    if (IsAscii(Value))
        return Translation.Bytes;
    if (rtl::IsValidUtf8(Value))
        return Translation.Utf8;
    // Converting back and comparing shows whether every character survives Windows-1252; if one
    // does not, UTF-8 is written instead.
    std::string win1252 = rtl::Utf8ToWin1252(Translation.Utf8);
    return rtl::Win1252ToUtf8(win1252) == Translation.Utf8 ? win1252 : Translation.Utf8;
}

// Translates one table in one pass over its records: every record is read
// once with its row key (RDB$DB_KEY, so tables without a primary key are
// translated too) and the selected text columns, and each value that has a
// translation is written back to that record. Answers the values replaced.
int64_t TranslateTable(db::TFbConnection* Connection, const std::string& Table,
                       const std::vector<TDBTextColumn>& Columns, const TTranslationLookup& Lookup)
{
    // A table whose columns are all deselected is not read at all.
    if (Columns.empty())
        return 0;
    const int32_t dialect = Connection->SQLDialect();
    const std::string table = QuoteIdentifier(Table, dialect);
    std::string select = "select rdb$db_key";
    for (const TDBTextColumn& column : Columns)
        select += ", " + QuoteIdentifier(column.Name, dialect);
    rtl::Owned<db::TFbQuery> records(rtl::New<db::TFbQuery>());
    records->SetConnection(Connection);
    records->SetReadOnly(true);
    records->SetUniDirectional(true);
    records->SetSQL(select + " from " + table);
    // One prepared update per column, made when the column first needs it.
    std::vector<rtl::Owned<db::TFbQuery>> updates(Columns.size());
    // Each update is prepared the first time its column has a translation, then reused for the
    // rest of the table. A table with no translated values prepares none.
    auto update = [&](size_t Index) {
        if (!updates[Index]) {
            updates[Index].Reset(rtl::New<db::TFbQuery>());
            updates[Index]->SetConnection(Connection);
            updates[Index]->SetSQL("update " + table + " set " + QuoteIdentifier(Columns[Index].Name, dialect) +
                                   " = :v where rdb$db_key = :k");
            updates[Index]->Prepare();
        }
        return updates[Index].Get();
    };
    int64_t replaced = 0;
    records->Open();
    for (; !records->Eof(); records->Next()) {
        for (size_t i = 0; i < Columns.size(); ++i) {
            // Field 0 is rdb$db_key, so column i sits at field i + 1. Null values are skipped.
            db::TField* field = records->Fields()->Fields(static_cast<int32_t>(i + 1));
            if (field->IsNull())
                continue;
            const std::string value = field->AsString();
            const TTranslationLookup::TTranslation* translation = Lookup.Find(value, Columns[i].Fixed);
            if (!translation)
                continue;
            db::TFbQuery* query = update(i);
            // Parameter 0 takes the new value and parameter 1 the current record's row key.
            query->Params()->Items(0)->SetValue(db::Variant(ValueToWrite(*translation, value, Columns[i])));
            query->Params()->Items(1)->SetValue(db::Variant(records->Fields()->Fields(0)->AsString()));
            query->ExecSQL();
            // Counts values, not records, so a record with two translated columns adds 2.
            ++replaced;
        }
    }
    records->Close();
    return replaced;
}

}  // namespace

int64_t TranslateDatabaseTables(TDBConfSelection& Selection, TkelTranslationDB* Tdb, int32_t RegionIndex,
                                const std::function<void(const std::string&, const db::EFbError&)>& OnConversionFailure,
                                const TTranslateProgress& Progress)
{
    const TTranslationLookup lookup(Tdb, RegionIndex);
    db::TFbConnection* connection = Selection.Database();
    db::TFbTransaction* transaction = Selection.Transaction();
    connection->Open();
    std::vector<std::pair<std::string, std::vector<TDBTextColumn>>> tables;
    int32_t steps = 0;
    // Tables and columns are listed before any work so Start gets the total. Steps count every
    // text column, deselected ones included.
    for (const std::string& table : UserTableNames(connection)) {
        tables.emplace_back(table, TableTextColumns(connection, table));
        steps += static_cast<int32_t>(tables.back().second.size());
    }
    if (Progress.Start)
        Progress.Start(steps);
    auto step = [&Progress](size_t Count) {
        for (size_t i = 0; i < Count && Progress.Step; ++i)
            Progress.Step();
    };
    int64_t replaced = 0;
    for (const auto& [table, columns] : tables) {
        std::vector<TDBTextColumn> selected;
        for (const TDBTextColumn& column : columns)
            if (!Selection.IsDeselected(table, column.Name))
                selected.push_back(column);
        // Each table commits or rolls back on its own, and its count joins the total only after
        // its commit.
        transaction->StartTransaction();
        try {
            int64_t inTable = TranslateTable(connection, table, selected, lookup);
            transaction->Commit();
            replaced += inTable;
        } catch (const db::EFbError& e) {
            transaction->Rollback();
            // An invalid conversion skips only this table and is reported through the callback.
            // Any other database error ends the whole run after the rollback.
            if (ClassifyFbError(e) != TFbFailure::InvalidConversion)
                throw;
            if (OnConversionFailure)
                OnConversionFailure(table, e);
        } catch (...) {
            transaction->Rollback();
            throw;
        }
        // Reached after a commit or a skipped table, so the progress still reaches the total when
        // tables are skipped.
        step(columns.size());
    }
    // On an exception this line is not reached and the connection stays open here.
    connection->Close();
    return replaced;
}

// ---------------------------------------------------------------- TTranslateIBDBWizard

TTranslateIBDBWizard::TTranslateIBDBWizard() : FSelection(new TDBConfSelection) {}

// Frees the loaded translation database, if any, and the selection made in the constructor.
TTranslateIBDBWizard::~TTranslateIBDBWizard()
{
    rtl::Free(FTranslationDatabase);
    delete FSelection;
}

// Starts a new run. The translation database is dropped and FTDBChanged is set, so the
// translation-database page loads it again.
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

// Setting the same name keeps the loaded database; any other name forces a reload on the next
// step.
void TTranslateIBDBWizard::SetTDBFile(const std::string& Value)
{
    if (Value != FTDBFile)
        FTDBChanged = true;
    FTDBFile = Value;
}

// The fourth field of each file page follows whether that page's file name is set.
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
    FBusy = true;
    if (SetBusy)
        SetBusy(Text);
}

// Acts only after Busy, so the explicit calls in Next plus the guard at its end reach SetIdle
// once.
void TTranslateIBDBWizard::Idle()
{
    if (!FBusy)
        return;
    FBusy = false;
    if (SetIdle)
        SetIdle();
}

// Errors while closing are swallowed so they cannot replace the failure being reported.
void TTranslateIBDBWizard::CloseConnection()
{
    try {
        FSelection->CloseConnection();
    } catch (const std::exception&) {
        // The connection is gone with the failure that is being reported.
    }
}

// Clearing DatabaseName makes the language page read the tables again.
void TTranslateIBDBWizard::Reset(TTranslatePage Page)
{
    Idle();
    CloseConnection();
    FSelection->DatabaseName.clear();
    FPage = Page;
}

// Answers true only when Work finished. A Firebird error closes the connection, shows a
// server-down or client-error message and restarts at the introduction. Any other std::exception
// keeps the wizard on FailurePage.
bool TTranslateIBDBWizard::HandleFailure(const std::function<void()>& Work, TTranslatePage FailurePage)
{
    try {
        Work();
        return true;
    } catch (const db::EFbError& e) {
        CloseConnection();
        if (ClassifyFbError(e) == TFbFailure::ServerNotRunning)
            GMessages->ShowMessage(100301, "TTranslateIBDBForm.IBDatabaseNotRunning");
        else
            GMessages->ShowMessage(100302, "TTranslateIBDBForm.IBClientError",
                                   {e.Message(), e.SQLCode(), e.ErrorCode()});
        Reset(TTranslatePage::tsIntroduction);
    } catch (const std::exception& e) {
        // Any other failure (a name the database's dialect cannot write, a
        // file error, memory): the step stops where its rollback left it and
        // the wizard stays on the page it was started from.
        CloseConnection();
        Idle();
        FPage = FailurePage;
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, e.what());
    }
    return false;
}

// On a load failure FTranslationDatabase stays null and no language is offered.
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
    // The second region is chosen when there is one. With a single region none is chosen, and Next
    // stays on the language page.
    if (FLanguages.size() > 1)
        LanguageIndex = 1;
    return true;
}

bool TTranslateIBDBWizard::Next()
{
    // Every way out of a step ends its busy state.
    struct TIdleOnExit {
        TTranslateIBDBWizard& Wizard;
        ~TIdleOnExit() { Wizard.Idle(); }
    } idleOnExit{*this};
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
        // Regions load only when the file changed or none is loaded, so going back and forward
        // keeps the chosen language.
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
    case TTranslatePage::tsSelectLanguage: {
        if (LanguageIndex < 0 || LanguageIndex >= static_cast<int32_t>(FLanguages.size()))
            break;
        auto readTables = [this] {
            FSelection->DatabaseName = SourceFile;
            FSelection->PrepareConnection();
            Busy(Tr("Reading tables and columns from database..."));
            FSelection->ReadTables();
            Idle();
        };
        // Tables are read only when the source differs from the last one read. After a failure the
        // name is cleared so the next Next reads again; a Firebird failure has already reset the
        // wizard to the introduction.
        if (FSelection->DatabaseName != SourceFile &&
            !HandleFailure(readTables, TTranslatePage::tsSelectLanguage)) {
            // Read again on the next try.
            FSelection->DatabaseName.clear();
            break;
        }
        FPage = TTranslatePage::tsDBConf;
        break;
    }
    case TTranslatePage::tsDBConf:
        // The page is set to translating first; TranslateDatabase then moves it to the overview or
        // to a failure page.
        FPage = TTranslatePage::tsTranslating;
        Busy(Tr("Translating InterBase database..."));
        TranslateDatabase();
        Idle();
        break;
    case TTranslatePage::tsTranslating:
        break;
    case TTranslatePage::tsOverview:
        // Next on the overview answers true, which means the wizard is finished.
        return true;
    }
    return false;
}

void TTranslateIBDBWizard::Back()
{
    // The introduction and the translating page have no way back.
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
    // Overwriting is asked only for an existing destination that is not the source. With no
    // ConfirmOverwrite, or a refusal, the copy fails as "already exists" and the wizard returns to
    // the destination page.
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
    bool done = HandleFailure([&] {
        // The region index comes from the region named by the chosen language. at() throws for an
        // index out of range, and HandleFailure reports it.
        int32_t regionIndex = rtl::As<TkelSupportedRegion>(FTranslationDatabase->SupportedRegions()->GetByName(
                                                               FLanguages.at(static_cast<size_t>(LanguageIndex))))
                                  ->Index;
        // The connection is prepared on the destination copy, so the source file is never written.
        FSelection->DatabaseName = DestinationFile;
        FSelection->PrepareConnection();
        TranslateDatabaseTables(
            *FSelection, FTranslationDatabase, regionIndex,
            [](const std::string& Table, const db::EFbError& E) {
                GMessages->ShowMessage(100303, "TImportTranslationsForm.IBClientError",
                                       {E.Message(), E.SQLCode(), E.ErrorCode(), Table});
            },
            Progress);
    }, TTranslatePage::tsDBConf);
    // On failure HandleFailure has already set the page: the introduction for Firebird errors, the
    // table and column page otherwise.
    if (done)
        FPage = TTranslatePage::tsOverview;
}
