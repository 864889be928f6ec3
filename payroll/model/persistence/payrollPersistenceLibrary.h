#pragma once

// Initialises what the payroll model's persistence needs (the payroll
// services and the libraries below them). Idempotent; Finalize undoes it.
void payrollPersistenceInitialize();
void payrollPersistenceFinalize();
