#include "payrollGuiLibrary.h"

#include "payrollServicesLibrary.h"
#include "un_dxdbgridstyle.h"

namespace {

int initCount = 0;

}  // namespace

void payrollGuiInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    RegisterDefaultGridStyles();
}

void payrollGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    FreeGridStyles();
    payrollServicesFinalize();
}
