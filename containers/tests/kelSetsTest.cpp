// Name lookup of TkelNameOrderedSet: GetByName compares names directly, and must
// answer exactly the element that a binary search with a string item of that
// name finds, whatever kind of name-ordered element the set holds.
#include "ClassBuilder.h"
#include "TestItems.h"
#include "StringList.h"
#include "kelSetLibrary.h"
#include "kelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using rtl::TObject;
using namespace testitems;

namespace {

// Name-ordered, its name also readable without a copy; counts how the name is read.
class TViewNamed : public TkelNameOrderedItem, public virtual IkelNameView {
    RTL_DECLARE_CLASS(TViewNamed)
public:
    explicit TViewNamed(std::string name) : FName(std::move(name)) {}

    std::string GetName() final
    {
        ++nameCopies;
        return FName;
    }
    std::string_view NameView() final
    {
        ++nameViews;
        return FName;
    }

    std::string FName;
    static inline int nameCopies = 0;
    static inline int nameViews = 0;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TViewNamed, TkelNameOrderedItem)

namespace {

class NameLookupTest : public ::testing::Test {
protected:
    void SetUp() override { gAlive = 0; }
    void TearDown() override { EXPECT_EQ(gAlive, 0) << "items leaked or were destroyed early"; }
};

// What GetByName answered before it compared names itself: the Element of
// BinarySearch with a string item as probe, each element comparing itself to it.
TObject* FoundByProbe(TkelNameOrderedSet* set, const std::string& name)
{
    auto* probe = rtl::New<TkelStringItem>(name);
    TObject* element = nullptr;
    try {
        TSearchResult* result = set->BinarySearch(probe);
        element = result->Element;
        result->Free();
    } catch (...) {
        probe->Free();
        throw;
    }
    probe->Free();
    return element;
}

// The element kinds that can hold a name, taken in turn.
TObject* MakeNamed(const std::string& name, size_t kind)
{
    switch (kind % 4) {
    case 0: return rtl::New<TNamed>(name);
    case 1: return rtl::New<TkelStringItem>(name);
    case 2: return rtl::New<TkelInterfacedStringItem>(name);
    default: return rtl::New<TViewNamed>(name);
    }
}

std::string Show(const std::string& name)
{
    std::string shown;
    for (unsigned char c : name)
        shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
    return "'" + shown + "'";
}

// In byte order: upper case before lower case, a proper prefix before the longer
// name, bytes from 0x80 on after ASCII.
const std::vector<std::string> kSortedNames = {
    "", "A", "B", "Z", "a", "ab", "abc", "b", "z", "\x7F", "\x80", "\xC3\xA9", "\xFF",
};

const std::vector<std::string> kAbsentNames = {
    "AA", "AB", "Ab", "@", "[", "aa", "abb", "abd", "ac", std::string("b\0", 2), "c", "\xC3", "\xC3\xA9!", "\xFE",
    "\xFF\xFF",
};

}  // namespace

TEST_F(NameLookupTest, FindsWhatTheProbeSearchFoundForEverySizeAndKind)
{
    std::vector<std::string> lookups = kSortedNames;
    lookups.insert(lookups.end(), kAbsentNames.begin(), kAbsentNames.end());
    for (size_t size = 0; size <= kSortedNames.size(); ++size) {
        for (size_t firstKind = 0; firstKind < 4; ++firstKind) {
            auto* set = rtl::New<TkelNameOrderedSet>();
            for (size_t i = 0; i < size; ++i)
                ASSERT_TRUE(set->Add(MakeNamed(kSortedNames[i], firstKind + i)));
            for (const std::string& name : lookups) {
                TObject* found = set->GetByName(name);
                EXPECT_EQ(found, FoundByProbe(set, name)) << Show(name) << " in a set of " << size;
                if (found) {
                    EXPECT_EQ(TObjectToIkelNameOrderedItem(found)->GetName(), name);
                }
            }
            set->Free();
        }
    }
}

TEST_F(NameLookupTest, FirstLastPrefixAndCase)
{
    auto* set = rtl::New<TkelNameOrderedSet>();
    for (size_t i = 0; i < kSortedNames.size(); ++i)
        set->Add(MakeNamed(kSortedNames[i], i));
    const int32_t last = set->GetSize() - 1;
    EXPECT_EQ(set->GetByName(""), set->GetElement(0));
    EXPECT_EQ(set->GetByName("\xFF"), set->GetElement(last));
    EXPECT_EQ(set->GetByName("a"), set->GetElement(4));
    EXPECT_EQ(set->GetByName("ab"), set->GetElement(5));
    EXPECT_EQ(set->GetByName("abc"), set->GetElement(6));
    EXPECT_EQ(set->GetByName("B"), set->GetElement(2));
    EXPECT_EQ(set->GetByName("b"), set->GetElement(7));
    EXPECT_EQ(set->GetByName("AB"), nullptr);
    EXPECT_EQ(set->GetByName("\xC3"), nullptr);  // a prefix of an element's name
    set->Free();
}

// Names changed after the elements were added: the set may then hold equal
// names or be out of order, and the search must still land where it did.
TEST_F(NameLookupTest, RenamedElementsAreFoundWhereTheProbeSearchFoundThem)
{
    using Rename = std::function<void(TObject*, const std::string&)>;
    struct Kind {
        std::function<TObject*(const std::string&)> make;
        Rename rename;
    };
    const Kind kinds[] = {
        {[](const std::string& n) { return rtl::New<TkelStringItem>(n); },
         [](TObject* e, const std::string& n) { rtl::As<TkelStringItem>(e)->SetValue(n); }},
        {[](const std::string& n) { return rtl::New<TViewNamed>(n); },
         [](TObject* e, const std::string& n) { rtl::As<TViewNamed>(e)->FName = n; }},
    };
    struct Case {
        std::vector<std::pair<int32_t, std::string>> renames;
        int32_t expected;  // position GetByName("c") answers, -1 for nil
    };
    const Case cases[] = {
        {{{1, "c"}, {3, "c"}}, 3},  // c, c, c at 1 to 3: the last of the run found by bisection
        {{{3, "c"}}, 3},             // c, c at 2 and 3
        {{{0, "c"}}, 0},             // c at 0 and 2: the first element is probed before bisecting
        {{{1, "d"}}, 2},             // out of order around c
        {{{4, "c"}}, 4},             // the last element is probed first
        {{{0, "z"}}, -1},            // the first element greater: the search stops there
        {{{2, "x"}}, -1},            // c gone
    };
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            auto* set = rtl::New<TkelNameOrderedSet>();
            for (const char* name : {"a", "b", "c", "d", "e"})
                set->Add(kind.make(name));
            for (const auto& [position, name] : c.renames)
                kind.rename(set->GetElement(position), name);
            TObject* found = set->GetByName("c");
            EXPECT_EQ(found, c.expected < 0 ? nullptr : set->GetElement(c.expected));
            EXPECT_EQ(found, FoundByProbe(set, "c"));
            set->Free();
        }
    }
}

TEST_F(NameLookupTest, NamesThatHoldThemselvesAreNotCopied)
{
    auto* set = rtl::New<TkelNameOrderedSet>();
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        set->Add(rtl::New<TViewNamed>(name));
    TViewNamed::nameCopies = 0;
    TViewNamed::nameViews = 0;
    EXPECT_NE(set->GetByName("e"), nullptr);
    EXPECT_EQ(set->GetByName("ee"), nullptr);
    EXPECT_EQ(TViewNamed::nameCopies, 0);
    EXPECT_GT(TViewNamed::nameViews, 0);
    set->Free();
}

// An element that is not name-ordered compares itself with a string item, as
// before: an integer item refuses it with the invalid-cast error.
TEST_F(NameLookupTest, ElementsThatAreNotNameOrderedFailAsTheirCompareToDoes)
{
    auto* set = rtl::New<TkelNameOrderedSet>();
    ASSERT_TRUE(set->Add(rtl::New<TNumber>(1)));  // the first element needs no comparison
    EXPECT_THROW(FoundByProbe(set, "m"), rtl::EInvalidCast);
    EXPECT_THROW(set->GetByName("m"), rtl::EInvalidCast);
    set->Free();
}

namespace {

// A set that promises fixed names, so that it answers from its index by name.
class TFixedNameSet : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TFixedNameSet)
public:
    using TkelNameOrderedSet::TkelNameOrderedSet;

protected:
    bool NamesFixed() const override { return true; }
};

std::string Numbered(int i)
{
    return "name " + std::to_string(1000 + i);
}

}  // namespace

RTL_IMPLEMENT_CLASS(TFixedNameSet, TkelNameOrderedSet)

// Enough lookups make the index; every change makes it out of date, and the
// answers stay those of the search throughout, for every kind of element.
TEST_F(NameLookupTest, TheIndexByNameAnswersAsTheSearchBeforeAndAfterChanges)
{
    constexpr int kSize = 300;
    auto* set = rtl::New<TFixedNameSet>();
    for (int i = 0; i < kSize; ++i)
        ASSERT_TRUE(set->Add(MakeNamed(Numbered(i), static_cast<size_t>(i))));
    auto checkAll = [set](const char* when) {
        for (int round = 0; round < 3; ++round)
            for (int i = -5; i < kSize + 5; ++i) {
                TObject* found = set->GetByName(Numbered(i));
                ASSERT_EQ(found, FoundByProbe(set, Numbered(i))) << when << ": " << Numbered(i);
            }
    };
    checkAll("first");
    TObject* removed = set->GetByName(Numbered(7));
    ASSERT_NE(removed, nullptr);
    EXPECT_TRUE(set->Remove(removed));  // the set held its last reference
    EXPECT_EQ(set->GetByName(Numbered(7)), nullptr);
    checkAll("after a removal");
    auto* added = rtl::New<TViewNamed>("name 0999x");
    ASSERT_TRUE(set->Add(added));
    EXPECT_EQ(set->GetByName("name 0999x"), added);
    checkAll("after an addition");
    set->RemoveAll();
    EXPECT_EQ(set->GetByName(Numbered(1)), nullptr);
    set->Free();
}

// An element that is not name-ordered keeps the set on the search, which fails
// as that element's CompareTo does.
TEST_F(NameLookupTest, AnElementThatIsNotNameOrderedKeepsTheSetOffItsIndex)
{
    auto* set = rtl::New<TFixedNameSet>();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(set->Add(rtl::New<TNumber>(i)));
    for (int i = 0; i < 50; ++i)
        EXPECT_THROW(set->GetByName("m"), rtl::EInvalidCast);
    set->Free();
}

// The container library's timing log exists while the library is initialised.
TEST(SetsTimingLogTest, ExistsFromInitialisationWithTheShapeOfATimingLog)
{
    TSetLog* log = SetsTimingLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->ClassName(), "TSetLog");
    ASSERT_NE(log->Lines(), nullptr);
    EXPECT_EQ(log->Lines()->Count(), 0);
    EXPECT_EQ(log->Counter(), 1);
    EXPECT_GT(log->Frequency(), 0);
}

namespace {

// Name-ordered; records the order in which the items are destroyed.
class TReleaseRecorded : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TReleaseRecorded)
public:
    explicit TReleaseRecorded(std::string name) : FName(std::move(name)) {}
    ~TReleaseRecorded() override { released.push_back(FName); }
    std::string GetName() override { return FName; }

    std::string FName;
    static inline std::vector<std::string> released;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TReleaseRecorded, TkelNameOrderedItem)

// A large set that gets its names out of order (as a tree node gets children
// named "E1", "E10", "E100"...) answers at every step as sorted insertion
// would: it refuses every duplicate, finds every name, holds its elements in
// name order, and lets go of them in that order.
TEST_F(NameLookupTest, OutOfOrderInsertionIntoALargeSetAnswersAsSortedInsertion)
{
    const int count = 6000;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("E" + std::to_string((i * 7919) % count));  // every number once, out of order
    std::vector<std::string> expected;
    TReleaseRecorded::released.clear();
    auto* set = rtl::New<TkelNameOrderedSet>();
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(set->Add(rtl::New<TReleaseRecorded>(names[i]))) << names[i];
        expected.insert(std::lower_bound(expected.begin(), expected.end(), names[i]), names[i]);
        if (i % 97 == 0) {
            // A duplicate of an early name and of a recent one, refused.
            for (const std::string& again : {names[i / 2], names[i]}) {
                auto* duplicate = rtl::New<TReleaseRecorded>(again);
                EXPECT_FALSE(set->Add(duplicate)) << again;
                duplicate->Free();
            }
            TReleaseRecorded::released.clear();
            // Lookups between insertions find old and new names and miss absent ones.
            ASSERT_NE(set->GetByName(names[i / 3]), nullptr);
            ASSERT_NE(set->GetByName(names[i]), nullptr);
            EXPECT_EQ(set->GetByName("E" + std::to_string(count + i)), nullptr);
            EXPECT_EQ(set->GetByName("F"), nullptr);
        }
        if (i % 1499 == 1498) {
            // Read by position: the order of sorted insertion.
            ASSERT_EQ(set->GetSize(), static_cast<int32_t>(expected.size()));
            for (int32_t k = 0; k < set->GetSize(); ++k)
                ASSERT_EQ(rtl::As<TReleaseRecorded>(set->GetElement(k))->FName, expected[static_cast<size_t>(k)]);
        }
    }
    // A removal while names are pending takes the right element out.
    auto* probe = rtl::New<TkelStringItem>(names[count - 1]);
    EXPECT_TRUE(set->Remove(probe));
    probe->Free();
    expected.erase(std::find(expected.begin(), expected.end(), names[count - 1]));
    ASSERT_EQ(TReleaseRecorded::released, std::vector<std::string>{names[count - 1]});
    TReleaseRecorded::released.clear();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(set->Add(rtl::New<TReleaseRecorded>("D" + std::to_string(i * 37 % 50))));
    for (int i = 0; i < 50; ++i)
        expected.insert(std::lower_bound(expected.begin(), expected.end(), "D" + std::to_string(i)),
                        "D" + std::to_string(i));
    EXPECT_EQ(set->ToString().substr(0, 9), "D0, D1, D");
    set->Free();
    EXPECT_EQ(TReleaseRecorded::released, expected);
}

// Out-of-order insertion into a large set whose elements read their names in
// two ways (string items through their name view, the recorded items through
// GetName), mixed from one element to the next: the order is the names' and a
// name held by an element of the other kind is still a duplicate.
TEST_F(NameLookupTest, MixedNameReadersInALargeSetKeepTheNamesOrder)
{
    const int count = 3000;
    std::vector<std::string> expected;
    auto* set = rtl::New<TkelNameOrderedSet>();
    for (int i = 0; i < count; ++i) {
        const std::string name = "N" + std::to_string((i * 7919) % count);
        rtl::TObject* item = i % 2 ? static_cast<rtl::TObject*>(rtl::New<TkelStringItem>(name))
                                   : static_cast<rtl::TObject*>(rtl::New<TReleaseRecorded>(name));
        ASSERT_TRUE(set->Add(item)) << name;
        expected.insert(std::lower_bound(expected.begin(), expected.end(), name), name);
        if (i % 101 == 100) {
            // The same name in the element kind it was not added as.
            rtl::TObject* twin = i % 2 ? static_cast<rtl::TObject*>(rtl::New<TReleaseRecorded>(name))
                                       : static_cast<rtl::TObject*>(rtl::New<TkelStringItem>(name));
            EXPECT_FALSE(set->Add(twin)) << name;
            twin->Free();
        }
    }
    ASSERT_EQ(set->GetSize(), count);
    for (int32_t k = 0; k < count; ++k)
        ASSERT_EQ(rtl::Query<IkelNameOrderedItem>(set->GetElement(k))->GetName(), expected[static_cast<size_t>(k)]);
    set->Free();
    TReleaseRecorded::released.clear();
}
