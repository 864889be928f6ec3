// The report engine's widget library (printing, the preview widget) over the
// report engine. Idempotent.
#pragma once

void rtlReportGuiInitialize();
void rtlReportGuiFinalize();
