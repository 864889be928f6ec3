// Walks an object's published properties: ancestors' properties first, each
// class's own in declaration order (a redeclared property keeps its ancestor's
// place). Writers and readers walk the same order; the binary format relies on it.
#pragma once

#include "Exceptions.h"
#include "Object.h"

#include <cstdint>
#include <vector>

// "No runtime type information for class '%s'."
class ENoRTTI : public rtl::Exception {
    RTL_DECLARE_CLASS(ENoRTTI)
public:
    using Exception::Exception;
};

class TkelPublishedPropertiesIterator : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelPublishedPropertiesIterator)
public:
    // Raises ENoRTTI when Instance's class carries no type information.
    explicit TkelPublishedPropertiesIterator(rtl::TObject* Instance);

    bool HasNext() const { return FPosition < FCount; }
    // The property at the current position, then on to the next. Only while
    // HasNext (nil past the end).
    const rtl::PropInfo* Next();

    rtl::TObject* Instance() const { return FInstance; }
    int32_t Count() const { return FCount; }
    int32_t Position() const { return FPosition; }

private:
    rtl::TObject* FInstance;
    const std::vector<const rtl::PropInfo*>* FPropList;
    int32_t FCount;
    int32_t FPosition = 0;
};
