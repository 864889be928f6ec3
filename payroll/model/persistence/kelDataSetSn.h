// Object graphs in named datasets: the dataset items that the relational
// dataset writer (kelDataSetWriter.h), the dataset reader (kelDataSetReader.h),
// the SQL data readers and the report code pass around in a name-ordered set.
//
// Layout. A class dataset is named after its class and holds one record per
// object: "SerializationId" (Integer), "SerializationName" (String 128), the
// relation key fields that owners of one-to-many relations added, then one field
// per definition. Relation keys:
//   one-to-one A->B Name   Integer field Name in A's dataset: the B record's id,
//                          -1 when none was written;
//   one-to-many A->B Name  Integer field Name in B's dataset: the owning A
//                          record's id, -1 without owner (many-to-one the same);
//   many-to-many A->B Name a link dataset "A_Name_B" with the Integer fields
//                          "<A>SId" (owner id, kept sorted) and "<B>DId".
//
// Ownership. A writer item (class or link) owns its dataset, and so does a
// reader item made over a dataset of its own: every dataset handed out in an
// item goes when the item goes. A reader item made over another item's dataset
// holds an item reference on that item instead, so the dataset lives as long as
// either needs it.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace db {
class TDataSet;
class TField;
}
class TkelNameOrderedSet;
class TkelStack;
class TkelObjectReference;
class TkelObjectReferenceTable;
class TkelWriterObjectReference;
class TkelWriterObjectReferenceTable;
class TkelReaderObjectReferenceTable;

// The two fields every class dataset starts with.
namespace kelDataSetFields {
inline constexpr const char* Id = "SerializationId";
inline constexpr const char* Name = "SerializationName";
inline constexpr int32_t NameSize = 128;
}  // namespace kelDataSetFields

// The texts that traces give the kinds of relations and of fields (writes and
// reads of enumerations say "Enumeration", their definitions "Enum").
namespace kelDataSetTexts {
inline constexpr const char* OneToOne = "one-to-one";
inline constexpr const char* OneToMany = "one-to-many";
inline constexpr const char* ManyToOne = "many-to-one";
inline constexpr const char* ManyToMany = "many-to-many";
inline constexpr const char* String = "String";
inline constexpr const char* WideString = "WideString";
inline constexpr const char* Char = "Char";
inline constexpr const char* Boolean = "Boolean";
inline constexpr const char* Enum = "Enum";
inline constexpr const char* Enumeration = "Enumeration";
inline constexpr const char* Integer = "Integer";
inline constexpr const char* Int64 = "Int64";
inline constexpr const char* Real = "Real";
inline constexpr const char* Date = "TkelDate";
inline constexpr const char* Time = "TkelTime";
inline constexpr const char* DateTime = "TkelDateTime";
inline constexpr const char* Blob = "BLOB";
}  // namespace kelDataSetTexts

// Moves to the record at RecNo (1-based) the way the layout's readers move:
// the first record, then forward.
void DataSetGoToRecord(db::TDataSet* DataSet, int32_t RecNo);

// A named dataset; its name is the dataset component's Name.
class TkelDataSetItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelDataSetItem)
public:
    // DataSet stays its creator's.
    explicit TkelDataSetItem(db::TDataSet* DataSet);
    // Frees the dataset when the item owns it.
    void BeforeDestruction() override;

    std::string GetName() override;

    db::TDataSet* DataSet() const { return FDataSet; }
    // The dataset's structure is complete (class items: defined by the writer).
    bool Defined() const { return FDefined; }
    void SetDefined(bool Value) { FDefined = Value; }
    bool OwnsDataSet() const { return FOwnsDataSet; }

    // The record numbers (ascending) whose Key (an Integer field of the
    // dataset) holds Value; a null key matches nothing. The reader finds the
    // elements of an owner's relations by them: an index of Key, made when it
    // is first asked for and made again when the record count has changed
    // since, so that finding all owners' elements costs the records once,
    // not once per owner. The cursor stays where it is.
    const std::vector<int32_t>& RecordsWithKey(db::TField* Key, int32_t Value);
    // The first record whose text field Key holds exactly Value (the bytes, as
    // Locate compares them); 0 when none. An index like RecordsWithKey's.
    int32_t FirstRecordWithText(db::TField* Key, const std::string& Value);

protected:
    void SetOwnsDataSet(bool Value) { FOwnsDataSet = Value; }

private:
    // Record numbers by key value, for the record count it was made at.
    template <class Key, class Entry>
    struct TRecordIndex {
        int32_t RecordCount = -1;
        std::unordered_map<Key, Entry> Map;
    };

    db::TDataSet* FDataSet;
    bool FDefined = true;
    bool FOwnsDataSet = false;
    // By key field name: all records of an integer key, the first of a text.
    std::map<std::string, TRecordIndex<int32_t, std::vector<int32_t>>> FKeyIndexes;
    std::map<std::string, TRecordIndex<std::string, int32_t>> FTextIndexes;
};

// The link dataset of a many-to-many relation; named source class name, "_",
// relation name, "_", destination class name.
class TkelManyToManyRelationDataSetItem : public TkelDataSetItem {
    RTL_DECLARE_CLASS(TkelManyToManyRelationDataSetItem)
public:
    TkelManyToManyRelationDataSetItem(db::TDataSet* DataSet, const std::string& RelationName,
                                      const rtl::ClassInfo* SourceClass, const rtl::ClassInfo* DestinationClass);
    ~TkelManyToManyRelationDataSetItem() override;

    std::string GetName() override;
    TkelRelation* Relation() const { return FRelation; }

    // The link dataset's name and its two key fields.
    static std::string LinkName(const std::string& RelationName, const rtl::ClassInfo* SourceClass,
                                const rtl::ClassInfo* DestinationClass);
    static std::string SourceKeyField(const rtl::ClassInfo* SourceClass);
    static std::string DestinationKeyField(const rtl::ClassInfo* DestinationClass);

private:
    TkelRelation* FRelation;  // owned
};

// Owns its dataset.
class TkelManyToManyRelationWriterDataSetItem : public TkelManyToManyRelationDataSetItem {
    RTL_DECLARE_CLASS(TkelManyToManyRelationWriterDataSetItem)
public:
    TkelManyToManyRelationWriterDataSetItem(db::TDataSet* DataSet, const std::string& RelationName,
                                            const rtl::ClassInfo* SourceClass,
                                            const rtl::ClassInfo* DestinationClass);
};

// A relation being written or read: the owner's id, the record number of the
// element found last (0 at first), and the link item of a many-to-many relation.
// Named relation name, "_", owner id.
class TkelCurrentRelation : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelCurrentRelation)
public:
    TkelCurrentRelation(TkelRelation* Relation, int32_t OwnerId, TkelManyToManyRelationDataSetItem* LinkItem);

    std::string GetName() override;

    TkelRelation* Relation() const { return FRelation; }
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t Value) { FPosition = Value; }
    int32_t OwnerId() const { return FOwnerId; }
    TkelManyToManyRelationDataSetItem* LinkItem() const { return FLinkItem; }

private:
    TkelRelation* FRelation;  // held by a class item's relations or a link item
    int32_t FPosition = 0;
    int32_t FOwnerId;
    TkelManyToManyRelationDataSetItem* FLinkItem;  // held by the dataset set
};

// The dataset of one class, with the relations known for it and the stack of
// relations being written or read. Named after the class.
class TkelClassDataSetItem : public TkelDataSetItem {
    RTL_DECLARE_CLASS(TkelClassDataSetItem)
public:
    TkelClassDataSetItem(db::TDataSet* DataSet, const rtl::ClassInfo* ItemClass);
    ~TkelClassDataSetItem() override;

    std::string GetName() override;

    // A new relation from this class, or the one of that name already known
    // (the first definition stays).
    TkelRelation* AddSourceRelation(const std::string& Name, TkelRelationType Kind,
                                    const rtl::ClassInfo* DestinationClass);
    // The same towards this class.
    TkelRelation* AddDestinationRelation(const std::string& Name, TkelRelationType Kind,
                                         const rtl::ClassInfo* SourceClass);
    TkelRelation* FindRelation(const std::string& Name);
    void PushCurrentRelation(TkelRelation* Relation, int32_t OwnerId, TkelManyToManyRelationDataSetItem* LinkItem);
    // The top of the stack; nil when it is empty.
    TkelCurrentRelation* CurrentRelation() const;
    void PopCurrentRelation();

    const rtl::ClassInfo* ItemClass() const { return FItemClass; }
    TkelNameOrderedSet* Relations() const { return FRelations; }
    TkelStack* CurrentRelations() const { return FCurrentRelations; }

private:
    TkelRelation* AddRelation(TkelRelation* Relation);

    const rtl::ClassInfo* FItemClass;
    TkelNameOrderedSet* FRelations;
    TkelStack* FCurrentRelations;
};

// The writer's item: owns its dataset; its references map the objects written
// to their ids and hold one item reference on each of those objects for as
// long as the item lives (so that an object its creator lets go cannot be
// mistaken for a new object made at the same address). Objects that are not
// items cannot be held: the item never touches them again once written.
class TkelClassWriterDataSetItem : public TkelClassDataSetItem {
    RTL_DECLARE_CLASS(TkelClassWriterDataSetItem)
public:
    TkelClassWriterDataSetItem(db::TDataSet* DataSet, const rtl::ClassInfo* ItemClass);
    ~TkelClassWriterDataSetItem() override;
    void BeforeDestruction() override;

    TkelWriterObjectReferenceTable* References() const { return FReferences; }
    // Enters Obj under Id (-1: the next free id) with an item reference on it;
    // answers the entry, nil (nothing held) when the table refuses it.
    // An object that is no item is entered without a reference on it, until
    // ForgetUnheldObjects.
    TkelWriterObjectReference* AddObject(rtl::TObject* Obj, int32_t Id);
    // An id was given by the caller for some object (automatic ids then skip
    // the ids in use).
    bool IdsGiven() const { return FIdsGiven; }
    void SetIdsGiven() { FIdsGiven = true; }
    // Whether a record of this item has the id: an object entered under it, or
    // one forgotten since.
    bool IdInUse(int32_t Id) const;
    // The entries of the objects that are no items go (their creators may free
    // them and make new ones at the same addresses); their ids stay in use.
    void ForgetUnheldObjects();

private:
    TkelWriterObjectReferenceTable* FReferences;
    // The objects that hold an item reference of this item, in entry order.
    std::vector<rtl::TObject*> FHeld;
    // The entries of objects without a reference, until they are forgotten.
    std::vector<rtl::ItemRef<TkelObjectReference>> FUnheld;
    std::unordered_set<int32_t> FForgottenIds;
    bool FIdsGiven = false;
};

// The reader's item: its references map the ids of the records read to the
// objects made for them, and hold one item reference on each of those objects
// for as long as the item lives (so that a record reached again always yields a
// living object).
class TkelClassReaderDataSetItem : public TkelClassDataSetItem {
    RTL_DECLARE_CLASS(TkelClassReaderDataSetItem)
public:
    // Takes DataSet over.
    TkelClassReaderDataSetItem(db::TDataSet* DataSet, const rtl::ClassInfo* ItemClass);
    // Reads Source's dataset, which stays Source's: the item holds an item
    // reference on Source.
    TkelClassReaderDataSetItem(TkelDataSetItem* Source, const rtl::ClassInfo* ItemClass);
    ~TkelClassReaderDataSetItem() override;
    void BeforeDestruction() override;

    TkelReaderObjectReferenceTable* References() const { return FReferences; }
    // The object read for Id, or nil.
    rtl::TObject* ObjectOf(int32_t Id) const;
    // Enters Obj under Id (nothing when Id is known): an item with an item
    // reference, any other object without one, until ForgetUnheldObjects.
    void AddObject(rtl::TObject* Obj, int32_t Id);
    // Forgets the objects entered without a reference (those that are no
    // items): the reader calls it when a read ends, since such an object
    // belongs to whoever took it and may go at any time after.
    void ForgetUnheldObjects();
    // Forgets the object of Id when it was entered without a reference; true
    // then.
    bool ForgetUnheldObject(int32_t Id);

private:
    TkelReaderObjectReferenceTable* FReferences;
    TObjectItemRef FSource;
    std::vector<int32_t> FUnheldIds;  // ids of the entries without a reference
};
