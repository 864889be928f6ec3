// Start-up and shut-down of the payroll library's services part. Idempotent;
// initialises the data layer first.
#pragma once

void payrollServicesInitialize();
void payrollServicesFinalize();
