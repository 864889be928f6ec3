// The database keywords (on the Lisp connection) and the variable-definition
// keywords.
#include "LispBuiltins.h"
#include "LispSelection.h"

#include "DataSet.h"
#include "Fields.h"
#include "SysUtils.h"
#include "UniKv.h"

using rtl::Owned;

namespace {

// Yields the dataset held by an argument, or null when the argument is missing or holds another
// type, so each keyword below can test for "no dataset" in one place.
db::TDataSet* DataSetOf(const TParam* Value)
{
    return Value && Value->TypeCode() == ptDataSet ? Value->AsDataSet() : nullptr;
}

// A dataset of the given class on the Lisp connection, opened by Prepare.
template <class DataSet, class Prepare>
TParam* OpenOnConnection(const char* Failure, Prepare prepare)
{
    // Builds a dataset of the given class, ties it to the Lisp connection and its session, lets
    // Prepare set the SQL text or table name, and then opens it. Without a connection nothing is
    // built: the error is reported under the keyword name in Failure, and an error value is
    // returned.
    TUniKvConnection* connection = LispConnection();
    if (!connection) {
        LispError(std::string(Failure) + " : geen verbinding");
        return TParam::NewError();
    }
    try {
        // Owned holds the dataset until it is handed to the returned value, so an exception from
        // Prepare or Open frees it before the catch reports the message.
        Owned<DataSet> dataset(new DataSet());
        dataset->SetConnection(connection);
        dataset->SetSessionName(connection->SessionName());
        prepare(*dataset);
        dataset->Open();
        return TParam::NewDataSet(dataset.Release());
    } catch (const std::exception& e) {
        LispError(std::string(Failure) + " : " + e.what());
        return TParam::NewError();
    }
}

// QUERY takes one argument, the SQL text, which must be a string; otherwise it reports "geen
// string" and yields an error value.
TParam* Query(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> sql = TakeArgument(Args);
    if (!sql || !sql->IsString()) {
        LispError("geen string");
        return TParam::NewError();
    }
    // The lambda captures sql by reference, which holds because OpenOnConnection calls it before
    // returning.
    return OpenOnConnection<TUniKvQuery>("QUERY", [&](TUniKvQuery& q) { q.SetSQL(sql->AsString()); });
}

TParam* Table(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> name = TakeArgument(Args);
    if (!name || !name->IsString()) {
        LispError("Tablename geen string");
        return TParam::NewError();
    }
    return OpenOnConnection<TUniKvTable>("TABLE", [&](TUniKvTable& t) { t.SetTableName(name->AsString()); });
}

db::Variant VariantOf(const TParam& Value)
{
    if (Value.IsNumber())
        return db::Variant(Value.AsNumber());
    if (Value.IsBoolean())
        return db::Variant(Value.AsBoolean());
    return db::Variant(Value.AsString());
}

// The arguments are the field name, the value and the dataset, in that order. Any missing or
// wrongly typed argument yields false rather than an error value.
TParam* Find(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> field = TakeArgument(Args);
    Owned<TParam> value = TakeArgument(Args);
    Owned<TParam> holder = TakeArgument(Args);
    db::TDataSet* dataset = DataSetOf(holder.Get());
    if (!dataset || !field || !field->IsString() || !value)
        return TParam::NewBoolean(false);
    try {
        // A table is opened when needed and searched in the named field. Any other dataset must
        // already be open and have fields, and it is searched in its first field, not in the field
        // argument. An exception gives false.
        if (dynamic_cast<TUniKvTable*>(dataset)) {
            if (!dataset->Active())
                dataset->Open();
            return TParam::NewBoolean(dataset->Locate(field->AsString(), VariantOf(*value)));
        }
        if (!dataset->Active() || dataset->FieldCount() == 0)
            return TParam::NewBoolean(false);
        return TParam::NewBoolean(dataset->Locate(dataset->Fields()->Fields(0)->FieldName(), VariantOf(*value)));
    } catch (const std::exception&) {
        return TParam::NewBoolean(false);
    }
}

// The result is false whether or not a dataset was closed.
TParam* CloseDs(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> holder = TakeArgument(Args);
    if (db::TDataSet* dataset = DataSetOf(holder.Get()))
        dataset->Close();
    return TParam::NewBoolean(false);
}

// The arguments are the field name and then the dataset. Strings come back as text, small
// integers, integers and floats as numbers through AsFloat, and booleans as booleans. Any other
// field type yields null, and a closed dataset or an unknown field yields false.
TParam* GetField(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> name = TakeArgument(Args);
    Owned<TParam> holder = TakeArgument(Args);
    db::TDataSet* dataset = DataSetOf(holder.Get());
    if (!dataset || !name || !name->IsString())
        return TParam::NewBoolean(false);
    db::TField* field = dataset->Active() ? dataset->FindField(name->AsString()) : nullptr;
    if (!field)
        return TParam::NewBoolean(false);
    switch (field->DataType()) {
    case db::TFieldType::ftString:
    case db::TFieldType::ftFixedChar:
    case db::TFieldType::ftWideString: return TParam::NewString(field->AsString());
    case db::TFieldType::ftSmallint:
    case db::TFieldType::ftInteger:
    case db::TFieldType::ftFloat: return TParam::NewNumber(field->AsFloat());
    case db::TFieldType::ftBoolean: return TParam::NewBoolean(field->AsBoolean());
    default: return nullptr;
    }
}

TParam* ViewDbSet(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> holder = TakeArgument(Args);
    db::TDataSet* dataset = DataSetOf(holder.Get());
    // A missing dataset and a missing viewer callback give the same message.
    if (!dataset || !LispDataSetViewer()) {
        LispError("VIEWDBSET : geen dataset viewer");
        return TParam::NewError();
    }
    return TParam::NewViewer(LispDataSetViewer()(dataset));
}

// Moves the cursor one record. The result is true whenever the move did not throw, so it does not
// show whether the end was reached.
TParam* Move(TParamList& Args, bool Forward)
{
    Owned<TParam> holder = TakeArgument(Args);
    db::TDataSet* dataset = DataSetOf(holder.Get());
    if (!dataset)
        return TParam::NewBoolean(false);
    try {
        if (Forward)
            dataset->Next();
        else
            dataset->Prior();
        return TParam::NewBoolean(true);
    } catch (const std::exception&) {
        return TParam::NewBoolean(false);
    }
}

TParam* Next(TParamList& Args, TLispEnvironment&)
{
    return Move(Args, true);
}

TParam* Prev(TParamList& Args, TLispEnvironment&)
{
    return Move(Args, false);
}

TParam* Dbms(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> name = TakeArgument(Args);
    // A missing argument gives empty text, still tagged as ptDbms.
    return TParam::NewString(name ? name->AsText() : "", ptDbms);
}

// ---- variable definitions

bool IsString(const TParam* P)
{
    return P && P->IsString();
}

// Numbers are formatted through LispFixed with 16 and 3, and booleans become "T" or "F".
std::string DefinitionText(const TParam& Value)
{
    if (Value.IsNumber())
        return LispFixed(Value.AsNumber(), 16, 3);
    if (Value.IsBoolean())
        return Value.AsBoolean() ? "T" : "F";
    return Value.AsString();
}

// Adds a field per triple (name, value, reference) of Args to List.
void AddDefinitions(TParamList& Args, TAtom& List, const std::string& Keyword)
{
    // Arguments are taken three at a time, and a trailing one or two are left in Args. A triple
    // whose name or reference is not a string is reported and dropped, while the value may be of
    // any type.
    while (Args.Count() >= 3) {
        Owned<TParam> name = TakeArgument(Args);
        Owned<TParam> value = TakeArgument(Args);
        Owned<TParam> reference = TakeArgument(Args);
        if (!IsString(name.Get()) || !IsString(reference.Get())) {
            LispError(Keyword + " : verkeerde parameters");
            continue;
        }
        std::string ref = rtl::Trim(reference->AsString());
        List.AddChild(CreateVariableField(name->AsString(), rtl::Trim(DefinitionText(*value)), ref));
    }
}

// Returns the variable Name when it is a variable list. Otherwise, with Create, a new empty list
// is set as a local under Name and looked up again, replacing any variable of that name. Without
// Create it returns null.
TAtom* DefinitionList(TLispEnvironment& Env, const std::string& Name, bool Create)
{
    TAtom* list = FindVariable(Env, Name);
    if (list && list->TypeCode() == ptVarList)
        return list;
    if (!Create)
        return nullptr;
    SetLocal(Env, Name, new TParam(ptVarList));
    return FindVariable(Env, Name);
}

TParam* VarDef(TParamList& Args, TLispEnvironment& Env)
{
    // VARDEF always writes to the list "VARDEF" and creates it if needed.
    AddDefinitions(Args, *DefinitionList(Env, "VARDEF", true), "VARDEF");
    return TParam::NewBoolean(false);
}

TParam* AddVarDef(TParamList& Args, TLispEnvironment& Env)
{
    std::string listName = "VARDEF";
    // A count of the form 3n+1 means that the first argument names the list. For example, with 4
    // arguments the first names the list and the other three form one definition. A non-string
    // first argument is dropped, and "VARDEF" is used. Nothing is added when the list does not
    // exist.
    if (Args.Count() % 3 == 1) {
        Owned<TParam> name = TakeArgument(Args);
        if (IsString(name.Get()))
            listName = name->AsString();
    }
    if (TAtom* list = DefinitionList(Env, listName, false))
        AddDefinitions(Args, *list, "ADDVARDEF");
    return TParam::NewBoolean(false);
}

TParam* LlVarDef(TParamList& Args, TLispEnvironment& Env)
{
    // Adds only to an existing "VARDEF" list and never creates it.
    if (TAtom* list = DefinitionList(Env, "VARDEF", false))
        AddDefinitions(Args, *list, "LLVARDEF");
    return TParam::NewBoolean(false);
}

void Add(const char* Name, TBuiltinKeyWord::THandler Handler, bool Traced, bool Resolving)
{
    // Each keyword is registered as kwFunction with the default help texts.
    LispKeywords().Add(new TBuiltinKeyWord(Name, kwFunction, Handler, Traced, Resolving));
}

}  // namespace

// FIELD shares its handler with GETFIELD. EOF and BOF use the NEXT and PREV handlers, so they move
// the cursor instead of testing its position. Only QUERY, TABLE and CLOSEDS resolve string
// arguments that name variables.
void RegisterDbKeywords()
{
    Add("QUERY", Query, true, true);
    Add("TABLE", Table, true, true);
    Add("FIND", Find, true, false);
    Add("CLOSEDS", CloseDs, true, true);
    Add("GETFIELD", GetField, true, false);
    Add("FIELD", GetField, true, false);
    Add("VIEWDBSET", ViewDbSet, true, false);
    Add("NEXT", Next, true, false);
    Add("EOF", Next, true, false);
    Add("PREV", Prev, true, false);
    Add("BOF", Prev, true, false);
    Add("DBMS", Dbms, true, false);
}

void RegisterVarDefKeywords()
{
    // These keywords are neither traced nor resolving, so list names and definition names are
    // taken literally.
    Add("VARDEF", VarDef, false, false);
    Add("ADDVARDEF", AddVarDef, false, false);
    Add("LLVARDEF", LlVarDef, false, false);
}
