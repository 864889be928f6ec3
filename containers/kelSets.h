// Sets: containers that refuse duplicates.
#pragma once

#include "kelBag.h"

#include <cstdint>
#include <string>
#include <string_view>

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
class TkelOrderedSet : public TkelOrderedBag {
    RTL_DECLARE_CLASS(TkelOrderedSet)
public:
    using TkelOrderedBag::TkelOrderedBag;

    // False, taking no reference, when BinarySearch finds an equal element.
    bool Add(rtl::TObject* obj) override;
};

// For name-ordered items that hold their name: the name without a copy, which
// the name search of TkelNameOrderedSet reads instead of GetName. It answers
// exactly the bytes GetName answers, valid until the item changes; a class that
// implements it declares GetName final, so that no descendant can make the two
// disagree.
class IkelNameView : public virtual rtl::IInterface {
public:
    virtual std::string_view NameView() = 0;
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
