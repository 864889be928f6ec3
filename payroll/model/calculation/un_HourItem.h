// Hour items: worked, paid and absent time as the wage engine receives it.
// An item has a date-time period, an hour kind, optionally an hour surcharge
// (a percentage for a weekday and time window) and an overtime surcharge,
// the employee's function, project, contract, task and work order and the
// payable percentage. Correction hour items correct hours of an earlier
// period.
//
// Object-valued properties hold one item reference on their value. An unset
// relation (no kind, surcharge, function or period) is written as none and
// read back as none.
#pragma once

#include "Handles.h"
#include "kelDateTime.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "kelTime.h"

#include <cstdint>
#include <string>

class THourKind;
class TEmployeeFunction;
class TWagePeriod;

namespace rtl {
template <class E>
struct EnumTraits;
}

// Published: ID, Percentage. Persisted with its published properties.
class TOvertimeSurcharge : public TkelItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TOvertimeSurcharge)
public:
    TOvertimeSurcharge() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    double GetPercentage() const { return FPercentage; }
    void SetPercentage(double Value) { FPercentage = Value; }

    // The same object.
    bool IsEqual(rtl::TObject* Obj) override { return Obj == this; }

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    double FPercentage = 0;
};

enum THourSurchargeType : uint8_t { hstUnknown = 0, hstPermanent = 1, hstIncidental = 2 };
template <>
struct rtl::EnumTraits<THourSurchargeType> {
    static const rtl::EnumInfo& Info();
};

// Published: ID, SurchargeDay (1 Monday .. 7 Sunday), TimePeriod (owned, made
// with the surcharge, without bounds), FromTime and ToTime (the bounds of
// TimePeriod), SurchargeType, Percentage. Persisted with its published
// properties and the times "LowerBound" and "UpperBound" of TimePeriod.
class THourSurcharge : public TkelItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(THourSurcharge)
public:
    THourSurcharge();

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    TkelDay GetSurchargeDay() const { return FSurchargeDay; }
    void SetSurchargeDay(TkelDay Value) { FSurchargeDay = Value; }
    TkelTimePeriod* GetTimePeriod() const { return FTimePeriod.Get(); }
    TkelTime* GetFromTime() const { return FTimePeriod->GetLowerBound(); }
    void SetFromTime(TkelTime* Value) { FTimePeriod->SetLowerBound(Value); }
    TkelTime* GetToTime() const { return FTimePeriod->GetUpperBound(); }
    void SetToTime(TkelTime* Value) { FTimePeriod->SetUpperBound(Value); }
    THourSurchargeType GetSurchargeType() const { return FSurchargeType; }
    void SetSurchargeType(THourSurchargeType Value) { FSurchargeType = Value; }
    double GetPercentage() const { return FPercentage; }
    void SetPercentage(double Value) { FPercentage = Value; }

    // The same object.
    bool IsEqual(rtl::TObject* Obj) override { return Obj == this; }

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    TkelDay FSurchargeDay = 0;
    rtl::ItemRef<TkelTimePeriod> FTimePeriod;
    THourSurchargeType FSurchargeType = hstUnknown;
    double FPercentage = 0;
};

// Published, with their values at creation: ID -1, Period nil, Kind nil,
// HourSurcharge nil, OvertimeSurcharge nil, Employee -1, EmployeeFunction nil,
// Project, Contract, Task, WorkOrder -1, PayablePercentage 100, Days 0,
// WageBase 0. Persisted with its published properties, the date-times
// "LowerBound" and "UpperBound" of Period and the one-to-one relations "Kind",
// "HourSurcharge", "OvertimeSurcharge" and "EmployeeFunction" (by their ID).
class THourItem : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(THourItem)
public:
    THourItem();
    ~THourItem() override;
    THourItem(const THourItem&) = delete;
    THourItem& operator=(const THourItem&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    TkelDateTimePeriod* GetPeriod() const { return FPeriod.Get(); }
    void SetPeriod(TkelDateTimePeriod* Value) { FPeriod.Reset(Value); }
    THourKind* GetKind() const { return FKind.Get(); }
    void SetKind(THourKind* Value);
    THourSurcharge* GetHourSurcharge() const { return FHourSurcharge.Get(); }
    void SetHourSurcharge(THourSurcharge* Value) { FHourSurcharge.Reset(Value); }
    TOvertimeSurcharge* GetOvertimeSurcharge() const { return FOvertimeSurcharge.Get(); }
    void SetOvertimeSurcharge(TOvertimeSurcharge* Value) { FOvertimeSurcharge.Reset(Value); }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    TEmployeeFunction* GetEmployeeFunction() const { return FEmployeeFunction.Get(); }
    void SetEmployeeFunction(TEmployeeFunction* Value);
    int32_t GetProject() const { return FProject; }
    void SetProject(int32_t Value) { FProject = Value; }
    int32_t GetContract() const { return FContract; }
    void SetContract(int32_t Value) { FContract = Value; }
    int32_t GetTask() const { return FTask; }
    void SetTask(int32_t Value) { FTask = Value; }
    int32_t GetWorkOrder() const { return FWorkOrder; }
    void SetWorkOrder(int32_t Value) { FWorkOrder = Value; }
    double GetPayablePercentage() const { return FPayablePercentage; }
    void SetPayablePercentage(double Value) { FPayablePercentage = Value; }
    int32_t GetDays() const { return FDays; }
    void SetDays(int32_t Value) { FDays = Value; }
    double GetWageBase() const { return FWageBase; }
    void SetWageBase(double Value) { FWageBase = Value; }

    // Employee, then Period (date-time period order), then Kind (by the
    // kind's CompareTo: names descending); a missing period or kind sorts
    // first. Items equal in all three compare equal. Obj must be an hour item
    // (EInvalidCast "Invalid typecast. THourItem expected.").
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // A new hour item (the caller's; a plain hour item also for a
    // correction) with the same ID, a new period over copies of both bounds,
    // the same Kind, surcharges, Employee, function, Project, Contract, Task,
    // WorkOrder and PayablePercentage; Days and WageBase as at creation.
    THourItem* Clone() const;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = -1;
    rtl::ItemRef<TkelDateTimePeriod> FPeriod;
    rtl::ItemRef<THourKind> FKind;
    rtl::ItemRef<THourSurcharge> FHourSurcharge;
    rtl::ItemRef<TOvertimeSurcharge> FOvertimeSurcharge;
    int32_t FEmployee = -1;
    rtl::ItemRef<TEmployeeFunction> FEmployeeFunction;
    int32_t FProject = -1;
    int32_t FContract = -1;
    int32_t FTask = -1;
    int32_t FWorkOrder = -1;
    double FPayablePercentage = 100;
    int32_t FDays = 0;
    double FWageBase = 0;
};

// The names of a correction hour item's period relations.
class TCorrectionHourItemRelationNames {
public:
    static std::string CorrectingPeriod() { return "CorrectingPeriod"; }
    static std::string CorrectionPeriod() { return "CorrectionPeriod"; }
    static std::string ChargeIntoPeriod() { return "ChargeIntoPeriod"; }
};

// An hour item that corrects hours of an earlier period. Published in
// addition: WorkingDays. CorrectingPeriod, CorrectionPeriod and
// ChargeIntoPeriod are wage periods held by one item reference each, persisted
// as one-to-one relations after those of the hour item.
class TCorrectionHourItem : public THourItem {
    RTL_DECLARE_CLASS(TCorrectionHourItem)
public:
    TCorrectionHourItem();
    ~TCorrectionHourItem() override;

    double GetWorkingDays() const { return FWorkingDays; }
    void SetWorkingDays(double Value) { FWorkingDays = Value; }
    TWagePeriod* GetCorrectingPeriod() const { return FCorrectingPeriod.Get(); }
    void SetCorrectingPeriod(TWagePeriod* Value);
    TWagePeriod* GetCorrectionPeriod() const { return FCorrectionPeriod.Get(); }
    void SetCorrectionPeriod(TWagePeriod* Value);
    TWagePeriod* GetChargeIntoPeriod() const { return FChargeIntoPeriod.Get(); }
    void SetChargeIntoPeriod(TWagePeriod* Value);

    // The correcting period equals the correction period (wage-period
    // equality); false when either is missing.
    bool IsOwnPeriodCorrection();

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    double FWorkingDays = 0;
    rtl::ItemRef<TWagePeriod> FCorrectingPeriod;
    rtl::ItemRef<TWagePeriod> FCorrectionPeriod;
    rtl::ItemRef<TWagePeriod> FChargeIntoPeriod;
};
