/* Two employers and a handful of employees for the personnel readers' tests.
 * Employee 101's contact is 205: its relation id differs from its contact id,
 * and contact 101 belongs to employee 102. */

insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_KODE_LAND) values (1, 'Schoonmaak BV', 'NL');
insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_KODE_LAND) values (2, 'Nettoyage SA', 'FR');

insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION, DS_PROJ_ID) values (1, 'RS', 13, 'Werknemer', 3);
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION, DS_PROJ_ID) values (2, 'RS', 2, 'Debiteur', 1);
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION, DS_PROJ_ID) values (3, 'AT', 2, 'Woonadres', 0);

insert into TBL_ALGEMEEN_KODE_BANK values (8, 'ABN');
insert into TBL_ALGEMEEN_KODE_BANK values (9, 'ING');
insert into TBL_ALGEMEEN_KODE_BURGELIJKE values (2, 'Gehuwd');
insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN values ('9', 'Schoonmaker', 2);
insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN values ('10', 'Glazenwasser', 3);
insert into TBL_ALGEMEEN_KODE_TITEL values (3, 'DRS', 'Drs.');
insert into TBL_ALG_ADRES values (12, 'Arbo Unie');
insert into TBL_ALG_ADRES values (999, 'Arbo Zuid');
insert into TBL_ALG_ADRES values (1000, 'Zilveren Kruis');
insert into TBL_ALG_ADRES values (1001, 'CZ');
insert into TBL_ALGEMEEN_ARBEIDSVERHOUDING values (1, 'Vast');
insert into TBL_CAO_LOONGROEPEN values (4, 'Groep 4');
insert into TBL_WERKNEMER_SOORT_LONER values (4, 'Maandloner');

insert into TBL_RELATIONS (REL_ID, REL_NAME_ID, REL_KIND_ID) values (100, 100, 13);
insert into TBL_RELATIONS (REL_ID, REL_NAME_ID, REL_KIND_ID) values (101, 205, 13);
insert into TBL_RELATIONS (REL_ID, REL_NAME_ID, REL_KIND_ID) values (102, 101, 13);
insert into TBL_RELATIONS (REL_ID, REL_NAME_ID, REL_KIND_ID) values (103, 103, 13);
insert into TBL_RELATIONS (REL_ID, REL_NAME_ID, REL_KIND_ID) values (110, 110, 13);
insert into TBL_CONTACTS values (100, 'Zo' || ascii_char(235), 'Jansen', 'JANSEN', 7);
insert into TBL_CONTACTS values (205, 'Piet', 'De Vries', 'DEVRIES', 8);
insert into TBL_CONTACTS values (101, 'Anna', 'Bakker', 'BAKKER', 9);
insert into TBL_CONTACTS values (103, 'Kees', 'Smit', 'SMIT', 10);
insert into TBL_CONTACTS values (110, 'Els', 'Visser', 'VISSER', 11);
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_VOORVOEGSELS, PE_INITIALEN, PE_NAAM_MAN, PE_GESLACHT, PE_TITEL_ID,
  PE_KODE_BURGELIJKE_STAAT, PE_GEBOORTEDATUM, PE_KODE_LAND) values (100, 'van', 'J.', 'Bakker', 1, 3, 2, '05/17/1970', 'NL');
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_VOORVOEGSELS, PE_INITIALEN, PE_NAAM_MAN, PE_GESLACHT, PE_TITEL_ID,
  PE_KODE_BURGELIJKE_STAAT, PE_GEBOORTEDATUM, PE_KODE_LAND) values (101, null, 'P.', null, 0, null, null, '01/02/1980', 'NL');
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_VOORVOEGSELS, PE_INITIALEN, PE_NAAM_MAN, PE_GESLACHT, PE_TITEL_ID,
  PE_KODE_BURGELIJKE_STAAT, PE_GEBOORTEDATUM, PE_KODE_LAND) values (102, null, 'A.', null, 1, null, 2, '03/04/1985', 'BE');
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_VOORVOEGSELS, PE_INITIALEN, PE_NAAM_MAN, PE_GESLACHT, PE_TITEL_ID,
  PE_KODE_BURGELIJKE_STAAT, PE_GEBOORTEDATUM, PE_KODE_LAND) values (103, null, 'K.', null, 0, null, null, '06/07/1960', 'NL');
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_VOORVOEGSELS, PE_INITIALEN, PE_NAAM_MAN, PE_GESLACHT, PE_TITEL_ID,
  PE_KODE_BURGELIJKE_STAAT, PE_GEBOORTEDATUM, PE_KODE_LAND) values (110, null, 'E.', null, 1, null, null, '08/09/1990', 'NL');
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_BRANCHE_DATUM, WE_DATUM_IN_DIENST, WE_DATE_SENIORITY, WE_DATUM_UIT_DIENST, WE_LAST_WORKED_DATE, WE_KODE_ARBEIDSVERHOUDING, WE_KODE_ARBODIENST, WE_KODE_ZIEKTEVERZEKERING, WE_KODE_SOORT_LONER) values (100, '03/01/2009', '01/01/2010', '02/01/2010', null, null, 1, 12, 1000, 4);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_BRANCHE_DATUM, WE_DATUM_IN_DIENST, WE_DATE_SENIORITY, WE_DATUM_UIT_DIENST, WE_LAST_WORKED_DATE, WE_KODE_ARBEIDSVERHOUDING, WE_KODE_ARBODIENST, WE_KODE_ZIEKTEVERZEKERING, WE_KODE_SOORT_LONER) values (101, null, '01/01/2011', null, null, null, 1, 999, 1001, 4);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_BRANCHE_DATUM, WE_DATUM_IN_DIENST, WE_DATE_SENIORITY, WE_DATUM_UIT_DIENST, WE_LAST_WORKED_DATE, WE_KODE_ARBEIDSVERHOUDING, WE_KODE_ARBODIENST, WE_KODE_ZIEKTEVERZEKERING, WE_KODE_SOORT_LONER) values (102, null, '01/01/2012', null, null, null, 1, 12, 1000, 4);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_BRANCHE_DATUM, WE_DATUM_IN_DIENST, WE_DATE_SENIORITY, WE_DATUM_UIT_DIENST, WE_LAST_WORKED_DATE, WE_KODE_ARBEIDSVERHOUDING, WE_KODE_ARBODIENST, WE_KODE_ZIEKTEVERZEKERING, WE_KODE_SOORT_LONER) values (103, null, '01/01/2000', null, '12/31/2012', null, 1, 12, 1000, 4);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_BRANCHE_DATUM, WE_DATUM_IN_DIENST, WE_DATE_SENIORITY, WE_DATUM_UIT_DIENST, WE_LAST_WORKED_DATE, WE_KODE_ARBEIDSVERHOUDING, WE_KODE_ARBODIENST, WE_KODE_ZIEKTEVERZEKERING, WE_KODE_SOORT_LONER) values (110, null, '01/01/2000', null, null, null, 1, 12, 1000, 4);
insert into TBL_WERKNEMER_DIVERSEN values (100, '123456782');
insert into TBL_WERKNEMER_DIVERSEN values (101, '111222333');
insert into TBL_WERKNEMER_DIVERSEN values (102, '444555666');
insert into TBL_WERKNEMER_DIVERSEN values (103, '777888999');
insert into TBL_WERKNEMER_DIVERSEN values (110, '000111222');

insert into TBL_WERKNEMER_FUNCTIES values (400, 100, 9, '01/01/2010', 2.5, 'T', 'Schoonmaak', 1, 2, 12.5, 4, 2000);
insert into TBL_WERKNEMER_FUNCTIES values (401, 100, 10, '01/01/2011', 0, 'F', 'Ramen', 2, 3, 15, 4, 0);
insert into TBL_WERKNEMER_FUNCTIES values (402, 102, 9, '01/01/2012', 0, 'T', 'Schoonmaak', 1, 2, 11, 4, 1800);

insert into TBL_BANKNUMMERS values (500, 100, 'Salaris', 'NL91ABNA0417164300', null, null, null, 1, 8, 'J. Jansen', 'Amsterdam', 'T');
insert into TBL_BANKNUMMERS values (502, 100, 'Spaar', 'NL20INGB0001234567', null, null, null, 2, 9, 'J. Jansen', 'Amsterdam', 'F');
insert into TBL_BANKNUMMERS values (501, 101, 'Salaris', 'FR7630006000011234567890189', 'G1', 'B1', 'R1', 1, 8, 'P. de Vries', 'Paris', 'T');
insert into TBL_BANKNUMMERS values (503, 102, 'Salaris', 'FR7630004000031234567890143', null, null, null, 1, 8, 'A. Bakker', 'Lyon', 'T');
insert into TBL_BANKNUMMERS values (504, 103, 'Salaris', 'FR7630001007941234567890185', null, null, null, 1, 8, 'K. Smit', 'Lille', 'T');

insert into TBL_ADR_CITY values (300, 'Dorpsstraat', '12', 'a', '1234 AB', 'Amsterdam', null, 31, null);
insert into TBL_ADR_CITY values (301, 'Kerkweg', '3', null, '5678 CD', 'Utrecht', null, 31, 'T.a.v. P. de Vries');
insert into TBL_ADRES_CONTACT values (1, 300, 100, 2);
insert into TBL_ADRES_CONTACT values (2, 301, 101, 2);

insert into TBL_INCOME_TAXES (IT_ID, IT_NAME, IT_DESCRIPTION) values (7, 'AOW', 'Ouderdom');
insert into TBL_INCOME_TAXES (IT_ID, IT_NAME, IT_DESCRIPTION) values (9, 'ZVW', 'Zorg');
insert into TBL_INCOME_TAXES (IT_ID, IT_NAME, IT_DESCRIPTION) values (12, 'WW', 'Werkloosheid');
insert into TBL_BEREKENING_PREMIES_TEMPLATE values (1, 'Standaard');
insert into TBL_BEREKENING_PREMIES_TEMPLATE values (2, 'Leerling');
insert into TBL_INCOME_TAXES_TEMPLATE values (1, 1, 7);
insert into TBL_INCOME_TAXES_TEMPLATE values (2, 1, 9);
insert into TBL_INCOME_TAXES_TEMPLATE values (3, 1, 12);
insert into TBL_WERKNEMER_PREMIE_TEMPLATE values (40, 100, 1, '01/01/2013', '12/31/2013');
insert into TBL_WERKNEMER_PREMIE_TEMPLATE values (41, 102, 2, '01/01/2013', null);

insert into TBL_ORGUNIT_UNITS (OU_ID, OU_NAME) values (1, 'Noord');
insert into TBL_ORGUNIT_UNITS (OU_ID, OU_NAME) values (2, 'Zuid');
insert into TBL_ROWFILTER (RF_ID, RF_OU_ID, RF_ROW_ID, RF_RD_ID) values (1, 1, 100, 13);
insert into TBL_ROWFILTER (RF_ID, RF_OU_ID, RF_ROW_ID, RF_RD_ID) values (2, 2, 110, 13);
insert into TBL_ROWFILTER (RF_ID, RF_OU_ID, RF_ROW_ID, RF_RD_ID) values (3, 2, 100, 14);
insert into TBL_INCOME_TAX_ORGUNIT values (1, 7, 2);
insert into TBL_INCOME_TAX_ORGUNIT values (2, 9, 1);

insert into TBL_BEREKENING_PERIODE_INDELING values (1, 'T');
insert into TBL_BEREKENING_PERIODE_INDELING values (2, 'F');
insert into TBL_BEREKENING_PERIODE_INDELING values (3, 'F');
insert into TBL_LOONRUN_DATUM_UIT_DIENST (REL_ID, PERIODE, LDU_BANK_ID) values (101, 2, 9);
insert into TBL_LOONRUN_DATUM_UIT_DIENST (REL_ID, PERIODE, LDU_BANK_ID) values (102, 1, 9);
