// The per-employee side data of the payslip read from the payroll database.
#pragma once

#include "WageReportSql.h"

#include <cstdint>

class TUniKvQuery;

// Closes Query and gives it the lines of Sql as its statement.
void SetQuerySql(TUniKvQuery* Query, const TWageReportSql& Sql);

// Opens Query on the hour specification of Employee in Period as the
// employee's options ask (WE_SPECIFICATIE_UREN_OPTIES). Returns 0 (Query left
// as it was) when the employee has no options row or does not ask for a
// specification, -1 when the options say so, else the row count. HourOptions
// gets the options, without the function split when the employee has at most
// one function.
int32_t LoadWagehourSpecification(TUniKvQuery* Query, int32_t Employee, int32_t Period, int32_t& HourOptions);
