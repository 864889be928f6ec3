// Banks and bank accounts.
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <string>

// Published: Description, ID. Its name, as a name-ordered item, is its
// Description. Persisted with its published properties.
class TBank : public TkelNameOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TBank)
public:
    TBank() = default;

    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    std::string GetName() override { return FDescription; }

    // The names, then Description (TCompare::Strings), then ID. EInvalidCast
    // "Invalid typecast. TBank expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    std::string FDescription;
    int32_t FID = 0;
};

enum TAccountType : uint8_t { atStandard = 0, atGAccount = 1 };
namespace rtl {
template <class E>
struct EnumTraits;
}
template <>
struct rtl::EnumTraits<TAccountType> {
    static const rtl::EnumInfo& Info();
};

// Published: ID, Description, Number, Guichet, CodeBanc, CodeRIB,
// AccountType, Bank, Ascription, Place, ExpiryDate, IsDefault; Bank and
// ExpiryDate held by one item reference each. Persisted with its published
// properties and the one-to-one relation "Bank".
class TAccount : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TAccount)
public:
    TAccount() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    const std::string& GetNumber() const { return FNumber; }
    void SetNumber(const std::string& Value) { FNumber = Value; }
    const std::string& GetGuichet() const { return FGuichet; }
    void SetGuichet(const std::string& Value) { FGuichet = Value; }
    const std::string& GetCodeBanc() const { return FCodeBanc; }
    void SetCodeBanc(const std::string& Value) { FCodeBanc = Value; }
    const std::string& GetCodeRIB() const { return FCodeRIB; }
    void SetCodeRIB(const std::string& Value) { FCodeRIB = Value; }
    TAccountType GetAccountType() const { return FAccountType; }
    void SetAccountType(TAccountType Value) { FAccountType = Value; }
    TBank* GetBank() const { return FBank.Get(); }
    void SetBank(TBank* Value) { FBank.Reset(Value); }
    const std::string& GetAscription() const { return FAscription; }
    void SetAscription(const std::string& Value) { FAscription = Value; }
    const std::string& GetPlace() const { return FPlace; }
    void SetPlace(const std::string& Value) { FPlace = Value; }
    TkelDate* GetExpiryDate() const { return FExpiryDate.Get(); }
    void SetExpiryDate(TkelDate* Value) { FExpiryDate.Reset(Value); }
    bool GetIsDefault() const { return FIsDefault; }
    void SetIsDefault(bool Value) { FIsDefault = Value; }

    // By Number (TCompare::Strings). EInvalidCast "Invalid typecast. TAccount
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    std::string FDescription;
    std::string FNumber;
    TAccountType FAccountType = atStandard;
    rtl::ItemRef<TBank> FBank;
    std::string FAscription;
    std::string FPlace;
    rtl::ItemRef<TkelDate> FExpiryDate;
    bool FIsDefault = false;
    std::string FGuichet;
    std::string FCodeBanc;
    std::string FCodeRIB;
};
