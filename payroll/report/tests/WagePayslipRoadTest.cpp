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
    enum class TChoice { EveryRow, Nothing, NoRow };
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
            if (c.Choice == TChoice::Nothing)
                return;
            Form.OpenSelection("WNM");
            for (const TSelectionRow& row : Form.SelectionRows)
                listed.push_back(row.Number);
            if (c.Choice == TChoice::NoRow)
                TReportOverview::Mark(Form.SelectionRows, 1);
            Form.CloseSelection();
        }));
        EXPECT_EQ(listed, c.Listed);
        for (const char* name : {"1001 Jansen", "1002 Özdemir", "1003 Bakker-Müller"}) {
            const bool printed = std::find(c.Printed.begin(), c.Printed.end(), name) != c.Printed.end();
            EXPECT_EQ(text.find(name) != std::string::npos, printed) << name << " in\n" << text;
        }
        const std::string added = ReportLog().substr(logged);
        if (c.Logged.empty())
            EXPECT_EQ(added, "");
        else
            EXPECT_NE(added.find(c.Logged), std::string::npos) << added;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}
