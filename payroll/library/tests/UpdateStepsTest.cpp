// The dated update steps one by one on small databases made from the schema:
// the country gates, the week tables, the settings that make a step run once,
// the selections, the memos, the schema steps that must not alter twice, and
// the procedures and the trigger they create.
#include "UpdateSteps.h"

#include "AlgDatabase.h"
#include "CompoundFile.h"
#include "KvConfig.h"
#include "Handles.h"
#include "Report.h"
#include "ReportDefinitionFile.h"
#include "StandardCalculation.h"
#include "VantrelFixture.h"
#include "Streams.h"
#include "AlgFunc.h"
#include "SysUtils.h"
#include "dm_WageIncomeTax.h"
#include "kelExpression.h"
#include "un_IncomeTax.h"
#include "tests/PayrollTestDatabase.h"
#include "un_TreeBlob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

class UpdateSteps_ : public ::testing::Test {
protected:
    // A database with the schema and an employer of Country.
    void Make(const std::string& Country, const std::string& Extra = {})
    {
        // emplace destroys the database already held by the optional before building the new one.
        // Calling Make again, as the Belgian tests do after SetUp made a Dutch database, therefore
        // replaces the whole database instead of adding a second employer to it.
        Database.emplace(std::vector<std::string>{TPayrollTestDatabase::Schema});
        // Extra is appended to the same script after the employer insert, so its statements run
        // against employer 1 of the given country. Country is pasted between quotes unescaped, so
        // it must not contain a quote.
        Database->RunSql("insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_KODE_LAND) values (1, 'Linde', '" +
                         Country + "');" + Extra);
    }

    // The data folder holds the built "scripts" folder.
    void SetUp() override
    {
        // The previous data folder is kept so that TearDown can put it back and the change does
        // not reach later tests.
        FDataFolder = LocalConfig().DataFolder;
        // The data folder becomes the parent of the built scripts folder. If KEL_UPDATE_SCRIPTS
        // ends in ".../build/scripts", DataFolder is ".../build", where the steps find their
        // "scripts" subfolder.
        LocalConfig().DataFolder = std::filesystem::path(KEL_UPDATE_SCRIPTS).parent_path().string();
        // Every test starts with a Dutch employer; tests for another country call Make again and
        // so start from a fresh database.
        Make("NL");
    }
    void TearDown() override { LocalConfig().DataFolder = FDataFolder; }

    // Runs Step in a transaction of its own, as the runner does.
    void Step(bool (*Step)())
    {
        // The connection is taken once so that the same connection that started the transaction
        // commits it or rolls it back.
        TUniKvConnection* connection = Database->Connection();
        connection->StartTransaction();
        try {
            // A false result records a fatal failure and returns from Step before the Commit
            // below. Only an exception reaches the catch.
            ASSERT_TRUE(Step());
        } catch (...) {
            // On an exception the step's partial writes are undone, and the exception is rethrown
            // so that the test fails with its message.
            connection->Rollback();
            throw;
        }
        // Committing makes the step's writes visible to the Rows queries that follow and to the
        // next Step, which opens its own transaction.
        connection->Commit();
    }

    // Each result row comes back as one string. As the expected values below show, columns are
    // joined by '|', dates read as M/D/YYYY and a null column is empty.
    std::vector<std::string> Rows(const std::string& SQL) const { return DefaultFormatRows(*Database, SQL); }
    // Runs a script of several ';'-separated statements directly, outside any Step transaction;
    // the tests use it to seed data.
    void Sql(const std::string& Script) { Database->RunSql(Script); }

    // How often the table's layout was changed (every ALTER makes a new format).
    std::string Format(const std::string& Table) const
    {
        // RDB$FORMAT is the Firebird system count of a table's layout versions. at(0) throws when
        // no row matches, so a misspelt table name fails the test instead of comparing empty
        // values.
        return Rows("select RDB$FORMAT from RDB$RELATIONS where RDB$RELATION_NAME = '" + Table + "'").at(0);
    }

    // The rows of the tables the steps of the Dutch year change write.
    std::vector<std::string> Snapshot() const
    {
        // Snapshot concatenates the rows of every query in a fixed order, each ordered by its key.
        // Two snapshots are equal only when each listed table holds the same rows; the last two
        // tables are compared by row count alone.
        std::vector<std::string> all;
        for (const char* sql :
             {"select INS_DESCRIPTION, INS_VALUE from TBL_INSTELLINGEN order by INS_ID",
              "select WR_WAGECOMPONENT, WR_COLTYPE, WR_COLNR, WR_ROWNR, WR_REPORTNUMBER from TBL_WAGE_REPORTS order by WR_ID",
              "select DS_GROUP, DS_VALUE, DS_DESCRIPTION, DS_PROJECT from TBL_DESCRIPTIONS order by DS_ID",
              "select UU_LEEFTIJD, UU_LOONGROEP, UU_BEDRAG from TBL_CAO_UURLONEN order by 1, 2",
              "select KGJ_ID from TBL_KOP_GROOTBOEK_JOURNAAL order by KGJ_ID",
              "select TU_KODE_TOESLAG, TU_VALUE from TBL_BAO_TOESLAGEN order by 1",
              "select count(*) from TT_WAGE_CALC_JOURNAL", "select count(*) from TBL_WORKFLOW_DESC"})
            for (const std::string& row : Rows(sql))
                all.push_back(row);
        // The result has no separator between tables, so only comparing whole snapshots with each
        // other is meaningful.
        return all;
    }

    std::optional<TPayrollTestDatabase> Database;

private:
    std::string FDataFolder;
};

// ---- country gates

TEST_F(UpdateSteps_, ABelgianEmployerRunsTheDutchStepsAsNoOps)
{
    // Seeds rows that the Dutch steps would write or use: a setting, a wage report line, a journal
    // header and an hourly wage. If any step ignored the country gate, Snapshot would differ
    // below.
    Make("BE",
         "insert into TBL_INSTELLINGEN (INS_ID, INS_DESCRIPTION, INS_VALUE, INS_MODULE) values (1, 'EnableWageDeclaration', 'TRUE', 0);"
         "insert into TBL_WAGE_REPORTS (WR_ID, WR_WAGECOMPONENT, WR_COLTYPE, WR_COLNR, WR_ROWNR, WR_REPORTNUMBER) "
         "values (1, 1504, 5, 3, 150, 11);"
         "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID) values (4072);"
         "insert into TBL_CAO_UURLONEN (UU_LEEFTIJD, UU_LOONGROEP, UU_BEDRAG) values (20, 2, 9.5);");
    // Taken after Make, so the seeded rows are part of the baseline.
    const std::vector<std::string> before = Snapshot();
    // No "scripts" folder either: a step that went on would fail on its first report.
    for (bool (*step)() : {UpdateSteps::Update20130105, UpdateSteps::Update20130111, UpdateSteps::Update20130205,
                           UpdateSteps::Update20130208, UpdateSteps::Update20130210, UpdateSteps::Update20130401,
                           UpdateSteps::Update20130402, UpdateSteps::Update20130502, UpdateSteps::Update20130606,
                           UpdateSteps::Update20130803, UpdateSteps::Update20130810, UpdateSteps::Update20131104,
                           UpdateSteps::Update20131105, UpdateSteps::Update20131401})
        Step(step);
    // Equality shows that every step returned true without writing to any snapshot table.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(UpdateSteps_, BelgianHourlyWagesExceptForAgreement32201)
{
    // Two runs of the same step: 32201 is the agreement the step skips, and 32202 is one it
    // handles.
    for (const char* agreement : {"32201", "32202"}) {
        SCOPED_TRACE(agreement);
        // Make per iteration gives each agreement its own fresh database, so the second run does
        // not see what the first one wrote.
        Make("BE", std::string("insert into TBL_WERKGEVER_AANSLUIT (WG_ID, WG_CAO_KODE) values (1, '") + agreement +
                       "');"
                       "insert into TBL_CAO_UURLONEN (UU_LEEFTIJD, UU_LOONGROEP, UU_BEDRAG) values (20, 2, 9.5);"
                       "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_VALUE) values (4, 1);");
        const std::vector<std::string> before = Snapshot();
        // Update20130404 runs under a Belgian employer, unlike the Dutch steps above.
        Step(UpdateSteps::Update20130404);
        if (std::string(agreement) == "32201") {
            EXPECT_EQ(Snapshot(), before);
            continue;
        }
        // The seeded age-20 row is gone. The table now holds 114 rows, all with ages 16 to 18, so
        // the step replaces the wage table instead of adding to it.
        EXPECT_EQ(Rows("select count(*), min(UU_LEEFTIJD), max(UU_LEEFTIJD) from TBL_CAO_UURLONEN"),
                  std::vector<std::string>{"114|16|18"});
        // A spot check of one written row: wage group 44 at age 17 gets 12.4405, valid from 1
        // January 2013.
        EXPECT_EQ(Rows("select UU_BEDRAG, DATE_FROM from TBL_CAO_UURLONEN where UU_LOONGROEP = 44 and UU_LEEFTIJD = 17"),
                  std::vector<std::string>{"12.4405|1/1/2013"});
        // The supplement seeded with code 4 and value 1 ends with both TU_VALUE and TU_BEDRAGE at
        // 0.4755.
        EXPECT_EQ(Rows("select TU_VALUE, TU_BEDRAGE from TBL_BAO_TOESLAGEN"), std::vector<std::string>{"0.4755|0.4755"});
    }
}

// ---- week tables

struct TWeekLayout {
    const char* Name;
    // The number of rows Fill writes into TBL_BEREKENING_PERIODE_INDELING. Going by the tests
    // below, Update20130204 acts on 12 periods and Update20130206 on 13.
    int32_t Periods;
    // Row 1 of the week, two-week and four-week tables.
    const char* Rows[3][2];
};

// Row 1 here spans more than its table's period length (week row 1 runs 1/1 to 1/13), which is the
// shape Update20130204 recognises and shifts.
const TWeekLayout OldLayout{"old 2013", 12, {{"01/01/2013", "01/13/2013"}, {"01/01/2013", "01/20/2013"}, {"01/01/2013", "02/03/2013"}}};
// Row 1 of each table already ends on 1/6, 1/13 and 1/27, which the steps leave alone.
const TWeekLayout NewLayout{"2013", 12, {{"01/01/2013", "01/06/2013"}, {"01/01/2013", "01/13/2013"}, {"01/01/2013", "01/27/2013"}}};
// The same row 1 bounds as the new layout, but with 13 periods, the case only Update20130206
// handles.
const TWeekLayout ThirteenLayout{"13 periods", 13, {{"01/01/2013", "01/06/2013"}, {"01/01/2013", "01/13/2013"}, {"01/01/2013", "01/27/2013"}}};

// Fixture for the three week tables. It seeds them in a chosen layout and reads all of them back
// in one list.
class WeekTables : public UpdateSteps_ {
protected:
    // Rows 1 to 3 and the last rows of each table, in the layout given.
    void Fill(const TWeekLayout& Layout)
    {
        // Every row goes into one script, which Sql runs at once.
        std::string sql;
        for (int32_t n = 1; n <= Layout.Periods; ++n)
            sql += "insert into TBL_BEREKENING_PERIODE_INDELING (PI_PERIODENUMMER) values (" + std::to_string(n) + ");";
        const char* tables[] = {"INDL_WEKEN", "INDL_2WEKEN", "INDL_4WEKEN"};
        // The last-row numbers are the ones the shifted expectations raise by one, to 52, 27 and
        // 13, in TheOldLayoutIsShiftedOnce.
        const int32_t last[] = {51, 26, 12};
        for (int t = 0; t < 3; ++t) {
            // The values are positional, so they follow the tables' column order, which Weeks
            // reads back as NUMMER, PI_VAN, PI_TOT, GROEPKODE. Dates are written as MM/DD/YYYY.
            sql += std::string("insert into ") + tables[t] + " values (1, '" + Layout.Rows[t][0] + "', '" +
                   Layout.Rows[t][1] + "', 1);";
            for (int32_t n = 2; n <= 3; ++n)
                sql += std::string("insert into ") + tables[t] + " values (" + std::to_string(n) + ", '" +
                       std::to_string(n) + "/01/2013', '" + std::to_string(n) + "/07/2013', " + std::to_string(n) + ");";
            sql += std::string("insert into ") + tables[t] + " values (" + std::to_string(last[t]) +
                   ", '12/01/2013', '12/31/2013', 12);";
        }
        // The tables end up with rows 1, 2, 3 and 51 (INDL_WEKEN), 26 (INDL_2WEKEN) or 12
        // (INDL_4WEKEN).
        Sql(sql);
    }
    // Each row starts with its table's name, so equal rows from different tables cannot stand in
    // for one another when two lists are compared.
    std::vector<std::string> Weeks() const
    {
        std::vector<std::string> all;
        for (const char* table : {"INDL_WEKEN", "INDL_2WEKEN", "INDL_4WEKEN"})
            for (const std::string& row : Rows(std::string("select '") + table + "', NUMMER, PI_VAN, PI_TOT, GROEPKODE from " +
                                               table + " order by NUMMER"))
                all.push_back(row);
        return all;
    }
};

TEST_F(WeekTables, TheOldLayoutIsShiftedOnce)
{
    Fill(OldLayout);
    // Between the steps, no primary-key constraint exists on the two tables; it is back after
    // Update20130204 (count 2 below). The renumbering therefore runs without the keys.
    Step(UpdateSteps::Update20130203);
    EXPECT_EQ(Rows("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME in ('PRM_INDL_WEKEN', "
                   "'PRM_INDL_2WEKEN')"),
              std::vector<std::string>{"0"});
    Step(UpdateSteps::Update20130204);
    // The old week row 1 (1/1 to 1/13) is split into rows 1 (1/1 to 1/6) and 2 (1/7 to 1/13). Old
    // rows 2, 3 and 51 move up one number with their dates and groups unchanged.
    EXPECT_EQ(Rows("select NUMMER, PI_VAN, PI_TOT, GROEPKODE from INDL_WEKEN order by NUMMER"),
              (std::vector<std::string>{"1|1/1/2013|1/6/2013|1", "2|1/7/2013|1/13/2013|1", "3|2/1/2013|2/7/2013|2",
                                        "4|3/1/2013|3/7/2013|3", "52|12/1/2013|12/31/2013|12"}));
    // The old two-week row 1 (1/1 to 1/20) becomes two rows of two weeks each, ending 1/13 and
    // 1/27. The later rows move up one number with the dates and groups listed, and the last row
    // becomes 27 with group 13.
    EXPECT_EQ(Rows("select NUMMER, PI_VAN, PI_TOT, GROEPKODE from INDL_2WEKEN order by NUMMER"),
              (std::vector<std::string>{"1|1/1/2013|1/13/2013|1", "2|1/14/2013|1/27/2013|1", "3|2/8/2013|2/14/2013|3",
                                        "4|3/8/2013|3/14/2013|3", "27|12/1/2013|12/31/2013|13"}));
    // The old last row 12 (12/1 to 12/31) becomes 11/4 to 12/1, and a new row 13 covers 12/2 to
    // 12/31 with group 13.
    EXPECT_EQ(Rows("select NUMMER, PI_VAN, PI_TOT, GROEPKODE from INDL_4WEKEN order by NUMMER"),
              (std::vector<std::string>{"1|1/1/2013|1/27/2013|1", "2|1/25/2013|1/31/2013|2", "3|2/22/2013|2/28/2013|3",
                                        "12|11/4/2013|12/1/2013|12", "13|12/2/2013|12/31/2013|13"}));
    EXPECT_EQ(Rows("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME in ('PRM_INDL_WEKEN', "
                   "'PRM_INDL_2WEKEN')"),
              std::vector<std::string>{"2"});
    // Again: row 1 no longer has the old bounds.
    const std::vector<std::string> shifted = Weeks();
    Step(UpdateSteps::Update20130203);
    Step(UpdateSteps::Update20130204);
    Step(UpdateSteps::Update20130206);
    EXPECT_EQ(Weeks(), shifted);
}

TEST_F(WeekTables, TheNewLayoutIsLeftAlone)
{
    Fill(NewLayout);
    const std::vector<std::string> before = Weeks();
    Step(UpdateSteps::Update20130203);
    Step(UpdateSteps::Update20130204);
    Step(UpdateSteps::Update20130206);  // 12 periods: not for this step
    // None of the steps changed any row, so the step that runs on 12 periods also tells the new
    // layout apart from the old one.
    EXPECT_EQ(Weeks(), before);
}

TEST_F(WeekTables, ThirteenPeriodsGetTheirFirstAndLastRows)
{
    Fill(ThirteenLayout);
    Step(UpdateSteps::Update20130204);  // 13 periods: not for this step
    Step(UpdateSteps::Update20130206);
    // Row 1 of every table now starts on 12/31/2012. Week 51 keeps its values, and a week 52 from
    // 12/23 to 12/29 with group 13 is added.
    EXPECT_EQ(Rows("select NUMMER, PI_VAN, PI_TOT, GROEPKODE from INDL_WEKEN where NUMMER in (1, 51, 52) order by 1"),
              (std::vector<std::string>{"1|12/31/2012|1/6/2013|1", "51|12/1/2013|12/31/2013|12",
                                        "52|12/23/2013|12/29/2013|13"}));
    // The last two-week row, 26, is rewritten to 12/16 to 12/29 with group 13.
    EXPECT_EQ(Rows("select NUMMER, PI_VAN, PI_TOT, GROEPKODE from INDL_2WEKEN where NUMMER in (1, 26) order by 1"),
              (std::vector<std::string>{"1|12/31/2012|1/13/2013|1", "26|12/16/2013|12/29/2013|13"}));
    // Four-week row 12 is untouched, and a row 13 from 12/2 to 12/29 is added, overlapping it.
    EXPECT_EQ(Rows("select NUMMER, PI_VAN, PI_TOT, GROEPKODE from INDL_4WEKEN where NUMMER in (1, 12, 13) order by 1"),
              (std::vector<std::string>{"1|12/31/2012|1/27/2013|1", "12|12/1/2013|12/31/2013|12",
                                        "13|12/2/2013|12/29/2013|13"}));
    // A second run must add no row and must not move the start of row 1 back another day.
    const std::vector<std::string> once = Weeks();
    Step(UpdateSteps::Update20130206);
    EXPECT_EQ(Weeks(), once);
}

// Update20130207 rebuilds the admin period table only when it holds exactly periods 0 to 13; with
// 13 rows it must leave the table untouched.
TEST_F(UpdateSteps_, ThePeriodTableIsRebuiltOnlyFromFourteenRows)
{
    // Period 0 is seeded with equal start and end dates; the rebuild keeps it as it is.
    std::string sql = "insert into TBL_ADMIN_PERIODE_INDELING values (0, 'Beginbalans', '01/01/2013', '01/01/2013');";
    for (int32_t month = 1; month <= 12; ++month)
        sql += "insert into TBL_ADMIN_PERIODE_INDELING values (" + std::to_string(month) + ", 'M', '" +
               std::to_string(month) + "/01/2013', '" + std::to_string(month) + "/28/2013');";
    Sql(sql);
    const std::string periods = "select PI_PERIODENUMMER, PI_OMSCHRIJVING, PI_DATUM_BEGIN_PERIODE, "
                                "PI_DATUM_EINDE_PERIODE from TBL_ADMIN_PERIODE_INDELING order by 1";
    const std::vector<std::string> thirteen = Rows(periods);
    Step(UpdateSteps::Update20130207);
    EXPECT_EQ(Rows(periods), thirteen);

    // The 14th row makes the step apply.
    Sql("insert into TBL_ADMIN_PERIODE_INDELING values (13, 'Afsluiting', '12/31/2013', '12/31/2013');");
    Step(UpdateSteps::Update20130207);
    const std::vector<std::string> rebuilt = Rows(periods);
    ASSERT_EQ(rebuilt.size(), 14u);
    EXPECT_EQ(rebuilt[0], "0|Beginbalans|1/1/2013|1/1/2013");
    // The rebuilt periods are consecutive four-week blocks from 1 January. Period 1 is 1/1 to
    // 1/27, period 2 starts the day after, and the description holds both dates as DD-MM-YYYY.
    EXPECT_EQ(rebuilt[1], "1|Periode 1 01-01-2013 tot 27-01-2013|1/1/2013|1/27/2013");
    EXPECT_EQ(rebuilt[2], "2|Periode 2 28-01-2013 tot 24-02-2013|1/28/2013|2/24/2013");
    // The last period does not stop after four weeks: it runs from 12/2 to the end of the year,
    // 12/31.
    EXPECT_EQ(rebuilt[13], "13|Periode 13 02-12-2013 tot 31-12-2013|12/2/2013|12/31/2013");
}

// ---- income-tax attributes

rtl::ItemRef<TIncomeTax> NewTax(const std::string& Name, const std::vector<std::pair<std::string, std::string>>& Attributes)
{
    // Builds an income tax in memory on template 1, with one expression per name and text pair
    // under a tree named "Attributes", ready for WriteIncomeTax.
    rtl::ItemRef<TIncomeTax> tax(new TIncomeTax());
    tax->SetTemplate(1);
    tax->SetName(Name);
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("Attributes"));
    for (const auto& [name, text] : Attributes)
        tree->AddExpression(name, text);
    tax->SetAttributes(tree.Get());
    return tax;
}

std::string Attribute(int32_t Id, const std::string& Name)
{
    // A fresh module per call reads from the database, so the value returned is what the step
    // wrote, not something cached in the test.
    rtl::Owned<TdmWageIncomeTax> module(rtl::New<TdmWageIncomeTax>());
    if (!module->LocateIncomeTax(Id))
        return "<no tax>";
    rtl::Owned<TIncomeTax> tax(module->ReadCurrentIncomeTax());
    auto* found = dynamic_cast<TkelExpression*>(tax->GetAttributes()->GetByPath(Name));
    return found ? found->ExpressionText() : "<none>";
}

TEST_F(UpdateSteps_, IncomeTaxAttributesThatExistGetTheirNewTexts)
{
    // Template 1 exists for SetTemplate(1). The generator at 4 makes the next two taxes get ids 5
    // and 6, which the asserts below rely on.
    Sql("insert into TBL_BEREKENING_PREMIES_TEMPLATE (BPT_ID, BPT_OMSCHRIJVING) values (1, 'Vast');"
        "set generator GN_INCOME_TAXES to 4;");
    {
        rtl::Owned<TdmWageIncomeTax> module(rtl::New<TdmWageIncomeTax>());
        module->WriteIncomeTax(NewTax("WW", {{"MaxDayWage", "180"}, {"Rate", "2,5"}}).Get());  // id 5
        module->WriteIncomeTax(NewTax("WAO", {{"Rate", "1"}}).Get());                         // id 6
    }
    TSeparatorScope keep;
    // The step runs under Dutch separators, with ',' as the decimal separator, so the checks below
    // show both that it writes "195.5885" with a point and that it leaves the separators it found
    // in place.
    AlgSetDutchSeparators();
    Step(UpdateSteps::Update20130205);
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');  // the separators found are back
    EXPECT_EQ(rtl::FormatSettings.ThousandSeparator, '.');
    // MaxDayWage existed on tax 5 and gets its new text. Rate, which the step does not set, keeps
    // "2,5" as written.
    EXPECT_EQ(Attribute(5, "MaxDayWage"), "195.5885");
    EXPECT_EQ(Attribute(5, "Rate"), "2,5");
    // Tax 6 had no MaxDayWage, and the step does not create one.
    EXPECT_EQ(Attribute(6, "MaxDayWage"), "<none>");
    EXPECT_EQ(Attribute(6, "Rate"), "1");
}

// ---- steps that run once

TEST_F(UpdateSteps_, HourlyWagesAreWrittenOnce)
{
    Step(UpdateSteps::Update20130208);
    // On an empty wage table, the step writes 45 rows.
    EXPECT_EQ(Rows("select count(*) from TBL_CAO_UURLONEN"), std::vector<std::string>{"45"});
    // An open-ended row: DATE_TO is null and so reads as an empty last column.
    EXPECT_EQ(Rows("select UU_BEDRAG, DATE_FROM, DATE_TO from TBL_CAO_UURLONEN where UU_LOONGROEP = 1 and UU_LEEFTIJD = 23"),
              std::vector<std::string>{"8.92|12/1/2012|"});
    // A row may lack the service-years amount (age 21) while having the education-discount amount.
    EXPECT_EQ(Rows("select UU_BEDRAG, DATE_FROM, UU_BEDRAG_EDUCATIONDISCOUNT, UU_BEDRAG_SERVICEYEARS from "
                   "TBL_CAO_UURLONEN where UU_LOONGROEP = 9 and UU_LEEFTIJD in (21, 22) order by UU_LEEFTIJD"),
              (std::vector<std::string>{"11.49|12/1/2012|10.02|", "13.53|12/1/2012|11.79|13.87"}));
    // This setting, written in module 11, is what a later run checks to skip the step.
    EXPECT_EQ(Rows("select INS_VALUE, INS_MODULE from TBL_INSTELLINGEN where INS_DESCRIPTION = "
                   "'01_01_2013_HOURLY_WAGE_UPDATE'"),
              std::vector<std::string>{"2012/05/01|11"});
    // Every amount is changed before the second run, so a second run that rewrote the wages would
    // show up in the snapshot.
    Sql("update TBL_CAO_UURLONEN set UU_BEDRAG = 1;");
    const std::vector<std::string> changed = Snapshot();
    Step(UpdateSteps::Update20130208);
    EXPECT_EQ(Snapshot(), changed);
}

TEST_F(UpdateSteps_, ThePregnancySelectionIsAddedOnceAndReplacedInDutch)
{
    const std::string selection = "select SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_TYPE, SEL_HEADERQUERY, "
                                  "SEL_HEADERISQUERY, SEL_CACHED, SEL_FILTER from TBL_SELECTIONS where SEL_REFERENCE = 'PREGN'";
    // The first run adds the selection with an English description.
    Step(UpdateSteps::Update20130802);
    EXPECT_EQ(Rows(selection), std::vector<std::string>{"VW_ILLNESS_CASES|ILLNESSCASEID|description || ' -> ' || "
                                                        "coalesce(dateto,'')|2|Pregnancy cases|F|0|ILLNESKIND = 1"});
    // A second run adds nothing; the count is over the whole table, so no other selection was
    // added either.
    Step(UpdateSteps::Update20130802);
    EXPECT_EQ(Rows("select count(*) from TBL_SELECTIONS"), std::vector<std::string>{"1"});
    // Update20130901 changes only the description, to Dutch text; every other column matches the
    // first assert.
    Step(UpdateSteps::Update20130901);
    EXPECT_EQ(Rows(selection), std::vector<std::string>{"VW_ILLNESS_CASES|ILLNESSCASEID|description || ' -> ' || "
                                                        "coalesce(dateto,'')|2|Zwangerschappen|F|0|ILLNESKIND = 1"});
}

TEST_F(UpdateSteps_, ASettingIsInsertedOrUpdated)
{
    Step(UpdateSteps::Update20130102);
    // Sets the value to something the step does not write, so the second run's effect can be seen.
    Sql("update TBL_INSTELLINGEN set INS_VALUE = 'F';");
    Step(UpdateSteps::Update20130102);
    // The one row shows that the second run updated the setting back to T instead of inserting a
    // second one.
    EXPECT_EQ(Rows("select INS_DESCRIPTION, INS_VALUE, INS_MODULE from TBL_INSTELLINGEN"),
              std::vector<std::string>{"CloseTasksOOSEmployee|T|23"});
}

TEST_F(UpdateSteps_, ReferenceRowsAreWrittenAsGiven)
{
    // The seed holds a stale module 99, two workflow rows with the same description but different
    // kinds, and description rows that the steps replace or leave. GN_DESCRIPTOINS at 10 keeps new
    // description ids clear of the seeded ones.
    Sql("insert into TBL_ACTIVITY_MODULE (MOD_ID, MOD_DESCRIPTION) values (99, 'old');"
        "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND) values (1, 'Jaaropgave', 60);"
        "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND) values (2, 'Jaaropgave', 1);"
        "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'DDS', 9, 'old');"
        "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'PIART', 0, 'Statisch');"
        "set generator GN_DESCRIPTOINS to 10;");
    // Update20131402 runs twice, so the asserts also show that a repeat run writes no duplicate
    // rows.
    for (bool (*step)() : {UpdateSteps::Update20130201, UpdateSteps::Update20130508, UpdateSteps::Update20130808,
                           UpdateSteps::Update20131402, UpdateSteps::Update20131402})
        Step(step);
    // 50 rows with a highest id of 49 means the modules are exactly ids 0 to 49, so the stale
    // module 99 was removed.
    EXPECT_EQ(Rows("select count(*), max(MOD_ID) from TBL_ACTIVITY_MODULE"), std::vector<std::string>{"50|49"});
    EXPECT_EQ(Rows("select MOD_DESCRIPTION from TBL_ACTIVITY_MODULE where MOD_ID in (0, 25, 45, 49) order by MOD_ID"),
              (std::vector<std::string>{"Algemeen", "Facturatie = e-facturen", "Koppeling schoonmaakplanning",
                                        "Web portal"}));
    // Only workflow row 1 (kind 60) gets the filter, although row 2 has the same description; the
    // step also matches on the kind.
    EXPECT_EQ(Rows("select WFD_ID, WFD_FILTER from TBL_WORKFLOW_DESC where WFD_FILTER is not null"),
              std::vector<std::string>{"1|WNM=Werknemer\r\nPSLIPSTYPE=SENTTYPE\r\n"});
    // DDS 9 "old" is gone, and DDS 1 to 3 and DDST 1 to 2 are written. The seeded PIART 0 text is
    // replaced and PIART 2 is added, with no duplicates from the repeated run.
    EXPECT_EQ(Rows("select DS_GROUP, DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS order by DS_GROUP, DS_VALUE"),
              (std::vector<std::string>{"DDS|1|Concept", "DDS|2|Definitief", "DDS|3|Geincasseerd", "DDST|1|Facturatie",
                                        "DDST|2|Boekhouding", "PIART|0|Statische toekenning",
                                        "PIART|2|Dynamische toekenning op basis van rayon"}));
}

// ---- schema steps

TEST_F(UpdateSteps_, SchemaStepsOnTheirOwnLayoutAlterNothing)
{
    // The test schema already has the layout these steps produce. Any ALTER a step ran anyway
    // would raise the table's RDB$FORMAT, so equal formats show that each step checks before it
    // alters.
    const char* tables[] = {"TBL_AANMANINGREGEL", "TBL_WAGEDECL_COLLECTIVE", "TBL_WAGEDECL_WNGEGEVENSTYPE",
                            "TBL_WAGEDECL_IKPINITIEELTYPE", "TBL_BOEKSTUK", "CORDARESXML_BERICHT", "TBL_DIRECT_DEBIT"};
    std::vector<std::string> before;
    for (const char* table : tables)
        before.push_back(Format(table));
    for (bool (*step)() : {UpdateSteps::Update20130101, UpdateSteps::Update20130110, UpdateSteps::Update20130605,
                           UpdateSteps::Update20130604, UpdateSteps::Update20130803, UpdateSteps::Update20130807})
        Step(step);
    std::vector<std::string> after;
    for (const char* table : tables)
        after.push_back(Format(table));
    EXPECT_EQ(after, before);
}

TEST_F(UpdateSteps_, WageDeclarationColumnsOfTheOldLayoutAreReplaced)
{
    // Rolls both tables back to an older layout: WGHZVW and INDTIJDHK are dropped, and PRLNWAO,
    // VERGZVW and INDPKINDNSTOUDWN are added.
    Sql("alter table TBL_WAGEDECL_COLLECTIVE drop WGHZVW, add PRLNWAO double precision, add VERGZVW double precision;"
        "alter table TBL_WAGEDECL_IKPINITIEELTYPE drop INDTIJDHK, add INDPKINDNSTOUDWN varchar(1);");
    Step(UpdateSteps::Update20130605);
    // After the step, the older-layout columns are gone and the dropped ones are back; the list
    // covers the columns of both tables.
    EXPECT_EQ(Rows("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME in "
                   "('TBL_WAGEDECL_COLLECTIVE', 'TBL_WAGEDECL_IKPINITIEELTYPE') order by 1"),
              (std::vector<std::string>{"INDTIJDHK", "PSEHHGLN", "TOTWGHZVW", "WDC_ID", "WDI_ID", "WGHZVW"}));
}

TEST_F(UpdateSteps_, TheDeclarationGeneratorFollowsTheMessages)
{
    Sql("set generator GN_WAGE_DECLARATION_MSG to 40;");
    // With no messages, the generator is set from 40 down to 0, so it follows the table contents
    // and not its own earlier value.
    Step(UpdateSteps::Update20130810);
    EXPECT_EQ(Rows("select gen_id(GN_WAGE_DECLARATION_MSG, 0) from RDB$DATABASE"), std::vector<std::string>{"0"});
    // Positional insert of a message with id 7; the generator then follows it to 7.
    Sql("insert into TBL_WAGE_DECLARATION_MSG values (7);");
    Step(UpdateSteps::Update20130810);
    EXPECT_EQ(Rows("select gen_id(GN_WAGE_DECLARATION_MSG, 0) from RDB$DATABASE"), std::vector<std::string>{"7"});
}

TEST_F(UpdateSteps_, MemosOfOrigin120AreSpreadOverTheirMasters)
{
    // Planning 1 and workflow 2 are masters in one table only, quotation 3 likewise, and 4 is in
    // both planning and workflow. Master 9 is in none of them.
    Sql("insert into TBL_PLANNING values (1); insert into TBL_PLANNING values (4);"
        "insert into TBL_WORKFLOW (WF_ID) values (2); insert into TBL_WORKFLOW (WF_ID) values (4);"
        "insert into TBL_OFFERTE values (3);"
        "insert into TBL_MEMO (TM_ID, TM_ORIGIN, TM_MASTER, TM_PRN_BON, TM_MEMO) values (10, 120, 1, 'T', 'planning');"
        "insert into TBL_MEMO (TM_ID, TM_ORIGIN, TM_MASTER, TM_PRN_BON, TM_MEMO) values (11, 120, 2, 'F', 'work order');"
        "insert into TBL_MEMO (TM_ID, TM_ORIGIN, TM_MASTER, TM_PRN_BON, TM_MEMO) values (12, 120, 3, null, 'quotation');"
        "insert into TBL_MEMO (TM_ID, TM_ORIGIN, TM_MASTER, TM_PRN_BON, TM_MEMO) values (13, 120, 4, 'T', 'both');"
        "insert into TBL_MEMO (TM_ID, TM_ORIGIN, TM_MASTER, TM_PRN_BON, TM_MEMO) values (14, 120, 9, 'T', 'none');"
        "insert into TBL_MEMO (TM_ID, TM_ORIGIN, TM_MASTER, TM_PRN_BON, TM_MEMO) values (15, 7, 9, 'T', 'other origin');"
        "set generator GN_MEMO to 100;");
    // GN_MEMO was set to 100 above, so the one copy this step makes gets id 101.
    Step(UpdateSteps::Update20130804);
    // A memo stays at 120 when its master is a planning row (10), moves to 124 for a workflow row
    // (11) and to 125 for a quotation (12). Master 4 in both tables keeps its memo and gains copy
    // 101 at 124 with the same text and flag. Memo 14, whose master is in none of them, is
    // deleted; origin 7 is untouched. A null flag stays null.
    EXPECT_EQ(Rows("select TM_ID, TM_ORIGIN, TM_MASTER, TM_PRN_BON, TM_MEMO from TBL_MEMO order by TM_ID"),
              (std::vector<std::string>{"10|120|1|T|planning", "11|124|2|F|work order", "12|125|3||quotation",
                                        "13|120|4|T|both", "15|7|9|T|other origin", "101|124|4|T|both"}));
}

// ---- procedures and trigger

class Procedures : public UpdateSteps_ {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the steps create the procedures and the trigger in the
        // Dutch database every test here starts from.
        UpdateSteps_::SetUp();
        for (bool (*step)() : {UpdateSteps::Update20130608, UpdateSteps::Update20131101, UpdateSteps::Update20131102,
                               UpdateSteps::Update20131403})
            Step(step);
    }
};

TEST_F(Procedures, DaysOnAProjectJoinRecordsWithinFiveMinutes)
{
    // Hour kind 1 is productive and kind 2 is not. All records are for employee 5 and project 8,
    // in period 3 unless noted.
    Sql("insert into TBL_HOUR_KIND (HK_ID, HK_PRODUCTIVE) values (1, 1);"
        "insert into TBL_HOUR_KIND (HK_ID, HK_PRODUCTIVE) values (2, 0);"
        // Day 1: a non-productive block, then 6 minutes later a productive one: counts.
        "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND)"
        " values (1, 5, 3, 8, 2, '03/04/2013 08:00', '03/04/2013 09:00');"
        "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND)"
        " values (2, 5, 3, 8, 1, '03/04/2013 09:06', '03/04/2013 10:00');"
        // Day 2: a non-productive block joined (5 minutes) by a productive record: one day.
        "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND)"
        " values (3, 5, 3, 8, 2, '03/05/2013 08:00', '03/05/2013 09:00');"
        "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND)"
        " values (4, 5, 3, 8, 1, '03/05/2013 09:05', '03/05/2013 10:00');"
        // Day 3: non-productive only.
        "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND)"
        " values (5, 5, 3, 8, 2, '03/06/2013 08:00', '03/06/2013 09:00');"
        // A night shift of period 2 running into period 3: its block began in period 2.
        "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND)"
        " values (6, 5, 2, 8, 1, '02/28/2013 22:00', '03/01/2013 00:00');"
        "insert into TBL_WAGE_HOURS (WH_ID, WH_EMPLOYEE, WH_PERIOD, WH_PROJECT, WH_KIND, WH_LOWER_BOUND, WH_UPPER_BOUND)"
        " values (7, 5, 3, 8, 1, '03/01/2013 00:00', '03/01/2013 02:00');");
    // Period 3 counts 4 and 5 March; 6 March has no productive time. Record 7 on 1 March belongs
    // to a block that began in period 2, so it is not counted here.
    EXPECT_EQ(Rows("select RESULT from SP_DAYS_PROJECT(5, 3, 8)"), std::vector<std::string>{"2"});
    // The night shift counts once, for period 2, where its block began.
    EXPECT_EQ(Rows("select RESULT from SP_DAYS_PROJECT(5, 2, 8)"), std::vector<std::string>{"1"});
    // No record has project 9, and a null employee also yields one row with 0 rather than no row.
    EXPECT_EQ(Rows("select RESULT from SP_DAYS_PROJECT(5, 3, 9)"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select RESULT from SP_DAYS_PROJECT(null, 3, 8)"), std::vector<std::string>{"0"});
}

class OpenItems : public Procedures {
protected:
    void SetUp() override
    {
        // Procedures::SetUp runs first, so the procedures exist before these rows are written.
        // Booking 1 is invoice F-1 of 121 from 2/10/2012, due 3/10/2012, with one line. Booking 2
        // is F-2 of 50 from 1/15/2013, with an opposite line dated 1/20/2013.
        Procedures::SetUp();
        // Sales day book (type 1, account 1300); debtors are relations of kind 11.
        Sql("insert into TBL_DAGBOEK values (1, 1, 'Verkoop', 1300);"
            "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME, CN_MORE_ID) values (50, 11, 'Bakker', 7);"
            "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME, CN_MORE_ID) values (51, 11, 'Smit', 8);"
            "insert into TBL_BOEKSTUK (BS_ID, BS_BOEKSTUKNR, BS_DGB_ID, BS_REL_ID, BS_REFERENTIE, BS_DATUM, BS_VERVALDATUM)"
            " values (1, 9001, 1, 50, 'F-1', '02/10/2012', '03/10/2012');"
            "insert into TBL_BOEKSTUKSUB values (1, 1, 1300, 50, 'F-1', '02/10/2012', 121, 1);"
            // Paid in full.
            "insert into TBL_BOEKSTUK (BS_ID, BS_BOEKSTUKNR, BS_DGB_ID, BS_REL_ID, BS_REFERENTIE, BS_DATUM, BS_VERVALDATUM)"
            " values (2, 9002, 1, 51, 'F-2', '01/15/2013', '02/15/2013');"
            "insert into TBL_BOEKSTUKSUB values (2, 2, 1300, 51, 'F-2', '01/15/2013', 50, 1);"
            "insert into TBL_BOEKSTUKSUB values (3, 2, 1300, 51, 'F-2', '01/20/2013', 50, -1);");
    }
};

TEST_F(OpenItems, DaysOutstandingCountFromTheInvoiceOrTheEndOfItsMonth)
{
    // 2012 is a leap year: February ends on the 29th.
    EXPECT_EQ(Rows("select BOOKINGNBR, INVOICEDATE, EXPIREDATE, INVOICEAMOUNT, DAYSOUTSTANDING, JOURNAL from "
                   "SP_OUTSTANDING_ITEM('03/10/2012', 'F-1', 50, 1, 1300, 'T', 121)"),
              std::vector<std::string>{"9001|2/10/2012|3/10/2012|121|10|Verkoop"});
    // With 'F', days count from the invoice date: 10 February to 10 March 2012 is 29 days, because
    // February 2012 has a 29th.
    EXPECT_EQ(Rows("select DAYSOUTSTANDING from SP_OUTSTANDING_ITEM('03/10/2012', 'F-1', 50, 1, 1300, 'F', 121)"),
              std::vector<std::string>{"29"});
    // Settled: the reference date becomes the date of its last line.
    EXPECT_EQ(Rows("select DAYSOUTSTANDING from SP_OUTSTANDING_ITEM('12/31/2013', 'F-2', 51, 1, 1300, 'F', 0)"),
              std::vector<std::string>{"5"});
}

TEST_F(OpenItems, ListsOpenOrAllItemsOfOneOrEveryRelation)
{
    const std::string columns = "select RELNBR, RELNAME, INVOICENBR, ACCOUNTNBR, OPEN_AMOUNT, BOOKINGNBR, REF from ";
    // With 0 only open items are listed: F-1 still owes 121, while F-2 is left out because it is
    // paid. RELNBR shows CN_MORE_ID, 7, and not REL_ID 50. REF repeats the given date.
    EXPECT_EQ(Rows(columns + "SP_OUTSTANDING_INVOICES('02/01/2013', 1, 0, null)"),
              std::vector<std::string>{"7|Bakker|F-1|1300|121|9001|2/1/2013"});
    // A null third argument lists the same open items as 0.
    EXPECT_EQ(Rows(columns + "SP_OUTSTANDING_INVOICES('02/01/2013', 1, null, null)"),
              std::vector<std::string>{"7|Bakker|F-1|1300|121|9001|2/1/2013"});
    // With 1 every item is listed, including F-2 at an open amount of 0, and REF is empty.
    EXPECT_EQ(Rows(columns + "SP_OUTSTANDING_INVOICES('02/01/2013', 1, 1, null)"),
              (std::vector<std::string>{"7|Bakker|F-1|1300|121|9001|", "8|Smit|F-2|1300|0|9002|"}));
    // The fourth argument filters on the RELNBR value, 8, not on REL_ID 51.
    EXPECT_EQ(Rows(columns + "SP_OUTSTANDING_INVOICES('02/01/2013', 1, 1, 8)"),
              std::vector<std::string>{"8|Smit|F-2|1300|0|9002|"});
    // Relation 8 has no open item, so open-only listing for it is empty.
    EXPECT_EQ(Rows(columns + "SP_OUTSTANDING_INVOICES('02/01/2013', 1, 0, 8)"), std::vector<std::string>{});
    // Day book 2 does not exist, so even listing all items returns no row.
    EXPECT_EQ(Rows(columns + "SP_OUTSTANDING_INVOICES('02/01/2013', 2, 1, null)"), std::vector<std::string>{});
}

TEST_F(Procedures, ADeletedBookingTakesItsApprovalItems)
{
    Sql("insert into TBL_BOEKSTUK (BS_ID) values (1); insert into TBL_BOEKSTUK (BS_ID) values (2);"
        "insert into TBL_INVOICE_APPROVAL_ITEMS (IAI_ID, IAI_INVOICE_BOOKING_REF) values (1, 1);"
        "insert into TBL_INVOICE_APPROVAL_ITEMS (IAI_ID, IAI_INVOICE_BOOKING_REF) values (2, 2);"
        "delete from TBL_BOEKSTUK where BS_ID = 1;");
    // Deleting booking 1 removed only the approval item that referred to it.
    EXPECT_EQ(Rows("select IAI_ID from TBL_INVOICE_APPROVAL_ITEMS"), std::vector<std::string>{"2"});
}

// ---- the built data files

std::string ReadBytes(const std::filesystem::path& File)
{
    // Reads the whole file as raw bytes. A file that cannot be opened yields an empty string,
    // which then fails the byte comparison.
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(UpdateData, EveryReportFileUnpacksToItsSourceAndImports)
{
    // Sources are looked up under KEL_SOURCE_DIR when that variable is set, else under the current
    // directory. Each subfolder is the unpacked source of the .dat file of the same name in the
    // scripts folder.
    const std::filesystem::path sources = std::filesystem::path(std::getenv("KEL_SOURCE_DIR") ? std::getenv("KEL_SOURCE_DIR") : ".") /
                                          "payroll/library/update-data";
    // One database serves every file. The workflow check below matches on each file's own
    // description, so earlier imports do not add to its count.
    TPayrollTestDatabase database;
    int32_t files = 0;
    for (const auto& source : std::filesystem::directory_iterator(sources)) {
        const std::string name = source.path().filename().string();
        SCOPED_TRACE(name);
        const std::string packed = std::string(KEL_UPDATE_SCRIPTS) + "/" + name + ".dat";
        const TCompoundFile file = TCompoundFile::LoadFromFile(packed);
        std::vector<std::string> streams;
        for (const auto& stream : std::filesystem::directory_iterator(source.path()))
            streams.push_back(stream.path().filename().string());
        std::vector<std::string> names = file.StreamNames();
        // Both lists are sorted because directory_iterator gives no order; after sorting, the
        // stream names must match the file names exactly.
        std::sort(streams.begin(), streams.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, streams);
        for (const std::string& stream : streams) {
            const std::string* bytes = file.Stream(stream);
            // A missing stream ends the whole test, since the next line would dereference the null
            // pointer.
            ASSERT_TRUE(bytes);
            EXPECT_EQ(*bytes, ReadBytes(source.path() / stream)) << stream;
        }
        const TReportDefinition definition = ReadReportDefinition(file);
        // A catalogue without DOCUMENTCLASS compares as an empty string and fails.
        EXPECT_EQ(definition.Catalogue.Value("DOCUMENTCLASS") ? *definition.Catalogue.Value("DOCUMENTCLASS") : "",
                  "TDMKVDesignReport");
        // The definition loads in the report engine.
        ASSERT_TRUE(definition.Report);
        rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
        EXPECT_NO_THROW(report->LoadFromText(*definition.Report));
        EXPECT_EQ(report->ReportName(), definition.Description);
        // Importing must leave exactly one workflow row with this description and a report
        // attached.
        ImportReportDefinition(packed, nullptr, -1, true, std::string());
        EXPECT_EQ(database.Rows("select count(*) from TBL_WORKFLOW_DESC where WFD_DESCRIPTION = '" +
                                definition.Description + "' and WFD_REPORT is not null"),
                  std::vector<std::string>{"1"});
        ++files;
    }
    // The folder count is fixed, so adding or removing a source folder needs this number changed
    // too.
    EXPECT_EQ(files, 32);
}

TEST(UpdateData, TheCalculationBlobsReadBackAsTheirTrees)
{
    // The first element of each pair is the name passed to TTreeBlob::Read. The second builds the
    // tree that the blob read back must equal.
    const std::pair<const char*, TkelExpressionTree* (*)()> blobs[] = {
        {"Calculation", NewStandardCalculationTree}, {"JournalData", NewStandardJournalTree}};
    const char* files[] = {"nl_wage_calculation2013.bin", "nl_wage_journaldata2013.bin"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        rtl::Owned<rtl::TStringStream> stream(
            rtl::New<rtl::TStringStream>(ReadBytes(std::string(KEL_UPDATE_SCRIPTS) + "/" + files[i])));
        // The blob is read from its raw bytes in the scripts folder; a file that is missing or
        // unreadable leaves read empty, which the next assert stops on.
        rtl::Owned<TkelExpressionTree> read(TTreeBlob::Read(stream.Get(), blobs[i].first, nullptr, false));
        rtl::Owned<TkelExpressionTree> made(blobs[i].second());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->CompareTo(made.Get()), cmpEqual);
        // One known node per tree, so two trees that compare equal but both lack it still fail.
        EXPECT_NE(read->GetByPath(i == 0 ? "NetWage" : "Ledger4000"), nullptr);
    }
}

}  // namespace
