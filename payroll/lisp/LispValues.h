// Values, named variables and variable lists of the payroll rule language.
//
// A value (TParam) is a type code and a payload. The codes that carry data:
//   -11 Boolean, -12 number (double), -13 and -15..-17 string (an empty text is
//   stored as one blank), -14 list of values, -20 handle (an output target of
//   the host, not owned), -21 variable-list reference (not owned), -25 triple of
//   doubles, -30 keyword trace result and -300 database-system name (texts),
//   -500 variable list (owned), -600 dataset (shared: copies of the value use
//   the same dataset, which is closed and freed with the last of them), -700
//   viewer form (a reference; the host owns the form), 0 error value.
// Construction codes convert text: -1 Boolean ("TRUE"/"T" true, "FALSE"/"NIL"
// and anything else false), -2 number, -3 string, -5 triple (up to three
// numbers separated by blanks, missing ones 0).
//
// A named value (TAtom) lives in a variable list (TVar_Col), sorted by name
// with byte order, one variable per name. A variable field (TLispField) is an
// atom with a description and the selection code of the form that edits it.
// An environment is a list of variable lists, the innermost scope first.
//
// Ownership: a value belongs to whoever holds it. A list owns its elements, a
// variable list its variables, an argument list (TParamList) the arguments a
// keyword has not yet taken. Everything that hands a value out hands out a new
// one that the receiver frees.
#pragma once

#include "Component.h"
#include "Handles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TDataSet;
}

class TParam;
class TAtom;
class TVar_Col;

// Type codes.
enum : int16_t {
    ptError = 0,
    ptBoolean = -11,
    ptNumber = -12,
    ptString = -13,
    ptList = -14,
    ptString15 = -15,
    ptString16 = -16,
    ptString17 = -17,
    ptHandle = -20,
    ptVarListRef = -21,
    ptTriple = -25,
    ptTraceResult = -30,
    ptDbms = -300,
    ptVarList = -500,
    ptDataSet = -600,
    ptViewer = -700,
};

// Construction codes that convert text.
enum : int16_t {
    pcBooleanText = -1,
    pcNumberText = -2,
    pcStringText = -3,
    pcTripleText = -5,
};

// Where PRINC writes: an output target that the host provides.
class ILispOutput {
public:
    virtual ~ILispOutput() = default;
    virtual void Write(const std::string& Text) = 0;
};

// True for the string codes (-13, -15, -16, -17).
bool IsStringCode(int16_t Code);

// An owning list of values: the arguments of a keyword and the payload of a
// list value.
class TParamList {
public:
    TParamList() = default;
    ~TParamList();
    TParamList(const TParamList&) = delete;
    TParamList& operator=(const TParamList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    // The value at Index (still owned by the list); raises EListError when out of range.
    TParam* Items(int32_t Index) const;
    TParam* Last() const { return FItems.empty() ? nullptr : FItems.back(); }
    // Takes over Value (nil is ignored).
    void Add(TParam* Value);
    // Removes the first value and hands it to the caller (nil when empty).
    rtl::Owned<TParam> TakeFirst();
    // Removes the last value and hands it to the caller.
    rtl::Owned<TParam> TakeLast();
    void Clear();
    // Copies of every value.
    void CopyFrom(const TParamList& Source);

private:
    std::vector<TParam*> FItems;
};

class TParam : public rtl::TPersistent {
    RTL_DECLARE_CLASS(TParam)
public:
    // A value of Code with an empty payload (0 for numbers, false, an empty
    // list, a blank string, a new variable list for -500).
    explicit TParam(int16_t Code = ptError);
    ~TParam() override;

    static TParam* NewBoolean(bool Value);
    static TParam* NewNumber(double Value);
    static TParam* NewString(const std::string& Value, int16_t Code = ptString);
    static TParam* NewTriple(double A, double B, double C);
    static TParam* NewError() { return new TParam(ptError); }
    // Takes over DataSet: the last value that refers to it closes and frees it.
    static TParam* NewDataSet(db::TDataSet* DataSet);
    static TParam* NewHandle(ILispOutput* Output);
    static TParam* NewViewer(rtl::TObject* Form);
    // A value built by a construction code from text (-1, -2, -3, -5); other
    // codes store the text as a string.
    static TParam* FromText(int16_t ConstructionCode, const std::string& Text);

    int16_t TypeCode() const { return FType; }
    bool IsNumber() const { return FType == ptNumber; }
    bool IsBoolean() const { return FType == ptBoolean; }
    bool IsString() const { return IsStringCode(FType); }

    bool AsBoolean() const { return FBoolean; }
    double AsNumber() const { return FNumber; }
    const std::string& AsString() const { return FText; }
    TParamList& AsList() { return *FList; }
    const TParamList& AsList() const { return *FList; }
    const std::array<double, 3>& AsTriple() const { return FTriple; }
    TVar_Col* AsVarList() const { return FVarList; }
    db::TDataSet* AsDataSet() const { return FDataSet.get(); }
    ILispOutput* AsOutput() const { return FOutput; }
    rtl::TObject* AsObject() const { return FObject; }

    void SetBoolean(bool Value) { FBoolean = Value; }
    void SetNumber(double Value) { FNumber = Value; }
    void SetString(const std::string& Value);

    // A new value of the same type and payload (lists and variable lists are
    // copied deeply; a dataset is shared). For an atom: an atom of the same name.
    virtual TParam* Copy() const;

    // The value as plain text: lists "<lijst>", numbers with 2 decimals in a
    // 16-character field, Booleans "1"/"0"; trimmed on the left unless it is a
    // single blank.
    std::string AsText() const;
    // "Var lijst", "lijst", "String", "Getal", "Boolean"; "" for other types.
    std::string TypeName() const;
    // "<Param><Type>type name</Type><Value>text</Value></Param>".
    virtual std::string XmlText() const;

    // Called when the value is destroyed.
    std::function<void(TParam* Sender)> OnDestroy;

protected:
    // Moves Source's type and payload into this value; Source is left an error
    // value with no payload.
    void TakePayload(TParam& Source);
    void CopyPayloadFrom(const TParam& Source);

private:
    friend class TAtom;
    void ReleasePayload();

    int16_t FType;
    bool FBoolean = false;
    double FNumber = 0;
    std::string FText;
    std::array<double, 3> FTriple{0, 0, 0};
    std::unique_ptr<TParamList> FList;
    TVar_Col* FVarList = nullptr;
    std::shared_ptr<db::TDataSet> FDataSet;
    ILispOutput* FOutput = nullptr;
    rtl::TObject* FObject = nullptr;
};

// Escapes &, <, >, " and ' for an XML text.
std::string LispXmlEscape(const std::string& Text);

// A tree view to show variables in (the host's; tests record what is added).
class ILispTreeView {
public:
    virtual ~ILispTreeView() = default;
    // Adds a node below Parent (nil: a root node) and answers its handle.
    virtual void* AddNode(void* Parent, const std::string& Text) = 0;
};

class TAtom : public TParam {
    RTL_DECLARE_CLASS(TAtom)
public:
    explicit TAtom(const std::string& Name = "", int16_t Code = ptError);
    ~TAtom() override;

    // An atom named Name that takes over Value's payload; Value is freed.
    static TAtom* CreateFrom(const std::string& Name, TParam* Value);
    // An atom with an empty variable list.
    static TAtom* CreateList(const std::string& Name);

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

    // Adds Field (taken over) to a list atom; any other atom shows the
    // information "Atom is geen lijst" and frees Field.
    virtual void AddChild(TAtom* Field);
    // The value part of the display text.
    virtual std::string ValueText() const;
    // The name (in double quotes when it holds a blank), a blank and the value.
    virtual std::string DisplayText() const;
    virtual void ValueChanged() {}
    // List atoms become a node with their members below; strings, numbers and
    // Booleans a node "name : value".
    virtual void AddToTree(ILispTreeView& Tree, void* Parent) const;
    virtual std::string ClearText() const { return ValueText(); }
    // A copy of a string, number, Boolean or triple atom; nil for other types.
    virtual TAtom* Clone() const;
    // "<tr><td>name</td><td>value</td></tr>".
    virtual std::string HtmlRow() const;
    TParam* Copy() const override;

protected:
    std::string HtmlCells() const;

private:
    std::string FName;
};

// Process-wide defaults for the three attributes of a new field.
struct TLispFieldDefaults {
    int32_t Attribute1 = 0;
    int32_t Attribute2 = 0;
    int32_t Attribute3 = 0;
};
TLispFieldDefaults& LispFieldDefaults();

class TLispField : public TAtom {
    RTL_DECLARE_CLASS(TLispField)
public:
    explicit TLispField(const std::string& Name = "", int16_t Code = ptError);

    const std::string& Description() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    // The selection code of the form that edits the value.
    const std::string& Reference() const { return FReference; }
    void SetReference(const std::string& Value) { FReference = Value; }
    uint8_t Flag() const { return FFlag; }
    void SetFlag(uint8_t Value) { FFlag = Value; }
    bool Edited() const { return FEdited; }
    void SetEdited(bool Value) { FEdited = Value; }
    int32_t Attribute(int Index) const { return FAttributes.at(static_cast<size_t>(Index)); }

    void AddChild(TAtom* Field) override;
    std::string DisplayText() const override;
    std::string XmlText() const override;
    std::string HtmlRow() const override;
    TAtom* Clone() const override;
    TParam* Copy() const override;

private:
    void CopyFieldFrom(const TLispField& Source);

    std::string FDescription;
    std::string FReference;
    uint8_t FFlag = 0;
    bool FEdited = true;
    std::array<int32_t, 3> FAttributes{};
};

class TVar_Col : public rtl::TObject {
    RTL_DECLARE_CLASS(TVar_Col)
public:
    TVar_Col() = default;
    ~TVar_Col() override;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TAtom* Items(int32_t Index) const;
    // True with Index of Name when present, else false with its insertion point.
    bool Find(const std::string& Name, int32_t& Index) const;
    TAtom* FindAtom(const std::string& Name) const;

    TAtom* Owner() const { return FOwner; }
    void SetOwner(TAtom* Value) { FOwner = Value; }
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t Value) { FPosition = Value; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool Value) { FFlag = Value; }

    // Stores Value (taken over) under Name. A dotted name a.b creates the list
    // a when it is missing and continues inside it; a missing plain name gets a
    // new atom (a field given as Value takes the name and is inserted itself);
    // an existing variable list continues inside (a plain name replaces it);
    // an existing other variable is replaced.
    virtual void SetValue(const std::string& Name, TParam* Value);
    // SetValue with a copy of Source.
    virtual void Put(const std::string& Name, const TParam& Source);
    virtual void AddToTree(ILispTreeView& Tree, void* Parent) const;
    // Same count, every variable present in Other, and variables of the same
    // type equal (strings and Booleans exactly, numbers within the tolerance).
    virtual bool SameAs(const TVar_Col& Other) const;

    // Inserts Field (taken over) at its place, or puts it in the place of the
    // variable of that name, which is freed.
    void AddOrReplace(TAtom* Field);
    // A deep copy.
    TVar_Col* CopyList() const;
    void Clear();

private:
    std::vector<TAtom*> FItems;
    TAtom* FOwner = nullptr;
    int32_t FPosition = 0;
    bool FFlag = false;
};

// The tolerance for numbers in SameAs (0.001 at start-up).
double& LispNumberTolerance();

// Scopes, innermost first; the environment does not own them.
class TLispEnvironment {
public:
    TLispEnvironment() = default;
    explicit TLispEnvironment(std::vector<TVar_Col*> Scopes) : FScopes(std::move(Scopes)) {}
    int32_t Count() const { return static_cast<int32_t>(FScopes.size()); }
    TVar_Col* Scope(int32_t Index) const { return FScopes.at(static_cast<size_t>(Index)); }
    void PushInner(TVar_Col* Scope) { FScopes.insert(FScopes.begin(), Scope); }
    void PopInner() { FScopes.erase(FScopes.begin()); }

private:
    std::vector<TVar_Col*> FScopes;
};

// Stores Value (taken over) in scope 0 (raises EListError without scopes).
void SetLocal(TLispEnvironment& Env, const std::string& Name, TParam* Value);
// Stores Value in the first scope that holds the first segment of Name, else in scope 0.
void SetGlobal(TLispEnvironment& Env, const std::string& Name, TParam* Value);
// The variable Name (a dotted path through variable lists) as it is stored; nil
// when no scope holds it. The first segment is the text before the first "."
// (the whole name when the "." is first or absent).
TAtom* FindVariable(const TLispEnvironment& Env, const std::string& Name);
// A copy of the variable Name; nil when no scope holds it.
TParam* Lookup(const TLispEnvironment& Env, const std::string& Name);
// The variable list named Name itself; nil when there is none.
TVar_Col* LookupList(const TLispEnvironment& Env, const std::string& Name);
// A string that names a variable is replaced by a copy of the variable; any
// other value comes back unchanged.
rtl::Owned<TParam> ResolveArgument(rtl::Owned<TParam> Value, const TLispEnvironment& Env);

// Number texts of the language. Fixed notation with a full stop, right-aligned
// in Width characters (wider when the number needs it).
std::string LispFixed(double Value, int32_t Width, int32_t Decimals);
