#include "DbCommon.h"

#include "ClassBuilder.h"
#include "Component.h"
#include "DateUtils.h"
#include "SysUtils.h"

#include <cmath>

namespace db {

RTL_IMPLEMENT_CLASS(EDatabaseError, rtl::Exception)

std::string StringTruncationText(size_t Expected, size_t Actual)
{
    return "arithmetic exception, numeric overflow, or string truncation\nstring right truncation\nexpected length " +
           std::to_string(Expected) + ", actual " + std::to_string(Actual);
}

void DatabaseError(const std::string& Message, const rtl::TComponent* Component)
{
    if (Component && !Component->Name().empty())
        throw EDatabaseError(Component->Name() + ": " + Message);
    throw EDatabaseError(Message);
}

const char* FieldTypeName(TFieldType Type)
{
    static const char* const names[] = {
        "ftUnknown", "ftString",    "ftSmallint", "ftInteger",   "ftWord",       "ftBoolean",    "ftFloat",
        "ftCurrency", "ftBCD",      "ftDate",     "ftTime",      "ftDateTime",   "ftBytes",      "ftVarBytes",
        "ftAutoInc", "ftBlob",      "ftMemo",     "ftGraphic",   "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint",
    };
    auto index = static_cast<size_t>(Type);
    return index < std::size(names) ? names[index] : "ftUnknown";
}

namespace {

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
    double r = std::nearbyint(value);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        CastError(from, TVarKind::Integer);
    return static_cast<int64_t>(r);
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
        if (rtl::TryStrToInt64(s, i))
            return i;
        double d = 0;
        if (rtl::TryStrToFloat(s, d))
            return RoundEven(d, TVarKind::String);
        CastError(TVarKind::String, TVarKind::Integer);
    }
    case TVarKind::Currency: {
        int64_t raw = std::get<rtl::Currency>(v_).Raw();
        int64_t q = raw / rtl::Currency::Scale;
        int64_t r = raw % rtl::Currency::Scale;
        int64_t twice = 2 * (r < 0 ? -r : r);
        if (twice > rtl::Currency::Scale || (twice == rtl::Currency::Scale && (q % 2) != 0))
            q += raw < 0 ? -1 : 1;
        return q;
    }
    case TVarKind::DateTime:
        return RoundEven(std::get<DateTimeValue>(v_).value, TVarKind::DateTime);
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
    }
    return {};
}

TDateTime Variant::AsDateTime() const
{
    switch (Kind()) {
    case TVarKind::Null:
        return 0;
    case TVarKind::Integer:
        return static_cast<double>(std::get<int64_t>(v_));
    case TVarKind::Float:
        return std::get<double>(v_);
    case TVarKind::Boolean:
        CastError(TVarKind::Boolean, TVarKind::DateTime);
    case TVarKind::String:
        return rtl::StrToDateTime(std::get<std::string>(v_));
    case TVarKind::Currency:
        return std::get<rtl::Currency>(v_).ToDouble();
    case TVarKind::DateTime:
        return std::get<DateTimeValue>(v_).value;
    }
    return 0;
}

}  // namespace db
