/*
 * Turns date and time values into text by a pattern, reads text back into a value, and rewrites a
 * pattern as a Delphi format string. All three feed the pattern to the one owned scanner
 * (FScanner) and walk its tokens until kEnd, so the scanner is reset at the start of each call.
 * Format picks each field from the value through FormatToken, using the configurable name tables
 * and relative-day words. Parse matches names only against the built-in English tables. It applies
 * time fields to the value as soon as it reads them, but holds date fields until the whole pattern
 * is read and then checks them.
 */
#include "kelDTFormat.h"

#include "ClassBuilder.h"
#include "SysUtils.h"
#include "kelFormatStringScanner.h"

#include <cstdlib>
#include <optional>

RTL_IMPLEMENT_CLASS(TkelDTFormat, rtl::TObject)

namespace {

// Built-in English names, Monday first and January first; the constructor copies them into the
// configurable tables, and Parse matches against these tables only.
constexpr const char* kDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr const char* kShortDayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Token kinds of the date/time scanner.
enum Kind : uint8_t {
    // Kind numbers must match what the scanner hands out, and their order matters: IsDateKind and
    // IsTimeKind test ranges of them, so a kind added inside a range changes its class.
    kEnd = 0,
    kLiteral = 1,
    kHour = 2,
    kHour2 = 3,
    kHour12 = 4,
    kHour12_2 = 5,
    kAmPm = 6,
    kAmPmUpper = 7,
    kMinute = 8,
    kMinute2 = 9,
    kSecond = 10,
    kSecond2 = 11,
    kMillisecond = 12,
    kMillisecond3 = 13,
    kBeats = 14,
    kDay = 15,
    kDay2 = 16,
    kShortDayName = 17,
    kLongDayName = 18,
    kWeek = 19,
    kWeek2 = 20,
    kMonth = 21,
    kMonth2 = 22,
    kShortMonthName = 23,
    kLongMonthName = 24,
    kYear2 = 25,
    kYear = 26,
    kDST = 27,
    kRelativeShort = 28,
    kRelativeLong = 29,
    kRelativeOnly = 30,
    kGMT = 31,
    kZone = 32,
};

// kLiteral and kEnd belong to neither class, so Format copies literals as written.
bool IsDateKind(uint8_t kind)
{
    return (kind >= kDay && kind <= kYear) || (kind >= kRelativeShort && kind <= kRelativeOnly);
}

bool IsTimeKind(uint8_t kind)
{
    return (kind >= kHour && kind <= kBeats) || kind == kDST || kind == kGMT || kind == kZone;
}

// Padded with leading zeros: one digit to two, one or two digits to three.
std::string TwoDigits(int64_t n)
{
    // Pads only below 10: 7 gives "07", while 12 comes back unchanged.
    std::string text = rtl::IntToStr(n);
    if (n < 10)
        text.insert(text.begin(), '0');
    return text;
}

std::string ThreeDigits(int64_t n)
{
    // 5 gives "005", 42 gives "042", and 123 comes back unchanged.
    std::string text = rtl::IntToStr(n);
    if (n < 10)
        text.insert(text.begin(), 2, '0');
    else if (n < 100)
        text.insert(text.begin(), '0');
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool CarriesTime(TkelCustomDateTime* value)
{
    // Parse's time setters use this to read a time field and then ignore it on a plain date.
    return rtl::Query<TkelTime>(value) || rtl::Query<TkelDateTime>(value);
}

// Today's local date, as a new TkelDate makes it.
TkelDate* NewToday()
{
    // The caller owns the new date and must Free it, as TodayNumber and Parse do.
    return rtl::New<TkelDate>();
}

int64_t TodayNumber()
{
    TkelDate* today = NewToday();
    // Whole days since 0001-01-01, the same day numbering RelativeDay takes from the value.
    int64_t days = today->GetDateTimeRepr() / kelMSecsPerDay;
    today->Free();
    return days;
}

template <size_t N>
std::string NameAt(const std::array<std::string, N>& names, int32_t index)
{
    // Indices are 1-based (1 = Monday or January); an index out of range yields an empty string
    // rather than an error, so Format then prints nothing for the field.
    if (index < 1 || index > static_cast<int32_t>(N))
        return {};
    return names[index - 1];
}

template <size_t N>
void SetNameAt(std::array<std::string, N>& names, int32_t index, const std::string& name)
{
    // An index out of range is ignored without error.
    if (index < 1 || index > static_cast<int32_t>(N))
        return;
    names[index - 1] = name;
}

template <size_t N>
int32_t IndexOfName(const std::array<std::string, N>& names, const std::string& name)
{
    // Exact, case-sensitive comparison, searched from the last entry back, so with duplicate names
    // the highest index is returned; -1 when there is no match.
    for (int32_t i = static_cast<int32_t>(N); i >= 1; --i)
        if (names[i - 1] == name)
            return i;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- reading text

// The text being parsed and the position in it (1-based).
class TkelDTFormat::Reader {
public:
    // Keeps a reference to the text, so the text must outlive the reader; every failure goes to
    // the format's FormatError, which throws EIncorrectFormat in this class.
    Reader(TkelDTFormat& format, const std::string& text) : FFormat(format), FText(text) {}

    // FPos is 1-based, so empty text is at its end from the start.
    bool AtEnd() const { return FPos > FText.size(); }

    // The character at the position, whatever it is, then up to digits - 1
    // further digits, converted to an integer.
    std::optional<int32_t> Number(size_t digits)
    {
        if (AtEnd()) {
            FFormat.FormatError("End of formatted string: cannot read more characters.");
            return std::nullopt;
        }
        // The first character is taken even if it is not a digit, so a sign reaches TryStrToInt.
        // With "7:30" and digits 2, the scan stops at ':', taking "7" and leaving FPos on ':'.
        // With "1230" it takes "12", so fields without separators still split.
        size_t start = FPos - 1;
        size_t end = start + 1;
        while (end < FText.size() && end - start < digits && IsDigit(FText[end]))
            ++end;
        FPos = end + 1;
        std::string_view taken(FText.data() + start, end - start);
        int32_t result;
        if (rtl::TryStrToInt(taken, result))
            return result;
        // Text that is no number is a format error of the text, like every
        // other mismatch; the message is the conversion's own.
        std::string message(1, '\'');
        message.append(taken).append("' is not a valid integer value");
        FFormat.FormatError(message);
        return std::nullopt;
    }

    // The character at the position and up to count - 1 further non-digits.
    std::optional<std::string> Letters(size_t count)
    {
        // Refuses to start on a digit and stops before one, so "pm10" with count 2 yields "pm".
        if (AtEnd() || IsDigit(FText[FPos - 1])) {
            FFormat.FormatError("End of formatted string: cannot read more charcters.");
            return std::nullopt;
        }
        size_t start = FPos - 1;
        size_t end = start + 1;
        while (end < FText.size() && end - start < count && !IsDigit(FText[end]))
            ++end;
        FPos = end + 1;
        return FText.substr(start, end - start);
    }

    // The literal character c must come next.
    void Literal(char c)
    {
        if (AtEnd()) {
            FFormat.FormatError("End of formatted string: cannot read more characters.");
            return;
        }
        // The match is exact and case-sensitive, and the position moves only on a match.
        char found = FText[FPos - 1];
        if (found != c) {
            FFormat.FormatError(std::string("Expected character \"") + c + "\" not found: \"" + found +
                                "\" was found.");
            return;
        }
        ++FPos;
    }

    // Whether the rest of the text begins with word, ignoring case; if so the
    // position moves past it.
    bool Skip(const std::string& word)
    {
        // Comparison ignores case. On failure the position is unchanged, so callers can try
        // several words in turn.
        size_t start = FPos - 1;
        if (start > FText.size() || FText.size() - start < word.size())
            return false;
        if (!rtl::AnsiSameText(std::string_view(FText).substr(start, word.size()), word))
            return false;
        FPos += word.size();
        return true;
    }

    // The index of the first name the rest of the text begins with: the long
    // names, then the short ones; -1 when none matches.
    template <size_t N>
    int32_t Name(const char* const (&longNames)[N], const char* const (&shortNames)[N])
    {
        // Long names are tried before short ones, so "March" is not taken as "Mar" with "ch" left
        // over. The result is 1-based, like the weekday and month fields.
        if (AtEnd())
            return -1;
        for (size_t i = 0; i < N; ++i)
            if (Skip(longNames[i]))
                return static_cast<int32_t>(i + 1);
        for (size_t i = 0; i < N; ++i)
            if (Skip(shortNames[i]))
                return static_cast<int32_t>(i + 1);
        return -1;
    }

private:
    TkelDTFormat& FFormat;
    const std::string& FText;
    size_t FPos = 1;
};

// ---------------------------------------------------------------- TkelDTFormat

TkelDTFormat::TkelDTFormat()
    : FShortDateFormat("MM/dd/yy"),
      FLongDateFormat("MMMM d, yyyy"),
      FShortTimeFormat("H:mm:ss"),
      FLongTimeFormat("hh:mm:ss"),
      FSummertime("Summertime"),
      FWintertime("Wintertime"),
      FToday("Today"),
      FYesterday("Yesterday"),
      FTomorrow("Tomorrow"),
      FScanner(rtl::New<TkelDTFormatScanner>())
{
    // The configurable tables start as copies of the built-in names.
    for (size_t i = 0; i < 7; ++i) {
        FDayNames[i] = kDayNames[i];
        FShortDayNames[i] = kShortDayNames[i];
    }
    for (size_t i = 0; i < 12; ++i) {
        FMonthNames[i] = kMonthNames[i];
        FShortMonthNames[i] = kShortMonthNames[i];
    }
}

TkelDTFormat::~TkelDTFormat()
{
    // The scanner created in the constructor is owned here.
    rtl::Free(FScanner);
}

std::string TkelDTFormat::GetDayName(int32_t index) const { return NameAt(FDayNames, index); }
std::string TkelDTFormat::GetShortDayName(int32_t index) const { return NameAt(FShortDayNames, index); }
std::string TkelDTFormat::GetMonthName(int32_t index) const { return NameAt(FMonthNames, index); }
std::string TkelDTFormat::GetShortMonthName(int32_t index) const { return NameAt(FShortMonthNames, index); }
void TkelDTFormat::SetDayName(int32_t index, const std::string& name) { SetNameAt(FDayNames, index, name); }
void TkelDTFormat::SetShortDayName(int32_t index, const std::string& name) { SetNameAt(FShortDayNames, index, name); }
void TkelDTFormat::SetMonthName(int32_t index, const std::string& name) { SetNameAt(FMonthNames, index, name); }
void TkelDTFormat::SetShortMonthName(int32_t index, const std::string& name)
{
    SetNameAt(FShortMonthNames, index, name);
}

// index is 1-based; an index out of range gives an empty name.
std::string TkelDTFormat::MonthName(int32_t index, bool longName)
{
    return longName ? GetMonthName(index) : GetShortMonthName(index);
}

std::string TkelDTFormat::DayName(int32_t index, bool longName)
{
    return longName ? GetDayName(index) : GetShortDayName(index);
}

// An exact, case-sensitive match against the configurable tables; -1 when none matches.
int32_t TkelDTFormat::MonthIndex(const std::string& name, bool longName)
{
    return longName ? IndexOfName(FMonthNames, name) : IndexOfName(FShortMonthNames, name);
}

int32_t TkelDTFormat::DayIndex(const std::string& name, bool longName)
{
    return longName ? IndexOfName(FDayNames, name) : IndexOfName(FShortDayNames, name);
}

std::string TkelDTFormat::GetDateFormat(bool longFormat)
{
    return longFormat ? FLongDateFormat : FShortDateFormat;
}

std::string TkelDTFormat::GetTimeFormat(bool longFormat)
{
    return longFormat ? FLongTimeFormat : FShortTimeFormat;
}

void TkelDTFormat::FormatError(const std::string& message)
{
    // Every parse failure ends here. Time fields that Parse already wrote to the value stay as
    // written.
    throw EIncorrectFormat(message);
}

// ---------------------------------------------------------------- formatting

std::string TkelDTFormat::Format(const std::string& pattern, TkelCustomDateTime* value)
{
    FScanner->SetText(pattern);
    // A value that is a TkelDate but also a TkelDateTime still gets time fields. A value of none
    // of the three classes gets both date and time fields. A field that does not apply prints its
    // pattern text unchanged.
    bool isDate = rtl::Query<TkelDate>(value) != nullptr;
    bool isTime = rtl::Query<TkelTime>(value) != nullptr;
    bool isDateTime = rtl::Query<TkelDateTime>(value) != nullptr;
    bool timeApplies = !isDate || isDateTime;
    bool dateApplies = !isTime;
    // Computed once, so every am/pm marker in the pattern agrees with the hour.
    bool pm = timeApplies && value->GetHour() >= 12;
    std::string result;
    for (TToken* token = FScanner->NextToken(); token->Kind != kEnd; token = FScanner->NextToken()) {
        uint8_t kind = token->Kind;
        if ((dateApplies && IsDateKind(kind)) || (timeApplies && IsTimeKind(kind)))
            result += FormatToken(kind, token->Text, value, pm);
        else
            result += token->Text;
    }
    return result;
}

std::string TkelDTFormat::FormatToken(uint8_t kind, const std::string& keyword, TkelCustomDateTime* value, bool pm)
{
    TkelDateTime* dateTime = rtl::Query<TkelDateTime>(value);
    switch (kind) {
    case kHour: return rtl::IntToStr(value->GetHour());
    case kHour2: return TwoDigits(value->GetHour());
    case kHour12:
    case kHour12_2: {
        // Hours above 12 lose 12: 13 gives 1 and 23 gives 11, while 0 and 12 stay as they are, so
        // midnight prints as 0.
        int32_t hour = value->GetHour();
        if (hour > 12)
            hour -= 12;
        return kind == kHour12 ? rtl::IntToStr(hour) : TwoDigits(hour);
    }
    case kAmPm: return pm ? "pm" : "am";
    case kAmPmUpper: return pm ? "PM" : "AM";
    case kMinute: return rtl::IntToStr(value->GetMinute());
    case kMinute2: return TwoDigits(value->GetMinute());
    case kSecond: return rtl::IntToStr(value->GetSecond());
    case kSecond2: return TwoDigits(value->GetSecond());
    case kMillisecond: return rtl::IntToStr(value->GetMillisecond());
    case kMillisecond3: return ThreeDigits(value->GetMillisecond());
    // Beats come only from a date-time; other values print "0".
    case kBeats: return dateTime ? rtl::IntToStr(dateTime->GetSwatchBeats()) : "0";
    case kDay: return rtl::IntToStr(value->GetDay());
    case kDay2: return TwoDigits(value->GetDay());
    case kShortDayName: return DayName(value->GetDayOfWeek(), false);
    case kLongDayName: return DayName(value->GetDayOfWeek(), true);
    case kWeek: return rtl::IntToStr(value->GetWeekNumber());
    case kWeek2: return TwoDigits(value->GetWeekNumber());
    case kMonth: return rtl::IntToStr(value->GetMonth());
    case kMonth2: return TwoDigits(value->GetMonth());
    case kShortMonthName: return MonthName(value->GetMonth(), false);
    case kLongMonthName: return MonthName(value->GetMonth(), true);
    case kYear2: {
        // Drops the first two characters: 2024 gives "24", and a year of at most two digits gives
        // an empty string.
        std::string year = rtl::IntToStr(value->GetYear());
        return year.size() > 2 ? year.substr(2) : std::string();
    }
    case kYear: return rtl::IntToStr(value->GetYear());
    // Only a date-time can say whether daylight saving is in force; other values print the
    // keyword.
    case kDST:
        if (!dateTime)
            return keyword;
        return dateTime->IsDST() ? FSummertime : FWintertime;
    case kRelativeShort:
    case kRelativeLong:
    case kRelativeOnly: return RelativeDay(kind, value);
    case kGMT: {
        if (!dateTime)
            return keyword;
        TkelTimeZone* zone = dateTime->GetTimeZone();
        int64_t diff = zone ? zone->GetGMTDiff() : 0;
        // The magnitude is taken in unsigned arithmetic, so even the most negative difference can
        // be negated. Example: -5400000 gives 1 hour and 30 minutes, printed as "(GMT -01:30)".
        // This is the standard offset, without daylight saving. A value without a zone prints
        // "(GMT +00:00)".
        uint64_t magnitude = diff < 0 ? 0 - static_cast<uint64_t>(diff) : static_cast<uint64_t>(diff);
        auto hours = static_cast<int64_t>(magnitude / kelMSecsPerHour);
        auto minutes = static_cast<int64_t>((magnitude % kelMSecsPerHour) / kelMSecsPerMinute);
        return std::string(diff < 0 ? "(GMT -" : "(GMT +") + TwoDigits(hours) + ":" + TwoDigits(minutes) + ")";
    }
    case kZone: {
        if (!dateTime)
            return keyword;
        TkelTimeZone* zone = dateTime->GetTimeZone();
        return zone ? zone->GetName() : std::string();
    }
    default: return keyword;
    }
}

std::string TkelDTFormat::RelativeDay(uint8_t kind, TkelCustomDateTime* value)
{
    // Days are counted in local time: today is the computer's local date, and
    // a zoned value is compared by its local date, not by its UTC day.
    int64_t difference = value->GetLocalDateTimeRepr() / kelMSecsPerDay - TodayNumber();
    // Only 0, +1 and -1 days get words. Other days give the short or long weekday name, or nothing
    // for kRelativeOnly.
    if (difference == 0)
        return FToday;
    if (difference == 1)
        return FTomorrow;
    if (difference == -1)
        return FYesterday;
    if (kind == kRelativeShort)
        return DayName(value->GetDayOfWeek(), false);
    if (kind == kRelativeLong)
        return DayName(value->GetDayOfWeek(), true);
    return {};
}

std::string TkelDTFormat::FormatDate(TkelDate* date, const std::string& pattern)
{
    // An empty pattern falls back to the short date format.
    return Format(pattern.empty() ? FShortDateFormat : pattern, date);
}

std::string TkelDTFormat::FormatDateTime(TkelDateTime* dateTime, const std::string& pattern)
{
    // An empty pattern joins the two short formats with a space, by default "MM/dd/yy H:mm:ss".
    return Format(pattern.empty() ? FShortDateFormat + " " + FShortTimeFormat : pattern, dateTime);
}

std::string TkelDTFormat::ToString(TkelTime* time, TkelTimeFormatLength length)
{
    return Format(GetTimeFormat(length == tflLong), time);
}

std::string TkelDTFormat::ToString(TkelDateTime* dateTime, TkelDateFormatLength dateLength,
                                   TkelTimeFormatLength timeLength)
{
    return Format(GetDateFormat(dateLength == dflLong) + " " + GetTimeFormat(timeLength == tflLong), dateTime);
}

// ---------------------------------------------------------------- parsing

void TkelDTFormat::Parse(const std::string& text, const std::string& pattern, TkelCustomDateTime* value)
{
    // A date field read as -1 means it was never read. Date fields are applied after the whole
    // pattern so that the day is set against the final year and month.
    FScanner->SetText(pattern);
    Reader reader(*this, text);
    bool pm = false;
    int32_t year = -1, month = -1, day = -1, week = -1, weekday = -1;
    for (TToken* token = FScanner->NextToken(); token->Kind != kEnd; token = FScanner->NextToken()) {
        switch (token->Kind) {
        // Only the first character of a literal token is matched.
        case kLiteral: reader.Literal(token->Text[0]); break;
        case kHour:
        case kHour2:
            if (auto n = reader.Number(2))
                SetHour(value, *n);
            break;
        case kHour12:
        case kHour12_2:
            if (auto n = reader.Number(2))
                SetHour(value, pm && *n >= 0 && *n <= 11 ? *n + 12 : *n);
            break;
        case kAmPm:
        case kAmPmUpper:
            // The marker is two non-digit characters compared without case; anything other than am
            // or pm raises. For "pm", an hour below 12 already in the value is moved up by 12.
            if (auto marker = reader.Letters(2)) {
                std::string lower = rtl::LowerCase(*marker);
                if (lower == "pm") {
                    pm = true;
                    if (CarriesTime(value) && value->GetHour() < 12)
                        SetHour(value, value->GetHour() + 12);
                } else if (lower != "am") {
                    FormatError("Expected AM or PM symbol not found.");
                }
            }
            break;
        case kMinute:
        case kMinute2:
            if (auto n = reader.Number(2))
                SetMinute(value, *n);
            break;
        case kSecond:
        case kSecond2:
            if (auto n = reader.Number(2))
                SetSecond(value, *n);
            break;
        case kMillisecond:
        case kMillisecond3:
            if (auto n = reader.Number(3))
                SetMillisecond(value, *n);
            break;
        case kBeats:
            if (auto n = reader.Number(3))
                SetSwatchBeats(value, *n);
            break;
        case kDay:
        case kDay2:
            if (auto n = reader.Number(2))
                day = *n;
            break;
        case kWeek:
        case kWeek2:
            if (auto n = reader.Number(2))
                week = *n;
            break;
        case kMonth:
        case kMonth2:
            if (auto n = reader.Number(2))
                month = *n;
            break;
        case kYear2:
            if (auto n = reader.Number(2))
                year = *n < 51 ? *n + 2000 : *n + 1900;
            break;
        case kYear:
            if (auto n = reader.Number(4))
                year = *n;
            break;
        case kShortDayName:
        // A text with no matching name gives -1, the same as a field never read, so no check
        // follows.
        case kLongDayName: weekday = reader.Name(kDayNames, kShortDayNames); break;
        case kShortMonthName:
        case kLongMonthName: month = reader.Name(kMonthNames, kShortMonthNames); break;
        case kRelativeShort:
        case kRelativeLong:
        case kRelativeOnly: {
            int32_t shift;
            // The relative words are the configurable ones, matched without case. A weekday name
            // is the fallback, and for kRelativeOnly a failed name match keeps any weekday read
            // before.
            if (reader.Skip(FToday))
                shift = 0;
            else if (reader.Skip(FYesterday))
                shift = -1;
            else if (reader.Skip(FTomorrow))
                shift = 1;
            else {
                int32_t match = reader.Name(kDayNames, kShortDayNames);
                if (token->Kind != kRelativeOnly || match != -1)
                    weekday = match;
                break;
            }
            TkelDate* today = NewToday();
            // AddDays carries across month and year ends, so "Yesterday" on 1 January gives 31
            // December of the year before.
            today->AddDays(shift);
            year = today->GetYear();
            month = today->GetMonth();
            day = today->GetDay();
            today->Free();
            break;
        }
        default: break;  // DST, GMT, tz: nothing to read
        }
    }
    // Year, then month, then day, so the value's SetDay checks the day against the month and year
    // that were read. Week and weekday come last and move the date already set.
    if (year != -1)
        SetYear(value, year);
    if (month != -1)
        SetMonth(value, month);
    if (day != -1)
        SetDay(value, day);
    if (week != -1)
        SetWeek(value, week);
    if (weekday != -1)
        SetWeekday(value, weekday);
    // Catches combinations the setters had to move. Example: "Monday" read with a date that falls
    // on a Tuesday makes SetWeekday move the date, so the day no longer equals the day read.
    if ((year != -1 && value->GetYear() != year) || (month != -1 && value->GetMonth() != month) ||
        (day != -1 && value->GetDay() != day) || (week != -1 && value->GetWeekNumber() != week) ||
        (weekday != -1 && value->GetDayOfWeek() != weekday))
        FormatError("The string that was read is not a valid date!");
}

void TkelDTFormat::SetYear(TkelCustomDateTime* value, int32_t year)
{
    // The bound matches the span of a signed 64-bit millisecond count: 2^63 / kelMSecsPerMeanYear
    // is about 292277024.6 years.
    if (year < -292277024 || year > 292277024)
        return FormatError("The specified year is incorrect.");
    value->SetYear(year);
}

void TkelDTFormat::SetMonth(TkelCustomDateTime* value, int32_t month)
{
    if (month < 1 || month > 12)
        return FormatError("The specified month is incorrect.");
    value->SetMonth(month);
}

void TkelDTFormat::SetDay(TkelCustomDateTime* value, int32_t day)
{
    // Only 1..31 is checked here; the value's own SetDay checks the month's length.
    if (day < 1 || day > 31)
        return FormatError("The specified day is incorrect.");
    value->SetDay(day);
}

void TkelDTFormat::SetWeek(TkelCustomDateTime* value, int32_t week)
{
    if (week < 1 || week > 53)
        return FormatError("The specified week is incorrect.");
    value->SetWeekNumber(week);
}

void TkelDTFormat::SetWeekday(TkelCustomDateTime* value, int32_t weekday)
{
    if (weekday < 1 || weekday > 7)
        return FormatError("The specified day of the week is incorrect.");
    value->SetDayOfWeek(weekday);
}

void TkelDTFormat::SetHour(TkelCustomDateTime* value, int32_t hour)
{
    if (hour < 0 || hour > 23)
        return FormatError("The specified hour is incorrect.");
    // The range is checked for every value, but only values that carry a time are changed, so a
    // date accepts a time pattern and ignores the time.
    if (CarriesTime(value))
        value->SetHour(hour);
}

void TkelDTFormat::SetMinute(TkelCustomDateTime* value, int32_t minute)
{
    if (minute < 0 || minute > 59)
        return FormatError("The specified minute is incorrect.");
    if (CarriesTime(value))
        value->SetMinute(minute);
}

void TkelDTFormat::SetSecond(TkelCustomDateTime* value, int32_t second)
{
    if (second < 0 || second > 59)
        return FormatError("The specified number of seconds is incorrect.");
    if (CarriesTime(value))
        value->SetSecond(second);
}

void TkelDTFormat::SetMillisecond(TkelCustomDateTime* value, int32_t millisecond)
{
    if (millisecond < 0 || millisecond > 999)
        return FormatError("The specified number of milliseconds is incorrect.");
    if (CarriesTime(value))
        value->SetMillisecond(millisecond);
}

void TkelDTFormat::SetSwatchBeats(TkelCustomDateTime* value, int32_t beats)
{
    if (beats < 0 || beats > 999)
        return FormatError("The specified number of swatch beats is incorrect.");
    // Unlike the other time setters there is no CarriesTime test: the value is cast to
    // TkelDateTime with rtl::As.
    rtl::As<TkelDateTime>(value)->SetSwatchBeats(beats);
}

// ---------------------------------------------------------------- conversion

std::string TkelDTFormat::ConvertFormatToDelphi(const std::string& pattern)
{
    // Letters, date and time separators and quotes are specifiers there:
    // literal ones go between quotes, so that they print as themselves.
    std::string result;
    // Collects a run of literal characters that would be specifiers there; flush writes the run
    // between double quotes. A double quote itself is written as '"', outside any run.
    std::string quoted;
    auto flush = [&] {
        if (!quoted.empty())
            result += "\"" + quoted + "\"";
        quoted.clear();
    };
    // There an hour counts on the 12-hour clock exactly when an am/pm marker
    // follows it: a 24-hour hour with a marker after it, or a 12-hour hour
    // without one, cannot be said. (Midnight shows as 12 there, as 0 here.)
    bool hour24Open = false;  // a 24-hour hour that no marker may follow
    // hour24Open is never cleared, so any marker after a 24-hour hour fails. hour12Open counts
    // 12-hour hours until a marker clears it. Example: kHour12, ':', kMinute2, ' ', kAmPm gives
    // "h:nn am/pm", while the same without kAmPm gives an empty string.
    int32_t hour12Open = 0;   // 12-hour hours still waiting for their marker
    FScanner->SetText(pattern);
    for (TToken* token = FScanner->NextToken(); token->Kind != kEnd; token = FScanner->NextToken()) {
        if (token->Kind == kLiteral) {
            char c = token->Text[0];
            if (c == '"') {
                flush();
                result += "'\"'";
            } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == ':' || c == '\'') {
                quoted += c;
            } else {
                flush();
                result += c;
            }
            continue;
        }
        flush();
        const char* target = nullptr;
        switch (token->Kind) {
        case kHour: hour24Open = true; target = "h"; break;
        case kHour2: hour24Open = true; target = "hh"; break;
        case kHour12: ++hour12Open; target = "h"; break;
        case kHour12_2: ++hour12Open; target = "hh"; break;
        case kAmPm: target = "am/pm"; break;
        case kAmPmUpper: target = "AM/PM"; break;
        // Minutes are "n" there, because "m" is the month.
        case kMinute: target = "n"; break;
        case kMinute2: target = "nn"; break;
        case kSecond: target = "s"; break;
        case kSecond2: target = "ss"; break;
        case kMillisecond: target = "z"; break;
        case kMillisecond3: target = "zzz"; break;
        case kDay: target = "d"; break;
        case kDay2: target = "dd"; break;
        case kShortDayName: target = "ddd"; break;
        case kLongDayName: target = "dddd"; break;
        case kMonth: target = "m"; break;
        case kMonth2: target = "mm"; break;
        case kShortMonthName: target = "mmm"; break;
        case kLongMonthName: target = "mmmm"; break;
        case kYear2: target = "yy"; break;
        case kYear: target = "yyyy"; break;
        // An empty result means the pattern has no equivalent there.
        default: return {};  // beats, weeks, relative days, DST, GMT, zone names
        }
        if (token->Kind == kAmPm || token->Kind == kAmPmUpper) {
            if (hour24Open)
                return {};
            hour12Open = 0;
        }
        result += target;
    }
    flush();
    // A 12-hour hour that no marker followed would print as a 24-hour hour there.
    if (hour12Open > 0)
        return {};
    return result;
}
