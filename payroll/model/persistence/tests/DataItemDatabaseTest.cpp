// Data items against an embedded payroll database: statements run with the
// item's values as parameters, new keys come from the generator, and the
// statements a group filter leaves without a key condition never run.
#include "un_AddressTypes.h"
#include "un_CoreDataItem.h"
#include "un_DataStructure.h"
#include "un_WhereFilter.h"

#include "AlgDatabase.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

namespace {

class DataItemDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDatabase = std::make_unique<TPayrollTestDatabase>();
        FDatabase->RunSql(
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, \"AT\", 1, \"Woonadres\");"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, \"AT\", 2, \"Postadres\");"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (3, \"LND\", 1, \"Nederland\");"
            "set generator GN_DESCRIPTOINS to 100;");
    }
    void TearDown() override { FDatabase.reset(); }

    // The rows of TBL_DESCRIPTIONS as "id group value description" lines, by id.
    std::string Rows()
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->Add("select DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS order by DS_ID");
        query->Open();
        std::string rows;
        for (; !query->Eof(); query->Next())
            rows += query->Fields()->Fields(0)->AsString() + " " + query->Fields()->Fields(1)->AsString() + " " +
                    query->Fields()->Fields(2)->AsString() + " " + query->Fields()->Fields(3)->AsString() + "\n";
        return rows;
    }

    std::unique_ptr<TPayrollTestDatabase> FDatabase;
    const std::string FSeed = "1 AT 1 Woonadres\n2 AT 2 Postadres\n3 LND 1 Nederland\n";
};

TEST_F(DataItemDatabase, PostOfANewItemTakesItsKeyFromTheGenerator)
{
    rtl::Owned<TCoreDataItem> tab(rtl::New<TCoreDataItem>());
    tab->SetTypeGroup("RPTAB");
    tab->SetValue(4);
    // Quotes and non-ASCII text reach the database as a parameter value.
    tab->SetDescription("Überzicht \"jaar\" 'x'; drop table TBL_DESCRIPTIONS");
    tab->SetState(rsNew)->Post();
    EXPECT_EQ(tab->GetID(), 101);
    EXPECT_EQ(tab->GetState(), rsUnchanged);
    EXPECT_EQ(Rows(), FSeed + "101 RPTAB 4 Überzicht \"jaar\" 'x'; drop table TBL_DESCRIPTIONS\n");

    // Unchanged: nothing runs.
    tab->SetDescription("changed in memory only");
    tab->Post();
    EXPECT_EQ(Rows(), FSeed + "101 RPTAB 4 Überzicht \"jaar\" 'x'; drop table TBL_DESCRIPTIONS\n");
}

TEST_F(DataItemDatabase, UpdateAndDeleteOfAGroupedItemRunNothing)
{
    rtl::Owned<TAddressKind> kind(rtl::New<TAddressKind>());
    kind->ReadItem(2, "AT");
    ASSERT_EQ(kind->GetID(), 2);
    kind->SetDescription("Alles overschreven");
    for (TRowState state : {rsModified, rsDeleted}) {
        kind->SetState(state);
        EXPECT_THROW(kind->Post(), db::EDatabaseError);
        EXPECT_EQ(kind->GetState(), state);
        EXPECT_EQ(Rows(), FSeed);
    }
}

TEST_F(DataItemDatabase, UpdateAndDeleteByKeyWithoutAGroup)
{
    rtl::Owned<TCoreDataItem> item(rtl::New<TCoreDataItem>());
    item->ReadItem(1, "LND");
    ASSERT_EQ(item->GetID(), 3);
    // The item now carries the group it read; an item without one is keyed by id.
    item->SetTypeGroup("");
    // Bytes of an 8-bit text (Windows-1252) go in and come back as they are.
    item->SetDescription("Pays-Bas \xE9t\xE9");
    item->SetState(rsModified)->Post();
    EXPECT_EQ(Rows(), "1 AT 1 Woonadres\n2 AT 2 Postadres\n3  1 Pays-Bas \xE9t\xE9\n");
    rtl::Owned<TCoreDataItem> again(rtl::New<TCoreDataItem>());
    again->ReadItem(1, "");
    EXPECT_EQ(again->GetID(), 3);
    EXPECT_EQ(again->GetDescription(), "Pays-Bas \xE9t\xE9");
    item->SetState(rsDeleted)->Post();
    EXPECT_EQ(Rows(), "1 AT 1 Woonadres\n2 AT 2 Postadres\n");
}

TEST_F(DataItemDatabase, ReadItemOfAMissingCodeChangesNothing)
{
    rtl::Owned<TCountry> country(rtl::New<TCountry>());
    country->SetValue(77);
    country->SetDescription("kept");
    country->ReadItem(9, "LND");
    EXPECT_EQ(country->GetID(), -1);
    EXPECT_EQ(country->GetValue(), 77);
    EXPECT_EQ(country->GetDescription(), "kept");
    // The temporary group is gone again; the country's own filter stays.
    EXPECT_EQ(country->Structure()->WhereClause()->GetText(), "where  (DS_GROUP = 'LND')");

    country->ReadItem(1, "LND");
    EXPECT_EQ(country->GetID(), 3);
    EXPECT_EQ(country->GetValue(), 1);
    EXPECT_EQ(country->GetDescription(), "Nederland");
    EXPECT_EQ(country->Structure()->WhereClause()->GetText(), "where  (DS_GROUP = 'LND')");

    // A group that is not this item's own finds nothing through the item's
    // filter (both conditions must hold), and leaves no trace either.
    rtl::Owned<TAddressKind> kind(rtl::New<TAddressKind>());
    kind->ReadItem(1, "LND");
    EXPECT_EQ(kind->GetID(), -1);
    EXPECT_EQ(kind->Structure()->WhereClause()->GetText(), "where  (DS_GROUP = 'AT')");
}

TEST_F(DataItemDatabase, ARolledBackTransactionTakesTheInsertBack)
{
    FDatabase->Connection()->StartTransaction();
    rtl::Owned<TCoreDataItem> item(rtl::New<TCoreDataItem>());
    item->SetTypeGroup("RPSUB");
    item->SetValue(1);
    item->SetDescription("Tijdelijk");
    item->SetState(rsNew)->Post();
    FDatabase->Connection()->Rollback();
    EXPECT_EQ(Rows(), FSeed);
}

// A structured item whose structure its creator hands in.
class TTestStructuredItem : public TStructuredDataItem {
    RTL_DECLARE_CLASS(TTestStructuredItem)
public:
    std::string Name;

    void Finalize() override {}
    TkelCompare CompareTo(rtl::TObject*) override { return cmpEqual; }
    void AssignParams(TUniKvQuery* Query) override
    {
        Query->ParamByName("ID")->SetAsInteger(GetID());
        Query->ParamByName("Name")->SetAsString(Name);
    }
    void ReadFromDataSet(db::TDataSet*) override {}
    void WriteToDataSet(db::TDataSet*) override {}
};

}  // namespace

#include "ClassBuilder.h"
RTL_IMPLEMENT_CLASS(TTestStructuredItem, TStructuredDataItem)

namespace {

// An item given no structure has no statement to post with: each state that
// runs one raises the incomplete-data error naming the item, and the state
// stays as it was.
TEST_F(DataItemDatabase, PostingWithoutAStructureNamesTheItem)
{
    for (TRowState state : {rsNew, rsModified, rsDeleted}) {
        SCOPED_TRACE(int(state));
        rtl::Owned<TTestStructuredItem> item(rtl::New<TTestStructuredItem>());
        item->SetID(7);
        item->SetState(state);
        try {
            item->Post();
            ADD_FAILURE() << "no error";
        } catch (const EIncompleteData& e) {
            EXPECT_NE(std::string(e.what()).find("TTestStructuredItem 7"), std::string::npos) << e.what();
        }
        EXPECT_EQ(item->GetState(), state);
    }
    rtl::Owned<TTestStructuredItem> unchanged(rtl::New<TTestStructuredItem>());
    EXPECT_NO_THROW(unchanged->Post());
}

TEST_F(DataItemDatabase, AStructuredItemUsesTheStructureItIsGiven)
{
    rtl::Owned<TDataStructure> structure(rtl::New<TDataStructure>());
    structure->SetTableName("TBL_DESCRIPTIONS");
    structure->SetGeneratorName("GN_DESCRIPTOINS");
    structure->SetKeyField(rtl::New<TDataField>("DS_ID", "ID", varInteger));
    structure->AddField("DS_DESCRIPTION", "Name", varString);

    rtl::Owned<TTestStructuredItem> item(rtl::New<TTestStructuredItem>());
    EXPECT_EQ(item->GetStructure(), nullptr);
    item->SetStructure(structure.Get());
    item->Name = "Gestructureerd";
    item->SetState(rsNew)->Post();
    EXPECT_EQ(item->GetID(), 101);
    item->Name = "Bijgewerkt";
    item->SetState(rsModified)->Post();
    EXPECT_EQ(Rows(), FSeed + "101   Bijgewerkt\n");
    item.Reset();
    // The structure is still the creator's.
    EXPECT_EQ(structure->GetFieldName("Name"), "DS_DESCRIPTION");
}

}  // namespace
