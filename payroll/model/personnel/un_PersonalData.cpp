/*
 * Registers the TSex names and TPersonalData's thirteen published properties, and provides
 * CompareOptional, the nil-first comparison that the profession and relation records also use.
 * Personal data sort by their name parts and then by birth date. They are persisted as their
 * published properties, the date "BirthDate" and the one-to-one "Title" and "CivilStatus"
 * relations. Define, Write and Read handle these in one fixed order, so a new persisted member
 * needs the same change in all three.
 */
#include "un_PersonalData.h"

#include "ClassBuilder.h"
#include "un_Compare.h"
#include "un_PersonnelRelations.h"

const rtl::EnumInfo& rtl::EnumTraits<TSex>::Info()
{
    // The names follow the enumerator values 0, 1 and 2, so the position of each name is its value
    // and must stay in step with the enum in un_PersonalData.h.
    static const rtl::EnumInfo info{"TSex", {"sxMale", "sxFemale", "sxUnknown"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TPersonalData, TkelOrderedItem,
    .Property("ID", &TPersonalData::GetID, &TPersonalData::SetID)
    .Property("RelId", &TPersonalData::GetRelId, &TPersonalData::SetRelId)
    .Property("FirstName", &TPersonalData::GetFirstName, &TPersonalData::SetFirstName)
    .Property("LastName", &TPersonalData::GetLastName, &TPersonalData::SetLastName)
    .Property("NamePartner", &TPersonalData::GetNamePartner, &TPersonalData::SetNamePartner)
    .Property("Prefix", &TPersonalData::GetPrefix, &TPersonalData::SetPrefix)
    .Property("Infix", &TPersonalData::GetInfix, &TPersonalData::SetInfix)
    .Property("Initials", &TPersonalData::GetInitials, &TPersonalData::SetInitials)
    .Property("Title", &TPersonalData::GetTitle, &TPersonalData::SetTitle)
    .Property("BirthDate", &TPersonalData::GetBirthDate, &TPersonalData::SetBirthDate)
    .Property("CivilStatus", &TPersonalData::GetCivilStatus, &TPersonalData::SetCivilStatus)
    .Property("Sex", &TPersonalData::GetSex, &TPersonalData::SetSex)
    .Property("CountryOfBirth", &TPersonalData::GetCountryOfBirth, &TPersonalData::SetCountryOfBirth))

namespace {

constexpr const char* BirthDateName = "BirthDate";
constexpr const char* TitleName = "Title";
constexpr const char* CivilStatusName = "CivilStatus";

}  // namespace

TkelCompare CompareOptional(TkelOrderedItem* A, TkelOrderedItem* B)
{
    if (!A || !B)
        return TCompare::Integers(A ? 1 : 0, B ? 1 : 0);
    // The call is dispatched to A's own CompareTo, so A's class decides the order and its cast
    // check applies to B; a TPersonalData A with another class of B throws EInvalidCast.
    return A->CompareTo(B);
}

TkelCompare TPersonalData::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TPersonalData*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TPersonalData expected.");
    // Pointers to members walk the five names in order, and the first difference decides. Example:
    // with equal last names "Jansen", initials "A." against "B." settle it without looking at
    // Prefix, Infix or FirstName. NamePartner, Sex, Title and CountryOfBirth are never compared.
    for (auto field : {&TPersonalData::FLastName, &TPersonalData::FInitials, &TPersonalData::FPrefix,
                       &TPersonalData::FInfix, &TPersonalData::FFirstName}) {
        TkelCompare result = TCompare::Strings(this->*field, other->*field);
        if (result != cmpEqual)
            return result;
    }
    // Birth dates go through TkelDate's own CompareTo once both are present.
    return CompareOptional(FBirthDate.Get(), other->FBirthDate.Get());
}

void TPersonalData::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineDateProperty(BirthDateName);
    Writer->DefineOneToOneRelation(TitleName, &TTitle::StaticClass());
    Writer->DefineOneToOneRelation(CivilStatusName, &TCivilStatus::StaticClass());
}

void TPersonalData::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    Writer->WriteDateProperty(BirthDateName, FBirthDate.Get());
    PersonnelRelations::WriteOne(Writer, TitleName, FTitle.Get());
    PersonnelRelations::WriteOne(Writer, CivilStatusName, FCivilStatus.Get());
}

void TPersonalData::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // ReadDate always resets FBirthDate to what the reader returns. ReadOne, below, keeps Title
    // and CivilStatus when no object is found.
    PersonnelRelations::ReadDate(Reader, BirthDateName, FBirthDate);
    PersonnelRelations::ReadOne(Reader, TitleName, FTitle);
    PersonnelRelations::ReadOne(Reader, CivilStatusName, FCivilStatus);
}
