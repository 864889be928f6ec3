#include "kelSetLibrary.h"

#include "RtlLibrary.h"

namespace {
int initCount = 0;
}

void kelSetInitialize()
{
    if (initCount++ > 0)
        return;
    rtlInitialize();
}

void kelSetFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtlFinalize();
}
