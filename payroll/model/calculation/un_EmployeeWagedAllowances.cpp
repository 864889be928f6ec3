/*
 * Publishes every field of the waged-allowance record to the class builder and orders such records
 * by employee, then period, through the comparison shared by the period records.
 */
#include "un_EmployeeWagedAllowances.h"

#include "ClassBuilder.h"
#include "un_WagePeriod.h"

// Each field is published under its own name, with the data member itself serving as both getter
// and setter.
#define WAGED_FIELD(Name) .Property(#Name, &TEmployeeWagedAllowances::Name, &TEmployeeWagedAllowances::Name)
RTL_IMPLEMENT_CLASS(TEmployeeWagedAllowances, TEmployeePeriodRecord,
    .Property("ID", &TEmployeeWagedAllowances::GetID, &TEmployeeWagedAllowances::SetID)
    .Property("Employee", &TEmployeeWagedAllowances::GetEmployee, &TEmployeeWagedAllowances::SetEmployee)
    WAGED_FIELD(Description)
    WAGED_FIELD(AllowanceID)
    WAGED_FIELD(AllowanceValue)
    WAGED_FIELD(AllowanceCumulativeValue)
    WAGED_FIELD(AllowanceDeduction)
    WAGED_FIELD(AllowanceKind)
    WAGED_FIELD(PerKind)
    WAGED_FIELD(ProjectID)
    WAGED_FIELD(BankID)
    WAGED_FIELD(BankAccount)
    WAGED_FIELD(BookingDescription)
    WAGED_FIELD(BookingName)
    WAGED_FIELD(City)
    WAGED_FIELD(NrSVDays)
    .Property("Period", &TEmployeeWagedAllowances::GetPeriod, &TEmployeeWagedAllowances::SetPeriod))
#undef WAGED_FIELD

TkelCompare TEmployeeWagedAllowances::CompareTo(rtl::TObject* Obj)
{
    // The comparison itself lives in the base record; this override only fixes the class that Obj
    // must have before it is compared.
    return CompareEmployeeAndPeriod(Other<TEmployeeWagedAllowances>(Obj));
}
