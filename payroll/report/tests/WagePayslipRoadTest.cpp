// The wage report road end to end on the demonstration administration
// (examples/payroll/schema.sql and demo.sql): January 2013 calculated for
// three employees, the catalogue's payslip "Loonstrook" of the wage report
// module, run from the report overview (two employees selected) and on the
// PDF export's road (no overview; the JSON parameters select); runs without
// wage data print an empty payslip and say why in the report log.
#include "WagePayslipDatabase.h"

#include "DMKVReport.h"
#include "ReportExpression.h"
#include "dm_WageReports.h"

#include "AlgFunc.h"
#include "KvConfig.h"
#include "KvSession.h"
#include "tests/SessionTestSupport.h"
#include "MessageSeam.h"
#include "RegionFormats.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class WagePayslipRoad : public ::testing::Test {
protected:
    WagePayslipRoad()
    {
        // The formats the library sets at start for its Dutch administration.
        ApplyRegionFormats(TLocale{"nl", "NL"});
        FLog = database.Folder() + "/reportlog.txt";
        FSavedLog = ReportSettings().LogFileName;
        ReportSettings().LogFileName = FLog;
    }
    ~WagePayslipRoad() override
    {
        ReportSettings().LogFileName = FSavedLog;
        RestoreFormatSettings();
    }

    std::string ReportLog() const
    {
        std::ifstream in(FLog);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The payslip run as the PDF export runs it: no overview, ToValue 1, the
    // JSON parameters; answers the PDF document.
    static std::string ExportRoad(const std::string& Parameters)
    {
        rtl::Owned<TdmWageReports> module(rtl::New<TdmWageReports>());
        return RunExportRoadPdfDocument(*module, "Loonstrook", Parameters);
    }

    // Texts appear in Text in this order.
    static void ExpectInOrder(const std::string& Text, const std::vector<std::string>& Texts)
    {
        size_t from = 0;
        for (const std::string& text : Texts) {
            const size_t at = Text.find(text, from);
            ASSERT_NE(at, std::string::npos) << "'" << text << "' after position " << from << " in\n" << Text;
            from = at + text.size();
        }
    }

    // How a clerk chooses in his "Werknemers" list: every row ticked (the
    // list as it opens), nothing (the list never opened: "Alle Werknemers"),
    // or no row ("Geen selectie").
    enum class TChoice { EveryRow, Nothing, NoRow };
    // Makes Choice in Form's employee list; Listed gets the rows it offered.
    static void ChooseEmployees(TReportOverview& Form, TChoice Choice, std::vector<std::string>& Listed)
    {
        if (Choice == TChoice::Nothing)
            return;
        Form.OpenSelection("WNM");
        for (const TSelectionRow& row : Form.SelectionRows)
            Listed.push_back(row.Number);
        if (Choice == TChoice::NoRow)
            TReportOverview::Mark(Form.SelectionRows, 1);
        Form.CloseSelection();
    }

    // Of Names, the printed Text holds those in Printed and no other; what
    // the report log gained since it was LogSize characters long holds Line,
    // or nothing when Line is empty.
    void ExpectPrintedAndLogged(const std::string& Text, const std::vector<std::string>& Names,
                                const std::vector<std::string>& Printed, size_t LogSize,
                                const std::string& Line) const
    {
        for (const std::string& name : Names) {
            const bool printed = std::find(Printed.begin(), Printed.end(), name) != Printed.end();
            EXPECT_EQ(Text.find(name) != std::string::npos, printed) << name << " in\n" << Text;
        }
        const std::string added = ReportLog().substr(LogSize);
        if (Line.empty())
            EXPECT_EQ(added, "");
        else
            EXPECT_NE(added.find(Line), std::string::npos) << added;
    }

    TPayrollTestDatabase database{{TPayrollTestDatabase::Schema, "examples/payroll/demo.sql"}};
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope shown{[this](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); }};

private:
    std::string FLog;
    std::string FSavedLog;
};

}  // namespace

// The overview's selection of two of the three employees: a page per payslip
// with the employee, the rows of "Taxes" under their texts, the net wage and
// the account it went to, then the totals of the two; nothing of the third.
// The first page is kept as a PNG in payrollReport_png/ to be looked at.
TEST_F(WagePayslipRoad, OverviewSelectionOfTwoEmployeesIntoThePayslipPdf)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string pdf = RunPayslipPdfDocument({1}, {{"WNM", "1001,1003"}});
    const std::string text = PdfText(pdf);
    ExpectInOrder(text, {"Schoonmaakbedrijf De Vlijt B.V.", "Loonstrook", "1001 Jansen, P.", "Januari 2013",
                         "Brutoloon", "2.450,00", "Loonheffing", "-612,50", "Pensioenpremie", "-98,00",
                         "Nettoloon", "1.739,50", "NL01DEMO0000001001 (Demobank)", "1003 Bakker-Müller, J.C.",
                         "Brutoloon", "3.120,00", "Loonheffing", "-1.020,40", "Pensioenpremie", "-124,80",
                         "Nettoloon", "1.974,80", "NL03DEMO0000001003 (Demobank)", "Totaal brutoloon", "5.570,00",
                         "Totaal nettoloon", "3.714,30"});
    for (const char* other : {"Özdemir", "1.980,00", "1.504,80", "NL02VBNK0000001002"})
        EXPECT_EQ(text.find(other), std::string::npos) << other << " in\n" << text;
    EXPECT_TRUE(messages.empty()) << messages.front();

    std::filesystem::create_directories("payrollReport_png");
    std::ofstream("payrollReport_png/Loonstrook.pdf", std::ios::binary) << pdf;
    CommandOutput("pdftoppm -png -r 60 -f 1 -l 1 -singlefile payrollReport_png/Loonstrook.pdf "
                  "payrollReport_png/Loonstrook");
}

// The overview hands the catalogue row's WFD_TO to the module as ToValue;
// whatever the row holds, the payslip prints its rows.
TEST_F(WagePayslipRoad, OverviewPrintsTheRowsWhateverWfdTo)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (int32_t wfdTo : {1, 5}) {
        database.RunSql("update TBL_WORKFLOW_DESC set WFD_TO = " + std::to_string(wfdTo) + " where WFD_ID = 2");
        const std::string text = PdfText(RunPayslipPdfDocument({1}, {{"WNM", "1002"}}));
        ExpectInOrder(text, {"1002 Özdemir, A.", "Brutoloon", "1.980,00", "Nettoloon", "1.504,80"});
    }
}

// The PDF export's road prepares the same data: its JSON parameters choose
// the period and the employees; without an employee filter every employee.
TEST_F(WagePayslipRoad, ExportRoadSelectsThroughTheJsonParameters)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    struct Case {
        const char* Parameters;
        std::vector<std::string> Printed;
        std::vector<std::string> Absent;
    };
    const Case cases[] = {
        {R"({"reportparams":[{"filter":[{"Periodes":[{"nr":1}]},{"WNM":[{"nr":1002}]}]}]})",
         {"1002 Özdemir, A.", "1.980,00", "-79,20", "1.504,80", "NL02VBNK0000001002 (Voorbeeldbank)", "Totaal nettoloon",
          "1.504,80"},
         {"Jansen", "Bakker-Müller"}},
        {"{}",
         {"1001 Jansen, P.", "1002 Özdemir, A.", "1003 Bakker-Müller, J.C.", "Totaal brutoloon", "7.550,00",
          "Totaal nettoloon", "5.219,10"},
         {}},
        {"no JSON at all", {"1001 Jansen, P.", "1003 Bakker-Müller, J.C.", "7.550,00"}, {}},
    };
    for (const Case& c : cases) {
        const std::string text = PdfText(ExportRoad(c.Parameters));
        ExpectInOrder(text, c.Printed);
        for (const std::string& absent : c.Absent)
            EXPECT_EQ(text.find(absent), std::string::npos) << absent << " with " << c.Parameters << " in\n" << text;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A value that selects no key stops the run and names the value, whoever set
// the parameters: never the default period or a neighbouring employee.
TEST_F(WagePayslipRoad, AValueThatSelectsNoKeyStopsTheRunNamingIt)
{
    const struct {
        const char* Parameters;
        const char* Named;
    } cases[] = {
        {R"({"reportparams":[{"filter":[{"Periodes":[{"nr":null}]}]}]})",
         "the filter \"Periodes\" (reportparams[0].filter[0]) value 0 \"nr\" is null: it gives no value"},
        {R"({"reportparams":[{"filter":[{"Periodes":[{"nr":1}]},{"WNM":[{"nr":1001.5}]}]}]})",
         "the filter \"WNM\" (reportparams[0].filter[1]) value 0 \"nr\" is 1001.5: a number with a fraction is "
         "no key"},
    };
    for (const auto& c : cases) {
        try {
            ExportRoad(c.Parameters);
            ADD_FAILURE() << "printed with " << c.Parameters;
        } catch (const report::EReportError& E) {
            EXPECT_EQ(E.Message(), "The report parameters select no key: " + std::string(c.Named));
        }
    }
}

// A run without wage data prints the payslip empty and says why in the report
// log: a selection that holds nobody or no period (an array of no values of
// any filter the payslip reads selects nobody), a period that was not
// calculated (of several chosen periods the last is read, and the line names
// it), a period number without wage period. Never another period's names and
// amounts.
TEST_F(WagePayslipRoad, RunsWithoutWageDataPrintEmptyAndSayWhy)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    database.RunSql("insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_DESCRIPTION, WP_LOWER_BOUND, WP_UPPER_BOUND) "
                    "values (2, 2, 'Februari 2013', '02/01/2013', '02/28/2013');"
                    "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
                    "values (304, 201, 2, 101, 'F')");
    struct Case {
        const char* Name;
        const char* Parameters;
        const char* Logged;
    };
    const Case cases[] = {
        {"nobody selected", R"({"reportparams":[{"filter":[{"Periodes":[{"nr":1}]},{"WNM":[{"nr":9999}]}]}]})",
         "Loonstrook: the selection holds no employee; the report has no wage data"},
        {"no employee", R"({"reportparams":[{"filter":[{"WNM":[]}]}]})",
         "Loonstrook: the selection holds no employee; the report has no wage data"},
        {"no person", R"({"reportparams":[{"filter":[{"PERS":[]}]}]})",
         "Loonstrook: the selection holds no employee; the report has no wage data"},
        {"no district", R"({"reportparams":[{"filter":[{"RAY":[]}]}]})",
         "Loonstrook: the selection holds no employee; the report has no wage data"},
        {"no department", R"({"reportparams":[{"filter":[{"AFD":[]}]}]})",
         "Loonstrook: the selection holds no employee; the report has no wage data"},
        {"no period selected", R"({"reportparams":[{"filter":[{"Periodes":[]}]}]})",
         "Loonstrook: the selection holds no wage period; the report has no wage data"},
        {"period not calculated", R"({"reportparams":[{"filter":[{"Periodes":[{"nr":2}]}]}]})",
         "Loonstrook: no calculated wage results in period 2 for the selection; the report has no wage data"},
        {"periods 1 and 2: the last is read", R"({"reportparams":[{"filter":[{"Periodes":[{"nr":1},{"nr":2}]}]}]})",
         "Loonstrook: no calculated wage results in period 2 for the selection; the report has no wage data"},
        {"no such wage period", R"({"reportparams":[{"filter":[{"Periodes":[{"nr":7}]}]}]})",
         "Loonstrook: there is no wage period 7; the report has no wage data"},
    };
    for (const Case& c : cases) {
        const size_t logged = ReportLog().size();
        const std::string text = PdfText(ExportRoad(c.Parameters));
        for (const char* absent : {"Jansen", "Özdemir", "Bakker", "Brutoloon", "NL01DEMO0000001001", "Totaal"})
            EXPECT_EQ(text.find(absent), std::string::npos) << c.Name << ": " << absent << " in\n" << text;
        const std::string added = ReportLog().substr(logged);
        EXPECT_NE(added.find(c.Logged), std::string::npos) << c.Name << ":\n" << added;
        EXPECT_EQ(added.find("1,2"), std::string::npos) << c.Name << ":\n" << added;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A chosen period number without wage period is named in the report log also
// when another chosen period has one; the payslip prints the period that has.
TEST_F(WagePayslipRoad, APeriodWithoutWagePeriodIsNamedBesideOneThatHasIt)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string text =
        PdfText(ExportRoad(R"({"reportparams":[{"filter":[{"Periodes":[{"nr":1},{"nr":2},{"nr":2}]}]}]})"));
    ExpectInOrder(text, {"1001 Jansen, P.", "1002 Özdemir, A.", "1003 Bakker-Müller, J.C.", "7.550,00"});
    const std::string log = ReportLog();
    EXPECT_NE(log.find("Loonstrook: there is no wage period 2; the report leaves it out\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("period 1"), std::string::npos) << log;
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A tax period marked evaluated whose report tree is missing prints no rows
// for its employee; the report log names the period and the employee.
TEST_F(WagePayslipRoad, AnEvaluatedPeriodWithoutReportTreeIsLogged)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    database.RunSql("update TBL_TAX_PERIODS set TP_REPORT_TREE = null where TP_ID = 302");
    const std::string text = PdfText(ExportRoad("{}"));
    ExpectInOrder(text, {"1001 Jansen, P.", "Loonheffing", "1003 Bakker-Müller, J.C.", "Loonheffing"});
    EXPECT_EQ(text.find("1.980,00"), std::string::npos) << text;
    EXPECT_NE(ReportLog().find("Loonstrook: tax period 302 (employee 1002 "), std::string::npos) << ReportLog();
    EXPECT_NE(ReportLog().find("is marked evaluated but holds no report tree"), std::string::npos) << ReportLog();
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// What a clerk prints is what his "Werknemers" list offers, whatever he
// chose there: every row ticked (stored as no restriction), no choice at all
// ("Alle Werknemers"), or no row ticked ("Geen selectie", which selects
// nobody). A clerk limited to districts (activity 21481 without right 21482)
// lists and prints the employees of his districts, and nobody when he holds
// none; a clerk without right 21480 lists and prints no employee of function
// code 1 in the wage reports' group, also when the administration does not use
// the restricted employee list (no activity 21480).
TEST_F(WagePayslipRoad, TheClerksPayslipsAreTheEmployeesHisListOffers)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    database.RunSql("insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (101, 'Noord');"
                    "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (102, 'N''rd');"
                    "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (103, 'Zuid');"
                    "insert into TBL_USER_RAYONS (USR_USER, USR_RAYON) values (7, 'Noord');"
                    "insert into TBL_USER_RAYONS (USR_USER, USR_RAYON) values (9, 'N''rd');");
    const std::string nobody = "Loonstrook: the selection holds no employee";
    const struct {
        const char* Name;
        int32_t User;
        std::vector<int32_t> Activities;
        int32_t FunctionOf1003;
        TChoice Choice;
        std::vector<std::string> Listed;
        std::vector<std::string> Printed;
        std::string Logged;
    } cases[] = {
        {"districts, every row ticked", 7, {21481}, 7, TChoice::EveryRow, {"1001"}, {"1001 Jansen"}, ""},
        {"districts, nothing chosen", 7, {21481}, 7, TChoice::Nothing, {}, {"1001 Jansen"}, ""},
        {"districts, no row ticked", 7, {21481}, 7, TChoice::NoRow, {"1001"}, {}, nobody + "; the report has"},
        {"the district N'rd", 9, {21481}, 7, TChoice::EveryRow, {"1002"}, {"1002 Özdemir"}, ""},
        {"no district", 8, {21481}, 7, TChoice::EveryRow, {}, {},
         nobody + " (the user is limited to the employees of his districts and holds no district)"},
        {"function code 1, every row ticked", 7, {}, 1, TChoice::EveryRow, {"1001", "1002"},
         {"1001 Jansen", "1002 Özdemir"}, ""},
        {"function code 1, nothing chosen", 7, {}, 1, TChoice::Nothing, {}, {"1001 Jansen", "1002 Özdemir"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_KODE_FUNCTIE = " +
                        std::to_string(c.FunctionOf1003) + " where WE_REL_ID = 103");
        // The session of a clerk logged in to the forms host: the
        // administration's activities, no right granted.
        calculationtest::TSessionScope clerk(c.Activities, false);
        CurrentSession()->UserCode = c.User;
        CurrentSession()->AppDbName = DefaultDatabaseName;
        std::vector<std::string> listed;
        const size_t logged = ReportLog().size();
        const std::string text = PdfText(RunPayslipPdfDocument({1}, {}, "Loonstrook", [&](TReportOverview& Form) {
            Form.Rights = TOverviewRights::FromSession();  // as the form takes them
            ChooseEmployees(Form, c.Choice, listed);
        }));
        EXPECT_EQ(listed, c.Listed);
        ExpectPrintedAndLogged(text, {"1001 Jansen", "1002 Özdemir", "1003 Bakker-Müller"}, c.Printed, logged,
                               c.Logged);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// An employee whose number is missing from his wage data cannot be chosen by
// number: a district clerk's payslips, his list left untouched, leave him out
// and hold the others of his district; when that leaves nobody the payslip is
// empty and the report log says why.
TEST_F(WagePayslipRoad, TheClerksPayslipsLeaveOutAnEmployeeWithoutNumber)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // User 7 holds district Noord, where 1001 and 1003 are.
    database.RunSql("insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (101, 'Noord');"
                    "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (102, 'Zuid');"
                    "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (103, 'Noord');"
                    "insert into TBL_USER_RAYONS (USR_USER, USR_RAYON) values (7, 'Noord');");
    const struct {
        const char* WithoutNumber;  // the relations whose number is emptied
        std::vector<std::string> Printed;
        std::string Logged;
    } cases[] = {
        {"103", {"1001 Jansen"}, ""},
        {"101, 103", {},
         "Loonstrook: the selection holds no employee (the employees the user may see have no employee number); "
         "the report has no wage data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WithoutNumber);
        database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_WERKNEMERNUMMER = null where WE_REL_ID in (" +
                        std::string(c.WithoutNumber) + ")");
        calculationtest::TSessionScope clerk({21481}, false);
        CurrentSession()->UserCode = 7;
        CurrentSession()->AppDbName = DefaultDatabaseName;
        const size_t logged = ReportLog().size();
        const std::string text = PdfText(RunPayslipPdfDocument({1}, {}, "Loonstrook", [](TReportOverview& Form) {
            Form.Rights = TOverviewRights::FromSession();
        }));
        ExpectPrintedAndLogged(text, {"1001 Jansen", "1002 Özdemir", "1003 Bakker-Müller"}, c.Printed, logged,
                               c.Logged);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A clerk in an administration that uses organisation units (activity 36100)
// prints the employees of his units that his "Werknemers" list offers, on
// the payslip and on a design report alike, whatever he chose: every row
// ticked, nothing chosen ("Alle Werknemers"), no row ticked ("Geen
// selectie"), a department beside them. A list that offers nobody (no unit,
// or a unit that holds only a director he may not see) prints nobody, and the
// report log says why; the payslip's department list left untouched
// restricts nothing. A design report that reads the employees and a
// department that have none in common says so too, as does one whose clerk
// has no district.
TEST_F(WagePayslipRoad, TheUnitClerksPrintsAreTheEmployeesHisUnitsOffer)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Unit Noord holds the director 1002, unit Zuid holds 1001 and 1003. User
    // 7 holds Noord, user 9 Zuid, user 8 no unit. Department 1 holds 1001,
    // department 2 holds 1002; 1003 is in no department. District Noord holds
    // 1001. The employee list is one of relations (SEL_SELECTION "REL_ID").
    database.RunSql(
        "update TBL_WERKNEMER_LOONTECHNISCH set WE_KODE_FUNCTIE = 1 where WE_REL_ID = 102;"
        "update TBL_SELECTIONS set SEL_SELECTION = 'REL_ID' where SEL_REFERENCE = 'WNM';"
        "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, SEL_TYPE, "
        "SEL_HEADERQUERY, SEL_HEADERISQUERY) values (2, 'TBL_DEPARTMENTS', 'DP_ID', 'DP_NEW_DESCR', 'AFD', 1, "
        "'Afdelingen', 'F');"
        "insert into TBL_ORGUNIT_ELEMENT (OE_ID, OE_NAME, OE_FILT) values (1, 'Vestiging', 'VEST');"
        "insert into TBL_ORGUNIT_UNITS (OU_ID, OU_OE_ID, OU_EXTID, OU_NAME) values (1, 1, 'N', 'Noord');"
        "insert into TBL_ORGUNIT_UNITS (OU_ID, OU_OE_ID, OU_EXTID, OU_NAME) values (2, 1, 'Z', 'Zuid');"
        "insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (1, 13, 1, 102);"
        "insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (2, 13, 2, 101);"
        "insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (3, 13, 2, 103);"
        "insert into TBL_USER_ORGUNIT (UO_ID, UO_USER_ID, UO_OU_ID) values (1, 7, 1);"
        "insert into TBL_USER_ORGUNIT (UO_ID, UO_USER_ID, UO_OU_ID) values (2, 9, 2);"
        "insert into TBL_WERKNEMER_AFDELING (WA_REL_ID, WA_AFDELING_ID) values (101, 1);"
        "insert into TBL_WERKNEMER_AFDELING (WA_REL_ID, WA_AFDELING_ID) values (102, 2);"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (101, 'Noord');"
        "insert into TBL_USER_RAYONS (USR_USER, USR_RAYON) values (10, 'Noord');"
        // The payslip offers a department list beside the employees; the
        // design report "Werkgever en werknemers" the employee list, and
        // "Werknemerslijst" (the same report) none.
        "update TBL_WORKFLOW_DESC set WFD_FILTER = 'WNM=CN_MORE_ID' || ascii_char(13) || ascii_char(10) || "
        "'AFD=DP_ID' where WFD_ID = 2;"
        "update TBL_WORKFLOW_DESC set WFD_FILTER = 'WNM=PE_WERKNEMERNUMMER' where WFD_ID = 1;"
        "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_FROM, WFD_TO, "
        "WFD_SYSTEM, WFD_REPORT) select 3, 'Werknemerslijst', 1, DOCUMENTCLASS, 0, 0, 1, WFD_REPORT "
        "from TBL_WORKFLOW_DESC where WFD_ID = 1;"
        // A design report that reads the employees and the departments.
        "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_FROM, WFD_TO, "
        "WFD_SYSTEM, WFD_FILTER, WFD_REPORT) values (4, 'Werknemers per afdeling', 1, 'TDMKVDesignReport', 0, 0, "
        "1, 'WNM=PE_WERKNEMERNUMMER' || ascii_char(13) || ascii_char(10) || 'AFD=WA_AFDELING_ID', "
        "'<report format=\"1\" name=\"Werknemers per afdeling\"><datasets><query name=\"Emp\"><sql>"
        "select PE_WERKNEMERNUMMER, PE_NAAM from TBL_WERKNEMER_NAW "
        "where PE_WERKNEMERNUMMER in ({ReportDataFilter(''WNM'', t)}) and PE_REL_ID in (select WA_REL_ID "
        "from TBL_WERKNEMER_AFDELING where WA_AFDELING_ID in ({ReportDataFilter(''AFD'', t)})) "
        "order by PE_WERKNEMERNUMMER</sql></query></datasets><page><band kind=\"masterdata\" dataset=\"Emp\" "
        "height=\"6\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Emp.PE_WERKNEMERNUMMER] [Emp.PE_NAAM]"
        "</text></band></page></report>');");
    const std::string slip = "Loonstrook", design = "Werkgever en werknemers", list = "Werknemerslijst",
                      byDepartment = "Werknemers per afdeling";
    const std::string noUnit = " (the user is limited to the employees of his organisation units and holds no unit)";
    const std::string slipNobody = "Loonstrook: the selection holds no employee";
    const std::string designNobody = "Werkgever en werknemers: the selection \"WNM\" holds no employee";
    const std::vector<int32_t> units = {36100};
    const struct {
        const char* Name;
        std::string Report;
        int32_t User;
        std::vector<int32_t> Activities;
        TChoice Choice;
        const char* Department;  // ticked alone in the department list; nullptr: left untouched
        std::vector<std::string> Listed;
        std::vector<std::string> Printed;
        std::string Logged;
    } cases[] = {
        {"payslip, no unit, every row", slip, 8, units, TChoice::EveryRow, nullptr, {}, {},
         slipNobody + noUnit + "; the report has no wage data"},
        {"payslip, no unit, nothing chosen", slip, 8, units, TChoice::Nothing, nullptr, {}, {}, slipNobody + noUnit},
        {"payslip, no unit, no row", slip, 8, units, TChoice::NoRow, nullptr, {}, {}, slipNobody + noUnit},
        {"payslip, a director's unit", slip, 7, units, TChoice::EveryRow, nullptr, {}, {},
         slipNobody + " (the employees the user may see are none)"},
        {"payslip, a department of others", slip, 7, units, TChoice::Nothing, "1", {}, {},
         slipNobody + " (the employees the user may see are none)"},
        {"payslip, his unit, every row", slip, 9, units, TChoice::EveryRow, nullptr, {"1001", "1003"},
         {"Jansen", "Bakker-Müller"}, ""},
        {"payslip, his unit, nothing chosen", slip, 9, units, TChoice::Nothing, nullptr, {},
         {"Jansen", "Bakker-Müller"}, ""},
        {"payslip, his unit, no row", slip, 9, units, TChoice::NoRow, nullptr, {"1001", "1003"}, {},
         slipNobody + "; the report has no wage data"},
        {"payslip, his unit, a department without his", slip, 9, units, TChoice::Nothing, "2", {}, {},
         slipNobody + "; the report has no wage data"},
        {"payslip, his unit, his department", slip, 9, units, TChoice::Nothing, "1", {}, {"Jansen"}, ""},
        {"design, no unit, every row", design, 8, units, TChoice::EveryRow, nullptr, {}, {}, designNobody + noUnit},
        {"design, no unit, nothing chosen", design, 8, units, TChoice::Nothing, nullptr, {}, {},
         designNobody + noUnit},
        {"design, no unit, no row", design, 8, units, TChoice::NoRow, nullptr, {}, {}, designNobody + noUnit},
        {"design without list, no unit", list, 8, units, TChoice::Nothing, nullptr, {}, {},
         "Werknemerslijst: the selection \"WNM\" holds no employee" + noUnit},
        {"design, a director's unit", design, 7, units, TChoice::EveryRow, nullptr, {"1002"}, {"Özdemir"}, ""},
        {"design, his unit, nothing chosen", design, 9, units, TChoice::Nothing, nullptr, {},
         {"Jansen", "Bakker-Müller"}, ""},
        {"design without list, his unit", list, 9, units, TChoice::Nothing, nullptr, {}, {"Jansen", "Bakker-Müller"},
         ""},
        {"design, his unit, no row", design, 9, units, TChoice::NoRow, nullptr, {"1001", "1003"}, {},
         designNobody + "\n"},
        {"design by department, his unit, a department without his", byDepartment, 9, units, TChoice::Nothing, "2",
         {}, {}, "Werknemers per afdeling: the selection holds no employee: the selection \"AFD\" holds none of the "
                 "selection \"WNM\""},
        {"design by department, his unit, his department", byDepartment, 9, units, TChoice::Nothing, "1", {},
         {"Jansen"}, ""},
        {"design by department, his district, a department without his", byDepartment, 10, {21481},
         TChoice::Nothing, "2", {}, {},
         "Werknemers per afdeling: the selection holds no employee: the selection \"AFD\" holds none of the "
         "employees the user may see"},
        {"design, no district", design, 8, {21481}, TChoice::EveryRow, nullptr, {}, {},
         designNobody + " (the user is limited to the employees of his districts and holds no district)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The session of a clerk logged in to the forms host: the
        // administration's activities, no right granted.
        calculationtest::TSessionScope clerk(c.Activities, false);
        CurrentSession()->UserCode = c.User;
        CurrentSession()->AppDbName = DefaultDatabaseName;
        std::vector<std::string> listed;
        const size_t logged = ReportLog().size();
        const int32_t group = c.Report == slip ? 60 : 1;
        const std::string text = PdfText(RunOverviewPdfDocument(group, c.Report, [&](TReportOverview& Form) {
            Form.Rights = TOverviewRights::FromSession();  // as the form takes them
            for (TPeriodRow& row : Form.Periods)
                row.Checked = row.Number == 1;
            if (c.Department) {
                Form.OpenSelection("AFD");
                for (TSelectionRow& row : Form.SelectionRows)
                    row.Checked = row.Number == c.Department;
                Form.CloseSelection();
            }
            ChooseEmployees(Form, c.Choice, listed);
        }));
        EXPECT_EQ(listed, c.Listed);
        ExpectPrintedAndLogged(text, {"Jansen", "Özdemir", "Bakker-Müller"}, c.Printed, logged, c.Logged);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}
