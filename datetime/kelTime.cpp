/*
 * Implements times of day held on the null date, periods bounded by them, and numbered periods
 * that order first by their number. The RTL_IMPLEMENT_CLASS entries register the published
 * properties (DateTimeRepr, LowerBound and UpperBound, Nr) with their getters and setters.
 * TkelTime sets and reads its fields one by one through the inherited accessors, and AsDateTime
 * encodes them as the platform's fraction of a day.
 */
#include "kelTime.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TkelTime, TkelCustomDateTime,
    .Property("DateTimeRepr", &TkelTime::GetDateTimeRepr, &TkelTime::SetDateTimeRepr))
RTL_IMPLEMENT_CLASS(TkelTimePeriod, TkelCustomPeriod,
    .Property("LowerBound", &TkelTimePeriod::GetLowerBound, &TkelTimePeriod::SetLowerBound)
    .Property("UpperBound", &TkelTimePeriod::GetUpperBound, &TkelTimePeriod::SetUpperBound))
RTL_IMPLEMENT_CLASS(TkelNumberedTimePeriod, TkelTimePeriod,
    .Property("Nr", &TkelNumberedTimePeriod::GetNr, &TkelNumberedTimePeriod::SetNr))
RTL_IMPLEMENT_CLASS(TkelTimePeriodSet, TkelCustomPeriodSet)

// ---------------------------------------------------------------- TkelTime

TkelTime::TkelTime()
{
    SetToNow();  // not virtual: no override to reach
}

TkelTime::TkelTime(rtl::TDateTime value)
{
    Assign(value);
}

void TkelTime::SetToNow()
{
    int hour, minute, second, millisecond;
    // Only the time of day is decoded from the clock's value; the date part of this value is not
    // set here.
    rtl::DecodeTime(rtl::Now(), hour, minute, second, millisecond);
    SetMillisecond(millisecond);
    SetSecond(second);
    SetMinute(minute);
    SetHour(hour);
}

void TkelTime::SetTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
{
    SetHour(hour);
    SetMinute(minute);
    SetSecond(second);
    SetMillisecond(millisecond);
}

rtl::TDateTime TkelTime::AsDateTime() const
{
    // A fraction of a day: 12:00:00.000 gives 0.5, and 06:00 gives 0.25.
    return rtl::EncodeTime(GetHour(), GetMinute(), GetSecond(), GetMillisecond());
}

// ---------------------------------------------------------------- TkelTimePeriod

TkelTimePeriod::TkelTimePeriod(TkelTime* lowerBound, TkelTime* upperBound)
{
    // Set through the typed setters, so only times reach the base's bound slots.
    SetLowerBound(lowerBound);
    SetUpperBound(upperBound);
}

TkelTime* TkelTimePeriod::GetLowerBound() const
{
    // The base hands back its stored bound, and rtl::As returns it as a time.
    return rtl::As<TkelTime>(TkelCustomPeriod::GetLowerBound());
}

TkelTime* TkelTimePeriod::GetUpperBound() const
{
    return rtl::As<TkelTime>(TkelCustomPeriod::GetUpperBound());
}

TkelCompare TkelNumberedTimePeriod::CompareTo(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    // Query yields nil for an object of another class, which ends in EIncompatibleTypes.
    auto* other = rtl::Query<TkelNumberedTimePeriod>(obj);
    if (!other)
        throw EIncompatibleTypes("Invalid typecast: TkelNumberedTimePeriod object expected.");
    // Numbers decide first: Nr 1 sorts before Nr 3 whatever the bounds, and only equal numbers
    // reach the base comparison.
    if (FNr < other->FNr)
        return cmpSmaller;
    if (FNr > other->FNr)
        return cmpGreater;
    return TkelTimePeriod::CompareTo(obj);
}
