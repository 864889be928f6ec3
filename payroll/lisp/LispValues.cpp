/*
 * Implements the rule language's values and variable lists. TParam holds a type code and a
 * payload, and a parameter list owns its TParam pointers. TAtom adds a name and text renderings,
 * and TLispField adds a description, a reference, a flag and attributes. TVar_Col keeps atoms
 * sorted by name and finds them by binary search, with dotted names walking into nested list
 * atoms. Copies are deep for nested lists but share datasets, which the last holder closes and
 * frees. An environment is a stack of scopes searched in index order from Scope(0).
 */
#include "LispValues.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "MessageSeam.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

RTL_IMPLEMENT_CLASS(TParam, rtl::TPersistent)
RTL_IMPLEMENT_CLASS(TAtom, TParam)
RTL_IMPLEMENT_CLASS(TLispField, TAtom)
RTL_IMPLEMENT_CLASS(TVar_Col, rtl::TObject)

bool IsStringCode(int16_t Code)
{
    // Besides ptString, every code from ptString17 up to ptString15 inclusive counts as a string.
    return Code == ptString || (Code <= ptString15 && Code >= ptString17);
}

std::string LispFixed(double Value, int32_t Width, int32_t Decimals)
{
    // NaN is the only value unequal to itself.
    if (!std::isfinite(Value))
        return Value != Value ? "Nan" : (Value > 0 ? "+Inf" : "-Inf");
    // The width and decimals passed to snprintf are bounded, and snprintf never writes past the
    // buffer. Example: LispFixed(3.14159, 10, 2) gives "      3.14".
    Width = std::clamp(Width, 0, 255);
    Decimals = std::clamp(Decimals, 0, 64);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%*.*f", static_cast<int>(Width), static_cast<int>(Decimals), Value);
    return buffer;
}

std::string LispXmlEscape(const std::string& Text)
{
    std::string out;
    out.reserve(Text.size());
    for (char c : Text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// ---- TParamList

TParamList::~TParamList()
{
    Clear();
}

TParam* TParamList::Items(int32_t Index) const
{
    // An out-of-range index throws EListError rather than reading outside the vector.
    if (Index < 0 || Index >= Count())
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {Index}));
    return FItems[static_cast<size_t>(Index)];
}

void TParamList::Add(TParam* Value)
{
    // A null value is dropped, so Count counts only non-null items.
    if (Value)
        FItems.push_back(Value);
}

rtl::Owned<TParam> TParamList::TakeFirst()
{
    // An empty list answers an empty Owned, which callers must test.
    if (FItems.empty())
        return rtl::Owned<TParam>();
    TParam* first = FItems.front();
    // Erasing the front shifts every remaining item down by one.
    FItems.erase(FItems.begin());
    return rtl::Owned<TParam>(first);
}

rtl::Owned<TParam> TParamList::TakeLast()
{
    if (FItems.empty())
        return rtl::Owned<TParam>();
    TParam* last = FItems.back();
    FItems.pop_back();
    return rtl::Owned<TParam>(last);
}

void TParamList::Clear()
{
    // The list is empty before the first item is freed.
    std::vector<TParam*> items;
    items.swap(FItems);
    for (TParam* p : items)
        rtl::Free(p);
}

void TParamList::CopyFrom(const TParamList& Source)
{
    // The copy is deep through the virtual Copy, so atoms and fields keep their class. The copies
    // are appended to what this list already holds.
    for (TParam* p : Source.FItems)
        Add(p->Copy());
}

// ---- TParam

namespace {

// Closes and frees a dataset of a value when its last copy goes.
void ReleaseDataSet(db::TDataSet* DataSet)
{
    try {
        DataSet->Close();
    } catch (...) {  // a close that fails still frees the dataset
    }
    try {
        rtl::Free(DataSet);
    } catch (...) {  // see Handles.h: the dataset stays alive, unowned
    }
}

}  // namespace

TParam::TParam(int16_t Code) : FType(Code)
{
    // A new string value holds one blank, never empty text. Lists and variable lists start empty
    // but allocated.
    if (IsStringCode(Code))
        FText = " ";
    else if (Code == ptList)
        FList = std::make_unique<TParamList>();
    else if (Code == ptVarList)
        FVarList = new TVar_Col();
}

TParam::~TParam()
{
    // OnDestroy runs before the payload is released, so it can still read the value.
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {  // a notification never keeps a value alive
        }
    }
    ReleasePayload();
}

void TParam::ReleasePayload()
{
    FList.reset();
    if (FVarList) {
        TVar_Col* list = std::exchange(FVarList, nullptr);
        // The variable list is a raw owned pointer, unhooked before it is destroyed.
        rtl::Destroy(list);
    }
    // This drops only this holder's share. The dataset is closed and freed when no copy holds it.
    FDataSet.reset();
    FText.clear();
    FOutput = nullptr;
    FObject = nullptr;
}

TParam* TParam::NewBoolean(bool Value)
{
    auto* p = new TParam(ptBoolean);
    p->FBoolean = Value;
    return p;
}

TParam* TParam::NewNumber(double Value)
{
    auto* p = new TParam(ptNumber);
    p->FNumber = Value;
    return p;
}

TParam* TParam::NewString(const std::string& Value, int16_t Code)
{
    // ptTraceResult, ptDbms and the string codes are kept; any other code becomes ptString.
    auto* p = new TParam(IsStringCode(Code) || Code == ptTraceResult || Code == ptDbms ? Code : int16_t{ptString});
    p->SetString(Value);
    return p;
}

TParam* TParam::NewTriple(double A, double B, double C)
{
    auto* p = new TParam(ptTriple);
    p->FTriple = {A, B, C};
    return p;
}

TParam* TParam::NewDataSet(db::TDataSet* DataSet)
{
    auto* p = new TParam(ptDataSet);
    // A null dataset leaves an empty ptDataSet value.
    if (DataSet)
        p->FDataSet = std::shared_ptr<db::TDataSet>(DataSet, ReleaseDataSet);
    return p;
}

TParam* TParam::NewHandle(ILispOutput* Output)
{
    auto* p = new TParam(ptHandle);
    p->FOutput = Output;
    return p;
}

TParam* TParam::NewViewer(rtl::TObject* Form)
{
    auto* p = new TParam(ptViewer);
    p->FObject = Form;
    return p;
}

namespace {

// Up to three numbers, each followed by a blank; missing ones are 0, and
// whatever cannot be read as a number ends the list.
TParam* TripleFromText(const std::string& Text)
{
    std::array<double, 3> values{0, 0, 0};
    std::istringstream in(Text);
    std::string word;
    for (double& v : values) {
        // Example: "1 2 x 4" gives 1, 2 and 0, and "5" gives 5, 0 and 0.
        if (!(in >> word) || !rtl::TryStrToFloat(word, v))
            break;
    }
    return TParam::NewTriple(values[0], values[1], values[2]);
}

}  // namespace

TParam* TParam::FromText(int16_t ConstructionCode, const std::string& Text)
{
    switch (ConstructionCode) {
    case pcBooleanText:
        // Only exactly "TRUE" or "T" is true, so "true" and " T" are false.
        return NewBoolean(Text == "TRUE" || Text == "T");
    case pcNumberText: {
        double value = 0;
        if (!rtl::TryStrToFloat(rtl::Trim(Text), value))
            value = 0;
        return NewNumber(value);
    }
    case pcTripleText:
        return TripleFromText(Text);
    default:
        return NewString(Text);
    }
}

void TParam::SetString(const std::string& Value)
{
    // Empty text is stored as one blank, which AsText keeps.
    FText = Value.empty() ? std::string(" ") : Value;
}

void TParam::TakePayload(TParam& Source)
{
    // This value's own payload is freed first. The source ends as ptError with its owned parts
    // moved out.
    ReleasePayload();
    FType = Source.FType;
    FBoolean = Source.FBoolean;
    FNumber = Source.FNumber;
    FText = std::move(Source.FText);
    FTriple = Source.FTriple;
    FList = std::move(Source.FList);
    FVarList = std::exchange(Source.FVarList, nullptr);
    FDataSet = std::move(Source.FDataSet);
    FOutput = std::exchange(Source.FOutput, nullptr);
    FObject = std::exchange(Source.FObject, nullptr);
    Source.FType = ptError;
}

void TParam::CopyPayloadFrom(const TParam& Source)
{
    ReleasePayload();
    FType = Source.FType;
    FBoolean = Source.FBoolean;
    FNumber = Source.FNumber;
    FText = Source.FText;
    FTriple = Source.FTriple;
    if (Source.FList) {
        FList = std::make_unique<TParamList>();
        FList->CopyFrom(*Source.FList);
    }
    if (Source.FVarList)
        FVarList = Source.FVarList->CopyList();
    // The dataset is shared, not copied. The output handle and object pointers are copied as they
    // are and not owned.
    FDataSet = Source.FDataSet;
    FOutput = Source.FOutput;
    FObject = Source.FObject;
}

TParam* TParam::Copy() const
{
    // Built as ptError so the constructor allocates nothing for CopyPayloadFrom to throw away.
    auto* p = new TParam(ptError);
    p->CopyPayloadFrom(*this);
    return p;
}

std::string TParam::AsText() const
{
    std::string text;
    if (FType == ptList)
        text = "<lijst>";
    else if (FType == ptNumber)
        text = LispFixed(FNumber, 16, 2);
    else if (FType == ptBoolean)
        text = FBoolean ? "1" : "0";
    else
        text = FText;
    // The lone blank of an empty string survives. Other text loses its leading blanks, which
    // strips the padding LispFixed adds: 3 gives "3.00".
    if (text == " ")
        return text;
    return rtl::TrimLeft(text);
}

std::string TParam::TypeName() const
{
    if (FType == ptVarList)
        return "Var lijst";
    if (FType == ptList)
        return "lijst";
    if (IsString())
        return "String";
    if (FType == ptNumber)
        return "Getal";
    if (FType == ptBoolean)
        return "Boolean";
    return "";
}

std::string TParam::XmlText() const
{
    return "<Param><Type>" + LispXmlEscape(TypeName()) + "</Type><Value>" + LispXmlEscape(AsText()) +
           "</Value></Param>";
}

// ---- TAtom

TAtom::TAtom(const std::string& Name, int16_t Code) : TParam(Code), FName(Name)
{
    // The nested list of a new list atom is owned by this atom.
    if (AsVarList())
        AsVarList()->SetOwner(this);
}

TAtom::~TAtom() = default;

TAtom* TAtom::CreateFrom(const std::string& Name, TParam* Value)
{
    // Value is taken over and freed after its payload moves into the atom. A null Value leaves the
    // atom with TAtom's default code.
    rtl::Owned<TParam> source(Value);
    auto* atom = new TAtom(Name);
    if (source)
        atom->TakePayload(*source);
    // The moved list's owner is set to the new atom.
    if (atom->AsVarList())
        atom->AsVarList()->SetOwner(atom);
    return atom;
}

TAtom* TAtom::CreateList(const std::string& Name)
{
    return new TAtom(Name, ptVarList);
}

void TAtom::AddChild(TAtom* Field)
{
    // The child is taken over at once, so it is freed when this atom is not a list.
    rtl::Owned<TAtom> child(Field);
    if (TypeCode() != ptVarList) {
        rtl::ShowInformation("Atom is geen lijst");
        return;
    }
    // A child with the same name replaces the old one, which is freed.
    AsVarList()->AddOrReplace(child.Release());
}

namespace {

std::string NumberDisplayText(double Value)
{
    double whole = 0;
    // The fraction keeps the number's sign: a negative number's is always below
    // the bound, so every negative number shows as a whole number.
    double fraction = std::modf(Value, &whole);
    // Whole numbers lose every '.' and ',' the format inserted, leaving digits and a sign.
    if (fraction < 1e-11) {
        std::string text = rtl::FormatFloat("#,##0", Value);
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '.' || c == ','; }),
                   text.end());
        return text;
    }
    std::string text = rtl::FormatFloat("#,##0.000", Value);
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

}  // namespace

std::string TAtom::ValueText() const
{
    if (IsString()) {
        const std::string& text = AsString();
        // Text containing a blank, or of 1024 bytes or more, is quoted, and only then trimmed.
        if (text.find(' ') != std::string::npos || text.size() >= 1024)
            return "\"" + rtl::Trim(text) + "\"";
        return text;
    }
    if (IsNumber())
        return NumberDisplayText(AsNumber());
    if (IsBoolean())
        return AsBoolean() ? "T" : "F";
    return AsText();
}

std::string TAtom::DisplayText() const
{
    // A name containing a blank is quoted so that the name and the value stay apart.
    std::string name = FName.find(' ') != std::string::npos ? "\"" + FName + "\"" : FName;
    return name + " " + ValueText();
}

void TAtom::AddToTree(ILispTreeView& Tree, void* Parent) const
{
    // A list atom becomes a node with its items as children. Types other than list, string, number
    // and Boolean add nothing.
    if (TypeCode() == ptVarList) {
        void* node = Tree.AddNode(Parent, FName);
        AsVarList()->AddToTree(Tree, node);
        return;
    }
    if (IsString() || IsNumber() || IsBoolean())
        Tree.AddNode(Parent, FName + " : " + ValueText());
}

TAtom* TAtom::Clone() const
{
    // Only strings, numbers, Booleans and triples clone; every other type answers nullptr, unlike
    // Copy.
    if (!(IsString() || IsNumber() || IsBoolean() || TypeCode() == ptTriple))
        return nullptr;
    auto* atom = new TAtom(FName);
    atom->CopyPayloadFrom(*this);
    return atom;
}

TParam* TAtom::Copy() const
{
    auto* atom = new TAtom(FName);
    atom->CopyPayloadFrom(*this);
    if (atom->AsVarList())
        atom->AsVarList()->SetOwner(atom);
    return atom;
}

std::string TAtom::HtmlCells() const
{
    // Name and value go into the cells without escaping, unlike XmlText.
    return "<td>" + FName + "</td><td>" + ValueText() + "</td>";
}

std::string TAtom::HtmlRow() const
{
    return "<tr>" + HtmlCells() + "</tr>";
}

// ---- TLispField

TLispFieldDefaults& LispFieldDefaults()
{
    static TLispFieldDefaults defaults;
    return defaults;
}

TLispField::TLispField(const std::string& Name, int16_t Code) : TAtom(Name, Code)
{
    // Each new field takes the three attributes as the defaults hold them when it is built.
    const TLispFieldDefaults& d = LispFieldDefaults();
    FAttributes = {d.Attribute1, d.Attribute2, d.Attribute3};
}

void TLispField::AddChild(TAtom* Field)
{
    TAtom::AddChild(Field);
    // FEdited is set even when the base refuses the child because this atom is not a list.
    FEdited = true;
}

std::string TLispField::DisplayText() const
{
    return TAtom::DisplayText() + " " + FReference;
}

std::string TLispField::XmlText() const
{
    return "<Field>" + TAtom::XmlText() + "<Desc>" + LispXmlEscape(FDescription) + "</Desc><Ref>" +
           LispXmlEscape(FReference) + "</Ref></Field>";
}

std::string TLispField::HtmlRow() const
{
    return "<tr>" + HtmlCells() + "<td>" + FDescription + "</td></tr>";
}

void TLispField::CopyFieldFrom(const TLispField& Source)
{
    CopyPayloadFrom(Source);
    FDescription = Source.FDescription;
    FReference = Source.FReference;
    FFlag = Source.FFlag;
    FEdited = Source.FEdited;
    FAttributes = Source.FAttributes;
    // The owner is reset so the copied nested list belongs to this field.
    if (AsVarList())
        AsVarList()->SetOwner(this);
}

TAtom* TLispField::Clone() const
{
    if (!(IsString() || IsNumber() || IsBoolean() || TypeCode() == ptTriple))
        return nullptr;
    auto* field = new TLispField(Name());
    field->CopyFieldFrom(*this);
    return field;
}

TParam* TLispField::Copy() const
{
    auto* field = new TLispField(Name());
    field->CopyFieldFrom(*this);
    return field;
}

// ---- TVar_Col

double& LispNumberTolerance()
{
    // In SameAs, numbers that differ by at most this amount are equal. Example: 1.0005 and 1.0
    // match.
    static double tolerance = 0.001;
    return tolerance;
}

TVar_Col::~TVar_Col()
{
    Clear();
}

void TVar_Col::Clear()
{
    std::vector<TAtom*> items;
    items.swap(FItems);
    for (TAtom* a : items)
        rtl::Free(a);
}

TAtom* TVar_Col::Items(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {Index}));
    return FItems[static_cast<size_t>(Index)];
}

bool TVar_Col::Find(const std::string& Name, int32_t& Index) const
{
    auto it = std::lower_bound(FItems.begin(), FItems.end(), Name,
                               [](const TAtom* a, const std::string& n) { return a->Name().compare(n) < 0; });
    // When the name is absent, Index is the point where it would be inserted.
    Index = static_cast<int32_t>(it - FItems.begin());
    return it != FItems.end() && (*it)->Name() == Name;
}

TAtom* TVar_Col::FindAtom(const std::string& Name) const
{
    int32_t index = 0;
    return Find(Name, index) ? FItems[static_cast<size_t>(index)] : nullptr;
}

void TVar_Col::AddOrReplace(TAtom* Field)
{
    int32_t index = 0;
    if (Find(Field->Name(), index)) {
        // The replaced atom is freed, so any pointer to it from FindAtom becomes invalid.
        TAtom* old = std::exchange(FItems[static_cast<size_t>(index)], Field);
        rtl::Free(old);
        return;
    }
    FItems.insert(FItems.begin() + index, Field);
}

namespace {

// The first segment of a dotted name and the rest: the whole name when the
// "." is first or absent.
bool SplitFirstSegment(const std::string& Name, std::string& First, std::string& Rest)
{
    size_t dot = Name.find('.');
    // Example: "a.b.c" splits into "a" and "b.c", while ".a" and "a" are taken whole.
    if (dot == std::string::npos || dot == 0) {
        First = Name;
        Rest.clear();
        return false;
    }
    First = Name.substr(0, dot);
    Rest = Name.substr(dot + 1);
    return true;
}

}  // namespace

void TVar_Col::SetValue(const std::string& Name, TParam* Value)
{
    rtl::Owned<TParam> value(Value);
    std::string first, rest;
    if (SplitFirstSegment(Name, first, rest)) {
        TAtom* list = FindAtom(first);
        // A missing first segment, or one holding a value that is not a list, is replaced by a new
        // empty list, and the old value is freed.
        if (!list || list->TypeCode() != ptVarList) {
            list = TAtom::CreateList(first);
            AddOrReplace(list);
        }
        list->AsVarList()->SetValue(rest, value.Release());
        return;
    }
    TAtom* atom = nullptr;
    // A field keeps its class and extra data and is renamed to this segment. Any other value is
    // wrapped in a new atom that takes its payload.
    if (auto* field = dynamic_cast<TLispField*>(value.Get())) {
        field->SetName(Name);
        atom = field;
        value.Release();
    } else {
        atom = TAtom::CreateFrom(Name, value.Release());
    }
    AddOrReplace(atom);
}

void TVar_Col::Put(const std::string& Name, const TParam& Source)
{
    SetValue(Name, Source.Copy());
}

void TVar_Col::AddToTree(ILispTreeView& Tree, void* Parent) const
{
    for (const TAtom* a : FItems)
        a->AddToTree(Tree, Parent);
}

namespace {

bool SameValue(const TAtom& A, const TAtom& B)
{
    if (A.TypeCode() != B.TypeCode())
        return true;  // variables of different types are not compared
    if (A.IsString())
        return A.AsString() == B.AsString();
    if (A.IsBoolean())
        return A.AsBoolean() == B.AsBoolean();
    if (A.IsNumber())
        return std::fabs(A.AsNumber() - B.AsNumber()) <= LispNumberTolerance();
    return true;
}

}  // namespace

bool TVar_Col::SameAs(const TVar_Col& Other) const
{
    // Lists match when their counts are equal and every name here is found in Other with the same
    // value. Nested lists count as equal without their items being compared.
    if (Count() != Other.Count())
        return false;
    for (const TAtom* a : FItems) {
        const TAtom* b = Other.FindAtom(a->Name());
        if (!b || !SameValue(*a, *b))
            return false;
    }
    return true;
}

TVar_Col* TVar_Col::CopyList() const
{
    auto* copy = new TVar_Col();
    copy->FPosition = FPosition;
    copy->FFlag = FFlag;
    // The source is already sorted, so items are appended without searching. Each atom's Copy sets
    // the owner of its nested list.
    for (const TAtom* a : FItems)
        copy->FItems.push_back(static_cast<TAtom*>(a->Copy()));
    return copy;
}

// ---- environment

void SetLocal(TLispEnvironment& Env, const std::string& Name, TParam* Value)
{
    rtl::Owned<TParam> value(Value);
    // The value is always written to Scope(0), even when another scope holds the name.
    Env.Scope(0)->SetValue(Name, value.Release());
}

void SetGlobal(TLispEnvironment& Env, const std::string& Name, TParam* Value)
{
    rtl::Owned<TParam> value(Value);
    std::string first, rest;
    // Only the first segment decides the scope. The first scope holding it takes the whole dotted
    // name, and with none Scope(0) does.
    SplitFirstSegment(Name, first, rest);
    for (int32_t i = 0; i < Env.Count(); ++i) {
        if (Env.Scope(i)->FindAtom(first)) {
            Env.Scope(i)->SetValue(Name, value.Release());
            return;
        }
    }
    Env.Scope(0)->SetValue(Name, value.Release());
}

namespace {

TAtom* FindInList(const TVar_Col& List, const std::string& Name)
{
    std::string first, rest;
    bool dotted = SplitFirstSegment(Name, first, rest);
    TAtom* atom = List.FindAtom(first);
    if (!atom || !dotted)
        return atom;
    // A dotted name that passes through an atom that is not a list finds nothing.
    if (atom->TypeCode() != ptVarList)
        return nullptr;
    return FindInList(*atom->AsVarList(), rest);
}

}  // namespace

TAtom* FindVariable(const TLispEnvironment& Env, const std::string& Name)
{
    for (int32_t i = 0; i < Env.Count(); ++i) {
        if (TAtom* atom = FindInList(*Env.Scope(i), Name))
            return atom;
    }
    return nullptr;
}

TParam* Lookup(const TLispEnvironment& Env, const std::string& Name)
{
    TAtom* atom = FindVariable(Env, Name);
    // The answer is a copy the caller owns, so changing it leaves the variable unchanged.
    return atom ? atom->Copy() : nullptr;
}

TVar_Col* LookupList(const TLispEnvironment& Env, const std::string& Name)
{
    TAtom* atom = FindVariable(Env, Name);
    // Answers the list itself, not a copy; its atom still owns it.
    return atom && atom->TypeCode() == ptVarList ? atom->AsVarList() : nullptr;
}

rtl::Owned<TParam> ResolveArgument(rtl::Owned<TParam> Value, const TLispEnvironment& Env)
{
    // A string argument that names a variable is replaced by a copy of that variable, and the
    // string is freed. Any other argument passes through. Example: "x" with x = 5 gives the number
    // 5.
    if (!Value || !Value->IsString())
        return Value;
    TParam* variable = Lookup(Env, Value->AsString());
    if (!variable)
        return Value;
    return rtl::Owned<TParam>(variable);
}
