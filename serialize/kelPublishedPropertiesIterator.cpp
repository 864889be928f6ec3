/*
 * Hands out an instance's class properties by position, from the list in the class's type
 * information; a class without that information raises ENoRTTI at construction.
 */
#include "kelPublishedPropertiesIterator.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(ENoRTTI, rtl::Exception)
RTL_IMPLEMENT_CLASS(TkelPublishedPropertiesIterator, rtl::TObject)

namespace {

const rtl::ClassInfo& ClassWithTypeInfo(rtl::TObject* instance)
{
    const rtl::ClassInfo& cls = instance->ClassType();
    if (!cls.HasTypeInfo())
        throw ENoRTTI("No runtime type information for class '" + cls.Name() + "'.");
    return cls;
}

}  // namespace

TkelPublishedPropertiesIterator::TkelPublishedPropertiesIterator(rtl::TObject* Instance)
    : FInstance(Instance), FPropList(&ClassWithTypeInfo(Instance).Properties()),
      FCount(static_cast<int32_t>(FPropList->size()))
{
}

const rtl::PropInfo* TkelPublishedPropertiesIterator::Next()
{
    // Past the end it answers nil without moving the position.
    if (FPosition >= FCount)
        return nullptr;
    return (*FPropList)[FPosition++];
}
