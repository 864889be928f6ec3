#include "payrollReportLibrary.h"

#include "DMKVReport.h"
#include "DMKVStoredReport.h"
#include "ReportLibrary.h"
#include "frx_kvBDEComponents.h"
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
    rtl::RegisterClass(TfrxBDEkbmMemTable::StaticClass());
    RegisterKvBDEComponents();
}

void payrollReportFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterKvBDEComponents();
    rtl::UnRegisterClass(TfrxBDEkbmMemTable::StaticClass());
    rtl::UnRegisterClass(TDMKVStoredReport::StaticClass());
    rtl::UnRegisterClass(TDMKVReport::StaticClass());
    rtlReportFinalize();
    payrollServicesFinalize();
}
