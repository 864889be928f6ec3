#include "payrollReportLibrary.h"

#include "DMKVReport.h"
#include "DMKVStoredReport.h"
#include "DM_Reporting.h"
#include "ReportLibrary.h"
#include "payrollGuiLibrary.h"
#include "payrollLispLibrary.h"
#include "payrollServicesLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollReportInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    payrollGuiInitialize();
    payrollLispInitialize();
    rtlReportInitialize();
    rtl::RegisterClass(TDMKVReport::StaticClass());
    rtl::RegisterClass(TDMKVStoredReport::StaticClass());
    rtl::RegisterClass(TDMReporting::StaticClass());
}

void payrollReportFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtl::UnRegisterClass(TDMReporting::StaticClass());
    rtl::UnRegisterClass(TDMKVStoredReport::StaticClass());
    rtl::UnRegisterClass(TDMKVReport::StaticClass());
    rtlReportFinalize();
    payrollLispFinalize();
    payrollGuiFinalize();
    payrollServicesFinalize();
}
