// Stacks (last in, first out) and queues (first in, first out).
#pragma once

#include "kelList.h"

class TkelStack : public TkelList {
    RTL_DECLARE_CLASS(TkelStack)
public:
    using TkelList::TkelList;

    // Appends (Add).
    virtual void Push(rtl::TObject* obj);
    // Removes the last element and answers it with one item reference that the
    // caller now owns and drops with Free. EOverflow "Stack is empty".
    virtual rtl::TObject* Pop();
};

class TkelQueue : public TkelStack {
    RTL_DECLARE_CLASS(TkelQueue)
public:
    using TkelStack::TkelStack;

    // Removes the first element; as TkelStack::Pop otherwise ("Queue is empty").
    rtl::TObject* Pop() override;
    rtl::TObject* Get() { return Pop(); }
    void Put(rtl::TObject* obj) { Push(obj); }
};
