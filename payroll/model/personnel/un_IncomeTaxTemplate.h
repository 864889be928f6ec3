// An income-tax template: a described group of income taxes.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "un_EmployeeSupport.h"

#include <cstdint>
#include <string>

#include "kelSets.h"

// Published: ID, Description, IncomeTaxes (an ordered set of TIncomeTax, held
// by one item reference). Its name is its Description. Persisted with its
// published properties and the one-to-many relation "IncomeTaxes".
class TIncomeTaxTemplate : public TkelOrderedItem,
                           public virtual IkelNameOrderedItem,
                           public virtual IkelRelationalSerializable,
                           public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TIncomeTaxTemplate)
public:
    TIncomeTaxTemplate() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    TkelOrderedSet* GetIncomeTaxes() const { return FIncomeTaxes.Get(); }
    void SetIncomeTaxes(TkelOrderedSet* Value) { FIncomeTaxes.Reset(Value); }

    std::string GetName() override { return FDescription; }

    // The other object's name (through IkelNameOrderedItem; EIntfCastError
    // when it has none) against the own Description, by TCompare::Strings.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // A tree "IncomeTaxTemplate" with one child per income tax, in set order:
    // a copy of the tax's own tree. Two taxes of one name raise
    // EDuplicateTreeItem.
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    std::string FDescription;
    rtl::ItemRef<TkelOrderedSet> FIncomeTaxes;
};
