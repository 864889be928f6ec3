// Start-up and shut-down of the payroll library's expression language.
// Initialize registers TkelExpression and TkelExpressionTree with the
// serialisation class registry (so stored trees read back as these classes) and
// sets the message precision to 2; Finalize unregisters them and frees the
// shared parser and scanner. Idempotent; the libraries below are initialised
// first.
#pragma once

void payrollExpressionsInitialize();
void payrollExpressionsFinalize();
