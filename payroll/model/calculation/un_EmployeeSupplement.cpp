/*
 * Implements the supplements. AppliesTo decides whether a supplement counts for an hour's function
 * and project. SumApplying adds up an amount the caller supplies, taken over the applying
 * supplements of a set. Calculate turns the percentage or the fixed value into an amount for a
 * base hourly wage and caches it; GetCachedValue answers that cached amount afterwards.
 * Persistence handles the published properties, then the real SupplementValue, then the Employee
 * and EmployeeFunction relations, and reads them back in that same order.
 */
#include "un_EmployeeSupplement.h"

#include "ClassBuilder.h"
#include "AlgFunc.h"
#include "un_Employee.h"
#include "un_EmployeeFunction.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_HourItem.h"
#include "un_PersonnelRelations.h"

const rtl::EnumInfo& rtl::EnumTraits<TEmployeeSupplementType>::Info()
{
    // The names follow the enum values in order: stAmount is 0 and stPercentage is 1.
    static const rtl::EnumInfo info{"TEmployeeSupplementType", {"stAmount", "stPercentage"}};
    return info;
}

// ENotCachedException derives from ESupplementException, so a handler for the latter also catches
// it.
RTL_IMPLEMENT_CLASS(ESupplementException, rtl::Exception)
RTL_IMPLEMENT_CLASS(ENotCachedException, ESupplementException)

RTL_IMPLEMENT_CLASS(TEmployeeSupplement, TkelReferenceOrderedItem,
    .Property("SupplementType", &TEmployeeSupplement::GetSupplementType, &TEmployeeSupplement::SetSupplementType)
    .Property("SupplementCode", &TEmployeeSupplement::GetSupplementCode, &TEmployeeSupplement::SetSupplementCode)
    .Property("ID", &TEmployeeSupplement::GetID, &TEmployeeSupplement::SetID)
    .Property("IsAppliedToFunction", &TEmployeeSupplement::GetIsAppliedToFunction,
              &TEmployeeSupplement::SetIsAppliedToFunction)
    .Property("EmployeeFunction", &TEmployeeSupplement::GetEmployeeFunction,
              &TEmployeeSupplement::SetEmployeeFunction)
    .Property("IsAppliedToProject", &TEmployeeSupplement::GetIsAppliedToProject,
              &TEmployeeSupplement::SetIsAppliedToProject)
    .Property("Project", &TEmployeeSupplement::GetProject, &TEmployeeSupplement::SetProject)
    .Property("Description", &TEmployeeSupplement::GetDescription, &TEmployeeSupplement::SetDescription))

TEmployeeSupplement::TEmployeeSupplement() = default;
TEmployeeSupplement::~TEmployeeSupplement() = default;

void TEmployeeSupplement::SetEmployeeFunction(TEmployeeFunction* Value)
{
    FEmployeeFunction.Reset(Value);
}

void TEmployeeSupplement::SetEmployee(TEmployee* Value)
{
    FEmployee.Reset(Value);
}

// The two limits combine with "and". A supplement limited to function F and project 7 applies only
// to an hour whose function IsEqual finds equal to F, on project 7. A supplement with neither
// limit applies to every hour, even one without a function.
bool TEmployeeSupplement::AppliesTo(TEmployeeFunction* Function, int32_t Project)
{
    bool applies = true;
    if (FIsAppliedToFunction)
        applies = FEmployeeFunction && Function && FEmployeeFunction->IsEqual(Function);
    if (FIsAppliedToProject)
        return applies && FProject == Project;
    return applies;
}

bool TEmployeeSupplement::AppliesToHourItem(THourItem* Item)
{
    return AppliesTo(Item->GetEmployeeFunction(), Item->GetProject());
}

double TEmployeeSupplement::SumApplying(TkelOrderedSet* Supplements, TEmployeeFunction* Function, int32_t Project,
                                        const std::function<double(TEmployeeSupplement*)>& Amount)
{
    double sum = 0;
    // A nil set gives 0 without Amount ever being called.
    if (!Supplements)
        return sum;
    // The iterator is owned here and released on return. Amount is called only for applying
    // supplements, in set order, so side effects such as Calculate's caching reach only those.
    rtl::Owned<TkelIterator> it(Supplements->Iterator());
    while (it->HasNext()) {
        auto* supplement = rtl::As<TEmployeeSupplement>(it->Next());
        if (supplement->AppliesTo(Function, Project))
            sum += Amount(supplement);
    }
    return sum;
}

double TEmployeeSupplement::GetCachedValue()
{
    // Only Cache sets FIsCached, so PlainAmount and CalculateVETBonus alone never make the value
    // available.
    if (!FIsCached)
        throw ENotCachedException("Attempting to retrieve cached value of an uncached supplement.");
    return FCachedValue;
}

double TEmployeeSupplement::PlainAmount(double BaseHourlyWage) const
{
    // Example: 7.5% of a base of 18.35 is 1.37625, which rounds to 1.38. A fixed amount ignores
    // the base entirely.
    if (FSupplementType == stPercentage)
        return AlgRound(FSupplementValue * 0.01 * BaseHourlyWage, 2);
    return FSupplementValue;
}

double TEmployeeSupplement::Cache(double Value)
{
    FCachedValue = Value;
    FIsCached = true;
    return Value;
}

// TaxEmployee is unused in the base class. Every call overwrites the cached amount of the previous
// call.
double TEmployeeSupplement::Calculate(IHourlyWageEmployee*, double BaseHourlyWage)
{
    return Cache(PlainAmount(BaseHourlyWage));
}

double TEmployeeSupplement::CalculateVETBonus(IHourlyWageEmployee*, double BaseHourlyWage)
{
    // Nothing is cached here, so GetCachedValue keeps answering the last Calculate even after a
    // VET bonus has been computed.
    return FSupplementCode == VETBonusSupplementCode ? PlainAmount(BaseHourlyWage) : 0;
}

void TEmployeeSupplement::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineRealProperty(TEmployeeSupplementRelationNames::SupplementValue());
    Writer->DefineOneToOneRelation(TEmployeeSupplementRelationNames::Employee(), &TEmployee::StaticClass());
    Writer->DefineOneToOneRelation(TEmployeeSupplementRelationNames::EmployeeFunction(),
                                   &TEmployeeFunction::StaticClass());
}

void TEmployeeSupplement::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    Writer->WriteRealProperty(TEmployeeSupplementRelationNames::SupplementValue(), FSupplementValue);
    PersonnelRelations::WriteOne(Writer, TEmployeeSupplementRelationNames::Employee(), FEmployee.Get());
    PersonnelRelations::WriteOne(Writer, TEmployeeSupplementRelationNames::EmployeeFunction(),
                                 FEmployeeFunction.Get());
}

void TEmployeeSupplement::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // SetSupplementValue is virtual, so a descendant's override receives the value that was read.
    SetSupplementValue(Reader->ReadRealProperty(TEmployeeSupplementRelationNames::SupplementValue()));
    PersonnelRelations::ReadOne(Reader, TEmployeeSupplementRelationNames::Employee(), FEmployee);
    // IsAppliedToFunction was read at the first step, which is why the published properties must
    // come first. The function relation is always written but read back only when the limit is
    // set; otherwise the supplement keeps the function it held before the read.
    if (FIsAppliedToFunction)
        PersonnelRelations::ReadOne(Reader, TEmployeeSupplementRelationNames::EmployeeFunction(), FEmployeeFunction);
}
