// The definition's queries on a Firebird database: a master query and a
// detail query per master row in a report of two passes. The second pass
// opens the queries on the rows the first pass kept, and prints exactly what
// running them again prints.
#include "Report.h"

#include "FbConnection.h"
#include "FbDataSet.h"
#include "FbScript.h"
#include "Handles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Owns a new directory under the system temp folder for the test database, and removes it with
// everything in it on destruction.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the trailing XXXXXX of the pattern in place, so the pattern is a
        // mutable string passed through data().
        std::string pattern = (std::filesystem::temp_directory_path() / "kel-report-query-XXXXXX").string();
        // On failure FPath stays empty, and the test asserts a non-empty path before using it.
        FPath = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        // The error_code overload of remove_all reports failure instead of throwing, so a failed
        // cleanup cannot escape the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// 40 employees in 4 departments; employee i has i % 4 payroll lines (some none).
void FillDatabase(db::TFbConnection* Connection)
{
    db::ExecuteSqlScript(Connection, "create table EMP (ID integer not null primary key, DEPT varchar(20), NAME varchar(40));"
                                     "create table LINES (EMP_ID integer not null, NR integer, TEXT varchar(40));");
    // All inserts share one transaction, committed after the last row.
    Connection->StartTransaction();
    for (int i = 1; i <= 40; ++i) {
        // (i - 1) / 10 + 1 puts employees 1 to 10 in Afdeling 1, 11 to 20 in Afdeling 2, and so on
        // up to Afdeling 4.
        Connection->ExecSQL("insert into EMP values (:ID, :DEPT, :NAME)",
                            {db::Variant(int64_t{i}), db::Variant("Afdeling " + std::to_string((i - 1) / 10 + 1)),
                             db::Variant("Werknemer Ødegård " + std::to_string(i))});
        // Employee i gets i % 4 lines numbered from 1. Employee 1 has one line, Loonheffing 11 (1
        // * 10 + 1), and employee 4 has none. Over 40 employees that is 10 * (1 + 2 + 3) = 60
        // lines.
        for (int line = 1; line <= i % 4; ++line)
            Connection->ExecSQL("insert into LINES values (:EMP, :NR, :TEXT)",
                                {db::Variant(int64_t{i}), db::Variant(int64_t{line}),
                                 db::Variant("Loonheffing " + std::to_string(i * 10 + line))});
    }
    Connection->Commit();
}

const char* const kDefinition = R"(<report format="1" name="Lines">
  <datasets>
    <query name="Emp"><sql>select ID, DEPT, NAME from EMP order by DEPT, ID</sql></query>
    <query name="Lines"><sql>select NR, TEXT from LINES where EMP_ID = :EMP order by NR</sql><param name="EMP" expr="Emp.ID"/></query>
  </datasets>
  <page width="100" height="100" margins="10 10 10 10">
    <band kind="groupheader" condition="Emp.DEPT" height="6"><text x="0" y="0" width="80" height="5">[Emp.DEPT]</text></band>
    <band kind="masterdata" dataset="Emp" height="5"><text x="0" y="0" width="80" height="5">[Emp.NAME]</text></band>
    <band kind="detaildata" dataset="Lines" height="5"><text x="5" y="0" width="75" height="5">[Lines.NR]. [Lines.TEXT]</text></band>
    <band kind="groupfooter" height="5"><text x="0" y="0" width="80" height="5">end [Emp.DEPT]</text></band>
    <band kind="pagefooter" height="5"><text x="0" y="0" width="80" height="5">Page [Page#] of [TotalPages#]</text></band>
  </page>
</report>)";

// Every page's texts, one string per page.
std::vector<std::string> Pages(const report::TReport& Report)
{
    std::vector<std::string> pages;
    // Each line is followed by "|", so a search for "Werknemer Ødegård 1|" matches employee 1 and
    // not employees 10 to 19.
    for (const report::TPreparedPage& page : Report.PreparedPages()->Pages) {
        std::string texts;
        for (const report::TPageItem& item : page.Items)
            for (const std::string& line : item.Lines)
                texts += line + "|";
        pages.push_back(texts);
    }
    return pages;
}

TEST(ReportQueries, TheSecondPassReadsTheKeptRowsAndPrintsWhatTheQueriesGive)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
    connection->SetDatabase(folder.Path() + "/lines.fdb");
    connection->CreateDatabase(3, 8192, false);
    FillDatabase(connection.Get());

    // Counts every statement run while the hook installed below is active.
    int64_t statements = 0;
    struct TUnhook {
        // Was is read when unhook is built, before SetChangeCursor(true). The destructor therefore
        // restores the earlier setting and clears the hooks, even when an ASSERT leaves the test
        // early.
        const bool Was = db::ChangeCursor();
        ~TUnhook()
        {
            db::SetStatementHooks(nullptr, nullptr);
            db::SetChangeCursor(Was);
        }
    } unhook;
    db::SetChangeCursor(true);
    db::SetStatementHooks([&statements] { ++statements; }, nullptr);

    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    report->SetConnection(connection.Get());
    report->LoadFromText(kDefinition);
    // The slow road: nothing kept, every query runs in both passes.
    report->SetMaxKeptBytes(0);
    // Reset after filling the database, so slowStatements counts only the preparation's own
    // queries.
    statements = 0;
    report->PrepareReport();
    const int64_t slowStatements = statements;
    // The pages printed with nothing kept are the reference that every later run must match
    // exactly.
    const std::vector<std::string> expected = Pages(*report);
    ASSERT_GT(expected.size(), 3u);
    EXPECT_NE(expected.front().find("Werknemer Ødegård 1|"), std::string::npos) << expected.front();
    EXPECT_NE(expected.front().find("1. Loonheffing 11|"), std::string::npos) << expected.front();
    // The last page shows "Page N of N" only when TotalPages# has been filled in, which takes both
    // passes.
    EXPECT_NE(expected.back().find("Page " + std::to_string(expected.size()) + " of " + std::to_string(expected.size())),
              std::string::npos)
        << expected.back();

    const struct {
        const char* Name;
        int64_t MaxKept;
    } cases[] = {
        {"everything kept", 64 * 1024 * 1024},
        {"the bound reached half way", 6000},
    };
    for (const auto& c : cases) {
        report->SetMaxKeptBytes(c.MaxKept);
        // Twice: nothing of the first preparation stays for the second.
        for (int run = 0; run < 2; ++run) {
            statements = 0;
            report->PrepareReport();
            // The same pages must come out whether every row is kept or the bound is hit part way,
            // and with fewer statements than the slow road.
            EXPECT_EQ(Pages(*report), expected) << c.Name;
            EXPECT_LT(statements, slowStatements) << c.Name;
        }
    }
    // Everything kept: the second pass runs none of the 40 detail queries.
    report->SetMaxKeptBytes(64 * 1024 * 1024);
    statements = 0;
    report->PrepareReport();
    // There is one detail query per employee, 40 in all. With every row kept, the second pass
    // skips them, so at least 40 fewer statements run than on the slow road.
    EXPECT_LE(statements + 40, slowStatements);
}

}  // namespace
