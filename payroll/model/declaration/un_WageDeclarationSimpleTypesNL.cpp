#include "un_WageDeclarationSimpleTypesNL.h"

#include "ClassBuilder.h"
#include "SysUtils.h"
#include "TextCodec.h"
#include "kelDTFormat.h"
#include "kelDate.h"
#include "kelDateTime.h"
#include "un_WageDeclarationReading.h"

#include <cmath>

RTL_IMPLEMENT_CLASS(TBDDataType, TkelNonReferenceCountedInterfacedObject, .TypeInfo())
RTL_IMPLEMENT_CLASS(TBDSimpleType, TBDDataType)
RTL_IMPLEMENT_CLASS(TBDString, TBDSimpleType)
RTL_IMPLEMENT_CLASS(TBDInteger, TBDSimpleType)
RTL_IMPLEMENT_CLASS(TBDLengthLimitedString, TBDString)
RTL_IMPLEMENT_CLASS(TBDRangeLimitedInteger, TBDInteger)
RTL_IMPLEMENT_CLASS(TBDDecimal, TBDSimpleType)
RTL_IMPLEMENT_CLASS(TBDEnumeration, TBDSimpleType)
RTL_IMPLEMENT_CLASS(TBDDate, TBDSimpleType)
RTL_IMPLEMENT_CLASS(TBDDateTime, TBDSimpleType)
RTL_IMPLEMENT_CLASS(TBDPc, TBDSimpleType)

#define BD_IMPLEMENT_SIMPLE_TYPE(Cls, Base, Rule, Values)       \
    RTL_IMPLEMENT_CLASS(Cls, Base)                              \
    const TBDSimpleTypeInfo* Cls::SchemaInfo() const            \
    {                                                           \
        static constexpr TBDSimpleTypeInfo info{TBDRule::Rule, Values}; \
        return &info;                                           \
    }
BD_SIMPLE_TYPES(BD_IMPLEMENT_SIMPLE_TYPE)
#undef BD_IMPLEMENT_SIMPLE_TYPE

namespace {

// The process-wide formatter is nil until CreateWageDeclarationFormatter runs, and nil again after
// FreeWageDeclarationFormatter.
TkelDTFormat* formatter = nullptr;

TkelDTFormat* Formatter()
{
    // Without initialisation a date's AsString throws here rather than calling through a nil
    // pointer.
    if (!formatter)
        throw rtl::Exception("The wage declaration part is not initialised");
    return formatter;
}

TBDRule RuleOf(const TBDDataType* Type)
{
    const TBDSimpleTypeInfo* info = Type->SchemaInfo();
    // Bases have no table row, so they fall back to None and apply only their own bounds.
    return info ? info->Rule : TBDRule::None;
}

// Characters: code points of UTF-8 text, bytes of any other (one 8-bit
// character each).
int64_t CharacterCount(const std::string& Text)
{
    // Text that is not valid UTF-8 counts one character per byte.
    if (!rtl::IsValidUtf8(Text))
        return static_cast<int64_t>(Text.size());
    int64_t count = 0;
    // Every byte that is not a continuation byte (10xxxxxx) starts a code point; "é" in UTF-8 is
    // the two bytes C3 A9 and counts as one.
    for (unsigned char c : Text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

bool IsUpperLetter(char C)
{
    return C >= 'A' && C <= 'Z';
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

bool IsWageTable(const std::string& Value)
{
    // Only the first three characters are inspected; the length bounds are checked before this in
    // IsValid. Example: "052" passes, while "152" fails at its first character.
    static constexpr std::string_view first = "0235679";
    static constexpr std::string_view second = "12459";
    return Value.size() >= 3 && first.find(Value[0]) != std::string_view::npos &&
           second.find(Value[1]) != std::string_view::npos && IsDigit(Value[2]);
}

bool IsInitials(const std::string& Value)
{
    // An empty value passes here; the length bounds decide whether empty is allowed.
    for (char c : Value)
        if (!IsUpperLetter(c))
            return false;
    return true;
}

std::string SofiNrText(int64_t Value)
{
    // The value is zero-padded to nine digits: 12345678 becomes "012345678", and wider values are
    // written in full.
    return rtl::Format("%.9d", {Value});
}

}  // namespace

void CreateWageDeclarationFormatter()
{
    // A second call keeps the existing formatter instead of making another.
    if (!formatter)
        formatter = rtl::New<TkelDTFormat>();
}

void FreeWageDeclarationFormatter()
{
    // The pointer is left nil, so Formatter throws again until the next Create.
    rtl::FreeAndNil(formatter);
}

std::span<const rtl::ClassInfo* const> WageDeclarationSimpleTypeClasses()
{
// Each table row expands to its class info, so the 45 schema types come in table order between
// TBDDateTime and TBDPc: 10 + 45 + 1 = 56 entries.
#define BD_CLASS_OF(Cls, Base, Rule, Values) &Cls::StaticClass(),
    // The array is built on the first call and is static, so the returned span stays valid for the
    // life of the program.
    static const rtl::ClassInfo* const classes[] = {
        &TBDDataType::StaticClass(),
        &TBDSimpleType::StaticClass(),
        &TBDString::StaticClass(),
        &TBDInteger::StaticClass(),
        &TBDLengthLimitedString::StaticClass(),
        &TBDRangeLimitedInteger::StaticClass(),
        &TBDDecimal::StaticClass(),
        &TBDEnumeration::StaticClass(),
        &TBDDate::StaticClass(),
        &TBDDateTime::StaticClass(),
        BD_SIMPLE_TYPES(BD_CLASS_OF)
        &TBDPc::StaticClass(),
    };
#undef BD_CLASS_OF
    return classes;
}

// ---------------------------------------------------------------- TBDDataType

bool TBDDataType::IsValid()
{
    // A value counts as valid once it is assigned; classes with bounds or rules override this.
    return IsAssigned();
}

bool TBDDataType::IsEqual(TBDDataType* Other)
{
    // Because ShortTypeName is compared, elements of different schema classes never compare equal,
    // even when they share an ElementName.
    return Other && FElementName == Other->FElementName && ShortTypeName() == Other->ShortTypeName();
}

void TBDDataType::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    FElementName = Reader->ReadStringProperty("ElementName");
}

void TBDDataType::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    Writer->WriteStringProperty("ElementName", FElementName);
}

std::string TBDDataType::ShortTypeName() const
{
    const std::string& name = ClassName();
    // A class name of three characters or fewer gives an empty short name.
    return name.size() > 3 ? name.substr(3) : std::string();
}

std::string TBDDataType::AssignedFlagName() const
{
    // Example: a TBDCdAGH with ElementName "X" gives "CdAGHXAs", the flag TBDEnumeration reads and
    // writes.
    return ShortTypeName() + FElementName + "As";
}

// ---------------------------------------------------------------- TBDSimpleType

bool TBDSimpleType::IsEqual(TBDDataType* Other)
{
    auto* other = bdreading::Cast<TBDSimpleType>(Other);
    // The checked cast makes a non-simple Other answer false. Values are compared by their
    // declaration text, so with two places 1.004 and 1.0 both give "1.00" and compare equal; a
    // date outside the four-digit years makes AsString, and so this, throw.
    return other && TBDDataType::IsEqual(Other) && AsString() == other->AsString();
}

void TBDSimpleType::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDDataType::CustomReadObject(Reader);
    // This field follows ElementName, and every subclass reads its parent's fields first, so the
    // read order must mirror CustomWriteObject exactly.
    FIsAssigned = Reader->ReadBooleanProperty("IsAssigned");
}

void TBDSimpleType::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDDataType::CustomWriteObject(Writer);
    Writer->WriteBooleanProperty("IsAssigned", FIsAssigned);
}

void TBDSimpleType::Clear()
{
    FIsAssigned = false;
}

// ---------------------------------------------------------------- TBDString

void TBDString::Clear()
{
    TBDSimpleType::Clear();
    FValue.clear();
}

void TBDString::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDSimpleType::CustomReadObject(Reader);
    FValue = Reader->ReadStringProperty("Value");
}

void TBDString::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDSimpleType::CustomWriteObject(Writer);
    Writer->WriteStringProperty("Value", FValue);
}

// ---------------------------------------------------------------- TBDInteger

std::string TBDInteger::AsString()
{
    // Example: 12345678 is written "012345678" for a SofiNr type and "12345678" for any other
    // type.
    return RuleOf(this) == TBDRule::SofiNr ? SofiNrText(FValue) : rtl::IntToStr(FValue);
}

void TBDInteger::Clear()
{
    TBDSimpleType::Clear();
    FValue = 0;
}

void TBDInteger::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDSimpleType::CustomReadObject(Reader);
    FValue = Reader->ReadInt64Property("Value");
}

void TBDInteger::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDSimpleType::CustomWriteObject(Writer);
    Writer->WriteInt64Property("Value", FValue);
}

// ---------------------------------------------------------------- TBDLengthLimitedString

bool TBDLengthLimitedString::IsValid()
{
    const int64_t length = CharacterCount(GetValue());
    // The length is counted in characters through CharacterCount and the bounds are inclusive:
    // with 2 and 4, both "ab" and "abcd" pass, while "a" fails.
    const bool lengthValid = FMinLength == FMaxLength ? length == FMaxLength
                                                      : FMinLength <= length && length <= FMaxLength;
    if (!lengthValid)
        return false;
    // The table rule runs only after the length passes, so IsWageTable sees at least the three
    // characters it indexes.
    switch (RuleOf(this)) {
    case TBDRule::LbTab: return IsWageTable(GetValue());
    case TBDRule::Voorl: return IsInitials(GetValue());
    default: return true;
    }
}

void TBDLengthLimitedString::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDString::CustomReadObject(Reader);
    FMinLength = Reader->ReadIntegerProperty("MinLength");
    FMaxLength = Reader->ReadIntegerProperty("MaxLength");
}

void TBDLengthLimitedString::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDString::CustomWriteObject(Writer);
    Writer->WriteIntegerProperty("MinLength", FMinLength);
    Writer->WriteIntegerProperty("MaxLength", FMaxLength);
}

// ---------------------------------------------------------------- TBDRangeLimitedInteger

bool TBDRangeLimitedInteger::IsValid()
{
    if (GetValue() < FMin || GetValue() > FMax)
        return false;
    // For SofiNr, the nine-digit text must not begin "000": 999999 becomes "000999999" and fails,
    // while 1000000 becomes "001000000" and passes.
    return RuleOf(this) != TBDRule::SofiNr || SofiNrText(GetValue()).compare(0, 3, "000") != 0;
}

void TBDRangeLimitedInteger::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDInteger::CustomReadObject(Reader);
    FMin = Reader->ReadInt64Property("Min");
    FMax = Reader->ReadInt64Property("Max");
}

void TBDRangeLimitedInteger::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDInteger::CustomWriteObject(Writer);
    Writer->WriteInt64Property("Min", FMin);
    Writer->WriteInt64Property("Max", FMax);
}

// ---------------------------------------------------------------- TBDDecimal

bool TBDDecimal::IsValid()
{
    // The bound holds for the amount as written, rounded to its places:
    // 999999999.997 with two places is written 1000000000.00.
    std::string text;
    try {
        // A precision the format cannot use makes the value invalid instead of letting the
        // exception reach the caller.
        text = AsString();
    } catch (const rtl::EConvertError&) {
        return false;  // places the declaration text cannot use
    }
    // The text is parsed back with a point and no thousands separator, which matches what AsString
    // wrote whatever the process settings are.
    rtl::TFormatSettings point = rtl::FormatSettings;
    point.DecimalSeparator = '.';
    point.ThousandSeparator = '\0';
    double written = 0;
    if (!rtl::TryStrToFloat(text, written, point))
        return false;
    // Both the stored value and the written one must lie strictly inside plus or minus
    // 10^IntegerPrecision. With precision 0 the bound is 1, so 0.50 passes and 1.00 fails.
    const double bound = std::pow(10.0, static_cast<double>(FIntegerPrecision));
    return -bound < FValue && FValue < bound && -bound < written && written < bound;
}

std::string TBDDecimal::AsString()
{
    // The decimal point is fixed here instead of switching the process's
    // separator for the call; the width only pads with blanks, which are
    // trimmed, so it is left out (a document's precision cannot make the
    // text long).
    rtl::TFormatSettings settings = rtl::FormatSettings;
    settings.DecimalSeparator = '.';
    // Example: a value of 1234.5 with FractionalPrecision 2 gives the format "%.2f" and the text
    // "1234.50".
    return rtl::Trim(rtl::Format("%." + rtl::IntToStr(FFractionalPrecision) + "f", {FValue}, settings));
}

void TBDDecimal::Clear()
{
    TBDSimpleType::Clear();
    FValue = 0;
}

void TBDDecimal::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDSimpleType::CustomReadObject(Reader);
    FIntegerPrecision = Reader->ReadIntegerProperty("IntegerPrecision");
    FFractionalPrecision = Reader->ReadIntegerProperty("FractionalPrecision");
    // Value is read after both precisions, in the same order CustomWriteObject writes them.
    FValue = Reader->ReadRealProperty("Value");
}

void TBDDecimal::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDSimpleType::CustomWriteObject(Writer);
    Writer->WriteIntegerProperty("IntegerPrecision", FIntegerPrecision);
    Writer->WriteIntegerProperty("FractionalPrecision", FFractionalPrecision);
    Writer->WriteRealProperty("Value", FValue);
}

// ---------------------------------------------------------------- TBDEnumeration

bool TBDEnumeration::IsValid()
{
    // The unsigned cast keeps characters above 127 within the bitset's 0..255 range. A cleared
    // value, character 0, is valid only when character 0 was read as allowed.
    return FEnumValues.test(static_cast<unsigned char>(FValue));
}

void TBDEnumeration::Clear()
{
    TBDSimpleType::Clear();
    FValue = '\0';
}

void TBDEnumeration::DefineEnumValues(TkelUniformSerializationWriter* Writer)
{
    // A base with no table row writes an empty list. For TBDGesl the list is '0', '1', '2', '9'.
    if (const TBDSimpleTypeInfo* info = SchemaInfo())
        for (const char* c = info->EnumValues; *c; ++c)
            Writer->WriteCharElement(*c);
}

void TBDEnumeration::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDSimpleType::CustomReadObject(Reader);
    // The set is reset first, so a second read replaces the characters of an earlier read instead
    // of adding to them.
    FEnumValues.reset();
    Reader->BeginReadList("EnumValues");
    while (!Reader->EndReadList())
        FEnumValues.set(static_cast<unsigned char>(Reader->ReadCharElement()));
    // Value is present only when this flag is true. When it is false, FValue and the IsAssigned
    // read just before are kept as they are.
    if (Reader->ReadBooleanProperty(AssignedFlagName())) {
        FValue = Reader->ReadCharProperty("Value");
        SetIsAssigned(true);
    }
}

void TBDEnumeration::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDSimpleType::CustomWriteObject(Writer);
    Writer->BeginWriteList("EnumValues");
    DefineEnumValues(Writer);
    Writer->EndWriteList();
    // The reader relies on this flag to know whether Value follows, so it must be written before
    // the conditional Value.
    Writer->WriteBooleanProperty(AssignedFlagName(), IsAssigned());
    if (IsAssigned())
        Writer->WriteCharProperty("Value", FValue);
}

// ---------------------------------------------------------------- TBDDate, TBDDateTime

template <class V>
TBDDateValue<V>::~TBDDateValue() = default;

template <class V>
void TBDDateValue<V>::Clear()
{
    TBDSimpleType::Clear();
    // Dropping the reference leaves GetValue nil, which AsString writes as empty text.
    FValue.Reset();
}

template <class V>
void TBDDateValue<V>::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDSimpleType::CustomReadObject(Reader);
    // Shared is true because the date is kept by an item reference, so a date met earlier in the
    // same document is accepted; an object of another class is refused and reported.
    FValue.Reset(rtl::As<V>(bdreading::ReadProperty(Reader, "Value", V::StaticClass(), true)));
}

template <class V>
void TBDDateValue<V>::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDSimpleType::CustomWriteObject(Writer);
    // Nil is written when no date is held.
    Writer->WriteObjectProperty("Value", FValue.Get());
}

namespace {

// A declaration date has a year of four digits: from 0001-01-01 to the last
// moment of 9999-12-31. The local count is taken, as the text writes it.
bool InDeclarationRange(const TkelCustomDateTime* Value)
{
    // Computed once as the day number of 10000-01-01 times the milliseconds of a day; the range is
    // half-open, so that instant itself is out.
    static const int64_t end = TkelCustomDateTime::DayNumber(10000, 1, 1) * kelMSecsPerDay;
    const int64_t local = Value->GetLocalDateTimeRepr();
    return local >= 0 && local < end;
}

// The year of a declaration date: four digits (0999), as XML dates write it.
// A date outside the four-digit years has no text there.
std::string YearText(const TkelCustomDateTime* Value)
{
    if (!InDeclarationRange(Value))
        throw rtl::EConvertError(
            "The date cannot be written in a declaration: declaration dates lie between 0001-01-01 and 9999-12-31.");
    // The range check runs first, so a year of five digits throws instead of producing text wider
    // than four.
    return rtl::Format("%.4d", {Value->GetYear()});
}

}  // namespace

template <class V>
bool TBDDateValue<V>::IsValid()
{
    // An assigned entry without a date is valid; an unassigned one is never valid, whatever date
    // it holds.
    return IsAssigned() && (!FValue.Get() || InDeclarationRange(FValue.Get()));
}

// The template's members are defined only in this file, so these two instantiations are the ones
// other files can use.
template class TBDDateValue<TkelDate>;
template class TBDDateValue<TkelDateTime>;

std::string TBDDate::AsString()
{
    return GetValue() ? YearText(GetValue()) + Formatter()->FormatDate(GetValue(), "-MM-dd") : std::string();
}

std::string TBDDateTime::AsString()
{
    // The split is the same as for TBDDate, with the time added after a T.
    return GetValue() ? YearText(GetValue()) + Formatter()->FormatDateTime(GetValue(), "-MM-ddThh:mm:ss")
                      : std::string();
}

// ---------------------------------------------------------------- TBDPc

bool TBDPc::IsValid()
{
    // Lower-case letters fail here, even though AsString would upper-case them: "ab" is invalid,
    // yet AsString writes "AB".
    return FStrPart.size() == 2 && FIntPart >= 1000 && FIntPart <= 9999 && IsUpperLetter(FStrPart[0]) &&
           IsUpperLetter(FStrPart[1]);
}

std::string TBDPc::AsString()
{
    // Example: 1234 and "ab" give "1234AB".
    return rtl::IntToStr(FIntPart) + rtl::UpperCase(FStrPart);
}

void TBDPc::Clear()
{
    TBDSimpleType::Clear();
    FIntPart = 0;
    FStrPart.clear();
}

void TBDPc::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDSimpleType::CustomReadObject(Reader);
    FIntPart = Reader->ReadIntegerProperty("IntPart");
    // IntPart is read as an Integer and StrPart as a String, in the order CustomWriteObject writes
    // them.
    FStrPart = Reader->ReadStringProperty("StrPart");
}

void TBDPc::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDSimpleType::CustomWriteObject(Writer);
    Writer->WriteIntegerProperty("IntPart", FIntPart);
    Writer->WriteStringProperty("StrPart", FStrPart);
}
