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
