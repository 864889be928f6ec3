// The evaluation of the stored report trees into result datasets.
#include "WageReportTree.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "MemDataSet.h"
#include "SysUtils.h"
#include "kelExpression.h"
#include "kelExpressionResultSet.h"
#include "kelExpressionResultSetCalculators.h"
#include "kelSets.h"
#include "kelTreeSet.h"

#include <cmath>
#include <optional>

RTL_IMPLEMENT_CLASS(TReportResultsItem, TkelNameOrderedItem)

namespace {

// Pads on the left with spaces, so "42" at width 6 gives "    42". Longer text stays as it is.
std::string RightAligned(const std::string& Text, size_t Width)
{
    return Text.size() >= Width ? Text : std::string(Width - Text.size(), ' ') + Text;
}

// The aggregate kinds, in the order their prefixes are tried.
struct TAggregateKind {
    const char* Prefix;
    TkelExpressionResultSetCalculator* (*Create)();
};
template <class T>
TkelExpressionResultSetCalculator* NewCalculator()
{
    return rtl::New<T>();
}
// No prefix starts another, so a name matches at most one kind.
const TAggregateKind AggregateKinds[] = {
    {"_Count_", NewCalculator<TkelExpressionResultSetCountCalculator>},
    {"_Sum_", NewCalculator<TkelExpressionResultSetSumCalculator>},
    {"_Average_", NewCalculator<TkelExpressionResultSetAverageCalculator>},
    {"_Max_", NewCalculator<TkelExpressionResultSetMaxCalculator>},
    {"_Min_", NewCalculator<TkelExpressionResultSetMinCalculator>},
};

bool IsAggregateName(const std::string& Name)
{
    for (const TAggregateKind& kind : AggregateKinds)
        if (Name.rfind(kind.Prefix, 0) == 0)
            return true;
    return false;
}

}  // namespace

std::string OrderIdText(double Value)
{
    // Rounds to the nearest integer and pads to 6 characters, so 3.6 gives "     4". Text order
    // then follows numeric order for values up to 6 digits.
    return RightAligned(rtl::IntToStr(static_cast<int64_t>(std::nearbyint(Value))), 6);
}

std::string ListedRowName(int32_t TaxYear, const std::string& OrderText, const std::string& RowName)
{
    // Tax year 5, order text "     4" and row "Hours" give "0       5_     4_Hours".
    return "0" + RightAligned(rtl::IntToStr(TaxYear), 8) + "_" + OrderText + "_" + RowName;
}

std::string SimpleRowName(int32_t TaxPeriodId)
{
    return "0" + RightAligned(rtl::IntToStr(TaxPeriodId), 8);
}

// ---------------------------------------------------------------- TReportResultsItem

TReportResultsItem::TReportResultsItem(std::string Name)
    : FName(std::move(Name)), FResultSet(rtl::New<TkelHorizontalExpressionResultSet>(FName))
{
}

void TReportResultsItem::BeforeDestruction()
{
    // The result set is destroyed before the calculators it was given. The calculators are owned
    // by this item and are freed here.
    rtl::Destroy(FResultSet);
    FResultSet = nullptr;
    for (TkelExpressionResultSetCalculator* calculator : FCalculators)
        rtl::Destroy(calculator);
    FCalculators.clear();
    TkelNameOrderedItem::BeforeDestruction();
}

void TReportResultsItem::AttachAggregate(const std::string& Name)
{
    for (const TAggregateKind& kind : AggregateKinds) {
        const std::string prefix = kind.Prefix;
        // FAttached stops a second calculator for the same prefix and column when several rows or
        // trees repeat the name. For example, "_Sum_Hours" attaches one sum calculator to column
        // "Hours".
        if (Name.rfind(prefix, 0) != 0)
            continue;
        const std::string column = Name.substr(prefix.size());
        if (!FAttached.insert(prefix + column).second)
            continue;
        FCalculators.push_back(kind.Create());
        FResultSet->AddCalculator(column, FCalculators.back());
    }
}

// ---------------------------------------------------------------- TReportTreeEvaluation

bool IsListedGroup(TkelTreeItem* Group)
{
    // A group is listed as soon as any child has children of its own.
    for (int32_t i = 0; i < Group->GetNumChildren(); ++i)
        if (Group->GetChild(i)->GetNumChildren() > 0)
            return true;
    return false;
}

TReportTreeEvaluation::TReportTreeEvaluation()
    : FResults(rtl::New<TkelNameOrderedSet>(0, 16, true)), FEvaluator(rtl::New<TkelExpressionEvaluator>())
{
}

TReportTreeEvaluation::~TReportTreeEvaluation()
{
    rtl::Destroy(FEvaluator);
    FResults->Free();
}

TReportResultsItem* TReportTreeEvaluation::Group(const std::string& Name) const
{
    return dynamic_cast<TReportResultsItem*>(FResults->GetByName(Name));
}

TReportResultsItem* TReportTreeEvaluation::AddGroup(const std::string& Name)
{
    auto* item = rtl::New<TReportResultsItem>(Name);
    FResults->Add(item);
    return item;
}

bool TReportTreeEvaluation::ValueAt(TkelExpressionTree* Tree, const std::string& Location, double& Value)
{
    // Returns false, with Value untouched, when the location has no node or the node holds no
    // expression. Otherwise the tree is set on the evaluator before evaluating.
    TkelTreeItem* node = Tree->GetItemByLocation(Location);
    auto* expression = node ? dynamic_cast<TkelExpression*>(node->GetObject()) : nullptr;
    if (!expression)
        return false;
    FEvaluator->SetTree(Tree);
    Value = FEvaluator->Evaluate(expression);
    return true;
}

void TReportTreeEvaluation::AddRow(TReportResultsItem* Item, const std::string& RowName, TkelTreeItem* Source,
                                   int32_t TaxYear)
{
    auto* row = rtl::New<TkelExpressionTree>(RowName);
    // The row is a separate tree holding a copy of Source plus a TaxYear expression. It is freed
    // on both the normal path and the error path.
    try {
        row->Insert(Source, false, false);
        row->AddExpression(TReportDataTreeNames::TaxYear(), rtl::IntToStr(TaxYear));
        FEvaluator->SetTree(row);
        // Rows of one group may differ in their columns (one employee's
        // "Hours" with a column another's lacks): the group's datasets get
        // every column, empty where a row has none.
        Item->ResultSet()->AddExpressionTree(row, FEvaluator, false);
    } catch (...) {
        row->Free();
        throw;
    }
    row->Free();
}

void TReportTreeEvaluation::AddListedGroup(TkelExpressionTree* Tree, TkelTreeItem* Group, int32_t TaxYear)
{
    const std::string groupName = Group->GetName();
    TReportResultsItem* item = this->Group(groupName);
    // The children are copied first: evaluating may not change them, but the
    // list must not depend on it.
    std::vector<TkelTreeItem*> rows;
    for (int32_t i = 0; i < Group->GetNumChildren(); ++i)
        rows.push_back(Group->GetChild(i));
    for (TkelTreeItem* row : rows) {
        const std::string location = row->GetLocation();
        double value = 0;
        // A row without a visibility expression is visible. A row without an order expression gets
        // "000000".
        const bool visible = !ValueAt(Tree, location + "." + TReportDataTreeNames::Visibility(), value) || value == 1;
        std::string orderText = "000000";
        if (ValueAt(Tree, location + "." + TReportDataTreeNames::Order(), value))
            orderText = OrderIdText(value);
        if (!visible)
            continue;
        // The group's item is made only for its first visible row, so a group whose rows are all
        // hidden gets no dataset unless an earlier tree made one. Its ordering setting is read
        // only at that moment.
        if (!item) {
            item = AddGroup(groupName);
            if (ValueAt(Tree, Group->GetLocation() + "." + TReportDataTreeNames::Ordering(), value))
                item->IsToBeOrdered = value == 1;
        }
        // The group's own settings and aggregate declarations are no rows.
        const std::string name = row->GetName();
        if (name == TReportDataTreeNames::Ordering() || (row->GetNumChildren() == 0 && IsAggregateName(name)))
            continue;
        AddRow(item, ListedRowName(TaxYear, orderText, name), row, TaxYear);
    }
    // Aggregates come from every child, including hidden rows.
    if (item)
        for (int32_t i = 0; i < Group->GetNumChildren(); ++i)
            item->AttachAggregate(Group->GetChild(i)->GetName());
}

void TReportTreeEvaluation::AddTree(TkelExpressionTree* Tree, int32_t TaxYear, int32_t TaxPeriodId,
                                    const std::string& Path)
{
    // A missing tree or path adds nothing. Outside the horizontal path, and for groups that are
    // not listed, each group gives one row named by TaxPeriodId.
    if (!Tree)
        return;
    TkelTreeItem* node = Tree->GetItemByLocation(Path);
    if (!node)
        return;
    const bool horizontal = Path == TReportDataTreeNames::HorizontalPath();
    std::vector<TkelTreeItem*> groups;
    for (int32_t i = 0; i < node->GetNumChildren(); ++i)
        groups.push_back(node->GetChild(i));
    for (TkelTreeItem* group : groups) {
        if (horizontal && IsListedGroup(group)) {
            AddListedGroup(Tree, group, TaxYear);
            continue;
        }
        TReportResultsItem* item = Group(group->GetName());
        if (!item)
            item = AddGroup(group->GetName());
        AddRow(item, SimpleRowName(TaxPeriodId), group, TaxYear);
        for (int32_t i = 0; i < group->GetNumChildren(); ++i)
            item->AttachAggregate(group->GetChild(i)->GetName());
    }
}

std::vector<TReportGroupDataSets> TReportTreeEvaluation::CreateDataSets()
{
    std::vector<TReportGroupDataSets> sets;
    // Each group is calculated before its two datasets are filled. The group is pushed before its
    // datasets are created, so the cleanup reaches every dataset made before a failure. On success
    // the caller owns the datasets.
    try {
        for (int32_t i = 0; i < FResults->GetSize(); ++i) {
            auto* item = rtl::As<TReportResultsItem>(FResults->GetElement(i));
            item->ResultSet()->Calculate();
            TReportGroupDataSets group;
            group.Name = item->GetName();
            group.IsToBeOrdered = item->IsToBeOrdered;
            sets.push_back(group);
            sets.back().Rows = rtl::New<db::TMemDataSet>();
            sets.back().Rows->SetName(group.Name + "_Horizontal");
            item->ResultSet()->FillDataSet(sets.back().Rows, true, false);
            sets.back().Aggregates = rtl::New<db::TMemDataSet>();
            sets.back().Aggregates->SetName(group.Name + "_Horizontal_Aggregates");
            item->ResultSet()->FillDataSet(sets.back().Aggregates, false, true);
        }
    } catch (...) {
        for (TReportGroupDataSets& group : sets) {
            rtl::Destroy(group.Rows);
            rtl::Destroy(group.Aggregates);
        }
        throw;
    }
    return sets;
}

// ---------------------------------------------------------------- ordering and descriptions

void OrderRowsByTaxYear(db::TDataSet* DataSet, const std::vector<std::string>& TaxYears)
{
    // A dataset without the tax-year field is left unchanged.
    db::TField* taxYear = DataSet->FindField(TReportDataTreeNames::TaxYear());
    if (!taxYear)
        return;
    using TRow = std::vector<std::optional<std::string>>;
    const int32_t fieldCount = DataSet->FieldCount();
    std::vector<std::pair<std::string, TRow>> rows;
    DataSet->First();
    while (!DataSet->Eof()) {
        TRow row;
        for (int32_t i = 0; i < fieldCount; ++i) {
            db::TField* field = DataSet->Fields()->Fields(i);
            row.push_back(field->IsNull() ? std::nullopt : std::optional<std::string>(field->AsString()));
        }
        rows.emplace_back(taxYear->AsString(), std::move(row));
        DataSet->Next();
    }
    // Rows of years not in TaxYears keep their order and come first, then the listed years in
    // TaxYears' order. Years 1, 2, 3, 2 with TaxYears {"2", "1"} give 3, 2, 2, 1. A year listed
    // twice finds its rows already taken.
    std::vector<bool> taken(rows.size(), false);
    std::vector<size_t> listed;
    for (const std::string& year : TaxYears)
        for (size_t i = 0; i < rows.size(); ++i)
            if (!taken[i] && rows[i].first == year) {
                taken[i] = true;
                listed.push_back(i);
            }
    std::vector<size_t> order;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!taken[i])
            order.push_back(i);
    order.insert(order.end(), listed.begin(), listed.end());

    // Every row is deleted and appended again from the text copies. Null values stay null because
    // their fields are not set.
    DataSet->First();
    while (!DataSet->IsEmpty())
        DataSet->Delete();
    for (size_t index : order) {
        DataSet->Append();
        const TRow& row = rows[index].second;
        for (int32_t i = 0; i < fieldCount; ++i)
            if (row[i])
                DataSet->Fields()->Fields(i)->SetAsString(*row[i]);
        DataSet->Post();
    }
    DataSet->First();
}

void ApplyDescriptionTexts(db::TDataSet* DataSet, const std::map<int32_t, std::string>& Descriptions)
{
    // Only values that parse as an integer with an entry in Descriptions are replaced. Other
    // values stay as they are, and the cursor ends on the first row.
    db::TField* field = DataSet->FindField(TReportDataTreeNames::DescriptionId());
    if (!field)
        return;
    DataSet->First();
    while (!DataSet->Eof()) {
        int32_t code = 0;
        if (rtl::TryStrToInt(field->AsString(), code)) {
            auto found = Descriptions.find(code);
            if (found != Descriptions.end()) {
                DataSet->Edit();
                field->SetAsString(found->second);
                DataSet->Post();
            }
        }
        DataSet->Next();
    }
    DataSet->First();
}
