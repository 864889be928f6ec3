/*
 * The payroll database: SQL dialect 1, character set NONE.
 * Text literals are written between double quotes (dialect 1) and dates as
 * "mm/dd/yyyy". Later parts of the library add their tables, generators and
 * views below the part they need.
 */

/* ---- Period divisions: one row per period of the administration year.
 * NUMMER is the period number, PI_VAN and PI_TOT its first and last day,
 * GROEPKODE the group the period belongs to (the month of a week, ...). */

create table INDL_JAAR (
  NUMMER integer not null,
  PI_VAN date,
  PI_TOT date,
  GROEPKODE integer,
  constraint PRM_INDL_JAAR primary key (NUMMER));

create table INDL_HALFJAAR (
  NUMMER integer not null,
  PI_VAN date,
  PI_TOT date,
  GROEPKODE integer,
  constraint PRM_INDL_HALFJAAR primary key (NUMMER));

create table INDL_KWARTAAL (
  NUMMER integer not null,
  PI_VAN date,
  PI_TOT date,
  GROEPKODE integer,
  constraint PRM_INDL_KWARTAAL primary key (NUMMER));

create table INDL_MAANDEN (
  NUMMER integer not null,
  PI_VAN date,
  PI_TOT date,
  GROEPKODE integer,
  constraint PRM_INDL_MAANDEN primary key (NUMMER));

create table INDL_4WEKEN (
  NUMMER integer not null,
  PI_VAN date,
  PI_TOT date,
  GROEPKODE integer,
  constraint PRM_INDL_4WEKEN primary key (NUMMER));

create table INDL_2WEKEN (
  NUMMER integer not null,
  PI_VAN date,
  PI_TOT date,
  GROEPKODE integer,
  constraint PRM_INDL_2WEKEN primary key (NUMMER));

create table INDL_WEKEN (
  NUMMER integer not null,
  PI_VAN date,
  PI_TOT date,
  GROEPKODE integer,
  constraint PRM_INDL_WEKEN primary key (NUMMER));

create table INDL_DAGEN (
  NUMMER integer not null,
  PI_VAN date,
  PI_TOT date,
  GROEPKODE integer,
  constraint PRM_INDL_DAGEN primary key (NUMMER));

/* ---- The administration's own periods: row 0 is the opening balance, then
 * the periods 1, 2, ... of the year with their description and bounds (the
 * annual conversion rewrites them). */

create table TBL_ADMIN_PERIODE_INDELING (
  PI_PERIODENUMMER integer not null,
  PI_OMSCHRIJVING varchar(60),
  PI_DATUM_BEGIN_PERIODE timestamp,
  PI_DATUM_EINDE_PERIODE timestamp,
  constraint PRM_TBL_ADMIN_PERIODE_INDELING primary key (PI_PERIODENUMMER));

/* ---- The employer's affiliation: WG_CAO_KODE is the code of its collective
 * labour agreement. */

create table TBL_WERKGEVER_AANSLUIT (
  WG_ID integer not null,
  WG_CAO_KODE varchar(10),
  constraint PRM_TBL_WERKGEVER_AANSLUIT primary key (WG_ID));

/* ---- Income taxes and their templates.
 * TBL_BEREKENING_PREMIES_TEMPLATE holds the templates; TBL_INCOME_TAXES the
 * income taxes (IT_TEMPLATE: the template a tax was made for; IT_ATTRIBUTES: a
 * binary document holding the attribute tree under the name "Attributes");
 * TBL_INCOME_TAXES_TEMPLATE links taxes to templates; TBL_WERKNEMER_PREMIE_TEMPLATE
 * links employees (relation ids) to templates for a period. */

create generator GN_INCOME_TAXES;
create generator GN_INCOME_TAXES_TEMPLATE;

create table TBL_BEREKENING_PREMIES_TEMPLATE (
  BPT_ID integer not null,
  BPT_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_PREMIES_TEMP primary key (BPT_ID));

create table TBL_INCOME_TAXES (
  IT_ID integer not null,
  IT_TEMPLATE integer,
  IT_NAME varchar(60),
  IT_DESCRIPTION varchar(128),
  IT_ATTRIBUTES blob sub_type 0,
  constraint PRM_TBL_INCOME_TAXES primary key (IT_ID));

create table TBL_INCOME_TAXES_TEMPLATE (
  ITT_ID integer not null,
  ITT_BPT_ID integer,
  ITT_IT_ID integer,
  constraint PRM_TBL_INCOME_TAXES_TEMPLATE primary key (ITT_ID));

create table TBL_WERKNEMER_PREMIE_TEMPLATE (
  WPT_ID integer not null,
  WPT_REL_ID integer,
  WPT_BPT_ID integer,
  WPT_DATUM_START_TEMPLATE date,
  WPT_DATUM_EINDE_TEMPLATE date,
  constraint PRM_TBL_WERKNEMER_PREMIE_TEMPL primary key (WPT_ID));

/* ---- The employer: one row with its name and address.
 * WG_KODE_LAND is the employer's country code ("NL", "BE", ...). */

create table TBL_WERKGEVER_NAW (
  WG_ID integer not null,
  WG_NAAM varchar(100),
  WG_ADRES varchar(100),
  WG_POSTCODE varchar(10),
  WG_PLAATS varchar(60),
  WG_KODE_LAND varchar(3),
  WG_HUISNUMMER varchar(20),
  WG_POSTADRES varchar(100),
  WG_POSTHUISNUMMER varchar(20),
  WG_POSTPOSTCODE varchar(10),
  WG_POSTPLAATS varchar(100),
  WG_TELEFOON varchar(50),
  WG_TELEFAX varchar(50),
  constraint PRM_TBL_WERKGEVER_NAW primary key (WG_ID));

/* ---- Settings: one named value per payroll module and user.
 * INS_MODULE separates settings of one name per module; INS_USER is the user
 * code, or null (or 0) for a setting valid for all users.
 * One row per description, module and user: the unique key is an expression
 * because a unique constraint would take two null users for different users.
 * A null user is a key of its own ("-"), apart from user 0. */

create generator GN_INSTELLINGEN;

create table TBL_INSTELLINGEN (
  INS_ID integer not null,
  INS_DESCRIPTION varchar(100) not null,
  INS_VALUE varchar(1000),
  INS_MODULE integer not null,
  INS_USER integer,
  constraint PRM_TBL_INSTELLINGEN primary key (INS_ID));

create unique index UNQ_TBL_INSTELLINGEN on TBL_INSTELLINGEN
  computed by (INS_MODULE || "|" || coalesce(INS_USER, "-") || "|" || INS_DESCRIPTION);

/* ---- Coded descriptions: small code lists, one row per code (DS_VALUE) of a
 * group (DS_GROUP: "AT" address kinds, "LND" countries, "RPTAB" report tabs,
 * ...). Keys come from the generator GN_DESCRIPTOINS (its name as the library
 * has always spelt it). */

create generator GN_DESCRIPTOINS;

create table TBL_DESCRIPTIONS (
  DS_ID integer not null,
  DS_GROUP varchar(10),
  DS_VALUE integer,
  DS_DESCRIPTION varchar(255),
  DS_PROJECT integer,
  DS_IMAGE blob sub_type 0,
  DS_PROJ_ID integer,
  DS_SHORTDESCRIPTION varchar(50),
  DS_FIELDNAME varchar(100),
  DS_OVERRULE varchar(1),
  DS_EXPORTCODE varchar(20),
  constraint PRM_TBL_DESCRIPTIONS primary key (DS_ID));

/* ---- Users, their districts, rights and activities.
 * US_IDENT is the login name. An activity belongs to a module of the program;
 * users belong to user groups, and a group is granted activities. */

create table TBL_USERS (
  US_ID integer not null,
  US_IDENT varchar(31) not null,
  US_NAME varchar(100),
  US_AUTOSTART varchar(100),
  US_FIRST_NAME varchar(50),
  US_LAST_NAME varchar(50),
  US_DESCRIPTION varchar(100),
  US_BIRTHDATE date,
  US_ACTIVE char(1),
  US_LANGUAGE integer,
  constraint PRM_TBL_USERS primary key (US_ID));

/* One account per login name, whatever its case. */
create unique index UNQ_TBL_USERS_IDENT on TBL_USERS computed by (upper(US_IDENT));
/* A new account's US_ID, so that two clerks adding accounts at once get ids
 * of their own. */
create generator GN_USERS;

/* The departments of the workflow: a document goes from one to another
 * (TBL_WORKFLOW_DESC.WFD_FROM, WFD_TO). DP_TYPE is a description of group
 * "AFDSOORT". */
create table TBL_DEPARTMENTS (
  DP_ID integer not null,
  DP_NEW_DESCR varchar(100),
  DP_TYPE integer,
  DP_LEVEL integer,
  constraint PRM_TBL_DEPARTMENTS primary key (DP_ID));

create table TBL_USER_RAYONS (
  USR_USER integer not null,
  USR_RAYON varchar(20) not null,
  constraint PRM_TBL_USER_RAYONS primary key (USR_USER, USR_RAYON));

create table TBL_ACTIVITY_MODULE (
  MOD_ID integer not null,
  MOD_DESCRIPTION varchar(100),
  constraint PRM_TBL_ACTIVITY_MODULE primary key (MOD_ID));

create table TBL_ACTIVITIES (
  ACT_ID integer not null,
  ACT_NAME varchar(100),
  MODULE_ID integer,
  constraint PRM_TBL_ACTIVITIES primary key (ACT_ID));

create table TBL_PROGRAM_RIGHTS (
  PRG_ID integer not null,
  PRG_ACT_ID integer not null,
  PRG_USER_ID integer,
  constraint PRM_TBL_PROGRAM_RIGHTS primary key (PRG_ID));

create table TBL_RESOURCE_DEPARTMENT (
  RDP_RESOURCE integer not null,
  RDP_DEPARTMENT integer not null,
  constraint PRM_TBL_RESOURCE_DEPARTMENT primary key (RDP_RESOURCE, RDP_DEPARTMENT));

create table TBL_USER_GROUP (
  GR_ID integer not null,
  GR_NAME varchar(100),
  constraint PRM_TBL_USER_GROUP primary key (GR_ID));

create table TBL_USER_USERGROUP (
  UUG_USER_ID integer not null,
  UUG_GR_ID integer not null,
  constraint PRM_TBL_USER_USERGROUP primary key (UUG_USER_ID, UUG_GR_ID));

create table TBL_USERGROUP_ACTIVITY (
  UGA_UG_ID integer not null,
  UGA_ACT_ID integer not null,
  CAN_VIEW smallint,
  CAN_INSERT smallint,
  CAN_EDIT smallint,
  CAN_DELETE smallint,
  CAN_PRINT smallint,
  constraint PRM_TBL_USERGROUP_ACTIVITY primary key (UGA_UG_ID, UGA_ACT_ID));

/* ---- The administration and its schema version.
 * zzz_bijsluittabel holds the administration year; TBL_VERSION one row per
 * schema version reached (the row that sorts last by version, sub-version and
 * build is the current one); TBL_KORVANE the administration's own flags. */

create table zzz_bijsluittabel (
  jaartal integer not null);

create table TBL_VERSION (
  VER_VERSION integer not null,
  VER_SUBVERSION integer not null,
  VER_BUILD integer not null,
  VER_UPDATEDATE timestamp,
  VER_USER varchar(31),
  constraint PRM_TBL_VERSION primary key (VER_VERSION, VER_SUBVERSION, VER_BUILD));

create table TBL_KORVANE (
  KV_ID integer not null,
  KV_JAARCONVERSIE_UITGEVOERD timestamp,
  constraint PRM_TBL_KORVANE primary key (KV_ID));

/* ---- Stored wage calculations: one row per named calculation with its
 * calculation tree and its journal data. */

create table TBL_WAGECALCULATION (
  WAGE_DESCRIPTION varchar(100) not null,
  WAGE_CALCULATION blob sub_type 0,
  WAGE_JOURNALDATA blob sub_type 0,
  constraint PRM_TBL_WAGECALCULATION primary key (WAGE_DESCRIPTION));

/* ---- Relations: persons and organisations with their addresses and
 * communication numbers. REL_KIND_ID is the kind of relation (19: the
 * employer); a communication number has a kind (COM_KIND_ID) and a
 * sub-number (CN_MORE_ID). The views are what the library reads. */

create table TBL_RELATIONS (
  REL_ID integer not null,
  REL_KIND_ID integer,
  CN_LASTNAME varchar(100),
  REL_NAME_ID integer,
  CN_MORE_ID integer,
  constraint PRM_TBL_RELATIONS primary key (REL_ID));

create table TBL_REL_ADDRESS (
  RA_ID integer not null,
  RA_REL_ID integer not null,
  AW_STREET varchar(100),
  constraint PRM_TBL_REL_ADDRESS primary key (RA_ID));

create table TBL_REL_COMMUNICATION (
  RC_ID integer not null,
  RC_REL_ID integer not null,
  COM_KIND_ID integer,
  CN_MORE_ID integer,
  COM_NUMBER varchar(50),
  constraint PRM_TBL_REL_COMMUNICATION primary key (RC_ID));

create view VW_RELATION (REL_ID, REL_KIND_ID, CN_LASTNAME) as
  select REL_ID, REL_KIND_ID, CN_LASTNAME from TBL_RELATIONS;

create view VW_REL_ADDRESS (REL_ID, AW_STREET) as
  select RA_REL_ID, AW_STREET from TBL_REL_ADDRESS;

create view VW_REL_COMMUNICATION (REL_ID, COM_KIND_ID, CN_MORE_ID, COM_NUMBER, CN_LASTNAME) as
  select c.RC_REL_ID, c.COM_KIND_ID, c.CN_MORE_ID, c.COM_NUMBER, r.CN_LASTNAME
  from TBL_REL_COMMUNICATION c inner join TBL_RELATIONS r on (r.REL_ID = c.RC_REL_ID);

/* ---- Organisation units and the row filter.
 * An organisation element (OE_ID: 3 and 4 are the ones overviews show) has
 * units; a unit belongs to a relation. The row filter ties a row (RF_ROW_ID)
 * of a filtered table to a unit under a row-filter definition (RF_RD_ID). */

create table TBL_ORGUNIT_ELEMENT (
  OE_ID integer not null,
  OE_NAME varchar(100),
  OE_FILT varchar(50),
  constraint PRM_TBL_ORGUNIT_ELEMENT primary key (OE_ID));

create table TBL_ORGUNIT_UNITS (
  OU_ID integer not null,
  OU_OE_ID integer,
  OU_REL_ID integer,
  OU_EXTID varchar(20),
  OU_NAME varchar(100),
  constraint PRM_TBL_ORGUNIT_UNITS primary key (OU_ID));

create table TBL_ROWFILTER (
  RF_ID integer not null,
  RF_RD_ID integer,
  RF_OU_ID integer,
  RF_ROW_ID integer,
  constraint PRM_TBL_ROWFILTER primary key (RF_ID));

create table TBL_ROWFILTER_DEF_ELEMENT (
  RDE_ID integer not null,
  RDE_RD_ID integer,
  RDE_TABLENAME varchar(31),
  RD_COLUMNNAME varchar(31),
  RDE_KIND_COLNAME varchar(31),
  constraint PRM_TBL_ROWFILTER_DEF_ELEMENT primary key (RDE_ID));

/* ---- Employees: one row per employee with number, name and birth data. */

create table TBL_WERKNEMER_NAW (
  PE_REL_ID integer not null,
  PE_WERKNEMERNUMMER integer,
  PE_NAAM varchar(100),
  PE_INITIALEN varchar(20),
  PE_GEBOORTEDATUM date,
  PE_PLAATS varchar(100),
  PE_VOORVOEGSELS varchar(20),
  PE_NAAM_MAN varchar(60),
  PE_GESLACHT integer,
  PE_TITEL_ID integer,
  PE_KODE_BURGELIJKE_STAAT integer,
  PE_KODE_LAND varchar(3),
  constraint PRM_TBL_WERKNEMER_NAW primary key (PE_REL_ID));

/* ---- The report catalogue: one row per report. DOCUMENTCLASS names the
 * registered class that runs the report, WFD_KIND its group, WFD_REPORT the
 * stored definition (docs/report-format.md); WFD_FILTER, WFD_ORDER and
 * WFD_PARAMS hold "name=value" lines. Lookups by description take the lowest
 * WFD_ID. */

create generator GN_WORKFLOW_DESC;

create table TBL_WORKFLOW_DESC (
  WFD_ID integer not null,
  WFD_DESCRIPTION varchar(100),
  WFD_KIND integer,
  DOCUMENTCLASS varchar(50),
  WFD_REPORT blob sub_type 0,
  WFD_GROUP integer,
  WFD_SUBCODE integer,
  WFD_REPORTORDER integer,
  WFD_FILTER blob sub_type 1,
  WFD_ORDER blob sub_type 1,
  WFD_PARAMS blob sub_type 1,
  WFD_FROM integer,
  WFD_TO integer,
  WFD_OWNED_BY varchar(100),
  WFD_SECURITY integer,
  WFD_SYSTEM integer,
  WFD_NAME varchar(250),
  WFD_DATE_INSERTED date,
  WFD_DATE_MODIFIED date,
  constraint PRM_TBL_WORKFLOW_DESC primary key (WFD_ID));

/* The workflow columns of the catalogue: the report code copies them (report
 * definition files) without reading them. */
alter table TBL_WORKFLOW_DESC
  add WFD_OWNER_OF integer,
  add DAYSSTART integer,
  add DAYSEND integer,
  add WFD_STARTDATEKIND integer,
  add WFD_PROCESSAUTO integer,
  add WFD_DOCREFNR varchar(100),
  add WFD_START_TOV integer,
  add WFD_EINDE_TOV integer,
  add WFD_ENDDATEKIND integer,
  add WF_PLAN_DEPT integer;

/* ---- Selections: what a report filter of that name (SEL_REFERENCE) offers to
 * choose from (SEL_TABLE, a table or a VW_ view, with its value and description
 * columns). One selection per name. */

create generator GN_SELECTIONS;

create table TBL_SELECTIONS (
  SEL_ID integer not null,
  SEL_TABLE varchar(100),
  SEL_VALUE varchar(100),
  SEL_VALUE_2 varchar(100),
  SEL_DESCRIPTION varchar(255),
  SEL_REFERENCE varchar(100),
  SEL_TYPE integer,
  SEL_DESC_TABLE varchar(100),
  SEL_HEADERQUERY varchar(1000),
  SEL_HEADERISQUERY varchar(1),
  SEL_CACHED integer,
  CLASS_SELECTOR varchar(100),
  SEL_PROJECT integer,
  SEL_SELECTION varchar(1000),
  SEL_FILTER blob sub_type 1,
  SEL_ORGUNITFILTER blob sub_type 1,
  constraint PRM_TBL_SELECTIONS primary key (SEL_ID));

create unique index UNQ_TBL_SELECTIONS_REFERENCE on TBL_SELECTIONS (SEL_REFERENCE);

/* One report tab and one report group per number: two imports of report
 * definitions at once cannot both add the same one. */
create unique index UNQ_TBL_DESCRIPTIONS_REPORTS on TBL_DESCRIPTIONS
  computed by (case when DS_GROUP in ('RPTAB', 'RPGRP') then DS_GROUP || '|' || DS_VALUE end);

/* ---- Tax years and tax periods of employees: one tax year per employee and
 * calendar year, one tax period per wage period of the year. TP_IS_EVALUATED is
 * "T" once the period was evaluated; its trees are binary documents wrapped in
 * zlib streams. */

create table TBL_TAX_YEARS (
  TY_ID integer not null,
  TY_EMPLOYEE integer not null,
  TY_YEAR integer not null,
  constraint PRM_TBL_TAX_YEARS primary key (TY_ID));

create table TBL_TAX_PERIODS (
  TP_ID integer not null,
  TP_TAX_YEAR integer not null,
  TP_WAGE_PERIOD integer not null,
  TP_EMPLOYEE integer,
  TP_IS_EVALUATED char(1) default 'F',
  TP_WAGE_CALCULATION integer,
  TP_DATA_TREE blob sub_type 0,
  TP_JOURNAL_TREE blob sub_type 0,
  TP_REPORT_TREE blob sub_type 0,
  TP_JOURNAL date,
  constraint PRM_TBL_TAX_PERIODS primary key (TP_ID));

/* ---- The ledger: the heads of the ledger journal (one row per rubric, grouped
 * by KGJ_VERDEEL1, the DS_VALUE of a "JGDATA" or "JGDATANV" description;
 * KGJ_CUMULATIVE 0 for rubrics of one period, 1 and 3 for cumulative ones) and
 * the journal data written per employee, period and rubric. */

create table TBL_KOP_GROOTBOEK_JOURNAAL (
  KGJ_ID integer not null,
  KGJ_VERDEEL1 integer,
  KGJ_VELDNAAM varchar(100),
  KGJ_CUMULATIVE integer default 0,
  constraint PRM_TBL_KOP_GROOTBOEK_JOURNAAL primary key (KGJ_ID));

create table TBL_JOURNAALDATA (
  JD_ID integer not null,
  JD_EMPLOYEEID integer not null,
  JD_PERIOD integer not null,
  JD_RUBRIQUE integer not null,
  JD_PROJECT integer,
  JD_DEBET numeric(15,2),
  JD_CREDIT numeric(15,2),
  JD_DAYS numeric(15,2),
  JD_HOURS numeric(15,2),
  JD_BASE numeric(15,2),
  JD_PERCENTAGE numeric(15,4),
  JD_MINBASE numeric(15,2),
  JD_MAXBASE numeric(15,2),
  JD_CALCULATEWAGEBASE numeric(15,2),
  JD_WAGEBASE numeric(15,2),
  constraint PRM_TBL_JOURNAALDATA primary key (JD_ID));

/* The journal lines of the vacation-free-time reservations (ledger group 6)
 * per employee, period and rubric, which the reservations' ledger nodes show. */
create table TBL_JOURNAALDATA_VS (
  JD_ID integer not null,
  JD_EMPLOYEEID integer not null,
  JD_PERIOD integer not null,
  JD_RUBRIQUE integer not null,
  JD_PROJECT integer,
  JD_DEBET numeric(15,2),
  JD_CREDIT numeric(15,2),
  JD_DAYS numeric(15,2),
  JD_HOURS numeric(15,2),
  constraint PRM_TBL_JOURNAALDATA_VS primary key (JD_ID));

/* ---- Personnel (TBL_RELATIONS.REL_NAME_ID, the relation's contact, and the
 * employees' personal columns of TBL_WERKNEMER_NAW are above): contacts
 * (names), addresses and bank accounts; the employees' personal, wage and
 * other data and their functions; the code tables of banks, civil states,
 * functions, titles, health insurances (address numbers from 1000 up) and
 * health services (below 1000), labour relations, wage groups and wage kinds.
 * Booleans are "T"/"F". */

create table TBL_CONTACTS (
  CN_ID integer not null,
  CN_FIRSTNAME varchar(40),
  CN_LASTNAME varchar(60),
  CN_SEARCHNAME varchar(60),
  CN_MORE_ID integer,
  constraint PRM_TBL_CONTACTS primary key (CN_ID));

create table TBL_ADR_CITY (
  AW_ID integer not null,
  AW_STREET varchar(60),
  AW_HOUSENUMBER varchar(10),
  AW_HOUSE_NUMBER_SUFFIX varchar(10),
  AW_ZIPCODE varchar(10),
  AW_CITY varchar(60),
  AW_STATE varchar(60),
  AW_COUNTRY integer,
  AW_TAV varchar(60),
  constraint PRM_TBL_ADR_CITY primary key (AW_ID));

create table TBL_ADRES_CONTACT (
  AC_ID integer not null,
  AC_AW_ID integer,
  AC_NAME_ID integer,
  AC_KIND_ID integer,
  constraint PRM_TBL_ADRES_CONTACT primary key (AC_ID));

create table TBL_BANKNUMMERS (
  BN_ID integer not null,
  BN_REL_ID integer,
  BN_DESCRIPTION varchar(60),
  BN_NUMBER varchar(40),
  BN_CODE1 varchar(10),
  BN_CODE2 varchar(10),
  BN_CODE3 varchar(10),
  BN_KIND_ID integer,
  BN_BANK_ID integer,
  BN_TENAAMSTELLINGOMSCHR varchar(60),
  BN_PLAATSBEGUNSTIGDE varchar(60),
  BN_STANDAARD char(1),
  constraint PRM_TBL_BANKNUMMERS primary key (BN_ID));

create table TBL_WERKNEMER_LOONTECHNISCH (
  WE_REL_ID integer not null,
  WE_BRANCHE_DATUM date,
  WE_DATUM_IN_DIENST date,
  WE_DATE_SENIORITY date,
  WE_DATUM_UIT_DIENST date,
  WE_LAST_WORKED_DATE date,
  WE_KODE_ARBEIDSVERHOUDING integer,
  WE_KODE_ARBODIENST integer,
  WE_KODE_ZIEKTEVERZEKERING integer,
  WE_KODE_SOORT_LONER integer,
  constraint PRM_TBL_WERKNEMER_LOONTECHNISCH primary key (WE_REL_ID));

create table TBL_WERKNEMER_DIVERSEN (
  WE_REL_ID integer not null,
  WE_FISCAALNUMMER varchar(20),
  constraint PRM_TBL_WERKNEMER_DIVERSEN primary key (WE_REL_ID));

create table TBL_WERKNEMER_FUNCTIES (
  FC_ID integer not null,
  FC_REL_ID integer,
  FC_FUNCTIEKODE integer,
  FC_STARTDATUM date,
  FC_FUNCJARENBIJSTART float,
  FC_STANDAARDFUNCTIE char(1),
  FC_DESCRIPTION varchar(60),
  FC_NIVEAU integer,
  FC_QUALIFICATION integer,
  FL_LOON double precision,
  FL_LOONGROEPKODE integer,
  LC_TARIEF double precision,
  constraint PRM_TBL_WERKNEMER_FUNCTIES primary key (FC_ID));

create table TBL_ALGEMEEN_KODE_BANK (
  BK_KODE_BANK integer not null,
  BK_BANKNAAM varchar(60),
  constraint PRM_TBL_ALGEMEEN_KODE_BANK primary key (BK_KODE_BANK));

create table TBL_ALGEMEEN_KODE_BURGELIJKE (
  BS_KODE_BURGELIJKE_STAAT integer not null,
  BS_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_KODE_BURGELIJK primary key (BS_KODE_BURGELIJKE_STAAT));

create table TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (
  FO_KODE_FUNCTIE varchar(10) not null,
  FO_OMSCHRIJVING varchar(60),
  FO_KODEFUNKTIENIVO integer,
  constraint PRM_TBL_CAO_FUNKTIE_OMSCHRIJVIN primary key (FO_KODE_FUNCTIE));

create table TBL_ALGEMEEN_KODE_TITEL (
  AKT_ID integer not null,
  TITEL_ID varchar(20),
  OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_KODE_TITEL primary key (AKT_ID));

create table TBL_ALG_ADRES (
  AD_NUMMER integer not null,
  AD_NAAM varchar(60),
  constraint PRM_TBL_ALG_ADRES primary key (AD_NUMMER));

create table TBL_ALGEMEEN_ARBEIDSVERHOUDING (
  AA_ID integer not null,
  AA_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_ARBEIDSVERHOUD primary key (AA_ID));

create table TBL_CAO_LOONGROEPEN (
  LC_KODE_LOONGROEP integer not null,
  LC_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_CAO_LOONGROEPEN primary key (LC_KODE_LOONGROEP));

create table TBL_WERKNEMER_SOORT_LONER (
  SL_KODE_SOORT_LONER integer not null,
  SL_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_WERKNEMER_SOORT_LONER primary key (SL_KODE_SOORT_LONER));

/* ---- Income taxes bound to organisation units (TBL_ORGUNIT_UNITS above):
 * such a tax applies only to the employees a row filter of RF_RD_ID 13 ties
 * to one of its units. */

create table TBL_INCOME_TAX_ORGUNIT (
  ITO_ID integer not null,
  ITO_TAX_ID integer,
  ITO_ORGUNIT_ID integer,
  constraint PRM_TBL_INCOME_TAX_ORGUNIT primary key (ITO_ID));

/* ---- French payroll: the calculation state of the periods (PI_BEREKEND
 * "T"/"F") and the leaving records of a wage run with the bank to pay to. */

create table TBL_BEREKENING_PERIODE_INDELING (
  PI_PERIODENUMMER integer not null,
  PI_BEREKEND char(1),
  constraint PRM_TBL_BEREKENING_PERIODE_INDE primary key (PI_PERIODENUMMER));

create table TBL_LOONRUN_DATUM_UIT_DIENST (
  REL_ID integer not null,
  PERIODE integer not null,
  LDU_BANK_ID integer,
  constraint PRM_TBL_LOONRUN_DATUM_UIT_DIENS primary key (REL_ID, PERIODE));

-- Per-period readers: the employee's extra wage data, French options,
-- illness cases, labour contracts, leave and settlements. WE_FULLPARTIME is 1
-- for a full-time employee, WE_DEPARTEMENT the French departement's number,
-- ATE_WORKORDER_FULLTIMER a contract's calculation type.
alter table TBL_WERKNEMER_LOONTECHNISCH
  add WE_WERKNEMERNUMMER integer,
  add WE_LANGWERKELOOS_STARTDATUM date,
  add WE_LANGDURIGWERKELOOS char(1),
  add WE_KODE_FUNCTIE integer,
  add WE_TYPE_SPAARREGELING integer,
  add WE_STANDAARD_UREN double precision,
  add WE_SYE_PROJECT integer,
  add WE_SYE_CONTRACT integer,
  add WE_FULLPARTIME integer,
  add WE_DEPARTEMENT integer,
  add WE_OVERGANG_PREMIEVRIJSTELLING char(1),
  add WE_FULLTIME_YEAR_SALARY double precision,
  add WE_FIRST_HOURWAGE_YEAR double precision,
  add WE_SUB_LAGELONEN char(1),
  add WE_ADMINISTRATIVE char(1),
  add WE_ILLNESS_PAY char(1),
  add WE_SUPPLEMENT_TRANSPORT char(1),
  add WE_PRECARITE char(1),
  add WE_ZONEFRANCHE char(1),
  add WE_SUPPLEMENTAIR char(1),
  add WE_CONGES char(1),
  add WE_BOCAL char(1),
  add WE_TCP_FOR_HOLIDAY_CALC char(1),
  add WE_TCP_MOIS integer,
  add WE_INDEMNITE_JOURNALIERE char(1),
  add WE_SUBROGATION_SALAIRE char(1),
  add WE_PRIME_DE_VACANCE char(1),
  add WE_PRIMEV_PAY_AT_VACATION char(1),
  add WE_PRIME13EMEMOIS char(1),
  add WE_PRIME13EMEMOIS_METHOD_CALCUL char(1),
  add WE_CAISSE_DE_CONGE char(1);
alter table TBL_LOONRUN_DATUM_UIT_DIENST add DATUM_UIT_DIENST date;
create table TBL_WERKNEMER_LEVENSLOOP (
  WL_REL_ID integer not null,
  WL_PERIODE_1 double precision, WL_PERIODE_2 double precision, WL_PERIODE_3 double precision,
  WL_PERIODE_4 double precision, WL_PERIODE_5 double precision, WL_PERIODE_6 double precision,
  WL_PERIODE_7 double precision, WL_PERIODE_8 double precision, WL_PERIODE_9 double precision,
  WL_PERIODE_10 double precision, WL_PERIODE_11 double precision, WL_PERIODE_12 double precision,
  WL_PERIODE_13 double precision,
  constraint PRM_TBL_WERKNEMER_LEVENSLOOP primary key (WL_REL_ID));
create table TBL_LOONRUN_OMSCHRIJVING (
  LNO_REL_ID integer not null,
  LNO_PERIODE integer not null,
  LNO_REGEL1 varchar(100),
  LNO_REGEL2 varchar(100),
  constraint PRM_TBL_LOONRUN_OMSCHRIJVING primary key (LNO_REL_ID, LNO_PERIODE));
create table TBL_ZIEKTEGEVAL (
  ZG_ID integer not null,
  ZG_REL_ID integer,
  ZG_DATUM_VAN date,
  ZG_DATUM_TOT date,
  constraint PRM_TBL_ZIEKTEGEVAL primary key (ZG_ID));
create table TBL_ARBEIDSOVEREENKOMST_TYPE (
  ATE_ID integer not null,
  ATE_UNDETERMINED_TIME char(1),
  constraint PRM_TBL_ARBEIDSOVEREENKOMST_TYP primary key (ATE_ID));
create table TBL_ARBEIDSOVEREENKOMST (
  AOT_ID integer not null,
  AOT_REL_ID integer,
  AOT_ATE_ID integer,
  AOT_KIND_ID integer,
  AOT_DATUM_START date,
  AOT_DATUM_STOP date,
  ATE_WORKORDER_FULLTIMER integer,
  constraint PRM_TBL_ARBEIDSOVEREENKOMST primary key (AOT_ID));
create table TBL_VERLOFREGISTRATIE (
  VRE_ID integer not null,
  VRE_REL_ID integer,
  VRE_STARTDATUM date,
  VRE_EINDDATUM date,
  VRE_STARTTIJD date,
  VRE_EINDTIJD date,
  VRE_TYPE integer,
  VRE_STATUS integer,
  VRE_PATROON integer,
  constraint PRM_TBL_VERLOFREGISTRATIE primary key (VRE_ID));
create table TBL_LOONRUN_WB_AFREKENEN (
  LWA_ID integer not null,
  LWA_REL_ID integer,
  LWA_PERIODENUMMER integer,
  LWA_ALLES_AFREKENEN char(1),
  constraint PRM_TBL_LOONRUN_WB_AFREKENEN primary key (LWA_ID));
create table TBL_LOONRUN_VT_AFREKENEN (
  LVA_ID integer not null,
  LVA_REL_ID integer,
  LVA_PERIODENUMMER integer,
  LVA_ALLES_AFREKENEN char(1),
  LVA_AF_TE_REKENEN_VT double precision,
  constraint PRM_TBL_LOONRUN_VT_AFREKENEN primary key (LVA_ID));
create table TBL_LOONRUN_VS_AFREKENEN (
  REL_ID integer not null,
  PERIODENUMMER integer not null,
  VS_ALLES_AFREKENEN char(1),
  AANTAL_VS_AFREKENEN double precision,
  constraint PRM_TBL_LOONRUN_VS_AFREKENEN primary key (REL_ID, PERIODENUMMER));

-- Per-period money items: loans, advances, company cars, waged allowances.
create table TBL_LOONRUN_LENING (
  WL_ID integer not null,
  WL_REL_ID integer,
  WL_PERIODE integer,
  WL_LENING_BEDRAG double precision,
  WL_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_LOONRUN_LENING primary key (WL_ID));
create table TBL_LOONRUN_VOORSCHOT (
  WL_ID integer not null,
  WL_REL_ID integer,
  WL_PERIODE integer,
  WL_BEDRAG double precision,
  WL_OMSCHRIJVING varchar(60),
  WL_LOONRONDE_NAAR_VOORSCHOT char(1),
  constraint PRM_TBL_LOONRUN_VOORSCHOT primary key (WL_ID));
create table TBL_CARS (
  CAR_ID integer not null,
  CAR_BRAND integer,
  CAR_CATALOGUS_VALUE double precision,
  CAR_LICENSE_PLATE varchar(20),
  CAR_FISCALADD double precision,
  constraint PRM_TBL_CARS primary key (CAR_ID));
create table TBL_EMPLOYEE_CARS (
  EC_ID integer not null,
  EC_EMPLOYEE_ID integer,
  EC_CAR_ID integer,
  EC_FISCALE_BIJTELLING char(1),
  EC_PRIVATE_USE char(1),
  EC_LOWERBOUND date,
  EC_UPPERBOUND date,
  constraint PRM_TBL_EMPLOYEE_CARS primary key (EC_ID));
create table TBL_BAO_VERGOEDINGEN (
  VG_KODE_VERGOEDING integer not null,
  VG_OMSCHRIJVING varchar(60),
  VG_IS_VERGOEDING_OF_INHOUDING integer,
  VG_KODE_BEREKENING integer,
  VG_KODE_VERMENIGVULDIG integer,
  constraint PRM_TBL_BAO_VERGOEDINGEN primary key (VG_KODE_VERGOEDING));
create table TBL_HULP_VERGOEDINGEN (
  ID integer not null,
  PV_REL_ID integer,
  PV_PERIODENUMMER integer,
  PV_KODE_VERGOEDING integer,
  PV_BEDRAG double precision,
  PV_BANKKODE integer,
  PV_BANKREKENINGNUMMER varchar(34),
  PV_OVERBOEKSTR varchar(60),
  PV_NAAM varchar(60),
  PV_WOONPLAATS varchar(60),
  PV_AANTAL_SV_DAGEN integer,
  constraint PRM_TBL_HULP_VERGOEDINGEN primary key (ID));
create table TBL_LOONRUN_COR_VERGOEDINGEN (
  CV_ID integer not null,
  CV_REL_ID integer,
  CV_KODE_VERGOEDING integer,
  CV_BEDRAG double precision,
  CV_CHARGED_TO_PROJECT char(1),
  CV_PROJECT integer,
  CV_TRANSFER_TO_ACCOUNT char(1),
  CV_PERIODENUMMER integer,
  CV_UNITY integer,
  CV_AMOUNT double precision,
  CV_CORRECTIEPERIODE integer,
  constraint PRM_TBL_LOONRUN_COR_VERGOEDINGE primary key (CV_ID));

/* ---- Wage-calculation definitions and employee settings: the allowance
 * code tables with their fiscal types, the employer's calculation settings,
 * wage calculations with their trees, stored calculations, wage periods, and
 * the employee's tax options, hour/illness/vacation-free-time settings, their
 * hour kinds (TSH_SETTING_TYPE 1 illness, 0 vacation free time), supplements
 * (code 2 experience years, -1 jubilee) and vacation-free-time rules. */

alter table TBL_BAO_VERGOEDINGEN
  add VG_BEL_TYPE_VERGOEDING integer,
  add VG_BUILD_VACATION char(1),
  add VG_BUILD_ENDYEAR char(1);
create table TBL_BELASTING_TYPE_VERGOEDING (
  BTV_ID integer not null,
  BTV_CODE varchar(10),
  constraint PRM_TBL_BELASTING_TYPE_VERGOEDI primary key (BTV_ID));
create table TBL_WERKGEVER_BEREKENING (
  WG_ID integer not null,
  WG_ONKOSTEN_MAXSVDAGEN char(1),
  constraint PRM_TBL_WERKGEVER_BEREKENING primary key (WG_ID));
create table TBL_BEREKENING_KODE_VERM_VERG (
  KG_KODE_VERMENIGVULDIGING integer not null,
  KG_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_KODE_VERM_VE primary key (KG_KODE_VERMENIGVULDIGING));
create table TBL_BEREKENING_KODE_VERG (
  KV_KODE_BEREKENING_VER integer not null,
  KV_NAME varchar(30),
  KV_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_KODE_VERG primary key (KV_KODE_BEREKENING_VER));
alter table TBL_WAGECALCULATION
  add WAGE_ID integer,
  add WAGE_REPORTDATA blob sub_type 0,
  add WAGE_PAYMENTDATA blob sub_type 0,
  add WAGE_SETTINGS blob sub_type 0,
  add WAGE_INITIALPERIOD blob sub_type 0;
create table TBL_STORED_WAGE_CALCULATION (
  SWC_ID integer not null,
  SWC_WAGE_PERIOD integer,
  SWC_STORED_CALCULATION integer,
  SWC_DESCRIPTION varchar(100),
  SWC_CALCULATION blob sub_type 0,
  SWC_JOURNALDATA blob sub_type 0,
  SWC_REPORTDATA blob sub_type 0,
  SWC_SETTINGS blob sub_type 0,
  constraint PRM_TBL_STORED_WAGE_CALCULATION primary key (SWC_ID));
create table TBL_WAGE_PERIODS (
  WP_ID integer not null,
  WP_NR integer,
  WP_DESCRIPTION varchar(60),
  WP_LOWER_BOUND date,
  WP_UPPER_BOUND date,
  WP_DECLARATION_LOWER date,
  WP_DECLARATION_UPPER date,
  WP_ATTRIBUTES blob sub_type 0,
  WP_PAYDATE date,
  WP_FISCAL_WAGE_PREV_YEAR integer,
  constraint PRM_TBL_WAGE_PERIODS primary key (WP_ID));
alter table TBL_WERKNEMER_LOONTECHNISCH
  add WE_OPTIONS blob sub_type 0,
  add WE_OVERUREN100_BASISUURLOON char(1),
  add WE_OVERURENTOESLAG_BASISUURLOON char(1),
  add WE_TOESLAGTOESLAG_BASISUURLOON char(1),
  add WE_AAW_WAO char(1),
  add WE_ARBEIDSONGESCHIKT char(1),
  add WE_ORGAANDONOR char(1),
  add WE_WACHTDAGEN_INHOUDEN char(1),
  add WN_ZIEK_3E_DAG_100PROC char(1),
  add WE_SUPPLEMENT_SERVICE_YEARS integer,
  add WE_OPROEPKRACHT_ZIEKGELD char(1),
  add WE_ZWANGER_TOCH_BETALEN char(1),
  add WE_ZIEKENGELD_PERCENTAGE double precision,
  add WE_KODE_ZIEKENGELD_WERKNEMER integer,
  add WE_INCAPACITATED_YEARS integer,
  add WE_INC_PERC_SERVICE_YEARS integer,
  add WE_QUALIFYING_DAYS integer,
  add WE_QUALIFYING_HOURS double precision,
  add WE_QUALIFYING_ILLNESS integer,
  add WE_QHOURS_SERVICE_YEARS integer,
  add WE_ALTIJD_OVER_NAAR_VS char(1),
  add WE_AANTAL_OVER_NAAR_VS double precision,
  add WE_AANTAL_TOESLAG_NAAR_VS double precision,
  add WE_ALTIJD_TOESLAG_NAAR_VS char(1),
  add WE_VS_OVER_OVERUREN char(1),
  add WE_VS_OVER_TOESLAGUREN char(1),
  add WE_VFT_OVER_EXTRA char(1),
  add WE_VFT_OVER_TRAVEL char(1),
  add WE_GEEN_VS char(1),
  add WE_VS_OVER_DIENSTJAREN char(1),
  add WE_BONUS_NAAR_VS char(1),
  add WE_PERC_VS_TOEPASSEN char(1),
  add WE_VS_OVER_LEEFTIJD char(1),
  add WE_GEM_AANTAL_WERKDAGEN_VS integer,
  add WE_VS_UREN_AFREKEN char(1),
  add WE_BASIS_DAGEN_VS_RECHT double precision,
  add WE_PERC_VS_OPBOUW double precision,
  add WE_OPBOUW_VS_BOVEN38 char(1),
  add WE_BUILD_VFT_ABOVE152 char(1),
  add WE_MAG_VS_NEGATIEF char(1),
  add WE_AANTAL_VS_NEGATIEF double precision;
create table TBL_TAX_SETTINGS_HOUR_KINDS (
  TSH_ID integer not null,
  TSH_SETTING integer,
  TSH_SETTING_TYPE integer,
  TSH_HOUR_KIND integer,
  TSH_CONVERSION_HOUR_KIND integer,
  constraint PRM_TBL_TAX_SETTINGS_HOUR_KINDS primary key (TSH_ID));
create table TBL_BAO_TOESLAGEN (
  TU_KODE_TOESLAG integer not null,
  TU_SURCHARGE_TYPE integer,
  TU_VALUE double precision,
  TU_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BAO_TOESLAGEN primary key (TU_KODE_TOESLAG));
create table TBL_WERKNEMER_TOESLAGEN (
  ID integer not null,
  WT_REL_ID integer,
  WT_KODE_TOESLAG integer,
  WT_APPLY_TO_FUNCTION char(1),
  WT_EMPLOYEE_FUNCTION integer,
  WT_APPLY_TO_PROJECT char(1),
  WT_PROJECT integer,
  WT_VALUE double precision,
  constraint PRM_TBL_WERKNEMER_TOESLAGEN primary key (ID));
/* The collective agreement's supplement amounts: by wage group and years of
 * experience in the function (TBL_CAO_TOESLAG_FUNKTIEJAREN, rows up to 11
 * years), and the old-service amounts by wage group and years in the branch
 * before 1 March 1999 (TBL_CAO_TOESLAG_OUDE_TOESLAG, rows up to 15 years).
 * A row holds from DATE_FROM; its DATE_TO 12/30/1899 (the undefined date)
 * leaves it open, as does a null DATE_TO of an old-service row. */
create table TBL_CAO_TOESLAG_FUNKTIEJAREN (
  FT_ID integer not null,
  FT_LOONGROEP integer,
  FT_AANTAL_FUNCTIEJAREN integer,
  FT_BEDRAG double precision,
  DATE_FROM date,
  DATE_TO date default '12/30/1899' not null,
  constraint PRM_TBL_CAO_TOESLAG_FUNKTIEJAR primary key (FT_ID));
create table TBL_CAO_TOESLAG_OUDE_TOESLAG (
  OT_ID integer not null,
  OT_LOONGROEP integer,
  OT_DIENSTJAREN integer,
  OT_BEDRAG double precision,
  DATE_FROM date,
  DATE_TO date,
  constraint PRM_TBL_CAO_TOESLAG_OUDE_TOESL primary key (OT_ID));
/* ---- Allowances and correction hours of a wage period.
 * TBL_WERKNEMER_VERGOEDINGEN holds an employee's fixed allowances (paid every
 * period), TBL_LOONRUN_VERGOEDINGEN the allowances entered for one period
 * (PV_PERIODENUMMER: the period's id). TBL_WAGE_HOURS holds the hours worked
 * (WH_DAYS: the days they count for) of a kind of TBL_HOUR_KIND
 * (HK_PRODUCTIVE 1: productive work). TBL_LOONRUN_CORRECTIE_UREN holds hours
 * corrected afterwards (CU_PLUSMIN "F" added, "T" subtracted), charged into
 * the period CU_CORRECTIEPERIODE. */
create table TBL_WERKNEMER_VERGOEDINGEN (
  ID integer not null,
  WV_REL_ID integer,
  WV_KODE_VERGOEDING integer,
  WV_BEDRAG double precision,
  WV_CHARGED_TO_PROJECT char(1),
  WV_PROJECT integer,
  WV_TRANSFER_TO_ACCOUNT char(1),
  WV_UNITY integer,
  WV_AMOUNT double precision,
  WV_AANT_SV_DAGEN integer,
  constraint PRM_TBL_WERKNEMER_VERGOEDINGEN primary key (ID));
create table TBL_LOONRUN_VERGOEDINGEN (
  PV_ID integer not null,
  PV_REL_ID integer,
  PV_KODE_VERGOEDING integer,
  PV_PERIODENUMMER integer,
  PV_BEDRAG double precision,
  PV_CHARGED_TO_PROJECT char(1),
  PV_PROJECT integer,
  PV_TRANSFER_TO_ACCOUNT char(1),
  PV_UNITY integer,
  PV_AMOUNT double precision,
  PV_AANT_SV_DAGEN integer,
  constraint PRM_TBL_LOONRUN_VERGOEDINGEN primary key (PV_ID));
create table TBL_HOUR_KIND (
  HK_ID integer not null,
  HK_PRODUCTIVE integer,
  constraint PRM_TBL_HOUR_KIND primary key (HK_ID));
create table TBL_WAGE_HOURS (
  WH_ID integer not null,
  WH_EMPLOYEE integer,
  WH_PERIOD integer,
  WH_PROJECT integer,
  WH_KIND integer,
  WH_LOWER_BOUND date,
  WH_DAYS double precision,
  WH_UPPER_BOUND date,
  constraint PRM_TBL_WAGE_HOURS primary key (WH_ID));
create table TBL_LOONRUN_CORRECTIE_UREN (
  CU_ID integer not null,
  CU_REL_ID integer,
  CU_TYPE_WERK integer,
  CU_DATUM date,
  CU_AANTALUUR double precision,
  CU_FUNCTIE integer,
  CU_GEBOUW integer,
  CU_CON_ID integer,
  CU_KODE_SOORT_WERK integer,
  CU_WF_ID integer,
  CU_PERCENTAGE_UREN double precision,
  CU_PERIODENUMMER integer,
  CU_CORRECTIEPERIODE integer,
  CU_DAGEN_SV double precision,
  CU_PLUSMIN char(1),
  CU_UURLOON double precision,
  CU_TOESLAG_UURLOON double precision,
  constraint PRM_TBL_LOONRUN_CORRECTIE_UREN primary key (CU_ID));

/* The days on which an employee worked productively on a project in a
 * period: hour records (WH_LOWER_BOUND .. WH_UPPER_BOUND) of the period and
 * its neighbours are joined into blocks while one starts within 5 minutes of
 * the block's end; a productive block that began in the period counts once
 * for its first day. 0 when an input is null. */
set term ^ ;
create procedure SP_DAYS_PROJECT (EMPLOYEE integer, PERIOD integer, PROJECT integer)
returns (RESULT integer)
as
declare variable LOWER_BOUND date;
declare variable UPPER_BOUND date;
declare variable PRODUCTIVE integer;
declare variable RECORD_PERIOD integer;
declare variable BLOCK_START date;
declare variable BLOCK_END date;
declare variable BLOCK_PERIOD integer;
declare variable BLOCK_PRODUCTIVE integer;
declare variable BLOCK_DAY integer;
declare variable LAST_DAY integer;
begin
  RESULT = 0;
  if (EMPLOYEE is null or PERIOD is null or PROJECT is null) then
  begin
    suspend;
    exit;
  end
  BLOCK_START = '01/01/1900';
  BLOCK_END = '01/01/1900';
  BLOCK_PERIOD = null;
  BLOCK_PRODUCTIVE = 0;
  LAST_DAY = 19000101;
  for select wh.WH_LOWER_BOUND, coalesce(wh.WH_UPPER_BOUND, wh.WH_LOWER_BOUND), coalesce(hk.HK_PRODUCTIVE, 0), wh.WH_PERIOD
      from TBL_WAGE_HOURS wh inner join TBL_HOUR_KIND hk on wh.WH_KIND = hk.HK_ID
      where wh.WH_EMPLOYEE = :EMPLOYEE and wh.WH_PROJECT = :PROJECT
        and wh.WH_PERIOD between :PERIOD - 1 and :PERIOD + 1
      order by wh.WH_LOWER_BOUND
      into :LOWER_BOUND, :UPPER_BOUND, :PRODUCTIVE, :RECORD_PERIOD
  do
  begin
    if (LOWER_BOUND <= BLOCK_END + 5.0 / 1440) then
    begin
      BLOCK_PRODUCTIVE = BLOCK_PRODUCTIVE + PRODUCTIVE;
      if (UPPER_BOUND > BLOCK_END) then
        BLOCK_END = UPPER_BOUND;
    end
    else
    begin
      BLOCK_DAY = extract(year from BLOCK_START) * 10000 + extract(month from BLOCK_START) * 100 + extract(day from BLOCK_START);
      if (BLOCK_PERIOD = PERIOD and BLOCK_PRODUCTIVE > 0 and BLOCK_DAY <> LAST_DAY) then
      begin
        RESULT = RESULT + 1;
        LAST_DAY = BLOCK_DAY;
      end
      BLOCK_START = LOWER_BOUND;
      BLOCK_END = UPPER_BOUND;
      BLOCK_PERIOD = RECORD_PERIOD;
      BLOCK_PRODUCTIVE = PRODUCTIVE;
    end
  end
  BLOCK_DAY = extract(year from BLOCK_START) * 10000 + extract(month from BLOCK_START) * 100 + extract(day from BLOCK_START);
  if (BLOCK_PERIOD = PERIOD and BLOCK_PRODUCTIVE > 0 and BLOCK_DAY <> LAST_DAY) then
    RESULT = RESULT + 1;
  suspend;
end^
set term ; ^
/* ---- Reservations, net components and hour wages.
 * A wage calculation's ledger headings (TT_WAGE_CALC_JOURNAL: calculation
 * WCJ_CALC, heading WGJ_JOURNAL; an employee's calculation is
 * WE_WAGE_CALCULATION) that are reservations (KGJ_VERDEEL1 6: vacation free
 * time, 9: save as you earn; KGJ_COSTCREDIT the accrual's type); the stored
 * reservations and their accruals; an employee's supplements per period and
 * function (TBL_HULP_TOESLAGEN, WT_FUNCTIE -1: every function) with their
 * descriptions (TBL_BAO_TOESLAGEN); the projects (VW_PROJECTEN: number
 * CN_MORE_ID, name CN_LASTNAME; the number again as REL_ID, which hours and
 * supplements name a project by, and the name as CN_SEARCHNAME). */

alter table TBL_KOP_GROOTBOEK_JOURNAAL add KGJ_COSTCREDIT integer;
alter table TBL_WERKNEMER_LOONTECHNISCH add WE_WAGE_CALCULATION integer;

create table TT_WAGE_CALC_JOURNAL (
  WCJ_CALC integer not null,
  WGJ_JOURNAL integer not null,
  constraint PRM_TT_WAGE_CALC_JOURNAL primary key (WCJ_CALC, WGJ_JOURNAL));

create table TBL_VFT_RESERVATIONS (
  VFTR_ID integer not null,
  VFTR_EMPLOYEE integer,
  VFTR_NAME varchar(60),
  constraint PRM_TBL_VFT_RESERVATIONS primary key (VFTR_ID));

create table TBL_VFT_RESERVATION_ACCRUE (
  VFTRA_ID integer not null,
  VFTRA_RESERVATION_ID integer,
  VFTRA_PERIOD integer,
  VFTRA_VALUE double precision,
  VFTRA_ACCRUE_TYPE integer,
  constraint PRM_TBL_VFT_RESERVATION_ACCRUE primary key (VFTRA_ID));

create table TBL_HULP_TOESLAGEN (
  ID integer not null,
  WT_REL_ID integer,
  WT_PERIODENUMMER integer,
  WT_FUNCTIE integer,
  WT_KODE_TOESLAG integer,
  WT_BEDRAG double precision,
  WT_GEBOUWNUMMER integer,
  constraint PRM_TBL_HULP_TOESLAGEN primary key (ID));

create table TBL_PROJECTEN (
  PR_NUMMER integer not null,
  PR_NAAM varchar(100),
  constraint PRM_TBL_PROJECTEN primary key (PR_NUMMER));

create view VW_PROJECTEN (CN_MORE_ID, CN_LASTNAME, REL_ID, CN_SEARCHNAME) as
  select PR_NUMMER, PR_NAAM, PR_NUMMER, PR_NAAM from TBL_PROJECTEN;

/* ---- Hours, allowances and leave of the wage engine.
 * Hour kinds carry a name (which the hour processor reads), a description
 * and a colour (a colour number; new keys from GN_HOUR_KIND).
 * WG_VFT_FR_TYPE "T": the employer counts leave the French way (a Friday
 * also counts the Saturday after it); the first row by WG_ID holds it.
 * TBL_UREN holds the days an employee (UH_WNM: the employee number,
 * WE_WERKNEMERNUMMER) has hours on (UH_DATUM); TBL_ALGEMEEN_BIJZONDERE_DAGEN
 * the general special days (public holidays). */

alter table TBL_HOUR_KIND
  add HK_NAME varchar(60),
  add HK_DESCRIPTION varchar(100),
  add HK_COLOR integer;
create generator GN_HOUR_KIND;
alter table TBL_WERKGEVER_BEREKENING add WG_VFT_FR_TYPE char(1);

create table TBL_UREN (
  UH_ID integer not null,
  UH_WNM integer,
  UH_DATUM date,
  UH_AANTAL double precision,
  constraint PRM_TBL_UREN primary key (UH_ID));

create table TBL_ALGEMEEN_BIJZONDERE_DAGEN (
  BD_ID integer not null,
  BD_DATUM date,
  BD_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_BIJZONDERE_DAG primary key (BD_ID));

/* ---- What the employee's period data reads besides the per-period readers.
 * WE_REG_STUD_SCHOL_TOEPASSEN, WE_BEL_TABEL_AUTO and WE_BEL_TABEL_ID: the
 * student/pupil rule and the tax table of the payroll settings, which decide
 * whether the wage calculation gets quarter-to-date figures.
 * FC_WERKNEMERNUMMER: the employee number on a function; TU_BEDRAG_OF_PERC:
 * "T" when a supplement's value is a percentage of the hour wage, else an
 * amount. TBL_NET_ENDYEAR holds an employee's maximum net end-of-year
 * allowance; TBL_CARTE_ORANGE the Carte Orange tariffs of a period
 * (CO_YESNO "T" with a ticket); TBL_ARBEIDSCONTRACT_PRECARITE the
 * precariousness provisions of fixed-term contracts of a period (AP_KIND 1
 * provision, 2 paid; AP_ORIGIN_ID 1 hours, 2 amount). */
alter table TBL_WERKNEMER_LOONTECHNISCH
  add WE_REG_STUD_SCHOL_TOEPASSEN char(1),
  add WE_BEL_TABEL_AUTO char(1),
  add WE_BEL_TABEL_ID integer;
alter table TBL_WERKNEMER_FUNCTIES add FC_WERKNEMERNUMMER integer;
alter table TBL_BAO_TOESLAGEN add TU_BEDRAG_OF_PERC char(1);

create table TBL_NET_ENDYEAR (
  NE_ID integer not null,
  NE_EMPLOYEE_ID integer,
  NE_AMOUNT numeric(15,4),
  constraint PRM_TBL_NET_ENDYEAR primary key (NE_ID));

create table TBL_CARTE_ORANGE (
  CO_ID integer not null,
  CO_REL_ID integer,
  CO_PERIOD integer,
  CO_YESNO char(1),
  CO_TARIFF numeric(15,4),
  constraint PRM_TBL_CARTE_ORANGE primary key (CO_ID));

create table TBL_ARBEIDSCONTRACT_PRECARITE (
  AP_ID integer not null,
  AP_REL_ID integer,
  AP_PERIOD integer,
  AP_ORIGIN_ID integer,
  AP_KIND integer,
  AP_AMOUNT numeric(15,4),
  AP_HOURS numeric(15,2),
  constraint PRM_TBL_ARBEIDSCONTRACT_PRECAR primary key (AP_ID));

/* ---- The code tables of the administration screens: calculation codes,
 * general codes (banks, health insurers, countries, nationalities, languages,
 * special days, allowances, surcharges), buildings with their schedules and
 * the collective labour agreement. Booleans are "T"/"F"; country, nationality
 * and language codes are texts. The employee and employer columns below hold
 * the codes whose use keeps a code from being deleted. */

alter table TBL_BEREKENING_PERIODE_INDELING
  add PI_OMSCHRIJVING varchar(60),
  add PI_DATUM_BEGIN_PERIODE date,
  add PI_DATUM_EINDE_PERIODE date,
  add PI_B_WEEK_1 integer, add PI_B_WEEK_2 integer, add PI_B_WEEK_3 integer, add PI_B_WEEK_4 integer,
  add PI_E_WEEK_1 integer, add PI_E_WEEK_2 integer, add PI_E_WEEK_3 integer, add PI_E_WEEK_4 integer,
  add PI_VAKANTIE_RONDE integer,
  add PI_AANT_SV_DAGEN integer,
  add PI_BONUS_RONDE integer,
  add PI_ALLE_WERKNEMERS char(1),
  add PI_VAKANTIE_AFREKEN char(1),
  add PI_EINDEJAARSUITKERING char(1);
alter table TBL_WERKNEMER_DIVERSEN
  add WE_KODE_BANK integer,
  add WE_KODE_ZIEKENFONDS integer,
  add WE_LAND_HERKOMST varchar(3),
  add WE_GEBOORTEVADER varchar(3),
  add WE_GEBOORTEMOEDER varchar(3),
  add WE_NATIONALITEIT varchar(3),
  add WE_TAALCODE varchar(3);
alter table TBL_WERKGEVER_NAW
  add WG_KODE_BANK integer,
  add WG_KODE_BANK2 integer,
  add WG_KODE_BANKG integer;
alter table TBL_WERKGEVER_BEREKENING add DISPLAY_NAAM char(1);
alter table TBL_BAO_TOESLAGEN
  add TU_PERCENTAGE double precision,
  add TU_BEDRAGE double precision;
alter table TBL_BAO_VERGOEDINGEN add VG_DRUKT_OP_GEBOUWEN char(1);
alter table TBL_ALGEMEEN_BIJZONDERE_DAGEN
  add BD_KODE_LAND varchar(3),
  add BD_NATIONALE_FEESTDAG char(1);
alter table TBL_CAO_FUNKTIE_OMSCHRIJVINGEN
  add FO_DETAM varchar(10),
  add LEIDINGGEVEND char(1);
alter table TBL_ALG_ADRES add AD_SOORT_CONTRACT integer;
alter table TBL_BEREKENING_PREMIES_TEMPLATE add BPT_STANDAARD char(1);

create table TBL_BEREKENING_KODE_CAO (
  KC_KODE_CAO integer not null,
  KC_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_KODE_CAO primary key (KC_KODE_CAO));
create table TBL_BEREKENING_KODE_RISICO_ZIEK (
  RZ_KODE_RISICO integer not null,
  RZ_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_KODE_RISICO primary key (RZ_KODE_RISICO));
create table TBL_BEREKENING_KODE_TABEL (
  KT_KODE_TABEL integer not null,
  KT_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_KODE_TABEL primary key (KT_KODE_TABEL));
create table TBL_BEREKENING_KODE_TABEL_KLEUR (
  TK_KODE_KLEUR integer not null,
  TK_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_KODE_KLEUR primary key (TK_KODE_KLEUR));
create table TBL_BEREKENING_PERIODE_OMSCHR (
  PO_KODE integer not null,
  PO_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_PERIODE_OMS primary key (PO_KODE));
create table TBL_BEREKENING_SOCIALE_VERZEK (
  SV_KODE integer not null,
  SV_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BEREKENING_SOCIALE_VER primary key (SV_KODE));
create table TBL_FINANCE_PREMIE_DESC (
  FD_ID integer not null,
  FD_AFDRACHTINSTANTIE_ID integer,
  FD_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_FINANCE_PREMIE_DESC primary key (FD_ID));

create table TBL_ALGEMEEN_GESLACHT (
  GS_KODE integer not null,
  GS_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_GESLACHT primary key (GS_KODE));
create table TBL_ALGEMEEN_FUNKTIE_NIVO (
  FN_KODE integer not null,
  FN_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_FUNKTIE_NIVO primary key (FN_KODE));
create table TBL_ALGEMEEN_KODE_ZIEKENFONDS (
  ZF_KODE_ZIEKENFONDS integer not null,
  ZF_NAAM varchar(60),
  constraint PRM_TBL_ALGEMEEN_KODE_ZIEKENFO primary key (ZF_KODE_ZIEKENFONDS));
create table TBL_ALGEMEEN_KODE_AANHEF (
  AH_KODE integer not null,
  AH_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_KODE_AANHEF primary key (AH_KODE));
create table TBL_ALGEMEEN_SOORT_LOONSTROOK (
  SL_KODE integer not null,
  SL_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_SOORT_LOONSTR primary key (SL_KODE));
create table TBL_ALGEMEEN_KODE_LAND (
  LD_KODE_LAND varchar(3) not null,
  LD_LANDNAAM varchar(60),
  constraint PRM_TBL_ALGEMEEN_KODE_LAND primary key (LD_KODE_LAND));
create table TBL_BELASTING_TARIEFGROEPEN (
  TG_KODE integer not null,
  TG_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BELASTING_TARIEFGROEPE primary key (TG_KODE));
create table TBL_ALGEMEEN_KODE_REGISTRATIE (
  SR_KODE_SOORT_REGISTRATIE integer not null,
  SR_OMSCHRIJVING varchar(60),
  SR_OFFICEEL char(1),
  SR_TYPE integer,
  constraint PRM_TBL_ALGEMEEN_KODE_REGISTRA primary key (SR_KODE_SOORT_REGISTRATIE));
create table TBL_ALGEMEEN_KODE_TAAL (
  TA_TAALCODE varchar(3) not null,
  TA_TAALNAAM varchar(60),
  constraint PRM_TBL_ALGEMEEN_KODE_TAAL primary key (TA_TAALCODE));
create table TBL_ALGEMEEN_SOORT_WERK (
  KODE_SOORT_WERK integer not null,
  OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALGEMEEN_SOORT_WERK primary key (KODE_SOORT_WERK));
create table TBL_ALGEMEEN_DAGNAMEN (
  DN_DAGNUMMER integer not null,
  DN_DAGNAAM varchar(20),
  constraint PRM_TBL_ALGEMEEN_DAGNAMEN primary key (DN_DAGNUMMER));
create table TBL_ALGEMEEN_KODE_NATIONALITEIT (
  KN_KODE_NATIONALITEIT varchar(3) not null,
  KN_NATIONALITEITNAAM varchar(60),
  constraint PRM_TBL_ALGEMEEN_KODE_NATIONAL primary key (KN_KODE_NATIONALITEIT));
create table TBL_ALG_GROEPKODELOONSTROOK (
  GL_KODE integer not null,
  GL_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALG_GROEPKODELOONSTROO primary key (GL_KODE));
create table TBL_ALG_UITZENDBURO (
  UIT_NUMMER integer not null,
  UIT_NAAM varchar(60),
  UIT_COEF double precision,
  constraint PRM_TBL_ALG_UITZENDBURO primary key (UIT_NUMMER));
create table TBL_ALG_GROEPWERKZAAMHEDEN (
  AWG_NUMMER integer not null,
  AWG_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALG_GROEPWERKZAAMHEDEN primary key (AWG_NUMMER));
create table TBL_ALG_UITBETALENPER (
  UP_KODE integer not null,
  UP_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALG_UITBETALENPER primary key (UP_KODE));
create table TBL_ALG_OMSCHRPERIODE (
  OP_KODE integer not null,
  OP_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALG_OMSCHRPERIODE primary key (OP_KODE));
create table TBL_ALG_SOORT_ZIEKTE (
  ZK_NUMMER integer not null,
  ZK_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_ALG_SOORT_ZIEKTE primary key (ZK_NUMMER));
create table TBL_BAO_CORRECTIE (
  BC_KODE integer not null,
  BC_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_BAO_CORRECTIE primary key (BC_KODE));
create table TBL_BANK_NAMES (
  BNS_ID integer not null,
  BNS_NAME varchar(60),
  BNS_BIC varchar(11),
  constraint PRM_TBL_BANK_NAMES primary key (BNS_ID));

create table TBL_GEBOUW_NAW (
  GB_GEBOUWNUMMER integer not null,
  GB_NAAM varchar(60),
  GB_ADRES varchar(60),
  GB_HUISNUMMER varchar(10),
  GB_POSTCODE varchar(10),
  GB_PLAATS varchar(60),
  GB_GROEPKODE integer,
  GB_RAYONKODE integer,
  GB_DISTRICT integer,
  GB_MEMO blob sub_type 1,
  constraint PRM_TBL_GEBOUW_NAW primary key (GB_GEBOUWNUMMER));
create table TBL_GEBOUW (
  GEBOUWNUMMER integer not null,
  NAAM varchar(60),
  constraint PRM_TBL_GEBOUW primary key (GEBOUWNUMMER));
create table TBL_PROJECT_GROEPEN (
  PG_ID integer not null,
  PG_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_PROJECT_GROEPEN primary key (PG_ID));
create table TBL_RAYONS (
  RA_ID integer not null,
  RA_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_RAYONS primary key (RA_ID));
create table RAYONLEIDERS (
  RL_ID integer not null,
  RAYON_ID integer,
  RL_NAAM varchar(60),
  constraint PRM_RAYONLEIDERS primary key (RL_ID));
create table TBL_DISTRICTEN (
  DIS_ID integer not null,
  DIS_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_DISTRICTEN primary key (DIS_ID));
/* Schedules: an object number, three parameters and the schedule's data. */
create table ROOSTERGEBOUW (
  OBJ_NUM integer not null,
  PARM1 integer, PARM2 integer, PARM3 integer,
  DATA blob sub_type 0,
  constraint PRM_ROOSTERGEBOUW primary key (OBJ_NUM));
create table GEBOUWDATA (
  OBJ_NUM integer not null,
  PARM1 integer, PARM2 integer, PARM3 integer,
  DATA blob sub_type 0,
  constraint PRM_GEBOUWDATA primary key (OBJ_NUM));
create table ROOSTERTYD (
  OBJ_NUM integer not null,
  PARM1 integer, PARM2 integer, PARM3 integer,
  DATA blob sub_type 0,
  constraint PRM_ROOSTERTYD primary key (OBJ_NUM));

create table TBL_CAO_ALGEMEEN (
  CA_ID integer not null,
  CA_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_CAO_ALGEMEEN primary key (CA_ID));
create table TBL_CAO_UREN_TOESLAGUREN (
  TB_KODE integer not null,
  TB_DAGNUMMER integer,
  TB_KODE_TIJDSBLOK integer,
  TB_PERCENTAGE_VAN_HET_UURLOON double precision,
  TB_PERMANENT_OF_INCIDENTEEL integer,
  constraint PRM_TBL_CAO_UREN_TOESLAGUREN primary key (TB_KODE));
create table TBL_CAO_VS_SENIOREN (
  VS_LEEFTIJD integer not null,
  VS_DAGEN double precision,
  constraint PRM_TBL_CAO_VS_SENIOREN primary key (VS_LEEFTIJD));
create table TBL_CAO_VS_LEEFTIJD (
  VL_LEEFTIJD integer not null,
  VL_DAGEN double precision,
  constraint PRM_TBL_CAO_VS_LEEFTIJD primary key (VL_LEEFTIJD));
create table TBL_CAO_PERM_INC (
  PI_KODE integer not null,
  PI_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_CAO_PERM_INC primary key (PI_KODE));
/* Time blocks hold times of day (dialect 1 stores them as timestamps). */
create table TBL_CAO_TIJDSBLOKKEN (
  TS_KODE_TIJDSBLOK integer not null,
  TS_BEGIN_TIJDSBLOK date,
  TS_EINDE_TIJDSBLOK date,
  TS_OMSCHRIJVING varchar(60),
  constraint PRM_TBL_CAO_TIJDSBLOKKEN primary key (TS_KODE_TIJDSBLOK));
create table TBL_CAO_TOESLAG_DIENSTJAREN (
  TD_JAREN integer not null,
  TD_PERCENTAGE double precision,
  constraint PRM_TBL_CAO_TOESLAG_DIENSTJARE primary key (TD_JAREN));
create table TBL_CAO_TOESLAG_JUBILEA (
  TJ_JAREN integer not null,
  TJ_BEDRAG double precision,
  constraint PRM_TBL_CAO_TOESLAG_JUBILEA primary key (TJ_JAREN));
create table TBL_CAO_UREN_OVERUREN (
  OP_KODE_OVERUREN integer not null,
  OP_OMSCHRIJVING varchar(60),
  OP_PERCENTAGE double precision,
  constraint PRM_TBL_CAO_UREN_OVERUREN primary key (OP_KODE_OVERUREN));
create table TBL_CAO_UURLONEN (
  UU_LEEFTIJD integer not null,
  UU_LOONGROEP integer not null,
  UU_BEDRAG double precision,
  constraint PRM_TBL_CAO_UURLONEN primary key (UU_LEEFTIJD, UU_LOONGROEP));
create table TBL_CAO_VS_DIENSTJAREN (
  VD_JAREN integer not null,
  VD_DAGEN double precision,
  constraint PRM_TBL_CAO_VS_DIENSTJAREN primary key (VD_JAREN));
create table TBL_CAO_TIJDSPERIODE (
  CAO_ID integer not null,
  DATE_FROM date,
  DATE_TO date,
  constraint PRM_TBL_CAO_TIJDSPERIODE primary key (CAO_ID));
create table TBL_STRING_DESCRIPTIONS (
  DS_ID integer not null,
  DS_GROUP varchar(10),
  DS_VALUE varchar(20),
  DS_DESCRIPTION varchar(255),
  constraint PRM_TBL_STRING_DESCRIPTIONS primary key (DS_ID));
/* ---- Stored form scripts: SCC_NAME names the form set (the edit options),
 * SCC_FUNCTIONNAME the script's function, SCC_SCRIPT its text. */

create table TBL_SCRIPTING (
  SCC_ID integer not null,
  SCC_NAME varchar(100),
  SCC_FUNCTIONNAME varchar(100),
  SCC_SCRIPT blob sub_type 1,
  constraint PK_TBL_SCRIPTING primary key (SCC_ID));

/* ---- French payslip and attestation data.
 * TBL_COTISATION keeps the contribution summary of a period per institution,
 * code, rubric and rates (COT_ID from GN_COTISATION); COT_ANNEE is the fixed
 * number 2006 that stored rows and the summary's grouping rely on.
 * TBL_COMMUNICATIE/TBL_COMM_RELATIE give a relation its numbers (COM_KIND_ID
 * 50: the institution's registration number). TBL_FR_PREAVIS holds the notice
 * of a leaving employee, TBL_OTHER_PRIMES the thirteenth month and other
 * premiums, TBL_SALARY_COMPONENTS the salaries per period. An illness case
 * (TBL_ZIEKTEGEVAL) has its kind (TBL_ZIEKTEGEVAL_FR, ZGF_KIND 0 illness, the
 * default, 1 pregnancy, 2 paternity, 3 accident), its attestation details
 * (TBL_FR_ILL_DETAILS), the salaries
 * of the reference months (TBL_ILL_FINANCIAL_DETAILS) and regularisations
 * (TBL_ILL_REGULARISATION). */

create generator GN_COTISATION;

create table TBL_COTISATION (
  COT_ID integer not null,
  COT_ORG integer,
  COT_ORGDESCRIPTION varchar(150),
  COT_CODETYPES varchar(10),
  COT_TAUX1000 integer,
  COT_PATTAUX1000 integer,
  COT_DESCRIPTION varchar(150),
  COT_TAUX double precision,
  COT_PATTAUX double precision,
  COT_TAUXTOTAL double precision,
  COT_BASE double precision,
  COT_SALARIE double precision,
  COT_PATRONAL double precision,
  COT_TOTAL double precision,
  COT_MALE integer,
  COT_FEMALE integer,
  COT_PERIODE integer,
  COT_ANNEE integer,
  constraint PRM_TBL_COTISATION primary key (COT_ID));

create table TBL_COMMUNICATIE (
  COM_ID integer not null,
  COM_KIND_ID integer,
  COM_NUMBER varchar(50),
  constraint PRM_TBL_COMMUNICATIE primary key (COM_ID));

create table TBL_COMM_RELATIE (
  RC_ID integer not null,
  RC_NAME_ID integer,
  RC_COM_ID integer,
  constraint PRM_TBL_COMM_RELATIE primary key (RC_ID));

create table TBL_FR_PREAVIS (
  FRP_ID integer not null,
  FRP_REL_ID integer,
  FRP_DATE_FROM date,
  FRP_DATE_TO date,
  FRP_PAID char(1),
  FRP_AMOUNT double precision,
  constraint PRM_TBL_FR_PREAVIS primary key (FRP_ID));

create table TBL_OTHER_PRIMES (
  OP_ID integer not null,
  OP_REL_ID integer,
  OP_START_DATE date,
  OP_END_DATE date,
  OP_PAY_DATE date,
  OP_AMOUNT double precision,
  constraint PRM_TBL_OTHER_PRIMES primary key (OP_ID));

create table TBL_SALARY_COMPONENTS (
  SC_ID integer not null,
  SC_REL_ID integer,
  SC_PERIOD_NUMBER integer,
  SC_START_DATE date,
  SC_END_DATE date,
  SC_HOURS double precision,
  SC_GROSS double precision,
  SC_PREMIUMS double precision,
  constraint PRM_TBL_SALARY_COMPONENTS primary key (SC_ID));

create table TBL_ZIEKTEGEVAL_FR (
  ZGF_ZG_ID integer not null,
  ZGF_KIND integer default 0,
  constraint PRM_TBL_ZIEKTEGEVAL_FR primary key (ZGF_ZG_ID));

create table TBL_FR_ILL_DETAILS (
  FID_ID integer not null,
  FID_ZG_ID integer,
  FID_LAST_WORKED_DAY date,
  FID_STATE_BEFORE_ILL integer,
  FID_REPRISE_PARTIAL char(1),
  FID_NONREPRISE_JOUR date,
  FID_GENERAL_CASE char(1),
  FID_GC_MONTANT double precision,
  FID_GC_MORE200HRS char(1),
  FID_PARTICULAR_CASE char(1),
  FID_PC_MONTANT double precision,
  FID_PC_MORE800HRS char(1),
  FID_CASE_DATE_FROM date,
  FID_CASE_DATE_TO date,
  FID_FIRST_WORK_DAY date,
  constraint PRM_TBL_FR_ILL_DETAILS primary key (FID_ID));

create table TBL_ILL_FINANCIAL_DETAILS (
  IFD_ID integer not null,
  IFD_REL_ID integer,
  IFD_ILLNESCASE integer,
  IFD_PERIOD integer,
  IFD_DATE_FROM date,
  IFD_DATE_TO date,
  IFD_BASE_INSURANCE double precision,
  IFD_ABSENCE_REASON varchar(20),
  IFD_WORKED_HOURS double precision,
  IFD_CONTRACT_HOURS double precision,
  IFD_WAGE_VALUE double precision,
  constraint PRM_TBL_ILL_FINANCIAL_DETAILS primary key (IFD_ID));

create table TBL_ILL_REGULARISATION (
  IR_ID integer not null,
  IR_REL_ID integer,
  IR_ILLNESCASE integer,
  IR_DATE_FROM date,
  IR_DATE_TO date,
  IR_REG_AMOUNT double precision,
  constraint PRM_TBL_ILL_REGULARISATION primary key (IR_ID));

/* An employee out of service: number, leaving date and its wage period (the
 * month). */
create view VW_OUTOFSERVICE (EMPLOYEEID, EMPLOYEENBR, OUT_OF_SERVICE_DATE, PERIOD) as
  select WE_REL_ID, WE_WERKNEMERNUMMER, WE_DATUM_UIT_DIENST, extract(month from WE_DATUM_UIT_DIENST)
  from TBL_WERKNEMER_LOONTECHNISCH where WE_DATUM_UIT_DIENST is not null;

create view VW_ILLNESS_CASES (ILLNESSCASEID, EMPLOYEEID, DATEFROM, DATETO, ILLNESKIND) as
  select ZG_ID, ZG_REL_ID, ZG_DATUM_VAN, ZG_DATUM_TOT, coalesce(ZGF_KIND, 0)
  from TBL_ZIEKTEGEVAL left join TBL_ZIEKTEGEVAL_FR on (ZGF_ZG_ID = ZG_ID);

/* A relation's number (CN_MORE_ID) and search name (CN_SEARCHNAME) are its
 * contact's; the number is an employee's number,
 * a social institution's (kind 19) id that the contribution descriptions
 * ("RDD", DS_PROJECT) name it by. */
create or alter view VW_RELATION (REL_ID, REL_KIND_ID, CN_LASTNAME, CN_MORE_ID, CN_SEARCHNAME) as
  select r.REL_ID, r.REL_KIND_ID, r.CN_LASTNAME, c.CN_MORE_ID, c.CN_SEARCHNAME
  from TBL_RELATIONS r left join TBL_CONTACTS c on (c.CN_ID = r.REL_NAME_ID);

/* The French payslip's grid ("Grille") codes and texts, and the short text
 * of a string description (the reason of an absence). */
alter table TBL_ALGEMEEN_FUNKTIE_NIVO
  add LK_FUNKTIE_NIVO integer,
  add LK_OMSCHRIJVING varchar(35);
alter table TBL_STRING_DESCRIPTIONS add DS_SHORTDESCRIPTION varchar(50);

/* ---- The report overview: description groups a filter may name
 * (DG_IDENT: the DS_GROUP of TBL_DESCRIPTIONS it lists), memos (TM_ORIGIN 2,
 * TM_MASTER the report group: the group's global option lines), the units a
 * user sees, and the units with their element's filter name. */

create table TBL_DESC_GROUP (
  DG_ID integer not null,
  DG_GROUP_NAME varchar(100),
  DG_IDENT varchar(10),
  constraint PRM_TBL_DESC_GROUP primary key (DG_ID));

/* ---- What the dated update steps of 2013 keep up to date: their columns and
 * tables in the layout the last step leaves. Wage reports (TBL_WAGE_REPORTS:
 * the cell of a wage component on a report's row and column), reminder and
 * delivery lines, bookings (TBL_BOEKSTUK with its lines TBL_BOEKSTUKSUB, per
 * day book TBL_DAGBOEK of a type DGB_DAGBOEKTP and ledger account DGB_GBNR),
 * memos of planning lines, work orders and quotations, wage-declaration
 * records, purchase invoices and their approval items, direct debits. */

alter table TBL_BANKNUMMERS add BN_PAYMENT_METHOD integer;
alter table TBL_LOONRUN_VERGOEDINGEN add PV_PAYMENT_METHOD integer;
alter table TBL_WERKNEMER_LOONTECHNISCH
  add WE_IS_YOUNGHANDICAPPED varchar(1),
  add WE_IS_HANDICAPPED varchar(1),
  add WE_GET_PAYSLIP_BY_EMAIL varchar(1);
alter table TBL_CAO_UURLONEN
  add DATE_FROM date,
  add DATE_TO date,
  add UU_BEDRAG_EDUCATIONDISCOUNT double precision,
  add UU_BEDRAG_SERVICEYEARS double precision;
alter table TBL_CAO_ALGEMEEN add CA_PERC_EINDEJAARSUITKERING double precision;
alter table TBL_KOP_GROOTBOEK_JOURNAAL
  add KGJ_JOURNAALOMSCHRIJVING varchar(100),
  add KGJ_GBNRDEBET varchar(20),
  add KGJ_GBNRCREDIT varchar(20),
  add KGJ_KANDEBET varchar(1),
  add KGJ_KANCREDIT varchar(1),
  add KGJ_OUDVELDINDEXDEBET integer,
  add KGJ_OUDVELDINDEXCREDIT integer,
  add KGJ_EXPORTACCOUNTVIEW varchar(1),
  add KGJ_KOSTENSOORT varchar(20),
  add KGJ_DEBCRED varchar(1),
  add KGJ_VERDEEL2 integer,
  add KGJ_TABLENAME varchar(50),
  add KGJ_DEBETCOLNAME varchar(50),
  add KGJ_CREDITCOLNAME varchar(50),
  add KGJ_INTEGRATION integer,
  add KGJ_INTEGRATION_SUBCODE integer,
  add KGJ_PRODUCTIVE integer,
  add KGJ_COSTDEBET integer,
  add KGJ_ORGANIZATION integer,
  add COL_HOURS integer,
  add COL_BASE integer,
  add COL_VALUE integer,
  add KGJ_EMP_RUB_ID integer,
  add KGJ_NAME_TAX varchar(50),
  add KGJ_EMPLOYER integer,
  add KGJ_WAGESLIP_COLON integer,
  add KGJ_TAXNAME varchar(50),
  add KGJ_TEMPLATE_ID integer,
  add KGJ_JOURNALEDITABLE integer,
  add KGJ_GBNRDEBET_1 varchar(20),
  add KGJ_GBNRCREDIT_1 varchar(20);
alter table TBL_BAO_VERGOEDINGEN
  add VG_GROOTBOEKNUMMER integer,
  add VG_ALLOWANCE_CODE integer,
  add VG_UNITY integer,
  add VG_VALUE double precision,
  add VG_KOSTENSOORT integer,
  add VG_EXPORTCODE varchar(20),
  add VG_USEMAXVALUE varchar(1),
  add VG_MAXVALUE double precision,
  add VG_USE_PREDEFINIED_ALLOWANCE varchar(1),
  add VG_PERIODTYPE_MAXBEDRAG integer;
alter table TBL_WERKGEVER_BEREKENING add WG_LABOUR_COST_PERC double precision;
alter table TBL_BEREKENING_KODE_VERG
  add KV_RUBRIQUE_ALLOWANCE integer,
  add KV_RUBRIQUE_DEDUCTION integer;
alter table TBL_KORVANE add KV_NIEUWJAAR varchar(1);
alter table TBL_ZIEKTEGEVAL add ZG_COVERD_BY_ILLNESS_BENEFIT varchar(1);
alter table TBL_WERKNEMER_DIVERSEN
  add WE_WERKNEMERNUMMER integer,
  add WE_YEARDECLARATION_SENT_STATUS integer,
  add WE_YEARDECLARATION_PDFSTATUS integer;
alter table TBL_SELECTIONS add SEL_TRANSLATABLE varchar(1);

create generator GN_WAGE_REPORTS;
create table TBL_WAGE_REPORTS (
  WR_ID integer not null,
  WR_WAGECOMPONENT integer,
  WR_COLTYPE integer,
  WR_COLNR integer,
  WR_ROWNR integer,
  WR_REPORTNUMBER integer,
  constraint PRM_TBL_WAGE_REPORTS primary key (WR_ID));

create table TBL_AANMANINGREGEL (
  FRG_ID integer not null,
  FRG_KIND integer,
  constraint PRM_TBL_AANMANINGREGEL primary key (FRG_ID));

create table TBL_LEVERINGREGEL (
  FRG_ID integer not null,
  FRG_AANTAL double precision,
  FRG_AANTAL_VOORRAAD double precision,
  constraint PRM_TBL_LEVERINGREGEL primary key (FRG_ID));

create table TBL_DAGBOEK (
  DGB_ID integer not null,
  DGB_DAGBOEKTP integer,
  DGB_OMSCHRIJVING varchar(100),
  DGB_GBNR integer,
  constraint PRM_TBL_DAGBOEK primary key (DGB_ID));

create table TBL_BOEKSTUK (
  BS_ID integer not null,
  BS_BOEKSTUKNR integer,
  BS_DGB_ID integer,
  BS_REL_ID integer,
  BS_REFERENTIE varchar(50),
  BS_DATUM date,
  BS_VERVALDATUM date,
  BS_DIRECT_DEBIT integer,
  constraint PRM_TBL_BOEKSTUK primary key (BS_ID));

create table TBL_BOEKSTUKSUB (
  BR_ID integer not null,
  BR_BS_ID integer,
  BR_GBNR integer,
  BR_REL_ID integer,
  BR_REFERENTIE varchar(50),
  BR_DATUM date,
  BR_VALUE_EX double precision,
  BR_DC integer,
  constraint PRM_TBL_BOEKSTUKSUB primary key (BR_ID));

create generator GN_MEMO;
create table TBL_MEMO (
  TM_ID integer not null,
  TM_ORIGIN integer,
  TM_MASTER integer,
  TM_PRN_BON varchar(1),
  TM_MEMO blob sub_type 1,
  constraint PRM_TBL_MEMO primary key (TM_ID));

create table TBL_USER_ORGUNIT (
  UO_ID integer not null,
  UO_USER_ID integer,
  UO_OU_ID integer,
  constraint PRM_TBL_USER_ORGUNIT primary key (UO_ID));

create view VW_ORGUNIT_UNITS (OU_ID, OU_OE_ID, OU_REL_ID, OU_EXTID, OU_NAME, OE_NAME, OE_FILT) as
  select u.OU_ID, u.OU_OE_ID, u.OU_REL_ID, u.OU_EXTID, u.OU_NAME, e.OE_NAME, e.OE_FILT
  from TBL_ORGUNIT_UNITS u inner join TBL_ORGUNIT_ELEMENT e on (e.OE_ID = u.OU_OE_ID);
create table TBL_PLANNING (
  PLAN_TEST integer not null,
  constraint PRM_TBL_PLANNING primary key (PLAN_TEST));
create table TBL_OFFERTE (
  OF_ID integer not null,
  constraint PRM_TBL_OFFERTE primary key (OF_ID));

create table TBL_WAGEDECL_COLLECTIVE (
  WDC_ID integer not null,
  PSEHHGLN double precision,
  TOTWGHZVW double precision,
  WGHZVW double precision,
  constraint PRM_TBL_WAGEDECL_COLLECTIVE primary key (WDC_ID));
create table TBL_WAGEDECL_WNGEGEVENSTYPE (
  WDW_ID integer not null,
  PSEHHGLN double precision,
  TOTWGHZVW double precision,
  WGHZVW double precision,
  constraint PRM_TBL_WAGEDECL_WNGEGEVENSTYP primary key (WDW_ID));
create table TBL_WAGEDECL_IKPINITIEELTYPE (
  WDI_ID integer not null,
  INDTIJDHK varchar(1),
  constraint PRM_TBL_WAGEDECL_IKPINITIEELTY primary key (WDI_ID));
create generator GN_WAGE_DECLARATION_MSG;
create table TBL_WAGE_DECLARATION_MSG (
  WDM_ID integer not null,
  constraint PRM_TBL_WAGE_DECLARATION_MSG primary key (WDM_ID));
create table CORDARESXML_VERSIE (
  MAJOR integer,
  MINOR integer,
  BUILD integer,
  REVISION integer);
create table CORDARESXML_BERICHT (
  BERICHTID integer not null,
  BERICHTCOMPUTERNAAM varchar(50),
  BERICHTPAD varchar(250),
  BERICHTBESTANDSNAAM varchar(50),
  constraint PRM_CORDARESXML_BERICHT primary key (BERICHTID));

create table TBL_CREDITEUR_FACTUUR (
  CF_ID integer not null,
  CF_APPROVAL_REQUIRED varchar(1) default 'T',
  constraint PRM_TBL_CREDITEUR_FACTUUR primary key (CF_ID));
create table TBL_BESTELLING (
  BST_ID integer not null,
  BST_DELIVERY_COMPLETE integer,
  constraint PRM_TBL_BESTELLING primary key (BST_ID));
create table TBL_INVOICE_APPROVAL_ITEMS (
  IAI_ID integer not null,
  IAI_INVOICE_BOOKING_REF integer,
  IAI_ROLE_ID integer,
  constraint PRM_TBL_INVOICE_APPROVAL_ITEMS primary key (IAI_ID));

CREATE TABLE TBL_DIRECT_DEBIT(DD_ID integer NOT NULL,DD_DATE timestamp,DD_DATE_INSERTED timestamp,DD_DATE_UPDATED char(1),DD_BANK_ACCOUNT_NUMBER varchar(50),DD_IBAN varchar(50),DD_GLOBAL_DESCRIPTION varchar(300),DD_STATE integer,DD_SOURCE_TYPE integer);
alter table TBL_DIRECT_DEBIT add constraint PK_TBL_DIRECT_DEBIT_0 primary key (DD_ID);
CREATE GENERATOR GN_DIRECT_DEBIT;
CREATE TABLE TBL_DIRECT_DEBIT_ITEMS(DDI_ID integer NOT NULL,DDI_DD_REF integer,DDI_INVOICENBR varchar(50),DDI_BANK_ACCOUNT_NBR varchar(50),DDI_DEBTOR_NBR integer,DDI_BANK_ID integer,DDI_DEBTOR_NAME varchar(255),DDI_DEBTOR_CITY varchar(100),DDI_WIZARD_DESCRIPTION varchar(100),DDI_INVOICE_EXPIRY_DATE timestamp,DDI_IBAN varchar(50),DDI_FAC_ID integer,DDI_BS_ID integer,DDI_INVOICE_DESCRIPTION varchar(255),DDI_AMOUNT double precision);
alter table TBL_DIRECT_DEBIT_ITEMS add constraint PK_TBL_DIRECT_DEBIT_ITEMS_0 primary key (DDI_ID);
CREATE GENERATOR GN_DIRECT_DEBIT_ITEM;

/* Open items of the ledger and the purchase-approval items of a booking. */
set term ^ ;
create procedure SP_OUTSTANDING_ITEM (REFDATE date, INVOICENBR varchar(50), INTERNALRELID integer,
  LISTTP integer, ACCOUNTNBR integer, PAY_AFTERENDMONTH varchar(1), OPENAMOUNT double precision)
returns (BOOKINGNBR integer, INVOICEDATE date, EXPIREDATE date, INVOICEAMOUNT double precision,
  DAYSOUTSTANDING integer, JOURNAL varchar(100))
as
declare variable FOUND integer;
declare variable MONTH_DAYS integer;
declare variable MONTH_NR integer;
declare variable YEAR_NR integer;
declare variable MONTH_END date;
begin
  INVOICEAMOUNT = null;
  select first 1 sub.BR_VALUE_EX * sub.BR_DC
    from TBL_BOEKSTUKSUB sub
    inner join TBL_BOEKSTUK bs on bs.BS_ID = sub.BR_BS_ID
    inner join TBL_DAGBOEK dgb on dgb.DGB_ID = bs.BS_DGB_ID
    where sub.BR_REFERENTIE = :INVOICENBR
      and sub.BR_GBNR in (select d.DGB_GBNR from TBL_DAGBOEK d where d.DGB_DAGBOEKTP = :LISTTP)
    order by dgb.DGB_DAGBOEKTP
    into :INVOICEAMOUNT;
  FOUND = 0;
  for select first 1 bs.BS_BOEKSTUKNR, bs.BS_DATUM, bs.BS_VERVALDATUM, dgb.DGB_OMSCHRIJVING
      from TBL_BOEKSTUK bs inner join TBL_DAGBOEK dgb on dgb.DGB_ID = bs.BS_DGB_ID
      where bs.BS_REFERENTIE = :INVOICENBR and bs.BS_REL_ID = :INTERNALRELID and dgb.DGB_DAGBOEKTP = :LISTTP
      order by bs.BS_ID
      into :BOOKINGNBR, :INVOICEDATE, :EXPIREDATE, :JOURNAL
  do
    FOUND = 1;
  if (FOUND = 0) then
  begin
    EXPIREDATE = null;
    select first 1 bs.BS_BOEKSTUKNR, bs.BS_DATUM, dgb.DGB_OMSCHRIJVING
      from TBL_BOEKSTUK bs inner join TBL_DAGBOEK dgb on dgb.DGB_ID = bs.BS_DGB_ID
      where exists (select 1 from TBL_BOEKSTUKSUB sub
                    where sub.BR_BS_ID = bs.BS_ID and sub.BR_REFERENTIE = :INVOICENBR
                      and sub.BR_REL_ID = :INTERNALRELID and sub.BR_GBNR = :ACCOUNTNBR and sub.BR_DATUM <= :REFDATE)
      order by bs.BS_DATUM, bs.BS_ID
      into :BOOKINGNBR, :INVOICEDATE, :JOURNAL;
  end
  if (OPENAMOUNT = 0.00) then
    select max(sub.BR_DATUM) from TBL_BOEKSTUKSUB sub
      where sub.BR_REFERENTIE = :INVOICENBR and sub.BR_GBNR = :ACCOUNTNBR and sub.BR_REL_ID = :INTERNALRELID
      into :REFDATE;
  DAYSOUTSTANDING = null;
  if (INVOICEDATE is not null and REFDATE is not null) then
  begin
    if (PAY_AFTERENDMONTH = 'F') then
      DAYSOUTSTANDING = cast(REFDATE - INVOICEDATE as integer);
    else
    begin
      MONTH_NR = extract(month from INVOICEDATE);
      YEAR_NR = extract(year from INVOICEDATE);
      if (MONTH_NR in (4, 6, 9, 11)) then
        MONTH_DAYS = 30;
      else if (MONTH_NR = 2) then
      begin
        if ((mod(YEAR_NR, 4) = 0 and mod(YEAR_NR, 100) <> 0) or mod(YEAR_NR, 400) = 0) then
          MONTH_DAYS = 29;
        else
          MONTH_DAYS = 28;
      end
      else
        MONTH_DAYS = 31;
      MONTH_END = INVOICEDATE - extract(day from INVOICEDATE) + MONTH_DAYS;
      DAYSOUTSTANDING = cast(REFDATE - MONTH_END as integer);
    end
  end
  suspend;
end^
create procedure SP_OUTSTANDING_INVOICES (REFDATE date, LISTTP integer, HISTORIC integer, RELATIONNBR integer)
returns (RELNBR integer, RELNAME varchar(100), INVOICENBR varchar(50), ACCOUNTNBR integer,
  INVOICEAMOUNT double precision, OPEN_AMOUNT double precision, INVOICEDATE date, EXPIREDATE date,
  DAYSOUTSTANDING integer, BOOKINGNBR integer, JOURNAL varchar(100), INTERNALRELID integer, REF date)
as
begin
  REF = null;
  if (RELATIONNBR is null and coalesce(HISTORIC, 0) = 0) then
    REF = REFDATE;
  for select nbr.CN_MORE_ID, rel.CN_LASTNAME, sub.BR_REFERENTIE, sub.BR_GBNR, sub.BR_REL_ID,
             sum(sub.BR_DC * sub.BR_VALUE_EX)
      from TBL_BOEKSTUKSUB sub
      inner join VW_RELATION rel on rel.REL_ID = sub.BR_REL_ID and rel.REL_KIND_ID = :LISTTP + 10
      inner join TBL_RELATIONS nbr on nbr.REL_ID = rel.REL_ID
      where sub.BR_DATUM <= :REFDATE
        and sub.BR_GBNR in (select d.DGB_GBNR from TBL_DAGBOEK d where d.DGB_DAGBOEKTP = :LISTTP)
        and (:RELATIONNBR is null or nbr.CN_MORE_ID = :RELATIONNBR)
      group by nbr.CN_MORE_ID, rel.CN_LASTNAME, sub.BR_REFERENTIE, sub.BR_GBNR, sub.BR_REL_ID
      having coalesce(:HISTORIC, 0) <> 0 or sum(sub.BR_DC * sub.BR_VALUE_EX) not between -0.0049 and 0.0049
      order by 1, 3
      into :RELNBR, :RELNAME, :INVOICENBR, :ACCOUNTNBR, :INTERNALRELID, :OPEN_AMOUNT
  do
  begin
    select BOOKINGNBR, INVOICEDATE, EXPIREDATE, INVOICEAMOUNT, DAYSOUTSTANDING, JOURNAL
      from SP_OUTSTANDING_ITEM(:REFDATE, :INVOICENBR, :INTERNALRELID, :LISTTP, :ACCOUNTNBR, 'F', :OPEN_AMOUNT)
      into :BOOKINGNBR, :INVOICEDATE, :EXPIREDATE, :INVOICEAMOUNT, :DAYSOUTSTANDING, :JOURNAL;
    suspend;
  end
end^
create trigger TBL_BOEKSTUK_AD0 for TBL_BOEKSTUK
active after delete position 0
as
begin
  delete from tbl_invoice_approval_items where iai_invoice_booking_ref = old.bs_id;
end^
set term ; ^

/* ---- The hour totals an hour run stored per hour item: its end
 * (WH_UPPER_BOUND; hours are (WH_UPPER_BOUND - WH_LOWER_BOUND) * 24), the
 * employee's function and the hourly rates of the item (base, total, the
 * supplements, hour and overtime surcharges, the deduction). The hour
 * processor's totals mode sums them per employee, kind and period. */
alter table TBL_WAGE_HOURS
  add WH_EMPLOYEE_FUNCTION integer,
  add WH_WAGEBASE double precision,
  add WH_WAGETOTAL double precision,
  add WH_WAGESURCHARGE double precision,
  add WH_WAGEHOURSURCHARGE double precision,
  add WH_WAGEOVERTIMESURCHARGE double precision,
  add WH_WAGEDEDUCTION double precision;

/* ---- Wage reports: the payslip's hour breakdown groups the hour items
 * by week, day and their percentages; an employee's hour-breakdown
 * options (bits: 0x100 specify, 0x200 report -1, 0x400 per function, 0x800 per
 * wage total, 0x1000 per project, 0x2000 per period, 0x4000 per week, 0x8000
 * per day) and whether the payslip prints the save-as-you-earn hours. */
alter table TBL_WAGE_HOURS
  add WH_WEEK integer,
  add WH_DAY integer,
  add WH_WAGE_PERCENTAGE double precision,
  add WH_HOURSURCHARGE_PERC double precision,
  add WH_OVERTIMESURCHARGE_PERC double precision;
alter table TBL_WERKNEMER_LOONTECHNISCH
  add WE_SPECIFICATIE_UREN_OPTIES integer,
  add WE_PRINT_PLUSMIN char(1);

/* ---- Wage reports: the employer's payslip options (bits of
 * KV_LNSTRK_OPTIES order the payslips: 0x20 by employee number, 0x40 by name,
 * 0x80000 by search name, 0x80 by zip code), the offsets of the address and
 * the employer's hour-breakdown and wage options. */
alter table TBL_KORVANE
  add KV_LNSTRK_OPTIES integer,
  add KV_LNSTRK_2_LINKS_X integer,
  add KV_LNSTRK_2_LINKS_Y integer,
  add KV_SPECIFICATIE_UREN_OPTIES integer,
  add KV_WG_OPTIES_1 integer;

/* ---- Wage reports: the payment data of a wage run per employee and period
 * (net wage, course-of-life and savings transfers with their accounts) and the
 * stored wage data per employee and period that wage-history reports print. */
create table TBL_SUPPORT_PAYMENTDATA (
  SP_ID integer not null,
  SP_REL_ID integer,
  SP_PERIOD_ID integer,
  SP_NET_ACCOUNTNUMBER varchar(34),
  SP_NET_BOOKINGDESCRIPTION varchar(60),
  SP_NET_BANKCODE varchar(20),
  SP_NET_NAME varchar(60),
  SP_NET_CITY varchar(60),
  SP_NETWAGE double precision,
  SP_COL_ACCOUNTNUMBER varchar(34),
  SP_COL_BOOKINGDESCRIPTION varchar(60),
  SP_COL_BANKCODE varchar(20),
  SP_COL_NAME varchar(60),
  SP_COL_CITY varchar(60),
  SP_COURSEOFLIFEWAGE double precision,
  SP_SAV_ACCOUNTNUMBER varchar(34),
  SP_SAV_BOOKINGDESCRIPTION varchar(60),
  SP_SAV_BANKCODE varchar(20),
  SP_SAV_NAME varchar(60),
  SP_SAV_CITY varchar(60),
  SP_SAVINGSWAGE double precision,
  constraint PRM_TBL_SUPPORT_PAYMENTDATA primary key (SP_ID));
create table TBL_WAGE_EMPLOYEE_DATA (
  WED_ID integer not null,
  WED_EMPLOYEE_ID integer,
  WED_PERIOD_NUMBER integer,
  constraint PRM_TBL_WAGE_EMPLOYEE_DATA primary key (WED_ID));

/* ---- Wage reports: the hourly wage of an employee's function
 * (TBL_WERKNEMER_FUNCTIES.FC_ID) in a wage period, which the payslip prints
 * beside the function and its supplements. */
create table TBL_WAGE_FUNCTIONS (
  WF_ID integer not null,
  WF_FUNCTION integer,
  WF_PERIOD integer,
  WF_HOURLY_WAGE double precision,
  constraint PRM_TBL_WAGE_FUNCTIONS primary key (WF_ID));

/* ---- Work orders of the planning: the columns a printed work-order report
 * marks (started, print date and time, state). */
create table TBL_WORKFLOW (
  WF_ID integer not null,
  WF_STATE integer,
  WF_STARTED char(1),
  WF_PROD_DOC_PRINT date,
  WF_PROD_DOC_TIMEPRINT timestamp,
  constraint PRM_TBL_WORKFLOW primary key (WF_ID));

/* ---- Districts of the employees (a user may be limited to the employees of
 * his districts, TBL_USER_RAYONS). */
create table TBL_WERKNEMER_RAYON (
  WR_REL_ID integer not null,
  WR_RAYON varchar(20) not null,
  constraint PRM_TBL_WERKNEMER_RAYON primary key (WR_REL_ID, WR_RAYON));

/* ---- Departments of the employees (the wage reports select employees by
 * department). */
create table TBL_WERKNEMER_AFDELING (
  WA_REL_ID integer not null,
  WA_AFDELING_ID integer not null,
  constraint PRM_TBL_WERKNEMER_AFDELING primary key (WA_REL_ID, WA_AFDELING_ID));

/* ---- Wage reports: an employee's district assignment also carries the
 * employee number and the dates it holds from and until (open: null). */
alter table TBL_WERKNEMER_RAYON
  add WR_WERKNEMER integer,
  add WR_FROM date,
  add WR_UNTIL date;

/* ---- Indexes for the wage run: the employee columns by which the readers
 * select the employees of a run (lists of ids) and the per-employee
 * statements one employee's rows, and the columns their joins follow. Without
 * them each such statement reads the whole table, so that reading a run costs
 * more per employee the more employees there are. */
create index IDX_TAX_YEARS_EMPLOYEE on TBL_TAX_YEARS (TY_EMPLOYEE);
create index IDX_TAX_PERIODS_TAX_YEAR on TBL_TAX_PERIODS (TP_TAX_YEAR);
create index IDX_TAX_PERIODS_EMPLOYEE on TBL_TAX_PERIODS (TP_EMPLOYEE);
create index IDX_JOURNAALDATA_EMPLOYEE on TBL_JOURNAALDATA (JD_EMPLOYEEID);
create index IDX_JOURNAALDATA_VS_EMPLOYEE on TBL_JOURNAALDATA_VS (JD_EMPLOYEEID);
create index IDX_WERKNEMER_FUNCTIES_REL on TBL_WERKNEMER_FUNCTIES (FC_REL_ID);
create index IDX_WERKNEMER_TOESLAGEN_REL on TBL_WERKNEMER_TOESLAGEN (WT_REL_ID);
create index IDX_WERKNEMER_VERG_REL on TBL_WERKNEMER_VERGOEDINGEN (WV_REL_ID);
create index IDX_WERKNEMER_PREMIE_TPL_REL on TBL_WERKNEMER_PREMIE_TEMPLATE (WPT_REL_ID);
create index IDX_LOONRUN_VERG_REL on TBL_LOONRUN_VERGOEDINGEN (PV_REL_ID);
create index IDX_LOONRUN_COR_VERG_REL on TBL_LOONRUN_COR_VERGOEDINGEN (CV_REL_ID);
create index IDX_LOONRUN_CORRECTIE_UREN_REL on TBL_LOONRUN_CORRECTIE_UREN (CU_REL_ID);
create index IDX_LOONRUN_LENING_REL on TBL_LOONRUN_LENING (WL_REL_ID);
create index IDX_LOONRUN_VOORSCHOT_REL on TBL_LOONRUN_VOORSCHOT (WL_REL_ID);
create index IDX_LOONRUN_VT_AFREKENEN_REL on TBL_LOONRUN_VT_AFREKENEN (LVA_REL_ID);
create index IDX_LOONRUN_WB_AFREKENEN_REL on TBL_LOONRUN_WB_AFREKENEN (LWA_REL_ID);
create index IDX_HULP_VERGOEDINGEN_REL on TBL_HULP_VERGOEDINGEN (PV_REL_ID);
create index IDX_HULP_TOESLAGEN_REL on TBL_HULP_TOESLAGEN (WT_REL_ID);
create index IDX_EMPLOYEE_CARS_EMPLOYEE on TBL_EMPLOYEE_CARS (EC_EMPLOYEE_ID);
create index IDX_ARBEIDSOVEREENKOMST_REL on TBL_ARBEIDSOVEREENKOMST (AOT_REL_ID);
create index IDX_ZIEKTEGEVAL_REL on TBL_ZIEKTEGEVAL (ZG_REL_ID);
create index IDX_VERLOFREGISTRATIE_REL on TBL_VERLOFREGISTRATIE (VRE_REL_ID);
create index IDX_WAGE_HOURS_EMPLOYEE on TBL_WAGE_HOURS (WH_EMPLOYEE);
create index IDX_NET_ENDYEAR_EMPLOYEE on TBL_NET_ENDYEAR (NE_EMPLOYEE_ID);
create index IDX_VFT_RESERVATIONS_EMPLOYEE on TBL_VFT_RESERVATIONS (VFTR_EMPLOYEE);
create index IDX_VFT_RES_ACCRUE_RESERVATION on TBL_VFT_RESERVATION_ACCRUE (VFTRA_RESERVATION_ID);
create index IDX_BANKNUMMERS_REL on TBL_BANKNUMMERS (BN_REL_ID);
create index IDX_RELATIONS_NAME on TBL_RELATIONS (REL_NAME_ID);
create index IDX_WERKNEMER_WAGE_CALCULATION on TBL_WERKNEMER_LOONTECHNISCH (WE_WAGE_CALCULATION);

/* ---- Lists of ids for the readers' statements: a reader puts a long list of
 * employee ids here (one LIST_ID per list) and selects
 * "col in (select ID from TMP_ID_LISTS where LIST_ID = n)" in place of a
 * statement with the ids as literals, which the engine prepares and runs
 * ever more slowly the longer the list. The rows belong to the connection
 * (no other connection sees them) and stay over its transactions until the
 * reader deletes them. */
create global temporary table TMP_ID_LISTS (
  LIST_ID integer not null,
  ID integer not null,
  constraint PK_TMP_ID_LISTS primary key (LIST_ID, ID))
  on commit preserve rows;

/* ---- The views whose read right the program gave the administration's role
 * (below): a selection's view that a report import made, or that the owner's
 * login found reading only the administration's own objects. Every login of
 * the owner or SYSDBA judges each of them again and takes back the right of
 * one that reads anything else now; rights the program did not give are not
 * its to judge. The role reads this table and does not write it. Its
 * description says that it took in the views that an earlier version of the
 * program gave the role (a new database has none). */
create table TBL_ROLE_VIEWS (
  RV_VIEW varchar(31) not null,
  constraint PRM_TBL_ROLE_VIEWS primary key (RV_VIEW));
comment on table TBL_ROLE_VIEWS is 'Views whose read right the program gave the role KV_ADMINISTRATIE';

/* ---- The administration's role: on a database server the accounts of the
 * administration work through it. It holds the rights on every table and
 * view, procedure and generator above (and every exception, of which there
 * are none), only to read TBL_ROLE_VIEWS; the users form grants it to the accounts it makes, and the
 * library attaches with it. Keep this block last, so that it covers
 * everything the script made. In a new database that is all there is: on an
 * existing one the login's correction grants the same names (the program's
 * list of what this script makes) and leaves objects that a database
 * administrator added with the rights he gave them. */
create role KV_ADMINISTRATIE;
/* Read only: the loop below passes by what the role may read already. */
grant select on TBL_ROLE_VIEWS to KV_ADMINISTRATIE;
set term ^ ;
execute block as
  declare variable NAME varchar(31);
begin
  for select trim(r.RDB$RELATION_NAME) from RDB$RELATIONS r where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0
    and not exists (select 1 from RDB$USER_PRIVILEGES p where p.RDB$USER = 'KV_ADMINISTRATIE'
      and p.RDB$RELATION_NAME = r.RDB$RELATION_NAME and p.RDB$PRIVILEGE = 'S') into :NAME do
    execute statement 'grant select, insert, update, delete on ' || NAME || ' to KV_ADMINISTRATIE';
  for select trim(r.RDB$PROCEDURE_NAME) from RDB$PROCEDURES r where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0
    and not exists (select 1 from RDB$USER_PRIVILEGES p where p.RDB$USER = 'KV_ADMINISTRATIE'
      and p.RDB$RELATION_NAME = r.RDB$PROCEDURE_NAME and p.RDB$PRIVILEGE = 'X') into :NAME do
    execute statement 'grant execute on procedure ' || NAME || ' to KV_ADMINISTRATIE';
  for select trim(r.RDB$GENERATOR_NAME) from RDB$GENERATORS r where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0
    and not exists (select 1 from RDB$USER_PRIVILEGES p where p.RDB$USER = 'KV_ADMINISTRATIE'
      and p.RDB$RELATION_NAME = r.RDB$GENERATOR_NAME and p.RDB$PRIVILEGE = 'G') into :NAME do
    execute statement 'grant usage on generator ' || NAME || ' to KV_ADMINISTRATIE';
  for select trim(r.RDB$EXCEPTION_NAME) from RDB$EXCEPTIONS r where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0
    and not exists (select 1 from RDB$USER_PRIVILEGES p where p.RDB$USER = 'KV_ADMINISTRATIE'
      and p.RDB$RELATION_NAME = r.RDB$EXCEPTION_NAME and p.RDB$PRIVILEGE = 'G') into :NAME do
    execute statement 'grant usage on exception ' || NAME || ' to KV_ADMINISTRATIE';
end^
set term ; ^
