/*
 * Implements the stream header object and publishes its two properties by name through the class
 * builder, so serialisation code can read and write them generically. The header owns the version
 * object it points at: it frees that object on destruction, and also when a different one is set.
 */
#include "kelSerializationHeader.h"

#include "ClassBuilder.h"
#include "kelVersion.h"

RTL_IMPLEMENT_CLASS(TkelSerializationHeader, rtl::TObject,
    .Property("Version", &TkelSerializationHeader::GetVersion, &TkelSerializationHeader::SetVersion)
    .Property("ObjectReferencingOn", &TkelSerializationHeader::GetObjectReferencingOn,
              &TkelSerializationHeader::SetObjectReferencingOn))

TkelSerializationHeader::TkelSerializationHeader() : TkelSerializationHeader(0, 0, 0, 0, true) {}

TkelSerializationHeader::TkelSerializationHeader(int32_t Major, int32_t Minor, int32_t Release,
                                                 int32_t Deployment, bool ObjectReferencingOn)
    : FVersion(rtl::New<TkelVersion>(Major, Minor, Release, Deployment)), FObjectReferencingOn(ObjectReferencingOn)
{
}

TkelSerializationHeader::TkelSerializationHeader(rtl::BareTag) {}

TkelSerializationHeader::~TkelSerializationHeader()
{
    rtl::Free(FVersion);
}

void TkelSerializationHeader::SetVersion(TkelVersion* Value)
{
    // Setting the version already held must not free it, or FVersion would be left pointing at
    // freed memory.
    if (Value == FVersion)
        return;
    rtl::Free(FVersion);
    FVersion = Value;
}
