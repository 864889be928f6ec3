// The payslip's supplement lines and save-as-you-earn hours.
#include "WageReportSupplements.h"

#include <cmath>

namespace {

const char* const IncludedSupplements = "Incl. toeslagen";

// Rounds to 4 decimals with the current rounding mode. For example, 2.500049 becomes 25000.49,
// then 25000, then 2.5.
double Currency(double Value)
{
    return std::nearbyint(Value * 10000.0) / 10000.0;
}

}  // namespace

bool SupplementsGrouped(bool HasProjects, int32_t SupplementCount, int32_t FunctionCount)
{
    // For example, 5 supplements with 3 functions gives 5 + 6 = 11, which is over 10, so the lines
    // are grouped.
    return HasProjects || SupplementCount + 2 * FunctionCount > 10;
}

void AddFunctionSupplementLines(int32_t FunctionId, double Wage, const std::vector<TSupplementRow>& Rows,
                                bool Grouped, int32_t& RowId, std::vector<TSupplementLine>& Lines)
{
    // A line carries the employee and project of the supplement row at hand (of
    // the last one after the loop).
    const TSupplementRow none;
    auto add = [&](const TSupplementRow& Row, const std::string& Description, double HourWage, double Value) {
        TSupplementLine line;
        line.Id = RowId++;
        line.Employee = Row.Employee;
        line.Function = FunctionId;
        line.SupplementValue = Currency(Value);
        line.Project = Row.Project;
        line.ProjectDescription = Row.ProjectDescription;
        line.Description = Description;
        line.HourWage = Currency(HourWage);
        Lines.push_back(std::move(line));
    };
    double general = 0;
    double project = 0;
    bool inclusiveDone = false;
    bool rowAdded = false;
    // Trace with Wage 10 and rows general 1, project 5 worth 2, project 5 worth 3. The general row
    // sums 1. The first project row adds "Incl. toeslagen" with value 1 and wage 11, then holds 2.
    // The last row gives the project line with value 5 and wage 10 + 1 + 2 + 3 = 16.
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TSupplementRow& row = Rows[i];
        rowAdded = false;
        if (!Grouped) {
            add(row, row.Description, Wage, row.Value);
            rowAdded = true;
        } else if (row.Project <= 0) {
            general += row.Value;
        } else {
            if (!inclusiveDone) {
                if (general > 0) {
                    add(row, IncludedSupplements, Wage + general, general);
                    rowAdded = true;
                } else {
                    // The id is used up even without an inclusive line, so project line ids do not
                    // depend on whether general supplements exist.
                    ++RowId;
                }
                inclusiveDone = true;
            }
            if (i + 1 < Rows.size() && Rows[i + 1].Project == row.Project) {
                project += row.Value;
            } else {
                add(row, row.ProjectDescription, Wage + general + project + row.Value, project + row.Value);
                project = 0;
                rowAdded = true;
            }
        }
    }
    if (Grouped && !rowAdded)
        add(Rows.empty() ? none : Rows.back(), IncludedSupplements, Wage + general, general);
}

// Worked example for Period 3: 4300 in period 1 with 8 hours and 4380 in period 2 with 3 hours
// give Start 5. Then 4300 in period 3 with 5 hours gives Plus 5 and End 10. Min is stored
// negative.
TSaveYouEarnHours SaveYouEarnHours(const std::vector<TSaveYouEarnJournalRow>& Rows, int32_t Period)
{
    TSaveYouEarnHours hours;
    for (const TSaveYouEarnJournalRow& row : Rows) {
        if (row.Period > Period || (row.Rubric != 4300 && row.Rubric != 4380))
            continue;
        const double sign = row.Rubric == 4300 ? 1.0 : -1.0;
        if (row.Period < Period)
            hours.Start += sign * row.Hours;
        else if (row.Rubric == 4300)
            hours.Plus = row.Hours;
        else
            hours.Min = -row.Hours;
        hours.End += sign * row.Hours;
    }
    return hours;
}
