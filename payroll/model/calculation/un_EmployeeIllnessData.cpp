/*
 * Implements the illness record of a wage period. The record keeps its start and end dates in item
 * references. DaysIllAtPeriodStart measures how long the employee had been ill when the period
 * began, and only that computed value, not the stored IllnessDays, reaches the expression tree.
 * Records are ordered by employee alone. Each relational step runs the base record's part, then
 * the two dates, then the wage period.
 */
#include "un_EmployeeIllnessData.h"

#include "ClassBuilder.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "kelExpression.h"
#include "un_Compare.h"
#include "un_WagePeriod.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(TEmployeeIllnessData, TEmployeePeriodRecord,
    .Property("ID", &TEmployeeIllnessData::GetID, &TEmployeeIllnessData::SetID)
    .Property("Employee", &TEmployeeIllnessData::GetEmployee, &TEmployeeIllnessData::SetEmployee)
    .Property("Period", &TEmployeeIllnessData::GetPeriod, &TEmployeeIllnessData::SetPeriod)
    .Property("StartDate", &TEmployeeIllnessData::GetStartDate, &TEmployeeIllnessData::SetStartDate)
    .Property("EndDate", &TEmployeeIllnessData::GetEndDate, &TEmployeeIllnessData::SetEndDate)
    .Property("IllnessDays", &TEmployeeIllnessData::GetIllnessDays, &TEmployeeIllnessData::SetIllnessDays))

TEmployeeIllnessData::TEmployeeIllnessData() = default;
TEmployeeIllnessData::~TEmployeeIllnessData() = default;

void TEmployeeIllnessData::SetStartDate(TkelDate* Value)
{
    FStartDate.Reset(Value);
}

void TEmployeeIllnessData::SetEndDate(TkelDate* Value)
{
    FEndDate.Reset(Value);
}

double TEmployeeIllnessData::DaysIllAtPeriodStart() const
{
    // The period is required before the date checks, so a record without a period throws even when
    // it has no start date.
    TWagePeriod* period = RequirePeriod();
    // A start read as the null date is no start (an empty column).
    if (TkelDateSupport::IsNullDate(FStartDate.Get()) || !period->GetLowerBound())
        return 0;
    // For example, a start on 28 January against a lower bound of 1 February gives 5 days,
    // counting both ends. A start on 3 February gives a negative count, which max turns into 0.
    return std::max(0.0, TkelDateSupport::Days(FStartDate.Get(), period->GetLowerBound()));
}

TkelCompare TEmployeeIllnessData::CompareTo(rtl::TObject* Obj)
{
    // Only the employee id is compared, so two illnesses of the same employee compare equal.
    return TCompare::Integers(GetEmployee(), Other<TEmployeeIllnessData>(Obj)->GetEmployee());
}

TkelExpressionTree* TEmployeeIllnessData::CreateExpressionTree()
{
    // The IllnessDays value is computed when the tree is built, so it follows the current dates
    // and period.
    return RecordTree::NewTree(TEmployeeIllnessDataTreeNames::EmployeeIllnessData(),
                               {{TEmployeeIllnessDataTreeNames::IllnessDays(),
                                 RecordTree::Number(DaysIllAtPeriodStart())}});
}

void TEmployeeIllnessData::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalDefineObject(Writer);
    // Both dates are defined before the period, and write and read below keep that order.
    Writer->DefineDateProperty(TEmployeeIllnessDataRelationNames::StartDate());
    Writer->DefineDateProperty(TEmployeeIllnessDataRelationNames::EndDate());
    DefinePeriod(Writer);
}

void TEmployeeIllnessData::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalWriteObject(Writer);
    Writer->WriteDateProperty(TEmployeeIllnessDataRelationNames::StartDate(), FStartDate.Get());
    Writer->WriteDateProperty(TEmployeeIllnessDataRelationNames::EndDate(), FEndDate.Get());
    WritePeriod(Writer);
}

void TEmployeeIllnessData::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TEmployeeRecord::RelationalReadObject(Reader);
    // Dates read from the store are stored through the setters, which keeps them in the item
    // references.
    SetStartDate(Reader->ReadDateProperty(TEmployeeIllnessDataRelationNames::StartDate()));
    SetEndDate(Reader->ReadDateProperty(TEmployeeIllnessDataRelationNames::EndDate()));
    ReadPeriod(Reader);
}
