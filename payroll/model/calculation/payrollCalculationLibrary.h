// Start-up and shut-down of the calculation part of the payroll library (the
// wage engine's model: hours, allowances, leave, the employee's period
// records): registers its persistent classes with the serialisation class
// registry. Idempotent; initialises the personnel, wage and readers parts first.
#pragma once

void payrollCalculationInitialize();
void payrollCalculationFinalize();
