// A function a person holds (or held) for a period.
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>

#include "un_RelationCategories.h"

class TPerson;

// Published: IsDefault, ExpYears, ID, ActivePeriod, FunctionItem, Person.
// FunctionItem and ActivePeriod are held by one item reference each; Person
// is a back reference without one (the person forgets its functions' back
// references when it goes). Persisted with its published properties, the
// one-to-one relation "FunctionItem" and the dates "ActivePeriodLowerBound"
// and "ActivePeriodUpperBound".
class TPersonFunction : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TPersonFunction)
public:
    TPersonFunction() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    TPerson* GetPerson() const { return FPerson; }
    void SetPerson(TPerson* Value) { FPerson = Value; }
    TFunction* GetFunctionItem() const { return FFunctionItem.Get(); }
    void SetFunctionItem(TFunction* Value) { FFunctionItem.Reset(Value); }
    TkelDatePeriod* GetActivePeriod() const { return FActivePeriod.Get(); }
    void SetActivePeriod(TkelDatePeriod* Value) { FActivePeriod.Reset(Value); }
    float GetExpYears() const { return FExpYears; }
    void SetExpYears(float Value) { FExpYears = Value; }
    bool GetIsDefault() const { return FIsDefault; }
    void SetIsDefault(bool Value) { FIsDefault = Value; }

    // The persons (ComparePerson; none first), then FunctionItem, then
    // ActivePeriod (period order; none first). EInvalidCast "Invalid typecast.
    // TPersonFunction expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    bool FIsDefault = false;
    float FExpYears = 0;
    int32_t FID = 0;
    rtl::ItemRef<TkelDatePeriod> FActivePeriod;
    rtl::ItemRef<TFunction> FFunctionItem;
    TPerson* FPerson = nullptr;
};
