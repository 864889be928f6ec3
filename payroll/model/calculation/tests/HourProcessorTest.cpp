// The hour processor: working days (night shifts over midnight), daily
// allowances accrued once a day, corrections, negation, a failing day, and
// the tree "Hours".
#include "ClassBuilder.h"
#include "Handles.h"
#include "MessageSeam.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "un_Allowance.h"
#include "un_AllowanceCategories.h"
#include "un_EmployeeAllowance.h"
#include "un_EmployeeCorrections.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_HourProcessor.h"
#include "un_Illness.h"
#include "un_IllnessCollection.h"
#include "un_IllnessCourse.h"
#include "un_TaxIllnessSettings.h"
#include "un_ItemSummarizer.h"
#include "un_Reservations.h"
#include "un_TaxAllowances.h"
#include "un_TaxOptions.h"
#include "CalculationTestSupport.h"
#include "HourlyWageTestSupport.h"
#include "SessionTestSupport.h"
#include "tests/WageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace calculationtest;
using namespace hourlywagetest;

namespace {

// The tax employee of the test: an employee with a function paid 20 an hour,
// March 2026 as the active period and tax options whose hour settings allow
// no night-shift pause.
class TProcessorEmployee : public TkelNonReferenceCountedInterfacedObject, public virtual IHourProcessorEmployee {
    // The class macros here and at the matching implement line register TProcessorEmployee with
    // its base class TkelNonReferenceCountedInterfacedObject.
    RTL_DECLARE_CLASS(TProcessorEmployee)
public:
    // Employee 101 is the number every test item, correction and allowance uses, and month 3
    // matches the March 2026 dates of the items.
    TProcessorEmployee()
    {
        Employee.Reset(NewEmployee(101, NewDate(1980, 1, 1)));
        Period.Reset(NewMonth(3));
        // The "Hours" setting is stored only here; later tests replace the "Illness" setting and
        // the options tree, never this one.
        Options->SetSetting("Hours", new TTaxHourSettings());
    }
    // Each getter hands out a raw pointer to an object these members keep holding, so callers must
    // not free it.
    TEmployee* GetWageEmployee() override { return Employee.Get(); }
    TWagePeriod* GetActiveWagePeriod() override { return Period.Get(); }
    TkelOrderedSet* GetSupplements() override { return Options->Supplements(); }
    TTaxHourSettings* GetHourSettings() override { return Options->HourSettings(); }
    TTaxOptions* GetTaxOptions() override { return Options.Get(); }
    TReservationCollection* GetSaveYouEarnReservations() override { return Reservations.Get(); }

    rtl::ItemRef<TEmployee> Employee;
    rtl::ItemRef<TWagePeriod> Period;
    // Options is created by its initializer, before the constructor body stores the hour setting
    // in it; the fixture later adds the allowance, and tests add corrections, illness settings and
    // save-you-earn options to the same object.
    rtl::Owned<TTaxOptions> Options{new TTaxOptions()};
    rtl::Owned<TReservationCollection> Reservations{new TReservationCollection()};
};

}  // namespace

RTL_IMPLEMENT_CLASS(TProcessorEmployee, TkelNonReferenceCountedInterfacedObject)

namespace {

THourKind* NewKind(int32_t Id, const std::string& Name)
{
    return NewHourKind(Id, Name);
}

// One item runs from hour From on Day to hour To on ToDay, both in March 2026; a ToDay after Day
// gives a shift over midnight, as {2, 22, 3, 0} does.
struct TItemSpec {
    int32_t Day;
    int32_t From;
    int32_t ToDay;
    int32_t To;
    const char* Kind;  // "Normal", "Overtime" or nullptr for none
};

class HourProcessor : public ::testing::Test {
protected:
    // Sets up one daily compensation allowance of 10 for employee 101, so the expected accrual in
    // each test is 10 times the counted working days.
    HourProcessor()
    {
        // Normal counts a day and lets overtime hours belong to its day.
        FNormal->AddDependency(FNormal.Get());
        FNormal->AddDependency(FOvertime.Get());
        // The distribution gets ID 2 and the daily type; the allowance definition below gets ID 7
        // and points at it.
        FDaily->SetID(2);
        FDaily->SetDistributionType(adtDaily);
        FDefinition->SetID(7);
        FDefinition->SetAllowanceType(atCompensation);
        FDefinition->SetDistribution(FDaily.Get());
        // The options' collection receives the allowance through Add and the fixture keeps no
        // pointer of its own; Accrued() finds it again as element 0.
        auto* allowance = new TEmployeeAllowance();
        allowance->SetEmployee(101);
        allowance->SetAllowance(FDefinition.Get());
        allowance->SetDistributionValue(10);
        FEmployee->Options->Allowances()->Allowances()->Add(allowance);
    }

    // Any non-null name other than "Normal", even one that names no kind, maps to overtime; only
    // nullptr yields an item without a kind.
    THourKind* Kind(const char* Name)
    {
        if (!Name)
            return nullptr;
        return std::string(Name) == "Normal" ? FNormal.Get() : FOvertime.Get();
    }

    // Returns a new set that the caller must hold, as the tests do with ItemRef; each item is for
    // employee 101 in function 41 at 20 an hour and fully payable, so a case's wage base is its
    // hours times 20.
    TkelOrderedSet* Items(const std::vector<TItemSpec>& Specs)
    {
        auto* set = new TkelOrderedSet();
        for (const TItemSpec& spec : Specs) {
            auto* item = new THourItem();
            item->SetEmployee(101);
            item->SetKind(Kind(spec.Kind));
            item->SetEmployeeFunction(FFunction.Get());
            item->SetPayablePercentage(100);
            item->SetPeriod(new TkelDateTimePeriod(NewDateTime(2026, 3, spec.Day, spec.From),
                                                   NewDateTime(2026, 3, spec.ToDay, spec.To)));
            set->Add(item);
        }
        return set;
    }

    // Reads the first and only allowance in the options; because every case shares it, WorkingDays
    // calls ResetAccrued before each case.
    double Accrued() const
    {
        return rtl::As<TEmployeeAllowance>(FEmployee->Options->Allowances()->Allowances()->GetElement(0))
            ->GetAccrued();
    }

    // A kind without a summary counts as 0, so a missing total and a zero total pass the same
    // check.
    static double Total(TItemSummarizer* Totals, const std::string& Name)
    {
        TItemSummary* summary = Totals->Find(Name);
        return summary ? summary->GetValue() : 0;
    }

    // Kind 1 and function 41 paid 20 an hour are also what the stored rows of HourTotals refer to;
    // the members are built in this order, before the constructor body uses them.
    rtl::ItemRef<THourKind> FNormal{NewKind(1, "Normal")};
    rtl::ItemRef<THourKind> FOvertime{NewKind(2, "Overtime")};
    rtl::ItemRef<TEmployeeFunction> FFunction{NewFunction(41, 20, NewDate(2020, 1, 1))};
    rtl::ItemRef<TAllowanceDistribution> FDaily{new TAllowanceDistribution()};
    rtl::ItemRef<TAllowance> FDefinition{new TAllowance()};
    Owned<TProcessorEmployee> FEmployee{new TProcessorEmployee()};
};

TEST_F(HourProcessor, WorkingDays)
{
    struct TCase {
        const char* Name;
        std::vector<TItemSpec> Items;
        double Days;
        double Hours;
        double Accrued;
    };
    // Worked numbers: 22:00 to midnight on the 2nd plus 0:00 to 6:00 on the 3rd gives 2 + 6 = 8
    // hours and one day; 4 + 4 on two dates gives two days and 20; 2 + 2 + 4 on one date gives one
    // day and 10; the overtime-only case expects Normal totals of 0 and an accrual of 10.
    const TCase cases[] = {
        {"a night shift over midnight is one day", {{2, 22, 3, 0, "Normal"}, {3, 0, 3, 6, "Normal"}}, 1, 8, 10},
        {"two days", {{2, 8, 2, 12, "Normal"}, {3, 8, 3, 12, "Normal"}}, 2, 8, 20},
        {"three items of one day accrue the daily allowance once",
         {{2, 8, 2, 10, "Normal"}, {2, 10, 2, 12, "Normal"}, {2, 13, 2, 17, "Normal"}},
         1,
         8,
         10},
        {"overtime belongs to the day of its normal hours", {{2, 8, 2, 16, "Normal"}, {2, 16, 2, 18, "Overtime"}}, 1, 8,
         10},
        {"overtime alone counts no day", {{2, 16, 2, 18, "Overtime"}}, 0, 0, 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this reset each case's accrual would add to the previous one's.
        FEmployee->Options->Allowances()->ResetAccrued();
        rtl::ItemRef<TkelOrderedSet> items(Items(c.Items));
        // A fresh processor per case, so no totals carry over between cases.
        TTaxHourProcessor processor(items.Get());
        processor.Process(FEmployee.Get());
        EXPECT_DOUBLE_EQ(Total(processor.DaysTotals(), "Normal"), c.Days);
        EXPECT_DOUBLE_EQ(Total(processor.HoursTotals(), "Normal"), c.Hours);
        // The wage base follows from function 41's rate: for example, 8 hours times 20 is 160.
        EXPECT_DOUBLE_EQ(Total(processor.WageBaseTotals(), "Normal"), c.Hours * 20);
        EXPECT_DOUBLE_EQ(Accrued(), c.Accrued);
    }
}

// A day that fails (an item without kind) is skipped and reported; the other
// days count. The last day's failure reaches the caller.
TEST_F(HourProcessor, AFailingDayIsSkippedButNotTheLast)
{
    std::vector<std::string> shown;
    // Every message the processor shows is collected in shown instead of being displayed; the old
    // handler is kept for restoring at the end.
    rtl::MessageHandler old =
        rtl::SetMessageHandler([&shown](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    {
        // The item on the 2nd has no kind and fails its day; that day is reported once with the
        // expected text, and only the 4 hours of the 3rd reach the totals.
        rtl::ItemRef<TkelOrderedSet> items(Items({{2, 8, 2, 12, nullptr}, {3, 8, 3, 12, "Normal"}}));
        TTaxHourProcessor processor(items.Get());
        processor.Process(FEmployee.Get());
        EXPECT_EQ(shown, std::vector<std::string>{"Uren fout"});
        EXPECT_DOUBLE_EQ(Total(processor.HoursTotals(), "Normal"), 4);
    }
    {
        // The failing day is now the only, and so the last, day, so the failure is thrown instead
        // of shown.
        rtl::ItemRef<TkelOrderedSet> items(Items({{3, 8, 3, 12, nullptr}}));
        TTaxHourProcessor processor(items.Get());
        EXPECT_THROW(processor.Process(FEmployee.Get()), EHourProcessorException);
    }
    // The EXPECT_ macros do not leave the test early, so this restore is reached even when a check
    // fails.
    rtl::SetMessageHandler(old);
}

TEST_F(HourProcessor, NegatingAnItemTakesItsRoundedHoursOff)
{
    // One 8-hour item, 8:00 to 16:00 on March 2.
    rtl::ItemRef<TkelOrderedSet> items(Items({{2, 8, 2, 16, "Normal"}}));
    TTaxHourProcessor processor(items.Get());
    processor.Process(FEmployee.Get());
    // The part runs from 8:00 to 10:20, which is 2.333... hours; the negation is expected to
    // return 2.33, rounded to two decimals. No employee is set on it.
    rtl::ItemRef<THourItem> part(new THourItem());
    part->SetKind(FNormal.Get());
    part->SetEmployeeFunction(FFunction.Get());
    part->SetPayablePercentage(100);
    part->SetPeriod(new TkelDateTimePeriod(NewDateTime(2026, 3, 2, 8), NewDateTime(2026, 3, 2, 10, 20)));
    processor.Process(FEmployee.Get());  // a second pass adds the hours again
    // The negation needs the employee only for the supplements: none here.
    EXPECT_DOUBLE_EQ(processor.NegateHourItem(part.Get()), 2.33);
    // After two passes the total is 16 hours; the negation leaves 16 - 2.33 = 13.67 hours and a
    // wage base of 13.67 * 20 = 273.4.
    EXPECT_DOUBLE_EQ(Total(processor.HoursTotals(), "Normal"), 16 - 2.33);
    EXPECT_DOUBLE_EQ(Total(processor.WageBaseTotals(), "Normal"), (16 - 2.33) * 20);
}

// The corrections that correct their own period count their hours at their
// stored wage base (not their function's 20) and their working days, a
// subtracted one (ending before it starts) with the sign of its hours and
// days; others are left out.
TEST_F(HourProcessor, CorrectionHoursCountTheirWorkingDays)
{
    // February is both the corrected period and, for own-period corrections, the correction
    // period.
    rtl::ItemRef<TWagePeriod> february(NewMonth(2));
    // This correction corrects February but belongs to March, the employee's period, so it is left
    // out; otherwise its 4 working days and 1 hour would appear in the totals.
    auto* other = new TCorrectionHourItem();
    other->SetEmployee(101);
    other->SetKind(FNormal.Get());
    other->SetWorkingDays(4);
    other->SetPeriod(new TkelDateTimePeriod(NewDateTime(2026, 2, 4, 8), NewDateTime(2026, 2, 4, 9)));
    other->SetCorrectingPeriod(february.Get());
    other->SetCorrectionPeriod(FEmployee->Period.Get());
    FEmployee->Options->Corrections()->CorrectionHours()->Add(other);
    // Own-period corrections of February in the employee's function: Day,
    // hours From..To, stored wage, working days.
    auto correct = [&](int32_t Day, int32_t From, int32_t To, double Wage, double Days) {
        auto* correction = new TCorrectionHourItem();
        correction->SetCorrectingPeriod(february.Get());
        correction->SetCorrectionPeriod(february.Get());
        correction->SetEmployee(101);
        correction->SetKind(FNormal.Get());
        correction->SetWageBase(Wage);
        correction->SetEmployeeFunction(FFunction.Get());
        correction->SetWorkingDays(Days);
        correction->SetPayablePercentage(100);
        correction->SetPeriod(new TkelDateTimePeriod(NewDateTime(2026, 2, Day, From), NewDateTime(2026, 2, Day, To)));
        FEmployee->Options->Corrections()->CorrectionHours()->Add(correction);
        return correction;
    };
    // From 8 to 14 is 6 hours at the stored 22, giving 132, and 1.5 days, which accrue 15.
    TCorrectionHourItem* correction = correct(3, 8, 14, 22, 1.5);
    // Ending at 6 before starting at 8 gives -2 hours at 21, giving -42, and -0.5 days, which take
    // 5 off the accrual.
    TCorrectionHourItem* subtracted = correct(5, 8, 6, 21, -0.5);
    // The regular item adds 4 hours at 20, giving 80, and one day, which accrues 10.
    rtl::ItemRef<TkelOrderedSet> items(Items({{2, 8, 2, 12, "Normal"}}));
    TTaxHourProcessor processor(items.Get());
    processor.Process(FEmployee.Get());
    // Summed: 2 days, 8 hours, a wage base of 80 + 132 - 42 = 170, and an accrual of 20.
    EXPECT_DOUBLE_EQ(Total(processor.DaysTotals(), "Normal"), 1 + 1.5 - 0.5);
    EXPECT_DOUBLE_EQ(Total(processor.HoursTotals(), "Normal"), 4 + 6 - 2);
    EXPECT_DOUBLE_EQ(Total(processor.WageBaseTotals(), "Normal"), 4 * 20 + 6 * 22 - 2 * 21);
    EXPECT_DOUBLE_EQ(Accrued(), 10 + 15 - 5);
    // The stored wages stay for the next build.
    EXPECT_EQ(correction->GetWageBase(), 22);
    EXPECT_EQ(subtracted->GetWageBase(), 21);
}

// Normal has 8 + 4 = 12 hours over two days, with a wage base of 240; Overtime has 2 hours and 40.
// Overtime has no Days entry, and neither kind has a WageTotal entry, unlike the tree built from
// stored totals.
TEST_F(HourProcessor, TheTreeHours)
{
    rtl::ItemRef<TkelOrderedSet> items(
        Items({{2, 8, 2, 16, "Normal"}, {2, 16, 2, 18, "Overtime"}, {3, 8, 3, 12, "Normal"}}));
    TTaxHourProcessor processor(items.Get());
    processor.Process(FEmployee.Get());
    Owned<TkelExpressionTree> tree(processor.CreateExpressionTree());
    const std::vector<std::string> golden = {
        "Hours",
        "Hours.Normal",
        "Hours.Normal.Days=2",
        "Hours.Normal.Hours=12",
        "Hours.Normal.VETBonus=0",
        "Hours.Normal.WageBase=240",
        "Hours.Normal.WageDeduction=0",
        "Hours.Normal.WageHourSurcharge=0",
        "Hours.Normal.WageOvertimeSurcharge=0",
        "Hours.Normal.WageSurcharge=0",
        "Hours.Overtime",
        "Hours.Overtime.Hours=2",
        "Hours.Overtime.VETBonus=0",
        "Hours.Overtime.WageBase=40",
        "Hours.Overtime.WageDeduction=0",
        "Hours.Overtime.WageHourSurcharge=0",
        "Hours.Overtime.WageOvertimeSurcharge=0",
        "Hours.Overtime.WageSurcharge=0",
    };
    EXPECT_EQ(wagetest::TreePaths(tree.Get()), golden);
}

// Illness hours are paid at a reduced rate once the illness that includes
// them has lasted the settings' years: the hours' total wage is counted.
TEST_F(HourProcessor, ReducedPaidIllnessOnBothSidesOfItsThreshold)
{
    // The course starts on 2024-03-02 and the item falls on 2026-03-02, exactly two years later,
    // which puts it right on the threshold.
    rtl::ItemRef<THourKind> ill(NewKind(7, "Ziek"));
    auto* stretch = new TIllnessCourseItem();
    stretch->SetIllnessItem(1);
    stretch->SetLowerBound(NewDateTime(2024, 3, 2, 0));
    stretch->SetPercentage(100);
    // Illness ID 1 is the value the course item refers to through SetIllnessItem(1).
    auto* illness = new TIllnessItem();
    illness->SetID(1);
    illness->GetCourse()->Add(stretch);
    FEmployee->Employee->GetIllness()->Add(illness);
    struct TCase {
        const char* Name;
        double Years;
        const char* Kind;
        double Reduced;
    };
    // A threshold of 2 years is met by the exact two-year gap, while 2.5 years is not; for a kind
    // named "Werk", which is not listed in the illness settings, no hours are reduced.
    const TCase cases[] = {
        {"two years reached", 2, "Ziek", 4 * 20},
        {"two and a half not yet", 2.5, "Ziek", 0},
        {"no illness hour kind", 2, "Werk", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // New settings replace "Illness" for each case. The listed kind (ID 70) shares only its
        // name with the item's kind (ID 7), and the first case still expects the reduction.
        auto* settings = new TTaxIllnessSettings();
        settings->SetReductPaymentYears(c.Years);
        auto* kinds = rtl::New<TkelNameOrderedSet>();
        auto* kind = new TTaxIllnessSettingsHourKind();
        kind->SetID(1);
        kind->SetHourKind(NewKind(70, "Ziek"));
        kinds->Add(kind);
        settings->SetIllnessHourKinds(kinds);
        FEmployee->Options->SetSetting("Illness", settings);
        // The "Werk" case uses this kind; in the "Ziek" cases the item uses ill instead.
        rtl::ItemRef<THourKind> work(NewKind(8, c.Kind));
        rtl::ItemRef<TkelOrderedSet> items(new TkelOrderedSet());
        auto* item = new THourItem();
        item->SetEmployee(101);
        item->SetKind(std::string(c.Kind) == "Ziek" ? ill.Get() : work.Get());
        item->SetEmployeeFunction(FFunction.Get());
        item->SetPayablePercentage(100);
        item->SetPeriod(new TkelDateTimePeriod(NewDateTime(2026, 3, 2, 8), NewDateTime(2026, 3, 2, 12)));
        items->Add(item);
        TTaxHourProcessor processor(items.Get());
        processor.Process(FEmployee.Get());
        // The total is looked up by the kind's name; 4 hours times 20 gives 80 when the reduction
        // applies.
        EXPECT_DOUBLE_EQ(Total(processor.WageReductedIllnessTotals(), c.Kind), c.Reduced);
    }
}

// Save-you-earn with 40 guaranteed hours and 30 qualifying hours: the used
// "Extra" hours beyond the room of 10 move into the reservation (the last
// item moved is cut), a shortfall is taken from it and paid as hours of
// kind "SaveYouEarn", hours of that kind decrease it; nothing without "Apply".
class SaveYouEarn : public HourProcessor {
protected:
    // Builds the options tree: 40 guaranteed hours, with Extra and Overtime listed under
    // HoursUsed; the Apply flag is present only when Apply is true.
    void SetOptions(bool Apply)
    {
        Owned<TkelExpressionTree> options(rtl::New<TkelExpressionTree>("Options"));
        options->AddExpressionByLocation("Options", "SaveYouEarnHours", "0");
        if (Apply)
            options->AddExpressionByLocation("Options.SaveYouEarnHours", "Apply", "1");
        options->AddExpressionByLocation("Options.SaveYouEarnHours", "GuaranteedHours", "40");
        options->AddExpressionByLocation("Options.SaveYouEarnHours", "HoursUsed", "0");
        options->AddExpressionByLocation("Options.SaveYouEarnHours.HoursUsed", "Extra", "1");
        options->AddExpressionByLocation("Options.SaveYouEarnHours.HoursUsed", "Overtime", "1");
        // Each call replaces the options, so every case starts from its own Apply flag.
        FEmployee->Options->SetOptions(options.Get());
    }

    // Each pair becomes one item on its own day, starting March 2 at 6:00 and lasting the given
    // hours; any name other than Extra, Qualifying or Overtime becomes kind SaveYouEarn.
    TkelOrderedSet* Week(const std::vector<std::pair<int32_t, const char*>>& Items)
    {
        auto* set = new TkelOrderedSet();
        int32_t day = 2;
        for (const auto& [hours, kind] : Items) {
            auto* item = new THourItem();
            item->SetEmployee(101);
            const std::string name = kind;
            item->SetKind(name == "Extra"        ? FExtra.Get()
                          : name == "Qualifying" ? FQualifying.Get()
                          : name == "Overtime"   ? FOvertime.Get()
                                                 : FSaveYouEarn.Get());
            item->SetEmployeeFunction(FFunction.Get());
            item->SetPayablePercentage(100);
            item->SetPeriod(new TkelDateTimePeriod(NewDateTime(2026, 3, day, 6), NewDateTime(2026, 3, day, 6 + hours)));
            ++day;
            set->Add(item);
        }
        return set;
    }

    // "type:value" of every accrual of the reservation "SaveYouEarn".
    static std::vector<std::string> Accruals(TReservationCollection* Collection)
    {
        std::vector<std::string> texts;
        auto* reservation = dynamic_cast<TReservation*>(Collection->GetReservations()->GetByName("SaveYouEarn"));
        if (!reservation)
            return texts;
        Owned<TkelIterator> it(reservation->Iterator());
        while (it->HasNext()) {
            auto* accrue = rtl::As<TReservationAccrue>(it->Next());
            char text[64];
            std::snprintf(text, sizeof text, "%s:%.2f", accrue->GetAccrueType() == atIncrease ? "increase" : "decrease",
                          accrue->GetReservationValue());
            texts.push_back(text);
        }
        return texts;
    }

    // Kind IDs 20 to 22 sit apart from the fixture's kinds 1 and 2.
    rtl::ItemRef<THourKind> FExtra{NewKind(20, "Extra")};
    rtl::ItemRef<THourKind> FQualifying{NewKind(21, "Qualifying")};
    rtl::ItemRef<THourKind> FSaveYouEarn{NewKind(22, "SaveYouEarn")};
};

TEST_F(SaveYouEarn, Scenarios)
{
    struct TCase {
        const char* Name;
        bool Apply;
        std::vector<std::pair<int32_t, const char*>> Items;
        std::vector<std::string> Accruals;
        double PlusHours;   // hours of kind SaveYouEarnPlus in the totals
        double TakenHours;  // hours of kind SaveYouEarn in the totals
        size_t ExtraItems;  // cut items
    };
    // Worked numbers: 30 qualifying hours plus 4 + 4 + 7 Extra is 45, which is 5 over 40, so 5
    // hours are reserved and taken off as SaveYouEarnPlus; 30 + 7 = 37 is 3 short; 30 + 10 exactly
    // meets 40, so only the 2 hours taken decrease the reservation; 30 + 1 + 11 = 42, but only the
    // 1 Extra hour can move.
    const TCase cases[] = {
        {"a surplus of 5: the last Extra item cut",
         true,
         {{10, "Qualifying"}, {10, "Qualifying"}, {10, "Qualifying"}, {4, "Extra"}, {4, "Extra"}, {7, "Extra"}},
         {"increase:5.00"},
         -5,
         0,
         2},
        {"a shortfall of 3 paid as save-you-earn hours",
         true,
         {{10, "Qualifying"}, {10, "Qualifying"}, {10, "Qualifying"}, {7, "Extra"}},
         {"decrease:3.00"},
         0,
         3,
         0},
        {"hours taken from the reservation",
         true,
         {{10, "Qualifying"}, {10, "Qualifying"}, {10, "Qualifying"}, {10, "Extra"}, {2, "SaveYouEarn"}},
         {"decrease:2.00"},
         0,
         2,
         0},
        {"a used kind outside the movable ones stays paid: only what moved is reserved",
         true,
         {{10, "Qualifying"}, {10, "Qualifying"}, {10, "Qualifying"}, {1, "Extra"}, {11, "Overtime"}},
         {"increase:1.00"},
         -1,
         0,
         1},
        {"no Apply", false, {{10, "Qualifying"}, {20, "Extra"}}, {}, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The options are reset each case, since the fixture's options object is shared across
        // cases.
        SetOptions(c.Apply);
        rtl::ItemRef<TkelOrderedSet> items(Week(c.Items));
        TTaxHourProcessor processor(items.Get());
        processor.Process(FEmployee.Get());
        // SaveYouEarn is called after Process and returns a collection that this test owns and
        // frees.
        Owned<TReservationCollection> result(processor.SaveYouEarn(FEmployee.Get()));
        EXPECT_EQ(Accruals(result.Get()), c.Accruals);
        EXPECT_NEAR(Total(processor.HoursTotals(), "SaveYouEarnPlus"), c.PlusHours, 1e-6);
        EXPECT_NEAR(Total(processor.HoursTotals(), "SaveYouEarn"), c.TakenHours, 1e-6);
        // A null list of cut items counts as 0.
        const size_t cut = processor.SaveYouEarnExtraHours() ? processor.SaveYouEarnExtraHours()->GetSize() : 0;
        EXPECT_EQ(cut, c.ExtraItems);
    }
}

// The totals an hour run stored, summed per kind for employee 101 in March
// (wage period 103): 8 + 4 hours of kind 1 with a VET bonus of 1.5 for the
// function and 0.5 for any function, 2 hours of kind 12, and rows of another
// period and employee that do not count.
class HourTotals : public HourProcessor {
protected:
    // Expected sums: kind 1 has 8 + 4 = 12 hours and 1 + 0.5 days; kind 12 has 2 hours. Rows 4
    // (period 102) and 5 (employee 102) fall outside period 103 and employee 101.
    HourTotals()
    {
        FDatabase.RunSql(
            "insert into TBL_HOUR_KIND (HK_ID, HK_NAME) values (1, 'Normal');"
            "insert into TBL_HOUR_KIND (HK_ID, HK_NAME) values (12, 'SaveYouEarnPlus');"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND, "
            "  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE, WH_WAGETOTAL, WH_WAGESURCHARGE, WH_WAGEHOURSURCHARGE, "
            "  WH_WAGEOVERTIMESURCHARGE, WH_WAGEDEDUCTION) "
            "  values (1, 101, 103, 1, '03/02/2026 08:00', '03/02/2026 16:00', 1, 41, 20, 25, 2, 1, 0.5, 0.25);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND, "
            "  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE, WH_WAGETOTAL, WH_WAGESURCHARGE, WH_WAGEHOURSURCHARGE, "
            "  WH_WAGEOVERTIMESURCHARGE, WH_WAGEDEDUCTION) "
            "  values (2, 101, 103, 1, '03/03/2026 08:00', '03/03/2026 12:00', 0.5, 41, 20, 25, 2, 1, 0.5, 0.25);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND, "
            "  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE, WH_WAGETOTAL, WH_WAGESURCHARGE, WH_WAGEHOURSURCHARGE, "
            "  WH_WAGEOVERTIMESURCHARGE, WH_WAGEDEDUCTION) "
            "  values (3, 101, 103, 12, '03/04/2026 08:00', '03/04/2026 10:00', 0, 41, 20, 25, 2, 0, 0, 0);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND, "
            "  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE) "
            "  values (4, 101, 102, 1, '02/02/2026 08:00', '02/02/2026 16:00', 1, 41, 20);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND, "
            "  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE) "
            "  values (5, 102, 103, 1, '03/02/2026 08:00', '03/02/2026 16:00', 1, 41, 20);"
            "insert into TBL_HULP_TOESLAGEN values (1, 101, 103, 41, -6, 1.5, null);"
            "insert into TBL_HULP_TOESLAGEN values (2, 101, 103, -1, -6, 0.5, null);"
            "insert into TBL_HULP_TOESLAGEN values (3, 101, 103, 41, 4, 99, null);");
    }
    // The test database whose rows ReadHourTotals reads.
    TPayrollTestDatabase FDatabase;
};

TEST_F(HourTotals, TheTreeFromTheStoredTotals)
{
    // This session scope, unlike the empty one in the next test, makes ReadHourTotals load the
    // stored rows.
    TSessionScope session({29370}, false);
    rtl::ItemRef<TkelOrderedSet> items(Items({{2, 8, 2, 12, "Normal"}}));
    TTaxHourProcessor processor(items.Get());
    processor.ReadHourTotals(FEmployee.Get());
    Owned<TkelExpressionTree> tree(processor.CreateExpressionTree());
    // Each amount is hours times its per-hour column: 12 * 25 = 300, 12 * 2 = 24, 12 * 0.25 = 3,
    // and a VET bonus of 12 * (1.5 + 0.5) = 24. Kind 12 is counted negatively: -2 * 20 = -40 and
    // -2 * 25 = -50.
    const std::vector<std::string> golden = {
        "Hours",
        "Hours.Normal",
        "Hours.Normal.Days=1.5",
        "Hours.Normal.Hours=12",
        "Hours.Normal.VETBonus=24",
        "Hours.Normal.WageBase=240",
        "Hours.Normal.WageDeduction=3",
        "Hours.Normal.WageHourSurcharge=12",
        "Hours.Normal.WageOvertimeSurcharge=6",
        "Hours.Normal.WageSurcharge=24",
        "Hours.Normal.WageTotal=300",
        "Hours.SaveYouEarnPlus",
        "Hours.SaveYouEarnPlus.Days=0",
        "Hours.SaveYouEarnPlus.Hours=-2",
        "Hours.SaveYouEarnPlus.VETBonus=-4",
        "Hours.SaveYouEarnPlus.WageBase=-40",
        "Hours.SaveYouEarnPlus.WageDeduction=0",
        "Hours.SaveYouEarnPlus.WageHourSurcharge=0",
        "Hours.SaveYouEarnPlus.WageOvertimeSurcharge=0",
        "Hours.SaveYouEarnPlus.WageSurcharge=-4",
        "Hours.SaveYouEarnPlus.WageTotal=-50",
    };
    EXPECT_EQ(wagetest::TreePaths(tree.Get()), golden);
}

// Without the activity the processed items make the tree, not the stored totals.
TEST_F(HourTotals, WithoutTheActivityTheItemsCount)
{
    // With an empty session scope, the stored rows are not used for the tree.
    TSessionScope session({}, false);
    rtl::ItemRef<TkelOrderedSet> items(Items({{2, 8, 2, 12, "Normal"}}));
    TTaxHourProcessor processor(items.Get());
    processor.Process(FEmployee.Get());
    // Reading the totals after processing leaves the tree built from the single 4-hour item.
    processor.ReadHourTotals(FEmployee.Get());
    Owned<TkelExpressionTree> tree(processor.CreateExpressionTree());
    const std::vector<std::string> paths = wagetest::TreePaths(tree.Get());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Hours.Normal.Hours=4"), paths.end());
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "Hours.SaveYouEarnPlus"), paths.end());
}

TEST(HourTotalsSql, OnlyTheTwoIntegersVary)
{
    // The arguments appear as the period (103) in the where line and as the employee (101) in the
    // line after it.
    const std::vector<std::string> lines = TTaxHourProcessor::HourTotalsSql(103, 101);
    // The statement always has 29 lines, so the fixed indices below pick out the select, where,
    // employee and order-by lines.
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[0], "select");
    EXPECT_EQ(lines[25], "where wh_period=103");
    EXPECT_EQ(lines[26], "and WH_EMPLOYEE =101");
    EXPECT_EQ(lines[28], "order by wh_employee,wh_kind,wh_period");
}

}  // namespace
