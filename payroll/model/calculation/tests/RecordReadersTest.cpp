// The per-period readers made with the record classes they serve: rows
// seeded in a payroll database (SQL dialect 1) come back as records with
// their wage period.
#include "DateUtils.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
#include "RecordTestSupport.h"
#include "tests/PayrollTestDatabase.h"
#include "un_EmployeeAdvance.h"
#include "un_EmployeeContract.h"
#include "un_EmployeeHourWages.h"
#include "un_EmployeeLoan.h"
#include "un_EmployeeNettoComponents.h"
#include "un_EmployeeOptionFrance.h"
#include "un_EmployeePeriodExtraData.h"
#include "un_EmployeeTaxCar.h"
#include "un_EmployeeWagedAllowances.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_PeriodMoneyReaders.h"
#include "un_SettingsReaders.h"
#include "un_WagePeriod.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Test fixture. Each test gets a fresh database seeded by the constructor. Read wraps one record
// reader's item together with the wage period reader of period 5, then fetches a single object by
// name.
class RecordReaders : public ::testing::Test {
protected:
    RecordReaders()
    {
        // Dates are written as mm/dd/yyyy literals. Wage period 5 runs from 1 to 31 May 2026. Most
        // rows belong to employee 101, but the advance belongs to employee 102. The car link
        // starts on 22 May with no end, and employee 101 leaves service on 20 May.
        FDatabase.RunSql(
            "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND) "
            "  values (5, 5, 'Mei', '05/01/2026', '05/31/2026');"
            "insert into TBL_LOONRUN_LENING values (1, 101, 5, 250, 'Fiets');"
            "insert into TBL_LOONRUN_VOORSCHOT values (7, 102, 5, 300, 'Voorschot', 'T');"
            "insert into TBL_CARS values (61, 3, 31000, 'AB-12-CD', 22);"
            "insert into TBL_EMPLOYEE_CARS values (71, 101, 61, 'T', 'F', '05/22/2026', null);"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (2, 'Inhouding', 2, 6, 1);"
            "insert into TBL_HULP_VERGOEDINGEN (ID, PV_REL_ID, PV_PERIODENUMMER, PV_KODE_VERGOEDING, PV_BEDRAG) "
            "  values (82, 101, 5, 2, 15);"
            "insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (FO_KODE_FUNCTIE, FO_OMSCHRIJVING, FO_KODEFUNKTIENIVO) values ('10', 'Monteur', 4);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON, "
            "  FL_LOONGROEPKODE, FC_STARTDATUM, FC_FUNCJARENBIJSTART) "
            "  values (501, 101, 10, 'T', 21.5, 7, '03/01/2020', 2.5);"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_OMSCHRIJVING) values (1, 'Vuil werk');"
            "insert into TBL_HULP_TOESLAGEN values (1, 101, 5, 501, 1, 2.5, null);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_SOORT_LONER, "
            "  WE_DATUM_IN_DIENST, WE_BRANCHE_DATUM, WE_OVERGANG_PREMIEVRIJSTELLING, WE_ZONEFRANCHE, WE_BOCAL) "
            "  values (101, 1001, 1, '01/15/2020', '01/01/2010', 'T', 'T', 'T');"
            "insert into TBL_WERKNEMER_LEVENSLOOP (WL_REL_ID, WL_PERIODE_5) values (101, 12.5);"
            "insert into TBL_LOONRUN_DATUM_UIT_DIENST (REL_ID, PERIODE, DATUM_UIT_DIENST) "
            "  values (101, 5, '05/20/2026');"
            "insert into TBL_ARBEIDSOVEREENKOMST_TYPE values (1, 'T');"
            "insert into TBL_ARBEIDSOVEREENKOMST values (11, 101, 1, 1, '01/01/2026', null, 2);");
    }

    // The object read from the reader's item (with the wage period of May).
    template <class T>
    rtl::ItemRef<T> Read(TkelClassReaderDataSetItem* Item, const std::string& Name)
    {
        // Each call replaces the set and the reader held by the fixture. The set and reader from
        // an earlier Read are released here.
        FItems.Reset(rtl::New<TkelNameOrderedSet>());
        // The period 5 item sits beside the record's item, so the records read back carry period
        // 5, as the tests check with GetPeriod.
        FItems->Add(TWagePeriodDataReader().Read("5"));
        FItems->Add(Item);
        FReader.Reset(rtl::New<TkelDataSetReader>(FItems.Get(), nullptr));
        // The caller's reference of ReadObject, dropped by the item's Free.
        Owned<T> read(rtl::As<T>(FReader->ReadObject(Name)));
        // The returned ItemRef holds the object, and the Owned reference from ReadObject is
        // dropped when this function returns.
        return rtl::ItemRef<T>(read.Get());
    }

    // The period given to each ReadPeriod: id 5 and number 5, from 1 to 31 May 2026, matching the
    // seeded TBL_WAGE_PERIODS row.
    static const TReaderPeriod May;
    TPayrollTestDatabase FDatabase;
    // Members are destroyed in reverse order, so FReader goes first, then FItems, and the database
    // last.
    Owned<TkelNameOrderedSet> FItems;
    Owned<TkelDataSetReader> FReader;
};

const TReaderPeriod RecordReaders::May{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};

TEST_F(RecordReaders, MoneyRecordsWithTheirPeriod)
{
    auto loan = Read<TEmployeeLoan>(
        TEmployeeLoanDataReader(TEmployeeLoan::StaticClass()).ReadPeriod(May, ""), "Loan1");
    ASSERT_TRUE(loan);
    EXPECT_EQ(loan->GetName(), "Loan1");
    EXPECT_EQ(loan->GetDescription(), "Fiets");
    EXPECT_EQ(loan->GetLoanValue(), 250);
    ASSERT_TRUE(loan->GetPeriod());
    EXPECT_EQ(loan->GetPeriod()->GetID(), 5);

    // The advance is looked up by its employee, 102, not by its row id 7. The 'T' of the row comes
    // back as WageRoundToAdvance.
    auto advance = Read<TEmployeeAdvance>(
        TEmployeeAdvanceDataReader(TEmployeeAdvance::StaticClass()).ReadPeriod(May, ""), "Advance102");
    ASSERT_TRUE(advance);
    EXPECT_EQ(advance->GetID(), 7);
    EXPECT_EQ(advance->GetEmployee(), 102);
    EXPECT_TRUE(advance->GetWageRoundToAdvance());
    ASSERT_TRUE(advance->GetPeriod());

    // The name carries the TBL_HULP_VERGOEDINGEN row id 82. AllowanceID is code 2, and the
    // description comes from the TBL_BAO_VERGOEDINGEN row of that code.
    auto waged = Read<TEmployeeWagedAllowances>(
        TEmployeeWagedAllowancesDataReader(TEmployeeWagedAllowances::StaticClass()).ReadPeriod(May, ""),
        "WagedAllowances82");
    ASSERT_TRUE(waged);
    EXPECT_EQ(waged->AllowanceID, 2);
    EXPECT_EQ(waged->AllowanceValue, 15);
    EXPECT_TRUE(waged->AllowanceDeduction);
    EXPECT_EQ(waged->Description, "Inhouding");
    ASSERT_TRUE(waged->GetPeriod());

    // Here ReadPeriod gets "102" as its second argument, the employee of the advance row.
    // NettoValue repeats that row's amount of 300.
    auto netto = Read<TEmployeeNettoComponents>(
        TEmployeeNettoComponentsDataReader(TEmployeeNettoComponents::StaticClass()).ReadPeriod(May, "102"),
        "NettoComponents1");
    ASSERT_TRUE(netto);
    EXPECT_EQ(netto->NettoValue, 300);
    EXPECT_TRUE(netto->NettoDeduction);
    ASSERT_TRUE(netto->GetPeriod());

    // Function 501 gives the hour wage of 21.5. The supplement of 2.5 is the TBL_HULP_TOESLAGEN
    // row for function 501 and supplement 1, which TBL_BAO_TOESLAGEN describes as 'Vuil werk'.
    auto hours = Read<TEmployeeHourWages>(
        TEmployeeHourWagesDataReader(TEmployeeHourWages::StaticClass()).ReadPeriod(May, ""), "WageHours1");
    ASSERT_TRUE(hours);
    EXPECT_EQ(hours->FunctionId, 501);
    EXPECT_EQ(hours->HourWage, 21.5);
    EXPECT_EQ(hours->SuppementFunctionId, 501);
    EXPECT_EQ(hours->SupplementValue, 2.5);
    EXPECT_EQ(hours->SupplementDescription, "Vuil werk");
    ASSERT_TRUE(hours->GetPeriod());
}

// The car of 101 from 22 May: 10 of the 31 days of May.
TEST_F(RecordReaders, ACarWithItsDatesAndPeriod)
{
    // The car is looked up by its employee, 101, while the object's own name carries the link row
    // id 71.
    auto car = Read<TEmployeeTaxCar>(
        TEmployeeTaxCarDataReader(TEmployeeTaxCar::StaticClass()).ReadPeriod(May, ""), "Car101");
    ASSERT_TRUE(car);
    EXPECT_EQ(car->GetName(), "Car71");
    EXPECT_EQ(car->GetCatalogusValue(), 31000);
    EXPECT_EQ(car->GetFiscalAdd(), 22);
    EXPECT_TRUE(car->GetIsFiscaleBijtelling());
    ASSERT_TRUE(car->GetLowerBound() && car->GetUpperBound());
    EXPECT_EQ(car->GetLowerBound()->AsDateTime(), rtl::EncodeDate(2026, 5, 22));
    // The link row has no end date, so the upper bound is the null date, whose AsDateTime is 0.
    EXPECT_EQ(car->GetUpperBound()->AsDateTime(), 0);
    ASSERT_TRUE(car->GetPeriod());
    // From 22 to 31 May inclusive is 10 of the 31 days, and 31000 × 10 / 31 = 10000.
    EXPECT_EQ(car->GetPeriodCatalogusValue(), 10000);
}

TEST_F(RecordReaders, ContractAndFrenchOptions)
{
    // The contract row 11 gives employee 101, main kind 1 and calculation type 2 in its last
    // column. Its null end date reads back as the null date, 0.
    auto contract = Read<TEmployeeContract>(
        TEmployeeContractDataReader(TEmployeeContract::StaticClass()).ReadPeriod(May, ""), "EmployeeContract11");
    ASSERT_TRUE(contract);
    EXPECT_EQ(contract->GetEmployee(), 101);
    EXPECT_EQ(contract->GetMainKind(), 1);
    EXPECT_EQ(contract->GetCalculationType(), 2);
    EXPECT_TRUE(contract->GetDetermined());
    ASSERT_TRUE(contract->GetStartDate() && contract->GetEndDate());
    EXPECT_EQ(contract->GetStartDate()->AsDateTime(), rtl::EncodeDate(2026, 1, 1));
    EXPECT_EQ(contract->GetEndDate()->AsDateTime(), 0);

    // Bocal and ZoneFranceh come from the 'T' values of WE_BOCAL and WE_ZONEFRANCHE. No column is
    // seeded for Conges, and it reads as false.
    auto options = Read<TEmployeeOptionFrance>(
        TEmployeeOptionFranceDataReader(TEmployeeOptionFrance::StaticClass()).ReadPeriod(May, ""),
        "EmployeeOptionFrance101");
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->Bocal);
    EXPECT_TRUE(options->ZoneFranceh);
    EXPECT_FALSE(options->Conges);
}

// For a French employer, with the departement.
TEST_F(RecordReaders, PeriodExtraDataWithItsDates)
{
    // The French employer row, the full-time value and departement 75 are added for this test
    // only, since each test builds its own fixture and database.
    FDatabase.RunSql("insert into TBL_WERKGEVER_NAW (WG_ID, WG_KODE_LAND) values (1, 'FR');"
                     "update TBL_WERKNEMER_LOONTECHNISCH set WE_FULLPARTIME = 1, WE_DEPARTEMENT = 75;");
    auto data = Read<TEmployeePeriodExtraData>(
        TEmployeePeriodExtraDataDataReader(TEmployeePeriodExtraData::StaticClass()).ReadPeriod(May, ""),
        "PeriodExtraData101");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetEmployee(), 101);
    ASSERT_TRUE(data->GetPeriod());
    EXPECT_EQ(data->GetPeriod()->GetID(), 5);
    // In service is WE_DATUM_IN_DIENST. Out of service comes from TBL_LOONRUN_DATUM_UIT_DIENST for
    // period 5. The SF start date is the start date of function row 501.
    EXPECT_EQ(data->GetInService()->AsDateTime(), rtl::EncodeDate(2020, 1, 15));
    EXPECT_EQ(data->GetOutOfService()->AsDateTime(), rtl::EncodeDate(2026, 5, 20));
    EXPECT_EQ(data->GetBranchDate()->AsDateTime(), rtl::EncodeDate(2010, 1, 1));
    EXPECT_EQ(data->GetSFStartDate()->AsDateTime(), rtl::EncodeDate(2020, 3, 1));
    EXPECT_EQ(data->GetLongUnemployedStartDate()->AsDateTime(), 0);  // none: the null date
    EXPECT_EQ(data->LevensloopValue, 12.5);
    EXPECT_EQ(data->SFHourWage, 21.5);
    EXPECT_EQ(data->SFWageGroupId, 7);
    EXPECT_EQ(data->SFFunctionLevelID, 4);
    EXPECT_EQ(data->SFNrExperienceYearsByStart, 2.5);
    EXPECT_TRUE(data->ApplyOvergangPremieVrijstelling);
    EXPECT_EQ(data->KodeSoortLoner, 1);
    EXPECT_EQ(data->FullTimer, 1);
    EXPECT_EQ(data->Departement, 75);

    // Service runs from 1 to 20 May inclusive, which gives 20 days. The leaving date of 20 May
    // lies inside the period, which gives GoesOutOfServiceThisPeriod as True.
    Owned<TkelExpressionTree> tree(data->CreateExpressionTree());
    auto text = [&](const char* Name) { return recordtest::Text(tree.Get(), Name); };
    EXPECT_EQ(text("GoesOutOfServiceThisPeriod"), "True");
    EXPECT_EQ(text("DaysInServiceThisPeriod"), "20");
    EXPECT_EQ(text("SFTotalExperienceYears"), "8.5");
    EXPECT_EQ(text("DefaultFunctionBasicHourWage"), "21.5");
    EXPECT_EQ(text("Fulltime"), "True");
    EXPECT_EQ(text("Departement"), "75");
}

}  // namespace
