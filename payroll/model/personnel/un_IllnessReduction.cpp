/*
 * Implements reduced-pay day records and their per-case container. A record is ordered by case,
 * then by wage period, and is read and written through its published properties alone; the
 * container only creates its ordered set.
 */
#include "un_IllnessReduction.h"

#include "ClassBuilder.h"
#include "un_Compare.h"

RTL_IMPLEMENT_CLASS(TIllnessReductedDay, TkelOrderedItem,
    .Property("ID", &TIllnessReductedDay::GetID, &TIllnessReductedDay::SetID)
    .Property("Owner", &TIllnessReductedDay::GetOwner, &TIllnessReductedDay::SetOwner)
    .Property("Days", &TIllnessReductedDay::GetDays, &TIllnessReductedDay::SetDays)
    .Property("Period", &TIllnessReductedDay::GetPeriod, &TIllnessReductedDay::SetPeriod))
RTL_IMPLEMENT_CLASS(TIllnessReduction, rtl::TObject)

TkelCompare TIllnessReductedDay::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TIllnessReductedDay*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TIllnessReductedDay expected");
    // ID and Days take no part in the order, so two records of one case and one period compare
    // equal.
    TkelCompare result = TCompare::Integers(FOwner, other->FOwner);
    return result == cmpEqual ? TCompare::Integers(FPeriod, other->FPeriod) : result;
}

void TIllnessReductedDay::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
}

void TIllnessReductedDay::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
}

void TIllnessReductedDay::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
}

// The set exists from construction on and there is no setter, so a new reduction already has an
// empty set to fill.
TIllnessReduction::TIllnessReduction() : FReductedDays(new TkelOrderedSet()) {}
TIllnessReduction::~TIllnessReduction() = default;
