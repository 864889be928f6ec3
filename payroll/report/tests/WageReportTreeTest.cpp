// The evaluation of report trees into result datasets.
#include "WageReportTree.h"

#include "Fields.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "kelExpression.h"
#include "kelExpressionResultSet.h"

#include <gtest/gtest.h>

namespace {

// Equals TReportDataTreeNames::HorizontalPath(); only children of this branch become datasets.
const std::string Horizontal = "ReportData.Horizontal";

// A report tree with a listed group "Taxes" and a simple group "Hours".
struct TTaxRow {
    const char* Name;
    const char* Amount;
    const char* OrderId;
    const char* IsVisible;
};

// The fixture frees every tree registered in Trees and both datasets of each group stored in Sets.
class ReportTreeEvaluation : public ::testing::Test {
protected:
    ~ReportTreeEvaluation() override
    {
        for (TkelExpressionTree* tree : Trees)
            tree->Free();
        for (TReportGroupDataSets& group : Sets) {
            rtl::Destroy(group.Rows);
            rtl::Destroy(group.Aggregates);
        }
    }

    // "Taxes" is a listed group, one child node per row plus the group settings _Sum_Amount and
    // _IsToBeOrdered. "Hours" is a simple group with the expressions directly on it. Each tree is
    // registered in Trees so the destructor frees it.
    TkelExpressionTree* NewTree(const std::vector<TTaxRow>& Rows, const char* Hours, bool Ordered)
    {
        auto* tree = rtl::New<TkelExpressionTree>("ReportData");
        Trees.push_back(tree);
        tree->Add("Horizontal", nullptr);
        tree->AddByLocation(Horizontal, "Taxes", nullptr);
        const std::string taxes = Horizontal + ".Taxes";
        for (const TTaxRow& row : Rows) {
            tree->AddByLocation(taxes, row.Name, nullptr);
            const std::string location = taxes + "." + row.Name;
            tree->AddExpressionByLocation(location, "Amount", row.Amount);
            tree->AddExpressionByLocation(location, "_OrderId", row.OrderId);
            tree->AddExpressionByLocation(location, "_IsVisible", row.IsVisible);
        }
        tree->AddExpressionByLocation(taxes, "_Sum_Amount", "0");
        tree->AddExpressionByLocation(taxes, "_IsToBeOrdered", Ordered ? "true" : "false");
        tree->AddByLocation(Horizontal, "Hours", nullptr);
        tree->AddExpressionByLocation(Horizontal + ".Hours", "Worked", Hours);
        tree->AddExpressionByLocation(Horizontal + ".Hours", "_Max_Worked", "0");
        return tree;
    }

    db::TMemDataSet* DataSet(const std::string& Name)
    {
        for (TReportGroupDataSets& group : Sets) {
            if (group.Rows->Name() == Name)
                return group.Rows;
            if (group.Aggregates->Name() == Name)
                return group.Aggregates;
        }
        return nullptr;
    }

    // The dataset must exist: Column reads every record from the first on as text.
    std::vector<std::string> Column(const std::string& DataSetName, const std::string& Field)
    {
        db::TMemDataSet* set = DataSet(DataSetName);
        std::vector<std::string> values;
        for (set->First(); !set->Eof(); set->Next())
            values.push_back(set->FieldByName(Field)->AsString());
        return values;
    }

    TReportTreeEvaluation Evaluation;
    std::vector<TkelExpressionTree*> Trees;
    std::vector<TReportGroupDataSets> Sets;
};

}  // namespace

TEST(ReportTreeNames, RowNamesSortByTaxYearAndOrder)
{
    // OrderIdText drops the fraction and right-aligns in six characters, so text order matches
    // number order: "     7" sorts before "    20".
    EXPECT_EQ(OrderIdText(20.4), "    20");
    EXPECT_EQ(OrderIdText(2.5), "     2");
    // The tax year is padded to eight characters after a leading "0", so rows sort by tax year
    // first, then by order id, then by name.
    EXPECT_EQ(ListedRowName(12, OrderIdText(7), "Wage"), "0      12_     7_Wage");
    EXPECT_EQ(ListedRowName(12, "000000", "Wage"), "0      12_000000_Wage");
    EXPECT_EQ(SimpleRowName(101), "0     101");
    EXPECT_EQ(TReportDataTreeNames::HorizontalPath(), "ReportData.Horizontal");
}

// Two employees: listed rows in tax-year and order-id order, invisible rows
// left out, the group's settings no rows, one row per employee in the simple
// group, aggregates over both.
TEST_F(ReportTreeEvaluation, ListedAndSimpleGroups)
{
    // Employee 102 in tax year 12, whose "Hidden" row is invisible; employee 101 in tax year 11,
    // where "1" counts as visible and 20.4 is cut to 20.
    TkelExpressionTree* first = NewTree(
        {{"Wage", "100", "20", "true"}, {"Tax", "-30", "10", "true"}, {"Hidden", "5", "5", "false"}}, "38", true);
    // A listed group whose rows have no order id.
    first->AddByLocation(Horizontal, "Notes", nullptr);
    first->AddByLocation(Horizontal + ".Notes", "Plain", nullptr);
    first->AddExpressionByLocation(Horizontal + ".Notes.Plain", "Amount", "1");
    Evaluation.AddTree(first, 12, 102);
    Evaluation.AddTree(NewTree({{"Wage", "200", "20.4", "1"}, {"Tax", "-60", "10", "1"}}, "40", true), 11, 101);
    ASSERT_NE(Evaluation.Group("Taxes"), nullptr);
    // IsToBeOrdered comes from the group's _IsToBeOrdered expression; Hours has none, so it is
    // false.
    EXPECT_TRUE(Evaluation.Group("Taxes")->IsToBeOrdered);
    EXPECT_FALSE(Evaluation.Group("Hours")->IsToBeOrdered);
    // Attached once per group and column, whatever the number of employees.
    EXPECT_EQ(Evaluation.Group("Taxes")->CalculatorCount(), 1);
    EXPECT_EQ(Evaluation.Group("Hours")->CalculatorCount(), 1);

    Sets = Evaluation.CreateDataSets();
    // One rows-and-aggregates pair per group (Hours, Notes, Taxes), with Hours first.
    ASSERT_EQ(Sets.size(), 3u);
    EXPECT_EQ(Sets[0].Name, "Hours");
    // Sorted by Tree name: tax year 11 before 12, order id 10 before 20 within each year.
    EXPECT_EQ(Column("Taxes_Horizontal", "Tree"),
              (std::vector<std::string>{"0      11_    10_Tax", "0      11_    20_Wage", "0      12_    10_Tax",
                                        "0      12_    20_Wage"}));
    EXPECT_EQ(Column("Taxes_Horizontal", "Amount"), (std::vector<std::string>{"-60", "200", "-30", "100"}));
    EXPECT_EQ(Column("Taxes_Horizontal", "_TaxYear"), (std::vector<std::string>{"11", "11", "12", "12"}));
    EXPECT_EQ(Column("Taxes_Horizontal_Aggregates", "Tree"), (std::vector<std::string>{"Sum"}));
    // _Sum_Amount sums the visible rows: -60 + 200 - 30 + 100 = 210; the hidden 5 is left out.
    EXPECT_EQ(Column("Taxes_Horizontal_Aggregates", "Amount"), (std::vector<std::string>{"210"}));
    EXPECT_EQ(Column("Notes_Horizontal", "Tree"), (std::vector<std::string>{"0      12_000000_Plain"}));
    // Notes has no aggregate settings, so its aggregates dataset has no records.
    EXPECT_TRUE(DataSet("Notes_Horizontal_Aggregates")->IsEmpty());
    EXPECT_EQ(Column("Hours_Horizontal", "Tree"), (std::vector<std::string>{"0     101", "0     102"}));
    // Simple rows sort by employee, 101 (40) before 102 (38), and _Max_Worked gives 40.
    EXPECT_EQ(Column("Hours_Horizontal", "Worked"), (std::vector<std::string>{"40", "38"}));
    EXPECT_EQ(Column("Hours_Horizontal_Aggregates", "Worked"), (std::vector<std::string>{"40"}));
}

// A group whose rows are all invisible gives an empty rows dataset; a tree
// without the horizontal branch gives nothing.
TEST_F(ReportTreeEvaluation, InvisibleRowsAndMissingBranches)
{
    // The only tax row is invisible, yet the Taxes group and its empty rows dataset still exist.
    Evaluation.AddTree(NewTree({{"Hidden", "5", "5", "false"}}, "1", false), 3, 30);
    ASSERT_NE(Evaluation.Group("Taxes"), nullptr);
    EXPECT_FALSE(Evaluation.Group("Taxes")->IsToBeOrdered);
    auto* bare = rtl::New<TkelExpressionTree>("ReportData");
    Trees.push_back(bare);
    // A tree without the horizontal branch, and a null tree, add no group and no row.
    Evaluation.AddTree(bare, 3, 31);
    Evaluation.AddTree(nullptr, 3, 32);
    Sets = Evaluation.CreateDataSets();
    ASSERT_EQ(Sets.size(), 2u);
    EXPECT_TRUE(DataSet("Taxes_Horizontal")->IsEmpty());
    EXPECT_EQ(Column("Hours_Horizontal", "Tree"), (std::vector<std::string>{"0      30"}));
}

// Rows of a listed group may differ in their columns: one employee's "Hours"
// row with a column another row lacks. The group gets every column, empty in
// the rows without it, for one employee as for two in either order.
TEST_F(ReportTreeEvaluation, RowsWithDifferentColumnsGiveEveryColumn)
{
    // Each tree: a listed group "Hours" of rows (name, columns).
    using TRowColumns = std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>>;
    auto tree = [this](const TRowColumns& Rows) {
        auto* t = rtl::New<TkelExpressionTree>("ReportData");
        Trees.push_back(t);
        t->Add("Horizontal", nullptr);
        t->AddByLocation(Horizontal, "Hours", nullptr);
        for (const auto& [row, columns] : Rows) {
            t->AddByLocation(Horizontal + ".Hours", row, nullptr);
            for (const auto& [column, value] : columns)
                t->AddExpressionByLocation(Horizontal + ".Hours." + row, column, value);
        }
        return t;
    };
    const TRowColumns plain = {{"A", {{"_OrderId", "1"}, {"Count", "8"}}}};
    const TRowColumns withRate = {{"A", {{"_OrderId", "1"}, {"Count", "2"}}},
                                  {"B", {{"_OrderId", "2"}, {"Count", "3"}, {"Rate", "1.5"}}}};
    struct Case {
        const char* Name;
        std::vector<TRowColumns> Trees;
        std::vector<std::string> Counts, Rates;
    };
    const Case cases[] = {
        {"one employee, the later row has the column", {withRate}, {"2", "3"}, {"", "1.5"}},
        {"the first employee lacks it", {plain, withRate}, {"8", "2", "3"}, {"", "", "1.5"}},
        {"the second employee lacks it", {withRate, plain}, {"2", "3", "8"}, {"", "1.5", ""}},
    };
    for (const Case& c : cases) {
        // A fresh evaluation per case keeps groups from earlier cases out; the trees get tax years
        // 1, 2 and employees 10, 11.
        TReportTreeEvaluation evaluation;
        for (size_t i = 0; i < c.Trees.size(); ++i)
            evaluation.AddTree(tree(c.Trees[i]), static_cast<int32_t>(i + 1), static_cast<int32_t>(i + 10));
        std::vector<TReportGroupDataSets> sets = evaluation.CreateDataSets();
        ASSERT_EQ(sets.size(), 1u) << c.Name;
        db::TMemDataSet* rows = sets[0].Rows;
        std::vector<std::string> counts, rates;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            counts.push_back(rows->FieldByName("Count")->AsString());
            // A row without "Rate" reads as an empty string, because the group has the column for
            // every row.
            rates.push_back(rows->FieldByName("Rate")->AsString());
        }
        EXPECT_EQ(counts, c.Counts) << c.Name;
        EXPECT_EQ(rates, c.Rates) << c.Name;
        // These sets are local, so the fixture's destructor would not free them.
        for (TReportGroupDataSets& group : sets) {
            rtl::Destroy(group.Rows);
            rtl::Destroy(group.Aggregates);
        }
    }
}

namespace {

// _DescriptionId copies the Tree value so ApplyDescriptionTexts has codes to replace.
rtl::Owned<db::TMemDataSet> RowsDataSet(const std::vector<std::pair<const char*, const char*>>& Rows)
{
    rtl::Owned<db::TMemDataSet> set(rtl::New<db::TMemDataSet>());
    CreateStringField("Tree", set.Get(), 64);
    CreateStringField("_TaxYear", set.Get(), 256);
    CreateStringField("_DescriptionId", set.Get(), 256);
    set->Open();
    for (const auto& [tree, taxYear] : Rows) {
        set->Append();
        set->FieldByName("Tree")->SetAsString(tree);
        set->FieldByName("_TaxYear")->SetAsString(taxYear);
        set->FieldByName("_DescriptionId")->SetAsString(tree);
        set->Post();
    }
    return set;
}

std::vector<std::string> Trees(db::TDataSet* Set, const std::string& Field = "Tree")
{
    std::vector<std::string> values;
    for (Set->First(); !Set->Eof(); Set->Next())
        values.push_back(Set->FieldByName(Field)->AsString());
    return values;
}

}  // namespace

// Rows of tax years the order does not name stay first; the others follow in
// the order, each tax year's rows in their own order.
TEST(ReportTreeOrdering, RowsFollowTheEmployeeOrder)
{
    auto set = RowsDataSet({{"a", "11"}, {"b", "12"}, {"c", "11"}, {"d", "99"}, {"e", "13"}});
    // Tax year 99 is not in the order, so "d" stays first. Then come 13 ("e"), 11 ("a", "c" in
    // their own order) and 12 ("b"); the repeated 11 places nothing twice.
    OrderRowsByTaxYear(set.Get(), {"13", "11", "12", "11"});
    EXPECT_EQ(Trees(set.Get()), (std::vector<std::string>{"d", "e", "a", "c", "b"}));

    rtl::Owned<db::TMemDataSet> noTaxYear(rtl::New<db::TMemDataSet>());
    CreateStringField("Tree", noTaxYear.Get(), 64);
    noTaxYear->Open();
    // A dataset without a _TaxYear field is left as it is, without an error.
    OrderRowsByTaxYear(noTaxYear.Get(), {"1"});
    EXPECT_TRUE(noTaxYear->IsEmpty());
}

TEST(ReportTreeOrdering, DescriptionCodesBecomeTexts)
{
    auto set = RowsDataSet({{"5", "1"}, {"x", "1"}, {"7", "1"}, {"", "1"}});
    // Only a numeric code found in the map is replaced: 5 becomes "Loon", while "x", the unmapped
    // 7 and the empty value stay.
    ApplyDescriptionTexts(set.Get(), {{5, "Loon"}, {6, "Premie"}});
    EXPECT_EQ(Trees(set.Get(), "_DescriptionId"), (std::vector<std::string>{"Loon", "x", "7", ""}));
}
