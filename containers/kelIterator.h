// Iterators over a snapshot of a container's elements.
//
// An iterator copies the element references it is given and holds no item
// references: the container may change while it is iterated, and an element
// removed meanwhile is still answered (a caller that needs such elements alive
// takes its own item references). The caller frees an iterator with Free.
#pragma once

#include "kelItem.h"

#include <cstdint>

class TkelIterator : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelIterator)
public:
    explicit TkelIterator(TItemArray items) : FItems(std::move(items)) {}

    bool HasNext() const { return FPosition < static_cast<int32_t>(FItems.size()); }
    // The next entry; EListError past the end.
    virtual rtl::TObject* Next();
    void Reset() { FPosition = 0; }

protected:
    // The entry at the position counted from the front or from the back, then
    // one position on.
    rtl::TObject* NextFromFront();
    rtl::TObject* NextFromBack();

private:
    TItemArray FItems;
    int32_t FPosition = 0;
};

// Answers the snapshot last entry first.
class TkelReverseIterator : public TkelIterator {
    RTL_DECLARE_CLASS(TkelReverseIterator)
public:
    using TkelIterator::TkelIterator;

    rtl::TObject* Next() override;
};
