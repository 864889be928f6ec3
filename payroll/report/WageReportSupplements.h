// The payslip's supplement lines and save-as-you-earn hours, worked out from
// rows already read (the data module reads them and stores the answer in its
// memory tables).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A supplement of an employee's function in a period, as the supplement query
// gives it (ordered by function and project).
struct TSupplementRow {
    int32_t Employee = 0;
    double Value = 0;
    int32_t Project = 0;
    std::string ProjectDescription;
    std::string Description;
};

// A line of the payslip's supplement table.
struct TSupplementLine {
    int32_t Id = 0;
    int32_t Employee = 0;
    int32_t Function = 0;
    double SupplementValue = 0;
    int32_t Project = 0;
    std::string ProjectDescription;
    std::string Description;
    double HourWage = 0;
};

// The lines are grouped when some supplement is booked on a project or when
// one line per supplement would not fit (more than 10 supplements plus two per
// function).
bool SupplementsGrouped(bool HasProjects, int32_t SupplementCount, int32_t FunctionCount);

// Appends the lines of one function (hourly wage Wage) to Lines; RowId is the
// id of the next line. Not grouped: a line per supplement with the function's
// wage. Grouped: supplements without project are summed into an
// "Incl. toeslagen" line (before the first project, only when above 0, and at
// the end when the last supplement gave no line, also for a function without
// supplements); each project gets one line with its summed supplements and an
// hourly wage that adds the base wage, the general and the project supplements.
// Amounts are currencies (4 decimals).
void AddFunctionSupplementLines(int32_t FunctionId, double Wage, const std::vector<TSupplementRow>& Rows,
                                bool Grouped, int32_t& RowId, std::vector<TSupplementLine>& Lines);

// A journal row of the save-as-you-earn hours: rubric 4300 saves, 4380 takes.
struct TSaveYouEarnJournalRow {
    int32_t Rubric = 0;
    int32_t Period = 0;
    double Hours = 0;
};
struct TSaveYouEarnHours {
    double Start = 0;
    double Plus = 0;
    double Min = 0;
    double End = 0;
};
// The balance before Period, what Period saved and took (its last journal row
// of each rubric) and the balance after it, from the rows up to Period.
TSaveYouEarnHours SaveYouEarnHours(const std::vector<TSaveYouEarnJournalRow>& Rows, int32_t Period);
