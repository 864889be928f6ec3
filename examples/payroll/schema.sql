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
  constraint PRM_TBL_WERKGEVER_NAW primary key (WG_ID));

/* ---- Settings: one named value per payroll module and user.
 * INS_MODULE separates settings of one name per module; INS_USER is the user
 * code, or null (or 0) for a setting valid for all users. */

create generator GN_INSTELLINGEN;

create table TBL_INSTELLINGEN (
  INS_ID integer not null,
  INS_DESCRIPTION varchar(100) not null,
  INS_VALUE varchar(1000),
  INS_MODULE integer not null,
  INS_USER integer,
  constraint PRM_TBL_INSTELLINGEN primary key (INS_ID));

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
  DS_IMAGE integer,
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
  constraint PRM_TBL_USERS primary key (US_ID));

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

/* ---- Tax years and tax periods of employees: one tax year per employee and
 * calendar year, one tax period per wage period of the year. TP_IS_EVALUATED is
 * "T" once the period was evaluated; its trees are binary documents wrapped in
 * zlib streams. */

create table TBL_TAX_YEARS (
  TY_ID integer not null,
  TY_EMPLOYEE integer not null,
  TY_TAX_YEAR integer not null,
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
  TP_JOURNAL_WRITTEN date,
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
