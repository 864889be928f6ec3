// The hourly wage and its parts, supplements without a database (which apply,
// their amounts, the cache, the VET bonus, the texts of their exceptions),
// the experience years and whether an hour item continues a shift.
#include "ClassBuilder.h"
#include "Exceptions.h"
#include "KvSettings.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "un_ExperienceYearsSupplement.h"
#include "un_HourItem.h"
#include "un_HourlyWage.h"
#include "un_JubilateSupplement.h"
#include "CalculationTestSupport.h"
#include "HourlyWageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Pairs with the RTL_DECLARE_CLASS of TTestTaxEmployee in HourlyWageTestSupport.h and names
// TkelNonReferenceCountedInterfacedObject as the base it is registered under.
RTL_IMPLEMENT_CLASS(hourlywagetest::TTestTaxEmployee, TkelNonReferenceCountedInterfacedObject)

using namespace calculationtest;
using namespace hourlywagetest;

namespace {

// Keeps "<source>: <text>" of every entry.
class TWageLog : public TkelLog {
    // Pairs with the RTL_IMPLEMENT_CLASS below, which registers TWageLog under TkelLog.
    RTL_DECLARE_CLASS(TWageLog)
public:
    // The level is raised to llAll so that entry messages reach WriteMessage; the VET test looks
    // for "[Entry]" in them.
    TWageLog() { SetLevel(llAll); }
    // Lines is static because the logger instance is created inside the Register call and never
    // kept by the test. The test reads the lines through the class, so it must clear them before
    // registering.
    static inline std::vector<std::string> Lines;

protected:
    // Each entry becomes one line, so the VET test can count calls and find the method name in
    // each line.
    void WriteMessage(const TkelMessage& m) override { Lines.push_back(m.Origin() + ": " + m.Text()); }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TWageLog, TkelLog)

namespace {

// One supplement of a case: its type, value and code, and whether it is
// limited to a function other than the hour's.
struct TSupplementCase {
    // Type is stAmount (a fixed amount) or stPercentage (a percentage of the base).
    TEmployeeSupplementType Type;
    double Value;
    // Defaults to 1, an ordinary code. The VET bonus code appears only in the VET test.
    int32_t Code = 1;
    // True limits the supplement to function 42, the "other" function, while the hour runs under
    // function 41. It should then be left out of the sum.
    bool OtherFunction = false;
};

struct THourlyWageCase {
    const char* Name;
    // Any negative value means the item gets no function. Base is then expected to be 0, and the
    // wage base keeps its preset 7.
    double HourlyWage;  // < 0: the hour has no function
    std::vector<TSupplementCase> Supplements;
    // These are full percentages: 125 yields 25% of the wage on top, 150 yields 50%.
    double HourSurcharge;      // 0: none
    double OvertimeSurcharge;  // 0: none
    // 100 pays all of it. 80 turns 20% of the summed parts into Reduction.
    double Payable;
    // These feed SetIsHourSurchargeWOSupplements and SetIsOvertimeSurchargeWOSupplements. When
    // set, that surcharge is taken over the base alone rather than the base plus supplements.
    bool HourWO, OvertimeWO;
    // Expected parts.
    double Base, SupplementSum, Hour, Overtime, Reduction, Total;
};

TEST(HourlyWage, PartsAndTotal)
{
    // Worked through the cases: base 10 plus supplement 2 is 12, and 125% adds 25% of 12 = 3,
    // total 15. Without supplements the surcharge is 25% of 10 = 2.5, total 14.5. An overtime of
    // 150 gives 50% of 12 = 6 (the hour flag does not touch it), or 50% of 10 = 5 with its own
    // flag. With payable 80, 10+2+3+5 = 20 loses 4, leaving 16. 5% of 10.01 = 0.5005 is rounded to
    // 0.5. With no function, 10% of base 0 is 0, plus 2, and 25% of 2 is 0.5.
    const THourlyWageCase cases[] = {
        {"base only", 10, {}, 0, 0, 100, false, false, 10, 0, 0, 0, 0, 10},
        {"surcharge with supplements", 10, {{stAmount, 2}}, 125, 0, 100, false, false, 10, 2, 3, 0, 0, 15},
        {"surcharge without supplements", 10, {{stAmount, 2}}, 125, 0, 100, true, false, 10, 2, 2.5, 0, 0, 14.5},
        {"the hour flag leaves overtime", 10, {{stAmount, 2}}, 0, 150, 100, true, false, 10, 2, 0, 6, 0, 18},
        {"overtime without supplements", 10, {{stAmount, 2}}, 0, 150, 100, false, true, 10, 2, 0, 5, 0, 17},
        {"payable 80 of 20", 20, {}, 0, 0, 80, false, false, 20, 0, 0, 0, 4, 16},
        {"payable 80 of every part", 10, {{stAmount, 2}}, 125, 150, 80, false, true, 10, 2, 3, 5, 4, 16},
        {"a percentage of the base, half up", 10.01, {{stPercentage, 5}}, 0, 0, 100, false, false, 10.01, 0.5, 0,
         0, 0, 10.51},
        {"a supplement of another function", 10, {{stAmount, 2}, {stAmount, 3, 1, true}}, 0, 0, 100, false, false,
         10, 2, 0, 0, 0, 12},
        {"no function: base 0", -1, {{stPercentage, 10}, {stAmount, 2}}, 125, 0, 100, false, false, 0, 2, 0.5, 0, 0,
         2.5},
    };
    for (const THourlyWageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case builds a fresh employee, so its settings and supplements start new and nothing
        // carries over between cases.
        Owned<TTestTaxEmployee> employee(new TTestTaxEmployee());
        employee->Settings->SetIsHourSurchargeWOSupplements(c.HourWO);
        employee->Settings->SetIsOvertimeSurchargeWOSupplements(c.OvertimeWO);
        // Function 41 is the hour's function and uses the case's hourly wage. Function 42 exists
        // only as the target of supplements limited to another function.
        rtl::ItemRef<TEmployeeFunction> function(NewFunction(41, c.HourlyWage, NewDate(2020, 1, 1)));
        rtl::ItemRef<TEmployeeFunction> other(NewFunction(42, 99, NewDate(2021, 1, 1)));
        for (const TSupplementCase& s : c.Supplements) {
            // The employee's set holds the supplement; the returned pointer is used only to limit
            // it further.
            TEmployeeSupplement* supplement = employee->Add(NewSupplement(s.Type, s.Value, s.Code));
            if (s.OtherFunction) {
                supplement->SetIsAppliedToFunction(true);
                supplement->SetEmployeeFunction(other.Get());
            }
        }
        rtl::ItemRef<THourItem> item(new THourItem());
        // The value 7 is preset so the last check can tell whether Base replaced it with the
        // function's hourly wage.
        item->SetWageBase(7);
        if (c.HourlyWage >= 0)
            item->SetEmployeeFunction(function.Get());
        // A percentage of 0 means no surcharge object at all, not a surcharge of 0%.
        if (c.HourSurcharge) {
            item->SetHourSurcharge(new THourSurcharge());
            item->GetHourSurcharge()->SetPercentage(c.HourSurcharge);
        }
        if (c.OvertimeSurcharge) {
            item->SetOvertimeSurcharge(new TOvertimeSurcharge());
            item->GetOvertimeSurcharge()->SetPercentage(c.OvertimeSurcharge);
        }
        item->SetPayablePercentage(c.Payable);
        // All six parts are checked separately. Total must equal Base + SupplementSum + Hour +
        // Overtime - Reduction in every row.
        EXPECT_DOUBLE_EQ(THourlyWage::Base(item.Get()), c.Base);
        EXPECT_DOUBLE_EQ(THourlyWage::Supplements(item.Get(), employee.Get()), c.SupplementSum);
        EXPECT_DOUBLE_EQ(THourlyWage::HourSurcharge(item.Get(), employee.Get()), c.Hour);
        EXPECT_DOUBLE_EQ(THourlyWage::OvertimeSurcharge(item.Get(), employee.Get()), c.Overtime);
        EXPECT_DOUBLE_EQ(THourlyWage::Reduction(item.Get(), employee.Get()), c.Reduction);
        EXPECT_DOUBLE_EQ(THourlyWage::Total(item.Get(), employee.Get()), c.Total);
        // The base is stored as the item's wage base; without a function the
        // wage base stays.
        EXPECT_DOUBLE_EQ(item->GetWageBase(), c.HourlyWage >= 0 ? c.HourlyWage : 7);
    }
}

// Only the supplement of code -6 counts as VET bonus, at the amount it would
// have, without being cached; the supplements and VET sums log their entry.
TEST(HourlyWage, VETBonusCountsCodeMinus6OnlyAndLogsTheEntry)
{
    // Lines is shared by every test in the binary, so it is emptied before this one logs.
    TWageLog::Lines.clear();
    // The logger listens to miWageCalculation only while this test runs. It is unregistered before
    // Lines is inspected.
    Logger()->Register(miWageCalculation, rtl::New<TWageLog>(), true);
    Owned<TTestTaxEmployee> employee(new TTestTaxEmployee());
    // The supplement is 10% of the hourly wage 12, which gives the 1.2 expected below.
    TEmployeeSupplement* bonus = employee->Add(NewSupplement(stPercentage, 10, VETBonusSupplementCode));
    employee->Add(NewSupplement(stAmount, 2, 3));
    rtl::ItemRef<THourItem> item(new THourItem());
    item->SetEmployeeFunction(NewFunction(41, 12));
    // VETBonus must report the amount without caching it, which the next line checks.
    EXPECT_DOUBLE_EQ(THourlyWage::VETBonus(item.Get(), employee.Get()), 1.2);
    EXPECT_FALSE(bonus->GetIsCached());
    // Supplements sums 1.2 + 2 = 3.2, and as a side effect it caches the bonus.
    EXPECT_DOUBLE_EQ(THourlyWage::Supplements(item.Get(), employee.Get()), 3.2);
    EXPECT_TRUE(bonus->GetIsCached());
    Logger()->Unregister(miWageCalculation);
    // Two lines are expected: one entry from VETBonus and one from Supplements.
    ASSERT_EQ(TWageLog::Lines.size(), 2u);
    EXPECT_NE(TWageLog::Lines[0].find("HourlyWage.VETBonus"), std::string::npos) << TWageLog::Lines[0];
    EXPECT_NE(TWageLog::Lines[0].find("[Entry]"), std::string::npos) << TWageLog::Lines[0];
    EXPECT_NE(TWageLog::Lines[1].find("HourlyWage.Supplements"), std::string::npos) << TWageLog::Lines[1];
}

// A tax employee without hour settings values surcharges on the wage with
// supplements; one without supplements has none.
TEST(HourlyWage, WithoutSettingsOrSupplements)
{
    Owned<TTestTaxEmployee> employee(new TTestTaxEmployee());
    // Without hour settings, GetHourSettings answers null. The surcharge then falls back to the
    // wage with supplements: 50% of (10 + 2) = 6.
    employee->Settings.Reset();
    employee->Add(NewSupplement(stAmount, 2));
    rtl::ItemRef<THourItem> item(new THourItem());
    item->SetEmployeeFunction(NewFunction(41, 10));
    item->SetHourSurcharge(new THourSurcharge());
    item->GetHourSurcharge()->SetPercentage(150);
    EXPECT_DOUBLE_EQ(THourlyWage::HourSurcharge(item.Get(), employee.Get()), 6);
    // With the set gone, GetSupplements answers null. The sum is 0, and the total is 10 + 50% of
    // 10 = 15.
    employee->Supplements.Reset();
    EXPECT_DOUBLE_EQ(THourlyWage::Supplements(item.Get(), employee.Get()), 0);
    EXPECT_DOUBLE_EQ(THourlyWage::Total(item.Get(), employee.Get()), 15);
}

// ---------------------------------------------------------------- supplements

TEST(Supplements, ApplyToTheirFunctionAndProject)
{
    rtl::ItemRef<TEmployeeFunction> mine(NewFunction(41, 10, NewDate(2020, 1, 1)));
    rtl::ItemRef<TEmployeeFunction> other(NewFunction(42, 10, NewDate(2021, 1, 1)));
    struct TCase {
        bool ToFunction;
        bool Set;
        bool ToProject;
        TEmployeeFunction* Function;
        int32_t Project;
        bool Applies;
    };
    // A supplement applies only when every limit it has matches. A function limit without a
    // function of its own matches no hour. The project 800 is always set but counts only when
    // ToProject is true.
    const TCase cases[] = {
        {false, false, false, other.Get(), 5, true},     // unlimited
        {true, true, false, mine.Get(), 5, true},        // its function
        {true, true, false, other.Get(), 5, false},      // another function
        {true, true, false, nullptr, 5, false},          // an hour without function
        {true, false, false, mine.Get(), 5, false},      // limited without a function of its own
        {false, false, true, mine.Get(), 800, true},     // its project
        {false, false, true, mine.Get(), 801, false},    // another project
        {true, true, true, mine.Get(), 801, false},      // its function, another project
        {true, true, true, other.Get(), 800, false},     // its project, another function
        {true, true, true, mine.Get(), 800, true},       // both
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ToFunction) + std::to_string(c.Set) + std::to_string(c.ToProject) +
                     std::to_string(c.Project));
        rtl::ItemRef<TEmployeeSupplement> supplement(NewSupplement(stAmount, 1));
        supplement->SetIsAppliedToFunction(c.ToFunction);
        if (c.Set)
            supplement->SetEmployeeFunction(mine.Get());
        supplement->SetIsAppliedToProject(c.ToProject);
        supplement->SetProject(800);
        // AppliesTo and AppliesToHourItem must agree on every case. The item is built from the
        // same function and project.
        EXPECT_EQ(supplement->AppliesTo(c.Function, c.Project), c.Applies);
        rtl::ItemRef<THourItem> item(new THourItem());
        item->SetEmployeeFunction(c.Function);
        item->SetProject(c.Project);
        EXPECT_EQ(supplement->AppliesToHourItem(item.Get()), c.Applies);
    }
}

TEST(Supplements, CachedValueOnlyAfterCalculate)
{
    rtl::ItemRef<TEmployeeSupplement> supplement(NewSupplement(stPercentage, 5));
    // Reading the cache before any Calculate throws ENotCachedException with the text below.
    try {
        supplement->GetCachedValue();
        FAIL() << "no exception";
    } catch (const ENotCachedException& e) {
        EXPECT_STREQ(e.what(), "Attempting to retrieve cached value of an uncached supplement.");
    }
    // 5% of 10.01 is 0.5005, returned and cached as 0.5.
    EXPECT_DOUBLE_EQ(supplement->Calculate(nullptr, 10.01), 0.5);
    EXPECT_DOUBLE_EQ(supplement->GetCachedValue(), 0.5);
    // A second Calculate replaces the cached value: 5% of 20 = 1.
    EXPECT_DOUBLE_EQ(supplement->Calculate(nullptr, 20), 1);
    EXPECT_DOUBLE_EQ(supplement->GetCachedValue(), 1);
    // An amount ignores the base.
    supplement->SetSupplementType(stAmount);
    EXPECT_DOUBLE_EQ(supplement->Calculate(nullptr, 20), 5);
}

// The table-driven supplements need a function, and say so with their own
// texts (the trailing blank included) before anything else is looked at.
TEST(Supplements, TableSupplementsWithoutFunctionRaise)
{
    // Both types are checked without a function. Each must throw its own text before any other
    // input is used, since the employee passed is null.
    rtl::ItemRef<TExperienceYearsSupplement> experience(new TExperienceYearsSupplement());
    rtl::ItemRef<TJubilateSupplement> jubilee(new TJubilateSupplement());
    const std::pair<TEmployeeSupplement*, const char*> cases[] = {
        {experience.Get(), "Experience years supplement cannot be applied, employee function is not assigned. "},
        {jubilee.Get(), "Jubilate supplement cannot be applied, employee function is not assigned. "}};
    for (const auto& [supplement, text] : cases) {
        try {
            supplement->Calculate(nullptr, 10);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const ESupplementException& e) {
            EXPECT_STREQ(e.what(), text);
        }
        // A Calculate that threw leaves nothing cached.
        EXPECT_THROW(supplement->GetCachedValue(), ENotCachedException);
    }
    // With a function but no employee or period known: an exception, never a crash.
    experience->SetEmployeeFunction(NewFunction(41, 10));
    Owned<TTestTaxEmployee> employee(new TTestTaxEmployee());
    // The function is set, but the employee has neither an employee record nor a period, so it
    // throws.
    EXPECT_THROW(experience->Calculate(employee.Get(), 10), ESupplementException);
    employee->Employee.Reset(NewEmployee(101, NewDate(1980, 1, 1)));
    // The employee record with its birth date is now present, but there is still no active wage
    // period, so it throws again.
    EXPECT_THROW(experience->Calculate(employee.Get(), 10), ESupplementException);
}

TEST(Supplements, ExperienceYears)
{
    struct TCase {
        const char* Name;
        int32_t BirthYear, BirthMonth, BirthDay;  // year 0: no birth date
        int32_t StartYear;                        // 0: no function start (1 January)
        // Stored holds experience years added to the computed years. The sum is truncated to whole
        // years.
        float Stored;
        int32_t Years;
    };
    // All cases count to 2026-05-01. Born 1990-06-15 and 24 at the 2015-01-01 start, 11 whole
    // years + 2.7 stored = 13.7, truncated to 13. Born 1995-03-01, counting starts at the 22nd
    // birthday 2017-03-01, giving 9 years. Born 2005-06-01, the person turns 22 only in 2027, so
    // it is 0 + 1.5, giving 1. Born 1993-01-02, counting starts 2015-01-02, giving 11. With no
    // birth date, 2020-01-01 gives 6. With no start, only the stored 3.9 counts, giving 3.
    const TCase cases[] = {
        {"22 or older at the start", 1990, 6, 15, 2015, 2.7f, 13},
        {"20 at the start: from the 22nd birthday", 1995, 3, 1, 2015, 0, 9},
        {"not yet 22: none, plus the stored years", 2005, 6, 1, 2024, 1.5f, 1},
        {"22 on the day after the start", 1993, 1, 2, 2015, 0, 11},
        {"no birth date: from the start", 0, 0, 0, 2020, 0, 6},
        {"no start: the stored years", 1980, 1, 1, 0, 3.9f, 3},
    };
    Owned<TkelDate> periodStart(NewDate(2026, 5, 1));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A year of 0 passes a null date, which must be handled rather than dereferenced.
        Owned<TkelDate> birth(c.BirthYear ? NewDate(c.BirthYear, c.BirthMonth, c.BirthDay) : nullptr);
        Owned<TkelDate> start(c.StartYear ? NewDate(c.StartYear, 1, 1) : nullptr);
        EXPECT_EQ(TExperienceYearsSupplement::ExperienceYears(birth.Get(), start.Get(), periodStart.Get(), c.Stored),
                  c.Years);
    }
}

// ---------------------------------------------------------------- shifts

struct TShiftCase {
    const char* Name;
    // The previous item from (day, hour, minute) to (day, hour, minute) of
    // March 2026, the item from (day, hour, minute).
    int32_t PrevFromDay, PrevFromHour, PrevToDay, PrevToHour, PrevToMinute;
    // This is where the item starts. It always lasts four hours (see the period built below).
    int32_t Day, Hour, Minute;
    // Whether the previous item was already in a shift, passed in as input.
    bool InShift;
    // Minutes of gap allowed. A gap equal to the maximum still continues: 30 passes for a
    // 30-minute gap, 29 does not.
    double MaxPause;
    // Continues is the expected result. NewInShift is the expected value of the output flag.
    bool Continues, NewInShift;
};

TEST(HourItemSupport, ContinuesShift)
{
    // A previous item ending exactly at midnight lets an item on the next day continue within the
    // pause. One ending at 23:00 does not, even with a 120-minute pause. On the same day outside a
    // shift, an item continues with newInShift false, even with pause 0. Inside a shift, a
    // 30-minute gap passes and a 60-minute one fails.
    const TShiftCase cases[] = {
        {"after midnight within the pause", 2, 16, 3, 0, 0, 3, 0, 30, false, 30, true, true},
        {"after midnight beyond the pause", 2, 16, 3, 0, 0, 3, 0, 30, false, 29, false, false},
        {"next day, previous not ending at midnight", 2, 16, 2, 23, 0, 3, 0, 30, false, 120, false, false},
        {"same day, not in a shift", 2, 8, 2, 12, 0, 2, 13, 0, false, 0, true, false},
        {"same day, in a shift, within the pause", 3, 0, 3, 2, 0, 3, 2, 30, true, 30, true, true},
        {"same day, in a shift, beyond the pause", 3, 0, 3, 2, 0, 3, 3, 0, true, 30, false, false},
        {"next day after midnight, in a shift", 2, 16, 3, 0, 0, 3, 0, 15, true, 30, true, true},
    };
    for (const TShiftCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Owned<TTaxHourSettings> settings(new TTaxHourSettings());
        settings->SetMaxNightshiftPause(c.MaxPause);
        rtl::ItemRef<THourItem> previous(new THourItem());
        previous->SetPeriod(new TkelDateTimePeriod(NewDateTime(2026, 3, c.PrevFromDay, c.PrevFromHour),
                                                   NewDateTime(2026, 3, c.PrevToDay, c.PrevToHour, c.PrevToMinute)));
        rtl::ItemRef<THourItem> item(new THourItem());
        item->SetPeriod(new TkelDateTimePeriod(NewDateTime(2026, 3, c.Day, c.Hour, c.Minute),
                                               NewDateTime(2026, 3, c.Day, c.Hour + 4, c.Minute)));
        // The flag starts as the opposite of the expected value, so the check proves
        // ContinuesShift wrote it.
        bool newInShift = !c.NewInShift;
        EXPECT_EQ(THourItemSupport::ContinuesShift(item.Get(), previous.Get(), settings.Get(), c.InShift, newInShift),
                  c.Continues);
        EXPECT_EQ(newInShift, c.NewInShift);
    }
}

TEST(HourItemSupport, AnItemWithoutPeriodContinuesNothing)
{
    Owned<TTaxHourSettings> settings(new TTaxHourSettings());
    rtl::ItemRef<THourItem> previous(new THourItem());
    previous->SetPeriod(NewHours(2026, 3, 2, 8, 12));
    rtl::ItemRef<THourItem> item(new THourItem());
    bool newInShift = true;
    // An item without a period never continues, and it clears the in-shift flag even when true was
    // passed in.
    EXPECT_FALSE(THourItemSupport::ContinuesShift(item.Get(), previous.Get(), settings.Get(), true, newInShift));
    EXPECT_FALSE(newInShift);
    // Without a period on the previous item, nothing continues either.
    EXPECT_FALSE(THourItemSupport::ContinuesShift(previous.Get(), item.Get(), settings.Get(), false, newInShift));
}

}  // namespace
