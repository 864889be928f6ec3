// Date and time routines over TDateTime, the clock, and date/time text.
//
// TDateTime is a double: the whole part counts days since 1899-12-30 (day 0), the
// fraction is the time of day (0.25 = 06:00). Dates are proleptic Gregorian with
// years 1..9999 (day -693593 is 0001-01-01, day 2958465 is 9999-12-31). A negative
// value counts days back and its time is the absolute fraction: -1.25 is
// 1899-12-29 06:00, and both 0.5 and -0.5 are 1899-12-30 12:00. Decoding rounds to
// the nearest millisecond.
//
// Now, NowUTC, Date, Time and the performance counter read an IClock: the system
// clock unless a test installs its own with SetClock or TClockOverride.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

struct TFormatSettings;

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerHour = 60;
constexpr int SecsPerMin = 60;
constexpr int MSecsPerSec = 1000;
constexpr int MinsPerDay = HoursPerDay * MinsPerHour;
constexpr int SecsPerDay = MinsPerDay * SecsPerMin;
constexpr int MSecsPerDay = SecsPerDay * MSecsPerSec;
constexpr int DateDelta = 693594;        // days from 0001-01-01 to 1899-12-31
constexpr double UnixDateDelta = 25569;  // 1970-01-01 as a TDateTime

bool IsLeapYear(int year);
// Days in the month (1..12) of the year; 0 for a month out of range.
int DaysInAMonth(int year, int month);

// Raise EConvertError "Invalid argument to date encode" / "Invalid argument to
// time encode". Hours 0..23, minutes and seconds 0..59, milliseconds 0..999.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
// The time is subtracted from a negative date, so that decoding gives it back.
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

// A value before 0001-01-01, or not a finite number of days, decodes to zeros.
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);

// ---------------------------------------------------------------------------
// Clock

// What Now and the performance counter read. A test seam, not a reference-counted
// interface: whoever installs a clock keeps it alive while it is installed.
class IClock {
public:
    virtual ~IClock() = default;
    virtual TDateTime Now() = 0;     // local date and time
    virtual TDateTime NowUTC() = 0;  // UTC date and time
    virtual int64_t PerformanceCounter() = 0;
    virtual int64_t PerformanceFrequency() = 0;  // counts per second
};

// Installs clock (nil: the system clock again) and returns the one it replaces
// (nil when that was the system clock).
IClock* SetClock(IClock* clock);

// Installs a clock for its lifetime, then puts the previous one back.
class TClockOverride {
public:
    explicit TClockOverride(IClock& clock) : previous_(SetClock(&clock)) {}
    ~TClockOverride() { SetClock(previous_); }
    TClockOverride(const TClockOverride&) = delete;
    TClockOverride& operator=(const TClockOverride&) = delete;

private:
    IClock* previous_;
};

TDateTime Now();
TDateTime NowUTC();
TDateTime Date();  // today at 00:00
TDateTime Time();  // the time of day of Now
// A monotonic counter and its counts per second; always succeed here.
bool QueryPerformanceCounter(int64_t& count);
bool QueryPerformanceFrequency(int64_t& frequency);

// ---------------------------------------------------------------------------
// Text

// Specifiers (letters in either case):
//   d dd            day without / with leading zero
//   ddd dddd        ShortDayNames / LongDayNames; aaa aaaa the same
//   ddddd dddddd    ShortDateFormat / LongDateFormat
//   m mm            month without / with leading zero; right after an h or hh
//                   specifier the minute instead
//   mmm mmmm        ShortMonthNames / LongMonthNames
//   yy yyyy         two- / four-digit year
//   h hh            hour (12-hour clock when an am/pm specifier follows)
//   n nn  s ss      minute, second without / with leading zero
//   z zzz           millisecond without / with leading zeros
//   am/pm a/p       12-hour clock; "am"/"pm" ("a"/"p") in the specifier's own case
//   ampm            12-hour clock; TimeAMString / TimePMString
//   t tt            ShortTimeFormat / LongTimeFormat
//   c               ShortDateFormat, then " " and LongTimeFormat unless the time is 00:00:00
//   /  :            DateSeparator / TimeSeparator
//   '...' "..."     literal text
// Anything else is copied. An empty pattern means "c".
std::string FormatDateTime(std::string_view pattern, TDateTime value);
std::string FormatDateTime(std::string_view pattern, TDateTime value, const TFormatSettings& settings);
std::string DateToStr(TDateTime value);      // ShortDateFormat
std::string TimeToStr(TDateTime value);      // LongTimeFormat
std::string DateTimeToStr(TDateTime value);  // "c"
std::string DateToStr(TDateTime value, const TFormatSettings& settings);
std::string TimeToStr(TDateTime value, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// Dates are numbers separated by DateSeparator in the order of ShortDateFormat
// (month/day/year, day/month/year or year/month/day); two numbers are in the
// current year; a year of one or two digits falls in TwoDigitYearCenturyWindow.
// Times are hour[:min[:sec[<DecimalSeparator>msec]]] with TimeSeparator (msec is a
// count of milliseconds: ".5" is 5 ms, as in the original), with
// TimeAMString/TimePMString (or AM/PM) before or after. Blanks may surround the
// parts. A date-time is a date, optionally followed by a time, or a time alone.
// Failures raise EConvertError "'<s>' is not a valid date", "... valid time",
// "... valid date and time".
bool TryStrToDate(std::string_view s, TDateTime& value);
bool TryStrToTime(std::string_view s, TDateTime& value);
bool TryStrToDateTime(std::string_view s, TDateTime& value);
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDate(std::string_view s);
TDateTime StrToTime(std::string_view s);
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToDate(std::string_view s, const TFormatSettings& settings);
TDateTime StrToTime(std::string_view s, const TFormatSettings& settings);
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings);

}  // namespace rtl
