// An employee's allowance of a period: an amount the payroll adds to the
// employee's pay (a compensation) or takes from it (a reimbursement), by an
// allowance definition. Daily distributed allowances accrue their value per
// working day while the hours of the period are processed.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <string>

class TAllowance;
class THourItem;
class TItemSummarizer;
class TkelIterator;
class TWagePeriod;

namespace rtl {
template <class E>
struct EnumTraits;
}

enum TEmployeeAllowanceType : uint8_t { eatCore = 0, eatPeriod = 1, eatCorrection = 2 };
template <>
struct rtl::EnumTraits<TEmployeeAllowanceType> {
    static const rtl::EnumInfo& Info();
};

// The names of an employee allowance's relations.
class TEmployeeAllowanceRelationNames {
public:
    static std::string Allowance() { return "Allowance"; }
    static std::string Period() { return "Period"; }
};

// The names of the allowance summary's totals (besides the taxability kind's
// name followed by "Allowance", "Deduction" or "Saldo").
class TEmployeeAllowanceTreeNames {
public:
    static std::string AccrueVacationAllowance() { return "AccrueVacationAllowance"; }
    static std::string AccrueEndYearsPayment() { return "AccrueEndYearsPayment"; }
    static std::string OwnContributionCar() { return "OwnContributionCar"; }
    static std::string SVDays() { return "SVDays"; }
    static std::string NetTravellingExpenses() { return "NetTravellingExpenses"; }
};

// Published, in order: ID, Employee, Allowance, DistributionValue,
// DistributionValueProject, DistributionValueByDay, IsChargedToProject,
// Project, IsTransferredToAccount, Account, Period, Unity, Amount,
// EmployeeAllowanceType, OriginalID, NrSVDays. Allowance and Period are held
// by one item reference each. Accrued (not published) is what daily
// distribution accrued in the current calculation. Persisted with its
// published properties and the one-to-one relations "Allowance" and "Period"
// (by their ID; none for a missing one); a read starts the accrual from 0.
class TEmployeeAllowance : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TEmployeeAllowance)
public:
    TEmployeeAllowance();
    ~TEmployeeAllowance() override;
    TEmployeeAllowance(const TEmployeeAllowance&) = delete;
    TEmployeeAllowance& operator=(const TEmployeeAllowance&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    TAllowance* GetAllowance() const { return FAllowance.Get(); }
    void SetAllowance(TAllowance* Value);
    double GetDistributionValue() const { return FDistributionValue; }
    void SetDistributionValue(double Value) { FDistributionValue = Value; }
    double GetDistributionValueProject() const { return FDistributionValueProject; }
    void SetDistributionValueProject(double Value) { FDistributionValueProject = Value; }
    double GetDistributionValueByDay() const { return FDistributionValueByDay; }
    void SetDistributionValueByDay(double Value) { FDistributionValueByDay = Value; }
    bool GetIsChargedToProject() const { return FIsChargedToProject; }
    void SetIsChargedToProject(bool Value) { FIsChargedToProject = Value; }
    int32_t GetProject() const { return FProject; }
    void SetProject(int32_t Value) { FProject = Value; }
    bool GetIsTransferredToAccount() const { return FIsTransferredToAccount; }
    void SetIsTransferredToAccount(bool Value) { FIsTransferredToAccount = Value; }
    int32_t GetAccount() const { return FAccount; }
    void SetAccount(int32_t Value) { FAccount = Value; }
    TWagePeriod* GetPeriod() const { return FPeriod.Get(); }
    void SetPeriod(TWagePeriod* Value);
    int32_t GetUnity() const { return FUnity; }
    void SetUnity(int32_t Value) { FUnity = Value; }
    double GetAmount() const { return FAmount; }
    void SetAmount(double Value) { FAmount = Value; }
    TEmployeeAllowanceType GetEmployeeAllowanceType() const { return FEmployeeAllowanceType; }
    void SetEmployeeAllowanceType(TEmployeeAllowanceType Value) { FEmployeeAllowanceType = Value; }
    int32_t GetOriginalID() const { return FOriginalID; }
    void SetOriginalID(int32_t Value) { FOriginalID = Value; }
    int32_t GetNrSVDays() const { return FNrSVDays; }
    void SetNrSVDays(int32_t Value) { FNrSVDays = Value; }
    double GetAccrued() const { return FAccrued; }

    // Employee, then Allowance (its CompareTo; a missing one first), then
    // Period (a record with a period before one without), then a plain
    // allowance before a correction allowance, then identity: two distinct
    // records never compare equal. Obj must be an employee allowance
    // (EInvalidCast "Invalid typecast. TEmployeeAllowance expected.").
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // The allowance is set and distributed daily.
    bool IsDaily() const;
    // Accrued when daily, else DistributionValue; negated for a
    // reimbursement.
    double GetValue() const;
    // False, changing nothing, when the allowance is maximised daily and
    // Accrued / DistributionValue has reached MaxDays; otherwise Accrued grows
    // by DistributionValue * DayFactor and the answer is true. A
    // DistributionValue of 0 changes nothing and answers true.
    bool TryAccrue(double MaxDays, double DayFactor);
    // True when the allowance is not daily; when it is, the hour item's kind
    // must have the ID 1, 2, 3, 7, 10 or 11, and an allowance daily on a
    // project must be charged to the project and the hour item be on it.
    bool AppliesToHourItem(THourItem* HourItem) const;
    void ResetAccrued() { FAccrued = 0; }

    // A new summarizer (the caller's) of the allowances the iterator yields:
    // per taxability kind name T, T + "Allowance" or T + "Deduction" (the
    // absolute values) and T + "Saldo" (the values), and the totals of
    // TEmployeeAllowanceTreeNames. Allowances of definition 1 (the loan
    // amortisation) are left out. A daily allowance counts its value by
    // project or by day instead when the current session has activity 29370.
    static TItemSummarizer* BuildAllowanceSummary(TkelIterator* Allowances);

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

protected:
    // The order up to and including Period, without identity.
    TkelCompare CompareRecords(TEmployeeAllowance* Other);

private:
    int32_t FID = 0;
    int32_t FEmployee = 0;
    rtl::ItemRef<TAllowance> FAllowance;
    double FDistributionValue = 0;
    double FDistributionValueProject = 0;
    double FDistributionValueByDay = 0;
    bool FIsChargedToProject = false;
    int32_t FProject = 0;
    bool FIsTransferredToAccount = false;
    int32_t FAccount = 0;
    rtl::ItemRef<TWagePeriod> FPeriod;
    int32_t FUnity = 0;
    double FAmount = 0;
    TEmployeeAllowanceType FEmployeeAllowanceType = eatCore;
    int32_t FOriginalID = 0;
    int32_t FNrSVDays = 0;
    double FAccrued = 0;
};
