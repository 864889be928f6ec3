#include "payrollGuiLibrary.h"

#include "payrollServicesLibrary.h"
#include "ClassBuilder.h"
#include "frm_profiling.h"
#include "un_dxdbgridstyle.h"
#include "un_kelPreferences.h"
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
    rtl::RegisterClass(TkelPreferences::StaticClass());
    RegisterProfilingForm();
    RegisterWizardClasses();
}

void payrollGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterFormClass("Tfrmprofiling");
    UnregisterWizardClasses();
    FreeGridStyles();
    payrollServicesFinalize();
}
