/*
 * Converts numbers to text and back, and provides Format and byte-wise string helpers. A double or
 * Currency being written is first turned into a FloatRec of decimal digits (DoubleToRec or
 * CurrencyToRec), rounded once by RoundAt, then laid out by one of the Append writers. AppendFloat
 * serves the five TFloatFormat formats, AppendPattern the FormatFloat and FormatCurr patterns, and
 * Format sends its e, f, g, n and m conversions through AppendFloat. Parsing runs the other way:
 * SplitDecimal breaks text into parts that TryStrToFloat and TryStrToCurr turn into values, and
 * ParseInteger serves the integer routines. Overloads without a TFormatSettings read the global
 * FormatSettings.
 */
#include "SysUtils.h"

#include "Exceptions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace rtl {

// Shared settings read by every overload that takes no TFormatSettings, so changing a field here
// changes the output of all those calls.
TFormatSettings FormatSettings;

namespace {

// ---------------------------------------------------------------------------
// Decimal digits of a value, rounded
//
// As the original platform does it: a double first becomes 18 significant
// decimal digits (its x87 conversion: the exact binary value rounded to 18
// digits, ties to even), and those digits are rounded once, half away from
// zero, at the position the format asks for. A Currency's digits are exact
// (up to 19); it is rounded half to even, the FPU's default mode. A value
// with no digit left after rounding is zero, without sign.

constexpr int kGeneralPrecision = 15;   // FloatToStr and the general fallbacks
constexpr int kDoublePrecision = 18;    // the digits a double is converted to
constexpr int kCurrencyPrecision = 19;  // every digit of an Int64
// A sentinel, not a count: Number::Digits compares against it to choose rounding at significant
// digits over rounding at a decimal place.
constexpr int kNoDecimals = 9999;       // round to significant digits only

// A value as digits: value = 0.d1 d2 ... dn * 10^exponent, d1 != 0 and no
// trailing zeros; zero has no digits and no sign.
struct FloatRec {
    // Only Finite records carry digits; NaN and Inf are written by AppendSpecial, Inf with its
    // sign.
    enum Special : uint8_t { Finite, NaN, Inf };
    Special special = Finite;
    bool negative = false;
    // The exponent places the point: digits "125" with exponent 1 mean 1.25, with exponent -1 they
    // mean 0.0125.
    int exponent = 0;
    int count = 0;
    // Room for the 19 digits of a Currency or the 18 of a double; count says how many are in use.
    char digits[24];

    // Positions outside 0..count-1 read as '0', so writers can ask for leading zeros (negative
    // index) or decimals past the last digit without bounds checks.
    char Digit(int index) const { return index >= 0 && index < count ? digits[index] : '0'; }
};

// Doubles round half away from zero, Currency values half to even (see Number::Mode).
enum class RoundMode { HalfAwayFromZero, HalfEven };

// Keeps the rule of no trailing zeros; a record left without digits becomes the one zero form,
// exponent 0 and no sign, which is why a negative value rounded to nothing prints without '-'.
void DropTrailingZeros(FloatRec& rec)
{
    while (rec.count > 0 && rec.digits[rec.count - 1] == '0')
        --rec.count;
    if (rec.count == 0) {
        rec.exponent = 0;
        rec.negative = false;
    }
}

// Keeps the first `keep` digits of rec (none when keep <= 0), rounding once.
void RoundAt(FloatRec& rec, int keep, RoundMode mode)
{
    // Nothing to do when keep is at least the digit count; NaN and Inf have no digits.
    if (rec.special != FloatRec::Finite || keep >= rec.count)
        return;
    // A negative keep puts the rounding place above the first digit, so the whole value is below
    // half a unit there: 0.004 at one decimal has digits "4", exponent -2, keep -1, and becomes
    // zero.
    if (keep < 0) {
        rec.count = 0;
        DropTrailingZeros(rec);
        return;
    }
    const char first = rec.digits[keep];
    // Half away from zero looks only at the first dropped digit: '5' or more rounds up.
    bool up = first >= '5';
    // Because trailing zeros are dropped, the '5' is an exact tie only when it is the last stored
    // digit; with keep 0 the kept digit counts as an even 0, so Currency 0.5 at no decimals rounds
    // to 0.
    if (mode == RoundMode::HalfEven && first == '5' && keep + 1 == rec.count) {
        // An exact tie: up only when the kept last digit is odd.
        const char last = keep > 0 ? rec.digits[keep - 1] : '0';
        up = (last - '0') % 2 == 1;
    }
    rec.count = keep;
    // The carry turns trailing '9's into dropped zeros and adds one to the digit before them:
    // "1996" kept at 2 becomes "2", that is 0.1996 to 0.2.
    if (up) {
        int i = keep - 1;
        while (i >= 0 && rec.digits[i] == '9')
            --i;
        // Every kept digit was '9', or none was kept: the result is a single '1' one place higher,
        // so "996" kept at 2 gives "1" with exponent + 1 (0.996 to 1.0), and 0.06 at one decimal
        // (digits "6", exponent -1, keep 0) gives 0.1.
        if (i < 0) {
            rec.digits[0] = '1';
            rec.count = 1;
            ++rec.exponent;
            return;
        }
        ++rec.digits[i];
        rec.count = i + 1;
    }
    // Rounding down can expose trailing zeros: "1204" kept at 3 leaves "120", stored as "12".
    DropTrailingZeros(rec);
}

// The 18 significant digits of v (the first stage).
FloatRec DoubleToRec(double v)
{
    FloatRec rec;
    if (std::isnan(v)) {
        rec.special = FloatRec::NaN;
        return rec;
    }
    // The sign is read before the Inf test so -INF keeps it; the zero case then clears it, so -0.0
    // is written as 0.
    rec.negative = std::signbit(v);
    if (std::isinf(v)) {
        rec.special = FloatRec::Inf;
        return rec;
    }
    if (v == 0) {
        rec.negative = false;
        return rec;
    }
    // "d.ddddddddddddddddde+XX": to_chars rounds the exact value correctly, ties to even.
    char buf[40];
    // Precision 17 after the point gives exactly 18 significant digits, e.g. 1234.5 as
    // "1.23450000000000000e+03".
    auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                             kDoublePrecision - 1).ptr;
    const char* e = std::find(buf, end, 'e');
    // The digit before the point and the 17 after it are copied without the point between them.
    rec.digits[0] = buf[0];
    std::memcpy(rec.digits + 1, buf + 2, size_t(kDoublePrecision - 1));
    rec.count = kDoublePrecision;
    int exponent = 0;
    // A '+' is skipped, while a '-' is left for from_chars to read as part of the number.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    // The text is d.ddd * 10^e while a FloatRec is 0.dddd * 10^exponent, hence the + 1: 1234.5
    // ends as digits "12345" with exponent 4.
    rec.exponent = exponent + 1;
    DropTrailingZeros(rec);
    return rec;
}

// Every digit of a Currency.
FloatRec CurrencyToRec(Currency c)
{
    FloatRec rec;
    // The raw integer is the value in ten-thousandths, as the exponent n - 4 below shows.
    int64_t raw = c.Raw();
    rec.negative = raw < 0;
    // Negating in unsigned arithmetic keeps the most negative Int64 representable as a magnitude.
    uint64_t magnitude = raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
    if (magnitude == 0) {
        rec.negative = false;
        return rec;
    }
    char buf[24] = {};  // initialised: g++ 12 warns falsely after to_chars
    int n = int(std::to_chars(buf, buf + sizeof buf, magnitude).ptr - buf);
    std::memcpy(rec.digits, buf, size_t(n));
    rec.count = n;
    // n digits of ten-thousandths: raw 12345 gives digits "12345" with exponent 1, that is 1.2345.
    rec.exponent = n - 4;
    DropTrailingZeros(rec);
    return rec;
}

// A double or a Currency, for the routines that format both.
struct Number {
    // Selects which of value and curr holds the number; the other one is ignored.
    bool isCurrency = false;
    double value = 0;
    Currency curr;

    // Precision caps are 18 digits for a double and all 19 for a Currency; ClampPrecision keeps
    // any request between 2 and that cap.
    int MaxPrecision() const { return isCurrency ? kCurrencyPrecision : kDoublePrecision; }
    int ClampPrecision(int precision) const { return std::clamp(precision, 2, MaxPrecision()); }
    RoundMode Mode() const { return isCurrency ? RoundMode::HalfEven : RoundMode::HalfAwayFromZero; }
    FloatRec Exact() const { return isCurrency ? CurrencyToRec(curr) : DoubleToRec(value); }

    // Rounded once at `precision` significant digits, or for the fixed formats
    // at min(exponent + decimals, precision).
    FloatRec Digits(int precision, int decimals = kNoDecimals) const
    {
        FloatRec rec = Exact();
        int keep = precision;
        // Fixed rounding keeps the integer digits plus the decimals: 1234.5678 with 2 decimals has
        // exponent 4, so keep is 6 and the digits become "123457", 1234.57. Zero has no exponent
        // to count from and is left as it is.
        if (decimals != kNoDecimals && rec.count > 0)
            keep = std::min(rec.exponent + decimals, precision);
        RoundAt(rec, keep, Mode());
        return rec;
    }
    // -0.0 is not below zero, so it is treated as zero, never as negative.
    bool IsNegative() const { return isCurrency ? curr.Raw() < 0 : value < 0; }
    bool IsZero() const { return isCurrency ? curr.Raw() == 0 : value == 0; }
};

// ---------------------------------------------------------------------------
// Writing a FloatRec

bool AppendSpecial(std::string& out, const FloatRec& rec)
{
    // Answers true when the value was written here, telling the caller to stop; NaN never has a
    // sign.
    switch (rec.special) {
    case FloatRec::Finite:
        return false;
    case FloatRec::NaN:
        out += "NAN";
        return true;
    case FloatRec::Inf:
        out += rec.negative ? "-INF" : "INF";
        return true;
    }
    return false;
}

// minDigits pads with zeros after the sign; plus adds '+' to non-negative exponents, so 3 with 3
// digits and plus gives "+003".
void AppendExponent(std::string& out, int exponent, int minDigits, bool plus)
{
    if (exponent < 0)
        out += '-';
    else if (plus)
        out += '+';
    char buf[12];
    auto end = std::to_chars(buf, buf + sizeof buf, std::abs(exponent)).ptr;
    int n = int(end - buf);
    if (n < minDigits)
        out.append(size_t(minDigits - n), '0');
    out.append(buf, end);
}

// The integer digits of rec (at least one), with thousand separators when sep != 0.
void AppendIntegerPart(std::string& out, const FloatRec& rec, char thousandSep)
{
    // Values below 1 still get a single '0' before the decimal separator.
    if (rec.exponent <= 0) {
        out += '0';
        return;
    }
    // power is the power of ten of the digit just written; a separator follows each digit whose
    // power is a positive multiple of 3, so "1234567" becomes "1,234,567". Digits past count read
    // as '0': "12" with exponent 4 gives "1200".
    for (int i = 0; i < rec.exponent; ++i) {
        out += rec.Digit(i);
        int power = rec.exponent - 1 - i;
        if (thousandSep && power > 0 && power % 3 == 0)
            out += thousandSep;
    }
}

void AppendFractionPart(std::string& out, const FloatRec& rec, int decimals, char decimalSep)
{
    if (decimals <= 0)
        return;
    out += decimalSep;
    // Digit pads with zeros past the last digit and supplies the leading zeros of values below
    // 0.1: digits "5", exponent -1 and 3 decimals give ".050".
    for (int i = 0; i < decimals; ++i)
        out += rec.Digit(rec.exponent + i);
}

void AppendGeneral(std::string& out, const FloatRec& rec, int precision, int expDigits, char decimalSep)
{
    if (AppendSpecial(out, rec))
        return;
    // Zero prints as a bare "0", whatever the precision.
    if (rec.count == 0) {
        out += '0';
        return;
    }
    if (rec.negative)
        out += '-';
    int e = rec.exponent;
    // 0.0001 has exponent -3 and stays "0.0001", while 0.00001 has exponent -4 and becomes "1E-5";
    // a value with more integer digits than precision also takes this form.
    if (e > precision || e < -3) {  // below 1E-4 in scientific form
        out += rec.digits[0];
        if (rec.count > 1) {
            out += decimalSep;
            out.append(rec.digits + 1, size_t(rec.count - 1));
        }
        out += 'E';
        // The mantissa d.ddd is one power of ten below 0.ddd, hence e - 1; positive exponents get
        // no '+'.
        AppendExponent(out, e - 1, expDigits, false);
        return;
    }
    AppendIntegerPart(out, rec, 0);
    // Writes exactly the stored digits after the point: digits "125" with e 1 give "1.25", and a
    // whole number (count <= e) gets no separator at all.
    AppendFractionPart(out, rec, rec.count - e, decimalSep);
}

void AppendScientific(std::string& out, const FloatRec& rec, int precision, int expDigits, char decimalSep)
{
    if (AppendSpecial(out, rec))
        return;
    // A zero record has no sign and prints as zeros with exponent +0, padded to expDigits.
    if (rec.negative && rec.count > 0)
        out += '-';
    out += rec.Digit(0);
    // Always precision digits, padded with zeros: 1.5 at precision 4 with 2 exponent digits gives
    // "1.500E+00".
    if (precision > 1) {
        out += decimalSep;
        for (int i = 1; i < precision; ++i)
            out += rec.Digit(i);
    }
    out += 'E';
    AppendExponent(out, rec.count > 0 ? rec.exponent - 1 : 0, expDigits, true);
}

// Fixed and number formats; a value with more integer digits than precision is
// written in general format.
void AppendFixed(std::string& out, const FloatRec& rec, int precision, int decimals, char thousandSep,
                 char decimalSep)
{
    if (AppendSpecial(out, rec))
        return;
    // Too many integer digits for the precision: 1E20 is 0.1 * 10^21, exponent 21, so at precision
    // 18 it goes to general form.
    if (rec.exponent > precision) {
        AppendGeneral(out, rec, precision, 0, decimalSep);
        return;
    }
    // A value rounded to no digits carries no sign, so -0.001 with 2 decimals prints "0.00".
    if (rec.negative && rec.count > 0)
        out += '-';
    AppendIntegerPart(out, rec, thousandSep);
    AppendFractionPart(out, rec, decimals, decimalSep);
}

void AppendCurrency(std::string& out, const FloatRec& rec, int precision, int decimals,
                    const TFormatSettings& fs)
{
    if (AppendSpecial(out, rec))
        return;
    if (rec.exponent > precision) {
        AppendGeneral(out, rec, precision, 0, fs.DecimalSeparator);
        return;
    }
    // The number is built without a sign so that the currency formats can place the sign, the
    // symbol and any space around it.
    std::string number;
    AppendIntegerPart(number, rec, fs.ThousandSeparator);
    AppendFractionPart(number, rec, decimals, fs.DecimalSeparator);
    const std::string& cur = fs.CurrencyString;
    // Positive and zero values use CurrencyFormat 1..3; 0 and any other value put the symbol
    // straight before the number.
    if (!(rec.negative && rec.count > 0)) {
        switch (fs.CurrencyFormat) {
        case 1: out += number + cur; return;
        case 2: out += cur + ' ' + number; return;
        case 3: out += number + ' ' + cur; return;
        default: out += cur + number; return;
        }
    }
    // Negative values use NegCurrFormat 1..15; 0 and any value outside that range give the
    // parenthesised form with the symbol first.
    switch (fs.NegCurrFormat) {
    case 1: out += '-' + cur + number; return;
    case 2: out += cur + '-' + number; return;
    case 3: out += cur + number + '-'; return;
    case 4: out += '(' + number + cur + ')'; return;
    case 5: out += '-' + number + cur; return;
    case 6: out += number + '-' + cur; return;
    case 7: out += number + cur + '-'; return;
    case 8: out += '-' + number + ' ' + cur; return;
    case 9: out += "-" + cur + ' ' + number; return;
    case 10: out += number + ' ' + cur + '-'; return;
    case 11: out += cur + ' ' + number + '-'; return;
    case 12: out += cur + ' ' + '-' + number; return;
    case 13: out += number + '-' + ' ' + cur; return;
    case 14: out += "(" + cur + ' ' + number + ')'; return;
    case 15: out += '(' + number + ' ' + cur + ')'; return;
    default: out += '(' + cur + number + ')'; return;
    }
}

// FloatToText: the value in one of the five formats. Precision is the number of
// significant digits (2..18, a Currency's 19); the fixed formats round at
// min(exponent + digits, precision).
void AppendFloat(std::string& out, const Number& n, TFloatFormat format, int precision, int digits,
                 const TFormatSettings& fs)
{
    // Precision is clamped before any rounding, so 1 becomes 2 and 25 becomes the type's cap.
    precision = n.ClampPrecision(precision);
    switch (format) {
    case TFloatFormat::ffGeneral:
        // For the general and exponent formats, digits is the minimum count of exponent digits, at
        // most 4.
        AppendGeneral(out, n.Digits(precision), precision, std::clamp(digits, 0, 4), fs.DecimalSeparator);
        return;
    case TFloatFormat::ffExponent:
        AppendScientific(out, n.Digits(precision), precision, std::clamp(digits, 0, 4), fs.DecimalSeparator);
        return;
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency:
        break;
    }
    // For the fixed formats, digits counts decimals, 0..18, and both it and precision limit
    // rounding: 1.23456789 at precision 4 with 6 decimals gives "1.235000".
    digits = std::clamp(digits, 0, 18);
    FloatRec rec = n.Digits(precision, digits);
    if (format == TFloatFormat::ffCurrency) {
        AppendCurrency(out, rec, precision, digits, fs);
        return;
    }
    // Only ffNumber groups thousands; a zero separator turns grouping off in AppendIntegerPart.
    char thousandSep = format == TFloatFormat::ffNumber ? fs.ThousandSeparator : 0;
    AppendFixed(out, rec, precision, digits, thousandSep, fs.DecimalSeparator);
}

// ---------------------------------------------------------------------------
// FormatFloat patterns

bool IsQuote(char c)
{
    // Both double and single quotes open a literal in a pattern, and each closes only on its own
    // kind.
    return c == '"' || c == '\'';
}

// Up to three views into the pattern; after SplitSections count is 1, 2 or 3.
struct Sections {
    std::string_view text[3];
    size_t count = 0;
};

// The sections of a pattern, split at ';' outside quotes; the third runs to the end.
Sections SplitSections(std::string_view pattern)
{
    Sections sections;
    size_t start = 0;
    // Inside quotes ';' is literal, and an unclosed quote runs to the end of the pattern.
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == ';' && sections.count < 2) {
            sections.text[sections.count++] = pattern.substr(start, i - start);
            start = i + 1;
        }
    }
    // The last piece is always added, so an empty pattern or a trailing ';' yields an empty
    // section, e.g. "0;" gives "0" and "".
    sections.text[sections.count++] = pattern.substr(start);
    return sections;
}

// An exponent marker needs its sign, "E+" or "e-" for instance; a bare 'E' is an ordinary literal.
bool IsExponentAt(std::string_view s, size_t i)
{
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

struct PatternInfo {
    // Counts the '#' and '0' placeholders outside quotes and exponents.
    int digitCount = 0;
    // The number of placeholders before the first '.', or digitCount when the section has no
    // point.
    int decimalIndex = -1;
    int firstZero = -1;  // index of the first '0' placeholder
    int lastZero = -1;   // index of the last '0' placeholder
    // Any ',' outside quotes turns on grouping of the whole integer part; its position does not
    // matter.
    bool thousands = false;
    bool scientific = false;
};

PatternInfo AnalysePattern(std::string_view section)
{
    // Example "#,##0.00": digitCount 6, decimalIndex 4, firstZero 3, lastZero 5, thousands true.
    PatternInfo info;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (IsQuote(c)) {
            // Quoted text is skipped; without a closing quote the scan ends there.
            size_t close = section.find(c, i + 1);
            i = close == std::string_view::npos ? section.size() : close;
        } else if (c == '#' || c == '0') {
            if (c == '0') {
                if (info.firstZero < 0)
                    info.firstZero = info.digitCount;
                info.lastZero = info.digitCount;
            }
            ++info.digitCount;
        } else if (c == '.') {
            // Only the first '.' counts; later ones are ignored here and when writing.
            if (info.decimalIndex < 0)
                info.decimalIndex = info.digitCount;
        } else if (c == ',') {
            info.thousands = true;
        } else if (!info.scientific && IsExponentAt(section, i)) {
            info.scientific = true;
            // Steps over the sign and the exponent's zeros so they are not taken for digit
            // placeholders.
            i += 1;
            while (i + 1 < section.size() && section[i + 1] == '0')
                ++i;
        }
    }
    if (info.decimalIndex < 0)
        info.decimalIndex = info.digitCount;
    return info;
}

// The value's digits for a pattern section, rounded once: at the section's
// decimals, or for a scientific section at its digit count (then
// shownExponent is the exponent to print and the digits are placed at the
// section's decimal point).
FloatRec PatternDigits(const Number& n, const PatternInfo& info, int& shownExponent)
{
    FloatRec rec = n.Exact();
    shownExponent = 0;
    if (!info.scientific) {
        // Rounds at the number of decimal placeholders: 1234.5678 with "#,##0.00" (6 placeholders,
        // 4 before the point) keeps 4 + 2 = 6 digits, 1234.57.
        if (rec.count > 0)
            RoundAt(rec, rec.exponent + info.digitCount - info.decimalIndex, n.Mode());
        return rec;
    }
    // A scientific section rounds to its placeholder count as significant digits, at least one.
    RoundAt(rec, std::max(info.digitCount, 1), n.Mode());
    if (rec.count > 0)
        shownExponent = rec.exponent - info.decimalIndex;
    // The exponent now equals the number of integer placeholders, so the writer lays out the
    // mantissa like an ordinary number.
    rec.exponent = info.decimalIndex;
    return rec;
}

void AppendPattern(std::string& out, std::string_view pattern, const Number& n, const TFormatSettings& fs)
{
    // The fallback output, used for an empty pattern, an empty chosen section and values too large
    // for a fixed section.
    auto appendGeneral = [&] {
        AppendFloat(out, n, TFloatFormat::ffGeneral, n.isCurrency ? kCurrencyPrecision : kGeneralPrecision, 0, fs);
    };
    if (pattern.empty()) {
        appendGeneral();
        return;
    }
    // NaN and Inf ignore the pattern entirely.
    if (!n.isCurrency && !std::isfinite(n.value)) {
        AppendSpecial(out, DoubleToRec(n.value));
        return;
    }

    Sections sections = SplitSections(pattern);
    // A wanted section that is missing or empty gives way to the first.
    auto pick = [&](size_t wanted) { return wanted < sections.count && !sections.text[wanted].empty() ? wanted : 0; };
    // Zero picks the third section and a negative value the second, each falling back to the
    // first; "0.00;(0.00)" prints -1.5 as "(1.50)" with no '-'.
    size_t index = n.IsZero() ? pick(2) : n.IsNegative() ? pick(1) : 0;
    std::string_view section = sections.text[index];
    // An empty first section, as in ";0" for a positive value, leaves nothing to write with.
    if (section.empty()) {
        appendGeneral();
        return;
    }
    PatternInfo info = AnalysePattern(section);
    int shownExponent = 0;
    FloatRec rec = PatternDigits(n, info, shownExponent);
    // E.g. 0.004 with "0.00" rounds to no digits and is written with the zero section, here the
    // first, as "0.00".
    if (rec.count == 0 && !n.IsZero()) {
        // Nothing left after rounding: the zero section, without sign.
        index = pick(2);
        section = sections.text[index];
        if (section.empty()) {
            appendGeneral();
            return;
        }
        info = AnalysePattern(section);
        rec = FloatRec();
        // A scientific zero section again places its digits at the decimal point and shows
        // exponent 0.
        rec.exponent = info.scientific ? info.decimalIndex : 0;
        shownExponent = 0;
    }
    // More than 18 integer digits in a fixed section fall back to general format.
    if (!info.scientific && rec.exponent > kDoublePrecision) {
        appendGeneral();
        return;
    }

    // Only the first section gets an automatic '-'; the negative and zero sections show signs only
    // as literals.
    if (index == 0 && rec.count > 0 && n.IsNegative())
        out += '-';

    // minInt counts integer places from the first '0' to the point and minFrac decimal places up
    // to the last '0'; for "#,##0.00" they are 1 and 2, so 0.5 prints "0.50".
    int minInt = info.firstZero >= 0 && info.firstZero < info.decimalIndex ? info.decimalIndex - info.firstZero : 0;
    int minFrac = info.lastZero >= info.decimalIndex ? info.lastZero + 1 - info.decimalIndex : 0;
    int shownInt = std::max(std::max(rec.exponent, 0), minInt);
    // Negative when the value ends in zeros before the point: digits "12" with exponent 4 give -2,
    // which minFrac then outweighs.
    int fracDigits = rec.count - rec.exponent;
    int shownFrac = std::max(fracDigits, minFrac);
    // With ',' anywhere, a separator goes after every third integer digit, counted from the point.
    char thousandSep = info.thousands ? fs.ThousandSeparator : 0;

    // The integer digit of power p (10^p) and its separator.
    auto appendIntDigit = [&](int power) {
        // Power p maps to digit index exponent - 1 - p; powers above the value's digits read as
        // '0', giving the padding zeros minInt asks for.
        out += rec.Digit(rec.exponent - 1 - power);
        if (thousandSep && power > 0 && power % 3 == 0)
            out += thousandSep;
    };
    // Integer digits not covered by placeholders go before the first one.
    bool integerDone = false;
    // Runs once, at the first integer placeholder, the point or the first decimal placeholder,
    // whichever comes first; it writes the integer digits above belowPower that have no
    // placeholder of their own, so "0" prints 1234 as "1234".
    auto appendLeadingDigits = [&](int belowPower) {
        if (integerDone)
            return;
        integerDone = true;
        for (int p = shownInt - 1; p > belowPower; --p)
            appendIntDigit(p);
    };

    int placeholder = 0;
    bool pointDone = false;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (IsQuote(c)) {
            size_t close = section.find(c, i + 1);
            size_t stop = close == std::string_view::npos ? section.size() : close;
            out.append(section.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == '#' || c == '0') {
            // Integer placeholders are numbered by power, from decimalIndex - 1 down to 0.
            if (placeholder < info.decimalIndex) {
                int power = info.decimalIndex - 1 - placeholder;
                appendLeadingDigits(power);
                // A placeholder above the shown integer digits writes nothing, which is how '#'
                // suppresses leading zeros.
                if (power < shownInt)
                    appendIntDigit(power);
            } else {
                // A decimal placeholder comes after the integer part, which is written first if
                // still pending.
                appendLeadingDigits(-1);
                int position = placeholder - info.decimalIndex;  // 0 = first decimal
                // Decimal places beyond shownFrac are left out, so "0.##" prints 1.5 as "1.5" and
                // 2 as "2".
                if (position < shownFrac)
                    out += rec.Digit(rec.exponent + position);
            }
            ++placeholder;
        } else if (c == '.') {
            if (pointDone)
                continue;
            pointDone = true;
            appendLeadingDigits(-1);
            // The separator appears only when some decimal digit will follow it.
            if (shownFrac > 0)
                out += fs.DecimalSeparator;
        } else if (c == ',') {
            // Grouping is done by appendIntDigit, so the ',' itself is never copied.
            continue;
        } else if (info.scientific && IsExponentAt(section, i)) {
            out += c;
            bool plus = section[i + 1] == '+';
            i += 1;
            int expDigits = 0;
            while (i + 1 < section.size() && section[i + 1] == '0') {
                ++expDigits;
                ++i;
            }
            // The zeros after the sign give the minimum digit count, at most 4: "E+00" with
            // exponent 3 gives "E+03".
            AppendExponent(out, shownExponent, std::min(expDigits, 4), plus);
        } else {
            // Anything else, such as a space or '$', is copied as it stands.
            out += c;
        }
    }
}

// ---------------------------------------------------------------------------
// Format

[[noreturn]] void RaiseFormatError(std::string_view fmt)
{
    // The message quotes the whole format string, not just the failing specifier.
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

// Upper-case hexadecimal, zero-padded to minDigits; a negative minDigits pads nothing.
void AppendHex(std::string& out, uint64_t value, int minDigits)
{
    char buf[20];
    auto end = std::to_chars(buf, buf + sizeof buf, value, 16).ptr;
    int n = int(end - buf);
    if (n < minDigits)
        out.append(size_t(minDigits - n), '0');
    for (char* p = buf; p != end; ++p)
        out += *p >= 'a' ? char(*p - 'a' + 'A') : *p;
}

void AppendUnsigned(std::string& out, uint64_t value, int minDigits)
{
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    int n = int(end - buf);
    if (n < minDigits)
        out.append(size_t(minDigits - n), '0');
    out.append(buf, end);
}

// Only these kinds may supply '*' numbers and the d, u and x conversions.
bool IsIntegerArg(const FormatArg& arg)
{
    auto kind = arg.GetKind();
    return kind == FormatArg::Kind::Int32 || kind == FormatArg::Kind::Int64 || kind == FormatArg::Kind::UInt64;
}

constexpr int kMaxFormatNumber = 1 << 20;  // widths and precisions beyond this are format errors

}  // namespace

// Each specifier reads % [index:] [-] [width] [.precision] type, where index, width and precision
// may each be '*', which takes the next argument.
std::string Format(std::string_view fmt, std::span<const FormatArg> args, const TFormatSettings& fs)
{
    std::string out;
    out.reserve(fmt.size() + 8 * args.size());
    size_t argIndex = 0;
    size_t i = 0;
    const size_t n = fmt.size();

    // Each conversion and each '*' takes one argument in order; running out raises EConvertError.
    auto nextArg = [&]() -> const FormatArg& {
        if (argIndex >= args.size())
            RaiseFormatError(fmt);
        return args[argIndex++];
    };
    // Digits or "*" (an integer argument); false when neither is there.
    auto readNumber = [&](int& value) -> bool {
        // A '*' value must be an integer; a UInt64 is capped so the size check below still sees it
        // as too large, and any negative value becomes -1.
        if (i < n && fmt[i] == '*') {
            ++i;
            const FormatArg& arg = nextArg();
            if (!IsIntegerArg(arg))
                RaiseFormatError(fmt);
            int64_t v = arg.GetKind() == FormatArg::Kind::UInt64 ? int64_t(std::min<uint64_t>(arg.AsUInt(), kMaxFormatNumber + 1))
                                                                 : arg.AsInt();
            if (v > kMaxFormatNumber)
                RaiseFormatError(fmt);
            // A width of -1 means no padding, and a precision of -1 means the conversion's
            // default.
            value = int(std::max<int64_t>(v, -1));
            return true;
        }
        if (i >= n || fmt[i] < '0' || fmt[i] > '9')
            return false;
        int64_t v = 0;
        while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
            // The check inside the loop stops accumulation long before int64 could overflow.
            v = v * 10 + (fmt[i++] - '0');
            if (v > kMaxFormatNumber)
                RaiseFormatError(fmt);
        }
        value = int(v);
        return true;
    };

    while (i < n) {
        size_t percent = fmt.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(fmt.substr(i));
            break;
        }
        out.append(fmt.substr(i, percent - i));
        i = percent + 1;
        // "%%" writes one '%' and takes no argument.
        if (i < n && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }

        bool left = false;
        int number = 0;
        bool haveWidth = readNumber(number);
        // A number followed by ':' is an argument index, not a width: "%1:s %0:s" with "a" and "b"
        // gives "b a".
        if (haveWidth && i < n && fmt[i] == ':') {
            ++i;
            if (number < 0)
                RaiseFormatError(fmt);
            // Moves the running argument position; later specifiers without an index continue from
            // the one after it.
            argIndex = size_t(number);
            haveWidth = false;
        }
        // The '-' flag is read only here, after an index or when no number came first.
        if (!haveWidth) {
            if (i < n && fmt[i] == '-') {
                left = true;
                ++i;
            }
            haveWidth = readNumber(number);
        }
        const int width = haveWidth ? number : 0;
        int prec = -1;
        if (i < n && fmt[i] == '.') {
            ++i;
            // A '.' without digits means precision 0.
            if (!readNumber(prec))
                prec = 0;
        }
        if (i >= n)
            RaiseFormatError(fmt);
        char type = fmt[i++];
        // Conversion letters are case-insensitive.
        if (type >= 'a' && type <= 'z')
            type = char(type - 'a' + 'A');

        const FormatArg& arg = nextArg();
        // start marks where this conversion's text begins, for the width padding below.
        const size_t start = out.size();
        switch (type) {
        case 'D':
        case 'U': {
            if (!IsIntegerArg(arg))
                RaiseFormatError(fmt);
            uint64_t magnitude;
            bool negative = false;
            // A UInt64 is printed unsigned, even for 'd'.
            if (arg.GetKind() == FormatArg::Kind::UInt64) {
                magnitude = arg.AsUInt();
            } else if (type == 'U' && arg.AsInt() < 0) {
                magnitude = arg.GetKind() == FormatArg::Kind::Int32 ? uint64_t(uint32_t(arg.AsInt()))
                                                                    : uint64_t(arg.AsInt());
            } else {
                negative = arg.AsInt() < 0;
                magnitude = negative ? 0 - uint64_t(arg.AsInt()) : uint64_t(arg.AsInt());
            }
            // Precision is the minimum digit count, padded after the sign: "%.5d" with -42 gives
            // "-00042".
            if (negative)
                out += '-';
            AppendUnsigned(out, magnitude, prec);
            break;
        }
        case 'X': {
            if (!IsIntegerArg(arg))
                RaiseFormatError(fmt);
            // Negative values show their bits at their own width: Int32 -1 gives FFFFFFFF, Int64
            // -1 sixteen F's.
            uint64_t bits = arg.GetKind() == FormatArg::Kind::UInt64 ? arg.AsUInt()
                            : arg.GetKind() == FormatArg::Kind::Int32 ? uint64_t(uint32_t(arg.AsInt()))
                                                                      : uint64_t(arg.AsInt());
            AppendHex(out, bits, prec);
            break;
        }
        case 'E':
        case 'F':
        case 'G':
        case 'N':
        case 'M': {
            // Only Float and Currency arguments are accepted; an integer here is a format error.
            Number num;
            if (arg.GetKind() == FormatArg::Kind::Float) {
                num.value = arg.AsFloat();
            } else if (arg.GetKind() == FormatArg::Kind::Curr) {
                num.isCurrency = true;
                num.curr = arg.AsCurrency();
            } else {
                RaiseFormatError(fmt);
            }
            switch (type) {
            case 'E':
                // Precision counts significant digits, 15 by default, and 3 is the minimum
                // exponent digits, so "%e" with 1.5 gives "1.50000000000000E+000".
                AppendFloat(out, num, TFloatFormat::ffExponent, prec < 0 ? kGeneralPrecision : prec, 3, fs);
                break;
            case 'G':
                AppendFloat(out, num, TFloatFormat::ffGeneral, prec < 0 ? kGeneralPrecision : prec, 3, fs);
                break;
            case 'F':
                // For f, n and m precision counts decimals (2 by default, CurrencyDecimals for m),
                // with rounding allowed to use every digit of the value.
                AppendFloat(out, num, TFloatFormat::ffFixed, num.MaxPrecision(), prec < 0 ? 2 : prec, fs);
                break;
            case 'N':
                AppendFloat(out, num, TFloatFormat::ffNumber, num.MaxPrecision(), prec < 0 ? 2 : prec, fs);
                break;
            default:
                AppendFloat(out, num, TFloatFormat::ffCurrency, num.MaxPrecision(),
                            prec < 0 ? fs.CurrencyDecimals : prec, fs);
                break;
            }
            break;
        }
        case 'S': {
            std::string_view text;
            char c;
            // A Char is viewed as a one-character string through the local copy c.
            if (arg.GetKind() == FormatArg::Kind::String) {
                text = arg.AsString();
            } else if (arg.GetKind() == FormatArg::Kind::Char) {
                c = arg.AsChar();
                text = std::string_view(&c, 1);
            } else {
                RaiseFormatError(fmt);
            }
            // Precision truncates the text to that many bytes.
            if (prec >= 0 && size_t(prec) < text.size())
                text = text.substr(0, size_t(prec));
            out.append(text);
            break;
        }
        case 'P':
            if (arg.GetKind() != FormatArg::Kind::Pointer)
                RaiseFormatError(fmt);
            // Pointers always print as 16 upper-case hex digits.
            AppendHex(out, uint64_t(reinterpret_cast<uintptr_t>(arg.AsPointer())), 16);
            break;
        default:
            RaiseFormatError(fmt);
        }

        // Width is a minimum for this conversion alone, counting sign and symbols; shorter text is
        // padded with spaces on the left, or on the right with '-': "%-5s|" with "ab" gives "ab
        // |".
        size_t len = out.size() - start;
        if (len < size_t(std::max(width, 0))) {
            if (left)
                out.append(size_t(width) - len, ' ');
            else
                out.insert(start, size_t(width) - len, ' ');
        }
    }
    return out;
}

std::string Format(std::string_view fmt, std::span<const FormatArg> args)
{
    // The overloads without settings read the global FormatSettings.
    return Format(fmt, args, FormatSettings);
}

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args)
{
    return Format(fmt, std::span<const FormatArg>(args.begin(), args.size()), FormatSettings);
}

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args, const TFormatSettings& settings)
{
    return Format(fmt, std::span<const FormatArg>(args.begin(), args.size()), settings);
}

// ---------------------------------------------------------------------------
// Integers

std::string IntToStr(int64_t value)
{
    char buf[24];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

std::string UIntToStr(uint64_t value)
{
    char buf[24];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

std::string IntToHex(uint64_t bits, int digits)
{
    std::string out;
    // digits is the minimum width, capped at 64 characters; a 64-bit value never needs more than
    // 16.
    AppendHex(out, bits, std::min(digits, 64));
    return out;
}

namespace {

// The original's Val for integers: blanks, sign, "$"/"x"/"0x" for hexadecimal,
// digits, and nothing after. The magnitude may use the whole uint64 range.
bool ParseInteger(std::string_view s, bool& negative, bool& hex, uint64_t& magnitude)
{
    // The common text, at most 19 decimal digits after an optional '-' (no
    // overflow possible), is read directly; anything else takes the general way.
    if (!s.empty() && s.size() <= 20) {
        // E.g. "-123" ends with negative true and magnitude 123; a lone "-", a '+', blanks, a hex
        // prefix or a 20th digit fall through to the general way.
        const size_t first = s[0] == '-' ? 1 : 0;
        size_t j = first;
        uint64_t value = 0;
        for (; j < s.size() && static_cast<unsigned>(s[j] - '0') <= 9; ++j)
            value = value * 10 + static_cast<unsigned>(s[j] - '0');
        if (j == s.size() && j > first && j - first <= 19) {
            negative = first == 1;
            hex = false;
            magnitude = value;
            return true;
        }
    }
    size_t i = 0;
    // Only leading spaces are skipped; a trailing space stops from_chars short of the end and the
    // text fails.
    while (i < s.size() && s[i] == ' ')
        ++i;
    negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    hex = false;
    // The hexadecimal prefix comes after the sign: " -$FF" gives negative, hex and 255.
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it fails.
    if (i == s.size())
        return false;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    // from_chars reports out_of_range beyond the uint64 range, and a ptr short of the end for any
    // stray character.
    auto [ptr, ec] = std::from_chars(first, last, magnitude, hex ? 16 : 10);
    // A second sign, as in "--5" or "$+1", is rejected.
    return ec == std::errc() && ptr == last && *first != '+' && *first != '-';
}

[[noreturn]] void RaiseInvalidInteger(std::string_view s)
{
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

[[noreturn]] void RaiseInvalidFloat(std::string_view s)
{
    throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
}

}  // namespace

bool TryStrToInt64(std::string_view s, int64_t& value)
{
    bool negative, hex;
    uint64_t magnitude;
    if (!ParseInteger(s, negative, hex, magnitude))
        return false;
    // Decimal text must fit the signed range down to -2^63; hexadecimal may use all 64 bits and is
    // read as two's complement, so "$FFFFFFFFFFFFFFFF" gives -1.
    if (!hex && magnitude > (negative ? uint64_t(1) << 63 : uint64_t(INT64_MAX)))
        return false;
    value = int64_t(negative ? 0 - magnitude : magnitude);
    return true;
}

bool TryStrToInt(std::string_view s, int32_t& value)
{
    bool negative, hex;
    uint64_t magnitude;
    if (!ParseInteger(s, negative, hex, magnitude))
        return false;
    // Hexadecimal allows 32 bits, decimal -2^31..2^31-1; "$FFFFFFFF" becomes -1, and the negation
    // on 32 unsigned bits turns "-$80000000" into -2147483648.
    if (magnitude > (hex ? uint64_t(UINT32_MAX) : negative ? uint64_t(1) << 31 : uint64_t(INT32_MAX)))
        return false;
    auto bits = uint32_t(magnitude);
    value = int32_t(negative ? 0 - bits : bits);
    return true;
}

int32_t StrToInt(std::string_view s)
{
    int32_t value;
    // Raises EConvertError naming the rejected text.
    if (!TryStrToInt(s, value))
        RaiseInvalidInteger(s);
    return value;
}

int64_t StrToInt64(std::string_view s)
{
    int64_t value;
    if (!TryStrToInt64(s, value))
        RaiseInvalidInteger(s);
    return value;
}

int32_t StrToIntDef(std::string_view s, int32_t def)
{
    int32_t value;
    return TryStrToInt(s, value) ? value : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def)
{
    int64_t value;
    return TryStrToInt64(s, value) ? value : def;
}

// ---------------------------------------------------------------------------
// Floating point

std::string FloatToStr(double value, const TFormatSettings& settings)
{
    std::string out;
    // General format at 15 significant digits with no minimum exponent digits: 1E20 prints "1E20"
    // and 0.1 prints "0.1".
    AppendFloat(out, Number{false, value, {}}, TFloatFormat::ffGeneral, kGeneralPrecision, 0, settings);
    return out;
}

std::string FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings)
{
    std::string out;
    AppendFloat(out, Number{false, value, {}}, format, precision, digits, settings);
    return out;
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings);
}

bool FloatToFixedDigits(double value, int decimals, TFixedDigits& digits)
{
    constexpr int kMostFixedDecimals = 400;
    // Up to 400 decimals may be asked for, but Digits keeps at most 18 significant digits, so
    // later decimals read as zeros.
    decimals = std::clamp(decimals, 0, kMostFixedDecimals);
    const FloatRec rec = Number{false, value, {}}.Digits(kDoublePrecision, decimals);
    // NaN and Inf give false and leave digits untouched.
    if (rec.special != FloatRec::Finite)
        return false;
    // A value rounded to nothing is not negative: -0.004 at 2 decimals gives Whole "0" and
    // Fraction "00".
    digits.Negative = rec.negative && rec.count > 0;
    digits.Whole.clear();
    AppendIntegerPart(digits.Whole, rec, 0);
    digits.Fraction.clear();
    // Fraction always has exactly decimals digits, zero-padded: 2.5 with 3 gives "500".
    for (int i = 0; i < decimals; ++i)
        digits.Fraction += rec.Digit(rec.exponent + i);
    return true;
}

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings)
{
    std::string out;
    AppendPattern(out, pattern, Number{false, value, {}}, settings);
    return out;
}

std::string FormatFloat(std::string_view pattern, double value)
{
    return FormatFloat(pattern, value, FormatSettings);
}

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

// Only spaces are trimmed, not tabs or other control characters.
std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The parts of a decimal number text: sign, digits around the separator, exponent.
struct DecimalText {
    // The fields are views into the parsed text and stay valid only as long as that text does.
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    bool hasExponent = false;
    bool negativeExponent = false;
    // The exponent's digits, without its sign.
    std::string_view expDigits;
};

size_t CountDigits(std::string_view s, size_t from)
{
    size_t i = from;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    return i - from;
}

// Accepts an optional sign, digits, the settings' separator with more digits and an exponent; ".5"
// and "5." pass, while ".", "1e" and any text left over fail.
bool SplitDecimal(std::string_view s, char decimalSep, DecimalText& t)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        t.negative = s[i++] == '-';
    size_t n = CountDigits(s, i);
    t.intDigits = s.substr(i, n);
    i += n;
    // Only the separator from the settings is recognised, so "1.5" fails when it is ','.
    if (i < s.size() && s[i] == decimalSep) {
        ++i;
        n = CountDigits(s, i);
        t.fracDigits = s.substr(i, n);
        i += n;
    }
    if (t.intDigits.empty() && t.fracDigits.empty())
        return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        t.hasExponent = true;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            t.negativeExponent = s[i++] == '-';
        n = CountDigits(s, i);
        if (n == 0)
            return false;
        t.expDigits = s.substr(i, n);
        i += n;
    }
    return i == s.size();
}

// A number without exponent whose digits, read as a whole number, stay within
// 2^53 and that has at most 22 decimals: the whole number and the power of ten
// are both exact doubles, so their quotient is the correctly rounded value,
// the one from_chars answers. False for every other number.
bool PlainDecimal(const DecimalText& t, double& value)
{
    // Every entry is exactly representable as a double, which the exactness argument above needs.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const size_t decimals = t.fracDigits.size();
    // At most 19 digits in all keeps whole within uint64 while it is built.
    if (t.hasExponent || t.intDigits.size() + decimals > 19 || decimals >= std::size(kPowersOfTen))
        return false;
    uint64_t whole = 0;
    for (char c : t.intDigits)
        whole = whole * 10 + static_cast<unsigned>(c - '0');
    for (char c : t.fracDigits)
        whole = whole * 10 + static_cast<unsigned>(c - '0');
    // E.g. "12.5" gives whole 125 divided by 10^1, exactly 12.5; beyond 2^53 the whole number
    // itself may not be exact.
    if (whole > uint64_t(1) << 53)
        return false;
    const double result = static_cast<double>(whole) / kPowersOfTen[decimals];
    value = t.negative ? -result : result;
    return true;
}

}  // namespace

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings)
{
    s = TrimBlanks(s);
    // NAN, INF, +INF and -INF match case-insensitively once the blanks are trimmed.
    if (EqualsNoCase(s, "NAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (EqualsNoCase(s, "INF") || EqualsNoCase(s, "+INF") || EqualsNoCase(s, "-INF")) {
        value = s[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    DecimalText t;
    if (!SplitDecimal(s, settings.DecimalSeparator, t))
        return false;
    if (PlainDecimal(t, value))
        return true;

    // from_chars wants '.', no '+' and reads the rest of the grammar as we do.
    // The text is never longer than s plus a decimal point.
    char shortText[64];
    std::string longText;
    char* text = shortText;
    // The stack buffer serves texts of up to 63 bytes; longer ones use the string.
    if (s.size() + 1 > sizeof shortText) {
        longText.resize(s.size() + 1);
        text = longText.data();
    }
    char* end = text;
    auto append = [&end](std::string_view part) {
        std::memcpy(end, part.data(), part.size());
        end += part.size();
    };
    // Rebuilt as digits, '.', digits and an 'e' exponent: "-1,5E+3" with ',' becomes "1.5e3", and
    // the sign is applied afterwards.
    append(t.intDigits);
    if (!t.fracDigits.empty()) {
        *end++ = '.';
        append(t.fracDigits);
    }
    if (t.hasExponent) {
        append(t.negativeExponent ? "e-" : "e");
        append(t.expDigits);
    }
    double result = 0;
    auto [ptr, ec] = std::from_chars(text, end, result);
    // Example: "1e400" has one integer digit, magnitude 1 + 400, and fails; "1e-400" gives 1 - 400
    // and reads as 0, and "0.005e-400" counts its two leading fraction zeros as -2.
    if (ec == std::errc::result_out_of_range) {
        // Overflow fails; underflow reads as zero. The magnitude decides which.
        size_t firstNonZero = t.intDigits.find_first_not_of('0');
        long magnitude;
        if (firstNonZero != std::string_view::npos) {
            magnitude = long(t.intDigits.size() - firstNonZero);
        } else {
            size_t f = t.fracDigits.find_first_not_of('0');
            // An all-zero mantissa gets a very low magnitude so it always counts as underflow.
            magnitude = f == std::string_view::npos ? -1000000 : -long(f);
        }
        long exponent = 0;
        for (char c : t.expDigits)
            exponent = std::min(exponent * 10 + (c - '0'), 100000000L);
        magnitude += t.negativeExponent ? -exponent : exponent;
        if (magnitude > 0)
            return false;
        result = 0;
    } else if (ec != std::errc() || ptr != end) {
        return false;
    }
    // The sign is applied last, so "-0" and an underflowing negative give -0.0.
    value = t.negative ? -result : result;
    return true;
}

bool TryStrToFloat(std::string_view s, double& value)
{
    return TryStrToFloat(s, value, FormatSettings);
}

double StrToFloat(std::string_view s, const TFormatSettings& settings)
{
    double value;
    if (!TryStrToFloat(s, value, settings))
        RaiseInvalidFloat(s);
    return value;
}

double StrToFloat(std::string_view s)
{
    return StrToFloat(s, FormatSettings);
}

double StrToFloatDef(std::string_view s, double def)
{
    double value;
    return TryStrToFloat(s, value) ? value : def;
}

// ---------------------------------------------------------------------------
// Currency

std::string CurrToStr(Currency value, const TFormatSettings& settings)
{
    // General format at 19 digits shows every digit of the Currency, trailing zeros dropped: 1.5
    // prints "1.5".
    return CurrToStrF(value, TFloatFormat::ffGeneral, 0, settings);
}

std::string CurrToStr(Currency value)
{
    return CurrToStr(value, FormatSettings);
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings)
{
    std::string out;
    Number n;
    n.isCurrency = true;
    n.curr = value;
    AppendFloat(out, n, format, kCurrencyPrecision, digits, settings);
    return out;
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToStrF(value, format, digits, FormatSettings);
}

std::string FormatCurr(std::string_view pattern, Currency value, const TFormatSettings& settings)
{
    std::string out;
    Number n;
    n.isCurrency = true;
    n.curr = value;
    AppendPattern(out, pattern, n, settings);
    return out;
}

std::string FormatCurr(std::string_view pattern, Currency value)
{
    return FormatCurr(pattern, value, FormatSettings);
}

bool TryStrToCurr(std::string_view s, Currency& value, const TFormatSettings& settings)
{
    // Unlike TryStrToFloat, NAN and INF are not accepted.
    DecimalText t;
    if (!SplitDecimal(TrimBlanks(s), settings.DecimalSeparator, t))
        return false;
    // All digits of the number, and the power of ten of the last one.
    std::string digits(t.intDigits);
    digits.append(t.fracDigits);
    // scale is the power of ten of the last digit: "12.345678" gives digits "12345678" and scale
    // -6, and an exponent shifts it, so "5E2" gives scale 2.
    long scale = -long(t.fracDigits.size());
    long exponent = 0;
    for (char c : t.expDigits)
        exponent = std::min(exponent * 10 + (c - '0'), 100000000L);
    scale += t.negativeExponent ? -exponent : exponent;

    size_t firstNonZero = digits.find_first_not_of('0');
    // Any all-zero text, such as "-0.000", is zero.
    if (firstNonZero == std::string::npos) {
        value = Currency();
        return true;
    }
    // Leading zeros are dropped so the length test below counts significant digits only.
    digits.erase(0, firstNonZero);
    // Shift to ten-thousandths: keep the digits down to 10^-4, round the rest.
    long shift = scale + 4;  // power of ten of the last digit, in ten-thousandths
    // digits.size() + shift is the length of the result in ten-thousandths; more than 19 digits
    // cannot fit an Int64 and fail early, while 19 may still exceed the limit checked below.
    if (long(digits.size()) + shift > 19)
        return false;
    std::string kept;
    char firstDropped = '0';
    bool restNonZero = false;
    // A last digit at or above 10^-4 gets zeros appended: "5E2" gives digits "5", shift 6, kept
    // "5000000", that is 500.0000.
    if (shift >= 0) {
        kept = digits + std::string(size_t(shift), '0');
    } else {
        // Otherwise -shift digits are dropped: for "12.345678" shift is -2, keep 6, kept "123456"
        // and the first dropped digit '7'.
        long keep = long(digits.size()) + shift;
        if (keep > 0)
            kept = digits.substr(0, size_t(keep));
        if (keep >= 0) {
            firstDropped = digits[size_t(keep)];
            restNonZero = digits.find_first_not_of('0', size_t(keep) + 1) != std::string::npos;
        } else {
            // Every digit lies at 10^-6 or below, so the value is under half a ten-thousandth;
            // firstDropped stays '0' and nothing rounds up.
            restNonZero = true;  // below half a ten-thousandth
        }
    }
    uint64_t magnitude = 0;
    if (!kept.empty() && std::from_chars(kept.data(), kept.data() + kept.size(), magnitude).ec != std::errc())
        return false;
    // Half to even: "0.00015" keeps "1" and drops an exact '5', odd, so it becomes 0.0002;
    // "0.00025" stays 0.0002; a dropped '5' with any non-zero digit after it always rounds up.
    bool odd = magnitude % 2 == 1;
    if (firstDropped > '5' || (firstDropped == '5' && (restNonZero || odd)))
        ++magnitude;
    // The negative limit is one larger, so -922337203685477.5808 is accepted.
    uint64_t limit = t.negative ? uint64_t(1) << 63 : uint64_t(INT64_MAX);
    if (magnitude > limit)
        return false;
    value = Currency::FromRaw(int64_t(t.negative ? 0 - magnitude : magnitude));
    return true;
}

bool TryStrToCurr(std::string_view s, Currency& value)
{
    return TryStrToCurr(s, value, FormatSettings);
}

Currency StrToCurr(std::string_view s)
{
    Currency value;
    // Raises the floating point message, not the integer one.
    if (!TryStrToCurr(s, value))
        RaiseInvalidFloat(s);
    return value;
}

Currency StrToCurrDef(std::string_view s, Currency def)
{
    Currency value;
    return TryStrToCurr(s, value) ? value : def;
}

// ---------------------------------------------------------------------------
// Strings

std::string TrimLeft(std::string_view s)
{
    size_t i = 0;
    // Bytes up to ' ' count as blanks: spaces, tabs, line breaks and other control characters;
    // bytes from 0x80 up do not.
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ')
        --n;
    return std::string(s.substr(0, n));
}

std::string AdjustLineBreaks(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Each CR, LF or CR LF becomes one CR LF, while LF followed by CR counts as two breaks.
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            continue;
        }
        out += c;
    }
    return out;
}

std::string Trim(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    size_t n = s.size();
    // n stops at i, so an all-blank string gives an empty result without the ends crossing.
    while (n > i && static_cast<unsigned char>(s[n - 1]) <= ' ')
        --n;
    return std::string(s.substr(i, n - i));
}

namespace {

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Case pairs among the two-byte UTF-8 code points (U+0080..U+07FF); a letter
// whose partner has another byte length (dotless i, long s, sharp s) stays.
uint32_t UpperCodePoint(uint32_t cp)
{
    // Whole ranges move by a fixed offset to their partners; the points excluded from a range are
    // handled separately below or stay unchanged.
    if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) || (cp >= 0x3B1 && cp <= 0x3CB && cp != 0x3C2) ||
        (cp >= 0x430 && cp <= 0x44F))
        return cp - 0x20;
    if (cp == 0xFF)
        return 0x178;
    if (cp == 0x3C2)
        return 0x3A3;
    if (cp == 0x3AC)
        return 0x386;
    if (cp >= 0x3AD && cp <= 0x3AF)
        return cp - 0x25;
    if (cp == 0x3CC)
        return 0x38C;
    if (cp == 0x3CD || cp == 0x3CE)
        return cp - 0x3F;
    if (cp >= 0x450 && cp <= 0x45F)
        return cp - 0x50;
    // In these ranges the pairs alternate with the upper case even, so odd code points step down
    // by one.
    if ((cp >= 0x101 && cp <= 0x12F) || (cp >= 0x133 && cp <= 0x137) || (cp >= 0x14B && cp <= 0x177))
        return cp % 2 == 1 ? cp - 1 : cp;
    // Here the pairing is shifted, upper case odd and lower case even, so even code points step
    // down by one.
    if ((cp >= 0x13A && cp <= 0x148) || (cp >= 0x17A && cp <= 0x17E))
        return cp % 2 == 0 ? cp - 1 : cp;
    return cp;
}

uint32_t LowerCodePoint(uint32_t cp)
{
    // The mirror of UpperCodePoint: whole ranges move up by a fixed offset, with the excluded
    // points handled separately or left unchanged.
    if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) ||
        (cp >= 0x410 && cp <= 0x42F))
        return cp + 0x20;
    if (cp == 0x178)
        return 0xFF;
    if (cp == 0x386)
        return 0x3AC;
    if (cp >= 0x388 && cp <= 0x38A)
        return cp + 0x25;
    if (cp == 0x38C)
        return 0x3CC;
    if (cp == 0x38E || cp == 0x38F)
        return cp + 0x3F;
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 0x50;
    // Alternating pairs with the upper case even: even code points step up by one.
    if ((cp >= 0x100 && cp <= 0x12E) || (cp >= 0x132 && cp <= 0x136) || (cp >= 0x14A && cp <= 0x176))
        return cp % 2 == 0 ? cp + 1 : cp;
    // Shifted pairs with the upper case odd: odd code points step up by one.
    if ((cp >= 0x139 && cp <= 0x147) || (cp >= 0x179 && cp <= 0x17D))
        return cp % 2 == 1 ? cp + 1 : cp;
    return cp;
}

// Both case maps return code points within U+0080..U+07FF, so each two-byte sequence is rewritten
// in place and the byte length never changes.
std::string MapCase(std::string_view s, char (*ascii)(char), uint32_t (*map)(uint32_t))
{
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (b < 0x80) {
            out[i] = ascii(out[i]);
            continue;
        }
        // Only lead bytes 0xC2..0xDF followed by a continuation byte are decoded; bytes of longer
        // sequences and malformed bytes are copied unchanged.
        if (b < 0xC2 || b > 0xDF || i + 1 >= out.size())
            continue;
        auto b2 = static_cast<unsigned char>(out[i + 1]);
        if ((b2 & 0xC0) != 0x80)
            continue;
        // Joins 5 bits of the lead byte with 6 of the continuation byte, and the next two lines
        // split the mapped code point the same way.
        uint32_t cp = map((uint32_t(b & 0x1F) << 6) | (b2 & 0x3F));
        out[i] = char(0xC0 | (cp >> 6));
        out[i + 1] = char(0x80 | (cp & 0x3F));
        ++i;
    }
    return out;
}

}  // namespace

std::string UpperCase(std::string_view s)
{
    // ASCII letters only; every byte from 0x80 up is kept as it is.
    std::string out(s);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

std::string LowerCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

std::string AnsiUpperCase(std::string_view s)
{
    return MapCase(s, AsciiUpper, UpperCodePoint);
}

std::string AnsiLowerCase(std::string_view s)
{
    return MapCase(s, AsciiLower, LowerCodePoint);
}

int CompareStr(std::string_view a, std::string_view b)
{
    // Bytes compare as unsigned values, so 0x80 and up sort after ASCII; when one string is a
    // prefix of the other the shorter is smaller, with -1 or 1 rather than a difference.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareText(std::string_view a, std::string_view b)
{
    // Folding to upper case makes the six characters between 'Z' and 'a' sort after every letter:
    // "_" is greater than "a" here.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb)
            return int(ca) - int(cb);
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SameText(std::string_view a, std::string_view b)
{
    // The length test settles strings of different size without comparing them.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
    // Folds to lower case, two-byte letters included, then compares bytes; folding down makes "_"
    // sort before "a", the reverse of CompareText.
    return CompareStr(AnsiLowerCase(a), AnsiLowerCase(b));
}

bool AnsiSameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

// Wraps s in quote and doubles each quote inside it: "it's" with a single quote gives "'it''s'".
std::string AnsiQuotedStr(std::string_view s, char quote)
{
    std::string out;
    out.reserve(s.size() + 2);
    out += quote;
    for (char c : s) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

std::string QuotedStr(std::string_view s)
{
    return AnsiQuotedStr(s, '\'');
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags)
{
    // An empty pattern matches nothing, and s comes back unchanged.
    if (oldPattern.empty())
        return std::string(s);
    // Case folding keeps byte lengths, so positions in the folded text are
    // positions in s.
    std::string foldedText;
    std::string foldedPattern;
    std::string_view text = s;
    std::string_view pattern = oldPattern;
    if (flags & rfIgnoreCase) {
        foldedText = AnsiUpperCase(s);
        foldedPattern = AnsiUpperCase(oldPattern);
        text = foldedText;
        pattern = foldedPattern;
    }
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    while (true) {
        // Matches are found left to right without overlap and the search resumes after each one,
        // so inserted text is never searched: replacing "aa" in "aaa" with rfReplaceAll makes one
        // replacement.
        size_t at = text.find(pattern, from);
        if (at == std::string_view::npos)
            break;
        // Text is copied from s, not from the folded copy, so s keeps its own case outside the
        // matches.
        out.append(s.substr(from, at - from));
        out.append(newPattern);
        from = at + pattern.size();
        if (!(flags & rfReplaceAll))
            break;
    }
    out.append(s.substr(from));
    return out;
}

}  // namespace rtl
