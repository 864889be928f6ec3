/*
 * Reference-counted start-up and shut-down of the report forms. Only the first Initialize call
 * does any work, and only the Finalize that brings the count back to zero undoes it. Finalize runs
 * Initialize's steps in reverse order, clearing the report window hooks before the form class and
 * the libraries under it are finalised.
 */
#include "payrollReportFormsLibrary.h"

#include "DesignReportProperties.h"
#include "Frm_KvOverzichten.h"
#include "QrpKvBase.h"
#include "ReportPreview.h"
#include "ReportWindows.h"
#include "ReportGuiLibrary.h"
#include "payrollGuiLibrary.h"
#include "payrollLispFormsLibrary.h"
#include "payrollReportLibrary.h"

namespace {
int initCount = 0;
}

void payrollReportFormsInitialize()
{
    if (initCount++ > 0)
        return;
    payrollGuiInitialize();
    rtlReportGuiInitialize();
    payrollLispFormsInitialize();
    payrollReportInitialize();
    RegisterFormClass("TFrmKvOverzichten", [](QWidget* Owner) { return CreateForm<TFrmKvOverzichten>(Owner); });
    ReportWindows().Selection = ExecuteSelection;
    ReportWindows().DesignReportProperties = RunDesignReportProperties;
    SetReportOutputWindows(ShowOrPrintPreparedReport);
}

void payrollReportFormsFinalize()
{
    // A Finalize without a matching Initialize finds a zero count and returns, so the count never
    // goes below zero.
    if (initCount == 0 || --initCount > 0)
        return;
    SetReportOutputWindows({});
    ReportWindows() = {};
    UnregisterFormClass("TFrmKvOverzichten");
    payrollReportFinalize();
    payrollLispFormsFinalize();
    rtlReportGuiFinalize();
    payrollGuiFinalize();
}
