/*
 * Works out the wage of one hour item as base plus supplements plus the hour and overtime
 * surcharges, less a reduction, and decides whether an item continues the previous item's shift.
 * Total asks for each part, and Reduction asks for the same parts again, so Base runs several
 * times per Total and each time may store WageBase on the item. The surcharges reach the
 * supplements through Surcharge. The tax employee's hour settings choose whether the supplements
 * count in the surcharge base. ContinuesShift is a separate check on the periods of two
 * consecutive items.
 */
#include "un_HourlyWage.h"

#include "KvSettings.h"
#include "kelDateSupport.h"
#include "kelDateTime.h"
#include "kelSets.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeSupplement.h"
#include "un_HourItem.h"
#include "un_HourSettings.h"
#include "un_HourlyWageEmployee.h"

namespace {

// The level given with the entry log line of every supplements sum.
constexpr int32_t LogInformation = 2;

// The sum of Amount over the tax employee's supplements that apply to Item,
// each asked with Item's base.
double SumOfSupplements(THourItem* Item, IHourlyWageEmployee* TaxEmployee, const char* Source,
                        double (TEmployeeSupplement::*Amount)(IHourlyWageEmployee*, double))
{
    LogWhenRegistered(miWageCalculation, Source, LogInformation, "[Entry]");
    // With no tax employee or no supplements the sum is 0 and Base is never asked, so the item's
    // WageBase is not touched here.
    TkelOrderedSet* supplements = TaxEmployee ? TaxEmployee->GetSupplements() : nullptr;
    if (!supplements)
        return 0;
    // Base is taken once before the sum, so every supplement gets the same base. SumApplying gets
    // the item's function and project to choose the supplements that apply.
    const double base = THourlyWage::Base(Item);
    return TEmployeeSupplement::SumApplying(supplements, Item->GetEmployeeFunction(), Item->GetProject(),
                                            [&](TEmployeeSupplement* Supplement) {
                                                // Calls the member chosen by the caller (Calculate
                                                // or CalculateVETBonus) through the member pointer
                                                // on each applying supplement.
                                                return (Supplement->*Amount)(TaxEmployee, base);
                                            });
}

// A flag of the hour settings in force; false (surcharges on the wage with
// supplements) when the tax options have no hour settings.
bool SettingOf(IHourlyWageEmployee* TaxEmployee, bool (TTaxHourSettings::*Flag)() const)
{
    // A null tax employee or missing settings gives false, so the surcharge then includes the
    // supplements.
    TTaxHourSettings* settings = TaxEmployee ? TaxEmployee->GetHourSettings() : nullptr;
    return settings && (settings->*Flag)();
}

// (Percentage - 100) % of the base, with the supplements unless WithoutSupplements.
double Surcharge(double Percentage, bool WithoutSupplements, THourItem* Item, IHourlyWageEmployee* TaxEmployee)
{
    double base = THourlyWage::Base(Item);
    if (!WithoutSupplements)
        base += THourlyWage::Supplements(Item, TaxEmployee);
    // Example: 125 percent on base 20 with supplements 4 gives 25 * 0.01 * 24 = 6, or 5 without
    // supplements. A percentage below 100 gives a negative surcharge.
    return (Percentage - 100) * 0.01 * base;
}

bool SameDay(TkelDateTime* A, TkelDateTime* B)
{
    // Compares only the calendar date and ignores the time of day.
    return A->GetYear() == B->GetYear() && A->GetMonth() == B->GetMonth() && A->GetDay() == B->GetDay();
}

}  // namespace

double THourlyWage::Base(THourItem* Item)
{
    TEmployeeFunction* function = Item->GetEmployeeFunction();
    // Without a function the base is 0 and the item's WageBase keeps its value.
    if (!function)
        return 0;
    // A correction keeps the wage it was stored with: its hours are booked at
    // that wage, however often it is asked for (surcharges, a second build).
    const bool storedWage = Item->GetWageBase() != 0 && rtl::Is<TCorrectionHourItem>(Item);
    if (!storedWage)
        Item->SetWageBase(function->GetHourlyWage());
    return function->GetHourlyWage();
}

double THourlyWage::Supplements(THourItem* Item, IHourlyWageEmployee* TaxEmployee)
{
    return SumOfSupplements(Item, TaxEmployee, "HourlyWage.Supplements", &TEmployeeSupplement::Calculate);
}

double THourlyWage::VETBonus(THourItem* Item, IHourlyWageEmployee* TaxEmployee)
{
    return SumOfSupplements(Item, TaxEmployee, "HourlyWage.VETBonus", &TEmployeeSupplement::CalculateVETBonus);
}

double THourlyWage::HourSurcharge(THourItem* Item, IHourlyWageEmployee* TaxEmployee)
{
    THourSurcharge* surcharge = Item->GetHourSurcharge();
    if (!surcharge)
        return 0;
    return Surcharge(surcharge->GetPercentage(), SettingOf(TaxEmployee, &TTaxHourSettings::GetIsHourSurchargeWOSupplements), Item,
                     TaxEmployee);
}

double THourlyWage::OvertimeSurcharge(THourItem* Item, IHourlyWageEmployee* TaxEmployee)
{
    TOvertimeSurcharge* surcharge = Item->GetOvertimeSurcharge();
    if (!surcharge)
        return 0;
    return Surcharge(surcharge->GetPercentage(), SettingOf(TaxEmployee, &TTaxHourSettings::GetIsOvertimeSurchargeWOSupplements),
                     Item, TaxEmployee);
}

double THourlyWage::Reduction(THourItem* Item, IHourlyWageEmployee* TaxEmployee)
{
    const double payable = Item->GetPayablePercentage();
    // At exactly 100 percent payable the parts are not computed a second time.
    if (payable == 100)
        return 0;
    // Example: 80 percent payable on parts that add up to 30 gives (100 - 80) * 30 * 0.01 = 6.
    // Above 100 percent the reduction is negative and raises Total.
    return (100 - payable) *
           (Base(Item) + Supplements(Item, TaxEmployee) + HourSurcharge(Item, TaxEmployee) +
            OvertimeSurcharge(Item, TaxEmployee)) *
           0.01;
}

double THourlyWage::Total(THourItem* Item, IHourlyWageEmployee* TaxEmployee)
{
    // Example: base 20, supplements 4, a 125 percent hour surcharge with supplements (6), no
    // overtime and 80 percent payable give 30 - 6 = 24.
    return Base(Item) + Supplements(Item, TaxEmployee) + HourSurcharge(Item, TaxEmployee) +
           OvertimeSurcharge(Item, TaxEmployee) - Reduction(Item, TaxEmployee);
}

bool THourItemSupport::ContinuesShift(THourItem* Item, THourItem* Previous, TTaxHourSettings* Settings, bool InShift,
                                      bool& NewInShift)
{
    // Cleared first, so every early return leaves it false.
    NewInShift = false;
    TkelDateTimePeriod* period = Item ? Item->GetPeriod() : nullptr;
    TkelDateTimePeriod* previous = Previous ? Previous->GetPeriod() : nullptr;
    TkelDateTime* start = period ? period->GetLowerBound() : nullptr;
    TkelDateTime* previousStart = previous ? previous->GetLowerBound() : nullptr;
    TkelDateTime* previousEnd = previous ? previous->GetUpperBound() : nullptr;
    // A missing item, period or bound on either side ends with false.
    if (!start || !previousStart || !previousEnd)
        return false;
    const bool same = SameDay(start, previousStart);
    // The pause is checked in two cases: the item is on the same day while the previous item was
    // already a night-shift continuation, or the item is on another day after the previous one
    // ended at midnight.
    if ((InShift && same) || (!same && TkelTimeSupport::IsMidnight(previousEnd->GetTime()))) {
        const double pause = TkelTimeSupport::Minutes(previousEnd->GetTime(), start->GetTime());
        // Without settings the limit is 0 minutes. Example: a limit of 60 and a pause of 30
        // minutes continue the night shift.
        NewInShift = pause <= (Settings ? Settings->GetMaxNightshiftPause() : 0);
        return NewInShift;
    }
    // Outside both cases, an item on the same day continues and an item on another day does not,
    // and NewInShift stays false.
    return same;
}
