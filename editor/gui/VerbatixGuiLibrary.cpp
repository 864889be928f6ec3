/*
 * Counts nested initialise calls so that the core and the Qt translation adapters start on the
 * first one and stop, in reverse order, on the matching last finalise; a finalise at zero does
 * nothing.
 */
#include "VerbatixGuiLibrary.h"

#include "VerbatixCoreLibrary.h"
#include "kelI18nDevExpressLibrary.h"

namespace {
int initCount = 0;
}

void verbatixGuiInitialize()
{
    if (initCount++ > 0)
        return;
    verbatixCoreInitialize();
    kelI18nDevExpressInitialize();
}

void verbatixGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    kelI18nDevExpressFinalize();
    verbatixCoreFinalize();
}
