/*
 * Implements the date-time, which adds a time zone and a time of day to the date. Also implements
 * its periods, measured in fractional days, and a numbered period ordered by number. Each
 * date-time owns a date part and a time part, created up front, refreshed by GetDate and GetTime
 * on each call and freed with it. Moves on the raw count go through CheckedRepr, while Midnight
 * and Assign work on the local count.
 */
#include "kelDateTime.h"

#include "ClassBuilder.h"
#include "kelDateArithmetic.h"

#include <cmath>

RTL_IMPLEMENT_CLASS(TkelDateTime, TkelDate,
    .Property("TimeZone", &TkelDateTime::GetTimeZone, &TkelDateTime::SetTimeZone))
RTL_IMPLEMENT_CLASS(TkelDateTimePeriod, TkelDatePeriod,
    .Property("LowerBound", &TkelDateTimePeriod::GetLowerBound, &TkelDateTimePeriod::SetLowerBound)
    .Property("UpperBound", &TkelDateTimePeriod::GetUpperBound, &TkelDateTimePeriod::SetUpperBound))
RTL_IMPLEMENT_CLASS(TkelNumberedDateTimePeriod, TkelDateTimePeriod,
    .Property("Nr", &TkelNumberedDateTimePeriod::GetNr, &TkelNumberedDateTimePeriod::SetNr))
RTL_IMPLEMENT_CLASS(TkelDateTimePeriodSet, TkelDatePeriodSet)

// ---------------------------------------------------------------- TkelDateTime

TkelDateTime::TkelDateTime(TkelTimeZone* timeZone)
{
    // Only this constructor runs the TkelDate constructor without arguments. When the object is
    // made through rtl::New, AfterConstruction therefore replaces the local zero with now.
    CreateParts();
    SetTimeZone(timeZone);
    SetLocalDateTimeRepr(0);
}

TkelDateTime::TkelDateTime(rtl::BareTag) : TkelDate(rtl::BareTag{})
{
    CreateParts();
}

TkelDateTime::TkelDateTime(const TkelDateTime* dateTime) : TkelDate(rtl::BareTag{})
{
    CreateParts();
    Assign(dateTime);
}

TkelDateTime::TkelDateTime(TkelTimeZone* timeZone, rtl::TDateTime value) : TkelDate(rtl::BareTag{})
{
    CreateParts();
    SetTimeZone(timeZone);
    SetLocalDateTimeRepr(0);
    Assign(value);
}

TkelDateTime::TkelDateTime(int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                           uint16_t millisecond, TkelTimeZone* timeZone)
    : TkelDate(rtl::BareTag{})
{
    CreateParts();
    SetTimeZone(timeZone);
    SetLocalDateTimeRepr(0);
    SetDate(year, month, day);
    SetHour(hour);
    SetMinute(minute);
    SetSecond(second);
    SetMillisecond(millisecond);
}

TkelDateTime::~TkelDateTime()
{
    rtl::Free(FDate);
    rtl::Free(FTime);
}

void TkelDateTime::CreateParts()
{
    FDate = rtl::New<TkelDate>(rtl::BareTag{});
    // The reference taken here is held until the destructor frees the part.
    FDate->_ItemAddRef();
    FTime = new TkelTime(rtl::BareTag{});
    FTime->_ItemAddRef();
}

void TkelDateTime::SetToNow()
{
    int year, month, day, hour, minute, second, millisecond;
    // One reading of Now feeds both date and time, so the two cannot come from either side of
    // midnight.
    rtl::TDateTime now = rtl::Now();
    rtl::DecodeDate(now, year, month, day);
    rtl::DecodeTime(now, hour, minute, second, millisecond);
    SetYear(year);
    SetMonth(month);
    SetDay(day);
    SetMillisecond(millisecond);
    SetSecond(second);
    SetMinute(minute);
    SetHour(hour);
}

void TkelDateTime::Assign(const TkelDateTime* dateTime)
{
    SetTimeZone(dateTime->GetTimeZone());
    SetLocalDateTimeRepr(dateTime->GetLocalDateTimeRepr());
}

TkelDate* TkelDateTime::GetDate()
{
    // The same owned object is refreshed and returned on each call; the caller does not own it,
    // and a later call overwrites it.
    FDate->SetDate(GetYear(), GetMonth(), GetDay());
    return FDate;
}

TkelTime* TkelDateTime::GetTime()
{
    FTime->SetTime(GetHour(), GetMinute(), GetSecond(), GetMillisecond());
    return FTime;
}

bool TkelDateTime::IsDST() const
{
    TkelTimeZone* zone = GetTimeZone();
    return zone && zone->GetDSTDiff(GetDateTimeRepr()) > 0;
}

int32_t TkelDateTime::GetSwatchBeats() const
{
    // A beat is 86.4 s (86400 ms), counted from the raw day shifted by one hour: a raw 12:00 gives
    // 46,800,000 / 86400 = 541.
    return static_cast<int32_t>(((GetDateTimeRepr() + kelMSecsPerHour) % kelMSecsPerDay) / 86400);
}

void TkelDateTime::SetSwatchBeats(int32_t beats)
{
    int64_t repr = GetDateTimeRepr();
    // This is the inverse: the raw day start plus the beats, less one hour, so 0 beats is 23:00 of
    // the raw day before.
    SetDateTimeRepr(repr - repr % kelMSecsPerDay + static_cast<int64_t>(beats) * 86400 - kelMSecsPerHour);
}

void TkelDateTime::AddMilliseconds(int32_t milliseconds)
{
    SetDateTimeRepr(CheckedRepr(GetDateTimeRepr(), milliseconds));
}

void TkelDateTime::SubMilliseconds(int32_t milliseconds)
{
    // The value is widened before negation so the most negative int32 still negates.
    SetDateTimeRepr(CheckedRepr(GetDateTimeRepr(), -static_cast<int64_t>(milliseconds)));
}

void TkelDateTime::Midnight()
{
    int64_t local = GetLocalDateTimeRepr();
    // Cuts the local count back to the start of its day.
    SetLocalDateTimeRepr(local - local % kelMSecsPerDay);
}

rtl::TDateTime TkelDateTime::AsDateTime() const
{
    rtl::TDateTime date = TkelDate::AsDateTime();
    // Example of the sign rule below: date -1 with time 0.25 gives -1.25.
    rtl::TDateTime time = rtl::EncodeTime(GetHour(), GetMinute(), GetSecond(), GetMillisecond());
    // The platform's convention for days before 1899-12-30: the time of day
    // counts away from zero.
    return date >= 0 ? date + time : date - time;
}

// ---------------------------------------------------------------- TkelDateTimePeriod

TkelDateTimePeriod::TkelDateTimePeriod(TkelDateTime* lowerBound, TkelDateTime* upperBound)
{
    SetLowerBound(lowerBound);
    SetUpperBound(upperBound);
}

TkelDateTime* TkelDateTimePeriod::GetLowerBound() const
{
    return rtl::As<TkelDateTime>(TkelCustomPeriod::GetLowerBound());
}

TkelDateTime* TkelDateTimePeriod::GetUpperBound() const
{
    return rtl::As<TkelDateTime>(TkelCustomPeriod::GetUpperBound());
}

double TkelDateTimePeriod::DaysBetween(const TkelCustomDateTime* lower, const TkelCustomDateTime* upper) const
{
    // A missing bound yields minus one millisecond in days, a length below zero.
    if (!lower || !upper)
        return -1.0 / kelMSecsPerDay;
    // Example: 00:00 to 12:00 the next day is 1.5.
    return static_cast<double>(upper->GetDateTimeRepr() - lower->GetDateTimeRepr()) / kelMSecsPerDay;
}

int32_t TkelDateTimePeriod::CountDaysOfWeek(uint8_t days)
{
    RequireBounds();
    // ceil counts a partly covered day: 1.5 days walks 2.
    int64_t n = static_cast<int64_t>(std::ceil(GetDays()));
    TkelDateTime* walker = rtl::New<TkelDateTime>(GetLowerBound());
    int32_t result = CountWeekdays(days, n, walker);
    walker->Free();
    return result;
}

TkelCompare TkelNumberedDateTimePeriod::CompareTo(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    auto* other = rtl::Query<TkelNumberedDateTimePeriod>(obj);
    if (!other)
        throw EIncompatibleTypes("Invalid typecast: TkelDateTimePeriod object expected.");
    // Equal numbers defer to the base class comparison.
    if (FNr < other->FNr)
        return cmpSmaller;
    if (FNr > other->FNr)
        return cmpGreater;
    return TkelDateTimePeriod::CompareTo(obj);
}
