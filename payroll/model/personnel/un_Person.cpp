/*
 * Implements persons. Destruction unhooks functions from the person, comparison goes by personal
 * data, and persistence extends that of the relation with personal data and professions, each step
 * calling the relation's own version first.
 */
#include "un_Person.h"

#include "ClassBuilder.h"
#include "kelIterator.h"
#include "un_PersonFunction.h"
#include "un_PersonProfession.h"
#include "un_PersonnelRelations.h"

RTL_IMPLEMENT_CLASS(TPerson, TRelation,
    .Property("PersonalData", &TPerson::GetPersonalData, &TPerson::SetPersonalData)
    .Property("Functions", &TPerson::GetFunctions, &TPerson::SetFunctions)
    .Property("Professions", &TPerson::GetProfessions, &TPerson::SetProfessions))

namespace {

constexpr const char* PersonalDataName = "PersonalData";
constexpr const char* ProfessionsName = "Professions";

}  // namespace

TPerson::~TPerson()
{
    ForgetFunctions();
}

void TPerson::ForgetFunctions()
{
    // Only functions whose Person is still this one are cleared, so a function since moved to
    // another person keeps its link.
    if (!FFunctions)
        return;
    rtl::Owned<TkelIterator> it(FFunctions->Iterator());
    while (it->HasNext())
        if (auto* function = dynamic_cast<TPersonFunction*>(it->Next()); function && function->GetPerson() == this)
            function->SetPerson(nullptr);
}

TkelCompare TPerson::ComparePerson(rtl::TObject* Other)
{
    auto* other = dynamic_cast<TPerson*>(Other);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TPerson expected.");
    return CompareOptional(FPersonalData.Get(), other->FPersonalData.Get());
}

void TPerson::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // The relation's part comes first in define, write and read alike, so the stored layout lines
    // up.
    TRelation::RelationalDefineObject(Writer);
    Writer->DefineOneToOneRelation(PersonalDataName, &TPersonalData::StaticClass());
    Writer->DefineOneToManyRelation(ProfessionsName, &TPersonProfession::StaticClass());
}

void TPerson::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TRelation::RelationalWriteObject(Writer);
    PersonnelRelations::WriteOne(Writer, PersonalDataName, FPersonalData.Get());
    PersonnelRelations::WriteMany<TPersonProfession>(Writer, ProfessionsName, FProfessions.Get());
}

void TPerson::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TRelation::RelationalReadObject(Reader);
    PersonnelRelations::ReadOne(Reader, PersonalDataName, FPersonalData);
    // Professions are not read from the reader: the person gets a fresh empty set, and Functions
    // stay as they were.
    FProfessions.Reset(new TkelOrderedSet());
}
