// The data-access layer on the report engine: report components that keep the
// old "BDE" names (a database, a table, a query) while every object behind them
// is a connection, table or query of UniKv.h, and the query builder's engine.
//
// Report definitions name them by class (<component class="TfrxBDEQuery"
// name="..."> in <datasets>, docs/report-format.md); the library registers the
// three classes with the report engine at start-up (RegisterBDEComponents).
//
// Defaults: every TfrxBDEComponents made goes to the head of one process-wide
// chain, and new tables and queries take the DefaultDatabase (queries also the
// DefaultSession) of the head. Freeing one takes it out of the chain wherever it
// is, so the one made before it is the head again; with none, a new table or
// query keeps an empty DatabaseName.
//
// The report engine has no script language (its expressions replace report
// scripts), so the script declarations of these classes have no counterpart;
// the operations they reached are the C++ members of the classes below and of
// TUniKvTable and TUniKvQuery.
#pragma once

#include "DbCommon.h"
#include "Report.h"
#include "UniKv.h"

#include <string>
#include <vector>

namespace rtl {
class TStrings;
}
namespace db {
class TDataSource;
}

// The defaults of new report tables and queries.
class TfrxBDEComponents : public rtl::TComponent {
    RTL_DECLARE_CLASS(TfrxBDEComponents)
public:
    // Goes to the head of the chain.
    explicit TfrxBDEComponents(rtl::TComponent* AOwner = nullptr);
    ~TfrxBDEComponents() override;

    const std::string& DefaultDatabase() const { return FDefaultDatabase; }
    void SetDefaultDatabase(const std::string& Value) { FDefaultDatabase = Value; }
    const std::string& DefaultSession() const { return FDefaultSession; }
    void SetDefaultSession(const std::string& Value) { FDefaultSession = Value; }
    // "BDE": the name of the designer's component page.
    static std::string GetDescription() { return "BDE"; }

private:
    std::string FDefaultDatabase;
    std::string FDefaultSession;
};

// The newest TfrxBDEComponents that lives; nil when none does.
TfrxBDEComponents* BDEComponents();

// A connection of the data-access layer (created without owner, freed with the
// component).
class TfrxBDEDatabase : public report::TReportComponent {
    RTL_DECLARE_CLASS(TfrxBDEDatabase)
public:
    explicit TfrxBDEDatabase(rtl::TComponent* AOwner = nullptr);
    ~TfrxBDEDatabase() override;
    void BeforeDestruction() override;

    // The report engine's resource text key of the designer's description.
    static std::string GetDescription() { return "obBDEDB"; }
    TUniKvConnection* Database() const { return FDatabase; }

    const std::string& AliasName() const { return FDatabase->Aliasname(); }
    void SetAliasName(const std::string& Value) { FDatabase->SetAliasname(Value); }
    const std::string& DatabaseName() const { return FDatabase->DatabaseName(); }
    // Registers the connection under the name.
    void SetDatabaseName(const std::string& Value) { FDatabase->SetDatabaseName(Value); }
    const std::string& DriverName() const { return FDatabase->DriverName(); }
    void SetDriverName(const std::string& Value) { FDatabase->SetDriverName(Value); }
    bool LoginPrompt() const { return FDatabase->LoginPrompt(); }
    void SetLoginPrompt(bool Value) { FDatabase->SetLoginPrompt(Value); }
    // The connection's parameter lines; writing replaces them.
    const rtl::TStringList* Params() const { return FDatabase->Params(); }
    void SetParams(const rtl::TStrings* Value) { FDatabase->SetParams(Value); }
    bool Connected() const;
    // Connects or disconnects the connection; errors pass on unchanged.
    void SetConnected(bool Value);

    // "Params" takes its lines from the text.
    void SetPropertyText(const std::string& Name, const std::string& Value) override;

private:
    TUniKvConnection* FDatabase;
};

// What the table and the query share: their dataset (made without owner, freed
// with the component), and the master source named by another dataset
// component of the same report.
class TfrxBDEDataSetComponent : public report::TReportComponent {
    RTL_DECLARE_CLASS(TfrxBDEDataSetComponent)
public:
    explicit TfrxBDEDataSetComponent(rtl::TComponent* AOwner = nullptr, db::TDataSet* ADataSet = nullptr);
    ~TfrxBDEDataSetComponent() override;
    void BeforeDestruction() override;

    db::TDataSet* DataSet() const override { return FDataSet; }

    // The name of the report dataset component whose current row drives this
    // one; empty: none. A name that no dataset component of the owner has
    // raises report::EReportError.
    const std::string& MasterSource() const { return FMasterSource; }
    void SetMasterSource(const std::string& Value);

protected:
    // Hands the data source of the master (nil for none) to the dataset.
    virtual void BindMasterSource(db::TDataSource* Source) = 0;

private:
    db::TDataSet* FDataSet;
    std::string FMasterSource;
    db::TDataSource* FSource = nullptr;  // owned (a sub-component)
};

class TfrxBDETable : public TfrxBDEDataSetComponent {
    RTL_DECLARE_CLASS(TfrxBDETable)
public:
    // Takes the DatabaseName of the chain's head when there is one.
    explicit TfrxBDETable(rtl::TComponent* AOwner = nullptr);

    static std::string GetDescription() { return "obBDETb"; }
    TUniKvTable* Table() const { return FTable; }

    const std::string& DatabaseName() const { return FTable->DatabaseName(); }
    void SetDatabaseName(const std::string& Value) { FTable->SetDatabaseName(Value); }
    const std::string& SessionName() const { return FTable->SessionName(); }
    void SetSessionName(const std::string& Value) { FTable->SetSessionName(Value); }
    const std::string& TableName() const { return FTable->TableName(); }
    void SetTableName(const std::string& Value) { FTable->SetTableName(Value); }
    const std::string& IndexName() const { return FTable->IndexName(); }
    void SetIndexName(const std::string& Value) { FTable->SetIndexName(Value); }
    const std::string& IndexFieldNames() const { return FTable->IndexFieldNames(); }
    void SetIndexFieldNames(const std::string& Value) { FTable->SetIndexFieldNames(Value); }
    const std::string& MasterFields() const { return FTable->MasterFields(); }
    void SetMasterFields(const std::string& Value) { FTable->SetMasterFields(Value); }

protected:
    void BindMasterSource(db::TDataSource* Source) override;

private:
    TUniKvTable* FTable;  // the base's dataset
};

class TfrxEngineBDE;

class TfrxBDEQuery : public TfrxBDEDataSetComponent {
    RTL_DECLARE_CLASS(TfrxBDEQuery)
public:
    // Takes the DatabaseName and the SessionName of the chain's head when there
    // is one.
    explicit TfrxBDEQuery(rtl::TComponent* AOwner = nullptr);

    static std::string GetDescription() { return "obBDEQ"; }
    TUniKvQuery* Query() const { return FQuery; }

    const std::string& DatabaseName() const { return FQuery->DatabaseName(); }
    void SetDatabaseName(const std::string& Value) { FQuery->SetDatabaseName(Value); }
    const std::string& SessionName() const { return FQuery->SessionName(); }
    void SetSessionName(const std::string& Value) { FQuery->SetSessionName(Value); }
    std::string SQL() const;
    void SetSQL(const std::string& Value) { FQuery->SetSQL(Value); }
    void ExecSQL();
    // The names of the query's parameters, in order: the report query's
    // parameter list.
    std::vector<std::string> ParamNames() const;
    // A new query-builder engine (the caller frees it) whose query has this
    // query's DatabaseName.
    TfrxEngineBDE* QBEngine() const;

protected:
    void BindMasterSource(db::TDataSource* Source) override;

private:
    TUniKvQuery* FQuery;  // the base's dataset
};

// A field of the query builder's field list.
struct TQueryBuilderField {
    std::string Name;
    db::TFieldType DataType = db::TFieldType::ftUnknown;
};

// The query builder's engine: table and field lists of the database its query
// names, and the query that runs the built SQL.
class TfrxEngineBDE : public rtl::TComponent {
    RTL_DECLARE_CLASS(TfrxEngineBDE)
public:
    explicit TfrxEngineBDE(rtl::TComponent* AOwner = nullptr);

    TUniKvQuery* Query() const { return FQuery; }
    // The table names of the connection registered under the query's
    // DatabaseName, system tables included; empty when no connection is
    // registered under it. Errors of the connection pass on.
    void ReadTableList(rtl::TStrings* List) const;
    // "*", then every field of TableName with its data type. A table that
    // cannot be opened gives an empty list; an error while reading keeps what
    // was listed.
    void ReadFieldList(const std::string& TableName, std::vector<TQueryBuilderField>& Fields);
    db::TDataSet* ResultDataSet() const { return FQuery; }
    void SetSQL(const std::string& Text) { FQuery->SetSQL(Text); }

private:
    TUniKvQuery* FQuery;  // owned (a sub-component)
};

// Registers the three report components with the report engine (designer
// pictures 54, 55 and 56) and takes them out again.
void RegisterBDEComponents();
void UnregisterBDEComponents();
