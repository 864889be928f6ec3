/*
 * Counted start-up and shut-down of the Lisp run time. Only the outermost Initialize and Finalize
 * pair acts.
 */
#include "payrollLispLibrary.h"

#include "LispBuiltins.h"
#include "LispScanner.h"
#include "LispSelection.h"
#include "payrollServicesLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollLispInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    RegisterCoreKeywords();
    RegisterDbKeywords();
    RegisterVarDefKeywords();
    CreateLispScanners();
    RegisterSelectionForms();
    LispNumberTolerance() = 0.001;
    ResetLispRuntime();
}

void payrollLispFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    // Teardown runs in the reverse order of set-up. The services library comes last because
    // Initialize brought it up first.
    ResetLispRuntime();
    SelectionForms().Clear();
    FreeLispScanners();
    LispKeywords().Clear();
    payrollServicesFinalize();
}
