/*
 * Counts nested calls: only the first initialize starts the runtime and registers the strings, and
 * only the matching last finalize undoes both.
 */
#include "GuiLibrary.h"

#include "ResourceStrings.h"
#include "RtlLibrary.h"

namespace {
int initCount = 0;
}

void rtlGuiInitialize()
{
    if (initCount++ > 0)
        return;
    rtlInitialize();
    gui::RegisterPackResourceStrings();
}

void rtlGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    gui::ClearResourceStrings();
    rtlFinalize();
}
