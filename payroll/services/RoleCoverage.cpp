#include "RoleCoverage.h"

#include "AlgDatabase.h"
#include "Handles.h"
#include "KvMessages.h"
#include "SqlText.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>

namespace RoleCoverage {

namespace {

// What examples/payroll/schema.sql makes, and so what the dated update steps
// and the schema corrections make on an existing database. A test holds this
// list to the script (SchemaCorrectionsLogin.TheRolesObjectsAreWhatTheSchemaMakes).
const char* const ProgramRelationNames[] = {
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
const char* const ProgramProcedureNames[] = {"SP_DAYS_PROJECT", "SP_OUTSTANDING_ITEM", "SP_OUTSTANDING_INVOICES"};
const char* const ProgramGeneratorNames[] = {
    "GN_INCOME_TAXES", "GN_INCOME_TAXES_TEMPLATE", "GN_INSTELLINGEN", "GN_USERS", "GN_DESCRIPTOINS",
    "GN_WORKFLOW_DESC", "GN_SELECTIONS", "GN_HOUR_KIND", "GN_COTISATION", "GN_WAGE_REPORTS", "GN_MEMO",
    "GN_WAGE_DECLARATION_MSG", "GN_DIRECT_DEBIT", "GN_DIRECT_DEBIT_ITEM"};

const char* const ProgramReadOnlyRelationNames[] = {"TBL_ROLE_VIEWS"};

template <size_t N>
std::vector<std::string> ListOf(const char* const (&List)[N])
{
    return std::vector<std::string>(std::begin(List), std::end(List));
}

bool Lists(const std::vector<std::string>& Names, const std::string& Name)
{
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// The longest name the catalogue holds: a longer one names nothing there.
constexpr size_t MaxNameLength = 31;

}  // namespace

const std::vector<std::string>& ProgramRelations()
{
    static const std::vector<std::string> names = ListOf(ProgramRelationNames);
    return names;
}

const std::vector<std::string>& ProgramReadOnlyRelations()
{
    static const std::vector<std::string> names = ListOf(ProgramReadOnlyRelationNames);
    return names;
}

const char* const RoleViewsTable = "TBL_ROLE_VIEWS";
const char* const RoleViewsDescription = "Views whose read right the program gave the role KV_ADMINISTRATIE";

const std::vector<std::string>& ProgramProcedures()
{
    static const std::vector<std::string> names = ListOf(ProgramProcedureNames);
    return names;
}

const std::vector<std::string>& ProgramGenerators()
{
    static const std::vector<std::string> names = ListOf(ProgramGeneratorNames);
    return names;
}

bool Covers(const TRead& Read, const std::set<std::string>& CoveredViews)
{
    switch (Read.Kind) {
    case KindTable:
    case KindView:
        return Read.Name == "RDB$DATABASE" || Lists(ProgramRelations(), Read.Name) ||
               Lists(ProgramReadOnlyRelations(), Read.Name) || CoveredViews.count(Read.Name) > 0;
    case KindProcedure:
        return Lists(ProgramProcedures(), Read.Name);
    case KindGenerator:
        return Lists(ProgramGenerators(), Read.Name);
    case KindCharacterSet:
    case KindCollation:
        return true;
    default:
        return false;
    }
}

namespace {

// A judged view's name: taken only as a plain upper-case identifier (it goes
// into a grant) that is not the program's own.
bool JudgeableView(const std::string& View)
{
    return db::IsSqlIdentifier(View) && rtl::UpperCase(View) == View && !Lists(ProgramRelations(), View) &&
           !Lists(ProgramReadOnlyRelations(), View);
}

}  // namespace

bool RoleViewsRecordExists() { return AlgTableExists(RoleViewsTable); }

bool RoleViewsRecordTakenIn()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :T and RDB$DESCRIPTION is not null");
    query->ParamByName("T")->SetAsString(RoleViewsTable);
    query->Open();
    const bool found = !query->Eof();
    query->Close();
    return found;
}

std::set<std::string> RelationsTheRoleReads()
{
    std::set<std::string> held;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select distinct trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES where RDB$USER = "
                          "'KV_ADMINISTRATIE' and RDB$PRIVILEGE = 'S'");
    query->Open();
    for (; !query->Eof(); query->Next())
        held.insert(query->Fields()->Fields(0)->AsString());
    query->Close();
    return held;
}

TRoleViews JudgeRoleViews()
{
    TRoleViews judged;
    const bool recorded = RoleViewsRecordExists();
    // The record's names: those that are no view now are gone, the others
    // are judged below.
    std::vector<std::string> recordedViews;
    if (recorded) {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(std::string("select trim(v.RV_VIEW), iif(exists (select 1 from RDB$RELATIONS r where "
                                          "r.RDB$RELATION_NAME = v.RV_VIEW and r.RDB$VIEW_BLR is not null), 1, 0) "
                                          "from ") +
                              RoleViewsTable + " v");
        query->Open();
        for (; !query->Eof(); query->Next()) {
            std::string view = query->Fields()->Fields(0)->AsString();
            (query->Fields()->Fields(1)->AsInteger() == 0 ? judged.Gone : recordedViews).push_back(std::move(view));
        }
        query->Close();
    }
    // The views that a selection or the record names, each with a row of no
    // read (so that one that reads nothing is listed too), then what the view
    // reads, what its columns read, and the computed columns of tables that
    // either reads (the table's own row says only that the table is read).
    const std::string named =
        std::string(" where r.RDB$VIEW_BLR is not null and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and ((r.RDB$RELATION_NAME "
                    "starting with 'VW_' and exists (select 1 from TBL_SELECTIONS s where upper(trim(s.SEL_TABLE)) = "
                    "r.RDB$RELATION_NAME))") +
        (recorded ? std::string(" or exists (select 1 from ") + RoleViewsTable +
                        " v where v.RV_VIEW = r.RDB$RELATION_NAME))"
                  : std::string(")"));
    // The dependency rows of the view r itself and of its columns' fields.
    const std::string dependencies =
        " join RDB$DEPENDENCIES d on (d.RDB$DEPENDENT_NAME = r.RDB$RELATION_NAME and d.RDB$DEPENDENT_TYPE = 1) or "
        "(d.RDB$DEPENDENT_TYPE = 3 and d.RDB$DEPENDENT_NAME in (select f.RDB$FIELD_SOURCE from RDB$RELATION_FIELDS f "
        "where f.RDB$RELATION_NAME = r.RDB$RELATION_NAME))";
    std::map<std::string, std::vector<TRead>> reads;
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(
            "select trim(r.RDB$RELATION_NAME), cast(null as smallint), cast(null as varchar(63)), "
            "iif(r.RDB$RELATION_NAME starting with 'VW_' and exists (select 1 from TBL_SELECTIONS s where "
            "upper(trim(s.SEL_TABLE)) = r.RDB$RELATION_NAME), 1, 0) "
            "from RDB$RELATIONS r" +
            named + " union all select trim(r.RDB$RELATION_NAME), d.RDB$DEPENDED_ON_TYPE, trim(d.RDB$DEPENDED_ON_NAME), 0 "
            "from RDB$RELATIONS r" + dependencies + named +
            " union all select trim(r.RDB$RELATION_NAME), " + std::to_string(KindComputedColumn) +
            ", trim(d.RDB$DEPENDED_ON_NAME) || '.' || trim(d.RDB$FIELD_NAME), 0 from RDB$RELATIONS r" + dependencies +
            " join RDB$RELATIONS t on t.RDB$RELATION_NAME = d.RDB$DEPENDED_ON_NAME and t.RDB$VIEW_BLR is null join "
            "RDB$RELATION_FIELDS tf on tf.RDB$RELATION_NAME = d.RDB$DEPENDED_ON_NAME and tf.RDB$FIELD_NAME = "
            "d.RDB$FIELD_NAME join RDB$FIELDS c on c.RDB$FIELD_NAME = tf.RDB$FIELD_SOURCE and c.RDB$COMPUTED_BLR is "
            "not null" +
            named);
        query->Open();
        for (; !query->Eof(); query->Next()) {
            const std::string view = query->Fields()->Fields(0)->AsString();
            if (!JudgeableView(view))
                continue;
            std::vector<TRead>& of = reads[view];
            if (query->Fields()->Fields(1)->IsNull()) {
                if (query->Fields()->Fields(3)->AsInteger() == 1)
                    judged.Selected.insert(view);
                continue;
            }
            const TRead read{query->Fields()->Fields(1)->AsInteger(), query->Fields()->Fields(2)->AsString()};
            if (std::find(of.begin(), of.end(), read) == of.end())
                of.push_back(read);
        }
        query->Close();
    }
    for (const std::string& view : recordedViews)
        if (reads.count(view))
            judged.Recorded.insert(view);
    std::set<std::string> covered;
    const auto coveredRead = [&covered](const TRead& Read) { return Covers(Read, covered); };
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [view, of] : reads)
            if (!covered.count(view) && std::all_of(of.begin(), of.end(), coveredRead)) {
                covered.insert(view);
                grew = true;
            }
    }
    for (const auto& [view, of] : reads) {
        if (covered.count(view)) {
            judged.Covered.push_back(view);
            continue;
        }
        TUncoveredView uncovered{view, {}};
        std::copy_if(of.begin(), of.end(), std::back_inserter(uncovered.Outside),
                     [&coveredRead](const TRead& Read) { return !coveredRead(Read); });
        // By kind and name: the server returns the rows in no set order.
        std::sort(uncovered.Outside.begin(), uncovered.Outside.end(), [](const TRead& A, const TRead& B) {
            return std::tie(A.Kind, A.Name) < std::tie(B.Kind, B.Name);
        });
        judged.Uncovered.push_back(std::move(uncovered));
    }
    return judged;
}

std::string ReadsText(const std::vector<TRead>& Reads)
{
    static const std::pair<int32_t, const char*> kinds[] = {
        {KindTable, "de tabel"},         {KindView, "de view"},         {KindProcedure, "de procedure"},
        {KindGenerator, "de generator"}, {KindFunction, "de functie"},  {KindDomain, "het domein"},
        {KindPackage, "het package"},    {KindComputedColumn, "de berekende kolom"},
    };
    std::string text;
    for (size_t i = 0; i < Reads.size(); ++i) {
        std::string words = "het object";
        for (const auto& [kind, kindWords] : kinds)
            if (kind == Reads[i].Kind)
                words = kindWords;
        text += (i == 0 ? std::string() : i + 1 == Reads.size() ? " " + TranslateText("en") + " " : ", ") +
                TranslateText(words) + " " + Reads[i].Name;
    }
    return text;
}

std::vector<TRead> CatalogueObjects(const std::vector<std::string>& Names)
{
    // The server compares names as CHAR values: trailing blanks count for
    // nothing ("T_SECRET " names T_SECRET).
    std::map<std::string, std::vector<TRead>> found;
    for (const std::string& name : Names) {
        const std::string key = name.substr(0, name.find_last_not_of(' ') + 1);
        if (!key.empty() && key.size() <= MaxNameLength)
            found.emplace(key, std::vector<TRead>{});
    }
    if (found.empty())
        return {};
    // Every relation, the system's too (a view over the server's monitoring
    // tables reads them); of the other kinds the database's own objects; and
    // the computed columns of the database's own tables. One read of the
    // catalogue, matched here, whatever the number of names: a few thousand
    // rows where a statement may spell thousands of names.
    struct TCatalogue {
        int32_t Kind;
        const char* Table;
        const char* Column;
    };
    static const TCatalogue catalogues[] = {
        {KindProcedure, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME"}, {KindFunction, "RDB$FUNCTIONS", "RDB$FUNCTION_NAME"},
        {KindGenerator, "RDB$GENERATORS", "RDB$GENERATOR_NAME"}, {KindDomain, "RDB$FIELDS", "RDB$FIELD_NAME"},
        {KindPackage, "RDB$PACKAGES", "RDB$PACKAGE_NAME"},
    };
    std::string sql = "select case when RDB$VIEW_BLR is null then " + std::to_string(KindTable) + " else " +
                      std::to_string(KindView) + " end, trim(RDB$RELATION_NAME), trim(RDB$RELATION_NAME) from "
                      "RDB$RELATIONS";
    for (const TCatalogue& catalogue : catalogues)
        sql += std::string(" union all select ") + std::to_string(catalogue.Kind) + ", trim(" + catalogue.Column +
               "), trim(" + catalogue.Column + ") from " + catalogue.Table + " where coalesce(RDB$SYSTEM_FLAG, 0) = 0";
    sql += " union all select " + std::to_string(KindComputedColumn) +
           ", trim(tf.RDB$RELATION_NAME) || '.' || trim(tf.RDB$FIELD_NAME), trim(tf.RDB$FIELD_NAME) from "
           "RDB$RELATION_FIELDS tf join RDB$RELATIONS t on t.RDB$RELATION_NAME = tf.RDB$RELATION_NAME and "
           "t.RDB$VIEW_BLR is null and coalesce(t.RDB$SYSTEM_FLAG, 0) = 0 join RDB$FIELDS c on c.RDB$FIELD_NAME = "
           "tf.RDB$FIELD_SOURCE and c.RDB$COMPUTED_BLR is not null";
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(sql);
    query->Open();
    for (; !query->Eof(); query->Next()) {
        const auto of = found.find(query->Fields()->Fields(2)->AsString());
        if (of != found.end())
            of->second.push_back({query->Fields()->Fields(0)->AsInteger(), query->Fields()->Fields(1)->AsString()});
    }
    query->Close();
    std::vector<TRead> objects;
    std::set<std::string> listed;
    for (const std::string& name : Names) {
        const auto of = found.find(name.substr(0, name.find_last_not_of(' ') + 1));
        if (of != found.end() && listed.insert(of->first).second)
            objects.insert(objects.end(), of->second.begin(), of->second.end());
    }
    return objects;
}

std::vector<TRead> ReadsOutside(const std::vector<TRead>& Reads)
{
    const std::vector<std::string> views = JudgeRoleViews().Covered;
    const std::set<std::string> covered(views.begin(), views.end());
    std::vector<TRead> outside;
    for (const TRead& read : Reads)
        if (!Covers(read, covered) && std::find(outside.begin(), outside.end(), read) == outside.end())
            outside.push_back(read);
    return outside;
}

}  // namespace RoleCoverage
