// The French payslip and attestation data of the wage reports: the
// contribution summary per social institution (Cotisations), its storage per
// period, the allowance lines merged into the evaluated "Taxes" rows, the
// cumulative counters of the tax periods, the illness attestation's reference
// months and regularisations, and the statements of the code tables, the
// institutions and the leaving-employee data.
//
// The routines work on datasets handed in (memory tables, queries), so that
// the wage report data module and the tests give them the same rows. Ids and
// periods reach statement text only through the checked in-list condition
// (AlgInListCondition) or as integers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TUniKvQuery;
namespace db {
class TDataSet;
class TMemDataSet;
enum class TFieldType;
}  // namespace db
namespace rtl {
class TComponent;
}

// ---- memory tables

// One column of a memory table: name, type, size (strings) and display label
// (the name when empty).
struct TFrMemField {
    const char* Name;
    db::TFieldType Type;
    int32_t Size;
    const char* Label;
};
// Gives Table (closed) the persistent fields of Fields (floats shown
// "#,##0.00;-#,##0.00;0.00", date-times "DD-MM-YYYY HH:NN:SS"), opens it and
// orders it by IndexFields.
void BuildFrMemoryTable(db::TMemDataSet* Table, const std::vector<TFrMemField>& Fields, const std::string& IndexFields);

// The contribution summary: fields, index name and index fields.
const std::vector<TFrMemField>& CotisationFields();
constexpr const char* CotisationIndexName = "COT_IDX1";
constexpr const char* CotisationIndexFields = "COT_ORG;COT_CODETYPES;COT_ID;COT_TAUX1000;COT_PATTAUX1000";
// The reference months of an illness case and its regularisations.
const std::vector<TFrMemField>& IllFinancialDetailFields();
constexpr const char* IllFinancialDetailIndexName = "ILLDET_IDX1";
const std::vector<TFrMemField>& IllRegularisationFields();
constexpr const char* IllRegularisationIndexName = "ILLREG_IDX1";

// ---- contributions

// The rows TotalCotisations reads beside the "Taxes" rows.
struct TCotisationSources {
    // "RDD" descriptions: ds_value, ds_description, ds_project, ds_proj_id,
    // ds_shortdescription.
    db::TDataSet* Descriptions = nullptr;
    // Institutions: id, name.
    db::TDataSet* Institutions = nullptr;
    // Tax years (ID, EMPLOYEE), tax periods (TAXYEAR; may be none) and persons
    // (RelId, or ID without it: the tax year's EMPLOYEE; SEX: 1 female, 2 male).
    db::TDataSet* TaxYears = nullptr;
    db::TDataSet* TaxPeriods = nullptr;
    db::TDataSet* Persons = nullptr;
    // The period written into new rows.
    int32_t Period = 0;
};
// The statement text of the code tables, the descriptions and institutions.
extern const char* const GrilleSql;
extern const char* const NiveauSql;
extern const char* const QualificationSql;
extern const char* const CotisationDescriptionsSql;
extern const char* const CotisationInstitutionsSql;

// Adds the "Taxes" Rows (columns _OrderId, _TaxYear, Base, Taux, PatTaux,
// Enminus, CotPatronal; amounts as texts or numbers) to Cotisations, one row
// per institution, code, rubric and rates (in thousandths); order 22090 counts
// its base without rates. A rubric whose description has no project id
// (ds_proj_id 0) is left out.
void TotalCotisations(db::TDataSet* Rows, const TCotisationSources& Sources, db::TDataSet* Cotisations);
// The stored contributions of the periods PeriodFrom..PeriodUntil summed per
// institution, code, description and year.
std::string CotisationsSummarySql(int32_t PeriodFrom, int32_t PeriodUntil);
// Replaces the stored contributions of the period of Cotisations' first row by
// its rows (COT_ID from GN_COTISATION; 0 and empty texts stored as NULL), in
// one transaction on the connection registered as DatabaseName. An empty
// table changes nothing.
void SaveCotisations(db::TDataSet* Cotisations, const std::string& DatabaseName);

// ---- allowances merged into "Taxes"

constexpr int32_t AllowanceQueryCount = 6;
// The statement of allowance query Index (1..6) for the employees EmployeeIds
// (none: every employee) and Period (none: every period).
std::string AllowanceQuerySql(int32_t Index, const std::optional<std::string>& EmployeeIds,
                              std::optional<int32_t> Period);
// The "Taxes" column query Index writes: "EnPLus" or "EnMinus".
const char* AllowanceColumn(int32_t Index);
// Merges the allowance rows (TaxYear, OrderId, Amount, DescriptionId; ordered
// by year and order) of Queries (in query order; their columns by index as
// AllowanceColumn) into Taxes (_TaxYear, _OrderId, _DescriptionId, ordered the
// same way): a row is inserted before the first "Taxes" row of its year whose
// order is not smaller, or after the year's last row when its order is beyond
// all of them; a year without "Taxes" rows takes none. Log gets one line per
// comparison. Taxes ends on its first row.
void MergeAllowances(db::TDataSet* Taxes, const std::vector<db::TDataSet*>& Queries,
                     const std::function<void(const std::string&)>& Log);

// ---- cumulative counters

// The statement of the tax periods' counters (evaluated periods and every
// period 0), and of the first unevaluated period of every employee without an
// evaluated one; restricted to EmployeeIds when given.
std::string CumulsFrSql(const std::optional<std::string>& EmployeeIds);
std::string CumulsFrNotCalculatedSql(const std::optional<std::string>& EmployeeIds);
// Fields of the counters' memory table.
const std::vector<TFrMemField>& CumulsFrFields();
// The value of a data-tree expression of the current row of Cumuls; none when
// the row's tree has no such expression.
using TCumulEvaluator = std::function<std::optional<double>(db::TDataSet* Cumuls, const std::string& Expression)>;
// Writes the counters of every row with a data tree (DATATREE) of Cumuls,
// each rounded to 2 decimals: DIFF and HOURSCDD become 0 when their
// expression is missing, BOCAL stays; the other counters take 0 too. Progress
// is called per row and stops the run when it answers false. Answers whether
// every row was done.
bool FillCumulCounters(db::TDataSet* Cumuls, const TCumulEvaluator& Evaluate, const std::function<bool()>& Progress);
// Appends the rows of NotCalculated to Cumuls and orders Cumuls by "ID;PERIOD".
void AppendNotCalculatedCumuls(db::TDataSet* NotCalculated, db::TMemDataSet* Cumuls);
// The counters of every tax period: Cumuls (built with CumulsFrFields) gets
// the rows of CumulsFrSql from the database DatabaseName, their counters
// (FillCumulCounters), then the rows of CumulsFrNotCalculatedSql, ordered by
// employee and period. Answers false, with only the first rows, when Progress
// stopped the run.
bool LoadCumulDataFr(db::TMemDataSet* Cumuls, const std::string& DatabaseName,
                     const std::optional<std::string>& EmployeeIds, const TCumulEvaluator& Evaluate,
                     const std::function<bool()>& Progress);

// ---- attestations

// The five institutions in query order: "ASSEDIC", "URSSAF", "APE", "SIRET",
// "OPCA", and the statement of each (its registration number, COM_KIND_ID 50,
// for all but "OPCA").
const std::vector<std::string>& InstitutionNames();
std::string InstitutionSql(const std::string& Name);
// The leaving-employee statements; OutOfService, when given, limits them to
// those employee numbers.
std::string PreavisSql(const std::optional<std::string>& OutOfService);
std::string The13MonthSql(const std::optional<std::string>& OutOfService);
std::string Last12MonthsSql(const std::optional<std::string>& OutOfService);
// The illness statements for illness kind Kind (0 illness, 1 pregnancy,
// 2 paternity, 3 accident), limited to the cases IllnessCases when given, else
// to the employees EmployeeIds when given.
struct TIllnessSelection {
    std::optional<std::string> IllnessCases;
    std::optional<std::string> EmployeeIds;
};
std::string IllDetailsSql(int32_t Kind, const TIllnessSelection& Selection);
std::string IllFinancialSql(const TIllnessSelection& Selection);
std::string IllRegularisationSql(const TIllnessSelection& Selection);
// Fills the reference months of every case of Cases (ILLNESSCASEID,
// EMPLOYEEID, DATEFROM): the rows of Financial of that case that start in the
// three months before the case's month, then empty rows up to 12 per case.
void FillIllFinancialDetails(db::TDataSet* Cases, db::TDataSet* Financial, db::TDataSet* Table);
// Fills the regularisations of every case: with a window that crosses a year,
// one row per case with the new year's regularisation as P1 and the old
// year's as P2; otherwise one row per regularisation of the case's year (P1).
// Then empty rows until 12 rows were handled per case.
void FillIllRegularisation(db::TDataSet* Cases, db::TDataSet* Regularisations, db::TDataSet* Table);
// The illness attestation's data from the database DatabaseName: Details gets
// the statement of IllDetailsSql and stays open (the report reads it); the
// reference months and regularisations of its cases fill Financial and
// Regularisation (built with their fields).
void LoadIllnessData(const std::string& DatabaseName, int32_t Kind, const TIllnessSelection& Selection,
                     TUniKvQuery* Details, db::TMemDataSet* Financial, db::TMemDataSet* Regularisation);
