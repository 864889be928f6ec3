// The French data of the wage reports' data module: the payslip's code
// tables, the contribution table, the allowance lines merged into "Taxes",
// the cumulative counters of the tax periods, and the attestation data
// (institutions, leaving employees, illness cases).
#include "dm_WageReports.h"

#include "AlgDatabase.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "KvMessages.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportOverview.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "WageReportData.h"
#include "WageReportTree.h"
#include "WageReportsFr.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "un_TaxEmployeeReaders.h"
#include "un_TaxPeriodReaders.h"

#include <algorithm>
#include <cmath>

namespace {

// The report dataset names of the institution queries, in query order
// (InstitutionNames).
const char* const InstitutionDataSets[] = {"AssedicCentreData", "UrssafData", "ApeData", "SiretData", "OpcaData"};
// The number of institution queries: TFrenchData creates one per name, OpenInstitutions opens one
// per name, and FinishFrench closes all but the last one (OPCA).
constexpr size_t InstitutionCount = std::size(InstitutionDataSets);

// Joins with a comma only between values: {"A","B"} gives "A,B", and an empty vector gives empty
// text.
std::string JoinValues(const std::vector<std::string>& Values)
{
    std::string text;
    for (const std::string& value : Values)
        text += (text.empty() ? "" : ",") + value;
    return text;
}

// No list at all stays none and goes to the SQL builders as such. An empty list becomes "-1", so
// the query matches nothing. {"12","15"} becomes "12,15".
std::optional<std::string> ListText(const std::optional<std::vector<std::string>>& Values)
{
    if (!Values)
        return std::nullopt;
    // An empty selection selects nobody: -1 is no id or number.
    return Values->empty() ? std::string("-1") : JoinValues(*Values);
}

// The same rule for employee ids, joined by CommaText: none stays none, and an empty list becomes
// "-1".
std::optional<std::string> IdsText(const std::optional<std::vector<int32_t>>& Ids)
{
    if (!Ids)
        return std::nullopt;
    return Ids->empty() ? std::string("-1") : CommaText(*Ids);
}

// A query on the default database, owned by the caller through the returned Owned wrapper.
rtl::Owned<TUniKvQuery> NewQuery()
{
    return rtl::Owned<TUniKvQuery>(AlgCreateQuery(DefaultDatabaseName));
}

// A memory table of the module with Fields, ordered by IndexFields.
rtl::Owned<TKvkbmMemTable> NewMemoryTable(const std::string& Name, const std::vector<TFrMemField>& Fields,
                                          const std::string& IndexFields)
{
    // The table belongs to the returned wrapper until a caller moves it into TFrenchData;
    // BuildFrMemoryTable gives it its fields and index.
    rtl::Owned<TKvkbmMemTable> table(rtl::New<TKvkbmMemTable>());
    table->SetName(Name);
    table->Databasename = DefaultDatabaseName;
    BuildFrMemoryTable(table.Get(), Fields, IndexFields);
    return table;
}

// The data tree of the current row of the counters' table, read once per
// row, and the counters' expressions evaluated in it.
class TCumulTreeEvaluator {
public:
    explicit TCumulTreeEvaluator(db::TDataSet* Cumuls)
        // The reader item holds the plain item over the table; releasing it
        // releases that one too.
        : FItem(rtl::New<TkelClassReaderDataSetItem>(rtl::New<TkelDataSetItem>(Cumuls),
                                                    &TdmWageReports::StaticClass())),
          FIterator(FItem.Get()), FEvaluator(rtl::New<TkelExpressionEvaluator>())
    {
        // Every counter expression is rounded to two decimals with rmRound.
        FEvaluator->SetDecimals(2);
        FEvaluator->SetRoundingMode(rmRound);
    }

    // The tree is rebuilt only when the row's TP_ID differs from the last one read. Rows with
    // TP_ID 7, 7, 8 build two trees. The answer is none when the iterator gives no tree, or when
    // Expression names no node or a node that holds no expression.
    std::optional<double> Evaluate(db::TDataSet* Row, const std::string& Expression)
    {
        const int32_t taxPeriod = Row->FieldByName("TP_ID")->AsInteger();
        if (!FTree || taxPeriod != FTaxPeriod) {
            // GetDataTree reads at the iterator's current row; Reset frees the tree of the
            // previous tax period.
            FTree.Reset(FIterator.GetDataTree());
            FTaxPeriod = taxPeriod;
        }
        if (!FTree)
            return std::nullopt;
        TkelTreeItem* node = FTree->GetItemByLocation(Expression);
        auto* expression = node ? dynamic_cast<TkelExpression*>(node->GetObject()) : nullptr;
        if (!expression)
            return std::nullopt;
        FEvaluator->SetTree(FTree.Get());
        return FEvaluator->Evaluate(expression);
    }

private:
    rtl::Owned<TkelClassReaderDataSetItem> FItem;
    TEmployeeDataTreeIterator FIterator;
    rtl::Owned<TkelExpressionEvaluator> FEvaluator;
    rtl::Owned<TkelExpressionTree> FTree;
    // 0 together with an empty FTree makes the first Evaluate read a tree whatever its TP_ID.
    int32_t FTaxPeriod = 0;
};

}  // namespace

// The French components of one data module: queries and memory tables it
// owns, and the reader sets LoadCumulDataFr replaced (their datasets stay
// published until the module goes).
struct TdmWageReports::TFrenchData {
    // Each query is created with the data. The institution queries are added in the constructor,
    // in the order of InstitutionDataSets.
    rtl::Owned<TUniKvQuery> Grille = NewQuery();
    rtl::Owned<TUniKvQuery> Niveau = NewQuery();
    rtl::Owned<TUniKvQuery> Qualification = NewQuery();
    std::vector<rtl::Owned<TUniKvQuery>> Institutions;
    rtl::Owned<TUniKvQuery> Preavis = NewQuery();
    rtl::Owned<TUniKvQuery> The13Month = NewQuery();
    rtl::Owned<TUniKvQuery> Last12Months = NewQuery();
    rtl::Owned<TUniKvQuery> IllDetails = NewQuery();
    rtl::Owned<TKvkbmMemTable> Cotisations;
    rtl::Owned<TKvkbmMemTable> IllFinancialDetails;
    rtl::Owned<TKvkbmMemTable> IllRegularisation;
    rtl::Owned<TKvkbmMemTable> CumulsFR;
    // Freed only in the destructor, because the report may still hold their datasets.
    std::vector<TkelNameOrderedSet*> EarlierReaderSets;

    TFrenchData()
    {
        for (size_t i = 0; i < InstitutionCount; ++i)
            Institutions.push_back(NewQuery());
    }
    ~TFrenchData()
    {
        for (TkelNameOrderedSet* set : EarlierReaderSets)
            set->Free();
    }
};

// Created on first use and deleted by FreeFrench; the accessors below answer null until then.
TdmWageReports::TFrenchData& TdmWageReports::French()
{
    if (!FFrench)
        FFrench = new TFrenchData();
    return *FFrench;
}

void TdmWageReports::FreeFrench()
{
    delete FFrench;
    FFrench = nullptr;
}

// Null until CreateCotisations has made the table.
db::TMemDataSet* TdmWageReports::Cotisations() const
{
    return FFrench ? FFrench->Cotisations.Get() : nullptr;
}

db::TMemDataSet* TdmWageReports::IllFinancialDetails() const
{
    return FFrench ? FFrench->IllFinancialDetails.Get() : nullptr;
}

db::TMemDataSet* TdmWageReports::IllRegularisation() const
{
    return FFrench ? FFrench->IllRegularisation.Get() : nullptr;
}

db::TMemDataSet* TdmWageReports::kbmCumulsFR() const
{
    return FFrench ? FFrench->CumulsFR.Get() : nullptr;
}

// ---------------------------------------------------------------- code tables

void TdmWageReports::SetupFrenchCodeTables()
{
    // Creates the French data if needed; each code table is opened and published under its dataset
    // name.
    TFrenchData& fr = French();
    OpenSideQuery(fr.Grille.Get(), {GrilleSql}, "GrilleData");
    OpenSideQuery(fr.Niveau.Get(), {NiveauSql}, "NiveauData");
    OpenSideQuery(fr.Qualification.Get(), {QualificationSql}, "QualificationData");
}

// The code tables are closed for any country. The remaining queries are closed only for FR, and
// the selections are cleared so that the next run reads them from its report item again.
void TdmWageReports::FinishFrench()
{
    if (!FFrench)
        return;
    for (TUniKvQuery* query : {FFrench->Grille.Get(), FFrench->Niveau.Get(), FFrench->Qualification.Get()})
        query->Close();
    if (!IsCountry("FR"))
        return;
    // The institutions but OPCA, the leaving employees' data, the illness cases.
    for (size_t i = 0; i + 1 < InstitutionCount; ++i)
        FFrench->Institutions[i]->Close();
    for (TUniKvQuery* query : {FFrench->Preavis.Get(), FFrench->The13Month.Get(), FFrench->Last12Months.Get(),
                               FFrench->IllDetails.Get()})
        query->Close();
    OutOfServiceEmployees.reset();
    IllnessCases.reset();
}

// ---------------------------------------------------------------- contributions

void TdmWageReports::CreateCotisations()
{
    // The report gets the new table before the move. The move frees any earlier table, which the
    // report no longer points at by then.
    TFrenchData& fr = French();
    rtl::Owned<TKvkbmMemTable> table = NewMemoryTable("Cotisations", CotisationFields(), CotisationIndexFields);
    FReport->SetDataSet("TdsCotisations", table.Get());
    fr.Cotisations = std::move(table);
}

bool TdmWageReports::InitTotalCotisations(const std::string& DataSetName)
{
    db::TDataSet* rows = FReport->FindDataSet(DataSetName);
    if (!rows)
        return false;
    TotalCotisations(rows);
    return true;
}

// Several periods means PeriodUntil is above PeriodFrom: 3 and 5 qualify, 4 and 4 do not. Each
// path answers 0, because the value only serves as the report function's result.
int32_t TdmWageReports::TotalCotisations(db::TDataSet* Rows)
{
    TKvkbmMemTable* table = FFrench ? FFrench->Cotisations.Get() : nullptr;
    if (!table)
        return 0;
    const bool severalPeriods = PeriodUntil - PeriodFrom >= 1;
    // One period without rows: nothing to sum; the table stays as it is.
    if (!Rows && !severalPeriods)
        return 0;
    // Closed before its SQL changes. With one period the SQL is cleared, so Open gives an empty
    // table that ::TotalCotisations then fills from Rows. The descriptions, the institutions and
    // the report's tax year, tax period and personal datasets are looked up for FilterPeriod.
    table->Close();
    if (severalPeriods) {
        // Several periods: the stored contributions of those periods, summed.
        table->SQL()->SetText(CotisationsSummarySql(PeriodFrom, PeriodUntil));
        table->Open();
        return 0;
    }
    table->SQL()->Clear();
    table->Open();
    rtl::Owned<TUniKvQuery> descriptions = NewQuery();
    SetQuerySql(descriptions.Get(), {CotisationDescriptionsSql});
    descriptions->Open();
    rtl::Owned<TUniKvQuery> institutions = NewQuery();
    SetQuerySql(institutions.Get(), {CotisationInstitutionsSql});
    institutions->Open();
    TCotisationSources sources;
    sources.Descriptions = descriptions.Get();
    sources.Institutions = institutions.Get();
    sources.TaxYears = FReport->FindDataSet("TTaxYear");
    sources.TaxPeriods = FReport->FindDataSet("TTaxPeriod");
    sources.Persons = FReport->FindDataSet("TPersonalData");
    sources.Period = FilterPeriod;
    ::TotalCotisations(Rows, sources, table);
    // Rewinds so that the report reads the summed table from its first row.
    table->First();
    return 0;
}

int32_t TdmWageReports::SaveCotisations()
{
    // Without a contribution table nothing is saved.
    if (FFrench && FFrench->Cotisations)
        ::SaveCotisations(FFrench->Cotisations.Get(), DefaultDatabaseName);
    return 0;
}

// ---------------------------------------------------------------- allowances

void TdmWageReports::PrepareFrenchResultRows(TReportGroupDataSets& Group)
{
    // Runs only when PeriodNumbers holds no comma, that is, at most one period. With PeriodNumber
    // 0 and PeriodNumbers " 4 ", the period is 4. With both unset, the period is none.
    if (Group.Name == "Taxes" && PeriodNumbers.find(',') == std::string::npos) {
        // The period the rows were read for: the run's period number, else
        // the one selected period; none merges the allowances of every period.
        std::optional<int32_t> period;
        if (PeriodNumber != 0)
            period = PeriodNumber;
        else if (!PeriodNumbers.empty())
            period = rtl::StrToInt(rtl::Trim(PeriodNumbers));
        std::vector<rtl::Owned<TUniKvQuery>> queries;
        std::vector<db::TDataSet*> data;
        // One query per allowance kind, 1 to AllowanceQueryCount. The queries stay open in queries
        // until MergeAllowances has read them, and its messages go to the report log.
        for (int32_t i = 1; i <= AllowanceQueryCount; ++i) {
            queries.push_back(NewQuery());
            SetQuerySql(queries.back().Get(), {AllowanceQuerySql(i, IdsText(EmployeeIds), period)});
            queries.back()->Open();
            data.push_back(queries.back().Get());
        }
        MergeAllowances(Group.Rows, data, [this](const std::string& Line) { Log(Line); });
    }
    // Taxes and Conges are ordered whatever the number of periods.
    if (Group.Name == "Taxes" || Group.Name == "Conges")
        OrderDataSet(Group.Rows);
}

// ---------------------------------------------------------------- cumulative counters

bool TdmWageReports::LoadCumulDataFr()
{
    if (!IsCountry("FR"))
        return false;
    TFrenchData& fr = French();
    // The earlier set stays: its datasets are still published.
    if (FReaderDataSets)
        fr.EarlierReaderSets.push_back(FReaderDataSets);
    // Cleared before the read: if ReadCalculationData throws, FReaderDataSets cannot point at the
    // set that EarlierReaderSets now frees.
    FReaderDataSets = nullptr;
    FReaderDataSets = TTaxEmployeeDataReader::ReadCalculationData();

    rtl::Owned<TKvkbmMemTable> table = NewMemoryTable("kbmCumulsFR", CumulsFrFields(), "");
    TKvkbmMemTable* cumuls = table.Get();
    // Made on the first progress call, once the iterator can sit on the first row; until then
    // evaluate answers none.
    std::optional<TCumulTreeEvaluator> evaluator;
    const TCumulEvaluator evaluate = [&](db::TDataSet* Row, const std::string& Expression) {
        return evaluator ? evaluator->Evaluate(Row, Expression) : std::nullopt;
    };
    TLoadDataWindow& window = ProgressWindow();
    int32_t row = 0;
    // Called before each row is edited: the iterator starts on the first row
    // (it moves the cursor there), then reads the row the counters are on.
    rtl::Owned<TUniKvQuery> employee = NewQuery();
    SetQuerySql(employee.Get(), {"select PE_WERKNEMERNUMMER, PE_NAAM from TBL_WERKNEMER_NAW",
                                 "where PE_REL_ID = :Employee"});
    // Answers false to stop, which happens when Show reports Escape. Without a window the load
    // simply goes on. count is at least 1, so an empty table cannot divide by zero. Row 3 of 12
    // shows 25%. Who is the employee's number and name, or the raw ID when no employee row
    // matches.
    const auto progress = [&]() {
        if (!evaluator)
            evaluator.emplace(cumuls);
        if (!window.Show)
            return true;
        ++row;
        const int32_t count = std::max(1, cumuls->RecordCount());
        employee->Close();
        employee->ParamByName("Employee")->SetAsInteger(cumuls->FieldByName("ID")->AsInteger());
        employee->Open();
        const std::string who = employee->Eof() ? cumuls->FieldByName("ID")->AsString()
                                                : employee->Fields()->Fields(0)->AsString() + " " +
                                                      employee->Fields()->Fields(1)->AsString();
        const std::string text = rtl::Format(TranslateTextEN("Processing report data %d%%.. for %s"),
                                             {static_cast<int32_t>(std::lround(row * 100.0 / count)), who});
        return !window.Show(TranslateTextEN("Loading report data - press ESC to cancel"), text);
    };
    bool done = false;
    try {
        done = ::LoadCumulDataFr(cumuls, DefaultDatabaseName, IdsText(EmployeeIds), evaluate, progress);
    } catch (...) {
        if (window.Close)
            window.Close();
        throw;
    }
    // Releases the tree and the reader items over the table before the window closes and the table
    // is stored.
    evaluator.reset();
    if (window.Close)
        window.Close();
    // The earlier table is unpublished before the move frees it. A cancelled load still keeps the
    // new table, but leaves it unpublished and answers false.
    if (fr.CumulsFR)
        FReport->SetDataSet("CumulsDataSetFR", nullptr);
    fr.CumulsFR = std::move(table);
    if (!done)
        return false;
    // Orders the counters per employee, then per period.
    fr.CumulsFR->SetIndexFieldNames("ID;PERIOD");
    fr.CumulsFR->First();
    FReport->SetDataSet("CumulsDataSetFR", fr.CumulsFR.Get());
    return true;
}

// ---------------------------------------------------------------- attestations

void TdmWageReports::OpenInstitutions()
{
    // InstitutionNames is indexed up to InstitutionCount, so it must hold at least that many
    // names. Query i is published as InstitutionDataSets[i].
    TFrenchData& fr = French();
    const std::vector<std::string>& names = InstitutionNames();
    for (size_t i = 0; i < InstitutionCount; ++i)
        OpenSideQuery(fr.Institutions[i].Get(), {InstitutionSql(names[i])}, InstitutionDataSets[i]);
}

// Only a report item changes the leaving employees' selection; without one, the earlier selection
// (or none) is used. ListText turns an empty selection into "-1".
void TdmWageReports::GetAssedicReportData()
{
    TFrenchData& fr = French();
    if (TReportItem* item = Item())
        OutOfServiceEmployees = item->GetFilterValues("OUTOFSERV");
    OpenInstitutions();
    const std::optional<std::string> numbers = ListText(OutOfServiceEmployees);
    OpenSideQuery(fr.Preavis.Get(), {PreavisSql(numbers)}, "PreavisData");
    OpenSideQuery(fr.The13Month.Get(), {The13MonthSql(numbers)}, "The13MonthData");
    OpenSideQuery(fr.Last12Months.Get(), {Last12MonthsSql(numbers)}, "Last12MonthsData");
}

void TdmWageReports::ReadIllnessCases()
{
    // FromValue 1 to 4 picks a filter: 3 reads "FATHERHOOD". Any other value leaves no cases.
    // Without an item the earlier IllnessCases stay.
    static const char* const parameters[] = {"ILLCASES", "PREGNANT", "FATHERHOOD", "ACCIDENT"};
    TReportItem* item = Item();
    if (!item)
        return;
    IllnessCases.reset();
    if (FromValue >= 1 && FromValue <= static_cast<int32_t>(std::size(parameters)))
        IllnessCases = item->GetFilterValues(parameters[FromValue - 1]);
}

void TdmWageReports::LoadIllnessReportData()
{
    TFrenchData& fr = French();
    OpenInstitutions();
    // Both tables are published before they move into TFrenchData, and the move frees any tables
    // of an earlier call.
    rtl::Owned<TKvkbmMemTable> financial =
        NewMemoryTable("IllFinancialDetails", IllFinancialDetailFields(), "ID");
    rtl::Owned<TKvkbmMemTable> regularisation =
        NewMemoryTable("IllRegularisation", IllRegularisationFields(), "ILLNESSCASEID");
    FReport->SetDataSet("TdsIllFinancialDetails", financial.Get());
    FReport->SetDataSet("TdsIllRegularisation", regularisation.Get());
    fr.IllFinancialDetails = std::move(financial);
    fr.IllRegularisation = std::move(regularisation);
    TIllnessSelection selection;
    selection.IllnessCases = ListText(IllnessCases);
    selection.EmployeeIds = IdsText(EmployeeIds);
    fr.IllDetails->SetName("IllDetails");
    // The illness kind is zero-based here, so FromValue 1 passes 0. IllDetails gets its name
    // before the load and is published after it.
    LoadIllnessData(DefaultDatabaseName, FromValue - 1, selection, fr.IllDetails.Get(), fr.IllFinancialDetails.Get(),
                    fr.IllRegularisation.Get());
    fr.IllFinancialDetails->First();
    fr.IllRegularisation->First();
    FReport->SetDataSet("IllDetailsData", fr.IllDetails.Get());
}
