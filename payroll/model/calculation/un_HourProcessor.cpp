/*
 * Computes an employee's hours, wages, allowances and days per hour kind for the tax calculation.
 * Process checks every hour item and correction first. It then splits the hours into shifts with
 * THourItemSupport::ContinuesShift, books each shift with ProcessGroup and books the corrections
 * last, so the totals collect in one summarizer per amount keyed by kind name.
 * CreateExpressionTree publishes either those summarizers or, when ReadHourTotals opened them and
 * project distribution is on, the stored rows summed per kind. SaveYouEarn reads the hour totals a
 * prior Process left behind, so it must run after Process on the same processor. It moves surplus
 * used hours into a save-you-earn reservation, or books a shortfall as a generated item.
 */
#include "un_HourProcessor.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "Fields.h"
#include "StringList.h"
#include "UniKv.h"
#include "ClassBuilder.h"
#include "Exceptions.h"
#include "KvSettings.h"
#include "MessageSeam.h"
#include "SysUtils.h"
#include "kelDateSupport.h"
#include "kelDateTime.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_Employee.h"
#include "un_EmployeeAllowance.h"
#include "un_EmployeeCorrections.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_HourSettings.h"
#include "un_HourlyWage.h"
#include "un_Illness.h"
#include "un_IllnessCollection.h"
#include "un_ItemSummarizer.h"
#include "un_PeriodAllowanceReaders.h"
#include "un_EmployeePeriodExtraData.h"
#include "un_Reservations.h"
#include "un_WageReservations.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeRecord.h"
#include "un_TaxAllowances.h"
#include "un_TaxIllnessSettings.h"
#include "un_TaxOptions.h"
#include "un_WagePeriod.h"

#include <algorithm>
#include <cmath>
#include <limits>

RTL_IMPLEMENT_CLASS(EHourProcessorException, rtl::Exception)
RTL_IMPLEMENT_CLASS(THourProcessor, TkelNonReferenceCountedInterfacedObject)
RTL_IMPLEMENT_CLASS(TTaxHourProcessor, THourProcessor)

namespace {

// The log kind passed when a skipped shift is logged.
constexpr int32_t LogErrorKind = 5;
// The ID given to the generated SaveYouEarnPlus kind; CreateExpressionTree negates stored rows of
// this kind.
constexpr int32_t SaveYouEarnPlusKindId = 12;

// Inserts Tree (a new tree) with its root below Target's root and frees it.
void InsertKindTree(TkelExpressionTree* Target, TkelExpressionTree* Tree)
{
    // Ownership is taken first so the tree is freed even if Insert throws.
    rtl::Owned<TkelExpressionTree> owned(Tree);
    Target->Insert(owned.Get(), true, false);
}

// Each element of Set (of class T), in set order.
template <class T, class F>
void ForEach(TkelOrderedSet* Set, F Action)
{
    // A null set visits nothing.
    if (!Set)
        return;
    rtl::Owned<TkelIterator> it(Set->Iterator());
    while (it->HasNext())
        Action(rtl::As<T>(it->Next()));
}

std::string DateText(TkelDateTime* Start)
{
    char text[16];
    // Year, month and day with fixed widths; the buffer holds a four-digit year, and snprintf
    // truncates anything longer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", Start->GetYear(), Start->GetMonth(), Start->GetDay());
    return text;
}

std::string DayText(THourItem* Item)
{
    TkelDateTimePeriod* period = Item->GetPeriod();
    TkelDateTime* start = period ? period->GetLowerBound() : nullptr;
    if (!start)
        return "an item without start";
    return DateText(start);
}

std::string ItemText(THourItem* Item)
{
    return "Hour item " + std::to_string(Item->GetID()) + " of employee " + std::to_string(Item->GetEmployee());
}

// An item whose time cannot be counted (no bounds, or an end before its
// start) would book negative hours and wages: the error names the item. A
// correction is a signed amount: one that ends before it starts subtracts its
// hours (the reader puts the upper bound of a subtracted correction the hours
// before its date), and its wage and days are booked with that sign.
void CheckHourItem(THourItem* Item)
{
    TkelDateTimePeriod* period = Item->GetPeriod();
    const char* fault = nullptr;
    // A missing period or either missing bound fails before the order of the bounds is looked at.
    if (!period || !period->GetLowerBound() || !period->GetUpperBound())
        fault = " has no start or no end";
    else if (period->GetUpperBound()->GetDateTimeRepr() < period->GetLowerBound()->GetDateTimeRepr() &&
             !rtl::Is<TCorrectionHourItem>(Item))
        fault = " ends before it starts";
    if (fault)
        throw EHourProcessorException(ItemText(Item) + " on " + DayText(Item) + fault);
}

std::string KindOf(THourItem* Item)
{
    // Every total is keyed by kind name, so an item without a kind fails instead of booking under
    // an empty name.
    if (!Item->GetKind())
        throw EHourProcessorException(ItemText(Item) + " has no hour kind");
    return Item->GetKind()->GetName();
}

// Corrections are booked after the working days, each under its kind: the
// kind is asked for before anything is booked.
void CheckCorrectionHourItem(THourItem* Item)
{
    CheckHourItem(Item);
    // The name is discarded; only the throw matters here.
    KindOf(Item);
}

double HoursOf(THourItem* Item)
{
    // An item without a period counts zero hours.
    return Item->GetPeriod() ? Item->GetPeriod()->GetHours() : 0;
}

}  // namespace

// ---------------------------------------------------------------- THourProcessor

THourProcessor::THourProcessor(TkelOrderedSet* Hours) : FHours(Hours) {}

THourProcessor::~THourProcessor() = default;

// ---------------------------------------------------------------- TTaxHourProcessor

TTaxHourProcessor::TTaxHourProcessor(TkelOrderedSet* Hours)
    : THourProcessor(Hours),
      FHoursTotals(rtl::New<TItemSummarizer>()),
      FWageBaseTotals(rtl::New<TItemSummarizer>()),
      FWageDeductionTotals(rtl::New<TItemSummarizer>()),
      FWageSurchargeTotals(rtl::New<TItemSummarizer>()),
      FWageHourSurchargeTotals(rtl::New<TItemSummarizer>()),
      FWageOvertimeSurchargeTotals(rtl::New<TItemSummarizer>()),
      FWageReductedIllnessTotals(rtl::New<TItemSummarizer>()),
      FDaysTotals(rtl::New<TItemSummarizer>()),
      FVETBonusTotals(rtl::New<TItemSummarizer>())
{
}

TTaxHourProcessor::~TTaxHourProcessor() = default;

TTaxOptions* TTaxHourProcessor::Options() const
{
    // Options exist only while an employee is set, that is inside Process or SaveYouEarn.
    return FEmployee ? FEmployee->GetTaxOptions() : nullptr;
}

std::string TTaxHourProcessor::KindName(THourItem* Item)
{
    return KindOf(Item);
}

TkelOrderedSet* TTaxHourProcessor::DailyAllowances()
{
    TTaxOptions* options = Options();
    // Callers free the result in both branches, so each branch must give a set the caller owns.
    return options ? options->Allowances()->GetDailyAllowances() : new TkelOrderedSet();
}

void TTaxHourProcessor::Process(IHourProcessorEmployee* Employee)
{
    // The employee and hour settings hold for this run only and are cleared on both the normal and
    // the throwing exit.
    FEmployee = Employee;
    TTaxOptions* options = Options();
    FHourSettings = options ? options->HourSettings() : nullptr;
    try {
        // Corrections are gathered only when options exist; without them an empty set, and no
        // corrections are booked.
        rtl::Owned<TkelOrderedSet> corrections(options ? options->Corrections()->CorrectionHoursFor(nullptr)
                                                       : new TkelOrderedSet());
        // Every item and correction is checked before anything is booked, so a bad one aborts the
        // run before this call adds to the totals.
        ForEach<THourItem>(Hours(), CheckHourItem);
        ForEach<THourItem>(corrections.Get(), CheckCorrectionHourItem);
        std::vector<THourItem*> group;
        bool inShift = false;
        ForEach<THourItem>(Hours(), [&](THourItem* Item) {
            // An item opens a new shift when ContinuesShift says it does not continue the last
            // item; inShift carries ContinuesShift's state from item to item.
            if (!group.empty() &&
                !THourItemSupport::ContinuesShift(Item, group.back(), FHourSettings, inShift, inShift)) {
                // A failing shift is logged and reported, then dropped, and the run goes on with
                // the next shift.
                try {
                    ProcessGroup(group);
                } catch (const std::exception& e) {
                    // The day is skipped; the user hears of it and the log says which.
                    LogWhenRegistered(miWageCalculation, "TTaxHourProcessor.Process", LogErrorKind,
                                      "Hours of employee " + std::to_string(group.front()->GetEmployee()) +
                                          " on " + DayText(group.front()) + " skipped: " + e.what());
                    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, "Uren fout");
                }
                group.clear();
            }
            group.push_back(Item);
        });
        // The last shift is booked outside the per-shift catch, so its failure ends the whole run.
        if (!group.empty())
            ProcessGroup(group);
        if (options)
            ProcessCorrections(corrections.Get());
    } catch (...) {
        FEmployee = nullptr;
        FHourSettings = nullptr;
        throw;
    }
    FEmployee = nullptr;
    FHourSettings = nullptr;
}

bool TTaxHourProcessor::IsReducedPaidIllnessHour(THourItem* Item)
{
    TTaxOptions* options = Options();
    // Illness settings come from the option named Illness; without them, or for a kind they do not
    // count as illness, no hour is reduced.
    auto* settings = options ? dynamic_cast<TTaxIllnessSettings*>(options->SettingValue("Illness")) : nullptr;
    if (!settings || !settings->IsIllnessHourKind(Item->GetKind()))
        return false;
    TEmployee* employee = FEmployee->GetWageEmployee();
    TkelDateTime* start = Item->GetPeriod() ? Item->GetPeriod()->GetLowerBound() : nullptr;
    if (!employee || !employee->GetIllness() || !start)
        return false;
    bool reduced = false;
    rtl::Owned<TkelIterator> it(employee->GetIllness()->Iterator());
    // Stops at the first illness that makes the hour reduced.
    while (it->HasNext() && !reduced) {
        auto* illness = rtl::As<TIllnessItem>(it->Next());
        // Illnesses that do not cover the hour's start, or have no start date, are ignored.
        if (!illness->Includes(start) || !illness->GetStartDate())
            continue;
        TkelDateTime* moment = start;
        TkelDateTime* end = illness->GetEndDate();
        // For a recovered illness whose end is not after the hour's start, the years are counted
        // up to the end date instead of the hour's start.
        if (illness->IsRecovered() && end && end->CompareTo(start) != cmpGreater)
            moment = end;
        // Example: with a reduction setting of 2 years, an illness running 2 or more whole years
        // at that moment makes the hour reduced.
        reduced = TkelDateSupport::Years(illness->GetStartDate(), moment) >= settings->GetReductPaymentYears();
    }
    return reduced;
}

void TTaxHourProcessor::AddAmounts(THourItem* Item, double Hours, double Sign)
{
    const std::string kind = KindName(Item);
    // A correction's stored wage is asked for first: the function's wage is
    // never stored over it (see THourlyWage::Base).
    auto* correction = rtl::Is<TCorrectionHourItem>(Item) ? rtl::As<TCorrectionHourItem>(Item) : nullptr;
    // A correction with a zero stored wage base falls back on THourlyWage::Base.
    const double base = correction && correction->GetWageBase() != 0 ? correction->GetWageBase() : THourlyWage::Base(Item);
    // Every total adds signed hours times a per-hour amount. Example: 3 negated hours at a base of
    // 20 add -3 to the hours and -60 to the wage base of that kind.
    const double h = Sign * Hours;
    FHoursTotals->Add(kind, h);
    FWageBaseTotals->Add(kind, h * base);
    FWageDeductionTotals->Add(kind, h * THourlyWage::Reduction(Item, FEmployee));
    FWageSurchargeTotals->Add(kind, h * THourlyWage::Supplements(Item, FEmployee));
    FVETBonusTotals->Add(kind, h * THourlyWage::VETBonus(Item, FEmployee));
    FWageHourSurchargeTotals->Add(kind, h * THourlyWage::HourSurcharge(Item, FEmployee));
    FWageOvertimeSurchargeTotals->Add(kind, h * THourlyWage::OvertimeSurcharge(Item, FEmployee));
}

void TTaxHourProcessor::ProcessHourItem(THourItem* Item)
{
    AddAmounts(Item, HoursOf(Item), 1);
}

double TTaxHourProcessor::NegateHourItem(THourItem* Item)
{
    // Negated hours are rounded to 2 decimals, and the rounded value is both booked and returned;
    // ProcessHourItem books unrounded hours.
    const double hours = AlgRound(HoursOf(Item), 2);
    AddAmounts(Item, hours, -1);
    return hours;
}

void TTaxHourProcessor::ProcessGroup(const std::vector<THourItem*>& Group)
{
    // The daily allowances are fetched anew for each shift, and an allowance is removed once it
    // accrues, so it accrues at most once per shift.
    rtl::Owned<TkelOrderedSet> daily(DailyAllowances());
    TWagePeriod* period = FEmployee ? FEmployee->GetActiveWagePeriod() : nullptr;
    // Without an active wage period the allowances accrue against zero workable days.
    const double workableDays = period ? period->WorkableDays() : 0;
    THourKind* dayKind = nullptr;
    for (THourItem* item : Group) {
        ProcessHourItem(item);
        const std::string kind = KindName(item);
        if (IsReducedPaidIllnessHour(item))
            FWageReductedIllnessTotals->Add(kind, HoursOf(item) * THourlyWage::Total(item, FEmployee));
        if (daily->GetSize() > 0) {
            // Applying allowances are collected first and removed afterwards, so the set is not
            // changed while it is iterated.
            std::vector<TEmployeeAllowance*> applying;
            ForEach<TEmployeeAllowance>(daily.Get(), [&](TEmployeeAllowance* Allowance) {
                if (Allowance->AppliesToHourItem(item))
                    applying.push_back(Allowance);
            });
            for (TEmployeeAllowance* allowance : applying) {
                allowance->TryAccrue(workableDays, 1);
                daily->Remove(allowance);
            }
        }
        // KindName above already threw for an item without a kind, so GetKind is not null here.
        TkelNameOrderedSet* depending = item->GetKind()->GetDependingKinds();
        // A kind counts the day only when it depends on itself, and a later kind takes over only
        // when the current day kind depends on it. Example: Work depends on Work and Illness,
        // Illness on Illness: the shift Work, Illness counts Illness, while Illness, Work counts
        // Illness too, because Illness lacks Work.
        if (dayKind && !(dayKind->GetDependingKinds() && dayKind->GetDependingKinds()->IsElement(item->GetKind())))
            continue;
        if (depending && depending->IsElement(item->GetKind()))
            dayKind = item->GetKind();
    }
    // A shift with no self-depending kind counts no day; with project distribution the last item's
    // days are booked, otherwise one day.
    if (dayKind)
        FDaysTotals->Add(dayKind->GetName(), ProjectDistributionOn() ? Group.back()->GetDays() : 1);
}

void TTaxHourProcessor::ProcessCorrections(TkelOrderedSet* Corrections)
{
    // Corrections accrue allowances with no workable-days cap and without removal, and each books
    // its working days under its own kind rather than through dependencies.
    rtl::Owned<TkelOrderedSet> daily(DailyAllowances());
    ForEach<TCorrectionHourItem>(Corrections, [&](TCorrectionHourItem* Item) {
        ProcessHourItem(Item);
        ForEach<TEmployeeAllowance>(daily.Get(), [&](TEmployeeAllowance* Allowance) {
            if (Allowance->AppliesToHourItem(Item))
                Allowance->TryAccrue(std::numeric_limits<double>::max(), Item->GetWorkingDays());
        });
        FDaysTotals->Add(KindName(Item), Item->GetWorkingDays());
    });
}

std::vector<std::string> TTaxHourProcessor::HourTotalsSql(int32_t PeriodId, int32_t EmployeeId)
{
    // Hours are the stored bound difference times 24, and each wage column is those hours times
    // its per-hour rate. VETBonus adds two allowance sums with wt_kode_toeslag -6: one matched on
    // the row's employee function and one stored with wt_functie -1. Period and employee are put
    // into the text as integers.
    return {
        "select",
        "max(HK_NAME) as HourKindName,",
        "WH_EMPLOYEE as Employee,",
        "WH_KIND as KIND,",
        "Sum(WH_UPPER_BOUND-WH_LOWER_BOUND)*24 as Hours,",
        "Sum(((WH_UPPER_BOUND-WH_LOWER_BOUND)*24)*WH_WAGEBASE) as WageBase,",
        "Sum(((WH_UPPER_BOUND-WH_LOWER_BOUND)*24)*WH_WAGETOTAL) as WageTotal,",
        "Sum(((WH_UPPER_BOUND-WH_LOWER_BOUND)*24)*WH_WAGESURCHARGE) as WageSurcharge,",
        "Sum(((WH_UPPER_BOUND-WH_LOWER_BOUND)*24)*WH_WAGEHOURSURCHARGE) as WageHourSurcharge,",
        "Sum(((WH_UPPER_BOUND-WH_LOWER_BOUND)*24)*WH_WAGEOVERTIMESURCHARGE) as WageOvertimeSurcharge,",
        "Sum(((WH_UPPER_BOUND-WH_LOWER_BOUND)*24)*WH_WAGEDEDUCTION) as WageDeduction,",
        "Sum(((WH_UPPER_BOUND-WH_LOWER_BOUND)*24)* (coalesce(ht.wt_bedrag,0)+coalesce(htmin.wt_bedrag,0))) as VETBonus,",
        "Sum(WH_DAYS) as Days",
        "from tbl_wage_hours ",
        "inner join tbl_hour_kind on hk_id=wh_kind",
        "left join",
        "  (",
        "      select wt_rel_id, wt_periodenummer, wt_functie, sum(wt_bedrag) as wt_bedrag  from TBL_HULP_TOESLAGEN where",
        "          (wt_functie <> -1) and (wt_kode_toeslag = -6) group by wt_rel_id, wt_periodenummer, wt_functie",
        "  ) as ht on (ht.wt_rel_id = WH_EMPLOYEE) and (ht.wt_periodenummer = wh_period) and (ht.wt_functie = "
        "wh_employee_function)",
        "left join",
        "   (",
        "       select wt_rel_id, wt_periodenummer, sum(wt_bedrag) as wt_bedrag  from TBL_HULP_TOESLAGEN where",
        "           (wt_functie = -1) and (wt_kode_toeslag = -6) group by wt_rel_id, wt_periodenummer",
        "   ) as htmin on (htmin.wt_rel_id = WH_EMPLOYEE) and (htmin.wt_periodenummer = wh_period)",
        "where wh_period=" + std::to_string(PeriodId),
        "and WH_EMPLOYEE =" + std::to_string(EmployeeId),
        "group by wh_employee,wh_kind,wh_period",
        "order by wh_employee,wh_kind,wh_period",
    };
}

namespace {

// A stored row that ends before it starts would count negative hours and
// wages: the error names the first such row of the employee in the period.
void CheckStoredHours(int32_t PeriodId, int32_t EmployeeId)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // first 1 with this ordering picks the earliest such row, by start and then by ID.
    for (const char* line : {"select first 1 WH_ID, WH_LOWER_BOUND from TBL_WAGE_HOURS",
                             "where (WH_PERIOD = :Period) and (WH_EMPLOYEE = :Employee)",
                             "and (WH_UPPER_BOUND < WH_LOWER_BOUND)", "order by WH_LOWER_BOUND, WH_ID"})
        query->SQL()->Add(line);
    query->ParamByName("Period")->SetAsInteger(PeriodId);
    query->ParamByName("Employee")->SetAsInteger(EmployeeId);
    query->Open();
    if (query->IsEmpty())
        return;
    // The start is read without a time zone only to name the row's date.
    rtl::ItemRef<TkelDateTime> start(
        rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr), query->FieldByName("WH_LOWER_BOUND")->AsDateTime()));
    throw EHourProcessorException("Stored hours " + std::to_string(query->FieldByName("WH_ID")->AsInteger()) +
                                  " of employee " + std::to_string(EmployeeId) + " on " + DateText(start.Get()) +
                                  " end before they start");
}

}  // namespace

void TTaxHourProcessor::ReadHourTotals(IHourProcessorEmployee* Employee)
{
    TWagePeriod* period = Employee ? Employee->GetActiveWagePeriod() : nullptr;
    TEmployee* employee = Employee ? Employee->GetWageEmployee() : nullptr;
    if (!period || !employee)
        throw EHourProcessorException("The hour totals need an employee and its active wage period");
    // Stored rows are checked first, so a negative row fails before the totals query opens.
    CheckStoredHours(period->GetID(), employee->GetID());
    FHourTotals.Reset(AlgCreateQuery(DefaultDatabaseName));
    // CreateExpressionTree reads the rows once, forward, up to Eof; a second tree from the same
    // query finds no rows.
    FHourTotals->SetUniDirectional(true);
    for (const std::string& line : HourTotalsSql(period->GetID(), employee->GetID()))
        FHourTotals->SQL()->Add(line);
    FHourTotals->Open();
}

TkelExpressionTree* TTaxHourProcessor::CreateExpressionTree()
{
    using Names = TTaxHourProcessorTreeNames;
    TSeparatorScope separators;
    // English separators are set for the number text published in the tree.
    AlgSetEnglishSeparators();
    const rtl::TFormatSettings format;  // "." and ","
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(Names::Hours()));
    // Stored rows are used only when ReadHourTotals opened them and project distribution is on;
    // otherwise the summarizers filled by Process are published.
    if (FHourTotals && ProjectDistributionOn()) {
        for (; !FHourTotals->Eof(); FHourTotals->Next()) {
            auto value = [this](const char* Field) { return FHourTotals->FieldByName(Field)->AsFloat(); };
            // Rows of the SaveYouEarnPlus kind get negated hours, wage base, wage total, surcharge
            // and VET bonus, while days, deduction, hour surcharge and overtime surcharge keep
            // their stored sign.
            const double sign = FHourTotals->FieldByName("KIND")->AsInteger() == SaveYouEarnPlusKindId ? -1 : 1;
            InsertKindTree(tree.Get(), RecordTree::NewTree(
                FHourTotals->FieldByName("HourKindName")->AsString(),
                {{Names::Days(), RecordTree::Number(value("Days"))},
                 {Names::Hours(), RecordTree::Number(sign * AlgRound(value("Hours"), 2))},
                 {Names::WageBase(), RecordTree::Number(sign * value("WageBase"))},
                 {Names::WageTotal(), RecordTree::Number(sign * value("WageTotal"))},
                 {Names::WageSurcharge(), RecordTree::Number(sign * value("WageSurcharge"))},
                 {Names::VETBonus(), RecordTree::Number(sign * value("VETBonus"))},
                 {Names::WageDeduction(), RecordTree::Number(value("WageDeduction"))},
                 {Names::WageHourSurcharge(), RecordTree::Number(value("WageHourSurcharge"))},
                 {Names::WageOvertimeSurcharge(), RecordTree::Number(value("WageOvertimeSurcharge"))}}));
        }
        return tree.Release();
    }
    // Pairs each summarizer with the tree name its summaries are published under.
    const std::pair<TItemSummarizer*, std::string> totals[] = {
        {FHoursTotals.Get(), Names::Hours()},
        {FWageBaseTotals.Get(), Names::WageBase()},
        {FWageDeductionTotals.Get(), Names::WageDeduction()},
        {FWageSurchargeTotals.Get(), Names::WageSurcharge()},
        {FWageHourSurchargeTotals.Get(), Names::WageHourSurcharge()},
        {FWageOvertimeSurchargeTotals.Get(), Names::WageOvertimeSurcharge()},
        {FWageReductedIllnessTotals.Get(), Names::WageReductedIllness()},
        {FVETBonusTotals.Get(), Names::VETBonus()},
        {FDaysTotals.Get(), Names::Days()},
    };
    for (const auto& [summarizer, name] : totals)
        for (int32_t i = 0; i < summarizer->GetSize(); ++i)
            TEmployeeIntf::PublishSummary(tree.Get(), rtl::As<TItemSummary>(summarizer->GetElement(i)), name, format);
    return tree.Release();
}

// ---------------------------------------------------------------- save-you-earn

namespace {

// Hours of the kinds SaveYouEarn and Qualifying are treated apart from the used kinds; kind ID 9
// goes to the kind generated for a shortfall.
constexpr const char* SaveYouEarnName = "SaveYouEarn";
constexpr const char* QualifyingName = "Qualifying";
constexpr const char* SaveYouEarnPlusName = "SaveYouEarnPlus";
constexpr int32_t SaveYouEarnKind = 9;
// The used kinds whose hours may move into the reservation, in moving order.
constexpr const char* MovableKinds[] = {"Extra", "Travel", "Work", "Surcharge", "OverSurcharge", "Illness",
                                        "Vacation"};

// Values of the option tree: an expression at a location the tree lacks
// counts as 0.
class TOptionValues {
public:
    // Evaluation uses 2 decimals and rounding mode 1; the tree is not owned.
    explicit TOptionValues(TkelExpressionTree* Options) : FOptions(Options), FEvaluator(rtl::New<TkelExpressionEvaluator>())
    {
        FEvaluator->SetTree(Options);
        FEvaluator->SetDecimals(2);
        FEvaluator->SetRoundingMode(1);
    }
    double Value(const std::string& Location)
    {
        // A location missing from the tree, or holding no expression, counts as 0.
        auto* expression = FOptions ? dynamic_cast<TkelExpression*>(FOptions->GetByLocation(Location)) : nullptr;
        return expression ? FEvaluator->Evaluate(expression) : 0;
    }

private:
    TkelExpressionTree* FOptions;
    rtl::Owned<TkelExpressionEvaluator> FEvaluator;
};

TSYEReservation* NewSaveYouEarnReservation(int32_t Employee)
{
    auto* reservation = new TSYEReservation();
    reservation->SetName(SaveYouEarnName);
    reservation->SetEmployee(Employee);
    return reservation;
}

}  // namespace

TReservationCollection* TTaxHourProcessor::SaveYouEarn(IHourProcessorEmployee* Employee)
{
    FEmployee = Employee;
    rtl::Owned<TReservationCollection> result(new TReservationCollection());
    // The guard clears FEmployee on every return and throw, so Options works only inside this
    // call.
    struct TClear {
        IHourProcessorEmployee*& Target;
        ~TClear() { Target = nullptr; }
    } clear{FEmployee};
    // Existing reservations are merged into the result first, and the new ones are added beside
    // them.
    if (TReservationCollection* current = Employee->GetSaveYouEarnReservations())
        result->Merge(current);
    TTaxOptions* options = Options();
    if (!options || !options->Options())
        return result.Release();
    TOptionValues values(options->Options());
    // Every option read below lies under Options, then the SaveYouEarnHours name.
    const std::string base = std::string("Options.") + TaxOptionNames::SaveYouEarnHours + ".";
    if (values.Value(base + TaxOptionNames::Apply) <= 0)
        return result.Release();

    double taken = 0, qualifying = 0, used = 0;
    std::vector<std::string> usedKinds;
    // Needs FHoursTotals from an earlier Process: the SaveYouEarn kind counts as taken, Qualifying
    // as qualifying, and any kind with a positive HoursUsed option as used.
    for (int32_t i = 0; i < FHoursTotals->GetSize(); ++i) {
        auto* summary = rtl::As<TItemSummary>(FHoursTotals->GetElement(i));
        const std::string kind = summary->GetName();
        if (kind == SaveYouEarnName)
            taken += summary->GetValue();
        else if (kind == QualifyingName)
            qualifying += summary->GetValue();
        else if (values.Value(base + TaxOptionNames::HoursUsed + "." + kind) > 0) {
            used += summary->GetValue();
            usedKinds.push_back(kind);
        }
    }
    // Example: 40 guaranteed hours and 30 qualifying give a room of 10; 12 used hours then leave a
    // surplus of 2.
    const double room = values.Value(base + "GuaranteedHours") - qualifying;
    TWagePeriod* period = Employee->GetActiveWagePeriod();
    const int32_t employeeId = Employee->GetWageEmployee() ? Employee->GetWageEmployee()->GetID() : options->GetEmployee();
    TEmployeePeriodExtraData* extra = options->PeriodExtraData();
    const int32_t project = extra ? extra->SaveYouEarnProject : 0;
    const int32_t contract = extra ? extra->SaveYouEarnContract : 0;

    if (used > room) {
        const double surplus = used - room;
        double left = surplus;
        // Replaced on each call; it keeps the clones that were moved.
        FSaveYouEarnExtraHours.Reset(new TkelOrderedSet());
        rtl::ItemRef<THourKind> plus(NewHourKind(SaveYouEarnPlusKindId, SaveYouEarnPlusName));
        // Hours move kind by kind in MovableKinds order, and item by item in set order, until the
        // surplus is spent.
        for (const char* kind : MovableKinds) {
            if (left <= 0)
                break;
            if (std::find(usedKinds.begin(), usedKinds.end(), kind) == usedKinds.end())
                continue;
            ForEach<THourItem>(Hours(), [&](THourItem* Item) {
                if (left <= 0 || !Item->GetKind() || Item->GetKind()->GetName() != kind)
                    return;
                const double hours = HoursOf(Item);
                left -= hours;
                rtl::ItemRef<THourItem> clone(Item->Clone());
                // Example: with 2 hours left and an item of 3 hours, left becomes -1, so the clone
                // is cut to 3 - 1 = 2 hours from its start.
                if (left <= 0) {
                    TkelDateTime* start = clone->GetPeriod()->GetLowerBound();
                    auto* end = rtl::New<TkelDateTime>(start);
                    end->AddMilliseconds(static_cast<int32_t>(std::lround((hours + left) * 3600000.0)));
                    clone->SetPeriod(new TkelDateTimePeriod(rtl::New<TkelDateTime>(start), end));
                }
                clone->SetKind(plus.Get());
                if (project != 0)
                    clone->SetProject(project);
                if (contract != 0)
                    clone->SetContract(contract);
                // Books the clone with negated hours and wages under SaveYouEarnPlus, while the
                // original item stays booked under its own kind.
                NegateHourItem(clone.Get());
                FSaveYouEarnExtraHours->Add(clone.Get());
            });
        }
        // The hours actually moved: less than the surplus only when the listed
        // kinds hold too few hours (the others stay paid).
        const double moved = surplus - std::max(left, 0.0);
        rtl::ItemRef<TSYEReservation> reservation(NewSaveYouEarnReservation(employeeId));
        reservation->AddAccrue(period, moved, atIncrease);
        result->Add(reservation.Get());
    } else if (used < room) {
        // The shortfall is rounded to 2 decimals, decreases the reservation and is booked as a
        // generated SaveYouEarn item of that length from the period's start.
        const double shortfall = AlgRound(room - used, 2);
        rtl::ItemRef<TSYEReservation> reservation(NewSaveYouEarnReservation(employeeId));
        reservation->AddAccrue(period, shortfall, atDecrease);
        result->Add(reservation.Get());
        // The check comes after the reservation is built; throwing discards the whole result.
        if (!period || !period->GetLowerBound())
            throw EHourProcessorException("The save-you-earn hours of employee " + std::to_string(employeeId) +
                                          " need an active wage period");
        rtl::ItemRef<THourKind> kind(NewHourKind(SaveYouEarnKind, SaveYouEarnName));
        rtl::ItemRef<THourItem> item(new THourItem());
        auto* start = rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr), period->GetLowerBound()->AsDateTime());
        auto* end = rtl::New<TkelDateTime>(start);
        end->AddMilliseconds(static_cast<int32_t>(std::lround(shortfall * 3600000.0)));
        item->SetPeriod(new TkelDateTimePeriod(start, end));
        item->SetKind(kind.Get());
        item->SetEmployee(employeeId);
        if (TEmployee* employee = Employee->GetWageEmployee())
            item->SetEmployeeFunction(employee->GetDefaultFunction());
        item->SetProject(project);
        item->SetContract(contract);
        item->SetTask(0);
        item->SetWorkOrder(-1);
        item->SetPayablePercentage(100);
        // Booked positively under SaveYouEarn, so a later call counts these hours as taken.
        ProcessHourItem(item.Get());
    }
    // Hours already taken decrease the reservation separately.
    if (taken > 0) {
        rtl::ItemRef<TSYEReservation> reservation(NewSaveYouEarnReservation(employeeId));
        reservation->AddAccrue(period, taken, atDecrease);
        result->Add(reservation.Get());
    }
    return result.Release();
}
