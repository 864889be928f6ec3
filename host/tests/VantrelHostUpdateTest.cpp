// The whole update run of 2013 through the library's own exports: a database at
// 2013.1.0 logs in through vantrel-host with the built data files in its data
// folder.
#include "HostRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(VantrelHostUpdate, ADatabaseOf2013_1IsUpdatedAtLogin)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-update-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::string folder = pattern;
    std::ofstream(folder + "/korvane.ini") << "[KorVane]\nNetOfLocal=LOCAL\nBestanden=" << folder << "\n";
    std::ofstream(folder + "/dremsal.ini") << "1\n4\n";
    // The demonstration's set-up: the build's "scripts" folder in the data folder.
    std::filesystem::copy(KEL_UPDATE_SCRIPTS, folder + "/scripts", std::filesystem::copy_options::recursive);
    const std::string host = "VANTREL_CONFIG='" + folder + "/korvane.ini' '" VANTREL_HOST "' ";

    const TOutcome created = RunCommand(host + "create '" + folder + "/db2013.fdb' '" +
                                        SourcePath("examples/payroll/schema.sql") + "' '" +
                                        SourcePath("payroll/library/tests/data/schema2013_1.sql") + "'");
    ASSERT_EQ(created.ExitCode, 0) << created.Output;
    const TOutcome login = RunCommand(host + "login db2013.fdb");
    EXPECT_EQ(login.ExitCode, 0);
    EXPECT_EQ(login.Output, "Connection succesful\n");
    // Once at the program's version, a second login runs no step.
    const TOutcome again = RunCommand(host + "login db2013.fdb");
    EXPECT_EQ(again.Output, "Connection succesful\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
