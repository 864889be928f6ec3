/*
 * Spells whole numbers, decimals and money amounts out in words in English, Dutch or French, up to
 * 999,999,999,999 in magnitude. A base converter holds the word tables and does the shared work:
 * range checks, decimal digits and splitting money into units and cents. Each language subclass
 * supplies ConvertNumberToText and a Triplet routine that spells one group of three digits, and
 * numbers are built group by group, lowest first. TkelNumberFormat owns one converter chosen by a
 * language code and forwards every call to it; out-of-range input ends in EIncorrectNumber.
 */
#include "kelNumberFormat.h"

#include "ClassBuilder.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <string_view>

RTL_IMPLEMENT_CLASS(EIncorrectNumber, rtl::Exception)
RTL_IMPLEMENT_CLASS(TkelNumberToTextConverter, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelNumberToTextEn, TkelNumberToTextConverter)
RTL_IMPLEMENT_CLASS(TkelNumberToTextNl, TkelNumberToTextConverter)
RTL_IMPLEMENT_CLASS(TkelNumberToTextFr, TkelNumberToTextConverter)
RTL_IMPLEMENT_CLASS(TkelNumberFormat, rtl::TObject)

namespace {

// Twelve nines, the most that four groups of three digits hold; the group loops run exactly four
// times to match.
constexpr int64_t kLargestNumber = 999999999999;

// Blanks and control characters off both ends.
std::string TrimBlanks(std::string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    // The unsigned char cast keeps UTF-8 bytes above 0x7F, as in "zéro", from counting as blanks.
    while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ')
        --end;
    return std::string(s.substr(begin, end - begin));
}

// The English and Dutch way of joining the groups of three digits, lowest
// first: a group of 0 is left out; a higher group is its triplet, its group word
// and, when lower groups were written, the separator.
template <class TripletFn>
std::string JoinGroups(int64_t Value, std::string_view Separator, const std::string* const (&GroupWords)[3],
                       TripletFn Triplet)
{
    // English trace for 1,002,003: group 3 gives "three"; group 2 gives ", three", then "
    // thousand, three", then "two thousand, three"; group 1 ends as "one million, two thousand,
    // three". Only the singular group words are used.
    std::string r;
    for (int i = 0; i < 4; ++i) {
        int32_t c = static_cast<int32_t>(Value % 1000);
        Value /= 1000;
        // A zero group adds neither words nor a separator, so 2,000 reads "two thousand" with
        // nothing after it.
        if (c == 0)
            continue;
        if (i > 0 && !r.empty())
            r = std::string(Separator) + r;
        if (i > 0)
            r = " " + *GroupWords[i - 1] + r;
        r = TrimBlanks(Triplet(c) + r);
    }
    return r;
}

// An empty string gives 0; callers keep the string to at most 13 digits, so the result fits in
// int64_t.
int64_t DigitsToInt(const std::string& digits)
{
    int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

}  // namespace

// --- TkelNumberToTextConverter ----------------------------------------------

void TkelNumberToTextConverter::RaiseIncorrectNumber()
{
    throw EIncorrectNumber("Can't express more than 999.999.999.999 in words");
}

void TkelNumberToTextConverter::CheckRange(int64_t Value)
{
    // Symmetric bound: -999,999,999,999 passes, -1,000,000,000,000 raises.
    if (Value < -kLargestNumber || Value > kLargestNumber)
        RaiseIncorrectNumber();
}

std::string TkelNumberToTextConverter::ZeroAmountText() const
{
    // Zero word plus the singular unit, e.g. "zero Pound", "nul euro" or "zéro euro".
    return ConvertNumberToText(0) + " " + CurrencyUnit;
}

std::string TkelNumberToTextConverter::IntToText(int64_t Value) const
{
    return ConvertNumberToText(Value);
}

std::string TkelNumberToTextConverter::DoubleToText(double Value, int32_t Decimals) const
{
    // A whole part of 13 digits or more cannot round below the limit.
    if (!std::isfinite(Value) || std::fabs(Value) >= 1e13)
        RaiseIncorrectNumber();
    // The digits the number text shows for the value, so that the words and the
    // figures on one document agree.
    rtl::TFixedDigits digits;
    rtl::FloatToFixedDigits(Value, Decimals, digits);
    const int64_t units = DigitsToInt(digits.Whole);
    const std::string& fraction = digits.Fraction;
    // zeros counts the fraction's leading zeros; when every fraction digit is 0 it takes the full
    // length and hasFraction becomes false.
    size_t zeros = fraction.find_first_not_of('0');
    if (zeros == std::string::npos)
        zeros = fraction.size();
    const bool hasFraction = zeros < fraction.size();
    // A value whose shown digits are all zero reads as the zero word alone, even when it is
    // negative.
    if (units == 0 && !hasFraction)
        return ConvertNumberToText(0);

    // A whole part of 1e12 or more passes the 1e13 test above but still raises here through
    // CheckRange.
    std::string result = ConvertNumberToText(units);
    if (digits.Negative)
        result = MinusWord + " " + result;
    if (!hasFraction)
        return result;
    // Leading zeros are spoken one by one and the rest as one number: 3.05 with fraction "05"
    // reads "three point zero five"; a fraction "50" reads "fifty", not "five zero".
    const std::string significant = fraction.substr(zeros);
    // More than 12 significant digits would exceed what ConvertNumberToText can spell.
    if (significant.size() > 12)
        RaiseIncorrectNumber();
    result += " " + DecimalWord;
    for (size_t i = 0; i < zeros; ++i)
        result += " " + Units[0];
    return result + " " + ConvertNumberToText(DigitsToInt(significant));
}

void TkelNumberToTextConverter::SplitAmount(rtl::Currency Value, int64_t& WholeUnits, int64_t& Cents)
{
    if (Value.Raw() == INT64_MIN)
        RaiseIncorrectNumber();
    // INT64_MIN was rejected above because it has no positive counterpart. Both outputs are
    // magnitudes, and callers read the sign from Value.Raw(). The remainder below Scale is divided
    // by 100 and truncated, not rounded.
    int64_t amount = Value.Raw() < 0 ? -Value.Raw() : Value.Raw();
    WholeUnits = amount / rtl::Currency::Scale;
    Cents = (amount % rtl::Currency::Scale) / 100;
}

std::string TkelNumberToTextConverter::CentsText(int64_t Cents) const
{
    // Zero cents give an empty string, so the caller can append the result unconditionally.
    if (Cents > 1)
        return ConvertNumberToText(Cents) + " " + MinorUnits;
    if (Cents == 1)
        return ConvertNumberToText(1) + " " + MinorUnit;
    return "";
}

std::string TkelNumberToTextConverter::CurrencyToText(rtl::Currency Value) const
{
    int64_t units;
    int64_t cents;
    SplitAmount(Value, units, cents);
    if (units == 0 && cents == 0)
        return ZeroAmountText();
    // The zero case is handled first, so the minus word never precedes zero. -Value cannot
    // overflow because SplitAmount has already rejected INT64_MIN.
    if (Value.Raw() < 0)
        return MinusWord + " " + CurrencyToText(-Value);

    std::string result;
    if (units > 1)
        result = ConvertNumberToText(units) + " " + CurrencyUnits;
    else if (units == 1)
        result = ConvertNumberToText(1) + " " + CurrencyUnit;
    // The and-word appears only when both parts are present: one unit and one cent give "one Pound
    // and one Penny", while cents alone give just the cents words.
    if (units != 0 && cents != 0)
        result += " " + AndWord + " ";
    return result + CentsText(cents);
}

// --- English -------------------------------------------------------------------

TkelNumberToTextEn::TkelNumberToTextEn()
{
    DecimalWord = "point";
    AndWord = "and";
    CurrencyUnit = "Pound";
    CurrencyUnits = "Pounds";
    MinorUnit = "Penny";
    MinorUnits = "Pence";
    // Plural forms equal the singular ones, as they do in Dutch; only French sets them apart.
    Hundred = Hundreds = "hundred";
    Thousand = Thousands = "thousand";
    Million = Millions = "million";
    Billion = Billions = "billion";
    MinusWord = "minus";
    const char* units[20] = {"zero",    "one",     "two",       "three",    "four",
                             "five",    "six",     "seven",     "eight",    "nine",
                             "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    const char* tens[10] = {"", "ten", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    std::copy(std::begin(units), std::end(units), Units);
    std::copy(std::begin(tens), std::end(tens), Tens);
}

std::string TkelNumberToTextEn::Triplet(int32_t N) const
{
    // N is one group, 1 to 999. For 342, t = 42 gives "two" and then "forty two"; h = 3 then
    // prefixes the and-word and the hundreds, giving "three hundred and forty two". For 300, r
    // stays empty, so no and-word is added.
    int32_t t = N % 100;
    std::string r;
    if (t < 11 || t > 19) {
        if (N % 10 > 0)
            r = Units[N % 10];
        if (t / 10 > 0)
            r = Tens[t / 10] + " " + r;
        r = TrimBlanks(r);
    } else {
        r = Units[t];
    }
    int32_t h = N / 100;
    if (!r.empty() && h > 0)
        r = AndWord + " " + r;
    if (h > 0)
        r = Units[h] + " " + Hundred + " " + r;
    return TrimBlanks(r);
}

std::string TkelNumberToTextEn::ConvertNumberToText(int64_t Value) const
{
    CheckRange(Value);
    if (Value < 0)
        return MinusWord + " " + ConvertNumberToText(-Value);
    if (Value == 0)
        return Units[0];
    return JoinGroups(Value, ", ", {&Thousand, &Million, &Billion}, [this](int32_t c) { return Triplet(c); });
}

// --- Dutch ---------------------------------------------------------------------

TkelNumberToTextNl::TkelNumberToTextNl()
{
    DecimalWord = "komma";
    AndWord = "en";
    CurrencyUnit = CurrencyUnits = "euro";
    MinorUnit = MinorUnits = "cent";
    Hundred = Hundreds = "honderd";
    Thousand = Thousands = "duizend";
    Million = Millions = "miljoen";
    Billion = Billions = "miljard";
    MinusWord = "min";
    // Connector glues the units to the tens without spaces, so 21 becomes "eenentwintig".
    Connector = "en";
    const char* units[20] = {"nul",     "een",     "twee",     "drie",      "vier",
                             "vijf",    "zes",     "zeven",    "acht",      "negen",
                             "tien",    "elf",     "twaalf",   "dertien",   "veertien",
                             "vijftien", "zestien", "zeventien", "achttien", "negentien"};
    const char* tens[10] = {"",       "tien",    "twintig",  "dertig",  "veertig",
                            "vijftig", "zestig", "zeventig", "tachtig", "negentig"};
    std::copy(std::begin(units), std::end(units), Units);
    std::copy(std::begin(tens), std::end(tens), Tens);
}

std::string TkelNumberToTextNl::Triplet(int32_t N) const
{
    int32_t t = N % 100;
    int32_t u = N % 10;
    std::string r;
    if (t < 11 || t > 19) {
        if (u > 0)
            r = Units[u];
        if (t / 10 > 0)
            r = u != 0 ? r + Connector + Tens[t / 10] : r + Tens[t / 10];
        r = TrimBlanks(r);
    } else {
        r = Units[t];
    }
    int32_t h = N / 100;
    // Hundreds are glued to their multiplier, so 300 gives "driehonderd"; one hundred is "honderd"
    // alone, so 121 reads "honderd eenentwintig".
    if (h > 1)
        r = Units[h] + Hundred + " " + r;
    else if (h == 1)
        r = Hundred + " " + r;
    return TrimBlanks(r);
}

std::string TkelNumberToTextNl::ConvertNumberToText(int64_t Value) const
{
    CheckRange(Value);
    if (Value < 0)
        return MinusWord + " " + ConvertNumberToText(-Value);
    if (Value == 0)
        return Units[0];
    return JoinGroups(Value, " ", {&Thousand, &Million, &Billion}, [this](int32_t c) { return Triplet(c); });
}

// --- French --------------------------------------------------------------------

TkelNumberToTextFr::TkelNumberToTextFr()
{
    DecimalWord = "virgule";
    AndWord = "et";
    CurrencyUnit = "euro";
    CurrencyUnits = "euros";
    MinorUnit = "cent";
    MinorUnits = "cents";
    Hundred = "cent";
    Hundreds = "cents";
    Thousand = Thousands = "mille";
    Million = "million";
    Millions = "millions";
    Billion = "milliard";
    Billions = "milliards";
    MinusWord = "moins";
    Connector = "et";
    const char* units[20] = {"zéro",   "un",     "deux",    "trois",    "quatre",
                             "cinq",   "six",    "sept",    "huit",     "neuf",
                             "dix",    "onze",   "douze",   "treize",   "quatorze",
                             "quinze", "seize",  "dix-sept", "dix-huit", "dix-neuf"};
    // Tens[7] and Tens[9] repeat the sixty and eighty words because Triplet builds seventy and
    // ninety from them plus ten to nineteen.
    const char* tens[10] = {"",          "dix",      "vingt",        "trente",      "quarante",
                            "cinquante", "soixante", "soixante", "quatre-vingt", "quatre-vingt"};
    std::copy(std::begin(units), std::end(units), Units);
    std::copy(std::begin(tens), std::end(tens), Tens);
}

std::string TkelNumberToTextFr::Triplet(int32_t N, bool Plural) const
{
    // Plural tells whether a bare eighty or a bare hundreds may take the plural s;
    // ConvertNumberToText passes false only for the thousands group. Leading or doubled spaces
    // left here are removed by the caller.
    int32_t t = N % 100;
    int32_t u = N % 10;
    int32_t d = t / 10;
    int32_t h = N / 100;
    std::string r;
    if (t >= 1 && t <= 19) {
        r = Units[t];
    } else if (d == 7 || d == 9) {
        // 71 gives "soixante et onze"; the other seventies and nineties add the word for 10 + u,
        // so 75 gives "soixante-quinze" and 90 "quatre-vingt-dix".
        if (d == 7 && u == 1)
            r = Tens[7] + " " + Connector + " " + Units[11];
        else
            r = Tens[d] + "-" + Units[10 + u];
    } else if (d == 8 && u == 0) {
        // "quatre-vingts" where it ends the number or stands before millions.
        r = Plural ? Tens[8] + "s" : Tens[8];
    } else if (d != 8 && u == 1) {
        // Reached for 21 to 61 ending in 1, e.g. "vingt-et-un"; 81 skips this branch and reads
        // "quatre-vingt-un".
        r = Tens[d] + "-" + Connector + "-" + Units[1];
    } else if (u == 0 && d > 0) {
        r = Tens[d];
    } else if (d > 0) {
        r = Tens[d] + "-" + Units[u];
    }
    if (h > 1)
        r = Units[h] + " " + (Plural && t == 0 ? Hundreds : Hundred) + " " + r;
    else if (h == 1)
        r = " " + Hundred + " " + r;
    return r;
}

std::string TkelNumberToTextFr::ConvertNumberToText(int64_t Value) const
{
    CheckRange(Value);
    std::string r;
    if (Value < 0) {
        r = MinusWord + " " + ConvertNumberToText(-Value);
    } else if (Value == 0) {
        r = Units[0];
    } else {
        for (int i = 0; i < 4; ++i) {
            int32_t c = static_cast<int32_t>(Value % 1000);
            Value /= 1000;
            if (c == 0)
                continue;
            if (i > 0 && !r.empty())
                r = " " + r;
            if (i == 1)
                r = " " + Thousand + r;
            else if (i == 2)
                r = " " + (c == 1 ? Million : Millions) + r;
            else if (i == 3)
                r = " " + (c == 1 ? Billion : Billions) + r;
            // "mille" stands alone for one thousand; "un million", "un milliard".
            if (i != 1 || c > 1)
                r = TrimBlanks(Triplet(c, i != 1) + r);
        }
    }
    // Collapses the doubled spaces the pieces leave behind: 200,000 builds "deux cent  mille" and
    // ends as "deux cent mille".
    for (size_t pos; (pos = r.find("  ")) != std::string::npos;)
        r.erase(pos, 1);
    return TrimBlanks(r);
}

std::string TkelNumberToTextFr::CurrencyToText(rtl::Currency Value) const
{
    int64_t units;
    int64_t cents;
    SplitAmount(Value, units, cents);
    if (units == 0 && cents == 0)
        return ZeroAmountText();
    if (Value.Raw() < 0)
        return MinusWord + " " + CurrencyToText(-Value);

    std::string result;
    // Unlike the base version, an amount under one unit still names the zero unit, and the
    // and-word precedes any non-zero cents: zero units and 50 cents read "zéro euro et cinquante
    // cents".
    if (units >= 2)
        result = ConvertNumberToText(units) + " " + CurrencyUnits;
    else if (units == 1)
        result = ConvertNumberToText(1) + " " + CurrencyUnit;
    else
        result = ZeroAmountText();
    if (cents != 0)
        result += " " + AndWord + " ";
    return result + CentsText(cents);
}

// --- TkelNumberFormat ----------------------------------------------------------

TkelNumberFormat::TkelNumberFormat(const std::string& Language)
{
    SetLanguage(Language);
}

TkelNumberFormat::~TkelNumberFormat()
{
    rtl::Free(Converter);
}

void TkelNumberFormat::SetLanguage(const std::string& Language)
{
    // The old converter is freed before the new one is made. Only the exact codes "fr" and "nl"
    // are recognised; any other code, including "FR", gives English.
    rtl::FreeAndNil(Converter);
    if (Language == "fr")
        Converter = rtl::New<TkelNumberToTextFr>();
    else if (Language == "nl")
        Converter = rtl::New<TkelNumberToTextNl>();
    else
        Converter = rtl::New<TkelNumberToTextEn>();
}

std::string TkelNumberFormat::GetLanguage() const
{
    // The language is read back from the converter's class, so a code that fell back to English
    // reads back as "en".
    if (rtl::Is<TkelNumberToTextFr>(Converter))
        return "fr";
    if (rtl::Is<TkelNumberToTextNl>(Converter))
        return "nl";
    return "en";
}

std::string TkelNumberFormat::IntToText(int64_t Value) const
{
    return Converter->IntToText(Value);
}

std::string TkelNumberFormat::DoubleToText(double Value, int32_t Decimals) const
{
    return Converter->DoubleToText(Value, Decimals);
}

std::string TkelNumberFormat::CurrencyToText(rtl::Currency Value) const
{
    return Converter->CurrencyToText(Value);
}
