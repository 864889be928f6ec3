// Sets: containers that refuse duplicates.
#pragma once

#include "kelBag.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace rtl {
class TStringList;
}

// Unordered; duplicates found with the linear IsElement.
class TkelSet : public TkelBag {
    RTL_DECLARE_CLASS(TkelSet)
public:
    using TkelBag::TkelBag;

    // False, taking no reference, when an equal element is present.
    bool Add(rtl::TObject* obj) override;
};

// Sorted by CompareTo.
//
// A large set that defers insertion (DefersInsertion) keeps elements added out
// of order in a sorted tail behind its sorted elements instead of moving the
// array for each of them, and merges the tail in (as a pending order, see
// TkelItemStructure) before anything reads elements by position, when the tail
// outgrows the square root of the set, and before RemoveAll lets go of them.
// Insertion out of order then costs about the square root of the size, not the
// size; the order the set answers and every answer stay those of sorted
// insertion (a set holds no two equal elements).
class TkelOrderedSet : public TkelOrderedBag {
    RTL_DECLARE_CLASS(TkelOrderedSet)
public:
    using TkelOrderedBag::TkelOrderedBag;

    // False, taking no reference, when BinarySearch finds an equal element.
    bool Add(rtl::TObject* obj) override;

protected:
    // Whether Add may keep a sorted tail. False here.
    virtual bool DefersInsertion() const { return false; }
    void SettleOrder() override;
    bool ReleasesInOrder() const override { return FTailStart >= 0; }
    // The order of a held element and another object, as the held element's
    // CompareTo answers it; what a deferred insertion and the merge of the
    // tail compare with.
    virtual TkelCompare CompareElements(rtl::TObject* Held, rtl::TObject* Obj);
    // The first element of the sorted tail, or -1 without one.
    int32_t TailStart() const { return FTailStart; }

private:
    // Add of a large set that defers insertion.
    bool AddDeferred(rtl::TObject* obj);

    int32_t FTailStart = -1;
};

// Elements are name-ordered items, sorted by the bytes of their names.
//
// A set whose elements' names never change while it holds them (NamesFixed)
// answers GetByName from a hash index by name once it is large and asked often
// enough: the index is made from the elements when a lookup finds it out of
// date (after any change to the set) and enough lookups since that change have
// paid for making it; until then, for small sets, and for sets that hold
// elements other than name-ordered items or two elements of one name, the
// binary search answers. Other sets are always searched, so that an element
// renamed in place is found where the search finds it.
class TkelNameOrderedSet : public TkelOrderedSet {
    RTL_DECLARE_CLASS(TkelNameOrderedSet)
public:
    using TkelOrderedSet::TkelOrderedSet;

    // The names in order, joined by ", ".
    std::string ToString();
    // The element of that name, or nil.
    virtual rtl::TObject* GetByName(const std::string& name);

protected:
    // Whether the elements keep their names while the set holds them, so that
    // GetByName may answer from an index by name. False here.
    virtual bool NamesFixed() const { return false; }
    // Tree nodes add their children by name, in any order.
    bool DefersInsertion() const override { return true; }
    // Name-ordered objects by their names, read without a copy where they
    // offer IkelNameView; others by CompareTo.
    TkelCompare CompareElements(rtl::TObject* Held, rtl::TObject* Obj) override;

public:
    // Where the last element's class keeps its name interfaces (see TNameReader).
    struct TNameAccess {
        static constexpr ptrdiff_t kNone = PTRDIFF_MIN;
        const std::type_info* type = nullptr;
        ptrdiff_t named = kNone;
        ptrdiff_t view = kNone;
    };

private:
    struct TNameSlot {
        size_t hash;
        rtl::TObject* element;  // nil for a free slot
    };

    rtl::TObject* SearchByName(const std::string& name);
    // Whether the index is current and usable, made anew when a lookup finds
    // it worth making.
    bool IndexReady();
    void BuildIndex();
    rtl::TObject* FindInIndex(std::string_view name);

    std::vector<TNameSlot> FIndex;       // open addressing, a power of two long
    uint64_t FIndexedChange = UINT64_MAX;  // ChangeCount when the index was made
    bool FIndexUsable = false;
    uint64_t FStaleChange = UINT64_MAX;    // the change the lookups below were counted from
    int32_t FStaleLookups = 0;
    TNameAccess FNameAccess;             // lookups since the index went out of date
    TNameAccess FOtherAccess;            // the other object of CompareElements
};

// The container library's timing log, of the same shape as the logging
// library's TLogClass: Lines (owned), Counter (the number of the next line, from
// 1) and Frequency (ticks per second of the performance counter, read at
// creation). Nothing in the system writes to it.
class TSetLog : public rtl::TObject {
    RTL_DECLARE_CLASS(TSetLog)
public:
    TSetLog();
    ~TSetLog() override;

    rtl::TStringList* Lines() const { return FLines; }
    int32_t Counter() const { return FCounter; }
    int64_t Frequency() const { return FFrequency; }

private:
    rtl::TStringList* FLines;
    int32_t FCounter = 1;
    int64_t FFrequency = 0;
};

// The process-wide TSetLog: made by kelSetInitialize, freed by kelSetFinalize;
// nil outside that span.
TSetLog* SetsTimingLog();
