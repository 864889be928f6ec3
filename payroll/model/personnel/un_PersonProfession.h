// A profession a person holds in a branch since a date.
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>

#include "un_RelationCategories.h"

class TPerson;

// Published: ID, Person, Profession, BrancheDate; objects held by one item
// reference each. Persisted with its published properties and the one-to-one
// relations "Person" and "Profession".
class TPersonProfession : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TPersonProfession)
public:
    TPersonProfession() = default;
    ~TPersonProfession() override;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    TPerson* GetPerson() const { return FPerson.Get(); }
    void SetPerson(TPerson* Value);
    TProfession* GetProfession() const { return FProfession.Get(); }
    void SetProfession(TProfession* Value) { FProfession.Reset(Value); }
    TkelDate* GetBrancheDate() const { return FBrancheDate.Get(); }
    void SetBrancheDate(TkelDate* Value) { FBrancheDate.Reset(Value); }

    // The persons (ComparePerson; none first), then Profession. EInvalidCast
    // "Invalid typecast. TPersonProfession expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    rtl::ItemRef<TPerson> FPerson;
    rtl::ItemRef<TkelDate> FBrancheDate;
    rtl::ItemRef<TProfession> FProfession;
};

// Two persons by ComparePerson: none first, two nones equal.
TkelCompare ComparePersons(TPerson* A, TPerson* B);
