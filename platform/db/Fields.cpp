/*
 * Typed fields that read and write one column value of a dataset's current record, held as a
 * Variant by the dataset itself. TField holds the name, size and link to its dataset, and by
 * default fails every typed access. Each subclass overrides the accessors it supports and converts
 * between its own Variant kind and strings, integers, floats, currency, booleans and dates.
 * TFields is the dataset's ordered list of fields and keeps each field's FDataSet link in step
 * with membership. TFieldDefs holds column definitions, from which CreateField builds a configured
 * field and attaches it.
 */
#include "Fields.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "Streams.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>

namespace db {

// Registers each class with its base class and the properties named here, each bound to a getter
// and a setter; a class given no list adds no properties of its own.
RTL_IMPLEMENT_CLASS(TField, rtl::TComponent,
    .Property("FieldName", &TField::FieldName, &TField::SetFieldName)
    .Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
    .Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
    .Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly)
    .Property("Required", &TField::Required, &TField::SetRequired)
    .Property("Visible", &TField::Visible, &TField::SetVisible)
    .Property("Size", &TField::Size, &TField::SetSize))
RTL_IMPLEMENT_CLASS(TStringField, TField)
RTL_IMPLEMENT_CLASS(TNumericField, TField,
    .Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat)
    .Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat))
RTL_IMPLEMENT_CLASS(TIntegerField, TNumericField)
RTL_IMPLEMENT_CLASS(TSmallintField, TIntegerField)
RTL_IMPLEMENT_CLASS(TWordField, TIntegerField)
RTL_IMPLEMENT_CLASS(TAutoIncField, TIntegerField)
RTL_IMPLEMENT_CLASS(TLargeintField, TIntegerField)
RTL_IMPLEMENT_CLASS(TFloatField, TNumericField,
    .Property("Currency", &TFloatField::Currency, &TFloatField::SetCurrency)
    .Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision))
RTL_IMPLEMENT_CLASS(TCurrencyField, TFloatField)
RTL_IMPLEMENT_CLASS(TBCDField, TNumericField,
    .Property("Currency", &TBCDField::Currency, &TBCDField::SetCurrency)
    .Property("Precision", &TBCDField::Precision, &TBCDField::SetPrecision))
RTL_IMPLEMENT_CLASS(TFMTBCDField, TNumericField,
    .Property("Precision", &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision))
RTL_IMPLEMENT_CLASS(TBooleanField, TField,
    .Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues))
RTL_IMPLEMENT_CLASS(TDateTimeField, TField,
    .Property("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat))
RTL_IMPLEMENT_CLASS(TDateField, TDateTimeField)
RTL_IMPLEMENT_CLASS(TTimeField, TDateTimeField)
RTL_IMPLEMENT_CLASS(TBlobField, TField)
RTL_IMPLEMENT_CLASS(TMemoField, TBlobField)
RTL_IMPLEMENT_CLASS(TFields, rtl::TObject)
RTL_IMPLEMENT_CLASS(TFieldDef, rtl::TObject)
RTL_IMPLEMENT_CLASS(TFieldDefs, rtl::TObject)

bool SameName(const std::string& A, const std::string& B)
{
    // Field names compare without regard to case, in TFields and TFieldDefs alike, so "Id" and
    // "ID" clash.
    return rtl::SameText(A, B);
}

namespace {

const Variant& NullValue()
{
    // A shared null lets GetData return a reference even for a field that has no dataset.
    static const Variant null;
    return null;
}

// Rounds half to even, as the original's Round does.
double RoundEven(double value)
{
    // Under the default rounding mode, nearbyint rounds halves to the even neighbour: 2.5 gives 2,
    // 3.5 gives 4, -2.5 gives -2.
    return std::nearbyint(value);
}

}  // namespace

// ---------------------------------------------------------------- TField

TField::TField(rtl::TComponent* AOwner) : rtl::TComponent(AOwner)
{
}

void TField::BeforeDestruction()
{
    // Takes the field out of its dataset's list, so the list never points at a destroyed field.
    if (FDataSet)
        FDataSet->FFields->Remove(this);
    rtl::TComponent::BeforeDestruction();
}

namespace {

bool IsOpen(const TDataSet* dataSet)
{
    // A dataset still opening counts as closed, so fields can be attached and altered while it is
    // being opened.
    return dataSet && dataSet->Active() && dataSet->State() != TDataSetState::dsOpening;
}

}  // namespace

void TField::SetDataSet(TDataSet* Value)
{
    if (Value == FDataSet)
        return;
    if (IsOpen(Value) || IsOpen(FDataSet))
        DatabaseError("Cannot perform this operation on an open dataset", Value ? Value : FDataSet);
    // Add to the new list first takes the field out of the old dataset's list, so one call both
    // moves the field and sets FDataSet.
    if (Value)
        Value->FFields->Add(this);  // checks the name before anything changes
    else if (FDataSet)
        FDataSet->FFields->Remove(this);
}

void TField::SetFieldName(const std::string& Value)
{
    if (Value == FFieldName)
        return;
    if (FDataSet) {
        if (IsOpen(FDataSet))
            DatabaseError("Cannot perform this operation on an open dataset", FDataSet);
        // The search is case-insensitive, and finding this same field is allowed, so renaming "id"
        // to "ID" passes.
        TField* other = FDataSet->FindField(Value);
        if (other && other != this)
            DatabaseError("Duplicate field name '" + Value + "'", FDataSet);
    }
    FFieldName = Value;
}

void TField::SetLookupDataSet(TDataSet* Value)
{
    if (Value == FLookupDataSet)
        return;
    // Free notification makes Notification below clear the pointer when the lookup dataset is
    // destroyed.
    if (FLookupDataSet)
        FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TField::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FLookupDataSet)
        FLookupDataSet = nullptr;
}

void TField::SetFieldKind(TFieldKind Value)
{
    if (IsOpen(FDataSet))
        DatabaseError("Cannot perform this operation on an open dataset", FDataSet);
    FFieldKind = Value;
}

void TField::SetSize(int32_t Value)
{
    if (IsOpen(FDataSet))
        DatabaseError("Cannot perform this operation on an open dataset", FDataSet);
    FSize = Value;
}

int32_t TField::Index() const
{
    // The position in the dataset's list, or -1 for a field that belongs to no dataset.
    return FDataSet ? FDataSet->FFields->IndexOf(this) : -1;
}

void TField::SetIndex(int32_t Value)
{
    if (!FDataSet)
        return;
    auto& list = FDataSet->FFields->FList;
    auto it = std::find(list.begin(), list.end(), this);
    list.erase(it);
    // Clamped after the erase, so -1 moves the field to the front and any value past the end moves
    // it to the end.
    Value = std::clamp(Value, 0, static_cast<int32_t>(list.size()));
    list.insert(list.begin() + Value, this);
}

const Variant& TField::GetData() const
{
    // Values are held by the dataset, keyed by field; without one the field reads as null.
    return FDataSet ? FDataSet->GetFieldData(this) : NullValue();
}

void TField::SetData(const Variant& Value)
{
    // Writing needs a dataset, unlike reading, which falls back to null.
    if (!FDataSet)
        DatabaseError("Field '" + DisplayName() + "' has no dataset");
    FDataSet->SetFieldData(this, Value);
}

bool TField::IsNull() const
{
    return GetData().IsNull();
}

void TField::Clear()
{
    SetData(Variant());
}

Variant TField::OldValue() const
{
    // With no dataset there is no earlier value, and a null Variant is returned.
    return FDataSet ? FDataSet->GetOldFieldData(this) : Variant();
}

void TField::AccessError(const char* TypeName) const
{
    DatabaseError("Cannot access field '" + DisplayName() + "' as type " + TypeName);
}

void TField::RangeError(double Value, double Min, double Max) const
{
    DatabaseError(rtl::Format("%g is not a valid value for field '%s'. The allowed range is %g to %g",
                              {Value, DisplayName(), Min, Max}));
}

std::string TField::GetAsString() const
{
    // Each base accessor fails through AccessError naming the requested type, and so does every
    // one a subclass does not override.
    AccessError("String");
}
int32_t TField::GetAsInteger() const
{
    AccessError("Integer");
}
int64_t TField::GetAsLargeInt() const
{
    AccessError("LargeInt");
}
double TField::GetAsFloat() const
{
    AccessError("Float");
}
rtl::Currency TField::GetAsCurrency() const
{
    // Currency access routes through the float accessors, so any subclass that supports floats
    // also supports currency unless it overrides these.
    return rtl::Currency::FromDouble(GetAsFloat());
}
bool TField::GetAsBoolean() const
{
    AccessError("Boolean");
}
TDateTime TField::GetAsDateTime() const
{
    AccessError("DateTime");
}
Variant TField::GetAsVariant() const
{
    AccessError("Variant");
}
void TField::SetAsString(const std::string&)
{
    AccessError("String");
}
void TField::SetAsInteger(int32_t)
{
    AccessError("Integer");
}
void TField::SetAsLargeInt(int64_t)
{
    AccessError("LargeInt");
}
void TField::SetAsFloat(double)
{
    AccessError("Float");
}
void TField::SetAsCurrency(rtl::Currency Value)
{
    SetAsFloat(Value.ToDouble());
}
void TField::SetAsBoolean(bool)
{
    AccessError("Boolean");
}
void TField::SetAsDateTime(TDateTime)
{
    AccessError("DateTime");
}
void TField::SetAsVariant(const Variant&)
{
    AccessError("Variant");
}

std::string TField::GetText(bool) const
{
    return GetAsString();
}

// ---------------------------------------------------------------- TStringField

TStringField::TStringField(rtl::TComponent* AOwner) : TField(AOwner)
{
    SetDataType(TFieldType::ftString);
    // A new string field allows 20 bytes until CreateField or SetSize changes it.
    SetSize(20);
}

void TStringField::SetFixedChar(bool Value)
{
    SetDataType(Value ? TFieldType::ftFixedChar : TFieldType::ftString);
}

std::string TStringField::GetAsString() const
{
    const Variant& v = GetData();
    // A string Variant is returned from its own storage; any other kind, null included, goes
    // through AsString.
    return v.Kind() == TVarKind::String ? v.StringRef() : v.AsString();
}

int32_t TStringField::GetAsInteger() const
{
    return rtl::StrToInt(GetAsString());
}

int64_t TStringField::GetAsLargeInt() const
{
    return rtl::StrToInt64(GetAsString());
}

double TStringField::GetAsFloat() const
{
    return rtl::StrToFloat(GetAsString());
}

rtl::Currency TStringField::GetAsCurrency() const
{
    return rtl::StrToCurr(GetAsString());
}

bool TStringField::GetAsBoolean() const
{
    std::string s = GetAsString();
    // Only the first character decides: "yes" and "True" give true; "no", "0" and an empty text
    // give false. SetAsBoolean writes "T" or "F", which reads back the same.
    return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}

TDateTime TStringField::GetAsDateTime() const
{
    return rtl::StrToDateTime(GetAsString());
}

Variant TStringField::GetAsVariant() const
{
    const Variant& v = GetData();
    // Null stays null instead of becoming an empty text.
    return v.IsNull() ? Variant() : Variant(GetAsString());
}

void TStringField::SetAsString(const std::string& Value)
{
    // Never cut: a cut could split a UTF-8 character, and the value would not be
    // what was given. The error is the engine's for a parameter that is too long.
    if (Size() > 0 && static_cast<int32_t>(Value.size()) > Size())
        DatabaseError("Field '" + DisplayName() + "': " + StringTruncationText(Size(), Value.size()),
                      DataSet());
    SetData(Variant(Value));
}

void TStringField::SetAsInteger(int32_t Value)
{
    SetAsString(rtl::IntToStr(Value));
}

void TStringField::SetAsLargeInt(int64_t Value)
{
    SetAsString(rtl::IntToStr(Value));
}

void TStringField::SetAsFloat(double Value)
{
    SetAsString(rtl::FloatToStr(Value));
}

void TStringField::SetAsCurrency(rtl::Currency Value)
{
    SetAsString(rtl::CurrToStr(Value));
}

void TStringField::SetAsBoolean(bool Value)
{
    SetAsString(Value ? "T" : "F");
}

void TStringField::SetAsDateTime(TDateTime Value)
{
    SetAsString(rtl::DateTimeToStr(Value));
}

void TStringField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull())
        Clear();
    else
        SetAsString(Value.AsString());
}

// ---------------------------------------------------------------- TNumericField

std::string TNumericField::GetText(bool Display) const
{
    // A null number shows as an empty text; with no format the plain string form is used.
    if (IsNull())
        return "";
    const std::string& format = TextFormat(Display);
    if (format.empty())
        return GetAsString();
    return rtl::FormatFloat(format, GetAsFloat());
}

// ---------------------------------------------------------------- TIntegerField

TIntegerField::TIntegerField(rtl::TComponent* AOwner) : TNumericField(AOwner)
{
    SetDataType(TFieldType::ftInteger);
}

TSmallintField::TSmallintField(rtl::TComponent* AOwner) : TIntegerField(AOwner)
{
    SetDataType(TFieldType::ftSmallint);
}

TWordField::TWordField(rtl::TComponent* AOwner) : TIntegerField(AOwner)
{
    SetDataType(TFieldType::ftWord);
}

TAutoIncField::TAutoIncField(rtl::TComponent* AOwner) : TIntegerField(AOwner)
{
    SetDataType(TFieldType::ftAutoInc);
}

TLargeintField::TLargeintField(rtl::TComponent* AOwner) : TIntegerField(AOwner)
{
    SetDataType(TFieldType::ftLargeint);
}

std::string TIntegerField::GetAsString() const
{
    const Variant& v = GetData();
    // Null reads as an empty text, whereas GetAsInteger and GetAsLargeInt take the Variant's
    // AsInt64 of the null.
    return v.IsNull() ? std::string() : rtl::IntToStr(v.AsInt64());
}

int32_t TIntegerField::GetAsInteger() const
{
    return static_cast<int32_t>(GetData().AsInt64());
}

// Keeps the low 32 bits of the value: 4294967301 (2^32 + 5) gives 5, and 2147483648 gives
// -2147483648.
int32_t TLargeintField::GetAsInteger() const
{
    // The original truncates to 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(GetData().AsInt64())));
}

int64_t TIntegerField::GetAsLargeInt() const
{
    return GetData().AsInt64();
}

double TIntegerField::GetAsFloat() const
{
    return static_cast<double>(GetData().AsInt64());
}

Variant TIntegerField::GetAsVariant() const
{
    const Variant& v = GetData();
    return v.IsNull() ? Variant() : Variant(v.AsInt64());
}

void TIntegerField::SetAsLargeInt(int64_t Value)
{
    // Every integer setter ends here, so each one is checked against this field's MinValue and
    // MaxValue before anything is stored.
    if (Value < MinValue() || Value > MaxValue())
        RangeError(static_cast<double>(Value), static_cast<double>(MinValue()), static_cast<double>(MaxValue()));
    SetData(Variant(Value));
}

void TIntegerField::SetAsInteger(int32_t Value)
{
    SetAsLargeInt(Value);
}

void TIntegerField::SetAsFloat(double Value)
{
    // Rounds first and checks the rounded value: 2.5 is stored as 2. A NaN fails both comparisons
    // and is reported as out of range.
    double r = RoundEven(Value);
    if (!(r >= static_cast<double>(MinValue()) && r <= static_cast<double>(MaxValue())))
        RangeError(Value, static_cast<double>(MinValue()), static_cast<double>(MaxValue()));
    SetAsLargeInt(static_cast<int64_t>(r));
}

void TIntegerField::SetAsString(const std::string& Value)
{
    // An empty text stores null, not 0.
    if (Value.empty()) {
        Clear();
        return;
    }
    int64_t v = 0;
    if (!rtl::TryStrToInt64(Value, v))
        DatabaseError("'" + Value + "' is not a valid integer value for field '" + DisplayName() + "'");
    SetAsLargeInt(v);
}

void TIntegerField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull()) {
        Clear();
        return;
    }
    if (Value.Kind() == TVarKind::String) {
        SetAsString(Value.StringRef());
        return;
    }
    // Only an integer Variant goes straight through; any other kind goes through SetAsFloat and is
    // rounded half to even.
    if (Value.Kind() == TVarKind::Integer)
        SetAsLargeInt(Value.AsInt64());
    else
        SetAsFloat(Value.AsFloat());
}

// ---------------------------------------------------------------- TFloatField

TFloatField::TFloatField(rtl::TComponent* AOwner) : TNumericField(AOwner)
{
    SetDataType(TFieldType::ftFloat);
}

TCurrencyField::TCurrencyField(rtl::TComponent* AOwner) : TFloatField(AOwner)
{
    SetDataType(TFieldType::ftCurrency);
    // A currency field is a float field whose Currency flag switches GetText to money formats.
    SetCurrency(true);
}

std::string TFloatField::GetAsString() const
{
    const Variant& v = GetData();
    return v.IsNull() ? std::string() : rtl::FloatToStr(v.AsFloat());
}

int32_t TFloatField::GetAsInteger() const
{
    double r = RoundEven(GetData().AsFloat());
    // 2.5 gives 2; 3e9 lies beyond the 32-bit range and fails through RangeError.
    if (!(r >= INT32_MIN && r <= INT32_MAX))
        RangeError(r, INT32_MIN, INT32_MAX);
    return static_cast<int32_t>(r);
}

int64_t TFloatField::GetAsLargeInt() const
{
    return Variant(GetData().AsFloat()).AsInt64();
}

double TFloatField::GetAsFloat() const
{
    return GetData().AsFloat();
}

rtl::Currency TFloatField::GetAsCurrency() const
{
    return rtl::Currency::FromDouble(GetData().AsFloat());
}

Variant TFloatField::GetAsVariant() const
{
    const Variant& v = GetData();
    return v.IsNull() ? Variant() : Variant(v.AsFloat());
}

std::string TFloatField::GetText(bool Display) const
{
    if (IsNull())
        return "";
    // The edit text uses EditFormat when one is set; displayed text, or edit text without an
    // EditFormat, uses DisplayFormat.
    const std::string& format = (Display || EditFormat().empty()) ? DisplayFormat() : EditFormat();
    double value = GetAsFloat();
    if (!format.empty())
        return rtl::FormatFloat(format, value);
    // With no format, a currency field shows ffCurrency when displayed and ffFixed when edited,
    // both with the settings' CurrencyDecimals digits.
    if (FCurrency)
        return rtl::FloatToStrF(value, Display ? rtl::TFloatFormat::ffCurrency : rtl::TFloatFormat::ffFixed,
                                FPrecision, rtl::FormatSettings.CurrencyDecimals);
    // A field that is not currency shows the general format at FPrecision digits.
    return rtl::FloatToStrF(value, rtl::TFloatFormat::ffGeneral, FPrecision, 0);
}

void TFloatField::SetAsFloat(double Value)
{
    SetData(Variant(Value));
}

void TFloatField::SetAsInteger(int32_t Value)
{
    SetAsFloat(Value);
}

void TFloatField::SetAsLargeInt(int64_t Value)
{
    SetAsFloat(static_cast<double>(Value));
}

void TFloatField::SetAsCurrency(rtl::Currency Value)
{
    SetAsFloat(Value.ToDouble());
}

void TFloatField::SetAsString(const std::string& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    double v = 0;
    if (!rtl::TryStrToFloat(Value, v))
        DatabaseError("'" + Value + "' is not a valid floating point value for field '" + DisplayName() + "'");
    SetAsFloat(v);
}

void TFloatField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull())
        Clear();
    else if (Value.Kind() == TVarKind::String)
        SetAsString(Value.StringRef());
    else
        SetAsFloat(Value.AsFloat());
}

// ---------------------------------------------------------------- TBCDField

TBCDField::TBCDField(rtl::TComponent* AOwner) : TNumericField(AOwner)
{
    SetDataType(TFieldType::ftBCD);
    // A BCD field's size defaults to 4.
    SetSize(4);
}

std::string TBCDField::GetAsString() const
{
    const Variant& v = GetData();
    return v.IsNull() ? std::string() : rtl::CurrToStr(v.AsCurrency());
}

int32_t TBCDField::GetAsInteger() const
{
    // Converts through a currency Variant's AsInt64, whose rounding this code leaves to Variant.
    return static_cast<int32_t>(Variant(GetData().AsCurrency()).AsInt64());
}

int64_t TBCDField::GetAsLargeInt() const
{
    return Variant(GetData().AsCurrency()).AsInt64();
}

double TBCDField::GetAsFloat() const
{
    return GetData().AsCurrency().ToDouble();
}

rtl::Currency TBCDField::GetAsCurrency() const
{
    return GetData().AsCurrency();
}

Variant TBCDField::GetAsVariant() const
{
    const Variant& v = GetData();
    return v.IsNull() ? Variant() : Variant(v.AsCurrency());
}

std::string TBCDField::GetText(bool Display) const
{
    if (IsNull())
        return "";
    const std::string& format = (Display || EditFormat().empty()) ? DisplayFormat() : EditFormat();
    rtl::Currency value = GetAsCurrency();
    if (!format.empty())
        return rtl::FormatCurr(format, value);
    if (FCurrency)
        return rtl::CurrToStrF(value, Display ? rtl::TFloatFormat::ffCurrency : rtl::TFloatFormat::ffFixed,
                               rtl::FormatSettings.CurrencyDecimals);
    return rtl::CurrToStr(value);
}

void TBCDField::SetAsCurrency(rtl::Currency Value)
{
    SetData(Variant(Value));
}

void TBCDField::SetAsFloat(double Value)
{
    // Written as a negated comparison so that a NaN, which compares false, is also rejected.
    if (!(std::fabs(Value) < 922337203685477.0))
        RangeError(Value, -922337203685477.0, 922337203685477.0);
    SetAsCurrency(rtl::Currency::FromDouble(Value));
}

void TBCDField::SetAsInteger(int32_t Value)
{
    SetAsCurrency(rtl::Currency::FromInt(Value));
}

void TBCDField::SetAsLargeInt(int64_t Value)
{
    // Passes through SetAsFloat, so large integers get the same range check as floats.
    SetAsFloat(static_cast<double>(Value));
}

void TBCDField::SetAsString(const std::string& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    rtl::Currency v;
    if (!rtl::TryStrToCurr(Value, v))
        DatabaseError("'" + Value + "' is not a valid floating point value for field '" + DisplayName() + "'");
    SetAsCurrency(v);
}

void TBCDField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull())
        Clear();
    else if (Value.Kind() == TVarKind::String)
        SetAsString(Value.StringRef());
    else
        SetAsCurrency(Value.AsCurrency());
}

// ---------------------------------------------------------------- TFMTBCDField

TFMTBCDField::TFMTBCDField(rtl::TComponent* AOwner) : TNumericField(AOwner)
{
    SetDataType(TFieldType::ftFMTBcd);
    // For this type the size is the number of decimal places, 8 by default; Scale() clamps it to 0
    // through TDecimal::MaxScale.
    SetSize(8);
}

int32_t TFMTBCDField::Scale() const
{
    return std::clamp(Size(), 0, TDecimal::MaxScale);
}

void TFMTBCDField::DoesNotFit(const char* TypeName) const
{
    DatabaseError("The value " + GetAsString() + " of field '" + DisplayName() + "' does not fit the type " +
                  TypeName);
}

TDecimal TFMTBCDField::AsDecimal() const
{
    return GetData().AsDecimal();
}

std::string TFMTBCDField::GetAsString() const
{
    const Variant& v = GetData();
    return v.IsNull() ? std::string() : DecimalToStr(v.AsDecimal());
}

int32_t TFMTBCDField::GetAsInteger() const
{
    int64_t value = GetAsLargeInt();
    // The value has already been rounded to an integer, then narrowed only if it fits 32 bits.
    if (value < INT32_MIN || value > INT32_MAX)
        DoesNotFit("Integer");
    return static_cast<int32_t>(value);
}

int64_t TFMTBCDField::GetAsLargeInt() const
{
    return GetData().AsInt64();  // rounded half to even; always fits
}

double TFMTBCDField::GetAsFloat() const
{
    return GetData().AsFloat();
}

rtl::Currency TFMTBCDField::GetAsCurrency() const
{
    TDecimal d;
    // Currency is read as a decimal at scale 4 whose raw value becomes the Currency. A value that
    // cannot be rescaled to 4 places fails through DoesNotFit.
    if (!RescaleDecimal(AsDecimal(), 4, d))
        DoesNotFit("Currency");
    return rtl::Currency::FromRaw(d.Value);
}

Variant TFMTBCDField::GetAsVariant() const
{
    const Variant& v = GetData();
    return v.IsNull() ? Variant() : Variant(v.AsDecimal());
}

std::string TFMTBCDField::GetText(bool Display) const
{
    const std::string& format = TextFormat(Display);
    TDecimal d;
    // FormatCurr needs a Currency, so a null value, an empty format or a value that does not fit
    // scale 4 all fall back to the plain numeric text.
    if (IsNull() || format.empty() || !RescaleDecimal(AsDecimal(), 4, d))
        return TNumericField::GetText(Display);
    return rtl::FormatCurr(format, rtl::Currency::FromRaw(d.Value));
}

void TFMTBCDField::SetAsDecimal(TDecimal Value)
{
    TDecimal d;
    // Every decimal is stored at the field's own scale; one that cannot be brought there fails,
    // and the message shows the range an int64 gives at that scale.
    if (!RescaleDecimal(Value, Scale(), d))
        DatabaseError(DecimalToStr(Value) + " is not a valid value for field '" + DisplayName() + "'. The allowed range is " +
                      DecimalToStr({INT64_MIN, Scale()}) + " to " + DecimalToStr({INT64_MAX, Scale()}));
    SetData(Variant(d));
}

void TFMTBCDField::SetAsString(const std::string& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    TDecimal d;
    // The text is parsed straight at the field's scale, with the settings' decimal separator,
    // without passing through SetAsDecimal.
    if (!TryTextToDecimal(Value, rtl::FormatSettings.DecimalSeparator, Scale(), d))
        DatabaseError("'" + Value + "' is not a valid decimal value for field '" + DisplayName() + "'");
    SetData(Variant(d));
}

void TFMTBCDField::SetAsInteger(int32_t Value)
{
    // An integer is a decimal of scale 0; SetAsDecimal then rescales it, so 7 on a field of scale
    // 2 is stored as {700, 2}.
    SetAsDecimal({Value, 0});
}

void TFMTBCDField::SetAsLargeInt(int64_t Value)
{
    SetAsDecimal({Value, 0});
}

void TFMTBCDField::SetAsFloat(double Value)
{
    TDecimal d;
    if (!FloatToDecimal(Value, Scale(), d))
        RangeError(Value, DecimalToFloat({INT64_MIN, Scale()}), DecimalToFloat({INT64_MAX, Scale()}));
    SetData(Variant(d));
}

void TFMTBCDField::SetAsCurrency(rtl::Currency Value)
{
    // The raw Currency is read as scale 4, as in GetAsCurrency, so 12.5 becomes {125000, 4} and on
    // a field of scale 2 is stored as {1250, 2}.
    SetAsDecimal({Value.Raw(), 4});
}

void TFMTBCDField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull())
        Clear();
    else if (Value.Kind() == TVarKind::String)
        SetAsString(Value.StringRef());
    else
        SetAsDecimal(Value.AsDecimal());
}

// ---------------------------------------------------------------- TBooleanField

TBooleanField::TBooleanField(rtl::TComponent* AOwner) : TField(AOwner)
{
    SetDataType(TFieldType::ftBoolean);
}

void TBooleanField::SetDisplayValues(const std::string& Value)
{
    FDisplayValues = Value;
    // Only the first ";" splits: "Yes;No" gives "Yes" and "No", and "a;b;c" gives "a" and "b;c".
    // With no ";" the whole text is the true text and the false text is empty.
    size_t semicolon = Value.find(';');
    if (semicolon == std::string::npos) {
        FTrueText = Value;
        FFalseText.clear();
    } else {
        FTrueText = Value.substr(0, semicolon);
        FFalseText = Value.substr(semicolon + 1);
    }
}

std::string TBooleanField::GetAsString() const
{
    const Variant& v = GetData();
    if (v.IsNull())
        return "";
    // With an empty false text, a false value reads as an empty string.
    return v.AsBoolean() ? FTrueText : FFalseText;
}

bool TBooleanField::GetAsBoolean() const
{
    return GetData().AsBoolean();
}

Variant TBooleanField::GetAsVariant() const
{
    const Variant& v = GetData();
    return v.IsNull() ? Variant() : Variant(v.AsBoolean());
}

void TBooleanField::SetAsBoolean(bool Value)
{
    SetData(Variant(Value));
}

void TBooleanField::SetAsString(const std::string& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    // A prefix of either text selects it, compared without regard to case.
    auto startsWith = [&](const std::string& text) {
        return Value.size() <= text.size() && rtl::SameText(text.substr(0, Value.size()), Value);
    };
    // The false text is tried first, so when both texts start with the same letters, that prefix
    // means false.
    if (startsWith(FFalseText))
        SetAsBoolean(false);
    else if (startsWith(FTrueText))
        SetAsBoolean(true);
    else
        DatabaseError("'" + Value + "' is not a valid boolean value for field '" + DisplayName() + "'");
}

void TBooleanField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull())
        Clear();
    else if (Value.Kind() == TVarKind::String)
        SetAsString(Value.StringRef());
    else
        SetAsBoolean(Value.AsBoolean());
}

// ---------------------------------------------------------------- TDateTimeField

TDateTimeField::TDateTimeField(rtl::TComponent* AOwner) : TField(AOwner)
{
    SetDataType(TFieldType::ftDateTime);
}

TDateField::TDateField(rtl::TComponent* AOwner) : TDateTimeField(AOwner)
{
    SetDataType(TFieldType::ftDate);
}

TTimeField::TTimeField(rtl::TComponent* AOwner) : TDateTimeField(AOwner)
{
    SetDataType(TFieldType::ftTime);
}

double TDateTimeField::GetAsFloat() const
{
    return GetData().AsDateTime();
}

TDateTime TDateTimeField::GetAsDateTime() const
{
    return GetData().AsDateTime();
}

Variant TDateTimeField::GetAsVariant() const
{
    const Variant& v = GetData();
    return v.IsNull() ? Variant() : Variant::FromDateTime(v.AsDateTime());
}

std::string TDateTimeField::GetAsString() const
{
    return GetText(false);
}

std::string TDateTimeField::GetText(bool Display) const
{
    if (IsNull())
        return "";
    std::string format;
    // The edit text and AsString ignore DisplayFormat. With no format chosen, "c" (the settings'
    // date and time) is used, which is always the case for a plain date-time edit text.
    if (Display && !FDisplayFormat.empty())
        format = FDisplayFormat;
    else if (DataType() == TFieldType::ftDate)
        format = rtl::FormatSettings.ShortDateFormat;
    else if (DataType() == TFieldType::ftTime)
        format = rtl::FormatSettings.LongTimeFormat;
    return rtl::FormatDateTime(format.empty() ? std::string_view("c") : std::string_view(format), GetAsDateTime());
}

void TDateTimeField::SetAsDateTime(TDateTime Value)
{
    // A date field keeps the day only, a time field the time of day only.
    if (DataType() == TFieldType::ftDate)
        Value = std::trunc(Value);
    else if (DataType() == TFieldType::ftTime)
        Value = std::fabs(Value - std::trunc(Value));
    SetData(Variant::FromDateTime(Value));
}

void TDateTimeField::SetAsFloat(double Value)
{
    SetAsDateTime(Value);
}

void TDateTimeField::SetAsString(const std::string& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    // Parses with the function that matches the field's kind, so a time field takes a text with no
    // date.
    switch (DataType()) {
    case TFieldType::ftDate:
        SetAsDateTime(rtl::StrToDate(Value));
        break;
    case TFieldType::ftTime:
        SetAsDateTime(rtl::StrToTime(Value));
        break;
    default:
        SetAsDateTime(rtl::StrToDateTime(Value));
        break;
    }
}

void TDateTimeField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull())
        Clear();
    else if (Value.Kind() == TVarKind::String)
        SetAsString(Value.StringRef());
    else
        SetAsDateTime(Value.AsDateTime());
}

// ---------------------------------------------------------------- TBlobField

TBlobField::TBlobField(rtl::TComponent* AOwner) : TField(AOwner)
{
    SetDataType(TFieldType::ftBlob);
}

TMemoField::TMemoField(rtl::TComponent* AOwner) : TBlobField(AOwner)
{
    SetDataType(TFieldType::ftMemo);
}

std::string TBlobField::GetAsString() const
{
    const Variant& v = GetData();
    return v.Kind() == TVarKind::String ? v.StringRef() : v.AsString();
}

Variant TBlobField::GetAsVariant() const
{
    const Variant& v = GetData();
    return v.IsNull() ? Variant() : Variant(GetAsString());
}

std::string TBlobField::GetText(bool) const
{
    // Upper case marks a value that is present, mixed case a null one; the contents are never
    // shown.
    return IsNull() ? "(Blob)" : "(BLOB)";
}

std::string TMemoField::GetText(bool) const
{
    return IsNull() ? "(Memo)" : "(MEMO)";
}

int32_t TBlobField::BlobSize() const
{
    const Variant& v = GetData();
    // Null and any non-string Variant report a size of 0.
    return v.Kind() == TVarKind::String ? static_cast<int32_t>(v.StringRef().size()) : 0;
}

void TBlobField::SetAsString(const std::string& Value)
{
    SetData(Variant(Value));
}

void TBlobField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull())
        Clear();
    else
        SetAsString(Value.AsString());
}

void TBlobField::LoadFromStream(rtl::TStream* Stream)
{
    std::string bytes;
    // Reads from the stream's current position to its end. Nothing left stores an empty string,
    // not null.
    int64_t count = Stream->Size() - Stream->Position();
    if (count > 0) {
        bytes.resize(static_cast<size_t>(count));
        Stream->ReadBuffer(bytes.data(), static_cast<int32_t>(count));
    }
    SetAsString(bytes);
}

void TBlobField::SaveToStream(rtl::TStream* Stream) const
{
    std::string bytes = GetAsString();
    // A null or empty value writes nothing.
    if (!bytes.empty())
        Stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TBlobField::LoadFromFile(const std::string& FileName)
{
    // The stream lives only for this call and is closed as it goes out of scope, even when loading
    // fails.
    rtl::TFileStream stream(FileName, rtl::fmOpenRead);
    LoadFromStream(&stream);
}

void TBlobField::SaveToFile(const std::string& FileName) const
{
    rtl::TFileStream stream(FileName, rtl::fmCreate);
    SaveToStream(&stream);
}

// ---------------------------------------------------------------- TFields

TField* TFields::Fields(int32_t Index) const
{
    // Out-of-range indexes throw EListError rather than reading past the list.
    if (Index < 0 || Index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FList[static_cast<size_t>(Index)];
}

int32_t TFields::IndexOf(const TField* Field) const
{
    auto it = std::find(FList.begin(), FList.end(), Field);
    return it == FList.end() ? -1 : static_cast<int32_t>(it - FList.begin());
}

TField* TFields::FindField(const std::string& FieldName) const
{
    for (TField* field : FList)
        if (SameName(field->FieldName(), FieldName))
            return field;
    return nullptr;
}

TField* TFields::FieldByName(const std::string& FieldName) const
{
    TField* field = FindField(FieldName);
    if (!field)
        DatabaseError("Field '" + FieldName + "' not found", FDataSet);
    return field;
}

void TFields::Add(TField* Field)
{
    // An unnamed field never counts as a duplicate. The name check comes before the field leaves
    // its old list, so a failure changes nothing.
    if (!Field->FieldName().empty() && FindField(Field->FieldName()))
        DatabaseError("Duplicate field name '" + Field->FieldName() + "'", FDataSet);
    if (Field->FDataSet)
        Field->FDataSet->FFields->Remove(Field);
    FList.push_back(Field);
    Field->FDataSet = FDataSet;
}

void TFields::Remove(TField* Field)
{
    auto it = std::find(FList.begin(), FList.end(), Field);
    if (it == FList.end())
        return;
    FList.erase(it);
    Field->FDataSet = nullptr;
    // A removed field's field number is reset along with its dataset link.
    Field->FFieldNo = 0;
}

void TFields::Clear()
{
    while (!FList.empty()) {
        TField* field = FList.back();
        FList.pop_back();
        // Clearing the link first keeps BeforeDestruction from looking for the field in this list
        // again.
        field->FDataSet = nullptr;
        rtl::Destroy(field);
    }
}

// ---------------------------------------------------------------- field definitions

TField* CreateFieldOfType(TFieldType DataType, rtl::TComponent* Owner)
{
    TField* field = nullptr;
    // Fields that return at once keep the data type their constructor set, so ftWideString gives a
    // field of type ftString. The memo and blob kinds break out, and their requested type is
    // stored below: ftGraphic gives a TBlobField of type ftGraphic.
    switch (DataType) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
        return rtl::New<TStringField>(Owner);
    case TFieldType::ftFixedChar: {
        auto* f = rtl::New<TStringField>(Owner);
        f->SetFixedChar(true);
        return f;
    }
    case TFieldType::ftSmallint:
        return rtl::New<TSmallintField>(Owner);
    case TFieldType::ftInteger:
        return rtl::New<TIntegerField>(Owner);
    case TFieldType::ftWord:
        return rtl::New<TWordField>(Owner);
    case TFieldType::ftAutoInc:
        return rtl::New<TAutoIncField>(Owner);
    case TFieldType::ftLargeint:
        return rtl::New<TLargeintField>(Owner);
    case TFieldType::ftBoolean:
        return rtl::New<TBooleanField>(Owner);
    case TFieldType::ftFloat:
        return rtl::New<TFloatField>(Owner);
    case TFieldType::ftCurrency:
        return rtl::New<TCurrencyField>(Owner);
    case TFieldType::ftBCD:
        return rtl::New<TBCDField>(Owner);
    case TFieldType::ftFMTBcd:
        return rtl::New<TFMTBCDField>(Owner);
    case TFieldType::ftDate:
        return rtl::New<TDateField>(Owner);
    case TFieldType::ftTime:
        return rtl::New<TTimeField>(Owner);
    case TFieldType::ftDateTime:
        return rtl::New<TDateTimeField>(Owner);
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
        field = rtl::New<TMemoField>(Owner);
        break;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        field = rtl::New<TBlobField>(Owner);
        break;
    case TFieldType::ftUnknown:
    case TFieldType::ftCursor:
        DatabaseError(std::string("Field type ") + FieldTypeName(DataType) + " is not supported");
    }
    field->SetDataType(DataType);
    return field;
}

TField* TFieldDef::CreateField(rtl::TComponent* Owner, TDataSet* DataSet) const
{
    TField* field = CreateFieldOfType(DataType, Owner);
    try {
        field->SetFieldName(Name);
        // Only the string, BCD, FMT BCD and blob kinds take the definition's size; for FMT BCD
        // that size is the scale.
        if (rtl::Is<TStringField>(field) || rtl::Is<TBCDField>(field) || rtl::Is<TFMTBCDField>(field) ||
            rtl::Is<TBlobField>(field))
            field->SetSize(Size);
        // A precision of 0 or less leaves each class's default precision in place.
        if (rtl::Is<TFloatField>(field) && Precision > 0)
            rtl::As<TFloatField>(field)->SetPrecision(Precision);
        if (rtl::Is<TBCDField>(field) && Precision > 0)
            rtl::As<TBCDField>(field)->SetPrecision(Precision);
        if (rtl::Is<TFMTBCDField>(field) && Precision > 0)
            rtl::As<TFMTBCDField>(field)->SetPrecision(Precision);
        field->SetRequired(Required);
        field->SetOrigin(Origin);
        // Attached last, so a duplicate name in the dataset fails only after everything else is
        // set. Any failure destroys the new field before the exception passes on.
        field->SetDataSet(DataSet);
    } catch (...) {
        rtl::Destroy(field);
        throw;
    }
    return field;
}

TFieldDefs::~TFieldDefs()
{
    for (TFieldDef* def : FList)
        rtl::Destroy(def);
}

TFieldDef* TFieldDefs::Items(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FList[static_cast<size_t>(Index)];
}

TFieldDef* TFieldDefs::Add(const std::string& Name, TFieldType DataType, int32_t Size, bool Required)
{
    if (IndexOf(Name) >= 0)
        DatabaseError("Duplicate field name '" + Name + "'");
    auto* def = rtl::New<TFieldDef>(Name, DataType, Size, Required);
    // Numbers are given before the push, so they start at 1: the first definition gets 1, the
    // second 2.
    def->FieldNo = Count() + 1;
    FList.push_back(def);
    return def;
}

int32_t TFieldDefs::IndexOf(const std::string& Name) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (SameName(FList[i]->Name, Name))
            return static_cast<int32_t>(i);
    return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& Name) const
{
    int32_t index = IndexOf(Name);
    // Unlike TFields::FindField, which returns null, an unknown name here fails through
    // DatabaseError.
    if (index < 0)
        DatabaseError("Field '" + Name + "' not found");
    return FList[static_cast<size_t>(index)];
}

void TFieldDefs::Clear()
{
    for (TFieldDef* def : FList)
        rtl::Destroy(def);
    FList.clear();
}

}  // namespace db
