/*
 * Implements income-tax templates. A template compares by name, builds a tree holding one tree for
 * each of its taxes, and persists its taxes as a one-to-many relation of TIncomeTax elements.
 */
#include "un_IncomeTaxTemplate.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_Compare.h"
#include "un_IncomeTax.h"

RTL_IMPLEMENT_CLASS(TIncomeTaxTemplate, TkelOrderedItem,
    .Property("ID", &TIncomeTaxTemplate::GetID, &TIncomeTaxTemplate::SetID)
    .Property("Description", &TIncomeTaxTemplate::GetDescription, &TIncomeTaxTemplate::SetDescription)
    .Property("IncomeTaxes", &TIncomeTaxTemplate::GetIncomeTaxes, &TIncomeTaxTemplate::SetIncomeTaxes))

namespace {

constexpr const char* IncomeTaxesName = "IncomeTaxes";

}  // namespace

TkelCompare TIncomeTaxTemplate::CompareTo(rtl::TObject* Obj)
{
    return TCompare::Strings(TObjectToIkelNameOrderedItem(Obj)->GetName(), FDescription);
}

TkelExpressionTree* TIncomeTaxTemplate::CreateExpressionTree()
{
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("IncomeTaxTemplate"));
    // Without a tax set the tree stays empty instead of failing.
    if (!FIncomeTaxes)
        return tree.Release();
    rtl::Owned<TkelIterator> it(FIncomeTaxes->Iterator());
    while (it->HasNext()) {
        // The tax's own tree is let go after insertion, since Insert is asked to copy it.
        rtl::Owned<TkelExpressionTree> taxTree(TEmployeeIntf::CreateItemTree(it->Next()));
        tree->Insert(taxTree.Get(), true, false);
    }
    return tree.Release();
}

void TIncomeTaxTemplate::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    // The element class given here is the one reading passes again to BeginReadOneToManyRelation.
    Writer->DefineOneToManyRelation(IncomeTaxesName, &TIncomeTax::StaticClass());
}

void TIncomeTaxTemplate::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // Begin and End are written even without a set, which stores an empty relation.
    Writer->BeginWriteOneToManyRelation(IncomeTaxesName);
    if (FIncomeTaxes) {
        rtl::Owned<TkelIterator> it(FIncomeTaxes->Iterator());
        while (it->HasNext())
            Writer->WriteOneToManyRelationElement(it->Next());
    }
    Writer->EndWriteOneToManyRelation();
}

void TIncomeTaxTemplate::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // Taxes are collected into a new set and assigned at the end, replacing any previous set; nil
    // elements are skipped.
    rtl::ItemRef<TkelOrderedSet> taxes(new TkelOrderedSet());
    Reader->BeginReadOneToManyRelation(IncomeTaxesName, &TIncomeTax::StaticClass());
    while (!Reader->EndReadOneToManyRelation())
        if (rtl::TObject* tax = Reader->ReadOneToManyRelationElement())
            taxes->Add(tax);
    SetIncomeTaxes(taxes.Get());
}
