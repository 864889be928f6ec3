/*
 * Checks the conversion of numbers to words by TkelNumberFormat in English, Dutch and French, for
 * whole numbers, doubles rounded to a number of decimals, and currency amounts. It also checks the
 * EIncorrectNumber raised for values that cannot be put in words, and how a language code is
 * chosen. Each test shares one formatter, which is created as English and switched with
 * SetLanguage before each conversion. The tests are table-driven: every row holds a language, an
 * input and the expected words, and a failing row streams its language and value so it can be
 * found.
 */
#include "kelNumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of whole-number input: the language code set before converting, the integer, and the
// exact text IntToText must return.
struct IntCase {
    const char* language;
    int64_t value;
    const char* words;
};

class NumberFormatTest : public ::testing::Test {
protected:
    // Sets the language on the shared formatter and converts. The language stays set for any later
    // call on the same formatter.
    std::string Words(const char* language, int64_t value)
    {
        format->SetLanguage(language);
        return format->IntToText(value);
    }

    // Made in the member initializer, so each test gets a new formatter that starts in English;
    // TearDown frees it.
    TkelNumberFormat* format = rtl::New<TkelNumberFormat>("en");
    void TearDown() override { rtl::Free(format); }
};

TEST_F(NumberFormatTest, WholeNumbersInThreeLanguages)
{
    // English joins hundreds and tens with "and" and separates groups with commas; Dutch writes
    // tens and units as one word. French adds "-et-" or " et " only for the ones shown (21, 71)
    // and gives "quatre-vingts" and "cents" their plural s only when nothing follows. So 80 reads
    // "quatre-vingts" but 81 reads "quatre-vingt-un", and 80000 reads "quatre-vingt mille" but
    // 80000000 reads "quatre-vingts millions". 999999999999 is the largest value accepted.
    const IntCase cases[] = {
        {"en", 0, "zero"},
        {"en", 18, "eighteen"},
        {"en", 21, "twenty one"},
        {"en", 40, "forty"},
        {"en", 100, "one hundred"},
        {"en", 110, "one hundred and ten"},
        {"en", 1005, "one thousand, five"},
        {"en", 1234567, "one million, two hundred and thirty four thousand, five hundred and sixty seven"},
        {"en", 999999999999,
         "nine hundred and ninety nine billion, nine hundred and ninety nine million, nine hundred and ninety nine "
         "thousand, nine hundred and ninety nine"},
        {"en", -5, "minus five"},
        {"nl", 0, "nul"},
        {"nl", 18, "achttien"},
        {"nl", 21, "eenentwintig"},
        {"nl", 80, "tachtig"},
        {"nl", 101, "honderd een"},
        {"nl", 250, "tweehonderd vijftig"},
        {"nl", 1001, "een duizend een"},
        {"nl", 2000000, "twee miljoen"},
        {"nl", -5, "min vijf"},
        {"fr", 0, "zéro"},
        {"fr", 17, "dix-sept"},
        {"fr", 21, "vingt-et-un"},
        {"fr", 71, "soixante et onze"},
        {"fr", 72, "soixante-douze"},
        {"fr", 80, "quatre-vingts"},
        {"fr", 81, "quatre-vingt-un"},
        {"fr", 91, "quatre-vingt-onze"},
        {"fr", 99, "quatre-vingt-dix-neuf"},
        {"fr", 100, "cent"},
        {"fr", 101, "cent un"},
        {"fr", 180, "cent quatre-vingts"},
        {"fr", 200, "deux cents"},
        {"fr", 203, "deux cent trois"},
        {"fr", 1000, "mille"},
        {"fr", 1200, "mille deux cents"},
        {"fr", 2000, "deux mille"},
        {"fr", 80000, "quatre-vingt mille"},
        {"fr", 200000, "deux cent mille"},
        {"fr", 1000000, "un million"},
        {"fr", 3000000, "trois millions"},
        {"fr", 1080000, "un million quatre-vingt mille"},
        {"fr", 80000000, "quatre-vingts millions"},
        {"fr", 200000000, "deux cents millions"},
        {"fr", 1001000000, "un milliard un million"},
        {"fr", 2000000000, "deux milliards"},
        {"fr", -5, "moins cinq"},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(Words(c.language, c.value), c.words) << c.language << " " << c.value;
}

TEST_F(NumberFormatTest, BeyondTheLimitRaises)
{
    // 1000000000000 and its negative are the first values past the limit on each side; the int64
    // extremes test the ends of the type.
    const int64_t values[] = {1000000000000, -1000000000000, std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
    // Every language raises with the same English message.
    for (const char* language : {"en", "nl", "fr"})
        for (int64_t value : values) {
            format->SetLanguage(language);
            try {
                format->IntToText(value);
                // Control only gets here if IntToText returned. ADD_FAILURE records this and lets
                // the loops go on with the other values.
                ADD_FAILURE() << language << " " << value << " did not raise";
            } catch (const EIncorrectNumber& e) {
                EXPECT_EQ(e.Message(), "Can't express more than 999.999.999.999 in words");
            }
        }
}

// One row of double input. The decimals field is the number of fraction digits to round to; the
// row with -3 shows a negative count reads like zero.
struct DoubleCase {
    const char* language;
    double value;
    int32_t decimals;
    const char* words;
};

TEST_F(NumberFormatTest, DecimalsAreRoundedAndLeadingZerosSpoken)
{
    // The rounded fraction is read as one whole number, and each leading zero is spoken on its
    // own. For example, 1.0625 at 4 decimals gives fraction 0625, read "zero" then "six hundred
    // and twenty five"; 3.5 at 2 decimals keeps the trailing zero and reads 50 as "fifty".
    // Rounding can remove the fraction entirely (2.999 reads "three") and can remove the sign
    // (-0.001 reads "zero"). 1e-20 at 22 decimals gives nineteen zeros and then 100.
    const DoubleCase cases[] = {
        {"en", 0, 2, "zero"},
        {"en", -2.5, 1, "minus two point five"},
        {"en", 0.25, 2, "zero point twenty five"},
        {"en", 3.5, 2, "three point fifty"},
        {"en", 1.0625, 4, "one point zero six hundred and twenty five"},
        {"en", 3.05, 2, "three point zero five"},
        {"en", 2.999, 2, "three"},
        {"en", 0.125, 2, "zero point thirteen"},  // an exact half rounds away from zero
        {"en", -0.125, 2, "minus zero point thirteen"},
        {"en", -0.001, 2, "zero"},
        {"en", 2.5, 0, "three"},
        {"en", 1.4, -3, "one"},
        {"en", 999999999999.4, 0, "nine hundred and ninety nine billion, nine hundred and ninety nine million, nine "
                                  "hundred and ninety nine thousand, nine hundred and ninety nine"},
        {"en", 1e-20, 22, "zero point zero zero zero zero zero zero zero zero zero zero zero zero zero zero zero zero "
                          "zero zero zero one hundred"},
        {"nl", 3.05, 2, "drie komma nul vijf"},
        {"fr", 1.5, 1, "un virgule cinq"},
        {"fr", 0.8, 2, "zéro virgule quatre-vingts"},
    };
    for (const DoubleCase& c : cases) {
        format->SetLanguage(c.language);
        EXPECT_EQ(format->DoubleToText(c.value, c.decimals), c.words) << c.value << " " << c.decimals;
    }
}

// The words read the digits the number text prints (FloatToStrF(x, ffFixed,
// 18, d)): the double's 18 significant digits, rounded once. Where the exact
// binary value lies just below a half at the rounding place but its 18 digits
// end in that half, the words round up as the figures do; places past the 18
// digits are zeros.
TEST_F(NumberFormatTest, DecimalsReadTheDigitsTheNumberTextPrints)
{
    // Each expected text reads the printed fraction as a number after its leading zeros. For
    // example, 0.0195 at 3 decimals prints 0.020, read "zero" and then "twenty".
    const DoubleCase cases[] = {
        // 1000.00499999999999545...: 18 digits 1000.00500000000000
        {"en", 1000.005, 2, "one thousand point zero one"},
        // 0.0194999999999999999722...: 18 digits 0.0195000000000000000
        {"en", 0.0195, 3, "zero point zero twenty"},
        {"en", -0.0195, 3, "minus zero point zero twenty"},
        // 123.050499999999999545...
        {"nl", 123.0505, 3, "honderd drieentwintig komma nul eenenvijftig"},
        // 1234567890.016499996185...: 18 digits 1234567890.01650000
        {"fr", 1234567890.0165, 3, "un milliard deux cent trente-quatre millions cinq cent soixante-sept mille "
                                   "huit cent quatre-vingt-dix virgule zéro dix-sept"},
        // 123456789.123456791043...: 18 digits 123456789.123456791, then zeros
        {"en", 123456789.123456789, 12, "one hundred and twenty three million, four hundred and fifty six thousand, "
                                        "seven hundred and eighty nine point one hundred and twenty three billion, "
                                        "four hundred and fifty six million, seven hundred and ninety one thousand"},
    };
    for (const DoubleCase& c : cases) {
        format->SetLanguage(c.language);
        EXPECT_EQ(format->DoubleToText(c.value, c.decimals), c.words) << c.value << " " << c.decimals;
    }
}

TEST_F(NumberFormatTest, DecimalsWithoutWordsRaise)
{
    // The words field is empty because only the exception is checked. The rows raise for NaN, for
    // both infinities, for integer parts past the limit either before or after rounding, and for
    // fraction digit counts too large to read.
    const DoubleCase cases[] = {
        {"en", std::nan(""), 2, ""},
        {"en", std::numeric_limits<double>::infinity(), 2, ""},
        {"en", -std::numeric_limits<double>::infinity(), 2, ""},
        {"en", 1e12, 0, ""},
        {"en", 999999999999.5, 0, ""},  // rounds up past the limit
        {"en", 1e300, 2, ""},
        {"en", 1.5, 20, ""},  // twenty fraction digits are past the limit
        {"en", 1.5, 100000, ""},
    };
    for (const DoubleCase& c : cases)
        EXPECT_THROW(format->DoubleToText(c.value, c.decimals), EIncorrectNumber) << c.value << " " << c.decimals;
}

// The amount is raw, in ten-thousandths of a unit as FromRaw takes it, so 15000 is 1.5000.
struct MoneyCase {
    const char* language;
    int64_t tenThousandths;
    const char* words;
};

TEST_F(NumberFormatTest, MoneyAmounts)
{
    // Only the first two decimals count: 15099 is 1.50, read as fifty Pence. Anything below one
    // hundredth, 10 or -10 alike, reads as zero with no sign. When there are no cents the second
    // part is dropped. English uses the singular "Pound" for zero and one, and "Penny" for one
    // hundredth. French keeps "zéro euro" before cents where English says only "fifty Pence".
    // 8000000 is 800 euros, read "huit cents euros".
    const MoneyCase cases[] = {
        {"en", 15000, "one Pound and fifty Pence"},
        {"en", 52900, "five Pounds and twenty nine Pence"},
        {"en", 20000, "two Pounds"},
        {"en", 100, "one Penny"},
        {"en", 5000, "fifty Pence"},
        {"en", 10, "zero Pound"},
        {"en", 0, "zero Pound"},
        {"en", -10, "zero Pound"},
        {"en", 15099, "one Pound and fifty Pence"},  // the third and fourth decimals never count
        {"en", -15000, "minus one Pound and fifty Pence"},
        {"nl", 15000, "een euro en vijftig cent"},
        {"nl", 0, "nul euro"},
        {"fr", 15000, "un euro et cinquante cents"},
        {"fr", 5000, "zéro euro et cinquante cents"},
        {"fr", 100, "zéro euro et un cent"},
        {"fr", 210000, "vingt-et-un euros"},
        {"fr", 10, "zéro euro"},
        {"fr", 8000000, "huit cents euros"},
        {"fr", -15000, "moins un euro et cinquante cents"},
    };
    for (const MoneyCase& c : cases) {
        format->SetLanguage(c.language);
        EXPECT_EQ(format->CurrencyToText(rtl::Currency::FromRaw(c.tenThousandths)), c.words)
            << c.language << " " << c.tenThousandths;
    }
}

TEST_F(NumberFormatTest, MoneyBeyondTheLimitRaises)
{
    // Only English and French are checked here.
    for (const char* language : {"en", "fr"}) {
        format->SetLanguage(language);
        // Both raw int64 extremes raise, as does a whole amount of 1000000000000, one past the
        // limit of the whole-number words.
        EXPECT_THROW(format->CurrencyToText(rtl::Currency::FromRaw(std::numeric_limits<int64_t>::min())),
                     EIncorrectNumber);
        EXPECT_THROW(format->CurrencyToText(rtl::Currency::FromRaw(std::numeric_limits<int64_t>::max())),
                     EIncorrectNumber);
        EXPECT_THROW(format->CurrencyToText(rtl::Currency::FromInt(1000000000000)), EIncorrectNumber);
    }
}

TEST_F(NumberFormatTest, LanguageChoiceIsExact)
{
    // The match is exact and case-sensitive. Uppercase, empty or unsupported codes all fall back
    // to English.
    const std::pair<const char*, const char*> cases[] = {
        {"fr", "fr"}, {"nl", "nl"}, {"en", "en"}, {"FR", "en"}, {"", "en"}, {"de", "en"}};
    for (const auto& [given, answered] : cases) {
        format->SetLanguage(given);
        EXPECT_EQ(format->GetLanguage(), answered) << given;
    }
}

}  // namespace
