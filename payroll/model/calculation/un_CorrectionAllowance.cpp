/*
 * Orders correction allowances alongside plain employee allowances and persists the two extra wage
 * periods as one-to-one relations after the employee allowance's own data. CompareTo shares the
 * record order of the base class, so a plain allowance and its corrections sort together, with the
 * corrections after it. IsOwnPeriodCorrection compares the allowance's Period with
 * CorrectionPeriod.
 */
#include "un_CorrectionAllowance.h"

#include "ClassBuilder.h"
#include "un_CalculationOrder.h"
#include "un_PersonnelRelations.h"
#include "un_WagePeriod.h"

RTL_IMPLEMENT_CLASS(TCorrectionAllowance, TEmployeeAllowance,
    .Property("CorrectionPeriod", &TCorrectionAllowance::GetCorrectionPeriod,
              &TCorrectionAllowance::SetCorrectionPeriod)
    .Property("ChargeIntoPeriod", &TCorrectionAllowance::GetChargeIntoPeriod,
              &TCorrectionAllowance::SetChargeIntoPeriod))

TCorrectionAllowance::TCorrectionAllowance() = default;
TCorrectionAllowance::~TCorrectionAllowance() = default;

void TCorrectionAllowance::SetCorrectionPeriod(TWagePeriod* Value)
{
    FCorrectionPeriod.Reset(Value);
}

void TCorrectionAllowance::SetChargeIntoPeriod(TWagePeriod* Value)
{
    FChargeIntoPeriod.Reset(Value);
}

TkelCompare TCorrectionAllowance::CompareTo(rtl::TObject* Obj)
{
    // A plain employee allowance is welcome too: the own-period corrections
    // and the allowances of a period are summarised from one set.
    auto* record = dynamic_cast<TEmployeeAllowance*>(Obj);
    if (!record)
        throw rtl::EInvalidCast("Invalid typecast. TCorrectionAllowance expected.");
    // Employee, Allowance and Period are compared first; only a tie there reaches the correction's
    // own periods.
    TkelCompare result = CompareRecords(record);
    auto* other = dynamic_cast<TCorrectionAllowance*>(Obj);
    // Mirrors TEmployeeAllowance::CompareTo, which puts the plain allowance first, so the two
    // classes agree on the order of each mixed pair.
    if (result == cmpEqual && !other)
        return cmpGreater;  // after the allowance of the same record
    // Here other is non-null, because the plain case has already returned. Both periods sort a
    // missing one first, unlike Period in CompareRecords.
    if (result == cmpEqual)
        result = CalculationOrder::Related(FCorrectionPeriod.Get(), other->FCorrectionPeriod.Get());
    if (result == cmpEqual)
        result = CalculationOrder::Related(FChargeIntoPeriod.Get(), other->FChargeIntoPeriod.Get());
    return result != cmpEqual ? result : CalculationOrder::Identity(static_cast<rtl::TObject*>(this), Obj);
}

bool TCorrectionAllowance::IsOwnPeriodCorrection() const
{
    TWagePeriod* period = GetPeriod();
    // Each operand guards a null: a correction without a Period or without a CorrectionPeriod is
    // never an own-period correction.
    return period && FCorrectionPeriod && period->IsEqual(FCorrectionPeriod.Get());
}

void TCorrectionAllowance::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // The names come from TCorrectionAllowanceRelationNames in define, write and read alike, so
    // the relations line up across the three.
    TEmployeeAllowance::RelationalDefineObject(Writer);
    Writer->DefineOneToOneRelation(TCorrectionAllowanceRelationNames::CorrectionPeriod(), &TWagePeriod::StaticClass());
    Writer->DefineOneToOneRelation(TCorrectionAllowanceRelationNames::ChargeIntoPeriod(), &TWagePeriod::StaticClass());
}

void TCorrectionAllowance::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeAllowance::RelationalWriteObject(Writer);
    PersonnelRelations::WriteOne(Writer, TCorrectionAllowanceRelationNames::CorrectionPeriod(),
                                 FCorrectionPeriod.Get());
    PersonnelRelations::WriteOne(Writer, TCorrectionAllowanceRelationNames::ChargeIntoPeriod(),
                                 FChargeIntoPeriod.Get());
}

void TCorrectionAllowance::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TEmployeeAllowance::RelationalReadObject(Reader);
    PersonnelRelations::ReadOne(Reader, TCorrectionAllowanceRelationNames::CorrectionPeriod(), FCorrectionPeriod);
    PersonnelRelations::ReadOne(Reader, TCorrectionAllowanceRelationNames::ChargeIntoPeriod(), FChargeIntoPeriod);
}
