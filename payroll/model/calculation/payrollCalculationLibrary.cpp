/*
 * Registers the payroll calculation classes with the class registry, after first initializing the
 * personnel, wage and readers libraries. A counter makes initialize and finalize nest: only the
 * first initialize does the work, and only the matching last finalize unregisters the same class
 * list and then finalizes those libraries in reverse order.
 */
#include "payrollCalculationLibrary.h"

#include <span>

#include "kelObjectRegistry.h"
#include "payrollPersonnelLibrary.h"
#include "payrollReadersLibrary.h"
#include "payrollWageLibrary.h"
#include "un_Allowance.h"
#include "un_AllowanceCategories.h"
#include "un_CorrectionAllowance.h"
#include "un_EmployeeAllowance.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_HourSettings.h"
#include "un_EmployeeSettlements.h"
#include "un_EmployeeSupplement.h"
#include "un_ExperienceYearsSupplement.h"
#include "un_JubilateSupplement.h"
#include "un_TaxVacationReservationSettings.h"
#include "un_LeaveItem.h"
#include "un_EmployeeAdvance.h"
#include "un_EmployeeContract.h"
#include "un_EmployeeHourWages.h"
#include "un_EmployeeLoan.h"
#include "un_EmployeeNettoComponents.h"
#include "un_EmployeeOptionFrance.h"
#include "un_EmployeePeriodExtraData.h"
#include "un_EmployeeTaxCar.h"
#include "un_EmployeeWagedAllowances.h"
#include "un_EmployeeIllnessData.h"
#include "un_Reservations.h"
#include "un_TaxIllnessSettings.h"
#include "un_TaxOptions.h"
#include "un_WageReservations.h"

namespace {

// Number of initialize calls not yet matched by a finalize.
int initCount = 0;

// The array is built on the first call and the same span is handed to both RegisterClasses and
// UnregisterClasses.
std::span<const rtl::ClassInfo* const> Classes()
{
    static const rtl::ClassInfo* const classes[] = {
        // Hours, allowances and leave.
        &THourKind::StaticClass(),
        &TOvertimeSurcharge::StaticClass(),
        &THourSurcharge::StaticClass(),
        &THourItem::StaticClass(),
        &TCorrectionHourItem::StaticClass(),
        &TAllowanceTaxabilityKind::StaticClass(),
        &TAllowanceDistribution::StaticClass(),
        &TAllowance::StaticClass(),
        &TEmployeeAllowance::StaticClass(),
        &TCorrectionAllowance::StaticClass(),
        &TLeaveItem::StaticClass(),
        // Hour settings.
        &TTaxHourSettings::StaticClass(),
        &TTaxSettingsHourKind::StaticClass(),
        // Supplements, vacation and free-time settings and settlements.
        &TEmployeeSupplement::StaticClass(),
        &TExperienceYearsSupplement::StaticClass(),
        &TJubilateSupplement::StaticClass(),
        &TTaxVFTSettings::StaticClass(),
        &TTaxVFTHourKind::StaticClass(),
        &TTaxVFTSettingsHourKind::StaticClass(),
        &TTaxVFTReservationSettings::StaticClass(),
        &TVacationFreeTimeSettlement::StaticClass(),
        &THolidayAllowanceSettlement::StaticClass(),
        &TEndYearsPaymentSettlement::StaticClass(),
        // The employee's period records.
        &TEmployeeLoan::StaticClass(),
        &TEmployeeAdvance::StaticClass(),
        &TEmployeeTaxCar::StaticClass(),
        &TEmployeeContract::StaticClass(),
        &TEmployeeOptionFrance::StaticClass(),
        &TEmployeeWagedAllowances::StaticClass(),
        &TEmployeeHourWages::StaticClass(),
        &TEmployeeNettoComponents::StaticClass(),
        &TEmployeePeriodExtraData::StaticClass(),
        // Illness data and settings.
        &TEmployeeIllnessData::StaticClass(),
        &TTaxIllnessSettings::StaticClass(),
        &TTaxIllnessSettingsHourKind::StaticClass(),
        // Reservations.
        &TVFTReservation::StaticClass(),
        &TVFTReservationAccrue::StaticClass(),
        &TSYEReservation::StaticClass(),
        &TSYEReservationAccrue::StaticClass(),
        &TReservationAccrue::StaticClass(),
        // Tax options.
        &TTaxOptions::StaticClass(),
    };
    return classes;
}

}  // namespace

void payrollCalculationInitialize()
{
    // The post-increment lets only the call that finds the counter at 0 go on.
    if (initCount++ > 0)
        return;
    payrollPersonnelInitialize();
    payrollWageInitialize();
    payrollReadersInitialize();
    GetClassRegistry()->RegisterClasses(Classes());
}

void payrollCalculationFinalize()
{
    // A finalize with the counter already at 0 does nothing, so the counter never goes negative.
    // Example: two initializes then two finalizes take it 1, 2, 1, 0, and only the last finalize
    // unregisters.
    if (initCount == 0 || --initCount > 0)
        return;
    GetClassRegistry()->UnregisterClasses(Classes());
    payrollReadersFinalize();
    payrollWageFinalize();
    payrollPersonnelFinalize();
}
