// Start-up and shut-down of the wage part of the payroll library (wage
// calculation definitions, the predecessor journal, wage periods, tax years
// and tax periods): registers its persistent classes with the serialisation
// class registry. Idempotent; initialises the wage engine and persistence
// parts first.
#pragma once

void payrollWageInitialize();
void payrollWageFinalize();
