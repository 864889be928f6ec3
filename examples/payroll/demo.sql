/*
 * A demonstration payroll administration (SQL dialect 1) for the host program:
 * run it after schema.sql on a new database. The administration is of 2013 and
 * stands at the program's schema version, so logging in runs no update step.
 */

insert into zzz_bijsluittabel (jaartal) values (2013);

insert into TBL_VERSION (VER_VERSION, VER_SUBVERSION, VER_BUILD, VER_UPDATEDATE, VER_USER)
  values (2013, 16, 1, "12/31/2013 17:00:00", "SYSDBA");

insert into TBL_KORVANE (KV_ID) values (1);

insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (1000, "Personeelsgegevens");
insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (2000, "Loonberekening");
insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (3000, "Overzichten");

insert into TBL_PROGRAM_RIGHTS (PRG_ID, PRG_ACT_ID, PRG_USER_ID) values (1, 1000, 1);
insert into TBL_PROGRAM_RIGHTS (PRG_ID, PRG_ACT_ID, PRG_USER_ID) values (2, 2000, 1);

insert into TBL_WAGECALCULATION (WAGE_DESCRIPTION) values ("Standaard schoonmaak berekening");
