/*
 * Checks the rtl number and string routines against tables of expected text: FloatToStr,
 * FloatToStrF, FormatFloat and Format for doubles and Currency values, the string-to-number
 * parsers, currency text, and the helpers for trimming, case, comparison, quoting and replacement.
 * Every test runs in the SysUtilsTest fixture, which resets the global FormatSettings before and
 * after, so a test may change separators or currency layouts without the next test seeing them.
 * The table-driven tests loop over arrays of cases and print the offending input with each
 * failure. Rounding is also checked against a separate model: ExactDigits produces a double's full
 * decimal expansion, RoundHalfUp and FixedText round it, and the results are compared with
 * FloatToStrF and Format.
 */
#include "Exceptions.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace rtl;

namespace {

// Every test starts from the default settings and leaves them so.
class SysUtilsTest : public ::testing::Test {
protected:
    // Both hooks assign a default-constructed TFormatSettings to the global. Changed separators,
    // currency strings and currency layouts therefore stay inside the test that set them, whatever
    // order the tests run in.
    void SetUp() override { FormatSettings = TFormatSettings(); }
    void TearDown() override { FormatSettings = TFormatSettings(); }
};

// Runs f and returns the message of the EConvertError it throws. When f returns normally, the
// result is a fixed text that matches no expected message, so a missing throw shows up as a failed
// comparison. Exceptions of any other type are not caught and escape to the test.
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

// Expected values in the tables marked "reference" were printed once by a
// Delphi-compatible compiler's run-time library (the reference library) with '.'
// and ',' as separators. A few rows keep another answer and say why where they
// stand: where that library prints more digits than the original's 18, and where
// it departs from the original's documented rules.

struct FloatCase {
    // Passed to the FloatToStr overload that reads the global settings. The fixture keeps those at
    // defaults, so expected uses '.' and no grouping.
    double value;
    const char* expected;
};

// reference
const FloatCase kFloatToStrCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1.0, "1"},
    {-1.0, "-1"},
    {0.1, "0.1"},
    {0.125, "0.125"},
    {-0.125, "-0.125"},
    {0.5, "0.5"},
    {1.5, "1.5"},
    {2.5, "2.5"},
    {-2.5, "-2.5"},
    {0.015, "0.015"},
    {1.005, "1.005"},
    {1.115, "1.115"},
    {2.675, "2.675"},
    {0.05, "0.05"},
    {0.25, "0.25"},
    {0.35, "0.35"},
    {0.45, "0.45"},
    {0.33333333333333331, "0.333333333333333"},
    {0.66666666666666663, "0.666666666666667"},
    {123.456, "123.456"},
    {1234.5678, "1234.5678"},
    {1234567.891, "1234567.891"},
    {999.995, "999.995"},
    {9.995, "9.995"},
    {0.995, "0.995"},
    {99.5, "99.5"},
    {1E15, "1E15"},
    {999999999999999.0, "999999999999999"},
    {1E16, "1E16"},
    {123456789012345678.0, "1.23456789012346E17"},
    {1E17, "1E17"},
    {1E18, "1E18"},
    {1E20, "1E20"},
    {1E21, "1E21"},
    {1E100, "1E100"},
    {1E-5, "0.00001"},
    {1.5E-7, "1.5E-7"},
    {1E-4, "0.0001"},
    {1.234E-5, "0.00001234"},
    {1.2345E-5, "0.000012345"},
    {9.9999E-6, "9.9999E-6"},
    {1.7976931348623157E308, "1.79769313486232E308"},
    {4.9406564584124654E-324, "4.94065645841247E-324"},
    {2.2250738585072014E-308, "2.2250738585072E-308"},
    {12345.6789, "12345.6789"},
    {-12345.6789, "-12345.6789"},
    {3.14159265358979, "3.14159265358979"},
    {100.0, "100"},
    {1000000.0, "1000000"},
    {0.001, "0.001"},
    {1E-10, "1E-10"},
    {1000000000000005.0, "1.00000000000001E15"},
    {1000000000000015.0, "1.00000000000002E15"},
    {0.3, "0.3"},
    {0.7, "0.7"},
    {4.35, "4.35"},
    {4.45, "4.45"},
    {1.45, "1.45"},
    {8.345, "8.345"},
    {1.0000000000000002, "1"},
    {0.30000000000000004, "0.3"},
    {9.9999999999999992E22, "1E23"},
    {123456.5, "123456.5"},
    {-0.001, "-0.001"},
    {-0.004, "-0.004"},
    {0.0049, "0.0049"},
    {5E-5, "0.00005"},
    {0.00015, "0.00015"},
    {2.5E-5, "0.000025"},
    {999999.9999999, "999999.9999999"},
    {0.9999999999999999, "1"},
    {1234567890123.45, "1234567890123.45"},
    {-987654321.125, "-987654321.125"},
    {65536.0625, "65536.0625"},
    {0.1875, "0.1875"},
    {7.0E-3, "0.007"},
    {12.5, "12.5"},
    {0.135, "0.135"},
    {-1.005, "-1.005"},
    {1.015, "1.015"},
    {1.045, "1.045"},
    {-1234.5678, "-1234.5678"},
    {123456789.123456789, "123456789.123457"},
};

TEST_F(SysUtilsTest, FloatToStrMatchesReference)
{
    // The rows pin down when FloatToStr leaves fixed notation: 999999999999999 stays fixed but
    // 1E15 becomes "1E15", and 1E-5 stays fixed but 9.9999E-6 does not. Exponents carry no '+' and
    // no leading zeros. Values are rounded to 15 significant digits, so 0.30000000000000004 prints
    // "0.3" and 0.9999999999999999 prints "1". Negative zero prints "0".
    for (const auto& c : kFloatToStrCases)
        EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
}

TEST_F(SysUtilsTest, FloatToStrSpecialValuesAndSeparator)
{
    // NaN and both infinities print as fixed words with no digits; only negative infinity keeps a
    // sign.
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
    // Changing the global separator affects every later call to the overloads that read the
    // global, both in fixed text and in exponent form.
    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(-1234.5), "-1234,5");
    EXPECT_EQ(FloatToStr(1.5E-7), "1,5E-7");
    // dot is default-constructed, so the overload taking it writes '.' even though the global
    // separator is now ','.
    TFormatSettings dot;
    EXPECT_EQ(FloatToStr(-1234.5, dot), "-1234.5");
}

struct FormatFloatArgCase {
    // A whole Format string with one directive. In some rows a trailing '|' marks where the
    // padding of a left-justified field ends.
    const char* format;
    double value;
    const char* expected;
};

// reference
const FormatFloatArgCase kFormatFloatArgCases[] = {
    {"%.2f", 0.0, "0.00"},
    {"%f", 0.0, "0.00"},
    {"%n", 0.0, "0.00"},
    {"%.0n", 0.0, "0"},
    {"%m", 0.0, "$0.00"},
    {"%.2f", -0.0, "0.00"},
    {"%f", -0.0, "0.00"},
    {"%.2f", 0.125, "0.13"},
    {"%.0f", 0.125, "0"},
    {"%.1f", 0.125, "0.1"},
    {"%.3f", 0.125, "0.125"},
    {"%n", 0.125, "0.13"},
    {"%.0n", 0.125, "0"},
    {"%m", 0.125, "$0.13"},
    {"%.18f", 0.125, "0.125000000000000000"},
    {"%.20f", 0.125, "0.125000000000000000"},
    {"%10.2f", 0.125, "      0.13"},
    {"%-10.2f|", 0.125, "0.13      |"},
    {"%.15f", 0.125, "0.125000000000000"},
    {"%.2f", -0.125, "-0.13"},
    {"%.0f", -0.125, "0"},
    {"%.1f", -0.125, "-0.1"},
    {"%.3f", -0.125, "-0.125"},
    {"%.2f", 2.5, "2.50"},
    {"%.0f", 2.5, "3"},
    {"%.1f", 2.5, "2.5"},
    {"%.3f", 2.5, "2.500"},
    {"%.2f", -2.5, "-2.50"},
    {"%.0f", -2.5, "-3"},
    {"%.1f", -2.5, "-2.5"},
    {"%.3f", -2.5, "-2.500"},
    {"%10.2f", -2.5, "     -2.50"},
    {"%-10.2f|", -2.5, "-2.50     |"},
    {"%.2f", 1.005, "1.00"},
    {"%.0f", 1.005, "1"},
    {"%.1f", 1.005, "1.0"},
    {"%.3f", 1.005, "1.005"},
    {"%.15f", 1.005, "1.005000000000000"},
    {"%.2f", 1.115, "1.11"},
    {"%.0f", 1.115, "1"},
    {"%.1f", 1.115, "1.1"},
    {"%.3f", 1.115, "1.115"},
    {"%.2f", 2.675, "2.67"},
    {"%.0f", 2.675, "3"},
    {"%.1f", 2.675, "2.7"},
    {"%.3f", 2.675, "2.675"},
    {"%.2f", 0.015, "0.01"},
    {"%.0f", 0.015, "0"},
    {"%.1f", 0.015, "0.0"},
    {"%.3f", 0.015, "0.015"},
    {"%.2f", 0.05, "0.05"},
    {"%.0f", 0.05, "0"},
    {"%.1f", 0.05, "0.1"},
    {"%.3f", 0.05, "0.050"},
    {"%.2f", 0.35, "0.35"},
    {"%.0f", 0.35, "0"},
    {"%.1f", 0.35, "0.3"},
    {"%.3f", 0.35, "0.350"},
    {"%.2f", 0.45, "0.45"},
    {"%.0f", 0.45, "0"},
    {"%.1f", 0.45, "0.5"},
    {"%.3f", 0.45, "0.450"},
    {"%.2f", 999.995, "1000.00"},
    {"%.0f", 999.995, "1000"},
    {"%.1f", 999.995, "1000.0"},
    {"%.3f", 999.995, "999.995"},
    {"%.2f", 9.995, "9.99"},
    {"%.0f", 9.995, "10"},
    {"%.1f", 9.995, "10.0"},
    {"%.3f", 9.995, "9.995"},
    {"%.2f", 0.995, "0.99"},
    {"%.0f", 0.995, "1"},
    {"%.1f", 0.995, "1.0"},
    {"%.3f", 0.995, "0.995"},
    {"%.2f", 99.5, "99.50"},
    {"%.0f", 99.5, "100"},
    {"%.1f", 99.5, "99.5"},
    {"%.3f", 99.5, "99.500"},
    {"%.2f", 1234567.891, "1234567.89"},
    {"%n", 1234567.891, "1,234,567.89"},
    {"%.0n", 1234567.891, "1,234,568"},
    {"%m", 1234567.891, "$1,234,567.89"},
    {"%10.2f", 1234567.891, "1234567.89"},
    {"%-10.2f|", 1234567.891, "1234567.89|"},
    {"%.2f", -1234567.891, "-1234567.89"},
    {"%n", -1234567.891, "-1,234,567.89"},
    {"%.0n", -1234567.891, "-1,234,568"},
    {"%m", -1234567.891, "($1,234,567.89)"},
    {"%.2f", 123456789012345678.0, "123456789012345680.00"},
    {"%.2f", 1.5E-7, "0.00"},
    {"%f", 1.5E-7, "0.00"},
    {"%.2f", -0.001, "0.00"},
    {"%.0f", -0.001, "0"},
    {"%.1f", -0.001, "0.0"},
    {"%.3f", -0.001, "-0.001"},
    {"%.2f", -0.004, "0.00"},
    {"%.0f", -0.004, "0"},
    {"%.1f", -0.004, "0.0"},
    {"%.3f", -0.004, "-0.004"},
    {"%n", -0.004, "0.00"},
    {"%.0n", -0.004, "0"},
    {"%m", -0.004, "$0.00"},
    {"%.2f", 0.0049, "0.00"},
    {"%.0f", 0.0049, "0"},
    {"%.1f", 0.0049, "0.0"},
    {"%.3f", 0.0049, "0.005"},
    {"%.2f", 0.1, "0.10"},
    {"%f", 0.1, "0.10"},
    {"%.18f", 0.1, "0.100000000000000006"},
    {"%.20f", 0.1, "0.100000000000000006"},
    {"%.15f", 0.1, "0.100000000000000"},
    {"%.2f", 0.33333333333333331, "0.33"},
    {"%f", 0.33333333333333331, "0.33"},
    {"%.18f", 0.33333333333333331, "0.333333333333333315"},
    {"%.15f", 0.33333333333333331, "0.333333333333333"},
    {"%.2f", 12.5, "12.50"},
    {"%.0f", 12.5, "13"},
    {"%.1f", 12.5, "12.5"},
    {"%.3f", 12.5, "12.500"},
    {"%.2f", -987654321.125, "-987654321.13"},
    {"%n", -987654321.125, "-987,654,321.13"},
    {"%.0n", -987654321.125, "-987,654,321"},
    {"%m", -987654321.125, "($987,654,321.13)"},
    {"%.2f", 65536.0625, "65536.06"},
    {"%.0f", 65536.0625, "65536"},
    {"%.1f", 65536.0625, "65536.1"},
    {"%.3f", 65536.0625, "65536.063"},
    {"%n", 65536.0625, "65,536.06"},
    {"%.0n", 65536.0625, "65,536"},
    {"%m", 65536.0625, "$65,536.06"},
    {"%.2f", 1234567890123.45, "1234567890123.45"},
    {"%n", 1234567890123.45, "1,234,567,890,123.45"},
    {"%.0n", 1234567890123.45, "1,234,567,890,123"},
    {"%m", 1234567890123.45, "$1,234,567,890,123.45"},
};

// Each row passes its value as the only argument. The table shows that %f and %n default to two
// decimals, that %n groups thousands, and that %m adds the currency symbol and wraps negatives in
// parentheses. A negative value that rounds to zero loses its sign: "%.2f" of -0.004 is "0.00".
// Requests beyond 18 decimals stop at 18 ("%.20f" of 0.125).
TEST_F(SysUtilsTest, FormatFixedNumberMoneyMatchReference)
{
    for (const auto& c : kFormatFloatArgCases)
        EXPECT_EQ(Format(c.format, {c.value}), c.expected) << c.format << " " << c.value;
}

// The grids below: ties, near-ties, values with more than 15 significant digits,
// negative zero, large and small magnitudes, in the same order.
struct GridRow {
    double value;
    // Holds one text per entry of the format or pattern list the row is used with, in the same
    // order. Each test checks the size before comparing.
    std::vector<std::string> expected;
};

// reference
const char* const kFormatGridFormats[] = {"%.2f", "%.0f", "%10.3f", "%-10.1f|", "%n", "%.2n", "%m"};
// Columns follow kFormatGridFormats: fixed with two and with zero decimals, width 10 right- and
// left-justified, number with default and with two decimals, and money.
const GridRow kFormatGrid[] = {
    {0.0, {"0.00", "0", "     0.000", "0.0       |", "0.00", "0.00", "$0.00"}},
    {-0.0, {"0.00", "0", "     0.000", "0.0       |", "0.00", "0.00", "$0.00"}},
    {0.125, {"0.13", "0", "     0.125", "0.1       |", "0.13", "0.13", "$0.13"}},
    {-0.125, {"-0.13", "0", "    -0.125", "-0.1      |", "-0.13", "-0.13", "($0.13)"}},
    {0.135, {"0.14", "0", "     0.135", "0.1       |", "0.14", "0.14", "$0.14"}},
    {1.005, {"1.00", "1", "     1.005", "1.0       |", "1.00", "1.00", "$1.00"}},
    {-1.005, {"-1.00", "-1", "    -1.005", "-1.0      |", "-1.00", "-1.00", "($1.00)"}},
    {1.015, {"1.01", "1", "     1.015", "1.0       |", "1.01", "1.01", "$1.01"}},
    {1.115, {"1.11", "1", "     1.115", "1.1       |", "1.11", "1.11", "$1.11"}},
    {2.675, {"2.67", "3", "     2.675", "2.7       |", "2.67", "2.67", "$2.67"}},
    {1.045, {"1.04", "1", "     1.045", "1.0       |", "1.04", "1.04", "$1.04"}},
    {0.5, {"0.50", "1", "     0.500", "0.5       |", "0.50", "0.50", "$0.50"}},
    {1.5, {"1.50", "2", "     1.500", "1.5       |", "1.50", "1.50", "$1.50"}},
    {2.5, {"2.50", "3", "     2.500", "2.5       |", "2.50", "2.50", "$2.50"}},
    {-2.5, {"-2.50", "-3", "    -2.500", "-2.5      |", "-2.50", "-2.50", "($2.50)"}},
    {1234.5678, {"1234.57", "1235", "  1234.568", "1234.6    |", "1,234.57", "1,234.57", "$1,234.57"}},
    {-1234.5678, {"-1234.57", "-1235", " -1234.568", "-1234.6   |", "-1,234.57", "-1,234.57", "($1,234.57)"}},
    {-0.001, {"0.00", "0", "    -0.001", "0.0       |", "0.00", "0.00", "$0.00"}},
    {0.30000000000000004, {"0.30", "0", "     0.300", "0.3       |", "0.30", "0.30", "$0.30"}},
    {123456789.123456789, {"123456789.12", "123456789", "123456789.123", "123456789.1|", "123,456,789.12",
        "123,456,789.12", "$123,456,789.12"}},
    {0.33333333333333331, {"0.33", "0", "     0.333", "0.3       |", "0.33", "0.33", "$0.33"}},
    {0.66666666666666663, {"0.67", "1", "     0.667", "0.7       |", "0.67", "0.67", "$0.67"}},
    {1E15, {"1000000000000000.00", "1000000000000000", "1000000000000000.000", "1000000000000000.0|",
        "1,000,000,000,000,000.00", "1,000,000,000,000,000.00", "$1,000,000,000,000,000.00"}},
    {1E16, {"10000000000000000.00", "10000000000000000", "10000000000000000.000", "10000000000000000.0|",
        "10,000,000,000,000,000.00", "10,000,000,000,000,000.00", "$10,000,000,000,000,000.00"}},
    // The reference library prints all 19 digits here; the original's conversion
    // holds 18, and a value with more integer digits is written in general format.
    {1E18, {"1E18", "1E18", "      1E18", "1E18      |", "1E18", "1E18", "1E18"}},
    {1.5E-7, {"0.00", "0", "     0.000", "0.0       |", "0.00", "0.00", "$0.00"}},
    {1E-5, {"0.00", "0", "     0.000", "0.0       |", "0.00", "0.00", "$0.00"}},
};

TEST_F(SysUtilsTest, FormatGridMatchesReference)
{
    for (const auto& row : kFormatGrid) {
        // ASSERT stops this test at the first row with the wrong cell count, so a missing cell is
        // reported as a size mismatch rather than as a run of shifted comparisons.
        ASSERT_EQ(row.expected.size(), std::size(kFormatGridFormats));
        for (size_t i = 0; i < row.expected.size(); ++i) {
            // The format is chosen by column index, and the row's value is the only argument.
            EXPECT_EQ(Format(kFormatGridFormats[i], {row.value}), row.expected[i])
                << kFormatGridFormats[i] << " " << row.value;
        }
    }
}

// Rounding happens in two stages: the value first becomes decimal digits at the
// routine's precision, and those digits are then rounded to what the format shows,
// both half away from zero. 1.115 is 1.11499999999999999112 and 1.005 is
// 1.00499999999999989342.
TEST_F(SysUtilsTest, FloatRoundingHappensInTwoStages)
{
    using enum TFloatFormat;
    // FloatToStrF converts at its Precision: 1.11500000000000 and 1.00500000000000.
    EXPECT_EQ(FloatToStrF(1.115, ffFixed, 15, 2), "1.12");
    // At 15 digits the second stage sees an exact tie at the third decimal and rounds it away from
    // zero, even though the double itself lies below 1.005.
    EXPECT_EQ(FloatToStrF(1.005, ffFixed, 15, 2), "1.01");
    // 0.015 also lies just below the tie, and 15-digit conversion hides that too. Format's single
    // stage gives "0.01" for the same value (see the %.2f row for 0.015 in kFormatFloatArgCases).
    EXPECT_EQ(FloatToStrF(0.015, ffFixed, 15, 2), "0.02");
    // ffNumber rounds the same way as ffFixed; 2.675 has no thousands to group, so only the
    // rounding shows.
    EXPECT_EQ(FloatToStrF(2.675, ffNumber, 15, 2), "2.68");
    EXPECT_EQ(FloatToStrF(1.005, ffFixed, 4, 2), "1.01");  // through 1.005
    // The reference library ignores Precision in the fixed formats and prints
    // "1.01" for these; the original's Precision limits the digits converted.
    EXPECT_EQ(FloatToStrF(1.005, ffFixed, 3, 2), "1.00");   // through 1.00
    EXPECT_EQ(FloatToStrF(1.005, ffFixed, 17, 2), "1.00");  // through 1.0049999999999999
    // The general and scientific formats convert at Precision once (the
    // reference library goes through 15 digits first and prints "1.01").
    EXPECT_EQ(FloatToStrF(1.005, ffExponent, 3, 2), "1.00E+00");
    // At Precision 3 the general format gets 1.00 and drops the trailing zeros, leaving "1".
    EXPECT_EQ(FloatToStrF(1.005, ffGeneral, 3, 0), "1");

    // FormatFloat converts at 17 digits: 1.1150000000000000 but 1.0049999999999999.
    EXPECT_EQ(FormatFloat("0.00", 1.115), "1.12");
    // At 17 digits the double stays just below the tie, so the two-decimal pattern rounds down.
    // FloatToStrF at 15 digits gave "1.01" above.
    EXPECT_EQ(FormatFloat("0.00", 1.005), "1.00");
    // 2.675 likewise stays below the tie at 17 digits (2.6749999999999998) and rounds down to
    // 2.67.
    EXPECT_EQ(FormatFloat("0.00", 2.675), "2.67");
    // Scientific patterns round the mantissa from the same 17 digits; to three significant digits
    // 1.1150000000000000 is 1.12.
    EXPECT_EQ(FormatFloat("0.00E+00", 1.115), "1.12E+00");
    // At 17 digits 0.995 becomes 0.99500000000000000, an exact tie at two significant digits. The
    // carry turns 9.9 into 10, which raises the exponent, so the output is "1.0e+0" in the
    // pattern's lowercase 'e'.
    EXPECT_EQ(FormatFloat("0.0e+0", 0.995), "1.0e+0");
    // At 17 digits 0.35 is 0.34999999999999998, below the tie, so one decimal gives 0.3.
    EXPECT_EQ(FormatFloat("0.0", 0.35), "0.3");

    // Format's %f, %n and %m round once, from the exact digits.
    EXPECT_EQ(Format("%.2f", {1.115}), "1.11");
    EXPECT_EQ(Format("%.2n", {1.005}), "1.00");
    // Seventeen decimals of 1/3 show the double's own digits (…331), not a run of 3s, so Format is
    // not limited to 15 significant digits.
    EXPECT_EQ(Format("%.17f", {1.0 / 3}), "0.33333333333333331");

    // Exact ties go away from zero.
    EXPECT_EQ(FormatFloat("0.00", 0.125), "0.13");
    EXPECT_EQ(FormatFloat("0.00", -0.125), "-0.13");
    EXPECT_EQ(FormatFloat("0", 2.5), "3");
    // 0.375 is exact in binary, so two significant digits see a true tie and give 3.8.
    EXPECT_EQ(FloatToStrF(0.375, ffExponent, 2, 0), "3.8E-1");
    // The value has 16 digits; at FloatToStr's 15, the dropped 5 is an exact tie and the last kept
    // 0 rounds up to 1.
    EXPECT_EQ(FloatToStr(1000000000000005.0), "1.00000000000001E15");
}

// Format converts at most 18 significant digits (the original's extended
// precision) and writes zeros after them, with at most 18 decimals. The
// reference library prints more digits for the first two
// ("1234567.891000000061470", "1.004999999999999893").
TEST_F(SysUtilsTest, FormatDigitsStopAtEighteen)
{
    // 1234567.891 has 7 integer digits, so 18 significant digits reach only 11 decimals; the last
    // 4 of the 15 requested decimals are written as zeros.
    EXPECT_EQ(Format("%.15f", {1234567.891}), "1234567.891000000060000");
    // With one integer digit, 18 significant digits give 17 decimals, and the 18th decimal is a
    // written zero.
    EXPECT_EQ(Format("%.18f", {1.005}), "1.004999999999999890");
    // 0.1 has no integer digits, so its 18 decimals are all significant; the requested 20 are
    // capped at 18 with no padding.
    EXPECT_EQ(Format("%.20f", {0.1}), "0.100000000000000006");
}

// A fixed format whose value has more integer digits than the precision (18 for
// Format) falls back to general format. The reference library writes every
// digit instead ("1000000000000000000.00", and for FloatToStrF it ignores
// Precision); the original documents the switch.
TEST_F(SysUtilsTest, FixedFormatsFallBackToGeneralForHugeValues)
{
    // 1E18 has 19 integer digits, one more than 18, so even a two-decimal fixed directive writes
    // general format.
    EXPECT_EQ(Format("%.2f", {1E18}), "1E18");
    EXPECT_EQ(Format("%n", {-1E20}), "-1E20");
    // The double nearest this literal is 123456789012345680, which has 18 integer digits, so it
    // stays in fixed form.
    EXPECT_EQ(Format("%.2f", {123456789012345678.0}), "123456789012345680.00");
    // 1E20 has 21 integer digits against Precision 15, so ffFixed switches to general format.
    EXPECT_EQ(FloatToStrF(1E20, TFloatFormat::ffFixed, 15, 2), "1E20");
    // Seven integer digits against Precision 6 also switch, and the general format then shows 6
    // significant digits: 1.23457E6.
    EXPECT_EQ(FloatToStrF(1234567.891, TFloatFormat::ffFixed, 6, 2), "1.23457E6");
}

struct FloatToStrFGridRow {
    // One format applies to the whole row, and the six cells follow the Precision/Digits pairs
    // listed before kFloatToStrFGrid.
    double value;
    TFloatFormat format;
    std::vector<std::string> expected;
};

// reference: FloatToStrF(value, format, Precision, Digits) for Precision/Digits
// 15/2, 15/0, 7/2, 7/0, 4/2 and 4/0. The digits are converted at Precision
// first; the fixed formats then round them to Digits decimals. Where the
// reference library departs from the original's documented rules the row keeps
// the documented answer and names the cells:
//   [a] ffExponent with Digits 0 and exponent 0: the reference library leaves
//       the exponent out ("1.01" for "1.01E+0");
//   [b] ffGeneral: the reference library ignores Digits, the minimum number of
//       exponent digits ("1.5E-7" for "1.5E-07");
//   [c] ffFixed, ffNumber, ffCurrency: the reference library ignores Precision,
//       so it neither limits the digits to Precision ("1234.57" for "1235.00")
//       nor switches to general format when the integer digits exceed it;
//   [d] ffCurrency with Digits 0: the reference library writes a negative value
//       that rounds to zero as "($0)", unlike every other format and Digits.
using enum TFloatFormat;
// The bracketed comment above a row names, by Precision/Digits, the cells that keep the documented
// answer for that note letter. The values repeat once per format, in the order general, exponent,
// fixed, number, currency.
const FloatToStrFGridRow kFloatToStrFGrid[] = {
    {0.0, ffGeneral, {"0", "0", "0", "0", "0", "0"}},
    {-0.0, ffGeneral, {"0", "0", "0", "0", "0", "0"}},
    {0.125, ffGeneral, {"0.125", "0.125", "0.125", "0.125", "0.125", "0.125"}},
    {-0.125, ffGeneral, {"-0.125", "-0.125", "-0.125", "-0.125", "-0.125", "-0.125"}},
    {0.135, ffGeneral, {"0.135", "0.135", "0.135", "0.135", "0.135", "0.135"}},
    {1.005, ffGeneral, {"1.005", "1.005", "1.005", "1.005", "1.005", "1.005"}},
    {-1.005, ffGeneral, {"-1.005", "-1.005", "-1.005", "-1.005", "-1.005", "-1.005"}},
    {1.015, ffGeneral, {"1.015", "1.015", "1.015", "1.015", "1.015", "1.015"}},
    {1.115, ffGeneral, {"1.115", "1.115", "1.115", "1.115", "1.115", "1.115"}},
    {2.675, ffGeneral, {"2.675", "2.675", "2.675", "2.675", "2.675", "2.675"}},
    {1.045, ffGeneral, {"1.045", "1.045", "1.045", "1.045", "1.045", "1.045"}},
    {0.5, ffGeneral, {"0.5", "0.5", "0.5", "0.5", "0.5", "0.5"}},
    {1.5, ffGeneral, {"1.5", "1.5", "1.5", "1.5", "1.5", "1.5"}},
    {2.5, ffGeneral, {"2.5", "2.5", "2.5", "2.5", "2.5", "2.5"}},
    {-2.5, ffGeneral, {"-2.5", "-2.5", "-2.5", "-2.5", "-2.5", "-2.5"}},
    {1234.5678, ffGeneral, {"1234.5678", "1234.5678", "1234.568", "1234.568", "1235", "1235"}},
    {-1234.5678, ffGeneral, {"-1234.5678", "-1234.5678", "-1234.568", "-1234.568", "-1235", "-1235"}},
    {-0.001, ffGeneral, {"-0.001", "-0.001", "-0.001", "-0.001", "-0.001", "-0.001"}},
    {0.30000000000000004, ffGeneral, {"0.3", "0.3", "0.3", "0.3", "0.3", "0.3"}},
    // [b] 7/2 4/2
    {123456789.123456789, ffGeneral, {"123456789.123457", "123456789.123457", "1.234568E08", "1.234568E8", "1.235E08",
        "1.235E8"}},
    {0.33333333333333331, ffGeneral, {"0.333333333333333", "0.333333333333333", "0.3333333", "0.3333333", "0.3333",
        "0.3333"}},
    {0.66666666666666663, ffGeneral, {"0.666666666666667", "0.666666666666667", "0.6666667", "0.6666667", "0.6667",
        "0.6667"}},
    {1E15, ffGeneral, {"1E15", "1E15", "1E15", "1E15", "1E15", "1E15"}},
    {1E16, ffGeneral, {"1E16", "1E16", "1E16", "1E16", "1E16", "1E16"}},
    {1E18, ffGeneral, {"1E18", "1E18", "1E18", "1E18", "1E18", "1E18"}},
    // [b] 15/2 7/2 4/2
    {1.5E-7, ffGeneral, {"1.5E-07", "1.5E-7", "1.5E-07", "1.5E-7", "1.5E-07", "1.5E-7"}},
    {1E-5, ffGeneral, {"0.00001", "0.00001", "0.00001", "0.00001", "0.00001", "0.00001"}},
    // [a] 15/0 7/0 4/0
    {0.0, ffExponent, {"0.00000000000000E+00", "0.00000000000000E+0", "0.000000E+00", "0.000000E+0", "0.000E+00",
        "0.000E+0"}},
    // [a] 15/0 7/0 4/0
    {-0.0, ffExponent, {"0.00000000000000E+00", "0.00000000000000E+0", "0.000000E+00", "0.000000E+0", "0.000E+00",
        "0.000E+0"}},
    {0.125, ffExponent, {"1.25000000000000E-01", "1.25000000000000E-1", "1.250000E-01", "1.250000E-1", "1.250E-01",
        "1.250E-1"}},
    {-0.125, ffExponent, {"-1.25000000000000E-01", "-1.25000000000000E-1", "-1.250000E-01", "-1.250000E-1",
        "-1.250E-01", "-1.250E-1"}},
    {0.135, ffExponent, {"1.35000000000000E-01", "1.35000000000000E-1", "1.350000E-01", "1.350000E-1", "1.350E-01",
        "1.350E-1"}},
    // [a] 15/0 7/0 4/0
    {1.005, ffExponent, {"1.00500000000000E+00", "1.00500000000000E+0", "1.005000E+00", "1.005000E+0", "1.005E+00",
        "1.005E+0"}},
    // [a] 15/0 7/0 4/0
    {-1.005, ffExponent, {"-1.00500000000000E+00", "-1.00500000000000E+0", "-1.005000E+00", "-1.005000E+0",
        "-1.005E+00", "-1.005E+0"}},
    // [a] 15/0 7/0 4/0
    {1.015, ffExponent, {"1.01500000000000E+00", "1.01500000000000E+0", "1.015000E+00", "1.015000E+0", "1.015E+00",
        "1.015E+0"}},
    // [a] 15/0 7/0 4/0
    {1.115, ffExponent, {"1.11500000000000E+00", "1.11500000000000E+0", "1.115000E+00", "1.115000E+0", "1.115E+00",
        "1.115E+0"}},
    // [a] 15/0 7/0 4/0
    {2.675, ffExponent, {"2.67500000000000E+00", "2.67500000000000E+0", "2.675000E+00", "2.675000E+0", "2.675E+00",
        "2.675E+0"}},
    // [a] 15/0 7/0 4/0
    {1.045, ffExponent, {"1.04500000000000E+00", "1.04500000000000E+0", "1.045000E+00", "1.045000E+0", "1.045E+00",
        "1.045E+0"}},
    {0.5, ffExponent, {"5.00000000000000E-01", "5.00000000000000E-1", "5.000000E-01", "5.000000E-1", "5.000E-01",
        "5.000E-1"}},
    // [a] 15/0 7/0 4/0
    {1.5, ffExponent, {"1.50000000000000E+00", "1.50000000000000E+0", "1.500000E+00", "1.500000E+0", "1.500E+00",
        "1.500E+0"}},
    // [a] 15/0 7/0 4/0
    {2.5, ffExponent, {"2.50000000000000E+00", "2.50000000000000E+0", "2.500000E+00", "2.500000E+0", "2.500E+00",
        "2.500E+0"}},
    // [a] 15/0 7/0 4/0
    {-2.5, ffExponent, {"-2.50000000000000E+00", "-2.50000000000000E+0", "-2.500000E+00", "-2.500000E+0",
        "-2.500E+00", "-2.500E+0"}},
    {1234.5678, ffExponent, {"1.23456780000000E+03", "1.23456780000000E+3", "1.234568E+03", "1.234568E+3",
        "1.235E+03", "1.235E+3"}},
    {-1234.5678, ffExponent, {"-1.23456780000000E+03", "-1.23456780000000E+3", "-1.234568E+03", "-1.234568E+3",
        "-1.235E+03", "-1.235E+3"}},
    {-0.001, ffExponent, {"-1.00000000000000E-03", "-1.00000000000000E-3", "-1.000000E-03", "-1.000000E-3",
        "-1.000E-03", "-1.000E-3"}},
    {0.30000000000000004, ffExponent, {"3.00000000000000E-01", "3.00000000000000E-1", "3.000000E-01", "3.000000E-1",
        "3.000E-01", "3.000E-1"}},
    {123456789.123456789, ffExponent, {"1.23456789123457E+08", "1.23456789123457E+8", "1.234568E+08", "1.234568E+8",
        "1.235E+08", "1.235E+8"}},
    {0.33333333333333331, ffExponent, {"3.33333333333333E-01", "3.33333333333333E-1", "3.333333E-01", "3.333333E-1",
        "3.333E-01", "3.333E-1"}},
    {0.66666666666666663, ffExponent, {"6.66666666666667E-01", "6.66666666666667E-1", "6.666667E-01", "6.666667E-1",
        "6.667E-01", "6.667E-1"}},
    {1E15, ffExponent, {"1.00000000000000E+15", "1.00000000000000E+15", "1.000000E+15", "1.000000E+15", "1.000E+15",
        "1.000E+15"}},
    {1E16, ffExponent, {"1.00000000000000E+16", "1.00000000000000E+16", "1.000000E+16", "1.000000E+16", "1.000E+16",
        "1.000E+16"}},
    {1E18, ffExponent, {"1.00000000000000E+18", "1.00000000000000E+18", "1.000000E+18", "1.000000E+18", "1.000E+18",
        "1.000E+18"}},
    {1.5E-7, ffExponent, {"1.50000000000000E-07", "1.50000000000000E-7", "1.500000E-07", "1.500000E-7", "1.500E-07",
        "1.500E-7"}},
    {1E-5, ffExponent, {"1.00000000000000E-05", "1.00000000000000E-5", "1.000000E-05", "1.000000E-5", "1.000E-05",
        "1.000E-5"}},
    {0.0, ffFixed, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {-0.0, ffFixed, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {0.125, ffFixed, {"0.13", "0", "0.13", "0", "0.13", "0"}},
    {-0.125, ffFixed, {"-0.13", "0", "-0.13", "0", "-0.13", "0"}},
    {0.135, ffFixed, {"0.14", "0", "0.14", "0", "0.14", "0"}},
    {1.005, ffFixed, {"1.01", "1", "1.01", "1", "1.01", "1"}},
    {-1.005, ffFixed, {"-1.01", "-1", "-1.01", "-1", "-1.01", "-1"}},
    {1.015, ffFixed, {"1.02", "1", "1.02", "1", "1.02", "1"}},
    {1.115, ffFixed, {"1.12", "1", "1.12", "1", "1.12", "1"}},
    {2.675, ffFixed, {"2.68", "3", "2.68", "3", "2.68", "3"}},
    {1.045, ffFixed, {"1.05", "1", "1.05", "1", "1.05", "1"}},
    {0.5, ffFixed, {"0.50", "1", "0.50", "1", "0.50", "1"}},
    {1.5, ffFixed, {"1.50", "2", "1.50", "2", "1.50", "2"}},
    {2.5, ffFixed, {"2.50", "3", "2.50", "3", "2.50", "3"}},
    {-2.5, ffFixed, {"-2.50", "-3", "-2.50", "-3", "-2.50", "-3"}},
    // [c] 4/2
    {1234.5678, ffFixed, {"1234.57", "1235", "1234.57", "1235", "1235.00", "1235"}},
    // [c] 4/2
    {-1234.5678, ffFixed, {"-1234.57", "-1235", "-1234.57", "-1235", "-1235.00", "-1235"}},
    {-0.001, ffFixed, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {0.30000000000000004, ffFixed, {"0.30", "0", "0.30", "0", "0.30", "0"}},
    // [c] 7/2 7/0 4/2 4/0
    {123456789.123456789, ffFixed, {"123456789.12", "123456789", "1.234568E8", "1.234568E8", "1.235E8", "1.235E8"}},
    {0.33333333333333331, ffFixed, {"0.33", "0", "0.33", "0", "0.33", "0"}},
    {0.66666666666666663, ffFixed, {"0.67", "1", "0.67", "1", "0.67", "1"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E15, ffFixed, {"1E15", "1E15", "1E15", "1E15", "1E15", "1E15"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E16, ffFixed, {"1E16", "1E16", "1E16", "1E16", "1E16", "1E16"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E18, ffFixed, {"1E18", "1E18", "1E18", "1E18", "1E18", "1E18"}},
    {1.5E-7, ffFixed, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {1E-5, ffFixed, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {0.0, ffNumber, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {-0.0, ffNumber, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {0.125, ffNumber, {"0.13", "0", "0.13", "0", "0.13", "0"}},
    {-0.125, ffNumber, {"-0.13", "0", "-0.13", "0", "-0.13", "0"}},
    {0.135, ffNumber, {"0.14", "0", "0.14", "0", "0.14", "0"}},
    {1.005, ffNumber, {"1.01", "1", "1.01", "1", "1.01", "1"}},
    {-1.005, ffNumber, {"-1.01", "-1", "-1.01", "-1", "-1.01", "-1"}},
    {1.015, ffNumber, {"1.02", "1", "1.02", "1", "1.02", "1"}},
    {1.115, ffNumber, {"1.12", "1", "1.12", "1", "1.12", "1"}},
    {2.675, ffNumber, {"2.68", "3", "2.68", "3", "2.68", "3"}},
    {1.045, ffNumber, {"1.05", "1", "1.05", "1", "1.05", "1"}},
    {0.5, ffNumber, {"0.50", "1", "0.50", "1", "0.50", "1"}},
    {1.5, ffNumber, {"1.50", "2", "1.50", "2", "1.50", "2"}},
    {2.5, ffNumber, {"2.50", "3", "2.50", "3", "2.50", "3"}},
    {-2.5, ffNumber, {"-2.50", "-3", "-2.50", "-3", "-2.50", "-3"}},
    // [c] 4/2
    {1234.5678, ffNumber, {"1,234.57", "1,235", "1,234.57", "1,235", "1,235.00", "1,235"}},
    // [c] 4/2
    {-1234.5678, ffNumber, {"-1,234.57", "-1,235", "-1,234.57", "-1,235", "-1,235.00", "-1,235"}},
    {-0.001, ffNumber, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {0.30000000000000004, ffNumber, {"0.30", "0", "0.30", "0", "0.30", "0"}},
    // [c] 7/2 7/0 4/2 4/0
    {123456789.123456789, ffNumber,
        {"123,456,789.12", "123,456,789", "1.234568E8", "1.234568E8", "1.235E8", "1.235E8"}},
    {0.33333333333333331, ffNumber, {"0.33", "0", "0.33", "0", "0.33", "0"}},
    {0.66666666666666663, ffNumber, {"0.67", "1", "0.67", "1", "0.67", "1"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E15, ffNumber, {"1E15", "1E15", "1E15", "1E15", "1E15", "1E15"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E16, ffNumber, {"1E16", "1E16", "1E16", "1E16", "1E16", "1E16"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E18, ffNumber, {"1E18", "1E18", "1E18", "1E18", "1E18", "1E18"}},
    {1.5E-7, ffNumber, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {1E-5, ffNumber, {"0.00", "0", "0.00", "0", "0.00", "0"}},
    {0.0, ffCurrency, {"$0.00", "$0", "$0.00", "$0", "$0.00", "$0"}},
    // [d] 15/0 7/0 4/0
    {-0.0, ffCurrency, {"$0.00", "$0", "$0.00", "$0", "$0.00", "$0"}},
    {0.125, ffCurrency, {"$0.13", "$0", "$0.13", "$0", "$0.13", "$0"}},
    // [d] 15/0 7/0 4/0
    {-0.125, ffCurrency, {"($0.13)", "$0", "($0.13)", "$0", "($0.13)", "$0"}},
    {0.135, ffCurrency, {"$0.14", "$0", "$0.14", "$0", "$0.14", "$0"}},
    {1.005, ffCurrency, {"$1.01", "$1", "$1.01", "$1", "$1.01", "$1"}},
    {-1.005, ffCurrency, {"($1.01)", "($1)", "($1.01)", "($1)", "($1.01)", "($1)"}},
    {1.015, ffCurrency, {"$1.02", "$1", "$1.02", "$1", "$1.02", "$1"}},
    {1.115, ffCurrency, {"$1.12", "$1", "$1.12", "$1", "$1.12", "$1"}},
    {2.675, ffCurrency, {"$2.68", "$3", "$2.68", "$3", "$2.68", "$3"}},
    {1.045, ffCurrency, {"$1.05", "$1", "$1.05", "$1", "$1.05", "$1"}},
    {0.5, ffCurrency, {"$0.50", "$1", "$0.50", "$1", "$0.50", "$1"}},
    {1.5, ffCurrency, {"$1.50", "$2", "$1.50", "$2", "$1.50", "$2"}},
    {2.5, ffCurrency, {"$2.50", "$3", "$2.50", "$3", "$2.50", "$3"}},
    {-2.5, ffCurrency, {"($2.50)", "($3)", "($2.50)", "($3)", "($2.50)", "($3)"}},
    // [c] 4/2
    {1234.5678, ffCurrency, {"$1,234.57", "$1,235", "$1,234.57", "$1,235", "$1,235.00", "$1,235"}},
    // [c] 4/2
    {-1234.5678, ffCurrency, {"($1,234.57)", "($1,235)", "($1,234.57)", "($1,235)", "($1,235.00)", "($1,235)"}},
    // [d] 15/0 7/0 4/0
    {-0.001, ffCurrency, {"$0.00", "$0", "$0.00", "$0", "$0.00", "$0"}},
    {0.30000000000000004, ffCurrency, {"$0.30", "$0", "$0.30", "$0", "$0.30", "$0"}},
    // [c] 7/2 7/0 4/2 4/0
    {123456789.123456789, ffCurrency, {"$123,456,789.12", "$123,456,789", "1.234568E8", "1.234568E8", "1.235E8",
        "1.235E8"}},
    {0.33333333333333331, ffCurrency, {"$0.33", "$0", "$0.33", "$0", "$0.33", "$0"}},
    {0.66666666666666663, ffCurrency, {"$0.67", "$1", "$0.67", "$1", "$0.67", "$1"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E15, ffCurrency, {"1E15", "1E15", "1E15", "1E15", "1E15", "1E15"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E16, ffCurrency, {"1E16", "1E16", "1E16", "1E16", "1E16", "1E16"}},
    // [c] 15/2 15/0 7/2 7/0 4/2 4/0
    {1E18, ffCurrency, {"1E18", "1E18", "1E18", "1E18", "1E18", "1E18"}},
    {1.5E-7, ffCurrency, {"$0.00", "$0", "$0.00", "$0", "$0.00", "$0"}},
    {1E-5, ffCurrency, {"$0.00", "$0", "$0.00", "$0", "$0.00", "$0"}},
};

TEST_F(SysUtilsTest, FloatToStrFGridMatchesReference)
{
    // The two arrays are parallel: column i uses precisions[i] and digits[i], in the order given
    // in the comment above kFloatToStrFGrid.
    const int precisions[] = {15, 15, 7, 7, 4, 4};
    const int digits[] = {2, 0, 2, 0, 2, 0};
    for (const auto& row : kFloatToStrFGrid) {
        // ASSERT stops the test when a row's cell count differs from the six columns, instead of
        // comparing misaligned cells.
        ASSERT_EQ(row.expected.size(), std::size(precisions));
        for (size_t i = 0; i < row.expected.size(); ++i) {
            // int(row.format) puts the enumerator's number into the failure message.
            EXPECT_EQ(FloatToStrF(row.value, row.format, precisions[i], digits[i]), row.expected[i])
                << row.value << " format " << int(row.format) << " " << precisions[i] << "/" << digits[i];
        }
    }
}

struct FloatToStrFCase {
    // Each case sets its own Precision and Digits, unlike the grid's six fixed columns.
    double value;
    TFloatFormat format;
    int precision;
    int digits;
    const char* expected;
};

TEST_F(SysUtilsTest, FloatToStrFFormats)
{
    using enum TFloatFormat;
    // These cases single out edges. ffGeneral switches to exponent form when the integer digits
    // exceed Precision (1234.5678 at 3). Digits sets the minimum exponent width in ffGeneral and
    // ffExponent. ffExponent at Precision 1 writes no point. 9.96 at two digits carries to 1.0E+1.
    // ffFixed turns 999.995 into a new integer digit, and ffNumber does the same with 999.5.
    const FloatToStrFCase cases[] = {
        {1234.5678, ffGeneral, 6, 0, "1234.57"},
        {1234.5678, ffGeneral, 4, 0, "1235"},
        {1234.5678, ffGeneral, 3, 0, "1.23E3"},
        {1234.5678, ffGeneral, 3, 2, "1.23E03"},  // [b]
        {0.00001234, ffGeneral, 15, 0, "0.00001234"},
        {1.5E-7, ffGeneral, 15, 4, "1.5E-0007"},  // [b]
        {-0.0, ffGeneral, 15, 0, "0"},
        {1234.5678, ffExponent, 6, 2, "1.23457E+03"},
        {1234.5678, ffExponent, 1, 0, "1E+3"},  // the reference library shows two digits: "1.2E+3"
        {-0.000123, ffExponent, 3, 3, "-1.23E-004"},
        {0.0, ffExponent, 4, 2, "0.000E+00"},
        {9.96, ffExponent, 2, 0, "1.0E+1"},
        {1234.5678, ffFixed, 15, 2, "1234.57"},
        {0.125, ffFixed, 15, 2, "0.13"},
        {-0.001, ffFixed, 15, 2, "0.00"},
        {999.995, ffFixed, 15, 2, "1000.00"},
        {123456789012345.0, ffFixed, 15, 2, "123456789012345.00"},
        {1234567.891, ffFixed, 9, 3, "1234567.890"},  // [c]
        {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
        {-1234567.891, ffNumber, 15, 0, "-1,234,568"},
        {999.5, ffNumber, 15, 0, "1,000"},
        {0.5, ffNumber, 15, 3, "0.500"},
        {1234.5, ffCurrency, 15, 2, "$1,234.50"},
        {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
        {-0.001, ffCurrency, 15, 2, "$0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected) << c.value;
    // NaN and negative infinity ignore the format, Precision and Digits: every format gives the
    // same words.
    for (TFloatFormat format : {ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency}) {
        // std::nan("") yields a quiet NaN.
        EXPECT_EQ(FloatToStrF(std::nan(""), format, 15, 2), "NAN");
        EXPECT_EQ(FloatToStrF(-HUGE_VAL, format, 15, 2), "-INF");
    }
}

// The exact decimal expansion of |v| (to_chars prints every digit when asked for
// enough), as significant digits and the exponent of the first one.
void ExactDigits(double v, std::string& digits, int& exponent)
{
    // 1100 digits after the point, plus the leading digit, the point and the exponent, fit in 1200
    // bytes. No double's exact expansion has more than 767 significant digits, so it is never cut
    // short.
    static char buf[1200];
    // fabs drops the sign, which callers add themselves. Scientific form puts exactly one digit
    // before the point.
    auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 1100).ptr;
    std::string text(buf, end);
    size_t e = text.find('e');
    // Joins the leading digit with the fraction and skips the point at index 1. For 0.125,
    // "1.250…e-01" gives digits "1250…" and exponent -1.
    digits = text.substr(0, 1) + text.substr(2, e - 2);
    exponent = std::stoi(text.substr(e + 1));
    // The trailing zeros are padding from the fixed precision; stripping them leaves "125" for
    // 0.125. At least one digit is always kept.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// digits rounded half up to `keep` digits; may carry into a new leading digit.
std::string RoundHalfUp(std::string digits, int keep, int& exponent)
{
    // Already short enough: pad with zeros to exactly keep digits, so callers can slice the result
    // by position.
    if (int(digits.size()) <= keep) {
        digits.resize(size_t(keep), '0');
        return digits;
    }
    // Only the first dropped digit is examined. Because the input is an exact expansion, any digit
    // from 5 up means the value is at or above the halfway point, and an exact 5 with nothing
    // after it is a tie that rounds up. The sign is handled outside, so half up on the magnitude
    // is half away from zero.
    bool up = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        // Trailing 9s become 0 and the next digit goes up. When every kept digit was 9 (for
        // example "999" kept to 2 gives "00"), the result becomes "10" with the exponent raised by
        // one, keeping the length at keep. Callers pass keep of at least 1; FixedText handles keep
        // 0 itself.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[size_t(i)];
        }
    }
    return digits;
}

// `digits` (0.d * 10^(exponent + 1)) rounded half up to d decimals, as fixed text.
std::string FixedText(const std::string& digits, int exponent, int d, const std::string& sign)
{
    // Keep the digits down to 10^-d: exponent + 1 + d of them.
    int e = exponent;
    // The count of digits down to 10^-d is exponent + 1 + d. For 1.125 (digits 1125, exponent 0)
    // and d 2 that count is 3, so RoundHalfUp keeps 112, sees the 5 and returns 113, which becomes
    // "1.13".
    int keep = exponent + 1 + d;
    std::string r;
    // A negative keep means the value is under a tenth of the last shown place, so it rounds to
    // zero and r stays empty.
    if (keep >= 0) {
        // keep 0 means the first digit sits one place below the last shown place. For 0.5 with d 0
        // (digits 5, exponent -1) the digit is at least 5, so the value rounds to one unit of that
        // place: digit "1", with the exponent raised to 0.
        r = keep == 0 ? (digits[0] >= '5' ? "1" : "") : RoundHalfUp(digits, keep, e);
        if (keep == 0 && !r.empty())
            e += 1;
    }
    // A result that rounds to zero is written without its sign, matching Format's "0.00" for
    // -0.001.
    if (r.empty() || r.find_first_not_of('0') == std::string::npos)
        return "0" + (d > 0 ? "." + std::string(size_t(d), '0') : "");
    // intDigits is how many of r's digits lie left of the point. When it is 0 or less, zeros are
    // prefixed so the first digit lands in its decimal place: 0.0125 with d 3 gives r "13", e -2,
    // all "013" and text "0.013".
    int intDigits = e + 1;
    std::string all = intDigits > 0 ? r : std::string(size_t(-intDigits), '0') + r;
    int point = std::max(intDigits, 0);
    // Makes all exactly point + d digits long, so the split at point yields the integer part and
    // exactly d decimals.
    all.resize(size_t(point + d), '0');
    // With no integer digits a single "0" leads; with d 0 no separator is written.
    return sign + (point > 0 ? all.substr(0, size_t(point)) : "0") + (d > 0 ? "." + all.substr(size_t(point)) : "");
}

// Against a reference built from the full decimal expansion, over values that are
// often exact ties (small dyadic fractions) and over random bit patterns:
// significant-digit rounding (ffExponent), decimal places straight from the
// exact digits (Format's %f), and decimal places from the digits at Precision
// (ffFixed).
TEST_F(SysUtilsTest, RoundingAgreesWithExactExpansion)
{
    // The fixed seed gives the same value set on every run, so a failure can be reproduced.
    std::mt19937_64 rng(20240305);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        // A 24-bit integer divided by a power of two below 2^24 is a dyadic fraction with a short
        // exact expansion. At many precisions its first dropped digit is an exact 5 with nothing
        // after it, so the set is rich in true ties; 3/8 = 0.375 is one.
        double v = double(rng() % (1u << 24)) / double(uint64_t(1) << (rng() % 24));
        // A random sign covers rounding away from zero on both sides.
        values.push_back(rng() % 2 ? -v : v);
    }
    for (int i = 0; i < 1000; ++i) {
        // Reinterpreting random 64-bit words covers the whole exponent range, subnormals included.
        // Infinities, NaNs and zeros are dropped because they have no digit expansion to compare.
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v) && v != 0)
            values.push_back(v);
    }
    std::string digits;
    for (double v : values) {
        // A zero numerator in the first loop yields 0, whose expansion has no leading nonzero
        // digit for the model to round.
        if (v == 0)
            continue;
        int exponent;
        ExactDigits(v, digits, exponent);
        const std::string sign = v < 0 ? "-" : "";
        for (int p = 1; p <= 17; ++p) {
            int e = exponent;
            std::string r = RoundHalfUp(digits, p, e);
            // With Digits 0, ffExponent writes the exponent without leading zeros and with '+' for
            // non-negative exponents; p 1 gives a mantissa with no point.
            std::string expected = sign + r.substr(0, 1) + (p > 1 ? "." + r.substr(1) : "") + "E" +
                                   (e < 0 ? "-" : "+") + std::to_string(std::abs(e));
            ASSERT_EQ(FloatToStrF(v, TFloatFormat::ffExponent, p, 0), expected) << v << " p=" << p;
        }
        // Only values below 10^6 reach the fixed checks; the random bit patterns among them still
        // reach down to subnormals, where every d gives zero.
        if (std::fabs(v) >= 1E6)
            continue;
        // "%.*f" takes the precision d from the first argument and formats v as the second,
        // checking Format's single rounding stage straight from the exact digits.
        for (int d = 0; d <= 8; ++d)
            ASSERT_EQ(Format("%.*f", {d, v}), FixedText(digits, exponent, d, sign)) << v << " d=" << d;
        for (int precision : {15, 7}) {
            int e = exponent;
            // Two stages: round the exact digits to Precision significant digits first, then
            // FixedText rounds those to d decimals. e is reset for each precision because a carry
            // in RoundHalfUp may raise it.
            std::string converted = RoundHalfUp(digits, precision, e);
            // When the rounded value has more than Precision integer digits, FloatToStrF writes
            // general format, which this model does not build, so those values are skipped.
            if (e >= precision)
                continue;  // general format
            for (int d = 0; d <= 8; ++d) {
                ASSERT_EQ(FloatToStrF(v, TFloatFormat::ffFixed, precision, d), FixedText(converted, e, d, sign))
                    << v << " precision=" << precision << " d=" << d;
            }
        }
    }
}

struct FormatFloatCase {
    // A FormatFloat pattern of up to three ';'-separated sections; the value picks the section by
    // its sign.
    const char* pattern;
    double value;
    const char* expected;
};

// reference
const FormatFloatCase kFormatFloatCases[] = {
    {"0", 0.0, "0"},
    {"0", 0.5, "1"},
    {"0", 0.125, "0"},
    {"0", -0.125, "-0"},
    {"0", 0.005, "0"},
    {"0", -0.001, "-0"},
    {"0", 12.5, "13"},
    {"0", 1234.5678, "1235"},
    {"0", 0.000123, "0"},
    {"0", 1E15, "1000000000000000"},
    {"0", 123456789012345678.0, "1.23456789012346E17"},
    {"0", 1E17, "1E17"},
    {"0", 12345678901234567.0, "12345678901234568"},
    {"0.00", 0.0, "0.00"},
    {"0.00", 0.5, "0.50"},
    {"0.00", 0.125, "0.13"},
    {"0.00", -0.125, "-0.13"},
    {"0.00", 0.005, "0.01"},
    {"0.00", -0.001, "-0.00"},
    {"0.00", 12.5, "12.50"},
    {"0.00", 1234.5678, "1234.57"},
    {"0.00", 0.000123, "0.00"},
    {"0.00", 1E15, "1000000000000000.00"},
    {"0.00", 123456789012345678.0, "1.23456789012346E17"},
    {"0.00", 1E17, "1E17"},
    {"0.00", 12345678901234567.0, "12345678901234568.00"},
    {"#,##0.00", 0.0, "0.00"},
    {"#,##0.00", 0.5, "0.50"},
    {"#,##0.00", 1234.5678, "1,234.57"},
    {"#,##0.00", -1234.5678, "-1,234.57"},
    {"#,##0.00", 1234567.891, "1,234,567.89"},
    {"#,##0.00", 1E15, "1,000,000,000,000,000.00"},
    {"#,##0.00", 12345678901234567.0, "12,345,678,901,234,568.00"},
    {"#,##0.00", 999.999, "1,000.00"},
    {"#.##", 0.0, ""},
    {"#.##", 0.5, ".5"},
    {"#.##", 0.125, ".13"},
    {"#.##", -0.125, "-.13"},
    {"#.##", 0.005, ".01"},
    {"#.##", -0.001, "-.00"},
    {"#.##", 12.5, "12.5"},
    {"#.##", 1234.5678, "1234.57"},
    {"#.##", 0.000123, ".00"},
    {"0.###", 0.0, "0"},
    {"0.###", 0.5, "0.5"},
    {"0.###", 0.125, "0.125"},
    {"0.###", -0.125, "-0.125"},
    {"0.###", 0.005, "0.005"},
    {"0.###", -0.001, "-0.001"},
    {"0.###", 12.5, "12.5"},
    {"0.###", 1234.5678, "1234.568"},
    {"0.###", 0.000123, "0.000"},
    {"#,##0.00;(#,##0.00)", 0.0, "0.00"},
    {"#,##0.00;(#,##0.00)", -0.0, "0.00"},
    {"#,##0.00;(#,##0.00)", 1.0, "1.00"},
    {"#,##0.00;(#,##0.00)", -1.0, "(1.00)"},
    {"#,##0.00;(#,##0.00)", -0.001, "(0.00)"},
    {"#,##0.00;(#,##0.00)", -1234.5678, "(1,234.57)"},
    {"#,##0.00;(#,##0.00)", 0.04, "0.04"},
    {"0.00;-0.00;'zero'", 0.0, "zero"},
    {"0.00;-0.00;'zero'", -0.0, "zero"},
    {"0.00;-0.00;'zero'", 1.0, "1.00"},
    {"0.00;-0.00;'zero'", -1.0, "-1.00"},
    {"0.00;-0.00;'zero'", -0.001, "-0.00"},
    {"0.00;-0.00;'zero'", -1234.5678, "-1234.57"},
    {"0.00;-0.00;'zero'", 0.04, "0.04"},
    {"0.00E+00", 0.0, "0.00E+00"},
    {"0.00E+00", 1.0, "1.00E+00"},
    {"0.00E+00", -1.0, "-1.00E+00"},
    {"0.00E+00", 0.125, "1.25E-01"},
    {"0.00E+00", 1234.5678, "1.23E+03"},
    {"0.00E+00", 0.000123, "1.23E-04"},
    {"0.00E+00", 1E15, "1.00E+15"},
    {"0.00E+00", 123456789012345678.0, "1.23E+17"},
    {"0.00E+00", 1.5E-7, "1.50E-07"},
    {"0.00E+00", 99.95, "1.00E+02"},
    {"0.###E-0", 0.0, "0E0"},
    {"0.###E-0", 1.0, "1E0"},
    {"0.###E-0", -1.0, "-1E0"},
    {"0.###E-0", 0.125, "1.25E-1"},
    {"0.###E-0", 1234.5678, "1.235E3"},
    {"0.###E-0", 0.000123, "1.23E-4"},
    {"0.###E-0", 1E15, "1E15"},
    {"0.###E-0", 123456789012345678.0, "1.235E17"},
    {"0.###E-0", 1.5E-7, "1.5E-7"},
    {"0.###E-0", 99.95, "9.995E1"},
    {"##0.0E+0", 0.0, "000.0E+0"},
    {"##0.0E+0", 1.0, "100.0E-2"},
    {"##0.0E+0", -1.0, "-100.0E-2"},
    {"##0.0E+0", 0.125, "125.0E-3"},
    {"##0.0E+0", 1234.5678, "123.5E+1"},
    {"##0.0E+0", 0.000123, "123.0E-6"},
    {"##0.0E+0", 1E15, "100.0E+13"},
    {"##0.0E+0", 123456789012345678.0, "123.5E+15"},
    {"##0.0E+0", 1.5E-7, "150.0E-9"},
    {"##0.0E+0", 99.95, "999.5E-1"},
    {"00.00E+000", 0.0, "00.00E+000"},
    {"00.00E+000", 1.0, "10.00E-001"},
    {"00.00E+000", -1.0, "-10.00E-001"},
    {"00.00E+000", 0.125, "12.50E-002"},
    {"00.00E+000", 1234.5678, "12.35E+002"},
    {"00.00E+000", 0.000123, "12.30E-005"},
    {"00.00E+000", 1E15, "10.00E+014"},
    {"00.00E+000", 123456789012345678.0, "12.35E+016"},
    {"00.00E+000", 1.5E-7, "15.00E-008"},
    {"00.00E+000", 99.95, "99.95E+000"},
    {"\"$\"#,##0.00", 0.0, "$0.00"},
    {"\"$\"#,##0.00", 12.5, "$12.50"},
    {"\"$\"#,##0.00", 1234.5678, "$1,234.57"},
    {"\"$\"#,##0.00", -1234.5678, "-$1,234.57"},
    {"0000", 0.0, "0000"},
    {"0000", 0.5, "0001"},
    {"0000", 0.125, "0000"},
    {"0000", -0.125, "-0000"},
    {"0000", 0.005, "0000"},
    {"0000", -0.001, "-0000"},
    {"0000", 12.5, "0013"},
    {"0000", 1234.5678, "1235"},
    {"0000", 0.000123, "0000"},
    {"#", 0.0, ""},
    {"#", 0.5, "1"},
    {"#", 0.125, ""},
    {"#", -0.125, "-"},
    {"#", 0.005, ""},
    {"#", -0.001, "-"},
    {"#", 12.5, "13"},
    {"#", 1234.5678, "1235"},
    {"#", 0.000123, ""},
    {"0.0#", 0.0, "0.0"},
    {"0.0#", 0.5, "0.5"},
    {"0.0#", 0.125, "0.13"},
    {"0.0#", -0.125, "-0.13"},
    {"0.0#", 0.005, "0.01"},
    {"0.0#", -0.001, "-0.00"},
    {"0.0#", 12.5, "12.5"},
    {"0.0#", 1234.5678, "1234.57"},
    {"0.0#", 0.000123, "0.00"},
    {",0.0", 0.0, "0.0"},
    {",0.0", 0.5, "0.5"},
    {",0.0", 1234.5678, "1,234.6"},
    {",0.0", -1234.5678, "-1,234.6"},
    {",0.0", 1234567.891, "1,234,567.9"},
    {",0.0", 1E15, "1,000,000,000,000,000.0"},
    {",0.0", 12345678901234567.0, "12,345,678,901,234,568.0"},
    {",0.0", 999.999, "1,000.0"},
    {"#,##0", 0.0, "0"},
    {"#,##0", 0.5, "1"},
    {"#,##0", 1234.5678, "1,235"},
    {"#,##0", -1234.5678, "-1,235"},
    {"#,##0", 1234567.891, "1,234,568"},
    {"#,##0", 1E15, "1,000,000,000,000,000"},
    {"#,##0", 123456789012345678.0, "1.23456789012346E17"},
    {"#,##0", 1E17, "1E17"},
    {"#,##0", 12345678901234567.0, "12,345,678,901,234,568"},
    {"#,##0", 999.999, "1,000"},
    {"0.00;;zero", 0.0, "zero"},
    {"0.00;;zero", 1.0, "1.00"},
    {"0.00;;zero", 0.04, "0.04"},
    {"00-00", 0.0, "00-00"},
    {"00-00", 12.5, "00-13"},
    {"00-00", 1234.5678, "12-35"},
    {"00-00", -1234.5678, "-12-35"},
    {".00", 0.0, ".00"},
    {".00", 0.5, ".50"},
    {".00", 0.125, ".13"},
    {".00", -0.125, "-.13"},
    {".00", 0.005, ".01"},
    {".00", -0.001, "-.00"},
    {".00", 12.5, "12.50"},
    {".00", 1234.5678, "1234.57"},
    {".00", 0.000123, ".00"},
    {"0%", 0.0, "0%"},
    {"0%", 12.5, "13%"},
    {"0%", 1234.5678, "1235%"},
    {"0%", -1234.5678, "-1235%"},
    {"'abc'0.0'def'", 0.0, "abc0.0def"},
    {"'abc'0.0'def'", 12.5, "abc12.5def"},
    {"'abc'0.0'def'", 1234.5678, "abc1234.6def"},
    {"'abc'0.0'def'", -1234.5678, "-abc1234.6def"},
    {"0.00E-00", 0.0, "0.00E00"},
    {"0.00E-00", 1.0, "1.00E00"},
    {"0.00E-00", -1.0, "-1.00E00"},
    {"0.00E-00", 0.125, "1.25E-01"},
    {"0.00E-00", 1234.5678, "1.23E03"},
    {"0.00E-00", 0.000123, "1.23E-04"},
    {"0.00E-00", 1E15, "1.00E15"},
    {"0.00E-00", 123456789012345678.0, "1.23E17"},
    {"0.00E-00", 1.5E-7, "1.50E-07"},
    {"0.00E-00", 99.95, "1.00E02"},
    {"#E+0", 0.0, "0E+0"},
    {"#E+0", 1.0, "1E+0"},
    {"#E+0", -1.0, "-1E+0"},
    {"#E+0", 0.125, "1E-1"},
    {"#E+0", 1234.5678, "1E+3"},
    {"#E+0", 0.000123, "1E-4"},
    {"#E+0", 1E15, "1E+15"},
    {"#E+0", 123456789012345678.0, "1E+17"},
    {"#E+0", 1.5E-7, "1E-7"},
    {"#E+0", 99.95, "1E+2"},
    {"0.0e+0", 0.0, "0.0e+0"},
    {"0.0e+0", 1.0, "1.0e+0"},
    {"0.0e+0", -1.0, "-1.0e+0"},
    {"0.0e+0", 0.125, "1.3e-1"},
    {"0.0e+0", 1234.5678, "1.2e+3"},
    {"0.0e+0", 0.000123, "1.2e-4"},
    {"0.0e+0", 1E15, "1.0e+15"},
    {"0.0e+0", 123456789012345678.0, "1.2e+17"},
    {"0.0e+0", 1.5E-7, "1.5e-7"},
    {"0.0e+0", 99.95, "1.0e+2"},
    {"#,###.##", 0.0, ""},
    {"#,###.##", 0.5, ".5"},
    {"#,###.##", 1234.5678, "1,234.57"},
    {"#,###.##", -1234.5678, "-1,234.57"},
    {"#,###.##", 1234567.891, "1,234,567.89"},
    {"#,###.##", 1E15, "1,000,000,000,000,000"},
    {"#,###.##", 12345678901234567.0, "12,345,678,901,234,568"},
    {"#,###.##", 999.999, "1,000"},
    {"0.00 \"kg\"", 0.0, "0.00 kg"},
    {"0.00 \"kg\"", 12.5, "12.50 kg"},
    {"0.00 \"kg\"", 1234.5678, "1234.57 kg"},
    {"0.00 \"kg\"", -1234.5678, "-1234.57 kg"},
    {"#,#0.0", 0.0, "0.0"},
    {"#,#0.0", 0.5, "0.5"},
    {"#,#0.0", 1234.5678, "1,234.6"},
    {"#,#0.0", -1234.5678, "-1,234.6"},
    {"#,#0.0", 1234567.891, "1,234,567.9"},
    {"#,#0.0", 1E15, "1,000,000,000,000,000.0"},
    {"#,#0.0", 12345678901234567.0, "12,345,678,901,234,568.0"},
    {"#,#0.0", 999.999, "1,000.0"},
    {"000.000", 0.0, "000.000"},
    {"000.000", 0.5, "000.500"},
    {"000.000", 0.125, "000.125"},
    {"000.000", -0.125, "-000.125"},
    {"000.000", 0.005, "000.005"},
    {"000.000", -0.001, "-000.001"},
    {"000.000", 12.5, "012.500"},
    {"000.000", 1234.5678, "1234.568"},
    {"000.000", 0.000123, "000.000"},
    {"0.0;(0.0)", 0.0, "0.0"},
    {"0.0;(0.0)", -0.0, "0.0"},
    {"0.0;(0.0)", 1.0, "1.0"},
    {"0.0;(0.0)", -1.0, "(1.0)"},
    {"0.0;(0.0)", -0.001, "(0.0)"},
    {"0.0;(0.0)", -1234.5678, "(1234.6)"},
    {"0.0;(0.0)", 0.04, "0.0"},
    {"#0.0#;-#0.0#;\"nil\"", 0.0, "nil"},
    {"#0.0#;-#0.0#;\"nil\"", -0.0, "nil"},
    {"#0.0#;-#0.0#;\"nil\"", 1.0, "1.0"},
    {"#0.0#;-#0.0#;\"nil\"", -1.0, "-1.0"},
    {"#0.0#;-#0.0#;\"nil\"", -0.001, "-0.00"},
    {"#0.0#;-#0.0#;\"nil\"", -1234.5678, "-1234.57"},
    {"#0.0#;-#0.0#;\"nil\"", 0.04, "0.04"},
};

// The table covers the 0 and # placeholders, a comma anywhere left of the point for grouping, up
// to three sections, quoted text in either quote style, scientific patterns with E+, E- and e+,
// and literal characters such as '-' and '%'. Among the rows: "#" of zero is empty, a negative
// sign is written before any leading literal text ("-abc1234.6def"), "%" does not scale the value,
// and values with 18 or more integer digits fall back to general notation.
TEST_F(SysUtilsTest, FormatFloatMatchesReference)
{
    for (const auto& c : kFormatFloatCases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

// reference
const char* const kFormatFloatGridPatterns[] = {"0",     "0.0", "0.00",     "0.###",
                                                "00.000", "#",  "#,##0.00", "#,##0.00;(#,##0.00);zero",
                                                "0.00E+00"};
// Columns follow kFormatFloatGridPatterns, including a three-section pattern with parentheses for
// negatives and "zero" for zero.
const GridRow kFormatFloatGrid[] = {
    {0.0, {"0", "0.0", "0.00", "0", "00.000", "", "0.00", "zero", "0.00E+00"}},
    {-0.0, {"0", "0.0", "0.00", "0", "00.000", "", "0.00", "zero", "0.00E+00"}},
    {0.125, {"0", "0.1", "0.13", "0.125", "00.125", "", "0.13", "0.13", "1.25E-01"}},
    {-0.125, {"-0", "-0.1", "-0.13", "-0.125", "-00.125", "-", "-0.13", "(0.13)", "-1.25E-01"}},
    {0.135, {"0", "0.1", "0.14", "0.135", "00.135", "", "0.14", "0.14", "1.35E-01"}},
    {1.005, {"1", "1.0", "1.00", "1.005", "01.005", "1", "1.00", "1.00", "1.00E+00"}},
    {-1.005, {"-1", "-1.0", "-1.00", "-1.005", "-01.005", "-1", "-1.00", "(1.00)", "-1.00E+00"}},
    {1.015, {"1", "1.0", "1.01", "1.015", "01.015", "1", "1.01", "1.01", "1.01E+00"}},
    {1.115, {"1", "1.1", "1.12", "1.115", "01.115", "1", "1.12", "1.12", "1.12E+00"}},
    {2.675, {"3", "2.7", "2.67", "2.675", "02.675", "3", "2.67", "2.67", "2.67E+00"}},
    {1.045, {"1", "1.0", "1.04", "1.045", "01.045", "1", "1.04", "1.04", "1.04E+00"}},
    {0.5, {"1", "0.5", "0.50", "0.5", "00.500", "1", "0.50", "0.50", "5.00E-01"}},
    {1.5, {"2", "1.5", "1.50", "1.5", "01.500", "2", "1.50", "1.50", "1.50E+00"}},
    {2.5, {"3", "2.5", "2.50", "2.5", "02.500", "3", "2.50", "2.50", "2.50E+00"}},
    {-2.5, {"-3", "-2.5", "-2.50", "-2.5", "-02.500", "-3", "-2.50", "(2.50)", "-2.50E+00"}},
    {1234.5678, {"1235", "1234.6", "1234.57", "1234.568", "1234.568", "1235", "1,234.57", "1,234.57", "1.23E+03"}},
    {-1234.5678, {"-1235", "-1234.6", "-1234.57", "-1234.568", "-1234.568", "-1235", "-1,234.57", "(1,234.57)",
        "-1.23E+03"}},
    {-0.001, {"-0", "-0.0", "-0.00", "-0.001", "-00.001", "-", "-0.00", "(0.00)", "-1.00E-03"}},
    {0.30000000000000004, {"0", "0.3", "0.30", "0.3", "00.300", "", "0.30", "0.30", "3.00E-01"}},
    {123456789.123456789, {"123456789", "123456789.1", "123456789.12", "123456789.123", "123456789.123", "123456789",
        "123,456,789.12", "123,456,789.12", "1.23E+08"}},
    {0.33333333333333331, {"0", "0.3", "0.33", "0.333", "00.333", "", "0.33", "0.33", "3.33E-01"}},
    {0.66666666666666663, {"1", "0.7", "0.67", "0.667", "00.667", "1", "0.67", "0.67", "6.67E-01"}},
    {1E15, {"1000000000000000", "1000000000000000.0", "1000000000000000.00", "1000000000000000",
        "1000000000000000.000", "1000000000000000", "1,000,000,000,000,000.00", "1,000,000,000,000,000.00",
        "1.00E+15"}},
    {1E16, {"10000000000000000", "10000000000000000.0", "10000000000000000.00", "10000000000000000",
        "10000000000000000.000", "10000000000000000", "10,000,000,000,000,000.00", "10,000,000,000,000,000.00",
        "1.00E+16"}},
    {1E18, {"1E18", "1E18", "1E18", "1E18", "1E18", "1E18", "1E18", "1E18", "1.00E+18"}},
    {1.5E-7, {"0", "0.0", "0.00", "0.000", "00.000", "", "0.00", "0.00", "1.50E-07"}},
    {1E-5, {"0", "0.0", "0.00", "0.000", "00.000", "", "0.00", "0.00", "1.00E-05"}},
};

TEST_F(SysUtilsTest, FormatFloatGridMatchesReference)
{
    for (const auto& row : kFormatFloatGrid) {
        // ASSERT stops the test at the first row whose cell count differs from the pattern list.
        ASSERT_EQ(row.expected.size(), std::size(kFormatFloatGridPatterns));
        for (size_t i = 0; i < row.expected.size(); ++i) {
            EXPECT_EQ(FormatFloat(kFormatFloatGridPatterns[i], row.value), row.expected[i])
                << kFormatFloatGridPatterns[i] << " " << row.value;
        }
    }
}

TEST_F(SysUtilsTest, FormatFloatSectionsAndSpecialCases)
{
    // An empty negative or zero section uses the first one, as the original
    // documents (the reference library writes the general format: "-1", "0").
    EXPECT_EQ(FormatFloat("0.00;;zero", -1), "-1.00");
    EXPECT_EQ(FormatFloat("0.00;;zero", 0), "zero");
    EXPECT_EQ(FormatFloat("#.##;#.##;", 0), "");
    // Sections are chosen by the value before rounding; the sign stays on a
    // negative value that rounds to zero, and every decimal place shows.
    EXPECT_EQ(FormatFloat("0.00;(0.00);zero", -0.001), "(0.00)");
    EXPECT_EQ(FormatFloat("0.00", -0.001), "-0.00");
    EXPECT_EQ(FormatFloat("0.##", 0.001), "0.00");
    // 1.999 rounds to 2.00; with nothing nonzero after the point, both optional places and the
    // separator are dropped.
    EXPECT_EQ(FormatFloat("0.##", 1.999), "2");
    // An empty pattern, or an empty first section, is the general format.
    EXPECT_EQ(FormatFloat("", 1.5), "1.5");
    EXPECT_EQ(FormatFloat(";0", 2.5), "2.5");
    // The negative section "0" supplies no sign, so -2.5 is written as its magnitude, and the tie
    // rounds away from zero to 3.
    EXPECT_EQ(FormatFloat(";0", -2.5), "3");
    // Separators inside quotes are text; ';' inside quotes does not split.
    EXPECT_EQ(FormatFloat("0.0 'a;b'", 2), "2.0 a;b");
    EXPECT_EQ(FormatFloat("0.00", std::nan("")), "NAN");
    EXPECT_EQ(FormatFloat("0.00", -HUGE_VAL), "-INF");
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ThousandSeparator = '.';
    // The pattern's ',' and '.' still mean grouping and point; only the characters written change
    // with the settings.
    EXPECT_EQ(FormatFloat("#,##0.00", -1234567.891), "-1.234.567,89");
}

struct FormatCase {
    // A Format string; some rows end in '|' to show where padding stops.
    const char* format;
    // Arguments of mixed types, converted implicitly to FormatArg; the reject test ignores
    // expected.
    std::vector<FormatArg> args;
    const char* expected;
};

TEST_F(SysUtilsTest, FormatMatchesReference)
{
    // reference
    const FormatCase cases[] = {
        {"%d", {42}, "42"},
        {"%d", {-42}, "-42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.6d", {123}, "000123"},
        {"%.6d", {-123}, "-000123"},
        {"%8.6d|", {-123}, " -000123|"},
        {"%-8.6d|", {123}, "000123  |"},
        {"%.0d", {0}, "0"},
        {"%d", {INT32_MIN}, "-2147483648"},
        {"%d", {int64_t{9223372036854775807}}, "9223372036854775807"},
        {"%d", {INT64_MIN}, "-9223372036854775808"},
        {"%d", {int64_t{5000000000}}, "5000000000"},
        {"%.12d", {int64_t{5000000000}}, "005000000000"},
        {"%u", {-1}, "4294967295"},
        {"%u", {42}, "42"},
        {"%u", {int64_t{5000000000}}, "5000000000"},
        {"%x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        {"%.4x", {255}, "00FF"},
        {"%8x|", {48879}, "    BEEF|"},
        {"%X", {int64_t{81985529216486895}}, "123456789ABCDEF"},
        {"%s", {"abc"}, "abc"},
        {"%5s|", {"abc"}, "  abc|"},
        {"%-5s|", {"abc"}, "abc  |"},
        {"%.2s", {"abc"}, "ab"},
        {"%5.2s|", {"abc"}, "   ab|"},
        {"%s", {'x'}, "x"},
        {"%3s|", {'x'}, "  x|"},
        {"%s%s", {"a", "b"}, "ab"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d|", {6, 42}, "    42|"},
        {"%-*d|", {6, 42}, "42    |"},
        {"%.*d", {5, 42}, "00042"},
        {"%*.*f|", {9, 3, 3.14159}, "    3.142|"},
        {"100%%", {}, "100%"},
        {"%%%d%%", {5}, "%5%"},
        {"Message %.6d not found in %s", {4711, "errors.msg"}, "Message 004711 not found in errors.msg"},
        {"%D %S", {7, "x"}, "7 x"},
        {"%s", {""}, ""},
        {"%3d|%-3d|%03d", {7, 7, 7}, "  7|7  |  7"},
        {"%2d", {12345}, "12345"},
        {"%2s", {"abcdef"}, "abcdef"},
        {"%.1s", {""}, ""},
        {"[%6.2f]", {-1.5}, "[ -1.50]"},
        {"[%-8.3f]", {2.0005}, "[2.001   ]"},
        {"%.2n", {-1234567.891}, "-1,234,567.89"},
        {"%.3n", {999.9995}, "1,000.000"},
        {"%.2m", {-5.0}, "($5.00)"},
        {"%m", {1234.5}, "$1,234.50"},
        {"%0:s-%0:s", {"x"}, "x-x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

// %e and %g follow the original's documentation: precision 15 by default, %e
// "-d.ddd...E+ddd" with three exponent digits, %g the shorter of fixed and
// scientific with at least three exponent digits and no "+".
TEST_F(SysUtilsTest, FormatScientificAndGeneral)
{
    // For %e, precision counts significant digits, so "%.3e" shows 1.23. "%.1e" of 0.25 rounds the
    // tie away from zero to "3E-001" with no point. %g keeps fixed form up to 15 integer digits
    // ("999999999999999") and switches at 16 ("1E015"). It also switches below 0.00001, so
    // 0.000001 becomes "1E-006".
    const FormatCase cases[] = {
        {"%e", {1.5}, "1.50000000000000E+000"},
        {"%e", {-0.000123}, "-1.23000000000000E-004"},
        {"%.3e", {123456.0}, "1.23E+005"},
        {"%.3e", {0.0}, "0.00E+000"},
        {"%e", {1E100}, "1.00000000000000E+100"},
        {"%.2e", {1E-300}, "1.0E-300"},
        {"%.1e", {0.25}, "3E-001"},
        {"%10.2e|", {1.5}, "  1.5E+000|"},
        {"%g", {123.456}, "123.456"},
        {"%g", {1E20}, "1E020"},
        {"%g", {0.000001}, "1E-006"},
        {"%g", {0.00001}, "0.00001"},
        {"%.2g", {123456789.123456789}, "1.2E008"},
        {"%.3g", {123456789.123456789}, "1.23E008"},
        {"%.6g", {123456789.123456789}, "1.23457E008"},
        {"%g", {2.0}, "2"},
        {"%g", {1E15}, "1E015"},
        {"%g", {999999999999999.0}, "999999999999999"},
        {"%g", {-0.0}, "0"},
        {"%G", {0.1}, "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

TEST_F(SysUtilsTest, FormatCurrencyArgumentsAreExact)
{
    // FromRaw takes a count of ten-thousandths, as the expectations show: 12345678 is 1234.5678.
    // Formatting works from those exact digits.
    EXPECT_EQ(Format("%m", {Currency::FromRaw(12345678)}), "$1,234.57");
    // Raw -5 is -0.0005; four decimals show it exactly, sign included.
    EXPECT_EQ(Format("%.4f", {Currency::FromRaw(-5)}), "-0.0005");
    // 0.0005 is below half of 0.01, so the default two decimals give zero without a sign.
    EXPECT_EQ(Format("%f", {Currency::FromRaw(5)}), "0.00");
    // 1.2345 is an exact tie at three decimals and rounds away from zero.
    EXPECT_EQ(Format("%.3f", {Currency::FromRaw(12345)}), "1.235");
    EXPECT_EQ(Format("%e", {Currency::FromRaw(125000)}), "1.25000000000000E+001");
    // .5808 at two decimals rounds down to .58, and the grouped integer part keeps all 15 digits.
    EXPECT_EQ(Format("%.2n", {Currency::FromRaw(INT64_MIN)}), "-922,337,203,685,477.58");
    // The exact value needs 19 significant digits, more than the 18 Format uses for doubles.
    EXPECT_EQ(Format("%.4f", {Currency::FromRaw(INT64_MIN)}), "-922337203685477.5808");  // all 19 digits
    EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(11150)), "1.12");                      // 1.115 exactly
}

TEST_F(SysUtilsTest, FormatPointersAndArgumentKinds)
{
    // %p writes 16 uppercase hex digits, zero-padded; a null pointer gives all zeros.
    EXPECT_EQ(Format("%p", {reinterpret_cast<const void*>(uintptr_t(0x1234ABCD))}), "000000001234ABCD");
    EXPECT_EQ(Format("%p", {nullptr}), "0000000000000000");
    // Small signed and unsigned types are accepted, and uint32_t 4000000000 is written as
    // unsigned, not as a negative 32-bit value.
    EXPECT_EQ(Format("%d %d %u", {short(-3), uint8_t(200), uint32_t(4000000000u)}), "-3 200 4000000000");
    // UINT64_MAX stays unsigned under %d too, printed as the full 20-digit value rather than -1.
    EXPECT_EQ(Format("%d %x", {UINT64_MAX, UINT64_MAX}), "18446744073709551615 FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%d", {int64_t{-5000000000}}), "-5000000000");
    EXPECT_EQ(Format("%s|%s", {std::string("str"), std::string_view("view")}), "str|view");
    const char* none = nullptr;
    // A null const char* formats as an empty string instead of failing.
    EXPECT_EQ(Format("[%s]", {none}), "[]");
    // A float argument is accepted by %f; 2.5 is exact in float, so one decimal shows it
    // unchanged.
    EXPECT_EQ(Format("%.1f", {2.5f}), "2.5");
    std::vector<FormatArg> list{1, "two"};
    // The overload taking a std::vector of FormatArg behaves like the initializer-list form.
    EXPECT_EQ(Format("%d %s", list), "1 two");
}

TEST_F(SysUtilsTest, FormatRejectsBadDirectivesAndArguments)
{
    // Each row is a malformed directive or an argument of the wrong kind: a missing argument, a
    // directive cut off at the end, an unknown letter, an index past the list, a non-integer '*'
    // argument, %p of an integer, %m of a char, a plain %s after "%1:s" that runs past the end,
    // and a width too large to accept.
    const FormatCase cases[] = {
        {"%d", {1.5}, ""},          {"%d", {"x"}, ""},       {"%f", {1}, ""},        {"%s", {1}, ""},
        {"%d", {}, ""},             {"%s %s", {"a"}, ""},    {"%", {}, ""},          {"abc%", {}, ""},
        {"%k", {1}, ""},            {"%2:s", {"a", "b"}, ""}, {"%*d", {"x", 1}, ""}, {"%x", {1.5}, ""},
        {"%p", {1}, ""},            {"%1:s %s", {"a", "b"}, ""}, {"%-", {1}, ""},    {"%5", {1}, ""},
        {"%.2", {1.5}, ""},         {"%m", {'c'}, ""},       {"%99999999d", {1}, ""},
    };
    for (const auto& c : cases) {
        // The message is built from the format string alone, so every failure reason in the table
        // yields the same text. The lambda discards Format's result because only the throw
        // matters.
        EXPECT_EQ(ConvertErrorOf([&] { Format(c.format, c.args); }),
                  "Format '" + std::string(c.format) + "' invalid or incompatible with argument")
            << c.format;
    }
}

TEST_F(SysUtilsTest, FormatReadsTheSettings)
{
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ThousandSeparator = '.';
    FormatSettings.CurrencyString = "EUR";
    // CurrencyFormat 3 puts the symbol after the amount with a space, the same layout as index 3
    // of the positive list in CurrencyFormatsFollowWindowsPatterns.
    FormatSettings.CurrencyFormat = 3;
    // CurrencyDecimals sets %m's decimals when no precision is given, so 1234.56 rounds to
    // "1.234,6". %n still shows two decimals, and %e uses the decimal separator too.
    FormatSettings.CurrencyDecimals = 1;
    EXPECT_EQ(Format("%.2f|%n|%m|%e", {1.5, 1234567.891, 1234.56, 1.5}),
              "1,50|1.234.567,89|1.234,6 EUR|1,50000000000000E+000");
    // us is default-constructed, so passing it explicitly ignores the changed global settings.
    TFormatSettings us;
    EXPECT_EQ(Format("%n", {1234567.891}, us), "1,234,567.89");
}

TEST_F(SysUtilsTest, CurrencyFormatsFollowWindowsPatterns)
{
    // Index i of each array is the expected text for layout number i, so a failure names the
    // layout by number.
    const char* positive[] = {"$1,234.50", "1,234.50$", "$ 1,234.50", "1,234.50 $"};
    for (uint8_t i = 0; i < 4; ++i) {
        FormatSettings.CurrencyFormat = i;
        EXPECT_EQ(Format("%m", {1234.5}), positive[i]) << int(i);
    }
    const char* negative[] = {"($1,234.50)", "-$1,234.50",  "$-1,234.50",  "$1,234.50-",
                              "(1,234.50$)", "-1,234.50$",  "1,234.50-$",  "1,234.50$-",
                              "-1,234.50 $", "-$ 1,234.50", "1,234.50 $-", "$ 1,234.50-",
                              "$ -1,234.50", "1,234.50- $", "($ 1,234.50)", "(1,234.50 $)"};
    for (uint8_t i = 0; i < 16; ++i) {
        // CurrencyFormat is left at 3 by the first loop; the negative results show that
        // NegCurrFormat alone decides how negative amounts are laid out.
        FormatSettings.NegCurrFormat = i;
        EXPECT_EQ(Format("%m", {-1234.5}), negative[i]) << int(i);
    }
}

// ---------------------------------------------------------------------------

TEST_F(SysUtilsTest, IntToStrAndIntToHex)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    // The unsigned 64-bit overload writes the full value instead of reinterpreting it as -1.
    EXPECT_EQ(IntToStr(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The digit count is a minimum: -1 as int needs 8 hex digits and as int16_t needs 4, each set
    // by its own type's width.
    EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t{-1}, 1), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(int16_t{-1}, 2), "FFFF");
    // A count of 0 writes just the significant hex digits.
    EXPECT_EQ(IntToHex(0xABCDEFull, 0), "ABCDEF");
}

TEST_F(SysUtilsTest, StrToIntFollowsValRules)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // The rules shown: leading blanks are skipped but trailing ones are not, and a tab is not
    // skipped. '$', "0x" and "x" mark hex, with a sign allowed only before the prefix. Leading
    // zeros are fine. Decimal input must fit in int32_t, while hex input may use all 32 bits and
    // wraps ("$FFFFFFFF" is -1) but may not exceed them.
    const Case cases[] = {
        {"0", true, 0},           {"  42", true, 42},          {"+7", true, 7},
        {"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX}, {"2147483648", false, 0},
        {"-2147483649", false, 0}, {"$FF", true, 255},           {"$ff", true, 255},
        {"0x1F", true, 31},       {"x10", true, 16},           {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},  {"$100000000", false, 0},    {"42 ", false, 0},
        {" 4 2", false, 0},       {"", false, 0},              {" ", false, 0},
        {"-", false, 0},          {"$", false, 0},             {"0x", false, 0},
        {"1.0", false, 0},        {"1e3", false, 0},           {"--1", false, 0},
        {"+-1", false, 0},        {"$-1", false, 0},           {"\t1", false, 0},
        {"007", true, 7},
    };
    for (const auto& c : cases) {
        // value starts at a sentinel; its content after a failed parse is not checked.
        int32_t value = 12345;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        // StrToIntDef follows the same rules and returns the default wherever TryStrToInt fails.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
    }
    // The message quotes the input text inside the fixed wording.
    EXPECT_EQ(ConvertErrorOf([] { StrToInt("12a"); }), "'12a' is not a valid integer value");
    EXPECT_EQ(StrToInt(" -17"), -17);
}

TEST_F(SysUtilsTest, StrToInt64UsesTheWholeRange)
{
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("5000000000"), 5000000000);
    // Sixteen hex digits wrap to a negative value, just as eight do for 32 bits.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    // One past INT64_MAX in decimal is rejected, as is a value far beyond it.
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
    EXPECT_EQ(StrToInt64Def("99999999999999999999999", 3), 3);
    EXPECT_EQ(ConvertErrorOf([] { StrToInt64(""); }), "'' is not a valid integer value");
}

TEST_F(SysUtilsTest, StrToFloatAcceptsTheOriginalsSyntax)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The rules shown: blanks are allowed on both sides, unlike in the integer parsers. A point
    // may begin or end the number but cannot stand alone. An exponent needs digits. Underflow
    // yields zero and succeeds, while overflow fails. Hex, grouping, embedded blanks and tabs are
    // rejected. A long integer yields the nearest double.
    const Case cases[] = {
        {"1.5", true, 1.5},       {" 1.5 ", true, 1.5},   {"-1.5e3", true, -1500},
        {"1E-3", true, 0.001},    {".5", true, 0.5},      {"5.", true, 5},
        {"+2", true, 2},          {"0.1", true, 0.1},     {"1e-400", true, 0},
        {"123456789012345678901234567890", true, 123456789012345678901234567890.0},
        {"1e400", false, 0},      {"", false, 0},         {".", false, 0},
        {"1e", false, 0},         {"1e+", false, 0},      {"1,5", false, 0},
        {"1.5x", false, 0},       {"0x10", false, 0},     {"1 000", false, 0},
        {"\t1", false, 0},        {"--1", false, 0},      {"e5", false, 0},
    };
    for (const auto& c : cases) {
        double value = -99;
        EXPECT_EQ(TryStrToFloat(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    double value = 0;
    ASSERT_TRUE(TryStrToFloat("-1e-400", value));
    // An underflowing negative input keeps its sign as negative zero.
    EXPECT_TRUE(value == 0 && std::signbit(value));
    // NAN and INF are accepted in any letter case, with an optional sign.
    EXPECT_TRUE(std::isnan(StrToFloat("NAN")));
    EXPECT_EQ(StrToFloat("inf"), HUGE_VAL);
    EXPECT_EQ(StrToFloat("-INF"), -HUGE_VAL);
    EXPECT_EQ(StrToFloatDef("x", 2.5), 2.5);
    EXPECT_EQ(ConvertErrorOf([] { StrToFloat("1.2.3"); }), "'1.2.3' is not a valid floating point value");

    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(StrToFloat("1,5"), 1.5);
    // With ',' as the decimal separator, '.' is no longer accepted.
    EXPECT_FALSE(TryStrToFloat("1.5", value));
    // An explicit default TFormatSettings restores '.' for this call only.
    EXPECT_EQ(StrToFloat("1.5", TFormatSettings()), 1.5);
}

TEST_F(SysUtilsTest, SeventeenDigitsRoundTrip)
{
    std::mt19937_64 rng(17);
    for (int i = 0; i < 2000; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        // Seventeen significant digits identify every finite double, so the text must parse back
        // to the identical value. The random bit patterns include subnormals and both signs.
        EXPECT_EQ(StrToFloat(FloatToStrF(v, TFloatFormat::ffExponent, 17, 0)), v);
    }
}

// ---------------------------------------------------------------------------
// Currency

TEST_F(SysUtilsTest, CurrencyToText)
{
    // CurrToStr writes the exact four-decimal value with trailing zeros dropped and no grouping;
    // FromInt scales whole units.
    EXPECT_EQ(CurrToStr(Currency()), "0");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(125000)), "12.5");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), "-0.0001");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(INT64_MAX)), "922337203685477.5807");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(INT64_MIN)), "-922337203685477.5808");
    EXPECT_EQ(CurrToStr(Currency::FromInt(1000000)), "1000000");
    Currency amount = Currency::FromRaw(12345678);  // 1234.5678
    EXPECT_EQ(CurrToStrF(amount, TFloatFormat::ffNumber, 2), "1,234.57");
    EXPECT_EQ(CurrToStrF(amount, TFloatFormat::ffCurrency, 2), "$1,234.57");
    // ffFixed with 0 digits rounds .5678 up to the next whole unit.
    EXPECT_EQ(CurrToStrF(amount, TFloatFormat::ffFixed, 0), "1235");
    EXPECT_EQ(FormatCurr("#,##0.00", amount), "1,234.57");
    EXPECT_EQ(FormatCurr("0.0000", Currency::FromRaw(INT64_MIN)), "-922337203685477.5808");
    // Raw 50 is exactly 0.005, a true tie that rounds away from zero to 0.01.
    EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(50)), "0.01");
    // The third section is used for zero, so the literal "-" is the whole output.
    EXPECT_EQ(FormatCurr("0.00;(0.00);-", Currency()), "-");
    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(CurrToStr(Currency::FromRaw(125000)), "12,5");
}

TEST_F(SysUtilsTest, TextToCurrencyIsExactAndRoundsToEven)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t raw;
    };
    // Text is rounded to four decimals, half to even. 0.00015 is 1.5 units and becomes 2; 0.00025
    // is 2.5 and also becomes 2; 0.000251 is above the tie and becomes 3; -0.00005 is -0.5 and
    // becomes 0. Exponents are applied before rounding. The limits are exact: the int64 bounds are
    // accepted, and one unit more is rejected.
    const Case cases[] = {
        {"12.5", true, 125000},
        {" -0.00005 ", true, 0},
        {"0.00015", true, 2},
        {"0.00025", true, 2},
        {"0.000251", true, 3},
        {"1.23456789", true, 12346},
        {"1e3", true, 10000000},
        {"1.5E-3", true, 15},
        {"922337203685477.5807", true, INT64_MAX},
        {"-922337203685477.5808", true, INT64_MIN},
        {"922337203685477.5808", false, 0},
        {"1e20", false, 0},
        {"0.1", true, 1000},
        {"abc", false, 0},
        {"", false, 0},
        {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        Currency value;
        EXPECT_EQ(TryStrToCurr(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value.Raw(), c.raw) << c.text;
        }
    }
    // Currency parse errors use the floating point message.
    EXPECT_EQ(ConvertErrorOf([] { StrToCurr("x"); }), "'x' is not a valid floating point value");
    EXPECT_EQ(StrToCurrDef("x", Currency::FromInt(3)), Currency::FromInt(3));
    FormatSettings.DecimalSeparator = ',';
    // The decimal separator comes from the global settings.
    EXPECT_EQ(StrToCurr("1,5").Raw(), 15000);
}

// ---------------------------------------------------------------------------
// Strings

TEST_F(SysUtilsTest, TrimRemovesControlCharactersAndBlanks)
{
    // Every byte at or below the blank is removed from both ends, including tab, CR, LF and 0x01;
    // 0x7F stays.
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim("\x01x\x7f"), "x\x7f");
    EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x");  // bytes above the blank stay
    // Text made only of blanks and control bytes becomes empty.
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
}

TEST_F(SysUtilsTest, CaseConversion)
{
    // UpperCase and LowerCase change only ASCII letters; multi-byte UTF-8 letters pass through
    // untouched.
    EXPECT_EQ(UpperCase("abc\xC3\xA4z"), "ABC\xC3\xA4Z");
    EXPECT_EQ(LowerCase("ABC\xC3\x84Z"), "abc\xC3\x84z");
    // AnsiUpperCase maps UTF-8 letters across Latin, Cyrillic and Greek scripts. ß stays, and
    // final sigma ς maps to Σ.
    EXPECT_EQ(AnsiUpperCase("straße äöü éñ ÿ ąęł ж ё ω ς ά"), "STRAßE ÄÖÜ ÉÑ Ÿ ĄĘŁ Ж Ё Ω Σ Ά");
    // İ stays unchanged in AnsiLowerCase, and × is not a letter.
    EXPECT_EQ(AnsiLowerCase("ÄÖÜ ÀÉ Ÿ ĄĘŁ Ж Ё ΩΆ İ ×"), "äöü àé ÿ ąęł ж ё ωά İ ×");
    // Bytes that are not UTF-8 (a lone lead byte, Windows-1252 text) pass unchanged.
    EXPECT_EQ(AnsiUpperCase("\xC4"), "\xC4");
    // ASCII letters around a byte that is not UTF-8 are still converted.
    EXPECT_EQ(AnsiUpperCase("b\xE4r"), "B\xE4R");
}

TEST_F(SysUtilsTest, Comparisons)
{
    // CompareStr is byte order, and only the sign of the result is checked.
    EXPECT_LT(CompareStr("a", "b"), 0);
    EXPECT_GT(CompareStr("b", "a"), 0);
    EXPECT_EQ(CompareStr("a", "a"), 0);
    EXPECT_LT(CompareStr("a", "ab"), 0);
    EXPECT_GT(CompareStr("\xC3\xA4", "z"), 0);
    // Uppercase ASCII sorts before lowercase, and, in 1539, a UTF-8 lead byte sorts after every
    // ASCII letter.
    EXPECT_LT(CompareStr("B", "a"), 0);
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("a_", "A["), 0);
    EXPECT_TRUE(SameText("Hello", "hELLO"));
    // SameText folds ASCII letters only, so the two-byte é and É differ.
    EXPECT_FALSE(SameText("é", "É"));
    EXPECT_FALSE(SameText("a", "ab"));
    // The Ansi versions fold UTF-8 letters as well.
    EXPECT_TRUE(AnsiSameText("é", "É"));
    // Ä and ä compare equal, so the second characters a and b decide the order.
    EXPECT_LT(AnsiCompareText("Äa", "äb"), 0);
}

TEST_F(SysUtilsTest, Quoting)
{
    // Each embedded quote is doubled and the whole string is wrapped in quotes; empty text gives
    // just the two quotes.
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    // AnsiQuotedStr doubles whichever quote character it is given.
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
}

TEST_F(SysUtilsTest, StringReplaceFlags)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        TReplaceFlags flags;
        const char* expected;
    };
    // Without rfReplaceAll only the first match is replaced. Matches are found left to right
    // without overlap, so "aaa" with "aa" gives "ba". rfIgnoreCase also folds the two-byte ä/Ä. An
    // empty search text leaves the string unchanged.
    const Case cases[] = {
        {"aXbXc", "X", "-", 0, "a-bXc"},
        {"aXbXc", "X", "-", rfReplaceAll, "a-b-c"},
        {"aXbxc", "x", "-", rfReplaceAll, "aXb-c"},
        {"aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase, "a-b-c"},
        {"äÄ", "ä", "o", rfReplaceAll | rfIgnoreCase, "oo"},
        {"aaa", "aa", "b", rfReplaceAll, "ba"},
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"abc", "abc", "", 0, ""},
        {"abc", "d", "x", rfReplaceAll, "abc"},
    };
    // Failures print the text and the search string, which identify the case.
    for (const auto& c : cases)
        EXPECT_EQ(StringReplace(c.text, c.from, c.to, c.flags), c.expected) << c.text << " " << c.from;
}

}  // namespace
