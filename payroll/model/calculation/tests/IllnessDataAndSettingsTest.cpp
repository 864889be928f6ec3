// Illness data of a wage period and the illness settings: the trees
// "EmployeeIllnessData" and "Illness", illness hour kinds, the relational round
// trip, and the readers made with these classes over a seeded database.
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "un_EmployeeIllnessData.h"
#include "un_HourKind.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_SettingsReaders.h"
#include "un_TaxIllnessSettings.h"
#include "CalculationTestSupport.h"
#include "RecordTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calculationtest;

namespace {

using Rows = std::vector<std::string>;

// This is a short local name for NewHourKind from the shared test support.
THourKind* NewKind(int32_t Id, const std::string& Name)
{
    return NewHourKind(Id, Name);
}

// Builds an illness hour-kind setting of tax setting 101 for Kind. Kind may be null, which leaves
// the setting without a name.
TTaxIllnessSettingsHourKind* IllnessKind(int32_t Id, THourKind* Kind)
{
    auto* setting = new TTaxIllnessSettingsHourKind();
    setting->SetID(Id);
    setting->SetTaxSetting(101);
    setting->SetTaxSettingType(tstIllness);
    setting->SetHourKind(Kind);
    return setting;
}

// ---------------------------------------------------------------- illness data

// Illness data of May 2026 (wage period 5) from Start.
TEmployeeIllnessData* IllnessOfMay(TkelDate* Start)
{
    // The ID and the employee are both 101, matching the seeded relation in the reader test.
    auto* data = new TEmployeeIllnessData();
    data->SetID(101);
    data->SetEmployee(101);
    // The period has ID 5 and starts 2026-05-01, the date the illness days are counted up to.
    data->SetPeriod(recordtest::NewMonth(5, 5));
    data->SetStartDate(Start);
    return data;
}

TEST(EmployeeIllnessData, IllnessDaysCountUpToThePeriodStart)
{
    struct TCase {
        // Month -1 passes 0001-01-01, the date an empty column reads as. It must count like no
        // date at all.
        int32_t Month, Day;  // month 0: no start date; -1: the null date
        const char* Expected;
    } const cases[] = {
        {4, 1, "31"},   // April 1 to May 1, both included
        {5, 1, "1"},    // the period's first day
        {5, 2, "0"},    // after the period starts
        {6, 15, "0"},
        {0, 0, "0"},  // no start date
        {-1, 0, "0"},  // the null date, as an empty column reads
    };
    // Each case builds its own data, so the ID and employee 101 never clash.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Month) + "-" + std::to_string(c.Day));
        rtl::ItemRef<TEmployeeIllnessData> data(
            IllnessOfMay(c.Month > 0 ? recordtest::Date(2026, c.Month, c.Day)
                                     : c.Month < 0 ? recordtest::Date(1, 1, 1) : nullptr));
        Owned<TkelExpressionTree> tree(data->CreateExpressionTree());
        EXPECT_EQ(tree->GetName(), "EmployeeIllnessData");
        EXPECT_EQ(recordtest::Entries(tree.Get()), (Rows{std::string("IllnessDays=") + c.Expected}));
    }
    // Without a period there is nothing to count to.
    rtl::ItemRef<TEmployeeIllnessData> loose(new TEmployeeIllnessData());
    loose->SetStartDate(recordtest::Date(2026, 4, 1));
    // Without a period, the tree cannot be built and EMissingWagePeriod is thrown. The Owned
    // wrapper would free a tree if one came back.
    EXPECT_THROW(Owned<TkelExpressionTree>(loose->CreateExpressionTree()), EMissingWagePeriod);
}

TEST(EmployeeIllnessData, OrderedByEmployeeAndRoundTrips)
{
    rtl::ItemRef<TEmployeeIllnessData> data(IllnessOfMay(recordtest::Date(2026, 4, 20)));
    data->SetEndDate(recordtest::Date(2026, 5, 12));
    data->SetIllnessDays(3);
    rtl::ItemRef<TEmployeeIllnessData> other(IllnessOfMay(recordtest::Date(2026, 1, 1)));
    other->SetEmployee(102);
    // Employee 101 sorts before 102 even though the other starts earlier.
    EXPECT_EQ(data->CompareTo(other.Get()), cmpSmaller);
    rtl::ItemRef<TkelIntegerItem> stranger(new TkelIntegerItem());
    // Comparing with an item of another class throws EInvalidCast, with the text below.
    try {
        data->CompareTo(stranger.Get());
        ADD_FAILURE();
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TEmployeeIllnessData expected.");
    }

    TStore store;
    store.Write("Illness", data.Get());
    // The reader hands over this object, and the test owns it from here.
    Owned<TEmployeeIllnessData> read(rtl::As<TEmployeeIllnessData>(store.Read("Illness")));
    ASSERT_TRUE(read) << store.log->Problems;
    EXPECT_EQ(read->GetEmployee(), 101);
    // The stored 3 comes back unchanged, but the tree below does not use it.
    EXPECT_EQ(read->GetIllnessDays(), 3);
    EXPECT_EQ(DateText(read->GetStartDate()), "2026-04-20");
    EXPECT_EQ(DateText(read->GetEndDate()), "2026-05-12");
    ASSERT_NE(read->GetPeriod(), nullptr);
    EXPECT_EQ(read->GetPeriod()->GetID(), 5);
    // The tree counts from the start 2026-04-20 to the period start 2026-05-01, both included: 11
    // April days plus May 1 give 12, not the stored 3.
    EXPECT_EQ(recordtest::Text(Owned<TkelExpressionTree>(read->CreateExpressionTree()).Get(), "IllnessDays"), "12");
}

// ---------------------------------------------------------------- illness settings

TEST(TaxIllnessSettings, TheTreeIllnessNamesTheSubstituteFlagIsSubstitutePayed)
{
    Owned<TTaxIllnessSettings> settings(new TTaxIllnessSettings());
    settings->SetID(101);
    settings->SetTaxPayment(true);
    settings->SetIsOrganDonor(true);
    settings->SetFullSupplementServiceYears(2.5);
    settings->SetIsPayedToSubstitute(true);
    settings->SetIncapacitatedYears(5);
    settings->SetPayableCondition(ipFixedPercentage);
    settings->SetPayedPercentage(70.25);
    settings->SetReductPaymentYears(1);
    settings->SetIncPercentageServiceYears(0.5);
    settings->SetQualifyingDays(2);
    settings->SetQualifyingHours(7.5);
    settings->SetQualifyingHoursServiceYears(3);
    settings->SetQualifyingIllness(4);
    // An empty kinds set keeps the tree to plain values.
    settings->SetIllnessHourKinds(rtl::New<TkelNameOrderedSet>());
    Owned<TkelExpressionTree> tree(settings->CreateExpressionTree());
    EXPECT_EQ(tree->GetName(), "Illness");
    // Every value but ID and the hour kinds (the tree keeps its children by name).
    EXPECT_EQ(recordtest::Entries(tree.Get()),
              (Rows{"ApplyQualifyingDays=False", "FullSupplementServiceYears=2.5", "HasIncapacitatedAllowance=False",
                    "IncPercentageServiceYears=0.5", "IncapacitatedYears=5", "IsFullSupplement=False",
                    "IsOrganDonor=True", "IsPregnancyPayed=False", "IsSubstitutePayed=True",
                    "PayableCondition=3", "PayedPercentage=70.25", "QualifyingDays=2", "QualifyingHours=7.5",
                    "QualifyingHoursServiceYears=3", "QualifyingIllness=4", "ReductPaymentYears=1",
                    "TaxPayment=True", "WasIncapacitated=False"}));
}

// Illness hour kinds are matched by the hour kind's name.
TEST(TaxIllnessSettings, IllnessHourKindsByName)
{
    Owned<TTaxIllnessSettings> settings(new TTaxIllnessSettings());
    rtl::ItemRef<THourKind> ill(NewKind(7, "Ziek"));
    // With no kinds set, the answer is false rather than a crash.
    EXPECT_FALSE(settings->IsIllnessHourKind(ill.Get()));  // no kinds yet
    auto* kinds = rtl::New<TkelNameOrderedSet>();
    kinds->Add(IllnessKind(1, NewKind(70, "Ziek")));
    kinds->Add(IllnessKind(2, NewKind(71, "Ongeval")));
    settings->SetIllnessHourKinds(kinds);
    rtl::ItemRef<THourKind> work(NewKind(1, "Werk"));
    rtl::ItemRef<THourKind> unnamed(NewKind(2, ""));
    // The match is by name: kind 7 "Ziek" matches the setting's kind 70 "Ziek".
    EXPECT_TRUE(settings->IsIllnessHourKind(ill.Get()));  // another object of the same name
    EXPECT_FALSE(settings->IsIllnessHourKind(work.Get()));
    EXPECT_FALSE(settings->IsIllnessHourKind(nullptr));
    // A setting without an hour kind matches no kind, not even an unnamed one.
    kinds->Add(IllnessKind(3, nullptr));
    EXPECT_FALSE(settings->IsIllnessHourKind(unnamed.Get()));
}

TEST(TaxIllnessSettings, RoundTripWithTheHourKinds)
{
    Owned<TTaxIllnessSettings> settings(new TTaxIllnessSettings());
    settings->SetID(101);
    settings->SetWasIncapacitated(true);
    settings->SetPayableCondition(ipPayWithinRiskPeriod);
    settings->SetQualifyingHours(7.5);
    auto* kinds = rtl::New<TkelNameOrderedSet>();
    kinds->Add(IllnessKind(1, NewKind(70, "Ziek")));
    kinds->Add(IllnessKind(2, NewKind(71, "Ongeval")));
    settings->SetIllnessHourKinds(kinds);
    // It is declared before the store, so it outlives the reader that knows it by address.
    Owned<TTaxIllnessSettings> read;  // outlives the reader, which knows it by address
    TStore store;
    store.Write("Illness", settings.Get());
    read.Reset(rtl::As<TTaxIllnessSettings>(store.Read("Illness")));
    ASSERT_TRUE(read) << store.log->Problems;
    EXPECT_EQ(read->GetID(), 101);
    EXPECT_TRUE(read->GetWasIncapacitated());
    EXPECT_EQ(read->GetPayableCondition(), ipPayWithinRiskPeriod);
    EXPECT_EQ(read->GetQualifyingHours(), 7.5);
    ASSERT_NE(read->GetIllnessHourKinds(), nullptr);
    // Both kinds survive the round trip, which includes writing through the relation and reading
    // back.
    ASSERT_EQ(read->GetIllnessHourKinds()->GetSize(), 2);
    rtl::ItemRef<THourKind> accident(NewKind(9, "Ongeval"));
    // Kind 9 "Ongeval" matches by name alone, so the restored kinds keep their names.
    EXPECT_TRUE(read->IsIllnessHourKind(accident.Get()));
    // The elements come back as TTaxIllnessSettingsHourKind, not as the plain hour-kind setting
    // class.
    EXPECT_TRUE(rtl::Is<TTaxIllnessSettingsHourKind>(read->GetIllnessHourKinds()->GetElement(0)));
}

// The illness readers made with these classes: the seeded rows come back as
// objects. The hour-kind settings come without their hour kinds (no reader
// supplies them), so the name-ordered set keeps one of them.
TEST(IllnessReaders, SeededRowsComeBackAsObjects)
{
    TPayrollTestDatabase database;
    // Settings row 101 is seeded with three hour-kind rows, wage period 5 of May 2026, relation
    // 101, and one illness row from 2026-04-20 to 2026-05-12.
    database.RunSql(
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_AAW_WAO, WE_ARBEIDSONGESCHIKT, WE_ORGAANDONOR, "
        "  WE_WACHTDAGEN_INHOUDEN, WN_ZIEK_3E_DAG_100PROC, WE_SUPPLEMENT_SERVICE_YEARS, WE_OPROEPKRACHT_ZIEKGELD, "
        "  WE_ZWANGER_TOCH_BETALEN, WE_ZIEKENGELD_PERCENTAGE, WE_KODE_ZIEKENGELD_WERKNEMER, WE_INCAPACITATED_YEARS, "
        "  WE_INC_PERC_SERVICE_YEARS, WE_QUALIFYING_DAYS, WE_QUALIFYING_HOURS, WE_QUALIFYING_ILLNESS, "
        "  WE_QHOURS_SERVICE_YEARS) values (101, 'T', 'F', 'T', 'T', 'F', 5, 'T', 'F', 70, 3, 2, 10, 2, 7.5, 4, 6);"
        "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (1, 101, 1, 10, 11);"
        "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (2, 101, 1, 12, 13);"
        "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (3, 101, 0, 20, 21);"
        "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND) "
        "  values (5, 5, 'Mei', '05/01/2026', '05/31/2026');"
        "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID) values (101, 13);"
        "insert into TBL_ZIEKTEGEVAL values (1, 101, '04/20/2026', '05/12/2026', null);");
    // Declared before the reader so that it outlives it, since the reader knows it by address.
    Owned<TTaxIllnessSettings> settings;  // outlive the reader, which knows them by address
    Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    // Every reader's rows go into one name-ordered set. The dataset reader then builds objects by
    // name, such as "TaxIllnessSettings101".
    sets->Add(TTaxIllnessSettingsDataReader(TTaxIllnessSettings::StaticClass()).Read("101"));
    sets->Add(TTaxIllnessSettingsHourKindDataReader(TTaxIllnessSettingsHourKind::StaticClass()).Read("101"));
    sets->Add(TWagePeriodDataReader().Read(""));
    // ID 5, number 5, from May 1 to 31, the same as the seeded wage period row.
    const TReaderPeriod may{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};
    sets->Add(TEmployeeIllnessDataDataReader(TEmployeeIllnessData::StaticClass()).ReadPeriod(may, "101"));
    Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));

    settings.Reset(rtl::As<TTaxIllnessSettings>(reader->ReadObject("TaxIllnessSettings101")));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->GetID(), 101);
    EXPECT_TRUE(settings->GetTaxPayment());
    // It is read from the same column as TaxPayment, so both are true.
    EXPECT_TRUE(settings->GetHasIncapacitatedAllowance());  // the same column
    EXPECT_TRUE(settings->GetIsOrganDonor());
    EXPECT_TRUE(settings->GetIsPayedToSubstitute());
    // The seeded code 3 reads as ipFixedPercentage, matching the 3 the tree shows for that value.
    EXPECT_EQ(settings->GetPayableCondition(), ipFixedPercentage);
    EXPECT_EQ(settings->GetPayedPercentage(), 70);
    EXPECT_EQ(settings->GetReductPaymentYears(), 1);
    EXPECT_EQ(settings->GetQualifyingHours(), 7.5);
    // This comes from WE_QHOURS_SERVICE_YEARS, seeded as 6.
    EXPECT_EQ(settings->GetQualifyingHoursServiceYears(), 6);
    ASSERT_NE(settings->GetIllnessHourKinds(), nullptr);
    // Neither seeded hour-kind row of this reader has its kind, so both carry the empty name and
    // the name-ordered set keeps one.
    ASSERT_EQ(settings->GetIllnessHourKinds()->GetSize(), 1);
    auto* kind = rtl::As<TTaxIllnessSettingsHourKind>(settings->GetIllnessHourKinds()->GetElement(0));
    EXPECT_EQ(kind->GetTaxSetting(), 101);
    EXPECT_EQ(kind->GetHourKind(), nullptr);
    Owned<TkelExpressionTree> tree(settings->CreateExpressionTree());
    // The value read from the database shows under the tree's name IsSubstitutePayed.
    EXPECT_EQ(recordtest::Text(tree.Get(), "IsSubstitutePayed"), "True");

    Owned<TEmployeeIllnessData> illness(rtl::As<TEmployeeIllnessData>(reader->ReadObject("IllnessData101")));
    ASSERT_TRUE(illness);
    EXPECT_EQ(illness->GetEmployee(), 101);
    EXPECT_EQ(DateText(illness->GetStartDate()), "2026-04-20");
    EXPECT_EQ(DateText(illness->GetEndDate()), "2026-05-12");
    ASSERT_NE(illness->GetPeriod(), nullptr);
    EXPECT_EQ(illness->GetPeriod()->GetNr(), 5);
    Owned<TkelExpressionTree> days(illness->CreateExpressionTree());
    // As in the round trip, the days run from 2026-04-20 to the start of period 5 on 2026-05-01,
    // giving 12. The period comes from the wage period reader.
    EXPECT_EQ(recordtest::Text(days.Get(), "IllnessDays"), "12");
}

}  // namespace
