#include "payrollServicesLibrary.h"

#include "UniKv.h"
#include "rtlDbLibrary.h"

namespace {

int initCount = 0;

const rtl::ClassInfo* const* Classes()
{
    static const rtl::ClassInfo* const classes[] = {
        &TUniKvConnection::StaticClass(),
        &TUniKvQuery::StaticClass(),
        &TUniKvTable::StaticClass(),
        nullptr,
    };
    return classes;
}

}  // namespace

void payrollServicesInitialize()
{
    if (initCount++ > 0)
        return;
    rtlDbInitialize();
    for (auto* cls = Classes(); *cls; ++cls)
        rtl::RegisterClass(**cls);
    CreateKvRegistries();
}

void payrollServicesFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    FreeKvRegistries();
    for (auto* cls = Classes(); *cls; ++cls)
        rtl::UnRegisterClass(**cls);
    rtlDbFinalize();
}
