// The reader protocol against payroll databases made by the tests.
#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelObjectRegistry.h"
#include "kelSets.h"
#include "tests/PayrollTestDatabase.h"
#include "un_DataReaders.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

// The class the test readers serve. Published: ID, Name, Standard.
class TReaderTestItem : public TkelReferenceOrderedItem {
    RTL_DECLARE_CLASS(TReaderTestItem)
public:
    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    bool GetStandard() const { return FStandard; }
    void SetStandard(bool Value) { FStandard = Value; }

private:
    int32_t FID = 0;
    std::string FName;
    // True by default, so the "F" the tax reader selects is seen to turn it false.
    bool FStandard = true;
};
// The published names match the column aliases ID, Name and Standard of TTestTaxReader. This is
// how the data set reader test gets ID 9 and Standard false back.
RTL_IMPLEMENT_CLASS(TReaderTestItem, TkelReferenceOrderedItem,
    .Property("ID", &TReaderTestItem::GetID, &TReaderTestItem::SetID)
    .Property("Name", &TReaderTestItem::GetName, &TReaderTestItem::SetName)
    .Property("Standard", &TReaderTestItem::GetStandard, &TReaderTestItem::SetStandard))

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Income taxes by their keys.
class TTestTaxReader : public TRelationalDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override
    {
        // SerializationId and SerializationName give each row its object identity. IT_ID 7, for
        // example, becomes the name "IncomeTax7" that ReadObject looks up.
        TReaderRun run(TReaderTestItem::StaticClass());
        run.Add("select");
        run.Add("  IT_ID as SerializationId,");
        run.Add("  \"IncomeTax\" || IT_ID as SerializationName,");
        run.Add("  IT_ID as ID,");
        run.Add("  IT_NAME as Name,");
        run.Add("  \"F\" as Standard");
        run.Add("from TBL_INCOME_TAXES");
        // As the tests show, an empty Ids keeps all three taxes, and a text such as "7) or (1=1"
        // throws EConvertError before any query runs.
        run.AddIdFilter("where (IT_ID in (%s))", Ids);
        // Sorting by the first column returns "12,7" as 7 and then 12.
        run.Add("order by 1");
        run.Select();
        return run.Finish();
    }
};

// The template periods of employees, followed by one row per template, all
// renumbered.
class TTestTemplatePeriodReader : public TEmployeeDataDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override
    {
        // Two selects are appended into one data set. Only fields that the first select made, and
        // that later rows match by name and type, receive values.
        TReaderRun run(TReaderTestItem::StaticClass());
        run.Add("select");
        run.Add("  -1 as SerializationId,");
        run.Add("  \"x\" as SerializationName,");
        run.Add("  WPT_ID as ID,");
        run.Add("  WPT_REL_ID as Employee,");
        run.Add("  WPT_DATUM_START_TEMPLATE as StartDate");
        run.Add("from TBL_WERKNEMER_PREMIE_TEMPLATE");
        // With "100,102" the filter keeps rows 20 and 22; with an empty list it keeps all three
        // periods.
        run.AddEmployeeFilter("where", "WPT_REL_ID", EmployeeIds);
        run.Add("order by WPT_ID");
        run.Select();
        run.Add("select");
        run.Add("  -1 as serializationid,");  // the same name in other letters: copied
        run.Add("  \"y\" as SerializationName,");
        run.Add("  BPT_ID as ID,");
        run.Add("  BPT_OMSCHRIJVING as Employee,");  // a text, not an integer: not copied
        run.Add("  BPT_OMSCHRIJVING as Extra");       // no such field: not copied
        run.Add("from TBL_BEREKENING_PREMIES_TEMPLATE");
        run.Add("order by BPT_ID");
        run.Select();
        // Overwrites the identity columns of every row in append order: 1 with "TemplatePeriod1",
        // 2 with "TemplatePeriod2" and so on.
        run.Renumber("TemplatePeriod", false);
        return run.Finish();
    }
};

// Joins each row's fields with "|" and shows null as "null". The walk leaves the cursor at Eof, so
// a caller that reads a field afterwards must call First again.
std::vector<std::string> Records(db::TDataSet* DataSet, std::initializer_list<const char*> Fields)
{
    std::vector<std::string> rows;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        std::string row;
        for (const char* field : Fields)
            row += (row.empty() ? "" : "|") + (DataSet->FieldByName(field)->IsNull()
                                                   ? std::string("null")
                                                   : DataSet->FieldByName(field)->AsString());
        rows.push_back(row);
    }
    return rows;
}

// Each test gets a new test database holding income taxes 7, 9 and 12, premium template 1, and
// template periods 20, 21 and 22 for employees 100, 101 and 102.
class DataReaders : public ::testing::Test {
protected:
    DataReaders()
    {
        FDatabase.RunSql(
            "insert into TBL_INCOME_TAXES (IT_ID, IT_NAME) values (7, 'AOW');"
            "insert into TBL_INCOME_TAXES (IT_ID, IT_NAME) values (9, 'Caf\xE9');"
            "insert into TBL_INCOME_TAXES (IT_ID, IT_NAME) values (12, 'WW');"
            "insert into TBL_BEREKENING_PREMIES_TEMPLATE (BPT_ID, BPT_OMSCHRIJVING) values (1, 'Standaard');"
            "insert into TBL_WERKNEMER_PREMIE_TEMPLATE values (20, 100, 1, '01/01/2013', null);"
            "insert into TBL_WERKNEMER_PREMIE_TEMPLATE values (21, 101, 1, '02/01/2013', null);"
            "insert into TBL_WERKNEMER_PREMIE_TEMPLATE values (22, 102, 1, '03/01/2013', null);");
    }

    TPayrollTestDatabase FDatabase;
};

// ---------------------------------------------------------------- texts

TEST(DataReaderTexts, QuotedDatesAndTheOverlapCondition)
{
    rtl::TFormatSettings saved = rtl::FormatSettings;
    // A '-' separator shows that QuotedSQLDate ignores the global settings and always writes
    // month/day/year with slashes.
    rtl::FormatSettings.DateSeparator = '-';
    EXPECT_EQ(QuotedSQLDate(rtl::EncodeDate(2013, 2, 1)), "\"02/01/2013\"");
    // 12/30/1899 is the date that the overlap condition treats as an open end, alongside null.
    EXPECT_EQ(QuotedSQLDate(rtl::EncodeDate(1899, 12, 30)), "\"12/30/1899\"");
    EXPECT_EQ(PeriodOverlapConditionByDates("S", "E", rtl::EncodeDate(2013, 2, 1), rtl::EncodeDate(2013, 2, 28)),
              "(((S <= \"02/28/2013\") and  (S >= \"02/01/2013\") and (E >= \"02/28/2013\")) or "
              "((S <= \"02/28/2013\") and (E >= \"02/01/2013\") and (E <= \"02/28/2013\")) or "
              "((S >= \"02/01/2013\") and  (S <= \"02/28/2013\") and (E >= \"02/01/2013\") and "
              "(E <= \"02/28/2013\")) or "
              "((S <= \"02/28/2013\") and ((E=\"12/30/1899\") or (E is null))) or "
              "((S < \"02/01/2013\") and  (E> \"02/28/2013\")))");
    // Restores the global settings so later tests see the original separator.
    rtl::FormatSettings = saved;
}

TEST(DataReaderTexts, IdListsReachSqlOnlyAsIntegers)
{
    EXPECT_EQ(CheckedIdList("12,15,31"), "12,15,31");
    // Spaces around ids are dropped, and a minus sign is kept. Empty elements, fractions, letters
    // and any other SQL text throw EConvertError.
    EXPECT_EQ(CheckedIdList(" 12 , 15"), "12,15");
    EXPECT_EQ(CheckedIdList("-3"), "-3");
    for (const char* bad : {"1) or (1=1", "12,,15", "7;delete from TBL_INCOME_TAXES", "12a", "1.5", ","})
        EXPECT_THROW(CheckedIdList(bad), rtl::EConvertError) << bad;
}

// ---------------------------------------------------------------- readers

TEST_F(DataReaders, RelationalReaderFiltersByCheckedIds)
{
    TTestTaxReader reader;
    Owned<TkelClassReaderDataSetItem> all(reader.Read(""));
    EXPECT_EQ(all->GetName(), "TReaderTestItem");
    EXPECT_EQ(all->DataSet()->Name(), "TReaderTestItem");
    // The item reports that it owns its data set, and both carry the class name.
    EXPECT_TRUE(all->OwnsDataSet());
    EXPECT_EQ(Records(all->DataSet(), {"SerializationId", "SerializationName", "ID", "Name", "Standard"}),
              (std::vector<std::string>{"7|IncomeTax7|7|AOW|F", "9|IncomeTax9|9|Caf\xE9|F", "12|IncomeTax12|12|WW|F"}));
    Owned<TkelClassReaderDataSetItem> two(reader.Read("12,7"));
    EXPECT_EQ(Records(two->DataSet(), {"ID"}), (std::vector<std::string>{"7", "12"}));
    // The bad list is rejected by the id check, so no statement with it is run.
    EXPECT_THROW(reader.Read("7) or (1=1"), rtl::EConvertError);
}

TEST_F(DataReaders, TheDataSetReaderMakesObjectsOfAReadersItem)
{
    // The registration lets the data set reader make TReaderTestItem objects by class name. The
    // inner block makes every owned object go before the class is unregistered.
    GetClassRegistry()->RegisterClass(TReaderTestItem::StaticClass());
    {
        Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
        sets->Add(TTestTaxReader().Read("9,12"));
        Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
        Owned<TReaderTestItem> cafe(rtl::As<TReaderTestItem>(reader->ReadObject("IncomeTax9")));
        ASSERT_TRUE(cafe);
        EXPECT_EQ(cafe->GetID(), 9);
        EXPECT_EQ(cafe->GetName(), "Caf\xE9");
        EXPECT_FALSE(cafe->GetStandard());  // "F"
        // IncomeTax7 was not among the ids "9,12" that were read, so there is no object for it.
        EXPECT_EQ(reader->ReadObject("IncomeTax7"), nullptr);  // not read
    }
    GetClassRegistry()->UnregisterClass(TReaderTestItem::StaticClass());
}

TEST_F(DataReaders, EmployeeReaderAppendsLaterSelectsAndRenumbers)
{
    TTestTemplatePeriodReader reader;
    // The ids "100,102" give rows 20 and 22 from the first select, plus template 1 from the
    // second. Template 1's Employee is null because its text is not copied into the integer field.
    Owned<TkelClassReaderDataSetItem> item(reader.Read("100,102"));
    EXPECT_EQ(Records(item->DataSet(), {"SerializationId", "SerializationName", "ID", "Employee"}),
              (std::vector<std::string>{"1|TemplatePeriod1|20|100", "2|TemplatePeriod2|22|102",
                                        "3|TemplatePeriod3|1|null"}));
    // Extra was not made by the first select, so the second one adds no field.
    EXPECT_EQ(item->DataSet()->FindField("Extra"), nullptr);
    // Records left the cursor at the end.
    item->DataSet()->First();
    EXPECT_EQ(item->DataSet()->FieldByName("StartDate")->AsDateTime(), rtl::EncodeDate(2013, 1, 1));
    Owned<TkelClassReaderDataSetItem> everyone(reader.Read(""));
    // All three employee periods plus the one template row make 4 records.
    EXPECT_EQ(everyone->DataSet()->RecordCount(), 4);
}

// Ids from First to Last, inclusive and comma-separated. For example, (1, 3) gives "1,2,3", and
// Last below First gives an empty text.
std::string IdText(int First, int Last)
{
    std::string ids;
    for (int i = First; i <= Last; ++i)
        ids += (i > First ? "," : "") + std::to_string(i);
    return ids;
}

// The list number of a condition that selects from the table of id lists;
// -1 for any other condition.
int ListNumber(const std::string& Condition)
{
    const std::string head = " in (select ID from TMP_ID_LISTS where LIST_ID = ";
    const size_t at = Condition.find(head);
    // stoi stops at the first non-digit, so the "))" after the number is ignored.
    return at == std::string::npos ? -1 : std::stoi(Condition.substr(at + head.size()));
}

// A run of 3,000 employees keeps a short statement: the ids go into the
// table of id lists, and the rows are those of the ids.
TEST_F(DataReaders, ThreeThousandEmployeesGoInOneListOfTheTable)
{
    const std::string ids = IdText(1, 3000);
    {
        TReaderRun run(TReaderTestItem::StaticClass());
        run.Add("select WPT_ID as SerializationId from TBL_WERKNEMER_PREMIE_TEMPLATE");
        // Inside a TReaderRun, 3000 ids exceed the literal limit, so they are written to
        // TMP_ID_LISTS and the statement stays under 200 characters.
        run.AddEmployeeFilter("where", "WPT_REL_ID", ids);
        std::string text = run.Query()->SQL()->Text();
        EXPECT_LT(text.size(), 200u) << text;
        EXPECT_NE(text.find("(WPT_REL_ID in (select ID from TMP_ID_LISTS where LIST_ID = "), std::string::npos)
            << text;
        EXPECT_EQ(FDatabase.Rows("select count(*) from TMP_ID_LISTS"), std::vector<std::string>{"3000"});
        run.Select();  // the database takes it
        Owned<TkelClassReaderDataSetItem> item(run.Finish());
        // Of the ids 1 to 3000, only employees 100, 101 and 102 have periods, which gives rows 20,
        // 21 and 22.
        EXPECT_EQ(item->DataSet()->RecordCount(), 3);
    }
    // With the run gone, its list rows are gone too.
    EXPECT_EQ(FDatabase.Rows("select count(*) from TMP_ID_LISTS"), std::vector<std::string>{"0"});
    // Outside a read the ids stay literal, 1499 per "in" list.
    std::string text = IdListCondition("WPT_REL_ID", ids);
    size_t lists = 0;
    for (size_t at = text.find("WPT_REL_ID in ("); at != std::string::npos; at = text.find("WPT_REL_ID in (", at + 1))
        ++lists;
    EXPECT_EQ(lists, 3u);
    EXPECT_NE(text.find(",1499) or WPT_REL_ID in (1500,"), std::string::npos);
    EXPECT_NE(text.find(",2998) or WPT_REL_ID in (2999,3000))"), std::string::npos);
}

// Which lists go into the table: more ids than the limit, inside a scope.
TEST_F(DataReaders, OnlyLongListsInAReadGoIntoTheTable)
{
    struct Case {
        int count;
        bool scoped;
        bool table;
    } const cases[] = {
        {1, true, false},    {50, true, false},    {51, true, true},
        {51, false, false},  {3000, false, false}, {3000, true, true},
    };
    // The table is used only when there are more than 50 ids and a scope is open. That is why 51
    // ids go to the table in a scope but stay literal without one.
    EXPECT_EQ(IdListLiteralLimit(), 50);
    for (const Case& c : cases) {
        const std::string ids = IdText(1, c.count);
        // The scope lives for one loop pass, so each case's list rows are removed before the next
        // case.
        std::optional<TIdListScope> scope;
        if (c.scoped)
            scope.emplace();
        const std::string condition = IdListCondition("rel.REL_ID", ids);
        if (c.table)
            EXPECT_EQ(condition, "(rel.REL_ID in (select ID from TMP_ID_LISTS where LIST_ID = " +
                                     std::to_string(ListNumber(condition)) + "))")
                << c.count;
        else
            EXPECT_EQ(condition, AlgInListCondition(1499, "rel.REL_ID", ids, false, false)) << c.count;
    }
    // An empty list gives an always-true condition, so an empty filter selects every row.
    EXPECT_EQ(IdListCondition("rel.REL_ID", ""), " 1 = 1 ");
    const TIdListScope scope;
    // A bad id is still rejected when the list would go to the table.
    EXPECT_THROW(IdListCondition("rel.REL_ID", IdText(1, 200) + ",x"), rtl::EConvertError);
    // A column text carrying extra SQL throws db::EDatabaseError.
    EXPECT_THROW(IdListCondition("rel.REL_ID) or (1=1", IdText(1, 200)), db::EDatabaseError);
    // Neither failure leaves rows behind in the table.
    EXPECT_EQ(FDatabase.Rows("select count(*) from TMP_ID_LISTS"), std::vector<std::string>{"0"});
}

// Lists of one read: each id text once, each list its own number, a nested
// scope's end keeps the outer lists, and the outermost end leaves no rows.
TEST_F(DataReaders, ListsOfOneReadKeepApartAndGoAtItsEnd)
{
    const std::string first = IdText(1, 150);
    // 200 distinct ids plus two repeats, stored as 200 rows.
    const std::string second = IdText(1001, 1200) + ",1001,1002";  // ids twice are written once
    // Returns "count|min|max" of one list's rows.
    auto rowsOf = [this](int List) {
        return FDatabase.Rows("select count(*), min(ID), max(ID) from TMP_ID_LISTS where LIST_ID = " +
                              std::to_string(List))[0];
    };
    {
        const TIdListScope read;
        const int a = ListNumber(IdListCondition("A", first));
        int b = -1;
        {
            const TIdListScope nested;
            b = ListNumber(IdListCondition("B", second));
            // The same id text reuses list a, even from a nested scope.
            EXPECT_EQ(ListNumber(IdListCondition("C", first)), a);  // the same ids: the same list
        }
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        EXPECT_NE(a, b);
        EXPECT_EQ(rowsOf(a), "150|1|150");
        EXPECT_EQ(rowsOf(b), "200|1001|1200");
        // List b survives the nested scope because the outer read is still open.
        EXPECT_EQ(ListNumber(IdListCondition("B", second)), b);  // still there after the nested scope
        // The rows of the statements that use them.
        FDatabase.RunSql("insert into TBL_WERKNEMER_PREMIE_TEMPLATE values (23, 1100, 1, '03/01/2013', null);");
        // Of 1 to 150, only employees 100, 101 and 102 have periods: rows 20, 21 and 22.
        EXPECT_EQ(FDatabase.Rows("select WPT_ID from TBL_WERKNEMER_PREMIE_TEMPLATE where " +
                                 IdListCondition("WPT_REL_ID", first) + " order by 1"),
                  (std::vector<std::string>{"20", "21", "22"}));
        EXPECT_EQ(FDatabase.Rows("select WPT_ID from TBL_WERKNEMER_PREMIE_TEMPLATE where " +
                                 IdListCondition("WPT_REL_ID", second) + " order by 1"),
                  std::vector<std::string>{"23"});
    }
    // Closing the outermost scope removes the rows of every list.
    EXPECT_EQ(FDatabase.Rows("select count(*) from TMP_ID_LISTS"), std::vector<std::string>{"0"});
    // A new read writes its lists again, under new numbers.
    const TIdListScope again;
    const int c = ListNumber(IdListCondition("A", first));
    EXPECT_GT(c, 0);
    // The test checks only that the new list is positive and holds all 150 ids again, not which
    // number it gets.
    EXPECT_EQ(rowsOf(c), "150|1|150");
}

// Another connection to the same database sees none of the lists.
TEST_F(DataReaders, AnotherConnectionSeesNoneOfTheLists)
{
    const TIdListScope read;
    IdListCondition("A", IdText(1, 300));
    Owned<TUniKvConnection> other(rtl::New<TUniKvConnection>());
    other->SetDatabase(FDatabase.Location());
    other->SetDatabaseName("OTHER_READER_DATABASE");
    other->Connect();
    Owned<TUniKvQuery> query(AlgCreateQuery("OTHER_READER_DATABASE"));
    query->SQL()->SetText("select count(*) from TMP_ID_LISTS");
    query->Open();
    // The other connection counts 0 rows, while this one counts the 300 written.
    EXPECT_EQ(query->Fields()->Fields(0)->AsInteger(), 0);
    query->Close();
    EXPECT_EQ(FDatabase.Rows("select count(*) from TMP_ID_LISTS"), std::vector<std::string>{"300"});
}

// A database without the table (not updated yet) reads with literal lists.
TEST_F(DataReaders, WithoutTheTableListsStayLiteral)
{
    // Without the table, even a scoped list of 300 ids falls back to literal lists of 1499, and
    // the run still gets its 3 rows.
    FDatabase.RunSql("drop table TMP_ID_LISTS;");
    const std::string ids = IdText(1, 300);
    const TIdListScope read;
    EXPECT_EQ(IdListCondition("WPT_REL_ID", ids), AlgInListCondition(1499, "WPT_REL_ID", ids, false, false));
    TReaderRun run(TReaderTestItem::StaticClass());
    run.Add("select WPT_ID as SerializationId from TBL_WERKNEMER_PREMIE_TEMPLATE");
    run.AddEmployeeFilter("where", "WPT_REL_ID", ids);
    run.Select();
    Owned<TkelClassReaderDataSetItem> item(run.Finish());
    EXPECT_EQ(item->DataSet()->RecordCount(), 3);
}

TEST_F(DataReaders, OverlapSemantics)
{
    FDatabase.RunSql("create table OVERLAP_ROWS (ID integer not null, S timestamp, E timestamp);");
    struct Row {
        int id;
        const char* start;
        const char* end;  // nullptr: null
        bool overlaps;
        const char* what;
    };
    // The period is 1 to 28 February 2013. Rows 11 and 12 touch only a bound and still overlap, so
    // the bounds are inclusive. Row 9, which starts after the period with an open end, does not
    // overlap.
    const Row rows[] = {
        {1, "01/01/2013", "01/31/2013", false, "before"},
        {2, "03/01/2013", "03/31/2013", false, "after"},
        {3, "02/10/2013", "02/20/2013", true, "inside"},
        {4, "01/01/2013", "03/31/2013", true, "enclosing"},
        {5, "02/15/2013", "03/15/2013", true, "starts inside, ends after"},
        {6, "01/15/2013", "02/15/2013", true, "starts before, ends inside"},
        {7, "01/01/2012", nullptr, true, "open end (null), started long before"},
        {8, "01/01/2013", "12/30/1899", true, "open end (zero date)"},
        {9, "03/01/2013", nullptr, false, "open end, starts after"},
        {10, "02/28/2013", "12/30/1899", true, "open end, starts on the last day"},
        {11, "01/01/2013", "02/01/2013", true, "ends on the first day"},
        {12, "02/28/2013", "03/31/2013", true, "starts on the last day"},
        {13, "02/01/2013", "02/28/2013", true, "the period itself"},
    };
    std::set<int> expected;
    for (const Row& row : rows) {
        FDatabase.RunSql("insert into OVERLAP_ROWS values (" + std::to_string(row.id) + ", '" + row.start + "', " +
                         (row.end ? std::string("'") + row.end + "'" : std::string("null")) + ");");
        if (row.overlaps)
            expected.insert(row.id);
    }
    // Closes the query after collecting, so the query can be opened again.
    auto ids = [](TUniKvQuery* Query) {
        std::set<int> found;
        Query->Open();
        for (; !Query->Eof(); Query->Next())
            found.insert(Query->FieldByName("ID")->AsInteger());
        Query->Close();
        return found;
    };
    rtl::TDateTime lower = rtl::EncodeDate(2013, 2, 1);
    rtl::TDateTime upper = rtl::EncodeDate(2013, 2, 28);
    Owned<TUniKvQuery> byDates(AlgCreateQuery(DefaultDatabaseName));
    byDates->SQL()->Add("select ID from OVERLAP_ROWS where");
    byDates->SQL()->Add(PeriodOverlapConditionByDates("S", "E", lower, upper));
    std::set<int> found = ids(byDates.Get());
    for (const Row& row : rows)
        EXPECT_EQ(found.count(row.id) == 1, row.overlaps) << row.what;

    // The condition over parameters selects the same rows.
    TReaderRun run(TReaderTestItem::StaticClass());
    run.Add("select ID from OVERLAP_ROWS where");
    run.Add(AlgPeriodOverlapCondition("S", "E"));
    // Supplies the period bounds for the condition over parameters. The test expects the same ids
    // as the condition with literal dates.
    run.BindPeriodBounds("S", "E", lower, upper);
    EXPECT_EQ(ids(run.Query()), expected);
}

TEST(DataReaderCopy, LaterDataSetsFillFieldsOfTheSameNameAndType)
{
    Owned<db::TMemDataSet> first(rtl::New<db::TMemDataSet>());
    first->FieldDefs()->Add("Id", db::TFieldType::ftInteger, 0, false);
    first->FieldDefs()->Add("Label", db::TFieldType::ftString, 20, false);
    first->Open();
    first->AppendRecord({db::Variant(1), db::Variant(std::string("one"))});
    Owned<db::TMemDataSet> second(rtl::New<db::TMemDataSet>());
    second->FieldDefs()->Add("ID", db::TFieldType::ftAutoInc, 0, false);
    second->FieldDefs()->Add("label", db::TFieldType::ftInteger, 0, false);
    second->Open();
    second->Append();
    second->FieldByName("ID")->SetAsInteger(1);
    second->FieldByName("label")->SetAsInteger(5);
    second->Post();

    Owned<db::TMemDataSet> target(rtl::New<db::TMemDataSet>());
    // The empty target takes its fields from the first data set and gets row "1|one".
    AppendDataSet(first.Get(), target.Get());
    AppendDataSet(second.Get(), target.Get());
    // Names match regardless of case. The auto-increment ID still fills the integer Id, while the
    // integer "label" does not fill the string Label, which leaves it null.
    EXPECT_EQ(Records(target.Get(), {"Id", "Label"}), (std::vector<std::string>{"1|one", "1|null"}));
}

}  // namespace
