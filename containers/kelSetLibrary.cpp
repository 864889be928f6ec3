/*
 * Calls nest by count: the first initialize starts the runtime and makes the log, the last
 * matching finalize frees both, and surplus finalizes do nothing.
 */
#include "kelSetLibrary.h"

#include "RtlLibrary.h"
#include "kelSets.h"

namespace {
int initCount = 0;
TSetLog* setLog = nullptr;
}  // namespace

TSetLog* SetsTimingLog()
{
    return setLog;
}

void kelSetInitialize()
{
    if (initCount++ > 0)
        return;
    rtlInitialize();
    setLog = rtl::New<TSetLog>();
}

void kelSetFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtl::FreeAndNil(setLog);
    rtlFinalize();
}
