/*
 * Converts between TDateTime values (a day count whose fraction is the time of day) and calendar
 * fields, reads the clock, and formats and parses dates and times under TFormatSettings. Decoding
 * first turns a value into a day count from 0001-01-01 plus the milliseconds of the day
 * (ToTimeStamp), then splits each part; encoding builds the day count directly and subtracts
 * DateDelta. The clock is read through an IClock installed with SetClock, falling back to a system
 * clock when none is set. FormatDateTime decodes the value once and lets DateTimeWriter walk the
 * pattern, while the StrTo functions run a DateTimeScanner that follows the settings' date order.
 */
#include "DateUtils.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <ctime>

namespace rtl {

namespace {

// Cumulative days before each month, with row 1 for leap years; index 0 is unused. For example,
// March in a leap year starts after 60 days.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Beyond this many days a value has no date (and its millisecond count would
// not fit an Int64).
constexpr double kMaxDays = 1e9;

// The original's time stamp: days since 0001-01-01 counted from 1, and the
// milliseconds of the day.
struct TimeStamp {
    int64_t date = 0;
    // Never negative: a negative value keeps its time of day as a positive offset.
    int time = 0;
};

bool ToTimeStamp(TDateTime value, TimeStamp& ts)
{
    // NaN, infinities and values beyond kMaxDays are rejected; the callers then decode zeros.
    if (!std::isfinite(value) || std::fabs(value) > kMaxDays)
        return false;
    // Rounds to the nearest millisecond first. For -1.25 the total is -108000000; the division
    // truncates toward zero, so the date part is DateDelta - 1 and the time is 21600000 ms
    // (06:00).
    int64_t total = std::llrint(value * MSecsPerDay);
    ts.date = DateDelta + total / MSecsPerDay;
    ts.time = int((total < 0 ? -total : total) % MSecsPerDay);
    return true;
}

void DecodeDays(int64_t date, int& year, int& month, int& day)
{
    // A day count of 0 or below has no calendar date and decodes as 0/0/0.
    if (date <= 0) {
        year = month = day = 0;
        return;
    }
    // Civil date from a day count whose year starts on March 1 (0000-03-01 = 0).
    int64_t z = date - 1 + 306;
    // Splits z into 400-year eras of 146097 days; z is positive here, so the division needs no
    // floor correction.
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    // Year within the era, removing the extra days of leap years; for z = 306 this gives yoe 0 and
    // doy 306.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index counted from March = 0, using 153 days per five months; doy 306 gives mp 10.
    int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February (mp 10 and 11) belong to the next civil year. Day 1 therefore decodes
    // to day 1, month 1, year 1.
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

void DecodeMSecs(int ms, int& hour, int& min, int& sec, int& msec)
{
    // ms is below one day, so hour stays within 0-23.
    hour = ms / 3600000;
    min = ms / 60000 % 60;
    sec = ms / 1000 % 60;
    msec = ms % 1000;
}

// The system clock: local and UTC time from the real-time clock, the monotonic
// clock in nanoseconds as the performance counter.
class SystemClock final : public IClock {
public:
    TDateTime Now() override { return Read(false); }
    TDateTime NowUTC() override { return Read(true); }
    int64_t PerformanceCounter() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Nanoseconds, matching the frequency of 1e9 reported below.
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    int64_t PerformanceFrequency() override { return 1000000000; }

private:
    static TDateTime Read(bool utc)
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        std::tm tm{};
        time_t seconds = ts.tv_sec;
        if (utc)
            gmtime_r(&seconds, &tm);
        else
            localtime_r(&seconds, &tm);
        TDateTime date = 0;
        TDateTime time = 0;
        // With fields from struct tm the encodes only fail for a year outside 1-9999, which leaves
        // the date at 0.
        TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date);
        // Clamps a leap second of 60, which TryEncodeTime would reject; the nanoseconds become
        // milliseconds 0-999.
        TryEncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), int(ts.tv_nsec / 1000000), time);
        return date + time;
    }
};

SystemClock systemClock;
// Null means that the system clock is used.
std::atomic<IClock*> installedClock{nullptr};

IClock& CurrentClock()
{
    // Acquire pairs with the acq_rel exchange in SetClock.
    IClock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

}  // namespace

bool IsLeapYear(int year)
{
    // 1900 is not a leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    static constexpr int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date)
{
    // The day limit comes from DaysInAMonth, so February 29 is accepted only in leap years.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    int64_t y = year - 1;
    // For 2000-03-01: y = 1999 gives 729635 + 499 - 19 + 4 = 730119, plus 60 days before March in
    // a leap year, plus 1, giving 730180. For 0001-01-01 the count is 1.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[IsLeapYear(year)][month] + day;
    date = TDateTime(days - DateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode");
    return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time)
{
    if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= MinsPerHour || sec < 0 || sec >= SecsPerMin ||
        msec < 0 || msec >= MSecsPerSec)
        return false;
    // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    time = TDateTime(hour * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime time;
    if (!TryEncodeTime(hour, min, sec, msec, time))
        throw EConvertError("Invalid argument to time encode");
    return time;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value)
{
    TDateTime date;
    TDateTime time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time))
        return false;
    // For a negative date the time is subtracted: date -1 at 06:00 gives -1.25, which ToTimeStamp
    // reads back as the same day and time.
    value = date < 0 ? date - time : date + time;
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    // Invalid fields raise through EncodeDate or EncodeTime, with their messages.
    TDateTime value = EncodeDate(year, month, day);
    TDateTime time = EncodeTime(hour, min, sec, msec);
    return value < 0 ? value - time : value + time;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day)
{
    TimeStamp ts;
    if (!ToTimeStamp(date, ts)) {
        year = month = day = 0;
        return;
    }
    DecodeDays(ts.date, year, month, day);
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec)
{
    TimeStamp ts;
    if (!ToTimeStamp(time, ts))
        ts.time = 0;
    DecodeMSecs(ts.time, hour, min, sec, msec);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec)
{
    TimeStamp ts;
    if (!ToTimeStamp(value, ts))
        ts = TimeStamp{};
    DecodeDays(ts.date, year, month, day);
    DecodeMSecs(ts.time, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value)
{
    TimeStamp ts;
    if (!ToTimeStamp(value, ts))
        return 0;
    // The double modulo keeps negative day counts in 1..7: -3 gives ((-3 % 7) + 7) % 7 = 4, so the
    // result is 5. Day 1 gives 2.
    return int((ts.date % 7 + 7) % 7) + 1;
}

// ---------------------------------------------------------------------------
// Clock

IClock* SetClock(IClock* clock)
{
    // Returns the previous clock; installing null reverts to the system clock.
    return installedClock.exchange(clock, std::memory_order_acq_rel);
}

TDateTime Now()
{
    return CurrentClock().Now();
}

TDateTime NowUTC()
{
    return CurrentClock().NowUTC();
}

TDateTime Date()
{
    // Truncates toward zero, so for a negative value the result is its date part.
    return std::trunc(Now());
}

TDateTime Time()
{
    TDateTime now = Now();
    // fabs gives the time of day as a positive fraction for negative values too.
    return std::fabs(now - std::trunc(now));
}

bool QueryPerformanceCounter(int64_t& count)
{
    count = CurrentClock().PerformanceCounter();
    return true;
}

bool QueryPerformanceFrequency(int64_t& frequency)
{
    frequency = CurrentClock().PerformanceFrequency();
    return true;
}

// ---------------------------------------------------------------------------
// FormatDateTime

namespace {

struct DateTimeParts {
    int year, month, day, hour, min, sec, msec, dayOfWeek;
};

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word)
{
    // Compares lengths by subtraction on size_t, so at must not exceed s.size().
    return s.size() - at >= word.size() && SameText(s.substr(at, word.size()), word);
}

void AppendNumber(std::string& out, int value, int minDigits)
{
    // Twelve characters hold any int, sign included.
    char buf[12];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    int n = int(end - buf);
    // Pads on the left with zeros: 7 with minDigits 2 gives "07".
    if (n < minDigits)
        out.append(size_t(minDigits - n), '0');
    out.append(buf, end);
}

void AppendName(std::string& out, const std::string* names, int count, int index)
{
    // An index out of range writes nothing, for example dayOfWeek 0 for an invalid value.
    if (index >= 1 && index <= count)
        out += names[index - 1];
}

class DateTimeWriter {
public:
    DateTimeWriter(std::string& out, const DateTimeParts& p, const TFormatSettings& fs) : out_(out), p_(p), fs_(fs) {}

    // Nested patterns (c, ddddd, t, ...) are expanded two levels deep, no deeper.
    void Append(std::string_view pattern)
    {
        // The top-level pattern runs at level 1 and one nested format at level 2. A format named
        // from inside a nested one writes nothing.
        if (level_ >= 2)
            return;
        ++level_;
        Write(pattern);
        --level_;
    }

private:
    void Write(std::string_view f)
    {
        char lastToken = ' ';
        bool twelveHourClock = false;  // sticks once an am/pm specifier is seen
        size_t i = 0;
        while (i < f.size()) {
            // The original case is kept to count runs and to copy literals; matching uses the
            // upper case.
            const char original = f[i];
            char token = UpperAscii(original);
            size_t start = i++;
            // Consumes the run of the identical character, so "Mm" is two separate one-letter
            // tokens.
            auto count = [&]() {
                while (i < f.size() && f[i] == original)
                    ++i;
                return int(i - start);
            };
            if (token >= 'A' && token <= 'Z') {
                // An M whose previous letter token was H means minutes: in "hh:mm" the ':' is not
                // a letter, so "mm" becomes N.
                if (token == 'M' && lastToken == 'H')
                    token = 'N';
                lastToken = token;
            }
            switch (token) {
            case 'Y': {
                int n = count();
                // "yy" gives 2024 as "24"; three or more y's give four digits.
                if (n <= 2)
                    AppendNumber(out_, p_.year % 100, 2);
                else
                    AppendNumber(out_, p_.year, 4);
                break;
            }
            case 'M': {
                int n = count();
                if (n <= 2)
                    AppendNumber(out_, p_.month, n);
                else if (n == 3)
                    AppendName(out_, fs_.ShortMonthNames.data(), 12, p_.month);
                else
                    AppendName(out_, fs_.LongMonthNames.data(), 12, p_.month);
                break;
            }
            case 'D': {
                int n = count();
                if (n <= 2)
                    AppendNumber(out_, p_.day, n);
                else if (n == 3)
                    AppendName(out_, fs_.ShortDayNames.data(), 7, p_.dayOfWeek);
                else if (n == 4)
                    AppendName(out_, fs_.LongDayNames.data(), 7, p_.dayOfWeek);
                else if (n == 5)
                    Append(fs_.ShortDateFormat);
                else
                    Append(fs_.LongDateFormat);
                break;
            }
            case 'H': {
                int n = count();
                int hour = p_.hour;
                // Once an am/pm specifier lies ahead, hour 0 shows as 12 and hours 13-23 lose 12
                // (13 gives 1). The choice sticks for the rest of the pattern.
                twelveHourClock = twelveHourClock || TwelveHourClockAhead(f, i);
                if (twelveHourClock) {
                    if (hour == 0)
                        hour = 12;
                    else if (hour > 12)
                        hour -= 12;
                }
                // More than two h's still pad to only two digits.
                AppendNumber(out_, hour, std::min(n, 2));
                break;
            }
            case 'N':
                AppendNumber(out_, p_.min, std::min(count(), 2));
                break;
            case 'S':
                AppendNumber(out_, p_.sec, std::min(count(), 2));
                break;
            case 'Z':
                AppendNumber(out_, p_.msec, std::min(count(), 3));
                break;
            case 'T':
                // "t" expands ShortTimeFormat; "tt" or longer expands LongTimeFormat.
                Append(count() == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat);
                break;
            case 'C':
                // Consumes the run of c's so that "cc" expands only once.
                count();
                Append(fs_.ShortDateFormat);
                // The time is added only when the value is not exactly midnight; milliseconds are
                // ignored here.
                if (p_.hour != 0 || p_.min != 0 || p_.sec != 0) {
                    out_ += ' ';
                    Append(fs_.LongTimeFormat);
                }
                break;
            case 'A':
                // WriteAmPm answers the length it consumed, and scanning resumes after it.
                i = start + WriteAmPm(f, start, twelveHourClock);
                break;
            case '/':
                // A zero separator writes nothing.
                if (fs_.DateSeparator)
                    out_ += fs_.DateSeparator;
                break;
            case ':':
                if (fs_.TimeSeparator)
                    out_ += fs_.TimeSeparator;
                break;
            case '\'':
            case '"': {
                // Copies the quoted text verbatim up to the matching quote; without a closing
                // quote the rest of the pattern is copied.
                size_t close = f.find(original, i);
                size_t stop = close == std::string_view::npos ? f.size() : close;
                out_.append(f.substr(i, stop - i));
                i = stop == f.size() ? stop : stop + 1;
                break;
            }
            default:
                // Digits, spaces, punctuation and letters without a case above are copied as
                // written.
                out_ += original;
                break;
            }
        }
    }

    // Whether an am/pm specifier comes after an hour specifier, before the next
    // hour specifier: the first "a" outside quotes decides.
    static bool TwelveHourClockAhead(std::string_view f, size_t from)
    {
        char quote = 0;
        for (size_t i = from; i < f.size(); ++i) {
            char c = f[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == 'h' || c == 'H') {
                // The next hour specifier ends the search, so a later am/pm applies only to its
                // own hour.
                return false;
            } else if (c == 'a' || c == 'A') {
                return StartsWithNoCase(f, i, "AM/PM") || StartsWithNoCase(f, i, "A/P") ||
                       StartsWithNoCase(f, i, "AMPM");
            }
        }
        return false;
    }

    // Writes the specifier starting with "a" at `at`; answers its length.
    size_t WriteAmPm(std::string_view f, size_t at, bool& twelveHourClock)
    {
        bool pm = p_.hour >= 12;
        if (StartsWithNoCase(f, at, "AM/PM")) {
            // Copies the pattern's own text, so its case is kept: "am/pm" at 15:00 writes "pm".
            out_.append(f.substr(at + (pm ? 3 : 0), 2));
            twelveHourClock = true;
            return 5;
        }
        if (StartsWithNoCase(f, at, "A/P")) {
            // "a/p" writes one character: "p" at 15:00.
            out_ += f[at + (pm ? 2 : 0)];
            twelveHourClock = true;
            return 3;
        }
        if (StartsWithNoCase(f, at, "AMPM")) {
            out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
            twelveHourClock = true;
            return 4;
        }
        // "aaaa" and "aaa" write day names and do not switch to the twelve-hour clock.
        if (StartsWithNoCase(f, at, "AAAA")) {
            AppendName(out_, fs_.LongDayNames.data(), 7, p_.dayOfWeek);
            return 4;
        }
        if (StartsWithNoCase(f, at, "AAA")) {
            AppendName(out_, fs_.ShortDayNames.data(), 7, p_.dayOfWeek);
            return 3;
        }
        // A lone "a" that starts no specifier is copied literally.
        out_ += f[at];
        return 1;
    }

    std::string& out_;
    const DateTimeParts& p_;
    const TFormatSettings& fs_;
    int level_ = 0;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const TFormatSettings& settings)
{
    DateTimeParts p{};
    // The value is decoded once; the writer reuses these fields for every specifier.
    DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.min, p.sec, p.msec);
    p.dayOfWeek = DayOfWeek(value);
    std::string out;
    DateTimeWriter writer(out, p, settings);
    // An empty pattern formats as "c".
    writer.Append(pattern.empty() ? std::string_view("c") : pattern);
    return out;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value)
{
    return FormatDateTime(pattern, value, FormatSettings);
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings)
{
    // "ddddd" expands ShortDateFormat.
    return FormatDateTime("ddddd", value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    // "tt" expands LongTimeFormat.
    return FormatDateTime("tt", value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime("c", value, settings);
}

std::string DateToStr(TDateTime value)
{
    return DateToStr(value, FormatSettings);
}

std::string TimeToStr(TDateTime value)
{
    return TimeToStr(value, FormatSettings);
}

std::string DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, FormatSettings);
}

// ---------------------------------------------------------------------------
// Reading dates and times

namespace {

class DateTimeScanner {
public:
    DateTimeScanner(std::string_view s, const TFormatSettings& fs) : s_(s), fs_(fs) {}

    bool AtEnd() const { return pos_ >= s_.size(); }
    size_t Position() const { return pos_; }
    void Reset(size_t pos) { pos_ = pos; }

    void SkipBlanks()
    {
        // Only spaces count as blanks.
        while (pos_ < s_.size() && s_[pos_] == ' ')
            ++pos_;
    }

    // Up to four digits after blanks; the number of digits read goes to length.
    bool Number(int& value, int& length)
    {
        SkipBlanks();
        size_t start = pos_;
        value = 0;
        // Reads at most four digits: "20245" gives 2024 and leaves the 5.
        while (pos_ < s_.size() && pos_ - start < 4 && s_[pos_] >= '0' && s_[pos_] <= '9')
            value = value * 10 + (s_[pos_++] - '0');
        length = int(pos_ - start);
        return length > 0;
    }

    bool Char(char c)
    {
        SkipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool Word(std::string_view word)
    {
        SkipBlanks();
        // An empty word never matches, so an empty TimeAMString falls through to "AM".
        if (word.empty() || !StartsWithNoCase(s_, pos_, word))
            return false;
        pos_ += word.size();
        return true;
    }

    bool Date(TDateTime& date)
    {
        enum Order { MDY, DMY, YMD } order = MDY;
        // The first of Y/E, M or D in ShortDateFormat decides the order: "dd/mm/yyyy" gives DMY,
        // "yyyy-mm-dd" gives YMD, and no such letter keeps MDY.
        for (char c : fs_.ShortDateFormat) {
            char u = UpperAscii(c);
            if (u == 'E' || u == 'Y') {
                order = YMD;
                break;
            }
            if (u == 'M')
                break;
            if (u == 'D') {
                order = DMY;
                break;
            }
        }
        int n1, n2, n3, l1, l2, l3;
        if (!(Number(n1, l1) && Char(fs_.DateSeparator) && Number(n2, l2)))
            return false;
        int year = 0, month = 0, day = 0;
        int currentYear = 0;
        int unused;
        // The current year fills a missing year and centers the two-digit window.
        DecodeDate(Now(), currentYear, unused, unused);
        if (Char(fs_.DateSeparator)) {
            if (!Number(n3, l3))
                return false;
            int yearLength = 0;
            switch (order) {
            case MDY:
                year = n3, yearLength = l3, month = n1, day = n2;
                break;
            case DMY:
                year = n3, yearLength = l3, month = n2, day = n1;
                break;
            case YMD:
                year = n1, yearLength = l1, month = n2, day = n3;
                break;
            }
            // With current year 2024 and window 50, the pivot is 1974: "30" becomes 1930, which is
            // below the pivot, so it moves to 2030, while "80" becomes 1980. A window of 0 gives
            // pivot 2024, so "30" is 2030 with no adjustment.
            if (yearLength <= 2) {
                int window = fs_.TwoDigitYearCenturyWindow;
                int pivot = currentYear - window;
                year += pivot / 100 * 100;
                if (window > 0 && year < pivot)
                    year += 100;
            }
        } else {
            year = currentYear;
            // Two numbers mean day and month in the current year; YMD reads them as month and day
            // like MDY.
            if (order == DMY)
                day = n1, month = n2;
            else
                month = n1, day = n2;
        }
        // A trailing separator is allowed.
        Char(fs_.DateSeparator);
        SkipBlanks();
        return TryEncodeDate(year, month, day, date);
    }

    bool Time(TDateTime& time)
    {
        // AM/PM is accepted before the numbers or, failing that, after them.
        int baseHour = AmPm();
        int hour, min = 0, sec = 0, msec = 0, length;
        if (!Number(hour, length))
            return false;
        if (Char(fs_.TimeSeparator)) {
            if (!Number(min, length))
                return false;
            if (Char(fs_.TimeSeparator)) {
                if (!Number(sec, length))
                    return false;
                // Milliseconds follow the decimal separator. Four digits read here can exceed 999,
                // and TryEncodeTime then rejects them.
                if (Char(fs_.DecimalSeparator) && !Number(msec, length))
                    return false;
            }
        }
        if (baseHour < 0)
            baseHour = AmPm();
        if (baseHour >= 0) {
            // With AM/PM the hour must be 1-12: "12 AM" gives 0, "12 PM" gives 12 and "1 PM" gives
            // 13.
            if (hour == 0 || hour > 12)
                return false;
            hour = hour % 12 + baseHour;
        }
        SkipBlanks();
        return TryEncodeTime(hour, min, sec, msec, time);
    }

private:
    // 0 for AM, 12 for PM, -1 for neither.
    int AmPm()
    {
        if (Word(fs_.TimeAMString) || Word("AM"))
            return 0;
        if (Word(fs_.TimePMString) || Word("PM"))
            return 12;
        return -1;
    }

    std::string_view s_;
    const TFormatSettings& fs_;
    size_t pos_ = 0;
};

[[noreturn]] void RaiseInvalid(std::string_view s, const char* what)
{
    throw EConvertError("'" + std::string(s) + "' is not a valid " + what);
}

}  // namespace

bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings)
{
    DateTimeScanner scanner(s, settings);
    TDateTime date;
    // The whole string must be consumed.
    if (!scanner.Date(date) || !scanner.AtEnd())
        return false;
    value = date;
    return true;
}

bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings)
{
    DateTimeScanner scanner(s, settings);
    TDateTime time;
    if (!scanner.Time(time) || !scanner.AtEnd())
        return false;
    value = time;
    return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings)
{
    DateTimeScanner scanner(s, settings);
    TDateTime date;
    TDateTime time = 0;
    // Reads a date, optionally followed by a time that must end the string. Otherwise the whole
    // string is tried as a time alone, so "13:45" parses as a time.
    if (!scanner.Date(date) || !(scanner.AtEnd() || (scanner.Time(time) && scanner.AtEnd())))
        return TryStrToTime(s, value, settings);
    value = date < 0 ? date - time : date + time;
    return true;
}

bool TryStrToDate(std::string_view s, TDateTime& value)
{
    return TryStrToDate(s, value, FormatSettings);
}

bool TryStrToTime(std::string_view s, TDateTime& value)
{
    return TryStrToTime(s, value, FormatSettings);
}

bool TryStrToDateTime(std::string_view s, TDateTime& value)
{
    return TryStrToDateTime(s, value, FormatSettings);
}

TDateTime StrToDate(std::string_view s, const TFormatSettings& settings)
{
    TDateTime value;
    // The message reads "'abc' is not a valid date".
    if (!TryStrToDate(s, value, settings))
        RaiseInvalid(s, "date");
    return value;
}

TDateTime StrToTime(std::string_view s, const TFormatSettings& settings)
{
    TDateTime value;
    if (!TryStrToTime(s, value, settings))
        RaiseInvalid(s, "time");
    return value;
}

TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings)
{
    TDateTime value;
    if (!TryStrToDateTime(s, value, settings))
        RaiseInvalid(s, "date and time");
    return value;
}

TDateTime StrToDate(std::string_view s)
{
    return StrToDate(s, FormatSettings);
}

TDateTime StrToTime(std::string_view s)
{
    return StrToTime(s, FormatSettings);
}

TDateTime StrToDateTime(std::string_view s)
{
    return StrToDateTime(s, FormatSettings);
}

}  // namespace rtl
