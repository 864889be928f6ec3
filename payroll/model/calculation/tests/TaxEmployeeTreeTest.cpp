// The tax employee's data tree: the fixture employee read from one period's
// united items (the seed in SQL dialect 1) with hours set by the test, built
// with and without the stored hour totals, against golden lists of dotted
// paths; and the ages and service flags as a table.
#include "Handles.h"
#include "KvSession.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelDateTime.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "un_Employee.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_IncomeTaxTemplate.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_PersonalData.h"
#include "un_TaxEmployee.h"
#include "un_TaxEmployeeReaders.h"
#include "un_TaxOptions.h"
#include "un_WagePeriod.h"
#include "CalculationTestSupport.h"
#include "HourlyWageTestSupport.h"
#include "SessionTestSupport.h"
#include "TreeTestSupport.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/WageTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace calculationtest;
using hourlywagetest::NewEmployee;
using hourlywagetest::NewFunction;

namespace {

class TaxEmployeeTree : public ::testing::Test {
protected:
    TaxEmployeeTree()
    {
        StoreTaxOptionsSeedTrees(false);
        StoreCalculationTree("Calculation", "WAGE_CALCULATION", "Wages", "Gross", "Hours.Normal.WageTotal");
        StoreCalculationTree("JournalData", "WAGE_JOURNALDATA", "Ledger", "Gross", "0");
        StoreCalculationTree("PaymentData", "WAGE_PAYMENTDATA", "NetWage", "Bank", "1.5");
        StoreCalculationTree("ReportData", "WAGE_REPORTDATA", "Report", "Title", "1");
        StoreCalculationTree("InitialPeriod", "WAGE_INITIALPERIOD", "Initial", "Value", "0");
        FPeriod->SetID(5);
    }

    // A tree Name with Node.Leaf = Text stored in column Column of wage calculation 1.
    static void StoreCalculationTree(const std::string& Name, const std::string& Column, const std::string& Node,
                                     const std::string& Leaf, const std::string& Text)
    {
        Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(Name));
        tree->Add(Node, nullptr);
        tree->AddExpressionByLocation(Name + "." + Node, Leaf, Text);
        StoreBlob("update TBL_WAGECALCULATION set " + Column + " = :B where WAGE_ID = 1", tree.Get(), Name);
    }

    // The fixture employee read as the wage run reads it: the period's
    // employee data and the calculation data united, read through the
    // dataset reader.
    Owned<TTaxEmployee> ReadEmployee()
    {
        Owned<TkelNameOrderedSet> sets(TTaxEmployeeDataReader::ReadEmployeeData(FPeriod.Get(), "101", false, false));
        {
            Owned<TkelNameOrderedSet> calculation(TTaxEmployeeDataReader::ReadCalculationData());
            for (int32_t i = 0; i < calculation->GetSize(); ++i)
                if (!sets->GetByName(rtl::As<TkelDataSetItem>(calculation->GetElement(i))->GetName()))
                    sets->Add(calculation->GetElement(i));
        }
        sets->Add(TTaxEmployeeDataReader(TTaxEmployee::StaticClass()).Read("101"));
        Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
        return Owned<TTaxEmployee>(rtl::As<TTaxEmployee>(reader->ReadObject("TaxEmployee101")));
    }

    // Two days of 8 normal hours in May (Monday 7 and Tuesday 8) at the seed's
    // function.
    TkelOrderedSet* Hours()
    {
        auto* set = new TkelOrderedSet();
        for (int32_t day : {7, 8}) {
            auto* item = new THourItem();
            item->SetEmployee(101);
            item->SetKind(FNormal.Get());
            item->SetEmployeeFunction(FFunction.Get());
            item->SetPayablePercentage(100);
            item->SetPeriod(new TkelDateTimePeriod(NewDateTime(2012, 5, day, 8), NewDateTime(2012, 5, day, 16)));
            set->Add(item);
        }
        return set;
    }

    TPayrollTestDatabase FDatabase{{TPayrollTestDatabase::Schema, "payroll/model/calculation/tests/data/tax-options.sql",
                                    "payroll/model/calculation/tests/data/tax-employee.sql"}};
    rtl::ItemRef<TWagePeriod> FPeriod{NewMonth(5, 2012)};
    rtl::ItemRef<THourKind> FNormal{NewHourKind(1, "Normal")};
    rtl::ItemRef<TEmployeeFunction> FFunction{NewFunction(41, 15.5)};
};

// The tree of the fixture employee equals the golden list, once with the
// processed hours and once with the totals of the hour run (activity 29370);
// a second build gives the same tree. Tax year 2012, all evaluated, is the
// active year (May with April before it) though 2013 has May open; the
// ledger, the reservations and the leave of the seed reach the tree.
TEST_F(TaxEmployeeTree, TheDataTreeOfTheFixtureEmployee)
{
    struct TCase {
        std::vector<int32_t> Activities;
        const char* Golden;
    };
    const TCase cases[] = {
        {{}, "payroll/model/calculation/tests/data/tax-employee-tree.txt"},
        {{29370}, "payroll/model/calculation/tests/data/tax-employee-tree-29370.txt"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Golden);
        Owned<TTaxEmployee> employee = ReadEmployee();
        ASSERT_TRUE(employee);
        // The session holds the activities while the tree is built.
        TSessionScope session(c.Activities, false);
        {
            rtl::ItemRef<TkelOrderedSet> hours(Hours());
            employee->SetHours(hours.Get());
        }
        Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
        const std::vector<std::string> paths = wagetest::TreePaths(tree.Get());
        EXPECT_EQ(paths, GoldenLines(c.Golden));
        Owned<TkelExpressionTree> again(employee->CreateExpressionTree());
        EXPECT_EQ(wagetest::TreePaths(again.Get()), paths);
    }
}

// Without an active wage period the ages, flags and templates are left out;
// the hour totals cannot be read without one, and the error names the
// employee.
TEST_F(TaxEmployeeTree, WithoutAnActiveWagePeriod)
{
    FDatabase.RunSql("delete from TBL_TAX_PERIODS;");
    {
        Owned<TTaxEmployee> employee = ReadEmployee();
        ASSERT_TRUE(employee);
        ASSERT_EQ(employee->GetActiveWagePeriod(), nullptr);
        Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
        EXPECT_EQ(tree->GetItemByLocation("DataTree.Data.AgeAtStartPeriod"), nullptr);
        EXPECT_NE(tree->GetItemByLocation("DataTree.Data.Taxes"), nullptr);
        EXPECT_NE(tree->GetItemByLocation("DataTree.Hours"), nullptr);
        EXPECT_NE(tree->GetItemByLocation("DataTree.Reservations.VFTDaysFR"), nullptr);
    }
    Owned<TTaxEmployee> employee = ReadEmployee();
    TSessionScope session({29370}, false);
    try {
        Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
        ADD_FAILURE() << "no error";
    } catch (const ETaxEmployeeException& e) {
        EXPECT_NE(std::string(e.what()).find("employee 101"), std::string::npos) << e.what();
    }
}

// The income-tax templates in force in May: a link covering the month
// completely or open from before it; the first one's template gives
// "TemplateId" ("-1" for a link without template), later ones only their
// trees; links starting after the period start or ending before its end do
// not count.
TEST_F(TaxEmployeeTree, TheTemplatesInForce)
{
    struct TLink {
        std::array<int32_t, 3> From;
        std::optional<std::array<int32_t, 3>> To;
        int32_t Template;  // 0: none
    };
    struct TCase {
        const char* Name;
        std::vector<TLink> Links;
        const char* TemplateId;  // nullptr: none
    };
    const TCase cases[] = {
        {"a covering link, then an open one", {{{2012, 1, 1}, std::array{2012, 12, 31}, 8}, {{2012, 3, 1}, std::nullopt, 9}}, "8"},
        {"an open link first", {{{2011, 1, 1}, std::nullopt, 9}, {{2012, 1, 1}, std::array{2012, 12, 31}, 8}}, "9"},
        {"ending in the period, starting after its start", {{{2012, 1, 1}, std::array{2012, 5, 15}, 8}, {{2012, 5, 2}, std::nullopt, 9}}, nullptr},
        {"the null date as open end", {{{2012, 5, 1}, std::array{1, 1, 1}, 7}}, "7"},
        {"a link without template", {{{2012, 5, 1}, std::array{2012, 5, 31}, 0}}, "-1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Owned<TTaxEmployee> employee = ReadEmployee();
        ASSERT_TRUE(employee);
        auto* links = new TkelOrderedSet();
        int32_t id = 0;
        for (const TLink& l : c.Links) {
            auto* link = new TEmployeeIncomeTaxTemplate();
            link->SetID(++id);
            link->SetActivePeriod(new TkelDatePeriod(NewDate(l.From[0], l.From[1], l.From[2]),
                                                     l.To ? NewDate((*l.To)[0], (*l.To)[1], (*l.To)[2]) : nullptr));
            if (l.Template) {
                auto* tax = new TIncomeTaxTemplate();
                tax->SetID(l.Template);
                link->SetIncomeTaxTemplate(tax);
            }
            links->Add(link);
        }
        employee->GetEmployee()->SetTaxTemplates(links);
        Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
        auto* templateId = dynamic_cast<TkelExpression*>(tree->GetByLocation("DataTree.Data.Taxes.TemplateId"));
        if (!c.TemplateId) {
            EXPECT_EQ(templateId, nullptr);
            continue;
        }
        ASSERT_NE(templateId, nullptr);
        EXPECT_EQ(templateId->ExpressionText(), c.TemplateId);
    }
}

// ---------------------------------------------------------------- ages and flags

struct TAgeCase {
    const char* Name;
    std::array<int32_t, 3> Birth;
    std::array<int32_t, 3> InService;
    std::optional<std::array<int32_t, 3>> Seniority;
    int32_t Month;  // of the period in 2026
    std::map<std::string, std::string> Expected;
};

TkelDate* DateOf(const std::array<int32_t, 3>& D)
{
    return NewDate(D[0], D[1], D[2]);
}

TEST(TaxEmployeeAges, AgesAndFlagsAsATable)
{
    const TAgeCase cases[] = {
        {"65 at the start, born 20 March: months from 1 March",
         std::array{1961, 3, 20}, {2020, 1, 15}, std::nullopt, 5,
         {{"AgeAtStartPeriod", "65"}, {"NrOfMonthsAbove65", "2"}, {"AgeAtEndPredPeriod", "65"},
          {"AgeAtEndMonth", "65"}, {"AgeAtEndPeriod", "65"}, {"AgeInService", "58"},
          {"IsOlderThanOr50BeforeInService", "True"}, {"IsOlderThanOr55Before0106year", "True"}}},
        {"64 gives -1", std::array{1962, 3, 20}, {2020, 1, 15}, std::nullopt, 5,
         {{"AgeAtStartPeriod", "64"}, {"NrOfMonthsAbove65", "-1"}}},
        {"a birthday on the last of the month counts at the end of the month",
         std::array{1980, 2, 28}, {2026, 2, 10}, std::nullopt, 2,
         {{"AgeAtStartPeriod", "45"}, {"AgeAtEndMonth", "46"}, {"AgeAtEndPeriod", "46"},
          {"ServiceDaysAtStartPeriod", "0"}, {"IsInServiceBeforeOrOnStartPeriod", "False"},
          {"IsInServiceAfterOrOn01012004", "True"}}},
        {"December ends on the 31st", std::array{1990, 12, 31}, {2003, 12, 31}, std::nullopt, 12,
         {{"AgeAtEndMonth", "36"}, {"AgeAtEndPeriod", "36"}, {"AgeAtStartPeriod", "35"},
          {"IsInServiceAfterOrOn01012004", "False"}, {"IsInServiceOneYearOn01April", "True"},
          {"IsInServiceBeforeOrOnStartPeriod", "True"}}},
        {"service days count both ends", std::array{1990, 1, 1}, {2026, 3, 1}, std::nullopt, 3,
         {{"ServiceDaysAtStartPeriod", "1"}, {"IsInServiceBeforeOrOnStartPeriod", "True"},
          {"IsInServiceOneYearOn01April", "False"}, {"IsInServiceBeforeOrOn0105ThisYear", "True"},
          {"IsInServiceBeforeOrOn0107ThisYear", "True"}}},
        {"a seniority date before service decides 1 July", std::array{1990, 1, 1}, {2026, 8, 1},
         std::array{2026, 6, 1}, 8,
         {{"IsInServiceBeforeOrOn0107ThisYear", "True"}, {"IsInServiceBeforeOrOn0105ThisYear", "False"}}},
        {"a seniority date after service does not", std::array{1990, 1, 1}, {2026, 8, 1},
         std::array{2026, 9, 1}, 8, {{"IsInServiceBeforeOrOn0107ThisYear", "False"}}},
        {"49 years and 11 months before service is under 50", std::array{1975, 7, 1}, {2025, 6, 1}, std::nullopt, 5,
         {{"IsOlderThanOr50BeforeInService", "False"}, {"IsOlderThanOr55Before0106year", "False"}}},
    };
    for (const TAgeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Owned<TEmployee> employee(NewEmployee(101, DateOf(c.Birth)));
        employee->SetInService(DateOf(c.InService));
        if (c.Seniority)
            employee->SetSeniority(DateOf(*c.Seniority));
        rtl::ItemRef<TWagePeriod> period(NewMonth(c.Month));
        Owned<TkelExpressionTree> data(rtl::New<TkelExpressionTree>("Data"));
        TTaxEmployee::AddAgesAndFlags(data.Get(), employee.Get(), period.Get(), 2026);
        for (const auto& [name, text] : c.Expected) {
            auto* expression = dynamic_cast<TkelExpression*>(data->GetByLocation("Data." + name));
            ASSERT_NE(expression, nullptr) << name;
            EXPECT_EQ(expression->ExpressionText(), text) << name;
        }
    }
}

}  // namespace
