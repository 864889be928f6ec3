/*
 * Keeps TInterfacedObject's reference count: the _Release that reaches zero destroys the object,
 * and BeforeDestruction refuses while references remain; ObjectAddRef and ObjectRelease skip
 * objects without IInterface.
 */
#include "Interfaces.h"

#include "ClassBuilder.h"
#include "Exceptions.h"

namespace rtl {

RTL_IMPLEMENT_CLASS(TInterfacedObject, TObject)

int32_t TInterfacedObject::_AddRef()
{
    return ++FRefCount;
}

int32_t TInterfacedObject::_Release()
{
    // The count is copied first because after Destroy the object, and FRefCount with it, is gone.
    int32_t count = --FRefCount;
    if (count == 0)
        Destroy(this);
    return count;
}

void TInterfacedObject::AfterConstruction()
{
    // Release the construction reference without destroying the object.
    --FRefCount;
}

void TInterfacedObject::BeforeDestruction()
{
    if (FRefCount != 0)
        throw EInvalidPointer("Invalid pointer operation");
}

void ObjectAddRef(TObject* obj)
{
    if (IInterface* intf = Query<IInterface>(obj))
        intf->_AddRef();
}

void ObjectRelease(TObject* obj)
{
    if (IInterface* intf = Query<IInterface>(obj))
        intf->_Release();
}

}  // namespace rtl
