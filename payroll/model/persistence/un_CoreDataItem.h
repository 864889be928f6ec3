// Coded descriptions: one code (Value) of a group (TypeGroup) with its
// description, a row of TBL_DESCRIPTIONS. Small code lists of the library
// (address kinds, countries, report tabs) are such groups.
#pragma once

#include "un_DataList.h"

#include <functional>
#include <string>

class TWhereFilter;

// Published: Value, TypeGroup, Description. A group set on the item limits its
// selects to that group (a filter in the structure's where clause); update and
// delete statements then carry no key condition, and the database layer refuses
// them for the missing key parameter before anything runs.
class TCoreDataItem : public TDataItem {
    RTL_DECLARE_CLASS(TCoreDataItem)
public:
    using TBeforePostEvent = std::function<bool(db::TDataSet* DataSet)>;

    TCoreDataItem() = default;

    // By TypeGroup (bytes), then Value; obj must be a TCoreDataItem (EInvalidCast
    // "Invalid typecast. TCoreDataItem expected").
    TkelCompare CompareTo(rtl::TObject* obj) override;
    // Value -1, no group, no description, a structure of its own.
    void Initialize() override;
    // Releases the structure.
    void Finalize() override;
    // ID, SelectionGroup, SelectionValue and Description.
    void AssignParams(TUniKvQuery* Query) override;
    // Reads the fields ID, SelectionGroup, SelectionValue and Description; a
    // state other than rsUnchanged becomes rsModified.
    void ReadFromDataSet(db::TDataSet* DataSet) override;
    // Inserts a row at the dataset's current position with the item's values,
    // posted unless OnBeforePost answers false.
    void WriteToDataSet(db::TDataSet* DataSet) override;
    // TBL_DESCRIPTIONS with generator GN_DESCRIPTOINS, key DS_ID (ID), DS_GROUP
    // (SelectionGroup), DS_VALUE (SelectionValue), DS_DESCRIPTION (Description).
    virtual TDataStructure* CreateStructure();
    // Copies identifier, group, code, description and state of Source (a
    // TCoreDataItem, EInvalidCast otherwise); answers the item.
    virtual TCoreDataItem* Assign(TCoreDataItem* Source);

    // Replaces the group filter of the where clause by one for Value (none for
    // an empty group).
    void SetTypeGroup(const std::string& Value);
    // Loads the row of code Value in Group, when there is one; the item stays as
    // it was otherwise.
    void ReadItem(int32_t Value, const std::string& Group);

    int32_t GetValue() const { return FValue; }
    void SetValue(int32_t Value) { FValue = Value; }
    const std::string& GetTypeGroup() const { return FTypeGroup; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }

    TBeforePostEvent OnBeforePost;

private:
    int32_t FValue = -1;
    std::string FTypeGroup;
    std::string FDescription;
    // The group filter, held by the where clause.
    TWhereFilter* FTypeGroupFilter = nullptr;
};
