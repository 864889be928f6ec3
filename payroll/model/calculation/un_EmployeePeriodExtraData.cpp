/*
 * Builds the PeriodExtraData expression tree for one employee and wage period, and persists the
 * record's five dates beside its published fields and its period. CreateExpressionTree first adds
 * entries worked out from the held dates and the period bounds. It then opens queries on the
 * default database through OpenQuery, using the static statement builders, for quarter-to-date
 * journal sums, the employer's collective agreement code, end-of-year allowances and the default
 * function's wage. The five date handles are the shared state: the setters and
 * RelationalReadObject fill them, while the tree and RelationalWriteObject read them. A record
 * without a period fails before its first query.
 */
#include "un_EmployeePeriodExtraData.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DateUtils.h"
#include "Fields.h"
#include "KvConfig.h"
#include "KvMessages.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "kelExpression.h"
#include "un_Compare.h"
#include "un_WagePeriod.h"

#include <algorithm>
#include <cmath>

// Registers a plain field as both its getter and its setter by member pointer, so its published
// name is the field name exactly as written.
#define EXTRA_FIELD(Name) .Property(#Name, &TEmployeePeriodExtraData::Name, &TEmployeePeriodExtraData::Name)
// The dates and the inherited ID, Employee and Period go through accessor methods, so a reader's
// value passes through the setters; every other published field uses EXTRA_FIELD.
RTL_IMPLEMENT_CLASS(TEmployeePeriodExtraData, TEmployeePeriodRecord,
    .Property("ID", &TEmployeePeriodExtraData::GetID, &TEmployeePeriodExtraData::SetID)
    .Property("Employee", &TEmployeePeriodExtraData::GetEmployee, &TEmployeePeriodExtraData::SetEmployee)
    .Property("Period", &TEmployeePeriodExtraData::GetPeriod, &TEmployeePeriodExtraData::SetPeriod)
    .Property("InService", &TEmployeePeriodExtraData::GetInService, &TEmployeePeriodExtraData::SetInService)
    .Property("OutOfService", &TEmployeePeriodExtraData::GetOutOfService, &TEmployeePeriodExtraData::SetOutOfService)
    .Property("BranchDate", &TEmployeePeriodExtraData::GetBranchDate, &TEmployeePeriodExtraData::SetBranchDate)
    EXTRA_FIELD(ApplyLongUnemploymentReduction)
    .Property("LongUnemployedStartDate", &TEmployeePeriodExtraData::GetLongUnemployedStartDate,
              &TEmployeePeriodExtraData::SetLongUnemployedStartDate)
    EXTRA_FIELD(TextRuleOne)
    EXTRA_FIELD(TextRuleTwo)
    EXTRA_FIELD(SaveAsYouEarnValue)
    EXTRA_FIELD(SaveRegulationKind)
    EXTRA_FIELD(SFWageGroupId)
    EXTRA_FIELD(SFFunctionLevelID)
    EXTRA_FIELD(SFHourWage)
    .Property("SFStartDate", &TEmployeePeriodExtraData::GetSFStartDate, &TEmployeePeriodExtraData::SetSFStartDate)
    EXTRA_FIELD(SFNrExperienceYearsByStart)
    EXTRA_FIELD(LevensloopValue)
    EXTRA_FIELD(StandardHours)
    EXTRA_FIELD(KodeSoortLoner)
    EXTRA_FIELD(PartOfBoardData)
    EXTRA_FIELD(SaveYouEarnProject)
    EXTRA_FIELD(SaveYouEarnContract)
    EXTRA_FIELD(MainLabourContractID)
    EXTRA_FIELD(FullTimer)
    EXTRA_FIELD(FulltimeYearSalary)
    EXTRA_FIELD(Departement)
    EXTRA_FIELD(ApplyOvergangPremieVrijstelling)
    EXTRA_FIELD(FirstHourWageYear))
#undef EXTRA_FIELD

namespace {

using Names = TEmployeePeriodExtraDataRelationNames;
using Lines = std::vector<std::string>;

// The date, or a new null date (0001-01-01) for none; held by the handle.
rtl::ItemRef<TkelDate> DateOrNull(TkelDate* Date)
{
    // A new null date is made only when Date is null, so the date arithmetic that follows never
    // receives a null pointer.
    return rtl::ItemRef<TkelDate>(Date ? Date : rtl::New<TkelDate>(rtl::BareTag{}));
}

using RecordDates::After;
using RecordDates::Before;

// An open query over Lines on the library's database; the caller frees it.
rtl::Owned<TUniKvQuery> OpenQuery(const Lines& Statement)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    for (const std::string& line : Statement)
        query->SQL()->Add(line);
    // Each builder's lines are added in order before Open, so the vector becomes the statement
    // text line by line.
    query->Open();
    return query;
}

std::string Id(int32_t Value)
{
    return rtl::IntToStr(Value);
}

}  // namespace

TEmployeePeriodExtraData::TEmployeePeriodExtraData() = default;
TEmployeePeriodExtraData::~TEmployeePeriodExtraData() = default;

// Reset passes Value to the handle, and RelationalReadObject relies on this to keep the dates that
// the reader makes.
void TEmployeePeriodExtraData::SetInService(TkelDate* Value)
{
    FInService.Reset(Value);
}

void TEmployeePeriodExtraData::SetOutOfService(TkelDate* Value)
{
    FOutOfService.Reset(Value);
}

void TEmployeePeriodExtraData::SetBranchDate(TkelDate* Value)
{
    FBranchDate.Reset(Value);
}

void TEmployeePeriodExtraData::SetLongUnemployedStartDate(TkelDate* Value)
{
    FLongUnemployedStartDate.Reset(Value);
}

void TEmployeePeriodExtraData::SetSFStartDate(TkelDate* Value)
{
    FSFStartDate.Reset(Value);
}

TkelCompare TEmployeePeriodExtraData::CompareTo(rtl::TObject* Obj)
{
    // Only the employee ids are compared, so two records of one employee in different periods
    // compare equal here, unlike with CompareEmployeeAndPeriod.
    return TCompare::Integers(GetEmployee(), Other<TEmployeePeriodExtraData>(Obj)->GetEmployee());
}

// ---------------------------------------------------------------- statements

Lines TEmployeePeriodExtraData::QuarterSettingsStatement(int32_t Employee)
{
    // WantsQuarterFigures reads only the first row that this returns.
    return {"Select WE_REG_STUD_SCHOL_TOEPASSEN, WE_BEL_TABEL_AUTO,", "WE_BEL_TABEL_ID from TBL_WERKNEMER_LOONTECHNISCH",
            "Where WE_REL_ID = " + Id(Employee)};
}

Lines TEmployeePeriodExtraData::WagePeriodsStatement()
{
    // Rows come ordered by id, so QuarterPeriodsBefore can count its way to the quarter's first
    // period.
    return {"Select * from TBL_WAGE_PERIODS", "Where wp_id > 0", "order by WP_ID"};
}

Lines TEmployeePeriodExtraData::QuarterJournalStatement(int32_t Employee, const std::vector<int32_t>& Periods)
{
    // Builds the parenthesised id list, for example {4, 5} becomes "(4, 5)"; ReadQuarterFigures
    // never calls this with an empty list.
    std::string list;
    for (int32_t period : Periods)
        list += (list.empty() ? "(" : ", ") + Id(period);
    list += ")";
    // q, a and l are three views of the journal joined on period and employee, so a period adds to
    // the sums only where rubriques 1501, 1504 (with JD_HOURS 5) and 1503 are all present.
    return {"Select sum(q.jd_base) as QuarterWage, sum(q.jd_credit) as QuarterTax,",
            "sum(l.jd_debet) as QuarterLabourDeduction from",
            "tbl_journaaldata q",
            "inner join tbl_journaaldata a on (q.jd_period = a.jd_period and ",
            "  q.jd_employeeid = a.jd_employeeId and q.jd_employeeid = " + Id(Employee) + ")",
            "inner join tbl_journaaldata l on (q.jd_period = l.jd_period and ",
            " q.jd_employeeid = l.jd_employeeid)",
            "where",
            "  q.jd_rubrique = 1501",
            "  and q.jd_period in " + list,
            "and",
            "  a.jd_rubrique = 1504",
            "  and a.JD_HOURS = 5",
            "and",
            "  l.jd_rubrique = 1503"};
}

Lines TEmployeePeriodExtraData::CollectiveAgreementStatement()
{
    // CreateExpressionTree takes WG_CAO_KODE from the first row only.
    return {"Select WG_CAO_KODE from tbl_werkgever_aansluit"};
}

Lines TEmployeePeriodExtraData::EndOfYearStatement(int32_t Period, int32_t Employee)
{
    // Grouping by code gives at most one row each for -11 and -3, which AddEndOfYearEntries relies
    // on, since adding a tree entry twice throws.
    return {"Select pv_kode_vergoeding, sum(pv_bedrag) as bedrag from tbl_loonrun_vergoedingen where",
            "PV_KODE_VERGOEDING IN (-11,-3) and pv_periodenummer = " + Id(Period), "and pv_rel_id = " + Id(Employee),
            "Group by pv_kode_vergoeding"};
}

Lines TEmployeePeriodExtraData::NetEndOfYearStatement(int32_t Employee)
{
    // Only NE_AMOUNT of the first row is read, and only when the period has no end-of-year
    // allowance rows.
    return {"Select * from tbl_net_endyear where ne_employee_id = " + Id(Employee)};
}

Lines TEmployeePeriodExtraData::DefaultFunctionStatement(int32_t Employee)
{
    // Limited to the default function by fc_standaardfunctie; the left joins give one row per
    // matching supplement, or one row with empty supplement columns.
    return {"select",
            "  func.fc_werknemernummer,",
            "  func.FL_LOON as HourWage,",
            "  loon.WE_KODE_SOORT_LONER as SoortLoner,",
            "  supp.*,",
            "  bao.*",
            "from TBL_WERKNEMER_FUNCTIES func",
            "inner join TBL_WERKNEMER_LOONTECHNISCH loon on func.fc_rel_id = loon.we_rel_id  and func.fc_rel_id = " +
                Id(Employee),
            "left join tbl_werknemer_toeslagen supp on func.fc_rel_id=supp.wt_rel_id and supp.wt_apply_to_project = "
            "\"F\" and",
            " ((supp.WT_APPLY_TO_FUNCTION = \"F\") or  (supp.wt_employee_function = func.fc_Id))",
            "left join tbl_bao_toeslagen bao on supp.wt_kode_toeslag = bao.tu_kode_toeslag",
            "where fc_standaardfunctie=\"T\""};
}

// ---------------------------------------------------------------- queries

bool TEmployeePeriodExtraData::WantsQuarterFigures() const
{
    rtl::Owned<TUniKvQuery> settings(OpenQuery(QuarterSettingsStatement(GetEmployee())));
    // Without a settings row there are no quarter figures.
    if (settings->Eof())
        return false;
    std::string student = settings->FieldByName("WE_REG_STUD_SCHOL_TOEPASSEN")->AsString();
    std::string automatic = settings->FieldByName("WE_BEL_TABEL_AUTO")->AsString();
    int32_t table = settings->FieldByName("WE_BEL_TABEL_ID")->AsInteger();
    // Figures are wanted when the student and automatic flags are both "T", or when automatic is
    // "F" and the table id is 5; any other combination, including empty strings, gives false.
    return (student == "T" && automatic == "T") || (automatic == "F" && table == 5);
}

std::vector<int32_t> TEmployeePeriodExtraData::QuarterPeriodsBefore() const
{
    TWagePeriod* period = RequirePeriod();
    const int32_t current = period->GetID();
    rtl::ItemRef<TkelDate> end(DateOrNull(period->GetUpperBound()));
    const rtl::TDateTime upper = end->AsDateTime();
    // The quarter of the administration year that holds the period's end
    // (the last quarter when none does).
    int32_t firstMonth = 10;
    // Each tested quarter runs from its start month to the first day three months later,
    // exclusive, so an end in May matches 4; the quarter starting in month 10 is the default and
    // needs no test.
    for (int32_t month : {1, 4, 7})
        if (upper >= rtl::EncodeDate(AdminYear, month, 1) &&
            upper < rtl::EncodeDate(AdminYear, month + 3, 1)) {
            firstMonth = month;
            break;
        }
    const rtl::TDateTime quarterStart = rtl::EncodeDate(AdminYear, firstMonth, 1);
    // The last quarter ends on 31 December, and the others end on the day before the next quarter
    // starts, because subtracting 1 from a TDateTime steps back one day; for firstMonth 4 that is
    // 30 June.
    const rtl::TDateTime quarterEnd =
        firstMonth == 10 ? rtl::EncodeDate(AdminYear, 12, 31) : rtl::EncodeDate(AdminYear, firstMonth + 3, 1) - 1;
    auto inQuarter = [&](rtl::TDateTime Date) { return Date >= quarterStart && Date <= quarterEnd; };

    // The first period of the quarter: one more than the periods before the
    // first whose end lies in the quarter.
    int32_t first = 1;
    bool found = false;
    rtl::Owned<TUniKvQuery> periods(OpenQuery(WagePeriodsStatement()));
    // The loop counts rows until one ends in the quarter and never passes the current id. Example
    // with monthly periods and current 5 in the April quarter: rows 1 to 3 end outside it and
    // raise first to 4, row 4 ends in April and stops the loop, so before is {4}.
    while (first <= current && !found && !periods->Eof()) {
        found = inQuarter(periods->FieldByName("WP_UPPER_BOUND")->AsDateTime());
        periods->Next();
        if (!found)
            ++first;
    }
    std::vector<int32_t> before;
    // If no period up to the current one ends in the quarter, nothing is summed.
    if (!found)
        return before;
    // The row count is used as an id here, so this depends on the ids in TBL_WAGE_PERIODS matching
    // row positions; when first equals current the list stays empty.
    for (int32_t id = first; id < current; ++id)
        before.push_back(id);
    return before;
}

TEmployeePeriodExtraData::TQuarterFigures TEmployeePeriodExtraData::ReadQuarterFigures() const
{
    TQuarterFigures figures;
    std::vector<int32_t> periods = QuarterPeriodsBefore();
    if (periods.empty())
        return figures;
    rtl::Owned<TUniKvQuery> sums(OpenQuery(QuarterJournalStatement(GetEmployee(), periods)));
    if (sums->Eof())
        return figures;
    figures.QuarterWage = sums->FieldByName("QuarterWage")->AsFloat();
    figures.QuarterTax = sums->FieldByName("QuarterTax")->AsFloat();
    figures.QuarterLabourDeduction = sums->FieldByName("QuarterLabourDeduction")->AsFloat();
    return figures;
}

TEmployeePeriodExtraData::TDefaultFunctionWage TEmployeePeriodExtraData::ReadDefaultFunctionWage() const
{
    TDefaultFunctionWage wage;
    rtl::Owned<TUniKvQuery> rows(OpenQuery(DefaultFunctionStatement(GetEmployee())));
    // Without a default function row, both figures stay 0.
    if (rows->Eof())
        return wage;
    // HourWage is taken from the first row only, before the loop, and every percentage below is
    // applied to it.
    wage.HourWage = rows->FieldByName("HourWage")->AsFloat();
    for (; !rows->Eof(); rows->Next()) {
        double value = rows->FieldByName("WT_VALUE")->AsFloat();
        // Rows whose value reads as 0 or less add nothing.
        if (value <= 0)
            continue;
        bool percentage = rows->FieldByName("TU_BEDRAG_OF_PERC")->AsString() == "T";
        // A percentage becomes money on the hour wage, rounded to cents, and an amount is added as
        // it is: an hour wage of 20.00 with 5 percent adds 1.00, and an amount of 0.75 then brings
        // the total to 1.75.
        wage.Supplements += percentage ? AlgRound(value / 100 * wage.HourWage, 2) : value;
    }
    return wage;
}

// ---------------------------------------------------------------- the tree

void TEmployeePeriodExtraData::AddServiceEntries(TkelExpressionTree* Tree) const
{
    using namespace RecordTree;
    TWagePeriod* period = RequirePeriod();
    rtl::ItemRef<TkelDate> lower(DateOrNull(period->GetLowerBound()));
    rtl::ItemRef<TkelDate> upper(DateOrNull(period->GetUpperBound()));
    // Each date is wrapped so that a missing one becomes the null date, which keeps null pointers
    // out of the comparisons and date counts below.
    rtl::ItemRef<TkelDate> in(DateOrNull(FInService.Get()));
    rtl::ItemRef<TkelDate> out(DateOrNull(FOutOfService.Get()));
    rtl::ItemRef<TkelDate> branch(DateOrNull(FBranchDate.Get()));
    rtl::ItemRef<TkelDate> sfStart(DateOrNull(FSFStartDate.Get()));

    // Leaving counts only when the whole-day serial of the out date is above 0, the same test
    // DaySerial uses.
    const bool leaves = std::trunc(out->AsDateTime()) > 0;
    // The check for leaving on the last day compares full date-times, so a time part on either
    // value makes them differ.
    const bool leavesOnLastDay = leaves && upper->AsDateTime() == out->AsDateTime();
    Add(Tree, "GoesOutOfServiceThisPeriod", Boolean(leaves));
    Add(Tree, "OutOfServiceOnLastDatePeriod", Boolean(leavesOnLastDay));
    // -1 stands for not leaving this period.
    Add(Tree, "MonthsInServiceByOutOfService",
        leaves ? Number(TkelDateSupport::Months(in.Get(), out.Get())) : Integer(-1));
    Add(Tree, "YearsInBranch", Integer(TkelDateSupport::WholeYears(branch.Get(), lower.Get())));
    Add(Tree, "MonthsInService", Number(TkelDateSupport::Months(in.Get(), upper.Get())));

    // Service in the period starts at the later of the in-service date and the period start. It
    // ends at the leaving date only when the employee leaves before the period's last day;
    // otherwise it ends at the period end.
    TkelDate* serviceStart = After(in.Get(), lower.Get()) ? in.Get() : lower.Get();
    TkelDate* serviceEnd = leaves && !leavesOnLastDay ? out.Get() : upper.Get();
    // Clamped at 0, so a service start after the service end gives 0 days rather than a negative
    // count.
    Add(Tree, "DaysInServiceThisPeriod",
        Integer(std::max(0, TkelDateSupport::WholeDays(serviceStart, serviceEnd))));
    Add(Tree, "DaysThisPeriod", Integer(TkelDateSupport::WholeDays(lower.Get(), upper.Get())));

    // Three years after the start of the unemployment, on a copy.
    rtl::ItemRef<TkelDate> reductionEnd(rtl::New<TkelDate>(DateOrNull(FLongUnemployedStartDate.Get()).Get()));
    // AddYears works on the copy, so the held start date stays unchanged. A start in May gives an
    // end in May three years on: a period starting in April of that later year gets True, and one
    // starting in June gets False.
    reductionEnd->AddYears(3);
    Add(Tree, "ApplyElderlyUnemploymentReduction",
        Boolean(ApplyLongUnemploymentReduction && After(reductionEnd.Get(), lower.Get())));
    Add(Tree, "ApplyOvergangPremieVrijstelling", Boolean(ApplyOvergangPremieVrijstelling));
    // SaveRegulationKind decides which scheme's value is passed on: 2 passes SaveAsYouEarnValue, 3
    // passes LevensloopValue, and any other kind gives "0" for both.
    Add(Tree, "SaveAsYouEarnValue", SaveRegulationKind == 2 ? Number(SaveAsYouEarnValue) : "0");
    Add(Tree, "LevensloopValue", SaveRegulationKind == 3 ? Number(LevensloopValue) : "0");
    Add(Tree, "Fulltime", Boolean(FullTimer == 1));
    Add(Tree, "ContractHours", Number(StandardHours));
    Add(Tree, "SFWageGroupID", Integer(SFWageGroupId));
    Add(Tree, "SFFunctionLevelID", Integer(SFFunctionLevelID));
    Add(Tree, "SFHourWage", Number(SFHourWage));
    Add(Tree, "SFNrExperienceYearsByStart", Number(SFNrExperienceYearsByStart));
    double experience = SFNrExperienceYearsByStart;
    // Whole years since the SF start are added only when that start lies strictly before the
    // period start; for example, 2.5 years by start plus 3 whole years gives 5.5.
    if (Before(sfStart.Get(), lower.Get()))
        experience += TkelDateSupport::WholeYears(sfStart.Get(), lower.Get());
    Add(Tree, "SFTotalExperienceYears", Number(experience));
    Add(Tree, "IsHourWageWorker", Boolean(KodeSoortLoner == 1 || KodeSoortLoner == 4));

    // Monday to Friday from the later of the period's start and the service
    // start to the earlier of the period's end and the leaving date.
    TkelDate* workEnd =
        !TkelDateSupport::IsNullDate(out.Get()) && Before(out.Get(), upper.Get()) ? out.Get() : upper.Get();
    // The leaving date limits the workable range only when it is set and falls before the period's
    // end; the count is clamped at 0 in case the range comes out empty.
    rtl::Owned<TkelDatePeriod> workable(TkelDateSupport::CreatePeriod(serviceStart, workEnd));
    Add(Tree, "MaxWorkableDaysEmployee", Integer(std::max(0, workable->CountDaysOfWeek(62))));
}

void TEmployeePeriodExtraData::AddEndOfYearEntries(TkelExpressionTree* Tree) const
{
    using Tree_ = TEmployeePeriodExtraDataTreeNames;
    rtl::Owned<TUniKvQuery> paid(OpenQuery(EndOfYearStatement(RequirePeriod()->GetID(), GetEmployee())));
    // With no allowance rows for this period, both paid values are 0 and the maximum net allowance
    // comes from the employee's net end-of-year row, or 0 when there is none.
    if (paid->Eof()) {
        RecordTree::Add(Tree, Tree_::EndyearValuePayedByAllowanceGross(), "0");
        RecordTree::Add(Tree, Tree_::EndyearValuePayedByAllowanceNett(), "0");
        rtl::Owned<TUniKvQuery> maximum(OpenQuery(NetEndOfYearStatement(GetEmployee())));
        RecordTree::Add(Tree, Tree_::EndyearMaxNetAllowance(),
                        maximum->Eof() ? "0" : RecordTree::Number(maximum->FieldByName("NE_AMOUNT")->AsFloat()));
        return;
    }
    // Once anything is paid this period, the maximum net allowance is 0.
    RecordTree::Add(Tree, Tree_::EndyearMaxNetAllowance(), "0");
    bool gross = false;
    bool nett = false;
    // Each code appears at most once because the statement groups by it; a second Add of the same
    // name would throw EDuplicateTreeItem.
    for (; !paid->Eof(); paid->Next()) {
        std::string value = RecordTree::Number(paid->FieldByName("bedrag")->AsFloat());
        switch (paid->FieldByName("pv_kode_vergoeding")->AsInteger()) {
        case -11:
            RecordTree::Add(Tree, Tree_::EndyearValuePayedByAllowanceNett(), value);
            nett = true;
            break;
        case -3:
            RecordTree::Add(Tree, Tree_::EndyearValuePayedByAllowanceGross(), value);
            gross = true;
            break;
        default: break;
        }
    }
    // Every tree has both entries, so that an expression naming one never
    // fails for want of it.
    if (!gross)
        RecordTree::Add(Tree, Tree_::EndyearValuePayedByAllowanceGross(), "0");
    if (!nett)
        RecordTree::Add(Tree, Tree_::EndyearValuePayedByAllowanceNett(), "0");
}

TkelExpressionTree* TEmployeePeriodExtraData::CreateExpressionTree()
{
    using namespace RecordTree;
    // The tree stays owned here until Release, so a query or Add that throws frees it.
    rtl::Owned<TkelExpressionTree> tree(NewTree(TEmployeePeriodExtraDataTreeNames::PeriodExtraData(), {}));
    // This runs first and calls RequirePeriod, so a record without a period fails before any
    // database query.
    AddServiceEntries(tree.Get());

    TQuarterFigures quarter;
    // The figures stay 0 when the settings don't ask for them, but all three entries are always
    // added.
    if (WantsQuarterFigures())
        quarter = ReadQuarterFigures();
    Add(tree.Get(), "QuarterWage", Number(quarter.QuarterWage));
    Add(tree.Get(), "QuarterTax", Number(quarter.QuarterTax));
    Add(tree.Get(), "QuarterLabourDeduction", Number(quarter.QuarterLabourDeduction));
    {
        rtl::Owned<TUniKvQuery> agreement(OpenQuery(CollectiveAgreementStatement()));
        // Empty text when the employer table has no row.
        Add(tree.Get(), "CAOCodeWerkgever",
            agreement->Eof() ? std::string() : agreement->FieldByName("WG_CAO_KODE")->AsString());
    }
    AddEndOfYearEntries(tree.Get());
    // Added only when IsEmployerCountry("FR") holds, so any expression that names Departement
    // depends on the employer's country.
    if (IsEmployerCountry("FR"))
        Add(tree.Get(), "Departement", Integer(Departement));
    TDefaultFunctionWage wage = ReadDefaultFunctionWage();
    Add(tree.Get(), "DefaultFunctionBasicHourWage", Number(wage.HourWage));
    Add(tree.Get(), "DefaultFunctionSupplements", Number(wage.Supplements));
    Add(tree.Get(), "FulltimeYearSalary", Number(FulltimeYearSalary));
    Add(tree.Get(), "FirstHourwageThisYear", Number(FirstHourWageYear));
    // Release hands ownership of the tree to the caller.
    return tree.Release();
}

// ---------------------------------------------------------------- persistence

void TEmployeePeriodExtraData::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // Calls TEmployeeRecord's version rather than TEmployeePeriodRecord's, so the dates are
    // defined between the published properties and the period relation, and DefinePeriod runs only
    // once.
    TEmployeeRecord::RelationalDefineObject(Writer);
    for (const std::string& date :
         {Names::BranchDate(), Names::InService(), Names::OutOfService(), Names::SFStartDate(),
          Names::LongUnemployedStartDate()})
        Writer->DefineDateProperty(date);
    DefinePeriod(Writer);
}

void TEmployeePeriodExtraData::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TEmployeeRecord::RelationalReadObject(Reader);
    // A new date belongs to its creator until the handle takes it.
    SetOutOfService(Reader->ReadDateProperty(Names::OutOfService()));
    SetInService(Reader->ReadDateProperty(Names::InService()));
    SetBranchDate(Reader->ReadDateProperty(Names::BranchDate()));
    SetSFStartDate(Reader->ReadDateProperty(Names::SFStartDate()));
    SetLongUnemployedStartDate(Reader->ReadDateProperty(Names::LongUnemployedStartDate()));
    // The period comes last, matching the define and write order.
    ReadPeriod(Reader);
}

void TEmployeePeriodExtraData::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    // The same direct base call as in RelationalDefineObject, so WritePeriod runs once, after the
    // dates.
    TEmployeeRecord::RelationalWriteObject(Writer);
    Writer->WriteDateProperty(Names::BranchDate(), FBranchDate.Get());
    Writer->WriteDateProperty(Names::InService(), FInService.Get());
    Writer->WriteDateProperty(Names::OutOfService(), FOutOfService.Get());
    Writer->WriteDateProperty(Names::SFStartDate(), FSFStartDate.Get());
    Writer->WriteDateProperty(Names::LongUnemployedStartDate(), FLongUnemployedStartDate.Get());
    WritePeriod(Writer);
}
