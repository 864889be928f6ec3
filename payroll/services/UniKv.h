// The payroll library's connection, query and table classes, and the registry
// that maps a logical database name to an open connection.
//
// Every query, table and data module of the library finds its connection
// through the registry: setting DatabaseName on a dataset is the only binding
// step. Keys are upper-cased names; the first connection registered under a name
// keeps it, except that a name registered without a connection (the database
// failed to open) is taken over by the next connection registered under it. A
// connection removes its entries when it is freed, and datasets bound to it
// are told (their Connection becomes nil).
//
// The properties that only older callers set (KeepConnection, Aliasname,
// DriverName, SessionName, AutoRefresh, Exclusive, IndexName, ...) are stored and
// read back; they select nothing.
#pragma once

#include "FbConnection.h"
#include "FbDataSet.h"
#include "IndexDefs.h"

#include <functional>
#include <string>

namespace rtl {
class TStringList;
class TStrings;
}

class TUniKvConnection;

// ---- registry

// Adds the upper-cased Name with Connection (which may be nil); an existing entry
// keeps its connection unless it has none.
void RegisterKvConnection(const std::string& Name, TUniKvConnection* Connection);
// The connection registered under the upper-cased Name; nil when there is none.
TUniKvConnection* FindKvConnection(const std::string& Name);
// The registry itself (sorted, duplicates ignored), for inspection.
rtl::TStringList* KvConnections();
// A second sorted name list that the companion unit keeps; nothing fills it.
rtl::TStringList* KvCompanionNames();
// The library's Initialize creates both lists and installs the wait cursor of
// statements; its Finalize frees them.
void CreateKvRegistries();
void FreeKvRegistries();

// ---- wait feedback

// Screen cursors shown while statements run.
constexpr int crDefault = 0;
constexpr int crSQLWait = -17;
// Where the cursor goes: a program with windows installs a handler; without one
// the value is only remembered.
void SetScreenCursorHandler(std::function<void(int Cursor)> Handler);
int ScreenCursor();

// ---- classes

class TUniKvConnection : public db::TFbConnection {
    RTL_DECLARE_CLASS(TUniKvConnection)
public:
    // Default transaction commits when it closes; no login prompt.
    explicit TUniKvConnection(rtl::TComponent* AOwner = nullptr);
    ~TUniKvConnection() override;
    void BeforeDestruction() override;

    bool KeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(bool Value) { FKeepConnection = Value; }
    const std::string& DatabaseName() const { return FDatabaseName; }
    // Stores the name and registers the connection under it (an earlier name
    // stays registered too).
    void SetDatabaseName(const std::string& Value);
    const std::string& Aliasname() const { return FAliasname; }
    void SetAliasname(const std::string& Value) { FAliasname = Value; }
    const std::string& DriverName() const { return FDriverName; }
    void SetDriverName(const std::string& Value) { FDriverName = Value; }
    // "Default" when none was set (and stored as such on first reading).
    std::string SessionName();
    void SetSessionName(const std::string& Value) { FSessionName = Value; }

    // Replaces the connection parameter lines by a copy of Lines.
    void SetParams(const rtl::TStrings* Lines);
    const rtl::TStringList* Params() const { return FParams; }

private:
    bool FKeepConnection = false;
    std::string FDatabaseName;
    std::string FAliasname;
    std::string FDriverName;
    std::string FSessionName;
    rtl::TStringList* FParams;
};

class TUniKvQuery : public db::TFbQuery {
    RTL_DECLARE_CLASS(TUniKvQuery)
public:
    // Parameter checking on; statements show the SQL-wait cursor.
    explicit TUniKvQuery(rtl::TComponent* AOwner = nullptr);

    bool AutoRefresh() const { return FAutoRefresh; }
    void SetAutoRefresh(bool Value) { FAutoRefresh = Value; }
    // The master source. Writing nil is ignored; a failure while setting it
    // raises "SetDatasource".
    db::TDataSource* Datasource() const { return MasterSource(); }
    void SetDatasource(db::TDataSource* Value);
    // Live (writable) is the opposite of ReadOnly.
    bool RequestLive() const { return !ReadOnly(); }
    void SetRequestLive(bool Value);
    const std::string& DatabaseName() const { return FDatabaseName; }
    // Stores the name and binds the query to the connection registered under it
    // now (nil when none is).
    void SetDatabaseName(const std::string& Value);
    const std::string& SessionName() const { return FSessionName; }
    void SetSessionName(const std::string& Value) { FSessionName = Value; }

private:
    bool FAutoRefresh = false;
    bool FRequestLive = true;
    std::string FDatabaseName;
    std::string FSessionName;
};

class TUniKvTable : public db::TFbTable {
    RTL_DECLARE_CLASS(TUniKvTable)
public:
    explicit TUniKvTable(rtl::TComponent* AOwner = nullptr);
    ~TUniKvTable() override;

    const std::string& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& Value);
    const std::string& SessionName() const { return FSessionName; }
    void SetSessionName(const std::string& Value) { FSessionName = Value; }
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value) { FExclusive = Value; }
    const std::string& IndexName() const { return FIndexName; }
    void SetIndexName(const std::string& Value) { FIndexName = Value; }
    db::TIndexDefs* IndexDefs() const { return FIndexDefs; }
    // Copies Value's definitions into the table's own IndexDefs.
    void SetIndexDefs(db::TIndexDefs* Value);

    // Kept for older callers and report scripts: accepted, and they change nothing.
    void CreateTable() {}
    void DeleteTable() {}
    void EmptyTable() {}
    void RenameTable(const std::string& /*NewTableName*/) {}

private:
    std::string FDatabaseName;
    std::string FSessionName;
    bool FExclusive = false;
    std::string FIndexName;
    db::TIndexDefs* FIndexDefs;
};
