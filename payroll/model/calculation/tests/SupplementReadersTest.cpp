// Supplements and settings against a payroll database (SQL dialect 1): the
// collective agreement's amounts of the experience-years and jubilee
// supplements (rows at the caps, open and closed rows, the cache), and the
// settings and settlement readers made with the model classes, whose seeded
// rows come back as objects.
#include "ClassBuilder.h"
#include "DateUtils.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_EmployeeData.h"
#include "un_EmployeeSettlements.h"
#include "un_ExperienceYearsSupplement.h"
#include "un_JubilateSupplement.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_SettingsReaders.h"
#include "un_TaxVacationReservationSettings.h"
#include "CalculationTestSupport.h"
#include "HourlyWageTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calculationtest;
using namespace hourlywagetest;

namespace {

using Rows = std::vector<std::string>;

// Wage group 7 has experience amounts for 5 years (a row closed at the end
// of 2025 and its successor from 2026) and for 11 years (open); group 9 a row
// closed after May 2026 and one closed before it. Jubilee amounts of group 7
// for 10 years (open by the undefined date), 15 (open by null) and 12
// (closed before May 2026).
class SupplementTables : public ::testing::Test {
protected:
    SupplementTables()
    {
        FDatabase.RunSql(
            "insert into TBL_CAO_TOESLAG_FUNKTIEJAREN (FT_ID, FT_LOONGROEP, FT_AANTAL_FUNCTIEJAREN, FT_BEDRAG, "
            "  DATE_FROM, DATE_TO) values (1, 7, 5, 20, '01/01/2020', '12/31/2025');"
            "insert into TBL_CAO_TOESLAG_FUNKTIEJAREN (FT_ID, FT_LOONGROEP, FT_AANTAL_FUNCTIEJAREN, FT_BEDRAG, "
            "  DATE_FROM) values (2, 7, 5, 22, '01/01/2026');"
            "insert into TBL_CAO_TOESLAG_FUNKTIEJAREN (FT_ID, FT_LOONGROEP, FT_AANTAL_FUNCTIEJAREN, FT_BEDRAG, "
            "  DATE_FROM) values (3, 7, 11, 45.5, '01/01/2020');"
            "insert into TBL_CAO_TOESLAG_FUNKTIEJAREN (FT_ID, FT_LOONGROEP, FT_AANTAL_FUNCTIEJAREN, FT_BEDRAG, "
            "  DATE_FROM, DATE_TO) values (4, 9, 3, 12, '01/01/2020', '05/31/2026');"
            "insert into TBL_CAO_TOESLAG_FUNKTIEJAREN (FT_ID, FT_LOONGROEP, FT_AANTAL_FUNCTIEJAREN, FT_BEDRAG, "
            "  DATE_FROM, DATE_TO) values (5, 9, 4, 13, '01/01/2020', '05/30/2026');"
            "insert into TBL_CAO_TOESLAG_FUNKTIEJAREN (FT_ID, FT_LOONGROEP, FT_AANTAL_FUNCTIEJAREN, FT_BEDRAG, "
            "  DATE_FROM) values (6, 9, 6, 14, '06/01/2026');"
            "insert into TBL_CAO_TOESLAG_OUDE_TOESLAG (OT_ID, OT_LOONGROEP, OT_DIENSTJAREN, OT_BEDRAG, DATE_FROM, "
            "  DATE_TO) values (1, 7, 10, 50, '01/01/2020', '12/30/1899');"
            "insert into TBL_CAO_TOESLAG_OUDE_TOESLAG (OT_ID, OT_LOONGROEP, OT_DIENSTJAREN, OT_BEDRAG, DATE_FROM) "
            "  values (2, 7, 15, 80, '01/01/2020');"
            "insert into TBL_CAO_TOESLAG_OUDE_TOESLAG (OT_ID, OT_LOONGROEP, OT_DIENSTJAREN, OT_BEDRAG, DATE_FROM, "
            "  DATE_TO) values (3, 7, 12, 60, '01/01/2020', '12/31/2025');");
        FEmployee->Period.Reset(NewMonth(5));
    }

    // An experience-years supplement of a function of Group that started
    // with the month being calculated, with Years stored experience years.
    TExperienceYearsSupplement* NewExperience(int32_t Group, float Years)
    {
        auto* supplement = new TExperienceYearsSupplement();
        TEmployeeFunction* function = NewFunction(41, 10, NewDate(2026, 5, 1), Group);
        function->SetExpYears(Years);
        supplement->SetEmployeeFunction(function);
        return supplement;
    }

    TPayrollTestDatabase FDatabase;
    Owned<TTestTaxEmployee> FEmployee{new TTestTaxEmployee()};
};

TEST_F(SupplementTables, ExperienceYearsAmounts)
{
    FEmployee->Employee.Reset(NewEmployee(101, NewDate(1970, 1, 1)));
    struct TCase {
        const char* Name;
        int32_t Group;
        float Years;
        double Amount;
    };
    const TCase cases[] = {
        {"the row of 2026, not the closed one", 7, 5, 22},
        {"the fraction of the stored years dropped", 7, 5.9f, 22},
        {"11 years", 7, 11, 45.5},
        {"above 11: the row for 11", 7, 14, 45.5},
        {"no row", 7, 10, 0},
        {"closed on the period's last day", 9, 3, 12},
        {"closed the day before", 9, 4, 0},
        {"not yet begun", 9, 6, 0},
        {"another wage group", 8, 5, 0},
        {"no wage group", 0, 5, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::ItemRef<TExperienceYearsSupplement> supplement(NewExperience(c.Group, c.Years));
        EXPECT_DOUBLE_EQ(supplement->Calculate(FEmployee.Get(), 99), c.Amount);
        EXPECT_DOUBLE_EQ(supplement->GetCachedValue(), c.Amount);
    }
}

// The experience years start at the 22nd birthday: an employee of 20 at the
// function's start has 2 years less.
TEST_F(SupplementTables, ExperienceCountsFromThe22ndBirthday)
{
    rtl::ItemRef<TExperienceYearsSupplement> supplement(new TExperienceYearsSupplement());
    supplement->SetEmployeeFunction(NewFunction(41, 10, NewDate(2019, 5, 1), 7));
    FEmployee->Employee.Reset(NewEmployee(101, NewDate(1980, 1, 1)));
    EXPECT_DOUBLE_EQ(supplement->Calculate(FEmployee.Get(), 10), 0);  // 7 years: no row
    rtl::ItemRef<TExperienceYearsSupplement> young(new TExperienceYearsSupplement());
    young->SetEmployeeFunction(NewFunction(41, 10, NewDate(2019, 5, 1), 7));
    FEmployee->Employee.Reset(NewEmployee(102, NewDate(1999, 5, 1)));
    EXPECT_DOUBLE_EQ(young->Calculate(FEmployee.Get(), 10), 22);  // from 1 May 2021: 5 years
}

// A second Calculate with the same key runs no query (the rows are gone and
// the amount stays); another period, employee or wage group asks again.
TEST_F(SupplementTables, ACacheHitRunsNoQuery)
{
    FEmployee->Employee.Reset(NewEmployee(101, NewDate(1970, 1, 1)));
    rtl::ItemRef<TExperienceYearsSupplement> experience(NewExperience(7, 5));
    rtl::ItemRef<TJubilateSupplement> jubilee(new TJubilateSupplement());
    jubilee->SetEmployeeFunction(NewFunction(41, 10, nullptr, 7));
    FEmployee->Employee->SetInBranch(NewDate(1989, 3, 1));
    EXPECT_DOUBLE_EQ(experience->Calculate(FEmployee.Get(), 10), 22);
    EXPECT_DOUBLE_EQ(jubilee->Calculate(FEmployee.Get(), 10), 50);
    FDatabase.RunSql("delete from TBL_CAO_TOESLAG_FUNKTIEJAREN; delete from TBL_CAO_TOESLAG_OUDE_TOESLAG;");
    // The same period as a new object is the same key.
    FEmployee->Period.Reset(NewMonth(5));
    EXPECT_DOUBLE_EQ(experience->Calculate(FEmployee.Get(), 10), 22);
    EXPECT_DOUBLE_EQ(jubilee->Calculate(FEmployee.Get(), 10), 50);
    FEmployee->Employee->SetID(102);
    EXPECT_DOUBLE_EQ(experience->Calculate(FEmployee.Get(), 10), 0);
    EXPECT_DOUBLE_EQ(jubilee->Calculate(FEmployee.Get(), 10), 0);
}

TEST_F(SupplementTables, JubileeAmounts)
{
    struct TCase {
        const char* Name;
        int32_t Year, Month, Day;  // in the branch since; year 0: no date
        double Amount;
        bool Cached;
    };
    const TCase cases[] = {
        {"10 years, open by the undefined date", 1989, 3, 1, 50, true},
        {"almost 11 years is 10", 1988, 3, 2, 50, true},
        {"15 years, open by null", 1984, 3, 1, 80, true},
        {"above 15: the row for 15", 1970, 6, 1, 80, true},
        {"12 years, closed before the period", 1987, 3, 1, 0, true},
        {"from 1 March 1999", 1999, 3, 1, 0, false},
        {"after it", 2005, 1, 1, 0, false},
        {"no in-branch date", 0, 0, 0, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FEmployee->Employee.Reset(
            NewEmployee(101, NewDate(1960, 1, 1), c.Year ? NewDate(c.Year, c.Month, c.Day) : nullptr));
        rtl::ItemRef<TJubilateSupplement> supplement(new TJubilateSupplement());
        supplement->SetEmployeeFunction(NewFunction(41, 10, nullptr, 7));
        EXPECT_DOUBLE_EQ(supplement->Calculate(FEmployee.Get(), 10), c.Amount);
        EXPECT_EQ(supplement->GetIsCached(), c.Cached);
    }
}

// ---------------------------------------------------------------- readers

// A stand-in for the illness settings, which come with their own model.
class TIllnessSettingsStandIn : public TkelReferenceOrderedItem {
    RTL_DECLARE_CLASS(TIllnessSettingsStandIn)
};

}  // namespace

RTL_IMPLEMENT_CLASS(TIllnessSettingsStandIn, TkelReferenceOrderedItem)

namespace {

// Employees 101 (no vacation free time; supplements of every kind, one of
// them for function 12) and 102 (vacation free time by days, negative hours
// allowed without a number; a project supplement; a VFT hour kind), and the
// settlements of May.
class SettingsObjects : public ::testing::Test {
protected:
    SettingsObjects()
    {
        FDatabase.RunSql(
            "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND) "
            "  values (5, 5, 'Mei', '05/01/2026', '05/31/2026');"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON) "
            "  values (12, 101, 7, 'T', 15.5);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON) "
            "  values (13, 102, 7, 'T', 20);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_OVERUREN100_BASISUURLOON, WE_GEEN_VS, "
            "  WE_PERC_VS_TOEPASSEN, WE_VS_OVER_DIENSTJAREN) values (101, 'T', 'T', 'F', 'T');"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_OVERUREN100_BASISUURLOON, WE_VFT_OVER_TRAVEL, "
            "  WE_GEEN_VS, WE_PERC_VS_TOEPASSEN, WE_VS_OVER_DIENSTJAREN, WE_GEM_AANTAL_WERKDAGEN_VS, "
            "  WE_BASIS_DAGEN_VS_RECHT, WE_VS_UREN_AFREKEN, WE_OPBOUW_VS_BOVEN38, WE_BUILD_VFT_ABOVE152, "
            "  WE_MAG_VS_NEGATIEF, WE_AANTAL_VS_NEGATIEF, WE_AANTAL_OVER_NAAR_VS) "
            "  values (102, 'F', 'T', 'F', 'F', 'F', 5, 25, 'T', 'T', 'F', 'T', 0, 0);"
            "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (1, 101, 1, 10, 11);"
            "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (2, 102, 0, 20, 21);"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING) "
            "  values (2, 0, 1.5, 'Ervaringsjaren');"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING) "
            "  values (-1, 0, 250, 'Jubileum');"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING) "
            "  values (4, 1, 3, 'Ploegen');"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING) "
            "  values (5, 0, 4, 'Vuil werk');"
            "insert into TBL_WERKNEMER_TOESLAGEN values (61, 101, 2, 'T', 12, 'F', null, 9);"
            "insert into TBL_WERKNEMER_TOESLAGEN values (62, 101, -1, 'T', 12, 'F', null, 9);"
            "insert into TBL_WERKNEMER_TOESLAGEN values (63, 101, 4, 'T', 12, 'F', null, 7.25);"
            "insert into TBL_WERKNEMER_TOESLAGEN values (64, 102, 5, 'F', null, 'T', 800, 2);"
            "insert into TBL_LOONRUN_VS_AFREKENEN values (102, 5, 'F', 8);"
            "insert into TBL_LOONRUN_VT_AFREKENEN values (41, 101, 5, 'T', 300);"
            "insert into TBL_LOONRUN_WB_AFREKENEN values (51, 102, 5, 'F');");
    }

    // The reader over the items of every settings reader made with the model
    // classes, the employee functions, the wage period and the settlements.
    void ReadAll()
    {
        const TTaxSettingsClasses classes{TTaxHourSettings::StaticClass(),
                                          TIllnessSettingsStandIn::StaticClass(),
                                          TExperienceYearsSupplement::StaticClass(),
                                          TJubilateSupplement::StaticClass(),
                                          TEmployeeSupplement::StaticClass(),
                                          TTaxSettingsHourKind::StaticClass(),
                                          TTaxVFTSettingsHourKind::StaticClass(),
                                          TTaxVFTSettings::StaticClass(),
                                          TTaxVFTReservationSettings::StaticClass()};
        FSets.Reset(TTaxOptionsDataReader(TkelReferenceOrderedItem::StaticClass(), classes).ReadSettings(""));
        FSets->Add(TEmployeeFunctionDataReader().Read(""));
        FSets->Add(TWagePeriodDataReader().Read(""));
        const TReaderPeriod may{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};
        FSets->Add(TVacationFreeTimeSettlementDataReader(TVacationFreeTimeSettlement::StaticClass()).ReadPeriod(may, ""));
        FSets->Add(THolidayAllowanceSettlementDataReader(THolidayAllowanceSettlement::StaticClass()).ReadPeriod(may, ""));
        FSets->Add(TEndYearsPaymentSettlementDataReader(TEndYearsPaymentSettlement::StaticClass()).ReadPeriod(may, ""));
        FReader.Reset(rtl::New<TkelDataSetReader>(FSets.Get(), nullptr));
    }

    template <class T>
    rtl::ItemRef<T> ReadItem(const std::string& Name)
    {
        Owned<T> read(rtl::As<T>(FReader->ReadObject(Name)));
        return rtl::ItemRef<T>(read.Get());
    }

    TPayrollTestDatabase FDatabase;
    Owned<TkelNameOrderedSet> FSets;
    Owned<TkelDataSetReader> FReader;
};

TEST_F(SettingsObjects, SupplementsWithTheirFunctions)
{
    ReadAll();
    struct TCase {
        const char* Name;
        const rtl::ClassInfo* Class;
        int32_t Code;
        TEmployeeSupplementType Type;
        double Value;
        int32_t Function;  // -1: none
        int32_t Project;
    };
    const TCase cases[] = {
        {"ExperienceYearsSupplements61", &TExperienceYearsSupplement::StaticClass(), 2, stAmount, 1.5, 12, 0},
        {"JubilateSupplements62", &TJubilateSupplement::StaticClass(), -1, stAmount, 250, 12, 0},
        {"Supplements63", &TEmployeeSupplement::StaticClass(), 4, stPercentage, 7.25, 12, 0},
        {"Supplements64", &TEmployeeSupplement::StaticClass(), 5, stAmount, 2, -1, 800},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::ItemRef<TEmployeeSupplement> supplement = ReadItem<TEmployeeSupplement>(c.Name);
        ASSERT_TRUE(supplement);
        EXPECT_EQ(&supplement->ClassType(), c.Class);
        EXPECT_EQ(supplement->GetSupplementCode(), c.Code);
        EXPECT_EQ(supplement->GetSupplementType(), c.Type);
        EXPECT_EQ(supplement->GetSupplementValue(), c.Value);
        EXPECT_EQ(supplement->GetProject(), c.Project);
        EXPECT_EQ(supplement->GetEmployee(), nullptr);  // no reader of employees in this set
        ASSERT_EQ(supplement->GetEmployeeFunction() != nullptr, c.Function >= 0);
        if (c.Function >= 0) {
            EXPECT_EQ(supplement->GetEmployeeFunction()->GetID(), c.Function);
        }
    }
}

TEST_F(SettingsObjects, HourAndVFTSettingsWithReadingAdjustments)
{
    ReadAll();
    // Non-item settings are their reader's caller's: they outlive the reader.
    Owned<TTaxHourSettings> hours(rtl::As<TTaxHourSettings>(FReader->ReadObject("TaxHourSettings101")));
    Owned<TTaxVFTSettings> vft(rtl::As<TTaxVFTSettings>(FReader->ReadObject("TaxVFTSettings102")));
    Owned<TTaxVFTSettings> none(rtl::As<TTaxVFTSettings>(FReader->ReadObject("TaxVFTSettings101")));
    FReader.Reset();
    FSets.Reset();
    ASSERT_TRUE(hours && vft && none);
    EXPECT_TRUE(hours->GetIsOvertimeWOSupplements());
    EXPECT_EQ(hours->GetMaxNightshiftPause(), 0.5);
    EXPECT_EQ(vft->GetEmployee(), 102);
    EXPECT_TRUE(vft->GetIsTravelAccrued());
    EXPECT_EQ(vft->GetMaxOvertimeDirectAccrue(), VFTUnlimitedDirectAccrue);  // stored 0
    EXPECT_EQ(vft->GetMaxSurchargeDirectAccrue(), VFTUnlimitedDirectAccrue);  // stored null
    // Default by days, settled and payment; capped (hours above 38 build up
    // is "T": not capped), negative hours without a number are unlimited.
    std::vector<std::string> rules;
    Owned<TkelIterator> it(vft->GetReservations()->Iterator());
    while (it->HasNext()) {
        auto* rule = rtl::As<TTaxVFTReservationSettings>(it->Next());
        rules.push_back(rule->GetName() + "|" + std::to_string(rule->GetIsMaximized()) +
                        std::to_string(rule->GetIsMaximized_Per()) + "|" + std::to_string(rule->GetMaxNegHours()));
    }
    EXPECT_EQ(rules, (Rows{"Default|01|2147483647.000000", "VFTPayment|11|0.000000", "VFTSettled|11|0.000000"}));
    ASSERT_EQ(vft->GetVacationHourKinds()->GetSize(), 1);
    auto* kind = rtl::As<TTaxVFTSettingsHourKind>(vft->GetVacationHourKinds()->GetElement(0));
    EXPECT_EQ(kind->GetID(), 2);
    EXPECT_EQ(kind->GetHourKind(), nullptr);  // no reader supplies hour kinds
    EXPECT_EQ(kind->GetName(), "");
    EXPECT_EQ(vft->GetDirectAccrueHourKinds()->GetSize(), 0);
    EXPECT_EQ(none->GetReservations()->GetSize(), 0);
}

TEST_F(SettingsObjects, SettlementsWithPeriodAndFunction)
{
    ReadAll();
    rtl::ItemRef<TVacationFreeTimeSettlement> vacation =
        ReadItem<TVacationFreeTimeSettlement>("VacationFreeTimeSettlement102");
    rtl::ItemRef<THolidayAllowanceSettlement> holiday = ReadItem<THolidayAllowanceSettlement>(
        "HolidayAllowanceSettlement41");
    rtl::ItemRef<TEndYearsPaymentSettlement> endYear = ReadItem<TEndYearsPaymentSettlement>(
        "EndYearsPaymentSettlement51");
    ASSERT_TRUE(vacation && holiday && endYear);
    ASSERT_TRUE(vacation->GetPeriod() && vacation->GetEmployeeFunction());
    EXPECT_EQ(vacation->GetPeriod()->GetID(), 5);
    EXPECT_EQ(vacation->GetEmployeeFunction()->GetID(), 13);
    EXPECT_TRUE(vacation->GetHasSupplementsIncluded());
    // 8 hours at 20 plus the supplements of employee 102 that apply to any
    // project (the project supplement does not).
    Owned<TTestTaxEmployee> employee(new TTestTaxEmployee());
    employee->Add(ReadItem<TEmployeeSupplement>("Supplements64").Get());
    employee->Add(NewSupplement(stAmount, 1.5));
    EXPECT_DOUBLE_EQ(vacation->GetSettlementValue(employee.Get()), (20 + 1.5) * 8);
    EXPECT_DOUBLE_EQ(holiday->GetSettlementValue(employee.Get()), -1);
    EXPECT_DOUBLE_EQ(endYear->GetSettlementValue(employee.Get()), 0);
    EXPECT_EQ(endYear->GetEmployeeFunction()->GetID(), 13);
}

}  // namespace
