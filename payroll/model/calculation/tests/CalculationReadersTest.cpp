// The data readers made with the hour, allowance and leave classes: rows of a
// payroll database come back through the dataset reader as objects with their
// relations (allowance definitions with their code lists, wage periods,
// employee functions).
#include "DateUtils.h"
#include "Fields.h"
#include "MemDataSet.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelIterator.h"
#include "kelList.h"
#include "kelSets.h"
#include "un_Allowance.h"
#include "un_AllowanceCategories.h"
#include "un_CorrectionAllowance.h"
#include "un_EmployeeAllowance.h"
#include "un_EmployeeCorrections.h"
#include "un_EmployeeData.h"
#include "un_EmployeeFunction.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_DataStructure.h"
#include "UniKv.h"
#include "AlgDatabase.h"
#include "un_ItemSummarizer.h"
#include "un_LeaveItem.h"
#include "un_PeriodAllowanceReaders.h"
#include "un_PeriodMoneyReaders.h"
#include "un_SettingsReaders.h"
#include "un_WagePeriod.h"
#include "CalculationTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace calculationtest;

namespace {

// The reader period used by every period reader in the fixture: wage period 5, from the first to
// the last day of May.
const TReaderPeriod May{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};

// One Dutch employer, allowance definitions 5 (a taxed daily travel
// allowance, building the vacation allowance) and 6 (a free periodical car
// deduction of fiscal type 99, building the end-of-year payment), wage
// periods March (id 3) and May (id 5) and employee 101 with function 41.
class CalculationReaders : public ::testing::Test {
protected:
    // Fills the test database, then reads each class's rows into one named set. Code lists, wage
    // periods and functions are read alongside the period records, so the records come back with
    // those relations filled in. The reader is made last, over the complete set.
    CalculationReaders()
    {
        FDatabase.RunSql(
            "insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_KODE_LAND) values (1, 'Schoonmaak BV', 'NL');"
            "insert into TBL_WERKGEVER_BEREKENING (WG_ID, WG_ONKOSTEN_MAXSVDAGEN) values (1, 'T');"
            "insert into TBL_BELASTING_TYPE_VERGOEDING (BTV_ID, BTV_CODE) values (1, '99');"
            "insert into TBL_BELASTING_TYPE_VERGOEDING (BTV_ID, BTV_CODE) values (2, '4');"
            "insert into TBL_BEREKENING_KODE_VERG values (1, 'TAXED', 'Belast', null, null);"
            "insert into TBL_BEREKENING_KODE_VERG values (2, 'FREE', 'Vrij', null, null);"
            "insert into TBL_BEREKENING_KODE_VERM_VERG values (1, 'Per periode');"
            "insert into TBL_BEREKENING_KODE_VERM_VERG values (2, 'Per dag');"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG, VG_BEL_TYPE_VERGOEDING, VG_BUILD_VACATION, "
            "  VG_BUILD_ENDYEAR) values (5, 'Reiskosten', 1, 1, 2, 2, 'T', 'F');"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG, VG_BEL_TYPE_VERGOEDING, VG_BUILD_VACATION, "
            "  VG_BUILD_ENDYEAR) values (6, 'Auto', 2, 2, 1, 1, 'F', 'T');"
            "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND) "
            "  values (3, 3, 'Maart', '03/01/2026', '03/31/2026');"
            "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND) "
            "  values (5, 5, 'Mei', '05/01/2026', '05/31/2026');"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE) values (41, 101, 7);"
            // A fixed car deduction of 50 and the travel allowance of May.
            "insert into TBL_WERKNEMER_VERGOEDINGEN values (11, 101, 6, 50, 'F', null, 'F', 1, 1, 21);"
            "insert into TBL_LOONRUN_VERGOEDINGEN values (21, 101, 5, 5, 30, 'F', null, 'F', 1, 1, 2, null);"
            // May corrects an allowance of March.
            "insert into TBL_LOONRUN_COR_VERGOEDINGEN (CV_ID, CV_REL_ID, CV_KODE_VERGOEDING, CV_BEDRAG, "
            "  CV_CHARGED_TO_PROJECT, CV_PROJECT, CV_TRANSFER_TO_ACCOUNT, CV_PERIODENUMMER, CV_UNITY, CV_AMOUNT, "
            "  CV_CORRECTIEPERIODE) values (31, 101, 5, 12.5, 'F', null, 'F', 5, 1, 1, 3);"
            // 5 and 3 hours of 3 March added in May, and 4 hours of 4 May subtracted in May.
            "insert into TBL_LOONRUN_CORRECTIE_UREN values "
            "  (51, 101, 1, '03/03/2026', 5, 7, 900, 0, 0, 0, 100, 3, 5, 1, 'F', 20, 2);"
            "insert into TBL_LOONRUN_CORRECTIE_UREN values "
            "  (52, 101, 1, '03/03/2026', 3, 7, 900, 0, 0, 0, 100, 3, 5, 1, 'F', 20, 2);"
            "insert into TBL_LOONRUN_CORRECTIE_UREN values "
            "  (55, 101, 1, '05/04/2026', 4, 7, 900, 0, 0, 0, 50, 5, 5, 0.5, 'T', 18, 1);"
            // Approved leave from Monday 11 May, registered up to Friday 15 May.
            "insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, "
            "  VRE_STATUS, VRE_PATROON) values (61, 101, '05/11/2026', '05/15/2026', 7, 2, 31);"
            "insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, "
            "  VRE_STATUS) values (62, 101, '05/25/2026', '05/27/2026', 7, 2);");
        // Every dataset item goes into FSets, the name-ordered set the dataset reader is built on.
        auto add = [this](TkelClassReaderDataSetItem* Item) { FSets->Add(Item); };
        add(TAllowanceDataReader(TAllowance::StaticClass()).Read(""));
        add(TAllowanceDistributionDataReader(TAllowanceDistribution::StaticClass()).Read(""));
        add(TAllowanceTaxabilityKindDataReader(TAllowanceTaxabilityKind::StaticClass()).Read(""));
        add(TWagePeriodDataReader().Read(""));
        add(TEmployeeFunctionDataReader().Read(""));
        add(TEmployeeAllowanceDataReader(TEmployeeAllowance::StaticClass()).ReadPeriod(May, "", false));
        add(TCorrectionAllowanceDataReader(TCorrectionAllowance::StaticClass()).ReadPeriod(May, ""));
        add(TCorrectionHourItemDataReader(TCorrectionHourItem::StaticClass()).ReadPeriod(May, ""));
        add(TLeaveItemDataReader(TLeaveItem::StaticClass()).ReadPeriod(May, ""));
        // Built only after all adds, so a reader made earlier would work from an incomplete FSets.
        FReader.Reset(rtl::New<TkelDataSetReader>(FSets.Get(), nullptr));
    }

    // Reads the named object and casts it to T. The result is handed to Owned, so each test owns
    // what it reads.
    template <class T>
    Owned<T> Read(const std::string& Name)
    {
        return Owned<T>(rtl::As<T>(FReader->ReadObject(Name)));
    }

    // Members are constructed in declaration order and destroyed in reverse: the database first,
    // the reader last. The reader is therefore released before the sets and the database it reads
    // from.
    TPayrollTestDatabase FDatabase;
    Owned<TkelNameOrderedSet> FSets{rtl::New<TkelNameOrderedSet>()};
    Owned<TkelDataSetReader> FReader;
};

// The fixed allowance comes first, then the period's; each with its
// definition, the definition's code lists and the period read.
TEST_F(CalculationReaders, EmployeeAllowancesWithTheirDefinitions)
{
    // Record 11 of the fixed allowances is read under the name "EmployeeAllowance1". It carries
    // its row's value 50 and 21 SV days.
    Owned<TEmployeeAllowance> car(Read<TEmployeeAllowance>("EmployeeAllowance1"));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->GetEmployee(), 101);
    EXPECT_EQ(car->GetDistributionValue(), 50);
    EXPECT_EQ(car->GetNrSVDays(), 21);
    EXPECT_EQ(car->GetEmployeeAllowanceType(), eatCore);
    EXPECT_EQ(car->GetOriginalID(), 11);
    ASSERT_NE(car->GetAllowance(), nullptr);
    TAllowance* definition = car->GetAllowance();
    EXPECT_EQ(definition->GetID(), 6);
    EXPECT_TRUE(definition->IsReimbursement());
    EXPECT_EQ(definition->GetFiscalTypification(), 99);
    EXPECT_TRUE(definition->GetIsBuildEndYearsPayment());
    EXPECT_FALSE(definition->GetIsBuildVacationAllowance());
    EXPECT_TRUE(definition->GetIsDailyMaximized());
    ASSERT_NE(definition->GetTaxabilityKind(), nullptr);
    EXPECT_EQ(definition->GetTaxabilityKind()->GetName(), "FREE");
    ASSERT_NE(definition->GetDistribution(), nullptr);
    EXPECT_EQ(definition->GetDistribution()->GetDistributionType(), adtPeriodical);
    ASSERT_NE(car->GetPeriod(), nullptr);
    EXPECT_EQ(car->GetPeriod()->GetNr(), 5);
    // The definition marks it a reimbursement, so the value 50 counts as -50.
    EXPECT_EQ(car->GetValue(), -50);

    Owned<TEmployeeAllowance> travel(Read<TEmployeeAllowance>("EmployeeAllowance2"));
    ASSERT_TRUE(travel);
    EXPECT_EQ(travel->GetEmployeeAllowanceType(), eatPeriod);
    EXPECT_TRUE(travel->IsDaily());
    EXPECT_EQ(travel->GetAllowance()->GetTaxabilityKind()->GetName(), "TAXED");
    // Both records point at one wage period object, not at two copies of May.
    EXPECT_EQ(travel->GetPeriod(), car->GetPeriod());
    // Two days of travel at 30.
    EXPECT_TRUE(travel->TryAccrue(10, 2));
    EXPECT_EQ(travel->GetValue(), 60);

    Owned<TkelList> both(new TkelList());
    both->Add(car.Get());
    both->Add(travel.Get());
    Owned<TkelIterator> it(both->Iterator());
    Owned<TItemSummarizer> summary(TEmployeeAllowance::BuildAllowanceSummary(it.Get()));
    std::map<std::string, double> totals;
    // Here the summary lines are read by index; the model tests read them through an iterator.
    for (int32_t i = 0; i < summary->GetSize(); ++i) {
        auto* total = rtl::As<TItemSummary>(summary->GetElement(i));
        totals[total->GetName()] = total->GetValue();
    }
    // Traced: the car (FREE, reimbursement of 50, fiscal type 99, builds end-of-year) gives
    // FREEDeduction 50, FREESaldo -50, end-of-year -50 and OwnContributionCar 50. Travel (TAXED,
    // compensation of 60, fiscal code '4', builds vacation) gives 60 in its four totals. SVDays is
    // 21 plus 2.
    EXPECT_EQ(totals, (std::map<std::string, double>{{"FREEDeduction", 50},
                                                     {"FREESaldo", -50},
                                                     {"AccrueEndYearsPayment", -50},
                                                     {"OwnContributionCar", 50},
                                                     {"NetTravellingExpenses", 60},
                                                     {"TAXEDAllowance", 60},
                                                     {"TAXEDSaldo", 60},
                                                     {"AccrueVacationAllowance", 60},
                                                     {"SVDays", 23}}));
}

TEST_F(CalculationReaders, ACorrectionAllowanceWithItsPeriods)
{
    // Row 31 is read in May, corrects March, and has March as the period it is charged into.
    Owned<TCorrectionAllowance> correction(Read<TCorrectionAllowance>("CorrectionAllowance31"));
    ASSERT_TRUE(correction);
    EXPECT_EQ(correction->GetDistributionValue(), 12.5);
    EXPECT_EQ(correction->GetEmployeeAllowanceType(), eatCorrection);
    EXPECT_EQ(correction->GetAllowance()->GetID(), 5);
    EXPECT_EQ(correction->GetPeriod()->GetNr(), 5);
    EXPECT_EQ(correction->GetCorrectionPeriod()->GetNr(), 3);
    EXPECT_EQ(correction->GetChargeIntoPeriod()->GetNr(), 3);
    // False because the correction period (3) differs from the period it was read in (5).
    EXPECT_FALSE(correction->IsOwnPeriodCorrection());
}

// Added hours of one date come as one item of the date's summed hours;
// subtracted hours end before their date. No reader supplies hour kinds.
TEST_F(CalculationReaders, CorrectionHoursWithTheirFunctionAndPeriods)
{
    // Rows 51 and 52 share a date and are merged into one item, read under the first row's ID.
    Owned<TCorrectionHourItem> added(Read<TCorrectionHourItem>("CorrectionHour51"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetEmployee(), 101);
    EXPECT_EQ(added->GetKind(), nullptr);
    EXPECT_EQ(added->GetHourSurcharge(), nullptr);
    EXPECT_EQ(added->GetOvertimeSurcharge(), nullptr);
    ASSERT_NE(added->GetEmployeeFunction(), nullptr);
    EXPECT_EQ(added->GetEmployeeFunction()->GetID(), 41);
    EXPECT_EQ(added->GetProject(), 900);
    EXPECT_EQ(added->GetWorkingDays(), 1);
    EXPECT_EQ(added->GetWageBase(), 22);
    // Compares whole minutes after rounding, so floating-point noise cannot fail the 5 plus 3
    // hours.
    EXPECT_EQ(std::round(added->GetPeriod()->GetHours() * 60), 8 * 60);
    EXPECT_EQ(DateText(added->GetPeriod()->GetLowerBound()), "2026-03-03");
    // For hours, the correcting period is the corrected March (3) and the correction period is May
    // (5), the reverse of how the allowance correction above reports them.
    EXPECT_EQ(added->GetCorrectingPeriod()->GetNr(), 3);
    EXPECT_EQ(added->GetCorrectionPeriod()->GetNr(), 5);
    EXPECT_EQ(added->GetChargeIntoPeriod()->GetNr(), 5);

    Owned<TCorrectionHourItem> subtracted(Read<TCorrectionHourItem>("CorrectionHour55"));
    ASSERT_TRUE(subtracted);
    // Row 55 is flagged 'T': the half working day comes back negative, with payable percentage 50
    // and a reversed period.
    EXPECT_EQ(subtracted->GetWorkingDays(), -0.5);
    EXPECT_EQ(subtracted->GetPayablePercentage(), 50);
    EXPECT_TRUE(subtracted->GetPeriod()->IsReversed());

    Owned<TEmployeeCorrections> corrections(new TEmployeeCorrections());
    corrections->CorrectionHours()->Add(added.Get());
    corrections->CorrectionHours()->Add(subtracted.Get());
    // Taken from the subtracted item itself, so the lookup uses the very period object that item
    // holds.
    rtl::ItemRef<TWagePeriod> may(subtracted->GetCorrectingPeriod());
    // Only the subtracted item has May as its correcting period; the added one corrects March.
    Owned<TkelOrderedSet> own(corrections->CorrectionHoursFor(may.Get()));
    ASSERT_EQ(own->GetSize(), 1);
    EXPECT_EQ(own->GetElement(0), subtracted.Get());
}

// The leave's registered end is the day after its last day.
TEST_F(CalculationReaders, ALeaveItemWithItsDates)
{
    Owned<TLeaveItem> leave(Read<TLeaveItem>("LeaveItem61"));
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->GetEmployee(), 101);
    EXPECT_EQ(leave->GetKind(), 7);
    EXPECT_EQ(leave->GetState(), 2);
    EXPECT_EQ(DateText(leave->GetLowerBound()), "2026-05-11");
    // The upper bound is one day before the registered end.
    EXPECT_EQ(DateText(leave->GetUpperBound()), "2026-05-14");
    rtl::ItemRef<TkelDate> from(NewDate(2026, 5, 1));
    rtl::ItemRef<TkelDate> to(NewDate(2026, 5, 31));
    // The free days are counted within May; the result is 4 days for this leave.
    leave->CountFreeDays(from.Get(), to.Get());
    EXPECT_EQ(leave->GetFreeDays(), 4);
    EXPECT_EQ(leave->GetPattern(), 31);
    // Without a pattern.
    Owned<TLeaveItem> other(Read<TLeaveItem>("LeaveItem62"));
    ASSERT_TRUE(other);
    // A row without a pattern column value reads as pattern 0.
    EXPECT_EQ(other->GetPattern(), 0);
    // The same one-day shift applies to this registration.
    EXPECT_EQ(DateText(other->GetUpperBound()), "2026-05-26");
}

// An hour kind is a row of TBL_HOUR_KIND: inserted with a new key, updated,
// and read back through the structure's select (its name is not a column of
// the item).
TEST(HourKindRows, AKindKeepsItsDescriptionAndColour)
{
    TPayrollTestDatabase database;
    Owned<TDataStructure> structure(CreateHourKindStructure());
    rtl::ItemRef<THourKind> kind(rtl::New<THourKind>());
    kind->SetStructure(structure.Get());
    kind->SetName("Overtime");
    kind->SetDescription("Overuren");
    // Posting in state rsNew inserts a row and gives the kind key 1.
    kind->SetState(rsNew)->Post();
    EXPECT_EQ(kind->GetID(), 1);
    kind->SetDescription("Overuren 125%");
    kind->SetColor(0x0000FF);
    // rsModified updates row 1. Posting as rsNew again inserts a second row with key 2 and the
    // same values. The empty HK_NAME in both rows and a colour of 255 are what the query shows.
    kind->SetState(rsModified)->Post();
    kind->SetState(rsNew)->Post();
    EXPECT_EQ(database.Rows("select HK_ID, HK_NAME, HK_DESCRIPTION, HK_COLOR from TBL_HOUR_KIND order by HK_ID"),
              (std::vector<std::string>{"1||Overuren 125%|255", "2||Overuren 125%|255"}));

    // The structure's own select, ordered by key. The fresh kind reads the first row, key 1.
    Owned<TSelectSQL> select(structure->CreateSelectSQL());
    Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Assign(select.Get());
    query->SQL()->Add("order by HK_ID");
    query->Open();
    rtl::ItemRef<THourKind> read(rtl::New<THourKind>());
    read->ReadFromDataSet(query.Get());
    EXPECT_EQ(read->GetID(), 1);
    EXPECT_EQ(read->GetDescription(), "Overuren 125%");
    EXPECT_EQ(read->GetColor(), 0x0000FF);

    // Written into a dataset with the table's columns, through the structure.
    Owned<db::TMemDataSet> rows(rtl::New<db::TMemDataSet>());
    rows->FieldDefs()->Add("HK_ID", db::TFieldType::ftInteger, 0, false);
    rows->FieldDefs()->Add("HK_DESCRIPTION", db::TFieldType::ftString, 100, false);
    rows->FieldDefs()->Add("HK_COLOR", db::TFieldType::ftInteger, 0, false);
    rows->Open();
    // This kind has no structure yet, so writing throws EIncompleteData and must append no record.
    EXPECT_THROW(read->WriteToDataSet(rows.Get()), EIncompleteData);
    EXPECT_EQ(rows->RecordCount(), 0);
    read->SetStructure(structure.Get());
    // With the structure, each write appends one record: key 1 from the read kind, then key 2 from
    // the posted one.
    read->WriteToDataSet(rows.Get());
    kind->WriteToDataSet(rows.Get());
    rows->First();
    EXPECT_EQ(rows->FieldByName("HK_ID")->AsInteger(), 1);
    rows->Next();
    EXPECT_EQ(rows->FieldByName("HK_ID")->AsInteger(), 2);
    EXPECT_EQ(rows->FieldByName("HK_DESCRIPTION")->AsString(), "Overuren 125%");
    EXPECT_EQ(rows->FieldByName("HK_COLOR")->AsInteger(), 0x0000FF);
    EXPECT_EQ(rows->RecordCount(), 2);
}

}  // namespace
