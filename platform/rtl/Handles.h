// Handles that let go of an object on every way out of a scope.
//
//   Owned<T>    owns the object and frees it with rtl::Free, so the static type
//               picks the Free: TObject's destroys the object, an item's drops
//               the creator's reference (which destroys a fresh item).
//   ItemRef<T>  holds one item reference: _ItemAddRef when it takes the object,
//               _ItemRelease when it drops it. T is an item class or interface
//               (anything with those two members); for an object of unknown
//               kind, pass a Refs type whose AddRef/Release reach the item
//               interface (kelItem.h has TObjectItemRef).
//
// Releasing may raise: a BeforeDestruction that raises keeps its object alive
// (rtl::Destroy). Reset() and Free() let that exception pass; the handle holds
// nothing afterwards either way. The destructor cannot raise, so it drops the
// exception: the object stays alive, unowned. That is a leak (the sanitizer
// build reports it), never a crash: a destructor runs during unwinding, where a
// second exception would end the process, and the payroll library must never
// end its host. Code that must know whether a release worked calls Free().
#pragma once

#include "Object.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace rtl {

template <class T>
class Owned {
public:
    Owned() = default;
    Owned(std::nullptr_t) {}
    explicit Owned(T* obj) : p_(obj) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& o) noexcept : p_(o.Release()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Owned(Owned<U>&& o) noexcept : p_(o.Release())
    {
    }
    Owned& operator=(Owned&& o)
    {
        if (this != &o)
            Reset(o.Release());
        return *this;
    }
    ~Owned()
    {
        try {
            Free();
        } catch (...) {  // see the header comment: the object stays alive
        }
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const Owned& h, std::nullptr_t) { return h.p_ == nullptr; }

    // Gives the object up without freeing it.
    T* Release() { return std::exchange(p_, nullptr); }
    // Frees the object held (if any) and holds obj.
    void Reset(T* obj = nullptr)
    {
        T* old = std::exchange(p_, obj);
        rtl::Free(old);
    }
    void Free() { Reset(); }

private:
    T* p_ = nullptr;
};

// Makes a T with rtl::New and owns it.
template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args)
{
    return Owned<T>(New<T>(std::forward<Args>(args)...));
}

// The item-reference calls of classes and interfaces that declare them.
template <class T>
struct MemberItemRefs {
    static void AddRef(T* obj) { obj->_ItemAddRef(); }
    static void Release(T* obj) { obj->_ItemRelease(); }
};

template <class T, class Refs = MemberItemRefs<T>>
class ItemRef {
public:
    ItemRef() = default;
    ItemRef(std::nullptr_t) {}
    explicit ItemRef(T* obj) : p_(obj)
    {
        if (p_)
            Refs::AddRef(p_);
    }
    ItemRef(const ItemRef& o) : ItemRef(o.p_) {}
    ItemRef(ItemRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ItemRef& operator=(const ItemRef& o)
    {
        Reset(o.p_);
        return *this;
    }
    ItemRef& operator=(ItemRef&& o)
    {
        if (this != &o) {
            Free();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~ItemRef()
    {
        try {
            Free();
        } catch (...) {  // see the header comment: the object stays alive
        }
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const ItemRef& h, std::nullptr_t) { return h.p_ == nullptr; }

    // Takes a reference on obj, then drops the one held (so obj may be the
    // object held already).
    void Reset(T* obj = nullptr)
    {
        if (obj)
            Refs::AddRef(obj);
        T* old = std::exchange(p_, obj);
        if (old)
            Refs::Release(old);
    }
    void Free() { Reset(); }

private:
    T* p_ = nullptr;
};

}  // namespace rtl
