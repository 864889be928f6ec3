// Delphi-compatible text routines: the process-wide format settings, Format,
// integer and floating-point conversions, FormatFloat and the small string
// helpers (trimming, case, comparison, quoting, replacing).
//
// Every routine reads the separators, names and patterns from a TFormatSettings:
// the process-wide FormatSettings unless an overload takes one explicitly. None
// of them reads the C locale: digits come from std::to_chars/from_chars and our
// own code, so a program may switch FormatSettings at run time (the payroll
// library does) without touching Qt or any other library. FormatSettings is a
// plain global, like the original's: read and written from one thread.
//
// Floating-point text, as the original platform makes it (payroll amounts go
// through these routines into grids, reports and SQL and must match the
// original to the cent): a double first becomes 18 significant decimal digits
// (its exact binary value rounded to 18 digits, ties to even: the x87
// conversion), and those digits are rounded once, half away from zero, at the
// position the format asks for: Precision significant digits for the general
// and scientific formats, min(exponent + decimals, Precision) for the fixed,
// number and currency formats, the pattern's decimals for FormatFloat. There is
// no intermediate rounding at 15 or 17 digits:
//   FloatToStrF(2.675, ffFixed, 15, 2) is "2.67" (2.67499999999999982);
//   FormatFloat("0.00", 1.115) is "1.11" (1.11499999999999999).
// A value with no non-zero digit left after rounding is zero: it loses its sign
// and FormatFloat takes the pattern's zero section. Precision is clamped to
// 2..18; the general format writes values below 1E-4 in scientific form.
// Currency values keep their exact digits and round half to even (the FPU's
// default mode): FormatCurr("0.00", 12.345) is "12.34".
#pragma once

#include "Currency.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace rtl {

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    std::string CurrencyString = "$";
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    uint8_t CurrencyFormat = 0;
    // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-",
    // 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
    uint8_t NegCurrFormat = 0;
    uint8_t CurrencyDecimals = 2;
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "M/d/yyyy";
    std::string LongDateFormat = "dddd, MMMM d, yyyy";
    std::string ShortTimeFormat = "h:mm AMPM";
    std::string LongTimeFormat = "h:mm:ss AMPM";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    // Sunday first, as DayOfWeek counts.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // Two-digit years read by StrToDate fall within this many years before the
    // current year and (100 - this) years after it.
    uint16_t TwoDigitYearCenturyWindow = 50;
};

// The process-wide settings; starts with the English (US) defaults above.
extern TFormatSettings FormatSettings;

// ---------------------------------------------------------------------------
// Format

// One argument of Format: what the original's "array of const" holds. Strings
// are viewed, not copied: an argument list lives only for the call it is made for.
class FormatArg {
public:
    enum class Kind : uint8_t { Int32, Int64, UInt64, Float, Curr, String, Char, Pointer };

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T value)
    {
        if constexpr (std::is_signed_v<T>) {
            kind_ = sizeof(T) <= 4 ? Kind::Int32 : Kind::Int64;
            i_ = value;
        } else if constexpr (sizeof(T) < 4) {
            kind_ = Kind::Int32;
            i_ = value;
        } else if constexpr (sizeof(T) == 4) {
            kind_ = Kind::Int64;  // an unsigned 32-bit value keeps its magnitude
            i_ = value;
        } else {
            kind_ = Kind::UInt64;
            u_ = value;
        }
    }
    FormatArg(bool) = delete;  // the original rejects Booleans; say so at compile time
    FormatArg(double value) : kind_(Kind::Float), d_(value) {}
    FormatArg(float value) : kind_(Kind::Float), d_(value) {}
    FormatArg(Currency value) : kind_(Kind::Curr), i_(value.Raw()) {}
    FormatArg(char value) : kind_(Kind::Char), c_(value) {}
    FormatArg(const std::string& value) : kind_(Kind::String), s_(value) {}
    FormatArg(std::string_view value) : kind_(Kind::String), s_(value) {}
    FormatArg(const char* value) : kind_(Kind::String), s_(value ? std::string_view(value) : std::string_view()) {}
    FormatArg(const void* value) : kind_(Kind::Pointer), p_(value) {}
    FormatArg(std::nullptr_t) : kind_(Kind::Pointer), p_(nullptr) {}
    template <class E>
        requires std::is_enum_v<E>
    FormatArg(E) = delete;  // pass the ordinal explicitly

    Kind GetKind() const { return kind_; }
    int64_t AsInt() const { return i_; }
    uint64_t AsUInt() const { return u_; }
    double AsFloat() const { return d_; }
    Currency AsCurrency() const { return Currency::FromRaw(i_); }
    char AsChar() const { return c_; }
    std::string_view AsString() const { return s_; }
    const void* AsPointer() const { return p_; }

private:
    Kind kind_;
    union {
        int64_t i_ = 0;
        uint64_t u_;
        double d_;
        char c_;
        const void* p_;
    };
    std::string_view s_;
};

// Delphi's Format. A directive is "%" [index ":"] ["-"] [width] ["." precision] type,
// where index, width and precision are digits or "*" (taken from the next argument)
// and type is one of (in either case):
//   d  decimal integer; precision = minimum digits, zero padded
//   u  unsigned decimal integer (a negative 32-bit argument reads as its bit pattern)
//   x  upper-case hexadecimal integer; precision = minimum digits
//   e  scientific "-d.ddd...E+ddd", precision = significant digits (default 15)
//   f  fixed "-ddd.ddd", precision = decimals (default 2)
//   g  general, the shorter of fixed and scientific, precision = significant
//      digits (default 15), scientific exponents with three digits and no "+"
//   n  like f with thousand separators
//   m  money, with CurrencyString, CurrencyFormat/NegCurrFormat, precision =
//      decimals (default CurrencyDecimals)
//   s  string or character; precision = maximum characters
//   p  pointer, 16 upper-case hexadecimal digits
// "%%" is a percent sign. Width pads with blanks on the left ("-": on the right).
// An index selects the argument for the directive, and the following ones go on
// from there. A bad directive, a missing argument or an argument of the wrong
// kind raises EConvertError "Format '<format>' invalid or incompatible with argument".
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args);
std::string Format(std::string_view fmt, std::span<const FormatArg> args);
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args, const TFormatSettings& settings);
std::string Format(std::string_view fmt, std::span<const FormatArg> args, const TFormatSettings& settings);

// ---------------------------------------------------------------------------
// Integers

std::string IntToStr(int64_t value);
std::string UIntToStr(uint64_t value);
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string IntToStr(T value)
{
    if constexpr (std::is_signed_v<T>)
        return IntToStr(static_cast<int64_t>(value));
    else
        return UIntToStr(static_cast<uint64_t>(value));
}

// Upper-case hexadecimal, at least `digits` digits. A negative value shows its
// two's complement at the width of its type (IntToHex(-1, 1) is "FFFFFFFF").
std::string IntToHex(uint64_t bits, int digits);
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string IntToHex(T value, int digits)
{
    return IntToHex(static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value)), digits);
}

// Integer parsing with the original's Val rules: leading blanks, an optional sign,
// decimal digits or hexadecimal digits after "$", "x" or "0x"; nothing may follow
// (not even blanks) and the value must fit (hexadecimal may use the full unsigned
// range and wraps). StrToInt/StrToInt64 raise EConvertError "'<s>' is not a valid
// integer value".
bool TryStrToInt(std::string_view s, int32_t& value);
bool TryStrToInt64(std::string_view s, int64_t& value);
int32_t StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
int64_t StrToInt64Def(std::string_view s, int64_t def);

// ---------------------------------------------------------------------------
// Floating point

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: "0.1", "1E15", "1.5E-7", "1E-5", "NAN", "INF", "-INF".
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);

// Precision: significant digits (clamped to 2..18). Digits: ffGeneral/ffExponent
// the minimum exponent digits (0..4); ffFixed/ffNumber/ffCurrency the decimals
// (0..18). A fixed format whose value has more integer digits than Precision
// falls back to ffGeneral.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);

// The digits the fixed format prints for a double, for callers that spell them
// out (number words): FloatToStrF(value, ffFixed, 18, decimals) without its
// limit of 18 decimals, sign or separators. The 18 significant digits rounded
// once, half away from zero, at `decimals` fraction digits (clamped to 0..400:
// no double has a digit past the 341st place). Whole holds the integer digits
// (at least one), Fraction exactly the clamped number of decimals. Negative is
// false when no non-zero digit is left. False (and nothing set) for NaN and
// infinities.
struct TFixedDigits {
    bool Negative = false;
    std::string Whole;
    std::string Fraction;
};
bool FloatToFixedDigits(double value, int decimals, TFixedDigits& digits);

// The original's number patterns: "0" digit or zero, "#" digit or nothing, "." the
// decimal separator, "," thousand separators wanted, "E+0"/"E-0"/"e+0"/"e-0"
// scientific with the exponent's minimum digits, '...' or "..." literal text, and up
// to three sections "positive;negative;zero" (an empty section uses the first).
// An empty pattern is FloatToStr; a value with more than 18 integer digits with
// a fixed pattern is written in general format.
std::string FormatFloat(std::string_view pattern, double value);
std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings);

// Parsing: blanks around, an optional sign, digits with the DecimalSeparator, an
// optional exponent ("E", sign, digits); also "NAN", "INF", "-INF" (FloatToStr's
// answers). A value beyond the double range fails; one too small becomes zero.
// StrToFloat raises EConvertError "'<s>' is not a valid floating point value".
bool TryStrToFloat(std::string_view s, double& value);
bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings);
double StrToFloat(std::string_view s);
double StrToFloat(std::string_view s, const TFormatSettings& settings);
double StrToFloatDef(std::string_view s, double def);

// ---------------------------------------------------------------------------
// Currency: formatted from its exact decimal value (up to 19 significant digits).

std::string CurrToStr(Currency value);  // general format: "12.5", "-0.0001"
std::string CurrToStr(Currency value, const TFormatSettings& settings);
std::string CurrToStrF(Currency value, TFloatFormat format, int digits);
std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);
std::string FormatCurr(std::string_view pattern, Currency value);
std::string FormatCurr(std::string_view pattern, Currency value, const TFormatSettings& settings);
// The text is read exactly (not through a double) and rounded to four decimals,
// ties to even; "'<s>' is not a valid floating point value" on failure or overflow.
bool TryStrToCurr(std::string_view s, Currency& value);
bool TryStrToCurr(std::string_view s, Currency& value, const TFormatSettings& settings);
Currency StrToCurr(std::string_view s);
Currency StrToCurrDef(std::string_view s, Currency def);

// ---------------------------------------------------------------------------
// Strings

// Remove the characters up to and including the blank (all control characters).
std::string Trim(std::string_view s);
// s with every line break (CR, LF or CR LF) written as CR LF.
std::string AdjustLineBreaks(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// ASCII letters only, as the original's.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// UTF-8 aware for the letters of Latin-1, Latin Extended-A, Greek and Cyrillic
// (each maps to a letter of the same byte length); other characters and bytes that
// are not valid UTF-8 pass unchanged.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Byte comparisons; the answer's sign orders the strings (ASCII case-insensitive
// for CompareText/SameText, AnsiLowerCase-folded for the Ansi pair).
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// s between single quotes (or `quote`), inner quotes doubled.
std::string QuotedStr(std::string_view s);
std::string AnsiQuotedStr(std::string_view s, char quote);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
// Replaces the first (rfReplaceAll: every) occurrence of oldPattern; rfIgnoreCase
// matches through AnsiUpperCase. An empty pattern leaves s unchanged.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags);

}  // namespace rtl
