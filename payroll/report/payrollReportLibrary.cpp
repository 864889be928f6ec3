/*
 * Starts and stops the report part of the payroll library under a nesting count. The first
 * initialize starts the services, Lisp, persistence, report-engine and calculation parts in that
 * order, then registers the report data modules and the memory-table component. The matching last
 * finalize undoes every step in reverse order.
 */
#include "payrollReportLibrary.h"

#include "DMKVReport.h"
#include "DMKVDesignReport.h"
#include "DMKVDesignSchedulingReport.h"
#include "DM_Reporting.h"
#include "ReportLibrary.h"
#include "ReportOverview.h"
#include "dm_WageReports.h"
#include "frx_kvBDEComponents.h"
#include "payrollCalculationLibrary.h"
#include "payrollLispLibrary.h"
#include "payrollPersistenceLibrary.h"
#include "payrollServicesLibrary.h"

namespace {

// How many initialize calls are not yet matched by a finalize.
int initCount = 0;

}  // namespace

void payrollReportInitialize()
{
    // Only the first of nested calls does the work.
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    payrollLispInitialize();
    payrollPersistenceInitialize();
    rtlReportInitialize();
    payrollCalculationInitialize();
    rtl::RegisterClass(TDMKVReport::StaticClass());
    rtl::RegisterClass(TDMReporting::StaticClass());
    rtl::RegisterClass(TdmWageReports::StaticClass());
    rtl::RegisterClass(TReportOverview::StaticClass());
    rtl::RegisterClass(TDMKVDesignReport::StaticClass());
    rtl::RegisterClass(TDMKVDesignSchedulingReport::StaticClass());
    rtl::RegisterClass(TfrxBDEkbmMemTable::StaticClass());
    RegisterKvBDEComponents();
}

void payrollReportFinalize()
{
    // A finalize without an initialize does nothing; only the call that brings the count back to
    // zero tears down, in the reverse of start-up order.
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterKvBDEComponents();
    rtl::UnRegisterClass(TfrxBDEkbmMemTable::StaticClass());
    rtl::UnRegisterClass(TDMKVDesignSchedulingReport::StaticClass());
    rtl::UnRegisterClass(TDMKVDesignReport::StaticClass());
    rtl::UnRegisterClass(TReportOverview::StaticClass());
    rtl::UnRegisterClass(TdmWageReports::StaticClass());
    rtl::UnRegisterClass(TDMReporting::StaticClass());
    rtl::UnRegisterClass(TDMKVReport::StaticClass());
    payrollCalculationFinalize();
    rtlReportFinalize();
    payrollPersistenceFinalize();
    payrollLispFinalize();
    payrollServicesFinalize();
}
