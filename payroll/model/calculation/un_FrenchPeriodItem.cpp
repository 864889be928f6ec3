/*
 * Carries out the steps shared by the French period items. BuildIn inserts the item's own tree
 * below Location in a target tree and makes the target the item's Tree. It then creates one
 * expression per entry of the subclass's set, resets them, appends the subclass's statement to the
 * query and copies the employee's rows into the expressions. Subclasses supply only the expression
 * set, the statement and the copying of one row.
 */
#include "un_FrenchPeriodItem.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "Fields.h"
#include "StringList.h"
#include "UniKv.h"
#include "kelExpression.h"
#include "un_Compare.h"
#include "un_DataReaders.h"

RTL_IMPLEMENT_CLASS(TFrenchPeriodItem, TkelOrderedItem)

TFrenchPeriodItem::TFrenchPeriodItem() : FQuery(AlgCreateQuery(DefaultDatabaseName)) {}

TFrenchPeriodItem::~TFrenchPeriodItem() = default;

void TFrenchPeriodItem::SetTree(TkelExpressionTree* Value)
{
    FTree.Reset(Value);
}

TkelCompare TFrenchPeriodItem::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TFrenchPeriodItem*>(Obj);
    // The class-name check rejects subclasses too, so only items of exactly the same class can be
    // compared.
    if (!other || other->ClassType().Name() != ClassName())
        throw rtl::EInvalidCast("Invalid typecast. " + ClassName() + " expected.");
    return TCompare::Strings(Name, other->Name);
}

TkelExpressionTree* TFrenchPeriodItem::CreateTree()
{
    auto* tree = rtl::New<TkelExpressionTree>(Name);
    SetTree(tree);
    return tree;
}

void TFrenchPeriodItem::CreateExpressions()
{
    const std::string node = Location + "." + Name;
    if (!FTree || !FTree->GetItemByLocation(node))
        return;
    for (const TExpressionSpec& spec : ExpressionSet()) {
        if (!FTree->AddExpressionByLocation(node, spec.Name, "0.00"))
            continue;  // a node of that name is there already
        FExpressions[spec.Name].Reset(rtl::As<TkelExpression>(FTree->GetByLocation(node + "." + spec.Name)));
    }
}

void TFrenchPeriodItem::ResetValues()
{
    for (const TExpressionSpec& spec : ExpressionSet())
        SetValue(spec.Name, spec.ResetValue);
}

void TFrenchPeriodItem::SetValue(const std::string& ExpressionName, const std::string& Text)
{
    auto found = FExpressions.find(ExpressionName);
    if (found != FExpressions.end())
        found->second->SetExpressionText(Text);
}

void TFrenchPeriodItem::BuildQuery(int32_t PeriodId, const std::string& EmployeeIds)
{
    // CheckedIdList turns the ids into integers before they reach the SQL text. Lines are added to
    // whatever the query already holds.
    for (const std::string& line : Statement(PeriodId, CheckedIdList(EmployeeIds)))
        FQuery->SQL()->Add(line);
}

void TFrenchPeriodItem::ReadEmployee(int32_t EmployeeId)
{
    if (!FQuery->Active())
        FQuery->Open();
    // The scan restarts at the first row on every call, so employees can be read in any order. An
    // employee's rows must be adjacent, because the copy loop stops at the first row of another
    // employee.
    FQuery->First();
    while (!FQuery->Eof() && FQuery->FieldByName("employee")->AsInteger() != EmployeeId)
        FQuery->Next();
    if (FQuery->Eof()) {
        ResetValues();
        return;
    }
    for (; !FQuery->Eof() && FQuery->FieldByName("employee")->AsInteger() == EmployeeId; FQuery->Next())
        CopyRow(FQuery.Get());
}

void TFrenchPeriodItem::BuildIn(TkelExpressionTree* Target, int32_t PeriodId, int32_t EmployeeId)
{
    if (!Target->GetItemByLocation(Location))
        return;
    {
        // The own tree is freed on leaving this block, after Target has taken its copy below
        // Location. CreateTree had briefly made it the item's Tree.
        rtl::Owned<TkelExpressionTree> own(CreateTree());
        Target->InsertByLocation(Location, own.Get(), true, false);
    }
    // This must follow the insertion: CreateExpressions looks for the node Location.Name in Tree,
    // and that node exists only now.
    SetTree(Target);
    CreateExpressions();
    ResetValues();
    BuildQuery(PeriodId, rtl::IntToStr(EmployeeId));
    ReadEmployee(EmployeeId);
}
