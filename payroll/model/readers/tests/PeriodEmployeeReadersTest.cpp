// The per-period readers of the employee's circumstances: their SQL texts,
// and their reads against a payroll database with one employer, three
// employees and two wage periods.
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "MessageSeam.h"
#include "SysUtils.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelSets.h"
#include "ReaderRecords.h"
#include "tests/PayrollTestDatabase.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_WagePeriod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests for the per-period employee readers, checked two ways: by the exact SQL each text builder
// returns, and by reading a seeded payroll database through each reader. The text tests pass the
// May or June period and a comma-separated id list to a builder, then compare SqlText with an
// expected string. The read tests call ReadPeriod or Read on a reader built with Served(), then
// flatten chosen fields with ReaderRecords into pipe-joined rows, one per record, in dataset
// order. The fixture constructor inserts every row before each test body runs. An empty id list
// means no id filter.
template <class T>
using Owned = rtl::Owned<T>;

// May 2026 as period 5 (id 5) and the thirteen-week holiday period as Nr 14.
const TReaderPeriod May{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};
// June's id is 6 but its Nr is 14, so the two values part ways. Reads for June show 6 in the
// Period column, while the life-course column falls to zero because 14 lies outside 1 to 13.
const TReaderPeriod June{6, 14, rtl::EncodeDate(2026, 6, 1), rtl::EncodeDate(2026, 6, 30)};

// The id condition exactly as the builders render it for the ids "101,102". WithFilter puts the
// real column in place of ID.
const char* const Filter = "(ID in (101,102))";

// Replaces the two characters after the opening parenthesis, which are "ID", with Column. For
// example, "ZG.ZG_REL_ID" gives "(ZG.ZG_REL_ID in (101,102))". This only holds while Filter begins
// with "(ID".
std::string WithFilter(const std::string& Column)
{
    std::string filter(Filter);
    return filter.replace(1, 2, Column);
}

// ---------------------------------------------------------------- texts

TEST(PeriodEmployeeReaderTexts, ExtraData)
{
    // For period Nr 5 the builder writes the period as the literal 5 and picks the column
    // WL_PERIODE_5. Wage kind 3 is shut out in the life-course join. The id list joins that join
    // condition through " AND \n" rather than a where clause. The leaving-date and text joins use
    // the :Period parameter instead of a literal.
    const std::string text = SqlText(EmployeePeriodExtraDataSql(May, "101,102", false));
    EXPECT_EQ(text,
              "select\n"
              "loon.WE_REL_ID as PeriodExtraData,\n"
              "loon.WE_REL_ID as SerializationId,\n"
              "\"PeriodExtraData\" || WE_REL_ID as SerializationName,\n"
              "5 as Period,\n"
              " 0.00 as SaveAsYouEarnValue,\n"
              "Levensloop.WL_PERIODE_5 as LevensloopValue,\n"
              "loon.WE_REL_ID as ID,\n"
              "loon.WE_REL_ID as Employee,\n"
              "loon.WE_BRANCHE_DATUM as BranchDate,\n"
              "loon.WE_DATUM_IN_DIENST as InService,\n"
              "loon.WE_LANGWERKELOOS_STARTDATUM as LongUnemployedStartDate,\n"
              "loon.WE_LANGDURIGWERKELOOS as ApplyLongUnemploymentReduction,\n"
              "loon.WE_KODE_SOORT_LONER as KodeSoortLoner,\n"
              "loon.WE_KODE_FUNCTIE as PartOfBoardData,\n"
              "loon.WE_TYPE_SPAARREGELING as SaveRegulationKind,\n"
              "loon.WE_STANDAARD_UREN as StandardHours,\n"
              "loon.WE_SYE_PROJECT as SaveYouEarnProject,\n"
              "loon.WE_SYE_CONTRACT as  SaveYouEarnContract,\n"
              "func.FL_LOONGROEPKODE as SFWageGroupID,\n"
              "func.FL_LOON as SFHourWage,\n"
              "func.FC_STARTDATUM as SFStartDate,\n"
              "func.FC_FUNCJARENBIJSTART as SFnrExperienceYearsByStart,\n"
              "funcdesc.FO_KODEFUNKTIENIVO as SFFunctionLevelID,\n"
              "ldu.DATUM_UIT_DIENST as OutOfService,\n"
              "lno1.LNO_REGEL1 as TextRuleOne,\n"
              "lno2.LNO_REGEL2 as TextRuleTwo,\n"
              "loon.WE_FULLPARTIME as FullTimer,\n"
              "loon.WE_OVERGANG_PREMIEVRIJSTELLING as ApplyOvergangPremievrijstelling,\n"
              "loon.We_Fulltime_year_salary as FulltimeYearSalary,\n"
              "loon.we_first_hourwage_year as FirstHourWageYear\n"
              "from\n"
              "  TBL_WERKNEMER_LOONTECHNISCH loon inner join \n"
              "  TBL_WERKNEMER_LEVENSLOOP Levensloop on \n"
              "    ((loon.WE_REL_ID = Levensloop.WL_REL_ID)\n"
              "    and (loon.WE_KODE_SOORT_LONER <> 3))\n"
              " AND \n"
              "(loon.WE_REL_ID in (101,102))\n"
              "  inner join\n"
              "  TBL_WERKNEMER_FUNCTIES func on (loon.WE_REL_ID = func.FC_REL_ID\n"
              "    and func.FC_STANDAARDFUNCTIE = \"T\")\n"
              "  inner join\n"
              "  TBL_CAO_FUNKTIE_OMSCHRIJVINGEN funcdesc on "
              "(func.FC_FUNCTIEKODE=Cast(funcdesc.FO_KODE_FUNCTIE as Integer))\n"
              "  left join\n"
              "    TBL_LOONRUN_DATUM_UIT_DIENST ldu on (loon.WE_REL_ID = ldu.REL_ID and\n"
              "      ldu.PERIODE = :Period)\n"
              "  left join TBL_LOONRUN_OMSCHRIJVING lno1 on (loon.WE_REL_ID = lno1.LNO_REL_ID\n"
              "    and lno1.LNO_PERIODE = :Period)\n"
              "  left join TBL_LOONRUN_OMSCHRIJVING lno2 on (loon.WE_REL_ID = lno2.LNO_REL_ID\n"
              "    and lno2.LNO_PERIODE = :Period)\n"
              "order by\n"
              "  1\n");
    // Period numbers outside 1 to 13 read no life-course saving; a French
    // employer adds the department; no ids, no filter.
    const std::string other = SqlText(EmployeePeriodExtraDataSql(June, "", true));
    // With Nr 14 the life-course value becomes the literal 0.00, so no period column is read.
    EXPECT_NE(other.find("\n 0.00 as LevensloopValue,\n"), std::string::npos);
    // The French flag (true) adds the department column between FullTimer and the
    // premium-exemption column, and nowhere else.
    EXPECT_NE(other.find("\nloon.WE_FULLPARTIME as FullTimer,\nloon.WE_DEPARTEMENT as Departement,\n"
                         "loon.WE_OVERGANG_PREMIEVRIJSTELLING"),
              std::string::npos);
    // An empty id list leaves out the whole " AND \n" clause of the join condition.
    EXPECT_EQ(other.find(" AND \n"), std::string::npos);
    // The employee-number lookup puts its id list in a where clause. The extra-data reader uses
    // the numbers it returns to name employees in its messages.
    EXPECT_EQ(SqlText(EmployeeNumbersSql("103")),
              "Select WE_WERKNEMERNUMMER from TBL_WERKNEMER_LOONTECHNISCH\n where \n(WE_REL_ID in (103))\n");
}

TEST(PeriodEmployeeReaderTexts, IllnessContractAndFrance)
{
    // Illness cases are joined to relations of kind 13, the kind the fixture gives its employees.
    // The overlap condition comes from AlgPeriodOverlapCondition with no dates, unlike the
    // contract text below.
    EXPECT_EQ(SqlText(EmployeeIllnessDataSql(May, "101,102")),
              "select\n"
              "  R.REL_ID as IllnessData,\n"
              "  R.REL_ID as SerializationId,\n"
              "  \"IllnessData\" || R.REL_ID as SerializationName,\n"
              "5 as Period,\n"
              "  R.REL_ID as ID,\n"
              "  R.REL_ID as Employee,\n"
              "  ZG_DATUM_VAN as StartDate,\n"
              "  ZG_DATUM_TOT as EndDate\n"
              "from TBL_ZIEKTEGEVAL ZG\n"
              "inner join VW_RELATION R on R.REL_ID = ZG.ZG_REL_ID and R.REL_KIND_ID = 13\n"
              "where \n" +
                  AlgPeriodOverlapCondition("ZG_DATUM_VAN", "ZG_DATUM_TOT") +
                  "\n"
                  " and \n" +
                  WithFilter("ZG.ZG_REL_ID") + "\n order by 1\n");
    // The contract text builds its overlap from May's own bounds and keeps only AOT_KIND_ID=1. It
    // has no Period column.
    EXPECT_EQ(SqlText(EmployeeContractSql(May, "101,102")),
              "select\n"
              "aot.AOT_REL_ID as SerializationId,\n"
              "\"EmployeeContract\" || AOT_ID as SerializationName,\n"
              "aot.AOT_ID as ID,\n"
              "aot.AOT_REL_ID as Employee,\n"
              "aot.AOT_DATUM_START as StartDate,\n"
              "aot.AOT_DATUM_STOP as EndDate,\n"
              "aot.AOT_ATE_ID as MainKind,\n"
              "aot.AOT_KIND_ID as ContractType,\n"
              "aot.ATE_WORKORDER_FULLTIMER as CalculationType,\n"
              "ate.ATE_UNDETERMINED_TIME as Determined\n"
              "from\n"
              "  TBL_ARBEIDSOVEREENKOMST aot \n"
              "inner join TBL_ARBEIDSOVEREENKOMST_TYPE ate on (aot.AOT_ATE_ID=ate.ATE_ID)\n"
              "where \n" +
                  PeriodOverlapConditionByDates("AOT_DATUM_START", "AOT_DATUM_STOP", May.LowerBound,
                                                May.UpperBound) +
                  "\nand \n(AOT_KIND_ID=1)\n AND \n" + WithFilter("aot.AOT_REL_ID") + "\norder by\n  1\n");
    // With no ids there is no where clause at all. TransfertCPmois becomes "T" only where
    // WE_TCP_MOIS equals 5.
    EXPECT_EQ(SqlText(EmployeeOptionFranceSql(May, "")),
              "select\n"
              "lt.WE_REL_ID as EmployeeOptionFrance,\n"
              "lt.WE_REL_ID as SerializationId,\n"
              "\"EmployeeOptionFrance\" || WE_REL_ID as SerializationName,\n"
              "lt.WE_REL_ID as ID,\n"
              "lt.WE_SUB_LAGELONEN as Abattement,\n"
              "lt.WE_ADMINISTRATIVE as Administratif,\n"
              "lt.WE_ILLNESS_PAY as IndemniteJournaliser,\n"
              "lt.WE_SUPPLEMENT_TRANSPORT as PrimeTransport,\n"
              "lt.WE_PRECARITE as Precarite,\n"
              "lt.WE_ZoneFranche as ZoneFranche,\n"
              "lt.WE_SUPPLEMENTAIR as Supplementair,\n"
              "lt.WE_CONGES as Conges,\n"
              "lt.WE_BOCAL as Bocal,\n"
              "lt.WE_TCP_FOR_HOLIDAY_CALC as TransfertCP,\n"
              "iif(lt.WE_TCP_MOIS = 5,\"T\", \"F\") as TransfertCPmois,\n"
              "lt.WE_INDEMNITE_JOURNALIERE as IndemniteJournaliere,\n"
              "lt.WE_SUBROGATION_SALAIRE as SubrogationSalaire,\n"
              "lt.WE_PRIME_DE_VACANCE as PrimeDeVacance,\n"
              "lt.WE_PRIMEV_PAY_AT_VACATION as PrimeVPayAtVacation,\n"
              "lt.WE_PRIME13EMEMOIS as Prime13emeMois,\n"
              "lt.WE_PRIME13EMEMOIS_METHOD_CALCUL as Prime13MoisMethodCalcul,\n"
              "lt.WE_CAISSE_DE_CONGE as CaisseDeConges\n"
              "from\n"
              " TBL_WERKNEMER_LOONTECHNISCH lt \n"
              "order by\n"
              "  1\n");
    // With ids, the French text gains a where clause holding the filter on lt.WE_REL_ID.
    EXPECT_NE(SqlText(EmployeeOptionFranceSql(May, "101,102")).find(" where \n" + WithFilter("lt.WE_REL_ID") + "\n"),
              std::string::npos);
}

TEST(PeriodEmployeeReaderTexts, Settlements)
{
    // The three settlement kinds differ in table, column prefix and SettledValue. End-of-year
    // payment always settles the literal 0.00. Each kind matches its period through :Period and
    // joins only the standard function.
    EXPECT_EQ(SqlText(SettlementSql(TSettlementKind::EndYearsPayment, "101,102")),
              "SELECT\n"
              "  settle.LWA_REL_ID as SerializationId,\n"
              "  \"EndYearsPaymentSettlement\" || settle.LWA_ID as SerializationName,\n"
              "  settle.LWA_ID as ID,\n"
              "  settle.LWA_REL_ID as Employee,\n"
              "  settle.LWA_ALLES_AFREKENEN as IsCompleteSettled,\n"
              "  0.00 as SettledValue,\n"
              "  settle.LWA_PERIODENUMMER as Period,\n"
              "  func.FC_ID as EmployeeFunction\n"
              "FROM\n"
              "  TBL_LOONRUN_WB_AFREKENEN settle INNER JOIN TBL_WERKNEMER_FUNCTIES func\n"
              "    ON (settle.LWA_REL_ID = func.FC_REL_ID)\n"
              "      AND (func.FC_STANDAARDFUNCTIE = \"T\")\n"
              "WHERE\n"
              "  (settle.LWA_PERIODENUMMER = :Period)\n"
              " AND\n" +
                  WithFilter("settle.LWA_REL_ID") + "\n");
    // With no ids the WHERE clause ends after the period condition, with no " AND\n".
    EXPECT_EQ(SqlText(SettlementSql(TSettlementKind::HolidayAllowance, "")),
              "SELECT\n"
              "  settle.LVA_REL_ID as SerializationId,\n"
              "  \"HolidayAllowanceSettlement\" || settle.LVA_ID as SerializationName,\n"
              "  settle.LVA_ID as ID,\n"
              "  settle.LVA_REL_ID as Employee,\n"
              "  settle.LVA_ALLES_AFREKENEN as IsCompleteSettled,\n"
              "  (settle.LVA_AF_TE_REKENEN_VT + 0.00) as SettledValue,\n"
              "  settle.LVA_PERIODENUMMER as Period,\n"
              "  func.FC_ID as EmployeeFunction\n"
              "FROM\n"
              "  TBL_LOONRUN_VT_AFREKENEN settle INNER JOIN TBL_WERKNEMER_FUNCTIES func\n"
              "    ON (settle.LVA_REL_ID = func.FC_REL_ID)\n"
              "      AND (func.FC_STANDAARDFUNCTIE = \"T\")\n"
              "WHERE\n"
              "  (settle.LVA_PERIODENUMMER = :Period)\n");
    // Vacation free time has no id column, so ID is the constant -1 and SerializationName is built
    // from REL_ID. It alone adds HasSupplementsIncluded as "T".
    EXPECT_EQ(SqlText(SettlementSql(TSettlementKind::VacationFreeTime, "101,102")),
              "SELECT\n"
              "  settle.REL_ID as SerializationId,\n"
              "  \"VacationFreeTimeSettlement\" || settle.REL_ID as SerializationName,\n"
              "  -1 as ID,\n"
              "  settle.REL_ID as Employee,\n"
              "  settle.VS_ALLES_AFREKENEN as IsCompleteSettled,\n"
              "  (settle.AANTAL_VS_AFREKENEN + 0.00) as SettledValue,\n"
              "  settle.PERIODENUMMER as Period,\n"
              "  func.FC_ID as EmployeeFunction,\n"
              "  \"T\" as HasSupplementsIncluded\n"
              "FROM\n"
              "  TBL_LOONRUN_VS_AFREKENEN settle INNER JOIN TBL_WERKNEMER_FUNCTIES func\n"
              "    ON (settle.REL_ID = func.FC_REL_ID)\n"
              "      AND (func.FC_STANDAARDFUNCTIE = \"T\")\n"
              "WHERE\n"
              "  (settle.PERIODENUMMER = :Period)\n"
              " AND\n" +
                  WithFilter("settle.REL_ID") + "\n");
}

TEST(PeriodEmployeeReaderTexts, Leave)
{
    // Only approved (status 2) leave of type 7 is read. A null start or end counts as open on that
    // side. Rows are ordered by employee, then start, then end.
    EXPECT_EQ(SqlText(LeaveItemSql("101,102")),
              "select\n"
              "  VRE_REL_ID as LeaveItems,\n"
              "  VRE_ID as SerializationId,\n"
              "  \"LeaveItem\" || VRE_ID as SerializationName,\n"
              "  VRE_ID as ID, \n"
              "  VRE_REL_ID as Employee, \n"
              "  VRE_STARTDATUM as LowerBound,\n"
              "  VRE_EINDDATUM as UpperBound,\n"
              "  VRE_STARTTIJD as StartTime,\n"
              "  VRE_EINDTIJD as EndTime,\n"
              "  VRE_TYPE as Kind,\n"
              "  VRE_STATUS as State,\n"
              "  VRE_PATROON as Pattern\n"
              "from \n"
              "  TBL_VERLOFREGISTRATIE \n"
              "where \n"
              "  (VRE_STATUS=2) and\n"
              "  (VRE_TYPE=7) and\n"
              "(  \n"
              "(VRE_STARTDATUM between :LOWERBOUND and :UPPERBOUND or \n"
              " VRE_EINDDATUM  between :LOWERBOUND and :UPPERBOUND) \n"
              "or \n"
              "( :LOWERBOUND between VRE_STARTDATUM and VRE_EINDDATUM or \n"
              "  :UPPERBOUND between VRE_STARTDATUM and VRE_EINDDATUM) \n"
              "or \n"
              "( (VRE_STARTDATUM is null or VRE_EINDDATUM is null) and \n"
              "  (VRE_STARTDATUM is null or VRE_STARTDATUM <= :UPPERBOUND) and \n"
              "  (VRE_EINDDATUM is null or VRE_EINDDATUM >= :LOWERBOUND) ) \n"
              ") \n"
              " AND\n" +
                  WithFilter("VRE_REL_ID") +
                  "\n"
                  "order by \n"
                  "  VRE_REL_ID,VRE_STARTDATUM,VRE_EINDDATUM\n");
}

// ---------------------------------------------------------------- reads


using Rows = std::vector<std::string>;

// One employer; employees 101 and 102 paid per period, 103 of wage kind 3;
// wage periods May (id 5, Nr 5) and June (id 6, Nr 14).
class PeriodEmployeeReaders : public ::testing::Test {
protected:
    PeriodEmployeeReaders()
    {
        // Employee 103 has wage kind 3, so the extra-data join drops it. Employee 101 has a
        // non-standard function 502, which no standard-function join picks up. Employee 102 leaves
        // in period 5, and only 101 has a text row. The settlement rows sit in period 5, except
        // end-of-year row 42, which sits in period 6.
        FDatabase.RunSql(
            "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (1, 1, 'Werkgever');"
            "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (101, 13, 'Jans\xE9');"
            "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (102, 13, 'Pieters');"
            "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (103, 13, 'Klaassen');"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_SOORT_LONER, "
            "  WE_TCP_MOIS, WE_BOCAL) values (101, 1001, 1, 5, 'T');"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_SOORT_LONER, "
            "  WE_TCP_MOIS, WE_BOCAL) values (102, 1002, 1, 6, 'F');"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_SOORT_LONER) "
            "  values (103, 1003, 3);"
            "insert into TBL_WERKNEMER_LEVENSLOOP (WL_REL_ID, WL_PERIODE_5) values (101, 12.5);"
            "insert into TBL_WERKNEMER_LEVENSLOOP (WL_REL_ID, WL_PERIODE_5) values (102, 7.25);"
            "insert into TBL_WERKNEMER_LEVENSLOOP (WL_REL_ID, WL_PERIODE_5) values (103, 1);"
            "insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (FO_KODE_FUNCTIE, FO_OMSCHRIJVING, FO_KODEFUNKTIENIVO) values ('10', 'Monteur', 4);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON) "
            "  values (501, 101, 10, 'T', 21.5);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON) "
            "  values (502, 101, 10, 'F', 30);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON) "
            "  values (503, 102, 10, 'T', 18);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON) "
            "  values (504, 103, 10, 'T', 18);"
            "insert into TBL_LOONRUN_DATUM_UIT_DIENST (REL_ID, PERIODE, DATUM_UIT_DIENST) "
            "  values (102, 5, '05/20/2026');"
            "insert into TBL_LOONRUN_OMSCHRIJVING values (101, 5, 'Regel \xE9\xE9n', 'Regel twee');"
            // illness: 101 over the end of April into May, 102 in June only
            "insert into TBL_ZIEKTEGEVAL values (1, 101, '04/20/2026', '05/03/2026', null);"
            "insert into TBL_ZIEKTEGEVAL values (2, 102, '06/02/2026', null, null);"
            // contracts: 101 open since January (null), 102 open (zero date), 103 of kind 2
            "insert into TBL_ARBEIDSOVEREENKOMST_TYPE values (1, 'T');"
            "insert into TBL_ARBEIDSOVEREENKOMST values (11, 101, 1, 1, '01/01/2026', null, 0);"
            "insert into TBL_ARBEIDSOVEREENKOMST values (12, 102, 1, 1, '01/01/2026', '12/30/1899', 1);"
            "insert into TBL_ARBEIDSOVEREENKOMST values (13, 103, 1, 2, '01/01/2026', null, 0);"
            "insert into TBL_ARBEIDSOVEREENKOMST values (14, 102, 1, 1, '01/01/2025', '12/31/2025', 0);"
            // leave: approved type 7 around May, another type, one not approved, one in June
            "insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, "
            "  VRE_STATUS) values (31, 101, '04/25/2026', '06/05/2026', 7, 2);"
            "insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, "
            "  VRE_STATUS) values (32, 101, '05/04/2026', '05/05/2026', 6, 2);"
            "insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, "
            "  VRE_STATUS) values (33, 102, '05/04/2026', '05/05/2026', 7, 1);"
            "insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, "
            "  VRE_STATUS) values (34, 102, '05/11/2026', '05/12/2026', 7, 2);"
            "insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, "
            "  VRE_STATUS) values (35, 102, '06/11/2026', '06/12/2026', 7, 2);"
            "insert into TBL_LOONRUN_WB_AFREKENEN values (41, 101, 5, 'T');"
            "insert into TBL_LOONRUN_WB_AFREKENEN values (42, 102, 6, 'T');"
            "insert into TBL_LOONRUN_VT_AFREKENEN values (51, 102, 5, 'F', 120);"
            "insert into TBL_LOONRUN_VS_AFREKENEN values (101, 5, 'T', 16);"
            "insert into TBL_LOONRUN_VS_AFREKENEN values (102, 5, 'F', 8);");
    }

    // Every reader here is built with the class info of TkelOrderedItem.
    static const rtl::ClassInfo& Served() { return TkelOrderedItem::StaticClass(); }

    // GoogleTest builds a new fixture object, and so a new FDatabase member, for each test. The
    // member is built before the constructor body inserts the rows.
    TPayrollTestDatabase FDatabase;
};

TEST_F(PeriodEmployeeReaders, ExtraDataLeavesWageKindThreeOutAndReadsThePeriodsSaving)
{
    TEmployeePeriodExtraDataDataReader reader(Served());
    // Reading all employees gives 101 and 102 only, since 103 is wage kind 3. 101 shows 12.5 from
    // WL_PERIODE_5, the hourly wage 21.5 of standard function 501 rather than 30, and level 4
    // through the cast of code '10' to 10. 102 has no text row, so it shows null.
    Owned<TkelClassReaderDataSetItem> may(reader.ReadPeriod(May, ""));
    EXPECT_EQ(ReaderRecords(may->DataSet(), {"SerializationId", "SerializationName", "Period", "LevensloopValue",
                                       "SFHourWage", "SFFunctionLevelID", "TextRuleOne"}),
              (Rows{"101|PeriodExtraData101|5|12.5|21.5|4|Regel \xE9\xE9n",
                    "102|PeriodExtraData102|5|7.25|18|4|null"}));
    // The field is fetched once and read after each cursor move. Rows come ordered by id, so 101
    // (no leaving date) comes first and then 102, which leaves within May.
    db::TField* outOfService = may->DataSet()->FieldByName("OutOfService");
    may->DataSet()->First();
    EXPECT_TRUE(outOfService->IsNull());
    may->DataSet()->Next();
    EXPECT_EQ(outOfService->AsDateTime(), rtl::EncodeDate(2026, 5, 20));
    // For June, 102 shows Period 6 and life-course 0 because Nr 14 is out of range. Its leaving
    // row is stored under period 5, so it no longer matches and OutOfService is null.
    Owned<TkelClassReaderDataSetItem> june(reader.ReadPeriod(June, "102"));
    EXPECT_EQ(ReaderRecords(june->DataSet(), {"ID", "Period", "LevensloopValue", "OutOfService"}),
              (Rows{"102|6|0|null"}));
}

TEST_F(PeriodEmployeeReaders, ExtraDataTellsTheUserWhomItFoundNothingFor)
{
    std::vector<std::string> shown;
    // The scope gathers the text of each message the readers show, so the test can check them in
    // order.
    rtl::TMessageHandlerScope scope([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    TEmployeePeriodExtraDataDataReader reader(Served());
    // 103 is asked for but falls out of the join, giving an empty set and a message naming it by
    // employee number 1003, not by id.
    Owned<TkelClassReaderDataSetItem> kindThree(reader.ReadPeriod(May, "103"));
    EXPECT_EQ(kindThree->DataSet()->RecordCount(), 0);
    // No employee numbers exist for unknown ids, so the message lists the internal ids as they
    // were passed.
    Owned<TkelClassReaderDataSetItem> unknown(reader.ReadPeriod(May, "999,998"));
    EXPECT_EQ(shown, (std::vector<std::string>{"There is no Period extra data for employee : 1003",
                                               "There is no Period extra data for employee with internal ids: "
                                               "999,998"}));
    // Emptying the life-course table empties the inner join for everyone.
    FDatabase.RunSql("delete from TBL_WERKNEMER_LEVENSLOOP;");
    // An empty id list that finds nothing reads an empty set and adds no message.
    Owned<TkelClassReaderDataSetItem> none(reader.ReadPeriod(May, ""));
    EXPECT_EQ(none->DataSet()->RecordCount(), 0);
    EXPECT_EQ(shown.size(), 2u);  // nothing asked for, nothing told
}

// When the search for the employee numbers fails, the read fails: no
// message, no item.
TEST_F(PeriodEmployeeReaders, ExtraDataFailsWhenItCannotTellWhomItFoundNothingFor)
{
    std::vector<std::string> shown;
    rtl::TMessageHandlerScope scope([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    // The leaving employees view reads the number too.
    FDatabase.RunSql("drop view VW_OUTOFSERVICE; alter table TBL_WERKNEMER_LOONTECHNISCH drop WE_WERKNEMERNUMMER;");
    // The read finds nothing for 103, and then the number lookup fails on the dropped column. The
    // call throws before any message is shown.
    EXPECT_ANY_THROW(TEmployeePeriodExtraDataDataReader(Served()).ReadPeriod(May, "103"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(PeriodEmployeeReaders, IllnessCasesOverlappingThePeriod)
{
    TEmployeeIllnessDataDataReader reader(Served());
    // Case 1 of 101 starts before May and ends within it, so it is read. Case 2 of 102 starts in
    // June, so it is not.
    Owned<TkelClassReaderDataSetItem> may(reader.ReadPeriod(May, ""));
    EXPECT_EQ(ReaderRecords(may->DataSet(), {"IllnessData", "SerializationName", "Period", "Employee"}),
              (Rows{"101|IllnessData101|5|101"}));
    // For June, 102's case has a null end, which counts as still running. 101's case ended in May,
    // so it drops out.
    Owned<TkelClassReaderDataSetItem> june(reader.ReadPeriod(June, "101,102"));
    EXPECT_EQ(ReaderRecords(june->DataSet(), {"SerializationId", "Period"}), (Rows{"102|6"}));
}

TEST_F(PeriodEmployeeReaders, ContractsOfKindOneOverlappingThePeriod)
{
    TEmployeeContractDataReader reader(Served());
    // Contract 11 (null stop) and contract 12 (zero-date stop) both count as open. 13 is kind 2
    // and 14 ended in the previous year, so neither is read. CalculationType takes the last
    // inserted value of each row, 0 and 1.
    Owned<TkelClassReaderDataSetItem> may(reader.ReadPeriod(May, ""));
    EXPECT_EQ(ReaderRecords(may->DataSet(), {"SerializationId", "SerializationName", "ID", "CalculationType",
                                       "Determined"}),
              (Rows{"101|EmployeeContract11|11|0|T", "102|EmployeeContract12|12|1|T"}));
    // Of 102's and 103's contracts only 12 runs into June. 14 ended before it, and 103's contract
    // is kind 2.
    Owned<TkelClassReaderDataSetItem> one(reader.ReadPeriod(June, "102,103"));
    EXPECT_EQ(ReaderRecords(one->DataSet(), {"ID"}), (Rows{"12"}));
}

TEST_F(PeriodEmployeeReaders, FrenchOptionsMarkTheTransferMonth)
{
    TEmployeeOptionFranceDataReader reader(Served());
    Owned<TkelClassReaderDataSetItem> may(reader.ReadPeriod(May, "101,102"));
    // 101 has WE_TCP_MOIS 5 and so shows "T". 102 has 6 and shows "F". Bocal is passed through
    // unchanged.
    EXPECT_EQ(ReaderRecords(may->DataSet(), {"SerializationId", "SerializationName", "TransfertCPmois", "Bocal"}),
              (Rows{"101|EmployeeOptionFrance101|T|T", "102|EmployeeOptionFrance102|F|F"}));
}

TEST_F(PeriodEmployeeReaders, SettlementsOfThePeriod)
{
    // Row 41 lies in period 5 and is read. Row 42 lies in period 6 and is not. EmployeeFunction is
    // 501, 101's standard function, and SettledValue is the literal 0.
    Owned<TkelClassReaderDataSetItem> endYear(TEndYearsPaymentSettlementDataReader(Served()).ReadPeriod(May, ""));
    EXPECT_EQ(ReaderRecords(endYear->DataSet(), {"SerializationId", "SerializationName", "ID", "IsCompleteSettled",
                                           "SettledValue", "EmployeeFunction"}),
              (Rows{"101|EndYearsPaymentSettlement41|41|T|0|501"}));
    Owned<TkelClassReaderDataSetItem> holiday(THolidayAllowanceSettlementDataReader(Served()).ReadPeriod(May, ""));
    // The only holiday-allowance row is 102's in period 5. It settles 120 and joins 102's standard
    // function 503.
    EXPECT_EQ(ReaderRecords(holiday->DataSet(), {"SerializationId", "ID", "SettledValue", "EmployeeFunction"}),
              (Rows{"102|51|120|503"}));
    // The filter "102" drops 101's row, leaving ID -1 and the value 8.
    Owned<TkelClassReaderDataSetItem> vft(TVacationFreeTimeSettlementDataReader(Served()).ReadPeriod(May, "102"));
    EXPECT_EQ(ReaderRecords(vft->DataSet(), {"SerializationId", "SerializationName", "ID", "SettledValue",
                                       "HasSupplementsIncluded"}),
              (Rows{"102|VacationFreeTimeSettlement102|-1|8|T"}));
}

TEST_F(PeriodEmployeeReaders, ApprovedLeaveTouchingThePeriod)
{
    TLeaveItemDataReader reader(Served());
    // Leave 32 is type 6, 33 is not approved and 35 lies wholly in June, so only 31 and 34 are
    // read, ordered by employee.
    Owned<TkelClassReaderDataSetItem> may(reader.ReadPeriod(May, ""));
    EXPECT_EQ(ReaderRecords(may->DataSet(), {"LeaveItems", "SerializationName", "Kind", "State"}),
              (Rows{"101|LeaveItem31|7|2", "102|LeaveItem34|7|2"}));
    // For June only 101's leave 31 reaches into the period, and the filter drops 102's leave 35.
    Owned<TkelClassReaderDataSetItem> june(reader.ReadPeriod(June, "101"));
    EXPECT_EQ(ReaderRecords(june->DataSet(), {"ID"}), (Rows{"31"}));
}

TEST_F(PeriodEmployeeReaders, ReadTakesTheWagePeriodsValues)
{
    // A wage period built with May's values must give Read the same results as ReadPeriod with
    // May.
    Owned<TWagePeriod> period(rtl::New<TWagePeriod>());
    period->SetID(5);
    period->SetNr(5);
    period->SetLowerBound(rtl::New<TkelDate>(2026, 5, 1));
    period->SetUpperBound(rtl::New<TkelDate>(2026, 5, 31));
    TEmployeeContractDataReader contracts(Served());
    // For 101 in May this gives contract 11, as ReadPeriod with May would.
    Owned<TkelClassReaderDataSetItem> read(contracts.Read(period.Get(), "101"));
    EXPECT_EQ(ReaderRecords(read->DataSet(), {"ID"}), (Rows{"11"}));
    TLeaveItemDataReader leave(Served());
    Owned<TkelClassReaderDataSetItem> leaveRead(leave.Read(period.Get(), ""));
    // The leave read of this period also matches May, with leaves 31 and 34.
    EXPECT_EQ(leaveRead->DataSet()->RecordCount(), 2);
    // Read refuses a null period by throwing EInvalidPointer.
    EXPECT_THROW(contracts.Read(nullptr, ""), rtl::EInvalidPointer);
}

}  // namespace
