/*
 * Counts nested Initialize calls so that only the first does the work, and only the Finalize that
 * matches it undoes it, in the reverse order: the classes are unregistered and the shared parser
 * and scanner freed before the libraries below are finalised.
 */
#include "payrollExpressionsLibrary.h"

#include "kelExpression.h"
#include "kelExpressionMessages.h"
#include "kelExpressionParser.h"
#include "kelExpressionScanner.h"
#include "kelObjectRegistry.h"
#include "kelSerializeLibrary.h"
#include "rtlDbLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollExpressionsInitialize()
{
    if (initCount++ > 0)
        return;
    kelSerializeInitialize();
    rtlDbInitialize();
    SetExpressionPrecision(2);
    GetClassRegistry()->RegisterClass(TkelExpression::StaticClass());
    GetClassRegistry()->RegisterClass(TkelExpressionTree::StaticClass());
}

void payrollExpressionsFinalize()
{
    // A Finalize with no Initialize before it leaves the count at 0 and does nothing.
    if (initCount == 0 || --initCount > 0)
        return;
    GetClassRegistry()->UnregisterClass(TkelExpression::StaticClass());
    GetClassRegistry()->UnregisterClass(TkelExpressionTree::StaticClass());
    FreeExpressionParser();
    FreeExpressionScanner();
    rtlDbFinalize();
    kelSerializeFinalize();
}
