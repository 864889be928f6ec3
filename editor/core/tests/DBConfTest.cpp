/*
 * Tests the table and column selection: check states as tables and columns are toggled, the set of
 * switched-off columns, saving and loading the choice as an ini file, the file-name and identifier
 * helpers, and reading tables from a real Firebird database.
 */
#include "DBConf.h"

#include "EditorTestSupport.h"
#include "FbConnection.h"
#include "FbScript.h"
#include "IniFiles.h"

namespace {

// Renders each table as NAME=state(columns with their states), space-separated; in these
// expectations 2 marks a checked node and 1 an unchecked one, so "ARTICLES=2(NAME1CODE2)" is a
// checked table with NAME off.
std::string States(const TDBConfSelection& S)
{
    std::string out;
    for (const auto& table : S.Tables()) {
        out += (out.empty() ? "" : " ") + table.Name + "=" + std::to_string(table.State) + "(";
        for (const auto& column : table.Columns)
            out += column.Name + std::to_string(column.State);
        out += ")";
    }
    return out;
}

class DBConfTest : public ::testing::Test {
protected:
    // EMPTY has no columns, so every test also covers a table with nothing to toggle.
    void SetUp() override { S.SetTables({{"ARTICLES", {"NAME", "CODE"}}, {"EMPTY", {}}, {"ORDERS", {"NOTE"}}}); }
    TDBConfSelection S;
    TempFolder Temp;
};

}  // namespace

TEST_F(DBConfTest, ColumnTogglesFollowTheirTable)
{
    EXPECT_EQ(States(S), "ARTICLES=2(NAME2CODE2) EMPTY=2() ORDERS=2(NOTE2)");
    // ToggleNode(table, column) flips one column; the table stays checked while any of its columns
    // is.
    S.ToggleNode(0, 0);
    EXPECT_EQ(States(S), "ARTICLES=2(NAME1CODE2) EMPTY=2() ORDERS=2(NOTE2)");
    EXPECT_TRUE(S.IsDeselected("ARTICLES", "NAME"));
    EXPECT_FALSE(S.IsDeselected("ARTICLES", "CODE"));
    EXPECT_FALSE(S.IsDeselected("articles", "CODE"));
    // The last checked column unchecks the table.
    S.ToggleNode(0, 1);
    EXPECT_EQ(States(S), "ARTICLES=1(NAME1CODE1) EMPTY=2() ORDERS=2(NOTE2)");
    // Checking one column checks the table again.
    S.ToggleNode(0, 1);
    EXPECT_EQ(States(S), "ARTICLES=2(NAME1CODE2) EMPTY=2() ORDERS=2(NOTE2)");
    EXPECT_FALSE(S.IsDeselected("ARTICLES", "CODE"));
    EXPECT_TRUE(S.IsDeselected("ARTICLES", "NAME"));
    S.ToggleNode(0, 0);
    // Switching NAME back on empties the set entirely, not just the column entry.
    EXPECT_EQ(S.Deselected()->GetSize(), 0) << "a table leaves the set with its last switched-off column";
}

TEST_F(DBConfTest, TableTogglesAndSelectAll)
{
    // ToggleNode with only a table index flips the table and all its columns with it.
    S.ToggleNode(0);
    EXPECT_EQ(States(S), "ARTICLES=1(NAME1CODE1) EMPTY=2() ORDERS=2(NOTE2)");
    EXPECT_TRUE(S.IsDeselected("ARTICLES", "NAME"));
    EXPECT_TRUE(S.IsDeselected("ARTICLES", "CODE"));
    S.ToggleNode(0);
    EXPECT_EQ(S.Deselected()->GetSize(), 0);
    S.SelectAllNodes(false);
    EXPECT_EQ(States(S), "ARTICLES=1(NAME1CODE1) EMPTY=2() ORDERS=1(NOTE1)") << "a table without columns keeps its state";
    // Three columns are off but the size is 2, so the set counts tables (ARTICLES and ORDERS), not
    // columns.
    EXPECT_EQ(S.Deselected()->GetSize(), 2);
    EXPECT_TRUE(S.IsDeselected("ORDERS", "NOTE"));
    S.SelectAllNodes(true);
    EXPECT_EQ(States(S), "ARTICLES=2(NAME2CODE2) EMPTY=2() ORDERS=2(NOTE2)");
    EXPECT_EQ(S.Deselected()->GetSize(), 0);
}

TEST_F(DBConfTest, SelectionSavesAndLoadsAsIniFile)
{
    std::string file = Temp / "choice.ini";
    WriteFile(file, "[OTHER]\nX=0\n[ARTICLES]\nOLD=1\n");
    S.ToggleNode(0, 1);  // CODE off
    int steps = 0;
    // The step callback runs once per table, EMPTY included: 3 calls for 3 tables.
    S.SaveSelection(file, [&] { ++steps; });
    EXPECT_EQ(steps, 3);
    {
        rtl::Owned<rtl::TMemIniFile> ini(rtl::New<rtl::TMemIniFile>(file));
        // A checked column is written as "1" and an unchecked one as "0"; saving merges into the
        // existing file rather than replacing it.
        EXPECT_EQ(ini->ReadString("ARTICLES", "NAME", "?"), "1");
        EXPECT_EQ(ini->ReadString("ARTICLES", "CODE", "?"), "0");
        EXPECT_EQ(ini->ReadString("ORDERS", "NOTE", "?"), "1");
        EXPECT_EQ(ini->ReadString("OTHER", "X", "?"), "0") << "sections the tree lacks stay";
        EXPECT_EQ(ini->ReadString("ARTICLES", "OLD", "?"), "1");
    }
    TDBConfSelection other;
    other.SetTables({{"ARTICLES", {"NAME", "CODE"}}, {"ORDERS", {"NOTE"}}, {"NEW", {"A"}}});
    // NEW's column A is switched off before loading; the load turns it back on because the file
    // has no NEW section.
    other.ToggleNode(2, 0);
    other.LoadSelection(file);
    EXPECT_EQ(States(other), "ARTICLES=2(NAME2CODE1) ORDERS=2(NOTE2) NEW=2(A2)") << "a table missing from the file is checked";
    EXPECT_TRUE(other.IsDeselected("ARTICLES", "CODE"));
    EXPECT_FALSE(other.IsDeselected("NEW", "A"));

    // A file with every column of ARTICLES off also unchecks the table itself.
    WriteFile(file, "[ARTICLES]\nNAME=0\nCODE=0\n");
    other.LoadSelection(file);
    EXPECT_EQ(States(other), "ARTICLES=1(NAME1CODE1) ORDERS=2(NOTE2) NEW=2(A2)");
}

TEST(DBConfNames, SelectionFileNameAndIdentifiers)
{
    // The ".ini" extension replaces an existing one or is appended when there is none.
    EXPECT_EQ(SelectionFileName("/a/b.txt"), "/a/b.ini");
    EXPECT_EQ(SelectionFileName("/a/b"), "/a/b.ini");
    // Without a second argument the name is wrapped in double quotes with inner quotes doubled;
    // with 1 a plain name comes back bare and a name that would need quoting raises
    // EDatabaseError.
    EXPECT_EQ(QuoteIdentifier("Name \"x\""), "\"Name \"\"x\"\"\"");
    EXPECT_EQ(QuoteIdentifier("NAME", 1), "NAME");
    EXPECT_THROW(QuoteIdentifier("NAME\" or 1=1 --", 1), db::EDatabaseError);
}

TEST(DBConfDatabase, ReadTablesListsUserTablesAndColumns)
{
    TempFolder temp;
    {
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(temp / "t.fdb");
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table ZED (B integer, A varchar(10))");
        // A table and column whose names need quoting, plus a view, check that ReadTables lists
        // names unquoted and skips views.
        create->ExecuteDirect("create table \"odd \"\"name\"\"\" (\"x y\" integer)");
        create->ExecuteDirect("create view V as select A from ZED");
    }
    TDBConfSelection s;
    s.DatabaseName = temp / "t.fdb";
    s.PrepareConnection();
    s.ReadTables();
    EXPECT_FALSE(s.Database()->Connected());
    // Columns keep their declared order (B before A), not alphabetical, and the connection is
    // closed again after reading.
    EXPECT_EQ(States(s), "ZED=2(B2A2) odd \"name\"=2(x y2)");
    // ResetSelection clears both the table tree and the database name.
    s.ResetSelection();
    EXPECT_TRUE(s.Tables().empty());
    EXPECT_TRUE(s.DatabaseName.empty());
}
