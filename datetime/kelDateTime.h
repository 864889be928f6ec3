// Date-times, date-time periods and sets of date-time periods.
#pragma once

#include "kelDate.h"
#include "kelTime.h"

#include <cstdint>

// A date and time of day, local time of its zone (when it has one). Published:
// DateTimeRepr, TimeZone.
//
// It owns a TkelDate and a TkelTime (one item reference each) that GetDate and
// GetTime hand out; bare instances made by readers have them too. The
// constructor that takes only a zone reads the clock through the virtual
// SetToNow in AfterConstruction: create such values with rtl::New.
class TkelDateTime : public TkelDate {
    RTL_DECLARE_CLASS(TkelDateTime)
public:
    explicit TkelDateTime(TkelTimeZone* timeZone);  // now, as local time of the zone (through rtl::New)
    explicit TkelDateTime(rtl::BareTag);             // 0001-01-01 00:00, no zone
    explicit TkelDateTime(const TkelDateTime* dateTime);  // the other's zone and local value
    TkelDateTime(TkelTimeZone* timeZone, rtl::TDateTime value);  // value is local time of the zone
    // Local fields of the zone (nil: no zone).
    TkelDateTime(int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                 uint16_t millisecond, TkelTimeZone* timeZone);
    ~TkelDateTime() override;

    // The computer's local date and time, taken as local time of the zone.
    void SetToNow() override;

    using TkelCustomDateTime::Assign;
    // The other's zone and local value.
    void Assign(const TkelDateTime* dateTime);

    // The owned date, set to this value's local date; the same object every
    // time, not to be freed by the caller.
    TkelDate* GetDate();
    // The owned time, set to this value's local time of day; likewise.
    TkelTime* GetTime();

    bool IsDST() const;

    // Swatch beats (0..999) of the UTC count: the day in 1000 beats from 23:00 UTC.
    int32_t GetSwatchBeats() const;
    void SetSwatchBeats(int32_t beats);

    void AddMilliseconds(int32_t milliseconds);
    void SubMilliseconds(int32_t milliseconds);
    // 00:00:00.000 of the local date.
    void Midnight();

    // Local date (0 for 0001-01-01) and local time of day.
    rtl::TDateTime AsDateTime() const;

private:
    void CreateParts();

    TkelDate* FDate = nullptr;
    TkelTime* FTime = nullptr;
};

// Published: LowerBound, UpperBound (date-times, in the slots of the date
// period's bounds).
class TkelDateTimePeriod : public TkelDatePeriod {
    RTL_DECLARE_CLASS(TkelDateTimePeriod)
public:
    TkelDateTimePeriod() = default;
    TkelDateTimePeriod(TkelDateTime* lowerBound, TkelDateTime* upperBound);

    TkelDateTime* GetLowerBound() const;
    TkelDateTime* GetUpperBound() const;
    void SetLowerBound(TkelDateTime* bound) { TkelCustomPeriod::SetLowerBound(bound); }
    void SetUpperBound(TkelDateTime* bound) { TkelCustomPeriod::SetUpperBound(bound); }

    // As for dates, over ceiling(GetDays) days walked in local time.
    int32_t CountDaysOfWeek(uint8_t days) override;

protected:
    // Fractional days: GetMilliseconds / 86400000 (an open period answers -1 ms).
    double DaysBetween(const TkelCustomDateTime* lower, const TkelCustomDateTime* upper) const override;
};

// A date-time period ordered by its number first. Published: LowerBound,
// UpperBound, Nr.
class TkelNumberedDateTimePeriod : public TkelDateTimePeriod {
    RTL_DECLARE_CLASS(TkelNumberedDateTimePeriod)
public:
    TkelNumberedDateTimePeriod() = default;
    explicit TkelNumberedDateTimePeriod(int32_t nr) : FNr(nr) {}

    int32_t GetNr() const { return FNr; }
    void SetNr(int32_t nr) { FNr = nr; }

    // obj must be a numbered date-time period (EIncompatibleTypes).
    TkelCompare CompareTo(rtl::TObject* obj) override;

private:
    int32_t FNr = 0;
};

class TkelDateTimePeriodSet : public TkelDatePeriodSet {
    RTL_DECLARE_CLASS(TkelDateTimePeriodSet)
public:
    using TkelDatePeriodSet::TkelDatePeriodSet;
};
