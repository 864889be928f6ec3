// The wage reports' statement texts.
#include "WageReportSql.h"

#include "AlgDatabase.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

// The most ids AlgInListCondition puts into one "in" list before it starts the next, which the
// conditions join with "or"; EmployeeIdCondition and EmployeeRelationIdsSql both pass it.
constexpr int32_t InListChunk = 1499;

// Each text becomes its own entry, so a statement stays one string per line in the order given.
void Add(TWageReportSql& Sql, std::initializer_list<const char*> Lines)
{
    for (const char* line : Lines)
        Sql.emplace_back(line);
}

// Wraps the text in single quotes and doubles every quote inside it, so "d'x" gives 'd''x' and an
// embedded quote cannot end the literal early.
std::string Quoted(const std::string& Text)
{
    std::string quoted = "'";
    for (char c : Text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

// The values as quoted literals joined by commas; "null" for none (never an
// empty list).
std::string QuotedList(const std::vector<std::string>& Values)
{
    // {"A", "B"} gives 'A','B'. The "null" keeps "in (null)" a valid statement, and in SQL it
    // matches no row, so an empty list selects nothing.
    std::string list;
    for (const std::string& value : Values)
        list += (list.empty() ? "" : ",") + Quoted(value);
    return list.empty() ? std::string("null") : list;
}

// The conditions of a side dataset, each on a line of its own: "where " before
// the first, "and " before the others.
void AddConditions(TWageReportSql& Sql, const std::vector<std::string>& Conditions)
{
    // No conditions adds no lines, so the statement keeps no where clause at all. The keyword and
    // the condition are separate entries.
    for (size_t i = 0; i < Conditions.size(); ++i) {
        Sql.emplace_back(i == 0 ? "where " : "and ");
        Sql.push_back(Conditions[i]);
    }
}

// The period condition (when there are periods) and the employee condition
// (when there is a selection) of a side dataset.
std::vector<std::string> SelectionConditions(const TWageReportSelection& Selection, const std::string& PeriodColumn,
                                             const std::string& PeriodNumbers, const std::string& EmployeeColumn)
{
    // The period condition comes first, then the employee condition. An EmployeeIds that is
    // present but empty still adds a condition, the never-true "(1 = 0)", so an empty selection
    // selects nobody instead of dropping the condition.
    std::vector<std::string> conditions;
    if (!PeriodNumbers.empty())
        conditions.push_back("  (" + PeriodColumn + " in (" + PeriodNumbers + "))");
    if (Selection.EmployeeIds)
        conditions.push_back("  " + EmployeeIdCondition(EmployeeColumn, *Selection.EmployeeIds));
    return conditions;
}

// Kind picks the column family: "COL" reads SP_COL_ACCOUNTNUMBER, SP_COL_BANKCODE and so on.
// AmountColumn is returned as Amount, and "Order by 1" sorts by employee.
TWageReportSql PaymentSql(const std::string& Kind, const std::string& AmountColumn,
                          const TWageReportSelection& Selection, const std::string& PeriodNumbers)
{
    TWageReportSql sql{"select ", "  SP_REL_ID as Employee, "};
    sql.push_back("  SP_" + Kind + "_ACCOUNTNUMBER as AccountNumber, ");
    sql.push_back("  SP_" + Kind + "_BOOKINGDESCRIPTION  as BookingDescription, ");
    sql.push_back("  SP_" + Kind + "_BANKCODE  as BankCode, ");
    sql.push_back("  SP_" + Kind + "_NAME  as BankName, ");
    sql.push_back("  SP_" + Kind + "_CITY  as BankCity, ");
    sql.push_back("  " + AmountColumn + "  as Amount ");
    Add(sql, {"from ", "  TBL_SUPPORT_PAYMENTDATA "});
    AddConditions(sql, SelectionConditions(Selection, "SP_PERIOD_ID", PeriodNumbers, "SP_REL_ID"));
    sql.emplace_back("Order by 1");
    return sql;
}

}  // namespace

// {1, 2, 3} gives "1,2,3". An empty vector gives "".
std::string CommaText(const std::vector<int32_t>& Ids)
{
    std::string text;
    for (int32_t id : Ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

// Blank or whitespace-only text returns "", and callers then leave out the period condition. Other
// text is passed whole to CheckedIdList, which the header says raises EConvertError for anything
// that is not a list of integers.
std::string CheckedPeriodNumbers(const std::string& Text)
{
    return rtl::Trim(Text).empty() ? std::string() : CheckedIdList(Text);
}

// An empty list returns the never-true condition before AlgInListCondition is handed an empty
// comma text.
std::string EmployeeIdCondition(const std::string& Column, const std::vector<int32_t>& Ids)
{
    if (Ids.empty())
        return "(1 = 0)";
    return AlgInListCondition(InListChunk, Column, CommaText(Ids), false, false);
}

TWageReportSql WagePeriodsSql(const std::string& Numbers)
{
    // Numbers goes through CheckedIdList again here, so only integers reach the "in" list.
    return {"Select * from TBL_WAGE_PERIODS where WP_NR in (" + CheckedIdList(Numbers) + ")", "order by WP_NR"};
}

TWageReportSql FirstWagePeriodSql()
{
    return {"Select * from TBL_WAGE_PERIODS where WP_NR =1"};
}

// District codes go in as quoted literals, and no districts gives "in (null)". OverlapCondition is
// appended unchanged after "and ", so it must be a complete condition.
TWageReportSql DistrictEmployeesSql(const std::vector<std::string>& Districts, const std::string& OverlapCondition)
{
    return {"select wr_werknemer from tbl_werknemer_rayon where wr_rayon in (" + QuotedList(Districts) + ")",
            "and " + OverlapCondition, "order by wr_werknemer"};
}

TWageReportSql DepartmentEmployeesSql(const std::vector<std::string>& DepartmentIds)
{
    std::string ids;
    // Each id is trimmed and turned into an integer by StrToInt before it goes in, so " 7" becomes
    // 7 and only integer text reaches the statement. No ids gives "in (null)", which selects
    // nobody.
    for (const std::string& id : DepartmentIds)
        ids += (ids.empty() ? "" : ",") + std::to_string(rtl::StrToInt(rtl::Trim(id)));
    return {"select pe_werknemernummer from tbl_werknemer_afdeling ",
            "inner join tbl_werknemer_naw on (pe_rel_id=wa_rel_id) where wa_afdeling_id in (" +
                (ids.empty() ? std::string("null") : ids) + ")",
            "order by pe_werknemernummer"};
}

TWageReportSql OrgUnitElementEmployeesSql(int32_t ElementId, const std::vector<std::string>& ExtIds)
{
    // "distinct" collapses an employee who matches several units of the element. ElementId goes in
    // as an integer and the external ids as quoted literals.
    const std::string list = QuotedList(ExtIds);
    return {"select distinct cn_more_id from vw_relation ",
            "inner join tbl_rowfilter on (rel_kind_id=13) and (rel_id=rf_row_id)",
            "inner join tbl_orgunit_units on (rf_ou_id=ou_id) ",
            "and (ou_oe_id=" + std::to_string(ElementId) + ") ",
            "and (ou_extid in (" + list + "))",
            "order by cn_more_id"};
}

TWageReportSql EmployeeRelationIdsSql(const std::vector<int32_t>& EmployeeNumbers)
{
    // One number splits the condition over two entries, "cn_more_id=" and then "5 and
    // (rel_kind_id=13)". More numbers use the chunked "in" lists, and none gives "(1 = 0)".
    if (EmployeeNumbers.size() == 1)
        return {"select rel_id from vw_relation where cn_more_id=",
                std::to_string(EmployeeNumbers.front()) + " and (rel_kind_id=13)"};
    std::string condition = EmployeeNumbers.empty()
                                ? std::string("(1 = 0)")
                                : AlgInListCondition(InListChunk, "cn_more_id", CommaText(EmployeeNumbers), false, false);
    return {"select rel_id from vw_relation where ", condition, " and (rel_kind_id=13)"};
}

std::optional<std::vector<std::string>> FilterEmployeeNumbers(const std::optional<std::vector<std::string>>& Numbers,
                                                              const std::vector<std::string>& List)
{
    // A null Numbers means no earlier filter has run yet, so List itself becomes the selection.
    if (!Numbers)
        return List;
    // List is copied and sorted once, so each entry of Numbers costs only a binary search. The
    // result keeps Numbers' order and duplicates: Numbers {"7", "3", "9"} with List {"9", "7"}
    // gives {"7", "9"}. The comparison is on text, so "07" does not match "7".
    std::vector<std::string> sorted(List);
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> kept;
    for (const std::string& number : *Numbers)
        if (std::binary_search(sorted.begin(), sorted.end(), number))
            kept.push_back(number);
    return kept;
}

TWageReportSql EmployeeOrderSql(int32_t Options)
{
    TWageReportSql sql;
    Add(sql, {"select ", "ty.TY_ID as Number", "from TBL_TAX_YEARS ty",
              "inner join TBL_RELATIONS rel on (ty.TY_EMPLOYEE = rel.REL_ID)",
              "inner join TBL_CONTACTS cn on (rel.REL_NAME_ID=cn.CN_ID)",
              "inner join TBL_ADRES_CONTACT acn on (acn.ac_kind_id=1) and (acn.ac_name_id=rel.REL_ID)",
              "inner join TBL_ADR_CITY ac on (acn.AC_AW_ID=ac.AW_ID)"});
    // Only the first bit that is set counts, tried in this order: 0x20, 0x40, 0x80000, 0x80. For
    // example, 0x60 orders by CN_MORE_ID. With none of these bits set the statement has no order
    // by.
    if (Options & 0x20)
        sql.emplace_back("order by cn.CN_MORE_ID");
    else if (Options & 0x40)
        sql.emplace_back("order by cn.CN_LASTNAME, cn.CN_FIRSTNAME");
    else if (Options & 0x80000)
        sql.emplace_back("order by cn.CN_SEARCHNAME");
    else if (Options & 0x80)
        sql.emplace_back("order by ac.AW_ZIPCODE");
    return sql;
}

TWageReportSql EmployeeHourSpecificationSql(int32_t Options, bool Split)
{
    // Each of these two options adds both a join and a real column. When an option is off, a
    // literal takes the column's place, so the select list keeps the same positions for "Order
    // by".
    const bool byFunction = Options & hoByFunction;
    const bool byProject = Options & hoByProject;
    TWageReportSql sql;
    Add(sql, {"select", "  max(hours.WH_EMPLOYEE) as WH_EMPLOYEE,",
              "  max(hours.WH_EMPLOYEE_FUNCTION) as WH_EMPLOYEE_FUNCTION,"});
    sql.emplace_back(byFunction ? "  max(func.FO_OMSCHRIJVING) as FUNCTION_DESCRIPTION,"
                                : " \"Niet gespecificeerd\" as FUNCTION_DESCRIPTION,");
    // Columns outside the group by are read through max(). The hours are the bound difference
    // times 24, so bounds 0.5 apart give 12, and a row of kind 12 gives -12.
    Add(sql, {"  max(hours.WH_PERIOD) as WH_PERIOD,", "  max(hours.WH_WEEK) as WH_WEEK,",
              "  max(hours.WH_DAY) as WH_DAY,", "  max(hours.WH_PROJECT) as WH_PROJECT,",
              "  max(hours.WH_KIND) as WH_KIND,", "  max(hours.WH_WAGE_PERCENTAGE) as WH_WAGE_PERCENTAGE,",
              "  max(hours.WH_OVERTIMESURCHARGE_PERC) as WH_OVERTIMESURCHARGE_PERC,",
              "  max(hours.WH_HOURSURCHARGE_PERC) as WH_HOURSURCHARGE_PERC,", "  sum(", "  case hours.WH_KIND",
              "   when 12 then (-1)*(hours.WH_UPPER_BOUND  - hours.WH_LOWER_BOUND ) * 24",
              "   else (hours.WH_UPPER_BOUND  - hours.WH_LOWER_BOUND ) * 24", "   end)", "   as AantalUur,",
              "  max(hours.WH_WAGETOTAL) as Uurloon,"});
    sql.emplace_back(byProject ? "  max(proj.CN_SEARCHNAME) as Project," : "  \"Project\" as Project,");
    Add(sql, {" max(kind.HK_DESCRIPTION) as HourDescription", "from TBL_WAGE_HOURS hours"});
    // This is an inner join, so hours whose project is not in VW_PROJECTEN drop out when the
    // project option is on.
    if (byProject)
        sql.emplace_back("  inner join VW_PROJECTEN proj on hours.WH_PROJECT = proj.REL_ID");
    if (byFunction)
        Add(sql, {"inner join TBL_WERKNEMER_FUNCTIES fc on ((hours.wh_employee = fc.fc_rel_id) and "
                  "(hours.wh_employee_function = fc.fc_id))",
                  "inner join TBL_CAO_FUNKTIE_OMSCHRIJVINGEN func on fc.fc_functiekode = func.fo_kode_functie"});
    // Kinds 17 to 19 are left out. :Period and :Employee are parameters the caller binds before
    // opening the statement.
    Add(sql, {" left join TBl_HOUR_KIND kind on (hours.WH_KIND = kind.HK_ID)", "where",
              "((hours.wh_kind <17) or (hours.wh_kind > 19))", "and hours.WH_PERIOD = :Period",
              "and hours.WH_EMPLOYEE = :Employee",
              "group by hours.WH_KIND, hours.WH_WAGE_PERCENTAGE, hours.WH_HOURSURCHARGE_PERC, ",
              "hours.WH_OVERTIMESURCHARGE_PERC"});
    // Each option widens the group by, so hours differing in that column get separate lines.
    if (Split)
        sql.emplace_back(", hours.WH_EMPLOYEE_FUNCTION");
    if (byProject)
        sql.emplace_back(",hours.WH_PROJECT");
    if (Options & hoByPeriod)
        sql.emplace_back(" ,hours.WH_PERIOD");
    if (Options & hoByWeek)
        sql.emplace_back(" ,hours.WH_WEEK");
    if (Options & hoByDay)
        sql.emplace_back(" ,hours.WH_DAY");
    if (Options & hoByWageTotal)
        sql.emplace_back(" , hours.WH_WAGETOTAL");
    // The numbers are positions in the select list: 4 is WH_PERIOD, 2 the function, 7 the project,
    // 5 the week, 6 the day and 8 WH_KIND. Adding or moving a column before WH_KIND shifts them.
    Add(sql, {"Order by", "4"});
    if (Split)
        sql.emplace_back(",2");
    if (byProject)
        sql.emplace_back(",7");
    if (Options & hoByWeek)
        sql.emplace_back(",5");
    if (Options & hoByDay)
        sql.emplace_back(",6");
    sql.emplace_back(" ,8");
    return sql;
}

TWageReportSql EmployeeFunctionsPerPeriodSql(bool StandardOnly)
{
    TWageReportSql sql;
    // Ordered by employee, then the standard flag descending so "T" comes before "F", then by
    // function code. The statement needs :Period and :EMPLOYEE bound.
    Add(sql, {"select", " func.FC_REL_ID as Employee,", " func.FC_ID as FunctionId,",
              " func.FC_STANDAARDFUNCTIE as STANDAARD,", " func.FC_FUNCTIEKODE as FunctionCode,",
              " wagefunc.WF_HOURLY_WAGE as HourWage,", " funcoms.FO_OMSCHRIJVING as FunctionDescription", "from",
              " TBL_WERKNEMER_FUNCTIES func inner join", "  TBL_CAO_FUNKTIE_OMSCHRIJVINGEN funcoms",
              "   on func.FC_FUNCTIEKODE = cast(funcoms.FO_KODE_FUNCTIE as Integer)",
              " inner join TBL_WAGE_FUNCTIONS wagefunc", "  on (func.FC_ID = wagefunc.WF_FUNCTION",
              "      and wagefunc.WF_PERIOD = :Period)", "  where func.FC_REL_ID = :EMPLOYEE"});
    if (StandardOnly)
        sql.emplace_back(" and func.FC_STANDAARDFUNCTIE = \"T\"");
    Add(sql, {"order by", " 1, 3 desc,4"});
    return sql;
}

TWageReportSql SupplementCountSql(int32_t Employee, int32_t Period)
{
    // The statement returns one row per supplement, so the caller's count is the number of rows.
    return {"Select ID from TBL_HULP_TOESLAGEN", "where WT_REL_ID = " + std::to_string(Employee),
            "and WT_PERIODENUMMER = " + std::to_string(Period)};
}

TWageReportSql SupplementsPerFunctionSql(int32_t Employee, int32_t Period, int32_t FunctionId)
{
    TWageReportSql sql;
    // The left join keeps supplements without a project, with a null ProjectDescription. Ordering
    // by function and then project puts rows of one project next to each other, which the grouping
    // of AddFunctionSupplementLines relies on.
    Add(sql, {"select", " supp.ID as ID,", " supp.WT_REL_ID as EMPLOYEE,", " supp.WT_FUNCTIE as Functie,",
              " supp.WT_BEDRAG as SupplementValue,", " supp.WT_GEBOUWNUMMER as Project,",
              " proj.CN_LASTNAME as ProjectDescription,", " suppoms.TU_OMSCHRIJVING as Description",
              "from TBl_HULP_TOESLAGEN supp inner join TBL_BAO_TOESLAGEN suppoms on",
              "  supp.WT_KODE_TOESLAG = suppoms.TU_KODE_TOESLAG", "  LEFT JOIN VW_PROJECTEN proj",
              "  on supp.WT_GEBOUWNUMMER = proj.REL_ID"});
    sql.push_back("where supp.WT_PERIODENUMMER = " + std::to_string(Period));
    sql.push_back("  and supp.WT_REL_ID = " + std::to_string(Employee));
    // The parenthesis opened here closes on the next line. Together they also take supplements
    // booked on function -1.
    sql.push_back("  and ((supp.WT_FUNCTIE = " + std::to_string(FunctionId) + ")");
    Add(sql, {" or (supp.WT_FUNCTIE = -1))", "Order by supp.WT_REL_ID, supp.WT_FUNCTIE, supp.WT_GEBOUWNUMMER"});
    return sql;
}

TWageReportSql CourseOfLifeSql(const TWageReportSelection& Selection)
{
    return PaymentSql("COL", "SP_COURSEOFLIFEWAGE", Selection, Selection.PeriodNumbers);
}

TWageReportSql SaveAsYouEarnSql(const TWageReportSelection& Selection)
{
    // A single period wins over the list: PeriodNumber 3 with PeriodNumbers "1,2,3" gives
    // "SP_PERIOD_ID in (3)". With PeriodNumber 0 the list is used.
    return PaymentSql("SAV", "SP_SAVINGSWAGE", Selection,
                      Selection.PeriodNumber > 0 ? std::to_string(Selection.PeriodNumber) : Selection.PeriodNumbers);
}

TWageReportSql BankAccountsSql(const TWageReportSelection& Selection)
{
    TWageReportSql sql;
    // The inner join keeps only employees with a standard bank number of kind 1. The left join
    // leaves BankDescription null when the bank code has no name.
    Add(sql, {"select ", "  SP_REL_ID as Employee, ", "  SP_PERIOD_ID as PeriodId,",
              "  SP_NET_ACCOUNTNUMBER as AccountNumber, ", "  SP_NET_BOOKINGDESCRIPTION  as BookingDescription, ",
              "  SP_NET_BANKCODE  as BankCode, ", "  SP_NET_NAME  as BankName, ", "  SP_NET_CITY  as BankCity, ",
              "  SP_NETWAGE  as Amount, ", "  BK_BANKNAAM as BankDescription", "from ", "  TBL_SUPPORT_PAYMENTDATA ",
              "inner join  TBL_BANKNUMMERS bn on bn.bn_rel_id= sp_rel_id and BN_KIND_ID = 1 and BN_STANDAARD = \"T\"",
              "left join tbl_algemeen_kode_bank on (bk_kode_bank=BN_BANK_ID)"});
    AddConditions(sql, SelectionConditions(Selection, "SP_PERIOD_ID", Selection.PeriodNumbers, "SP_REL_ID"));
    sql.emplace_back("Order by 1");
    return sql;
}

TWageReportSql GroupedWageHoursSql(const TWageReportSelection& Selection, bool PerPeriod)
{
    TWageReportSql sql;
    Add(sql, {"select", "  max(wnm.WE_REL_ID) as Rel_Id,", "  max(wnm.WE_WERKNEMERNUMMER) as Werknemernummer,",
              "  max(func.FO_OMSCHRIJVING) as FunctieOmschrijving,", "  max(naw.pe_naam) as Werknemernaam,"});
    // Per period, WH_PERIOD is grouped and joined to its description. Otherwise one line covers
    // the whole selection, with max(WH_PERIOD) and the literal "Selectie".
    if (PerPeriod)
        Add(sql, {"  hours.WH_PERIOD,", " \"T\" as PerPeriod,", " max(period.WP_DESCRIPTION) as PeriodDescription,"});
    else
        Add(sql, {" max(hours.WH_PERIOD) as WH_PERIOD,", " \"F\" as PerPeriod,", " \"Selectie\" as PeriodDescription,"});
    // Every inner join drops hours that have no match: no function, no name record, a pay kind
    // outside 1, 2 and 4, or a project missing from VW_PROJECTEN.
    Add(sql, {"  hours.WH_EMPLOYEE,", "  hours.WH_EMPLOYEE_FUNCTION,", "  hours.WH_PROJECT,", "  hours.WH_KIND,",
              "  hours.WH_WAGE_PERCENTAGE,", "  hours.WH_HOURSURCHARGE_PERC,", "  hours.WH_OVERTIMESURCHARGE_PERC,",
              "(sum((hours.WH_UPPER_BOUND  - hours.WH_LOWER_BOUND ) * 24)) as AantalUur,",
              "  max(fc.FL_LOON) as Uurloon,", "  max(proj.CN_SEARCHNAME) as Project,",
              "  max(kind.HK_DESCRIPTION) as HourDescription", "from TBL_WAGE_HOURS hours",
              "  inner join TBL_WERKNEMER_FUNCTIES fc on (", "    hours.WH_EMPLOYEE_FUNCTION = FC.FC_ID)",
              "  inner join TBL_CAO_FUNKTIE_OMSCHRIJVINGEN func on (",
              "    fc.FC_FUNCTIEKODE = Cast(func.FO_KODE_FUNCTIE as Integer))",
              "  inner join TBL_WERKNEMER_NAW naw on (", "    naw.PE_REL_ID = hours.WH_EMPLOYEE)",
              "  inner join TBL_WERKNEMER_LOONTECHNISCH wnm on (hours.WH_EMPLOYEE = wnm.WE_REL_ID",
              "    and wnm.WE_KODE_SOORT_LONER in (1,2,4))",
              "  inner join VW_PROJECTEN proj on hours.WH_PROJECT = proj.REL_ID"});
    if (PerPeriod)
        sql.emplace_back(" inner join TBL_WAGE_PERIODS period on period.WP_ID = hours.WH_PERIOD");
    sql.emplace_back("  left join TBL_HOUR_KIND kind on hours.WH_KIND = kind.HK_ID");
    AddConditions(sql, SelectionConditions(Selection, "hours.WH_PERIOD", Selection.PeriodNumbers, "hours.WH_EMPLOYEE"));
    sql.emplace_back(PerPeriod ? "group by wh_employee, wh_period, wh_employee_Function,"
                               : "group by wh_employee, wh_employee_Function,");
    Add(sql, {" wh_project, wh_kind, wh_wage_percentage,", "  WH_HOURSURCHARGE_PERC, WH_OVERTIMESURCHARGE_PERC"});
    return sql;
}

TWageReportSql WageHistorySql(const TWageReportSelection& Selection)
{
    TWageReportSql sql{"select * from TBL_WAGE_EMPLOYEE_DATA"};
    // The employee condition comes before the period condition here, unlike SelectionConditions.
    // With neither, every row of the table is read.
    std::vector<std::string> conditions;
    if (Selection.EmployeeIds)
        conditions.push_back(EmployeeIdCondition("WED_EMPLOYEE_ID", *Selection.EmployeeIds));
    if (!Selection.PeriodNumbers.empty())
        conditions.push_back("WED_PERIOD_NUMBER in (" + Selection.PeriodNumbers + ")");
    AddConditions(sql, conditions);
    return sql;
}
