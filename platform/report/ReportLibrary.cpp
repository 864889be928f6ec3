/*
 * Counts nested start-ups: the first initialize brings up the database and log libraries and
 * registers the report class, and the matching last finalize undoes this in reverse.
 */
#include "ReportLibrary.h"

#include "Report.h"
#include "kelLogLibrary.h"
#include "rtlDbLibrary.h"

namespace {
int initCount = 0;
}

void rtlReportInitialize()
{
    if (initCount++ > 0)
        return;
    rtlDbInitialize();
    kelLogInitialize();
    rtl::RegisterClass(report::TReport::StaticClass());
}

void rtlReportFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtl::UnRegisterClass(report::TReport::StaticClass());
    kelLogFinalize();
    rtlDbFinalize();
}
