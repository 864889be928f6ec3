// Illness cases: an employee's illness with its course (stretches of paid
// percentages, the last one a recovery once the employee is well) and its
// reduced-pay days.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>

class TIllnessCourseItem;
class TIllnessReduction;
class TkelDateTime;
class TkelOrderedSet;
class TPerson;

namespace rtl {
template <class E>
struct EnumTraits;
}

enum TIllnessType : uint8_t { itNormal = 0, itPregnant = 1, itCompanyAccident = 2 };
template <>
struct rtl::EnumTraits<TIllnessType> {
    static const rtl::EnumInfo& Info();
};

// Published: ID, IllnessType, CaseNr and the read-only Percentage. The
// employee is known without a reference and is not persisted: the employee's
// illness collection sets it when the case is added and clears it when the
// collection goes. The course (an ordered set of TIllnessCourseItem) and the
// reduction are owned, made empty with the case. Persisted with its
// published properties and the one-to-many relations "Course" and
// "ReductedDays", each element written with its ID.
//
// Derived from the course items in set order: StartDate is the first one's
// lower bound, EndDate the last one's EndDate (both nil without course
// items). A case without course items is paid at 0 per cent, is not
// recovered and includes no moment.
class TIllnessItem : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TIllnessItem)
public:
    TIllnessItem();
    ~TIllnessItem() override;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    TPerson* GetEmployee() const { return FEmployee; }
    void SetEmployee(TPerson* Value) { FEmployee = Value; }
    TkelOrderedSet* GetCourse() const { return FCourse.Get(); }
    TIllnessType GetIllnessType() const { return FIllnessType; }
    void SetIllnessType(TIllnessType Value) { FIllnessType = Value; }
    int32_t GetCaseNr() const { return FCaseNr; }
    void SetCaseNr(int32_t Value) { FCaseNr = Value; }
    TIllnessReduction* GetReduction() const { return FReduction.Get(); }

    // The Percentage of the last course item; 0 without one.
    double GetPercentage() const;
    TkelDateTime* GetStartDate() const;
    TIllnessCourseItem* GetLastCourseItem() const;
    TkelDateTime* GetEndDate() const;
    // Whether the last course item is a recovery; false without one.
    bool IsRecovered() const;
    // Whether Moment lies from StartDate to EndDate (now when open), both
    // bounds included; false without course items or without a moment.
    bool Includes(TkelDateTime* Moment) const;

    // The employees (ComparePerson; a missing one first), then the stretch
    // order on (StartDate, EndDate) with IsRecovered as the recovery, then
    // (for cases that overlap) the IDs.
    // EInvalidCast "Invalid typecast. TIllnessItem expected." for another
    // class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    TPerson* FEmployee = nullptr;
    rtl::ItemRef<TkelOrderedSet> FCourse;
    TIllnessType FIllnessType = itNormal;
    int32_t FCaseNr = 0;
    rtl::Owned<TIllnessReduction> FReduction;
};
