#include "payrollPersonnelLibrary.h"

#include "kelObjectRegistry.h"
#include "payrollEngineLibrary.h"
#include "payrollPersistenceLibrary.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_IncomeTax.h"
#include "un_IncomeTaxTemplate.h"

namespace {

int initCount = 0;

const rtl::ClassInfo* const* Classes()
{
    static const rtl::ClassInfo* const classes[] = {
        &TIncomeTax::StaticClass(),
        &TIncomeTaxTemplate::StaticClass(),
        &TEmployeeIncomeTaxTemplate::StaticClass(),
        nullptr,
    };
    return classes;
}

}  // namespace

void payrollPersonnelInitialize()
{
    if (initCount++ > 0)
        return;
    payrollEngineInitialize();
    payrollPersistenceInitialize();
    for (auto* cls = Classes(); *cls; ++cls)
        GetClassRegistry()->RegisterClass(**cls);
}

void payrollPersonnelFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    for (auto* cls = Classes(); *cls; ++cls)
        GetClassRegistry()->UnregisterClass(**cls);
    payrollPersistenceFinalize();
    payrollEngineFinalize();
}
