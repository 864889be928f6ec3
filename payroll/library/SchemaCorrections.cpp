#include "SchemaCorrections.h"

#include "AlgDatabase.h"
#include "FbClient.h"
#include "Handles.h"
#include "SqlText.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace SchemaCorrections {

namespace {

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

const char* const DepartmentsTable = "create table TBL_DEPARTMENTS (\n"
                                     "  DP_ID integer not null,\n"
                                     "  DP_NEW_DESCR varchar(100),\n"
                                     "  DP_TYPE integer,\n"
                                     "  DP_LEVEL integer,\n"
                                     "  constraint PRM_TBL_DEPARTMENTS primary key (DP_ID))";

// The administration's own objects, which the administration role gets its
// rights on: what examples/payroll/schema.sql makes, and so what the dated
// update steps and the corrections above make on an existing database.
// Objects that a database administrator adds (a view for an outside report
// tool) keep the rights the administrator gives them. A test holds this list
// to the script (SchemaCorrectionsLogin.TheRolesObjectsAreWhatTheSchemaMakes).
const char* const ProgramRelations[] = {
    "INDL_JAAR", "INDL_HALFJAAR", "INDL_KWARTAAL", "INDL_MAANDEN", "INDL_4WEKEN", "INDL_2WEKEN", "INDL_WEKEN",
    "INDL_DAGEN", "TBL_ADMIN_PERIODE_INDELING", "TBL_WERKGEVER_AANSLUIT", "TBL_BEREKENING_PREMIES_TEMPLATE",
    "TBL_INCOME_TAXES", "TBL_INCOME_TAXES_TEMPLATE", "TBL_WERKNEMER_PREMIE_TEMPLATE", "TBL_WERKGEVER_NAW",
    "TBL_INSTELLINGEN", "TBL_DESCRIPTIONS", "TBL_USERS", "TBL_DEPARTMENTS", "TBL_USER_RAYONS", "TBL_ACTIVITY_MODULE",
    "TBL_ACTIVITIES", "TBL_PROGRAM_RIGHTS", "TBL_RESOURCE_DEPARTMENT", "TBL_USER_GROUP", "TBL_USER_USERGROUP",
    "TBL_USERGROUP_ACTIVITY", "ZZZ_BIJSLUITTABEL", "TBL_VERSION", "TBL_KORVANE", "TBL_WAGECALCULATION",
    "TBL_RELATIONS", "TBL_REL_ADDRESS", "TBL_REL_COMMUNICATION", "VW_RELATION", "VW_REL_ADDRESS",
    "VW_REL_COMMUNICATION", "TBL_ORGUNIT_ELEMENT", "TBL_ORGUNIT_UNITS", "TBL_ROWFILTER", "TBL_ROWFILTER_DEF_ELEMENT",
    "TBL_WERKNEMER_NAW", "TBL_WORKFLOW_DESC", "TBL_SELECTIONS", "TBL_TAX_YEARS", "TBL_TAX_PERIODS",
    "TBL_KOP_GROOTBOEK_JOURNAAL", "TBL_JOURNAALDATA", "TBL_JOURNAALDATA_VS", "TBL_CONTACTS", "TBL_ADR_CITY",
    "TBL_ADRES_CONTACT", "TBL_BANKNUMMERS", "TBL_WERKNEMER_LOONTECHNISCH", "TBL_WERKNEMER_DIVERSEN",
    "TBL_WERKNEMER_FUNCTIES", "TBL_ALGEMEEN_KODE_BANK", "TBL_ALGEMEEN_KODE_BURGELIJKE",
    "TBL_CAO_FUNKTIE_OMSCHRIJVINGEN", "TBL_ALGEMEEN_KODE_TITEL", "TBL_ALG_ADRES", "TBL_ALGEMEEN_ARBEIDSVERHOUDING",
    "TBL_CAO_LOONGROEPEN", "TBL_WERKNEMER_SOORT_LONER", "TBL_INCOME_TAX_ORGUNIT", "TBL_BEREKENING_PERIODE_INDELING",
    "TBL_LOONRUN_DATUM_UIT_DIENST", "TBL_WERKNEMER_LEVENSLOOP", "TBL_LOONRUN_OMSCHRIJVING", "TBL_ZIEKTEGEVAL",
    "TBL_ARBEIDSOVEREENKOMST_TYPE", "TBL_ARBEIDSOVEREENKOMST", "TBL_VERLOFREGISTRATIE", "TBL_LOONRUN_WB_AFREKENEN",
    "TBL_LOONRUN_VT_AFREKENEN", "TBL_LOONRUN_VS_AFREKENEN", "TBL_LOONRUN_LENING", "TBL_LOONRUN_VOORSCHOT", "TBL_CARS",
    "TBL_EMPLOYEE_CARS", "TBL_BAO_VERGOEDINGEN", "TBL_HULP_VERGOEDINGEN", "TBL_LOONRUN_COR_VERGOEDINGEN",
    "TBL_BELASTING_TYPE_VERGOEDING", "TBL_WERKGEVER_BEREKENING", "TBL_BEREKENING_KODE_VERM_VERG",
    "TBL_BEREKENING_KODE_VERG", "TBL_STORED_WAGE_CALCULATION", "TBL_WAGE_PERIODS", "TBL_TAX_SETTINGS_HOUR_KINDS",
    "TBL_BAO_TOESLAGEN", "TBL_WERKNEMER_TOESLAGEN", "TBL_CAO_TOESLAG_FUNKTIEJAREN", "TBL_CAO_TOESLAG_OUDE_TOESLAG",
    "TBL_WERKNEMER_VERGOEDINGEN", "TBL_LOONRUN_VERGOEDINGEN", "TBL_HOUR_KIND", "TBL_WAGE_HOURS",
    "TBL_LOONRUN_CORRECTIE_UREN", "TT_WAGE_CALC_JOURNAL", "TBL_VFT_RESERVATIONS", "TBL_VFT_RESERVATION_ACCRUE",
    "TBL_HULP_TOESLAGEN", "TBL_PROJECTEN", "VW_PROJECTEN", "TBL_UREN", "TBL_ALGEMEEN_BIJZONDERE_DAGEN",
    "TBL_NET_ENDYEAR", "TBL_CARTE_ORANGE", "TBL_ARBEIDSCONTRACT_PRECARITE", "TBL_BEREKENING_KODE_CAO",
    "TBL_BEREKENING_KODE_RISICO_ZIEK", "TBL_BEREKENING_KODE_TABEL", "TBL_BEREKENING_KODE_TABEL_KLEUR",
    "TBL_BEREKENING_PERIODE_OMSCHR", "TBL_BEREKENING_SOCIALE_VERZEK", "TBL_FINANCE_PREMIE_DESC",
    "TBL_ALGEMEEN_GESLACHT", "TBL_ALGEMEEN_FUNKTIE_NIVO", "TBL_ALGEMEEN_KODE_ZIEKENFONDS", "TBL_ALGEMEEN_KODE_AANHEF",
    "TBL_ALGEMEEN_SOORT_LOONSTROOK", "TBL_ALGEMEEN_KODE_LAND", "TBL_BELASTING_TARIEFGROEPEN",
    "TBL_ALGEMEEN_KODE_REGISTRATIE", "TBL_ALGEMEEN_KODE_TAAL", "TBL_ALGEMEEN_SOORT_WERK", "TBL_ALGEMEEN_DAGNAMEN",
    "TBL_ALGEMEEN_KODE_NATIONALITEIT", "TBL_ALG_GROEPKODELOONSTROOK", "TBL_ALG_UITZENDBURO",
    "TBL_ALG_GROEPWERKZAAMHEDEN", "TBL_ALG_UITBETALENPER", "TBL_ALG_OMSCHRPERIODE", "TBL_ALG_SOORT_ZIEKTE",
    "TBL_BAO_CORRECTIE", "TBL_BANK_NAMES", "TBL_GEBOUW_NAW", "TBL_GEBOUW", "TBL_PROJECT_GROEPEN", "TBL_RAYONS",
    "RAYONLEIDERS", "TBL_DISTRICTEN", "ROOSTERGEBOUW", "GEBOUWDATA", "ROOSTERTYD", "TBL_CAO_ALGEMEEN",
    "TBL_CAO_UREN_TOESLAGUREN", "TBL_CAO_VS_SENIOREN", "TBL_CAO_VS_LEEFTIJD", "TBL_CAO_PERM_INC",
    "TBL_CAO_TIJDSBLOKKEN", "TBL_CAO_TOESLAG_DIENSTJAREN", "TBL_CAO_TOESLAG_JUBILEA", "TBL_CAO_UREN_OVERUREN",
    "TBL_CAO_UURLONEN", "TBL_CAO_VS_DIENSTJAREN", "TBL_CAO_TIJDSPERIODE", "TBL_STRING_DESCRIPTIONS", "TBL_SCRIPTING",
    "TBL_COTISATION", "TBL_COMMUNICATIE", "TBL_COMM_RELATIE", "TBL_FR_PREAVIS", "TBL_OTHER_PRIMES",
    "TBL_SALARY_COMPONENTS", "TBL_ZIEKTEGEVAL_FR", "TBL_FR_ILL_DETAILS", "TBL_ILL_FINANCIAL_DETAILS",
    "TBL_ILL_REGULARISATION", "VW_OUTOFSERVICE", "VW_ILLNESS_CASES", "TBL_DESC_GROUP", "TBL_WAGE_REPORTS",
    "TBL_AANMANINGREGEL", "TBL_LEVERINGREGEL", "TBL_DAGBOEK", "TBL_BOEKSTUK", "TBL_BOEKSTUKSUB", "TBL_MEMO",
    "TBL_USER_ORGUNIT", "VW_ORGUNIT_UNITS", "TBL_PLANNING", "TBL_OFFERTE", "TBL_WAGEDECL_COLLECTIVE",
    "TBL_WAGEDECL_WNGEGEVENSTYPE", "TBL_WAGEDECL_IKPINITIEELTYPE", "TBL_WAGE_DECLARATION_MSG", "CORDARESXML_VERSIE",
    "CORDARESXML_BERICHT", "TBL_CREDITEUR_FACTUUR", "TBL_BESTELLING", "TBL_INVOICE_APPROVAL_ITEMS",
    "TBL_DIRECT_DEBIT", "TBL_DIRECT_DEBIT_ITEMS", "TBL_SUPPORT_PAYMENTDATA", "TBL_WAGE_EMPLOYEE_DATA",
    "TBL_WAGE_FUNCTIONS", "TBL_WORKFLOW", "TBL_WERKNEMER_RAYON", "TBL_WERKNEMER_AFDELING", "TMP_ID_LISTS",
};
const char* const ProgramProcedures[] = {"SP_DAYS_PROJECT", "SP_OUTSTANDING_ITEM", "SP_OUTSTANDING_INVOICES"};
const char* const ProgramGenerators[] = {
    "GN_INCOME_TAXES", "GN_INCOME_TAXES_TEMPLATE", "GN_INSTELLINGEN", "GN_USERS", "GN_DESCRIPTOINS",
    "GN_WORKFLOW_DESC", "GN_SELECTIONS", "GN_HOUR_KIND", "GN_COTISATION", "GN_WAGE_REPORTS", "GN_MEMO",
    "GN_WAGE_DECLARATION_MSG", "GN_DIRECT_DEBIT", "GN_DIRECT_DEBIT_ITEM"};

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
// A selection's view is read only.
const TRoleRight SelectionViewRight{"RDB$RELATIONS", "RDB$RELATION_NAME", "S", "grant select on "};

bool RoleExists()
{
    return HasRow("select 1 from RDB$ROLES where RDB$ROLE_NAME = 'KV_ADMINISTRATIE'");
}

template <class TNames>
bool Lists(const TNames& Names, const std::string& Name)
{
    return std::find(std::begin(Names), std::end(Names), Name) != std::end(Names);
}

// The program's objects of Right's kind in the database that the role lacks
// the right on. The catalogue answers the objects without it (none in a
// database that is right, an administrator's own ones besides); Names picks
// the program's among them.
template <class TNames>
std::vector<std::string> LackingRight(const TRoleRight& Right, const TNames& Names)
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
        if (Lists(Names, name))
            lacking.push_back(name);
    }
    query->Close();
    return lacking;
}

// The views of the administration's selections: a report import makes the
// view that a selection of its file names in SEL_TABLE ("VW_..."), so an
// administration holds such views besides the program's own. The role
// covers one that reads only what the role covers (the program's tables,
// views and procedures, other such views, RDB$DATABASE): its right then gives
// a clerk nothing that the role does not give him already. A clerk can write
// a selection's row, so one naming a view of the administrator's own that
// reads anything else (his tables, the server's monitoring tables) leaves
// that view to the administrator. The names come from the catalogue, as it
// spells them, and only plain identifiers are taken: they go into a grant.
std::vector<std::string> SelectionViews()
{
    std::map<std::string, std::vector<std::pair<int32_t, std::string>>> reads;
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(
            "select trim(r.RDB$RELATION_NAME), d.RDB$DEPENDED_ON_TYPE, trim(d.RDB$DEPENDED_ON_NAME) "
            "from RDB$RELATIONS r left join RDB$DEPENDENCIES d on d.RDB$DEPENDENT_NAME = r.RDB$RELATION_NAME and "
            "d.RDB$DEPENDENT_TYPE = 1 where r.RDB$VIEW_BLR is not null and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and "
            "r.RDB$RELATION_NAME starting with 'VW_' and exists (select 1 from TBL_SELECTIONS s where "
            "upper(trim(s.SEL_TABLE)) = r.RDB$RELATION_NAME)");
        query->Open();
        for (; !query->Eof(); query->Next()) {
            const std::string view = query->Fields()->Fields(0)->AsString();
            if (!db::IsSqlIdentifier(view) || rtl::UpperCase(view) != view || Lists(ProgramRelations, view))
                continue;
            auto& of = reads[view];
            if (!query->Fields()->Fields(1)->IsNull())
                of.emplace_back(query->Fields()->Fields(1)->AsInteger(), query->Fields()->Fields(2)->AsString());
        }
        query->Close();
    }
    // RDB$DEPENDENCIES kinds: 0 a table, 1 a view, 5 a procedure.
    std::set<std::string> covered;
    const auto coveredRead = [&covered](const std::pair<int32_t, std::string>& Read) {
        const auto& [kind, name] = Read;
        if (kind == 0 || kind == 1)
            return name == "RDB$DATABASE" || Lists(ProgramRelations, name) || covered.count(name) > 0;
        return kind == 5 && Lists(ProgramProcedures, name);
    };
    // A view over another selection's view is covered once that one is.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [view, of] : reads)
            if (!covered.count(view) && std::all_of(of.begin(), of.end(), coveredRead)) {
                covered.insert(view);
                grew = true;
            }
    }
    return {covered.begin(), covered.end()};
}

// Something of the program's that the administration role lacks.
bool RoleRightsMissing()
{
    return !RoleExists() || !LackingRight(RelationRight, ProgramRelations).empty() ||
           !LackingRight(ProcedureRight, ProgramProcedures).empty() ||
           !LackingRight(GeneratorRight, ProgramGenerators).empty() ||
           !LackingRight(SelectionViewRight, SelectionViews()).empty();
}

// Grants the role what it lacks of the program's objects and the selections'
// views (the names come from the lists above and the catalogue, as the
// catalogue spells them).
void GrantRoleRights()
{
    if (!RoleExists())
        Run("create role KV_ADMINISTRATIE");
    const auto grant = [](const TRoleRight& Right, const std::vector<std::string>& Names) {
        for (const std::string& name : Names)
            Run(Right.Grant + name + " to KV_ADMINISTRATIE");
    };
    grant(RelationRight, LackingRight(RelationRight, ProgramRelations));
    grant(ProcedureRight, LackingRight(ProcedureRight, ProgramProcedures));
    grant(GeneratorRight, LackingRight(GeneratorRight, ProgramGenerators));
    grant(SelectionViewRight, LackingRight(SelectionViewRight, SelectionViews()));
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
void MoveGeneratorsPastTheirKeys()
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
    void (*Apply)();
};

const TCorrection Corrections[] = {
    {"settings key", "unieke sleutel van de instellingen", [] { return !IndexExists("UNQ_TBL_INSTELLINGEN"); },
     [] {
         // Doubled settings read as their default: the oldest row stays, as
         // the settings writer keeps it.
         Run("delete from TBL_INSTELLINGEN a where exists (select 1 from TBL_INSTELLINGEN b where b.INS_ID < a.INS_ID "
             "and " + SettingsKeyOf("b") + " = " + SettingsKeyOf("a") + ")");
         Run(SettingsKey);
     }},
    {"report tab and group key", "unieke sleutel van de rapporttabbladen en rapportgroepen",
     [] { return !IndexExists("UNQ_TBL_DESCRIPTIONS_REPORTS"); },
     [] {
         Run("delete from TBL_DESCRIPTIONS a where a.DS_GROUP in ('RPTAB', 'RPGRP') and exists (select 1 from "
             "TBL_DESCRIPTIONS b where b.DS_GROUP = a.DS_GROUP and b.DS_VALUE = a.DS_VALUE and b.DS_ID < a.DS_ID)");
         Run(ReportsKey);
     }},
    {"selection key", "unieke sleutel van de selecties", [] { return !IndexExists("UNQ_TBL_SELECTIONS_REFERENCE"); },
     [] {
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
     [] {
         for (const TIndex& index : WageRunIndexes)
             if (!IndexExists(index.Name))
                 Run(index.Statement);
     }},
    {"id list table", "tabel voor lange lijsten van nummers (TMP_ID_LISTS)",
     [] { return !RelationExists("TMP_ID_LISTS"); }, [] { Run(IdListTable); }},
    {"employee departments", "tabel van de afdelingen van de werknemers",
     [] { return !RelationExists("TBL_WERKNEMER_AFDELING"); }, [] { Run(EmployeeDepartmentTable); }},
    {"relation search name", "zoeknaam in de relaties", [] { return !FieldExists("VW_RELATION", "CN_SEARCHNAME"); },
     [] { Run(RelationView); }},
    {"user account columns", "gegevens van de gebruikers (naam, omschrijving, geboortedatum, actief, taal)",
     UserColumnMissing,
     [] {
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
     [] { Run(UsersKey); }},
    {"workflow departments", "tabel van de afdelingen van de workflow",
     [] { return !RelationExists("TBL_DEPARTMENTS"); }, [] { Run(DepartmentsTable); }},
    // A database made before its generators were set past its rows (an older
    // demonstration) hands out keys that exist: the first insert fails.
    // New user accounts draw their ids from a generator, as the other keys.
    {"user id generator", "nummering van nieuwe gebruikers", [] { return !GeneratorExists("GN_USERS"); },
     [] { Run("create generator GN_USERS"); }},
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
    std::vector<std::string> names(std::begin(ProgramRelations), std::end(ProgramRelations));
    names.insert(names.end(), std::begin(ProgramProcedures), std::end(ProgramProcedures));
    names.insert(names.end(), std::begin(ProgramGenerators), std::end(ProgramGenerators));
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

void Apply(const std::string& Name)
{
    for (const TCorrection& correction : Corrections)
        if (Name == correction.Name) {
            correction.Apply();
            return;
        }
    throw rtl::Exception("Unknown schema correction " + Name);
}

}  // namespace SchemaCorrections
