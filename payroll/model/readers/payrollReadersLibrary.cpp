#include "payrollReadersLibrary.h"

#include "payrollPersistenceLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollReadersInitialize()
{
    if (initCount++ > 0)
        return;
    payrollPersistenceInitialize();
}

void payrollReadersFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    payrollPersistenceFinalize();
}
