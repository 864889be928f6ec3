// Start-up and shut-down of the report forms: registers the report overview
// form by class name and installs the windows that the report core reaches
// through its seams (the selection form, the design report's properties
// dialog, the preview window and the printer). Idempotent; initialises the
// report core, the GUI kit, the report engine's widgets and the Lisp forms
// first.
#pragma once

void payrollReportFormsInitialize();
void payrollReportFormsFinalize();
