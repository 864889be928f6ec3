/*
 * Tests the pattern scanner and TkelDTFormat: formatting, parsing, the error that each misfitting
 * text raises, and conversion of patterns to the runtime's FormatDateTime syntax. The fixture
 * installs a fixed clock for every test, so relative words such as Today always answer the same.
 * Each test gets a fresh formatter, so names replaced in one test never reach another. Parse tests
 * start from a known value and check all seven fields, which shows both what a pattern sets and
 * what it leaves alone.
 */
#include "FixedClock.h"
#include "kelDTFormat.h"
#include "kelFormatStringScanner.h"

#include "DateUtils.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Today is Friday 2021-03-05 on the test clock.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { format = new TkelDTFormat(); }
    void TearDown() override { format->Free(); }

    // Local 15:07:09.123 and UTC 14:07:09.123 on Friday 2021-03-05, so the test clock sits one
    // hour east of UTC.
    FixedClock clock{rtl::EncodeDateTime(2021, 3, 5, 15, 7, 9, 123), rtl::EncodeDateTime(2021, 3, 5, 14, 7, 9, 123)};
    // Needs clock already built: members are built in declaration order, so this line must stay
    // below clock.
    rtl::TClockOverride useClock{clock};
    TkelDTFormat* format = nullptr;
};

// The tokens of a pattern as "kind:text" joined by blanks.
std::string Tokens(const std::string& pattern)
{
    // rtl::New, not new: the keyword table is filled in AfterConstruction, and without it every
    // character would scan as a literal.
    TkelDTFormatScanner* scanner = rtl::New<TkelDTFormatScanner>();
    // SetText leaves the first token in the lookahead and Token empty, so the first NextToken
    // already returns a real token. Kind 0 ends the loop, and an empty pattern gives an empty
    // result.
    scanner->SetText(pattern);
    std::string result;
    for (TToken* t = scanner->NextToken(); t->Kind != 0; t = scanner->NextToken())
        result += (result.empty() ? "" : " ") + std::to_string(t->Kind) + ":" + t->Text;
    scanner->Free();
    return result;
}

// All seven fields in one string, so a parse check sees both what the pattern set and what it left
// alone.
std::string Ymd(const TkelCustomDateTime* v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", v->GetYear(), v->GetMonth(), v->GetDay(),
                  v->GetHour(), v->GetMinute(), v->GetSecond(), v->GetMillisecond());
    return text;
}

// ---------------------------------------------------------------- scanner

TEST(Scanner, LongestKeywordWinsAndCutKeywordsReadAsTheFirstThatFits)
{
    struct Case {
        const char* pattern;
        const char* tokens;
    };
    // Greedy matching: "MMMMM" takes MMMM and leaves M, and "SSS" takes SS and leaves S. A cut
    // keyword takes the first table entry that begins with the text read: "a" is ap, "y" is yy,
    // and "D" stays D because D comes before DD, DDD and DST in the table. In "DSx", x ends the
    // only candidate, so it is given back and scans as a literal.
    const std::vector<Case> cases = {
        {"MMMMM", "24:MMMM 21:M"},
        {"yyy-", "26:yyyy 1:-"},
        {"a", "6:ap"},
        {"y", "25:yy"},
        {"D", "28:D"},
        {"G", "31:GMT"},
        {"t", "32:tz"},
        {"DDDD", "30:DDD 28:D"},
        {"hh:mm", "3:hh 1:: 9:mm"},
        {"dd.MM.yyyy", "16:dd 1:. 22:MM 1:. 26:yyyy"},
        {"x T", "1:x 1:  1:T"},
        {"DSx", "27:DST 1:x"},
        {"DST", "27:DST"},
        {"bb ", "14:bbb 1: "},
        {"SSS", "13:SS 12:S"},
        // At the very end a keyword cut short reads as it does elsewhere.
        {"DS", "27:DST"},
        {"yyy", "26:yyyy"},
        {"GM", "31:GMT"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.pattern), c.tokens) << c.pattern;
}

// ---------------------------------------------------------------- formatting

TEST_F(FormatTest, FormatsDatesTimesAndDateTimes)
{
    TkelDate* date = rtl::New<TkelDate>(2021, 3, 5);
    TkelTime* time = new TkelTime(rtl::BareTag{});
    time->SetTime(15, 7, 9, 5);
    // Zone nil: the cases below expect such a value to print an offset of +00:00, Wintertime and
    // an empty tz.
    TkelDateTime* dateTime = rtl::New<TkelDateTime>(2021, 3, 5, 15, 7, 9, 5, nullptr);
    TkelDSTDateTime* bound = new TkelDSTDateTime(dateTime->GetDateTimeRepr());
    struct Case {
        const char* pattern;
        TkelCustomDateTime* value;
        const char* expected;
    };
    // Keywords the value lacks print as literal text: time fields for a date, and date fields for
    // a time. Friday 2021-03-05 lies in ISO week 9. SS pads the millisecond 5 to 005 while S
    // writes it bare. For dateTime, counting from 23:00 the day has run 16:07:09, which is 58029
    // s, and 58029 / 86.4 s per beat is 671.6, so bbb writes 671. The empty tz leaves the blank
    // before the bar.
    const std::vector<Case> cases = {
        {"dd.MM.yyyy", date, "05.03.2021"},
        {"MMMM d, yyyy", date, "March 5, 2021"},
        {"ddd dddd MMM", date, "Fri Friday Mar"},
        {"w ww yy", date, "9 09 21"},
        {"H:mm ap", time, "3:07 pm"},
        {"H:mm AP", dateTime, "3:07 PM"},
        {"hh:mm:ss.SS S", dateTime, "15:07:09.005 5"},
        {"hh:mm", date, "hh:mm"},
        {"dd ap", time, "dd pm"},
        {"bbb", time, "0"},
        {"bbb", date, "bbb"},
        {"bbb", dateTime, "671"},
        {"DST GMT tz", time, "DST GMT tz"},
        {"DST GMT tz|", dateTime, "Wintertime (GMT +00:00) |"},
        {"yyyy-MM-dd hh GMT", bound, "2021-03-05 15 GMT"},
        {"yyyy-MM-ddThh:mm:ss", dateTime, "2021-03-05T15:07:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format->Format(c.pattern, c.value), c.expected) << c.pattern;
    for (TkelCustomDateTime* v : std::vector<TkelCustomDateTime*>{date, time, dateTime, bound})
        v->Free();
}

TEST_F(FormatTest, TwelveHourClock)
{
    struct Case {
        int hour, minute;
        const char* expected;
    };
    // HH pads the 12-hour hour, so 21 gives 09 pm, while hour 0 stays 00 am and noon reads 12 pm.
    const std::vector<Case> cases = {{9, 30, "09:30 am"}, {21, 30, "09:30 pm"}, {0, 15, "00:15 am"}, {12, 0, "12:00 pm"}};
    for (const Case& c : cases) {
        TkelTime* time = new TkelTime(rtl::BareTag{});
        time->SetTime(c.hour, c.minute, 0, 0);
        EXPECT_EQ(format->Format("HH:mm ap", time), c.expected);
        time->Free();
    }
}

TEST_F(FormatTest, ShortYearsDropTheFirstTwoDigits)
{
    TkelDate* date = rtl::New<TkelDate>(2021, 1, 1);
    EXPECT_EQ(format->Format("yy", date), "21");
    // Year 5 has one digit, so dropping two leaves yy empty, and yyyy writes the year unpadded.
    date->SetYear(5);
    EXPECT_EQ(format->Format("yy|yyyy", date), "|5");
    date->Free();
}

TEST_F(FormatTest, ZoneOffsetsNamesAndSummerTime)
{
    TkelTimeZone* west = new TkelTimeZone("EST", -5 * kelMSecsPerHour);
    TkelTimeZone* india = new TkelTimeZone("IST", 5 * kelMSecsPerHour + 30 * kelMSecsPerMinute);
    // One change spanning every value from 0 upward, so any value of this zone reads as summer
    // time. Offsets print as signed hours and minutes, so 5 h 30 prints as +05:30.
    india->GetDSTChanges()->Add(new TkelDSTPeriod(new TkelDSTDateTime(0), new TkelDSTDateTime(INT64_MAX), 1));
    TkelDateTime* a = rtl::New<TkelDateTime>(2021, 3, 5, 12, 0, 0, 0, west);
    TkelDateTime* b = rtl::New<TkelDateTime>(2021, 3, 5, 12, 0, 0, 0, india);
    EXPECT_EQ(format->Format("GMT tz DST", a), "(GMT -05:00) EST Wintertime");
    EXPECT_EQ(format->Format("GMT tz DST", b), "(GMT +05:30) IST Summertime");
    format->SetSummertime("zomertijd");
    EXPECT_EQ(format->Format("DST", b), "zomertijd");
    a->Free();
    b->Free();
    west->Free();
    india->Free();
}

TEST_F(FormatTest, RelativeDaysAgainstTheLocalDate)
{
    struct Case {
        int shift;
        const char* expected;
    };
    // Relative words come from the fixed clock's date. Three days on is Monday 2021-03-08, where D
    // and DD fall back to the short and long day name and DDD writes nothing.
    const std::vector<Case> cases = {{0, "Today|Today|Today"},
                                     {1, "Tomorrow|Tomorrow|Tomorrow"},
                                     {-1, "Yesterday|Yesterday|Yesterday"},
                                     {3, "Mon|Monday|"}};
    for (const Case& c : cases) {
        TkelDate* date = rtl::New<TkelDate>(2021, 3, 5);
        date->AddDays(c.shift);
        EXPECT_EQ(format->Format("D|DD|DDD", date), c.expected);
        date->Free();
    }
    // 2021-03-05 23:30 UTC is already Saturday two hours east of Greenwich.
    TkelTimeZone* zone = new TkelTimeZone("EET", 2 * kelMSecsPerHour);
    // The UTC instant falls on 2021-03-05, which would give Today; Tomorrow shows that the zone's
    // local date is compared with the clock's.
    TkelDateTime* late = rtl::New<TkelDateTime>(2021, 3, 6, 1, 30, 0, 0, zone);
    EXPECT_EQ(format->Format("DDD", late), "Tomorrow");
    late->Free();
    zone->Free();
}

TEST_F(FormatTest, NamesCanBeReplaced)
{
    // Day 5 is Friday, so day indexes run from Monday as 1. MonthIndex finds only current names,
    // so the replaced English name answers -1, and index 0 or 13 answers an empty name.
    format->SetMonthName(3, "maart");
    format->SetShortDayName(5, "vr");
    format->SetToday("Vandaag");
    TkelDate* date = rtl::New<TkelDate>(2021, 3, 5);
    EXPECT_EQ(format->Format("ddd d MMMM|D", date), "vr 5 maart|Vandaag");
    EXPECT_EQ(format->MonthIndex("maart", true), 3);
    EXPECT_EQ(format->MonthIndex("March", true), -1);
    format->SetShortDayName(7, "Mon");
    EXPECT_EQ(format->DayIndex("Mon", false), 7);
    EXPECT_EQ(format->GetDayName(0), "");
    EXPECT_EQ(format->GetMonthName(13), "");
    date->Free();
}

TEST_F(FormatTest, DefaultPatternsAndLengths)
{
    TkelDateTime* v = rtl::New<TkelDateTime>(2021, 3, 5, 15, 7, 9, 0, nullptr);
    // GetTime hands out v's own time object, which goes with v and is not freed here.
    TkelTime* t = v->GetTime();
    // An empty pattern selects the default: a date with two-digit month, day and year, and a time
    // with an unpadded hour. A non-empty pattern replaces the whole default.
    EXPECT_EQ(format->FormatDate(v, ""), "03/05/21");
    EXPECT_EQ(format->FormatDateTime(v, ""), "03/05/21 3:07:09");
    EXPECT_EQ(format->FormatDateTime(v, "yyyy"), "2021");
    EXPECT_EQ(format->ToString(t, tflLong), "15:07:09");
    EXPECT_EQ(format->ToString(t, tflShort), "3:07:09");
    EXPECT_EQ(format->ToString(v, dflLong, tflShort), "March 5, 2021 3:07:09");
    v->Free();
}

// ---------------------------------------------------------------- parsing

TEST_F(FormatTest, ParsesWhatItFormats)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    };
    // Each case starts from 2020-06-15 10:20:30.000, and fields the pattern lacks keep that value:
    // the seconds stay 30 after "3:07 pm". Two-digit years split between 49 (2049) and 51 (1951).
    // "12:30 am" stays 12:30, and SS reads 5 as 5 ms, not half a second. Relative words use the
    // clock's 2021-03-05 in any letter case. "Fri" moves Monday 2020-06-15 four days on, an
    // unknown word under DDD changes nothing, and text after the last field is ignored.
    const std::vector<Case> cases = {
        {"05.03.2021", "dd.MM.yyyy", "2021-03-05 10:20:30.000"},
        {"05032021", "ddMMyyyy", "2021-03-05 10:20:30.000"},
        {"5.3.49", "d.M.yy", "2049-03-05 10:20:30.000"},
        {"5.3.51", "d.M.yy", "1951-03-05 10:20:30.000"},
        {"March 5, 2021", "MMMM d, yyyy", "2021-03-05 10:20:30.000"},
        {"mar 5, 2021 trailing text", "MMM d, yyyy", "2021-03-05 10:20:30.000"},
        {"Tuesday 2021-03-02", "dddd yyyy-MM-dd", "2021-03-02 10:20:30.000"},
        {"3:07 pm", "H:mm ap", "2020-06-15 15:07:30.000"},
        {"pm 3:07", "ap H:mm", "2020-06-15 15:07:30.000"},
        {"12:30 am", "H:mm ap", "2020-06-15 12:30:30.000"},
        {"15:07:09.5", "hh:mm:ss.SS", "2020-06-15 15:07:09.005"},
        {"2021 10", "yyyy ww", "2021-03-09 10:20:30.000"},
        {"tomorrow", "D", "2021-03-06 10:20:30.000"},
        {"YESTERDAY", "DDD", "2021-03-04 10:20:30.000"},
        {"Today 08:00", "DD hh:mm", "2021-03-05 08:00:30.000"},
        {"Fri", "D", "2020-06-19 10:20:30.000"},
        {"x", "DDD", "2020-06-15 10:20:30.000"},
        {"2020-06-15 GMT", "yyyy-MM-dd GMT", "2020-06-15 10:20:30.000"},
    };
    for (const Case& c : cases) {
        TkelDateTime* v = rtl::New<TkelDateTime>(2020, 6, 15, 10, 20, 30, 0, nullptr);
        EXPECT_NO_THROW(format->Parse(c.text, c.pattern, v)) << c.text;
        EXPECT_EQ(Ymd(v), c.expected) << c.text << " by " << c.pattern;
        v->Free();
    }
}

TEST_F(FormatTest, ParseRoundTripsItsOwnOutput)
{
    const char* patterns[] = {"dd.MM.yyyy hh:mm:ss.SS", "MMMM d, yyyy H:mm:ss AP", "dddd d MMM yyyy hh:mm"};
    TkelDateTime* v = rtl::New<TkelDateTime>(2021, 11, 28, 23, 59, 1, 7, nullptr);
    for (const char* pattern : patterns) {
        // Started far from v, so every field that comes back must come from the parsed text.
        TkelDateTime* back = rtl::New<TkelDateTime>(1999, 1, 1, 0, 0, 0, 0, nullptr);
        format->Parse(format->Format(pattern, v), pattern, back);
        EXPECT_EQ(format->Format(pattern, back), format->Format(pattern, v)) << pattern;
        back->Free();
    }
    v->Free();
}

TEST_F(FormatTest, TimeFieldsAreIgnoredForDatesAndBeatsNeedADateTime)
{
    TkelDate* date = rtl::New<TkelDate>(2021, 3, 5);
    format->Parse("12:00", "hh:mm", date);
    // The hh:mm text was read, but the date kept its midnight representation.
    EXPECT_EQ(date->GetDateTimeRepr(), TkelCustomDateTime::DayNumber(2021, 3, 5) * kelMSecsPerDay);
    // Beats need a date-time: for a date the error is EInvalidCast, not a format error.
    EXPECT_THROW(format->Parse("500", "bbb", date), rtl::EInvalidCast);
    date->Free();
    TkelDateTime* v = rtl::New<TkelDateTime>(2021, 3, 5, 0, 0, 0, 0, nullptr);
    format->Parse("500", "bbb", v);
    EXPECT_EQ(v->GetSwatchBeats(), 500);
    v->Free();
}

TEST_F(FormatTest, TextThatDoesNotFitRaisesTheFormatError)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* message;
    };
    // The parser itself checks field ranges: day 32, month 13, week 54, hour 25, minute and second
    // 60, and negative milliseconds and beats. A day name that contradicts the date also fails,
    // since 2021-03-02 is a Tuesday.
    const std::vector<Case> cases = {
        {"Monday 2021-03-02", "dddd yyyy-MM-dd", "The string that was read is not a valid date!"},
        {"05/03", "dd.MM", "Expected character \".\" not found: \"/\" was found."},
        {"05", "dd.MM", "End of formatted string: cannot read more characters."},
        {"05.", "dd.MM", "End of formatted string: cannot read more characters."},
        {"xx.03.2021", "dd.MM.yyyy", "'x' is not a valid integer value"},
        {"3:07 xm", "H:mm ap", "Expected AM or PM symbol not found."},
        {"3:07 ", "H:mm ap", "End of formatted string: cannot read more charcters."},
        {"3:07 5", "H:mm ap", "End of formatted string: cannot read more charcters."},
        {"32.01.2021", "dd.MM.yyyy", "The specified day is incorrect."},
        {"13", "MM", "The specified month is incorrect."},
        {"54", "ww", "The specified week is incorrect."},
        {"25:00", "hh:mm", "The specified hour is incorrect."},
        {"10:60", "hh:mm", "The specified minute is incorrect."},
        {"10:10:60", "hh:mm:ss", "The specified number of seconds is incorrect."},
        {"-12", "SS", "The specified number of milliseconds is incorrect."},
        {"-1", "bbb", "The specified number of swatch beats is incorrect."},
    };
    for (const Case& c : cases) {
        TkelDateTime* v = rtl::New<TkelDateTime>(2020, 6, 15, 10, 20, 30, 0, nullptr);
        try {
            format->Parse(c.text, c.pattern, v);
            ADD_FAILURE() << c.text << " by " << c.pattern << " was read";
        } catch (const EIncorrectFormat& e) {
            EXPECT_EQ(e.Message(), c.message) << c.text << " by " << c.pattern;
        }
        v->Free();
    }
}

// Day 32 fits no month and the parser refuses it, but February 30 passes the parser's 1..31 check
// and is refused by the date itself with EIncorrectDay.
TEST_F(FormatTest, ADayBeyondTheMonthRaisesTheValuesOwnError)
{
    TkelDate* date = rtl::New<TkelDate>(2021, 1, 1);
    try {
        format->Parse("2021-02-30", "yyyy-MM-dd", date);
        ADD_FAILURE() << "read";
    } catch (const EIncorrectDay& e) {
        EXPECT_EQ(e.Message(), "The specified day of the month is incorrect.");
    }
    date->Free();
}

// ---------------------------------------------------------------- conversion

TEST_F(FormatTest, ConvertsToTheRuntimeFormatSyntax)
{
    struct Case {
        const char* pattern;
        const char* converted;
    };
    // M becomes m, minutes become n, and SS becomes zzz. The / and : separators are quoted because
    // the runtime would replace them with the settings' separators, and a literal double quote
    // goes inside single quotes. Patterns the runtime cannot express convert to "": an H hour with
    // no ap marker (the runtime's h is 24-hour then), hh beside ap, ap ahead of the hour, and the
    // week, DST, relative day, beats, GMT and tz keywords.
    const std::vector<Case> cases = {
        {"dd.MM.yyyy", "dd.mm.yyyy"},
        {"MM/dd/yy", "mm\"/\"dd\"/\"yy"},
        {"MMMM d, yyyy", "mmmm d, yyyy"},
        {"ddd dddd MMM", "ddd dddd mmm"},
        {"hh:mm:ss", "hh\":\"nn\":\"ss"},
        {"H:mm ap", "h\":\"nn am/pm"},
        {"HH:mm:ss.SS AP", "hh\":\"nn\":\"ss.zzz AM/PM"},
        {"yyyy-MM-ddThh:mm", "yyyy-mm-dd\"T\"hh\":\"nn"},
        {"\"d\"", "'\"'d'\"'"},
        {"H:mm:ss", ""},
        {"hh:mm ap", ""},
        {"ap H:mm", ""},
        {"ww", ""},
        {"DST", ""},
        {"DD", ""},
        {"bbb", ""},
        {"GMT", ""},
        {"tz", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format->ConvertFormatToDelphi(c.pattern), c.converted) << c.pattern;
}

TEST_F(FormatTest, ConvertedPatternsFormatLikeTheOriginals)
{
    const char* patterns[] = {"dd.MM.yyyy", "MM/dd/yy", "MMMM d, yyyy", "ddd dddd MMM", "hh:mm:ss",
                              "H:mm ap", "HH:mm:ss.SS AP", "d-M-yyyy h:m:s.S", "yyyy-MM-ddThh:mm"};
    // Midnight, morning, noon and afternoon cover both halves of the 12-hour clock and its turn at
    // 12.
    for (int hour : {0, 9, 12, 15}) {
        TkelDateTime* v = rtl::New<TkelDateTime>(2021, 3, 5, static_cast<uint8_t>(hour), 7, 9, 5, nullptr);
        for (const char* pattern : patterns) {
            if (hour == 0 && std::string(pattern).find('H') != std::string::npos)
                continue;  // midnight is 12 on the runtime's 12-hour clock
            rtl::TFormatSettings settings;
            settings.DateSeparator = '-';  // quoted separators must not follow the settings
            // Each converted pattern, run through the runtime with a changed date separator, must
            // match TkelDTFormat's own output.
            EXPECT_EQ(rtl::FormatDateTime(format->ConvertFormatToDelphi(pattern), v->AsDateTime(), settings),
                      format->Format(pattern, v))
                << pattern << " at " << hour;
        }
        v->Free();
    }
}

}  // namespace
