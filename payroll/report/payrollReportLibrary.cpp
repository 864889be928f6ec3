#include "payrollReportLibrary.h"

#include "DMKVReport.h"
#include "DMKVStoredReport.h"
#include "dm_WageReports.h"
#include "payrollCalculationLibrary.h"
#include "DM_Reporting.h"
#include "Frm_KvOverzichten.h"
#include "ReportLibrary.h"
#include "ReportOverview.h"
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
    payrollCalculationInitialize();
    rtl::RegisterClass(TDMKVReport::StaticClass());
    rtl::RegisterClass(TDMKVStoredReport::StaticClass());
    rtl::RegisterClass(TDMReporting::StaticClass());
    rtl::RegisterClass(TdmWageReports::StaticClass());
    rtl::RegisterClass(TReportOverview::StaticClass());
    RegisterFormClass("TFrmKvOverzichten", [](QWidget* Owner) { return CreateForm<TFrmKvOverzichten>(Owner); });
}

void payrollReportFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterFormClass("TFrmKvOverzichten");
    rtl::UnRegisterClass(TReportOverview::StaticClass());
    rtl::UnRegisterClass(TdmWageReports::StaticClass());
    rtl::UnRegisterClass(TDMReporting::StaticClass());
    rtl::UnRegisterClass(TDMKVStoredReport::StaticClass());
    rtl::UnRegisterClass(TDMKVReport::StaticClass());
    payrollCalculationFinalize();
    rtlReportFinalize();
    payrollLispFinalize();
    payrollGuiFinalize();
    payrollServicesFinalize();
}
