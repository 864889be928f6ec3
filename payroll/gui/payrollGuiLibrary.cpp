#include "payrollGuiLibrary.h"

#include "payrollServicesLibrary.h"
#include "un_dxdbgridstyle.h"
#include "un_wobCheckWizardPages.h"

namespace {

int initCount = 0;

}  // namespace

void payrollGuiInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    RegisterDefaultGridStyles();
    RegisterWizardClasses();
}

void payrollGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterWizardClasses();
    FreeGridStyles();
    payrollServicesFinalize();
}
