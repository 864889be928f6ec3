// Addresses of relations, rows of TBL_ADR_CITY kept as data items whose
// structure their user hands in.
#pragma once

#include "Handles.h"
#include "kelSerialization.h"
#include "un_AddressTypes.h"
#include "un_DataList.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

// Published: ID, Street, HouseNumber, HouseNumberSuffix, ZipCode, City,
// CityState, Country, Attention, Kind, ResourceID, ResourceKind. Country and
// Kind are coded descriptions ("LND", "AT") held by one item reference each.
// Under the structure, in datasets and as statement parameters the values
// have the data names ID (key), Street, HouseNumber, HouseNumberSuffix,
// ZipCode, City, State (CityState), Country and Kind (their codes), Attention,
// ResourceID and ResourceKind. Persisted with its published properties and
// the integer "Kind" (the kind's code).
class TAddress : public TStructuredDataItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TAddress)
public:
    using TStructuredDataItem::TStructuredDataItem;

    const std::string& GetStreet() const { return FStreet; }
    void SetStreet(const std::string& Value) { FStreet = Value; }
    const std::string& GetHouseNumber() const { return FHouseNumber; }
    void SetHouseNumber(const std::string& Value) { FHouseNumber = Value; }
    const std::string& GetHouseNumberSuffix() const { return FHouseNumberSuffix; }
    void SetHouseNumberSuffix(const std::string& Value) { FHouseNumberSuffix = Value; }
    const std::string& GetZipCode() const { return FZipCode; }
    void SetZipCode(const std::string& Value) { FZipCode = Value; }
    const std::string& GetCity() const { return FCity; }
    void SetCity(const std::string& Value) { FCity = Value; }
    const std::string& GetCityState() const { return FCityState; }
    void SetCityState(const std::string& Value) { FCityState = Value; }
    TCountry* GetCountry() const { return FCountry.Get(); }
    void SetCountry(TCountry* Value) { FCountry.Reset(Value); }
    const std::string& GetAttention() const { return FAttention; }
    void SetAttention(const std::string& Value) { FAttention = Value; }
    TAddressKind* GetKind() const { return FKind.Get(); }
    void SetKind(TAddressKind* Value) { FKind.Reset(Value); }
    int32_t GetResourceID() const { return FResourceID; }
    void SetResourceID(int32_t Value) { FResourceID = Value; }
    int32_t GetResourceKind() const { return FResourceKind; }
    void SetResourceKind(int32_t Value) { FResourceKind = Value; }

    // The seven texts empty, ResourceID and ResourceKind -1, a new country and
    // a new kind.
    void Initialize() override;
    // Releases country and kind.
    void Finalize() override;

    // Kind (group, then code), then ZipCode, HouseNumber, HouseNumberSuffix
    // (byte order, ascending). EIncompatibleTypes "Invalid typecast. TAddress
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // The twelve parameters of the data names.
    void AssignParams(TUniKvQuery* Query) override;
    // Reads the twelve fields; country and kind are loaded by their codes.
    void ReadFromDataSet(db::TDataSet* DataSet) override;
    // Inserts a row at the dataset's current position with the key and the
    // eleven values (through the structure's fields), and posts it.
    void WriteToDataSet(db::TDataSet* DataSet) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    // The texts under their data names.
    std::array<std::pair<const char*, std::string*>, 7> Texts();

    std::string FStreet;
    std::string FHouseNumber;
    std::string FHouseNumberSuffix;
    std::string FZipCode;
    std::string FCity;
    std::string FCityState;
    rtl::ItemRef<TCountry> FCountry;
    std::string FAttention;
    rtl::ItemRef<TAddressKind> FKind;
    int32_t FResourceID = -1;
    int32_t FResourceKind = -1;
};
