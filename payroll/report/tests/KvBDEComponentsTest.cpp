// The report memory table: field definitions stored in a definition and
// applied on load, its field operations, and the stored text read back.
#include "frx_kvBDEComponents.h"

#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "Report.h"

#include <gtest/gtest.h>

namespace {

// Three field lines in the form name;type;size;kind. "Amount" gives its type as the number 6
// instead of a name and leaves out the kind, so the loader must accept both a numeric type and a
// missing kind.
const char* const kDefinition =
    "<report format=\"1\"><datasets><component class=\"TfrxBDEkbmMemTable\" name=\"Totals\">"
    "<property name=\"frxFields\">Name;ftString;40;fkData\nAmount;6;0\nBooked;ftDateTime;0;fkData</property>"
    "</component></datasets><page/></report>";

// Looks up the component loaded from kDefinition. The test throws instead of returning null, so
// the callers can dereference the result without a check.
TfrxBDEkbmMemTable* MemTable(report::TReport& Report)
{
    // The dynamic_cast yields null both when no "Totals" component exists and when it has another
    // class, and either case ends in the throw below.
    auto* table = dynamic_cast<TfrxBDEkbmMemTable*>(Report.FindComponent("Totals"));
    if (!table)
        throw std::runtime_error("no memory table in the report");
    return table;
}

TEST(ReportMemTable, StoredFieldDefinitionsBecomeFieldsOnLoad)
{
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    report->LoadFromText(kDefinition);
    TfrxBDEkbmMemTable* table = MemTable(*report);
    // Loading registers the component's inner kbm table as the report dataset, under the
    // component's own name.
    ASSERT_EQ(report->FindDataSet("Totals"), table->kbmMemTable());
    db::TFields* fields = table->kbmMemTable()->Fields();
    ASSERT_EQ(fields->Count(), 3);
    const char* names[] = {"Name", "Amount", "Booked"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fields->Fields(i)->FieldName(), names[i]);
        // Each field's component name is the table's name, an underscore and the field name, e.g.
        // "Totals_Amount".
        EXPECT_EQ(fields->Fields(i)->Name(), std::string("Totals_") + names[i]);
    }
    EXPECT_EQ(fields->Fields(0)->DataType(), db::TFieldType::ftString);
    EXPECT_EQ(fields->Fields(0)->Size(), 40);
    // The numeric type 6 gives a float field, and the field carries the two-decimal display format
    // with thousands separators.
    EXPECT_EQ(rtl::As<db::TFloatField>(fields->Fields(1))->DisplayFormat(), "#,##0.00;-#,##0.00;0.00");
    EXPECT_EQ(fields->Fields(2)->DataType(), db::TFieldType::ftDateTime);
    // IndexOf ignores case ("amount" finds "Amount" at 1) and gives -1 for an unknown name.
    EXPECT_EQ(table->FieldDefinitions().IndexOf("amount"), 1);
    EXPECT_EQ(table->FieldDefinitions().IndexOf("missing"), -1);

    // The table holds rows with those fields, and the stored text reads back equal.
    table->kbmMemTable()->Open();
    // One row with an accented string, a float and a date shows that the created fields hold
    // values of their types.
    table->kbmMemTable()->AppendRecord({"Één", 12.5, db::Variant::FromDateTime(rtl::EncodeDate(2013, 1, 2))});
    EXPECT_EQ(table->kbmMemTable()->FieldByName("Amount")->AsFloat(), 12.5);
    TfrxFields copy;
    // Feeding Text back through SetText and comparing the two Text results checks that the stored
    // form round-trips unchanged.
    copy.SetText(table->FieldDefinitions().Text());
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Text(), table->FieldDefinitions().Text());
}

TEST(ReportMemTable, DamagedDefinitionsAndUnsupportedTypesAreRefused)
{
    // Each text breaks one rule: no type, an unknown type, a size that is not a number, an unknown
    // kind, an empty name, a fifth part, or a negative size.
    for (const char* text : {"Name", "Name;ftNothing", "Name;ftString;x", "Name;ftString;1;fkNothing", ";ftString",
                             "A;ftString;1;fkData;extra", "A;ftString;-1"}) {
        TfrxFields fields;
        EXPECT_THROW(fields.SetText(text), report::EReportError) << text;
    }
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    // The boolean line parses as a field definition, but loading the report still fails with
    // rtl::Exception.
    EXPECT_THROW(report->LoadFromText("<report format=\"1\"><datasets><component class=\"TfrxBDEkbmMemTable\" "
                                      "name=\"Totals\"><property name=\"frxFields\">Flag;ftBoolean</property>"
                                      "</component></datasets><page/></report>"),
                 rtl::Exception);
}

TEST(ReportMemTable, CreateFieldByScriptTypeNumbers)
{
    rtl::Owned<TfrxBDEkbmMemTable> table(rtl::New<TfrxBDEkbmMemTable>());
    table->SetName("T");
    // Script type 6 gives a float field. The "0.0" passed in is not what the field shows; it still
    // gets the standard two-decimal format.
    db::TField* amount = table->CreateField("Amount", 6, 0, 0, "0.0");
    EXPECT_EQ(rtl::As<db::TFloatField>(amount)->DisplayFormat(), "#,##0.00;-#,##0.00;0.00");
    EXPECT_EQ(amount->Name(), "T_Amount");
    EXPECT_EQ(table->CreateField("Note", 16, 0, 3, ""), nullptr);
    EXPECT_TRUE(dynamic_cast<db::TMemoField*>(table->CreateField("Memo", 16, 0, 1, "")));
    EXPECT_THROW(table->CreateField("Small", 2, 0, 0, ""), db::EDatabaseError);
    EXPECT_EQ(table->kbmMemTable()->Fields()->Count(), 2);

    rtl::Owned<TKvkbmMemTable> other(rtl::New<TKvkbmMemTable>());
    // Builds a lookup field: the key field DEPT_ID is matched against ID in the other table, and
    // NAME is returned.
    db::TField* look = table->CreateLookupField("Dept", 1, 20, 0, "", "DEPT_ID", "ID", "NAME", other.Get());
    EXPECT_EQ(look->FieldKind(), db::TFieldKind::fkLookup);
    EXPECT_EQ(look->LookupDataSet(), other.Get());
    EXPECT_EQ(look->LookupResultField, "NAME");
}

}  // namespace
