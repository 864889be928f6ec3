/*
 * Implements the settlements. The class registrations list the properties that the relational
 * writer and reader handle through their published-property calls. Each setter moves the object it
 * is given into its item reference. Persistence adds the Period and EmployeeFunction relations
 * after the published properties, in the same order when defining, writing and reading. The
 * vacation settlement prices its hours at the function's hourly wage, plus the tax employee's
 * applying supplements when that is set; the other two settlements answer the settled amount.
 */
#include "un_EmployeeSettlements.h"

#include "ClassBuilder.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeSupplement.h"
#include "un_HourlyWageEmployee.h"
#include "un_PersonnelRelations.h"
#include "un_WagePeriod.h"

// Only these four values go through the published-property calls; the period and the function are
// persisted as relations instead.
RTL_IMPLEMENT_CLASS(TEmployeeSettlement, TkelItem,
    .Property("ID", &TEmployeeSettlement::GetID, &TEmployeeSettlement::SetID)
    .Property("Employee", &TEmployeeSettlement::GetEmployee, &TEmployeeSettlement::SetEmployee)
    .Property("IsCompleteSettled", &TEmployeeSettlement::GetIsCompleteSettled,
              &TEmployeeSettlement::SetIsCompleteSettled)
    .Property("SettledValue", &TEmployeeSettlement::GetSettledValue, &TEmployeeSettlement::SetSettledValue))

RTL_IMPLEMENT_CLASS(TVacationFreeTimeSettlement, TEmployeeSettlement,
    .Property("HasSupplementsIncluded", &TVacationFreeTimeSettlement::GetHasSupplementsIncluded,
              &TVacationFreeTimeSettlement::SetHasSupplementsIncluded))

RTL_IMPLEMENT_CLASS(THolidayAllowanceSettlement, TEmployeeSettlement)
RTL_IMPLEMENT_CLASS(TEndYearsPaymentSettlement, TEmployeeSettlement)

TEmployeeSettlement::TEmployeeSettlement() = default;
TEmployeeSettlement::~TEmployeeSettlement() = default;

void TEmployeeSettlement::SetPeriod(TWagePeriod* Value)
{
    FPeriod.Reset(Value);
}

void TEmployeeSettlement::SetEmployeeFunction(TEmployeeFunction* Value)
{
    FEmployeeFunction.Reset(Value);
}

// The order here (published properties, Period, EmployeeFunction) is the same order
// RelationalWriteObject writes in and RelationalReadObject reads in.
void TEmployeeSettlement::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToOneRelation(TEmployeeSettlementRelationNames::Period(), &TWagePeriod::StaticClass());
    Writer->DefineOneToOneRelation(TEmployeeSettlementRelationNames::EmployeeFunction(),
                                   &TEmployeeFunction::StaticClass());
}

void TEmployeeSettlement::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    PersonnelRelations::WriteOne(Writer, TEmployeeSettlementRelationNames::Period(), FPeriod.Get());
    PersonnelRelations::WriteOne(Writer, TEmployeeSettlementRelationNames::EmployeeFunction(),
                                 FEmployeeFunction.Get());
}

void TEmployeeSettlement::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    PersonnelRelations::ReadOne(Reader, TEmployeeSettlementRelationNames::Period(), FPeriod);
    PersonnelRelations::ReadOne(Reader, TEmployeeSettlementRelationNames::EmployeeFunction(), FEmployeeFunction);
}

double TVacationFreeTimeSettlement::GetSettlementValue(rtl::TObject* TaxEmployee)
{
    // A query rather than a cast: any object that offers IHourlyWageEmployee is accepted, and one
    // that does not raises before any value is computed.
    auto* employee = rtl::Query<IHourlyWageEmployee>(TaxEmployee);
    if (!employee)
        throw rtl::EInvalidCast("Invalid class typecast");
    TEmployeeFunction* function = GetEmployeeFunction();
    // Without a function the base is 0, and SumApplying then counts only supplements not limited
    // to a function, because AppliesTo rejects a nil function for those.
    const double base = function ? function->GetHourlyWage() : 0;
    double rate = base;
    // Project -1 lets only supplements without a project limit apply, unless one is limited to
    // project -1. Each applying supplement's Calculate also caches its amount. Example: base
    // 20.00, one 5% supplement adds 1.00, so 8 settled hours give 21.00 * 8 = 168.00.
    if (FHasSupplementsIncluded)
        rate += TEmployeeSupplement::SumApplying(employee->GetSupplements(), function, -1,
                                                 [employee, base](TEmployeeSupplement* Supplement) {
                                                     return Supplement->Calculate(employee, base);
                                                 });
    return rate * GetSettledValue();
}

// TaxEmployee is ignored. Settled value 250 gives 250 until IsCompleteSettled is set; after that
// it gives -1 whatever the value is.
double THolidayAllowanceSettlement::GetSettlementValue(rtl::TObject*)
{
    return SettledAmount();
}

double TEndYearsPaymentSettlement::GetSettlementValue(rtl::TObject*)
{
    return SettledAmount();
}
