// Start-up and shut-down of the payroll GUI kit. Idempotent; initialises the
// payroll services first and registers the built-in grid styles and the kit's
// form classes.
#pragma once

void payrollGuiInitialize();
void payrollGuiFinalize();
