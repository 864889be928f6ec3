/*
 * Counts nested initializations: only the first starts the report engine, and only the matching
 * last finalize stops it.
 */
#include "ReportGuiLibrary.h"

#include "ReportLibrary.h"

namespace {
int initCount = 0;
}

void rtlReportGuiInitialize()
{
    if (initCount++ > 0)
        return;
    rtlReportInitialize();
}

void rtlReportGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtlReportFinalize();
}
