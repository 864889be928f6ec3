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
#include "un_LeaveItem.h"

namespace {

int initCount = 0;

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
    };
    return classes;
}

}  // namespace

void payrollCalculationInitialize()
{
    if (initCount++ > 0)
        return;
    payrollPersonnelInitialize();
    payrollWageInitialize();
    payrollReadersInitialize();
    GetClassRegistry()->RegisterClasses(Classes());
}

void payrollCalculationFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    GetClassRegistry()->UnregisterClasses(Classes());
    payrollReadersFinalize();
    payrollWageFinalize();
    payrollPersonnelFinalize();
}
