// An employee's illness in a wage period: the illness case overlapping the
// period, with the days the employee had been ill when the period started.
#pragma once

#include "un_EmployeeRecord.h"
#include "un_EmployeeSupport.h"

#include <cstdint>
#include <string>

class TEmployeeIllnessDataTreeNames {
public:
    static std::string EmployeeIllnessData() { return "EmployeeIllnessData"; }
    static std::string IllnessDays() { return "IllnessDays"; }
};

class TEmployeeIllnessDataRelationNames {
public:
    static std::string StartDate() { return "StartDate"; }
    static std::string EndDate() { return "EndDate"; }
};

// Published: ID, Employee (the employee's id), Period, StartDate, EndDate,
// IllnessDays; the period and dates held by one item reference each.
// Persisted with its published properties, the dates "StartDate" and
// "EndDate" and the period under the one-to-one relation "Period".
class TEmployeeIllnessData : public TEmployeePeriodRecord, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployeeIllnessData)
public:
    TEmployeeIllnessData();
    ~TEmployeeIllnessData() override;

    TkelDate* GetStartDate() const { return FStartDate.Get(); }
    void SetStartDate(TkelDate* Value);
    TkelDate* GetEndDate() const { return FEndDate.Get(); }
    void SetEndDate(TkelDate* Value);
    int32_t GetIllnessDays() const { return FIllnessDays; }
    void SetIllnessDays(int32_t Value) { FIllnessDays = Value; }

    // The days from StartDate to the period's lower bound, both included
    // (TkelDateSupport::Days); 0 when the illness starts after the period
    // does, or without a start date (none or the null date). EMissingWagePeriod
    // without a period.
    double DaysIllAtPeriodStart() const;

    // By Employee. EInvalidCast "Invalid typecast. TEmployeeIllnessData
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // "EmployeeIllnessData" with "IllnessDays" (DaysIllAtPeriodStart).
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    rtl::ItemRef<TkelDate> FStartDate;
    rtl::ItemRef<TkelDate> FEndDate;
    int32_t FIllnessDays = 0;
};
