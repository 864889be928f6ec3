// The course of an illness case: stretches of time with the percentage of the
// wage paid in each; a stretch with 0 per cent marks the recovery. Also the
// order of stretches that course items and illness cases share.
#pragma once

#include "Handles.h"
#include "kelDateTime.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <string>

// Published: ID, IllnessItem (the case's id), Percentage, Remarks. The bounds
// are held by one item reference each; a nil upper bound leaves the stretch
// open. Persisted with its published properties and the date-times
// "LowerBound" and "UpperBound": the upper bound is written as EndDate (so a
// recovery stores its lower bound as its upper bound) and not at all for an
// open stretch; an upper bound read as the null date 0001-01-01 (also what an
// empty value reads as) leaves the stretch open.
class TIllnessCourseItem : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TIllnessCourseItem)
public:
    TIllnessCourseItem() = default;
    ~TIllnessCourseItem() override;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetIllnessItem() const { return FIllnessItem; }
    void SetIllnessItem(int32_t Value) { FIllnessItem = Value; }
    TkelDateTime* GetLowerBound() const { return FLowerBound.Get(); }
    void SetLowerBound(TkelDateTime* Value) { FLowerBound.Reset(Value); }
    TkelDateTime* GetUpperBound() const { return FUpperBound.Get(); }
    void SetUpperBound(TkelDateTime* Value) { FUpperBound.Reset(Value); }
    double GetPercentage() const { return FPercentage; }
    void SetPercentage(double Value) { FPercentage = Value; }
    const std::string& GetRemarks() const { return FRemarks; }
    void SetRemarks(const std::string& Value) { FRemarks = Value; }

    // A stretch paid at 0 per cent: the recovery.
    bool IsRecovery() const { return FPercentage == 0; }
    // The lower bound for a recovery, else the upper bound (nil when open).
    TkelDateTime* GetEndDate() const;

    // IllnessItem, then the stretch order on the bounds. EInvalidCast
    // "Invalid typecast. TIllnessCourseItem expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    int32_t FIllnessItem = 0;
    rtl::ItemRef<TkelDateTime> FLowerBound;
    rtl::ItemRef<TkelDateTime> FUpperBound;
    double FPercentage = 0;
    std::string FRemarks;
};

// One side of the stretch order: a lower bound, an upper bound (nil: open)
// and whether the side is a recovery.
struct TIllnessStretch {
    TkelDateTime* Lower = nullptr;
    TkelDateTime* Upper = nullptr;
    bool IsRecovery = false;
};

// The order of two stretches A and B:
// - both closed: as periods (TCompare::DateTimePeriods);
// - A open, B closed and A's start not strictly inside B: A is greater;
// - A closed, B open and B's start not strictly inside A: A is smaller;
// - otherwise, when either is a recovery, by their lower bounds (a missing
//   one first);
// - otherwise equal.
// A missing lower bound lies inside nothing.
TkelCompare CompareIllnessStretches(const TIllnessStretch& A, const TIllnessStretch& B);
