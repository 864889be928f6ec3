/*
 * Registers the published properties of the hour item classes and the names of the surcharge type.
 * It also implements their relational persistence, their ordering and cloning. Each class defines,
 * writes and reads its published properties first, then its extra values (time or date-time
 * bounds) under fixed names, then its one-to-one relations. THourItem orders by employee, period
 * and kind, and CalculationOrder does the class check and the nil-aware comparison of related
 * objects. TCorrectionHourItem first calls the hour item's persistence, then handles its three
 * wage-period relations.
 */
#include "un_HourItem.h"

#include "ClassBuilder.h"
#include "un_CalculationOrder.h"
#include "un_Compare.h"
#include "un_EmployeeFunction.h"
#include "un_HourKind.h"
#include "un_PersonnelRelations.h"
#include "un_WagePeriod.h"

const rtl::EnumInfo& rtl::EnumTraits<THourSurchargeType>::Info()
{
    // The names are listed in the order of the enum's values 0, 1 and 2.
    static const rtl::EnumInfo info{"THourSurchargeType", {"hstUnknown", "hstPermanent", "hstIncidental"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TOvertimeSurcharge, TkelItem,
    .Property("ID", &TOvertimeSurcharge::GetID, &TOvertimeSurcharge::SetID)
    .Property("Percentage", &TOvertimeSurcharge::GetPercentage, &TOvertimeSurcharge::SetPercentage))

RTL_IMPLEMENT_CLASS(THourSurcharge, TkelItem,
    .Property("ID", &THourSurcharge::GetID, &THourSurcharge::SetID)
    .Property("SurchargeDay", &THourSurcharge::GetSurchargeDay, &THourSurcharge::SetSurchargeDay)
    .Property("TimePeriod", &THourSurcharge::GetTimePeriod, nullptr)
    .Property("FromTime", &THourSurcharge::GetFromTime, &THourSurcharge::SetFromTime)
    .Property("ToTime", &THourSurcharge::GetToTime, &THourSurcharge::SetToTime)
    .Property("SurchargeType", &THourSurcharge::GetSurchargeType, &THourSurcharge::SetSurchargeType)
    .Property("Percentage", &THourSurcharge::GetPercentage, &THourSurcharge::SetPercentage))

RTL_IMPLEMENT_CLASS(THourItem, TkelOrderedItem,
    .Property("ID", &THourItem::GetID, &THourItem::SetID)
    .Property("Period", &THourItem::GetPeriod, &THourItem::SetPeriod)
    .Property("Kind", &THourItem::GetKind, &THourItem::SetKind)
    .Property("HourSurcharge", &THourItem::GetHourSurcharge, &THourItem::SetHourSurcharge)
    .Property("OvertimeSurcharge", &THourItem::GetOvertimeSurcharge, &THourItem::SetOvertimeSurcharge)
    .Property("Employee", &THourItem::GetEmployee, &THourItem::SetEmployee)
    .Property("EmployeeFunction", &THourItem::GetEmployeeFunction, &THourItem::SetEmployeeFunction)
    .Property("Project", &THourItem::GetProject, &THourItem::SetProject)
    .Property("Contract", &THourItem::GetContract, &THourItem::SetContract)
    .Property("Task", &THourItem::GetTask, &THourItem::SetTask)
    .Property("WorkOrder", &THourItem::GetWorkOrder, &THourItem::SetWorkOrder)
    .Property("PayablePercentage", &THourItem::GetPayablePercentage, &THourItem::SetPayablePercentage)
    .Property("Days", &THourItem::GetDays, &THourItem::SetDays)
    .Property("WageBase", &THourItem::GetWageBase, &THourItem::SetWageBase))

RTL_IMPLEMENT_CLASS(TCorrectionHourItem, THourItem,
    .Property("WorkingDays", &TCorrectionHourItem::GetWorkingDays, &TCorrectionHourItem::SetWorkingDays))

namespace {

// These names are used when defining, writing and reading, and all three must use the same string
// for a value to round-trip.
constexpr const char* LowerBoundName = "LowerBound";
constexpr const char* UpperBoundName = "UpperBound";
constexpr const char* KindName = "Kind";
constexpr const char* HourSurchargeName = "HourSurcharge";
constexpr const char* OvertimeSurchargeName = "OvertimeSurcharge";
constexpr const char* EmployeeFunctionName = "EmployeeFunction";

// A copy of the bound (nil for none).
TkelDateTime* CopyOf(TkelDateTime* Bound)
{
    // A new date-time built from Bound, so a clone never shares its bounds with the original.
    return Bound ? rtl::New<TkelDateTime>(static_cast<const TkelDateTime*>(Bound)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- TOvertimeSurcharge

void TOvertimeSurcharge::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
}

void TOvertimeSurcharge::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
}

void TOvertimeSurcharge::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
}

// ---------------------------------------------------------------- THourSurcharge

THourSurcharge::THourSurcharge() : FTimePeriod(new TkelTimePeriod()) {}

void THourSurcharge::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // The times come after the published properties. The new period replaces the one made in the
    // constructor, so FromTime and ToTime then return the bounds just read. lower and upper hold
    // their own reference until the period is built.
    rtl::ItemRef<TkelTime> lower(Reader->ReadTimeProperty(LowerBoundName));
    rtl::ItemRef<TkelTime> upper(Reader->ReadTimeProperty(UpperBoundName));
    FTimePeriod.Reset(new TkelTimePeriod(lower.Get(), upper.Get()));
}

void THourSurcharge::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineTimeProperty(LowerBoundName);
    Writer->DefineTimeProperty(UpperBoundName);
}

void THourSurcharge::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // The bounds are taken through the getters; the constructor ensures a time period exists, but
    // its bounds may be nil.
    Writer->WriteTimeProperty(LowerBoundName, GetFromTime());
    Writer->WriteTimeProperty(UpperBoundName, GetToTime());
}

// ---------------------------------------------------------------- THourItem

THourItem::THourItem() = default;
THourItem::~THourItem() = default;

void THourItem::SetKind(THourKind* Value)
{
    FKind.Reset(Value);
}

void THourItem::SetEmployeeFunction(TEmployeeFunction* Value)
{
    FEmployeeFunction.Reset(Value);
}

TkelCompare THourItem::CompareTo(rtl::TObject* Obj)
{
    THourItem* other = CalculationOrder::OwnClass<THourItem>(Obj);
    // Later keys are compared only on a tie: the period decides among one employee's items, and
    // the kind decides only between equal periods.
    TkelCompare result = TCompare::Integers(FEmployee, other->FEmployee);
    if (result == cmpEqual)
        result = CalculationOrder::Related(FPeriod.Get(), other->FPeriod.Get());
    if (result == cmpEqual)
        result = CalculationOrder::Related(FKind.Get(), other->FKind.Get());
    return result;
}

THourItem* THourItem::Clone() const
{
    // Always a plain THourItem, so a correction item's WorkingDays and its three wage periods are
    // lost in the clone.
    rtl::Owned<THourItem> clone(new THourItem());
    clone->FID = FID;
    // Without a period the clone keeps none, because SetPeriod is not called.
    if (FPeriod)
        clone->SetPeriod(new TkelDateTimePeriod(CopyOf(FPeriod->GetLowerBound()), CopyOf(FPeriod->GetUpperBound())));
    // The clone refers to the same kind, surcharge and function objects as the original, not to
    // copies of them.
    clone->FKind = FKind;
    clone->FHourSurcharge = FHourSurcharge;
    clone->FOvertimeSurcharge = FOvertimeSurcharge;
    clone->FEmployee = FEmployee;
    clone->FEmployeeFunction = FEmployeeFunction;
    clone->FProject = FProject;
    clone->FContract = FContract;
    clone->FTask = FTask;
    clone->FWorkOrder = FWorkOrder;
    clone->FPayablePercentage = FPayablePercentage;
    // Release hands ownership to the caller. Until then the Owned wrapper frees the partial clone
    // if a step throws.
    return clone.Release();
}

void THourItem::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineDateTimeProperty(LowerBoundName);
    Writer->DefineDateTimeProperty(UpperBoundName);
    // Each relation is declared with the class of the object it points to, which the reader needs
    // to create the object.
    Writer->DefineOneToOneRelation(HourSurchargeName, &THourSurcharge::StaticClass());
    Writer->DefineOneToOneRelation(OvertimeSurchargeName, &TOvertimeSurcharge::StaticClass());
    Writer->DefineOneToOneRelation(KindName, &THourKind::StaticClass());
    Writer->DefineOneToOneRelation(EmployeeFunctionName, &TEmployeeFunction::StaticClass());
}

void THourItem::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // A missing period writes nil for both bounds.
    Writer->WriteDateTimeProperty(LowerBoundName, FPeriod ? FPeriod->GetLowerBound() : nullptr);
    Writer->WriteDateTimeProperty(UpperBoundName, FPeriod ? FPeriod->GetUpperBound() : nullptr);
    PersonnelRelations::WriteOne(Writer, KindName, FKind.Get());
    PersonnelRelations::WriteOne(Writer, HourSurchargeName, FHourSurcharge.Get());
    PersonnelRelations::WriteOne(Writer, OvertimeSurchargeName, FOvertimeSurcharge.Get());
    PersonnelRelations::WriteOne(Writer, EmployeeFunctionName, FEmployeeFunction.Get());
}

void THourItem::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    rtl::ItemRef<TkelDateTime> lower(Reader->ReadDateTimeProperty(LowerBoundName));
    rtl::ItemRef<TkelDateTime> upper(Reader->ReadDateTimeProperty(UpperBoundName));
    // After reading, a period is always set, built over the read bounds even when both of them are
    // nil.
    SetPeriod(new TkelDateTimePeriod(lower.Get(), upper.Get()));
    // ReadOne fills the member references directly rather than going through the setters; the
    // result is the same, since the setters only reset the reference.
    PersonnelRelations::ReadOne(Reader, KindName, FKind);
    PersonnelRelations::ReadOne(Reader, HourSurchargeName, FHourSurcharge);
    PersonnelRelations::ReadOne(Reader, OvertimeSurchargeName, FOvertimeSurcharge);
    PersonnelRelations::ReadOne(Reader, EmployeeFunctionName, FEmployeeFunction);
}

// ---------------------------------------------------------------- TCorrectionHourItem

TCorrectionHourItem::TCorrectionHourItem() = default;
TCorrectionHourItem::~TCorrectionHourItem() = default;

void TCorrectionHourItem::SetCorrectingPeriod(TWagePeriod* Value)
{
    FCorrectingPeriod.Reset(Value);
}

void TCorrectionHourItem::SetCorrectionPeriod(TWagePeriod* Value)
{
    FCorrectionPeriod.Reset(Value);
}

void TCorrectionHourItem::SetChargeIntoPeriod(TWagePeriod* Value)
{
    FChargeIntoPeriod.Reset(Value);
}

bool TCorrectionHourItem::IsOwnPeriodCorrection()
{
    // IsEqual runs only when both periods exist, so a missing one gives false without any call.
    return FCorrectingPeriod && FCorrectionPeriod && FCorrectingPeriod->IsEqual(FCorrectionPeriod.Get());
}

void TCorrectionHourItem::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // The base goes first in Define, Write and Read alike: the hour item's data, then
    // CorrectingPeriod, CorrectionPeriod and ChargeIntoPeriod in that order.
    THourItem::RelationalDefineObject(Writer);
    // All three relations point to wage periods, so one loop defines them.
    for (const std::string& name : {TCorrectionHourItemRelationNames::CorrectingPeriod(),
                                    TCorrectionHourItemRelationNames::CorrectionPeriod(),
                                    TCorrectionHourItemRelationNames::ChargeIntoPeriod()})
        Writer->DefineOneToOneRelation(name, &TWagePeriod::StaticClass());
}

void TCorrectionHourItem::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    THourItem::RelationalWriteObject(Writer);
    PersonnelRelations::WriteOne(Writer, TCorrectionHourItemRelationNames::CorrectingPeriod(), FCorrectingPeriod.Get());
    PersonnelRelations::WriteOne(Writer, TCorrectionHourItemRelationNames::CorrectionPeriod(), FCorrectionPeriod.Get());
    PersonnelRelations::WriteOne(Writer, TCorrectionHourItemRelationNames::ChargeIntoPeriod(), FChargeIntoPeriod.Get());
}

void TCorrectionHourItem::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    THourItem::RelationalReadObject(Reader);
    // Read in the same order they were written, after all of the hour item's data.
    PersonnelRelations::ReadOne(Reader, TCorrectionHourItemRelationNames::CorrectingPeriod(), FCorrectingPeriod);
    PersonnelRelations::ReadOne(Reader, TCorrectionHourItemRelationNames::CorrectionPeriod(), FCorrectionPeriod);
    PersonnelRelations::ReadOne(Reader, TCorrectionHourItemRelationNames::ChargeIntoPeriod(), FChargeIntoPeriod);
}
