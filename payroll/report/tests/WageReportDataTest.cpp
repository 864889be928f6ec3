// The payslip's hour specification read from a payroll database.
#include "WageReportData.h"

#include "AlgDatabase.h"
#include "Fields.h"
#include "Handles.h"
#include "UniKv.h"
#include "WageReportSql.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture for the hour specification: each test gets a newly seeded test database and a query on
// it, which LoadWagehourSpecification fills and the tests then read.
class WageReportHours : public ::testing::Test {
protected:
    WageReportHours()
    {
        // Employee 31: kind 1 twice (8 and 2 hours) in period 1, kind 12 (3
        // hours, counts negatively), kind 18 (never specified), hours of
        // period 2 and of employee 32.
        database.RunSql(
            "insert into TBL_HOUR_KIND (HK_ID, HK_DESCRIPTION) values (1, 'Gewerkt');"
            "insert into TBL_HOUR_KIND (HK_ID, HK_DESCRIPTION) values (12, 'Opgenomen');"
            "insert into TBL_HOUR_KIND (HK_ID, HK_DESCRIPTION) values (18, 'Reis');"
            "insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (FO_KODE_FUNCTIE, FO_OMSCHRIJVING) values ('7', 'Timmerman');"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE) values (501, 31, 7);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_SPECIFICATIE_UREN_OPTIES) values (31, 256);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_SPECIFICATIE_UREN_OPTIES) values (33, 1024);");
        // Each row's duration is Until minus From: kind 1 gives 8 and 2 hours (10 in total), kind
        // 12 gives 3 and kind 18 gives 5.
        Hour(1, 31, 1, 1, "08:00", "16:00");
        Hour(2, 31, 1, 1, "17:00", "19:00");
        Hour(3, 31, 1, 12, "08:00", "11:00");
        Hour(4, 31, 1, 18, "06:00", "11:00");
        Hour(5, 31, 2, 1, "08:00", "09:00");
        Hour(6, 32, 1, 1, "08:00", "09:00");
        Query.Reset(AlgCreateQuery(DefaultDatabaseName));
    }

    // Both bounds fall on the same day, so the duration is simply Until minus From. Function 501
    // is the seeded TBL_WERKNEMER_FUNCTIES row that links employee 31 to function code 7.
    void Hour(int32_t Id, int32_t Employee, int32_t Period, int32_t Kind, const char* From, const char* Until)
    {
        database.RunSql("insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, "
                        "WH_LOWER_BOUND, WH_UPPER_BOUND, WH_EMPLOYEE_FUNCTION, WH_WAGETOTAL, WH_WAGE_PERCENTAGE, "
                        "WH_HOURSURCHARGE_PERC, WH_OVERTIMESURCHARGE_PERC, WH_WEEK, WH_DAY) values (" +
                        std::to_string(Id) + ", " + std::to_string(Employee) + ", " + std::to_string(Period) +
                        ", 0, " + std::to_string(Kind) + ", '2026-01-05 " + From + "', '2026-01-05 " + Until +
                        "', 501, 20, 100, 0, 0, 2, 1)");
    }

    // Changes only employee 31's row, so employee 33 keeps 1024 and employee 34 still has no
    // options row.
    void SetOptions(int32_t Options)
    {
        database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_SPECIFICATIE_UREN_OPTIES = " +
                        std::to_string(Options) + " where WE_REL_ID = 31");
    }

    // Members are destroyed in reverse order of declaration, so Query is released before the
    // database it was created on.
    TPayrollTestDatabase database;
    rtl::Owned<TUniKvQuery> Query;
};

}  // namespace

// Kind 1 summed, kind 12 negative, kind 18 left out; only the employee's period.
TEST_F(WageReportHours, RowsPerKindWithTakenHoursNegative)
{
    // Starts at -1 so the test can see that the call overwrote it.
    int32_t options = -1;
    ASSERT_EQ(LoadWagehourSpecification(Query.Get(), 31, 1, options), 2);
    EXPECT_EQ(options, 0x100);
    std::vector<std::pair<int32_t, double>> rows;
    // Rounds to three decimals so small floating-point errors from the time arithmetic still
    // compare equal to 10.0 and -3.0.
    for (Query->First(); !Query->Eof(); Query->Next())
        rows.emplace_back(Query->FieldByName("WH_KIND")->AsInteger(),
                          std::round(Query->FieldByName("AantalUur")->AsFloat() * 1000) / 1000);
    EXPECT_EQ(rows, (std::vector<std::pair<int32_t, double>>{{1, 10.0}, {12, -3.0}}));
    Query->First();
    // With options 0x100 alone, the function table is not read, which is why this fixed text
    // appears.
    EXPECT_EQ(Query->FieldByName("FUNCTION_DESCRIPTION")->AsString(), "Niet gespecificeerd");
    EXPECT_EQ(Query->FieldByName("HourDescription")->AsString(), "Gewerkt");
}

TEST_F(WageReportHours, OptionsDecideWhatIsShown)
{
    int32_t options = -1;
    // No specification asked, or no options row: nothing is opened.
    EXPECT_EQ(LoadWagehourSpecification(Query.Get(), 33, 1, options), 0);
    EXPECT_EQ(options, 0);
    EXPECT_EQ(LoadWagehourSpecification(Query.Get(), 34, 1, options), 0);
    EXPECT_FALSE(Query->Active());

    // Per function with one function: not split, the description from the
    // function table, the split bit dropped.
    SetOptions(0x500);
    // 0x500 is 0x400 together with 0x100; employee 31 has only one function, so 0x400 comes back
    // cleared.
    EXPECT_EQ(LoadWagehourSpecification(Query.Get(), 31, 1, options), 2);
    EXPECT_EQ(options, 0x100);
    EXPECT_EQ(Query->FieldByName("FUNCTION_DESCRIPTION")->AsString(), "Timmerman");

    // -1 although rows exist.
    SetOptions(0x300);
    // 0x300 is 0x100 together with 0x200. The call answers -1, yet the query is opened and holds
    // rows.
    EXPECT_EQ(LoadWagehourSpecification(Query.Get(), 31, 1, options), -1);
    EXPECT_EQ(options, 0x300);
    EXPECT_FALSE(Query->Eof());
}
