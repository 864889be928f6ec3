/*
 * Implements dates, date periods with both bounds included, numbered periods and their sets, and
 * registers the published properties. The arithmetic here throws EDTException rather than go
 * before 0001-01-01. Periods count weekdays as whole weeks plus a short walk. They split by
 * stepping copies of their bounds forward with a day or month function.
 */
#include "kelDate.h"

#include "ClassBuilder.h"
#include "kelDateArithmetic.h"
#include "Handles.h"

#include <algorithm>
#include <cmath>
#include <utility>

RTL_IMPLEMENT_CLASS(TkelDate, TkelCustomDateTime,
    .Property("DateTimeRepr", &TkelDate::GetDateTimeRepr, &TkelDate::SetDateTimeRepr))
RTL_IMPLEMENT_CLASS(TkelDatePeriod, TkelCustomPeriod,
    .Property("LowerBound", &TkelDatePeriod::GetLowerBound, &TkelDatePeriod::SetLowerBound)
    .Property("UpperBound", &TkelDatePeriod::GetUpperBound, &TkelDatePeriod::SetUpperBound))
RTL_IMPLEMENT_CLASS(TkelNumberedDatePeriod, TkelDatePeriod,
    .Property("Nr", &TkelNumberedDatePeriod::GetNr, &TkelNumberedDatePeriod::SetNr))
RTL_IMPLEMENT_CLASS(TkelDatePeriodSet, TkelCustomPeriodSet)

// ---------------------------------------------------------------- TkelDate

TkelDate::TkelDate() : FSetToNowPending(true) {}

TkelDate::TkelDate(int32_t year, int32_t month, int32_t day)
{
    SetDate(year, month, day);
}

TkelDate::TkelDate(const TkelDate* date)
{
    SetDateTimeRepr(date->GetDateTimeRepr());
}

TkelDate::TkelDate(rtl::TDateTime value)
{
    Assign(value);
}

// SetToNow is called here rather than in the constructor so that the virtual call reaches a
// derived override. Only the constructor without arguments sets the flag, and clearing it first
// makes this run once.
void TkelDate::AfterConstruction()
{
    TkelCustomDateTime::AfterConstruction();
    if (!FSetToNowPending)
        return;
    FSetToNowPending = false;
    SetToNow();
}

void TkelDate::SetToNow()
{
    int year, month, day;
    rtl::DecodeDate(rtl::Now(), year, month, day);
    SetDate(year, month, day);
}

// The sum is taken in 64 bits so it cannot wrap: year 2 with years -2 gives 0 and throws.
void TkelDate::AddYears(int32_t years)
{
    if (static_cast<int64_t>(GetYear()) + years < 1)
        throw EDTException(BeforeFirstDayText);
    SetYear(GetYear() + years);
}

void TkelDate::AddMonths(int32_t months)
{
    // Computed from the target month directly: stepping through SetYear would
    // turn 29 February into 1 March before the month is set.
    int64_t year = GetYear();
    int32_t month = GetMonth();
    int32_t day = GetDay();
    // Zero-based months since year 0: 2024-01-31 plus 1 gives newYear 2024 and newMonth 1, then 2
    // after the increment, and the day is cut to 29.
    int64_t total = year * 12 + (month - 1) + months;
    int64_t newYear = total / 12;
    int32_t newMonth = static_cast<int32_t>(total % 12);
    // Division truncates toward zero, so a negative total leaves a negative remainder; it is moved
    // into 0..11 by borrowing a year.
    if (newMonth < 0) {
        newMonth += 12;
        --newYear;
    }
    ++newMonth;
    if (newYear < 1)
        throw EDTException(BeforeFirstDayText);
    int32_t newDay = std::min(day, DaysInMonth(newYear, newMonth));
    // Moves the local count by the day-number difference in whole days, so the time of day stays.
    MoveLocal(GetLocalDateTimeRepr(), (DayNumber(newYear, newMonth, newDay) - DayNumber(year, month, day)) * kelMSecsPerDay);
}

void TkelDate::AddDays(int32_t days)
{
    // The product is taken in 64 bits before CheckedRepr sees it.
    SetDateTimeRepr(CheckedRepr(GetDateTimeRepr(), static_cast<int64_t>(days) * kelMSecsPerDay));
}

void TkelDate::SubDays(int32_t days)
{
    AddDays(-days);
}

void TkelDate::AssignDate(const TkelDate* date)
{
    SetDateTimeRepr(GetDateTimeRepr() % kelMSecsPerDay + date->GetDateTimeRepr());
}

void TkelDate::SetDate(int32_t year, int32_t month, int32_t day)
{
    SetYear(year);
    SetMonth(month);
    SetDay(day);
}

rtl::TDateTime TkelDate::AsDateTime() const
{
    int32_t year = GetYear();
    int32_t month = GetMonth();
    int32_t day = GetDay();
    if (year == 1 && month == 1 && day == 1)
        return 0;
    return rtl::EncodeDate(year, month, day);
}

// ---------------------------------------------------------------- TkelDatePeriod

namespace {

// A temporary value, freed on every way out.
template <class T>
using Temporary = rtl::Owned<T>;

void AdvanceDays(TkelDate* date, int32_t days)
{
    date->AddDays(days);
}

void AdvanceMonths(TkelDate* date, int32_t months)
{
    date->AddMonths(months);
}

bool IsAfter(const TkelCustomDateTime* a, const TkelCustomDateTime* b)
{
    return a->GetDateTimeRepr() > b->GetDateTimeRepr();
}

}  // namespace

TkelDatePeriod::TkelDatePeriod(TkelDate* lowerBound, TkelDate* upperBound)
{
    SetLowerBound(lowerBound);
    SetUpperBound(upperBound);
}

TkelDate* TkelDatePeriod::GetLowerBound() const
{
    return rtl::As<TkelDate>(TkelCustomPeriod::GetLowerBound());
}

TkelDate* TkelDatePeriod::GetUpperBound() const
{
    return rtl::As<TkelDate>(TkelCustomPeriod::GetUpperBound());
}

void TkelDatePeriod::ExtendUpperBound(int32_t days)
{
    if (TkelDate* upper = GetUpperBound())
        upper->AddDays(days);
}

int32_t TkelDatePeriod::CountWeekdays(uint8_t days, int64_t n, TkelDate* walker)
{
    int32_t members = 0;
    for (int32_t weekday = 1; weekday <= 7; ++weekday)
        if (days & (1u << weekday))
            ++members;
    int64_t result = members * (n / 7);
    // The last n mod 7 days of the period share their weekdays with the first n mod 7 days, so the
    // walk starts at walker. Days 62 with n 10: one whole week gives 5, then three days are
    // checked.
    for (int64_t i = 0; i < n % 7; ++i) {
        if (days & (1u << walker->GetDayOfWeek()))
            ++result;
        walker->AddDays(1);
    }
    return static_cast<int32_t>(result);
}

int32_t TkelDatePeriod::CountDaysOfWeek(uint8_t days)
{
    int64_t n = static_cast<int64_t>(std::trunc(GetDays()));
    // The walker is a copy, so the walk leaves the lower bound in place; trunc drops a partial
    // day.
    Temporary<TkelDate> walker(rtl::New<TkelDate>(GetLowerBound()));
    return CountWeekdays(days, n, walker.Get());
}

TkelDatePeriodSet* TkelDatePeriod::SplitByDays(int32_t days, uint8_t remainderMode)
{
    return Split(days, remainderMode, &AdvanceDays);
}

TkelDatePeriodSet* TkelDatePeriod::SplitByMonths(int32_t months, uint8_t remainderMode)
{
    return Split(months, remainderMode, &AdvanceMonths);
}

TkelDatePeriodSet* TkelDatePeriod::Split(int32_t count, uint8_t remainderMode, void (*advance)(TkelDate*, int32_t))
{
    RequireBounds();
    if (count < 1)
        throw EDTException("A period is split into parts of at least one day or month.");
    TkelDate* upper = GetUpperBound();
    Temporary<TkelDatePeriodSet> result(new TkelDatePeriodSet());
    Temporary<TkelDate> start(rtl::New<TkelDate>(GetLowerBound()));
    // Both ends of a part are included, so end is count steps on, less one day.
    Temporary<TkelDate> end(rtl::New<TkelDate>(start.Get()));
    advance(end.Get(), count);
    end->SubDays(1);
    TkelDatePeriod* last = nullptr;
    // 1 to 10 January by 3 days gives 1-3, 4-6 and 7-9; then end is 12 January, past the bound,
    // and 10 January is left over.
    while (!IsAfter(end.Get(), upper)) {
        Temporary<TkelDatePeriod> part(new TkelDatePeriod(rtl::New<TkelDate>(start.Get()), rtl::New<TkelDate>(end.Get())));
        // A part that Add refuses stays with the temporary and is freed; last keeps the previously
        // accepted part.
        if (result->Add(part.Get()))
            last = part.Release();
        advance(start.Get(), count);
        // end is rebuilt from the new start, so each part begins the day after the previous one
        // ends.
        end->SetDateTimeRepr(start->GetDateTimeRepr());
        advance(end.Get(), count);
        end->SubDays(1);
    }
    if (!IsAfter(start.Get(), upper)) {
        // The remainder shares this period's upper bound.
        Temporary<TkelDatePeriod> remainder(new TkelDatePeriod(rtl::New<TkelDate>(start.Get()), upper));
        // Mode 0 without a full part adds the remainder as the only part; mode 1 drops it.
        if (remainderMode == 0 && last)
            last->ExtendUpperBound(static_cast<int32_t>(std::trunc(remainder->GetDays())));
        else if ((remainderMode == 0 || remainderMode == 2) && result->Add(remainder.Get()))
            remainder.Release();
    }
    return result.Release();
}

// ---------------------------------------------------------------- TkelNumberedDatePeriod

TkelCompare TkelNumberedDatePeriod::CompareTo(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    auto* other = rtl::Query<TkelNumberedDatePeriod>(obj);
    if (!other)
        throw EIncompatibleTypes("Invalid typecast: TkelDatePeriod object expected.");
    // Equal numbers defer to the base class comparison.
    if (FNr < other->FNr)
        return cmpSmaller;
    if (FNr > other->FNr)
        return cmpGreater;
    return TkelDatePeriod::CompareTo(obj);
}
