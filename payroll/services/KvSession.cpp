/*
 * Implements the session object, the process-wide holder that publishes it, the two security data
 * modules, the payroll base data module and the settings store. Every TDataModule joins a
 * creation-ordered registry in its constructor and leaves it in its destructor, and FindDataModule
 * searches that registry. A TDMKorVane reads CurrentSession() while it is being constructed. When
 * a session is held, it copies the session's database and session names onto its own queries and
 * tables, then follows the session's lifetime through free notifications. Right and activity
 * checks on TKVSession ask the program-security module's exclusion set first and only then the
 * session's own lists. TDmInstellingen runs every statement through the inherited qryKv and clears
 * it before each one, so one module carries one settings statement at a time.
 */
#include "KvSession.h"

#include "AlgDatabase.h"
#include "FbClient.h"
#include "ClassBuilder.h"
#include "DbCommon.h"
#include "Handles.h"
#include "KvConfig.h"
#include "KvMemTable.h"
#include "KvSettings.h"
#include "StringList.h"
#include "SqlText.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelComponent.h"
#include "kelItem.h"
#include "kelSets.h"
#include "kelTranslator.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(EInvalidCountryCode, rtl::Exception)
RTL_IMPLEMENT_CLASS(TDataModule, rtl::TComponent)

namespace {
// The registry of living modules, oldest first. Each TDataModule constructor appends itself and
// each destructor removes itself, so the vector holds exactly the modules between those two
// points. FindDataModule walks it in that order.
std::vector<TDataModule*>& LivingDataModules()
{
    // Never destroyed: modules freed by the library's finalisation at exit may
    // outlive the statics made after it was registered.
    static auto* modules = new std::vector<TDataModule*>;
    return *modules;
}
}  // namespace

TDataModule::TDataModule(rtl::TComponent* AOwner) : rtl::TComponent(AOwner)
{
    // This runs before any descendant constructor body, so the module is listed while its name may
    // still be empty. FindDataModule cannot match it until a name is set.
    LivingDataModules().push_back(this);
}

TDataModule::~TDataModule()
{
    // Each module was pushed once by its own constructor, so erasing every occurrence of this
    // removes exactly its one entry.
    std::erase(LivingDataModules(), this);
}

TDataModule* FindDataModule(const std::string& Name)
{
    // An empty name returns nil at once, so unnamed modules are never found, even though their
    // Name() is also empty.
    if (Name.empty())
        return nullptr;
    // The comparison ignores case and the first match wins. With two living modules named "DmX"
    // and "dmx", the older one is returned.
    for (TDataModule* module : LivingDataModules())
        if (rtl::SameText(module->Name(), Name))
            return module;
    return nullptr;
}
RTL_IMPLEMENT_CLASS(TIFCKConnection, rtl::TObject)
RTL_IMPLEMENT_CLASS(TKVSession, rtl::TComponent)
RTL_IMPLEMENT_CLASS(ESessionError, rtl::Exception)
RTL_IMPLEMENT_CLASS(TKVSessionHolder, rtl::TObject)
RTL_IMPLEMENT_CLASS(TDMSecurity, TDataModule)
RTL_IMPLEMENT_CLASS(TDMProgramSecurity, TDataModule)
RTL_IMPLEMENT_CLASS(TDMKorVane, TDataModule)
RTL_IMPLEMENT_CLASS(TDmInstellingen, TDMKorVane)

namespace {

// The database name of the payroll forms' queries.
constexpr const char* KorVaneDatabaseName = "KorVane";

// Adding "B", "A", "B" leaves "A", "B": a duplicate is dropped instead of raising. The caller owns
// the returned list.
rtl::TStringList* NewSortedList()
{
    auto* list = rtl::New<rtl::TStringList>();
    list->SetDuplicates(rtl::dupIgnore);
    list->SetSorted(true);
    return list;
}

// A query owned by Owner, named and bound to a database name, with its text.
TUniKvQuery* NewQuery(rtl::TComponent* Owner, const std::string& Name, const std::string& DatabaseName,
                      std::initializer_list<const char*> Lines)
{
    // The query is owned by Owner. Its SQL text is built line by line in the order Lines gives.
    auto* query = rtl::New<TUniKvQuery>(Owner);
    query->SetName(Name);
    query->SetDatabaseName(DatabaseName);
    for (const char* line : Lines)
        query->SQL()->Add(line);
    return query;
}

// Size is 0 for the fixed-size types and 100 for the string columns below.
struct TFieldSpec {
    const char* Name;
    db::TFieldType Type;
    int32_t Size;
};

// SQL lines go in first, then one non-required field definition per spec, in the order given.
TKvkbmMemTable* NewMemTable(rtl::TComponent* Owner, const std::string& Name, std::initializer_list<const char*> Lines,
                            std::initializer_list<TFieldSpec> Fields)
{
    auto* table = rtl::New<TKvkbmMemTable>(Owner);
    table->SetName(Name);
    for (const char* line : Lines)
        table->SQL()->Add(line);
    for (const TFieldSpec& field : Fields)
        table->FieldDefs()->Add(field.Name, field.Type, field.Size, false);
    return table;
}

// The five right flags that every activity detail table carries after its first three columns.
constexpr TFieldSpec ActivityRightFields[] = {
    {"CAN_VIEW", db::TFieldType::ftBoolean, 0},   {"CAN_INSERT", db::TFieldType::ftBoolean, 0},
    {"CAN_EDIT", db::TFieldType::ftBoolean, 0},   {"CAN_DELETE", db::TFieldType::ftBoolean, 0},
    {"CAN_PRINT", db::TFieldType::ftBoolean, 0},
};
constexpr TFieldSpec Checked{"checked", db::TFieldType::ftBoolean, 0};
constexpr TFieldSpec ActId{"act_id", db::TFieldType::ftInteger, 0};
constexpr TFieldSpec ActName{"act_name", db::TFieldType::ftString, 100};
constexpr TFieldSpec Module{"module", db::TFieldType::ftString, 100};
constexpr TFieldSpec SaveId{"SAVE_ID", db::TFieldType::ftInteger, 0};
constexpr TFieldSpec GroupOrAct{"group_or_act", db::TFieldType::ftInteger, 0};
constexpr TFieldSpec Edited{"Edited", db::TFieldType::ftBoolean, 0};

// The detail tables: checked, act_id, act_name, the five rights, then Extra.
TKvkbmMemTable* NewActivityTable(rtl::TComponent* Owner, const std::string& Name,
                                 std::initializer_list<TFieldSpec> Extra)
{
    // The column order is checked, act_id, act_name, CAN_VIEW to CAN_PRINT, then Extra.
    // kbmUserGroupActivity, for example, gets 3 + 5 + 4 = 12 columns, ending with SAVE_ID,
    // group_or_act, module, Edited.
    TKvkbmMemTable* table = NewMemTable(Owner, Name, {}, {Checked, ActId, ActName});
    for (const TFieldSpec& field : ActivityRightFields)
        table->FieldDefs()->Add(field.Name, field.Type, field.Size, false);
    for (const TFieldSpec& field : Extra)
        table->FieldDefs()->Add(field.Name, field.Type, field.Size, false);
    return table;
}

// Only these two types receive the session's names in BindDataModule and have their pending edits
// posted in DataModuleDestroy.
bool IsBoundDataSet(rtl::TComponent* Component)
{
    return rtl::Is<TUniKvQuery>(Component) || rtl::Is<TUniKvTable>(Component);
}

// The slot is a function-local static, so it exists on first use whatever the order of static
// initialisation. It returns a reference, so callers can assign a new holder through it.
TKVSessionHolder*& HolderSlot()
{
    static TKVSessionHolder* holder = nullptr;
    return holder;
}

}  // namespace

// ---------------------------------------------------------------- TKVSession

TKVSession::TKVSession(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FNames(NewSortedList()), FFormList(NewSortedList()),
      FUserrights(rtl::New<rtl::TStringList>())
{
}

TKVSession::~TKVSession()
{
    // The session leaves the holder only when the holder holds this session, so a different held
    // session is left alone. After this, CurrentSession() answers nil instead of a freed session.
    if (TKVSessionHolder* holder = SessionHolder(); holder && holder->Session() == this)
        holder->SetSession(nullptr);
    // FRayons is set only once GetUserRayons has run. The three lists made in the constructor
    // belong to the session and are freed with it.
    rtl::Free(FRayons);
    rtl::Free(FUserrights);
    rtl::Free(FFormList);
    rtl::Free(FNames);
}

template <class T>
void TKVSession::SetReference(T*& Field, T* Value)
{
    // Setting the same value again returns early, so the free notification is neither removed nor
    // registered twice.
    if (Field == Value)
        return;
    // The old component stops notifying this session before the field changes. The new one is
    // registered so that Notification can clear the field when that component is freed.
    if (Field)
        Field->RemoveFreeNotification(this);
    Field = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TKVSession::SetDbmsConnection(rtl::TComponent* Value) { SetReference(FDbmsConnection, Value); }
void TKVSession::SetSecurity(TDMSecurity* Value) { SetReference(FSecurity, Value); }
void TKVSession::SetProgramSecurity(TDMProgramSecurity* Value) { SetReference(FProgramSecurity, Value); }

void TKVSession::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove)
        return;
    // Each slot is tested separately, so a component held in more than one slot is cleared from
    // all of them.
    if (AComponent == FDbmsConnection)
        FDbmsConnection = nullptr;
    if (AComponent == FSecurity)
        FSecurity = nullptr;
    if (AComponent == FProgramSecurity)
        FProgramSecurity = nullptr;
}

TUniKvConnection* TKVSession::Database() const
{
    if (!FDbmsConnection)
        return nullptr;
    // Only components owned directly by DbmsConnection are searched, in index order. The first
    // TUniKvConnection wins.
    for (int32_t i = 0; i < FDbmsConnection->ComponentCount(); ++i)
        if (auto* connection = dynamic_cast<TUniKvConnection*>(FDbmsConnection->Components(i)))
            return connection;
    return nullptr;
}

int32_t TKVSession::RunMode() const
{
    // Without a connection description this raises instead of answering a default mode.
    if (!FConnection)
        throw ESessionError("The session has no connection description");
    return FConnection->RunMode;
}

void TKVSession::SetRunMode(int32_t Value)
{
    if (!FConnection)
        throw ESessionError("The session has no connection description");
    FConnection->RunMode = Value;
}

// This goes through HasActivity, so without a program-security module it answers false and logs.
// User 1 gets false even with activity 36100. User 2 gets true when 36100 is listed and not
// excluded.
bool TKVSession::UseOrganizationUnits() const { return HasActivity(36100) && UserCode != 1; }

void TKVSession::BindDataModule(rtl::TComponent* DataModule) const
{
    // Only components owned directly by DataModule are touched, and only queries and tables.
    // Calling it again re-binds them, including ones added since the last call.
    for (int32_t i = 0; i < DataModule->ComponentCount(); ++i) {
        rtl::TComponent* component = DataModule->Components(i);
        if (auto* query = dynamic_cast<TUniKvQuery*>(component)) {
            query->SetDatabaseName(AppDbName);
            query->SetSessionName(SessionName);
        } else if (auto* table = dynamic_cast<TUniKvTable*>(component)) {
            table->SetDatabaseName(AppDbName);
            table->SetSessionName(SessionName);
        }
    }
}

bool TKVSession::CanGrant(const char* What, int32_t Id) const
{
    // Without a program-security module every right and activity is refused. The refusal is logged
    // at level 4 under miGlobals with the asking method and the id.
    if (!FProgramSecurity) {
        LogWhenRegistered(miGlobals, "TKVSession", 4,
                          std::string(What) + "(" + std::to_string(Id) +
                              ") was asked of a session without a program-security module; it is not granted.");
        return false;
    }
    // Exclusion overrides the session's lists: an excluded id is refused even when the session
    // grants it.
    return !FProgramSecurity->ExcludesId(Id);
}

bool TKVSession::HasUserRight(int32_t Right) const
{
    if (!CanGrant("HasUserRight", Right))
        return false;
    // Each entry is converted on every call, in list order. With rights "12", "7" and Right 7, the
    // second entry matches. An entry that is not a number raises before the scan reaches any later
    // match.
    for (int32_t i = 0; i < FUserrights->Count(); ++i)
        if (rtl::StrToInt(FUserrights->Strings(i)) == Right)
            return true;
    return false;
}

bool TKVSession::HasActivity(int32_t Activity) const
{
    if (!CanGrant("HasActivity", Activity))
        return false;
    return std::find(FActivities.begin(), FActivities.end(), Activity) != FActivities.end();
}

rtl::TStringList* TKVSession::GetUserRayons()
{
    // The districts are read once. Later changes to UserCode or to tbl_user_rayons are not seen
    // during the session's life.
    if (FRayons)
        return FRayons;
    // Both the list and the query are held by Owned wrappers, so a failed open or read frees them
    // and leaves FRayons nil. The next call then tries the read again.
    rtl::Owned<rtl::TStringList> rayons(NewSortedList());
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(AppDbName));
    query->SetSessionName(SessionName);
    query->SQL()->Add("select usr_rayon from tbl_user_rayons where usr_user=:usr_user");
    query->ParamByName("usr_user")->SetAsInteger(UserCode);
    query->Open();
    for (; !query->Eof(); query->Next())
        rayons->Add(query->FieldByName("usr_rayon")->AsString());
    // Ownership passes from the wrapper to the session, which frees the list in its destructor.
    FRayons = rayons.Release();
    return FRayons;
}

// ---------------------------------------------------------------- session holder

TKVSessionHolder* SessionHolder() { return HolderSlot(); }

void SetSessionHolder(TKVSessionHolder* Holder)
{
    TKVSessionHolder* previous = HolderSlot();
    // Returning early when the holder is set to itself keeps the holder from freeing the object it
    // is installing.
    if (previous == Holder)
        return;
    // The new holder is installed before the old one is freed, so SessionHolder() never answers a
    // freed holder. The old holder's session is not freed.
    HolderSlot() = Holder;
    rtl::Free(previous);
}

TKVSession* CurrentSession()
{
    TKVSessionHolder* holder = SessionHolder();
    return holder ? holder->Session() : nullptr;
}

void RegisterSessionHolder()
{
    // A holder that is already registered is kept with its session, so a second call changes
    // nothing.
    if (!HolderSlot())
        HolderSlot() = rtl::New<TKVSessionHolder>();
}

// This frees the holder but not the session it held. CurrentSession() answers nil afterwards.
void FreeSessionHolder() { SetSessionHolder(nullptr); }

// ---------------------------------------------------------------- security modules

TDMSecurity::TDMSecurity(rtl::TComponent* AOwner)
    : TDataModule(AOwner),
      FQryUser(NewQuery(this, "QryUser", DatabaseName, {"select * from tbl_users", "where (us_ident=:name) "}))
{
}

// All components are owned by the module and bound to the "KorVane" database name. The constructor
// also opens a query through LoadActivityFlag, so an error in its first statement leaves the
// constructor.
TDMProgramSecurity::TDMProgramSecurity(rtl::TComponent* AOwner)
    : TDataModule(AOwner),
      FQryActivities(NewQuery(this, "QryActivities", KorVaneDatabaseName, {"select * from tbl_activities"})),
      FQryProgramRights(NewQuery(this, "QryProgramRights", KorVaneDatabaseName, {"select * from tbl_program_rights"})),
      FQryDepartment(NewQuery(this, "QryDepartment", KorVaneDatabaseName,
                              {"select * from tbl_resource_department where rdp_resource="})),
      FQryAutoStart(NewQuery(this, "QryAutoStart", KorVaneDatabaseName, {"select * from tbl_users where us_id=:user"})),
      FQryUpdateActivityOmschrijving(
          NewQuery(this, "QryUpdateActivityOmschrijving", KorVaneDatabaseName, {"select * from tbl_activities"})),
      FQryKv(NewQuery(this, "QryKv", KorVaneDatabaseName, {})),
      FtblModules(NewMemTable(this, "tblModules", {}, {{"ModuleID", db::TFieldType::ftInteger, 0}})),
      FdtsModules(rtl::New<db::TDataSource>(this)),
      FkbmActivities(NewMemTable(this, "kbmActivities",
                                 {"select act_id, act_name, mod_description as module from tbl_activities",
                                  "left join tbl_activity_module on module_id = mod_id"},
                                 {ActId, ActName, Module})),
      FkbmActivityDetails(NewActivityTable(this, "kbmActivityDetails", {SaveId, GroupOrAct, Module})),
      FkbmUserGroupActivity(NewActivityTable(this, "kbmUserGroupActivity", {SaveId, GroupOrAct, Module, Edited})),
      FkbmUserFinalActivityList(NewActivityTable(this, "kbmUserFinalActivityList", {Module}))
{
    // The data source feeds tblModules to whatever control binds to dtsModules.
    FdtsModules->SetName("dtsModules");
    FdtsModules->SetDataSet(FtblModules);
    FItems = rtl::New<rtl::TStringList>();
    FExcluded = rtl::New<TkelOrderedSet>();
    // This runs last, after the lists exist. FUserId still holds its initial 0 here, so the group
    // check reads user 0 until LoadActivityFlag is called again after SetUserId.
    LoadActivityFlag();
}

TDMProgramSecurity::~TDMProgramSecurity()
{
    // Entry objects are released before the list itself is freed. The owned components go with the
    // module.
    if (FItems)
        ReleaseObjects(FItems);
    rtl::Free(FItems);
    rtl::Free(FExcluded);
}

void TDMProgramSecurity::Exclude(int32_t Id)
{
    // The set holds items, so the id is wrapped in a TkelIntegerItem before it is added.
    rtl::ItemRef<TkelIntegerItem> item(rtl::New<TkelIntegerItem>(Id));
    FExcluded->Add(item.Get());
}

bool TDMProgramSecurity::ExcludesId(int32_t Id) const
{
    // The temporary probe is freed on return. Whether it matches is decided by the set's
    // IsElement.
    rtl::Owned<TkelIntegerItem> probe(rtl::New<TkelIntegerItem>(Id));
    return FExcluded->IsElement(probe.Get());
}

void TDMProgramSecurity::LoadActivityFlag()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(KorVaneDatabaseName));
    // Errors in this first step propagate. Its result, whether activity 500 exists, is the most
    // the flag can become.
    query->SQL()->Add("select act_id from tbl_activities where act_id = 500");
    query->Open();
    FGroupActivities = !query->IsEmpty();
    // The second step can only narrow the flag. Activity 500 with no group activities for the user
    // gives false. Activity 500 with the group tables missing gives true, because any
    // std::exception raised here is swallowed.
    try {
        query->Close();
        query->SQL()->Clear();
        query->SQL()->Add("select * from TBL_USER_GROUP ug");
        query->SQL()->Add("inner join TBL_USER_USERGROUP uug on ug.gr_id = uug.uug_gr_id");
        query->SQL()->Add("inner join TBL_USERGROUP_ACTIVITY uga on uga.uga_ug_id = uug.uug_gr_id");
        query->SQL()->Add("where uug.uug_user_id = :user_id");
        query->ParamByName("user_id")->SetAsInteger(FUserId);
        query->Open();
        FGroupActivities = FGroupActivities && !query->IsEmpty();
    } catch (const std::exception&) {
        // The group tables are optional: without them the flag keeps its value.
    }
}

void TDMProgramSecurity::ReleaseObjects(rtl::TStringList* List)
{
    // The session is looked up on each call, so the same list is treated differently as the held
    // session changes.
    TKVSession* session = CurrentSession();
    bool owned = session && session->HasActivity(500);
    for (int32_t i = 0; i < List->Count(); ++i) {
        rtl::TObject* object = List->Objects(i);
        // Every entry's object pointer is cleared. The object is freed first only with a session
        // granting activity 500. With no session, the objects stay alive for whoever else holds
        // them.
        if (owned && object)
            rtl::Free(object);
        List->SetObjects(i, nullptr);
    }
}

// ---------------------------------------------------------------- TDMKorVane

TDMKorVane::TDMKorVane(rtl::TComponent* AOwner)
    : TDataModule(AOwner), FqryKv(NewQuery(this, "qryKv", KorVaneDatabaseName, {}))
{
    FqryKv->SetRequestLive(true);
    FqryKv->SetUpdateMode(db::TUpdateMode::upWhereAll);
    FqryKv->SetAutoRefresh(false);
    // A descendant constructor's body has not run yet, so components it creates are not owned at
    // this point. This binding and translation cover only what already exists.
    DataModuleCreate();
}

TDMKorVane::~TDMKorVane() { rtl::Free(FOrgUnitColumns); }

void TDMKorVane::DataModuleCreate()
{
    FDbType = 0;
    FOwnedObject = nullptr;
    FReservedValue = -1;
    FUseOrganizationUnits = false;
    // Without a held session the module stays unbound: FSession nil, dbtype 0 and no organisation
    // units.
    if (TKVSession* session = CurrentSession()) {
        BindSession(session);
        FUseOrganizationUnits = session->UseOrganizationUnits();
    }
    if (IkelTranslator* translator = DefaultTranslator())
        translator->Translate(TkelComponent(this));
}

void TDMKorVane::BindSession(TKVSession* ASession)
{
    // The previous session stops notifying this module only when a different session replaces it.
    if (FSession && FSession != ASession)
        FSession->RemoveFreeNotification(this);
    FSession = ASession;
    // Nil forgets the session, but the queries keep the names they were given earlier.
    if (!ASession)
        return;
    ASession->FreeNotification(this);
    ASession->BindDataModule(this);
    FDbType = ASession->dbtype();
}

void TDMKorVane::BeforeDestruction()
{
    // This runs while the owned components still exist, so pending edits can still be posted.
    DataModuleDestroy();
    TDataModule::BeforeDestruction();
}

void TDMKorVane::DataModuleDestroy()
{
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* dataSet = dynamic_cast<db::TDataSet*>(Components(i));
        // Components that are not datasets, are not bound queries or tables, or are closed are
        // skipped. Only the edit and insert states are posted.
        if (!dataSet || !IsBoundDataSet(dataSet) || !dataSet->Active())
            continue;
        if (dataSet->State() == db::TDataSetState::dsEdit || dataSet->State() == db::TDataSetState::dsInsert)
            dataSet->Post();
    }
    // The field is cleared before Free, so the module never holds a pointer to an object that is
    // being freed.
    rtl::TObject* owned = FOwnedObject;
    FOwnedObject = nullptr;
    rtl::Free(owned);
}

void TDMKorVane::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    TDataModule::Notification(AComponent, Operation);
    // The session is forgotten when it is freed, so Session() answers nil instead of a freed
    // object.
    if (Operation == rtl::opRemove && AComponent == FSession)
        FSession = nullptr;
}

int32_t TDMKorVane::GetDebugLevel() { return LocalConfig().DebugLevel; }

std::string TDMKorVane::FirstValue(const std::string& Sql, const std::string& Column)
{
    // The query uses the default database name, not the session binding. Only the first row is
    // read, and the query is freed on return.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(Sql);
    query->Open();
    return query->Eof() ? std::string() : query->FieldByName(Column)->AsString();
}

std::string TDMKorVane::GetEmployerCountryCode()
{
    // Only a non-empty code is cached. An empty result is read again on every call and then
    // raises, because "" is not in the list.
    if (FEmployerCountryCode.empty())
        FEmployerCountryCode = FirstValue("SELECT WG_KODE_LAND FROM TBL_WERKGEVER_NAW", "WG_KODE_LAND");
    static const char* const Supported[] = {"UK", "NL", "BE", "FR", "BR"};
    // The comparison is exact, so "nl" raises while "NL" passes. A cached "BE" is returned on
    // later calls without a query.
    if (std::none_of(std::begin(Supported), std::end(Supported),
                     [this](const char* Code) { return FEmployerCountryCode == Code; }))
        throw EInvalidCountryCode(rtl::Format("%s is not a valid country code", {FEmployerCountryCode}));
    return FEmployerCountryCode;
}

namespace {

// The second line of the organisation-unit lookups.
std::string UnitCondition(int32_t UnitId) { return "\r\nand ou_id=" + std::to_string(UnitId); }

}  // namespace

std::string TDMKorVane::GetOrgUnitAddress(int32_t UnitId, int32_t /*AddressKind*/)
{
    // AddressKind is ignored. The answer is aw_street of the first matching row, or empty when
    // there is none.
    return FirstValue("select * from vw_rel_address inner join tbl_orgunit_units on (rel_id=ou_rel_id)" +
                          UnitCondition(UnitId),
                      "aw_street");
}

// CommunicationKind is ignored. The answer is the cn_lastname column of the first matching
// communication row.
std::string TDMKorVane::GetOrgUnitComNbr(int32_t UnitId, int32_t /*CommunicationKind*/)
{
    return FirstValue("select * from vw_rel_communication inner join tbl_orgunit_units on (rel_id=ou_rel_id)" +
                          UnitCondition(UnitId),
                      "cn_lastname");
}

std::string TDMKorVane::GetOrgUnitRelationName(int32_t UnitId)
{
    return FirstValue("select cn_lastname from vw_relation inner join tbl_orgunit_units on (rel_id=ou_rel_id)" +
                          UnitCondition(UnitId),
                      "cn_lastname");
}

std::string TDMKorVane::GetOrganizationRelationTypes()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select rde_rd_id from tbl_rowfilter_def_element where (rde_tablename=\"vw_relation\") "
                          "and(rd_columnname=\"rel_id\") and(rde_kind_colname=\"rel_kind_id\")");
    query->Open();
    std::string result;
    // Rows 4 and 9 give "4,9". No rows give an empty string. The comma goes only between values.
    for (; !query->Eof(); query->Next())
        result += (result.empty() ? "" : ",") + query->FieldByName("rde_rd_id")->AsString();
    return result;
}

void TDMKorVane::RefreshLookups()
{
    // Sorted by name, each dataset once.
    rtl::Owned<rtl::TStringList> gathered(NewSortedList());
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* query = dynamic_cast<TUniKvQuery*>(Components(i));
        if (!query)
            continue;
        for (int32_t f = 0; f < query->Fields()->Count(); ++f) {
            db::TField* field = query->Fields()->Fields(f);
            if (field->FieldKind() != db::TFieldKind::fkLookup)
                continue;
            gathered->AddObject(query->Name(), query);
            if (db::TDataSet* lookup = field->LookupDataSet())
                gathered->AddObject(lookup->Name(), lookup);
        }
    }
    // Every gathered dataset is closed before any is reopened. Each one is disabled and re-enabled
    // exactly once, in name order.
    for (int32_t i = 0; i < gathered->Count(); ++i) {
        // Every object in the list was added as a TDataSet, so this checked cast holds.
        auto* dataSet = rtl::As<db::TDataSet>(gathered->Objects(i));
        dataSet->DisableControls();
        dataSet->Close();
    }
    for (int32_t i = 0; i < gathered->Count(); ++i) {
        auto* dataSet = rtl::As<db::TDataSet>(gathered->Objects(i));
        dataSet->Open();
        dataSet->EnableControls();
    }
}

std::string TDMKorVane::GetRowFilterColumnSql(const std::string& OeId, const std::string& ColumnName,
                                              const std::string& RowIdColumn, const std::string& RdIds, int8_t Mode,
                                              const std::string& Sql)
{
    const char* first = nullptr;
    // Mode 0 picks the first unit and mode 1 lists all units. Any other mode returns Sql before
    // the arguments are checked.
    if (Mode == 0)
        first = "(select first 1 org.ou_extid || \" \" || org.ou_name from tbl_rowfilter rfs inner join "
                "tbl_orgunit_units org on (rfs.rf_ou_id=org.ou_id) and (";
    else if (Mode == 1)
        first = "(select list(org.ou_extid || \" \" || org.ou_name)from tbl_rowfilter rfs inner join "
                "tbl_orgunit_units org on (rfs.rf_ou_id=org.ou_id) and (";
    else
        return Sql;
    // Ids go into the text only as integers and names only as identifiers
    // (EConvertError, EDatabaseError otherwise): no argument can change what
    // the statement does.
    const std::string oeId = rtl::IntToStr(rtl::StrToInt(rtl::Trim(OeId)));
    // RdIds is accepted only in the form CheckedIdList returns. OeId is parsed and printed back as
    // a number.
    const std::string rdIds = CheckedIdList(RdIds);
    AlgCheckColumnName(RowIdColumn);
    if (!db::IsSqlIdentifier(ColumnName))
        db::DatabaseError("Invalid column name '" + ColumnName + "'");
    // With RowIdColumn "emp_id" and ColumnName "org_3", the text joins rfs.rf_row_id to emp_id,
    // limits rf_rd_id to the ids and the element to 3, and ends "as org_3".
    return first + RowIdColumn + "=rfs.rf_row_id) and (rfs.rf_rd_id in (" + rdIds + "))" +
           "inner join tbl_orgunit_element orge on (org.ou_oe_id=orge.oe_id) and (orge.oe_id=" + oeId + ")) as " +
           ColumnName;
}

void TDMKorVane::AddOrgUnitLookupFields(db::TDataSet* DataSet, const std::string& RowIdColumn, int8_t Mode,
                                        const std::string& RdIds)
{
    // The column list is replaced on every call. For a mode other than 0 or 1 it is left empty,
    // and no field is added.
    rtl::FreeAndNil(FOrgUnitColumns);
    FOrgUnitColumns = rtl::New<rtl::TStringList>();
    if (Mode != 0 && Mode != 1)
        return;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // Only elements 3 and 4 are read, in id order, so at most those two fields are added.
    query->SQL()->SetText("select * from tbl_orgunit_element where oe_id in (3,4) order by oe_id");
    query->Open();
    for (; !query->Eof(); query->Next()) {
        const std::string oeId = query->FieldByName("oe_id")->AsString();
        const std::string fieldName = "org_" + oeId;
        // Mode 0 yields one name of at most 100 characters. Mode 1 yields a list of any length, so
        // it gets a memo field.
        db::TField* field = db::CreateFieldOfType(Mode == 0 ? db::TFieldType::ftString : db::TFieldType::ftMemo, this);
        if (Mode == 0)
            field->SetSize(100);
        field->SetDisplayLabel(query->FieldByName("oe_name")->AsString());
        field->SetFieldName(fieldName);
        // The field is a data field, so the dataset must supply a column named fieldName. The
        // sub-select recorded below supplies it under that alias.
        field->SetFieldKind(db::TFieldKind::fkData);
        // The field is owned by the module but attached to DataSet. Its component name joins both
        // names, for example "qryEmployees" and "org_3".
        field->SetName(DataSet->Name() + fieldName);
        field->SetDataSet(DataSet);
        FOrgUnitColumns->AddObject(GetRowFilterColumnSql(oeId, fieldName, RowIdColumn, RdIds, Mode), field);
    }
}

// ---------------------------------------------------------------- TDmInstellingen

void TDmInstellingen::Reset()
{
    // The query is closed before its text is cleared, so each use starts from an empty, closed
    // statement.
    qryKv()->Close();
    qryKv()->SQL()->Clear();
}

std::string TDmInstellingen::GetSetting(const std::string& Description, const std::string& Default, int32_t Module,
                                        int32_t User)
{
    TUniKvQuery* query = qryKv();
    Reset();
    query->SQL()->Add("select INS_VALUE from TBL_INSTELLINGEN");
    query->SQL()->Add("where INS_DESCRIPTION=:Instelling");
    query->SQL()->Add("and INS_MODULE=:Module");
    // For User 0 this matches a null user or a user of 0. For User 5 it matches only rows of user
    // 5.
    query->SQL()->Add(User <= 0 ? "and (INS_USER is NULL or INS_USER = :UserCode)" : "and INS_USER = :UserCode");
    query->ParamByName("Instelling")->SetAsString(Description);
    query->ParamByName("Module")->SetAsInteger(Module);
    query->ParamByName("UserCode")->SetAsInteger(User);
    query->Open();
    std::string result = Default;
    // Zero or several matching rows both give Default. The query is closed again before returning.
    if (query->RecordCount() == 1)
        result = query->FieldByName("INS_VALUE")->AsString();
    query->Close();
    return result;
}

void TDmInstellingen::SetSetting(const std::string& Description, const std::string& Value, int32_t Module,
                                 int32_t User)
{
    TUniKvQuery* query = qryKv();
    // The rows a read of this setting matches.
    const std::string matching = std::string("where INS_DESCRIPTION=:Instelling and INS_MODULE=:Module and ") +
                                 (User <= 0 ? "(INS_USER is NULL or INS_USER = 0)" : "INS_USER = :UserCode");
    // Each statement is built fresh. UserCode is bound only when User is above 0, because only
    // then do the texts contain that parameter.
    auto run = [&](std::initializer_list<const char*> Lines, bool WithValue) {
        Reset();
        for (const char* line : Lines)
            query->SQL()->Add(line);
        query->ParamByName("Instelling")->SetAsString(Description);
        if (WithValue)
            query->ParamByName("waarde")->SetAsString(Value);
        query->ParamByName("Module")->SetAsInteger(Module);
        if (User > 0)
            query->ParamByName("UserCode")->SetAsInteger(User);
        if (GetDebugLevel() > 0)  // the statement only: values never reach the log
            LogWhenRegistered(miGlobals, "TDmInstellingen", 3, query->SQL()->Text());
        query->ExecSQL();
        // The affected-row count decides whether the update found the setting.
        return query->RowsAffected();
    };
    // The table's unique key on module, user and description makes the insert
    // of a second process that writes the same new setting at once fail; that
    // process then updates the row the first one made. A few rounds at most:
    // each failed insert means that a row was committed in between.
    constexpr int kRounds = 3;
    // Two processes may both update 0 rows and both insert. One insert fails on the duplicate key,
    // so that process updates the other's row in round 2. A third failed round rethrows.
    for (int round = 1;; ++round) {
        const int64_t updated = run({"update TBL_INSTELLINGEN set INS_VALUE = :waarde", matching.c_str()}, true);
        if (updated > 1) {
            // Two rows for one setting (made before the key existed, or one
            // with user 0 beside one for all users) read as the default: the
            // oldest row stays, so that the value just written is read back.
            const std::string others = matching + " and INS_ID > (select min(INS_ID) from TBL_INSTELLINGEN " +
                                       matching + ")";
            // Only the rows above the smallest INS_ID are deleted, leaving exactly one row, which
            // GetSetting then reads.
            run({"delete from TBL_INSTELLINGEN", others.c_str()}, false);
        }
        if (updated > 0)
            return;
        try {
            run({"insert into TBL_INSTELLINGEN (INS_ID, INS_DESCRIPTION, INS_VALUE, INS_MODULE, INS_USER)",
                 User <= 0 ? "values (gen_id(GN_INSTELLINGEN,1), :instelling, :waarde, :Module, NULL)"
                           : "values (gen_id(GN_INSTELLINGEN,1), :instelling, :waarde, :Module, :UserCode)"},
                true);
            return;
        } catch (const db::EFbError& E) {
            // Any error other than a duplicate key, or a duplicate in the last round, reaches the
            // caller.
            if (!E.DuplicateKey() || round == kRounds)
                throw;
        }
    }
}
