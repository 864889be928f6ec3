// Hour kinds: the kinds of worked, paid and absent time (normal work,
// overtime, illness, leave, ...), rows of TBL_HOUR_KIND kept as data items
// whose structure their user hands in. A kind lists the kinds it depends on;
// the hour processor uses these dependencies to decide which kind counts a
// working day.
#pragma once

#include "Handles.h"
#include "kelSerialization.h"
#include "kelSets.h"
#include "un_DataList.h"

#include <cstdint>
#include <string>


// A colour as a number: an RGB value, or a system colour (the high byte set,
// the low byte the system colour's index).
using TColor = int32_t;
// The face colour of buttons, the system colour 15.
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
// The text colour of windows, the system colour 8.
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);

// How an hour kind is shown: a font's name, size in points, colour and style
// (bit 0 bold, 1 italic, 2 underline, 3 strike-out). Published: Name, Size,
// Color, Style.
class TFont : public rtl::TObject {
    RTL_DECLARE_CLASS(TFont)
public:
    TFont() = default;

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    int32_t GetSize() const { return FSize; }
    void SetSize(int32_t Value) { FSize = Value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    int32_t GetStyle() const { return FStyle; }
    void SetStyle(int32_t Value) { FStyle = Value; }

private:
    std::string FName = "Tahoma";
    int32_t FSize = 8;
    TColor FColor = clWindowText;
    int32_t FStyle = 0;
};

class THourKind;

// A kind that Kind depends on. Named after the depending kind; CompareTo
// delegates to the depending kind, so a set of dependencies can be searched
// with an hour kind. It holds an item reference on its depending kind, except
// when that is its own kind (a kind that depends on itself, which its own set
// would otherwise keep alive for ever). Kind is the owner, known without a
// reference: the owner clears it (and a depending kind that is itself) when it
// goes, so a dependency that outlives its kind never points at a freed one.
// The dependencies of a kind. Hour kinds order by name descending, not in
// the byte order a name-ordered set's own name search assumes: this set keeps
// its elements in their CompareTo order and finds a name by looking at each
// (a kind depends on a handful of kinds).
class THourKindDependencySet : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(THourKindDependencySet)
public:
    using TkelNameOrderedSet::TkelNameOrderedSet;
    rtl::TObject* GetByName(const std::string& Name) override;

protected:
    bool DefersInsertion() const override { return false; }
    TkelCompare CompareElements(rtl::TObject* Held, rtl::TObject* Obj) override;
};

class THourKindDependency : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(THourKindDependency)
public:
    THourKindDependency() = default;
    THourKindDependency(THourKind* Kind, THourKind* DependingKind);
    ~THourKindDependency() override;

    THourKind* GetKind() const { return FKind; }
    THourKind* GetDependingKind() const { return FDependingKind; }

    // The depending kind's name; empty without one.
    std::string GetName() override;
    // The depending kind's CompareTo; without one, name order.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

private:
    friend class THourKind;
    // Forgets the owner (and the depending kind when it is the owner).
    void ForgetKind();
    bool HoldsDependingKind() const { return FDependingKind && FDependingKind != FKind; }

    THourKind* FKind = nullptr;
    THourKind* FDependingKind = nullptr;
};

// Published: ID (inherited), Name, Description, Color, Font, DependingKinds.
// Color is clBtnFace and Font a new font after Initialize; DependingKinds an
// empty name-ordered set of THourKindDependency, held by one item reference.
// As a data item it binds and reads ID, Description and Color (under those
// data names). Persisted with its published properties and the many-to-many
// relation "DependingKinds" to the depending kinds (by their ID).
class THourKind : public TStructuredDataItem,
                  public virtual IkelNameOrderedItem,
                  public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(THourKind)
public:
    using TStructuredDataItem::TStructuredDataItem;

    std::string GetName() override { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TFont* GetFont() const { return FFont.Get(); }
    TkelNameOrderedSet* GetDependingKinds() const { return FDependingKinds.Get(); }
    // Takes a reference on the new set before releasing the old one.
    void SetDependingKinds(TkelNameOrderedSet* Value);

    // A dependency on Other, added to DependingKinds; false (the new
    // dependency released) when the set already holds one of that name, for
    // no kind, and when Other depends on this kind, directly or through other
    // kinds (a circle of held kinds would never be freed).
    bool AddDependency(THourKind* Other);
    // Whether Kind is reached from this kind through depending kinds (other
    // than a kind's dependency on itself).
    bool DependsOn(THourKind* Kind);

    // The names compared with TCompare::Strings (descending); Obj must be
    // name-ordered (EIntfCastError "IkelNameOrderedItem interface not
    // supported").
    TkelCompare CompareTo(rtl::TObject* Obj) override;
    // Color clBtnFace, a new font, an empty DependingKinds.
    void Initialize() override;
    // Releases the font and DependingKinds.
    void Finalize() override;
    // The parameters ID, Description and Color.
    void AssignParams(TUniKvQuery* Query) override;
    // The fields ID, Description and Color.
    void ReadFromDataSet(db::TDataSet* DataSet) override;
    // Appends a row with the key and the fields mapped to Description and
    // Color through the structure, and posts it; EIncompleteData without a
    // structure.
    void WriteToDataSet(db::TDataSet* DataSet) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    // The dependencies forget this kind before the set lets them go.
    void ReleaseDependingKinds();

    std::string FName;
    std::string FDescription;
    TColor FColor = 0;
    rtl::Owned<TFont> FFont;
    rtl::ItemRef<TkelNameOrderedSet> FDependingKinds;
};

// A new structure (the caller's) of TBL_HOUR_KIND for hour kinds: key HK_ID
// (ID), HK_DESCRIPTION (Description), HK_COLOR (Color), new keys from the
// generator GN_HOUR_KIND.
TDataStructure* CreateHourKindStructure();

// A new hour kind (count 0) with that ID and name.
THourKind* NewHourKind(int32_t Id, const std::string& Name);
