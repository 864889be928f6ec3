/*
 * Implements the loan record of a wage period. Loans are ordered by employee, then by name, then
 * by period. The loan appears in the expression tree as a node named after the loan itself.
 */
#include "un_EmployeeLoan.h"

#include "ClassBuilder.h"
#include "kelExpression.h"
#include "un_WagePeriod.h"

RTL_IMPLEMENT_CLASS(TEmployeeLoan, TEmployeePeriodRecord,
    .Property("ID", &TEmployeeLoan::GetID, &TEmployeeLoan::SetID)
    .Property("Employee", &TEmployeeLoan::GetEmployee, &TEmployeeLoan::SetEmployee)
    .Property("Name", &TEmployeeLoan::GetName, &TEmployeeLoan::SetName)
    .Property("Description", &TEmployeeLoan::GetDescription, &TEmployeeLoan::SetDescription)
    .Property("LoanValue", &TEmployeeLoan::GetLoanValue, &TEmployeeLoan::SetLoanValue)
    .Property("Period", &TEmployeeLoan::GetPeriod, &TEmployeeLoan::SetPeriod))

TkelCompare TEmployeeLoan::CompareTo(rtl::TObject* Obj)
{
    TEmployeeLoan* other = Other<TEmployeeLoan>(Obj);
    // The two names are passed so that ties on employee are broken by name before the period is
    // compared.
    return CompareEmployeeNameAndPeriod(other, FName, other->FName);
}

TkelExpressionTree* TEmployeeLoan::CreateExpressionTree()
{
    // The node takes its name from FName rather than from a fixed tree name, so loans with
    // different names become differently named nodes. Description is passed as the stored string.
    return RecordTree::NewTree(FName, {{TEmployeeLoanTreeNames::Description(), FDescription},
                                       {TEmployeeLoanTreeNames::LoanValue(), RecordTree::Number(FLoanValue)}});
}
