// The wage engine's inputs as the readers deliver them from a seeded
// database: employee 101 of the tax-employee seed (May 2012) with the inputs of
// wage-inputs.sql, read for one period and built into its data tree. What the
// readers supply (hour kinds, illness cases, own-period corrections) reaches
// the tree; rows that cannot be counted stop the employee with an error that
// names him and the row. With wage-golden.sql, four employees of one database
// and period are each compared with the key values of their trees, worked
// out by hand from their inputs.
#include "Handles.h"
#include "KvSession.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelDateTime.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "un_EmployeeFunction.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_HourProcessor.h"
#include "un_LeaveItem.h"
#include "un_TaxEmployee.h"
#include "un_TaxEmployeeReaders.h"
#include "un_WagePeriod.h"
#include "CalculationTestSupport.h"
#include "HourlyWageTestSupport.h"
#include "SessionTestSupport.h"
#include "TreeTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace calculationtest;
using hourlywagetest::NewFunction;

namespace {

// One hour item of the test: day of May 2012, hours From..To, kind.
struct THours {
    int32_t Id;
    int32_t Day;
    int32_t From;
    int32_t To;
    const char* Kind;
};

class WageInputs : public ::testing::Test {
protected:
    WageInputs() { FPeriod->SetID(5); }

    // A new database of the three seeds, the option trees stored and Sql run.
    static std::unique_ptr<TPayrollTestDatabase> Seed(const std::string& Sql = "")
    {
        auto database = std::make_unique<TPayrollTestDatabase>(std::vector<std::string>{
            TPayrollTestDatabase::Schema, "payroll/model/calculation/tests/data/tax-options.sql",
            "payroll/model/calculation/tests/data/tax-employee.sql",
            "payroll/model/calculation/tests/data/wage-inputs.sql"});
        StoreTaxOptionsSeedTrees(false);
        if (!Sql.empty())
            database->RunSql(Sql);
        return database;
    }

    // Employee 101 read as the wage run reads him: the period's employee data
    // and the calculation data united, through the dataset reader.
    Owned<TTaxEmployee> ReadEmployee(TWagePeriod* Period, const std::string& Id = "101")
    {
        Owned<TkelNameOrderedSet> sets = EmployeeSets(Period, Id);
        Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
        return Owned<TTaxEmployee>(rtl::As<TTaxEmployee>(reader->ReadObject("TaxEmployee" + Id)));
    }

    // The employees' data (Ids as the readers take them) as the wage run reads
    // it: the period's employee data and the calculation data united.
    static Owned<TkelNameOrderedSet> EmployeeSets(TWagePeriod* Period, const std::string& Ids)
    {
        Owned<TkelNameOrderedSet> sets(TTaxEmployeeDataReader::ReadEmployeeData(Period, Ids, false, false));
        {
            Owned<TkelNameOrderedSet> calculation(TTaxEmployeeDataReader::ReadCalculationData());
            for (int32_t i = 0; i < calculation->GetSize(); ++i)
                if (!sets->GetByName(rtl::As<TkelDataSetItem>(calculation->GetElement(i))->GetName()))
                    sets->Add(calculation->GetElement(i));
        }
        sets->Add(TTaxEmployeeDataReader(TTaxEmployee::StaticClass()).Read(Ids));
        return sets;
    }

    TkelOrderedSet* Hours(const std::vector<THours>& Items, int32_t Employee = 101,
                          TEmployeeFunction* Function = nullptr)
    {
        auto* set = new TkelOrderedSet();
        for (const THours& h : Items) {
            auto* item = new THourItem();
            item->SetID(h.Id);
            item->SetEmployee(Employee);
            item->SetKind(KindNamed(h.Kind));
            item->SetEmployeeFunction(Function ? Function : FFunction.Get());
            item->SetPeriod(new TkelDateTimePeriod(NewDateTime(2012, 5, h.Day, h.From), NewDateTime(2012, 5, h.Day, h.To)));
            set->Add(item);
        }
        return set;
    }

    THourKind* KindNamed(const std::string& Name) const
    {
        for (THourKind* kind : {FNormal.Get(), FIllness.Get(), FWork.Get()})
            if (kind->GetName() == Name)
                return kind;
        throw std::runtime_error("no hour kind " + Name);
    }

    // The tree of the employee read for Period with Items as his hours.
    // With Activities, a session holding them while the tree is built.
    Owned<TkelExpressionTree> Tree(const std::vector<THours>& Items, TWagePeriod* Period = nullptr,
                                   const std::vector<int32_t>* Activities = nullptr)
    {
        Owned<TTaxEmployee> employee = ReadEmployee(Period ? Period : FPeriod.Get());
        if (!employee)
            throw std::runtime_error("employee 101 not read");
        std::unique_ptr<TSessionScope> session;
        if (Activities)
            session = std::make_unique<TSessionScope>(*Activities, false);
        rtl::ItemRef<TkelOrderedSet> hours(Hours(Items));
        employee->SetHours(hours.Get());
        return Owned<TkelExpressionTree>(employee->CreateExpressionTree());
    }

    static std::string Value(TkelExpressionTree* Tree, const std::string& Location)
    {
        auto* expression = dynamic_cast<TkelExpression*>(Tree->GetByLocation(Location));
        return expression ? expression->ExpressionText() : "absent";
    }

    // The value as a number; an absent total is 0.
    static double Number(TkelExpressionTree* Tree, const std::string& Location)
    {
        const std::string text = Value(Tree, Location);
        return text == "absent" ? 0 : std::stod(text);
    }

    rtl::ItemRef<TWagePeriod> FPeriod{NewMonth(5, 2012)};
    rtl::ItemRef<THourKind> FNormal{NewHourKind(1, "Normal")};
    rtl::ItemRef<THourKind> FIllness{NewHourKind(2, "Illness")};
    rtl::ItemRef<THourKind> FWork{NewHourKind(3, "Work")};
    rtl::ItemRef<TEmployeeFunction> FFunction{NewFunction(41, 15.5)};
};

const std::vector<THours> NormalAndIllness = {{1, 7, 8, 16, "Normal"}, {2, 8, 8, 16, "Illness"}};

// The own-period correction of four normal hours (read with its hour kind)
// is booked beside the hours of the run: 8 + 4 hours, the wage base of both
// at 15.5, and its one working day. The own-period correction allowance, a
// reimbursement of 12 on the car allowance's code, is summarised with the
// car allowance: 12 more deduction of its taxability kind "FREE", 12 less
// saldo and end-of-year payment, 12 more own contribution (fiscal type 99).
TEST_F(WageInputs, OwnPeriodCorrectionsAreBooked)
{
    Owned<TkelExpressionTree> tree, without;
    {
        auto database = Seed();
        tree = Tree(NormalAndIllness);
    }
    EXPECT_EQ(Value(tree.Get(), "DataTree.Hours.Normal.Hours"), "12");
    EXPECT_EQ(Value(tree.Get(), "DataTree.Hours.Normal.WageBase"), "186");
    EXPECT_EQ(Value(tree.Get(), "DataTree.Hours.Normal.Days"), "1");
    {
        auto database = Seed("delete from TBL_LOONRUN_COR_VERGOEDINGEN;");
        without = Tree(NormalAndIllness);
    }
    const std::pair<const char*, double> changes[] = {
        {"FREEDeduction", 12}, {"FREESaldo", -12}, {"AccrueEndYearsPayment", -12}, {"OwnContributionCar", 12},
        {"TAXEDAllowance", 0}, {"AccrueVacationAllowance", 0}};
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const std::string location = std::string("DataTree.TaxOptions.Allowances.") + name;
        EXPECT_DOUBLE_EQ(Number(tree.Get(), location) - Number(without.Get(), location), change);
    }
}

// Illness hours of an hour kind of the illness settings are paid reduced when
// an illness case that includes them started a year or more before (the
// reader's ReductPaymentYears is 1): with the case open since April 2011 the
// reduced wage is the hours' whole hourly wage (base and supplements, no
// surcharges); the case of April 2012 alone is too young.
TEST_F(WageInputs, ReducedPaidIllnessFromTheIllnessCases)
{
    struct TCase {
        const char* Name;
        const char* Sql;
        bool Reduced;
    };
    const TCase cases[] = {
        {"a case over a year old", "", true},
        {"only the case of April 2012", "delete from TBL_ZIEKTEGEVAL where ZG_ID = 2;", false},
        // Both cases open: their stretches overlap, and both count.
        {"the case of April 2012 open beside the old one", "update TBL_ZIEKTEGEVAL set ZG_DATUM_TOT = null;", true},
        {"the old case recovered before the hours",
         "delete from TBL_ZIEKTEGEVAL where ZG_ID = 1; update TBL_ZIEKTEGEVAL set ZG_DATUM_TOT = '05/04/2012';", false},
        {"the old case's last day is the hours' day",
         "delete from TBL_ZIEKTEGEVAL where ZG_ID = 1; update TBL_ZIEKTEGEVAL set ZG_DATUM_TOT = '05/08/2012';", true},
        {"the old case recovered on the hours' day",
         "delete from TBL_ZIEKTEGEVAL where ZG_ID = 1; update TBL_ZIEKTEGEVAL set ZG_DATUM_TOT = '05/07/2012';", false},
        {"illness hours of a kind the settings do not list", "delete from TBL_TAX_SETTINGS_HOUR_KINDS;", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto database = Seed(c.Sql);
        Owned<TkelExpressionTree> tree = Tree(NormalAndIllness);
        const double base = Number(tree.Get(), "DataTree.Hours.Illness.WageBase");
        const double supplements = Number(tree.Get(), "DataTree.Hours.Illness.WageSurcharge");
        EXPECT_DOUBLE_EQ(base, 8 * 15.5);
        EXPECT_DOUBLE_EQ(Number(tree.Get(), "DataTree.Hours.Illness.WageReductedIllness"),
                         c.Reduced ? base + supplements : 0);
        EXPECT_DOUBLE_EQ(Number(tree.Get(), "DataTree.Hours.Normal.WageReductedIllness"), 0);
    }
}

// With activity 20121 the hour processor settles the save-you-earn scheme in
// the tree: 40 guaranteed hours, 12 normal hours used (8 of the run and the
// corrected 4) and none qualifying leave 28 hours short; they are paid as
// hours of kind "SaveYouEarn" from the period's start and taken from the
// reservation.
TEST_F(WageInputs, SaveYouEarnOfActivity20121)
{
    auto database = Seed();
    Owned<TkelExpressionTree> options(rtl::New<TkelExpressionTree>("Options"));
    options->AddExpressionByLocation("Options", "SaveYouEarnHours", "0");
    options->AddExpressionByLocation("Options.SaveYouEarnHours", "Apply", "1");
    options->AddExpressionByLocation("Options.SaveYouEarnHours", "GuaranteedHours", "40");
    options->AddExpressionByLocation("Options.SaveYouEarnHours", "HoursUsed", "0");
    options->AddExpressionByLocation("Options.SaveYouEarnHours.HoursUsed", "Normal", "1");
    StoreBlob("update TBL_WERKNEMER_LOONTECHNISCH set WE_OPTIONS = :B where WE_REL_ID = 101", options.Get(),
              "Options");
    struct TCase {
        std::vector<int32_t> Activities;
        const char* TakenHours;
        const char* Decrease;
    };
    const TCase cases[] = {{{20121}, "28", "28"}, {{}, "absent", "absent"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Activities.empty() ? "without the activity" : "with activity 20121");
        Owned<TkelExpressionTree> tree = Tree(NormalAndIllness, nullptr, &c.Activities);
        EXPECT_EQ(Value(tree.Get(), "DataTree.Hours.SaveYouEarn.Hours"), c.TakenHours);
        EXPECT_EQ(Value(tree.Get(), "DataTree.Reservations.SaveYouEarn.Decremental.SaveYouEarn"), c.Decrease);
        EXPECT_EQ(Value(tree.Get(), "DataTree.Hours.Normal.Hours"), "12");
    }
}

// Rows that cannot be counted stop the employee's tree with an error that
// names the employee and the row, never with a tree of wrong values.
TEST_F(WageInputs, BadRowsAreNamed)
{
    struct TCase {
        const char* Name;
        const char* Sql;
        std::vector<THours> Hours;
        int32_t PeriodId;
        const char* Error;
        std::vector<int32_t> Activities = {};
    };
    const TCase cases[] = {
        {"no birth date", "update TBL_WERKNEMER_NAW set PE_GEBOORTEDATUM = null where PE_REL_ID = 101;",
         NormalAndIllness, 5, "Employee 101 has no birth date"},
        {"no in-service date", "update TBL_WERKNEMER_LOONTECHNISCH set WE_DATUM_IN_DIENST = null where WE_REL_ID = 101;",
         NormalAndIllness, 5, "Employee 101 has no in-service date"},
        {"an hour item that ends before it starts", "", {{1, 7, 8, 16, "Normal"}, {7, 9, 16, 8, "Normal"}}, 5,
         "Hour item 7 of employee 101 on 2012-05-09 ends before it starts"},
        {"a subtracted correction hour of an hour kind that does not exist",
         "update TBL_LOONRUN_CORRECTIE_UREN set CU_TYPE_WERK = 99, CU_PLUSMIN = 'T' where CU_ID = 1;",
         NormalAndIllness, 5, "Hour item 1 of employee 101 has no hour kind"},
        {"stored hours that end before they start",
         "update TBL_WAGE_HOURS set WH_UPPER_BOUND = '05/07/2012 06:00' where WH_ID = 1;", NormalAndIllness, 5,
         "Stored hours 1 of employee 101 on 2012-05-07 end before they start", {29370}},
        {"a leave with no end date", "update TBL_VERLOFREGISTRATIE set VRE_EINDDATUM = null where VRE_ID = 31;",
         NormalAndIllness, 5, "Leave 31 of employee 101 has no end date"},
        {"a leave with no start date", "update TBL_VERLOFREGISTRATIE set VRE_STARTDATUM = null where VRE_ID = 31;",
         NormalAndIllness, 5, "Leave 31 of employee 101 has no start date"},
        {"a leave with no start date that ends after the period",
         "update TBL_VERLOFREGISTRATIE set VRE_STARTDATUM = null where VRE_ID = 32;", NormalAndIllness, 5,
         "Leave 32 of employee 101 has no start date"},
        {"a leave with no end date that starts before the period",
         "update TBL_VERLOFREGISTRATIE set VRE_STARTDATUM = '04/20/2012', VRE_EINDDATUM = null where VRE_ID = 31;",
         NormalAndIllness, 5, "Leave 31 of employee 101 has no end date"},
        {"an own-period correction allowance of an allowance code that does not exist",
         "update TBL_LOONRUN_COR_VERGOEDINGEN set CV_KODE_VERGOEDING = 7 where CV_ID = 95;", NormalAndIllness, 5,
         "Correction allowance 95 of employee 101 has an allowance code that does not exist"},
        {"a wage period that does not exist", "", NormalAndIllness, 99, "wage period 99 does not exist"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto database = Seed(c.Sql);
        rtl::ItemRef<TWagePeriod> period(NewMonth(5, 2012));
        period->SetID(c.PeriodId);
        try {
            Owned<TkelExpressionTree> tree = Tree(c.Hours, period.Get(), &c.Activities);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
        }
    }
}

// One reader reads the employees of a run in turn: an employee whose leave
// has no end date stops with its error, and the reader goes on soundly with
// the next, read twice, each time as a whole employee of his own.
TEST_F(WageInputs, AFailedEmployeeLeavesTheReaderToTheNext)
{
    auto database = Seed("update TBL_VERLOFREGISTRATIE set VRE_EINDDATUM = null where VRE_ID = 31;");
    database->RunScript("payroll/model/calculation/tests/data/wage-golden.sql");
    Owned<TkelNameOrderedSet> sets = EmployeeSets(FPeriod.Get(), "101,102");
    Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
    try {
        Owned<rtl::TObject> failed(reader->ReadObject("TaxEmployee101"));
        ADD_FAILURE() << "no error";
    } catch (const ELeaveItemException& e) {
        EXPECT_STREQ(e.what(), "Leave 31 of employee 101 has no end date");
    }
    Owned<TTaxEmployee> first(rtl::As<TTaxEmployee>(reader->ReadObject("TaxEmployee102")));
    Owned<TTaxEmployee> second(rtl::As<TTaxEmployee>(reader->ReadObject("TaxEmployee102")));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first->GetTaxOptions(), second->GetTaxOptions());
    for (TTaxEmployee* employee : {first.Get(), second.Get()}) {
        Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
        EXPECT_EQ(Value(tree.Get(), "DataTree.Reservations.VFTDaysFR"), "25");
        EXPECT_EQ(Value(tree.Get(), "DataTree.TaxOptions.Cars.SumCatalogusValue"), "12387");
    }
    first.Reset();  // the second keeps all of his own
    Owned<TkelExpressionTree> tree(second->CreateExpressionTree());
    EXPECT_EQ(Value(tree.Get(), "DataTree.Data.DefaultHourlyWage"), "12");
}

// The golden trees of May 2012: four employees seeded on one database
// (wage-golden.sql on top of the seeds), each read and built for wage period 5
// (Tuesday 1 to Thursday 31 May: 23 weekdays; Saturdays 5, 12, 19, 26;
// Sundays 6, 13, 20, 27; Fridays 4, 11, 18, 25). The employer is French and
// counts leave the French way. Each employee's inputs stand beside the key
// values of his tree, worked out by hand:
//
// - leave: the days of the leave inside the period, less Saturdays and
//   Sundays, plus one per Friday (the Saturday it carries, none for a Friday
//   that ends the period), less his registered holidays in it that are not on
//   a Sunday; summed over the approved leaves of kind 7 as VFTDaysFR;
// - illness days: the days from the case's first day to the period's first
//   day, both counted;
// - cars: the catalogue value times the share of the period's days in use,
//   truncated; a twelfth of it for the monthly period type, times the
//   percentage for the addition;
// - allowances: a daily allowance accrues once per working day (a group of
//   hours), corrections by their working days; a reimbursement counts
//   negative in the saldo and the accruals, its absolute value as deduction
//   and, for fiscal type 99, as own contribution; SV days are summed;
// - settlements: -1 when settled completely, else the value to settle;
// - reservations: the journal's hours of the rubric in the period
//   (Incremental) and up to it (Values), the ledger line of the period (VFT).
struct TGolden {
    int32_t Employee;
    double HourlyWage;  // of the function his hours are worked in
    std::vector<THours> Hours;
    std::vector<std::pair<const char*, const char*>> Values;  // location below DataTree, text
};

const TGolden Goldens[] = {
    // 101 (tax-employee.sql, wage-inputs.sql), hours in a function of 15.5 an
    // hour without supplements:
    //   hours: Monday 7 May 8-16 normal, Tuesday 8 May 8-16 illness; a
    //     correction of 4 normal hours on 2 May (one working day, at 15.5);
    //   leave 31: Monday 14 to Friday 18 May, holiday on Thursday 17 May;
    //     leave 32: Monday 28 May to Tuesday 5 June; a leave in April;
    //   illness cases from 20 April to 12 May and since 1 April 2011;
    //   cars: 31000 at 22% counted, 45000 at 25% not, both from 1 May;
    //   allowances: travel 30 a day (compensation, taxed, type 4, builds
    //     vacation allowance, 2 SV days), car 50 a period and a correction of
    //     12 (reimbursement, free, type 99, builds end-of-year payment, 21 SV
    //     days); loan 250; advance 300;
    //   settlements: holiday allowance completely, end-of-year payment not;
    //   journal: vacation hours 8 in April and 6 in May, SYE hours 5 in April.
    {101,
     15.5,
     {{1, 7, 8, 16, "Normal"}, {2, 8, 8, 16, "Illness"}},
     {
         // 8 + 4 hours at 15.5 on two days; the illness case since 2011 is
         // over a year old on 8 May, so the illness hours are paid reduced at
         // their whole hourly wage, 8 * 15.5.
         {"Hours.Normal.Hours", "12"},
         {"Hours.Normal.WageBase", "186"},
         {"Hours.Normal.Days", "2"},
         {"Hours.Illness.Hours", "8"},
         {"Hours.Illness.WageBase", "124"},
         {"Hours.Illness.Days", "1"},
         {"Hours.Illness.WageSurcharge", "0"},
         {"Hours.Illness.WageReductedIllness", "124"},
         {"Periods.Active.EmployeeWorkableDays", "23"},
         // 14..18 May: 5 days + Friday 18 - holiday 17 = 5; 28..31 May: 4.
         {"Reservations.VFTDaysFR", "9"},
         // 20 April .. 1 May.
         {"TaxOptions.EmployeeIllnessData.IllnessDays", "12"},
         {"TaxOptions.Cars.SumCatalogusValue", "31000"},
         {"TaxOptions.Cars.PeriodCatalogusValue", "2583.33333333333"},
         {"TaxOptions.Cars.PeriodeBijtelling", "568.333333333333"},
         {"TaxOptions.Cars.FiscalAddPercentage", "22"},
         // Travel: three working days (7 May, 8 May, the correction) at 30.
         {"TaxOptions.Allowances.TAXEDAllowance", "90"},
         {"TaxOptions.Allowances.TAXEDSaldo", "90"},
         {"TaxOptions.Allowances.NetTravellingExpenses", "90"},
         {"TaxOptions.Allowances.AccrueVacationAllowance", "90"},
         // Car: 50 + 12 reimbursed.
         {"TaxOptions.Allowances.FREEDeduction", "62"},
         {"TaxOptions.Allowances.FREESaldo", "-62"},
         {"TaxOptions.Allowances.AccrueEndYearsPayment", "-62"},
         {"TaxOptions.Allowances.OwnContributionCar", "62"},
         {"TaxOptions.Allowances.SVDays", "23"},
         {"TaxOptions.Loans.SumLoans", "250"},
         {"TaxOptions.Advances.SumAdvances", "300"},
         {"Settlements.HolidayAllowanceSettlement", "-1"},
         {"Settlements.HolidayAllowanceSettlement.SettleValue", "300"},
         {"Settlements.EndYearsPaymentSettlement", "0"},
         {"Reservations.VacationFreeTime.Incremental.VacationHours", "6"},
         {"Reservations.VacationFreeTime.Values.VacationHours", "14"},
         {"Reservations.SaveYouEarn.Values.SYEHours", "5"},
         {"Reservations.VFT.VacationHours.Credit", "93.6"},
     }},
    // 102, function 12 an hour, no hours (on leave):
    //   leave 41: Monday 23 April to Tuesday 5 June, across both bounds;
    //   holidays on Saturday 26, Sunday 27 and Monday 28 May;
    //   a car of 24000 at 25% from Wednesday 16 May.
    {102,
     12,
     {},
     {
         {"Data.DefaultHourlyWage", "12"},
         // 1..31 May: 31 days - 8 weekend days + 4 Fridays - 2 holidays (the
         // Sunday does not count).
         {"Reservations.VFTDaysFR", "25"},
         // 16 of 31 days: 24000 * 16 / 31 = 12387.1.
         {"TaxOptions.Cars.SumCatalogusValue", "12387"},
         {"TaxOptions.Cars.PeriodCatalogusValue", "1032.25"},
         {"TaxOptions.Cars.PeriodeBijtelling", "258.0625"},
         {"TaxOptions.Cars.FiscalAddPercentage", "25"},
         {"TaxOptions.Allowances.SVDays", "absent"},
         {"Settlements.HolidayAllowanceSettlement", "absent"},
         {"Reservations.VacationFreeTime.Values.VacationHours", "0"},
         {"TaxOptions.EmployeeIllnessData.IllnessDays", "absent"},
     }},
    // 103, function 10 an hour, in service since 1 March 2012:
    //   hours: Wednesday 2 and Thursday 3 May 8-16 normal, Friday 4 May 8-16
    //     illness;
    //   an illness case from 10 April to 9 May; his settings list the illness
    //     hour kind and pay reduced after a year, which the case is too
    //     young for;
    //   allowances: car 40 a period (reimbursement, 21 SV days), travel 25 a
    //     day (10 SV days);
    //   settlements: holiday allowance 150 of it, end-of-year payment
    //     completely.
    {103,
     10,
     {{11, 2, 8, 16, "Normal"}, {12, 3, 8, 16, "Normal"}, {13, 4, 8, 16, "Illness"}},
     {
         {"Hours.Normal.Hours", "16"},
         {"Hours.Normal.WageBase", "160"},
         {"Hours.Normal.Days", "2"},
         {"Hours.Illness.Hours", "8"},
         {"Hours.Illness.WageBase", "80"},
         {"Hours.Illness.Days", "1"},
         {"Hours.Normal.WageSurcharge", "0"},
         {"Hours.Illness.WageReductedIllness", "absent"},
         {"TaxOptions.Settings.Illness.ReductPaymentYears", "1"},
         {"Reservations.VFTDaysFR", "0"},
         // 10 April .. 1 May.
         {"TaxOptions.EmployeeIllnessData.IllnessDays", "22"},
         {"TaxOptions.Cars.SumCatalogusValue", "0"},
         {"TaxOptions.Cars.PeriodeBijtelling", "0"},
         // Travel: three working days at 25.
         {"TaxOptions.Allowances.TAXEDAllowance", "75"},
         {"TaxOptions.Allowances.NetTravellingExpenses", "75"},
         {"TaxOptions.Allowances.AccrueVacationAllowance", "75"},
         {"TaxOptions.Allowances.FREEDeduction", "40"},
         {"TaxOptions.Allowances.FREESaldo", "-40"},
         {"TaxOptions.Allowances.AccrueEndYearsPayment", "-40"},
         {"TaxOptions.Allowances.OwnContributionCar", "40"},
         {"TaxOptions.Allowances.SVDays", "31"},
         {"Settlements.HolidayAllowanceSettlement", "150"},
         {"Settlements.HolidayAllowanceSettlement.IsCompleteSettled", "False"},
         {"Settlements.HolidayAllowanceSettlement.SettleValue", "150"},
         {"Settlements.EndYearsPaymentSettlement", "-1"},
         {"Settlements.EndYearsPaymentSettlement.IsCompleteSettled", "True"},
     }},
    // 104, function 20 an hour, one normal day (Monday 21 May 8-12) and one
    // day of work (Tuesday 22 May 8-16):
    //   own-period corrections of work on 22 May: 3 hours added, stored at 22
    //     an hour, one working day; 2 hours subtracted, stored at 21, one
    //     working day;
    //   journal: vacation hours 12 in April and 3 in May, SYE hours 7 in
    //   April; the vacation ledger line of May: credit 50, 0.5 days, 4 hours.
    {104,
     20,
     {{21, 21, 8, 12, "Normal"}, {22, 22, 8, 16, "Work"}},
     {
         {"Hours.Normal.Hours", "4"},
         {"Hours.Normal.WageBase", "80"},
         {"Hours.Normal.Days", "1"},
         // 8 + 3 - 2 hours; 8 * 20 + 3 * 22 - 2 * 21; the day of work, and
         // the corrections' days with their signs.
         {"Hours.Work.Hours", "9"},
         {"Hours.Work.WageBase", "184"},
         {"Hours.Work.Days", "1"},
         {"Reservations.VFTDaysFR", "0"},
         {"Reservations.VacationFreeTime.Incremental.VacationHours", "3"},
         {"Reservations.VacationFreeTime.Decremental.VacationHours", "0"},
         {"Reservations.VacationFreeTime.Values.VacationHours", "15"},
         {"Reservations.SaveYouEarn.Incremental.SYEHours", "7"},
         {"Reservations.SaveYouEarn.Values.SYEHours", "7"},
         {"Reservations.VFT.VacationHours.Credit", "50"},
         {"Reservations.VFT.VacationHours.Days", "0.5"},
         {"Reservations.VFT.VacationHours.Hours", "4"},
         {"TaxOptions.Cars.SumCatalogusValue", "0"},
         {"TaxOptions.EmployeeIllnessData.IllnessDays", "absent"},
     }},
};

TEST_F(WageInputs, GoldenTreesOfFourEmployees)
{
    // A day of hours counts for the kind that its first item is of.
    FNormal->AddDependency(FNormal.Get());
    FIllness->AddDependency(FIllness.Get());
    FWork->AddDependency(FWork.Get());
    auto database = Seed();
    database->RunScript("payroll/model/calculation/tests/data/wage-golden.sql");
    for (const TGolden& golden : Goldens) {
        const std::string id = std::to_string(golden.Employee);
        SCOPED_TRACE("employee " + id);
        Owned<TTaxEmployee> employee = ReadEmployee(FPeriod.Get(), id);
        ASSERT_TRUE(employee);
        rtl::ItemRef<TEmployeeFunction> function(NewFunction(golden.Employee, golden.HourlyWage));
        rtl::ItemRef<TkelOrderedSet> hours(Hours(golden.Hours, golden.Employee, function.Get()));
        employee->SetHours(hours.Get());
        Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
        for (const auto& [location, text] : golden.Values)
            EXPECT_EQ(Value(tree.Get(), std::string("DataTree.") + location), text) << location;
    }
}

// Employee 102's leave over the whole of May (23 April to 5 June) with his
// holidays on Saturday 26, Sunday 27 and Monday 28 May, counted by each way of
// the employer: 31 days less 8 weekend days; the French way adds the Saturday
// of each of the 4 Fridays. Holidays are subtracted for a French employer
// only and never on a Sunday; a Saturday holiday only where Saturdays count,
// since the weekend count has removed it otherwise.
TEST_F(WageInputs, LeaveAcrossBothBoundsByTheEmployersCounting)
{
    struct TCase {
        const char* Country;
        const char* FrenchWay;
        const char* FreeDays;
    };
    const TCase cases[] = {
        {"FR", "T", "25"},  // 31 - 8 + 4 - 2 (Saturday and Monday)
        {"FR", "F", "22"},  // 31 - 8 - 1 (Monday)
        {"NL", "T", "27"},  // 31 - 8 + 4
        {"NL", "F", "23"},  // 31 - 8
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Country) + " " + c.FrenchWay);
        auto database = Seed();
        database->RunScript("payroll/model/calculation/tests/data/wage-golden.sql");
        database->RunSql(std::string("update TBL_WERKGEVER_NAW set WG_KODE_LAND = '") + c.Country +
                         "'; update TBL_WERKGEVER_BEREKENING set WG_VFT_FR_TYPE = '" + c.FrenchWay + "';");
        Owned<TTaxEmployee> employee = ReadEmployee(FPeriod.Get(), "102");
        ASSERT_TRUE(employee);
        Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
        EXPECT_EQ(Value(tree.Get(), "DataTree.Reservations.VFTDaysFR"), c.FreeDays);
    }
}

}  // namespace
