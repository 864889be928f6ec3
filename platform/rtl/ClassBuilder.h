// Builds a class's metadata. Include only from .cpp files.
//
//   RTL_IMPLEMENT_CLASS(TkelIntegerItem, TkelOrderedItem,
//       .Property("Value", &TkelIntegerItem::GetValue, &TkelIntegerItem::SetValue))
//
// Properties are listed in declaration order. A getter or setter is a data member
// pointer or a member function (T Get() const / void Set(T) / void Set(const T&));
// nullptr for a missing accessor. The property's kind and type name follow from
// the C++ type:
//   int32_t Integer "Integer", int64_t Int64 "Int64", bool Enumeration "Boolean",
//   char Char "Char", char16_t WChar "WideChar", double Float "Double",
//   float Float "Single", Currency Float "Currency", std::string LString "String",
//   std::u16string WString "WideString", enums with EnumTraits Enumeration,
//   T* with T a TObject descendant Class.
// Set-typed properties use SetProperty; kinds with no C++ counterpart (methods,
// variants, records, ...) use OpaqueProperty, so that walkers see and skip them.
#pragma once

#include "Currency.h"
#include "Object.h"

#include <cstring>
#include <type_traits>

namespace rtl {

// Specialise for enumerations used as published properties:
//   template <> struct EnumTraits<TAlign> { static const EnumInfo& Info(); };
template <class E>
struct EnumTraits;

namespace detail {

template <class M>
struct MemberTraits;

template <class C, class T>
struct MemberTraits<T C::*> {
    using Class = C;
    using Value = std::remove_cvref_t<T>;
    static constexpr bool isData = !std::is_function_v<T>;
};
template <class C, class R>
struct MemberTraits<R (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static constexpr bool isData = false;
};
template <class C, class R>
struct MemberTraits<R (C::*)()> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static constexpr bool isData = false;
};
template <class C, class A>
struct MemberTraits<void (C::*)(A)> {
    using Class = C;
    using Value = std::remove_cvref_t<A>;
    static constexpr bool isData = false;
};

template <class M>
void StoreMember(MemberPtrStorage& storage, M member)
{
    static_assert(sizeof(M) <= sizeof(storage.bytes));
    std::memcpy(storage.bytes, &member, sizeof(M));
}

template <class M>
M LoadMember(const MemberPtrStorage& storage)
{
    M member;
    std::memcpy(&member, storage.bytes, sizeof(M));
    return member;
}

// The object as its declaring class C. The property access functions (and the
// readers, which take properties from the object's own class) have checked
// that obj is a C, so a static cast serves; dynamic_cast remains only where C
// reaches TObject through a virtual base.
template <class C>
C* Self(TObject* obj)
{
    if constexpr (requires { static_cast<C*>(obj); })
        return static_cast<C*>(obj);
    else
        return dynamic_cast<C*>(obj);
}

template <class C, class M>
auto Read(const PropInfo& prop, const TObject* obj)
{
    const C* self = Self<C>(const_cast<TObject*>(obj));
    M member = LoadMember<M>(prop.getter);
    if constexpr (std::is_member_object_pointer_v<M>)
        return self->*member;
    else if constexpr (std::is_invocable_v<M, const C*>)
        return (self->*member)();
    else
        return (const_cast<C*>(self)->*member)();
}

template <class C, class M, class V>
void Write(const PropInfo& prop, TObject* obj, V&& value)
{
    C* self = Self<C>(obj);
    M member = LoadMember<M>(prop.setter);
    if constexpr (std::is_member_object_pointer_v<M>)
        self->*member = std::forward<V>(value);
    else
        (self->*member)(std::forward<V>(value));
}

template <class T>
constexpr bool isObjectPointer = std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_pointer_t<T>>;

template <class T>
constexpr bool isOrdinal = std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, bool> ||
                           std::is_same_v<T, char> || std::is_same_v<T, char16_t> || std::is_enum_v<T>;

template <class C, class M, class T>
int64_t GetOrdThunk(const PropInfo& p, const TObject* o)
{
    if constexpr (std::is_same_v<T, char>)
        return static_cast<unsigned char>(Read<C, M>(p, o));
    else
        return static_cast<int64_t>(Read<C, M>(p, o));
}
template <class C, class M, class T>
void SetOrdThunk(const PropInfo& p, TObject* o, int64_t v)
{
    if constexpr (std::is_same_v<T, bool>)
        Write<C, M>(p, o, v != 0);
    else
        Write<C, M>(p, o, static_cast<T>(v));
}
template <class C, class M, class T>
double GetFloatThunk(const PropInfo& p, const TObject* o)
{
    if constexpr (std::is_same_v<T, Currency>)
        return Read<C, M>(p, o).ToDouble();
    else
        return static_cast<double>(Read<C, M>(p, o));
}
template <class C, class M, class T>
void SetFloatThunk(const PropInfo& p, TObject* o, double v)
{
    if constexpr (std::is_same_v<T, Currency>)
        Write<C, M>(p, o, Currency::FromDouble(v));
    else
        Write<C, M>(p, o, static_cast<T>(v));
}
template <class C, class M>
std::string GetStrThunk(const PropInfo& p, const TObject* o)
{
    return Read<C, M>(p, o);
}
template <class C, class M>
void SetStrThunk(const PropInfo& p, TObject* o, const std::string& v)
{
    Write<C, M>(p, o, v);
}
template <class C, class M>
std::u16string GetWStrThunk(const PropInfo& p, const TObject* o)
{
    return Read<C, M>(p, o);
}
template <class C, class M>
void SetWStrThunk(const PropInfo& p, TObject* o, const std::u16string& v)
{
    Write<C, M>(p, o, v);
}
template <class C, class M>
TObject* GetObjThunk(const PropInfo& p, const TObject* o)
{
    return Read<C, M>(p, o);
}
template <class C, class M, class T>
void SetObjThunk(const PropInfo& p, TObject* o, TObject* v)
{
    Write<C, M>(p, o, As<std::remove_pointer_t<T>>(v));
}

const EnumInfo& BooleanEnumInfo();

// C or one of its ancestors overrides TObject::AfterConstruction.
template <class C>
constexpr bool overridesAfterConstruction =
    !std::is_same_v<typename MemberTraits<decltype(&C::AfterConstruction)>::Class, TObject>;

// P is the nearest ancestor of C that declares its metadata, and C declares
// its own: what RTL_IMPLEMENT_CLASS(C, P) requires.
template <class C, class P>
constexpr bool isDeclaredParent =
    std::is_same_v<typename C::RtlClass, C> && std::is_same_v<typename C::RtlDeclaredParent, P>;

// C or one of its ancestors is marked RTL_NEW_ONLY.
template <class C>
constexpr bool newOnly = requires { typename C::RtlNewOnly; };

}  // namespace detail

template <class C, class P = TObject>
class ClassBuilder {
public:
    explicit ClassBuilder(const char* name)
    {
        static_assert(std::is_same_v<typename C::RtlClass, C>,
                      "the class does not declare its class information (RTL_DECLARE_CLASS)");
        if constexpr (!std::is_same_v<C, TObject>)
            static_assert(detail::isDeclaredParent<C, P>,
                          "the parent named must be the class's direct base, and that base must declare its "
                          "class information");
        static_assert(!detail::overridesAfterConstruction<C> || detail::newOnly<C>,
                      "a class that overrides AfterConstruction must be made with rtl::New only (RTL_NEW_ONLY)");
        info_.name_ = name;
        info_.cppType_ = &typeid(C);
        if constexpr (!std::is_same_v<C, TObject>)
            info_.parent_ = &P::StaticClass();
        if constexpr (!std::is_abstract_v<C>) {
            if constexpr (std::is_constructible_v<C, BareTag>)
                info_.bare_ = [] { return static_cast<TObject*>(::new C(BareTag{})); };
            else if constexpr (std::is_default_constructible_v<C>)
                info_.bare_ = [] { return static_cast<TObject*>(::new C()); };
            if constexpr (std::is_constructible_v<C, TComponent*>)
                info_.withOwner_ = [](TComponent* owner) { return static_cast<TObject*>(::new C(owner)); };
        }
    }

    // The class carries type information ({$M+} in the original): it and its
    // descendants publish properties.
    ClassBuilder&& TypeInfo() &&
    {
        info_.hasTypeInfo_ = true;
        return std::move(*this);
    }

    template <class G, class S>
    ClassBuilder&& Property(const char* name, G getter, S setter) &&
    {
        using T = ValueType<G, S>;
        PropInfo& p = Add(name);
        Describe<T>(p);
        if constexpr (!std::is_null_pointer_v<G>) {
            detail::StoreMember(p.getter, getter);
            p.hasGetter = true;
        }
        if constexpr (!std::is_null_pointer_v<S>) {
            detail::StoreMember(p.setter, setter);
            p.hasSetter = true;
        }
        Bind<T, G, S>(p);
        return std::move(*this);
    }

    // A set-typed property, read and written as a bit mask of ordinals.
    template <class G, class S>
    ClassBuilder&& SetProperty(const char* name, const char* typeName, G getter, S setter) &&
    {
        using T = ValueType<G, S>;
        static_assert(std::is_integral_v<T>, "a set property is held as an integral bit mask");
        PropInfo& p = Add(name);
        p.kind = TypeKind::Set;
        p.typeName = typeName;
        if constexpr (!std::is_null_pointer_v<G>) {
            detail::StoreMember(p.getter, getter);
            p.hasGetter = true;
            p.getOrd = &detail::GetOrdThunk<C, G, T>;
        }
        if constexpr (!std::is_null_pointer_v<S>) {
            detail::StoreMember(p.setter, setter);
            p.hasSetter = true;
            p.setOrd = &detail::SetOrdThunk<C, S, T>;
        }
        return std::move(*this);
    }

    // A property of a kind with no C++ counterpart: listed, never read or written.
    ClassBuilder&& OpaqueProperty(const char* name, TypeKind kind, const char* typeName, bool readable = true,
                                  bool writable = true) &&
    {
        PropInfo& p = Add(name);
        p.kind = kind;
        p.typeName = typeName;
        p.hasGetter = readable;
        p.hasSetter = writable;
        return std::move(*this);
    }

    ClassInfo Build() &&
    {
        info_.Finish();
        return std::move(info_);
    }

private:
    template <class G, class S>
    using ValueType = typename std::conditional_t<std::is_null_pointer_v<G>, detail::MemberTraits<S>,
                                                  detail::MemberTraits<G>>::Value;

    PropInfo& Add(const char* name)
    {
        info_.hasTypeInfo_ = true;
        PropInfo& p = info_.ownProps_.emplace_back();
        p.ownerOf = &C::StaticClass;
        p.name = name;
        return p;
    }

    template <class T>
    static void Describe(PropInfo& p)
    {
        if constexpr (std::is_same_v<T, int32_t>) {
            p.kind = TypeKind::Integer;
            p.typeName = "Integer";
        } else if constexpr (std::is_same_v<T, int64_t>) {
            p.kind = TypeKind::Int64;
            p.typeName = "Int64";
        } else if constexpr (std::is_same_v<T, bool>) {
            p.kind = TypeKind::Enumeration;
            p.typeName = "Boolean";
            p.enumInfo = &detail::BooleanEnumInfo();
        } else if constexpr (std::is_same_v<T, char>) {
            p.kind = TypeKind::Char;
            p.typeName = "Char";
        } else if constexpr (std::is_same_v<T, char16_t>) {
            p.kind = TypeKind::WChar;
            p.typeName = "WideChar";
        } else if constexpr (std::is_same_v<T, double>) {
            p.kind = TypeKind::Float;
            p.typeName = "Double";
        } else if constexpr (std::is_same_v<T, float>) {
            p.kind = TypeKind::Float;
            p.typeName = "Single";
        } else if constexpr (std::is_same_v<T, Currency>) {
            p.kind = TypeKind::Float;
            p.typeName = "Currency";
        } else if constexpr (std::is_same_v<T, std::string>) {
            p.kind = TypeKind::LString;
            p.typeName = "String";
        } else if constexpr (std::is_same_v<T, std::u16string>) {
            p.kind = TypeKind::WString;
            p.typeName = "WideString";
        } else if constexpr (std::is_enum_v<T>) {
            p.kind = TypeKind::Enumeration;
            p.enumInfo = &EnumTraits<T>::Info();
            p.typeName = p.enumInfo->typeName;
        } else if constexpr (detail::isObjectPointer<T>) {
            p.kind = TypeKind::Class;
            p.classOf = &std::remove_pointer_t<T>::StaticClass;
        } else {
            static_assert(sizeof(T) == 0, "no published property kind for this C++ type");
        }
    }

    template <class T, class G, class S>
    static void Bind(PropInfo& p)
    {
        constexpr bool get = !std::is_null_pointer_v<G>;
        constexpr bool set = !std::is_null_pointer_v<S>;
        if constexpr (detail::isOrdinal<T>) {
            if constexpr (get)
                p.getOrd = &detail::GetOrdThunk<C, G, T>;
            if constexpr (set)
                p.setOrd = &detail::SetOrdThunk<C, S, T>;
        } else if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, Currency>) {
            if constexpr (get)
                p.getFloat = &detail::GetFloatThunk<C, G, T>;
            if constexpr (set)
                p.setFloat = &detail::SetFloatThunk<C, S, T>;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if constexpr (get)
                p.getStr = &detail::GetStrThunk<C, G>;
            if constexpr (set)
                p.setStr = &detail::SetStrThunk<C, S>;
        } else if constexpr (std::is_same_v<T, std::u16string>) {
            if constexpr (get)
                p.getWStr = &detail::GetWStrThunk<C, G>;
            if constexpr (set)
                p.setWStr = &detail::SetWStrThunk<C, S>;
        } else {
            if constexpr (get)
                p.getObj = &detail::GetObjThunk<C, G>;
            if constexpr (set)
                p.setObj = &detail::SetObjThunk<C, S, T>;
        }
    }

    ClassInfo info_;
};

}  // namespace rtl

// Defines StaticClass and ClassType of Cls (parent Parent, its direct base); the
// trailing builder calls declare its published properties. ClassType raises for
// an object of a descendant that did not declare its own metadata (it would
// answer this class's name), in every build.
#define RTL_IMPLEMENT_CLASS(Cls, Parent, ...)                                                 \
    const ::rtl::ClassInfo& Cls::StaticClass()                                                \
    {                                                                                         \
        static const ::rtl::ClassInfo info = ::rtl::ClassBuilder<Cls, Parent>(#Cls) __VA_ARGS__ \
                                                 .Build();                                    \
        return info;                                                                          \
    }                                                                                         \
    const ::rtl::ClassInfo& Cls::ClassType() const                                            \
    {                                                                                         \
        if (typeid(*this) != typeid(Cls))                                                     \
            ::rtl::RaiseClassNotDeclared(*this, StaticClass());                               \
        return StaticClass();                                                                 \
    }                                                                                         \
    const ::rtl::ClassInfo& Cls::NearestClassType() const noexcept                            \
    {                                                                                         \
        return StaticClass();                                                                 \
    }
