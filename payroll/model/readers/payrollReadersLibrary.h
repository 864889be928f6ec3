// Start-up and shut-down of the SQL data readers part of the payroll library.
// Idempotent; initialises the persistence part first.
#pragma once

void payrollReadersInitialize();
void payrollReadersFinalize();
