/* Employee 101 of the tax-options seed as a whole tax employee: its personnel
 * record (born 20 March 1961, so 65 in May 2026; in service 15 January 2020,
 * seniority from 1 June 2019), the wage calculation it follows, tax year 2026
 * with April and May evaluated and the year 2027 without periods, and the
 * hour totals an hour run stored for May. Employee 102 has a tax year and
 * hours of its own, which employee 101's tree does not see. The trees of the
 * wage calculation are written by the test. */
update TBL_RELATIONS set REL_NAME_ID = 101 where REL_ID = 101;
insert into TBL_CONTACTS (CN_ID, CN_FIRSTNAME, CN_LASTNAME, CN_SEARCHNAME, CN_MORE_ID) values (101, 'Piet', 'De Vries', 'DEVRIES', 8);
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_INITIALEN, PE_GESLACHT, PE_GEBOORTEDATUM, PE_KODE_LAND)
  values (101, 'P.', 0, '03/20/1961', 'NL');
insert into TBL_WERKNEMER_DIVERSEN (WE_REL_ID, WE_FISCAALNUMMER) values (101, '111222333');
update TBL_WERKNEMER_LOONTECHNISCH set WE_WAGE_CALCULATION = 1, WE_DATE_SENIORITY = '06/01/2019'
  where WE_REL_ID = 101;
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (4, 4, 'April', '04/01/2026', '04/30/2026');
insert into TBL_WAGECALCULATION (WAGE_ID, WAGE_DESCRIPTION) values (1, 'Standaard');
insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (20, 101, 2026);
insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (21, 101, 2027);
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED)
  values (1, 20, 4, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED)
  values (2, 20, 5, 101, 'T');
insert into TBL_RELATIONS (REL_ID, REL_NAME_ID, REL_KIND_ID) values (102, 102, 13);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_DATUM_IN_DIENST, WE_WAGE_CALCULATION)
  values (102, 1002, '02/01/2021', 1);
insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (22, 102, 2026);
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED)
  values (3, 22, 5, 102, 'F');
insert into TBL_HOUR_KIND (HK_ID, HK_NAME) values (1, 'Normal');
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND,
  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE, WH_WAGETOTAL, WH_WAGESURCHARGE, WH_WAGEHOURSURCHARGE,
  WH_WAGEOVERTIMESURCHARGE, WH_WAGEDEDUCTION)
  values (1, 101, 5, 1, '05/04/2026 08:00', '05/04/2026 16:00', 1, 41, 15.5, 124, 0, 0, 0, 0);
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND,
  WH_DAYS, WH_EMPLOYEE_FUNCTION, WH_WAGEBASE, WH_WAGETOTAL)
  values (2, 102, 5, 1, '05/04/2026 08:00', '05/04/2026 16:00', 1, 41, 20, 160);
