/*
 * Implements the helpers declared in kelDateSupport.h by building periods over copies of the
 * caller's dates and times, so the caller keeps ownership of what it passed in. Days, Months and
 * Years each build a temporary period through CreatePeriod and read one measure from it, and the
 * Whole variants truncate those. SplitAfter serves both the day and the month split, taking the
 * unit as a function pointer. RestrictPeriod and the date-time and time CreatePeriod variants
 * store copies in the same way.
 */
#include "kelDateSupport.h"

#include "DateUtils.h"
#include "Handles.h"
#include "kelDate.h"
#include "kelDateTime.h"
#include "kelTime.h"

#include <cmath>

namespace {

// A nil date stays nil, so the bound built from it stays open.
TkelDate* CopyDate(TkelDate* Date)
{
    return Date ? rtl::New<TkelDate>(Date) : nullptr;
}

// A nil date becomes a default-constructed TkelDate, which the tests show reads as today's date
// from the clock.
TkelDate* CopyOrToday(TkelDate* Date)
{
    return Date ? rtl::New<TkelDate>(Date) : rtl::New<TkelDate>();
}

// Copies through the bare constructor and the raw date-time value; Time must not be nil, which
// both callers check first.
TkelTime* CopyTime(TkelTime* Time)
{
    auto* copy = new TkelTime(rtl::BareTag{});
    copy->SetDateTimeRepr(Time->GetDateTimeRepr());
    return copy;
}

// The period lives only for this call and is freed on return, and also when measure throws.
template <class Measure>
double Measured(TkelDate* Lower, TkelDate* Upper, Measure measure)
{
    rtl::Owned<TkelDatePeriod> period(TkelDateSupport::CreatePeriod(Lower, Upper));
    return measure(period.Get());
}

// Adapter with the signature SplitAfter takes, so one routine splits by days or by months.
TkelDatePeriodSet* SplitDays(TkelDatePeriod* Period, int32_t Count, uint8_t Mode)
{
    return Period->SplitByDays(Count, Mode);
}

TkelDatePeriodSet* SplitMonths(TkelDatePeriod* Period, int32_t Count, uint8_t Mode)
{
    return Period->SplitByMonths(Count, Mode);
}

}  // namespace

// ---------------------------------------------------------------- dates

TkelDatePeriod* TkelDateSupport::CreatePeriod(TkelDate* Lower, TkelDate* Upper)
{
    // Both copies pass to the new period, and the period passes to the caller.
    return new TkelDatePeriod(CopyDate(Lower), CopyOrToday(Upper));
}

double TkelDateSupport::Days(TkelDate* Lower, TkelDate* Upper)
{
    return Measured(Lower, Upper, [](TkelDatePeriod* p) { return p->GetDays(); });
}

int32_t TkelDateSupport::WholeDays(TkelDate* Lower, TkelDate* Upper)
{
    // std::trunc rounds toward zero, so 31.0 gives 31 and a negative length such as -1.5 gives -1,
    // not -2.
    return static_cast<int32_t>(std::trunc(Days(Lower, Upper)));
}

double TkelDateSupport::Months(TkelDate* Lower, TkelDate* Upper)
{
    return Measured(Lower, Upper, [](TkelDatePeriod* p) { return p->GetMonths(); });
}

double TkelDateSupport::Years(TkelDate* Lower, TkelDate* Upper)
{
    return Measured(Lower, Upper, [](TkelDatePeriod* p) { return p->GetYears(); });
}

int32_t TkelDateSupport::WholeYears(TkelDate* Lower, TkelDate* Upper)
{
    // For 2012-01-01..2012-12-31, Years is about 1 and this answers 1.
    return static_cast<int32_t>(std::trunc(Years(Lower, Upper)));
}

bool TkelDateSupport::IsNullDate(TkelDate* Date)
{
    // A nil date counts as null too, so callers need no separate nil check.
    return !Date || (Date->GetYear() == 1 && Date->GetMonth() == 1 && Date->GetDay() == 1);
}

TkelDatePeriodSet* TkelDateSupport::SplitByDaysAfter(TkelDatePeriod* Period, int32_t Days, TkelDate* Date,
                                                     uint8_t RemainderMode)
{
    return SplitAfter(Period, Date, SplitDays, Days, RemainderMode);
}

TkelDatePeriodSet* TkelDateSupport::SplitByMonthsAfter(TkelDatePeriod* Period, int32_t Months, TkelDate* Date,
                                                       uint8_t RemainderMode)
{
    return SplitAfter(Period, Date, SplitMonths, Months, RemainderMode);
}

TkelDatePeriodSet* TkelDateSupport::SplitAfter(TkelDatePeriod* Period, TkelDate* Date,
                                               TkelDatePeriodSet* (*Split)(TkelDatePeriod*, int32_t, uint8_t),
                                               int32_t Count, uint8_t RemainderMode)
{
    // A nil Date, or one outside Period, answers nil before anything is allocated.
    if (!Date || !Period->Includes(Date, true, true, true))
        return nullptr;
    // Owned, so an exception from Split or Add frees the parts made so far.
    rtl::Owned<TkelDatePeriodSet> parts;
    TkelDate* upper = Period->GetUpperBound();
    // There is a rest to split only when Date lies strictly before a closed upper bound; when Date
    // is the upper bound, or the upper bound is open, the set gets the first part only.
    if (upper && Date->CompareTo(upper) == cmpSmaller) {
        // Example: January with Date 01-12 gives the rest 01-13..01-31; by 7 days with mode 0 that
        // is 01-13..01-19 and 01-20..01-31, the 5 days left over merged into the last part.
        TkelDate* dayAfter = rtl::New<TkelDate>(Date);
        dayAfter->AddDays(1);
        // rest owns dayAfter and the copy of upper and is freed on return; only the set that Split
        // answers is kept.
        rtl::Owned<TkelDatePeriod> rest(new TkelDatePeriod(dayAfter, CopyDate(upper)));
        parts.Reset(Split(rest.Get(), Count, RemainderMode));
    } else {
        parts.Reset(new TkelDatePeriodSet());
    }
    // Added after the split parts, yet Parts in the tests lists it first, so the set's iteration
    // order does not follow the order of Add.
    parts->Add(new TkelDatePeriod(CopyDate(Period->GetLowerBound()), CopyDate(Date)));
    // Ownership passes to the caller.
    return parts.Release();
}

bool TkelDatePeriodSupport::RestrictPeriod(TkelDatePeriod* Period, TkelDate* Lower, TkelDate* Upper)
{
    bool changed = false;
    TkelDate* lowerBound = Period->GetLowerBound();
    // An open lower bound counts as the earliest date, so any Lower closes it; a Lower equal to
    // the bound is not greater, so it neither changes the bound nor counts as a change.
    if (Lower && (!lowerBound || Lower->CompareTo(lowerBound) == cmpGreater)) {
        Period->SetLowerBound(CopyDate(Lower));
        changed = true;
    }
    TkelDate* upperBound = Period->GetUpperBound();
    // Example: 01-01..01-31 with Upper 01-20 becomes 01-01..01-20; with Upper 01-31 nothing
    // changes and the result stays false.
    if (Upper && (!upperBound || Upper->CompareTo(upperBound) == cmpSmaller)) {
        Period->SetUpperBound(CopyDate(Upper));
        changed = true;
    }
    return changed;
}

// ---------------------------------------------------------------- date-times and times

TkelDateTimePeriod* TkelDateTimeSupport::CreatePeriod(TkelDateTime* Lower, TkelDateTime* Upper)
{
    TkelDateTime* lower = Lower ? rtl::New<TkelDateTime>(Lower) : nullptr;
    // A nil Upper becomes a date-time with no time zone, which the tests show is the clock's
    // current time.
    TkelDateTime* upper = Upper ? rtl::New<TkelDateTime>(Upper) : rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr));
    return new TkelDateTimePeriod(lower, upper);
}

TkelTimePeriod* TkelTimeSupport::CreatePeriod(TkelTime* Lower, TkelTime* Upper)
{
    // A nil Lower leaves the period open below.
    TkelTime* lower = Lower ? CopyTime(Lower) : nullptr;
    // A nil Upper becomes a default-constructed time, the current time: from 09:00 with the clock
    // at 10:00 the period is 60 minutes.
    TkelTime* upper = Upper ? CopyTime(Upper) : new TkelTime();
    return new TkelTimePeriod(lower, upper);
}

double TkelTimeSupport::Minutes(TkelTime* Lower, TkelTime* Upper)
{
    // Owned frees the temporary period after its minutes are read.
    rtl::Owned<TkelTimePeriod> period(CreatePeriod(Lower, Upper));
    return period->GetMinutes();
}

bool TkelTimeSupport::IsMidnight(TkelTime* Time)
{
    // Time must not be nil; every field down to the millisecond must be zero, so 00:00:00.001 is
    // not midnight.
    return Time->GetHour() == 0 && Time->GetMinute() == 0 && Time->GetSecond() == 0 && Time->GetMillisecond() == 0;
}
