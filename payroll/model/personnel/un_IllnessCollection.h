// An employee's illness cases.
#pragma once

#include "Handles.h"
#include "kelSets.h"

class TIllnessItem;
class TkelIterator;
class TPerson;

// An ordered set of TIllnessItem, made with the collection and released with
// it. Cases added through Add belong to the collection's employee (which owns
// the collection); when the collection goes, its cases that still name that
// employee forget it.
class TIllnessCollection : public rtl::TObject {
    RTL_DECLARE_CLASS(TIllnessCollection)
public:
    explicit TIllnessCollection(TPerson* Employee = nullptr);
    ~TIllnessCollection() override;

    TPerson* GetEmployee() const { return FEmployee; }
    TkelOrderedSet* GetItems() const { return FItems.Get(); }

    // Sets the case's employee to the collection's and adds the case; when the
    // set refuses it (an equal case is there) the case keeps its former
    // employee, no reference is taken and the answer is false.
    bool Add(TIllnessItem* Item);
    // A new iterator over the cases in set order (the caller's).
    TkelIterator* Iterator() const;
    int32_t GetSize() const { return FItems->GetSize(); }

private:
    TPerson* FEmployee;
    rtl::ItemRef<TkelOrderedSet> FItems;
};
