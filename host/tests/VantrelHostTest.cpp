// The payroll library end to end: vantrel-host run as its own process, with its
// own environment, against databases it makes.
#include "HostRun.h"
#include "tests/PdfText.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class VantrelHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-host-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        FFolder = pattern;
        std::ofstream(FFolder + "/korvane.ini") << "[KorVane]\nNetOfLocal=LOCAL\nBestanden=" << FFolder << "\n";
        std::ofstream(FFolder + "/dremsal.ini") << "1\n4\n";
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    // Runs the host with the configuration of this test in its environment.
    TOutcome Host(const std::string& Arguments) const
    {
        const std::string command = "VANTREL_CONFIG='" + FFolder + "/korvane.ini' '" VANTREL_HOST "' " + Arguments;
        return RunCommand(command);
    }

    std::string Create(const std::string& Name, const std::string& ExtraScript = {}) const
    {
        std::string scripts = "'" + SourcePath("examples/payroll/schema.sql") + "' '" + SourcePath("examples/payroll/demo.sql") + "'";
        if (!ExtraScript.empty()) {
            std::ofstream(FFolder + "/extra.sql") << ExtraScript;
            scripts += " '" + FFolder + "/extra.sql'";
        }
        const TOutcome outcome = Host("create '" + FFolder + "/" + Name + "' " + scripts);
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
        return FFolder + "/" + Name;
    }

    std::string FFolder;
};

TEST_F(VantrelHost, LogsInToTheDemonstrationDatabase)
{
    Create("demo.fdb");
    const TOutcome outcome = Host("login demo.fdb");
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Output, "Connection succesful\n");
}

TEST_F(VantrelHost, MissingDatabaseIsReported)
{
    const TOutcome outcome = Host("login geen.fdb");
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Output.rfind("Het bestand " + FFolder + "/geen.fdb bestaat niet.", 0), 0u) << outcome.Output;
    EXPECT_NE(outcome.Output.find("The data folder " + FFolder + " is the setting Bestanden of section [KorVane] in "
                                  "the configuration file " + FFolder + "/korvane.ini"),
              std::string::npos)
        << outcome.Output;
}

// In a new shell without VANTREL_CONFIG and without the default file, both
// hosts fail the login with a non-zero exit code and name the file they
// looked for.
TEST_F(VantrelHost, LoginWithoutConfigurationFailsAndNamesTheFile)
{
    const std::string environment = "env -u VANTREL_CONFIG -u XDG_CONFIG_HOME HOME='" + FFolder + "' ";
    const std::string named = "The configuration file " + FFolder +
                              "/.config/korvane/korvane.ini (the default: VANTREL_CONFIG is not set) is missing.";
    const std::string commands[] = {
        environment + "'" VANTREL_HOST "' login demo.fdb",
        environment + "QT_QPA_PLATFORM=offscreen '" VANTREL_FORMS "' --grab '" + FFolder + "/none.png' demo.fdb overview 1",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const TOutcome outcome = RunCommand(command);
        EXPECT_EQ(outcome.ExitCode, 1) << outcome.Output;
        EXPECT_NE(outcome.Output.find("Connection failed : Uw Korvane entry in de registry kan niet gelezen worden\n" +
                                      named),
                  std::string::npos)
            << outcome.Output;
    }
}

TEST_F(VantrelHost, NewerDatabaseEndsTheHostThroughItsRequest)
{
    Create("newer.fdb", "insert into TBL_VERSION (VER_VERSION, VER_SUBVERSION, VER_BUILD) values (2013, 17, 0);");
    const TOutcome outcome = Host("login newer.fdb");
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Output.find("Connection failed : U werkt met programmaversie 2013.16.1 maar de administratie is "
                                  "aangepast voor versie 2013.17.0."),
              std::string::npos)
        << outcome.Output;
    EXPECT_NE(outcome.Output.find("asked to end the program"), std::string::npos) << outcome.Output;
}

// An administration of an older year goes to the program of that year: the host
// is asked to start it (here it does not exist, and the user is told) and to
// end; the login failed, so the exit code says so.
TEST_F(VantrelHost, OlderAdministrationAsksForTheProgramOfItsYear)
{
    Create("older.fdb", "update zzz_bijsluittabel set jaartal = 2010;");
    const TOutcome outcome = Host("login older.fdb");
    EXPECT_EQ(outcome.ExitCode, 1);
    const std::string program = std::filesystem::path(VANTREL_HOST).parent_path().string() + "/tv2010/Tavrello2010";
    EXPECT_NE(outcome.Output.find("Bestand " + program + " niet gevonden!"), std::string::npos) << outcome.Output;
    EXPECT_NE(outcome.Output.find("Connection failed : "), std::string::npos) << outcome.Output;
    EXPECT_NE(outcome.Output.find("asked to end the program"), std::string::npos) << outcome.Output;
}

TEST_F(VantrelHost, RunsScriptsOnItsOwnAttachment)
{
    const std::string database = Create("demo.fdb");
    std::filesystem::create_directories(FFolder + "/scripts");
    std::ofstream(FFolder + "/scripts/upd2013.sql") << "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (4102, 'Oude taak');";
    EXPECT_EQ(Host("update '" + database + "' 2013").ExitCode, 0);
    // A second run breaks the key and says so.
    const TOutcome again = Host("update '" + database + "' 2013");
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_NE(again.Output.find("vantrel-host: "), std::string::npos);
    // Logging in removes the activity the program no longer has.
    EXPECT_EQ(Host("login demo.fdb").ExitCode, 0);
    std::ofstream(FFolder + "/check.sql") << "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (4102, 'Opnieuw');";
    const TOutcome check = Host("script '" + database + "' '" + FFolder + "/check.sql'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    const TOutcome missing = Host("script '" + database + "' '" + FFolder + "/none.sql'");
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Output, "vantrel-host: SQL Script " + FFolder + "/none.sql does not exist\n");
}

// The demonstration catalogue report through the host: the library logs in to
// the database its configuration names, and the PDF holds the employer and
// employee data of the demonstration administration. Qt's own warnings during
// the export (here the one about a missing XDG_RUNTIME_DIR, as the export
// makes the offscreen application) are the program's: they reach standard
// error, never the report log.
TEST_F(VantrelHost, ExportsTheDemonstrationCatalogueReportAsPdf)
{
    const std::string reportLog = FFolder + "/reportlog.txt";
    std::ofstream(FFolder + "/korvane.ini") << "[KorVane]\nNetOfLocal=LOCAL\nBestanden=" << FFolder << "\n[Report]\nExportDatabase=demo.fdb\n"
                                            << "LogFile=" << reportLog << "\n";
    Create("demo.fdb");
    const std::string pdf = FFolder + "/werknemers.pdf";
    TOutcome outcome = RunCommand("env -u XDG_RUNTIME_DIR VANTREL_CONFIG='" + FFolder + "/korvane.ini' '" VANTREL_HOST
                                  "' export-pdf 'Werkgever en werknemers' '{\"Periode\": 1}' '" + pdf + "'");
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Output;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_NE(outcome.Output.find("XDG_RUNTIME_DIR not set"), std::string::npos) << outcome.Output;
    std::ifstream in(reportLog);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(log.find("XDG_RUNTIME_DIR"), std::string::npos) << log;
    if (PdfTextAvailable()) {
        const std::string text = PdfFileText(pdf);
        for (const char* expected : {"Schoonmaakbedrijf De Vlijt B.V.", "Havenstraat 12a, 5211 AB 's-Hertogenbosch",
                                     "Boekjaar 2013", "1001", "Jansen, P.", "14-03-1975", "Özdemir, A.", "Rosmalen",
                                     "Bakker-Müller, J.C.", "Pagina 1 van 1"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }

    outcome = Host("export-pdf 'Bestaat niet' '{}' '" + FFolder + "/geen.pdf'");
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Output.find("no PDF document for the report \"Bestaat niet\""), std::string::npos)
        << outcome.Output;
    EXPECT_FALSE(std::filesystem::exists(FFolder + "/geen.pdf"));
}

// A host that logs in, exports and logs out again, three times in one
// process, gets three documents.
TEST_F(VantrelHost, ExportsAgainAndAgainInOneProcess)
{
    std::ofstream(FFolder + "/korvane.ini") << "[KorVane]\nNetOfLocal=LOCAL\nBestanden=" << FFolder << "\n[Report]\nExportDatabase=demo.fdb\n"
                                            << "LogFile=" << FFolder << "/reportlog.txt\n";
    Create("demo.fdb");
    std::string commands;
    for (int round = 1; round <= 3; ++round)
        commands += std::string(round > 1 ? " then " : "") + "login demo.fdb then export-pdf 'Werkgever en werknemers' '{}' '" +
                    FFolder + "/round" + std::to_string(round) + ".pdf'";
    const TOutcome outcome = Host(commands);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Output;
    for (int round = 1; round <= 3; ++round) {
        const std::string pdf = FFolder + "/round" + std::to_string(round) + ".pdf";
        ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
        if (PdfTextAvailable()) {
            EXPECT_NE(PdfFileText(pdf).find("Schoonmaakbedrijf De Vlijt B.V."), std::string::npos) << pdf;
        }
    }
}

// The forms host opens the library's forms by class name on the demonstration
// administration: the report overview of report group 1 and the document
// properties of its catalogue report, each drawn at its opening size.
TEST_F(VantrelHost, FormsHostOpensTheOverviewAndTheAdministrationFormsByClassName)
{
    Create("demo.fdb");
    std::filesystem::create_directories("vantrel-forms_png");
    struct Case {
        const char* Arguments;
        const char* Picture;
        int ExitCode;
    };
    const Case cases[] = {
        {"demo.fdb overview 1", "Overview.png", 0},
        {"demo.fdb form TFrm_Documents 1", "Frm_Documents.png", 0},
        {"demo.fdb form TFrmUsers", "Frm_Users.png", 0},
        {"demo.fdb form TGeenFormulier", nullptr, 1},
        {"demo.fdb form TFrmActivities 1000", "Frm_Activities.png", 0},
        {"demo.fdb form TFrmAfdeling", "Frm_Afdeling.png", 0},
        {"demo.fdb form TFrmAfdeling 77", nullptr, 1},
        {"demo.fdb form TFrmUsers 77", nullptr, 1},
        {"missing.fdb overview 1", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const std::string picture = std::string("vantrel-forms_png/") + (c.Picture ? c.Picture : "none.png");
        std::filesystem::remove(picture);
        const TOutcome outcome = RunCommand("QT_QPA_PLATFORM=offscreen VANTREL_CONFIG='" + FFolder +
                                           "/korvane.ini' '" VANTREL_FORMS "' --grab '" + picture + "' " + c.Arguments);
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << outcome.Output;
        EXPECT_EQ(std::filesystem::exists(picture), c.Picture != nullptr) << outcome.Output;
    }
}

// Started by hand, without the tests' sanitizer settings, the programs end
// with their own exit code: the sanitizer build's programs carry the leak
// suppressions of what the system libraries keep until the end.
TEST_F(VantrelHost, ProgramsEndCleanlyWithoutTheTestsSanitizerSettings)
{
    Create("demo.fdb");
    const std::string environment = "env -u LSAN_OPTIONS -u ASAN_OPTIONS QT_QPA_PLATFORM=offscreen VANTREL_CONFIG='" +
                                    FFolder + "/korvane.ini' ";
    const std::string commands[] = {
        environment + "'" VANTREL_HOST "' login demo.fdb",
        environment + "'" VANTREL_FORMS "' --grab '" + FFolder + "/overview.png' demo.fdb overview 60",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const TOutcome outcome = RunCommand(command);
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
        EXPECT_EQ(outcome.Output.find("LeakSanitizer"), std::string::npos) << outcome.Output;
    }
}

// The host has no windows (the library makes a bare QGuiApplication for its
// exports): a report whose functions open the progress window exports all the
// same, and the date texts its functions write read back under the formats
// the library set at its start.
TEST_F(VantrelHost, ExportsAReportThatOpensItsProgressWindow)
{
    std::ofstream(FFolder + "/korvane.ini") << "[KorVane]\nNetOfLocal=LOCAL\nBestanden=" << FFolder << "\n[Report]\nExportDatabase=demo.fdb\n"
                                            << "LogFile=" << FFolder << "/reportlog.txt\n";
    Create("demo.fdb",
           "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_REPORT) values (900, "
           "'Voortgang', 1, 'TDMKVDesignSchedulingReport', '<report format=\"1\" name=\"Voortgang\"><page>"
           "<band kind=\"title\" height=\"20\"><text x=\"0\" y=\"0\" width=\"150\" height=\"6\">"
           "[captionmessagescreen(''Lonen'')][ShowMessageScreen()][progresmessage(''Werknemer'')]Klaar"
           "[DeleteMessageScreen()]</text><text x=\"0\" y=\"8\" width=\"150\" height=\"6\">Datum "
           "[ConvertDateFR(datefrom())]</text></band></page></report>');");
    const std::string pdf = FFolder + "/voortgang.pdf";
    const TOutcome outcome = Host("export-pdf 'Voortgang' '{}' '" + pdf + "'");
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Output;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string text = PdfFileText(pdf);
    EXPECT_NE(text.find("Klaar"), std::string::npos) << text;
    EXPECT_NE(text.find("Datum 12/30/1899"), std::string::npos) << text;
}

}  // namespace
