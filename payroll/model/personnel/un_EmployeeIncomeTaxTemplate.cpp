#include "un_EmployeeIncomeTaxTemplate.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "un_Compare.h"
#include "un_IncomeTaxTemplate.h"

RTL_IMPLEMENT_CLASS(TEmployeeIncomeTaxTemplate, TkelOrderedItem,
    .Property("ID", &TEmployeeIncomeTaxTemplate::GetID, &TEmployeeIncomeTaxTemplate::SetID)
    .Property("IncomeTaxTemplate", &TEmployeeIncomeTaxTemplate::GetIncomeTaxTemplate,
              &TEmployeeIncomeTaxTemplate::SetIncomeTaxTemplate)
    .Property("ActivePeriod", &TEmployeeIncomeTaxTemplate::GetActivePeriod,
              &TEmployeeIncomeTaxTemplate::SetActivePeriod))

namespace {

constexpr const char* LowerBoundName = "ActivePeriodLowerBound";
constexpr const char* UpperBoundName = "ActivePeriodUpperBound";
constexpr const char* TemplateName = "IncomeTaxTemplate";

}  // namespace

TkelCompare TEmployeeIncomeTaxTemplate::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TEmployeeIncomeTaxTemplate*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TEmployeeIncomeTaxTemplate expected");
    if (!FActivePeriod || !other->FActivePeriod)
        return TCompare::Integers(FActivePeriod ? 1 : 0, other->FActivePeriod ? 1 : 0);
    return FActivePeriod->CompareTo(other->FActivePeriod.Get());
}

TkelExpressionTree* TEmployeeIncomeTaxTemplate::CreateExpressionTree()
{
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("EmployeeIncomeTaxTemplate"));
    if (!FIncomeTaxTemplate)
        return tree.Release();
    rtl::Owned<TkelExpressionTree> templateTree(FIncomeTaxTemplate->CreateExpressionTree());
    tree->Insert(templateTree.Get(), false, false);
    return tree.Release();
}

void TEmployeeIncomeTaxTemplate::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineDateProperty(LowerBoundName);
    Writer->DefineDateProperty(UpperBoundName);
    Writer->DefineOneToOneRelation(TemplateName, &TIncomeTaxTemplate::StaticClass());
}

void TEmployeeIncomeTaxTemplate::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    Writer->WriteDateProperty(LowerBoundName, FActivePeriod ? FActivePeriod->GetLowerBound() : nullptr);
    Writer->WriteDateProperty(UpperBoundName, FActivePeriod ? FActivePeriod->GetUpperBound() : nullptr);
    if (FIncomeTaxTemplate)
        Writer->WriteOneToOneRelation(TemplateName, FIncomeTaxTemplate.Get(), FIncomeTaxTemplate->GetID());
}

void TEmployeeIncomeTaxTemplate::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    TkelDate* lower = Reader->ReadDateProperty(LowerBoundName);
    TkelDate* upper = Reader->ReadDateProperty(UpperBoundName);
    rtl::ItemRef<TkelDatePeriod> period(new TkelDatePeriod(lower, upper));
    SetActivePeriod(period.Get());
    rtl::TObject* related = Reader->ReadOneToOneRelation(TemplateName, &TIncomeTaxTemplate::StaticClass());
    SetIncomeTaxTemplate(rtl::As<TIncomeTaxTemplate>(related));
}
