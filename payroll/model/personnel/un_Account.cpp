/*
 * Registers the published properties of banks and accounts with the class builder, names the two
 * account types for the enum machinery, and gives both classes their ordering and relational
 * persistence. A bank orders by the name-ordered base comparison, then Description, then ID; an
 * account orders by Number alone. Both read, define and write their published properties. An
 * account also carries its bank as the one-to-one relation "Bank", which it defines, writes and
 * reads after those properties.
 */
#include "un_Account.h"

#include "ClassBuilder.h"
#include "un_Compare.h"
#include "un_PersonnelRelations.h"

RTL_IMPLEMENT_CLASS(TBank, TkelNameOrderedItem,
    .Property("Description", &TBank::GetDescription, &TBank::SetDescription)
    .Property("ID", &TBank::GetID, &TBank::SetID))

const rtl::EnumInfo& rtl::EnumTraits<TAccountType>::Info()
{
    // The names follow the enum's values, so index 0 names atStandard and index 1 atGAccount; a
    // new enumerator needs its name at the matching position. The static is built once, on the
    // first call.
    static const rtl::EnumInfo info{"TAccountType", {"atStandard", "atGAccount"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TAccount, TkelOrderedItem,
    .Property("ID", &TAccount::GetID, &TAccount::SetID)
    .Property("Description", &TAccount::GetDescription, &TAccount::SetDescription)
    .Property("Number", &TAccount::GetNumber, &TAccount::SetNumber)
    .Property("Guichet", &TAccount::GetGuichet, &TAccount::SetGuichet)
    .Property("CodeBanc", &TAccount::GetCodeBanc, &TAccount::SetCodeBanc)
    .Property("CodeRIB", &TAccount::GetCodeRIB, &TAccount::SetCodeRIB)
    .Property("AccountType", &TAccount::GetAccountType, &TAccount::SetAccountType)
    .Property("Bank", &TAccount::GetBank, &TAccount::SetBank)
    .Property("Ascription", &TAccount::GetAscription, &TAccount::SetAscription)
    .Property("Place", &TAccount::GetPlace, &TAccount::SetPlace)
    .Property("ExpiryDate", &TAccount::GetExpiryDate, &TAccount::SetExpiryDate)
    .Property("IsDefault", &TAccount::GetIsDefault, &TAccount::SetIsDefault))

namespace {

// Define, write and read all use this relation name; they must agree for a written account to be
// read back with its bank.
constexpr const char* BankName = "Bank";

}  // namespace

TkelCompare TBank::CompareTo(rtl::TObject* Obj)
{
    // The class check comes before the base comparison, so an object of another class raises
    // EInvalidCast and is never compared.
    auto* other = dynamic_cast<TBank*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TBank expected.");
    TkelCompare result = TkelNameOrderedItem::CompareTo(Obj);
    // Each later key is consulted only on a tie, so cmpEqual comes back only when name,
    // Description and ID all tie.
    if (result == cmpEqual)
        result = TCompare::Strings(FDescription, other->FDescription);
    if (result == cmpEqual)
        result = TCompare::Integers(FID, other->FID);
    return result;
}

void TBank::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
}

void TBank::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
}

void TBank::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
}

TkelCompare TAccount::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TAccount*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TAccount expected.");
    // Only Number is compared, so two accounts with the same number but different banks, IDs or
    // types compare equal.
    return TCompare::Strings(FNumber, other->FNumber);
}

void TAccount::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    PersonnelRelations::ReadOne(Reader, BankName, FBank);
}

void TAccount::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToOneRelation(BankName, &TBank::StaticClass());
}

void TAccount::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    PersonnelRelations::WriteOne(Writer, BankName, FBank.Get());
}
