// Fields and field definitions of a dataset.
//
// A TField is the typed view of one column of its dataset's current record: it
// reads and writes the record's value and converts between its type and the
// others (AsString, AsInteger, ...) as the original platform's field classes do.
// A TFieldDef describes a column (name, type, size) before fields exist; a
// dataset creates its default fields from its definitions when it opens without
// persistent fields.
//
// Fields belong to their dataset: the dataset frees the fields in its list when it
// is freed, and a field freed by its owner first leaves its dataset.
#pragma once

#include "DbCommon.h"

#include "Component.h"

#include <functional>
#include <string>
#include <vector>

namespace rtl {
class TStream;
}

namespace db {

class TDataSet;
class TField;

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

using TFieldNotifyEvent = std::function<void(TField* Sender)>;

class TField : public rtl::TComponent {
    RTL_DECLARE_CLASS(TField)
public:
    explicit TField(rtl::TComponent* AOwner = nullptr);
    void BeforeDestruction() override;

    TDataSet* DataSet() const { return FDataSet; }
    // Moves the field into Value's field list (both datasets must be closed).
    void SetDataSet(TDataSet* Value);

    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    bool Calculated() const { return FFieldKind == TFieldKind::fkCalculated; }
    int32_t Size() const { return FSize; }
    void SetSize(int32_t Value);
    // The column's place in the record (1-based) while the dataset is open.
    int32_t FieldNo() const { return FFieldNo; }
    // The position in the dataset's field list.
    int32_t Index() const;
    void SetIndex(int32_t Value);

    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // The dataset a lookup field takes its values from (not owned; a freed
    // dataset leaves the field).
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    // A lookup field's key fields of this dataset, of the lookup dataset, and
    // the column it shows (kept for the caller: this layer computes no lookup
    // values).
    std::string KeyFields, LookupKeyFields, LookupResultField;

    // The label shown for the field: DisplayLabel when set, else FieldName.
    std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const std::string& Value) { FDisplayLabel = Value; }
    std::string DisplayName() const { return DisplayLabel(); }
    int32_t DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultDisplayWidth(); }
    void SetDisplayWidth(int32_t Value) { FDisplayWidth = Value; }
    // Where the column comes from in the database ("TABLE.COLUMN"); empty for
    // computed columns and fields of memory datasets.
    const std::string& Origin() const { return FOrigin; }
    void SetOrigin(const std::string& Value) { FOrigin = Value; }

    virtual bool IsBlob() const { return false; }
    bool IsNull() const;
    void Clear();

    std::string AsString() const { return GetAsString(); }
    virtual void SetAsString(const std::string& Value);
    int32_t AsInteger() const { return GetAsInteger(); }
    virtual void SetAsInteger(int32_t Value);
    int64_t AsLargeInt() const { return GetAsLargeInt(); }
    virtual void SetAsLargeInt(int64_t Value);
    double AsFloat() const { return GetAsFloat(); }
    virtual void SetAsFloat(double Value);
    rtl::Currency AsCurrency() const { return GetAsCurrency(); }
    virtual void SetAsCurrency(rtl::Currency Value);
    bool AsBoolean() const { return GetAsBoolean(); }
    virtual void SetAsBoolean(bool Value);
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    virtual void SetAsDateTime(TDateTime Value);
    Variant AsVariant() const { return GetAsVariant(); }
    virtual void SetAsVariant(const Variant& Value);
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }

    // The text for editing (EditFormat) and for display (DisplayFormat).
    std::string Text() const { return GetText(false); }
    void SetText(const std::string& Value) { SetAsString(Value); }
    std::string DisplayText() const { return GetText(true); }

    // The value of the stored record while the current record is edited.
    Variant OldValue() const;

    // The raw value of the active record, in the type's canonical kind.
    const Variant& GetData() const;
    // Stores a raw value (already of the canonical kind) in the active record.
    void SetData(const Variant& Value);

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;

protected:
    virtual std::string GetAsString() const;
    virtual int32_t GetAsInteger() const;
    virtual int64_t GetAsLargeInt() const;
    virtual double GetAsFloat() const;
    virtual rtl::Currency GetAsCurrency() const;
    virtual bool GetAsBoolean() const;
    virtual TDateTime GetAsDateTime() const;
    virtual Variant GetAsVariant() const;
    virtual std::string GetText(bool Display) const;
    virtual int32_t DefaultDisplayWidth() const { return 10; }

    void SetDataType(TFieldType Value) { FDataType = Value; }
    [[noreturn]] void AccessError(const char* TypeName) const;
    [[noreturn]] void RangeError(double Value, double Min, double Max) const;

protected:
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TFields;
    friend TField* CreateFieldOfType(TFieldType DataType, rtl::TComponent* Owner);

    TDataSet* FDataSet = nullptr;
    TDataSet* FLookupDataSet = nullptr;
    std::string FFieldName;
    std::string FDisplayLabel;
    std::string FOrigin;
    TFieldType FDataType = TFieldType::ftUnknown;
    TFieldKind FFieldKind = TFieldKind::fkData;
    int32_t FSize = 0;
    int32_t FFieldNo = 0;
    int32_t FDisplayWidth = 0;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FVisible = true;
};

class TStringField : public TField {
    RTL_DECLARE_CLASS(TStringField)
public:
    explicit TStringField(rtl::TComponent* AOwner = nullptr);
    // CHAR columns: the value is held without its trailing blanks.
    bool FixedChar() const { return DataType() == TFieldType::ftFixedChar; }
    void SetFixedChar(bool Value);

    void SetAsString(const std::string& Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsFloat(double Value) override;
    void SetAsCurrency(rtl::Currency Value) override;
    void SetAsBoolean(bool Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsVariant(const Variant& Value) override;

protected:
    std::string GetAsString() const override;
    int32_t GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    rtl::Currency GetAsCurrency() const override;
    bool GetAsBoolean() const override;
    TDateTime GetAsDateTime() const override;
    Variant GetAsVariant() const override;
    int32_t DefaultDisplayWidth() const override { return Size(); }
};

// Integer, float and BCD fields: formatted with DisplayFormat and EditFormat
// (FormatFloat patterns) when they are set.
class TNumericField : public TField {
    RTL_DECLARE_CLASS(TNumericField)
public:
    explicit TNumericField(rtl::TComponent* AOwner = nullptr) : TField(AOwner) {}
    const std::string& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& Value) { FDisplayFormat = Value; }
    const std::string& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const std::string& Value) { FEditFormat = Value; }

protected:
    std::string GetText(bool Display) const override;
    // The pattern for display or editing; empty when none is set.
    const std::string& TextFormat(bool Display) const
    {
        return (Display || FEditFormat.empty()) ? FDisplayFormat : FEditFormat;
    }

private:
    std::string FDisplayFormat;
    std::string FEditFormat;
};

class TIntegerField : public TNumericField {
    RTL_DECLARE_CLASS(TIntegerField)
public:
    explicit TIntegerField(rtl::TComponent* AOwner = nullptr);

    void SetAsString(const std::string& Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsFloat(double Value) override;
    void SetAsVariant(const Variant& Value) override;

protected:
    std::string GetAsString() const override;
    int32_t GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    Variant GetAsVariant() const override;
    // The range of the type's values.
    virtual int64_t MinValue() const { return INT32_MIN; }
    virtual int64_t MaxValue() const { return INT32_MAX; }
};

class TSmallintField : public TIntegerField {
    RTL_DECLARE_CLASS(TSmallintField)
public:
    explicit TSmallintField(rtl::TComponent* AOwner = nullptr);

protected:
    int64_t MinValue() const override { return INT16_MIN; }
    int64_t MaxValue() const override { return INT16_MAX; }
};

class TWordField : public TIntegerField {
    RTL_DECLARE_CLASS(TWordField)
public:
    explicit TWordField(rtl::TComponent* AOwner = nullptr);

protected:
    int64_t MinValue() const override { return 0; }
    int64_t MaxValue() const override { return UINT16_MAX; }
};

class TAutoIncField : public TIntegerField {
    RTL_DECLARE_CLASS(TAutoIncField)
public:
    explicit TAutoIncField(rtl::TComponent* AOwner = nullptr);
};

class TLargeintField : public TIntegerField {
    RTL_DECLARE_CLASS(TLargeintField)
public:
    explicit TLargeintField(rtl::TComponent* AOwner = nullptr);

protected:
    int32_t GetAsInteger() const override;
    int64_t MinValue() const override { return INT64_MIN; }
    int64_t MaxValue() const override { return INT64_MAX; }
    int32_t DefaultDisplayWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
    RTL_DECLARE_CLASS(TFloatField)
public:
    explicit TFloatField(rtl::TComponent* AOwner = nullptr);

    // Shown as a currency amount when no DisplayFormat is set.
    bool Currency() const { return FCurrency; }
    void SetCurrency(bool Value) { FCurrency = Value; }
    int32_t Precision() const { return FPrecision; }
    void SetPrecision(int32_t Value) { FPrecision = Value < 2 ? 2 : Value > 15 ? 15 : Value; }

    void SetAsString(const std::string& Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsFloat(double Value) override;
    void SetAsCurrency(rtl::Currency Value) override;
    void SetAsVariant(const Variant& Value) override;

protected:
    std::string GetAsString() const override;
    int32_t GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    rtl::Currency GetAsCurrency() const override;
    Variant GetAsVariant() const override;
    std::string GetText(bool Display) const override;

private:
    bool FCurrency = false;
    int32_t FPrecision = 15;
};

class TCurrencyField : public TFloatField {
    RTL_DECLARE_CLASS(TCurrencyField)
public:
    explicit TCurrencyField(rtl::TComponent* AOwner = nullptr);
};

// A fixed-point number held as a Currency (four decimals).
class TBCDField : public TNumericField {
    RTL_DECLARE_CLASS(TBCDField)
public:
    explicit TBCDField(rtl::TComponent* AOwner = nullptr);

    bool Currency() const { return FCurrency; }
    void SetCurrency(bool Value) { FCurrency = Value; }
    int32_t Precision() const { return FPrecision; }
    void SetPrecision(int32_t Value) { FPrecision = Value; }

    void SetAsString(const std::string& Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsFloat(double Value) override;
    void SetAsCurrency(rtl::Currency Value) override;
    void SetAsVariant(const Variant& Value) override;

protected:
    std::string GetAsString() const override;
    int32_t GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    rtl::Currency GetAsCurrency() const override;
    Variant GetAsVariant() const override;
    std::string GetText(bool Display) const override;

private:
    bool FCurrency = false;
    int32_t FPrecision = 18;
};

// An exact decimal of the field's Size decimals (0..18) held as a TDecimal: the
// NUMERIC and DECIMAL columns of SQL dialect 3 that a Currency cannot hold. Every
// value a 64-bit integer scaled by Size holds reads and writes exactly (AsString,
// AsDecimal, AsVariant); a value with more decimals is rounded half away from
// zero, as the engine stores it. AsFloat gives the nearest double; AsCurrency
// and AsInteger raise where the value does not fit. A DisplayFormat or
// EditFormat formats the value exactly within the Currency range (rounded to
// four decimals first), beyond it the nearest double.
class TFMTBCDField : public TNumericField {
    RTL_DECLARE_CLASS(TFMTBCDField)
public:
    explicit TFMTBCDField(rtl::TComponent* AOwner = nullptr);

    int32_t Precision() const { return FPrecision; }
    void SetPrecision(int32_t Value) { FPrecision = Value; }

    TDecimal AsDecimal() const;
    void SetAsDecimal(TDecimal Value);

    void SetAsString(const std::string& Value) override;
    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    void SetAsFloat(double Value) override;
    void SetAsCurrency(rtl::Currency Value) override;
    void SetAsVariant(const Variant& Value) override;

protected:
    std::string GetAsString() const override;
    int32_t GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    rtl::Currency GetAsCurrency() const override;
    Variant GetAsVariant() const override;
    std::string GetText(bool Display) const override;
    int32_t DefaultDisplayWidth() const override { return 20; }

private:
    // The field's scale: Size within 0..18.
    int32_t Scale() const;
    [[noreturn]] void DoesNotFit(const char* TypeName) const;

    int32_t FPrecision = 18;
};

class TBooleanField : public TField {
    RTL_DECLARE_CLASS(TBooleanField)
public:
    explicit TBooleanField(rtl::TComponent* AOwner = nullptr);

    // "True;False" by default: the texts of the two values.
    std::string DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const std::string& Value);

    void SetAsString(const std::string& Value) override;
    void SetAsBoolean(bool Value) override;
    void SetAsVariant(const Variant& Value) override;

protected:
    std::string GetAsString() const override;
    bool GetAsBoolean() const override;
    Variant GetAsVariant() const override;
    int32_t DefaultDisplayWidth() const override { return 5; }

private:
    std::string FDisplayValues = "True;False";
    std::string FTrueText = "True";
    std::string FFalseText = "False";
};

// Date, time and date-time fields share the value (a TDateTime); their default
// text is the short date, the long time, or both.
class TDateTimeField : public TField {
    RTL_DECLARE_CLASS(TDateTimeField)
public:
    explicit TDateTimeField(rtl::TComponent* AOwner = nullptr);

    const std::string& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& Value) { FDisplayFormat = Value; }

    void SetAsString(const std::string& Value) override;
    void SetAsFloat(double Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsVariant(const Variant& Value) override;

protected:
    std::string GetAsString() const override;
    double GetAsFloat() const override;
    TDateTime GetAsDateTime() const override;
    Variant GetAsVariant() const override;
    std::string GetText(bool Display) const override;
    int32_t DefaultDisplayWidth() const override { return 18; }

private:
    std::string FDisplayFormat;
};

class TDateField : public TDateTimeField {
    RTL_DECLARE_CLASS(TDateField)
public:
    explicit TDateField(rtl::TComponent* AOwner = nullptr);
};

class TTimeField : public TDateTimeField {
    RTL_DECLARE_CLASS(TTimeField)
public:
    explicit TTimeField(rtl::TComponent* AOwner = nullptr);
};

// Binary large objects; the value is the bytes.
class TBlobField : public TField {
    RTL_DECLARE_CLASS(TBlobField)
public:
    explicit TBlobField(rtl::TComponent* AOwner = nullptr);

    bool IsBlob() const override { return true; }
    int32_t BlobSize() const;
    // Replaces the value by the rest of Stream (from its position).
    void LoadFromStream(rtl::TStream* Stream);
    // Writes the value at Stream's position.
    void SaveToStream(rtl::TStream* Stream) const;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;

protected:
    std::string GetAsString() const override;
    Variant GetAsVariant() const override;
    std::string GetText(bool Display) const override;
};

class TMemoField : public TBlobField {
    RTL_DECLARE_CLASS(TMemoField)
public:
    explicit TMemoField(rtl::TComponent* AOwner = nullptr);

protected:
    std::string GetText(bool Display) const override;
};

// The field list of a dataset, in column order.
class TFields : public rtl::TObject {
    RTL_DECLARE_CLASS(TFields)
public:
    explicit TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}

    TDataSet* DataSet() const { return FDataSet; }
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    TField* Fields(int32_t Index) const;  // raises EListError out of range
    TField* operator[](int32_t Index) const { return Fields(Index); }
    int32_t IndexOf(const TField* Field) const;
    // Matched without regard to (ASCII) case; nil when absent.
    TField* FindField(const std::string& FieldName) const;
    // Raises EDatabaseError "Field 'X' not found".
    TField* FieldByName(const std::string& FieldName) const;

    void Add(TField* Field);
    void Remove(TField* Field);
    // Frees every field.
    void Clear();

    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    friend class TField;
    friend class TDataSet;

    TDataSet* FDataSet;
    std::vector<TField*> FList;
};

class TFieldDef : public rtl::TObject {
    RTL_DECLARE_CLASS(TFieldDef)
public:
    TFieldDef() = default;
    TFieldDef(const std::string& AName, TFieldType ADataType, int32_t ASize, bool ARequired)
        : Name(AName), DataType(ADataType), Size(ASize), Required(ARequired)
    {
    }

    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int32_t Size = 0;
    bool Required = false;
    int32_t Precision = 0;
    int32_t FieldNo = 0;
    // "TABLE.COLUMN" of a database column (given to the created field as Origin).
    std::string Origin;

    // Creates the field of this definition for DataSet (owned by Owner).
    TField* CreateField(rtl::TComponent* Owner, TDataSet* DataSet) const;
};

class TFieldDefs : public rtl::TObject {
    RTL_DECLARE_CLASS(TFieldDefs)
public:
    TFieldDefs() = default;
    ~TFieldDefs() override;

    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    TFieldDef* Items(int32_t Index) const;
    TFieldDef* operator[](int32_t Index) const { return Items(Index); }
    // Raises EDatabaseError "Duplicate field name 'X'" for a name already defined.
    TFieldDef* Add(const std::string& Name, TFieldType DataType, int32_t Size = 0, bool Required = false);
    int32_t IndexOf(const std::string& Name) const;
    TFieldDef* Find(const std::string& Name) const;  // raises "Field 'X' not found"
    void Clear();

private:
    std::vector<TFieldDef*> FList;
};

// The field class of a field type; raises EDatabaseError "Field type %s is not
// supported" for types without one.
TField* CreateFieldOfType(TFieldType DataType, rtl::TComponent* Owner);

// ASCII case-insensitive equality, as field and parameter names are matched.
bool SameName(const std::string& A, const std::string& B);

}  // namespace db
