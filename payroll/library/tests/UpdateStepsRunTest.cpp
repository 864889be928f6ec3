// The dated update steps of 2013 run by the update runner on a database at
// 2013.1.0 (schema.sql taken back to that version), with the data files the
// build made.
#include "VantrelFixture.h"

#include "CompoundFile.h"
#include "SchemaCorrections.h"
#include "UpdateSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const char* const Seed2013 = "payroll/library/tests/data/schema2013_1.sql";

// The objects of a database as the catalogue lists them: tables and views with
// their columns and types and (a hash of) their descriptions, views, procedures and triggers with (a hash of)
// their source (line ends aside), generators, primary keys, and indexes with
// their table, uniqueness, columns or expression, roles and what they are
// granted. Equal sources show that
// schema.sql, the steps and the schema corrections carry the same texts.
std::vector<std::string> Catalogue(const TPayrollTestDatabase& Database)
{
    std::vector<std::string> rows = Database.Rows(
        "select 'COLUMN ' || trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE "
        "|| ' ' || coalesce(f.RDB$FIELD_LENGTH, 0) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME "
        "= rf.RDB$FIELD_SOURCE where coalesce(rf.RDB$SYSTEM_FLAG, 0) = 0 "
        "union all select 'PROCEDURE ' || trim(RDB$PROCEDURE_NAME) || ' ' || hash(replace(RDB$PROCEDURE_SOURCE, ascii_char(13), '')) from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, "
        "0) = 0 "
        "union all select 'TRIGGER ' || trim(RDB$TRIGGER_NAME) || ' ' || trim(RDB$RELATION_NAME) || ' ' || "
        "RDB$TRIGGER_TYPE || ' ' || hash(replace(RDB$TRIGGER_SOURCE, ascii_char(13), '')) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "union all select 'GENERATOR ' || trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, "
        "0) = 0 "
        "union all select 'KEY ' || trim(RDB$RELATION_NAME) || ' ' || trim(RDB$CONSTRAINT_NAME) from "
        "RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "union all select 'VIEW ' || trim(RDB$RELATION_NAME) || ' ' || hash(replace(RDB$VIEW_SOURCE, ascii_char(13), "
        "'')) from RDB$RELATIONS where RDB$VIEW_SOURCE is not null and coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "union all select 'TABLE ' || trim(RDB$RELATION_NAME) || ' ' || coalesce(RDB$RELATION_TYPE, 0) || ' ' || "
        "coalesce(hash(RDB$DESCRIPTION), 0) from "
        "RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "union all select 'INDEX ' || trim(i.RDB$RELATION_NAME) || ' ' || trim(i.RDB$INDEX_NAME) || ' ' || "
        "coalesce(i.RDB$UNIQUE_FLAG, 0) || ' ' || coalesce(hash(replace(i.RDB$EXPRESSION_SOURCE, ascii_char(13), '')), "
        "0) || ' ' || coalesce((select list(trim(s.RDB$FIELD_NAME), ',') from RDB$INDEX_SEGMENTS s where "
        "s.RDB$INDEX_NAME = i.RDB$INDEX_NAME), '') from RDB$INDICES i where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 "
        "and i.RDB$INDEX_NAME not starting with 'RDB$' "
        "union all select 'ROLE ' || trim(RDB$ROLE_NAME) from RDB$ROLES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "union all select 'GRANT ' || trim(RDB$USER) || ' ' || trim(RDB$RELATION_NAME) || ' ' || RDB$PRIVILEGE || "
        "' ' || RDB$OBJECT_TYPE from RDB$USER_PRIVILEGES where RDB$USER_TYPE = 13");
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The data folder of Fixture gets a copy of the built "scripts" folder.
void CopyScripts(const TVantrelFixture& Fixture)
{
    std::filesystem::copy(KEL_UPDATE_SCRIPTS, Fixture.Database().Folder() + "/scripts",
                          std::filesystem::copy_options::recursive);
}

struct TLogin {
    TDM_VersionManagement Manager;
    std::string Error;

    explicit TLogin(const TVantrelFixture& Fixture)
    {
        try {
            Manager.Connect(Fixture.Database().FileName(), "Korvane", "TESTER", "");
        } catch (const std::exception& E) {
            Error = E.what();
        }
    }
};

TEST(UpdateStepsRun, From2013_1ToTheProgramVersion)
{
    TVantrelFixture fixture({TPayrollTestDatabase::Schema, Seed2013}, true);
    CopyScripts(fixture);
    {
        TLogin login(fixture);
        ASSERT_EQ(login.Error, "") << (fixture.Messages.empty() ? "" : fixture.Messages.back());
    }
    const std::vector<std::string> versions = fixture.Versions();
    EXPECT_EQ(versions.front(), "2013.1.0");
    EXPECT_EQ(versions.back(), "2013.16.1");
    // One row per entry of the update table after 2013.1.0.
    EXPECT_EQ(versions.size(), 1u + 11 + 14 + 1 + 5 + 10 + 9 + 2 + 11 + 5 + 2 + 6 + 1 + 1 + 4 + 1 + 2);

    // What the steps did to the data on the way.
    EXPECT_EQ(fixture.Rows("select NUMMER, PI_VAN, PI_TOT, GROEPKODE from INDL_WEKEN where NUMMER <= 3 order by NUMMER"),
              (std::vector<std::string>{"1|1/1/2013|1/6/2013|1", "2|1/7/2013|1/13/2013|1", "3|1/14/2013|1/20/2013|1"}));
    EXPECT_EQ(fixture.Rows("select count(*) from INDL_4WEKEN"), std::vector<std::string>{"13"});
    EXPECT_EQ(fixture.Rows("select count(*), min(MOD_ID), max(MOD_ID) from TBL_ACTIVITY_MODULE"),
              std::vector<std::string>{"50|0|49"});
    EXPECT_EQ(fixture.Rows("select PI_OMSCHRIJVING from TBL_ADMIN_PERIODE_INDELING where PI_PERIODENUMMER in (0, 1)"
                           " order by PI_PERIODENUMMER"),
              (std::vector<std::string>{"Beginbalans", "Periode 1 01-01-2013 tot 27-01-2013"}));
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_CAO_UURLONEN"), std::vector<std::string>{"45"});
    EXPECT_EQ(fixture.Rows("select SEL_HEADERQUERY from TBL_SELECTIONS where SEL_REFERENCE = 'PREGN'"),
              std::vector<std::string>{"Zwangerschappen"});
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_WORKFLOW_DESC where WFD_DESCRIPTION = 'Loonstrook 2013'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_WAGECALCULATION where WAGE_CALCULATION is not null and "
                           "WAGE_JOURNALDATA is not null"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(fixture.Rows("select KGJ_ID from TBL_KOP_GROOTBOEK_JOURNAAL where KGJ_ID in (907, 925, 1107, 1125) "
                           "order by KGJ_ID"),
              (std::vector<std::string>{"907", "925", "1107", "1125"}));

    // The keys the schema corrections added found their doubles first: the
    // oldest row of each stays.
    EXPECT_EQ(fixture.Rows("select INS_ID, INS_VALUE from TBL_INSTELLINGEN where INS_DESCRIPTION = "
                           "'DubbeleInstelling' order by INS_ID"),
              (std::vector<std::string>{"901|eerste", "903|eigen"}));
    EXPECT_EQ(fixture.Rows("select DS_DESCRIPTION from TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB' and DS_VALUE = 7"),
              std::vector<std::string>{"Eerste tab"});
    EXPECT_EQ(fixture.Rows("select SEL_TABLE from TBL_SELECTIONS where SEL_REFERENCE = 'DUBBEL'"),
              std::vector<std::string>{"TBL_EEN"});

    TPayrollTestDatabase reference({TPayrollTestDatabase::Schema}, "REFERENCE");
    const std::vector<std::string> updated = Catalogue(fixture.Database());
    const std::vector<std::string> made = Catalogue(reference);
    std::vector<std::string> onlyUpdated, onlyMade;
    std::set_difference(updated.begin(), updated.end(), made.begin(), made.end(), std::back_inserter(onlyUpdated));
    std::set_difference(made.begin(), made.end(), updated.begin(), updated.end(), std::back_inserter(onlyMade));
    EXPECT_EQ(onlyUpdated, std::vector<std::string>{});
    EXPECT_EQ(onlyMade, std::vector<std::string>{});
    EXPECT_GT(made.size(), 1000u);
}

// A shipped report file that lacks the report's definition or its group fails
// its step like a missing file: the step rolls back whole (the first report of
// Update20130106 is not kept) and is not recorded. The refusal names the file
// and the stream, and so does its line in the report log, as every refusal of
// a report definition file.
TEST(UpdateStepsRun, AReportFileWithoutItsDefinitionOrGroupFailsItsStep)
{
    for (const char* stream : {"Report", "Description_sql", "Description_img"}) {
        SCOPED_TRACE(stream);
        TVantrelFixture fixture({TPayrollTestDatabase::Schema, Seed2013}, true);
        CopyScripts(fixture);
        const std::string folder = fixture.Database().Folder();
        const std::string logFile = folder + "/log/reportlog.txt";
        fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(folder) + "[Report]\nLogFile=" + logFile + "\n");
        const std::string second = folder + "/scripts/Manuren per werknemer.dat";
        const TCompoundFile full = TCompoundFile::LoadFromFile(second);
        TCompoundFile partial;
        for (const std::string& name : full.StreamNames())
            if (name != stream)
                partial.SetStream(name, *full.Stream(name));
        partial.SaveToFile(second);
        {
            TLogin login(fixture);
            EXPECT_NE(login.Error.find("Manuren per werknemer.dat\"! The file has no stream \"" + std::string(stream)),
                      std::string::npos)
                << login.Error;
        }
        std::ifstream in(logFile);
        const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_NE(log.find(" Report definition file \"" + second + "\" refused: The file has no stream \"" + stream +
                           "\"\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(fixture.Versions().back(), "2013.1.5");
        EXPECT_EQ(fixture.Rows("select WFD_DESCRIPTION from TBL_WORKFLOW_DESC order by WFD_DESCRIPTION"),
                  (std::vector<std::string>{"Country of origin", "Loonstrook 2012"}));
    }
}

// A report file that an update step at login refuses is named in the report
// log that the configuration names, as on every other road.
TEST(UpdateStepsRun, AReportFileRefusedAtLoginIsNamedInTheConfiguredReportLog)
{
    TVantrelFixture fixture({TPayrollTestDatabase::Schema, Seed2013}, true);
    CopyScripts(fixture);
    const std::string folder = fixture.Database().Folder();
    const std::string report = folder + "/scripts/Country of origin (Personnel).dat";
    std::ofstream(report, std::ios::binary | std::ios::trunc) << "geen rapportdefinitie";
    const std::string logFile = folder + "/log/reportlog.txt";
    fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(folder) + "[Report]\nLogFile=" + logFile + "\n");
    char* message = nullptr;
    VantrelLogin("payroll.fdb", &message);
    const std::string outcome = message ? message : "";
    std::free(message);
    VantrelLogout();
    EXPECT_NE(outcome.find("Country of origin (Personnel).dat"), std::string::npos) << outcome;
    std::ifstream in(logFile);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find(" Report definition file \"" + report + "\" refused: "), std::string::npos) << log;
}

TEST(UpdateStepsRun, AStepThatFailsHalfwayLeavesNothingAndTheNextLoginResumes)
{
    TVantrelFixture fixture({TPayrollTestDatabase::Schema, Seed2013}, true);
    CopyScripts(fixture);
    // Update20130106 imports two reports; without the second it fails after
    // the first was imported.
    const std::string second = fixture.Database().Folder() + "/scripts/Manuren per werknemer.dat";
    const std::string aside = fixture.Database().Folder() + "/aside.dat";
    std::filesystem::rename(second, aside);
    const std::string reports = "select WFD_DESCRIPTION from TBL_WORKFLOW_DESC order by WFD_DESCRIPTION";
    {
        TLogin login(fixture);
        EXPECT_NE(login.Error.find("Manuren per werknemer.dat"), std::string::npos) << login.Error;
    }
    EXPECT_EQ(fixture.Versions().back(), "2013.1.5");
    // The reports of the steps before; not the first report of the failed step.
    EXPECT_EQ(fixture.Rows(reports), (std::vector<std::string>{"Country of origin", "Loonstrook 2012"}));

    std::filesystem::rename(aside, second);
    fixture.Steps.clear();
    {
        TLogin login(fixture);
        EXPECT_EQ(login.Error, "");
    }
    ASSERT_FALSE(fixture.Steps.empty());
    EXPECT_EQ(fixture.Steps.front(), "Update20130106");
    EXPECT_EQ(fixture.Versions().back(), "2013.16.1");
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_WORKFLOW_DESC where WFD_DESCRIPTION starting with 'Manuren'"),
              std::vector<std::string>{"2"});
}

// A database made with the demonstration data whose generators stand at 0
// (as an older demonstration script left them) and whose version is 2013.1.5:
// the steps after it import reports into the catalogue, whose rows the
// demonstration holds. The first login moves the generators first and brings
// the database up whole.
TEST(UpdateStepsRun, AnOlderDemonstrationComesUpWholeAtItsFirstLogin)
{
    TVantrelFixture fixture({TPayrollTestDatabase::Schema, "examples/payroll/demo.sql"}, true);
    CopyScripts(fixture);
    auto& database = const_cast<TPayrollTestDatabase&>(fixture.Database());
    for (const SchemaCorrections::TGeneratorKey& key : SchemaCorrections::GeneratorKeys())
        database.RunSql(std::string("set generator ") + key.Generator + " to 0;");
    database.RunSql("delete from TBL_VERSION; insert into TBL_VERSION (VER_VERSION, VER_SUBVERSION, VER_BUILD, "
                    "VER_USER) values (2013, 1, 5, 'SETUP');");
    ASSERT_NE(fixture.Rows("select count(*) from TBL_WORKFLOW_DESC"), std::vector<std::string>{"0"});
    {
        TLogin login(fixture);
        EXPECT_EQ(login.Error, "");
    }
    EXPECT_EQ(fixture.Versions().back(), "2013.16.1");
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_WORKFLOW_DESC where WFD_DESCRIPTION starting with 'Manuren'"),
              std::vector<std::string>{"2"});
}

}  // namespace
