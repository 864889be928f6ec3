#include "kelItemStructure.h"

#include "ClassBuilder.h"
#include "kelIterator.h"

#include <algorithm>
#include <exception>

RTL_IMPLEMENT_CLASS(TkelItemStructure, TkelItem)
RTL_IMPLEMENT_CLASS(TSearchResult, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelOrderedItemStructure, TkelItemStructure)

namespace {

constexpr int32_t kDefaultBlockSize = 1000;

// Calls letGo(x) for every x, first to last. Should one of them raise (a
// destruction that raises), the others are still called and the first failure
// is passed on.
template <class Range, class LetGo>
void LetGoOfEach(Range& range, LetGo letGo)
{
    std::exception_ptr failure;
    for (auto& x : range) {
        try {
            letGo(x);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Item references held for the length of one operation on the objects it
// removes or reads while it removes, so that none of them dies before the
// operation is done with it: an element removed through an equal but distinct
// probe, or an argument that only the receiver held.
using THeldItems = std::vector<TObjectItemRef>;

THeldItems Hold(const TItemArray& objects)
{
    THeldItems held;
    held.reserve(objects.size());
    for (rtl::TObject* obj : objects)
        held.emplace_back(obj);
    return held;
}

// The argument of an operation, to be held when something holds it already.
// A structure its creator still holds at count 0 is held by nobody that the
// operation could make let go, and a hold would destroy it when it ends.
rtl::TObject* HeldIfShared(TkelItemStructure* other)
{
    return other->RefCountEnabled() && other->RefCount() > 0 ? other : nullptr;
}

}  // namespace

TkelItemStructure::TkelItemStructure() : FBlockSize(kDefaultBlockSize) {}

TkelItemStructure::TkelItemStructure(bool refCountEnabled) : TkelItem(refCountEnabled), FBlockSize(kDefaultBlockSize)
{
}

TkelItemStructure::TkelItemStructure(int32_t capacity, int32_t blockSize, bool refCountEnabled)
    : TkelItem(refCountEnabled), FBlockSize(blockSize)
{
    FElements.resize(capacity > 0 ? capacity : 0);
}

void TkelItemStructure::BeforeDestruction()
{
    TkelItem::BeforeDestruction();
    RemoveAll();
}

// ---------------------------------------------------------------- growth

// Growth always adds at least one element, so that a BlockSize of 0 (a bare
// structure) or below never leaves the array too short.
void TkelItemStructure::Grow()
{
    if (GetCapacity() == FSize)
        FElements.resize(FElements.size() + std::max(FBlockSize, 1));
    ++FSize;
}

void TkelItemStructure::Shrink()
{
    --FSize;
    FElements[FSize] = nullptr;
    if (FBlockSize > 0 && GetCapacity() - FSize > FBlockSize)
        FElements.resize(FElements.size() - FBlockSize);
}

void TkelItemStructure::InsertAt(int32_t index, rtl::TObject* obj)
{
    Grow();
    std::move_backward(FElements.begin() + index, FElements.begin() + FSize - 1, FElements.begin() + FSize);
    FElements[index] = obj;
    Changed();
    TObjectItemAddRef(obj);
}

// The element leaves the array before its reference is dropped: whatever its
// destruction does, the structure no longer holds it.
void TkelItemStructure::RemoveAt(int32_t index, bool keepOrder)
{
    rtl::TObject* element = FElements[index];
    if (keepOrder)
        std::move(FElements.begin() + index + 1, FElements.begin() + FSize, FElements.begin() + index);
    else
        FElements[index] = FElements[FSize - 1];
    Shrink();
    Changed();
    TObjectItemRelease(element);
}

void TkelItemStructure::RemoveAll()
{
    // Released from a copy: an element's destruction may look at this structure.
    // Should one destruction raise, the others are still released. A pending
    // order is settled for this only where the descendant asks for it; else the
    // elements go as they were appended.
    if (FOrderPending && ReleasesInOrder())
        Settle();
    TItemArray elements(FElements.begin(), FElements.begin() + FSize);
    TItemArray().swap(FElements);
    FSize = 0;
    FOrderPending = false;
    Changed();
    LetGoOfEach(elements, [](rtl::TObject* element) { TObjectItemRelease(element); });
}

// Should SettleOrder fail, the mark stays and the next read tries again.
void TkelItemStructure::SettleNow()
{
    SettleOrder();
    FOrderPending = false;
    Changed();
}

// ---------------------------------------------------------------- reading

rtl::TObject* TkelItemStructure::GetElement(int32_t index) const
{
    Settle();
    if (index < 0 || index >= FSize)
        return nullptr;
    return FElements[index];
}

TItemArray TkelItemStructure::Snapshot() const
{
    Settle();
    return TItemArray(FElements.begin(), FElements.begin() + FSize);
}

TkelIterator* TkelItemStructure::Iterator() const
{
    return rtl::New<TkelIterator>(Snapshot());
}

TkelIterator* TkelItemStructure::ReverseIterator() const
{
    return rtl::New<TkelReverseIterator>(Snapshot());
}

int32_t TkelItemStructure::IndexOfEqual(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    Settle();
    for (int32_t i = 0; i < FSize; ++i)
        if (TObjectToIkelItem(FElements[i])->IsEqual(obj))
            return i;
    return -1;
}

bool TkelItemStructure::IsElement(rtl::TObject* obj)
{
    return IndexOfEqual(obj) >= 0;
}

rtl::TObject* TkelItemStructure::Element(rtl::TObject* obj)
{
    return GetElement(IndexOfEqual(obj));
}

// ---------------------------------------------------------------- set algebra

void TkelItemStructure::Assign(TkelItemStructure* other)
{
    if (other == this)
        return;
    TObjectRefBracket bracket(other);
    TObjectItemRef source(HeldIfShared(other));
    RemoveAll();
    int32_t blockSize = FBlockSize;
    FBlockSize = other->FSize + 1;
    try {
        for (rtl::TObject* element : other->Snapshot())
            Add(element);
    } catch (...) {
        FBlockSize = blockSize;
        throw;
    }
    FBlockSize = blockSize;
    source.Free();
}

bool TkelItemStructure::IsSubset(TkelItemStructure* other)
{
    TObjectRefBracket bracket(other);
    for (rtl::TObject* element : Snapshot())
        if (!other->IsElement(element))
            return false;
    return true;
}

bool TkelItemStructure::IsEqual(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    TkelItemStructure* other = rtl::As<TkelItemStructure>(obj);
    if (!other)
        rtl::RaiseInvalidCast();
    return FSize == other->FSize && IsSubset(other) && other->IsSubset(this);
}

void TkelItemStructure::Union(TkelItemStructure* other)
{
    TObjectRefBracket bracket(other);
    for (rtl::TObject* element : other->Snapshot())
        Add(element);
}

void TkelItemStructure::Intersection(TkelItemStructure* other)
{
    TObjectRefBracket bracket(other);
    TObjectItemRef source(HeldIfShared(other));
    THeldItems elements = Hold(Snapshot());
    for (const TObjectItemRef& element : elements)
        if (!other->IsElement(element.Get()))
            Remove(element.Get());
    LetGoOfEach(elements, [](TObjectItemRef& element) { element.Free(); });
    source.Free();
}

void TkelItemStructure::Difference(TkelItemStructure* other)
{
    TObjectRefBracket bracket(other);
    TObjectItemRef source(HeldIfShared(other));
    THeldItems elements = Hold(other->Snapshot());
    for (const TObjectItemRef& element : elements)
        Remove(element.Get());
    LetGoOfEach(elements, [](TObjectItemRef& element) { element.Free(); });
    source.Free();
}

// ---------------------------------------------------------------- binary search

TkelOrderedItemStructure::SearchPosition TkelOrderedItemStructure::Search(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    return SearchBy([this, obj](int32_t i) { return TObjectToIkelOrderedItem(FElements[i])->CompareTo(obj); });
}

TSearchResult* TkelOrderedItemStructure::BinarySearch(rtl::TObject* obj)
{
    SearchPosition position = Search(obj);
    TSearchResult* result = rtl::New<TSearchResult>();
    result->Found = position.found;
    result->Index = position.index;
    result->Element = position.found ? FElements[position.index] : nullptr;
    return result;
}
