// Object reference tables: an object reachable more than once is written once
// under a serialisation id and afterwards only referred to by that id; a reader
// maps the ids back to the objects it made.
//
// A writer's table is ordered by object identity, a reader's by id. Ids are
// signed 32-bit values handed out 0, 1, 2, ... in the order objects are first
// entered.
#pragma once

#include "Exceptions.h"
#include "kelItem.h"
#include "kelSets.h"

#include <cstdint>
#include <unordered_map>

// Raised by writers that are given serialisation ids by their caller, when an id
// is given twice.
class EDuplicateSerializationId : public rtl::Exception {
    RTL_DECLARE_CLASS(EDuplicateSerializationId)
public:
    using Exception::Exception;
};

// One entry: an object (neither owned nor counted) and its serialisation id.
class TkelObjectReference : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TkelObjectReference)
public:
    TkelObjectReference(rtl::TObject* ReferencedObject, int32_t SerializationId);

    rtl::TObject* ReferencedObject() const { return FReferencedObject; }
    void SetReferencedObject(rtl::TObject* Value) { FReferencedObject = Value; }
    int32_t SerializationId() const { return FSerializationId; }
    void SetSerializationId(int32_t Value) { FSerializationId = Value; }

private:
    rtl::TObject* FReferencedObject;
    int32_t FSerializationId;
};

// Ordered by the object's whole address.
class TkelWriterObjectReference : public TkelObjectReference {
    RTL_DECLARE_CLASS(TkelWriterObjectReference)
public:
    using TkelObjectReference::TkelObjectReference;

    // Obj must be a TkelWriterObjectReference (EInvalidCast otherwise).
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // Set by writers that write some objects as roots of their own (false at
    // creation); this library never reads it.
    bool WrittenAsRoot() const { return FWrittenAsRoot; }
    void SetWrittenAsRoot(bool Value) { FWrittenAsRoot = Value; }

private:
    bool FWrittenAsRoot = false;
};

// Ordered by serialisation id.
class TkelReaderObjectReference : public TkelObjectReference {
    RTL_DECLARE_CLASS(TkelReaderObjectReference)
public:
    using TkelObjectReference::TkelObjectReference;

    // Obj must be a TkelReaderObjectReference (EInvalidCast otherwise).
    TkelCompare CompareTo(rtl::TObject* Obj) override;
};

class TkelObjectReferenceTable : public TkelOrderedSet {
    RTL_DECLARE_CLASS(TkelObjectReferenceTable)
public:
    // Room for 10000 references, growing by 20000; ids from 0.
    TkelObjectReferenceTable();

    // Enters Obj under Id, or under the next free id when Id is -1. Answers the
    // new entry (held by the table), or nil when the table refuses it: the
    // object (writer) or the id (reader) is already present, or no id is left.
    virtual TkelObjectReference* AddObjectReference(rtl::TObject* Obj, int32_t Id) = 0;
    // The entry of that id, or nil.
    virtual TkelObjectReference* GetByReference(int32_t Id) = 0;
    // The entry of that object, or nil.
    virtual TkelObjectReference* GetByObject(rtl::TObject* Obj) = 0;

    // The next free id, which is then used up. EOverflow when none is left.
    int32_t CreateReference();
    // True only once every non-negative 32-bit id has been handed out.
    bool IsFull() const;
    bool ContainsObject(rtl::TObject* Obj) { return GetByObject(Obj) != nullptr; }
    bool ContainsReference(int32_t Id) { return GetByReference(Id) != nullptr; }

    int32_t NextId() const { return FNextId; }
    // For a table made from ids kept elsewhere until then.
    void SetNextId(int32_t Value) { FNextId = Value; }

protected:
    // Adds Ref (made for Obj with id Id or, for Id -1, the next free id); answers
    // it, or frees it and answers nil when the set refuses it.
    TkelObjectReference* Enter(TkelObjectReference* Ref, int32_t Id);

private:
    int32_t FNextId = 0;
};

// Besides the ordered set, an index from object to entry answers GetByObject
// and the duplicate check of AddObjectReference without a search or a probe.
// The index takes no item reference; Add, Remove and Assign keep it in step
// with the set, and it is rebuilt from the set whenever their sizes differ
// (after a RemoveAll) or the set holds objects other than writer references.
// While it holds only entries, new ones are appended and sorted into address
// order once, when the set is next read by position (see Add); the order seen
// is the same as with sorted insertion.
class TkelWriterObjectReferenceTable : public TkelObjectReferenceTable {
    RTL_DECLARE_CLASS(TkelWriterObjectReferenceTable)
public:
    TkelWriterObjectReferenceTable() = default;

    TkelObjectReference* AddObjectReference(rtl::TObject* Obj, int32_t Id) override;
    // A walk over the entries in table order.
    TkelObjectReference* GetByReference(int32_t Id) override;
    // A look-up by address.
    TkelObjectReference* GetByObject(rtl::TObject* Obj) override;

    bool Add(rtl::TObject* obj) override;
    bool Remove(rtl::TObject* obj) override;
    void Assign(TkelItemStructure* other) override;

protected:
    void SettleOrder() override;

private:
    // The index, rebuilt first when it no longer matches the set.
    std::unordered_map<const rtl::TObject*, TkelWriterObjectReference*>& Index();

    std::unordered_map<const rtl::TObject*, TkelWriterObjectReference*> FIndex;
    // Set once the set has taken an object that is not a writer reference.
    bool FForeignElements = false;
};

// Streams number their objects 0, 1, 2, ...: an entry whose id follows the
// last one is appended without a search, and while the set holds only entries
// a look-up by id tries the position the id would have among ids without holes
// before it searches, comparing ids directly.
class TkelReaderObjectReferenceTable : public TkelObjectReferenceTable {
    RTL_DECLARE_CLASS(TkelReaderObjectReferenceTable)
public:
    TkelReaderObjectReferenceTable() = default;

    TkelObjectReference* AddObjectReference(rtl::TObject* Obj, int32_t Id) override;
    // A look-up by id.
    TkelObjectReference* GetByReference(int32_t Id) override;
    // A walk over the entries comparing object identity.
    TkelObjectReference* GetByObject(rtl::TObject* Obj) override;

    bool Add(rtl::TObject* obj) override;
    bool Remove(rtl::TObject* obj) override;
    void Assign(TkelItemStructure* other) override;

private:
    // The entry at position Index, when the set holds only entries.
    TkelReaderObjectReference* EntryAt(int32_t Index) const;

    // Set once the set may hold an object that is not a reader reference.
    bool FForeignElements = false;
};
