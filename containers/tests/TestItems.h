// Items for the container tests: they count their live instances, so that a
// test can check that nothing leaked and nothing was destroyed early.
#pragma once

#include "kelItem.h"

#include <string>

namespace testitems {

extern int gAlive;
extern int gComparisons;

// Name-ordered, named Name.
class TNamed : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TNamed)
public:
    explicit TNamed(std::string name = "x", bool refCountEnabled = true);
    ~TNamed() override;
    std::string GetName() override { return FName; }

private:
    std::string FName;
};

// Ordered by value; counts its comparisons in gComparisons.
class TNumber : public TkelIntegerItem {
    RTL_DECLARE_CLASS(TNumber)
public:
    explicit TNumber(int32_t value = 0);
    ~TNumber() override;
    TkelCompare CompareTo(rtl::TObject* obj) override;
};

// Interface-counted, ordered by value.
class TCountedNumber : public TkelInterfacedIntegerItem {
    RTL_DECLARE_CLASS(TCountedNumber)
public:
    explicit TCountedNumber(int32_t value = 0);
    ~TCountedNumber() override;
};

}  // namespace testitems
