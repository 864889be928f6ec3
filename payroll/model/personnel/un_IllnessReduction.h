// Reduced-pay days of illness cases: how many days of one case in one wage
// period are paid at a reduced rate.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "kelSets.h"

#include <cstdint>

// Published: ID, Owner (the case's id), Days, Period (the wage period's id).
// Persisted with its published properties.
class TIllnessReductedDay : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TIllnessReductedDay)
public:
    TIllnessReductedDay() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetOwner() const { return FOwner; }
    void SetOwner(int32_t Value) { FOwner = Value; }
    int32_t GetDays() const { return FDays; }
    void SetDays(int32_t Value) { FDays = Value; }
    int32_t GetPeriod() const { return FPeriod; }
    void SetPeriod(int32_t Value) { FPeriod = Value; }

    // Owner, then Period. EInvalidCast "Invalid typecast. TIllnessReductedDay
    // expected" for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    int32_t FOwner = 0;
    int32_t FDays = 0;
    int32_t FPeriod = 0;
};

// The reduced-pay days of one case, an ordered set of TIllnessReductedDay
// made with the reduction and released with it.
class TIllnessReduction : public rtl::TObject {
    RTL_DECLARE_CLASS(TIllnessReduction)
public:
    TIllnessReduction();
    ~TIllnessReduction() override;

    TkelOrderedSet* GetReductedDays() const { return FReductedDays.Get(); }

private:
    rtl::ItemRef<TkelOrderedSet> FReductedDays;
};
