// Start-up and shut-down of the payroll library's own forms: installs the
// shared data-loading window (Frm_LoadData) as the window that the wage
// reports and the design report's progress functions open
// (TdmWageReports::LoadDataWindow) and as the update run's progress window
// (KvWindows().ShowProgress), and the report forms. Idempotent.
#pragma once

void payrollLibraryFormsInitialize();
void payrollLibraryFormsFinalize();
