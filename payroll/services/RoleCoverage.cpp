/*
 * Works out, for the role KV_ADMINISTRATIE, which database views read only objects the program's
 * own schema makes. Fixed lists name those tables, views, procedures and generators, and Covers
 * tests one read against them and against views already found covered. JudgeRoleViews gathers the
 * views that a selection or the TBL_ROLE_VIEWS record names. It takes each view's reads from
 * Firebird's dependency rows and from the view's own text, through ReadCatalogue and TTextJudge.
 * It then grows the covered set until no more views join it. QueryReads and ReadsOutside apply the
 * same catalogue and test to one query, and ReadsText words a list of reads for a message.
 */
#include "RoleCoverage.h"

#include "AlgDatabase.h"
#include "FbLexer.h"
#include "FbNamePlaces.h"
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
// Only these procedures and the generators below count as the program's, so a view that uses any
// other procedure or generator stays uncovered.
const char* const ProgramProcedureNames[] = {"SP_DAYS_PROJECT", "SP_OUTSTANDING_ITEM", "SP_OUTSTANDING_INVOICES"};
const char* const ProgramGeneratorNames[] = {
    "GN_INCOME_TAXES", "GN_INCOME_TAXES_TEMPLATE", "GN_INSTELLINGEN", "GN_USERS", "GN_DESCRIPTOINS",
    "GN_WORKFLOW_DESC", "GN_SELECTIONS", "GN_HOUR_KIND", "GN_COTISATION", "GN_WAGE_REPORTS", "GN_MEMO",
    "GN_WAGE_DECLARATION_MSG", "GN_DIRECT_DEBIT", "GN_DIRECT_DEBIT_ITEM"};

// Accepted by Covers as a read and kept out of judgement by JudgeableView, though the schema list
// above does not hold it.
const char* const ProgramReadOnlyRelationNames[] = {"TBL_ROLE_VIEWS"};

// Copies a fixed name array into a vector; N is deduced from the array, so each list stays a
// single literal.
template <size_t N>
std::vector<std::string> ListOf(const char* const (&List)[N])
{
    return std::vector<std::string>(std::begin(List), std::end(List));
}

// A linear, case-sensitive search, so a name must match the catalogue's trimmed upper-case form
// exactly.
bool Lists(const std::vector<std::string>& Names, const std::string& Name)
{
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

}  // namespace

// Built on the first call and shared afterwards; the reference stays valid for the life of the
// program.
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

// Used in lookups by value and also spliced into SQL text below, so it must stay a plain
// identifier.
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

// A table or view counts when it is RDB$DATABASE, one of the program's relations or read-only
// relations, or a view already in CoveredViews. A procedure or generator counts only when it is
// listed. A character set or collation always counts. Every other kind, functions, domains,
// packages and computed columns among them, never counts, so a view that reads one stays
// uncovered.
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
    // Compared as written, so a view named "vw_x" fails the upper-case test and is left out of the
    // judgement entirely.
    return db::IsSqlIdentifier(View) && rtl::UpperCase(View) == View && !Lists(ProgramRelations(), View) &&
           !Lists(ProgramReadOnlyRelations(), View);
}

}  // namespace

// JudgeRoleViews queries the record table only when this is true.
bool RoleViewsRecordExists() { return AlgTableExists(RoleViewsTable); }

// True when the record table's catalogue row carries a description. Any non-null description
// counts, and its text is not compared. False also when the table does not exist, since no row
// then matches.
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

// Trimmed names of every relation on which KV_ADMINISTRATIE holds the select ('S') right, each
// once; empty when it holds none.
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

namespace {

// The longest view text that is judged: far more than a selection's view
// needs (a report import refuses a longer statement). A longer one counts as
// one that cannot be read.
constexpr size_t MaxViewTextLength = 65536;

// The catalogue as a judgement reads it, once: what each name can stand for
// in each place, the computed columns of each table, and each view's text.
struct TCatalogue {
    // Relations (the system's too), procedures and functions (not packaged).
    std::map<std::string, std::vector<TRead>> Objects;
    // Kept apart from Objects because a name is looked up only in the map for the place the query
    // puts it in, so a package and a relation of one name never mix.
    std::map<std::string, std::vector<TRead>> Packages;
    std::map<std::string, std::vector<TRead>> Generators;
    // Looked up for a TYPE OF place; ReadCatalogue leaves system domains out.
    std::map<std::string, std::vector<TRead>> Domains;
    // Of the database's own tables.
    std::map<std::string, std::vector<std::string>> ComputedColumns;
    // Every view's text; none for a view without one or with a longer text.
    std::map<std::string, std::optional<std::string>> ViewTexts;
};

// Drops trailing blanks only. An all-blank name gives "", because find_last_not_of returns npos
// and npos + 1 wraps to 0.
std::string Trimmed(const std::string& Name) { return Name.substr(0, Name.find_last_not_of(' ') + 1); }

// Reads the catalogue in three queries. The first gives relations with their view flag and source,
// the second a union of non-system procedures, functions, packages, generators and domains, and
// the third the computed columns of non-system tables. Each name maps to a vector because Objects
// takes relations, procedures and functions alike.
TCatalogue ReadCatalogue()
{
    TCatalogue catalogue;
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        // System relations are kept too, so a read of one resolves to a table and is then judged
        // by Covers.
        query->SQL()->SetText("select trim(RDB$RELATION_NAME), iif(RDB$VIEW_BLR is null, 0, 1), RDB$VIEW_SOURCE from "
                              "RDB$RELATIONS");
        query->Open();
        for (; !query->Eof(); query->Next()) {
            const std::string name = query->Fields()->Fields(0)->AsString();
            const bool view = query->Fields()->Fields(1)->AsInteger() == 1;
            catalogue.Objects[name].push_back({view ? KindView : KindTable, name});
            if (!view)
                continue;
            // Each view gets an entry, left empty when its source is null, so ViewNames finds it
            // and treats it as having no text to read.
            std::optional<std::string>& text = catalogue.ViewTexts[name];
            if (!query->Fields()->Fields(2)->IsNull()) {
                text = query->Fields()->Fields(2)->AsString();
                // An empty or over-long source counts as none; for example, a source of 70000
                // characters is never parsed.
                if (text->empty() || text->size() > MaxViewTextLength)
                    text.reset();
            }
        }
        query->Close();
    }
    {
        struct TKindOf {
            int32_t Kind;
            const char* Select;
            // Which catalogue map this kind's names go into.
            std::map<std::string, std::vector<TRead>> TCatalogue::*Place;
        };
        static const TKindOf kinds[] = {
            {KindProcedure, "trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where RDB$PACKAGE_NAME is null and",
             &TCatalogue::Objects},
            {KindFunction, "trim(RDB$FUNCTION_NAME) from RDB$FUNCTIONS where RDB$PACKAGE_NAME is null and",
             &TCatalogue::Objects},
            {KindPackage, "trim(RDB$PACKAGE_NAME) from RDB$PACKAGES where", &TCatalogue::Packages},
            {KindGenerator, "trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where", &TCatalogue::Generators},
            {KindDomain, "trim(RDB$FIELD_NAME) from RDB$FIELDS where", &TCatalogue::Domains},
        };
        std::string sql;
        // Joins one select per kind with union all, and the leading number is the kind's index.
        // For example, part 0 reads "select 0, trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where
        // RDB$PACKAGE_NAME is null and coalesce(RDB$SYSTEM_FLAG, 0) = 0". Each Select ends in
        // "where" or "and", so the shared system-flag test completes it.
        for (size_t i = 0; i < std::size(kinds); ++i)
            sql += std::string(i == 0 ? "" : " union all ") + "select " + std::to_string(i) + ", " + kinds[i].Select +
                   " coalesce(RDB$SYSTEM_FLAG, 0) = 0";
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(sql);
        query->Open();
        for (; !query->Eof(); query->Next()) {
            // The index column maps each row back to the entry that made it, so five kinds come
            // from one query.
            const TKindOf& kind = kinds[query->Fields()->Fields(0)->AsInteger()];
            const std::string name = query->Fields()->Fields(1)->AsString();
            (catalogue.*kind.Place)[name].push_back({kind.Kind, name});
        }
        query->Close();
    }
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        // Only tables (null view BLR) that are not system relations, and only columns whose source
        // field has a computed BLR.
        query->SQL()->SetText(
            "select trim(tf.RDB$RELATION_NAME), trim(tf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS tf join RDB$RELATIONS "
            "t on t.RDB$RELATION_NAME = tf.RDB$RELATION_NAME and t.RDB$VIEW_BLR is null and coalesce(t.RDB$SYSTEM_FLAG, "
            "0) = 0 join RDB$FIELDS c on c.RDB$FIELD_NAME = tf.RDB$FIELD_SOURCE and c.RDB$COMPUTED_BLR is not null");
        query->Open();
        for (; !query->Eof(); query->Next())
            catalogue.ComputedColumns[query->Fields()->Fields(0)->AsString()].push_back(
                query->Fields()->Fields(1)->AsString());
        query->Close();
    }
    return catalogue;
}

// Gives a reference into Place, or to one shared empty vector when Name is missing, so a miss
// allocates nothing.
const std::vector<TRead>& Found(const std::map<std::string, std::vector<TRead>>& Place, const std::string& Name)
{
    static const std::vector<TRead> none;
    const auto found = Place.find(Name);
    return found == Place.end() ? none : found->second;
}

// Keeps Reads free of equal TRead duplicates, in order of first appearance.
void AddRead(std::vector<TRead>& Reads, const TRead& Read)
{
    if (std::find(Reads.begin(), Reads.end(), Read) == Reads.end())
        Reads.push_back(Read);
}

// What a query reads by its text, judged against one catalogue; the tables
// that each view reads by its own text, directly or through the views it
// reads, are worked out once per view.
class TTextJudge {
public:
    // Holds a reference to Catalogue, which must outlive the judge.
    explicit TTextJudge(const TCatalogue& Catalogue) : FCatalogue(Catalogue) {}

    // What the query reads; nothing when its names cannot be placed.
    std::optional<std::vector<TRead>> Reads(const db::TFbQueryNames& Names)
    {
        // Unplaced names give no result, which differs from an empty list (a query that reads
        // nothing).
        if (!Names.Placed)
            return std::nullopt;
        std::vector<TRead> reads;
        std::vector<std::string> columns;
        // Adds every kind that Name stands for in Place; with RelationsOnly set, only its tables
        // and views.
        const auto addFound = [&reads](const std::map<std::string, std::vector<TRead>>& Place, const std::string& Name,
                                       bool RelationsOnly = false) {
            for (const TRead& read : Found(Place, Name))
                if (!RelationsOnly || read.Kind == KindTable || read.Kind == KindView)
                    AddRead(reads, read);
        };
        // Column names are only collected here; they select computed columns once the tables read
        // are known.
        for (const db::TFbPlacedName& name : Names.Names) {
            switch (name.Place) {
            case db::TFbNamePlace::Object:
                addFound(FCatalogue.Objects, name.Name);
                break;
            case db::TFbNamePlace::Package:
                addFound(FCatalogue.Packages, name.Name);
                break;
            case db::TFbNamePlace::Generator:
                addFound(FCatalogue.Generators, name.Name);
                break;
            case db::TFbNamePlace::Domain:
                // TYPE OF COLUMN T.C reads T's column's domain.
                addFound(FCatalogue.Domains, name.Name);
                addFound(FCatalogue.Objects, name.Name, true);
                break;
            case db::TFbNamePlace::Column:
                columns.push_back(name.Name);
                break;
            }
        }
        // Tables read directly, plus those reached through any view read; for example, a query on
        // view V that reads table T adds T.
        std::set<std::string> tables;
        for (const TRead& read : reads) {
            if (read.Kind == KindTable)
                tables.insert(read.Name);
            if (read.Kind == KindView) {
                const std::set<std::string>& through = TablesThrough(read.Name);
                tables.insert(through.begin(), through.end());
            }
        }
        // A computed column counts as read when the query takes all columns or names a column of
        // that name. The match ignores the table, so naming C for one table also picks computed C
        // of another table read. Example: a query naming TOTAL over view V on table T, where T has
        // computed TOTAL, adds the read T.TOTAL.
        for (const std::string& table : tables) {
            const auto computed = FCatalogue.ComputedColumns.find(table);
            if (computed == FCatalogue.ComputedColumns.end())
                continue;
            for (const std::string& column : computed->second)
                if (Names.AllColumns || std::find(columns.begin(), columns.end(), column) != columns.end())
                    AddRead(reads, {KindComputedColumn, table + "." + column});
        }
        return reads;
    }

    // The placed names of View's text; none placed when it has no text that
    // can be read whole.
    const db::TFbQueryNames& ViewNames(const std::string& View)
    {
        // Each view's text is parsed once per judge, and std::map keeps the returned references
        // valid across later inserts.
        const auto known = FViewNames.find(View);
        if (known != FViewNames.end())
            return known->second;
        db::TFbQueryNames names;
        const auto text = FCatalogue.ViewTexts.find(View);
        // A view with no entry, no text or an unreadable statement keeps the default-made names.
        if (text != FCatalogue.ViewTexts.end() && text->second) {
            const db::TFbStatement statement = db::ReadFbStatement(*text->second);
            if (statement.Unreadable == db::TFbUnreadable::None)
                names = db::PlaceQueryNames(statement.Tokens);
        }
        return FViewNames.emplace(View, std::move(names)).first->second;
    }

private:
    // The tables that View reads by its text, directly or through the views
    // it reads.
    const std::set<std::string>& TablesThrough(const std::string& View)
    {
        const auto known = FTablesThrough.find(View);
        if (known != FTablesThrough.end())
            return known->second;
        // Known as none while it is worked out: a view cannot read itself.
        FTablesThrough[View];
        std::set<std::string> tables;
        // If V1 reads V2 and V2 reads V1, working out V1 asks for V2, which finds V1's empty entry
        // and stops. V2's set then lacks V1's tables.
        const db::TFbQueryNames& names = ViewNames(View);
        for (const db::TFbPlacedName& name : names.Names) {
            // Only object places are followed inside a view; its generators, domains and packages
            // are not gathered here.
            if (name.Place != db::TFbNamePlace::Object)
                continue;
            for (const TRead& read : Found(FCatalogue.Objects, name.Name)) {
                if (read.Kind == KindTable)
                    tables.insert(read.Name);
                if (read.Kind == KindView && read.Name != View) {
                    const std::set<std::string>& through = TablesThrough(read.Name);
                    tables.insert(through.begin(), through.end());
                }
            }
        }
        // Replaces the empty placeholder with the finished set.
        return FTablesThrough[View] = std::move(tables);
    }

    const TCatalogue& FCatalogue;
    std::map<std::string, db::TFbQueryNames> FViewNames;
    std::map<std::string, std::set<std::string>> FTablesThrough;
};

}  // namespace

// Sorts each judged view into Covered or Uncovered. It also lists record names that are no longer
// views (Gone), recorded views that were judged (Recorded) and views a selection names (Selected).
// Each view's reads merge Firebird's dependency rows, the computed columns these touch, and what
// the view's own text reads.
TRoleViews JudgeRoleViews()
{
    TRoleViews judged;
    // The record table's SQL is spliced in only when the table exists, since a query naming a
    // missing table fails.
    const bool recorded = RoleViewsRecordExists();
    // The record's names: those that are no view now are gone, the others
    // are judged below.
    std::vector<std::string> recordedViews;
    if (recorded) {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        // The second column is 1 when a view of the recorded name exists now; a recorded table or
        // a missing name goes to Gone.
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
    // read (so that one that reads nothing is listed too), then what Firebird
    // records the view reads, what its columns read, and the computed columns
    // of tables that either reads (the table's own row says only that the
    // table is read).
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
    // One entry per judged view, keyed and so iterated by name.
    std::map<std::string, std::vector<TRead>> reads;
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        // Three parts joined by union all. The first gives one marker row per named view, with a
        // null type and its selection flag. The second gives one row per dependency, with its type
        // and object. The third gives one row per computed column of a table that the view or its
        // fields depend on, typed KindComputedColumn and named TABLE.COLUMN. The dependency type
        // becomes the read's Kind as it stands.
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
            // Views failing JudgeableView are dropped before an entry is made, so they appear in
            // no list of the result, not even in Gone.
            if (!JudgeableView(view))
                continue;
            // Made even for the marker row, so a view with no dependencies is still judged.
            std::vector<TRead>& of = reads[view];
            // The null type marks the marker row, whose fourth column says whether a selection
            // names the view.
            if (query->Fields()->Fields(1)->IsNull()) {
                if (query->Fields()->Fields(3)->AsInteger() == 1)
                    judged.Selected.insert(view);
                continue;
            }
            AddRead(of, {query->Fields()->Fields(1)->AsInteger(), query->Fields()->Fields(2)->AsString()});
        }
        query->Close();
    }
    // What each view reads by its own text, besides.
    std::set<std::string> unreadable;
    {
        // One catalogue and one judge serve all views, so each view's text is parsed at most once.
        const TCatalogue catalogue = ReadCatalogue();
        TTextJudge judge(catalogue);
        for (auto& [view, of] : reads) {
            // A view whose names cannot be placed is marked unreadable and never becomes covered,
            // whatever its dependency rows say.
            const std::optional<std::vector<TRead>> byText = judge.Reads(judge.ViewNames(view));
            if (!byText) {
                unreadable.insert(view);
                continue;
            }
            for (const TRead& read : *byText)
                AddRead(of, read);
        }
    }
    // Recorded keeps only recorded views that were judged, that is, those that passed
    // JudgeableView and still exist as views.
    for (const std::string& view : recordedViews)
        if (reads.count(view))
            judged.Recorded.insert(view);
    std::set<std::string> covered;
    const auto coveredRead = [&covered](const TRead& Read) { return Covers(Read, covered); };
    // Repeats passes until one adds no view, because a view may read views that only become
    // covered later. Example: V1 reads program table T and view V2, and V2 reads program table U.
    // The first pass checks V1 first, and V1 fails; V2 is then covered, so a second pass covers
    // V1. A readable view with no reads is covered at once, since all_of on an empty range is
    // true.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [view, of] : reads)
            if (!covered.count(view) && !unreadable.count(view) && std::all_of(of.begin(), of.end(), coveredRead)) {
                covered.insert(view);
                grew = true;
            }
    }
    // Covered comes out in name order, following the map's iteration.
    for (const auto& [view, of] : reads) {
        if (covered.count(view)) {
            judged.Covered.push_back(view);
            continue;
        }
        // Outside lists only the reads that keep the view uncovered; an unreadable view may have
        // none at all.
        TUncoveredView uncovered{view, {}, unreadable.count(view) > 0};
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

// Words the reads in Dutch before translation, each as kind phrase then name, joined by commas
// with a translated "en" before the last. For example, {table A, view B, generator G} gives "de
// tabel A, de view B en de generator G". A kind missing from the table reads "het object", and an
// empty list gives "".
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

// Looks up a relation by its name without trailing blanks and gives its kind and trimmed name, or
// none when no relation has that name. The match is exact, so case matters.
std::optional<TRead> CatalogueRelation(const std::string& Name)
{
    // The longest name the catalogue holds: a longer one names nothing there.
    constexpr size_t maxNameLength = 31;
    if (Trimmed(Name).size() > maxNameLength)
        return std::nullopt;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select iif(RDB$VIEW_BLR is null, 0, 1) from RDB$RELATIONS where RDB$RELATION_NAME = :NAME");
    query->ParamByName("NAME")->SetAsString(Trimmed(Name));
    query->Open();
    std::optional<TRead> found;
    if (!query->Eof())
        found = TRead{query->Fields()->Fields(0)->AsInteger() == 1 ? KindView : KindTable, Trimmed(Name)};
    query->Close();
    return found;
}

// Reads a fresh catalogue on every call, then judges the names placed from token From onward;
// gives none when they cannot be placed.
std::optional<std::vector<TRead>> QueryReads(const std::vector<db::TFbToken>& Tokens, size_t From)
{
    const TCatalogue catalogue = ReadCatalogue();
    return TTextJudge(catalogue).Reads(db::PlaceQueryNames(Tokens, From));
}

// Runs a full JudgeRoleViews on every call, so the covered views are those of the database now.
// The result keeps each uncovered read once, in its first order.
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
