/*
 * Implements a proleptic Gregorian calendar over a signed 64-bit millisecond count whose day 0 is
 * 1 January of year 1, plus time zones, periods and period sets built on it. A date-time stores
 * one instant; when it has a time zone, each field getter derives a local count by adding the
 * zone's GMT offset and the DST shift found in the zone's DST period set. Every setter reads that
 * local count, computes a delta and converts back through SetLocalDateTimeRepr, so DST is resolved
 * again at the new position. Periods hold two owned bounds that may be null (open) or reversed,
 * and measure their length in several units, negative when reversed. Period sets sum one such
 * measure over their elements.
 */
#include "kelCustomDateTime.h"
#include "kelDateArithmetic.h"

#include "ClassBuilder.h"

#include <cmath>
#include <cstdint>
#include <utility>

RTL_IMPLEMENT_CLASS(EDTException, rtl::Exception)
RTL_IMPLEMENT_CLASS(EIncorrectFormat, EDTException)
RTL_IMPLEMENT_CLASS(EIncompatibleTypes, EDTException)
RTL_IMPLEMENT_CLASS(EIncorrectDay, EDTException)

RTL_IMPLEMENT_CLASS(TkelCustomDateTime, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TkelDSTDateTime, TkelCustomDateTime,
    .Property("DateTimeRepr", &TkelDSTDateTime::GetDateTimeRepr, &TkelDSTDateTime::SetDateTimeRepr))
RTL_IMPLEMENT_CLASS(TkelTimeZone, TkelNameOrderedItem,
    .Property("Name", &TkelTimeZone::GetName, &TkelTimeZone::SetName)
    .Property("GMTDiff", &TkelTimeZone::GetGMTDiff, &TkelTimeZone::SetGMTDiff)
    .Property("DSTChanges", &TkelTimeZone::GetDSTChanges, &TkelTimeZone::SetDSTChanges))
RTL_IMPLEMENT_CLASS(TkelCustomPeriod, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TkelDSTPeriod, TkelCustomPeriod,
    .Property("LowerBound", &TkelDSTPeriod::GetLowerBound, &TkelDSTPeriod::SetLowerBound)
    .Property("UpperBound", &TkelDSTPeriod::GetUpperBound, &TkelDSTPeriod::SetUpperBound)
    .Property("DSTDiff", &TkelDSTPeriod::GetDSTDiff, &TkelDSTPeriod::SetDSTDiff))
RTL_IMPLEMENT_CLASS(TkelCustomPeriodSet, TkelOrderedSet)
RTL_IMPLEMENT_CLASS(TkelDSTPeriodSet, TkelCustomPeriodSet)

namespace {

// Instants near the ends of the Int64 range wrap around instead of overflowing,
// as 64-bit arithmetic on the original platform did.
int64_t WrapAdd(int64_t a, int64_t b)
{
    // Unsigned addition wraps modulo 2^64, and converting back gives the wrapped signed value.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t WrapMul(int64_t a, int64_t b)
{
    // Same wrapping rule for products; used to scale day, hour and week counts up to milliseconds.
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    // C++ division truncates toward zero, which is one too high when the signs differ and there is
    // a remainder: -1 / 7 gives 0, floor gives -1.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t FloorMod(int64_t a, int64_t b)
{
    // The result takes the sign of b: FloorMod(-1, 7) = -1 - (-1 * 7) = 6.
    return a - FloorDiv(a, b) * b;
}

// Ceiling of a / 7 for any sign of a.
int64_t CeilDiv7(int64_t a)
{
    // ceil(a / 7) equals -floor(-a / 7): for a = 8, -FloorDiv(-8, 7) = -(-2) = 2.
    return -FloorDiv(-a, 7);
}

// Row 1 is used for leap years; columns are indexed by month - 1.
constexpr int32_t kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Year, month (1..12) and day (1..31) of a local count.
struct Ymd {
    int32_t year;
    int32_t month;
    int32_t day;
};

// The month loop stops at 12, so any day-of-year beyond November's end stays in December. Example:
// day count 31 in year 1 gives dayOfYear 31, January is subtracted, leaving 0, so the result is 1
// February.
Ymd SplitDate(int64_t local)
{
    int32_t year = TkelCustomDateTime::YearOf(local);
    int64_t dayOfYear = local / kelMSecsPerDay - TkelCustomDateTime::DaysBeforeYear(year);
    const int32_t* lengths = kMonthDays[TkelCustomDateTime::IsLeapYear(year) ? 1 : 0];
    int32_t month = 1;
    while (month < 12 && dayOfYear >= lengths[month - 1]) {
        dayOfYear -= lengths[month - 1];
        ++month;
    }
    return {year, month, static_cast<int32_t>(dayOfYear + 1)};
}

int32_t HourOf(int64_t local)
{
    // The day is taken out with % 24, so 25 hours into a day count reads as hour 1.
    return static_cast<int32_t>((local / kelMSecsPerHour) % 24);
}

int32_t MinuteOf(int64_t local)
{
    return static_cast<int32_t>((local / kelMSecsPerMinute) % 60);
}

int32_t SecondOf(int64_t local)
{
    return static_cast<int32_t>((local / kelMSecsPerSecond) % 60);
}

int32_t MillisecondOf(int64_t local)
{
    // The count is in milliseconds, so the remainder modulo 1000 is the millisecond field.
    return static_cast<int32_t>(local % 1000);
}

[[noreturn]] void RaiseOpenPeriod()
{
    throw EDTException("The period has an open bound.");
}

}  // namespace

// Only a negative Delta that takes a non-negative Repr below zero raises; every other sum is
// returned as wrapped.
int64_t CheckedRepr(int64_t Repr, int64_t Delta)
{
    const int64_t result = WrapAdd(Repr, Delta);
    if (Delta < 0 && Repr >= 0 && result < 0)
        throw EDTException(BeforeFirstDayText);
    return result;
}

// ---------------------------------------------------------------- calendar

int64_t TkelCustomDateTime::DaysBeforeYear(int64_t year)
{
    // 64-bit, so that years beyond a few million do not wrap.
    int64_t p = year - 1;
    // Days in years 1 to year - 1: 365 each, plus every fourth year, minus centuries, plus every
    // 400th. Year 2001: p = 2000 gives 730000 + 500 + 5 - 20 = 730485.
    return 365 * p + p / 4 + p / 400 - p / 100;
}

bool TkelCustomDateTime::IsLeapYear(int64_t year)
{
    // 1900 is not a leap year, while 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t TkelCustomDateTime::DaysInMonth(int64_t year, int32_t month)
{
    // An out-of-range month yields 0 instead of raising.
    if (month < 1 || month > 12)
        return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

int64_t TkelCustomDateTime::DayNumber(int64_t year, int32_t month, int32_t day)
{
    const int32_t* lengths = kMonthDays[IsLeapYear(year) ? 1 : 0];
    int64_t days = DaysBeforeYear(year);
    // Months are capped at 12 and day is not checked, so excess days run on into later months;
    // DayNumber(1, 2, 1) is 31.
    for (int32_t m = 1; m < month && m <= 12; ++m)
        days += lengths[m - 1];
    return days + day - 1;
}

int32_t TkelCustomDateTime::YearOf(int64_t local)
{
    // The estimate by the mean Gregorian year (rounded half to even) is never
    // too small and at most one year too large. "DaysBeforeYear(y) > local in
    // days, fractions counting" is "DaysBeforeYear(y) > floor(local in days)".
    int64_t year = static_cast<int64_t>(std::nearbyint(static_cast<double>(local) / kelMSecsPerMeanYear)) + 1;
    // Floor, not truncation, so negative counts fall on the day before.
    int64_t days = FloorDiv(local, kelMSecsPerDay);
    while (year > 1 && DaysBeforeYear(year) > days)
        --year;
    // Counts before the first year report year 1.
    return static_cast<int32_t>(year < 1 ? 1 : year);
}

int32_t TkelCustomDateTime::WeekdayOfDay(int64_t day)
{
    // Day 0, 0001-01-01, is a Monday in the proleptic Gregorian calendar.
    return static_cast<int32_t>(FloorMod(day, 7)) + 1;
}

// Weeks follow the ISO-8601 rule: week 1 is the Monday-to-Sunday week that holds the year's first
// Thursday.
int32_t TkelCustomDateTime::WeekNumberOfDay(int64_t day)
{
    int32_t year = YearOf(WrapMul(day, kelMSecsPerDay));
    int64_t first = DaysBeforeYear(year);
    int32_t a = WeekdayOfDay(first);                     // 1 January
    int32_t b = WeekdayOfDay(DaysBeforeYear(year + 1) - 1);  // 31 December
    // 8 - a is the length of the first partial week, and it counts as week 1 only when 1 January
    // is Monday to Thursday. With 1 January a Monday (a = 1), the 8th gives CeilDiv7(7 - 7 + 1) +
    // 1 = 2.
    int64_t n = CeilDiv7(day - first - (8 - a) + 1) + (a <= 4 ? 1 : 0);
    // A year has 53 weeks only if it starts or ends on a Thursday; otherwise week 53 is week 1 of
    // the next year.
    if (n > 52 && a != 4 && b != 4)
        n = 1;
    // Week 0 is the last week of the year before, found through its 31 December; in year 1 the 0
    // is returned.
    if (n == 0 && year > 1)
        return WeekNumberOfDay(first - 1);
    return static_cast<int32_t>(n);
}

// ---------------------------------------------------------------- TkelCustomDateTime

TkelCompare TkelCustomDateTime::CompareTo(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    // Only instants are compared: the same instant in two time zones compares equal.
    int64_t other = rtl::As<TkelCustomDateTime>(obj)->FDateTimeRepr;
    if (FDateTimeRepr < other)
        return cmpSmaller;
    if (FDateTimeRepr == other)
        return cmpEqual;
    return cmpGreater;
}

int64_t TkelCustomDateTime::GetLocalDateTimeRepr() const
{
    if (!FTimeZone)
        return FDateTimeRepr;
    // The DST shift is looked up at the stored instant, not at the local time.
    int64_t dst = FTimeZone->GetDSTDiff(FDateTimeRepr);
    return WrapAdd(WrapAdd(FDateTimeRepr, FTimeZone->GetGMTDiff()), dst);
}

void TkelCustomDateTime::SetLocalDateTimeRepr(int64_t local)
{
    if (!FTimeZone) {
        FDateTimeRepr = local;
        return;
    }
    // r is the local time minus the standard offset; d1 is the DST shift at r, and d2 is the shift
    // at the instant that shift implies.
    int64_t r = WrapAdd(local, -FTimeZone->GetGMTDiff());
    int64_t d1 = FTimeZone->GetDSTDiff(r);
    int64_t d2 = FTimeZone->GetDSTDiff(WrapAdd(r, -d1));
    // When r and r - d1 fall on different sides of a DST period bound, d1 and d2 differ, and the
    // time is kept without a DST shift.
    FDateTimeRepr = d1 == d2 ? WrapAdd(r, -d1) : r;
}

void TkelCustomDateTime::MoveLocal(int64_t local, int64_t delta)
{
    // Every setter ends here, so the moved local time is resolved against DST again.
    SetLocalDateTimeRepr(WrapAdd(local, delta));
}

int32_t TkelCustomDateTime::GetYear() const
{
    return YearOf(GetLocalDateTimeRepr());
}

int32_t TkelCustomDateTime::GetMonth() const
{
    return SplitDate(GetLocalDateTimeRepr()).month;
}

int32_t TkelCustomDateTime::GetDay() const
{
    return SplitDate(GetLocalDateTimeRepr()).day;
}

int32_t TkelCustomDateTime::GetHour() const
{
    return HourOf(GetLocalDateTimeRepr());
}

int32_t TkelCustomDateTime::GetMinute() const
{
    return MinuteOf(GetLocalDateTimeRepr());
}

int32_t TkelCustomDateTime::GetSecond() const
{
    return SecondOf(GetLocalDateTimeRepr());
}

int32_t TkelCustomDateTime::GetMillisecond() const
{
    return MillisecondOf(GetLocalDateTimeRepr());
}

int32_t TkelCustomDateTime::GetDayOfWeek() const
{
    return WeekdayOfDay(GetLocalDateTimeRepr() / kelMSecsPerDay);
}

int32_t TkelCustomDateTime::GetWeekNumber() const
{
    return WeekNumberOfDay(GetLocalDateTimeRepr() / kelMSecsPerDay);
}

// Each setter reads the local value once and moves it.

void TkelCustomDateTime::SetYear(int32_t year)
{
    int64_t local = GetLocalDateTimeRepr();
    Ymd current = SplitDate(local);
    // From March on, the leap day of the old or the new year lies in between.
    int64_t c = 0;
    // Example: 1 March 2023 set to 2024 moves 365 days, landing on 29 February 2024, and c = 1
    // moves it to 1 March.
    if (current.month > 2) {
        bool wasLeap = IsLeapYear(current.year);
        bool isLeap = IsLeapYear(year);
        if (!wasLeap && isLeap)
            c = 1;
        else if (wasLeap && !isLeap)
            c = -1;
    }
    MoveLocal(local, WrapMul(DaysBeforeYear(year) - DaysBeforeYear(current.year) + c, kelMSecsPerDay));
}

void TkelCustomDateTime::SetMonth(int32_t month)
{
    if (month < 1 || month > 12)
        throw EDTException("The specified month is incorrect.");
    Ymd current = SplitDate(GetLocalDateTimeRepr());
    int32_t length = DaysInMonth(current.year, month);
    // The day is clamped first, so 31 January becomes 28 January and then moves 31 days to 28
    // February; local is read again on the next lines because of this move.
    if (current.day > length)
        SetDay(length);
    const int32_t* lengths = kMonthDays[IsLeapYear(current.year) ? 1 : 0];
    int64_t days = 0;
    // Forward moves add the lengths of the months passed; backward moves subtract them.
    for (int32_t m = current.month; m < month; ++m)
        days += lengths[m - 1];
    for (int32_t m = month; m < current.month; ++m)
        days -= lengths[m - 1];
    MoveLocal(GetLocalDateTimeRepr(), days * kelMSecsPerDay);
}

void TkelCustomDateTime::SetDay(int32_t day)
{
    int64_t local = GetLocalDateTimeRepr();
    Ymd current = SplitDate(local);
    // Only the upper limit is checked, and against the current month.
    if (day > DaysInMonth(current.year, current.month))
        throw EIncorrectDay("The specified day of the month is incorrect.");
    MoveLocal(local, WrapMul(static_cast<int64_t>(day) - current.day, kelMSecsPerDay));
}

void TkelCustomDateTime::SetHour(int32_t hour)
{
    int64_t local = GetLocalDateTimeRepr();
    // The delta is relative to the current hour, so a value above 23 carries forward: SetHour(25)
    // at 10:00 moves 15 hours to 01:00 the next day.
    MoveLocal(local, WrapMul(static_cast<int64_t>(hour) - HourOf(local), kelMSecsPerHour));
}

void TkelCustomDateTime::SetMinute(int32_t minute)
{
    int64_t local = GetLocalDateTimeRepr();
    MoveLocal(local, WrapMul(static_cast<int64_t>(minute) - MinuteOf(local), kelMSecsPerMinute));
}

void TkelCustomDateTime::SetSecond(int32_t second)
{
    int64_t local = GetLocalDateTimeRepr();
    MoveLocal(local, WrapMul(static_cast<int64_t>(second) - SecondOf(local), kelMSecsPerSecond));
}

void TkelCustomDateTime::SetMillisecond(int32_t millisecond)
{
    int64_t local = GetLocalDateTimeRepr();
    MoveLocal(local, static_cast<int64_t>(millisecond) - MillisecondOf(local));
}

void TkelCustomDateTime::SetDayOfWeek(int32_t weekday)
{
    int64_t local = GetLocalDateTimeRepr();
    // The date moves within its Monday-to-Sunday week: from a Thursday, weekday 1 moves back three
    // days.
    MoveLocal(local, WrapMul(static_cast<int64_t>(weekday) - WeekdayOfDay(local / kelMSecsPerDay), kelMSecsPerDay));
}

void TkelCustomDateTime::SetWeekNumber(int32_t week)
{
    int64_t local = GetLocalDateTimeRepr();
    int32_t current = WeekNumberOfDay(local / kelMSecsPerDay);
    // In the first days of January that still belong to week 52 or 53 of the
    // year before, the week asked for is one of the new year: the current week
    // counts as week 0.
    Ymd date = SplitDate(local);
    // At most three January days can still belong to the previous year's week, hence day <= 3.
    bool lateWeek = (current == 52 || current == 53) && date.month == 1 && date.day <= 3 && week <= current;
    int64_t weeks = lateWeek ? week : static_cast<int64_t>(week) - current;
    MoveLocal(local, WrapMul(weeks, kelMSecsPerWeek));
}

void TkelCustomDateTime::Assign(rtl::TDateTime value)
{
    // Date fields are set year, then month, then day, so SetMonth clamps against the new year and
    // SetDay checks against the new month; the time fields follow, each relative to the local
    // value at that point.
    if (value >= 1.0) {
        int year, month, day;
        rtl::DecodeDate(value, year, month, day);
        SetYear(year);
        SetMonth(month);
        SetDay(day);
    } else {
        // The null date of local time: the setters below move relative to
        // the local fields, which would be negative west of Greenwich.
        SetLocalDateTimeRepr(0);
    }
    int hour, minute, second, millisecond;
    rtl::DecodeTime(value, hour, minute, second, millisecond);
    SetHour(hour);
    SetMinute(minute);
    SetSecond(second);
    SetMillisecond(millisecond);
}

// ---------------------------------------------------------------- TkelTimeZone

TkelTimeZone::TkelTimeZone(std::string name, int64_t gmtDiff)
    : FName(std::move(name)), FGMTDiff(gmtDiff)
{
    // Each zone starts with its own DST period set, so GetDSTDiff has a set to consult.
    SetDSTChanges(new TkelDSTPeriodSet());
}

TkelTimeZone::TkelTimeZone(rtl::BareTag)
{
    SetDSTChanges(new TkelDSTPeriodSet());
}

TkelTimeZone::~TkelTimeZone() = default;

// Reference policy for FDSTChanges: acquiring adds an item reference and releasing calls Free.
void TkelTimeZone::OwnedSetRefs::AddRef(TkelDSTPeriodSet* set)
{
    set->_ItemAddRef();
}

void TkelTimeZone::OwnedSetRefs::Release(TkelDSTPeriodSet* set)
{
    set->Free();
}

void TkelTimeZone::SetDSTChanges(TkelDSTPeriodSet* set)
{
    FDSTChanges.Reset(set);
}

int64_t TkelTimeZone::GetDSTDiff(int64_t dateTimeRepr) const
{
    // With no set, there is no DST shift.
    return FDSTChanges ? FDSTChanges->GetDSTDiff(dateTimeRepr) : 0;
}

// ---------------------------------------------------------------- TkelCustomPeriod

TkelCustomPeriod::~TkelCustomPeriod()
{
    // Pairs with the references taken in the bound setters.
    rtl::Free(FLowerBound);
    rtl::Free(FUpperBound);
}

void TkelCustomPeriod::SetLowerBound(TkelCustomDateTime* bound)
{
    // The new bound gains its reference before the old one is freed, so assigning the same bound
    // again does not free it partway through.
    TObjectItemAddRef(bound);
    TkelCustomDateTime* old = FLowerBound;
    FLowerBound = bound;
    rtl::Free(old);
}

void TkelCustomPeriod::SetUpperBound(TkelCustomDateTime* bound)
{
    TObjectItemAddRef(bound);
    TkelCustomDateTime* old = FUpperBound;
    FUpperBound = bound;
    rtl::Free(old);
}

bool TkelCustomPeriod::IsReversed() const
{
    // A period with an open bound is never reversed.
    return FLowerBound && FUpperBound && FUpperBound->GetDateTimeRepr() < FLowerBound->GetDateTimeRepr();
}

void TkelCustomPeriod::SwapBounds()
{
    std::swap(FLowerBound, FUpperBound);
}

TkelCustomPeriod::Ordered TkelCustomPeriod::InOrder() const
{
    if (IsReversed())
        return {FUpperBound, FLowerBound, -1.0};
    // The sign is -1 for reversed periods, which makes every measure built on InOrder negative.
    return {FLowerBound, FUpperBound, 1.0};
}

void TkelCustomPeriod::RequireBounds() const
{
    if (!FLowerBound || !FUpperBound)
        RaiseOpenPeriod();
}

double TkelCustomPeriod::DaysBetween(const TkelCustomDateTime* lower, const TkelCustomDateTime* upper) const
{
    if (!lower || !upper)
        RaiseOpenPeriod();
    // Whole days on both ends count, from the stored instants: two instants on the same day give
    // 1, and days 10 to 12 give 3.
    return static_cast<double>(upper->GetDateTimeRepr() / kelMSecsPerDay - lower->GetDateTimeRepr() / kelMSecsPerDay + 1);
}

double TkelCustomPeriod::GetMilliseconds() const
{
    // An open period measures -1 here and in every unit derived from it, whereas GetDays raises
    // instead.
    if (!FLowerBound || !FUpperBound)
        return -1;
    Ordered p = InOrder();
    // Lower 5000 and upper 2000 are reordered to a difference of 3000, and the sign then gives
    // -3000.
    return p.sign * static_cast<double>(p.upper->GetDateTimeRepr() - p.lower->GetDateTimeRepr());
}

double TkelCustomPeriod::GetSeconds() const
{
    return GetMilliseconds() / kelMSecsPerSecond;
}

double TkelCustomPeriod::GetMinutes() const
{
    return GetMilliseconds() / kelMSecsPerMinute;
}

double TkelCustomPeriod::GetHours() const
{
    return GetMilliseconds() / kelMSecsPerHour;
}

double TkelCustomPeriod::GetDays() const
{
    Ordered p = InOrder();
    return p.sign * DaysBetween(p.lower, p.upper);
}

double TkelCustomPeriod::GetWeeks() const
{
    return GetDays() / 7;
}

double TkelCustomPeriod::GetMonths() const
{
    if (!FLowerBound || !FUpperBound)
        return -1;
    Ordered p = InOrder();
    Ymd lower = SplitDate(p.lower->GetLocalDateTimeRepr());
    Ymd upper = SplitDate(p.upper->GetLocalDateTimeRepr());
    // Fractions are measured in lengths of the lower bound's month.
    double f = TkelCustomDateTime::DaysInMonth(lower.year, lower.month);
    if (lower.year == upper.year && lower.month == upper.month)
        return p.sign * ((upper.day - lower.day + 1) / f);
    // Whole months in between, plus the rest of the lower month and the days of the upper month,
    // both over f. For 10 January to 20 March: 1 + (31 - 10 + 20 + 1) / 31 ≈ 2.35.
    double months = (static_cast<double>(upper.year) - lower.year) * 12 + upper.month - lower.month - 1 +
                    (f - lower.day + upper.day + 1) / f;
    return p.sign * months;
}

double TkelCustomPeriod::GetYears() const
{
    // The payroll's seniority truncates this value: the formula, including the
    // days it subtracts for the years in between, stays exactly as it is.
    if (!FLowerBound || !FUpperBound)
        return -1;
    Ordered p = InOrder();
    Ymd lower = SplitDate(p.lower->GetLocalDateTimeRepr());
    Ymd upper = SplitDate(p.upper->GetLocalDateTimeRepr());
    double days = std::trunc(DaysBetween(p.lower, p.upper));
    if (lower.year == upper.year)
        return p.sign * (days / (TkelCustomDateTime::IsLeapYear(lower.year) ? 366 : 365));
    bool leapDays = (lower.month == 1 && TkelCustomDateTime::IsLeapYear(lower.year)) ||
                    (upper.month > 2 && TkelCustomDateTime::IsLeapYear(upper.year));
    double e = leapDays ? 366 : 365;
    // This counts the days from 1 January of the lower year to 1 January of the year before the
    // upper year.
    double between = static_cast<double>(TkelCustomDateTime::DaysBeforeYear(upper.year - 1) -
                                         TkelCustomDateTime::DaysBeforeYear(lower.year));
    return p.sign * ((static_cast<double>(upper.year) - lower.year - 1) + (days - between) / e);
}

double TkelCustomPeriod::GetDecades() const
{
    return GetYears() / 10;
}

double TkelCustomPeriod::GetCenturies() const
{
    return GetYears() / 100;
}

double TkelCustomPeriod::GetMillennia() const
{
    return GetYears() / 1000;
}

namespace {

// Open lower bounds sort first, open upper bounds last.
TkelCompare CompareBounds(const TkelCustomDateTime* self, const TkelCustomDateTime* other, TkelCompare selfOpen)
{
    if (self && other) {
        int64_t a = self->GetDateTimeRepr();
        int64_t b = other->GetDateTimeRepr();
        return a < b ? cmpSmaller : (a == b ? cmpEqual : cmpGreater);
    }
    // Here the other bound is open: it sorts first for lower bounds and last for upper bounds.
    if (self)
        return selfOpen == cmpSmaller ? cmpGreater : cmpSmaller;
    if (other)
        return selfOpen;
    return cmpEqual;
}

}  // namespace

TkelCompare TkelCustomPeriod::CompareTo(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    const TkelCustomPeriod* other = rtl::As<TkelCustomPeriod>(obj);
    Ordered self = InOrder();
    Ordered that = other->InOrder();
    // Periods are ordered by their normalised lower bounds, and ties go to the upper bounds.
    TkelCompare result = CompareBounds(self.lower, that.lower, cmpSmaller);
    if (result != cmpEqual)
        return result;
    return CompareBounds(self.upper, that.upper, cmpGreater);
}

int32_t TkelCustomPeriod::Overlap(TkelCustomPeriod* other) const
{
    TObjectRefBracket bracket(other);
    constexpr int64_t kMin = INT64_MIN;
    constexpr int64_t kMax = INT64_MAX;
    Ordered self = InOrder();
    Ordered that = other->InOrder();
    // Open bounds become the extreme values, so they compare as earlier or later than any instant.
    int64_t a = self.lower ? self.lower->GetDateTimeRepr() : kMin;
    int64_t b = that.lower ? that.lower->GetDateTimeRepr() : kMin;
    int64_t c = self.upper ? self.upper->GetDateTimeRepr() : kMax;
    int64_t d = that.upper ? that.upper->GetDateTimeRepr() : kMax;
    int32_t result;
    // Codes, where self starts first: 0 when it ends at or after the other's end, 3 when it ends
    // inside the other (touching counts), 4 when it ends before the other starts. For equal
    // starts: 1 when self ends earlier, 2 when the ends match, 0 otherwise. When self starts
    // later: 1 when it ends at or before the other, 5 when it runs past, 6 when the other ends
    // before self starts.
    if (a < b) {
        result = 0;
        if (c < d)
            result = 3;
        if (c < b)
            result = 4;
    } else if (a == b) {
        result = c < d ? 1 : (c == d ? 2 : 0);
    } else {
        result = 1;
        if (d < c)
            result = 5;
        if (d < a)
            result = 6;
    }
    return result;
}

bool TkelCustomPeriod::Includes(const TkelCustomDateTime* moment, bool includeLower, bool includeUpper,
                                bool alwaysNormalise) const
{
    const TkelCustomDateTime* lower = FLowerBound;
    const TkelCustomDateTime* upper = FUpperBound;
    // A reversed period whose upper instant is exactly 0 keeps its order unless alwaysNormalise is
    // set.
    if (IsReversed() && (alwaysNormalise || upper->GetDateTimeRepr() != 0))
        std::swap(lower, upper);
    int64_t m = moment->GetDateTimeRepr();
    // A null bound leaves that side open; the include flags decide whether equality counts.
    if (lower && (lower->GetDateTimeRepr() > m || (lower->GetDateTimeRepr() == m && !includeLower)))
        return false;
    if (upper && (upper->GetDateTimeRepr() < m || (upper->GetDateTimeRepr() == m && !includeUpper)))
        return false;
    return true;
}

// ---------------------------------------------------------------- TkelDSTPeriod

TkelDSTPeriod::TkelDSTPeriod(TkelDSTDateTime* lowerBound, TkelDSTDateTime* upperBound, int64_t dstDiff)
    : FDSTDiff(dstDiff)
{
    // The bounds go through the setters, which take their references.
    SetLowerBound(lowerBound);
    SetUpperBound(upperBound);
}

TkelDSTDateTime* TkelDSTPeriod::GetLowerBound() const
{
    return rtl::As<TkelDSTDateTime>(TkelCustomPeriod::GetLowerBound());
}

TkelDSTDateTime* TkelDSTPeriod::GetUpperBound() const
{
    return rtl::As<TkelDSTDateTime>(TkelCustomPeriod::GetUpperBound());
}

bool TkelDSTPeriod::Includes(int64_t dateTimeRepr) const
{
    RequireBounds();
    // Both ends are included; an open bound raises.
    return TkelCustomPeriod::GetLowerBound()->GetDateTimeRepr() <= dateTimeRepr &&
           dateTimeRepr <= TkelCustomPeriod::GetUpperBound()->GetDateTimeRepr();
}

// ---------------------------------------------------------------- period sets

double TkelCustomPeriodSet::Total(double (TkelCustomPeriod::*measure)() const)
{
    double total = 0;
    // An open period adds -1 for most measures, while days and weeks raise.
    for (int32_t i = 0; i < GetSize(); ++i)
        total += (rtl::As<TkelCustomPeriod>(GetElement(i))->*measure)();
    return total;
}

double TkelCustomPeriodSet::GetTotalMilliseconds() { return Total(&TkelCustomPeriod::GetMilliseconds); }
double TkelCustomPeriodSet::GetTotalSeconds() { return Total(&TkelCustomPeriod::GetSeconds); }
double TkelCustomPeriodSet::GetTotalMinutes() { return Total(&TkelCustomPeriod::GetMinutes); }
double TkelCustomPeriodSet::GetTotalHours() { return Total(&TkelCustomPeriod::GetHours); }
double TkelCustomPeriodSet::GetTotalDays() { return Total(&TkelCustomPeriod::GetDays); }
double TkelCustomPeriodSet::GetTotalWeeks() { return Total(&TkelCustomPeriod::GetWeeks); }
double TkelCustomPeriodSet::GetTotalMonths() { return Total(&TkelCustomPeriod::GetMonths); }
double TkelCustomPeriodSet::GetTotalYears() { return Total(&TkelCustomPeriod::GetYears); }
double TkelCustomPeriodSet::GetTotalDecades() { return Total(&TkelCustomPeriod::GetDecades); }
double TkelCustomPeriodSet::GetTotalCenturies() { return Total(&TkelCustomPeriod::GetCenturies); }
double TkelCustomPeriodSet::GetTotalMillennia() { return Total(&TkelCustomPeriod::GetMillennia); }

int64_t TkelDSTPeriodSet::GetDSTDiff(int64_t dateTimeRepr)
{
    // Local time asks this on every field access: the elements are read in
    // place and the period test is spelt out here.
    for (int32_t i = 0; i < FSize; ++i) {
        TkelDSTPeriod* period = rtl::Query<TkelDSTPeriod>(FElements[i]);
        if (!period)
            rtl::RaiseInvalidCast();
        const TkelCustomDateTime* lower = period->TkelCustomPeriod::GetLowerBound();
        const TkelCustomDateTime* upper = period->TkelCustomPeriod::GetUpperBound();
        if (!lower || !upper)
            RaiseOpenPeriod();
        if (lower->GetDateTimeRepr() <= dateTimeRepr && dateTimeRepr <= upper->GetDateTimeRepr())
            return period->GetDSTDiff();
    }
    return 0;
}
