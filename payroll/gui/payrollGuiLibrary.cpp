#include "payrollGuiLibrary.h"

#include "payrollServicesLibrary.h"
#include "un_wobCheckWizardPages.h"

namespace {

int initCount = 0;

}  // namespace

void payrollGuiInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    RegisterWizardClasses();
}

void payrollGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterWizardClasses();
    payrollServicesFinalize();
}
