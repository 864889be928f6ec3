#include "kelSets.h"

#include "ClassBuilder.h"
#include "DateUtils.h"
#include "StringList.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <functional>
#include <typeinfo>

RTL_IMPLEMENT_CLASS(TkelSet, TkelBag)
RTL_IMPLEMENT_CLASS(TkelOrderedSet, TkelOrderedBag)
RTL_IMPLEMENT_CLASS(TkelNameOrderedSet, TkelOrderedSet)
RTL_IMPLEMENT_CLASS(TSetLog, rtl::TObject)

namespace {

// How the name Self stands to Other: the ordinal order of the bytes, a proper
// prefix first (std::string_view compares its chars as unsigned bytes).
TkelCompare CompareNames(std::string_view self, std::string_view other)
{
    int result = self.compare(other);
    if (result < 0)
        return cmpSmaller;
    if (result > 0)
        return cmpGreater;
    return cmpEqual;
}

// Sets smaller than this insert in place: moving a few elements costs less
// than keeping a tail.
constexpr int32_t kTailMinSize = 1024;
// A tail shorter than this is never merged for its length alone.
constexpr int64_t kTailMinLength = 64;

// Sets smaller than this are always searched: a few comparisons in cache cost
// less than hashing the name.
constexpr int32_t kIndexMinSize = 64;
// Making the index costs about as much as this many binary searches per
// element; lookups since the last change pay for it first.
constexpr int32_t kLookupsPerIndexedElement = 32;

size_t HashName(std::string_view name)
{
    return std::hash<std::string_view>()(name);
}

// Reads the names of name-ordered elements, without a copy where an element
// offers IkelNameView. The interfaces are asked for only when an element's
// class differs from the last one's (remembered by the set between lookups): a
// search meets one class element after element, and a query (a thread-local
// cache) costs more than a comparison.
class TNameReader {
public:
    explicit TNameReader(TkelNameOrderedSet::TNameAccess& access) : FAccess(access) {}

    // Calls use(name) with the element's name; false, without calling, for an
    // element that is not name-ordered.
    template <class Use>
    bool With(rtl::TObject* element, Use use)
    {
        if (&typeid(*element) != FAccess.type)
            Learn(element);
        if (FAccess.named == kNone)
            return false;
        if (FAccess.view != kNone) {
            use(At<IkelNameView>(element, FAccess.view)->NameView());
            return true;
        }
        const std::string name = At<IkelNameOrderedItem>(element, FAccess.named)->GetName();
        use(std::string_view(name));
        return true;
    }

    // Whether the element is named Name (false when it is not name-ordered).
    bool IsNamed(rtl::TObject* element, std::string_view name)
    {
        bool same = false;
        With(element, [&](std::string_view held) { same = held == name; });
        return same;
    }

private:
    static constexpr ptrdiff_t kNone = TkelNameOrderedSet::TNameAccess::kNone;

    template <class I>
    static ptrdiff_t OffsetOf(rtl::TObject* element)
    {
        I* intf = rtl::Query<I>(element);
        return intf ? reinterpret_cast<char*>(intf) - reinterpret_cast<char*>(element) : kNone;
    }
    template <class I>
    static I* At(rtl::TObject* element, ptrdiff_t offset)
    {
        return reinterpret_cast<I*>(reinterpret_cast<char*>(element) + offset);
    }
    void Learn(rtl::TObject* element)
    {
        FAccess.type = &typeid(*element);
        FAccess.named = OffsetOf<IkelNameOrderedItem>(element);
        FAccess.view = OffsetOf<IkelNameView>(element);
    }

    TkelNameOrderedSet::TNameAccess& FAccess;
};

// A string item holding Name, made when first asked for and freed with the probe.
class TNameProbe {
public:
    explicit TNameProbe(const std::string& name) : FName(name) {}
    ~TNameProbe()
    {
        if (FItem)
            FItem->Free();
    }
    TNameProbe(const TNameProbe&) = delete;
    TNameProbe& operator=(const TNameProbe&) = delete;

    rtl::TObject* Item()
    {
        if (!FItem)
            FItem = rtl::New<TkelStringItem>(FName);
        return FItem;
    }

private:
    const std::string& FName;
    TkelStringItem* FItem = nullptr;
};

}  // namespace

bool TkelSet::Add(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    if (IsElement(obj))
        return false;
    return TkelBag::Add(obj);
}

bool TkelOrderedSet::Add(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    if (!DefersInsertion() || (FSize < kTailMinSize && FTailStart < 0)) {
        SearchPosition position = Search(obj);
        if (position.found)
            return false;
        InsertAt(position.index, obj);
        return true;
    }
    return AddDeferred(obj);
}

bool TkelOrderedSet::AddDeferred(rtl::TObject* obj)
{
    auto compare = [this, obj](int32_t i) { return CompareElements(FElements[i], obj); };
    const int32_t sorted = FTailStart >= 0 ? FTailStart : FSize;
    const SearchPosition main = SearchIn(0, sorted, compare);
    if (main.found)
        return false;
    if (FTailStart < 0) {
        InsertAt(FSize, obj);
        if (main.index < sorted) {  // out of order: it begins a tail
            FTailStart = sorted;
            SetOrderPending();
        }
        return true;
    }
    const SearchPosition tail = SearchIn(FTailStart, FSize, compare);
    if (tail.found)
        return false;
    InsertAt(tail.index, obj);
    // A tail as long as about the square root of the set costs as much to
    // insert into as merging it costs spread over its insertions.
    const int64_t length = FSize - FTailStart;
    if (length > kTailMinLength && length * length > 4 * static_cast<int64_t>(FTailStart))
        Settle();
    return true;
}

// In place: every tail element first finds its place among the sorted
// elements by a binary search (a comparison that raises leaves the set as it
// was, the mark stays); then, from the back, the sorted runs move up behind
// the tail elements that go between them. The buffers are kept between merges
// (a merge comes every few hundred insertions), so that none allocates.
void TkelOrderedSet::SettleOrder()
{
    if (FTailStart < 0)
        return;
    thread_local std::vector<rtl::TObject*> tail;
    thread_local std::vector<int32_t> places;
    tail.assign(FElements.begin() + FTailStart, FElements.begin() + FSize);
    places.resize(tail.size());
    auto precedes = [this](rtl::TObject* A, rtl::TObject* B) { return CompareElements(A, B) == cmpSmaller; };
    const auto begin = FElements.begin();
    auto from = begin;
    for (size_t i = 0; i < tail.size(); ++i) {
        from = std::lower_bound(from, begin + FTailStart, tail[i], precedes);
        places[i] = static_cast<int32_t>(from - begin);
    }
    int32_t end = FTailStart;  // the sorted elements not yet moved: [0, end)
    for (size_t i = tail.size(); i-- > 0;) {
        std::move_backward(begin + places[i], begin + end, begin + end + static_cast<int32_t>(i) + 1);
        end = places[i];
        FElements[static_cast<size_t>(places[i]) + i] = tail[i];
    }
    FTailStart = -1;
}

TkelCompare TkelOrderedSet::CompareElements(rtl::TObject* Held, rtl::TObject* Obj)
{
    return TObjectToIkelOrderedItem(Held)->CompareTo(Obj);
}

// A name-ordered item's CompareTo is the byte order of the names (as the name
// search relies on too), so the names are compared here without the copies
// GetName makes.
TkelCompare TkelNameOrderedSet::CompareElements(rtl::TObject* Held, rtl::TObject* Obj)
{
    TNameReader held(FNameAccess);
    TNameReader other(FOtherAccess);
    TkelCompare result = cmpEqual;
    bool named = false;
    held.With(Held, [&](std::string_view heldName) {
        named = other.With(Obj, [&](std::string_view name) { result = CompareNames(heldName, name); });
    });
    return named ? result : TkelOrderedSet::CompareElements(Held, Obj);
}

std::string TkelNameOrderedSet::ToString()
{
    Settle();
    std::string result;
    for (int32_t i = 0; i < FSize; ++i) {
        if (i > 0)
            result += ", ";
        result += TObjectToIkelNameOrderedItem(FElements[i])->GetName();
    }
    return result;
}

rtl::TObject* TkelNameOrderedSet::GetByName(const std::string& name)
{
    return NamesFixed() && IndexReady() ? FindInIndex(name) : SearchByName(name);
}

// The search of BinarySearch with a string item of that name as the probe, but
// without making one: a name-ordered element's CompareTo is the byte order of
// the names, so the element's name is compared with Name directly (read without
// a copy where the element offers IkelNameView). Only an element that is not
// name-ordered is handed the string item (made on first need), so that it
// answers, or fails, exactly as its CompareTo does.
rtl::TObject* TkelNameOrderedSet::SearchByName(const std::string& name)
{
    TNameProbe probe(name);
    TNameReader reader(FNameAccess);
    auto compare = [this, &name, &probe, &reader](int32_t i) {
        rtl::TObject* element = FElements[i];
        TkelCompare result = cmpEqual;
        if (!reader.With(element, [&](std::string_view held) { result = CompareNames(held, name); }))
            result = TObjectToIkelOrderedItem(element)->CompareTo(probe.Item());
        return result;
    };
    // With a tail, both sorted parts are searched as they stand: a lookup
    // between insertions does not merge them.
    const int32_t tail = TailStart();
    SearchPosition position = tail >= 0 ? SearchIn(0, tail, compare) : SearchBy(compare);
    if (tail >= 0 && !position.found)
        position = SearchIn(tail, FSize, compare);
    return position.found ? FElements[position.index] : nullptr;
}

bool TkelNameOrderedSet::IndexReady()
{
    const uint64_t change = ChangeCount();
    if (change == FIndexedChange)
        return FIndexUsable;
    if (FSize < kIndexMinSize)
        return false;
    if (change != FStaleChange) {
        FStaleChange = change;
        FStaleLookups = 0;
    }
    if (++FStaleLookups < FSize / kLookupsPerIndexedElement)
        return false;
    BuildIndex();
    return FIndexUsable;
}

// Linear probing in a table at most half full. An element that is not
// name-ordered, or a name held twice, leaves the index unusable until the set
// changes: the binary search then answers as it always has.
void TkelNameOrderedSet::BuildIndex()
{
    FIndexedChange = ChangeCount();
    FIndexUsable = false;
    const size_t capacity = std::bit_ceil(static_cast<size_t>(FSize) * 2);
    const size_t mask = capacity - 1;
    FIndex.assign(capacity, TNameSlot{0, nullptr});
    TNameReader reader(FNameAccess);
    for (int32_t i = 0; i < FSize; ++i) {
        rtl::TObject* element = FElements[i];
        bool unique = true;
        const bool named = reader.With(element, [&](std::string_view name) {
            const size_t hash = HashName(name);
            size_t slot = hash & mask;
            for (; FIndex[slot].element; slot = (slot + 1) & mask)
                if (FIndex[slot].hash == hash && reader.IsNamed(FIndex[slot].element, name)) {
                    unique = false;
                    return;
                }
            FIndex[slot] = TNameSlot{hash, element};
        });
        if (!named || !unique) {
            std::vector<TNameSlot>().swap(FIndex);
            return;
        }
    }
    FIndexUsable = true;
}

rtl::TObject* TkelNameOrderedSet::FindInIndex(std::string_view name)
{
    const size_t hash = HashName(name);
    const size_t mask = FIndex.size() - 1;
    TNameReader reader(FNameAccess);
    for (size_t slot = hash & mask; FIndex[slot].element; slot = (slot + 1) & mask) {
        if (FIndex[slot].hash == hash && reader.IsNamed(FIndex[slot].element, name))
            return FIndex[slot].element;
    }
    return nullptr;
}

// ---------------------------------------------------------------- TSetLog

TSetLog::TSetLog() : FLines(rtl::New<rtl::TStringList>())
{
    rtl::QueryPerformanceFrequency(FFrequency);
}

TSetLog::~TSetLog()
{
    rtl::Free(FLines);
}
