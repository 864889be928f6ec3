/*
 * Registers the four base runtime classes on the first rtlInitialize, and unregisters them in
 * reverse order when the matching rtlFinalize brings the shared count back to zero.
 */
#include "RtlLibrary.h"

#include "Component.h"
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
    rtl::RegisterClass(rtl::TPersistent::StaticClass());
    rtl::RegisterClass(rtl::TComponent::StaticClass());
}

void rtlFinalize()
{
    // A finalize with no initialize left to match is ignored.
    if (initCount == 0 || --initCount > 0)
        return;
    rtl::UnRegisterClass(rtl::TComponent::StaticClass());
    rtl::UnRegisterClass(rtl::TPersistent::StaticClass());
    rtl::UnRegisterClass(rtl::TInterfacedObject::StaticClass());
    rtl::UnRegisterClass(rtl::TObject::StaticClass());
}
