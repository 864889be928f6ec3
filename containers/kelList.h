// Positional lists.
#pragma once

#include "kelBag.h"

// A bag whose order is kept: Remove moves the following elements down.
// Positions outside 0..Size-1 answer nil or do nothing in ElementAt,
// SetElementAt and RemoveElementAt; First, Last and Swap raise EListError.
class TkelList : public TkelBag {
    RTL_DECLARE_CLASS(TkelList)
public:
    using TkelBag::TkelBag;

    bool Remove(rtl::TObject* obj) override;

    rtl::TObject* First() const;
    rtl::TObject* Last() const;
    // Position of the first element that IsEqual(obj), or -1.
    int32_t IndexOf(rtl::TObject* obj);
    rtl::TObject* ElementAt(int32_t index) const { return GetElement(index); }
    // Replaces the element at Index: a reference on obj, the old one's dropped.
    void SetElementAt(int32_t index, rtl::TObject* obj);
    void RemoveElementAt(int32_t index);
    void Swap(int32_t i, int32_t j);

private:
    void CheckIndex(int32_t index) const;
};

class TkelVector : public TkelList {
    RTL_DECLARE_CLASS(TkelVector)
public:
    using TkelList::TkelList;
};
