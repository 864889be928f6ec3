// Dates, date periods and sets of date periods.
#pragma once

#include "kelCustomDateTime.h"

#include <cstdint>

class TkelDatePeriodSet;

// A date, meant to be held at 00:00. Published: DateTimeRepr.
//
// The constructor without arguments takes today's local date through the
// virtual SetToNow, which runs in AfterConstruction: create such dates with
// rtl::New<TkelDate>() (a plain `new` leaves the null date).
class TkelDate : public TkelCustomDateTime {
    RTL_DECLARE_CLASS(TkelDate)
    RTL_NEW_ONLY
public:
    TkelDate();                   // today (through rtl::New)
    explicit TkelDate(rtl::BareTag) {}  // the null date
    TkelDate(int32_t year, int32_t month, int32_t day);
    explicit TkelDate(const TkelDate* date);  // the same count, no zone
    explicit TkelDate(rtl::TDateTime value);

    void AfterConstruction() override;

    // Today's local date (the time of day stays).
    virtual void SetToNow();

    void AddYears(int32_t years);
    // Month arithmetic; the day is cut to the new month's length
    // (31 January plus one month is the last day of February).
    void AddMonths(int32_t months);
    void AddDays(int32_t days);  // on the raw count
    void SubDays(int32_t days);
    // Keeps the own time of day and takes date's days.
    void AssignDate(const TkelDate* date);
    void SetDate(int32_t year, int32_t month, int32_t day);

    // 0 for the null date 0001-01-01; the platform's encoding otherwise.
    rtl::TDateTime AsDateTime() const;

private:
    bool FSetToNowPending = false;
};

// A period between two dates, both ends included. Published: LowerBound,
// UpperBound.
class TkelDatePeriod : public TkelCustomPeriod {
    RTL_DECLARE_CLASS(TkelDatePeriod)
public:
    TkelDatePeriod() = default;
    TkelDatePeriod(TkelDate* lowerBound, TkelDate* upperBound);

    TkelDate* GetLowerBound() const;
    TkelDate* GetUpperBound() const;
    void SetLowerBound(TkelDate* bound) { TkelCustomPeriod::SetLowerBound(bound); }
    void SetUpperBound(TkelDate* bound) { TkelCustomPeriod::SetUpperBound(bound); }

    // AddDays(days) on the upper bound when there is one.
    void ExtendUpperBound(int32_t days);

    // How many days of the period fall on the weekdays in days (bit k for
    // weekday k, so Monday to Friday is 62). Needs both bounds.
    virtual int32_t CountDaysOfWeek(uint8_t days);

    // New sets (owned by the caller) of consecutive parts of days days or
    // months months. What is left at the end is merged into the last part
    // (remainderMode 0), dropped (1) or added as a part of its own (2). Need
    // both bounds and a count of at least 1 (EDTException otherwise).
    TkelDatePeriodSet* SplitByDays(int32_t days, uint8_t remainderMode);
    TkelDatePeriodSet* SplitByMonths(int32_t months, uint8_t remainderMode);

protected:
    // members of days x whole weeks of n days, plus the weekdays in days among
    // the remaining n mod 7 days, walked one day at a time from walker.
    static int32_t CountWeekdays(uint8_t days, int64_t n, TkelDate* walker);

private:
    TkelDatePeriodSet* Split(int32_t count, uint8_t remainderMode, void (*advance)(TkelDate*, int32_t));
};

// A date period ordered by its number first. Published: LowerBound,
// UpperBound, Nr.
class TkelNumberedDatePeriod : public TkelDatePeriod {
    RTL_DECLARE_CLASS(TkelNumberedDatePeriod)
public:
    TkelNumberedDatePeriod() = default;
    explicit TkelNumberedDatePeriod(int32_t nr) : FNr(nr) {}

    int32_t GetNr() const { return FNr; }
    void SetNr(int32_t nr) { FNr = nr; }

    // obj must be a numbered date period (EIncompatibleTypes).
    TkelCompare CompareTo(rtl::TObject* obj) override;

private:
    int32_t FNr = 0;
};

class TkelDatePeriodSet : public TkelCustomPeriodSet {
    RTL_DECLARE_CLASS(TkelDatePeriodSet)
public:
    using TkelCustomPeriodSet::TkelCustomPeriodSet;
};
