/* Employee 101 of the tax-options seed as a whole tax employee in May 2012.
 *
 * The calendar: the tax-options seed's dates move 14 years back, so that
 * years, ages and day counts stay as they were and the payroll year is the
 * monthly year 2012 (wage periods 1 to 12). Employee 101 is born 20 March
 * 1947 (65 in May 2012), in service since 15 January 2006 with seniority from
 * 1 June 2005, and follows wage calculation 1. Tax year 2012 has all twelve
 * periods evaluated; tax year 2013 has May not yet evaluated. The hour totals
 * an hour run stored for May lie on Monday 7 May.
 *
 * Leave: two approved leaves (status 2, kind 7) that touch May, one ending
 * after it, and a holiday (kind 3) and a leave of April that the period does
 * not read.
 *
 * The ledger: the journal groups "Wage" (1), "Vacation" (6, the vacation free
 * time reservations) and "SaveYouEarn" (9), with rubric GrossWage (cumulative)
 * and NetWage (of one period) in group 1, VacationHours in group 6 and
 * SYEHours in group 9, the last two linked to wage calculation 1 as the
 * employee's reservations. Journal rows of periods 3, 4 and 5 for employee
 * 101 (and one of employee 102); the vacation ledger lines of May.
 *
 * Employee 102 has a tax year, hours and journal rows of its own, which
 * employee 101's tree does not see. The trees of the wage calculation are
 * written by the test. */
update TBL_WAGE_PERIODS set WP_DESCRIPTION = 'Januari', WP_LOWER_BOUND = '01/01/2012', WP_UPPER_BOUND = '01/31/2012'
  where WP_ID = 1;
update TBL_WAGE_PERIODS set WP_DESCRIPTION = 'Mei', WP_LOWER_BOUND = '05/01/2012', WP_UPPER_BOUND = '05/31/2012'
  where WP_ID = 5;
update TBL_WERKNEMER_FUNCTIES set FC_STARTDATUM = '03/01/2006' where FC_ID = 41;
update TBL_EMPLOYEE_CARS set EC_LOWERBOUND = '05/01/2012' where EC_ID in (71, 72);
update TBL_ARBEIDSOVEREENKOMST set AOT_DATUM_START = '01/01/2012' where AOT_ID = 11;
update TBL_ZIEKTEGEVAL set ZG_DATUM_VAN = '04/20/2012', ZG_DATUM_TOT = '05/12/2012' where ZG_ID = 1;
update TBL_WERKNEMER_LOONTECHNISCH set WE_DATUM_IN_DIENST = '01/15/2006', WE_BRANCHE_DATUM = '01/01/1996',
  WE_WAGE_CALCULATION = 1, WE_DATE_SENIORITY = '06/01/2005'
  where WE_REL_ID = 101;
update TBL_RELATIONS set REL_NAME_ID = 101 where REL_ID = 101;
update TBL_WERKGEVER_BEREKENING set WG_VFT_FR_TYPE = 'F' where WG_ID = 1;
insert into TBL_CONTACTS (CN_ID, CN_FIRSTNAME, CN_LASTNAME, CN_SEARCHNAME, CN_MORE_ID) values (101, 'Piet', 'De Vries', 'DEVRIES', 8);
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_INITIALEN, PE_GESLACHT, PE_GEBOORTEDATUM, PE_KODE_LAND)
  values (101, 'P.', 0, '03/20/1947', 'NL');
insert into TBL_WERKNEMER_DIVERSEN (WE_REL_ID, WE_FISCAALNUMMER) values (101, '111222333');
insert into TBL_WAGECALCULATION (WAGE_ID, WAGE_DESCRIPTION) values (1, 'Standaard');

/* The rest of the monthly year 2012. */
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (2, 2, 'Februari', '02/01/2012', '02/29/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (3, 3, 'Maart', '03/01/2012', '03/31/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (4, 4, 'April', '04/01/2012', '04/30/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (6, 6, 'Juni', '06/01/2012', '06/30/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (7, 7, 'Juli', '07/01/2012', '07/31/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (8, 8, 'Augustus', '08/01/2012', '08/31/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (9, 9, 'September', '09/01/2012', '09/30/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (10, 10, 'Oktober', '10/01/2012', '10/31/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (11, 11, 'November', '11/01/2012', '11/30/2012');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (12, 12, 'December', '12/01/2012', '12/31/2012');

/* Tax years: 2012 with every period evaluated, 2013 with May open. */
insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (20, 101, 2012);
insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (21, 101, 2013);
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (1, 20, 1, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (2, 20, 2, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (3, 20, 3, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (4, 20, 4, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (5, 20, 5, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (6, 20, 6, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (7, 20, 7, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (8, 20, 8, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (9, 20, 9, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (10, 20, 10, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (11, 20, 11, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (12, 20, 12, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (13, 21, 5, 101, 'F');

/* Employee 102. */
insert into TBL_RELATIONS (REL_ID, REL_NAME_ID, REL_KIND_ID) values (102, 102, 13);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_DATUM_IN_DIENST, WE_WAGE_CALCULATION)
  values (102, 1002, '02/01/2007', 1);
insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (22, 102, 2012);
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (14, 22, 4, 102, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) values (15, 22, 5, 102, 'F');

/* Hours an hour run stored for May. */
insert into TBL_HOUR_KIND (HK_ID, HK_NAME) values (1, 'Normal');
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND,
  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE, WH_WAGETOTAL, WH_WAGESURCHARGE, WH_WAGEHOURSURCHARGE,
  WH_WAGEOVERTIMESURCHARGE, WH_WAGEDEDUCTION)
  values (1, 101, 5, 1, '05/07/2012 08:00', '05/07/2012 16:00', 1, 41, 15.5, 124, 0, 0, 0, 0);
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND,
  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE, WH_WAGETOTAL)
  values (2, 102, 5, 1, '05/07/2012 08:00', '05/07/2012 16:00', 1, 41, 20, 160);

/* Leave: Monday 14 to Friday 18 May (the end column is the day after the
 * leave), Monday 28 May to Tuesday 5 June; a holiday on 17 May and a leave in
 * April. */
insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, VRE_STATUS)
  values (31, 101, '05/14/2012', '05/19/2012', 7, 2);
insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, VRE_STATUS)
  values (32, 101, '05/28/2012', '06/06/2012', 7, 2);
insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, VRE_STATUS)
  values (33, 101, '05/17/2012', '05/18/2012', 3, 2);
insert into TBL_VERLOFREGISTRATIE (VRE_ID, VRE_REL_ID, VRE_STARTDATUM, VRE_EINDDATUM, VRE_TYPE, VRE_STATUS)
  values (34, 101, '04/02/2012', '04/07/2012', 7, 2);

/* The ledger. */
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (901, 'JGDATA', 1, 'Wage');
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (906, 'JGDATA', 6, 'Vacation');
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_FIELDNAME) values (909, 'JGDATA', 9, 'Save You Earn');
insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_CUMULATIVE, KGJ_COSTCREDIT)
  values (1, 1, 'GrossWage', 1, 0);
insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_CUMULATIVE, KGJ_COSTCREDIT)
  values (2, 1, 'NetWage', 0, 0);
insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_CUMULATIVE, KGJ_COSTCREDIT)
  values (61, 6, 'VacationHours', 0, 0);
insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_CUMULATIVE, KGJ_COSTCREDIT)
  values (91, 9, 'SYEHours', 0, 0);
insert into TT_WAGE_CALC_JOURNAL (WCJ_CALC, WGJ_JOURNAL) values (1, 61);
insert into TT_WAGE_CALC_JOURNAL (WCJ_CALC, WGJ_JOURNAL) values (1, 91);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_HOURS)
  values (1, 101, 3, 1, 2000, 0, 160);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_HOURS)
  values (2, 101, 3, 2, 0, 1500, 0);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_HOURS)
  values (3, 101, 4, 1, 2100.5, 0, 168);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_HOURS)
  values (4, 101, 4, 2, 0, 1575.25, 0);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_HOURS)
  values (5, 101, 4, 61, 0, 0, 8);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_HOURS)
  values (6, 101, 5, 61, 0, 0, 6);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_HOURS)
  values (7, 101, 4, 91, 0, 0, 5);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_HOURS)
  values (8, 102, 4, 1, 999, 0, 99);
insert into TBL_JOURNAALDATA_VS (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_DAYS, JD_HOURS)
  values (1, 101, 5, 61, 0, 93.6, 0.75, 6);
insert into TBL_JOURNAALDATA_VS (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_DEBET, JD_CREDIT, JD_DAYS, JD_HOURS)
  values (2, 101, 4, 61, 0, 124, 1, 8);
