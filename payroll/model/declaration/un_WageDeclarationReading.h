// How declaration elements take the objects that a uniform reader makes for
// them. A declaration is a tree: every element has one holder. An object
// written earlier in the same document (a reference) is therefore refused
// where a holder would own it, and so is an object of another class; both are
// reported to the reader (its HasErrors), and a refused object that the read
// made is freed with everything made for it.
#pragma once

#include "Object.h"

#include <string>

class TkelUniformSerializationReader;

namespace bdreading {

// Obj as T, or nil when it is not one (a check of the class metadata).
template <class T, class U>
T* Cast(U* Obj)
{
    return rtl::Is<T>(Obj) ? rtl::As<T>(Obj) : nullptr;
}

// The object property Name, when it is nil or an object of class Cls made by
// this read (or, with Shared, any object of class Cls: an item the holder
// keeps by an item reference); otherwise nil.
rtl::TObject* ReadProperty(TkelUniformSerializationReader* Reader, const std::string& Name, const rtl::ClassInfo& Cls,
                           bool Shared);
// The next element of the open list, by the same rules; a nil element is
// reported and answers nil.
rtl::TObject* ReadElement(TkelUniformSerializationReader* Reader, const std::string& ListName,
                          const rtl::ClassInfo& Cls);

}  // namespace bdreading
