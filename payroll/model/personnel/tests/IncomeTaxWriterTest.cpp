// The income-tax writer against a payroll database made by the test.
#include "AlgDatabase.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "StringList.h"
#include "Streams.h"
#include "UniKv.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "tests/PayrollTestDatabase.h"
#include "un_IncomeTax.h"
#include "un_IncomeTaxDataWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Each test gets a fresh database and a fresh set of class datasets. The constructor seeds tax 7
// (template 1) with link 1 and sets the generators. With these settings, the expectations show
// that new taxes get ids 101, 102 and so on, and new links get 11, 12 and so on.
class IncomeTaxWriter : public ::testing::Test {
protected:
    IncomeTaxWriter()
    {
        // The seeded row "7|1|Old|Before" is what the failure tests expect to find unchanged.
        FDatabase.RunSql("insert into TBL_INCOME_TAXES (IT_ID, IT_TEMPLATE, IT_NAME, IT_DESCRIPTION) "
                         "values (7, 1, 'Old', 'Before');"
                         "insert into TBL_INCOME_TAXES_TEMPLATE (ITT_ID, ITT_BPT_ID, ITT_IT_ID) values (1, 1, 7);"
                         "set generator GN_INCOME_TAXES to 100;"
                         "set generator GN_INCOME_TAXES_TEMPLATE to 10;");
    }

    // Writes the taxes (new, count 0: the class items take them over) into
    // class datasets and answers the TIncomeTax item.
    TkelDataSetItem* Written(std::vector<TIncomeTax*> Taxes)
    {
        // No log is given, so unsupported-property messages go nowhere here.
        Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(FSets.Get(), nullptr));
        // Numbers the object names Tax1, Tax2 and so on, so each call writes under a distinct
        // name.
        int i = 0;
        for (TIncomeTax* tax : Taxes)
            writer->WriteObject("Tax" + std::to_string(++i), tax);
        // Answers nullptr if no TIncomeTax item was created.
        return rtl::As<TkelDataSetItem>(FSets->GetByName("TIncomeTax"));
    }

    // Like the relational test's helper, but the template is chosen by the caller and the
    // description is "About <Name>", which the row checks expect.
    static TIncomeTax* Tax(int32_t Id, int32_t Template, const std::string& Name, const std::string& Rate)
    {
        auto* tax = new TIncomeTax();
        tax->SetID(Id);
        tax->SetTemplate(Template);
        tax->SetName(Name);
        tax->SetDescription("About " + Name);
        Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("Attributes"));
        tree->AddExpression("Rate", Rate);
        tax->SetAttributes(tree.Get());
        return tax;
    }

    // As the expectations show, each row comes back as its fields joined by '|'.
    std::vector<std::string> Rows(const std::string& SQL) const { return FDatabase.Rows(SQL); }

    std::vector<std::string> Taxes() const
    {
        // Ordered by id so the vector comparisons do not depend on the database's row order.
        return Rows("select IT_ID, IT_TEMPLATE, IT_NAME, IT_DESCRIPTION from TBL_INCOME_TAXES order by IT_ID");
    }
    std::vector<std::string> Links() const
    {
        return Rows("select ITT_ID, ITT_BPT_ID, ITT_IT_ID from TBL_INCOME_TAXES_TEMPLATE order by ITT_ID");
    }

    // Declared before FSets, so the database is built first and destroyed last.
    TPayrollTestDatabase FDatabase;
    Owned<TkelNameOrderedSet> FSets{rtl::New<TkelNameOrderedSet>()};
};

TEST_F(IncomeTaxWriter, UpdatesKnownTaxesAndInsertsNewOnesWithOneLink)
{
    // Tax 7 exists and is updated. Id 0 is new and gets 101 from the generator. Id 55 is not in
    // the table and is also inserted, getting 102 rather than 55.
    TkelDataSetItem* item = Written({Tax(7, 1, "Old", "1.5"), Tax(0, 2, "Caf\xE9", "2"), Tax(55, 3, "Loon", "3")});
    TIncomeTaxDataWriter::Instance().Write(item);
    EXPECT_EQ(Taxes(), (std::vector<std::string>{"7|1|Old|About Old", "101|2|Caf\xE9|About Caf\xE9",
                                                 "102|3|Loon|About Loon"}));
    // The known tax got no new link; each new one exactly one, to its template.
    EXPECT_EQ(Links(), (std::vector<std::string>{"1|1|7", "11|2|101", "12|3|102"}));
    // The new ids were written back into the dataset.
    db::TDataSet* rows = item->DataSet();
    // Walks the dataset from First to Eof to collect the ID field of each row.
    std::vector<int32_t> ids;
    for (rows->First(); !rows->Eof(); rows->Next())
        ids.push_back(rows->FieldByName("ID")->AsInteger());
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 101, 102}));

    // The attribute blob reads back as the tree.
    Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select IT_ATTRIBUTES from TBL_INCOME_TAXES where IT_ID = 101");
    query->Open();
    std::string blob = query->FieldByName("IT_ATTRIBUTES")->AsString();
    query->Close();
    Owned<rtl::TStringStream> stream(rtl::New<rtl::TStringStream>(blob));
    // Parses the stored blob back into an expression tree. The tax with id 101 was given Rate "2".
    Owned<TkelExpressionTree> tree(TIncomeTaxAttributes::Read(stream.Get(), nullptr));
    ASSERT_TRUE(tree);
    EXPECT_EQ(rtl::As<TkelExpression>(tree->GetByPath("Rate"))->ExpressionText(), "2");

    // Writing the same rows again only updates them.
    TIncomeTaxDataWriter::Instance().Write(item);
    EXPECT_EQ(Taxes().size(), 3u);
    EXPECT_EQ(Links().size(), 3u);
}

TEST_F(IncomeTaxWriter, AFailingRowLeavesNothingWritten)
{
    std::string tooLong(100, 'x');  // IT_NAME holds 60 characters
    // The first two rows would succeed: an update of 7 and an insert. Only the third row fails.
    TkelDataSetItem* item = Written({Tax(7, 1, "Changed", "1"), Tax(0, 2, "New", "2"), Tax(0, 3, tooLong, "3")});
    // The whole Write throws. The checks below show that neither the update of 7 nor the insert of
    // "New" was kept.
    EXPECT_THROW(TIncomeTaxDataWriter::Instance().Write(item), std::exception);
    EXPECT_EQ(Taxes(), std::vector<std::string>{"7|1|Old|Before"});
    EXPECT_EQ(Links(), std::vector<std::string>{"1|1|7"});
    TUniKvConnection* connection = FindKvConnection(DefaultDatabaseName);
    // After the failure, the writer's own transaction is no longer open on the default connection.
    EXPECT_FALSE(connection->InTransaction());

    // Inside a transaction of the caller, the caller decides.
    TkelDataSetItem* good = rtl::As<TkelDataSetItem>(FSets->GetByName("TIncomeTax"));
    good->DataSet()->Last();
    good->DataSet()->Delete();
    // When the caller has started the transaction, Write leaves it open, and the rollback undoes
    // both the update and the insert.
    connection->StartTransaction();
    TIncomeTaxDataWriter::Instance().Write(good);
    EXPECT_TRUE(connection->InTransaction());
    connection->Rollback();
    EXPECT_EQ(Taxes(), std::vector<std::string>{"7|1|Old|Before"});
}

TEST_F(IncomeTaxWriter, DeleteKeepsLinksAndClosedDataSetsDoNothing)
{
    TkelDataSetItem* item = Written({Tax(7, 1, "Old", "1")});
    // With the dataset closed, neither Write nor Delete changes the table.
    item->DataSet()->Close();
    TIncomeTaxDataWriter::Instance().Write(item);
    TIncomeTaxDataWriter::Instance().Delete(item);
    EXPECT_EQ(Taxes(), std::vector<std::string>{"7|1|Old|Before"});
    // Replacing the sets releases the old class items, so Written builds fresh datasets for the
    // second half.
    FSets.Reset(rtl::New<TkelNameOrderedSet>());
    item = Written({Tax(7, 1, "Old", "1")});
    // Delete removes tax row 7 but leaves link row "1|1|7" in place.
    TIncomeTaxDataWriter::Instance().Delete(item);
    EXPECT_TRUE(Taxes().empty());
    EXPECT_EQ(Links(), std::vector<std::string>{"1|1|7"});
}

}  // namespace
