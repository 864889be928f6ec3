// The relational dataset reader: rebuilds objects from dataset items laid out
// as kelDataSetSn.h describes (from the dataset writer or the SQL data readers).
//
// Objects read themselves through RelationalReadObject, calling the reads
// below; an object without IkelRelationalSerializable is read through its
// published properties. Every failure is logged and the read answers its
// default (nil, empty, 0); errors of the datasets and of the objects' own
// reads pass to the caller, and leave the reader as it stood before the read
// that failed (the relations its objects opened are closed).
//
// Ownership. Each class item remembers the items read from its records (a
// record reached again, through any relation or root read, yields the same
// object) and holds one item reference on each until the item goes. Objects
// that are no items cannot be held: they are remembered only until the
// outermost ReadObject returns (within it a record reached again yields the
// same object; a later read makes a new one), so an owner may free them at
// once and the items never touch them again. ReadObject
// answers a new object with one more item reference, the caller's, which the
// caller drops with Free; objects reached through relations are the reader
// items' until a holder takes references of its own.
#pragma once

#include "kelSerialization.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace db {
class TDataSet;
class TField;
}
class TkelNameOrderedSet;
class TkelStack;
class TkelClassReaderDataSetItem;
class TkelManyToManyRelationDataSetItem;

class TkelDataSetReader : public TkelRelationalSerializationReader {
    RTL_DECLARE_CLASS(TkelDataSetReader)
public:
    // DataSets (class reader items and link items) stays the caller's; Log may
    // be nil.
    TkelDataSetReader(TkelNameOrderedSet* DataSets, TkelLog* Log);
    ~TkelDataSetReader() override;

    // A new object read from the first class dataset (in name order) with a
    // record of that SerializationName; nil with 3523 when there is none.
    rtl::TObject* ReadObject(const std::string& Name) override;
    std::string ReadStringProperty(const std::string& Name) override;
    std::u16string ReadWideStringProperty(const std::string& Name) override;
    // The first character; character 0 for an empty or missing value.
    char ReadCharProperty(const std::string& Name) override;
    bool ReadBooleanProperty(const std::string& Name) override;
    int32_t ReadEnumProperty(const std::string& Name) override;
    int32_t ReadIntegerProperty(const std::string& Name) override;
    int64_t ReadInt64Property(const std::string& Name) override;
    double ReadRealProperty(const std::string& Name) override;
    // New objects the caller owns; a missing field gives today, now.
    TkelDate* ReadDateProperty(const std::string& Name) override;
    TkelTime* ReadTimeProperty(const std::string& Name) override;
    TkelDateTime* ReadDateTimeProperty(const std::string& Name) override;
    // Writes the blob at Stream's position; nothing when the field is missing.
    void ReadBlobProperty(const std::string& Name, rtl::TStream* Stream) override;
    // The object of the record whose id the key field Name holds; nil (3558)
    // for -1, a null key or an id with no record.
    rtl::TObject* ReadOneToOneRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) override;
    void BeginReadOneToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) override;
    rtl::TObject* ReadOneToManyRelationElement() override;
    bool EndReadOneToManyRelation() override;
    void BeginReadManyToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) override;
    rtl::TObject* ReadManyToManyRelation() override;
    bool EndReadManyToManyRelation() override;

    TkelNameOrderedSet* DataSets() const { return FDataSets; }

private:
    TkelClassReaderDataSetItem* Current() const;
    // When the outermost read is over: the items forget the objects they hold
    // no reference on (objects that are no items), which now belong to whoever
    // took them.
    void EndRead();
    void PushItem(TkelClassReaderDataSetItem* Item);
    void PopItem();
    TkelClassReaderDataSetItem* FindClassItem(const rtl::ClassInfo* Class) const;
    TkelManyToManyRelationDataSetItem* FindLinkItem(const std::string& Name, const rtl::ClassInfo* SourceClass,
                                                    const rtl::ClassInfo* DestinationClass) const;
    // Leaves the found item's dataset on the root's record.
    TkelClassReaderDataSetItem* FindRootItem(const std::string& Name) const;
    rtl::TObject* ReadObjectFromCurrentRecord(TkelClassReaderDataSetItem* Item);
    rtl::TObject* ReadObjectAtCurrentRecord();
    // The object of the current item's record with id Id, the item's cursor
    // back where it was; nil with 3558 (RelationName) when there is none.
    rtl::TObject* ReadObjectWithId(int32_t Id, const std::string& RelationName);
    // The current record's field Name with the entry and exit traces; nil (3556
    // logged) when the dataset has none.
    db::TField* PropertyField(const char* Operation, const std::string& Name, const char* TypeText);
    template <class T>
    T ReadValue(const char* Operation, const std::string& Name, const char* TypeText,
                const std::function<T(db::TField*)>& Value, const std::function<T()>& Default);
    // Whether a Begin call opened the relation that the element and End calls
    // work on now.
    bool RelationOpen() const { return !FOpened.empty() && FOpened.back(); }
    // Ends the relation on top: its relation and item are popped when it was opened.
    void CloseRelation();
    // After a failed read: closes the relations opened since Opened were open
    // and pops the items pushed since Items were on the stack.
    void Unwind(size_t Items, size_t Opened);

    TkelNameOrderedSet* FDataSets;
    TkelStack* FItems;
    std::vector<bool> FOpened;  // one per Begin call still open: whether it opened anything
};
