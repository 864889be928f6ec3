/*
 * Builds the SQL texts for an employee's money items of one wage period and runs them as reader
 * datasets. Each ...Sql function assembles a TSqlLines select with AddColumns and AddLines,
 * narrows it to the given employees with AddEmployeeFilterLines and ends it with an order by. The
 * reader class of the same item then runs that text in its ReadPeriod. Most readers bind only the
 * period number, while the tax car reader binds the period's date bounds. The waged allowance, net
 * component and hour wage readers rework their rows after the select by setting a flag, appending
 * several selects or renumbering.
 */
#include "un_PeriodMoneyReaders.h"

#include "DataSet.h"
#include "Fields.h"
#include "MemDataSet.h"
#include "UniKv.h"

// ---------------------------------------------------------------- SQL texts

TSqlLines EmployeeLoanSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // The first column holds the employee id under the owner key Loans. SerializationName and Name
    // both join the literal to the loan's own WL_ID, so loan 57 is named Loan followed by 57.
    AddColumns(lines, "  ", {{"Loans", "loan.WL_REL_ID"},
                             {"SerializationId", "loan.WL_ID"},
                             {"SerializationName", "\"Loan\" || WL_ID"},
                             {"Period", "loan.WL_PERIODE"},
                             // Each loan row its own identifier (the employee's
                             // would give two loans one).
                             {"ID", "loan.WL_ID"},
                             {"Employee", "loan.WL_REL_ID"},
                             {"Name", "\"Loan\" || WL_ID"},
                             {"LoanValue", "Loan.WL_LENING_BEDRAG"},
                             {"Description", "Loan.WL_OMSCHRIJVING"}});
    AddLines(lines, {"from", "  TBL_LOONRUN_LENING loan ", "where loan.WL_PERIODE = :Period"});
    // The joining word is " and " because the where clause already holds the period condition; the
    // filter column is the loan's employee.
    AddEmployeeFilterLines(lines, " and ", "loan.WL_REL_ID", EmployeeIds);
    // Position 1 is the first select column, the employee id, so each employee's rows come
    // together.
    AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines CorrectionAllowanceSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // Account (-1) and EmployeeAllowanceType (2) are fixed literals on every row. CorrectionPeriod
    // and ChargeIntoPeriod both read CV_CORRECTIEPERIODE, and OriginalID repeats CV_ID.
    AddColumns(lines, "  ", {{"CorrectionAllowances", "CV_REL_ID"},
                             {"SerializationId", "CV_ID"},
                             {"SerializationName", "\"CorrectionAllowance\" || CV_ID"},
                             {"ID", "CV_ID"},
                             {"Employee", "CV_REL_ID"},
                             {"Allowance", "CV_KODE_VERGOEDING"},
                             {"DistributionValue", "CV_BEDRAG"},
                             {"IsChargedToProject", "CV_CHARGED_TO_PROJECT"},
                             {"Project", "CV_PROJECt"},
                             {"IsTransferredToAccount", "CV_TRANSFER_TO_ACCOUNT"},
                             {"Account", "-1"},
                             {"Period", "CV_PERIODENUMMER"},
                             {"Unity", "CV_UNITY"},
                             {"Amount", "CV_AMOUNT"},
                             {"CorrectionPeriod", "CV_CORRECTIEPERIODE"},
                             {"ChargeIntoPeriod", "CV_CORRECTIEPERIODE"},
                             {"EmployeeAllowanceType", "2"},
                             {"OriginalID", "CV_ID"}});
    // The period filter is on CV_PERIODENUMMER, which is bound as :Period by the reader.
    AddLines(lines, {"from", "  TBL_LOONRUN_COR_VERGOEDINGEN", "where", "  (CV_PERIODENUMMER = :Period)"});
    AddEmployeeFilterLines(lines, " AND ", "CV_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines EmployeeAdvanceSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"Advances", "Advance.WL_REL_ID"},
                             {"SerializationId", "Advance.WL_ID"},
                             {"SerializationName", "\"Advance\" || WL_REL_ID"},
                             {"Period", "Advance.WL_PERIODE"},
                             {"Employee", "Advance.WL_REL_ID"},
                             {"ID", "Advance.WL_ID"},
                             {"Name", "\"Advance\" || WL_ID"},
                             {"AdvanceValue", "Advance.WL_BEDRAG"},
                             {"Description", "Advance.WL_OMSCHRIJVING"},
                             {"WageRoundToAdvance", "Advance.WL_LOONRONDE_NAAR_VOORSCHOT"}});
    AddLines(lines, {"from", "  TBL_LOONRUN_VOORSCHOT Advance ", "where WL_PERIODE = :Period"});
    AddEmployeeFilterLines(lines, " and ", "Advance.WL_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines EmployeeTaxCarSql(const TReaderPeriod& Period, const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    AddColumns(lines, "  ", {{"Cars", "EmpCar.EC_EMPLOYEE_ID"},
                             {"SerializationId", "EmpCar.EC_ID"},
                             {"SerializationName", "\"Car\" || EC_EMPLOYEE_ID"}});
    // The comma joins the first column group to the second one, which the next AddColumns call
    // starts.
    lines.back() += ",   ";
    // The employee too, so that a car's errors and trees name whose car it is.
    AddColumns(lines, "  ", {{"ID", "EmpCar.EC_ID"},
                             {"Employee", "EmpCar.EC_EMPLOYEE_ID"},
                             {"Name", "\"Car\" || EC_ID"}});
    // The comma closes the ID group before the raw line from PeriodColumn(Period). It is the one
    // column whose text depends on the period argument rather than a parameter.
    lines.back() += ",";
    lines.push_back(PeriodColumn(Period));
    AddColumns(lines, "  ", {{"IsFiscaleBijtelling", "EmpCar.EC_FISCALE_BIJTELLING"},
                             {"IsPrivateUse", "EmpCar.EC_PRIVATE_USE"},
                             {"Lowerbound", "EmpCar.EC_LOWERBOUND"},
                             {"Upperbound", "EmpCar.EC_UPPERBOUND"},
                             {"IsPrivateUse", "EmpCar.EC_PRIVATE_USE"},
                             {"CatalogusValue", "Car.CAR_CATALOGUS_VALUE"},
                             {"LicensePlate", "Car.CAR_LICENSE_PLATE"},
                             {"FiscalAdd", "Car.CAR_FISCALADD"},
                             {"Brand", "BrandDesc.DS_DESCRIPTION"},
                             {"Model", "ModelDesc.DS_DESCRIPTION"},
                             {"OwnerShip", "OwnerShipDesc.DS_DESCRIPTION"}});
    // The inner join drops employee cars that have no car row. The three left joins keep cars
    // without a description, leaving Brand, Model or OwnerShip null. A car is read when its range
    // overlaps the period: for a period of 1 to 31 March, a car from 15 March whose EC_UPPERBOUND
    // is null or the zero date is read, and one that ended on 28 February is not.
    AddLines(lines, {"from",
                     "  TBL_EMPLOYEE_CARS EmpCar ",
                     "inner join ",
                     "  TBL_CARS Car on EmpCar.EC_CAR_ID = Car.CAR_ID",
                     "left join",
                     "  TBL_DESCRIPTIONS BrandDesc on ",
                     "  (Car.CAR_BRAND = BrandDesc.DS_VALUE and ",
                     "    BrandDesc.DS_GROUP = \"CBRAND\")",
                     "left join",
                     "  TBL_DESCRIPTIONS ModelDesc on ",
                     "  (Car.CAR_ID = ModelDesc.DS_VALUE and ",
                     "  ModelDesc.DS_GROUP = \"CMODEL\")",
                     "left  join",
                     "  TBL_DESCRIPTIONS OwnerShipDesc on ",
                     "  (Car.CAR_ID = OwnerShipDesc.DS_VALUE and ",
                     "  OwnerShipDesc.DS_GROUP = \"COWNERSHIP\")",
                     "where EmpCar.EC_LOWERBOUND <= :PeriodUpperbound ",
                     "  and ((EC_UPPERBOUND = :ZeroDate) or (EC_UPPERBOUND is NULL) or ",
                     "  (EC_UPPERBOUND >= :PeriodLowerBound))"});
    // The joining word is " and " because the date conditions already open the where clause.
    AddEmployeeFilterLines(lines, " and ", "EmpCar.EC_EMPLOYEE_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

TSqlLines EmployeeWagedAllowancesSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // AllowanceDeduction is selected as the fixed "F".
    // TEmployeeWagedAllowancesDataReader::ReadPeriod overwrites it on each row from AllowanceKind.
    AddColumns(lines, "  ", {{"WagedAllowances", "hulp.PV_REL_ID"},
                             {"SerializationId", "ID"},
                             {"SerializationName", "\"WagedAllowances\" || ID"},
                             {"ID", "ID"},
                             {"Employee", "hulp.PV_REL_ID"},
                             {"Period", "hulp.PV_PERIODENUMMER"},
                             {"AllowanceID", "hulp.PV_KODE_VERGOEDING"},
                             {"AllowanceValue", "hulp.PV_BEDRAG"},
                             {"BankId", "hulp.PV_BANKKODE"},
                             {"BankAccount", "hulp.PV_BANKREKENINGNUMMER"},
                             {"BookingDescription", "hulp.PV_OVERBOEKSTR"},
                             {"BookingName", "hulp.PV_NAAM"},
                             {"City", "hulp.PV_WOONPLAATS"},
                             {"NrSVDays", "hulp.PV_AANTAL_SV_DAGEN"},
                             {"AllowanceDeduction", "\"F\""},
                             {"AllowanceKind", "bao.VG_IS_VERGOEDING_OF_INHOUDING"},
                             {"PerKind", "bao.VG_KODE_VERMENIGVULDIG"},
                             {"Description", "bao.VG_OMSCHRIJVING"}});
    // The inner join drops waged allowances whose code has no row in TBL_BAO_VERGOEDINGEN.
    AddLines(lines, {"from", "  TBL_HULP_VERGOEDINGEN Hulp inner join ", "  TBL_BAO_VERGOEDINGEN bao on ",
                     "    (hulp.PV_KODE_VERGOEDING = bao.VG_KODE_VERGOEDING) ", "where",
                     "  (hulp.PV_PERIODENUMMER = :Period)"});
    AddEmployeeFilterLines(lines, " and ", "hulp.PV_REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  1"});
    return lines;
}

std::vector<TSqlLines> EmployeeNettoComponentsSql(const std::string& EmployeeIds)
{
    // SerializationId and ID are -1 here. Only this select adds NettoCumulativeValue, as a
    // constant 0.
    TSqlLines advances{"select",
                       "Advance.WL_REL_ID as NettoComponents,",
                       "-1 as SerializationId,",
                       "\"NettoComponents\" as SerializationName,",
                       "Advance.WL_REL_ID as Employee,",
                       "Advance.WL_PERIODE as Period,",
                       "-1 as ID,",
                       "Advance.WL_BEDRAG as NettoValue,",
                       "0 as NettoCumulativeValue,",
                       "Advance.WL_OMSCHRIJVING as Description,",
                       "\"T\" as NettoDeduction",
                       "from",
                       "  TBL_LOONRUN_VOORSCHOT Advance ",
                       "where Advance.WL_PERIODE = :Period"};
    AddEmployeeFilterLines(advances, " and ", "Advance.WL_REL_ID", EmployeeIds);
    // Unlike the other three selects, SerializationId keeps the loan's WL_ID. NettoDeduction comes
    // before Description in this list.
    TSqlLines loans{"select",
                    "loan.WL_REL_ID as NettoComponents,",
                    "loan.WL_ID as SerializationId,",
                    "\"NettoComponents\"  as SerializationName,",
                    "loan.WL_REL_ID as Employee,",
                    "loan.WL_PERIODE as Period,",
                    "-1 as ID,",
                    "Loan.WL_LENING_BEDRAG as NettoValue,",
                    "\"F\" as NettoDeduction,",
                    "Loan.WL_OMSCHRIJVING as Description",
                    "from",
                    "  TBL_LOONRUN_LENING loan ",
                    "where loan.WL_PERIODE = :Period"};
    AddEmployeeFilterLines(loans, " and ", "loan.WL_REL_ID", EmployeeIds);
    // Net allowances (kind 1) are no deduction, net deductions (kind 2) are.
    auto waged = [&EmployeeIds](const char* Deduction, const char* Kind) {
        TSqlLines lines{"select",
                        "  hulp.PV_REL_ID as NettoComponents,",
                        "  -1 as SerializationId,",
                        "  \"NettoComponents\" as SerializationName,",
                        "  -1 as ID,",
                        "  hulp.PV_REL_ID as Employee,",
                        "  hulp.PV_PERIODENUMMER as Period,",
                        "  hulp.PV_BEDRAG as NettoValue,",
                        std::string("  \"") + Deduction + "\" as NettoDeduction,",
                        "  bao.VG_OMSCHRIJVING as Description",
                        "from",
                        "  TBL_HULP_VERGOEDINGEN Hulp inner join ",
                        "  TBL_BAO_VERGOEDINGEN bao on ",
                        "    (hulp.PV_KODE_VERGOEDING = bao.VG_KODE_VERGOEDING ",
                        "    and bao.VG_KODE_BEREKENING = 6",
                        std::string("    and bao.VG_IS_VERGOEDING_OF_INHOUDING = ") + Kind + ")",
                        "where",
                        "  (hulp.PV_PERIODENUMMER = :Period)"};
        AddEmployeeFilterLines(lines, " and ", "hulp.PV_REL_ID", EmployeeIds);
        return lines;
    };
    // The vector's order is the order in which the reader runs the selects and appends their rows.
    std::vector<TSqlLines> selects{advances, loans, waged("F", "1"), waged("T", "2")};
    // Each select gets its own order by because the four run as separate queries, not as one
    // union.
    for (TSqlLines& lines : selects)
        AddLines(lines, {"order by", "  1"});
    return selects;
}

TSqlLines EmployeeHourWagesSql(const TReaderPeriod& Period, const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // SerializationId and ID are -1 on every row; TEmployeeHourWagesDataReader renumbers them
    // after the select.
    AddColumns(lines, "  ", {{"WageHours", "func.FC_REL_ID"},
                             {"SerializationId", "-1"},
                             {"SerializationName", "\"WageHours\""},
                             {"Employee", "func.FC_REL_ID"},
                             {"FunctionId", "func.FC_ID"},
                             {"FunctionCode", "func.FC_FUNCTIEKODE"},
                             {"HourWage", "func.FL_LOON"},
                             {"FunctionDescription", "funcoms.FO_OMSCHRIJVING"},
                             {"SupplementId", "supp.WT_KODE_TOESLAG"},
                             {"SupplementValue", "supp.WT_BEDRAG"},
                             {"SupplementFunctionId", "supp.WT_FUNCTIE"},
                             {"SupplementProjectId", "supp.WT_GEBOUWNUMMER"},
                             {"SupplementDescription", "suppoms.TU_OMSCHRIJVING"},
                             {"ProjectDescription", "proj.CN_LASTNAME"}});
    lines.back() += ",";
    lines.push_back(PeriodColumn(Period));
    AddColumns(lines, "  ", {{"ID", "-1"}});
    // A supplement takes part only if it has a TBL_BAO_TOESLAGEN row. The outer ON then ties it to
    // the employee, the period and the function, or to any function when WT_FUNCTIE is -1. Both
    // left joins keep the function row when no supplement or project matches, leaving the
    // supplement and project columns null.
    AddLines(lines, {"from",
                     "  TBL_WERKNEMER_FUNCTIES func inner join ",
                     "   TBL_CAO_FUNKTIE_OMSCHRIJVINGEN funcoms ",
                     "  on func.FC_FUNCTIEKODE = Cast(funcoms.FO_KODE_FUNCTIE as Integer)",
                     "  left join TBL_HULP_TOESLAGEN supp",
                     "    inner join TBL_BAO_TOESLAGEN suppoms",
                     "      on (supp.WT_KODE_TOESLAG = suppoms.TU_KODE_TOESLAG)",
                     "   on (func.FC_REL_ID = supp.WT_REL_ID and ",
                     "        supp.WT_PERIODENUMMER = :Period and",
                     "       (func.FC_ID = SUPP.WT_FUNCTIE or SUPP.WT_FUNCTIE = -1))",
                     "  left join  VW_PROJECTEN proj",
                     "    on (supp.WT_GEBOUWNUMMER = proj.CN_MORE_ID)"});
    // The word here is " WHERE " because the from part has no where clause of its own.
    AddEmployeeFilterLines(lines, " WHERE ", "func.FC_REL_ID", EmployeeIds);
    // In the select list, positions 1 and 4 are both the employee and position 11 is the
    // supplement's function. Each employee's rows therefore come together, ordered by supplement
    // function.
    AddLines(lines, {"order by", "  1,4,11"});
    return lines;
}

// ---------------------------------------------------------------- readers

TkelClassReaderDataSetItem* TEmployeeLoanDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                               const std::string& EmployeeIds) const
{
    // The loan text's only parameter is :Period, and Period.ID is handed along for it.
    return ReadSingleSelect(Served(), EmployeeLoanSql(EmployeeIds), &Period.ID);
}

TkelClassReaderDataSetItem* TCorrectionAllowanceDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                      const std::string& EmployeeIds) const
{
    return ReadSingleSelect(Served(), CorrectionAllowanceSql(EmployeeIds), &Period.ID);
}

TkelClassReaderDataSetItem* TEmployeeAdvanceDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                  const std::string& EmployeeIds) const
{
    return ReadSingleSelect(Served(), EmployeeAdvanceSql(EmployeeIds), &Period.ID);
}

TkelClassReaderDataSetItem* TEmployeeTaxCarDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                 const std::string& EmployeeIds) const
{
    // This text uses no :Period. It uses three date parameters, which are bound on the run's query
    // before the select.
    TReaderRun run(Served());
    run.AddLines(EmployeeTaxCarSql(Period, EmployeeIds));
    run.Query()->ParamByName("PeriodLowerBound")->SetAsDateTime(Period.LowerBound);
    run.Query()->ParamByName("PeriodUpperBound")->SetAsDateTime(Period.UpperBound);
    // A value of 0 matches car rows that store the zero date in EC_UPPERBOUND; the where clause
    // treats these like null, meaning no end date.
    run.Query()->ParamByName("ZeroDate")->SetAsDateTime(0);
    // The select runs only after all three parameters have been set.
    run.Select();
    return run.Finish();
}

TkelClassReaderDataSetItem* TEmployeeWagedAllowancesDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                          const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    run.AddLines(EmployeeWagedAllowancesSql(EmployeeIds));
    run.BindPeriod(Period.ID);
    run.Select();
    db::TMemDataSet* data = run.DataSet();
    // Both fields are fetched once before the loop and then read or written on each row.
    db::TField* deduction = data->FieldByName("AllowanceDeduction");
    db::TField* kind = data->FieldByName("AllowanceKind");
    // The loop walks from the last row back to the first, editing and posting each row. A row of
    // kind 2 gets "T"; any other kind, 1 included, gets "F".
    for (data->Last(); !data->Bof(); data->Prior()) {
        data->Edit();
        deduction->SetAsString(kind->AsInteger() == 2 ? "T" : "F");
        data->Post();
    }
    return run.Finish();
}

TkelClassReaderDataSetItem* TEmployeeNettoComponentsDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                          const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    // Each select is run in turn on the same run, and its rows are added to one dataset.
    for (const TSqlLines& lines : EmployeeNettoComponentsSql(EmployeeIds)) {
        run.AddLines(lines);
        // The period is bound again after each new text is added, because every one of the four
        // selects uses :Period.
        run.BindPeriod(Period.ID);
        run.Select();
    }
    // Renumbering comes after all four selects, so the numbers span the combined rows and replace
    // the -1 ids.
    run.Renumber("NettoComponents", true);
    return run.Finish();
}

TkelClassReaderDataSetItem* TEmployeeHourWagesDataReader::ReadPeriod(const TReaderPeriod& Period,
                                                                    const std::string& EmployeeIds) const
{
    TReaderRun run(Served());
    run.AddLines(EmployeeHourWagesSql(Period, EmployeeIds));
    run.BindPeriod(Period.ID);
    run.Select();
    // The numbering replaces the -1 that the select gives every row for SerializationId and ID.
    run.Renumber("WageHours", true);
    return run.Finish();
}
