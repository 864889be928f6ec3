// Code-list items: one code of a category (civil states, functions, titles,
// relation kinds, health insurances, ...), as the code tables of the payroll
// database hold them.
#pragma once

#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <string>

// Published: ID, Category, CategoryID, Name, Description. Persisted with its
// published properties only.
class TCategoryItem : public TkelNameOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TCategoryItem)
public:
    TCategoryItem() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    const std::string& GetCategory() const { return FCategory; }
    void SetCategory(const std::string& Value) { FCategory = Value; }
    int32_t GetCategoryID() const { return FCategoryID; }
    void SetCategoryID(int32_t Value) { FCategoryID = Value; }
    // The stored name; an empty one is set once to the expression-valid form
    // of Description and kept from then on.
    std::string GetName() override { return NameText(); }
    std::string NameText() const;
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }

    // The names (name-ordered item), then Category (TCompare::Strings), then
    // CategoryID. EInvalidCast "Invalid typecast. TCategoryItem expected."
    // for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    std::string FCategory;
    int32_t FCategoryID = 0;
    mutable std::string FName;
    std::string FDescription;
};
