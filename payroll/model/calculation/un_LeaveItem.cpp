#include "un_LeaveItem.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "Fields.h"
#include "KvMessages.h"
#include "KvSettings.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "un_CalculationOrder.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

RTL_IMPLEMENT_CLASS(ELeaveItemException, rtl::Exception)
RTL_IMPLEMENT_CLASS(TLeaveItem, TkelOrderedItem,
    .Property("ID", &TLeaveItem::GetID, &TLeaveItem::SetID)
    .Property("Employee", &TLeaveItem::GetEmployee, &TLeaveItem::SetEmployee)
    .Property("LowerBound", &TLeaveItem::GetLowerBound, &TLeaveItem::SetLowerBound)
    .Property("UpperBound", &TLeaveItem::GetUpperBound, &TLeaveItem::SetUpperBound)
    .Property("Kind", &TLeaveItem::GetKind, &TLeaveItem::SetKind)
    .Property("State", &TLeaveItem::GetState, &TLeaveItem::SetState)
    .Property("Pattern", &TLeaveItem::GetPattern, &TLeaveItem::SetPattern))

namespace {

constexpr const char* LowerBoundName = "LowerBound";
constexpr const char* UpperBoundName = "UpperBound";
constexpr const char* LogSource = "TLeaveItem.CountFreeDays";

// Weekdays, 1 Monday .. 7 Sunday.
constexpr int32_t Friday = 5;
constexpr int32_t Saturday = 6;
constexpr int32_t Sunday = 7;

void LogStep(const std::string& Text)
{
    LogWhenRegistered(miWageCalculation, LogSource, 2, Text);
}

// The whole day serial (days since 1899-12-30) of the date.
int32_t DayOf(const TkelDate* Date)
{
    return static_cast<int32_t>(std::floor(Date->AsDateTime()));
}

// The weekday of a day serial: day 0, 1899-12-30, was a Saturday.
int32_t WeekdayOf(int32_t Day)
{
    return static_cast<int32_t>(((int64_t(Day) + 5) % 7 + 7) % 7) + 1;
}

// How many days from First to Last (day serials, both included) fall on one
// of the weekdays.
int32_t CountWeekdays(int32_t First, int32_t Last, std::initializer_list<int32_t> Weekdays)
{
    if (Last < First)
        return 0;
    const int64_t days = int64_t(Last) - First + 1;
    int32_t count = 0;
    for (int32_t weekday : Weekdays) {
        // The first day on that weekday, then one every seven days.
        const int64_t offset = ((weekday - WeekdayOf(First)) % 7 + 7) % 7;
        if (offset < days)
            count += static_cast<int32_t>((days - offset - 1) / 7 + 1);
    }
    return count;
}

// How many of the rows' Holiday dates count: those not on a Sunday, nor on a
// Saturday unless Saturdays count.
int32_t CountingHolidays(TUniKvQuery* Query, bool SaturdaysCount)
{
    int32_t count = 0;
    for (Query->First(); !Query->Eof(); Query->Next()) {
        const int32_t weekday = WeekdayOf(static_cast<int32_t>(std::floor(Query->FieldByName("Holiday")->AsDateTime())));
        if (weekday != Sunday && (SaturdaysCount || weekday != Saturday))
            ++count;
    }
    return count;
}

void BindDays(TUniKvQuery* Query, int32_t Start, int32_t End)
{
    Query->ParamByName("StartDate")->SetAsDate(Start);
    Query->ParamByName("EndDate")->SetAsDate(End);
}

}  // namespace

bool IsFrenchLeaveCounting()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("select first 1 WG_VFT_FR_TYPE from TBL_WERKGEVER_BEREKENING order by WG_ID");
    query->Open();
    return !query->IsEmpty() && query->FieldByName("WG_VFT_FR_TYPE")->AsString() == "T";
}

TLeaveItem::~TLeaveItem() = default;

void TLeaveItem::SetUpperBound(TkelDate* Value)
{
    // A fresh date handed in goes with this reference.
    rtl::ItemRef<TkelDate> given(Value);
    if (!Value) {
        FUpperBound.Reset();
        return;
    }
    // Held from the start: the day before the null date is refused, and the
    // copy goes with the error.
    rtl::ItemRef<TkelDate> stored(rtl::New<TkelDate>(static_cast<const TkelDate*>(Value)));
    stored->SubDays(1);
    FUpperBound.Reset(stored.Get());
}

TkelCompare TLeaveItem::CompareTo(rtl::TObject* Obj)
{
    auto* other = CalculationOrder::OwnClass<TLeaveItem>(Obj);
    TkelCompare result = CalculationOrder::Related(FLowerBound.Get(), other->FLowerBound.Get());
    if (result == cmpEqual)
        result = CalculationOrder::Related(FUpperBound.Get(), other->FUpperBound.Get());
    return result;
}

bool TLeaveItem::Worked(int32_t Day) const
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    for (const char* line : {"Select count(*) from tbl_uren", " inner join TBL_WERKNEMER_LOONTECHNISCH",
                             " on WE_WERKNEMERNUMMER = UH_WNM", " where (WE_REL_ID = :Employee) and",
                             " (UH_DATUM = :date)"})
        query->SQL()->Add(line);
    query->ParamByName("Employee")->SetAsInteger(FEmployee);
    query->ParamByName("date")->SetAsDate(Day);
    query->Open();
    return query->Fields()->Fields(0)->AsInteger() > 0;
}

int32_t TLeaveItem::Holidays(int32_t Start, int32_t End, bool SaturdaysCount) const
{
    // Registered holidays are subtracted for a French employer only.
    if (!IsEmployerCountry("FR"))
        return 0;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    for (const char* line : {"select VRE_STARTDATUM as Holiday", "from TBL_VERLOFREGISTRATIE where",
                             "(VRE_STATUS=2) and   (VRE_TYPE=3)", "and VRE_REL_ID = :EmployeeID",
                             "and VRE_STARTDATUM between :StartDate and :EndDate"})
        query->SQL()->Add(line);
    query->ParamByName("EmployeeID")->SetAsInteger(FEmployee);
    BindDays(query.Get(), Start, End);
    query->Open();
    if (!query->IsEmpty())
        return CountingHolidays(query.Get(), SaturdaysCount);
    // Without holidays of the employee, the general special days.
    query->Close();
    query->SQL()->Clear();
    for (const char* line : {"select BD_DATUM as Holiday", "from TBL_ALGEMEEN_BIJZONDERE_DAGEN where",
                             " BD_DATUM between :StartDate and :EndDate"})
        query->SQL()->Add(line);
    BindDays(query.Get(), Start, End);
    query->Open();
    return CountingHolidays(query.Get(), SaturdaysCount);
}

void TLeaveItem::CountFreeDays(TkelDate* From, TkelDate* To)
{
    LogStep("Start Counting Days");
    if (!From || !To) {
        FFreeDays = 0;
        LogStep("Nbr of Free days: 0");
        return;
    }
    const int32_t from = DayOf(From);
    const int32_t to = DayOf(To);
    const int32_t lower = FLowerBound ? DayOf(FLowerBound.Get()) : from;
    const int32_t upper = FUpperBound ? DayOf(FUpperBound.Get()) : to;
    // The part of the leave in the period.
    const int32_t first = std::max(lower, from);
    const int32_t last = std::min(upper, to);
    if (last < first) {
        FFreeDays = 0;
        LogStep("Nbr of Free days: 0");
        return;
    }
    const int32_t days = last - first + 1;
    LogStep("Nbr of days " + rtl::IntToStr(days));
    const int32_t weekend = CountWeekdays(first, last, {Saturday, Sunday});
    LogStep("Nbr of days " + rtl::IntToStr(weekend));

    // Counted the French way, a Friday also counts the following Saturday.
    const bool french = IsFrenchLeaveCounting();
    int32_t saturdays = 0;
    if (french) {
        saturdays = CountWeekdays(first, last, {Friday});
        const bool endsOnFriday = WeekdayOf(last) == Friday;
        if (endsOnFriday && last != to && Worked(upper + 1))
            --saturdays;
        if (WeekdayOf(first) == Saturday && !IsHoliday(lower, true) && (Worked(first) || lower < first))
            ++saturdays;
        if (endsOnFriday && last == to)
            --saturdays;
        if (endsOnFriday && last != to && IsHoliday(last + 1, true) && !Worked(last + 1))
            --saturdays;
    }
    LogStep("Nbr of days " + rtl::IntToStr(saturdays));
    // Without the French way the weekend count has removed Saturdays already.
    const int32_t holidays = Holidays(first, last, french);
    LogStep("Nbr of days " + rtl::IntToStr(holidays));
    FFreeDays = std::max(0, days - weekend + saturdays - holidays);
    LogStep("Nbr of Free days: " + rtl::IntToStr(FFreeDays));
}

void TLeaveItem::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineDateProperty(LowerBoundName);
    Writer->DefineDateProperty(UpperBoundName);
}

void TLeaveItem::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    Writer->WriteDateProperty(LowerBoundName, FLowerBound.Get());
    // The read moves the upper bound back a day: it is written a day on.
    rtl::ItemRef<TkelDate> upper;
    if (FUpperBound) {
        upper.Reset(rtl::New<TkelDate>(static_cast<const TkelDate*>(FUpperBound.Get())));
        upper->AddDays(1);
    }
    Writer->WriteDateProperty(UpperBoundName, upper.Get());
}

void TLeaveItem::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // An empty date column reads as the null date: a leave without both
    // dates has no days to count, and the end date would move before the
    // first day there is.
    rtl::ItemRef<TkelDate> lower(Reader->ReadDateProperty(LowerBoundName));
    rtl::ItemRef<TkelDate> upper(Reader->ReadDateProperty(UpperBoundName));
    for (auto [date, what] : {std::pair{lower.Get(), "start"}, std::pair{upper.Get(), "end"}})
        if (!date || date->GetDateTimeRepr() < kelMSecsPerDay)
            throw ELeaveItemException("Leave " + std::to_string(FID) + " of employee " + std::to_string(FEmployee) +
                                      " has no " + what + " date");
    SetLowerBound(lower.Get());
    SetUpperBound(upper.Get());
}
