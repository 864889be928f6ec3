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
