/*
 * Tests the tree of named nodes, where TkelTreeSet is a root node that holds one reference on
 * itself. Each TkelTreeItem has a non-empty name without dots, an optional carried object, a
 * parent, a tree pointer and a name-ordered set of children. The fixture builds Root {a {c, d},
 * b}, where every node except d carries a TNamed counted in gAlive. TearDown frees the root and
 * expects gAlive to be zero, so each test must release the objects and nodes it adds beyond the
 * tree. A location starts with the root's name and a path leaves it out. The tests cover lifetime,
 * addressing, adding and removing, leaves without a children set, walking, searching, copying,
 * SetObject and bare nodes filled field by field.
 */
#include "ClassBuilder.h"
#include "TestItems.h"
#include "kelSets.h"
#include "kelTreeSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using rtl::TObject;
using namespace testitems;

namespace {

using Strings = std::vector<std::string>;

// Root {a {c, d}, b}; every node but d carries an item named after it.
class TreeTest : public ::testing::Test {
protected:
    // b is added before a, yet the children are kept in name order, so walks list a first. The
    // fixture leaves four carried objects alive (Root, b, a, c); d carries nullptr.
    void SetUp() override
    {
        gAlive = 0;
        root = rtl::New<TkelTreeSet>("Root", Carried("Root"));
        ASSERT_TRUE(root->Add("b", Carried("b")));
        ASSERT_TRUE(root->Add("a", Carried("a")));
        ASSERT_TRUE(root->AddByPath("a", "d", nullptr));
        ASSERT_TRUE(root->AddByPath("a", "c", Carried("c")));
    }
    void TearDown() override
    {
        // Through the TkelTreeSet type this takes the item Free, which releases the self-reference
        // and with it the whole tree.
        rtl::Free(root);
        EXPECT_EQ(gAlive, 0) << "items leaked or were destroyed early";
    }

    // Carried objects are named "o_" plus the node name, which is what NameOf reports in the
    // expectations.
    static TNamed* Carried(const std::string& node) { return rtl::New<TNamed>("o_" + node); }

    // Looks a node up by location from the root; the answer is nullptr when no node is there.
    TkelTreeItem* Node(const std::string& location) { return root->GetItemByLocation(location); }

    TkelTreeSet* root = nullptr;
};

std::string NameOf(TObject* obj)
{
    // A null object reads as "nil"; any other object must have the name-ordered interface, since
    // the cast throws otherwise.
    return obj ? TObjectToIkelNameOrderedItem(obj)->GetName() : "nil";
}

// Reads every element, then frees the iterator, so each call needs a new iterator.
Strings Drain(TkelIterator* it)
{
    Strings names;
    while (it->HasNext())
        names.push_back(NameOf(it->Next()));
    it->Free();
    return names;
}

}  // namespace

// ---------------------------------------------------------------- construction and lifetime

TEST_F(TreeTest, NewTreeSetHoldsOneReferenceOnItself)
{
    // The count of 1 is the tree's reference on itself. Freeing through TObject therefore throws,
    // and the tree stays whole at 5 nodes.
    EXPECT_EQ(root->RefCount(), 1);
    EXPECT_EQ(root->GetRoot(), root);
    EXPECT_EQ(root->GetTree(), root);
    EXPECT_THROW(static_cast<TObject*>(root)->Free(), ERefCountException);
    EXPECT_EQ(root->GetSize(), 5);  // untouched
}

namespace treetest {

int gSelfReferences = 0;

// Counts the calls made through the _ItemAddRef override, to show that the constructor takes its
// self-reference virtually.
class TCountingTreeSet : public TkelTreeSet {
    RTL_DECLARE_CLASS(TCountingTreeSet)
public:
    using TkelTreeSet::TkelTreeSet;
    int32_t _ItemAddRef() override
    {
        ++gSelfReferences;
        return TkelTreeSet::_ItemAddRef();
    }
};

}  // namespace treetest

using namespace treetest;

RTL_IMPLEMENT_CLASS(TCountingTreeSet, TkelTreeSet)

TEST_F(TreeTest, CreationTakesTheSelfReferenceThroughTheOverride)
{
    gSelfReferences = 0;
    TCountingTreeSet* set = rtl::New<TCountingTreeSet>("T");
    EXPECT_EQ(gSelfReferences, 1);
    EXPECT_EQ(set->RefCount(), 1);
    // Free at count 1 releases the self-reference and destroys the set.
    set->Free();
}

TEST_F(TreeTest, FreeingTheTreeReleasesCarriedObjects)
{
    TNamed* shared = Carried("shared");
    shared->_ItemAddRef();  // the test's own reference
    ASSERT_TRUE(root->AddByLocation("Root.b", "s", shared));
    // The test's reference plus the new node's reference make 2.
    EXPECT_EQ(shared->RefCount(), 2);
    TkelTreeItem* a = Node("Root.a");
    a->_ItemAddRef();  // a subtree kept beyond its tree survives with its objects
    // Frees the whole tree and sets root to nullptr, which TearDown then passes to rtl::Free.
    rtl::FreeAndNil(root);
    EXPECT_EQ(shared->RefCount(), 1);
    // The kept subtree still holds a, c and d, and c still carries o_c.
    EXPECT_EQ(a->GetSize(), 3);
    EXPECT_EQ(NameOf(a->GetByPath("c")), "o_c");
    // Releasing the test's reference on a destroys the subtree, together with o_a and o_c.
    a->Free();
    shared->Free();
}

TEST_F(TreeTest, InvalidNamesAreRefused)
{
    // Each name is refused: the empty one and every one that contains a dot. Add, the TkelTreeItem
    // constructor and the TkelTreeSet constructor all throw EInvalidTreeItem.
    for (const char* bad : {"", "x.y", ".", "x."}) {
        TNamed* obj = Carried("bad");
        EXPECT_THROW(root->Add(bad, obj), EInvalidTreeItem) << bad;
        EXPECT_THROW(rtl::New<TkelTreeItem>(bad), EInvalidTreeItem) << bad;
        try {
            rtl::New<TkelTreeSet>(bad, obj);
            ADD_FAILURE() << "no exception for '" << bad << "'";
        } catch (const EInvalidTreeItem& e) {
            EXPECT_STREQ(e.what(), "Invalid item name");
        }
        EXPECT_EQ(obj->RefCount(), 0);  // no node kept a reference
        // The count is 0, so Free destroys the object.
        obj->Free();
    }
    EXPECT_EQ(root->GetSize(), 5);
}

// ---------------------------------------------------------------- measures and addressing

TEST_F(TreeTest, LocationsPathsAndMeasures)
{
    struct Case {
        const char* location;
        const char* path;
        int32_t size;
        int32_t depth;
        int32_t level;
    };
    // Size counts the node and all nodes below it. Depth counts the levels from the node down, so
    // a leaf has depth 1. Level is the distance from the root. For example Root has size 5 and
    // depth 3 (Root, a, c).
    const Case cases[] = {
        {"Root", "", 5, 3, 0},
        {"Root.a", "a", 3, 2, 1},
        {"Root.a.c", "a.c", 1, 1, 2},
        {"Root.a.d", "a.d", 1, 1, 2},
        {"Root.b", "b", 1, 1, 1},
    };
    for (const Case& c : cases) {
        TkelTreeItem* node = Node(c.location);
        ASSERT_NE(node, nullptr) << c.location;
        EXPECT_EQ(node->GetLocation(), c.location);
        EXPECT_EQ(node->GetPath(), c.path);
        EXPECT_EQ(node->GetSize(), c.size) << c.location;
        EXPECT_EQ(node->GetDepth(), c.depth) << c.location;
        EXPECT_EQ(node->GetLevel(), c.level) << c.location;
        EXPECT_EQ(node->GetTree(), root) << c.location;
        // The root's path is empty, so only the other nodes are looked up by path.
        if (*c.path) {
            EXPECT_EQ(root->GetItemByPath(c.path), node);
        }
    }
    // Children come by name order, and an index outside 0 to count minus 1, on either side,
    // answers nullptr.
    EXPECT_EQ(Node("Root.a")->GetChild(0)->GetName(), "c");
    EXPECT_EQ(Node("Root.a")->GetChild(1)->GetName(), "d");
    EXPECT_EQ(Node("Root.a")->GetChild(2), nullptr);
    EXPECT_EQ(Node("Root.a")->GetChild(-1), nullptr);
    EXPECT_EQ(root->GetNumChildren(), 2);
    EXPECT_EQ(Drain(root->ChildIterator()), (Strings{"a", "b"}));
}

TEST_F(TreeTest, LookupsByPathAndLocation)
{
    struct Case {
        std::function<TObject*()> lookup;
        const char* expected;
    };
    // Lookups answer the carried object, or nil when a node is missing or carries nothing. A
    // location must begin with the name of the node it is asked from. Element finds a name
    // anywhere below the node: c is found although it is not a child of the root.
    const Case cases[] = {
        {[&] { return root->GetByPath("a.c"); }, "o_c"},
        {[&] { return root->GetByPath("a.d"); }, "nil"},  // exists, carries nothing
        {[&] { return root->GetByPath("a.x"); }, "nil"},
        {[&] { return root->GetByPath("x.c"); }, "nil"},
        {[&] { return root->GetByPath(""); }, "nil"},
        {[&] { return root->GetByPath("Root.a"); }, "nil"},  // a path leaves the own name out
        {[&] { return root->GetByLocation("Root"); }, "o_Root"},
        {[&] { return root->GetByLocation("Root.a"); }, "o_a"},
        {[&] { return root->GetByLocation("a"); }, "nil"},
        {[&] { return root->GetByLocation("root.a"); }, "nil"},  // names are case-sensitive
        {[&] { return Node("Root.a")->GetByLocation("a.c"); }, "o_c"},
        {[&] { return root->Element("c"); }, "o_c"},
        {[&] { return root->Element("d"); }, "nil"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(NameOf(cases[i].lookup()), cases[i].expected) << "case " << i;
    // IsElement is true only for a node that exists and also carries an object.
    EXPECT_TRUE(root->IsElement("c"));
    EXPECT_FALSE(root->IsElement("d"));  // exists but carries no object
    EXPECT_FALSE(root->IsElement("zz"));
}

TEST_F(TreeTest, AddingByPathAndLocation)
{
    // Four nodes are added: e and f under a, g under the root, and h under c. With the fixture's
    // five, that makes the 9 checked at the end.
    EXPECT_TRUE(root->AddByPath("a", "e", nullptr));
    EXPECT_TRUE(root->AddByLocation("Root.a", "f", nullptr));
    EXPECT_TRUE(root->AddByLocation("Root", "g", nullptr));
    EXPECT_TRUE(root->AddByPath("a.c", "h", nullptr));
    EXPECT_EQ(Drain(Node("Root.a")->ChildIterator()), (Strings{"c", "d", "e", "f"}));
    EXPECT_EQ(Node("Root.a.c.h")->GetTree(), root);
    EXPECT_EQ(Node("Root.g")->GetParent(), root);

    struct Refused {
        std::function<bool(TObject*)> add;
        const char* what;
    };
    const Refused refused[] = {
        {[&](TObject* o) { return root->AddByLocation("a", "x", o); }, "location not starting with the root"},
        {[&](TObject* o) { return root->AddByLocation("Root.", "x", o); }, "empty path after the root"},
        {[&](TObject* o) { return root->AddByPath("", "x", o); }, "empty path"},
        {[&](TObject* o) { return root->AddByPath("q", "x", o); }, "missing parent"},
        {[&](TObject* o) { return root->AddByPath("a", "c", o); }, "existing name"},
        {[&](TObject* o) { return root->Add("a", o); }, "existing name at the top"},
        {[&](TObject* o) { return root->AddByLocation("Root.a", "d", o); }, "existing name by location"},
    };
    for (const Refused& r : refused) {
        // The node made for the call is freed, and its reference on the object
        // with it: an object nobody else holds goes too, one that is held stays.
        int32_t alive = gAlive;
        // An unheld object is destroyed along with the refused node, so gAlive is back where it
        // was.
        EXPECT_FALSE(r.add(Carried("x"))) << r.what;
        EXPECT_EQ(gAlive, alive) << r.what;
        TNamed* held = Carried("held");
        held->_ItemAddRef();
        EXPECT_FALSE(r.add(held)) << r.what;
        // The refused node's reference is gone; only the test's own reference is left.
        EXPECT_EQ(held->RefCount(), 1) << r.what;
        held->Free();
    }
    EXPECT_EQ(root->GetSize(), 9);
}

TEST_F(TreeTest, RefusedNodeKeepsNoPointersIntoTheTree)
{
    TkelTreeItem* twin = rtl::New<TkelTreeItem>("a");
    // Refused because root already has a child named a; the refused node is left with no parent
    // and no tree.
    EXPECT_FALSE(root->AddItem(twin));
    EXPECT_EQ(twin->GetParent(), nullptr);
    EXPECT_EQ(twin->GetTree(), nullptr);
    // Each of these fails: the root already has a child named a, the location does not start with
    // the root, and the path has no parent a.nowhere.
    EXPECT_FALSE(root->AddItemByLocation("Root", twin));
    EXPECT_FALSE(root->AddItemByLocation("Elsewhere.x", twin));
    EXPECT_FALSE(root->AddItemByPath("a.nowhere", twin));
    EXPECT_EQ(twin->GetParent(), nullptr);
    EXPECT_EQ(twin->GetTree(), nullptr);
    EXPECT_EQ(twin->GetLocation(), "a");
    // No refusal took a reference, and the node's location is still just its own name.
    EXPECT_EQ(twin->RefCount(), 0);

    // b has no child named a, so the same node is taken there. Its location is now built from its
    // new parents, and the tree frees it in TearDown.
    EXPECT_TRUE(root->AddItemByLocation("Root.b", twin));  // the same node fits elsewhere
    EXPECT_EQ(twin->GetParent(), Node("Root.b"));
    EXPECT_EQ(twin->GetTree(), root);
    EXPECT_EQ(twin->GetLocation(), "Root.b.a");
}

TEST_F(TreeTest, Removing)
{
    struct Case {
        std::function<bool()> remove;
        bool expected;
        int32_t sizeAfter;
    };
    // The cases run in order on the same tree, so each size follows from the one before. Removing
    // c leaves 4, removing a takes a and d to leave 2, and removing b leaves only the root.
    const Case cases[] = {
        {[&] { return root->RemoveByLocation("Root"); }, false, 5},   // a node never removes itself
        {[&] { return root->RemoveByLocation("a.c"); }, false, 5},    // not starting with the root
        {[&] { return root->RemoveByPath("a.x"); }, false, 5},
        {[&] { return root->RemoveByPath("x.c"); }, false, 5},
        {[&] { return root->Remove("c"); }, false, 5},                // not a child of the root
        {[&] { return root->RemoveByPath("a.c"); }, true, 4},
        {[&] { return root->RemoveByLocation("Root.a"); }, true, 2},  // with its subtree
        {[&] { return root->Remove("b"); }, true, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].remove(), cases[i].expected) << "case " << i;
        EXPECT_EQ(root->GetSize(), cases[i].sizeAfter) << "case " << i;
    }
    // The removed nodes held the only references on o_c, o_a and o_b, so those objects are
    // destroyed as their nodes go.
    EXPECT_EQ(gAlive, 1);  // only the root's object is left
}

TEST_F(TreeTest, RemoveAllEmptiesTheSubtree)
{
    TkelTreeItem* a = Node("Root.a");
    // Held by the test, a outlives the clearing of the root, but its child c and c's object do
    // not.
    a->_ItemAddRef();
    root->RemoveAll();
    EXPECT_EQ(root->GetSize(), 1);
    EXPECT_EQ(a->GetNumChildren(), 0);  // emptied before it was let go
    EXPECT_EQ(gAlive, 2);               // the objects of Root and a
    // The last reference on a goes, and o_a with it.
    a->Free();
}

// A leaf keeps no children set until it gets a child; every read of a leaf,
// of a node emptied again and of a bare node answers as for an empty set.
TEST_F(TreeTest, LeavesAnswerEveryReadWithoutAChildrenSet)
{
    ASSERT_TRUE(root->RemoveByPath("a.d"));
    ASSERT_TRUE(root->RemoveByPath("a.c"));  // a had children and has none now
    TkelTreeItem* bare = rtl::As<TkelTreeItem>(TkelTreeItem::StaticClass().CreateBare());
    bare->SetName("bare");
    // The bare node starts at count 0; the reference taken here is released by the Free at the
    // end.
    bare->_ItemAddRef();
    for (TkelTreeItem* leaf : {Node("Root.b"), Node("Root.a"), bare}) {
        const std::string name = leaf->GetName();
        EXPECT_EQ(leaf->GetNumChildren(), 0) << name;
        EXPECT_EQ(leaf->GetChild(0), nullptr) << name;
        EXPECT_EQ(leaf->GetItemByPath("x"), nullptr) << name;
        EXPECT_EQ(leaf->GetItemByPath("x.y"), nullptr) << name;
        EXPECT_EQ(leaf->GetByPath("x"), nullptr) << name;
        EXPECT_FALSE(leaf->Remove("x")) << name;
        EXPECT_FALSE(leaf->RemoveByPath("x.y")) << name;
        EXPECT_FALSE(leaf->AddByPath("x", "y", nullptr)) << name;
        leaf->RemoveAll();
        // RemoveAll on a leaf changes nothing; size and depth both count the node alone as 1.
        EXPECT_EQ(leaf->GetSize(), 1) << name;
        EXPECT_EQ(leaf->GetDepth(), 1) << name;
        EXPECT_EQ(leaf->FindItem("x", tsBreadthFirst), nullptr) << name;
        // A search always checks the node itself, so a leaf finds its own name.
        EXPECT_EQ(leaf->FindItem(name, tsDepthFirst), leaf) << name;
        EXPECT_EQ(Drain(leaf->ChildIterator()), Strings{}) << name;
        EXPECT_EQ(Drain(leaf->ItemIterator(tiBreadthFirst)), Strings{name}) << name;
        TkelTreeSet* copy = leaf->CloneAsTreeSet();
        EXPECT_EQ(copy->GetSize(), 1) << name;
        // Insert answers true and adds nothing, because the leaf has no children to copy.
        EXPECT_TRUE(copy->Insert(leaf, false, false)) << name;  // no children to copy
        EXPECT_EQ(copy->GetSize(), 1) << name;
        copy->Free();
    }
    // Asked for, a leaf's set is empty, stays the same set and takes the first child.
    TkelTreeItem* b = Node("Root.b");
    // The set is made when it is first asked for. The same set is answered afterwards, and Add
    // puts the first child into it.
    TkelNameOrderedSet* children = b->GetChildren();
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->GetSize(), 0);
    EXPECT_EQ(b->GetChildren(), children);
    ASSERT_TRUE(b->Add("e", Carried("e")));
    EXPECT_EQ(b->GetChildren(), children);
    EXPECT_EQ(children->GetSize(), 1);
    EXPECT_EQ(NameOf(b->GetByPath("e")), "o_e");
    // The bare node's first child makes its set.
    ASSERT_TRUE(bare->Add("f", nullptr));
    EXPECT_EQ(bare->GetNumChildren(), 1);
    EXPECT_EQ(bare->GetItemByPath("f")->GetParent(), bare);
    // Releasing the test's reference destroys the bare node and its child f.
    bare->Free();
}

// ---------------------------------------------------------------- walking

TEST_F(TreeTest, IterationOrders)
{
    struct Case {
        const char* what;
        std::function<TkelIterator*()> make;
        Strings expected;
    };
    // Depth-first is pre-order with children in name order, and breadth-first goes level by level.
    // The reverse iterators give each of these lists back to front. The object iterators give the
    // carried objects, with nil for d.
    const Case cases[] = {
        {"items depth-first", [&] { return root->ItemIterator(tiDepthFirst); }, {"Root", "a", "c", "d", "b"}},
        {"items breadth-first", [&] { return root->ItemIterator(tiBreadthFirst); }, {"Root", "a", "b", "c", "d"}},
        {"reverse items depth-first", [&] { return root->ReverseItemIterator(tiDepthFirst); },
         {"b", "d", "c", "a", "Root"}},
        {"reverse items breadth-first", [&] { return root->ReverseItemIterator(tiBreadthFirst); },
         {"d", "c", "b", "a", "Root"}},
        {"objects depth-first", [&] { return root->Iterator(tiDepthFirst); },
         {"o_Root", "o_a", "o_c", "nil", "o_b"}},
        {"reverse objects breadth-first", [&] { return root->ReverseIterator(tiBreadthFirst); },
         {"nil", "o_c", "o_b", "o_a", "o_Root"}},
        {"subtree depth-first", [&] { return Node("Root.a")->ItemIterator(tiDepthFirst); }, {"a", "c", "d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drain(c.make()), c.expected) << c.what;

    // NextItem and Next move the same cursor: NextItem answers the node, Next answers the node's
    // object.
    TkelTreeIterator* it = root->Iterator(tiBreadthFirst);
    EXPECT_EQ(it->NextItem(), root);
    EXPECT_EQ(NameOf(it->Next()), "o_a");
    EXPECT_EQ(it->NextItem()->GetName(), "b");
    it->Next();
    it->Next();
    // The earlier calls used all five nodes: Root, a, b, c, d. A sixth call throws EListError.
    EXPECT_THROW(it->Next(), rtl::EListError);
    it->Free();
}

TEST_F(TreeTest, SearchOrders)
{
    // Root {a {c, d, x {y}}, b {x}, y}: several nodes share a name, so the
    // search order decides which one is found.
    ASSERT_TRUE(root->AddByPath("a", "x", nullptr));
    ASSERT_TRUE(root->AddByPath("a.x", "y", nullptr));
    ASSERT_TRUE(root->AddByPath("b", "x", nullptr));
    // The tree is now Root {a {c, d, x {y}}, b {x}, y}.
    ASSERT_TRUE(root->Add("y", nullptr));
    struct Case {
        const char* name;
        TkelTreeSearchType type;
        const char* location;
    };
    const Case cases[] = {
        {"x", tsDepthFirst, "Root.a.x"},           {"x", tsBreadthFirst, "Root.a.x"},
        {"x", tsIteratedDepthFirst, "Root.b.x"},   // children in reverse name order
        {"y", tsDepthFirst, "Root.a.x.y"},         // pre-order reaches the deep one first
        {"y", tsBreadthFirst, "Root.y"},           // level by level
        {"y", tsIteratedDepthFirst, "Root.y"},
        {"d", tsIteratedDepthFirst, "Root.a.d"},   // Root, y, b, x, a, x, y, d
        {"Root", tsBreadthFirst, "Root"},          // the node itself first
    };
    for (const Case& c : cases) {
        TkelTreeItem* found = root->FindItem(c.name, c.type);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->GetLocation(), c.location) << c.name << " with search type " << int(c.type);
    }
    // Find answers the carried object, so d, a node that carries nothing, gives nullptr although
    // it exists.
    EXPECT_EQ(root->FindItem("zz", tsBreadthFirst), nullptr);
    EXPECT_EQ(NameOf(root->Find("c", tsIteratedDepthFirst)), "o_c");
    EXPECT_EQ(root->Find("d", tsDepthFirst), nullptr);
}

TEST_F(TreeTest, WalkingANodeNobodyHoldsKeepsIt)
{
    // An unheld node at count 0 survives being walked and searched; Free at count 0 then destroys
    // it and o_loose.
    TkelTreeItem* loose = rtl::New<TkelTreeItem>("loose", Carried("loose"));
    ASSERT_TRUE(loose->Add("k", nullptr));
    EXPECT_EQ(Drain(loose->ItemIterator(tiDepthFirst)), (Strings{"loose", "k"}));
    EXPECT_EQ(loose->FindItem("k", tsBreadthFirst)->GetParent(), loose);
    EXPECT_EQ(loose->RefCount(), 0);
    loose->Free();
}

// ---------------------------------------------------------------- copying

TEST_F(TreeTest, InsertWithPartialDuplicates)
{
    // The source tree shares b with the root and adds e with a child f. With the second flag true,
    // Insert places the source node itself under the target; with it false, only its children are
    // copied. With the third flag true, a duplicate is refused and Insert answers false; with it
    // false, Insert throws EDuplicateTreeItem.
    TkelTreeSet* other = rtl::New<TkelTreeSet>("Other");
    ASSERT_TRUE(other->Add("b", Carried("b2")));  // exists in root
    ASSERT_TRUE(other->Add("e", Carried("e")));   // new
    ASSERT_TRUE(other->AddByPath("e", "f", nullptr));

    EXPECT_FALSE(root->Insert(other, false, true));
    EXPECT_EQ(NameOf(root->GetByPath("e")), "o_e");
    EXPECT_EQ(root->GetItemByPath("e.f")->GetTree(), root);
    EXPECT_EQ(NameOf(root->GetByPath("b")), "o_b");  // the old b stays
    EXPECT_EQ(gAlive, 6);  // the refused copy of b was freed: o_b2 is held by other only

    // e is removed so the next insert copies e again, while b is still a duplicate.
    root->Remove("e");
    try {
        root->Insert(other, false, false);
        ADD_FAILURE() << "no exception";
    } catch (const EDuplicateTreeItem& e) {
        EXPECT_STREQ(e.what(), "Duplicate elements found during tree insertion");
    }
    EXPECT_NE(root->GetItemByPath("e.f"), nullptr);  // the non-duplicates stay inserted

    EXPECT_TRUE(root->InsertByPath("a.c", other, true, false));  // the whole of other under c
    // The levels are Root 0, a 1, c 2, Other 3, e 4, f 5.
    EXPECT_EQ(root->GetItemByLocation("Root.a.c.Other.e.f")->GetLevel(), 5);
    // b has no children yet, so neither b nor e is a duplicate under it.
    EXPECT_TRUE(root->InsertByLocation("Root.b", other, false, false));
    EXPECT_FALSE(root->InsertByLocation("Nowhere", other, false, false));
    EXPECT_FALSE(root->InsertByPath("nowhere", other, false, false));
    EXPECT_EQ(other->GetSize(), 4);  // the source is not touched
    other->Free();
}

TEST_F(TreeTest, ClonesAreIndependent)
{
    TObject* objectOfC = root->GetByPath("a.c");
    // The copy has the same shape and its own self-reference. Each of its nodes points to the copy
    // as its tree.
    TkelTreeSet* copy = root->Clone();
    EXPECT_EQ(copy->RefCount(), 1);
    EXPECT_EQ(Drain(copy->ItemIterator(tiDepthFirst)), (Strings{"Root", "a", "c", "d", "b"}));
    EXPECT_EQ(copy->GetByPath("a.c"), objectOfC);  // objects are shared, with one more reference
    EXPECT_EQ(rtl::As<TkelItem>(objectOfC)->RefCount(), 2);
    EXPECT_EQ(copy->GetItemByPath("a.c")->GetTree(), copy);

    // The copied subtree becomes a root, so its children's tree and parent are both the new set.
    TkelTreeSet* subtree = Node("Root.a")->CloneAsTreeSet();
    EXPECT_EQ(subtree->GetName(), "a");
    EXPECT_EQ(subtree->GetItemByPath("c")->GetTree(), subtree);
    EXPECT_EQ(subtree->GetItemByPath("c")->GetParent(), subtree);

    // The cloned node has count 0 and no parent, but its tree pointer and its children's tree
    // pointers are the given tree.
    TkelTreeItem* node = Node("Root.a")->Clone(copy);
    EXPECT_EQ(node->RefCount(), 0);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetTree(), copy);
    EXPECT_EQ(node->GetItemByPath("d")->GetTree(), copy);

    copy->RemoveByPath("a.c");
    EXPECT_EQ(root->GetByPath("a.c"), objectOfC);
    // The count traces 1, then 2 for copy, 3 for subtree and 4 for node. Removing c from the copy
    // brings it back to 3.
    EXPECT_EQ(rtl::As<TkelItem>(objectOfC)->RefCount(), 3);  // root, subtree, node
    // Node is at count 0, so Free destroys it. Each free then drops one reference, which leaves
    // the root's.
    rtl::Free(node);
    rtl::Free(subtree);
    rtl::Free(copy);
    EXPECT_EQ(rtl::As<TkelItem>(objectOfC)->RefCount(), 1);
}

TEST_F(TreeTest, SetObjectMovesTheReference)
{
    TkelTreeItem* d = Node("Root.a.d");
    TNamed* first = Carried("first");
    // SetObject references the new object and releases the old one. Setting the same object again
    // keeps the count at 1.
    d->SetObject(first);
    EXPECT_EQ(first->RefCount(), 1);
    d->SetObject(first);  // the same object again: still one reference
    EXPECT_EQ(first->RefCount(), 1);
    TNamed* second = Carried("second");
    first->_ItemAddRef();
    d->SetObject(second);
    // Replacing first releases the node's reference on it, leaving the test's; second gets the
    // node's.
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(second->RefCount(), 1);
    first->Free();
    // Clearing the object releases second and destroys it, so the four fixture objects are all
    // that remain.
    d->SetObject(nullptr);
    EXPECT_EQ(gAlive, 4);
}

// ---------------------------------------------------------------- filled by a reader

TEST_F(TreeTest, BareNodesCanBeFilledFieldByField)
{
    // A bare tree set skips the constructor, so it has no self-reference and no root until these
    // steps set them by hand.
    TkelTreeSet* set = rtl::As<TkelTreeSet>(TkelTreeSet::StaticClass().CreateBare());
    EXPECT_EQ(set->RefCount(), 0);
    EXPECT_EQ(set->GetRoot(), nullptr);
    set->_ItemAddRef();  // what a reader does, as the constructor would
    set->SetRoot(set);
    set->SetTree(set);
    set->SetName("Read");
    // SetName still checks the name and refuses a dot.
    EXPECT_THROW(set->SetName("bad.name"), EInvalidTreeItem);

    TkelTreeItem* child = rtl::As<TkelTreeItem>(TkelTreeItem::StaticClass().CreateBare());
    child->SetName("child");
    child->SetObject(Carried("child"));
    TkelNameOrderedSet* children = rtl::As<TkelNameOrderedSet>(TkelNameOrderedSet::StaticClass().CreateBare());
    // The child is linked by hand: it joins the set, its parent and tree are set, and then the set
    // is attached.
    children->Add(child);
    child->SetParent(set);
    child->SetTree(set);
    set->SetChildren(children);  // the bare node had no set yet
    EXPECT_EQ(set->GetItemByLocation("Read.child"), child);
    // Add uses the attached set, so the size is 3: the root, child and more.
    EXPECT_TRUE(set->Add("more", nullptr));
    EXPECT_EQ(set->GetSize(), 3);
    set->SetChildren(nullptr);  // no set again: reads as empty
    EXPECT_EQ(set->GetNumChildren(), 0);
    EXPECT_EQ(gAlive, 4);  // the child's object went with it; the fixture's remain
    // Free releases the self-reference taken above, which destroys the set.
    set->Free();
}
