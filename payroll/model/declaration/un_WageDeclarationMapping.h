// The stored mapping of a wage declaration: an expression tree kept per
// record, in the blob "Mapping" (a binary document holding the tree as the
// object "Mapping"). The library keeps it; nothing in the library evaluates it.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>

class TkelExpressionTree;

// Published: ID, Mapping. The mapping tree is held by one item reference.
class TWageDeclarationMapping : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TWageDeclarationMapping)
public:
    TWageDeclarationMapping() = default;
    ~TWageDeclarationMapping() override;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    TkelExpressionTree* GetMapping() const { return FMapping.Get(); }
    // A reference on the new tree before the old one's is dropped.
    void SetMapping(TkelExpressionTree* Value);

private:
    int32_t FID = 0;
    rtl::ItemRef<TkelExpressionTree> FMapping;
};

// The record of the Dutch 2006 declaration: ordered by ID; stored with its
// published ID and the blob "Mapping".
class TWageDeclarationMappingNl2006 : public TWageDeclarationMapping, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TWageDeclarationMappingNl2006)
public:
    TWageDeclarationMappingNl2006() = default;

    // EInvalidCast "Invalid typecast. TWageDeclarationMappingNl2006 expected."
    // for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;
};
