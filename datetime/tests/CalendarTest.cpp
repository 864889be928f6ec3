// The calendar arithmetic against an independent computation: std::chrono's
// proleptic Gregorian civil calendar, every day of the years 1 to 9999.
#include "kelDate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;

// 0001-01-01 in chrono's days since 1970-01-01.
const sys_days kEpoch = sys_days(year{1} / January / 1);

// ISO 8601 week of a date: the week of its Thursday, counted in that
// Thursday's year.
unsigned IsoWeek(sys_days day)
{
    int isoWeekday = static_cast<int>(weekday{day}.iso_encoding());
    sys_days thursday = day + days{4 - isoWeekday};
    year isoYear = year_month_day{thursday}.year();
    return static_cast<unsigned>((thursday - sys_days{isoYear / January / 1}).count() / 7 + 1);
}

TEST(Calendar, EveryDayOfYears1To9999MatchesTheCivilCalendar)
{
    TkelDate* date = rtl::New<TkelDate>(rtl::BareTag{});
    const sys_days last = sys_days(year{9999} / December / 31);
    int64_t failures = 0;
    for (sys_days day = kEpoch; day <= last && failures < 10; day += days{1}) {
        year_month_day ymd{day};
        int64_t number = (day - kEpoch).count();
        // Noon, so that a field that looked at the wrong day would show.
        date->SetDateTimeRepr(number * kelMSecsPerDay + kelMSecsPerDay / 2);
        int y = static_cast<int>(ymd.year());
        unsigned m = static_cast<unsigned>(ymd.month());
        unsigned d = static_cast<unsigned>(ymd.day());
        bool ok = date->GetYear() == y && date->GetMonth() == static_cast<int32_t>(m) &&
                  date->GetDay() == static_cast<int32_t>(d) &&
                  date->GetDayOfWeek() == static_cast<int32_t>(weekday{day}.iso_encoding()) &&
                  date->GetWeekNumber() == static_cast<int32_t>(IsoWeek(day)) &&
                  TkelCustomDateTime::DayNumber(y, m, d) == number;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << y << "-" << m << "-" << d << ": read " << date->GetYear() << "-" << date->GetMonth()
                          << "-" << date->GetDay() << " weekday " << date->GetDayOfWeek() << " week "
                          << date->GetWeekNumber();
        }
    }
    date->Free();
}

TEST(Calendar, LeapYearsAndDaysBeforeYearMatchTheCivilCalendar)
{
    for (int y = 1; y <= 10000; ++y) {
        ASSERT_EQ(TkelCustomDateTime::IsLeapYear(y), year{y}.is_leap()) << y;
        ASSERT_EQ(TkelCustomDateTime::DaysBeforeYear(y), (sys_days(year{y} / January / 1) - kEpoch).count()) << y;
    }
}

TEST(Calendar, TheLastMillisecondOfAYearBelongsToIt)
{
    for (int y : {1, 2, 4, 100, 400, 1752, 1999, 2000, 2020, 2100, 9999}) {
        int64_t start = TkelCustomDateTime::DaysBeforeYear(y) * kelMSecsPerDay;
        EXPECT_EQ(TkelCustomDateTime::YearOf(start), y);
        EXPECT_EQ(TkelCustomDateTime::YearOf(start - 1), y > 1 ? y - 1 : 1);
    }
    // Far beyond the calendar's usual range the estimate still needs one step.
    int64_t start = TkelCustomDateTime::DaysBeforeYear(250000000) * kelMSecsPerDay;
    EXPECT_EQ(TkelCustomDateTime::YearOf(start), 250000000);
    EXPECT_EQ(TkelCustomDateTime::YearOf(start - 1), 249999999);
}

TEST(Calendar, ValuesBeforeYear1ReadAsYear1)
{
    EXPECT_EQ(TkelCustomDateTime::YearOf(-1), 1);
    EXPECT_EQ(TkelCustomDateTime::YearOf(-400 * kelMSecsPerDay), 1);
}

}  // namespace
