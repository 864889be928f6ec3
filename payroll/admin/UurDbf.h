// The table class of the building schedules: whatever its table holds, the
// dataset shows the object number, three parameters and the data blob.
#pragma once

#include "UniKv.h"

#include <array>

class TkelList;

class TTydData : public TUniKvTable {
    RTL_DECLARE_CLASS(TTydData)
public:
    // Declares the fields OBJ_NUM (integer, required), PARM1, PARM2, PARM3
    // (integers) and DATA (blob).
    explicit TTydData(rtl::TComponent* AOwner = nullptr);
    ~TTydData() override;
    // Frees the item lists with their items and the objects handed over.
    void BeforeDestruction() override;

    // Two lists of items that the schedule screens fill; freed with their
    // items when the table goes.
    TkelList* Items() const { return FItems; }
    TkelList* DataItems() const { return FDataItems; }
    // Three objects the schedule screens hand over (Index 0 to 2); the table
    // frees them. Setting a slot frees the object it held.
    rtl::TObject* Owned(size_t Index) const { return FOwned.at(Index); }
    void SetOwned(size_t Index, rtl::TObject* Value);

private:
    TkelList* FItems;
    TkelList* FDataItems;
    std::array<rtl::TObject*, 3> FOwned{};
};
