/*
 * Counts nested initialize calls: the first starts the i18n library then the GUI library, and the
 * matching last finalize stops them in reverse order.
 */
#include "kelI18nCompLibrary.h"

#include "GuiLibrary.h"
#include "kelI18nLibrary.h"

namespace {
int initCount = 0;
}

void kelI18nCompInitialize()
{
    if (initCount++ > 0)
        return;
    kelI18nInitialize();
    rtlGuiInitialize();
}

void kelI18nCompFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtlGuiFinalize();
    kelI18nFinalize();
}
