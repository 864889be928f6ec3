/*
 * Works out the experience-years supplement. Calculate counts the employee's whole years in the
 * supplement's function and finds the wage group. It then looks up the table amount through
 * SupplementTables::FirstAmount, using the statement of AmountSql. The amount is cached under a
 * key of period, years, wage group and employee. ExperienceYears holds all of the date arithmetic,
 * so it can be used without a function or a database.
 */
#include "un_ExperienceYearsSupplement.h"

#include "ClassBuilder.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "un_Employee.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeSupport.h"
#include "un_WagePeriod.h"

#include <cmath>

RTL_IMPLEMENT_CLASS(TExperienceYearsSupplement, TEmployeeSupplement)

namespace {

// The age from which experience years count.
constexpr int32_t ExperienceAge = 22;

// A missing personal record, a missing birth date and a null date all give nil, and
// ExperienceYears then counts from the function's start.
TkelDate* BirthDateOf(TEmployee* Employee)
{
    TPersonalData* data = Employee->GetPersonalData();
    TkelDate* birth = data ? data->GetBirthDate() : nullptr;
    return birth && !TkelDateSupport::IsNullDate(birth) ? birth : nullptr;
}

}  // namespace

TExperienceYearsSupplement::TExperienceYearsSupplement() = default;
TExperienceYearsSupplement::~TExperienceYearsSupplement() = default;

std::vector<std::string> TExperienceYearsSupplement::AmountSql()
{
    // Years above 11 match the row for 11, so the table needs rows only up to 11. The row must
    // have started by the active period's end date and either still run then or end on the
    // undefined date.
    return {"SELECT",
            "  FT_BEDRAG ",
            "FROM ",
            "  TBL_CAO_TOESLAG_FUNKTIEJAREN ",
            "WHERE ",
            "  (FT_LOONGROEP = :WageGroup) AND ",
            "  ((FT_AANTAL_FUNCTIEJAREN = :ExperienceYears) OR ",
            "   ((:ExperienceYears > 11 AND FT_AANTAL_FUNCTIEJAREN = 11))) AND ",
            "  (DATE_FROM <= :ActivePeriodEndDate) AND ",
            "  ((DATE_TO >= :ActivePeriodEndDate) OR (DATE_TO = :UndefinedDate))\t "};
}

int32_t TExperienceYearsSupplement::ExperienceYears(TkelDate* BirthDate, TkelDate* FunctionStart,
                                                    TkelDate* PeriodStart, float StoredYears)
{
    int32_t years = 0;
    if (FunctionStart) {
        TBornOn employee(BirthDate);
        // Example: someone born 1990-03-01 whose function starts 2015-06-01 is 25 then, so years
        // count from 2015-06-01. With a start of 2008-06-01 (age 18) they count from 2012-03-01
        // instead.
        if (!BirthDate || TCoreEmployeeSupport::WholeAge(&employee, FunctionStart) >= ExperienceAge) {
            years = TkelDateSupport::WholeYears(FunctionStart, PeriodStart);
        } else {
            rtl::Owned<TkelDate> adult(rtl::New<TkelDate>(static_cast<const TkelDate*>(BirthDate)));
            adult->AddYears(ExperienceAge);
            // Clamped at 0 when the period starts before the 22nd birthday, so a negative count
            // cannot eat into the stored years.
            years = std::max(TkelDateSupport::WholeYears(adult.Get(), PeriodStart), 0);
        }
    }
    // E.g. 4 counted years plus stored years of 2.7 gives 4 + 2 = 6.
    return years + static_cast<int32_t>(std::floor(StoredYears));
}

double TExperienceYearsSupplement::Calculate(IHourlyWageEmployee* TaxEmployee, double)
{
    TEmployeeFunction* function = GetEmployeeFunction();
    if (!function)
        throw ESupplementException(
            "Experience years supplement cannot be applied, employee function is not assigned. ");
    const SupplementTables::TCalculationSubject subject = SupplementTables::SubjectOf(TaxEmployee, "Experience years");
    TkelDatePeriod* active = function->GetActivePeriod();
    // Without an active period the function start is nil, which leaves only the stored years.
    const int32_t years = ExperienceYears(BirthDateOf(subject.Employee), active ? active->GetLowerBound() : nullptr,
                                          subject.Period->GetLowerBound(), function->GetExpYears());
    const int32_t group = SupplementTables::WageGroupOf(function);
    const int32_t employee = subject.Employee->GetID();
    // The years are part of the key, so they must be computed before the check. A different
    // period, group, years or employee forces a new query.
    if (GetIsCached() && FKey.Matches(subject.Period, years, group, employee))
        return GetCachedValue();
    const double amount = SupplementTables::FirstAmount(AmountSql(), group, "ExperienceYears", years, subject.Period);
    // The key is set before Cache stores the amount, so the next call with the same key returns
    // the stored value.
    FKey.Set(subject.Period, years, group, employee);
    return Cache(amount);
}
