/*
 * Checks the date and time value classes. Each keeps an instant as a count of milliseconds from
 * 0001-01-01 00:00 UTC and derives calendar fields from it, in a time zone's local time when one
 * is set. Helpers build that count for a calendar moment and print the date and time fields.
 * ZoneTest supplies a zone one hour east of Greenwich with one summer-time period of one extra
 * hour. The tests cover fields and ISO weeks, setters and arithmetic that cut days to the month,
 * the floor at the null date, TDateTime conversion, zones and daylight saving, clock-driven
 * construction, owned date and time parts, and published properties.
 */
#include "FixedClock.h"
#include "kelDateTime.h"

#include "ClassBuilder.h"
#include "DateUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// DayNumber counts days from the null date, so this is the count with no zone. For example,
// 2021-03-05 12:00 is DayNumber times one day plus 12 hours.
int64_t Ms(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0)
{
    return TkelCustomDateTime::DayNumber(y, m, d) * kelMSecsPerDay + hh * kelMSecsPerHour + mm * kelMSecsPerMinute +
           ss * kelMSecsPerSecond + ms;
}

// The fields come from the value's own getters, so a zoned value prints its local date.
std::string Ymd(const TkelCustomDateTime* v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", v->GetYear(), v->GetMonth(), v->GetDay());
    return text;
}

std::string Hms(const TkelCustomDateTime* v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", v->GetHour(), v->GetMinute(), v->GetSecond(),
                  v->GetMillisecond());
    return text;
}

// A zone one hour east of Greenwich with summer time from 2021-03-28 01:00 UTC
// to 2021-10-31 01:00 UTC.
class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zone = new TkelTimeZone("CET", kelMSecsPerHour);
        // The fixture's own reference keeps the zone alive while values made in a test point to
        // it, and TearDown releases it.
        zone->_ItemAddRef();
        // The summer period's bounds are UTC counts. Its difference adds one more hour on top of
        // the offset.
        zone->GetDSTChanges()->Add(new TkelDSTPeriod(new TkelDSTDateTime(Ms(2021, 3, 28, 1)),
                                                     new TkelDSTDateTime(Ms(2021, 10, 31, 1)), kelMSecsPerHour));
    }
    void TearDown() override { zone->Free(); }

    TkelTimeZone* zone = nullptr;
};

// ---------------------------------------------------------------- fields

TEST(Value, NullDateIsAMondayInTheProlepticCalendar)
{
    // A bare instance skips the clock and holds count 0, which is 0001-01-01, a Monday in week 1.
    TkelDate* date = rtl::New<TkelDate>(rtl::BareTag{});
    EXPECT_EQ(Ymd(date), "0001-01-01");
    EXPECT_EQ(Hms(date), "00:00:00.000");
    EXPECT_EQ(date->GetDayOfWeek(), 1);
    EXPECT_EQ(date->GetWeekNumber(), 1);
    date->Free();
}

TEST(Value, WeekdaysAndIsoWeeks)
{
    struct Case {
        int y, m, d, weekday, week;
    };
    // Weekdays run from 1 for Monday. As ISO weeks require, 2005-01-01 still lies in week 53 of
    // 2004 and 2008-12-29 already in week 1 of the next year.
    const std::vector<Case> cases = {
        {2000, 1, 1, 6, 52}, {2004, 12, 31, 5, 53}, {2005, 1, 1, 6, 53}, {2005, 1, 3, 1, 1},
        {2008, 12, 29, 1, 1}, {1700, 1, 1, 5, 53}, {1582, 10, 15, 5, 41},
    };
    for (const Case& c : cases) {
        TkelDate* date = rtl::New<TkelDate>(c.y, c.m, c.d);
        EXPECT_EQ(date->GetDayOfWeek(), c.weekday) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(date->GetWeekNumber(), c.week) << c.y << "-" << c.m << "-" << c.d;
        date->Free();
    }
}

TEST(Value, TimeFieldsComeFromTheCount)
{
    TkelDateTime* v = rtl::New<TkelDateTime>(rtl::BareTag{});
    // All fields are split from the count, up to the last millisecond before midnight.
    v->SetDateTimeRepr(Ms(2021, 3, 5, 23, 59, 58, 999));
    EXPECT_EQ(Ymd(v), "2021-03-05");
    EXPECT_EQ(Hms(v), "23:59:58.999");
    v->Free();
}

// ---------------------------------------------------------------- setters

TEST(Value, SetYearKeepsMonthAndDayAndTurnsTheLeapDayIntoMarchFirst)
{
    struct Case {
        int y, m, d, target;
        const char* expected;
    };
    // Only 29 February moves, turning into 1 March when the target year has no leap day. Days such
    // as 31 January and 31 December stay.
    const std::vector<Case> cases = {
        {2020, 2, 29, 2021, "2021-03-01"}, {2020, 3, 15, 2021, "2021-03-15"}, {2021, 3, 15, 2024, "2024-03-15"},
        {2020, 1, 31, 2019, "2019-01-31"}, {2020, 12, 31, 2021, "2021-12-31"}, {2021, 12, 31, 2020, "2020-12-31"},
    };
    for (const Case& c : cases) {
        TkelDate* date = rtl::New<TkelDate>(c.y, c.m, c.d);
        date->SetYear(c.target);
        EXPECT_EQ(Ymd(date), c.expected);
        date->Free();
    }
}

TEST(Value, AddMonthsCutsTheDayToTheNewMonth)
{
    struct Case {
        int y, m, d, months;
        const char* expected;
    };
    // The day is kept unless the new month is shorter, and then it becomes that month's last day.
    // For example, 2020-03-31 plus 11 months lands in February 2021 and becomes the 28th. Negative
    // counts go back the same way.
    const std::vector<Case> cases = {
        {2020, 1, 31, 1, "2020-02-29"},  {2021, 1, 31, 1, "2021-02-28"},  {2020, 12, 15, 13, "2022-01-15"},
        {2020, 3, 31, 11, "2021-02-28"}, {2020, 2, 29, 12, "2021-02-28"}, {2020, 2, 29, 11, "2021-01-29"},
        {2021, 5, 31, -3, "2021-02-28"}, {2021, 1, 10, -1, "2020-12-10"}, {2021, 6, 30, 0, "2021-06-30"},
    };
    for (const Case& c : cases) {
        TkelDate* date = rtl::New<TkelDate>(c.y, c.m, c.d);
        date->AddMonths(c.months);
        EXPECT_EQ(Ymd(date), c.expected) << c.y << "-" << c.m << "-" << c.d << " + " << c.months;
        date->Free();
    }
}

TEST(Value, SetDayBeyondTheMonthRaisesAndLeavesTheValue)
{
    TkelDate* date = rtl::New<TkelDate>(2021, 4, 10);
    try {
        // 31 does not exist in April, so this raises EIncorrectDay with the message checked below
        // and leaves 10 April as it was.
        date->SetDay(31);
        ADD_FAILURE() << "no exception";
    } catch (const EIncorrectDay& e) {
        EXPECT_EQ(e.Message(), "The specified day of the month is incorrect.");
    }
    EXPECT_EQ(Ymd(date), "2021-04-10");
    // Day 0 is accepted and means the day before the 1st, here 31 March.
    date->SetDay(0);
    EXPECT_EQ(Ymd(date), "2021-03-31");
    date->Free();
}

TEST(Value, SetMonthCutsTheDayAndRejectsMonthsOutsideTheYear)
{
    TkelDate* date = rtl::New<TkelDate>(2021, 1, 31);
    // Moving 31 January to February cuts the day to 28, and the day stays 28 when moving on to
    // December.
    date->SetMonth(2);
    EXPECT_EQ(Ymd(date), "2021-02-28");
    date->SetMonth(12);
    EXPECT_EQ(Ymd(date), "2021-12-28");
    // Months 13 and 0 raise without changing the value.
    EXPECT_THROW(date->SetMonth(13), EDTException);
    EXPECT_THROW(date->SetMonth(0), EDTException);
    EXPECT_EQ(Ymd(date), "2021-12-28");
    date->Free();
}

TEST(Value, SetWeekNumberInTheFirstDaysOfJanuaryCountsFromTheCurrentWeek)
{
    TkelDate* date = rtl::New<TkelDate>(2005, 1, 1);  // Saturday of week 53 of 2004
    // The weekday is kept, and the date moves one week on to Saturday of week 1 of 2005,
    // 2005-01-08.
    date->SetWeekNumber(1);
    EXPECT_EQ(Ymd(date), "2005-01-08");
    EXPECT_EQ(date->GetWeekNumber(), 1);
    date->SetDate(2021, 6, 15);  // Tuesday of week 24
    // Tuesday of week 24 goes back 23 weeks to Tuesday 2021-01-05 of week 1. Day 7 then moves
    // within that week to Sunday the 10th.
    date->SetWeekNumber(1);
    EXPECT_EQ(Ymd(date), "2021-01-05");
    date->SetDayOfWeek(7);
    EXPECT_EQ(Ymd(date), "2021-01-10");
    date->Free();
}

TEST(Value, TimeSettersMoveOnlyTheirField)
{
    // A bare time starts at count 0, so its date reads as the null date. The setters change only
    // the time of day.
    TkelTime* time = new TkelTime(rtl::BareTag{});
    time->SetTime(13, 45, 30, 250);
    EXPECT_EQ(Hms(time), "13:45:30.250");
    EXPECT_EQ(Ymd(time), "0001-01-01");
    time->SetHour(2);
    EXPECT_EQ(Hms(time), "02:45:30.250");
    time->Free();
}

TEST_F(ZoneTest, CopiesAndYearSteps)
{
    TkelDateTime* zoned = rtl::New<TkelDateTime>(2020, 2, 29, 12, 0, 0, 0, zone);
    // Copying into a date keeps the raw count, time of day included, and drops the zone.
    TkelDate* copy = rtl::New<TkelDate>(zoned);
    EXPECT_EQ(copy->GetTimeZone(), nullptr);
    EXPECT_EQ(copy->GetDateTimeRepr(), zoned->GetDateTimeRepr());
    // Four years on from a leap day is another leap day. One year back turns 29 February into 1
    // March.
    copy->AddYears(4);
    EXPECT_EQ(Ymd(copy), "2024-02-29");
    copy->AddYears(-1);
    EXPECT_EQ(Ymd(copy), "2023-03-01");
    copy->Free();
    zoned->Free();
}

TEST(Value, AddDaysSubDaysAndAssignDateWorkOnTheRawCount)
{
    TkelDate* date = rtl::New<TkelDate>(2021, 3, 5);
    // Adding 5 hours to the raw count shows that day steps and AssignDate keep the time of day. 30
    // days from 5 March is 4 April, and 35 back from there is 28 February.
    date->SetDateTimeRepr(date->GetDateTimeRepr() + 5 * kelMSecsPerHour);
    date->AddDays(30);
    EXPECT_EQ(Ymd(date), "2021-04-04");
    date->SubDays(35);
    EXPECT_EQ(Ymd(date), "2021-02-28");
    TkelDate* other = rtl::New<TkelDate>(2000, 1, 1);
    date->AssignDate(other);
    EXPECT_EQ(Ymd(date), "2000-01-01");
    EXPECT_EQ(date->GetHour(), 5);
    other->Free();
    date->Free();
}

// Arithmetic that would step before 0001-01-01 raises the date error and
// leaves the value as it was; reaching the null date itself is fine.
TEST(Value, ArithmeticStopsAtTheNullDate)
{
    struct TCase {
        const char* Name;
        void (*Step)(TkelDate*, TkelDateTime*);
        bool Fails;
    };
    // Each step starts from count 0. A failing step throws EDTException and both counts stay 0,
    // while the last case moves forward to 0001-01-02.
    const TCase cases[] = {
        {"a day back from the null date", [](TkelDate* D, TkelDateTime*) { D->SubDays(1); }, true},
        {"minus one day added", [](TkelDate* D, TkelDateTime*) { D->AddDays(-1); }, true},
        {"a month back", [](TkelDate* D, TkelDateTime*) { D->AddMonths(-1); }, true},
        {"a year back", [](TkelDate* D, TkelDateTime*) { D->AddYears(-1); }, true},
        {"a millisecond back", [](TkelDate*, TkelDateTime* T) { T->SubMilliseconds(1); }, true},
        {"minus one millisecond added", [](TkelDate*, TkelDateTime* T) { T->AddMilliseconds(-1); }, true},
        {"forward from the null date", [](TkelDate* D, TkelDateTime* T) { D->AddDays(1); T->AddMilliseconds(1); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TkelDate* date = rtl::New<TkelDate>(1, 1, 1);
        TkelDateTime* time = rtl::New<TkelDateTime>(1, uint8_t(1), uint8_t(1), uint8_t(0), uint8_t(0), uint8_t(0),
                                                    uint16_t(0), nullptr);
        if (c.Fails) {
            EXPECT_THROW(c.Step(date, time), EDTException);
            EXPECT_EQ(date->GetDateTimeRepr(), 0);
            EXPECT_EQ(time->GetDateTimeRepr(), 0);
        } else {
            c.Step(date, time);
            EXPECT_EQ(Ymd(date), "0001-01-02");
        }
        date->Free();
        time->Free();
    }
    // One day after the null date steps back onto it.
    TkelDate* date = rtl::New<TkelDate>(1, 1, 2);
    date->SubDays(1);
    EXPECT_EQ(date->GetDateTimeRepr(), 0);
    date->Free();
}

// ---------------------------------------------------------------- TDateTime

TEST(Value, TDateTimeBelowOneGivesTheNullDateWithItsTime)
{
    // TDateTime 0.5 is noon. With no zone it maps to 12 hours after the null date, and reading it
    // back gives 0.5.
    TkelDateTime* v = rtl::New<TkelDateTime>(nullptr, 0.5);
    EXPECT_EQ(v->GetDateTimeRepr(), 12 * kelMSecsPerHour);
    EXPECT_DOUBLE_EQ(v->AsDateTime(), 0.5);
    // A date built from 0.75 keeps the 18 hours in its raw count but reports 0.0 as its TDateTime.
    TkelDate* date = rtl::New<TkelDate>(0.75);
    EXPECT_EQ(date->GetDateTimeRepr(), 18 * kelMSecsPerHour);
    EXPECT_DOUBLE_EQ(date->AsDateTime(), 0.0);
    date->Free();
    v->Free();
}

TEST(Value, TDateTimeRoundTrips)
{
    rtl::TDateTime value = rtl::EncodeDateTime(2021, 3, 5, 15, 7, 9, 123);
    TkelDateTime* v = rtl::New<TkelDateTime>(nullptr, value);
    // EncodeDateTime and Ms agree on the count, and the way back matches within 1e-9 of a day.
    EXPECT_EQ(v->GetDateTimeRepr(), Ms(2021, 3, 5, 15, 7, 9, 123));
    EXPECT_NEAR(v->AsDateTime(), value, 1e-9);
    // The date part converts to the whole day and the time part to the fraction of the day alone.
    EXPECT_DOUBLE_EQ(v->GetDate()->AsDateTime(), rtl::EncodeDate(2021, 3, 5));
    EXPECT_NEAR(v->GetTime()->AsDateTime(), rtl::EncodeTime(15, 7, 9, 123), 1e-12);
    // Before 1899-12-30 the time of day counts away from zero.
    TkelDateTime* old = rtl::New<TkelDateTime>(1899, 12, 29, 6, 0, 0, 0, nullptr);
    // 1899-12-29 is day -1, and 06:00 adds a quarter day away from zero, giving -1.25 rather than
    // -0.75.
    EXPECT_DOUBLE_EQ(old->AsDateTime(), -1.25);
    old->Free();
    v->Free();
}

TEST_F(ZoneTest, TDateTimeIsLocalTimeOfTheZoneAlsoWestOfGreenwich)
{
    TkelTimeZone* west = new TkelTimeZone("EST", -5 * kelMSecsPerHour);
    // The TDateTime is read as the zone's local time. Local noon five hours west of Greenwich is
    // 17:00 UTC, still on the null date.
    TkelDateTime* v = rtl::New<TkelDateTime>(west, 0.5);
    EXPECT_EQ(Hms(v), "12:00:00.000");
    EXPECT_EQ(v->GetDateTimeRepr(), 17 * kelMSecsPerHour);
    v->Free();
    // In summer the zone is two hours ahead, so local noon on 1 July is 10:00 UTC.
    TkelDateTime* summer = rtl::New<TkelDateTime>(zone, rtl::EncodeDateTime(2021, 7, 1, 12, 0, 0, 0));
    EXPECT_EQ(summer->GetDateTimeRepr(), Ms(2021, 7, 1, 10));
    summer->Free();
    west->Free();
}

// ---------------------------------------------------------------- zones

TEST_F(ZoneTest, LocalTimeAddsTheOffsetAndTheSummerTime)
{
    TkelDateTime* v = rtl::New<TkelDateTime>(rtl::BareTag{});
    v->SetTimeZone(zone);
    // 10:00 UTC on 1 July reads 12:00 local, that is, one hour of offset plus one hour of summer
    // time. In January only the offset applies.
    v->SetDateTimeRepr(Ms(2021, 7, 1, 10));
    EXPECT_EQ(Hms(v), "12:00:00.000");
    EXPECT_TRUE(v->IsDST());
    v->SetDateTimeRepr(Ms(2021, 1, 1, 10));
    EXPECT_EQ(Hms(v), "11:00:00.000");
    EXPECT_FALSE(v->IsDST());
    v->Free();
}

TEST_F(ZoneTest, ALocalTimeInTheSkippedHourIsTakenAsStandardTime)
{
    // 02:30 local does not exist on 28 March. It is taken as standard time, 01:30 UTC, the same
    // instant as 03:30 summer time.
    TkelDateTime* v = rtl::New<TkelDateTime>(2021, 3, 28, 2, 30, 0, 0, zone);
    EXPECT_EQ(v->GetDateTimeRepr(), Ms(2021, 3, 28, 1, 30));
    // 01:30 local is before the switch, so one hour less gives 00:30 UTC.
    TkelDateTime* before = rtl::New<TkelDateTime>(2021, 3, 28, 1, 30, 0, 0, zone);
    EXPECT_EQ(before->GetDateTimeRepr(), Ms(2021, 3, 28, 0, 30));
    TkelDateTime* after = rtl::New<TkelDateTime>(2021, 3, 28, 3, 30, 0, 0, zone);
    EXPECT_EQ(after->GetDateTimeRepr(), Ms(2021, 3, 28, 1, 30));
    after->Free();
    before->Free();
    v->Free();
}

TEST_F(ZoneTest, CompareToComparesInstants)
{
    TkelDateTime* zoned = rtl::New<TkelDateTime>(2021, 1, 5, 12, 0, 0, 0, zone);
    TkelDateTime* plain = rtl::New<TkelDateTime>(2021, 1, 5, 12, 0, 0, 0, nullptr);
    TkelDate* date = rtl::New<TkelDate>(2021, 1, 5);
    // Zoned local 12:00 is 11:00 UTC, an hour before the unzoned 12:00, so it compares smaller.
    // The plain date at midnight is earlier still.
    EXPECT_EQ(zoned->CompareTo(plain), cmpSmaller);
    EXPECT_EQ(plain->CompareTo(zoned), cmpGreater);
    EXPECT_EQ(date->CompareTo(plain), cmpSmaller);
    // A copied date-time keeps its zone and compares equal to its source.
    TkelDateTime* copy = rtl::New<TkelDateTime>(zoned);
    EXPECT_EQ(copy->CompareTo(zoned), cmpEqual);
    EXPECT_EQ(copy->GetTimeZone(), zone);
    copy->Free();
    date->Free();
    plain->Free();
    zoned->Free();
}

TEST_F(ZoneTest, MidnightKeepsTheLocalDate)
{
    TkelDateTime* v = rtl::New<TkelDateTime>(2021, 7, 1, 0, 30, 0, 0, zone);  // 2021-06-30 22:30 UTC
    // Two hours later it is 02:30 local. Midnight sets 00:00 of the local date 1 July, which is
    // 22:00 UTC on 30 June, so one millisecond less falls on 30 June local.
    v->AddMilliseconds(2 * 3600000);
    EXPECT_EQ(Hms(v), "02:30:00.000");
    v->Midnight();
    EXPECT_EQ(Ymd(v), "2021-07-01");
    EXPECT_EQ(Hms(v), "00:00:00.000");
    v->SubMilliseconds(1);
    EXPECT_EQ(Ymd(v), "2021-06-30");
    v->Free();
}

TEST(Value, SwatchBeatsCountFrom2300Utc)
{
    // Beats are thousandths of a day counted from 23:00 UTC, so 23:00 gives 0. 12:00 UTC is 13
    // hours on, and 13/24 × 1000 = 541.67 gives 541.
    TkelDateTime* v = rtl::New<TkelDateTime>(2021, 3, 5, 23, 0, 0, 0, nullptr);
    EXPECT_EQ(v->GetSwatchBeats(), 0);
    v->SetDateTimeRepr(Ms(2021, 3, 5, 12));
    EXPECT_EQ(v->GetSwatchBeats(), 541);
    // 500 beats is half a day after 23:00 UTC, which is 11:00 UTC on the same date.
    v->SetSwatchBeats(500);
    EXPECT_EQ(v->GetSwatchBeats(), 500);
    EXPECT_EQ(v->GetDateTimeRepr(), Ms(2021, 3, 5, 11));
    v->Free();
}

// ---------------------------------------------------------------- construction

TEST(Value, ConstructorsWithoutValueReadTheClock)
{
    // The overriding clock feeds every constructor that takes no value, and the results follow its
    // first time, 15:07:09.123.
    FixedClock clock(rtl::EncodeDateTime(2021, 3, 5, 15, 7, 9, 123), rtl::EncodeDateTime(2021, 3, 5, 14, 7, 9, 123));
    rtl::TClockOverride useClock(clock);
    // A date keeps only the clock's day, and a time keeps only its time of day on the null date.
    TkelDate* date = rtl::New<TkelDate>();
    EXPECT_EQ(Ymd(date), "2021-03-05");
    EXPECT_EQ(Hms(date), "00:00:00.000");
    TkelTime* time = new TkelTime();
    EXPECT_EQ(Ymd(time), "0001-01-01");
    EXPECT_EQ(Hms(time), "15:07:09.123");
    TkelDateTime* now = rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr));
    EXPECT_EQ(now->GetDateTimeRepr(), Ms(2021, 3, 5, 15, 7, 9, 123));
    TkelTimeZone* zone = new TkelTimeZone("X", 2 * kelMSecsPerHour);
    // A zoned value takes the clock time as local and stores 13:07 UTC, two hours earlier.
    TkelDateTime* zoned = rtl::New<TkelDateTime>(zone);
    EXPECT_EQ(zoned->GetDateTimeRepr(), Ms(2021, 3, 5, 13, 7, 9, 123));
    EXPECT_EQ(Hms(zoned), "15:07:09.123");
    zoned->Free();
    zone->Free();
    now->Free();
    time->Free();
    date->Free();
}

TEST(Value, GetDateAndGetTimeHandOutTheOwnedParts)
{
    TkelDateTime* v = rtl::New<TkelDateTime>(2021, 3, 5, 15, 7, 9, 123, nullptr);
    // GetDate returns the same owned object on each call, holding the count cut to midnight.
    TkelDate* date = v->GetDate();
    EXPECT_EQ(date, v->GetDate());
    EXPECT_EQ(date->GetDateTimeRepr(), Ms(2021, 3, 5));
    // The time part holds only the time of day: 15 hours, 7 minutes and 9123 ms.
    EXPECT_EQ(v->GetTime()->GetDateTimeRepr(), 15 * kelMSecsPerHour + 7 * kelMSecsPerMinute + 9123);
    // A holder of an extra reference keeps the part alive past its owner.
    date->_ItemAddRef();
    v->Free();
    EXPECT_EQ(date->GetDateTimeRepr(), Ms(2021, 3, 5));
    date->Free();
}

TEST(Value, BareInstancesMadeByReadersAreUsable)
{
    // CreateBare makes an instance without the value constructors. It starts at count 0 with no
    // zone, and its parts work once a count is set.
    rtl::TObject* obj = TkelDateTime::StaticClass().CreateBare();
    TkelDateTime* v = rtl::As<TkelDateTime>(obj);
    EXPECT_EQ(v->GetDateTimeRepr(), 0);
    EXPECT_EQ(v->GetTimeZone(), nullptr);
    v->SetDateTimeRepr(Ms(2021, 3, 5, 15));
    EXPECT_EQ(Ymd(v->GetDate()), "2021-03-05");
    EXPECT_EQ(Hms(v->GetTime()), "15:00:00.000");
    v->Free();

    TkelTimeZone* zone = rtl::As<TkelTimeZone>(TkelTimeZone::StaticClass().CreateBare());
    // A bare zone already has a daylight-saving set, which answers 0.
    EXPECT_EQ(zone->GetDSTChanges()->GetDSTDiff(0), 0);
    zone->Free();

    TkelDate* date = rtl::As<TkelDate>(TkelDate::StaticClass().CreateBare());
    EXPECT_EQ(date->GetDateTimeRepr(), 0);  // no clock read for a bare date
    date->Free();
}

TEST(Value, PublishedPropertiesInDeclarationOrder)
{
    auto names = [](const rtl::ClassInfo& cls) {
        std::string result;
        for (const rtl::PropInfo* p : cls.Properties())
            result += (result.empty() ? "" : ",") + p->name + ":" + p->TypeName();
        return result;
    };
    // Only the count and, for TkelDateTime, the zone are published. The derived fields are not.
    EXPECT_EQ(names(TkelDate::StaticClass()), "DateTimeRepr:Int64");
    EXPECT_EQ(names(TkelTime::StaticClass()), "DateTimeRepr:Int64");
    EXPECT_EQ(names(TkelDateTime::StaticClass()), "DateTimeRepr:Int64,TimeZone:TkelTimeZone");
    EXPECT_EQ(names(TkelDSTDateTime::StaticClass()), "DateTimeRepr:Int64");
    EXPECT_EQ(names(TkelTimeZone::StaticClass()), "Name:String,GMTDiff:Int64,DSTChanges:TkelDSTPeriodSet");
}

TEST(Value, ZonePropertiesReplaceTheDaylightSavingSet)
{
    TkelTimeZone* zone = new TkelTimeZone("CET", kelMSecsPerHour);
    TkelDSTPeriodSet* set = new TkelDSTPeriodSet();
    set->Add(new TkelDSTPeriod(new TkelDSTDateTime(0), new TkelDSTDateTime(kelMSecsPerDay), 1800000));
    const rtl::PropInfo* prop = TkelTimeZone::StaticClass().FindProperty("DSTChanges");
    // Setting through the property replaces the zone's set and keeps its name and offset.
    rtl::SetObjectProp(zone, *prop, set);
    EXPECT_EQ(zone->GetDSTChanges(), set);
    EXPECT_EQ(zone->GetDSTChanges()->GetDSTDiff(5), 1800000);
    EXPECT_EQ(zone->GetName(), "CET");
    // A stream that holds no set leaves the zone without summer time.
    rtl::SetObjectProp(zone, *prop, nullptr);
    TkelDateTime* v = rtl::New<TkelDateTime>(2021, 1, 1, 12, 0, 0, 0, zone);
    // Without a set, local noon on 1 January is 11:00 UTC, the offset alone.
    EXPECT_EQ(v->GetDateTimeRepr(), TkelCustomDateTime::DayNumber(2021, 1, 1) * kelMSecsPerDay + 11 * kelMSecsPerHour);
    EXPECT_FALSE(v->IsDST());
    v->Free();
    zone->Free();
}

// The zone holds its set by one item reference: a set someone else also holds
// outlives the zone, setting the same set again changes nothing, and a set
// whose counting is off (as a stream may make it) is destroyed with the zone.
TEST(Value, ZoneHoldsItsDaylightSavingSetByOneReference)
{
    TkelTimeZone* zone = new TkelTimeZone("CET", kelMSecsPerHour);
    TkelDSTPeriodSet* shared = new TkelDSTPeriodSet();
    // The extra reference stands for another holder, so after SetDSTChanges the count is 2.
    shared->_ItemAddRef();  // held elsewhere too
    zone->SetDSTChanges(shared);
    EXPECT_EQ(shared->RefCount(), 2);
    // Setting the same set again leaves the count at 2, with nothing added or released.
    zone->SetDSTChanges(shared);
    EXPECT_EQ(shared->RefCount(), 2);
    zone->Free();
    EXPECT_EQ(shared->RefCount(), 1);
    shared->Free();

    zone = new TkelTimeZone("CET", kelMSecsPerHour);
    TkelDSTPeriodSet* uncounted = new TkelDSTPeriodSet();
    uncounted->SetRefCountEnabled(false);
    // With counting switched off, the zone still takes and reports the set.
    zone->SetDSTChanges(uncounted);
    EXPECT_EQ(zone->GetDSTChanges(), uncounted);
    zone->Free();  // the leak check sees a set left behind
}


}  // namespace
