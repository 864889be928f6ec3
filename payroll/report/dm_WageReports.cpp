// The wage reports' data module.
#include "dm_WageReports.h"

#include "AlgDatabase.h"
#include "DMKVDesignReport.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportFunctionHelpers.h"
#include "ReportOverview.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "WageReportData.h"
#include "WageReportSupplements.h"
#include "WageReportTree.h"
#include "un_DataReaders.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "un_TaxEmployeeReaders.h"
#include "un_TaxPeriodReaders.h"
#include "un_WagePeriod.h"

#include <algorithm>
#include <cmath>
#include <set>

// Registers TdmWageReports with the rtl class machinery as a descendant of TDMKVReport.
RTL_IMPLEMENT_CLASS(TdmWageReports, TDMKVReport)

namespace {

// Used both as an activity and as a user-right id in UpdatePayslipOptions. Only when the session
// has this activity does the user's right on it decide DisplayBoardData.
constexpr int32_t RestrictedEmployeeList = 21480;

// A dataset item that owns its dataset (the result datasets).
class TWageResultDataSetItem : public TkelDataSetItem {
    // The item owns the dataset from construction on. AddResultDataSet wraps every result dataset
    // in one, so FReaderDataSets holds those datasets through its items.
    RTL_DECLARE_CLASS(TWageResultDataSetItem)
public:
    // SetOwnsDataSet(true) is set in the constructor, so no item of this class exists without
    // owning its dataset.
    explicit TWageResultDataSetItem(db::TDataSet* DataSet) : TkelDataSetItem(DataSet) { SetOwnsDataSet(true); }
};

// The first column of every row of Sql.
std::vector<std::string> Column(const TWageReportSql& Sql)
{
    // Each call opens its own query on the default database, and the Owned wrapper frees it on
    // return. A statement that yields no rows gives an empty vector.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    SetQuerySql(query.Get(), Sql);
    query->Open();
    std::vector<std::string> values;
    for (; !query->Eof(); query->Next())
        values.push_back(query->Fields()->Fields(0)->AsString());
    return values;
}

// Trims each text before converting it, so " 12 " gives 12. Order and duplicates are kept, so the
// result lines up with Texts index by index.
std::vector<int32_t> Integers(const std::vector<std::string>& Texts)
{
    std::vector<int32_t> values;
    for (const std::string& text : Texts)
        values.push_back(rtl::StrToInt(rtl::Trim(text)));
    return values;
}

// {"3","5","7"} gives "3,5,7", and an empty vector gives "". The separator is chosen by whether
// the text so far is empty, so a leading empty item adds no comma: {"","4"} gives "4".
std::string JoinComma(const std::vector<std::string>& Texts)
{
    std::string text;
    for (const std::string& item : Texts)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

// Only field definitions are added; the table is not opened. String fields get size 40 and all
// other types size 0. Owner owns the table, so the caller must not free it.
db::TMemDataSet* NewMemoryTable(rtl::TComponent* Owner, const char* Name,
                                std::initializer_list<std::pair<const char*, db::TFieldType>> Fields)
{
    auto* table = rtl::New<db::TMemDataSet>(Owner);
    table->SetName(Name);
    for (const auto& [field, type] : Fields)
        table->FieldDefs()->Add(field, type, type == db::TFieldType::ftString ? 40 : 0, false);
    return table;
}

}  // namespace

RTL_IMPLEMENT_CLASS(TWageResultDataSetItem, TkelDataSetItem)

TdmWageReports::TdmWageReports(rtl::TComponent* AOwner)
    : TDMKVReport(AOwner), FReport(rtl::New<report::TReport>(this)),
      FHourSpecification(AlgCreateQuery(DefaultDatabaseName)),
      FFunctionsPerPeriod(AlgCreateQuery(DefaultDatabaseName)), FCourseOfLife(AlgCreateQuery(DefaultDatabaseName)),
      FSaveAsYouEarn(AlgCreateQuery(DefaultDatabaseName)), FBankAccounts(AlgCreateQuery(DefaultDatabaseName)),
      FWageHistory(AlgCreateQuery(DefaultDatabaseName)), FGroupedHours(AlgCreateQuery(DefaultDatabaseName)),
      FSupplements(NewMemoryTable(this, "kbmEmployeeSupplements",
                                  {{"ID", db::TFieldType::ftInteger},
                                   {"EMPLOYEE", db::TFieldType::ftInteger},
                                   {"FUNCTIE", db::TFieldType::ftInteger},
                                   {"SUPPLEMENTVALUE", db::TFieldType::ftFloat},
                                   {"PROJECT", db::TFieldType::ftInteger},
                                   {"PROJECTDESCRIPTION", db::TFieldType::ftString},
                                   {"DESCRIPTION", db::TFieldType::ftString},
                                   {"HOURWAGE", db::TFieldType::ftFloat}})),
      FSaveYouEarn(NewMemoryTable(this, "kbmSaveYouEarn",
                                  {{"ID", db::TFieldType::ftInteger},
                                   {"EMPLOYEE", db::TFieldType::ftInteger},
                                   {"SaveYouEarnStart", db::TFieldType::ftFloat},
                                   {"SaveYouEarnPlus", db::TFieldType::ftFloat},
                                   {"SaveYouEarnMin", db::TFieldType::ftFloat},
                                   {"SaveYouEarnEnd", db::TFieldType::ftFloat}}))
{
    // CreatePayslipTables hooks calculated fields onto FHourSpecification and FGroupedHours, so it
    // must run after the initializer list has created those queries.
    FReport->SetName("frxReport");
    CreatePayslipTables();
}

// All releasing happens in BeforeDestruction. Members that FReport or the tables still reference
// are freed there, before the base parts go.
TdmWageReports::~TdmWageReports() = default;

// Order matters. ClearReport first detaches every dataset except "General" from FReport, so the
// report holds no pointer to the reader datasets and queries freed next. Each pointer is nulled or
// destroyed before the base class's BeforeDestruction runs.
void TdmWageReports::BeforeDestruction()
{
    ClearReport();
    FreeFrench();
    ReleaseWagePeriod();
    if (FReaderDataSets)
        FReaderDataSets->Free();
    FReaderDataSets = nullptr;
    for (TUniKvQuery* query :
         {FHourSpecification, FFunctionsPerPeriod, FCourseOfLife, FSaveAsYouEarn, FBankAccounts, FWageHistory,
          FGroupedHours, FReports, FEmployerExtraData})
        rtl::Destroy(query);
    TDMKVReport::BeforeDestruction();
}

// A function-local static, so every instance of the module shares one window. Callers test Show
// and Close before calling them.
TdmWageReports::TLoadDataWindow& TdmWageReports::LoadDataWindow()
{
    static TLoadDataWindow window;
    return window;
}

TdmWageReports::TLoadDataWindow& TdmWageReports::ProgressWindow()
{
    // The PDF export's road (ToValue 1 without the overview) shows no window:
    // nobody is there to watch it or press Escape.
    static TLoadDataWindow none;
    // The returned "none" window is default-constructed. ProcessReportData checks Show and Close
    // before calling them, so on this road the run shows no progress and cannot be cancelled.
    return ToValue == 1 && !OverviewForm ? none : LoadDataWindow();
}

TReportItem* TdmWageReports::Item() const
{
    // Null when ReportItem is absent or is not a TReportItem. Most selection methods use this to
    // choose between the overview road and the JSON-parameter road.
    return dynamic_cast<TReportItem*>(ReportItem);
}

// Can be called more than once: the pointer is nulled after freeing, so the "if (WagePeriod)"
// checks elsewhere see no period.
void TdmWageReports::ReleaseWagePeriod()
{
    if (WagePeriod)
        WagePeriod->Free();
    WagePeriod = nullptr;
}

void TdmWageReports::ClearReport()
{
    // The report must not keep a dataset the module is about to free.
    for (int32_t i = FReport->DataSetCount() - 1; i >= 0; --i)
        if (FReport->DataSet(i) && FReport->DataSetName(i) != "General")
            FReport->DeleteDataSet(i);
}

bool TdmWageReports::IsCountry(const char* Code)
{
    // An employer without a known country code (or without a row) gets
    // neither country's datasets; an employer row that cannot be read is the
    // database's error and reaches the caller.
    try {
        // Only EInvalidCountryCode is turned into false. Any other exception from
        // GetEmployerCountryCode propagates.
        return GetEmployerCountryCode() == Code;
    } catch (const EInvalidCountryCode&) {
        return false;
    }
}

// ---------------------------------------------------------------- selection

TWageReportSelection TdmWageReports::Selection() const
{
    // A value copy of the module's current period and employee state, handed to the side-data SQL
    // builders.
    TWageReportSelection selection;
    selection.PeriodNumbers = PeriodNumbers;
    selection.PeriodNumber = PeriodNumber;
    selection.EmployeeIds = EmployeeIds;
    // No period selects no row of any period: the side datasets take the
    // employee condition that is never true.
    if (NoPeriodSelected)
        selection.EmployeeIds = std::vector<int32_t>{};
    return selection;
}

std::optional<std::vector<std::string>> TdmWageReports::SelectedValues(const std::string& Name) const
{
    // The overview item's values are returned as the item gives them. Only the parameter values
    // below are sorted and deduplicated.
    if (TReportItem* item = Item())
        return item->GetFilterValues(Name);
    // Without the overview (the PDF export) the JSON parameters select.
    std::optional<std::vector<std::string>> values = ParamFilterValues(Name);
    // A reset optional means the parameter was not given, and an empty vector means it was given
    // with no values. Callers treat these differently. The sort is by text, so {"9","10","9"}
    // becomes {"10","9"}.
    if (values) {
        std::sort(values->begin(), values->end());
        values->erase(std::unique(values->begin(), values->end()), values->end());
    }
    return values;
}

std::string TdmWageReports::ReadPeriodSelection()
{
    // Cleared on every read, so a previous run's "no periods" does not carry over.
    NoPeriodSelected = false;
    if (TReportItem* item = Item()) {
        PeriodNumbers = CheckedPeriodNumbers(item->GetFilterCondition("Periodes"));
    } else if (auto periods = SelectedValues("Periodes")) {
        // Parameters {"2","3"} join to "2,3" before CheckedPeriodNumbers sees them. This is the
        // same comma form the overview's filter condition uses.
        PeriodNumbers = CheckedPeriodNumbers(JoinComma(*periods));
        // An array of no periods selects nobody, as one of no employees does;
        // only a run that names no periods at all takes period 1.
        NoPeriodSelected = periods->empty() && PeriodNumber == 0;
    }
    // "4" counts as single and "4,5" does not. An empty list also counts as single, because it has
    // no comma.
    SinglePeriod = PeriodNumbers.find(',') == std::string::npos;
    if (auto* form = dynamic_cast<TReportOverview*>(OverviewForm)) {
        // The overview's ticked periods and whether it shows a period grid.
        PeriodText = form->TickedPeriods();
        PeriodFlag = form->HasPeriodsPanel;
        HasOverviewForm = true;
    }
    // HasOverviewForm is set above but not cleared in this method. Once it is set, the
    // ticked-period text and the panel flag decide SinglePeriod, overriding the comma test on
    // PeriodNumbers.
    if (HasOverviewForm)
        SinglePeriod = PeriodText.find(',') == std::string::npos && PeriodFlag;
    // With several periods the description lists their numbers, for example "Periode 2,3" after
    // translation. With a single period, BuildWagePeriod puts the wage period's own description in
    // its place.
    if (!SinglePeriod)
        PeriodDescription = rtl::Format(TranslateText("Periode") + " %s", {PeriodNumbers});
    // Must come after SinglePeriod and NoPeriodSelected are set, because BuildWagePeriod reads
    // both.
    BuildWagePeriod();
    return PeriodNumbers;
}

void TdmWageReports::BuildWagePeriod()
{
    // MissingPeriodNumbers is reset first, so a run that returns early logs no stale missing
    // numbers.
    MissingPeriodNumbers.clear();
    ReleaseWagePeriod();
    WagePeriod = rtl::New<TWagePeriod>();
    // -1 marks "no wage period found". It is kept when the numbered query returns no row, and
    // ReadWageData then reads nothing for that run.
    WagePeriod->SetID(-1);
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // A single PeriodNumber takes precedence over the PeriodNumbers list.
    const std::string numbers = PeriodNumber != 0 ? std::to_string(PeriodNumber) : PeriodNumbers;
    if (NoPeriodSelected) {
        // No wage period: nothing is read (ReadWageData says so).
        FilterPeriod = WagePeriod->GetID();
        return;
    }
    if (!numbers.empty()) {
        SetQuerySql(query.Get(), WagePeriodsSql(numbers));
        query->Open();
        std::set<int32_t> found;
        if (!query->Eof()) {
            // PeriodFrom takes the first row's number. The loop then keeps overwriting, so
            // PeriodUntil, the bounds, the ID and the description all come from the last row in
            // the query's order.
            PeriodFrom = query->FieldByName("WP_NR")->AsInteger();
            int32_t last = PeriodFrom;
            double lower = 0;
            double upper = 0;
            std::string description;
            for (; !query->Eof(); query->Next()) {
                last = query->FieldByName("WP_NR")->AsInteger();
                found.insert(last);
                lower = query->FieldByName("WP_LOWER_BOUND")->AsFloat();
                upper = query->FieldByName("WP_UPPER_BOUND")->AsFloat();
                description = query->FieldByName("WP_DESCRIPTION")->AsString();
            }
            PeriodUntil = last;
            WagePeriod->SetLowerBound(rtl::New<TkelDate>(lower));
            WagePeriod->SetUpperBound(rtl::New<TkelDate>(upper));
            WagePeriod->SetID(last);
            // Only a single-period run takes the wage period's description. A multi-period run
            // keeps the "Periode …" text set by ReadPeriodSelection.
            if (SinglePeriod)
                PeriodDescription = description;
        }
        // The chosen numbers without a wage period: the run goes on with those
        // that have one, and the report log names the others.
        rtl::TStringList chosen;
        chosen.SetCommaText(CheckedPeriodNumbers(numbers));
        std::vector<std::string> missing;
        for (int32_t i = 0; i < chosen.Count(); ++i)
            if (found.insert(rtl::StrToInt(chosen.Strings(i))).second)  // no wage period, and not named yet
                missing.push_back(chosen.Strings(i));
        MissingPeriodNumbers = JoinComma(missing);
        // If no row matched, FilterPeriod is -1, and every chosen number ends up in
        // MissingPeriodNumbers.
        FilterPeriod = WagePeriod->GetID();
        return;
    }
    // With no number at all, the first wage period's bounds are used, and the ID is 1 even when
    // that query returns no row.
    SetQuerySql(query.Get(), FirstWagePeriodSql());
    query->Open();
    if (!query->Eof()) {
        WagePeriod->SetLowerBound(rtl::New<TkelDate>(query->FieldByName("WP_LOWER_BOUND")->AsFloat()));
        WagePeriod->SetUpperBound(rtl::New<TkelDate>(query->FieldByName("WP_UPPER_BOUND")->AsFloat()));
    }
    WagePeriod->SetID(1);
    FilterPeriod = 1;
    PeriodFrom = 1;
    PeriodUntil = 1;
}

void TdmWageReports::ReadSelectionDates()
{
    // The overview's dates (its date range, or the bounds of its ticked
    // periods); without them the selected wage period's bounds.
    if (auto* form = dynamic_cast<TReportOverview*>(OverviewForm)) {
        DateFrom = form->GetDateFrom();
        DateUntil = form->GetDateUntil();
    }
    // The fallback applies only when both dates are still zero and both bounds exist. A range that
    // the overview set only on one side is kept as it is.
    if (DateFrom == 0 && DateUntil == 0 && WagePeriod && WagePeriod->GetLowerBound() && WagePeriod->GetUpperBound()) {
        DateFrom = WagePeriod->GetLowerBound()->AsDateTime();
        DateUntil = WagePeriod->GetUpperBound()->AsDateTime();
    }
}

void TdmWageReports::BuildEmployeeSelection()
{
    // Every output is reset first. After this method EmployeeNumbers is always engaged, because it
    // is either the restricted choice or the allowed list.
    SelectedEmployeeId = -1;
    EmployeeNumbers.reset();
    EmployeeIds.reset();
    NobodyReason.clear();
    TKVSession* session = CurrentSession();
    TReportItem* item = Item();
    // The employees within the user's limits: the print holds no other,
    // whatever was chosen (everyone, nobody or some, beside a department).
    const TEmployeeLimits limits = reportfn::RunEmployeeLimits(*this);
    const std::vector<std::string> allowed = reportfn::AllowedEmployeeNumbers(limits);
    // The employee list chosen ("WNM", else "PERS"): the report log names
    // the numbers of it that are no employee the print can hold.
    std::string chosenList;
    std::optional<std::vector<std::string>> chosen;
    if (item || ReportParams) {
        // A selection of no values (none ticked, or an array of none) selects
        // nobody, as one whose values match nobody does.
        std::optional<std::vector<std::string>> districts;
        std::optional<std::vector<std::string>> departments;
        if (auto selected = SelectedValues("RAY")) {
            // Dates are read only when a district is selected, since the district filter needs the
            // overlap with the run's date range.
            ReadSelectionDates();
            const std::string overlap = PeriodeSelectionStr("WR_FROM", "WR_UNTIL", rtl::DateToStr(DateFrom),
                                                            rtl::DateToStr(DateUntil));
            districts = Column(DistrictEmployeesSql(*selected, overlap));
        }
        if (auto selected = SelectedValues("AFD"))
            departments = Column(DepartmentEmployeesSql(*selected));
        // District and department lists narrow the "WNM" choice. If the result is still reset, the
        // "PERS" parameter is used instead. "PERS" becomes the logged list only when "WNM" was not
        // given at all.
        EmployeeNumbers = SelectedValues("WNM");
        chosenList = "WNM";
        chosen = EmployeeNumbers;
        if (districts)
            EmployeeNumbers = FilterEmployeeNumbers(EmployeeNumbers, *districts);
        if (departments)
            EmployeeNumbers = FilterEmployeeNumbers(EmployeeNumbers, *departments);
        if (!EmployeeNumbers) {
            EmployeeNumbers = SelectedValues("PERS");
            if (!chosen) {
                chosenList = "PERS";
                chosen = EmployeeNumbers;
            }
        }
        // With organisation units in use and no list chosen, the allowed employees are the
        // starting list. Each element whose filter name has a selection marks the listed employees
        // it finds.
        if (session && session->UseOrganizationUnits()) {
            if (!EmployeeNumbers)
                EmployeeNumbers = allowed;
            std::vector<bool> marked(EmployeeNumbers->size(), false);
            bool anySelection = false;
            rtl::Owned<TUniKvQuery> elements(AlgCreateQuery(DefaultDatabaseName));
            SetQuerySql(elements.Get(), {"select oe_id,oe_filt from tbl_orgunit_element"});
            for (elements->Open(); !elements->Eof(); elements->Next()) {
                auto values = SelectedValues(elements->FieldByName("oe_filt")->AsString());
                if (!values)
                    continue;
                anySelection = true;
                std::vector<std::string> found =
                    Column(OrgUnitElementEmployeesSql(elements->FieldByName("oe_id")->AsInteger(), *values));
                // Sorted so that binary_search works. The match is on exact text, so " 12" does
                // not match "12".
                std::sort(found.begin(), found.end());
                for (size_t i = 0; i < EmployeeNumbers->size(); ++i)
                    if (std::binary_search(found.begin(), found.end(), (*EmployeeNumbers)[i]))
                        marked[i] = true;
            }
            // Elements combine by union. If element A finds {"2"} and element B finds {"3"}, the
            // list {"1","2","3"} keeps {"2","3"}. When no element has a selection, the list is
            // left unchanged.
            if (anySelection) {
                std::vector<std::string> kept;
                for (size_t i = 0; i < EmployeeNumbers->size(); ++i)
                    if (marked[i])
                        kept.push_back((*EmployeeNumbers)[i]);
                EmployeeNumbers = kept;
            }
        }
    }
    // The log names the numbers of the original choice that lie outside the user's limits. It uses
    // the choice as given, before the district, department and unit filters.
    if (chosen) {
        std::vector<std::string> left;
        reportfn::ChosenEmployees(*chosen, allowed, left);
        if (!left.empty())
            Log(GetReportDescription(ReportId) + ": the selection " + ReportLogQuoted(chosenList) + " " +
                reportfn::LeftOutText(left, limits));
    }
    std::vector<std::string> dropped;
    // A chosen list is cut to the allowed numbers. Without a choice, the allowed list itself is
    // used, so the print never holds an employee outside the limits.
    EmployeeNumbers = EmployeeNumbers ? reportfn::ChosenEmployees(*EmployeeNumbers, allowed, dropped) : allowed;
    NobodyReason = reportfn::NobodyAllowedReason(limits, allowed);
    if (EmployeeNumbers) {
        // Numbers are turned into relation ids through the database. SelectedEmployeeId is set
        // only for a one-employee selection whose id was found.
        EmployeeIds = Integers(Column(EmployeeRelationIdsSql(Integers(*EmployeeNumbers))));
        if (EmployeeNumbers->size() == 1 && !EmployeeIds->empty())
            SelectedEmployeeId = EmployeeIds->front();
    }
}

bool TdmWageReports::SelectsNobody() const
{
    // A reset EmployeeIds means "no restriction", so it gives false. Only an engaged empty list
    // means nobody.
    return EmployeeIds && EmployeeIds->empty();
}

void TdmWageReports::LogEmptySelection(const std::string& Report) const
{
    // The reason from NobodyAllowedReason is added in brackets only when there is one.
    if (SelectsNobody())
        Log(Report + ": the selection holds no employee" + (NobodyReason.empty() ? "" : " (" + NobodyReason + ")") +
            "; the report has no wage data");
}

// ---------------------------------------------------------------- reading and evaluating

db::TDataSet* TdmWageReports::DataSetNamed(const std::string& Name) const
{
    // Null when nothing has been read yet, when no item has that name, or when the item is not a
    // TkelDataSetItem.
    if (!FReaderDataSets)
        return nullptr;
    auto* item = dynamic_cast<TkelDataSetItem*>(FReaderDataSets->GetByName(Name));
    return item ? item->DataSet() : nullptr;
}

int32_t TdmWageReports::ProcessWageData()
{
    // -1 means the user cancelled through the progress window. Descriptions are applied only after
    // a run that completed.
    if (!ProcessReportData(TReportDataTreeNames::HorizontalPath()))
        return -1;
    ApplyDescriptions(FReaderDataSets);
    return 0;
}

bool TdmWageReports::ProcessReportData(const std::string& Path)
{
    // Looked up before the window is taken, so the guard below closes the window even on the early
    // return when there is no tax-period data.
    auto* periods = FReaderDataSets ? dynamic_cast<TkelClassReaderDataSetItem*>(FReaderDataSets->GetByName("TTaxPeriod"))
                                    : nullptr;
    TLoadDataWindow& window = ProgressWindow();
    struct TCloseWindow {
        TLoadDataWindow& Window;
        // Runs on every exit from the method, including the cancel return and exceptions, so the
        // shared window is never left open.
        ~TCloseWindow()
        {
            if (Window.Close)
                Window.Close();
        }
    } closeWindow{window};
    if (!periods)
        return true;
    db::TDataSet* data = periods->DataSet();
    TEmployeeDataTreeIterator iterator(periods);
    TReportTreeEvaluation evaluation;
    // The count has a floor of 1 so the percentage never divides by zero. Row 3 of 8 gives 37.5,
    // which lround makes 38, shown as "38%".
    const int32_t count = std::max(1, data->RecordCount());
    int32_t row = 0;
    rtl::Owned<TUniKvQuery> employee(AlgCreateQuery(DefaultDatabaseName));
    SetQuerySql(employee.Get(), {"Select ", " naw.pe_werknemernummer,", " naw.pe_naam",
                            "from TBL_WERKNEMER_NAW naw inner join",
                            "  TBL_TAX_YEARS tax on naw.PE_REL_ID = tax.TY_EMPLOYEE", "where", "  tax.TY_ID = :TaxYear"});
    while (iterator.HasNext()) {
        ++row;
        const int32_t taxYear = data->FieldByName("TAXYEAR")->AsInteger();
        // The employee query is prepared once and reopened per row with that row's tax year. If no
        // employee row is found, the name part stays empty.
        employee->Close();
        employee->ParamByName("TaxYear")->SetAsInteger(taxYear);
        employee->Open();
        const std::string who = employee->Eof() ? std::string()
                                                : employee->Fields()->Fields(0)->AsString() + " " +
                                                      employee->Fields()->Fields(1)->AsString();
        const std::string text = rtl::Format(TranslateTextEN("Processing report data %d%%.. for %s"),
                                             {static_cast<int32_t>(std::lround(row * 100.0 / count)), who});
        // A Show that returns true means the user pressed Escape. The method then returns false
        // without building any result datasets.
        if (window.Show && window.Show(TranslateTextEN("Loading report data - press ESC to cancel"), text))
            return false;
        if (TkelExpressionTree* tree = iterator.GetReportTree()) {
            // The tree is freed on both paths. If AddTree throws, the catch frees the tree and
            // rethrows, so no tree leaks.
            try {
                evaluation.AddTree(tree, taxYear, data->FieldByName("ID")->AsInteger(), Path);
            } catch (...) {
                tree->Free();
                throw;
            }
            tree->Free();
        } else if (data->FieldByName("IsEvaluated")->AsBoolean()) {
            // Calculated, yet nothing to print: the employee's rows are missing.
            Log(GetReportDescription(ReportId) + ": tax period " + data->FieldByName("ID")->AsString() +
                " (employee " + rtl::Trim(who) + ") is marked evaluated but holds no report tree; its rows are missing");
        }
        iterator.Next();
        // Sample mode evaluates only the first tax period, which is enough for the designer
        // preview.
        if (SampleMode)
            break;
    }
    // Result datasets are built only after every row has been evaluated, so a cancelled run adds
    // none.
    std::vector<TReportGroupDataSets> groups = evaluation.CreateDataSets();
    CreateResultDataSets(groups);
    return true;
}

void TdmWageReports::CreateResultDataSets(std::vector<TReportGroupDataSets>& Groups)
{
    // Asked once, before the loop. French groups get their own row preparation instead of the
    // ordering step.
    const bool france = IsCountry("FR");
    for (size_t i = 0; i < Groups.size(); ++i) {
        TReportGroupDataSets& group = Groups[i];
        if (france)
            PrepareFrenchResultRows(group);
        else if (group.IsToBeOrdered)
            OrderDataSet(group.Rows);
        db::TMemDataSet* rows = group.Rows;
        db::TMemDataSet* aggregates = group.Aggregates;
        // Nulling the group's pointers leaves the datasets referred to only by FReaderDataSets
        // once AddResultDataSet has taken them.
        group.Rows = nullptr;
        group.Aggregates = nullptr;
        AddResultDataSet(rows, false);
        AddResultDataSet(aggregates, false);
    }
}

void TdmWageReports::AddResultDataSet(db::TDataSet* DataSet, bool Always)
{
    // When Always is false, an empty dataset is destroyed instead of published.
    // PublishMissingResultDataSets passes true to keep its deliberately empty ones.
    if (!Always && DataSet->IsEmpty()) {
        rtl::Destroy(DataSet);
        return;
    }
    // The set is created lazily, so result datasets can be added even when no reader data was read
    // first.
    if (!FReaderDataSets)
        FReaderDataSets = rtl::New<TkelNameOrderedSet>(0, 16, true);
    auto* item = rtl::New<TWageResultDataSetItem>(DataSet);
    // When the set refuses the item, the item is freed here.
    if (!FReaderDataSets->Add(item))
        item->Free();
}

void TdmWageReports::OrderDataSet(db::TDataSet* DataSet)
{
    // Only datasets with a tax-year field can be ordered. All others keep their order.
    if (!DataSet->FindField(TReportDataTreeNames::TaxYear()))
        return;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    SetQuerySql(query.Get(), {"select KV_LNSTRK_OPTIES from TBL_KORVANE"});
    query->Open();
    // The options come from the first TBL_KORVANE row, or 0 when there is none. EmployeeOrderSql
    // uses them to produce the order of employees.
    const int32_t options = query->Eof() ? 0 : query->Fields()->Fields(0)->AsInteger();
    std::vector<std::string> order = Column(EmployeeOrderSql(options));
    try {
        OrderRowsByTaxYear(DataSet, order);
    } catch (const rtl::Exception& E) {
        Log("The rows of " + DataSet->Name() + " keep their order: " + E.Message());
    }
}

void TdmWageReports::ApplyDescriptions(TkelNameOrderedSet* Sets)
{
    if (!Sets)
        return;
    std::map<int32_t, std::string> descriptions;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    SetQuerySql(query.Get(), {"select ", "  DS_VALUE as ID, ", "  DS_DESCRIPTION as Description ", "from ",
                         "  TBL_DESCRIPTIONS ", "where ", "  DS_GROUP = \"RDD\""});
    // Values that are not whole numbers after trimming are skipped. emplace keeps the first
    // description when an id repeats.
    for (query->Open(); !query->Eof(); query->Next()) {
        int32_t id = 0;
        if (rtl::TryStrToInt(rtl::Trim(query->Fields()->Fields(0)->AsString()), id))
            descriptions.emplace(id, query->Fields()->Fields(1)->AsString());
    }
    for (int32_t i = 0; i < Sets->GetSize(); ++i) {
        auto* item = dynamic_cast<TkelDataSetItem*>(Sets->GetElement(i));
        // Only memory datasets receive description texts. Query-backed datasets in the set are
        // left alone.
        if (item && item->DataSet() && dynamic_cast<db::TMemDataSet*>(item->DataSet()))
            ApplyDescriptionTexts(item->DataSet(), descriptions);
    }
}

void TdmWageReports::PublishReaderDataSets()
{
    if (!FReaderDataSets)
        return;
    for (int32_t i = 0; i < FReaderDataSets->GetSize(); ++i) {
        auto* item = dynamic_cast<TkelDataSetItem*>(FReaderDataSets->GetElement(i));
        // Each dataset is registered under its item's name, so the report definition must use the
        // reader's set names.
        if (item && item->DataSet())
            FReport->SetDataSet(item->GetName(), item->DataSet());
    }
}

std::string TdmWageReports::GetReportDescription(int32_t Id)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    SetQuerySql(query.Get(), {"select WFD_DESCRIPTION from TBL_WORKFLOW_DESC where WFD_ID = :ID"});
    query->ParamByName("ID")->SetAsInteger(Id);
    query->Open();
    // An empty result means the id has no catalogue row. Setup relies on this to skip reading
    // data.
    return query->Eof() ? std::string() : query->Fields()->Fields(0)->AsString();
}

report::TReport* TdmWageReports::LoadReportDefinition(int32_t Id)
{
    // The definition is loaded into the module's single FReport, so CachedReport and FReport are
    // the same object.
    LoadCatalogueDefinition(*FReport, Id);
    return FReport;
}

// ---------------------------------------------------------------- side data

void TdmWageReports::OpenSideQuery(TUniKvQuery* Query, const TWageReportSql& Sql, const std::string& Name)
{
    // The query is opened before it is handed to the report. If Open throws, the report does not
    // get the dataset.
    SetQuerySql(Query, Sql);
    Query->SetName(Name);
    Query->Open();
    FReport->SetDataSet(Name, Query);
}

void TdmWageReports::OpenPaymentDataSets()
{
    const TWageReportSelection selection = Selection();
    // The two Dutch datasets are opened only for an "NL" employer. Bank accounts are opened for
    // every employer. The names are the ones the report definitions use, spelled as they are.
    if (IsCountry("NL")) {
        OpenSideQuery(FCourseOfLife, CourseOfLifeSql(selection), "CourseOfLifeData");
        OpenSideQuery(FSaveAsYouEarn, SaveAsYouEarnSql(selection), "SaveAsYoEarnData");
    }
    OpenSideQuery(FBankAccounts, BankAccountsSql(selection), "BankAccountsData");
}

void TdmWageReports::OpenWageHistory()
{
    OpenSideQuery(FWageHistory, WageHistorySql(Selection()), "WageHystoricData");
}

int32_t TdmWageReports::LoadWagehourSpecificationOneEmployee(int32_t Employee, int32_t Period)
{
    // HourOptions is reset before every call, so a disabled specification leaves it at 0.
    HourOptions = 0;
    bool enabled = SampleMode;
    if (TReportItem* item = Item()) {
        const TReportValue value = item->GetParamValue("Urenspecificatie afdrukken");
        // The parameter counts only when it holds a bool that is true. Sample mode enables it
        // regardless, and without an item only sample mode does.
        enabled = enabled || (std::holds_alternative<bool>(value) && std::get<bool>(value));
    }
    if (!enabled)
        return 0;
    return LoadWagehourSpecification(FHourSpecification, Employee, Period, HourOptions);
}

int32_t TdmWageReports::LoadEmployeeFunctionsAndSupplements(int32_t Employee, int32_t Period)
{
    bool standardOnly = false;
    if (TReportItem* item = Item()) {
        const TReportValue value = item->GetParamValue("Alleen standaardfunctie");
        // Sample mode ignores the parameter, so the preview shows every function.
        standardOnly = !SampleMode && std::holds_alternative<bool>(value) && std::get<bool>(value);
    }
    SetQuerySql(FFunctionsPerPeriod, EmployeeFunctionsPerPeriodSql(standardOnly));
    FFunctionsPerPeriod->ParamByName("EMPLOYEE")->SetAsInteger(Employee);
    FFunctionsPerPeriod->ParamByName("Period")->SetAsInteger(Period);
    FFunctionsPerPeriod->Open();
    struct TFunction {
        int32_t Id;
        double Wage;
    };
    std::vector<TFunction> functions;
    for (FFunctionsPerPeriod->First(); !FFunctionsPerPeriod->Eof(); FFunctionsPerPeriod->Next())
        functions.push_back({FFunctionsPerPeriod->FieldByName("FUNCTIONID")->AsInteger(),
                             FFunctionsPerPeriod->FieldByName("HOURWAGE")->AsFloat()});
    // The functions are read into a vector first. The cursor is then rewound so the report starts
    // on the first function row.
    FFunctionsPerPeriod->First();
    const int32_t count = static_cast<int32_t>(functions.size());
    FReport->SetVariable("MoreThanOneFunction", count > 1 ? "True" : "False");

    // Any help-supplement row with a building number above 0 counts as a project. When there is
    // one, the supplement count is not read and stays 0.
    const bool hasProjects = !Column({"select", "  WT_GEBOUWNUMMER", "from", "  TBL_HULP_TOESLAGEN", "where",
                                      "  WT_REL_ID = " + std::to_string(Employee),
                                      "  and WT_PERIODENUMMER = " + std::to_string(Period),
                                      "  and WT_GEBOUWNUMMER > 0"})
                                  .empty();
    FReport->SetVariable("HasSupplementOnProject", hasProjects ? "True" : "False");
    const int32_t supplements =
        hasProjects ? 0 : static_cast<int32_t>(Column(SupplementCountSql(Employee, Period)).size());
    // The grouping choice depends on projects, the supplement count and the number of functions.
    // The same choice holds for every function below.
    const bool grouped = SupplementsGrouped(hasProjects, supplements, count);

    std::vector<TSupplementLine> lines;
    int32_t rowId = 1;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // rowId starts at 1 and goes through every function's call, so line ids can run on across
    // functions.
    for (const TFunction& function : functions) {
        SetQuerySql(query.Get(), SupplementsPerFunctionSql(Employee, Period, function.Id));
        std::vector<TSupplementRow> rows;
        for (query->Open(); !query->Eof(); query->Next()) {
            TSupplementRow row;
            row.Employee = query->FieldByName("EMPLOYEE")->AsInteger();
            row.Value = query->FieldByName("SUPPLEMENTVALUE")->AsFloat();
            row.Project = query->FieldByName("PROJECT")->AsInteger();
            row.ProjectDescription = query->FieldByName("PROJECTDESCRIPTION")->AsString();
            row.Description = query->FieldByName("DESCRIPTION")->AsString();
            rows.push_back(std::move(row));
        }
        AddFunctionSupplementLines(function.Id, function.Wage, rows, grouped, rowId, lines);
    }
    // The table is reopened before it is refilled with this employee's lines, and then rewound for
    // the report.
    FSupplements->Close();
    FSupplements->Open();
    for (const TSupplementLine& line : lines) {
        FSupplements->Append();
        FSupplements->FieldByName("ID")->SetAsInteger(line.Id);
        FSupplements->FieldByName("EMPLOYEE")->SetAsInteger(line.Employee);
        FSupplements->FieldByName("FUNCTIE")->SetAsInteger(line.Function);
        FSupplements->FieldByName("SUPPLEMENTVALUE")->SetAsFloat(line.SupplementValue);
        FSupplements->FieldByName("PROJECT")->SetAsInteger(line.Project);
        FSupplements->FieldByName("PROJECTDESCRIPTION")->SetAsString(line.ProjectDescription);
        FSupplements->FieldByName("DESCRIPTION")->SetAsString(line.Description);
        FSupplements->FieldByName("HOURWAGE")->SetAsFloat(line.HourWage);
        FSupplements->Post();
    }
    FSupplements->First();
    // The number of functions read, not the number of supplement lines.
    return count;
}

int32_t TdmWageReports::LoadSaveYouEarnData(int32_t Employee, int32_t Period)
{
    std::vector<std::string> print = Column(
        {"Select WE_PRINT_PLUSMIN from TBL_WERKNEMER_LOONTECHNISCH", "where WE_REL_ID = " + std::to_string(Employee)});
    // Only an exact "T" in the first row turns printing on. No row, or any other value, leaves the
    // hours at their default values.
    const bool printed = !print.empty() && print.front() == "T";
    TSaveYouEarnHours hours;
    if (printed) {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        SetQuerySql(query.Get(), {"Select jd_rubrique,jd_period,jd_hours from TBL_JOURNAALDATA", "where ",
                             "  JD_PERIOD <= :PERIOD", "and ", "  JD_EMPLOYEEID = :EMPLOYEE", "and ",
                             "  JD_RUBRIQUE IN (4300,4380)", "and ", "  JD_PROJECT IS NULL",
                             "order by JD_PERIOD,jd_EMPLOYEEID,JD_RUBRIQUE"});
        // The journal rows are read up to and including Period, so the hours are cumulative to
        // that period.
        query->ParamByName("PERIOD")->SetAsInteger(Period);
        query->ParamByName("EMPLOYEE")->SetAsInteger(Employee);
        std::vector<TSaveYouEarnJournalRow> rows;
        for (query->Open(); !query->Eof(); query->Next())
            rows.push_back({query->Fields()->Fields(0)->AsInteger(), query->Fields()->Fields(1)->AsInteger(),
                            query->Fields()->Fields(2)->AsFloat()});
        hours = SaveYouEarnHours(rows, Period);
    }
    FSaveYouEarn->Close();
    FSaveYouEarn->Open();
    // There is always exactly one row with ID 1, whether or not the hours were computed, so the
    // report's band always has data.
    FSaveYouEarn->Append();
    FSaveYouEarn->FieldByName("ID")->SetAsInteger(1);
    FSaveYouEarn->FieldByName("EMPLOYEE")->SetAsInteger(Employee);
    FSaveYouEarn->FieldByName("SaveYouEarnStart")->SetAsFloat(hours.Start);
    FSaveYouEarn->FieldByName("SaveYouEarnPlus")->SetAsFloat(hours.Plus);
    FSaveYouEarn->FieldByName("SaveYouEarnMin")->SetAsFloat(hours.Min);
    FSaveYouEarn->FieldByName("SaveYouEarnEnd")->SetAsFloat(hours.End);
    FSaveYouEarn->Post();
    return printed ? 1 : 0;
}

// ---------------------------------------------------------------- run protocol

void TdmWageReports::Setup()
{
    // The base setup and function registration run before any early return, so even a run that is
    // not in the catalogue has a usable report.
    TDMKVReport::Setup();
    RegisterReportFunctions(FReport);
    SampleMode = false;
    const std::string description = GetReportDescription(ReportId);
    // Both roads prepare the data: the overview (its item and dates select,
    // whatever WFD_TO the catalogue row hands over as ToValue) and the PDF
    // export (ToValue 1; its JSON parameters select). A definition loaded
    // without its data would print no row.
    if (description.empty()) {
        // No catalogue row: no definition to print, no data to read for it.
        Log("The wage report " + std::to_string(ReportId) + " is not in the report catalogue");
        // The definition is still loaded, so the caller gets a report object. It has no data.
        CachedReport = LoadReportDefinition(ReportId);
        return;
    }
    // The period is read only when none is held. ReadWageData releases the period at its end, so
    // each full run rebuilds it.
    if (!WagePeriod)
        ReadPeriodSelection();
    // The employee selection comes after the period, because a district selection's date range can
    // fall back to the wage period's bounds.
    BuildEmployeeSelection();
    // The previous run's datasets are detached before any new ones are published under the same
    // names.
    ClearReport();
    if (description == "Urenspecificatie per werknemer") {
        // The hour specification reads no wage data.
        bool perPeriod = false;
        if (TReportItem* item = Item()) {
            const TReportValue onePage = item->GetParamValue(TranslateText("Per werknemer 1 pagina"));
            OnePagePerEmployee = std::holds_alternative<bool>(onePage) && std::get<bool>(onePage);
            const TReportValue value = item->GetParamValue("Per periode");
            perPeriod = std::holds_alternative<bool>(value) && std::get<bool>(value);
        }
        LogEmptySelection(description);
        OpenSideQuery(FGroupedHours, GroupedWageHoursSql(Selection(), perPeriod), "GroupedWageHours");
        // The hour specification reads no wage data, so the period is released here instead of in
        // ReadWageData.
        ReleaseWagePeriod();
        CachedReport = LoadReportDefinition(ReportId);
        if (IsCountry("FR"))
            SetupFrenchCodeTables();
        FReport->SetDataSet("GroupedWageHours", FGroupedHours);
        FReport->SetVariable("PerPeriod", perPeriod ? "True" : "False");
        return;
    }

    ReadWageData();

    // Escape cancels the run, also with a single period: no output.
    if (Kind == 60 && ProcessWageData() != 0) {
        Aborted = true;
        return;
    }
    CachedReport = LoadReportDefinition(ReportId);
    if (Kind == 60)
        PublishPayslipDataSets();
    if (Kind == 62) {
        ReadIllnessCases();
        PublishReaderDataSets();
        LoadIllnessReportData();
    }
    if (IsCountry("FR"))
        SetupFrenchCodeTables();
    OpenWageHistory();
    if (description == "Loonstrook 2008") {
        // Both values are wrapped in single quotes. A selection of ids 4 and 7 in period "3" gives
        // the variables '4,7' and '3' in the comma form CommaText produces. With no restriction,
        // SelectedRelId is ''.
        FReport->SetVariable("SelectedRelId", "'" + (EmployeeIds ? CommaText(*EmployeeIds) : std::string()) + "'");
        FReport->SetVariable("SelectedPeriod", "'" + PeriodNumbers + "'");
    }
    // Runs after the definition is loaded, so the result dataset names the definition expects are
    // known.
    PublishMissingResultDataSets();
    if (auto* form = dynamic_cast<TReportOverview*>(OverviewForm)) {
        // The overview's numbers range selects employees by number.
        if (form->PrintRange == TPrintRange::Numbers)
            form->NumbersFieldName = "CN_MORE_ID";
        // The shared window is closed here as well, because the overview road shows it while the
        // data is processed.
        if (LoadDataWindow().Close)
            LoadDataWindow().Close();
    }
}

void TdmWageReports::Finish()
{
    // The side queries are closed but kept, so the next run can reopen them. The selection and the
    // cached report are cleared so that Setup rebuilds them.
    TDMKVReport::Finish();
    FinishFrench();
    for (TUniKvQuery* query : {FWageHistory, FCourseOfLife, FSaveAsYouEarn, FBankAccounts, FGroupedHours})
        query->Close();
    FEmployerExtraData->Close();
    EmployeeNumbers.reset();
    EmployeeIds.reset();
    CachedReport = nullptr;
    FIdLists.reset();
}

// ---------------------------------------------------------------- catalogue, sample data, designer

namespace {

// Makes Query's fields itself at each opening (its statement may change in
// between) and adds the float field CalcAantalUur: AantalUur negated for
// hour kind 12.
void AddHourCountField(db::TDataSet* Query)
{
    // Rebuilds the fields from the current field definitions on every open, and then adds the
    // calculated field. Persistent fields from an earlier statement would not match a changed
    // statement.
    Query->BeforeOpen = [](db::TDataSet* Opening) {
        Opening->Fields()->Clear();
        Opening->InitFieldDefs();
        for (int32_t i = 0; i < Opening->FieldDefs()->Count(); ++i)
            Opening->FieldDefs()->Items(i)->CreateField(Opening, Opening);
        auto* field = rtl::New<db::TFloatField>(Opening);
        field->SetFieldName("CalcAantalUur");
        field->SetFieldKind(db::TFieldKind::fkCalculated);
        field->SetDataSet(Opening);
    };
    Query->OnCalcFields = [](db::TDataSet* Row) {
        // Rows of a statement without WH_KIND or AantalUur leave CalcAantalUur untouched instead
        // of failing.
        db::TField* kind = Row->FindField("WH_KIND");
        db::TField* hours = Row->FindField("AantalUur");
        if (!kind || !hours)
            return;
        Row->FieldByName("CalcAantalUur")
            ->SetAsFloat(TdmWageReports::CalcAantalUur(kind->AsInteger(), hours->AsFloat()));
    };
}

}  // namespace

void TdmWageReports::CreatePayslipTables()
{
    // The catalogue list for one report group is read-only and is filled by OpenReportList through
    // the REPORTGROUP parameter.
    FReports = AlgCreateQuery(DefaultDatabaseName);
    FReports->SetName("qryReports");
    SetQuerySql(FReports,
                {"select ", "  WFD_ID as ID,", "  WFD_DESCRIPTION as Description,", "  WFD_REPORTORDER as ReportOrder,",
                 "  tab.DS_DESCRIPTION as Tab,", "  subtab.DS_DESCRIPTION as SUBTAB,", "  tab.DS_VALUE as TabID,",
                 "  DOCUMENTCLASS as DOCUMENTCLASS,", "  WFD_FILTER as RFILTER,", "  WFD_ORDER as SORTORDER,",
                 "  WFD_PARAMS as PARAMS,", "  WFD_DATE_INSERTED,", "  WFD_DATE_MODIFIED", "from ",
                 "  TBL_WORKFLOW_DESC", "  left join ", "    TBL_DESCRIPTIONS tab on ",
                 "      (WFD_GROUP = tab.DS_VALUE and tab.DS_GROUP = \"RPTAB\")", "  left join ",
                 "    TBL_DESCRIPTIONS subtab on ",
                 "      (WFD_SUBCODE = subtab.DS_VALUE and subtab.DS_GROUP = \"RPSUB\")", "where ",
                 "  WFD_KIND = :REPORTGROUP", "order by wfd_id"});
    FReports->SetReadOnly(true);

    // The options table is filled from its SQL and not from code. The two T/F flags have size 1
    // and start as "F" in that SQL.
    FWageslipOptions = CreateMemoryTable("kbmGeneralWageslipOptions");
    for (const char* field : {"CommonOptions", "MoveAdresLeftHorizontalBy", "MoveAdresLeftVerticalBy",
                              "MoveAdresRightHorizontalBy", "MoveAdresRightVerticalBy", "SpecificationHourOptions",
                              "WgOptions"})
        FWageslipOptions->FieldDefs()->Add(field, db::TFieldType::ftInteger, 0, false);
    FWageslipOptions->FieldDefs()->Add("DisplayBoardData", db::TFieldType::ftString, 1, false);
    FWageslipOptions->FieldDefs()->Add("DisplayListNameEmployee", db::TFieldType::ftString, 1, false);
    // The right address takes the left address's offsets.
    for (const char* line :
         {"Select ", "  KV_LNSTRK_OPTIES as CommonOptions,", "  KV_LNSTRK_2_LINKS_X as MoveAdresLeftHorizontalBy,",
          "  KV_LNSTRK_2_LINKS_Y as MoveAdresLeftVerticalBy,", "  KV_LNSTRK_2_LINKS_X as MoveAdresRightHorizontalBy,",
          "  KV_LNSTRK_2_LINKS_Y as MoveAdresRightVerticalBy,",
          "  KV_SPECIFICATIE_UREN_OPTIES as SpecificationHourOptions,", "  KV_WG_OPTIES_1 as WgOptions,",
          "  \"F\" as DisplayBoardData,", "  \"F\" as DisplayListNameEmployee", "From ", "  TBL_KORVANE"})
        FWageslipOptions->SQL()->Add(line);

    FEmployerExtraData = AlgCreateQuery(DefaultDatabaseName);
    FEmployerExtraData->SetName("QryEmployerExtraData");
    SetQuerySql(FEmployerExtraData,
                {"  select ", "    DISPLAY_NAAM as UseEmployeeListName", "  from ", "    TBL_WERKGEVER_BEREKENING"});

    // The journal rows hold Col1 to Col14 as amounts. The header holds Col1 as a 100-character
    // text and the other columns as 40-character texts.
    FWageJournal = NewMemoryTable(this, "kbmEmployeeWageJournal",
                                  {{"PageNbr", db::TFieldType::ftInteger},
                                   {"Rownbr", db::TFieldType::ftInteger},
                                   {"ID", db::TFieldType::ftInteger}});
    FWageJournal->FieldDefs()->Add("Name", db::TFieldType::ftString, 50, false);
    FWageJournalHeader = NewMemoryTable(this, "kbmEmployeeWageJournalHeader", {{"PageNbr", db::TFieldType::ftInteger}});
    FWageJournalHeader->FieldDefs()->Add("Col1", db::TFieldType::ftString, 100, false);
    // The header's Col1 was added before the loop, so the loop adds header columns only from 2 to
    // 14. The journal gets all 14.
    for (int32_t i = 1; i <= 14; ++i) {
        const std::string n = std::to_string(i);
        FWageJournal->FieldDefs()->Add("Col" + n, db::TFieldType::ftFloat, 0, false);
        if (i > 1)
            FWageJournalHeader->FieldDefs()->Add("Col" + n, db::TFieldType::ftString, 40, false);
    }
    for (int32_t i = 1; i <= 14; ++i)
        FWageJournalHeader->FieldDefs()->Add("Nbr" + std::to_string(i), db::TFieldType::ftInteger, 0, false);
    for (int32_t i = 1; i <= 14; ++i)
        FWageJournalHeader->FieldDefs()->Add("per" + std::to_string(i), db::TFieldType::ftString, 40, false);
    // With both tables indexed on PageNbr, the AfterScroll hook can locate a journal row's header
    // page.
    FWageJournal->SetIndexFieldNames("PageNbr;Rownbr");
    FWageJournalHeader->SetIndexFieldNames("PageNbr");
    FWageJournal->AfterScroll = [this](db::TDataSet*) { kbmEmployeeWageJournalAfterScroll(); };

    AddHourCountField(FHourSpecification);
    AddHourCountField(FGroupedHours);
}

void TdmWageReports::kbmEmployeeWageJournalAfterScroll()
{
    // Does nothing while either table is closed or the journal is empty. Otherwise it moves the
    // header to the page of the journal's current row.
    if (FWageJournal->Active() && FWageJournalHeader->Active() && !FWageJournal->IsEmpty())
        FWageJournalHeader->Locate("PageNbr", FWageJournal->FieldByName("PageNbr")->AsVariant());
}

TKvkbmMemTable* TdmWageReports::CreateMemoryTable(const std::string& Name)
{
    auto* table = rtl::New<TKvkbmMemTable>(this);
    table->SetName(Name);
    // The database name is the one the queries use, so a table's SQL runs against the same
    // database.
    table->Databasename = DefaultDatabaseName;
    return table;
}

void TdmWageReports::PublishMemoryTable(db::TDataSet* Table)
{
    // The report name gets a "Tds" prefix: a table named "kbmX" is published as "TdskbmX".
    FReport->SetDataSet("Tds" + Table->Name(), Table);
}

void TdmWageReports::OpenReportList(int32_t AKind)
{
    // Kind is set first, so the module's later steps follow the group whose list was opened. The
    // query is closed before its parameter changes.
    SetKind(AKind);
    FReports->Close();
    FReports->ParamByName("REPORTGROUP")->SetAsInteger(AKind);
    FReports->Open();
}

void TdmWageReports::UpdatePayslipOptions()
{
    // Reopening rereads TBL_KORVANE. With no employer row there is nothing to edit, and the method
    // stops.
    FWageslipOptions->Close();
    FWageslipOptions->Open();
    if (FWageslipOptions->IsEmpty())
        return;
    FWageslipOptions->First();
    FWageslipOptions->Edit();
    // DisplayBoardData keeps the SQL's "F" unless the session has the activity. It then becomes
    // "T" or "F" by the user's right.
    if (TKVSession* session = CurrentSession(); session && session->HasActivity(RestrictedEmployeeList))
        FWageslipOptions->FieldByName("DisplayBoardData")
            ->SetAsString(session->HasUserRight(RestrictedEmployeeList) ? "T" : "F");
    const std::vector<std::string> listName = Column({"Select DISPLAY_NAAM from TBL_WERKGEVER_BEREKENING"});
    FWageslipOptions->FieldByName("DisplayListNameEmployee")
        ->SetAsString(listName.empty() || listName.front().empty() ? "F" : listName.front().substr(0, 1));
    FWageslipOptions->Post();
}

void TdmWageReports::PrepareSampleData()
{
    RegisterReportFunctions(FReport);
    ReleaseWagePeriod();
    // A fresh period with no bounds yet. If the bounds query finds no row, it stays without bounds
    // but still gets the period's ID.
    WagePeriod = rtl::New<TWagePeriod>();
    SampleMode = true;
    const std::vector<std::string> latest =
        Column({"SELECT", "  MAX(periods.TP_WAGE_PERIOD) as MaxPeriod", "FROM",
                "  TBL_TAX_PERIODS periods INNER JOIN TBL_TAX_YEARS years", "    ON (periods.TP_TAX_YEAR = years.TY_ID)",
                "WHERE", "  (periods.TP_IS_EVALUATED = \"T\")"});
    int32_t period = 1;
    // A text that is not a whole number falls back to 1, and the max then lifts 0 or negative
    // periods to 1.
    if (!latest.empty() && !rtl::TryStrToInt(rtl::Trim(latest.front()), period))
        period = 1;
    period = std::max(period, 1);
    rtl::Owned<TUniKvQuery> bounds(AlgCreateQuery(DefaultDatabaseName));
    SetQuerySql(bounds.Get(), {"SELECT", "  WP_LOWER_BOUND as LowerBound,", "  WP_UPPER_BOUND as UpperBound", "FROM",
                               "  TBL_WAGE_PERIODS", "WHERE", "  WP_NR = " + std::to_string(period)});
    bounds->Open();
    if (!bounds->Eof()) {
        WagePeriod->SetLowerBound(rtl::New<TkelDate>(bounds->Fields()->Fields(0)->AsFloat()));
        WagePeriod->SetUpperBound(rtl::New<TkelDate>(bounds->Fields()->Fields(1)->AsFloat()));
    }
    UpdatePayslipOptions();
    // The reset selection puts no restriction on employees, so the preview reads every employee of
    // that period.
    EmployeeNumbers.reset();
    EmployeeIds.reset();
    OutOfServiceEmployees.reset();
    IllnessCases.reset();
    WagePeriod->SetID(period);
    ClearReport();
    // The ID is at least 1 here, never -1, so ReadWageData reads data. SampleMode limits
    // processing to the first tax period.
    ReadWageData();
    if (Kind == 60) {
        ProcessWageData();
        PublishPayslipDataSets();
        OpenWageHistory();
        FReport->SetDataSet("EmployeeJournal", FWageJournal);
    } else if (Kind == 62) {
        PublishReaderDataSets();
        LoadIllnessReportData();
    }
    if (IsCountry("FR"))
        SetupFrenchCodeTables();
}

bool TdmWageReports::frxDesignerSaveReport(const std::string& Definition, bool /*SaveAs*/)
{
    std::string title;
    {
        // The definition is loaded into a throwaway report only to read its name. That report is
        // freed at the end of the block.
        rtl::Owned<report::TReport> check(rtl::New<report::TReport>());
        check->LoadFromText(Definition);
        title = check->ReportName();
    }
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // The first save inserts a new catalogue row under a fresh generator id, with default kind,
    // parameters, filter and order. Every later save of this module updates that same
    // SavedReportId.
    if (ReportSaved) {
        SetQuerySql(query.Get(), {"update TBL_WORKFLOW_DESC ", "set WFD_REPORT = :REPORT,", "WFD_DESCRIPTION = :TITLE,",
                                  "WFD_DATE_MODIFIED = cast (\"now\" as date)", "where ", "  WFD_ID = :ID"});
    } else {
        SetQuerySql(query.Get(), {"insert into TBL_WORKFLOW_DESC ", "  (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_REPORT, ",
                                  "   DOCUMENTCLASS, WFD_PARAMS, WFD_FILTER, WFD_ORDER, WFD_DATE_INSERTED)", "values ",
                                  "  (:ID, :TITLE, :KIND, :REPORT, :DOCUMENTCLASS, :PARAMS, ",
                                  "   :FILTER, :ORDER, cast (\"now\" as date))"});
        SavedReportId = AlgGeneratorValue(0, "KORVANE", "GN_WORKFLOW_DESC", 1);
        query->ParamByName("DOCUMENTCLASS")->SetAsString("TdmWageReports");
        query->ParamByName("KIND")->SetAsInteger(60);
        query->ParamByName("PARAMS")->SetAsMemo(TranslateText("Inclusief uit dienst") + "=TkvRpCheckBox;");
        query->ParamByName("FILTER")->SetAsMemo("WGKND=TBL_WERKNEMER_LOONTECHNISCH.WE_KODE_SOORT_LONER");
        query->ParamByName("ORDER")->SetAsMemo(rtl::Format("%s=CN_MORE_ID", {TranslateText("Werknemernummer")}) +
                                               "\r\n" +
                                               rtl::Format("%s=CN_LASTNAME", {TranslateText("Werknemernaam")}));
    }
    // These parameters are shared by both statements, so they are set after either branch. An
    // empty title is stored through SetTextOrNull.
    query->ParamByName("ID")->SetAsInteger(SavedReportId);
    query->ParamByName("REPORT")->SetAsBlob(Definition);
    SetTextOrNull(query->ParamByName("TITLE"), title);
    query->ExecSQL();
    ReportSaved = true;
    return true;
}

void TdmWageReports::ReadWageData()
{
    // The calculation data is always read first. Every case below adds to this set or only logs.
    if (FReaderDataSets)
        FReaderDataSets->Free();
    FReaderDataSets = TTaxEmployeeDataReader::ReadCalculationData();
    const std::string report = GetReportDescription(ReportId);
    const std::string periods = PeriodNumber != 0 ? std::to_string(PeriodNumber) : PeriodNumbers;
    // The checks run in this order: no period chosen, no wage period with that number, nobody
    // selected. The first that applies decides the log line.
    if (NoPeriodSelected) {
        Log(report + ": the selection holds no wage period; the report has no wage data");
    } else if (WagePeriod && WagePeriod->GetID() == -1) {
        // No wage period of that number: nothing is read (the readers would
        // take every period for a period without number).
        Log(report + ": there is no wage period " + periods + "; the report has no wage data");
    } else if (SelectsNobody()) {
        // A selection that matches nobody reads nobody (an empty id text would read everyone).
        LogEmptySelection(report);
    } else {
        if (!MissingPeriodNumbers.empty())
            Log(report + ": there is no wage period " + MissingPeriodNumbers + "; the report leaves it out");
        TkelNameOrderedSet* employees = nullptr;
        try {
            // A reset EmployeeIds passes an empty id text, which reads every employee. The nobody
            // case was handled above, so an empty list never reaches this call.
            employees = TTaxEmployeeDataReader::ReadEmployeeData(WagePeriod, EmployeeIds ? CommaText(*EmployeeIds) : "",
                                                                 true, false);
        } catch (const EMissingWagePeriod& E) {
            // The period the run fell back to (no period chosen) is not stored.
            Log(report + ": " + E.Message() + "; the report has no wage data");
            ReleaseWagePeriod();
            return;
        }
        // The employee sets are moved into FReaderDataSets one item at a time before their
        // container is freed.
        for (int32_t i = 0; i < employees->GetSize(); ++i)
            FReaderDataSets->Add(employees->GetElement(i));
        employees->Free();
        db::TDataSet* taxPeriods = DataSetNamed("TTaxPeriod");
        // The readers read the wage period the selection built: of several
        // chosen periods the last.
        if (!taxPeriods || taxPeriods->IsEmpty())
            Log(report + ": no calculated wage results in period " +
                std::to_string(WagePeriod ? WagePeriod->GetID() : 1) +
                " for the selection; the report has no wage data");
    }
    // Every path that reaches the end releases the period, so the next Setup builds it again.
    ReleaseWagePeriod();
}

void TdmWageReports::PublishMissingResultDataSets()
{
    // A result dataset exists only when its group has rows: the definition's
    // "<group>_Horizontal" and "<group>_Horizontal_Aggregates" of a run
    // without them get an empty dataset, so that their bands print nothing.
    auto isResult = [](const std::string& Name) {
        auto endsWith = [&Name](const std::string& Tail) {
            // The name must be longer than the tail and is compared without regard to case.
            // "Wages_horizontal" matches, but "_Horizontal" alone does not.
            return Name.size() > Tail.size() &&
                   rtl::SameText(Name.substr(Name.size() - Tail.size()), Tail);
        };
        return endsWith("_Horizontal") || endsWith("_Horizontal_Aggregates");
    };
    for (int32_t i = 0; i < FReport->DataSetCount(); ++i) {
        const std::string name = FReport->DataSetName(i);
        // Only slots with no dataset and a result name get a placeholder. Published datasets are
        // left alone.
        if (FReport->DataSet(i) || !isResult(name))
            continue;
        auto* empty = rtl::New<db::TMemDataSet>();
        empty->SetName(name);
        for (const char* field : {"ResultSetName", "Tree"})
            empty->FieldDefs()->Add(field, db::TFieldType::ftString, 128, false);
        empty->FieldDefs()->Add(TReportDataTreeNames::TaxYear(), db::TFieldType::ftString, 256, false);
        empty->Open();
        // Added with Always true, so the empty placeholder is kept and owned through
        // FReaderDataSets instead of being destroyed.
        AddResultDataSet(empty, true);
        FReport->SetDataSet(name, empty);
    }
}

void TdmWageReports::PublishPayslipDataSets()
{
    // The reader datasets come first. The country-specific sets, payment data and options follow
    // on top of them.
    PublishReaderDataSets();
    if (IsCountry("NL"))
        PublishDutchPayslipDataSets();
    if (IsCountry("FR")) {
        CreateCotisations();
        GetAssedicReportData();
    }
    OpenPaymentDataSets();
    PublishPayslipOptions();
}

void TdmWageReports::PublishDutchPayslipDataSets()
{
    // The payslip queries are opened before they are published, under the names the payslip
    // definition uses.
    OpenPayslipQueries();
    FReport->SetDataSet("EmployeeHourSpecification", FHourSpecification);
    FReport->SetDataSet("EmployeeFunctionsPerPeriod", FFunctionsPerPeriod);
    FReport->SetDataSet("EmployeeSupplementsPerPeriod", FSupplements);
    FReport->SetDataSet("SaveYouEarnHours", FSaveYouEarn);
}

void TdmWageReports::PublishPayslipOptions()
{
    // The options are opened only when closed, so edits made by UpdatePayslipOptions are kept. The
    // employer data is reread on every call.
    if (!FWageslipOptions->Active())
        FWageslipOptions->Open();
    FEmployerExtraData->Close();
    FEmployerExtraData->Open();
    FReport->SetDataSet("GeneralWageSlipOptions", FWageslipOptions);
    FReport->SetDataSet("EmployerExtraData", FEmployerExtraData);
}
