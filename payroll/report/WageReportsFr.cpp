// The French payslip and attestation data of the wage reports.
#include "WageReportsFr.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "StringList.h"
#include "MemDataSet.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <cmath>

namespace {

using db::TFieldType;

constexpr int32_t IdChunk = 1499;

// A number of a "Taxes" column: the text read as a float, 0 for an empty text.
double Number(db::TDataSet* Data, const char* Name)
{
    db::TField* field = Data->FieldByName(Name);
    if (field->IsNull() || rtl::Trim(field->AsString()).empty())
        return 0;
    return field->AsFloat();
}

// " and " + the checked in-list condition of Field over Ids.
std::string IdCondition(const std::string& Field, const std::string& Ids)
{
    return AlgInListCondition(IdChunk, Field, Ids, false, false);
}

}  // namespace

// ---- memory tables

void BuildFrMemoryTable(db::TMemDataSet* Table, const std::vector<TFrMemField>& Fields, const std::string& IndexFields)
{
    // Every field is made before CreateDataSet below, as the table is built from the fields
    // present at that point. Each field gets the table's name, "_" and its own name as one name
    // and its own name as the other; the label falls back to the field name when Label is an empty
    // text (its first character is the terminator).
    for (const TFrMemField& f : Fields) {
        db::TField* field = CreateDataSetField(Table, Table, Table->Name() + "_" + f.Name, f.Name, f.Type, f.Size, 0);
        field->SetDisplayLabel(*f.Label ? f.Label : f.Name);
    }
    Table->CreateDataSet();
    // The index is set only once the dataset exists; IndexFields names fields from Fields, joined
    // by semicolons as in the "ID;PERIOD" of the cumuls.
    Table->SetIndexFieldNames(IndexFields);
}

const std::vector<TFrMemField>& CotisationFields()
{
    // Built once on the first call and shared by every caller. COT_TAUX1000 and COT_PATTAUX1000
    // hold the rates times 1000 as integers, so that rates can be part of the exact look-up key in
    // TotalCotisations.
    static const std::vector<TFrMemField> fields = {
        {"COT_ORG", TFieldType::ftInteger, 0, "Orgid"},
        {"COT_ORGDESCRIPTION", TFieldType::ftString, 150, "Organisme"},
        {"COT_ID", TFieldType::ftInteger, 0, "Id"},
        {"COT_CODETYPES", TFieldType::ftString, 10, "Code"},
        {"COT_TAUX1000", TFieldType::ftInteger, 0, "Taux 1000"},
        {"COT_PATTAUX1000", TFieldType::ftInteger, 0, "PatTaux 1000"},
        {"COT_DESCRIPTION", TFieldType::ftString, 150, "Nom"},
        {"COT_TAUX", TFieldType::ftFloat, 0, "Taux"},
        {"COT_PATTAUX", TFieldType::ftFloat, 0, "PatTaux"},
        {"COT_TAUXTOTAL", TFieldType::ftFloat, 0, "Taux Total"},
        {"COT_BASE", TFieldType::ftFloat, 0, "Base"},
        {"COT_SALARIE", TFieldType::ftFloat, 0, "Employee"},
        {"COT_PATRONAL", TFieldType::ftFloat, 0, "Employer"},
        {"COT_TOTAL", TFieldType::ftFloat, 0, "Total"},
        {"COT_MALE", TFieldType::ftInteger, 0, "Male"},
        {"COT_FEMALE", TFieldType::ftInteger, 0, "Female"},
        {"COT_PERIODE", TFieldType::ftInteger, 0, "Periode"},
        {"COT_ANNEE", TFieldType::ftInteger, 0, "Annee"},
    };
    return fields;
}

const std::vector<TFrMemField>& IllFinancialDetailFields()
{
    // The labels are empty, so BuildFrMemoryTable shows the field names. FillIllFinancialDetails
    // writes ID itself and copies the other columns by name from the result of IllFinancialSql, so
    // these names must stay equal to that query's aliases.
    static const std::vector<TFrMemField> fields = {
        {"ID", TFieldType::ftInteger, 0, ""},
        {"ILLNESSCASEID", TFieldType::ftInteger, 0, ""},
        {"EMPLOYEEID", TFieldType::ftInteger, 0, ""},
        {"PERIODE", TFieldType::ftInteger, 0, ""},
        {"PERIODE_DU", TFieldType::ftDateTime, 0, ""},
        {"PERIODE_AU", TFieldType::ftDateTime, 0, ""},
        {"MONTANT_SALAIRE", TFieldType::ftFloat, 0, ""},
        {"MOTIF_ABSENCE", TFieldType::ftString, 60, ""},
        {"HRS_EFFECTUEES", TFieldType::ftFloat, 0, ""},
        {"HRS_CONTRACT", TFieldType::ftFloat, 0, ""},
        {"SALAIRE_RETABLI", TFieldType::ftFloat, 0, ""},
    };
    return fields;
}

const std::vector<TFrMemField>& IllRegularisationFields()
{
    // Each case row holds two regularisations side by side. FillIllRegularisation fills the P1_
    // and P2_ triples, each from one regularisation row.
    static const std::vector<TFrMemField> fields = {
        {"ILLNESSCASEID", TFieldType::ftInteger, 0, ""},
        {"EMPLOYEEID", TFieldType::ftInteger, 0, ""},
        {"P1_REG_DATE_DU", TFieldType::ftDateTime, 0, ""},
        {"P1_REG_DATE_AU", TFieldType::ftDateTime, 0, ""},
        {"P1_REG_MONTANT", TFieldType::ftFloat, 0, ""},
        {"P2_REG_DATE_DU", TFieldType::ftDateTime, 0, ""},
        {"P2_REG_DATE_AU", TFieldType::ftDateTime, 0, ""},
        {"P2_REG_MONTANT", TFieldType::ftFloat, 0, ""},
    };
    return fields;
}

const std::vector<TFrMemField>& CumulsFrFields()
{
    // The names equal the aliases that CumulColumns and the two cumul queries select, because
    // AppendNotCalculatedCumuls copies a query row into this table by field name. A field the
    // query lacks stays empty.
    static const std::vector<TFrMemField> fields = {
        {"PERIOD", TFieldType::ftInteger, 0, ""},
        {"ID", TFieldType::ftInteger, 0, ""},
        {"TP_ID", TFieldType::ftInteger, 0, ""},
        {"BASEVACATIONALLOWANCE", TFieldType::ftFloat, 0, ""},
        {"TOTALVFT", TFieldType::ftFloat, 0, ""},
        {"TOTALSAVINGHOURS", TFieldType::ftFloat, 0, ""},
        {"NETTSETTLEMENTNEXTPERIOD", TFieldType::ftFloat, 0, ""},
        {"ENDYEARSPAYMENT", TFieldType::ftFloat, 0, ""},
        {"TOTALGRANTEDLOAN", TFieldType::ftFloat, 0, ""},
        {"TOTALREDEMPTIONOFLOAN", TFieldType::ftFloat, 0, ""},
        {"C_DAGEN_AANVULLING", TFieldType::ftFloat, 0, ""},
        {"C_SOORT_BEREKENING", TFieldType::ftFloat, 0, ""},
        {"C_AANTAL_DAGEN_SV", TFieldType::ftFloat, 0, ""},
        {"CJOURCPPRIS", TFieldType::ftFloat, 0, ""},
        {"C_AANTALWACHTVORIGJAAR", TFieldType::ftFloat, 0, ""},
        {"C_ZIEK_VORIG_JAAR", TFieldType::ftDateTime, 0, ""},
        {"TAXYEAR", TFieldType::ftInteger, 0, ""},
        {"ISEVALUATED", TFieldType::ftString, 1, ""},
        {"DATATREE", TFieldType::ftMemo, 0, ""},
        {"WageCalculation", TFieldType::ftInteger, 0, ""},
        {"DIFF", TFieldType::ftFloat, 0, ""},
        {"PRECARITE", TFieldType::ftFloat, 0, ""},
        {"HOURSCDD", TFieldType::ftFloat, 0, ""},
        {"BOCAL", TFieldType::ftFloat, 0, ""},
    };
    return fields;
}

// ---- contributions

const char* const GrilleSql = "select lk_funktie_nivo as id, LK_OMSCHRIJVING as description\n"
                              "from tbl_algemeen_funktie_nivo";
// Each of these description queries yields an id column and a description column; the value text
// is cast to an integer so that ids compare as numbers.
const char* const NiveauSql = "select cast(ds_value as integer) as id,ds_description as description from tbl_descriptions\n"
                              "where ds_group=\"NIV\"";
const char* const QualificationSql =
    "select cast(ds_value as integer) as id,ds_description as description from tbl_descriptions\n"
    "where ds_group=\"CLASS\"";
// TotalCotisations locates this by ds_value. It reads ds_project as the institution's id,
// ds_shortdescription as the code and ds_description as the name, and a new contribution row needs
// a non-zero ds_proj_id.
const char* const CotisationDescriptionsSql = "select ds_value,ds_description,ds_project,ds_proj_id,ds_shortdescription\n"
                                              "from tbl_descriptions where ds_group=\"RDD\"\n"
                                              "order by ds_value";
// The id and name columns are the ones TotalCotisations locates and reads to name an institution.
const char* const CotisationInstitutionsSql = "select cn_more_id as id,cn_lastname as name from vw_relation where rel_kind_id=19";

namespace {

// The SEX of the person of the row's tax year (0 when not known); the look-up
// moves only when the year changes.
class TPersonOfYear {
public:
    // Sources must outlive this object. Its datasets are moved by Locate as a side effect of Sex.
    explicit TPersonOfYear(const TCotisationSources& Sources) : FSources(Sources) {}

    // Row must have an integer "_TaxYear" field. Rows of the same year reuse the cached sex, so
    // only a change of year starts a new search, and FLastYear starting at -1 makes the first call
    // search. A year with no tax year or no matching person gives 0, and that 0 is cached like any
    // other result.
    int32_t Sex(db::TDataSet* Row)
    {
        const int32_t year = Row->FieldByName("_TaxYear")->AsInteger();
        if (year != FLastYear) {
            FLastYear = year;
            FSex = 0;
            if (FSources.TaxYears && FSources.TaxYears->Locate("ID", year)) {
                // The tax periods are also positioned on the year for later readers; Sex itself
                // doesn't read them.
                if (FSources.TaxPeriods)
                    FSources.TaxPeriods->Locate("TAXYEAR", year);
                const db::Variant employee = FSources.TaxYears->FieldByName("EMPLOYEE")->AsInteger();
                // The personal data's ID is the contact's; the tax year names
                // the employee's relation, which RelId holds.
                const char* key = FSources.Persons && FSources.Persons->FindField("RelId") ? "RelId" : "ID";
                if (FSources.Persons && FSources.Persons->Locate(key, employee))
                    FSex = FSources.Persons->FieldByName("SEX")->AsInteger();
            }
        }
        return FSex;
    }

private:
    const TCotisationSources& FSources;
    int32_t FLastYear = -1;
    int32_t FSex = 0;
};

// Both helpers rewrite one field of the current record, so the table must already be in edit or
// insert state; TotalCotisations calls Edit before them.
void AddCount(db::TDataSet* Table, const char* Name, int32_t Add)
{
    db::TField* field = Table->FieldByName(Name);
    field->SetAsInteger(field->AsInteger() + Add);
}

void AddAmount(db::TDataSet* Table, const char* Name, double Add)
{
    db::TField* field = Table->FieldByName(Name);
    field->SetAsFloat(field->AsFloat() + Add);
}

}  // namespace

// Walks Rows once and merges each row into Cotisations, keyed on institution, short code,
// contribution id and both rates in thousandths. A key that has a row already gets its amounts
// added and one more person counted by sex. A new key becomes a row only when its description
// exists and has a non-zero ds_proj_id. The index is set even when Rows is null.
void TotalCotisations(db::TDataSet* Rows, const TCotisationSources& Sources, db::TDataSet* Cotisations)
{
    Cotisations->SetIndexFieldNames(CotisationIndexFields);
    if (!Rows)
        return;
    TPersonOfYear person(Sources);
    db::TDataSet* descriptions = Sources.Descriptions;
    for (Rows->First(); !Rows->Eof(); Rows->Next()) {
        const std::string order = Rows->FieldByName("_OrderId")->AsString();
        const double base = Number(Rows, "Base");
        // The untrimmed text is compared with "22090". Its rows keep their base and amounts but
        // get both rates 0, so they fall under rate keys 0 and 0.
        const bool noRates = order == "22090";
        const double taux = noRates ? 0 : Number(Rows, "Taux");
        const double patTaux = noRates ? 0 : Number(Rows, "PatTaux");
        const double enMinus = Number(Rows, "Enminus");
        const double cotPatronal = Number(Rows, "CotPatronal");
        const int32_t sex = person.Sex(Rows);
        // The trimmed order text is the contribution id, used to find the description and as part
        // of the key.
        const int32_t id = rtl::StrToInt(rtl::Trim(order));
        const bool described = descriptions && descriptions->Locate("ds_value", id);
        int32_t institution = 0;
        std::string shortText;
        if (described) {
            db::TField* project = descriptions->FieldByName("ds_project");
            // An empty or null ds_project leaves the institution at 0.
            if (!project->IsNull() && !project->AsString().empty())
                institution = project->AsInteger();
            shortText = descriptions->FieldByName("ds_shortdescription")->AsString();
        }
        // Rates become integers in thousandths for an exact key: a rate of 6.85 gives 6850 and
        // 0.0427 gives 43, so rates that differ by less than that step share one row.
        const auto t1000 = static_cast<int32_t>(AlgRound(taux * 1000, 0));
        const auto p1000 = static_cast<int32_t>(AlgRound(patTaux * 1000, 0));
        // Locate matches the five values in this order to the fields of CotisationIndexFields, so
        // that list must name institution, short code, id, rate and employer rate in the same
        // order.
        if (Cotisations->Locate(CotisationIndexFields, {institution, shortText, id, t1000, p1000})) {
            Cotisations->Edit();
            AddAmount(Cotisations, "COT_BASE", base);
            AddAmount(Cotisations, "COT_SALARIE", enMinus);
            AddAmount(Cotisations, "COT_PATRONAL", cotPatronal);
            AddAmount(Cotisations, "COT_TOTAL", enMinus + cotPatronal);
            // Sex 1 counts as female and 2 as male; 0 adds to neither count but still adds the
            // amounts.
            if (sex == 1)
                AddCount(Cotisations, "COT_FEMALE", 1);
            else if (sex == 2)
                AddCount(Cotisations, "COT_MALE", 1);
            Cotisations->Post();
            continue;
        }
        // Rows without a description, or whose description has ds_proj_id 0, add nothing when
        // their key is new.
        if (!described || descriptions->FieldByName("ds_proj_id")->AsInteger() == 0)
            continue;
        std::string institutionName;
        if (Sources.Institutions && Sources.Institutions->Locate("id", institution))
            institutionName = Sources.Institutions->FieldByName("name")->AsString();
        Cotisations->Append();
        Cotisations->FieldByName("COT_ORG")->SetAsInteger(institution);
        Cotisations->FieldByName("COT_ORGDESCRIPTION")->SetAsString(institutionName);
        Cotisations->FieldByName("COT_ID")->SetAsInteger(id);
        Cotisations->FieldByName("COT_CODETYPES")->SetAsString(shortText);
        Cotisations->FieldByName("COT_TAUX1000")->SetAsInteger(t1000);
        Cotisations->FieldByName("COT_PATTAUX1000")->SetAsInteger(p1000);
        Cotisations->FieldByName("COT_TAUX")->SetAsFloat(taux);
        Cotisations->FieldByName("COT_PATTAUX")->SetAsFloat(patTaux);
        Cotisations->FieldByName("COT_TAUXTOTAL")->SetAsFloat(taux + patTaux);
        Cotisations->FieldByName("COT_DESCRIPTION")->SetAsString(descriptions->FieldByName("ds_description")->AsString());
        Cotisations->FieldByName("COT_BASE")->SetAsFloat(base);
        Cotisations->FieldByName("COT_SALARIE")->SetAsFloat(enMinus);
        Cotisations->FieldByName("COT_PATRONAL")->SetAsFloat(cotPatronal);
        Cotisations->FieldByName("COT_TOTAL")->SetAsFloat(enMinus + cotPatronal);
        // A new row starts with a count of one in the column of the person's sex and zero in the
        // other.
        Cotisations->FieldByName("COT_MALE")->SetAsInteger(sex == 2 ? 1 : 0);
        Cotisations->FieldByName("COT_FEMALE")->SetAsInteger(sex == 1 ? 1 : 0);
        // Every row made by one call gets Sources.Period. SaveCotisations later clears the stored
        // rows of the period found in the first row.
        Cotisations->FieldByName("COT_PERIODE")->SetAsInteger(Sources.Period);
        // A fixed number: stored rows and the summary's grouping rely on it.
        Cotisations->FieldByName("COT_ANNEE")->SetAsInteger(2006);
        Cotisations->Post();
    }
}

// Sums the stored rows of periods PeriodFrom through PeriodUntil, both included, grouped by
// institution, code, description and year. Rates take the largest value of the group while the
// thousandths columns are summed, and cot_id is the group's largest id.
std::string CotisationsSummarySql(int32_t PeriodFrom, int32_t PeriodUntil)
{
    return "select max(cot_id) as cot_id,cot_org,cot_orgdescription,cot_codetypes,cot_description,cot_annee,\n"
           "max(cot_taux) as cot_taux,max(cot_pattaux) as cot_pattaux,max(cot_tauxtotal) as cot_tauxtotal,\n"
           "sum(cot_taux1000) as cot_taux1000,sum(cot_pattaux1000) as cot_pattaux1000,sum(cot_base) as cot_base,\n"
           "sum(cot_salarie) as cot_salarie,sum(cot_patronal) as cot_patronal,sum(cot_total) as cot_total,\n"
           "sum(cot_male) as cot_male,sum(cot_female) as cot_female from tbl_cotisation where cot_periode>=" +
           std::to_string(PeriodFrom) + "\nand cot_periode<=" + std::to_string(PeriodUntil) +
           "\ngroup by cot_org,cot_orgdescription,cot_codetypes,cot_description,cot_annee";
}

namespace {

// The stored value of a field: NULL for 0 and for an empty text.
db::Variant StoredValue(db::TField* Field)
{
    // Integer and text fields are stored as NULL instead of 0 or an empty text. Floats are rounded
    // to two decimals and kept even when 0, so 0.004 is stored as 0.
    if (Field->IsNull())
        return {};
    switch (Field->DataType()) {
    case TFieldType::ftInteger: {
        const int32_t n = Field->AsInteger();
        return n == 0 ? db::Variant() : db::Variant(n);
    }
    case TFieldType::ftFloat: return db::Variant(AlgRound(Field->AsFloat(), 2));
    default: {
        const std::string text = Field->AsString();
        return text.empty() ? db::Variant() : db::Variant(text);
    }
    }
}

}  // namespace

// Replaces the stored rows of a period by the rows of Cotisations. A null, closed or empty dataset
// changes nothing, and an unknown connection name throws before any change. The cursor ends after
// the last row.
void SaveCotisations(db::TDataSet* Cotisations, const std::string& DatabaseName)
{
    if (!Cotisations || !Cotisations->Active())
        return;
    Cotisations->First();
    if (Cotisations->Eof())
        return;
    TUniKvConnection* connection = FindKvConnection(DatabaseName);
    if (!connection)
        throw rtl::Exception("No connection " + DatabaseName);
    // These names must follow the order of the insert's parameters from :ORG to :ANNEE. COT_ID is
    // left out because GEN_ID on GN_COTISATION supplies it, so the dataset's own ids are not
    // stored.
    static const char* const columns[] = {"COT_ORG",       "COT_ORGDESCRIPTION", "COT_CODETYPES", "COT_TAUX1000",
                                          "COT_PATTAUX1000", "COT_DESCRIPTION",  "COT_TAUX",      "COT_PATTAUX",
                                          "COT_TAUXTOTAL", "COT_BASE",           "COT_SALARIE",   "COT_PATRONAL",
                                          "COT_TOTAL",     "COT_MALE",           "COT_FEMALE",    "COT_PERIODE",
                                          "COT_ANNEE"};
    const std::string insert =
        "insert into tbl_cotisation (COT_ID,COT_ORG,COT_ORGDESCRIPTION,COT_CODETYPES,COT_TAUX1000,COT_PATTAUX1000,"
        "COT_DESCRIPTION,COT_TAUX,COT_PATTAUX,COT_TAUXTOTAL,COT_BASE,COT_SALARIE,COT_PATRONAL,COT_TOTAL,COT_MALE,"
        "COT_FEMALE,COT_PERIODE,COT_ANNEE) values (GEN_ID(GN_COTISATION,1),:ORG,:ORGDESCRIPTION,:CODETYPES,:TAUX1000,"
        ":PATTAUX1000,:DESCRIPTION,:TAUX,:PATTAUX,:TAUXTOTAL,:BASE,:SALARIE,:PATRONAL,:TOTAL,:MALE,:FEMALE,:PERIODE,"
        ":ANNEE)";
    // A transaction already running belongs to the caller, which commits or rolls it back. Only a
    // transaction started here is ended here; on any error it is rolled back before the error is
    // rethrown, so the delete and the inserts are kept together or dropped together.
    const bool own = !connection->InTransaction();
    if (own)
        connection->StartTransaction();
    try {
        // Only the period of the first row is cleared; rows of other periods are inserted without
        // removing what is stored for those periods.
        connection->ExecSQL("delete from tbl_cotisation where cot_periode=:PERIODE",
                            {StoredValue(Cotisations->FieldByName("COT_PERIODE"))});
        for (; !Cotisations->Eof(); Cotisations->Next()) {
            std::vector<db::Variant> values;
            for (const char* column : columns)
                values.push_back(StoredValue(Cotisations->FieldByName(column)));
            connection->ExecSQL(insert, values);
        }
        if (own)
            connection->Commit();
    } catch (...) {
        if (own)
            connection->Rollback();
        throw;
    }
}

// ---- allowances

namespace {

// One allowance query. Add is added to the allowance code to form OrderId, Qualified picks the SQL
// form with table aliases, Where is the closing where clause and Column is the "Taxes" column that
// MergeAllowances fills with the amount.
struct TAllowanceQuery {
    int32_t Add;
    bool Qualified;
    const char* Where;
    const char* Column;
};

// Allowance indexes this from 1. A query's position here is also its position in the list given to
// MergeAllowances, which writes the amount of query i into the Column of entry i+1.
const TAllowanceQuery AllowanceQueries[AllowanceQueryCount] = {
    {400, true, "where bverg.vg_is_vergoeding_of_inhouding=1 and bverg.vg_kode_berekening in (1,3)", "EnPLus"},
    {490, true, "where bverg.vg_is_vergoeding_of_inhouding=1 and bverg.vg_kode_berekening in (8)", "EnPLus"},
    {491, false, "where vg_is_vergoeding_of_inhouding=1 and vg_kode_berekening in (11)", "EnPLus"},
    {400, false, "where vg_is_vergoeding_of_inhouding=2 and vg_kode_berekening in (1,3)", "EnMinus"},
    {50000, false, "where (vg_is_vergoeding_of_inhouding=1) and (vg_kode_berekening in (5,6))", "EnPLus"},
    {50000, false, "where (vg_is_vergoeding_of_inhouding=2) and (vg_kode_berekening in (5,6))", "EnMinus"},
};

// An index outside 1..AllowanceQueryCount throws instead of reading past the table.
const TAllowanceQuery& Allowance(int32_t Index)
{
    if (Index < 1 || Index > AllowanceQueryCount)
        throw rtl::Exception("No allowance query " + std::to_string(Index));
    return AllowanceQueries[Index - 1];
}

}  // namespace

const char* AllowanceColumn(int32_t Index)
{
    return Allowance(Index).Column;
}

// Builds one allowance kind's query, summing amounts per tax year, code and description; OrderId
// is the code plus the entry's Add, e.g. code 12 under entry 1 gives 412. Rows come ordered by tax
// year and then code, the order MergeAllowances relies on.
std::string AllowanceQuerySql(int32_t Index, const std::optional<std::string>& EmployeeIds,
                              std::optional<int32_t> Period)
{
    const TAllowanceQuery& q = Allowance(Index);
    const std::string add = std::to_string(q.Add);
    std::string sql;
    if (q.Qualified)
        sql = "select tp.tp_tax_year as taxyear,hverg.pv_kode_vergoeding+" + add +
              " as OrderId,\n"
              "sum(hverg.pv_bedrag) as amount,bverg.vg_kode_berekening as kode,\n"
              "bverg.vg_omschrijving as DescriptionId,\"T\" as IsVisible,\n"
              "null as PatTaux,null as Taux,null as CotPatronal\n"
              "from tbl_hulp_vergoedingen hverg\n"
              "inner join tbl_bao_vergoedingen bverg on (bverg.vg_kode_vergoeding=hverg.pv_kode_vergoeding)\n"
              "inner join tbl_tax_years ty on (ty.ty_employee=hverg.pv_rel_id)\n"
              "inner join tbl_tax_periods tp on (tp.tp_tax_year=ty.ty_id)\n"
              "and (tp.tp_wage_period=hverg.pv_periodenummer)\n";
    else
        sql = "select tp_tax_year as taxyear,pv_kode_vergoeding+" + add +
              " as OrderId,\n"
              "sum(pv_bedrag) as amount,vg_kode_berekening as kode,\n"
              "vg_omschrijving as DescriptionId,\"T\" as IsVisible,\n"
              "null as PatTaux,null as Taux,null as CotPatronal\n"
              "from tbl_hulp_vergoedingen\n"
              "inner join tbl_bao_vergoedingen on (vg_kode_vergoeding=pv_kode_vergoeding)\n"
              "inner join tbl_tax_years on (ty_employee=pv_rel_id)\n"
              "inner join tbl_tax_periods on (tp_tax_year=ty_id)\n"
              "and (tp_wage_period=pv_periodenummer)\n";
    // The qualified SQL names its tables hverg and bverg, so the optional conditions must use the
    // same prefix.
    const std::string prefix = q.Qualified ? "hverg." : "";
    if (EmployeeIds)
        sql += "and " + IdCondition(prefix + "pv_rel_id", *EmployeeIds) + "\n";
    // The period condition is added to the conditions of the last join, ahead of the entry's where
    // clause.
    if (Period)
        sql += " and " + prefix + "pv_periodenummer=" + std::to_string(*Period) + "\n";
    sql += std::string(q.Where) + "\n";
    if (q.Qualified)
        sql += "group by tp.tp_tax_year ,hverg.pv_kode_vergoeding, bverg.vg_kode_berekening, bverg.vg_omschrijving \n"
               "order by tp.tp_tax_year,pv_kode_vergoeding";
    else
        sql += "group by tp_tax_year ,pv_kode_vergoeding, vg_kode_berekening, vg_omschrijving \n"
               "order by tp_tax_year,pv_kode_vergoeding";
    return sql;
}

// Weaves the rows of the allowance queries into Taxes, which is ordered by tax year and then order
// id. A query row is inserted at a Taxes row of its year once that row's order id is not below its
// own, at most one row per query for each Taxes row visited. Rows whose order id is above all of
// their year go after the year's last row. Nothing happens when no active query has rows, and
// Taxes ends on its first row.
void MergeAllowances(db::TDataSet* Taxes, const std::vector<db::TDataSet*>& Queries,
                     const std::function<void(const std::string&)>& Log)
{
    bool anyRows = false;
    for (db::TDataSet* query : Queries)
        if (query && query->Active()) {
            query->First();
            anyRows = anyRows || !query->Eof();
        }
    if (!anyRows)
        return;
    // A query takes part while it has rows left.
    std::vector<bool> open(Queries.size());
    for (size_t i = 0; i < Queries.size(); ++i)
        open[i] = Queries[i] && Queries[i]->Active() && !Queries[i]->Eof();
    auto anyOpen = [&] {
        for (bool o : open)
            if (o)
                return true;
        return false;
    };
    // Fills the row being inserted or appended from the current row of query Index, posts it and
    // moves that query on; the caller must have called Insert or Append. The order id is written
    // as its rounded integer text, e.g. 412.0 becomes "412".
    auto insertRow = [&](size_t Index) {
        db::TDataSet* a = Queries[Index];
        Taxes->FieldByName("_OrderId")
            ->SetAsString(std::to_string(std::llround(a->FieldByName("OrderId")->AsFloat())));
        Taxes->FieldByName("_DescriptionId")->SetAsString(a->FieldByName("DescriptionId")->AsString());
        Taxes->FieldByName("_TaxYear")->SetAsString(a->FieldByName("TaxYear")->AsString());
        Taxes->FieldByName(AllowanceColumn(static_cast<int32_t>(Index) + 1))
            ->SetAsFloat(a->FieldByName("Amount")->AsFloat());
        Taxes->Post();
        a->Next();
        open[Index] = !a->Eof();
    };
    Taxes->First();
    // The loop stops once every query is used up or Taxes ends, so query rows of years after the
    // last Taxes year are never placed.
    while (!Taxes->Eof() && anyOpen()) {
        const std::string year = Taxes->FieldByName("_TaxYear")->AsString();
        for (size_t i = 0; i < Queries.size(); ++i) {
            if (!open[i])
                continue;
            db::TDataSet* a = Queries[i];
            // Both are ordered by tax year: a row of a year before this one
            // has no "Taxes" row to join and would hold up the rows after it.
            while (open[i] && a->FieldByName("TaxYear")->AsFloat() < Taxes->FieldByName("_TaxYear")->AsFloat()) {
                a->Next();
                open[i] = !a->Eof();
            }
            // A query row of a later year stays where it is until the Taxes rows of that year are
            // reached.
            if (!open[i] || Taxes->FieldByName("_TaxYear")->AsString() != a->FieldByName("TaxYear")->AsString())
                continue;
            const auto oa = static_cast<int64_t>(std::llround(a->FieldByName("OrderId")->AsFloat()));
            const auto ot = static_cast<int64_t>(std::llround(Taxes->FieldByName("_OrderId")->AsFloat()));
            // Log gets both order ids, the Taxes one first, each right-aligned in six characters.
            if (Log)
                Log(rtl::Format("%6d - %6d", {ot, oa}));
            // A query row with a higher order id than this Taxes row waits for a later row of the
            // year: a Taxes row of 300 lets a query row of 412 pass.
            if (ot < oa)
                continue;
            Taxes->Insert();
            insertRow(i);
        }
        Taxes->Next();
        // Only a move to a new year, or to the end of Taxes, lets the finished year's remaining
        // query rows in.
        if (!Taxes->Eof() && Taxes->FieldByName("_TaxYear")->AsString() == year)
            continue;
        // After the last row of its year: the rows of that year whose order is
        // beyond every "Taxes" row of the year follow it.
        for (size_t i = 0; i < Queries.size(); ++i)
            while (open[i] && Queries[i]->FieldByName("TaxYear")->AsString() == year) {
                // At the end of Taxes the rows are appended; otherwise they are inserted at the
                // current row, the first of the next year.
                if (Taxes->Eof())
                    Taxes->Append();
                else
                    Taxes->Insert();
                insertRow(i);
                Taxes->Next();
            }
    }
    Taxes->First();
}

// ---- cumulative counters

namespace {

// This is the shared start of both cumul select lists. It ends with a comma, so each query appends
// the remaining columns and its from clause. The counters start at 0.00, and FillCumulCounters
// overwrites them only for rows that carry a data tree.
const char* const CumulColumns = "select tp.tp_wage_period as period,\n"
                                 "ty_employee as id,\n"
                                 "tp_id as tp_id,\n"
                                 "0.00 as BaseVacationAllowance,\n"
                                 "0.00 as TotalVFT,\n"
                                 "0.00 as TotalSavingHours ,\n"
                                 "0.00 as NettSettlementNextPeriod,\n"
                                 "0.00 as EndYearsPayment,\n"
                                 "0.00 as TotalGrantedLoan,\n"
                                 "0.00 as TotalRedemptionOfLoan,\n"
                                 "0.00 as C_DAGEN_AANVULLING,\n"
                                 "0.00 as C_SOORT_BEREKENING, \n"
                                 "0.00 as C_AANTAL_DAGEN_SV, \n"
                                 "0.00 as CJOURCPPRIS,\n"
                                 "0.00 as C_AANTALWACHTVORIGJAAR,\n"
                                 "0.00 as C_ZIEK_VORIG_JAAR,\n"
                                 "ty_id as taxyear,\n"
                                 "we_wage_calculation as WageCalculation,\n"
                                 "tp_is_evaluated as isevaluated,\n";

std::string EmployeeWhere(const std::optional<std::string>& EmployeeIds)
{
    return EmployeeIds ? "\n WHERE " + IdCondition("ty_employee", *EmployeeIds) : std::string();
}

}  // namespace

// Selects every evaluated tax period and every period 0, each with its data tree. It covers the
// employees of EmployeeIds, or all employees when EmployeeIds is absent.
std::string CumulsFrSql(const std::optional<std::string>& EmployeeIds)
{
    return std::string(CumulColumns) +
           "0.00 as Precarite,\n0.00 as Diff,\n0.00 as HOURSCDD,\n0.00 as Bocal,\n"
           "tp.tp_data_tree as datatree from tbl_tax_periods tp \n"
           "inner join tbl_tax_years ty on (tp.tp_tax_year=ty.ty_id) \n"
           "and ((tp_is_evaluated=\"T\") or (tp_wage_period=0)) \n"
           "inner join tbl_werknemer_loontechnisch on (we_rel_id=ty_employee)" +
           EmployeeWhere(EmployeeIds);
}

// Selects the 'F' rows of the first period above 0 for each employee whose periods above 0 all
// hold 'F'. The having clause relies on 'F' sorting below 'T': a single evaluated period makes the
// maximum 'T' and drops the employee.
std::string CumulsFrNotCalculatedSql(const std::optional<std::string>& EmployeeIds)
{
    return std::string(CumulColumns) +
           "0.00 as Precarite,\n0.00 as Diff,\n0.00 as HOURSCDD,\n0.00 as Bocal,\n"
           "tp.tp_data_tree as datatree\n"
           "from tbl_tax_periods tp\n"
           "inner join tbl_tax_years ty on (tp.tp_tax_year=ty.ty_id)\n"
           "and ((tp_is_evaluated='F') or (tp_wage_period=0))\n"
           "inner join tbl_werknemer_loontechnisch on (ty_employee=we_rel_id)\n"
           "inner join\n"
           "(\n"
           "select min(tp.tp_wage_period) as period,\n"
           "ty_employee as id\n"
           "from tbl_tax_periods tp\n"
           "inner join tbl_tax_years ty on (tp.tp_tax_year=ty.ty_id) \n"
           "inner join tbl_werknemer_loontechnisch on (ty_employee=we_rel_id)\n"
           "WHERE (tp_wage_period>0)\n"
           "GROUP BY ty_employee\n"
           "having max(tp_is_evaluated) = 'F'\n"
           ") as i\n"
           "on tp.tp_wage_period = i.period\n"
           "and ty_employee= i.id" +
           EmployeeWhere(EmployeeIds);
}

// Evaluates the counters of every row that has a data tree and writes them rounded to two
// decimals. Progress is asked before each row; a false answer returns false at once and leaves the
// rows done so far filled. Rows with a null or empty DATATREE keep the values their query gave
// them.
bool FillCumulCounters(db::TDataSet* Cumuls, const TCumulEvaluator& Evaluate, const std::function<bool()>& Progress)
{
    struct TCounter {
        const char* Field;
        const char* Expression;
        // When Evaluate finds no value, the field is set to 0 unless KeepWhenAbsent is set, in
        // which case it keeps its earlier value; BOCAL is the only counter set so.
        bool KeepWhenAbsent;
    };
    static const TCounter counters[] = {
        {"BASEVACATIONALLOWANCE", "DataTree.Calculation.Cumuls.CMontantAquis", false},
        {"TOTALVFT", "DataTree.Calculation.Cumuls.CJourAquis", false},
        {"CJOURCPPRIS", "DataTree.Calculation.Cumuls.CJourCPPris", false},
        {"ENDYEARSPAYMENT", "DataTree.Calculation.Cumuls.CJourRest", false},
        {"TOTALSAVINGHOURS", "DataTree.Calculation.Cumuls.CMontantRestant", false},
        {"DIFF", "DataTree.Calculation.Cumuls.CDiff", false},
        {"BOCAL", "DataTree.Calculation.Cumuls.CBocal", true},
        {"PRECARITE", "DataTree.Calculation.Cumuls.CBasePrecarite", false},
        {"TOTALGRANTEDLOAN", "DataTree.Calculation.Cumuls.CPretTotal", false},
        {"TOTALREDEMPTIONOFLOAN", "DataTree.Calculation.Cumuls.CPretTotalRetenu", false},
        {"HOURSCDD", "DataTree.Calculation.Cumuls.CHeuresCDD", false},
    };
    for (Cumuls->First(); !Cumuls->Eof(); Cumuls->Next()) {
        if (Progress && !Progress())
            return false;
        db::TField* tree = Cumuls->FieldByName("DATATREE");
        if (tree->IsNull() || tree->AsString().empty())
            continue;
        Cumuls->Edit();
        for (const TCounter& c : counters) {
            // Evaluate receives the dataset positioned on the current row, together with a path
            // into that row's data tree.
            const std::optional<double> value = Evaluate(Cumuls, c.Expression);
            if (value)
                Cumuls->FieldByName(c.Field)->SetAsFloat(AlgRound(*value, 2));
            else if (!c.KeepWhenAbsent)
                Cumuls->FieldByName(c.Field)->SetAsFloat(0);
        }
        Cumuls->Post();
    }
    return true;
}

// Appends a copy of each row of NotCalculated to Cumuls, matching fields by name. Target fields
// the source lacks stay empty, and source fields without a target are dropped. Cumuls is left
// indexed on ID and PERIOD.
void AppendNotCalculatedCumuls(db::TDataSet* NotCalculated, db::TMemDataSet* Cumuls)
{
    for (NotCalculated->First(); !NotCalculated->Eof(); NotCalculated->Next()) {
        Cumuls->Append();
        for (int32_t i = 0; i < Cumuls->Fields()->Count(); ++i) {
            db::TField* target = Cumuls->Fields()->Fields(i);
            if (db::TField* source = NotCalculated->FindField(target->FieldName()))
                target->SetAsVariant(source->AsVariant());
        }
        Cumuls->Post();
    }
    Cumuls->SetIndexFieldNames("ID;PERIOD");
}

namespace {

// A query on DatabaseName with Sql, open.
rtl::Owned<TUniKvQuery> OpenQuery(const std::string& DatabaseName, const std::string& Sql)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DatabaseName));
    query->SQL()->SetText(Sql);
    query->Open();
    return query;
}

}  // namespace

// Loads the evaluated periods and fills their counters from the data trees. Then it appends the
// employees without evaluated periods, whose counters stay as their query selected them. It
// returns false only when Progress cancels, and in that case the not-calculated rows are not
// added.
bool LoadCumulDataFr(db::TMemDataSet* Cumuls, const std::string& DatabaseName,
                     const std::optional<std::string>& EmployeeIds, const TCumulEvaluator& Evaluate,
                     const std::function<bool()>& Progress)
{
    {
        // The evaluated query is freed at the end of this block, before the counter pass.
        rtl::Owned<TUniKvQuery> evaluated = OpenQuery(DatabaseName, CumulsFrSql(EmployeeIds));
        // The index is cleared before the load and again after it, because
        // AppendNotCalculatedCumuls leaves Cumuls indexed on ID and PERIOD; the counter pass then
        // walks the rows in load order.
        Cumuls->SetIndexFieldNames("");
        AppendNotCalculatedCumuls(evaluated.Get(), Cumuls);
        Cumuls->SetIndexFieldNames("");
    }
    if (!FillCumulCounters(Cumuls, Evaluate, Progress))
        return false;
    rtl::Owned<TUniKvQuery> notCalculated = OpenQuery(DatabaseName, CumulsFrNotCalculatedSql(EmployeeIds));
    // This runs after the counter pass, so these rows are never evaluated; it leaves the final
    // index on ID and PERIOD.
    AppendNotCalculatedCumuls(notCalculated.Get(), Cumuls);
    Cumuls->First();
    return true;
}

// ---- attestations

const std::vector<std::string>& InstitutionNames()
{
    static const std::vector<std::string> names = {"ASSEDIC", "URSSAF", "APE", "SIRET", "OPCA"};
    return names;
}

// Any name not in InstitutionNames throws before SQL is built, so only listed names are put into
// the text. The name is compared with the upper-cased contact last name, so it must be in capitals
// as listed.
std::string InstitutionSql(const std::string& Name)
{
    bool known = false;
    for (const std::string& n : InstitutionNames())
        known = known || n == Name;
    if (!known)
        throw rtl::Exception("No institution " + Name);
    std::string sql = "SELECT aw_street STREET,aw_zipcode ZIPCODE,aw_city CITY, com_number NUMBER\n"
                      "FROM\n"
                      "tbl_relations r inner join TBL_CONTACTS c on r.REL_NAME_ID = c.CN_ID\n"
                      "left join tbl_adres_contact ac on r.rel_id = ac.AC_NAME_ID\n"
                      "left join tbl_adr_city acy on ac.AC_AW_ID = acy.AW_ID\n"
                      "left join tbl_comm_relatie cr on r.REL_ID = cr.RC_NAME_ID\n"
                      "left join tbl_communicatie cm on cr.RC_COM_ID=cm.COM_ID\n"
                      "where upper(cn_lastname) = \"" +
                      Name + "\"";
    // Every institution except OPCA is limited to one kind of communication. OPCA keeps all of its
    // joined rows, including those the left joins leave without a communication.
    if (Name != "OPCA")
        sql += "\nand cm.COM_KIND_ID = \"50\"";
    return sql;
}

// Joins each notice row to the out-of-service view on the employee. OutOfService restricts the
// rows by employee number; without it every row is returned.
std::string PreavisSql(const std::optional<std::string>& OutOfService)
{
    std::string sql = "select VW_OUTOFSERVICE.EMPLOYEENBR, TBL_FR_PREAVIS.* from TBL_FR_PREAVIS\n"
                      "inner join VW_OUTOFSERVICE on EMPLOYEEID = FRP_REL_ID";
    if (OutOfService)
        sql += "\nwhere " + IdCondition("EMPLOYEENBR", *OutOfService);
    return sql;
}

// Keeps only primes paid before the out-of-service date, ordered per employee by start date.
std::string The13MonthSql(const std::optional<std::string>& OutOfService)
{
    std::string sql = "select v.EMPLOYEENBR, op.*\n"
                      "from TBL_OTHER_PRIMES op\n"
                      "inner join VW_OUTOFSERVICE v on op.OP_REL_ID = v.EMPLOYEEID\n"
                      "where v.OUT_OF_SERVICE_DATE > op.OP_PAY_DATE";
    if (OutOfService)
        sql += "\nand " + IdCondition("v.EMPLOYEENBR", *OutOfService);
    return sql + "\norder by op.OP_REL_ID, op.OP_START_DATE";
}

// Keeps the salary components of periods before the out-of-service period in the same year, and
// every component of an earlier year, ordered per employee by start date.
std::string Last12MonthsSql(const std::optional<std::string>& OutOfService)
{
    // The two alternatives are bracketed together so that the employee
    // condition restricts both.
    std::string sql = "select v.EMPLOYEENBR, sc.*\n"
                      "from TBL_SALARY_COMPONENTS sc\n"
                      "inner join VW_OUTOFSERVICE v on sc.SC_REL_ID = v.EMPLOYEEID\n"
                      "where (((v.PERIOD > sc.SC_PERIOD_NUMBER) and\n"
                      "extract(year from v.OUT_OF_SERVICE_DATE) = extract(year from sc.SC_START_DATE ))\n"
                      "or extract(year from v.OUT_OF_SERVICE_DATE) > extract(year from sc.SC_START_DATE ))";
    if (OutOfService)
        sql += "\nand " + IdCondition("v.EMPLOYEENBR", *OutOfService);
    return sql + "\norder by sc.SC_REL_ID, sc.SC_START_DATE";
}

namespace {

// A selection of illness cases wins over one of employees; with neither, no where clause is added
// and all cases are read. The text ends with a line break so the order clause can follow.
std::string IllnessWhere(const TIllnessSelection& Selection)
{
    if (Selection.IllnessCases)
        return "where " + IdCondition("v.ILLNESSCASEID", *Selection.IllnessCases) + "\n";
    if (Selection.EmployeeIds)
        return "where " + IdCondition("v.EMPLOYEEID", *Selection.EmployeeIds) + "\n";
    return {};
}

}  // namespace

// Reads the details of the illness cases of kind Kind, ordered by case and then employee.
// FillIllFinancialDetails and FillIllRegularisation walk these rows as the list of cases and read
// ILLNESSCASEID, EMPLOYEEID and DATEFROM.
std::string IllDetailsSql(int32_t Kind, const TIllnessSelection& Selection)
{
    return "select\n"
           "v.ILLNESSCASEID,\n"
           "v.EMPLOYEEID,\n"
           "fid.FID_LAST_WORKED_DAY as DERNIER_JOUR_TRAVAIL,\n"
           "d.DS_DESCRIPTION as SITUATION_DATE_ARRET,\n"
           "fid.FID_REPRISE_PARTIAL as REPRISE_PARTIAL,\n"
           "fid.FID_NONREPRISE_JOUR as NON_REPRIS_JOUR,\n"
           "fid.FID_GENERAL_CASE as CAS_GENERAL,\n"
           "fid.FID_GC_MONTANT as MONTANT_CAS_GEN,\n"
           "fid.FID_GC_MORE200HRS as PLUS200HRS_CAS_GEN,\n"
           "fid.FID_PARTICULAR_CASE as CAS_PARTICULIER,\n"
           "fid.FID_PC_MONTANT as MONTANT_CAS_PART,\n"
           "fid.FID_PC_MORE800HRS as PLUS800HR_CAS_PART,\n"
           "fid.FID_CASE_DATE_FROM as PERIODE_DU_CASE,\n"
           "fid.FID_CASE_DATE_TO as PERIODE_AU_CASE,\n"
           "v.DATEFROM,\n"
           "v.DATETO,\n"
           "fid.FID_FIRST_WORK_DAY as DateReprise\n"
           "from TBL_FR_ILL_DETAILS fid inner join\n"
           "VW_ILLNESS_CASES v on (fid.FID_ZG_ID =v.ILLNESSCASEID) and (v.ILLNESKIND=" +
           std::to_string(Kind) +
           ")\n"
           "left join TBL_DESCRIPTIONS d on (fid.FID_STATE_BEFORE_ILL = d.DS_VALUE)\n"
           "and (d.DS_GROUP=\"SBI\")\n" +
           IllnessWhere(Selection) + "order by v.ILLNESSCASEID,v.EMPLOYEEID";
}

// Periods come newest first within a case, and FillIllFinancialDetails copies them in that order.
std::string IllFinancialSql(const TIllnessSelection& Selection)
{
    return "select\n"
           "v.ILLNESSCASEID,\n"
           "v.EMPLOYEEID,\n"
           "ifd.IFD_PERIOD    as PERIODE,\n"
           "ifd.IFD_DATE_FROM as PERIODE_DU,\n"
           "ifd.IFD_DATE_TO as PERIODE_AU,\n"
           "ifd.IFD_BASE_INSURANCE as MONTANT_SALAIRE,\n"
           "d.DS_SHORTDESCRIPTION as MOTIF_ABSENCE,\n"
           "ifd.IFD_WORKED_HOURS   as HRS_EFFECTUEES,\n"
           "ifd.IFD_CONTRACT_HOURS as HRS_CONTRACT,\n"
           "ifd.IFD_WAGE_VALUE     as SALAIRE_RETABLI\n"
           "from TBL_ILL_FINANCIAL_DETAILS ifd\n"
           "inner join VW_ILLNESS_CASES v on (ifd.IFD_REL_ID = v.EMPLOYEEID)\n"
           "and (ifd.IFD_ILLNESCASE = v.ILLNESSCASEID)\n"
           "left join TBL_STRING_DESCRIPTIONS d on (ifd.IFD_ABSENCE_REASON = d.DS_VALUE)\n"
           "and (ds_group=\"ILLREASABS\")\n" +
           IllnessWhere(Selection) + "order by v.ILLNESSCASEID,v.EMPLOYEEID,ifd.IFD_PERIOD Desc";
}

// Regularisations come in order of start date within a case, so when two fall into the same part
// of a case row, the later one is written last.
std::string IllRegularisationSql(const TIllnessSelection& Selection)
{
    return "select\n"
           "v.ILLNESSCASEID,\n"
           "v.EMPLOYEEID,\n"
           "ir.IR_DATE_FROM as REGULARISATION_DATE_DU,\n"
           "ir.IR_DATE_TO as REGULARISATION_DATE_AU,\n"
           "ir.IR_REG_AMOUNT as REGULARISATION_DATE_MONTANT\n"
           "from TBL_ILL_REGULARISATION ir\n"
           "inner join VW_ILLNESS_CASES v on ir.IR_REL_ID = v.EMPLOYEEID\n"
           "and (ir.IR_ILLNESCASE = v.ILLNESSCASEID)\n" +
           IllnessWhere(Selection) + "order by v.ILLNESSCASEID,v.EMPLOYEEID,ir.IR_DATE_FROM";
}

namespace {

// Each case gets this many rows in the financial and regularisation tables; a case with fewer is
// padded with rows holding only its ids.
constexpr int32_t IllnessRows = 12;

int32_t YearOf(double Date)
{
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(Date, y, m, d);
    return y;
}

// The first day of the month Months months before Date's month.
double MonthStart(double Date, int32_t MonthsBefore)
{
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(Date, y, m, d);
    // Months are counted from year 0 so that stepping back crosses years: month 2 of year Y less 3
    // months gives 12Y + 1 - 3 = 12(Y-1) + 10, the first of month 11 of year Y-1.
    int32_t months = y * 12 + (m - 1) - MonthsBefore;
    return rtl::EncodeDate(months / 12, months % 12 + 1, 1);
}

// Appends a row with only the case's ids (and the extra integer Id when given).
void AppendEmptyCaseRow(db::TDataSet* Table, db::TDataSet* Case, const char* IdField, int32_t Id)
{
    // When IdField is not null it receives Id; FillIllRegularisation passes none.
    Table->Append();
    if (IdField)
        Table->FieldByName(IdField)->SetAsInteger(Id);
    Table->FieldByName("ILLNESSCASEID")->SetAsInteger(Case->FieldByName("ILLNESSCASEID")->AsInteger());
    Table->FieldByName("EMPLOYEEID")->SetAsInteger(Case->FieldByName("EMPLOYEEID")->AsInteger());
    Table->Post();
}

// Each name must exist in both datasets. Values are copied as variants, nulls included.
void CopyByName(db::TDataSet* Source, db::TDataSet* Target, const char* const* Names, size_t Count)
{
    for (size_t i = 0; i < Count; ++i)
        Target->FieldByName(Names[i])->SetAsVariant(Source->FieldByName(Names[i])->AsVariant());
}

}  // namespace

// For each case, copies the financial rows whose period starts in the three calendar months before
// the case's start month, then pads the case to 12 rows; more than 12 matching rows are all kept.
// ID counts on from 1 across all cases. Financial is scanned from its start for every case, so its
// order holds within a case.
void FillIllFinancialDetails(db::TDataSet* Cases, db::TDataSet* Financial, db::TDataSet* Table)
{
    static const char* const columns[] = {"ILLNESSCASEID", "EMPLOYEEID",     "PERIODE",        "PERIODE_DU",
                                          "PERIODE_AU",    "MONTANT_SALAIRE", "MOTIF_ABSENCE", "HRS_EFFECTUEES",
                                          "HRS_CONTRACT",  "SALAIRE_RETABLI"};
    int32_t rowId = 1;
    for (Cases->First(); !Cases->Eof(); Cases->Next()) {
        const int32_t caseId = Cases->FieldByName("ILLNESSCASEID")->AsInteger();
        const double dateFrom = Cases->FieldByName("DATEFROM")->AsDateTime();
        const double start = MonthStart(dateFrom, 3);
        // This is the day before the first of the case's month. Together with the start three
        // months earlier, the window covers exactly three whole months, whatever day the case
        // starts.
        const double last = MonthStart(dateFrom, 0) - 1;
        int32_t rows = 0;
        for (Financial->First(); !Financial->Eof(); Financial->Next()) {
            if (Financial->FieldByName("ILLNESSCASEID")->AsInteger() != caseId)
                continue;
            db::TField* from = Financial->FieldByName("PERIODE_DU");
            // A financial row without a start date falls in no window.
            if (from->IsNull() || from->AsDateTime() < start || from->AsDateTime() > last)
                continue;
            Table->Append();
            Table->FieldByName("ID")->SetAsInteger(rowId++);
            CopyByName(Financial, Table, columns, std::size(columns));
            Table->Post();
            ++rows;
        }
        for (; rows < IllnessRows; ++rows)
            AppendEmptyCaseRow(Table, Cases, "ID", rowId++);
    }
}

// Details stays open on the cases, positioned on its first row for the caller. The other two
// queries are opened, used and freed here. Rows are appended to Financial and Regularisation
// without clearing them first.
void LoadIllnessData(const std::string& DatabaseName, int32_t Kind, const TIllnessSelection& Selection,
                     TUniKvQuery* Details, db::TMemDataSet* Financial, db::TMemDataSet* Regularisation)
{
    Details->Close();
    Details->SQL()->SetText(IllDetailsSql(Kind, Selection));
    Details->Open();
    {
        rtl::Owned<TUniKvQuery> financial = OpenQuery(DatabaseName, IllFinancialSql(Selection));
        FillIllFinancialDetails(Details, financial.Get(), Financial);
    }
    rtl::Owned<TUniKvQuery> regularisations = OpenQuery(DatabaseName, IllRegularisationSql(Selection));
    FillIllRegularisation(Details, regularisations.Get(), Regularisation);
    Details->First();
}

// Puts each case's regularisations into the P1 and P2 columns. When the three months before the
// case reach into the previous year, both years' regularisations share one row per case: the
// case's year in P1 and the previous year in P2, a later one of a part overwriting the earlier.
// Otherwise only the following year's regularisations are used, each on its own row in P1.
void FillIllRegularisation(db::TDataSet* Cases, db::TDataSet* Regularisations, db::TDataSet* Table)
{
    auto setPart = [&](const char* Part) {
        // Copies the current regularisation's dates and amount into the columns of Part; the
        // target row must be in edit or append state.
        const std::string p(Part);
        Table->FieldByName(p + "_REG_DATE_DU")
            ->SetAsVariant(Regularisations->FieldByName("REGULARISATION_DATE_DU")->AsVariant());
        Table->FieldByName(p + "_REG_DATE_AU")
            ->SetAsVariant(Regularisations->FieldByName("REGULARISATION_DATE_AU")->AsVariant());
        Table->FieldByName(p + "_REG_MONTANT")
            ->SetAsVariant(Regularisations->FieldByName("REGULARISATION_DATE_MONTANT")->AsVariant());
    };
    for (Cases->First(); !Cases->Eof(); Cases->Next()) {
        const int32_t caseId = Cases->FieldByName("ILLNESSCASEID")->AsInteger();
        const int32_t employee = Cases->FieldByName("EMPLOYEEID")->AsInteger();
        const double dateFrom = Cases->FieldByName("DATEFROM")->AsDateTime();
        // y0 is one below y1 exactly when the case starts in months 1 to 3; month 2 puts the
        // window's start in month 11 of the previous year.
        const int32_t y0 = YearOf(MonthStart(dateFrom, 3));
        const int32_t y1 = YearOf(dateFrom);
        int32_t handled = 0;
        for (Regularisations->First(); !Regularisations->Eof(); Regularisations->Next()) {
            if (Regularisations->FieldByName("ILLNESSCASEID")->AsInteger() != caseId)
                continue;
            db::TField* from = Regularisations->FieldByName("REGULARISATION_DATE_DU");
            // A null start date gives year 0, which matches neither branch's years.
            const int32_t year = from->IsNull() ? 0 : YearOf(from->AsDateTime());
            if (y0 < y1) {
                if (year != y0 && year != y0 + 1)
                    continue;
                // Locate finds the first row of the whole table with this case id, so the row made
                // for the case's first regularisation is reused for the later ones.
                if (Table->Locate("ILLNESSCASEID", caseId)) {
                    Table->Edit();
                } else {
                    Table->Append();
                    Table->FieldByName("ILLNESSCASEID")->SetAsInteger(caseId);
                    Table->FieldByName("EMPLOYEEID")->SetAsInteger(employee);
                }
                setPart(year == y0 + 1 ? "P1" : "P2");
                Table->Post();
            } else {
                if (year != y0 + 1)
                    continue;
                Table->Append();
                Table->FieldByName("ILLNESSCASEID")->SetAsInteger(caseId);
                Table->FieldByName("EMPLOYEEID")->SetAsInteger(employee);
                setPart("P1");
                Table->Post();
            }
            // Each regularisation used counts toward the case's 12 rows, even when it only updated
            // an existing row, so the padding below adds 12 minus this count.
            ++handled;
        }
        for (; handled < IllnessRows; ++handled)
            AppendEmptyCaseRow(Table, Cases, nullptr, 0);
    }
}
