/*
 * Builds the SQL text of each per-period employee reader and runs it. Each SQL function returns
 * its lines in order, joined from small pieces by AddColumns, AddLines and the employee filter.
 * Each reader makes a TReaderRun for its served class, adds the lines, binds the period's
 * parameters, selects and answers the item from Finish. Read is the common entry: it rejects a
 * null period and hands ReaderPeriodOf's values to the subclass's ReadPeriod. The extra-data
 * reader reuses its run's query afterwards to report employees without data.
 */
#include "un_PeriodEmployeeReaders.h"

#include "AlgDatabase.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "KvMessages.h"
#include "KvSettings.h"
#include "MemDataSet.h"
#include "MessageSeam.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "un_WagePeriod.h"


// ---------------------------------------------------------------- SQL texts

void AddColumns(TSqlLines& Lines, const std::string& Indent, std::initializer_list<TSqlColumn> Columns)
{
    // left counts down the columns still to write, so every column but the last gets a trailing
    // comma; with three columns the countdown gives 2, 1, 0, and only the third line is bare.
    // Callers that add more columns after a call first append "," to Lines.back() themselves.
    size_t left = Columns.size();
    for (const TSqlColumn& column : Columns)
        Lines.push_back(Indent + column.Expression + " as " + column.Alias + (--left ? "," : ""));
}

void AddLines(TSqlLines& Lines, std::initializer_list<std::string> More)
{
    // The lines are appended in the order given, with no separators, so each piece must carry its
    // own commas and spaces.
    Lines.insert(Lines.end(), More);
}

std::string PeriodColumn(const TReaderPeriod& Period)
{
    // The trailing comma means another column must always follow; a period with ID 42 gives "42 as
    // Period,".
    return rtl::Format("%d as Period,", {Period.ID});
}

TSqlLines EmployeePeriodExtraDataSql(const TReaderPeriod& Period, const std::string& EmployeeIds, bool France)
{
    TSqlLines lines{"select",
                    "loon.WE_REL_ID as PeriodExtraData,",
                    "loon.WE_REL_ID as SerializationId,",
                    "\"PeriodExtraData\" || WE_REL_ID as SerializationName,",
                    PeriodColumn(Period),
                    " 0.00 as SaveAsYouEarnValue,"};
    // Only numbers 1 to 13 are formatted into a Levensloop column name (number 5 gives
    // WL_PERIODE_5); any other number, such as the holiday period 14, yields the constant 0.00.
    if (Period.Nr >= 1 && Period.Nr <= 13)
        lines.push_back(rtl::Format("Levensloop.WL_PERIODE_%d as LevensloopValue,", {Period.Nr}));
    else
        lines.push_back(" 0.00 as LevensloopValue,");
    AddLines(lines, {"loon.WE_REL_ID as ID,",
                     "loon.WE_REL_ID as Employee,",
                     "loon.WE_BRANCHE_DATUM as BranchDate,",
                     "loon.WE_DATUM_IN_DIENST as InService,",
                     "loon.WE_LANGWERKELOOS_STARTDATUM as LongUnemployedStartDate,",
                     "loon.WE_LANGDURIGWERKELOOS as ApplyLongUnemploymentReduction,",
                     "loon.WE_KODE_SOORT_LONER as KodeSoortLoner,",
                     "loon.WE_KODE_FUNCTIE as PartOfBoardData,",
                     "loon.WE_TYPE_SPAARREGELING as SaveRegulationKind,",
                     "loon.WE_STANDAARD_UREN as StandardHours,",
                     "loon.WE_SYE_PROJECT as SaveYouEarnProject,",
                     "loon.WE_SYE_CONTRACT as  SaveYouEarnContract,",
                     "func.FL_LOONGROEPKODE as SFWageGroupID,",
                     "func.FL_LOON as SFHourWage,",
                     "func.FC_STARTDATUM as SFStartDate,",
                     "func.FC_FUNCJARENBIJSTART as SFnrExperienceYearsByStart,",
                     "funcdesc.FO_KODEFUNKTIENIVO as SFFunctionLevelID,",
                     "ldu.DATUM_UIT_DIENST as OutOfService,",
                     "lno1.LNO_REGEL1 as TextRuleOne,",
                     "lno2.LNO_REGEL2 as TextRuleTwo,",
                     "loon.WE_FULLPARTIME as FullTimer,"});
    // Every column line before and after ends with a comma, so this optional column can sit
    // between FullTimer and ApplyOvergangPremievrijstelling without breaking the list.
    if (France)
        lines.push_back("loon.WE_DEPARTEMENT as Departement,");
    // FirstHourWageYear is the last column and has no comma, because "from" follows it.
    AddLines(lines, {"loon.WE_OVERGANG_PREMIEVRIJSTELLING as ApplyOvergangPremievrijstelling,",
                     "loon.We_Fulltime_year_salary as FulltimeYearSalary,",
                     "loon.we_first_hourwage_year as FirstHourWageYear",
                     "from",
                     "  TBL_WERKNEMER_LOONTECHNISCH loon inner join ",
                     "  TBL_WERKNEMER_LEVENSLOOP Levensloop on ",
                     "    ((loon.WE_REL_ID = Levensloop.WL_REL_ID)",
                     "    and (loon.WE_KODE_SOORT_LONER <> 3))"});
    // The filter lands inside the on clause of the Levensloop join, before the next join, which is
    // why it is joined with " AND " rather than a where.
    AddEmployeeFilterLines(lines, " AND ", "loon.WE_REL_ID", EmployeeIds);
    // The two adjacent literals on the funcdesc line form one line. The ldu and lno joins are left
    // joins bound to :Period, so an employee with no row of those tables for the period is still
    // read, with nulls in OutOfService and the text rules.
    AddLines(lines,
             {"  inner join",
              "  TBL_WERKNEMER_FUNCTIES func on (loon.WE_REL_ID = func.FC_REL_ID",
              "    and func.FC_STANDAARDFUNCTIE = \"T\")",
              "  inner join",
              "  TBL_CAO_FUNKTIE_OMSCHRIJVINGEN funcdesc on "
              "(func.FC_FUNCTIEKODE=Cast(funcdesc.FO_KODE_FUNCTIE as Integer))",
              "  left join",
              "    TBL_LOONRUN_DATUM_UIT_DIENST ldu on (loon.WE_REL_ID = ldu.REL_ID and",
              "      ldu.PERIODE = :Period)",
              "  left join TBL_LOONRUN_OMSCHRIJVING lno1 on (loon.WE_REL_ID = lno1.LNO_REL_ID",
              "    and lno1.LNO_PERIODE = :Period)",
              "  left join TBL_LOONRUN_OMSCHRIJVING lno2 on (loon.WE_REL_ID = lno2.LNO_REL_ID",
              "    and lno2.LNO_PERIODE = :Period)",
              "order by",
              "  1"});
    return lines;
}

TSqlLines EmployeeNumbersSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"Select WE_WERKNEMERNUMMER from TBL_WERKNEMER_LOONTECHNISCH"};
    // The select has no condition of its own, so the filter opens the where clause.
    AddEmployeeFilterLines(lines, " where ", "WE_REL_ID", EmployeeIds);
    return lines;
}

TSqlLines EmployeeIllnessDataSql(const TReaderPeriod& Period, const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"IllnessData", "R.REL_ID"},
                             {"SerializationId", "R.REL_ID"},
                             {"SerializationName", "\"IllnessData\" || R.REL_ID"}});
    // AddColumns left the last column without a comma; it is added here because PeriodColumn and
    // more columns follow.
    lines.back() += ",";
    lines.push_back(PeriodColumn(Period));
    AddColumns(lines, "  ", {{"ID", "R.REL_ID"},
                             {"Employee", "R.REL_ID"},
                             {"StartDate", "ZG_DATUM_VAN"},
                             {"EndDate", "ZG_DATUM_TOT"}});
    // Only relations whose REL_KIND_ID is 13 are joined. The overlap condition uses the parameters
    // ZG_DATUM_VAN and ZG_DATUM_TOT, which the reader binds to the period bounds.
    AddLines(lines, {"from TBL_ZIEKTEGEVAL ZG",
                     "inner join VW_RELATION R on R.REL_ID = ZG.ZG_REL_ID and R.REL_KIND_ID = 13",
                     "where ", AlgPeriodOverlapCondition("ZG_DATUM_VAN", "ZG_DATUM_TOT")});
    AddEmployeeFilterLines(lines, " and ", "ZG.ZG_REL_ID", EmployeeIds);
    // Column 1 is IllnessData, the employee id, so the cases come grouped per employee.
    lines.push_back(" order by 1");
    return lines;
}

TSqlLines EmployeeContractSql(const TReaderPeriod& Period, const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "", {{"SerializationId", "aot.AOT_REL_ID"},
                           {"SerializationName", "\"EmployeeContract\" || AOT_ID"},
                           {"ID", "aot.AOT_ID"},
                           {"Employee", "aot.AOT_REL_ID"},
                           {"StartDate", "aot.AOT_DATUM_START"},
                           {"EndDate", "aot.AOT_DATUM_STOP"},
                           {"MainKind", "aot.AOT_ATE_ID"},
                           {"ContractType", "aot.AOT_KIND_ID"},
                           {"CalculationType", "aot.ATE_WORKORDER_FULLTIMER"},
                           {"Determined", "ate.ATE_UNDETERMINED_TIME"}});
    // The period bounds are written into the text as literals, so this select has no parameters
    // and its reader binds nothing.
    AddLines(lines,
             {"from", "  TBL_ARBEIDSOVEREENKOMST aot ",
              "inner join TBL_ARBEIDSOVEREENKOMST_TYPE ate on (aot.AOT_ATE_ID=ate.ATE_ID)", "where ",
              PeriodOverlapConditionByDates("AOT_DATUM_START", "AOT_DATUM_STOP", Period.LowerBound,
                                            Period.UpperBound),
              "and ", "(AOT_KIND_ID=1)"});
    AddEmployeeFilterLines(lines, " AND ", "aot.AOT_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines EmployeeOptionFranceSql(const TReaderPeriod& Period, const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // TransfertCPmois compares with the period's id written into the text: ID 42 gives
    // iif(lt.WE_TCP_MOIS = 42,"T", "F").
    AddColumns(lines, "", {{"EmployeeOptionFrance", "lt.WE_REL_ID"},
                           {"SerializationId", "lt.WE_REL_ID"},
                           {"SerializationName", "\"EmployeeOptionFrance\" || WE_REL_ID"},
                           {"ID", "lt.WE_REL_ID"},
                           {"Abattement", "lt.WE_SUB_LAGELONEN"},
                           {"Administratif", "lt.WE_ADMINISTRATIVE"},
                           {"IndemniteJournaliser", "lt.WE_ILLNESS_PAY"},
                           {"PrimeTransport", "lt.WE_SUPPLEMENT_TRANSPORT"},
                           {"Precarite", "lt.WE_PRECARITE"},
                           {"ZoneFranche", "lt.WE_ZoneFranche"},
                           {"Supplementair", "lt.WE_SUPPLEMENTAIR"},
                           {"Conges", "lt.WE_CONGES"},
                           {"Bocal", "lt.WE_BOCAL"},
                           {"TransfertCP", "lt.WE_TCP_FOR_HOLIDAY_CALC"},
                           {"TransfertCPmois", rtl::Format("iif(lt.WE_TCP_MOIS = %d,\"T\", \"F\")", {Period.ID})},
                           {"IndemniteJournaliere", "lt.WE_INDEMNITE_JOURNALIERE"},
                           {"SubrogationSalaire", "lt.WE_SUBROGATION_SALAIRE"},
                           {"PrimeDeVacance", "lt.WE_PRIME_DE_VACANCE"},
                           {"PrimeVPayAtVacation", "lt.WE_PRIMEV_PAY_AT_VACATION"},
                           {"Prime13emeMois", "lt.WE_PRIME13EMEMOIS"},
                           {"Prime13MoisMethodCalcul", "lt.WE_PRIME13EMEMOIS_METHOD_CALCUL"},
                           {"CaisseDeConges", "lt.WE_CAISSE_DE_CONGE"}});
    AddLines(lines, {"from", " TBL_WERKNEMER_LOONTECHNISCH lt "});
    // Nothing here depends on the period except TransfertCPmois, so every listed employee with a
    // row in the table is read.
    AddEmployeeFilterLines(lines, " where ", "lt.WE_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines SettlementSql(TSettlementKind Kind, const std::string& EmployeeIds)
{
    // Columns and table of each kind; the vacation free time rows have no
    // id of their own and always include the supplements.
    struct TSettlementText {
        const char* Prefix;
        const char* Name;
        const char* NameKey;
        const char* Id;
        const char* Complete;
        const char* Settled;
        const char* Table;
    };
    // The table is indexed by the kind's underlying value, so its rows must stay in the enum's
    // order: EndYearsPayment, HolidayAllowance, VacationFreeTime. A new kind needs its row at the
    // same position.
    static const TSettlementText texts[] = {
        {"LWA_", "EndYearsPaymentSettlement", "settle.LWA_ID", "settle.LWA_ID", "settle.LWA_ALLES_AFREKENEN", "0.00",
         "TBL_LOONRUN_WB_AFREKENEN"},
        {"LVA_", "HolidayAllowanceSettlement", "settle.LVA_ID", "settle.LVA_ID", "settle.LVA_ALLES_AFREKENEN",
         "(settle.LVA_AF_TE_REKENEN_VT + 0.00)", "TBL_LOONRUN_VT_AFREKENEN"},
        {"", "VacationFreeTimeSettlement", "settle.REL_ID", "-1", "settle.VS_ALLES_AFREKENEN",
         "(settle.AANTAL_VS_AFREKENEN + 0.00)", "TBL_LOONRUN_VS_AFREKENEN"},
    };
    const TSettlementText& t = texts[static_cast<int>(Kind)];
    // The prefix builds the column names: "LWA_" gives settle.LWA_REL_ID and
    // settle.LWA_PERIODENUMMER, while the empty prefix of vacation free time gives settle.REL_ID
    // and settle.PERIODENUMMER.
    const std::string employee = std::string("settle.") + t.Prefix + "REL_ID";
    const std::string period = std::string("settle.") + t.Prefix + "PERIODENUMMER";
    TSqlLines lines{"SELECT"};
    AddColumns(lines, "  ", {{"SerializationId", employee},
                             {"SerializationName", std::string("\"") + t.Name + "\" || " + t.NameKey},
                             {"ID", t.Id},
                             {"Employee", employee},
                             {"IsCompleteSettled", t.Complete},
                             {"SettledValue", t.Settled},
                             {"Period", period},
                             {"EmployeeFunction", "func.FC_ID"}});
    // The comma AddColumns left off EmployeeFunction is added before the one extra column of this
    // kind.
    if (Kind == TSettlementKind::VacationFreeTime) {
        lines.back() += ",";
        AddColumns(lines, "  ", {{"HasSupplementsIncluded", "\"T\""}});
    }
    // Only the employee's standard function (FC_STANDAARDFUNCTIE "T") is joined. :Period is bound
    // to the period's id by ReadSingleSelect.
    AddLines(lines, {"FROM", std::string("  ") + t.Table + " settle INNER JOIN TBL_WERKNEMER_FUNCTIES func",
                     "    ON (" + employee + " = func.FC_REL_ID)",
                     "      AND (func.FC_STANDAARDFUNCTIE = \"T\")", "WHERE",
                     "  (" + period + " = :Period)"});
    // " AND" adds the employee filter to the period condition of the where clause.
    AddEmployeeFilterLines(lines, " AND", employee, EmployeeIds);
    return lines;
}

TSqlLines LeaveItemSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // SerializationId is the leave id, not the employee, since an employee may have several leave
    // items.
    AddColumns(lines, "  ", {{"LeaveItems", "VRE_REL_ID"},
                             {"SerializationId", "VRE_ID"},
                             {"SerializationName", "\"LeaveItem\" || VRE_ID"}});
    lines.back() += ",";
    // These two lines end in ", " themselves, so the next AddColumns continues the list.
    AddLines(lines, {"  VRE_ID as ID, ", "  VRE_REL_ID as Employee, "});
    AddColumns(lines, "  ", {{"LowerBound", "VRE_STARTDATUM"},
                             {"UpperBound", "VRE_EINDDATUM"},
                             {"StartTime", "VRE_STARTTIJD"},
                             {"EndTime", "VRE_EINDTIJD"},
                             {"Kind", "VRE_TYPE"},
                             {"State", "VRE_STATUS"},
                             {"Pattern", "VRE_PATROON"}});
    // The first pair of tests catches leave that starts or ends in the period; the second catches
    // leave spanning the whole period. For a period of 1 to 31 January, leave from 15 December to
    // 15 February has neither date inside, but :LOWERBOUND lies between its dates, so it is read.
    // A between test on a null date is not true, hence the extra branch for leave without a date.
    AddLines(lines, {"from ",
                     "  TBL_VERLOFREGISTRATIE ",
                     "where ",
                     "  (VRE_STATUS=2) and",
                     "  (VRE_TYPE=7) and",
                     "(  ",
                     "(VRE_STARTDATUM between :LOWERBOUND and :UPPERBOUND or ",
                     " VRE_EINDDATUM  between :LOWERBOUND and :UPPERBOUND) ",
                     "or ",
                     "( :LOWERBOUND between VRE_STARTDATUM and VRE_EINDDATUM or ",
                     "  :UPPERBOUND between VRE_STARTDATUM and VRE_EINDDATUM) ",
                     // A leave without one of its dates may touch the period
                     // too: it is read, and its item names the missing date.
                     "or ",
                     "( (VRE_STARTDATUM is null or VRE_EINDDATUM is null) and ",
                     "  (VRE_STARTDATUM is null or VRE_STARTDATUM <= :UPPERBOUND) and ",
                     "  (VRE_EINDDATUM is null or VRE_EINDDATUM >= :LOWERBOUND) ) ",
                     ") "});
    AddEmployeeFilterLines(lines, " AND", "VRE_REL_ID", EmployeeIds);
    // Sorted per employee, then by start and end date.
    AddLines(lines, {"order by ", "  VRE_REL_ID,VRE_STARTDATUM,VRE_EINDDATUM"});
    return lines;
}

// ---------------------------------------------------------------- readers

TkelClassReaderDataSetItem* TServedPeriodEmployeeDataReader::Read(TWagePeriod* Period,
                                                                  const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    // A null period throws before any SQL is built.
    if (!Period)
        throw rtl::EInvalidPointer("A per-period reader needs a wage period.");
    // The subclass sees only the period's values from ReaderPeriodOf, never the TWagePeriod
    // itself.
    return ReadPeriod(ReaderPeriodOf(*Period), EmployeeIds);
}

namespace {

// Tells the user that no extra data was found for the employees.
void ReportNoExtraData(TUniKvQuery* Query, const std::string& EmployeeIds)
{
    // The run's own query is reused: its SQL is replaced by the employee-number select, and
    // cleared again after closing.
    Query->SQL()->Clear();
    for (const std::string& line : EmployeeNumbersSql(EmployeeIds))
        Query->SQL()->Add(line);
    Query->Open();
    // Eof means none of the ids is in TBL_WERKNEMER_LOONTECHNISCH, so the raw ids are reported;
    // otherwise only the first row's employee number is named.
    std::string text = Query->Eof()
                           ? "There is no Period extra data for employee with internal ids: " + EmployeeIds
                           : "There is no Period extra data for employee : " +
                                 Query->FieldByName("WE_WERKNEMERNUMMER")->AsString();
    Query->Close();
    Query->SQL()->Clear();
    rtl::ShowInformation(text);
}

}  // namespace

TkelClassReaderDataSetItem* TEmployeePeriodExtraDataDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                          const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    // IsEmployerCountry("FR") decides whether the Departement column is selected.
    run.AddLines(EmployeePeriodExtraDataSql(Period, EmployeeIds, IsEmployerCountry("FR")));
    run.BindPeriod(Period.ID);
    run.Select();
    // With an empty id list no report is made; in either case the item from Finish is answered as
    // usual.
    if (run.DataSet()->RecordCount() == 0 && !EmployeeIds.empty())
        ReportNoExtraData(run.Query(), EmployeeIds);
    return run.Finish();
}

TkelClassReaderDataSetItem* TEmployeeIllnessDataDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                      const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    run.AddLines(EmployeeIllnessDataSql(Period, EmployeeIds));
    // The parameter names are those used by the overlap condition in EmployeeIllnessDataSql, bound
    // to the period's bounds.
    run.BindPeriodBounds("ZG_DATUM_VAN", "ZG_DATUM_TOT", Period.LowerBound, Period.UpperBound);
    run.Select();
    return run.Finish();
}

TkelClassReaderDataSetItem* ReadSingleSelect(const rtl::ClassInfo& Served, const TSqlLines& Lines,
                                             const int32_t* PeriodId)
{
    TReaderRun run(Served);
    run.AddLines(Lines);
    // A null PeriodId means the text has no :Period parameter: the contract and French-option
    // readers pass nullptr, the settlement reader passes the period's id.
    if (PeriodId)
        run.BindPeriod(*PeriodId);
    run.Select();
    return run.Finish();
}

TkelClassReaderDataSetItem* TEmployeeContractDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                   const std::string& EmployeeIds) const
{
    return ReadSingleSelect(Served(), EmployeeContractSql(Period, EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TEmployeeOptionFranceDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                       const std::string& EmployeeIds) const
{
    return ReadSingleSelect(Served(), EmployeeOptionFranceSql(Period, EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TSettlementDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                             const std::string& EmployeeIds) const
{
    return ReadSingleSelect(Served(), SettlementSql(FKind, EmployeeIds), &Period.ID);
}

TkelClassReaderDataSetItem* TLeaveItemDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                            const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    run.AddLines(LeaveItemSql(EmployeeIds));
    // The bounds are set by name on the query before the select; LeaveItemSql uses each of them
    // several times.
    run.Query()->ParamByName("LOWERBOUND")->SetAsDateTime(Period.LowerBound);
    run.Query()->ParamByName("UPPERBOUND")->SetAsDateTime(Period.UpperBound);
    // The callback gets the opened query and logs its record count at level 2 before the item is
    // finished.
    run.Select([](TUniKvQuery* Query) {
        LogWhenRegistered(miWageCalculation, "TLeaveItemReader.Readdataset", 2,
                          "LeaveItems aantal " + rtl::IntToStr(Query->RecordCount()));
    });
    return run.Finish();
}
