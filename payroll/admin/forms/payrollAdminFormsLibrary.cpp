/*
 * Counts initialise calls so that only the first sets up the GUI kit, the report forms and the
 * registrations. Only the matching last finalise undoes them, in reverse order; a finalise at zero
 * does nothing.
 */
#include "payrollAdminFormsLibrary.h"

#include "AdminForms.h"
#include "payrollGuiLibrary.h"
#include "payrollReportFormsLibrary.h"

namespace {
int initCount = 0;
}

void payrollAdminFormsInitialize()
{
    if (initCount++ > 0)
        return;
    payrollGuiInitialize();
    payrollReportFormsInitialize();
    RegisterAdminForms();
}

void payrollAdminFormsFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterAdminForms();
    payrollReportFormsFinalize();
    payrollGuiFinalize();
}
