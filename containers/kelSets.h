// Sets: containers that refuse duplicates.
#pragma once

#include "kelBag.h"

#include <string>

// Unordered; duplicates found with the linear IsElement.
class TkelSet : public TkelBag {
    RTL_DECLARE_CLASS(TkelSet)
public:
    using TkelBag::TkelBag;

    // False, taking no reference, when an equal element is present.
    bool Add(rtl::TObject* obj) override;
};

// Sorted by CompareTo.
class TkelOrderedSet : public TkelOrderedBag {
    RTL_DECLARE_CLASS(TkelOrderedSet)
public:
    using TkelOrderedBag::TkelOrderedBag;

    // False, taking no reference, when BinarySearch finds an equal element.
    bool Add(rtl::TObject* obj) override;
};

// Elements are name-ordered items, sorted by the bytes of their names.
class TkelNameOrderedSet : public TkelOrderedSet {
    RTL_DECLARE_CLASS(TkelNameOrderedSet)
public:
    using TkelOrderedSet::TkelOrderedSet;

    // The names in order, joined by ", ".
    std::string ToString();
    // The element of that name, or nil.
    virtual rtl::TObject* GetByName(const std::string& name);
};
