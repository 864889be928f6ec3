/*
 * Runs the dated steps that bring an administration's database up to date, looked up by name
 * through RunStep and each returning true once its work is done or skipped. Steps go through a few
 * local helpers that make queries on DefaultDatabaseName, test for rows, columns and settings
 * before writing, import report files and rewrite income tax attribute expressions. Many steps
 * first ask EmployerIn for the employer's country and do nothing for other countries. Several
 * steps lean on earlier ones: the week tables are reshaped across 20130203, 20130204 and 20130206,
 * and settings switched off in one step are switched back on in a later one. Most writes are
 * guarded so a second run finds its rows already in place.
 */
#include "UpdateSteps.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "Handles.h"
#include "KvConfig.h"
#include "KvSession.h"
#include "ReportDefinitionFile.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "UpdateOperations.h"
#include "VantrelLibrary.h"
#include "dm_WageIncomeTax.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "un_IncomeTax.h"

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace UpdateSteps {

namespace {

// ---- building blocks

rtl::Owned<TUniKvQuery> NewQuery(const std::string& SQL)
{
    // The query is made on the default connection and handed back as an owner, so it is released
    // when the caller's variable goes out of scope. Unlike RunDefinition, parameter checking is
    // left as created, so ":NAME" markers in SQL are parameters the caller fills through
    // ParamByName before Open or ExecSQL.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(SQL);
    return query;
}

// A procedure or trigger definition: its ":NAME" are its own variables, not
// parameters of the statement.
void RunDefinition(const char* Definition)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // Switched off before the text is set, so procedure and trigger bodies keep their own ":NAME"
    // variables instead of having them taken as statement parameters.
    query->SetParamCheck(false);
    query->SQL()->SetText(Definition);
    query->ExecSQL();
}

// Statements run one by one in list order through RunSQL; if one raises, the ones after it are not
// run.
void Run(std::initializer_list<const char*> Statements)
{
    for (const char* statement : Statements)
        RunSQL(statement);
}

// Whether SQL (a select) answers at least one row.
bool HasRow(const std::string& SQL)
{
    // Only the first fetch is looked at: Eof straight after Open means an empty result, so a
    // select with no rows gives false.
    rtl::Owned<TUniKvQuery> query = NewQuery(SQL);
    query->Open();
    const bool found = !query->Eof();
    query->Close();
    return found;
}

// The integer Field of the first row of SQL; Default without a row or for a null.
int32_t IntegerOf(const std::string& SQL, const char* Field, int32_t Default = 0)
{
    // The field is looked up by name, so Field must match the column alias in SQL. Example:
    // PeriodCount's "select max(...) as PeriodCount" on an empty table yields one row whose value
    // is null, so Default (0) comes back rather than an error.
    rtl::Owned<TUniKvQuery> query = NewQuery(SQL);
    query->Open();
    const int32_t value =
        query->Eof() || query->FieldByName(Field)->IsNull() ? Default : query->FieldByName(Field)->AsInteger();
    query->Close();
    return value;
}

// Keeps inserts from doubling on a repeated run: Select must find exactly the row that Insert
// would add, or the insert is skipped wrongly or repeated.
void RunWhenAbsent(const std::string& Select, const std::string& Insert)
{
    if (!HasRow(Select))
        RunSQL(Insert);
}

// Every column guard of the steps goes through here, so all existence checks pass the same
// "Korvane" argument to AlgFieldExists.
bool ColumnExists(const std::string& Table, const std::string& Column)
{
    return AlgFieldExists(Table, Column, "Korvane");
}

// Table and Column serve only the check; Statement is the whole DDL text and must add that same
// column, otherwise the guard tests one column and the statement alters another.
void AddColumnWhenMissing(const std::string& Table, const std::string& Column, const std::string& Statement)
{
    if (!ColumnExists(Table, Column))
        RunSQL(Statement);
}

// Mirror of AddColumnWhenMissing: a second run finds the column gone and skips the drop instead of
// failing on it.
void DropColumnWhenPresent(const std::string& Table, const std::string& Column, const std::string& Statement)
{
    if (ColumnExists(Table, Column))
        RunSQL(Statement);
}

// The country gate: whether the employer's country is Code.
bool EmployerIn(const char* Code)
{
    // GetEmployerCountryCodeOnce is called on every test, so each EmployerIn reads the code again;
    // an invalid code raises from there, which stops the step instead of skipping it.
    return GetEmployerCountryCodeOnce() == Code;
}

// Inserts the setting row Description when there is none, else sets its value.
void UpsertSetting(const std::string& Description, const std::string& Insert, const std::string& Update)
{
    // Description is used only to find the row; Insert and Update are complete statements that
    // must name the same setting themselves. A found row takes Update, no row takes Insert.
    rtl::Owned<TUniKvQuery> query = NewQuery("select INS_ID from TBL_INSTELLINGEN where INS_DESCRIPTION = :DESCRIPTION");
    query->ParamByName("DESCRIPTION")->SetAsString(Description);
    query->Open();
    const bool found = !query->Eof();
    query->Close();
    RunSQL(found ? Update : Insert);
}

// Imports the report definition file Name of the folder "scripts" in the data
// folder, replacing a report of the same name. A file without the report's
// definition or its group fails the step (which then rolls back whole).
void ImportReport(const std::string& Name, int32_t ReportOrder = -1)
{
    // The path is the data folder plus "/scripts/" plus Name, so Name carries the file's
    // extension. ReportOrder stays -1 unless a step passes one, as 20130805, 20130806 and 20130902
    // do with 1.
    ImportCompleteReportDefinition(LocalConfig().DataFolder + "/scripts/" + Name, ReportOrder);
}

// Files are imported in list order; a file that raises stops the ones after it.
void ImportReports(std::initializer_list<const char*> Names)
{
    for (const char* name : Names)
        ImportReport(name);
}

// One income tax's attributes: name and expression text.
struct TTaxAttributes {
    // The income tax to locate through LocateIncomeTax; an id the administration lacks is skipped.
    int32_t Id;
    // Pairs of attribute path (looked up with GetByPath) and expression text; the order of the
    // pairs is the order they are set in.
    std::vector<std::pair<const char*, const char*>> Values;
};

// Sets the named attribute expressions of each listed income tax that exists
// (attributes the tax lacks are left out) and writes the tax back. The texts are
// expression texts with "." as decimal separator, so the separators are English
// while the taxes are read and written.
void SetIncomeTaxAttributes(const std::vector<TTaxAttributes>& Taxes)
{
    // The scope object is made before the separators are switched and lives until the function
    // returns, covering every read and write of the loop below.
    TSeparatorScope separators;
    AlgSetEnglishSeparators();
    // One module serves all listed taxes; each entry locates its own tax before reading it.
    rtl::Owned<TdmWageIncomeTax> module(rtl::New<TdmWageIncomeTax>());
    for (const TTaxAttributes& entry : Taxes) {
        // A missing tax is skipped silently, e.g. tax 510 in an administration that has none gets
        // nothing written.
        if (!module->LocateIncomeTax(entry.Id))
            continue;
        rtl::Owned<TIncomeTax> tax(module->ReadCurrentIncomeTax());
        // Without a tax or without its attribute set there is nothing to change, so nothing is
        // written back for that id.
        if (!tax || !tax->GetAttributes())
            continue;
        for (const auto& [name, text] : entry.Values) {
            // Only attributes that are expressions take a text; a path that names nothing or
            // another kind of attribute gives null and is passed over.
            auto* expression = dynamic_cast<TkelExpression*>(tax->GetAttributes()->GetByPath(name));
            if (expression)
                expression->SetExpressionText(text);
        }
        // Written back even when none of the listed attributes matched, so the tax is rewritten as
        // it was read.
        module->WriteIncomeTax(tax.Get());
    }
}

// The number of periods of the calculation's period table.
int32_t PeriodCount()
{
    // The highest period number stands for the count; an empty table gives 0 through IntegerOf, so
    // steps that look for 12 or 13 periods then do nothing.
    return IntegerOf("select max(PI_PERIODENUMMER) as PeriodCount from TBL_BEREKENING_PERIODE_INDELING", "PeriodCount");
}

// Whether the row NUMMER 1 of the week table Table runs From .. To ("mm/dd/yyyy").
bool FirstRowIs(const std::string& Table, const std::string& From, const std::string& To)
{
    // Dates are compared as "mm/dd/yyyy" texts. Example: FirstRowIs("INDL_WEKEN", "01/01/2013",
    // "01/13/2013") is true only while row 1 still spans those two weeks, which is how 20130203
    // and 20130204 recognise the table they reshape.
    return HasRow("select NUMMER from " + Table + " where NUMMER = 1 and PI_VAN = \"" + From + "\" and PI_TOT = \"" +
                  To + "\"");
}

std::string WeekRowInsert(const std::string& Table, int32_t Number, const std::string& From, const std::string& To,
                          int32_t Group)
{
    // Example: WeekRowInsert("indl_weken", 52, "12/23/2013", "12/29/2013", 13) gives an insert of
    // row 52 for that week with GROEPKODE 13.
    return "insert into " + Table + " ( NUMMER, PI_VAN, PI_TOT,  GROEPKODE) values (" + std::to_string(Number) +
           ", \"" + From + "\", \"" + To + "\", " + std::to_string(Group) + ");";
}

// The year change statements 1 and 2 of the Dutch wage administration.
void CloseTaxPeriodZero()
{
    // Turns the wage declaration setting off and marks tax period 0 as evaluated with calculation
    // -1; 20130606 later sets EnableWageDeclaration back to TRUE.
    Run({"update tbl_instellingen set INS_VALUE=\"FALSE\" where ins_description=\"EnableWageDeclaration\";",
         "Update tbl_tax_periods set tp_is_evaluated = \"T\", tp_wage_calculation = -1 where tp_wage_period = 0"});
}

void RefillWageCalcJournal()
{
    // Emptied first so the refill does not add a second row per heading; afterwards there is one
    // row per journal heading, each with 1 as its first value.
    Run({"Delete from tt_wage_calc_journal;",
         "insert into tt_wage_calc_journal select 1, kgj_id from TBL_KOP_GROOTBOEK_JOURNAAL;"});
}

// The selection "PREGN" with Header as its header text.
void InsertPregnancySelection(const std::string& Header)
{
    // Both texts go in as parameters. The description is a text stored as an SQL expression over
    // the view's columns; the reference "PREGN" is what PregnancySelections counts and 20130901
    // deletes by.
    rtl::Owned<TUniKvQuery> query = NewQuery(
        "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, SEL_TYPE, "
        "SEL_DESC_TABLE, SEL_HEADERQUERY, SEL_HEADERISQUERY, SEL_CACHED, CLASS_SELECTOR, SEL_PROJECT, SEL_SELECTION, "
        "SEL_FILTER, SEL_TRANSLATABLE, SEL_ORGUNITFILTER) values (gen_id(gn_selections, 1), \"VW_ILLNESS_CASES\", "
        "\"ILLNESSCASEID\", :DESCRIPTION, \"PREGN\", 2, null, :HEADER, \"F\", 0, null, null, null, "
        "\"ILLNESKIND = 1\", null, null)");
    query->ParamByName("DESCRIPTION")->SetAsString("description || ' -> ' || coalesce(dateto,'')");
    query->ParamByName("HEADER")->SetAsString(Header);
    query->ExecSQL();
}

int32_t PregnancySelections()
{
    // "like" without wildcards matches exactly "PREGN", so this counts the selections
    // InsertPregnancySelection makes.
    return IntegerOf("select count(*) as RecNr from TBL_SELECTIONS where SEL_REFERENCE like \"PREGN\"", "RecNr");
}

void InsertDescription(const std::string& Group, int32_t Value, const std::string& Description)
{
    // Each row takes its id from the generator gn_descriptoins; 20130808 deletes its two groups
    // before calling this, so repeated runs leave one row per value.
    RunSQL("insert into tbl_descriptions (ds_id, ds_value, ds_group, ds_description) values (gen_id(gn_descriptoins, "
           "1), " + std::to_string(Value) + ", \"" + Group + "\", \"" + Description + "\")");
}

}  // namespace

// ---- sub-version 1

bool Update20130101()
{
    // Guarded by the column check, so 20130110, which runs this step again, changes nothing when
    // the column is already there.
    AddColumnWhenMissing("tbl_aanmaningregel", "frg_kind", "Alter table tbl_aanmaningregel add frg_kind integer");
    return true;
}

bool Update20130102()
{
    // Inserts the setting with value "T" and module 23 when it is missing, else only sets its
    // value to "T"; either way one row results.
    UpsertSetting("CloseTasksOOSEmployee",
                  "insert into tbl_instellingen (INS_ID,INS_DESCRIPTION,INS_VALUE,INS_MODULE) values "
                  "(gen_id(GN_INSTELLINGEN,1),\"CloseTasksOOSEmployee\",\"T\",23);",
                  "update tbl_instellingen set INS_VALUE=\"T\" where ins_description=\"CloseTasksOOSEmployee\";");
    return true;
}

bool Update20130103()
{
    // The file replaces a report of the same name, so a repeated run leaves one copy.
    ImportReport("Country of origin (Personnel).dat");
    return true;
}

bool Update20130104()
{
    // Stop dates before 1900-01-01 are set to null; later dates are left as they are.
    RunSQL("UPDATE TBL_ARBEIDSOVEREENKOMST SET AOT_DATUM_STOP = NULL WHERE AOT_DATUM_STOP < '1900-01-01'");
    return true;
}

bool Update20130105()
{
    // Employers outside the Netherlands skip the whole step and still report success.
    if (!EmployerIn("NL"))
        return true;
    // The year change runs first: period 0 closed and the journal table refilled before tax
    // attributes, report rows and the payslip change.
    CloseTaxPeriodZero();
    RefillWageCalcJournal();
    // Each tax sets only the attributes it lists, e.g. tax 2 gets no percentages, and a listed
    // attribute the tax lacks is skipped by SetIncomeTaxAttributes.
    SetIncomeTaxAttributes({
        {1, {{"Franchise", "5.47"}, {"MaxDayWage", "25.34"}, {"MaxHourWage", "25.34"}, {"MaxYearContributionWage", "50853"},
             {"PercentageWG", "10.5"}, {"PercentageWN", "10.5"}}},
        {4, {{"Franchise", "0"}, {"MaxDayWage", "194.8391"}, {"MaxYearContributionWage", "50853"}, {"PercentageWG", "0.75"},
             {"PercentageWN", "0"}}},
        {3, {{"Franchise", "5.47"}, {"MaxDayWage", "25.34"}, {"MaxYearContributionWage", "50853"}, {"PercentageWG", "0.9"},
             {"PercentageWN", "0"}}},
        {2, {{"Franchise", "0"}, {"MaxDayWage", "195.5885"}, {"MaxYearContributionWage", "50853"}}},
        {5, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "192.553"}, {"MaxYearContributionWage", "50853"},
             {"PercentageWG", "1.7"}, {"PercentageWN", "0"}}},
        {6, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "192.553"}, {"MaxYearContributionWage", "50853"},
             {"PercentageWG", "4.65"}, {"PercentageWN", "0"}}},
        {8, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "192.553"}, {"MaxYearContributionWage", "50853"}}},
        {9, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "192.553"}, {"MaxYearContributionWage", "50853"},
             {"PercentageWG", "5.60"}, {"PercentageWN", "0"}}},
        {10, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "192.553"}, {"MaxYearContributionWage", "50853"},
              {"PercentageWG", "0.01"}, {"PercentageWN", "0"}}},
        {11, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "195.58855"}, {"MaxYearContributionWage", "50853"},
              {"PercentageWG", "7.75"}, {"PercentageWN", "0"}}},
        {12, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "195.58855"}, {"MaxYearContributionWage", "50853"},
              {"PercentageWG", "0"}, {"PercentageWN", "5.65"}}},
        {510, {{"Franchise", "47"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "191.82"}, {"MaxYearContributionWage", "50853"},
               {"PercentageWG", "15.29"}, {"PercentageWN", "4.21"}}},
        {511, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "284.41"}, {"MaxYearContributionWage", "73946"},
               {"PercentageWG", "1.16"}, {"PercentageWN", "0"}}},
        {512, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "284.41"}, {"MaxYearContributionWage", "73946"},
               {"PercentageWG", "3.33"}, {"PercentageWN", "0"}}},
        {600, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "194.8391"}, {"MaxYearContributionWage", "50853"}}},
        {601, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "194.8391"}, {"MaxYearContributionWage", "50853"},
               {"PercentageWG", "3.33"}, {"PercentageWN", "0"}}},
    });
    // Report 11 loses its rows for components 1410-1412 and 3040-3042; 1390-1392 move to row 160
    // and 1504 to row 150. The RDD descriptions follow: "Awf Wn" at 160 is deleted, "Loon Wfsv" at
    // 150 becomes "Uniform premieloon" at 160, and "Auto van de zaak" moves from 180 to 150.
    Run({"Delete from tbl_wage_reports where wr_reportnumber = 11 and wr_wagecomponent in (1410,1411,1412,3040,3041,3042);",
         "Update tbl_wage_reports set wr_rownr = 160 where wr_reportnumber = 11 and wr_wagecomponent in (1390,1391,1392);",
         "Update tbl_wage_reports set wr_rownr = 150 where wr_reportnumber = 11 and wr_wagecomponent in (1504);",
         "Delete from tbl_descriptions where ds_group = \"RDD\" and ds_project = 160 and ds_description = \"Awf Wn\";",
         "Update tbl_descriptions set ds_description = \"Uniform premieloon\", ds_project = 160 where ds_group = \"RDD\" "
         "and ds_project = 150 and ds_Description = \"Loon Wfsv\";",
         "Update tbl_descriptions set ds_project = 150 where ds_group = \"RDD\" and ds_project = 180 and ds_Description = "
         "\"Auto van de zaak\";"});
    // Imported before the standard calculation is refreshed, which is this step's last action.
    ImportReport("Loonstrook2012.dat");
    // Refreshes the standard calculation's blobs from the 2013 files named in UpdateOperations.h.
    RefreshStandardWageCalculation();
    return true;
}

bool Update20130106()
{
    // Two reports, imported in this order.
    ImportReports({"Manuren per project.dat", "Manuren per werknemer.dat"});
    return true;
}

bool Update20130108()
{
    // No filter: every bank number and every wage run allowance gets payment method 0.
    Run({"update tbl_banknummers set bn_payment_method = 0;", "update TBL_LOONRUN_VERGOEDINGEN set PV_PAYMENT_METHOD = 0;"});
    return true;
}

bool Update20130109()
{
    // Only these two dates are removed from the special days; 20130111 removes leave registrations
    // of type 3 on the same two dates.
    RunSQL("delete from TBL_ALGEMEEN_BIJZONDERE_DAGEN where (BD_DATUM = cast(\"2013-05-05\" as date)) or (BD_DATUM = "
           "cast(\"2013-03-29\" as date))");
    return true;
}

bool Update20130110()
{
    // Same work as 20130101; its column guard turns a repeat into a no-op.
    return Update20130101();
}

bool Update20130111()
{
    // Dutch employers only, as in 20130105.
    if (!EmployerIn("NL"))
        return true;
    CloseTaxPeriodZero();
    // The young-handicapped flag is cleared only where the handicapped flag is "T".
    RunSQL("Update tbl_werknemer_loontechnisch set we_is_younghandicapped = null where we_is_handicapped = \"T\"");
    RefillWageCalcJournal();
    // The two columns are dropped in one statement, and only when both exist; a table with only
    // one of them keeps it.
    if (ColumnExists("tbl_werknemer_loontechnisch", "we_zvw_emp_pays") &&
        ColumnExists("tbl_werknemer_loontechnisch", "we_zvw_lower_tariff"))
        RunSQL("Alter table tbl_werknemer_loontechnisch drop we_zvw_emp_pays,drop we_zvw_lower_tariff ");
    // Also sets "Getsetting" to FALSE; 20130213 and 20130402 set it back to TRUE.
    Run({"delete from tbl_verlofregistratie where vre_startdatum = \"03/29/2013\" and vre_type = 3",
         "delete from tbl_verlofregistratie where vre_startdatum = \"05/05/2013\" and vre_type = 3",
         "update tbl_instellingen set INS_VALUE=\"FALSE\" where INS_DESCRIPTION=\"Getsetting\""});
    // Taxes 1, 3 and 4 get new values over those of 20130105, e.g. Franchise 5.47 becomes 5.54 for
    // taxes 1 and 3.
    SetIncomeTaxAttributes({
        {1, {{"Franchise", "5.54"}, {"MaxDayWage", "25.74"}, {"MaxHourWage", "25.74"}, {"MaxYearContributionWage", "50853"},
             {"PercentageWG", "10.5"}, {"PercentageWN", "10.5"}}},
        {4, {{"Franchise", "0"}, {"MaxDayWage", "194.8391"}, {"MaxYearContributionWage", "50853"}, {"PercentageWG", "0.75"},
             {"PercentageWN", "0"}}},
        {3, {{"Franchise", "5.54"}, {"MaxDayWage", "25.74"}, {"MaxYearContributionWage", "50853"}, {"PercentageWG", "0.9"},
             {"PercentageWN", "0"}}},
    });
    // Replaces the report of that name if there is one.
    ImportReport("vs_in_geld_2013.dat");
    return true;
}

// ---- sub-version 2

namespace {

// A module's position in this list becomes its MOD_ID: "Algemeen" is 0 and "Web portal", the 50th
// entry, is 49. Inserting an entry in the middle renumbers every module after it.
const char* const ActivityModules[] = {
    "Algemeen", "Systeembeheer", "Relatiebeheer", "Boekhouding", "Contractbeheer", "Facturatie", "Inkoop",
    "Personeelsbeheer", "Lonen", "Uren en Roosters", "Management Informatie", "Help", "Verlofregistratie",
    "Ziekteregistratie", "Uitvoeringsplanning personeel", "Uitvoeringsplanning werkbonnen", "Activa", "Telebankieren",
    "Aanmaningen", "Opleidingen", "Arbeidsovereenkomsten", "Correspondentie manager", "Vrije velden", "Offertes",
    "Taken", "Facturatie = e-facturen", "Betaaladvieslijst", "Ploegenplanning", "Hotel forecast", "CRM",
    "Analyse en rapportage", "Cordares", "Materiaal en middelen", "Voorraad", "Aangifte loonheffingen",
    "Jaarconversie", "Authorisatie en gebruikersrechten", "Sedis", "Imports (algemeen)", "Exports (algemeen)",
    "Grootboekkaart", "Openstaande posten", "BTW aangifte", "Werkgever instellingen", "Auto van de zaak",
    "Koppeling schoonmaakplanning", "Organisatorische eenheden", "Incidenten beheer", "Instellingen", "Web portal"};

}  // namespace

bool Update20130201()
{
    // The table is emptied and rebuilt whole, so a repeated run ends with the same 50 rows.
    RunSQL("delete from TBL_ACTIVITY_MODULE");
    rtl::Owned<TUniKvQuery> query =
        NewQuery("insert into TBL_ACTIVITY_MODULE (MOD_ID, MOD_DESCRIPTION) values (:MOD_ID, :MOD_DESCRIPTION)");
    int32_t id = 0;
    for (const char* description : ActivityModules) {
        query->ParamByName("MOD_ID")->SetAsInteger(id++);
        query->ParamByName("MOD_DESCRIPTION")->SetAsString(description);
        query->ExecSQL();
    }
    return true;
}

bool Update20130202()
{
    // No report number in the filter: rows 21 and 26 of every wage report get column type 3.
    RunSQL("update TBL_WAGE_REPORTS set wr_coltype = 3 where wr_rownr in (21, 26)");
    return true;
}

bool Update20130203()
{
    // Only for a calculation with 12 periods; an empty period table gives 0 and skips.
    if (PeriodCount() != 12)
        return true;
    // 20130204 renumbers NUMMER and then adds PRM_INDL_WEKEN again, so the key is dropped here
    // while row 1 still shows the old two-week span; the index check lets a repeated run pass.
    if (FirstRowIs("INDL_WEKEN", "01/01/2013", "01/13/2013") && AlgIndexExists("PRM_INDL_WEKEN"))
        RunSQL("alter table INDL_WEKEN drop CONSTRAINT PRM_INDL_WEKEN;");
    // Same for the two-week table, recognised by row 1 still running to 01/20/2013.
    if (FirstRowIs("INDL_2WEKEN", "01/01/2013", "01/20/2013") && AlgIndexExists("PRM_INDL_2WEKEN"))
        RunSQL("alter table INDL_2WEKEN drop CONSTRAINT PRM_INDL_2WEKEN;");
    return true;
}

// Same gate as 20130203: only a 12-period calculation is reshaped.
bool Update20130204()
{
    if (PeriodCount() != 12)
        return true;
    // The group raise runs before the renumbering, so mod(NUMMER,4) tests the old numbers: old
    // rows 4, 8, 12 (new 5, 9, 13) get GROEPKODE+1. Row 1 is then cut to 01/01-01/06, row 2
    // inserted for 01/07-01/13 and the key restored. Afterwards row 1 ends 01/06, so a repeated
    // run no longer matches.
    if (FirstRowIs("INDL_WEKEN", "01/01/2013", "01/13/2013"))
        Run({"update indl_weken set GROEPKODE = GROEPKODE + 1 where mod(NUMMER,4) = 0;",
             "update indl_weken set NUMMER = NUMMER + 1 where NUMMER > 1;",
             "update indl_weken set PI_VAN = \"01/01/2013\", PI_TOT = \"01/06/2013\" where NUMMER = 1;",
             "insert into indl_weken ( NUMMER, PI_VAN, PI_TOT,  GROEPKODE) values (2, \"01/07/2013\", \"01/13/2013\", 1);",
             "alter table INDL_WEKEN add CONSTRAINT PRM_INDL_WEKEN PRIMARY KEY (NUMMER);"});
    // Row 1 becomes 01/01-01/13, even old numbers get a higher group, rows after 1 move up one
    // number, and a new row 2 covers 01/14-01/27. Rows 3 to 25 then shift seven days later, and
    // row 26 only its start, with group 13. Row 1 ending 01/13 keeps a repeated run from matching.
    if (FirstRowIs("INDL_2WEKEN", "01/01/2013", "01/20/2013"))
        Run({"update indl_2weken set PI_VAN = \"01/01/2013\", PI_TOT = \"01/13/2013\" where NUMMER = 1;",
             "update indl_2weken set GROEPKODE = GROEPKODE + 1 where  mod(NUMMER,2) = 0;",
             "update indl_2weken set NUMMER = NUMMER + 1 where NUMMER > 1;",
             "insert into indl_2weken ( NUMMER, PI_VAN, PI_TOT,  GROEPKODE) values (2, \"01/14/2013\", \"01/27/2013\", 1);",
             "update indl_2weken set PI_VAN = PI_VAN + 7, PI_TOT =PI_TOT + 7 where NUMMER between 3 and 25;",
             "update indl_2weken set PI_VAN = PI_VAN + 7, GROEPKODE = 13 where NUMMER = 26;",
             "alter table INDL_2WEKEN add CONSTRAINT PRM_INDL_2WEKEN PRIMARY KEY (NUMMER);"});
    // Not renumbered: row 1 becomes 01/01-01/27, rows 2 to 11 move seven days earlier, row 12 is
    // set to 11/04-12/01 and row 13 is added for 12/02-12/31 with group 13, giving 13 four-week
    // rows.
    if (FirstRowIs("INDL_4WEKEN", "01/01/2013", "02/03/2013"))
        Run({"update indl_4weken set PI_VAN = \"01/01/2013\", PI_TOT = \"01/27/2013\" where NUMMER = 1;",
             "update indl_4weken set PI_VAN = PI_VAN - 7, PI_TOT = PI_TOT - 7 where NUMMER between 2 and 11;",
             "update indl_4weken set PI_VAN = \"11/04/2013\", PI_TOT = \"12/01/2013\" where NUMMER = 12;",
             "insert into indl_4weken ( NUMMER, PI_VAN, PI_TOT,  GROEPKODE) values (13, \"12/02/2013\", \"12/31/2013\", 13);"});
    return true;
}

bool Update20130205()
{
    if (!EmployerIn("NL"))
        return true;
    std::vector<TTaxAttributes> taxes;
    for (int32_t id : {5, 6, 8, 9, 10})
        taxes.push_back({id, {{"MaxDayWage", "195.5885"}}});
    SetIncomeTaxAttributes(taxes);
    ImportReport("Loonstrook2013.dat");
    RefreshStandardWageCalculation();
    return true;
}

bool Update20130206()
{
    // Only for a calculation with 13 periods.
    if (PeriodCount() != 13)
        return true;
    // Per table: the first and the last row replaced by the 13-period bounds.
    struct TEnds {
        // Lower-case name; FirstRowIs gets it upper-cased, the statements below use it as written.
        const char* Table;
        const char* FirstTo;  // row 1 runs 01/01/2013 .. FirstTo before
        // Number of the table's last row, replaced together with row 1.
        int32_t Last;
        // End of the new row 1, which starts 12/31/2012.
        const char* NewFirstTo;
        // Start of the new last row, which ends 12/29/2013.
        const char* LastFrom;
    };
    // Example for indl_weken: row 1 becomes 12/31/2012-01/06/2013 and row 52 becomes
    // 12/23/2013-12/29/2013.
    const TEnds tables[] = {{"indl_weken", "01/06/2013", 52, "01/06/2013", "12/23/2013"},
                            {"indl_2weken", "01/13/2013", 26, "01/13/2013", "12/16/2013"},
                            {"indl_4weken", "01/27/2013", 13, "01/27/2013", "12/02/2013"}};
    for (const TEnds& t : tables) {
        // Tables whose row 1 does not start 01/01/2013 with the expected end are left alone; after
        // this step row 1 starts 12/31/2012, so a repeated run skips every table.
        if (!FirstRowIs(rtl::UpperCase(t.Table), "01/01/2013", t.FirstTo))
            continue;
        const std::string table = t.Table;
        // Both rows are deleted and inserted again instead of updated; the new first row gets
        // group 1 and the new last row group 13.
        RunSQL("delete from " + table + " where nummer in (1," + std::to_string(t.Last) + ");");
        RunSQL(WeekRowInsert(table, 1, "12/31/2012", t.NewFirstTo, 1));
        RunSQL(WeekRowInsert(table, t.Last, t.LastFrom, "12/29/2013", 13));
    }
    return true;
}

bool Update20130207()
{
    // Rows are read in period-number order, so rows[0] is the lowest-numbered period and rows[1]
    // the first one after it.
    rtl::Owned<TUniKvQuery> query = NewQuery("select * from TBL_ADMIN_PERIODE_INDELING order by PI_PERIODENUMMER");
    query->Open();
    std::vector<std::pair<rtl::TDateTime, rtl::TDateTime>> rows;
    // Reading stops after 15 rows: the test below then tells exactly 14 rows (one opening period
    // plus 13) from fewer or more.
    while (!query->Eof() && rows.size() <= 14) {
        rows.emplace_back(query->FieldByName("PI_DATUM_BEGIN_PERIODE")->AsDateTime(),
                          query->FieldByName("PI_DATUM_EINDE_PERIODE")->AsDateTime());
        query->Next();
    }
    query->Close();
    // Any other count, e.g. 13 rows for a twelve-month table plus opening period, leaves the table
    // as it is.
    if (rows.size() != 14)
        return true;
    rtl::Owned<TkelDate> fromDate(rtl::New<TkelDate>(rows[1].first));
    // Only a period table whose first period after the opening row begins on 01/01/2013 is
    // rebuilt.
    if (fromDate->GetYear() != 2013 || fromDate->GetMonth() != 1 || fromDate->GetDay() != 1)
        return true;
    // The rebuilt periods run to the end date of the last row read.
    rtl::Owned<TkelDate> toDate(rtl::New<TkelDate>(rows.back().second));
    // The Sunday that ends the first four weeks.
    rtl::Owned<TkelDate> splitDate(rtl::New<TkelDate>(static_cast<const TkelDate*>(fromDate.Get())));
    // Example: if GetDayOfWeek gives 2 for Tuesday 01/01/2013, 26 days are added, giving Sunday
    // 01/27/2013, the end of row 1 in the four-week tables of 20130204.
    splitDate->AddDays(28 - fromDate->GetDayOfWeek());
    // The new period holds the old opening period's dates; the conversion object frees it when it
    // goes out of scope at the end of the step.
    TAnnualConversionPeriod conversion(DefaultDatabaseName,
                                       new TkelDatePeriod(rtl::New<TkelDate>(rows[0].first), rtl::New<TkelDate>(rows[0].second)));
    // All old rows were read into rows above, so the rebuild needs nothing from the table and
    // fills it from scratch.
    RunSQL("DELETE FROM TBL_ADMIN_PERIODE_INDELING;");
    // Kind 3 splits into four-week periods after splitDate and merges a leftover into the last
    // one, as described in UpdateOperations.h; the table gets the opening row 0 plus periods
    // numbered from 1.
    RebuildPeriodTable(&conversion, fromDate.Get(), toDate.Get(), splitDate.Get(), 3);
    return true;
}

namespace {

// Dutch hourly wages of 2013 by wage group: amount and education-discount
// amount per age 17 .. 22, and the service-years amount of age 22.
struct TWageGroup {
    // The wage group number written as UU_LOONGROEP.
    int32_t Group;
    // Indexed [age - 17][0] for the wage and [age - 17][1] for the education-discount amount, ages
    // 17 to 22.
    const char* Amounts[6][2];
    // Written only with the age 22 row; the other ages get null.
    const char* ServiceYears;
};

// Six groups; with six ages each they give 36 rows.
const TWageGroup DutchWageGroups[] = {
    {2, {{"4.82", "4.22"}, {"5.89", "5.15"}, {"6.96", "6.09"}, {"8.03", "7.03"}, {"9.10", "7.96"}, {"10.70", "9.37"}}, "11.02"},
    {3, {{"5.05", "4.43"}, {"6.18", "5.41"}, {"7.30", "6.39"}, {"8.42", "7.38"}, {"9.55", "8.36"}, {"11.23", "9.83"}}, "11.57"},
    {4, {{"5.31", "4.63"}, {"6.48", "5.66"}, {"7.66", "6.69"}, {"8.84", "7.72"}, {"10.02", "8.75"}, {"11.79", "10.29"}}, "12.11"},
    {5, {{"5.57", "4.86"}, {"6.81", "5.94"}, {"8.05", "7.02"}, {"9.29", "8.10"}, {"10.52", "9.18"}, {"12.38", "10.80"}}, "12.71"},
    {6, {{"5.80", "5.05"}, {"7.08", "6.18"}, {"8.37", "7.30"}, {"9.66", "8.42"}, {"10.95", "9.54"}, {"12.88", "11.23"}}, "13.21"},
    {9, {{"6.08", "5.31"}, {"7.44", "6.48"}, {"8.79", "7.66"}, {"10.14", "8.84"}, {"11.49", "10.02"}, {"13.53", "11.79"}}, "13.87"},
};

// Group 1 wages for ages 15 to 23, read at index age - 15, e.g. age 15 gives "2.68" and age 23
// gives "8.92".
const char* const GroupOneAmounts[] = {"2.68", "3.08", "3.53", "4.06", "4.69", "5.49", "6.47", "7.59", "8.92"};

}  // namespace

bool Update20130208()
{
    if (!EmployerIn("NL"))
        return true;
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    // Any non-empty value of this setting means the step ran before; the value is only written
    // after all inserts, so a step that fails midway runs again from the start.
    if (!settings->GetSetting("01_01_2013_HOURLY_WAGE_UPDATE", "", 11, 0).empty())
        return true;
    {
        // The amounts are written with "." as decimal separator.
        TSeparatorScope separators;
        AlgSetEnglishSeparators();
        // The whole table is emptied, so wages of other groups and ages not listed here are gone
        // afterwards.
        RunSQL("Delete from TBL_CAO_UURLONEN;");
        // Nine rows for group 1, one per age from 15 to 23.
        for (int32_t age = 15; age <= 23; ++age)
            RunSQL("insert into TBL_CAO_UURLONEN (UU_LEEFTIJD,UU_LOONGROEP,UU_BEDRAG,DATE_FROM,DATE_TO) values (" +
                   std::to_string(age) + ", 1, " + GroupOneAmounts[age - 15] + ", \"12/01/2012\", null)");
        // Example: group 2, age 22 inserts amount 10.70, education discount 9.37 and service years
        // 11.02; ages 17 to 21 insert null for service years.
        for (const TWageGroup& group : DutchWageGroups)
            for (int32_t age = 17; age <= 22; ++age)
                RunSQL("insert into TBL_CAO_UURLONEN (UU_LEEFTIJD,UU_LOONGROEP,UU_BEDRAG,DATE_FROM, "
                       "UU_BEDRAG_EDUCATIONDISCOUNT, UU_BEDRAG_SERVICEYEARS) values (" +
                       std::to_string(age) + ", " + std::to_string(group.Group) + ", " + group.Amounts[age - 17][0] +
                       ", \"2012/12/01\", " + group.Amounts[age - 17][1] + ", " +
                       (age == 22 ? group.ServiceYears : "null") + ")");
    }
    // Marks the step as done for the guard above; the stored text matters only in being non-empty.
    settings->SetSetting("01_01_2013_HOURLY_WAGE_UPDATE", "2012/05/01", 11, 0);
    return true;
}

bool Update20130209()
{
    // Every delivery line's stock quantity is set to its quantity.
    RunSQL("update tbl_leveringregel set frg_aantal_voorraad = frg_aantal");
    return true;
}

bool Update20130210()
{
    // Every tax year row and every collective agreement row is set, for Dutch employers only.
    if (EmployerIn("NL"))
        Run({"Update tbl_tax_years set ty_year = 2013", "Update TBL_CAO_ALGEMEEN set CA_PERC_EINDEJAARSUITKERING = 1.6"});
    return true;
}

bool Update20130211()
{
    ImportReport("overlap hetzelfde project.dat");
    return true;
}

bool Update20130213()
{
    // Added for employers of any country, before the Dutch gate below.
    AddColumnWhenMissing("tbl_hulp_vergoedingen", "pv_aantal_sv_dagen",
                         " Alter table tbl_hulp_vergoedingen add pv_aantal_sv_dagen integer;");
    if (!EmployerIn("NL"))
        return true;
    // Four reports, imported in this order.
    ImportReports({"PremiesPensioenKolommen2013.dat", "PremiesWerkgeverBelasting2013.dat",
                   "Specification tax contributions per employee 2013.dat", "Loonstrook2013.dat"});
    // Workflow rows are found by their description texts, so rows with other texts stay untouched.
    Run({"Update TBL_WORKFLOW_DESC set WFD_GROUP = 1002 where WFD_DESCRIPTION = \"Werkgever premies belasting\"",
         "Update TBL_WORKFLOW_DESC set WFD_GROUP = 1002, WFD_REPORTORDER = 12 where WFD_DESCRIPTION = \"Spec. bel. premies "
         "per werknemer\"",
         "Update TBL_WORKFLOW_DESC set WFD_GROUP = 1002, WFD_REPORTORDER = 10 where WFD_DESCRIPTION = \"Premies "
         "pensioenfonds kolommen\" and WFD_kind = 60",
         "Update tbl_income_taxes set it_description = \"ZVW werkgeversheffing\" where it_id = 11",
         "Update tbl_income_taxes set it_description = \"ZVW werknemersbijdrage\" where it_id = 12",
         "Update tbl_kop_grootboek_journaal set kgj_journaalomschrijving = \"Afrekenen VS-uren wet. voorgaand jaar\" where "
         "kgj_id = 4072",
         "update tbl_bao_vergoedingen set vg_kode_berekening = 1 where vg_kode_vergoeding = -6;",
         "Update tbl_wage_reports set wr_colnr = 4 where wr_wagecomponent = 1504 and wr_reportnumber = 11 and wr_coltype "
         "= 3 and wr_colnr = 3;",
         "Update tbl_wage_reports set wr_coltype = 9 where wr_reportnumber = 10 and wr_wagecomponent = 1390 and "
         "wr_coltype = 5 and wr_colnr = 1;"});
    // Adds report 11's row 150 for component 1504 with column type 5, column 3 only once; 20130402
    // later changes its column type to 9.
    RunWhenAbsent("Select * from tbl_wage_reports where wr_reportnumber = 11 and wr_wagecomponent = 1504 and wr_coltype "
                  "= 5 and wr_colnr = 3 and wr_rownr =150",
                  "insert into tbl_wage_reports (wr_id,wr_wagecomponent,wr_coltype,wr_colnr,wr_rownr,wr_reportnumber) "
                  "values (gen_id(gn_wage_reports,1),1504,5,3,150,11);");
    // Inserted once, checked by allowance code -12.
    RunWhenAbsent("Select * from tbl_bao_vergoedingen where vg_kode_vergoeding = -12",
                  "insert into tbl_bao_vergoedingen (VG_KODE_VERGOEDING,VG_IS_VERGOEDING_OF_INHOUDING,VG_OMSCHRIJVING,"
                  "VG_KODE_BEREKENING,VG_KODE_VERMENIGVULDIG,VG_GROOTBOEKNUMMER,VG_DRUKT_OP_GEBOUWEN,"
                  "VG_BEL_TYPE_VERGOEDING,VG_ALLOWANCE_CODE,VG_UNITY,VG_VALUE,VG_BUILD_VACATION,VG_BUILD_ENDYEAR,"
                  "VG_KOSTENSOORT,VG_EXPORTCODE,VG_USEMAXVALUE,VG_MAXVALUE,VG_USE_PREDEFINIED_ALLOWANCE,"
                  "VG_PERIODTYPE_MAXBEDRAG) values  (-12,1,\"Levensloop opname ouder dan 61\",10,1,4000,\"F\",-1,null,"
                  "-1,null,\"F\",\"F\",0,null,null,null,null,null)");
    RunSQL("Update tbl_bao_vergoedingen set vg_kode_berekening = 12 where vg_kode_vergoeding = -9");
    // Taxes 13 and 14 get their values here; 510, 511 and 512 get new values over those of
    // 20130105.
    SetIncomeTaxAttributes({
        {14, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "195.5885"}, {"MaxYearContributionWage", "50853"}}},
        {13, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "194.84"}, {"MaxYearContributionWage", "50853"},
              {"PercentageWG", "1.25"}, {"PercentageWN", "0"}}},
        {510, {{"Franchise", "49"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "194.84"}, {"MaxYearContributionWage", "50853"},
               {"PercentageWG", "17.09"}, {"PercentageWN", "4.61"}}},
        {511, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "292.26"}, {"MaxYearContributionWage", "76279.5"},
               {"PercentageWG", "0.96"}, {"PercentageWN", "0.20"}}},
        {512, {{"Franchise", "0"}, {"MaxYearFranchise", "0"}, {"MaxDayWage", "292.26"}, {"MaxYearContributionWage", "76279.5"},
               {"PercentageWG", "0"}, {"PercentageWN", "0"}}},
    });
    // Also switches "Getsetting" back to TRUE after 20130111 set it to FALSE.
    Run({"Update TBL_WERKGEVER_BEREKENING set WG_LABOUR_COST_PERC = 1.5",
         "update tbl_instellingen set INS_VALUE=\"TRUE\" where INS_DESCRIPTION=\"Getsetting\""});
    // Refreshed after the report and tax changes above.
    RefreshStandardWageCalculation();
    return true;
}

// ---- sub-version 4

bool Update20130401()
{
    if (!EmployerIn("NL"))
        return true;
    // Adds calculation code 14 once; its allowance and deduction rubriques 907 and 1107 are
    // journal headings added below.
    RunWhenAbsent("Select * from tbl_berekening_kode_verg where kv_name = \"NormalFiscalTax\"",
                  "insert into tbl_berekening_kode_verg (KV_KODE_BEREKENING_VER,KV_OMSCHRIJVING,KV_NAME,"
                  "KV_RUBRIQUE_ALLOWANCE,KV_RUBRIQUE_DEDUCTION) values (14,\"Loonheffing normaal\",\"NormalFiscalTax\","
                  "907,1107);");
    // Prefix shared by the four heading inserts; each values text below supplies the rest,
    // including its closing parenthesis.
    const std::string journalInsert =
        "insert into tbl_kop_grootboek_journaal (KGJ_ID,KGJ_VELDNAAM,KGJ_JOURNAALOMSCHRIJVING,KGJ_GBNRDEBET,"
        "KGJ_GBNRCREDIT,KGJ_KANDEBET,KGJ_KANCREDIT,KGJ_OUDVELDINDEXDEBET,KGJ_OUDVELDINDEXCREDIT,KGJ_EXPORTACCOUNTVIEW,"
        "KGJ_KOSTENSOORT,KGJ_DEBCRED,KGJ_VERDEEL1,KGJ_VERDEEL2,KGJ_TABLENAME,KGJ_DEBETCOLNAME,KGJ_CREDITCOLNAME,"
        "KGJ_INTEGRATION,KGJ_INTEGRATION_SUBCODE,KGJ_PRODUCTIVE,KGJ_COSTDEBET,KGJ_COSTCREDIT,KGJ_ORGANIZATION,COL_HOURS,"
        "COL_BASE,COL_VALUE,KGJ_EMP_RUB_ID,KGJ_NAME_TAX,KGJ_EMPLOYER,KGJ_WAGESLIP_COLON,KGJ_TAXNAME,KGJ_TEMPLATE_ID,"
        "KGJ_JOURNALEDITABLE,KGJ_CUMULATIVE,KGJ_GBNRDEBET_1,KGJ_GBNRCREDIT_1) values (";
    // Each entry's id is checked for presence and also written as the first value of its text, so
    // both must agree for the guard to hold.
    const std::pair<int32_t, const char*> headings[] = {
        {907, "907,\"LoonheffingBijtelling\",\"Loonheffing bijtelling\",\"4000\",\"0\",\"T\",\"F\",4,0,\"T\",\"10\",\"T\","
              "0,0,null,null,null,1,0,2,1,0,null,null,null,null,null,null,null,null,null,null,0,1,null,null);"},
        {1107, "1107,\"LoonheffingAftrek\",\"Loonheffing aftrek\",\"0\",\"4000\",\"F\",\"T\",0,70,\"T\",\"10\",\"F\",0,0,"
               "null,null,null,1,0,2,0,1,null,null,null,null,null,null,null,null,null,null,0,1,null,null);"},
        {925, "925,\"LoonheffingBijtellingNorm\",\"Loonheffing bijtelling normaal tarief\",\"0\",\"0\",\"F\",\"T\",0,null,"
              "\"T\",\"0\",\"F\",0,0,null,null,null,1,-1,0,0,0,null,null,null,null,null,null,null,null,null,null,0,1,"
              "null,null);"},
        {1125, "1125,\"LoonheffingAftrekNorm\",\"Loonheffing aftrek normaal tarief\",\"0\",\"0\",\"F\",\"T\",0,null,\"T\","
               "\"0\",\"F\",0,0,null,null,null,1,-1,0,0,0,null,null,null,null,null,null,null,null,null,null,0,1,null,"
               "null);"}};
    for (const auto& [id, values] : headings)
        RunWhenAbsent("Select * from tbl_kop_grootboek_journaal where kgj_id = " + std::to_string(id),
                      journalInsert + values);
    const std::string reportInsert =
        "insert into tbl_wage_reports (WR_ID,WR_WAGECOMPONENT,WR_COLTYPE,WR_COLNR,WR_ROWNR,WR_REPORTNUMBER) values (";
    // Allowance -10 then uses calculation code 14; the report rows of the four headings are
    // removed before being inserted again, so repeated runs do not double them.
    Run({"Update tbl_bao_vergoedingen set vg_kode_berekening = 14 where vg_kode_vergoeding = -10",
         "Delete from tbl_wage_reports where wr_reportnumber = 11 and wr_wagecomponent in (907,925,1107,1125);"});
    // Four rows of report 11, all at row 235, each with its own id from gn_wage_reports.
    for (const char* values : {"gen_id(gn_wage_reports,1),907,3,10,235,11);", "gen_id(gn_wage_reports,1),925,3,4,235,11);",
                               "gen_id(gn_wage_reports,1),1107,4,-10,235,11);",
                               "gen_id(gn_wage_reports,1),1125,4,5,235,11);"})
        RunSQL(reportInsert + values);
    // Deleted before the insert, so RDD description 1125 exists once after each run.
    Run({"Delete from tbl_descriptions where ds_group = \"RDD\" and ds_value = 1125",
         "insert into tbl_descriptions (DS_ID,DS_GROUP,DS_VALUE,DS_DESCRIPTION,DS_PROJECT,DS_IMAGE,DS_PROJ_ID,"
         "DS_SHORTDESCRIPTION,DS_FIELDNAME,DS_OVERRULE,DS_EXPORTCODE) values (gen_id(gn_descriptoins,1),\"RDD\""
         ",1125,\"Alleen loonheffing\",\"235\",null,2,null,null,0,\"0\");"});
    RefreshStandardWageCalculation();
    // Runs for Dutch employers only, after the standard calculation is refreshed.
    RunSQL("Update tbl_korvane set kv_Nieuwjaar = \"F\"");
    return true;
}

bool Update20130402()
{
    if (!EmployerIn("NL"))
        return true;
    // Matches the row inserted by 20130213 (component 1504, type 5, column 3) and turns it into
    // type 9.
    RunSQL("Update tbl_wage_reports set wr_coltype = 9 where wr_wagecomponent = 1504 and wr_reportnumber = 11 and "
           "wr_coltype = 5 and wr_colnr = 3;");
    ImportReports({"Loonstrook2013.dat", "vs_in_uren_per_reservering_2012.dat"});
    RefreshStandardWageCalculation();
    // Sets "Getsetting" to TRUE for Dutch employers only.
    RunSQL("update tbl_instellingen set INS_VALUE=\"TRUE\" where INS_DESCRIPTION=\"Getsetting\"");
    return true;
}

bool Update20130403()
{
    // Replaces the report of that name if there is one.
    ImportReport("Contract overview.dat");
    return true;
}

namespace {

// Belgian hourly wages of 2013 (groups in the order they are written).
const std::pair<int32_t, const char*> BelgianWageGroups[] = {
    {2, "12.2035"},  {3, "12.5925"},  {4, "12.7140"},  {5, "12.9760"},  {6, "13.0110"},  {8, "13.3915"},
    {9, "13.5480"},  {10, "13.3915"}, {11, "13.5290"}, {44, "12.4405"}, {12, "13.9090"}, {13, "13.8120"},
    {14, "14.6505"}, {15, "15.0300"}, {16, "15.5125"}, {17, "13.8120"}, {18, "14.1575"}, {19, "14.3995"},
    {20, "14.6435"}, {25, "13.2865"}, {26, "13.8120"}, {27, "14.1575"}, {28, "14.3995"}, {29, "14.6435"},
    {45, "13.4400"}, {30, "14.3355"}, {31, "14.6000"}, {32, "14.6000"}, {33, "15.0115"}, {34, "15.3855"},
    {35, "15.8050"}, {36, "16.4380"}, {38, "14.3695"}, {39, "14.7905"}, {40, "15.2770"}, {41, "16.3490"},
    {42, "16.4160"}, {43, "16.9015"}};

}  // namespace

bool Update20130404()
{
    // Runs only for Belgian employers whose CAO code is not "32201"; without an affiliation row
    // GetCaoCode is empty, so the step runs.
    if (!EmployerIn("BE") || GetCaoCode() == "32201")
        return true;
    // The whole table is emptied before the Belgian wages are written.
    RunSQL("delete from tbl_cao_uurlonen");
    // 38 groups times ages 16 to 18 gives 114 rows, each age of a group with the same amount.
    for (const auto& [group, amount] : BelgianWageGroups)
        for (int32_t age = 16; age <= 18; ++age)
            RunSQL("insert into TBL_CAO_UURLONEN (UU_LEEFTIJD,UU_LOONGROEP,UU_BEDRAG,DATE_FROM) values (" +
                   std::to_string(age) + (group < 10 ? ", " : ",") + std::to_string(group) + ", " + amount +
                   ", \"1/1/2013\");");
    // Each surcharge sets both tu_bedrage and tu_value to the same amount.
    Run({"update tbl_bao_toeslagen set tu_bedrage=2.2705,tu_value=2.2705 where tu_kode_toeslag=1",
         "update tbl_bao_toeslagen set tu_bedrage=0.4755,tu_value=0.4755 where tu_kode_toeslag=4",
         "update tbl_bao_toeslagen set tu_bedrage=1.4585,tu_value=1.4585 where tu_kode_toeslag=5",
         "update tbl_bao_toeslagen set tu_bedrage=0.7670,tu_value=0.7670 where tu_kode_toeslag=6"});
    return true;
}

// ---- sub-version 5

namespace {

// Refreshes only for Dutch employers and returns true either way, which lets several steps reduce
// to this one call.
bool RefreshWhenDutch()
{
    if (EmployerIn("NL"))
        RefreshStandardWageCalculation();
    return true;
}

}  // namespace

bool Update20130501()
{
    // Replaces the report of that name if there is one.
    ImportReport("frequent illness cases per employee.dat");
    return true;
}

bool Update20130502()
{
    return RefreshWhenDutch();
}

bool Update20130503()
{
    // Guarded, so a repeated run does not fail on the existing column.
    AddColumnWhenMissing("TBL_ZIEKTEGEVAL", "ZG_COVERD_BY_ILLNESS_BENEFIT",
                         "ALTER TABLE TBL_ZIEKTEGEVAL ADD ZG_COVERD_BY_ILLNESS_BENEFIT Varchar(1)");
    return true;
}

bool Update20130504()
{
    // 20130509 repeats these same two imports.
    ImportReports({"Illness overview - compact.dat", "Illness overview - extended.dat"});
    return true;
}

bool Update20130505()
{
    return RefreshWhenDutch();
}

bool Update20130506()
{
    return RefreshWhenDutch();
}

bool Update20130507()
{
    ImportReport("Planning per werknemer.dat");
    return true;
}

bool Update20130508()
{
    // The filter is passed as a parameter, so its line breaks reach the column as they are; only
    // the annual statement workflow of kind 60 is changed.
    rtl::Owned<TUniKvQuery> query = NewQuery("update tbl_workflow_desc set wfd_filter= :filter\r\n"
                                             "where WFD_KIND = 60 and WFD_DESCRIPTION = \"Jaaropgave\"");
    query->ParamByName("filter")->SetAsString("WNM=Werknemer\r\nPSLIPSTYPE=SENTTYPE\r\n");
    query->ExecSQL();
    return true;
}

bool Update20130509()
{
    // Imports the same two files again through 20130504.
    return Update20130504();
}

// ---- sub-version 6

bool Update20130601()
{
    ImportReport("auto_van_de_zaak.dat");
    return true;
}

bool Update20130602()
{
    return RefreshWhenDutch();
}

bool Update20130604()
{
    AddColumnWhenMissing("TBL_BOEKSTUK", "BS_DIRECT_DEBIT", "ALTER TABLE TBL_BOEKSTUK ADD BS_DIRECT_DEBIT INTEGER");
    return true;
}

bool Update20130605()
{
    // Ten columns are dropped from each of the two tables, each only when present.
    for (const char* table : {"tbl_wagedecl_collective", "tbl_wagedecl_wngegevenstype"})
        for (const char* column : {"PRLNWAOAOF", "PRLNWAOPMA", "TOTPRLNWGAWHK", "PrLnAWF", "TotVergZVW", "PKINDNSTOUDWN",
                                   "PRLNWAO", "PrLnWgaWhk", "PrLnWwAwf", "VERGZVW"})
            DropColumnWhenPresent(table, column, std::string("Alter table ") + table + " drop " + column);
    // Three Double Precision columns are added to the same two tables, each only when missing.
    for (const char* table : {"tbl_wagedecl_collective", "tbl_wagedecl_wngegevenstype"})
        for (const char* column : {"PSEHHGLN", "TOTWGHZVW", "WGHZVW"})
            AddColumnWhenMissing(table, column, std::string("Alter table ") + table + " add " + column + " Double Precision");
    DropColumnWhenPresent("TBL_WAGEDECL_IKPINITIEELTYPE", "INDPKINDNSTOUDWN",
                          "Alter table TBL_WAGEDECL_IKPINITIEELTYPE drop INDPKINDNSTOUDWN");
    AddColumnWhenMissing("TBL_WAGEDECL_IKPINITIEELTYPE", "IndTijdHk",
                         "Alter table TBL_WAGEDECL_IKPINITIEELTYPE add IndTijdHk varchar(1)");
    if (!EmployerIn("NL"))
        return true;
    // Value 35 of WNDCL and row 35 of report 8 are deleted here along with the others; the two
    // inserts below put them back with new contents, so after this step they exist once.
    Run({"Delete from tbl_descriptions where ds_group = \"WNDCL\" and ds_value in (33,34,35,63,64,65,66,67)",
         "Delete from tbl_wage_reports where wr_reportnumber = 8 and wr_rownr in (33,34,35,63,64,65,66,67)",
         "Update tbl_descriptions set ds_description = \"WghZvw\" where ds_group = \"WNDCL\" and ds_value = 20"});
    // Checks for the value as text "35" and adds it with description PSEHHGLN.
    RunWhenAbsent("Select * from tbl_descriptions where ds_group = \"WNDCL\" and ds_value = \"35\"",
                  "insert into tbl_descriptions (DS_ID,DS_GROUP,DS_VALUE,DS_DESCRIPTION,DS_PROJECT,DS_IMAGE,DS_PROJ_ID,"
                  "DS_SHORTDESCRIPTION,DS_FIELDNAME,DS_OVERRULE,DS_EXPORTCODE) values (gen_id(gn_descriptoins,1),"
                  "\"WNDCL\",\"35\",\"PSEHHGLN\",null,null,1,null,null,null,null)");
    // Row 35 of report 8 comes back with component 0 and column type 0.
    RunWhenAbsent("Select * from tbl_wage_reports where wr_reportnumber = 8 and wr_rownr = 35 and wr_wagecomponent = 0",
                  "insert into tbl_wage_reports (WR_ID,WR_WAGECOMPONENT,WR_COLTYPE,WR_COLNR,WR_ROWNR,WR_REPORTNUMBER) "
                  "values (gen_id(gn_wage_reports,1),0,0,null,35,8)");
    ImportReport("AangifteBelasting2013.dat");
    RunSQL("Update TBL_WORKFLOW_DESC set WFD_GROUP = 1003 where WFD_DESCRIPTION = \"Aangifte belasting\" and WFD_kind = 60");
    return true;
}

bool Update20130606()
{
    if (!EmployerIn("NL"))
        return true;
    // Switches the wage declaration back on after CloseTaxPeriodZero switched it off.
    Run({"update tbl_wage_reports set wr_wagecomponent = 1900, wr_coltype = 4 where wr_reportnumber = 8 and wr_rownr = 26;",
         "update tbl_instellingen set INS_VALUE=\"TRUE\" where ins_description=\"EnableWageDeclaration\";"});
    // Only when the table exists; it is emptied and left with the one version row 1.0.0.64.
    if (AlgTableExists("CORDARESXML_VERSIE"))
        Run({"Delete from cordaresxml_versie",
             "insert into CORDARESXML_VERSIE (MAJOR,MINOR,BUILD,REVISION) values (1,0,0,64);"});
    return true;
}

bool Update20130608()
{
    // A procedure definition, so its own ":NAME" variables are kept out of parameter checking.
    RunDefinition(SpDaysProject);
    return true;
}

// ---- sub-version 8

bool Update20130801()
{
    // Only employees who get their payslip by e-mail and still have no PDF status are marked;
    // those already marked keep their values.
    RunSQL(" update tbl_werknemer_diversen set we_yeardeclaration_sent_status = 1, we_yeardeclaration_pdfstatus = 0  where "
           "we_werknemernummer in (  select wd.we_werknemernummer from tbl_werknemer_diversen wd  inner join "
           "tbl_werknemer_naw wn on wd.we_rel_id = wn.pe_rel_id  inner join tbl_werknemer_loontechnisch wl on "
           "(wd.we_rel_id = wl.we_rel_id) where wl.we_get_payslip_by_email = \"T\")  and we_yeardeclaration_pdfstatus is "
           "null");
    return true;
}

bool Update20130802()
{
    // Added only when no PREGN selection exists yet.
    if (PregnancySelections() == 0)
        InsertPregnancySelection("Pregnancy cases");
    return true;
}

bool Update20130803()
{
    // Dutch employers only.
    if (!EmployerIn("NL"))
        return true;
    // The three message columns are added only when the table exists, each only when missing.
    if (AlgTableExists("CORDARESXML_BERICHT")) {
        AddColumnWhenMissing("CORDARESXML_BERICHT", "BERICHTCOMPUTERNAAM",
                             "Alter table CORDARESXML_BERICHT add BERICHTCOMPUTERNAAM Varchar(50)");
        AddColumnWhenMissing("CORDARESXML_BERICHT", "BERICHTPAD", "Alter table CORDARESXML_BERICHT add BERICHTPAD Varchar(250)");
        AddColumnWhenMissing("CORDARESXML_BERICHT", "BERICHTBESTANDSNAAM",
                             "Alter table CORDARESXML_BERICHT add BERICHTBESTANDSNAAM Varchar(50)");
    }
    // Adds AFDOND value 15 once.
    RunWhenAbsent("Select * from tbl_descriptions where ds_group = \"AFDOND\" and ds_value = 15",
                  "insert into tbl_descriptions (DS_ID,DS_GROUP,DS_VALUE,DS_DESCRIPTION,DS_PROJECT,DS_IMAGE,DS_PROJ_ID,"
                  "DS_SHORTDESCRIPTION,DS_FIELDNAME,DS_OVERRULE,DS_EXPORTCODE) values (gen_id(gn_descriptoins,1),"
                  "\"AFDOND\",15,\"Samenloop Ber. Beg. leer - Voorm. Werk. tot Startk. niv.\",null,null,null,null,null,"
                  "null,null);");
    RefreshStandardWageCalculation();
    return true;
}

bool Update20130804()
{
    // These three tests tell whether a memo's master belongs to a planning, a work order or a
    // quotation.
    const std::string planning = "exists (select 1 from tbl_planning p where p.plan_test = m.tm_master)";
    const std::string workOrder = "exists (select 1 from tbl_workflow w where w.wf_id = m.tm_master)";
    const std::string quotation = "exists (select 1 from tbl_offerte o where o.of_id = m.tm_master)";
    const std::string memo120 = "from tbl_memo m where m.tm_origin = 120 and ";
    // Origin-120 memos that belong to none of the three are deleted.
    RunSQL("delete " + memo120 + "not " + planning + " and not " + workOrder + " and not " + quotation);
    // Work order only gives origin 124, quotation only gives 125; memos of a planning alone, or of
    // a planning with a quotation, stay at 120.
    RunSQL("update tbl_memo m set m.tm_origin = 124 where m.tm_origin = 120 and " + workOrder + " and not " + planning +
           " and not " + quotation);
    RunSQL("update tbl_memo m set m.tm_origin = 125 where m.tm_origin = 120 and " + quotation + " and not " + planning +
           " and not " + workOrder);
    // Memos of both a planning and a work order stay at 120 and get a copy with origin 124 below.
    rtl::Owned<TUniKvQuery> both =
        NewQuery("select m.tm_master, m.tm_prn_bon, m.tm_memo " + memo120 + planning + " and " + workOrder);
    rtl::Owned<TUniKvQuery> insert = NewQuery("insert into tbl_memo\r\n(tm_id, tm_origin, tm_master, tm_prn_bon, tm_memo)\r\n"
                                              "values (:Id, :Origin, :Master, :Prn_bon, :Memo)");
    both->Open();
    // Read first, then written: the copies must not be met by the walk.
    std::vector<std::vector<std::string>> rows;
    // Kept apart from the texts because AsString cannot tell a null from an empty text; a null
    // field clears its parameter so the copy stores null again.
    std::vector<std::vector<bool>> nulls;
    while (!both->Eof()) {
        rows.push_back({both->FieldByName("tm_master")->AsString(), both->FieldByName("tm_prn_bon")->AsString(),
                        both->FieldByName("tm_memo")->AsString()});
        nulls.push_back({both->FieldByName("tm_master")->IsNull(), both->FieldByName("tm_prn_bon")->IsNull(),
                         both->FieldByName("tm_memo")->IsNull()});
        both->Next();
    }
    both->Close();
    const char* const names[] = {"Master", "Prn_bon", "Memo"};
    for (size_t row = 0; row < rows.size(); ++row) {
        // Each copy takes the next GN_MEMO value as its id.
        insert->ParamByName("Id")->SetAsInteger(AlgGeneratorValue(0, DefaultDatabaseName, "GN_MEMO", 1));
        insert->ParamByName("Origin")->SetAsInteger(124);
        for (size_t i = 0; i < 3; ++i) {
            if (nulls[row][i])
                insert->ParamByName(names[i])->Clear();
            else
                insert->ParamByName(names[i])->SetAsString(rows[row][i]);
        }
        insert->ExecSQL();
    }
    return true;
}

bool Update20130805()
{
    // Imported with report order 1.
    ImportReport("Grootboekkaart.dat", 1);
    return true;
}

bool Update20130806()
{
    // Imported with report order 1.
    ImportReport("auto_van_de_zaak.dat", 1);
    return true;
}

bool Update20130807()
{
    // Table, key and generator are created together, only when the table is missing.
    if (!AlgTableExists("TBL_DIRECT_DEBIT"))
        Run({"CREATE TABLE TBL_DIRECT_DEBIT(DD_ID integer NOT NULL,DD_DATE timestamp,DD_DATE_INSERTED timestamp,"
             "DD_DATE_UPDATED char(1),DD_BANK_ACCOUNT_NUMBER varchar(50),DD_IBAN varchar(50),DD_GLOBAL_DESCRIPTION "
             "varchar(300),DD_STATE integer,DD_SOURCE_TYPE integer)",
             "alter table TBL_DIRECT_DEBIT add constraint PK_TBL_DIRECT_DEBIT_0 primary key (DD_ID)",
             "CREATE GENERATOR GN_DIRECT_DEBIT"});
    // Same for the item table and its generator.
    if (!AlgTableExists("TBL_DIRECT_DEBIT_ITEMS"))
        Run({"CREATE TABLE TBL_DIRECT_DEBIT_ITEMS(DDI_ID integer NOT NULL,DDI_DD_REF integer,DDI_INVOICENBR varchar(50),"
             "DDI_BANK_ACCOUNT_NBR varchar(50),DDI_DEBTOR_NBR integer,DDI_BANK_ID integer,DDI_DEBTOR_NAME varchar(255),"
             "DDI_DEBTOR_CITY varchar(100),DDI_WIZARD_DESCRIPTION varchar(100),DDI_INVOICE_EXPIRY_DATE timestamp,DDI_IBAN "
             "varchar(50),DDI_FAC_ID integer,DDI_BS_ID integer,DDI_INVOICE_DESCRIPTION varchar(255),DDI_AMOUNT double "
             "precision)",
             "alter table TBL_DIRECT_DEBIT_ITEMS add constraint PK_TBL_DIRECT_DEBIT_ITEMS_0 primary key (DDI_ID)",
             "CREATE GENERATOR GN_DIRECT_DEBIT_ITEM"});
    return true;
}

bool Update20130808()
{
    // Each group is deleted before its values are inserted, so repeated runs leave DDST 1-2 and
    // DDS 1-3 once each.
    RunSQL("delete from tbl_descriptions where ds_group = \"DDST\"");
    InsertDescription("DDST", 1, "Facturatie");
    InsertDescription("DDST", 2, "Boekhouding");
    RunSQL("delete from tbl_descriptions where ds_group = \"DDS\"");
    InsertDescription("DDS", 1, "Concept");
    InsertDescription("DDS", 2, "Definitief");
    InsertDescription("DDS", 3, "Geincasseerd");
    return true;
}

bool Update20130809()
{
    // Seven reports, imported in this order; earlier steps imported some of them before.
    ImportReports({"frequent illness cases per employee.dat", "Illness overview - compact.dat",
                   "Illness overview - extended.dat", "Industrial accident.dat", "Melding volledig herstel werknemer.dat",
                   "Pregnancies.dat", "Wijzigingen doorgeven.dat"});
    return true;
}

bool Update20130810()
{
    // Dutch employers only.
    if (!EmployerIn("NL"))
        return true;
    // An empty message table gives 0 through IntegerOf, so the generator starts again from 0.
    const int32_t id = IntegerOf("Select max(wdm_id) as id from tbl_wage_declaration_msg", "id");
    // The generator is set to the highest id present, so the next gen_id call gives max + 1.
    RunSQL("Set generator gn_wage_declaration_msg to " + std::to_string(id));
    RefreshStandardWageCalculation();
    return true;
}

// ---- sub-versions 9 to 14

bool Update20130901()
{
    // Any PREGN selections are removed first, so after this step there is exactly one, with the
    // header "Zwangerschappen".
    if (PregnancySelections() > 0)
        RunSQL("Delete from TBL_SELECTIONS where SEL_REFERENCE like \"PREGN\"");
    InsertPregnancySelection("Zwangerschappen");
    return true;
}

bool Update20130902()
{
    // Imported with report order 1.
    ImportReport("Uitzend per werknemer.dat", 1);
    return true;
}

bool Update20130903()
{
    // The column's default is 'T'; 20130904 then sets the rows where it is still null to 'T'.
    AddColumnWhenMissing("tbl_crediteur_factuur", "cf_approval_required",
                         "alter table tbl_crediteur_factuur add cf_approval_required varchar(1) default 'T';");
    return true;
}

bool Update20130904()
{
    // Only rows with a null value change; 'F' values stay.
    RunSQL("update tbl_crediteur_factuur set cf_approval_required = 'T' where cf_approval_required is null;");
    return true;
}

bool Update20131001()
{
    // Guarded, so a repeated run does not fail on the existing column.
    AddColumnWhenMissing("tbl_bestelling", "bst_delivery_complete", "alter table tbl_bestelling add bst_delivery_complete integer");
    return true;
}

bool Update20131101()
{
    // A procedure definition, so its ":NAME" variables stay out of parameter checking.
    RunDefinition(SpOutstandingItem);
    return true;
}

bool Update20131102()
{
    // A procedure definition, run like the one of 20131101.
    RunDefinition(SpOutstandingInvoices);
    return true;
}

bool Update20131104()
{
    // Dutch employers only; others do nothing.
    if (EmployerIn("NL"))
        ImportReport("spaaruren_in_geld.dat");
    return true;
}

bool Update20131105()
{
    // Dutch employers only; the file replaces the earlier imported payslip report of that name.
    if (EmployerIn("NL"))
        ImportReport("Loonstrook2013.dat");
    return true;
}

bool Update20131401()
{
    // Seven reports, imported for Dutch employers only.
    if (EmployerIn("NL"))
        ImportReports({"Openstaande posten cred.dat", "Openstaande posten deb.dat", "Purchase-approval-creditor-settings.dat",
                       "Purchase-approval-overview-exipration-date.dat", "Purchase-approval-overview.dat",
                       "Articles-overview.dat", "Voorraad op peildatum.dat"});
    return true;
}

bool Update20131402()
{
    // The column is added once; the PIART descriptions below run for every employer.
    AddColumnWhenMissing("tbl_invoice_approval_items", "IAI_ROLE_ID",
                         "alter table tbl_invoice_approval_items add IAI_ROLE_ID INTEGER");
    // Value 0 of PIART is renamed; value 2 is added only when missing.
    RunSQL("update tbl_descriptions\r\nset ds_description = 'Statische toekenning'\r\nwhere ds_group = 'PIART' and ds_value = 0");
    RunWhenAbsent("select ds_id from tbl_descriptions\r\nwhere ds_value = 2 and ds_group = 'PIART'",
                  "insert into tbl_descriptions (ds_id, ds_value, ds_description, ds_group)\r\nvalues (gen_id(gn_descriptoins, "
                  "1), 2, 'Dynamische toekenning op basis van rayon', 'PIART')");
    return true;
}

bool Update20131403()
{
    // A trigger definition, so its ":NAME" variables stay out of parameter checking.
    RunDefinition(TriggerBoekstukAd0);
    return true;
}

bool RunStep(const std::string& Name)
{
// Expands each step named in VANTREL_UPDATE_STEPS to a pair of its name as text and its address,
// e.g. {"Update20130101", &Update20130101}.
#define UPDATE_STEPS_ENTRY(Step) {#Step, &Step},
    // Built once on first use; the name looked up must match a function name exactly, including
    // case.
    static const std::map<std::string, bool (*)()> steps = {VANTREL_UPDATE_STEPS(UPDATE_STEPS_ENTRY)};
#undef UPDATE_STEPS_ENTRY
    const auto found = steps.find(Name);
    // An unknown name raises with the name in the message instead of being passed over.
    if (found == steps.end())
        throw rtl::Exception(rtl::Format("Update method %s is not found", {Name}));
    // The step's own result is handed back; a step that raises passes its exception up unchanged.
    return found->second();
}

}  // namespace UpdateSteps
