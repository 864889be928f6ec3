/*
 * Loads a memory table's rows from an SQL statement when it opens and writes its recorded changes
 * back, one parameterised statement per changed record. UpdateDelta builds a
 * TkbmKorVaneDeltaHandler, which registers itself on the table, and then calls Resolve; the
 * handler's insert, delete and modify methods get the work. Each of those methods builds a
 * statement with a parameter for each field and executes it. Before that, it builds a literal text
 * of the same statement that is used only when logging a failure. The value-text helpers build
 * that literal text, and CreateDataSetField adds persistent fields. An optional QTimer reloads the
 * table on each tick.
 */
#include "KvMemTable.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "Handles.h"
#include "KvSettings.h"
#include "SqlText.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <QTimer>

#include <cmath>

RTL_IMPLEMENT_CLASS(TkbmKorVaneDeltaHandler, rtl::TComponent)
RTL_IMPLEMENT_CLASS(TKvkbmMemTable, db::TMemDataSet)

namespace {

// Accepts space, a few punctuation marks, the range '+' to 'Z' (digits and capitals), underscore
// and lowercase letters; double and single quotes are not in the set.
bool AllowedAscii(unsigned char c)
{
    return c == ' ' || c == '!' || c == '#' || c == '%' || c == '&' || c == '(' || c == ')' ||
           (c >= '+' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
}

// A fixed list of code points above ASCII is accepted; below 0x80 the ASCII rule decides.
bool AllowedCodePoint(uint32_t c)
{
    switch (c) {
    case 0x20AC: case 0xE0: case 0xE1: case 0xE4: case 0xE8: case 0xE9:
    case 0xEB: case 0xEF: case 0xF2: case 0xF3: case 0xF6: return true;
    default: return c < 0x80 && AllowedAscii(static_cast<unsigned char>(c));
    }
}

// Length of the valid UTF-8 sequence at Text[i] with its code point; 0 when none.
size_t Utf8Sequence(const std::string& Text, size_t i, uint32_t& CodePoint)
{
    // The lead byte chooses the length: 0xC2-0xDF gives 2, from 0xE0 gives 3, 0xF0-0xF4 gives 4,
    // and anything else gives 0; a sequence running past the end also gives 0.
    auto b = static_cast<unsigned char>(Text[i]);
    size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > Text.size())
        return 0;
    // The mask keeps the lead byte's payload bits, and each continuation byte then adds 6 bits.
    // For example, bytes C3 A9 give n=2, mask 0x1F, 0x03, then (0x03<<6)|0x29 = 0xE9.
    CodePoint = b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(Text[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        CodePoint = (CodePoint << 6) | (c & 0x3F);
    }
    return n;
}

// Used for a byte that starts no valid UTF-8 sequence: it is kept as a single byte when it is 128
// or one of the listed code points from 0xE0 up.
bool Allowed1252(unsigned char c) { return c == 128 || (c >= 0xE0 && AllowedCodePoint(c)); }

// Doubles each double quote so the text can sit inside a double-quoted value. For example, a"b
// becomes a""b.
std::string DoubleQuotes(const std::string& Text)
{
    std::string result;
    for (char c : Text) {
        result += c;
        if (c == '"')
            result += '"';
    }
    return result;
}

void CheckName(const std::string& Name)
{
    // Names are pasted into statement text, so anything that is not an identifier stops the
    // statement here.
    if (!db::IsSqlIdentifier(Name))
        db::DatabaseError("Invalid identifier '" + Name + "'");
}

bool TakesPart(db::TField* Field, bool OnlyTagged, int32_t Tag)
{
    // Only data fields take part; with OnlyTagged, a field's Tag must also equal Tag.
    return Field->FieldKind() == db::TFieldKind::fkData && (!OnlyTagged || Field->Tag() == Tag);
}

bool IsIntegerType(db::TFieldType T)
{
    return T == db::TFieldType::ftSmallint || T == db::TFieldType::ftInteger || T == db::TFieldType::ftWord ||
           T == db::TFieldType::ftAutoInc || T == db::TFieldType::ftLargeint;
}

bool IsGeneratorField(db::TField* Field, const std::string& GeneratorField, const std::string& GeneratorName)
{
    // A field gets its value from the generator only when a generator is named, the field has an
    // integer type, and its name matches GeneratorField ignoring case.
    return !GeneratorName.empty() && IsIntegerType(Field->DataType()) &&
           rtl::SameText(Field->FieldName(), GeneratorField);
}

std::string GeneratorCall(const std::string& GeneratorName) { return "GEN_ID(" + GeneratorName + ", 1)"; }

// The text of Value as a field of Type in a statement.
std::string ValueText(db::TFieldType Type, const db::Variant& Value, int32_t Decimals)
{
    // The text is used only for logs and messages; the statement that is executed uses parameters
    // instead.
    if (Value.IsNull())
        return "null";
    switch (Type) {
    case db::TFieldType::ftSmallint:
    case db::TFieldType::ftInteger:
    case db::TFieldType::ftWord:
    case db::TFieldType::ftAutoInc:
    case db::TFieldType::ftLargeint: return std::to_string(Value.AsInt64());
    case db::TFieldType::ftBoolean: return SqlBooleanValue(Value.AsBoolean());
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftCurrency:
    case db::TFieldType::ftBCD: return SqlFloatValueDecimals(Decimals, Value.AsFloat());
    case db::TFieldType::ftDate:
        // Dates are written month first in double quotes whatever the user's locale, using the
        // statement format settings.
        return "\"" + rtl::FormatDateTime("mm/dd/yyyy", Value.AsDateTime(), AlgStatementFormatSettings()) + "\"";
    case db::TFieldType::ftTime:
        return "\"" + rtl::FormatDateTime("hh:nn:ss", Value.AsDateTime(), AlgStatementFormatSettings()) + "\"";
    case db::TFieldType::ftDateTime:
        return "\"" + rtl::FormatDateTime("mm/dd/yyyy hh:nn:ss", Value.AsDateTime(), AlgStatementFormatSettings()) + "\"";
    // An empty string yields null because SqlStringValue treats empty as null.
    default: return SqlStringValue(DoubleQuotes(Value.AsString()));
    }
}

// Sets Param to Value as a field of Type; an empty text is null, as in the texts.
void SetParam(db::TParam* Param, db::TFieldType Type, const db::Variant& Value)
{
    // An empty string is written as null, matching ValueText. A boolean param is typed as string
    // because booleans are stored as "T"/"F".
    if (Value.IsNull() || (Value.Kind() == db::TVarKind::String && Value.AsString().empty())) {
        Param->Clear();
        Param->SetDataType(Type == db::TFieldType::ftBoolean ? db::TFieldType::ftString : Type);
        return;
    }
    switch (Type) {
    case db::TFieldType::ftSmallint:
    case db::TFieldType::ftInteger:
    case db::TFieldType::ftWord:
    // These smaller integer types are narrowed to 32 bits; only ftLargeint keeps 64.
    case db::TFieldType::ftAutoInc: Param->SetAsInteger(static_cast<int32_t>(Value.AsInt64())); break;
    case db::TFieldType::ftLargeint: Param->SetAsLargeInt(Value.AsInt64()); break;
    case db::TFieldType::ftBoolean: Param->SetAsString(Value.AsBoolean() ? "T" : "F"); break;
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftCurrency:
    case db::TFieldType::ftBCD:
        // NaN or an infinite value raises EConvertError naming the param rather than being
        // written.
        if (!std::isfinite(Value.AsFloat()))
            throw rtl::EConvertError("The value of field '" + Param->Name() + "' cannot be written");
        Param->SetAsFloat(Value.AsFloat());
        break;
    case db::TFieldType::ftDate: Param->SetAsDate(Value.AsDateTime()); break;
    case db::TFieldType::ftTime: Param->SetAsTime(Value.AsDateTime()); break;
    case db::TFieldType::ftDateTime: Param->SetAsDateTime(Value.AsDateTime()); break;
    case db::TFieldType::ftMemo: Param->SetAsMemo(Value.AsString()); break;
    case db::TFieldType::ftBlob: Param->SetAsBlob(Value.AsString()); break;
    default: Param->SetAsString(Value.AsString()); break;
    }
}

// One field taking part in a statement.
struct TPart {
    db::TField* Field;
    // When Generator is set, Value holds the GEN_ID call, which goes into the statement literally
    // and never becomes a parameter.
    std::string Value;  // its text in the statement text; the parameter value else
    bool Generator;
};

// Skip is a field index to leave out (the key for updates), or -1 to keep all. Every call walks
// the fields in the same order, so callers can number parameters by position.
std::vector<TPart> Parts(db::TDataSet* Table, bool OnlyTagged, int32_t Tag, int32_t Skip,
                         const std::string& GeneratorField, const std::string& GeneratorName, int32_t Decimals)
{
    std::vector<TPart> parts;
    for (int32_t i = 0; i < Table->FieldCount(); ++i) {
        db::TField* field = Table->Fields()->Fields(i);
        if (i == Skip || !TakesPart(field, OnlyTagged, Tag))
            continue;
        CheckName(field->FieldName());
        bool generator = IsGeneratorField(field, GeneratorField, GeneratorName);
        parts.push_back({field, generator ? GeneratorCall(GeneratorName)
                                          : ValueText(field->DataType(), field->AsVariant(), Decimals),
                         generator});
    }
    // A statement with no columns would be malformed, so an empty list is an error.
    if (parts.empty())
        db::DatabaseError("No field of " + Table->Name() + " takes part in the statement");
    return parts;
}

void LogFailedStatement(const std::string& Text, const std::exception& E)
{
    // Without a log for the module the caller still gets the error.
    LogWhenRegistered(miGlobals, "TkbmKorVaneDeltaHandler", 5, Text + ": " + E.what());
}

}  // namespace

// ---- value texts

std::string SqlCleanText(const std::string& Text)
{
    std::string result;
    // The text is walked by sequence: valid UTF-8 is kept or replaced as a whole, and stray bytes
    // are judged one at a time. Each rejected unit becomes one space, and the result is trimmed.
    // For example, "a\tb" gives "a b".
    for (size_t i = 0; i < Text.size();) {
        auto b = static_cast<unsigned char>(Text[i]);
        uint32_t cp = 0;
        if (b < 0x80) {
            result += AllowedAscii(b) ? Text[i] : ' ';
            ++i;
        } else if (size_t n = Utf8Sequence(Text, i, cp); n > 0) {
            result += AllowedCodePoint(cp) ? Text.substr(i, n) : " ";
            i += n;
        } else {
            result += Allowed1252(b) ? Text[i] : ' ';
            ++i;
        }
    }
    return rtl::Trim(result);
}

// Zero counts as no value. For example, SqlIntegerValue(0) gives "null" and SqlIntegerValue(7)
// gives "7".
std::string SqlIntegerValue(int32_t N) { return N == 0 ? "null" : std::to_string(N); }
std::string SqlBooleanValue(bool B) { return B ? "\"T\"" : "\"F\""; }
std::string SqlStringValue(const std::string& Text) { return Text.empty() ? "null" : "\"" + Text + "\""; }
std::string SqlCleanStringValue(const std::string& Text) { return SqlStringValue(SqlCleanText(Text)); }

namespace {

std::string FloatText(double X, int Precision, int Decimals)
{
    // Non-finite values are refused before formatting.
    if (!std::isfinite(X))
        throw rtl::EConvertError("The value " + rtl::FloatToStr(X) + " cannot be written in a statement");
    // The ffNumber output passes through AlgRemoveCommas and Trim; callers such as InsertStatement
    // set English separators first, so the decimal separator is the one they chose.
    return rtl::Trim(AlgRemoveCommas(
        rtl::FloatToStrF(X, rtl::TFloatFormat::ffNumber, Precision, Decimals, AlgStatementFormatSettings())));
}

}  // namespace

// A precision of 16 with 2 decimals; SqlFloatValueDecimals uses precision 12 with the caller's
// decimals.
std::string SqlFloatValue(double X) { return FloatText(X, 16, 2); }
std::string SqlFloatValueDecimals(int32_t Decimals, double X) { return FloatText(X, 12, Decimals); }

std::string InsertStatement(db::TDataSet* Table, const std::string& TableName, bool OnlyTagged,
                            const std::string& GeneratorField, const std::string& GeneratorName, int32_t Decimals,
                            int32_t Tag)
{
    // The scope object is declared before the separators change, so its destruction restores them
    // even when Parts throws.
    TSeparatorScope separators;
    AlgSetEnglishSeparators();
    std::string names, values;
    for (const TPart& part : Parts(Table, OnlyTagged, Tag, -1, GeneratorField, GeneratorName, Decimals)) {
        names += (names.empty() ? "" : ",") + part.Field->FieldName();
        values += (values.empty() ? "" : ",") + part.Value;
    }
    // For example, a generated ID and a NAME of x with generator G give: insert into T (ID,NAME)
    // values (GEN_ID(G, 1),"x");
    return "insert into " + TableName + " (" + names + ") values (" + values + ");";
}

std::string UpdateStatement(db::TDataSet* Table, const std::string& TableName, int32_t KeyIndex, int32_t Decimals,
                            int32_t Tag, bool OnlyTagged, int32_t KeyValue)
{
    TSeparatorScope separators;
    AlgSetEnglishSeparators();
    std::string sets;
    // No generator is passed, so every field is written with its current value, and the key field
    // at KeyIndex is left out of the set list.
    for (const TPart& part : Parts(Table, OnlyTagged, Tag, KeyIndex, "", "", Decimals))
        sets += (sets.empty() ? "" : ",") + part.Field->FieldName() + "=" + part.Value;
    return "update " + TableName + " set " + sets + " where " + Table->Fields()->Fields(KeyIndex)->FieldName() + "=" +
           std::to_string(KeyValue) + ";";
}

// Name is not used; the component name is built from the dataset name instead.
db::TField* CreateDataSetField(rtl::TComponent* Owner, db::TDataSet* DataSet, const std::string& /*Name*/,
                               const std::string& FieldName, db::TFieldType FieldType, int32_t Size,
                               int32_t BlobSubType, std::string* DisplayFormat)
{
    // Cleared first so the caller sees an empty format when creation fails or the type has none.
    if (DisplayFormat)
        DisplayFormat->clear();
    db::TField* field = nullptr;
    std::string format;
    switch (FieldType) {
    case db::TFieldType::ftString: field = new db::TStringField(Owner); break;
    case db::TFieldType::ftInteger: field = new db::TIntegerField(Owner); break;
    case db::TFieldType::ftBoolean: field = new db::TBooleanField(Owner); break;
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftCurrency: {
        auto* f = new db::TFloatField(Owner);
        format = "#,##0.00;-#,##0.00;0.00";
        f->SetDisplayFormat(format);
        field = f;
        break;
    }
    case db::TFieldType::ftDateTime: {
        auto* f = new db::TDateTimeField(Owner);
        format = "DD-MM-YYYY HH:NN:SS";
        f->SetDisplayFormat(format);
        field = f;
        break;
    }
    case db::TFieldType::ftMemo:
        // Subtypes 0 and 2 become blob fields and 1 becomes a memo field; any other subtype
        // returns nullptr before a field is made.
        if (BlobSubType == 0 || BlobSubType == 2)
            field = new db::TBlobField(Owner);
        else if (BlobSubType == 1)
            field = new db::TMemoField(Owner);
        else
            return nullptr;
        break;
    default:
        db::DatabaseError(rtl::Format("Fields of type %s are not supported", {std::string(db::FieldTypeName(FieldType))}));
    }
    if (DisplayFormat)
        *DisplayFormat = format;
    // Size applies only to string fields; other types keep their default size.
    if (Size > 0 && FieldType == db::TFieldType::ftString)
        field->SetSize(Size);
    field->SetFieldName(FieldName);
    field->SetName(DataSet->Name() + "_" + FieldName);
    field->SetDataSet(DataSet);
    return field;
}

// ---- delta handler

TkbmKorVaneDeltaHandler::TkbmKorVaneDeltaHandler(TKvkbmMemTable* Table, const std::string& Databasename,
                                                 const std::string& Sessionname, const std::string& TableName,
                                                 bool FilterTags, int32_t FilterTag, int32_t UpdateFieldId,
                                                 int32_t UpdateValueFieldId, int32_t Decimals,
                                                 const std::string& GeneratorName, const std::string& GeneratorField)
    : rtl::TComponent(nullptr), FTable(Table), FFilterTags(FilterTags), FFilterTag(FilterTag),
      FUpdateFieldId(UpdateFieldId), FUpdateValueFieldId(UpdateValueFieldId), FTableName(TableName),
      FDatabasename(Databasename), FSessionname(Sessionname), FDecimals(Decimals), FGeneratorName(GeneratorName),
      FGeneratorField(GeneratorField)
{
    // The table, generator and key names are checked once here because every statement pastes them
    // in.
    CheckName(FTableName);
    if (!FGeneratorName.empty())
        CheckName(FGeneratorName);
    // UpdateFieldId must index an existing field of the table; its name addresses rows in all
    // three statements.
    FKeyFieldName = Table->Fields()->Fields(UpdateFieldId)->FieldName();
    CheckName(FKeyFieldName);
    // Registering here lets the table's Resolve route each changed record to this handler.
    Table->SetDeltaHandler(this);
    PrepareQuery();
}

TkbmKorVaneDeltaHandler::~TkbmKorVaneDeltaHandler()
{
    // Unregisters only when still registered, so a newer handler already set on the table is left
    // in place.
    if (FTable && FTable->DeltaHandler() == this)
        FTable->SetDeltaHandler(nullptr);
    rtl::Free(FQuery);
}

void TkbmKorVaneDeltaHandler::PrepareQuery()
{
    // The query is created once and reused; SQL is cleared on every call so each statement starts
    // from empty text.
    if (!FQuery)
        FQuery = new TUniKvQuery();
    FQuery->Close();
    FQuery->SQL()->Clear();
    FQuery->SetDatabaseName(FDatabasename);
    FQuery->SetSessionName(FSessionname);
}

void TkbmKorVaneDeltaHandler::Execute(const std::string& LogText)
{
    try {
        FQuery->ExecSQL();
    } catch (const std::exception& e) {
        // The literal statement text goes to the log, and the original exception is rethrown to
        // the caller.
        LogFailedStatement(LogText, e);
        throw;
    }
}

void TkbmKorVaneDeltaHandler::InsertRecord(const db::TRecordBuffer& Values)
{
    PrepareQuery();
    const db::Variant& key = Values.at(static_cast<size_t>(FUpdateFieldId));
    // A record without a key value is skipped without any statement.
    if (key.IsNull())
        return;
    if (BeforeStatement)
        BeforeStatement(FTable);
    // Parts reads the table's current record, not Values, so the cursor must first move to the
    // record with this key.
    if (!FTable->Locate(FKeyFieldName, key))
        db::DatabaseError("Record not found", FTable);
    // Built first for the log; it also checks every field name before any SQL is set.
    std::string text = InsertStatement(FTable, FTableName, FFilterTags, FGeneratorField, FGeneratorName, FDecimals,
                                       FFilterTag);
    std::string names, values;
    int32_t n = 0;
    for (const TPart& part : Parts(FTable, FFilterTags, FFilterTag, -1, FGeneratorField, FGeneratorName, FDecimals)) {
        names += (names.empty() ? "" : ",") + part.Field->FieldName();
        // Parameters are numbered only for non-generator fields. For example, ID (generator), NAME
        // and AMOUNT give values (GEN_ID(G, 1),:P0,:P1).
        values += (values.empty() ? "" : ",") + (part.Generator ? part.Value : ":P" + std::to_string(n++));
    }
    FQuery->SQL()->Add("insert into " + FTableName + " (" + names + ") values (" + values + ")");
    n = 0;
    // Parts runs again over the same fields in the same order, so counting n again from 0 matches
    // each value to its placeholder.
    for (const TPart& part : Parts(FTable, FFilterTags, FFilterTag, -1, FGeneratorField, FGeneratorName, FDecimals))
        if (!part.Generator)
            SetParam(FQuery->ParamByName("P" + std::to_string(n++)), part.Field->DataType(), part.Field->AsVariant());
    Execute(text);
}

void TkbmKorVaneDeltaHandler::DeleteRecord(const db::TRecordBuffer& Values, const db::TRecordBuffer& /*Original*/)
{
    PrepareQuery();
    if (BeforeStatement)
        BeforeStatement(FTable);
    // The key field's own value addresses the row.
    const db::Variant& key = Values.at(static_cast<size_t>(FUpdateFieldId));
    // Unlike insert and modify, a null key is not skipped here; the log text shows 0 while the
    // parameter is cleared to null.
    std::string text = "delete from " + FTableName + " where " + FKeyFieldName + " = " +
                       std::to_string(key.IsNull() ? 0 : key.AsInt64());
    FQuery->SQL()->Add("delete from " + FTableName + " where " + FKeyFieldName + " = :KEYVALUE");
    // The parameter takes the key field's own type, so the value is compared as that type.
    SetParam(FQuery->ParamByName("KEYVALUE"), FTable->Fields()->Fields(FUpdateFieldId)->DataType(), key);
    Execute(text);
}

void TkbmKorVaneDeltaHandler::ModifyRecord(const db::TRecordBuffer& Values, const db::TRecordBuffer& Original)
{
    PrepareQuery();
    // Here the callback runs before the null-key check, so it fires even for records that are
    // skipped.
    if (BeforeStatement)
        BeforeStatement(FTable);
    const db::Variant& key = Values.at(static_cast<size_t>(FUpdateFieldId));
    if (key.IsNull())
        return;
    if (!FTable->Locate(FKeyFieldName, key))
        db::DatabaseError("Record not found", FTable);
    // A changed key is found by the value the database still holds.
    const db::Variant& stored = Original.at(static_cast<size_t>(FUpdateFieldId));
    // For example, when the key changed from 10 to 12, Locate finds 12 in the table, while the
    // where clause uses 10 from Original. A null original falls back to the current key.
    const db::Variant& where = stored.IsNull() ? key : stored;
    std::string text = UpdateStatement(FTable, FTableName, FUpdateFieldId, FDecimals, FFilterTag, FFilterTags,
                                       static_cast<int32_t>(where.AsInt64()));
    std::string sets;
    int32_t n = 0;
    // The key field is skipped, so the set list never includes it.
    auto parts = Parts(FTable, FFilterTags, FFilterTag, FUpdateFieldId, "", "", FDecimals);
    for (const TPart& part : parts)
        sets += (sets.empty() ? "" : ",") + part.Field->FieldName() + "=:P" + std::to_string(n++);
    FQuery->SQL()->Add("update " + FTableName + " set " + sets + " where " + FKeyFieldName + "=:KEYVALUE");
    n = 0;
    for (const TPart& part : parts)
        SetParam(FQuery->ParamByName("P" + std::to_string(n++)), part.Field->DataType(), part.Field->AsVariant());
    SetParam(FQuery->ParamByName("KEYVALUE"), FTable->Fields()->Fields(FUpdateFieldId)->DataType(), where);
    Execute(text);
}

// ---- memory table

TKvkbmMemTable::TKvkbmMemTable(rtl::TComponent* AOwner) : db::TMemDataSet(AOwner), FSQL(new rtl::TStringList()) {}

TKvkbmMemTable::~TKvkbmMemTable()
{
    // Deleting the timer also drops its connection, so no tick reaches this table afterwards.
    delete FTimer;
    rtl::Free(FLoadingQuery);
    rtl::Free(FSQL);
}

void TKvkbmMemTable::SetSQL(const rtl::TStringList* Value)
{
    // Copies only on a change; BeginUpdate and EndUpdate group the list's notifications into one.
    // The loading query, once created, keeps the text it copied.
    if (Value->Text() != FSQL->Text()) {
        FSQL->BeginUpdate();
        FSQL->SetText(Value->Text());
        FSQL->EndUpdate();
    }
}

TUniKvQuery* TKvkbmMemTable::MakeLoadingQuery()
{
    // Created lazily as a read-only query that copies the SQL text at creation; LoadRows frees it,
    // so the next open picks up the current text.
    if (!FLoadingQuery) {
        FLoadingQuery = new TUniKvQuery();
        FLoadingQuery->SetDatabaseName(Databasename);
        FLoadingQuery->SetSessionName(Sessionname);
        FLoadingQuery->SetRequestLive(false);
        FLoadingQuery->SQL()->SetText(FSQL->Text());
    }
    return FLoadingQuery;
}

void TKvkbmMemTable::InternalInitFieldDefs()
{
    // Without declared fields the table takes the statement's columns.
    if (FieldCount() > 0 || FieldDefs()->Count() > 0 || rtl::Trim(FSQL->Text()).empty())
        return;
    TUniKvQuery* query = MakeLoadingQuery();
    query->InitFieldDefs();
    for (int32_t i = 0; i < query->FieldDefs()->Count(); ++i) {
        const db::TFieldDef* def = query->FieldDefs()->Items(i);
        // Each column's name, type and size are copied, and no field is marked required.
        FieldDefs()->Add(def->Name, def->DataType, def->Size, false);
    }
}

void TKvkbmMemTable::LoadRows()
{
    TUniKvQuery* query = MakeLoadingQuery();
    try {
        LoadFromDataSet(query);
    } catch (...) {
        // The query is released on both paths, so a failed load does not leave an open query
        // behind.
        rtl::FreeAndNil(FLoadingQuery);
        throw;
    }
    rtl::FreeAndNil(FLoadingQuery);
}

void TKvkbmMemTable::DoAfterOpen()
{
    db::TMemDataSet::DoAfterOpen();
    // A table without a statement opens empty and keeps its own versioning setting.
    if (rtl::Trim(FSQL->Text()).empty())
        return;
    // During the load, versioning follows EnableVersioningAtOpening; it is then turned on so later
    // edits are recorded for UpdateDelta.
    SetEnableVersioning(EnableVersioningAtOpening);
    LoadRows();
    SetEnableVersioning(true);
}

void TKvkbmMemTable::DoAfterInsert()
{
    // Rows copied in during a load keep their own keys; only new user rows draw a generator value,
    // and they draw it before the inherited step runs.
    if (!IsLoading() && AutoGenerator)
        NextKey();
    db::TMemDataSet::DoAfterInsert();
}

void TKvkbmMemTable::DoBeforeClose()
{
    // Writes pending changes before closing, since closing the memory table would drop them.
    if (AutoUpdateDelta)
        UpdateDelta();
    db::TMemDataSet::DoBeforeClose();
}

void TKvkbmMemTable::Refresh()
{
    // Closing first may write the delta through DoBeforeClose; opening then reloads the rows from
    // the statement.
    Close();
    Open();
}

int32_t TKvkbmMemTable::NextKey()
{
    // Returns -1 without a generator and leaves the key field unchanged.
    if (GeneratorName.empty())
        return -1;
    // Takes the next generator value with increment 1, stores it for LastKey, and writes it into
    // the key field at UpdateFieldId.
    FLastKey = AlgGeneratorValue(0, Databasename, GeneratorName, 1);
    Fields()->Fields(UpdateFieldId)->SetAsInteger(FLastKey);
    return FLastKey;
}

void TKvkbmMemTable::UpdateDelta()
{
    if (!Active())
        return;
    // Without a table name, it is taken from the statement text and kept in TableName for later
    // calls.
    if (TableName.empty()) {
        TableName = db::SqlUpdatingTable(FSQL->Text());
        if (TableName.empty())
            throw rtl::Exception("Error in Gettablename");
    }
    auto* handler = new TkbmKorVaneDeltaHandler(this, Databasename, Sessionname, TableName, FilterTags, FilterTag,
                                                UpdateFieldId, UpdateValueFieldId, FDecimals, GeneratorName,
                                                GeneratorField);
    // The handler lives only for this call; when it is destroyed it unregisters itself from the
    // table.
    rtl::Owned<TkbmKorVaneDeltaHandler> owned(handler);
    if (SplashScreen)
        handler->BeforeStatement = SplashScreen;
    try {
        Resolve();
    } catch (const std::exception& e) {
        // Resolve errors are rethrown with their message prefixed. CheckPoint runs only after a
        // full resolve, and its own error message is replaced.
        throw rtl::Exception(std::string("Error in resolve: ") + e.what());
    }
    try {
        CheckPoint();
    } catch (const std::exception&) {
        throw rtl::Exception("Error in checkpoint");
    }
}

void TKvkbmMemTable::SetUseMasterTimer(bool Value)
{
    // Any change of the flag resets MasterTimerEnable to false, so the timer must be switched on
    // here before enabling it.
    if (Value == FUseMasterTimer)
        return;
    FUseMasterTimer = Value;
    FMasterTimerEnable = false;
    if (Value) {
        FTimer = new QTimer();
        // QTimer intervals are in milliseconds, so the default MasterReactionTime of 30 ticks
        // every 30 ms once started.
        FTimer->setInterval(MasterReactionTime);
        QObject::connect(FTimer, &QTimer::timeout, [this] { ReloadFromTimer(); });
    } else {
        delete FTimer;
        FTimer = nullptr;
    }
}

void TKvkbmMemTable::SetMasterTimerEnable(bool Value)
{
    if (Value == FMasterTimerEnable)
        return;
    // The flag is stored even without a timer; only an existing timer is started or stopped.
    FMasterTimerEnable = Value;
    if (FTimer) {
        if (Value)
            FTimer->start();
        else
            FTimer->stop();
    }
}

void TKvkbmMemTable::ReloadFromTimer()
{
    // Each tick stops the timer first and does not start it again here.
    if (FTimer)
        FTimer->stop();
    // The rows come from the statement anew: the loading query is released
    // once the table has loaded.
    bool keep = EnableVersioningAtOpening;
    // The reload uses FReloadVersioning and turns AutoUpdateDelta off, so the close does not write
    // pending changes. Both settings are restored on success and on failure.
    EnableVersioningAtOpening = FReloadVersioning;
    bool autoUpdate = AutoUpdateDelta;
    AutoUpdateDelta = false;
    try {
        Close();
        Open();
    } catch (...) {
        EnableVersioningAtOpening = keep;
        AutoUpdateDelta = autoUpdate;
        throw;
    }
    EnableVersioningAtOpening = keep;
    AutoUpdateDelta = autoUpdate;
    // CheckPoint makes the freshly loaded rows the baseline, so they are not resolved as changes
    // later.
    CheckPoint();
    SetEnableVersioning(true);
    if (OnReload)
        OnReload(this);
}
