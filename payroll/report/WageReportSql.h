// The statement texts of the wage reports, made apart from running them: the
// wage-period and employee selection, the payslip side datasets (hour
// specification, functions and supplements, payment data, grouped hours, wage
// history) and the employer's employee order.
//
// Every value that comes from a selection goes into a statement only after it
// was checked: period numbers and relation ids as integers, district and
// department ids as integers, district codes and organisation-unit external
// ids as quoted literals. A selection that exists but holds no employee gives a condition
// that is never true, never an empty "in ()" list and never "every employee".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TWageReportSql = std::vector<std::string>;

// What the side datasets need of the selection: the checked comma list of
// wage-period numbers (empty: no period condition), the single period of a
// per-period run (0: none) and the selected relation ids (none: every employee).
struct TWageReportSelection {
    std::string PeriodNumbers;
    int32_t PeriodNumber = 0;
    std::optional<std::vector<int32_t>> EmployeeIds;
};

// Ids as "1,2,3".
std::string CommaText(const std::vector<int32_t>& Ids);
// Text as a comma list of integers ("3, 5" gives "3,5"; "" stays ""); anything
// else raises EConvertError.
std::string CheckedPeriodNumbers(const std::string& Text);
// "(Column in (...) or Column in (...))" in lists of at most 1499 ids, or
// "(1 = 0)" for an empty list.
std::string EmployeeIdCondition(const std::string& Column, const std::vector<int32_t>& Ids);

// ---- wage periods and employees
// The wage periods of the numbers (Numbers: checked comma list), ordered by number.
TWageReportSql WagePeriodsSql(const std::string& Numbers);
// Wage period 1, the fallback when no period was chosen.
TWageReportSql FirstWagePeriodSql();
// Employee numbers of the districts (codes, quoted) whose assignment overlaps
// the report's dates (OverlapCondition: made from the dates by the caller).
TWageReportSql DistrictEmployeesSql(const std::vector<std::string>& Districts, const std::string& OverlapCondition);
// Employee numbers of the departments (ids, checked as integers); none
// chosen selects nobody.
TWageReportSql DepartmentEmployeesSql(const std::vector<std::string>& DepartmentIds);
// Employee numbers of an organisation-unit element whose external id is one of ExtIds.
TWageReportSql OrgUnitElementEmployeesSql(int32_t ElementId, const std::vector<std::string>& ExtIds);
// The relation ids of employee numbers (one number: "cn_more_id=" it).
TWageReportSql EmployeeRelationIdsSql(const std::vector<int32_t>& EmployeeNumbers);

// Entries of Numbers that List holds, in Numbers' order (the district and
// department filters of the employee selection): null Numbers gives List.
std::optional<std::vector<std::string>> FilterEmployeeNumbers(const std::optional<std::vector<std::string>>& Numbers,
                                                              const std::vector<std::string>& List);

// ---- employer's employee order of the result datasets
// Options: the employer's payslip options (Kv_Lnstrk_Opties).
TWageReportSql EmployeeOrderSql(int32_t Options);

// ---- payslip side datasets
// Hour-specification option bits of an employee.
enum : int32_t {
    hoSpecify = 0x100,
    hoReturnMinusOne = 0x200,
    hoByFunction = 0x400,
    hoByWageTotal = 0x800,
    hoByProject = 0x1000,
    hoByPeriod = 0x2000,
    hoByWeek = 0x4000,
    hoByDay = 0x8000,
};
// The hours of one employee and period (:Period, :Employee) grouped by Options;
// Split: the employee has more than one function and asks for the split.
TWageReportSql EmployeeHourSpecificationSql(int32_t Options, bool Split);
TWageReportSql EmployeeFunctionsPerPeriodSql(bool StandardOnly);
TWageReportSql SupplementCountSql(int32_t Employee, int32_t Period);
TWageReportSql SupplementsPerFunctionSql(int32_t Employee, int32_t Period, int32_t FunctionId);
TWageReportSql CourseOfLifeSql(const TWageReportSelection& Selection);
TWageReportSql SaveAsYouEarnSql(const TWageReportSelection& Selection);
TWageReportSql BankAccountsSql(const TWageReportSelection& Selection);
TWageReportSql GroupedWageHoursSql(const TWageReportSelection& Selection, bool PerPeriod);
TWageReportSql WageHistorySql(const TWageReportSelection& Selection);
