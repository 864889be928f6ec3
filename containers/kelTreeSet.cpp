/*
 * Builds, searches, copies and walks trees of named nodes, each holding its children in a
 * name-ordered set made on the first child. Adding goes through AddItem, which points the node's
 * tree and parent here and lets the children set take it in; the Add variants make a fresh node,
 * and AdoptOrFree frees it when it is not taken. Paths and locations are split at their first dot
 * and followed one child at a time, and FindItem and the iterators share one walk over a deque.
 */
#include "kelTreeSet.h"

#include "ClassBuilder.h"
#include "kelSets.h"

#include <algorithm>
#include <deque>
#include <utility>

RTL_IMPLEMENT_CLASS(EInvalidTreeItem, rtl::Exception)
RTL_IMPLEMENT_CLASS(EDuplicateTreeItem, rtl::Exception)
RTL_IMPLEMENT_CLASS(TkelTreeItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelTreeSet, TkelTreeItem)
RTL_IMPLEMENT_CLASS(TkelTreeIterator, TkelIterator)
RTL_IMPLEMENT_CLASS(TkelTreeItemIterator, TkelTreeIterator)
RTL_IMPLEMENT_CLASS(TkelReverseTreeIterator, TkelTreeIterator)
RTL_IMPLEMENT_CLASS(TkelReverseTreeItemIterator, TkelReverseTreeIterator)

namespace {

// Names must be non-empty and dot-free because Split treats every dot as a step between names.
void CheckName(const std::string& name)
{
    if (name.empty() || name.find('.') != std::string::npos)
        throw EInvalidTreeItem("Invalid item name");
}

// A dotted name split at its first ".": the head, and the rest when there is one.
struct DottedName {
    std::string head;
    std::string rest;
    bool hasRest;
};

// For "a.b.c" this answers head "a", rest "b.c"; for "a" the head is the whole name and hasRest is
// false.
DottedName Split(const std::string& name)
{
    size_t dot = name.find('.');
    if (dot == std::string::npos)
        return {name, {}, false};
    return {name.substr(0, dot), name.substr(dot + 1), true};
}

// Runs add(node) for a node made for the call; a node that was not taken in
// (refused, or the call raised) is freed.
template <class F>
bool AdoptOrFree(TkelTreeItem* node, F&& add)
{
    // A node from rtl::New starts with no item references, so a count still at zero after the call
    // means nothing took it in; freeing it drops its reference on the carried object.
    bool added;
    try {
        added = add(node);
    } catch (...) {
        if (node->RefCount() == 0)
            node->Free();
        throw;
    }
    if (!added && node->RefCount() == 0)
        node->Free();
    return added;
}

// The walk of iterators and searches: a queue (breadth-first) or a stack, this
// node first; the children of each visited node are pushed in name order or,
// with reverseChildren, in reverse name order. visit answers true to stop.
template <class F>
void Walk(TkelTreeItem* start, bool queue, bool reverseChildren, F&& visit)
{
    // Popping the front walks breadth-first; popping the back is a stack, where children pushed in
    // reverse name order come off first-named first, giving pre-order in name order. Example:
    // children a, b, c are pushed as c, b, a, and a is visited next.
    std::deque<TkelTreeItem*> work{start};
    while (!work.empty()) {
        TkelTreeItem* node;
        if (queue) {
            node = work.front();
            work.pop_front();
        } else {
            node = work.back();
            work.pop_back();
        }
        if (visit(node))
            return;
        int32_t count = node->GetNumChildren();
        for (int32_t i = 0; i < count; ++i)
            work.push_back(node->GetChild(reverseChildren ? count - 1 - i : i));
    }
}

}  // namespace

// ---------------------------------------------------------------- lifetime

TkelTreeItem::TkelTreeItem(const std::string& name, rtl::TObject* obj)
{
    // CheckName runs first, so an invalid name throws before obj gains a reference.
    CheckName(name);
    FName = name;
    FObject = obj;
    TObjectItemAddRef(obj);
}

TkelTreeItem::TkelTreeItem(rtl::BareTag) {}

void TkelTreeItem::BeforeDestruction()
{
    TkelNameOrderedItem::BeforeDestruction();
    // Both fields are cleared before anything is released, and the children set is freed even when
    // releasing the object throws; that exception is then rethrown.
    rtl::TObject* obj = std::exchange(FObject, nullptr);
    TkelNameOrderedSet* children = std::exchange(FChildren, nullptr);
    try {
        TObjectItemRelease(obj);
    } catch (...) {
        rtl::Free(children);
        throw;
    }
    rtl::Free(children);
}

void TkelTreeItem::SetObject(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    // The new object's reference is taken before the old one's is dropped, so setting the object
    // already carried never lets its count fall to zero in between.
    TObjectItemAddRef(obj);
    TObjectItemRelease(std::exchange(FObject, obj));
}

void TkelTreeItem::SetName(const std::string& name)
{
    CheckName(name);
    FName = name;
}

void TkelTreeItem::SetChildren(TkelNameOrderedSet* children)
{
    TkelNameOrderedSet* old = std::exchange(FChildren, children);
    // Passing the set already held keeps it instead of freeing the set just stored.
    if (old != children)
        rtl::Free(old);
}

TkelTreeSet::TkelTreeSet(const std::string& name, rtl::TObject* obj) : TkelTreeItem(name, obj)
{
    FRoot = this;
    SetTree(this);
    // Only marks the self reference as owed; AfterConstruction clears the flag with the exchange
    // and takes it, so a repeated call takes no second one, and the bare-tag constructor owes
    // none.
    FSelfReferencePending = true;
}

void TkelTreeSet::AfterConstruction()
{
    TkelTreeItem::AfterConstruction();
    if (!std::exchange(FSelfReferencePending, false))
        return;
    _ItemAddRef();
}

// ---------------------------------------------------------------- reading

TkelNameOrderedSet* TkelTreeItem::MakeChildren() const
{
    // The set is created lazily even from const readers such as GetChildren and ChildIterator.
    if (!FChildren)
        FChildren = rtl::New<TkelNameOrderedSet>();
    return FChildren;
}

TkelNameOrderedSet* TkelTreeItem::GetChildren() const
{
    return MakeChildren();
}

int32_t TkelTreeItem::GetNumChildren() const
{
    return FChildren ? FChildren->GetSize() : 0;
}

TkelTreeItem* TkelTreeItem::GetChild(int32_t index) const
{
    return FChildren ? rtl::As<TkelTreeItem>(FChildren->GetElement(index)) : nullptr;
}

std::vector<TkelTreeItem*> TkelTreeItem::ChildList() const
{
    // A snapshot of the children, so callers may remove children or recurse while looping without
    // walking a set that changes under them.
    std::vector<TkelTreeItem*> children;
    for (int32_t i = 0; i < GetNumChildren(); ++i)
        children.push_back(GetChild(i));
    return children;
}

TkelTreeItem* TkelTreeItem::ChildNamed(const std::string& name) const
{
    return FChildren ? rtl::As<TkelTreeItem>(FChildren->GetByName(name)) : nullptr;
}

TkelIterator* TkelTreeItem::ChildIterator() const
{
    return MakeChildren()->Iterator();
}

std::string TkelTreeItem::GetLocation() const
{
    // Example: root r, child a, grandchild b gives location "r.a.b" for b; GetPath gives "a.b",
    // leaving the root's name out, and "" for the root itself.
    if (!FParent)
        return FName;
    return FParent->GetLocation() + "." + FName;
}

std::string TkelTreeItem::GetPath() const
{
    if (!FParent)
        return {};
    std::string parentPath = FParent->GetPath();
    if (parentPath.empty())
        return FName;
    return parentPath + "." + FName;
}

int32_t TkelTreeItem::GetSize() const
{
    int32_t size = 1;
    for (TkelTreeItem* child : ChildList())
        size += child->GetSize();
    return size;
}

int32_t TkelTreeItem::GetDepth() const
{
    int32_t deepest = 0;
    for (TkelTreeItem* child : ChildList())
        deepest = std::max(deepest, child->GetDepth());
    return deepest + 1;
}

int32_t TkelTreeItem::GetLevel() const
{
    if (!FParent)
        return 0;
    return FParent->GetLevel() + 1;
}

// ---------------------------------------------------------------- adding

bool TkelTreeItem::AddItem(TkelTreeItem* item)
{
    TObjectRefBracket bracket(item);
    // The node is pointed at this node's tree and at this node as parent before the set's Add
    // runs; an exception puts both back just as a refusal does.
    TkelTreeSet* oldTree = std::exchange(item->FTree, FTree);
    TkelTreeItem* oldParent = std::exchange(item->FParent, this);
    bool added = false;
    try {
        added = MakeChildren()->Add(item);
    } catch (...) {
        item->FTree = oldTree;
        item->FParent = oldParent;
        throw;
    }
    if (!added) {
        // Refused: the node does not belong here, so it must not point here.
        item->FTree = oldTree;
        item->FParent = oldParent;
    }
    return added;
}

bool TkelTreeItem::Add(const std::string& name, rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    // An invalid name throws from the constructor before any node exists to free; otherwise
    // AdoptOrFree frees a refused node together with its object reference.
    TkelTreeItem* node = rtl::New<TkelTreeItem>(name, obj);
    if (!AdoptOrFree(node, [this](TkelTreeItem* n) { return AddItem(n); }))
        return false;
    node->FTree = FTree;
    return true;
}

bool TkelTreeItem::AddItemByPath(const std::string& path, TkelTreeItem* item)
{
    // An empty path is refused; otherwise each head must name an existing child. Example: "a.b"
    // adds under child b of child a.
    if (path.empty())
        return false;
    DottedName dotted = Split(path);
    TkelTreeItem* child = ChildNamed(dotted.head);
    if (!child)
        return false;
    if (!dotted.hasRest)
        return child->AddItem(item);
    return child->AddItemByPath(dotted.rest, item);
}

bool TkelTreeItem::AddByPath(const std::string& path, const std::string& name, rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    TkelTreeItem* node = rtl::New<TkelTreeItem>(name, obj);
    if (!AdoptOrFree(node, [this, &path](TkelTreeItem* n) { return AddItemByPath(path, n); }))
        return false;
    node->FTree = FTree;
    return true;
}

bool TkelTreeItem::AddItemByLocation(const std::string& location, TkelTreeItem* item)
{
    TObjectRefBracket bracket(item);
    // A tree set adopts the node into itself, other nodes into their own tree; AddItem repoints it
    // again and on refusal puts back this tree, which the step below then replaces with the node's
    // earlier one.
    TkelTreeSet* oldTree = std::exchange(item->FTree, rtl::Is<TkelTreeSet>(this) ? rtl::As<TkelTreeSet>(this) : FTree);
    bool added = false;
    try {
        DottedName dotted = Split(location);
        // The location must start with this node's name: on root r, "r" adds a direct child and
        // "r.a" adds under child a; any other head leaves added false.
        if (dotted.head == FName)
            added = dotted.hasRest ? AddItemByPath(dotted.rest, item) : AddItem(item);
    } catch (...) {
        item->FTree = oldTree;
        throw;
    }
    if (!added)
        item->FTree = oldTree;
    return added;
}

bool TkelTreeItem::AddByLocation(const std::string& location, const std::string& name, rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    TkelTreeItem* node = rtl::New<TkelTreeItem>(name, obj);
    return AdoptOrFree(node, [this, &location](TkelTreeItem* n) { return AddItemByLocation(location, n); });
}

// ---------------------------------------------------------------- removing

bool TkelTreeItem::Remove(const std::string& name)
{
    TkelTreeItem* child = ChildNamed(name);
    if (!child)
        return false;
    // FChildren exists here because ChildNamed found the child in it.
    return FChildren->Remove(child);
}

bool TkelTreeItem::RemoveByPath(const std::string& path)
{
    // A path without a dot names a direct child; "a.b" asks child a to remove its child b.
    DottedName dotted = Split(path);
    if (!dotted.hasRest)
        return Remove(path);
    TkelTreeItem* child = ChildNamed(dotted.head);
    if (!child)
        return false;
    return child->RemoveByPath(dotted.rest);
}

bool TkelTreeItem::RemoveByLocation(const std::string& location)
{
    DottedName dotted = Split(location);
    // A location needs a dot and must start with this node's name: on r, "r.a" removes child a,
    // while "r" answers false.
    if (!dotted.hasRest || dotted.head != FName)
        return false;
    return RemoveByPath(dotted.rest);
}

void TkelTreeItem::RemoveAll()
{
    // Each child's subtree is emptied bottom-up before the child leaves the set; the snapshot
    // keeps the loop off the shrinking set, and the emptied children set itself is kept.
    for (TkelTreeItem* child : ChildList()) {
        child->RemoveAll();
        FChildren->Remove(child);
    }
}

// ---------------------------------------------------------------- looking up

TkelTreeItem* TkelTreeItem::GetItemByPath(const std::string& path) const
{
    DottedName dotted = Split(path);
    // The rest of the path goes to the child, so "a.b.c" resolves a, then b under a, then c under
    // b.
    TkelTreeItem* child = ChildNamed(dotted.head);
    if (!child || !dotted.hasRest)
        return child;
    return child->GetItemByPath(dotted.rest);
}

TkelTreeItem* TkelTreeItem::GetItemByLocation(const std::string& location)
{
    DottedName dotted = Split(location);
    // A location without a dot can only name this node itself.
    if (!dotted.hasRest)
        return location == FName ? this : nullptr;
    if (dotted.head != FName)
        return nullptr;
    return GetItemByPath(dotted.rest);
}

rtl::TObject* TkelTreeItem::GetByPath(const std::string& path) const
{
    TkelTreeItem* item = GetItemByPath(path);
    return item ? item->FObject : nullptr;
}

rtl::TObject* TkelTreeItem::GetByLocation(const std::string& location)
{
    TkelTreeItem* item = GetItemByLocation(location);
    return item ? item->FObject : nullptr;
}

TkelTreeItem* TkelTreeItem::FindItem(const std::string& name, TkelTreeSearchType searchType)
{
    TkelTreeItem* found = nullptr;
    // tsBreadthFirst walks a queue; tsDepthFirst walks a stack with children reversed, giving
    // pre-order in name order; tsIteratedDepthFirst walks a stack without reversal, so a node's
    // last-named child is visited first.
    Walk(this, searchType == tsBreadthFirst, searchType == tsDepthFirst, [&](TkelTreeItem* node) {
        if (node->FName != name)
            return false;
        found = node;
        return true;
    });
    return found;
}

rtl::TObject* TkelTreeItem::Find(const std::string& name, TkelTreeSearchType searchType)
{
    TkelTreeItem* item = FindItem(name, searchType);
    return item ? item->FObject : nullptr;
}

rtl::TObject* TkelTreeItem::Element(const std::string& name)
{
    return Find(name, tsDepthFirst);
}

bool TkelTreeItem::IsElement(const std::string& name)
{
    // Uses the depth-first search; a matching node that carries no object counts as absent.
    return Element(name) != nullptr;
}

// ---------------------------------------------------------------- copying

TkelTreeItem* TkelTreeItem::Clone(TkelTreeSet* tree)
{
    // The copy starts with no item references; each child clone is adopted by it, and an exception
    // frees the copy together with the clones it already took.
    TkelTreeItem* node = rtl::New<TkelTreeItem>(FName, FObject);
    node->FTree = tree;
    try {
        for (TkelTreeItem* child : ChildList())
            AdoptOrFree(child->Clone(tree), [node](TkelTreeItem* n) { return node->AddItem(n); });
    } catch (...) {
        node->Free();
        throw;
    }
    return node;
}

TkelTreeSet* TkelTreeItem::CloneAsTreeSet()
{
    // Like Clone, but the root copy is a new tree set, and every copied descendant belongs to it.
    TkelTreeSet* set = rtl::New<TkelTreeSet>(FName, FObject);
    try {
        for (TkelTreeItem* child : ChildList())
            AdoptOrFree(child->Clone(set), [set](TkelTreeItem* n) { return set->AddItem(n); });
    } catch (...) {
        set->Free();
        throw;
    }
    return set;
}

TkelTreeSet* TkelTreeSet::Clone()
{
    TkelTreeSet* set = rtl::New<TkelTreeSet>(GetName(), GetObject());
    try {
        // Insert without the item copies only the children, cloned into the new set's own tree.
        set->Insert(this, false, false);
    } catch (...) {
        set->Free();
        throw;
    }
    return set;
}

bool TkelTreeItem::Insert(TkelTreeItem* item, bool includeItem, bool noException)
{
    TObjectRefBracket bracket(item);
    // Clones are made for the target's tree. Example: target has child a, source children a and b:
    // b's copy is added, a's copy is refused and freed, then false or EDuplicateTreeItem follows.
    std::vector<TkelTreeItem*> sources = includeItem ? std::vector<TkelTreeItem*>{item} : item->ChildList();
    bool duplicate = false;
    for (TkelTreeItem* source : sources)
        if (!AdoptOrFree(source->Clone(FTree), [this](TkelTreeItem* n) { return AddItem(n); }))
            duplicate = true;
    if (!duplicate)
        return true;
    if (noException)
        return false;
    throw EDuplicateTreeItem("Duplicate elements found during tree insertion");
}

bool TkelTreeItem::InsertByPath(const std::string& path, TkelTreeItem* item, bool includeItem, bool noException)
{
    // A missing target answers false even when noException is false.
    TkelTreeItem* target = GetItemByPath(path);
    if (!target)
        return false;
    return target->Insert(item, includeItem, noException);
}

bool TkelTreeItem::InsertByLocation(const std::string& location, TkelTreeItem* item, bool includeItem,
                                    bool noException)
{
    TkelTreeItem* target = GetItemByLocation(location);
    if (!target)
        return false;
    return target->Insert(item, includeItem, noException);
}

// ---------------------------------------------------------------- iterating

// The node list is built with plain work lists that hold no item references, so
// walking a node that nobody holds (count 0) does not destroy it.
TkelTreeIterator* TkelTreeItem::GetIterator(TkelTreeIteratorType iteratorType, bool reverse, bool objects)
{
    TItemArray nodes;
    // tiDepthFirst reverses children on the stack, giving pre-order in name order; for root r with
    // children a, b the list is r, a, b, which reverse iterators answer as b, a, r.
    Walk(this, iteratorType == tiBreadthFirst, iteratorType == tiDepthFirst, [&nodes](TkelTreeItem* node) {
        nodes.push_back(node);
        return false;
    });
    if (reverse) {
        if (objects)
            return rtl::New<TkelReverseTreeIterator>(std::move(nodes));
        return rtl::New<TkelReverseTreeItemIterator>(std::move(nodes));
    }
    if (objects)
        return rtl::New<TkelTreeIterator>(std::move(nodes));
    return rtl::New<TkelTreeItemIterator>(std::move(nodes));
}

TkelTreeIterator* TkelTreeItem::Iterator(TkelTreeIteratorType iteratorType)
{
    return GetIterator(iteratorType, false, true);
}

TkelReverseTreeIterator* TkelTreeItem::ReverseIterator(TkelTreeIteratorType iteratorType)
{
    return rtl::As<TkelReverseTreeIterator>(GetIterator(iteratorType, true, true));
}

TkelTreeItemIterator* TkelTreeItem::ItemIterator(TkelTreeIteratorType iteratorType)
{
    return rtl::As<TkelTreeItemIterator>(GetIterator(iteratorType, false, false));
}

TkelReverseTreeItemIterator* TkelTreeItem::ReverseItemIterator(TkelTreeIteratorType iteratorType)
{
    return rtl::As<TkelReverseTreeItemIterator>(GetIterator(iteratorType, true, false));
}

rtl::TObject* TkelTreeIterator::Next()
{
    // NextItem is virtual, so a reverse iterator's Next reads from the back as well.
    return NextItem()->GetObject();
}

TkelTreeItem* TkelTreeIterator::NextItem()
{
    return rtl::As<TkelTreeItem>(NextFromFront());
}

rtl::TObject* TkelTreeItemIterator::Next()
{
    // Answers the node itself instead of its carried object.
    return NextItem();
}

TkelTreeItem* TkelReverseTreeIterator::NextItem()
{
    return rtl::As<TkelTreeItem>(NextFromBack());
}

rtl::TObject* TkelReverseTreeItemIterator::Next()
{
    // The node itself, taken from the back through the reverse NextItem.
    return NextItem();
}
