// The program's preview window and printer for prepared report pages, which
// the report forms install as the report core's output (SetReportOutputWindows).
#pragma once

#include "ReportOutput.h"

// Preview: a window of its own (modeless, freed when closed) or a modal
// dialog; both need a QApplication (EReportError otherwise). Print: the
// system's default printer after PrinterSetup.
void ShowOrPrintPreparedReport(report::TReport& Report, TReportOutputKind Kind, const TPrinterSetup& PrinterSetup);
