// Leave items: a registered leave of an employee between two dates, with the
// count of its free days in a wage period the French way (a week of leave
// counts six working days, Monday to Saturday).
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>

// Published: ID, Employee, LowerBound, UpperBound, Kind, State, Pattern. The
// UpperBound setter stores a copy of the given date moved back one day, and
// takes one item reference on the given date while it copies it (so a fresh
// date handed in goes with it). FreeDays is the result of the last count.
// Persisted with its published properties and the dates "LowerBound" and
// "UpperBound"; the upper bound is written a day on, so that the read
// (through the setter) gives back the bound stored.
// A leave row that cannot be counted: no start or no end date. The text names
// the leave and its employee.
RTL_DECLARE_EXCEPTION(ELeaveItemException, rtl::Exception)

class TLeaveItem : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TLeaveItem)
public:
    TLeaveItem() = default;
    ~TLeaveItem() override;
    TLeaveItem(const TLeaveItem&) = delete;
    TLeaveItem& operator=(const TLeaveItem&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    TkelDate* GetLowerBound() const { return FLowerBound.Get(); }
    void SetLowerBound(TkelDate* Value) { FLowerBound.Reset(Value); }
    TkelDate* GetUpperBound() const { return FUpperBound.Get(); }
    void SetUpperBound(TkelDate* Value);
    int32_t GetKind() const { return FKind; }
    void SetKind(int32_t Value) { FKind = Value; }
    int32_t GetState() const { return FState; }
    void SetState(int32_t Value) { FState = Value; }
    int32_t GetPattern() const { return FPattern; }
    void SetPattern(int32_t Value) { FPattern = Value; }
    int32_t GetFreeDays() const { return FFreeDays; }

    // LowerBound, then UpperBound (a missing date first). Obj must be a leave
    // item (EInvalidCast "Invalid typecast. TLeaveItem expected.").
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // FreeDays for the wage period From..To, counted on the default database:
    // the days of the leave within the period (a missing bound of the leave
    // is the period's), less Saturdays and Sundays, less the employee's
    // registered holidays (a French employer's only), plus, when the employer
    // counts the French way (WG_VFT_FR_TYPE "T"), the Saturday after every
    // Friday with corrections at the edges of the period and of the leave.
    // Never below 0; 0 without a period. Every step is logged
    // (WageCalculation, information).
    void CountFreeDays(TkelDate* From, TkelDate* To);

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    // Whether the employee has hours on the day (a day serial).
    bool Worked(int32_t Day) const;
    // The employee's holidays from Start to End (day serials) that are not a
    // Sunday, nor a Saturday unless Saturdays count; 0 for an employer
    // outside France.
    int32_t Holidays(int32_t Start, int32_t End, bool SaturdaysCount) const;
    bool IsHoliday(int32_t Day, bool SaturdaysCount) const { return Holidays(Day, Day, SaturdaysCount) > 0; }

    int32_t FID = 0;
    int32_t FEmployee = 0;
    rtl::ItemRef<TkelDate> FLowerBound;
    rtl::ItemRef<TkelDate> FUpperBound;
    int32_t FKind = 0;
    int32_t FState = 0;
    int32_t FPattern = 0;
    int32_t FFreeDays = 0;
};

// Whether the employer counts leave the French way: WG_VFT_FR_TYPE of the
// first row (lowest WG_ID) of TBL_WERKGEVER_BEREKENING is "T"; no row or no
// value is not.
bool IsFrenchLeaveCounting();
