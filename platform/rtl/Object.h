// The root of the object model: TObject, class metadata (ClassInfo) with
// published properties, creation by class name, and the platform class registry.
//
// Every class of the system derives from TObject. A class declares itself with
// RTL_DECLARE_CLASS in its header and RTL_IMPLEMENT_CLASS in its .cpp (see
// ClassBuilder.h); the metadata is built once, on first use, inside the library
// that defines the class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rtl {

class TObject;
class TComponent;
class ClassInfo;

// The kinds of published properties, in the order of the original type-information
// kinds. Kinds without a C++ counterpart (Set, Method, Variant, ...) can still be
// declared so that walkers see them; only Set carries accessors (an ordinal bit mask).
enum class TypeKind {
    Unknown,
    Integer,
    Char,
    Enumeration,
    Float,
    String,
    Set,
    Class,
    Method,
    WChar,
    LString,
    WString,
    Variant,
    Array,
    Record,
    Interface,
    Int64,
    DynArray,
};

const char* TypeKindName(TypeKind kind);

// Names of an enumeration's ordinals, in ordinal order.
struct EnumInfo {
    std::string typeName;
    std::vector<std::string> names;
};

struct PropInfo;

// Accessor thunks: one per (class, accessor type), the member pointer lives in the
// PropInfo as data.
using OrdGetter = int64_t (*)(const PropInfo&, const TObject*);
using OrdSetter = void (*)(const PropInfo&, TObject*, int64_t);
using FloatGetter = double (*)(const PropInfo&, const TObject*);
using FloatSetter = void (*)(const PropInfo&, TObject*, double);
using StrGetter = std::string (*)(const PropInfo&, const TObject*);
using StrSetter = void (*)(const PropInfo&, TObject*, const std::string&);
using WStrGetter = std::u16string (*)(const PropInfo&, const TObject*);
using WStrSetter = void (*)(const PropInfo&, TObject*, const std::u16string&);
using ObjGetter = TObject* (*)(const PropInfo&, const TObject*);
using ObjSetter = void (*)(const PropInfo&, TObject*, TObject*);

// Storage large enough for any member pointer (data or function, with this-adjustment).
struct MemberPtrStorage {
    alignas(alignof(std::max_align_t)) unsigned char bytes[2 * sizeof(void*)]{};
};

struct PropInfo {
    const ClassInfo& (*ownerOf)() = nullptr;  // the class that declares the property
    std::string name;
    TypeKind kind = TypeKind::Unknown;
    std::string typeName;                   // use TypeName(): empty for Class properties
    const ClassInfo& (*classOf)() = nullptr;  // Class properties: the declared class
    const EnumInfo* enumInfo = nullptr;    // Enumeration properties (Boolean included)

    MemberPtrStorage getter;
    MemberPtrStorage setter;
    bool hasGetter = false;
    bool hasSetter = false;

    // Exactly one getter/setter family is filled, according to kind.
    OrdGetter getOrd = nullptr;
    OrdSetter setOrd = nullptr;
    FloatGetter getFloat = nullptr;
    FloatSetter setFloat = nullptr;
    StrGetter getStr = nullptr;
    StrSetter setStr = nullptr;
    WStrGetter getWStr = nullptr;
    WStrSetter setWStr = nullptr;
    ObjGetter getObj = nullptr;
    ObjSetter setObj = nullptr;

    // Resolved on use, so that a class can publish a property of its own type.
    const ClassInfo* ClassType() const;
    const std::string& TypeName() const;

    bool Readable() const { return hasGetter; }
    bool Writable() const { return hasSetter; }
};

// Class metadata: what the original calls a class reference.
class ClassInfo {
public:
    using BareFactory = TObject* (*)();
    using OwnerFactory = TObject* (*)(TComponent* owner);

    const std::string& Name() const { return name_; }
    const ClassInfo* Parent() const { return parent_; }
    const std::type_info& CppType() const { return *cppType_; }
    bool HasTypeInfo() const { return hasTypeInfo_; }

    // A walk up the parent chain comparing identities: one per C++ class in
    // the process, even when a class's code (and so its metadata) is present
    // in more than one shared library.
    bool InheritsFrom(const ClassInfo& other) const;

    // Published properties, ancestors first; a redeclared property keeps its
    // ancestor's slot.
    const std::vector<const PropInfo*>& Properties() const { return allProps_; }
    const PropInfo* FindProperty(std::string_view name) const;  // case-insensitive

    // A bare instance in zero state, AfterConstruction called. Null when the class
    // cannot be created bare (abstract classes).
    bool CanCreateBare() const { return bare_ != nullptr; }
    TObject* CreateBare() const;

    // Creation through the constructor that takes an owner (components).
    bool CanCreateWithOwner() const { return withOwner_ != nullptr; }
    TObject* CreateWithOwner(TComponent* owner) const;

private:
    template <class C, class P>
    friend class ClassBuilder;
    friend class TObject;

    ClassInfo() = default;
    void Finish();

    std::string name_;
    const void* identity_ = nullptr;  // set by Finish from the C++ type's name
    const ClassInfo* parent_ = nullptr;
    const std::type_info* cppType_ = nullptr;
    bool hasTypeInfo_ = false;
    BareFactory bare_ = nullptr;
    OwnerFactory withOwner_ = nullptr;
    std::vector<PropInfo> ownProps_;
    std::vector<const PropInfo*> allProps_;
};

// Declares the metadata members of a class; put it first in the class body.
// It leaves the class in private access. RtlDeclaredParent is the nearest
// ancestor that declared its metadata (looked up before RtlClass is redeclared),
// which RTL_IMPLEMENT_CLASS checks against the parent it is given.
#define RTL_DECLARE_CLASS(Cls)                                      \
public:                                                             \
    using RtlDeclaredParent = typename Cls::RtlClass;               \
    using RtlClass = Cls;                                           \
    static const ::rtl::ClassInfo& StaticClass();                   \
    const ::rtl::ClassInfo& ClassType() const override;             \
    const ::rtl::ClassInfo& NearestClassType() const noexcept override; \
                                                                    \
private:

// Put in the body of a class whose construction must reach AfterConstruction
// (after RTL_DECLARE_CLASS). `new` of the class or of any descendant then no
// longer compiles: rtl::New and the class-information factories are the only
// ways to make one. RTL_IMPLEMENT_CLASS refuses a class that overrides
// AfterConstruction without it (or an ancestor with it).
#define RTL_NEW_ONLY                                    \
public:                                                 \
    using RtlNewOnly = void;                            \
    static void* operator new(std::size_t) = delete;    \
                                                        \
private:

// Marker for constructors that make a bare instance (for readers that create
// objects by class name and fill them through their properties afterwards).
struct BareTag {
    explicit BareTag() = default;
};

class TObject {
public:
    using RtlClass = TObject;

    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    static const ClassInfo& StaticClass();
    virtual const ClassInfo& ClassType() const;
    // The metadata of the nearest class that declared it: the dynamic class's
    // own, or an ancestor's for a class that declared none (ClassType raises
    // for those). What the type checks below walk.
    virtual const ClassInfo& NearestClassType() const noexcept;

    const std::string& ClassName() const { return ClassType().Name(); }
    bool InheritsFrom(const ClassInfo& cls) const { return ClassType().InheritsFrom(cls); }

    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

    // Destroys the object (BeforeDestruction, then delete). Classes may hide it
    // with their own Free; callers with a possibly-nil pointer use rtl::Free.
    void Free();
};

// The only way an object dies: BeforeDestruction, then delete. When
// BeforeDestruction raises, the object stays alive and the exception passes on.
void Destroy(TObject* obj);

// Nil-safe Free: the static type picks the Free (TkelItem's Free hides TObject's).
template <class T>
void Free(T* obj)
{
    if (obj)
        obj->Free();
}

template <class T>
void FreeAndNil(T*& obj)
{
    T* tmp = obj;
    obj = nullptr;
    Free(tmp);
}

// Raises EInvalidCast ("Invalid class typecast").
[[noreturn]] void RaiseInvalidCast();

namespace detail {

// Checks of "obj is T" that walk the class metadata (a pointer chain) instead
// of a dynamic_cast, which compares type names at every step of the hierarchy
// when the classes come from several shared libraries. They serve when T
// declares its metadata and a U* converts to a T* with static_cast (T derives
// from U, not through a virtual base); other casts fall back to dynamic_cast.
template <class T, class U>
concept MetadataCast = std::is_base_of_v<TObject, std::remove_const_t<U>> &&
                       std::is_same_v<typename T::RtlClass, T> &&
                       requires(std::remove_const_t<U>* obj) { static_cast<T*>(obj); };

template <class T>
bool IsInstance(const TObject* obj)
{
    return obj->NearestClassType().InheritsFrom(T::StaticClass());
}

}  // namespace detail

// obj is T (nil is never T).
template <class T, class U>
bool Is(const U* obj)
{
    if constexpr (detail::MetadataCast<T, U>)
        return obj && detail::IsInstance<T>(obj);
    else
        return dynamic_cast<const T*>(obj) != nullptr;
}

// obj as T: nil stays nil, a wrong class raises EInvalidCast.
template <class T, class U>
T* As(U* obj)
{
    if (!obj)
        return nullptr;
    if constexpr (detail::MetadataCast<T, U>) {
        if (!detail::IsInstance<T>(obj))
            RaiseInvalidCast();
        return static_cast<T*>(obj);
    } else {
        T* result = dynamic_cast<T*>(obj);
        if (!result)
            RaiseInvalidCast();
        return result;
    }
}

template <class T, class U>
const T* As(const U* obj)
{
    return As<T>(const_cast<U*>(obj));
}

// Raises when obj's dynamic class did not declare its metadata: cls (the
// nearest class that did) is what ClassType answered for it.
[[noreturn]] void RaiseClassNotDeclared(const TObject& obj, const ClassInfo& cls);

// Constructs a T, then calls AfterConstruction (C++ constructors do not dispatch
// to overrides; AfterConstruction does). When AfterConstruction raises, the
// object is deleted and the exception passes on. The global allocation is used
// on purpose: it is what RTL_NEW_ONLY leaves open.
template <class T, class... Args>
T* New(Args&&... args)
{
    static_assert(std::is_same_v<typename T::RtlClass, T>,
                  "the class does not declare its class information (RTL_DECLARE_CLASS)");
    T* obj = ::new T(std::forward<Args>(args)...);
    try {
        obj->AfterConstruction();
    } catch (...) {
        delete obj;
        throw;
    }
    return obj;
}

// Published property access by name or PropInfo (the original's GetOrdProp family).
int64_t GetOrdProp(const TObject* obj, const PropInfo& prop);
void SetOrdProp(TObject* obj, const PropInfo& prop, int64_t value);
double GetFloatProp(const TObject* obj, const PropInfo& prop);
void SetFloatProp(TObject* obj, const PropInfo& prop, double value);
std::string GetStrProp(const TObject* obj, const PropInfo& prop);
void SetStrProp(TObject* obj, const PropInfo& prop, const std::string& value);
std::u16string GetWideStrProp(const TObject* obj, const PropInfo& prop);
void SetWideStrProp(TObject* obj, const PropInfo& prop, const std::u16string& value);
TObject* GetObjectProp(const TObject* obj, const PropInfo& prop);
void SetObjectProp(TObject* obj, const PropInfo& prop, TObject* value);
// Name of an enumeration property's current value ("True", "alLeft", ...).
std::string GetEnumProp(const TObject* obj, const PropInfo& prop);

// The platform class registry: creation by class name, case-insensitive.
void RegisterClass(const ClassInfo& cls);
void UnRegisterClass(const ClassInfo& cls);
const ClassInfo* GetClass(std::string_view name);   // nil when unknown
const ClassInfo& FindClass(std::string_view name);  // raises EClassNotFound

}  // namespace rtl
