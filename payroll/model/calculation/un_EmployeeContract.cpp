/*
 * Implements the labour contract record. It registers the contract's published properties and
 * keeps its two dates in item references, so setting a date replaces the one held before.
 * Contracts are ordered by employee id alone. The expression tree gets the three type codes and
 * both dates under "Contract". Each relational step runs the base record's part first and then
 * handles StartDate and EndDate in the same order.
 */
#include "un_EmployeeContract.h"

#include "ClassBuilder.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "un_Compare.h"

// Each property pairs a getter with a setter under its published name; ID and Employee use the
// accessors TEmployeeRecord provides.
RTL_IMPLEMENT_CLASS(TEmployeeContract, TEmployeeRecord,
    .Property("ID", &TEmployeeContract::GetID, &TEmployeeContract::SetID)
    .Property("Employee", &TEmployeeContract::GetEmployee, &TEmployeeContract::SetEmployee)
    .Property("StartDate", &TEmployeeContract::GetStartDate, &TEmployeeContract::SetStartDate)
    .Property("EndDate", &TEmployeeContract::GetEndDate, &TEmployeeContract::SetEndDate)
    .Property("Determined", &TEmployeeContract::GetDetermined, &TEmployeeContract::SetDetermined)
    .Property("Supplement", &TEmployeeContract::GetSupplement, &TEmployeeContract::SetSupplement)
    .Property("MainKind", &TEmployeeContract::GetMainKind, &TEmployeeContract::SetMainKind)
    .Property("ContractType", &TEmployeeContract::GetContractType, &TEmployeeContract::SetContractType)
    .Property("CalculationType", &TEmployeeContract::GetCalculationType, &TEmployeeContract::SetCalculationType))

TEmployeeContract::TEmployeeContract() = default;
TEmployeeContract::~TEmployeeContract() = default;

void TEmployeeContract::SetStartDate(TkelDate* Value)
{
    // RelationalReadObject also stores dates through this setter, so a date read from the store
    // ends up in the same item reference.
    FStartDate.Reset(Value);
}

void TEmployeeContract::SetEndDate(TkelDate* Value)
{
    FEndDate.Reset(Value);
}

TkelCompare TEmployeeContract::CompareTo(rtl::TObject* Obj)
{
    // Only the employee id is compared, so two contracts of one employee compare equal whatever
    // their dates or types.
    return TCompare::Integers(GetEmployee(), Other<TEmployeeContract>(Obj)->GetEmployee());
}

TkelExpressionTree* TEmployeeContract::CreateExpressionTree()
{
    // The integer fields are passed as they stand, and each held date pointer is converted to a
    // day serial.
    return RecordTree::NewTree(
        TEmployeeContractTreeNames::Contract(),
        {{TEmployeeContractTreeNames::MainKind(), RecordTree::Integer(FMainKind)},
         {TEmployeeContractTreeNames::ContractType(), RecordTree::Integer(FContractType)},
         {TEmployeeContractTreeNames::CalculationType(), RecordTree::Integer(FCalculationType)},
         {TEmployeeContractTreeNames::StartDate(), RecordTree::DaySerial(FStartDate.Get())},
         {TEmployeeContractTreeNames::EndDate(), RecordTree::DaySerial(FEndDate.Get())}});
}

void TEmployeeContract::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // Both date columns are defined after the base record's columns, and read and write below
    // follow the same order.
    TEmployeeRecord::RelationalDefineObject(Writer);
    Writer->DefineDateProperty(TEmployeeContractRelationNames::StartDate());
    Writer->DefineDateProperty(TEmployeeContractRelationNames::EndDate());
}

void TEmployeeContract::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TEmployeeRecord::RelationalReadObject(Reader);
    SetStartDate(Reader->ReadDateProperty(TEmployeeContractRelationNames::StartDate()));
    SetEndDate(Reader->ReadDateProperty(TEmployeeContractRelationNames::EndDate()));
}

void TEmployeeContract::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalWriteObject(Writer);
    // The held pointers are written as they are, so a date that was never set is written as a null
    // pointer.
    Writer->WriteDateProperty(TEmployeeContractRelationNames::StartDate(), FStartDate.Get());
    Writer->WriteDateProperty(TEmployeeContractRelationNames::EndDate(), FEndDate.Get());
}
