/*
 * Gathers one employee's inputs to a wage calculation (personnel record, tax options, hours, tax
 * years, leave items and reservations) and builds from them the data tree the calculation
 * evaluates. CreateExpressionTree first checks for the record and the tax options. It then
 * appends, in order: the employee data with ages, flags and tax templates; the calculation parts;
 * the active tax year with workable days; the hours; the settlements; the tax options; and the
 * reservations. Setting the tax years chooses the active tax year, and that year supplies the
 * active wage period every part is computed for. The relational read restores relations in the
 * order the setters need: the employee before the reservations, and the tax years before the leave
 * items.
 */
#include "un_TaxEmployee.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelLog.h"
#include "kelSets.h"
#include "un_Employee.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_EmployeeRecord.h"
#include "un_EmployeeSettlements.h"
#include "un_EmployeeSupport.h"
#include "un_IncomeTaxTemplate.h"
#include "un_LeaveItem.h"
#include "un_PersonalData.h"
#include "un_PersonnelRelations.h"
#include "un_Reservations.h"
#include "un_TaxAllowances.h"
#include "un_TaxOptions.h"
#include "un_VFTReservations.h"
#include "un_WageCalculation.h"
#include "un_WagePeriod.h"
#include "un_WageReservations.h"

#include <algorithm>
#include <cmath>
#include <utility>

RTL_IMPLEMENT_CLASS(TTaxEmployee, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(ETaxEmployeeException, rtl::Exception)

namespace {

constexpr int32_t LogInformationKind = 2;

// Activities that switch the hour processing: the hour totals of an hour run
// read from the database, and the save-you-earn reservations computed.
constexpr int32_t HourTotalsActivity = 29370;
constexpr int32_t SaveYouEarnActivity = 20121;
// Monday to Friday as weekday bits (bit k for weekday k).
constexpr uint8_t MondayToFriday = 62;

// Without a current session, every activity counts as off.
bool HasActivity(int32_t Activity)
{
    TKVSession* session = CurrentSession();
    return session && session->HasActivity(Activity);
}

// The whole day count of a date (days since 1899-12-30).
int64_t Day(const TkelDate* Date)
{
    // The date comparisons below use this count, so a time of day never makes a date sort after
    // another date on the same day.
    return static_cast<int64_t>(std::floor(Date->AsDateTime()));
}

rtl::Owned<TkelDate> NewDate(int32_t Year, int32_t Month, int32_t Day)
{
    return rtl::Owned<TkelDate>(rtl::New<TkelDate>(Year, Month, Day));
}

rtl::Owned<TkelDate> CopyDate(TkelDate* Date, int32_t AddDays = 0)
{
    rtl::Owned<TkelDate> copy(rtl::New<TkelDate>(Date));
    if (AddDays)
        copy->AddDays(AddDays);
    return copy;
}

// The last day of the month of Date.
rtl::Owned<TkelDate> EndOfMonth(TkelDate* Date)
{
    // Otherwise the date moves to the 1st, one month ahead, and one day back. Example: 14 Feb 2024
    // becomes 1 Feb, then 1 Mar, then 29 Feb 2024.
    if (Date->GetMonth() == 12)
        return NewDate(Date->GetYear(), 12, 31);
    rtl::Owned<TkelDate> end(NewDate(Date->GetYear(), Date->GetMonth(), 1));
    end->AddMonths(1);
    end->SubDays(1);
    return end;
}

// Inserts Tree (a new tree) into Target, with or without its root, and frees it.
void InsertOwned(TkelExpressionTree* Target, TkelExpressionTree* Tree, bool IncludeRoot)
{
    // Tree is freed when Insert returns and also when it throws.
    rtl::Owned<TkelExpressionTree> owned(Tree);
    Target->Insert(owned.Get(), IncludeRoot, false);
}

// Times one step in the process-wide timing log (when there is one).
template <class Fn>
void Timed(const char* Text, Fn&& Step)
{
    TLogClass* log = LogClass();
    // Step still runs when there is no log; the counter is read only when a log exists.
    const int64_t start = log ? TLogClass::GetCounter() : 0;
    Step();
    if (log)
        log->LogTiming(Text, start, TLogClass::GetCounter());
}

void LogLeave(const char* Source, const std::string& Text)
{
    LogWhenRegistered(miWageCalculation, Source, LogInformationKind, Text);
}

}  // namespace

TTaxEmployee::TTaxEmployee() : FReservations(new TTaxEmployeeReservations()) {}

TTaxEmployee::~TTaxEmployee() = default;

void TTaxEmployee::SetEmployee(TEmployee* Value)
{
    FEmployee.Reset(Value);
}

void TTaxEmployee::SetTaxOptions(TTaxOptions* Value)
{
    FTaxOptions.Reset(Value);
}

void TTaxEmployee::SetHours(TkelOrderedSet* Value)
{
    FHours.Reset(Value);
}

void TTaxEmployee::SetWageCalculation(TWageCalculation* Value)
{
    FWageCalculation.Reset(Value);
}

void TTaxEmployee::SetLeaveItems(TkelOrderedSet* Value)
{
    LogLeave("TTaxEmployee.SetLeaveItems", "Setter leave items");
    // Free days are counted against the active wage period, so the tax years must be set first;
    // without an active period, ProcessLeaveItems counts nothing.
    FLeaveItems.Reset(Value);
    ProcessLeaveItems(FLeaveItems.Get());
}

void TTaxEmployee::SetTaxYears(TkelOrderedSet* Value)
{
    // The active year is cleared before the set is replaced, so it never refers to a year of the
    // old set.
    FActiveYear.Reset();
    FTaxYears.Reset(Value);
    SelectActiveYear();
}

void TTaxEmployee::SelectActiveYear()
{
    FActiveYear.Reset();
    if (!FTaxYears)
        return;
    rtl::Owned<TkelIterator> it(FTaxYears->Iterator());
    while (it->HasNext()) {
        auto* year = rtl::As<TTaxYear>(it->Next());
        // The first year is kept as a fallback in case no year has an active calculation period.
        if (!FActiveYear)
            FActiveYear.Reset(year);
        // Example: with years 2023 (no active calculation period) and 2024 (one active), 2024 is
        // chosen; if neither has one, 2023 stays.
        if (year->Periods() && year->Periods()->ActiveCalculationPeriod()) {
            FActiveYear.Reset(year);
            break;
        }
    }
}

TWagePeriod* TTaxEmployee::GetActiveWagePeriod()
{
    return FActiveYear && FActiveYear->Periods() ? FActiveYear->Periods()->ActiveWagePeriod() : nullptr;
}

void TTaxEmployee::ProcessLeaveItems(TkelOrderedSet* Items)
{
    const char* source = "TTaxEmployee.ProcessLeaveItems";
    LogLeave(source, "[Enter]");
    TWagePeriod* period = GetActiveWagePeriod();
    // With no items or no active period, the items keep the free days they already had.
    if (!Items || !period)
        return;
    rtl::Owned<TkelIterator> it(Items->Iterator());
    while (it->HasNext()) {
        LogLeave(source, "[iterator]");
        // Each item counts its free days within the period's bounds; LeaveFreeDays later sums
        // these counts.
        rtl::As<TLeaveItem>(it->Next())->CountFreeDays(period->GetLowerBound(), period->GetUpperBound());
    }
}

int32_t TTaxEmployee::LeaveFreeDays(TkelOrderedSet* Items)
{
    int32_t days = 0;
    if (!Items)
        return days;
    rtl::Owned<TkelIterator> it(Items->Iterator());
    // The sum comes from the last ProcessLeaveItems, so it is 0 for a null set.
    while (it->HasNext())
        days += rtl::As<TLeaveItem>(it->Next())->GetFreeDays();
    return days;
}

TkelCompare TTaxEmployee::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TTaxEmployee*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TTaxEmployee expected.");
    // A tax employee without a personnel record sorts before one with a record, and two without a
    // record are equal.
    if (!FEmployee || !other->FEmployee)
        return FEmployee ? cmpGreater : other->FEmployee ? cmpSmaller : cmpEqual;
    return FEmployee->ComparePerson(other->FEmployee.Get());
}

TkelOrderedSet* TTaxEmployee::GetSupplements()
{
    return FTaxOptions ? FTaxOptions->Supplements() : nullptr;
}

TTaxHourSettings* TTaxEmployee::GetHourSettings()
{
    return FTaxOptions ? FTaxOptions->HourSettings() : nullptr;
}

TReservationCollection* TTaxEmployee::GetSaveYouEarnReservations()
{
    // Once a save-you-earn build has kept the reservations as read, callers get that snapshot
    // rather than the collection that the build assigned.
    if (FSaveYouEarnAsRead)
        return FSaveYouEarnAsRead.Get();
    return FReservations ? FReservations->GetSYEReservations() : nullptr;
}

// ---------------------------------------------------------------- data tree

std::string TTaxEmployee::EmployeeText() const
{
    // Used only in exception texts: the record's ID comes first, then the employee of the tax
    // options.
    if (FEmployee)
        return "employee " + std::to_string(FEmployee->GetID());
    if (FTaxOptions)
        return "employee " + std::to_string(FTaxOptions->GetEmployee());
    return "a tax employee without personnel record";
}

void TTaxEmployee::AddAgesAndFlags(TkelExpressionTree* Data, TEmployee* Employee, TWagePeriod* Period,
                                   int32_t Year)
{
    using Names = TTaxEmployeeTreeNames;
    using namespace RecordTree;
    // Ages and service counted from a missing date would be ages of two
    // thousand years: the employee's record is incomplete.
    TPersonalData* personal = Employee->GetPersonalData();
    // Any age or length of service below needs these dates. A missing personal-data record passes
    // no date to the same check.
    auto required = [Employee](TkelDate* Date, const char* What) {
        if (TkelDateSupport::IsNullDate(Date))
            throw ETaxEmployeeException("Employee " + std::to_string(Employee->GetID()) + " has no " + What +
                                        " date");
        return Date;
    };
    TBornOn born(required(personal ? personal->GetBirthDate() : nullptr, "birth"));
    TkelDate* inService = required(Employee->GetInService(), "in-service");
    TkelDate* lower = Period->GetLowerBound();
    TkelDate* upper = Period->GetUpperBound();
    const int32_t year = Year;
    auto wholeAge = [&born](TkelDate* D) { return TCoreEmployeeSupport::WholeAge(&born, D); };
    auto onOrBefore = [](TkelDate* A, int32_t Y, int32_t M, int32_t D) { return Day(A) <= Day(NewDate(Y, M, D).Get()); };

    const int32_t ageAtStart = wholeAge(lower);
    Add(Data, Names::AgeAtStartPeriod(), Integer(ageAtStart));
    // The value stays -1 unless the age at the period start is exactly 65.
    int32_t monthsAbove65 = -1;
    if (ageAtStart == 65) {
        TkelDate* birth = born.GetBirthDate();
        // Months are counted from the 1st of the month of the 65th birthday. Example: for a birth
        // in March 1959 and a period starting 1 June 2024, the count runs from 1 March 2024 to 1
        // June 2024 and is truncated to whole months.
        rtl::Owned<TkelDate> from(NewDate(birth->GetYear() + 65, birth->GetMonth(), 1));
        monthsAbove65 = static_cast<int32_t>(std::trunc(TkelDateSupport::Months(from.Get(), lower)));
    }
    Add(Data, "NrOfMonthsAbove65", Integer(monthsAbove65));
    // This is the age on the day before the period starts, which is the end of the preceding
    // period.
    Add(Data, "AgeAtEndPredPeriod", Integer(wholeAge(CopyDate(lower, -1).Get())));
    // The last day of the upper bound's month can fall after the period's end.
    Add(Data, "AgeAtEndMonth", Integer(wholeAge(EndOfMonth(upper).Get())));
    Add(Data, Names::AgeAtEndPeriod(), Integer(wholeAge(upper)));
    Add(Data, Names::AgeInService(), Integer(wholeAge(inService)));
    // The count is clamped, so an in-service date after the period start gives 0 rather than a
    // negative number.
    Add(Data, Names::ServiceDaysAtStartPeriod(),
        Integer(std::max<int32_t>(0, TkelDateSupport::WholeDays(inService, lower))));
    // The test is the negation of "on or before 31 Dec 2003", so an in-service date of 1 Jan 2004
    // counts as true.
    Add(Data, Names::IsInServiceAfterOrOn01012004(), Boolean(!onOrBefore(inService, 2003, 12, 31)));
    // Year is the tax year; for 2024 the test date is 1 April 2023.
    Add(Data, Names::IsInServiceOneYearOn01April(), Boolean(onOrBefore(inService, year - 1, 4, 1)));
    Add(Data, Names::IsOlderThanOr50BeforeInService(), Boolean(TCoreEmployeeSupport::Age(&born, inService) >= 50));
    Add(Data, Names::IsOlderThanOr55Before0106year(),
        Boolean(TCoreEmployeeSupport::Age(&born, NewDate(year, 5, 31).Get()) >= 55));
    Add(Data, Names::IsInServiceBeforeOrOnStartPeriod(), Boolean(Day(inService) <= Day(lower)));
    TkelDate* seniority = Employee->GetSeniority();
    // The seniority date is used only when it is set, has a positive day count, and lies before
    // the in-service date.
    const bool bySeniority = seniority && Day(seniority) > 0 && Day(inService) > Day(seniority);
    Add(Data, Names::IsInServiceBeforeOrOn0107ThisYear(),
        Boolean(onOrBefore(bySeniority ? seniority : inService, year, 7, 1)));
    Add(Data, Names::IsInServiceBeforeOrOn0105ThisYear(), Boolean(onOrBefore(inService, year, 5, 1)));
    Add(Data, "NewHours", Boolean(true));
}

void TTaxEmployee::AddTaxTemplates(TkelExpressionTree* Tree, const std::string& Location, TWagePeriod* Period)
{
    TkelOrderedSet* links = FEmployee->GetTaxTemplates();
    // An employee without tax-template links gets no TemplateId under Taxes.
    if (!links)
        return;
    const int64_t lower = Day(Period->GetLowerBound());
    const int64_t upper = Day(Period->GetUpperBound());
    bool first = true;
    rtl::Owned<TkelIterator> it(links->Iterator());
    while (it->HasNext()) {
        auto* link = rtl::As<TEmployeeIncomeTaxTemplate>(it->Next());
        TkelDatePeriod* active = link->GetActivePeriod();
        if (!active)
            continue;
        TkelDate* from = active->GetLowerBound();
        TkelDate* to = active->GetUpperBound();
        const bool startsInTime = !from || Day(from) <= lower;
        const bool open = TkelDateSupport::IsNullDate(to);
        // A link qualifies when it starts no later than the period start (or has no start) and
        // runs at least to the period end (or is open). Example: for a period of 1–31 May, a link
        // of 1 Jan–15 May is skipped and a link from 1 Jan with no end is kept.
        if (!startsInTime || (!open && Day(to) < upper))
            continue;
        // TemplateId comes only from the first qualifying link, and is -1 when that link has no
        // template.
        if (first) {
            TIncomeTaxTemplate* tax = link->GetIncomeTaxTemplate();
            Tree->AddExpressionByLocation(Location, "TemplateId", tax ? rtl::IntToStr(tax->GetID()) : "-1");
            first = false;
        }
        rtl::Owned<TkelExpressionTree> linkTree(link->CreateExpressionTree());
        Tree->InsertByLocation(Location, linkTree.Get(), false, false);
    }
}

void TTaxEmployee::InsertYearTree(TkelExpressionTree* Tree, TWagePeriod* Period)
{
    // Without an active tax year, no year part is added to the tree.
    if (!FActiveYear)
        return;
    rtl::Owned<TkelExpressionTree> year(FActiveYear->CreateExpressionTree());
    if (Period) {
        rtl::Owned<TkelDatePeriod> worked;
        Timed("getActive Periode", [&] {
            worked.Reset(TkelDateSupport::CreatePeriod(Period->GetLowerBound(), Period->GetUpperBound()));
        });
        Timed("Shrink Period", [&] {
            // The worked period starts as the wage period and is cut to the employee's in-service
            // date and out-of-service date, or the period end when the employee has not left.
            TkelDate* out = FEmployee ? FEmployee->GetOutOfService() : nullptr;
            TkelDate* end = TkelDateSupport::IsNullDate(out) ? Period->GetUpperBound() : out;
            TkelDatePeriodSupport::RestrictPeriod(worked.Get(), FEmployee ? FEmployee->GetInService() : nullptr,
                                                  end);
        });
        Timed("Add By Location", [&] {
            // The cut can leave the start after the end, for example for an employee who left
            // before the period began; the workable days are then 0.
            const bool empty = Day(worked->GetLowerBound()) > Day(worked->GetUpperBound());
            const int32_t days = empty ? 0 : worked->CountDaysOfWeek(MondayToFriday);
            const std::string location =
                TTaxYearTreeNames::TaxYear() + "." + TTaxYearTreeNames::Periods() + "." + TTaxYearTreeNames::Active();
            year->AddExpressionByLocation(location, TTaxEmployeeTreeNames::EmployeeWorkableDays(),
                                          RecordTree::Integer(days));
        });
    }
    // The year tree is inserted without its root node.
    Tree->Insert(year.Get(), false, false);
}

void TTaxEmployee::InsertHoursTree(TkelExpressionTree* Tree, TWagePeriod* Period)
{
    rtl::Owned<TTaxHourProcessor> processor(new TTaxHourProcessor(FHours.Get()));
    // When the hour totals are read from the database, the hours are not processed and no
    // save-you-earn reservations are computed.
    if (HasActivity(HourTotalsActivity)) {
        if (!Period || !FEmployee)
            throw ETaxEmployeeException("The hour totals of " + EmployeeText() +
                                        " cannot be read: it has no active wage period");
        processor->ReadHourTotals(this);
    } else {
        processor->Process(this);
        if (HasActivity(SaveYouEarnActivity)) {
            // Every build starts from the reservations as read, so that a
            // second build does not book the period's accruals again.
            if (!FSaveYouEarnAsRead) {
                FSaveYouEarnAsRead.Reset(new TReservationCollection());
                FSaveYouEarnAsRead->Merge(FReservations->GetSYEReservations());
            }
            rtl::Owned<TReservationCollection> reservations(processor->SaveYouEarn(this));
            // The live save-you-earn collection now shares the reservations that the processor
            // computed for this build.
            FReservations->GetSYEReservations()->Assign(reservations.Get());
            FSaveYouEarnExtraHours.Reset(processor->SaveYouEarnExtraHours());
        }
    }
    InsertOwned(Tree, processor->CreateExpressionTree(), true);
}

void TTaxEmployee::InsertSettlementsTree(TkelExpressionTree* Tree)
{
    using Names = TTaxEmployeeTreeNames;
    rtl::Owned<TkelExpressionTree> settlements(rtl::New<TkelExpressionTree>(Names::Settlements()));
    // FTaxOptions is not checked here; CreateExpressionTree has already rejected a missing one.
    const std::pair<std::string, TEmployeeSettlement*> kinds[] = {
        {Names::EndYearsPaymentSettlement(), FTaxOptions->EndYearsPaymentSettlement()},
        {Names::HolidayAllowanceSettlement(), FTaxOptions->HolidayAllowanceSettlement()},
        {Names::VacationFreeTimeSettlement(), FTaxOptions->VacationFreeTimeSettlement()},
    };
    for (const auto& [name, settlement] : kinds) {
        // A missing settlement adds no node at all.
        if (!settlement)
            continue;
        RecordTree::Add(settlements.Get(), name, RecordTree::Number(settlement->GetSettlementValue(this)));
        const std::string location = Names::Settlements() + "." + name;
        // Its completeness flag and settled value go under the settlement's own node, which the
        // previous Add created.
        settlements->AddExpressionByLocation(location, "IsCompleteSettled",
                                             RecordTree::Boolean(settlement->GetIsCompleteSettled()));
        settlements->AddExpressionByLocation(location, "SettleValue",
                                             RecordTree::Number(settlement->GetSettledValue()));
    }
    Tree->Insert(settlements.Get(), true, false);
}

TkelExpressionTree* TTaxEmployee::CreateExpressionTree()
{
    if (!FEmployee)
        throw ETaxEmployeeException("The data tree of " + EmployeeText() + " needs its personnel record");
    if (!FTaxOptions)
        throw ETaxEmployeeException("The data tree of " + EmployeeText() + " needs its tax options");
    // Without an active wage period, the period ID is -1 and the ages, flags and tax templates are
    // left out.
    TWagePeriod* period = GetActiveWagePeriod();
    const int32_t periodId = period ? period->GetID() : -1;

    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(TTaxEmployeeTreeNames::DataTree()));
    {
        rtl::Owned<TkelExpressionTree> data(FEmployee->CreateExpressionTree());
        if (period) {
            FTaxOptions->SetPeriod(periodId);
            // FActiveYear is set whenever period is, because the period comes from the active
            // year.
            AddAgesAndFlags(data.Get(), FEmployee.Get(), period, FActiveYear->GetTaxYear());
        }
        // The empty Taxes node is added before insertion so that the location AddTaxTemplates uses
        // exists.
        data->Add("Taxes", nullptr);
        tree->Insert(data.Get(), true, false);
        const std::string location = tree->GetName() + "." + data->GetName() + ".Taxes";
        // The location is built from data's name before data is freed.
        data.Reset();
        if (period)
            AddTaxTemplates(tree.Get(), location, period);
    }

    // These three nodes always exist, so the calculation parts can be inserted by location and the
    // tree has the same shape without a wage calculation.
    for (const char* name : {"Calculation", "PaymentData", "JournalData"})
        tree->Add(name, nullptr);
    if (FWageCalculation) {
        const std::pair<const char*, TkelExpressionTree*> parts[] = {
            {"Calculation", FWageCalculation->GetCalculation()},
            {"PaymentData", FWageCalculation->GetPaymentData()},
            {"JournalData", FWageCalculation->GetJournalData()},
        };
        for (const auto& [name, part] : parts)
            if (part)
                tree->InsertByLocation(tree->GetName() + "." + name, part, false, false);
    }

    InsertYearTree(tree.Get(), period);

    // The period is set and the allowances restart before the hours are inserted, so a repeated
    // build starts their accruals from 0.
    FReservations->SetPeriodID(periodId);
    if (FTaxOptions->Allowances())
        FTaxOptions->Allowances()->ResetAccrued();

    InsertHoursTree(tree.Get(), period);
    InsertSettlementsTree(tree.Get());
    InsertOwned(tree.Get(), FTaxOptions->CreateExpressionTree(), true);

    rtl::Owned<TkelExpressionTree> reservations(FReservations->CreateExpressionTree());
    // VFTDaysFR sums the free days counted when the leave items were set.
    RecordTree::Add(reservations.Get(), "VFTDaysFR", RecordTree::Integer(LeaveFreeDays(FLeaveItems.Get())));
    tree->Insert(reservations.Get(), true, false);
    // The caller owns the finished tree.
    return tree.Release();
}

// ---------------------------------------------------------------- relational form

void TTaxEmployee::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    using Names = TTaxEmployeeRelationNames;
    Writer->DefineOneToOneRelation(Names::Employee(), &TEmployee::StaticClass());
    Writer->DefineOneToOneRelation(Names::TaxOptions(), &TTaxOptions::StaticClass());
    Writer->DefineOneToOneRelation(Names::WageCalculation(), &TWageCalculation::StaticClass());
    Writer->DefineOneToManyRelation(Names::TaxYears(), &TTaxYear::StaticClass());
    Writer->DefineOneToManyRelation(Names::LeaveItems(), &TLeaveItem::StaticClass());
    Writer->DefineOneToManyRelation(Names::VFTReservations(), &TVFTReservation::StaticClass());
}

void TTaxEmployee::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    using Names = TTaxEmployeeRelationNames;
    if (FEmployee)
        Writer->WriteOneToOneRelation(Names::Employee(), FEmployee.Get());
    PersonnelRelations::WriteOne(Writer, Names::TaxOptions(), FTaxOptions.Get());
    PersonnelRelations::WriteOne(Writer, Names::WageCalculation(), FWageCalculation.Get());
    PersonnelRelations::WriteMany<TTaxYear>(Writer, Names::TaxYears(), FTaxYears.Get());
    // The relation is begun and ended even without a vacation-free-time collection, which writes
    // an empty relation.
    Writer->BeginWriteOneToManyRelation(Names::VFTReservations());
    if (TReservationCollection* vft = FReservations->GetVFTReservations()) {
        rtl::Owned<TkelIterator> it(vft->Iterator());
        while (it->HasNext()) {
            auto* reservation = rtl::As<TReservation>(it->Next());
            Writer->WriteOneToManyRelationElement(reservation, reservation->GetID());
        }
    }
    Writer->EndWriteOneToManyRelation();
}

void TTaxEmployee::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    using Names = TTaxEmployeeRelationNames;
    // The employee is read first because the reservations below take its ID.
    SetEmployee(dynamic_cast<TEmployee*>(Reader->ReadOneToOneRelation(Names::Employee(), &TEmployee::StaticClass())));
    FTaxOptions.Reset(
        dynamic_cast<TTaxOptions*>(Reader->ReadOneToOneRelation(Names::TaxOptions(), &TTaxOptions::StaticClass())));
    SetWageCalculation(dynamic_cast<TWageCalculation*>(
        Reader->ReadOneToOneRelation(Names::WageCalculation(), &TWageCalculation::StaticClass())));
    {
        // Tax years must come before leave items, because SetLeaveItems counts free days within
        // the active wage period those years supply.
        rtl::ItemRef<TkelOrderedSet> years(
            PersonnelRelations::ReadMany(Reader, Names::TaxYears(), TTaxYear::StaticClass()));
        SetTaxYears(years.Get());
    }
    {
        rtl::ItemRef<TkelOrderedSet> leave(
            PersonnelRelations::ReadMany(Reader, Names::LeaveItems(), TLeaveItem::StaticClass()));
        SetLeaveItems(leave.Get());
    }
    // Fresh reservations replace those made by the constructor, so a read never mixes with earlier
    // content.
    FReservations.Reset(new TTaxEmployeeReservations());
    FReservations->SetEmployeeID(FEmployee ? FEmployee->GetID() : -1);
    struct TKind {
        std::string Relation;
        const rtl::ClassInfo* Class;
        TReservationCollection* Target;
    };
    const TKind kinds[] = {
        {Names::VFTReservations(), &TVFTReservation::StaticClass(), FReservations->GetVFTReservations()},
        {Names::SYEReservations(), &TSYEReservation::StaticClass(), FReservations->GetSYEReservations()},
    };
    for (const TKind& kind : kinds) {
        Reader->BeginReadOneToManyRelation(kind.Relation, kind.Class);
        // Elements that are not reservations are skipped. The collection's Add merges accruals, so
        // two read reservations that are equal end up as one.
        while (!Reader->EndReadOneToManyRelation())
            if (auto* reservation = dynamic_cast<TReservation*>(Reader->ReadOneToManyRelationElement()))
                kind.Target->Add(reservation);
    }
}
