/*
 * Links an employee to an income-tax template for an active period. Items order by their periods,
 * so a set of them runs in time order. CreateExpressionTree wraps the template's tree under a node
 * of its own for the wage engine. The relational methods define, write and read, in the same
 * order, the published properties, the period bounds and the template relation.
 */
#include "un_EmployeeIncomeTaxTemplate.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "un_Compare.h"
#include "un_IncomeTaxTemplate.h"
#include "un_PersonnelRelations.h"

RTL_IMPLEMENT_CLASS(TEmployeeIncomeTaxTemplate, TkelOrderedItem,
    .Property("ID", &TEmployeeIncomeTaxTemplate::GetID, &TEmployeeIncomeTaxTemplate::SetID)
    .Property("IncomeTaxTemplate", &TEmployeeIncomeTaxTemplate::GetIncomeTaxTemplate,
              &TEmployeeIncomeTaxTemplate::SetIncomeTaxTemplate)
    .Property("ActivePeriod", &TEmployeeIncomeTaxTemplate::GetActivePeriod,
              &TEmployeeIncomeTaxTemplate::SetActivePeriod))

namespace {

// The relation name shared by define, write and read; they must agree for the template to be found
// on reading.
constexpr const char* TemplateName = "IncomeTaxTemplate";

}  // namespace

TkelCompare TEmployeeIncomeTaxTemplate::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TEmployeeIncomeTaxTemplate*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TEmployeeIncomeTaxTemplate expected");
    // When either period is missing, presence is compared as 1 or 0 instead of the periods. Both
    // missing gives equal; a missing one is 0 against 1, so it sorts first.
    if (!FActivePeriod || !other->FActivePeriod)
        return TCompare::Integers(FActivePeriod ? 1 : 0, other->FActivePeriod ? 1 : 0);
    // With both periods present, the period's own CompareTo decides.
    return FActivePeriod->CompareTo(other->FActivePeriod.Get());
}

TkelExpressionTree* TEmployeeIncomeTaxTemplate::CreateExpressionTree()
{
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("EmployeeIncomeTaxTemplate"));
    // Without a template the answer is the bare named tree, still new and owned by the caller.
    if (!FIncomeTaxTemplate)
        return tree.Release();
    // The template's tree is owned here and destroyed on return, so the result keeps only what
    // Insert put into tree.
    rtl::Owned<TkelExpressionTree> templateTree(FIncomeTaxTemplate->CreateExpressionTree());
    tree->Insert(templateTree.Get(), false, false);
    return tree.Release();
}

void TEmployeeIncomeTaxTemplate::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    PersonnelRelations::DefineActivePeriod(Writer);
    Writer->DefineOneToOneRelation(TemplateName, &TIncomeTaxTemplate::StaticClass());
}

void TEmployeeIncomeTaxTemplate::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    PersonnelRelations::WriteActivePeriod(Writer, FActivePeriod.Get());
    // The relation is written only when a template is set, keyed by the template's own ID; without
    // one, nothing is written for it.
    if (FIncomeTaxTemplate)
        Writer->WriteOneToOneRelation(TemplateName, FIncomeTaxTemplate.Get(), FIncomeTaxTemplate->GetID());
}

void TEmployeeIncomeTaxTemplate::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    PersonnelRelations::ReadActivePeriod(Reader, FActivePeriod);
    rtl::TObject* related = Reader->ReadOneToOneRelation(TemplateName, &TIncomeTaxTemplate::StaticClass());
    // The reference is replaced on every read by whatever the reader returns for the relation, so
    // an earlier template is let go.
    SetIncomeTaxTemplate(rtl::As<TIncomeTaxTemplate>(related));
}
