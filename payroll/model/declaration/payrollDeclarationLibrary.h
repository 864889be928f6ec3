// Start-up and shut-down of the wage declaration part of the payroll library
// (the declaration's simple and complex types, its document class, its
// output tree and the stored mapping): makes the formatter of the
// declaration's dates and registers the persistent classes with the
// serialisation class registry. Idempotent; initialises the persistence and
// wage parts first.
#pragma once

void payrollDeclarationInitialize();
void payrollDeclarationFinalize();
