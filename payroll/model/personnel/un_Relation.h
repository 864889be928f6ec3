// Relations: the parties the payroll administration knows (contact persons,
// debtors, creditors, employees), each of a relation kind.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "kelSets.h"

#include <cstdint>
#include <string>

#include "un_RelationKind.h"

// Published: ID, Kind, Reference, ReferenceNumber, Addresses (TAddress),
// Communication (always an empty set); objects held by one item reference
// each. Persisted with its published properties, the one-to-one relation
// "Kind" and the one-to-many relation "Addresses"; descendants extend the
// three relational operations.
class TRelation : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TRelation)
public:
    TRelation();

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    TRelationKind* GetKind() const { return FKind.Get(); }
    void SetKind(TRelationKind* Value) { FKind.Reset(Value); }
    const std::string& GetReference() const { return FReference; }
    void SetReference(const std::string& Value) { FReference = Value; }
    int32_t GetReferenceNumber() const { return FReferenceNumber; }
    void SetReferenceNumber(int32_t Value) { FReferenceNumber = Value; }
    TkelOrderedSet* GetAddresses() const { return FAddresses.Get(); }
    void SetAddresses(TkelOrderedSet* Value) { FAddresses.Reset(Value); }
    TkelOrderedSet* GetCommunication() const { return FCommunication.Get(); }
    void SetCommunication(TkelOrderedSet* Value) { FCommunication.Reset(Value); }

    // Kind (category comparison; no kind first), then Reference
    // (TCompare::Strings). EInvalidCast "Invalid typecast. TRelation
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    std::string FReference;
    int32_t FReferenceNumber = 0;
    rtl::ItemRef<TkelOrderedSet> FAddresses;
    rtl::ItemRef<TRelationKind> FKind;
    rtl::ItemRef<TkelOrderedSet> FCommunication;
};
