// Number text against the original platform's rules, with a reference written
// here from those rules: the exact decimal value of a double (big-integer
// arithmetic on its binary mantissa and exponent), 18 significant digits
// rounded half to even, then one rounding half away from zero at the position
// the format asks for.
#include "Currency.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <cstdint>
#include <string>
#include <vector>

using namespace rtl;

namespace {

// ---------------------------------------------------------------- reference

// An unsigned big integer in base 10^9, least significant limb first.
using BigInt = std::vector<uint64_t>;
constexpr uint64_t kLimb = 1000000000;

void MultiplyBy(BigInt& n, uint64_t factor)
{
    uint64_t carry = 0;
    for (uint64_t& limb : n) {
        uint64_t v = limb * factor + carry;
        limb = v % kLimb;
        carry = v / kLimb;
    }
    if (carry)
        n.push_back(carry);
}

std::string DecimalText(const BigInt& n)
{
    std::string text = std::to_string(n.back());
    for (size_t i = n.size() - 1; i-- > 0;) {
        std::string limb = std::to_string(n[i]);
        text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
}

// |v| = 0.d1 d2 ... * 10^exponent exactly (digits without trailing zeros).
struct Exact {
    std::string digits;
    int exponent = 0;
};

Exact ExactValue(double v)
{
    int e2 = 0;
    double f = std::frexp(std::fabs(v), &e2);
    auto mantissa = static_cast<uint64_t>(std::ldexp(f, 53));
    e2 -= 53;  // |v| = mantissa * 2^e2
    BigInt n{mantissa % kLimb, mantissa / kLimb};
    int pointFromRight = 0;  // the value is n / 10^pointFromRight
    for (; e2 >= 8; e2 -= 8)
        MultiplyBy(n, 256);
    for (; e2 > 0; --e2)
        MultiplyBy(n, 2);
    for (; e2 <= -8; e2 += 8, pointFromRight += 8)  // m / 2^k = m * 5^k / 10^k
        MultiplyBy(n, 390625);
    for (; e2 < 0; ++e2, ++pointFromRight)
        MultiplyBy(n, 5);
    while (n.size() > 1 && n.back() == 0)
        n.pop_back();
    Exact x;
    x.digits = DecimalText(n);
    x.exponent = int(x.digits.size()) - pointFromRight;
    while (!x.digits.empty() && x.digits.back() == '0')
        x.digits.pop_back();
    return x;
}

// Keeps `keep` digits; ties go to even or away from zero.
void Round(Exact& x, int keep, bool halfEven)
{
    if (keep >= int(x.digits.size()))
        return;
    if (keep < 0) {
        x = Exact();
        return;
    }
    const bool tie = x.digits[size_t(keep)] == '5' && x.digits.find_first_not_of('0', size_t(keep) + 1) == std::string::npos;
    bool up = x.digits[size_t(keep)] >= '5';
    if (tie && halfEven)
        up = keep > 0 && (x.digits[size_t(keep) - 1] - '0') % 2 == 1;
    x.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && x.digits[size_t(i)] == '9')
            x.digits[size_t(i--)] = '0';
        if (i < 0) {
            x.digits.insert(x.digits.begin(), '1');
            ++x.exponent;
        } else {
            ++x.digits[size_t(i)];
        }
    }
    while (!x.digits.empty() && x.digits.back() == '0')
        x.digits.pop_back();
    if (x.digits.empty())
        x.exponent = 0;
}

// The original's first stage: 18 significant digits, ties to even.
Exact EighteenDigits(double v)
{
    Exact x = v == 0 ? Exact() : ExactValue(v);
    Round(x, 18, true);
    return x;
}

// ffFixed / Format %f text from the 18 digits of v: rounded once at
// min(exponent + decimals, precision).
std::string ReferenceFixed(double v, Exact x, int precision, int decimals)
{
    if (!x.digits.empty())
        Round(x, std::min(x.exponent + decimals, precision), false);
    std::string integer, fraction;
    for (int i = 0; i < std::max(x.exponent, 1); ++i)
        integer += i < x.exponent && i < int(x.digits.size()) ? x.digits[size_t(i)] : '0';
    if (x.exponent <= 0)
        integer = "0";
    for (int i = 0; i < decimals; ++i) {
        int index = x.exponent + i;
        fraction += index >= 0 && index < int(x.digits.size()) ? x.digits[size_t(index)] : '0';
    }
    const bool negative = v < 0 && !x.digits.empty();
    return (negative ? "-" : "") + integer + (decimals > 0 ? "." + fraction : "");
}

// ---------------------------------------------------------------- the original's answers

TEST(NumberTextTest, DigitsAreRoundedOnceFromEighteen)
{
    using enum TFloatFormat;
    EXPECT_EQ(FloatToStrF(2.675, ffFixed, 15, 2), "2.67");
    EXPECT_EQ(FloatToStrF(1.005, ffFixed, 15, 2), "1.00");
    EXPECT_EQ(FloatToStrF(0.285, ffNumber, 16, 2), "0.28");
    EXPECT_EQ(FormatFloat("0.00", 1.115), "1.11");
    EXPECT_EQ(Format("%.2f", {1.115}), "1.11");
    // A tie in the exact value at the 19th digit goes to even in the first
    // stage: 2^-27 is 7.450580596923828125E-9.
    EXPECT_EQ(FloatToStrF(std::ldexp(1.0, -27), ffExponent, 18, 0), "7.45058059692382812E-9");
    // An exact tie in the 18 digits goes away from zero in the second.
    EXPECT_EQ(FormatFloat("0.00", 0.125), "0.13");
    EXPECT_EQ(FormatFloat("0.00", -0.125), "-0.13");
    EXPECT_EQ(FloatToStrF(0.375, ffExponent, 2, 0), "3.8E-1");
}

TEST(NumberTextTest, NothingLeftAfterRoundingIsZeroWithoutSign)
{
    using enum TFloatFormat;
    EXPECT_EQ(FormatFloat("#,##0.00;-#,##0.00;0.00", -0.001), "0.00");
    EXPECT_EQ(FormatFloat("0.00;(0.00)", -0.004), "0.00");
    EXPECT_EQ(FormatFloat("0.00;-0.00;\"zero\"", 0.001), "zero");
    EXPECT_EQ(FormatFloat("0.##", 0.0001), "0");
    EXPECT_EQ(FormatFloat("0.00", -0.001), "0.00");
    EXPECT_EQ(FormatFloat("0.00;(0.00)", -0.006), "(0.01)");
    EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), "0.00");
    EXPECT_EQ(FloatToStrF(-0.001, ffCurrency, 15, 2), "$0.00");
    EXPECT_EQ(Format("%.2f", {-0.004}), "0.00");
    EXPECT_EQ(FloatToStr(-0.0), "0");
}

TEST(NumberTextTest, CurrencyRoundsHalfToEven)
{
    using enum TFloatFormat;
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(1250), ffFixed, 2), "0.12");
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(1350), ffFixed, 2), "0.14");
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(-1250), ffFixed, 2), "-0.12");
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(1251), ffFixed, 2), "0.13");
    EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(123450)), "12.34");
    EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(123550)), "12.36");
    EXPECT_EQ(Format("%.3f", {Currency::FromRaw(12345)}), "1.234");
    EXPECT_EQ(FormatCurr("0.00;(0.00)", Currency::FromRaw(-50)), "0.00");  // -0.005 to even: zero
    // From a double: extended-precision product, rounded half to even.
    EXPECT_EQ(Currency::FromDouble(-19.99975).Raw(), -199997);
    EXPECT_EQ(Currency::FromDouble(0.00005).Raw(), 1);  // just above the tie in binary
    EXPECT_EQ(Currency::FromDouble(0.00015).Raw(), 1);  // just below it
    EXPECT_EQ(Currency::FromDouble(std::ldexp(5.0, -17)).Raw(), 0);  // 0.381...: down
    EXPECT_EQ(Currency::FromDouble(12.345).Raw(), 123450);
}

TEST(NumberTextTest, PrecisionGeneralFormAndFallbacks)
{
    using enum TFloatFormat;
    EXPECT_EQ(FloatToStrF(1.5, ffExponent, 1, 0), "1.5E+0");  // precision at least 2
    EXPECT_EQ(FloatToStrF(1.25, ffGeneral, 1, 0), "1.3");
    EXPECT_EQ(FloatToStrF(1.0 / 3, ffExponent, 25, 0), "3.33333333333333315E-1");  // at most 18
    EXPECT_EQ(FloatToStr(0.00001), "1E-5");
    EXPECT_EQ(FloatToStr(0.0001), "0.0001");
    EXPECT_EQ(FloatToStr(0.000123), "0.000123");
    EXPECT_EQ(FloatToStr(0.0000123), "1.23E-5");
    EXPECT_EQ(Format("%g", {0.00001}), "1E-005");
    EXPECT_EQ(Format("%g", {0.0001}), "0.0001");
    // FormatFloat writes up to 18 integer digits with its pattern.
    EXPECT_EQ(FormatFloat("0", 1E17), "100000000000000000");
    EXPECT_EQ(FormatFloat("#,##0.00", 123456789012345678.0), "123,456,789,012,345,680.00");
    EXPECT_EQ(FormatFloat("0.00", 1E18), "1E18");
    // The fixed formats fall back to general beyond Precision integer digits.
    EXPECT_EQ(FloatToStrF(123456.0, ffFixed, 4, 2), "1.235E5");
}

// ---------------------------------------------------------------- sweeps

void ExpectFixedLikeReference(double v)
{
    const Exact x = EighteenDigits(v);
    const std::string two = ReferenceFixed(v, x, 18, 2);
    ASSERT_EQ(Format("%.2f", {v}), two) << v;
    ASSERT_EQ(FormatFloat("0.00", v), two) << v;
    ASSERT_EQ(FloatToStrF(v, TFloatFormat::ffFixed, 15, 2), ReferenceFixed(v, x, 15, 2)) << v;
    ASSERT_EQ(FloatToStrF(v, TFloatFormat::ffFixed, 15, 3), ReferenceFixed(v, x, 15, 3)) << v;
    ASSERT_EQ(Format("%.4f", {v}), ReferenceFixed(v, x, 18, 4)) << v;
}

TEST(NumberTextTest, AmountsSweepMatchesTheReference)
{
    for (int k = -100000; k <= 100000; ++k)
        ExpectFixedLikeReference(k / 1000.0);
}

TEST(NumberTextTest, RatesTimesHoursMatchTheReference)
{
    // Hourly rates with cents and hours in quarters and hundredths, as payroll
    // lines multiply them, and percentages of amounts.
    for (int rateCents = 850; rateCents <= 4000; rateCents += 37) {
        const double rate = rateCents / 100.0;
        for (int hundredths = 25; hundredths <= 20000; hundredths += 75)
            ExpectFixedLikeReference(rate * (hundredths / 100.0));
        for (int permille = 1; permille <= 600; permille += 7)
            ExpectFixedLikeReference(rate * 173.33 * (permille / 1000.0));
    }
}

TEST(NumberTextTest, SignificantDigitsMatchTheReference)
{
    const double values[] = {1.0 / 3, 2.0 / 3, 0.1, 0.7, 1.005, 2.675, 1E-7 / 3, 123456.789, 9.9999999999999995,
                             std::ldexp(1.0, -27), std::ldexp(1.0, 70), 5E-324, 1.7976931348623157E308};
    for (double v : values) {
        for (int p = 2; p <= 18; ++p) {
            Exact x = EighteenDigits(v);
            Round(x, p, false);
            std::string mantissa = x.digits.substr(0, 1) + "." + x.digits.substr(1);
            mantissa.resize(size_t(p) + 1, '0');
            const std::string expected = mantissa + "E" + (x.exponent - 1 < 0 ? "-" : "+") +
                                         std::to_string(std::abs(x.exponent - 1));
            ASSERT_EQ(FloatToStrF(v, TFloatFormat::ffExponent, p, 0), expected) << v << " p=" << p;
        }
    }
}

// FloatToFixedDigits gives the fixed format's digits, also past 18 decimals
// (where every place beyond the 18 significant digits is a zero).
TEST(NumberTextTest, FixedDigitsAreTheFixedFormatsDigits)
{
    std::vector<double> values = {0.0,    -0.001, 0.125,   -0.125, 1000.005, 0.0195, 123456789.123456789,
                                  1E-20, 5E-324, -2.675, 999999999999.5, 1E20};
    for (int k = -3000; k <= 3000; k += 7)
        values.push_back(k / 1000.0);
    for (double v : values) {
        const Exact x18 = EighteenDigits(v);
        for (int d : {0, 1, 2, 3, 12, 18, 22, 341, 400}) {
            TFixedDigits digits;
            ASSERT_TRUE(FloatToFixedDigits(v, d, digits)) << v;
            ASSERT_EQ(digits.Fraction.size(), size_t(d));
            const std::string text = (digits.Negative ? "-" : "") + digits.Whole + (d > 0 ? "." + digits.Fraction : "");
            ASSERT_EQ(text, ReferenceFixed(v, x18, 18, d)) << v << " d=" << d;
            if (d <= 18 && std::fabs(v) < 1E18) {
                ASSERT_EQ(text, FloatToStrF(v, TFloatFormat::ffFixed, 18, d)) << v << " d=" << d;
            }
        }
    }
    TFixedDigits digits;
    ASSERT_TRUE(FloatToFixedDigits(2.5, -3, digits));  // no decimals: rounded to a whole number
    EXPECT_EQ(digits.Whole, "3");
    EXPECT_EQ(digits.Fraction, "");
    ASSERT_TRUE(FloatToFixedDigits(0.5, 100000, digits));  // clamped to 400 places
    EXPECT_EQ(digits.Fraction, "5" + std::string(399, '0'));
    ASSERT_TRUE(FloatToFixedDigits(-0.004, 2, digits));  // nothing left: no sign
    EXPECT_FALSE(digits.Negative);
    EXPECT_EQ(digits.Whole + "." + digits.Fraction, "0.00");
    EXPECT_FALSE(FloatToFixedDigits(std::nan(""), 2, digits));
    EXPECT_FALSE(FloatToFixedDigits(-INFINITY, 2, digits));
}

// Values that are often exact ties (small dyadic fractions) and random bit
// patterns: significant digits (ffExponent), decimals at the 18 digits
// (Format's %f) and decimals within Precision (ffFixed).
TEST(NumberTextTest, RandomValuesMatchTheReference)
{
    std::mt19937_64 rng(20240305);
    std::vector<double> values;
    for (int i = 0; i < 2000; ++i) {
        double v = double(rng() % (1u << 24)) / double(uint64_t(1) << (rng() % 24));
        values.push_back(rng() % 2 ? -v : v);
    }
    for (int i = 0; i < 500; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v) && v != 0)
            values.push_back(v);
    }
    for (double v : values) {
        if (v == 0)
            continue;
        const Exact x18 = EighteenDigits(v);
        const std::string sign = v < 0 ? "-" : "";
        for (int p = 2; p <= 18; ++p) {
            Exact x = x18;
            Round(x, p, false);
            std::string mantissa = x.digits.substr(0, 1) + "." + x.digits.substr(1);
            mantissa.resize(size_t(p) + 1, '0');
            const std::string expected = sign + mantissa + "E" + (x.exponent - 1 < 0 ? "-" : "+") +
                                         std::to_string(std::abs(x.exponent - 1));
            ASSERT_EQ(FloatToStrF(v, TFloatFormat::ffExponent, p, 0), expected) << v << " p=" << p;
        }
        if (std::fabs(v) >= 1E6)
            continue;
        for (int d = 0; d <= 8; ++d) {
            ASSERT_EQ(Format("%.*f", {d, v}), ReferenceFixed(v, x18, 18, d)) << v << " d=" << d;
            for (int precision : {15, 7}) {
                if (x18.exponent > precision)
                    continue;  // general format
                ASSERT_EQ(FloatToStrF(v, TFloatFormat::ffFixed, precision, d), ReferenceFixed(v, x18, precision, d))
                    << v << " precision=" << precision << " d=" << d;
            }
        }
    }
}

}  // namespace
