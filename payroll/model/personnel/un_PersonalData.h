// The personal data of a person (or of an employee's partner).
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <string>

#include "un_RelationCategories.h"

enum TSex : uint8_t { sxMale = 0, sxFemale = 1, sxUnknown = 2 };
namespace rtl {
template <class E>
struct EnumTraits;
}
template <>
struct rtl::EnumTraits<TSex> {
    static const rtl::EnumInfo& Info();
};

// Published: ID, RelId, FirstName, LastName, NamePartner, Prefix, Infix,
// Initials, Title, BirthDate, CivilStatus, Sex, CountryOfBirth; the objects
// held by one item reference each. Persisted with its published properties,
// the date "BirthDate" and the one-to-one relations "Title" and "CivilStatus".
class TPersonalData : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TPersonalData)
public:
    TPersonalData() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetRelId() const { return FRelId; }
    void SetRelId(int32_t Value) { FRelId = Value; }
    const std::string& GetFirstName() const { return FFirstName; }
    void SetFirstName(const std::string& Value) { FFirstName = Value; }
    const std::string& GetLastName() const { return FLastName; }
    void SetLastName(const std::string& Value) { FLastName = Value; }
    const std::string& GetNamePartner() const { return FNamePartner; }
    void SetNamePartner(const std::string& Value) { FNamePartner = Value; }
    const std::string& GetPrefix() const { return FPrefix; }
    void SetPrefix(const std::string& Value) { FPrefix = Value; }
    const std::string& GetInfix() const { return FInfix; }
    void SetInfix(const std::string& Value) { FInfix = Value; }
    const std::string& GetInitials() const { return FInitials; }
    void SetInitials(const std::string& Value) { FInitials = Value; }
    TTitle* GetTitle() const { return FTitle.Get(); }
    void SetTitle(TTitle* Value) { FTitle.Reset(Value); }
    TkelDate* GetBirthDate() const { return FBirthDate.Get(); }
    void SetBirthDate(TkelDate* Value) { FBirthDate.Reset(Value); }
    TCivilStatus* GetCivilStatus() const { return FCivilStatus.Get(); }
    void SetCivilStatus(TCivilStatus* Value) { FCivilStatus.Reset(Value); }
    TSex GetSex() const { return FSex; }
    void SetSex(TSex Value) { FSex = Value; }
    const std::string& GetCountryOfBirth() const { return FCountryOfBirth; }
    void SetCountryOfBirth(const std::string& Value) { FCountryOfBirth = Value; }

    // LastName, Initials, Prefix, Infix, FirstName (TCompare::Strings each),
    // then BirthDate (a missing date first). EInvalidCast "Invalid typecast.
    // TPersonalData expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    int32_t FRelId = 0;
    std::string FInitials;
    std::string FLastName;
    std::string FFirstName;
    std::string FNamePartner;
    std::string FPrefix;
    std::string FInfix;
    rtl::ItemRef<TCivilStatus> FCivilStatus;
    rtl::ItemRef<TkelDate> FBirthDate;
    TSex FSex = sxMale;
    rtl::ItemRef<TTitle> FTitle;
    std::string FCountryOfBirth;
};

// Two optional objects by their own comparison: nil first, two nils equal.
TkelCompare CompareOptional(TkelOrderedItem* A, TkelOrderedItem* B);
