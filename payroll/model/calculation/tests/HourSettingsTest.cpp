// Hour settings and hour-kind settings: the tree "Hours", the stored names of
// the relational form, hour-kind settings with and without their kinds, and
// the settings readers made with these classes over a seeded database.
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "un_HourKind.h"
#include "un_HourSettings.h"
#include "un_SettingsReaders.h"
#include "CalculationTestSupport.h"
#include "RecordTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calculationtest;

namespace {

using Rows = std::vector<std::string>;

THourKind* NewKind(int32_t Id, const std::string& Name)
{
    return NewHourKind(Id, Name);
}

TEST(HourSettings, TreeHoursWithFlagsAndPause)
{
    Owned<TTaxHourSettings> settings(new TTaxHourSettings());
    settings->SetIsOvertimeWOSupplements(true);
    settings->SetIsHourSurchargeWOSupplements(true);
    settings->SetMaxNightshiftPause(30.5);
    Owned<TkelExpressionTree> tree(settings->CreateExpressionTree());
    EXPECT_EQ(tree->GetName(), "Hours");
    EXPECT_EQ(recordtest::Entries(tree.Get()),
              (Rows{"IsHourSurchargeWOSupplements=True", "IsOvertimeSurchargeWOSupplements=False",
                    "IsOvertimeWOSupplements=True", "MaxNightshiftPause=30.5"}));
}

// The four values go under their stored names (not the published ones) and
// come back equal, each flag on its own.
TEST(HourSettings, RoundTripUnderTheStoredNames)
{
    struct TCase {
        bool Overtime, OvertimeSurcharge, HourSurcharge;
        double Pause;
    };
    const TCase cases[] = {{true, false, false, 30}, {false, true, false, 0.5}, {false, false, true, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pause);
        Owned<TTaxHourSettings> settings(new TTaxHourSettings());
        settings->SetIsOvertimeWOSupplements(c.Overtime);
        settings->SetIsOvertimeSurchargeWOSupplements(c.OvertimeSurcharge);
        settings->SetIsHourSurchargeWOSupplements(c.HourSurcharge);
        settings->SetMaxNightshiftPause(c.Pause);
        // The dataset reader knows what it read by address: a settings object,
        // which is no item, outlives it.
        Owned<TTaxHourSettings> read;
        TStore store;
        store.Write("Hours", settings.Get());
        db::TDataSet* data = store.DataSet("TTaxHourSettings");
        ASSERT_TRUE(data);
        for (const char* stored : {"IsOvertimeWO", "IsOvertimeSurchargeWO", "IsHourSurchargeWO", "MaxNightshiftPause"})
            EXPECT_NE(data->FindField(stored), nullptr) << stored;
        EXPECT_EQ(data->FindField("IsOvertimeWOSupplements"), nullptr);
        read.Reset(rtl::As<TTaxHourSettings>(store.Read("Hours")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetIsOvertimeWOSupplements(), c.Overtime);
        EXPECT_EQ(read->GetIsOvertimeSurchargeWOSupplements(), c.OvertimeSurcharge);
        EXPECT_EQ(read->GetIsHourSurchargeWOSupplements(), c.HourSurcharge);
        EXPECT_EQ(read->GetMaxNightshiftPause(), c.Pause);
        EXPECT_EQ(store.log->Problems, "");
    }
}

TEST(TaxSettingsHourKinds, NamedAfterTheirHourKind)
{
    rtl::ItemRef<TTaxSettingsHourKind> setting(new TTaxSettingsHourKind());
    EXPECT_EQ(setting->GetName(), "");
    setting->SetHourKind(NewKind(7, "Ziek"));
    EXPECT_EQ(setting->GetName(), "Ziek");
    rtl::ItemRef<TTaxSettingsHourKind> other(new TTaxSettingsHourKind());
    other->SetHourKind(NewKind(8, "Verlof"));
    EXPECT_EQ(setting->CompareTo(other.Get()), cmpGreater);

    // Settings without kinds share the empty name: a name-ordered set keeps one.
    Owned<TkelNameOrderedSet> set(rtl::New<TkelNameOrderedSet>());
    EXPECT_TRUE(set->Add(new TTaxSettingsHourKind()));
    rtl::ItemRef<TTaxSettingsHourKind> second(new TTaxSettingsHourKind());
    EXPECT_FALSE(set->Add(second.Get()));
    EXPECT_TRUE(set->Add(setting.Get()));
    EXPECT_EQ(set->GetSize(), 2);
}

// Kinds written go by relation and come back; an unset kind is written as
// none and read back as none.
TEST(TaxSettingsHourKinds, RoundTripWithAndWithoutKinds)
{
    struct TCase {
        bool Kind, Conversion;
    };
    for (const TCase c : {TCase{true, true}, TCase{true, false}, TCase{false, false}}) {
        SCOPED_TRACE(std::to_string(c.Kind) + std::to_string(c.Conversion));
        rtl::ItemRef<TTaxSettingsHourKind> setting(new TTaxSettingsHourKind());
        setting->SetID(4);
        setting->SetTaxSetting(103);
        setting->SetTaxSettingType(tstIllness);
        if (c.Kind)
            setting->SetHourKind(NewKind(40, "Ziek"));
        if (c.Conversion)
            setting->SetConversionHourKind(NewKind(41, "Ziek 70%"));
        TStore store;
        store.Write("Setting", setting.Get());
        Owned<TTaxSettingsHourKind> read(rtl::As<TTaxSettingsHourKind>(store.Read("Setting")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetID(), 4);
        EXPECT_EQ(read->GetTaxSetting(), 103);
        EXPECT_EQ(read->GetTaxSettingType(), tstVacationFreeTime);  // not stored
        ASSERT_EQ(read->GetHourKind() != nullptr, c.Kind);
        ASSERT_EQ(read->GetConversionHourKind() != nullptr, c.Conversion);
        EXPECT_EQ(read->GetName(), c.Kind ? "Ziek" : "");
        if (c.Kind) {
            EXPECT_EQ(read->GetHourKind()->GetID(), 40);
        }
        if (c.Conversion) {
            EXPECT_EQ(read->GetConversionHourKind()->GetID(), 41);
        }
    }
}

// The hour-settings reader and the hour-kind readers made with these classes:
// the seeded rows come back as objects. No reader supplies hour kinds, so the
// hour-kind settings come without their kinds.
TEST(HourSettingsReaders, SeededRowsComeBackAsObjects)
{
    TPayrollTestDatabase database;
    database.RunSql(
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_OVERUREN100_BASISUURLOON, "
        "  WE_OVERURENTOESLAG_BASISUURLOON, WE_TOESLAGTOESLAG_BASISUURLOON) values (101, 'T', 'F', 'T');"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_OVERUREN100_BASISUURLOON, "
        "  WE_OVERURENTOESLAG_BASISUURLOON, WE_TOESLAGTOESLAG_BASISUURLOON) values (102, 'F', 'T', 'F');"
        "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (1, 101, 1, 10, 11);"
        "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (2, 101, 0, 20, 21);");
    // The settings objects (no items) outlive the reader, which knows them by
    // address.
    Owned<TTaxHourSettings> first;
    Owned<TTaxHourSettings> second;
    Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    sets->Add(TTaxHourSettingsDataReader(TTaxHourSettings::StaticClass()).Read("101,102"));
    sets->Add(TTaxVFTSettingsHourKindDataReader(TTaxSettingsHourKind::StaticClass()).Read("101"));
    Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));

    first.Reset(rtl::As<TTaxHourSettings>(reader->ReadObject("TaxHourSettings101")));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->GetIsOvertimeWOSupplements());
    EXPECT_FALSE(first->GetIsOvertimeSurchargeWOSupplements());
    EXPECT_TRUE(first->GetIsHourSurchargeWOSupplements());
    EXPECT_EQ(first->GetMaxNightshiftPause(), 0.5);
    second.Reset(rtl::As<TTaxHourSettings>(reader->ReadObject("TaxHourSettings102")));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->GetIsOvertimeWOSupplements());
    EXPECT_TRUE(second->GetIsOvertimeSurchargeWOSupplements());

    Owned<TTaxSettingsHourKind> kind(rtl::As<TTaxSettingsHourKind>(reader->ReadObject("TaxSettingHours2")));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->GetID(), 2);
    EXPECT_EQ(kind->GetTaxSetting(), 101);
    EXPECT_EQ(kind->GetHourKind(), nullptr);
    EXPECT_EQ(kind->GetConversionHourKind(), nullptr);
    EXPECT_EQ(kind->GetName(), "");
}

}  // namespace
