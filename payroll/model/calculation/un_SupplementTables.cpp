/*
 * Helpers shared by the table-based supplements: a key that records the period bounds, years, wage
 * group and employee an amount was looked up for, the check that finds the employee and the wage
 * period being calculated, and the query that reads the amount. A supplement would call SubjectOf
 * first, then test its key with Matches and run FirstAmount only on a miss, recording the new
 * lookup with Set.
 */
#include "un_SupplementTables.h"

#include "AlgDatabase.h"
#include "Fields.h"
#include "StringList.h"
#include "UniKv.h"
#include "kelDate.h"
#include "un_Employee.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeSupplement.h"
#include "un_HourlyWageEmployee.h"
#include "un_WagePeriod.h"

namespace SupplementTables {

namespace {

// A copy of the date; nil for none.
TkelDate* CopyOf(TkelDate* Date)
{
    // The copy gives the cache key dates of its own, so the key stays valid when the caller's
    // period changes or is released.
    return Date ? rtl::New<TkelDate>(static_cast<const TkelDate*>(Date)) : nullptr;
}

// Both dates missing, or both given and equal.
bool SameDate(TkelDate* A, TkelDate* B)
{
    // Example: (null, null) is true, while (null, a date) and (a date, null) are false.
    if (!A || !B)
        return !A && !B;
    return A->CompareTo(B) == cmpEqual;
}

}  // namespace

TCacheKey::TCacheKey() = default;
TCacheKey::~TCacheKey() = default;

bool TCacheKey::Matches(TWagePeriod* OtherPeriod, int32_t OtherYears, int32_t OtherWageGroup,
                        int32_t OtherEmployee) const
{
    // A key that was never Set has no Period, so it matches nothing and the first lookup always
    // misses. Bounds are compared by date value, so a different period object with equal bounds
    // still matches.
    return Period && OtherPeriod && Years == OtherYears && WageGroup == OtherWageGroup &&
           Employee == OtherEmployee && SameDate(Period->GetLowerBound(), OtherPeriod->GetLowerBound()) &&
           SameDate(Period->GetUpperBound(), OtherPeriod->GetUpperBound());
}

void TCacheKey::Set(TWagePeriod* NewPeriod, int32_t NewYears, int32_t NewWageGroup, int32_t NewEmployee)
{
    // NewPeriod must not be null, because its bounds are read here.
    Period.Reset(new TkelDatePeriod(CopyOf(NewPeriod->GetLowerBound()), CopyOf(NewPeriod->GetUpperBound())));
    Years = NewYears;
    WageGroup = NewWageGroup;
    Employee = NewEmployee;
}

TCalculationSubject SubjectOf(IHourlyWageEmployee* TaxEmployee, const char* What)
{
    TCalculationSubject subject{TaxEmployee ? TaxEmployee->GetWageEmployee() : nullptr,
                                TaxEmployee ? TaxEmployee->GetActiveWagePeriod() : nullptr};
    if (!subject.Employee)
        throw ESupplementException(std::string(What) + " supplement cannot be applied, the employee is not known. ");
    // Both bounds are required because the amount query uses the upper bound.
    if (!subject.Period || !subject.Period->GetLowerBound() || !subject.Period->GetUpperBound())
        throw ESupplementException(std::string(What) +
                                   " supplement cannot be applied, the wage period being calculated is not known. ");
    return subject;
}

int32_t WageGroupOf(TEmployeeFunction* Function)
{
    // Function must not be null; only a missing wage group falls back to -1.
    TWageGroup* group = Function->GetWageGroup();
    return group ? group->GetCategoryID() : -1;
}

double FirstAmount(const std::vector<std::string>& Lines, int32_t WageGroup, const char* YearsParam, int32_t Years,
                   TWagePeriod* Period)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // The cursor is forward-only because only the first row is ever read.
    query->SetUniDirectional(true);
    for (const std::string& line : Lines)
        query->SQL()->Add(line);
    query->ParamByName("WageGroup")->SetAsInteger(WageGroup);
    query->ParamByName(YearsParam)->SetAsInteger(Years);
    query->ParamByName("ActivePeriodEndDate")->SetAsDate(Period->GetUpperBound()->AsDateTime());
    query->ParamByName("UndefinedDate")->SetAsDate(0);
    query->Open();
    // When no row qualifies, the supplement amount is 0.
    return query->Eof() ? 0 : query->Fields()->Fields(0)->AsFloat();
}

}  // namespace SupplementTables
