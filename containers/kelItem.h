// Items: the elements of every container and the base of most domain classes.
//
// An item carries its own *item reference count*, separate from interface
// reference counting (which is switched off for items, so that interfaces can be
// taken from an item freely):
//   - a new item has count 0 and belongs to its creator;
//   - a container that stores it takes one item reference (_ItemAddRef) and drops
//     it (_ItemRelease) when it lets the item go;
//   - the release that finds the count at 0 after decrementing (or at 0 already)
//     destroys the item.
// So the creator never frees an item it has handed to a container: TkelItem::Free
// drops one item reference, which would be the container's. Whoever keeps an item
// beyond its removal takes a reference of its own (TObjectItemAddRef) and drops it
// later with Free. Freeing an item through TObject::Free (or rtl::Destroy) while
// its count is above 0 raises ERefCountException and leaves it alive.
//
// The TkelInterfaced* family is built on rtl::TInterfacedObject instead: its item
// reference count is its interface reference count. Create those with rtl::New
// (the construction reference is dropped in AfterConstruction). Every container
// and item operation that receives an object brackets its work with one
// interface _AddRef/_Release on it, so an interface-counted argument stays alive
// during the call. The other side of that bracket: an interface-counted object
// whose count is 0 (just created, held only by a plain pointer) is destroyed when
// the bracket ends. Callers must hold a reference (an item or interface
// reference) on such objects before handing them to any operation.
#pragma once

#include "Exceptions.h"
#include "Handles.h"
#include "Interfaces.h"
#include "Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How A stands to B in A.CompareTo(B): cmpSmaller means A sorts before B.
enum TkelCompare : uint8_t { cmpSmaller = 0, cmpEqual = 1, cmpGreater = 2 };

// The element store of every container and the snapshot of every iterator.
using TItemArray = std::vector<rtl::TObject*>;

class ERefCountException : public rtl::Exception {
    RTL_DECLARE_CLASS(ERefCountException)
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------- interfaces

class IkelItem : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0x2D97EFC5, 0x9B79, 0x4DC8, {0xB5, 0x36, 0xC6, 0xDA, 0x54, 0x98, 0x6D, 0x84}};

    virtual bool IsEqual(rtl::TObject* obj) = 0;
    virtual int32_t _ItemAddRef() = 0;
    virtual int32_t _ItemRelease() = 0;
};

class IkelOrderedItem : public virtual IkelItem {
public:
    static constexpr rtl::TGUID IID{0x9AE52776, 0xADCD, 0x46C7, {0x8A, 0x94, 0x96, 0xDE, 0x62, 0xE4, 0xC1, 0x35}};

    virtual TkelCompare CompareTo(rtl::TObject* obj) = 0;
};

class IkelNameOrderedItem : public virtual IkelOrderedItem {
public:
    static constexpr rtl::TGUID IID{0xDD88EB93, 0xB2B2, 0x4B95, {0x9B, 0x0C, 0x25, 0x04, 0x58, 0x8E, 0xA3, 0xB0}};

    virtual std::string GetName() = 0;
};

// For name-ordered items that hold their name: the name without a copy, which
// the name search of TkelNameOrderedSet reads instead of GetName. It answers
// exactly the bytes GetName answers, valid until the item changes; a class that
// implements it declares GetName final, so that no descendant can make the two
// disagree.
class IkelNameView : public virtual rtl::IInterface {
public:
    virtual std::string_view NameView() = 0;
};

// Has no identifier: it can only be reached with rtl::Query.
class IkelObjectReferencedItem : public virtual IkelItem {
public:
    virtual rtl::TObject* GetObject() = 0;
};

// ---------------------------------------------------------------- global routines

// _ItemAddRef when obj implements IkelItem; otherwise nothing. Nil-safe.
void TObjectItemAddRef(rtl::TObject* obj);
// _ItemRelease when obj implements IkelItem; true exactly when that release
// answered 0 (the item destroyed itself; obj must not be touched any more).
// False, with no effect, for objects without the item interface. The call holds
// an interface reference of its own while it releases, so an interface-counted
// item at count 1 answers 1 and is destroyed when that reference is dropped:
// false, and gone all the same.
bool TObjectItemRelease(rtl::TObject* obj);
// One interface _AddRef / _Release when obj implements IInterface.
void TObjectAddRef(rtl::TObject* obj);
void TObjectRelease(rtl::TObject* obj);
// The interface, without a reference; EIntfCastError when obj lacks it.
IkelItem* TObjectToIkelItem(rtl::TObject* obj);
IkelOrderedItem* TObjectToIkelOrderedItem(rtl::TObject* obj);
IkelNameOrderedItem* TObjectToIkelNameOrderedItem(rtl::TObject* obj);

// Item references on an object of any kind, for rtl::ItemRef: TObjectItemRef
// holds one item reference on an item and nothing on other objects.
struct TObjectItemRefs {
    static void AddRef(rtl::TObject* obj) { TObjectItemAddRef(obj); }
    static void Release(rtl::TObject* obj) { TObjectItemRelease(obj); }
};
using TObjectItemRef = rtl::ItemRef<rtl::TObject, TObjectItemRefs>;

// The TObjectAddRef/TObjectRelease bracket of one call, released on every way
// out. An object whose _AddRef answers -1 does not count interface references:
// the bracket then does nothing more, so the object may even be destroyed
// during the call (an item removed from its last container).
class TObjectRefBracket {
public:
    explicit TObjectRefBracket(rtl::TObject* obj);
    ~TObjectRefBracket();
    TObjectRefBracket(const TObjectRefBracket&) = delete;
    TObjectRefBracket& operator=(const TObjectRefBracket&) = delete;

private:
    rtl::IInterface* FCounted = nullptr;
};

// ---------------------------------------------------------------- item classes

// Interfaces without lifetime management: _AddRef and _Release answer -1.
class TkelNonReferenceCountedInterfacedObject : public rtl::TObject, public virtual rtl::IInterface {
    RTL_DECLARE_CLASS(TkelNonReferenceCountedInterfacedObject)
public:
    TkelNonReferenceCountedInterfacedObject() = default;

    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    // Query by identifier (IInterface and the three item interfaces): S_OK with
    // the interface in intf, or E_NOINTERFACE with nil.
    int32_t QueryInterface(const rtl::TGUID& iid, void** intf);
};

class TkelItem : public TkelNonReferenceCountedInterfacedObject, public virtual IkelItem {
    RTL_DECLARE_CLASS(TkelItem)
public:
    TkelItem() = default;  // counting on
    explicit TkelItem(bool refCountEnabled) : FRefCountDisabled(!refCountEnabled) {}

    int32_t _ItemAddRef() override;
    int32_t _ItemRelease() override;

    // Drops one item reference (destroying the item at 0); with counting off it
    // destroys the item. Hides TObject::Free: the static type decides which runs.
    void Free();

    int32_t RefCount() const { return FRefCount; }
    bool RefCountEnabled() const { return !FRefCountDisabled; }
    void SetRefCountEnabled(bool enabled) { FRefCountDisabled = !enabled; }

    // Raises ERefCountException while the count is above 0. Descendants that
    // override it call it first and do their cleanup after it.
    void BeforeDestruction() override;

private:
    int32_t FRefCount = 0;
    bool FRefCountDisabled = false;
};

class TkelOrderedItem : public TkelItem, public virtual IkelOrderedItem {
    RTL_DECLARE_CLASS(TkelOrderedItem)
public:
    using TkelItem::TkelItem;

    // CompareTo(obj) = cmpEqual.
    bool IsEqual(rtl::TObject* obj) override;
};

class TkelNameOrderedItem : public TkelOrderedItem, public virtual IkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelNameOrderedItem)
public:
    using TkelOrderedItem::TkelOrderedItem;

    // Byte-wise comparison of the names, a proper prefix first. obj must be
    // name-ordered (EIntfCastError otherwise).
    TkelCompare CompareTo(rtl::TObject* obj) override;
};

// Items that ignore item references: neither containers nor Free destroy them;
// they die through rtl::Destroy.
class TkelNonReferenceCountedItem : public TkelItem {
    RTL_DECLARE_CLASS(TkelNonReferenceCountedItem)
public:
    using TkelItem::TkelItem;
    int32_t _ItemAddRef() override { return -1; }
    int32_t _ItemRelease() override { return -1; }
};

class TkelNonReferenceCountedOrderedItem : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TkelNonReferenceCountedOrderedItem)
public:
    using TkelOrderedItem::TkelOrderedItem;
    int32_t _ItemAddRef() override { return -1; }
    int32_t _ItemRelease() override { return -1; }
};

class TkelNonReferenceCountedNameOrderedItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelNonReferenceCountedNameOrderedItem)
public:
    using TkelNameOrderedItem::TkelNameOrderedItem;
    int32_t _ItemAddRef() override { return -1; }
    int32_t _ItemRelease() override { return -1; }
};

// Published: Value (String). Ordered by name, the name being Value.
class TkelStringItem : public TkelNameOrderedItem, public virtual IkelNameView {
    RTL_DECLARE_CLASS(TkelStringItem)
public:
    explicit TkelStringItem(std::string value = {}) : FValue(std::move(value)) {}

    std::string GetName() final { return FValue; }
    std::string_view NameView() final { return FValue; }
    const std::string& GetValue() const { return FValue; }
    void SetValue(const std::string& value) { FValue = value; }

private:
    std::string FValue;
};

// Published: Value (Integer). Compares with TkelIntegerItem only (EInvalidCast).
class TkelIntegerItem : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TkelIntegerItem)
public:
    explicit TkelIntegerItem(int32_t value = 0) : FValue(value) {}

    TkelCompare CompareTo(rtl::TObject* obj) override;
    int32_t GetValue() const { return FValue; }
    void SetValue(int32_t value) { FValue = value; }

private:
    int32_t FValue;
};

// Published: Value (Double). Compares with TkelDoubleItem only (EInvalidCast).
// An unordered comparison (a NaN on either side) answers cmpGreater.
class TkelDoubleItem : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TkelDoubleItem)
public:
    explicit TkelDoubleItem(double value = 0) : FValue(value) {}

    TkelCompare CompareTo(rtl::TObject* obj) override;
    double GetValue() const { return FValue; }
    void SetValue(double value) { FValue = value; }

private:
    double FValue;
};

// Ordered by object identity (addresses as unsigned numbers): a total order
// within one run, a different one in the next.
class TkelReferenceOrderedItem : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TkelReferenceOrderedItem)
public:
    using TkelOrderedItem::TkelOrderedItem;
    TkelCompare CompareTo(rtl::TObject* obj) override;
};

// ---------------------------------------------------------------- interface-counted items

// The item reference count is the interface reference count. Create with rtl::New.
class TkelInterfacedItem : public rtl::TInterfacedObject,
                           public virtual IkelObjectReferencedItem,
                           public virtual IkelItem {
    RTL_DECLARE_CLASS(TkelInterfacedItem)
public:
    TkelInterfacedItem() = default;

    int32_t _ItemAddRef() final { return _AddRef(); }
    int32_t _ItemRelease() final { return _Release(); }
    rtl::TObject* GetObject() override { return this; }
};

class TkelOrderedInterfacedItem : public TkelInterfacedItem, public virtual IkelOrderedItem {
    RTL_DECLARE_CLASS(TkelOrderedInterfacedItem)
public:
    bool IsEqual(rtl::TObject* obj) override;
};

class TkelNameOrderedInterfacedItem : public TkelOrderedInterfacedItem, public virtual IkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelNameOrderedInterfacedItem)
public:
    TkelCompare CompareTo(rtl::TObject* obj) override;
};

class TkelInterfacedStringItem : public TkelNameOrderedInterfacedItem, public virtual IkelNameView {
    RTL_DECLARE_CLASS(TkelInterfacedStringItem)
public:
    explicit TkelInterfacedStringItem(std::string value = {}) : FValue(std::move(value)) {}

    std::string GetName() final { return FValue; }
    std::string_view NameView() final { return FValue; }
    const std::string& GetValue() const { return FValue; }
    void SetValue(const std::string& value) { FValue = value; }

private:
    std::string FValue;
};

// Compares with TkelInterfacedIntegerItem and TkelIntegerItem.
class TkelInterfacedIntegerItem : public TkelOrderedInterfacedItem {
    RTL_DECLARE_CLASS(TkelInterfacedIntegerItem)
public:
    explicit TkelInterfacedIntegerItem(int32_t value = 0) : FValue(value) {}

    TkelCompare CompareTo(rtl::TObject* obj) override;
    int32_t GetValue() const { return FValue; }
    void SetValue(int32_t value) { FValue = value; }

private:
    int32_t FValue;
};

// Compares with TkelInterfacedDoubleItem and TkelDoubleItem.
class TkelInterfacedDoubleItem : public TkelOrderedInterfacedItem {
    RTL_DECLARE_CLASS(TkelInterfacedDoubleItem)
public:
    explicit TkelInterfacedDoubleItem(double value = 0) : FValue(value) {}

    TkelCompare CompareTo(rtl::TObject* obj) override;
    double GetValue() const { return FValue; }
    void SetValue(double value) { FValue = value; }

private:
    double FValue;
};
