/*
 * Implements hour kinds as structured data items with a name, description, colour, font and a set
 * of dependencies on other kinds, together with the dependency and dependency-set types that hold
 * them. A kind holds its dependency set through an item reference. Each dependency holds a
 * reference on its depending kind, except when that kind is its own owner, and the owner clears
 * itself from its dependencies before it lets the set go. AddDependency refuses a dependency that
 * would close a circle of held kinds, which it detects with DependsOn's depth-first walk. Rows are
 * bound, read and written under the data names ID, Description and Color, while relational
 * serialization writes the depending kinds as a many-to-many relation and rebuilds them through
 * AddDependency on read.
 */
#include "un_HourKind.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "UniKv.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_Compare.h"
#include "un_DataStructure.h"

#include <algorithm>
#include <vector>

// Registers TFont with its four published accessor pairs, so a kind's Font offers name, size,
// colour and style as properties.
RTL_IMPLEMENT_CLASS(TFont, rtl::TObject,
    .Property("Name", &TFont::GetName, &TFont::SetName)
    .Property("Size", &TFont::GetSize, &TFont::SetSize)
    .Property("Color", &TFont::GetColor, &TFont::SetColor)
    .Property("Style", &TFont::GetStyle, &TFont::SetStyle))

RTL_IMPLEMENT_CLASS(THourKindDependency, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(THourKindDependencySet, TkelNameOrderedSet)

RTL_IMPLEMENT_CLASS(THourKind, TStructuredDataItem,
    .Property("Name", &THourKind::GetName, &THourKind::SetName)
    .Property("Description", &THourKind::GetDescription, &THourKind::SetDescription)
    .Property("Color", &THourKind::GetColor, &THourKind::SetColor)
    .Property("Font", &THourKind::GetFont, nullptr)
    .Property("DependingKinds", &THourKind::GetDependingKinds, &THourKind::SetDependingKinds))

namespace {

// The data names for parameters and fields; KeyName is both the ID parameter and the data name
// CreateHourKindStructure maps to HK_ID.
constexpr const char* KeyName = "ID";
constexpr const char* DescriptionName = "Description";
constexpr const char* ColorName = "Color";
constexpr const char* DependingKindsName = "DependingKinds";

// Each dependency of the set, in set order.
template <class Fn>
void ForEachDependency(TkelNameOrderedSet* Set, Fn&& Visit)
{
    // A kind whose set was released or never set has a null set, and visiting it does nothing, so
    // callers need no check of their own.
    if (!Set)
        return;
    rtl::Owned<TkelIterator> it(Set->Iterator());
    // The dynamic_cast skips elements that are not dependencies, since a set handed in through
    // SetDependingKinds may hold other items.
    while (it->HasNext())
        if (auto* dependency = dynamic_cast<THourKindDependency*>(it->Next()))
            Visit(dependency);
}

}  // namespace

// ---------------------------------------------------------------- THourKindDependency

THourKindDependency::THourKindDependency(THourKind* Kind, THourKind* DependingKind)
    : FKind(Kind), FDependingKind(DependingKind)
{
    // Only a depending kind other than the owner gets a reference; a self-dependency referenced
    // here would keep its owner alive through the owner's own set.
    if (HoldsDependingKind())
        FDependingKind->_ItemAddRef();
}

THourKindDependency::~THourKindDependency()
{
    // Uses the same test as the constructor, so exactly the reference taken there is released;
    // after ForgetKind a self-dependency has no depending kind and releases nothing.
    if (HoldsDependingKind())
        std::exchange(FDependingKind, nullptr)->_ItemRelease();
}

void THourKindDependency::ForgetKind()
{
    // A self-dependency never took a reference, so it is dropped together with the owner; a
    // dependency on another kind keeps its reference until destruction.
    if (FDependingKind == FKind)
        FDependingKind = nullptr;
    FKind = nullptr;
}

std::string THourKindDependency::GetName()
{
    // A dependency whose depending kind was forgotten still has a name (the empty one), so the set
    // can keep ordering it.
    return FDependingKind ? FDependingKind->GetName() : std::string();
}

TkelCompare THourKindDependency::CompareTo(rtl::TObject* Obj)
{
    // Delegating to the depending kind gives a dependency the same order as that kind, so the set
    // can be searched with a kind.
    if (FDependingKind)
        return FDependingKind->CompareTo(Obj);
    // Without a depending kind the dependency sorts as the empty name against Obj's name.
    return TCompare::Strings(std::string(), TObjectToIkelNameOrderedItem(Obj)->GetName());
}

// ---------------------------------------------------------------- THourKindDependencySet

rtl::TObject* THourKindDependencySet::GetByName(const std::string& Name)
{
    // A linear scan by exact name, because elements sit in CompareTo order rather than in byte
    // order of names; the first match is returned.
    rtl::Owned<TkelIterator> it(Iterator());
    while (it->HasNext()) {
        rtl::TObject* element = it->Next();
        if (IkelNameOrderedItem* named = rtl::Query<IkelNameOrderedItem>(element); named && named->GetName() == Name)
            return element;
    }
    // No match, and an empty set, both give null.
    return nullptr;
}

TkelCompare THourKindDependencySet::CompareElements(rtl::TObject* Held, rtl::TObject* Obj)
{
    return TkelOrderedSet::CompareElements(Held, Obj);
}

// ---------------------------------------------------------------- THourKind

void THourKind::SetDependingKinds(TkelNameOrderedSet* Value)
{
    // Assigning the set that is already held must not let its dependencies forget this kind.
    if (Value == FDependingKinds.Get())
        return;
    // keep holds the new set across ReleaseDependingKinds, which resets FDependingKinds.
    rtl::ItemRef<TkelNameOrderedSet> keep(Value);
    ReleaseDependingKinds();
    FDependingKinds = keep;
}

void THourKind::ReleaseDependingKinds()
{
    // The dependencies of this kind forget it before the set lets them go.
    ForEachDependency(FDependingKinds.Get(), [this](THourKindDependency* Dependency) {
        // Only dependencies owned by this kind are told; dependencies that another kind owns in a
        // shared set stay intact.
        if (Dependency->GetKind() == this)
            Dependency->ForgetKind();
    });
    FDependingKinds.Reset();
}

// Example: A depends on B and B on C; A->DependsOn(C) visits A and pushes B, then visits B and
// finds C. A dependency on the visited kind itself is neither a match nor a next step, so a
// self-dependency alone never makes a kind reachable.
bool THourKind::DependsOn(THourKind* Kind)
{
    // Depth first over the depending kinds, each kind visited once.
    std::vector<THourKind*> pending{this};
    std::vector<THourKind*> seen;
    while (!pending.empty()) {
        THourKind* current = pending.back();
        pending.pop_back();
        // The seen list keeps a circle of dependencies from being walked for ever.
        if (std::find(seen.begin(), seen.end(), current) != seen.end())
            continue;
        seen.push_back(current);
        bool found = false;
        ForEachDependency(current->FDependingKinds.Get(), [&](THourKindDependency* Dependency) {
            THourKind* next = Dependency->GetDependingKind();
            if (next == Kind && next != current)
                found = true;
            else if (next && next != current)
                pending.push_back(next);
        });
        // A match is reported only after the whole set of the current kind has been visited.
        if (found)
            return true;
    }
    return false;
}

bool THourKind::AddDependency(THourKind* Other)
{
    // With no kind to depend on, nothing is added.
    if (!Other)
        return false;
    // A dependency holds its depending kind: a kind that depends on this one
    // (directly or through others) would close a circle of references that
    // nothing frees.
    if (Other != this && Other->DependsOn(this))
        return false;
    // A kind released by Finalize has no set; an empty one is made on demand.
    if (!FDependingKinds)
        FDependingKinds.Reset(new THourKindDependencySet());
    // The local reference keeps the new dependency alive until Add has taken it; Add's result is
    // returned as it is.
    rtl::ItemRef<THourKindDependency> dependency(new THourKindDependency(this, Other));
    return FDependingKinds->Add(dependency.Get());
}

TkelCompare THourKind::CompareTo(rtl::TObject* Obj)
{
    // Orders by the two names with TCompare::Strings; Obj must offer IkelNameOrderedItem.
    IkelNameOrderedItem* other = TObjectToIkelNameOrderedItem(Obj);
    return TCompare::Strings(FName, other->GetName());
}

void THourKind::Initialize()
{
    TStructuredDataItem::Initialize();
    FColor = clBtnFace;
    FFont.Reset(new TFont());
    // A kind initialized again first lets its old dependencies forget it, then gets an empty set.
    ReleaseDependingKinds();
    FDependingKinds.Reset(new THourKindDependencySet());
}

void THourKind::Finalize()
{
    FFont.Reset();
    // The dependencies forget this kind so none keeps a pointer to it after it goes.
    ReleaseDependingKinds();
}

void THourKind::AssignParams(TUniKvQuery* Query)
{
    // Only ID, Description and Color are bound; Name and the dependencies are not part of the row.
    Query->ParamByName(KeyName)->SetAsInteger(GetID());
    Query->ParamByName(DescriptionName)->SetAsString(FDescription);
    Query->ParamByName(ColorName)->SetAsInteger(FColor);
}

void THourKind::ReadFromDataSet(db::TDataSet* DataSet)
{
    SetID(DataSet->FieldByName(KeyName)->AsInteger());
    FDescription = DataSet->FieldByName(DescriptionName)->AsString();
    FColor = DataSet->FieldByName(ColorName)->AsInteger();
}

void THourKind::WriteToDataSet(db::TDataSet* DataSet)
{
    TDataStructure* structure = Structure();
    // Without a structure there is no field mapping, so nothing is appended.
    if (!structure)
        throw EIncompleteData("The objects datastructure is undefined");
    DataSet->Append();
    // The key goes through the structure's key field, the other two through a lookup by data name.
    TDataStructure::SetFieldValue(DataSet, structure->KeyField(), GetID());
    TDataStructure::SetFieldValue(DataSet, structure->FindField(DescriptionName), FDescription);
    TDataStructure::SetFieldValue(DataSet, structure->FindField(ColorName), FColor);
    DataSet->Post();
}

void THourKind::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineManyToManyRelation(DependingKindsName, &THourKind::StaticClass());
}

void THourKind::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    Writer->BeginWriteManyToManyRelation(DependingKindsName);
    ForEachDependency(FDependingKinds.Get(), [Writer](THourKindDependency* Dependency) {
        // Forgotten dependencies have no depending kind and are not written.
        if (THourKind* kind = Dependency->GetDependingKind())
            Writer->WriteManyToManyRelationElement(kind, kind->GetID());
    });
    Writer->EndWriteManyToManyRelation();
}

void THourKind::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // A fresh set replaces the old one, so read relations are not merged into existing
    // dependencies; each read kind still passes AddDependency's circle check and is dropped when
    // it fails.
    SetDependingKinds(new THourKindDependencySet());
    Reader->BeginReadManyToManyRelation(DependingKindsName, &THourKind::StaticClass());
    while (!Reader->EndReadManyToManyRelation())
        if (auto* kind = dynamic_cast<THourKind*>(Reader->ReadManyToManyRelation()))
            AddDependency(kind);
}

TDataStructure* CreateHourKindStructure()
{
    // Owned frees the structure if a setter throws; Release hands it to the caller.
    rtl::Owned<TDataStructure> structure(rtl::New<TDataStructure>());
    structure->SetTableName("TBL_HOUR_KIND");
    structure->SetGeneratorName("GN_HOUR_KIND");
    structure->SetKeyField(rtl::New<TDataField>("HK_ID", KeyName, varInteger));
    structure->AddField("HK_DESCRIPTION", DescriptionName, varString);
    structure->AddField("HK_COLOR", ColorName, varInteger);
    return structure.Release();
}

THourKind* NewHourKind(int32_t Id, const std::string& Name)
{
    // No item reference is taken here; SaveYouEarn wraps the result in an ItemRef.
    auto* kind = rtl::New<THourKind>();
    kind->SetID(Id);
    kind->SetName(Name);
    return kind;
}
