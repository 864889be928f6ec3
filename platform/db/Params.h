// Statement parameters: a named value with its data type, as queries bind them
// (ParamByName("Id")->SetAsInteger(7)). Names are matched without regard to
// (ASCII) case; a statement that uses one name in several places has one
// parameter for all of them.
#pragma once

#include "DbCommon.h"

#include "Object.h"

#include <string>
#include <vector>

namespace rtl {
class TStream;
}

namespace db {

class TField;

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam : public rtl::TObject {
    RTL_DECLARE_CLASS(TParam)
public:
    TParam() = default;
    TParam(const std::string& AName, TFieldType ADataType, TParamType AParamType)
        : FName(AName), FDataType(ADataType), FParamType(AParamType)
    {
    }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType Value) { FParamType = Value; }
    // A value (null included) was assigned.
    bool Bound() const { return FBound; }
    void SetBound(bool Value) { FBound = Value; }

    bool IsNull() const { return FValue.IsNull(); }
    // Sets the value to null and keeps the data type.
    void Clear();
    const Variant& Value() const { return FValue; }
    // Sets the value; the data type follows the value's kind unless one was set.
    void SetValue(const Variant& Value);

    std::string AsString() const { return FValue.AsString(); }
    void SetAsString(const std::string& Value) { Set(Variant(Value), TFieldType::ftString); }
    int32_t AsInteger() const { return static_cast<int32_t>(FValue.AsInt64()); }
    void SetAsInteger(int32_t Value) { Set(Variant(Value), TFieldType::ftInteger); }
    int64_t AsLargeInt() const { return FValue.AsInt64(); }
    void SetAsLargeInt(int64_t Value) { Set(Variant(Value), TFieldType::ftLargeint); }
    double AsFloat() const { return FValue.AsFloat(); }
    void SetAsFloat(double Value) { Set(Variant(Value), TFieldType::ftFloat); }
    rtl::Currency AsCurrency() const { return FValue.AsCurrency(); }
    void SetAsCurrency(rtl::Currency Value) { Set(Variant(Value), TFieldType::ftCurrency); }
    // An exact decimal (bound as the engine's scaled 64-bit integer).
    TDecimal AsDecimal() const { return FValue.AsDecimal(); }
    void SetAsDecimal(TDecimal Value) { Set(Variant(Value), TFieldType::ftFMTBcd); }
    bool AsBoolean() const { return FValue.AsBoolean(); }
    void SetAsBoolean(bool Value) { Set(Variant(Value), TFieldType::ftBoolean); }
    TDateTime AsDateTime() const { return FValue.AsDateTime(); }
    void SetAsDateTime(TDateTime Value) { Set(Variant::FromDateTime(Value), TFieldType::ftDateTime); }
    // The day only (the time of day is dropped).
    void SetAsDate(TDateTime Value);
    TDateTime AsDate() const { return FValue.AsDateTime(); }
    void SetAsTime(TDateTime Value);
    std::string AsMemo() const { return FValue.AsString(); }
    void SetAsMemo(const std::string& Value) { Set(Variant(Value), TFieldType::ftMemo); }
    std::string AsBlob() const { return FValue.AsString(); }
    void SetAsBlob(const std::string& Value) { Set(Variant(Value), TFieldType::ftBlob); }
    // Reads the rest of Stream (from its position) as the value, of type BlobType.
    void LoadFromStream(rtl::TStream* Stream, TFieldType BlobType);
    void LoadFromFile(const std::string& FileName, TFieldType BlobType);
    // Takes the field's value and type.
    void AssignField(const TField* Field);

private:
    void Set(Variant Value, TFieldType Type);

    std::string FName;
    TFieldType FDataType = TFieldType::ftUnknown;
    TParamType FParamType = TParamType::ptUnknown;
    Variant FValue;
    bool FBound = false;
};

class TParams : public rtl::TObject {
    RTL_DECLARE_CLASS(TParams)
public:
    TParams() = default;
    ~TParams() override;

    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    TParam* Items(int32_t Index) const;  // raises EListError out of range
    TParam* operator[](int32_t Index) const { return Items(Index); }
    TParam* FindParam(const std::string& Name) const;
    // Raises EDatabaseError "Parameter 'X' not found".
    TParam* ParamByName(const std::string& Name) const;
    TParam* CreateParam(TFieldType DataType, const std::string& Name, TParamType ParamType);
    // Copies the values (and types) of Source's parameters of the same names.
    void AssignValues(const TParams* Source);
    void Clear();

    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    std::vector<TParam*> FList;
};

}  // namespace db
