/*
 * Tests the kel container structures (bags, ordered bags, sets, lists, stacks and queues) using
 * counted test items. The areas covered are binary search, block-wise capacity, reference
 * ownership on add, remove, share and pop, positional access and its errors, snapshot iterators,
 * set algebra including applying an operation to the structure itself, and the state left after a
 * call raises. The fixture zeroes gAlive and gComparisons before each test and expects gAlive back
 * at zero afterwards, so every test must release exactly what it creates. The helpers build
 * structures from value or name lists and read them back as vectors for comparison.
 */
#include "ClassBuilder.h"
#include "TestItems.h"
#include "kelBag.h"
#include "kelIterator.h"
#include "kelList.h"
#include "kelSets.h"
#include "kelStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

using rtl::TObject;
using namespace testitems;

namespace {

class StructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gAlive = 0;
        gComparisons = 0;
    }
    // Runs after each test body, so an element left with a stray reference, or destroyed while
    // still expected alive, shows up here as a nonzero count.
    void TearDown() override { EXPECT_EQ(gAlive, 0) << "items leaked or were destroyed early"; }
};

// New items start at reference count 0, as the refused-add checks below show; the first container
// that accepts one takes its first reference.
TNumber* Num(int32_t value)
{
    return rtl::New<TNumber>(value);
}

TNamed* Named(const std::string& name)
{
    return rtl::New<TNamed>(name);
}

// Add's result is ignored, so a set that refused a duplicate would leave it at count 0 and trip
// the leak check; every caller passes distinct values to sets.
template <class S>
S* Filled(std::initializer_list<int32_t> values)
{
    S* s = rtl::New<S>();
    for (int32_t v : values)
        s->Add(Num(v));
    return s;
}

template <class S>
S* FilledNames(std::initializer_list<const char*> names)
{
    S* s = rtl::New<S>();
    for (const char* n : names)
        s->Add(Named(n));
    return s;
}

// Reads by index through GetElement, so ordered structures come back in sort order and bags in
// storage order; every element must be an integer item.
std::vector<int32_t> Values(const TkelItemStructure* s)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < s->GetSize(); ++i)
        values.push_back(rtl::As<TkelIntegerItem>(s->GetElement(i))->GetValue());
    return values;
}

// Goes through the name-ordered item interface, so every element must provide it.
std::vector<std::string> Names(const TkelItemStructure* s)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < s->GetSize(); ++i)
        names.push_back(TObjectToIkelNameOrderedItem(s->GetElement(i))->GetName());
    return names;
}

using Ints = std::vector<int32_t>;
using Strings = std::vector<std::string>;

}  // namespace

// ---------------------------------------------------------------- binary search

TEST_F(StructureTest, BinarySearchTable)
{
    // When found is false, index is the expected insertion position, for example 9 into {5} gives
    // 1 and 2 into {1, 3} gives 1.
    struct Case {
        Ints elements;
        int32_t probe;
        bool found;
        int32_t index;
    };
    const Case cases[] = {
        {{}, 3, false, 0},
        {{5}, 5, true, 0},
        {{5}, 1, false, 0},
        {{5}, 9, false, 1},
        {{1, 3}, 0, false, 0},  // below all
        {{1, 3}, 4, false, 2},  // above all
        {{1, 3}, 2, false, 1},
        {{1, 3}, 1, true, 0},
        {{1, 3}, 3, true, 1},
        {{1, 2, 2, 2, 5}, 2, true, 3},   // the last of the run found by bisection
        {{2, 2, 5}, 2, true, 0},         // the first element is probed before bisecting
        {{1, 2, 2}, 2, true, 2},         // the last element is probed first
        {{1, 3, 5, 7, 9, 11}, 8, false, 4},
        {{1, 3, 5, 7, 9, 11}, 7, true, 3},
    };
    // Each case gets a fresh bag and probe; Element must be the bag's own object at Index when
    // found and null otherwise.
    for (const Case& c : cases) {
        TkelOrderedBag* bag = rtl::New<TkelOrderedBag>();
        for (int32_t v : c.elements)
            bag->Add(Num(v));
        TNumber* probe = Num(c.probe);
        // The search result is an object the caller frees.
        TSearchResult* result = bag->BinarySearch(probe);
        EXPECT_EQ(result->Found, c.found) << "probe " << c.probe << " in " << testing::PrintToString(c.elements);
        EXPECT_EQ(result->Index, c.index) << "probe " << c.probe << " in " << testing::PrintToString(c.elements);
        EXPECT_EQ(result->Element, c.found ? bag->GetElement(c.index) : nullptr);
        result->Free();
        probe->Free();
        bag->Free();
    }
}

TEST_F(StructureTest, EqualElementGoesInFrontOfTheOneFound)
{
    TkelOrderedBag* bag = Filled<TkelOrderedBag>({1, 2, 2, 2, 5});
    // The table above shows a search for 2 in this run lands on index 3, so that is the element
    // the new 2 is expected to go in front of.
    TObject* foundTwo = bag->GetElement(3);
    TNumber* newTwo = Num(2);
    bag->Add(newTwo);
    EXPECT_EQ(Values(bag), (Ints{1, 2, 2, 2, 2, 5}));
    EXPECT_EQ(bag->GetElement(3), newTwo);  // not where std::lower_bound (1) or upper_bound (4) would put it
    EXPECT_EQ(bag->GetElement(4), foundTwo);
    bag->Free();
}

TEST_F(StructureTest, AscendingLoadCostsOneComparisonPerElement)
{
    TkelOrderedSet* set = rtl::New<TkelOrderedSet>();
    set->Add(Num(0));
    // Reset after the first Add so only the 100 ascending inserts are counted: each is settled by
    // one comparison against the current last element, which the table's last-element-probed-first
    // case also shows.
    gComparisons = 0;
    for (int32_t v = 1; v <= 100; ++v)
        set->Add(Num(v));
    EXPECT_EQ(gComparisons, 100);
    set->Free();
}

TEST_F(StructureTest, NameOrderedSetInsertsByNameAndRefusesDuplicates)
{
    // Added out of order; the set keeps them sorted as B, D.
    TkelNameOrderedSet* set = FilledNames<TkelNameOrderedSet>({"D", "B"});
    TNamed* c = Named("C");
    EXPECT_TRUE(set->Add(c));
    EXPECT_EQ(set->GetElement(1), c);
    // The elements' names joined by comma and space; an empty set gives an empty string, as
    // checked below.
    EXPECT_EQ(set->ToString(), "B, C, D");

    TNamed* otherD = Named("D");
    EXPECT_FALSE(set->Add(otherD));
    EXPECT_EQ(otherD->RefCount(), 0);  // no reference taken: still the caller's
    otherD->Free();

    EXPECT_EQ(set->GetByName("C"), c);
    EXPECT_EQ(set->GetByName("c"), nullptr);  // exact bytes
    EXPECT_EQ(set->GetByName("A"), nullptr);
    EXPECT_EQ(set->GetByName("E"), nullptr);
    set->Free();

    TkelNameOrderedSet* empty = rtl::New<TkelNameOrderedSet>();
    EXPECT_EQ(empty->GetByName("a"), nullptr);
    EXPECT_EQ(empty->ToString(), "");
    empty->Free();
}

TEST_F(StructureTest, OrderedBagKeepsDuplicatesAndRemovesInOrder)
{
    // Both 3s are kept, placed in sort order.
    TkelOrderedBag* bag = Filled<TkelOrderedBag>({5, 1, 3, 3, 2});
    EXPECT_EQ(Values(bag), (Ints{1, 2, 3, 3, 5}));
    TNumber* three = Num(3);
    EXPECT_TRUE(bag->IsElement(three));
    // The test expects the 3 at index 3, the last of the two, which matches the search landing at
    // the end of a run.
    EXPECT_EQ(bag->Element(three), bag->GetElement(3));
    // Removes one occurrence through an equal but distinct probe; the probe itself is untouched
    // and freed below.
    EXPECT_TRUE(bag->Remove(three));
    EXPECT_EQ(Values(bag), (Ints{1, 2, 3, 5}));
    TNumber* four = Num(4);
    EXPECT_FALSE(bag->Remove(four));
    EXPECT_FALSE(bag->IsElement(four));
    EXPECT_EQ(bag->Element(four), nullptr);
    three->Free();
    four->Free();
    bag->Free();
}

// ---------------------------------------------------------------- capacity

TEST_F(StructureTest, CapacityGrowsAndShrinksByBlocks)
{
    TkelList* list = rtl::New<TkelList>();
    // A default list starts with a block size of 1000 and no storage.
    EXPECT_EQ(list->GetBlockSize(), 1000);
    EXPECT_EQ(list->GetCapacity(), 0);
    for (int32_t i = 0; i < 1000; ++i)
        list->Add(Num(i));
    EXPECT_EQ(list->GetCapacity(), 1000);
    // The 1001st element grows the capacity by one whole block, from 1000 to 2000.
    list->Add(Num(1000));
    EXPECT_EQ(list->GetCapacity(), 2000);
    list->RemoveElementAt(0);
    EXPECT_EQ(list->GetCapacity(), 2000);  // 1000 free slots: not more than a block
    // Size is now 999, leaving 1001 free slots, more than a block, so the capacity drops one block
    // to 1000.
    list->RemoveElementAt(0);
    EXPECT_EQ(list->GetSize(), 999);
    EXPECT_EQ(list->GetCapacity(), 1000);
    // Releases all 999 elements, which die because the list held their only reference, and the
    // capacity returns to 0.
    list->RemoveAll();
    EXPECT_EQ(list->GetCapacity(), 0);
    EXPECT_TRUE(list->IsEmpty());
    list->Free();
}

TEST_F(StructureTest, CapacityConstructorAndAssign)
{
    // Capacity 10 with a block of 3: the 11th Add grows by one block, 10 + 3 = 13.
    TkelBag* sized = rtl::New<TkelBag>(10, 3, true);
    EXPECT_EQ(sized->GetCapacity(), 10);
    EXPECT_EQ(sized->GetSize(), 0);
    for (int32_t i = 0; i < 11; ++i)
        sized->Add(Num(i));
    EXPECT_EQ(sized->GetCapacity(), 13);

    TkelList* copy = rtl::New<TkelList>();
    copy->Add(Num(99));  // dropped by Assign
    copy->Assign(sized);
    EXPECT_EQ(copy->GetCapacity(), 12);  // one step: the source's size + 1
    // Assign keeps the receiver's own block size instead of taking the source's 3.
    EXPECT_EQ(copy->GetBlockSize(), 1000);
    EXPECT_EQ(Values(copy), Values(sized));
    EXPECT_EQ(rtl::As<TkelItem>(copy->GetElement(0))->RefCount(), 2);  // held by both

    copy->Assign(copy);  // from itself: unchanged
    EXPECT_EQ(copy->GetSize(), 11);

    // A negative initial capacity ends up as 0.
    TkelBag* negative = rtl::New<TkelBag>(-5, 1, true);
    EXPECT_EQ(negative->GetCapacity(), 0);
    negative->Free();
    sized->Free();
    copy->Free();
}

TEST_F(StructureTest, BareStructuresAreUsable)
{
    // Each concrete structure, created bare, is expected to have block size 0 and counting on, yet
    // still accept adds and removes.
    const rtl::ClassInfo* classes[] = {
        &TkelBag::StaticClass(),   &TkelOrderedBag::StaticClass(), &TkelList::StaticClass(),
        &TkelVector::StaticClass(), &TkelStack::StaticClass(),      &TkelQueue::StaticClass(),
        &TkelSet::StaticClass(),   &TkelOrderedSet::StaticClass(), &TkelNameOrderedSet::StaticClass(),
    };
    for (const rtl::ClassInfo* cls : classes) {
        TkelItemStructure* s = rtl::As<TkelItemStructure>(cls->CreateBare());
        EXPECT_EQ(s->GetBlockSize(), 0) << cls->Name();
        EXPECT_TRUE(s->RefCountEnabled()) << cls->Name();
        // Three distinct names, so even the sets accept all of them.
        for (const char* name : {"c", "a", "b"})
            s->Add(Named(name));
        EXPECT_EQ(s->GetSize(), 3) << cls->Name();
        EXPECT_EQ(s->GetCapacity(), 3) << cls->Name();  // one element at a time
        TNamed* probe = Named("a");
        EXPECT_TRUE(s->Remove(probe)) << cls->Name();
        probe->Free();
        EXPECT_EQ(s->GetCapacity(), 3) << cls->Name();  // shrinking by a block of 0 keeps it
        s->Free();
    }
    // The two base structure classes report they cannot be created bare.
    EXPECT_FALSE(TkelItemStructure::StaticClass().CanCreateBare());
    EXPECT_FALSE(TkelOrderedItemStructure::StaticClass().CanCreateBare());
}

// ---------------------------------------------------------------- ownership

TEST_F(StructureTest, RemovingTheLastReferenceDestroysTheElement)
{
    TkelBag* bag = rtl::New<TkelBag>();
    TNamed* kept = Named("kept");
    TNamed* dropped = Named("dropped");
    bag->Add(kept);
    bag->Add(dropped);
    EXPECT_EQ(kept->RefCount(), 1);
    // An extra reference keeps kept alive once the bag releases its own: the count goes 2, then 1.
    kept->_ItemAddRef();
    EXPECT_TRUE(bag->Remove(kept));  // the element itself as argument
    EXPECT_TRUE(bag->Remove(dropped));  // destroyed inside the call
    // Only kept remains; dropped's destructor ran when the bag released its single reference.
    EXPECT_EQ(gAlive, 1);
    EXPECT_EQ(kept->RefCount(), 1);
    kept->Free();
    bag->Free();
}

TEST_F(StructureTest, CountingOffItemSurvivesItsContainer)
{
    // Counting is off for this item, so adding it twice takes no references and freeing the list
    // leaves it alive for the test to free.
    TNamed* item = rtl::New<TNamed>("x", false);
    TkelList* list = rtl::New<TkelList>();
    list->Add(item);
    list->Add(item);
    list->Free();
    EXPECT_EQ(gAlive, 1);
    item->Free();
}

TEST_F(StructureTest, ElementSharedByTwoContainersDiesWithTheLast)
{
    TkelList* a = rtl::New<TkelList>();
    TkelSet* b = rtl::New<TkelSet>();
    TNamed* item = Named("x");
    a->Add(item);
    b->Add(item);
    // One reference per container; each container's Free releases only its own, so the item
    // outlives a and dies with b.
    EXPECT_EQ(item->RefCount(), 2);
    a->Free();
    EXPECT_EQ(gAlive, 1);
    b->Free();
}

TEST_F(StructureTest, NestedStructuresAreFreedWithTheirOwner)
{
    TkelList* outer = rtl::New<TkelList>();
    TkelList* inner = Filled<TkelList>({1, 2});
    // A structure is itself an item: outer takes a reference to inner and, on its Free, releases
    // it, destroying inner with its 1 and 2.
    outer->Add(inner);
    outer->Add(Num(3));
    EXPECT_EQ(inner->RefCount(), 1);
    // TObject's Free of a contained structure is refused and changes nothing.
    EXPECT_THROW(static_cast<TObject*>(inner)->Free(), ERefCountException);
    EXPECT_EQ(inner->GetSize(), 2);
    outer->Free();
}

TEST_F(StructureTest, PopHandsOneReferenceToTheCaller)
{
    struct Case {
        TkelStack* container;
        Ints popOrder;
        const char* emptyText;
    };
    // The queue is driven through TkelStack's Push and Pop, giving first-in-first-out order where
    // the stack gives last-in-first-out.
    const Case cases[] = {
        {rtl::New<TkelStack>(), {3, 2, 1}, "Stack is empty"},
        {rtl::New<TkelQueue>(), {1, 2, 3}, "Queue is empty"},
    };
    for (const Case& c : cases) {
        for (int32_t v : {1, 2, 3})
            c.container->Push(Num(v));
        Ints popped;
        while (!c.container->IsEmpty()) {
            TObject* element = c.container->Pop();
            TkelIntegerItem* number = rtl::As<TkelIntegerItem>(element);
            EXPECT_EQ(number->RefCount(), 1);  // the caller's reference, nothing else
            popped.push_back(number->GetValue());
            // The popped element is the caller's to free, otherwise the leak check fails.
            number->Free();
        }
        EXPECT_EQ(popped, c.popOrder);
        // Popping an empty container raises EOverflow with a per-class message and leaves the size
        // at 0.
        try {
            c.container->Pop();
            ADD_FAILURE() << "no exception";
        } catch (const rtl::EOverflow& e) {
            EXPECT_STREQ(e.what(), c.emptyText);
        }
        EXPECT_EQ(c.container->GetSize(), 0);
        c.container->Free();
    }

    TkelQueue* queue = rtl::New<TkelQueue>();
    queue->Put(Num(7));
    queue->Put(Num(8));
    // Get hands back the first value put, 7, owned by the caller; 8 is released with the queue.
    TkelItem* first = rtl::As<TkelItem>(queue->Get());
    EXPECT_EQ(rtl::As<TkelIntegerItem>(first)->GetValue(), 7);
    first->Free();
    queue->Free();
}

TEST_F(StructureTest, BagAndListRemovalOrder)
{
    // Both hold three distinct names and are searched with an equal but distinct probe A.
    TkelBag* bag = FilledNames<TkelBag>({"A", "B", "C"});
    TkelList* list = FilledNames<TkelList>({"A", "B", "C"});
    TNamed* a = Named("A");
    EXPECT_TRUE(bag->Remove(a));
    EXPECT_TRUE(list->Remove(a));
    EXPECT_EQ(Names(bag), (Strings{"C", "B"}));  // the last element fills the gap
    EXPECT_EQ(Names(list), (Strings{"B", "C"}));
    // A second removal finds no A in either.
    EXPECT_FALSE(bag->Remove(a));
    EXPECT_FALSE(list->Remove(a));
    a->Free();
    bag->Free();
    list->Free();
}

// ---------------------------------------------------------------- positional access

TEST_F(StructureTest, ListPositions)
{
    TkelList* list = Filled<TkelList>({10, 20, 30});
    EXPECT_EQ(rtl::As<TkelIntegerItem>(list->First())->GetValue(), 10);
    EXPECT_EQ(rtl::As<TkelIntegerItem>(list->Last())->GetValue(), 30);
    TNumber* twenty = Num(20);
    EXPECT_EQ(list->IndexOf(twenty), 1);
    twenty->Free();
    TNumber* missing = Num(5);
    EXPECT_EQ(list->IndexOf(missing), -1);
    missing->Free();

    // Indices below zero and at or past the size are ignored by ElementAt, RemoveElementAt and
    // SetElementAt rather than raising.
    for (int32_t bad : {-1, 3, 100}) {
        EXPECT_EQ(list->ElementAt(bad), nullptr) << bad;
        list->RemoveElementAt(bad);  // nothing happens
        TNumber* unused = Num(0);
        list->SetElementAt(bad, unused);  // nothing happens, no reference taken
        EXPECT_EQ(unused->RefCount(), 0);
        unused->Free();
    }
    EXPECT_EQ(Values(list), (Ints{10, 20, 30}));

    list->Swap(0, 2);
    EXPECT_EQ(Values(list), (Ints{30, 20, 10}));
    list->SetElementAt(1, Num(21));  // the old 20 is destroyed
    EXPECT_EQ(Values(list), (Ints{30, 21, 10}));
    // Three numbers alive: 30, 21 and 10.
    EXPECT_EQ(gAlive, 3);
    TObject* same = list->ElementAt(0);
    list->SetElementAt(0, same);  // replacing an element with itself keeps it
    // Still exactly one reference, the list's own.
    EXPECT_EQ(rtl::As<TkelItem>(same)->RefCount(), 1);
    list->RemoveElementAt(1);
    EXPECT_EQ(Values(list), (Ints{30, 10}));
    list->Free();
}

TEST_F(StructureTest, OutOfRangePositionsRaiseInsteadOfReadingOutside)
{
    TkelList* empty = rtl::New<TkelList>();
    TkelList* two = Filled<TkelList>({1, 2});
    // Unlike ElementAt, First, Last and Swap raise EListError for any index outside 0 to size - 1,
    // including on an empty list.
    const std::function<void()> calls[] = {
        [&] { empty->First(); },  [&] { empty->Last(); },    [&] { two->Swap(0, 2); },
        [&] { two->Swap(-1, 0); }, [&] { empty->Swap(0, 0); },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), rtl::EListError);
    // The message carries the offending index; the values check below shows the failed Swap
    // changed nothing.
    try {
        two->Swap(0, 5);
    } catch (const rtl::EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_EQ(Values(two), (Ints{1, 2}));
    empty->Free();
    two->Free();
}

// ---------------------------------------------------------------- iterators

TEST_F(StructureTest, SnapshotIteratorKeepsRemovedElementsVisible)
{
    TkelList* list = Filled<TkelList>({1, 2, 3});
    // Both iterators are taken before the list changes and keep yielding 1, 2, 3 afterwards.
    TkelIterator* forward = list->Iterator();
    TkelIterator* backward = list->ReverseIterator();
    TkelItem* two = rtl::As<TkelItem>(list->ElementAt(1));
    two->_ItemAddRef();  // the iterator holds no references: keep it alive
    list->RemoveElementAt(1);
    list->Add(Num(4));

    Ints seen;
    while (forward->HasNext())
        seen.push_back(rtl::As<TkelIntegerItem>(forward->Next())->GetValue());
    EXPECT_EQ(seen, (Ints{1, 2, 3}));
    EXPECT_THROW(forward->Next(), rtl::EListError);  // past the end
    // Back to the start: element 0 is the same object, 1, in both the snapshot and the current
    // list.
    forward->Reset();
    EXPECT_EQ(forward->Next(), list->ElementAt(0));

    seen.clear();
    while (backward->HasNext())
        seen.push_back(rtl::As<TkelIntegerItem>(backward->Next())->GetValue());
    EXPECT_EQ(seen, (Ints{3, 2, 1}));
    EXPECT_THROW(backward->Next(), rtl::EListError);

    // Drops the extra reference, so the removed 2 dies now that the iterators are done with it.
    two->Free();
    forward->Free();
    backward->Free();
    list->Free();
}

// ---------------------------------------------------------------- set algebra

TEST_F(StructureTest, EqualityIgnoresOrder)
{
    TkelBag* abc = FilledNames<TkelBag>({"a", "b", "c"});
    TkelList* cba = FilledNames<TkelList>({"c", "b", "a"});
    TkelNameOrderedSet* abcd = FilledNames<TkelNameOrderedSet>({"d", "c", "b", "a"});
    TkelBag* empty = rtl::New<TkelBag>();
    // Contents are compared regardless of structure class or order, and in both directions.
    EXPECT_TRUE(abc->IsEqual(cba));
    EXPECT_TRUE(cba->IsEqual(abc));
    EXPECT_FALSE(abc->IsEqual(abcd));  // one extra element
    EXPECT_TRUE(abc->IsSubset(abcd));
    EXPECT_FALSE(abcd->IsSubset(abc));
    // The empty bag counts as a subset of abc.
    EXPECT_TRUE(empty->IsSubset(abc));
    TkelSet* otherEmpty = rtl::New<TkelSet>();
    EXPECT_TRUE(empty->IsEqual(otherEmpty));
    otherEmpty->Free();
    TNamed* notAStructure = Named("a");
    // The argument must be a structure; a plain item raises EInvalidCast.
    EXPECT_THROW(abc->IsEqual(notAStructure), rtl::EInvalidCast);
    notAStructure->Free();
    abc->Free();
    cba->Free();
    abcd->Free();
    empty->Free();
}

TEST_F(StructureTest, UnionIntersectionDifference)
{
    struct Case {
        const char* operation;
        std::function<void(TkelItemStructure*, TkelItemStructure*)> apply;
        Strings expected;
    };
    // Each case starts from fresh structures; other holds c twice, and the expected results show
    // the repeat does not change the outcome.
    const Case cases[] = {
        {"Union", [](auto* self, auto* other) { self->Union(other); }, {"a", "b", "c", "d"}},
        {"Intersection", [](auto* self, auto* other) { self->Intersection(other); }, {"b", "c"}},
        {"Difference", [](auto* self, auto* other) { self->Difference(other); }, {"a"}},
    };
    for (const Case& c : cases) {
        TkelNameOrderedSet* self = FilledNames<TkelNameOrderedSet>({"a", "b", "c"});
        TkelList* other = FilledNames<TkelList>({"b", "c", "d", "c"});
        c.apply(self, other);
        EXPECT_EQ(Names(self), c.expected) << c.operation;
        self->Free();
        other->Free();
    }

    // A set refuses the duplicates of a union; a bag takes them all.
    TkelSet* set = FilledNames<TkelSet>({"a"});
    TkelBag* bag = FilledNames<TkelBag>({"a"});
    TkelList* source = FilledNames<TkelList>({"a", "b", "b"});
    set->Union(source);
    bag->Union(source);
    EXPECT_EQ(Names(set), (Strings{"a", "b"}));
    // The bag appends each source element in turn: a, b, b.
    EXPECT_EQ(Names(bag), (Strings{"a", "a", "b", "b"}));
    EXPECT_EQ(rtl::As<TkelItem>(source->ElementAt(1))->RefCount(), 3);  // source, set, bag
    set->Free();
    bag->Free();
    source->Free();
}

TEST_F(StructureTest, AlgebraWithItselfStaysSound)
{
    TkelList* list = FilledNames<TkelList>({"a", "b"});
    // Intersection with itself keeps every element.
    list->Intersection(list);
    EXPECT_EQ(Names(list), (Strings{"a", "b"}));
    list->Union(list);
    // Union with itself appends each element again, so each is now held twice by the list.
    EXPECT_EQ(Names(list), (Strings{"a", "b", "a", "b"}));
    list->Difference(list);  // every element leaves (and is destroyed) once per occurrence
    EXPECT_TRUE(list->IsEmpty());
    list->Free();
}

// Equal but distinct elements: removing one of them by an equal probe may
// destroy another than the probe, which the loop still has to visit.
TEST_F(StructureTest, AlgebraKeepsTheElementsItVisitsAlive)
{
    struct Case {
        const char* what;
        std::function<TkelItemStructure*()> make;
        std::function<void(TkelItemStructure*)> apply;
    };
    const Case cases[] = {
        {"bag Difference with itself", [] { return FilledNames<TkelBag>({"a", "a", "a"}); },
         [](TkelItemStructure* s) { s->Difference(s); }},
        {"ordered bag Difference with itself", [] { return FilledNames<TkelOrderedBag>({"a", "a"}); },
         [](TkelItemStructure* s) { s->Difference(s); }},
        {"ordered bag Intersection with an empty list", [] { return FilledNames<TkelOrderedBag>({"a", "a"}); },
         [](TkelItemStructure* s) {
             TkelList* empty = rtl::New<TkelList>();
             s->Intersection(empty);
             empty->Free();
         }},
    };
    for (const Case& c : cases) {
        // Each case must leave the structure empty, and once it is freed no element may remain
        // alive.
        TkelItemStructure* s = c.make();
        c.apply(s);
        EXPECT_TRUE(s->IsEmpty()) << c.what;
        s->Free();
        EXPECT_EQ(gAlive, 0) << c.what;
    }
}

// Each operation still removes the element it is meant to: Intersection the
// first element equal to the one it was handed, and that element dies.
TEST_F(StructureTest, IntersectionStillRemovesTheFirstEqualElement)
{
    TkelBag* bag = rtl::New<TkelBag>();
    TNamed* first = Named("a");
    TNamed* second = Named("a");
    TNamed* kept = Named("b");
    // Bag order is first a, then b, then second a.
    bag->Add(first);
    bag->Add(kept);
    bag->Add(second);
    second->_ItemAddRef();  // watched
    TkelList* other = FilledNames<TkelList>({"b"});
    // other holds only b, so both a's leave; second survives only through the extra reference
    // taken above.
    bag->Intersection(other);
    EXPECT_EQ(Names(bag), (Strings{"b"}));
    EXPECT_EQ(second->RefCount(), 1);  // only the watcher's reference is left
    second->Free();
    bag->Free();
    other->Free();
}

// The argument of Assign and Intersection may be a structure that only the
// receiver holds: emptying the receiver must not free it while it is read.
TEST_F(StructureTest, ArgumentHeldOnlyByTheReceiverStaysAliveDuringTheOperation)
{
    {
        // outer holds inner's only reference.
        TkelList* outer = rtl::New<TkelList>();
        TkelList* inner = FilledNames<TkelList>({"x", "y"});
        outer->Add(inner);
        outer->Assign(inner);  // inner dies once it has been copied
        EXPECT_EQ(Names(outer), (Strings{"x", "y"}));
        outer->Free();
    }
    {
        TkelBag* outer = rtl::New<TkelBag>();
        TkelBag* inner = rtl::New<TkelBag>();
        TkelBag* other = FilledNames<TkelBag>({"z"});
        outer->Add(inner);
        outer->Add(other);
        outer->Intersection(inner);  // inner holds neither, so both leave
        EXPECT_TRUE(outer->IsEmpty());
        outer->Free();
    }
    // An argument its creator still holds at count 0 survives the operation.
    TkelList* receiver = FilledNames<TkelList>({"a"});
    // source is never added anywhere, so its count stays 0 through all three calls and its
    // contents are untouched.
    TkelList* source = FilledNames<TkelList>({"b"});
    receiver->Assign(source);
    receiver->Intersection(source);
    receiver->Difference(source);
    EXPECT_EQ(source->RefCount(), 0);
    EXPECT_EQ(Names(source), (Strings{"b"}));
    receiver->Free();
    source->Free();
}

TEST_F(StructureTest, SetRefusesEqualElements)
{
    TkelSet* set = rtl::New<TkelSet>();
    TNamed* first = Named("a");
    TNamed* twin = Named("a");
    EXPECT_TRUE(set->Add(first));
    EXPECT_FALSE(set->Add(twin));
    // A refused element gets no reference.
    EXPECT_EQ(twin->RefCount(), 0);
    // Looking up the twin returns the equal element already held.
    EXPECT_EQ(set->Element(twin), first);
    twin->Free();
    set->Free();
}

// ---------------------------------------------------------------- failures halfway

TEST_F(StructureTest, RefusedArgumentsTakeNoReference)
{
    // Elements compare element-first, so the element's class decides the error.
    TkelNameOrderedSet* names = FilledNames<TkelNameOrderedSet>({"a", "b"});
    TkelOrderedSet* numbers = Filled<TkelOrderedSet>({1, 2});
    TkelOrderedBag* bag = Filled<TkelOrderedBag>({1});
    TNumber* number = Num(1);
    TNamed* name = Named("a");
    TkelDoubleItem* real = rtl::New<TkelDoubleItem>(1.0);
    rtl::TObject* plain = rtl::New<rtl::TObject>();

    // Every refused call raises before any reference or content change, as the counts and contents
    // below confirm.
    EXPECT_THROW(names->Add(number), rtl::EIntfCastError);
    EXPECT_THROW(numbers->Add(real), rtl::EInvalidCast);
    EXPECT_THROW(numbers->Remove(name), rtl::EInvalidCast);
    EXPECT_THROW(bag->Add(plain), rtl::EInvalidCast);
    EXPECT_THROW(names->IsElement(number), rtl::EIntfCastError);
    EXPECT_EQ(number->RefCount(), 0);
    EXPECT_EQ(real->RefCount(), 0);
    EXPECT_EQ(Names(names), (Strings{"a", "b"}));
    EXPECT_EQ(Values(numbers), (Ints{1, 2}));

    // A bag holding an element without the item interface cannot scan it.
    TkelBag* mixed = rtl::New<TkelBag>();
    mixed->Add(plain);  // no item reference: plain objects are not items
    EXPECT_THROW(mixed->IsElement(name), rtl::EIntfCastError);
    // Emptied before Free; plain is still the test's to free below.
    mixed->RemoveAll();
    mixed->Free();

    number->Free();
    name->Free();
    real->Free();
    plain->Free();
    names->Free();
    numbers->Free();
    bag->Free();
}

TEST_F(StructureTest, AssignRaisingHalfwayKeepsCountsAndBlockSize)
{
    TkelList* source = rtl::New<TkelList>();
    source->Add(Num(1));
    // A name item in the middle makes the integer-ordered target fail on the second element.
    source->Add(Named("not a number"));
    source->Add(Num(2));
    TkelOrderedSet* target = Filled<TkelOrderedSet>({7});
    // Assign empties the target first, so 7 is gone, and stops at the name item, keeping the 1
    // already copied.
    EXPECT_THROW(target->Assign(source), rtl::EInvalidCast);
    EXPECT_EQ(target->GetBlockSize(), 1000);
    EXPECT_EQ(Values(target), (Ints{1}));  // what was added before the failure stays, counted once
    EXPECT_EQ(rtl::As<TkelItem>(target->GetElement(0))->RefCount(), 2);
    target->Free();
    source->Free();
}

// ---------------------------------------------------------------- interface-counted elements

TEST_F(StructureTest, InterfaceCountedElements)
{
    TkelOrderedSet* set = rtl::New<TkelOrderedSet>();
    TCountedNumber* one = rtl::New<TCountedNumber>(1);
    EXPECT_TRUE(set->Add(one));  // count 0 -> held by the set
    EXPECT_EQ(one->RefCount(), 1);
    TCountedNumber* two = rtl::New<TCountedNumber>(2);
    set->Add(two);

    // The element itself as the argument of its own removal: the call's
    // bracket keeps it alive until the call is over, then it goes.
    EXPECT_TRUE(set->Remove(one));
    // Only two is left alive.
    EXPECT_EQ(gAlive, 1);

    TCountedNumber* probe = rtl::New<TCountedNumber>(2);
    probe->_ItemAddRef();  // held by the caller, as callers must
    EXPECT_TRUE(set->IsElement(probe));
    EXPECT_EQ(probe->RefCount(), 1);
    // Dropping the caller's reference takes the count to 0 and destroys the probe.
    probe->_ItemRelease();

    TkelStack* stack = rtl::New<TkelStack>();
    stack->Push(rtl::New<TCountedNumber>(3));
    TObject* popped = stack->Pop();
    EXPECT_EQ(rtl::As<TCountedNumber>(popped)->RefCount(), 1);
    // The release returns the new count, 0, and destroys the popped number.
    EXPECT_EQ(rtl::As<TCountedNumber>(popped)->_ItemRelease(), 0);
    stack->Free();
    set->Free();
}

TEST_F(StructureTest, NaNElementsKeepTheSetUsable)
{
    // A NaN compares greater from both sides: it is placed where the search
    // ends, is never found again, and the other elements stay reachable.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TkelOrderedSet* set = rtl::New<TkelOrderedSet>();
    for (double v : {1.0, 3.0})
        set->Add(rtl::New<TkelDoubleItem>(v));
    auto* notANumber = rtl::New<TkelDoubleItem>(nan);
    EXPECT_TRUE(set->Add(notANumber));
    // The NaN ends up at index 0, in front of 1 and 3.
    EXPECT_EQ(set->GetElement(0), notANumber);
    EXPECT_FALSE(set->IsElement(notANumber));
    EXPECT_FALSE(set->Remove(notANumber));
    auto* three = rtl::New<TkelDoubleItem>(3.0);
    EXPECT_TRUE(set->IsElement(three));
    three->Free();
    // Three elements kept: the NaN was never removed.
    EXPECT_EQ(set->GetSize(), 3);
    set->Free();
}

namespace {

// An item whose destruction is refused until it is told otherwise.
class TStubborn : public TNamed {
    RTL_DECLARE_CLASS(TStubborn)
public:
    using TNamed::TNamed;
    // While true, every destruction attempt throws after the base's BeforeDestruction has run.
    bool refuse = true;
    void BeforeDestruction() override
    {
        TNamed::BeforeDestruction();
        if (refuse)
            throw rtl::Exception("not now");
    }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TStubborn, TNamed)

TEST_F(StructureTest, RemoveAllReleasesEveryElementEvenWhenOneRaises)
{
    TkelList* list = rtl::New<TkelList>();
    list->Add(Named("a"));
    auto* stubborn = rtl::New<TStubborn>("b");
    list->Add(stubborn);
    list->Add(Named("c"));
    // Releasing continues past b's exception, so c is released too, and the call then raises.
    EXPECT_THROW(list->RemoveAll(), rtl::Exception);
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_EQ(gAlive, 1);  // a and c went; b refused and is no longer referenced
    EXPECT_EQ(stubborn->RefCount(), 0);
    // Destruction is allowed now, so this Free completes and gAlive returns to 0.
    stubborn->refuse = false;
    stubborn->Free();
    list->Free();
}
