// What the two supplements that take their amount from the collective
// agreement's tables share: the key of the cached amount and the query of the
// amount.
#pragma once

#include "Handles.h"

#include <cstdint>
#include <string>
#include <vector>

class IHourlyWageEmployee;
class TEmployee;
class TEmployeeFunction;
class TkelDatePeriod;
class TWagePeriod;

namespace SupplementTables {

// What a table amount was looked up for: the wage period's bounds, the years,
// the wage group and the employee. The period is a copy of the bounds, so the
// key never refers to the caller's period.
struct TCacheKey {
    TCacheKey();
    ~TCacheKey();
    TCacheKey(const TCacheKey&) = delete;
    TCacheKey& operator=(const TCacheKey&) = delete;

    rtl::ItemRef<TkelDatePeriod> Period;
    int32_t Years = 0;
    int32_t WageGroup = 0;
    int32_t Employee = 0;

    // The same bounds, years, wage group and employee.
    bool Matches(TWagePeriod* OtherPeriod, int32_t OtherYears, int32_t OtherWageGroup, int32_t OtherEmployee) const;
    void Set(TWagePeriod* NewPeriod, int32_t NewYears, int32_t NewWageGroup, int32_t NewEmployee);
};

// The employee and the wage period being calculated of the tax employee;
// ESupplementException "<What> supplement cannot be applied, ..." when one of
// them is missing (What "Experience years" or "Jubilate").
struct TCalculationSubject {
    TEmployee* Employee;
    TWagePeriod* Period;
};
TCalculationSubject SubjectOf(IHourlyWageEmployee* TaxEmployee, const char* What);

// The function's wage group (its CategoryID); -1 without one.
int32_t WageGroupOf(TEmployeeFunction* Function);

// The floating-point value of the first row's first column of the statement
// Lines run with the integer parameters WageGroup and YearsParam, the date
// ActivePeriodEndDate (the period's upper bound) and UndefinedDate (the
// date-time number 0); 0 without rows.
double FirstAmount(const std::vector<std::string>& Lines, int32_t WageGroup, const char* YearsParam, int32_t Years,
                   TWagePeriod* Period);

}  // namespace SupplementTables
