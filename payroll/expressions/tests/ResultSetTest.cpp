/*
 * Tests for the horizontal expression result set, where each added expression tree becomes a row
 * named after the tree and each expression path becomes a column. Calculators attached to a column
 * fill aggregate rows when Calculate runs, and FillDataSet copies rows or aggregates into a memory
 * data set. The fixture shares one result set and one evaluator across every tree in a test. Each
 * tree must be pointed to by the evaluator before it is added, and the fixture frees each tree
 * listed in Trees.
 */
#include "ExpressionTestSupport.h"
#include "Fields.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "kelExpressionResultSetCalculators.h"
#include "kelSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Holds every object a test creates except expression trees, which go into Trees instead.
template <class T>
using Owned = rtl::Owned<T>;

// One result set named "Report", which later appears as OwnerName and in the ResultSetName field,
// and one evaluator shared by every added tree.
class ExpressionResultSet : public ::testing::Test {
protected:
    ExpressionResultSet()
        : Set(rtl::New<TkelHorizontalExpressionResultSet>("Report")), Evaluator(rtl::New<TkelExpressionEvaluator>())
    {
    }
    // Trees are not held by Owned, so each tree a test makes must be pushed onto Trees to be freed
    // here; NewTree does this, and tests that call rtl::New directly push their tree themselves.
    ~ExpressionResultSet() override
    {
        for (TkelExpressionTree* tree : Trees)
            tree->Free();
    }

    // A tree with a (double) and b (Boolean) and the expressions given.
    TkelExpressionTree* NewTree(const std::string& Name, double A, bool B)
    {
        auto* tree = rtl::New<TkelExpressionTree>(Name);
        // Listed before any expression is added, so the tree is freed even if AddExpression
        // throws.
        Trees.push_back(tree);
        tree->AddExpression("a", rtl::FloatToStr(A));
        tree->AddExpression("b", B ? "true" : "false");
        return tree;
    }
    // Points the shared evaluator at the tree before adding it; tests that call AddExpressionTree
    // directly keep the same order.
    void AddTree(TkelExpressionTree* Tree)
    {
        Evaluator->SetTree(Tree);
        Set->AddExpressionTree(Tree, Evaluator.Get());
    }
    // Finds the aggregate row named after the calculator, then the column cell within it; both
    // rtl::As casts are checked, so a cell that is not a double result fails the cast.
    double Aggregate(const std::string& Calculator, const std::string& Column)
    {
        auto* row = rtl::As<TkelExpressionResults>(Set->AggregateRows()->GetByName(Calculator));
        return rtl::As<TkelExpressionDoubleResult>(row->Results()->GetByName(Column))->Value;
    }

    Owned<TkelHorizontalExpressionResultSet> Set;
    Owned<TkelExpressionEvaluator> Evaluator;
    std::vector<TkelExpressionTree*> Trees;
};

}  // namespace

TEST_F(ExpressionResultSet, RowsColumnsAndASumCalculator)
{
    AddTree(NewTree("T1", 1.5, true));
    AddTree(NewTree("T2", 2.25, false));
    // Rows keep the order the trees were added in; columns come from the paths of the first tree.
    EXPECT_EQ(Set->Rows()->ToString(), "T1, T2");
    EXPECT_EQ(Set->Columns()->ToString(), "a, b");
    auto* t1 = rtl::As<TkelExpressionResults>(Set->Rows()->GetByName("T1"));
    EXPECT_EQ(t1->Kind(), "Tree");
    EXPECT_EQ(t1->OwnerName(), "Report");
    // A Boolean cell prints as "True", not as the "true" of its expression text.
    EXPECT_EQ(rtl::As<TkelExpressionResult>(t1->Results()->GetByName("b"))->AsString(), "True");
    // Column("a") gives one path's cells across all rows, each named after its row.
    EXPECT_EQ(Set->Column("a")->Results()->ToString(), "T1, T2");

    Owned<TkelExpressionResultSetSumCalculator> sum(rtl::New<TkelExpressionResultSetSumCalculator>());
    Owned<TkelExpressionResultSetAverageCalculator> average(rtl::New<TkelExpressionResultSetAverageCalculator>());
    Owned<TkelExpressionResultSetMinCalculator> min(rtl::New<TkelExpressionResultSetMinCalculator>());
    Owned<TkelExpressionResultSetMaxCalculator> max(rtl::New<TkelExpressionResultSetMaxCalculator>());
    Owned<TkelExpressionResultSetCountCalculator> count(rtl::New<TkelExpressionResultSetCountCalculator>());
    // All five calculators are attached to column a only, so b gets no aggregate cells.
    for (TkelExpressionResultSetCalculator* c :
         std::initializer_list<TkelExpressionResultSetCalculator*>{sum.Get(), average.Get(), min.Get(), max.Get(), count.Get()})
        Set->AddCalculator("a", c);
    Set->Calculate();
    // Aggregate rows are listed by name, not in the order the calculators were added.
    EXPECT_EQ(Set->AggregateRows()->ToString(), "Average, Count, Max, Min, Sum");
    // 1.5 + 2.25 = 3.75, and the average is 3.75 / 2 = 1.875; Min and Max are the two values, and
    // Count is 2.
    EXPECT_EQ(Aggregate("Sum", "a"), 3.75);
    EXPECT_EQ(Aggregate("Average", "a"), 1.875);
    EXPECT_EQ(Aggregate("Min", "a"), 1.5);
    EXPECT_EQ(Aggregate("Max", "a"), 2.25);
    EXPECT_EQ(Aggregate("Count", "a"), 2);
    auto* sums = rtl::As<TkelExpressionResults>(Set->AggregateRows()->GetByName("Sum"));
    EXPECT_EQ(sums->Results()->ToString(), "a");  // no aggregate for b
}

// Column b holds Booleans, so no value reaches the calculators: Count and Sum stay 0, Min stays at
// +infinity and Max at -infinity.
TEST_F(ExpressionResultSet, CalculatorsOverAColumnThatIsNotDouble)
{
    AddTree(NewTree("T1", 1, true));
    Owned<TkelExpressionResultSetCountCalculator> count(rtl::New<TkelExpressionResultSetCountCalculator>());
    Owned<TkelExpressionResultSetMinCalculator> min(rtl::New<TkelExpressionResultSetMinCalculator>());
    Owned<TkelExpressionResultSetMaxCalculator> max(rtl::New<TkelExpressionResultSetMaxCalculator>());
    Owned<TkelExpressionResultSetSumCalculator> sum(rtl::New<TkelExpressionResultSetSumCalculator>());
    Set->AddCalculator("b", count.Get());
    Set->AddCalculator("b", min.Get());
    Set->AddCalculator("b", max.Get());
    Set->AddCalculator("b", sum.Get());
    Set->Calculate();
    EXPECT_EQ(Aggregate("Count", "b"), 0);
    EXPECT_EQ(Aggregate("Min", "b"), INFINITY);
    EXPECT_EQ(Aggregate("Max", "b"), -INFINITY);
    EXPECT_EQ(Aggregate("Sum", "b"), 0);
}

// The first tree fixes the columns. A later tree with an extra path is refused with
// EInvalidExpressionTreeStructure naming that path, while a tree with fewer paths is accepted.
TEST_F(ExpressionResultSet, TheFirstTreeFixesTheColumns)
{
    AddTree(NewTree("T1", 1, true));
    TkelExpressionTree* extra = NewTree("T3", 3, true);
    extra->AddExpression("c", "1");
    try {
        AddTree(extra);
        FAIL() << "no error";
    } catch (const EInvalidExpressionTreeStructure& e) {
        EXPECT_STREQ(e.what(), "The structure of the added expression tree differs from previously added expression "
                               "trees for path 'c'.");
    }
    auto* fewer = rtl::New<TkelExpressionTree>("T4");
    Trees.push_back(fewer);
    fewer->AddExpression("a", "4");
    AddTree(fewer);
    auto* t4 = rtl::As<TkelExpressionResults>(Set->Rows()->GetByName("T4"));
    // T4 holds cells only for the paths it defines, so it has no b cell.
    EXPECT_EQ(t4->Results()->ToString(), "a");
    // A path that changes its kind for one row name is a checked-cast failure.
    EXPECT_THROW(Set->SetBoolean("T4", "a", true), rtl::EInvalidCast);
    // Setting a string on a path the row lacks adds a string cell.
    Set->SetString("T4", "b", "x");
    Set->SetString("T4", "b", "y");  // an existing string cell keeps its text
    EXPECT_EQ(rtl::As<TkelExpressionResult>(t4->Results()->GetByName("b"))->AsString(), "x");
}

TEST_F(ExpressionResultSet, RootExpressionsUnknownAndNilTypes)
{
    auto* root = rtl::New<TkelExpression>("Total", "2 + 3");
    auto* tree = rtl::New<TkelExpressionTree>("T1", root);
    Trees.push_back(tree);
    tree->AddExpression("u", "false and T1.missing");  // unknown type, value 0
    tree->AddExpression("n", "nil");
    // A node added with nullptr is a group with no expression; its children become columns
    // prefixed "Group.".
    tree->Add("Group", nullptr);
    // The group expression refers to the root by the tree's name: T1 is Total, which is 2 + 3 = 5,
    // so g is 10.
    tree->AddExpressionByLocation("T1.Group", "g", "T1 * 2");
    AddTree(tree);
    // Columns sort by byte value, so the upper-case names come before n and u.
    EXPECT_EQ(Set->Columns()->ToString(), "Group.g, Total, n, u");
    auto* row = rtl::As<TkelExpressionResults>(Set->Rows()->GetByName("T1"));
    auto cell = [&](const std::string& Column) {
        return rtl::As<TkelExpressionResult>(row->Results()->GetByName(Column))->AsString();
    };
    EXPECT_EQ(cell("Total"), "5");
    EXPECT_EQ(cell("Group.g"), "10");
    // A nil value is stored as empty text.
    EXPECT_EQ(cell("n"), "");
    EXPECT_EQ(cell("u"), "Unknown");
}

// Evaluation stops at the failing expression and the exception reaches the caller. The cell for a
// was stored before the failure, so it stays as a column, but the structure is not fixed because
// the tree never finished.
TEST_F(ExpressionResultSet, EvaluationErrorsEndTheTreeAndKeepWhatWasStored)
{
    auto* tree = rtl::New<TkelExpressionTree>("T1");
    Trees.push_back(tree);
    tree->AddExpression("a", "1");
    tree->AddExpression("b", "1 / 0");
    Evaluator->SetTree(tree);
    EXPECT_THROW(Set->AddExpressionTree(tree, Evaluator.Get()), EDivisionByZero);
    EXPECT_EQ(Set->Columns()->ToString(), "a");
    EXPECT_FALSE(Set->StructureFixed());
    // Adding a null tree marks the structure fixed.
    Set->AddExpressionTree(nullptr, Evaluator.Get());
    EXPECT_TRUE(Set->StructureFixed());
}

TEST_F(ExpressionResultSet, FillDataSetWithRowsAndWithAggregates)
{
    auto* tree = rtl::New<TkelExpressionTree>("T1");
    Trees.push_back(tree);
    tree->Add("Pay", nullptr);
    // The location names the group through the tree name, so in the set the path is Pay.Gross.
    tree->AddExpressionByLocation("T1.Pay", "Gross", "1234.5");
    // Only T1 defines Flag; T2 has fewer paths, which is allowed.
    tree->AddExpression("Flag", "true");
    AddTree(tree);
    auto* second = rtl::New<TkelExpressionTree>("T2");
    Trees.push_back(second);
    second->Add("Pay", nullptr);
    second->AddExpressionByLocation("T2.Pay", "Gross", "0.25");
    AddTree(second);
    Owned<TkelExpressionResultSetSumCalculator> sum(rtl::New<TkelExpressionResultSetSumCalculator>());
    Set->AddCalculator("Pay.Gross", sum.Get());
    Set->Calculate();

    Owned<db::TMemDataSet> rows(rtl::New<db::TMemDataSet>());
    rows->SetName("Report_Horizontal");
    Set->FillDataSet(rows.Get(), true, false);
    // Two fixed fields, ResultSetName and Tree, come first, then one field per column in column
    // order.
    ASSERT_EQ(rows->FieldCount(), 4);
    EXPECT_EQ(rows->Fields()->Fields(0)->FieldName(), "ResultSetName");
    EXPECT_EQ(rows->Fields()->Fields(1)->FieldName(), "Tree");
    EXPECT_EQ(rows->Fields()->Fields(2)->FieldName(), "Flag");
    EXPECT_EQ(rows->Fields()->Fields(3)->FieldName(), "Pay_Gross");
    // The field's component name is the data set's name joined to the field name.
    EXPECT_EQ(rows->Fields()->Fields(3)->Name(), "Report_HorizontalPay_Gross");
    // Column fields are 256-character strings, so numbers arrive as text.
    EXPECT_EQ(rows->Fields()->Fields(3)->Size(), 256);
    EXPECT_EQ(rows->RecordCount(), 2);
    rows->First();
    EXPECT_EQ(rows->FieldByName("ResultSetName")->AsString(), "Report");
    EXPECT_EQ(rows->FieldByName("Tree")->AsString(), "T1");
    EXPECT_EQ(rows->FieldByName("Pay_Gross")->AsString(), "1234.5");
    EXPECT_EQ(rows->FieldByName("Flag")->AsString(), "True");
    rows->Next();
    EXPECT_EQ(rows->FieldByName("Pay_Gross")->AsString(), "0.25");
    // T2 has no Flag cell, so the field is null.
    EXPECT_TRUE(rows->FieldByName("Flag")->IsNull());

    Owned<db::TMemDataSet> aggregates(rtl::New<db::TMemDataSet>());
    // Aggregates only: there is one record per calculator, with its name in the Tree field, and
    // 1234.5 + 0.25 = 1234.75.
    Set->FillDataSet(aggregates.Get(), false, true);
    ASSERT_EQ(aggregates->RecordCount(), 1);
    aggregates->First();
    EXPECT_EQ(aggregates->FieldByName("Tree")->AsString(), "Sum");
    EXPECT_EQ(aggregates->FieldByName("Pay_Gross")->AsString(), "1234.75");

    Owned<db::TMemDataSet> untouched(rtl::New<db::TMemDataSet>());
    // With neither rows nor aggregates asked for, no fields are defined at all.
    Set->FillDataSet(untouched.Get(), false, false);
    EXPECT_EQ(untouched->FieldCount(), 0);
    // ColumnFieldName turns every dot in a path into an underscore, as with Pay_Gross.
    EXPECT_EQ(ColumnFieldName("a.b.c"), "a_b_c");
}
