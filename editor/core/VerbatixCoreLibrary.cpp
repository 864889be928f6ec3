#include "VerbatixCoreLibrary.h"

#include "wobDialogsLibrary.h"

namespace {
int initCount = 0;
}

void verbatixCoreInitialize()
{
    if (initCount++ > 0)
        return;
    wobDialogsInitialize();
}

void verbatixCoreFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    wobDialogsFinalize();
}
