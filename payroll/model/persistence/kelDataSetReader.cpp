/*
 * Rebuilds objects from the records of class items and link items. A root read finds its record by
 * the Name text, pushes that class item on FItems and creates the object by the item's class name.
 * The object's own reads then resolve fields on the item on top of FItems, and each relation read
 * pushes the destination item until its matching pop. FOpened pairs every Begin call with the End
 * call that closes it. Each object read records both stack sizes so that a throwing read can be
 * unwound to them.
 */
#include "kelDataSetReader.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Streams.h"
#include "TextCodec.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelDateTime.h"
#include "kelObjectReference.h"
#include "kelSets.h"
#include "kelStack.h"
#include "kelTime.h"

#include <algorithm>
#include <vector>

RTL_IMPLEMENT_CLASS(TkelDataSetReader, TkelRelationalSerializationReader)

namespace {

// The value of the Id field on the dataset's current record; the item's object table is keyed by
// this value.
int32_t RecordId(db::TDataSet* DataSet)
{
    return DataSet->FieldByName(kelDataSetFields::Id)->AsInteger();
}

// Positions Item's dataset on the first record of that id; a closed dataset
// (a class never written) has none.
bool LocateId(TkelDataSetItem* Item, int32_t Id)
{
    db::TDataSet* dataSet = Item->DataSet();
    if (!dataSet->Active())
        return false;
    // Record numbers come from the item's key index for the Id field; with duplicate ids only the
    // lowest-numbered record is reached.
    const std::vector<int32_t>& records = Item->RecordsWithKey(dataSet->FieldByName(kelDataSetFields::Id), Id);
    if (records.empty())
        return false;
    DataSetGoToRecord(dataSet, records.front());
    return true;
}

void MoveBack(db::TDataSet* DataSet, int32_t RecNo)
{
    // A saved number below 1 names no record to return to, so the cursor is left where it is.
    if (RecNo > 0)
        DataSetGoToRecord(DataSet, RecNo);
}

// The first record of Item's dataset from From on whose Key holds Value (a
// null key never matches); 0 when none. The cursor is left where a scan from
// From would have ended: on that record, else on the last one (unmoved when
// From lies past the end).
int32_t ScanForKey(TkelDataSetItem* Item, db::TField* Key, int32_t From, int32_t Value)
{
    db::TDataSet* dataSet = Item->DataSet();
    if (!dataSet->Active())
        return 0;
    int32_t count = dataSet->RecordCount();
    // From is clamped to the first record, so a From of 0 scans from record 1.
    if (From < 1)
        From = 1;
    if (From > count)
        return 0;
    // The list is in ascending record order, because the index is built by a forward scan, so
    // lower_bound finds the first match at or after From. With matches {3, 7, 12} and From 5 it
    // yields 7 and the cursor goes to record 7; with From 13 it yields none and the cursor goes to
    // the last record.
    const std::vector<int32_t>& records = Item->RecordsWithKey(Key, Value);
    auto next = std::lower_bound(records.begin(), records.end(), From);
    const int32_t found = next == records.end() ? 0 : *next;
    DataSetGoToRecord(dataSet, found > 0 ? found : count);
    return found;
}

// Frees an object that nobody holds.
void FreeUnowned(rtl::TObject* Obj)
{
    // Objects that are items are let go through their item reference count, so another holder
    // keeps them alive; any other object is destroyed at once.
    if (rtl::Query<IkelItem>(Obj))
        TObjectItemRelease(Obj);
    else
        rtl::Destroy(Obj);
}

}  // namespace

// FItems is the reader's own stack and is freed in the destructor.
TkelDataSetReader::TkelDataSetReader(TkelNameOrderedSet* DataSets, TkelLog* Log)
    : TkelRelationalSerializationReader(Log), FDataSets(DataSets), FItems(rtl::New<TkelStack>())
{
}

TkelDataSetReader::~TkelDataSetReader()
{
    rtl::Free(FItems);
}

// ---------------------------------------------------------------- items

TkelClassReaderDataSetItem* TkelDataSetReader::Current() const
{
    // Nil when no read is in progress; ReadObjectAtCurrentRecord and ReadObjectWithId use the
    // result unchecked, so they run only while an item is pushed.
    if (FItems->IsEmpty())
        return nullptr;
    return rtl::As<TkelClassReaderDataSetItem>(FItems->Last());
}

void TkelDataSetReader::PushItem(TkelClassReaderDataSetItem* Item)
{
    FItems->Push(Item);
}

void TkelDataSetReader::PopItem()
{
    // Popping an empty stack does nothing; a popped item is let go through TObjectItemRelease.
    if (!FItems->IsEmpty())
        TObjectItemRelease(FItems->Pop());
}

TkelClassReaderDataSetItem* TkelDataSetReader::FindClassItem(const rtl::ClassInfo* Class) const
{
    // Class items are named by their class's name, so the set is looked up by that name; the cast
    // answers nil for a link item or for no entry.
    return dynamic_cast<TkelClassReaderDataSetItem*>(FDataSets->GetByName(Class->Name()));
}

TkelManyToManyRelationDataSetItem* TkelDataSetReader::FindLinkItem(const std::string& Name,
                                                                   const rtl::ClassInfo* SourceClass,
                                                                   const rtl::ClassInfo* DestinationClass) const
{
    // Link items are named by LinkName, so the name is rebuilt from the relation name and both
    // classes before the lookup.
    std::string link = TkelManyToManyRelationDataSetItem::LinkName(Name, SourceClass, DestinationClass);
    return dynamic_cast<TkelManyToManyRelationDataSetItem*>(FDataSets->GetByName(link));
}

TkelClassReaderDataSetItem* TkelDataSetReader::FindRootItem(const std::string& Name) const
{
    // Entries that are not class items, closed datasets and datasets without a Name field are
    // skipped. The first dataset with a record of that name wins, even when a later one has one
    // too.
    for (int32_t i = 0; i < FDataSets->GetSize(); ++i) {
        auto* item = dynamic_cast<TkelClassReaderDataSetItem*>(FDataSets->GetElement(i));
        db::TDataSet* dataSet = item ? item->DataSet() : nullptr;
        db::TField* name = dataSet && dataSet->Active() ? dataSet->FindField(kelDataSetFields::Name) : nullptr;
        if (!name)
            continue;
        if (const int32_t recNo = item->FirstRecordWithText(name, Name)) {
            DataSetGoToRecord(dataSet, recNo);
            return item;
        }
    }
    return nullptr;
}

void TkelDataSetReader::EndRead()
{
    // While items remain on the stack a read is still in progress (a ReadObject issued from inside
    // another), so nothing is forgotten yet.
    if (!FItems->IsEmpty())
        return;
    for (int32_t i = 0; i < FDataSets->GetSize(); ++i)
        if (auto* item = dynamic_cast<TkelClassReaderDataSetItem*>(FDataSets->GetElement(i)))
            item->ForgetUnheldObjects();
}

// ---------------------------------------------------------------- objects

rtl::TObject* TkelDataSetReader::ReadObject(const std::string& Name)
{
    LogMsg(3105, "ReadObject", {Name});
    rtl::TObject* result = nullptr;
    if (TkelClassReaderDataSetItem* item = FindRootItem(Name)) {
        // The root item goes on the stack first, so the object's own property and relation reads
        // resolve against its dataset, which FindRootItem left on the root's record.
        PushItem(item);
        try {
            result = ReadObjectFromCurrentRecord(item);
        } catch (...) {
            PopItem();
            EndRead();
            throw;
        }
        PopItem();
        EndRead();
        TObjectItemAddRef(result);  // the caller's
    } else {
        LogMsg(3523, "ReadObject", {Name});
    }
    LogMsg(3108, "ReadObject", {Name});
    return result;
}

rtl::TObject* TkelDataSetReader::ReadObjectFromCurrentRecord(TkelClassReaderDataSetItem* Item)
{
    // The item's name is its class's name, so the object is created from the class the dataset
    // stands for; nil from CreateObject ends the read with nil.
    rtl::TObject* obj = CreateObject(Item->GetName());
    if (!obj)
        return nullptr;
    // Entered before its values are read: a relation that leads back to this
    // record yields this object.
    int32_t id = RecordId(Item->DataSet());
    // A record that already has an object keeps its first one. This new object is then not
    // entered, and it is freed if its read fails.
    bool entered = !Item->ObjectOf(id);
    if (entered)
        Item->AddObject(obj, id);
    std::string className = obj->ClassName();
    // These stack sizes are what Unwind restores when the object's own reads throw.
    const size_t items = static_cast<size_t>(FItems->GetSize());
    const size_t opened = FOpened.size();
    try {
        // Objects with IkelRelationalSerializable read their values themselves through this
        // reader; all others are read through their published properties.
        if (auto* custom = rtl::Query<IkelRelationalSerializable>(obj)) {
            LogMsg(3117, "ReadObjectFromCurrentRecord", {className});
            custom->RelationalReadObject(this);
            LogMsg(3118, "ReadObjectFromCurrentRecord", {className});
        } else {
            LogMsg(3103, "ReadObjectFromCurrentRecord", {className});
            ReadPublishedProperties(obj);
            LogMsg(3104, "ReadObjectFromCurrentRecord", {className});
        }
    } catch (...) {
        // The relations that the failed read opened are closed, so that the
        // reader stands as it stood before this object.
        Unwind(items, opened);
        // An object that failed to read goes, unless an item reference holds it.
        if (!entered || Item->ForgetUnheldObject(id))
            FreeUnowned(obj);
        throw;
    }
    return obj;
}

rtl::TObject* TkelDataSetReader::ReadObjectAtCurrentRecord()
{
    TkelClassReaderDataSetItem* item = Current();
    // A record that already has an object answers it without reading again, which ends relations
    // that lead back in a circle.
    if (rtl::TObject* known = item->ObjectOf(RecordId(item->DataSet())))
        return known;
    return ReadObjectFromCurrentRecord(item);
}

rtl::TObject* TkelDataSetReader::ReadObjectWithId(int32_t Id, const std::string& RelationName)
{
    TkelClassReaderDataSetItem* item = Current();
    db::TDataSet* dataSet = item->DataSet();
    // LocateId moves the item's dataset, so the record number is saved here and restored after the
    // read.
    int32_t back = dataSet->RecNo();
    rtl::TObject* result = nullptr;
    if (LocateId(item, Id))
        result = ReadObjectAtCurrentRecord();
    else
        LogMsg(3558, "ReadRelation", {item->GetName(), RelationName, Id});
    MoveBack(dataSet, back);
    return result;
}

// ---------------------------------------------------------------- relations

rtl::TObject* TkelDataSetReader::ReadOneToOneRelation(const std::string& Name,
                                                      const rtl::ClassInfo* DestinationClass)
{
    LogMsg(3200, "ReadOneToOneRelation", {kelDataSetTexts::OneToOne, Name});
    rtl::TObject* result = nullptr;
    TkelClassReaderDataSetItem* owner = Current();
    // The owner record's field named after the relation holds the destination's id. A missing
    // field or a missing destination item is logged and answers nil.
    db::TField* key = owner ? owner->DataSet()->FindField(Name) : nullptr;
    TkelClassReaderDataSetItem* item = key ? FindClassItem(DestinationClass) : nullptr;
    if (!key) {
        LogMsg(3555, "ReadOneToOneRelation", {kelDataSetTexts::OneToOne, Name});
    } else if (!item) {
        LogMsg(3557, "ReadOneToOneRelation", {DestinationClass->Name()});
    } else {
        // A null key is no object, as -1 is.
        int32_t id = key->IsNull() ? -1 : key->AsInteger();
        // The destination item goes on the stack so that ReadObjectWithId, and the destination
        // object's own reads, work on its dataset. It is popped on both the normal and the
        // throwing path.
        PushItem(item);
        try {
            result = ReadObjectWithId(id, Name);
        } catch (...) {
            PopItem();
            throw;
        }
        PopItem();
    }
    LogMsg(3201, "ReadOneToOneRelation", {kelDataSetTexts::OneToOne, Name});
    return result;
}

void TkelDataSetReader::BeginReadOneToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass)
{
    LogMsg(3202, "BeginReadOneToManyRelation", {kelDataSetTexts::OneToMany, Name});
    TkelClassReaderDataSetItem* owner = Current();
    TkelClassReaderDataSetItem* item = owner ? FindClassItem(DestinationClass) : nullptr;
    if (!item) {
        LogMsg(3555, "BeginReadOneToManyRelation", {kelDataSetTexts::OneToMany, Name});
        // A false entry keeps Begin and End paired: the End call sees it, closes it and reports
        // the relation at its end.
        FOpened.push_back(false);
    } else {
        int32_t ownerId = RecordId(owner->DataSet());
        // The relation is registered on the owner item the first time it is read; later reads find
        // it by name.
        TkelRelation* relation = owner->FindRelation(Name);
        if (!relation)
            relation = owner->AddSourceRelation(Name, rtOneToMany, DestinationClass);
        // The cursor stays where it is: the scan finds its own way, and with a
        // relation of a class to itself the owner's record stays current.
        PushItem(item);
        // The elements are the destination records whose field named after the relation holds
        // ownerId; each End call moves the current relation on to the next such record.
        item->PushCurrentRelation(relation, ownerId, nullptr);
        FOpened.push_back(true);
    }
    LogMsg(3203, "BeginReadOneToManyRelation", {kelDataSetTexts::OneToMany, Name});
}

void TkelDataSetReader::CloseRelation()
{
    if (FOpened.empty())
        return;
    // Only an opened relation has a current relation and a pushed item to pop; a false entry is
    // just removed.
    if (FOpened.back()) {
        Current()->PopCurrentRelation();
        PopItem();
    }
    FOpened.pop_back();
}

void TkelDataSetReader::Unwind(size_t Items, size_t Opened)
{
    // Relations are closed first, since closing one pops its item. The second loop then pops items
    // pushed outside any relation, such as by a one-to-one read.
    while (FOpened.size() > Opened)
        CloseRelation();
    while (static_cast<size_t>(FItems->GetSize()) > Items)
        PopItem();
}

bool TkelDataSetReader::EndReadOneToManyRelation()
{
    // When Begin opened nothing, the relation has no elements: its entry is closed and true
    // reports the relation at its end.
    if (!RelationOpen()) {
        CloseRelation();
        return true;
    }
    TkelClassReaderDataSetItem* item = Current();
    TkelCurrentRelation* current = item->CurrentRelation();
    db::TDataSet* dataSet = item->DataSet();
    std::string name = current->Relation()->GetName();
    int32_t found = 0;
    if (db::TField* key = dataSet->FindField(name)) {
        int32_t back = dataSet->RecNo();
        // The scan starts after the last element found, so the calls run Begin, then End and,
        // while End answers false, Element followed by End again. With elements at records 4 and
        // 9, an End from position 4 moves to 9, and the one after it finds none, closes the
        // relation and answers true.
        found = ScanForKey(item, key, current->Position() + 1, current->OwnerId());
        if (found > 0)
            current->SetPosition(found);
        // The cursor is put back so that whoever was reading this dataset still stands on its
        // record.
        MoveBack(dataSet, back);
    } else {
        LogMsg(3555, "EndReadOneToManyRelation", {kelDataSetTexts::OneToMany, name});
    }
    if (found == 0)
        CloseRelation();
    return found == 0;
}

rtl::TObject* TkelDataSetReader::ReadOneToManyRelationElement()
{
    // Nil unless Begin opened the relation on top; the element is the record at the position that
    // the last End call found.
    TkelClassReaderDataSetItem* item = RelationOpen() ? Current() : nullptr;
    TkelCurrentRelation* current = item ? item->CurrentRelation() : nullptr;
    std::string name = current ? current->Relation()->GetName() : std::string();
    LogMsg(3200, "ReadOneToManyRelationElement", {kelDataSetTexts::OneToMany, name});
    rtl::TObject* result = nullptr;
    if (current) {
        db::TDataSet* dataSet = item->DataSet();
        int32_t back = dataSet->RecNo();
        DataSetGoToRecord(dataSet, current->Position());
        result = ReadObjectAtCurrentRecord();
        MoveBack(dataSet, back);
    }
    LogMsg(3201, "ReadOneToManyRelationElement", {kelDataSetTexts::OneToMany, name});
    return result;
}

void TkelDataSetReader::BeginReadManyToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass)
{
    LogMsg(3202, "BeginReadManyToManyRelation", {kelDataSetTexts::ManyToMany, Name});
    TkelClassReaderDataSetItem* owner = Current();
    TkelClassReaderDataSetItem* item = owner ? FindClassItem(DestinationClass) : nullptr;
    // Nil when the destination item or the link item between the owner's class and the destination
    // class is missing; either way Begin logs and pushes a false entry.
    TkelManyToManyRelationDataSetItem* link =
        item ? FindLinkItem(Name, owner->ItemClass(), DestinationClass) : nullptr;
    if (!link) {
        LogMsg(3555, "BeginReadManyToManyRelation", {kelDataSetTexts::ManyToMany, Name});
        FOpened.push_back(false);
    } else {
        int32_t ownerId = RecordId(owner->DataSet());
        PushItem(item);
        // Here the position counts records of the link dataset, not of the destination dataset, so
        // the link item is kept with the current relation.
        item->PushCurrentRelation(link->Relation(), ownerId, link);
        FOpened.push_back(true);
    }
    LogMsg(3203, "BeginReadManyToManyRelation", {kelDataSetTexts::ManyToMany, Name});
}

bool TkelDataSetReader::EndReadManyToManyRelation()
{
    if (!RelationOpen()) {
        CloseRelation();
        return true;
    }
    TkelCurrentRelation* current = Current()->CurrentRelation();
    TkelRelation* relation = current->Relation();
    db::TDataSet* link = current->LinkItem()->DataSet();
    int32_t found = 0;
    // The relation's rows are the link records whose source key field, named after the relation's
    // source class, holds the owner's id. With no such field nothing is found and the relation
    // closes.
    if (db::TField* key = link->FindField(TkelManyToManyRelationDataSetItem::SourceKeyField(relation->SourceClass())))
        found = ScanForKey(current->LinkItem(), key, current->Position() + 1, current->OwnerId());
    if (found > 0)
        current->SetPosition(found);
    else
        CloseRelation();
    return found == 0;
}

rtl::TObject* TkelDataSetReader::ReadManyToManyRelation()
{
    TkelClassReaderDataSetItem* item = RelationOpen() ? Current() : nullptr;
    TkelCurrentRelation* current = item ? item->CurrentRelation() : nullptr;
    TkelRelation* relation = current ? current->Relation() : nullptr;
    std::string name = relation ? relation->GetName() : std::string();
    LogMsg(3200, "ReadManyToManyRelation", {kelDataSetTexts::ManyToMany, name});
    rtl::TObject* result = nullptr;
    if (current) {
        db::TDataSet* link = current->LinkItem()->DataSet();
        // The link cursor goes to the row found by the last End call; its destination key gives
        // the id looked up in the destination item on top of the stack.
        DataSetGoToRecord(link, current->Position());
        db::TField* key =
            link->FindField(TkelManyToManyRelationDataSetItem::DestinationKeyField(relation->DestinationClass()));
        // A missing or null destination key is logged and answers nil for this row, without
        // closing the relation.
        if (!key || key->IsNull())
            LogMsg(3555, "ReadManyToManyRelation", {kelDataSetTexts::ManyToMany, name});
        else
            result = ReadObjectWithId(key->AsInteger(), name);
    }
    LogMsg(3201, "ReadManyToManyRelation", {kelDataSetTexts::ManyToMany, name});
    return result;
}

// ---------------------------------------------------------------- property reads

db::TField* TkelDataSetReader::PropertyField(const char* Operation, const std::string& Name, const char* TypeText)
{
    TkelClassReaderDataSetItem* item = Current();
    // Fields are looked up on the current record of the item on top of the stack, which holds the
    // object being read.
    db::TField* field = item ? item->DataSet()->FindField(Name) : nullptr;
    if (!field)
        LogMsg(3556, Operation, {Name, TypeText});
    return field;
}

template <class T>
T TkelDataSetReader::ReadValue(const char* Operation, const std::string& Name, const char* TypeText,
                               const std::function<T(db::TField*)>& Value, const std::function<T()>& Default)
{
    LogMsg(3119, Operation, {Name, TypeText});
    db::TField* field = PropertyField(Operation, Name, TypeText);
    // Value is used whenever the field exists, null or not; Default is used only when the dataset
    // lacks the field.
    T result = field ? Value(field) : Default();
    LogMsg(3120, Operation, {Name, TypeText});
    return result;
}

std::string TkelDataSetReader::ReadStringProperty(const std::string& Name)
{
    return ReadValue<std::string>(
        "ReadStringProperty", Name, kelDataSetTexts::String, [](db::TField* f) { return f->AsString(); },
        [] { return std::string(); });
}

std::u16string TkelDataSetReader::ReadWideStringProperty(const std::string& Name)
{
    return ReadValue<std::u16string>(
        "ReadWideStringProperty", Name, kelDataSetTexts::WideString,
        [](db::TField* f) { return rtl::Utf8ToUtf16(f->AsString()); }, [] { return std::u16string(); });
}

char TkelDataSetReader::ReadCharProperty(const std::string& Name)
{
    return ReadValue<char>(
        "ReadCharProperty", Name, kelDataSetTexts::Char,
        [](db::TField* f) {
            std::string text = f->AsString();
            return text.empty() ? '\0' : text[0];
        },
        [] { return '\0'; });
}

bool TkelDataSetReader::ReadBooleanProperty(const std::string& Name)
{
    return ReadValue<bool>(
        "ReadBooleanProperty", Name, kelDataSetTexts::Boolean, [](db::TField* f) { return f->AsBoolean(); },
        [] { return false; });
}

int32_t TkelDataSetReader::ReadEnumProperty(const std::string& Name)
{
    return ReadValue<int32_t>(
        "ReadEnumProperty", Name, kelDataSetTexts::Enumeration, [](db::TField* f) { return f->AsInteger(); },
        [] { return 0; });
}

int32_t TkelDataSetReader::ReadIntegerProperty(const std::string& Name)
{
    return ReadValue<int32_t>(
        "ReadIntegerProperty", Name, kelDataSetTexts::Integer, [](db::TField* f) { return f->AsInteger(); },
        [] { return 0; });
}

int64_t TkelDataSetReader::ReadInt64Property(const std::string& Name)
{
    return ReadValue<int64_t>(
        "ReadInt64Property", Name, kelDataSetTexts::Int64, [](db::TField* f) { return f->AsLargeInt(); },
        [] { return int64_t(0); });
}

double TkelDataSetReader::ReadRealProperty(const std::string& Name)
{
    return ReadValue<double>(
        "ReadRealProperty", Name, kelDataSetTexts::Real, [](db::TField* f) { return f->AsFloat(); }, [] { return 0.0; });
}

TkelDate* TkelDataSetReader::ReadDateProperty(const std::string& Name)
{
    return ReadValue<TkelDate*>(
        "ReadDateProperty", Name, kelDataSetTexts::Date,
        [](db::TField* f) { return rtl::New<TkelDate>(f->AsDateTime()); }, [] { return rtl::New<TkelDate>(); });
}

TkelTime* TkelDataSetReader::ReadTimeProperty(const std::string& Name)
{
    return ReadValue<TkelTime*>(
        "ReadTimeProperty", Name, kelDataSetTexts::Time,
        [](db::TField* f) { return rtl::New<TkelTime>(f->AsDateTime()); }, [] { return rtl::New<TkelTime>(); });
}

TkelDateTime* TkelDataSetReader::ReadDateTimeProperty(const std::string& Name)
{
    return ReadValue<TkelDateTime*>(
        "ReadDateTimeProperty", Name, kelDataSetTexts::DateTime,
        [](db::TField* f) { return rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr), f->AsDateTime()); },
        [] { return rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr)); });
}

void TkelDataSetReader::ReadBlobProperty(const std::string& Name, rtl::TStream* Stream)
{
    LogMsg(3119, "ReadBlobProperty", {Name, kelDataSetTexts::Blob});
    if (db::TField* field = PropertyField("ReadBlobProperty", Name, kelDataSetTexts::Blob)) {
        // A blob field streams its contents itself; any other field writes the bytes of its string
        // value.
        if (auto* blob = dynamic_cast<db::TBlobField*>(field)) {
            blob->SaveToStream(Stream);
        } else {
            std::string bytes = field->AsString();
            Stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        }
    }
    LogMsg(3120, "ReadBlobProperty", {Name, kelDataSetTexts::Blob});
}
