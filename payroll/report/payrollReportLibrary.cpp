#include "payrollReportLibrary.h"

#include "DMKVReport.h"
#include "DMKVDesignReport.h"
#include "DMKVDesignSchedulingReport.h"
#include "DM_Reporting.h"
#include "Frm_KvOverzichten.h"
#include "ReportLibrary.h"
#include "ReportOverview.h"
#include "frx_kvBDEComponents.h"
#include "payrollGuiLibrary.h"
#include "payrollLispLibrary.h"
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
    payrollGuiInitialize();
    payrollLispInitialize();
    rtlReportInitialize();
    rtl::RegisterClass(TDMKVReport::StaticClass());
    rtl::RegisterClass(TDMKVDesignReport::StaticClass());
    rtl::RegisterClass(TDMKVDesignSchedulingReport::StaticClass());
    rtl::RegisterClass(TDMReporting::StaticClass());
    rtl::RegisterClass(TReportOverview::StaticClass());
    RegisterFormClass("TFrmKvOverzichten", [](QWidget* Owner) { return CreateForm<TFrmKvOverzichten>(Owner); });
    rtl::RegisterClass(TfrxBDEkbmMemTable::StaticClass());
    RegisterKvBDEComponents();
}

void payrollReportFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterFormClass("TFrmKvOverzichten");
    rtl::UnRegisterClass(TReportOverview::StaticClass());
    UnregisterKvBDEComponents();
    rtl::UnRegisterClass(TfrxBDEkbmMemTable::StaticClass());
    rtl::UnRegisterClass(TDMReporting::StaticClass());
    rtl::UnRegisterClass(TDMKVDesignSchedulingReport::StaticClass());
    rtl::UnRegisterClass(TDMKVDesignReport::StaticClass());
    rtl::UnRegisterClass(TDMKVReport::StaticClass());
    rtlReportFinalize();
    payrollLispFinalize();
    payrollGuiFinalize();
    payrollPersistenceFinalize();
    payrollServicesFinalize();
}
