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

/* The employer, its employees and a catalogue report that lists them: run it
 * with "vantrel-host export-pdf" (see README.md). */

insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_ADRES, WG_HUISNUMMER, WG_POSTCODE, WG_PLAATS, WG_KODE_LAND,
                               WG_TELEFOON, WG_TELEFAX)
  values (1, "Schoonmaakbedrijf De Vlijt B.V.", "Havenstraat", "12a", "5211 AB", "'s-Hertogenbosch", "NL",
          "073-6123456", "073-6123457");

insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM, PE_INITIALEN, PE_GEBOORTEDATUM, PE_PLAATS)
  values (101, 1001, "Jansen", "P.", "03/14/1975", "Vught");
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM, PE_INITIALEN, PE_GEBOORTEDATUM, PE_PLAATS)
  values (102, 1002, "Özdemir", "A.", "09/02/1988", "Rosmalen");
insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM, PE_INITIALEN, PE_GEBOORTEDATUM, PE_PLAATS)
  values (103, 1003, "Bakker-Müller", "J.C.", "11/30/1969", "Den Dungen");

/* The employees' payroll data: their numbers select them in the report (the
 * JSON parameters of an export, or all employees). */
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (101, 1001);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (102, 1002);
insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (103, 1003);

insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_FROM, WFD_TO, WFD_SYSTEM,
                               WFD_REPORT)
  values (1, "Werkgever en werknemers", 1, "TDMKVDesignReport", 0, 0, 1,
'<report format="1" name="Werkgever en werknemers">
  <datasets>
    <dataset name="General"/>
    <query name="Employees">
      <sql>select PE_WERKNEMERNUMMER, PE_NAAM, PE_INITIALEN, PE_GEBOORTEDATUM, PE_PLAATS
           from TBL_WERKNEMER_NAW
           where PE_WERKNEMERNUMMER in ({ReportDataFilter(''WNM'', t)})
           order by PE_WERKNEMERNUMMER</sql>
    </query>
  </datasets>
  <page paper="A4" orientation="portrait" margins="15 15 15 15">
    <band kind="title" height="44">
      <text x="0" y="0" width="180" height="8" size="16" bold="true">[General.EmployerName]</text>
      <text x="0" y="9" width="180" height="5">[General.Address] [General.HouseNumber], [General.ZipCode] [General.City]</text>
      <text x="0" y="15" width="180" height="5">Telefoon [General.Phone]  Fax [General.Fax]</text>
      <text x="0" y="21" width="180" height="5">Boekjaar [General.BookYear]</text>
      <text x="0" y="30" width="180" height="6" size="12" bold="true">Werknemers</text>
      <text x="0" y="38" width="25" height="5" bold="true">Nummer</text>
      <text x="25" y="38" width="80" height="5" bold="true">Naam</text>
      <text x="105" y="38" width="30" height="5" bold="true">Geboren</text>
      <text x="135" y="38" width="45" height="5" bold="true">Woonplaats</text>
      <line x1="0" y1="43.5" x2="180" y2="43.5" width="0.3"/>
    </band>
    <band kind="masterdata" dataset="Employees" height="6">
      <text x="0" y="0" width="25" height="5">[Employees.PE_WERKNEMERNUMMER]</text>
      <text x="25" y="0" width="80" height="5">[Employees.PE_NAAM], [Employees.PE_INITIALEN]</text>
      <text x="105" y="0" width="30" height="5" format="dd-mm-yyyy">[Employees.PE_GEBOORTEDATUM]</text>
      <text x="135" y="0" width="45" height="5">[Employees.PE_PLAATS]</text>
    </band>
    <band kind="pagefooter" height="6">
      <text x="0" y="0" width="180" height="5" align="right">Pagina [Page#] van [TotalPages#]</text>
    </band>
  </page>
</report>');
