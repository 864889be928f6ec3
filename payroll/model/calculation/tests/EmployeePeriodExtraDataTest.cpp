// The employee's period extra data: the entries derived from its dates, and
// the figures it reads from a payroll database (SQL dialect 1): quarter
// figures from the journal, the collective agreement code, end-of-year values
// and the default function's wage.
#include "KvConfig.h"
#include "SysUtils.h"
#include "RecordTestSupport.h"
#include "tests/PayrollTestDatabase.h"
#include "un_EmployeePeriodExtraData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Owned holds the trees built below and Ref holds the records and their periods; both come from
// rtl.
template <class T>
using Owned = rtl::Owned<T>;
template <class T>
using Ref = rtl::ItemRef<T>;
using recordtest::Date;
using Strings = std::vector<std::string>;

// A payroll database of 2026 with monthly wage periods 1 to 12 (the id is
// the month) and a Dutch employer.
class ExtraDataDatabase : public ::testing::Test {
protected:
    // FSavedAdminYear is set in the initialiser list, before the body changes AdminYear, so the
    // destructor can put the old year back. FDatabase, declared after it, is also built before the
    // body runs, while AdminYear still has its old value.
    ExtraDataDatabase() : FSavedAdminYear(AdminYear)
    {
        AdminYear = 2026;
        std::string periods;
        // Each period ends the day before the first of the next month, written as mm/dd/yyyy. For
        // example, month 2 gives cast('03/01/2026' as date) - 1, which is 28 February, and month
        // 12 rolls over to '01/01/2027' - 1, which is 31 December 2026.
        for (int32_t month = 1; month <= 12; ++month) {
            int32_t next = month == 12 ? 1 : month + 1;
            periods += rtl::Format("insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_UPPER_BOUND) values "
                                   "(%d, %d, cast('%.2d/01/%d' as date) - 1);",
                                   {month, month, next, month == 12 ? 2027 : 2026});
        }
        FDatabase.RunSql(periods + "insert into TBL_WERKGEVER_NAW (WG_ID, WG_KODE_LAND) values (1, 'NL');");
    }
    // Restores the year saved at construction, so the next test starts from the same AdminYear.
    ~ExtraDataDatabase() override { AdminYear = FSavedAdminYear; }

    // Employee 101 in Month of 2026 (wage period id Month), in service since
    // 15 January 2020, not leaving.
    static Ref<TEmployeePeriodExtraData> Record(int32_t Month)
    {
        // The record's period is meant to carry id Month, matching the TBL_WAGE_PERIODS rows that
        // the queries look up by period id.
        Ref<TWagePeriod> period(recordtest::NewMonth(Month, Month));
        Ref<TEmployeePeriodExtraData> data(new TEmployeePeriodExtraData());
        data->SetID(101);
        data->SetEmployee(101);
        data->SetPeriod(period.Get());
        data->SetInService(Date(2020, 1, 15));
        // Date(1, 1, 1) serves as "no date". With it, the NoOutOfServiceDate case expects
        // GoesOutOfServiceThisPeriod=False and MonthsInServiceByOutOfService=-1.
        data->SetOutOfService(Date(1, 1, 1));
        // A branch date of 1 January 2010 gives YearsInBranch=16 for June 2026.
        data->SetBranchDate(Date(2010, 1, 1));
        data->SetSFStartDate(Date(1, 1, 1));
        data->SetLongUnemployedStartDate(Date(1, 1, 1));
        return data;
    }

    // Entry builds a fresh tree on every call, so a test can change the record or the database
    // between calls and see the change. The collective agreement test relies on this.
    static std::string Entry(TEmployeePeriodExtraData* Data, const std::string& Name)
    {
        // The tree is freed when Entry returns; only the entry's text is kept.
        Owned<TkelExpressionTree> tree(Data->CreateExpressionTree());
        return recordtest::Text(tree.Get(), Name);
    }

    // This member must stay declared before FDatabase, so that it is initialised first, as the
    // constructor's order needs.
    int32_t FSavedAdminYear;
    TPayrollTestDatabase FDatabase;
};

// ---------------------------------------------------------------- entries from the dates

struct TDatesCase {
    // The case's name, shown by SCOPED_TRACE when an expectation fails.
    const char* Name;
    // Changes the fresh June record before its tree is built.
    std::function<void(TEmployeePeriodExtraData*)> Setup;
    Strings Expected;  // "<entry>=<text>"
};

// June 2026: 30 days, 22 of them Monday to Friday.
const TDatesCase DatesCases[] = {
    {"NoOutOfServiceDate", [](TEmployeePeriodExtraData*) {},
     {"GoesOutOfServiceThisPeriod=False", "OutOfServiceOnLastDatePeriod=False", "MonthsInServiceByOutOfService=-1",
      "DaysInServiceThisPeriod=30", "DaysThisPeriod=30", "MaxWorkableDaysEmployee=22", "YearsInBranch=16"}},
    {"OutOfServiceOnTheLastDay", [](TEmployeePeriodExtraData* D) { D->SetOutOfService(Date(2026, 6, 30)); },
     {"GoesOutOfServiceThisPeriod=True", "OutOfServiceOnLastDatePeriod=True", "DaysInServiceThisPeriod=30",
      "MaxWorkableDaysEmployee=22"}},
    {"OutOfServiceWithinThePeriod", [](TEmployeePeriodExtraData* D) { D->SetOutOfService(Date(2026, 6, 10)); },
     {"GoesOutOfServiceThisPeriod=True", "OutOfServiceOnLastDatePeriod=False", "DaysInServiceThisPeriod=10",
      "MaxWorkableDaysEmployee=8", "DaysThisPeriod=30"}},
    {"InServiceAfterThePeriod", [](TEmployeePeriodExtraData* D) { D->SetInService(Date(2026, 7, 1)); },
     {"DaysInServiceThisPeriod=0", "MaxWorkableDaysEmployee=0"}},
    {"InServiceWithinThePeriod", [](TEmployeePeriodExtraData* D) { D->SetInService(Date(2026, 6, 15)); },
     {"DaysInServiceThisPeriod=16", "MaxWorkableDaysEmployee=12"}},
    {"LongUnemployedStartNearlyThreeYearsBefore",
     [](TEmployeePeriodExtraData* D) {
         // The reduction applies only with this flag set; the case without it expects False for
         // the same date.
         D->ApplyLongUnemploymentReduction = true;
         // Adding three years to 2 June 2023 lands on 2 June 2026, a day after the period starts,
         // and gives True. From 1 June 2023 the date lands on the period's first day and gives
         // False.
         D->SetLongUnemployedStartDate(Date(2023, 6, 2));
     },
     {"ApplyElderlyUnemploymentReduction=True"}},
    {"LongUnemployedStartThreeYearsBefore",
     [](TEmployeePeriodExtraData* D) {
         D->ApplyLongUnemploymentReduction = true;
         D->SetLongUnemployedStartDate(Date(2023, 6, 1));
     },
     {"ApplyElderlyUnemploymentReduction=False"}},
    {"LongUnemployedWithoutTheReduction",
     [](TEmployeePeriodExtraData* D) { D->SetLongUnemployedStartDate(Date(2023, 6, 2)); },
     {"ApplyElderlyUnemploymentReduction=False"}},
    {"SaveRegulationTwo",
     [](TEmployeePeriodExtraData* D) {
         // With kind 2, SaveAsYouEarnValue keeps its 150.5 and LevensloopValue becomes 0; kind 3
         // below does the reverse.
         D->SaveRegulationKind = 2;
         D->SaveAsYouEarnValue = 150.5;
         D->LevensloopValue = 75.25;
     },
     {"SaveAsYouEarnValue=150.5", "LevensloopValue=0"}},
    {"SaveRegulationThree",
     [](TEmployeePeriodExtraData* D) {
         D->SaveRegulationKind = 3;
         D->SaveAsYouEarnValue = 150.5;
         D->LevensloopValue = 75.25;
     },
     {"SaveAsYouEarnValue=0", "LevensloopValue=75.25"}},
    {"DefaultFunctionStartedBefore",
     [](TEmployeePeriodExtraData* D) {
         // The expected SFTotalExperienceYears of 8.5 is the 2.5 given plus six years for a start
         // before the period.
         D->SFNrExperienceYearsByStart = 2.5;
         D->SetSFStartDate(Date(2020, 3, 1));
     },
     {"SFNrExperienceYearsByStart=2.5", "SFTotalExperienceYears=8.5"}},
    {"DefaultFunctionStartsLater",
     [](TEmployeePeriodExtraData* D) {
         // A start on 15 June, inside the period, adds nothing: the total stays at the 2.5 given.
         D->SFNrExperienceYearsByStart = 2.5;
         D->SetSFStartDate(Date(2026, 6, 15));
     },
     {"SFTotalExperienceYears=2.5"}},
    {"HourWageWorkerFullTime",
     [](TEmployeePeriodExtraData* D) {
         // KodeSoortLoner 4 gives IsHourWageWorker=True and 2 gives False. FullTimer 1 gives
         // Fulltime=True, while the untouched default gives False.
         D->KodeSoortLoner = 4;
         D->FullTimer = 1;
         D->StandardHours = 38.5;
     },
     {"IsHourWageWorker=True", "Fulltime=True", "ContractHours=38.5"}},
    {"MonthlyWorkerPartTime", [](TEmployeePeriodExtraData* D) { D->KodeSoortLoner = 2; },
     {"IsHourWageWorker=False", "Fulltime=False"}},
};

// One database for every case: the dates need none of its rows.
TEST_F(ExtraDataDatabase, EntriesFromTheDates)
{
    // Each case gets its own June record, with 30 days starting on a Monday. Only the entries
    // listed are checked. For example, out of service on 10 June leaves 10 days, 8 of them
    // weekdays.
    for (const TDatesCase& c : DatesCases) {
        SCOPED_TRACE(c.Name);
        Ref<TEmployeePeriodExtraData> data(Record(6));
        c.Setup(data.Get());
        Owned<TkelExpressionTree> tree(data->CreateExpressionTree());
        for (const std::string& expected : c.Expected) {
            const std::string name = expected.substr(0, expected.find('='));
            // Comparing "name=text" with the whole expectation makes a failure show which entry
            // differs.
            EXPECT_EQ(name + "=" + recordtest::Text(tree.Get(), name), expected);
        }
    }
}

// Every entry, for an employee of a Dutch employer without any rows.
TEST_F(ExtraDataDatabase, TheTreesEntries)
{
    // recordtest::Entries lists the entries as "<name>=<text>"; only the names are compared here.
    Ref<TEmployeePeriodExtraData> data(Record(6));
    Owned<TkelExpressionTree> tree(data->CreateExpressionTree());
    EXPECT_EQ(tree->GetName(), "PeriodExtraData");
    Strings names;
    for (const std::string& entry : recordtest::Entries(tree.Get()))
        names.push_back(entry.substr(0, entry.find('=')));
    EXPECT_EQ(names, (Strings{"ApplyElderlyUnemploymentReduction", "ApplyOvergangPremieVrijstelling",
                              "CAOCodeWerkgever", "ContractHours", "DaysInServiceThisPeriod", "DaysThisPeriod",
                              "DefaultFunctionBasicHourWage", "DefaultFunctionSupplements", "EndyearMaxNetAllowance",
                              "EndyearValuePayedByAllowanceGross", "EndyearValuePayedByAllowanceNett",
                              "FirstHourwageThisYear", "Fulltime", "FulltimeYearSalary",
                              "GoesOutOfServiceThisPeriod", "IsHourWageWorker", "LevensloopValue",
                              "MaxWorkableDaysEmployee", "MonthsInService", "MonthsInServiceByOutOfService",
                              "OutOfServiceOnLastDatePeriod", "QuarterLabourDeduction", "QuarterTax", "QuarterWage",
                              "SFFunctionLevelID", "SFHourWage", "SFNrExperienceYearsByStart",
                              "SFTotalExperienceYears", "SFWageGroupID", "SaveAsYouEarnValue", "YearsInBranch"}));
}

// The three years of the reduction are added to a copy: building twice gives
// the same answer and the stored date stays.
TEST_F(ExtraDataDatabase, BuildingTwiceLeavesTheLongUnemployedStartAlone)
{
    // The start date lies less than three years before the period, so the reduction applies on
    // each build.
    Ref<TEmployeePeriodExtraData> data(Record(6));
    data->ApplyLongUnemploymentReduction = true;
    data->SetLongUnemployedStartDate(Date(2023, 6, 2));
    EXPECT_EQ(Entry(data.Get(), "ApplyElderlyUnemploymentReduction"), "True");
    EXPECT_EQ(Entry(data.Get(), "ApplyElderlyUnemploymentReduction"), "True");
    // The stored date is unchanged after both builds, so the added years never reach the record's
    // own date.
    EXPECT_EQ(data->GetLongUnemployedStartDate()->AsDateTime(), rtl::EncodeDate(2023, 6, 2));
}

// A record with no period set makes CreateExpressionTree throw EMissingWagePeriod, so no tree is
// made.
TEST_F(ExtraDataDatabase, WithoutAPeriodThereIsNoTree)
{
    Ref<TEmployeePeriodExtraData> data(new TEmployeePeriodExtraData());
    EXPECT_THROW(Owned<TkelExpressionTree>(data->CreateExpressionTree()), EMissingWagePeriod);
}

// ---------------------------------------------------------------- quarter figures

// Journal rows of employee 101 in March (the first quarter), April and May,
// and of employee 102 in April: wage (1501), the tax table row (1504, hours
// 5) and the labour deduction (1503).
class QuarterFigures : public ExtraDataDatabase {
protected:
    // Each row below becomes three journal rows with ids counting up from 1: 1501 carries JD_BASE
    // and JD_CREDIT, 1504 carries 5 hours, and 1503 carries JD_DEBET.
    QuarterFigures()
    {
        struct TRow {
            int32_t Employee, Period;
            double Base, Credit, Debet;
        };
        // The March row belongs to another quarter than June, the June row is the period itself,
        // and the row of employee 102 belongs to another employee. June's figures must leave all
        // three out.
        const TRow rows[] = {{101, 3, 900, 90, 18}, {101, 4, 1000, 100, 20}, {101, 5, 1100, 110, 22},
                             {102, 4, 7777, 777, 77}, {101, 6, 5000, 500, 50}};
        std::string sql;
        int32_t id = 0;
        for (const TRow& r : rows) {
            sql += rtl::Format("insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_BASE, "
                               "JD_CREDIT) values (%d, %d, %d, 1501, %s, %s);",
                               {++id, r.Employee, r.Period, rtl::FloatToStr(r.Base), rtl::FloatToStr(r.Credit)});
            sql += rtl::Format("insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_HOURS) "
                               "values (%d, %d, %d, 1504, 5);",
                               {++id, r.Employee, r.Period});
            sql += rtl::Format("insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET) "
                               "values (%d, %d, %d, 1503, %s);",
                               {++id, r.Employee, r.Period, rtl::FloatToStr(r.Debet)});
        }
        // Student regulation 'T' with an automatic table and no table id is one of the settings
        // under which the figures are read.
        FDatabase.RunSql(sql + "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_REG_STUD_SCHOL_TOEPASSEN, "
                               "WE_BEL_TABEL_AUTO, WE_BEL_TABEL_ID) values (101, 'T', 'T', null);");
    }

    // Returns wage, tax and labour deduction, in that order, as the tree's texts.
    Strings Figures(int32_t Month)
    {
        Ref<TEmployeePeriodExtraData> data(Record(Month));
        Owned<TkelExpressionTree> tree(data->CreateExpressionTree());
        return {recordtest::Text(tree.Get(), "QuarterWage"), recordtest::Text(tree.Get(), "QuarterTax"),
                recordtest::Text(tree.Get(), "QuarterLabourDeduction")};
    }
};

TEST_F(QuarterFigures, SumTheQuartersEarlierPeriods)
{
    // The figures for June add April and May: 1000 + 1100 = 2100 from JD_BASE, 100 + 110 = 210
    // from JD_CREDIT and 20 + 22 = 42 from JD_DEBET.
    EXPECT_EQ(Figures(6), (Strings{"2100", "210", "42"}));  // April and May
    EXPECT_EQ(Figures(5), (Strings{"1000", "100", "20"}));  // April
    EXPECT_EQ(Figures(3), (Strings{"0", "0", "0"}));        // January and February have no rows
}

// The first period of a quarter reads no journal: without the table its
// tree is still made, while the second period's fails.
TEST_F(QuarterFigures, TheFirstPeriodOfAQuarterRunsNoJournalQuery)
{
    // After the drop, any query on the journal fails. April and July, each the first month of its
    // quarter, still give zeros, while May must query and throws.
    FDatabase.RunSql("drop table TBL_JOURNAALDATA;");
    EXPECT_EQ(Figures(4), (Strings{"0", "0", "0"}));
    EXPECT_EQ(Figures(7), (Strings{"0", "0", "0"}));
    EXPECT_ANY_THROW(Figures(5));
}

// In these cases, an automatic table reads the figures only with student 'T', and a non-automatic
// one only with table id 5. Null settings, or no row at all, read nothing.
TEST_F(QuarterFigures, OnlyTheSettingsThatAskForThem)
{
    struct TCase {
        const char* Student;
        const char* Automatic;
        const char* Table;
        bool Read;
    } cases[] = {{"'T'", "'T'", "null", true},  {"'F'", "'F'", "5", true},  {"'T'", "'F'", "5", true},
                 {"'F'", "'T'", "5", false},    {"'T'", "'F'", "3", false}, {"null", "null", "null", false}};
    for (const TCase& c : cases) {
        FDatabase.RunSql(rtl::Format("update TBL_WERKNEMER_LOONTECHNISCH set WE_REG_STUD_SCHOL_TOEPASSEN = %s, "
                                     "WE_BEL_TABEL_AUTO = %s, WE_BEL_TABEL_ID = %s where WE_REL_ID = 101;",
                                     {c.Student, c.Automatic, c.Table}));
        // The streamed settings show which case failed.
        EXPECT_EQ(Figures(6)[0], c.Read ? "2100" : "0") << c.Student << c.Automatic << c.Table;
    }
    // With no settings row for the employee, the figures are not read.
    FDatabase.RunSql("delete from TBL_WERKNEMER_LOONTECHNISCH;");
    EXPECT_EQ(Figures(6)[0], "0");
}

// The quarter's periods before the period, for a monthly and a four-weekly
// calendar (13 periods of 28 days from 1 January).
TEST_F(QuarterFigures, QuarterPeriodsOfTwoCalendars)
{
    // For monthly periods, June lists April and May, April lists none, and December lists October
    // and November.
    EXPECT_EQ(Record(6)->QuarterPeriodsBefore(), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(Record(4)->QuarterPeriodsBefore(), (std::vector<int32_t>{}));
    EXPECT_EQ(Record(12)->QuarterPeriodsBefore(), (std::vector<int32_t>{10, 11}));
    // Period id ends 28 x id - 1 days after 1 January. For example, id 4 ends on day 111, which is
    // 22 April, and id 13 ends on day 363, which is 30 December.
    std::string fourWeekly = "delete from TBL_WAGE_PERIODS;";
    for (int32_t id = 1; id <= 13; ++id)
        fourWeekly += rtl::Format("insert into TBL_WAGE_PERIODS (WP_ID, WP_UPPER_BOUND) values "
                                  "(%d, cast('01/01/2026' as date) + %d);",
                                  {id, 28 * id - 1});
    FDatabase.RunSql(fourWeekly);
    // Period 6 ends on 17 June: periods 4 (22 April) and 5 end in the quarter.
    auto fourWeeks = [](int32_t Id, int32_t Month, int32_t Day) {
        // The June-style record is given the four-weekly id and end date, so that it matches the
        // rows just inserted.
        Ref<TEmployeePeriodExtraData> data(Record(Month));
        data->GetPeriod()->SetID(Id);
        data->GetPeriod()->SetUpperBound(Date(2026, Month, Day));
        return data->QuarterPeriodsBefore();
    };
    EXPECT_EQ(fourWeeks(6, 6, 17), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(fourWeeks(4, 4, 22), (std::vector<int32_t>{}));
    // Period 10 ends on 7 October, the first period to end in the fourth quarter, so period 13
    // lists 10, 11 and 12.
    EXPECT_EQ(fourWeeks(13, 12, 30), (std::vector<int32_t>{10, 11, 12}));
}

// ---------------------------------------------------------------- end of year

TEST_F(ExtraDataDatabase, EndOfYearValues)
{
    // The cases share one database and run in order, and each seed builds on what the earlier
    // cases left. GrossOnly, for example, deletes from the rows that BothCodes inserted.
    struct TCase {
        const char* Name;
        const char* Seed;
        Strings Expected;  // gross, nett, maximum
    } cases[] = {
        {"NoRowsNoMaximum", "", {"0", "0", "0"}},
        {"NoRowsWithAMaximum", "insert into TBL_NET_ENDYEAR values (1, 101, 250.75);", {"0", "0", "250.75"}},
        {"BothCodes",
         "insert into TBL_LOONRUN_VERGOEDINGEN (PV_ID, PV_REL_ID, PV_KODE_VERGOEDING, PV_PERIODENUMMER, PV_BEDRAG) "
         "  values (1, 101, -11, 6, 40);"
         "insert into TBL_LOONRUN_VERGOEDINGEN (PV_ID, PV_REL_ID, PV_KODE_VERGOEDING, PV_PERIODENUMMER, PV_BEDRAG) "
         "  values (2, 101, -11, 6, 10.5);"
         "insert into TBL_LOONRUN_VERGOEDINGEN (PV_ID, PV_REL_ID, PV_KODE_VERGOEDING, PV_PERIODENUMMER, PV_BEDRAG) "
         "  values (3, 101, -3, 6, 30);"
         "insert into TBL_LOONRUN_VERGOEDINGEN (PV_ID, PV_REL_ID, PV_KODE_VERGOEDING, PV_PERIODENUMMER, PV_BEDRAG) "
         "  values (4, 101, -3, 5, 99);",
         {"30", "50.5", "0"}},
        // The other code's entry is there with "0".
        {"GrossOnly", "delete from TBL_LOONRUN_VERGOEDINGEN where PV_KODE_VERGOEDING = -11;", {"30", "0", "0"}},
        {"NettOnly",
         "delete from TBL_LOONRUN_VERGOEDINGEN;"
         "insert into TBL_LOONRUN_VERGOEDINGEN (PV_ID, PV_REL_ID, PV_KODE_VERGOEDING, PV_PERIODENUMMER, PV_BEDRAG) "
         "  values (5, 101, -11, 6, 12);",
         {"0", "12", "0"}},
    };
    for (const TCase& c : cases) {
        // An empty seed runs no SQL.
        if (*c.Seed)
            FDatabase.RunSql(c.Seed);
        // The record and tree are rebuilt for each case, so each reads the rows as the seed left
        // them.
        Ref<TEmployeePeriodExtraData> data(Record(6));
        Owned<TkelExpressionTree> tree(data->CreateExpressionTree());
        // In BothCodes, code -3 in period 6 gives a gross of 30, with the period-5 amount of 99
        // left out. Code -11 in period 6 gives a nett of 40 + 10.5 = 50.5.
        EXPECT_EQ((Strings{recordtest::Text(tree.Get(), "EndyearValuePayedByAllowanceGross"),
                           recordtest::Text(tree.Get(), "EndyearValuePayedByAllowanceNett"),
                           recordtest::Text(tree.Get(), "EndyearMaxNetAllowance")}),
                  c.Expected)
            << c.Name;
    }
}

// ---------------------------------------------------------------- employer and default function

TEST_F(ExtraDataDatabase, CollectiveAgreementAndDepartementOfTheEmployer)
{
    // The same record is read before and after the SQL below; Entry builds a new tree each time.
    Ref<TEmployeePeriodExtraData> data(Record(6));
    data->Departement = 75;
    // With no TBL_WERKGEVER_AANSLUIT row, the collective agreement code is an empty text.
    EXPECT_EQ(Entry(data.Get(), "CAOCodeWerkgever"), "");
    EXPECT_EQ(Entry(data.Get(), "Departement"), "<none>");
    // The inserted row gives the code 'BOUW', and the country 'FR' makes the Departement entry
    // show the record's 75.
    FDatabase.RunSql("insert into TBL_WERKGEVER_AANSLUIT values (1, 'BOUW');"
                     "update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'FR';");
    EXPECT_EQ(Entry(data.Get(), "CAOCodeWerkgever"), "BOUW");
    EXPECT_EQ(Entry(data.Get(), "Departement"), "75");
}

// The default function (501) earns 12.34 an hour. Its supplements: 5 percent
// (0.617, so 0.62), an amount of 1.50 for this function; one for another
// function, one for projects, one of 0 and a negative one add nothing.
TEST_F(ExtraDataDatabase, DefaultFunctionWageAndSupplements)
{
    // In TBL_BAO_TOESLAGEN, kind 1 is marked 'T' and is taken as a percentage of the wage; kind 2
    // is marked 'F' and is taken as an amount. Function 502 is not the default, so its wage of 30
    // is not used.
    FDatabase.RunSql(
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_KODE_SOORT_LONER) values (101, 1);"
        "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_STANDAARDFUNCTIE, FL_LOON, FC_WERKNEMERNUMMER) "
        "  values (501, 101, 'T', 12.34, 1001);"
        "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_STANDAARDFUNCTIE, FL_LOON) values (502, 101, 'F', 30);"
        "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_BEDRAG_OF_PERC) values (1, 'T');"
        "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_BEDRAG_OF_PERC) values (2, 'F');"
        "insert into TBL_WERKNEMER_TOESLAGEN (ID, WT_REL_ID, WT_KODE_TOESLAG, WT_APPLY_TO_FUNCTION, "
        "  WT_EMPLOYEE_FUNCTION, WT_APPLY_TO_PROJECT, WT_VALUE) values (1, 101, 1, 'F', null, 'F', 5);"
        "insert into TBL_WERKNEMER_TOESLAGEN (ID, WT_REL_ID, WT_KODE_TOESLAG, WT_APPLY_TO_FUNCTION, "
        "  WT_EMPLOYEE_FUNCTION, WT_APPLY_TO_PROJECT, WT_VALUE) values (2, 101, 2, 'T', 501, 'F', 1.5);"
        "insert into TBL_WERKNEMER_TOESLAGEN (ID, WT_REL_ID, WT_KODE_TOESLAG, WT_APPLY_TO_FUNCTION, "
        "  WT_EMPLOYEE_FUNCTION, WT_APPLY_TO_PROJECT, WT_VALUE) values (3, 101, 2, 'T', 502, 'F', 4);"
        "insert into TBL_WERKNEMER_TOESLAGEN (ID, WT_REL_ID, WT_KODE_TOESLAG, WT_APPLY_TO_FUNCTION, "
        "  WT_EMPLOYEE_FUNCTION, WT_APPLY_TO_PROJECT, WT_VALUE) values (4, 101, 1, 'F', null, 'T', 10);"
        "insert into TBL_WERKNEMER_TOESLAGEN (ID, WT_REL_ID, WT_KODE_TOESLAG, WT_APPLY_TO_FUNCTION, "
        "  WT_EMPLOYEE_FUNCTION, WT_APPLY_TO_PROJECT, WT_VALUE) values (5, 101, 1, 'F', null, 'F', 0);"
        "insert into TBL_WERKNEMER_TOESLAGEN (ID, WT_REL_ID, WT_KODE_TOESLAG, WT_APPLY_TO_FUNCTION, "
        "  WT_EMPLOYEE_FUNCTION, WT_APPLY_TO_PROJECT, WT_VALUE) values (6, 101, 2, 'F', null, 'F', -2);");
    Ref<TEmployeePeriodExtraData> data(Record(6));
    // ReadDefaultFunctionWage gives the same figures the tree shows under
    // DefaultFunctionBasicHourWage and DefaultFunctionSupplements.
    TEmployeePeriodExtraData::TDefaultFunctionWage wage = data->ReadDefaultFunctionWage();
    EXPECT_DOUBLE_EQ(wage.HourWage, 12.34);
    EXPECT_DOUBLE_EQ(wage.Supplements, 2.12);
    Owned<TkelExpressionTree> tree(data->CreateExpressionTree());
    EXPECT_EQ(recordtest::Text(tree.Get(), "DefaultFunctionBasicHourWage"), "12.34");
    EXPECT_EQ(recordtest::Text(tree.Get(), "DefaultFunctionSupplements"), "2.12");

    // Employee 102 has no function rows, so the default function's hour wage is 0.
    Ref<TEmployeePeriodExtraData> other(Record(6));
    other->SetEmployee(102);
    EXPECT_EQ(Entry(other.Get(), "DefaultFunctionBasicHourWage"), "0");
}

}  // namespace
