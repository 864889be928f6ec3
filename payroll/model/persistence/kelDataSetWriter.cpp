/*
 * Writes object graphs into the layout's memory datasets, making a class or link item in the
 * shared set the first time a class or many-to-many relation needs one. FItems stacks the class
 * items being written: WriteObject pushes the root's item and WriteElement each element's item
 * around a nested WriteObjectToDataSet, so Current() and every property write address the
 * innermost record. The first object of a class defines its fields. After each post a record goes
 * back into Edit, so writes after a nested element write still land in the owner's record.
 * FRootWrites delays forgetting non-item objects until the outermost root write ends.
 */
#include "kelDataSetWriter.h"

#include "ClassBuilder.h"
#include "MemDataSet.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextCodec.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelDateTime.h"
#include "kelObjectReference.h"
#include "kelSets.h"
#include "kelStack.h"
#include "kelTime.h"

RTL_IMPLEMENT_CLASS(TkeldxMemDataSetWriter, TkelRelationalSerializationWriter)

namespace {

using db::TFieldType;

const char* const IdField = kelDataSetFields::Id;
const char* const NameField = kelDataSetFields::Name;
constexpr int32_t NameSize = kelDataSetFields::NameSize;

// A new field of the closed dataset, owned by it, appended as its last field;
// its component name is the dataset's name followed by the field's.
void AddField(db::TDataSet* DataSet, const std::string& Name, TFieldType Type, int32_t Size)
{
    // The field is created with the dataset as its owner, so it is freed with the dataset;
    // SetDataSet comes last and attaches it after the fields already there, which is how Id and
    // Name lead every class dataset.
    db::TField* field = db::CreateFieldOfType(Type, DataSet);
    field->SetFieldName(Name);
    // Only string and wide string fields pass a size (128 for the name, 1 for Char, the caller's
    // for strings); 0 leaves the field type's own size.
    if (Size > 0)
        field->SetSize(Size);
    // For dataset "TEmployee" and field "Salary" the component name is "TEmployeeSalary".
    field->SetName(DataSet->Name() + Name);
    field->SetDataSet(DataSet);
}

// The name stored for an object: the field holds 128 bytes.
std::string StoredName(const std::string& Name)
{
    // substr stops at the string's end, so a 40-byte name is kept whole while a 200-byte one, such
    // as a long owner_relation element name, keeps its first 128 bytes.
    return Name.substr(0, NameSize);
}

// Pushes an item for the length of a scope.
class TItemScope {
public:
    // The destructor pops and releases even when the write throws, so after an element write
    // Current() is the enclosing item again.
    TItemScope(TkelStack* Items, TkelClassWriterDataSetItem* Item) : FItems(Items) { FItems->Push(Item); }
    ~TItemScope() { TObjectItemRelease(FItems->Pop()); }
    // A copy would pop twice for one push, so copying is forbidden.
    TItemScope(const TItemScope&) = delete;
    TItemScope& operator=(const TItemScope&) = delete;

private:
    TkelStack* FItems;
};

}  // namespace

// The dataset set stays the caller's: the destructor frees only the item stack, and the class and
// link items the writer adds stay in the set after the writer goes.
TkeldxMemDataSetWriter::TkeldxMemDataSetWriter(TkelNameOrderedSet* DataSets, TkelLog* Log)
    : TkelRelationalSerializationWriter(Log), FDataSets(DataSets), FItems(rtl::New<TkelStack>())
{
}

TkeldxMemDataSetWriter::~TkeldxMemDataSetWriter()
{
    rtl::Free(FItems);
}

// ---------------------------------------------------------------- items

TkelClassWriterDataSetItem* TkeldxMemDataSetWriter::Current() const
{
    // Nil outside any write; the define and write methods then only trace, while CurrentRecordId
    // needs a current item.
    if (FItems->IsEmpty())
        return nullptr;
    return rtl::As<TkelClassWriterDataSetItem>(FItems->Last());
}

TkelClassWriterDataSetItem* TkeldxMemDataSetWriter::GetClassWriterItem(const rtl::ClassInfo* Class)
{
    // Class items are found by class name, so all objects of one exact class share one dataset. A
    // new dataset gets the two leading fields but is not opened here, so relation definitions of
    // other classes can still add key fields to it before DefineObject opens it.
    if (rtl::TObject* found = FDataSets->GetByName(Class->Name()))
        return rtl::As<TkelClassWriterDataSetItem>(found);
    // The holder frees the dataset if something throws before Release hands it to the item, which
    // owns it from then on.
    rtl::Owned<db::TMemDataSet> dataSet(rtl::New<db::TMemDataSet>());
    dataSet->SetName(Class->Name());
    AddField(dataSet.Get(), IdField, TFieldType::ftInteger, 0);
    AddField(dataSet.Get(), NameField, TFieldType::ftString, NameSize);
    auto* item = rtl::New<TkelClassWriterDataSetItem>(dataSet.Release(), Class);
    FDataSets->Add(item);
    return item;
}

TkelManyToManyRelationWriterDataSetItem* TkeldxMemDataSetWriter::GetManyToManyWriterItem(
    const std::string& RelationName, const rtl::ClassInfo* SourceClass, const rtl::ClassInfo* DestinationClass)
{
    // Relation "Staff" from TDept to TEmployee gives the link item "TDept_Staff_TEmployee", with
    // the key fields "TDeptSId" and "TEmployeeDId".
    std::string name = TkelManyToManyRelationDataSetItem::LinkName(RelationName, SourceClass, DestinationClass);
    if (rtl::TObject* found = FDataSets->GetByName(name))
        return rtl::As<TkelManyToManyRelationWriterDataSetItem>(found);
    rtl::Owned<db::TMemDataSet> dataSet(rtl::New<db::TMemDataSet>());
    dataSet->SetName(name);
    std::string sourceKey = TkelManyToManyRelationDataSetItem::SourceKeyField(SourceClass);
    AddField(dataSet.Get(), sourceKey, TFieldType::ftInteger, 0);
    AddField(dataSet.Get(), TkelManyToManyRelationDataSetItem::DestinationKeyField(DestinationClass),
             TFieldType::ftInteger, 0);
    // The index on the owner key keeps the link rows ordered by owner id; the structure is
    // complete here, so the dataset is opened at once, unlike a class dataset.
    dataSet->SetIndexFieldNames(sourceKey);
    dataSet->Open();
    auto* item = rtl::New<TkelManyToManyRelationWriterDataSetItem>(dataSet.Release(), RelationName, SourceClass,
                                                                   DestinationClass);
    FDataSets->Add(item);
    return item;
}

int32_t TkeldxMemDataSetWriter::CurrentRecordId() const
{
    // The id of the record the top item's cursor is on; relation writes take it as the owner id,
    // so a write must be in progress.
    return Current()->DataSet()->FieldByName(IdField)->AsInteger();
}

// ---------------------------------------------------------------- objects

void TkeldxMemDataSetWriter::WriteObject(const std::string& Name, rtl::TObject* Obj)
{
    // An empty TGivenId lets the references table choose the id; the overload below fixes it to
    // Id.
    WriteRootObject(Name, Obj, TGivenId{});
}

void TkeldxMemDataSetWriter::WriteObject(const std::string& Name, rtl::TObject* Obj, int32_t Id)
{
    WriteRootObject(Name, Obj, TGivenId{true, Id});
}

void TkeldxMemDataSetWriter::ForgetUnheldObjects()
{
    // Link items sit in the same set and fail the cast; only class writer items hold object
    // entries.
    for (int32_t i = 0; i < FDataSets->GetSize(); ++i)
        if (auto* item = dynamic_cast<TkelClassWriterDataSetItem*>(FDataSets->GetElement(i)))
            item->ForgetUnheldObjects();
}

void TkeldxMemDataSetWriter::WriteRootObject(const std::string& Name, rtl::TObject* Obj, TGivenId Id)
{
    // When the outermost write is over, written or not, the items forget the
    // objects that are no items.
    struct TOutermost {
        TkeldxMemDataSetWriter* Writer;
        ~TOutermost()
        {
            if (--Writer->FRootWrites == 0)
                Writer->ForgetUnheldObjects();
        }
    } outermost{this};
    // The count falls again in TOutermost's destructor even when the write throws, so a
    // WriteObject nested inside another leaves the unheld entries in place until the outermost one
    // returns.
    ++FRootWrites;
    LogMsg(1205, "WriteObject", {Name});
    // The exact class picks the dataset, so an object of a subclass goes to its subclass's
    // dataset, not its base's.
    TkelClassWriterDataSetItem* item = GetClassWriterItem(&Obj->ClassType());
    TkelWriterObjectReference* ref = nullptr;
    // Objects are known by address in the item's references.
    if (TkelObjectReference* found = item->References()->GetByObject(Obj))
        ref = rtl::As<TkelWriterObjectReference>(found);
    // Not written yet: the item is pushed for the write and popped by the scope when it ends.
    if (!ref) {
        TItemScope scope(FItems, item);
        WriteObjectToDataSet(Name, Obj, true, Id);
    } else if (ref->WrittenAsRoot()) {
        // Already written as a root: nothing is written again, only traced.
        LogMsg(1331, "WriteObject", {Name});
    } else {
        // A given id must equal the recorded one, or the write throws; with a matching or no given
        // id the existing record takes the root name.
        int32_t recorded = ref->SerializationId();
        if (Id.Given && Id.Id != recorded)
            throw EDuplicateSerializationId(
                rtl::Format("Object '%s' has already been written with serialization id %d.", {Name, recorded}));
        // Written as an element before: it becomes a root under this name.
        db::TDataSet* dataSet = item->DataSet();
        // The cursor may be on a record an enclosing write of the same class is still filling;
        // Locate moves off it, so it is saved, restored and put back into Edit for that write.
        // When Locate finds no record the name stays, but the entry is still marked root.
        int32_t back = dataSet->RecNo();
        if (dataSet->Locate(IdField, recorded)) {
            dataSet->Edit();
            dataSet->FieldByName(NameField)->SetAsString(StoredName(Name));
            dataSet->Post();
        }
        DataSetGoToRecord(dataSet, back);
        dataSet->Edit();
        ref->SetWrittenAsRoot(true);
    }
    LogMsg(1208, "WriteObject", {Name});
}

void TkeldxMemDataSetWriter::DefineObject(rtl::TObject* Obj)
{
    TkelClassWriterDataSetItem* item = Current();
    // Defined once per class: the first object written decides the fields of all later records.
    if (item->Defined())
        return;
    // Fields can only be added to the closed dataset.
    item->DataSet()->Close();
    std::string className = Obj->ClassName();
    // An object answering IkelRelationalSerializable defines its own fields through the Define
    // calls on this writer; any other gets a field per published property.
    if (auto* custom = rtl::Query<IkelRelationalSerializable>(Obj)) {
        LogMsg(1280, "DefineObject", {className});
        custom->RelationalDefineObject(this);
        LogMsg(1281, "DefineObject", {className});
    } else {
        LogMsg(1282, "DefineObject", {className});
        DefinePublishedProperties(Obj);
        LogMsg(1283, "DefineObject", {className});
    }
    item->DataSet()->Open();
    item->SetDefined(true);
}

int32_t TkeldxMemDataSetWriter::WriteObjectToDataSet(const std::string& Name, rtl::TObject* Obj, bool IsRoot,
                                                     TGivenId Id)
{
    TkelClassWriterDataSetItem* item = Current();
    TkelWriterObjectReferenceTable* references = item->References();
    // An object already written in this class returns its recorded id and gets no second record,
    // so an element shared by several owners, or a relation leading back to an object still being
    // written, refers to one record.
    if (TkelObjectReference* known = references->GetByObject(Obj))
        return known->SerializationId();
    // The fields must exist before the first Append.
    DefineObject(Obj);
    std::string className = Obj->ClassName();
    // A given id already used in this item, by a present entry or a forgotten one, throws before
    // any record is appended.
    if (Id.Given && item->IdInUse(Id.Id))
        throw EDuplicateSerializationId(
            rtl::Format("Error writing object '%s', another object (of type '%s') already written with "
                        "serialization id %d.",
                        {Name, className, Id.Id}));
    int32_t id = Id.Id;
    // Marking given ids makes automatic ids check IdInUse. Example: the caller gave ids 1 and 2;
    // if CreateReference then hands out 1, 2 and 3, the first two are in use and 3 is taken.
    // Without given ids the draw happens once. The entry is made before any property is written,
    // so a relation back to Obj finds it at the lookup above.
    if (Id.Given) {
        item->SetIdsGiven();
    } else {
        // Ids given by callers are skipped, so that no two records share one.
        do
            id = references->CreateReference();
        while (item->IdsGiven() && item->IdInUse(id));
    }
    // The item holds Obj while it knows it by its address.
    item->AddObject(Obj, id)->SetWrittenAsRoot(IsRoot);

    db::TDataSet* dataSet = item->DataSet();
    // The record is posted with only id and name so a Locate by id, from WriteElement or a later
    // root write, can find it, then edited again for the property writes.
    dataSet->Append();
    WriteIntegerProperty(IdField, id);
    WriteStringProperty(NameField, StoredName(Name));
    LogMsg(1210, "WriteObjectToDataSet", {className, id});
    dataSet->Post();
    dataSet->Edit();

    // Custom writers call this writer's Write methods themselves; other objects have their
    // published properties written.
    if (auto* custom = rtl::Query<IkelRelationalSerializable>(Obj)) {
        LogMsg(1217, "WriteObjectToDataSet", {className});
        custom->RelationalWriteObject(this);
        LogMsg(1218, "WriteObjectToDataSet", {className});
    } else {
        LogMsg(1203, "WriteObjectToDataSet", {className});
        WritePublishedProperties(Obj);
        LogMsg(1204, "WriteObjectToDataSet", {className});
    }

    // Keys of relations that nothing was written for hold -1.
    const rtl::ClassInfo* itemClass = item->ItemClass();
    // Only two kinds keep their key in this class's record: one-to-one where this class is the
    // source, and one-to-many where it is the destination, the element side. A null key there
    // means no write set it, and the layout stores -1.
    for (int32_t i = 0; i < item->Relations()->GetSize(); ++i) {
        auto* relation = rtl::As<TkelRelation>(item->Relations()->GetElement(i));
        bool keyHere = (relation->RelationType() == rtOneToOne && relation->SourceClass() == itemClass) ||
                       (relation->RelationType() == rtOneToMany && relation->DestinationClass() == itemClass);
        db::TField* key = keyHere ? dataSet->FindField(relation->GetName()) : nullptr;
        if (key && key->IsNull())
            key->SetAsInteger(-1);
    }
    // Posting and editing again leaves the record editable for the caller: WriteElement posts it
    // once more after the owner key is set.
    dataSet->Post();
    dataSet->Edit();
    return id;
}

int32_t TkeldxMemDataSetWriter::WriteElement(const std::string& RelationName, rtl::TObject* Obj, TGivenId Id,
                                             const std::function<void()>& BeforePost)
{
    // Read before the element's item is pushed, while Current() is still the owner: owner "Acme"
    // and relation "Staff" name the element record "Acme_Staff".
    std::string ownerName = Current()->DataSet()->FieldByName(NameField)->AsString();
    TkelClassWriterDataSetItem* item = GetClassWriterItem(&Obj->ClassType());
    // The scope keeps the element's item on top through BeforePost too, so the key BeforePost
    // writes goes into the element's record.
    TItemScope scope(FItems, item);
    db::TDataSet* dataSet = item->DataSet();
    // Taken before the write, which enters the object.
    bool written = item->References()->GetByObject(Obj) != nullptr;
    // The element dataset's cursor may be on a record an enclosing write of the same class is
    // filling; it is restored once the element is posted.
    int32_t back = dataSet->RecNo();
    int32_t id = WriteObjectToDataSet(ownerName + "_" + RelationName, Obj, false, Id);
    // A new element's record is still current and in Edit. A known element's record was not
    // touched, so it is located by id and edited; when Locate finds nothing the key is not
    // written.
    if (BeforePost) {
        // An element written before takes the key in its own record.
        if (!written) {
            BeforePost();
        } else if (dataSet->Locate(IdField, id)) {
            dataSet->Edit();
            BeforePost();
        }
    }
    dataSet->Post();
    // A non-positive record number means there was no record to return to, and the cursor stays on
    // the element.
    if (back > 0)
        DataSetGoToRecord(dataSet, back);
    // Edit again so an enclosing write into this dataset can keep writing into its record.
    dataSet->Edit();
    return id;
}

// ---------------------------------------------------------------- relations

bool TkeldxMemDataSetWriter::CheckElementClass(const char* Operation, const char* Kind, TkelRelation* Relation,
                                               rtl::TObject* Obj)
{
    // The class must match exactly; a many-to-many element also needs the writing class to be the
    // relation's source. On a mismatch the caller skips the element after this trace.
    const rtl::ClassInfo* objClass = &Obj->ClassType();
    bool fits = objClass == Relation->DestinationClass();
    if (Relation->RelationType() == rtManyToMany)
        fits = fits && Current()->ItemClass() == Relation->SourceClass();
    if (!fits)
        LogMsg(1335, Operation,
               {Kind, Relation->GetName(), Relation->SourceClass()->Name(), Relation->DestinationClass()->Name(),
                objClass->Name()});
    return fits;
}

void TkeldxMemDataSetWriter::WriteOneToOneRelation(const std::string& Name, rtl::TObject* Obj)
{
    WriteOneToOne(Name, Obj, TGivenId{});
}

void TkeldxMemDataSetWriter::WriteOneToOneRelation(const std::string& Name, rtl::TObject* Obj, int32_t Id)
{
    WriteOneToOne(Name, Obj, TGivenId{true, Id});
}

void TkeldxMemDataSetWriter::WriteOneToOne(const std::string& Name, rtl::TObject* Obj, TGivenId Id)
{
    LogMsg(1245, "WriteOneToOneRelation", {kelDataSetTexts::OneToOne, Name});
    TkelClassWriterDataSetItem* item = Current();
    // Without an item or an object nothing is written and no missing-relation trace is given; the
    // key is then left to the -1 pass of WriteObjectToDataSet.
    TkelRelation* relation = item && Obj ? item->FindRelation(Name) : nullptr;
    if (item && Obj && !relation)
        LogMsg(1334, "WriteOneToOneRelation", {kelDataSetTexts::OneToOne, Name});
    if (relation && CheckElementClass("WriteOneToOneRelation", kelDataSetTexts::OneToOne, relation, Obj)) {
        // Pushed with the owner's record id before the element write moves any cursor.
        item->PushCurrentRelation(relation, CurrentRecordId(), nullptr);
        // WriteElement pops the element's item before returning, so the element's id, say 7, goes
        // into the owner's field Name.
        int32_t id = WriteElement(Name, Obj, Id);
        WriteIntegerProperty(Name, id);
        item->PopCurrentRelation();
    }
    LogMsg(1246, "WriteOneToOneRelation", {kelDataSetTexts::OneToOne, Name});
}

void TkeldxMemDataSetWriter::BeginRelation(const char* Kind, const std::string& Name, bool IsManyToMany)
{
    const char* operation = IsManyToMany ? "BeginWriteManyToManyRelation" : "BeginWriteOneToManyRelation";
    LogMsg(1247, operation, {Kind, Name});
    TkelClassWriterDataSetItem* item = Current();
    TkelRelation* relation = item ? item->FindRelation(Name) : nullptr;
    // An unknown relation still gets a marker, so the matching End pops it and not an enclosing
    // relation; element writes see its nil relation and write nothing.
    if (!relation) {
        LogMsg(1334, operation, {Kind, Name});
        if (item)
            item->PushCurrentRelation(nullptr, -1, nullptr);  // a marker End removes
    } else {
        TkelManyToManyRelationWriterDataSetItem* link =
            IsManyToMany ? GetManyToManyWriterItem(relation->GetName(), relation->SourceClass(),
                                                   relation->DestinationClass())
                         : nullptr;
        // The owner id is fixed here, so every element written before End keys to this owner even
        // as cursors move; for a many-to-many relation the link item is got or made now.
        item->PushCurrentRelation(relation, CurrentRecordId(), link);
    }
    LogMsg(1248, operation, {Kind, Name});
}

void TkeldxMemDataSetWriter::EndRelation(const char* Kind)
{
    // Kind only picks the operation name traced.
    const char* operation =
        std::string(Kind) == kelDataSetTexts::ManyToMany ? "EndWriteManyToManyRelation" : "EndWriteOneToManyRelation";
    LogMsg(1249, operation, {Kind});
    // Pops whatever Begin pushed; without a current item Begin pushed nothing.
    if (TkelClassWriterDataSetItem* item = Current())
        item->PopCurrentRelation();
    LogMsg(1250, operation, {Kind});
}

void TkeldxMemDataSetWriter::BeginWriteOneToManyRelation(const std::string& Name)
{
    BeginRelation(kelDataSetTexts::OneToMany, Name, false);
}

void TkeldxMemDataSetWriter::EndWriteOneToManyRelation()
{
    EndRelation(kelDataSetTexts::OneToMany);
}

void TkeldxMemDataSetWriter::BeginWriteManyToManyRelation(const std::string& Name)
{
    BeginRelation(kelDataSetTexts::ManyToMany, Name, true);
}

void TkeldxMemDataSetWriter::EndWriteManyToManyRelation()
{
    EndRelation(kelDataSetTexts::ManyToMany);
}

void TkeldxMemDataSetWriter::WriteOneToManyRelationElement(rtl::TObject* Obj)
{
    WriteOneToManyElement(Obj, TGivenId{});
}

void TkeldxMemDataSetWriter::WriteOneToManyRelationElement(rtl::TObject* Obj, int32_t Id)
{
    WriteOneToManyElement(Obj, TGivenId{true, Id});
}

void TkeldxMemDataSetWriter::WriteManyToManyRelationElement(rtl::TObject* Obj)
{
    WriteManyToManyElement(Obj, TGivenId{});
}

void TkeldxMemDataSetWriter::WriteManyToManyRelationElement(rtl::TObject* Obj, int32_t Id)
{
    WriteManyToManyElement(Obj, TGivenId{true, Id});
}

void TkeldxMemDataSetWriter::WriteOneToManyElement(rtl::TObject* Obj, TGivenId Id)
{
    TkelClassWriterDataSetItem* item = Current();
    TkelCurrentRelation* current = item ? item->CurrentRelation() : nullptr;
    TkelRelation* relation = current ? current->Relation() : nullptr;
    std::string name = relation ? relation->GetName() : std::string();
    LogMsg(1245, "WriteOneToManyRelationElement", {kelDataSetTexts::OneToMany, name});
    if (!relation)
        LogMsg(1334, "WriteOneToManyRelationElement", {kelDataSetTexts::OneToMany, name});
    if (relation && Obj && CheckElementClass("WriteOneToManyRelationElement", kelDataSetTexts::OneToMany, relation, Obj)) {
        int32_t ownerId = current->OwnerId();
        // The callback runs inside WriteElement while the element's record is current and writes
        // the owner id into the element's field named after the relation; its by-reference
        // captures live until WriteElement returns.
        WriteElement(name, Obj, Id, [&] { WriteIntegerProperty(name, ownerId); });
    }
    LogMsg(1246, "WriteOneToManyRelationElement", {kelDataSetTexts::OneToMany, name});
}

void TkeldxMemDataSetWriter::WriteManyToManyElement(rtl::TObject* Obj, TGivenId Id)
{
    TkelClassWriterDataSetItem* item = Current();
    TkelCurrentRelation* current = item ? item->CurrentRelation() : nullptr;
    // A one-to-many relation on top of the stack has no link item and counts as no relation here.
    TkelRelation* relation = current && current->LinkItem() ? current->Relation() : nullptr;
    std::string name = relation ? relation->GetName() : std::string();
    LogMsg(1245, "WriteManyToManyRelationElement", {kelDataSetTexts::ManyToMany, name});
    if (!relation)
        LogMsg(1334, "WriteManyToManyRelationElement", {kelDataSetTexts::ManyToMany, name});
    if (relation && Obj && CheckElementClass("WriteManyToManyRelationElement", kelDataSetTexts::ManyToMany, relation, Obj)) {
        int32_t ownerId = current->OwnerId();
        int32_t id = WriteElement(name, Obj, Id);
        // One link row per element write: the owner id taken at Begin and the element's id; the
        // source key index files it among that owner's rows.
        db::TDataSet* link = current->LinkItem()->DataSet();
        link->Append();
        link->FieldByName(TkelManyToManyRelationDataSetItem::SourceKeyField(relation->SourceClass()))
            ->SetAsInteger(ownerId);
        link->FieldByName(TkelManyToManyRelationDataSetItem::DestinationKeyField(relation->DestinationClass()))
            ->SetAsInteger(id);
        link->Post();
    }
    LogMsg(1246, "WriteManyToManyRelationElement", {kelDataSetTexts::ManyToMany, name});
}

// ---------------------------------------------------------------- definitions

void TkeldxMemDataSetWriter::AddIntegerField(TkelClassWriterDataSetItem* Item, const std::string& Name)
{
    // A key field already added, for instance by the definition on the other side, is not added
    // twice.
    if (!Item->DataSet()->FindField(Name))
        AddField(Item->DataSet(), Name, TFieldType::ftInteger, 0);
}

void TkeldxMemDataSetWriter::DefineField(const char* Operation, const std::string& Name, TFieldType Type,
                                         int32_t Size, const char* TypeText)
{
    LogMsg(1270, Operation, {Name, TypeText});
    // With no current item only the traces are written.
    if (TkelClassWriterDataSetItem* item = Current())
        AddField(item->DataSet(), Name, Type, Size);
    LogMsg(1271, Operation, {Name, TypeText});
}

void TkeldxMemDataSetWriter::DefineStringProperty(const std::string& Name, int32_t Size)
{
    DefineField("DefineStringProperty", Name, TFieldType::ftString, Size, kelDataSetTexts::String);
}

void TkeldxMemDataSetWriter::DefineWideStringProperty(const std::string& Name, int32_t Size)
{
    DefineField("DefineWideStringProperty", Name, TFieldType::ftWideString, Size, kelDataSetTexts::WideString);
}

void TkeldxMemDataSetWriter::DefineCharProperty(const std::string& Name)
{
    // A Char is a one-byte string field.
    DefineField("DefineCharProperty", Name, TFieldType::ftString, 1, kelDataSetTexts::Char);
}

void TkeldxMemDataSetWriter::DefineBooleanProperty(const std::string& Name)
{
    DefineField("DefineBooleanProperty", Name, TFieldType::ftBoolean, 0, kelDataSetTexts::Boolean);
}

void TkeldxMemDataSetWriter::DefineEnumProperty(const std::string& Name)
{
    // Enumerations are stored as integers.
    DefineField("DefineEnumProperty", Name, TFieldType::ftInteger, 0, kelDataSetTexts::Enum);
}

void TkeldxMemDataSetWriter::DefineIntegerProperty(const std::string& Name)
{
    DefineField("DefineIntegerProperty", Name, TFieldType::ftInteger, 0, kelDataSetTexts::Integer);
}

void TkeldxMemDataSetWriter::DefineInt64Property(const std::string& Name)
{
    DefineField("DefineInt64Property", Name, TFieldType::ftLargeint, 0, kelDataSetTexts::Int64);
}

void TkeldxMemDataSetWriter::DefineRealProperty(const std::string& Name)
{
    DefineField("DefineRealProperty", Name, TFieldType::ftFloat, 0, kelDataSetTexts::Real);
}

void TkeldxMemDataSetWriter::DefineDateProperty(const std::string& Name)
{
    DefineField("DefineDateProperty", Name, TFieldType::ftDate, 0, kelDataSetTexts::Date);
}

void TkeldxMemDataSetWriter::DefineTimeProperty(const std::string& Name)
{
    DefineField("DefineTimeProperty", Name, TFieldType::ftTime, 0, kelDataSetTexts::Time);
}

void TkeldxMemDataSetWriter::DefineDateTimeProperty(const std::string& Name)
{
    DefineField("DefineDateTimeProperty", Name, TFieldType::ftDateTime, 0, kelDataSetTexts::DateTime);
}

void TkeldxMemDataSetWriter::DefineBlobProperty(const std::string& Name)
{
    DefineField("DefineBlobProperty", Name, TFieldType::ftBlob, 0, kelDataSetTexts::Blob);
}

void TkeldxMemDataSetWriter::DefineOneToOneRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass)
{
    LogMsg(1272, "DefineOneToOneRelation", {kelDataSetTexts::OneToOne, Name});
    if (TkelClassWriterDataSetItem* item = Current()) {
        // The key field sits in this class's dataset; the relation is entered in both classes'
        // items, the destination's item being made when missing.
        AddIntegerField(item, Name);
        item->AddSourceRelation(Name, rtOneToOne, DestinationClass);
        GetClassWriterItem(DestinationClass)->AddDestinationRelation(Name, rtOneToOne, item->ItemClass());
    }
    LogMsg(1274, "DefineOneToOneRelation", {kelDataSetTexts::OneToOne, Name});
}

void TkeldxMemDataSetWriter::DefineOneToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass)
{
    LogMsg(1272, "DefineOneToManyRelation", {kelDataSetTexts::OneToMany, Name});
    TkelClassWriterDataSetItem* item = Current();
    TkelClassWriterDataSetItem* many = item ? GetClassWriterItem(DestinationClass) : nullptr;
    // The key goes into the element class's dataset, so when that dataset is already defined or
    // already has a field of this name, for example from a many-to-one definition on the other
    // side, only a trace is written.
    if (many && (many->Defined() || many->DataSet()->FindField(Name))) {
        LogMsg(1273, "DefineOneToManyRelation", {kelDataSetTexts::OneToMany, Name, kelDataSetTexts::ManyToOne});
    } else if (many) {
        AddIntegerField(many, Name);
        if (!item->FindRelation(Name)) {
            item->AddSourceRelation(Name, rtOneToMany, DestinationClass);
            many->AddDestinationRelation(Name, rtOneToMany, item->ItemClass());
        }
    }
    LogMsg(1274, "DefineOneToManyRelation", {kelDataSetTexts::OneToMany, Name});
}

void TkeldxMemDataSetWriter::DefineManyToOneRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass)
{
    LogMsg(1272, "DefineManyToOneRelation", {kelDataSetTexts::ManyToOne, Name});
    TkelClassWriterDataSetItem* item = Current();
    // This class holds the key, and can take it only while undefined and without a field of that
    // name.
    if (item && (item->Defined() || item->DataSet()->FindField(Name))) {
        LogMsg(1273, "DefineManyToOneRelation", {kelDataSetTexts::ManyToOne, Name, kelDataSetTexts::OneToMany});
    } else if (item) {
        AddIntegerField(item, Name);
        if (!item->FindRelation(Name)) {
            // Entered as one-to-many from DestinationClass to this class, the same relation
            // DefineOneToManyRelation makes from the other side.
            item->AddDestinationRelation(Name, rtOneToMany, DestinationClass);
            GetClassWriterItem(DestinationClass)->AddSourceRelation(Name, rtOneToMany, item->ItemClass());
        }
    }
    LogMsg(1274, "DefineManyToOneRelation", {kelDataSetTexts::ManyToOne, Name});
}

void TkeldxMemDataSetWriter::DefineManyToManyRelation(const std::string& Name,
                                                      const rtl::ClassInfo* DestinationClass)
{
    LogMsg(1272, "DefineManyToManyRelation", {kelDataSetTexts::ManyToMany, Name});
    if (TkelClassWriterDataSetItem* item = Current()) {
        // The link dataset is made at definition, so it exists even when no element is ever
        // written; only the source class records the relation.
        GetManyToManyWriterItem(Name, item->ItemClass(), DestinationClass);
        if (!item->FindRelation(Name))
            item->AddSourceRelation(Name, rtManyToMany, DestinationClass);
    }
    LogMsg(1274, "DefineManyToManyRelation", {kelDataSetTexts::ManyToMany, Name});
}

// ---------------------------------------------------------------- property writes

void TkeldxMemDataSetWriter::WriteField(const char* Operation, const std::string& Name, const char* TypeText,
                                        const std::function<void(db::TField*)>& Set)
{
    LogMsg(1219, Operation, {Name, TypeText});
    TkelClassWriterDataSetItem* item = Current();
    db::TField* field = item ? item->DataSet()->FindField(Name) : nullptr;
    // A missing field, or an empty setter for a nil value, leaves the field as it is, null in a
    // new record, and traces instead.
    if (field && Set)
        Set(field);
    else
        LogMsg(1333, Operation, {Name, TypeText});
    LogMsg(1220, Operation, {Name, TypeText});
}

void TkeldxMemDataSetWriter::WriteStringProperty(const std::string& Name, const std::string& Value)
{
    WriteField("WriteStringProperty", Name, kelDataSetTexts::String, [&](db::TField* f) { f->SetAsString(Value); });
}

void TkeldxMemDataSetWriter::WriteWideStringProperty(const std::string& Name, const std::u16string& Value)
{
    // The UTF-16 value is stored as UTF-8 text.
    WriteField("WriteWideStringProperty", Name, kelDataSetTexts::WideString, [&](db::TField* f) { f->SetAsString(rtl::Utf16ToUtf8(Value)); });
}

void TkeldxMemDataSetWriter::WriteCharProperty(const std::string& Name, char Value)
{
    WriteField("WriteCharProperty", Name, kelDataSetTexts::Char, [&](db::TField* f) { f->SetAsString(std::string(1, Value)); });
}

void TkeldxMemDataSetWriter::WriteBooleanProperty(const std::string& Name, bool Value)
{
    WriteField("WriteBooleanProperty", Name, kelDataSetTexts::Boolean, [&](db::TField* f) { f->SetAsBoolean(Value); });
}

void TkeldxMemDataSetWriter::WriteEnumProperty(const std::string& Name, int32_t Value)
{
    WriteField("WriteEnumProperty", Name, kelDataSetTexts::Enumeration, [&](db::TField* f) { f->SetAsInteger(Value); });
}

void TkeldxMemDataSetWriter::WriteIntegerProperty(const std::string& Name, int32_t Value)
{
    WriteField("WriteIntegerProperty", Name, kelDataSetTexts::Integer, [&](db::TField* f) { f->SetAsInteger(Value); });
}

void TkeldxMemDataSetWriter::WriteInt64Property(const std::string& Name, int64_t Value)
{
    WriteField("WriteInt64Property", Name, kelDataSetTexts::Int64, [&](db::TField* f) { f->SetAsLargeInt(Value); });
}

void TkeldxMemDataSetWriter::WriteRealProperty(const std::string& Name, double Value)
{
    WriteField("WriteRealProperty", Name, kelDataSetTexts::Real, [&](db::TField* f) { f->SetAsFloat(Value); });
}

void TkeldxMemDataSetWriter::WriteDateProperty(const std::string& Name, TkelDate* Value)
{
    // A nil date passes no setter and leaves the field null; dates, times and date-times are all
    // stored through AsDateTime.
    WriteField("WriteDateProperty", Name, kelDataSetTexts::Date, Value ? [&](db::TField* f) { f->SetAsDateTime(Value->AsDateTime()); }
                                           : std::function<void(db::TField*)>());
}

void TkeldxMemDataSetWriter::WriteTimeProperty(const std::string& Name, TkelTime* Value)
{
    WriteField("WriteTimeProperty", Name, kelDataSetTexts::Time, Value ? [&](db::TField* f) { f->SetAsDateTime(Value->AsDateTime()); }
                                           : std::function<void(db::TField*)>());
}

void TkeldxMemDataSetWriter::WriteDateTimeProperty(const std::string& Name, TkelDateTime* Value)
{
    WriteField("WriteDateTimeProperty", Name, kelDataSetTexts::DateTime, Value ? [&](db::TField* f) { f->SetAsDateTime(Value->AsDateTime()); }
                                               : std::function<void(db::TField*)>());
}

void TkeldxMemDataSetWriter::WriteBlobProperty(const std::string& Name, rtl::TStream* Value)
{
    WriteField("WriteBlobProperty", Name, kelDataSetTexts::Blob, Value ? [&](db::TField* f) {
        // Rewound so the whole stream is stored whatever its position.
        Value->SetPosition(0);
        // Blob fields load the stream directly; any other field takes the bytes as a string.
        if (auto* blob = dynamic_cast<db::TBlobField*>(f)) {
            blob->LoadFromStream(Value);
            return;
        }
        // A 5-byte stream makes a 5-byte string, filled by one read.
        std::string bytes(static_cast<size_t>(Value->Size()), '\0');
        Value->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        f->SetAsString(bytes);
    } : std::function<void(db::TField*)>());
}
