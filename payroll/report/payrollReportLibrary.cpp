#include "payrollReportLibrary.h"

#include "DMKVReport.h"
#include "DMKVDesignReport.h"
#include "DMKVDesignSchedulingReport.h"
#include "ReportLibrary.h"
#include "frx_kvBDEComponents.h"
#include "payrollPersistenceLibrary.h"
#include "payrollServicesLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollReportInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    payrollPersistenceInitialize();
    rtlReportInitialize();
    rtl::RegisterClass(TDMKVReport::StaticClass());
    rtl::RegisterClass(TDMKVDesignReport::StaticClass());
    rtl::RegisterClass(TDMKVDesignSchedulingReport::StaticClass());
    rtl::RegisterClass(TfrxBDEkbmMemTable::StaticClass());
    RegisterKvBDEComponents();
}

void payrollReportFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterKvBDEComponents();
    rtl::UnRegisterClass(TfrxBDEkbmMemTable::StaticClass());
    rtl::UnRegisterClass(TDMKVDesignSchedulingReport::StaticClass());
    rtl::UnRegisterClass(TDMKVDesignReport::StaticClass());
    rtl::UnRegisterClass(TDMKVReport::StaticClass());
    rtlReportFinalize();
    payrollPersistenceFinalize();
    payrollServicesFinalize();
}
