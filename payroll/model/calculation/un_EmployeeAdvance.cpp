/*
 * Registers the employee advance with its published properties, orders advances through the
 * employee-record comparison and exposes an advance as a named expression tree of its values.
 */
#include "un_EmployeeAdvance.h"

#include "ClassBuilder.h"
#include "kelExpression.h"
#include "un_WagePeriod.h"

RTL_IMPLEMENT_CLASS(TEmployeeAdvance, TEmployeePeriodRecord,
    .Property("ID", &TEmployeeAdvance::GetID, &TEmployeeAdvance::SetID)
    .Property("Employee", &TEmployeeAdvance::GetEmployee, &TEmployeeAdvance::SetEmployee)
    .Property("Name", &TEmployeeAdvance::GetName, &TEmployeeAdvance::SetName)
    .Property("Description", &TEmployeeAdvance::GetDescription, &TEmployeeAdvance::SetDescription)
    .Property("AdvanceValue", &TEmployeeAdvance::GetAdvanceValue, &TEmployeeAdvance::SetAdvanceValue)
    .Property("WageRoundToAdvance", &TEmployeeAdvance::GetWageRoundToAdvance,
              &TEmployeeAdvance::SetWageRoundToAdvance)
    .Property("Period", &TEmployeeAdvance::GetPeriod, &TEmployeeAdvance::SetPeriod))

TkelCompare TEmployeeAdvance::CompareTo(rtl::TObject* Obj)
{
    // Other checks the class; the comparison then runs on employee, name and period in the order
    // CompareEmployeeNameAndPeriod defines.
    TEmployeeAdvance* other = Other<TEmployeeAdvance>(Obj);
    return CompareEmployeeNameAndPeriod(other, FName, other->FName);
}

TkelExpressionTree* TEmployeeAdvance::CreateExpressionTree()
{
    // The tree takes the advance's name, and its three values become a text node, a number node
    // and a boolean node under the names of TEmployeeAdvanceTreeNames.
    return RecordTree::NewTree(
        FName, {{TEmployeeAdvanceTreeNames::Description(), FDescription},
                {TEmployeeAdvanceTreeNames::AdvanceValue(), RecordTree::Number(FAdvanceValue)},
                {TEmployeeAdvanceTreeNames::WageRoundToAdvance(), RecordTree::Boolean(FWageRoundToAdvance)}});
}
