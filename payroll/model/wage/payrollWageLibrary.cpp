/*
 * Registers the five wage classes from Classes() with the class registry after starting the engine
 * and persistence libraries. On the last finalize it unregisters them and stops those libraries in
 * reverse order. initCount lets calls nest, so only the outermost pair does the work.
 */
#include "payrollWageLibrary.h"

#include "kelObjectRegistry.h"
#include "payrollEngineLibrary.h"
#include "payrollPersistenceLibrary.h"
#include "un_WageCalculation.h"
#include "un_WagePeriod.h"

namespace {

int initCount = 0;

std::span<const rtl::ClassInfo* const> Classes()
{
    static const rtl::ClassInfo* const classes[] = {
        &TWageCalculation::StaticClass(),
        &TStoredWageCalculation::StaticClass(),
        &TWagePeriod::StaticClass(),
        &TTaxPeriod::StaticClass(),
        &TTaxYear::StaticClass(),
    };
    return classes;
}

}  // namespace

void payrollWageInitialize()
{
    if (initCount++ > 0)
        return;
    payrollEngineInitialize();
    payrollPersistenceInitialize();
    GetClassRegistry()->RegisterClasses(Classes());
}

void payrollWageFinalize()
{
    // A finalize with the count already at 0 returns without touching it, so an extra call cannot
    // push the count below zero or unregister twice.
    if (initCount == 0 || --initCount > 0)
        return;
    GetClassRegistry()->UnregisterClasses(Classes());
    payrollPersistenceFinalize();
    payrollEngineFinalize();
}
