// The counters that name list elements: each open list has a counter, the
// innermost on top, and an element takes the name "elt_" and the top counter's
// value (its position in its list, from 0).
#pragma once

#include "Object.h"

#include <cstdint>
#include <string>

class TkelStack;
class TkelIntegerItem;

class TkelCounterStack : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelCounterStack)
public:
    TkelCounterStack();
    ~TkelCounterStack() override;

    // Opens a counter at 0.
    void NewCounter();
    // The top counter's value. The top-counter operations raise EListError when
    // no counter is open.
    int32_t TopCounter() const;
    // "elt_" and the top counter's value.
    std::string TopCounterValue() const;
    void IncTopCounter();
    // Closes the top counter (EOverflow "Stack is empty" when none is open).
    void DeleteCounter();

    // For reading: the counters change only through the operations above.
    TkelStack* Counters() const { return FCounters; }

private:
    TkelIntegerItem* Top() const;

    TkelStack* FCounters;
    mutable const rtl::TObject* FTopObject = nullptr;  // the top element Top last cast
    mutable TkelIntegerItem* FTop = nullptr;
};
