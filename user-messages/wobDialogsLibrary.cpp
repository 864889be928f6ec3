#include "wobDialogsLibrary.h"

#include "GuiLibrary.h"
#include "kelI18nLibrary.h"

namespace {
int initCount = 0;
}

void wobDialogsInitialize()
{
    if (initCount++ > 0)
        return;
    kelI18nInitialize();
    rtlGuiInitialize();
}

void wobDialogsFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtlGuiFinalize();
    kelI18nFinalize();
}
