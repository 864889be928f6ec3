/*
 * Registers TPersonProfession's four published properties with the runtime class system, orders
 * profession records by person and then profession, and stores and loads them through the
 * relational serializer. The writer first defines the published properties and the "Person" and
 * "Profession" relations, then writes them in that order. The reader reads them back in the same
 * order through the PersonnelRelations helpers. ComparePersons is defined here for CompareTo and
 * is also declared for other files.
 */
#include "un_PersonProfession.h"

#include "ClassBuilder.h"
#include "un_Compare.h"
#include "un_Person.h"
#include "un_PersonnelRelations.h"

RTL_IMPLEMENT_CLASS(TPersonProfession, TkelOrderedItem,
    .Property("ID", &TPersonProfession::GetID, &TPersonProfession::SetID)
    .Property("Person", &TPersonProfession::GetPerson, &TPersonProfession::SetPerson)
    .Property("Profession", &TPersonProfession::GetProfession, &TPersonProfession::SetProfession)
    .Property("BrancheDate", &TPersonProfession::GetBrancheDate, &TPersonProfession::SetBrancheDate))

namespace {

constexpr const char* PersonName = "Person";
constexpr const char* ProfessionName = "Profession";

}  // namespace

// Example: with both nil, Integers(0, 0) gives equal; with only A set, Integers(1, 0) puts B
// first. ComparePerson runs only when both are set, so it never sees nil.
TkelCompare ComparePersons(TPerson* A, TPerson* B)
{
    if (!A || !B)
        return TCompare::Integers(A ? 1 : 0, B ? 1 : 0);
    return A->ComparePerson(B);
}

// Here, where TPerson is complete.
TPersonProfession::~TPersonProfession() = default;

// Out of the header, like the destructor, so that Reset on the TPerson reference is compiled where
// un_Person.h is included.
void TPersonProfession::SetPerson(TPerson* Value)
{
    FPerson.Reset(Value);
}

// A nil Obj also fails the dynamic_cast and throws. BrancheDate and ID take no part, so two
// records of one person with the same profession compare equal.
TkelCompare TPersonProfession::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TPersonProfession*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TPersonProfession expected.");
    TkelCompare result = ComparePersons(FPerson.Get(), other->FPerson.Get());
    if (result == cmpEqual)
        result = CompareOptional(FProfession.Get(), other->FProfession.Get());
    return result;
}

// The names defined here must be the ones that RelationalWriteObject and RelationalReadObject use,
// in the same order.
void TPersonProfession::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToOneRelation(PersonName, &TPerson::StaticClass());
    Writer->DefineOneToOneRelation(ProfessionName, &TProfession::StaticClass());
}

void TPersonProfession::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // WriteOne writes nothing for a nil person or profession, so such a record stores no relation
    // row under that name.
    PersonnelRelations::WriteOne(Writer, PersonName, FPerson.Get());
    PersonnelRelations::WriteOne(Writer, ProfessionName, FProfession.Get());
}

void TPersonProfession::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // ReadOne leaves FPerson and FProfession unchanged when no related object is found, so a
    // reused object keeps its earlier values.
    PersonnelRelations::ReadOne(Reader, PersonName, FPerson);
    PersonnelRelations::ReadOne(Reader, ProfessionName, FProfession);
}
