// Bags: containers that accept duplicates.
#pragma once

#include "kelItemStructure.h"

// Unordered. Remove lets the last element fill the gap.
class TkelBag : public TkelItemStructure {
    RTL_DECLARE_CLASS(TkelBag)
public:
    using TkelItemStructure::TkelItemStructure;

    // Appends obj with one item reference; always true.
    bool Add(rtl::TObject* obj) override;
    // Drops the first element that IsEqual(obj); false when there is none.
    bool Remove(rtl::TObject* obj) override;
};

// Sorted by CompareTo; equal elements are all kept.
class TkelOrderedBag : public TkelOrderedItemStructure {
    RTL_DECLARE_CLASS(TkelOrderedBag)
public:
    using TkelOrderedItemStructure::TkelOrderedItemStructure;

    // Inserts obj where BinarySearch places it; always true.
    bool Add(rtl::TObject* obj) override;
    // Drops the element BinarySearch finds; the order stays.
    bool Remove(rtl::TObject* obj) override;
    bool IsElement(rtl::TObject* obj) override;
    rtl::TObject* Element(rtl::TObject* obj) override;
};
