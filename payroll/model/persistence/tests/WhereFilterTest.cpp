// Where filters, groups and clauses, and the statements of data structures:
// exact texts and the refusals.
#include "un_AddressTypes.h"
#include "un_CoreDataItem.h"
#include "un_DataStructure.h"
#include "un_WhereFilter.h"

#include "Handles.h"
#include "MemDataSet.h"
#include "StringList.h"
#include "kelSets.h"

#include <gtest/gtest.h>

namespace {

// Returns a new filter that is not wrapped. Callers either wrap it in Owned or hand it to a group
// or clause. By default the value is not quoted.
TWhereFilter* Filter(const std::string& Field, const std::string& Value, TLogicalOperator Operator,
                     bool Quoted = false)
{
    auto* filter = rtl::New<TWhereFilter>(Field, Value, Operator);
    filter->SetQuoted(Quoted);
    return filter;
}

// Takes ownership of the statement and frees it on return. Each line is followed by "\n", so every
// expected text ends with one, and an empty list gives "".
std::string Lines(rtl::TStrings* Statement)
{
    rtl::Owned<rtl::TStrings> owned(Statement);
    std::string text;
    for (int32_t i = 0; i < owned->Count(); ++i)
        text += owned->Strings(i) + "\n";
    return text;
}

// Text is the expected filter text. The refusal cases leave it empty and never read it.
struct FilterCase {
    const char* Field;
    const char* Value;
    TLogicalOperator Operator;
    bool Quoted;
    const char* Text;
};

// The cases pin down the text rules. The result is always wrapped in parentheses. Quoted values
// are put in single quotes with inner quotes doubled, so O'Neil% becomes 'O''Neil%'. An unquoted
// IN wraps the list in parentheses, while a quoted IN quotes the whole list including its
// parentheses. BETWEEN passes "1 and 9" through as given.
TEST(WhereFilter, TextsOfEveryOperatorQuotedAndNot)
{
    const FilterCase cases[] = {
        {"DS_GROUP", "AT", loEqual, true, "(DS_GROUP = 'AT')"},
        {"DS_VALUE", "7", loEqual, false, "(DS_VALUE = 7)"},
        {"DS_VALUE", "7", loNotEqual, false, "(DS_VALUE != 7)"},
        {"a.X", "-1.5", loGreater, false, "(a.X > -1.5)"},
        {"X", "2", loLess, false, "(X < 2)"},
        {"X", "2", loGreaterOrEqual, false, "(X >= 2)"},
        {"X", "2", loLessOrEqual, false, "(X <= 2)"},
        {"X", "1,2", loIn, false, "(X IN (1,2))"},
        {"X", "1,2", loIn, true, "(X IN '(1,2)')"},
        {"X", "3, 4", loNotIn, false, "(X NOT IN (3, 4))"},
        {"X", "1 and 9", loBetween, false, "(X BETWEEN 1 and 9)"},
        {"NAME", "O'Neil%", loLike, true, "(NAME LIKE 'O''Neil%')"},
        {"NAME", "Zoë", loEqual, true, "(NAME = 'Zoë')"},
    };
    for (const FilterCase& c : cases) {
        rtl::Owned<TWhereFilter> filter(Filter(c.Field, c.Value, c.Operator, c.Quoted));
        EXPECT_EQ(filter->GetText(), c.Text) << c.Value;
    }
}

// Each case must throw EConvertError: an "or" added to a value, a value that closes the
// parenthesis, an empty value, a BETWEEN with a second operator, a field name holding a semicolon,
// and a LIKE whose value is not quoted.
TEST(WhereFilter, RefusesWhatCouldChangeAStatement)
{
    const FilterCase cases[] = {
        {"X", "1 or 1=1", loEqual, false, ""},
        {"X", "1) or (1=1", loIn, false, ""},
        {"X", "", loEqual, false, ""},
        {"X", "1 and 2 or 3", loBetween, false, ""},
        {"X; drop table T", "1", loEqual, true, ""},
        {"X", "abc", loLike, false, ""},
    };
    for (const FilterCase& c : cases) {
        rtl::Owned<TWhereFilter> filter(Filter(c.Field, c.Value, c.Operator, c.Quoted));
        EXPECT_THROW(filter->GetText(), rtl::EConvertError) << c.Field << " " << c.Value;
    }
    // Ordinal 10 is cast into the enumeration without being one of the operators used above. The
    // message then reports that ordinal.
    rtl::Owned<TWhereFilter> filter(Filter("X", "1", static_cast<TLogicalOperator>(10)));
    try {
        filter->GetText();
        FAIL();
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "TLogicalOperator with ordinal value 10 is not supported.");
    }
}

TEST(WhereFilter, GroupsAndClausesJoinTheirMembers)
{
    TWhereClause clause;
    // The inner catch checks the message and then rethrows, so that EXPECT_THROW also checks the
    // type.
    EXPECT_THROW(
        {
            try {
                clause.GetText();
            } catch (const rtl::ERangeError& e) {
                EXPECT_STREQ(e.what(), "No filters are defined in the where clause.");
                throw;
            }
        },
        rtl::ERangeError);
    ASSERT_TRUE(clause.AddFilter(Filter("DS_GROUP", "AT", loEqual, true)));
    // The clause text is "where " followed by each member with a leading space, which is why there
    // are two spaces before the first filter.
    EXPECT_EQ(clause.GetText(), "where  (DS_GROUP = 'AT')");

    auto* group = rtl::New<TWhereFilterGroup>(wcOr);
    try {
        group->GetText();
        FAIL();
    } catch (const rtl::ERangeError& e) {
        EXPECT_STREQ(e.what(), "No filters are defined in the filter group.");
    }
    group->Add(Filter("A", "1", loEqual));
    group->Add(Filter("B", "2", loEqual));
    // With wcOr the members are joined by " OR " inside "( " and ")"; in the clause, members are
    // joined by " AND ".
    EXPECT_EQ(group->GetText(), "( (A = 1) OR (B = 2))");
    ASSERT_TRUE(clause.AddGroup(group));
    EXPECT_EQ(clause.GetText(), "where  (DS_GROUP = 'AT') AND ( (A = 1) OR (B = 2))");

    // A filter of the same text, equal but a distinct object, is refused.
    rtl::Owned<TWhereFilter> twin(Filter("DS_GROUP", "AT", loEqual, true));
    EXPECT_FALSE(clause.AddFilter(twin.Get()));
    // The count is two: the first filter and the group.
    EXPECT_EQ(clause.Items()->GetSize(), 2);
    // Removing by an equal probe drops the clause's member, not the probe.
    EXPECT_TRUE(clause.RemoveFilter(twin.Get()));
    EXPECT_EQ(clause.GetText(), "where  ( (A = 1) OR (B = 2))");
    EXPECT_EQ(twin->GetText(), "(DS_GROUP = 'AT')");
}

TEST(WhereFilter, IsEqualNeedsTheFilterInterface)
{
    rtl::Owned<TWhereFilter> filter(Filter("A", "1", loEqual));
    rtl::Owned<TkelStringItem> other(rtl::New<TkelStringItem>("x"));
    try {
        filter->IsEqual(other.Get());
        FAIL();
    } catch (const rtl::EIntfCastError& e) {
        EXPECT_STREQ(e.what(), "IWhereFilter interface not supported.");
    }
    try {
        filter->Assign(other.Get());
        FAIL();
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TWhereFilter item expected");
    }
}

// The inner group is added to outer and is then used as the source of outer's own Assign.
TEST(WhereFilter, GroupAssignCopiesMembersAlsoFromItsOwnMember)
{
    auto* inner = rtl::New<TWhereFilterGroup>(wcOr);
    inner->Add(Filter("A", "1", loEqual));
    inner->Add(Filter("B", "x", loEqual, true));
    rtl::Owned<TWhereFilterGroup> outer(rtl::New<TWhereFilterGroup>());
    outer->Add(inner);
    outer->Add(Filter("C", "3", loEqual));

    // The source's last reference is held by the receiver's own member set.
    outer->Assign(inner);
    // Outer's earlier members, inner and C, are gone, and outer now shows only inner's two
    // filters.
    EXPECT_EQ(outer->GetText(), "( (A = 1) OR (B = 'x'))");
    // Outer was made without a concatenation argument; after Assign its concatenation is inner's
    // wcOr.
    EXPECT_EQ(outer->Concatenation(), wcOr);
    EXPECT_NE(outer->Filters()->GetElement(0), nullptr);

    rtl::Owned<TWhereFilter> filter(Filter("A", "1", loEqual));
    try {
        // A plain filter is not a group, so Assign throws EInvalidCast with the group-specific
        // message.
        outer->Assign(filter.Get());
        FAIL();
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TWhereFilterGroup item expected");
    }
}

// ---------------------------------------------------------------- structures

TEST(DataStructure, CoreItemStatements)
{
    // The address kind's where clause comes from its type group, here 'AT'. Select aliases each
    // column to its data name. Insert lists the key column DS_ID, update leaves DS_ID out of its
    // set list, and update and delete use the group filter.
    rtl::Owned<TAddressKind> kind(rtl::New<TAddressKind>());
    TDataStructure* structure = kind->Structure();
    EXPECT_EQ(Lines(structure->CreateSelectSQL()),
              "select\nDS_ID as ID,\nDS_GROUP as SelectionGroup,\nDS_VALUE as SelectionValue,\n"
              "DS_DESCRIPTION as Description\nfrom TBL_DESCRIPTIONS\nwhere  (DS_GROUP = 'AT')\n");
    EXPECT_EQ(Lines(structure->CreateInsertSQL()),
              "insert into TBL_DESCRIPTIONS (DS_ID, \nDS_GROUP, \nDS_VALUE, \nDS_DESCRIPTION)\n"
              "values (:ID, \n:SelectionGroup, \n:SelectionValue, \n:Description)\n");
    EXPECT_EQ(Lines(structure->CreateUpdateSQL()),
              "update TBL_DESCRIPTIONS\nset\nDS_GROUP = :SelectionGroup,\nDS_VALUE = :SelectionValue,\n"
              "DS_DESCRIPTION = :Description\nwhere  (DS_GROUP = 'AT')\n");
    EXPECT_EQ(Lines(structure->CreateDeleteSQL()), "delete from TBL_DESCRIPTIONS\nwhere  (DS_GROUP = 'AT')\n");

    // With an empty type group the delete falls back to the key filter "(DS_ID = :ID)".
    kind->SetTypeGroup("");
    EXPECT_EQ(Lines(structure->CreateDeleteSQL()), "delete from TBL_DESCRIPTIONS\nwhere (DS_ID = :ID)\n");
    // Setting the group twice leaves a single filter with the last value, "RPTAB", rather than two
    // filters.
    kind->SetTypeGroup("LND");
    kind->SetTypeGroup("RPTAB");
    EXPECT_EQ(structure->WhereClause()->GetText(), "where  (DS_GROUP = 'RPTAB')");
    rtl::Owned<TCountry> country(rtl::New<TCountry>());
    // A new TCountry starts with the group LND.
    EXPECT_EQ(country->Structure()->WhereClause()->GetText(), "where  (DS_GROUP = 'LND')");
}

TEST(DataStructure, ValidateAndLookups)
{
    struct Step {
        std::function<void(TDataStructure*)> Change;
        const char* Message;
    };
    rtl::Owned<TDataStructure> structure(rtl::New<TDataStructure>());
    structure->SetKeyField(rtl::New<TDataField>("K_ID", "ID", varInteger));
    // The steps build on the same structure. A key field alone still counts as undefined. Adding a
    // field then leads to the missing table error, and clearing the key after setting the table
    // leads to the missing key error. In each state CreateSelectSQL fails the same way.
    const Step steps[] = {
        {[](TDataStructure*) {}, "The objects datastructure is undefined"},
        {[](TDataStructure* s) { s->AddField("K_NAME", "Name", varString); }, "No table name is specified"},
        {[](TDataStructure* s) {
             s->SetTableName("T");
             s->SetKeyField(nullptr);
         },
         "No key field is specified"},
    };
    for (const Step& step : steps) {
        step.Change(structure.Get());
        try {
            structure->Validate();
            FAIL() << step.Message;
        } catch (const EIncompleteData& e) {
            EXPECT_STREQ(e.what(), step.Message);
        }
        EXPECT_THROW(rtl::Owned<TSelectSQL>(structure->CreateSelectSQL()), EIncompleteData);
    }
    try {
        structure->NewID();
        FAIL();
    } catch (const EIncompleteData& e) {
        EXPECT_STREQ(e.what(), "No generator name is specified");
    }

    // Two fields now share the data name "ID", and GetFieldName returns the later one, K_ID2; K_ID
    // left with the cleared key.
    structure->AddField("K_ID2", "ID", varInteger);
    EXPECT_EQ(structure->GetFieldName("ID"), "K_ID2");
    // An unknown data name gives null from FindField but an EConvertError from GetFieldName. A
    // name that differs only in case, "name" against "Name", makes FindField throw.
    EXPECT_EQ(structure->FindField("Nothing"), nullptr);
    try {
        structure->FindField("name");
        FAIL();
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "DataName are aqual but CompareStr returns not 0");
    }
    try {
        structure->GetFieldName("Nothing");
        FAIL();
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "Nothing has no corresponding datafield in this structure");
    }

    rtl::Owned<TDataField> field(rtl::New<TDataField>("A", "B", varString));
    rtl::Owned<TWhereFilter> filter(Filter("A", "1", loEqual));
    try {
        field->CompareTo(filter.Get());
        FAIL();
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TDataField item expected");
    }
}

// SetFieldValue looks for the dataset field first by data name ("Name"), then by column name
// ("K_CODE", since "Code" is absent). When neither exists, as for K_X, it returns false.
TEST(DataStructure, FieldValuesByDataNameThenColumn)
{
    db::TMemDataSet dataSet;
    dataSet.FieldDefs()->Add("Name", db::TFieldType::ftString, 20);
    dataSet.FieldDefs()->Add("K_CODE", db::TFieldType::ftInteger);
    dataSet.Open();
    dataSet.Append();
    rtl::Owned<TDataField> byData(rtl::New<TDataField>("K_NAME", "Name", varString));
    rtl::Owned<TDataField> byColumn(rtl::New<TDataField>("K_CODE", "Code", varInteger));
    rtl::Owned<TDataField> missing(rtl::New<TDataField>("K_X", "X", varInteger));
    EXPECT_TRUE(TDataStructure::SetFieldValue(&dataSet, byData.Get(), std::string("Zoë")));
    EXPECT_TRUE(TDataStructure::SetFieldValue(&dataSet, byColumn.Get(), 12));
    EXPECT_FALSE(TDataStructure::SetFieldValue(&dataSet, missing.Get(), 1));
    EXPECT_EQ(dataSet.FieldByName("Name")->AsString(), "Zoë");
    EXPECT_EQ(dataSet.FieldByName("K_CODE")->AsInteger(), 12);
}

// ---------------------------------------------------------------- core items without a database

TEST(CoreDataItem, ComparesByGroupThenValue)
{
    // The type group is compared first, so "AT" sorts before "LND" whatever the values are. Only
    // equal groups go on to compare values, where 2 against 1 gives cmpGreater.
    rtl::Owned<TCoreDataItem> a(rtl::New<TCoreDataItem>());
    rtl::Owned<TCoreDataItem> b(rtl::New<TCoreDataItem>());
    a->SetTypeGroup("AT");
    b->SetTypeGroup("LND");
    EXPECT_EQ(a->CompareTo(b.Get()), cmpSmaller);
    b->SetTypeGroup("AT");
    a->SetValue(2);
    b->SetValue(1);
    EXPECT_EQ(a->CompareTo(b.Get()), cmpGreater);
    b->SetValue(2);
    EXPECT_EQ(a->CompareTo(b.Get()), cmpEqual);
    rtl::Owned<TDataField> field(rtl::New<TDataField>("A", "B", varString));
    try {
        a->CompareTo(field.Get());
        FAIL();
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TCoreDataItem expected");
    }
}

TEST(CoreDataItem, ReadsAndWritesDataSetRows)
{
    db::TMemDataSet dataSet;
    dataSet.FieldDefs()->Add("ID", db::TFieldType::ftInteger);
    dataSet.FieldDefs()->Add("SelectionGroup", db::TFieldType::ftString, 10);
    dataSet.FieldDefs()->Add("SelectionValue", db::TFieldType::ftInteger);
    dataSet.FieldDefs()->Add("DS_DESCRIPTION", db::TFieldType::ftString, 50);
    dataSet.Open();

    // Columns are matched the same way: SelectionGroup by data name, and DS_DESCRIPTION by column
    // name because no "Description" field exists.
    rtl::Owned<TCountry> country(rtl::New<TCountry>());
    country->SetID(4);
    country->SetValue(31);
    country->SetDescription("Nederland");
    bool asked = false;
    // A handler that returns false leaves the record unposted in dsInsert. Cancel drops it, so the
    // later write posts the only record.
    country->OnBeforePost = [&](db::TDataSet*) {
        asked = true;
        return false;
    };
    country->WriteToDataSet(&dataSet);
    EXPECT_TRUE(asked);
    EXPECT_EQ(dataSet.State(), db::TDataSetState::dsInsert);
    dataSet.Cancel();
    country->OnBeforePost = nullptr;
    country->WriteToDataSet(&dataSet);
    ASSERT_EQ(dataSet.RecordCount(), 1);
    EXPECT_EQ(dataSet.FieldByName("SelectionGroup")->AsString(), "LND");
    EXPECT_EQ(dataSet.FieldByName("DS_DESCRIPTION")->AsString(), "Nederland");

    dataSet.Close();
    db::TMemDataSet read;
    read.FieldDefs()->Add("ID", db::TFieldType::ftInteger);
    read.FieldDefs()->Add("SelectionGroup", db::TFieldType::ftString, 10);
    read.FieldDefs()->Add("SelectionValue", db::TFieldType::ftInteger);
    read.FieldDefs()->Add("Description", db::TFieldType::ftString, 50);
    read.Open();
    read.AppendRecord({9, std::string("AT"), 2, std::string("Postadres")});
    // Reading marks New, Deleted and Modified items as rsModified and leaves rsUnchanged as it is.
    // The where clause follows the group read from the row, "AT".
    const std::pair<TRowState, TRowState> states[] = {
        {rsUnchanged, rsUnchanged}, {rsNew, rsModified}, {rsDeleted, rsModified}, {rsModified, rsModified}};
    for (auto [before, after] : states) {
        rtl::Owned<TCoreDataItem> item(rtl::New<TCoreDataItem>());
        item->SetState(before);
        item->ReadFromDataSet(&read);
        EXPECT_EQ(item->GetState(), after);
        EXPECT_EQ(item->GetID(), 9);
        EXPECT_EQ(item->GetTypeGroup(), "AT");
        EXPECT_EQ(item->GetValue(), 2);
        EXPECT_EQ(item->GetDescription(), "Postadres");
        EXPECT_EQ(item->Structure()->WhereClause()->GetText(), "where  (DS_GROUP = 'AT')");

        rtl::Owned<TCoreDataItem> copy(rtl::New<TCoreDataItem>());
        // Assign returns the receiver and copies the state, the ID and what CompareTo uses.
        EXPECT_EQ(copy->Assign(item.Get()), copy.Get());
        EXPECT_EQ(copy->CompareTo(item.Get()), cmpEqual);
        EXPECT_EQ(copy->GetState(), after);
        EXPECT_EQ(copy->GetID(), 9);
    }
}

}  // namespace
