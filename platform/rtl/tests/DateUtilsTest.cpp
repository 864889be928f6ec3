/*
 * Tests the rtl date and time routines. These cover how TDateTime values are encoded and decoded
 * as whole days counted from 1899-12-30 plus a day fraction, which parts are accepted, the weekday
 * and leap-year helpers, and clock reads through an installable IClock. They also cover
 * FormatDateTime and the StrTo parsers, which follow the global FormatSettings. Each fixture test
 * starts with default FormatSettings and a FakeClock installed by a TClockOverride member, so Now,
 * Date and the counters return values the test sets. The system-clock test instead passes nullptr
 * to SetClock and puts the previous clock back at its end. Parts and Decode turn a TDateTime into
 * components that EXPECT_EQ can compare and print.
 */
#include "DateUtils.h"
#include "Exceptions.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

using namespace rtl;

namespace {

// A clock whose readings the test sets.
class FakeClock : public IClock {
public:
    // Local reading returned by Now; zero until a test or SetUp assigns it.
    TDateTime local = 0;
    TDateTime utc = 0;
    int64_t counter = 0;

    TDateTime Now() override { return local; }
    TDateTime NowUTC() override { return utc; }
    // Returned unchanged by QueryPerformanceCounter through the installed clock.
    int64_t PerformanceCounter() override { return counter; }
    // Fixed at 1000; ClockReadsTheInstalledClock expects exactly this back from
    // QueryPerformanceFrequency.
    int64_t PerformanceFrequency() override { return 1000; }
};

class DateUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FormatSettings is a global that several tests change, so each test starts from a fresh
        // default.
        FormatSettings = TFormatSettings();
        // Any fixture test that reads Now without setting the clock sees 2024-03-05 14:07:09.045.
        clock.local = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    }
    // Resetting again on the way out also leaves defaults for the non-fixture tests that may run
    // next.
    void TearDown() override { FormatSettings = TFormatSettings(); }

    FakeClock clock;
    // Declared after clock, so clock is built before the override installs it and still exists
    // while the override is torn down, since members are destroyed in reverse order.
    TClockOverride useClock{clock};
};

// Returns the message of an EConvertError thrown by f. Any other exception propagates. If nothing
// is thrown, the sentinel text makes the expected-message comparison fail.
template <class F>
std::string ConvertErrorOf(F&& f)
{
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return "(no EConvertError)";
}

struct Parts {
    int year, month, day, hour, min, sec, msec;
};

// Splits a value with DecodeDateTime so that whole-moment comparisons fit in one EXPECT_EQ.
Parts Decode(TDateTime value)
{
    Parts p{};
    DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.min, p.sec, p.msec);
    return p;
}

// Required by EXPECT_EQ on Parts; every field must match.
bool operator==(const Parts& a, const Parts& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.min == b.min &&
           a.sec == b.sec && a.msec == b.msec;
}

// Lets gtest print a failing Parts as y-m-d h:n:s.ms instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Parts& p)
{
    return os << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.min << ':' << p.sec << '.'
              << p.msec;
}

TEST_F(DateUtilsTest, KnownDayNumbers)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    // Day 0 is 1899-12-30, so 1900-01-01 lies two days later.
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
    // A time is its share of a day: 6 h / 24 h = 0.25.
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(UnixDateDelta, EncodeDate(1970, 1, 1));
}

// Every day of years 1..9999 against the standard library's proleptic calendar.
TEST_F(DateUtilsTest, EveryDayDecodesLikeTheStandardCalendar)
{
    using namespace std::chrono;
    // Day number 0, so base + days(n) is the calendar date of day n.
    const sys_days base = sys_days(year(1899) / December / 30);
    // The range runs from the day number of 0001-01-01 to that of 9999-12-31, as checked in
    // KnownDayNumbers.
    for (int n = -693593; n <= 2958465; ++n) {
        year_month_day ymd(base + days(n));
        int y, m, d;
        DecodeDate(n, y, m, d);
        if (y != int(ymd.year()) || m != int(unsigned(ymd.month())) || d != int(unsigned(ymd.day())))
            FAIL() << "day " << n << " decoded as " << y << '-' << m << '-' << d;
        // c_encoding gives Sunday 0 .. Saturday 6; adding 1 gives DayOfWeek's Sunday 1 .. Saturday
        // 7.
        int wd = int(weekday(base + days(n)).c_encoding()) + 1;  // Sunday = 1
        if (DayOfWeek(n) != wd)
            FAIL() << "day " << n << " weekday " << DayOfWeek(n);
        TDateTime encoded;
        // Round trip: each decoded date must encode back to the same day number.
        if (!TryEncodeDate(y, m, d, encoded) || encoded != n)
            FAIL() << "day " << n << " encodes as " << encoded;
    }
}

TEST_F(DateUtilsTest, NegativeValuesUseTheAbsoluteFraction)
{
    // The integer part picks the day and the absolute fraction the time, so -1.25 is day -1
    // (1899-12-29) at 0.25 × 24 = 6:00, not day -2 at 18:00.
    EXPECT_EQ(Decode(-1.25), (Parts{1899, 12, 29, 6, 0, 0, 0}));
    EXPECT_EQ(Decode(-0.5), (Parts{1899, 12, 30, 12, 0, 0, 0}));
    EXPECT_EQ(Decode(0.5), (Parts{1899, 12, 30, 12, 0, 0, 0}));
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // Before day 0, the time is subtracted: 1800-01-01 is day -36522, and 18:30:15.250 makes the
    // value more negative.
    EXPECT_EQ(EncodeDateTime(1800, 1, 1, 18, 30, 15, 250), -36522 - EncodeTime(18, 30, 15, 250));
    EXPECT_EQ(Decode(EncodeDateTime(1800, 1, 1, 18, 30, 15, 250)), (Parts{1800, 1, 1, 18, 30, 15, 250}));
    EXPECT_EQ(Decode(EncodeDateTime(1, 1, 1, 23, 59, 59, 999)), (Parts{1, 1, 1, 23, 59, 59, 999}));
}

TEST_F(DateUtilsTest, DecodingRoundsToMilliseconds)
{
    // The value falls short of a full day by under a millisecond, so rounding carries into the
    // next day at midnight.
    EXPECT_EQ(Decode(0.99999999999), (Parts{1899, 12, 31, 0, 0, 0, 0}));
    EXPECT_EQ(Decode(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)), (Parts{2024, 2, 29, 23, 59, 59, 999}));
    // One millisecond is 1/86,400,000 ≈ 0.00000001157 days, so these fractions sit just below and
    // just above half a millisecond.
    EXPECT_EQ(Decode(36526 + 0.0000000057), (Parts{2000, 1, 1, 0, 0, 0, 0}));  // 0.49 ms
    EXPECT_EQ(Decode(36526 + 0.0000000059), (Parts{2000, 1, 1, 0, 0, 0, 1}));  // 0.51 ms
    int h, n, s, ms;
    DecodeTime(EncodeTime(13, 45, 30, 500), h, n, s, ms);
    // Packs the four parts into one number so that a failure shows them all at once.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 134530500);
}

TEST_F(DateUtilsTest, ValuesWithoutADateDecodeToZeros)
{
    // One day before 0001-01-01 is out of range, and it decodes to all zeros, like NaN and
    // infinity.
    EXPECT_EQ(Decode(-693594), (Parts{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Decode(std::nan("")), (Parts{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Decode(HUGE_VAL), (Parts{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DayOfWeek(std::nan("")), 0);
}

TEST_F(DateUtilsTest, EncodingRejectsInvalidParts)
{
    struct DateCase {
        int y, m, d;
    };
    // Feb 29 in a common year (1900 is a century not divisible by 400), years 0 and 10000, months
    // 0 and 13, April 31 and day 0.
    for (auto c : {DateCase{2023, 2, 29}, DateCase{1900, 2, 29}, DateCase{0, 1, 1}, DateCase{10000, 1, 1},
                   DateCase{2024, 13, 1}, DateCase{2024, 0, 1}, DateCase{2024, 4, 31}, DateCase{2024, 1, 0}}) {
        // Preset to 7 to show that a failed TryEncodeDate leaves the output untouched.
        TDateTime value = 7;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, value)) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(value, 7);
        EXPECT_EQ(ConvertErrorOf([&] { EncodeDate(c.y, c.m, c.d); }), "Invalid argument to date encode");
    }
    struct TimeCase {
        int h, n, s, ms;
    };
    for (auto c : {TimeCase{24, 0, 0, 0}, TimeCase{0, 60, 0, 0}, TimeCase{0, 0, 60, 0}, TimeCase{0, 0, 0, 1000},
                   TimeCase{-1, 0, 0, 0}}) {
        // Left unset because only the return value is checked here.
        TDateTime value;
        EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, value));
        EXPECT_EQ(ConvertErrorOf([&] { EncodeTime(c.h, c.n, c.s, c.ms); }), "Invalid argument to time encode");
    }
    TDateTime value;
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, value));
    // TryEncodeDateTime fails when either half is invalid; the next line rejects 24:00 on a valid
    // date.
    EXPECT_FALSE(TryEncodeDateTime(2023, 2, 29, 0, 0, 0, 0, value));
    EXPECT_FALSE(TryEncodeDateTime(2023, 2, 28, 24, 0, 0, 0, value));
    // With a valid date, the failing time part decides which message is raised.
    EXPECT_EQ(ConvertErrorOf([] { EncodeDateTime(2023, 2, 28, 25, 0, 0, 0); }), "Invalid argument to time encode");
}

TEST_F(DateUtilsTest, CalendarHelpers)
{
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInAMonth(2023, 12), 31);
    EXPECT_EQ(DaysInAMonth(2023, 4), 30);
    // An out-of-range month gives 0 rather than raising.
    EXPECT_EQ(DaysInAMonth(2023, 13), 0);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);  // Tuesday
    EXPECT_EQ(DayOfWeek(0), 7);                       // 1899-12-30 was a Saturday
    // -1.25 is 1899-12-29, a Friday, which is 6 when Sunday is 1.
    EXPECT_EQ(DayOfWeek(-1.25), 6);
}

TEST_F(DateUtilsTest, ClockReadsTheInstalledClock)
{
    clock.local = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    clock.utc = EncodeDateTime(2024, 3, 5, 13, 7, 9, 45);
    clock.counter = 123456;
    EXPECT_EQ(Now(), clock.local);
    EXPECT_EQ(NowUTC(), clock.utc);
    // Date keeps only the whole day of the installed clock's local reading.
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
    // Compared with a tolerance because the fraction left after removing the whole day may differ
    // in its last bits.
    EXPECT_NEAR(Time(), EncodeTime(14, 7, 9, 45), 1e-9);
    int64_t count = 0;
    int64_t frequency = 0;
    EXPECT_TRUE(QueryPerformanceCounter(count));
    EXPECT_TRUE(QueryPerformanceFrequency(frequency));
    EXPECT_EQ(count, 123456);
    EXPECT_EQ(frequency, 1000);

    FakeClock inner;
    inner.local = 1;
    {
        // The inner override replaces the fixture's clock only until the end of this block.
        TClockOverride nested(inner);
        EXPECT_EQ(Now(), 1);
    }
    // Leaving the nested scope puts the outer FakeClock back.
    EXPECT_EQ(Now(), clock.local);
}

TEST(DateUtilsSystemClock, ReadsTheSystemTime)
{
    // Selects the system clock and returns whatever was installed before, which is restored at the
    // end.
    IClock* previous = SetClock(nullptr);
    using namespace std::chrono;
    // Days since 1970-01-01 as a fraction; adding UnixDateDelta converts them to a TDateTime.
    double unixDays = duration<double, days::period>(system_clock::now().time_since_epoch()).count();
    TDateTime expected = UnixDateDelta + unixDays;
    // Allows one minute, given as a fraction of a day.
    EXPECT_NEAR(NowUTC(), expected, 1.0 / MinsPerDay);
    // Local time differs from UTC by the zone offset: less than a day either way.
    EXPECT_NEAR(Now(), expected, 1.0);
    int64_t first = 0;
    int64_t second = 0;
    int64_t frequency = 0;
    QueryPerformanceCounter(first);
    QueryPerformanceCounter(second);
    QueryPerformanceFrequency(frequency);
    // Two successive reads must not go backwards.
    EXPECT_GE(second, first);
    // The system counter ticks at 10^9 per second.
    EXPECT_EQ(frequency, 1000000000);
    // EXPECT failures do not return, so this restore runs even when a check above fails.
    SetClock(previous);
}

struct DateTimeCase {
    const char* pattern;
    Parts value;
    const char* expected;
};

// Expected values printed once by a Delphi-compatible compiler's run-time library
// with the default (US) settings.
const DateTimeCase kFormatDateTimeCases[] = {
    {"d/m/yy", {2024,3,5,14,7,9,45}, "5/3/24"},
    {"dd/mm/yyyy", {2024,3,5,14,7,9,45}, "05/03/2024"},
    {"ddd dddd", {2024,3,5,14,7,9,45}, "Tue Tuesday"},
    {"ddddd", {2024,3,5,14,7,9,45}, "3/5/2024"},
    {"dddddd", {2024,3,5,14,7,9,45}, "Tuesday, March 5, 2024"},
    {"m mm mmm mmmm", {2024,3,5,14,7,9,45}, "3 03 Mar March"},
    {"yy yyyy y yyy", {2024,3,5,14,7,9,45}, "24 2024 24 2024"},
    {"h:n:s", {2024,3,5,14,7,9,45}, "14:7:9"},
    {"hh:nn:ss", {2024,3,5,14,7,9,45}, "14:07:09"},
    {"h:m", {2024,3,5,14,7,9,45}, "14:7"},
    {"hh:mm:ss", {2024,3,5,14,7,9,45}, "14:07:09"},
    {"z zzz", {2024,3,5,14,7,9,45}, "45 045"},
    {"hh:nn:ss.zzz", {2024,3,5,14,7,9,45}, "14:07:09.045"},
    {"h am/pm", {2024,3,5,14,7,9,45}, "2 pm"},
    {"hh AM/PM", {2024,3,5,14,7,9,45}, "02 PM"},
    {"h a/p", {2024,3,5,14,7,9,45}, "2 p"},
    {"h A/P", {2024,3,5,14,7,9,45}, "2 P"},
    {"h ampm", {2024,3,5,14,7,9,45}, "2 PM"},
    {"t", {2024,3,5,14,7,9,45}, "2:07 PM"},
    {"tt", {2024,3,5,14,7,9,45}, "2:07:09 PM"},
    {"c", {2024,3,5,14,7,9,45}, "3/5/2024 2:07:09 PM"},
    {"", {2024,3,5,14,7,9,45}, "3/5/2024 2:07:09 PM"},
    {"'hh' \"nn\" hh", {2024,3,5,14,7,9,45}, "hh nn 14"},
    {"yyyy-mm-dd\"T\"hh:nn:ss", {2024,3,5,14,7,9,45}, "2024-03-05T14:07:09"},
    {"hh:mm:ss:zzz", {2024,3,5,14,7,9,45}, "14:07:09:045"},
    {"mmmm d, yyyy", {2024,3,5,14,7,9,45}, "March 5, 2024"},
    {"dddd, mmmm d, yyyy", {2024,3,5,14,7,9,45}, "Tuesday, March 5, 2024"},
    {"h:mm AMPM", {2024,3,5,14,7,9,45}, "2:07 PM"},
    {"hh 'o''clock'", {2024,3,5,14,7,9,45}, "14 oclock"},
    {"hmm", {2024,3,5,14,7,9,45}, "1407"},
    {"m/d/y h:n", {2024,3,5,14,7,9,45}, "3/5/24 14:7"},
    {"mm-dd", {2024,3,5,14,7,9,45}, "03-05"},
    {"nn:ss", {2024,3,5,14,7,9,45}, "07:09"},
    {"dd/mm/yyyy", {2024,3,5,0,0,0,0}, "05/03/2024"},
    {"ddd dddd", {2024,3,5,0,0,0,0}, "Tue Tuesday"},
    {"dddddd", {2024,3,5,0,0,0,0}, "Tuesday, March 5, 2024"},
    {"hh:nn:ss.zzz", {2024,3,5,0,0,0,0}, "00:00:00.000"},
    {"h a/p", {2024,3,5,0,0,0,0}, "12 a"},
    {"t", {2024,3,5,0,0,0,0}, "12:00 AM"},
    {"c", {2024,3,5,0,0,0,0}, "3/5/2024"},
    {"h:mm AMPM", {2024,3,5,0,0,0,0}, "12:00 AM"},
    {"dd/mm/yyyy", {1999,12,31,23,59,59,999}, "31/12/1999"},
    {"ddd dddd", {1999,12,31,23,59,59,999}, "Fri Friday"},
    {"dddddd", {1999,12,31,23,59,59,999}, "Friday, December 31, 1999"},
    {"hh:nn:ss.zzz", {1999,12,31,23,59,59,999}, "23:59:59.999"},
    {"h a/p", {1999,12,31,23,59,59,999}, "11 p"},
    {"t", {1999,12,31,23,59,59,999}, "11:59 PM"},
    {"c", {1999,12,31,23,59,59,999}, "12/31/1999 11:59:59 PM"},
    {"h:mm AMPM", {1999,12,31,23,59,59,999}, "11:59 PM"},
    {"dd/mm/yyyy", {2000,1,1,12,0,0,0}, "01/01/2000"},
    {"ddd dddd", {2000,1,1,12,0,0,0}, "Sat Saturday"},
    {"dddddd", {2000,1,1,12,0,0,0}, "Saturday, January 1, 2000"},
    {"hh:nn:ss.zzz", {2000,1,1,12,0,0,0}, "12:00:00.000"},
    {"h a/p", {2000,1,1,12,0,0,0}, "12 p"},
    {"t", {2000,1,1,12,0,0,0}, "12:00 PM"},
    {"c", {2000,1,1,12,0,0,0}, "1/1/2000 12:00:00 PM"},
    {"h:mm AMPM", {2000,1,1,12,0,0,0}, "12:00 PM"},
    {"dd/mm/yyyy", {1899,12,30,0,30,0,5}, "30/12/1899"},
    {"ddd dddd", {1899,12,30,0,30,0,5}, "Sat Saturday"},
    {"dddddd", {1899,12,30,0,30,0,5}, "Saturday, December 30, 1899"},
    {"hh:nn:ss.zzz", {1899,12,30,0,30,0,5}, "00:30:00.005"},
    {"h a/p", {1899,12,30,0,30,0,5}, "12 a"},
    {"t", {1899,12,30,0,30,0,5}, "12:30 AM"},
    {"c", {1899,12,30,0,30,0,5}, "12/30/1899 12:30:00 AM"},
    {"h:mm AMPM", {1899,12,30,0,30,0,5}, "12:30 AM"},
    {"dd/mm/yyyy", {1,1,1,1,2,3,4}, "01/01/0001"},
    {"ddd dddd", {1,1,1,1,2,3,4}, "Mon Monday"},
    {"dddddd", {1,1,1,1,2,3,4}, "Monday, January 1, 0001"},
    {"hh:nn:ss.zzz", {1,1,1,1,2,3,4}, "01:02:03.004"},
    {"h a/p", {1,1,1,1,2,3,4}, "1 a"},
    {"t", {1,1,1,1,2,3,4}, "1:02 AM"},
    {"c", {1,1,1,1,2,3,4}, "1/1/0001 1:02:03 AM"},
    {"h:mm AMPM", {1,1,1,1,2,3,4}, "1:02 AM"},
    {"dd/mm/yyyy", {9999,12,31,11,5,0,0}, "31/12/9999"},
    {"ddd dddd", {9999,12,31,11,5,0,0}, "Fri Friday"},
    {"dddddd", {9999,12,31,11,5,0,0}, "Friday, December 31, 9999"},
    {"hh:nn:ss.zzz", {9999,12,31,11,5,0,0}, "11:05:00.000"},
    {"h a/p", {9999,12,31,11,5,0,0}, "11 a"},
    {"t", {9999,12,31,11,5,0,0}, "11:05 AM"},
    {"c", {9999,12,31,11,5,0,0}, "12/31/9999 11:05:00 AM"},
    {"h:mm AMPM", {9999,12,31,11,5,0,0}, "11:05 AM"},
    {"dd/mm/yyyy", {1899,12,29,6,0,0,0}, "29/12/1899"},
    {"ddd dddd", {1899,12,29,6,0,0,0}, "Fri Friday"},
    {"dddddd", {1899,12,29,6,0,0,0}, "Friday, December 29, 1899"},
    {"hh:nn:ss.zzz", {1899,12,29,6,0,0,0}, "06:00:00.000"},
    {"h a/p", {1899,12,29,6,0,0,0}, "6 a"},
    {"t", {1899,12,29,6,0,0,0}, "6:00 AM"},
    {"c", {1899,12,29,6,0,0,0}, "12/29/1899 6:00:00 AM"},
    {"h:mm AMPM", {1899,12,29,6,0,0,0}, "6:00 AM"},
    {"dd/mm/yyyy", {1752,9,14,0,0,0,500}, "14/09/1752"},
    {"ddd dddd", {1752,9,14,0,0,0,500}, "Thu Thursday"},
    {"dddddd", {1752,9,14,0,0,0,500}, "Thursday, September 14, 1752"},
    {"hh:nn:ss.zzz", {1752,9,14,0,0,0,500}, "00:00:00.500"},
    {"h a/p", {1752,9,14,0,0,0,500}, "12 a"},
    {"t", {1752,9,14,0,0,0,500}, "12:00 AM"},
    {"c", {1752,9,14,0,0,0,500}, "9/14/1752"},
    {"h:mm AMPM", {1752,9,14,0,0,0,500}, "12:00 AM"},
    {"dd/mm/yyyy", {2024,2,29,12,30,0,0}, "29/02/2024"},
    {"ddd dddd", {2024,2,29,12,30,0,0}, "Thu Thursday"},
    {"dddddd", {2024,2,29,12,30,0,0}, "Thursday, February 29, 2024"},
    {"hh:nn:ss.zzz", {2024,2,29,12,30,0,0}, "12:30:00.000"},
    {"h a/p", {2024,2,29,12,30,0,0}, "12 p"},
    {"t", {2024,2,29,12,30,0,0}, "12:30 PM"},
    {"c", {2024,2,29,12,30,0,0}, "2/29/2024 12:30:00 PM"},
    {"h:mm AMPM", {2024,2,29,12,30,0,0}, "12:30 PM"},
};

TEST_F(DateUtilsTest, FormatDateTimeMatchesReference)
{
    // The table shows that "c" and an empty pattern drop the time when hours, minutes and seconds
    // are zero, even with 500 ms left. It also shows that a doubled quote ends one literal and
    // starts another rather than yielding a quote.
    for (const auto& c : kFormatDateTimeCases) {
        const Parts& p = c.value;
        TDateTime value = EncodeDateTime(p.year, p.month, p.day, p.hour, p.min, p.sec, p.msec);
        // On failure, the message shows the pattern and the Parts through operator<<.
        EXPECT_EQ(FormatDateTime(c.pattern, value), c.expected) << c.pattern << " at " << p;
    }
}

TEST_F(DateUtilsTest, FormatDateTimeSpecifierRules)
{
    TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // "m" after an hour specifier is the minute, also across blanks and separators.
    EXPECT_EQ(FormatDateTime("h mm", value), "14 07");
    // Only the first "mm" after an hour is minutes; the second one reads as the month, 03.
    EXPECT_EQ(FormatDateTime("hh:mm mm", value), "14:07 03");
    // Letters that are no specifier are copied as written; a repeat counts only
    // the same character.
    EXPECT_EQ(FormatDateTime("x q w k", value), "x q w k");
    // Specifiers match either case, but "H" and "h" count as two separate one-letter hours.
    EXPECT_EQ(FormatDateTime("Hh", value), "1414");
    // "zz" gives the milliseconds unpadded, the same as "z".
    EXPECT_EQ(FormatDateTime("zz", value), "45");
    EXPECT_EQ(FormatDateTime("aaaa, aaa", value), "Tuesday, Tue");
    // An am/pm seen once keeps the 12-hour clock for later hours.
    EXPECT_EQ(FormatDateTime("h am/pm h", value), "2 pm 2");
    // A quoted am/pm is literal text, so the hours stay on the 24-hour clock.
    EXPECT_EQ(FormatDateTime("h 'am/pm' h", value), "14 am/pm 14");
    // Nested patterns expand two levels deep, no deeper.
    FormatSettings.ShortDateFormat = "c";
    // A ShortDateFormat of "c" would expand into itself. The expected text shows the expansion
    // stopping, with blanks where the innermost date would go.
    EXPECT_EQ(FormatDateTime("c", value), "  2:07:09 PM");
    FormatSettings.ShortDateFormat = "yyyy";
    FormatSettings.DateSeparator = '-';
    FormatSettings.TimeSeparator = '.';
    FormatSettings.LongTimeFormat = "hh:nn";
    // "/" and ":" in a pattern print the current DateSeparator and TimeSeparator.
    EXPECT_EQ(FormatDateTime("c|dd/mm", value), "2024 14.07|05-03");
    // With only 5 ms past midnight, "c" writes the date alone.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5) + EncodeTime(0, 0, 0, 5)), "2024");
    // An unterminated quote runs to the end.
    EXPECT_EQ(FormatDateTime("yyyy 'abc", value), "2024 abc");
}

TEST_F(DateUtilsTest, DateAndTimeToText)
{
    TDateTime value = EncodeDateTime(2024, 3, 5, 9, 7, 9, 45);
    EXPECT_EQ(DateToStr(value), "3/5/2024");
    EXPECT_EQ(TimeToStr(value), "9:07:09 AM");
    EXPECT_EQ(DateTimeToStr(value), "3/5/2024 9:07:09 AM");
    // With a zero fraction, DateTimeToStr writes only the date.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "3/5/2024");
    TFormatSettings german;
    german.DateSeparator = '.';
    german.ShortDateFormat = "dd/mm/yyyy";
    german.LongTimeFormat = "hh:nn:ss";
    // Explicit settings override the global ones; day names still come from the default English
    // settings.
    EXPECT_EQ(DateTimeToStr(value, german), "05.03.2024 09:07:09");
    EXPECT_EQ(FormatDateTime("dddd", value, german), "Tuesday");
}

TEST_F(DateUtilsTest, StrToDateFollowsTheShortDateFormat)
{
    struct Case {
        const char* shortDateFormat;
        const char* text;
        // A year of 0 marks text that must be rejected.
        int y, m, d;  // y == 0: not a date
    };
    const Case cases[] = {
        {"M/d/yyyy", "3/5/2024", 2024, 3, 5},
        {"M/d/yyyy", " 03 / 05 / 2024 ", 2024, 3, 5},
        {"M/d/yyyy", "12/31", 2024, 12, 31},
        {"M/d/yyyy", "2/29/24", 2024, 2, 29},
        {"M/d/yyyy", "1/1/74", 1974, 1, 1},  // the window: 1974..2073
        {"M/d/yyyy", "1/1/73", 2073, 1, 1},
        {"M/d/yyyy", "1/1/0073", 73, 1, 1},
        {"M/d/yyyy", "3/5/2024/", 2024, 3, 5},
        {"dd/mm/yyyy", "5/3/2024", 2024, 3, 5},
        {"dd/mm/yyyy", "31/12", 2024, 12, 31},
        {"yyyy/mm/dd", "2024/3/5", 2024, 3, 5},
        {"M/d/yyyy", "2/30/2024", 0, 0, 0},
        {"M/d/yyyy", "3/5/20245", 0, 0, 0},
        {"M/d/yyyy", "3-5-2024", 0, 0, 0},
        {"M/d/yyyy", "3/5/2024 x", 0, 0, 0},
        {"M/d/yyyy", "3", 0, 0, 0},
        {"M/d/yyyy", "", 0, 0, 0},
        {"M/d/yyyy", "3/5/2024 10:00", 0, 0, 0},
    };
    for (const auto& c : cases) {
        FormatSettings.ShortDateFormat = c.shortDateFormat;
        // Preset to -1; the value is compared only when parsing succeeds.
        TDateTime value = -1;
        bool ok = TryStrToDate(c.text, value);
        EXPECT_EQ(ok, c.y != 0) << c.text;
        if (ok && c.y != 0) {
            EXPECT_EQ(value, EncodeDate(c.y, c.m, c.d)) << c.text;
        }
    }
    FormatSettings.ShortDateFormat = "M/d/yyyy";
    EXPECT_EQ(ConvertErrorOf([] { StrToDate("2/30/2024"); }), "'2/30/2024' is not a valid date");
    // The separator expected in the text follows DateSeparator, not the "/" written in
    // ShortDateFormat.
    FormatSettings.DateSeparator = '.';
    EXPECT_EQ(StrToDate("3.5.2024"), EncodeDate(2024, 3, 5));
}

TEST_F(DateUtilsTest, StrToTimeReadsHoursToMilliseconds)
{
    struct Case {
        const char* text;
        bool ok;
        int h, n, s, ms;
    };
    // With AM/PM the hour must be 1..12, and 12 AM is midnight; the marker may come before the
    // time. ".5" reads as 5 ms, a count rather than a decimal fraction. "12.00" fails because the
    // default TimeSeparator is ':'.
    const Case cases[] = {
        {"14:07", true, 14, 7, 0, 0},
        {"14:07:09", true, 14, 7, 9, 0},
        {"14:07:09.045", true, 14, 7, 9, 45},
        {"14:07:09.5", true, 14, 7, 9, 5},
        {"9", true, 9, 0, 0, 0},
        {" 2:07 PM ", true, 14, 7, 0, 0},
        {"12:00 AM", true, 0, 0, 0, 0},
        {"12:00 pm", true, 12, 0, 0, 0},
        {"AM 11:30", true, 11, 30, 0, 0},
        {"0:30 PM", false, 0, 0, 0, 0},
        {"13:00 PM", false, 0, 0, 0, 0},
        {"24:00", false, 0, 0, 0, 0},
        {"12:60", false, 0, 0, 0, 0},
        {"12:", false, 0, 0, 0, 0},
        {"12:00:00.", false, 0, 0, 0, 0},
        {"12.00", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDateTime value = -1;
        EXPECT_EQ(TryStrToTime(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, EncodeTime(c.h, c.n, c.s, c.ms)) << c.text;
        }
    }
    EXPECT_EQ(ConvertErrorOf([] { StrToTime("25:00"); }), "'25:00' is not a valid time");
    FormatSettings.TimeSeparator = '.';
    FormatSettings.TimeAMString = "vm";
    FormatSettings.TimePMString = "nm";
    // Both the separator and the AM/PM words come from FormatSettings.
    EXPECT_EQ(StrToTime("2.07 nm"), EncodeTime(14, 7, 0, 0));
}

TEST_F(DateUtilsTest, StrToDateTimeTakesDateTimeOrTimeAlone)
{
    EXPECT_EQ(StrToDateTime("3/5/2024 14:07:09"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(StrToDateTime("3/5/2024"), EncodeDate(2024, 3, 5));
    // A time without a date is placed on day 0.
    EXPECT_EQ(StrToDateTime("2:07 PM"), EncodeTime(14, 7, 0, 0));
    // Day -1 at 6:00 combines to -1.25, matching the negative rule tested above.
    EXPECT_EQ(StrToDateTime("12/29/1899 6:00"), -1.25);
    EXPECT_EQ(ConvertErrorOf([] { StrToDateTime("3/5/2024 25:00"); }), "'3/5/2024 25:00' is not a valid date and time");
    // What DateTimeToStr writes reads back.
    TDateTime value = EncodeDateTime(1999, 12, 31, 23, 59, 59, 0);
    EXPECT_EQ(StrToDateTime(DateTimeToStr(value)), value);
}

}  // namespace
