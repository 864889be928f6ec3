// The coded-description groups of addresses: address kinds and countries.
#pragma once

#include "un_CoreDataItem.h"

// Address kinds: the group "AT".
class TAddressKind : public TCoreDataItem {
    RTL_DECLARE_CLASS(TAddressKind)
public:
    void Initialize() override;
};

// Countries: the group "LND".
class TCountry : public TCoreDataItem {
    RTL_DECLARE_CLASS(TCountry)
public:
    void Initialize() override;
};
