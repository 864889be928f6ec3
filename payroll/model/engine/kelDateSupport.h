// Date, date-time and time helpers of the wage engine: periods up to today or
// now, their lengths, and the split of a period after a date.
#pragma once

#include <cstdint>

class TkelDate;
class TkelDatePeriod;
class TkelDatePeriodSet;
class TkelDateTime;
class TkelDateTimePeriod;
class TkelTime;
class TkelTimePeriod;

class TkelDateSupport {
public:
    // A new period (owned by the caller) over copies of the two dates; Upper
    // nil: today. Lower nil leaves the period open below.
    static TkelDatePeriod* CreatePeriod(TkelDate* Lower, TkelDate* Upper);
    // Lengths of CreatePeriod(Lower, Upper): days with both ends included,
    // fractional months and years; the Whole variants are the integer parts.
    static double Days(TkelDate* Lower, TkelDate* Upper);
    static int32_t WholeDays(TkelDate* Lower, TkelDate* Upper);
    static double Months(TkelDate* Lower, TkelDate* Upper);
    static double Years(TkelDate* Lower, TkelDate* Upper);
    static int32_t WholeYears(TkelDate* Lower, TkelDate* Upper);
    // True for 0001-01-01 (and for no date at all).
    static bool IsNullDate(TkelDate* Date);

    // Nil when Date lies outside Period (bounds included). Otherwise a new set
    // (owned by the caller) of the part from Period's lower bound to Date and
    // the parts of Days days (Months months) from the day after Date to the
    // upper bound, split with RemainderMode (0 merge, 1 drop, 2 keep the rest).
    // When Date is the upper bound the set holds the first part only.
    static TkelDatePeriodSet* SplitByDaysAfter(TkelDatePeriod* Period, int32_t Days, TkelDate* Date,
                                               uint8_t RemainderMode);
    static TkelDatePeriodSet* SplitByMonthsAfter(TkelDatePeriod* Period, int32_t Months, TkelDate* Date,
                                                 uint8_t RemainderMode);

private:
    static TkelDatePeriodSet* SplitAfter(TkelDatePeriod* Period, TkelDate* Date,
                                         TkelDatePeriodSet* (*Split)(TkelDatePeriod*, int32_t, uint8_t),
                                         int32_t Count, uint8_t RemainderMode);
};

class TkelDatePeriodSupport {
public:
    // Moves the lower bound up to Lower when Lower lies after it and the upper
    // bound down to Upper when Upper lies before it (copies of the dates; an
    // open bound counts as the farthest date, a nil argument as no limit).
    // True when a bound changed.
    static bool RestrictPeriod(TkelDatePeriod* Period, TkelDate* Lower, TkelDate* Upper);
};

class TkelDateTimeSupport {
public:
    // A new period over copies of the two values; Upper nil: now.
    static TkelDateTimePeriod* CreatePeriod(TkelDateTime* Lower, TkelDateTime* Upper);
};

class TkelTimeSupport {
public:
    // A new period over copies of the two times; Upper nil: the current time.
    static TkelTimePeriod* CreatePeriod(TkelTime* Lower, TkelTime* Upper);
    // The length of CreatePeriod(Lower, Upper) in minutes.
    static double Minutes(TkelTime* Lower, TkelTime* Upper);
    // 00:00:00.000.
    static bool IsMidnight(TkelTime* Time);
};
