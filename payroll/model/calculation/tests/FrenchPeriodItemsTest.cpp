// The French period items (Carte Orange and the precariousness provisions)
// in a tax options tree, against a payroll database (SQL dialect 1).
#include "Exceptions.h"
#include "UniKv.h"
#include "RecordTestSupport.h"
#include "tests/PayrollTestDatabase.h"
#include "un_CarteOrange.h"
#include "un_Precarite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;
template <class T>
using Ref = rtl::ItemRef<T>;
using Strings = std::vector<std::string>;

// Builds Item for Employee in period 6 in a new tree named Root, as the tax
// options do; answers the tree's entries.
Strings Built(TFrenchPeriodItem* Item, const char* Name, int32_t Employee, const std::string& Root = "TaxOptions")
{
    Item->Name = Name;
    Item->Location = "TaxOptions";
    Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(Root));
    Item->BuildIn(tree.Get(), 6, Employee);
    return recordtest::Entries(tree.Get());
}

Strings QueryLines(TFrenchPeriodItem* Item)
{
    Strings lines;
    for (int32_t i = 0; i < Item->Query()->SQL()->Count(); ++i)
        lines.push_back(Item->Query()->SQL()->Get(i));
    return lines;
}

class FrenchPeriodItems : public ::testing::Test {
protected:
    FrenchPeriodItems()
    {
        FDatabase.RunSql(
            // 101 has one row without and two with a ticket in period 6, and
            // a row in period 5; 102 has nothing in period 6.
            "insert into TBL_CARTE_ORANGE values (1, 101, 6, 'F', 10);"
            "insert into TBL_CARTE_ORANGE values (2, 101, 6, 'T', 20.5);"
            "insert into TBL_CARTE_ORANGE values (3, 101, 6, 'T', 5);"
            "insert into TBL_CARTE_ORANGE values (4, 101, 5, 'T', 99);"
            "insert into TBL_CARTE_ORANGE values (5, 102, 5, 'T', 99);"
            // 101: paid hours (kind 2, origin 1) in two rows and a provision
            // amount (kind 1, origin 2); a row of kind 3 is not a
            // precariousness value. 102: provision hours only.
            "insert into TBL_ARBEIDSCONTRACT_PRECARITE values (1, 101, 6, 1, 2, 0, 4.5);"
            "insert into TBL_ARBEIDSCONTRACT_PRECARITE values (2, 101, 6, 1, 2, 0, 3);"
            "insert into TBL_ARBEIDSCONTRACT_PRECARITE values (3, 101, 6, 2, 1, 120.25, 0);"
            "insert into TBL_ARBEIDSCONTRACT_PRECARITE values (4, 101, 6, 1, 3, 999, 999);"
            "insert into TBL_ARBEIDSCONTRACT_PRECARITE values (5, 102, 6, 1, 1, 0, 16);");
    }

    TPayrollTestDatabase FDatabase;
};

// Rows in ticket order: the last one's values stay.
TEST_F(FrenchPeriodItems, CarteOrangeTakesTheLastTicketRow)
{
    Ref<TCarteOrange> item(new TCarteOrange());
    EXPECT_EQ(Built(item.Get(), "CarteOrange", 101),
              (Strings{"CarteOrange", "CarteOrange.Tariff=25.5", "CarteOrange.Ticket=True"}));
    EXPECT_EQ(item->Expressions().size(), 2u);
}

TEST_F(FrenchPeriodItems, CarteOrangeWithoutRowsKeepsItsResetValues)
{
    Ref<TCarteOrange> item(new TCarteOrange());
    EXPECT_EQ(Built(item.Get(), "CarteOrange", 102),
              (Strings{"CarteOrange", "CarteOrange.Tariff=0.00", "CarteOrange.Ticket=False"}));
}

TEST_F(FrenchPeriodItems, PrecariteSetsOneExpressionPerRow)
{
    Ref<TPrecarite> item(new TPrecarite());
    EXPECT_EQ(Built(item.Get(), "Precarite", 101),
              (Strings{"Precarite", "Precarite.Heures=7.5", "Precarite.Montant=0.00",
                       "Precarite.ProvisionHeures=0.00", "Precarite.ProvisionMontant=120.25"}));
    Ref<TPrecarite> other(new TPrecarite());
    EXPECT_EQ(Built(other.Get(), "Precarite", 102),
              (Strings{"Precarite", "Precarite.Heures=0.00", "Precarite.Montant=0.00",
                       "Precarite.ProvisionHeures=16", "Precarite.ProvisionMontant=0.00"}));
}

// The statement of one employee and the expressions' locations in the tree.
TEST_F(FrenchPeriodItems, QueryOfTheEmployeeAndLocationsOfTheExpressions)
{
    Ref<TCarteOrange> item(new TCarteOrange());
    Built(item.Get(), "CarteOrange", 101);
    EXPECT_EQ(QueryLines(item.Get()),
              (Strings{"select co_rel_id as employee,co_yesno as ticket,sum(co_tariff) as tariff", "from tbl_carte_orange",
                       "where co_period=6", "and co_rel_id in (101)", "group by co_rel_id,co_yesno",
                       "order by co_rel_id,co_yesno"}));
    TkelExpression* tariff = item->Expressions().at("Tariff").Get();
    ASSERT_NE(tariff->GetState(item->GetTree()), nullptr);
    EXPECT_EQ(tariff->GetState(item->GetTree())->Location(), "TaxOptions.CarteOrange.Tariff");
}

// Employee ids reach the statement only as integers.
TEST_F(FrenchPeriodItems, EmployeeIdsMustBeIntegers)
{
    Ref<TPrecarite> item(new TPrecarite());
    EXPECT_THROW(item->BuildQuery(6, "101) or (1=1"), rtl::EConvertError);
    item->BuildQuery(6, "101, 102");
    EXPECT_EQ(QueryLines(item.Get()),
              (Strings{"select ap_rel_id as employee,ap_origin_id,ap_kind,sum(ap_amount) as amount,",
                       "sum(ap_hours) as hours from tbl_arbeidscontract_precarite", "where ap_period=6",
                       "and ap_rel_id in (101,102)", "group by ap_rel_id,ap_origin_id,ap_kind",
                       "order by ap_rel_id,ap_origin_id,ap_kind"}));
}

// Without the node "TaxOptions" nothing is made and no query runs (the
// tables are gone, so a query would fail).
TEST_F(FrenchPeriodItems, NothingWithoutTheTaxOptionsNode)
{
    FDatabase.RunSql("drop table TBL_CARTE_ORANGE; drop table TBL_ARBEIDSCONTRACT_PRECARITE;");
    Ref<TCarteOrange> carte(new TCarteOrange());
    EXPECT_EQ(Built(carte.Get(), "CarteOrange", 101, "Options"), (Strings{}));
    EXPECT_TRUE(carte->Expressions().empty());
    EXPECT_FALSE(carte->Query()->Active());
    Ref<TPrecarite> precarite(new TPrecarite());
    EXPECT_EQ(Built(precarite.Get(), "Precarite", 101, "Options"), (Strings{}));
    EXPECT_TRUE(precarite->Expressions().empty());
    EXPECT_ANY_THROW(Built(precarite.Get(), "Precarite", 101));
}

TEST(FrenchPeriodItemOrdering, ByNameAndOnlyWithItsOwnClass)
{
    Ref<TCarteOrange> a(new TCarteOrange());
    Ref<TCarteOrange> b(new TCarteOrange());
    Ref<TPrecarite> c(new TPrecarite());
    a->Name = "A";
    b->Name = "B";
    EXPECT_EQ(a->CompareTo(a.Get()), cmpEqual);
    EXPECT_NE(a->CompareTo(b.Get()), cmpEqual);
    try {
        a->CompareTo(c.Get());
        ADD_FAILURE() << "compared with another class";
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TCarteOrange expected.");
    }
}

}  // namespace
