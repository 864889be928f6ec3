// The SQL structure of a data item (un_DataList.h): the table, the generator of
// new keys, the key field, the fields (a column and the data name under which
// the item's value appears in aliases and statement parameters) and the where
// clause, from which it builds the item's select, insert, update and delete
// statements. Values always go in as ":DataName" parameters.
#pragma once

#include "DbCommon.h"
#include "Exceptions.h"
#include "StringList.h"
#include "kelItem.h"
#include "kelList.h"

#include <cstdint>
#include <string>

namespace db {
class TDataSet;
class TField;
}
class TWhereClause;

// A structure that cannot build a statement.
RTL_DECLARE_EXCEPTION(EIncompleteData, rtl::Exception)

// Variant type codes a field records (stored, never consulted).
constexpr uint16_t varInteger = 3;
constexpr uint16_t varString = 0x0100;

// One column: its name in the table and the data name of its value.
class TDataField : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TDataField)
public:
    TDataField() = default;
    TDataField(std::string FieldName, std::string DataName, uint16_t VarType);

    // By data name, byte for byte; obj must be a TDataField (EInvalidCast
    // "Invalid typecast. TDataField item expected").
    TkelCompare CompareTo(rtl::TObject* obj) override;

    const std::string& DataName() const { return FDataName; }
    void SetDataName(const std::string& Value) { FDataName = Value; }
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value) { FFieldName = Value; }
    uint16_t VarType() const { return FVarType; }
    void SetVarType(uint16_t Value) { FVarType = Value; }

private:
    std::string FDataName;
    std::string FFieldName;
    uint16_t FVarType = 0;
};

// Statement texts, one line per string; the caller frees them.
class TSelectSQL : public rtl::TStringList {
    RTL_DECLARE_CLASS(TSelectSQL)
};
class TInsertSQL : public rtl::TStringList {
    RTL_DECLARE_CLASS(TInsertSQL)
};
class TUniUpdateSql : public rtl::TStringList {
    RTL_DECLARE_CLASS(TUniUpdateSql)
};
class TDeleteSQL : public rtl::TStringList {
    RTL_DECLARE_CLASS(TDeleteSQL)
};

// A list of TDataField in the order they were added.
class TDataStructure : public TkelList {
    RTL_DECLARE_CLASS(TDataStructure)
public:
    TDataStructure();
    ~TDataStructure() override;

    // Appends a new field.
    TDataField* AddField(const std::string& FieldName, const std::string& DataName, uint16_t VarType);
    // The first field (in list order) whose data name is DataName exactly; nil
    // when none matches even without regard to case. A field met first whose
    // name differs only in case raises EConvertError "DataName are aqual but
    // CompareStr returns not 0".
    TDataField* FindField(const std::string& DataName) const;
    // The column of that data name; EConvertError "%s has no corresponding
    // datafield in this structure".
    std::string GetFieldName(const std::string& DataName) const;
    // DataSet's field named after Field's data name, else after its column; nil.
    static db::TField* FindDataSetField(db::TDataSet* DataSet, const TDataField* Field);
    // Sets that dataset field's value; false when the dataset has none.
    static bool SetFieldValue(db::TDataSet* DataSet, const TDataField* Field, const db::Variant& Value);
    // EIncompleteData "The objects datastructure is undefined" (no fields), "No
    // table name is specified", "No key field is specified", in this order.
    void Validate() const;
    // The generator's next value; EIncompleteData "No generator name is
    // specified" without one.
    int32_t NewID() const;

    // Validate, then the statement (see the table in the source).
    TSelectSQL* CreateSelectSQL() const;
    TInsertSQL* CreateInsertSQL() const;
    TUniUpdateSql* CreateUpdateSQL() const;
    TDeleteSQL* CreateDeleteSQL() const;

    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& Value) { FTableName = Value; }
    const std::string& GeneratorName() const { return FGeneratorName; }
    void SetGeneratorName(const std::string& Value) { FGeneratorName = Value; }
    TDataField* KeyField() const { return FKeyField.Get(); }
    // The structure holds one item reference on its key field.
    void SetKeyField(TDataField* Value) { FKeyField.Reset(Value); }
    TWhereClause* WhereClause() const { return FWhereClause; }

    TDataField* Field(int32_t Index) const;

private:
    // The last line of update and delete: the clause, or the key condition.
    std::string KeyOrClauseLine() const;

    std::string FTableName;
    std::string FGeneratorName;
    rtl::ItemRef<TDataField> FKeyField;
    TWhereClause* FWhereClause;
};
