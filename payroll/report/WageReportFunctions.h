// The functions the wage reports' definitions call back into the wage report
// data module: their registration table (declaration, category, description,
// in registration order) and the pieces of their behaviour that stand on
// their own: the amount in words, the record filters of the horizontal
// datasets and the failure message of a function.
#pragma once

#include "Currency.h"

#include <cstdint>
#include <string>
#include <vector>

namespace db {
class TDataSet;
}

struct TWageReportFunction {
    const char* Declaration;
    const char* Category;
    const char* Description;
    // False for the functions that are registered but answer nothing.
    bool Dispatched;
};
// The 55 functions in registration order.
const std::vector<TWageReportFunction>& WageReportFunctions();
// The function's name in a declaration ("function DatasetEOF(...)" gives
// "DatasetEOF").
std::string WageReportFunctionName(const TWageReportFunction& Function);

// Value in words: French for the country code "fr", Dutch for "nl", else
// English.
std::string CurrencyToText(rtl::Currency Value, const std::string& CountryCode);

// Record filters of a horizontal dataset: rows whose "_TaxYear" is TaxYear;
// rows whose EmployeeField and PeriodField hold Employee and Period. The
// filter stays in force until the dataset's filter changes again; a memory
// dataset applies it at once.
void SetTaxYearFilter(db::TDataSet* Data, int32_t TaxYear);
void SetEmployeePeriodFilter(db::TDataSet* Data, const std::string& EmployeeField, const std::string& PeriodField,
                             int32_t Employee, int32_t Period);

// The information message of a function that failed: title "Wage reporting"
// and text "Problem with function  " + the upper-case name (the texts
// translated by the default translator).
struct TWageReportFailure {
    std::string Title;
    std::string Text;
};
TWageReportFailure WageReportFailure(const std::string& UpperName);
