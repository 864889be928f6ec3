/*
 * Works out the jubilee supplement from a table amount looked up by wage group and by whole years
 * in the branch before a cut-off date, and caches the result. Calculate gets the subject from
 * SupplementTables and works out the years. It runs AmountSql through FirstAmount only when the
 * cached key differs.
 */
#include "un_JubilateSupplement.h"

#include "ClassBuilder.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "un_Employee.h"
#include "un_EmployeeFunction.h"
#include "un_WagePeriod.h"

#include <cmath>

RTL_IMPLEMENT_CLASS(TJubilateSupplement, TEmployeeSupplement)

TJubilateSupplement::TJubilateSupplement() = default;
TJubilateSupplement::~TJubilateSupplement() = default;

std::vector<std::string> TJubilateSupplement::AmountSql()
{
    // More than 15 years takes the 15-year row. A row applies on the period's end date, and an
    // open DATE_TO also counts.
    return {"SELECT",
            "  OT_BEDRAG",
            "FROM",
            "  TBL_CAO_TOESLAG_OUDE_TOESLAG",
            "WHERE",
            "  (OT_LOONGROEP = :WageGroup) AND",
            "  ((OT_DIENSTJAREN = :InBranchYears) OR",
            "   ((:InBranchYears > 15 AND OT_DIENSTJAREN = 15))) AND",
            "  (DATE_FROM <= :ActivePeriodEndDate) AND",
            "  ((DATE_TO >= :ActivePeriodEndDate)",
            "   OR (DATE_TO = :UndefinedDate)",
            "   OR (DATE_TO IS NULL))"};
}

double TJubilateSupplement::Calculate(IHourlyWageEmployee* TaxEmployee, double)
{
    TEmployeeFunction* function = GetEmployeeFunction();
    if (!function)
        throw ESupplementException("Jubilate supplement cannot be applied, employee function is not assigned. ");
    const SupplementTables::TCalculationSubject subject = SupplementTables::SubjectOf(TaxEmployee, "Jubilate");
    TkelDate* inBranch = subject.Employee->GetInBranch();
    rtl::Owned<TkelDate> cutOff(rtl::New<TkelDate>(1999, 3, 1));
    // An in-branch date on or after the cut-off, or a missing or null date, returns 0 without
    // touching the cache.
    if (!inBranch || TkelDateSupport::IsNullDate(inBranch) || inBranch->CompareTo(cutOff.Get()) != cmpSmaller)
        return 0;
    // Floored to whole years: if Years gives 18.7, the lookup uses 18, which the statement maps to
    // the 15-year row.
    const int32_t years = static_cast<int32_t>(std::floor(TkelDateSupport::Years(inBranch, cutOff.Get())));
    const int32_t group = SupplementTables::WageGroupOf(function);
    const int32_t employee = subject.Employee->GetID();
    // The cache is reused only when period, years, group and employee all match the last lookup.
    if (GetIsCached() && FKey.Matches(subject.Period, years, group, employee))
        return GetCachedValue();
    const double amount = SupplementTables::FirstAmount(AmountSql(), group, "InBranchYears", years, subject.Period);
    // The key is set after the lookup, so a lookup that throws leaves the old key.
    FKey.Set(subject.Period, years, group, employee);
    return Cache(amount);
}
