// Date and time values, time zones, periods and daylight-saving periods.
//
// Representation: an instant is one signed 64-bit count of milliseconds since
// 0001-01-01 00:00:00.000 of the proleptic Gregorian calendar (the Gregorian
// rules extended backwards to year 1; 0001-01-01 is a Monday). The same count
// holds dates (at 00:00), times of day (on the null date 0001-01-01), date-times
// and daylight-saving bounds. A value with a time zone holds UTC, and every field
// read or set is local time of that zone; a value without a zone is taken as it
// stands. Fields are computed from the count on every access, with no platform
// calendar functions: the year comes from the mean Gregorian year (365.2425
// days) with at most one correction step. Weekdays run 1 (Monday) to 7
// (Sunday); weeks follow ISO 8601. Counts before 0001-01-01 are not supported
// by the field getters.
//
// A period has a lower and an upper bound (nil = open) and measures its length
// in eleven units; a period holds one item reference on each bound.
#pragma once

#include "DateUtils.h"
#include "kelSets.h"

#include <cstdint>
#include <string>

constexpr int64_t kelMSecsPerSecond = 1000;
constexpr int64_t kelMSecsPerMinute = 60000;
constexpr int64_t kelMSecsPerHour = 3600000;
constexpr int64_t kelMSecsPerDay = 86400000;
constexpr int64_t kelMSecsPerWeek = 604800000;
constexpr int64_t kelMSecsPerMeanYear = 31556952000;  // 365.2425 days

class EDTException : public rtl::Exception {
    RTL_DECLARE_CLASS(EDTException)
public:
    using rtl::Exception::Exception;
};
RTL_DECLARE_EXCEPTION(EIncorrectFormat, EDTException)
RTL_DECLARE_EXCEPTION(EIncompatibleTypes, EDTException)
RTL_DECLARE_EXCEPTION(EIncorrectDay, EDTException)

// A year, and a weekday (1 = Monday .. 7 = Sunday), as the payroll model passes them.
using TkelYear = int32_t;
using TkelDay = int32_t;

class TkelTimeZone;
class TkelDSTPeriodSet;

// ---------------------------------------------------------------- values

// Published (in descendants): DateTimeRepr. A new value is 0001-01-01 00:00 UTC
// without zone. The zone is not owned and holds no item reference: it must
// outlive every value that refers to it.
class TkelCustomDateTime : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TkelCustomDateTime)
public:
    TkelCustomDateTime() = default;

    // Orders by DateTimeRepr (UTC instants), whatever the classes.
    TkelCompare CompareTo(rtl::TObject* obj) override;

    int64_t GetDateTimeRepr() const { return FDateTimeRepr; }
    void SetDateTimeRepr(int64_t value) { FDateTimeRepr = value; }
    TkelTimeZone* GetTimeZone() const { return FTimeZone; }
    void SetTimeZone(TkelTimeZone* zone) { FTimeZone = zone; }

    // Local time of the zone (UTC + GMTDiff + the daylight-saving difference in
    // force); without zone the count itself.
    int64_t GetLocalDateTimeRepr() const;
    // A local time that falls into a switch-over is taken as standard time.
    void SetLocalDateTimeRepr(int64_t local);

    // Fields of the local value.
    int32_t GetYear() const;
    int32_t GetMonth() const;
    int32_t GetDay() const;
    int32_t GetHour() const;
    int32_t GetMinute() const;
    int32_t GetSecond() const;
    int32_t GetMillisecond() const;
    int32_t GetDayOfWeek() const;
    int32_t GetWeekNumber() const;

    // Each setter moves the local value relative to the current field, so every
    // other field stays as it was. Only SetDay and SetMonth check their argument.
    void SetYear(int32_t year);
    void SetMonth(int32_t month);  // EDTException outside 1..12
    void SetDay(int32_t day);      // EIncorrectDay beyond the month's length
    void SetHour(int32_t hour);
    void SetMinute(int32_t minute);
    void SetSecond(int32_t second);
    void SetMillisecond(int32_t millisecond);
    void SetDayOfWeek(int32_t weekday);
    void SetWeekNumber(int32_t week);

    // Date and time of day from the platform's TDateTime; any value below 1.0
    // (up to 1899-12-31) gives the null date with the value's time of day.
    void Assign(rtl::TDateTime value);

    // Calendar arithmetic on the proleptic Gregorian calendar.
    static int64_t DaysBeforeYear(int64_t year);  // days from 0001-01-01 to 1 January of year
    static bool IsLeapYear(int64_t year);
    static int32_t DaysInMonth(int64_t year, int32_t month);  // 0 for a month outside 1..12
    // Days from 0001-01-01 to the date (month 1..12, day not checked).
    static int64_t DayNumber(int64_t year, int32_t month, int32_t day);
    // The fields of a local count (days, weekday and ISO week included).
    static int32_t YearOf(int64_t local);
    static int32_t WeekdayOfDay(int64_t day);     // day = days since 0001-01-01
    static int32_t WeekNumberOfDay(int64_t day);  // ISO 8601

protected:
    // Sets the local value to local + delta milliseconds.
    void MoveLocal(int64_t local, int64_t delta);

private:
    int64_t FDateTimeRepr = 0;
    TkelTimeZone* FTimeZone = nullptr;
};

// The bound of a daylight-saving period: always a UTC instant, never zoned.
// Published: DateTimeRepr.
class TkelDSTDateTime : public TkelCustomDateTime {
    RTL_DECLARE_CLASS(TkelDSTDateTime)
public:
    TkelDSTDateTime() = default;
    explicit TkelDSTDateTime(int64_t dateTimeRepr) { SetDateTimeRepr(dateTimeRepr); }
};

// A named zone: GMTDiff milliseconds are added to UTC for standard local time
// (negative west of Greenwich); DSTChanges (owned) holds its daylight-saving
// periods. Zones are ordered by name. Published: Name, GMTDiff, DSTChanges.
class TkelTimeZone : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelTimeZone)
public:
    TkelTimeZone(std::string name, int64_t gmtDiff);
    explicit TkelTimeZone(rtl::BareTag);  // no name, 0, an empty DSTChanges
    ~TkelTimeZone() override;

    std::string GetName() override { return FName; }
    void SetName(const std::string& name) { FName = name; }
    int64_t GetGMTDiff() const { return FGMTDiff; }
    void SetGMTDiff(int64_t gmtDiff) { FGMTDiff = gmtDiff; }
    TkelDSTPeriodSet* GetDSTChanges() const { return FDSTChanges.Get(); }
    // Takes over set (one item reference) and drops the previous set.
    void SetDSTChanges(TkelDSTPeriodSet* set);
    // The daylight-saving difference in force at a UTC instant (0 without a set).
    int64_t GetDSTDiff(int64_t dateTimeRepr) const;

private:
    // The zone owns its set: one item reference, given back with Free, which
    // also destroys a set whose counting is off (as a stream may make it).
    struct OwnedSetRefs {
        static void AddRef(TkelDSTPeriodSet* set);
        static void Release(TkelDSTPeriodSet* set);
    };

    std::string FName;
    int64_t FGMTDiff = 0;
    rtl::ItemRef<TkelDSTPeriodSet, OwnedSetRefs> FDSTChanges;
};

// ---------------------------------------------------------------- periods

// Bounds are values of this family, nil meaning open. A period is reversed when
// both bounds are set and the upper one lies before the lower one; measures,
// CompareTo and Overlap work on the period with its bounds in order, and the
// measures of a reversed period are negated.
class TkelCustomPeriod : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TkelCustomPeriod)
public:
    TkelCustomPeriod() = default;
    ~TkelCustomPeriod() override;  // drops the references on both bounds

    TkelCustomDateTime* GetLowerBound() const { return FLowerBound; }
    TkelCustomDateTime* GetUpperBound() const { return FUpperBound; }

    bool IsReversed() const;
    void SwapBounds();

    // Lengths. GetMilliseconds, GetMonths and GetYears answer -1 for an open
    // period; the day-based measures of date and time periods need both bounds
    // (EDTException otherwise).
    double GetMilliseconds() const;
    double GetSeconds() const;
    double GetMinutes() const;
    double GetHours() const;
    double GetDays() const;
    double GetWeeks() const;
    double GetMonths() const;
    double GetYears() const;
    double GetDecades() const;
    double GetCenturies() const;
    double GetMillennia() const;

    // Lower bounds first (open sorts first), then upper bounds (open sorts
    // last). obj must be a period (EInvalidCast).
    TkelCompare CompareTo(rtl::TObject* obj) override;

    // How this period lies against other, bounds included, open bounds taken as
    // the smallest and largest instants: 0 contains other, 1 lies inside it,
    // 2 equal, 3 starts before and ends inside it, 4 ends before it starts,
    // 5 starts inside and ends after it, 6 starts after it ends.
    int32_t Overlap(TkelCustomPeriod* other) const;

    // Whether moment lies within the set bounds. A reversed period is taken in
    // order first; when alwaysNormalise is false, only when its upper bound is
    // not the null date.
    bool Includes(const TkelCustomDateTime* moment, bool includeLower, bool includeUpper,
                  bool alwaysNormalise) const;

protected:
    // Item reference on the new bound first, then the old one is dropped.
    void SetLowerBound(TkelCustomDateTime* bound);
    void SetUpperBound(TkelCustomDateTime* bound);

    // Days between two ordered bounds: whole days with both ends included
    // (EDTException when a bound is open); date-time periods override with
    // fractional days.
    virtual double DaysBetween(const TkelCustomDateTime* lower, const TkelCustomDateTime* upper) const;
    // Raises EDTException for an open period.
    void RequireBounds() const;

private:
    struct Ordered {
        const TkelCustomDateTime* lower;
        const TkelCustomDateTime* upper;
        double sign;
    };
    Ordered InOrder() const;

    TkelCustomDateTime* FLowerBound = nullptr;
    TkelCustomDateTime* FUpperBound = nullptr;
};

// A daylight-saving period: DSTDiff milliseconds are added to local time while
// it is in force. Published: LowerBound, UpperBound, DSTDiff.
class TkelDSTPeriod : public TkelCustomPeriod {
    RTL_DECLARE_CLASS(TkelDSTPeriod)
public:
    TkelDSTPeriod() = default;
    TkelDSTPeriod(TkelDSTDateTime* lowerBound, TkelDSTDateTime* upperBound, int64_t dstDiff);

    TkelDSTDateTime* GetLowerBound() const;
    TkelDSTDateTime* GetUpperBound() const;
    void SetLowerBound(TkelDSTDateTime* bound) { TkelCustomPeriod::SetLowerBound(bound); }
    void SetUpperBound(TkelDSTDateTime* bound) { TkelCustomPeriod::SetUpperBound(bound); }
    TkelDSTDateTime* GetDSTLowerBound() const { return GetLowerBound(); }
    TkelDSTDateTime* GetDSTUpperBound() const { return GetUpperBound(); }
    int64_t GetDSTDiff() const { return FDSTDiff; }
    void SetDSTDiff(int64_t dstDiff) { FDSTDiff = dstDiff; }

    using TkelCustomPeriod::Includes;
    // lower <= instant <= upper; both bounds are required (EDTException).
    bool Includes(int64_t dateTimeRepr) const;

private:
    int64_t FDSTDiff = 0;
};

// ---------------------------------------------------------------- period sets

// Periods sorted by CompareTo without duplicates; the totals sum one measure
// over all members in set order (0 for an empty set).
class TkelCustomPeriodSet : public TkelOrderedSet {
    RTL_DECLARE_CLASS(TkelCustomPeriodSet)
public:
    using TkelOrderedSet::TkelOrderedSet;

    virtual double GetTotalMilliseconds();
    virtual double GetTotalSeconds();
    virtual double GetTotalMinutes();
    virtual double GetTotalHours();
    virtual double GetTotalDays();
    virtual double GetTotalWeeks();
    virtual double GetTotalMonths();
    virtual double GetTotalYears();
    virtual double GetTotalDecades();
    virtual double GetTotalCenturies();
    virtual double GetTotalMillennia();

private:
    double Total(double (TkelCustomPeriod::*measure)() const);
};

class TkelDSTPeriodSet : public TkelCustomPeriodSet {
    RTL_DECLARE_CLASS(TkelDSTPeriodSet)
public:
    using TkelCustomPeriodSet::TkelCustomPeriodSet;

    // The DSTDiff of the first member, in set order, that includes the
    // instant; 0 when none does.
    int64_t GetDSTDiff(int64_t dateTimeRepr);
};
