/*
 * Implements a person's function. It is ordered by person, then by function item, then by active
 * period, and is persisted as its published properties, the one-to-one relation "FunctionItem" and
 * the active period through the shared personnel-relation helpers.
 */
#include "un_PersonFunction.h"

#include "ClassBuilder.h"
#include "un_Person.h"
#include "un_PersonProfession.h"
#include "un_PersonalData.h"
#include "un_PersonnelRelations.h"

RTL_IMPLEMENT_CLASS(TPersonFunction, TkelOrderedItem,
    .Property("ID", &TPersonFunction::GetID, &TPersonFunction::SetID)
    .Property("Person", &TPersonFunction::GetPerson, &TPersonFunction::SetPerson)
    .Property("FunctionItem", &TPersonFunction::GetFunctionItem, &TPersonFunction::SetFunctionItem)
    .Property("ActivePeriod", &TPersonFunction::GetActivePeriod, &TPersonFunction::SetActivePeriod)
    .Property("ExpYears", &TPersonFunction::GetExpYears, &TPersonFunction::SetExpYears)
    .Property("IsDefault", &TPersonFunction::GetIsDefault, &TPersonFunction::SetIsDefault))

namespace {

constexpr const char* FunctionItemName = "FunctionItem";

}  // namespace

TkelCompare TPersonFunction::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TPersonFunction*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TPersonFunction expected.");
    // ID, ExpYears and IsDefault take no part in the order.
    TkelCompare result = ComparePersons(FPerson, other->FPerson);
    if (result == cmpEqual)
        result = CompareOptional(FFunctionItem.Get(), other->FFunctionItem.Get());
    if (result == cmpEqual)
        result = CompareOptional(FActivePeriod.Get(), other->FActivePeriod.Get());
    return result;
}

void TPersonFunction::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToOneRelation(FunctionItemName, &TFunction::StaticClass());
    // Define, write and read handle the function item first and then the active period, so all
    // three must keep that order.
    PersonnelRelations::DefineActivePeriod(Writer);
}

void TPersonFunction::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    PersonnelRelations::WriteOne(Writer, FunctionItemName, FFunctionItem.Get());
    PersonnelRelations::WriteActivePeriod(Writer, FActivePeriod.Get());
}

void TPersonFunction::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    // Person is restored among the published properties; the function item and the period follow
    // as relations.
    Reader->ReadPublishedProperties(this);
    PersonnelRelations::ReadOne(Reader, FunctionItemName, FFunctionItem);
    PersonnelRelations::ReadActivePeriod(Reader, FActivePeriod);
}
