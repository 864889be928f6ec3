/*
 * Moves an address between its published properties, a keyed dataset row, statement parameters and
 * relational persistence. Texts() pairs the seven text fields with their data names, so that
 * Initialize, AssignParams, ReadFromDataSet and WriteToDataSet all handle them in one loop.
 * Country and kind are item references holding coded values. They go out as their integer codes,
 * or -1 when absent. Ordering looks at the kind first, then at zip code, house number and suffix.
 */
#include "un_Address.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "UniKv.h"
#include "kelCustomDateTime.h"
#include "un_DataStructure.h"

RTL_IMPLEMENT_CLASS(TAddress, TStructuredDataItem,
    .Property("Street", &TAddress::GetStreet, &TAddress::SetStreet)
    .Property("HouseNumber", &TAddress::GetHouseNumber, &TAddress::SetHouseNumber)
    .Property("HouseNumberSuffix", &TAddress::GetHouseNumberSuffix, &TAddress::SetHouseNumberSuffix)
    .Property("ZipCode", &TAddress::GetZipCode, &TAddress::SetZipCode)
    .Property("City", &TAddress::GetCity, &TAddress::SetCity)
    .Property("CityState", &TAddress::GetCityState, &TAddress::SetCityState)
    .Property("Country", &TAddress::GetCountry, &TAddress::SetCountry)
    .Property("Attention", &TAddress::GetAttention, &TAddress::SetAttention)
    .Property("Kind", &TAddress::GetKind, &TAddress::SetKind)
    .Property("ResourceID", &TAddress::GetResourceID, &TAddress::SetResourceID)
    .Property("ResourceKind", &TAddress::GetResourceKind, &TAddress::SetResourceKind))

namespace {

constexpr const char* KindName = "Kind";
constexpr const char* CountryName = "Country";
constexpr const char* KeyName = "ID";
constexpr const char* ResourceIDName = "ResourceID";
constexpr const char* ResourceKindName = "ResourceKind";

}  // namespace

// The data name of CityState is "State"; the other six data names equal their property names. A
// new text field needs an entry here and a larger array size.
std::array<std::pair<const char*, std::string*>, 7> TAddress::Texts()
{
    return {{{"Street", &FStreet},
             {"HouseNumber", &FHouseNumber},
             {"HouseNumberSuffix", &FHouseNumberSuffix},
             {"ZipCode", &FZipCode},
             {"City", &FCity},
             {"State", &FCityState},
             {"Attention", &FAttention}}};
}

void TAddress::Initialize()
{
    TStructuredDataItem::Initialize();
    // The structured binding copies each pair, but text is a pointer, so clear() reaches the
    // member itself.
    for (auto [name, text] : Texts())
        text->clear();
    // -1 stands for no resource, the same value the members start with.
    FResourceID = -1;
    FResourceKind = -1;
    // After Initialize, country and kind exist, so the kind can be written and compared without a
    // null check; Finalize drops both again.
    FCountry.Reset(rtl::New<TCountry>());
    FKind.Reset(rtl::New<TAddressKind>());
}

void TAddress::Finalize()
{
    FCountry.Reset();
    FKind.Reset();
}

TkelCompare TAddress::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TAddress*>(Obj);
    if (!other)
        throw EIncompatibleTypes("Invalid typecast. TAddress expected.");
    // When both have a kind, the kind comparison decides unless it ties. When only one has a kind,
    // that one sorts after: this with a kind against other without returns cmpGreater. When
    // neither has one, the texts decide.
    if (FKind && other->FKind) {
        TkelCompare byKind = FKind->CompareTo(other->FKind.Get());
        if (byKind != cmpEqual)
            return byKind;
    } else if (FKind || other->FKind) {
        return FKind ? cmpGreater : cmpSmaller;
    }
    // std::string::compare works in byte order, so zip code "10" sorts before "9"; the list fixes
    // the order of the three keys.
    for (auto field : {&TAddress::FZipCode, &TAddress::FHouseNumber, &TAddress::FHouseNumberSuffix}) {
        int order = (this->*field).compare(other->*field);
        if (order != 0)
            return order < 0 ? cmpSmaller : cmpGreater;
    }
    // Street, city, country, attention and resource are not compared, so addresses that differ
    // only there compare equal.
    return cmpEqual;
}

void TAddress::AssignParams(TUniKvQuery* Query)
{
    Query->ParamByName(KeyName)->SetAsInteger(GetID());
    for (auto [name, text] : Texts())
        Query->ParamByName(name)->SetAsString(*text);
    // An absent country or kind is sent as -1, the same code WriteToDataSet and
    // RelationalWriteObject use.
    Query->ParamByName(CountryName)->SetAsInteger(FCountry ? FCountry->GetValue() : -1);
    Query->ParamByName(KindName)->SetAsInteger(FKind ? FKind->GetValue() : -1);
    Query->ParamByName(ResourceIDName)->SetAsInteger(FResourceID);
    Query->ParamByName(ResourceKindName)->SetAsInteger(FResourceKind);
}

void TAddress::ReadFromDataSet(db::TDataSet* DataSet)
{
    SetID(DataSet->FieldByName(KeyName)->AsInteger());
    for (auto [name, text] : Texts())
        *text = DataSet->FieldByName(name)->AsString();
    FResourceID = DataSet->FieldByName(ResourceIDName)->AsInteger();
    FResourceKind = DataSet->FieldByName(ResourceKindName)->AsInteger();
    // Existing country and kind objects are reused and are created only when missing, for example
    // after Finalize. ReadItem then loads each one by its code under "LND" or "AT".
    if (!FCountry)
        FCountry.Reset(rtl::New<TCountry>());
    FCountry->ReadItem(DataSet->FieldByName(CountryName)->AsInteger(), "LND");
    if (!FKind)
        FKind.Reset(rtl::New<TAddressKind>());
    FKind->ReadItem(DataSet->FieldByName(KindName)->AsInteger(), "AT");
}

void TAddress::WriteToDataSet(db::TDataSet* DataSet)
{
    TDataStructure* structure = Structure();
    // Insert and Post bracket the whole row, so each call adds one new row; calling it twice
    // writes two rows with the same key.
    DataSet->Insert();
    TDataStructure::SetFieldValue(DataSet, structure->KeyField(), GetID());
    for (auto [name, text] : Texts())
        TDataStructure::SetFieldValue(DataSet, structure->FindField(name), *text);
    TDataStructure::SetFieldValue(DataSet, structure->FindField(CountryName), FCountry ? FCountry->GetValue() : -1);
    TDataStructure::SetFieldValue(DataSet, structure->FindField(KindName), FKind ? FKind->GetValue() : -1);
    TDataStructure::SetFieldValue(DataSet, structure->FindField(ResourceIDName), FResourceID);
    TDataStructure::SetFieldValue(DataSet, structure->FindField(ResourceKindName), FResourceKind);
    DataSet->Post();
}

void TAddress::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    // Beyond the published properties, the kind's code is stored as a plain integer;
    // RelationalReadObject turns it back into an object.
    Writer->DefineIntegerProperty(KindName);
}

void TAddress::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    Writer->WriteIntegerProperty(KindName, FKind ? FKind->GetValue() : -1);
}

void TAddress::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // Reading always replaces the kind with a fresh object that holds only the code read; nothing
    // here loads its description.
    auto* kind = rtl::New<TAddressKind>();
    FKind.Reset(kind);
    kind->SetValue(Reader->ReadIntegerProperty(KindName));
}
