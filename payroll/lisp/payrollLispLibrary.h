// Start-up and shut-down of the payroll rule language's run time. Initialize
// fills the keyword table (core, database and variable-definition keywords),
// makes both scanners, fills the selection registry, sets the number tolerance
// of SameAs to 0.001 and clears tracing, the stacks and the host's seams.
// Finalize empties the tables and frees the scanners. Idempotent; the libraries
// below are initialised first.
#pragma once

void payrollLispInitialize();
void payrollLispFinalize();
