/*
 * Report components that wrap the UniKv connection, table and query classes, plus a query-builder
 * engine that lists tables and fields. Each TfrxBDEComponents object joins a chain, and the newest
 * live one supplies the default database, and for queries the default session, to table and query
 * components as they are created. Each table or query component owns one dataset. A master link is
 * made by naming another report component with the same owner, and the concrete subclass applies
 * it to its dataset through BindMasterSource. RegisterBDEComponents adds the database, table and
 * query classes to the report's component registry.
 */
#include "frxBDEComponents.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "StringList.h"
#include "SysUtils.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(TfrxBDEComponents, rtl::TComponent,
    .Property("DefaultDatabase", &TfrxBDEComponents::DefaultDatabase, &TfrxBDEComponents::SetDefaultDatabase)
    .Property("DefaultSession", &TfrxBDEComponents::DefaultSession, &TfrxBDEComponents::SetDefaultSession))
RTL_IMPLEMENT_CLASS(TfrxBDEDatabase, report::TReportComponent,
    .Property("AliasName", &TfrxBDEDatabase::AliasName, &TfrxBDEDatabase::SetAliasName)
    .Property("DatabaseName", &TfrxBDEDatabase::DatabaseName, &TfrxBDEDatabase::SetDatabaseName)
    .Property("DriverName", &TfrxBDEDatabase::DriverName, &TfrxBDEDatabase::SetDriverName)
    .Property("LoginPrompt", &TfrxBDEDatabase::LoginPrompt, &TfrxBDEDatabase::SetLoginPrompt)
    .Property("Connected", &TfrxBDEDatabase::Connected, &TfrxBDEDatabase::SetConnected))
RTL_IMPLEMENT_CLASS(TfrxBDEDataSetComponent, report::TReportComponent,
    .Property("MasterSource", &TfrxBDEDataSetComponent::MasterSource, &TfrxBDEDataSetComponent::SetMasterSource))
RTL_IMPLEMENT_CLASS(TfrxBDETable, TfrxBDEDataSetComponent,
    .Property("DatabaseName", &TfrxBDETable::DatabaseName, &TfrxBDETable::SetDatabaseName)
    .Property("SessionName", &TfrxBDETable::SessionName, &TfrxBDETable::SetSessionName)
    .Property("TableName", &TfrxBDETable::TableName, &TfrxBDETable::SetTableName)
    .Property("IndexName", &TfrxBDETable::IndexName, &TfrxBDETable::SetIndexName)
    .Property("IndexFieldNames", &TfrxBDETable::IndexFieldNames, &TfrxBDETable::SetIndexFieldNames)
    .Property("MasterFields", &TfrxBDETable::MasterFields, &TfrxBDETable::SetMasterFields))
RTL_IMPLEMENT_CLASS(TfrxBDEQuery, TfrxBDEDataSetComponent,
    .Property("DatabaseName", &TfrxBDEQuery::DatabaseName, &TfrxBDEQuery::SetDatabaseName)
    .Property("SessionName", &TfrxBDEQuery::SessionName, &TfrxBDEQuery::SetSessionName)
    .Property("SQL", &TfrxBDEQuery::SQL, &TfrxBDEQuery::SetSQL))
RTL_IMPLEMENT_CLASS(TfrxEngineBDE, rtl::TComponent)

namespace {

// The chain of defaults objects, the newest last.
std::vector<TfrxBDEComponents*>& Chain()
{
    // Constructors append and destructors remove, so the last element is always the newest
    // defaults object still alive.
    static std::vector<TfrxBDEComponents*> chain;
    return chain;
}

}  // namespace

// ---- defaults

TfrxBDEComponents::TfrxBDEComponents(rtl::TComponent* AOwner) : rtl::TComponent(AOwner), FDefaultSession("Default")
{
    Chain().push_back(this);
}

// Erasing this object makes the previous defaults object current again.
TfrxBDEComponents::~TfrxBDEComponents() { std::erase(Chain(), this); }

// Nil when no defaults object exists, and in that case new tables and queries get no database
// name.
TfrxBDEComponents* BDEComponents() { return Chain().empty() ? nullptr : Chain().back(); }

// ---- database

TfrxBDEDatabase::TfrxBDEDatabase(rtl::TComponent* AOwner)
    : report::TReportComponent(AOwner), FDatabase(rtl::New<TUniKvConnection>())
{
    // The wrapped connection is created without an owner and is freed by this component. Unlike
    // TUniKvConnection's own default, it asks for a login.
    FDatabase->SetLoginPrompt(true);
}

// BeforeDestruction has normally already freed the connection and set it to nil, and this check
// keeps it from being freed twice.
TfrxBDEDatabase::~TfrxBDEDatabase()
{
    if (FDatabase)
        rtl::Destroy(FDatabase);
}

// The connection is freed after the base teardown. The pointer is then cleared so that the
// destructor skips it.
void TfrxBDEDatabase::BeforeDestruction()
{
    report::TReportComponent::BeforeDestruction();
    rtl::Destroy(FDatabase);
    FDatabase = nullptr;
}

bool TfrxBDEDatabase::Connected() const { return FDatabase->Connected(); }

void TfrxBDEDatabase::SetConnected(bool Value)
{
    if (Value)
        FDatabase->Connect();
    else
        FDatabase->Disconnect();
}

// The name is matched ignoring case. Only "Params" is handled here: its text is split into lines
// by SetText and passed to SetParams. Every other property goes to the base class.
void TfrxBDEDatabase::SetPropertyText(const std::string& Name, const std::string& Value)
{
    if (!rtl::SameText(Name, "Params")) {
        report::TReportComponent::SetPropertyText(Name, Value);
        return;
    }
    rtl::TStringList lines;
    lines.SetText(Value);
    SetParams(&lines);
}

// ---- tables and queries

TfrxBDEDataSetComponent::TfrxBDEDataSetComponent(rtl::TComponent* AOwner, db::TDataSet* ADataSet)
    : report::TReportComponent(AOwner), FDataSet(ADataSet)
{
}

// Frees the dataset only if BeforeDestruction has not already done so and cleared the pointer.
TfrxBDEDataSetComponent::~TfrxBDEDataSetComponent()
{
    if (FDataSet)
        rtl::Destroy(FDataSet);
}

void TfrxBDEDataSetComponent::BeforeDestruction()
{
    report::TReportComponent::BeforeDestruction();
    if (FDataSet)
        rtl::Destroy(FDataSet);
    FDataSet = nullptr;
}

// Value names a component with the same owner. It must be a report component other than this one
// and have a dataset, or EReportError is raised before anything changes and the old name stays.
// For example, naming "Query1" makes that query's dataset the master. An empty name detaches: an
// existing FSource is pointed at nil and the subclass is given nil. FSource is created only when a
// master is first set, and this component owns it.
void TfrxBDEDataSetComponent::SetMasterSource(const std::string& Value)
{
    db::TDataSet* master = nullptr;
    if (!Value.empty()) {
        rtl::TComponent* owner = Owner();
        rtl::TComponent* found = owner ? owner->FindComponent(Value) : nullptr;
        auto* component = dynamic_cast<report::TReportComponent*>(found);
        master = component && component != this ? component->DataSet() : nullptr;
        if (!master)
            throw report::EReportError("'" + Value + "' is no dataset component of the report");
    }
    if (!FSource && master)
        FSource = rtl::New<db::TDataSource>(this);
    if (FSource)
        FSource->SetDataSet(master);
    BindMasterSource(master ? FSource : nullptr);
    FMasterSource = Value;
}

// FTable is a typed view of the dataset owned by the base class. A table takes only the default
// database, not the session.
TfrxBDETable::TfrxBDETable(rtl::TComponent* AOwner)
    : TfrxBDEDataSetComponent(AOwner, rtl::New<TUniKvTable>())
{
    FTable = rtl::As<TUniKvTable>(DataSet());
    if (TfrxBDEComponents* defaults = BDEComponents())
        FTable->SetDatabaseName(defaults->DefaultDatabase());
}

// A table passes nil on to its dataset as well, which clears the master.
void TfrxBDETable::BindMasterSource(db::TDataSource* Source) { FTable->SetMasterSource(Source); }

TfrxBDEQuery::TfrxBDEQuery(rtl::TComponent* AOwner)
    : TfrxBDEDataSetComponent(AOwner, rtl::New<TUniKvQuery>())
{
    FQuery = rtl::As<TUniKvQuery>(DataSet());
    if (TfrxBDEComponents* defaults = BDEComponents()) {
        FQuery->SetDatabaseName(defaults->DefaultDatabase());
        FQuery->SetSessionName(defaults->DefaultSession());
    }
}

// The SQL lines are returned joined into one text.
std::string TfrxBDEQuery::SQL() const { return FQuery->SQL()->Text(); }

void TfrxBDEQuery::ExecSQL() { FQuery->ExecSQL(); }

// Names follow the order of the query's parameters.
std::vector<std::string> TfrxBDEQuery::ParamNames() const
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < FQuery->ParamCount(); ++i)
        names.push_back(FQuery->Params()->Items(i)->Name());
    return names;
}

// A new engine is built on every call and has no owner, so it belongs to the caller. It reads from
// the database this query names.
TfrxEngineBDE* TfrxBDEQuery::QBEngine() const
{
    auto* engine = rtl::New<TfrxEngineBDE>();
    engine->Query()->SetDatabaseName(FQuery->DatabaseName());
    return engine;
}

void TfrxBDEQuery::BindMasterSource(db::TDataSource* Source)
{
    // A query ignores a nil source; taking the master away clears it on the dataset.
    if (Source)
        FQuery->SetDatasource(Source);
    else
        FQuery->SetMasterSource(nullptr);
}

// ---- query builder

TfrxEngineBDE::TfrxEngineBDE(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FQuery(rtl::New<TUniKvQuery>(this))
{
}

// EndUpdate runs whether or not GetTableNames throws. The list is left empty when no connection is
// registered under the engine query's database name.
void TfrxEngineBDE::ReadTableList(rtl::TStrings* List) const
{
    List->BeginUpdate();
    try {
        List->Clear();
        if (TUniKvConnection* connection = FindKvConnection(FQuery->DatabaseName()))
            connection->GetTableNames(List, true);
    } catch (...) {
        List->EndUpdate();
        throw;
    }
    List->EndUpdate();
}

// The "*" entry is added only after Open succeeds. If opening fails, Fields ends up empty.
void TfrxEngineBDE::ReadFieldList(const std::string& TableName, std::vector<TQueryBuilderField>& Fields)
{
    Fields.clear();
    rtl::Owned<TUniKvTable> table(rtl::New<TUniKvTable>(this));
    try {
        table->SetDatabaseName(FQuery->DatabaseName());
        table->SetTableName(TableName);
        table->Open();
        Fields.push_back({"*", db::TFieldType::ftUnknown});
        db::TFieldDefs* defs = table->FieldDefs();
        for (int32_t i = 0; i < defs->Count(); ++i)
            Fields.push_back({defs->Items(i)->Name, defs->Items(i)->DataType});
    } catch (const std::exception&) {
        // A table that cannot be read lists what was found so far.
    }
}

// ---- registration

void RegisterBDEComponents()
{
    // The defaults and engine classes are not registered.
    report::RegisterReportComponent(TfrxBDEDatabase::StaticClass(), 54);
    report::RegisterReportComponent(TfrxBDETable::StaticClass(), 55);
    report::RegisterReportComponent(TfrxBDEQuery::StaticClass(), 56);
}

// Removes the same three classes that RegisterBDEComponents adds.
void UnregisterBDEComponents()
{
    report::UnregisterReportComponent(TfrxBDEDatabase::StaticClass());
    report::UnregisterReportComponent(TfrxBDETable::StaticClass());
    report::UnregisterReportComponent(TfrxBDEQuery::StaticClass());
}
