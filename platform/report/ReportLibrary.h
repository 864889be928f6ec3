// Start-up and shut-down of the report engine (rtlReport). Idempotent, like
// every library's pair; registers the report component for creation by class
// name.
#pragma once

void rtlReportInitialize();
void rtlReportFinalize();
