/*
 * Implements the net wage component record. Its four value fields are registered directly as
 * published properties, and records are ordered by employee and then by period. It adds no
 * relational columns of its own.
 */
#include "un_EmployeeNettoComponents.h"

#include "ClassBuilder.h"
#include "un_WagePeriod.h"

// For Description and the three values, one member pointer serves as both getter and setter.
RTL_IMPLEMENT_CLASS(TEmployeeNettoComponents, TEmployeePeriodRecord,
    .Property("ID", &TEmployeeNettoComponents::GetID, &TEmployeeNettoComponents::SetID)
    .Property("Employee", &TEmployeeNettoComponents::GetEmployee, &TEmployeeNettoComponents::SetEmployee)
    .Property("Description", &TEmployeeNettoComponents::Description, &TEmployeeNettoComponents::Description)
    .Property("NettoValue", &TEmployeeNettoComponents::NettoValue, &TEmployeeNettoComponents::NettoValue)
    .Property("NettoCumulativeValue", &TEmployeeNettoComponents::NettoCumulativeValue,
              &TEmployeeNettoComponents::NettoCumulativeValue)
    .Property("NettoDeduction", &TEmployeeNettoComponents::NettoDeduction,
              &TEmployeeNettoComponents::NettoDeduction)
    .Property("Period", &TEmployeeNettoComponents::GetPeriod, &TEmployeeNettoComponents::SetPeriod))

TkelCompare TEmployeeNettoComponents::CompareTo(rtl::TObject* Obj)
{
    // The period-record helper compares the employee first and falls back to the period only on a
    // tie.
    return CompareEmployeeAndPeriod(Other<TEmployeeNettoComponents>(Obj));
}
