// The payroll library in network mode, end to end: vantrel-host run as its own
// process against a payroll database that the test program's own Firebird
// server holds (test-support/FbTestServer.h).
#include "FbTestServer.h"
#include "HostRun.h"
#include "tests/PdfText.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class VantrelHostOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-host-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        FFolder = pattern;
        std::ofstream(FFolder + "/dremsal.ini") << "1\n4\n";
        Configure(FServer.Password());
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    // The library's configuration: network mode on the test server, the
    // databases in the server's folder FData, the account in [Database].
    void Configure(const std::string& Password) const
    {
        std::ofstream(FFolder + "/korvane.ini")
            << "[KorVane]\nNetOfLocal=NETWORK\nTypeServer=Linux\nServernaam=" << FServer.Host()
            << "\nLocalhost=" << FData << "\nNetbestanden=" << FFolder << "\n"
            << "[Database]\nUser=" << FServer.User() << "\nPassword=" << Password << "\n"
            << "[Report]\nExportDatabase=demo.fdb\nLogFile=" << FFolder << "/reportlog.txt\n";
    }

    // Runs the host with this test's configuration. Its own attachment (create,
    // script) takes the server's account from ISC_USER and ISC_PASSWORD, as
    // Firebird's client does.
    TOutcome Host(const std::string& Arguments, const std::string& User = "") const
    {
        const std::string command = "VANTREL_CONFIG='" + FFolder + "/korvane.ini' ISC_USER='" +
                                    (User.empty() ? FServer.User() : User) + "' ISC_PASSWORD='" +
                                    FServer.Password() + "' '" VANTREL_HOST "' " + Arguments;
        return RunCommand(command);
    }

    // The demonstration administration, made on the server.
    std::string CreateDemo() const
    {
        const std::string location = FServer.Location(FData + "/demo.fdb");
        const TOutcome outcome = Host("create '" + location + "' '" + SourcePath("examples/payroll/schema.sql") +
                                      "' '" + SourcePath("examples/payroll/demo.sql") + "'");
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
        return location;
    }

    TFbTestServer& FServer = TFbTestServer::Shared();
    std::string FData = FServer.NewFolder();
    std::string FFolder;
};

}  // namespace

TEST_F(VantrelHostOnServer, LogsInRunsAScriptAndExportsAReport)
{
    const std::string location = CreateDemo();
    EXPECT_TRUE(std::filesystem::exists(FData + "/demo.fdb")) << "the server made the file";

    TOutcome outcome = Host("login demo.fdb");
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Output, "Connection succesful\n");

    std::ofstream(FFolder + "/check.sql") << "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (4103, 'Via de server');";
    outcome = Host("script '" + location + "' '" + FFolder + "/check.sql'");
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Output;
    outcome = Host("script '" + location + "' '" + FFolder + "/check.sql'");
    EXPECT_EQ(outcome.ExitCode, 1) << "the row is there: the key refuses it again";
    // The script's account is ISC_USER's: an account the server does not know
    // is refused, not taken for its administrator.
    outcome = Host("script '" + location + "' '" + FFolder + "/check.sql'", "ONBEKEND");
    EXPECT_EQ(outcome.ExitCode, 1) << outcome.Output;
    EXPECT_NE(outcome.Output.find("Cannot open " + location), std::string::npos) << outcome.Output;

    const std::string pdf = FFolder + "/werknemers.pdf";
    outcome = Host("export-pdf 'Werkgever en werknemers' '{\"Periode\": 1}' '" + pdf + "'");
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Output;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (PdfTextAvailable()) {
        const std::string text = PdfFileText(pdf);
        for (const char* expected : {"Schoonmaakbedrijf De Vlijt B.V.", "Jansen, P.", "Özdemir, A."})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
}

TEST_F(VantrelHostOnServer, WrongAccountAndMissingDatabaseAreReported)
{
    // The server refuses the account before it looks for the file.
    Configure("wrong-" + FServer.Password());
    TOutcome outcome = Host("login demo.fdb");
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Output.rfind("Connection failed : Cannot open the database " + FServer.Location(FData + "/demo.fdb"), 0), 0u)
        << outcome.Output;
    EXPECT_NE(outcome.Output.find("user name and password"), std::string::npos) << outcome.Output;
    EXPECT_EQ(outcome.Output.find(FServer.Password()), std::string::npos) << "the password was shown";

    Configure(FServer.Password());
    outcome = Host("login geen.fdb");
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Output.find("Connection failed : Cannot open the database " + FServer.Location(FData + "/geen.fdb")),
              std::string::npos)
        << outcome.Output;
}
