/* One Dutch employer and employee 101 in May 2026 (wage period 5): a fixed
 * car allowance (a reimbursement) and a daily travel allowance, a loan, an
 * advance, two cars of which one counts for the fiscal addition, extra data,
 * a contract, hour, illness and VFT settings, supplements of every kind and
 * the settlements of May. Wage period 1 says the period type; the option tree
 * and its attributes are written by the test. */
insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_KODE_LAND) values (1, 'Schoonmaak BV', 'NL');
insert into TBL_WERKGEVER_BEREKENING (WG_ID, WG_ONKOSTEN_MAXSVDAGEN) values (1, 'T');
insert into TBL_BELASTING_TYPE_VERGOEDING (BTV_ID, BTV_CODE) values (1, '99');
insert into TBL_BELASTING_TYPE_VERGOEDING (BTV_ID, BTV_CODE) values (2, '4');
insert into TBL_BEREKENING_KODE_VERG values (1, 'TAXED', 'Belast');
insert into TBL_BEREKENING_KODE_VERG values (2, 'FREE', 'Vrij');
insert into TBL_BEREKENING_KODE_VERM_VERG values (1, 'Per periode');
insert into TBL_BEREKENING_KODE_VERM_VERG values (2, 'Per dag');
insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING,
  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG, VG_BEL_TYPE_VERGOEDING, VG_BUILD_VACATION,
  VG_BUILD_ENDYEAR) values (5, 'Reiskosten', 1, 1, 2, 2, 'T', 'F');
insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING,
  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG, VG_BEL_TYPE_VERGOEDING, VG_BUILD_VACATION,
  VG_BUILD_ENDYEAR) values (6, 'Auto', 2, 2, 1, 1, 'F', 'T');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (1, 1, 'Januari', '01/01/2026', '01/31/2026');
insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND)
  values (5, 5, 'Mei', '05/01/2026', '05/31/2026');
insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (FO_KODE_FUNCTIE, FO_OMSCHRIJVING, FO_KODEFUNKTIENIVO) values ('7', 'Schoonmaker', 4);
insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FC_STANDAARDFUNCTIE, FL_LOON,
  FL_LOONGROEPKODE, FC_STARTDATUM) values (41, 101, 7, 'T', 15.5, 7, '03/01/2020');
insert into TBL_WERKNEMER_VERGOEDINGEN values (11, 101, 6, 50, 'F', null, 'F', 1, 1, 21);
insert into TBL_LOONRUN_VERGOEDINGEN values (21, 101, 5, 5, 30, 'F', null, 'F', 1, 1, 2);
insert into TBL_LOONRUN_LENING values (1, 101, 5, 250, 'Fiets');
insert into TBL_LOONRUN_VOORSCHOT values (7, 101, 5, 300, 'Voorschot', 'T');
insert into TBL_CARS values (61, 3, 31000, 'AB-12-CD', 22);
insert into TBL_CARS values (62, 3, 45000, 'EF-34-GH', 25);
insert into TBL_EMPLOYEE_CARS values (71, 101, 61, 'T', 'F', '05/01/2026', null);
insert into TBL_EMPLOYEE_CARS values (72, 101, 62, 'F', 'F', '05/01/2026', null);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_SOORT_LONER,
  WE_DATUM_IN_DIENST, WE_BRANCHE_DATUM, WE_OVERUREN100_BASISUURLOON, WE_GEEN_VS, WE_PERC_VS_TOEPASSEN,
  WE_VS_OVER_DIENSTJAREN, WE_AAW_WAO, WE_ZIEKENGELD_PERCENTAGE)
  values (101, 1001, 1, '01/15/2020', '01/01/2010', 'T', 'T', 'F', 'T', 'T', 70);
insert into TBL_ARBEIDSOVEREENKOMST_TYPE values (1, 'T');
insert into TBL_ARBEIDSOVEREENKOMST values (11, 101, 1, 1, '01/01/2026', null, 2);
insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING)
  values (2, 0, 1.5, 'Ervaringsjaren');
insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING)
  values (-1, 0, 250, 'Jubileum');
insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_SURCHARGE_TYPE, TU_VALUE, TU_OMSCHRIJVING)
  values (4, 1, 3, 'Ploegen');
insert into TBL_WERKNEMER_TOESLAGEN values (61, 101, 2, 'T', 41, 'F', null, 9);
insert into TBL_WERKNEMER_TOESLAGEN values (62, 101, -1, 'T', 41, 'F', null, 9);
insert into TBL_WERKNEMER_TOESLAGEN values (63, 101, 4, 'T', 41, 'F', null, 7.25);
insert into TBL_LOONRUN_VT_AFREKENEN values (41, 101, 5, 'T', 300);
insert into TBL_LOONRUN_WB_AFREKENEN values (51, 101, 5, 'F');
insert into TBL_INSTELLINGEN (INS_ID, INS_DESCRIPTION, INS_VALUE, INS_MODULE)
  values (1, 'Hourwage and group conversion', 'F', 0);
insert into TBL_INSTELLINGEN (INS_ID, INS_DESCRIPTION, INS_VALUE, INS_MODULE) values (2, 'VET Bonus', 'F', 0);
insert into TBL_INSTELLINGEN (INS_ID, INS_DESCRIPTION, INS_VALUE, INS_MODULE) values (3, 'VFT Rights', 'F', 0);
insert into TBL_WERKNEMER_LEVENSLOOP (WL_REL_ID, WL_PERIODE_5) values (101, 12.5);
insert into TBL_RELATIONS (REL_ID, REL_KIND_ID) values (101, 13);
insert into TBL_ZIEKTEGEVAL values (1, 101, '04/20/2026', '05/12/2026');
