/*
 * Counts nested initialise and finalise calls, so that only the first initialise and the matching
 * last finalise start or stop the serialise and services libraries.
 */
#include "payrollPersistenceLibrary.h"

#include "kelSerializeLibrary.h"
#include "payrollServicesLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollPersistenceInitialize()
{
    if (initCount++ > 0)
        return;
    kelSerializeInitialize();
    payrollServicesInitialize();
}

void payrollPersistenceFinalize()
{
    // An unmatched finalise leaves the count at zero; libraries stop in reverse order of starting.
    if (initCount == 0 || --initCount > 0)
        return;
    payrollServicesFinalize();
    kelSerializeFinalize();
}
