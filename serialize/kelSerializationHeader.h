// The first object of every uniform serialisation stream: the format version
// and whether the stream refers to objects met before by id.
#pragma once

#include "Object.h"

#include <cstdint>

class TkelVersion;

// Published: Version (TkelVersion, owned), ObjectReferencingOn (Boolean).
class TkelSerializationHeader : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelSerializationHeader)
public:
    // Version 0.0.0.0, object referencing on.
    TkelSerializationHeader();
    TkelSerializationHeader(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment,
                            bool ObjectReferencingOn);
    // A bare header for readers: no version yet, referencing off; the reader
    // fills both through the published properties.
    explicit TkelSerializationHeader(rtl::BareTag);
    ~TkelSerializationHeader() override;

    TkelVersion* GetVersion() const { return FVersion; }
    // Takes Value over and frees the version held before (unless it is Value).
    void SetVersion(TkelVersion* Value);
    bool GetObjectReferencingOn() const { return FObjectReferencingOn; }
    void SetObjectReferencingOn(bool Value) { FObjectReferencingOn = Value; }

private:
    TkelVersion* FVersion = nullptr;
    bool FObjectReferencingOn = false;
};
