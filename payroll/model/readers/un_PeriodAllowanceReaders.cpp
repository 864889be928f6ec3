/*
 * Builds the SQL text, as lines, for employee allowances and correction hours of one wage period,
 * and runs it through TReaderRun into one memory dataset per read. An allowance read appends up to
 * four selects: fixed allowances (skipped in period 14), their by-project share, the allowances
 * entered for the period, and their by-project share. The two by-project selects run only when the
 * session has the project distribution activity. Allowance rows arrive with -1 keys and are
 * numbered after the last select. Correction hours come in two selects, added then subtracted,
 * each keyed by its group's lowest row id.
 */
#include "un_PeriodAllowanceReaders.h"

#include "AlgDatabase.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "SysUtils.h"

// ---------------------------------------------------------------- SQL texts

namespace {

// The activity that spreads allowances over projects.
constexpr int32_t ProjectDistributionActivity = 29370;
// The holiday period, which pays no fixed allowances.
constexpr int32_t HolidayPeriodNr = 14;

// A table of allowances: the employee's fixed ones (verg.WV_...) or the ones
// entered for a period (pv.PV_...).
struct TAllowanceTable {
    // Alias and Prefix make up the column names: Column("BEDRAG") on FixedTable gives
    // "verg.WV_BEDRAG".
    const char* Alias;
    const char* Prefix;

    std::string Column(const char* Name) const { return std::string(Alias) + "." + Prefix + "_" + Name; }
};
const TAllowanceTable FixedTable{"verg", "WV"};
const TAllowanceTable PeriodTable{"pv", "PV"};

// The period's id as literal text, for the subselects and columns that take no :Period parameter.
std::string Id(const TReaderPeriod& Period)
{
    return rtl::IntToStr(Period.ID);
}

// "select", the owner key, the numbering placeholders, Employee and Allowance.
void AddAllowanceHead(TSqlLines& Lines, const TAllowanceTable& Table)
{
    // The keys are placeholders: SerializationId and ID are -1 and the name carries no number, so
    // the reader must renumber after its last select. Allowances (the owner key) and Employee are
    // both the relation id.
    AddLines(Lines, {"select", "  " + Table.Column("REL_ID") + " as Allowances,", "  -1 as SerializationId,",
                     "  \"EmployeeAllowance\" as SerializationName,", "  -1 as ID,",
                     "  " + Table.Column("REL_ID") + " as Employee,",
                     "  " + Table.Column("KODE_VERGOEDING") + " as Allowance,"});
}

// 1 for an allowance, -1 for a deduction, times what follows.
void AddSign(TSqlLines& Lines)
{
    // The case ends in "*", so the lines that follow are multiplied by the sign: a deduction of 10
    // over 5 productive days gives -1 * 50 = -50.
    AddLines(Lines, {"case bv.VG_IS_VERGOEDING_OF_INHOUDING", " when 1 then 1", " else -1", "end *"});
}

// The amount times the employee's productive days of the period.
void AddValueByDay(TSqlLines& Lines, const TAllowanceTable& Table, const std::string& SumLine,
                   const TReaderPeriod& Period)
{
    // SumLine opens a subselect that sums the employee's days times the amount. These lines close
    // it and count only wage hours of this period whose hour kind is productive.
    AddSign(Lines);
    AddLines(Lines, {SumLine, " inner join tbl_hour_kind hk1 on wh1.WH_KIND = hk1.HK_ID",
                     " where wh1.WH_EMPLOYEE =  " + Table.Column("REL_ID"), " and wh1.WH_PERIOD = " + Id(Period),
                     " and hk1.HK_PRODUCTIVE = 1) ", "  as DistributionValueByDay,"});
}

// The amount times the days the employee worked on the allowance's project.
void AddValueOfProject(TSqlLines& Lines, const TAllowanceTable& Table, const TReaderPeriod& Period)
{
    // The days come from SP_DAYS_PROJECT for the employee, the period and the allowance's project.
    // The by-day value is 0, so such a row carries only its project share. The caller puts the
    // sign before these lines.
    AddLines(Lines, {"  (SELECT p.RESULT FROM SP_DAYS_PROJECT(" + Table.Column("REL_ID") + "," + Id(Period) + "," +
                     Table.Column("PROJECT") + ") p) * ",
                 "  " + Table.Column("BEDRAG") + " as DistributionValueProject,",
                 "  0.00 as DistributionValueByDay,"});
}

// DistributionValue to Account.
void AddValueColumns(TSqlLines& Lines, const TAllowanceTable& Table)
{
    // Account is a -1 placeholder. The plain amount is kept, undistributed, as DistributionValue.
    AddLines(Lines, {"  " + Table.Column("BEDRAG") + " as DistributionValue,",
                     "  " + Table.Column("CHARGED_TO_PROJECT") + " as IsChargedToProject,",
                     "  " + Table.Column("PROJECT") + " as Project,",
                     "  " + Table.Column("TRANSFER_TO_ACCOUNT") + " as IsTransferredToAccount,", "  -1 as Account,"});
}

std::string FixedPeriodColumn(const TReaderPeriod& Period)
{
    // Fixed allowances carry no period, so the id of the period being read is put in as the Period
    // column.
    return "  " + Id(Period) + " as Period,";
}

// The grouping of a by-project select: every column it lists, then its key.
void AddGroupBy(TSqlLines& Lines, const TAllowanceTable& Table, std::initializer_list<std::string> Key)
{
    // Every listed table column is grouped, then Key (whose lines end in a comma) and the sign
    // column last. The derived table opened by "select * from (" is closed here and keeps only
    // rows with a non-zero project share.
    AddLines(Lines, {"group by"});
    for (const char* name : {"REL_ID", "KODE_VERGOEDING", "CHARGED_TO_PROJECT", "PROJECT", "TRANSFER_TO_ACCOUNT",
                             "BEDRAG", "UNITY", "AMOUNT"})
        Lines.push_back("  " + Table.Column(name) + ",");
    AddLines(Lines, Key);
    AddLines(Lines, {"  bv.VG_IS_VERGOEDING_OF_INHOUDING", "order by", "  1", ") where DistributionValueProject <> 0"});
}

// The allowance code table supplies the sign and the multiplier kind; the inner join drops
// allowances whose code is missing there.
const char* const FixedJoin = "  inner join TBL_BAO_VERGOEDINGEN bv on verg.WV_KODE_VERGOEDING = bv.VG_KODE_VERGOEDING";
const char* const PeriodJoin = " inner join TBL_BAO_VERGOEDINGEN bv on pv.PV_KODE_VERGOEDING = bv.VG_KODE_VERGOEDING";

}  // namespace

bool ReadsFixedAllowances(const TReaderPeriod& Period)
{
    // Period number 14 reads no fixed allowances; the allowances entered for that period are still
    // read.
    return Period.Nr != HolidayPeriodNr;
}

TSqlLines FixedAllowanceSql(const TReaderPeriod& Period, const std::string& EmployeeIds, bool ProjectDistribution)
{
    // Fixed allowances are not limited by period. With project distribution, kind 3 allowances are
    // left out here because FixedAllowanceByProjectSql reads them.
    TSqlLines lines;
    AddAllowanceHead(lines, FixedTable);
    if (ProjectDistribution) {
        // The project column is 0.00 here but present, since this select usually runs first and
        // its columns make the dataset's fields.
        lines.push_back("0.00 as DistributionValueProject,");
        AddValueByDay(lines, FixedTable, "(select sum(wh1.WH_DAYS)*(verg.WV_BEDRAG) from TBL_WAGE_HOURS wh1", Period);
    }
    AddValueColumns(lines, FixedTable);
    AddLines(lines, {FixedPeriodColumn(Period), "  verg.WV_UNITY as Unity,", "  verg.WV_AMOUNT as Amount, ",
                     "  verg.WV_AANT_SV_DAGEN as NrSvDays, ", "  0 as EmployeeAllowanceType, ", "  ID as OriginalID ",
                     "from", "  TBL_WERKNEMER_VERGOEDINGEN verg ", FixedJoin});
    // Without an employee filter the condition ends at the distribution kind,
    // and with neither there is no condition: all fixed allowances.
    const bool filtered = !EmployeeIds.empty();
    // With ids and distribution the lines are "where", "(bv.VG_KODE_VERMENIGVULDIG <> 3) and ",
    // then the condition on WV_REL_ID.
    if (filtered || ProjectDistribution)
        lines.push_back("where");
    if (ProjectDistribution)
        lines.push_back(filtered ? "(bv.VG_KODE_VERMENIGVULDIG <> 3) and " : "(bv.VG_KODE_VERMENIGVULDIG <> 3)");
    if (filtered)
        lines.push_back(IdListCondition("WV_REL_ID", EmployeeIds));
    AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines FixedAllowanceByProjectSql(const TReaderPeriod& Period, const std::string& EmployeeIds)
{
    // Only multiplier kind 3 rows, each valued by the days worked on its project; verg.ID in the
    // grouping keeps each fixed allowance in a group of its own.
    TSqlLines lines{"select * from ("};
    AddAllowanceHead(lines, FixedTable);
    AddSign(lines);
    AddValueOfProject(lines, FixedTable, Period);
    AddValueColumns(lines, FixedTable);
    AddLines(lines, {FixedPeriodColumn(Period), "  verg.WV_UNITY as Unity,", "  verg.WV_AMOUNT as Amount,",
                     "  0 as EmployeeAllowanceType,", "  ID as OriginalID", "from", "  TBL_WERKNEMER_VERGOEDINGEN verg",
                     FixedJoin, "where", "(bv.VG_KODE_VERMENIGVULDIG = 3) "});
    // An empty list adds nothing after the kind condition.
    AddEmployeeFilterLines(lines, "and ", "WV_REL_ID", EmployeeIds);
    AddGroupBy(lines, FixedTable, {"  verg.ID,"});
    return lines;
}

TSqlLines PeriodAllowanceSql(const TReaderPeriod& Period, const std::string& EmployeeIds, bool ProjectDistribution)
{
    TSqlLines lines;
    // The project value sums the productive days the employee worked on the allowance's project in
    // this period, times the amount.
    AddAllowanceHead(lines, PeriodTable);
    if (ProjectDistribution) {
        AddSign(lines);
        AddLines(lines, {"( select sum(WH_DAYS)*pv.PV_BEDRAG from TBL_WAGE_HOURS wh",
                         "inner join tbl_hour_kind hk on wh.WH_KIND = hk.HK_ID", "where wh.WH_EMPLOYEE =  pv.PV_REL_ID",
                         // The days of the period read, as in the by-day value.
                         "and wh.WH_PERIOD = " + Id(Period), "and hk.HK_PRODUCTIVE = 1",
                         "and wh.WH_PROJECT= pv.pv_project)", " as DistributionValueProject,"});
        AddValueByDay(lines, PeriodTable, "( select sum(wh1.WH_DAYS)*pv.PV_BEDRAG from TBL_WAGE_HOURS wh1", Period);
    }
    AddValueColumns(lines, PeriodTable);
    // Period comes from each row's own period number. The where clause uses :Period, which the
    // reader binds after adding these lines.
    AddLines(lines, {"  pv.PV_PERIODENUMMER as Period,", "  pv.PV_UNITY as Unity,", "  pv.PV_AMOUNT as Amount, ",
                     "  pv.PV_AANT_SV_DAGEN as NrSVDays, ", "  1 as EmployeeAllowanceType, ", "  pv.PV_ID as OriginalID ",
                     "from", "  TBL_LOONRUN_VERGOEDINGEN pv", PeriodJoin, "where", "  (pv.PV_PERIODENUMMER = :Period)"});
    // With distribution, kind 3 allowances are left to PeriodAllowanceByProjectSql.
    if (ProjectDistribution)
        lines.push_back("and (bv.VG_KODE_VERMENIGVULDIG <> 3)");
    AddEmployeeFilterLines(lines, " AND ", "pv.PV_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines PeriodAllowanceByProjectSql(const TReaderPeriod& Period, const std::string& EmployeeIds)
{
    TSqlLines lines{"select * from ("};
    AddAllowanceHead(lines, PeriodTable);
    // The same sign expression as AddSign, written out.
    AddLines(lines, {"  case bv.VG_IS_VERGOEDING_OF_INHOUDING", "    when 1 then 1", "    else -1", "  end * "});
    AddValueOfProject(lines, PeriodTable, Period);
    AddValueColumns(lines, PeriodTable);
    // This select writes the period id as a literal, so it needs no bound parameter.
    AddLines(lines, {"  pv.PV_PERIODENUMMER as Period,", "  pv.PV_UNITY as Unity,", "  pv.PV_AMOUNT as Amount, ",
                     "  1 as EmployeeAllowanceType, ", "  pv.PV_ID as OriginalID ", "from", "  TBL_LOONRUN_VERGOEDINGEN pv",
                     PeriodJoin, "where", "  (pv.PV_PERIODENUMMER=" + Id(Period) + ")",
                     "and (bv.VG_KODE_VERMENIGVULDIG = 3)"});
    AddEmployeeFilterLines(lines, " AND ", "pv.PV_REL_ID", EmployeeIds);
    AddGroupBy(lines, PeriodTable, {"  pv.PV_PERIODENUMMER,", "  pv.PV_ID,"});
    return lines;
}

TSqlLines CorrectionHourItemSql(bool Subtracted, const std::string& EmployeeIds, bool Netherlands)
{
    // A group's lowest CU_ID is its key. Each row falls into exactly one group, so the keys stay
    // distinct across the added and subtracted selects without renumbering.
    const std::string min = Subtracted ? "min(cu.CU_ID)" : "Min(cu.CU_ID)";
    TSqlLines lines{Subtracted ? "  select " : "select",
                    Subtracted ? "  distinct cu.CU_TYPE_WERK as Kind, " : " distinct cu.CU_TYPE_WERK as Kind,"};
    AddColumns(lines, "  ", {{"CorrectionHours", "cu.CU_REL_ID"},
                             {"SerializationId", min},
                             {"SerializationName", "\"CorrectionHour\" || " + min},
                             {"ID", min},
                             {"LowerBound", "cu.CU_DATUM"}});
    lines.back() += ",";
    // UpperBound moves the date by the group's total hours counted in days: 12 added hours give
    // the date + 0.5, and subtracted hours move it back. The sum is taken over rows with the same
    // employee, period, work type, date, sign and correction period.
    AddLines(lines, {Subtracted ? "   cu.CU_DATUM - (" : "       cu.CU_DATUM + (",
                     "       (select Sum(cc.CU_AANTALUUR) from TBL_LOONRUN_CORRECTIE_UREN cc ", "           where ",
                     "           cc.CU_REL_ID=cu.CU_REL_ID and cc.cu_periodenummer=cu.cu_periodenummer and ",
                     "           cc.CU_TYPE_WERK=cu.CU_TYPE_WERK and cc.CU_DATUM=cu.CU_DATUM and ",
                     "           cc.CU_PLUSMIN=cu.CU_PLUSMIN and cc.CU_CORRECTIEPERIODE=cu.CU_CORRECTIEPERIODE)",
                     "        / 24) as UpperBound,"});
    // WorkingDays is negated for subtracted rows. In the Netherlands the wage base adds the hourly
    // surcharge.
    AddColumns(lines, "  ",
               {{"HourSurcharge", "-1"},
                {"OvertimeSurcharge", "-1"},
                {"Employee", "cu.CU_REL_ID"},
                {"EmployeeFunction", "wf.fc_id"},
                {"Project", "cu.CU_GEBOUW"},
                {"Contract", "cu.CU_CON_ID"},
                {"Task", "cu.CU_KODE_SOORT_WERK"},
                {"WorkOrder", "cu.CU_WF_ID"},
                {"PayablePercentage", "(cu.CU_PERCENTAGE_UREN + 0.00)"},
                {"CorrectingPeriod", "cu.CU_PERIODENUMMER"},
                {"CorrectionPeriod", "cu.CU_CORRECTIEPERIODE"},
                {"ChargeIntoPeriod", "cu.CU_CORRECTIEPERIODE"},
                {"WorkingDays", Subtracted ? "(0.00 - cu.CU_DAGEN_SV)" : "(0.00 + cu.CU_DAGEN_SV)"},
                {"WageBase", Netherlands ? "cu.CU_UURLOON + cu.CU_TOESLAG_UURLOON" : "cu.CU_UURLOON"}});
    // Each correction is joined to the employee's function with the same function code. The rows
    // are limited to the correction period bound as :Period and to one value of CU_PLUSMIN.
    AddLines(lines, {"from TBL_LOONRUN_CORRECTIE_UREN cu",
                     "  inner join TBL_WERKNEMER_FUNCTIES wf on (fc_functiekode=cu.CU_FUNCTIE)",
                     " and (wf.fc_rel_id=cu.CU_REL_ID)", "where", "  (cu.CU_CORRECTIEPERIODE = :Period)",
                     Subtracted ? "  AND (cu.CU_PLUSMIN = \"T\")" : "  AND (cu.CU_PLUSMIN = \"F\")"});
    AddEmployeeFilterLines(lines, " AND ", "cu.CU_REL_ID", EmployeeIds);
    AddLines(lines, {" group by ", "   cu.CU_REL_ID ,", "   cu.CU_TYPE_WERK,", "   cu.CU_DATUM,", "   wf.fc_id,",
                     "   cu.CU_GEBOUW,", "   cu.CU_CON_ID,", "   cu.CU_KODE_SOORT_WERK,", "   cu.CU_WF_ID,",
                     "   cu.CU_PERCENTAGE_UREN,", "   cu.CU_PERIODENUMMER,", "   cu.CU_CORRECTIEPERIODE,",
                     "   cu.CU_DAGEN_SV,", "   cu.CU_FUNCTIE,", "   cu.CU_PLUSMIN,"});
    // The surcharge column is grouped only when it is also selected.
    if (Netherlands)
        lines.push_back("cu.CU_TOESLAG_UURLOON,");
    AddLines(lines, {"   cu.CU_UURLOON", Subtracted ? "order by" : " order by", "  1"});
    return lines;
}

// ---------------------------------------------------------------- readers

bool ProjectDistributionOn()
{
    // Without a current session, project distribution is off.
    TKVSession* session = CurrentSession();
    return session && session->HasActivity(ProjectDistributionActivity);
}

TkelClassReaderDataSetItem* TEmployeeAllowanceDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                    const std::string& EmployeeIds) const
{
    // Takes the project distribution switch from the current session.
    return ReadPeriod(Period, EmployeeIds, ProjectDistributionOn());
}

TkelClassReaderDataSetItem* TEmployeeAllowanceDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                    const std::string& EmployeeIds,
                                                                    bool ProjectDistribution) const
{
    // The order of the selects matters: the first one run makes the dataset's fields, and later
    // ones fill only the fields whose name and type match. In period 14 the period select runs
    // first.
    TReaderRun run(Served());
    const bool fixed = ReadsFixedAllowances(Period);
    if (fixed) {
        run.AddLines(FixedAllowanceSql(Period, EmployeeIds, ProjectDistribution));
        run.Select();
    }
    if (fixed && ProjectDistribution) {
        run.AddLines(FixedAllowanceByProjectSql(Period, EmployeeIds));
        run.Select();
    }
    run.AddLines(PeriodAllowanceSql(Period, EmployeeIds, ProjectDistribution));
    // The text holds :Period, so the parameter is bound after the lines are added and before this
    // select.
    run.BindPeriod(Period.ID);
    run.Select();
    if (ProjectDistribution) {
        run.AddLines(PeriodAllowanceByProjectSql(Period, EmployeeIds));
        run.Select();
    }
    // Every row arrived with -1 keys. Renumbering gives each record a distinct SerializationId,
    // name and ID from 1 to the record count; with 3 records the numbers 3, 2, 1 go from the last
    // record to the first.
    run.Renumber("EmployeeAllowance", true);
    return run.Finish();
}

TkelClassReaderDataSetItem* TCorrectionHourItemDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                     const std::string& EmployeeIds) const
{
    // The country is checked once and used for both selects.
    const bool netherlands = IsEmployerCountry("NL");
    TReaderRun run(Served());
    // Added corrections come first, then subtracted ones. Each Select clears the text, so :Period
    // is bound again for each new select.
    for (bool subtracted : {false, true}) {
        run.AddLines(CorrectionHourItemSql(subtracted, EmployeeIds, netherlands));
        run.BindPeriod(Period.ID);
        run.Select();
    }
    return run.Finish();
}
