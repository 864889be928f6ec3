/*
 * Reference-counted start-up and shut-down. The first kelLogInitialize brings up the set and
 * date-time libraries and then creates the timing log. Only the matching last kelLogFinalize frees
 * it and shuts those libraries down in reverse order.
 */
#include "kelLogLibrary.h"

#include "kelDateTimeLibrary.h"
#include "kelLog.h"
#include "kelSetLibrary.h"

namespace {
int initCount = 0;
TLogClass* timingLog = nullptr;
}  // namespace

TLogClass* LogClass()
{
    return timingLog;
}

void kelLogInitialize()
{
    if (initCount++ > 0)
        return;
    kelSetInitialize();
    kelDateTimeInitialize();
    timingLog = rtl::New<TLogClass>();
}

void kelLogFinalize()
{
    // A finalize with no initialize outstanding does nothing, so the count never goes below zero.
    if (initCount == 0 || --initCount > 0)
        return;
    rtl::FreeAndNil(timingLog);
    kelDateTimeFinalize();
    kelSetFinalize();
}
