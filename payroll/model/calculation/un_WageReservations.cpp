/*
 * Orders wage reservations by the base reservation comparison, then by employee, then by
 * reservation type, and clones one with both of those fields. The class registration publishes
 * Employee and ReservationType.
 */
#include "un_WageReservations.h"

#include "ClassBuilder.h"
#include "un_CalculationOrder.h"
#include "un_Compare.h"

RTL_IMPLEMENT_CLASS(TWageReservation, TReservation,
    .Property("Employee", &TWageReservation::GetEmployee, &TWageReservation::SetEmployee)
    .Property("ReservationType", &TWageReservation::GetReservationType, &TWageReservation::SetReservationType))
RTL_IMPLEMENT_CLASS(TVFTReservation, TWageReservation)
RTL_IMPLEMENT_CLASS(TSYEReservation, TWageReservation)

TkelCompare TWageReservation::CompareTo(rtl::TObject* Obj)
{
    // The cast runs before the base comparison, so an object that is no wage reservation fails
    // before any field is read.
    auto* other = CalculationOrder::OwnClass<TWageReservation>(Obj);
    TkelCompare result = TReservation::CompareTo(Obj);
    if (result == cmpEqual)
        result = TCompare::Integers(FEmployee, other->FEmployee);
    // Same name, employees 3 and 5: the employees decide and the type is never looked at. With
    // equal employees the type decides.
    return result == cmpEqual ? TCompare::Integers(FReservationType, other->FReservationType) : result;
}

TReservation* TWageReservation::Clone()
{
    // The copy is always a plain TWageReservation, even when this is a TSYEReservation; its type
    // number is still copied over.
    rtl::Owned<TWageReservation> copy(new TWageReservation());
    CopyInto(copy.Get());
    copy->FEmployee = FEmployee;
    copy->FReservationType = FReservationType;
    return copy.Release();
}
