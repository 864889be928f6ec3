// An employee's function with its wage.
#pragma once

#include "un_EmployeeCategories.h"
#include "un_PersonFunction.h"

#include <string>

// Published in addition: FunctionYears, WageGroup, HourlyWage, UsePeriodWage,
// PeriodWage, Description, ReferenceDate, Niveau, Qualification; objects held
// by one item reference each. Persisted as a person's function plus the
// one-to-one relations "Person" (the employee, read into the back reference)
// and "WageGroup" and the date "ReferenceDate" (defined and read, never
// written). After reading, UsePeriodWage tells whether PeriodWage is not 0,
// and FunctionYears is recomputed.
class TEmployeeFunction : public TPersonFunction {
    RTL_DECLARE_CLASS(TEmployeeFunction)
public:
    TEmployeeFunction() = default;

    int32_t GetFunctionYears() const { return FFunctionYears; }
    void SetFunctionYears(int32_t Value) { FFunctionYears = Value; }
    TWageGroup* GetWageGroup() const { return FWageGroup.Get(); }
    void SetWageGroup(TWageGroup* Value) { FWageGroup.Reset(Value); }
    double GetHourlyWage() const { return FHourlyWage; }
    void SetHourlyWage(double Value) { FHourlyWage = Value; }
    bool GetUsePeriodWage() const { return FUsePeriodWage; }
    void SetUsePeriodWage(bool Value) { FUsePeriodWage = Value; }
    double GetPeriodWage() const { return FPeriodWage; }
    void SetPeriodWage(double Value) { FPeriodWage = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    TkelDate* GetReferenceDate() const { return FReferenceDate.Get(); }
    void SetReferenceDate(TkelDate* Value) { FReferenceDate.Reset(Value); }
    int32_t GetNiveau() const { return FNiveau; }
    void SetNiveau(int32_t Value) { FNiveau = Value; }
    int32_t GetQualification() const { return FQualification; }
    void SetQualification(int32_t Value) { FQualification = Value; }

    // FunctionYears := the whole years from the start of ActivePeriod to
    // ReferenceDate (today without one); 0 when negative or without a start.
    void CalculateFunctionYears();

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    rtl::ItemRef<TWageGroup> FWageGroup;
    double FHourlyWage = 0;
    double FPeriodWage = 0;
    bool FUsePeriodWage = false;
    std::string FDescription;
    int32_t FFunctionYears = 0;
    rtl::ItemRef<TkelDate> FReferenceDate;
    int32_t FQualification = 0;
    int32_t FNiveau = 0;
};
