// Pieces of the orderings of the wage engine's model items: the class check
// of CompareTo, related objects that may be missing, and object identity.
#pragma once

#include "Exceptions.h"
#include "Object.h"
#include "kelItem.h"

#include <cstdint>
#include <string>

namespace CalculationOrder {

// Obj as a T; EInvalidCast "Invalid typecast. <T> expected." for anything else.
template <class T>
T* OwnClass(rtl::TObject* Obj)
{
    auto* own = dynamic_cast<T*>(Obj);
    if (!own)
        throw rtl::EInvalidCast("Invalid typecast. " + T::StaticClass().Name() + " expected.");
    return own;
}

// A's CompareTo when both are there; otherwise a missing one sorts first (or
// last with MissingFirst false), two missing ones are equal.
template <class T>
TkelCompare Related(T* A, T* B, bool MissingFirst = true)
{
    if (A && B)
        return A->CompareTo(B);
    if (!A && !B)
        return cmpEqual;
    return (!A) == MissingFirst ? cmpSmaller : cmpGreater;
}

// The addresses as unsigned numbers: distinct objects never compare equal.
inline TkelCompare Identity(const void* A, const void* B)
{
    const auto a = reinterpret_cast<uintptr_t>(A);
    const auto b = reinterpret_cast<uintptr_t>(B);
    return a < b ? cmpSmaller : (a == b ? cmpEqual : cmpGreater);
}

}  // namespace CalculationOrder
