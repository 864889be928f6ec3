// The experience-years supplement: an amount of the collective agreement's
// table by the wage group of the supplement's function and the employee's
// years of experience in it (counted from the 22nd birthday at the earliest,
// plus the function's stored experience years; rows up to 11 years).
#pragma once

#include "un_EmployeeSupplement.h"
#include "un_SupplementTables.h"

#include <string>
#include <vector>

class TkelDate;

class TExperienceYearsSupplement : public TEmployeeSupplement {
    RTL_DECLARE_CLASS(TExperienceYearsSupplement)
public:
    TExperienceYearsSupplement();
    ~TExperienceYearsSupplement() override;

    // The table amount for the wage period being calculated, cached by
    // period, years, wage group and employee: a second call with the same
    // key runs no query. Ignores the base hourly wage, the type and the value.
    // ESupplementException "Experience years supplement cannot be applied,
    // employee function is not assigned. " without a function.
    double Calculate(IHourlyWageEmployee* TaxEmployee, double BaseHourlyWage) override;

    // The statement of the table amount.
    static std::vector<std::string> AmountSql();
    // The whole experience years at PeriodStart in a function that started
    // on FunctionStart, of an employee born on BirthDate (nil: unknown, the
    // years then count from the function's start): from the function's start
    // when the employee was 22 by then, else from the 22nd birthday (0 before
    // it); plus the function's stored years (their fraction dropped). The
    // function's stored years alone without a start.
    static int32_t ExperienceYears(TkelDate* BirthDate, TkelDate* FunctionStart, TkelDate* PeriodStart,
                                   float StoredYears);

private:
    SupplementTables::TCacheKey FKey;
};
