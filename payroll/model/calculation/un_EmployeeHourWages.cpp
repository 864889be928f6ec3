/*
 * Implements the hour wage record. Most of its published properties are plain fields, registered
 * through one macro. Records are ordered by employee and then by period, using the shared
 * period-record helper. Each relational step runs the base record's part, then handles the
 * supplement function id integer, then the wage period, in the same order for define, read and
 * write.
 */
#include "un_EmployeeHourWages.h"

#include "ClassBuilder.h"
#include "un_WagePeriod.h"

// The macro turns the member's name into its published name, so the published name is exactly the
// field's spelling; the same member pointer serves as both getter and setter.
#define HOUR_WAGE_FIELD(Name) .Property(#Name, &TEmployeeHourWages::Name, &TEmployeeHourWages::Name)
RTL_IMPLEMENT_CLASS(TEmployeeHourWages, TEmployeePeriodRecord,
    .Property("ID", &TEmployeeHourWages::GetID, &TEmployeeHourWages::SetID)
    .Property("Employee", &TEmployeeHourWages::GetEmployee, &TEmployeeHourWages::SetEmployee)
    HOUR_WAGE_FIELD(FunctionDescription)
    HOUR_WAGE_FIELD(FunctionId)
    HOUR_WAGE_FIELD(FunctionCode)
    HOUR_WAGE_FIELD(HourWage)
    HOUR_WAGE_FIELD(SupplementDescription)
    HOUR_WAGE_FIELD(SuppementFunctionId)
    HOUR_WAGE_FIELD(SupplementValue)
    HOUR_WAGE_FIELD(ProjectDescription)
    HOUR_WAGE_FIELD(SupplementProjectId)
    .Property("Period", &TEmployeeHourWages::GetPeriod, &TEmployeeHourWages::SetPeriod)
    HOUR_WAGE_FIELD(SupplementId))
#undef HOUR_WAGE_FIELD

TkelCompare TEmployeeHourWages::CompareTo(rtl::TObject* Obj)
{
    return CompareEmployeeAndPeriod(Other<TEmployeeHourWages>(Obj));
}

void TEmployeeHourWages::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // The base part is called on TEmployeeRecord directly, and the period is added afterwards by
    // DefinePeriod rather than by that base call.
    TEmployeeRecord::RelationalDefineObject(Writer);
    Writer->DefineIntegerProperty(TEmployeeHourWagesRelationNames::SupplementFunctionId());
    DefinePeriod(Writer);
}

void TEmployeeHourWages::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TEmployeeRecord::RelationalReadObject(Reader);
    SuppementFunctionId = Reader->ReadIntegerProperty(TEmployeeHourWagesRelationNames::SupplementFunctionId());
    ReadPeriod(Reader);
}

void TEmployeeHourWages::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalWriteObject(Writer);
    Writer->WriteIntegerProperty(TEmployeeHourWagesRelationNames::SupplementFunctionId(), SuppementFunctionId);
    // The period is written last, matching its place in the define and read steps.
    WritePeriod(Writer);
}
