/*
 * Field definitions of report dataset components are kept as text lines of the form
 * "name;type;size;kind". They are parsed and checked as a whole, then applied to a dataset's
 * fields. TfrxFields holds the parsed items. TfrxKvCustomDataset reads them from its "frxFields"
 * property and then calls the virtual ApplyFieldDefinitions. TfrxBDEkbmMemTable owns a memory
 * table and applies the definitions to it; it also creates fields from numeric type codes and
 * gives the table its own name. The register functions add the memory-table class to the report
 * engine.
 */
#include "frx_kvBDEComponents.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "KvMemTable.h"
#include "StringList.h"
#include "SysUtils.h"
#include "frxBDEComponents.h"

#include <charconv>

RTL_IMPLEMENT_CLASS(TfrxKvCustomDataset, report::TReportComponent)
RTL_IMPLEMENT_CLASS(TfrxBDEkbmMemTable, TfrxKvCustomDataset)

namespace {

// Display formats given to each new float field and date-time field.
constexpr const char* kFloatFormat = "#,##0.00;-#,##0.00;0.00";
constexpr const char* kDateTimeFormat = "DD-MM-YYYY HH:NN:SS";
// Indexed by the numeric value of a field kind, 0 to 4; Text writes these names and ReadFieldKind
// reads them back by the same index.
constexpr const char* kFieldKindNames[] = {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate"};

// The whole text must be a decimal int32: "", " 1", "+1", "12x" and out-of-range numbers all give
// false.
bool ReadInt(std::string_view Text, int32_t& Value)
{
    auto [ptr, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return !Text.empty() && ec == std::errc() && ptr == Text.data() + Text.size();
}

// Accepts a type number from 0 to ftFMTBcd, or a type name in any case. Types without a name are
// skipped, so an empty text never matches.
bool ReadFieldType(const std::string& Text, db::TFieldType& Type)
{
    int32_t number = 0;
    if (ReadInt(Text, number)) {
        if (number < 0 || number > static_cast<int32_t>(db::TFieldType::ftFMTBcd))
            return false;
        Type = static_cast<db::TFieldType>(number);
        return true;
    }
    for (int32_t i = 0; i <= static_cast<int32_t>(db::TFieldType::ftFMTBcd); ++i) {
        const char* name = db::FieldTypeName(static_cast<db::TFieldType>(i));
        if (name && *name && rtl::SameText(name, Text)) {
            Type = static_cast<db::TFieldType>(i);
            return true;
        }
    }
    return false;
}

// The same rule for field kinds, 0 to 4 or a name from kFieldKindNames.
bool ReadFieldKind(const std::string& Text, db::TFieldKind& Kind)
{
    int32_t number = 0;
    if (ReadInt(Text, number)) {
        if (number < 0 || number > 4)
            return false;
        Kind = static_cast<db::TFieldKind>(number);
        return true;
    }
    for (int32_t i = 0; i < 5; ++i)
        if (rtl::SameText(kFieldKindNames[i], Text)) {
            Kind = static_cast<db::TFieldKind>(i);
            return true;
        }
    return false;
}

// Keeps empty parts, each trimmed: "a; ;b" gives {"a","","b"}, "" gives {""}, and a trailing
// separator adds an empty last part.
std::vector<std::string> Split(const std::string& Line, char Separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = Line.find(Separator, start);
        parts.push_back(rtl::Trim(Line.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// A new field of the class for Type on DataSet (closed), owned by DataSet's
// owner side: the dataset itself.
db::TField* NewField(db::TDataSet* DataSet, db::TFieldType Type, bool Memo)
{
    // Only four types get a class of their own; every other type becomes a memo or a blob field,
    // chosen by Memo.
    switch (Type) {
    case db::TFieldType::ftString: return rtl::New<db::TStringField>(DataSet);
    case db::TFieldType::ftInteger: return rtl::New<db::TIntegerField>(DataSet);
    case db::TFieldType::ftFloat: {
        auto* field = rtl::New<db::TFloatField>(DataSet);
        field->SetDisplayFormat(kFloatFormat);
        return field;
    }
    case db::TFieldType::ftDateTime: {
        auto* field = rtl::New<db::TDateTimeField>(DataSet);
        field->SetDisplayFormat(kDateTimeFormat);
        return field;
    }
    default:
        break;
    }
    if (Memo)
        return rtl::New<db::TMemoField>(DataSet);
    return rtl::New<db::TBlobField>(DataSet);
}

// A size of 0 keeps the field's own size. The component name joins the dataset name and the field
// name, e.g. "Totals_Amount".
void Attach(db::TField* Field, db::TDataSet* DataSet, const std::string& Name, int32_t Size)
{
    if (Size > 0)
        Field->SetSize(Size);
    Field->SetFieldName(Name);
    Field->SetName(DataSet->Name() + "_" + Name);
    Field->SetDataSet(DataSet);
}

}  // namespace

// ---- field definitions

TfrxFieldItem& TfrxFields::Items(int32_t Index)
{
    // Raises through DatabaseError, so no reference past the vector is handed out.
    if (Index < 0 || Index >= Count())
        db::DatabaseError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)];
}

// The const overload shares the range check of the other one.
const TfrxFieldItem& TfrxFields::Items(int32_t Index) const { return const_cast<TfrxFields*>(this)->Items(Index); }

TfrxFieldItem& TfrxFields::Add() { return FItems.emplace_back(); }

// The first definition in order wins when names differ only in case.
int32_t TfrxFields::IndexOf(const std::string& Name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (rtl::SameText(FItems[i].Name, Name))
            return static_cast<int32_t>(i);
    return -1;
}

// A type without a name is written as its number, so the text reads back through SetText.
std::string TfrxFields::Text() const
{
    std::string text;
    for (const TfrxFieldItem& item : FItems) {
        const char* type = db::FieldTypeName(item.DataType);
        text += item.Name + ";" + (type && *type ? std::string(type) : std::to_string(static_cast<int>(item.DataType))) +
                ";" + std::to_string(item.Size) + ";" + kFieldKindNames[static_cast<int>(item.FieldKind)] + "\n";
    }
    return text;
}

// Parses into a local vector and assigns only after every line has passed, so a failing text
// leaves the previous definitions as they were.
void TfrxFields::SetText(const std::string& Text)
{
    std::vector<TfrxFieldItem> items;
    rtl::TStringList lines;
    lines.SetText(Text);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::string line = rtl::Trim(lines.Strings(i));
        if (line.empty())
            continue;
        // Checked before a line is parsed; blank lines do not count toward the limit.
        if (static_cast<int32_t>(items.size()) >= kMaxFields)
            throw report::EReportError("frxFields: more than " + std::to_string(kMaxFields) + " field definitions");
        const std::vector<std::string> parts = Split(line, ';');
        TfrxFieldItem item;
        // Two to four parts with a name and a valid type. Size (0..32767) and kind are optional:
        // "Amount;ftFloat" gives size 0 and kind fkData.
        bool ok = parts.size() >= 2 && parts.size() <= 4 && !parts[0].empty() && ReadFieldType(parts[1], item.DataType);
        if (ok && parts.size() >= 3)
            ok = ReadInt(parts[2], item.Size) && item.Size >= 0 && item.Size <= 32767;
        if (ok && parts.size() == 4)
            ok = ReadFieldKind(parts[3], item.FieldKind);
        // The line number counts from 1, blank lines included.
        if (!ok)
            throw report::EReportError("frxFields, line " + std::to_string(i + 1) + ": '" + line +
                                       "' is no field definition (name;type;size;kind)");
        item.Name = parts[0];
        items.push_back(std::move(item));
    }
    FItems = std::move(items);
}

// ---- the custom dataset

TfrxKvCustomDataset::TfrxKvCustomDataset(rtl::TComponent* AOwner) : report::TReportComponent(AOwner) {}

// Existing fields are matched to definitions by field name; a field without a definition gets
// index -1, which Items rejects. New fields are made only for the definitions past the existing
// field count.
void TfrxKvCustomDataset::ApplyFieldDefinitionsTo(db::TDataSet* DataSet)
{
    db::TFields* fields = DataSet->Fields();
    for (int32_t i = 0; i < fields->Count(); ++i) {
        db::TField* field = fields->Fields(i);
        const TfrxFieldItem& item = FFieldDefinitions.Items(FFieldDefinitions.IndexOf(field->FieldName()));
        field->SetFieldKind(item.FieldKind);
        field->SetSize(item.Size);
    }
    for (int32_t i = fields->Count(); i < FFieldDefinitions.Count(); ++i) {
        const TfrxFieldItem& item = FFieldDefinitions.Items(i);
        // Only these five types can be created; ftMemo reaches NewField's default branch and, with
        // Memo true, becomes a memo field.
        switch (item.DataType) {
        case db::TFieldType::ftString:
        case db::TFieldType::ftInteger:
        case db::TFieldType::ftFloat:
        case db::TFieldType::ftDateTime:
        case db::TFieldType::ftMemo:
            break;
        default:
            db::DatabaseError("Fields of type " + std::to_string(static_cast<int>(item.DataType)) +
                              " are not supported");
        }
        Attach(NewField(DataSet, item.DataType, true), DataSet, item.Name, item.Size);
    }
}

void TfrxKvCustomDataset::SetPropertyText(const std::string& Name, const std::string& Value)
{
    if (!rtl::SameText(Name, "frxFields")) {
        report::TReportComponent::SetPropertyText(Name, Value);
        return;
    }
    // A bad text throws here, before anything is applied.
    FFieldDefinitions.SetText(Value);
    ApplyFieldDefinitions();
}

// ---- the memory table

TfrxBDEkbmMemTable::TfrxBDEkbmMemTable(rtl::TComponent* AOwner)
    : TfrxKvCustomDataset(AOwner), FTable(rtl::New<TKvkbmMemTable>())
{
    // Takes the defaults only when a report component set exists.
    if (TfrxBDEComponents* defaults = BDEComponents()) {
        SetDatabaseName(defaults->DefaultDatabase());
        SetSessionName(defaults->DefaultSession());
    }
}

TfrxBDEkbmMemTable::~TfrxBDEkbmMemTable()
{
    if (FTable)
        rtl::Destroy(FTable);
}

// The table is freed here and the pointer cleared, so the destructor does not free it a second
// time.
void TfrxBDEkbmMemTable::BeforeDestruction()
{
    TfrxKvCustomDataset::BeforeDestruction();
    if (FTable)
        rtl::Destroy(FTable);
    FTable = nullptr;
}

db::TDataSet* TfrxBDEkbmMemTable::DataSet() const { return FTable; }

void TfrxBDEkbmMemTable::SetDatabaseName(const std::string& Value)
{
    FDatabaseName = Value;
    // Any value, an empty one included, marks the component as connected.
    FConnected = true;
}

void TfrxBDEkbmMemTable::ApplyFieldDefinitions() { ApplyFieldDefinitionsTo(FTable); }

// Names the table too, so the component names of its new fields start with this component's name.
void TfrxBDEkbmMemTable::SetName(const std::string& NewName)
{
    TfrxKvCustomDataset::SetName(NewName);
    FTable->SetName(NewName);
}

void TfrxBDEkbmMemTable::SetPropertyText(const std::string& Name, const std::string& Value)
{
    if (rtl::SameText(Name, "DatabaseName")) {
        SetDatabaseName(Value);
    } else if (rtl::SameText(Name, "SessionName")) {
        SetSessionName(Value);
    } else {
        TfrxKvCustomDataset::SetPropertyText(Name, Value);
    }
}

// FieldType 16 is a memo only with SubType 1; SubType 0 and 2 fall through NewField to a blob
// field. Any other SubType returns nullptr before a field is made, and an unknown FieldType
// raises.
db::TField* TfrxBDEkbmMemTable::CreateField(const std::string& ColumnName, int32_t FieldType, int32_t Size,
                                            int32_t SubType, const std::string& /*Mask*/)
{
    db::TFieldType type = db::TFieldType::ftUnknown;
    bool memo = false;
    switch (FieldType) {
    case 1: type = db::TFieldType::ftString; break;
    case 3: type = db::TFieldType::ftInteger; break;
    case 6: type = db::TFieldType::ftFloat; break;
    case 11: type = db::TFieldType::ftDateTime; break;
    case 16:
        if (SubType != 0 && SubType != 1 && SubType != 2)
            return nullptr;
        type = db::TFieldType::ftMemo;
        memo = SubType == 1;
        break;
    default:
        db::DatabaseError("Fields of type are not supported");
    }
    db::TField* field = NewField(FTable, type, memo);
    Attach(field, FTable, ColumnName, Size);
    return field;
}

db::TField* TfrxBDEkbmMemTable::CreateLookupField(const std::string& ColumnName, int32_t FieldType, int32_t Size,
                                                  int32_t SubType, const std::string& Mask,
                                                  const std::string& KeyFields, const std::string& LookupKeyFields,
                                                  const std::string& LookupResultField, db::TDataSet* LookupDataSet)
{
    // A nullptr from CreateField is passed on without making a lookup field.
    db::TField* field = CreateField(ColumnName, FieldType, Size, SubType, Mask);
    if (!field)
        return nullptr;
    field->SetFieldKind(db::TFieldKind::fkLookup);
    field->SetLookupDataSet(LookupDataSet);
    field->KeyFields = KeyFields;
    field->LookupKeyFields = LookupKeyFields;
    field->LookupResultField = LookupResultField;
    return field;
}

// 57 is the designer picture index given with the registration.
void RegisterKvBDEComponents() { report::RegisterReportComponent(TfrxBDEkbmMemTable::StaticClass(), 57); }

void UnregisterKvBDEComponents() { report::UnregisterReportComponent(TfrxBDEkbmMemTable::StaticClass()); }
