/*
 * Registers TRelation's published properties, orders relations by kind and then reference, and
 * persists the one-to-one "Kind" and the one-to-many "Addresses" through the PersonnelRelations
 * helpers. Communication is created empty in the constructor and again after every read, and no
 * relation is ever written for it.
 */
#include "un_Relation.h"

#include "ClassBuilder.h"
#include "un_Address.h"
#include "un_Compare.h"
#include "un_PersonalData.h"
#include "un_PersonnelRelations.h"

RTL_IMPLEMENT_CLASS(TRelation, TkelOrderedItem,
    .Property("ID", &TRelation::GetID, &TRelation::SetID)
    .Property("Kind", &TRelation::GetKind, &TRelation::SetKind)
    .Property("Reference", &TRelation::GetReference, &TRelation::SetReference)
    .Property("ReferenceNumber", &TRelation::GetReferenceNumber, &TRelation::SetReferenceNumber)
    .Property("Addresses", &TRelation::GetAddresses, &TRelation::SetAddresses)
    .Property("Communication", &TRelation::GetCommunication, &TRelation::SetCommunication))

namespace {

constexpr const char* KindName = "Kind";
constexpr const char* AddressesName = "Addresses";

}  // namespace

TRelation::TRelation()
{
    // Communication is never nil after construction. FAddresses stays nil until it is set or read.
    FCommunication.Reset(new TkelOrderedSet());
}

TkelCompare TRelation::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TRelation*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TRelation expected.");
    // The kind goes through TRelationKind's own comparison when both kinds are present, and a
    // missing kind comes first.
    TkelCompare result = CompareOptional(FKind.Get(), other->FKind.Get());
    if (result == cmpEqual)
        result = TCompare::Strings(FReference, other->FReference);
    return result;
}

void TRelation::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToOneRelation(KindName, &TRelationKind::StaticClass());
    Writer->DefineOneToManyRelation(AddressesName, &TAddress::StaticClass());
}

void TRelation::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    PersonnelRelations::WriteOne(Writer, KindName, FKind.Get());
    // Each address is cast to TAddress for its ID. For a nil Addresses set only the begin and end
    // of the relation are written.
    PersonnelRelations::WriteMany<TAddress>(Writer, AddressesName, FAddresses.Get());
}

void TRelation::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    PersonnelRelations::ReadOne(Reader, KindName, FKind);
    // Replaces FAddresses with a new set even when no elements are stored, so earlier addresses
    // are dropped.
    PersonnelRelations::ReadMany<TAddress>(Reader, AddressesName, FAddresses);
    // Any communication the object held before the read is dropped for a new empty set.
    FCommunication.Reset(new TkelOrderedSet());
}
