/*
 * Reads the catalogue of a Firebird database and keeps the user's choice of its text columns. Free
 * functions run catalogue and value queries on a given connection and sort engine errors into
 * TFbFailure. TDBConfSelection owns one connection and fills a tree of table and column nodes
 * through ReadTables. It mirrors every unchecked column in FDeselected, so IsDeselected is a name
 * lookup. ToggleNode, SelectAllNodes and LoadSelection change node states and FDeselected
 * together, while SetTables and ResetSelection restart both.
 */
#include "DBConf.h"

#include "ClassBuilder.h"
#include "EdFileNames.h"
#include "EdGlobals.h"
#include "EdSettings.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Handles.h"
#include "IniFiles.h"
#include "SqlText.h"
#include "SysUtils.h"
#include "kelTranslate.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(TTableItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TTableSet, TkelNameOrderedSet)

TTableItem::TTableItem(std::string TableName)
    : TableName(std::move(TableName)), Columns(rtl::New<TkelNameOrderedSet>())
{
}

TTableItem::~TTableItem()
{
    // Columns is owned by the item and goes with it.
    rtl::Destroy(Columns);
}

std::string QuoteIdentifier(const std::string& Name, int32_t Dialect)
{
    // Below dialect 3 the name goes out unquoted or not at all. In dialect 3, ORDERS becomes
    // "ORDERS" and my"t becomes "my""t".
    if (Dialect < 3) {
        if (!db::IsSqlIdentifier(Name))
            db::DatabaseError("The name '" + Name + "' cannot be written in SQL dialect 1");
        return Name;
    }
    std::string result = "\"";
    for (char c : Name) {
        if (c == '"')
            result += '"';
        result += c;
    }
    return result + "\"";
}

namespace {
// Engine error codes (isc_*) that mean the server could not be reached, and
// those of a value that does not fit its column or character set.
constexpr int64_t kNetworkError = 335544721;      // isc_network_error
constexpr int64_t kUnavailable = 335544375;       // isc_unavailable
constexpr int64_t kConnectReject = 335544421;     // isc_connect_reject
constexpr int64_t kArithExcept = 335544321;       // isc_arith_except (truncation)
constexpr int64_t kStringTruncation = 335544914;  // isc_string_truncation
constexpr int64_t kTransliteration = 335544565;   // isc_transliteration_failed
constexpr int64_t kMalformedString = 335544849;   // isc_malformed_string
constexpr int64_t kConvertError = 335544334;      // isc_convert_error
}  // namespace

// Checks the engine error code first, then the SQL code, then the message text. The first match
// decides, and anything unmatched is ClientError.
TFbFailure ClassifyFbError(const db::EFbError& E)
{
    switch (E.ErrorCode()) {
    case kNetworkError:
    case kUnavailable:
    case kConnectReject:
        return TFbFailure::ServerNotRunning;
    case kArithExcept:
    case kStringTruncation:
    case kTransliteration:
    case kMalformedString:
    case kConvertError:
        return TFbFailure::InvalidConversion;
    default:
        break;
    }
    // A statement's failure starts with "Dynamic SQL Error"; the SQL code and
    // the engine's text tell a conversion failure from others.
    constexpr int32_t kSqlConversion = -303, kSqlArithmetic = -802;
    if (E.SQLCode() == kSqlConversion || E.SQLCode() == kSqlArithmetic)
        return TFbFailure::InvalidConversion;
    // These are plain substring searches of the engine's message, so the case must match exactly.
    for (const char* text : {"string right truncation", "Cannot transliterate", "Malformed string", "conversion error"})
        if (E.Message().find(text) != std::string::npos)
            return TFbFailure::InvalidConversion;
    return TFbFailure::ClientError;
}

namespace {
// Runs Sql with Params bound by position and returns the first column of every row. Trailing
// spaces are trimmed because catalogue names come padded.
std::vector<std::string> FirstColumn(db::TFbConnection* Connection, const std::string& Sql,
                                     const std::vector<db::Variant>& Params)
{
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(Connection);
    query->SetSQL(Sql);
    for (size_t i = 0; i < Params.size(); ++i)
        query->Params()->Items(static_cast<int32_t>(i))->SetValue(Params[i]);
    query->Open();
    std::vector<std::string> names;
    for (; !query->Eof(); query->Next())
        names.push_back(rtl::TrimRight(query->Fields()->Fields(0)->AsString()));
    query->Close();
    return names;
}
}  // namespace

std::vector<std::string> UserTableNames(db::TFbConnection* Connection)
{
    // A null or zero system flag keeps user relations, and a null view_blr drops views. Ordering
    // by column 1 sorts by name.
    return FirstColumn(Connection,
                       "select rdb$relation_name from rdb$relations where "
                       "(rdb$system_flag is null or rdb$system_flag = 0) and rdb$view_blr is null order by 1",
                       {});
}

std::vector<std::string> TableColumnNames(db::TFbConnection* Connection, const std::string& Table)
{
    return FirstColumn(Connection,
                       "select rdb$field_name from rdb$relation_fields where rdb$relation_name = :t "
                       "order by rdb$field_position",
                       {db::Variant(Table)});
}

// Joins each column to its domain in rdb$fields to read the type, sub type and character set.
// Computed columns are dropped in SQL, and the type tests below pick the text ones.
std::vector<TDBTextColumn> TableTextColumns(db::TFbConnection* Connection, const std::string& Table)
{
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(Connection);
    query->SetSQL(
        "select rf.rdb$field_name, f.rdb$field_type, f.rdb$field_sub_type, f.rdb$character_set_id "
        "from rdb$relation_fields rf "
        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = :t and f.rdb$computed_blr is null order by rf.rdb$field_position");
    query->ParamByName("t")->SetAsString(Table);
    query->Open();
    std::vector<TDBTextColumn> columns;
    constexpr int32_t kChar = 14, kVarchar = 37, kBlob = 261, kTextBlob = 1, kNone = 0, kOctets = 1,
                      kWin1252 = 53;
    for (; !query->Eof(); query->Next()) {
        int32_t type = query->Fields()->Fields(1)->AsInteger();
        db::TField* subType = query->Fields()->Fields(2);
        // A blob whose sub type is null is not taken as text.
        bool textBlob = type == kBlob && !subType->IsNull() && subType->AsInteger() == kTextBlob;
        // Character set OCTETS holds bytes, as binary blobs do.
        db::TField* charSet = query->Fields()->Fields(3);
        bool binary = !charSet->IsNull() && charSet->AsInteger() == kOctets;
        // A null character set counts as untyped, the same as kNone.
        bool untyped = charSet->IsNull() || charSet->AsInteger() == kNone;
        bool win1252 = !charSet->IsNull() && charSet->AsInteger() == kWin1252;
        if ((type == kChar || type == kVarchar || textBlob) && !binary)
            columns.push_back(
                {rtl::TrimRight(query->Fields()->Fields(0)->AsString()), type == kChar, untyped, win1252});
    }
    return columns;
}

std::vector<std::string> ColumnValues(db::TFbConnection* Connection, const std::string& Table,
                                      const std::string& Column)
{
    // Both names are quoted for the connection's own dialect. On a dialect-1 connection, a name
    // that is not a plain identifier raises before any query runs.
    std::string column = QuoteIdentifier(Column, Connection->SQLDialect());
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(Connection);
    query->SetReadOnly(true);
    // The null filter sits in the SQL, so every row read is a value. CHAR values keep their
    // padding here, and SentenceOfValue trims it.
    query->SetSQL("select " + column + " from " + QuoteIdentifier(Table, Connection->SQLDialect()) + " where " +
                  column + " is not null");
    query->Open();
    std::vector<std::string> values;
    for (; !query->Eof(); query->Next())
        values.push_back(query->Fields()->Fields(0)->AsString());
    return values;
}

std::string SentenceOfValue(const std::string& Value, bool Fixed)
{
    // Only fixed-width values are right-trimmed, so trailing spaces of a VARCHAR value stay in the
    // sentence. The blank test trims both ends, so "  \t" gives an empty result.
    std::string text = Fixed ? rtl::TrimRight(Value) : Value;
    if (rtl::Trim(text).empty())
        return {};
    return TkelCustomTranslate::AddEscapeChars(text);
}

std::string SelectionFileName(const std::string& FileName)
{
    return ed::ChangeFileExt(FileName, ".ini");
}

// ---------------------------------------------------------------- TDBConfSelection

TDBConfSelection::TDBConfSelection() : FDeselected(rtl::New<TTableSet>()) {}

TDBConfSelection::~TDBConfSelection()
{
    rtl::Destroy(FDeselected);
    rtl::Free(FDatabase);
}

void TDBConfSelection::ResetSelection()
{
    // The connection is kept; only the choice, the tree and the name are cleared.
    FDeselected->RemoveAll();
    FTables.clear();
    DatabaseName.clear();
}

void TDBConfSelection::PrepareConnection()
{
    // The connection is rebuilt rather than reused, so settings made for an earlier DatabaseName
    // do not carry over.
    rtl::FreeAndNil(FDatabase);
    FDatabase = rtl::New<db::TFbConnection>();
    FDatabase->SetDatabase(DatabaseName);
    FDatabase->SetLoginPrompt(false);
    FDatabase->SetUsername("SYSDBA");
    // The settings' password wins whenever GSettings exists.
    FDatabase->SetPassword(GSettings ? GSettings->DatabasePassword : Password);
    FDatabase->SetCharSet("UTF8");
    // Closing the connection ends a transaction still open with a commit: the
    // wizards report the database as changed once it is closed.
    FDatabase->DefaultTransaction()->SetDefaultCloseAction(db::TTransactionAction::taCommit);
}

db::TFbTransaction* TDBConfSelection::Transaction() const
{
    return FDatabase ? FDatabase->DefaultTransaction() : nullptr;
}

void TDBConfSelection::CloseConnection()
{
    if (FDatabase)
        FDatabase->Close();
}

void TDBConfSelection::ReadTables()
{
    // A connection that already exists is reused as it stands. After DatabaseName changes,
    // PrepareConnection must run again for the new name to be used.
    if (!FDatabase)
        PrepareConnection();
    FDatabase->Open();
    FTables.clear();
    FDeselected->RemoveAll();
    std::vector<std::pair<std::string, std::vector<std::string>>> tables;
    // Names are gathered into a local list so the connection closes, even on failure, before the
    // tree is rebuilt. A failure here leaves the tree and FDeselected empty, since both were
    // cleared above.
    try {
        for (const std::string& table : UserTableNames(FDatabase))
            tables.emplace_back(table, TableColumnNames(FDatabase, table));
    } catch (...) {
        FDatabase->Close();
        throw;
    }
    FDatabase->Close();
    SetTables(tables);
}

void TDBConfSelection::SetTables(const std::vector<std::pair<std::string, std::vector<std::string>>>& Tables)
{
    FTables.clear();
    FDeselected->RemoveAll();
    for (const auto& [table, columns] : Tables) {
        // Every node starts checked, which matches the emptied FDeselected.
        TDBConfTableNode node{table, kNodeChecked, {}};
        for (const std::string& column : columns)
            node.Columns.push_back({column, kNodeChecked});
        FTables.push_back(std::move(node));
    }
}

TTableItem* TDBConfSelection::TableItem(const std::string& TableName) const
{
    // Returns null when none of the table's columns is switched off, because the set holds only
    // such tables.
    rtl::TObject* item = FDeselected->GetByName(TableName);
    return item ? rtl::As<TTableItem>(item) : nullptr;
}

bool TDBConfSelection::IsDeselected(const std::string& TableName, const std::string& ColumnName) const
{
    TTableItem* item = TableItem(TableName);
    return item && item->Columns->GetByName(ColumnName) != nullptr;
}

void TDBConfSelection::Deselect(const std::string& TableName, const std::string& ColumnName)
{
    TTableItem* item = TableItem(TableName);
    if (!item) {
        item = rtl::New<TTableItem>(TableName);
        FDeselected->Add(item);
    }
    // Deselecting the same column twice adds nothing.
    if (!item->Columns->GetByName(ColumnName))
        item->Columns->Add(rtl::New<TkelStringItem>(ColumnName));
}

void TDBConfSelection::Reselect(const std::string& TableName, const std::string& ColumnName)
{
    TTableItem* item = TableItem(TableName);
    if (!item)
        return;
    if (rtl::TObject* column = item->Columns->GetByName(ColumnName))
        item->Columns->Remove(column);
    // Removes the table item once its last switched-off column is reselected. This keeps TTableSet
    // holding only tables with switched-off columns.
    if (item->Columns->GetSize() == 0)
        FDeselected->Remove(item);
}

void TDBConfSelection::ToggleNode(size_t Table, int32_t Column)
{
    // at() throws std::out_of_range for a table or column index outside the tree.
    TDBConfTableNode& table = FTables.at(Table);
    if (Column >= 0) {
        TDBConfColumnNode& column = table.Columns.at(static_cast<size_t>(Column));
        // Unchecking a column unchecks its table only when no column stays checked, while checking
        // any column checks the table. With columns A and B both checked, unchecking A leaves the
        // table checked, and then unchecking B unchecks it.
        if (column.State == kNodeChecked) {
            column.State = kNodeUnchecked;
            Deselect(table.Name, column.Name);
            bool anyChecked = std::any_of(table.Columns.begin(), table.Columns.end(),
                                          [](const TDBConfColumnNode& c) { return c.State == kNodeChecked; });
            if (table.State == kNodeChecked && !anyChecked)
                table.State = kNodeUnchecked;
        } else {
            column.State = kNodeChecked;
            table.State = kNodeChecked;
            Reselect(table.Name, column.Name);
        }
        return;
    }
    // An unchecked table becomes checked with every column reselected, and a checked table becomes
    // unchecked with every column deselected.
    bool check = table.State != kNodeChecked;
    table.State = check ? kNodeChecked : kNodeUnchecked;
    for (TDBConfColumnNode& column : table.Columns) {
        column.State = table.State;
        if (check)
            Reselect(table.Name, column.Name);
        else
            Deselect(table.Name, column.Name);
    }
}

void TDBConfSelection::SelectAllNodes(bool Select)
{
    // Starting from an empty set means selecting all needs no Reselect calls. Tables without
    // columns keep their state.
    FDeselected->RemoveAll();
    int32_t state = Select ? kNodeChecked : kNodeUnchecked;
    for (TDBConfTableNode& table : FTables) {
        if (table.Columns.empty())
            continue;
        table.State = state;
        for (TDBConfColumnNode& column : table.Columns) {
            column.State = state;
            if (!Select)
                Deselect(table.Name, column.Name);
        }
    }
}

void TDBConfSelection::SaveSelection(const std::string& FileName, const std::function<void()>& Step)
{
    rtl::Owned<rtl::TMemIniFile> ini(rtl::New<rtl::TMemIniFile>(FileName));
    for (const TDBConfTableNode& table : FTables)
        for (const TDBConfColumnNode& column : table.Columns) {
            // Each table is an INI section and each column a key. The value is 1 only for a
            // checked column.
            ini->WriteBool(table.Name, column.Name, column.State == kNodeChecked);
            if (Step)
                Step();
        }
    // Keys written to the in-memory file reach disk only at this call.
    ini->UpdateFile();
}

void TDBConfSelection::LoadSelection(const std::string& FileName, const std::function<void()>& Step)
{
    rtl::Owned<rtl::TMemIniFile> ini(rtl::New<rtl::TMemIniFile>(FileName));
    FDeselected->RemoveAll();
    // A table with no section in the file reads every key as true, so it stays fully checked.
    for (TDBConfTableNode& table : FTables) {
        if (table.Columns.empty())
            continue;
        // The table turns checked as soon as one column reads true. With A=0 and B=0 it stays
        // unchecked and both columns are deselected, while a missing key for A leaves A and the
        // table checked.
        table.State = kNodeUnchecked;
        for (TDBConfColumnNode& column : table.Columns) {
            if (ini->ReadBool(table.Name, column.Name, true)) {
                column.State = kNodeChecked;
                table.State = kNodeChecked;
            } else {
                column.State = kNodeUnchecked;
                Deselect(table.Name, column.Name);
            }
        }
        // Step runs once per table that has columns; tables skipped above do not call it.
        if (Step)
            Step();
    }
}
