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

// Translates one column; answers the number of values replaced.
// Rows are found by their value, so tables without a primary key are
// translated too.
int64_t TranslateColumn(db::TFbConnection* Connection, const std::string& Table, const TDBTextColumn& Column,
                        TkelTranslationDB* Tdb, int32_t RegionIndex)
{
    std::map<std::string, std::string> changes;  // value as read -> translation
    for (const std::string& value : ColumnValues(Connection, Table, Column.Name)) {
        std::string translation;
        if (!changes.count(value) && Translation(Tdb, RegionIndex, value, Column.Fixed, translation))
            changes.emplace(value, translation);
    }
    std::string table = QuoteIdentifier(Table, Connection->SQLDialect());
    std::string column = QuoteIdentifier(Column.Name, Connection->SQLDialect());
    // "=" ignores trailing spaces; with a character appended they count, so
    // only the exact value is replaced (CHAR values are all padded alike).
    std::string update = "update " + table + " set " + column + " = :new where " + column + " = :old";
    if (!Column.Fixed)
        update += " and " + column + " || '.' = :exact";
    int64_t replaced = 0;
    for (const auto& [old, translation] : changes) {
        std::vector<db::Variant> params{db::Variant(translation), db::Variant(old)};
        if (!Column.Fixed)
            params.emplace_back(old + ".");
        replaced += Connection->ExecSQL(update, params);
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
