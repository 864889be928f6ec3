// Where a prepared report goes: a preview window (modeless or modal) or the
// printer. Every report form and print module of the payroll library sends
// its pages through OutputPreparedReport, so a test (or a program without
// windows) can take them with SetReportOutputHook.
//
// The preview window and the printer are the program's windows: the report
// forms install them (SetReportOutputWindows) when they start, so that the
// report core links no widget code.
#pragma once

#include <functional>

class QPrinter;
namespace report {
class TReport;
}

enum class TReportOutputKind { Preview, ModalPreview, Print };

using TReportOutputHook = std::function<void(report::TReport& Report, TReportOutputKind Kind)>;
// Installs Hook (empty: the default output) and answers the previous one.
TReportOutputHook SetReportOutputHook(TReportOutputHook Hook);

using TPrinterSetup = std::function<void(QPrinter& Printer)>;
using TReportOutputWindows =
    std::function<void(report::TReport& Report, TReportOutputKind Kind, const TPrinterSetup& PrinterSetup)>;
// Installs the program's preview and printer output (empty: none) and answers
// the previous one.
TReportOutputWindows SetReportOutputWindows(TReportOutputWindows Windows);

// Shows or prints Report's prepared pages: through the hook when one is set,
// otherwise through the program's windows; printing uses the system's default
// printer after PrinterSetup (when given) has set it up. Without the
// program's windows it raises EReportError.
void OutputPreparedReport(report::TReport& Report, TReportOutputKind Kind, const TPrinterSetup& PrinterSetup = {});
