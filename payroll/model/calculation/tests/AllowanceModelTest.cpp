// Allowances without a database: daily accrual, values, which hours earn a
// daily allowance, the summary (with and without the session's spreading
// over projects), ordering, the holder and the relational round trip.
#include "Exceptions.h"
#include "Handles.h"
#include "KvSession.h"
#include "kelIterator.h"
#include "kelList.h"
#include "kelSets.h"
#include "un_Allowance.h"
#include "un_AllowanceCategories.h"
#include "un_CorrectionAllowance.h"
#include "un_EmployeeAllowance.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_ItemSummarizer.h"
#include "un_TaxAllowances.h"
#include "CalculationTestSupport.h"
#include "SessionTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace calculationtest;

namespace {

using Totals = std::map<std::string, double>;

// Code-list items and definitions held for a test.
struct TDefinitions {
    // The taxability kind; its name "Taxed" is the prefix of the summary totals the tests expect,
    // such as "TaxedDeduction" and "TaxedSaldo".
    rtl::ItemRef<TAllowanceTaxabilityKind> taxed{new TAllowanceTaxabilityKind()};
    // The three distributions are separate objects with IDs 1, 2 and 3. The periodical one shares
    // ID 1 with the taxability kind, but they belong to different code lists.
    rtl::ItemRef<TAllowanceDistribution> periodical{new TAllowanceDistribution()};
    rtl::ItemRef<TAllowanceDistribution> daily{new TAllowanceDistribution()};
    rtl::ItemRef<TAllowanceDistribution> dailyOnProject{new TAllowanceDistribution()};

    // Each distribution's ID is paired with its type, so every test can pick periodical, daily or
    // daily-on-project by member instead of building code lists itself.
    TDefinitions()
    {
        taxed->SetID(1);
        taxed->SetName("Taxed");
        periodical->SetID(1);
        periodical->SetDistributionType(adtPeriodical);
        daily->SetID(2);
        daily->SetDistributionType(adtDaily);
        dailyOnProject->SetID(3);
        dailyOnProject->SetDistributionType(adtDailyWithProject);
    }

    // A definition with that ID, kind and distribution (nil: none).
    TAllowance* New(int32_t Id, TAllowanceType Type, TAllowanceDistribution* Distribution,
                    TAllowanceTaxabilityKind* Kind = nullptr)
    {
        // Returns a bare new definition; each caller wraps it in an rtl::ItemRef. The description
        // is derived from the ID, e.g. 5 gives "Allowance 5". A null Distribution or Kind is
        // stored as it is.
        auto* allowance = new TAllowance();
        allowance->SetID(Id);
        allowance->SetDescription("Allowance " + std::to_string(Id));
        allowance->SetAllowanceType(Type);
        allowance->SetDistribution(Distribution);
        allowance->SetTaxabilityKind(Kind);
        return allowance;
    }
};

// Builds a new employee record for employee 101 unless told otherwise, with Value as its
// distribution value. A null Allowance gives a record without a definition. The raw pointer goes
// to an Owned, an ItemRef or a set, depending on the caller.
TEmployeeAllowance* NewEmployeeAllowance(TAllowance* Allowance, double Value, int32_t Employee = 101)
{
    auto* allowance = new TEmployeeAllowance();
    allowance->SetEmployee(Employee);
    allowance->SetAllowance(Allowance);
    allowance->SetDistributionValue(Value);
    return allowance;
}

// Takes over Summary through Owned, so the summarizer is released when the totals are returned.
// Each summary line is stored under its name; a repeated name would overwrite the earlier value in
// the map.
Totals TotalsOf(TItemSummarizer* Summary)
{
    Owned<TItemSummarizer> owned(Summary);
    Totals totals;
    Owned<TkelIterator> it(owned->Iterator());
    while (it->HasNext()) {
        auto* summary = rtl::As<TItemSummary>(it->Next());
        totals[summary->GetName()] = summary->GetValue();
    }
    return totals;
}

// The summary of the allowances, in the order given.
Totals Summary(std::initializer_list<TEmployeeAllowance*> Allowances)
{
    // The list keeps the given order, and its iterator is what BuildAllowanceSummary walks. An
    // empty initializer list yields a summarizer with no lines.
    Owned<TkelList> list(new TkelList());
    for (TEmployeeAllowance* allowance : Allowances)
        list->Add(allowance);
    Owned<TkelIterator> it(list->Iterator());
    return TotalsOf(TEmployeeAllowance::BuildAllowanceSummary(it.Get()));
}

// A maximised daily allowance of 10 a day stops at the maximum; a factor
// accrues that many days; without a maximum it goes on; a value of 0 accrues
// nothing and never refuses.
TEST(EmployeeAllowances, AccrueDailyUpToTheMaximum)
{
    TDefinitions definitions;
    // Infinity as MaxDays means no maximum. The "working days at once" case relies on this, so its
    // factor alone decides the accrual.
    const double unlimited = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Name;
        bool Maximized;
        double Value;
        double MaxDays;
        double DayFactor;
        int Calls;
        std::vector<bool> Answers;
        double Accrued;
    };
    // Traces with value 10: a maximum of 2 days at factor 1 accepts two calls (20) and refuses the
    // third. Without the maximised flag all three pass (30). Factor 2.5 accrues 25 per call (50
    // after two). A value of 0 passes every call yet stays at 0. A maximum of 0 refuses the first
    // call.
    const Case cases[] = {
        {"maximised at two days", true, 10, 2, 1, 3, {true, true, false}, 20},
        {"not maximised", false, 10, 2, 1, 3, {true, true, true}, 30},
        {"working days at once", true, 10, unlimited, 2.5, 2, {true, true}, 50},
        {"nothing to accrue", true, 0, 2, 1, 3, {true, true, true}, 0},
        {"a maximum of none", true, 10, 0, 1, 1, {false}, 0},
    };
    for (const Case& c : cases) {
        // A fresh daily definition for each case, so the maximised flag of one case never carries
        // into the next.
        rtl::ItemRef<TAllowance> definition(definitions.New(5, atCompensation, definitions.daily.Get()));
        definition->SetIsDailyMaximized(c.Maximized);
        Owned<TEmployeeAllowance> allowance(NewEmployeeAllowance(definition.Get(), c.Value));
        std::vector<bool> answers;
        for (int i = 0; i < c.Calls; ++i)
            answers.push_back(allowance->TryAccrue(c.MaxDays, c.DayFactor));
        EXPECT_EQ(answers, c.Answers) << c.Name;
        EXPECT_EQ(allowance->GetAccrued(), c.Accrued) << c.Name;
        // For a daily allowance the value equals what it accrued, which is why both checks use the
        // same expected number.
        EXPECT_EQ(allowance->GetValue(), c.Accrued) << c.Name;
        // ResetAccrued must bring the accrual back to 0 whatever the case accrued or refused.
        allowance->ResetAccrued();
        EXPECT_EQ(allowance->GetAccrued(), 0) << c.Name;
    }
}

// A daily allowance is worth what it accrued, another its distribution value;
// a reimbursement counts negative; without a definition the value stands.
TEST(EmployeeAllowances, ValueByDistributionAndType)
{
    TDefinitions definitions;
    struct Case {
        const char* Name;
        TAllowanceType Type;
        TAllowanceDistribution* Distribution;
        bool Defined;
        double Expected;
    };
    // The record's distribution value is 50 in every case. Negative entries are the
    // reimbursements. "no definition" keeps 50 even though it is an atCompensation case, because
    // no definition is attached.
    const Case cases[] = {
        {"periodical compensation", atCompensation, definitions.periodical.Get(), true, 50},
        {"periodical reimbursement", atReimbursement, definitions.periodical.Get(), true, -50},
        {"no distribution", atReimbursement, nullptr, true, -50},
        {"daily compensation", atCompensation, definitions.daily.Get(), true, 20},
        {"daily reimbursement on a project", atReimbursement, definitions.dailyOnProject.Get(), true, -20},
        {"no definition", atCompensation, nullptr, false, 50},
    };
    for (const Case& c : cases) {
        rtl::ItemRef<TAllowance> definition(definitions.New(5, c.Type, c.Distribution));
        Owned<TEmployeeAllowance> allowance(NewEmployeeAllowance(c.Defined ? definition.Get() : nullptr, 50));
        // With value 50 and factor 0.4, one accrual on a daily allowance gives 20. Periodical
        // records and the record without a definition ignore the accrual and report 50 (or -50).
        allowance->TryAccrue(10, 0.4);
        EXPECT_EQ(allowance->GetValue(), c.Expected) << c.Name;
    }
}

// Daily allowances are earned by hours of kinds 1, 2, 3, 7, 10 and 11; one
// daily on a project only by hours on its project when it is charged to it.
TEST(EmployeeAllowances, WhichHoursEarnADailyAllowance)
{
    TDefinitions definitions;
    struct Case {
        const char* Name;
        TAllowanceDistribution* Distribution;
        // KindId 0 means the item is given no kind at all, not a kind with ID 0.
        int32_t KindId;  // 0: no kind
        bool Charged;
        int32_t ItemProject;
        bool Expected;
    };
    // The allowance is always on project 900. Only the daily-on-project cases depend on the
    // charged flag and the item's project. Kind 4 and a missing kind fail both daily
    // distributions, yet both pass the periodical one.
    const Case cases[] = {
        {"periodical, any hours", definitions.periodical.Get(), 4, false, 900, true},
        {"periodical, no kind", definitions.periodical.Get(), 0, false, 900, true},
        {"daily, kind 1", definitions.daily.Get(), 1, false, 900, true},
        {"daily, kind 11", definitions.daily.Get(), 11, false, 900, true},
        {"daily, kind 4", definitions.daily.Get(), 4, false, 900, false},
        {"daily, no kind", definitions.daily.Get(), 0, false, 900, false},
        {"daily on project, its project", definitions.dailyOnProject.Get(), 7, true, 900, true},
        {"daily on project, another project", definitions.dailyOnProject.Get(), 7, true, 901, false},
        {"daily on project, not charged", definitions.dailyOnProject.Get(), 7, false, 900, false},
        {"daily on project, kind 4", definitions.dailyOnProject.Get(), 4, true, 900, false},
    };
    for (const Case& c : cases) {
        rtl::ItemRef<TAllowance> definition(definitions.New(5, atCompensation, c.Distribution));
        Owned<TEmployeeAllowance> allowance(NewEmployeeAllowance(definition.Get(), 10));
        // The charged flag and the project are set on every case, but only the daily-on-project
        // distribution looks at them.
        allowance->SetIsChargedToProject(c.Charged);
        allowance->SetProject(900);
        rtl::ItemRef<THourKind> kind(rtl::New<THourKind>());
        kind->SetID(c.KindId);
        Owned<THourItem> item(new THourItem());
        // The kind object exists in every case, but the item holds it only when KindId is
        // non-zero.
        item->SetKind(c.KindId ? kind.Get() : nullptr);
        item->SetProject(c.ItemProject);
        EXPECT_EQ(allowance->AppliesToHourItem(item.Get()), c.Expected) << c.Name;
    }
}

// Summary totals, traced: reimbursements a (50, builds vacation) and b (30, fiscal type 99) make
// TaxedDeduction 80 and TaxedSaldo -80. The vacation build gives -50 and the car gives
// OwnContributionCar 30. Compensations d (12, fiscal type 4, builds end-of-year) and the
// definitionless f (7) make Allowance and Saldo 19. The ID 1 definition's 500 and its 40 SV days
// appear in no total; SVDays 5 is 2 from a plus 3 from c.
TEST(AllowanceSummary, TotalsPerTaxabilityKindAndPurpose)
{
    TDefinitions definitions;
    rtl::ItemRef<TAllowance> reimbursement(
        definitions.New(2, atReimbursement, definitions.periodical.Get(), definitions.taxed.Get()));
    reimbursement->SetIsBuildVacationAllowance(true);
    rtl::ItemRef<TAllowance> car(definitions.New(3, atReimbursement, definitions.periodical.Get(), definitions.taxed.Get()));
    car->SetFiscalTypification(99);
    rtl::ItemRef<TAllowance> travel(definitions.New(4, atCompensation, definitions.periodical.Get()));
    travel->SetFiscalTypification(4);
    travel->SetIsBuildEndYearsPayment(true);
    rtl::ItemRef<TAllowance> loan(definitions.New(1, atReimbursement, definitions.periodical.Get(), definitions.taxed.Get()));

    rtl::ItemRef<TEmployeeAllowance> a(NewEmployeeAllowance(reimbursement.Get(), 50));
    a->SetNrSVDays(2);
    rtl::ItemRef<TEmployeeAllowance> b(NewEmployeeAllowance(car.Get(), 30));
    rtl::ItemRef<TEmployeeAllowance> c(NewEmployeeAllowance(travel.Get(), 0));
    c->SetNrSVDays(3);
    rtl::ItemRef<TEmployeeAllowance> d(NewEmployeeAllowance(travel.Get(), 12));
    rtl::ItemRef<TEmployeeAllowance> e(NewEmployeeAllowance(loan.Get(), 500));
    e->SetNrSVDays(40);
    // A record with no definition still counts: its 7 goes into the totals without a kind prefix.
    rtl::ItemRef<TEmployeeAllowance> f(NewEmployeeAllowance(nullptr, 7));
    EXPECT_EQ(Summary({a.Get(), b.Get(), c.Get(), d.Get(), e.Get(), f.Get()}),
              (Totals{{"TaxedDeduction", 80},
                      {"TaxedSaldo", -80},
                      {"AccrueVacationAllowance", -50},
                      {"OwnContributionCar", 30},
                      {"SVDays", 5},
                      // Untaxed: no taxability kind, and no definition at all.
                      {"Allowance", 19},
                      {"Saldo", 19},
                      {"AccrueEndYearsPayment", 12},
                      {"NetTravellingExpenses", 12}}));
    // An empty input gives no lines at all, not even an SVDays of 0.
    EXPECT_EQ(Summary({}), Totals{});
}

// With activity 29370 a daily allowance counts its value by project (daily on
// a project) or by day; without it, or for other allowances, what it accrued
// or its value.
TEST(AllowanceSummary, SessionActivitySpreadsDailyAllowances)
{
    TDefinitions definitions;
    rtl::ItemRef<TAllowance> daily(definitions.New(2, atCompensation, definitions.daily.Get(), definitions.taxed.Get()));
    rtl::ItemRef<TAllowance> onProject(
        definitions.New(3, atReimbursement, definitions.dailyOnProject.Get(), definitions.taxed.Get()));
    rtl::ItemRef<TAllowance> periodical(
        definitions.New(4, atCompensation, definitions.periodical.Get(), definitions.taxed.Get()));
    // Accrues 10 times factor 2, i.e. 20. The by-day value 35 and the project value 1000 matter
    // only when the session has activity 29370.
    rtl::ItemRef<TEmployeeAllowance> a(NewEmployeeAllowance(daily.Get(), 10));
    a->TryAccrue(5, 2);
    a->SetDistributionValueByDay(35);
    a->SetDistributionValueProject(1000);
    // The daily-on-project reimbursement never accrues, so without the activity its value is -0
    // and TaxedDeduction stays 0.
    rtl::ItemRef<TEmployeeAllowance> b(NewEmployeeAllowance(onProject.Get(), 4));
    b->SetDistributionValueProject(-12);
    b->SetDistributionValueByDay(1000);
    rtl::ItemRef<TEmployeeAllowance> c(NewEmployeeAllowance(periodical.Get(), 6));
    c->SetDistributionValueByDay(1000);
    struct Case {
        const char* Name;
        std::vector<int32_t> Activities;
        bool WithSession;
        Totals Expected;
    };
    // Without activity 29370: 20 accrued plus periodical 6 gives 26. With it, a counts its by-day
    // 35, b its project value -12 and c its own 6. That makes TaxedAllowance 41, TaxedDeduction 12
    // and TaxedSaldo 29; the 1000s set on the other fields are never used.
    const Case cases[] = {
        {"no session", {}, false, {{"TaxedAllowance", 26}, {"TaxedDeduction", 0}, {"TaxedSaldo", 26}, {"SVDays", 0}}},
        {"other activities", {36100}, true,
         {{"TaxedAllowance", 26}, {"TaxedDeduction", 0}, {"TaxedSaldo", 26}, {"SVDays", 0}}},
        {"activity 29370", {29370}, true,
         {{"TaxedAllowance", 41}, {"TaxedDeduction", 12}, {"TaxedSaldo", 29}, {"SVDays", 0}}},
    };
    for (const Case& c2 : cases) {
        // The optional lets the "no session" case run with no scope. Each scope is built from its
        // case's activities and lives only for that loop pass.
        std::optional<TSessionScope> scope;
        if (c2.WithSession)
            scope.emplace(c2.Activities);
        EXPECT_EQ(Summary({a.Get(), b.Get(), c.Get()}), c2.Expected) << c2.Name;
    }
}

// Records equal in employee, definition and period are both kept; a record
// with a period sorts before one without; corrections differing only in the
// period that bears them order by it.
TEST(EmployeeAllowances, OrderKeepsEveryRecord)
{
    TDefinitions definitions;
    rtl::ItemRef<TAllowance> travel(definitions.New(4, atCompensation, definitions.periodical.Get()));
    rtl::ItemRef<TWagePeriod> march(NewMonth(3));
    rtl::ItemRef<TWagePeriod> april(NewMonth(4));
    // An ordered set whose Add returns false would mean a record judged equal was dropped. The two
    // March records differ only in value and must both be kept.
    Owned<TkelOrderedSet> set(new TkelOrderedSet());
    for (int i = 0; i < 2; ++i) {
        // Plain pointers are handed straight to the set.
        TEmployeeAllowance* allowance = NewEmployeeAllowance(travel.Get(), 10 + i);
        allowance->SetPeriod(march.Get());
        EXPECT_TRUE(set->Add(allowance));
    }
    EXPECT_EQ(set->GetSize(), 2);

    Owned<TEmployeeAllowance> withPeriod(NewEmployeeAllowance(travel.Get(), 1));
    withPeriod->SetPeriod(march.Get());
    Owned<TEmployeeAllowance> without(NewEmployeeAllowance(travel.Get(), 1));
    Owned<TEmployeeAllowance> noDefinition(NewEmployeeAllowance(nullptr, 1));
    noDefinition->SetPeriod(march.Get());
    Owned<TEmployeeAllowance> otherEmployee(NewEmployeeAllowance(nullptr, 1, 100));
    // The order is shown by these checks: a record with a period sorts before one without, and one
    // without a definition sorts before one with. Employee 100 sorts before 101 whatever else
    // differs. A record equals itself. Comparing with a wage period throws EInvalidCast rather
    // than returning an order.
    EXPECT_EQ(withPeriod->CompareTo(without.Get()), cmpSmaller);
    EXPECT_EQ(without->CompareTo(withPeriod.Get()), cmpGreater);
    EXPECT_EQ(noDefinition->CompareTo(without.Get()), cmpSmaller);
    EXPECT_EQ(otherEmployee->CompareTo(noDefinition.Get()), cmpSmaller);
    EXPECT_EQ(withPeriod->CompareTo(withPeriod.Get()), cmpEqual);
    EXPECT_THROW(withPeriod->CompareTo(march.Get()), rtl::EInvalidCast);

    // Every correction has the same employee, definition, period and correction period (March).
    // Only the period it is charged into varies, so that field alone decides the order between two
    // corrections.
    auto correction = [&](TWagePeriod* ChargeInto) {
        auto* allowance = new TCorrectionAllowance();
        allowance->SetEmployee(101);
        allowance->SetAllowance(travel.Get());
        allowance->SetPeriod(march.Get());
        allowance->SetCorrectionPeriod(march.Get());
        allowance->SetChargeIntoPeriod(ChargeInto);
        return allowance;
    };
    Owned<TCorrectionAllowance> intoApril(correction(april.Get()));
    Owned<TCorrectionAllowance> intoMarch(correction(march.Get()));
    EXPECT_EQ(intoApril->CompareTo(intoMarch.Get()), cmpGreater);
    EXPECT_EQ(intoMarch->CompareTo(intoApril.Get()), cmpSmaller);
    // The period and the correction period are the same (March) here, and the call returns true.
    EXPECT_TRUE(intoMarch->IsOwnPeriodCorrection());
    // A plain allowance and a correction of the same record: the allowance
    // first, from either side, so one set holds both kinds.
    EXPECT_EQ(intoMarch->CompareTo(withPeriod.Get()), cmpGreater);
    EXPECT_EQ(withPeriod->CompareTo(intoMarch.Get()), cmpSmaller);
    EXPECT_THROW(intoMarch->CompareTo(march.Get()), rtl::EInvalidCast);
    Owned<TkelOrderedSet> both(new TkelOrderedSet());
    TEmployeeAllowance* plain = NewEmployeeAllowance(travel.Get(), 1);
    plain->SetPeriod(march.Get());
    TCorrectionAllowance* second = correction(april.Get());
    TCorrectionAllowance* first = correction(march.Get());
    // Inserted out of order (April correction, plain record, March correction). The set must come
    // out as plain record, March correction, April correction.
    for (TEmployeeAllowance* record : {static_cast<TEmployeeAllowance*>(second), plain,
                                       static_cast<TEmployeeAllowance*>(first)})
        EXPECT_TRUE(both->Add(record));
    ASSERT_EQ(both->GetSize(), 3);
    EXPECT_EQ(both->GetElement(0), plain);
    EXPECT_EQ(both->GetElement(1), first);
    EXPECT_EQ(both->GetElement(2), second);
}

TEST(TaxAllowances, DailyAllowancesAndReset)
{
    TDefinitions definitions;
    rtl::ItemRef<TAllowance> daily(definitions.New(2, atCompensation, definitions.daily.Get()));
    rtl::ItemRef<TAllowance> periodical(definitions.New(4, atCompensation, definitions.periodical.Get()));
    // The holder keeps plain and daily records together. GetDailyAllowances returns a new set,
    // owned here, holding just the daily one.
    Owned<TTaxAllowances> holder(new TTaxAllowances());
    TEmployeeAllowance* a = NewEmployeeAllowance(daily.Get(), 10);
    TEmployeeAllowance* b = NewEmployeeAllowance(periodical.Get(), 20);
    holder->Allowances()->Add(a);
    holder->Allowances()->Add(b);
    Owned<TkelOrderedSet> dailies(holder->GetDailyAllowances());
    ASSERT_EQ(dailies->GetSize(), 1);
    EXPECT_EQ(dailies->GetElement(0), a);
    // One day is accrued on each record. ResetAccrued on the holder must then leave both at 0,
    // including the periodical one.
    a->TryAccrue(3, 1);
    b->TryAccrue(3, 1);
    holder->ResetAccrued();
    EXPECT_EQ(a->GetAccrued(), 0);
    EXPECT_EQ(b->GetAccrued(), 0);
}

// ---------------------------------------------------------------- relational round trip

TEST(AllowanceRelational, ACorrectionKeepsItsDefinitionAndPeriods)
{
    TDefinitions definitions;
    rtl::ItemRef<TAllowance> definition(
        definitions.New(4, atReimbursement, definitions.dailyOnProject.Get(), definitions.taxed.Get()));
    // The flag and fiscal type are set so the round trip also checks the definition's own columns,
    // not only the record's.
    definition->SetIsDailyMaximized(true);
    definition->SetFiscalTypification(99);
    rtl::ItemRef<TWagePeriod> march(NewMonth(3));
    rtl::ItemRef<TWagePeriod> may(NewMonth(5));
    rtl::ItemRef<TCorrectionAllowance> allowance(new TCorrectionAllowance());  // the writer's items hold it too
    allowance->SetID(8);
    allowance->SetEmployee(101);
    allowance->SetAllowance(definition.Get());
    allowance->SetDistributionValue(12.5);
    allowance->SetEmployeeAllowanceType(eatCorrection);
    allowance->SetNrSVDays(3);
    allowance->SetPeriod(march.Get());
    allowance->SetCorrectionPeriod(march.Get());
    allowance->SetChargeIntoPeriod(may.Get());
    // Accrues 12.5 before writing. The read copy reports 0, so the accrual is not among the fields
    // stored.
    allowance->TryAccrue(10, 1);
    TStore store;
    // Writes the correction with its related definition, kind and periods, then reads it back
    // under the same name.
    store.Write("Correction", allowance.Get());
    Owned<TCorrectionAllowance> read(rtl::As<TCorrectionAllowance>(store.Read("Correction")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetID(), 8);
    EXPECT_EQ(read->GetDistributionValue(), 12.5);
    EXPECT_EQ(read->GetEmployeeAllowanceType(), eatCorrection);
    EXPECT_EQ(read->GetNrSVDays(), 3);
    EXPECT_EQ(read->GetAccrued(), 0);
    ASSERT_NE(read->GetAllowance(), nullptr);
    EXPECT_EQ(read->GetAllowance()->GetAllowanceType(), atReimbursement);
    EXPECT_TRUE(read->GetAllowance()->GetIsDailyMaximized());
    EXPECT_EQ(read->GetAllowance()->GetFiscalTypification(), 99);
    // The daily-on-project distribution survives as IsDailyWithProject, and the taxability kind
    // keeps its name.
    EXPECT_TRUE(read->GetAllowance()->IsDailyWithProject());
    ASSERT_NE(read->GetAllowance()->GetTaxabilityKind(), nullptr);
    EXPECT_EQ(read->GetAllowance()->GetTaxabilityKind()->GetName(), "Taxed");
    EXPECT_EQ(read->GetPeriod()->GetNr(), 3);
    // After reading, the period and the correction period are the same object, because both
    // pointed at March when written.
    EXPECT_EQ(read->GetPeriod(), read->GetCorrectionPeriod());
    EXPECT_EQ(read->GetChargeIntoPeriod()->GetNr(), 5);
    // True after the round trip, as before it: the period and the correction period still match,
    // even though the charge goes into May.
    EXPECT_TRUE(read->IsOwnPeriodCorrection());
}

// No definition, kind or period: written as none, read back as none, and
// the summary names the totals without a kind.
TEST(AllowanceRelational, UnsetRelationsComeBackAsNone)
{
    TDefinitions definitions;
    // A definition with neither a distribution nor a taxability kind.
    rtl::ItemRef<TAllowance> bare(definitions.New(6, atCompensation, nullptr));
    rtl::ItemRef<TEmployeeAllowance> allowance(NewEmployeeAllowance(bare.Get(), 9));
    allowance->SetID(2);
    TStore store;
    store.Write("Allowance", allowance.Get());
    // A missing relation is stored as -1 in its column, both in the record's table and in the
    // definition's table.
    EXPECT_EQ(store.DataSet("TEmployeeAllowance")->FieldByName("Period")->AsInteger(), -1);
    EXPECT_EQ(store.DataSet("TAllowance")->FieldByName("TaxabilityKind")->AsInteger(), -1);
    Owned<TEmployeeAllowance> read(rtl::As<TEmployeeAllowance>(store.Read("Allowance")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPeriod(), nullptr);
    ASSERT_NE(read->GetAllowance(), nullptr);
    EXPECT_EQ(read->GetAllowance()->GetTaxabilityKind(), nullptr);
    EXPECT_EQ(read->GetAllowance()->GetDistribution(), nullptr);
    // With no kind, the totals have no prefix: 9 appears as Allowance and Saldo, and SVDays is 0.
    EXPECT_EQ(Summary({read.Get()}), (Totals{{"Allowance", 9}, {"Saldo", 9}, {"SVDays", 0}}));
}

}  // namespace
