// Start-up and shut-down of the wage engine part of the payroll library.
// Idempotent; initialises the payroll services first.
#pragma once

void payrollEngineInitialize();
void payrollEngineFinalize();
