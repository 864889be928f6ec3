// The jubilee supplement: an old-service amount of the collective
// agreement's table by the wage group of the supplement's function and the
// whole years the employee was in the branch before 1 March 1999 (rows up to
// 15 years).
#pragma once

#include "un_EmployeeSupplement.h"
#include "un_SupplementTables.h"

#include <string>
#include <vector>

class TJubilateSupplement : public TEmployeeSupplement {
    RTL_DECLARE_CLASS(TJubilateSupplement)
public:
    TJubilateSupplement();
    ~TJubilateSupplement() override;

    // 0 (nothing cached) for an employee in the branch since 1 March 1999 or
    // later, or without an in-branch date; otherwise the table amount for
    // the wage period being calculated, cached by wage group, years, period
    // and employee. Ignores the base hourly wage, the type and the value.
    // ESupplementException "Jubilate supplement cannot be applied, employee
    // function is not assigned. " without a function.
    double Calculate(IHourlyWageEmployee* TaxEmployee, double BaseHourlyWage) override;

    // The statement of the table amount.
    static std::vector<std::string> AmountSql();

private:
    SupplementTables::TCacheKey FKey;
};
