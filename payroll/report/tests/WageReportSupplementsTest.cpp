// The payslip's supplement lines and save-as-you-earn hours.
#include "WageReportSupplements.h"

#include <gtest/gtest.h>

namespace {

// The rows all belong to employee 31. Project 0 is what the cases use for a general supplement,
// one not tied to a project.
TSupplementRow Supplement(double Value, int32_t Project, const char* Description, const char* ProjectName = "")
{
    TSupplementRow row;
    row.Employee = 31;
    row.Value = Value;
    row.Project = Project;
    row.Description = Description;
    row.ProjectDescription = ProjectName;
    return row;
}

struct TExpectedLine {
    int32_t Id;
    const char* Description;
    double HourWage;
    double Value;
    int32_t Project;
};

}  // namespace

TEST(WageReportSupplements, GroupedWhenProjectsOrTooManyLines)
{
    // With projects the lines are always grouped. Without them, (8, 1) and (2, 4) stay ungrouped
    // while (9, 1) and (1, 5) are grouped.
    EXPECT_TRUE(SupplementsGrouped(true, 0, 1));
    EXPECT_FALSE(SupplementsGrouped(false, 8, 1));
    EXPECT_TRUE(SupplementsGrouped(false, 9, 1));
    EXPECT_FALSE(SupplementsGrouped(false, 2, 4));
    EXPECT_TRUE(SupplementsGrouped(false, 1, 5));
}

// The lines of one function (wage 20) per kind of supplement list.
TEST(WageReportSupplements, LinesPerFunction)
{
    struct TCase {
        const char* Name;
        std::vector<TSupplementRow> Rows;
        bool Grouped;
        std::vector<TExpectedLine> Lines;
        int32_t NextId;
    };
    // Ungrouped rows keep wage 20 per line. Grouped, general supplements add up to one "Incl.
    // toeslagen" line: 1 + 0.5 = 1.5, wage 21.5. Each project line adds its own sum on top of
    // that: Brug 2 + 3 = 5 gives 20 + 1.5 + 5 = 26.5, Sluis 20 + 1.5 + 4 = 25.5. Without general
    // supplements id 1 is skipped, and without any rows a zero general line is still made.
    const TCase cases[] = {
        {"one line per supplement",
         {Supplement(1.5, 0, "Vuil werk"), Supplement(2.25, 0, "Hoogte")},
         false,
         {{1, "Vuil werk", 20, 1.5, 0}, {2, "Hoogte", 20, 2.25, 0}},
         3},
        {"general then two projects",
         {Supplement(1, 0, "a"), Supplement(0.5, 0, "b"), Supplement(2, 7, "c", "Brug"), Supplement(3, 7, "d", "Brug"),
          Supplement(4, 9, "e", "Sluis")},
         true,
         {{1, "Incl. toeslagen", 21.5, 1.5, 7}, {2, "Brug", 26.5, 5, 7}, {3, "Sluis", 25.5, 4, 9}},
         4},
        {"projects without general supplements skip an id",
         {Supplement(2, 7, "c", "Brug")},
         true,
         {{2, "Brug", 22, 2, 7}},
         3},
        {"no supplements at all",
         {},
         true,
         {{1, "Incl. toeslagen", 20, 0, 0}},
         2},
        {"general supplements only",
         {Supplement(1.25, 0, "a"), Supplement(0.75, 0, "b")},
         true,
         {{1, "Incl. toeslagen", 22, 2, 0}},
         2},
    };
    for (const TCase& c : cases) {
        int32_t rowId = 1;
        std::vector<TSupplementLine> lines;
        // The function is 5 and the wage 20; rowId is read and advanced, so calls for further
        // functions continue the numbering.
        AddFunctionSupplementLines(5, 20, c.Rows, c.Grouped, rowId, lines);
        ASSERT_EQ(lines.size(), c.Lines.size()) << c.Name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].Id, c.Lines[i].Id) << c.Name << " " << i;
            EXPECT_EQ(lines[i].Description, c.Lines[i].Description) << c.Name << " " << i;
            EXPECT_DOUBLE_EQ(lines[i].HourWage, c.Lines[i].HourWage) << c.Name << " " << i;
            EXPECT_DOUBLE_EQ(lines[i].SupplementValue, c.Lines[i].Value) << c.Name << " " << i;
            EXPECT_EQ(lines[i].Project, c.Lines[i].Project) << c.Name << " " << i;
            EXPECT_EQ(lines[i].Function, 5);
        }
        // After the call rowId holds the next free id, including one skipped for an absent general
        // line.
        EXPECT_EQ(rowId, c.NextId) << c.Name;
    }
}

TEST(WageReportSupplements, AmountsAreCurrencies)
{
    int32_t rowId = 1;
    std::vector<TSupplementLine> lines;
    // Amounts are rounded to four decimals: 10.123456 becomes 10.1235 and 0.333333 becomes 0.3333.
    AddFunctionSupplementLines(1, 10.123456, {Supplement(0.333333, 0, "x")}, false, rowId, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].HourWage, 10.1235);
    EXPECT_DOUBLE_EQ(lines[0].SupplementValue, 0.3333);
}

// Earlier periods make the start balance; the period's last row of each rubric
// is what it saved and took.
TEST(WageReportSupplements, SaveYouEarnHours)
{
    // Each row is read here as rubric, period, hours: 4300 saved, 4380 taken, 4100 counts for
    // neither, and period 3 lies after period 2. Start is 8 - 2 = 6. Plus is the last 4300 row of
    // period 2 (5, not 3) and Min is -1. End is 6 + 3 + 5 - 1 = 13, so it sums every period-2 row.
    TSaveYouEarnHours hours = SaveYouEarnHours(
        {{4300, 1, 8}, {4380, 1, 2}, {4300, 2, 3}, {4300, 2, 5}, {4380, 2, 1}, {4300, 3, 40}, {4100, 2, 9}}, 2);
    EXPECT_DOUBLE_EQ(hours.Start, 6);
    EXPECT_DOUBLE_EQ(hours.Plus, 5);
    EXPECT_DOUBLE_EQ(hours.Min, -1);
    EXPECT_DOUBLE_EQ(hours.End, 13);
    // Without rows every figure stays zero.
    TSaveYouEarnHours none = SaveYouEarnHours({}, 2);
    EXPECT_DOUBLE_EQ(none.End, 0);
}
