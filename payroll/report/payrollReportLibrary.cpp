#include "payrollReportLibrary.h"

#include "DMKVReport.h"
#include "DMKVStoredReport.h"
#include "ReportLibrary.h"
#include "payrollServicesLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollReportInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    rtlReportInitialize();
    rtl::RegisterClass(TDMKVReport::StaticClass());
    rtl::RegisterClass(TDMKVStoredReport::StaticClass());
}

void payrollReportFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtl::UnRegisterClass(TDMKVStoredReport::StaticClass());
    rtl::UnRegisterClass(TDMKVReport::StaticClass());
    rtlReportFinalize();
    payrollServicesFinalize();
}
