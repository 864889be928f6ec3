/*
 * Counts nested start-ups: only the first Initialize and the Finalize matching it reach the
 * payroll services.
 */
#include "payrollEngineLibrary.h"

#include "payrollServicesLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollEngineInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
}

void payrollEngineFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    payrollServicesFinalize();
}
