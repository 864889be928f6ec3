/*
 * Builds the selects for the payroll code tables (allowances, wage calculations, periods, hour
 * kinds), for illness cases and courses, and for each employee's tax settings, and defines the
 * readers that run them. Most readers hand one select to ReadSingleSelect. The illness-course and
 * VFT reservation-settings readers run several selects on one TReaderRun. The hour-kind settings
 * reader binds a query parameter before its select runs. TTaxOptionsDataReader::ReadSettings runs
 * nine settings readers for the same employee ids and gathers their items into one name-ordered
 * set that it hands to the caller.
 */
#include "un_SettingsReaders.h"

#include "AlgDatabase.h"
#include "Handles.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_WageCalculation.h"
#include "un_WagePeriod.h"

#include <initializer_list>

// ---------------------------------------------------------------- SQL texts

namespace {

// Format (one %s) filled with the checked ids, when there are ids.
void AddIdFilterLine(TSqlLines& Lines, const char* Format, const std::string& Ids)
{
    // With empty Ids no filter line is written, so the select reads every row of the table.
    if (!Ids.empty())
        Lines.push_back(rtl::Format(Format, {CheckedIdList(Ids)}));
}

// "from" and the table, the code-table filter and the ordering.
TSqlLines& FinishCodeTable(TSqlLines& Lines, const char* Table, const char* Filter, const char* Order,
                           const std::string& Ids)
{
    // The order of the lines is fixed: the filter has to come after "from" and before "order by"
    // for the SQL to be valid.
    AddLines(Lines, {"from", Table});
    AddIdFilterLine(Lines, Filter, Ids);
    AddLines(Lines, {"order by", Order});
    return Lines;
}

}  // namespace

TSqlLines AllowanceSql(const std::string& Ids)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"SerializationId", "allowance.VG_KODE_VERGOEDING"},
                             {"SerializationName", "\"Allowance\" || allowance.VG_KODE_VERGOEDING"},
                             {"ID", "allowance.VG_KODE_VERGOEDING"},
                             {"Category", "\"AL\""},
                             {"CategoryID", "allowance.VG_KODE_VERGOEDING"},
                             {"Name", "\"\""},
                             {"Description", "allowance.VG_OMSCHRIJVING"},
                             {"AllowanceType", "cast(allowance.VG_IS_VERGOEDING_OF_INHOUDING - 1 as INTEGER)"},
                             {"TaxabilityKind", "allowance.VG_KODE_BEREKENING"},
                             {"Distribution", "allowance.VG_KODE_VERMENIGVULDIG"},
                             {"IsDailyMaximized", "employer.WG_ONKOSTEN_MAXSVDAGEN"},
                             {"IsBuildVacationAllowance", "allowance.VG_BUILD_VACATION"},
                             {"IsBuildEndYearsPayment", "allowance.VG_BUILD_ENDYEAR"},
                             {"FiscalTypification", "fiscaltype.BTV_CODE"}});
    // The left join keeps allowances that have no fiscal type, and those get a null
    // FiscalTypification. The comma then combines every allowance with a one-row subquery, so each
    // row carries WG_ONKOSTEN_MAXSVDAGEN of the employer calculation with the lowest WG_ID.
    AddLines(lines, {"from", "  TBL_BAO_VERGOEDINGEN allowance left join ", "  TBL_BELASTING_TYPE_VERGOEDING fiscaltype",
                     "    on allowance.VG_BEL_TYPE_VERGOEDING = fiscaltype.BTV_ID,",
                     "  (select first 1 WG_ONKOSTEN_MAXSVDAGEN from TBL_WERKGEVER_BEREKENING order by WG_ID) employer"});
    // The ids are allowance codes. Without ids every allowance is read.
    AddIdFilterLine(lines, "where (VG_KODE_VERGOEDING in (%s))", Ids);
    AddLines(lines, {"order by", "  VG_KODE_VERGOEDING"});
    return lines;
}

TSqlLines AllowanceDistributionSql(const std::string& Ids)
{
    TSqlLines lines{"select"};
    // DistributionType is the code minus one: code 1 becomes 0 and code 3 becomes 2. AllowanceSql
    // does the same shift for AllowanceType with its own column.
    AddColumns(lines, "  ", {{"SerializationId", "KG_KODE_VERMENIGVULDIGING"},
                             {"SerializationName", "\"AllowanceDistribution\" || KG_KODE_VERMENIGVULDIGING"},
                             {"ID", "KG_KODE_VERMENIGVULDIGING"},
                             {"Category", "\"AL_D\""},
                             {"CategoryId", "KG_KODE_VERMENIGVULDIGING"},
                             {"Name", "\"\""},
                             {"Description", "KG_OMSCHRIJVING"},
                             {"DistributionType", "cast((KG_KODE_VERMENIGVULDIGING - 1) as INTEGER)"}});
    return FinishCodeTable(lines, "  TBL_BEREKENING_KODE_VERM_VERG", "where (KG_KODE_VERMENIGVULDIGING in (%s))",
                           "  KG_KODE_VERMENIGVULDIGING", Ids);
}

TSqlLines AllowanceTaxabilityKindSql(const std::string& Ids)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"SerializationId", "KV_KODE_BEREKENING_VER"},
                             {"SerializationName", "\"AllowanceTaxabilityKind\" || KV_KODE_BEREKENING_VER"},
                             {"ID", "KV_KODE_BEREKENING_VER"},
                             {"Category", "\"AL_TK\""},
                             {"CategoryId", "KV_KODE_BEREKENING_VER"},
                             {"Name", "KV_NAME"},
                             {"Description", "KV_OMSCHRIJVING"}});
    return FinishCodeTable(lines, "  TBL_BEREKENING_KODE_VERG", "where (KV_KODE_BEREKENING_VER in (%s))",
                           "  KV_KODE_BEREKENING_VER", Ids);
}

TSqlLines WageCalculationSql(const std::string& Ids)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"SerializationId", "WAGE_ID"},
                             {"SerializationName", "\"Calculation\" || WAGE_ID"},
                             {"ID", "WAGE_ID"},
                             {"Description", "WAGE_DESCRIPTION"},
                             {"Calculation", "WAGE_CALCULATION"},
                             {"JournalData", "WAGE_JOURNALDATA"},
                             {"ReportData", "WAGE_REPORTDATA"},
                             {"PaymentData", "WAGE_PAYMENTDATA"},
                             {"Settings", "WAGE_SETTINGS"},
                             {"InitialPeriod", "WAGE_INITIALPERIOD"}});
    return FinishCodeTable(lines, "  TBL_WAGECALCULATION", "where (WAGE_ID in (%s))", "  WAGE_ID", Ids);
}

TSqlLines StoredWageCalculationSql(const std::string& Ids)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"SerializationId", "SWC_ID"},
                             {"SerializationName", "\"StoredWageCalculation\" || SWC_ID"},
                             {"ID", "SWC_ID"},
                             {"Period", "SWC_WAGE_PERIOD"},
                             {"StoredCalculation", "SWC_STORED_CALCULATION"},
                             {"Description", "SWC_DESCRIPTION"},
                             {"Calculation", "SWC_CALCULATION"},
                             {"JournalData", "SWC_JOURNALDATA"},
                             {"ReportData", "SWC_REPORTDATA"},
                             {"Settings", "SWC_SETTINGS"}});
    return FinishCodeTable(lines, "  TBL_STORED_WAGE_CALCULATION", "where (SWC_ID in (%s))", "  SWC_ID", Ids);
}

TSqlLines WagePeriodSql(const std::string& Ids)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"SerializationId", "WP_ID"},
                             {"SerializationName", "\"WagePeriod\" || WP_ID"},
                             {"ID", "WP_ID"},
                             {"Nr", "WP_NR"},
                             {"Description", "WP_DESCRIPTION"},
                             {"LowerBound", "WP_LOWER_BOUND"},
                             {"UpperBound", "WP_UPPER_BOUND"},
                             {"DeclarationLowerBound", "WP_DECLARATION_LOWER"},
                             {"DeclarationUpperBound", "WP_DECLARATION_UPPER"},
                             {"Attributes", "WP_ATTRIBUTES"},
                             {"PayDate", "WP_PAYDATE"},
                             {"FiscalWagePrevYear", "WP_FISCAL_WAGE_PREV_YEAR"}});
    return FinishCodeTable(lines, "  TBL_WAGE_PERIODS", "where (WP_ID in (%s))", "  WP_ID", Ids);
}

TSqlLines HourKindSql(const std::string& Ids)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"SerializationId", "HK_ID"},
                             {"SerializationName", "\"HourKind\" || HK_ID"},
                             {"ID", "HK_ID"},
                             {"Name", "HK_NAME"},
                             {"Description", "HK_DESCRIPTION"},
                             {"Color", "HK_COLOR"}});
    return FinishCodeTable(lines, "  TBL_HOUR_KIND", "where (HK_ID in (%s))", "  HK_ID", Ids);
}

TSqlLines IllnessCaseSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"Illness", "ZG_REL_ID"},
                             {"SerializationId", "ZG_ID"},
                             {"SerializationName", "\"Illness\" || ZG_ID"},
                             {"ID", "ZG_ID"},
                             {"IllnessType", "0"},
                             {"CaseNr", "ZG_ID"}});
    // Only cases with a start date are read. IllnessType is always 0 and CaseNr repeats the case
    // id.
    AddLines(lines, {"from", "  TBL_ZIEKTEGEVAL", "where", "  (ZG_DATUM_VAN is not null)"});
    AddEmployeeFilterLines(lines, " and ", "ZG_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  ZG_ID"});
    return lines;
}

std::vector<TSqlLines> IllnessCourseSql(const std::string& EmployeeIds)
{
    std::vector<TSqlLines> selects;
    // Two selects are built: the first pass is the illness course from the case's dates, the
    // second is the recovery course.
    for (bool recovery : {false, true}) {
        // The two passes give one case two distinct ids. Case 7, for example, gives course 14 for
        // the illness and course 15 for the recovery, so the two selects never share an id.
        const std::string id = recovery ? "cast(ZG_ID * 2 + 1 as integer)" : "cast(ZG_ID * 2 as integer)";
        TSqlLines lines{"select"};
        AddColumns(lines, "  ", {{"Course", "ZG_ID"},
                                 {"SerializationId", id},
                                 {"SerializationName", "\"IllnessCourse\" || " + id},
                                 {"ID", id},
                                 {"IllnessItem", "ZG_ID"},
                                 {"LowerBound", recovery ? "ZG_DATUM_TOT + 1" : "ZG_DATUM_VAN"},
                                 {"UpperBound", recovery ? "ZG_DATUM_TOT + 1" : "ZG_DATUM_TOT"},
                                 {"Percentage", recovery ? "cast(0 as double precision)"
                                                         : "cast(100 as double precision)"}});
        AddLines(lines, {"from", "  TBL_ZIEKTEGEVAL", "where", "  (ZG_DATUM_VAN is not null)"});
        // Only cases with an end date get a recovery course. An open case yields only the illness
        // course, whose UpperBound is null.
        if (recovery)
            lines.push_back("  and (ZG_DATUM_TOT is not null)");
        AddEmployeeFilterLines(lines, " and ", "ZG_REL_ID", EmployeeIds);
        // Column 2 is SerializationId, the course id.
        AddLines(lines, {"order by", "  2"});
        selects.push_back(std::move(lines));
    }
    return selects;
}

TSqlLines TaxOptionsSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // Every reference to a settings object is the employee id, the same value that the
    // tax-settings selects below give as their ID. Only Options is read from its own column.
    AddColumns(lines, "  ", {{"SerializationId", "WE_REL_ID"},
                             {"SerializationName", "\"TaxOptions\" || WE_REL_ID"},
                             {"ID", "WE_REL_ID"},
                             {"Employee", "WE_REL_ID"},
                             {"HourSettings", "WE_REL_ID"},
                             {"IllnessSettings", "WE_REL_ID"},
                             {"VFTSettings", "WE_REL_ID"},
                             {"EndYearsPaymentSettlement", "WE_REL_ID"},
                             {"HolidayAllowanceSettlement", "WE_REL_ID"},
                             {"VacationFreeTimeSettlement", "WE_REL_ID"},
                             {"PeriodExtraData", "WE_REL_ID"},
                             {"IllnessData", "WE_REL_ID"},
                             {"EmployeeContract", "WE_REL_ID"},
                             {"EmployeeOptionFrance", "WE_REL_ID"},
                             {"Options", "WE_OPTIONS"}});
    AddLines(lines, {"from", "  TBL_WERKNEMER_LOONTECHNISCH"});
    AddEmployeeFilterLines(lines, "where", "WE_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  WE_REL_ID"});
    return lines;
}

TSqlLines TaxHourSettingsSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // MaxNightshiftPause is the constant 0.5 for every employee rather than a stored value.
    AddColumns(lines, "  ", {{"Serializationid", "WE_REL_ID"},
                             {"SerializationName", "\"TaxHourSettings\" || WE_REL_ID"},
                             {"ID", "WE_REL_ID"},
                             {"IsOvertimeWO", "WE_OVERUREN100_BASISUURLOON"},
                             {"IsOvertimeSurchargeWO", "WE_OVERURENTOESLAG_BASISUURLOON"},
                             {"IsHourSurchargeWO", "WE_TOESLAGTOESLAG_BASISUURLOON"},
                             {"MaxNightshiftPause", "0.5 "}});
    AddLines(lines, {"FROM", "  TBL_WERKNEMER_LOONTECHNISCH"});
    AddEmployeeFilterLines(lines, "WHERE", "WE_REL_ID", EmployeeIds);
    return lines;
}

TSqlLines TaxIllnessSettingsSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // TaxPayment and HasIncapacitatedAllowance both come from WE_AAW_WAO, and ReductPaymentYears
    // is the constant 1.00 for every row.
    AddColumns(lines, "  ", {{"SerializationId", "WE_REL_ID"},
                             {"SerializationName", "\"TaxIllnessSettings\" || WE_REL_ID"},
                             {"ID", "WE_REL_ID"},
                             {"TaxPayment", "WE_AAW_WAO"},
                             {"WasIncapacitated", "WE_ARBEIDSONGESCHIKT"},
                             {"HasIncapacitatedAllowance", "WE_AAW_WAO"},
                             {"IsOrganDonor", "WE_ORGAANDONOR"},
                             {"ApplyQualifyingDays", "WE_WACHTDAGEN_INHOUDEN"},
                             {"IsFullSupplement", "WN_ZIEK_3E_DAG_100PROC"},
                             {"FullSupplementServiceYears", "WE_SUPPLEMENT_SERVICE_YEARS"},
                             {"IsPayedToSubstitute", "WE_OPROEPKRACHT_ZIEKGELD"},
                             {"IsPregnancyPayed", "WE_ZWANGER_TOCH_BETALEN"},
                             {"PayedPercentage", "WE_ZIEKENGELD_PERCENTAGE"},
                             {"PayableCondition", "WE_KODE_ZIEKENGELD_WERKNEMER"},
                             {"IncapacitatedYears", "WE_INCAPACITATED_YEARS"},
                             {"IncPercentageServiceYears", "WE_INC_PERC_SERVICE_YEARS"},
                             {"QualifyingDays", "WE_QUALIFYING_DAYS"},
                             {"QualifyingHours", "WE_QUALIFYING_HOURS"},
                             {"QualifyingIllness", "WE_QUALIFYING_ILLNESS"},
                             {"QualifyingHoursServiceYears", "WE_QHOURS_SERVICE_YEARS"},
                             {"ReductPaymentYears", "1.00"}});
    AddLines(lines, {"from ", "  TBL_WERKNEMER_LOONTECHNISCH"});
    AddEmployeeFilterLines(lines, "where ", "WE_REL_ID", EmployeeIds);
    return lines;
}

TSqlLines TaxVFTSettingsSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // One row per employee tax record, keyed by the employee id, with the flags that decide
    // whether overtime, surcharge, extra and travel hours accrue VFT.
    AddColumns(lines, "  ", {{"SerializationId", "WE_REL_ID"},
                             {"SerializationName", "\"TaxVFTSettings\" || WE_REL_ID"},
                             {"ID", "WE_REL_ID"},
                             {"Employee", "WE_REL_ID"},
                             {"IsOvertimeDirectAccrued", "WE_ALTIJD_OVER_NAAR_VS"},
                             {"MaxOvertimeDirectAccrue", "WE_AANTAL_OVER_NAAR_VS"},
                             {"MaxSurchargeDirectAccrue", "WE_AANTAL_TOESLAG_NAAR_VS"},
                             {"IsSurchargeDirectAccrued", "WE_ALTIJD_TOESLAG_NAAR_VS"},
                             {"IsOvertimeAccrued", "WE_VS_OVER_OVERUREN"},
                             {"IsSurchargeAccrued", "WE_VS_OVER_TOESLAGUREN"},
                             {"IsExtraWorkedAccrued", "WE_VFT_OVER_EXTRA"},
                             {"IsTravelAccrued", "WE_VFT_OVER_TRAVEL"}});
    AddLines(lines, {"from", "  TBL_WERKNEMER_LOONTECHNISCH"});
    AddEmployeeFilterLines(lines, "where ", "WE_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

int32_t HourKindSettingType(THourKindSetting Setting)
{
    // Illness gives 1 and every other setting gives 0. The value is bound to :SettingType and
    // compared with TSH_SETTING_TYPE, so each reader sees only its own rows of the shared table.
    return Setting == THourKindSetting::Illness ? 1 : 0;
}

TSqlLines TaxSettingsHourKindSql(THourKindSetting Setting, const std::string& EmployeeIds)
{
    const bool illness = Setting == THourKindSetting::Illness;
    TSqlLines lines{"select"};
    // The owner column is named after the setting, so the same table serves as illness hour kinds
    // or vacation hour kinds.
    AddColumns(lines, "  ", {{illness ? "IllnessHourKinds" : "VacationHourKinds", "TSH_SETTING"},
                             {"SerializationId", "TSH_ID"},
                             {"SerializationName", "\"TaxSettingHours\" || TSH_ID"},
                             {"ID", "TSH_ID"},
                             {"TaxSetting", "TSH_SETTING"}});
    // A comma is added because more columns follow: the optional TaxSettingType line, which
    // carries its own comma, and then the hour kinds.
    lines.back() += ",";
    if (illness)
        lines.push_back("  TSH_SETTING_TYPE as TaxSettingType,");
    AddColumns(lines, "  ", {{"HourKind", "TSH_HOUR_KIND"}, {"ConversionHourKind", "TSH_CONVERSION_HOUR_KIND"}});
    AddLines(lines, {"from", "  TBL_TAX_SETTINGS_HOUR_KINDS", "where",
                     illness ? "  (TSH_SETTING_TYPE =:SettingType)" : "  (TSH_SETTING_TYPE = :SettingType)"});
    AddEmployeeFilterLines(lines, illness ? " AND " : " AND", "TSH_SETTING", EmployeeIds);
    // Only the vacation select is ordered, on column 1, the owner.
    if (!illness)
        AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines SupplementsSql(TSupplementKind Kind, const std::string& EmployeeIds)
{
    struct TKindText {
        const char* Owner;
        const char* Name;
        const char* Value;
        const char* Condition;
    };
    // The entry is picked by the kind's integer value, so the entries follow the enum's order.
    // Supplement code 2 means experience years and -1 means jubilee, and every other code is an
    // ordinary supplement. The first two take their value from the supplement table (TU_VALUE),
    // the last from the employee's own row (WT_VALUE).
    static const TKindText texts[] = {
        {"ExperienceYearsSupplements", "\"ExperienceYearsSupplements\" || emp_supp.ID", "supp.TU_VALUE",
         "  emp_supp.WT_KODE_TOESLAG = 2 "},
        {"JubilateSupplements", "\"JubilateSupplements\" || emp_supp.ID", "supp.TU_VALUE",
         "  emp_supp.WT_KODE_TOESLAG = -1 "},
        {"Supplements", "\"Supplements\" || emp_supp.ID", "emp_supp.WT_VALUE",
         "  emp_supp.WT_KODE_TOESLAG NOT IN(-1, 2)"}};
    const TKindText& text = texts[static_cast<int>(Kind)];
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{text.Owner, "emp_supp.WT_REL_ID"},
                             {"SerializationId", "emp_supp.ID"},
                             {"SerializationName", text.Name},
                             {"ID", "emp_supp.ID"},
                             {"Employee", "emp_supp.WT_REL_ID"},
                             {"IsAppliedToFunction", "emp_supp.WT_APPLY_TO_FUNCTION"},
                             {"EmployeeFunction", "emp_supp.WT_EMPLOYEE_FUNCTION"},
                             {"IsAppliedToProject", "emp_supp.WT_APPLY_TO_PROJECT"},
                             {"Project", "emp_supp.WT_PROJECT"},
                             {"SupplementType", "supp.TU_SURCHARGE_TYPE"},
                             {"SupplementValue", text.Value},
                             {"SupplementCode", "supp.TU_KODE_TOESLAG"},
                             {"Description", "supp.TU_OMSCHRIJVING"}});
    // The inner join drops employee supplements whose code has no row in TBL_BAO_TOESLAGEN.
    AddLines(lines, {"from", "  TBL_WERKNEMER_TOESLAGEN emp_supp inner join TBL_BAO_TOESLAGEN supp",
                     "     on (emp_supp.WT_KODE_TOESLAG = supp.TU_KODE_TOESLAG)", "where", text.Condition});
    AddEmployeeFilterLines(lines, " and ", "emp_supp.WT_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  emp_supp.ID"});
    return lines;
}

namespace {

// The columns of one VFT reservation rule, in select order.
struct TReservationRule {
    const char* Name;
    const char* AccrueType;
    const char* AccrueValue;
    const char* AccrueDivision;
    const char* IsPayedOff;
    const char* IsMaximized;
    const char* IsMaximizedPer;
    const char* MaxHours;
    const char* AllowNegative;
    const char* MaxNegHours;
    const char* Condition;
};

// Seven rules, each read as its own select, and each requires WE_GEEN_VS = "F". The two "Default"
// rules exclude each other through WE_PERC_VS_TOEPASSEN. With "F" the rule accrues by days
// (AccrueType 0, base days divided by average workdays); with "T" it accrues by percentage
// (AccrueType 1, division 0). VFTSettled and VFTPayment share the days rule's condition.
const TReservationRule ReservationRules[] = {
    {"\"VFTExperience\"", "0", "0.00", "WE_GEM_AANTAL_WERKDAGEN_VS", "WE_VS_UREN_AFREKEN", "\"T\"", "\"T\"", "0.00",
     "\"F\"", "0.00", "  (WE_GEEN_VS = \"F\") and (WE_VS_OVER_DIENSTJAREN = \"T\")"},
    {"\"VFTBonusHours\"", "0", "0.00", "WE_GEM_AANTAL_WERKDAGEN_VS", "\"F\"", "\"T\"", "\"T\"", "0.00", "\"F\"",
     "0.00", "  (WE_GEEN_VS = \"F\") and (WE_BONUS_NAAR_VS = \"T\")"},
    {"\"Default\"", "0", "WE_BASIS_DAGEN_VS_RECHT", "WE_GEM_AANTAL_WERKDAGEN_VS", "WE_VS_UREN_AFREKEN",
     "WE_OPBOUW_VS_BOVEN38 ", "WE_BUILD_VFT_ABOVE152", "7.6", "WE_MAG_VS_NEGATIEF", "WE_AANTAL_VS_NEGATIEF",
     "  (WE_GEEN_VS = \"F\") and (WE_PERC_VS_TOEPASSEN = \"F\")"},
    {"\"Default\"", "1", "WE_PERC_VS_OPBOUW", "0", "WE_VS_UREN_AFREKEN", "WE_OPBOUW_VS_BOVEN38 ",
     "WE_BUILD_VFT_ABOVE152", "7.6", "WE_MAG_VS_NEGATIEF", "WE_AANTAL_VS_NEGATIEF",
     "  (WE_GEEN_VS = \"F\") and (WE_PERC_VS_TOEPASSEN = \"T\")"},
    {"\"VFTAge\"", "0", "0.00", "WE_GEM_AANTAL_WERKDAGEN_VS", "WE_VS_UREN_AFREKEN", "\"T\"", "\"T\"", "0.00",
     "\"F\"", "0.00", "  (WE_GEEN_VS = \"F\") and (WE_VS_OVER_LEEFTIJD = \"T\")"},
    {"\"VFTSettled\"", "0", "WE_BASIS_DAGEN_VS_RECHT", "WE_GEM_AANTAL_WERKDAGEN_VS", "WE_VS_UREN_AFREKEN",
     "\"F\"", "\"F\"", "0.0", "\"F\"", "0.00", "  (WE_GEEN_VS = \"F\") and (WE_PERC_VS_TOEPASSEN = \"F\")"},
    {"\"VFTPayment\"", "0", "WE_BASIS_DAGEN_VS_RECHT", "WE_GEM_AANTAL_WERKDAGEN_VS", "WE_VS_UREN_AFREKEN",
     "\"F\"", "\"F\"", "0.0", "\"F\"", "0.00", "  (WE_GEEN_VS = \"F\") and (WE_PERC_VS_TOEPASSEN = \"F\")"}};

TSqlLines ReservationRuleSql(const TReservationRule& Rule, const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // Every row has SerializationId -1 and the employee id as ID. One employee can therefore get
    // up to seven rows that share these values, which is why the reader renumbers after all
    // selects have run.
    AddColumns(lines, "  ", {{"Reservations", "WE_REL_ID"},
                             {"SerializationId", "-1"},
                             {"SerializationName", "\"VFTReservationSettings\""},
                             {"ID", "WE_REL_ID"},
                             {"VFTSettings", "WE_REL_ID"},
                             {"Name", Rule.Name},
                             {"AccrueType", Rule.AccrueType},
                             {"AccrueValue", Rule.AccrueValue},
                             {"AccrueDivision", Rule.AccrueDivision},
                             {"IsPayedOff", Rule.IsPayedOff},
                             {"IsMaximized", Rule.IsMaximized},
                             {"IsMaximized_Per", Rule.IsMaximizedPer},
                             {"MaxHours", Rule.MaxHours},
                             {"AllowNegative", Rule.AllowNegative},
                             {"MaxNegHours", Rule.MaxNegHours}});
    AddLines(lines, {"from", "  TBL_WERKNEMER_LOONTECHNISCH", "where", Rule.Condition});
    AddEmployeeFilterLines(lines, " AND", "WE_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

}  // namespace

std::vector<TSqlLines> VFTReservationSettingsSql(const std::string& EmployeeIds)
{
    std::vector<TSqlLines> selects;
    // One select per rule, in the order of ReservationRules.
    for (const TReservationRule& rule : ReservationRules)
        selects.push_back(ReservationRuleSql(rule, EmployeeIds));
    return selects;
}

// ---------------------------------------------------------------- readers

TkelClassReaderDataSetItem* TAllowanceDataReader::Read(const std::string& Ids) const
{
    return ReadSingleSelect(Served(), AllowanceSql(Ids), nullptr);
}

TkelClassReaderDataSetItem* TAllowanceDistributionDataReader::Read(const std::string& Ids) const
{
    return ReadSingleSelect(Served(), AllowanceDistributionSql(Ids), nullptr);
}

TkelClassReaderDataSetItem* TAllowanceTaxabilityKindDataReader::Read(const std::string& Ids) const
{
    return ReadSingleSelect(Served(), AllowanceTaxabilityKindSql(Ids), nullptr);
}

TkelClassReaderDataSetItem* TWageCalculationDataReader::Read(const std::string& Ids) const
{
    // The item class here is fixed to TWageCalculation, and likewise to TStoredWageCalculation and
    // TWagePeriod below, instead of coming from Served().
    return ReadSingleSelect(TWageCalculation::StaticClass(), WageCalculationSql(Ids), nullptr);
}

TkelClassReaderDataSetItem* TStoredWageCalculationDataReader::Read(const std::string& Ids) const
{
    return ReadSingleSelect(TStoredWageCalculation::StaticClass(), StoredWageCalculationSql(Ids), nullptr);
}

TkelClassReaderDataSetItem* TWagePeriodDataReader::Read(const std::string& Ids) const
{
    return ReadSingleSelect(TWagePeriod::StaticClass(), WagePeriodSql(Ids), nullptr);
}

TkelClassReaderDataSetItem* THourKindDataReader::Read(const std::string& Ids) const
{
    return ReadSingleSelect(Served(), HourKindSql(Ids), nullptr);
}

TkelClassReaderDataSetItem* TIllnessCaseDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    return ReadSingleSelect(Served(), IllnessCaseSql(EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TIllnessCourseDataReader::Read(const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    // Both the illness-course and the recovery-course selects are added and run on the same run
    // before it is finished into one item.
    for (const TSqlLines& select : IllnessCourseSql(EmployeeIds)) {
        run.AddLines(select);
        run.Select();
    }
    return run.Finish();
}

TkelClassReaderDataSetItem* TTaxHourSettingsDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    return ReadSingleSelect(Served(), TaxHourSettingsSql(EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TTaxIllnessSettingsDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    return ReadSingleSelect(Served(), TaxIllnessSettingsSql(EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TTaxVFTSettingsDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    return ReadSingleSelect(Served(), TaxVFTSettingsSql(EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TTaxSettingsHourKindDataReader::Read(const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    run.AddLines(TaxSettingsHourKindSql(FSetting, EmployeeIds));
    // The parameter can only be set after AddLines has put the text containing :SettingType into
    // the query, and it has to be set before Select runs it.
    run.Query()->ParamByName("SettingType")->SetAsInteger(HourKindSettingType(FSetting));
    run.Select();
    return run.Finish();
}

TkelClassReaderDataSetItem* TSupplementKindDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    return ReadSingleSelect(Served(), SupplementsSql(FKind, EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TTaxVFTReservationSettingsDataReader::Read(const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    for (const TSqlLines& select : VFTReservationSettingsSql(EmployeeIds)) {
        run.AddLines(select);
        run.Select();
    }
    // Renumbering comes after the last of the seven selects, once every row sharing
    // SerializationId -1 is in the run.
    run.Renumber("VFTReservationSettings", false);
    return run.Finish();
}

TkelClassReaderDataSetItem* TTaxOptionsDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    return ReadSingleSelect(Served(), TaxOptionsSql(EmployeeIds), nullptr);
}

namespace {

// Set takes Item; an item it refuses (one of the same name is there) is freed.
void AddSettingsItem(TkelNameOrderedSet* Set, TkelClassReaderDataSetItem* Item)
{
    // The item is held from the start. It is released to the set only when Add accepts it, and
    // otherwise it is freed when hold goes out of scope.
    rtl::Owned<TkelClassReaderDataSetItem> hold(Item);
    if (Set->Add(Item))
        hold.Release();
}

}  // namespace

TkelNameOrderedSet* TTaxOptionsDataReader::ReadSettings(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    // Each settings reader is made on the stack with the matching model class from FSettings, and
    // lives only for this call.
    const TTaxHourSettingsDataReader hours(FSettings.HourSettings);
    const TTaxIllnessSettingsDataReader illness(FSettings.IllnessSettings);
    const TExperienceYearsSupplementsDataReader experience(FSettings.ExperienceYearsSupplement);
    const TJubilateSupplementsDataReader jubilee(FSettings.JubilateSupplement);
    const TSupplementsDataReader supplements(FSettings.EmployeeSupplement);
    const TTaxIllnessSettingsHourKindDataReader illnessHours(FSettings.IllnessSettingsHourKind);
    const TTaxVFTSettingsHourKindDataReader vftHours(FSettings.VFTSettingsHourKind);
    const TTaxVFTSettingsDataReader vft(FSettings.VFTSettings);
    const TTaxVFTReservationSettingsDataReader reservations(FSettings.VFTReservationSettings);
    // The set is held while the reads run, so if a read throws, the set and the items added so far
    // are freed.
    rtl::Owned<TkelNameOrderedSet> set(rtl::New<TkelNameOrderedSet>());
    // The readers run in this fixed order for the same employee ids. When two items share a name,
    // the earlier item stays and the later one is freed.
    for (const TEmployeeDataDataReader* reader : std::initializer_list<const TEmployeeDataDataReader*>{
             &hours, &illness, &experience, &jubilee, &supplements, &illnessHours, &vftHours, &vft, &reservations})
        AddSettingsItem(set.Get(), reader->Read(EmployeeIds));
    // Ownership of the filled set passes to the caller.
    return set.Release();
}
