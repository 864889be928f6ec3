/*
 * Tests the helper routines of AlgFunc and AlgCol: decimal rounding, text routines, and padding
 * and cutting that count UTF-8 characters or single bytes. Compile-time checks pin the argument
 * order of AlgRound and the padding routines. Further tests cover separators and date conversion,
 * week, month and day arithmetic, and the tab-separated dataset export. They also cover the sorted
 * string and integer collections and stream reading, period day numbering through the shared
 * PeriodState, and key helpers on a scratch database. Tests that change the process-wide
 * FormatSettings or PeriodState put them back before they end.
 */
#include "AlgCol.h"
#include "AlgFunc.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "Streams.h"
#include "SysUtils.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Calendar date shorthand for the tables below.
rtl::TDateTime D(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

TEST(AlgRound, ExactDecimalTable)
{
    // Halves round away from zero on the decimal value as written: 1.005 gives 1.01 and 2.345
    // gives 2.35 even though their doubles lie just below. Also -0.5 gives -1 and 2.5 gives 3, not
    // the even neighbour.
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {2.345, 2, 2.35},   {-2.345, 2, -2.35}, {2.344999, 2, 2.34}, {1.005, 2, 1.01},   {0.5, 0, 1},
        {-0.5, 0, -1},      {0.49999, 0, 0},    {0.499991, 0, 1},    {2.5, 0, 3},        {-2.5, 0, -3},
        {1234.5678, 2, 1234.57}, {-0.004, 2, 0}, {0.0049, 2, 0},     {12.3449, 3, 12.345}, {0, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AlgRound(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(AlgFunc, TextRoutines)
{
    EXPECT_EQ(AlgRemoveSpaces(" a b "), "ab");
    EXPECT_EQ(AlgRemoveDots("1.234.5"), "12345");
    EXPECT_EQ(AlgRemoveCommas("1,234,5"), "12345");
    // The position is one-based: the second backslash of a\b\c is at 4. Absence, including empty
    // text, gives -1.
    EXPECT_EQ(AlgLastCharPos('\\', "a\\b\\c"), 4);
    EXPECT_EQ(AlgLastCharPos('x', ""), -1);
    EXPECT_EQ(AlgLastCharPos('x', "abc"), -1);
    // A count beyond the length returns the whole text; zero or a negative count returns "".
    EXPECT_EQ(AlgRightStr("abc", 5), "abc");
    EXPECT_EQ(AlgRightStr("abc", 2), "bc");
    EXPECT_EQ(AlgLeftStr("abc", 0), "");
    EXPECT_EQ(AlgLeftStr("abc", -1), "");
    EXPECT_EQ(AlgLeftStr("abc", 2), "ab");
    // Returns true only on equality and writes the order to the out argument. "B" before "a" gives
    // -1, so the order follows character codes rather than ignoring case.
    int32_t order = 5;
    EXPECT_TRUE(AlgCompareStrings("a", "a", order));
    EXPECT_EQ(order, 0);
    EXPECT_FALSE(AlgCompareStrings("B", "a", order));
    EXPECT_EQ(order, -1);
    // Both pads also cut text longer than the length to its first characters ("abcdef" to "abc").
    // The length is capped at 255.
    EXPECT_EQ(AlgPadLeft("7", 3, "0"), "007");
    EXPECT_EQ(AlgPadRight("abcdef", 3, " "), "abc");
    EXPECT_EQ(AlgPadRight("ab", 4, "*"), "ab**");
    EXPECT_EQ(AlgPadLeft("abcdef", 3, "0"), "abc");
    EXPECT_EQ(AlgPadLeft("x", 1000, "0").size(), 255u);
}

// AlgLeftStr and AlgRightStr count characters as padding does: a name in
// UTF-8 is never cut inside a character, a Windows-1252 text counts bytes.
TEST(AlgFunc, LeftAndRightStrCountCharacters)
{
    // A 13-character hyphenated name holding ü shows the counting: left 9 ends at ü, and right 9
    // drops the first four characters. With N above the character count the whole text comes back,
    // as the euro cases show.
    const std::string oe = "\xC3\x96";   // Ö
    const std::string ue = "\xC3\xBC";   // ü
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string Text;
        int32_t N;
        std::string Left;
        std::string Right;
    } const cases[] = {
        {oe + "zdemir", 1, oe, "r"},
        {oe + "zdemir", 2, oe + "z", "ir"},
        {"Bakker-M" + ue + "ller", 9, "Bakker-M" + ue, "er-M" + ue + "ller"},
        {"Bakker-M" + ue + "ller", 5, "Bakke", ue + "ller"},
        {euro + "5", 1, euro, "5"},
        {euro + "5", 2, euro + "5", euro + "5"},
        {euro + "5", 3, euro + "5", euro + "5"},
        {"\xD6zdemir", 1, "\xD6", "r"},             // Windows-1252: one byte, one character
        {"M\xFCller", 2, "M\xFC", "er"},
        {"a\xE2\x82", 2, "a\xE2", "\xE2\x82"},     // a cut sequence is no UTF-8
        {oe, 0, "", ""},
        {oe, -3, "", ""},
        {"", 2, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlgLeftStr(c.Text, c.N), c.Left) << c.Text << " " << c.N;
        EXPECT_EQ(AlgRightStr(c.Text, c.N), c.Right) << c.Text << " " << c.N;
    }
}

// Padding counts characters: UTF-8 text by its characters, other 8-bit text
// (Windows-1252) by its bytes; a cut never splits a character.
TEST(AlgCol, PaddingCountsCharacters)
{
    // A multi-byte fill counts as one character, so padding "a" to 3 adds two euro signs. A
    // 301-character text cut to 256 yields 255 x's, because the 255 cap applies.
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string Text;
        int32_t Length;
        std::string Fill;
        std::string Left;   // AlgPadLeft
        std::string Right;  // AlgPadRight
    } cases[] = {
        {euro, 3, "0", "00" + euro, euro + "00"},
        {euro + euro + "x", 2, "0", euro + euro, euro + euro},
        {"a", 3, euro, euro + euro + "a", "a" + euro + euro},
        {"Zo\xEB", 4, " ", " Zo\xEB", "Zo\xEB "},
        {"Zo\xEB", 3, " ", "Zo\xEB", "Zo\xEB"},
        {std::string(300, 'x') + euro, 256, "0", std::string(255, 'x'), std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlgPadLeft(c.Text, c.Length, c.Fill), c.Left) << c.Text << " " << c.Length;
        EXPECT_EQ(AlgPadRight(c.Text, c.Length, c.Fill), c.Right) << c.Text << " " << c.Length;
    }
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += euro;
    // 300 euro signs are cut to 255 characters, which is 765 bytes.
    EXPECT_EQ(AlgPadLeft(many, 1000, "0").size(), 255u * euro.size());
    // Byte offset of each character plus the end offset: "a€b" gives 0, 1, 4 and end 5. Empty text
    // gives just {0}, and in invalid UTF-8 each byte starts a character.
    EXPECT_EQ(AlgCharacterStarts("a" + euro + "b"), (std::vector<size_t>{0, 1, 4, 5}));
    EXPECT_EQ(AlgCharacterStarts("a\xE2\x82"), (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(AlgCharacterStarts(""), (std::vector<size_t>{0}));
}

// The value comes before the decimals, the length before the character: the
// other order, which would convert silently, does not compile.
template <class... A>
concept RoundCall = requires(A... Args) { AlgRound(Args...); };
template <class... A>
concept PadLeftCall = requires(A... Args) { AlgPadLeft(Args...); };
template <class... A>
concept PadRightCall = requires(A... Args) { AlgPadRight(Args...); };
// The concepts only ask whether a call compiles. int32_t and int both work as the decimals, but an
// integer value with double decimals must not compile.
static_assert(RoundCall<double, int32_t> && RoundCall<double, int>);
static_assert(!RoundCall<int32_t, double> && !RoundCall<int, double>);
static_assert(PadLeftCall<std::string, int32_t, const char*> && PadRightCall<std::string, int32_t, const char*>);
// Passing a char or a string where the length goes, with the length last, must fail to compile for
// both pads.
static_assert(!PadLeftCall<std::string, char, int32_t> && !PadRightCall<std::string, char, int32_t>);
static_assert(!PadLeftCall<std::string, const char*, int32_t> && !PadRightCall<std::string, const char*, int32_t>);
static_assert(!PadLeftCall<const char*, char, int> && !PadRightCall<const char*, char, int>);

TEST(AlgFunc, SeparatorsAndScope)
{
    // The separators are process-wide state. TSeparatorScope must restore the decimal separator on
    // leaving the block, even after several switches; the full copy is put back afterwards anyway.
    rtl::TFormatSettings saved = rtl::FormatSettings;
    {
        TSeparatorScope scope;
        AlgSetDutchSeparators();
        EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');
        EXPECT_EQ(rtl::FormatSettings.ThousandSeparator, '.');
        AlgSetEnglishSeparators();
        EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, '.');
        AlgSetDutchSeparators();
    }
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, saved.DecimalSeparator);
    rtl::FormatSettings = saved;
}

TEST(AlgFunc, DateToMDY)
{
    rtl::TFormatSettings saved = rtl::FormatSettings;
    // The input is parsed with the day-first format set here. It is written month/day/year without
    // leading zeros; text that is not a date raises EConvertError.
    rtl::FormatSettings.ShortDateFormat = "dd-mm-yyyy";
    rtl::FormatSettings.DateSeparator = '-';
    EXPECT_EQ(AlgDateToMDY("05-03-2013"), "3/5/2013");
    EXPECT_THROW(AlgDateToMDY("no date"), rtl::EConvertError);
    rtl::FormatSettings = saved;
}

TEST(AlgFunc, WeeksMonthsAndDays)
{
    // ISO weeks: a day early in January can belong to the previous year's week 53, and a day late
    // in December to the next year's week 1.
    EXPECT_EQ(AlgWeekOfYear(D(2013, 1, 1)), 1);
    EXPECT_EQ(AlgWeekOfYear(D(2010, 1, 3)), 53);   // belongs to 2009's last week
    EXPECT_EQ(AlgWeekOfYear(D(2024, 12, 30)), 1);  // belongs to 2025's first week
    EXPECT_EQ(AlgWeekOfYear(D(2020, 12, 31)), 53);
    // Months count by calendar month, not elapsed days, so two days one apart across a month end
    // give 1. Weeks count by week number, e.g. weeks 10 to 12 give 2.
    EXPECT_EQ(AlgMonthsBetween(D(2013, 1, 31), D(2013, 2, 1)), 1);
    EXPECT_EQ(AlgMonthsBetween(D(2012, 11, 1), D(2013, 2, 1)), 3);
    EXPECT_EQ(AlgWeeksBetween(D(2013, 3, 4), D(2013, 3, 18)), 2);  // week 10 to 12
    // Week 52 of 2014 (a year of 52 weeks) to week 1 of 2015.
    EXPECT_EQ(AlgWeeksBetween(D(2014, 12, 22), D(2015, 1, 1)), 2);
    EXPECT_EQ(AlgWeeksBetween(D(2015, 1, 1), D(2014, 12, 22)), 52 - 1 + 1);
    // Time of day is ignored: fractions 0.9 and 0.1 still give 2. The inclusive count adds both
    // ends, so a whole 31-day month gives 31.
    EXPECT_EQ(AlgDaysBetween(D(2013, 1, 1) + 0.9, D(2013, 1, 3) + 0.1), 2);
    EXPECT_EQ(AlgDaysInclusive(D(2013, 1, 1), D(2013, 1, 31)), 31);
}

TEST(AlgFunc, FileExists)
{
    // A directory counts as existing; an empty path does not.
    EXPECT_TRUE(AlgFileExists("/tmp"));
    EXPECT_FALSE(AlgFileExists("/no/such/path/at/all"));
    EXPECT_FALSE(AlgFileExists(""));
}

TEST(AlgFunc, DataSetTextKeepsEveryValueUnderItsColumn)
{
    rtl::TFormatSettings saved = rtl::FormatSettings;
    // English separators fix the expected amount text 1,234.50.
    AlgSetEnglishSeparators();
    rtl::Owned<db::TMemDataSet> data(new db::TMemDataSet());
    data->FieldDefs()->Add("NAME", db::TFieldType::ftString, 10, false);
    data->FieldDefs()->Add("DAY", db::TFieldType::ftDate, 0, false);
    data->FieldDefs()->Add("N", db::TFieldType::ftSmallint, 0, false);
    data->FieldDefs()->Add("AMOUNT", db::TFieldType::ftFloat, 0, false);
    data->Open();
    data->AppendRecord({db::Variant(std::string("Jan")), db::Variant::FromDateTime(D(2013, 3, 5)), db::Variant(7),
                        db::Variant(1234.5)});
    // Output is a tab-separated header of field names, then one line per row; every line ends with
    // a tab and CR LF. Dates come out day-month-year with dashes, and floats with thousands
    // separators and 2 decimals (the second argument). The dataset is left at Eof.
    std::string text = AlgDataSetToText(data.Get(), 2, 0, false);
    EXPECT_EQ(text, "NAME\tDAY\tN\tAMOUNT\t\r\nJan\t05-03-2013\t7\t1,234.50\t\r\n");
    EXPECT_TRUE(data->Eof());
    data->Fields()->Fields(1)->SetTag(1);
    // With 1 and true as the last arguments, only the field whose Tag is 1 is written. It still
    // reads from the first row although the dataset was at Eof.
    EXPECT_EQ(AlgDataSetToText(data.Get(), 2, 1, true), "DAY\t\r\n05-03-2013\t\r\n");
    rtl::FormatSettings = saved;
}

TEST(Collections, StrColKeepsOrderAndRefusesDuplicates)
{
    // Without duplicates the strings are kept sorted and AddString returns false for a refused
    // one. FindKey returns whether the key is present and sets the index to its place. "bb" is
    // absent but would go at 2, after "b", and lookups are case-sensitive.
    StrCol col(false);
    EXPECT_TRUE(col.AddString("b"));
    EXPECT_TRUE(col.AddString("a"));
    EXPECT_TRUE(col.AddString("c"));
    EXPECT_FALSE(col.AddString("b"));
    ASSERT_EQ(col.Count(), 3);
    EXPECT_EQ(col.Items(0)->Text(), "a");
    EXPECT_EQ(col.Items(2)->Text(), "c");
    int32_t index = -1;
    EXPECT_FALSE(col.FindKey("bb", index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(col.FindKey("B" == std::string("B") ? "b" : "", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(col.FindKey("B", index));  // case-sensitive

    // With duplicates allowed, FindKey gives the first equal key: sorted a, x, x gives index 1.
    StrCol dups(true);
    dups.AddString("x");
    dups.AddString("x");
    dups.AddString("a");
    EXPECT_EQ(dups.Count(), 3);
    EXPECT_TRUE(dups.FindKey("x", index));
    EXPECT_EQ(index, 1);  // the first of the equal keys
}

TEST(Collections, StreamListRoundTripAndDamagedInput)
{
    StreamList list;
    StrCol col(true);
    // A 300-character string checks that strings longer than 255 bytes survive the round trip.
    col.AddString(std::string(300, 'x'));
    col.AddString("kort");
    rtl::TMemoryStream stream;
    col.SaveToStream(&stream);
    stream.SetPosition(0);
    list.CreateFromStream(&stream);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->Text().size(), 300u);

    // A count far beyond what the stream holds, and a string cut short.
    const unsigned char bad1[] = {1, 4, 0xff, 0xff, 0xff, 0x7f, 0};
    const unsigned char bad2[] = {1, 2, 1, 6, 200, 'a', 'b'};
    // Each damaged stream must raise EReadError and leave the target empty, not partly filled.
    for (auto [data, size] : {std::pair{bad1, sizeof bad1}, std::pair{bad2, sizeof bad2}}) {
        rtl::TMemoryStream damaged;
        damaged.WriteBuffer(data, static_cast<int64_t>(size));
        damaged.SetPosition(0);
        StreamList target;
        EXPECT_THROW(target.CreateFromStream(&damaged), rtl::EReadError);
        EXPECT_EQ(target.Count(), 0);
    }
}

TEST(Collections, IntColFreesRefusedItems)
{
    Int_Col col;
    // Keys are integers and stay sorted; AddNumber(3.7) adds a key distinct from 1 and 5, so the
    // first item's key is 1. Setting AllowDuplicates afterwards lets a second 5 in.
    EXPECT_TRUE(col.AddInteger(5));
    EXPECT_TRUE(col.AddInteger(1));
    EXPECT_FALSE(col.AddInteger(5));  // freed (the sanitizer sees a leak otherwise)
    EXPECT_TRUE(col.AddNumber(3.7));
    ASSERT_EQ(col.Count(), 3);
    EXPECT_EQ(col.KeyOf(col.Items(0)), 1);
    col.AllowDuplicates = true;
    EXPECT_TRUE(col.AddItem(new Int_Object(5)));
    EXPECT_EQ(col.Count(), 4);
}

TEST(Periods, DayNumberingOfFourWeeklyPeriods)
{
    // PeriodState is shared by the whole process, so the fields set here are put back at the end.
    TPeriodState& s = PeriodState();
    TPeriodState saved = s;
    s.AdministrationYear = 2013;
    s.PeriodDivisionKind = 5;
    s.DayCounter = 0;
    s.MarkedPeriod = 2;
    // Arguments: number, first date, last date and calculated flag. Making periods in order
    // advances the shared DayCounter: each FirstDay equals the previous LastDay, and LastDay is
    // FirstDay + 28 for these 28-day periods. A first period that starts in the previous year sets
    // YearOffset to 1, and marked period 2 stores 55 in MarkedPeriodDays[1].
    TPeriode p1(1, D(2012, 12, 31), D(2013, 1, 27), false);
    TPeriode p2(2, D(2013, 1, 28), D(2013, 2, 24), true);
    EXPECT_EQ(p1.FirstDay(), 1);
    EXPECT_EQ(p1.LastDay(), 29);
    EXPECT_EQ(p2.FirstDay(), 29);
    EXPECT_EQ(p2.LastDay(), 57);
    EXPECT_TRUE(p2.Calculated());
    EXPECT_EQ(s.YearOffset, 1);
    EXPECT_EQ(s.MarkedPeriodDays[1], 55);
    s.AdministrationYear = saved.AdministrationYear;
    s.PeriodDivisionKind = saved.PeriodDivisionKind;
    s.MarkedPeriod = 0;
    s.DayCounter = 0;
}

TEST(Periods, DayOfYearLookupBeforeNinetyNine)
{
    // For an administration year up to 1998, day numbers come from the PayrollPeriods list. Here
    // the period listed under the later year ends on day 32, so the same dates give days 2 to 32.
    // A date outside every listed period gives 0.
    TPeriodState& s = PeriodState();
    s.PeriodDivisionKind = 4;
    s.PayrollPeriods->Clear();
    // Numbered by the counter (a year after 1998): days 1 to 32.
    s.AdministrationYear = 2013;
    s.PayrollPeriods->AddItem(new TPeriode(1, D(1998, 1, 1), D(1998, 1, 31), false));
    // Up to 1998 days are looked up in the payroll periods list.
    s.AdministrationYear = 1998;
    TPeriode again(1, D(1998, 1, 1), D(1998, 1, 31), false);
    EXPECT_EQ(again.FirstDay(), 32 - 30);
    EXPECT_EQ(again.LastDay(), 32);
    EXPECT_EQ(PeriodDayNumber(D(1998, 3, 1)), 0);
    s.PayrollPeriods->Clear();
    s.AdministrationYear = 2001;
    s.PeriodDivisionKind = 0;
    s.DayCounter = 0;
}

TEST(KeyHelpers, OnEmbeddedFirebird)
{
    TPayrollTestDatabase db;
    db.RunSql("create table T_KEYS (ID integer not null, NAME varchar(20));");
    // The next id is the highest ID plus one, or 1 on an empty table: after inserting 4 it is 5.
    EXPECT_EQ(AlgNewId(DefaultDatabaseName, "T_KEYS", "ID"), 1);
    db.RunSql("insert into T_KEYS values (4, \"vier\");");
    EXPECT_EQ(AlgNewId(DefaultDatabaseName, "T_KEYS", "ID"), 5);
    // True only when no row holds the given key value.
    EXPECT_FALSE(AlgKeyValueUnused(DefaultDatabaseName, "T_KEYS", "ID", "4"));
    EXPECT_TRUE(AlgKeyValueUnused(DefaultDatabaseName, "T_KEYS", "ID", "5"));
    // Outside text is a value, never SQL.
    EXPECT_THROW(AlgKeyValueUnused(DefaultDatabaseName, "T_KEYS", "ID", "4 or 1=1"), std::exception);
    EXPECT_THROW(AlgNewId(DefaultDatabaseName, "T_KEYS; drop table T_KEYS", "ID"), db::EDatabaseError);

    rtl::Owned<TUniKvTable> table(new TUniKvTable());
    table->SetDatabaseName(DefaultDatabaseName);
    table->SetTableName("T_KEYS");
    table->Open();
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // Appends a row to the open table with the next key, 5, and the given field values, and
    // returns the key. After Post the next id is 6.
    EXPECT_EQ(AlgAppendWithNewKey(query.Get(), table.Get(), "ID", true, {{"NAME", "vijf"}}), 5);
    table->Post();
    EXPECT_EQ(AlgNewId(DefaultDatabaseName, "T_KEYS", "ID"), 6);
}

}  // namespace
