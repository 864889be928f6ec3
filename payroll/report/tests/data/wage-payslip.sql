/* Payslips of wage periods 1 and 2 for the Dutch employer of
 * payroll/model/calculation/tests/data/tax-options.sql (run after it):
 * employees 101 (number 1001, Zwart) and 102 (number 1002, Aalders-Ærø) with
 * evaluated tax periods 1 and 2 (period 1) and 3 and 4 (period 2); their
 * report trees are written by the tests (zlib blobs). Also the texts of the
 * report codes, the employer's payslip options, names and addresses for the
 * payslip order, hours of kinds 1, 12 and 18, functions with their hourly
 * wages and supplements, save-as-you-earn journal rows, payment and bank rows,
 * the report group 60 (periods: evaluated tax periods) and the catalogue row
 * "Loonstrook" whose stored definition prints every employee's name beside
 * the rows of the group "Taxes" (description texts and amounts), the totals
 * of "Taxes" and the bank transfers. */
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (2, 2, 'Februari', '02/01/2026', '02/28/2026');

update TBL_WERKNEMER_LOONTECHNISCH set WE_SPECIFICATIE_UREN_OPTIES = 256, WE_PRINT_PLUSMIN = 'T'
  where WE_REL_ID = 101;
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_SOORT_LONER,
  WE_SPECIFICATIE_UREN_OPTIES, WE_PRINT_PLUSMIN) values (102, 1002, 1, 0, 'F');
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (101, 1001, 'Zwart');
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (102, 1002, 'Aalders-Ærø');
insert into TBL_WERKNEMER_LEVENSLOOP (WL_REL_ID, WL_PERIODE_1, WL_PERIODE_2) values (102, 0, 0);

/* Relations, names and addresses: 0x20 orders by number (101 first), 0x40
 * by name and 0x80 by zip code (102 first). */
update TBL_RELATIONS set REL_NAME_ID = 501 where REL_ID = 101;
insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, REL_NAME_ID) values (102, 13, 502);
insert into TBL_CONTACTS (CN_ID, CN_LASTNAME, CN_FIRSTNAME, CN_SEARCHNAME, CN_MORE_ID)
  values (501, 'Zwart', 'A', 'ZWART', 1001);
insert into TBL_CONTACTS (CN_ID, CN_LASTNAME, CN_FIRSTNAME, CN_SEARCHNAME, CN_MORE_ID)
  values (502, 'Aalders-Ærø', 'B', 'AALDERS', 1002);
insert into TBL_ADR_CITY (AW_ID, AW_ZIPCODE) values (601, '9999');
insert into TBL_ADR_CITY (AW_ID, AW_ZIPCODE) values (602, '1000');
insert into TBL_ADRES_CONTACT (AC_ID, AC_AW_ID, AC_NAME_ID, AC_KIND_ID) values (701, 601, 101, 1);
insert into TBL_ADRES_CONTACT (AC_ID, AC_AW_ID, AC_NAME_ID, AC_KIND_ID) values (702, 602, 102, 1);

insert into TBL_KORVANE (KV_ID, KV_LNSTRK_OPTIES, KV_LNSTRK_2_LINKS_X, KV_LNSTRK_2_LINKS_Y,
  KV_SPECIFICATIE_UREN_OPTIES, KV_WG_OPTIES_1) values (1, 0, 12, 7, 256, 3);
update TBL_WERKGEVER_BEREKENING set DISPLAY_NAAM = 'T' where WG_ID = 1;

/* Tax years and evaluated tax periods of both employees. */
insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (20, 101, 2026);
insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (21, 102, 2026);
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED)
  values (1, 20, 1, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED)
  values (2, 21, 1, 102, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED)
  values (3, 20, 2, 101, 'T');
insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED)
  values (4, 21, 2, 102, 'T');

/* The texts of the report codes (_DescriptionId). */
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (901, 'RDD', 5, 'Brutoloon');
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (902, 'RDD', 6, 'Loonbelasting');

/* Hours of employee 101 in period 1 with function 41: kind 1 (8 and 2
 * hours), kind 12 (3 hours, counted negatively), kind 18 (never in the hour
 * breakdown); one hour of kind 1 in period 2. */
insert into TBL_HOUR_KIND (HK_ID, HK_DESCRIPTION) values (1, 'Gewerkt');
insert into TBL_HOUR_KIND (HK_ID, HK_DESCRIPTION) values (12, 'Opgenomen');
insert into TBL_HOUR_KIND (HK_ID, HK_DESCRIPTION) values (18, 'Reis');
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND,
  WH_UPPER_BOUND, WH_EMPLOYEE_FUNCTION, WH_WAGETOTAL, WH_WAGE_PERCENTAGE, WH_HOURSURCHARGE_PERC,
  WH_OVERTIMESURCHARGE_PERC, WH_WEEK, WH_DAY)
  values (1, 101, 1, 0, 1, '2026-01-05 08:00', '2026-01-05 16:00', 41, 15.5, 100, 0, 0, 2, 1);
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND,
  WH_UPPER_BOUND, WH_EMPLOYEE_FUNCTION, WH_WAGETOTAL, WH_WAGE_PERCENTAGE, WH_HOURSURCHARGE_PERC,
  WH_OVERTIMESURCHARGE_PERC, WH_WEEK, WH_DAY)
  values (2, 101, 1, 0, 1, '2026-01-06 17:00', '2026-01-06 19:00', 41, 15.5, 100, 0, 0, 2, 2);
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND,
  WH_UPPER_BOUND, WH_EMPLOYEE_FUNCTION, WH_WAGETOTAL, WH_WAGE_PERCENTAGE, WH_HOURSURCHARGE_PERC,
  WH_OVERTIMESURCHARGE_PERC, WH_WEEK, WH_DAY)
  values (3, 101, 1, 0, 12, '2026-01-07 08:00', '2026-01-07 11:00', 41, 15.5, 100, 0, 0, 2, 3);
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND,
  WH_UPPER_BOUND, WH_EMPLOYEE_FUNCTION, WH_WAGETOTAL, WH_WAGE_PERCENTAGE, WH_HOURSURCHARGE_PERC,
  WH_OVERTIMESURCHARGE_PERC, WH_WEEK, WH_DAY)
  values (4, 101, 1, 0, 18, '2026-01-08 06:00', '2026-01-08 09:00', 41, 15.5, 100, 0, 0, 2, 4);
insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND,
  WH_UPPER_BOUND, WH_EMPLOYEE_FUNCTION, WH_WAGETOTAL, WH_WAGE_PERCENTAGE, WH_HOURSURCHARGE_PERC,
  WH_OVERTIMESURCHARGE_PERC, WH_WEEK, WH_DAY)
  values (5, 101, 2, 0, 1, '2026-02-02 08:00', '2026-02-02 09:00', 41, 15.5, 100, 0, 0, 6, 1);

/* Functions and their hourly wages per period (101: function 41 of
 * tax-options.sql; 102: function 42), supplements of 101 in period 1: one of
 * function 41 and one of every function (WT_FUNCTIE -1). */
insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON)
  values (42, 102, 7, 'T', 14);
insert into TBL_WAGE_FUNCTIONS (WF_ID, WF_FUNCTION, WF_PERIOD, WF_HOURLY_WAGE) values (1, 41, 1, 15.5);
insert into TBL_WAGE_FUNCTIONS (WF_ID, WF_FUNCTION, WF_PERIOD, WF_HOURLY_WAGE) values (2, 42, 1, 14);
insert into TBL_WAGE_FUNCTIONS (WF_ID, WF_FUNCTION, WF_PERIOD, WF_HOURLY_WAGE) values (3, 41, 2, 15.75);
insert into TBL_HULP_TOESLAGEN (ID, WT_REL_ID, WT_PERIODENUMMER, WT_FUNCTIE, WT_KODE_TOESLAG, WT_BEDRAG,
  WT_GEBOUWNUMMER) values (1, 101, 1, 41, 2, 1.5, 0);
insert into TBL_HULP_TOESLAGEN (ID, WT_REL_ID, WT_PERIODENUMMER, WT_FUNCTIE, WT_KODE_TOESLAG, WT_BEDRAG,
  WT_GEBOUWNUMMER) values (2, 101, 1, -1, 4, 3, 0);

/* Save-as-you-earn hours of 101 (rubric 4300 saved, 4380 taken): period 1
 * saves 6 and takes 2, period 2 saves 4; a row on a project is left out. */
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS)
  values (1, 101, 1, 4300, null, 6);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS)
  values (2, 101, 1, 4380, null, 2);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS)
  values (3, 101, 2, 4300, null, 4);
insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS)
  values (4, 101, 1, 4300, 900, 50);

/* Payments of periods 1 and 2 and the employees' standard bank accounts. */
insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (3, 'Rabobank');
insert into TBL_BANKNUMMERS (BN_ID, BN_REL_ID, BN_NUMBER, BN_KIND_ID, BN_BANK_ID, BN_STANDAARD)
  values (1, 101, 'NL01RABO0123456789', 1, 3, 'T');
insert into TBL_BANKNUMMERS (BN_ID, BN_REL_ID, BN_NUMBER, BN_KIND_ID, BN_BANK_ID, BN_STANDAARD)
  values (2, 102, 'NL02RABO0987654321', 1, 3, 'T');
insert into TBL_SUPPORT_PAYMENTDATA (SP_ID, SP_REL_ID, SP_PERIOD_ID, SP_NET_ACCOUNTNUMBER,
  SP_NET_BOOKINGDESCRIPTION, SP_NETWAGE, SP_COL_ACCOUNTNUMBER, SP_COURSEOFLIFEWAGE, SP_SAV_ACCOUNTNUMBER,
  SP_SAVINGSWAGE) values (1, 101, 1, 'NL01RABO0123456789', 'Loon januari', 700, 'NL11LEVL0000000001', 12.5,
  'NL21SPAR0000000001', 25);
insert into TBL_SUPPORT_PAYMENTDATA (SP_ID, SP_REL_ID, SP_PERIOD_ID, SP_NET_ACCOUNTNUMBER,
  SP_NET_BOOKINGDESCRIPTION, SP_NETWAGE, SP_COL_ACCOUNTNUMBER, SP_COURSEOFLIFEWAGE, SP_SAV_ACCOUNTNUMBER,
  SP_SAVINGSWAGE) values (2, 102, 1, 'NL02RABO0987654321', 'Loon januari', 1400, null, 0, null, 0);
insert into TBL_SUPPORT_PAYMENTDATA (SP_ID, SP_REL_ID, SP_PERIOD_ID, SP_NET_ACCOUNTNUMBER,
  SP_NET_BOOKINGDESCRIPTION, SP_NETWAGE, SP_COL_ACCOUNTNUMBER, SP_COURSEOFLIFEWAGE, SP_SAV_ACCOUNTNUMBER,
  SP_SAVINGSWAGE) values (3, 101, 2, 'NL01RABO0123456789', 'Loon februari', 710, null, 0, null, 0);

/* The wage reports' group: its periods are the evaluated tax periods. */
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION, DS_PROJECT)
  values (910, 'RPGRP', 60, 'Loonrapporten', 9);

/* The payslip: one line per row of "Taxes" with the employee's name (read
 * by the row's tax year), the totals of "Taxes", the net transfers. */
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_REPORTORDER, WFD_FILTER,
  WFD_REPORT) values (70, 'Loonstrook', 60, 'TdmWageReports', 1, 'WNM=CN_MORE_ID',
'<report format="1" name="Loonstrook">
  <datasets>
    <dataset name="Taxes_Horizontal"/>
    <dataset name="Taxes_Horizontal_Aggregates"/>
    <dataset name="BankAccountsData"/>
    <query name="Employee">
      <sql>select naw.PE_NAAM from TBL_WERKNEMER_NAW naw
             inner join TBL_TAX_YEARS ty on (naw.PE_REL_ID = ty.TY_EMPLOYEE)
           where ty.TY_ID = :TAXYEAR</sql>
      <param name="TAXYEAR" expr="Taxes_Horizontal._TaxYear"/>
    </query>
  </datasets>
  <page paper="A4" orientation="portrait" margins="10 10 10 10">
    <band kind="title" height="8">
      <text x="0" y="0" width="120" height="6" bold="true">Loonstrook</text>
    </band>
    <band kind="masterdata" dataset="Taxes_Horizontal" height="0"/>
    <band kind="detaildata" dataset="Employee" height="6">
      <text x="0" y="0" width="60" height="5">Regel [Employee.PE_NAAM]</text>
      <text x="60" y="0" width="60" height="5">[Taxes_Horizontal._DescriptionId]</text>
      <text x="120" y="0" width="40" height="5" align="right">[Taxes_Horizontal.Amount]</text>
    </band>
    <band kind="masterdata" dataset="Taxes_Horizontal_Aggregates" height="6">
      <text x="0" y="0" width="120" height="5">Totaal</text>
      <text x="120" y="0" width="40" height="5" align="right">[Taxes_Horizontal_Aggregates.Amount]</text>
    </band>
    <band kind="masterdata" dataset="BankAccountsData" height="6">
      <text x="0" y="0" width="190" height="5">Overboeking [BankAccountsData.ACCOUNTNUMBER] [BankAccountsData.BANKDESCRIPTION] [BankAccountsData.AMOUNT]</text>
    </band>
  </page>
</report>');
