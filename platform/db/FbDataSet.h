// Datasets over a Firebird connection: TFbQuery runs its SQL text, TFbTable reads
// one table. Opening runs the statement and reads all its rows into memory (the
// dataset core then navigates, filters, sorts and searches them); the connection
// can close afterwards without the rows going away. A UniDirectional dataset
// reads on demand instead: it keeps its cursor (and, outside a transaction of the
// caller, a transaction of its own, which nothing else on the connection joins
// or ends) open and holds only the current row; the cursor ends when the last
// row has been read (commit) or the dataset closes (rollback). A fetch that
// fails rolls back and closes the dataset.
//
// Editable: unless ReadOnly, a posted or deleted record is written back to the
// table it came from (the first table of a query's FROM, or TableName) with a
// parameterised INSERT, UPDATE or DELETE. UpdateMode picks the WHERE clause of
// updates: the key columns (upWhereKeyOnly; KeyFields, else the table's primary
// key), the key and the changed columns (upWhereChanged) or every column read
// (upWhereAll). An update or delete that finds no row raises "Record not found
// or changed by another user", and the record keeps its edit.
//
// Parameters: ":name" in the text; with ParamCheck (the default) Params follow
// the text, and values of parameters that keep their names survive a change of
// the text. An unknown name raises from ParamByName, before anything runs.
//
// Master-detail: a query with a MasterSource takes, for every parameter that was
// not given a value, the value of the master's field of the same name, and runs
// again when the master moves. A table with MasterSource and MasterFields reads
// the rows whose DetailFields (or IndexFieldNames) equal the master's fields.
#pragma once

#include "DataSet.h"
#include "FbConnection.h"
#include "Params.h"
#include "SqlText.h"

#include <functional>
#include <memory>
#include <string>

namespace rtl {
class TStringList;
}

namespace db {

namespace fb {
class Statement;
}

enum class TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

}  // namespace db

namespace rtl {
template <class E>
struct EnumTraits;
}

// Names of the update modes for published properties.
template <>
struct rtl::EnumTraits<db::TUpdateMode> {
    static const rtl::EnumInfo& Info();
};

namespace db {

// Wait feedback: with ChangeCursor on, OnStatementStart runs before every statement
// a dataset runs and OnStatementEnd after it (also when it fails).
void SetChangeCursor(bool Value);
bool ChangeCursor();
void SetStatementHooks(std::function<void()> OnStatementStart, std::function<void()> OnStatementEnd);

class TFbCustomDataSet : public TDataSet {
    RTL_DECLARE_CLASS(TFbCustomDataSet)
public:
    explicit TFbCustomDataSet(rtl::TComponent* AOwner = nullptr);
    ~TFbCustomDataSet() override;
    void BeforeDestruction() override;

    TFbConnection* Connection() const { return FConnection; }
    void SetConnection(TFbConnection* Value);
    // The transaction statements run in; nil: the connection's default.
    TFbTransaction* Transaction() const { return FTransaction; }
    void SetTransaction(TFbTransaction* Value);

    TParams* Params() const { return FParams; }
    TParam* ParamByName(const std::string& Name) const { return FParams->ParamByName(Name); }
    int32_t ParamCount() const { return FParams->Count(); }
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool Value);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // A forward-only cursor: rows are read as the dataset moves on, and only the
    // current one is kept (see the top of this file). Set while closed.
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool Value);
    TUpdateMode UpdateMode() const { return FUpdateMode; }
    void SetUpdateMode(TUpdateMode Value) { FUpdateMode = Value; }
    // Fields that identify a record for updates (";" between names); empty: the
    // primary key of the table.
    const std::string& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const std::string& Value) { FKeyFields = Value; }

    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const std::string& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const std::string& Value);
    const std::string& DetailFields() const { return FDetailFields; }
    void SetDetailFields(const std::string& Value);

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return FPrepared; }
    // Runs the statement: a select opens the dataset, anything else runs as ExecSQL.
    void Execute();
    // Rows inserted, changed or deleted by the last statement (rows read for a select).
    int64_t RowsAffected() const { return FRowsAffected; }
    // The engine's warning about the last statement ("" when none); warnings never raise.
    const std::string& Warning() const { return FWarning; }

    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

protected:
    // The statement that reads the records, with ":name" parameters.
    virtual std::string SelectText() = 0;
    // The table that changes are written to ("" when none).
    virtual std::string UpdatingTable() const = 0;
    // Values for the statement's parameters that Params does not hold.
    virtual void BindExtraParams(TParams* /*Values*/) const {}
    // Parameters come from the text.
    void RebuildParams();
    // ParamCheck changed (a query rebuilds its parameters).
    virtual void ParamCheckChanged() {}
    // Runs the statement without reading rows.
    void RunStatement();
    void CheckConnection() const;

    void InternalInitFieldDefs() override;
    void InternalLoadRecords() override;
    void InternalPost(const TRecordBuffer* OldValues, TRecordBuffer& NewValues) override;
    void InternalDelete(const TRecordBuffer& Values) override;
    void InternalClose() override;
    void InternalRefresh() override;
    bool IsReadOnly() const override { return FReadOnly; }
    bool IsUniDirectional() const override { return FUniDirectional; }
    bool FetchNext() override;

private:
    friend class TFbConnection;

    struct Column;
    struct Target;

    void ConnectionClosing();
    void ConnectionDestroyed(TFbConnection* Connection);
    void PrepareIn(TFbStatementScope& Scope);
    // In a catch handler: raises the exception again, naming the connection
    // when it says that the connection was lost.
    [[noreturn]] void RethrowNamed() const;
    void BindParams(TFbStatementScope& Scope);
    void DropStatement();
    // The open cursor has given its last row: its own transaction commits.
    void FinishCursor();
    void MasterChanged();
    void TakeMasterValues();
    Target UpdateTarget();
    // Runs a write-back statement; with Returned, the statement's RETURNING row is
    // stored into those columns of Record.
    void WriteBack(const std::string& Sql, const std::vector<Variant>& Values, bool ExpectOneRow,
                   const std::vector<Column>* Returned = nullptr, TRecordBuffer* Record = nullptr);
    // Stores a value read from the database into a record slot, in the kind of the field.
    void StoreValue(Variant Value, const TField* Field, Variant& Target) const;

    TFbConnection* FConnection = nullptr;
    TFbTransaction* FTransaction = nullptr;
    TParams* FParams;
    bool FParamCheck = true;
    bool FReadOnly = false;
    bool FUniDirectional = false;
    TUpdateMode FUpdateMode = TUpdateMode::upWhereAll;
    std::string FKeyFields;
    std::string FMasterFields;
    std::string FDetailFields;
    std::unique_ptr<TMasterDataLink> FMasterLink;
    std::unique_ptr<fb::Statement> FStatement;
    // While a cursor is open: its transaction scope and where each column goes.
    std::unique_ptr<TFbStatementScope> FCursorScope;
    // From the preparation of an open to the reading of its rows: the
    // transaction of its own that both run in.
    std::unique_ptr<TFbStatementScope> FOpenScope;
    std::vector<int> FColumnSlots;
    std::vector<const TField*> FColumnFields;
    TParsedSql FParsed;
    bool FPrepared = false;
    int64_t FRowsAffected = 0;
    std::string FWarning;
    std::string FTargetCache;  // the updating table's catalogue name, while open
    std::vector<std::string> FKeyCache;
};

class TFbQuery : public TFbCustomDataSet {
    RTL_DECLARE_CLASS(TFbQuery)
public:
    explicit TFbQuery(rtl::TComponent* AOwner = nullptr);
    ~TFbQuery() override;

    // The statement's lines; changing them closes nothing, but unprepares the
    // statement and (with ParamCheck) rebuilds Params.
    rtl::TStringList* SQL() const { return FSQL; }
    void SetSQL(const std::string& Text);
    // Runs the statement without opening the dataset.
    void ExecSQL();
    // The table written back to: UpdatingTable when set, else the first of FROM.
    const std::string& UpdatingTableName() const { return FUpdatingTable; }
    void SetUpdatingTableName(const std::string& Value) { FUpdatingTable = Value; }

protected:
    std::string SelectText() override;
    std::string UpdatingTable() const override;

    void ParamCheckChanged() override { RebuildParams(); }

private:
    void SQLChanged();

    rtl::TStringList* FSQL;
    std::string FUpdatingTable;
};

class TFbTable : public TFbCustomDataSet {
    RTL_DECLARE_CLASS(TFbTable)
public:
    explicit TFbTable(rtl::TComponent* AOwner = nullptr);

    // The table's name; checked against the catalogue when the table opens.
    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& Value);

    // Goes to the first record whose index fields (IndexFieldNames) equal Values.
    bool FindKey(const std::vector<Variant>& Values);
    // Goes to the first record whose index fields are at least Values (the last
    // record when none is).
    void FindNearest(const std::vector<Variant>& Values);

protected:
    std::string SelectText() override;
    std::string UpdatingTable() const override;
    void BindExtraParams(TParams* Values) const override;

private:
    std::vector<std::string> DetailColumns() const;

    std::string FTableName;
};

}  // namespace db
