/*
 * Gives code-list items their derived name, ordering and relational persistence. The published
 * Name property goes through NameText, so writing the published properties stores a name derived
 * from Description when none was set. Ordering uses the name-ordered base comparison, then
 * Category, then CategoryID.
 */
#include "un_CategoryItem.h"

#include "ClassBuilder.h"
#include "kelExpression.h"
#include "un_Compare.h"

RTL_IMPLEMENT_CLASS(TCategoryItem, TkelNameOrderedItem,
    .Property("ID", &TCategoryItem::GetID, &TCategoryItem::SetID)
    .Property("Category", &TCategoryItem::GetCategory, &TCategoryItem::SetCategory)
    .Property("CategoryID", &TCategoryItem::GetCategoryID, &TCategoryItem::SetCategoryID)
    .Property("Name", &TCategoryItem::NameText, &TCategoryItem::SetName)
    .Property("Description", &TCategoryItem::GetDescription, &TCategoryItem::SetDescription))

std::string TCategoryItem::NameText() const
{
    // The mutable FName lets this const getter keep the derived name. Once filled, it no longer
    // follows later changes to Description; only SetName changes it.
    if (FName.empty())
        FName = TkelExpression::MakeValidName(FDescription);
    return FName;
}

TkelCompare TCategoryItem::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TCategoryItem*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TCategoryItem expected.");
    // The class check comes first, so another class raises EInvalidCast before any name is
    // compared.
    TkelCompare result = TkelNameOrderedItem::CompareTo(Obj);
    if (result == cmpEqual)
        result = TCompare::Strings(FCategory, other->FCategory);
    if (result == cmpEqual)
        result = TCompare::Integers(FCategoryID, other->FCategoryID);
    return result;
}

void TCategoryItem::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
}

void TCategoryItem::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
}

void TCategoryItem::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
}
