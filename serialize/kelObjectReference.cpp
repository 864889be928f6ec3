#include "kelObjectReference.h"

#include "ClassBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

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

// The whole address decides: a part of it (such as its low 32 bits) could make
// two live objects compare equal.
TkelCompare CompareAddresses(const rtl::TObject* mine, const rtl::TObject* theirs)
{
    return CompareValues(reinterpret_cast<uintptr_t>(mine), reinterpret_cast<uintptr_t>(theirs));
}

}  // namespace

// ---------------------------------------------------------------- references

TkelObjectReference::TkelObjectReference(rtl::TObject* ReferencedObject, int32_t SerializationId)
    : FReferencedObject(ReferencedObject), FSerializationId(SerializationId)
{
}

TkelCompare TkelWriterObjectReference::CompareTo(rtl::TObject* Obj)
{
    const TkelWriterObjectReference* other = rtl::As<TkelWriterObjectReference>(Obj);
    return CompareAddresses(ReferencedObject(), other->ReferencedObject());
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

TkelObjectReference* TkelWriterObjectReferenceTable::AddObjectReference(rtl::TObject* Obj, int32_t Id)
{
    // A known object is refused before an entry is made for it.
    if (Index().count(Obj) != 0)
        return nullptr;
    return Enter(rtl::New<TkelWriterObjectReference>(Obj, Id), Id);
}

TkelObjectReference* TkelWriterObjectReferenceTable::GetByReference(int32_t Id)
{
    Settle();
    for (int32_t i = 0; i < FSize; ++i) {
        TkelObjectReference* ref = rtl::As<TkelObjectReference>(FElements[i]);
        if (ref->SerializationId() == Id)
            return ref;
    }
    return nullptr;
}

TkelObjectReference* TkelWriterObjectReferenceTable::GetByObject(rtl::TObject* Obj)
{
    auto& index = Index();
    auto it = index.find(Obj);
    return it == index.end() ? nullptr : it->second;
}

// While the set holds only entries, the index answers whether the object is
// known and a new entry is appended; one that breaks the address order leaves
// the order pending, to be settled by one sort when the set is next read by
// position or searched (writers look up only through the index and never do
// either, so their tables are never sorted). With other elements in the set, the ordered set's search places the
// entry (it settles a pending order first), comparing the addresses of entries
// directly instead of through CompareTo (which casts its argument); an element
// of another class is still asked through its CompareTo. Other objects are left
// to the set.
bool TkelWriterObjectReferenceTable::Add(rtl::TObject* obj)
{
    auto* ref = rtl::Query<TkelWriterObjectReference>(obj);
    if (!ref) {
        bool added = TkelObjectReferenceTable::Add(obj);
        FForeignElements = FForeignElements || added;
        return added;
    }
    TObjectRefBracket bracket(obj);
    const rtl::TObject* key = ref->ReferencedObject();
    auto& index = Index();
    if (!FForeignElements) {
        if (index.count(key) != 0)
            return false;
        if (FSize > 0 && !OrderPending() &&
            CompareAddresses(rtl::As<TkelWriterObjectReference>(FElements[FSize - 1])->ReferencedObject(), key) !=
                cmpSmaller)
            SetOrderPending();
        InsertAt(FSize, obj);
        index.emplace(key, ref);
        return true;
    }
    SearchPosition position = SearchBy([this, obj, key](int32_t i) {
        rtl::TObject* element = FElements[i];
        if (auto* entry = rtl::Query<TkelWriterObjectReference>(element))
            return CompareAddresses(entry->ReferencedObject(), key);
        return TObjectToIkelOrderedItem(element)->CompareTo(obj);
    });
    if (position.found)
        return false;
    InsertAt(position.index, obj);
    FIndex.insert_or_assign(key, ref);
    return true;
}

// Only entries are ever appended out of order (see Add). Their addresses are
// read once, not in every comparison.
void TkelWriterObjectReferenceTable::SettleOrder()
{
    std::vector<std::pair<uintptr_t, rtl::TObject*>> keyed;
    keyed.reserve(static_cast<size_t>(FSize));
    for (int32_t i = 0; i < FSize; ++i) {
        const rtl::TObject* key = rtl::As<TkelWriterObjectReference>(FElements[i])->ReferencedObject();
        keyed.emplace_back(reinterpret_cast<uintptr_t>(key), FElements[i]);
    }
    std::sort(keyed.begin(), keyed.end());
    for (int32_t i = 0; i < FSize; ++i)
        FElements[i] = keyed[static_cast<size_t>(i)].second;
}

// The key is read first: the removal may free the entry.
bool TkelWriterObjectReferenceTable::Remove(rtl::TObject* obj)
{
    auto* ref = rtl::Query<TkelWriterObjectReference>(obj);
    const rtl::TObject* key = ref ? ref->ReferencedObject() : nullptr;
    if (!TkelObjectReferenceTable::Remove(obj))
        return false;
    if (ref)
        FIndex.erase(key);
    return true;
}

void TkelWriterObjectReferenceTable::Assign(TkelItemStructure* other)
{
    FIndex.clear();
    TkelObjectReferenceTable::Assign(other);
}

// Every entry reaches the set through Add and leaves it through Remove, which
// keep the index in step, except for RemoveAll, which empties the set alone: the
// index then holds more keys than the set has entries and is rebuilt. Equal
// sizes prove the index current only while every element is an entry; with
// other elements in the set it is rebuilt on every use.
std::unordered_map<const rtl::TObject*, TkelWriterObjectReference*>& TkelWriterObjectReferenceTable::Index()
{
    if (!FForeignElements && FIndex.size() == static_cast<size_t>(FSize))
        return FIndex;
    FIndex.clear();
    for (int32_t i = 0; i < FSize; ++i)
        if (auto* ref = rtl::Query<TkelWriterObjectReference>(FElements[i]))
            FIndex.emplace(ref->ReferencedObject(), ref);
    FForeignElements = FIndex.size() != static_cast<size_t>(FSize);
    return FIndex;
}

TkelObjectReference* TkelReaderObjectReferenceTable::AddObjectReference(rtl::TObject* Obj, int32_t Id)
{
    auto* ref = rtl::New<TkelReaderObjectReference>(Obj, Id);
    if (Id < 0 || FForeignElements || (FSize > 0 && EntryAt(FSize - 1)->SerializationId() >= Id))
        return Enter(ref, Id);
    // An id after the last one: the entry goes to the end, without a search.
    try {
        InsertAt(FSize, ref);
    } catch (...) {
        ref->Free();
        throw;
    }
    return ref;
}

TkelReaderObjectReference* TkelReaderObjectReferenceTable::EntryAt(int32_t Index) const
{
    return static_cast<TkelReaderObjectReference*>(FElements[Index]);
}

bool TkelReaderObjectReferenceTable::Add(rtl::TObject* obj)
{
    auto* ref = rtl::Query<TkelReaderObjectReference>(obj);
    if (ref && !FForeignElements && (FSize == 0 || EntryAt(FSize - 1)->SerializationId() < ref->SerializationId())) {
        TObjectRefBracket bracket(obj);
        InsertAt(FSize, obj);
        return true;
    }
    const bool added = TkelObjectReferenceTable::Add(obj);
    FForeignElements = FForeignElements || (added && !ref);
    return added;
}

bool TkelReaderObjectReferenceTable::Remove(rtl::TObject* obj)
{
    const bool removed = TkelObjectReferenceTable::Remove(obj);
    if (FSize == 0)
        FForeignElements = false;
    return removed;
}

void TkelReaderObjectReferenceTable::Assign(TkelItemStructure* other)
{
    TkelObjectReferenceTable::Assign(other);
    FForeignElements = false;
    for (int32_t i = 0; i < FSize && !FForeignElements; ++i)
        FForeignElements = !rtl::Query<TkelReaderObjectReference>(FElements[i]);
}

// The ordered set's search for a probe (nil, Id), without making one: entries
// are compared by id directly. Only an element of another class is handed the
// probe (made on first need), so that it answers, or fails, as its CompareTo does.
TkelObjectReference* TkelReaderObjectReferenceTable::GetByReference(int32_t Id)
{
    if (!FForeignElements && FSize > 0) {
        // Ids without holes put an entry at its id's distance from the first.
        const int64_t guess = int64_t{Id} - EntryAt(0)->SerializationId();
        if (guess >= 0 && guess < FSize && EntryAt(static_cast<int32_t>(guess))->SerializationId() == Id)
            return EntryAt(static_cast<int32_t>(guess));
        int32_t low = 0;
        int32_t high = FSize - 1;
        while (low <= high) {
            const int32_t middle = low + (high - low) / 2;
            const int32_t id = EntryAt(middle)->SerializationId();
            if (id == Id)
                return EntryAt(middle);
            if (id < Id)
                low = middle + 1;
            else
                high = middle - 1;
        }
        return nullptr;
    }
    TkelReaderObjectReference* probe = nullptr;
    SearchPosition position{false, 0};
    try {
        position = SearchBy([this, Id, &probe](int32_t i) {
            rtl::TObject* element = FElements[i];
            if (auto* entry = rtl::Query<TkelReaderObjectReference>(element))
                return CompareValues(entry->SerializationId(), Id);
            if (!probe)
                probe = rtl::New<TkelReaderObjectReference>(nullptr, Id);
            return TObjectToIkelOrderedItem(element)->CompareTo(probe);
        });
    } catch (...) {
        rtl::Free(probe);
        throw;
    }
    rtl::Free(probe);
    return position.found ? rtl::As<TkelObjectReference>(FElements[position.index]) : nullptr;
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
