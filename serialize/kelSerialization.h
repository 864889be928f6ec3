// The abstract writers and readers of the serialisation library and what they
// share.
//
// Two families:
//   - uniform: an object graph as nested objects, named properties, unnamed list
//     elements and lists (the binary, XML and typed XML formats implement it);
//   - relational: objects as records of data sets joined by relations (only
//     declared here; the payroll model's dataset writer and reader implement it).
// Both walk an object's published properties and map each one to a typed call of
// one of eight native kinds (see the type names below). An object takes over its
// own writing and reading through IkelCustomSerializable (uniform) or
// IkelRelationalSerializable (relational); item structures, tree items and tree
// sets have built-in layouts.
//
// Nothing here raises for a problem in the data: every trace and problem goes to
// the writer's or reader's log through LogMsg (numbered messages of
// kelSerializeMessages.h) and reading goes on with defaults. Because a caller
// may attach no log, writers and readers also remember whether any problem of
// the error kind (or damage without a message of its own) was met: test
// HasErrors after reading before trusting the result.
//
// Ownership when reading: an object the reader creates belongs to whoever it is
// handed to (a container's item reference, an owning property setter, or the
// caller of ReadObject). An object that cannot be handed over (wrong class for
// its property, refused by its container, or cut off by an exception) is freed by
// the reader.
#pragma once

#include "Interfaces.h"
#include "Object.h"
#include "SysUtils.h"
#include "kelItem.h"
#include "kelSerializeMessages.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rtl {
class TStream;
}

class TkelLog;
class TkelCounterStack;
class TkelWriterObjectReferenceTable;
class TkelReaderObjectReferenceTable;
class TkelItemStructure;
class TkelTreeItem;
class TkelTreeSet;
class TkelDate;
class TkelTime;
class TkelDateTime;
class TkelUniformSerializationWriter;
class TkelUniformSerializationReader;
class TkelSerializationHeader;
class TkelRelationalSerializationWriter;
class TkelRelationalSerializationReader;

// Type names of the native kinds and of objects, as they appear in trace
// messages and in the XML formats.
namespace kelTypeName {
inline constexpr const char* String = "String";
inline constexpr const char* WideString = "WideString";
inline constexpr const char* Char = "Char";
inline constexpr const char* Boolean = "Boolean";
inline constexpr const char* Enum = "Enumeration";
inline constexpr const char* Integer = "Integer";
inline constexpr const char* Int64 = "Int64";
inline constexpr const char* Real = "Real";
inline constexpr const char* Object = "Object";
}  // namespace kelTypeName

// Raised by a writer without object referencing that meets an object a second
// time on its own way down (a tree item's tree and parent always lead back):
// without ids such a graph could only be written by recursing without end.
// Also raised, with or without ids, for a published property that holds an
// object containing it by an item reference (a cycle of owners that no reader
// could rebuild).
class ESerializationCycle : public rtl::Exception {
    RTL_DECLARE_CLASS(ESerializationCycle)
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------- interfaces

// An object that writes and reads itself through a uniform writer and reader
// instead of having its published properties walked.
class IkelCustomSerializable : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0x4704E51D, 0x9F81, 0x4DAE, {0x99, 0xF4, 0x78, 0x93, 0x09, 0x99, 0x28, 0x22}};

    virtual void CustomReadObject(TkelUniformSerializationReader* Reader) = 0;
    virtual void CustomWriteObject(TkelUniformSerializationWriter* Writer) = 0;
};

// An object that defines, writes and reads itself through the relational family.
class IkelRelationalSerializable : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0x0C240369, 0x9BBC, 0x482B, {0x8C, 0x61, 0x72, 0x77, 0x74, 0xC0, 0xD1, 0x9D}};

    virtual void RelationalReadObject(TkelRelationalSerializationReader* Reader) = 0;
    virtual void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) = 0;
    virtual void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) = 0;
};

// What writers and readers need to know of an object's class, learnt once
// per class: the class of an object and its interfaces never change.
class TkelClassLayouts {
public:
    // The body layout of an object entry, by the first case that applies.
    enum Layout : uint8_t { Custom, Structure, TreeSet, TreeItem, Published };
    struct Facts {
        Layout Body;
        bool Item;  // a TkelItem
    };
    Facts Of(const rtl::TObject* Obj);

private:
    std::vector<std::pair<const rtl::ClassInfo*, Facts>> FKnown;
};

// ---------------------------------------------------------------- writers

class TkelSerializationWriter : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelSerializationWriter)
public:
    explicit TkelSerializationWriter(TkelLog* Log);

    // Writes every published property of a native kind (the relational family
    // uses this walk as it is); 1330 for a property that is not both readable
    // and writeable, other kinds are skipped silently.
    virtual void WritePublishedProperties(rtl::TObject* Obj);
    virtual void WriteObject(const std::string& Name, rtl::TObject* Obj) = 0;
    virtual void WriteStringProperty(const std::string& Name, const std::string& Value) = 0;
    virtual void WriteWideStringProperty(const std::string& Name, const std::u16string& Value) = 0;
    virtual void WriteCharProperty(const std::string& Name, char Value) = 0;
    virtual void WriteBooleanProperty(const std::string& Name, bool Value) = 0;
    virtual void WriteEnumProperty(const std::string& Name, int32_t Value) = 0;
    virtual void WriteIntegerProperty(const std::string& Name, int32_t Value) = 0;
    virtual void WriteInt64Property(const std::string& Name, int64_t Value) = 0;
    virtual void WriteRealProperty(const std::string& Name, double Value) = 0;
    virtual void Flush() = 0;

    // Reads the property and writes it with the typed call of its kind; false,
    // writing nothing, for a property of no native kind. A Currency is written
    // as a double, which holds it exactly up to 2^51 ten-thousandths (about
    // 225 thousand million): a larger amount raises EOverflow rather than be
    // stored as another amount.
    bool WriteNativeTypePublishedProperty(rtl::TObject* Instance, const rtl::PropInfo& PropInfo);

    // Hands the message Code of the serialisation table to the log, with the
    // caller "<class name>.<Name>"; nothing without a log (the error flag is
    // kept all the same). A trace without a log costs no more than the test.
    void LogMsg(int32_t Code, std::string_view Name, std::initializer_list<rtl::FormatArg> Args = {})
    {
        if (FLog || !kelSerializeMessages::IsTraceCode(Code))
            SendLogMsg(Code, Name, Args);
    }

    TkelLog* GetLog() const { return FLog; }
    void SetLog(TkelLog* Value) { FLog = Value; }
    // A problem of the error kind was met.
    bool HasErrors() const { return FHasErrors; }

protected:
    void SetError() { FHasErrors = true; }

private:
    void SendLogMsg(int32_t Code, std::string_view Name, std::initializer_list<rtl::FormatArg> Args);

    TkelLog* FLog;
    bool FHasErrors = false;
};

// A concrete writer writes an object entry's nil and reference markers and
// opens the entry itself, then leaves the body to WriteObjectBody.
class TkelUniformSerializationWriter : public TkelSerializationWriter {
    RTL_DECLARE_CLASS(TkelUniformSerializationWriter)
public:
    TkelUniformSerializationWriter(TkelLog* Log, bool ObjectReferencing);
    ~TkelUniformSerializationWriter() override;

    // Native kinds written, class-typed properties written as objects, 1332
    // for any other kind, 1330 for a property without both accessors. A
    // class-typed property that points back to an object still being written
    // (one that contains this one, or this one) raises ESerializationCycle
    // unless its value is an item on which the property takes no item
    // reference: the reader could not set such a property without making a
    // cycle of owners, so the writer refuses what its reader would refuse.
    void WritePublishedProperties(rtl::TObject* Obj) override;
    virtual void WriteObjectProperty(const std::string& Name, rtl::TObject* Obj) = 0;
    virtual void WriteObjectElement(rtl::TObject* Obj) = 0;
    virtual void WriteStringElement(const std::string& Value) = 0;
    virtual void WriteWideStringElement(const std::u16string& Value) = 0;
    virtual void WriteCharElement(char Value) = 0;
    virtual void WriteBooleanElement(bool Value) = 0;
    virtual void WriteEnumElement(int32_t Value) = 0;
    virtual void WriteIntegerElement(int32_t Value) = 0;
    virtual void WriteInt64Element(int64_t Value) = 0;
    virtual void WriteRealElement(double Value) = 0;
    virtual void BeginWriteList(const std::string& Name) = 0;
    virtual void EndWriteList() = 0;

    // Size, BlockSize, RefCountEnabled, then the elements as a list named Name.
    void WriteItemStructure(const std::string& Name, TkelItemStructure* Structure);
    // Name, Object, Tree, Parent, Children (Name is not used).
    void WriteTreeItem(const std::string& Name, TkelTreeItem* Item);
    // The set as the tree item "Root" (a tree set is its own root).
    void WriteTreeSet(const std::string& Name, TkelTreeSet* TreeSet);
    // A list without a name inside a list; closing it counts it as one element
    // of the enclosing list.
    void BeginWriteNestedList();
    void EndWriteNestedList();

    TkelWriterObjectReferenceTable* ReferenceTable() const { return FReferenceTable; }
    bool ObjectReferencing() const { return FObjectReferencing; }
    TkelCounterStack* CounterStack() const { return FCounterStack; }

protected:
    void SetObjectReferencing(bool Value) { FObjectReferencing = Value; }

    // The body of an object entry, by the first case that applies: the
    // object's custom writer, the item structure layout, the tree set layout,
    // the tree item layout, or its published properties; with their traces.
    // Without object referencing it raises ESerializationCycle for an object
    // that is already being written further up.
    void WriteObjectBody(const std::string& Name, rtl::TObject* Obj);
    // Whether Obj's entry is open (Obj or an object that contains it is being
    // written).
    bool IsBeingWritten(const rtl::TObject* Obj) const;

private:
    // Whether the property Prop of Obj holds Value by an item reference (or
    // Value is no item): found by setting the property to nil and back.
    static bool OwnsBackPointer(rtl::TObject* Obj, const rtl::PropInfo& Prop, rtl::TObject* Value);

private:
    TkelWriterObjectReferenceTable* FReferenceTable;
    bool FObjectReferencing;
    TkelCounterStack* FCounterStack;
    std::vector<const rtl::TObject*> FWritePath;  // objects being written, outermost first
    TkelClassLayouts FLayouts;
};

enum TkelRelationType : uint8_t { rtOneToOne = 0, rtOneToMany = 1, rtManyToMany = 2 };

class TkelRelationalSerializationWriter : public TkelSerializationWriter {
    RTL_DECLARE_CLASS(TkelRelationalSerializationWriter)
public:
    using TkelSerializationWriter::TkelSerializationWriter;
    using TkelSerializationWriter::WriteObject;

    // Defines a field per published property of a native kind (strings and
    // wide strings 128 characters wide); 1332 for any other kind, class types
    // included; 1330 for a property without both accessors.
    virtual void DefinePublishedProperties(rtl::TObject* Obj);

    // The caller fixes the serialisation id.
    virtual void WriteObject(const std::string& Name, rtl::TObject* Obj, int32_t Id) = 0;
    virtual void DefineStringProperty(const std::string& Name, int32_t Size) = 0;
    virtual void DefineWideStringProperty(const std::string& Name, int32_t Size) = 0;
    virtual void DefineCharProperty(const std::string& Name) = 0;
    virtual void DefineBooleanProperty(const std::string& Name) = 0;
    virtual void DefineEnumProperty(const std::string& Name) = 0;
    virtual void DefineIntegerProperty(const std::string& Name) = 0;
    virtual void DefineInt64Property(const std::string& Name) = 0;
    virtual void DefineRealProperty(const std::string& Name) = 0;
    virtual void DefineDateProperty(const std::string& Name) = 0;
    virtual void DefineTimeProperty(const std::string& Name) = 0;
    virtual void DefineDateTimeProperty(const std::string& Name) = 0;
    virtual void DefineBlobProperty(const std::string& Name) = 0;
    virtual void WriteDateProperty(const std::string& Name, TkelDate* Value) = 0;
    virtual void WriteTimeProperty(const std::string& Name, TkelTime* Value) = 0;
    virtual void WriteDateTimeProperty(const std::string& Name, TkelDateTime* Value) = 0;
    virtual void WriteBlobProperty(const std::string& Name, rtl::TStream* Value) = 0;
    virtual void DefineOneToOneRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) = 0;
    virtual void DefineOneToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) = 0;
    virtual void DefineManyToOneRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) = 0;
    virtual void DefineManyToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) = 0;
    virtual void WriteOneToOneRelation(const std::string& Name, rtl::TObject* Obj) = 0;
    virtual void WriteOneToOneRelation(const std::string& Name, rtl::TObject* Obj, int32_t Id) = 0;
    virtual void BeginWriteOneToManyRelation(const std::string& Name) = 0;
    virtual void WriteOneToManyRelationElement(rtl::TObject* Obj) = 0;
    virtual void WriteOneToManyRelationElement(rtl::TObject* Obj, int32_t Id) = 0;
    virtual void EndWriteOneToManyRelation() = 0;
    virtual void BeginWriteManyToManyRelation(const std::string& Name) = 0;
    virtual void WriteManyToManyRelationElement(rtl::TObject* Obj) = 0;
    virtual void WriteManyToManyRelationElement(rtl::TObject* Obj, int32_t Id) = 0;
    virtual void EndWriteManyToManyRelation() = 0;
};

// ---------------------------------------------------------------- readers

class TkelSerializationReader : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelSerializationReader)
public:
    explicit TkelSerializationReader(TkelLog* Log);

    // Reads every published property of a native kind into Obj; 3150 for a
    // property that is not both readable and writeable.
    virtual void ReadPublishedProperties(rtl::TObject* Obj);
    virtual rtl::TObject* ReadObject(const std::string& Name) = 0;
    virtual std::string ReadStringProperty(const std::string& Name) = 0;
    virtual std::u16string ReadWideStringProperty(const std::string& Name) = 0;
    virtual char ReadCharProperty(const std::string& Name) = 0;
    virtual bool ReadBooleanProperty(const std::string& Name) = 0;
    virtual int32_t ReadEnumProperty(const std::string& Name) = 0;
    virtual int32_t ReadIntegerProperty(const std::string& Name) = 0;
    virtual int64_t ReadInt64Property(const std::string& Name) = 0;
    virtual double ReadRealProperty(const std::string& Name) = 0;

    // Reads the value with the typed call of the property's kind and stores
    // it; false for a property of no native kind. An enumeration ordinal
    // outside the type's values, and a Currency beyond what the writer writes,
    // are reported (3537) and not stored.
    bool ReadNativeTypePublishedProperty(rtl::TObject* Instance, const rtl::PropInfo& PropInfo);
    // The same, told whether Instance is known to own PropInfo (it is one of
    // the published properties of Instance's class).
    bool ReadNativeProperty(rtl::TObject* Instance, const rtl::PropInfo& PropInfo, bool Owned);

    // A bare instance of the class registered under ClassName (its state then
    // comes entirely from what is read), or nil with 3522 when no class that
    // can be created is registered under that name.
    rtl::TObject* CreateObject(const std::string& ClassName);

    void LogMsg(int32_t Code, std::string_view Name, std::initializer_list<rtl::FormatArg> Args = {})
    {
        if (FLog || !kelSerializeMessages::IsTraceCode(Code))
            SendLogMsg(Code, Name, Args);
    }

    TkelLog* GetLog() const { return FLog; }
    void SetLog(TkelLog* Value) { FLog = Value; }
    // The input was damaged or did not fit the objects read: a problem of the
    // error kind was reported (or would have been, had a log been attached).
    bool HasErrors() const { return FHasErrors; }

protected:
    void SetError() { FHasErrors = true; }
    // Reports 3537 (Value could not be taken as What) and marks the read failed.
    void ReportDamage(std::string_view Operation, std::string_view Value, std::string_view What);

private:
    void SendLogMsg(int32_t Code, std::string_view Name, std::initializer_list<rtl::FormatArg> Args);

    TkelLog* FLog;
    bool FHasErrors = false;
};

// A concrete reader reads an object entry this way: CanNestObject, then
// CreateObject for the class name, then ReadCreatedObject (which enters the id
// and reads the body); a reference goes through ResolveReference; its
// ReadObject ends with EndTopLevelRead.
class TkelUniformSerializationReader : public TkelSerializationReader {
    RTL_DECLARE_CLASS(TkelUniformSerializationReader)
public:
    explicit TkelUniformSerializationReader(TkelLog* Log);
    ~TkelUniformSerializationReader() override;

    // As the base, and class-typed properties set to ReadObjectProperty: an
    // object of another class than the property's is not assigned (3528; freed
    // when this read made it); 3526 for any other kind. An object whose own
    // entry is still being read (a child's back pointer to its parent) is
    // assigned when it is an item and the property takes no item reference on
    // it; a property that does would close a cycle of owners, and one holding
    // any other object might: that is reported (3537) and the property stays
    // nil; the item then comes with an item reference for whoever receives
    // it (its holder, or the caller of ReadObject for a root).
    void ReadPublishedProperties(rtl::TObject* Obj) override;
    virtual rtl::TObject* ReadObjectProperty(const std::string& Name) = 0;
    virtual rtl::TObject* ReadObjectElement() = 0;
    virtual std::string ReadStringElement() = 0;
    virtual std::u16string ReadWideStringElement() = 0;
    virtual char ReadCharElement() = 0;
    virtual bool ReadBooleanElement() = 0;
    virtual int32_t ReadEnumElement() = 0;
    virtual int32_t ReadIntegerElement() = 0;
    virtual int64_t ReadInt64Element() = 0;
    virtual double ReadRealElement() = 0;
    virtual void BeginReadList(const std::string& Name) = 0;
    // False while elements remain; true, closing the list, when none remain.
    virtual bool EndReadList() = 0;

    // The mirror of WriteItemStructure: the elements are added with the
    // structure's Add. The array is sized for the stored Size at once, as far
    // as the rest of the input can hold that many elements.
    void ReadItemStructure(const std::string& Name, TkelItemStructure* Structure);
    // Name, Object, Tree, Parent, Children into the item. The tree and parent
    // must be objects read before (back references), the children set a new
    // one; anything else is reported and left out, and so is a parent that is
    // the node itself or a node below it (a circle of parents), or one whose
    // chain of parents is longer than MaxObjectDepth.
    void ReadTreeItem(const std::string& Name, TkelTreeItem* Item);
    // Takes the set's own item reference, makes it its root, then reads it as
    // the tree item "Root".
    void ReadTreeSet(const std::string& Name, TkelTreeSet* TreeSet);
    void BeginReadNestedList();
    bool EndReadNestedList();

    // The ids read so far and their objects. The table is made when it is
    // first asked for: until then the reader keeps its ids in a plain index
    // (no entry object per id), from then on in the table.
    TkelReaderObjectReferenceTable* ReferenceTable() const;
    bool ObjectReferencing() const { return FObjectReferencing; }
    TkelCounterStack* CounterStack() const { return FCounterStack; }

    // The deepest nesting of objects a reader follows; a deeper object is
    // reported and read as nil (the stack would not hold more).
    static constexpr int32_t MaxObjectDepth = 1000;
    // The largest block size a structure is read with (its array grows by a
    // block at a time); a larger or negative one is reported and clamped.
    static constexpr int32_t MaxBlockSize = 1 << 20;

protected:
    void SetObjectReferencing(bool Value) { FObjectReferencing = Value; }

    // The largest number of list elements the rest of the input could hold.
    virtual int64_t MaxListSize();

    // Reads the entry of an object that CreateObject has just made for an
    // object entry named Name: enters it under Id in the reference table (with
    // referencing on), then reads its body. When the body raises, the object
    // and everything made for it are freed and the exception passes on.
    // Concrete readers make every object through here.
    void ReadCreatedObject(const std::string& Name, rtl::TObject* Obj, int32_t Id);
    // Called by a concrete ReadObject when it is done: with no object entry
    // open any more, the record of fresh objects can go.
    void EndTopLevelRead();
    // The object entered under Id, or nil with 3537 when none was. At the top
    // level (a root that is an object inside an earlier root), an item that
    // something holds comes with an item reference for the caller, so that
    // freeing every root stays safe.
    rtl::TObject* ResolveReference(std::string_view Operation, int32_t Id);
    // Whether another object may be nested at the current depth; reports when not.
    bool CanNestObject(std::string_view Operation);
    // CreateObject for an object entry: a class met before in the same
    // top-level read is not looked up again (the registry is not changed
    // while an object graph is read).
    rtl::TObject* CreateEntryObject(std::string_view ClassName);

    // Marks and fresh objects: an object read since Mark is fresh when it was
    // made by that read (not found by reference); nobody else holds it yet.
    size_t CreationMark() const { return FCreated.size(); }
    bool IsFresh(size_t Mark, rtl::TObject* Obj) const;
    // Frees the fresh object made since Mark and forgets the ids of everything
    // made for it.
    void DiscardFresh(size_t Mark);
    // Whether Obj's own entry is still being read (an ancestor of what is being
    // read now): taking an item reference on it would make a cycle of owners.
    bool IsBeingRead(const rtl::TObject* Obj) const;
    // Frees an object this reader made that nobody took: an item that holds
    // a reference for its creator (a tree set) drops it, anything else is
    // destroyed.
    static void FreeUnowned(rtl::TObject* Obj);
    // Reads the header object that opens every stream, checks its class and
    // version and takes its object-referencing switch; the caller owns the
    // header (nil when there is none or it is of another class).
    TkelSerializationHeader* ReadHeaderObject();

private:
    struct PropertyObject {
        rtl::TObject* Obj = nullptr;
        size_t Mark = 0;       // the creation mark before the read
        bool Fresh = false;    // Obj was made by this read
        bool Accepted = true;  // false: an object of another class, reported and dropped
    };
    // ReadObjectProperty checked against Cls (nil is accepted).
    PropertyObject ReadObjectPropertyOf(const rtl::ClassInfo& Cls, const std::string& Name,
                                        std::string_view Operation);
    // The body of an object entry, by the first case that applies (custom
    // reader, item structure, tree set, tree item, published properties), with
    // their traces.
    void ReadObjectBody(const std::string& Name, rtl::TObject* Obj);
    // Sets Prop of Obj to Target, an object whose own entry is still being
    // read, when that makes no cycle of owners (see ReadPublishedProperties).
    void SetBackPointer(rtl::TObject* Obj, const rtl::PropInfo& Prop, rtl::TObject* Target);
    // Hands Obj (read since Mark) to its holder through Give. When Give raises,
    // a fresh Obj is freed. A fresh object that holds a reference for its
    // creator (a tree set does) gives it up once the holder has taken one of
    // its own, as a program does after handing over a tree set it made.
    template <class GiveFn>
    void HandOver(size_t Mark, rtl::TObject* Obj, GiveFn&& Give);
    // Objects made since the outermost open read, in the order they were made.
    struct Created {
        rtl::TObject* Obj;
        int32_t Id;  // its reference table entry (with Entered)
        bool Entered;
    };

    // Enters Obj under Id (the next free id for -1) as the reference table
    // does; false when the id is taken or no id is left. Entered: the id used.
    bool EnterId(rtl::TObject* Obj, int32_t Id, int32_t& Entered);
    // The object entered under Id, or nil.
    rtl::TObject* ObjectOfId(int32_t Id) const;
    // Forgets Id when it leads to Obj.
    void ForgetId(int32_t Id, const rtl::TObject* Obj);

    struct IdIndex;
    mutable std::unique_ptr<IdIndex> FIds;  // until the table is asked for
    mutable TkelReaderObjectReferenceTable* FReferenceTable = nullptr;
    bool FObjectReferencing = false;
    TkelCounterStack* FCounterStack;
    std::vector<const rtl::TObject*> FReadPath;  // objects whose bodies are being read
    std::vector<Created> FCreated;
    TkelClassLayouts FLayouts;
    static constexpr size_t kClassesRemembered = 16;
    std::vector<std::pair<std::string, const rtl::ClassInfo*>> FClassesMet;  // during one top-level read
};

class TkelRelationalSerializationReader : public TkelSerializationReader {
    RTL_DECLARE_CLASS(TkelRelationalSerializationReader)
public:
    using TkelSerializationReader::TkelSerializationReader;

    // A new object or nil.
    virtual TkelDate* ReadDateProperty(const std::string& Name) = 0;
    virtual TkelTime* ReadTimeProperty(const std::string& Name) = 0;
    virtual TkelDateTime* ReadDateTimeProperty(const std::string& Name) = 0;
    // Appends the blob to Stream; nothing when there is none.
    virtual void ReadBlobProperty(const std::string& Name, rtl::TStream* Stream) = 0;
    virtual rtl::TObject* ReadOneToOneRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) = 0;
    virtual void BeginReadOneToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) = 0;
    virtual rtl::TObject* ReadOneToManyRelationElement() = 0;
    // True when the relation has no further element.
    virtual bool EndReadOneToManyRelation() = 0;
    virtual void BeginReadManyToManyRelation(const std::string& Name, const rtl::ClassInfo* DestinationClass) = 0;
    // The next element.
    virtual rtl::TObject* ReadManyToManyRelation() = 0;
    // True when no further element.
    virtual bool EndReadManyToManyRelation() = 0;
};

// A declared relation, named (and ordered) by its name.
class TkelRelation : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelRelation)
public:
    TkelRelation(std::string Name, TkelRelationType RelationType, const rtl::ClassInfo* SourceClass,
                 const rtl::ClassInfo* DestinationClass);

    std::string GetName() override { return FName; }
    TkelRelationType RelationType() const { return FRelationType; }
    const rtl::ClassInfo* SourceClass() const { return FSourceClass; }
    const rtl::ClassInfo* DestinationClass() const { return FDestinationClass; }

private:
    std::string FName;
    TkelRelationType FRelationType;
    const rtl::ClassInfo* FSourceClass;
    const rtl::ClassInfo* FDestinationClass;
};
