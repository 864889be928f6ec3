// The report definition files the program ships (the build's "scripts"
// folder), imported as the update steps import them, print what the user
// chooses: every filter a file's catalogue row offers is one its report
// reads, on the overview's road and on the PDF export's.
#include "DMKVDesignReport.h"
#include "DMKVReport.h"
#include "ReportDefinitionFile.h"
#include "ReportOverview.h"
#include "dm_WageReports.h"

#include "Handles.h"
#include "KvConfig.h"
#include "KvSession.h"
#include "MessageSeam.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "tests/ReportRoadPdf.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/PdfText.h"
#include "tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The employees of the demonstration administration, by the names the
// reports print: 1001 Jansen and 1003 Bakker-Müller in district "Noord",
// 1002 Özdemir in "Zuid", user 7's district (shipped-reports.sql).
const char* const Names[] = {"Jansen", "Özdemir", "Bakker-Müller"};

class ShippedReports : public ::testing::Test {
protected:
    ShippedReports()
    {
        FSavedLog = ReportSettings().LogFileName;
        ReportSettings().LogFileName = FLog;
    }
    ~ShippedReports() override { ReportSettings().LogFileName = FSavedLog; }

    std::string ReportLog() const
    {
        std::ifstream in(FLog);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The employees whose names the PDF Pdf holds.
    static std::vector<std::string> Printed(const std::string& Pdf)
    {
        const std::string text = PdfText(Pdf);
        std::vector<std::string> printed;
        for (const char* name : Names)
            if (text.find(name) != std::string::npos)
                printed.emplace_back(name);
        return printed;
    }

    TPayrollTestDatabase database{{TPayrollTestDatabase::Schema, "examples/payroll/demo.sql",
                                   "payroll/library/tests/data/shipped-reports.sql"}};
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope shown{[this](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); }};

private:
    std::string FLog = database.Folder() + "/reportlog.txt";
    std::string FSavedLog;
};

// For every shipped file whose catalogue row offers a filter: a print with one
// employee ticked in the overview's "Werknemers" list holds that employee's
// rows only; a clerk limited to his district lists only its employees and,
// with every row ticked, prints only theirs; the
// export's parameters select as the overview does; and the report log says
// nothing was passed by. The selection "Werknemers" is the files' own.
TEST_F(ShippedReports, EachFilterAShippedReportOffersSelectsWhatItPrints)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    database.RunSql("delete from TBL_SELECTIONS where SEL_REFERENCE = 'WNM'");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(KEL_UPDATE_SCRIPTS))
        if (entry.path().extension() == ".dat")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<TReportDefinition> offering;
    for (const std::filesystem::path& file : files) {
        ImportCompleteReportDefinition(file.string(), -1);
        TReportDefinition definition = ReadReportDefinitionFile(file.string());
        if (definition.FilterLines && !definition.FilterLines->empty())
            offering.push_back(std::move(definition));
    }
    ASSERT_FALSE(offering.empty());

    // Every row ticked is stored as no choice: the report reads the
    // employees the clerk may see, as with the list untouched.
    const struct {
        const char* Name;
        bool Clerk;          // limited to district "Zuid"
        const char* Ticked;  // the one row left ticked; empty: every row
        std::vector<std::string> Listed;
        std::vector<std::string> Printed;
    } overviewCases[] = {
        {"1003 ticked", false, "1003", {"1001", "1002", "1003"}, {"Bakker-Müller"}},
        {"a clerk of Zuid, every row ticked", true, "", {"1002"}, {"Özdemir"}},
    };
    for (const TReportDefinition& definition : offering) {
        const std::string report = definition.ReportName();
        SCOPED_TRACE(report);
        for (const std::string& line : *definition.FilterLines) {
            const std::string filter = rtl::Trim(line.substr(0, line.find('=')));
            // The employee selection is the one filter the files offer; another
            // needs its own case here.
            EXPECT_EQ(filter, "WNM") << line;
        }
        for (const auto& c : overviewCases) {
            SCOPED_TRACE(c.Name);
            calculationtest::TSessionScope session(c.Clerk ? std::vector<int32_t>{21481} : std::vector<int32_t>{},
                                                   false);
            CurrentSession()->UserCode = c.Clerk ? 7 : 1;
            CurrentSession()->AppDbName = DefaultDatabaseName;
            std::vector<std::string> listed;
            const size_t logged = ReportLog().size();
            const std::string pdf = RunOverviewPdfDocument(definition.ReportKind(), report, [&](TReportOverview& Form) {
                Form.Rights = TOverviewRights::FromSession();
                Form.OpenSelection("WNM");
                for (TSelectionRow& row : Form.SelectionRows) {
                    listed.push_back(row.Number);
                    row.Checked = !*c.Ticked || row.Number == c.Ticked;
                }
                Form.CloseSelection();
            });
            EXPECT_EQ(Printed(pdf), c.Printed);
            EXPECT_EQ(listed, c.Listed);
            EXPECT_EQ(ReportLog().substr(logged), "");
        }
        rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
        EXPECT_EQ(Printed(RunExportRoadPdfDocument(*module, report,
                                                   R"({"reportparams":[{"filter":[{"WNM":[{"nr":1001}]}]}]})")),
                  std::vector<std::string>{"Jansen"});
        EXPECT_EQ(module->UnreadReportParams(), std::vector<std::string>{});
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// An employee whose number is missing from his wage data cannot be chosen by
// number: a shipped report of every employee leaves him out and prints the
// others, on the PDF export's road (no parameters: every employee) and for a
// clerk whose list is left untouched. When that leaves nobody, the print is
// empty and the report log says why, once.
TEST_F(ShippedReports, AnEmployeeWithoutNumberIsLeftOutAndTheOthersPrint)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string file = std::string(KEL_UPDATE_SCRIPTS) + "/Country of origin (Personnel).dat";
    ImportCompleteReportDefinition(file, -1);
    const TReportDefinition definition = ReadReportDefinitionFile(file);
    const std::string report = definition.ReportName();
    ASSERT_EQ(report, "Country of origin");
    const std::string nobody = report + ": the selection \"WNM\" holds no employee";
    const struct {
        const char* Name;
        const char* WithoutNumber;  // the relations whose number is emptied
        bool Clerk;                 // limited to district "Zuid" (1002), on the overview
        std::vector<std::string> Printed;
        std::string Logged;  // after the date and time; empty: no line
    } cases[] = {
        {"export, one without number", "102", false, {"Jansen", "Bakker-Müller"}, ""},
        {"export, none with a number", "101, 102, 103", false, {},
         nobody + " (no employee with wage data has an employee number)"},
        {"a clerk of Zuid, his one without number", "102", true, {},
         nobody + " (the employees the user may see have no employee number)"},
        {"a clerk of Zuid, another without number", "101", true, {"Özdemir"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_WERKNEMERNUMMER = 1000 + WE_REL_ID - 100;"
                        "update TBL_WERKNEMER_LOONTECHNISCH set WE_WERKNEMERNUMMER = null where WE_REL_ID in (" +
                        std::string(c.WithoutNumber) + ")");
        const size_t logged = ReportLog().size();
        std::string pdf;
        if (c.Clerk) {
            calculationtest::TSessionScope session({21481}, false);
            CurrentSession()->UserCode = 7;
            CurrentSession()->AppDbName = DefaultDatabaseName;
            pdf = RunOverviewPdfDocument(definition.ReportKind(), report,
                                         [](TReportOverview& Form) { Form.Rights = TOverviewRights::FromSession(); });
        } else {
            // The export logs in as no program user: no user's limits.
            rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
            pdf = RunExportRoadPdfDocument(*module, report, "{}");
        }
        EXPECT_EQ(Printed(pdf), c.Printed);
        const std::string added = ReportLog().substr(logged);
        EXPECT_EQ(added.empty() ? "" : added.substr(20), c.Logged.empty() ? "" : c.Logged + "\n");
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// One rule decides whom an employee list offers, whom a print of it holds and
// what the report log says: an employee is one whose wage data hold his
// number. With 1002's number emptied from his wage data (his contact keeps
// it), on a design report and on the payslip, from the overview and by the
// export: the owner's list (right 21480: no limits) offers the other two and,
// every row ticked, prints them; a clerk of district Zuid, where only 1002
// is, is offered nobody, prints nobody and is told why; 1002 chosen alone (a
// choice stored while he had his number, or the export's "WNM") prints nobody
// and the report log names him and why.
TEST_F(ShippedReports, TheListThePrintAndTheLogHoldTheSameEmployees)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string file = std::string(KEL_UPDATE_SCRIPTS) + "/Country of origin (Personnel).dat";
    ImportCompleteReportDefinition(file, -1);
    const std::string design = ReadReportDefinitionFile(file).ReportName();
    const int32_t designKind = ReadReportDefinitionFile(file).ReportKind();
    database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_WERKNEMERNUMMER = null where WE_REL_ID = 102");
    const std::string leftOut = ": the selection \"WNM\" leaves out 1002 (no employee with wage data has that number)";
    const std::string designNobody = design + ": the selection \"WNM\" holds no employee";
    const std::string slipNobody = "Loonstrook: the selection holds no employee";
    const std::string clerksNumbers = " (the employees the user may see have no employee number)";
    const std::string alone = R"({"reportparams":[{"filter":[{"WNM":[{"nr":1002}]}]}]})";
    enum class TRoad { Owner, ClerkOfZuid, OwnerStored1002, Export };
    const struct {
        const char* Name;
        std::string Report;
        TRoad Road;
        std::string Parameters;  // the export's
        std::vector<std::string> Listed;
        std::vector<std::string> Printed;
        std::vector<std::string> Logged;  // after the date and time
    } cases[] = {
        {"design, the owner's list", design, TRoad::Owner, "", {"1001", "1003"}, {"Jansen", "Bakker-Müller"}, {}},
        {"design, a clerk of Zuid", design, TRoad::ClerkOfZuid, "", {}, {}, {designNobody + clerksNumbers}},
        {"design, 1002 ticked alone", design, TRoad::OwnerStored1002, "", {}, {}, {design + leftOut, designNobody}},
        {"design, export of everyone", design, TRoad::Export, "{}", {}, {"Jansen", "Bakker-Müller"}, {}},
        {"design, export of 1002", design, TRoad::Export, alone, {}, {}, {design + leftOut, designNobody}},
        {"payslip, the owner's list", "Loonstrook", TRoad::Owner, "", {"1001", "1003"}, {"Jansen", "Bakker-Müller"},
         {}},
        {"payslip, a clerk of Zuid", "Loonstrook", TRoad::ClerkOfZuid, "", {}, {},
         {slipNobody + clerksNumbers + "; the report has no wage data"}},
        {"payslip, 1002 ticked alone", "Loonstrook", TRoad::OwnerStored1002, "", {}, {},
         {"Loonstrook" + leftOut, slipNobody + "; the report has no wage data"}},
        {"payslip, export of everyone", "Loonstrook", TRoad::Export, "{}", {}, {"Jansen", "Bakker-Müller"}, {}},
        {"payslip, export of 1002", "Loonstrook", TRoad::Export, alone, {}, {},
         {"Loonstrook" + leftOut, slipNobody + "; the report has no wage data"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t logged = ReportLog().size();
        std::vector<std::string> listed;
        std::string pdf;
        if (c.Road == TRoad::Export) {
            rtl::Owned<TDMKVReport> module(c.Report == design ? static_cast<TDMKVReport*>(rtl::New<TDMKVDesignReport>())
                                                              : static_cast<TDMKVReport*>(rtl::New<TdmWageReports>()));
            pdf = RunExportRoadPdfDocument(*module, c.Report, c.Parameters);
        } else {
            const bool clerk = c.Road == TRoad::ClerkOfZuid;
            calculationtest::TSessionScope session(clerk ? std::vector<int32_t>{21481} : std::vector<int32_t>{}, false);
            CurrentSession()->UserCode = clerk ? 7 : 1;
            CurrentSession()->AppDbName = DefaultDatabaseName;
            pdf = RunOverviewPdfDocument(c.Report == design ? designKind : 60, c.Report, [&](TReportOverview& Form) {
                Form.Rights = TOverviewRights::FromSession();
                if (!clerk)
                    Form.Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
                if (c.Road == TRoad::OwnerStored1002) {
                    Form.FilterPanels["WNM"].Values = "1002";
                    return;
                }
                // The list as it opens: every row ticked.
                Form.OpenSelection("WNM");
                for (const TSelectionRow& row : Form.SelectionRows)
                    listed.push_back(row.Number);
                Form.CloseSelection();
            });
        }
        EXPECT_EQ(listed, c.Listed);
        EXPECT_EQ(Printed(pdf), c.Printed);
        std::vector<std::string> lines;
        std::istringstream added(ReportLog().substr(logged));
        for (std::string line; std::getline(added, line);)
            lines.push_back(line.size() > 20 ? line.substr(20) : line);
        EXPECT_EQ(lines, c.Logged);
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
}

}  // namespace
