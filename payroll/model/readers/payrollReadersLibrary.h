// Start-up and shut-down of the SQL data readers part of the payroll library.
// Idempotent; initialises the persistence and personnel parts first, and
// forgets the kept employer country code when it unloads.
#pragma once

void payrollReadersInitialize();
void payrollReadersFinalize();
