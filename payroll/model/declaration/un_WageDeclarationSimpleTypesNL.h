// The simple types of the wage declaration (Loonaangifte 2007/01): one value
// each, with the restrictions (lengths, ranges, precisions, allowed
// characters) that the serialised document carries beside it.
//
// Ten bases hold the values and their rules; the 46 schema types derive from
// them and are rows of one table (BD_SIMPLE_TYPES below: class, base, own rule,
// allowed characters), except the postal code, which has fields of its own.
// Values get into a declaration only by reading a serialised document: the
// classes have no public value setters.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <bitset>
#include <cstdint>
#include <span>
#include <string>

class TkelDate;
class TkelDateTime;
class TkelDTFormat;

// A format rule that a schema type adds to its base's.
enum class TBDRule : uint8_t {
    None,
    SofiNr,  // not "000..." in its nine-digit text, which it is written as
    LbTab,   // three characters: 0 2 3 5 6 7 9, then 1 2 4 5 9, then a digit
    Voorl,   // upper-case letters A..Z only
};

// A schema type's row of the table.
struct TBDSimpleTypeInfo {
    TBDRule Rule;
    const char* EnumValues;  // the allowed characters of a code type, in order
};

// The root of every declaration element. Parent is never assigned by the
// binding (the list types name it in one message); ElementName is the
// element's XML name, read from the document.
class TBDDataType : public TkelNonReferenceCountedInterfacedObject, public virtual IkelCustomSerializable {
    RTL_DECLARE_CLASS(TBDDataType)
public:
    TBDDataType() = default;

    TBDDataType* GetParent() const { return FParent; }
    const std::string& GetElementName() const { return FElementName; }

    virtual bool IsAssigned() const = 0;
    // Bases without a rule of their own: assigned.
    virtual bool IsValid();
    // The same ElementName (case-sensitive) and ShortTypeName.
    virtual bool IsEqual(TBDDataType* Other);
    // String "ElementName".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

    // The class name without its first three characters (TBDCdAGH: CdAGH).
    std::string ShortTypeName() const;
    // ShortTypeName + ElementName + "As".
    std::string AssignedFlagName() const;

    // The table row of a schema type; nil for the bases.
    virtual const TBDSimpleTypeInfo* SchemaInfo() const { return nullptr; }

private:
    TBDDataType* FParent = nullptr;
    std::string FElementName;
};

class TBDSimpleType : public TBDDataType {
    RTL_DECLARE_CLASS(TBDSimpleType)
public:
    TBDSimpleType() = default;

    bool IsAssigned() const override { return FIsAssigned; }
    // Also the same declaration text.
    bool IsEqual(TBDDataType* Other) override;
    // ... then Boolean "IsAssigned".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

    // The value as the declaration writes it.
    virtual std::string AsString() = 0;
    // Unassigned, the value reset.
    virtual void Clear();

protected:
    void SetIsAssigned(bool Value) { FIsAssigned = Value; }

private:
    bool FIsAssigned = false;
};

class TBDString : public TBDSimpleType {
    RTL_DECLARE_CLASS(TBDString)
public:
    TBDString() = default;

    const std::string& GetValue() const { return FValue; }
    std::string AsString() override { return FValue; }
    void Clear() override;
    // ... then String "Value".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

private:
    std::string FValue;
};

class TBDInteger : public TBDSimpleType {
    RTL_DECLARE_CLASS(TBDInteger)
public:
    TBDInteger() = default;

    int64_t GetValue() const { return FValue; }
    // Decimal digits; a social-security number zero-padded to nine.
    std::string AsString() override;
    void Clear() override;
    // ... then Int64 "Value".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

private:
    int64_t FValue = 0;
};

class TBDLengthLimitedString : public TBDString {
    RTL_DECLARE_CLASS(TBDLengthLimitedString)
public:
    TBDLengthLimitedString() = default;

    int32_t GetMinLength() const { return FMinLength; }
    int32_t GetMaxLength() const { return FMaxLength; }
    // The length in characters within the bounds (exactly MaxLength when
    // both are equal), then the schema type's rule.
    bool IsValid() override;
    // ... then Integer "MinLength", Integer "MaxLength".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

private:
    int32_t FMinLength = 0;
    int32_t FMaxLength = 0;
};

class TBDRangeLimitedInteger : public TBDInteger {
    RTL_DECLARE_CLASS(TBDRangeLimitedInteger)
public:
    TBDRangeLimitedInteger() = default;

    int64_t GetMin() const { return FMin; }
    int64_t GetMax() const { return FMax; }
    // Min <= Value <= Max, then the schema type's rule.
    bool IsValid() override;
    // ... then Int64 "Min", Int64 "Max".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

private:
    int64_t FMin = 0;
    int64_t FMax = 0;
};

class TBDDecimal : public TBDSimpleType {
    RTL_DECLARE_CLASS(TBDDecimal)
public:
    TBDDecimal() = default;

    int32_t GetIntegerPrecision() const { return FIntegerPrecision; }
    int32_t GetFractionalPrecision() const { return FFractionalPrecision; }
    double GetValue() const { return FValue; }
    // -10^IntegerPrecision < Value < 10^IntegerPrecision.
    bool IsValid() override;
    // FractionalPrecision decimals after a ".", whatever the process's
    // decimal separator (precisions 9 and 2: "%9.2f" trimmed).
    std::string AsString() override;
    void Clear() override;
    // ... then Integer "IntegerPrecision", Integer "FractionalPrecision", Real "Value".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

private:
    int32_t FIntegerPrecision = 0;
    int32_t FFractionalPrecision = 0;
    double FValue = 0;
};

// A code: one character out of EnumValues. The allowed characters are written
// from the class's table row and read back from the document.
class TBDEnumeration : public TBDSimpleType {
    RTL_DECLARE_CLASS(TBDEnumeration)
public:
    TBDEnumeration() = default;

    const std::bitset<256>& GetEnumValues() const { return FEnumValues; }
    char GetValue() const { return FValue; }
    bool IsValid() override;
    std::string AsString() override { return std::string(1, FValue); }
    // The value becomes the character with code 0.
    void Clear() override;
    // ... then the list "EnumValues" of Char elements, Boolean AssignedFlagName,
    // and when assigned Char "Value".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

    // The class's allowed characters as Char elements of the open list.
    virtual void DefineEnumValues(TkelUniformSerializationWriter* Writer);

private:
    std::bitset<256> FEnumValues;
    char FValue = '\0';
};

// A date or date-time value, held by one item reference while assigned.
template <class V>
class TBDDateValue : public TBDSimpleType {
public:
    ~TBDDateValue() override;

    V* GetValue() const { return FValue.Get(); }
    // Assigned, and without a date or with one from 0001-01-01 to 9999-12-31
    // (the years a declaration can write).
    bool IsValid() override;
    void Clear() override;
    // ... then the object property "Value" (a V or nil).
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

private:
    rtl::ItemRef<V> FValue;
};

class TBDDate : public TBDDateValue<TkelDate> {
    RTL_DECLARE_CLASS(TBDDate)
public:
    TBDDate() = default;
    // "yyyy-MM-dd"; empty without a date; EConvertError for a date outside
    // the four-digit years.
    std::string AsString() override;
};

class TBDDateTime : public TBDDateValue<TkelDateTime> {
    RTL_DECLARE_CLASS(TBDDateTime)
public:
    TBDDateTime() = default;
    // "yyyy-MM-ddThh:mm:ss" (24-hour clock); empty without a value;
    // EConvertError outside the four-digit years.
    std::string AsString() override;
};

// The Dutch postal code: four digits and two letters (1234AB).
class TBDPc : public TBDSimpleType {
    RTL_DECLARE_CLASS(TBDPc)
public:
    TBDPc() = default;

    int32_t GetIntPart() const { return FIntPart; }
    const std::string& GetStrPart() const { return FStrPart; }
    // 1000..9999 and two upper-case letters A..Z.
    bool IsValid() override;
    // The digits, then the letters in upper case.
    std::string AsString() override;
    void Clear() override;
    // ... then Integer "IntPart", String "StrPart".
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

private:
    int32_t FIntPart = 0;
    std::string FStrPart;
};

// The schema types: class, base, own rule, allowed characters (code types).
// TBDPc, the 46th, is the class above.
#define BD_SIMPLE_TYPES(T)                                           \
    T(TBDNumIV, TBDRangeLimitedInteger, None, "")                    \
    T(TBDAantDG, TBDRangeLimitedInteger, None, "")                   \
    T(TBDAantU, TBDRangeLimitedInteger, None, "")                    \
    T(TBDBedrag9, TBDRangeLimitedInteger, None, "")                  \
    T(TBDBedrag10, TBDRangeLimitedInteger, None, "")                 \
    T(TBDCdAard, TBDRangeLimitedInteger, None, "")                   \
    T(TBDCdCAO, TBDRangeLimitedInteger, None, "")                    \
    T(TBDFsIndFZ, TBDRangeLimitedInteger, None, "")                  \
    T(TBDHuisNr, TBDRangeLimitedInteger, None, "")                   \
    T(TBDNatio, TBDRangeLimitedInteger, None, "")                    \
    T(TBDRisGrp, TBDRangeLimitedInteger, None, "")                   \
    T(TBDSect, TBDRangeLimitedInteger, None, "")                     \
    T(TBDSofiNr, TBDRangeLimitedInteger, SofiNr, "")                 \
    T(TBDVolgNr, TBDRangeLimitedInteger, None, "")                   \
    T(TBDAandIV, TBDLengthLimitedString, None, "")                   \
    T(TBDAppl, TBDLengthLimitedString, None, "")                     \
    T(TBDCdInvlVzp, TBDLengthLimitedString, None, "")                \
    T(TBDCdSrtIV, TBDLengthLimitedString, None, "")                  \
    T(TBDCdZvw, TBDLengthLimitedString, None, "")                    \
    T(TBDContPers, TBDLengthLimitedString, None, "")                 \
    T(TBDHuisNrBtl, TBDLengthLimitedString, None, "")                \
    T(TBDHuisNrToev, TBDLengthLimitedString, None, "")               \
    T(TBDIdBer, TBDLengthLimitedString, None, "")                    \
    T(TBDLandCd, TBDLengthLimitedString, None, "")                   \
    T(TBDLbTab, TBDLengthLimitedString, LbTab, "")                   \
    T(TBDLocOms, TBDLengthLimitedString, None, "")                   \
    T(TBDNmIP, TBDLengthLimitedString, None, "")                     \
    T(TBDPcBtl, TBDLengthLimitedString, None, "")                    \
    T(TBDPersNr, TBDLengthLimitedString, None, "")                   \
    T(TBDRdnEindFlx, TBDLengthLimitedString, None, "")               \
    T(TBDReg, TBDLengthLimitedString, None, "")                      \
    T(TBDSignNm, TBDLengthLimitedString, None, "")                   \
    T(TBDStrt, TBDLengthLimitedString, None, "")                     \
    T(TBDSubNr, TBDLengthLimitedString, None, "")                    \
    T(TBDTelNr, TBDLengthLimitedString, None, "")                    \
    T(TBDVoorl, TBDLengthLimitedString, Voorl, "")                   \
    T(TBDVoorv, TBDLengthLimitedString, None, "")                    \
    T(TBDWoonpl, TBDLengthLimitedString, None, "")                   \
    T(TBDBedrag9_2, TBDDecimal, None, "")                            \
    T(TBDCdAGH, TBDEnumeration, None, "01234")                       \
    T(TBDCdBepTd, TBDEnumeration, None, "OB")                        \
    T(TBDCdIncInkVerm, TBDEnumeration, None, "OBZ")                  \
    T(TBDCdRdnGnBijt, TBDEnumeration, None, "012345")                \
    T(TBDGesl, TBDEnumeration, None, "0129")                         \
    T(TBDIndicatie, TBDEnumeration, None, "JN")

#define BD_DECLARE_SIMPLE_TYPE(Cls, Base, Rule, Values)               \
    class Cls final : public Base {                                   \
        RTL_DECLARE_CLASS(Cls)                                        \
    public:                                                           \
        Cls() = default;                                              \
        const TBDSimpleTypeInfo* SchemaInfo() const override;         \
    };
BD_SIMPLE_TYPES(BD_DECLARE_SIMPLE_TYPE)
#undef BD_DECLARE_SIMPLE_TYPE

// The formatter of the declaration's dates and date-times, made by the
// part's initialisation and freed by its finalisation.
void CreateWageDeclarationFormatter();
void FreeWageDeclarationFormatter();

// The 56 classes to register: the ten bases, then the schema types.
std::span<const rtl::ClassInfo* const> WageDeclarationSimpleTypeClasses();
