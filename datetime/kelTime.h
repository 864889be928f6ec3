// Times of day, time periods and sets of time periods.
#pragma once

#include "kelCustomDateTime.h"

#include <cstdint>

// A time of day on the null date. Published: DateTimeRepr.
class TkelTime : public TkelCustomDateTime {
    RTL_DECLARE_CLASS(TkelTime)
public:
    TkelTime();  // the computer's local time of day
    explicit TkelTime(rtl::BareTag) {}  // 00:00:00.000
    explicit TkelTime(rtl::TDateTime value);

    // The computer's local time of day (the date part stays).
    void SetToNow();
    void SetTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);

    // The platform's encoding of the time of day: a pure fraction.
    rtl::TDateTime AsDateTime() const;
};

// Published: LowerBound, UpperBound.
class TkelTimePeriod : public TkelCustomPeriod {
    RTL_DECLARE_CLASS(TkelTimePeriod)
public:
    TkelTimePeriod() = default;
    TkelTimePeriod(TkelTime* lowerBound, TkelTime* upperBound);

    TkelTime* GetLowerBound() const;
    TkelTime* GetUpperBound() const;
    void SetLowerBound(TkelTime* bound) { TkelCustomPeriod::SetLowerBound(bound); }
    void SetUpperBound(TkelTime* bound) { TkelCustomPeriod::SetUpperBound(bound); }
};

// A time period ordered by its number first. Published: LowerBound,
// UpperBound, Nr.
class TkelNumberedTimePeriod : public TkelTimePeriod {
    RTL_DECLARE_CLASS(TkelNumberedTimePeriod)
public:
    TkelNumberedTimePeriod() = default;
    explicit TkelNumberedTimePeriod(int32_t nr) : FNr(nr) {}

    int32_t GetNr() const { return FNr; }
    void SetNr(int32_t nr) { FNr = nr; }

    // obj must be a numbered time period (EIncompatibleTypes).
    TkelCompare CompareTo(rtl::TObject* obj) override;

private:
    int32_t FNr = 0;
};

class TkelTimePeriodSet : public TkelCustomPeriodSet {
    RTL_DECLARE_CLASS(TkelTimePeriodSet)
public:
    using TkelCustomPeriodSet::TkelCustomPeriodSet;
};
