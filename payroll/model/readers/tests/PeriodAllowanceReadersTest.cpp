// The per-period readers of allowances and correction hours: their SQL texts,
// and their reads against a payroll database with one employer, three
// employees and two wage periods, with and without spreading allowances over
// projects.
#include "DataSet.h"
#include "DateUtils.h"
#include "Fields.h"
#include "Handles.h"
#include "SysUtils.h"
#include "KvSession.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
#include "ReaderRecords.h"
#include "tests/PayrollTestDatabase.h"
#include "un_PeriodAllowanceReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Owned holds the readers' results and the session objects for the length of a test. Rows is one
// string per record, with its fields joined by '|' in the order the record helpers are asked for
// them and null shown for a null value.
template <class T>
using Owned = rtl::Owned<T>;
using Rows = std::vector<std::string>;

// May 2026 as period 5 (id 5) and the holiday period as Nr 14 (id 6).
const TReaderPeriod May{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};
// Reads of this period pick the period allowances stored with period 6, its id, not those of 14.
// The holiday test gets rows 23 and 24, whose period column is 6.
const TReaderPeriod Holiday{6, 14, rtl::EncodeDate(2026, 6, 1), rtl::EncodeDate(2026, 6, 30)};

// The class info handed to each reader's constructor; every read test passes this same one.
const rtl::ClassInfo& Served()
{
    return TkelOrderedItem::StaticClass();
}

// ---------------------------------------------------------------- texts

TEST(PeriodAllowanceReaderTexts, FixedAllowancesSpreadOverProjects)
{
    // With spreading on, a fixed allowance gets a value by day: its amount times the employee's
    // productive days in period 5, negated when the kind's flag is not 1. Its project value stays
    // 0.00, and kinds whose multiplier code is 3 are left to the by-project select. The employee
    // list is pasted into the in-clause as given.
    EXPECT_EQ(SqlText(FixedAllowanceSql(May, "101,102", true)),
              "select\n"
              "  verg.WV_REL_ID as Allowances,\n"
              "  -1 as SerializationId,\n"
              "  \"EmployeeAllowance\" as SerializationName,\n"
              "  -1 as ID,\n"
              "  verg.WV_REL_ID as Employee,\n"
              "  verg.WV_KODE_VERGOEDING as Allowance,\n"
              "0.00 as DistributionValueProject,\n"
              "case bv.VG_IS_VERGOEDING_OF_INHOUDING\n"
              " when 1 then 1\n"
              " else -1\n"
              "end *\n"
              "(select sum(wh1.WH_DAYS)*(verg.WV_BEDRAG) from TBL_WAGE_HOURS wh1\n"
              " inner join tbl_hour_kind hk1 on wh1.WH_KIND = hk1.HK_ID\n"
              " where wh1.WH_EMPLOYEE =  verg.WV_REL_ID\n"
              " and wh1.WH_PERIOD = 5\n"
              " and hk1.HK_PRODUCTIVE = 1) \n"
              "  as DistributionValueByDay,\n"
              "  verg.WV_BEDRAG as DistributionValue,\n"
              "  verg.WV_CHARGED_TO_PROJECT as IsChargedToProject,\n"
              "  verg.WV_PROJECT as Project,\n"
              "  verg.WV_TRANSFER_TO_ACCOUNT as IsTransferredToAccount,\n"
              "  -1 as Account,\n"
              "  5 as Period,\n"
              "  verg.WV_UNITY as Unity,\n"
              "  verg.WV_AMOUNT as Amount, \n"
              "  verg.WV_AANT_SV_DAGEN as NrSvDays, \n"
              "  0 as EmployeeAllowanceType, \n"
              "  ID as OriginalID \n"
              "from\n"
              "  TBL_WERKNEMER_VERGOEDINGEN verg \n"
              "  inner join TBL_BAO_VERGOEDINGEN bv on verg.WV_KODE_VERGOEDING = bv.VG_KODE_VERGOEDING\n"
              "where\n"
              "(bv.VG_KODE_VERMENIGVULDIG <> 3) and \n"
              "(WV_REL_ID in (101,102))\n"
              "order by\n"
              "  1\n");
}

// Without an employee filter the condition lines stop where the filter
// would follow, so that the text stays a valid select of every employee.
TEST(PeriodAllowanceReaderTexts, FixedAllowancesWithoutEmployeeFilter)
{
    // Without spreading, the fixed select has neither the by-day nor the project column and no
    // where at all, so kinds with multiplier code 3 are read here too.
    const std::string plain = SqlText(FixedAllowanceSql(May, "", false));
    EXPECT_NE(plain.find("  verg.WV_KODE_VERGOEDING as Allowance,\n  verg.WV_BEDRAG as DistributionValue,\n"),
              std::string::npos);
    EXPECT_NE(plain.find("bv.VG_KODE_VERGOEDING\norder by\n  1\n"), std::string::npos);
    EXPECT_EQ(plain.find("where"), std::string::npos);
    // With spreading but no employee list, only the multiplier condition remains, with no dangling
    // and before order by.
    const std::string spread = SqlText(FixedAllowanceSql(May, "", true));
    EXPECT_NE(spread.find("bv.VG_KODE_VERGOEDING\nwhere\n(bv.VG_KODE_VERMENIGVULDIG <> 3)\norder by\n  1\n"),
              std::string::npos);
}

TEST(PeriodAllowanceReaderTexts, FixedAllowancesByProject)
{
    // The by-project select takes only multiplier-3 kinds. Its project value is the sign times the
    // result of SP_DAYS_PROJECT for employee, period 5 and project, times the amount. The outer
    // select drops rows whose project value is 0, so a project with a zero result yields no row.
    EXPECT_EQ(SqlText(FixedAllowanceByProjectSql(May, "101")),
              "select * from (\n"
              "select\n"
              "  verg.WV_REL_ID as Allowances,\n"
              "  -1 as SerializationId,\n"
              "  \"EmployeeAllowance\" as SerializationName,\n"
              "  -1 as ID,\n"
              "  verg.WV_REL_ID as Employee,\n"
              "  verg.WV_KODE_VERGOEDING as Allowance,\n"
              "case bv.VG_IS_VERGOEDING_OF_INHOUDING\n"
              " when 1 then 1\n"
              " else -1\n"
              "end *\n"
              "  (SELECT p.RESULT FROM SP_DAYS_PROJECT(verg.WV_REL_ID,5,verg.WV_PROJECT) p) * \n"
              "  verg.WV_BEDRAG as DistributionValueProject,\n"
              "  0.00 as DistributionValueByDay,\n"
              "  verg.WV_BEDRAG as DistributionValue,\n"
              "  verg.WV_CHARGED_TO_PROJECT as IsChargedToProject,\n"
              "  verg.WV_PROJECT as Project,\n"
              "  verg.WV_TRANSFER_TO_ACCOUNT as IsTransferredToAccount,\n"
              "  -1 as Account,\n"
              "  5 as Period,\n"
              "  verg.WV_UNITY as Unity,\n"
              "  verg.WV_AMOUNT as Amount,\n"
              "  0 as EmployeeAllowanceType,\n"
              "  ID as OriginalID\n"
              "from\n"
              "  TBL_WERKNEMER_VERGOEDINGEN verg\n"
              "  inner join TBL_BAO_VERGOEDINGEN bv on verg.WV_KODE_VERGOEDING = bv.VG_KODE_VERGOEDING\n"
              "where\n"
              "(bv.VG_KODE_VERMENIGVULDIG = 3) \n"
              "and \n"
              "(WV_REL_ID in (101))\n"
              "group by\n"
              "  verg.WV_REL_ID,\n"
              "  verg.WV_KODE_VERGOEDING,\n"
              "  verg.WV_CHARGED_TO_PROJECT,\n"
              "  verg.WV_PROJECT,\n"
              "  verg.WV_TRANSFER_TO_ACCOUNT,\n"
              "  verg.WV_BEDRAG,\n"
              "  verg.WV_UNITY,\n"
              "  verg.WV_AMOUNT,\n"
              "  verg.ID,\n"
              "  bv.VG_IS_VERGOEDING_OF_INHOUDING\n"
              "order by\n"
              "  1\n"
              ") where DistributionValueProject <> 0\n");
}

// The project value counts the hours of the period read (its id), like the
// value by day.
TEST(PeriodAllowanceReaderTexts, PeriodAllowancesSpreadOverProjects)
{
    // Here the row filter binds :Period while both day subqueries carry the period literally. The
    // project value counts only productive days on the allowance's own project, and the by-day
    // value counts them on all projects.
    EXPECT_EQ(SqlText(PeriodAllowanceSql(May, "101", true)),
              "select\n"
              "  pv.PV_REL_ID as Allowances,\n"
              "  -1 as SerializationId,\n"
              "  \"EmployeeAllowance\" as SerializationName,\n"
              "  -1 as ID,\n"
              "  pv.PV_REL_ID as Employee,\n"
              "  pv.PV_KODE_VERGOEDING as Allowance,\n"
              "case bv.VG_IS_VERGOEDING_OF_INHOUDING\n"
              " when 1 then 1\n"
              " else -1\n"
              "end *\n"
              "( select sum(WH_DAYS)*pv.PV_BEDRAG from TBL_WAGE_HOURS wh\n"
              "inner join tbl_hour_kind hk on wh.WH_KIND = hk.HK_ID\n"
              "where wh.WH_EMPLOYEE =  pv.PV_REL_ID\n"
              "and wh.WH_PERIOD = 5\n"
              "and hk.HK_PRODUCTIVE = 1\n"
              "and wh.WH_PROJECT= pv.pv_project)\n"
              " as DistributionValueProject,\n"
              "case bv.VG_IS_VERGOEDING_OF_INHOUDING\n"
              " when 1 then 1\n"
              " else -1\n"
              "end *\n"
              "( select sum(wh1.WH_DAYS)*pv.PV_BEDRAG from TBL_WAGE_HOURS wh1\n"
              " inner join tbl_hour_kind hk1 on wh1.WH_KIND = hk1.HK_ID\n"
              " where wh1.WH_EMPLOYEE =  pv.PV_REL_ID\n"
              " and wh1.WH_PERIOD = 5\n"
              " and hk1.HK_PRODUCTIVE = 1) \n"
              "  as DistributionValueByDay,\n"
              "  pv.PV_BEDRAG as DistributionValue,\n"
              "  pv.PV_CHARGED_TO_PROJECT as IsChargedToProject,\n"
              "  pv.PV_PROJECT as Project,\n"
              "  pv.PV_TRANSFER_TO_ACCOUNT as IsTransferredToAccount,\n"
              "  -1 as Account,\n"
              "  pv.PV_PERIODENUMMER as Period,\n"
              "  pv.PV_UNITY as Unity,\n"
              "  pv.PV_AMOUNT as Amount, \n"
              "  pv.PV_AANT_SV_DAGEN as NrSVDays, \n"
              "  1 as EmployeeAllowanceType, \n"
              "  pv.PV_ID as OriginalID \n"
              "from\n"
              "  TBL_LOONRUN_VERGOEDINGEN pv\n"
              " inner join TBL_BAO_VERGOEDINGEN bv on pv.PV_KODE_VERGOEDING = bv.VG_KODE_VERGOEDING\n"
              "where\n"
              "  (pv.PV_PERIODENUMMER = :Period)\n"
              "and (bv.VG_KODE_VERMENIGVULDIG <> 3)\n"
              " AND \n"
              "(pv.PV_REL_ID in (101))\n"
              "order by\n"
              "  1\n");
    // Without spreading, the period select keeps only its period condition, so multiplier-3 kinds
    // are read here as well.
    const std::string plain = SqlText(PeriodAllowanceSql(May, "", false));
    EXPECT_NE(plain.find("  pv.PV_KODE_VERGOEDING as Allowance,\n  pv.PV_BEDRAG as DistributionValue,\n"),
              std::string::npos);
    EXPECT_NE(plain.find("where\n  (pv.PV_PERIODENUMMER = :Period)\norder by\n  1\n"), std::string::npos);
}

TEST(PeriodAllowanceReaderTexts, PeriodAllowancesByProject)
{
    // Unlike the spread period select, the by-project one writes the period number into its where
    // instead of binding :Period, and it also groups by the period column.
    EXPECT_EQ(SqlText(PeriodAllowanceByProjectSql(May, "101")),
              "select * from (\n"
              "select\n"
              "  pv.PV_REL_ID as Allowances,\n"
              "  -1 as SerializationId,\n"
              "  \"EmployeeAllowance\" as SerializationName,\n"
              "  -1 as ID,\n"
              "  pv.PV_REL_ID as Employee,\n"
              "  pv.PV_KODE_VERGOEDING as Allowance,\n"
              "  case bv.VG_IS_VERGOEDING_OF_INHOUDING\n"
              "    when 1 then 1\n"
              "    else -1\n"
              "  end * \n"
              "  (SELECT p.RESULT FROM SP_DAYS_PROJECT(pv.PV_REL_ID,5,pv.PV_PROJECT) p) * \n"
              "  pv.PV_BEDRAG as DistributionValueProject,\n"
              "  0.00 as DistributionValueByDay,\n"
              "  pv.PV_BEDRAG as DistributionValue,\n"
              "  pv.PV_CHARGED_TO_PROJECT as IsChargedToProject,\n"
              "  pv.PV_PROJECT as Project,\n"
              "  pv.PV_TRANSFER_TO_ACCOUNT as IsTransferredToAccount,\n"
              "  -1 as Account,\n"
              "  pv.PV_PERIODENUMMER as Period,\n"
              "  pv.PV_UNITY as Unity,\n"
              "  pv.PV_AMOUNT as Amount, \n"
              "  1 as EmployeeAllowanceType, \n"
              "  pv.PV_ID as OriginalID \n"
              "from\n"
              "  TBL_LOONRUN_VERGOEDINGEN pv\n"
              " inner join TBL_BAO_VERGOEDINGEN bv on pv.PV_KODE_VERGOEDING = bv.VG_KODE_VERGOEDING\n"
              "where\n"
              "  (pv.PV_PERIODENUMMER=5)\n"
              "and (bv.VG_KODE_VERMENIGVULDIG = 3)\n"
              " AND \n"
              "(pv.PV_REL_ID in (101))\n"
              "group by\n"
              "  pv.PV_REL_ID,\n"
              "  pv.PV_KODE_VERGOEDING,\n"
              "  pv.PV_CHARGED_TO_PROJECT,\n"
              "  pv.PV_PROJECT,\n"
              "  pv.PV_TRANSFER_TO_ACCOUNT,\n"
              "  pv.PV_BEDRAG,\n"
              "  pv.PV_UNITY,\n"
              "  pv.PV_AMOUNT,\n"
              "  pv.PV_PERIODENUMMER,\n"
              "  pv.PV_ID,\n"
              "  bv.VG_IS_VERGOEDING_OF_INHOUDING\n"
              "order by\n"
              "  1\n"
              ") where DistributionValueProject <> 0\n");
}

TEST(PeriodAllowanceReaderTexts, HolidayPeriodReadsNoFixedAllowances)
{
    // Reads of the holiday period skip the fixed allowances, so only period allowances come back
    // for it.
    EXPECT_TRUE(ReadsFixedAllowances(May));
    EXPECT_FALSE(ReadsFixedAllowances(Holiday));
}

TEST(PeriodAllowanceReaderTexts, AddedCorrectionHoursOfADutchEmployer)
{
    // Added hours are the rows flagged F whose correction period is :Period. Rows agreeing on
    // every grouped column fold into one item that carries their lowest id. Its upper bound is the
    // date plus, in days, the hours of all rows with the same employee, period number, kind, date,
    // flag and correction period, e.g. 5 + 3 hours give 8/24 of a day. This wage base adds the
    // surcharge to the hour wage.
    EXPECT_EQ(SqlText(CorrectionHourItemSql(false, "101", true)),
              "select\n"
              " distinct cu.CU_TYPE_WERK as Kind,\n"
              "  cu.CU_REL_ID as CorrectionHours,\n"
              "  Min(cu.CU_ID) as SerializationId,\n"
              "  \"CorrectionHour\" || Min(cu.CU_ID) as SerializationName,\n"
              "  Min(cu.CU_ID) as ID,\n"
              "  cu.CU_DATUM as LowerBound,\n"
              "       cu.CU_DATUM + (\n"
              "       (select Sum(cc.CU_AANTALUUR) from TBL_LOONRUN_CORRECTIE_UREN cc \n"
              "           where \n"
              "           cc.CU_REL_ID=cu.CU_REL_ID and cc.cu_periodenummer=cu.cu_periodenummer and \n"
              "           cc.CU_TYPE_WERK=cu.CU_TYPE_WERK and cc.CU_DATUM=cu.CU_DATUM and \n"
              "           cc.CU_PLUSMIN=cu.CU_PLUSMIN and cc.CU_CORRECTIEPERIODE=cu.CU_CORRECTIEPERIODE)\n"
              "        / 24) as UpperBound,\n"
              "  -1 as HourSurcharge,\n"
              "  -1 as OvertimeSurcharge,\n"
              "  cu.CU_REL_ID as Employee,\n"
              "  wf.fc_id as EmployeeFunction,\n"
              "  cu.CU_GEBOUW as Project,\n"
              "  cu.CU_CON_ID as Contract,\n"
              "  cu.CU_KODE_SOORT_WERK as Task,\n"
              "  cu.CU_WF_ID as WorkOrder,\n"
              "  (cu.CU_PERCENTAGE_UREN + 0.00) as PayablePercentage,\n"
              "  cu.CU_PERIODENUMMER as CorrectingPeriod,\n"
              "  cu.CU_CORRECTIEPERIODE as CorrectionPeriod,\n"
              "  cu.CU_CORRECTIEPERIODE as ChargeIntoPeriod,\n"
              "  (0.00 + cu.CU_DAGEN_SV) as WorkingDays,\n"
              "  cu.CU_UURLOON + cu.CU_TOESLAG_UURLOON as WageBase\n"
              "from TBL_LOONRUN_CORRECTIE_UREN cu\n"
              "  inner join TBL_WERKNEMER_FUNCTIES wf on (fc_functiekode=cu.CU_FUNCTIE)\n"
              " and (wf.fc_rel_id=cu.CU_REL_ID)\n"
              "where\n"
              "  (cu.CU_CORRECTIEPERIODE = :Period)\n"
              "  AND (cu.CU_PLUSMIN = \"F\")\n"
              " AND \n"
              "(cu.CU_REL_ID in (101))\n"
              " group by \n"
              "   cu.CU_REL_ID ,\n"
              "   cu.CU_TYPE_WERK,\n"
              "   cu.CU_DATUM,\n"
              "   wf.fc_id,\n"
              "   cu.CU_GEBOUW,\n"
              "   cu.CU_CON_ID,\n"
              "   cu.CU_KODE_SOORT_WERK,\n"
              "   cu.CU_WF_ID,\n"
              "   cu.CU_PERCENTAGE_UREN,\n"
              "   cu.CU_PERIODENUMMER,\n"
              "   cu.CU_CORRECTIEPERIODE,\n"
              "   cu.CU_DAGEN_SV,\n"
              "   cu.CU_FUNCTIE,\n"
              "   cu.CU_PLUSMIN,\n"
              "cu.CU_TOESLAG_UURLOON,\n"
              "   cu.CU_UURLOON\n"
              " order by\n"
              "  1\n");
}

// The subtracted select differs in its first lines, the minimum's spelling,
// the sign of the hours and days, the sign flag and the order line; another
// country's wage base is the hour wage alone.
TEST(PeriodAllowanceReaderTexts, SubtractedCorrectionHoursOfAnotherCountry)
{
    // The expected text is the added, Dutch one with each difference patched in. replace fails the
    // test, naming the missing piece, when a piece is not found, and it changes only the first
    // match.
    std::string expected = SqlText(CorrectionHourItemSql(false, "", true));
    auto replace = [&expected](const std::string& From, const std::string& To) {
        const size_t at = expected.find(From);
        ASSERT_NE(at, std::string::npos) << From;
        expected.replace(at, From.size(), To);
    };
    replace("select\n distinct cu.CU_TYPE_WERK as Kind,\n", "  select \n  distinct cu.CU_TYPE_WERK as Kind, \n");
    // Each pass rewrites the next remaining Min, so the three passes cover SerializationId,
    // SerializationName and ID in that order.
    for (int i = 0; i < 3; ++i)
        replace("Min(cu.CU_ID)", "min(cu.CU_ID)");
    // Subtracted hours run back from the date: the upper bound is the date minus the summed hours
    // over 24.
    replace("       cu.CU_DATUM + (\n", "   cu.CU_DATUM - (\n");
    replace("(0.00 + cu.CU_DAGEN_SV)", "(0.00 - cu.CU_DAGEN_SV)");
    // Another country's wage base is the hour wage alone, and the surcharge column also leaves the
    // group by further down.
    replace("cu.CU_UURLOON + cu.CU_TOESLAG_UURLOON as WageBase", "cu.CU_UURLOON as WageBase");
    replace("(cu.CU_PLUSMIN = \"F\")", "(cu.CU_PLUSMIN = \"T\")");
    replace("cu.CU_TOESLAG_UURLOON,\n", "");
    replace(" order by\n", "order by\n");
    // Both boolean arguments flip here, so the one expected text carries the subtracted sign
    // changes and the other country's wage base together.
    EXPECT_EQ(SqlText(CorrectionHourItemSql(true, "", false)), expected);
}

// ---------------------------------------------------------------- reads

// Allowance kinds: 1 and 3 pay, 2 and 4 deduct; 3 and 4 are spread over
// projects. Employee 101 worked productively in May on project 900 on two
// days (2.5 days in all) and on project 902 one day (3.5 productive days),
// and on project 900 in period 1 once; employee 102 one day on project 900 in
// May and in June. Corrections of 5 and 3 hours of employee 101 on 3 March
// (one group), 8 subtracted hours of employee 102, and one of another period.
class PeriodAllowanceReaders : public ::testing::Test {
protected:
    // Kinds 1 and 2 have multiplier code 1 and kinds 3 and 4 code 3, which routes them to the
    // by-project selects. Hour kind 2 is not productive, so wage hour 35 never counts. Corrections
    // join the employee function by function code 7, so function 43, with code 8, is never picked.
    // The employer's country code NL governs the correction wage base.
    PeriodAllowanceReaders()
    {
        FDatabase.RunSql(
            "insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_KODE_LAND) values (1, 'Schoonmaak BV', 'NL');"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (1, 'Reiskosten', 1, 1, 1);"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (2, 'Inhouding', 2, 1, 1);"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (3, 'Projecttoeslag', 1, 1, 3);"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (4, 'Projectinhouding', 2, 1, 3);"
            "insert into TBL_WERKNEMER_VERGOEDINGEN values (11, 101, 1, 50, 'F', null, 'F', 1, 1, 21);"
            "insert into TBL_WERKNEMER_VERGOEDINGEN values (12, 101, 3, 10, 'T', 900, 'F', 1, 1, 21);"
            "insert into TBL_WERKNEMER_VERGOEDINGEN values (13, 101, 3, 10, 'T', 901, 'F', 1, 1, 21);"
            "insert into TBL_WERKNEMER_VERGOEDINGEN values (14, 102, 2, 20, 'F', null, 'T', 1, 1, 20);"
            "insert into TBL_LOONRUN_VERGOEDINGEN values (21, 101, 1, 5, 30, 'T', 900, 'F', 2, 3, 5);"
            "insert into TBL_LOONRUN_VERGOEDINGEN values (22, 102, 4, 5, 5, 'T', 900, 'F', 1, 1, 5);"
            "insert into TBL_LOONRUN_VERGOEDINGEN values (23, 101, 1, 6, 40, 'F', null, 'F', 1, 1, 4);"
            "insert into TBL_LOONRUN_VERGOEDINGEN values (24, 102, 3, 6, 8, 'T', 900, 'F', 1, 1, 4);"
            "insert into TBL_HOUR_KIND (HK_ID, HK_PRODUCTIVE) values (1, 1);"
            "insert into TBL_HOUR_KIND (HK_ID, HK_PRODUCTIVE) values (2, 0);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, "
            "  WH_DAYS) values (31, 101, 5, 900, 1, '05/04/2026 08:00', 1);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, "
            "  WH_DAYS) values (32, 101, 5, 900, 1, '05/04/2026 13:00', 0.5);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, "
            "  WH_DAYS) values (33, 101, 5, 900, 1, '05/05/2026 08:00', 1);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, "
            "  WH_DAYS) values (34, 101, 5, 902, 1, '05/06/2026 08:00', 1);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, "
            "  WH_DAYS) values (35, 101, 5, 900, 2, '05/07/2026 08:00', 1);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, "
            "  WH_DAYS) values (36, 101, 1, 900, 1, '01/05/2026 08:00', 1);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, "
            "  WH_DAYS) values (37, 102, 5, 900, 1, '05/04/2026 08:00', 1);"
            "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, "
            "  WH_DAYS) values (38, 102, 6, 900, 1, '06/02/2026 08:00', 1);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE) values (41, 101, 7);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE) values (42, 102, 7);"
            "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE) values (43, 101, 8);"
            "insert into TBL_LOONRUN_CORRECTIE_UREN values "
            "  (51, 101, 1, '03/03/2026', 5, 7, 900, 0, 0, 0, 100, 3, 5, 1, 'F', 20, 2);"
            "insert into TBL_LOONRUN_CORRECTIE_UREN values "
            "  (52, 101, 1, '03/03/2026', 3, 7, 900, 0, 0, 0, 100, 3, 5, 1, 'F', 20, 2);"
            "insert into TBL_LOONRUN_CORRECTIE_UREN values "
            "  (53, 102, 1, '03/03/2026', 8, 7, 900, 0, 0, 0, 50, 3, 5, 1, 'T', 18, 1);"
            "insert into TBL_LOONRUN_CORRECTIE_UREN values "
            "  (54, 101, 1, '03/04/2026', 4, 7, 900, 0, 0, 0, 100, 3, 6, 1, 'F', 20, 2);");
    }

    // The allowances read, without the numbering (checked here: record k has
    // SerializationId and ID k and the name "EmployeeAllowance<k>").
    Rows Allowances(const TReaderPeriod& Period, const std::string& EmployeeIds, bool ProjectDistribution)
    {
        // The read item is owned here and freed when the call returns, after its dataset has been
        // turned into strings.
        Owned<TkelClassReaderDataSetItem> read(
            TEmployeeAllowanceDataReader(Served()).ReadPeriod(Period, EmployeeIds, ProjectDistribution));
        return Contents(read->DataSet());
    }

    // Checks the numbering, records in FSpread whether the spread columns exist, and returns the
    // remaining fields, with the spread values only when the read has them.
    Rows Contents(db::TDataSet* Data)
    {
        // The numbering runs on across the merged selects rather than restarting. For example, in
        // the spread read of all employees, period allowance 22 is the fifth record and is
        // numbered 5.
        const Rows numbers = ReaderRecords(Data, {"SerializationId", "SerializationName", "ID"});
        for (size_t k = 1; k <= numbers.size(); ++k)
            EXPECT_EQ(numbers[k - 1], rtl::Format("%d|EmployeeAllowance%d|%d", {int(k), int(k), int(k)}));
        // A read carries both spread columns or neither; the second check fails a read that has
        // only one.
        FSpread = Data->FindField("DistributionValueProject") != nullptr;
        EXPECT_EQ(Data->FindField("DistributionValueByDay") != nullptr, FSpread);
        if (!FSpread)
            return ReaderRecords(Data, {"Allowances", "Allowance", "DistributionValue", "Period", "NrSvDays",
                                        "EmployeeAllowanceType", "OriginalID"});
        return ReaderRecords(Data, {"Allowances", "Allowance", "DistributionValueProject", "DistributionValueByDay",
                                    "DistributionValue", "Period", "NrSvDays", "EmployeeAllowanceType",
                                    "OriginalID"});
    }

    // The database the constructor fills; tests change it further through RunSql before reading.
    TPayrollTestDatabase FDatabase;
    // Set by each Contents call to whether the last read carried the spread columns.
    bool FSpread = false;
};

TEST_F(PeriodAllowanceReaders, FixedThenPeriodAllowances)
{
    // Without spreading, 101's three fixed allowances come first, then 102's one, then the two
    // period allowances of period 5. The fixed select thus precedes the period select, and each
    // orders by employee. Fixed rows show the literal period 5 and type 0; period rows show type
    // 1.
    const Rows rows = Allowances(May, "101,102", false);
    EXPECT_FALSE(FSpread);
    ASSERT_EQ(rows.size(), 6u);
    // The order within one employee's fixed allowances is the database's.
    EXPECT_EQ(Sorted({rows[0], rows[1], rows[2]}),
              (Rows{"101|1|50|5|21|0|11", "101|3|10|5|21|0|12", "101|3|10|5|21|0|13"}));
    EXPECT_EQ(Rows(rows.begin() + 3, rows.end()),
              (Rows{"102|2|20|5|20|0|14", "101|1|30|5|5|1|21", "102|4|5|5|5|1|22"}));
    // No employee filter: every employee's allowances.
    EXPECT_EQ(Sorted(Allowances(May, "", false)), Sorted(rows));
}

// Kind 3 comes only from the by-project selects, once per project with days
// on it (allowance 13's project 901 has none); the project value of a period
// allowance counts the days of the period read, not those of period 1.
TEST_F(PeriodAllowanceReaders, SpreadOverProjectsForEveryEmployee)
{
    // The order is fixed, fixed by project, period, then period by project. Allowance 11 is 50
    // times 101's 3.5 productive days in period 5 (hours 31 to 34; 35 is unproductive and 36 lies
    // in period 1), which gives 175. Allowance 14 deducts 20 times one day, so -20. Allowance 21
    // is 30 times 2.5 days on project 900, giving 75, and by day 30 times 3.5, giving 105.
    EXPECT_EQ(Allowances(May, "", true), (Rows{"101|1|0|175|50|5|21|0|11", "102|2|0|-20|20|5|20|0|14",
                                               "101|3|20|0|10|5|null|0|12", "101|1|75|105|30|5|5|1|21",
                                               "102|4|-5|0|5|5|null|1|22"}));
    EXPECT_TRUE(FSpread);
    // Allowance 12 is 10 times a procedure result of 2 for project 900, while 13 on project 901
    // results in 0 and is dropped. By-project rows have no NrSvDays column and show null.
    // Filtering on 101 only removes 102's rows and keeps 101's values and order.
    EXPECT_EQ(Allowances(May, "101", true),
              (Rows{"101|1|0|175|50|5|21|0|11", "101|3|20|0|10|5|null|0|12", "101|1|75|105|30|5|5|1|21"}));
}

// The period allowances' select fails after the fixed allowances were read:
// those rows are freed with the error.
TEST_F(PeriodAllowanceReaders, AllowancesFailWholeWhenThePeriodSelectFails)
{
    // Dropping the period table leaves the fixed select working and makes the period select fail.
    FDatabase.RunSql("drop table TBL_LOONRUN_VERGOEDINGEN;");
    // ReadPeriod throws instead of returning the fixed rows alone.
    EXPECT_ANY_THROW(TEmployeeAllowanceDataReader(Served()).ReadPeriod(May, "101", false));
}

TEST_F(PeriodAllowanceReaders, HolidayPeriodHasOnlyPeriodAllowances)
{
    EXPECT_EQ(Allowances(Holiday, "", false), (Rows{"101|1|40|6|4|1|23", "102|3|8|6|4|1|24"}));
    // Allowance 23 has no project, and 101 has no hours in period 6, so both day sums run over no
    // rows and the values come out null, not 0. Allowance 24 is a multiplier-3 kind; by project it
    // gives 8, a procedure result of 1 for project 900 in period 6 times the amount 8.
    EXPECT_EQ(Allowances(Holiday, "", true),
              (Rows{"101|1|null|null|40|6|4|1|23", "102|3|8|0|8|6|null|1|24"}));
    EXPECT_TRUE(FSpread);
}

// A session holding activity 29370 switches the spreading on; no session, or
// one without it, leaves it off.
TEST_F(PeriodAllowanceReaders, SessionActivitySwitchesSpreadingOn)
{
    // One reader serves the whole test. ReadPeriod called without the spreading argument spreads
    // here once the session holds activity 29370.
    const TEmployeeAllowanceDataReader reader(Served());
    EXPECT_FALSE(ProjectDistributionOn());
    Owned<TKVSession> session(rtl::New<TKVSession>());
    Owned<TDMProgramSecurity> security(rtl::New<TDMProgramSecurity>());
    // The session gets this security object; both are owned here and freed at the end of the test.
    session->SetProgramSecurity(security.Get());
    session->Activities() = {36100};
    // Held registers the session with the holder and clears it again on leaving the test. Being
    // declared after session and security, it is destroyed before them, so the holder never points
    // at a freed session.
    struct Held {
        explicit Held(TKVSession* Session) { SessionHolder()->SetSession(Session); }
        ~Held() { SessionHolder()->SetSession(nullptr); }
    } held(session.Get());
    // A session holding only activity 36100 still leaves spreading off.
    EXPECT_FALSE(ProjectDistributionOn());
    session->Activities() = {29370};
    Owned<TkelClassReaderDataSetItem> read(reader.ReadPeriod(May, "102"));
    // For employee 102, fixed allowance 14 gives -20 by day (20 times one productive day,
    // negated), and period allowance 22 gives -5 by project.
    EXPECT_EQ(Contents(read->DataSet()), (Rows{"102|2|0|-20|20|5|20|0|14", "102|4|-5|0|5|5|null|1|22"}));
    EXPECT_TRUE(FSpread);
}

// ---------------------------------------------------------------- correction hours

// "yyyy-mm-dd hh:nn" of the field, to the nearest minute.
std::string Minute(db::TField* Field)
{
    // Rounds to whole minutes before formatting, since a bound such as the date plus 8/24 is a
    // binary fraction that may land just below the minute and would then print one minute early.
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn", std::round(Field->AsDateTime() * 1440) / 1440);
}

// Appends the two bounds, rounded to the minute, to each record's other fields.
Rows CorrectionHours(db::TDataSet* Data)
{
    Rows rows = ReaderRecords(Data, {"Kind", "CorrectionHours", "SerializationId", "SerializationName", "ID",
                                     "EmployeeFunction", "PayablePercentage", "WorkingDays", "CorrectionPeriod",
                                     "WageBase"});
    // rows holds one entry per record in dataset order, so walking the dataset from First in step
    // with k joins each pair of bounds to its own record.
    size_t k = 0;
    for (Data->First(); !Data->Eof(); Data->Next(), ++k)
        rows[k] += "|" + Minute(Data->FieldByName("LowerBound")) + "|" + Minute(Data->FieldByName("UpperBound"));
    return rows;
}

// Hours added on 3 March end that day at 08:00; subtracted ones end 8 hours
// before the date. A Dutch wage base includes the surcharge.
TEST_F(PeriodAllowanceReaders, CorrectionHoursAddedThenSubtracted)
{
    const TCorrectionHourItemDataReader reader(Served());
    // Without an employee list, corrections 51 and 52 fold into item 51, ending 8 hours after the
    // date's midnight. Correction 53 subtracts 8 hours, so it ends at 16:00 of the day before and
    // has -1 working days. Correction 54 has correction period 6 and is not read. The wage bases
    // 22 and 19 include the surcharges.
    Owned<TkelClassReaderDataSetItem> dutch(reader.ReadPeriod(May, ""));
    EXPECT_EQ(CorrectionHours(dutch->DataSet()),
              (Rows{"1|101|51|CorrectionHour51|51|41|100|1|5|22|2026-03-03 00:00|2026-03-03 08:00",
                    "1|102|53|CorrectionHour53|53|42|50|-1|5|19|2026-03-03 00:00|2026-03-02 16:00"}));
    // Switching the employer's country code from NL to BE changes the wage base of the same
    // subtracted item from 19 (18 plus 1) to 18.
    FDatabase.RunSql("update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'BE';");
    // With the list 102, only employee 102's subtracted item is read.
    Owned<TkelClassReaderDataSetItem> other(reader.ReadPeriod(May, "102"));
    EXPECT_EQ(CorrectionHours(other->DataSet()),
              (Rows{"1|102|53|CorrectionHour53|53|42|50|-1|5|18|2026-03-03 00:00|2026-03-02 16:00"}));
}

}  // namespace
