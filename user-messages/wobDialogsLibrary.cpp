/*
 * Counts nested start-ups so only the first Initialize and the last matching Finalize reach the
 * component library.
 */
#include "wobDialogsLibrary.h"

#include "kelI18nCompLibrary.h"

namespace {
int initCount = 0;
}

void wobDialogsInitialize()
{
    if (initCount++ > 0)
        return;
    kelI18nCompInitialize();
}

void wobDialogsFinalize()
{
    // A Finalize with no Initialize to match does nothing and leaves the count at zero.
    if (initCount == 0 || --initCount > 0)
        return;
    kelI18nCompFinalize();
}
