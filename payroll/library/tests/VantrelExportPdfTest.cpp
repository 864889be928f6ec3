// The PDF export of a catalogue report: it logs in and out by itself, answers
// none for what it cannot run, logs instead of showing messages, and logs out
// before an error reaches the host.
#include "VantrelExportPdf.h"

#include "ClassBuilder.h"
#include "DMKVReport.h"
#include "DMKVDesignReport.h"
#include "DMKVDesignSchedulingReport.h"
#include "DateUtils.h"
#include "ImportExportReportWizard.h"
#include "RegionFormats.h"
#include "ReportDefinitionFile.h"
#include "ReportOverview.h"
#include "ReportWindows.h"
#include "VantrelFixture.h"
#include "vantrel.h"
#include "dm_WageReports.h"
#include "tests/PdfText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// Shows a message in Setup and aborts the run.
class TAbortingTestReport : public TDMKVReport {
    RTL_DECLARE_CLASS(TAbortingTestReport)
public:
    explicit TAbortingTestReport(rtl::TComponent* AOwner = nullptr) : TDMKVReport(AOwner) {}
    void Setup() override
    {
        TDMKVReport::Setup();
        rtl::ShowInformation("Geen gegevens voor " +
                             std::to_string(ReportParams ? static_cast<int>(ReportParams->Members.size()) : -1));
        Aborted = true;
    }
};
RTL_IMPLEMENT_CLASS(TAbortingTestReport, TDMKVReport)

namespace {

const char* const Definition =
    "<report format=\"1\" name=\"Lijst\"><datasets><dataset name=\"General\"/><query name=\"Emp\">"
    "<sql>select PE_NAAM from TBL_WERKNEMER_NAW order by PE_NAAM</sql></query></datasets><page>"
    "<band kind=\"title\" height=\"8\"><text x=\"0\" y=\"0\" width=\"150\" height=\"6\">Werkgever "
    "[General.EmployerName]</text></band>"
    "<band kind=\"masterdata\" dataset=\"Emp\" height=\"6\"><text x=\"0\" y=\"0\" width=\"100\" height=\"5\">"
    "Werknemer [Emp.PE_NAAM]</text></band></page></report>";

class ExportPdf : public ::testing::Test {
protected:
    ExportPdf()
    {
        rtl::RegisterClass(TAbortingTestReport::StaticClass());
        const std::string folder = fixture.Database().Folder();
        logFile = folder + "/log/reportlog.txt";
        fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(folder) +
                                   "[Report]\nExportDatabase=payroll.fdb\nLogFile=" + logFile + "\n");
        Catalogue(1, "Lijst", "TDMKVDesignReport", Definition);
    }
    ~ExportPdf() override
    {
        VantrelLogout();
        rtl::UnRegisterClass(TAbortingTestReport::StaticClass());
    }

    void Sql(const std::string& Text) { const_cast<TPayrollTestDatabase&>(fixture.Database()).RunSql(Text); }

    void Catalogue(int32_t Id, const std::string& Description, const std::string& Class, const std::string& Report)
    {
        Sql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_REPORT) values (" +
            std::to_string(Id) + ", '" + Description + "', 1, '" + Class + "', '" + Report + "')");
    }

    std::string Log() const
    {
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TVantrelFixture fixture{2013, 2013, 16, 1};
    std::string logFile;
};

TEST_F(ExportPdf, StoredReportBecomesAPdfAndTheLoginIsClosed)
{
    Sql("insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM) values (1, 'Bakkerij Ünal');"
        "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_NAAM) values (1, 'De Vries');");
    VantrelLogin("payroll.fdb", nullptr);  // the host's own login
    ASSERT_NE(VersionManager(), nullptr);
    for (const char* parameters : {R"({"Periode": 3})", "", " \r\n"}) {
        const std::optional<std::string> pdf = VantrelExportPdf("Lijst", parameters);
        EXPECT_EQ(VersionManager(), nullptr) << parameters;
        ASSERT_TRUE(pdf.has_value()) << parameters;
        ASSERT_EQ(pdf->substr(0, 5), "%PDF-");
        if (!PdfTextAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        const std::string text = PdfText(*pdf);
        EXPECT_NE(text.find("Werkgever Bakkerij Ünal"), std::string::npos) << text;
        EXPECT_NE(text.find("Werknemer De Vries"), std::string::npos) << text;
    }
    EXPECT_TRUE(fixture.Messages.empty());
}

// JSON parameters reach a design report on the export road: its query selects
// the employees that the filter "WNM" names.
TEST_F(ExportPdf, JsonParametersSelectTheEmployeesOfADesignReport)
{
    Sql("insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (1, 1001, 'Jansen');"
        "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (2, 1002, 'Özdemir');"
        "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (3, 1003, 'Bakker');"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (1, 1001);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (2, 1002);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (3, 1003);");
    Catalogue(7, "Selectie", "TDMKVDesignReport",
              "<report format=\"1\" name=\"Selectie\"><datasets><query name=\"Emp\"><sql>select PE_NAAM from "
              "TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in ({ReportDataFilter(''WNM'', t)}) order by PE_NAAM</sql>"
              "</query></datasets><page><band kind=\"masterdata\" dataset=\"Emp\" height=\"6\"><text x=\"0\" "
              "y=\"0\" width=\"100\" height=\"5\">Werknemer [Emp.PE_NAAM]</text></band></page></report>");
    const char* const selection =
        R"({"reportparams": [{"filter": [{"WNM": [{"nr": 1001}, {"nr": "1003"}]}]}]})";
    struct {
        const char* Parameters;
        std::vector<const char*> Shown, NotShown;
    } const cases[] = {
        {selection, {"Werknemer Jansen", "Werknemer Bakker"}, {"Özdemir"}},
        {"{}", {"Werknemer Jansen", "Werknemer Bakker", "Werknemer Özdemir"}, {}},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> pdf = VantrelExportPdf("Selectie", c.Parameters);
        ASSERT_TRUE(pdf.has_value()) << c.Parameters << Log();
        if (!PdfTextAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        const std::string text = PdfText(*pdf);
        for (const char* shown : c.Shown)
            EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
        for (const char* hidden : c.NotShown)
            EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in\n" << text;
    }
}

// Parameters are read as far as they can be, and what is not read (a key no
// report knows, a filter the report does not ask for) is named in the report
// log: a typo that widens the selection to every employee is seen.
TEST_F(ExportPdf, ParametersThatAreNotReadAreNamedInTheReportLog)
{
    Sql("insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (1, 1001, 'Jansen');"
        "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (2, 1002, 'Özdemir');"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (1, 1001);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (2, 1002);");
    Catalogue(7, "Selectie", "TDMKVDesignReport",
              "<report format=\"1\" name=\"Selectie\"><datasets><query name=\"Emp\"><sql>select PE_NAAM from "
              "TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in ({ReportDataFilter(''WNM'', t)}) order by PE_NAAM</sql>"
              "</query></datasets><page><band kind=\"masterdata\" dataset=\"Emp\" height=\"6\"><text x=\"0\" "
              "y=\"0\" width=\"100\" height=\"5\">Werknemer [Emp.PE_NAAM]</text></band></page></report>");
    const struct {
        const char* Parameters;
        const char* Logged;
    } cases[] = {
        {R"({"reportparam":[{"filter":[{"WNM":[{"nr":1001}]}]}]})",
         "\"reportparam\" is no parameter of a report: not read"},
        {R"({"reportparams":[{"filter":[{"wnm":[{"nr":1001}]}]}]})",
         "the filter \"wnm\" (reportparams[0].filter[0]) was not read: the report reads \"WNM\"; names are matched "
         "exactly"},
        {R"({"reportparams":[{"filters":[{"WNM":[{"nr":1001}]}]}]})",
         "reportparams[0].\"filters\" is no parameter of a report: not read"},
    };
    for (const auto& c : cases) {
        // The report is made as the reading gives it: every employee.
        const std::optional<std::string> pdf = VantrelExportPdf("Selectie", c.Parameters);
        ASSERT_TRUE(pdf.has_value()) << c.Parameters << Log();
        EXPECT_NE(Log().find("Exportpdf \"Selectie\": parameter not read: " + std::string(c.Logged)),
                  std::string::npos)
            << c.Parameters << "\n" << Log();
        if (!PdfTextAvailable())
            continue;
        const std::string text = PdfText(*pdf);
        for (const char* employee : {"Werknemer Jansen", "Werknemer Özdemir"})
            EXPECT_NE(text.find(employee), std::string::npos) << employee << " with " << c.Parameters << " in\n"
                                                              << text;
    }
    // Parameters that are read leave no such line.
    std::filesystem::remove(logFile);
    ASSERT_TRUE(VantrelExportPdf("Selectie", R"({"reportparams":[{"filter":[{"WNM":[{"nr":1001}]}]}]})"));
    EXPECT_EQ(Log().find("parameter not read"), std::string::npos) << Log();
    EXPECT_TRUE(fixture.Messages.empty());
}

// Nothing from outside forges or floods the report log: a line break, an
// escape sequence, a line separator or a next-line character in a parameter,
// a report name or a value that a database error quotes stays on its line,
// and a long text is cut.
TEST_F(ExportPdf, OutsideTextCannotForgeOrFloodTheReportLog)
{
    Catalogue(9, "Codes", "TDMKVDesignReport",
              "<report format=\"1\" name=\"Codes\"><datasets><query name=\"Emp\"><sql>select PE_NAAM from "
              "TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in ({ReportDataFilter(''CODE'', t)})</sql></query>"
              "</datasets><page><band kind=\"masterdata\" dataset=\"Emp\" height=\"6\"><text x=\"0\" y=\"0\" "
              "width=\"100\" height=\"5\">[Emp.PE_NAAM]</text></band></page></report>");
    Sql("insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (1, 1001, 'Jansen');");
    const std::string forged = "1999-12-31 23:59:59 forged line";
    EXPECT_FALSE(VantrelExportPdf("Lijst", "{\"a\": \"x\n" + forged + "\x1b[2J\xC2\x85\xE2\x80\xA8").has_value());
    EXPECT_FALSE(VantrelExportPdf("Lijst", "{" + std::string(200000, 'x')).has_value());
    EXPECT_FALSE(VantrelExportPdf("Onbekend\n" + forged, "{}").has_value());
    // The database refuses the text as a number and quotes it in its error.
    EXPECT_THROW(VantrelExportPdf("Codes", R"({"reportparams":[{"filter":[{"CODE":[{"c":"x\n)" + forged +
                                               R"(\u2028"}]}]}]})"),
                 std::exception);
    const std::string log = Log();
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_NE(line.rfind("1999-12-31", 0), 0u) << line;
        EXPECT_LE(line.size(), MaxReportLogLine + 30) << line.substr(0, 100);
        for (const char c : line)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << line;
        EXPECT_EQ(line.find("\xE2\x80\xA8"), std::string::npos) << line;
        EXPECT_EQ(line.find("\xC2\x85"), std::string::npos) << line;
    }
    EXPECT_GE(count, 4) << log;
    // The texts are there, masked: each of the four forged lines.
    size_t found = 0;
    for (size_t at = log.find("?" + forged); at != std::string::npos; at = log.find("?" + forged, at + 1))
        ++found;
    EXPECT_GE(found, 3u) << log;
    EXPECT_NE(log.find("x?" + forged), std::string::npos) << log;
    EXPECT_NE(log.find("\"{" + std::string(199, 'x') + "...\""), std::string::npos);
    EXPECT_NE(log.find("Exportpdf \"Onbekend?" + forged + "\": no report of the catalogue"), std::string::npos)
        << log;
}

// A wage report on the export road: its functions answer, and one that
// fails (the periods need the report overview) writes its message to the
// report log; the document is made all the same.
TEST_F(ExportPdf, AFailingWageReportFunctionIsLoggedNotShown)
{
    Catalogue(8, "Loonfuncties", "TdmWageReports",
              "<report format=\"1\" name=\"Loonfuncties\"><page><band kind=\"title\" height=\"20\">"
              "<text x=\"0\" y=\"0\" width=\"150\" height=\"5\">Einde [DatasetEOF(''Taxes_Horizontal'')]</text>"
              "<text x=\"0\" y=\"6\" width=\"150\" height=\"5\">Periode [periodfrom()]</text>"
              "</band></page></report>");
    // An employee the run selects, so that it reads the wage data.
    Sql("insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (101, 1001);"
        "insert into TBL_CONTACTS (CN_ID, CN_LASTNAME, CN_MORE_ID) values (501, 'Jansen', 1001);"
        "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME, REL_NAME_ID) values (101, 13, 'Jansen', 501)");
    const std::optional<std::string> pdf = VantrelExportPdf("Loonfuncties", "{}");
    ASSERT_TRUE(pdf.has_value()) << Log();
    EXPECT_TRUE(fixture.Messages.empty());
    EXPECT_NE(Log().find("Wage reporting: Problem with function  PERIODFROM"), std::string::npos) << Log();
    // No period was chosen and the one the run falls back to is not stored.
    EXPECT_NE(Log().find("wage period 1 does not exist; the report has no wage data"), std::string::npos) << Log();
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string text = PdfText(*pdf);
    EXPECT_NE(text.find("Einde 1"), std::string::npos) << text;  // nothing was read
    EXPECT_NE(text.find("Periode"), std::string::npos) << text;
}

TEST_F(ExportPdf, WhatCannotRunGivesNoDocument)
{
    Sql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND) values (2, 'Zonder klasse', 1)");
    Catalogue(3, "Geen rapport", "TUniKvQuery", "");
    Catalogue(4, "Afgebroken", "tabortingtestreport", "");
    const std::string tooLong(101, 'L');  // longer than the catalogue's description column
    // Each says in the report log why there is no document.
    const struct {
        std::string Description;
        std::string Why;
    } cases[] = {
        {"Onbekend", "no report of the catalogue has this description"},
        {"Zonder klasse", "the catalogue row 2 names no report class"},
        {"Geen rapport", "TUniKvQuery is no report data module"},
        {"Afgebroken", "the report stopped without a document"},
        {"Lijst\" or \"1\"=\"1", "no report of the catalogue has this description"},
        {tooLong, "no report of the catalogue has this description"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(VantrelExportPdf(c.Description, "{\"a\": 1, \"b\": 2}").has_value()) << c.Description;
        EXPECT_EQ(VersionManager(), nullptr) << c.Description;
        EXPECT_NE(Log().find("Exportpdf \"" + c.Description + "\": " + c.Why), std::string::npos) << Log();
    }
    // The aborting report's message went to the report log, not to a dialog.
    EXPECT_TRUE(fixture.Messages.empty());
    EXPECT_NE(Log().find("Geen gegevens voor 2"), std::string::npos) << Log();
}

TEST_F(ExportPdf, ErrorsAreLoggedAndPassAfterLoggingOut)
{
    Catalogue(5, "Kapot", "TDMKVDesignReport", "<report format=\"1\"><page><band kind=\"nonsense\"/></page></report>");
    Catalogue(6, "Onbekende klasse", "TdmNoSuchReport", "");
    // A report whose catalogue row holds no definition prints nothing, of
    // every report module: an error that names the row, never an empty document.
    Sql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) "
        "values (11, 'Loon zonder rapport', 60, 'TdmWageReports')");
    Sql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) "
        "values (12, 'Ontwerp zonder rapport', 1, 'TDMKVDesignReport')");
    Catalogue(13, "Planning zonder rapport", "TDMKVDesignSchedulingReport", " ");
    const struct {
        const char* Description;
        const char* Why;  // nullptr: any error
    } cases[] = {
        {"Kapot", nullptr},
        {"Onbekende klasse", nullptr},
        {"Loon zonder rapport", "Regel 11 van de rapportcatalogus bevat geen rapportdefinitie"},
        {"Ontwerp zonder rapport", "Regel 12 van de rapportcatalogus bevat geen rapportdefinitie"},
        {"Planning zonder rapport", "Regel 13 van de rapportcatalogus bevat geen rapportdefinitie"},
    };
    for (const auto& c : cases) {
        try {
            VantrelExportPdf(c.Description, "{}");
            ADD_FAILURE() << c.Description << " succeeded";
        } catch (const std::exception& E) {
            EXPECT_NE(Log().find(std::string("Exportpdf \"") + c.Description + "\": " + E.what()), std::string::npos)
                << Log();
            if (c.Why) {
                EXPECT_NE(std::string(E.what()).find(c.Why), std::string::npos) << E.what();
            }
        }
        EXPECT_EQ(VersionManager(), nullptr) << c.Description;
    }
}

// The report log is read as the configuration's other paths: relative to the
// data folder (as ExportDatabase), "~/" in the home folder; an empty one, or
// none, is the default under the user's data folder.
TEST_F(ExportPdf, ReportSettingsHaveDefaultsUnderTheUserDataFolder)
{
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string defaultLog = "/srv/user-data/korvane/reportlog.txt";
    const struct {
        const char* Configuration;
        std::string LogFile;
    } cases[] = {
        {"[KorVane]\nBestanden=/nowhere\n", defaultLog},
        {"[KorVane]\nBestanden=/nowhere\n[Report]\nLogFile=\n", defaultLog},
        {"[KorVane]\nBestanden=/data\n[Report]\nLogFile=log/rapport.txt\n", "/data/log/rapport.txt"},
        {"[KorVane]\nNetOfLocal=NETWORK\nBestanden=/data\nNetbestanden=/net\n[Report]\nLogFile=rapport.txt\n",
         "/net/rapport.txt"},
        {"[KorVane]\nBestanden=/data\n[Report]\nLogFile=~/logs/rapport.txt\n", home + "/logs/rapport.txt"},
        {"[KorVane]\nBestanden=/data\n[Report]\nLogFile=/var/log/rapport.txt\n", "/var/log/rapport.txt"},
        {"[Report]\nLogFile=rapport.txt\n", defaultLog},  // no data folder
    };
    ::setenv("XDG_DATA_HOME", "/srv/user-data", 1);
    for (const auto& c : cases) {
        fixture.WriteConfiguration(c.Configuration);
        ReadReportSettings();
        EXPECT_EQ(ReportSettings().LogFileName, c.LogFile) << c.Configuration;
        EXPECT_EQ(ReportSettings().ExportDatabase, "ned/morvel/morvel2013.idb");
    }
    ::unsetenv("XDG_DATA_HOME");
}

// Outside the export the configured report log is the one written as well:
// after the host's login, a report definition file that the import wizard
// refuses and a design report that the overview runs write there.
TEST_F(ExportPdf, ReportsOutsideTheExportWriteToTheConfiguredReportLog)
{
    Catalogue(8, "Gelogd", "TDMKVDesignReport",
              "<report format=\"1\" name=\"Gelogd\"><page><band kind=\"title\" height=\"8\"><text x=\"0\" "
              "y=\"0\" width=\"80\" height=\"5\">Gelogd[log(''uit het overzicht'')]</text></band></page></report>");
    VantrelLogin("payroll.fdb", nullptr);
    const std::string broken = fixture.Database().Folder() + "/kapot.dat";
    std::ofstream(broken) << "geen rapportdefinitie";
    TImportExportReportWizard wizard;
    wizard.SetAction(TImportExportReportWizard::TAction::Import);
    wizard.SetFileName(broken);
    EXPECT_THROW(wizard.Finish(), EReportDefinitionError);
    EXPECT_NE(Log().find(" Report definition file \"" + broken + "\" refused: "), std::string::npos) << Log();

    TReportOverview overview;
    overview.ReportGroup = 1;
    rtl::Owned<rtl::TMemoryStream> pdf(rtl::New<rtl::TMemoryStream>());
    overview.PdfStream = pdf.Get();
    TReportItem item;
    item.DocumentClass = "TDMKVDesignReport";
    item.Description = "Gelogd";
    item.ReportId = 8;
    overview.RunItem(item, 3);
    EXPECT_GT(pdf->Size(), 0);
    EXPECT_NE(Log().find(" uit het overzicht\n"), std::string::npos) << Log();
}

// Parameters that cannot be read export nothing (a report without its filter
// would print every employee) and say why in the report log; the library is
// logged out all the same.
TEST_F(ExportPdf, UnreadableParametersAreLoggedAndExportNothing)
{
    struct {
        const char* Parameters;
        const char* Why;
    } const cases[] = {
        {"{malformed", "unreadable parameters ("},
        {R"({"reportparams": [{"filter": [{"WNM": [{"nr": 1001}]}]})", "unreadable parameters ("},  // one } short
        {"[1, 2]", "unreadable parameters (the parameters are no JSON object)"},
        {"3", "unreadable parameters (the parameters are no JSON object)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(VantrelExportPdf("Lijst", c.Parameters).has_value()) << c.Parameters;
        EXPECT_EQ(VersionManager(), nullptr) << c.Parameters;
        EXPECT_NE(Log().find("Exportpdf \"Lijst\": " + std::string(c.Why)), std::string::npos) << Log();
        EXPECT_NE(Log().find(c.Parameters), std::string::npos) << Log();
    }
    EXPECT_TRUE(fixture.Messages.empty());
}

// A login that fails is written to the report log with the database it
// wanted and passes to the caller as the library's error; nothing is exported.
TEST_F(ExportPdf, AFailedLoginIsLoggedWithItsDatabase)
{
    const std::string folder = fixture.Database().Folder();
    fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(folder) +
                               "[Report]\nExportDatabase=elders.fdb\nLogFile=" + logFile + "\n");
    const std::string failed = "Exportpdf \"Lijst\": login to elders.fdb failed: Het bestand " + folder + "/elders.fdb";
    try {
        VantrelExportPdf("Lijst", "{}");
        ADD_FAILURE() << "exported";
    } catch (const TVantrelError& E) {
        EXPECT_EQ(std::string(E.what()).rfind(failed, 0), 0u) << E.what();
    }
    EXPECT_EQ(VersionManager(), nullptr);
    EXPECT_NE(Log().find(failed), std::string::npos) << Log();
}

// The windows a report function opens (ShowMessageScreen and the other
// progress functions reach the data-loading window) stay shut on the export
// road: the export runs with the windows' seam empty and puts back what the
// program had installed.
TEST_F(ExportPdf, NoWindowOpensWhileExporting)
{
    Catalogue(9, "Voortgang", "TDMKVDesignReport",
              "<report format=\"1\" name=\"Voortgang\"><page><band kind=\"title\" height=\"8\">"
              "<text x=\"0\" y=\"0\" width=\"150\" height=\"6\">[captionmessagescreen(''Lonen'')]"
              "[ShowMessageScreen()][progresmessage(''Werknemer 1001'')]Klaar[DeleteMessageScreen()]</text>"
              "</band></page></report>");
    const TdmWageReports::TLoadDataWindow installed = TdmWageReports::LoadDataWindow();
    const TReportWindows installedReportWindows = ReportWindows();
    std::vector<std::string> opened;
    TdmWageReports::LoadDataWindow().Show = [&opened](const std::string& Title, const std::string&) {
        opened.push_back("load data " + Title);
        return false;
    };
    TdmWageReports::LoadDataWindow().Close = [&opened] { opened.push_back("close"); };
    ReportWindows().Selection = [&opened](const std::string& Name, db::Variant&, const std::string&, std::string&,
                                          int32_t&, int32_t) {
        opened.push_back("selection " + Name);
        return false;
    };
    const std::optional<std::string> pdf = VantrelExportPdf("Voortgang", "{}");
    const bool putBack = TdmWageReports::LoadDataWindow().Show && TdmWageReports::LoadDataWindow().Close &&
                         ReportWindows().Selection;
    TdmWageReports::LoadDataWindow() = installed;
    ReportWindows() = installedReportWindows;
    ASSERT_TRUE(pdf.has_value()) << Log();
    EXPECT_EQ(opened, std::vector<std::string>{});
    EXPECT_TRUE(putBack);
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(PdfText(*pdf).find("Klaar"), std::string::npos) << PdfText(*pdf);
}

// The library's start sets the formats of its region (Dutch: day-month-year,
// decimal comma), so that the date texts the report functions write read back:
// the period selection and ConvertDateFR take what datefrom and dateuntil give.
TEST_F(ExportPdf, DateTextsOfTheReportFunctionsReadBack)
{
    EXPECT_EQ(rtl::DateToStr(rtl::EncodeDate(2013, 12, 31)), "31-12-2013");
    EXPECT_EQ(rtl::StrToDate("31-12-2013"), rtl::EncodeDate(2013, 12, 31));
    // and keeps the amounts without a currency symbol.
    EXPECT_EQ(rtl::CurrToStrF(rtl::Currency::FromDouble(1234.5), rtl::TFloatFormat::ffCurrency, 2), "1.234,50");
    EXPECT_EQ(rtl::FloatToStr(1234.5), "1234,5");

    VantrelLogin("payroll.fdb", nullptr);
    {
        rtl::Owned<TDMKVDesignSchedulingReport> module(rtl::New<TDMKVDesignSchedulingReport>());
        auto call = [&module](const std::string& Name, std::vector<db::Variant> Args) {
            bool handled = false;
            const db::Variant result = module->frxReportUserFunction(Name, Args, handled);
            EXPECT_TRUE(handled) << Name;
            return result.IsNull() ? std::string() : result.AsString();
        };
        const std::string from = call("DATEFROM", {});
        const std::string until = call("DATEUNTIL", {});
        EXPECT_EQ(from, "30-12-1899");
        EXPECT_EQ(call("CONVERTDATEFR", {from}), "12/30/1899");
        EXPECT_NE(call("PERIODESELECTIONSTR", {"F", "U", from, until}).find("\"12/30/1899\""), std::string::npos);
    }
    VantrelLogout();

    // The same through the export, as a report uses them.
    Catalogue(10, "Periode", "TDMKVDesignSchedulingReport",
              "<report format=\"1\" name=\"Periode\"><page><band kind=\"title\" height=\"20\">"
              "<text x=\"0\" y=\"0\" width=\"190\" height=\"6\">Datum [ConvertDateFR(datefrom())]</text>"
              "<text x=\"0\" y=\"8\" width=\"190\" height=\"10\">[PeriodeSelectionStr(''F'', ''U'', "
              "datefrom(), dateuntil())]</text></band></page></report>");
    const std::optional<std::string> pdf = VantrelExportPdf("Periode", "{}");
    ASSERT_TRUE(pdf.has_value()) << Log();
    EXPECT_EQ(Log().find("not a valid date"), std::string::npos) << Log();
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(PdfText(*pdf).find("Datum 12/30/1899"), std::string::npos) << PdfText(*pdf);
}

// Amounts of the library show no currency symbol in any region: a currency
// field and ffCurrency give the amount alone.
// The demonstration administration exported as the host drives Exportpdf:
// what the parameters select is checked in the PDF.
class ExportPdfDemo : public ::testing::Test {
protected:
    ExportPdfDemo()
    {
        const std::string folder = fixture.Database().Folder();
        logFile = folder + "/log/reportlog.txt";
        fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(folder) +
                                   "[Report]\nExportDatabase=payroll.fdb\nLogFile=" + logFile + "\n");
    }
    ~ExportPdfDemo() override { VantrelLogout(); }

    std::string Log() const
    {
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The employees of the demonstration that the PDF holds.
    static std::vector<std::string> Employees(const std::string& Pdf)
    {
        const std::string text = PdfText(Pdf);
        std::vector<std::string> employees;
        for (const char* name : {"Jansen", "Özdemir", "Bakker-Müller"})
            if (text.find(name) != std::string::npos)
                employees.emplace_back(name);
        return employees;
    }

    TVantrelFixture fixture{{TPayrollTestDatabase::Schema, "examples/payroll/demo.sql"}};
    std::string logFile;
};

// A filter value selects exactly its key or the export is refused and the
// report log names the value, the same in the design report and the payslip:
// never the neighbouring employee that the database's rounding would pick.
TEST_F(ExportPdfDemo, ANumberSelectsExactlyThatNumberOrIsRefused)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto employee = [](const std::string& Value, const char* Filter = "WNM") {
        return std::string(R"({"reportparams":[{"filter":[{"Periodes":[{"nr":1}]},{")") + Filter +
               R"(":[{"nr":)" + Value + "}]}]}]}";
    };
    const std::string at = "parameter refused: the filter \"WNM\" (reportparams[0].filter[1]) value 0 \"nr\" is ";
    const std::string numbers = ": the filter \"WNM\" selects by whole numbers from -2147483648 to 2147483647";
    const struct {
        std::string Parameters;
        std::vector<std::string> Printed;  // empty: refused
        std::string Logged;
    } cases[] = {
        {employee("1002"), {"Özdemir"}, ""},
        {employee("\"1003\""), {"Bakker-Müller"}, ""},
        {employee("1001.5"), {}, at + "1001.5: a number with a fraction is no key"},
        {employee("\"1001.5\""), {}, at + "\"1001.5\"" + numbers},
        {employee("\"1002abc\""), {}, at + "\"1002abc\"" + numbers},
        {employee("99999999999"), {}, at + "99999999999: a number past -2147483648 to 2147483647 is no key"},
        {employee("null"), {}, at + "null: it gives no value"},
        {employee("{\"n\":1002}"), {}, at + "an object: it gives no value"},
        {R"({"reportparams":[{"filter":[{"Periodes":[{"nr":null}]}]}]})", {},
         "parameter refused: the filter \"Periodes\" (reportparams[0].filter[0]) value 0 \"nr\" is null: it gives "
         "no value"},
    };
    for (const char* report : {"Werkgever en werknemers", "Loonstrook"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(report) + " " + c.Parameters);
            const std::optional<std::string> pdf = VantrelExportPdf(report, c.Parameters);
            if (c.Printed.empty()) {
                EXPECT_FALSE(pdf.has_value());
                EXPECT_NE(Log().find("Exportpdf \"" + std::string(report) + "\": " + c.Logged + "\n"),
                          std::string::npos)
                    << Log();
                continue;
            }
            ASSERT_TRUE(pdf.has_value()) << Log();
            EXPECT_EQ(Employees(*pdf), c.Printed);
        }
    }
    EXPECT_TRUE(fixture.Messages.empty());
}

// A part of the wrong shape is refused, never passed by (which would print
// every employee) nor read as a selection of nobody unseen: no document, and
// the report log names the place and why, the same in the design report and
// the payslip. A selection of nobody in the right shape prints nobody and
// says so.
TEST_F(ExportPdfDemo, AParameterOfTheWrongShapeIsRefusedNeverSelectsEveryone)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto employees = [](const std::string& Values) {
        return R"({"reportparams":[{"filter":[{"WNM":)" + Values + "}]}]}";
    };
    const std::string wnm = "the filter \"WNM\" (reportparams[0].filter[0])";
    const struct {
        std::string Parameters;
        std::string Refused;  // empty: a document of nobody
    } cases[] = {
        {R"({"reportparams":{"filter":[{"WNM":[{"nr":1001}]}]}})",
         "\"reportparams\" is an object, not an array of report parameters"},
        {R"({"reportparams":"x"})", "\"reportparams\" is a text, not an array of report parameters"},
        {R"({"reportparams":[7]})", "reportparams[0] is a number, not an object"},
        {R"({"reportparams":[{"filter":{"WNM":[{"nr":1001}]}}]})",
         "reportparams[0].filter is an object, not an array of filters"},
        {R"({"reportparams":[{"filter":["WNM"]}]})", "reportparams[0].filter[0] is a text, not an object"},
        {employees(R"({"nr":1001})"), wnm + " is an object, not an array of values"},
        {employees("[1001]"), wnm + " value 0 is a number, not an object of one member"},
        {employees(R"([{"nr":1001,"x":1003}])"),
         wnm + " value 0 holds 2 members (\"nr\", \"x\"): a value is an object of one member"},
        {employees("[{}]"), wnm + " value 0 is an empty object: it gives no value"},
        {employees("[]"), ""},
        {employees(R"([{"nr":9999}])"), ""},
    };
    for (const char* report : {"Werkgever en werknemers", "Loonstrook"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(report) + " " + c.Parameters);
            std::filesystem::remove(logFile);
            const std::optional<std::string> pdf = VantrelExportPdf(report, c.Parameters);
            const std::string start = "Exportpdf \"" + std::string(report) + "\": ";
            if (!c.Refused.empty()) {
                EXPECT_FALSE(pdf.has_value());
                EXPECT_NE(Log().find(start + "parameter refused: " + c.Refused + "\n"), std::string::npos) << Log();
                continue;
            }
            ASSERT_TRUE(pdf.has_value()) << Log();
            EXPECT_EQ(Employees(*pdf), std::vector<std::string>{});
            EXPECT_NE(Log().find(std::string(report) + ": the selection "), std::string::npos) << Log();
            EXPECT_NE(Log().find(" holds no employee"), std::string::npos) << Log();
        }
    }
    EXPECT_TRUE(fixture.Messages.empty());
}

// Two members of one name in one object: the reader keeps the last, and the
// report log names the one it passed by.
TEST_F(ExportPdfDemo, AMemberGivenTwiceIsNamedAndTheLastSelects)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const struct {
        const char* Parameters;
        const char* Logged;
    } cases[] = {
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1001}],"WNM":[{"nr":1002}]}]}]})",
         "\"WNM\" is given more than once in reportparams[0].filter[0]: only the last was read"},
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1001}]}]}],"reportparams":[{"filter":[{"WNM":[{"nr":1002}]}]}]})",
         "\"reportparams\" is given more than once in the parameters: only the last was read"},
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1001}]}],"filter":[{"WNM":[{"nr":1002}]}]}]})",
         "\"filter\" is given more than once in reportparams[0]: only the last was read"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> pdf = VantrelExportPdf("Werkgever en werknemers", c.Parameters);
        ASSERT_TRUE(pdf.has_value()) << c.Parameters << Log();
        EXPECT_EQ(Employees(*pdf), std::vector<std::string>{"Özdemir"}) << c.Parameters;
        EXPECT_NE(Log().find("Exportpdf \"Werkgever en werknemers\": parameter not read: " + std::string(c.Logged)),
                  std::string::npos)
            << c.Parameters << "\n" << Log();
    }
}

// A byte-order mark written before a key makes another key, at every level:
// the run reads the key as its bytes give it, and the report log names what
// it did not read, the mark shown as an escape. A filter given that way
// never leaves the run unfiltered without a line; of a marked "WNM" and a
// plain one the plain one selects, whichever comes first.
TEST_F(ExportPdfDemo, AKeyWithAByteOrderMarkIsNamedAsNotRead)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string bom = "\xEF\xBB\xBF";
    const std::string marked = "the filter \"\\uFEFFWNM\" (reportparams[0].filter[0]) was not read: the report reads "
                               "\"WNM\"; names are matched exactly";
    const struct {
        std::string Parameters;
        std::vector<std::string> Printed;  // empty: everyone
        std::string Logged;
    } cases[] = {
        {"{\"" + bom + R"(reportparams":[{"filter":[{"WNM":[{"nr":1001}]}]}]})", {},
         "\"\\uFEFFreportparams\" is no parameter of a report: not read (reports read \"reportparams\"; names are "
         "matched exactly)"},
        {R"({"reportparams":[{")" + bom + R"(filter":[{"WNM":[{"nr":1001}]}]}]})", {},
         "reportparams[0].\"\\uFEFFfilter\" is no parameter of a report: not read (reports read \"filter\"; names "
         "are matched exactly)"},
        {R"({"reportparams":[{"filter":[{")" + bom + R"(WNM":[{"nr":1001}]}]}]})", {}, marked},
        {R"({"reportparams":[{"filter":[{")" + bom + R"(WNM":[{"nr":1001}],"WNM":[{"nr":1002}]}]}]})", {"Özdemir"},
         marked},
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1002}],")" + bom + R"(WNM":[{"nr":1001}]}]}]})", {"Özdemir"},
         marked},
    };
    for (const char* report : {"Werkgever en werknemers", "Loonstrook"}) {
        const std::optional<std::string> all = VantrelExportPdf(report, "{}");
        ASSERT_TRUE(all.has_value()) << Log();
        const std::vector<std::string> everyone = Employees(*all);
        ASSERT_EQ(everyone.size(), 3u) << report;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(report) + " " + c.Parameters);
            std::filesystem::remove(logFile);
            const std::optional<std::string> pdf = VantrelExportPdf(report, c.Parameters);
            ASSERT_TRUE(pdf.has_value()) << Log();
            EXPECT_EQ(Employees(*pdf), c.Printed.empty() ? everyone : c.Printed);
            EXPECT_NE(Log().find("Exportpdf \"" + std::string(report) + "\": parameter not read: " + c.Logged + "\n"),
                      std::string::npos)
                << Log();
        }
    }
    EXPECT_TRUE(fixture.Messages.empty());
}

TEST(RegionFormats, EachRegionWritesWhatItReads)
{
    struct {
        TLocale Locale;
        const char* Date;
        const char* Amount;
        const char* Negative;
    } const cases[] = {
        {{"nl", "NL"}, "31-12-2013", "1.234,50", "-1.234,50"},
        {{"nl", "BE"}, "31/12/2013", "1.234,50", "-1.234,50"},
        {{"fr", "FR"}, "31/12/2013", "1 234,50", "-1 234,50"},
        {{"en", "US"}, "12/31/2013", "1,234.50", "-1,234.50"},
        {{"de", "DE"}, "31-12-2013", "1.234,50", "-1.234,50"},  // the library's own
    };
    const rtl::TDateTime date = rtl::EncodeDate(2013, 12, 31);
    for (const auto& c : cases) {
        const rtl::TFormatSettings settings = RegionFormatSettings(c.Locale);
        SCOPED_TRACE(c.Locale.Language + "_" + c.Locale.Country);
        EXPECT_EQ(rtl::DateToStr(date, settings), c.Date);
        EXPECT_EQ(rtl::StrToDate(c.Date, settings), date);
        EXPECT_EQ(rtl::FloatToStrF(1234.5, rtl::TFloatFormat::ffNumber, 15, 2, settings), c.Amount);
        EXPECT_EQ(rtl::StrToFloat(rtl::FloatToStr(1234.5, settings), settings), 1234.5);
        EXPECT_EQ(settings.CurrencyString, "");
        const rtl::Currency amount = rtl::Currency::FromDouble(1234.5);
        EXPECT_EQ(rtl::CurrToStrF(amount, rtl::TFloatFormat::ffCurrency, 2, settings), c.Amount);
        EXPECT_EQ(rtl::CurrToStrF(-amount, rtl::TFloatFormat::ffCurrency, 2, settings), c.Negative);
    }
}

}  // namespace
