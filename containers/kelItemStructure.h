// The base of all containers: elements in a growable array, with size,
// membership, set algebra and snapshot iteration. Descendants decide how
// elements are added and removed.
//
// A structure keeps exactly one item reference on each element it holds (see
// kelItem.h): Add takes one, every removal drops one, and RemoveAll (also run
// when the structure dies) drops them all. The array grows and shrinks in steps
// of BlockSize elements; GetCapacity is its length.
//
// A structure is itself an item, so structures nest and are carried by
// reference count.
#pragma once

#include "kelItem.h"

#include <cstdint>

class TkelIterator;

class TkelItemStructure : public TkelItem {
    RTL_DECLARE_CLASS(TkelItemStructure)
public:
    // Counting on, BlockSize 1000, capacity 0.
    TkelItemStructure();
    explicit TkelItemStructure(bool refCountEnabled);
    // Capacity below 1 means 0.
    TkelItemStructure(int32_t capacity, int32_t blockSize, bool refCountEnabled);
    // Zero state for readers: BlockSize 0 (growth then adds one element at a time).
    explicit TkelItemStructure(rtl::BareTag) {}

    virtual bool Add(rtl::TObject* obj) = 0;
    virtual bool Remove(rtl::TObject* obj) = 0;
    // Empties this structure and adds Other's elements in Other's order, sizing
    // the array for all of them at once.
    virtual void Assign(TkelItemStructure* other);
    // Linear scan: an element whose IsEqual(obj) holds.
    virtual bool IsElement(rtl::TObject* obj);
    virtual rtl::TObject* Element(rtl::TObject* obj);

    // Same size and each a subset of the other; obj must be a structure
    // (EInvalidCast otherwise).
    bool IsEqual(rtl::TObject* obj) override;
    bool IsSubset(TkelItemStructure* other);
    // Add of every element of Other (a set refuses its duplicates).
    void Union(TkelItemStructure* other);
    // Remove of every element of this structure that Other does not hold.
    void Intersection(TkelItemStructure* other);
    // Remove of every element of Other.
    void Difference(TkelItemStructure* other);
    // Assign, Intersection and Difference hold an item reference on every
    // element they visit, and on Other when something else holds it, until
    // they are done: Remove of an equal probe may remove another element than
    // the probe, and Other may be an element of this structure.

    // Drops the reference on every element, first to last (in the order they
    // were appended while their order is pending), and frees the array.
    void RemoveAll();

    int32_t GetSize() const { return FSize; }
    bool IsEmpty() const { return FSize == 0; }
    int32_t GetCapacity() const { return static_cast<int32_t>(FElements.size()); }
    int32_t GetBlockSize() const { return FBlockSize; }
    void SetBlockSize(int32_t blockSize) { FBlockSize = blockSize; }
    // The element at Index in the structure's order; nil outside 0..Size-1.
    rtl::TObject* GetElement(int32_t index) const;

    // Iterators over a copy of the elements; the caller frees them.
    TkelIterator* Iterator() const;
    TkelIterator* ReverseIterator() const;

    // Empties the structure once the item check has passed.
    void BeforeDestruction() override;

protected:
    TItemArray Snapshot() const;
    // Position of the first element E with E.IsEqual(obj), or -1.
    int32_t IndexOfEqual(rtl::TObject* obj);
    // Stores obj at Index (0..Size), moving the elements from Index on up one
    // place, and takes one item reference on it.
    void InsertAt(int32_t index, rtl::TObject* obj);
    // Takes the element at Index out (the last element fills the gap, or with
    // keepOrder the following ones move down) and drops its reference.
    void RemoveAt(int32_t index, bool keepOrder);

    // Counts the changes to the elements (insertions, removals, moves), so that
    // what a descendant derives from them (an index) knows when it is out of date.
    uint64_t ChangeCount() const { return FChangeCount; }
    void Changed() { ++FChangeCount; }

    // A descendant that appends elements out of its order, to sort them once
    // instead of moving the array on every insertion, marks that with
    // SetOrderPending and puts them in order in SettleOrder. The structure calls
    // SettleOrder (once, then the mark is gone) before anything reads the
    // elements by position: GetElement, Snapshot (iterators, set algebra),
    // IndexOfEqual and the binary search. InsertAt and RemoveAt
    // take positions as they are; a descendant that reads FElements by
    // position itself calls Settle first. SettleOrder works on FElements
    // directly (through a read above it would call itself); the elements stay
    // the same, so the reads remain const.
    void SetOrderPending() { FOrderPending = true; }
    bool OrderPending() const { return FOrderPending; }
    virtual void SettleOrder() {}
    // Whether RemoveAll settles a pending order before it lets go of the
    // elements, so that they go in the structure's order. False here: they go
    // as they were appended.
    virtual bool ReleasesInOrder() const { return false; }
    void Settle() const
    {
        if (FOrderPending)
            const_cast<TkelItemStructure*>(this)->SettleNow();
    }

    TItemArray FElements;  // length = capacity; the first FSize entries are the elements
    int32_t FSize = 0;
    int32_t FBlockSize = 0;

private:
    void Grow();
    void Shrink();
    void SettleNow();

    uint64_t FChangeCount = 0;
    bool FOrderPending = false;
};

// The answer of a binary search: Found and Element, and Index (the element's
// position, or where obj would be inserted). The caller frees it.
class TSearchResult : public rtl::TObject {
    RTL_DECLARE_CLASS(TSearchResult)
public:
    bool Found = false;
    int32_t Index = 0;
    rtl::TObject* Element = nullptr;
};

// Elements implement IkelOrderedItem and stay in ascending CompareTo order.
class TkelOrderedItemStructure : public TkelItemStructure {
    RTL_DECLARE_CLASS(TkelOrderedItemStructure)
public:
    using TkelItemStructure::TkelItemStructure;

    // Probes the last element, then the first, then bisects. Among equal
    // elements it lands on the last one of a run found by bisection (1,2,2,2,5:
    // a search for 2 answers position 3), and sorted insertion puts a new
    // element at that position, in front of the element found.
    TSearchResult* BinarySearch(rtl::TObject* obj);

protected:
    struct SearchPosition {
        bool found;
        int32_t index;
    };
    SearchPosition Search(rtl::TObject* obj);
    // The search itself, with compare(i) answering how element i stands to the
    // value sought (element first, as E.CompareTo(obj)).
    template <class Compare>
    SearchPosition SearchBy(Compare compare) const
    {
        Settle();
        return SearchIn(0, FSize, compare);
    }
    // The same search among the elements First .. Last - 1 as they stand (a
    // pending order is not settled): the position is in the whole array.
    template <class Compare>
    SearchPosition SearchIn(int32_t First, int32_t Last, Compare compare) const;
};

// Last element first, then the first, then bisection; a failed search answers
// the insertion position.
template <class Compare>
TkelOrderedItemStructure::SearchPosition TkelOrderedItemStructure::SearchIn(int32_t First, int32_t Last,
                                                                              Compare compare) const
{
    if (Last == First)
        return {false, First};
    switch (compare(Last - 1)) {
    case cmpSmaller: return {false, Last};
    case cmpEqual: return {true, Last - 1};
    case cmpGreater: break;
    }
    switch (compare(First)) {
    case cmpGreater: return {false, First};
    case cmpEqual: return {true, First};
    case cmpSmaller: break;
    }
    int32_t lo = First;
    int32_t hi = Last;
    while (hi != lo + 1) {
        int32_t mid = (lo + hi) / 2;
        if (compare(mid) == cmpGreater)
            hi = mid;
        else
            lo = mid;
    }
    bool found = compare(lo) == cmpEqual;
    int32_t index = compare(lo) == cmpSmaller ? lo + 1 : lo;
    return {found, index};
}
