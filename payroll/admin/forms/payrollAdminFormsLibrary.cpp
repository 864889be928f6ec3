#include "payrollAdminFormsLibrary.h"

#include "AdminForms.h"
#include "payrollGuiLibrary.h"
#include "payrollReportLibrary.h"

namespace {
int initCount = 0;
}

void payrollAdminFormsInitialize()
{
    if (initCount++ > 0)
        return;
    payrollGuiInitialize();
    payrollReportInitialize();
    RegisterAdminForms();
}

void payrollAdminFormsFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterAdminForms();
    payrollReportFinalize();
    payrollGuiFinalize();
}
