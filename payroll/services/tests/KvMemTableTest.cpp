/*
 * Tests TKvkbmMemTable's statement builders and value routines, and its round trip with a
 * database. Statement texts are compared with fixed strings under Dutch and English separators,
 * because numbers must carry a point and no thousands separator and dates must be month/day/year
 * whatever rtl::FormatSettings holds; each test that changes those global settings saves and
 * restores them. TableFixture gives an open in-memory table with ID, NAME and AMOUNT for the
 * golden texts. The database tests load rows through SQL, change them and write the pending
 * changes back with UpdateDelta.
 */
#include "AlgFunc.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "StringList.h"
#include "SysUtils.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TableFixture {
    rtl::Owned<TKvkbmMemTable> table{new TKvkbmMemTable()};
    TableFixture()
    {
        table->SetName("kbmX");
        table->FieldDefs()->Add("ID", db::TFieldType::ftInteger, 0, false);
        table->FieldDefs()->Add("NAME", db::TFieldType::ftString, 30, false);
        table->FieldDefs()->Add("AMOUNT", db::TFieldType::ftFloat, 0, false);
        table->Open();
    }
};

TEST(MemTableStatements, GoldenTexts)
{
    // AlgSetDutchSeparators changes global settings, restored at the end.
    rtl::TFormatSettings saved = rtl::FormatSettings;
    AlgSetDutchSeparators();
    TableFixture f;
    f.table->AppendRecord({db::Variant(7), db::Variant(std::string("Jan \"Piet\"")), db::Variant(1234567.891)});
    // ID, the generator field, takes GEN_ID(GEN_X, 1) instead of 7; the text is double-quoted with
    // inner quotes doubled; 1234567.891 at 2 decimals becomes 1234567.89 with no thousands
    // separator.
    EXPECT_EQ(InsertStatement(f.table.Get(), "T_X", false, "ID", "GEN_X", 2, 0),
              "insert into T_X (ID,NAME,AMOUNT) values (GEN_ID(GEN_X, 1),\"Jan \"\"Piet\"\"\",1234567.89);");
    // Key value 7 goes into the where clause and ID is left out of the set list.
    EXPECT_EQ(UpdateStatement(f.table.Get(), "T_X", 0, 2, 0, false, 7),
              "update T_X set NAME=\"Jan \"\"Piet\"\"\",AMOUNT=1234567.89 where ID=7;");
    // Separators are restored, also after a failure.
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');
    f.table->Edit();
    f.table->FieldByName("AMOUNT")->SetAsFloat(std::numeric_limits<double>::infinity());
    f.table->Post();
    // Infinity cannot be written as a number, so the builder raises.
    EXPECT_THROW(InsertStatement(f.table.Get(), "T_X", false, "", "", 2, 0), rtl::EConvertError);
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');

    // Nulls, empty texts, zeros; tags.
    f.table->Edit();
    f.table->FieldByName("ID")->SetAsInteger(0);
    f.table->FieldByName("NAME")->SetAsString("");
    f.table->FieldByName("AMOUNT")->Clear();
    f.table->Post();
    // A zero ID is written as 0 here, though SqlIntegerValue gives null for 0; the empty name and
    // cleared amount give null.
    EXPECT_EQ(InsertStatement(f.table.Get(), "T_X", false, "", "", 2, 0),
              "insert into T_X (ID,NAME,AMOUNT) values (0,null,null);");
    f.table->FieldByName("NAME")->SetTag(1);
    f.table->FieldByName("ID")->SetTag(1);
    // With tags on and tag 1, only fields tagged 1 are written: ID and NAME, AMOUNT is left out.
    EXPECT_EQ(InsertStatement(f.table.Get(), "T_X", true, "", "", 2, 1), "insert into T_X (ID,NAME) values (0,null);");
    f.table->FieldByName("ID")->SetTag(0);
    f.table->FieldByName("NAME")->SetTag(0);
    // No field has tag 5, so no statement can be built.
    EXPECT_THROW(InsertStatement(f.table.Get(), "T_X", true, "", "", 2, 5), db::EDatabaseError);
    rtl::FormatSettings = saved;
}

TEST(MemTableStatements, ValueRoutines)
{
    EXPECT_EQ(SqlIntegerValue(0), "null");
    EXPECT_EQ(SqlIntegerValue(-3), "-3");
    EXPECT_EQ(SqlBooleanValue(true), "\"T\"");
    EXPECT_EQ(SqlStringValue(""), "null");
    // Quotes, $ and * become blanks before the ends are trimmed: between a and b stand the second
    // quote, the blank and the $, three blanks; the trailing * is trimmed away.
    EXPECT_EQ(SqlCleanStringValue("  \"a\" $b* "), "\"a   b\"");
    // Only quotes leave nothing, which gives null.
    EXPECT_EQ(SqlCleanStringValue("\"\""), "null");
    EXPECT_EQ(SqlCleanText("caf\xc3\xa9 \xc3\xa7 \xe2\x82\xac"), "caf\xc3\xa9   \xe2\x82\xac");  // UTF-8
    // The two-byte character in the middle becomes one blank in UTF-8, as the single byte does in
    // Windows-1252; the other accented bytes are kept.
    EXPECT_EQ(SqlCleanText("caf\xe9 \xe7 \x80"), "caf\xe9   \x80");                            // Windows-1252
    // The brackets, braces and quote become blanks; the leading ones are trimmed, the three after
    // a remain.
    EXPECT_EQ(SqlCleanText("[{a}]'@+Z_"), "a   @+Z_");
    EXPECT_THROW(SqlFloatValue(std::nan("")), rtl::EConvertError);
}

// Numbers in statements have a decimal point and no thousands separator
// whatever the region's separators are.
TEST(MemTableStatements, NumbersUnderEitherSeparators)
{
    rtl::TFormatSettings saved = rtl::FormatSettings;
    for (void (*separators)() : {AlgSetEnglishSeparators, AlgSetDutchSeparators}) {
        separators();
        SCOPED_TRACE(rtl::FormatSettings.DecimalSeparator);
        // Two decimals by default: 1234.5 becomes 1234.50 and -1234567.125 becomes -1234567.13.
        EXPECT_EQ(SqlFloatValue(1234.5), "1234.50");
        EXPECT_EQ(SqlFloatValue(-1234567.125), "-1234567.13");
        // At 3 decimals -0.0005 becomes -0.001.
        EXPECT_EQ(SqlFloatValueDecimals(3, -0.0005), "-0.001");
    }
    rtl::FormatSettings = saved;
}

// Dates in statements are month/day/year whatever the region's date
// separator is ("03.05.2013" would be the 3rd of May to the database).
TEST(MemTableStatements, DatesUnderEachSeparator)
{
    rtl::TFormatSettings saved = rtl::FormatSettings;
    rtl::Owned<TKvkbmMemTable> table(new TKvkbmMemTable());
    table->FieldDefs()->Add("ID", db::TFieldType::ftInteger, 0, false);
    table->FieldDefs()->Add("D", db::TFieldType::ftDate, 0, false);
    table->FieldDefs()->Add("DT", db::TFieldType::ftDateTime, 0, false);
    table->FieldDefs()->Add("B", db::TFieldType::ftBoolean, 0, false);
    table->Open();
    table->AppendRecord({db::Variant(1), db::Variant::FromDateTime(rtl::EncodeDate(2013, 3, 5)),
                         db::Variant::FromDateTime(rtl::EncodeDateTime(2013, 3, 5, 14, 7, 9, 0)), db::Variant(true)});
    for (char sep : {'/', '-', '.'}) {
        rtl::FormatSettings.DateSeparator = sep;
        // The time separator follows the date separator only for '.', so every kind of regional
        // format is covered.
        rtl::FormatSettings.TimeSeparator = sep == '.' ? '.' : ':';
        EXPECT_EQ(UpdateStatement(table.Get(), "T", 0, 2, 0, false, 1),
                  "update T set D=\"03/05/2013\",DT=\"03/05/2013 14:07:09\",B=\"T\" where ID=1;")
            << sep;
    }
    rtl::FormatSettings = saved;
}

TEST(MemTableFields, CreateDataSetField)
{
    rtl::Owned<db::TMemDataSet> data(new db::TMemDataSet());
    data->SetName("ds");
    std::string format = "x";
    // A currency field is made as a float field named from the dataset and field names, and the
    // display format is written through the pointer.
    db::TField* f = CreateDataSetField(data.Get(), data.Get(), "A", "A", db::TFieldType::ftCurrency, 0, 0, &format);
    EXPECT_EQ(format, "#,##0.00;-#,##0.00;0.00");
    EXPECT_EQ(f->Name(), "ds_A");
    EXPECT_EQ(f->DataType(), db::TFieldType::ftFloat);
    EXPECT_EQ(CreateDataSetField(data.Get(), data.Get(), "M", "M", db::TFieldType::ftMemo, 0, 1)->DataType(),
              db::TFieldType::ftMemo);
    // Mode 5 for a memo creates no field and returns null.
    EXPECT_EQ(CreateDataSetField(data.Get(), data.Get(), "M", "M2", db::TFieldType::ftMemo, 0, 5), nullptr);
    try {
        CreateDataSetField(data.Get(), data.Get(), "X", "X", db::TFieldType::ftDate, 0, 0);
        FAIL();
    } catch (const db::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Fields of type ftDate are not supported");
    }
}

TEST(MemTableDatabase, RoundTrip)
{
    TPayrollTestDatabase db;
    // The generator starts at 10, so its next value is 11.
    db.RunSql("create generator GEN_X; set generator GEN_X to 10;"
              "create table T_X (ID integer not null primary key, NAME varchar(30), AMOUNT double precision,"
              " DAG date, NOTE blob sub_type 1);"
              "insert into T_X values (1, \"een\", 1.5, \"01/02/2013\", \"m\");"
              "insert into T_X values (2, \"twee\", 2.5, null, null);"
              "insert into T_X values (3, \"drie\", 3.5, null, null);");
    auto open = [] {
        auto* t = new TKvkbmMemTable();
        t->Databasename = DefaultDatabaseName;
        t->SQL()->Add("select ID, NAME, AMOUNT, DAG, NOTE from T_X order by ID");
        t->GeneratorName = "GEN_X";
        t->GeneratorField = "ID";
        t->Open();
        return t;
    };
    rtl::Owned<TKvkbmMemTable> t(open());
    ASSERT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->ChangeCount(), 0);
    // With AutoGenerator set, Append fills ID from GEN_X: 11.
    t->AutoGenerator = true;
    t->Append();
    EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 11);
    t->FieldByName("NAME")->SetAsString("vier \"4\" \xc3\xa9");
    t->FieldByName("AMOUNT")->SetAsFloat(4.25);
    t->FieldByName("NOTE")->SetAsString("memo \"x\"");
    t->Post();
    ASSERT_TRUE(t->Locate("ID", db::Variant(2)));
    t->Edit();
    t->FieldByName("NAME")->SetAsString("TWEE");
    t->Post();
    ASSERT_TRUE(t->Locate("ID", db::Variant(3)));
    t->Delete();
    // Three pending changes: the insert, the edit and the delete.
    EXPECT_EQ(t->ChangeCount(), 3);
    // UpdateDelta writes them and clears the list; TableName is taken from the select's from
    // clause.
    t->UpdateDelta();
    EXPECT_EQ(t->ChangeCount(), 0);
    EXPECT_EQ(t->TableName, "T_X");

    // Reopened: row 3 is gone, row 2 renamed, and the new row carries 12, because Append took 11
    // and the insert statement drew the next value.
    rtl::Owned<TKvkbmMemTable> again(open());
    ASSERT_EQ(again->RecordCount(), 3);
    again->First();
    EXPECT_EQ(again->FieldByName("NAME")->AsString(), "een");
    again->Next();
    EXPECT_EQ(again->FieldByName("NAME")->AsString(), "TWEE");
    again->Next();
    // The insert statement takes the generator's value for the generator field.
    EXPECT_EQ(again->FieldByName("ID")->AsInteger(), 12);
    EXPECT_EQ(again->FieldByName("NAME")->AsString(), "vier \"4\" \xc3\xa9");
    EXPECT_DOUBLE_EQ(again->FieldByName("AMOUNT")->AsFloat(), 4.25);
    EXPECT_EQ(again->FieldByName("NOTE")->AsString(), "memo \"x\"");

    // A failing statement: the change stays pending and the message says why.
    again->Edit();
    again->FieldByName("AMOUNT")->SetAsFloat(std::numeric_limits<double>::infinity());
    // Infinity cannot be written, so UpdateDelta fails with an "Error in resolve: " prefix and the
    // change stays pending.
    again->Post();
    try {
        again->UpdateDelta();
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error in resolve: ", 0), 0u);
    }
    EXPECT_EQ(again->ChangeCount(), 1);
    // Refresh drops the pending change and reloads the three stored rows.
    again->Refresh();
    EXPECT_EQ(again->ChangeCount(), 0);
    EXPECT_EQ(again->RecordCount(), 3);
}

TEST(MemTableDatabase, EmptySqlLoadsNothing)
{
    // No SQL: opening gives an empty table, and NextKey is -1.
    rtl::Owned<TKvkbmMemTable> t(new TKvkbmMemTable());
    t->FieldDefs()->Add("ID", db::TFieldType::ftInteger, 0, false);
    t->Open();
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(t->NextKey(), -1);
}

}  // namespace
