// The readers of the wage-calculation definitions and the employee settings:
// their SQL texts, and their reads against a payroll database with two
// employer calculation rows and three employees.
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelSets.h"
#include "payrollWageLibrary.h"
#include "ReaderRecords.h"
#include "tests/PayrollTestDatabase.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_SettingsReaders.h"
#include "un_WageCalculation.h"
#include "un_WagePeriod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Stand-ins for the settings classes that ReadSettings serves: each item of
// the set is named after its class.
#define KEL_SETTINGS_TEST_CLASS(Name)            \
    class Name : public TkelReferenceOrderedItem { \
        RTL_DECLARE_CLASS(Name)                  \
    };                                           \
    RTL_IMPLEMENT_CLASS(Name, TkelReferenceOrderedItem)

// Nine classes, each a reference-ordered item declared and registered by the macro above.
// ReadSettings names each item of its set after one of them.
KEL_SETTINGS_TEST_CLASS(TSettingsTestHourSettings)
KEL_SETTINGS_TEST_CLASS(TSettingsTestIllnessSettings)
KEL_SETTINGS_TEST_CLASS(TSettingsTestExperienceYears)
KEL_SETTINGS_TEST_CLASS(TSettingsTestJubilee)
KEL_SETTINGS_TEST_CLASS(TSettingsTestSupplement)
KEL_SETTINGS_TEST_CLASS(TSettingsTestIllnessHourKind)
KEL_SETTINGS_TEST_CLASS(TSettingsTestVFTHourKind)
KEL_SETTINGS_TEST_CLASS(TSettingsTestVFTSettings)
KEL_SETTINGS_TEST_CLASS(TSettingsTestReservation)

#undef KEL_SETTINGS_TEST_CLASS

namespace {

// The same aliases as the reservation tests: Owned for the items a reader hands out, Rows for what
// ReaderRecords returns.
template <class T>
using Owned = rtl::Owned<T>;
using Rows = std::vector<std::string>;

// One served class for every reader in these tests. The allowance test shows that the dataset
// takes its name from this class.
const rtl::ClassInfo& Served()
{
    return TkelOrderedItem::StaticClass();
}

// The nine stand-in classes, in the order of TTaxSettingsClasses.
TTaxSettingsClasses SettingsTestClasses()
{
    // The order must match the fields of TTaxSettingsClasses. In TaxOptionsAndTheirNineSettings
    // the item named after each class holds what the matching settings reader reads, so a swap
    // here would put rows under the wrong name.
    return {TSettingsTestHourSettings::StaticClass(),    TSettingsTestIllnessSettings::StaticClass(),
            TSettingsTestExperienceYears::StaticClass(), TSettingsTestJubilee::StaticClass(),
            TSettingsTestSupplement::StaticClass(),      TSettingsTestIllnessHourKind::StaticClass(),
            TSettingsTestVFTHourKind::StaticClass(),     TSettingsTestVFTSettings::StaticClass(),
            TSettingsTestReservation::StaticClass()};
}

// ---------------------------------------------------------------- texts

TEST(SettingsReaderTexts, AllowancesTakeTheFirstEmployerRowOnly)
{
    // The employer subselect takes first 1 ordered by WG_ID, so the comma join adds one row and
    // each allowance still appears once. The left join keeps allowances without a fiscal type, and
    // those get null. AllowanceType subtracts 1, so stored 1 reads as 0 and stored 2 as 1.
    EXPECT_EQ(SqlText(AllowanceSql("5,7")),
              "select\n"
              "  allowance.VG_KODE_VERGOEDING as SerializationId,\n"
              "  \"Allowance\" || allowance.VG_KODE_VERGOEDING as SerializationName,\n"
              "  allowance.VG_KODE_VERGOEDING as ID,\n"
              "  \"AL\" as Category,\n"
              "  allowance.VG_KODE_VERGOEDING as CategoryID,\n"
              "  \"\" as Name,\n"
              "  allowance.VG_OMSCHRIJVING as Description,\n"
              "  cast(allowance.VG_IS_VERGOEDING_OF_INHOUDING - 1 as INTEGER) as AllowanceType,\n"
              "  allowance.VG_KODE_BEREKENING as TaxabilityKind,\n"
              "  allowance.VG_KODE_VERMENIGVULDIG as Distribution,\n"
              "  employer.WG_ONKOSTEN_MAXSVDAGEN as IsDailyMaximized,\n"
              "  allowance.VG_BUILD_VACATION as IsBuildVacationAllowance,\n"
              "  allowance.VG_BUILD_ENDYEAR as IsBuildEndYearsPayment,\n"
              "  fiscaltype.BTV_CODE as FiscalTypification\n"
              "from\n"
              "  TBL_BAO_VERGOEDINGEN allowance left join \n"
              "  TBL_BELASTING_TYPE_VERGOEDING fiscaltype\n"
              "    on allowance.VG_BEL_TYPE_VERGOEDING = fiscaltype.BTV_ID,\n"
              "  (select first 1 WG_ONKOSTEN_MAXSVDAGEN from TBL_WERKGEVER_BEREKENING order by WG_ID) employer\n"
              "where (VG_KODE_VERGOEDING in (5,7))\n"
              "order by\n"
              "  VG_KODE_VERGOEDING\n");
    // Without ids the text has no where clause and reads every allowance.
    EXPECT_EQ(SqlText(AllowanceSql("")).find("where"), std::string::npos);
    // An ids string that is not a list of numbers raises EConvertError, so the text is never built
    // with it.
    EXPECT_THROW(AllowanceSql("5) or (1=1"), rtl::EConvertError);
}

// The code tables share one shape: select list, "from", the table, the id
// filter (only with ids), "order by" and the key.
struct TCodeTableText {
    // Builds the select text for an ids string.
    TSqlLines (*Sql)(const std::string&);
    // The expected SerializationName line, the second line after "select".
    const char* Name;
    // The expected table line after "from".
    const char* Table;
    // The expected filter line for ids " 5, 7".
    const char* Filter;
    // The expected line after "order by".
    const char* Order;
    // The number of lines in the select list. With the "select" line and five closing lines, it
    // fixes the total length of the text.
    size_t Columns;
};

TEST(SettingsReaderTexts, CodeTablesFilterByTheirKeys)
{
    // Each row gives a builder, its table, and how many columns it selects. WagePeriodSql, for
    // example, has 12 columns, so its filtered text is 1 + 12 + 5 = 18 lines.
    const TCodeTableText cases[] = {
        {AllowanceDistributionSql, "  \"AllowanceDistribution\" || KG_KODE_VERMENIGVULDIGING as SerializationName,",
         "  TBL_BEREKENING_KODE_VERM_VERG", "where (KG_KODE_VERMENIGVULDIGING in (5,7))", "  KG_KODE_VERMENIGVULDIGING",
         8},
        {AllowanceTaxabilityKindSql, "  \"AllowanceTaxabilityKind\" || KV_KODE_BEREKENING_VER as SerializationName,",
         "  TBL_BEREKENING_KODE_VERG", "where (KV_KODE_BEREKENING_VER in (5,7))", "  KV_KODE_BEREKENING_VER", 7},
        {WageCalculationSql, "  \"Calculation\" || WAGE_ID as SerializationName,", "  TBL_WAGECALCULATION",
         "where (WAGE_ID in (5,7))", "  WAGE_ID", 10},
        {StoredWageCalculationSql, "  \"StoredWageCalculation\" || SWC_ID as SerializationName,",
         "  TBL_STORED_WAGE_CALCULATION", "where (SWC_ID in (5,7))", "  SWC_ID", 10},
        {WagePeriodSql, "  \"WagePeriod\" || WP_ID as SerializationName,", "  TBL_WAGE_PERIODS",
         "where (WP_ID in (5,7))", "  WP_ID", 12},
    };
    // Each code table is checked the same way, at the head, at the tail, and at the end of its
    // column list.
    for (const TCodeTableText& c : cases) {
        // Names the table in any failure from this pass.
        SCOPED_TRACE(c.Table);
        // The ids have a leading space and a space after the comma. The expected filter shows "in
        // (5,7)", so the spaces are removed.
        const TSqlLines filtered = c.Sql(" 5, 7");
        // ASSERT stops this pass when the length is wrong, because the indexes below depend on it.
        ASSERT_EQ(filtered.size(), 1 + c.Columns + 5);
        EXPECT_EQ(filtered[0], "select");
        // Index 0 is "select" and index 1 the first column, so index 2 is the second column, the
        // name line.
        EXPECT_EQ(filtered[2], c.Name);
        // With ids the text ends in five lines: from, table, filter, order by, key.
        EXPECT_EQ(TSqlLines(filtered.end() - 5, filtered.end()),
                  (TSqlLines{"from", c.Table, c.Filter, "order by", c.Order}));
        // Empty ids drop only the filter line, so the text ends in four lines.
        const TSqlLines all = c.Sql("");
        EXPECT_EQ(TSqlLines(all.end() - 4, all.end()), (TSqlLines{"from", c.Table, "order by", c.Order}));
        // Columns sit at indexes 1 to Columns, so this index is the last column. A comma there
        // would run into "from".
        EXPECT_EQ(filtered[c.Columns].find(','), std::string::npos);  // the last column has no comma
    }
}

TEST(SettingsReaderTexts, TaxOptionsAndHourSettings)
{
    // Every settings column carries the employee id. Options is the only column with a value of
    // its own.
    EXPECT_EQ(SqlText(TaxOptionsSql("101")),
              "select\n"
              "  WE_REL_ID as SerializationId,\n"
              "  \"TaxOptions\" || WE_REL_ID as SerializationName,\n"
              "  WE_REL_ID as ID,\n"
              "  WE_REL_ID as Employee,\n"
              "  WE_REL_ID as HourSettings,\n"
              "  WE_REL_ID as IllnessSettings,\n"
              "  WE_REL_ID as VFTSettings,\n"
              "  WE_REL_ID as EndYearsPaymentSettlement,\n"
              "  WE_REL_ID as HolidayAllowanceSettlement,\n"
              "  WE_REL_ID as VacationFreeTimeSettlement,\n"
              "  WE_REL_ID as PeriodExtraData,\n"
              "  WE_REL_ID as IllnessData,\n"
              "  WE_REL_ID as EmployeeContract,\n"
              "  WE_REL_ID as EmployeeOptionFrance,\n"
              "  WE_OPTIONS as Options\n"
              "from\n"
              "  TBL_WERKNEMER_LOONTECHNISCH\n"
              "where\n"
              "(WE_REL_ID in (101))\n"
              "order by\n"
              "  WE_REL_ID\n");
    // This text has no order by. MaxNightshiftPause is fixed at 0.5 for every employee, as the
    // reads below show.
    EXPECT_EQ(SqlText(TaxHourSettingsSql("101,102")),
              "select\n"
              "  WE_REL_ID as Serializationid,\n"
              "  \"TaxHourSettings\" || WE_REL_ID as SerializationName,\n"
              "  WE_REL_ID as ID,\n"
              "  WE_OVERUREN100_BASISUURLOON as IsOvertimeWO,\n"
              "  WE_OVERURENTOESLAG_BASISUURLOON as IsOvertimeSurchargeWO,\n"
              "  WE_TOESLAGTOESLAG_BASISUURLOON as IsHourSurchargeWO,\n"
              "  0.5  as MaxNightshiftPause\n"
              "FROM\n"
              "  TBL_WERKNEMER_LOONTECHNISCH\n"
              "WHERE\n"
              "(WE_REL_ID in (101,102))\n");
    // The illness settings are checked only in part: one fixed column and the tail.
    const TSqlLines illness = TaxIllnessSettingsSql("101");
    // ReductPaymentYears is fixed at 1.00, and it reads back as 1.
    EXPECT_EQ(illness[21], "  1.00 as ReductPaymentYears");
    // The "from " and "where " lines keep a trailing space, so the comparison must include it.
    EXPECT_EQ(TSqlLines(illness.end() - 4, illness.end()),
              (TSqlLines{"from ", "  TBL_WERKNEMER_LOONTECHNISCH", "where ", "(WE_REL_ID in (101))"}));
    // With empty ids the vacation settings have no where clause and end with "order by" on the
    // first column.
    const TSqlLines vft = TaxVFTSettingsSql("");
    // Index 12 is the travel flag column.
    EXPECT_EQ(vft[12], "  WE_VFT_OVER_TRAVEL as IsTravelAccrued");
    EXPECT_EQ(TSqlLines(vft.end() - 4, vft.end()),
              (TSqlLines{"from", "  TBL_WERKNEMER_LOONTECHNISCH", "order by", "  1"}));
}

TEST(SettingsReaderTexts, HourKindsOfBothSettings)
{
    // Both kinds read one table and are told apart by the :SettingType parameter. The illness kind
    // also selects TaxSettingType and has no order by.
    EXPECT_EQ(SqlText(TaxSettingsHourKindSql(THourKindSetting::Illness, "101")),
              "select\n"
              "  TSH_SETTING as IllnessHourKinds,\n"
              "  TSH_ID as SerializationId,\n"
              "  \"TaxSettingHours\" || TSH_ID as SerializationName,\n"
              "  TSH_ID as ID,\n"
              "  TSH_SETTING as TaxSetting,\n"
              "  TSH_SETTING_TYPE as TaxSettingType,\n"
              "  TSH_HOUR_KIND as HourKind,\n"
              "  TSH_CONVERSION_HOUR_KIND as ConversionHourKind\n"
              "from\n"
              "  TBL_TAX_SETTINGS_HOUR_KINDS\n"
              "where\n"
              "  (TSH_SETTING_TYPE =:SettingType)\n"
              " AND \n"
              "(TSH_SETTING in (101))\n");
    // The VFT kind leaves out TaxSettingType and orders by its first column.
    EXPECT_EQ(SqlText(TaxSettingsHourKindSql(THourKindSetting::VFT, "101")),
              "select\n"
              "  TSH_SETTING as VacationHourKinds,\n"
              "  TSH_ID as SerializationId,\n"
              "  \"TaxSettingHours\" || TSH_ID as SerializationName,\n"
              "  TSH_ID as ID,\n"
              "  TSH_SETTING as TaxSetting,\n"
              "  TSH_HOUR_KIND as HourKind,\n"
              "  TSH_CONVERSION_HOUR_KIND as ConversionHourKind\n"
              "from\n"
              "  TBL_TAX_SETTINGS_HOUR_KINDS\n"
              "where\n"
              "  (TSH_SETTING_TYPE = :SettingType)\n"
              " AND\n"
              "(TSH_SETTING in (101))\n"
              "order by\n"
              "  1\n");
    // The values for the parameter: in the fixture, rows with type 1 come back as illness hour
    // kinds and rows with type 0 as vacation hour kinds.
    EXPECT_EQ(HourKindSettingType(THourKindSetting::Illness), 1);
    EXPECT_EQ(HourKindSettingType(THourKindSetting::VFT), 0);
}

// The three supplement kinds share one text of 23 lines. Only the owner column, the name, the
// value column and the code condition differ.
TEST(SettingsReaderTexts, SupplementsDifferInOwnerValueAndCondition)
{
    // One kind with the four lines that differ.
    struct TCase {
        TSupplementKind Kind;
        const char* Owner;
        const char* Name;
        const char* Value;
        const char* Condition;
    };
    // Code 2 is experience years and -1 is jubilee; both take the table value TU_VALUE. Any other
    // code takes the employee's own WT_VALUE.
    const TCase cases[] = {
        {TSupplementKind::ExperienceYears, "  emp_supp.WT_REL_ID as ExperienceYearsSupplements,",
         "  \"ExperienceYearsSupplements\" || emp_supp.ID as SerializationName,",
         "  supp.TU_VALUE as SupplementValue,", "  emp_supp.WT_KODE_TOESLAG = 2 "},
        {TSupplementKind::Jubilate, "  emp_supp.WT_REL_ID as JubilateSupplements,",
         "  \"JubilateSupplements\" || emp_supp.ID as SerializationName,", "  supp.TU_VALUE as SupplementValue,",
         "  emp_supp.WT_KODE_TOESLAG = -1 "},
        {TSupplementKind::Other, "  emp_supp.WT_REL_ID as Supplements,",
         "  \"Supplements\" || emp_supp.ID as SerializationName,", "  emp_supp.WT_VALUE as SupplementValue,",
         "  emp_supp.WT_KODE_TOESLAG NOT IN(-1, 2)"},
    };
    // For each kind the lines at indexes 1, 3 and 11 hold what differs, and the lines from 14 on
    // are the whole tail.
    for (const TCase& c : cases) {
        const TSqlLines lines = SupplementsSql(c.Kind, "101");
        // The indexes below are only meaningful when the text is exactly 23 lines long.
        ASSERT_EQ(lines.size(), 23u);
        EXPECT_EQ(lines[1], c.Owner);
        EXPECT_EQ(lines[3], c.Name);
        EXPECT_EQ(lines[11], c.Value);
        // The condition line and the employee filter are joined by " and ". Rows are ordered by
        // the employee supplement id.
        EXPECT_EQ(SqlText(TSqlLines(lines.begin() + 14, lines.end())),
                  "from\n  TBL_WERKNEMER_TOESLAGEN emp_supp inner join TBL_BAO_TOESLAGEN supp\n"
                  "     on (emp_supp.WT_KODE_TOESLAG = supp.TU_KODE_TOESLAG)\nwhere\n" +
                      std::string(c.Condition) + "\n and \n(emp_supp.WT_REL_ID in (101))\norder by\n  emp_supp.ID\n");
    }
}

// The reservation rules are seven selects, one per kind of rule, each filtered by its own flags.
TEST(SettingsReaderTexts, SevenReservationRuleSelects)
{
    // The ids go into each select's employee filter.
    const std::vector<TSqlLines> selects = VFTReservationSettingsSql("101");
    ASSERT_EQ(selects.size(), 7u);
    // The experience rule needs vacation free time (WE_GEEN_VS = "F") and experience years. Its
    // SerializationId is -1 in the text; the reader numbers the rows itself, as
    // ReservationRulesNumberedOverAllEmployees shows.
    EXPECT_EQ(SqlText(selects[0]),
              "select\n"
              "  WE_REL_ID as Reservations,\n"
              "  -1 as SerializationId,\n"
              "  \"VFTReservationSettings\" as SerializationName,\n"
              "  WE_REL_ID as ID,\n"
              "  WE_REL_ID as VFTSettings,\n"
              "  \"VFTExperience\" as Name,\n"
              "  0 as AccrueType,\n"
              "  0.00 as AccrueValue,\n"
              "  WE_GEM_AANTAL_WERKDAGEN_VS as AccrueDivision,\n"
              "  WE_VS_UREN_AFREKEN as IsPayedOff,\n"
              "  \"T\" as IsMaximized,\n"
              "  \"T\" as IsMaximized_Per,\n"
              "  0.00 as MaxHours,\n"
              "  \"F\" as AllowNegative,\n"
              "  0.00 as MaxNegHours\n"
              "from\n"
              "  TBL_WERKNEMER_LOONTECHNISCH\n"
              "where\n"
              "  (WE_GEEN_VS = \"F\") and (WE_VS_OVER_DIENSTJAREN = \"T\")\n"
              " AND\n"
              "(WE_REL_ID in (101))\n"
              "order by\n"
              "  1\n");
    // The name line of each select in order. Selects 2 and 3 are both "Default" and differ in the
    // columns checked below.
    const char* const names[] = {"\"VFTExperience\"", "\"VFTBonusHours\"", "\"Default\"", "\"Default\"",
                                 "\"VFTAge\"",        "\"VFTSettled\"",    "\"VFTPayment\""};
    // Index 6 is the name line in every select.
    for (size_t i = 0; i < selects.size(); ++i)
        EXPECT_EQ(selects[i][6], std::string("  ") + names[i] + " as Name,");
    // The first default takes IsMaximized from the employee's own flag.
    EXPECT_EQ(selects[2][11], "  WE_OPBOUW_VS_BOVEN38  as IsMaximized,");
    // The second default, by percentage, has AccrueDivision 0.
    EXPECT_EQ(selects[3][9], "  0 as AccrueDivision,");
    // The second default is only for employees who build by percentage.
    EXPECT_EQ(selects[3][19], "  (WE_GEEN_VS = \"F\") and (WE_PERC_VS_TOEPASSEN = \"T\")");
    // The payment rule writes MaxHours as 0.0, unlike the 0.00 of the others.
    EXPECT_EQ(selects[6][13], "  0.0 as MaxHours,");
    // With empty ids the last select keeps its flag condition and drops only the employee filter.
    const TSqlLines all = VFTReservationSettingsSql("")[6];
    // The payment rule is only for employees who do not build by percentage.
    EXPECT_EQ(TSqlLines(all.end() - 4, all.end()),
              (TSqlLines{"where", "  (WE_GEEN_VS = \"F\") and (WE_PERC_VS_TOEPASSEN = \"F\")", "order by", "  1"}));
}

// ---------------------------------------------------------------- reads

class SettingsReaders : public ::testing::Test {
protected:
    // The wage library is initialized before any read and finalized in the destructor, so each
    // test runs between the two.
    SettingsReaders()
    {
        // Initialization comes before the inserts and before any test body that builds model
        // objects.
        payrollWageInitialize();
        // The employer rows are inserted as id 2, then id 1, so insertion order differs from id
        // order. Only "order by WG_ID" makes 'T' the one that counts.
        FDatabase.RunSql(
            // Two employer calculation rows: the first (lowest id) counts.
            "insert into TBL_WERKGEVER_BEREKENING (WG_ID, WG_ONKOSTEN_MAXSVDAGEN) values (2, 'F');"
            "insert into TBL_WERKGEVER_BEREKENING (WG_ID, WG_ONKOSTEN_MAXSVDAGEN) values (1, 'T');"
            "insert into TBL_BELASTING_TYPE_VERGOEDING (BTV_ID, BTV_CODE) values (1, 'VRIJ');"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG, VG_BEL_TYPE_VERGOEDING, VG_BUILD_VACATION, "
            "  VG_BUILD_ENDYEAR) values (5, 'Reiskosten', 1, 6, 1, 1, 'T', 'F');"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (6, 'Lunch', 2, 5, 2);"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (7, 'Caf\xE9', 2, 7, 2);"
            "insert into TBL_BEREKENING_KODE_VERM_VERG values (5, 'Per dag');"
            "insert into TBL_BEREKENING_KODE_VERM_VERG values (6, 'Per week');"
            "insert into TBL_BEREKENING_KODE_VERM_VERG values (7, 'Per maand');"
            "insert into TBL_BEREKENING_KODE_VERG values (5, 'FREE', 'Vrij', null, null);"
            "insert into TBL_BEREKENING_KODE_VERG values (6, 'NET', 'Netto', null, null);"
            "insert into TBL_BEREKENING_KODE_VERG values (7, 'TAXED', 'Belast', null, null);"
            "insert into TBL_WAGECALCULATION (WAGE_DESCRIPTION, WAGE_ID) values ('Standaard', 3);"
            "insert into TBL_WAGECALCULATION (WAGE_DESCRIPTION, WAGE_ID) values ('Schoonmaak', 4);"
            "insert into TBL_STORED_WAGE_CALCULATION (SWC_ID, SWC_WAGE_PERIOD, SWC_STORED_CALCULATION, "
            "  SWC_DESCRIPTION) values (9, 5, 3, 'Mei');"
            "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND, "
            "  WP_PAYDATE, WP_FISCAL_WAGE_PREV_YEAR) values (5, 5, 'Mei', '05/01/2026', '05/31/2026', "
            "  '05/25/2026', 41000);"
            "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND) "
            "  values (6, 14, 'Juni', '06/01/2026', '06/30/2026');"
            // 101: no vacation free time; 102: by days; 103: by percentage,
            // with experience years.
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_OVERUREN100_BASISUURLOON, WE_AAW_WAO, "
            "  WE_ZIEKENGELD_PERCENTAGE, WE_VFT_OVER_TRAVEL, WE_GEEN_VS, WE_PERC_VS_TOEPASSEN, "
            "  WE_VS_OVER_DIENSTJAREN) values (101, 'T', 'T', 70, 'F', 'T', 'F', 'T');"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_OVERUREN100_BASISUURLOON, WE_AAW_WAO, "
            "  WE_ZIEKENGELD_PERCENTAGE, WE_VFT_OVER_TRAVEL, WE_GEEN_VS, WE_PERC_VS_TOEPASSEN, "
            "  WE_VS_OVER_DIENSTJAREN, WE_GEM_AANTAL_WERKDAGEN_VS, WE_BASIS_DAGEN_VS_RECHT, WE_VS_UREN_AFREKEN, "
            "  WE_OPBOUW_VS_BOVEN38, WE_BUILD_VFT_ABOVE152, WE_MAG_VS_NEGATIEF, WE_AANTAL_VS_NEGATIEF) "
            "  values (102, 'F', 'F', 100, 'T', 'F', 'F', 'F', 5, 25, 'T', 'T', 'F', 'T', 16);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_GEEN_VS, WE_PERC_VS_TOEPASSEN, "
            "  WE_VS_OVER_DIENSTJAREN, WE_GEM_AANTAL_WERKDAGEN_VS, WE_PERC_VS_OPBOUW, WE_VS_UREN_AFREKEN) "
            "  values (103, 'F', 'T', 'T', 4, 8.5, 'F');"
            "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (1, 101, 1, 10, 11);"
            "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (2, 101, 0, 20, 21);"
            "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (3, 102, 1, 30, 31);"
            "insert into TBL_TAX_SETTINGS_HOUR_KINDS values (4, 103, 0, 40, 41);"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING) "
            "  values (2, 1, 1.5, 'Ervaringsjaren');"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING) "
            "  values (-1, 2, 250, 'Jubileum');"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING) "
            "  values (4, 1, 3, 'Ploegen');"
            "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING) "
            "  values (5, 1, 4, 'Vuil werk');"
            "insert into TBL_WERKNEMER_TOESLAGEN values (61, 101, 2, 'F', null, 'F', null, 9);"
            "insert into TBL_WERKNEMER_TOESLAGEN values (62, 101, -1, 'F', null, 'F', null, 9);"
            "insert into TBL_WERKNEMER_TOESLAGEN values (63, 101, 4, 'T', 12, 'F', null, 7.25);"
            "insert into TBL_WERKNEMER_TOESLAGEN values (64, 102, 5, 'F', null, 'T', 800, 2);"
            "insert into TBL_WERKNEMER_TOESLAGEN values (65, 103, 2, 'F', null, 'F', null, 9);");
    }
    // Undoes the initialization in the constructor, after each test.
    ~SettingsReaders() override { payrollWageFinalize(); }

    // Each test gets a new database filled by the constructor.
    TPayrollTestDatabase FDatabase;
};

// Allowance 5 reads 'T' from the employer row with WG_ID 1, not 'F' from id 2. Allowance 7 has no
// fiscal type, so the left join gives null, and its build flag was never set.
TEST_F(SettingsReaders, AllowancesComeOnceWithTwoEmployerRows)
{
    // The reader is const, and it serves every read in this test.
    const TAllowanceDataReader reader(Served());
    Owned<TkelClassReaderDataSetItem> two(reader.Read("5,7"));
    EXPECT_EQ(ReaderRecords(two->DataSet(), {"SerializationName", "ID", "Category", "Description", "AllowanceType",
                                             "TaxabilityKind", "IsDailyMaximized", "IsBuildVacationAllowance",
                                             "FiscalTypification"}),
              (Rows{"Allowance5|5|AL|Reiskosten|0|6|T|T|VRIJ", "Allowance7|7|AL|Caf\xE9|1|7|T|null|null"}));
    // Empty ids read all three allowances, in VG_KODE_VERGOEDING order.
    Owned<TkelClassReaderDataSetItem> all(reader.Read(""));
    EXPECT_EQ(ReaderRecords(all->DataSet(), {"SerializationId"}), (Rows{"5", "6", "7"}));
    // The dataset is named after the class that Served returns.
    EXPECT_EQ(all->DataSet()->Name(), "TkelOrderedItem");
}

// Hour kinds by id or all; an employee's illness cases (only those with a
// first day) and their course: the illness from its first to its last day
// (open without one) and the recovery on the day after the last.
TEST_F(SettingsReaders, HourKindsAndIllnessCases)
{
    // Case 4 has no first day and must not appear. Case 3 belongs to employee 102, so a read for
    // 101 gives two cases.
    FDatabase.RunSql("insert into TBL_HOUR_KIND (HK_ID, HK_NAME, HK_DESCRIPTION, HK_COLOR) values (1, 'Normal', 'Normaal', 5);"
                     "insert into TBL_HOUR_KIND (HK_ID, HK_NAME) values (2, 'Illness');"
                     "insert into TBL_ZIEKTEGEVAL values (1, 101, '04/20/2026', '05/12/2026', null);"
                     "insert into TBL_ZIEKTEGEVAL values (2, 101, '06/01/2026', null, null);"
                     "insert into TBL_ZIEKTEGEVAL values (3, 102, '06/01/2026', null, null);"
                     "insert into TBL_ZIEKTEGEVAL values (4, 101, null, '06/03/2026', null);");
    // Hour kinds are read by id or, with empty ids, all of them.
    const THourKindDataReader kinds(Served());
    // Hour kind 2 was inserted without description and color, and those read back as null.
    Owned<TkelClassReaderDataSetItem> all(kinds.Read(""));
    EXPECT_EQ(ReaderRecords(all->DataSet(), {"SerializationName", "ID", "Name", "Description", "Color"}),
              (Rows{"HourKind1|1|Normal|Normaal|5", "HourKind2|2|Illness|null|null"}));
    Owned<TkelClassReaderDataSetItem> one(kinds.Read("2"));
    EXPECT_EQ(ReaderRecords(one->DataSet(), {"Name"}), (Rows{"Illness"}));

    // IllnessType is 0 for both cases, and CaseNr numbers the employee's cases 1 and 2.
    Owned<TkelClassReaderDataSetItem> cases(TIllnessCaseDataReader(Served()).Read("101"));
    EXPECT_EQ(ReaderRecords(cases->DataSet(), {"Illness", "SerializationName", "ID", "IllnessType", "CaseNr"}),
              (Rows{"101|Illness1|1|0|1", "101|Illness2|2|0|2"}));
    // Case 1 runs from 4/20 to 5/12 at 100, and its recovery is the day after, 5/13 to 5/13, at 0.
    // Case 2 has no last day, so its upper bound is null and no recovery row follows.
    Owned<TkelClassReaderDataSetItem> course(TIllnessCourseDataReader(Served()).Read("101"));
    EXPECT_EQ(ReaderRecords(course->DataSet(), {"Course", "SerializationId", "IllnessItem", "LowerBound", "UpperBound",
                                                "Percentage"}),
              (Rows{"1|2|1|4/20/2026|5/12/2026|100", "2|4|2|6/1/2026|null|100", "1|3|1|5/13/2026|5/13/2026|0"}));
}

TEST_F(SettingsReaders, CodeTablesByIdsOrAll)
{
    // Both code-table readers are checked with one list of ids, then with empty ids.
    const TAllowanceDistributionDataReader distributions(Served());
    const TAllowanceTaxabilityKindDataReader kinds(Served());
    struct TCase {
        const char* Ids;
        Rows Distributions;
        Rows Kinds;
    };
    // In each expected row DistributionType is one below the code (code 5 gives 4, code 7 gives
    // 6), and the taxability kinds carry the name and description from their table.
    const TCase cases[] = {
        {"5,7",
         {"AllowanceDistribution5|AL_D|4", "AllowanceDistribution7|AL_D|6"},
         {"AllowanceTaxabilityKind5|AL_TK|FREE|Vrij", "AllowanceTaxabilityKind7|AL_TK|TAXED|Belast"}},
        {"",
         {"AllowanceDistribution5|AL_D|4", "AllowanceDistribution6|AL_D|5", "AllowanceDistribution7|AL_D|6"},
         {"AllowanceTaxabilityKind5|AL_TK|FREE|Vrij", "AllowanceTaxabilityKind6|AL_TK|NET|Netto",
          "AllowanceTaxabilityKind7|AL_TK|TAXED|Belast"}},
    };
    // Names the ids in any failure from this pass.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Ids);
        // Ids "5,7" leave out code 6, and empty ids read all three codes in key order.
        Owned<TkelClassReaderDataSetItem> distribution(distributions.Read(c.Ids));
        EXPECT_EQ(ReaderRecords(distribution->DataSet(), {"SerializationName", "Category", "DistributionType"}),
                  c.Distributions);
        Owned<TkelClassReaderDataSetItem> kind(kinds.Read(c.Ids));
        EXPECT_EQ(ReaderRecords(kind->DataSet(), {"SerializationName", "Category", "Name", "Description"}), c.Kinds);
    }
}

// A TkelDataSetReader over a set of class datasets finds objects by SerializationName, so each
// name has to be in a dataset that was read.
TEST_F(SettingsReaders, WageDefinitionsReadAsModelObjects)
{
    // The set takes the three items, and the dataset reader reads from it.
    Owned<TkelNameOrderedSet> items(rtl::New<TkelNameOrderedSet>());
    items->Add(TWageCalculationDataReader().Read("3"));
    items->Add(TStoredWageCalculationDataReader().Read(""));
    items->Add(TWagePeriodDataReader().Read("5,6"));
    // The reader is built on the set, which it uses but does not take over: items is declared
    // first and outlives it.
    Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(items.Get(), nullptr));

    // ReadObject gives an object typed by name, and As gives null if the type differs. ASSERT
    // stops before the checks would dereference null.
    Owned<TWageCalculation> calculation(rtl::As<TWageCalculation>(reader->ReadObject("Calculation3")));
    ASSERT_TRUE(calculation);
    EXPECT_EQ(calculation->GetID(), 3);
    EXPECT_EQ(calculation->GetDescription(), "Standaard");
    // Only wage calculation 3 was read, so name 4 is in no dataset.
    EXPECT_EQ(reader->ReadObject("Calculation4"), nullptr);  // not asked for

    // Stored calculation 9 points to period 5 and to calculation 3.
    Owned<TStoredWageCalculation> stored(rtl::As<TStoredWageCalculation>(reader->ReadObject("StoredWageCalculation9")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetPeriod(), 5);
    EXPECT_EQ(stored->GetStoredCalculation(), 3);
    EXPECT_EQ(stored->GetDescription(), "Mei");

    // June has number 14 and no pay date. Its upper bound is an object and may be null, so it is
    // checked before being read.
    Owned<TWagePeriod> june(rtl::As<TWagePeriod>(reader->ReadObject("WagePeriod6")));
    ASSERT_TRUE(june);
    EXPECT_EQ(june->GetNr(), 14);
    EXPECT_EQ(june->GetDescription(), "Juni");
    ASSERT_TRUE(june->GetUpperBound());
    EXPECT_EQ(june->GetUpperBound()->AsDateTime(), rtl::EncodeDate(2026, 6, 30));
    // May has a pay date, and its fiscal wage of the year before is 41000.
    Owned<TWagePeriod> may(rtl::As<TWagePeriod>(reader->ReadObject("WagePeriod5")));
    ASSERT_TRUE(may && may->GetPayDate());
    EXPECT_EQ(may->GetPayDate()->AsDateTime(), rtl::EncodeDate(2026, 5, 25));
    EXPECT_EQ(may->GetFiscalWagePrevYear(), 41000);
}

// A wage period read from a class dataset outlives the items and the set that
// held it, and a per-period reader reads with it afterwards.
TEST_F(SettingsReaders, AWagePeriodOutlivesItsDatasetsAndServesAPeriodRead)
{
    // Leave from 4/20 to 5/03 overlaps May (5/1 to 5/31), so a read for the May period finds it.
    FDatabase.RunSql("insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, "
                     "  VRE_STATUS) values (1, 102, '04/20/2026', '05/03/2026', 7, 2);");
    // Declared outside the block, so the period is still held after the block frees the items, the
    // set and the reader.
    Owned<TWagePeriod> may;
    {
        // Everything in this block is gone at its closing brace; only the period in may remains.
        Owned<TkelNameOrderedSet> items(rtl::New<TkelNameOrderedSet>());
        items->Add(TWagePeriodDataReader().Read("5"));
        Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(items.Get(), nullptr));
        // Reset puts the object read into may, which outlives this block.
        may.Reset(rtl::As<TWagePeriod>(reader->ReadObject("WagePeriod5")));
    }
    ASSERT_TRUE(may);
    // The bounds and id of the period come from the object alone, after its datasets are gone.
    const TReaderPeriod period = ReaderPeriodOf(*may);
    EXPECT_EQ(period.ID, 5);
    EXPECT_EQ(period.LowerBound, rtl::EncodeDate(2026, 5, 1));
    EXPECT_EQ(period.UpperBound, rtl::EncodeDate(2026, 5, 31));
    // The leave read takes the period object and empty ids, so it reads every employee.
    Owned<TkelClassReaderDataSetItem> leave(TLeaveItemDataReader(Served()).Read(may.Get(), ""));
    EXPECT_EQ(ReaderRecords(leave->DataSet(), {"SerializationName"}), (Rows{"LeaveItem1"}));
}

TEST_F(SettingsReaders, OneSettingsRowPerEmployee)
{
    // Hour settings, one row per employee. 101 has the overtime flag 'T' and 102 has 'F', and both
    // get the fixed 0.5 pause.
    Owned<TkelClassReaderDataSetItem> hours(TTaxHourSettingsDataReader(Served()).Read("101,102"));
    EXPECT_EQ(ReaderRecords(hours->DataSet(), {"SerializationId", "SerializationName", "IsOvertimeWO",
                                               "MaxNightshiftPause"}),
              (Rows{"101|TaxHourSettings101|T|0.5", "102|TaxHourSettings102|F|0.5"}));
    // Employee 102's flags are stored as 'F'. PayedPercentage comes back as 100 and the fixed
    // ReductPaymentYears as 1.
    Owned<TkelClassReaderDataSetItem> illness(TTaxIllnessSettingsDataReader(Served()).Read("102"));
    EXPECT_EQ(ReaderRecords(illness->DataSet(), {"SerializationName", "TaxPayment", "HasIncapacitatedAllowance",
                                                 "PayedPercentage", "ReductPaymentYears"}),
              (Rows{"TaxIllnessSettings102|F|F|100|1"}));
    // Empty ids read all three employees. 103 was inserted without a travel flag, so it reads
    // null.
    Owned<TkelClassReaderDataSetItem> vft(TTaxVFTSettingsDataReader(Served()).Read(""));
    EXPECT_EQ(ReaderRecords(vft->DataSet(), {"SerializationName", "Employee", "IsTravelAccrued"}),
              (Rows{"TaxVFTSettings101|101|F", "TaxVFTSettings102|102|T", "TaxVFTSettings103|103|null"}));
}

TEST_F(SettingsReaders, HourKindsBySettingType)
{
    // Only rows with type 1 come back: ids 1 (employee 101) and 3 (employee 102).
    Owned<TkelClassReaderDataSetItem> illness(TTaxIllnessSettingsHourKindDataReader(Served()).Read(""));
    EXPECT_EQ(ReaderRecords(illness->DataSet(), {"IllnessHourKinds", "SerializationName", "TaxSettingType",
                                                 "HourKind", "ConversionHourKind"}),
              (Rows{"101|TaxSettingHours1|1|10|11", "102|TaxSettingHours3|1|30|31"}));
    // Only row 2 has type 0 among 101 and 102. Row 4 belongs to 103.
    Owned<TkelClassReaderDataSetItem> vft(TTaxVFTSettingsHourKindDataReader(Served()).Read("101,102"));
    EXPECT_EQ(ReaderRecords(vft->DataSet(), {"VacationHourKinds", "SerializationId", "HourKind"}),
              (Rows{"101|2|20"}));
    // The VFT text does not select TaxSettingType, so the dataset has no such field.
    EXPECT_EQ(vft->DataSet()->FindField("TaxSettingType"), nullptr);
}

TEST_F(SettingsReaders, SupplementsByTheirCodes)
{
    // Rows 61 and 65 have code 2, and both take TU_VALUE 1.5 instead of the employee's own value
    // 9.
    Owned<TkelClassReaderDataSetItem> experience(TExperienceYearsSupplementsDataReader(Served()).Read(""));
    EXPECT_EQ(ReaderRecords(experience->DataSet(), {"ExperienceYearsSupplements", "SerializationName",
                                                    "SupplementCode", "SupplementValue", "Description"}),
              (Rows{"101|ExperienceYearsSupplements61|2|1.5|Ervaringsjaren",
                    "103|ExperienceYearsSupplements65|2|1.5|Ervaringsjaren"}));
    // Row 62 has code -1 and takes the jubilee table value 250.
    Owned<TkelClassReaderDataSetItem> jubilee(TJubilateSupplementsDataReader(Served()).Read("101"));
    EXPECT_EQ(ReaderRecords(jubilee->DataSet(), {"JubilateSupplements", "SerializationName", "SupplementType",
                                                 "SupplementValue"}),
              (Rows{"101|JubilateSupplements62|2|250"}));
    // The others take the employee's own value.
    Owned<TkelClassReaderDataSetItem> others(TSupplementsDataReader(Served()).Read("101,102"));
    // Rows 63 and 64 have neither code, so SupplementValue is the employee's own value (7.25 and
    // 2). Null function and project values read back as null.
    EXPECT_EQ(ReaderRecords(others->DataSet(), {"Supplements", "SerializationName", "SupplementCode",
                                                "SupplementValue", "IsAppliedToFunction", "EmployeeFunction",
                                                "Project"}),
              (Rows{"101|Supplements63|4|7.25|T|12|null", "102|Supplements64|5|2|F|null|800"}));
}

// Each rule select gives its own rows, and the reader numbers them 1 to 5 over all selects in
// select order, whatever the -1 in the text.
TEST_F(SettingsReaders, ReservationRulesNumberedOverAllEmployees)
{
    // Bonus and age rules find no employee here, so five rows come from the seven selects.
    Owned<TkelClassReaderDataSetItem> rules(TTaxVFTReservationSettingsDataReader(Served()).Read("101,102,103"));
    // 101 has no vacation free time; 102 builds by days, 103 by percentage
    // and by experience years. Selects in order: experience, default by days,
    // default by percentage, settled, payment.
    EXPECT_EQ(ReaderRecords(rules->DataSet(), {"SerializationId", "SerializationName", "ID", "Reservations",
                                               "Name", "AccrueType", "AccrueValue", "AccrueDivision",
                                               "IsMaximized", "MaxHours", "AllowNegative", "MaxNegHours"}),
              (Rows{"1|VFTReservationSettings1|103|103|VFTExperience|0|0|4|T|0|F|0",
                    "2|VFTReservationSettings2|102|102|Default|0|25|5|T|7.6|T|16",
                    "3|VFTReservationSettings3|103|103|Default|1|8.5|0|null|7.6|null|null",
                    "4|VFTReservationSettings4|102|102|VFTSettled|0|25|5|F|0|F|0",
                    "5|VFTReservationSettings5|102|102|VFTPayment|0|25|5|F|0|F|0"}));
    // Employee 101 has WE_GEEN_VS = 'T', so every select is empty.
    Owned<TkelClassReaderDataSetItem> none(TTaxVFTReservationSettingsDataReader(Served()).Read("101"));
    EXPECT_EQ(none->DataSet()->RecordCount(), 0);
    // An empty result still has all the fields.
    EXPECT_NE(none->DataSet()->FindField("MaxNegHours"), nullptr);
}

TEST_F(SettingsReaders, TaxOptionsAndTheirNineSettings)
{
    // The classes are taken once and then given to the reader.
    const TTaxSettingsClasses classes = SettingsTestClasses();
    // The options reader gets the served class for its own rows and the nine classes for
    // ReadSettings.
    const TTaxOptionsDataReader reader(Served(), classes);
    // Every settings column holds the employee id, and Options was never set, so it reads null.
    Owned<TkelClassReaderDataSetItem> options(reader.Read("102,103"));
    EXPECT_EQ(ReaderRecords(options->DataSet(), {"SerializationName", "HourSettings", "EmployeeOptionFrance",
                                                 "Options"}),
              (Rows{"TaxOptions102|102|102|null", "TaxOptions103|103|103|null"}));

    // ReadSettings runs the nine settings readers for the same ids and puts their items into one
    // set.
    Owned<TkelNameOrderedSet> settings(reader.ReadSettings("102"));
    // One item per class, including the empty ones, so an employee without some settings still
    // gets all nine.
    ASSERT_EQ(settings->GetSize(), 9);
    // Each item holds what its own reader reads for employee 102.
    const std::pair<const char*, Rows> expected[] = {
        {"TSettingsTestHourSettings", {"TaxHourSettings102"}},
        {"TSettingsTestIllnessSettings", {"TaxIllnessSettings102"}},
        {"TSettingsTestExperienceYears", {}},
        {"TSettingsTestJubilee", {}},
        {"TSettingsTestSupplement", {"Supplements64"}},
        {"TSettingsTestIllnessHourKind", {"TaxSettingHours3"}},
        {"TSettingsTestVFTHourKind", {}},
        {"TSettingsTestVFTSettings", {"TaxVFTSettings102"}},
        {"TSettingsTestReservation",
         {"VFTReservationSettings1", "VFTReservationSettings2", "VFTReservationSettings3"}}};
    // Employee 102 has no supplement with code 2 or -1 and no hour kind of type 0, so those three
    // items are empty. The reservation rules are numbered 1 to 3 within this read.
    for (const auto& [name, rows] : expected) {
        // Names the class in any failure from this loop.
        SCOPED_TRACE(name);
        // The items are found by class name, and As gives null for an item of another type.
        auto* item = rtl::As<TkelClassReaderDataSetItem>(settings->GetByName(name));
        // Stops this pass before the dataset of a null item is used.
        ASSERT_TRUE(item);
        EXPECT_EQ(ReaderRecords(item->DataSet(), {"SerializationName"}), rows);
    }
}

}  // namespace

namespace {

// A later select or reader that fails leaves nothing behind: the rows and
// items read before it are freed (the sanitizer build reports a leak), and
// the caller gets the error, not a part of the result.
TEST_F(SettingsReaders, AFailingLaterSelectOrReaderHandsOutNothing)
{
    // Only the second reservation rule reads WE_BONUS_NAAR_VS.
    FDatabase.RunSql("alter table TBL_WERKNEMER_LOONTECHNISCH drop WE_BONUS_NAAR_VS;");
    // The first select still reads, and the second, the bonus rule, fails on the dropped column.
    // The error comes out of Read instead of a partial dataset.
    EXPECT_ANY_THROW(TTaxVFTReservationSettingsDataReader(Served()).Read("102,103"));

    // Only the fifth settings reader (the employee's own supplements) reads
    // WT_VALUE: four items are in the set when it fails.
    FDatabase.RunSql("alter table TBL_WERKNEMER_TOESLAGEN drop WT_VALUE;");
    // Dropping WT_VALUE makes the supplements reader fail, fifth of the nine.
    const TTaxSettingsClasses classes = SettingsTestClasses();
    const TTaxOptionsDataReader reader(Served(), classes);
    // The four items read before the failure are freed, and no set is handed out.
    EXPECT_ANY_THROW(reader.ReadSettings("101,102"));
    // The jubilee text reads TU_VALUE, not WT_VALUE, so it still reads. The database and the
    // readers still work after the failures.
    Owned<TkelClassReaderDataSetItem> jubilee(TJubilateSupplementsDataReader(Served()).Read("101"));
    EXPECT_EQ(ReaderRecords(jubilee->DataSet(), {"SerializationName"}), (Rows{"JubilateSupplements62"}));
}

}  // namespace

namespace {

// Inside a caller's transaction a reader sees what the caller has written and
// not yet committed (8-bit text as it was written) and leaves the transaction
// open; after the rollback the row is gone for the reader too.
TEST_F(SettingsReaders, ReadsInsideTheCallersTransactionAndLeavesItOpen)
{
    // The test's own connection. The reader should work inside the transaction started on it.
    TUniKvConnection* connection = FDatabase.Connection();
    // The transaction stays open across the read, so the insert below is not committed.
    connection->StartTransaction();
    connection->ExecSQL("insert into TBL_BEREKENING_KODE_VERM_VERG values (8, 'Per ann\xE9\x65')");
    // The reader is created after the insert, but the read itself is what has to see the row.
    const TAllowanceDistributionDataReader reader(Served());
    {
        // Kept in its own block, so the dataset is freed before the transaction is checked.
        Owned<TkelClassReaderDataSetItem> inside(reader.Read("8"));
        // The uncommitted row is visible, and its 8-bit text comes back with the same bytes.
        EXPECT_EQ(ReaderRecords(inside->DataSet(), {"SerializationName", "Description"}),
                  (Rows{"AllowanceDistribution8|Per ann\xE9\x65"}));
    }
    // The read neither commits nor ends the caller's transaction.
    EXPECT_TRUE(connection->InTransaction());
    // Rolling back removes code 8.
    connection->Rollback();
    // After the rollback the reader finds nothing for code 8.
    Owned<TkelClassReaderDataSetItem> after(reader.Read("8"));
    EXPECT_EQ(after->DataSet()->RecordCount(), 0);
}

}  // namespace

namespace {

// A WIN1252 column read through a UTF8 connection: the reader's dataset holds
// the whole text as UTF-8 (longer in bytes than the column in characters).
TEST(SettingsReadersCharacterSets, Win1252TextThroughAUtf8Connection)
{
    // A database of its own, because the table is rebuilt with a single-byte character set.
    TPayrollTestDatabase database;
    // The description column holds 10 characters in WIN1252. The value fills it exactly: three
    // ASCII letters and seven single-byte characters.
    database.RunSql("drop table TBL_BEREKENING_KODE_VERM_VERG;"
                    "create table TBL_BEREKENING_KODE_VERM_VERG (KG_KODE_VERMENIGVULDIGING integer not null, "
                    "  KG_OMSCHRIJVING varchar(10) character set WIN1252);"
                    "insert into TBL_BEREKENING_KODE_VERM_VERG values (5, 'Caf\xE9\xE9\xE9\xE9\xE9\xE9\xE9');");
    // The character set is changed only while the connection is closed, then the connection is
    // opened again.
    database.Connection()->Close();
    database.Connection()->SetCharSet("UTF8");
    database.Connection()->Open();
    // Reads every row through the UTF8 connection.
    Owned<TkelClassReaderDataSetItem> read(TAllowanceDistributionDataReader(Served()).Read(""));
    // The expected value is 17 bytes, more than the column's 10 characters. The dataset must hold
    // the whole text and not cut it to the column length.
    EXPECT_EQ(ReaderRecords(read->DataSet(), {"Description"}),
              (Rows{"Caf\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}));
}

}  // namespace
