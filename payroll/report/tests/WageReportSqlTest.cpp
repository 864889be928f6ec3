// The wage reports' statement texts: selection, side datasets, employee order.
#include "WageReportSql.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Text appends "\n" after every line, including the last, so each expected text below ends in "\n"
// and a one-line statement compares as that line plus "\n".
std::string Text(const TWageReportSql& Sql)
{
    std::string text;
    for (const std::string& line : Sql)
        text += line + "\n";
    return text;
}

// Has matches whole lines only, leading spaces and trailing commas included, so a line that merely
// contains the text does not count.
bool Has(const TWageReportSql& Sql, const std::string& Line)
{
    return std::find(Sql.begin(), Sql.end(), Line) != Sql.end();
}

}  // namespace

// The selections a report run meets, each as the statement it reads with.
TEST(WageReportSelection, StatementsPerSelection)
{
    // Name is streamed with a failing comparison so the output shows which selection broke;
    // Expected is the statement as Text joins it.
    struct TCase {
        const char* Name;
        TWageReportSql Sql;
        const char* Expected;
    };
    // A single id is written after "cn_more_id=" and several go into a parenthesised "in" list. An
    // empty id list becomes "(1 = 0)", which matches no row, instead of an empty "in ()". Names
    // are single-quoted with any inner quote doubled, so "O'Neil" becomes 'O''Neil'. The
    // department " 5" is trimmed to 5, and an empty department list gives "in (null)".
    const TCase cases[] = {
        {"no period", FirstWagePeriodSql(), "Select * from TBL_WAGE_PERIODS where WP_NR =1\n"},
        {"periods 3 and 5", WagePeriodsSql(CheckedPeriodNumbers(" 3, 5")),
         "Select * from TBL_WAGE_PERIODS where WP_NR in (3,5)\norder by WP_NR\n"},
        {"one employee", EmployeeRelationIdsSql({1042}),
         "select rel_id from vw_relation where cn_more_id=\n1042 and (rel_kind_id=13)\n"},
        {"several employees", EmployeeRelationIdsSql({7, 9}),
         "select rel_id from vw_relation where \n(cn_more_id in (7,9))\n and (rel_kind_id=13)\n"},
        {"nobody left", EmployeeRelationIdsSql({}),
         "select rel_id from vw_relation where \n(1 = 0)\n and (rel_kind_id=13)\n"},
        {"district", DistrictEmployeesSql({"Noord", "'s-Hertogenbosch"}, "(WR_FROM <= \"01/31/2026\")"),
         "select wr_werknemer from tbl_werknemer_rayon where wr_rayon in ('Noord','''s-Hertogenbosch')\n"
         "and (WR_FROM <= \"01/31/2026\")\norder by wr_werknemer\n"},
        {"departments", DepartmentEmployeesSql({"2", " 5"}),
         "select pe_werknemernummer from tbl_werknemer_afdeling \n"
         "inner join tbl_werknemer_naw on (pe_rel_id=wa_rel_id) where wa_afdeling_id in (2,5)\n"
         "order by pe_werknemernummer\n"},
        {"no department", DepartmentEmployeesSql({}),
         "select pe_werknemernummer from tbl_werknemer_afdeling \n"
         "inner join tbl_werknemer_naw on (pe_rel_id=wa_rel_id) where wa_afdeling_id in (null)\n"
         "order by pe_werknemernummer\n"},
        {"organisation unit", OrgUnitElementEmployeesSql(5, {"N1", "O'Neil"}),
         "select distinct cn_more_id from vw_relation \n"
         "inner join tbl_rowfilter on (rel_kind_id=13) and (rel_id=rf_row_id)\n"
         "inner join tbl_orgunit_units on (rf_ou_id=ou_id) \nand (ou_oe_id=5) \n"
         "and (ou_extid in ('N1','O''Neil'))\norder by cn_more_id\n"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing selection.
    for (const TCase& c : cases)
        EXPECT_EQ(Text(c.Sql), c.Expected) << c.Name;
}

// Period and id lists reach statement text only as integers.
TEST(WageReportSelection, ListsThatAreNoIntegersAreRefused)
{
    // Empty or blank period text gives an empty list rather than an error.
    EXPECT_EQ(CheckedPeriodNumbers(""), "");
    EXPECT_EQ(CheckedPeriodNumbers("  "), "");
    // Text that is not a comma-separated integer list throws rtl::EConvertError instead of being
    // copied into the statement.
    EXPECT_THROW(CheckedPeriodNumbers("3) or (1=1"), rtl::EConvertError);
    // WagePeriodsSql refuses unconvertible text too, so its result does not depend on the caller
    // checking first.
    EXPECT_THROW(WagePeriodsSql("1,x"), rtl::EConvertError);
    // One empty element makes the whole department list fail, unlike an empty list, which gives
    // "in (null)".
    EXPECT_THROW(DepartmentEmployeesSql({"2", ""}), rtl::EConvertError);
    EXPECT_THROW(DepartmentEmployeesSql({"2) or (1=1"}), rtl::EConvertError);
}

// A district that shares nobody with the chosen numbers leaves an empty
// selection, not "no selection"; without chosen numbers the district decides.
TEST(WageReportSelection, DistrictAndDepartmentFilters)
{
    using TNumbers = std::optional<std::vector<std::string>>;
    // The result keeps the chosen numbers that the district also holds, in the chosen order:
    // {1,2,3} against {3,1} gives {1,3}, not {3,1}.
    EXPECT_EQ(FilterEmployeeNumbers(TNumbers({"1", "2", "3"}), {"3", "1"}), TNumbers({"1", "3"}));
    // With no overlap the result is an empty vector, not std::nullopt, so later steps still select
    // nobody.
    EXPECT_EQ(FilterEmployeeNumbers(TNumbers({"1", "2"}), {"7"}), TNumbers(std::vector<std::string>{}));
    // With no chosen numbers (std::nullopt) the district's numbers are returned as they stand.
    EXPECT_EQ(FilterEmployeeNumbers(std::nullopt, {"7", "8"}), TNumbers({"7", "8"}));
    // An empty id list yields "(1 = 0)" whatever the column name.
    EXPECT_EQ(EmployeeIdCondition("SP_REL_ID", {}), "(1 = 0)");
}

// The hour specification per option combination: which joins, groups and
// orders each bit brings.
TEST(WageReportSideData, HourSpecificationPerOptionBits)
{
    // With hoSpecify alone the function description and project are constants. Hours of kind 12
    // are counted negative, kinds 17 to 19 are left out, and a bound difference of 0.25 gives 6
    // hours. Rows are grouped by kind and the three percentages and ordered by select columns 4
    // (WH_PERIOD) and 8 (WH_KIND).
    const std::string plain =
        "select\n  max(hours.WH_EMPLOYEE) as WH_EMPLOYEE,\n  max(hours.WH_EMPLOYEE_FUNCTION) as WH_EMPLOYEE_FUNCTION,\n"
        " \"Niet gespecificeerd\" as FUNCTION_DESCRIPTION,\n  max(hours.WH_PERIOD) as WH_PERIOD,\n"
        "  max(hours.WH_WEEK) as WH_WEEK,\n  max(hours.WH_DAY) as WH_DAY,\n  max(hours.WH_PROJECT) as WH_PROJECT,\n"
        "  max(hours.WH_KIND) as WH_KIND,\n  max(hours.WH_WAGE_PERCENTAGE) as WH_WAGE_PERCENTAGE,\n"
        "  max(hours.WH_OVERTIMESURCHARGE_PERC) as WH_OVERTIMESURCHARGE_PERC,\n"
        "  max(hours.WH_HOURSURCHARGE_PERC) as WH_HOURSURCHARGE_PERC,\n  sum(\n  case hours.WH_KIND\n"
        "   when 12 then (-1)*(hours.WH_UPPER_BOUND  - hours.WH_LOWER_BOUND ) * 24\n"
        "   else (hours.WH_UPPER_BOUND  - hours.WH_LOWER_BOUND ) * 24\n   end)\n   as AantalUur,\n"
        "  max(hours.WH_WAGETOTAL) as Uurloon,\n  \"Project\" as Project,\n"
        " max(kind.HK_DESCRIPTION) as HourDescription\nfrom TBL_WAGE_HOURS hours\n"
        " left join TBl_HOUR_KIND kind on (hours.WH_KIND = kind.HK_ID)\nwhere\n"
        "((hours.wh_kind <17) or (hours.wh_kind > 19))\nand hours.WH_PERIOD = :Period\n"
        "and hours.WH_EMPLOYEE = :Employee\n"
        "group by hours.WH_KIND, hours.WH_WAGE_PERCENTAGE, hours.WH_HOURSURCHARGE_PERC, \n"
        "hours.WH_OVERTIMESURCHARGE_PERC\nOrder by\n4\n ,8\n";
    EXPECT_EQ(Text(EmployeeHourSpecificationSql(hoSpecify, false)), plain);

    // GroupTail holds the lines after the fixed "hours.WH_OVERTIMESURCHARGE_PERC" group line up to
    // "Order by"; OrderTail holds the lines between the fixed "4" and the closing " ,8".
    struct TCase {
        int32_t Options;
        bool Split;
        std::vector<std::string> GroupTail;
        std::vector<std::string> OrderTail;
        bool FunctionJoin;
        bool ProjectJoin;
    };
    // Every case keeps bit 0x100 set. 0x500 adds the function join but groups by function,
    // ordering on column 2, only when Split is true. 0x1100 joins projects and orders on column 7,
    // 0x2100 only groups by period, 0xC100 adds week and day (columns 5 and 6), and 0x900 only
    // groups by wage total. 0xFF00 shows the extras always come in the order function, project,
    // period, week, day, wage total.
    const TCase cases[] = {
        {0x500, false, {}, {}, true, false},
        {0x500, true, {", hours.WH_EMPLOYEE_FUNCTION"}, {",2"}, true, false},
        {0x1100, false, {",hours.WH_PROJECT"}, {",7"}, false, true},
        {0x2100, false, {" ,hours.WH_PERIOD"}, {}, false, false},
        {0xC100, false, {" ,hours.WH_WEEK", " ,hours.WH_DAY"}, {",5", ",6"}, false, false},
        {0x900, false, {" , hours.WH_WAGETOTAL"}, {}, false, false},
        {0xFF00,
         true,
         {", hours.WH_EMPLOYEE_FUNCTION", ",hours.WH_PROJECT", " ,hours.WH_PERIOD", " ,hours.WH_WEEK", " ,hours.WH_DAY",
          " , hours.WH_WAGETOTAL"},
         {",2", ",7", ",5", ",6"},
         true,
         true},
    };
    for (const TCase& c : cases) {
        TWageReportSql sql = EmployeeHourSpecificationSql(c.Options, c.Split);
        auto group = std::find(sql.begin(), sql.end(), "hours.WH_OVERTIMESURCHARGE_PERC");
        // The group tail ends at "Order by", and the order tail starts two lines later, after the
        // fixed "4".
        auto order = std::find(sql.begin(), sql.end(), "Order by");
        ASSERT_NE(group, sql.end());
        ASSERT_NE(order, sql.end());
        // std::hex prints the failing option value in the same hex form as the table.
        EXPECT_EQ(std::vector<std::string>(group + 1, order), c.GroupTail) << std::hex << c.Options;
        std::vector<std::string> orderTail(order + 2, sql.end() - 1);
        EXPECT_EQ(orderTail, c.OrderTail) << std::hex << c.Options;
        // Whatever bits are set, " ,8" stays the last order column.
        EXPECT_EQ(sql.back(), " ,8");
        EXPECT_EQ(Has(sql, "  max(func.FO_OMSCHRIJVING) as FUNCTION_DESCRIPTION,"), c.FunctionJoin);
        EXPECT_EQ(Has(sql, "inner join TBL_CAO_FUNKTIE_OMSCHRIJVINGEN func on fc.fc_functiekode = func.fo_kode_functie"),
                  c.FunctionJoin);
        EXPECT_EQ(Has(sql, "  inner join VW_PROJECTEN proj on hours.WH_PROJECT = proj.REL_ID"), c.ProjectJoin);
        EXPECT_EQ(Has(sql, "  max(proj.CN_SEARCHNAME) as Project,"), c.ProjectJoin);
    }
}

// The payment datasets' conditions: none without a selection, the period list
// or the single period, and never an empty "in" list.
TEST(WageReportSideData, PaymentConditions)
{
    // A default selection adds no "where" at all; the statement ends with "Order by 1".
    TWageReportSelection all;
    TWageReportSql sql = CourseOfLifeSql(all);
    EXPECT_FALSE(Has(sql, "where "));
    EXPECT_EQ(sql.back(), "Order by 1");
    EXPECT_TRUE(Has(sql, "  SP_COURSEOFLIFEWAGE  as Amount "));

    // The period list and the id list each become an "in" condition, joined by "and" in that
    // order, just before "Order by 1".
    TWageReportSelection periods;
    periods.PeriodNumbers = "1,2";
    periods.EmployeeIds = std::vector<int32_t>{31, 32};
    sql = BankAccountsSql(periods);
    EXPECT_EQ(std::vector<std::string>(sql.end() - 5, sql.end()),
              (std::vector<std::string>{"where ", "  (SP_PERIOD_ID in (1,2))", "and ", "  (SP_REL_ID in (31,32))",
                                        "Order by 1"}));

    // Starting from the "1,2" selection, setting PeriodNumber gives a period condition that lists
    // 2 alone.
    TWageReportSelection single = periods;
    single.PeriodNumber = 2;
    sql = SaveAsYouEarnSql(single);
    EXPECT_TRUE(Has(sql, "  (SP_PERIOD_ID in (2))"));
    EXPECT_TRUE(Has(sql, "  SP_SAV_ACCOUNTNUMBER as AccountNumber, "));

    // EmployeeIds set but empty differs from unset. Each of the five statements must then use "(1
    // = 0)" and never contain "in ()".
    TWageReportSelection nobody;
    nobody.EmployeeIds = std::vector<int32_t>{};
    for (const TWageReportSql& statement :
         {CourseOfLifeSql(nobody), SaveAsYouEarnSql(nobody), BankAccountsSql(nobody), GroupedWageHoursSql(nobody, true),
          WageHistorySql(nobody)}) {
        EXPECT_EQ(Text(statement).find("in ()"), std::string::npos) << Text(statement);
        EXPECT_NE(Text(statement).find("(1 = 0)"), std::string::npos) << Text(statement);
    }

    // The wage history filters on WED_PERIOD_NUMBER and has no order clause, with or without a
    // selection.
    EXPECT_EQ(Text(WageHistorySql(all)), "select * from TBL_WAGE_EMPLOYEE_DATA\n");
    TWageReportSelection history;
    history.PeriodNumbers = "4";
    EXPECT_EQ(Text(WageHistorySql(history)),
              "select * from TBL_WAGE_EMPLOYEE_DATA\nwhere \nWED_PERIOD_NUMBER in (4)\n");
}

TEST(WageReportSideData, GroupedHoursPerPeriodOrSelection)
{
    TWageReportSelection selection;
    selection.PeriodNumbers = "3";
    // The second argument true groups per period, joining TBL_WAGE_PERIODS; false sums the whole
    // selection under the constant description "Selectie" without grouping on period.
    TWageReportSql perPeriod = GroupedWageHoursSql(selection, true);
    EXPECT_TRUE(Has(perPeriod, " inner join TBL_WAGE_PERIODS period on period.WP_ID = hours.WH_PERIOD"));
    EXPECT_TRUE(Has(perPeriod, "group by wh_employee, wh_period, wh_employee_Function,"));
    EXPECT_TRUE(Has(perPeriod, "  (hours.WH_PERIOD in (3))"));
    TWageReportSql whole = GroupedWageHoursSql(selection, false);
    EXPECT_FALSE(Has(whole, " inner join TBL_WAGE_PERIODS period on period.WP_ID = hours.WH_PERIOD"));
    EXPECT_TRUE(Has(whole, " \"Selectie\" as PeriodDescription,"));
    EXPECT_TRUE(Has(whole, "group by wh_employee, wh_employee_Function,"));
}

// The first option bit that is set decides the employee order.
TEST(WageReportSideData, EmployeeOrderByOptions)
{
    // 0x20 wins over 0x40, 0x40 over 0x80, and 0x80000 over 0x80. With no bit set there is no
    // order clause, and the city join is the last line.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "inner join TBL_ADR_CITY ac on (acn.AC_AW_ID=ac.AW_ID)"},
        {0x20 | 0x40, "order by cn.CN_MORE_ID"},
        {0x40 | 0x80, "order by cn.CN_LASTNAME, cn.CN_FIRSTNAME"},
        {0x80000 | 0x80, "order by cn.CN_SEARCHNAME"},
        {0x80, "order by ac.AW_ZIPCODE"},
    };
    for (const auto& [options, last] : cases)
        EXPECT_EQ(EmployeeOrderSql(options).back(), last) << options;
}
