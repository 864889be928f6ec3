/*
 * Implements the exact-decimal routines, the database error helpers and the Variant conversions
 * declared in DbCommon.h. Decimal text first goes through ParseDecimalText, which splits a number
 * into its significant digits and a count of decimals. TryTextToDecimal then scales, rounds and
 * range-checks those digits, and FloatToDecimal and Variant::AsDecimal both reuse that path.
 * Rescaling and comparison widen to 128-bit integers, so multiplying by a power of ten cannot
 * overflow. Each Variant::As method switches on the held kind and raises EConvertError through
 * CastError where a kind or a text does not convert.
 */
#include "DbCommon.h"

#include "ClassBuilder.h"
#include "Component.h"
#include "DateUtils.h"
#include "SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace db {

RTL_IMPLEMENT_CLASS(EDatabaseError, rtl::Exception)

std::string StringTruncationText(size_t Expected, size_t Actual)
{
    return "arithmetic exception, numeric overflow, or string truncation\nstring right truncation\nexpected length " +
           std::to_string(Expected) + ", actual " + std::to_string(Actual);
}

// ---------------------------------------------------------------- decimals

namespace {

// kPowersOfTen[n] is 10^n for every valid scale n (0..18), and 10^18 is also the largest power of
// ten an int64_t holds.
constexpr int64_t kPowersOfTen[TDecimal::MaxScale + 1] = {
    1,
    10,
    100,
    1000,
    10000,
    100000,
    1000000,
    10000000,
    100000000,
    1000000000,
    10000000000,
    100000000000,
    1000000000000,
    10000000000000,
    100000000000000,
    1000000000000000,
    10000000000000000,
    100000000000000000,
    1000000000000000000,
};

bool ValidScale(int32_t scale)
{
    return scale >= 0 && scale <= TDecimal::MaxScale;
}

// Gives the absolute value as unsigned. 0 - x in uint64_t wraps, so INT64_MIN gives
// 9223372036854775808 instead of overflowing as -x would.
uint64_t Magnitude(int64_t value)
{
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The digits of a number: Digits * 10^-Decimals, without leading zeros.
struct DecimalText {
    bool negative = false;
    // Holds the significant digits only, with leading zeros dropped: "007.50" gives "750" with
    // decimals 2. It is empty for zero.
    std::string digits;
    // The digits after the separator minus the exponent. It is negative when an exponent moves the
    // point right: "15E3" gives digits "15" and decimals -3.
    int64_t decimals = 0;
};

bool ParseDecimalText(std::string_view text, char separator, DecimalText& result)
{
    // Every byte up to the space, control characters included, counts as a blank at either end.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        result.negative = text[i++] == '-';
    bool anyDigit = false;
    bool fraction = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros are skipped but still counted in decimals when they are in the
            // fraction, so "0.05" keeps its place value as digits "5" with decimals 2.
            if (!result.digits.empty() || c != '0')
                result.digits += c;
            result.decimals += fraction ? 1 : 0;
        } else if (c == separator && !fraction) {
            // Only the first separator starts the fraction. A second one ends the digit loop, and
            // since it is not at the end of the text the parse fails.
            fraction = true;
        } else {
            break;
        }
    }
    // A sign or a separator alone, or an empty text, is no number.
    if (!anyDigit)
        return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negativeExponent = text[i++] == '-';
        // An exponent marker must be followed by something, so "1E" and "1E-" fail. "1Ex" reaches
        // the final check with i short of the end and fails there.
        if (i >= text.size())
            return false;
        int64_t exponent = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 100000);
        result.decimals += negativeExponent ? exponent : -exponent;
    }
    // Any text after the number or its exponent makes the whole parse fail.
    return i == text.size();
}

// Multiplies Magnitude by ten Count times; false beyond Limit.
bool ShiftLeft(unsigned __int128& magnitude, int64_t count, unsigned __int128 limit)
{
    // The loop stops at once for zero, so a huge count from a large exponent costs nothing when
    // there is nothing to shift. Any non-zero magnitude passes the limit within about nineteen
    // steps.
    for (int64_t k = 0; k < count && magnitude != 0; ++k) {
        magnitude *= 10;
        if (magnitude > limit)
            return false;
    }
    return true;
}

}  // namespace

void CheckDecimal(TDecimal Value)
{
    if (!ValidScale(Value.Scale))
        throw rtl::EConvertError("Invalid decimal scale " + std::to_string(Value.Scale) + " (0 to 18)");
}

std::string DecimalToStr(TDecimal Value)
{
    return DecimalToStr(Value, rtl::FormatSettings);
}

std::string DecimalToStr(TDecimal Value, const rtl::TFormatSettings& Settings)
{
    CheckDecimal(Value);
    auto scale = static_cast<size_t>(Value.Scale);
    std::string digits = std::to_string(Magnitude(Value.Value));
    // Left-pads with zeros to at least scale + 1 digits, so there is always an integer part. For
    // example {5, 3} gives "0005", which splits into "0" and "005" and prints as "0.005".
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    std::string fraction = digits.substr(digits.size() - scale);
    // Trailing zeros of the fraction are dropped, and the separator goes with them when nothing is
    // left: {1500, 2} prints "15".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // The sign comes from the stored value, so a zero never prints as "-0".
    std::string text = Value.Value < 0 ? "-" : "";
    text += digits.substr(0, digits.size() - scale);
    if (!fraction.empty())
        text += Settings.DecimalSeparator + fraction;
    return text;
}

bool TryTextToDecimal(std::string_view Text, char Separator, int32_t Scale, TDecimal& Result)
{
    DecimalText parsed;
    // An unparsable text, or a Scale other than -1 or 0..18, fails before any digit is used.
    if (!ParseDecimalText(Text, Separator, parsed) || (Scale != -1 && !ValidScale(Scale)))
        return false;
    std::string& digits = parsed.digits;
    if (Scale == -1) {
        // The text's own decimals, without the zeros that end its fraction.
        while (parsed.decimals > 0 && !digits.empty() && digits.back() == '0') {
            digits.pop_back();
            --parsed.decimals;
        }
        // Zero ("0.000") has no digits, and its scale becomes 0.
        if (digits.empty())
            parsed.decimals = 0;
        // A negative count means scale 0 with zeros to append: "1.5E3" gives digits "15", decimals
        // -2, scale 0 and so value 1500.
        Scale = static_cast<int32_t>(std::max<int64_t>(parsed.decimals, 0));
        // More than 18 decimals, as in "1E-19", cannot be kept exactly, so the text fails instead
        // of being rounded.
        if (!ValidScale(Scale))
            return false;
    }
    // The limit is one higher for negatives so that INT64_MIN, whose magnitude is INT64_MAX + 1,
    // can be read.
    unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (parsed.negative ? 1 : 0);
    int64_t shift = Scale - parsed.decimals;  // > 0: zeros to append; < 0: digits to drop
    auto size = static_cast<int64_t>(digits.size());
    // The number of digits kept before rounding. When every digit lies below the target scale,
    // none is kept.
    int64_t keep = shift >= 0 ? size : std::max<int64_t>(size + shift, 0);
    unsigned __int128 magnitude = 0;
    for (int64_t k = 0; k < keep; ++k) {
        // The limit is checked after each digit, so the 128-bit accumulator stays within ten times
        // the limit plus nine and never overflows.
        magnitude = magnitude * 10 + static_cast<unsigned>(digits[static_cast<size_t>(k)] - '0');
        if (magnitude > limit)
            return false;
    }
    // Rounds half away from zero, with the first dropped digit deciding on the magnitude: "2.345"
    // at scale 2 gives 235 and "-2.345" gives -235. When size + shift is below zero, even that
    // digit lies below the last kept place, so the value is 0: "0.004" at scale 1.
    if (shift < 0 && size + shift >= 0 && digits[static_cast<size_t>(keep)] >= '5' && ++magnitude > limit)
        return false;
    // With shift < 0 this loop does not run, so it only appends zeros: "1.5" at scale 3 gives
    // 1500.
    if (!ShiftLeft(magnitude, shift, limit))
        return false;
    auto bits = static_cast<uint64_t>(magnitude);
    // Negating in uint64_t and then converting gives INT64_MIN for a magnitude of 2^63.
    Result.Value = static_cast<int64_t>(parsed.negative ? 0 - bits : bits);
    Result.Scale = Scale;
    return true;
}

bool RescaleDecimal(TDecimal Value, int32_t Scale, TDecimal& Result)
{
    // Invalid scales give false here rather than EConvertError.
    if (!ValidScale(Scale) || !ValidScale(Value.Scale))
        return false;
    if (Scale >= Value.Scale) {
        // Widening is exact, and only the range check can fail: {1, 0} to scale 18 fits, but {10,
        // 0} to scale 18 does not.
        __int128 scaled = static_cast<__int128>(Value.Value) * kPowersOfTen[Scale - Value.Scale];
        if (scaled > INT64_MAX || scaled < INT64_MIN)
            return false;
        Result = {static_cast<int64_t>(scaled), Scale};
        return true;
    }
    // Narrowing truncates toward zero and then rounds. It cannot leave the 64-bit range, because
    // the quotient is at most a tenth of the input.
    int64_t factor = kPowersOfTen[Value.Scale - Scale];
    int64_t q = Value.Value / factor;
    int64_t r = Value.Value % factor;
    // factor - factor / 2 is half the factor rounded up. With factor 100 (scale 3 to scale 1),
    // 1250 gives 12 remainder 50 and rounds to 13, and -1250 rounds to -13.
    if (Magnitude(r) >= static_cast<uint64_t>(factor - factor / 2))  // half or more: away from zero
        q += Value.Value < 0 ? -1 : 1;
    Result = {q, Scale};
    return true;
}

int CompareDecimals(TDecimal A, TDecimal B)
{
    CheckDecimal(A);
    CheckDecimal(B);
    // Both values are scaled to the larger scale in 128 bits, at most about 9.2e18 times 1e18, so
    // the comparison is exact. {15, 1} and {150, 2} compare equal.
    int32_t scale = std::max(A.Scale, B.Scale);
    __int128 a = static_cast<__int128>(A.Value) * kPowersOfTen[scale - A.Scale];
    __int128 b = static_cast<__int128>(B.Value) * kPowersOfTen[scale - B.Scale];
    return a < b ? -1 : a > b ? 1 : 0;
}

double DecimalToFloat(TDecimal Value)
{
    CheckDecimal(Value);
    // The text "<digits>e-<scale>" read back is the nearest double.
    std::string text = std::to_string(Value.Value) + "e-" + std::to_string(Value.Scale);
    double result = 0;
    // from_chars reads the leading minus and the exponent: {-12345, 2} becomes "-12345e-2", that
    // is -123.45.
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

bool FloatToDecimal(double Value, int32_t Scale, TDecimal& Result)
{
    if (!std::isfinite(Value))
        return false;
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back as the same double. For
    // example, 0.1 gives "0.1" and 1e20 gives "1e+20", whose exponent TryTextToDecimal reads.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, Value).ptr;
    // With Scale -1, 1e20 fails because it is beyond 64 bits, and 1e-19 fails because it needs
    // more than 18 decimals.
    return TryTextToDecimal(std::string_view(buffer, static_cast<size_t>(end - buffer)), '.', Scale, Result);
}

void DatabaseError(const std::string& Message, const rtl::TComponent* Component)
{
    // A null or unnamed component gives the bare message.
    if (Component && !Component->Name().empty())
        throw EDatabaseError(Component->Name() + ": " + Message);
    throw EDatabaseError(Message);
}

const char* FieldTypeName(TFieldType Type)
{
    // The array is indexed by ordinal, so its order must follow TFieldType from ftUnknown to
    // ftLargeint.
    static const char* const names[] = {
        "ftUnknown", "ftString",    "ftSmallint", "ftInteger",   "ftWord",       "ftBoolean",    "ftFloat",
        "ftCurrency", "ftBCD",      "ftDate",     "ftTime",      "ftDateTime",   "ftBytes",      "ftVarBytes",
        "ftAutoInc", "ftBlob",      "ftMemo",     "ftGraphic",   "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint",
    };
    // ftFMTBcd lies outside the array. Any other ordinal past its end reads as "ftUnknown".
    if (Type == TFieldType::ftFMTBcd)
        return "ftFMTBcd";
    auto index = static_cast<size_t>(Type);
    return index < std::size(names) ? names[index] : "ftUnknown";
}

namespace {

// Gives the type names used in conversion errors, such as "Int64" for Integer and "Date" for
// DateTime.
const char* KindName(TVarKind kind)
{
    switch (kind) {
    case TVarKind::Null:
        return "Null";
    case TVarKind::Integer:
        return "Int64";
    case TVarKind::Float:
        return "Double";
    case TVarKind::Boolean:
        return "Boolean";
    case TVarKind::String:
        return "String";
    case TVarKind::Currency:
        return "Currency";
    case TVarKind::DateTime:
        return "Date";
    case TVarKind::Decimal:
        return "FMTBcd";
    }
    return "Unknown";
}

[[noreturn]] void CastError(TVarKind from, TVarKind to)
{
    throw rtl::EConvertError(std::string("Could not convert variant of type (") + KindName(from) +
                             ") into type (" + KindName(to) + ")");
}

// Rounds half to even, as the original's Round does.
int64_t RoundEven(double value, TVarKind from)
{
    // nearbyint rounds in the current rounding mode, which is half to even by default: 2.5 gives 2
    // and 3.5 gives 4.
    double r = std::nearbyint(value);
    // The range test is written negated so that NaN, which fails every comparison, also raises.
    // 2^63 itself is excluded because it does not fit in int64_t.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        CastError(from, TVarKind::Integer);
    return static_cast<int64_t>(r);
}

// Raw / Factor rounded half to even.
int64_t RoundEven(int64_t raw, int64_t factor)
{
    // Uses truncating division, then compares twice the remainder's magnitude with the factor.
    // With factor 10000, 25000 gives 2 (a tie, kept even), 35000 gives 4 and -25000 gives -2. The
    // doubling cannot overflow, since the remainder stays below the factor, which is at most
    // 10^18.
    int64_t q = raw / factor;
    int64_t r = raw % factor;
    int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > factor || (twice == factor && (q % 2) != 0))
        q += raw < 0 ? -1 : 1;
    return q;
}

}  // namespace

int64_t Variant::AsInt64() const
{
    switch (Kind()) {
    case TVarKind::Null:
        return 0;
    case TVarKind::Integer:
        return std::get<int64_t>(v_);
    case TVarKind::Float:
        return RoundEven(std::get<double>(v_), TVarKind::Float);
    case TVarKind::Boolean:
        return std::get<bool>(v_) ? 1 : 0;
    case TVarKind::String: {
        const std::string& s = std::get<std::string>(v_);
        int64_t i = 0;
        // Integer text is tried first so that values beyond a double's exact range stay exact.
        // "2.5" falls through to the float reading and gives 2.
        if (rtl::TryStrToInt64(s, i))
            return i;
        double d = 0;
        if (rtl::TryStrToFloat(s, d))
            return RoundEven(d, TVarKind::String);
        CastError(TVarKind::String, TVarKind::Integer);
    }
    case TVarKind::Currency:
        // The raw value is divided by rtl::Currency::Scale, with ties going to even.
        return RoundEven(std::get<rtl::Currency>(v_).Raw(), rtl::Currency::Scale);
    case TVarKind::DateTime:
        return RoundEven(std::get<DateTimeValue>(v_).value, TVarKind::DateTime);
    case TVarKind::Decimal: {
        TDecimal d = std::get<TDecimal>(v_);
        // The scale can index kPowersOfTen because Variant's TDecimal constructor checks it.
        return RoundEven(d.Value, kPowersOfTen[d.Scale]);
    }
    }
    return 0;
}

double Variant::AsFloat() const
{
    switch (Kind()) {
    case TVarKind::Null:
        return 0;
    case TVarKind::Integer:
        return static_cast<double>(std::get<int64_t>(v_));
    case TVarKind::Float:
        return std::get<double>(v_);
    case TVarKind::Boolean:
        return std::get<bool>(v_) ? 1 : 0;
    case TVarKind::String: {
        double d = 0;
        if (!rtl::TryStrToFloat(std::get<std::string>(v_), d))
            CastError(TVarKind::String, TVarKind::Float);
        return d;
    }
    case TVarKind::Currency:
        return std::get<rtl::Currency>(v_).ToDouble();
    case TVarKind::DateTime:
        return std::get<DateTimeValue>(v_).value;
    case TVarKind::Decimal:
        return DecimalToFloat(std::get<TDecimal>(v_));
    }
    return 0;
}

bool Variant::AsBoolean() const
{
    switch (Kind()) {
    case TVarKind::Null:
        return false;
    case TVarKind::Integer:
        return std::get<int64_t>(v_) != 0;
    case TVarKind::Float:
        return std::get<double>(v_) != 0;
    case TVarKind::Boolean:
        return std::get<bool>(v_);
    case TVarKind::String: {
        const std::string& s = std::get<std::string>(v_);
        // The Boolean words are tried before numbers, compared with SameText. Numeric text
        // converts by being non-zero, so "0.0" is false and "2" is true.
        if (rtl::SameText(s, "True"))
            return true;
        if (rtl::SameText(s, "False"))
            return false;
        double d = 0;
        if (rtl::TryStrToFloat(s, d))
            return d != 0;
        CastError(TVarKind::String, TVarKind::Boolean);
    }
    case TVarKind::Currency:
        return std::get<rtl::Currency>(v_).Raw() != 0;
    case TVarKind::DateTime:
        return std::get<DateTimeValue>(v_).value != 0;
    case TVarKind::Decimal:
        return std::get<TDecimal>(v_).Value != 0;
    }
    return false;
}

std::string Variant::AsString() const
{
    switch (Kind()) {
    case TVarKind::Null:
        return "";
    case TVarKind::Integer:
        return rtl::IntToStr(std::get<int64_t>(v_));
    case TVarKind::Float:
        return rtl::FloatToStr(std::get<double>(v_));
    case TVarKind::Boolean:
        return std::get<bool>(v_) ? "True" : "False";
    case TVarKind::String:
        return std::get<std::string>(v_);
    case TVarKind::Currency:
        return rtl::CurrToStr(std::get<rtl::Currency>(v_));
    case TVarKind::DateTime:
        return rtl::DateTimeToStr(std::get<DateTimeValue>(v_).value);
    case TVarKind::Decimal:
        return DecimalToStr(std::get<TDecimal>(v_));
    }
    return "";
}

rtl::Currency Variant::AsCurrency() const
{
    switch (Kind()) {
    case TVarKind::Null:
        return {};
    case TVarKind::Integer:
        return rtl::Currency::FromInt(std::get<int64_t>(v_));
    case TVarKind::Float:
        return rtl::Currency::FromDouble(std::get<double>(v_));
    case TVarKind::Boolean:
        return rtl::Currency::FromInt(std::get<bool>(v_) ? 1 : 0);
    case TVarKind::String: {
        rtl::Currency c;
        if (!rtl::TryStrToCurr(std::get<std::string>(v_), c))
            CastError(TVarKind::String, TVarKind::Currency);
        return c;
    }
    case TVarKind::Currency:
        return std::get<rtl::Currency>(v_);
    case TVarKind::DateTime:
        return rtl::Currency::FromDouble(std::get<DateTimeValue>(v_).value);
    case TVarKind::Decimal: {
        TDecimal d;
        // The decimal is read at four decimals, the scale AsDecimal gives a Currency, rounding
        // half away from zero. A value that no longer fits in 64 bits at that scale raises.
        if (!RescaleDecimal(std::get<TDecimal>(v_), 4, d))
            CastError(TVarKind::Decimal, TVarKind::Currency);
        return rtl::Currency::FromRaw(d.Value);
    }
    }
    return {};
}

TDateTime Variant::AsDateTime() const
{
    switch (Kind()) {
    case TVarKind::Null:
        return 0;
    case TVarKind::Integer:
        // An integer is read as a count of days.
        return static_cast<double>(std::get<int64_t>(v_));
    case TVarKind::Float:
        return std::get<double>(v_);
    case TVarKind::Boolean:
        // Booleans have no date reading and always raise.
        CastError(TVarKind::Boolean, TVarKind::DateTime);
    case TVarKind::String:
        return rtl::StrToDateTime(std::get<std::string>(v_));
    case TVarKind::Currency:
        return std::get<rtl::Currency>(v_).ToDouble();
    case TVarKind::DateTime:
        return std::get<DateTimeValue>(v_).value;
    case TVarKind::Decimal:
        return DecimalToFloat(std::get<TDecimal>(v_));
    }
    return 0;
}

TDecimal Variant::AsDecimal() const
{
    TDecimal d;
    switch (Kind()) {
    case TVarKind::Null:
        // Null gives zero at scale 0.
        return d;
    case TVarKind::Integer:
        return {std::get<int64_t>(v_), 0};
    case TVarKind::Boolean:
        return {std::get<bool>(v_) ? 1 : 0, 0};
    case TVarKind::Currency:
        return {std::get<rtl::Currency>(v_).Raw(), 4};
    case TVarKind::Decimal:
        return std::get<TDecimal>(v_);
    case TVarKind::Float:
    case TVarKind::DateTime:
        // A double goes through its shortest text, so 0.1 becomes {1, 1} rather than the long
        // expansion of its binary value. NaN, infinities, values beyond 64 bits and those needing
        // more than 18 decimals raise.
        if (!FloatToDecimal(AsFloat(), -1, d))
            CastError(Kind(), TVarKind::Decimal);
        return d;
    case TVarKind::String:
        // The text is read with the process-wide decimal separator and keeps its own decimals:
        // "1.50" gives {15, 1}.
        if (!TryTextToDecimal(std::get<std::string>(v_), rtl::FormatSettings.DecimalSeparator, -1, d))
            CastError(TVarKind::String, TVarKind::Decimal);
        return d;
    }
    return d;
}

}  // namespace db
