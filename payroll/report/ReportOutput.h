// Where a prepared report goes: a preview window (modeless or modal) or the
// printer. Every report form and print module of the payroll library sends
// its pages through OutputPreparedReport, so a test (or a program without
// windows) can take them with SetReportOutputHook.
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

// Shows or prints Report's prepared pages. A preview needs the program's
// windows (EReportError otherwise); printing uses the system's default printer
// after PrinterSetup (when given) has set it up.
void OutputPreparedReport(report::TReport& Report, TReportOutputKind Kind,
                          const std::function<void(QPrinter& Printer)>& PrinterSetup = {});
