// Start-up and shut-down of the administration's edit forms (Qt): registers
// TFrmUsers, TFrm_Documents, TFrmActivities and TFrmAfdeling by class name.
// Idempotent; initialises the GUI kit and the report part first.
#pragma once

void payrollAdminFormsInitialize();
void payrollAdminFormsFinalize();
