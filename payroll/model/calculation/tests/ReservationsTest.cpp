// Reservations: accruals added per period and type, balances and totals,
// collections of reservations, the relational round trip, and the tree
// "Reservations" of one employee with the VFT ledger nodes of an embedded
// payroll database (SQL dialect 1).
#include "AlgFunc.h"
#include "DataSet.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_ItemSummarizer.h"
#include "un_Reservations.h"
#include "un_ReservationReaders.h"
#include "un_SettingsReaders.h"
#include "un_VFTReservations.h"
#include "un_WagePeriod.h"
#include "un_WageReservations.h"
#include "CalculationTestSupport.h"
#include "RecordTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace calculationtest;

namespace {

using Rows = std::vector<std::string>;

// Wage periods April (id 4) and May (id 5) of 2026.
struct TPeriods {
    // Both periods live as long as the TPeriods, so every accrual built through ById points at one
    // of these two objects, and tests can compare a kept accrual's period with them by pointer.
    rtl::ItemRef<TWagePeriod> April{recordtest::NewMonth(4, 4)};
    rtl::ItemRef<TWagePeriod> May{recordtest::NewMonth(5, 5)};

    // Any id other than 4 gives May, so only 4 and 5 are meant; an unexpected id silently becomes
    // May rather than failing.
    TWagePeriod* ById(int32_t Id) const { return Id == 4 ? April.Get() : May.Get(); }
};

// One accrual of a table row: the period as an id that ById maps to an object, the value, and
// whether it increases or decreases.
struct TAccrual {
    int32_t Period;
    double Value;
    TAccrueType Type;
};

// A template so that VFT and SYE reservations can be built the same way; the accruals go in
// through AddAccrue in the order given, and its result is not checked here.
template <class T = TReservation>
rtl::ItemRef<T> NewReservation(const std::string& Name, const TPeriods& Periods,
                               std::initializer_list<TAccrual> Accruals)
{
    rtl::ItemRef<T> reservation(new T());
    reservation->SetName(Name);
    for (const TAccrual& a : Accruals)
        reservation->AddAccrue(Periods.ById(a.Period), a.Value, a.Type);
    return reservation;
}

// Takes ownership of the summarizer that GetBalances or GetTotals hands back, so the call can be
// passed straight in. The map compares regardless of the summarizer's order, and a name met twice
// keeps only its last value.
std::map<std::string, double> Values(TItemSummarizer* Summaries)
{
    Owned<TItemSummarizer> owned(Summaries);
    std::map<std::string, double> values;
    for (int32_t i = 0; i < owned->GetSize(); ++i) {
        auto* summary = rtl::As<TItemSummary>(owned->GetElement(i));
        values[summary->GetName()] = summary->GetValue();
    }
    return values;
}

// ---------------------------------------------------------------- arithmetic

TEST(Reservations, BalancesAndTotals)
{
    // Size is the number of accruals kept after equal period and type are added up; Balance is
    // increases minus decreases over all periods. First row: 10 + 4 - 3 = 11, and May alone has 4
    // up and 3 down.
    struct TCase {
        const char* What;
        std::vector<TAccrual> Accruals;
        int32_t Size;
        double Balance, Increases, Decreases, IncreasesOfMay, DecreasesOfMay;
    } const cases[] = {
        {"increases 10 and 4, a decrease 3", {{4, 10, atIncrease}, {5, 4, atIncrease}, {5, 3, atDecrease}},
         3, 11, 14, 3, 4, 3},
        {"one period and type add up", {{5, 10, atIncrease}, {5, 4, atIncrease}}, 1, 14, 14, 0, 14, 0},
        {"one period, two types", {{5, 10, atIncrease}, {5, 4, atDecrease}}, 2, 6, 10, 4, 10, 4},
        {"decreases only", {{4, 2, atDecrease}, {5, 3.5, atDecrease}}, 2, -5.5, 0, 5.5, 0, 3.5},
        {"nothing", {}, 0, 0, 0, 0, 0, 0},
    };
    TPeriods periods;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh reservation per case, so no accrual of an earlier case adds into a later one.
        rtl::ItemRef<TReservation> reservation(new TReservation());
        for (const TAccrual& a : c.Accruals)
            EXPECT_TRUE(reservation->AddAccrue(periods.ById(a.Period), a.Value, a.Type));
        // Accruals of one period and type merge into one, so the second case keeps 1 accrual of 14
        // and the third keeps 2.
        EXPECT_EQ(reservation->GetAccruals()->GetSize(), c.Size);
        EXPECT_EQ(reservation->GetBalance(), c.Balance);
        EXPECT_EQ(reservation->GetTotal(atIncrease), c.Increases);
        EXPECT_EQ(reservation->GetTotal(atDecrease), c.Decreases);
        // The period is given by id, not by object: 5 is May.
        EXPECT_EQ(reservation->GetTotalOfPeriod(atIncrease, 5), c.IncreasesOfMay);
        EXPECT_EQ(reservation->GetTotalOfPeriod(atDecrease, 5), c.DecreasesOfMay);
    }
}

// The accrual handed in is never kept: a clone goes in, or its value is added.
TEST(Reservations, AddKeepsClonesAndAddsToAnEqualAccrual)
{
    TPeriods periods;
    rtl::ItemRef<TReservation> reservation(new TReservation());
    // A reservation and an accrual that were never stored carry id -1.
    EXPECT_EQ(reservation->GetID(), -1);
    rtl::ItemRef<TVFTReservationAccrue> given(new TVFTReservationAccrue(periods.May.Get(), 8, atIncrease));
    EXPECT_EQ(given->GetID(), -1);
    // The given object is a TVFTReservationAccrue; what the reservation keeps is a separate object
    // of the base class.
    EXPECT_TRUE(reservation->Add(given.Get()));
    ASSERT_EQ(reservation->GetAccruals()->GetSize(), 1);
    auto* kept = rtl::As<TReservationAccrue>(reservation->GetAccruals()->GetElement(0));
    EXPECT_NE(kept, given.Get());
    EXPECT_EQ(kept->ClassName(), "TReservationAccrue");  // a clone of the base class
    EXPECT_EQ(kept->GetPeriod(), periods.May.Get());
    // Adding the same period and type again adds 8 to the kept accrual (16), while the given one
    // stays at 8.
    EXPECT_TRUE(reservation->Add(given.Get()));
    EXPECT_EQ(kept->GetReservationValue(), 16);
    EXPECT_EQ(given->GetReservationValue(), 8);
    // AddValue returns the new value: 16 + 0.5.
    EXPECT_EQ(kept->AddValue(0.5), 16.5);
    reservation->Clear();
    EXPECT_EQ(reservation->GetAccruals()->GetSize(), 0);
}

TEST(Reservations, AccrualsOrderByPeriodThenType)
{
    TPeriods periods;
    // Accruals order by period first, so April's decrease comes before May's increase; within one
    // period an increase comes first, whatever the values (1 against 9); an accrual without a
    // period sorts before any with one.
    rtl::ItemRef<TReservationAccrue> aprilDecrease(new TReservationAccrue(periods.April.Get(), 1, atDecrease));
    rtl::ItemRef<TReservationAccrue> mayIncrease(new TReservationAccrue(periods.May.Get(), 1, atIncrease));
    rtl::ItemRef<TReservationAccrue> mayDecrease(new TReservationAccrue(periods.May.Get(), 9, atDecrease));
    rtl::ItemRef<TReservationAccrue> none(new TReservationAccrue(nullptr, 1, atIncrease));
    EXPECT_EQ(aprilDecrease->CompareTo(mayIncrease.Get()), cmpSmaller);
    EXPECT_EQ(mayIncrease->CompareTo(mayDecrease.Get()), cmpSmaller);
    EXPECT_EQ(none->CompareTo(aprilDecrease.Get()), cmpSmaller);
    rtl::ItemRef<TReservation> reservation(new TReservation());
    // Each row compares an accrual with an object of another class; the comparison must throw
    // EInvalidCast with exactly that text, and ADD_FAILURE reports a comparison that returns
    // instead.
    struct {
        TkelOrderedItem* Own;
        TkelOrderedItem* Other;
        const char* Text;
    } const refusals[] = {
        {mayIncrease.Get(), reservation.Get(), "Invalid typecast. TReservationAccrue expected."},
    };
    for (const auto& r : refusals) {
        try {
            r.Own->CompareTo(r.Other);
            ADD_FAILURE() << r.Text;
        } catch (const rtl::EInvalidCast& e) {
            EXPECT_STREQ(e.what(), r.Text);
        }
    }
}

TEST(WageReservations, OrderCloneAndType)
{
    TPeriods periods;
    // An SYE reservation has type 2 and a VFT one type 0; the employee is -1 until it is set.
    rtl::ItemRef<TSYEReservation> saving(NewReservation<TSYEReservation>("Spaarloon", periods, {{4, 5, atIncrease}}));
    EXPECT_EQ(saving->GetReservationType(), 2);
    EXPECT_EQ(saving->GetEmployee(), -1);
    saving->SetEmployee(101);
    rtl::ItemRef<TVFTReservation> vacation(new TVFTReservation());
    EXPECT_EQ(vacation->GetReservationType(), 0);
    vacation->SetName("Spaarloon");
    vacation->SetEmployee(101);
    // Same name and employee: the type decides.
    EXPECT_EQ(vacation->CompareTo(saving.Get()), cmpSmaller);
    // The employee outranks the type: 102 against 101 gives greater, although type 0 is below 2.
    vacation->SetEmployee(102);
    EXPECT_EQ(vacation->CompareTo(saving.Get()), cmpGreater);

    // The clone keeps name, employee and type 2 and gets its own accrual list, whose elements are
    // the same accrual objects as the original's.
    rtl::ItemRef<TReservation> clone(saving->Clone());
    ASSERT_TRUE(rtl::Is<TWageReservation>(clone.Get()));
    auto* wage = rtl::As<TWageReservation>(clone.Get());
    EXPECT_EQ(wage->GetName(), "Spaarloon");
    EXPECT_EQ(wage->GetEmployee(), 101);
    EXPECT_EQ(wage->GetReservationType(), 2);
    ASSERT_EQ(wage->GetAccruals()->GetSize(), 1);
    EXPECT_EQ(wage->GetAccruals()->GetElement(0), saving->GetAccruals()->GetElement(0));  // shared
    EXPECT_NE(wage->GetAccruals(), saving->GetAccruals());

    // A wage reservation refuses to compare with a plain TReservation, even one of the same name.
    rtl::ItemRef<TReservation> plain(new TReservation());
    plain->SetName("Spaarloon");
    try {
        saving->CompareTo(plain.Get());
        ADD_FAILURE();
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TWageReservation expected.");
    }
}

// ---------------------------------------------------------------- collections

TEST(ReservationCollections, AddPutsACopyInAndLeavesTheGivenReservation)
{
    TPeriods periods;
    TReservationCollection collection;
    rtl::ItemRef<TVFTReservation> given(
        NewReservation<TVFTReservation>("Vakantie", periods, {{4, 8, atIncrease}, {5, 2, atDecrease}}));
    given->SetEmployee(101);
    // Adding an equal reservation (same name, employee and type) twice keeps one copy and adds the
    // accruals again: 8 - 2 per add, so 12, while the given reservation stays at 6.
    collection.Add(given.Get());
    collection.Add(given.Get());
    ASSERT_EQ(collection.GetReservations()->GetSize(), 1);
    auto* copy = rtl::As<TWageReservation>(collection.GetReservations()->GetElement(0));
    EXPECT_NE(copy, given.Get());
    EXPECT_EQ(copy->GetName(), "Vakantie");
    EXPECT_EQ(copy->GetEmployee(), 101);
    EXPECT_EQ(copy->GetReservationType(), 0);
    EXPECT_EQ(copy->GetBalance(), 12);  // twice 8 - 2
    EXPECT_EQ(given->GetBalance(), 6);
    EXPECT_EQ(given->GetAccruals()->GetSize(), 2);
    // The given reservation's accrual still holds 8 while the copy's April increase is 16, so the
    // copy does not hold the given's accrual objects.
    EXPECT_EQ(rtl::As<TReservationAccrue>(given->GetAccruals()->GetElement(0))->GetReservationValue(), 8);

    // Another employee's reservation of that name stays apart; summaries go by name.
    rtl::ItemRef<TVFTReservation> other(NewReservation<TVFTReservation>("Vakantie", periods, {{5, 1, atIncrease}}));
    other->SetEmployee(102);
    rtl::ItemRef<TVFTReservation> leave(NewReservation<TVFTReservation>("ATV", periods, {{5, 3, atIncrease}}));
    leave->SetEmployee(101);
    TReservationCollection more;
    more.Add(other.Get());
    more.Add(leave.Get());
    // After the merge: Vakantie of 101 (12), Vakantie of 102 (1) and ATV (3), so the balance is 16
    // and the decreases are 2 + 2 = 4. By name, Vakantie's balance is 12 + 1 = 13 and its
    // increases 16 + 1 = 17; in May only 102's +1 is an increase of Vakantie, since 101's May
    // accruals are decreases.
    collection.Merge(&more);
    EXPECT_EQ(collection.GetReservations()->GetSize(), 3);
    EXPECT_EQ(collection.GetBalance(), 16);
    EXPECT_EQ(collection.GetTotal(atDecrease), 4);
    EXPECT_EQ(Values(collection.GetBalances()), (std::map<std::string, double>{{"ATV", 3}, {"Vakantie", 13}}));
    EXPECT_EQ(Values(collection.GetTotals(atIncrease)), (std::map<std::string, double>{{"ATV", 3}, {"Vakantie", 17}}));
    EXPECT_EQ(Values(collection.GetTotalsOfPeriod(atIncrease, 5)),
              (std::map<std::string, double>{{"ATV", 3}, {"Vakantie", 1}}));

    TReservationCollection shared;
    // Assign shares the reservations: both collections hold the same first element.
    shared.Assign(&collection);
    EXPECT_EQ(shared.GetReservations()->GetElement(0), collection.GetReservations()->GetElement(0));
}

TEST(ReservationCollections, AReservationWritesAndReadsBackWithItsAccruals)
{
    TPeriods periods;
    // The name's escaped byte must come back unchanged through the store.
    rtl::ItemRef<TVFTReservation> reservation(
        NewReservation<TVFTReservation>("Vakanti\xEB", periods, {{4, 8, atIncrease}, {5, 2.5, atDecrease}}));
    reservation->SetID(3);
    reservation->SetEmployee(101);
    // The accruals get ids 31 and 32 in iteration order and point back to reservation 3, the ids
    // the read-back checks.
    int32_t id = 30;
    Owned<TkelIterator> it(reservation->Iterator());
    while (it->HasNext()) {
        auto* accrue = rtl::As<TReservationAccrue>(it->Next());
        accrue->SetID(++id);
        accrue->SetReservation(3);
    }
    TStore store;
    store.Write("Reservation", reservation.Get());
    Owned<TVFTReservation> read(rtl::As<TVFTReservation>(store.Read("Reservation")));
    // On failure the store's log tells why nothing was read.
    ASSERT_TRUE(read) << store.log->Problems;
    EXPECT_EQ(read->GetID(), 3);
    EXPECT_EQ(read->GetName(), "Vakanti\xEB");
    EXPECT_EQ(read->GetEmployee(), 101);
    ASSERT_EQ(read->GetAccruals()->GetSize(), 2);
    // April's 8 minus May's 2.5.
    EXPECT_EQ(read->GetBalance(), 5.5);
    EXPECT_EQ(read->GetTotalOfPeriod(atDecrease, 5), 2.5);
    auto* first = rtl::As<TReservationAccrue>(read->GetAccruals()->GetElement(0));
    // The first accrual read is April's increase with id 31; its period is restored as an object
    // with id 4.
    EXPECT_EQ(first->GetID(), 31);
    EXPECT_EQ(first->GetReservation(), 3);
    ASSERT_NE(first->GetPeriod(), nullptr);
    EXPECT_EQ(first->GetPeriod()->GetID(), 4);
}

// ---------------------------------------------------------------- the tree against a database

// Watches the statements of the ledger nodes.
class TWatchedReservation : public TVSReservation {
public:
    using TVSReservation::TVSReservation;
    // The first 40 characters of the first line of each query, in the order the queries run.
    std::vector<std::string> Statements;

protected:
    // Records the statement, then lets the base class open it, so the nodes are still filled from
    // the database.
    db::TDataSet* OpenQuery(const std::vector<std::string>& Lines) override
    {
        Statements.push_back(Lines.front().substr(0, 40));
        return TVSReservation::OpenQuery(Lines);
    }
};

// Employee 101 with ledger group 6 ("Vakantie uren" in both description
// groups): headings Vakantie (61), ATV (62), one without a name (63) and
// Extra (64) without journal lines; heading 11 of another group. Journal
// lines of May (period 5) for 101 and 102, and of April for 101.
class ReservationTree : public ::testing::Test {
protected:
    // Each test gets a fresh database with these rows. The journal lines of employee 102, of April
    // and of heading 11 must not reach the nodes; heading 63's name is blank and heading 64 has no
    // lines.
    ReservationTree()
    {
        FDatabase.RunSql(
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (1, 'JGDATA', 6, 'Vakantie uren');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (2, 'JGDATANV', 6, 'Vakantie nv');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (3, 'JGDATA', 1, 'Bruto');"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (61, 6, 'Vakantie');"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (62, 6, 'ATV ');"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (63, 6, '  ');"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (64, 6, 'Extra');"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (11, 1, 'Salaris');"
            "insert into TBL_JOURNAALDATA_VS (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, "
            "  JD_HOURS, JD_DAYS) values (1, 101, 5, 61, 10.5, 2, 8, 1);"
            "insert into TBL_JOURNAALDATA_VS (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_CREDIT) "
            "  values (2, 101, 5, 62, 4.25);"
            "insert into TBL_JOURNAALDATA_VS (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET) "
            "  values (3, 102, 5, 61, 999);"
            "insert into TBL_JOURNAALDATA_VS (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET) "
            "  values (4, 101, 4, 62, 77);"
            "insert into TBL_JOURNAALDATA_VS (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET) "
            "  values (5, 101, 5, 11, 5000);");
    }

    // VFT: Vakantie (April +8, May +6 and -2) and ATV (April +3); SYE:
    // Spaarloon (April +5, May +1.5 and -2).
    void FillReservations(TTaxEmployeeReservations& Reservations)
    {
        // Employee 101 and May select the journal lines and the period that "Incremental" and
        // "Decremental" count.
        Reservations.SetEmployeeID(101);
        Reservations.SetPeriodID(5);
        Reservations.GetVFTReservations()->Add(NewReservation<TVFTReservation>(
            "Vakantie", FPeriods, {{4, 8, atIncrease}, {5, 6, atIncrease}, {5, 2, atDecrease}}).Get());
        Reservations.GetVFTReservations()->Add(
            NewReservation<TVFTReservation>("ATV", FPeriods, {{4, 3, atIncrease}}).Get());
        Reservations.GetSYEReservations()->Add(NewReservation<TSYEReservation>(
            "Spaarloon", FPeriods, {{4, 5, atIncrease}, {5, 1.5, atIncrease}, {5, 2, atDecrease}}).Get());
    }

    TPayrollTestDatabase FDatabase;
    TPeriods FPeriods;
};

// VFT "Incremental" and "Decremental" count May only, SYE's all periods; the
// ledger nodes carry May's journal lines of employee 101 only, in numbers with
// "." whatever the process's separators are, which stay as they were.
TEST_F(ReservationTree, GoldenPathsOfOneEmployee)
{
    // The scope puts the process's separators back after the test; Dutch separators make a comma
    // the decimal separator, which the tree's numbers must not use.
    TSeparatorScope restore;
    AlgSetDutchSeparators();
    TTaxEmployeeReservations reservations;
    FillReservations(reservations);
    Owned<TkelExpressionTree> tree(reservations.CreateExpressionTree());
    EXPECT_EQ(tree->GetName(), "Reservations");
    // SYE counts all periods: Incremental 5 + 1.5 = 6.5, Decremental 2, Values 6.5 - 2 = 4.5. VFT
    // counts May for Incremental (Vakantie 6, ATV 0) and Decremental, but Values over all periods:
    // 8 + 6 - 2 = 12. The ledger node "ATV " is trimmed, the blank heading 63 has no node, ATV's
    // April debet 77 and employee 102's 999 are left out, and Extra without lines shows its zeros
    // as "0.00".
    EXPECT_EQ(recordtest::Entries(tree.Get()),
              (Rows{"SaveYouEarn",
                    "SaveYouEarn.Decremental",
                    "SaveYouEarn.Decremental.Spaarloon=2",
                    "SaveYouEarn.Incremental",
                    "SaveYouEarn.Incremental.Spaarloon=6.5",
                    "SaveYouEarn.Values",
                    "SaveYouEarn.Values.Spaarloon=4.5",
                    "VFT",
                    "VFT.ATV=Self.Credit-Self.Debet",
                    "VFT.ATV.Credit=4.25",
                    "VFT.ATV.Days=0",
                    "VFT.ATV.Debet=0",
                    "VFT.ATV.Hours=0",
                    "VFT.ATV.ID=62",
                    "VFT.Extra=Self.Credit-Self.Debet",
                    "VFT.Extra.Credit=0.00",
                    "VFT.Extra.Days=0.00",
                    "VFT.Extra.Debet=0.00",
                    "VFT.Extra.Hours=0.00",
                    "VFT.Extra.ID=64",
                    "VFT.Vakantie=Self.Credit-Self.Debet",
                    "VFT.Vakantie.Credit=2",
                    "VFT.Vakantie.Days=1",
                    "VFT.Vakantie.Debet=10.5",
                    "VFT.Vakantie.Hours=8",
                    "VFT.Vakantie.ID=61",
                    "VacationFreeTime",
                    "VacationFreeTime.Decremental",
                    "VacationFreeTime.Decremental.ATV=0",
                    "VacationFreeTime.Decremental.Vakantie=2",
                    "VacationFreeTime.Incremental",
                    "VacationFreeTime.Incremental.ATV=0",
                    "VacationFreeTime.Incremental.Vakantie=6",
                    "VacationFreeTime.Values",
                    "VacationFreeTime.Values.ATV=3",
                    "VacationFreeTime.Values.Vakantie=12"}));
    // Building the tree left the Dutch separators in place.
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');
    EXPECT_EQ(rtl::FormatSettings.ThousandSeparator, '.');
    // A node's expression knows where it stands.
    auto* debet = rtl::As<TkelExpression>(tree->GetByLocation("Reservations.VFT.Vakantie.Debet"));
    ASSERT_NE(debet, nullptr);
}

// The description rows of both groups name the ledger group: its nodes are
// built once, with one statement each for descriptions, nodes and journal.
TEST_F(ReservationTree, EachStatementRunsOnceAndNoneWithoutTheLocation)
{
    TWatchedReservation ledger(101, 5);
    Owned<TkelExpressionTree> elsewhere(rtl::New<TkelExpressionTree>("Reservations"));
    elsewhere->AddExpression("Other", "1");
    // A tree that holds only "Other" gets no ledger: no statement runs and no node is made.
    ledger.Fill(elsewhere.Get());
    EXPECT_TRUE(ledger.Statements.empty());
    EXPECT_TRUE(ledger.Nodes().empty());

    Owned<TkelExpressionTree> root(rtl::New<TkelExpressionTree>("Reservations"));
    ledger.BuildIn(root.Get());
    // Two description rows name group 6, yet each statement runs once.
    EXPECT_EQ(ledger.Statements, (std::vector<std::string>{"select ds_value,ds_fieldname as name, ds",
                                                           "select 0 as jd_employeeid,kgj.kgj_verdee",
                                                           "Select jour.jd_rubrique as ID, jour.jd_e"}));
    EXPECT_EQ(ledger.Nodes().size(), 12u);  // three named nodes, four values each
}

// Without a named description row of the group there are no nodes, but the
// node "VFT" stays.
TEST_F(ReservationTree, AGroupWithoutANamedDescriptionHasNoNodes)
{
    // Blanks the names of both description rows of group 6.
    FDatabase.RunSql("update TBL_DESCRIPTIONS set DS_FIELDNAME = '  ' where DS_VALUE = 6;");
    TWatchedReservation ledger(101, 5);
    Owned<TkelExpressionTree> root(rtl::New<TkelExpressionTree>("Reservations"));
    ledger.BuildIn(root.Get());
    // Headings 61 to 64 exist, but without a named description row none of them becomes a node.
    EXPECT_EQ(recordtest::Entries(root.Get()), (Rows{"VFT"}));
    EXPECT_EQ(ledger.Statements.size(), 2u);  // descriptions and journal
}

// Two headings of one name cannot both be nodes: the error names the node and
// what went wrong.
TEST_F(ReservationTree, ADuplicateNodeFailsTheTree)
{
    // A second heading of group 6 with the name Vakantie.
    FDatabase.RunSql("insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) "
                     "values (65, 6, 'Vakantie');");
    TTaxEmployeeReservations reservations;
    FillReservations(reservations);
    try {
        // Building the tree must throw, and the message gives both the node's name and the
        // location it could not be added below.
        Owned<TkelExpressionTree> tree(reservations.CreateExpressionTree());
        ADD_FAILURE() << "no error";
    } catch (const EVFTReservationExpressionException& e) {
        EXPECT_STREQ(e.what(),
                     "Error creating cumulative journalnode Vakantie: The journal cannot add Vakantie below Reservations.VFT");
    }
}

// The reservation readers made with these classes: the ledger headings of the
// employee's wage calculation come back as reservations with their accruals.
TEST_F(ReservationTree, TheReadersGiveReservationsWithTheirAccruals)
{
    // Reservation 7 belongs to employee 101 and reservation 8 to employee 102; reservation 7's two
    // May accruals, 8 and 3, make the balance of 5 the test expects.
    FDatabase.RunSql(
        "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND) "
        "  values (5, 5, 'Mei', '05/01/2026', '05/31/2026');"
        "insert into TBL_VFT_RESERVATIONS values (7, 101, 'Vakantie');"
        "insert into TBL_VFT_RESERVATIONS values (8, 102, 'Vakantie');"
        "insert into TBL_VFT_RESERVATION_ACCRUE values (71, 7, 5, 8, 0);"
        "insert into TBL_VFT_RESERVATION_ACCRUE values (72, 7, 5, 3, 1);"
        "insert into TBL_VFT_RESERVATION_ACCRUE values (81, 8, 5, 1, 0);");
    Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    // The readers get employee "101", so reservation 8 and its accrual are never read; the wage
    // period reader gets "" and reads every period.
    sets->Add(TVFTReservationsDataReader(TVFTReservation::StaticClass(), TSYEReservation::StaticClass()).Read("101"));
    sets->Add(TVFTReservationAccrueDataReader(TReservationAccrue::StaticClass()).Read("101"));
    sets->Add(TWagePeriodDataReader().Read(""));
    // The reader resolves objects by class and id from the sets, linking accruals to reservation 7
    // and period 5.
    Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
    Owned<TVFTReservation> read(rtl::As<TVFTReservation>(reader->ReadObject("VFTReservation7")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetEmployee(), 101);
    EXPECT_EQ(read->GetName(), "Vakantie");
    ASSERT_EQ(read->GetAccruals()->GetSize(), 2);
    EXPECT_EQ(read->GetBalance(), 5);
    EXPECT_EQ(read->GetTotalOfPeriod(atIncrease, 5), 8);
    // Employee 102's reservation is not among the sets, so the reader gives null.
    EXPECT_EQ(reader->ReadObject("VFTReservation8"), nullptr);  // another employee's
}

}  // namespace
