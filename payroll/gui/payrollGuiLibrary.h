// Start-up and shut-down of the payroll GUI kit. Initialize registers the
// kit's classes for creation by name; Finalize takes them out again.
// Idempotent; the libraries below are initialised first.
#pragma once

void payrollGuiInitialize();
void payrollGuiFinalize();
