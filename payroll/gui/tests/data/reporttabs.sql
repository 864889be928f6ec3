/* Report tabs (RPTAB) and catalogue rows of report group 1 on them, for the
 * selection tests: the query of the report properties dialog lists the tabs
 * that group 1's own reports use. */
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'RPTAB', 1, 'Personeel');
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'RPTAB', 2, 'Salaris');
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (3, 'RPTAB', 3, 'Verzuim');
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (4, 'RPTAB', 4, 'Jaaropgaven');
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (5, 'RPTAB', 5, 'O''Brien''s lijsten');
insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (6, 'RPSUB', 1, 'Subtab');
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_GROUP) values (1, 'Adressenlijst', 1, 1);
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_GROUP) values (2, 'Loonstrook', 1, 2);
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_GROUP) values (3, 'Journaal', 1, 2);
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_GROUP) values (4, 'Verzuimlijst', 1, 3);
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_GROUP) values (5, 'Jaaropgave', 1, 4);
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_GROUP) values (6, 'Aanvullend', 1, 5);
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_GROUP, WFD_OWNED_BY) values (7, 'Eigen lijst', 1, 1, 'Adressenlijst');
insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_GROUP) values (8, 'Andere groep', 2, 3);
