// Leave items: the stored upper bound, ordering, the round trip, and the free
// days of a leave in a wage period counted on a payroll database (worked
// days, registered holidays, general special days, the employer's country and
// its French counting type).
#include "Exceptions.h"
#include "Handles.h"
#include "SysUtils.h"
#include "un_LeaveItem.h"
#include "CalculationTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace calculationtest;

namespace {

TLeaveItem* NewLeave(TkelDate* Lower, TkelDate* GivenUpper)
{
    auto* leave = new TLeaveItem();
    leave->SetEmployee(101);
    leave->SetLowerBound(Lower);
    leave->SetUpperBound(GivenUpper);
    return leave;
}

TEST(LeaveItems, TheUpperBoundIsStoredADayBack)
{
    rtl::ItemRef<TkelDate> given(NewDate(2026, 3, 10));
    Owned<TLeaveItem> leave(NewLeave(nullptr, given.Get()));
    EXPECT_EQ(DateText(leave->GetUpperBound()), "2026-03-09");
    EXPECT_EQ(DateText(given.Get()), "2026-03-10");
    leave->SetUpperBound(NewDate(2026, 3, 1));
    EXPECT_EQ(DateText(leave->GetUpperBound()), "2026-02-28");
    leave->SetUpperBound(nullptr);
    EXPECT_EQ(leave->GetUpperBound(), nullptr);
    // The null date has no day before it: refused, the bound unchanged, and
    // nothing of the attempt left behind (the sanitizer build reports a leak).
    leave->SetUpperBound(NewDate(2026, 3, 1));
    EXPECT_ANY_THROW(leave->SetUpperBound(rtl::New<TkelDate>(rtl::BareTag())));
    EXPECT_EQ(DateText(leave->GetUpperBound()), "2026-02-28");
    leave->SetUpperBound(nullptr);
    // No period, no free days (and no database asked).
    leave->CountFreeDays(nullptr, nullptr);
    EXPECT_EQ(leave->GetFreeDays(), 0);
}

TEST(LeaveItems, OrderByLowerThenUpperBound)
{
    Owned<TLeaveItem> early(NewLeave(NewDate(2026, 3, 2), NewDate(2026, 3, 10)));
    Owned<TLeaveItem> shorter(NewLeave(NewDate(2026, 3, 2), NewDate(2026, 3, 5)));
    Owned<TLeaveItem> late(NewLeave(NewDate(2026, 3, 3), NewDate(2026, 3, 4)));
    Owned<TLeaveItem> undated(new TLeaveItem());
    EXPECT_EQ(early->CompareTo(late.Get()), cmpSmaller);
    EXPECT_EQ(early->CompareTo(shorter.Get()), cmpGreater);
    EXPECT_EQ(undated->CompareTo(early.Get()), cmpSmaller);
    EXPECT_EQ(early->CompareTo(early.Get()), cmpEqual);
    rtl::ItemRef<TkelDate> date(NewDate(2026, 3, 2));
    EXPECT_THROW(early->CompareTo(date.Get()), rtl::EInvalidCast);
}

// The dates come back as they were stored.
TEST(LeaveItems, KeepTheirDatesThroughTheRelationalWriter)
{
    rtl::ItemRef<TLeaveItem> leave(NewLeave(NewDate(2026, 3, 9), NewDate(2026, 3, 14)));
    leave->SetID(12);
    leave->SetKind(7);
    leave->SetState(2);
    leave->SetPattern(31);
    TStore store;
    store.Write("Leave", leave.Get());
    Owned<TLeaveItem> read(rtl::As<TLeaveItem>(store.Read("Leave")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetID(), 12);
    EXPECT_EQ(read->GetEmployee(), 101);
    EXPECT_EQ(std::vector<int32_t>({read->GetKind(), read->GetState(), read->GetPattern()}),
              std::vector<int32_t>({7, 2, 31}));
    EXPECT_EQ(DateText(read->GetLowerBound()), "2026-03-09");
    EXPECT_EQ(DateText(read->GetUpperBound()), "2026-03-13");
}

// ---------------------------------------------------------------- free days

// One employer (a second calculation row of a higher WG_ID always counts the
// French way) and employee 101 with employee number 5001.
class LeaveFreeDays : public ::testing::Test {
protected:
    LeaveFreeDays()
    {
        FDatabase.RunSql(
            "insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_KODE_LAND) values (1, 'Atelier', 'FR');"
            "insert into TBL_WERKGEVER_BEREKENING (WG_ID, WG_VFT_FR_TYPE) values (2, 'T');"
            "insert into TBL_WERKGEVER_BEREKENING (WG_ID, WG_VFT_FR_TYPE) values (1, 'F');"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (101, 5001);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (102, 5002);");
    }

    TPayrollTestDatabase FDatabase;
};

// A day of 2026.
struct Day {
    int32_t Month;
    int32_t Day;
};

// The day as a dialect-1 date literal, 'mm/dd/2026'.
std::string Literal(Day D)
{
    char text[32];
    std::snprintf(text, sizeof text, "'%02d/%02d/2026'", D.Month, D.Day);
    return text;
}

// March 2026 starts on a Sunday: Monday 2, 9, 16, 23, 30; Friday 6, 13, 20, 27.
TEST_F(LeaveFreeDays, CountTheFrenchWay)
{
    struct Case {
        const char* Name;
        Day Lower, StoredUpper, From, To;
        std::vector<int32_t> Worked;        // days of March with hours of the employee
        std::vector<int32_t> Holidays;      // the employee's registered holidays in March
        std::vector<int32_t> SpecialDays;   // general special days in March
        const char* Country;
        const char* FrenchType;             // of the employer's first row; nullptr: no value
        int32_t Expected;
    };
    const Day march1{3, 1}, march31{3, 31};
    const Case cases[] = {
        {"Monday to Friday", {3, 9}, {3, 13}, march1, march31, {}, {}, {}, "NL", "F", 5},
        {"Monday to Friday, French type", {3, 9}, {3, 13}, march1, march31, {}, {}, {}, "NL", "T", 6},
        {"French type, no value", {3, 9}, {3, 13}, march1, march31, {}, {}, {}, "NL", nullptr, 5},
        {"French type, worked the Saturday after", {3, 9}, {3, 13}, march1, march31, {14}, {}, {}, "NL", "T", 5},
        {"ends two days before the period", {2, 20}, {2, 27}, march1, march31, {}, {}, {}, "FR", "T", 0},
        {"ends the day before the period", {2, 20}, {2, 28}, march1, march31, {}, {}, {}, "FR", "T", 0},
        {"starts before the period", {2, 20}, {3, 4}, march1, march31, {}, {}, {}, "NL", "F", 3},
        {"holidays of a French employer, not on Sunday", {3, 9}, {3, 15}, march1, march31, {}, {11, 15}, {},
         "FR", "F", 4},
        {"holidays outside France", {3, 9}, {3, 15}, march1, march31, {}, {11, 15}, {}, "NL", "F", 5},
        {"a Saturday holiday without the French type", {3, 9}, {3, 15}, march1, march31, {}, {14}, {}, "FR",
         "F", 5},
        {"a Saturday holiday with the French type", {3, 9}, {3, 15}, march1, march31, {}, {14}, {}, "FR", "T", 5},
        {"general special days without own holidays", {3, 9}, {3, 15}, march1, march31, {}, {}, {11, 15}, "FR",
         "F", 4},
        {"own holidays before general special days", {3, 9}, {3, 15}, march1, march31, {}, {12}, {10, 11}, "FR",
         "F", 4},
        {"ends on the period's last day, a Friday", {3, 23}, {3, 29}, march1, {3, 27}, {}, {}, {}, "NL", "T", 5},
        {"starts on a Saturday, worked", {3, 7}, {3, 13}, march1, march31, {7}, {}, {}, "NL", "T", 7},
        {"starts on a Saturday, not worked", {3, 7}, {3, 13}, march1, march31, {}, {}, {}, "NL", "T", 6},
        {"period from a Saturday, leave before it", {2, 20}, {3, 13}, {3, 7}, march31, {}, {}, {}, "NL", "T", 7},
        {"ends on a Friday before a holiday", {3, 9}, {3, 13}, march1, march31, {}, {14}, {}, "FR", "T", 5},
        {"never below nothing", {3, 14}, {3, 15}, march1, march31, {}, {14}, {}, "FR", "T", 0},
    };
    for (const Case& c : cases) {
        std::string sql = "delete from TBL_UREN; delete from TBL_VERLOFREGISTRATIE;"
                          "delete from TBL_ALGEMEEN_BIJZONDERE_DAGEN;";
        sql += "update TBL_WERKGEVER_NAW set WG_KODE_LAND = '" + std::string(c.Country) + "';";
        sql += "update TBL_WERKGEVER_BEREKENING set WG_VFT_FR_TYPE = " +
               (c.FrenchType ? "'" + std::string(c.FrenchType) + "'" : std::string("null")) + " where WG_ID = 1;";
        int32_t id = 1;
        for (int32_t day : c.Worked) {
            sql += rtl::Format("insert into TBL_UREN (UH_ID, UH_WNM, UH_DATUM) values (%d, 5001, %s);",
                               {id++, Literal({3, day})});
            // Another employee's hours on the next day count for nobody else.
            sql += rtl::Format("insert into TBL_UREN (UH_ID, UH_WNM, UH_DATUM) values (%d, 5002, %s);",
                               {id++, Literal({3, day + 1})});
        }
        for (int32_t day : c.Holidays)
            sql += rtl::Format("insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_TYPE, "
                               "VRE_STATUS) values (%d, 101, %s, 3, 2);",
                               {id++, Literal({3, day})});
        for (int32_t day : c.SpecialDays)
            sql += rtl::Format("insert into TBL_ALGEMEEN_BIJZONDERE_DAGEN (BD_ID, BD_DATUM) values (%d, %s);",
                               {id++, Literal({3, day})});
        FDatabase.RunSql(sql);

        rtl::ItemRef<TkelDate> upper(NewDate(2026, c.StoredUpper.Month, c.StoredUpper.Day));
        upper->AddDays(1);
        Owned<TLeaveItem> leave(NewLeave(NewDate(2026, c.Lower.Month, c.Lower.Day), upper.Get()));
        rtl::ItemRef<TkelDate> from(NewDate(2026, c.From.Month, c.From.Day));
        rtl::ItemRef<TkelDate> to(NewDate(2026, c.To.Month, c.To.Day));
        leave->CountFreeDays(from.Get(), to.Get());
        EXPECT_EQ(leave->GetFreeDays(), c.Expected) << c.Name;
    }
}

// The first calculation row by WG_ID holds the setting; without a row there
// is none.
TEST_F(LeaveFreeDays, TheFirstEmployerRowTellsTheCountingType)
{
    EXPECT_FALSE(IsFrenchLeaveCounting());
    FDatabase.RunSql("update TBL_WERKGEVER_BEREKENING set WG_VFT_FR_TYPE = 'T' where WG_ID = 1;");
    EXPECT_TRUE(IsFrenchLeaveCounting());
    FDatabase.RunSql("delete from TBL_WERKGEVER_BEREKENING;");
    EXPECT_FALSE(IsFrenchLeaveCounting());
}

}  // namespace
