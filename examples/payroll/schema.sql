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

/* ---- Activities of the program and the rights that grant them. */

create table TBL_ACTIVITIES (
  ACT_ID integer not null,
  ACT_DESCRIPTION varchar(100),
  constraint PRM_TBL_ACTIVITIES primary key (ACT_ID));

create table TBL_PROGRAM_RIGHTS (
  PRG_ID integer not null,
  PRG_ACT_ID integer not null,
  PRG_USER_ID integer,
  constraint PRM_TBL_PROGRAM_RIGHTS primary key (PRG_ID));

/* ---- Stored wage calculations: one row per named calculation with its
 * calculation tree and its journal data. */

create table TBL_WAGECALCULATION (
  WAGE_DESCRIPTION varchar(100) not null,
  WAGE_CALCULATION blob sub_type 0,
  WAGE_JOURNALDATA blob sub_type 0,
  constraint PRM_TBL_WAGECALCULATION primary key (WAGE_DESCRIPTION));
