/*
 * Keeps a sorted registry that maps upper-cased database names to TUniKvConnection objects, and
 * the query and table classes that look a connection up in it by name. The registry lists are
 * built on first use or by CreateKvRegistries, and FreeKvRegistries frees them. A dataset is bound
 * only at the moment its DatabaseName is set. A connection removes its own entries before it is
 * destroyed. The statement hooks record a wait cursor and pass it to a handler if one is
 * installed.
 */
#include "UniKv.h"

#include "ClassBuilder.h"
#include "StringList.h"
#include "SysUtils.h"

RTL_IMPLEMENT_CLASS(TUniKvConnection, db::TFbConnection,
    .Property("KeepConnection", &TUniKvConnection::KeepConnection, &TUniKvConnection::SetKeepConnection)
    .Property("DatabaseName", &TUniKvConnection::DatabaseName, &TUniKvConnection::SetDatabaseName)
    .Property("Aliasname", &TUniKvConnection::Aliasname, &TUniKvConnection::SetAliasname)
    .Property("DriverName", &TUniKvConnection::DriverName, &TUniKvConnection::SetDriverName)
    .Property("SessionName", &TUniKvConnection::SessionName, &TUniKvConnection::SetSessionName))
RTL_IMPLEMENT_CLASS(TUniKvQuery, db::TFbQuery,
    .Property("AutoRefresh", &TUniKvQuery::AutoRefresh, &TUniKvQuery::SetAutoRefresh)
    .Property("Datasource", &TUniKvQuery::Datasource, &TUniKvQuery::SetDatasource)
    .Property("RequestLive", &TUniKvQuery::RequestLive, &TUniKvQuery::SetRequestLive)
    .Property("DatabaseName", &TUniKvQuery::DatabaseName, &TUniKvQuery::SetDatabaseName)
    .Property("SessionName", &TUniKvQuery::SessionName, &TUniKvQuery::SetSessionName)
    .Property("UpdateMode", &TUniKvQuery::UpdateMode, &TUniKvQuery::SetUpdateMode))
RTL_IMPLEMENT_CLASS(TUniKvTable, db::TFbTable,
    .Property("DatabaseName", &TUniKvTable::DatabaseName, &TUniKvTable::SetDatabaseName)
    .Property("SessionName", &TUniKvTable::SessionName, &TUniKvTable::SetSessionName)
    .Property("UpdateMode", &TUniKvTable::UpdateMode, &TUniKvTable::SetUpdateMode)
    .Property("Exclusive", &TUniKvTable::Exclusive, &TUniKvTable::SetExclusive)
    .Property("IndexName", &TUniKvTable::IndexName, &TUniKvTable::SetIndexName)
    .Property("IndexDefs", &TUniKvTable::IndexDefs, &TUniKvTable::SetIndexDefs))

namespace {

// Sorting lets Find do a binary search and report an index. With dupIgnore, adding a key that is
// already present is ignored.
rtl::TStringList* NewSortedList()
{
    auto* list = rtl::New<rtl::TStringList>();
    list->SetSorted(true);
    list->SetDuplicates(rtl::dupIgnore);
    return list;
}

// A function-local static is created on first call, and it starts out nil. It is returned by
// reference so that callers can assign it and FreeAndNil can clear it.
rtl::TStringList*& RegistryList()
{
    static rtl::TStringList* list = nullptr;
    return list;
}

rtl::TStringList*& CompanionList()
{
    static rtl::TStringList* list = nullptr;
    return list;
}

// Stays empty until SetScreenCursorHandler installs a handler, and SetCursor checks for that
// before calling it.
std::function<void(int)>& CursorHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

// The last cursor requested by a statement hook, which ScreenCursor returns whether or not a
// handler exists.
int gScreenCursor = crDefault;

void SetCursor(int Cursor)
{
    gScreenCursor = Cursor;
    if (CursorHandler())
        CursorHandler()(Cursor);
}

}  // namespace

// A list is created only when it is absent, so one that KvConnections already built lazily keeps
// its entries. The first hook shows crSQLWait and the second restores crDefault.
void CreateKvRegistries()
{
    if (!RegistryList())
        RegistryList() = NewSortedList();
    if (!CompanionList())
        CompanionList() = NewSortedList();
    db::SetChangeCursor(true);
    db::SetStatementHooks([] { SetCursor(crSQLWait); }, [] { SetCursor(crDefault); });
}

// The hooks are removed before the lists are freed. FreeAndNil leaves both pointers nil, so a
// later KvConnections call builds a new, empty list.
void FreeKvRegistries()
{
    db::SetStatementHooks(nullptr, nullptr);
    db::SetChangeCursor(false);
    rtl::FreeAndNil(RegistryList());
    rtl::FreeAndNil(CompanionList());
}

// Lazy creation means a connection can register, and a dataset can look one up, before
// CreateKvRegistries has run.
rtl::TStringList* KvConnections()
{
    if (!RegistryList())
        RegistryList() = NewSortedList();
    return RegistryList();
}

rtl::TStringList* KvCompanionNames()
{
    if (!CompanionList())
        CompanionList() = NewSortedList();
    return CompanionList();
}

// Upper-casing makes names case-insensitive. For example, "Payroll" registered with nil and then
// "PAYROLL" registered with connection C gives the entry C. A second non-nil connection under a
// name that is already held is not recorded at all.
void RegisterKvConnection(const std::string& Name, TUniKvConnection* Connection)
{
    rtl::TStringList* list = KvConnections();
    std::string key = rtl::UpperCase(Name);
    int32_t index = 0;
    if (!list->Find(key, index)) {
        list->AddObject(key, Connection);
        return;
    }
    // A name whose database failed to open is not blocked for good.
    if (!list->Objects(index) && Connection)
        list->SetObjects(index, Connection);
}

// Returns nil when the upper-cased name has no entry.
TUniKvConnection* FindKvConnection(const std::string& Name)
{
    rtl::TStringList* list = KvConnections();
    int32_t index = 0;
    if (!list->Find(rtl::UpperCase(Name), index))
        return nullptr;
    return rtl::As<TUniKvConnection>(list->Objects(index));
}

void SetScreenCursorHandler(std::function<void(int Cursor)> Handler)
{
    CursorHandler() = std::move(Handler);
}

int ScreenCursor()
{
    return gScreenCursor;
}

// ---------------------------------------------------------------- TUniKvConnection

TUniKvConnection::TUniKvConnection(rtl::TComponent* AOwner)
    : db::TFbConnection(AOwner), FParams(rtl::New<rtl::TStringList>())
{
    // Statements run on the default transaction are committed when it closes, not rolled back.
    DefaultTransaction()->SetDefaultCloseAction(db::TTransactionAction::taCommit);
    SetLoginPrompt(false);
}

TUniKvConnection::~TUniKvConnection()
{
    rtl::Destroy(FParams);
}

// One connection can sit under several names, because SetDatabaseName never removes an earlier
// one. Every matching entry is deleted, walking backwards so that Delete does not shift the
// indices still to be checked. The nil check covers a registry already freed by FreeKvRegistries.
void TUniKvConnection::BeforeDestruction()
{
    if (rtl::TStringList* list = RegistryList()) {
        for (int32_t i = list->Count() - 1; i >= 0; --i)
            if (list->Objects(i) == this)
                list->Delete(i);
    }
    db::TFbConnection::BeforeDestruction();
}

// If another connection already holds this name, this connection stays unregistered under it,
// although DatabaseName still reports the name.
void TUniKvConnection::SetDatabaseName(const std::string& Value)
{
    FDatabaseName = Value;
    RegisterKvConnection(Value, this);
}

// The "Default" fallback is written into the field, so the first read also sets it.
std::string TUniKvConnection::SessionName()
{
    if (FSessionName.empty())
        FSessionName = "Default";
    return FSessionName;
}

// Passing nil leaves the parameter list empty.
void TUniKvConnection::SetParams(const rtl::TStrings* Lines)
{
    FParams->Clear();
    if (Lines)
        FParams->AddStrings(Lines);
}

// ---------------------------------------------------------------- TUniKvQuery

TUniKvQuery::TUniKvQuery(rtl::TComponent* AOwner) : db::TFbQuery(AOwner)
{
    SetParamCheck(true);
}

// A nil value returns without change, so a master is removed through SetMasterSource(nullptr)
// instead. Any std::exception is replaced by one carrying only "SetDatasource".
void TUniKvQuery::SetDatasource(db::TDataSource* Value)
{
    if (!Value)
        return;
    try {
        SetMasterSource(Value);
    } catch (const std::exception&) {
        throw rtl::Exception("SetDatasource");
    }
}

// Writable means not ReadOnly, and the getter reads ReadOnly() rather than this field.
void TUniKvQuery::SetRequestLive(bool Value)
{
    FRequestLive = Value;
    SetReadOnly(!Value);
}

// The lookup happens only here. A connection registered later under the name is not picked up
// until DatabaseName is set again, and until then Connection stays nil.
void TUniKvQuery::SetDatabaseName(const std::string& Value)
{
    FDatabaseName = Value;
    SetConnection(FindKvConnection(Value));
}

// ---------------------------------------------------------------- TUniKvTable

TUniKvTable::TUniKvTable(rtl::TComponent* AOwner) : db::TFbTable(AOwner), FIndexDefs(rtl::New<db::TIndexDefs>())
{
}

TUniKvTable::~TUniKvTable()
{
    rtl::Destroy(FIndexDefs);
}

void TUniKvTable::SetDatabaseName(const std::string& Value)
{
    FDatabaseName = Value;
    SetConnection(FindKvConnection(Value));
}

// The definitions are copied, so the table keeps its own object and the caller keeps Value.
void TUniKvTable::SetIndexDefs(db::TIndexDefs* Value)
{
    FIndexDefs->Assign(Value);
}
