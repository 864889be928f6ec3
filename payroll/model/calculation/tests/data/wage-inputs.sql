/* Employee 101 of the tax-employee seed with the inputs that only reach the
 * data tree through the readers: an hour kind for illness hours listed in his
 * illness settings, an illness case open since 1 April 2011 (over a year
 * before May 2012, so that its hours are paid reduced), an own-period
 * correction allowance (a reimbursement of 12 on the car allowance's code),
 * and an own-period
 * correction of four normal hours on Wednesday 2 May 2012 (one working day). */
insert into TBL_HOUR_KIND (HK_ID, HK_NAME) values (2, 'Illness');
insert into TBL_TAX_SETTINGS_HOUR_KINDS (TSH_ID, TSH_SETTING, TSH_SETTING_TYPE, TSH_HOUR_KIND)
  values (1, 101, 1, 2);
insert into TBL_ZIEKTEGEVAL values (2, 101, '04/01/2011', null, null);
insert into TBL_LOONRUN_COR_VERGOEDINGEN (CV_ID, CV_REL_ID, CV_KODE_VERGOEDING, CV_BEDRAG, CV_PERIODENUMMER,
  CV_CORRECTIEPERIODE) values (95, 101, 6, 12, 5, 5);
insert into TBL_LOONRUN_CORRECTIE_UREN (CU_ID, CU_REL_ID, CU_TYPE_WERK, CU_DATUM, CU_AANTALUUR, CU_FUNCTIE,
  CU_GEBOUW, CU_CON_ID, CU_KODE_SOORT_WERK, CU_WF_ID, CU_PERCENTAGE_UREN, CU_PERIODENUMMER, CU_CORRECTIEPERIODE,
  CU_DAGEN_SV, CU_PLUSMIN, CU_UURLOON, CU_TOESLAG_UURLOON)
  values (1, 101, 1, '05/02/2012', 4, 7, -1, -1, 0, -1, 100, 5, 5, 1, 'F', 15.5, 0);
