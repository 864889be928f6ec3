// The logged-in user's session (database and session names, user, rights and
// activities, districts), the security data modules that can withhold rights,
// the base data module of the payroll forms and the settings store over
// TBL_INSTELLINGEN.
//
// The host creates the session, fills its rights, activities, names and the
// exclusion set of the program-security module, and puts it in the session
// holder. The library only reads them: data modules built on TDMKorVane bind to
// the held session when there is one.
#pragma once

#include "Component.h"
#include "Exceptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rtl {
class TStringList;
}
namespace db {
class TDataSource;
}
class TkelOrderedSet;
class TKvkbmMemTable;
class TUniKvConnection;
class TUniKvQuery;

// ---- data modules

// A non-visual container of queries, tables and data sources. Descendants
// create their components in the constructor, owned by the module.
// Every data module that lives is listed (in order of creation), so that forms
// can bind to a module by its name.
// The employer's country code is none the library knows.
RTL_DECLARE_EXCEPTION(EInvalidCountryCode, rtl::Exception)

class TDataModule : public rtl::TComponent {
    RTL_DECLARE_CLASS(TDataModule)
public:
    explicit TDataModule(rtl::TComponent* AOwner = nullptr);
    ~TDataModule() override;
};

// The first living data module named Name (compared without regard to case);
// nil when none (also for an empty name).
TDataModule* FindDataModule(const std::string& Name);

// ---- session

class TKVSession;

// The connection description of the login code: thirteen texts and the run
// mode; the library only reads and writes the run mode.
class TIFCKConnection : public rtl::TObject {
    RTL_DECLARE_CLASS(TIFCKConnection)
public:
    TIFCKConnection() = default;

    std::string ServerName, DatabaseName, DatabasePath, UserName, Password, Role, CharSet, LibraryName, Protocol,
        Port, AliasName, SessionName, ApplicationName;
    int32_t RunMode = 0;
};

class TDMSecurity;
class TDMProgramSecurity;

using TIdleEvent = std::function<void(rtl::TObject* Sender, bool& Done)>;
using TLogOnEvent = std::function<void(const std::string& Username, const std::string& Password)>;
using TSetSessionParamsEvent = std::function<void(TKVSession* ASession)>;
using TFormLoader = std::function<void(TKVSession* ASession, const std::string& ClassName, rtl::TComponent*& AComp)>;

class TKVSession : public rtl::TComponent {
    RTL_DECLARE_CLASS(TKVSession)
public:
    explicit TKVSession(rtl::TComponent* AOwner = nullptr);
    ~TKVSession() override;

    // Stored for the host; nothing in the library fires them.
    TIdleEvent LogOnIdle;
    TLogOnEvent LogonSucceeded;
    TSetSessionParamsEvent SetSessionParams;
    TFormLoader FormLoader;

    // Not owned. The component references forget a component when it is freed.
    TIFCKConnection* Connection() const { return FConnection; }
    void SetConnection(TIFCKConnection* Value) { FConnection = Value; }
    rtl::TComponent* DbmsConnection() const { return FDbmsConnection; }
    void SetDbmsConnection(rtl::TComponent* Value);
    TDMSecurity* Security() const { return FSecurity; }
    void SetSecurity(TDMSecurity* Value);
    TDMProgramSecurity* ProgramSecurity() const { return FProgramSecurity; }
    void SetProgramSecurity(TDMProgramSecurity* Value);

    std::string SessionName, SessionAliasname, AppDbName, DatabasePath;
    int32_t UserCode = 0;
    // The password members are never logged or shown by the library.
    std::string Username, OldPassw, NewPassw, ConfirmPassw;
    bool useMessage = false;
    bool locked = false;
    double LastAccessed = 0;  // TDateTime
    int32_t LanguageCode = 0;

    // The first TUniKvConnection that DbmsConnection owns; nil when there is
    // none or no DbmsConnection.
    TUniKvConnection* Database() const;
    // The run mode of Connection; ESessionError without a Connection.
    int32_t RunMode() const;
    void SetRunMode(int32_t Value);

    // Owned by the session: sorted, duplicates ignored.
    rtl::TStringList* FormList() const { return FFormList; }
    // Owned by the session: the granted right numbers as decimal texts.
    rtl::TStringList* Userrights() const { return FUserrights; }
    // The granted activity ids.
    std::vector<int32_t>& Activities() { return FActivities; }
    const std::vector<int32_t>& Activities() const { return FActivities; }

    int32_t dbtype() const { return 0; }
    // HasActivity(36100) for every user but user 1.
    bool UseOrganizationUnits() const;

    // Sets DatabaseName to AppDbName, then SessionName, on every TUniKvQuery and
    // TUniKvTable that DataModule owns.
    void BindDataModule(rtl::TComponent* DataModule) const;
    // A right (activity) is granted when the session lists it and ProgramSecurity
    // does not exclude it. Without ProgramSecurity the answer is false and the
    // condition is logged under miGlobals. A right entry that is no number raises
    // EConvertError.
    bool HasUserRight(int32_t Right) const;
    bool HasActivity(int32_t Activity) const;
    // The user's districts (sorted, duplicates ignored), read from
    // tbl_user_rayons on the first call and kept for the session's life.
    rtl::TStringList* GetUserRayons();

protected:
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    template <class T>
    void SetReference(T*& Field, T* Value);
    bool CanGrant(const char* What, int32_t Id) const;

    TIFCKConnection* FConnection = nullptr;
    rtl::TComponent* FDbmsConnection = nullptr;
    TDMSecurity* FSecurity = nullptr;
    TDMProgramSecurity* FProgramSecurity = nullptr;
    rtl::TStringList* FNames;  // the login code's second list; nothing reads it
    rtl::TStringList* FFormList;
    rtl::TStringList* FUserrights;
    std::vector<int32_t> FActivities;
    rtl::TStringList* FRayons = nullptr;
};

RTL_DECLARE_EXCEPTION(ESessionError, rtl::Exception)

// The process-wide holder of the current session. The library registers an
// empty holder at load; the host (or a test) sets its session. A session that
// is freed leaves the holder.
class TKVSessionHolder : public rtl::TObject {
    RTL_DECLARE_CLASS(TKVSessionHolder)
public:
    TKVSessionHolder() = default;
    TKVSession* Session() const { return FSession; }
    void SetSession(TKVSession* Value) { FSession = Value; }

private:
    TKVSession* FSession = nullptr;
};

// The registered holder; nil before load and after unload.
TKVSessionHolder* SessionHolder();
// Replaces the holder (owned by the library from now on; the previous one is
// freed). Nil leaves no holder.
void SetSessionHolder(TKVSessionHolder* Holder);
// The held session; nil when there is no holder or no session.
TKVSession* CurrentSession();
// Registers an empty holder (load) and frees it (unload).
void RegisterSessionHolder();
void FreeSessionHolder();

// ---- security data modules

// The user table of the login code.
class TDMSecurity : public TDataModule {
    RTL_DECLARE_CLASS(TDMSecurity)
public:
    // The database name the user query is bound to.
    static constexpr const char* DatabaseName = "KorVaneSecurity";

    explicit TDMSecurity(rtl::TComponent* AOwner = nullptr);
    TUniKvQuery* QryUser() const { return FQryUser; }

private:
    TUniKvQuery* FQryUser;
};

class TDMProgramSecurity : public TDataModule {
    RTL_DECLARE_CLASS(TDMProgramSecurity)
public:
    // Creates its components and lists, then LoadActivityFlag (which reads the
    // database registered as "KorVane").
    explicit TDMProgramSecurity(rtl::TComponent* AOwner = nullptr);
    ~TDMProgramSecurity() override;

    TUniKvQuery* QryActivities() const { return FQryActivities; }
    TUniKvQuery* QryProgramRights() const { return FQryProgramRights; }
    TUniKvQuery* QryDepartment() const { return FQryDepartment; }
    TUniKvQuery* QryAutoStart() const { return FQryAutoStart; }
    TUniKvQuery* QryUpdateActivityOmschrijving() const { return FQryUpdateActivityOmschrijving; }
    TUniKvQuery* QryKv() const { return FQryKv; }
    TKvkbmMemTable* tblModules() const { return FtblModules; }
    db::TDataSource* dtsModules() const { return FdtsModules; }
    TKvkbmMemTable* kbmActivities() const { return FkbmActivities; }
    TKvkbmMemTable* kbmActivityDetails() const { return FkbmActivityDetails; }
    TKvkbmMemTable* kbmUserGroupActivity() const { return FkbmUserGroupActivity; }
    TKvkbmMemTable* kbmUserFinalActivityList() const { return FkbmUserFinalActivityList; }

    int32_t UserId() const { return FUserId; }
    void SetUserId(int32_t Value) { FUserId = Value; }
    // Entries whose objects ReleaseObjects frees when the session has activity 500.
    rtl::TStringList* Items() const { return FItems; }
    // Objects that the program-security forms collect (not owned).
    std::vector<rtl::TObject*>& List() { return FList; }
    // True when activity 500 exists and the user's groups grant activities.
    bool GroupActivities() const { return FGroupActivities; }

    // The exclusion set (filled by the host side).
    void Exclude(int32_t Id);
    bool ExcludesId(int32_t Id) const;

    void LoadActivityFlag();
    // Clears the object of every entry; frees it first when the current session
    // has activity 500 (without a session the objects are not the list's).
    static void ReleaseObjects(rtl::TStringList* List);

private:
    TUniKvQuery* FQryActivities;
    TUniKvQuery* FQryProgramRights;
    TUniKvQuery* FQryDepartment;
    TUniKvQuery* FQryAutoStart;
    TUniKvQuery* FQryUpdateActivityOmschrijving;
    TUniKvQuery* FQryKv;
    TKvkbmMemTable* FtblModules;
    db::TDataSource* FdtsModules;
    TKvkbmMemTable* FkbmActivities;
    TKvkbmMemTable* FkbmActivityDetails;
    TKvkbmMemTable* FkbmUserGroupActivity;
    TKvkbmMemTable* FkbmUserFinalActivityList;

    int32_t FUserId = 0;
    rtl::TStringList* FItems = nullptr;
    std::vector<rtl::TObject*> FList;
    TkelOrderedSet* FExcluded = nullptr;
    bool FGroupActivities = false;
};

// ---- base data module of the payroll forms

namespace db {
class TDataSet;
class TField;
}

// The base of the payroll library's data modules: binds the module to the
// session, offers the employer's country code, the texts of organisation units
// and the organisation-unit columns of row-filtered overviews.
class TDMKorVane : public TDataModule {
    RTL_DECLARE_CLASS(TDMKorVane)
public:
    // Creates qryKv (database name "KorVane", live), then binds the module to
    // the held session, if any, and has it translated by the default translator.
    explicit TDMKorVane(rtl::TComponent* AOwner = nullptr);
    ~TDMKorVane() override;
    // Posts every open query or table of the module in edit or insert state (a
    // failed post reaches the caller of Free), then frees OwnedObject.
    void BeforeDestruction() override;

    TUniKvQuery* qryKv() const { return FqryKv; }
    TKVSession* Session() const { return FSession; }
    int32_t dbtype() const { return FDbType; }
    bool UseOrganizationUnits() const { return FUseOrganizationUnits; }
    // An object a descendant hands to the module: freed with it.
    rtl::TObject* OwnedObject() const { return FOwnedObject; }
    void SetOwnedObject(rtl::TObject* Value) { FOwnedObject = Value; }
    // A value kept for descendants; -1 at creation.
    int32_t ReservedValue() const { return FReservedValue; }
    void SetReservedValue(int32_t Value) { FReservedValue = Value; }
    // Made by AddOrgUnitLookupFields: each entry is a sub-select text whose
    // object is the field it feeds. Nil before the first call.
    rtl::TStringList* OrgUnitColumns() const { return FOrgUnitColumns; }

    // Binds the module's queries and tables to the session's names.
    void BindSession(TKVSession* ASession);

    // The DebugLevel of the local configuration (0 when none was configured).
    static int32_t GetDebugLevel();
    // WG_KODE_LAND of the first employer row, read once per module. A code
    // other than UK, NL, BE, FR, BR raises EInvalidCountryCode "%s is not a
    // valid country code" (on every call: the cache keeps the code); a failed
    // read raises the database's error.
    std::string GetEmployerCountryCode();
    // Texts of the organisation unit UnitId; empty when it has none. The kinds
    // do not change the result.
    std::string GetOrgUnitAddress(int32_t UnitId, int32_t AddressKind);
    std::string GetOrgUnitComNbr(int32_t UnitId, int32_t CommunicationKind);
    std::string GetOrgUnitRelationName(int32_t UnitId);
    // The row-filter definitions of relations, as comma text.
    std::string GetOrganizationRelationTypes();

    // Placeholders for descendants; they do nothing here.
    virtual int32_t Reserved1() { return 0; }
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    // Closes and reopens every owned query with lookup fields and the datasets
    // those fields look up (each once, in order of component name).
    virtual void RefreshLookups();
    // The sub-select naming a row's organisation unit(s) of element OeId as
    // column ColumnName: Mode 0 the first unit, Mode 1 all units as one list;
    // another mode answers Sql unchanged. OeId and the ids of RdIds must be
    // integers (EConvertError), RowIdColumn a column name and ColumnName an
    // identifier (EDatabaseError).
    virtual std::string GetRowFilterColumnSql(const std::string& OeId, const std::string& ColumnName,
                                              const std::string& RowIdColumn, const std::string& RdIds, int8_t Mode,
                                              const std::string& Sql = {});
    // Adds a field "org_<oe_id>" to DataSet (closed) for the organisation
    // elements 3 and 4 and records its sub-select in OrgUnitColumns.
    virtual void AddOrgUnitLookupFields(db::TDataSet* DataSet, const std::string& RowIdColumn, int8_t Mode,
                                        const std::string& RdIds);

protected:
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    // The column Column of the first row of Sql on the default database; ''
    // when there is no row.
    static std::string FirstValue(const std::string& Sql, const std::string& Column);

    TUniKvQuery* FqryKv;
    TKVSession* FSession = nullptr;
    int32_t FDbType = 0;
    std::string FEmployerCountryCode;
    bool FUseOrganizationUnits = false;
    rtl::TObject* FOwnedObject = nullptr;
    int32_t FReservedValue = -1;
    rtl::TStringList* FOrgUnitColumns = nullptr;
};

// ---- settings store

// Single named settings per description, payroll module and user (user 0 or
// less: valid for all users, stored with a null user).
class TDmInstellingen : public TDMKorVane {
    RTL_DECLARE_CLASS(TDmInstellingen)
public:
    explicit TDmInstellingen(rtl::TComponent* AOwner = nullptr) : TDMKorVane(AOwner) {}

    // The value when exactly one row matches, else Default. Database errors
    // propagate.
    std::string GetSetting(const std::string& Description, const std::string& Default, int32_t Module,
                           int32_t User);
    // Updates the matching rows, or inserts a row when none matched; when
    // another process inserted the row meanwhile (the table's unique key
    // refuses a second one), that row is updated. Of several matching rows
    // (older databases) the oldest is kept, so the value reads back. Database
    // errors (a lock conflict among them) propagate to the caller; values go
    // in as parameters and never reach a log.
    void SetSetting(const std::string& Description, const std::string& Value, int32_t Module, int32_t User);

private:
    void Reset();
};
