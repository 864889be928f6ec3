create table LISP_WERKNEMER (
  ID integer not null primary key,
  NAAM varchar(40),
  UREN double precision,
  KLASSE smallint
);
insert into LISP_WERKNEMER values (1, 'Jansen', 38.5, 2);
insert into LISP_WERKNEMER values (2, 'Müller', 24, 3);
insert into LISP_WERKNEMER values (3, 'Noël', 40, 1);
