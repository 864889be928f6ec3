/* Periods of 2013 for the database helper tests: the year, its quarters and
 * its months, and a generator. */
insert into INDL_JAAR values (1, "01/01/2013", "12/31/2013", 1);

insert into INDL_KWARTAAL values (1, "01/01/2013", "03/31/2013", 1);
insert into INDL_KWARTAAL values (2, "04/01/2013", "06/30/2013", 2);
insert into INDL_KWARTAAL values (3, "07/01/2013", "09/30/2013", 3);
insert into INDL_KWARTAAL values (4, "10/01/2013", "12/31/2013", 4);

insert into INDL_MAANDEN values (1, "01/01/2013", "01/31/2013", 1);
insert into INDL_MAANDEN values (2, "02/01/2013", "02/28/2013", 1);
insert into INDL_MAANDEN values (3, "03/01/2013", "03/31/2013", 1);
insert into INDL_MAANDEN values (4, "04/01/2013", "04/30/2013", 2);
insert into INDL_MAANDEN values (5, "05/01/2013", "05/31/2013", 2);
insert into INDL_MAANDEN values (6, "06/01/2013", "06/30/2013", 2);
insert into INDL_MAANDEN values (7, "07/01/2013", "07/31/2013", 3);
insert into INDL_MAANDEN values (8, "08/01/2013", "08/31/2013", 3);
insert into INDL_MAANDEN values (9, "09/01/2013", "09/30/2013", 3);
insert into INDL_MAANDEN values (10, "10/01/2013", "10/31/2013", 4);
insert into INDL_MAANDEN values (11, "11/01/2013", "11/30/2013", 4);
insert into INDL_MAANDEN values (12, "12/01/2013", "12/31/2013", 4);

create generator GN_TEST;
