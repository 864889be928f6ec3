#include "kelSerialization.h"

#include "ClassBuilder.h"
#include "kelCounterStack.h"
#include "kelItemStructure.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelObjectReference.h"
#include "kelObjectRegistry.h"
#include "kelPublishedPropertiesIterator.h"
#include "kelSerializationHeader.h"
#include "kelSerializeMessages.h"
#include "kelSets.h"
#include "kelTreeSet.h"
#include "kelVersion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

RTL_IMPLEMENT_CLASS(ESerializationCycle, rtl::Exception)
RTL_IMPLEMENT_CLASS(TkelSerializationWriter, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelUniformSerializationWriter, TkelSerializationWriter)
RTL_IMPLEMENT_CLASS(TkelRelationalSerializationWriter, TkelSerializationWriter)
RTL_IMPLEMENT_CLASS(TkelSerializationReader, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelUniformSerializationReader, TkelSerializationReader)
RTL_IMPLEMENT_CLASS(TkelRelationalSerializationReader, TkelSerializationReader)
RTL_IMPLEMENT_CLASS(TkelRelation, TkelNameOrderedItem)

namespace {

// The native kind a published property is written and read as.
enum class NativeKind { None, String, WideString, Char, Boolean, Enum, Integer, Int64, Real };

NativeKind NativeKindOf(const rtl::PropInfo& Prop)
{
    using rtl::TypeKind;
    switch (Prop.kind) {
    case TypeKind::String:
    case TypeKind::LString: return NativeKind::String;
    case TypeKind::WString: return NativeKind::WideString;
    case TypeKind::Char: return NativeKind::Char;
    case TypeKind::Enumeration:
        return Prop.TypeName() == std::string_view(kelTypeName::Boolean) ? NativeKind::Boolean : NativeKind::Enum;
    case TypeKind::Integer: return NativeKind::Integer;
    case TypeKind::Int64: return NativeKind::Int64;
    case TypeKind::Float: return NativeKind::Real;
    case TypeKind::Unknown:
    case TypeKind::Set:
    case TypeKind::Class:
    case TypeKind::Method:
    case TypeKind::WChar:
    case TypeKind::Variant:
    case TypeKind::Array:
    case TypeKind::Record:
    case TypeKind::Interface:
    case TypeKind::DynArray: return NativeKind::None;
    }
    return NativeKind::None;
}

bool ReadableAndWritable(const rtl::PropInfo& Prop)
{
    return Prop.Readable() && Prop.Writable();
}

// Builds message Code for Caller, hands it to Log (when there is one) and frees
// it; answers whether it is an error.
bool SendMessage(TkelLog* Log, int32_t Code, const std::string& Caller, std::initializer_list<rtl::FormatArg> Args)
{
    TkelMessage* message = kelSerializeMessages::GetMessage(Code, Caller, Args);
    const bool isError = message->GetMessageType() == mtkError;
    LogAndFree(Log, message);
    return isError;
}

std::string CallerName(const rtl::TObject* Self, std::string_view Name)
{
    std::string caller = Self->ClassName();
    caller += '.';
    caller += Name;
    return caller;
}

// A Currency travels as a double: its count of ten-thousandths divided by
// 10000. Up to 2^51 ten-thousandths (about 225 thousand million) that double
// converts back to the same count; beyond, neighbouring amounts share a
// double, and far beyond the conversion back leaves the 64-bit range.
constexpr double kLargestExactCurrency = 2251799813685248.0 / 10000.0;

bool IsCurrency(const rtl::PropInfo& Prop)
{
    using namespace std::string_view_literals;
    return Prop.TypeName() == "Currency"sv;
}

bool FitsCurrency(double Value)
{
    return std::fabs(Value) <= kLargestExactCurrency;  // false for NaN too
}

// The largest Currency as XML files written with 15 significant digits hold it
// ("225179981368.525", just beyond the bound): still read as the bound.
bool IsLegacyLargestCurrency(double Value)
{
    static const double legacy = [] {
        double value = 0;
        const rtl::TFormatSettings settings;  // the decimal point
        rtl::TryStrToFloat(rtl::FloatToStr(kLargestExactCurrency, settings), value, settings);
        return value;
    }();
    return std::fabs(Value) == legacy;
}

bool IsValidTreeItemName(const std::string& Name)
{
    return !Name.empty() && Name.find('.') == std::string::npos;
}

// Whether Parent can be Item's parent: its chain of parents ends without
// meeting Item (which would make the chain a circle that every walk up the tree
// follows for ever) within the deepest nesting a reader follows.
bool IsAcceptableParent(const TkelTreeItem* Item, const TkelTreeItem* Parent)
{
    int32_t steps = 0;
    for (const TkelTreeItem* node = Parent; node; node = node->GetParent()) {
        if (node == Item || ++steps > TkelUniformSerializationReader::MaxObjectDepth)
            return false;
    }
    return true;
}

// Whether Obj is of the class that declares Prop, or of one derived from it:
// always so for the properties of Obj's own class, which the readers walk.
bool OwnsProperty(const rtl::TObject* Obj, const rtl::PropInfo& Prop)
{
    return Obj && Prop.ownerOf && Obj->InheritsFrom(Prop.ownerOf());
}

// Stores a property's value. For an object known to own the property, the
// property's setter is called directly (the runtime's calls would walk the
// object's class for every value); any other case, a property without the
// setter of its kind included, goes through the runtime, which refuses it.
struct PropertyStore {
    rtl::TObject* Obj;
    const rtl::PropInfo& Prop;
    bool Owned;

    void Str(const std::string& Value) const
    {
        if (Owned && Prop.setStr)
            Prop.setStr(Prop, Obj, Value);
        else
            rtl::SetStrProp(Obj, Prop, Value);
    }
    void WideStr(const std::u16string& Value) const
    {
        if (Owned && Prop.setWStr)
            Prop.setWStr(Prop, Obj, Value);
        else
            rtl::SetWideStrProp(Obj, Prop, Value);
    }
    void Ord(int64_t Value) const
    {
        if (Owned && Prop.setOrd)
            Prop.setOrd(Prop, Obj, Value);
        else
            rtl::SetOrdProp(Obj, Prop, Value);
    }
    void Float(double Value) const
    {
        if (Owned && Prop.setFloat)
            Prop.setFloat(Prop, Obj, Value);
        else
            rtl::SetFloatProp(Obj, Prop, Value);
    }
    void Object(rtl::TObject* Value) const
    {
        if (Owned && Prop.setObj)
            Prop.setObj(Prop, Obj, Value);
        else
            rtl::SetObjectProp(Obj, Prop, Value);
    }
};

}  // namespace

// ---------------------------------------------------------------- TkelClassLayouts

TkelClassLayouts::Facts TkelClassLayouts::Of(const rtl::TObject* Obj)
{
    const rtl::ClassInfo* cls = &Obj->ClassType();
    for (const auto& [known, facts] : FKnown)
        if (known == cls)
            return facts;
    Facts facts{Published, Obj->InheritsFrom(TkelItem::StaticClass())};
    // A tree set is a tree item: it is tested first.
    if (rtl::Query<IkelCustomSerializable>(const_cast<rtl::TObject*>(Obj)))
        facts.Body = Custom;
    else if (Obj->InheritsFrom(TkelItemStructure::StaticClass()))
        facts.Body = Structure;
    else if (Obj->InheritsFrom(TkelTreeSet::StaticClass()))
        facts.Body = TreeSet;
    else if (Obj->InheritsFrom(TkelTreeItem::StaticClass()))
        facts.Body = TreeItem;
    FKnown.emplace_back(cls, facts);
    return facts;
}

// ---------------------------------------------------------------- TkelSerializationWriter

TkelSerializationWriter::TkelSerializationWriter(TkelLog* Log) : FLog(Log) {}

void TkelSerializationWriter::SendLogMsg(int32_t Code, std::string_view Name,
                                         std::initializer_list<rtl::FormatArg> Args)
{
    if (SendMessage(FLog, Code, CallerName(this, Name), Args))
        FHasErrors = true;
}

bool TkelSerializationWriter::WriteNativeTypePublishedProperty(rtl::TObject* Instance, const rtl::PropInfo& PropInfo)
{
    const std::string& name = PropInfo.name;
    switch (NativeKindOf(PropInfo)) {
    case NativeKind::None: return false;
    case NativeKind::String: WriteStringProperty(name, rtl::GetStrProp(Instance, PropInfo)); return true;
    case NativeKind::WideString: WriteWideStringProperty(name, rtl::GetWideStrProp(Instance, PropInfo)); return true;
    case NativeKind::Char:
        WriteCharProperty(name, static_cast<char>(rtl::GetOrdProp(Instance, PropInfo)));
        return true;
    case NativeKind::Boolean: WriteBooleanProperty(name, rtl::GetOrdProp(Instance, PropInfo) != 0); return true;
    case NativeKind::Enum:
        WriteEnumProperty(name, static_cast<int32_t>(rtl::GetOrdProp(Instance, PropInfo)));
        return true;
    case NativeKind::Integer:
        WriteIntegerProperty(name, static_cast<int32_t>(rtl::GetOrdProp(Instance, PropInfo)));
        return true;
    case NativeKind::Int64: WriteInt64Property(name, rtl::GetOrdProp(Instance, PropInfo)); return true;
    case NativeKind::Real: {
        const double value = rtl::GetFloatProp(Instance, PropInfo);
        if (IsCurrency(PropInfo) && !FitsCurrency(value))
            throw rtl::EOverflow(rtl::Format("Cannot write property '%s': the Currency value %s is beyond what the "
                                             "stream's double holds exactly.",
                                             {name, rtl::FloatToStr(value)}));
        WriteRealProperty(name, value);
        return true;
    }
    }
    return false;
}

void TkelSerializationWriter::WritePublishedProperties(rtl::TObject* Obj)
{
    TkelPublishedPropertiesIterator it(Obj);
    while (it.HasNext()) {
        const rtl::PropInfo& prop = *it.Next();
        if (!ReadableAndWritable(prop)) {
            LogMsg(1330, "WritePublishedProperties", {prop.name});
            continue;
        }
        WriteNativeTypePublishedProperty(Obj, prop);
    }
}

// ---------------------------------------------------------------- TkelUniformSerializationWriter

TkelUniformSerializationWriter::TkelUniformSerializationWriter(TkelLog* Log, bool ObjectReferencing)
    : TkelSerializationWriter(Log), FReferenceTable(rtl::New<TkelWriterObjectReferenceTable>()),
      FObjectReferencing(ObjectReferencing), FCounterStack(nullptr)
{
    try {
        FCounterStack = rtl::New<TkelCounterStack>();
    } catch (...) {
        rtl::Free(FReferenceTable);
        throw;
    }
}

TkelUniformSerializationWriter::~TkelUniformSerializationWriter()
{
    rtl::Free(FCounterStack);
    rtl::Free(FReferenceTable);
}

void TkelUniformSerializationWriter::WritePublishedProperties(rtl::TObject* Obj)
{
    TkelPublishedPropertiesIterator it(Obj);
    while (it.HasNext()) {
        const rtl::PropInfo& prop = *it.Next();
        if (!ReadableAndWritable(prop)) {
            LogMsg(1330, "WritePublishedProperties", {prop.name});
            continue;
        }
        if (WriteNativeTypePublishedProperty(Obj, prop))
            continue;
        if (prop.kind == rtl::TypeKind::Class) {
            rtl::TObject* value = rtl::GetObjectProp(Obj, prop);
            if (value && IsBeingWritten(value) && OwnsBackPointer(Obj, prop, value))
                throw ESerializationCycle(rtl::Format(
                    "Cannot write property '%s' of class %s: it refers back to the object of class %s that contains "
                    "it, and holds it by an item reference (or is no item). Such a cycle of owners cannot be read "
                    "back; only a property that takes no item reference may point back to an object that contains it.",
                    {prop.name, Obj->ClassName(), value->ClassName()}));
            WriteObjectProperty(prop.name, value);
            continue;
        }
        LogMsg(1332, "WritePublishedProperties", {prop.TypeName(), prop.name});
    }
}

bool TkelUniformSerializationWriter::IsBeingWritten(const rtl::TObject* Obj) const
{
    return std::find(FWritePath.begin(), FWritePath.end(), Obj) != FWritePath.end();
}

bool TkelUniformSerializationWriter::OwnsBackPointer(rtl::TObject* Obj, const rtl::PropInfo& Prop, rtl::TObject* Value)
{
    // The reader's test, done ahead: only an item tells whether the property
    // took a reference on it, by its count with and without the property.
    auto* item = dynamic_cast<TkelItem*>(Value);
    if (!item)
        return true;
    // A property that held a reference would have made the count at least 1.
    if (!item->RefCountEnabled() || item->RefCount() == 0)
        return false;
    item->_ItemAddRef();  // keeps it alive while the property lets go
    const int32_t with = item->RefCount();
    rtl::SetObjectProp(Obj, Prop, nullptr);
    const int32_t without = item->RefCount();
    rtl::SetObjectProp(Obj, Prop, Value);
    item->_ItemRelease();  // back to a count of at least 1
    return without != with;
}

void TkelUniformSerializationWriter::WriteObjectBody(const std::string& Name, rtl::TObject* Obj)
{
    // With ids, an object met again is written as a reference before its body
    // is reached. Without them, an object that is already on the way down
    // would be written inside itself for ever.
    if (!FObjectReferencing && IsBeingWritten(Obj))
        throw ESerializationCycle(rtl::Format(
            "Cannot write object '%s' of class %s without object referencing: it refers back to an object that "
            "contains it (tree items and tree sets always do). Write it with object referencing on.",
            {Name, Obj->ClassName()}));
    FWritePath.push_back(Obj);
    struct PathGuard {
        std::vector<const rtl::TObject*>* path;
        ~PathGuard() { path->pop_back(); }
    } pathGuard{&FWritePath};

    switch (FLayouts.Of(Obj).Body) {
    case TkelClassLayouts::Custom:
        LogMsg(1217, "WriteObject", {Name});
        rtl::Query<IkelCustomSerializable>(Obj)->CustomWriteObject(this);
        LogMsg(1218, "WriteObject", {Name});
        return;
    case TkelClassLayouts::Structure:
        LogMsg(1290, "WriteObject", {Name});
        WriteItemStructure(Name, rtl::As<TkelItemStructure>(Obj));
        LogMsg(1291, "WriteObject", {Name});
        return;
    case TkelClassLayouts::TreeSet:
        LogMsg(1292, "WriteObject", {Name});
        WriteTreeSet(Name, rtl::As<TkelTreeSet>(Obj));
        LogMsg(1293, "WriteObject", {Name});
        return;
    case TkelClassLayouts::TreeItem:
        LogMsg(1294, "WriteObject", {Name});
        WriteTreeItem(Name, rtl::As<TkelTreeItem>(Obj));
        LogMsg(1295, "WriteObject", {Name});
        return;
    case TkelClassLayouts::Published: break;
    }
    if (GetLog())  // the class name is looked up for the traces only
        LogMsg(1203, "WriteObject", {Obj->ClassName()});
    WritePublishedProperties(Obj);
    if (GetLog())
        LogMsg(1204, "WriteObject", {Obj->ClassName()});
}

void TkelUniformSerializationWriter::WriteItemStructure(const std::string& Name, TkelItemStructure* Structure)
{
    WriteIntegerProperty("Size", Structure->GetSize());
    WriteIntegerProperty("BlockSize", Structure->GetBlockSize());
    WriteBooleanProperty("RefCountEnabled", Structure->RefCountEnabled());
    BeginWriteList(Name);
    for (int32_t i = 0; i < Structure->GetSize(); ++i)
        WriteObjectElement(Structure->GetElement(i));
    EndWriteList();
}

void TkelUniformSerializationWriter::WriteTreeItem(const std::string& /*Name*/, TkelTreeItem* Item)
{
    WriteStringProperty("Name", Item->GetName());
    WriteObjectProperty("Object", Item->GetObject());
    WriteObjectProperty("Tree", Item->GetTree());
    WriteObjectProperty("Parent", Item->GetParent());
    WriteObjectProperty("Children", Item->GetChildren());
}

void TkelUniformSerializationWriter::WriteTreeSet(const std::string& /*Name*/, TkelTreeSet* TreeSet)
{
    WriteTreeItem("Root", TreeSet);
}

void TkelUniformSerializationWriter::BeginWriteNestedList()
{
    BeginWriteList("");
}

void TkelUniformSerializationWriter::EndWriteNestedList()
{
    EndWriteList();
    FCounterStack->IncTopCounter();
}

// ---------------------------------------------------------------- TkelRelationalSerializationWriter

void TkelRelationalSerializationWriter::DefinePublishedProperties(rtl::TObject* Obj)
{
    TkelPublishedPropertiesIterator it(Obj);
    while (it.HasNext()) {
        const rtl::PropInfo& prop = *it.Next();
        if (!ReadableAndWritable(prop)) {
            LogMsg(1330, "DefinePublishedProperties", {prop.name});
            continue;
        }
        switch (NativeKindOf(prop)) {
        case NativeKind::None: LogMsg(1332, "DefinePublishedProperties", {prop.TypeName(), prop.name}); break;
        case NativeKind::String: DefineStringProperty(prop.name, 128); break;
        case NativeKind::WideString: DefineWideStringProperty(prop.name, 128); break;
        case NativeKind::Char: DefineCharProperty(prop.name); break;
        case NativeKind::Boolean: DefineBooleanProperty(prop.name); break;
        case NativeKind::Enum: DefineEnumProperty(prop.name); break;
        case NativeKind::Integer: DefineIntegerProperty(prop.name); break;
        case NativeKind::Int64: DefineInt64Property(prop.name); break;
        case NativeKind::Real: DefineRealProperty(prop.name); break;
        }
    }
}

// ---------------------------------------------------------------- TkelSerializationReader

TkelSerializationReader::TkelSerializationReader(TkelLog* Log) : FLog(Log) {}

void TkelSerializationReader::SendLogMsg(int32_t Code, std::string_view Name,
                                         std::initializer_list<rtl::FormatArg> Args)
{
    if (SendMessage(FLog, Code, CallerName(this, Name), Args))
        FHasErrors = true;
}

void TkelSerializationReader::ReportDamage(std::string_view Operation, std::string_view Value, std::string_view What)
{
    FHasErrors = true;
    LogMsg(3537, Operation, {Value, What});
}

bool TkelSerializationReader::ReadNativeTypePublishedProperty(rtl::TObject* Instance, const rtl::PropInfo& PropInfo)
{
    return ReadNativeProperty(Instance, PropInfo, OwnsProperty(Instance, PropInfo));
}

bool TkelSerializationReader::ReadNativeProperty(rtl::TObject* Instance, const rtl::PropInfo& PropInfo, bool Owned)
{
    const std::string& name = PropInfo.name;
    const PropertyStore store{Instance, PropInfo, Owned};
    switch (NativeKindOf(PropInfo)) {
    case NativeKind::None: return false;
    case NativeKind::String: store.Str(ReadStringProperty(name)); return true;
    case NativeKind::WideString: store.WideStr(ReadWideStringProperty(name)); return true;
    case NativeKind::Char:
        store.Ord(static_cast<unsigned char>(ReadCharProperty(name)));
        return true;
    case NativeKind::Boolean: store.Ord(ReadBooleanProperty(name) ? 1 : 0); return true;
    case NativeKind::Enum: {
        const int32_t ordinal = ReadEnumProperty(name);
        // An ordinal the type does not have cannot be stored in it.
        const rtl::EnumInfo* info = PropInfo.enumInfo;
        if (info && (ordinal < 0 || static_cast<size_t>(ordinal) >= info->names.size())) {
            ReportDamage("ReadNativeTypePublishedProperty", std::to_string(ordinal), PropInfo.TypeName());
            return true;
        }
        store.Ord(ordinal);
        return true;
    }
    case NativeKind::Integer: store.Ord(ReadIntegerProperty(name)); return true;
    case NativeKind::Int64: store.Ord(ReadInt64Property(name)); return true;
    case NativeKind::Real: {
        double value = ReadRealProperty(name);
        const bool currency = IsCurrency(PropInfo);
        if (currency && IsLegacyLargestCurrency(value))
            value = std::copysign(kLargestExactCurrency, value);
        if (currency && !FitsCurrency(value)) {
            ReportDamage("ReadNativeTypePublishedProperty", rtl::FloatToStr(value), PropInfo.TypeName());
            return true;
        }
        store.Float(value);
        return true;
    }
    }
    return false;
}

void TkelSerializationReader::ReadPublishedProperties(rtl::TObject* Obj)
{
    TkelPublishedPropertiesIterator it(Obj);
    while (it.HasNext()) {
        const rtl::PropInfo& prop = *it.Next();
        if (!ReadableAndWritable(prop)) {
            LogMsg(3150, "ReadPublishedProperties", {prop.name});
            continue;
        }
        ReadNativeProperty(Obj, prop, true);
    }
}

rtl::TObject* TkelSerializationReader::CreateObject(const std::string& ClassName)
{
    const rtl::ClassInfo* cls = GetClassRegistry()->GetMetaclass(ClassName);
    if (!cls || !cls->CanCreateBare()) {
        LogMsg(3522, "CreateObject", {ClassName});
        return nullptr;
    }
    return cls->CreateBare();
}

// ---------------------------------------------------------------- TkelUniformSerializationReader

// The reader's ids before its reference table is asked for. Ids from 0 up to
// about twice the number of entries are slots of a plain array, any other id
// (damaged input, or a stream numbered otherwise) goes to a hash index: no id
// makes the array larger than the entries justify. An id is in one of the two.
struct TkelUniformSerializationReader::IdIndex {
    std::vector<rtl::TObject*> Dense;  // nil where there is no entry
    std::unordered_map<int32_t, rtl::TObject*> Sparse;
    size_t Count = 0;
    int32_t NextId = 0;  // as the table's next free id

    rtl::TObject* Find(int32_t Id) const
    {
        if (Id >= 0 && static_cast<size_t>(Id) < Dense.size() && Dense[static_cast<size_t>(Id)])
            return Dense[static_cast<size_t>(Id)];
        if (Sparse.empty())
            return nullptr;
        const auto it = Sparse.find(Id);
        return it == Sparse.end() ? nullptr : it->second;
    }
    bool Add(int32_t Id, rtl::TObject* Obj)
    {
        if (Find(Id))
            return false;
        if (Id >= 0 && static_cast<size_t>(Id) < 2 * Count + 1024) {
            if (static_cast<size_t>(Id) >= Dense.size())
                Dense.resize(static_cast<size_t>(Id) + 1);
            Dense[static_cast<size_t>(Id)] = Obj;
        } else {
            Sparse.emplace(Id, Obj);
        }
        ++Count;
        return true;
    }
    void Remove(int32_t Id, const rtl::TObject* Obj)
    {
        if (Id >= 0 && static_cast<size_t>(Id) < Dense.size() && Dense[static_cast<size_t>(Id)] == Obj && Obj) {
            Dense[static_cast<size_t>(Id)] = nullptr;
            --Count;
            return;
        }
        const auto it = Sparse.find(Id);
        if (it != Sparse.end() && it->second == Obj) {
            Sparse.erase(it);
            --Count;
        }
    }
};

TkelUniformSerializationReader::TkelUniformSerializationReader(TkelLog* Log)
    : TkelSerializationReader(Log), FIds(std::make_unique<IdIndex>()), FCounterStack(rtl::New<TkelCounterStack>())
{
}

TkelUniformSerializationReader::~TkelUniformSerializationReader()
{
    rtl::Free(FCounterStack);
    rtl::Free(FReferenceTable);
}

TkelReaderObjectReferenceTable* TkelUniformSerializationReader::ReferenceTable() const
{
    if (FReferenceTable)
        return FReferenceTable;
    auto* table = rtl::New<TkelReaderObjectReferenceTable>();
    try {
        for (size_t id = 0; id < FIds->Dense.size(); ++id)
            if (rtl::TObject* obj = FIds->Dense[id])
                table->AddObjectReference(obj, static_cast<int32_t>(id));
        for (const auto& [id, obj] : FIds->Sparse)
            table->AddObjectReference(obj, id);
        table->SetNextId(FIds->NextId);
    } catch (...) {
        rtl::Free(table);
        throw;
    }
    FReferenceTable = table;
    FIds.reset();
    return FReferenceTable;
}

bool TkelUniformSerializationReader::EnterId(rtl::TObject* Obj, int32_t Id, int32_t& Entered)
{
    if (FReferenceTable) {
        TkelObjectReference* ref = FReferenceTable->AddObjectReference(Obj, Id);
        if (ref)
            Entered = ref->SerializationId();
        return ref != nullptr;
    }
    // As the table enters an entry: an id is taken only once the entry is in.
    const bool takeId = Id == -1;
    if (takeId) {
        if (FIds->NextId == std::numeric_limits<int32_t>::max())
            return false;
        Id = FIds->NextId;
    }
    if (!FIds->Add(Id, Obj))
        return false;
    if (takeId)
        ++FIds->NextId;
    Entered = Id;
    return true;
}

rtl::TObject* TkelUniformSerializationReader::ObjectOfId(int32_t Id) const
{
    if (!FReferenceTable)
        return FIds->Find(Id);
    TkelObjectReference* ref = FReferenceTable->GetByReference(Id);
    return ref ? ref->ReferencedObject() : nullptr;
}

void TkelUniformSerializationReader::ForgetId(int32_t Id, const rtl::TObject* Obj)
{
    if (!FReferenceTable) {
        FIds->Remove(Id, Obj);
        return;
    }
    TkelObjectReference* ref = FReferenceTable->GetByReference(Id);
    if (ref && ref->ReferencedObject() == Obj)
        FReferenceTable->Remove(ref);
}

int64_t TkelUniformSerializationReader::MaxListSize()
{
    return std::numeric_limits<int32_t>::max();
}

bool TkelUniformSerializationReader::IsFresh(size_t Mark, rtl::TObject* Obj) const
{
    return Obj && Mark < FCreated.size() && FCreated[Mark].Obj == Obj;
}

void TkelUniformSerializationReader::FreeUnowned(rtl::TObject* Obj)
{
    if (auto* item = dynamic_cast<TkelItem*>(Obj); item && item->RefCountEnabled() && item->RefCount() > 0) {
        item->Free();
        return;
    }
    rtl::Destroy(Obj);
}

bool TkelUniformSerializationReader::IsBeingRead(const rtl::TObject* Obj) const
{
    return std::find(FReadPath.begin(), FReadPath.end(), Obj) != FReadPath.end();
}

void TkelUniformSerializationReader::DiscardFresh(size_t Mark)
{
    // What was made for the object belongs to it and dies with it: no id may
    // lead to any of it any more.
    for (size_t i = Mark; i < FCreated.size(); ++i) {
        if (FCreated[i].Entered)
            ForgetId(FCreated[i].Id, FCreated[i].Obj);
    }
    rtl::TObject* obj = FCreated[Mark].Obj;
    FCreated.resize(Mark);
    FreeUnowned(obj);
}

bool TkelUniformSerializationReader::CanNestObject(std::string_view Operation)
{
    if (FReadPath.size() < static_cast<size_t>(MaxObjectDepth))
        return true;
    ReportDamage(Operation, std::to_string(FReadPath.size() + 1), "object nesting depth");
    return false;
}

rtl::TObject* TkelUniformSerializationReader::ResolveReference(std::string_view Operation, int32_t Id)
{
    rtl::TObject* obj = ObjectOfId(Id);
    if (!obj) {
        ReportDamage(Operation, std::to_string(Id), "serialization id");
        return nullptr;
    }
    // A root that is an object inside an earlier root goes to the caller,
    // who frees every root: it comes with a reference of the caller's own.
    auto* item = FReadPath.empty() ? dynamic_cast<TkelItem*>(obj) : nullptr;
    if (item && item->RefCountEnabled() && item->RefCount() > 0)
        item->_ItemAddRef();
    return obj;
}

void TkelUniformSerializationReader::ReadCreatedObject(const std::string& Name, rtl::TObject* Obj, int32_t Id)
{
    const size_t mark = FCreated.size();
    FCreated.push_back({Obj, Id, false});
    if (FObjectReferencing) {
        // Entered before its body is read, so that references inside the body
        // resolve to it.
        if (EnterId(Obj, Id, FCreated[mark].Id)) {
            FCreated[mark].Entered = true;
        } else {
            ReportDamage("ReadObject", std::to_string(Id), "serialization id");  // an id used twice
        }
    }
    FReadPath.push_back(Obj);
    try {
        ReadObjectBody(Name, Obj);
    } catch (...) {
        FReadPath.pop_back();
        DiscardFresh(mark);
        throw;
    }
    FReadPath.pop_back();
}

rtl::TObject* TkelUniformSerializationReader::CreateEntryObject(std::string_view ClassName)
{
    for (const auto& [name, known] : FClassesMet)
        if (name == ClassName)
            return known->CreateBare();
    rtl::TObject* obj = CreateObject(std::string(ClassName));
    if (obj && FClassesMet.size() < kClassesRemembered)
        FClassesMet.emplace_back(ClassName, &obj->ClassType());
    return obj;
}

void TkelUniformSerializationReader::EndTopLevelRead()
{
    if (!FReadPath.empty())
        return;
    FCreated.clear();
    FClassesMet.clear();
}

void TkelUniformSerializationReader::ReadObjectBody(const std::string& Name, rtl::TObject* Obj)
{
    switch (FLayouts.Of(Obj).Body) {
    case TkelClassLayouts::Custom:
        LogMsg(3117, "ReadObject", {Name});
        rtl::Query<IkelCustomSerializable>(Obj)->CustomReadObject(this);
        LogMsg(3118, "ReadObject", {Name});
        return;
    case TkelClassLayouts::Structure:
        LogMsg(3900, "ReadObject", {Name});
        ReadItemStructure(Name, rtl::As<TkelItemStructure>(Obj));
        LogMsg(3901, "ReadObject", {Name});
        return;
    case TkelClassLayouts::TreeSet:
        LogMsg(3910, "ReadObject", {Name});
        ReadTreeSet(Name, rtl::As<TkelTreeSet>(Obj));
        LogMsg(3911, "ReadObject", {Name});
        return;
    case TkelClassLayouts::TreeItem:
        LogMsg(3912, "ReadObject", {Name});
        ReadTreeItem(Name, rtl::As<TkelTreeItem>(Obj));
        LogMsg(3913, "ReadObject", {Name});
        return;
    case TkelClassLayouts::Published: break;
    }
    if (GetLog())  // the class name is looked up for the traces only
        LogMsg(3103, "ReadObject", {Obj->ClassName()});
    ReadPublishedProperties(Obj);
    if (GetLog())
        LogMsg(3104, "ReadObject", {Obj->ClassName()});
}

template <class GiveFn>
void TkelUniformSerializationReader::HandOver(size_t Mark, rtl::TObject* Obj, GiveFn&& Give)
{
    const bool fresh = IsFresh(Mark, Obj);
    auto* item = fresh && FLayouts.Of(Obj).Item ? static_cast<TkelItem*>(Obj) : nullptr;
    const int32_t before = item ? item->RefCount() : 0;
    try {
        Give();
    } catch (...) {
        if (fresh)
            DiscardFresh(Mark);
        throw;
    }
    if (item && before > 0 && item->RefCount() > before)
        item->_ItemRelease();
}

TkelUniformSerializationReader::PropertyObject TkelUniformSerializationReader::ReadObjectPropertyOf(
    const rtl::ClassInfo& Cls, const std::string& Name, std::string_view Operation)
{
    PropertyObject result;
    result.Mark = CreationMark();
    result.Obj = ReadObjectProperty(Name);
    result.Fresh = IsFresh(result.Mark, result.Obj);
    if (!result.Obj || result.Obj->InheritsFrom(Cls))
        return result;
    LogMsg(3528, Operation, {result.Obj->ClassName(), Name, Cls.Name()});
    if (result.Fresh)
        DiscardFresh(result.Mark);
    result.Obj = nullptr;
    result.Fresh = false;
    result.Accepted = false;
    return result;
}

void TkelUniformSerializationReader::ReadPublishedProperties(rtl::TObject* Obj)
{
    TkelPublishedPropertiesIterator it(Obj);
    while (it.HasNext()) {
        const rtl::PropInfo& prop = *it.Next();
        if (!ReadableAndWritable(prop)) {
            LogMsg(3150, "ReadPublishedProperties", {prop.name});
            continue;
        }
        if (ReadNativeProperty(Obj, prop, true))
            continue;
        if (prop.kind != rtl::TypeKind::Class) {
            LogMsg(3526, "ReadPublishedProperties", {prop.TypeName(), prop.name});
            continue;
        }
        const PropertyObject value = ReadObjectPropertyOf(*prop.ClassType(), prop.name, "ReadPublishedProperties");
        if (!value.Accepted)
            continue;
        if (value.Obj && !value.Fresh && IsBeingRead(value.Obj)) {
            SetBackPointer(Obj, prop, value.Obj);
            continue;
        }
        HandOver(value.Mark, value.Obj, [&] { PropertyStore{Obj, prop, true}.Object(value.Obj); });
    }
}

void TkelUniformSerializationReader::SetBackPointer(rtl::TObject* Obj, const rtl::PropInfo& Prop, rtl::TObject* Target)
{
    // Target's own entry is still open and holds, through its body, the object
    // being read: a property that took an item reference on it would close a
    // cycle of owners that no release could free. Only an item tells whether
    // the property took one; any other object is refused.
    auto* item = dynamic_cast<TkelItem*>(Target);
    if (item) {
        const int32_t before = item->RefCount();
        rtl::SetObjectProp(Obj, Prop, Target);
        if (item->RefCount() == before)
            return;
        // Clearing the property again must not bring Target's count back to
        // where it was, perhaps 0, which would destroy it: Target keeps a
        // reference for whoever receives it, which HandOver gives up once its
        // holder has taken its own (for a root it is the caller's).
        item->_ItemAddRef();
        rtl::SetObjectProp(Obj, Prop, nullptr);
    }
    ReportDamage("ReadPublishedProperties", Target->ClassName(),
                 Prop.name + " (a reference to an object still being read)");
}

void TkelUniformSerializationReader::ReadItemStructure(const std::string& Name, TkelItemStructure* Structure)
{
    const int32_t size = ReadIntegerProperty("Size");
    int32_t blockSize = ReadIntegerProperty("BlockSize");
    const bool refCountEnabled = ReadBooleanProperty("RefCountEnabled");
    // Every later growth of the structure allocates a block of this size.
    if (blockSize < 0 || blockSize > MaxBlockSize) {
        ReportDamage("ReadItemStructure", std::to_string(blockSize), "BlockSize");
        blockSize = std::clamp(blockSize, 1, MaxBlockSize);
    }

    // The array is sized for all elements at once, but never for more elements
    // than the rest of the input could hold.
    int64_t presize = size;
    constexpr int32_t kAlwaysAffordable = 1024;
    if (size < 0) {
        ReportDamage("ReadItemStructure", std::to_string(size), "Size");
        presize = 1;
    } else if (size > kAlwaysAffordable) {
        const int64_t room = MaxListSize();
        if (size > room) {
            ReportDamage("ReadItemStructure", std::to_string(size), "Size");
            presize = room;
        }
    }
    Structure->SetBlockSize(static_cast<int32_t>(std::max<int64_t>(presize, 1)));
    Structure->SetRefCountEnabled(refCountEnabled);

    BeginReadList(Name);
    while (!EndReadList()) {
        const size_t mark = CreationMark();
        rtl::TObject* element = ReadObjectElement();
        if (!element)
            continue;
        const bool fresh = IsFresh(mark, element);
        if (!fresh && IsBeingRead(element)) {
            // The structure (or one that holds it) inside itself: a cycle of
            // item references that nothing could ever free.
            ReportDamage("ReadItemStructure", element->ClassName(), "element (it contains the structure)");
            continue;
        }
        bool added = false;
        HandOver(mark, element, [&] { added = Structure->Add(element); });
        if (added)
            continue;
        SetError();  // a set refused a duplicate: the input does not describe this structure
        if (fresh)
            DiscardFresh(mark);
    }
    Structure->SetBlockSize(blockSize);
}

void TkelUniformSerializationReader::ReadTreeItem(const std::string& /*Name*/, TkelTreeItem* Item)
{
    const std::string name = ReadStringProperty("Name");
    if (IsValidTreeItemName(name))
        Item->SetName(name);
    else
        ReportDamage("ReadTreeItem", name, "tree item name");

    // The carried object: the node takes an item reference on it.
    size_t mark = CreationMark();
    rtl::TObject* obj = ReadObjectProperty("Object");
    const bool objFresh = IsFresh(mark, obj);
    if (obj && !objFresh && IsBeingRead(obj)) {
        ReportDamage("ReadTreeItem", obj->ClassName(), "carried object (it contains the node)");
    } else {
        HandOver(mark, obj, [&] { Item->SetObject(obj); });
    }

    // Tree and parent are back pointers to objects read before.
    const PropertyObject tree = ReadObjectPropertyOf(TkelTreeSet::StaticClass(), "Tree", "ReadTreeItem");
    if (tree.Fresh) {
        ReportDamage("ReadTreeItem", tree.Obj->ClassName(), "Tree (not a reference)");
        DiscardFresh(tree.Mark);
    } else if (tree.Accepted) {
        Item->SetTree(rtl::As<TkelTreeSet>(tree.Obj));
    }
    const PropertyObject parent = ReadObjectPropertyOf(TkelTreeItem::StaticClass(), "Parent", "ReadTreeItem");
    if (parent.Fresh) {
        ReportDamage("ReadTreeItem", parent.Obj->ClassName(), "Parent (not a reference)");
        DiscardFresh(parent.Mark);
    } else if (parent.Accepted) {
        auto* parentItem = rtl::As<TkelTreeItem>(parent.Obj);
        if (parentItem && !IsAcceptableParent(Item, parentItem))
            ReportDamage("ReadTreeItem", parentItem->GetName(), "Parent (the node itself or a node below it)");
        else
            Item->SetParent(parentItem);
    }

    // The children set is the node's own.
    const PropertyObject children =
        ReadObjectPropertyOf(TkelNameOrderedSet::StaticClass(), "Children", "ReadTreeItem");
    if (!children.Accepted)
        return;
    if (children.Obj && !children.Fresh) {
        ReportDamage("ReadTreeItem", children.Obj->ClassName(), "Children (a set held elsewhere)");
        return;
    }
    Item->SetChildren(rtl::As<TkelNameOrderedSet>(children.Obj));
}

void TkelUniformSerializationReader::ReadTreeSet(const std::string& /*Name*/, TkelTreeSet* TreeSet)
{
    TreeSet->_ItemAddRef();
    TreeSet->SetRoot(TreeSet);
    ReadTreeItem("Root", TreeSet);
}

void TkelUniformSerializationReader::BeginReadNestedList()
{
    BeginReadList("");
}

bool TkelUniformSerializationReader::EndReadNestedList()
{
    if (!EndReadList())
        return false;
    FCounterStack->IncTopCounter();
    return true;
}

// ---------------------------------------------------------------- TkelRelation

TkelRelation::TkelRelation(std::string Name, TkelRelationType RelationType, const rtl::ClassInfo* SourceClass,
                           const rtl::ClassInfo* DestinationClass)
    : FName(std::move(Name)), FRelationType(RelationType), FSourceClass(SourceClass),
      FDestinationClass(DestinationClass)
{
}

TkelSerializationHeader* TkelUniformSerializationReader::ReadHeaderObject()
{
    SetObjectReferencing(false);
    rtl::TObject* object = ReadObject("Header");
    if (object && !object->InheritsFrom(TkelSerializationHeader::StaticClass())) {
        LogMsg(3528, "Create", {object->ClassName(), "Header", TkelSerializationHeader::StaticClass().Name()});
        FreeUnowned(object);
        object = nullptr;
    }
    auto* header = rtl::As<TkelSerializationHeader>(object);
    if (!header) {
        LogMsg(3550, "Create");
        return nullptr;
    }
    const TkelVersion* version = header->GetVersion();
    if (!version || !version->IsEqual(1, 0, 0, 0)) {
        LogMsg(3554, "Create", {version ? version->ToString() : TkelVersion().ToString()});
        return header;
    }
    SetObjectReferencing(header->GetObjectReferencingOn());
    LogMsg(3001, "Create", {ObjectReferencing() ? "on" : "off"});
    return header;
}
