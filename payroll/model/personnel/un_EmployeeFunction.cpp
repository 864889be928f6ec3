/*
 * Registers an employee's function with its published wage properties, and persists it together
 * with what its base class stores: the back reference to the employee, the wage group and a
 * reference date. Reading restores these in the same order. It then derives UsePeriodWage from
 * PeriodWage and recomputes FunctionYears from the active period and the reference date.
 */
#include "un_EmployeeFunction.h"

#include "ClassBuilder.h"
#include "kelDateSupport.h"
#include "un_Employee.h"
#include "un_PersonnelRelations.h"

RTL_IMPLEMENT_CLASS(TEmployeeFunction, TPersonFunction,
    .Property("FunctionYears", &TEmployeeFunction::GetFunctionYears, &TEmployeeFunction::SetFunctionYears)
    .Property("WageGroup", &TEmployeeFunction::GetWageGroup, &TEmployeeFunction::SetWageGroup)
    .Property("HourlyWage", &TEmployeeFunction::GetHourlyWage, &TEmployeeFunction::SetHourlyWage)
    .Property("UsePeriodWage", &TEmployeeFunction::GetUsePeriodWage, &TEmployeeFunction::SetUsePeriodWage)
    .Property("PeriodWage", &TEmployeeFunction::GetPeriodWage, &TEmployeeFunction::SetPeriodWage)
    .Property("Description", &TEmployeeFunction::GetDescription, &TEmployeeFunction::SetDescription)
    .Property("ReferenceDate", &TEmployeeFunction::GetReferenceDate, &TEmployeeFunction::SetReferenceDate)
    .Property("Niveau", &TEmployeeFunction::GetNiveau, &TEmployeeFunction::SetNiveau)
    .Property("Qualification", &TEmployeeFunction::GetQualification, &TEmployeeFunction::SetQualification))

namespace {

// Relation and column names. The define, write and read steps below must use the same names, or
// the stored values are not found again.
constexpr const char* PersonName = "Person";
constexpr const char* WageGroupName = "WageGroup";
constexpr const char* ReferenceDateName = "ReferenceDate";

}  // namespace

void TEmployeeFunction::CalculateFunctionYears()
{
    TkelDatePeriod* period = GetActivePeriod();
    TkelDate* start = period ? period->GetLowerBound() : nullptr;
    // WholeYears counts from the start to the reference date. A start three and a half years
    // before it gives 3, and a reference date before the start gives a negative number that the
    // next line turns into 0.
    int32_t years = start ? TkelDateSupport::WholeYears(start, FReferenceDate.Get()) : 0;
    FFunctionYears = years < 0 ? 0 : years;
}

void TEmployeeFunction::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    TPersonFunction::RelationalDefineObject(Writer);
    // Person is defined against TEmployee, so the stored relation points at an employee rather
    // than at a person of another kind.
    Writer->DefineOneToOneRelation(PersonName, &TEmployee::StaticClass());
    Writer->DefineOneToOneRelation(WageGroupName, &TWageGroup::StaticClass());
    Writer->DefineDateProperty(ReferenceDateName);
}

void TEmployeeFunction::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TPersonFunction::RelationalWriteObject(Writer);
    PersonnelRelations::WriteOne(Writer, PersonName, static_cast<TRelation*>(GetPerson()));
    PersonnelRelations::WriteOne(Writer, WageGroupName, FWageGroup.Get());
}

void TEmployeeFunction::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TPersonFunction::RelationalReadObject(Reader);
    // The person is set only when the reader returns an object for the relation; without one, the
    // function keeps whatever person it had.
    if (rtl::TObject* person = Reader->ReadOneToOneRelation(PersonName, &TEmployee::StaticClass()))
        SetPerson(rtl::As<TEmployee>(person));
    // The wage group and reference date are read into their item references through
    // PersonnelRelations, after the base class has read its own part.
    PersonnelRelations::ReadOne(Reader, WageGroupName, FWageGroup);
    PersonnelRelations::ReadDate(Reader, ReferenceDateName, FReferenceDate);
    // UsePeriodWage is not restored as stored but derived: PeriodWage 0 gives false, and any other
    // value, such as 1500, gives true.
    FUsePeriodWage = FPeriodWage != 0;
    // This must run last because it needs ReferenceDate, read just above; calling it earlier would
    // count against the old reference date.
    CalculateFunctionYears();
}
