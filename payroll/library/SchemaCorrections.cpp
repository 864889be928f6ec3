#include "SchemaCorrections.h"

#include "AlgDatabase.h"
#include "FbClient.h"
#include "Handles.h"
#include "KvMessages.h"
#include "RoleCoverage.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <utility>

namespace SchemaCorrections {

namespace {

// What a correction has to say to the clerk once it is made.
using TSaid = std::vector<std::string>;

bool HasRow(const std::string& SQL, std::initializer_list<std::string> Values = {})
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(SQL);
    int i = 0;
    for (const std::string& value : Values)
        query->ParamByName("P" + std::to_string(i++))->SetAsString(value);
    query->Open();
    const bool found = !query->Eof();
    query->Close();
    return found;
}

void Run(const std::string& SQL)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SetParamCheck(false);
    query->SQL()->SetText(SQL);
    query->ExecSQL();
}

bool IndexExists(const std::string& Name)
{
    return HasRow("select 1 from RDB$INDICES where RDB$INDEX_NAME = :P0", {Name});
}

bool RelationExists(const std::string& Name)
{
    return HasRow("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :P0", {Name});
}

bool FieldExists(const std::string& Relation, const std::string& Field)
{
    return HasRow("select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :P0 and RDB$FIELD_NAME = :P1",
                  {Relation, Field});
}

struct TIndex {
    const char* Name;
    const char* Statement;
};

// One row per description, module and user; a null user is a key of its own.
const char* const SettingsKey = "create unique index UNQ_TBL_INSTELLINGEN on TBL_INSTELLINGEN\n"
                                "  computed by (INS_MODULE || \"|\" || coalesce(INS_USER, \"-\") || \"|\" || INS_DESCRIPTION)";
std::string SettingsKeyOf(const std::string& Alias)
{
    return "(" + Alias + ".INS_MODULE || \"|\" || coalesce(" + Alias + ".INS_USER, \"-\") || \"|\" || " + Alias +
           ".INS_DESCRIPTION)";
}
// One report tab and one report group per number.
const char* const ReportsKey =
    "create unique index UNQ_TBL_DESCRIPTIONS_REPORTS on TBL_DESCRIPTIONS\n"
    "  computed by (case when DS_GROUP in ('RPTAB', 'RPGRP') then DS_GROUP || '|' || DS_VALUE end)";
const char* const SelectionsKey = "create unique index UNQ_TBL_SELECTIONS_REFERENCE on TBL_SELECTIONS (SEL_REFERENCE)";

// The indexes of the wage run: the employee columns the readers select by.
const TIndex WageRunIndexes[] = {
    {"IDX_TAX_YEARS_EMPLOYEE", "create index IDX_TAX_YEARS_EMPLOYEE on TBL_TAX_YEARS (TY_EMPLOYEE)"},
    {"IDX_TAX_PERIODS_TAX_YEAR", "create index IDX_TAX_PERIODS_TAX_YEAR on TBL_TAX_PERIODS (TP_TAX_YEAR)"},
    {"IDX_TAX_PERIODS_EMPLOYEE", "create index IDX_TAX_PERIODS_EMPLOYEE on TBL_TAX_PERIODS (TP_EMPLOYEE)"},
    {"IDX_JOURNAALDATA_EMPLOYEE", "create index IDX_JOURNAALDATA_EMPLOYEE on TBL_JOURNAALDATA (JD_EMPLOYEEID)"},
    {"IDX_JOURNAALDATA_VS_EMPLOYEE", "create index IDX_JOURNAALDATA_VS_EMPLOYEE on TBL_JOURNAALDATA_VS (JD_EMPLOYEEID)"},
    {"IDX_WERKNEMER_FUNCTIES_REL", "create index IDX_WERKNEMER_FUNCTIES_REL on TBL_WERKNEMER_FUNCTIES (FC_REL_ID)"},
    {"IDX_WERKNEMER_TOESLAGEN_REL", "create index IDX_WERKNEMER_TOESLAGEN_REL on TBL_WERKNEMER_TOESLAGEN (WT_REL_ID)"},
    {"IDX_WERKNEMER_VERG_REL", "create index IDX_WERKNEMER_VERG_REL on TBL_WERKNEMER_VERGOEDINGEN (WV_REL_ID)"},
    {"IDX_WERKNEMER_PREMIE_TPL_REL", "create index IDX_WERKNEMER_PREMIE_TPL_REL on TBL_WERKNEMER_PREMIE_TEMPLATE (WPT_REL_ID)"},
    {"IDX_LOONRUN_VERG_REL", "create index IDX_LOONRUN_VERG_REL on TBL_LOONRUN_VERGOEDINGEN (PV_REL_ID)"},
    {"IDX_LOONRUN_COR_VERG_REL", "create index IDX_LOONRUN_COR_VERG_REL on TBL_LOONRUN_COR_VERGOEDINGEN (CV_REL_ID)"},
    {"IDX_LOONRUN_CORRECTIE_UREN_REL", "create index IDX_LOONRUN_CORRECTIE_UREN_REL on TBL_LOONRUN_CORRECTIE_UREN (CU_REL_ID)"},
    {"IDX_LOONRUN_LENING_REL", "create index IDX_LOONRUN_LENING_REL on TBL_LOONRUN_LENING (WL_REL_ID)"},
    {"IDX_LOONRUN_VOORSCHOT_REL", "create index IDX_LOONRUN_VOORSCHOT_REL on TBL_LOONRUN_VOORSCHOT (WL_REL_ID)"},
    {"IDX_LOONRUN_VT_AFREKENEN_REL", "create index IDX_LOONRUN_VT_AFREKENEN_REL on TBL_LOONRUN_VT_AFREKENEN (LVA_REL_ID)"},
    {"IDX_LOONRUN_WB_AFREKENEN_REL", "create index IDX_LOONRUN_WB_AFREKENEN_REL on TBL_LOONRUN_WB_AFREKENEN (LWA_REL_ID)"},
    {"IDX_HULP_VERGOEDINGEN_REL", "create index IDX_HULP_VERGOEDINGEN_REL on TBL_HULP_VERGOEDINGEN (PV_REL_ID)"},
    {"IDX_HULP_TOESLAGEN_REL", "create index IDX_HULP_TOESLAGEN_REL on TBL_HULP_TOESLAGEN (WT_REL_ID)"},
    {"IDX_EMPLOYEE_CARS_EMPLOYEE", "create index IDX_EMPLOYEE_CARS_EMPLOYEE on TBL_EMPLOYEE_CARS (EC_EMPLOYEE_ID)"},
    {"IDX_ARBEIDSOVEREENKOMST_REL", "create index IDX_ARBEIDSOVEREENKOMST_REL on TBL_ARBEIDSOVEREENKOMST (AOT_REL_ID)"},
    {"IDX_ZIEKTEGEVAL_REL", "create index IDX_ZIEKTEGEVAL_REL on TBL_ZIEKTEGEVAL (ZG_REL_ID)"},
    {"IDX_VERLOFREGISTRATIE_REL", "create index IDX_VERLOFREGISTRATIE_REL on TBL_VERLOFREGISTRATIE (VRE_REL_ID)"},
    {"IDX_WAGE_HOURS_EMPLOYEE", "create index IDX_WAGE_HOURS_EMPLOYEE on TBL_WAGE_HOURS (WH_EMPLOYEE)"},
    {"IDX_NET_ENDYEAR_EMPLOYEE", "create index IDX_NET_ENDYEAR_EMPLOYEE on TBL_NET_ENDYEAR (NE_EMPLOYEE_ID)"},
    {"IDX_VFT_RESERVATIONS_EMPLOYEE", "create index IDX_VFT_RESERVATIONS_EMPLOYEE on TBL_VFT_RESERVATIONS (VFTR_EMPLOYEE)"},
    {"IDX_VFT_RES_ACCRUE_RESERVATION", "create index IDX_VFT_RES_ACCRUE_RESERVATION on TBL_VFT_RESERVATION_ACCRUE (VFTRA_RESERVATION_ID)"},
    {"IDX_BANKNUMMERS_REL", "create index IDX_BANKNUMMERS_REL on TBL_BANKNUMMERS (BN_REL_ID)"},
    {"IDX_RELATIONS_NAME", "create index IDX_RELATIONS_NAME on TBL_RELATIONS (REL_NAME_ID)"},
    {"IDX_WERKNEMER_WAGE_CALCULATION", "create index IDX_WERKNEMER_WAGE_CALCULATION on TBL_WERKNEMER_LOONTECHNISCH (WE_WAGE_CALCULATION)"},
};

const char* const IdListTable = "create global temporary table TMP_ID_LISTS (\n"
                                "  LIST_ID integer not null,\n"
                                "  ID integer not null,\n"
                                "  constraint PK_TMP_ID_LISTS primary key (LIST_ID, ID))\n"
                                "  on commit preserve rows";

const char* const EmployeeDepartmentTable = "create table TBL_WERKNEMER_AFDELING (\n"
                                            "  WA_REL_ID integer not null,\n"
                                            "  WA_AFDELING_ID integer not null,\n"
                                            "  constraint PRM_TBL_WERKNEMER_AFDELING primary key (WA_REL_ID, WA_AFDELING_ID))";

const char* const RelationView =
    "create or alter view VW_RELATION (REL_ID, REL_KIND_ID, CN_LASTNAME, CN_MORE_ID, CN_SEARCHNAME) as\n"
    "  select r.REL_ID, r.REL_KIND_ID, r.CN_LASTNAME, c.CN_MORE_ID, c.CN_SEARCHNAME\n"
    "  from TBL_RELATIONS r left join TBL_CONTACTS c on (c.CN_ID = r.REL_NAME_ID)";

// What a user account holds besides its login name, and one account per login
// name whatever its case.
const char* const UserColumns[][2] = {{"US_FIRST_NAME", "varchar(50)"}, {"US_LAST_NAME", "varchar(50)"},
                                      {"US_DESCRIPTION", "varchar(100)"}, {"US_BIRTHDATE", "date"},
                                      {"US_ACTIVE", "char(1)"},           {"US_LANGUAGE", "integer"}};
const char* const UsersKey = "create unique index UNQ_TBL_USERS_IDENT on TBL_USERS computed by (upper(US_IDENT))";

// The views whose read right the program gave the administration role; the
// role reads it and does not write it (RoleCoverage::RoleViewsTable).
const char* const RoleViewsTable = "create table TBL_ROLE_VIEWS (\n"
                                   "  RV_VIEW varchar(31) not null,\n"
                                   "  constraint PRM_TBL_ROLE_VIEWS primary key (RV_VIEW))";

const char* const DepartmentsTable = "create table TBL_DEPARTMENTS (\n"
                                     "  DP_ID integer not null,\n"
                                     "  DP_NEW_DESCR varchar(100),\n"
                                     "  DP_TYPE integer,\n"
                                     "  DP_LEVEL integer,\n"
                                     "  constraint PRM_TBL_DEPARTMENTS primary key (DP_ID))";

// A kind of object and the right on it that the role holds.
struct TRoleRight {
    const char* Catalogue;  // the system table that lists the kind
    const char* NameColumn;
    const char* Privilege;  // the RDB$USER_PRIVILEGES code of the right
    const char* Grant;      // the grant, up to the object's name
};
const TRoleRight RelationRight{"RDB$RELATIONS", "RDB$RELATION_NAME", "S",
                               "grant select, insert, update, delete on "};
const TRoleRight ProcedureRight{"RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "X", "grant execute on procedure "};
const TRoleRight GeneratorRight{"RDB$GENERATORS", "RDB$GENERATOR_NAME", "G", "grant usage on generator "};
// The record of the views the program gave the role is read only: a clerk
// who could write it could make the owner's login judge a view that the
// program never gave the role, or forget one that it gave.
const TRoleRight ReadOnlyRight{"RDB$RELATIONS", "RDB$RELATION_NAME", "S", "grant select on "};
// A selection's view is read only.
const TRoleRight SelectionViewRight{"RDB$RELATIONS", "RDB$RELATION_NAME", "S", "grant select on "};

bool RoleExists()
{
    return HasRow("select 1 from RDB$ROLES where RDB$ROLE_NAME = 'KV_ADMINISTRATIE'");
}

// The program's objects of Right's kind in the database that the role lacks
// the right on. The catalogue answers the objects without it (none in a
// database that is right, an administrator's own ones besides); Names picks
// the program's among them.
std::vector<std::string> LackingRight(const TRoleRight& Right, const std::vector<std::string>& Names)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(std::string("select trim(r.") + Right.NameColumn + ") from " + Right.Catalogue +
                          " r where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and not exists (select 1 from "
                          "RDB$USER_PRIVILEGES p where p.RDB$USER = 'KV_ADMINISTRATIE' and p.RDB$RELATION_NAME = r." +
                          Right.NameColumn + " and p.RDB$PRIVILEGE = '" + Right.Privilege + "')");
    query->Open();
    std::vector<std::string> lacking;
    for (; !query->Eof(); query->Next()) {
        const std::string name = query->Fields()->Fields(0)->AsString();
        if (std::find(Names.begin(), Names.end(), name) != Names.end())
            lacking.push_back(name);
    }
    query->Close();
    return lacking;
}

// The covered views that a selection names and that the role may not read:
// the login grants them.
std::vector<std::string> SelectedViewsToGive(const RoleCoverage::TRoleViews& Judged)
{
    std::vector<std::string> selected;
    for (const std::string& view : Judged.Covered)
        if (Judged.Selected.count(view))
            selected.push_back(view);
    return LackingRight(SelectionViewRight, selected);
}

// The views that the program gave the role and that read outside what it
// covers now (changed after the role got them, or over such a one): their
// right is taken back.
std::vector<RoleCoverage::TUncoveredView> RecordedViewsToTakeBack(const RoleCoverage::TRoleViews& Judged)
{
    std::vector<RoleCoverage::TUncoveredView> recorded;
    for (const RoleCoverage::TUncoveredView& view : Judged.Uncovered)
        if (Judged.Recorded.count(view.View))
            recorded.push_back(view);
    return recorded;
}

// Something of the program's that the administration role lacks, the record
// of the views the program gave it (or its taking in of the views an earlier
// version gave), a selection's view that it may read and does not, or a view
// that the program gave it and that reads outside what it covers now or is
// gone.
bool RoleRightsMissing()
{
    if (!RoleExists() || !RoleCoverage::RoleViewsRecordTakenIn() ||
        !LackingRight(RelationRight, RoleCoverage::ProgramRelations()).empty() ||
        !LackingRight(ReadOnlyRight, RoleCoverage::ProgramReadOnlyRelations()).empty() ||
        !LackingRight(ProcedureRight, RoleCoverage::ProgramProcedures()).empty() ||
        !LackingRight(GeneratorRight, RoleCoverage::ProgramGenerators()).empty())
        return true;
    const RoleCoverage::TRoleViews judged = RoleCoverage::JudgeRoleViews();
    return !SelectedViewsToGive(judged).empty() || !RecordedViewsToTakeBack(judged).empty() || !judged.Gone.empty();
}

// The views that TBL_SELECTIONS names and that the role may read when the
// record comes: an earlier version of the program gave them, and the record
// takes them in, once (its description says it did).
void TakeInEarlierViews()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(
        "select distinct trim(r.RDB$RELATION_NAME) from RDB$RELATIONS r where r.RDB$VIEW_BLR is not null and "
        "coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$RELATION_NAME starting with 'VW_' and exists (select 1 from "
        "TBL_SELECTIONS s where upper(trim(s.SEL_TABLE)) = r.RDB$RELATION_NAME) and exists (select 1 from "
        "RDB$USER_PRIVILEGES p where p.RDB$USER = 'KV_ADMINISTRATIE' and p.RDB$RELATION_NAME = r.RDB$RELATION_NAME "
        "and p.RDB$PRIVILEGE = 'S')");
    query->Open();
    std::vector<std::string> views;
    for (; !query->Eof(); query->Next()) {
        const std::string view = query->Fields()->Fields(0)->AsString();
        const std::vector<std::string>& program = RoleCoverage::ProgramRelations();
        if (db::IsSqlIdentifier(view) && std::find(program.begin(), program.end(), view) == program.end())
            views.push_back(view);
    }
    query->Close();
    for (const std::string& view : views) {
        rtl::Owned<TUniKvQuery> insert(AlgCreateQuery(DefaultDatabaseName));
        insert->SQL()->SetText("update or insert into TBL_ROLE_VIEWS (RV_VIEW) values (:V) matching (RV_VIEW)");
        insert->ParamByName("V")->SetAsString(view);
        insert->ExecSQL();
    }
    // Its own statement: a comment's text is no parameter.
    Run(std::string("comment on table TBL_ROLE_VIEWS is '") + RoleCoverage::RoleViewsDescription + "'");
}

// Takes the role's right back from the views that the program gave it and
// that read outside what it covers now (a view changed after the role got
// it, or a view over such a one), saying which and why, and forgets them and
// the ones that are gone (a dropped view's rights went with it); then grants the role what it lacks of the program's
// objects and the selections' views, and records the views (the names come
// from RoleCoverage's lists and the catalogue, as the catalogue spells them).
// A right that the program did not give (one that the database administrator
// gave by hand) is left alone.
void GrantRoleRights(TSaid& Said)
{
    if (!RoleExists())
        Run("create role KV_ADMINISTRATIE");
    TUniKvConnection* connection = FindKvConnection(DefaultDatabaseName);
    if (RoleCoverage::RoleViewsRecordExists() && !RoleCoverage::RoleViewsRecordTakenIn())
        TakeInEarlierViews();
    const RoleCoverage::TRoleViews judged = RoleCoverage::JudgeRoleViews();
    const std::set<std::string> held = RoleCoverage::RelationsTheRoleReads();
    for (const RoleCoverage::TUncoveredView& view : RecordedViewsToTakeBack(judged)) {
        TakeBackAdministrationRights(*connection, view.View);
        if (!held.count(view.View))
            continue;
        if (view.Unreadable)
            Said.push_back(rtl::Format(
                TranslateText("De rol KV_ADMINISTRATIE mag de view %s niet meer lezen: de tekst van de view is in de "
                              "database niet in zijn geheel te lezen, en wat de view leest is daardoor niet te "
                              "beoordelen."),
                {view.View}));
        else
            Said.push_back(rtl::Format(
                TranslateText("De rol KV_ADMINISTRATIE mag de view %s niet meer lezen: de view leest buiten de "
                              "administratie: %s. Via de view zou iedere gebruiker van de administratie dat kunnen "
                              "lezen."),
                {view.View, RoleCoverage::ReadsText(view.Outside)}));
    }
    for (const std::string& gone : judged.Gone)
        ForgetAdministrationRights(*connection, gone);
    const auto grant = [](const TRoleRight& Right, const std::vector<std::string>& Names) {
        for (const std::string& name : Names)
            Run(Right.Grant + name + " to KV_ADMINISTRATIE");
    };
    grant(RelationRight, LackingRight(RelationRight, RoleCoverage::ProgramRelations()));
    grant(ReadOnlyRight, LackingRight(ReadOnlyRight, RoleCoverage::ProgramReadOnlyRelations()));
    grant(ProcedureRight, LackingRight(ProcedureRight, RoleCoverage::ProgramProcedures()));
    grant(GeneratorRight, LackingRight(GeneratorRight, RoleCoverage::ProgramGenerators()));
    for (const std::string& view : SelectedViewsToGive(judged))
        GrantAdministrationRights(*connection, view);
}

bool UserColumnMissing()
{
    for (const auto& column : UserColumns)
        if (!FieldExists("TBL_USERS", column[0]))
            return true;
    return false;
}

// ---- generators past their tables' keys

bool GeneratorExists(const std::string& Name)
{
    return HasRow("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = :P0", {Name});
}

int64_t Number(const std::string& SQL)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(SQL);
    query->Open();
    const int64_t value = query->Eof() || query->Fields()->Fields(0)->IsNull()
                              ? 0
                              : query->Fields()->Fields(0)->AsLargeInt();
    query->Close();
    return value;
}

// How far the generator stands below its table's highest key; 0 when it does
// not (or the database has no such generator, table or key column). The
// names come from GeneratorKeys, never from outside.
int64_t GeneratorShortfall(const TGeneratorKey& Key)
{
    if (!GeneratorExists(Key.Generator) || !FieldExists(Key.Table, Key.Key))
        return 0;
    const int64_t current = Number(std::string("select gen_id(") + Key.Generator + ", 0) from RDB$DATABASE");
    // Only the keys past the generator are read: the key's index finds none
    // in a database whose generator is right.
    const int64_t highest = Number(std::string("select max(") + Key.Key + ") from " + Key.Table + " where " +
                                   Key.Key + " > " + std::to_string(current));
    return highest > current ? highest - current : 0;
}

bool GeneratorBehind()
{
    for (const TGeneratorKey& key : GeneratorKeys())
        if (GeneratorShortfall(key) > 0)
            return true;
    return false;
}

// Each generator moves forward by what it lacks (gen_id adds, so a key that
// another attachment draws meanwhile only moves it further): never backwards.
void MoveGeneratorsPastTheirKeys(TSaid&)
{
    for (const TGeneratorKey& key : GeneratorKeys())
        if (const int64_t shortfall = GeneratorShortfall(key); shortfall > 0)
            Number(std::string("select gen_id(") + key.Generator + ", " + std::to_string(shortfall) +
                   ") from RDB$DATABASE");
}

// ---- the login name key

// Two accounts whose login names differ in case only, the oldest pair first;
// none when there are none.
std::optional<std::pair<std::string, std::string>> LoginNamesSharedInCase()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select first 1 a.US_IDENT, b.US_IDENT from TBL_USERS a join TBL_USERS b on "
                          "b.US_ID > a.US_ID and upper(b.US_IDENT) = upper(a.US_IDENT) order by a.US_ID, b.US_ID");
    query->Open();
    std::optional<std::pair<std::string, std::string>> pair;
    if (!query->Eof())
        pair.emplace(query->Fields()->Fields(0)->AsString(), query->Fields()->Fields(1)->AsString());
    query->Close();
    return pair;
}

const char* const GeneratorsCorrection = "generators past their keys";

// Whether the database lacks a correction by its test IsMissing. A test that
// the login's account may not run (it reads a generator or table that the
// account holds no right on) counts as lacking: the update runner then tries
// the correction, which meets the same refusal and waits for a login that
// may, as one that the account may not make; the login goes on.
bool Lacks(bool (*IsMissing)())
{
    try {
        return IsMissing();
    } catch (const db::EFbError& E) {
        if (E.LacksRight() && !E.ConnectionLost())
            return true;
        throw;
    }
}

struct TCorrection {
    const char* Name;
    // What the clerk reads of it in a message.
    const char* Description;
    bool (*IsMissing)();
    void (*Apply)(TSaid& Said);
};

const TCorrection Corrections[] = {
    {"settings key", "unieke sleutel van de instellingen", [] { return !IndexExists("UNQ_TBL_INSTELLINGEN"); },
     [](TSaid&) {
         // Doubled settings read as their default: the oldest row stays, as
         // the settings writer keeps it.
         Run("delete from TBL_INSTELLINGEN a where exists (select 1 from TBL_INSTELLINGEN b where b.INS_ID < a.INS_ID "
             "and " + SettingsKeyOf("b") + " = " + SettingsKeyOf("a") + ")");
         Run(SettingsKey);
     }},
    {"report tab and group key", "unieke sleutel van de rapporttabbladen en rapportgroepen",
     [] { return !IndexExists("UNQ_TBL_DESCRIPTIONS_REPORTS"); },
     [](TSaid&) {
         Run("delete from TBL_DESCRIPTIONS a where a.DS_GROUP in ('RPTAB', 'RPGRP') and exists (select 1 from "
             "TBL_DESCRIPTIONS b where b.DS_GROUP = a.DS_GROUP and b.DS_VALUE = a.DS_VALUE and b.DS_ID < a.DS_ID)");
         Run(ReportsKey);
     }},
    {"selection key", "unieke sleutel van de selecties", [] { return !IndexExists("UNQ_TBL_SELECTIONS_REFERENCE"); },
     [](TSaid&) {
         Run("delete from TBL_SELECTIONS a where exists (select 1 from TBL_SELECTIONS b where b.SEL_REFERENCE = "
             "a.SEL_REFERENCE and b.SEL_ID < a.SEL_ID)");
         Run(SelectionsKey);
     }},
    {"wage run indexes", "indexen van de loonberekening",
     [] {
         for (const TIndex& index : WageRunIndexes)
             if (!IndexExists(index.Name))
                 return true;
         return false;
     },
     [](TSaid&) {
         for (const TIndex& index : WageRunIndexes)
             if (!IndexExists(index.Name))
                 Run(index.Statement);
     }},
    {"id list table", "tabel voor lange lijsten van nummers (TMP_ID_LISTS)",
     [] { return !RelationExists("TMP_ID_LISTS"); }, [](TSaid&) { Run(IdListTable); }},
    {"employee departments", "tabel van de afdelingen van de werknemers",
     [] { return !RelationExists("TBL_WERKNEMER_AFDELING"); }, [](TSaid&) { Run(EmployeeDepartmentTable); }},
    {"relation search name", "zoeknaam in de relaties", [] { return !FieldExists("VW_RELATION", "CN_SEARCHNAME"); },
     [](TSaid&) { Run(RelationView); }},
    {"user account columns", "gegevens van de gebruikers (naam, omschrijving, geboortedatum, actief, taal)",
     UserColumnMissing,
     [](TSaid&) {
         for (const auto& column : UserColumns)
             if (!FieldExists("TBL_USERS", column[0]))
                 Run(std::string("alter table TBL_USERS add ") + column[0] + " " + column[1]);
     }},
    // Accounts that already share a login name are left as they are (which
    // one is meant is the administrator's call): the key waits until they differ.
    {"user login key", "unieke inlognaam van de gebruikers",
     [] {
         return !IndexExists("UNQ_TBL_USERS_IDENT") &&
                !HasRow("select 1 from TBL_USERS a where exists (select 1 from TBL_USERS b where b.US_ID <> a.US_ID "
                        "and upper(b.US_IDENT) = upper(a.US_IDENT))");
     },
     [](TSaid&) { Run(UsersKey); }},
    {"role views record", "register van de views die de rol KV_ADMINISTRATIE van het programma mag lezen",
     [] { return !RelationExists("TBL_ROLE_VIEWS"); }, [](TSaid&) { Run(RoleViewsTable); }},
    {"workflow departments", "tabel van de afdelingen van de workflow",
     [] { return !RelationExists("TBL_DEPARTMENTS"); }, [](TSaid&) { Run(DepartmentsTable); }},
    // A database made before its generators were set past its rows (an older
    // demonstration) hands out keys that exist: the first insert fails.
    // New user accounts draw their ids from a generator, as the other keys.
    {"user id generator", "nummering van nieuwe gebruikers", [] { return !GeneratorExists("GN_USERS"); },
     [](TSaid&) { Run("create generator GN_USERS"); }},
    {GeneratorsCorrection, "nummering na de hoogste bestaande nummers", GeneratorBehind, MoveGeneratorsPastTheirKeys},
    // Last: the rights cover what the corrections before it made.
    {"administration role", "rechten van de rol KV_ADMINISTRATIE", RoleRightsMissing, GrantRoleRights},
};

}  // namespace

const std::vector<TGeneratorKey>& GeneratorKeys()
{
    static const std::vector<TGeneratorKey> keys = {
        {"GN_WORKFLOW_DESC", "TBL_WORKFLOW_DESC", "WFD_ID"},
        {"GN_DESCRIPTOINS", "TBL_DESCRIPTIONS", "DS_ID"},
        {"GN_SELECTIONS", "TBL_SELECTIONS", "SEL_ID"},
        {"GN_INSTELLINGEN", "TBL_INSTELLINGEN", "INS_ID"},
        {"GN_INCOME_TAXES", "TBL_INCOME_TAXES", "IT_ID"},
        {"GN_INCOME_TAXES_TEMPLATE", "TBL_INCOME_TAXES_TEMPLATE", "ITT_ID"},
        {"GN_HOUR_KIND", "TBL_HOUR_KIND", "HK_ID"},
        {"GN_COTISATION", "TBL_COTISATION", "COT_ID"},
        {"GN_WAGE_REPORTS", "TBL_WAGE_REPORTS", "WR_ID"},
        {"GN_MEMO", "TBL_MEMO", "TM_ID"},
        {"GN_WAGE_DECLARATION_MSG", "TBL_WAGE_DECLARATION_MSG", "WDM_ID"},
        {"GN_DIRECT_DEBIT", "TBL_DIRECT_DEBIT", "DD_ID"},
        {"GN_DIRECT_DEBIT_ITEM", "TBL_DIRECT_DEBIT_ITEMS", "DDI_ID"},
        {"GN_USERS", "TBL_USERS", "US_ID"},
    };
    return keys;
}

std::vector<TWaitingCorrection> Waiting()
{
    std::vector<TWaitingCorrection> waiting;
    if (!IndexExists("UNQ_TBL_USERS_IDENT") && RelationExists("TBL_USERS"))
        if (auto pair = LoginNamesSharedInCase())
            waiting.push_back({"user login key", std::move(pair->first), std::move(pair->second)});
    return waiting;
}

std::vector<std::string> MissingBeforeSteps()
{
    // The steps insert rows with keys from the generators (report imports,
    // settings, descriptions): a generator below its rows would hand out a
    // key that exists. Forward only, so it is safe before any step.
    if (Lacks(GeneratorBehind))
        return {GeneratorsCorrection};
    return {};
}

std::vector<std::string> ProgramObjects()
{
    std::vector<std::string> names = RoleCoverage::ProgramRelations();
    names.insert(names.end(), RoleCoverage::ProgramReadOnlyRelations().begin(),
                 RoleCoverage::ProgramReadOnlyRelations().end());
    names.insert(names.end(), RoleCoverage::ProgramProcedures().begin(), RoleCoverage::ProgramProcedures().end());
    names.insert(names.end(), RoleCoverage::ProgramGenerators().begin(), RoleCoverage::ProgramGenerators().end());
    return names;
}

std::vector<std::string> Missing()
{
    std::vector<std::string> names;
    for (const TCorrection& correction : Corrections)
        if (Lacks(correction.IsMissing))
            names.emplace_back(correction.Name);
    return names;
}

std::string Description(const std::string& Name)
{
    for (const TCorrection& correction : Corrections)
        if (Name == correction.Name)
            return correction.Description;
    return Name;
}

std::vector<std::string> Apply(const std::string& Name)
{
    for (const TCorrection& correction : Corrections)
        if (Name == correction.Name) {
            TSaid said;
            correction.Apply(said);
            return said;
        }
    throw rtl::Exception("Unknown schema correction " + Name);
}

}  // namespace SchemaCorrections
