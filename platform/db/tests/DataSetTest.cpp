/*
 * Exercises the in-memory dataset and its fields through the shared dataset interface: navigation
 * flags, editing states and events, Locate and Lookup, index sorting, filters, bookmarks,
 * calculated fields, data links, copying, field type conversions, the exact decimal type, and
 * reading view rows without moving. Most tests build a fresh four-row dataset with People and
 * check order by reading IDs through Ids, so expected results are ID lists. FieldConversion opens
 * a dataset with one field of each type, already in insert state, and restores the process-wide
 * format settings after each test because some tests change them.
 */
#include "DataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "MemDataSet.h"
#include "Streams.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace db;

namespace {

// Objects made with rtl::New are released through rtl::Destroy, so the smart pointers use this
// deleter instead of delete.
struct DataSetDeleter {
    void operator()(rtl::TObject* obj) const { rtl::Destroy(obj); }
};
template <class T>
using Owned = std::unique_ptr<T, DataSetDeleter>;

// A memory dataset of people: ID, NAME (20), SALARY (float), BIRTH (date).
Owned<TMemDataSet> People()
{
    Owned<TMemDataSet> ds(rtl::New<TMemDataSet>());
    ds->FieldDefs()->Add("ID", TFieldType::ftInteger);
    ds->FieldDefs()->Add("NAME", TFieldType::ftString, 20);
    ds->FieldDefs()->Add("SALARY", TFieldType::ftFloat);
    ds->FieldDefs()->Add("BIRTH", TFieldType::ftDate);
    ds->CreateDataSet();
    struct Row {
        int id;
        const char* name;
        double salary;
        int year;
    };
    // Appended in ID order 3, 1, 2, 4; the lower-case "anton" separates byte sorts from
    // case-insensitive ones, and the shared salary 2000.25 gives ties for Locate and sorting.
    for (const Row& r : {Row{3, "Carla", 3000.5, 1980}, Row{1, "anton", 1000, 1990}, Row{2, "Bert", 2000.25, 1985},
                         Row{4, "Dirk", 2000.25, 1975}})
        ds->AppendRecord({r.id, r.name, r.salary, Variant::FromDateTime(rtl::EncodeDate(r.year, 6, 1))});
    // Tests start on the first record, with Bof set and RecNo 1.
    ds->First();
    return ds;
}

std::vector<int> Ids(TDataSet* ds)
{
    std::vector<int> ids;
    // Leaves the dataset at Eof; callers that need a position move explicitly afterwards.
    for (ds->First(); !ds->Eof(); ds->Next())
        ids.push_back(ds->FieldByName("ID")->AsInteger());
    return ids;
}

}  // namespace

TEST(DataSet, NavigationFlagsFollowTheOriginal)
{
    auto ds = People();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->RecordCount(), 4);

    ds->Prior();  // already at the first record
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);

    // From record 1 only 3 steps are possible, so MoveBy returns the distance actually moved, sets
    // Eof and stays on record 4.
    EXPECT_EQ(ds->MoveBy(10), 3);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 4);
    // Next on the last record keeps Eof and does not move.
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 4);

    // Two steps back from record 4 reach record 2, ID 1, and clear Eof; the lower-case field name
    // still resolves.
    EXPECT_EQ(ds->MoveBy(-2), -2);
    EXPECT_FALSE(ds->Eof());
    EXPECT_FALSE(ds->Bof());
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 1);

    ds->SetRecNo(3);
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Bert");
    // Last sets Eof just as moving past the end did.
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 4);
}

TEST(DataSet, EmptyDataSetIsBofAndEof)
{
    Owned<TMemDataSet> ds(rtl::New<TMemDataSet>());
    ds->FieldDefs()->Add("ID", TFieldType::ftInteger);
    ds->Open();
    // An open dataset without records has both flags set, RecNo 0, null fields, and Delete raises.
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 0);
    EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
    EXPECT_THROW(ds->Delete(), EDatabaseError);
}

TEST(DataSet, FieldNamesAreMatchedWithoutRegardToCase)
{
    auto ds = People();
    EXPECT_EQ(ds->FieldByName("name"), ds->FieldByName("NAME"));
    // FindField returns nullptr for an unknown name where FieldByName raises.
    EXPECT_EQ(ds->FindField("Salary"), ds->Fields()->Fields(2));
    EXPECT_EQ(ds->FindField("missing"), nullptr);
    try {
        ds->FieldByName("missing");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'missing' not found");
    }
    // Once the dataset has a name, error messages are prefixed with it and a colon.
    ds->SetName("People");
    try {
        ds->FieldByName("missing");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "People: Field 'missing' not found");
    }
}

TEST(DataSet, StatesAndEditing)
{
    auto ds = People();
    std::vector<std::string> events;
    ds->BeforeEdit = [&](TDataSet*) { events.push_back("BeforeEdit"); };
    ds->AfterPost = [&](TDataSet*) { events.push_back("AfterPost"); };
    ds->BeforeCancel = [&](TDataSet*) { events.push_back("BeforeCancel"); };
    ds->OnNewRecord = [&](TDataSet* d) {
        events.push_back("OnNewRecord");
        d->FieldByName("SALARY")->SetAsFloat(1);
    };

    // Writing a field in browse state raises; Edit, Append or Insert must come first.
    EXPECT_THROW(ds->FieldByName("NAME")->SetAsString("x"), EDatabaseError);  // browse: not editing

    ds->Edit();
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    ds->FieldByName("NAME")->SetAsString("Caroline");
    // OldValue keeps the value from before the edit until Post or Cancel.
    EXPECT_EQ(ds->FieldByName("NAME")->OldValue().AsString(), "Carla");
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Carla");

    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("Caroline");
    ds->Post();
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Caroline");

    // An appended record that nobody changed after OnNewRecord is dropped on scroll.
    ds->Append();
    // Modified stays false although OnNewRecord set SALARY, so that change does not count and the
    // record is cancelled on scroll (the BeforeCancel in the trace below).
    EXPECT_FALSE(ds->Modified());
    ds->First();
    EXPECT_EQ(ds->RecordCount(), 4);

    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(5);
    ds->First();  // posts the pending record
    EXPECT_EQ(ds->RecordCount(), 5);
    ds->Last();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);
    // SALARY 1 was set by OnNewRecord, not by the test.
    EXPECT_EQ(ds->FieldByName("SALARY")->AsFloat(), 1);

    // Insert puts the record before the current one.
    ds->SetRecNo(2);
    // Insert at position 2 puts the new record there and moves the former record 2 (ID 1) down; ID
    // 5 stays last since no index is set.
    ds->Insert();
    ds->FieldByName("ID")->SetAsInteger(9);
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{3, 9, 1, 2, 4, 5}));

    ds->SetRecNo(2);
    // Deleting position 2 (ID 9) leaves the cursor on the next record, ID 1.
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(ds->RecordCount(), 5);

    // Cancel fires BeforeCancel, each of Append and Insert fires OnNewRecord, and both the
    // implicit post by First and explicit Post fire AfterPost.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeEdit", "BeforeCancel", "BeforeEdit", "AfterPost", "OnNewRecord",
                                                "BeforeCancel", "OnNewRecord", "AfterPost", "OnNewRecord",
                                                "AfterPost"}));
}

TEST(DataSet, RequiredAndReadOnlyFields)
{
    auto ds = People();
    // The definition is changed while the dataset is closed and then reopened, so the fields are
    // built with NAME required.
    ds->Close();
    ds->FieldDefs()->Items(1)->Required = true;
    ds->Open();
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(7);
    try {
        ds->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'NAME' must have a value");
    }
    // A refused Post keeps insert state so the record can be completed or cancelled.
    EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
    ds->Cancel();

    ds->FieldByName("ID")->SetReadOnly(true);
    ds->Edit();
    // A read-only field refuses writes even while the dataset is in edit state.
    EXPECT_THROW(ds->FieldByName("ID")->SetAsInteger(8), EDatabaseError);
    ds->Cancel();

    ds->SetReadOnly(true);
    // A read-only dataset refuses Edit itself.
    EXPECT_THROW(ds->Edit(), EDatabaseError);
}

TEST(DataSet, LocateMatchesInTheFieldsType)
{
    auto ds = People();
    struct Case {
        const char* fields;
        std::vector<Variant> values;
        TLocateOptions options;
        int expectedId;  // 0: not found
    };
    // Values are converted to the field's type before comparing; names compare case-sensitively
    // unless asked otherwise, "Ca" as a partial key finds Carla (ID 3), several fields are
    // separated by ";" and paired with values in order, and a null value matches none of the
    // non-null names.
    const Case cases[] = {
        {"ID", {Variant(2)}, 0, 2},
        {"id", {Variant("4")}, 0, 4},  // a text read as an integer
        {"NAME", {Variant("bert")}, 0, 0},
        {"NAME", {Variant("bert")}, loCaseInsensitive, 2},
        {"NAME", {Variant("Ca")}, loPartialKey, 3},
        {"NAME", {Variant("ca")}, loPartialKey, 0},
        {"SALARY;NAME", {Variant(2000.25), Variant("Dirk")}, 0, 4},
        {"SALARY", {Variant(2000.25)}, 0, 2},  // the first in view order
        {"ID", {Variant("x")}, 0, 0},          // no integer: nothing matches
        {"BIRTH", {Variant::FromDateTime(rtl::EncodeDate(1975, 6, 1))}, 0, 4},
        {"NAME", {Variant()}, 0, 0},
    };
    // Each case starts from First, so a failed search can be checked to have left RecNo at 1.
    for (const Case& c : cases) {
        ds->First();
        bool found = ds->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields;
        if (found)
            EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), c.expectedId) << c.fields;
        else
            EXPECT_EQ(ds->RecNo(), 1) << c.fields;  // a failed search does not move
    }
    // An unknown field name raises rather than returning false.
    EXPECT_THROW(ds->Locate("NOPE", Variant(1)), EDatabaseError);
    // Lookup returns the named result field of the matching record, or a null Variant when nothing
    // matches.
    EXPECT_EQ(ds->Lookup("ID", {Variant(1)}, "NAME").AsString(), "anton");
    EXPECT_TRUE(ds->Lookup("ID", {Variant(99)}, "NAME").IsNull());
}

TEST(DataSet, SortByIndexFieldNames)
{
    auto ds = People();
    ds->SetIndexFieldNames("NAME");
    // Byte order gives "Bert" (2), "Carla" (3), "Dirk" (4), then "anton" (1).
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{2, 3, 4, 1}));  // bytes: upper case first
    // The CIS suffix sorts without regard to case, moving "anton" to the front.
    ds->SetIndexFieldNames("NAME CIS");
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 2, 3, 4}));
    // SALARY descending, with ID ascending breaking the tie: 3000.5 (3), 2000.25 for IDs 2 and 4,
    // then 1000 (1).
    ds->SetIndexFieldNames("SALARY DESC;ID");
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{3, 2, 4, 1}));

    // A posted record takes its place in the order.
    ds->Append();
    // Salary 2500 falls between 3000.5 and 2000.25, so after Post the record sits at position 2
    // and the cursor follows it.
    ds->FieldByName("ID")->SetAsInteger(0);
    ds->FieldByName("SALARY")->SetAsFloat(2500);
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{3, 0, 2, 4, 1}));

    // An empty index returns insertion order, with the new ID 0 last.
    ds->SetIndexFieldNames("");
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{3, 1, 2, 4, 0}));
    // An unknown field in the index raises and IndexFieldNames keeps the empty value set before.
    EXPECT_THROW(ds->SetIndexFieldNames("NOPE"), EDatabaseError);
    EXPECT_EQ(ds->IndexFieldNames(), "");
}

TEST(DataSet, FilterExpressions)
{
    auto ds = People();
    struct Case {
        const char* filter;
        TFilterOptions options;
        std::vector<int> ids;
    };
    // Results follow insertion order 3, 1, 2, 4. A trailing "*" makes a prefix match unless
    // foNoPartialCompare is set; fields may be bracketed and texts double-quoted; '01/01/1980' is
    // read as a date for BIRTH; and "<> null" keeps every record with a name.
    const Case cases[] = {
        {"ID = 2", 0, {2}},
        {"ID >= 2 and ID <> 4", 0, {3, 2}},
        {"NAME = 'C*'", 0, {3}},
        {"NAME = 'C*'", foNoPartialCompare, {}},
        {"name = 'BERT'", foCaseInsensitive, {2}},
        {"not (SALARY > 2000) or [NAME] = \"Dirk\"", 0, {1, 4}},
        {"SALARY = 2000.25 and BIRTH < '01/01/1980'", 0, {4}},
        {"NAME like '%r%'", 0, {3, 2, 4}},
        {"NAME is null", 0, {}},
        {"NAME is not null and ID < 3", 0, {1, 2}},
        {"NAME <> null", 0, {3, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        // Options and text are set with filtering off, then filtering is turned on, which is when
        // a bad text raises, as the loop below shows.
        ds->SetFiltered(false);
        ds->SetFilterOptions(c.options);
        ds->SetFilter(c.filter);
        ds->SetFiltered(true);
        EXPECT_EQ(Ids(ds.get()), c.ids) << c.filter;
        // RecordCount counts only the records that pass the filter.
        EXPECT_EQ(ds->RecordCount(), static_cast<int32_t>(c.ids.size())) << c.filter;
    }
    ds->SetFiltered(false);
    // Incomplete, unbalanced and unterminated texts, unknown fields and a text compared with an
    // integer all raise on activation, and Filtered stays false.
    for (const char* bad : {"ID =", "NOPE = 1", "ID = 'x'", "(ID = 1", "ID = 1 )", "NAME = 'open"}) {
        ds->SetFilter(bad);
        EXPECT_THROW(ds->SetFiltered(true), EDatabaseError) << bad;
        EXPECT_FALSE(ds->Filtered());
    }
}

TEST(DataSet, FilterEventAndPostedRecordsThatLeaveTheFilter)
{
    auto ds = People();
    // With no filter text, the event alone decides: salaries of at least 2000 keep IDs 3, 2 and 4.
    ds->OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("SALARY")->AsFloat() >= 2000; };
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{3, 2, 4}));
    ds->First();
    ds->Edit();
    // The edited record no longer passes, so after Post it leaves the view and the count drops to
    // 2; turning the filter off shows all four again.
    ds->FieldByName("SALARY")->SetAsFloat(10);
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{2, 4}));
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(DataSet, BookmarksFollowTheirRecord)
{
    auto ds = People();
    ds->SetRecNo(3);
    // Position 3 holds ID 2; the bookmark still finds it after moving, but once that record is
    // deleted it is invalid and going to it raises.
    TBookmark mark = ds->GetBookmark();
    ds->First();
    EXPECT_TRUE(ds->BookmarkValid(mark));
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(mark));
    EXPECT_THROW(ds->GotoBookmark(mark), EDatabaseError);
}

TEST(DataSet, CalculatedFields)
{
    Owned<TMemDataSet> ds(rtl::New<TMemDataSet>());
    // Fields created and attached before Open make the field list persistent, so Open builds no
    // default fields (DefaultFields is false) and Close keeps them.
    auto* id = rtl::New<TIntegerField>(ds.get());
    id->SetFieldName("ID");
    id->SetDataSet(ds.get());
    auto* twice = rtl::New<TIntegerField>(ds.get());
    twice->SetFieldName("TWICE");
    twice->SetFieldKind(TFieldKind::fkCalculated);
    twice->SetDataSet(ds.get());
    // OnCalcFields runs after a record is appended and again when a data field changes during an
    // edit, giving 42 and then 10 before Post.
    ds->OnCalcFields = [](TDataSet* d) {
        d->FieldByName("TWICE")->SetAsInteger(d->FieldByName("ID")->AsInteger() * 2);
    };
    ds->Open();
    EXPECT_FALSE(ds->DefaultFields());
    ds->AppendRecord({21});
    EXPECT_EQ(ds->FieldByName("TWICE")->AsInteger(), 42);
    ds->Edit();
    ds->FieldByName("ID")->SetAsInteger(5);
    EXPECT_EQ(ds->FieldByName("TWICE")->AsInteger(), 10);
    ds->Post();
    ds->Close();
    // Persistent fields stay when the dataset closes.
    EXPECT_EQ(ds->FieldCount(), 2);
}

TEST(DataSet, FieldsLeaveTheirDataSetWhenFreed)
{
    Owned<TMemDataSet> ds(rtl::New<TMemDataSet>());
    // A field made without an owner joins the dataset's field list through SetDataSet and leaves
    // it when destroyed.
    auto* f = rtl::New<TStringField>();
    f->SetFieldName("A");
    f->SetDataSet(ds.get());
    EXPECT_EQ(ds->FieldCount(), 1);
    rtl::Destroy(f);
    EXPECT_EQ(ds->FieldCount(), 0);

    auto* g = rtl::New<TStringField>();
    g->SetFieldName("A");
    g->SetDataSet(ds.get());
    // Field names clash without regard to case, so "a" is refused next to "A"; h never joined and
    // is destroyed by hand.
    auto* h = rtl::New<TStringField>();
    h->SetFieldName("a");
    EXPECT_THROW(h->SetDataSet(ds.get()), EDatabaseError);  // duplicate name
    rtl::Destroy(h);
}

TEST(DataSet, MasterDetailThroughADataSource)
{
    auto master = People();
    Owned<TDataSource> source(rtl::New<TDataSource>());
    source->SetDataSet(master.get());
    struct Link : TDataLink {
        int changes = 0;
        // Counts both kinds of notification: each Next or Last is one scroll.
        void DataSetChanged() override { ++changes; }
        void DataSetScrolled() override { ++changes; }
    } link;
    link.SetDataSource(source.get());
    EXPECT_TRUE(link.Active());
    master->Next();
    master->Last();
    EXPECT_EQ(link.changes, 2);
    // While controls are disabled, notifications are held; EnableControls sends one for the batch,
    // taking the count to 3.
    master->DisableControls();
    master->First();
    master->Next();
    EXPECT_EQ(link.changes, 2);
    master->EnableControls();
    EXPECT_EQ(link.changes, 3);
    // Closing the dataset makes the link inactive.
    master->Close();
    EXPECT_FALSE(link.Active());
    master.reset();  // the data source forgets the dataset
    EXPECT_EQ(source->DataSet(), nullptr);
}

TEST(DataSet, MemoryDataSetCopiesAnotherDataSet)
{
    auto source = People();
    source->SetRecNo(2);
    Owned<TMemDataSet> copy(rtl::New<TMemDataSet>());
    // Loading into an unopened memory dataset takes the source's field definitions, so NAME keeps
    // size 20, and copies every record in the source's order.
    copy->LoadFromDataSet(source.get());
    EXPECT_EQ(copy->RecordCount(), 4);
    EXPECT_EQ(source->RecNo(), 2);  // the source keeps its place
    EXPECT_EQ(copy->FieldByName("NAME")->Size(), 20);
    EXPECT_EQ(Ids(copy.get()), (std::vector<int>{3, 1, 2, 4}));

    // A second load appends and converts by name.
    Owned<TMemDataSet> other(rtl::New<TMemDataSet>());
    // With fields already defined, loading matches by name: the integer ID becomes text in a
    // 5-character field and EXTRA, absent from the source, stays null.
    other->FieldDefs()->Add("ID", TFieldType::ftString, 5);
    other->FieldDefs()->Add("EXTRA", TFieldType::ftInteger);
    other->Open();
    other->LoadFromDataSet(source.get());
    // Each load appends, so two loads of four records give eight.
    other->LoadFromDataSet(source.get());
    EXPECT_EQ(other->RecordCount(), 8);
    other->Last();
    EXPECT_EQ(other->FieldByName("ID")->AsString(), "4");
    EXPECT_TRUE(other->FieldByName("EXTRA")->IsNull());
    other->EmptyDataSet();
    EXPECT_TRUE(other->IsEmpty());
}

// ---------------------------------------------------------------- field conversions

class FieldConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.reset(rtl::New<TMemDataSet>());
        ds->FieldDefs()->Add("S", TFieldType::ftString, 8);
        ds->FieldDefs()->Add("I", TFieldType::ftInteger);
        ds->FieldDefs()->Add("W", TFieldType::ftSmallint);
        ds->FieldDefs()->Add("L", TFieldType::ftLargeint);
        ds->FieldDefs()->Add("F", TFieldType::ftFloat);
        ds->FieldDefs()->Add("C", TFieldType::ftCurrency);
        ds->FieldDefs()->Add("B", TFieldType::ftBCD);
        // An FMTBcd size is its number of decimals: X holds 2, Z holds 18.
        ds->FieldDefs()->Add("X", TFieldType::ftFMTBcd, 2);
        ds->FieldDefs()->Add("Z", TFieldType::ftFMTBcd, 18);
        ds->FieldDefs()->Add("Y", TFieldType::ftBoolean);
        ds->FieldDefs()->Add("D", TFieldType::ftDate);
        ds->FieldDefs()->Add("T", TFieldType::ftTime);
        ds->FieldDefs()->Add("DT", TFieldType::ftDateTime);
        ds->FieldDefs()->Add("M", TFieldType::ftMemo);
        ds->FieldDefs()->Add("BL", TFieldType::ftBlob);
        ds->Open();
        // Append puts the record in insert state so each test can write fields at once.
        ds->Append();
        // Copied here and restored in TearDown because tests change separators and the currency
        // text for the whole process.
        saved = rtl::FormatSettings;
    }
    void TearDown() override { rtl::FormatSettings = saved; }
    TField* F(const char* name) { return ds->FieldByName(name); }

    Owned<TMemDataSet> ds;
    rtl::TFormatSettings saved;
};

TEST_F(FieldConversion, StringField)
{
    F("S")->SetAsString("12345678");
    EXPECT_THROW(F("S")->SetAsString("123456789"), EDatabaseError);  // longer than its size of 8: never cut
    // The size counts bytes: seven digits plus a two-byte UTF-8 character make 9.
    EXPECT_THROW(F("S")->SetAsString("1234567\xC3\xAB"), EDatabaseError);  // nor inside a UTF-8 character
    // A refused write leaves the previous value.
    EXPECT_EQ(F("S")->AsString(), "12345678");
    EXPECT_EQ(F("S")->AsInteger(), 12345678);
    // A boolean written to a string field is stored as "T"; reading accepts "yes" and "no" as
    // well.
    F("S")->SetAsBoolean(true);
    EXPECT_EQ(F("S")->AsString(), "T");
    EXPECT_TRUE(F("S")->AsBoolean());
    F("S")->SetAsString("yes");
    EXPECT_TRUE(F("S")->AsBoolean());
    F("S")->SetAsString("no");
    EXPECT_FALSE(F("S")->AsBoolean());
    // "no" is not an integer, so the conversion raises rtl::EConvertError rather than a dataset
    // error.
    EXPECT_THROW(F("S")->AsInteger(), rtl::EConvertError);
    F("S")->SetAsFloat(2.5);
    EXPECT_EQ(F("S")->AsString(), "2.5");
    EXPECT_DOUBLE_EQ(F("S")->AsFloat(), 2.5);
    F("S")->SetAsString("");
    EXPECT_FALSE(F("S")->IsNull());  // an empty text is a value
    F("S")->Clear();
    EXPECT_TRUE(F("S")->IsNull());
    EXPECT_EQ(F("S")->AsString(), "");
}

TEST_F(FieldConversion, IntegerFields)
{
    F("I")->SetAsString("42");
    EXPECT_EQ(F("I")->AsInteger(), 42);
    EXPECT_DOUBLE_EQ(F("I")->AsFloat(), 42);
    EXPECT_EQ(F("I")->AsVariant(), Variant(42));
    F("I")->SetAsFloat(2.5);  // rounds half to even
    EXPECT_EQ(F("I")->AsInteger(), 2);
    F("I")->SetAsFloat(3.5);
    EXPECT_EQ(F("I")->AsInteger(), 4);
    // For a numeric field an empty text means null, and null reads back as 0 and "".
    F("I")->SetAsString("");
    EXPECT_TRUE(F("I")->IsNull());
    EXPECT_EQ(F("I")->AsInteger(), 0);
    EXPECT_EQ(F("I")->AsString(), "");
    try {
        F("I")->SetAsString("4x");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "'4x' is not a valid integer value for field 'I'");
    }
    // Smallint holds -32768..32767: 40000 is refused, the lower bound accepted.
    EXPECT_THROW(F("W")->SetAsInteger(40000), EDatabaseError);
    F("W")->SetAsInteger(-32768);
    EXPECT_EQ(F("W")->AsInteger(), -32768);
    F("L")->SetAsLargeInt(5000000000);
    EXPECT_EQ(F("L")->AsLargeInt(), 5000000000);
    EXPECT_EQ(F("L")->AsString(), "5000000000");
    try {
        // An integer field has no Boolean conversion; the message names the field and the type.
        F("I")->AsBoolean();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Cannot access field 'I' as type Boolean");
    }
    // With no edit format, the display format shapes Text as well as DisplayText.
    dynamic_cast<TNumericField*>(F("I"))->SetDisplayFormat("#,##0");
    F("I")->SetAsInteger(1234567);
    EXPECT_EQ(F("I")->DisplayText(), "1,234,567");
    EXPECT_EQ(F("I")->Text(), "1,234,567");
}

TEST_F(FieldConversion, FloatCurrencyAndBcdFields)
{
    F("F")->SetAsFloat(0.1 + 0.2);
    EXPECT_EQ(F("F")->AsString(), "0.3");  // 15 significant digits
    F("F")->SetAsString("1.005");
    EXPECT_DOUBLE_EQ(F("F")->AsFloat(), 1.005);
    F("F")->SetAsFloat(2.5);
    // Float to integer also rounds half to even: 2.5 gives 2.
    EXPECT_EQ(F("F")->AsInteger(), 2);
    EXPECT_THROW(F("F")->SetAsString("abc"), EDatabaseError);
    rtl::FormatSettings.CurrencyString = "EUR ";
    F("C")->SetAsFloat(1234.5);
    // DisplayText adds the currency text, thousands separators and two decimals; Text leaves out
    // the currency and separators.
    EXPECT_EQ(F("C")->DisplayText(), "EUR 1,234.50");
    EXPECT_EQ(F("C")->Text(), "1234.50");
    F("B")->SetAsString("12.34565");  // four decimals, ties to even
    // The BCD field holds four decimals: 12.34565 ties to even, 12.3456, raw 123456 in units of
    // 1/10000.
    EXPECT_EQ(F("B")->AsCurrency().Raw(), 123456);
    EXPECT_EQ(F("B")->AsString(), "12.3456");
    EXPECT_EQ(F("B")->AsInteger(), 12);
    F("B")->SetAsFloat(0.5);
    // 0.5 rounds half to even, to 0.
    EXPECT_EQ(F("B")->AsInteger(), 0);
}

TEST_F(FieldConversion, ExactDecimalFields)
{
    EXPECT_EQ(F("X")->DataType(), TFieldType::ftFMTBcd);
    EXPECT_EQ(F("X")->Size(), 2);
    // Texts read exactly; more decimals than the field holds round half away
    // from zero, as the engine stores them.
    struct Case {
        const char* field;
        const char* text;
        const char* expected;
    } const cases[] = {
        {"X", "92233720368547758.07", "92233720368547758.07"},
        {"X", "-92233720368547758.08", "-92233720368547758.08"},
        {"X", "1234567890123456.785", "1234567890123456.79"},
        {"X", "-1234567890123456.785", "-1234567890123456.79"},
        {"X", "1234567890123456.784", "1234567890123456.78"},
        {"X", " 1.50 ", "1.5"},
        {"X", "2e3", "2000"},
        {"X", "0.004", "0"},
        {"Z", "9.223372036854775807", "9.223372036854775807"},
        {"Z", "-0.000000000000000001", "-0.000000000000000001"},
    };
    for (const Case& c : cases) {
        F(c.field)->SetAsString(c.text);
        EXPECT_EQ(F(c.field)->AsString(), c.expected) << c.text;
        EXPECT_EQ(F(c.field)->AsVariant().Kind(), TVarKind::Decimal) << c.text;
    }
    // Refused: one cent past the largest value, .075 which rounds to that same overflow, 9.3 at 18
    // decimals, and malformed texts.
    const std::pair<const char*, const char*> refused[] = {{"X", "92233720368547758.08"},
                                                           {"X", "92233720368547758.075"},
                                                           {"Z", "9.3"},
                                                           {"X", "1.2.3"},
                                                           {"X", "abc"},
                                                           {"X", "1e"}};
    for (const auto& [field, text] : refused)
        EXPECT_THROW(F(field)->SetAsString(text), EDatabaseError) << text;
    F("X")->SetAsString("");
    EXPECT_TRUE(F("X")->IsNull());

    // Other types in and out; where a value does not fit, a clear error.
    F("X")->SetAsFloat(0.125);  // the double's shortest text, rounded
    // 0.125's shortest text rounds half away from zero to 0.13.
    EXPECT_EQ(F("X")->AsString(), "0.13");
    F("X")->SetAsCurrency(rtl::Currency::FromRaw(-123456));
    // Raw -123456 is -12.3456 at Currency's four decimals, rounded to -12.35.
    EXPECT_EQ(F("X")->AsString(), "-12.35");
    F("X")->SetAsLargeInt(INT64_MAX / 100);
    EXPECT_EQ(F("X")->AsString(), "92233720368547758");
    EXPECT_EQ(F("X")->AsLargeInt(), INT64_MAX / 100);
    // INT64_MAX / 100 fits exactly at two decimals; INT64_MAX / 10 would need ten times the
    // largest raw value.
    EXPECT_THROW(F("X")->SetAsLargeInt(INT64_MAX / 10), EDatabaseError);
    EXPECT_THROW(F("X")->SetAsFloat(1e300), EDatabaseError);
    F("X")->SetAsString("1234567890123456.78");
    EXPECT_DOUBLE_EQ(F("X")->AsFloat(), 1234567890123456.78);
    try {
        F("X")->AsCurrency();
        FAIL();
    } catch (const EDatabaseError& e) {
        // Currency reaches about 922337203685477.58, so this value is refused with a message
        // naming value, field and type.
        EXPECT_STREQ(e.what(), "The value 1234567890123456.78 of field 'X' does not fit the type Currency");
    }
    EXPECT_THROW(F("X")->AsInteger(), EDatabaseError);
    F("X")->SetAsString("-922337203685477.58");
    // -922337203685477.58 at four decimals is raw -9223372036854775800, inside Currency's range.
    EXPECT_EQ(F("X")->AsCurrency().Raw(), -9223372036854775800);
    F("X")->SetAsString("2.5");
    EXPECT_EQ(F("X")->AsInteger(), 2);  // rounds half to even, as other fields do
    // TDecimal{-15, 1} is -1.5; the field stores it at its own two decimals as {-150, 2}.
    F("X")->SetAsVariant(Variant(TDecimal{-15, 1}));
    EXPECT_EQ(F("X")->AsString(), "-1.5");
    EXPECT_EQ(dynamic_cast<TFMTBCDField*>(F("X"))->AsDecimal(), (TDecimal{-150, 2}));
    F("S")->SetAsVariant(F("X")->AsVariant());
    EXPECT_EQ(F("S")->AsString(), "-1.5");

    // Formats: exact within the Currency range.
    auto* x = dynamic_cast<TFMTBCDField*>(F("X"));
    x->SetDisplayFormat("#,##0.00");
    F("X")->SetAsString("922337203685477.57");
    EXPECT_EQ(F("X")->DisplayText(), "922,337,203,685,477.57");
    EXPECT_EQ(F("X")->Text(), "922,337,203,685,477.57");
    x->SetEditFormat("0.0");
    // The edit format governs Text alone: "0.0" rounds .57 to .6 while DisplayText keeps
    // "#,##0.00".
    EXPECT_EQ(F("X")->Text(), "922337203685477.6");
    EXPECT_EQ(F("X")->DisplayText(), "922,337,203,685,477.57");
    x->SetDisplayFormat("");
    // An empty display format falls back to the plain exact text.
    EXPECT_EQ(F("X")->DisplayText(), "922337203685477.57");

    // The process-wide decimal separator, both ways.
    rtl::FormatSettings.DecimalSeparator = ',';
    // The comma is used when reading texts into the field and when writing them out, including
    // through the Variant.
    F("X")->SetAsString("1234567890123456,78");
    EXPECT_EQ(F("X")->AsString(), "1234567890123456,78");
    EXPECT_EQ(F("X")->AsVariant().AsString(), "1234567890123456,78");
}

TEST(Decimal, TextConversions)
{
    struct Case {
        const char* text;
        int32_t scale;  // -1: the text's own decimals
        bool ok;
        TDecimal expected;
    } const cases[] = {
        {"1.50", -1, true, {15, 1}},
        {"-0.000", -1, true, {0, 0}},
        {"+12", -1, true, {12, 0}},
        {"1.5e-3", -1, true, {15, 4}},
        {"12E2", -1, true, {1200, 0}},
        {".5", -1, true, {5, 1}},
        {"0.000000000000000001", -1, true, {1, 18}},
        {"0.0000000000000000001", -1, false, {}},
        {"0.0000000000000000001", 18, true, {0, 18}},
        {"0.0000000000000000005", 18, true, {1, 18}},
        {"9223372036854775807", 0, true, {INT64_MAX, 0}},
        {"-9223372036854775808", 0, true, {INT64_MIN, 0}},
        {"9223372036854775808", 0, false, {}},
        {"9223372036854775807.5", 0, false, {}},
        {"-922337203685477580.75", 1, true, {INT64_MIN, 1}},
        {"-922337203685477580.85", 1, false, {}},
        {"1.005", 2, true, {101, 2}},
        {"-1.005", 2, true, {-101, 2}},
        {"1.0049999", 2, true, {100, 2}},
        {"7", 3, true, {7000, 3}},
        {"1e400", 0, false, {}},
        {"1e-400", 2, true, {0, 2}},
        {"", -1, false, {}},
        {"-", -1, false, {}},
        {"1,5", -1, false, {}},
        {"1.5", 19, false, {}},
    };
    for (const Case& c : cases) {
        // A sentinel, so a success that left d unchanged would fail the comparison.
        TDecimal d{-1, -1};
        EXPECT_EQ(TryTextToDecimal(c.text, '.', c.scale, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.expected) << c.text;
        }
    }
    // DecimalToStr writes the value with trailing zeros dropped: {1200, 2} is "12", {-5, 3} is
    // "-0.005".
    EXPECT_EQ(DecimalToStr({INT64_MIN, 18}), "-9.223372036854775808");
    EXPECT_EQ(DecimalToStr({-5, 3}), "-0.005");
    EXPECT_EQ(DecimalToStr({1200, 2}), "12");
    rtl::TFormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_EQ(DecimalToStr({125, 2}, comma), "1,25");
}

TEST(Decimal, ComparisonsAndOtherKinds)
{
    // Comparison is by value, not by representation: 1.50 equals 1.5.
    EXPECT_EQ(CompareDecimals({150, 2}, {15, 1}), 0);
    // INT64_MIN at scale 0 is far below the same raw value at scale 18, about -9.22.
    EXPECT_LT(CompareDecimals({INT64_MIN, 0}, {INT64_MIN, 18}), 0);
    EXPECT_GT(CompareDecimals({INT64_MAX, 18}, {9, 0}), 0);
    // Values differing only in the last of 18 digits compare exactly.
    EXPECT_LT(CompareDecimals({123456789012345677, 2}, {123456789012345678, 2}), 0);
    TDecimal d;
    // FloatToDecimal starts from the double's shortest text: 0.1 gives {1, 1}.
    ASSERT_TRUE(FloatToDecimal(0.1, -1, d));
    EXPECT_EQ(d, (TDecimal{1, 1}));
    ASSERT_TRUE(FloatToDecimal(-2.675, 2, d));
    EXPECT_EQ(d, (TDecimal{-268, 2}));  // the shortest text is "-2.675"
    // 1e-30 needs more than 18 decimals and NaN has no decimal, so both fail.
    EXPECT_FALSE(FloatToDecimal(1e-30, -1, d));
    EXPECT_FALSE(FloatToDecimal(std::nan(""), 2, d));
    EXPECT_DOUBLE_EQ(DecimalToFloat({123456789012345678, 2}), 1234567890123456.78);

    // Variants: exact to and from integers, Currency and texts.
    Variant v(TDecimal{-25, 1});
    EXPECT_EQ(v.AsInt64(), -2);  // half to even
    EXPECT_EQ(Variant(TDecimal{35, 1}).AsInt64(), 4);
    EXPECT_EQ(v.AsString(), "-2.5");
    // Currency's raw value is in units of 1/10000: -2.5 is -25000.
    EXPECT_EQ(v.AsCurrency().Raw(), -25000);
    EXPECT_TRUE(v.AsBoolean());
    EXPECT_FALSE(Variant(TDecimal{0, 4}).AsBoolean());
    // INT64_MAX at two decimals, about 9.2e16, is beyond Currency's range.
    EXPECT_THROW(Variant(TDecimal{INT64_MAX, 2}).AsCurrency(), rtl::EConvertError);
    EXPECT_EQ(Variant(rtl::Currency::FromRaw(12345)).AsDecimal(), (TDecimal{12345, 4}));
    EXPECT_EQ(Variant(int64_t{7}).AsDecimal(), (TDecimal{7, 0}));
    EXPECT_EQ(Variant("-92233720368547758.08").AsDecimal(), (TDecimal{INT64_MIN, 2}));
    // Texts needing more than 18 decimals, or not numbers, raise.
    EXPECT_THROW(Variant("1e-30").AsDecimal(), rtl::EConvertError);
    EXPECT_THROW(Variant("x").AsDecimal(), rtl::EConvertError);
    for (int32_t scale : {-1, 19})
        EXPECT_THROW(Variant(TDecimal{1, scale}), rtl::EConvertError) << scale;
}

TEST(Decimal, MemoryDatasetSortsLocatesAndFiltersExactly)
{
    Owned<TMemDataSet> ds(rtl::New<TMemDataSet>());
    ds->FieldDefs()->Add("ID", TFieldType::ftInteger);
    ds->FieldDefs()->Add("AMOUNT", TFieldType::ftFMTBcd, 2);
    ds->CreateDataSet();
    // The decimal field takes texts, TDecimal values, integers and null alike.
    ds->AppendRecord({1, "1234567890123456.79"});
    ds->AppendRecord({2, Variant(TDecimal{123456789012345677, 2})});
    ds->AppendRecord({3, "1234567890123456.78"});
    ds->AppendRecord({4, Variant(int64_t{-1})});
    ds->AppendRecord({5, Variant()});
    ds->SetIndexFieldNames("AMOUNT");
    // Null sorts first ascending and last descending; IDs 2 and 3 differ only in the last cent and
    // still sort apart.
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{5, 4, 2, 3, 1}));
    ds->SetIndexFieldNames("AMOUNT DESC");
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 3, 2, 4, 5}));
    ds->SetIndexFieldNames("");
    // Locate compares by value: .780 at three decimals matches ID 3's .78.
    EXPECT_TRUE(ds->Locate("AMOUNT", Variant(TDecimal{1234567890123456780, 3})));
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    EXPECT_TRUE(ds->Locate("AMOUNT", Variant(int64_t{-1})));
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 4);
    // .781 equals no stored value, so nothing is found.
    EXPECT_FALSE(ds->Locate("AMOUNT", Variant("1234567890123456.781")));
    EXPECT_EQ(ds->Lookup("AMOUNT", {Variant("1234567890123456.77")}, "ID").AsInt64(), 2);
    // Filter literals are compared exactly too: IDs 1 and 3 reach .78 and ID 4 is -1.
    ds->SetFilter("AMOUNT >= 1234567890123456.78 or AMOUNT = -1");
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 3, 4}));
    ds->SetFilter("AMOUNT < 1234567890123456.78 and AMOUNT > 1234567890123456.769");
    // Only ID 2, at .77, lies strictly between .769 and .78.
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{2}));
}

TEST_F(FieldConversion, BooleanField)
{
    // Text is matched without regard to case, and a leading part of the word is enough here: "t"
    // and "FA".
    F("Y")->SetAsString("t");
    EXPECT_TRUE(F("Y")->AsBoolean());
    EXPECT_EQ(F("Y")->AsString(), "True");
    F("Y")->SetAsString("FA");
    EXPECT_FALSE(F("Y")->AsBoolean());
    auto* y = dynamic_cast<TBooleanField*>(F("Y"));
    // DisplayValues supplies the true and false words for both reading and writing; "ja" is
    // accepted and written back as "Ja".
    y->SetDisplayValues("Ja;Nee");
    F("Y")->SetAsString("ja");
    EXPECT_EQ(F("Y")->AsString(), "Ja");
    EXPECT_THROW(F("Y")->SetAsString("x"), EDatabaseError);
    EXPECT_THROW(F("Y")->AsInteger(), EDatabaseError);
}

TEST_F(FieldConversion, DateAndTimeFields)
{
    rtl::TDateTime moment = rtl::EncodeDateTime(2013, 3, 14, 15, 9, 26, 0);
    F("D")->SetAsDateTime(moment);
    F("T")->SetAsDateTime(moment);
    F("DT")->SetAsDateTime(moment);
    EXPECT_EQ(F("D")->AsDateTime(), rtl::EncodeDate(2013, 3, 14));  // the day only
    EXPECT_NEAR(F("T")->AsDateTime(), rtl::EncodeTime(15, 9, 26, 0), 1e-9);
    // Default settings give month/day/year dates and 12-hour times.
    EXPECT_EQ(F("D")->AsString(), "3/14/2013");
    EXPECT_EQ(F("T")->AsString(), "3:09:26 PM");
    EXPECT_EQ(F("DT")->AsString(), "3/14/2013 3:09:26 PM");
    dynamic_cast<TDateTimeField*>(F("DT"))->SetDisplayFormat("dd-mm-yyyy hh:nn:ss");
    EXPECT_EQ(F("DT")->DisplayText(), "14-03-2013 15:09:26");
    // 12/30/1899 is date value 0, which is still a value, not null.
    F("DT")->SetAsString("12/30/1899");
    EXPECT_EQ(F("DT")->AsFloat(), 0);
    EXPECT_FALSE(F("DT")->IsNull());
    F("D")->SetAsString("");
    EXPECT_TRUE(F("D")->IsNull());
    // Month 31 does not exist, so the conversion raises rtl::EConvertError.
    EXPECT_THROW(F("D")->SetAsString("31/31/2013"), rtl::EConvertError);
}

TEST_F(FieldConversion, BlobAndMemoFields)
{
    // Four bytes including a NUL and 0xFF: the blob keeps them intact through streams and
    // AsString.
    std::string bytes("a\0b\xff", 4);
    rtl::TStringStream in(bytes);
    dynamic_cast<TBlobField*>(F("BL"))->LoadFromStream(&in);
    EXPECT_EQ(F("BL")->AsString(), bytes);
    EXPECT_EQ(dynamic_cast<TBlobField*>(F("BL"))->BlobSize(), 4);
    rtl::TStringStream out;
    dynamic_cast<TBlobField*>(F("BL"))->SaveToStream(&out);
    EXPECT_EQ(out.DataString(), bytes);
    // Blob and memo fields show placeholders in DisplayText; the memo's AsString keeps the CR LF.
    EXPECT_EQ(F("BL")->DisplayText(), "(BLOB)");
    EXPECT_EQ(F("M")->DisplayText(), "(Memo)");
    F("M")->SetAsString("line 1\r\nline 2");
    EXPECT_EQ(F("M")->AsString(), "line 1\r\nline 2");
}

namespace {

// Reading other records of the view leaves the current record where it is and
// follows the view's order; the record being edited shows its edited value.
TEST(DataSetViewRead, ReadsRecordsWithoutMoving)
{
    Owned<TMemDataSet> ds = People();
    // Sorted by ID, view rows 0 to 3 are IDs 1 to 4; RecNo 2 is Bert. Row indexes start at 0,
    // RecNo at 1.
    ds->SetIndexFieldNames("ID");
    ds->SetRecNo(2);
    TField* name = ds->FieldByName("NAME");
    EXPECT_EQ(ds->ViewFieldText(0, name, true), "anton");
    EXPECT_EQ(ds->ViewFieldText(3, name, false), "Dirk");
    EXPECT_EQ(ds->ViewFieldValue(2, ds->FieldByName("ID")).AsInt64(), 3);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(name->AsString(), "Bert");
    // Indexes outside the view read as empty text.
    EXPECT_EQ(ds->ViewFieldText(4, name, true), "");
    EXPECT_EQ(ds->ViewFieldText(-1, name, true), "");
    // A row's bookmark maps back to the same row; an out-of-range row gives bookmark 0.
    EXPECT_EQ(ds->ViewIndexOfBookmark(ds->ViewBookmark(3)), 3);
    EXPECT_EQ(ds->ViewBookmark(9), 0u);
    ds->Edit();
    name->SetAsString("Bart");
    // Row 1 is the record being edited, so it shows the unposted "Bart".
    EXPECT_EQ(ds->ViewFieldText(1, name, true), "Bart");
    EXPECT_EQ(ds->ViewFieldText(0, name, true), "anton");
    EXPECT_EQ(name->AsString(), "Bart");
    ds->Cancel();
}

}  // namespace
