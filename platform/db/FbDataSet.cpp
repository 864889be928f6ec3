/*
 * Connects a generic dataset to a Firebird client layer, in three parts: running SQL, loading its
 * rows into the base dataset's record store, and writing edited records back. Each database call
 * runs inside a TFbStatementScope, which either uses the assigned transaction or opens one of its
 * own; Done ends it, and dropping a scope without Done rolls an own transaction back. An open runs
 * InternalInitFieldDefs, which may park its scope in FOpenScope, and then InternalLoadRecords,
 * which takes that scope over as FCursorScope until FinishCursor ends it. Changes go out as
 * generated insert, update or delete statements under a savepoint. TFbQuery supplies its SQL from
 * a string list; TFbTable builds a select from a table name and master fields.
 */
#include "FbDataSet.h"

#include "ClassBuilder.h"
#include "DataFilter.h"
#include "FbApi.h"
#include "StringList.h"
#include "SysUtils.h"

#include <algorithm>

// Names the TUpdateMode values in the order listed; the function-local static builds the table
// once, on the first call.
const rtl::EnumInfo& rtl::EnumTraits<db::TUpdateMode>::Info()
{
    static const rtl::EnumInfo info{"TUpdateMode", {"upWhereAll", "upWhereChanged", "upWhereKeyOnly"}};
    return info;
}

namespace db {

// Each published property goes through its setter, so assigning it through the class registry gets
// the same checks as a direct call: for example, SetUniDirectional refuses to run while the
// dataset is active.
RTL_IMPLEMENT_CLASS(TFbCustomDataSet, TDataSet,
    .Property("ReadOnly", &TFbCustomDataSet::ReadOnly, &TFbCustomDataSet::SetReadOnly)
    .Property("UniDirectional", &TFbCustomDataSet::UniDirectional, &TFbCustomDataSet::SetUniDirectional)
    .Property("UpdateMode", &TFbCustomDataSet::UpdateMode, &TFbCustomDataSet::SetUpdateMode)
    .Property("ParamCheck", &TFbCustomDataSet::ParamCheck, &TFbCustomDataSet::SetParamCheck))
RTL_IMPLEMENT_CLASS(TFbQuery, TFbCustomDataSet)
RTL_IMPLEMENT_CLASS(TFbTable, TFbCustomDataSet,
    .Property("TableName", &TFbTable::TableName, &TFbTable::SetTableName))

// ---------------------------------------------------------------- statement hooks

namespace {

// Process-wide switch: the statement hooks fire only while it is true and a start hook is set.
bool gChangeCursor = false;
std::function<void()> gStatementStart;
std::function<void()> gStatementEnd;

// Runs the start hook now and the end hook when the statement is done.
class HookScope {
public:
    // active_ is fixed at construction, so the end hook runs only for a scope whose start hook
    // ran, even if the switch changes while the statement runs.
    HookScope() : active_(gChangeCursor && gStatementStart)
    {
        if (active_)
            gStatementStart();
    }
    ~HookScope()
    {
        // gStatementEnd is checked again here because SetStatementHooks may have replaced it since
        // the start hook ran.
        if (active_ && gStatementEnd) {
            try {
                gStatementEnd();
            } catch (...) {
                // Feedback only: a failing hook never hides the statement's outcome.
            }
        }
    }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    bool active_;
};

// Appending ";" makes the last name get flushed like the others, and parts that are empty after
// trimming are dropped. Example: " A ; ;B" gives {"A", "B"}, and an empty string gives an empty
// vector.
std::vector<std::string> SplitNames(const std::string& names)
{
    std::vector<std::string> result;
    std::string part;
    for (char c : names + ";") {
        if (c != ';') {
            part += c;
            continue;
        }
        std::string t = rtl::Trim(part);
        if (!t.empty())
            result.push_back(t);
        part.clear();
    }
    return result;
}

// "NAME DESC" -> "NAME"
std::string WithoutOrderWords(std::string name)
{
    // Strips trailing ASC, DESC or CIS words one at a time, comparing them in upper case, so "Name
    // desc cis" becomes "Name". A name with no blank is returned as it stands, so a lone "DESC" is
    // kept.
    for (;;) {
        size_t blank = name.find_last_of(" \t");
        if (blank == std::string::npos)
            return name;
        std::string word = rtl::UpperCase(name.substr(blank + 1));
        if (word != "ASC" && word != "DESC" && word != "CIS")
            return name;
        name = rtl::TrimRight(name.substr(0, blank));
    }
}

}  // namespace

void SetChangeCursor(bool Value)
{
    gChangeCursor = Value;
}

bool ChangeCursor()
{
    return gChangeCursor;
}

// Both hooks are replaced together; passing empty functions turns them off even while the switch
// is on.
void SetStatementHooks(std::function<void()> OnStatementStart, std::function<void()> OnStatementEnd)
{
    gStatementStart = std::move(OnStatementStart);
    gStatementEnd = std::move(OnStatementEnd);
}

// ---------------------------------------------------------------- TFbCustomDataSet

struct TFbCustomDataSet::Column {
    std::string name;  // the catalogue name of the column
    // Index of the column's value in a record buffer, i.e. the field's FieldNo minus one.
    size_t slot;
    // Blob columns are left out of RETURNING lists and of WHERE conditions.
    bool blob;
};

struct TFbCustomDataSet::Target {
    std::string table;
    std::vector<Column> columns;
    // An empty list means no key is known, and the record is then identified by all of its
    // columns.
    std::vector<size_t> keys;  // indexes into columns
};

// The dataset owns FParams: RebuildParams replaces it and the destructor destroys it.
TFbCustomDataSet::TFbCustomDataSet(rtl::TComponent* AOwner) : TDataSet(AOwner), FParams(rtl::New<TParams>())
{
}

TFbCustomDataSet::~TFbCustomDataSet()
{
    if (FConnection)
        FConnection->RemoveDataSet(this);
    rtl::Destroy(FParams);
}

// DropStatement runs while FConnection is still set, so the statement can go back to the
// connection's cache through KeepStatement. The connection is cleared last, after the base class
// has done its part of the teardown.
void TFbCustomDataSet::BeforeDestruction()
{
    DropStatement();
    FMasterLink.reset();
    SetTransaction(nullptr);
    TDataSet::BeforeDestruction();
    SetConnection(nullptr);
}

// Closes unless the dataset is in the middle of opening, and drops the statement before the swap
// so that the old connection gets it back. The cached table name belongs to the old connection, so
// it is cleared.
void TFbCustomDataSet::SetConnection(TFbConnection* Value)
{
    if (Value == FConnection)
        return;
    if (Active() && State() != TDataSetState::dsOpening)
        Close();
    DropStatement();
    if (FConnection)
        FConnection->RemoveDataSet(this);
    FConnection = Value;
    FTargetCache.clear();
    if (FConnection)
        FConnection->AddDataSet(this);
}

// The free-notification link makes Notification clear FTransaction when that transaction is
// destroyed.
void TFbCustomDataSet::SetTransaction(TFbTransaction* Value)
{
    if (Value == FTransaction)
        return;
    if (FTransaction)
        RemoveFreeNotification(FTransaction);
    FTransaction = Value;
    if (FTransaction)
        FreeNotification(FTransaction);
}

void TFbCustomDataSet::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    // The parked scopes may run on this transaction, so they are reset before the pointer is
    // cleared.
    if (Operation == rtl::opRemove && AComponent == FTransaction) {
        FOpenScope.reset();
        FCursorScope.reset();
        FTransaction = nullptr;
    }
    TDataSet::Notification(AComponent, Operation);
}

void TFbCustomDataSet::ConnectionClosing()
{
    DropStatement();
}

// Only the dataset's own connection is handled. The transaction is detached only if it belongs to
// that connection, and no RemoveDataSet is called on the dying connection.
void TFbCustomDataSet::ConnectionDestroyed(TFbConnection* Connection)
{
    if (Connection != FConnection)
        return;
    DropStatement();
    if (FTransaction && FTransaction->Connection() == Connection)
        SetTransaction(nullptr);
    FConnection = nullptr;
    FTargetCache.clear();
}

// Connects on demand, so every entry point that calls this may open the connection.
void TFbCustomDataSet::CheckConnection() const
{
    if (!FConnection)
        DatabaseError("No connection is assigned to the dataset", this);
    if (!FConnection->Connected())
        FConnection->Connect();
}

void TFbCustomDataSet::SetUniDirectional(bool Value)
{
    if (Value == FUniDirectional)
        return;
    CheckInactive();
    FUniDirectional = Value;
}

// The parsed form of the SQL depends on ParamCheck (see PrepareIn), so a prepared statement no
// longer matches and is dropped.
void TFbCustomDataSet::SetParamCheck(bool Value)
{
    if (Value == FParamCheck)
        return;
    FParamCheck = Value;
    DropStatement();
    ParamCheckChanged();
}

// Builds a new list from the parameter names in the SQL text, one entry per distinct name. A
// parameter whose name was already there keeps its data type and, if bound, its value. With
// ParamCheck off, the list ends up empty. The old list is destroyed afterwards, so pointers into
// it become invalid.
void TFbCustomDataSet::RebuildParams()
{
    TParams* fresh = rtl::New<TParams>();
    if (FParamCheck) {
        for (const std::string& name : ParseSqlParams(SelectText()).ParamNames) {
            if (fresh->FindParam(name))
                continue;
            TParam* param = fresh->CreateParam(TFieldType::ftUnknown, name, TParamType::ptInput);
            if (const TParam* old = FParams->FindParam(name)) {
                param->SetDataType(old->DataType());
                if (old->Bound())
                    param->SetValue(old->Value());
            }
        }
    }
    rtl::Destroy(FParams);
    FParams = fresh;
}

// Must only be called from inside a catch handler: the connection may throw a translated
// exception, and otherwise the bare throw rethrows the current one. With no active exception, the
// bare throw would call std::terminate.
void TFbCustomDataSet::RethrowNamed() const
{
    if (FConnection)
        FConnection->RethrowNamed();
    throw;
}

// The scopes go first: an unfinished own transaction is rolled back. The statement is then offered
// to the connection before the pointer is released, and FPrepared is cleared so that a later close
// does not keep a statement that is gone.
void TFbCustomDataSet::DropStatement()
{
    FOpenScope.reset();
    FCursorScope.reset();
    if (FConnection)
        FConnection->KeepStatement(FStatement);  // while the connection's statement cache is open
    FStatement.reset();
    FPrepared = false;
}

// Does nothing while a statement exists, so FParsed still describes the text that statement was
// prepared from. A statement taken from the connection's cache brings no preparation warning, so
// FWarning is cleared. A new statement is prepared in the scope's transaction and counted on the
// connection.
void TFbCustomDataSet::PrepareIn(TFbStatementScope& Scope)
{
    if (FStatement)
        return;
    std::string text = SelectText();
    FParsed = FParamCheck ? ParseSqlParams(text) : TParsedSql{text, {}};
    if (FConnection->StatementCacheOpen()) {
        FStatement = FConnection->TakeCachedStatement(FParsed.Text);
        if (FStatement) {
            FWarning.clear();
            return;
        }
    }
    auto statement = std::make_unique<fb::Statement>(Scope.DbHandle(),
                                                     static_cast<unsigned short>(FConnection->SQLDialect()));
    statement->Prepare(Scope.TrHandle(), FParsed.Text);
    FWarning = statement->Warning();
    ++FConnection->FStatementsPrepared;
    FStatement = std::move(statement);
}

// Sets FPrepared only after the scope finishes, which makes FinishCursor, InternalClose and
// RunStatement keep the statement. If preparing fails, the scope is left without Done.
void TFbCustomDataSet::Prepare()
try {
    if (FPrepared)
        return;
    CheckConnection();
    HookScope hooks;
    TFbStatementScope scope(FConnection, FTransaction);
    PrepareIn(scope);
    scope.Done();
    FPrepared = true;
} catch (...) {
    RethrowNamed();
}

void TFbCustomDataSet::UnPrepare()
{
    DropStatement();
}

// Only unbound parameters take values, matched by name to fields of an active master. Clearing
// Bound again means the next open reads the master afresh, while a value set explicitly keeps
// priority.
void TFbCustomDataSet::TakeMasterValues()
{
    TDataSet* master = FMasterLink ? FMasterLink->DataSet() : nullptr;
    if (!master || !master->Active())
        return;
    for (TParam* param : *FParams) {
        if (param->Bound())
            continue;
        if (TField* field = master->FindField(param->Name())) {
            param->AssignField(field);
            param->SetBound(false);  // still taken from the master next time
        }
    }
}

// Binds by position in the parsed text, so a name that occurs twice is bound twice. A name found
// in FParams wins over the extra list, such as TFbTable's MASTER_n. A missing name raises an
// error, and the extra list is destroyed on both paths.
void TFbCustomDataSet::BindParams(TFbStatementScope& Scope)
{
    TakeMasterValues();
    TParams* extra = rtl::New<TParams>();
    try {
        BindExtraParams(extra);
        for (size_t i = 0; i < FParsed.ParamNames.size(); ++i) {
            const std::string& name = FParsed.ParamNames[i];
            const TParam* param = FParams->FindParam(name);
            if (!param)
                param = extra->FindParam(name);
            if (!param)
                DatabaseError("Parameter '" + name + "' not found", this);
            FStatement->In().Bind(static_cast<int>(i), param->Value(), param->DataType(), Scope.DbHandle(),
                                  Scope.TrHandle());
        }
    } catch (...) {
        rtl::Destroy(extra);
        throw;
    }
    rtl::Destroy(extra);
}

// Prepares the statement and turns each output column into a field definition, in column order.
// InternalLoadRecords relies on that order to map column i to field definition i.
void TFbCustomDataSet::InternalInitFieldDefs()
try {
    CheckConnection();
    HookScope hooks;
    auto scope = std::make_unique<TFbStatementScope>(FConnection, FTransaction);
    // A dataset that is opening parks a transaction of the scope's own in FOpenScope; any other
    // scope is finished at once.
    PrepareIn(*scope);
    // An open goes on to read the rows: a transaction of the scope's own serves
    // for both (one transaction per statement, not two).
    if (scope->Own() && State() == TDataSetState::dsOpening)
        FOpenScope = std::move(scope);
    else
        scope->Done();
    FieldDefs()->Clear();
    fb::Sqlda& out = FStatement->Out();
    for (int i = 0; i < out.Count(); ++i) {
        const XSQLVAR& var = out.Var(i);
        // The descriptor's name buffers are not terminated, so the lengths given with them are
        // used. A column without an alias gets a 1-based name such as COLUMN3.
        std::string name(var.aliasname, static_cast<size_t>(var.aliasname_length));
        if (name.empty())
            name = "COLUMN" + std::to_string(i + 1);
        // A name read twice ("a.ID, b.ID") gets a number: ID, ID_1, ID_2, ...
        std::string unique = name;
        for (int n = 1; FieldDefs()->IndexOf(unique) >= 0; ++n)
            unique = name + "_" + std::to_string(n);
        TFieldType type = TFieldType::ftUnknown;
        int32_t size = 0;
        // Clearing the lowest bit removes the client API's nullable flag, so the nullable and
        // not-nullable forms of a type map alike.
        switch (var.sqltype & ~1) {
        case SQL_TEXT:
        case SQL_VARYING:
            type = TFieldType::ftString;
            size = var.sqllen;
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            type = fb::ScaledFieldType(var, out.ExactDecimals());
            // The size of a BCD field is the number of decimals: an sqlscale of -2 gives a size of
            // 2.
            if (type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd)
                size = -var.sqlscale;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            type = TFieldType::ftFloat;
            break;
        case SQL_TIMESTAMP:
            type = TFieldType::ftDateTime;
            break;
        case SQL_TYPE_DATE:
            type = TFieldType::ftDate;
            break;
        case SQL_TYPE_TIME:
            type = TFieldType::ftTime;
            break;
        case SQL_BLOB:
            // Blob subtype 1 is text and becomes a memo; every other subtype becomes a binary
            // blob.
            type = var.sqlsubtype == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
            break;
        case SQL_BOOLEAN:
            type = TFieldType::ftBoolean;
            break;
        case SQL_NULL:
            type = TFieldType::ftString;
            size = 1;
            break;
        default:
            DatabaseError("Column '" + name + "' has a type this layer does not read (" +
                              std::to_string(var.sqltype & ~1) + ")",
                          this);
        }
        // Not required even for NOT NULL columns: the database checks them, and a
        // trigger may fill a key that the record leaves null.
        TFieldDef* def = FieldDefs()->Add(unique, type, size, false);
        // Origin "TABLE.COLUMN" is set only when the column comes straight from a table. Computed
        // columns get none, so UpdateTarget never writes them back.
        std::string relation(var.relname, static_cast<size_t>(var.relname_length));
        std::string column(var.sqlname, static_cast<size_t>(var.sqlname_length));
        if (!relation.empty() && !column.empty())
            def->Origin = relation + "." + column;
    }
} catch (...) {
    RethrowNamed();
}

// Reuses the scope parked by InternalInitFieldDefs if there is one, so that reading the field
// definitions and the rows share one transaction of their own. Otherwise it opens a fresh scope,
// as a refresh does. Rows are then either all fetched now or, for a unidirectional dataset,
// fetched one at a time.
void TFbCustomDataSet::InternalLoadRecords()
try {
    CheckConnection();
    HookScope hooks;
    std::unique_ptr<TFbStatementScope> scope = std::move(FOpenScope);
    if (!scope)
        scope = std::make_unique<TFbStatementScope>(FConnection, FTransaction);
    PrepareIn(*scope);
    BindParams(*scope);
    FStatement->Execute(scope->TrHandle());
    FWarning = FStatement->Warning();
    FRowsAffected = 0;

    // The field slot of every column (-1: no field) and its field.
    fb::Sqlda& out = FStatement->Out();
    // A slot of -1 marks a column with no data field, for example because its field definition has
    // no field or belongs to a calculated field; such columns are never stored.
    FColumnSlots.assign(static_cast<size_t>(out.Count()), -1);
    FColumnFields.assign(FColumnSlots.size(), nullptr);
    for (int i = 0; i < out.Count() && i < FieldDefs()->Count(); ++i) {
        const TFieldDef* def = FieldDefs()->Items(i);
        TField* field = FindField(def->Name);
        if (!field || field->FieldKind() != TFieldKind::fkData)
            continue;
        // A field without an origin takes the one from its definition, which UpdateTarget uses to
        // map fields to table columns.
        if (field->Origin().empty())
            field->SetOrigin(def->Origin);
        FColumnSlots[static_cast<size_t>(i)] = field->FieldNo() - 1;
        FColumnFields[static_cast<size_t>(i)] = field;
    }
    // Keeping the scope alive keeps the cursor and its transaction open until FinishCursor or a
    // reset.
    FCursorScope = std::move(scope);
    if (FUniDirectional) {
        FetchNext();  // the first row; the others as the dataset moves on
        return;
    }
    while (FetchNext()) {
    }
} catch (...) {
    RethrowNamed();
}

// Returns false once no cursor is open. At the end of the rows it calls FinishCursor, which ends
// the scope. Each row starts from EmptyRecord, and only mapped columns are filled, converted by
// StoreValue. FRowsAffected counts the rows fetched.
bool TFbCustomDataSet::FetchNext()
try {
    if (!FCursorScope)
        return false;
    if (!FStatement->Fetch()) {
        FinishCursor();
        return false;
    }
    fb::Sqlda& out = FStatement->Out();
    TRecordBuffer values = EmptyRecord();
    for (size_t i = 0; i < FColumnSlots.size(); ++i) {
        if (FColumnSlots[i] < 0)
            continue;
        StoreValue(out.Value(static_cast<int>(i), FCursorScope->DbHandle(), FCursorScope->TrHandle()),
                   FColumnFields[i], values[static_cast<size_t>(FColumnSlots[i])]);
    }
    AddLoadedRecord(std::move(values));
    ++FRowsAffected;
    return true;
} catch (...) {
    FCursorScope.reset();  // the cursor cannot go on: its own transaction is rolled back
    RethrowNamed();
}

void TFbCustomDataSet::FinishCursor()
{
    // The scope is moved out first, so FCursorScope is already empty if Done throws, and later
    // FetchNext calls return false.
    std::unique_ptr<TFbStatementScope> scope = std::move(FCursorScope);
    if (scope)
        scope->Done();
    if (!FPrepared)
        DropStatement();
}

// Resetting the scopes rolls back any transaction of their own, which only read. The statement is
// kept only if Prepare was called. The table and key caches are cleared, so the next write-back
// looks them up again.
void TFbCustomDataSet::InternalClose()
{
    FOpenScope.reset();
    FCursorScope.reset();  // an unfinished cursor: its own transaction only read
    if (!FPrepared)
        DropStatement();
    FTargetCache.clear();
    FKeyCache.clear();
}

void TFbCustomDataSet::InternalRefresh()
{
    // Connecting before ClearRecords means that a failing connection leaves the loaded records in
    // place.
    CheckConnection();  // before the records go
    FCursorScope.reset();
    ClearRecords();
    InternalLoadRecords();
}

// Runs a statement that is not kept open as a cursor. Any rows it returns are fetched and thrown
// away before RowsAffected is read. Done commits an own transaction only after everything has
// succeeded.
void TFbCustomDataSet::RunStatement()
try {
    CheckConnection();
    HookScope hooks;
    TFbStatementScope scope(FConnection, FTransaction);
    PrepareIn(scope);
    BindParams(scope);
    FStatement->Execute(scope.TrHandle());
    while (FStatement->Fetch()) {
    }
    FRowsAffected = FStatement->RowsAffected();
    FWarning = FStatement->Warning();
    scope.Done();
    if (!FPrepared)
        DropStatement();
} catch (...) {
    RethrowNamed();
}

// Prepares once to learn whether the statement returns a cursor. The statement stays set, so the
// Open or RunStatement that follows reuses it without preparing again.
void TFbCustomDataSet::Execute()
try {
    CheckConnection();
    bool select = false;
    {
        TFbStatementScope scope(FConnection, FTransaction);
        PrepareIn(scope);
        select = FStatement->HasCursor();
        scope.Done();
    }
    if (select)
        Open();
    else
        RunStatement();
} catch (...) {
    RethrowNamed();
}

// ---- master-detail

TDataSource* TFbCustomDataSet::MasterSource() const
{
    return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

// A dataset may not be its own master. The link is created only when a source is first assigned;
// it is owned by the dataset and reset in BeforeDestruction, so the captured this outlives it.
void TFbCustomDataSet::SetMasterSource(TDataSource* Value)
{
    if (Value && Value->DataSet() == this)
        DatabaseError("Circular datalinks are not allowed", this);
    if (!FMasterLink) {
        if (!Value)
            return;
        FMasterLink = std::make_unique<TMasterDataLink>();
        FMasterLink->OnMasterChange = [this] { MasterChanged(); };
    }
    FMasterLink->SetDataSource(Value);
}

// TFbTable's select text depends on the master and detail fields, so a prepared statement no
// longer matches and is dropped.
void TFbCustomDataSet::SetMasterFields(const std::string& Value)
{
    FMasterFields = Value;
    DropStatement();
}

void TFbCustomDataSet::SetDetailFields(const std::string& Value)
{
    FDetailFields = Value;
    DropStatement();
}

// Ignored while inactive or while opening. Otherwise it reopens the dataset with controls disabled
// and drops an unprepared statement, so that the select text, which may depend on the master, is
// built again. EnableControls runs on both the normal and the failing path.
void TFbCustomDataSet::MasterChanged()
{
    if (!Active() || State() == TDataSetState::dsOpening)
        return;
    DisableControls();
    try {
        CheckBrowseMode();
        Close();
        if (!FPrepared)
            DropStatement();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

// ---- writing changes back

namespace {

// Dialect 3 and above quote every name and double any embedded quote: a"b becomes "a""b", which
// also keeps the name's case. Dialect 1 cannot quote, so a name that is not a plain identifier
// raises an error.
std::string QuoteName(const std::string& name, int32_t dialect, const rtl::TComponent* owner)
{
    if (dialect >= 3) {
        std::string quoted = "\"";
        for (char c : name)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + '"';
    }
    if (!IsSqlIdentifier(name))
        DatabaseError("The name '" + name + "' cannot be written in SQL dialect 1", owner);
    return name;
}

}  // namespace

// Looks up the table and its primary-key columns once per cache, and rebuilds the column list on
// each call from the data fields whose Origin starts with "TABLE.". The system-table names come
// blank-padded, hence the Trim. Example: key (ID) with fields ID and NAME gives keys {0}. Explicit
// KeyFields must each map to a column; otherwise a primary key that is only partly read falls back
// to identifying records by all columns.
TFbCustomDataSet::Target TFbCustomDataSet::UpdateTarget()
{
    CheckConnection();
    if (FTargetCache.empty()) {
        std::string wanted = UpdatingTable();
        std::string table = wanted.empty() ? std::string() : FConnection->FindTableName(wanted);
        if (table.empty())
            DatabaseError(wanted.empty() ? std::string("The dataset has no table to write its changes to")
                                         : "Table '" + wanted + "' to write the changes to does not exist",
                          this);
        FKeyCache.clear();
        auto rows = FConnection->SelectRows(
            "select s.rdb$field_name from rdb$relation_constraints c "
            "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
            "where c.rdb$relation_name = :t and c.rdb$constraint_type = 'PRIMARY KEY' "
            "order by s.rdb$field_position",
            {Variant(table)});
        for (const auto& row : rows)
            FKeyCache.push_back(rtl::Trim(row[0].AsString()));
        FTargetCache = table;
    }
    Target target;
    target.table = FTargetCache;
    std::string prefix = target.table + ".";
    for (TField* field : *Fields()) {
        if (field->FieldKind() != TFieldKind::fkData || !field->Origin().starts_with(prefix))
            continue;
        target.columns.push_back(
            {field->Origin().substr(prefix.size()), static_cast<size_t>(field->FieldNo() - 1), field->IsBlob()});
    }
    auto columnOf = [&](const std::string& column) -> int {
        for (size_t i = 0; i < target.columns.size(); ++i)
            if (target.columns[i].name == column)
                return static_cast<int>(i);
        return -1;
    };
    if (!FKeyFields.empty()) {
        for (const std::string& name : SplitNames(FKeyFields)) {
            TField* field = FieldByName(name);
            int index = field->Origin().starts_with(prefix) ? columnOf(field->Origin().substr(prefix.size())) : -1;
            if (index < 0)
                DatabaseError("Key field '" + name + "' is no column of table '" + target.table + "'", this);
            target.keys.push_back(static_cast<size_t>(index));
        }
    } else {
        for (const std::string& key : FKeyCache) {
            int index = columnOf(key);
            if (index < 0) {
                target.keys.clear();  // the key is not read: identify records by all columns
                break;
            }
            target.keys.push_back(static_cast<size_t>(index));
        }
    }
    if (target.columns.empty())
        DatabaseError("The dataset reads no column of table '" + target.table + "' to write back", this);
    return target;
}

namespace {

// Runs SQL without preparing a statement; fb::Check raises an error carrying the status and the
// SQL text.
void ExecuteImmediate(TFbStatementScope& Scope, int32_t Dialect, const char* Sql)
{
    fb::Status st;
    fb::Check(isc_dsql_execute_immediate(&st, Scope.DbHandle(), Scope.TrHandle(), 0, Sql,
                                         static_cast<unsigned short>(Dialect), nullptr),
              st.v, Sql);
}

// Inside the caller's transaction a write-back runs under a savepoint, so that a
// change that is refused (or fails) is undone there too; in a transaction of
// its own, the rollback of that transaction undoes it.
class WriteBackSavepoint {
public:
    // In a transaction of the scope's own, no savepoint is set. The destructor undoes everything
    // since the savepoint unless Keep ran first.
    WriteBackSavepoint(TFbStatementScope& Scope, int32_t Dialect) : scope_(Scope), dialect_(Dialect)
    {
        if (scope_.Own())
            return;
        ExecuteImmediate(scope_, dialect_, "SAVEPOINT KEL_WRITE_BACK");
        active_ = true;
    }
    ~WriteBackSavepoint()
    {
        if (!active_)
            return;
        try {
            ExecuteImmediate(scope_, dialect_, "ROLLBACK TO SAVEPOINT KEL_WRITE_BACK");
            ExecuteImmediate(scope_, dialect_, "RELEASE SAVEPOINT KEL_WRITE_BACK ONLY");
        } catch (const std::exception&) {
            // The failure that brought us here is the one the caller sees.
        }
    }
    void Keep()
    {
        if (!active_)
            return;
        // active_ is cleared before the release, so if the release throws, the destructor does not
        // also roll back.
        active_ = false;
        ExecuteImmediate(scope_, dialect_, "RELEASE SAVEPOINT KEL_WRITE_BACK ONLY");
    }
    WriteBackSavepoint(const WriteBackSavepoint&) = delete;
    WriteBackSavepoint& operator=(const WriteBackSavepoint&) = delete;

private:
    TFbStatementScope& scope_;
    int32_t dialect_;
    bool active_ = false;
};

}  // namespace

// A null value, or one already of the field's canonical kind, is moved in unchanged. Any other
// value is converted, and a failed conversion raises an error naming the value and the field.
void TFbCustomDataSet::StoreValue(Variant Value, const TField* Field, Variant& Target) const
{
    TVarKind kind = detail::CanonicalKind(Field->DataType());
    if (Value.IsNull() || Value.Kind() == kind) {
        Target = std::move(Value);
        return;
    }
    if (!detail::ConvertTo(kind, Value, Target))
        DatabaseError("Cannot read the value '" + Value.AsString() + "' into field '" + Field->FieldName() + "'",
                      this);
}

// Prepares a fresh statement for each write-back and binds the values by position with no declared
// type. Finding no row or more than one row raises an error before Keep and Done, so the savepoint
// or the own transaction undoes the change. Values returned by the statement are stored into
// Record at the slots of the Returned columns, in order.
void TFbCustomDataSet::WriteBack(const std::string& Sql, const std::vector<Variant>& Values, bool ExpectOneRow,
                                 const std::vector<Column>* Returned, TRecordBuffer* Record)
try {
    HookScope hooks;
    TFbStatementScope scope(FConnection, FTransaction);
    int32_t dialect = FConnection->SQLDialect();
    WriteBackSavepoint savepoint(scope, dialect);
    fb::Statement statement(scope.DbHandle(), static_cast<unsigned short>(dialect));
    statement.Prepare(scope.TrHandle(), Sql);
    for (size_t i = 0; i < Values.size(); ++i)
        statement.In().Bind(static_cast<int>(i), Values[i], TFieldType::ftUnknown, scope.DbHandle(),
                            scope.TrHandle());
    statement.Execute(scope.TrHandle());
    int64_t rows = statement.RowsAffected();
    if (ExpectOneRow && rows == 0)
        DatabaseError("Record not found or changed by another user", this);
    if (ExpectOneRow && rows > 1)
        DatabaseError("The change would apply to " + std::to_string(rows) +
                          " records of the table; it was not written",
                      this);
    if (Returned && statement.Fetch()) {
        for (size_t i = 0; i < Returned->size(); ++i) {
            size_t slot = (*Returned)[i].slot;
            StoreValue(statement.Out().Value(static_cast<int>(i), scope.DbHandle(), scope.TrHandle()),
                       Fields()->Fields(static_cast<int32_t>(slot)), (*Record)[slot]);
        }
    }
    savepoint.Keep();
    scope.Done();
    FRowsAffected = rows;
} catch (...) {
    RethrowNamed();
}

// Maps the record onto UpdateTarget's table and columns and writes it back through WriteBack, as
// an insert when OldValues is null and as an update otherwise.
void TFbCustomDataSet::InternalPost(const TRecordBuffer* OldValues, TRecordBuffer& NewValues)
{
    Target target = UpdateTarget();
    int32_t dialect = FConnection->SQLDialect();
    std::string table = QuoteName(target.table, dialect, this);
    std::vector<Variant> values;

    // Inserts only the non-null columns, so that defaults and triggers fill the rest; with none at
    // all it uses DEFAULT VALUES. Example: ID null and NAME 'x' gives insert into "T" ("NAME")
    // values (?) returning "ID", "NAME".
    if (!OldValues) {
        std::string columns;
        std::string markers;
        for (const Column& c : target.columns) {
            if (NewValues[c.slot].IsNull())
                continue;
            columns += (columns.empty() ? "" : ", ") + QuoteName(c.name, dialect, this);
            markers += markers.empty() ? "?" : ", ?";
            values.push_back(NewValues[c.slot]);
        }
        std::string sql = columns.empty() ? "insert into " + table + " default values"
                                          : "insert into " + table + " (" + columns + ") values (" + markers + ")";
        // The record takes what the database filled in (keys from triggers,
        // defaults), so that it can be edited and posted again.
        std::vector<Column> returned;
        std::string returning;
        for (const Column& c : target.columns) {
            if (c.blob)
                continue;
            returning += (returning.empty() ? " returning " : ", ") + QuoteName(c.name, dialect, this);
            returned.push_back(c);
        }
        WriteBack(sql + returning, values, false, &returned, &NewValues);
        return;
    }

    // A column counts as changed when its old and new values differ; with no changes, no statement
    // is sent.
    std::vector<size_t> changed;
    for (size_t i = 0; i < target.columns.size(); ++i)
        if (!((*OldValues)[target.columns[i].slot] == NewValues[target.columns[i].slot]))
            changed.push_back(i);
    if (changed.empty())
        return;
    std::string sql = "update " + table + " set ";
    for (size_t k = 0; k < changed.size(); ++k) {
        const Column& c = target.columns[changed[k]];
        sql += (k ? ", " : "") + QuoteName(c.name, dialect, this) + " = ?";
        values.push_back(NewValues[c.slot]);
    }
    std::vector<size_t> where;
    bool hasKey = !target.keys.empty();
    // Key-only uses just the keys; where-changed adds each changed column not already a key.
    // Where-all, or any mode with no known key, uses every column.
    if (FUpdateMode == TUpdateMode::upWhereKeyOnly && hasKey) {
        where = target.keys;
    } else if (FUpdateMode == TUpdateMode::upWhereChanged && hasKey) {
        where = target.keys;
        for (size_t i : changed)
            if (std::find(where.begin(), where.end(), i) == where.end())
                where.push_back(i);
    } else {
        for (size_t i = 0; i < target.columns.size(); ++i)
            where.push_back(i);
    }
    // Blob columns are skipped, and a null old value becomes "is null" with no marker. That keeps
    // the values in marker order: first the SET values, then the old values, so "set NAME = ?
    // where ID = ? and CODE is null" has two values.
    std::string condition;
    for (size_t i : where) {
        const Column& c = target.columns[i];
        if (c.blob)
            continue;
        const Variant& old = (*OldValues)[c.slot];
        condition += (condition.empty() ? "" : " and ") + QuoteName(c.name, dialect, this) +
                     (old.IsNull() ? std::string(" is null") : std::string(" = ?"));
        if (!old.IsNull())
            values.push_back(old);
    }
    if (condition.empty())
        DatabaseError("No column identifies the record in table '" + target.table + "'", this);
    WriteBack(sql + " where " + condition, values, true);
}

void TFbCustomDataSet::InternalDelete(const TRecordBuffer& Values)
{
    Target target = UpdateTarget();
    int32_t dialect = FConnection->SQLDialect();
    std::vector<size_t> where = target.keys;
    // Key-only and where-changed both delete by the keys, since a delete has no changed columns.
    // Where-all, or a table with no known key, matches on every column.
    if (where.empty() || FUpdateMode == TUpdateMode::upWhereAll) {
        where.clear();
        for (size_t i = 0; i < target.columns.size(); ++i)
            where.push_back(i);
    }
    std::string condition;
    std::vector<Variant> values;
    for (size_t i : where) {
        const Column& c = target.columns[i];
        if (c.blob)
            continue;
        const Variant& old = Values[c.slot];
        condition += (condition.empty() ? "" : " and ") + QuoteName(c.name, dialect, this) +
                     (old.IsNull() ? std::string(" is null") : std::string(" = ?"));
        if (!old.IsNull())
            values.push_back(old);
    }
    if (condition.empty())
        DatabaseError("No column identifies the record in table '" + target.table + "'", this);
    WriteBack("delete from " + QuoteName(target.table, dialect, this) + " where " + condition, values, true);
}

// ---------------------------------------------------------------- TFbQuery

TFbQuery::TFbQuery(rtl::TComponent* AOwner) : TFbCustomDataSet(AOwner), FSQL(rtl::New<rtl::TStringList>())
{
    // Any change to the SQL text closes the dataset, unprepares it and rebuilds the parameters.
    FSQL->OnChange = [this](rtl::TObject*) { SQLChanged(); };
}

TFbQuery::~TFbQuery()
{
    // The handler is cleared first, so destroying the list cannot call back into a half-destroyed
    // query.
    FSQL->OnChange = nullptr;
    rtl::Destroy(FSQL);
}

void TFbQuery::SetSQL(const std::string& Text)
{
    FSQL->SetText(Text);
}

void TFbQuery::SQLChanged()
{
    if (Active())
        Close();
    UnPrepare();
    RebuildParams();
}

std::string TFbQuery::SelectText()
{
    return FSQL->Text();
}

std::string TFbQuery::UpdatingTable() const
{
    // An explicitly set updating table wins; otherwise the table is derived from the SQL text.
    return FUpdatingTable.empty() ? SqlUpdatingTable(FSQL->Text()) : FUpdatingTable;
}

void TFbQuery::ExecSQL()
{
    // Always runs the statement without keeping a cursor, even for a select; its rows are fetched
    // and thrown away.
    RunStatement();
}

// ---------------------------------------------------------------- TFbTable

TFbTable::TFbTable(rtl::TComponent* AOwner) : TFbCustomDataSet(AOwner)
{
}

void TFbTable::SetTableName(const std::string& Value)
{
    if (Value == FTableName)
        return;
    // The name can change only while inactive; unpreparing makes the next prepare build the select
    // from the new table.
    CheckInactive();
    FTableName = Value;
    UnPrepare();
}

std::vector<std::string> TFbTable::DetailColumns() const
{
    std::vector<std::string> columns;
    // Uses DetailFields, or IndexFieldNames when DetailFields is empty, with ordering words
    // stripped: "CUST_ID DESC" gives "CUST_ID".
    for (const std::string& name : SplitNames(DetailFields().empty() ? IndexFieldNames() : DetailFields()))
        columns.push_back(WithoutOrderWords(name));
    return columns;
}

// Adds a WHERE clause only when an active master and master fields are present. Detail names are
// upper-cased before quoting, and detail names beyond the number of master fields are ignored.
// Example: MasterFields "ID" and IndexFieldNames "cust_id desc" give ... where "CUST_ID" =
// :MASTER_0.
std::string TFbTable::SelectText()
{
    CheckConnection();
    std::string table = Connection()->FindTableName(FTableName);
    if (table.empty())
        DatabaseError("Table '" + FTableName + "' does not exist", this);
    int32_t dialect = Connection()->SQLDialect();
    std::string sql = "select * from " + QuoteName(table, dialect, this);
    TDataSet* master = MasterSource() ? MasterSource()->DataSet() : nullptr;
    std::vector<std::string> masters = SplitNames(MasterFields());
    if (!master || !master->Active() || masters.empty())
        return sql;
    std::vector<std::string> details = DetailColumns();
    if (details.size() < masters.size())
        DatabaseError("Each master field needs a detail field", this);
    for (size_t i = 0; i < masters.size(); ++i)
        sql += std::string(i ? " and " : " where ") + QuoteName(rtl::UpperCase(details[i]), dialect, this) +
               " = :MASTER_" + std::to_string(i);
    return sql;
}

// Uses the same master test as SelectText, so a MASTER_n value exists exactly when the text asks
// for it. The values are read from the master's current record.
void TFbTable::BindExtraParams(TParams* Values) const
{
    TDataSet* master = MasterSource() ? MasterSource()->DataSet() : nullptr;
    if (!master || !master->Active())
        return;
    std::vector<std::string> masters = SplitNames(MasterFields());
    for (size_t i = 0; i < masters.size(); ++i)
        Values->CreateParam(TFieldType::ftUnknown, "MASTER_" + std::to_string(i), TParamType::ptInput)
            ->SetValue(master->FieldByName(masters[i])->AsVariant());
}

std::string TFbTable::UpdatingTable() const
{
    return FTableName;
}

// Matches the first k index fields against k values through Locate. Example: IndexFieldNames "A;B
// DESC" with one value locates on "A"; more values than index fields raises an error.
bool TFbTable::FindKey(const std::vector<Variant>& Values)
{
    std::vector<std::string> names;
    for (const std::string& name : SplitNames(IndexFieldNames()))
        names.push_back(WithoutOrderWords(name));
    if (Values.empty() || Values.size() > names.size())
        DatabaseError("FindKey needs one to " + std::to_string(names.size()) + " values", this);
    std::string keys;
    for (size_t i = 0; i < Values.size(); ++i)
        keys += (i ? ";" : "") + names[i];
    return Locate(keys, Values, 0);
}

// Scans from the first record and stops at the first one whose index fields compare greater than
// or equal to the values, field by field. Each value is converted to its field's kind when
// possible, and used unconverted otherwise.
void TFbTable::FindNearest(const std::vector<Variant>& Values)
{
    CheckBrowseMode();
    std::vector<TField*> fields;
    for (const std::string& name : SplitNames(IndexFieldNames()))
        fields.push_back(FieldByName(WithoutOrderWords(name)));
    if (Values.empty() || Values.size() > fields.size())
        DatabaseError("FindNearest needs one to " + std::to_string(fields.size()) + " values", this);
    DisableControls();
    try {
        for (First(); !Eof(); Next()) {
            int c = 0;
            for (size_t i = 0; i < Values.size() && c == 0; ++i) {
                Variant key;
                if (!detail::ConvertTo(detail::CanonicalKind(fields[i]->DataType()), Values[i], key))
                    key = Values[i];
                c = detail::CompareValues(fields[i]->GetData(), key, false);
            }
            if (c >= 0)
                break;
        }
        // If no record reaches the values and the dataset is not empty, it ends on the last
        // record; controls are enabled again on both paths.
        if (Eof() && !IsEmpty())
            Last();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

}  // namespace db
