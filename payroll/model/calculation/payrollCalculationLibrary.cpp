#include "payrollCalculationLibrary.h"

#include <span>

#include "kelObjectRegistry.h"
#include "payrollPersonnelLibrary.h"
#include "payrollReadersLibrary.h"
#include "payrollWageLibrary.h"

namespace {

int initCount = 0;

std::span<const rtl::ClassInfo* const> Classes()
{
    return {};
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
