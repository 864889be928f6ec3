/*
 * Describes how a data item maps to a table and turns that description into statement text. Fields
 * keep the order they were added in; each statement method runs Validate, then writes one line per
 * string. The select aliases each column as its data name, so a dataset it opens has fields named
 * like the parameters of insert and update. The where clause belongs to the structure and is
 * shared by select, update and delete, while items fill it with filters; NewID draws keys for
 * TDataItem::Insert from the named generator.
 */
#include "un_DataStructure.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "SysUtils.h"
#include "un_WhereFilter.h"

RTL_IMPLEMENT_CLASS(EIncompleteData, rtl::Exception)
RTL_IMPLEMENT_CLASS(TDataField, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TSelectSQL, rtl::TStringList)
RTL_IMPLEMENT_CLASS(TInsertSQL, rtl::TStringList)
RTL_IMPLEMENT_CLASS(TUniUpdateSql, rtl::TStringList)
RTL_IMPLEMENT_CLASS(TDeleteSQL, rtl::TStringList)
RTL_IMPLEMENT_CLASS(TDataStructure, TkelList)

// ---------------------------------------------------------------- TDataField

TDataField::TDataField(std::string FieldName, std::string DataName, uint16_t VarType)
    : FDataName(std::move(DataName)), FFieldName(std::move(FieldName)), FVarType(VarType)
{
}

TkelCompare TDataField::CompareTo(rtl::TObject* obj)
{
    auto* other = dynamic_cast<TDataField*>(obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TDataField item expected");
    // Only data names count: two fields over different columns with one data name compare equal.
    int c = FDataName.compare(other->FDataName);
    return c < 0 ? cmpSmaller : c > 0 ? cmpGreater : cmpEqual;
}

// ---------------------------------------------------------------- TDataStructure

TDataStructure::TDataStructure() : FWhereClause(rtl::New<TWhereClause>())
{
}

TDataStructure::~TDataStructure()
{
    // The clause the constructor made is freed with the structure.
    rtl::Destroy(FWhereClause);
}

TDataField* TDataStructure::Field(int32_t Index) const
{
    return rtl::As<TDataField>(GetElement(Index));
}

TDataField* TDataStructure::AddField(const std::string& FieldName, const std::string& DataName, uint16_t VarType)
{
    auto* field = rtl::New<TDataField>(FieldName, DataName, VarType);
    Add(field);
    return field;
}

TDataField* TDataStructure::FindField(const std::string& DataName) const
{
    for (int32_t i = 0; i < GetSize(); ++i) {
        TDataField* field = Field(i);
        if (field->DataName() == DataName)
            return field;
        if (rtl::SameText(field->DataName(), DataName))
            throw rtl::EConvertError("DataName are aqual but CompareStr returns not 0");
    }
    return nullptr;
}

std::string TDataStructure::GetFieldName(const std::string& DataName) const
{
    // Filters name their columns through this: TCoreDataItem asks for the columns of
    // SelectionGroup and SelectionValue.
    TDataField* field = FindField(DataName);
    if (!field)
        throw rtl::EConvertError(rtl::Format("%s has no corresponding datafield in this structure", {DataName}));
    return field->FieldName();
}

db::TField* TDataStructure::FindDataSetField(db::TDataSet* DataSet, const TDataField* Field)
{
    // Data name first, since a dataset opened from CreateSelectSQL names its fields by those
    // aliases; the column name serves datasets that keep the table's own names.
    if (db::TField* byData = DataSet->FindField(Field->DataName()))
        return byData;
    return DataSet->FindField(Field->FieldName());
}

bool TDataStructure::SetFieldValue(db::TDataSet* DataSet, const TDataField* Field, const db::Variant& Value)
{
    db::TField* target = FindDataSetField(DataSet, Field);
    if (!target)
        return false;
    target->SetAsVariant(Value);
    return true;
}

void TDataStructure::Validate() const
{
    // Every statement writes one line per field and closes on the last, so at least one field is
    // needed; with none the insert would end on an open parenthesis.
    if (IsEmpty())
        throw EIncompleteData("The objects datastructure is undefined");
    if (FTableName.empty())
        throw EIncompleteData("No table name is specified");
    if (!FKeyField)
        throw EIncompleteData("No key field is specified");
}

int32_t TDataStructure::NewID() const
{
    if (FGeneratorName.empty())
        throw EIncompleteData("No generator name is specified");
    // Keys come from the default database, the same one TDataItem's queries are bound to.
    return AlgGeneratorValue(0, DefaultDatabaseName, FGeneratorName, 1);
}

// Statement lines, field by field:
//
//   select  "select" / "<key> as <KeyData>," / "<col> as <Data>" ("," but on the
//           last) / "from <table>" / the clause text when the clause has items
//   insert  "insert into <table> (<key>, " / "<col>" (", " or ")" on the last) /
//           "values (:<KeyData>, " / ":<Data>" (", " or ")")
//   update  "update <table>" / "set" / "<col> = :<Data>" ("," but on the last) /
//           the clause text, or "where (<key> = :<KeyData>)" without a clause
//   delete  "delete from <table>" / the last line of update
TSelectSQL* TDataStructure::CreateSelectSQL() const
{
    Validate();
    rtl::Owned<TSelectSQL> sql(rtl::New<TSelectSQL>());
    sql->Add("select");
    // The key line always ends with a comma, because Validate guarantees at least one field after
    // it.
    sql->Add(rtl::Format("%s as %s,", {FKeyField->FieldName(), FKeyField->DataName()}));
    for (int32_t i = 0; i < GetSize(); ++i) {
        std::string line = rtl::Format("%s as %s", {Field(i)->FieldName(), Field(i)->DataName()});
        // With TCoreDataItem's fields this gives "DS_GROUP as SelectionGroup," and "DS_VALUE as
        // SelectionValue," and ends on "DS_DESCRIPTION as Description".
        sql->Add(i + 1 < GetSize() ? line + "," : line);
    }
    sql->Add(rtl::Format("from %s", {FTableName}));
    // TWhereClause::GetText throws on an empty clause, so it is asked only when there are items.
    if (!FWhereClause->IsEmpty())
        sql->Add(FWhereClause->GetText());
    return sql.Release();
}

TInsertSQL* TDataStructure::CreateInsertSQL() const
{
    Validate();
    rtl::Owned<TInsertSQL> sql(rtl::New<TInsertSQL>());
    sql->Add(rtl::Format("insert into %s (%s, ", {FTableName, FKeyField->FieldName()}));
    for (int32_t i = 0; i < GetSize(); ++i)
        sql->Add(Field(i)->FieldName() + (i + 1 < GetSize() ? ", " : ")"));
    sql->Add(rtl::Format("values (:%s, ", {FKeyField->DataName()}));
    for (int32_t i = 0; i < GetSize(); ++i)
        sql->Add(":" + Field(i)->DataName() + (i + 1 < GetSize() ? ", " : ")"));
    return sql.Release();
}

std::string TDataStructure::KeyOrClauseLine() const
{
    // A non-empty clause replaces the key condition entirely, so the statement then reaches every
    // row the clause matches.
    if (!FWhereClause->IsEmpty())
        return FWhereClause->GetText();
    return rtl::Format("where (%s = :%s)", {FKeyField->FieldName(), FKeyField->DataName()});
}

TUniUpdateSql* TDataStructure::CreateUpdateSQL() const
{
    Validate();
    rtl::Owned<TUniUpdateSql> sql(rtl::New<TUniUpdateSql>());
    sql->Add(rtl::Format("update %s", {FTableName}));
    sql->Add("set");
    for (int32_t i = 0; i < GetSize(); ++i) {
        // The key column is not in the field list, so an update never sets it.
        std::string line = rtl::Format("%s = :%s", {Field(i)->FieldName(), Field(i)->DataName()});
        sql->Add(i + 1 < GetSize() ? line + "," : line);
    }
    sql->Add(KeyOrClauseLine());
    return sql.Release();
}

TDeleteSQL* TDataStructure::CreateDeleteSQL() const
{
    Validate();
    rtl::Owned<TDeleteSQL> sql(rtl::New<TDeleteSQL>());
    sql->Add(rtl::Format("delete from %s", {FTableName}));
    sql->Add(KeyOrClauseLine());
    return sql.Release();
}
