// Schema corrections that a login brings to an existing database: generators
// that an older demonstration left below its rows move past them, and a
// correction that waits for the administrator says which and why.
#include "VantrelFixture.h"

#include "SchemaCorrections.h"
#include "VantrelExportPdf.h"
#include "DMKVReport.h"
#include "vantrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

std::string Login(TVantrelFixture& Fixture)
{
    TDM_VersionManagement manager;
    try {
        manager.Connect(Fixture.Database().FileName(), "Korvane", "TESTER", "");
    } catch (const std::exception& E) {
        return E.what();
    }
    return manager.GetLastUpdateError();
}

int64_t Number(const TVantrelFixture& Fixture, const std::string& SQL)
{
    const std::vector<std::string> rows = Fixture.Rows(SQL);
    return rows.empty() || rows.front().empty() ? 0 : std::stoll(rows.front());
}

bool HasIndex(const TVantrelFixture& Fixture, const std::string& Name)
{
    return !Fixture.Rows("select 1 from RDB$INDICES where RDB$INDEX_NAME = '" + Name + "'").empty();
}

}  // namespace

// A database made with the previous demonstration script: its generators of
// the catalogue and the descriptions stand at 0 while its rows reach 2 and
// 910. The login moves each generator past its table's highest key, and leaves
// one that stands further on where it is; the next keys are new ones.
TEST(SchemaCorrectionsLogin, AnOlderDatabasesGeneratorsMovePastItsRows)
{
    TVantrelFixture fixture({TPayrollTestDatabase::Schema, "examples/payroll/demo.sql"});
    const_cast<TPayrollTestDatabase&>(fixture.Database())
        .RunSql("set generator GN_WORKFLOW_DESC to 0; set generator GN_DESCRIPTOINS to 0;"
                "set generator GN_SELECTIONS to 5000;");
    ASSERT_GT(Number(fixture, "select max(DS_ID) from TBL_DESCRIPTIONS"), 0);
    EXPECT_EQ(Login(fixture), "");
    for (const SchemaCorrections::TGeneratorKey& key : SchemaCorrections::GeneratorKeys()) {
        const int64_t highest =
            Number(fixture, std::string("select coalesce(max(") + key.Key + "), 0) from " + key.Table);
        EXPECT_GE(Number(fixture, std::string("select gen_id(") + key.Generator + ", 0) from RDB$DATABASE"), highest)
            << key.Generator;
    }
    EXPECT_EQ(Number(fixture, "select gen_id(GN_WORKFLOW_DESC, 0) from RDB$DATABASE"),
              Number(fixture, "select max(WFD_ID) from TBL_WORKFLOW_DESC"));
    EXPECT_EQ(Number(fixture, "select gen_id(GN_SELECTIONS, 0) from RDB$DATABASE"), 5000);
    // What the first report import does: a catalogue row and a description
    // under the generators' next keys.
    const_cast<TPayrollTestDatabase&>(fixture.Database())
        .RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND) values "
                "(gen_id(GN_WORKFLOW_DESC, 1), 'Ingelezen', 1);"
                "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values "
                "(gen_id(GN_DESCRIPTOINS, 1), 'RPTAB', 99, 'Ingelezen');");
    EXPECT_TRUE(fixture.Messages.empty()) << fixture.Messages.front();
    // Nothing is left to correct at the next login.
    EXPECT_EQ(Login(fixture), "");
    EXPECT_EQ(Number(fixture, "select gen_id(GN_SELECTIONS, 0) from RDB$DATABASE"), 5000);
}

// The unique key on the login name waits while two accounts share a name in
// different case: every login says so once, naming the two login names, in
// the host's messages and, on the export road, in the report log; once the
// names differ the key is made and the message stops.
TEST(SchemaCorrectionsLogin, AWaitingCorrectionSaysWhichAndWhyAtEveryLogin)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    auto& database = const_cast<TPayrollTestDatabase&>(fixture.Database());
    database.RunSql("drop index UNQ_TBL_USERS_IDENT;");
    database.RunSql("insert into TBL_USERS (US_ID, US_IDENT) values (1, 'piet');"
                    "insert into TBL_USERS (US_ID, US_IDENT) values (2, 'jan');"
                    "insert into TBL_USERS (US_ID, US_IDENT) values (3, 'Piet');");
    const std::string waits =
        "Schemacorrectie \"unieke inlognaam van de gebruikers\" wacht: de gebruikers \"piet\" en \"Piet\" hebben "
        "dezelfde inlognaam in andere hoofdletters. Geef een van beide een andere inlognaam; de correctie wordt dan "
        "bij de volgende aanmelding uitgevoerd.";
    for (int login = 0; login < 2; ++login) {
        fixture.Messages.clear();
        EXPECT_EQ(Login(fixture), "");
        EXPECT_EQ(fixture.Messages, std::vector<std::string>{waits});
        EXPECT_FALSE(HasIndex(fixture, "UNQ_TBL_USERS_IDENT"));
    }

    // The export road logs in by itself: its report log says it.
    const std::string folder = fixture.Database().Folder();
    const std::string logFile = folder + "/reportlog.txt";
    fixture.WriteConfiguration(TVantrelFixture::LocalConfiguration(folder) +
                               "[Report]\nExportDatabase=payroll.fdb\nLogFile=" + logFile + "\n");
    EXPECT_FALSE(VantrelExportPdf("Onbekend", "{}").has_value());
    std::stringstream log;
    log << std::ifstream(logFile).rdbuf();
    EXPECT_NE(log.str().find(" " + waits + "\n"), std::string::npos) << log.str();

    database.RunSql("update TBL_USERS set US_IDENT = 'piet2' where US_ID = 3;");
    fixture.Messages.clear();
    EXPECT_EQ(Login(fixture), "");
    EXPECT_TRUE(fixture.Messages.empty()) << fixture.Messages.front();
    EXPECT_TRUE(HasIndex(fixture, "UNQ_TBL_USERS_IDENT"));
}

// The objects the administration role holds its rights on are those that
// schema.sql makes: a table, view, procedure or generator added to the script
// is added to the list, and nothing else is in it.
TEST(SchemaCorrectionsLogin, TheRolesObjectsAreWhatTheSchemaMakes)
{
    std::ifstream script(TPayrollTestDatabase::SourcePath(TPayrollTestDatabase::Schema));
    ASSERT_TRUE(script);
    const std::regex create(R"(^\s*(re)?create\s+(or\s+alter\s+)?(global\s+temporary\s+)?)"
                            R"((table|view|procedure|generator|sequence|exception)\s+([a-z0-9_$]+))",
                            std::regex::icase);
    std::set<std::string> made;
    std::smatch match;
    for (std::string line; std::getline(script, line);)
        if (std::regex_search(line, match, create))
            made.insert(rtl::UpperCase(match[5].str()));
    const std::vector<std::string> listed = SchemaCorrections::ProgramObjects();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), made);
    EXPECT_EQ(listed.size(), made.size()) << "a name listed twice";
    EXPECT_GT(made.size(), 200u);
    // No computed column is the program's: a view that reads one reads what
    // the database administrator chose, and is not the role's.
    TPayrollTestDatabase fresh;
    EXPECT_EQ(fresh.Rows("select count(*) from RDB$RELATION_FIELDS rf join RDB$RELATIONS r on r.RDB$RELATION_NAME = "
                         "rf.RDB$RELATION_NAME and r.RDB$VIEW_BLR is null join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                         "rf.RDB$FIELD_SOURCE where f.RDB$COMPUTED_BLR is not null and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"),
              std::vector<std::string>{"0"});
}

// A correction can make another one missing: "user id generator" makes a
// generator below the keys of its table that the administration role holds
// no right on, and "id list table" a table the role cannot reach. The login
// that makes them also moves the generator and gives the role its rights.
TEST(SchemaCorrectionsLogin, WhatACorrectionMakesIsCoveredInTheSameLogin)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    const_cast<TPayrollTestDatabase&>(fixture.Database())
        .RunSql("drop generator GN_USERS; drop table TMP_ID_LISTS;"
                "insert into TBL_USERS (US_ID, US_IDENT) values (5, 'KLERK');");
    EXPECT_EQ(Login(fixture), "");
    EXPECT_EQ(fixture.Rows("select trim(RDB$RELATION_NAME) || ' ' || trim(RDB$PRIVILEGE) from RDB$USER_PRIVILEGES where "
                           "RDB$USER = 'KV_ADMINISTRATIE' and RDB$RELATION_NAME in ('GN_USERS', 'TMP_ID_LISTS') "
                           "order by 1"),
              (std::vector<std::string>{"GN_USERS G", "TMP_ID_LISTS D", "TMP_ID_LISTS I", "TMP_ID_LISTS S",
                                        "TMP_ID_LISTS U"}));
    EXPECT_EQ(Number(fixture, "select gen_id(GN_USERS, 0) from RDB$DATABASE"), 5);
    EXPECT_TRUE(fixture.Messages.empty()) << fixture.Messages.front();
}

// The views that the selections name (SEL_TABLE, as an import made them) are
// read through the administration role when they read only what the role
// covers: the program's objects, RDB$DATABASE, another such view, in their
// columns too. A view that reads a table, generator or domain of the
// administrator's, or such a view, keeps his rights only, whoever wrote the
// selection's row; so does a view that no selection names. The role reads
// these views and does not write them.
TEST(SchemaCorrectionsLogin, TheRoleReadsTheViewsOfTheSelections)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    auto& database = const_cast<TPayrollTestDatabase&>(fixture.Database());
    database.RunSql(
        "create table EIGEN_TABEL (NR integer);"
        "create view VW_SEL_A (NR, NAAM) as select US_ID, US_IDENT from TBL_USERS;"
        "create view VW_SEL_B (NR) as select 0 from RDB$DATABASE union select US_ID from TBL_USERS;"
        "create view VW_SEL_0 (NR) as select NR from VW_SEL_A;"
        "create view VW_SEL_E (NR) as select NR from EIGEN_TABEL;"
        "create view VW_SEL_F (NR) as select NR from VW_SEL_E;"
        "create view VW_SEL_C (NR, N) as select US_ID, (select first 1 REL_ID from TBL_RELATIONS) + "
        "gen_id(GN_USERS, 0) from TBL_USERS;"
        "create generator GN_EIGEN;"
        "create view VW_SEL_G (NR, N) as select US_ID, gen_id(GN_EIGEN, 0) from TBL_USERS;"
        "create domain D_EIGEN integer check (value > (select count(*) from EIGEN_TABEL));"
        "create view VW_SEL_D (NR) as select cast(US_ID as D_EIGEN) from TBL_USERS;"
        "create view VW_EIGEN (NR) as select US_ID from TBL_USERS;"
        "create view V_LIJST (NR) as select US_ID from TBL_USERS;");
    int32_t id = 900;
    for (const char* table : {" vw_sel_a ", "VW_SEL_B", "VW_SEL_0", "VW_SEL_E", "VW_SEL_F", "VW_SEL_C", "VW_SEL_G",
                              "VW_SEL_D", "V_LIJST", "VW_RELATION", "VW_X; drop table TBL_USERS", "VW_ONBEKEND"}) {
        database.RunSql("insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_REFERENCE) values (" + std::to_string(id) +
                        ", '" + table + "', 'S" + std::to_string(id) + "');");
        ++id;
    }
    EXPECT_EQ(Login(fixture), "");
    EXPECT_EQ(fixture.Rows("select trim(RDB$RELATION_NAME) || ' ' || trim(RDB$PRIVILEGE) from RDB$USER_PRIVILEGES where "
                           "RDB$USER = 'KV_ADMINISTRATIE' and (RDB$RELATION_NAME starting with 'VW_SEL' or "
                           "RDB$RELATION_NAME in ('VW_EIGEN', 'V_LIJST')) order by 1"),
              (std::vector<std::string>{"VW_SEL_0 S", "VW_SEL_A S", "VW_SEL_B S", "VW_SEL_C S"}));
    EXPECT_EQ(fixture.Rows("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TBL_USERS'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(fixture.Rows("select trim(RV_VIEW) from TBL_ROLE_VIEWS order by 1"),
              (std::vector<std::string>{"VW_SEL_0", "VW_SEL_A", "VW_SEL_B", "VW_SEL_C"}));
    EXPECT_TRUE(fixture.Messages.empty()) << fixture.Messages.front();
}

// An administration from before the record of the views the program gave the
// role: the first login that may makes the record and takes into it, once,
// the selections' views that the role may read (an earlier version gave
// them), so that they are judged from then on as the views the program gives
// now: one whose selection is gone and that reads a table of the
// administrator's later is taken back. The role reads the record and may not
// write it; a database brought up so equals a new one (UpdateStepsRun).
TEST(SchemaCorrectionsLogin, TheRecordTakesInTheViewsAnEarlierVersionGaveTheRoleOnce)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    auto& database = const_cast<TPayrollTestDatabase&>(fixture.Database());
    database.RunSql("create table EIGEN_TABEL (NR integer);"
                    "create view VW_OUD (NR) as select US_ID from TBL_USERS;"
                    "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_REFERENCE) values (900, 'VW_OUD', 'OUD');");
    const std::string roleRights = "select trim(RDB$RELATION_NAME) || ' ' || trim(RDB$PRIVILEGE) from "
                                   "RDB$USER_PRIVILEGES where RDB$USER = 'KV_ADMINISTRATIE' and RDB$RELATION_NAME in "
                                   "('VW_OUD', 'TBL_ROLE_VIEWS') order by 1";
    EXPECT_EQ(Login(fixture), "");
    EXPECT_EQ(fixture.Rows(roleRights), (std::vector<std::string>{"TBL_ROLE_VIEWS S", "VW_OUD S"}));
    // What an earlier version left: the grant, and no record.
    database.RunSql("drop table TBL_ROLE_VIEWS;");
    ASSERT_EQ(fixture.Rows(roleRights), std::vector<std::string>{"VW_OUD S"});

    fixture.Messages.clear();
    EXPECT_EQ(Login(fixture), "");
    EXPECT_TRUE(fixture.Messages.empty()) << fixture.Messages.front();
    EXPECT_EQ(fixture.Rows("select trim(RV_VIEW) from TBL_ROLE_VIEWS"), std::vector<std::string>{"VW_OUD"});
    EXPECT_EQ(fixture.Rows(roleRights), (std::vector<std::string>{"TBL_ROLE_VIEWS S", "VW_OUD S"}));
    EXPECT_EQ(fixture.Rows("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TBL_ROLE_VIEWS' and "
                           "RDB$DESCRIPTION is not null"),
              std::vector<std::string>{"1"});

    database.RunSql("delete from TBL_SELECTIONS where SEL_ID = 900;"
                    "create or alter view VW_OUD (NR) as select NR from EIGEN_TABEL;");
    fixture.Messages.clear();
    EXPECT_EQ(Login(fixture), "");
    EXPECT_EQ(fixture.Messages,
              std::vector<std::string>{"De rol KV_ADMINISTRATIE mag de view VW_OUD niet meer lezen: de view leest "
                                       "buiten de administratie: de tabel EIGEN_TABEL. Via de view zou iedere "
                                       "gebruiker van de administratie dat kunnen lezen."});
    EXPECT_EQ(fixture.Rows(roleRights), std::vector<std::string>{"TBL_ROLE_VIEWS S"});
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_ROLE_VIEWS"), std::vector<std::string>{"0"});

    // Taken in once: a view that the role reads by the administrator's grant
    // later is not the program's.
    database.RunSql("create view VW_HAND (NR) as select NR from EIGEN_TABEL;"
                    "grant select on VW_HAND to KV_ADMINISTRATIE;"
                    "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_REFERENCE) values (901, 'VW_HAND', 'HAND');");
    fixture.Messages.clear();
    EXPECT_EQ(Login(fixture), "");
    EXPECT_TRUE(fixture.Messages.empty()) << fixture.Messages.front();
    EXPECT_EQ(fixture.Rows(roleRights), std::vector<std::string>{"TBL_ROLE_VIEWS S"});
    EXPECT_EQ(fixture.Rows("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'KV_ADMINISTRATIE' and "
                           "RDB$RELATION_NAME = 'VW_HAND'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_ROLE_VIEWS"), std::vector<std::string>{"0"});
}

// A view whose text cannot be read whole (a q-literal with a blank delimiter,
// which this server takes and the reader does not) cannot be judged: the role
// does not get it, and one that the program gave it is taken back, saying why.
TEST(SchemaCorrectionsLogin, AViewWhoseTextCannotBeReadIsNotTheRoles)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    auto& database = const_cast<TPayrollTestDatabase&>(fixture.Database());
    database.RunSql("create view VW_Q (NR) as select US_ID from TBL_USERS where 'a' <> q' x ';"
                    "create view VW_REC (NR) as select US_ID from TBL_USERS;"
                    "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_REFERENCE) values (900, 'VW_Q', 'Q');"
                    "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_REFERENCE) values (901, 'VW_REC', 'REC');");
    const std::string roleRights = "select trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES where RDB$USER = "
                                   "'KV_ADMINISTRATIE' and RDB$RELATION_NAME in ('VW_Q', 'VW_REC') order by 1";
    EXPECT_EQ(Login(fixture), "");
    EXPECT_TRUE(fixture.Messages.empty()) << fixture.Messages.front();
    EXPECT_EQ(fixture.Rows(roleRights), std::vector<std::string>{"VW_REC"});

    database.RunSql("create or alter view VW_REC (NR) as select US_ID from TBL_USERS where 'a' <> q' x ';");
    fixture.Messages.clear();
    EXPECT_EQ(Login(fixture), "");
    EXPECT_EQ(fixture.Messages,
              std::vector<std::string>{"De rol KV_ADMINISTRATIE mag de view VW_REC niet meer lezen: de tekst van de "
                                       "view is in de database niet in zijn geheel te lezen, en wat de view leest is "
                                       "daardoor niet te beoordelen."});
    EXPECT_EQ(fixture.Rows(roleRights), std::vector<std::string>{});
    EXPECT_EQ(fixture.Rows("select count(*) from TBL_ROLE_VIEWS"), std::vector<std::string>{"0"});
}
