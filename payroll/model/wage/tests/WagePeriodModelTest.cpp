// Wage periods, tax periods and tax years without a database: workable days,
// comparisons, the choice of the active period and the expression trees.
#include "Handles.h"
#include "SysUtils.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "un_WageCalculation.h"
#include "un_WagePeriod.h"
#include "WageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// A wage period with number Nr, ID 100 + Nr and the given bounds; Upper may be null for an open
// period.
TWagePeriod* Period(int32_t Nr, TkelDate* Lower, TkelDate* Upper)
{
    auto* period = new TWagePeriod();
    period->SetNr(Nr);
    period->SetID(100 + Nr);
    period->SetLowerBound(Lower);
    period->SetUpperBound(Upper);
    return period;
}

using wagetest::NewMonth;
using wagetest::TreePaths;

TWagePeriod* Month(int32_t Nr)
{
    return NewMonth(Nr);
}

TEST(WagePeriodModel, WorkableDaysCountMondayToFriday)
{
    struct Case {
        int32_t y1, m1, d1, y2, m2, d2, expected;
    };
    // Bounds count inclusively, as the single Friday gives 1. January 2013 has 31 days starting on
    // a Tuesday, leaving 23 weekdays. 2012 has 366 days: 52 full weeks plus Sunday 1 January and
    // Monday 31 December, so 260 + 1 = 261. The 1899/1900 span is two full weeks from Monday 25
    // December, so 10.
    const Case cases[] = {
        {2013, 3, 9, 2013, 3, 10, 0},    // a Saturday and a Sunday
        {2013, 3, 11, 2013, 3, 17, 5},   // Monday to Sunday
        {2013, 3, 15, 2013, 3, 15, 1},   // one Friday
        {2013, 3, 17, 2013, 3, 11, 0},   // upper bound before lower bound
        {2013, 1, 1, 2013, 1, 31, 23},   // a month
        {2012, 1, 1, 2012, 12, 31, 261}, // a leap year
        {1899, 12, 25, 1900, 1, 7, 10},  // across day serial 0
    };
    for (const Case& c : cases) {
        rtl::ItemRef<TWagePeriod> period(
            Period(1, rtl::New<TkelDate>(c.y1, c.m1, c.d1), rtl::New<TkelDate>(c.y2, c.m2, c.d2)));
        EXPECT_EQ(period->WorkableDays(), c.expected) << c.y1 << "-" << c.m1 << "-" << c.d1;
    }
    // A missing upper bound counts no days.
    rtl::ItemRef<TWagePeriod> open(Period(1, rtl::New<TkelDate>(2013, 1, 1), nullptr));
    EXPECT_EQ(open->WorkableDays(), 0);
}

TEST(WagePeriodModel, ComparisonsRefuseOtherClassesAndOrderByPeriodThenYear)
{
    rtl::ItemRef<TWagePeriod> march(Month(3));
    rtl::ItemRef<TWagePeriod> april(Month(4));
    rtl::ItemRef<TTaxPeriod> a(new TTaxPeriod());
    rtl::ItemRef<TTaxPeriod> b(new TTaxPeriod());
    a->SetPeriod(march.Get());
    a->SetTaxYear(2);
    b->SetPeriod(march.Get());
    b->SetTaxYear(1);
    // Tax periods compare by wage period first: March ties with March, so tax year 2 against 1
    // decides.
    EXPECT_EQ(a->CompareTo(b.Get()), cmpGreater);  // the same wage period: by tax year
    b->SetPeriod(april.Get());
    EXPECT_EQ(a->CompareTo(b.Get()), cmpSmaller);
    try {
        a->CompareTo(march.Get());
        FAIL();
    } catch (const rtl::EInvalidCast& E) {
        EXPECT_STREQ(E.what(), "Invalid typecast. TTaxPeriod expected.");
    }
    rtl::ItemRef<TTaxYear> y1(new TTaxYear());
    rtl::ItemRef<TTaxYear> y2(new TTaxYear());
    y1->SetEmployee(1);
    y1->SetTaxYear(2014);
    y2->SetEmployee(2);
    y2->SetTaxYear(2013);
    // Employee 1 against 2 decides even though 2014 is after 2013, so the employee is compared
    // before the year.
    EXPECT_EQ(y1->CompareTo(y2.Get()), cmpSmaller);
    try {
        y1->CompareTo(a.Get());
        FAIL();
    } catch (const rtl::EInvalidCast& E) {
        EXPECT_STREQ(E.what(), "Invalid typecast. TTaxYear expected.");
    }
    rtl::ItemRef<TWageCalculation> calc(new TWageCalculation());
    try {
        calc->CompareTo(y1.Get());
        FAIL();
    } catch (const rtl::EInvalidCast& E) {
        // The check is made in TCustomWageCalculation, whose name the message carries.
        EXPECT_STREQ(E.what(), "Invalid typecast. TCustomWageCalculation expected.");
    }
}

// Tax periods of months 1..Count (evaluated as given) in a new set.
struct TYear {
    // The wage periods are held here so that the tax periods pointing at them have them for the
    // whole test.
    std::vector<rtl::ItemRef<TWagePeriod>> months;
    rtl::ItemRef<TkelOrderedSet> set{new TkelOrderedSet()};

    explicit TYear(const std::vector<bool>& Evaluated)
    {
        for (size_t i = 0; i < Evaluated.size(); ++i) {
            months.emplace_back(Month(static_cast<int32_t>(i) + 1));
            set->Add(wagetest::NewTaxPeriod(static_cast<int32_t>(i) + 1, months.back().Get(), Evaluated[i]));
        }
    }
};

// 0 stands for no period, matching the expected 0 in the cases below.
int32_t Nr(TTaxPeriod* Period)
{
    return Period ? Period->GetPeriod()->GetNr() : 0;
}

TEST(WagePeriodModel, TheActivePeriodIsTheFirstUnevaluatedWithItsPredecessor)
{
    struct Case {
        std::vector<bool> evaluated;
        int32_t active, predecessor;
    };
    // The active period is the first unevaluated one counting from month 1, so {false, true} gives
    // month 1 even though month 2 is evaluated. With all periods evaluated it is the last one, and
    // the predecessor is the period just before it.
    const Case cases[] = {
        {{true, true, false, false}, 3, 2},
        {{true, true, true}, 3, 2},  // all evaluated: the last one
        {{false}, 1, 0},             // one period: no predecessor
        {{false, true}, 1, 0},
        {{}, 0, 0},                  // no periods: nothing active
    };
    for (const Case& c : cases) {
        TYear year(c.evaluated);
        // Built straight from the set, while the next test uses SetPeriods.
        Owned<TTaxYearPeriods> periods(new TTaxYearPeriods(year.set.Get()));
        EXPECT_EQ(periods->Periods()->GetSize(), static_cast<int32_t>(c.evaluated.size()));
        TTaxYearCalculationPeriod* active = periods->ActiveCalculationPeriod();
        if (c.active == 0) {
            EXPECT_EQ(active, nullptr);
            EXPECT_EQ(periods->ActiveWagePeriod(), nullptr);
            EXPECT_EQ(periods->FirstUnevaluatedPeriod(), nullptr);
            continue;
        }
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(Nr(active->GetActive()), c.active);
        EXPECT_EQ(Nr(active->GetPredecessor()), c.predecessor);
        EXPECT_EQ(periods->ActiveWagePeriod()->GetNr(), c.active);
    }
}

TEST(WagePeriodModel, CalculationPeriodsRunFromTo)
{
    TYear year({true, true, true, false});
    Owned<TTaxYearPeriods> periods(new TTaxYearPeriods());
    periods->SetPeriods(year.set.Get());
    auto* second = rtl::As<TTaxPeriod>(periods->Periods()->GetElement(1));
    auto* fourth = rtl::As<TTaxPeriod>(periods->Periods()->GetElement(3));
    // Both ends count: from the second to the fourth gives periods 2, 3 and 4, each paired with
    // the one before it.
    auto list = periods->CalculationPeriods(second, fourth);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(Nr(list[0]->GetActive()), 2);
    EXPECT_EQ(Nr(list[0]->GetPredecessor()), 1);
    EXPECT_EQ(Nr(list[2]->GetActive()), 4);
    EXPECT_EQ(Nr(list[2]->GetPredecessor()), 3);
    // The set given is copied: freeing it leaves the year's periods alone.
    year.set.Reset();
    Owned<TkelIterator> it(periods->GetIterator());
    int32_t count = 0;
    // Only non-null elements are counted.
    while (it->HasNext())
        count += it->Next() ? 1 : 0;
    EXPECT_EQ(count, 4);
}

TEST(WagePeriodModel, AWagePeriodPublishesDaySerialsAndItsAttributes)
{
    rtl::ItemRef<TWagePeriod> period(Month(1));
    // A bare date is the null date and is published as 0.
    period->SetDeclarationLowerBound(rtl::New<TkelDate>(rtl::BareTag{}));  // the null date
    period->SetFiscalWagePrevYear(41000);
    Owned<TkelExpressionTree> attributes(rtl::New<TkelExpressionTree>("Attributes"));
    attributes->AddExpression("PeriodType", "4");
    period->SetAttributes(attributes.Get());
    Owned<TkelExpressionTree> tree(period->CreateExpressionTree());
    // January 2013's bounds are 41275 and 41305, thirty days apart, and PayDate 41299 is 24 days
    // after the lower bound. FiscalWagePrevYear is published as the number set.
    EXPECT_EQ(TreePaths(tree.Get()), (std::vector<std::string>{
                                     "WagePeriod1",
                                     "WagePeriod1.Attributes",
                                     "WagePeriod1.Attributes.PeriodType=4",
                                     "WagePeriod1.DeclarationLowerBound=0",
                                     "WagePeriod1.DeclarationUpperBound=0",
                                     "WagePeriod1.FiscalWagePrevYear=41000",
                                     "WagePeriod1.LowerBound=41275",
                                     "WagePeriod1.PayDate=41299",
                                     "WagePeriod1.UpperBound=41305",
                                 }));
}

TEST(WagePeriodModel, AYearWithOnePeriodHasNoPredecessorNode)
{
    TYear year({false});
    rtl::ItemRef<TTaxYear> taxYear(new TTaxYear());
    taxYear->SetTaxYear(2013);
    taxYear->Periods()->SetPeriods(year.set.Get());
    Owned<TkelExpressionTree> tree(taxYear->CreateExpressionTree());
    EXPECT_NE(tree->GetItemByLocation("TaxYear.Periods.Active.PayDate"), nullptr);
    // The single period is active with no predecessor, so there is no Pred node.
    EXPECT_EQ(tree->GetItemByLocation("TaxYear.Periods.Pred"), nullptr);
    EXPECT_EQ(rtl::As<TkelExpression>(tree->GetByLocation("TaxYear.Year"))->ExpressionText(), "2013");

    rtl::ItemRef<TTaxYear> empty(new TTaxYear());
    Owned<TkelExpressionTree> only(empty->CreateExpressionTree());
    // A year without periods has no Periods node at all, only its Year, which is 0 by default.
    EXPECT_EQ(TreePaths(only.Get()), (std::vector<std::string>{"TaxYear", "TaxYear.Year=0"}));
}

TEST(WagePeriodModel, AnEvaluatedTaxPeriodCarriesItsDataTree)
{
    rtl::ItemRef<TWagePeriod> month(Month(2));
    rtl::ItemRef<TTaxPeriod> period(new TTaxPeriod());
    period->SetPeriod(month.Get());
    Owned<TkelExpressionTree> data(rtl::New<TkelExpressionTree>("DataTree"));
    data->AddExpression("NetWage", "1234.5");
    period->SetDataTree(data.Get());
    Owned<TkelExpressionTree> unevaluated(period->CreateExpressionTree());
    // The tree is named after the wage period's number.
    EXPECT_EQ(unevaluated->GetName(), "TaxPeriod2");
    EXPECT_EQ(unevaluated->GetItemByLocation("TaxPeriod2.DataTree"), nullptr);
    // The data tree appears once the period is marked evaluated.
    period->SetIsEvaluated(true);
    Owned<TkelExpressionTree> evaluated(period->CreateExpressionTree());
    EXPECT_NE(evaluated->GetItemByLocation("TaxPeriod2.DataTree.NetWage"), nullptr);
    EXPECT_NE(evaluated->GetItemByLocation("TaxPeriod2.PayDate"), nullptr);

    // Without its wage period a tax period cannot name or fill its tree.
    rtl::ItemRef<TTaxPeriod> orphan(new TTaxPeriod());
    orphan->SetID(9);
    orphan->SetTaxYear(3);
    try {
        // The wage period is needed both for the tree's name and for its contents; the message
        // carries the tax period's ID and its tax year.
        Owned<TkelExpressionTree> broken(orphan->CreateExpressionTree());
        FAIL();
    } catch (const EMissingWagePeriod& E) {
        EXPECT_STREQ(E.what(), "Tax period 9 of tax year 3 has no wage period");
    }
}

}  // namespace
