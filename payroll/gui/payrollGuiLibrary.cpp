#include "payrollGuiLibrary.h"

#include "payrollServicesLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollGuiInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
}

void payrollGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    payrollServicesFinalize();
}
