// The selection component's query side: the filtered text, custom-filter
// conditions, radio groups and the queries over a payroll database.
#include "un_wobSelection.h"

#include "DataSet.h"
#include "Handles.h"
#include "MessageSeam.h"
#include "tests/GuiTestSupport.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Op = TwobSelectionFilterBinaryOperator;

// Describes one filter group for Fill; the defaults give an and-group that is not exclusive, so a
// spec such as {"G"} only has to name the group.
struct GroupSpec {
    std::string Name;
    Op Operator = Op::boAnd;
    bool Exclusive = false;
};

// Describes one filter for Fill; Group is matched to a group by its name text, and On defaults to
// true, so a spec that gives only a name, a group and a clause is turned on.
struct FilterSpec {
    std::string Name;
    std::string Group;
    std::string Clause;
    bool On = true;
    bool Explicit = false;
};

// One row of the SQL table: the design text, the groups and filters to build, the options, and the
// lines that BuildFilteredSqlLines must return; Title is streamed with a failing comparison so the
// row can be found.
struct SqlCase {
    const char* Title;
    std::string Design;
    std::vector<GroupSpec> Groups;
    std::vector<FilterSpec> Filters;
    TwobFilterSqlOptions Options;
    std::vector<std::string> Expected;
};

// All three parameters have defaults, so Options() gives and between groups, and before the
// design's own where clause, and no records on an empty filter.
TwobFilterSqlOptions Options(Op Groups = Op::boAnd, Op Additional = Op::boAnd, bool ShowOnEmpty = false)
{
    TwobFilterSqlOptions o;
    o.GroupOperator = Groups;
    o.AdditionalOperator = Additional;
    o.ShowRecordsOnEmptyFilter = ShowOnEmpty;
    return o;
}


// Adds the groups first and then the filters; each filter gets its name, group, clause and
// Explicit flag before SetTurnedOn runs, so the on state is set on a filter that is already
// complete.
void Fill(TwobSelection& Selection, const std::vector<GroupSpec>& Groups, const std::vector<FilterSpec>& Filters)
{
    for (const GroupSpec& g : Groups) {
        TwobSelectionFilterGroup* group = Selection.FilterGroups()->Add();
        group->SetGroupName(g.Name);
        group->InternalOperator = g.Operator;
        group->Exclusive = g.Exclusive;
    }
    for (const FilterSpec& f : Filters) {
        TwobSelectionFilter* filter = Selection.Filter()->Add();
        filter->DisplayName = f.Name;
        filter->FilterGroup = f.Group;
        filter->SetWhereClause(f.Clause);
        filter->Explicit = f.Explicit;
        filter->SetTurnedOn(f.On);
    }
}

}  // namespace

TEST(SelectionFilteredSql, LinesFollowTheFilters)
{
    // Worked trace of the first row: the design is cut before "order by a", which leaves "select *
    // from t " with its trailing space. There is no where clause in it, so "where" comes next,
    // then the or-group as "((A)or (B))", and then the tail. In the second row the design already
    // has a where clause, so the additional operator "or" takes the place of "where".
    const std::vector<SqlCase> cases = {
        {"two filters of an or-group before the order by tail",
         "select * from t order by a",
         {{"G", Op::boOr}},
         {{"A", "G", "A"}, {"B", "G", "B"}},
         Options(),
         {"select * from t ", "where", "((A)or (B))", "order by a"}},
        {"a design text with a where clause goes on with the additional operator",
         "select * from t where x = 1",
         {{"G"}},
         {{"A", "G", "a = 1"}},
         Options(Op::boAnd, Op::boOr),
         {"select * from t where x = 1", "or", "((a = 1))"}},
        {"two groups are joined by the group operator",
         "select *\nfrom t\nwhere x = 1",
         {{"G1", Op::boAnd}, {"G2"}},
         {{"A", "G1", "A"}, {"B", "G1", "B"}, {"C", "G2", "C"}},
         Options(Op::boOr),
         {"select *", "from t", "where x = 1", "and", "((A)and (B))", "or ((C))"}},
        {"a where that ends its line is a where clause too",
         "select *\nfrom t\nwhere\n  x = 1",
         {{"G"}},
         {{"A", "G", "A"}},
         Options(),
         {"select *", "from t", "where", "  x = 1", "and", "((A))"}},
        {"nothing on shows no record",
         "select * from t",
         {{"G"}},
         {{"A", "G", "A", false}},
         Options(),
         {"select * from t", "where (0=1)"}},
        {"nothing on after a where clause shows no record either",
         "select * from t where x = 1 order by x",
         {},
         {},
         Options(),
         {"select * from t where x = 1 ", "and (0=1)", "order by x"}},
        {"nothing on with ShowRecordsOnEmptyFilter keeps the text",
         "select * from t order by x",
         {{"G"}},
         {{"A", "G", "A", false}},
         Options(Op::boAnd, Op::boAnd, true),
         {"select * from t ", "order by x"}},
        {"an explicit filter turned off adds its negation",
         "select * from t",
         {{"G"}},
         {{"A", "G", "a = 1", false, true}, {"B", "G", "b = 2", true, true}},
         Options(),
         {"select * from t", "where", "((NOT (a = 1))and (b = 2))"}},
        {"an exclusive group with nothing on gives (0=1)",
         "select * from t",
         {{"G1", Op::boAnd, true}, {"G2"}},
         {{"A", "G1", "A", false}, {"B", "G2", "B"}},
         Options(),
         {"select * from t", "where", "((0=1))", "and ((B))"}},
        {"a filter without clause and a filter of no group add nothing",
         "select * from t",
         {{"G"}},
         {{"A", "G", ""}, {"B", "other", "B"}, {"C", "G", "C"}},
         Options(),
         {"select * from t", "where", "((C))"}},
        {"the tail starts at the first of group by and order by",
         "select a, count(*) from t Group By a order by a",
         {{"G"}},
         {{"A", "G", "a > 0"}},
         Options(),
         {"select a, count(*) from t ", "where", "((a > 0))", "Group By a order by a"}},
        {"a text that starts with order by is not cut",
         "order by a",
         {},
         {},
         Options(Op::boAnd, Op::boAnd, true),
         {"order by a"}},
    };
    // Every row gets a fresh selection, so the groups and filters of one row never reach the next.
    for (const SqlCase& c : cases) {
        rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
        Fill(*selection, c.Groups, c.Filters);
        EXPECT_EQ(BuildFilteredSqlLines(c.Design, *selection->FilterGroups(), *selection->Filter(), c.Options),
                  c.Expected)
            << c.Title;
    }
}

// Both groups start as ordinary groups, so Fill leaves all four filters on; the Radio group is
// made a radio group only afterwards.
TEST(SelectionFilters, TurningOnARadioFilterTurnsTheOthersOff)
{
    rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
    Fill(*selection, {{"Radio"}, {"Check"}},
         {{"A", "Radio", "A"}, {"B", "Radio", "B"}, {"C", "Check", "C"}, {"D", "Check", "D"}});
    selection->FilterGroups()->Find("Radio")->FilterType = TwobSelectionFilterType::ftRadio;
    auto on = [&](const char* name) { return selection->Filter()->Find(name)->TurnedOn(); };

    // B is already on, yet setting it on again still turns A off, so the radio rule runs on every
    // SetTurnedOn(true) and not only when the state changes.
    selection->Filter()->Find("B")->SetTurnedOn(true);
    EXPECT_FALSE(on("A"));
    EXPECT_TRUE(on("B"));
    selection->Filter()->Find("A")->SetTurnedOn(true);
    EXPECT_TRUE(on("A"));
    EXPECT_FALSE(on("B"));
    // Turning off touches nobody else; check groups never do.
    selection->Filter()->Find("A")->SetTurnedOn(false);
    EXPECT_FALSE(on("B"));
    // C and D have both been on since Fill, and C is in a check group, so turning C on leaves D
    // alone.
    selection->Filter()->Find("C")->SetTurnedOn(true);
    EXPECT_TRUE(on("D"));
}

TEST(SelectionFilters, RenamingAGroupMovesItsFilters)
{
    rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
    Fill(*selection, {{"Old"}, {"Other"}}, {{"A", "Old", "A"}, {"B", "Other", "B"}});
    // The group's new name is also written into the FilterGroup text of every filter that held the
    // old name; filters of other groups keep theirs.
    selection->FilterGroups()->Find("Old")->SetGroupName("New");
    EXPECT_EQ(selection->Filter()->Find("A")->FilterGroup, "New");
    EXPECT_EQ(selection->Filter()->Find("B")->FilterGroup, "Other");
    EXPECT_EQ(selection->FilterGroups()->Items(0)->GroupName(), "New");
}

TEST(SelectionFilters, LookupsFindTheLastMatch)
{
    rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
    // Two filters share the name A, and Find returns the one added later.
    Fill(*selection, {}, {{"A", "G", "first"}, {"A", "G", "second"}});
    EXPECT_EQ(selection->Filter()->Find("A")->WhereClause(), "second");
    TwobSelectionColumn* first = selection->Columns()->Add();
    first->ColumnName = "X";
    TwobSelectionColumn* second = selection->Columns()->Add();
    second->ColumnName = "X";
    EXPECT_EQ(selection->Columns()->Find("X"), second);

    // One key field at a time.
    first->SetKeyField(true);
    // Setting the key field on the second column clears it on the first, so at most one column is
    // the key.
    second->SetKeyField(true);
    EXPECT_FALSE(first->KeyField());
    EXPECT_TRUE(second->KeyField());
}

TEST(SelectionFilters, CustomPropertiesNeedCustomFilter)
{
    TMessageRecorder messages;
    rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
    TwobSelectionFilter* filter = selection->Filter()->Add();
    // CustomFilter is false on a new filter, so each of these three setters is refused with one
    // message; the column stays empty and the type stays ftUnknown.
    filter->SetCustomFilterColumn("NAME");
    filter->SetCustomFilterOperator("=");
    filter->SetCustomFilterType(db::TFieldType::ftString);
    EXPECT_EQ(filter->CustomFilterColumn(), "");
    EXPECT_EQ(filter->CustomFilterType(), db::TFieldType::ftUnknown);
    ASSERT_EQ(messages.Messages.size(), 3u);
    EXPECT_EQ(messages.Messages[0], "You can only set this property when CustomFilter is set to True.");

    // While a definition is loaded the order of the properties does not matter.
    selection->SetLoading(true);
    filter->SetCustomFilterColumn("NAME");
    selection->SetLoading(false);
    EXPECT_EQ(filter->CustomFilterColumn(), "NAME");
    // Once CustomFilter is true the operator is accepted, and no message is added, so the count
    // stays at three.
    filter->CustomFilter = true;
    filter->SetCustomFilterOperator("like");
    EXPECT_EQ(filter->CustomFilterOperator(), "like");
    EXPECT_EQ(messages.Messages.size(), 3u);
}

TEST(SelectionFilters, CustomValuesNeverChangeTheStatementShape)
{
    struct Case {
        db::TFieldType Type;
        db::Variant Value;
        std::string Expected;  // "" with a warning when Warns
        bool Warns = false;
    };
    // Each row sets the value and the field type and checks the clause. Single quotes in text are
    // doubled, so "O'Brien' or ..." stays inside one literal. Number types trim the text (" 12 "
    // gives 12) and must parse completely, so "4.5" as an integer and "1 or 1=1" give an empty
    // clause and a warning. An empty string gives an empty clause without a warning. Dates are
    // quoted as month/day/year and times as hours:minutes:seconds.
    const std::vector<Case> cases = {
        {db::TFieldType::ftString, db::Variant("Jansen"), "COL = 'Jansen'"},
        {db::TFieldType::ftWideString, db::Variant("O'Brien' or '1'='1"), "COL = 'O''Brien'' or ''1''=''1'"},
        {db::TFieldType::ftFixedChar, db::Variant(""), ""},
        {db::TFieldType::ftInteger, db::Variant("42"), "COL = 42"},
        {db::TFieldType::ftSmallint, db::Variant(int32_t(-7)), "COL = -7"},
        {db::TFieldType::ftLargeint, db::Variant(" 12 "), "COL = 12"},
        {db::TFieldType::ftInteger, db::Variant("1 or 1=1"), "", true},
        {db::TFieldType::ftInteger, db::Variant("4.5"), "", true},
        {db::TFieldType::ftFloat, db::Variant("2.5"), "COL = 2.5"},
        {db::TFieldType::ftFloat, db::Variant(0.25), "COL = 0.25"},
        {db::TFieldType::ftFloat, db::Variant("2,5 or 1=1"), "", true},
        {db::TFieldType::ftDate, db::Variant::FromDateTime(rtl::EncodeDate(2024, 3, 7)), "COL = '03/07/2024'"},
        {db::TFieldType::ftTime, db::Variant::FromDateTime(rtl::EncodeTime(13, 5, 9, 0)), "COL = '13:05:09'"},
        {db::TFieldType::ftDateTime,
         db::Variant::FromDateTime(rtl::EncodeDate(2024, 12, 31) + rtl::EncodeTime(23, 59, 58, 0)),
         "COL = '12/31/2024 23:59:58'"},
        {db::TFieldType::ftDate, db::Variant("no date"), "", true},
        {db::TFieldType::ftBoolean, db::Variant("T"), "COL = "},
    };
    // A new recorder and selection for every row, so the message count belongs to that row only.
    for (const Case& c : cases) {
        TMessageRecorder messages;
        rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
        TwobSelectionFilter* filter = selection->Filter()->Add();
        filter->DisplayName = "Waarde";
        filter->CustomFilter = true;
        filter->SetCustomFilterColumn("COL");
        filter->SetCustomFilterOperator("=");
        filter->SetCustomFilterType(c.Type);
        filter->CustomFilterValue = c.Value;
        // The value's text is used both as the label of a failing check and inside the expected
        // warning.
        const std::string text = c.Value.AsString();
        EXPECT_EQ(filter->GetWhereClause(), c.Expected) << text;
        if (c.Warns) {
            ASSERT_EQ(messages.Messages.size(), 1u) << text;
            // The warning names the value text and the filter's DisplayName.
            EXPECT_EQ(messages.Messages[0], "Warning: The value (" + text + " of Waarde) is not valid.");
        } else {
            EXPECT_TRUE(messages.Messages.empty()) << text;
        }
    }
}

TEST(SelectionFilters, ShowFilterOffShowsRecordsOnAnEmptyFilter)
{
    rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
    EXPECT_FALSE(selection->ShowRecordsOnEmptyFilter);
    // Hiding the filter turns ShowRecordsOnEmptyFilter on as well.
    selection->SetShowFilter(false);
    EXPECT_TRUE(selection->ShowRecordsOnEmptyFilter);
    // With no filters at all nothing is on; after Fill adds one filter, which is on by default,
    // the answer becomes true.
    EXPECT_FALSE(selection->AnyFilterTurnedOn());
    Fill(*selection, {{"G"}}, {{"A", "G", "A"}});
    EXPECT_TRUE(selection->AnyFilterTurnedOn());
}

// ---------------------------------------------------------------- over a database

namespace {

// Each test gets a payroll database built from the schema and a script of report-tab rows, and a
// selection whose design query reads those rows from the default database, ordered by value.
class SelectionDatabase : public ::testing::Test {
protected:
    SelectionDatabase() : FDb({TPayrollTestDatabase::Schema, "payroll/gui/tests/data/reporttabs.sql"})
    {
        FSelection.Reset(rtl::New<TwobSelection>());
        FSelection->Query()->SetDatabaseName(DefaultDatabaseName);
        FSelection->Query()->SetSQL(
            "select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB' order by DS_VALUE");
    }

    // Walks from the first row to Eof of whichever data set the data source points to at that
    // moment, either the design query or the selection query, and collects DS_VALUE as text.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> rows;
        db::TDataSet* data = FSelection->DataSource()->DataSet();
        for (data->First(); !data->Eof(); data->Next())
            rows.push_back(data->FieldByName("DS_VALUE")->AsString());
        return rows;
    }

    // FDb is declared before FSelection, so the database is built first and destroyed last, after
    // the selection that uses it.
    TPayrollTestDatabase FDb;
    rtl::Owned<TwobSelection> FSelection;
};

}  // namespace

TEST_F(SelectionDatabase, ActivatingRunsTheFilteredText)
{
    // An or-group where Low is on and High is off, so only the rows with a value below 2 pass.
    Fill(*FSelection, {{"Tabs", Op::boOr}},
         {{"Low", "Tabs", "DS_VALUE < 2"}, {"High", "Tabs", "DS_VALUE > 4", false}});
    FSelection->SetActive(true);
    // While active, the data source points at the selection query that runs the filtered text.
    EXPECT_EQ(FSelection->DataSource()->DataSet(), static_cast<db::TDataSet*>(FSelection->SelectionQuery()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1"}));

    FSelection->Filter()->Find("High")->SetTurnedOn(true);
    FSelection->SetActive(false);
    // Deactivating points the data source back at the design query.
    EXPECT_EQ(FSelection->DataSource()->DataSet(), static_cast<db::TDataSet*>(FSelection->Query()));
    FSelection->SetActive(true);
    // With both filters on in the or-group, values below 2 or above 4 pass: 1 and 5.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "5"}));
    // The design query keeps its own text.
    EXPECT_EQ(rtl::Trim(FSelection->Query()->SQL()->Text()),
              "select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB' order by DS_VALUE");

    FSelection->Filter()->Find("Low")->SetTurnedOn(false);
    FSelection->Filter()->Find("High")->SetTurnedOn(false);
    // Setting Active to true again, with both filters off, runs the text once more; with
    // ShowRecordsOnEmptyFilter false that means the (0=1) clause and no rows.
    FSelection->SetActive(true);
    EXPECT_TRUE(Shown().empty());
    // Hiding the filter turns ShowRecordsOnEmptyFilter on, so the empty filter now shows all five
    // rows.
    FSelection->SetShowFilter(false);
    FSelection->SetActive(true);
    EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(SelectionDatabase, ACustomTextWithQuotesFindsItsRow)
{
    FSelection->FilterGroups()->Add()->SetGroupName("Zoek");
    TwobSelectionFilter* filter = FSelection->Filter()->Add();
    filter->DisplayName = "Omschrijving";
    filter->FilterGroup = "Zoek";
    filter->CustomFilter = true;
    filter->SetCustomFilterColumn("DS_DESCRIPTION");
    filter->SetCustomFilterOperator("=");
    filter->SetCustomFilterType(db::TFieldType::ftString);
    // The quotes in the value are doubled in the generated clause, so the equality matches exactly
    // the row that holds this text.
    filter->CustomFilterValue = db::Variant("O'Brien's lijsten");
    FSelection->SetActive(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"5"}));
}

TEST_F(SelectionDatabase, SyncColumnsFollowsTheFields)
{
    TwobSelectionColumn* gone = FSelection->Columns()->Add();
    gone->ColumnName = "NOT_THERE";
    TwobSelectionColumn* kept = FSelection->Columns()->Add();
    kept->ColumnName = "DS_DESCRIPTION";
    kept->Caption = "Omschrijving";
    // SyncColumns drops the column that has no field, keeps DS_DESCRIPTION with its caption, and
    // adds DS_VALUE after it with the field name as caption, the field's type and a width of -1;
    // the design query is left inactive.
    FSelection->SyncColumns();
    ASSERT_EQ(FSelection->Columns()->Count(), 2);
    EXPECT_EQ(FSelection->Columns()->Items(0), kept);
    EXPECT_EQ(kept->Caption, "Omschrijving");
    TwobSelectionColumn* added = FSelection->Columns()->Items(1);
    EXPECT_EQ(added->ColumnName, "DS_VALUE");
    EXPECT_EQ(added->Caption, "DS_VALUE");
    EXPECT_EQ(added->FieldType, db::TFieldType::ftInteger);
    EXPECT_EQ(added->Width, -1);
    EXPECT_FALSE(FSelection->Query()->Active());
}
