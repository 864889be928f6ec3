#include "kelObjectReference.h"

#include "ClassBuilder.h"

#include <climits>
#include <cstdint>

RTL_IMPLEMENT_CLASS(EDuplicateSerializationId, rtl::Exception)
RTL_IMPLEMENT_CLASS(TkelObjectReference, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TkelWriterObjectReference, TkelObjectReference)
RTL_IMPLEMENT_CLASS(TkelReaderObjectReference, TkelObjectReference)
RTL_IMPLEMENT_CLASS(TkelObjectReferenceTable, TkelOrderedSet)
RTL_IMPLEMENT_CLASS(TkelWriterObjectReferenceTable, TkelObjectReferenceTable)
RTL_IMPLEMENT_CLASS(TkelReaderObjectReferenceTable, TkelObjectReferenceTable)

namespace {

template <class T>
TkelCompare CompareValues(T mine, T theirs)
{
    if (mine < theirs)
        return cmpSmaller;
    if (mine > theirs)
        return cmpGreater;
    return cmpEqual;
}

}  // namespace

// ---------------------------------------------------------------- references

TkelObjectReference::TkelObjectReference(rtl::TObject* ReferencedObject, int32_t SerializationId)
    : FReferencedObject(ReferencedObject), FSerializationId(SerializationId)
{
}

TkelCompare TkelWriterObjectReference::CompareTo(rtl::TObject* Obj)
{
    // The whole address decides: a part of it (such as its low 32 bits) could
    // make two live objects compare equal.
    const TkelWriterObjectReference* other = rtl::As<TkelWriterObjectReference>(Obj);
    return CompareValues(reinterpret_cast<uintptr_t>(ReferencedObject()),
                         reinterpret_cast<uintptr_t>(other->ReferencedObject()));
}

TkelCompare TkelReaderObjectReference::CompareTo(rtl::TObject* Obj)
{
    const TkelReaderObjectReference* other = rtl::As<TkelReaderObjectReference>(Obj);
    return CompareValues(SerializationId(), other->SerializationId());
}

// ---------------------------------------------------------------- tables

TkelObjectReferenceTable::TkelObjectReferenceTable() : TkelOrderedSet(10000, 20000, true) {}

int32_t TkelObjectReferenceTable::CreateReference()
{
    if (IsFull())
        throw rtl::EOverflow("No serialization id left: the object reference table is full");
    return FNextId++;
}

bool TkelObjectReferenceTable::IsFull() const
{
    return FNextId == INT32_MAX;
}

// A refused entry does not use up an id. Ids are visible in the streams: the
// binary format writes the first object of a stream with id 0, each further new
// object with the next id, and every later occurrence of an object as a
// reference carrying the id it was first written with, so the ids of a stream
// run 0, 1, 2, ... without holes in the order objects are first written.
// Writers look an object up before entering it and never meet a refusal; a
// caller that does enter an object twice must not punch a hole into that
// numbering either. Hence the id is taken only once the set has accepted the
// entry.
TkelObjectReference* TkelObjectReferenceTable::Enter(TkelObjectReference* Ref, int32_t Id)
{
    bool takeId = Id == -1;
    if (takeId) {
        if (IsFull()) {
            Ref->Free();
            return nullptr;
        }
        Ref->SetSerializationId(FNextId);
    }
    if (!Add(Ref)) {
        Ref->Free();
        return nullptr;
    }
    if (takeId)
        ++FNextId;
    return Ref;
}

TkelObjectReference* TkelObjectReferenceTable::Find(TkelObjectReference* Probe)
{
    SearchPosition position = Search(Probe);
    Probe->Free();
    return position.found ? rtl::As<TkelObjectReference>(GetElement(position.index)) : nullptr;
}

TkelObjectReference* TkelWriterObjectReferenceTable::AddObjectReference(rtl::TObject* Obj, int32_t Id)
{
    return Enter(rtl::New<TkelWriterObjectReference>(Obj, Id), Id);
}

TkelObjectReference* TkelWriterObjectReferenceTable::GetByReference(int32_t Id)
{
    for (int32_t i = 0; i < FSize; ++i) {
        TkelObjectReference* ref = rtl::As<TkelObjectReference>(FElements[i]);
        if (ref->SerializationId() == Id)
            return ref;
    }
    return nullptr;
}

TkelObjectReference* TkelWriterObjectReferenceTable::GetByObject(rtl::TObject* Obj)
{
    return Find(rtl::New<TkelWriterObjectReference>(Obj, -1));
}

TkelObjectReference* TkelReaderObjectReferenceTable::AddObjectReference(rtl::TObject* Obj, int32_t Id)
{
    return Enter(rtl::New<TkelReaderObjectReference>(Obj, Id), Id);
}

TkelObjectReference* TkelReaderObjectReferenceTable::GetByReference(int32_t Id)
{
    return Find(rtl::New<TkelReaderObjectReference>(nullptr, Id));
}

TkelObjectReference* TkelReaderObjectReferenceTable::GetByObject(rtl::TObject* Obj)
{
    for (int32_t i = 0; i < FSize; ++i) {
        TkelObjectReference* ref = rtl::As<TkelObjectReference>(FElements[i]);
        if (ref->ReferencedObject() == Obj)
            return ref;
    }
    return nullptr;
}
