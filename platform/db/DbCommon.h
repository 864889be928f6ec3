// What every part of the data layer shares: the database error, the field types
// and the value type (Variant) in which records, parameters and searches hold
// their values.
//
// A Variant is null or holds one of: a 64-bit integer, a double, a Boolean, a
// text (bytes), a Currency, a date-time (a TDateTime: days since 1899-12-30,
// the time of day as the fraction), or an exact decimal (a TDecimal). Conversions between them follow the
// original platform's variant rules: numbers and texts convert both ways with the
// process-wide format settings, null reads as 0, "" or False, and True reads as 1
// (as Boolean parameters reach the database).
#pragma once

#include "Currency.h"
#include "DateUtils.h"
#include "Exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace rtl {
class TComponent;
struct TFormatSettings;
}

namespace db {

RTL_DECLARE_EXCEPTION(EDatabaseError, rtl::Exception)

// Raises EDatabaseError; with a named component the message reads "Name: message".
[[noreturn]] void DatabaseError(const std::string& Message, const rtl::TComponent* Component = nullptr);

// The text of the error a text longer than its column (or field) raises, as the
// engine words it: "arithmetic exception, numeric overflow, or string truncation",
// "string right truncation", "expected length 4, actual 6" (lengths in bytes).
std::string StringTruncationText(size_t Expected, size_t Actual);

using rtl::TDateTime;

// The field types, in the original platform's order (their ordinals and names are
// visible to scripts and serialised definitions).
enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    // The original's ordinal; the types between are not supported here.
    ftFMTBcd = 37,
};

// "ftString", "ftInteger", ...
const char* FieldTypeName(TFieldType Type);

// An exact decimal number: Value / 10^Scale, Scale 0..18. This is how the engine
// holds NUMERIC and DECIMAL values of SQL dialect 3 (a 64-bit integer and its
// scale), so every such value has one TDecimal. The routines below and Variant
// raise EConvertError for a scale outside 0..18 (CheckDecimal).
struct TDecimal {
    static constexpr int32_t MaxScale = 18;
    int64_t Value = 0;
    int32_t Scale = 0;
    // Same digits and same scale (1.5 and 1.50 differ; CompareDecimals orders
    // by value).
    bool operator==(const TDecimal&) const = default;
};

// Raises EConvertError for a scale outside 0..18.
void CheckDecimal(TDecimal Value);
// The exact text, with Settings' decimal separator and without trailing zeros
// in the fraction: "-1234567890123456.78", "0.5", "2".
std::string DecimalToStr(TDecimal Value);
std::string DecimalToStr(TDecimal Value, const rtl::TFormatSettings& Settings);
// Reads blanks around, an optional sign, digits with Separator and an optional
// exponent ("E", sign, digits). With Scale 0..18 the result has that scale,
// rounded half away from zero (as the engine rounds a value it stores in a
// column with fewer decimals); with Scale -1 it keeps the text's own decimals
// (at most 18). False for no number or a value beyond the 64-bit range.
bool TryTextToDecimal(std::string_view Text, char Separator, int32_t Scale, TDecimal& Result);
// The decimal with Scale decimals (rounded half away from zero); false when it
// does not fit.
bool RescaleDecimal(TDecimal Value, int32_t Scale, TDecimal& Result);
// Orders two decimals by value, whatever their scales: <0, 0, >0.
int CompareDecimals(TDecimal A, TDecimal B);
// The nearest double.
double DecimalToFloat(TDecimal Value);
// The shortest decimal text that reads back as Value, read as TryTextToDecimal
// reads it (Scale -1: its own decimals, at most 18); false for NaN and infinities.
bool FloatToDecimal(double Value, int32_t Scale, TDecimal& Result);

enum class TVarKind { Null, Integer, Float, Boolean, String, Currency, DateTime, Decimal };

class Variant {
public:
    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int32_t Value) : v_(static_cast<int64_t>(Value)) {}
    Variant(int64_t Value) : v_(Value) {}
    Variant(double Value) : v_(Value) {}
    Variant(bool Value) : v_(Value) {}
    Variant(const char* Value) : v_(std::string(Value)) {}
    Variant(std::string Value) : v_(std::move(Value)) {}
    Variant(rtl::Currency Value) : v_(Value) {}
    // Raises EConvertError for a scale outside 0..18.
    Variant(TDecimal Value) : v_(Value) { CheckDecimal(Value); }
    static Variant FromDateTime(TDateTime Value)
    {
        Variant v;
        v.v_ = DateTimeValue{Value};
        return v;
    }

    TVarKind Kind() const { return static_cast<TVarKind>(v_.index()); }
    bool IsNull() const { return v_.index() == 0; }

    // Conversions; a text that is no number raises EConvertError.
    int64_t AsInt64() const;
    double AsFloat() const;
    bool AsBoolean() const;
    std::string AsString() const;
    rtl::Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    // Exact from integers, Currency and texts; a double becomes its shortest
    // decimal. Raises EConvertError where that is no TDecimal.
    TDecimal AsDecimal() const;

    // Direct access to the held text (no conversion); valid for String only.
    const std::string& StringRef() const { return std::get<std::string>(v_); }

    // Same kind and same value.
    bool operator==(const Variant& Other) const { return v_ == Other.v_; }

private:
    struct DateTimeValue {
        TDateTime value;
        bool operator==(const DateTimeValue&) const = default;
    };
    std::variant<std::monostate, int64_t, double, bool, std::string, rtl::Currency, DateTimeValue, TDecimal> v_;
};

}  // namespace db
