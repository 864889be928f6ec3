// Named trees.
//
// Every node is a name-ordered item with a name (never empty, no "."), an
// optional carried object (one item reference on it), a parent and a sorted set
// of children (each held by one item reference of that set). A tree set is a
// node that is its own tree and root, and holds one item reference on itself
// from its creation: release it with the item Free.
//
// Nodes are addressed by dotted names. A *path* is relative to a node and leaves
// its own name out (child.grandchild); a *location* starts with the node's own
// name (node.child.grandchild).
//
// Tree and Parent are plain back pointers, not references: a subtree kept alive
// beyond its tree must not follow them once the tree is gone.
//
// Create tree sets with rtl::New (its self reference is taken in
// AfterConstruction, where the override of _ItemAddRef is reached).
#pragma once

#include "kelIterator.h"
#include "kelItem.h"

#include <cstdint>
#include <string>
#include <vector>

class TkelNameOrderedSet;
class TkelTreeSet;
class TkelTreeIterator;
class TkelTreeItemIterator;
class TkelReverseTreeIterator;
class TkelReverseTreeItemIterator;

enum TkelTreeIteratorType : uint8_t { tiDepthFirst = 0, tiBreadthFirst = 1 };
enum TkelTreeSearchType : uint8_t { tsDepthFirst = 0, tsBreadthFirst = 1, tsIteratedDepthFirst = 2 };

class EInvalidTreeItem : public rtl::Exception {
    RTL_DECLARE_CLASS(EInvalidTreeItem)
public:
    using Exception::Exception;
};

class EDuplicateTreeItem : public rtl::Exception {
    RTL_DECLARE_CLASS(EDuplicateTreeItem)
public:
    using Exception::Exception;
};

class TkelTreeItem : public TkelNameOrderedItem, public virtual IkelNameView {
    RTL_DECLARE_CLASS(TkelTreeItem)
public:
    // EInvalidTreeItem "Invalid item name" for an empty name or one with ".".
    explicit TkelTreeItem(const std::string& name, rtl::TObject* obj = nullptr);
    // Zero state for readers: no name, no object, no children.
    explicit TkelTreeItem(rtl::BareTag);

    std::string GetName() final { return FName; }
    std::string_view NameView() override { return FName; }

    // ---- reading
    rtl::TObject* GetObject() const { return FObject; }
    // A reference on the new object first, then the old one's is dropped.
    void SetObject(rtl::TObject* obj);
    TkelTreeSet* GetTree() const { return FTree; }
    TkelTreeItem* GetParent() const { return FParent; }
    // The children set, made empty here when the node has had none yet (a
    // leaf keeps no set of its own until its first child).
    TkelNameOrderedSet* GetChildren() const;
    int32_t GetNumChildren() const;
    // The Index-th child in name order; nil outside 0..children-1.
    TkelTreeItem* GetChild(int32_t index) const;
    TkelIterator* ChildIterator() const;
    std::string GetLocation() const;
    std::string GetPath() const;
    int32_t GetSize() const;   // nodes in the subtree
    int32_t GetDepth() const;  // 1 for a leaf
    int32_t GetLevel() const;  // 0 for a root

    // ---- adding: false when the name exists among the target's children or
    // the target is missing. A node made for the call (Add, AddByPath,
    // AddByLocation) is then freed, which drops its reference on the object: an
    // object that nobody else holds is destroyed with it. A refused node given
    // by the caller (AddItem...) keeps the tree and parent it had.
    virtual bool Add(const std::string& name, rtl::TObject* obj);
    virtual bool AddItem(TkelTreeItem* item);
    virtual bool AddByPath(const std::string& path, const std::string& name, rtl::TObject* obj);
    virtual bool AddItemByPath(const std::string& path, TkelTreeItem* item);
    virtual bool AddByLocation(const std::string& location, const std::string& name, rtl::TObject* obj);
    virtual bool AddItemByLocation(const std::string& location, TkelTreeItem* item);

    // ---- removing: the child's reference is dropped (destroying its subtree
    // unless something else holds it); false when it is missing.
    virtual bool Remove(const std::string& name);
    virtual bool RemoveByPath(const std::string& path);
    // False for a location without "." (a node never removes itself).
    virtual bool RemoveByLocation(const std::string& location);
    void RemoveAll();

    // ---- looking up (exact names); nil when a step is missing
    TkelTreeItem* GetItemByPath(const std::string& path) const;
    TkelTreeItem* GetItemByLocation(const std::string& location);
    rtl::TObject* GetByPath(const std::string& path) const;
    rtl::TObject* GetByLocation(const std::string& location);
    // The first node of the subtree (this one first) with that name, in the
    // order of the search type.
    TkelTreeItem* FindItem(const std::string& name, TkelTreeSearchType searchType);
    rtl::TObject* Find(const std::string& name, TkelTreeSearchType searchType);
    rtl::TObject* Element(const std::string& name);
    // A node of that name exists in the subtree and carries an object.
    bool IsElement(const std::string& name);

    // ---- copying
    // A copy of this subtree (same names, one more reference on each carried
    // object) whose nodes belong to Tree; no parent, item count 0.
    TkelTreeItem* Clone(TkelTreeSet* tree);
    TkelTreeSet* CloneAsTreeSet();
    // Adds copies of Item (IncludeItem) or of its children. True without
    // duplicates; with duplicates (left out, the others stay added) false when
    // NoException, else EDuplicateTreeItem.
    virtual bool Insert(TkelTreeItem* item, bool includeItem, bool noException);
    virtual bool InsertByPath(const std::string& path, TkelTreeItem* item, bool includeItem, bool noException);
    virtual bool InsertByLocation(const std::string& location, TkelTreeItem* item, bool includeItem,
                                  bool noException);

    // ---- iterating over this subtree, this node first (depth-first: pre-order,
    // children in name order; breadth-first: level by level). The caller frees
    // the iterator. Iterator answers carried objects, ItemIterator nodes.
    virtual TkelTreeIterator* Iterator(TkelTreeIteratorType iteratorType);
    virtual TkelReverseTreeIterator* ReverseIterator(TkelTreeIteratorType iteratorType);
    virtual TkelTreeItemIterator* ItemIterator(TkelTreeIteratorType iteratorType);
    virtual TkelReverseTreeItemIterator* ReverseItemIterator(TkelTreeIteratorType iteratorType);

    // ---- for readers, which fill a bare node field by field
    void SetName(const std::string& name);  // EInvalidTreeItem as the constructor
    void SetTree(TkelTreeSet* tree) { FTree = tree; }
    void SetParent(TkelTreeItem* parent) { FParent = parent; }
    // Takes ownership of Children (nil: no children); the old set is freed.
    void SetChildren(TkelNameOrderedSet* children);

    // Drops the object's reference and frees the children.
    void BeforeDestruction() override;

protected:
    TkelTreeIterator* GetIterator(TkelTreeIteratorType iteratorType, bool reverse, bool objects);
    TkelTreeItem* ChildNamed(const std::string& name) const;
    std::vector<TkelTreeItem*> ChildList() const;

private:
    TkelNameOrderedSet* MakeChildren() const;

    rtl::TObject* FObject = nullptr;
    TkelTreeSet* FTree = nullptr;
    TkelTreeItem* FParent = nullptr;
    // Made on the first child (or when GetChildren asks): most nodes of a
    // large tree are leaves.
    mutable TkelNameOrderedSet* FChildren = nullptr;
    std::string FName;
};

class TkelTreeSet : public TkelTreeItem {
    RTL_DECLARE_CLASS(TkelTreeSet)
    RTL_NEW_ONLY
public:
    // Root and Tree are the set itself; AfterConstruction takes its item reference.
    explicit TkelTreeSet(const std::string& name, rtl::TObject* obj = nullptr);
    // Zero state for readers, which take the self reference and set the root.
    explicit TkelTreeSet(rtl::BareTag tag) : TkelTreeItem(tag) {}

    void AfterConstruction() override;

    TkelTreeSet* GetRoot() const { return FRoot; }
    void SetRoot(TkelTreeSet* root) { FRoot = root; }

    using TkelTreeItem::Clone;
    // A new tree set with this one's name, object and a copy of its children.
    TkelTreeSet* Clone();

private:
    TkelTreeSet* FRoot = nullptr;
    bool FSelfReferencePending = false;
};

// ---------------------------------------------------------------- iterators over node lists

// NextItem answers the next node; Next its carried object.
class TkelTreeIterator : public TkelIterator {
    RTL_DECLARE_CLASS(TkelTreeIterator)
public:
    using TkelIterator::TkelIterator;

    rtl::TObject* Next() override;
    virtual TkelTreeItem* NextItem();
};

class TkelTreeItemIterator : public TkelTreeIterator {
    RTL_DECLARE_CLASS(TkelTreeItemIterator)
public:
    using TkelTreeIterator::TkelTreeIterator;

    rtl::TObject* Next() override;
};

class TkelReverseTreeIterator : public TkelTreeIterator {
    RTL_DECLARE_CLASS(TkelReverseTreeIterator)
public:
    using TkelTreeIterator::TkelTreeIterator;

    TkelTreeItem* NextItem() override;
};

class TkelReverseTreeItemIterator : public TkelReverseTreeIterator {
    RTL_DECLARE_CLASS(TkelReverseTreeItemIterator)
public:
    using TkelReverseTreeIterator::TkelReverseTreeIterator;

    rtl::TObject* Next() override;
};
