#include "RtlLibrary.h"

#include "Interfaces.h"
#include "Object.h"

namespace {
int initCount = 0;
}

void rtlInitialize()
{
    if (initCount++ > 0)
        return;
    rtl::RegisterClass(rtl::TObject::StaticClass());
    rtl::RegisterClass(rtl::TInterfacedObject::StaticClass());
}

void rtlFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    rtl::UnRegisterClass(rtl::TInterfacedObject::StaticClass());
    rtl::UnRegisterClass(rtl::TObject::StaticClass());
}
