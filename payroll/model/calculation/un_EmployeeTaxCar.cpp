/*
 * Implements the company car record. CalculateDaysInUse clips the car's own dates to its wage
 * period and stores the count in DaysInUse. GetPeriodCatalogusValue prorates the catalogue value
 * by that count. CreateExpressionTree publishes the car's values, including the fresh day count,
 * under the car's name. Persistence places the two dates between the base record's published
 * properties and the period.
 */
#include "un_EmployeeTaxCar.h"

#include "ClassBuilder.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "kelExpression.h"
#include "un_WagePeriod.h"

#include <algorithm>
#include <cmath>

RTL_IMPLEMENT_CLASS(TEmployeeTaxCar, TEmployeePeriodRecord,
    .Property("ID", &TEmployeeTaxCar::GetID, &TEmployeeTaxCar::SetID)
    .Property("Employee", &TEmployeeTaxCar::GetEmployee, &TEmployeeTaxCar::SetEmployee)
    .Property("Name", &TEmployeeTaxCar::GetName, &TEmployeeTaxCar::SetName)
    .Property("DaysInUse", &TEmployeeTaxCar::GetDaysInUse, &TEmployeeTaxCar::SetDaysInUse)
    .Property("Description", &TEmployeeTaxCar::GetDescription, &TEmployeeTaxCar::SetDescription)
    .Property("IsFiscaleBijtelling", &TEmployeeTaxCar::GetIsFiscaleBijtelling,
              &TEmployeeTaxCar::SetIsFiscaleBijtelling)
    .Property("FiscalAdd", &TEmployeeTaxCar::GetFiscalAdd, &TEmployeeTaxCar::SetFiscalAdd)
    .Property("IsPrivateUse", &TEmployeeTaxCar::GetIsPrivateUse, &TEmployeeTaxCar::SetIsPrivateUse)
    .Property("CatalogusValue", &TEmployeeTaxCar::GetCatalogusValue, &TEmployeeTaxCar::SetCatalogusValue)
    .Property("LicensePlate", &TEmployeeTaxCar::GetLicensePlate, &TEmployeeTaxCar::SetLicensePlate)
    .Property("LowerBound", &TEmployeeTaxCar::GetLowerBound, &TEmployeeTaxCar::SetLowerBound)
    .Property("UpperBound", &TEmployeeTaxCar::GetUpperBound, &TEmployeeTaxCar::SetUpperBound)
    .Property("Brand", &TEmployeeTaxCar::GetBrand, &TEmployeeTaxCar::SetBrand)
    .Property("Model", &TEmployeeTaxCar::GetModel, &TEmployeeTaxCar::SetModel)
    .Property("OwnerShip", &TEmployeeTaxCar::GetOwnerShip, &TEmployeeTaxCar::SetOwnerShip)
    .Property("Period", &TEmployeeTaxCar::GetPeriod, &TEmployeeTaxCar::SetPeriod))

TEmployeeTaxCar::TEmployeeTaxCar() = default;
TEmployeeTaxCar::~TEmployeeTaxCar() = default;

void TEmployeeTaxCar::SetLowerBound(TkelDate* Value)
{
    FLowerBound.Reset(Value);
}

void TEmployeeTaxCar::SetUpperBound(TkelDate* Value)
{
    FUpperBound.Reset(Value);
}

TkelCompare TEmployeeTaxCar::CompareTo(rtl::TObject* Obj)
{
    // Other raises for anything that is not a car before a field is read, so the comparison only
    // ever sees two cars.
    TEmployeeTaxCar* other = Other<TEmployeeTaxCar>(Obj);
    return CompareEmployeeNameAndPeriod(other, FName, other->FName);
}

int32_t TEmployeeTaxCar::CalculateDaysInUse()
{
    // RequirePeriod raises before DaysInUse is reset, so a car without a period keeps its old
    // DaysInUse.
    TWagePeriod* period = RequirePeriod();
    TkelDate* periodLower = period->GetLowerBound();
    TkelDate* periodUpper = period->GetUpperBound();
    // The reset comes before the early return, so a period missing either bound stores and answers
    // 0.
    FDaysInUse = 0;
    if (!periodLower || !periodUpper)
        return FDaysInUse;
    using RecordDates::After;
    TkelDate* upper = FUpperBound.Get();
    // An open end (null date or none), or one past the period's end, is clipped to the period's
    // end. The car's lower bound is used only when it lies strictly after the period's start.
    // Example: period 1–31 March, car from 10 March with no end, gives 10–31 March, which is 22
    // days.
    if (TkelDateSupport::IsNullDate(upper) || After(upper, periodUpper))
        upper = periodUpper;
    TkelDate* lower = FLowerBound && After(FLowerBound.Get(), periodLower) ? FLowerBound.Get() : periodLower;
    // A car that ended before the period began yields a negative count, which is clamped to 0.
    FDaysInUse = std::max(0, TkelDateSupport::WholeDays(lower, upper));
    return FDaysInUse;
}

int32_t TEmployeeTaxCar::GetPeriodCatalogusValue()
{
    int32_t days = CalculateDaysInUse();
    // GetPeriod is not checked for nil because CalculateDaysInUse has already required the period.
    TWagePeriod* period = GetPeriod();
    if (days == 0 || !period->GetLowerBound() || !period->GetUpperBound())
        return 0;
    double periodDays = TkelDateSupport::Days(period->GetLowerBound(), period->GetUpperBound());
    // The share is capped at 1, so the result never exceeds CatalogusValue. Example: 30000 over 10
    // of 31 days is 9677.4, truncated to 9677; 15 of 30 days gives 15000.
    double share = std::min(1.0, days / periodDays);
    return static_cast<int32_t>(std::trunc(FCatalogusValue * share));
}

TkelExpressionTree* TEmployeeTaxCar::CreateExpressionTree()
{
    // The count is computed fresh, which also updates DaysInUse; without a period this raises
    // before any tree is made.
    int32_t days = CalculateDaysInUse();
    // The nine names are distinct, so NewTree raises no EDuplicateTreeItem. The text values are
    // passed unchanged; the numbers and Booleans use the RecordTree forms. The caller owns the
    // returned tree.
    return RecordTree::NewTree(
        FName, {{TEmployeeTaxCarTreeNames::Description(), FDescription},
                {TEmployeeTaxCarTreeNames::LicensePlate(), FLicensePlate},
                {TEmployeeTaxCarTreeNames::Brand(), FBrand},
                {TEmployeeTaxCarTreeNames::Model(), FModel},
                {TEmployeeTaxCarTreeNames::OwnerShip(), FOwnerShip},
                {TEmployeeTaxCarTreeNames::DaysInUseThisPeriod(), RecordTree::Integer(days)},
                {TEmployeeTaxCarTreeNames::CatalogusValue(), RecordTree::Integer(FCatalogusValue)},
                {TEmployeeTaxCarTreeNames::IsFiscaleBijtelling(), RecordTree::Boolean(FIsFiscaleBijtelling)},
                {TEmployeeTaxCarTreeNames::IsPrivateUse(), RecordTree::Boolean(FIsPrivateUse)}});
}

void TEmployeeTaxCar::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // This calls TEmployeeRecord, not TEmployeePeriodRecord, so the dates fall between the
    // published properties and the period. Definition lists Upperbound first, while write and read
    // handle Lowerbound first.
    TEmployeeRecord::RelationalDefineObject(Writer);
    Writer->DefineDateProperty(TEmployeeTaxCarRelationNames::UpperBound());
    Writer->DefineDateProperty(TEmployeeTaxCarRelationNames::LowerBound());
    DefinePeriod(Writer);
}

void TEmployeeTaxCar::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    // The base record's published properties come first here, matching the order of
    // RelationalWriteObject.
    TEmployeeRecord::RelationalReadObject(Reader);
    // A new date belongs to its creator until the handle takes it.
    SetLowerBound(Reader->ReadDateProperty(TEmployeeTaxCarRelationNames::LowerBound()));
    SetUpperBound(Reader->ReadDateProperty(TEmployeeTaxCarRelationNames::UpperBound()));
    ReadPeriod(Reader);
}

void TEmployeeTaxCar::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalWriteObject(Writer);
    // A missing bound is handed to the writer as nil.
    Writer->WriteDateProperty(TEmployeeTaxCarRelationNames::LowerBound(), FLowerBound.Get());
    Writer->WriteDateProperty(TEmployeeTaxCarRelationNames::UpperBound(), FUpperBound.Get());
    WritePeriod(Writer);
}
