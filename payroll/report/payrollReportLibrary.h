// Start-up and shut-down of the payroll library's report part: registers the
// report data modules by class name. Idempotent; initialises the services and
// the report engine first.
#pragma once

void payrollReportInitialize();
void payrollReportFinalize();
