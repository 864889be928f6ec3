// What every part of the data layer shares: the database error, the field types
// and the value type (Variant) in which records, parameters and searches hold
// their values.
//
// A Variant is null or holds one of: a 64-bit integer, a double, a Boolean, a
// text (bytes), a Currency, or a date-time (a TDateTime: days since 1899-12-30,
// the time of day as the fraction). Conversions between them follow the
// original platform's variant rules: numbers and texts convert both ways with the
// process-wide format settings, null reads as 0, "" or False, and True reads as 1
// (as Boolean parameters reach the database).
#pragma once

#include "Currency.h"
#include "DateUtils.h"
#include "Exceptions.h"

#include <cstdint>
#include <string>
#include <variant>

namespace rtl {
class TComponent;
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
};

// "ftString", "ftInteger", ...
const char* FieldTypeName(TFieldType Type);

enum class TVarKind { Null, Integer, Float, Boolean, String, Currency, DateTime };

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

    // Direct access to the held text (no conversion); valid for String only.
    const std::string& StringRef() const { return std::get<std::string>(v_); }

    // Same kind and same value.
    bool operator==(const Variant& Other) const { return v_ == Other.v_; }

private:
    struct DateTimeValue {
        TDateTime value;
        bool operator==(const DateTimeValue&) const = default;
    };
    std::variant<std::monostate, int64_t, double, bool, std::string, rtl::Currency, DateTimeValue> v_;
};

}  // namespace db
