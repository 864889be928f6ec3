/*
 * Holds the dataset items that the relational reader and writer work on. Each item wraps one
 * dataset and keeps lazily built indexes from a key field's integer or text value to record
 * numbers. Class items add the relations known for their class and a stack of current relations,
 * each with an owner id, a position and, for many-to-many, the link item. Writer and reader class
 * items keep object tables by id. Objects that are items get an item reference; other objects are
 * only listed, so they can be forgotten without being touched.
 */
#include "kelDataSetSn.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "SysUtils.h"
#include "kelObjectReference.h"
#include "kelSets.h"
#include "kelStack.h"

RTL_IMPLEMENT_CLASS(TkelDataSetItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelManyToManyRelationDataSetItem, TkelDataSetItem)
RTL_IMPLEMENT_CLASS(TkelManyToManyRelationWriterDataSetItem, TkelManyToManyRelationDataSetItem)
RTL_IMPLEMENT_CLASS(TkelCurrentRelation, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelClassDataSetItem, TkelDataSetItem)
RTL_IMPLEMENT_CLASS(TkelClassWriterDataSetItem, TkelClassDataSetItem)
RTL_IMPLEMENT_CLASS(TkelClassReaderDataSetItem, TkelClassDataSetItem)

void DataSetGoToRecord(db::TDataSet* DataSet, int32_t RecNo)
{
    // Record numbers count from 1: record 5 is reached by First and then MoveBy(4).
    DataSet->First();
    DataSet->MoveBy(RecNo - 1);
}

// ---------------------------------------------------------------- TkelDataSetItem

TkelDataSetItem::TkelDataSetItem(db::TDataSet* DataSet) : FDataSet(DataSet)
{
}

void TkelDataSetItem::BeforeDestruction()
{
    TkelNameOrderedItem::BeforeDestruction();
    // The dataset is destroyed only when the item owns it; the pointer is cleared so that later
    // calls such as GetName see none.
    if (FOwnsDataSet && FDataSet)
        rtl::Destroy(std::exchange(FDataSet, nullptr));
}

namespace {

// Makes Index again when DataSet's record count is no longer the one it was
// made at: Add enters the current record (its number given) for every record
// of a key that is not null. The cursor is put back where it was.
template <class Index>
void Refresh(Index& Made, db::TDataSet* DataSet, db::TField* Key, const std::function<void(int32_t)>& Add)
{
    // An index is rebuilt only when the record count differs from the one it was built at;
    // otherwise it is answered as built.
    if (Made.RecordCount == DataSet->RecordCount())
        return;
    Made.Map.clear();
    Made.RecordCount = DataSet->RecordCount();
    const int32_t back = DataSet->RecNo();
    int32_t recNo = 1;
    // Key is a field of the same dataset, so its value follows the cursor during this forward
    // scan, and records are added in ascending order.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next(), ++recNo)
        if (!Key->IsNull())
            Add(recNo);
    // A saved number below 1 names no record to return to.
    if (back > 0)
        DataSetGoToRecord(DataSet, back);
}

}  // namespace

const std::vector<int32_t>& TkelDataSetItem::RecordsWithKey(db::TField* Key, int32_t Value)
{
    // A shared empty list, answered for a closed dataset or for a value with no records.
    static const std::vector<int32_t> none;
    if (!FDataSet || !FDataSet->Active())
        return none;
    // There is one index per field name, created on first use. The returned list lives inside it,
    // so it stays valid only until the index is next rebuilt.
    auto& index = FKeyIndexes[Key->FieldName()];
    Refresh(index, FDataSet, Key, [&](int32_t RecNo) { index.Map[Key->AsInteger()].push_back(RecNo); });
    auto found = index.Map.find(Value);
    return found == index.Map.end() ? none : found->second;
}

int32_t TkelDataSetItem::FirstRecordWithText(db::TField* Key, const std::string& Value)
{
    if (!FDataSet || !FDataSet->Active())
        return 0;
    auto& index = FTextIndexes[Key->FieldName()];
    // emplace keeps the first record of a text
    Refresh(index, FDataSet, Key, [&](int32_t RecNo) { index.Map.emplace(Key->AsString(), RecNo); });
    auto found = index.Map.find(Value);
    return found == index.Map.end() ? 0 : found->second;
}

std::string TkelDataSetItem::GetName()
{
    // An item with no dataset has an empty name.
    return FDataSet ? FDataSet->Name() : std::string();
}

// ---------------------------------------------------------------- many-to-many items

TkelManyToManyRelationDataSetItem::TkelManyToManyRelationDataSetItem(db::TDataSet* DataSet,
                                                                     const std::string& RelationName,
                                                                     const rtl::ClassInfo* SourceClass,
                                                                     const rtl::ClassInfo* DestinationClass)
    : TkelDataSetItem(DataSet),
      FRelation(rtl::New<TkelRelation>(RelationName, rtManyToMany, SourceClass, DestinationClass))
{
    // The item keeps its own item reference on the relation and drops it in the destructor.
    FRelation->_ItemAddRef();
    SetDefined(false);
}

TkelManyToManyRelationDataSetItem::~TkelManyToManyRelationDataSetItem()
{
    FRelation->_ItemRelease();
}

std::string TkelManyToManyRelationDataSetItem::GetName()
{
    // Link items are named as LinkName builds it, so FindLinkItem can find them by their relation
    // and classes.
    return LinkName(FRelation->GetName(), FRelation->SourceClass(), FRelation->DestinationClass());
}

std::string TkelManyToManyRelationDataSetItem::LinkName(const std::string& RelationName,
                                                        const rtl::ClassInfo* SourceClass,
                                                        const rtl::ClassInfo* DestinationClass)
{
    // Source A, relation R and destination B give A_R_B.
    return SourceClass->Name() + "_" + RelationName + "_" + DestinationClass->Name();
}

std::string TkelManyToManyRelationDataSetItem::SourceKeyField(const rtl::ClassInfo* SourceClass)
{
    // Source class A gives ASId, while the destination key gives ADId for the same class, so a
    // class related to itself still has two distinct columns.
    return SourceClass->Name() + "SId";
}

std::string TkelManyToManyRelationDataSetItem::DestinationKeyField(const rtl::ClassInfo* DestinationClass)
{
    return DestinationClass->Name() + "DId";
}

TkelManyToManyRelationWriterDataSetItem::TkelManyToManyRelationWriterDataSetItem(
    db::TDataSet* DataSet, const std::string& RelationName, const rtl::ClassInfo* SourceClass,
    const rtl::ClassInfo* DestinationClass)
    : TkelManyToManyRelationDataSetItem(DataSet, RelationName, SourceClass, DestinationClass)
{
    // The writer's link item owns its dataset and destroys it with itself.
    SetOwnsDataSet(true);
}

// ---------------------------------------------------------------- TkelCurrentRelation

TkelCurrentRelation::TkelCurrentRelation(TkelRelation* Relation, int32_t OwnerId,
                                         TkelManyToManyRelationDataSetItem* LinkItem)
    : FRelation(Relation), FOwnerId(OwnerId), FLinkItem(LinkItem)
{
}

std::string TkelCurrentRelation::GetName()
{
    // A relation R with owner 42 is named R_42; without a relation the name is _42.
    return (FRelation ? FRelation->GetName() : std::string()) + "_" + rtl::IntToStr(FOwnerId);
}

// ---------------------------------------------------------------- TkelClassDataSetItem

TkelClassDataSetItem::TkelClassDataSetItem(db::TDataSet* DataSet, const rtl::ClassInfo* ItemClass)
    : TkelDataSetItem(DataSet),
      FItemClass(ItemClass),
      FRelations(rtl::New<TkelNameOrderedSet>()),
      FCurrentRelations(rtl::New<TkelStack>())
{
    SetDefined(false);
}

TkelClassDataSetItem::~TkelClassDataSetItem()
{
    rtl::Free(FCurrentRelations);
    rtl::Free(FRelations);
}

std::string TkelClassDataSetItem::GetName()
{
    return FItemClass->Name();
}

TkelRelation* TkelClassDataSetItem::AddRelation(TkelRelation* Relation)
{
    // Add answers false when the set already has a relation of that name. The new relation is then
    // freed and the existing one returned, so callers must use the result and never the relation
    // they passed in.
    if (FRelations->Add(Relation))
        return Relation;
    std::string name = Relation->GetName();
    Relation->Free();
    return FindRelation(name);
}

TkelRelation* TkelClassDataSetItem::AddSourceRelation(const std::string& Name, TkelRelationType Kind,
                                                      const rtl::ClassInfo* DestinationClass)
{
    return AddRelation(rtl::New<TkelRelation>(Name, Kind, FItemClass, DestinationClass));
}

TkelRelation* TkelClassDataSetItem::AddDestinationRelation(const std::string& Name, TkelRelationType Kind,
                                                           const rtl::ClassInfo* SourceClass)
{
    return AddRelation(rtl::New<TkelRelation>(Name, Kind, SourceClass, FItemClass));
}

TkelRelation* TkelClassDataSetItem::FindRelation(const std::string& Name)
{
    return rtl::As<TkelRelation>(FRelations->GetByName(Name));
}

void TkelClassDataSetItem::PushCurrentRelation(TkelRelation* Relation, int32_t OwnerId,
                                               TkelManyToManyRelationDataSetItem* LinkItem)
{
    // Current relations stack per item, so a relation opened while another on the same item is
    // still open gets its own position and owner.
    FCurrentRelations->Push(rtl::New<TkelCurrentRelation>(Relation, OwnerId, LinkItem));
}

TkelCurrentRelation* TkelClassDataSetItem::CurrentRelation() const
{
    if (FCurrentRelations->IsEmpty())
        return nullptr;
    return rtl::As<TkelCurrentRelation>(FCurrentRelations->Last());
}

void TkelClassDataSetItem::PopCurrentRelation()
{
    if (FCurrentRelations->IsEmpty())
        return;
    // The popped current relation is let go through its item reference; an empty stack does
    // nothing.
    TObjectItemRelease(FCurrentRelations->Pop());
}

// ---------------------------------------------------------------- writer and reader items

TkelClassWriterDataSetItem::TkelClassWriterDataSetItem(db::TDataSet* DataSet, const rtl::ClassInfo* ItemClass)
    : TkelClassDataSetItem(DataSet, ItemClass), FReferences(rtl::New<TkelWriterObjectReferenceTable>())
{
    // Writer class items own their datasets.
    SetOwnsDataSet(true);
}

TkelClassWriterDataSetItem::~TkelClassWriterDataSetItem()
{
    rtl::Free(FReferences);
}

namespace {

// Empties Table, then drops the item reference held on each object it held
// (the objects go unless somebody else holds them; the table first).
void ReleaseReferencedObjects(TkelObjectReferenceTable* Table)
{
    TItemArray objects;
    for (int32_t i = 0; i < Table->GetSize(); ++i)
        objects.push_back(rtl::As<TkelObjectReference>(Table->GetElement(i))->ReferencedObject());
    Table->RemoveAll();
    for (rtl::TObject* obj : objects)
        TObjectItemRelease(obj);
}

}  // namespace

void TkelClassWriterDataSetItem::BeforeDestruction()
{
    TkelClassDataSetItem::BeforeDestruction();
    // Only held objects are touched: the others may be gone already.
    FUnheld.clear();
    FReferences->RemoveAll();
    // FHeld is emptied before the first release, so the list is already empty while the objects
    // are let go.
    for (rtl::TObject* obj : std::exchange(FHeld, {}))
        TObjectItemRelease(obj);
}

TkelWriterObjectReference* TkelClassWriterDataSetItem::AddObject(rtl::TObject* Obj, int32_t Id)
{
    // When the table adds no reference, nothing is held and nil is answered.
    TkelObjectReference* ref = FReferences->AddObjectReference(Obj, Id);
    if (!ref)
        return nullptr;
    // Item objects get an item reference from the writer; other objects are only listed and are
    // never freed here.
    if (rtl::Query<IkelItem>(Obj)) {
        TObjectItemAddRef(Obj);
        FHeld.push_back(Obj);
    } else {
        FUnheld.emplace_back(ref);
    }
    return rtl::As<TkelWriterObjectReference>(ref);
}

bool TkelClassWriterDataSetItem::IdInUse(int32_t Id) const
{
    // Ids of forgotten objects stay in use after their references are removed.
    return FForgottenIds.count(Id) > 0 || FReferences->GetByReference(Id);
}

void TkelClassWriterDataSetItem::ForgetUnheldObjects()
{
    for (const rtl::ItemRef<TkelObjectReference>& ref : std::exchange(FUnheld, {})) {
        // The id is recorded before the reference goes, so that IdInUse still counts it.
        FForgottenIds.insert(ref->SerializationId());
        FReferences->Remove(ref.Get());
    }
}

TkelClassReaderDataSetItem::TkelClassReaderDataSetItem(db::TDataSet* DataSet, const rtl::ClassInfo* ItemClass)
    : TkelClassDataSetItem(DataSet, ItemClass), FReferences(rtl::New<TkelReaderObjectReferenceTable>())
{
    SetOwnsDataSet(true);
}

// Shares Source's dataset and, unlike the constructor above, does not call SetOwnsDataSet(true).
TkelClassReaderDataSetItem::TkelClassReaderDataSetItem(TkelDataSetItem* Source, const rtl::ClassInfo* ItemClass)
    : TkelClassDataSetItem(Source->DataSet(), ItemClass),
      FReferences(rtl::New<TkelReaderObjectReferenceTable>()),
      FSource(Source)
{
}

TkelClassReaderDataSetItem::~TkelClassReaderDataSetItem()
{
    rtl::Free(FReferences);
}

void TkelClassReaderDataSetItem::BeforeDestruction()
{
    TkelClassDataSetItem::BeforeDestruction();
    // Only held objects are touched: the others may be gone already.
    ForgetUnheldObjects();
    ReleaseReferencedObjects(FReferences);
}

rtl::TObject* TkelClassReaderDataSetItem::ObjectOf(int32_t Id) const
{
    TkelObjectReference* ref = FReferences->GetByReference(Id);
    // Nil when no object of that id has been entered.
    return ref ? ref->ReferencedObject() : nullptr;
}

void TkelClassReaderDataSetItem::AddObject(rtl::TObject* Obj, int32_t Id)
{
    // When the table adds no reference, the object is neither held nor listed.
    if (!FReferences->AddObjectReference(Obj, Id))
        return;
    if (rtl::Query<IkelItem>(Obj))
        TObjectItemAddRef(Obj);
    else
        FUnheldIds.push_back(Id);
}

bool TkelClassReaderDataSetItem::ForgetUnheldObject(int32_t Id)
{
    // Answers true only for an id listed as unheld. Its table entry is removed without touching
    // the object, which the caller then frees.
    auto found = std::find(FUnheldIds.begin(), FUnheldIds.end(), Id);
    if (found == FUnheldIds.end())
        return false;
    FUnheldIds.erase(found);
    if (TkelObjectReference* ref = FReferences->GetByReference(Id))
        FReferences->Remove(ref);
    return true;
}

void TkelClassReaderDataSetItem::ForgetUnheldObjects()
{
    // Only the entries of unheld ids are removed; the objects themselves are never touched.
    for (int32_t id : FUnheldIds)
        if (TkelObjectReference* ref = FReferences->GetByReference(id))
            FReferences->Remove(ref);
    FUnheldIds.clear();
}
