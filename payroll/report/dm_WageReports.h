// The report data module of the wage reports (payslips, wage journals, hour
// specifications, payment lists): it turns a run's parameters into a
// wage-period and employee selection, reads the stored wage results of those
// employees, evaluates their report trees into result datasets, adds the
// payslip side datasets and hands every dataset to the report by name.
//
// Both roads prepare the data: the overview (its report item and dates give
// the selection; the catalogue's WFD_TO, handed over as ToValue, means nothing
// here) and the PDF export (ToValue 1; the JSON parameters "Periodes", "WNM",
// "PERS", "RAY" and "AFD" select). A run without data (no such wage period,
// nothing calculated, nobody selected) says so in the report log and prints
// its result datasets empty.
#pragma once

#include "DMKVReport.h"
#include "WageReportSql.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TIdListScope;
class TKvkbmMemTable;
class TkelNameOrderedSet;
struct TReportGroupDataSets;
class TReportItem;
class TWagePeriod;
class TUniKvConnection;
namespace db {
class TDataSet;
class TMemDataSet;
class Variant;
}  // namespace db
namespace reportfn {
class TPreviousYearDatabase;
}

class TdmWageReports : public TDMKVReport {
    RTL_DECLARE_CLASS(TdmWageReports)
public:
    explicit TdmWageReports(rtl::TComponent* AOwner = nullptr);
    ~TdmWageReports() override;
    void BeforeDestruction() override;

    // The data-loading progress window, installed by the library: Show shows
    // the title and text and answers whether the user pressed Escape; Close
    // hides it. Without them the run is not cancellable.
    struct TLoadDataWindow {
        std::function<bool(const std::string& Title, const std::string& Text)> Show;
        std::function<void()> Close;
    };
    static TLoadDataWindow& LoadDataWindow();
    // The window of this run: LoadDataWindow, none on the PDF export's road.
    TLoadDataWindow& ProgressWindow();

    void Setup() override;
    void Finish() override;

    // ---- the selection
    std::string ReadPeriodSelection();
    void BuildWagePeriod();
    void BuildEmployeeSelection();
    // The values chosen for a filter: the overview item's, or without an item
    // those of the JSON parameters (sorted, without duplicates); none when
    // nothing names the filter.
    std::optional<std::vector<std::string>> SelectedValues(const std::string& Name) const;
    // DateFrom and DateUntil for the district selection: the overview's from-
    // and until-date, else the selected wage period's bounds.
    void ReadSelectionDates();
    // The selection as the side datasets take it.
    TWageReportSelection Selection() const;

    // ---- reading and evaluating
    // 0 when the data were prepared, -1 when the user cancelled.
    int32_t ProcessWageData();
    bool ProcessReportData(const std::string& Path);
    // Keeps DataSet (the module's from then on) when Always or when it has rows.
    void AddResultDataSet(db::TDataSet* DataSet, bool Always);
    void OrderDataSet(db::TDataSet* DataSet);
    void ApplyDescriptions(TkelNameOrderedSet* Sets);
    // Hands every dataset of ReaderDataSets to the report under its name.
    void PublishReaderDataSets();
    // Loads the definition of the catalogue row Id into the report; a row
    // without one (or no row) leaves the report as it was, and Output refuses.
    report::TReport* LoadReportDefinition(int32_t Id);
    std::string GetReportDescription(int32_t Id);

    // ---- payslip side data (the report functions call these per employee)
    int32_t LoadWagehourSpecificationOneEmployee(int32_t Employee, int32_t Period);
    int32_t LoadEmployeeFunctionsAndSupplements(int32_t Employee, int32_t Period);
    int32_t LoadSaveYouEarnData(int32_t Employee, int32_t Period);
    void OpenPaymentDataSets();
    void OpenWageHistory();

    // ---- catalogue, sample data, designer, payslip tables
    // SetKind(Kind), then opens qryReports on the catalogue rows of Kind.
    virtual void OpenReportList(int32_t Kind);
    // Prepares the data of the latest evaluated wage period for the designer:
    // all employees are read, the first one's report tree is evaluated
    // (SampleMode), and the payslip datasets are handed to the report.
    virtual void PrepareSampleData();
    // The designer's save of Definition (a report definition text, checked by
    // loading it; its name is the title): the first save of a run inserts a
    // new catalogue row of kind 60 (also when the run loaded an existing
    // report), later saves update that row. Answers true.
    bool frxDesignerSaveReport(const std::string& Definition, bool SaveAs);
    // Reads the payslip options (kbmGeneralWageslipOptions) and sets what the
    // session may see: board data and the employees' list names.
    void UpdatePayslipOptions();
    // A memory table owned by the module, on the default database.
    TKvkbmMemTable* CreateMemoryTable(const std::string& Name);
    // Hands Table to the report as "Tds" followed by its name.
    void PublishMemoryTable(db::TDataSet* Table);
    // What the hour queries' calculated field CalcAantalUur holds: the hours
    // negated for hour kind 12.
    static double CalcAantalUur(int32_t HourKind, double Hours) { return HourKind == 12 ? -Hours : Hours; }
    // Moves the journal header to the page of the journal's current row.
    void kbmEmployeeWageJournalAfterScroll();

    TUniKvQuery* qryReports() const { return FReports; }
    TKvkbmMemTable* kbmGeneralWageslipOptions() const { return FWageslipOptions; }
    TUniKvQuery* QryEmployerExtraData() const { return FEmployerExtraData; }
    db::TMemDataSet* kbmEmployeeWageJournal() const { return FWageJournal; }
    db::TMemDataSet* kbmEmployeeWageJournalHeader() const { return FWageJournalHeader; }
    TUniKvQuery* qryGroupedWageHours() const { return FGroupedHours; }
    bool ReportSaved = false;
    int32_t SavedReportId = 0;

    db::TDataSet* DataSetNamed(const std::string& Name) const;
    TkelNameOrderedSet* ReaderDataSets() const { return FReaderDataSets; }
    report::TReport* frxReport() const { return FReport; }
    TUniKvQuery* qryEmployeeHourSpecification() const { return FHourSpecification; }
    TUniKvQuery* qryEmployeeFunctionsPerPeriod() const { return FFunctionsPerPeriod; }
    db::TMemDataSet* kbmEmployeeSupplements() const { return FSupplements; }
    db::TMemDataSet* kbmSaveYouEarn() const { return FSaveYouEarn; }

    int32_t SelectedEmployeeId = -1;
    std::optional<std::vector<std::string>> EmployeeNumbers;
    std::optional<std::vector<int32_t>> EmployeeIds;
    int32_t FilterPeriod = 0;
    bool SampleMode = false;
    int32_t HourOptions = 0;
    bool OnePagePerEmployee = false;
    TWagePeriod* WagePeriod = nullptr;  // owned while the data are read
    std::string PeriodNumbers;
    // The JSON parameters chose the periods and chose none ("Periodes":[]):
    // the run selects nothing, no wage period and no row of the side datasets.
    bool NoPeriodSelected = false;
    // The chosen period numbers without a wage period, as comma text.
    std::string MissingPeriodNumbers;
    // Why the employee selection holds nobody when the user's limits leave
    // nobody (for the report log); empty otherwise.
    std::string NobodyReason;
    bool SinglePeriod = false;
    std::string PeriodDescription;
    // The report overview's choices that the selection reads (the overview
    // sets them when it runs the module).
    // Read from the overview (TReportOverview) when it runs the module: its
    // ticked periods and whether it shows a period grid; a caller without an
    // overview may set them.
    std::string PeriodText;        // the form's period text
    bool PeriodFlag = false;       // the form's period flag
    bool HasOverviewForm = false;  // the two above come from a form

    // ---- France (dm_WageReportsFr.cpp)
    // The code tables GrilleData, NiveauData, QualificationData.
    void SetupFrenchCodeTables();
    // A new, empty contribution table, published as "TdsCotisations".
    void CreateCotisations();
    // TotalCotisations over the report dataset DataSetName; false when the
    // report has none of that name.
    bool InitTotalCotisations(const std::string& DataSetName);
    // One period: the "Taxes" Rows (none: nothing) summed per institution,
    // code, rubric and rates; several periods: the stored contributions.
    int32_t TotalCotisations(db::TDataSet* Rows);
    // Stores the contribution table for its period.
    int32_t SaveCotisations();
    // The institutions and the leaving employees' notice, premiums and salaries.
    void GetAssedicReportData();
    // The illness cases the report item selects for the illness kind FromValue.
    void ReadIllnessCases();
    // The illness attestation: institutions, cases, reference months, regularisations.
    void LoadIllnessReportData();
    // The cumulative counters of every tax period into CumulsDataSetFR; false
    // for another country or when the user cancelled.
    bool LoadCumulDataFr();
    db::TMemDataSet* Cotisations() const;
    db::TMemDataSet* IllFinancialDetails() const;
    db::TMemDataSet* IllRegularisation() const;
    db::TMemDataSet* kbmCumulsFR() const;
    std::optional<std::vector<std::string>> OutOfServiceEmployees;
    std::optional<std::vector<std::string>> IllnessCases;
    // ---- report functions (dm_WageReportsFunctions.cpp)
    // Registers the functions of WageReportFunctions() with Report, in order.
    virtual void RegisterReportFunctions(report::TReport* Report);
    // Answers a call of a registered function (MethodName upper-cased, the
    // arguments in order). A name without an answer leaves Result as it was.
    // A function that fails shows one information message ("Wage reporting",
    // "Problem with function  " + MethodName; on the PDF export's road, ToValue
    // 1, it goes to the report log instead) and leaves Result as it was.
    void frxReportUserFunction(const std::string& MethodName, std::vector<db::Variant>& Params,
                               db::Variant& Result);
    // The French functions (InitTotalCotisations, TotalCotisations,
    // SaveCotisations, GetAssedicReportData, LoadCumulDataFr): answered by the
    // French wiring of the module; until then they fail.
    virtual db::Variant FrenchReportFunction(const std::string& MethodName, std::vector<db::Variant>& Params);
    // The values of the record filters the functions set.
    int32_t TaxYearFilter = 0;
    int32_t FilterEmployee = 0;
    std::string FilterEmployeeField, FilterPeriodField;
    TUniKvConnection* PreviousYearConnection() const;

private:
    db::Variant AnswerReportFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled);
    db::Variant AnswerFormFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled);
    db::Variant AnswerDataSetFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled);
    void ReportFunctionFailed(const std::string& Name, const std::string& Error);
    std::string ReportDataFilterText(const std::string& FilterName);
    db::TDataSet* ComponentDataSet(const std::string& Name, bool& Query) const;
    // Opens the payslip's hour breakdown and functions on their statements
    // for no employee: the report opens its datasets before its bands load
    // an employee's rows.
    void OpenPayslipQueries();
    reportfn::TPreviousYearDatabase* PreviousYear();
    reportfn::TPreviousYearDatabase* FPreviousYear = nullptr;

    TReportItem* Item() const;
    // The employee selection holds nobody (an empty id list, not "every
    // employee").
    bool SelectsNobody() const;
    // When it does, says so in the report log for the report Report, and why
    // when the user's limits leave nobody.
    void LogEmptySelection(const std::string& Report) const;
    void ReleaseWagePeriod();
    void ClearReport();
    void CreateResultDataSets(std::vector<TReportGroupDataSets>& Groups);
    bool IsCountry(const char* Code);
    void OpenSideQuery(TUniKvQuery* Query, const TWageReportSql& Sql, const std::string& Name);
    void CreatePayslipTables();
    // Reads the calculation data and the employee data of WagePeriod for
    // EmployeeIds into ReaderDataSets; releases WagePeriod.
    void ReadWageData();
    // Empty datasets for the result datasets the definition names and the
    // run did not make (no rows), so that the report prints without them.
    void PublishMissingResultDataSets();
    // A payslip run's datasets beside the evaluated results (a normal run and
    // the sample alike): the reader sets, the country's side data (Dutch
    // payslip datasets; French contributions, institutions and leaving
    // employees), the payments and the payslip options.
    void PublishPayslipDataSets();
    // The Dutch payslip datasets: hour breakdown, functions, supplements,
    // save-as-you-earn hours.
    void PublishDutchPayslipDataSets();
    // Opens the payslip options and the employer's extra data and hands them
    // to the report ("GeneralWageSlipOptions", "EmployerExtraData").
    void PublishPayslipOptions();

    // ---- France (dm_WageReportsFr.cpp)
    struct TFrenchData;
    TFrenchData& French();
    void FinishFrench();
    void FreeFrench();
    void PrepareFrenchResultRows(TReportGroupDataSets& Group);
    void OpenInstitutions();
    TFrenchData* FFrench = nullptr;

    report::TReport* FReport;
    // The id lists of ReportDataFilter's SQL (reportfn::FilterValueListSql),
    // until Finish or the module's end.
    std::unique_ptr<TIdListScope> FIdLists;
    TkelNameOrderedSet* FReaderDataSets = nullptr;
    TUniKvQuery* FHourSpecification;
    TUniKvQuery* FFunctionsPerPeriod;
    TUniKvQuery* FCourseOfLife;
    TUniKvQuery* FSaveAsYouEarn;
    TUniKvQuery* FBankAccounts;
    TUniKvQuery* FWageHistory;
    TUniKvQuery* FGroupedHours;
    db::TMemDataSet* FSupplements;
    db::TMemDataSet* FSaveYouEarn;
    TUniKvQuery* FReports = nullptr;
    TKvkbmMemTable* FWageslipOptions = nullptr;
    TUniKvQuery* FEmployerExtraData = nullptr;
    db::TMemDataSet* FWageJournal = nullptr;
    db::TMemDataSet* FWageJournalHeader = nullptr;
};
