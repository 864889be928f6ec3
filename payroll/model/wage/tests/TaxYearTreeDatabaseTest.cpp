// The tree of a small tax year against a payroll database (SQL dialect 1):
// the journal's statements run on Firebird and the tree's paths are golden.
#include "Handles.h"
#include "SysUtils.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "tests/PayrollTestDatabase.h"
#include "un_Journal.h"
#include "un_WagePeriod.h"
#include "WageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Employee 7 in 2013: January and February evaluated, March to do.
rtl::ItemRef<TTaxYear> SmallYear(const std::vector<bool>& Evaluated)
{
    // Tax year 20 of employee 7 in 2013 matches the TBL_TAX_YEARS row the fixture inserts. Each
    // entry of Evaluated adds a month, numbered from 1, as a tax period with that flag, and each
    // month gets PeriodType 4 in its attributes.
    rtl::ItemRef<TTaxYear> year(new TTaxYear());
    year->SetID(20);
    year->SetEmployee(7);
    year->SetTaxYear(2013);
    rtl::ItemRef<TkelOrderedSet> periods(new TkelOrderedSet());
    for (size_t i = 0; i < Evaluated.size(); ++i) {
        int32_t nr = static_cast<int32_t>(i) + 1;
        rtl::ItemRef<TWagePeriod> month(wagetest::NewMonth(nr));
        Owned<TkelExpressionTree> attributes(rtl::New<TkelExpressionTree>("Attributes"));
        attributes->AddExpression("PeriodType", "4");
        month->SetAttributes(attributes.Get());
        periods->Add(wagetest::NewTaxPeriod(nr, month.Get(), Evaluated[i]));
    }
    year->Periods()->SetPeriods(periods.Get());
    return year;
}

class TaxYearTreeDatabase : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so these rows are inserted before each one:
    // description groups 1 (JGDATA) and 0 (JGDATANV) plus one AT row, four rubric heads, the tax
    // years of employees 7 and 8, and journal rows for wage periods 101 to 103.
    TaxYearTreeDatabase()
    {
        FDatabase.RunSql(
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (1, 'JGDATA', 1, 'Bruto loon');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (2, 'JGDATANV', 0, 'Netto');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (3, 'AT', 1, 'Adres');"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_CUMULATIVE) "
            "  values (11, 1, 'Salaris', 1);"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_CUMULATIVE) "
            "  values (13, 1, 'Overwerk', 0);"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_CUMULATIVE) "
            "  values (21, 0, 'Reserve', 3);"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_CUMULATIVE) "
            "  values (22, 0, 'Elders', 1);"
            "insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (20, 7, 2013);"
            "insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (21, 8, 2013);"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (1, 20, 101, 7, 'T');"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (2, 20, 102, 7, 'T');"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (3, 20, 103, 7, 'F');"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (4, 21, 102, 8, 'T');"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_DEBET, "
            "  JD_CREDIT, JD_HOURS, JD_PERCENTAGE) values (1, 7, 101, 11, null, 1000.50, 0.25, 8, 10.5);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_DEBET, "
            "  JD_CREDIT, JD_HOURS, JD_PERCENTAGE) values (2, 7, 102, 11, null, 1000, 0, 8, 12.25);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_DEBET, "
            "  JD_CREDIT, JD_HOURS) values (3, 7, 102, 13, null, 80, 0, 1.5);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_DEBET) "
            "  values (4, 7, 101, 13, null, 70);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_DEBET) "
            "  values (5, 7, 103, 11, null, 3000);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_DEBET) "
            "  values (6, 8, 101, 11, null, 999);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_DEBET) "
            "  values (7, 7, 101, 11, 5, 5000);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_DEBET) "
            "  values (8, 7, 102, 21, null, 12);");
    }

    TPayrollTestDatabase FDatabase;
};

TEST_F(TaxYearTreeDatabase, GoldenPathsOfASmallYear)
{
    // March, wage period 103, is active. Cumulative sums take the periods before it, and the other
    // rubrics take 102, the last evaluated period of year 20 before March; tax period 4 belongs to
    // employee 8's year and does not count.
    rtl::ItemRef<TTaxYear> year(SmallYear({true, true, false}));
    // The Active bounds are day serials: March 2013's LowerBound 41334 is January's 41275 plus 31
    // + 28, UpperBound 41364 is 30 days later, and PayDate 41358 is 24 days after the lower bound.
    Owned<TkelExpressionTree> tree(year->CreateExpressionTree());
    // Cumulative rubrics: the sums of the periods before March without
    // project rows (Salaris, and Reserve, the only rubric of the "JGDATANV"
    // group 0 with cumulative kind 3); the other rubrics: February's values.
    const std::vector<std::string> golden = {
        "TaxYear",
        "TaxYear.Periods",
        "TaxYear.Periods.Active",
        "TaxYear.Periods.Active.Attributes",
        "TaxYear.Periods.Active.Attributes.PeriodType=4",
        "TaxYear.Periods.Active.DeclarationLowerBound=0",
        "TaxYear.Periods.Active.DeclarationUpperBound=0",
        "TaxYear.Periods.Active.FiscalWagePrevYear=0",
        "TaxYear.Periods.Active.LowerBound=41334",
        "TaxYear.Periods.Active.PayDate=41358",
        "TaxYear.Periods.Active.UpperBound=41364",
        "TaxYear.Periods.Pred",
        "TaxYear.Periods.Pred.Journal",
        "TaxYear.Periods.Pred.Journal.Brutoloon=Self.Salaris+Self.Overwerk",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk=Self.Debet-Self.Credit",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.Base=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.CalcWageBase=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.Credit=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.Days=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.Debet=80",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.Hours=1.5",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.ID=13",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.MaxBase=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.MinBase=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.Percentage=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Overwerk.WageBase=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris=Self.Debet-Self.Credit",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.Base=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.CalcWageBase=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.Credit=0.25",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.Days=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.Debet=2000.5",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.Hours=16",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.ID=11",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.MaxBase=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.MinBase=0",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.Percentage=12.25",
        "TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.WageBase=0",
        "TaxYear.Periods.Pred.Journal.Netto=Self.Reserve",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve=Self.Debet-Self.Credit",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.Base=0",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.CalcWageBase=0",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.Credit=0",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.Days=0",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.Debet=12",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.Hours=0",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.ID=21",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.MaxBase=0",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.MinBase=0",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.Percentage=0",
        "TaxYear.Periods.Pred.Journal.Netto.Reserve.WageBase=0",
        "TaxYear.Periods.Pred.Journal.Total=Parent.Netto+Parent.Brutoloon",
        "TaxYear.Year=2013",
    };
    // Salaris Debet 2000.5 = 1000.50 (101) + 1000 (102); row 7 carries a project, row 5 is March
    // itself and row 6 is employee 8. Hours is 8 + 8 = 16, but Percentage is February's 12.25, not
    // the sum 22.75. Overwerk shows February's 80 and 1.5, not January's 70. Elders, kind 1 in
    // group 0, is left out. The list is compared whole, in the order TreePaths returns.
    EXPECT_EQ(wagetest::TreePaths(tree.Get()), golden);
}

TEST_F(TaxYearTreeDatabase, TheJournalReadsInsideTheCallersTransactionAndAfterAFreshStart)
{
    // The same tree inside a transaction of the caller; the year's first
    // period active gives no journal at all.
    FDatabase.Connection()->StartTransaction();
    rtl::ItemRef<TTaxYear> year(SmallYear({true, true, false}));
    Owned<TkelExpressionTree> tree(year->CreateExpressionTree());
    FDatabase.Connection()->Rollback();
    auto* debet = rtl::As<TkelExpression>(tree->GetByLocation("TaxYear.Periods.Pred.Journal.Brutoloon.Salaris.Debet"));
    ASSERT_NE(debet, nullptr);
    // The same cumulative debet as in the golden test, read while the caller's transaction was
    // open.
    EXPECT_EQ(debet->ExpressionText(), "2000.5");

    // With nothing evaluated, January is active; as the first period it has no predecessor, so
    // neither Pred nor its journal appears, while Active still does.
    rtl::ItemRef<TTaxYear> fresh(SmallYear({false, false, false}));
    Owned<TkelExpressionTree> first(fresh->CreateExpressionTree());
    EXPECT_NE(first->GetItemByLocation("TaxYear.Periods.Active.PayDate"), nullptr);
    EXPECT_EQ(first->GetItemByLocation("TaxYear.Periods.Pred"), nullptr);
}

}  // namespace
