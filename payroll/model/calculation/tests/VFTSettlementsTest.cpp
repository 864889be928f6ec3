// Vacation and free-time settings and settlements without a database: the
// adjustments made on reading, the tree "VFT", round trips through the
// dataset writer and reader, and what each settlement pays.
#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_EmployeeSettlements.h"
#include "un_TaxVacationReservationSettings.h"
#include "CalculationTestSupport.h"
#include "HourlyWageTestSupport.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calculationtest;
using namespace hourlywagetest;

namespace {

using Rows = std::vector<std::string>;

// Returns a bare new rule named Name; the caller passes it on to an ItemRef or to a set's Add.
TTaxVFTReservationSettings* NewRule(const std::string& Name)
{
    auto* rule = new TTaxVFTReservationSettings();
    rule->SetName(Name);
    return rule;
}

// Sets the field Name of the dataset's first record.
template <class Fn>
void EditFirst(db::TDataSet* DataSet, Fn&& Edit)
{
    // Edit has to come after First and before the field setters, and Post commits the change so
    // that a later read sees the edited values.
    DataSet->First();
    DataSet->Edit();
    Edit();
    DataSet->Post();
}

// A rule stored with the two build-up-above-the-maximum columns, negative
// hours allowed or not and a number of negative hours reads as capped when
// hours above the maximum do not build up, and with unlimited negative hours
// when they are allowed without a number.
TEST(VFTReservationSettings, ReadingAdjustments)
{
    // The stored values come first, followed by the values expected after reading.
    struct TCase {
        bool StoredMaximized, StoredMaximizedPer, AllowNegative;
        double StoredNegHours;
        bool IsMaximized, IsMaximizedPer;
        double MaxNegHours;
    };
    // The first two cases show that both maximum flags read back inverted. With negative hours not
    // allowed, the stored count is kept (3 stays 3). When they are allowed, 0 becomes
    // VFTUnlimitedNegativeHours and 16 stays 16.
    const TCase cases[] = {
        {true, true, false, 0, false, false, 0},
        {false, false, false, 0, true, true, 0},
        {true, false, false, 3, false, true, 3},
        {false, true, true, 0, true, false, VFTUnlimitedNegativeHours},
        {false, false, true, 16, true, true, 16},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.StoredMaximized) + std::to_string(c.StoredMaximizedPer) +
                     std::to_string(c.AllowNegative) + " " + std::to_string(c.StoredNegHours));
        // read is declared before store, so it is destroyed after store.
        Owned<TTaxVFTReservationSettings> read;
        TStore store;
        {
            // The rule lives only inside this block, so what is read back comes from the dataset
            // and its edits.
            rtl::ItemRef<TTaxVFTReservationSettings> rule(NewRule("Default"));
            store.Write("Rule", rule.Get());
        }
        // The dataset is looked up by class name, and the ASSERT stops the test if the writer made
        // none.
        db::TDataSet* data = store.DataSet("TTaxVFTReservationSettings");
        ASSERT_TRUE(data);
        EditFirst(data, [&] {
            data->FieldByName("IsMaximized")->SetAsBoolean(c.StoredMaximized);
            data->FieldByName("IsMaximized_Per")->SetAsBoolean(c.StoredMaximizedPer);
            data->FieldByName("AllowNegative")->SetAsBoolean(c.AllowNegative);
            data->FieldByName("MaxNegHours")->SetAsFloat(c.StoredNegHours);
        });
        // As casts to the settings type, and the ASSERT catches a read that is missing or of
        // another type.
        read.Reset(rtl::As<TTaxVFTReservationSettings>(store.Read("Rule")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetIsMaximized(), c.IsMaximized);
        EXPECT_EQ(read->GetIsMaximized_Per(), c.IsMaximizedPer);
        EXPECT_EQ(read->GetMaxNegHours(), c.MaxNegHours);
        EXPECT_EQ(read->GetName(), "Default");
    }
}

// What the relational writer writes reads back the same: the maximum flags
// are written in the stored sense and left as they were in memory.
TEST(VFTReservationSettings, RoundTripKeepsTheFlags)
{
    // Each pair sets the two flags to different values, so a swap between them would show.
    for (const auto& [maximized, perPeriod] : {std::pair{true, false}, std::pair{false, true}}) {
        rtl::ItemRef<TTaxVFTReservationSettings> rule(NewRule("VFTAge"));
        rule->SetIsMaximized(maximized);
        rule->SetIsMaximized_Per(perPeriod);
        rule->SetAccrueType(vatPercentage);
        rule->SetAccrueValue(8.5);
        rule->SetMaxHours(7.6);
        Owned<TTaxVFTReservationSettings> read;
        TStore store;
        store.Write("Rule", rule.Get());
        // Writing leaves the object's own flags unchanged.
        EXPECT_EQ(rule->GetIsMaximized(), maximized);
        EXPECT_EQ(rule->GetIsMaximized_Per(), perPeriod);
        // The stored IsMaximized column holds the negation of the in-memory flag, for example true
        // in memory is written as false.
        EXPECT_EQ(store.DataSet("TTaxVFTReservationSettings")->FieldByName("IsMaximized")->AsBoolean(), !maximized);
        read.Reset(rtl::As<TTaxVFTReservationSettings>(store.Read("Rule")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetIsMaximized(), maximized);
        EXPECT_EQ(read->GetIsMaximized_Per(), perPeriod);
        EXPECT_EQ(read->GetAccrueType(), vatPercentage);
        EXPECT_EQ(read->GetAccrueValue(), 8.5);
        EXPECT_EQ(read->GetMaxHours(), 7.6);
    }
}

// A stored 0 maximum of direct accrual means no maximum; the sets are made by
// the read, holding what was written (rules by name, hour kinds with their
// kinds).
TEST(VFTSettings, RoundTripWithReadingAdjustments)
{
    struct TCase {
        double Overtime, Surcharge;
        double ReadOvertime, ReadSurcharge;
    };
    // A stored 0 reads back as VFTUnlimitedDirectAccrue for each of the two maximums, while a
    // non-zero value such as 12 or 3.5 is kept.
    const TCase cases[] = {{0, 0, VFTUnlimitedDirectAccrue, VFTUnlimitedDirectAccrue},
                           {12, 0, 12, VFTUnlimitedDirectAccrue},
                           {0, 3.5, VFTUnlimitedDirectAccrue, 3.5}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Overtime) + " " + std::to_string(c.Surcharge));
        Owned<TTaxVFTSettings> settings(new TTaxVFTSettings());
        // Settings made with new have no reservation set until they are read.
        EXPECT_EQ(settings->GetReservations(), nullptr);
        settings->SetID(102);
        settings->SetEmployee(102);
        settings->SetIsTravelAccrued(true);
        settings->SetMaxOvertimeDirectAccrue(c.Overtime);
        settings->SetMaxSurchargeDirectAccrue(c.Surcharge);
        Owned<TTaxVFTSettings> read;
        TStore store;
        store.Write("VFT", settings.Get());
        read.Reset(rtl::As<TTaxVFTSettings>(store.Read("VFT")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetEmployee(), 102);
        EXPECT_TRUE(read->GetIsTravelAccrued());
        EXPECT_EQ(read->GetMaxOvertimeDirectAccrue(), c.ReadOvertime);
        EXPECT_EQ(read->GetMaxSurchargeDirectAccrue(), c.ReadSurcharge);
        // The read creates all three sets even when nothing was stored for them.
        ASSERT_TRUE(read->GetReservations() && read->GetVacationHourKinds() && read->GetDirectAccrueHourKinds());
        EXPECT_EQ(read->GetReservations()->GetSize(), 0);
    }
}

TEST(VFTSettings, ReservationsAndHourKindsGoByRelation)
{
    // Settings with filled sets exist only through a read: write settings,
    // add rules and kinds to the datasets the writer made, and read.
    Owned<TTaxVFTSettings> settings(new TTaxVFTSettings());
    // The settings ID is set to 102 before the first write, and the vacation hour kind below uses
    // 102 as its TaxSetting.
    settings->SetID(102);
    Owned<TTaxVFTSettings> first;
    Owned<TTaxVFTSettings> second;
    TStore store;
    store.Write("VFT", settings.Get());
    first.Reset(rtl::As<TTaxVFTSettings>(store.Read("VFT")));
    ASSERT_TRUE(first);
    // The sets exist only on the read object, so the rules and kinds are added to first and then
    // written a second time.
    first->GetReservations()->Add(NewRule("VFTSettled"));
    first->GetReservations()->Add(NewRule("Default"));
    auto* vacation = new TTaxVFTSettingsHourKind();
    vacation->SetID(2);
    vacation->SetTaxSetting(102);
    auto* kind = rtl::New<THourKind>();
    kind->SetID(20);
    // The vacation hour kind takes its name from the THourKind it refers to, and that name is read
    // back through the relation.
    kind->SetName("Verlof");
    vacation->SetHourKind(kind);
    first->GetVacationHourKinds()->Add(vacation);
    auto* direct = rtl::New<TTaxVFTHourKind>();
    direct->SetID(30);
    direct->SetName("Overwerk");
    first->GetDirectAccrueHourKinds()->Add(direct);

    TStore again;
    again.Write("VFT", first.Get());
    second.Reset(rtl::As<TTaxVFTSettings>(again.Read("VFT")));
    ASSERT_TRUE(second);
    std::vector<std::string> names;
    Owned<TkelIterator> it(second->GetReservations()->Iterator());
    while (it->HasNext())
        names.push_back(rtl::As<TTaxVFTReservationSettings>(it->Next())->GetName());
    // The rules were added as VFTSettled then Default but read back in name order.
    EXPECT_EQ(names, (Rows{"Default", "VFTSettled"}));
    ASSERT_EQ(second->GetVacationHourKinds()->GetSize(), 1);
    auto* readVacation = rtl::As<TTaxVFTSettingsHourKind>(second->GetVacationHourKinds()->GetElement(0));
    EXPECT_EQ(readVacation->GetName(), "Verlof");
    EXPECT_EQ(readVacation->GetTaxSetting(), 102);
    ASSERT_EQ(second->GetDirectAccrueHourKinds()->GetSize(), 1);
    EXPECT_EQ(rtl::As<TTaxVFTHourKind>(second->GetDirectAccrueHourKinds()->GetElement(0))->GetName(), "Overwerk");
}

// In the expected entries each rule becomes a node named after the rule with its fields beneath
// it, and flags are written as "True" or "False". vatPercentage is written as AccrueType 1, and a
// rule left at the default type as 0.
TEST(VFTSettings, TreeVFTWithTheRulesInNameOrder)
{
    Owned<TTaxVFTSettings> settings(new TTaxVFTSettings());
    settings->SetIsOvertimeAccrued(true);
    settings->SetIsTravelAccrued(true);
    Owned<TTaxVFTSettings> read;
    TStore store;
    store.Write("VFT", settings.Get());
    read.Reset(rtl::As<TTaxVFTSettings>(store.Read("VFT")));
    ASSERT_TRUE(read);
    TTaxVFTReservationSettings* payment = NewRule("VFTPayment");
    payment->SetAccrueValue(25);
    payment->SetAccrueDivision(5);
    payment->SetIsPayedOff(true);
    read->GetReservations()->Add(payment);
    TTaxVFTReservationSettings* rule = NewRule("Default");
    rule->SetAccrueType(vatPercentage);
    rule->SetAccrueValue(8.5);
    rule->SetIsMaximized(true);
    rule->SetMaxHours(7.6);
    rule->SetMaxNegHours(VFTUnlimitedNegativeHours);
    read->GetReservations()->Add(rule);
    Owned<TkelExpressionTree> tree(read->CreateExpressionTree());
    EXPECT_EQ(tree->GetName(), "VFT");
    EXPECT_EQ(recordtest::Entries(tree.Get()),
              (Rows{"Default", "Default.AccrueDivision=0", "Default.AccrueType=1", "Default.AccrueValue=8.5",
                    "Default.IsMaximized=True", "Default.IsPayedOff=False", "Default.MaxHours=7.6",
                    "Default.MaxNegHours=2147483647", "IsExtraWorkedAccrued=False", "IsOvertimeAccrued=True",
                    "IsSurchargeAccrued=False", "IsTravelAccrued=True", "VFTPayment", "VFTPayment.AccrueDivision=5",
                    "VFTPayment.AccrueType=0", "VFTPayment.AccrueValue=25", "VFTPayment.IsMaximized=False",
                    "VFTPayment.IsPayedOff=True", "VFTPayment.MaxHours=0", "VFTPayment.MaxNegHours=0"}));
    // Settings never read have no rules and still make their tree.
    Owned<TkelExpressionTree> plain(settings->CreateExpressionTree());
    // Settings that were never read give only the four accrued flags: extra worked, overtime,
    // surcharge and travel.
    EXPECT_EQ(recordtest::Entries(plain.Get()).size(), 4u);
}

// ---------------------------------------------------------------- settlements

TEST(Settlements, WhatEachPays)
{
    // Function 41 carries 12 and function 42 carries 30. The supplements are 2 as an amount for
    // everyone, 10% on function 41, 5 on function 42 and 7 on project 800.
    Owned<TTestTaxEmployee> employee(new TTestTaxEmployee());
    rtl::ItemRef<TEmployeeFunction> function(NewFunction(41, 12, NewDate(2020, 1, 1)));
    rtl::ItemRef<TEmployeeFunction> other(NewFunction(42, 30, NewDate(2021, 1, 1)));
    employee->Add(NewSupplement(stAmount, 2));
    TEmployeeSupplement* ownFunction = employee->Add(NewSupplement(stPercentage, 10));
    ownFunction->SetIsAppliedToFunction(true);
    ownFunction->SetEmployeeFunction(function.Get());
    TEmployeeSupplement* otherFunction = employee->Add(NewSupplement(stAmount, 5));
    otherFunction->SetIsAppliedToFunction(true);
    otherFunction->SetEmployeeFunction(other.Get());
    TEmployeeSupplement* project = employee->Add(NewSupplement(stAmount, 7));
    project->SetIsAppliedToProject(true);
    project->SetProject(800);

    struct TCase {
        const char* Name;
        TEmployeeSettlement* Settlement;
        bool Function;
        bool Complete;
        bool Supplements;
        double Value;
    };
    // With settled value 8 and function 41, vacation with supplements pays (12 + 2 + 10% of 12) *
    // 8 = 121.6; the supplements of function 42 and project 800 are not added. Without a function
    // it pays only 2 * 8 = 16. Holiday allowance and end-of-year payment pay the settled 8, or -1
    // when completely settled.
    const TCase cases[] = {
        {"vacation with supplements", new TVacationFreeTimeSettlement(), true, false, true, (12 + 2 + 1.2) * 8},
        {"vacation without supplements", new TVacationFreeTimeSettlement(), true, false, false, 12 * 8},
        {"vacation, complete, is still hours", new TVacationFreeTimeSettlement(), true, true, false, 12 * 8},
        {"vacation without function", new TVacationFreeTimeSettlement(), false, false, true, 2 * 8},
        {"holiday allowance", new THolidayAllowanceSettlement(), true, false, false, 8},
        {"holiday allowance, complete", new THolidayAllowanceSettlement(), true, true, false, -1},
        {"end-of-year payment", new TEndYearsPaymentSettlement(), false, false, false, 8},
        {"end-of-year payment, complete", new TEndYearsPaymentSettlement(), false, true, false, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The ItemRef takes over the settlement created in the table.
        rtl::ItemRef<TEmployeeSettlement> settlement(c.Settlement);
        settlement->SetSettledValue(8);
        settlement->SetIsCompleteSettled(c.Complete);
        if (c.Function)
            settlement->SetEmployeeFunction(function.Get());
        // Only the vacation settlement has the supplements flag, so the cast skips the other
        // kinds.
        if (auto* vacation = dynamic_cast<TVacationFreeTimeSettlement*>(c.Settlement))
            vacation->SetHasSupplementsIncluded(c.Supplements);
        EXPECT_DOUBLE_EQ(settlement->GetSettlementValue(employee.Get()), c.Value);
        // IsEqual of a settlement with itself is expected to give false.
        EXPECT_FALSE(settlement->IsEqual(settlement.Get()));
    }
}

// GetSettlementValue of a vacation settlement throws EInvalidCast both for an object that is not a
// tax employee and for null.
TEST(Settlements, VacationNeedsATaxEmployee)
{
    rtl::ItemRef<TVacationFreeTimeSettlement> settlement(new TVacationFreeTimeSettlement());
    Owned<rtl::TObject> plain(new rtl::TObject());
    EXPECT_THROW(settlement->GetSettlementValue(plain.Get()), rtl::EInvalidCast);
    EXPECT_THROW(settlement->GetSettlementValue(nullptr), rtl::EInvalidCast);
}

// The period and the function go by relation; unset ones are written as none
// and read back as none.
TEST(Settlements, RoundTripWithAndWithoutRelations)
{
    // Run with and without a period and a function, so that both the related and the unrelated
    // case are written and read back.
    for (bool related : {true, false}) {
        SCOPED_TRACE(related);
        rtl::ItemRef<TVacationFreeTimeSettlement> settlement(new TVacationFreeTimeSettlement());
        settlement->SetID(-1);
        settlement->SetEmployee(102);
        settlement->SetSettledValue(8);
        settlement->SetHasSupplementsIncluded(true);
        if (related) {
            settlement->SetPeriod(NewMonth(5));
            settlement->SetEmployeeFunction(NewFunction(41, 12));
        }
        TStore store;
        store.Write("Settlement", settlement.Get());
        Owned<TVacationFreeTimeSettlement> read(rtl::As<TVacationFreeTimeSettlement>(store.Read("Settlement")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetEmployee(), 102);
        EXPECT_EQ(read->GetSettledValue(), 8);
        EXPECT_TRUE(read->GetHasSupplementsIncluded());
        ASSERT_EQ(read->GetPeriod() != nullptr, related);
        ASSERT_EQ(read->GetEmployeeFunction() != nullptr, related);
        if (related) {
            // The IDs 105 and 41 are the ones NewMonth(5) and NewFunction(41, 12) gave, read back
            // through the relations.
            EXPECT_EQ(read->GetPeriod()->GetID(), 105);
            EXPECT_EQ(read->GetEmployeeFunction()->GetID(), 41);
        }
    }
}

}  // namespace
