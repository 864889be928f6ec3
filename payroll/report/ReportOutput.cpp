/*
 * Routes each prepared report to one of two process-wide callbacks, held in function-local
 * statics: the hook when installed, else the program's windows, else EReportError before anything
 * is shown.
 */
#include "ReportOutput.h"

#include "Report.h"

#include <utility>

namespace {
TReportOutputHook& Hook()
{
    static TReportOutputHook hook;
    return hook;
}

TReportOutputWindows& Windows()
{
    static TReportOutputWindows windows;
    return windows;
}
}  // namespace

TReportOutputHook SetReportOutputHook(TReportOutputHook Hook_)
{
    // std::exchange returns the displaced callback, so a caller can reinstall it afterwards.
    return std::exchange(Hook(), std::move(Hook_));
}

TReportOutputWindows SetReportOutputWindows(TReportOutputWindows Windows_)
{
    return std::exchange(Windows(), std::move(Windows_));
}

void OutputPreparedReport(report::TReport& Report, TReportOutputKind Kind, const TPrinterSetup& PrinterSetup)
{
    if (Hook()) {
        Hook()(Report, Kind);
        return;
    }
    if (!Windows())
        throw report::EReportError(Kind == TReportOutputKind::Print ? "Printing a report needs the program's windows"
                                                                    : "A report preview needs the program's windows");
    Windows()(Report, Kind, PrinterSetup);
}
