// A memory table that a report definition places among its datasets, with
// field definitions stored in the definition itself; the report fills it
// (through the program's functions) while it is prepared.
//
// In a definition (docs/report-format.md):
//   <component class="TfrxBDEkbmMemTable" name="Totals">
//     <property name="frxFields">Name;ftString;40;fkData
//   Amount;ftFloat;0;fkData</property>
//   </component>
// One line per field: name, data type (ftString, ftInteger, ftFloat,
// ftDateTime, ftMemo, or the type's number), size and field kind (fkData,
// fkCalculated, fkLookup, fkInternalCalc, fkAggregate, or its number). Reading
// the property applies the definitions to the memory table.
#pragma once

#include "DbCommon.h"
#include "Report.h"

#include <string>
#include <vector>

namespace db {
enum class TFieldKind;
class TField;
class TFields;
class TDataSet;
}  // namespace db
class TKvkbmMemTable;

// One stored field definition.
struct TfrxFieldItem {
    std::string Name;
    db::TFieldKind FieldKind{};  // fkData
    db::TFieldType DataType = db::TFieldType::ftUnknown;
    int32_t Size = 0;
};

// The field definitions of a dataset component.
class TfrxFields {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises db::EDatabaseError ("List index out of bounds (n)") outside 0..Count-1.
    TfrxFieldItem& Items(int32_t Index);
    const TfrxFieldItem& Items(int32_t Index) const;
    TfrxFieldItem& Add();
    void Clear() { FItems.clear(); }
    // The index of the first definition named Name, ignoring case; -1 when none.
    int32_t IndexOf(const std::string& Name) const;

    // The stored text (one line per definition) and its reader. A reader that
    // meets a damaged line raises report::EReportError naming it and changes
    // nothing; more than kMaxFields lines are refused.
    std::string Text() const;
    void SetText(const std::string& Text);
    static constexpr int32_t kMaxFields = 1024;

private:
    std::vector<TfrxFieldItem> FItems;
};

// A report dataset component with stored field definitions.
class TfrxKvCustomDataset : public report::TReportComponent {
    RTL_DECLARE_CLASS(TfrxKvCustomDataset)
public:
    explicit TfrxKvCustomDataset(rtl::TComponent* AOwner = nullptr);

    TfrxFields& FieldDefinitions() { return FFieldDefinitions; }
    const TfrxFields& FieldDefinitions() const { return FFieldDefinitions; }
    // Applies the definitions to the dataset's fields; nothing here.
    virtual void ApplyFieldDefinitions() {}
    // Gives each field of Fields the kind and size of the definition of its
    // field name (a field without a definition raises db::EDatabaseError), then, when there are
    // more definitions than fields, creates a field for each of the rest:
    // string, integer, float ("#,##0.00;-#,##0.00;0.00"), date-time
    // ("DD-MM-YYYY HH:NN:SS") or memo; another type raises db::EDatabaseError
    // "Fields of type x are not supported". A new field is named after its
    // definition, its component name is the dataset's, "_", the name.
    void ApplyFieldDefinitionsTo(db::TDataSet* DataSet);

    // "frxFields" reads the stored definitions and applies them.
    void SetPropertyText(const std::string& Name, const std::string& Value) override;

private:
    TfrxFields FFieldDefinitions;
};

class TfrxBDEkbmMemTable : public TfrxKvCustomDataset {
    RTL_DECLARE_CLASS(TfrxBDEkbmMemTable)
public:
    // Creates the memory table; takes the database and session names of the
    // newest report component set when there is one.
    explicit TfrxBDEkbmMemTable(rtl::TComponent* AOwner = nullptr);
    ~TfrxBDEkbmMemTable() override;
    void BeforeDestruction() override;

    static std::string GetDescription() { return "BDE kbmMemTable"; }
    db::TDataSet* DataSet() const override;
    TKvkbmMemTable* kbmMemTable() const { return FTable; }
    const std::string& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& Value);
    const std::string& SessionName() const { return FSessionName; }
    void SetSessionName(const std::string& Value) { FSessionName = Value; }
    bool Connected() const { return FConnected; }

    // Names the memory table as well (its fields' component names start with it).
    void SetName(const std::string& NewName) override;
    void ApplyFieldDefinitions() override;
    void SetPropertyText(const std::string& Name, const std::string& Value) override;

    // A field on the memory table (closed): FieldType 1 string, 3 integer, 6
    // float, 11 date-time, 16 blob (SubType 0 or 2) or memo (SubType 1; any
    // other SubType: no field, nil). Another type raises db::EDatabaseError
    // "Fields of type are not supported". Mask is not used.
    db::TField* CreateField(const std::string& ColumnName, int32_t FieldType, int32_t Size, int32_t SubType,
                            const std::string& Mask);
    // The same, made a lookup field over LookupDataSet.
    db::TField* CreateLookupField(const std::string& ColumnName, int32_t FieldType, int32_t Size, int32_t SubType,
                                  const std::string& Mask, const std::string& KeyFields,
                                  const std::string& LookupKeyFields, const std::string& LookupResultField,
                                  db::TDataSet* LookupDataSet);

private:
    TKvkbmMemTable* FTable;
    std::string FDatabaseName;
    std::string FSessionName;
    bool FConnected = false;
};

// Registers the memory table with the report engine (designer picture 57).
void RegisterKvBDEComponents();
void UnregisterKvBDEComponents();
