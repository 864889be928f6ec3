/*
 * Counts start-ups: the first initialise starts the dialog, then the database library; the last
 * finalise stops them in reverse; surplus finalises do nothing.
 */
#include "VerbatixCoreLibrary.h"

#include "rtlDbLibrary.h"
#include "wobDialogsLibrary.h"

namespace {
int initCount = 0;
}

void verbatixCoreInitialize()
{
    if (initCount++ > 0)
        return;
    wobDialogsInitialize();
    rtlDbInitialize();
}

void verbatixCoreFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtlDbFinalize();
    wobDialogsFinalize();
}
