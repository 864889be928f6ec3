// The relational dataset writer: writes graphs of objects into memory datasets,
// one class dataset per class and one link dataset per many-to-many relation
// (layout: kelDataSetSn.h), in the caller's name-ordered set of dataset items.
//
// An object defines its fields and relations (RelationalDefineObject) before
// its class's first record, and writes its values and relations
// (RelationalWriteObject); an object without IkelRelationalSerializable is
// defined and written through its published properties. Every operation logs
// its entry and exit (debug messages of the serialisation table); misuse (an
// undefined property or relation, an object of the wrong class) is logged and
// changes nothing. The only exception the writer raises itself is
// EDuplicateSerializationId.
//
// The current record of a class dataset stays open for editing after each
// write, so that later writes of the owner (its key fields) go into the owner's
// record. The writer's class items remember the objects written and hold an
// item reference on each for as long as they live: an object written is not
// freed before its item, and its creator lets it go by dropping a reference of
// its own (an item with count 0 handed to the writer becomes the item's).
// Objects that are not items cannot be held: they are remembered only until
// the outermost WriteObject returns (within it an object met again keeps its
// record; a later write of it makes a new record, under a new id), so that
// their creators may free them at once and a new object made at a freed one's
// address is never taken for it.
#pragma once

#include "kelSerialization.h"

#include <cstdint>
#include <functional>
#include <string>

namespace db {
class TDataSet;
class TField;
enum class TFieldType;
}
class TkelNameOrderedSet;
class TkelStack;
class TkelClassWriterDataSetItem;
class TkelManyToManyRelationWriterDataSetItem;

class TkeldxMemDataSetWriter : public TkelRelationalSerializationWriter {
    RTL_DECLARE_CLASS(TkeldxMemDataSetWriter)
public:
    // DataSets stays the caller's; Log may be nil.
    TkeldxMemDataSetWriter(TkelNameOrderedSet* DataSets, TkelLog* Log);
    ~TkeldxMemDataSetWriter() override;

    // Writes Obj as a root named Name (id: the next of its class).
    void WriteObject(const std::string& Name, rtl::TObject* Obj) override;
    void WriteStringProperty(const std::string& Name, const std::string& Value) override;
    void WriteWideStringProperty(const std::string& Name, const std::u16string& Value) override;
    void WriteCharProperty(const std::string& Name, char Value) override;
    void WriteBooleanProperty(const std::string& Name, bool Value) override;
    void WriteEnumProperty(const std::string& Name, int32_t Value) override;
    void WriteIntegerProperty(const std::string& Name, int32_t Value) override;
    void WriteInt64Property(const std::string& Name, int64_t Value) override;
    void WriteRealProperty(const std::string& Name, double Value) override;
    void Flush() override {}

    void WriteObject(const std::string& Name, rtl::TObject* Obj, int32_t Id) override;
    void DefineStringProperty(const std::string& Name, int32_t Size) override;
    void DefineWideStringProperty(const std::string& Name, int32_t Size) override;
    void DefineCharProperty(const std::string& Name) override;
    void DefineBooleanProperty(const std::string& Name) override;
    void DefineEnumProperty(const std::string& Name) override;
    void DefineIntegerProperty(const std::string& Name) override;
    void DefineInt64Property(const std::string& Name) override;
    void DefineRealProperty(const std::string& Name) override;
    void DefineDateProperty(const std::string& Name) override;
    void DefineTimeProperty(const std::string& Name) override;
    void DefineDateTimeProperty(const std::string& Name) override;
    void DefineBlobProperty(const std::string& Name) override;
    // A nil value leaves the field as it is and logs 1333.
    void WriteDateProperty(const std::string& Name, TkelDate* Value) override;
    void WriteTimeProperty(const std::string& Name, TkelTime* Value) override;
    void WriteDateTimeProperty(const std::string& Name, TkelDateTime* Value) override;
    // The whole stream (from its start).
    void WriteBlobProperty(const std::string& Name, rtl::TStream* Value) override;
    void DefineOneToOneRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) override;
    void DefineOneToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) override;
    void DefineManyToOneRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) override;
    void DefineManyToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) override;
    void WriteOneToOneRelation(const std::string& Name, rtl::TObject* Obj) override;
    void WriteOneToOneRelation(const std::string& Name, rtl::TObject* Obj, int32_t Id) override;
    void BeginWriteOneToManyRelation(const std::string& Name) override;
    void WriteOneToManyRelationElement(rtl::TObject* Obj) override;
    void WriteOneToManyRelationElement(rtl::TObject* Obj, int32_t Id) override;
    void EndWriteOneToManyRelation() override;
    void BeginWriteManyToManyRelation(const std::string& Name) override;
    void WriteManyToManyRelationElement(rtl::TObject* Obj) override;
    void WriteManyToManyRelationElement(rtl::TObject* Obj, int32_t Id) override;
    void EndWriteManyToManyRelation() override;

    // The item of the class's dataset, made (closed, with the two serialisation
    // fields) and added to the set on first use.
    TkelClassWriterDataSetItem* GetClassWriterItem(const rtl::ClassInfo* Class);
    // The link item of that relation, made (open, sorted on the owner field) and
    // added to the set on first use.
    TkelManyToManyRelationWriterDataSetItem* GetManyToManyWriterItem(const std::string& RelationName,
                                                                     const rtl::ClassInfo* SourceClass,
                                                                     const rtl::ClassInfo* DestinationClass);

    TkelNameOrderedSet* DataSets() const { return FDataSets; }

private:
    struct TGivenId {
        bool Given = false;
        int32_t Id = -1;
    };

    TkelClassWriterDataSetItem* Current() const;
    void PushItem(TkelClassWriterDataSetItem* Item);
    void PopItem();
    void WriteRootObject(const std::string& Name, rtl::TObject* Obj, TGivenId Id);
    void DefineObject(rtl::TObject* Obj);
    int32_t WriteObjectToDataSet(const std::string& Name, rtl::TObject* Obj, bool IsRoot, TGivenId Id);
    // Writes Obj as an element of relation RelationName owned by the current
    // record and answers its id; BeforePost runs on the element's record.
    int32_t WriteElement(const std::string& RelationName, rtl::TObject* Obj, TGivenId Id,
                         const std::function<void()>& BeforePost = {});
    void WriteOneToOne(const std::string& Name, rtl::TObject* Obj, TGivenId Id);
    void WriteOneToManyElement(rtl::TObject* Obj, TGivenId Id);
    void WriteManyToManyElement(rtl::TObject* Obj, TGivenId Id);
    void BeginRelation(const char* Kind, const std::string& Name, bool ManyToMany);
    void EndRelation(const char* Kind);
    // 1335 unless Obj's class is the relation's destination (and, for a
    // many-to-many relation, the current class its source).
    bool CheckElementClass(const char* Operation, const char* Kind, TkelRelation* Relation, rtl::TObject* Obj);
    void DefineField(const char* Operation, const std::string& Name, db::TFieldType Type, int32_t Size,
                     const char* TypeText);
    // Adds an Integer field Name to Item's closed dataset.
    static void AddIntegerField(TkelClassWriterDataSetItem* Item, const std::string& Name);
    // The field Name of the current record with its entry and exit messages;
    // nil (1333 logged) when the dataset has none.
    void WriteField(const char* Operation, const std::string& Name, const char* TypeText,
                    const std::function<void(db::TField*)>& Set);
    int32_t CurrentRecordId() const;
    // Every class item forgets the objects that are no items.
    void ForgetUnheldObjects();

    TkelNameOrderedSet* FDataSets;
    TkelStack* FItems;
    int32_t FRootWrites = 0;  // WriteObject calls under way
};
