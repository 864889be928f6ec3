// The predecessor journal over canned rows: its group, node and total
// expressions, the values it applies and the statements it runs.
#include "AlgFunc.h"
#include "DataSet.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "SysUtils.h"
#include "kelExpression.h"
#include "un_Journal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;

using Row = std::vector<db::Variant>;

// A journal whose statements answer rows given by the test. Statements are
// told apart by their first line; node statements by their group value.
class TCannedJournal : public TJournal {
public:
    // Rows answered to the group statement, in the field order ds_value, name, ds_group.
    std::vector<Row> Groups;
    // The key is the text after SqlHead up to its first blank, e.g. "1" for "1 order by kgj_id"
    // and "0" for "0 and KGJ_CUMULATIVE = 3 ...". A group with no entry gets an empty result,
    // because operator[] inserts one.
    std::map<std::string, std::vector<Row>> NodeRows;  // by the statement's last word before "order"
    // Ledger rows answered to a statement whose first line starts with "select jour".
    std::vector<Row> Cumulative;
    // One-column rows of TP_WAGE_PERIOD answered to the last-evaluated statement.
    std::vector<Row> LastEvaluated;
    // Ledger rows for any statement that no earlier check in OpenQuery matches.
    std::vector<Row> Previous;
    // Each statement's lines, in the order OpenQuery received them; the tests index this to check
    // the SQL text.
    std::vector<std::vector<std::string>> Statements;

protected:
    // rfind(prefix, 0) == 0 is a case-sensitive starts-with check. The checks run top to bottom,
    // so a new statement kind must be matched before the final fallback to Previous. Lines must
    // not be empty, since front() is read.
    db::TDataSet* OpenQuery(const std::vector<std::string>& Lines) override
    {
        Statements.push_back(Lines);
        const std::string& first = Lines.front();
        if (first.rfind("select ds_value", 0) == 0)
            return Make({{"ds_value", db::TFieldType::ftInteger}, {"name", db::TFieldType::ftString},
                         {"ds_group", db::TFieldType::ftString}},
                        Groups);
        if (first.rfind("select 0 as jd_employeeid", 0) == 0) {
            // The group value follows SqlHead, so the first line must begin with that head for the
            // key to come out right.
            std::string tail = first.substr(SqlHead.size());
            // The numeric columns of a head row are strings of width 40, which is how Node can
            // supply "0.00" and a null Hours.
            return Make({{"jd_employeeid", db::TFieldType::ftInteger}, {"node", db::TFieldType::ftString},
                         {"Id", db::TFieldType::ftInteger}, {"Debet", db::TFieldType::ftString},
                         {"Credit", db::TFieldType::ftString}, {"Hours", db::TFieldType::ftString},
                         {"Days", db::TFieldType::ftString}, {"Base", db::TFieldType::ftString},
                         {"MinBase", db::TFieldType::ftString}, {"MaxBase", db::TFieldType::ftString},
                         {"CalcWageBase", db::TFieldType::ftString}, {"WageBase", db::TFieldType::ftString},
                         {"Percentage", db::TFieldType::ftString}},
                        NodeRows[tail.substr(0, tail.find(' '))]);
        }
        // Capital S: this prefix is matched exactly as the journal writes it.
        if (first.rfind("Select a.TP_WAGE_PERIOD", 0) == 0)
            return Make({{"TP_WAGE_PERIOD", db::TFieldType::ftInteger}}, LastEvaluated);
        // The column order must match the argument order of Ledger below: ID, employee, debet,
        // credit, then days, hours, base, percentage and the four bases.
        std::vector<std::pair<std::string, db::TFieldType>> ledger = {
            {"ID", db::TFieldType::ftInteger},     {"employee", db::TFieldType::ftInteger},
            {"debet", db::TFieldType::ftFloat},    {"credit", db::TFieldType::ftFloat},
            {"days", db::TFieldType::ftFloat},     {"hours", db::TFieldType::ftFloat},
            {"base", db::TFieldType::ftFloat},     {"percentage", db::TFieldType::ftFloat},
            {"minbase", db::TFieldType::ftFloat},  {"maxbase", db::TFieldType::ftFloat},
            {"calcwagebase", db::TFieldType::ftFloat}, {"wagebase", db::TFieldType::ftFloat}};
        return Make(ledger, first.rfind("select jour", 0) == 0 ? Cumulative : Previous);
    }

private:
    // Builds an open in-memory data set with string fields 40 wide and other fields unsized. It
    // appends the rows in order and moves to the first, then Release hands the set to the caller,
    // the journal.
    static db::TDataSet* Make(const std::vector<std::pair<std::string, db::TFieldType>>& Fields,
                              const std::vector<Row>& Rows)
    {
        Owned<db::TMemDataSet> dataSet(rtl::New<db::TMemDataSet>());
        for (const auto& [name, type] : Fields)
            dataSet->FieldDefs()->Add(name, type, type == db::TFieldType::ftString ? 40 : 0);
        dataSet->Open();
        for (const Row& row : Rows)
            dataSet->AppendRecord(row);
        dataSet->First();
        return dataSet.Release();
    }
};

// A head row in the node statement's thirteen columns: employee 0, the rubric name and id, and
// "0.00" for each value. WithHours false leaves Hours null, which the first test expects to drop
// the Hours node.
Row Node(const std::string& Name, int32_t Id, bool WithHours = true)
{
    db::Variant zero(std::string("0.00"));
    return {0, Name, Id, zero, zero, WithHours ? zero : db::Variant(nullptr), zero, zero, zero, zero, zero, zero, zero};
}

// A ledger row with days 2, base 100 and percentage 8.5 fixed and the other bases 0, so only
// debet, credit and hours vary between rows.
Row Ledger(int32_t Id, int32_t Employee, double Debet, double Credit, double Hours = 0)
{
    return {Id, Employee, Debet, Credit, 2.0, Hours, 100.0, 8.5, 0.0, 0.0, 0.0, 0.0};
}

std::string Text(TkelExpressionTree* Tree, const std::string& Location)
{
    auto* expression = dynamic_cast<TkelExpression*>(Tree->GetByLocation(Location));
    return expression ? expression->ExpressionText() : "<none>";
}

// Each test starts from a "Periods" tree holding a "Pred" child, and a journal whose canned groups
// cover the cases checked: group 1 with three nodes, group 2 whose only node is nameless, group 0
// from JGDATANV, group 3 with an empty name and group 4 with no node rows.
class JournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.Reset(rtl::New<TkelExpressionTree>("Periods"));
        tree->Add("Pred", nullptr);
        journal.Reset(new TCannedJournal());
        journal->Groups = {{1, std::string("Bruto loon"), std::string("JGDATA")},
                           {2, std::string("Leeg"), std::string("JGDATA")},
                           {0, std::string("Netto"), std::string("JGDATANV")},
                           {3, std::string(""), std::string("JGDATA")},
                           {4, std::string("Geen"), std::string("JGDATA")}};
        // Node 12's name is only blanks; node 13 has no hours.
        journal->NodeRows["1"] = {Node("Salaris", 11), Node("  ", 12), Node("Overwerk", 13, false)};
        journal->NodeRows["2"] = {Node("", 14)};
        journal->NodeRows["0"] = {Node("Reserve", 21)};
        journal->NodeRows["3"] = {Node("Naamloos", 31)};
        // Rows for employees 6, 7 and 8 under rubric 11; the first test expects only employee 7's
        // 1500.5 and 0.25 to reach Salaris.
        journal->Cumulative = {Ledger(11, 6, 999, 0), Ledger(11, 7, 1500.5, 0.25), Ledger(21, 7, 12, 0),
                               Ledger(11, 8, 777, 0)};
        // The statement test expects the previous-period statement to use 4, the last of these
        // rows.
        journal->LastEvaluated = {{2}, {4}};
        // Rubric 13 is Overwerk, which is not in Cumulative, so its values come only from here.
        journal->Previous = {Ledger(13, 7, 80, 0, 1.5)};
    }

    Owned<TkelExpressionTree> tree;
    rtl::ItemRef<TCannedJournal> journal;
};

TEST_F(JournalTest, GroupsNodesAndTotalFromTheLedgerHeads)
{
    TSeparatorScope keep;
    // The Dutch settings make ',' the decimal separator, so the "." expected below shows that the
    // journal writes numbers independently of them.
    AlgSetDutchSeparators();
    // Period 5 and employee 7, as the statements checked in the next test show.
    journal->BuildIn(tree.Get(), 5, 7);
    const std::string at = "Periods.Pred.Journal.";
    // A group name loses its blanks; blank node names are left out; groups
    // without named nodes, without rows or without a name add nothing.
    EXPECT_EQ(Text(tree.Get(), at + "Brutoloon"), "Self.Salaris+Self.Overwerk");
    EXPECT_EQ(Text(tree.Get(), at + "Netto"), "Self.Reserve");
    // Total adds the groups in the order their rows came: Bruto loon before Netto.
    EXPECT_EQ(Text(tree.Get(), at + "Total"), "Parent.Brutoloon+Parent.Netto");
    EXPECT_EQ(tree->GetItemByLocation(at + "Leeg"), nullptr);
    EXPECT_EQ(tree->GetItemByLocation(at + "Geen"), nullptr);
    EXPECT_EQ(tree->GetItemByLocation(at + "Naamloos"), nullptr);
    // Each rubric node is Debet minus Credit, with its rubric id in ID.
    EXPECT_EQ(Text(tree.Get(), at + "Brutoloon.Salaris"), "Self.Debet-Self.Credit");
    EXPECT_EQ(Text(tree.Get(), at + "Brutoloon.Salaris.ID"), "11");
    // Cumulative rubrics carry the sums of the employee asked for, with "."
    // whatever the process-wide separators are, which stay as they were.
    EXPECT_EQ(Text(tree.Get(), at + "Brutoloon.Salaris.Debet"), "1500.5");
    EXPECT_EQ(Text(tree.Get(), at + "Brutoloon.Salaris.Credit"), "0.25");
    EXPECT_EQ(Text(tree.Get(), at + "Brutoloon.Salaris.Percentage"), "8.5");
    EXPECT_EQ(Text(tree.Get(), at + "Brutoloon.Salaris.WageBase"), "0");
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');
    // The previous period's values; a field the head row has null has no node.
    EXPECT_EQ(Text(tree.Get(), at + "Brutoloon.Overwerk.Debet"), "80");
    EXPECT_EQ(tree->GetItemByLocation(at + "Brutoloon.Overwerk.Hours"), nullptr);
    EXPECT_EQ(Text(tree.Get(), at + "Netto.Reserve.Debet"), "12");

    // The formulas evaluate in the tree they were built in.
    Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(tree.Get());
    auto* total = rtl::As<TkelExpression>(tree->GetByLocation(at + "Total"));
    total->SetTree(tree.Get());
    // Brutoloon is Salaris 1500.5 - 0.25 = 1500.25 plus Overwerk 80 - 0 = 80, and Netto is Reserve
    // 12 - 0 = 12, so Total is 1592.25.
    EXPECT_DOUBLE_EQ(total->Evaluate(evaluator.Get()), 1500.25 + 80 + 12);
}

TEST_F(JournalTest, StatementsCarryIntegersWrittenByTheJournal)
{
    journal->BuildIn(tree.Get(), 5, 7);
    const auto& s = journal->Statements;
    ASSERT_EQ(s.size(), 9u);  // groups, five groups' nodes, cumulative, last evaluated, previous
    EXPECT_EQ(s[0], TJournal::GroupStatement());
    EXPECT_EQ(s[1].front().substr(journal->SqlHead.size()), "1 order by kgj_id");
    // Group 0 is the third group row. Because it comes from JGDATANV, its statement also asks for
    // cumulative kind 3, while group 1's statement does not.
    EXPECT_EQ(s[3].front().substr(journal->SqlHead.size()), "0 and KGJ_CUMULATIVE = 3 order by kgj_id");
    // s[6] is the cumulative statement over the periods before 5. Its employee filter is a list,
    // while the previous-period statement s[8] compares with a single id.
    EXPECT_EQ(s[6][9], "where ((jour.jd_period < 5) or (1=0))");
    EXPECT_EQ(s[6][11], "and jour.jd_employeeid in (7)");
    // The last-evaluated statement joins the tax years to keep employee 7's periods, and asks only
    // for evaluated wage periods before 5.
    EXPECT_EQ(s[7][1], "TBL_TAX_YEARS b on a.TP_TAX_YEAR = b.TY_ID and b.TY_EMPLOYEE = 7");
    EXPECT_EQ(s[7][2], "and a.TP_IS_EVALUATED = \"T\" and a.TP_WAGE_PERIOD < 5");
    EXPECT_EQ(s[8][9], "where ((jour.jd_period = 4) or (1=0))");  // the last evaluated period
    EXPECT_EQ(s[8][11], "and jour.jd_employeeid = 7");

    // An employee id list that is not a list of integers never reaches SQL.
    journal->EmployeeIds = "7) or (1=1";
    EXPECT_THROW(journal->OpenCumulative(5), rtl::EConvertError);
}

TEST_F(JournalTest, WithoutAnEarlierEvaluatedPeriodTheOtherRubricsKeepZero)
{
    // With no evaluated period before 5, the previous statement asks for period 0. With no rows,
    // Overwerk keeps the "0.00" of its head row.
    journal->LastEvaluated.clear();
    journal->Previous.clear();
    journal->BuildIn(tree.Get(), 5, 7);
    EXPECT_EQ(journal->Statements[8][9], "where ((jour.jd_period = 0) or (1=0))");
    EXPECT_EQ(Text(tree.Get(), "Periods.Pred.Journal.Brutoloon.Overwerk.Debet"), "0.00");
}

TEST_F(JournalTest, NoGroupsGiveAnEmptyTotalAndNoPredecessorNoJournal)
{
    // With no group rows, Total is still created, with empty text.
    journal->Groups.clear();
    journal->BuildIn(tree.Get(), 5, 7);
    EXPECT_EQ(Text(tree.Get(), "Periods.Pred.Journal.Total"), "");

    // A tree without "Pred": BuildIn opens no statement and adds no child.
    Owned<TkelExpressionTree> first(rtl::New<TkelExpressionTree>("Periods"));
    rtl::ItemRef<TCannedJournal> unused(new TCannedJournal());
    unused->BuildIn(first.Get(), 1, 7);
    EXPECT_TRUE(unused->Statements.empty());
    EXPECT_EQ(first->GetNumChildren(), 0);
}

TEST_F(JournalTest, AGroupWhoseNodesCannotBeAddedIsReported)
{
    // The dot makes the node name invalid; the error names the group with its blanks removed.
    journal->NodeRows["1"] = {Node("Sal.aris", 11)};  // no valid node name
    try {
        journal->BuildIn(tree.Get(), 5, 7);
        FAIL();
    } catch (const EJournalExpressionException& E) {
        EXPECT_STREQ(E.what(), "Error creating cumulative journalnode Brutoloon");
    }
}

TEST(JournalRounding, RoundTo2RoundsHalfUp)
{
    // 2.675 has no exact double and is stored just below it, yet RoundTo2 gives 2.68. Negatives
    // round the same distance away from zero, and 1.004 goes down to 1.0.
    EXPECT_DOUBLE_EQ(RoundTo2(2.675), 2.68);
    EXPECT_DOUBLE_EQ(RoundTo2(-2.675), -2.68);
    EXPECT_DOUBLE_EQ(RoundTo2(1.004), 1.0);
}

}  // namespace
