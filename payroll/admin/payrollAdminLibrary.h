// Start-up and shut-down of the payroll library's administration part: the
// code-table data modules, the income-tax data module and the schedule table
// class, registered for creation by class name. Idempotent; initialises the
// services and the personnel model first.
#pragma once

void payrollAdminInitialize();
void payrollAdminFinalize();
