/*
 * Counts nesting: only the first initialize and the last matching finalize reach the component
 * library; surplus finalizes are ignored.
 */
#include "kelI18nDevExpressLibrary.h"

#include "kelI18nCompLibrary.h"

namespace {
int initCount = 0;
}

void kelI18nDevExpressInitialize()
{
    if (initCount++ > 0)
        return;
    kelI18nCompInitialize();
}

void kelI18nDevExpressFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    kelI18nCompFinalize();
}
