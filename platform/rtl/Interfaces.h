// Interfaces: abstract classes with public virtual bases down to IInterface.
//
// An object is queried for an interface with rtl::Query<I>(obj); the answer (the
// offset of the interface inside the object, or "not supported") is cached per
// (dynamic class, interface), so a query costs a table look-up rather than a
// dynamic_cast. A query for a class (a TObject descendant that declares its
// metadata) walks the class metadata as rtl::Is does. Supports and the add-ref/release brackets go through it.
#pragma once

#include "Object.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

namespace rtl {

// An interface identifier, kept for the interfaces whose identifier other
// libraries and programs rely on.
struct TGUID {
    uint32_t d1;
    uint16_t d2;
    uint16_t d3;
    uint8_t d4[8];
    friend bool operator==(const TGUID&, const TGUID&) = default;
};

class IInterface {
public:
    virtual int32_t _AddRef() = 0;
    virtual int32_t _Release() = 0;

protected:
    virtual ~IInterface() = default;
};

using IUnknown = IInterface;

constexpr int32_t S_OK = 0;
constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);

namespace detail {

constexpr ptrdiff_t kNoInterface = PTRDIFF_MIN;

// Per-interface cache from dynamic class to the interface's offset.
template <class I>
struct QueryCache {
    const std::type_info* lastType = nullptr;
    ptrdiff_t lastOffset = kNoInterface;
    std::unordered_map<const std::type_info*, ptrdiff_t> offsets;
};

template <class I, class From>
I* QuerySlow(From* obj, QueryCache<I>& cache, const std::type_info* type)
{
    ptrdiff_t offset;
    auto it = cache.offsets.find(type);
    if (it != cache.offsets.end()) {
        offset = it->second;
    } else {
        I* result = dynamic_cast<I*>(obj);
        offset = result ? reinterpret_cast<char*>(result) - reinterpret_cast<char*>(obj) : kNoInterface;
        cache.offsets.emplace(type, offset);
    }
    cache.lastType = type;
    cache.lastOffset = offset;
    return offset == kNoInterface ? nullptr : reinterpret_cast<I*>(reinterpret_cast<char*>(obj) + offset);
}

}  // namespace detail

// The interface I of obj, or nil when obj is nil or does not implement it. No
// reference is taken.
template <class I, class From>
I* Query(From* obj)
{
    if (!obj)
        return nullptr;
    if constexpr (detail::MetadataCast<I, From>) {
        // A class, asked of an object: the metadata walk of Is.
        return detail::IsInstance<I>(obj) ? static_cast<I*>(obj) : nullptr;
    }
    thread_local detail::QueryCache<I> cache;
    const std::type_info* type = &typeid(*obj);
    if (type == cache.lastType) {
        ptrdiff_t offset = cache.lastOffset;
        return offset == detail::kNoInterface ? nullptr
                                              : reinterpret_cast<I*>(reinterpret_cast<char*>(obj) + offset);
    }
    return detail::QuerySlow<I, From>(obj, cache, type);
}

template <class I, class From>
const I* Query(const From* obj)
{
    return Query<I>(const_cast<From*>(obj));
}

template <class I, class From>
bool Supports(From* obj)
{
    return Query<I>(obj) != nullptr;
}

// The object behind an interface (every interface of ours is implemented by a TObject).
template <class From>
TObject* ObjectOf(From* intf)
{
    return Query<TObject>(intf);
}

// A counted interface reference: _AddRef when taken, _Release when dropped.
template <class I>
class IntfPtr {
public:
    IntfPtr() = default;
    IntfPtr(std::nullptr_t) {}
    explicit IntfPtr(I* intf) : p_(intf)
    {
        if (p_)
            p_->_AddRef();
    }
    IntfPtr(const IntfPtr& o) : IntfPtr(o.p_) {}
    IntfPtr(IntfPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~IntfPtr() { Reset(); }

    IntfPtr& operator=(IntfPtr o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }

    void Reset()
    {
        I* old = p_;
        p_ = nullptr;
        if (old)
            old->_Release();
    }

    I* Get() const { return p_; }
    I* operator->() const { return p_; }
    I& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    I* p_ = nullptr;
};

// Queries obj for I and takes a counted reference on the result.
template <class I, class From>
IntfPtr<I> QueryPtr(From* obj)
{
    return IntfPtr<I>(Query<I>(obj));
}

// The platform's reference-counted object: the count starts at 1 while the
// object is being constructed (so that a constructor can hand out interface
// references safely) and AfterConstruction drops it to 0; the _Release that
// brings it back to 0 destroys the object.
class TInterfacedObject : public TObject, public virtual IInterface {
    RTL_DECLARE_CLASS(TInterfacedObject)
    RTL_NEW_ONLY
public:
    TInterfacedObject() = default;

    int32_t _AddRef() override;
    int32_t _Release() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    int32_t RefCount() const { return FRefCount; }

private:
    int32_t FRefCount = 1;
};

// One interface _AddRef / _Release on obj when it implements IInterface.
void ObjectAddRef(TObject* obj);
void ObjectRelease(TObject* obj);

}  // namespace rtl
