/*
 * Tests the object model. Classes declare metadata with RTL_DECLARE_CLASS and build it with
 * RTL_IMPLEMENT_CLASS. The tests cover the New/Free lifecycle and its hooks, the Is/As/Query
 * checks, published properties read and written through the metadata, the case-insensitive class
 * registry, and reference-counted interfaces. The TShape/TCircle pair carries one member of each
 * property kind. gEvents, when set, records the lifecycle hooks in the order they run. Type checks
 * go by the metadata chain, so a class that declared no metadata answers as its nearest declared
 * ancestor.
 */
#include "ClassBuilder.h"
#include "Exceptions.h"
#include "Interfaces.h"
#include "Object.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

enum class TColor { clRed, clGreen, clBlue };

}  // namespace

// This gives TColor its type name and its value names in declaration order, which is how ordinal 2
// reads back as "clBlue" later on.
template <>
struct rtl::EnumTraits<TColor> {
    static const EnumInfo& Info()
    {
        static const EnumInfo info{"TColor", {"clRed", "clGreen", "clBlue"}};
        return info;
    }
};

namespace objecttest {

// The pointer is null except during LifecycleHooksRunInOrder, so the hooks record nothing in the
// other tests.
std::vector<std::string>* gEvents = nullptr;

class TShape : public TObject {
    // The static asserts show that TShape cannot be made with plain new. Instances come from
    // New<TShape>(), which reaches AfterConstruction.
    RTL_DECLARE_CLASS(TShape)
    RTL_NEW_ONLY
public:
    TShape() = default;
    explicit TShape(int32_t width) : Width(width) {}

    int32_t Width = 0;
    std::string Caption;
    TColor Color = TColor::clRed;
    bool Visible = false;
    double Ratio = 0;
    uint32_t Styles = 0;
    TShape* Next = nullptr;

    int64_t GetBig() const { return Big; }
    void SetBig(int64_t v) { Big = v; }
    int64_t Big = 0;

    void AfterConstruction() override
    {
        if (gEvents)
            gEvents->push_back("after " + ClassName());
    }
    // Throwing for a negative Width makes Destroy fail and leaves the object alive, which
    // LifecycleHooksRunInOrder relies on.
    void BeforeDestruction() override
    {
        if (gEvents)
            gEvents->push_back("before " + ClassName());
        if (Width < 0)
            throw Exception("negative");
    }
};

class TCircle : public TShape {
    RTL_DECLARE_CLASS(TCircle)
public:
    float Radius = 0;
    // TCircle's metadata registers this field under the name "Caption". Through the metadata,
    // Caption on a TCircle reads and writes Label, not TShape::Caption.
    std::string Label;  // redeclares Caption's slot
};

// TForgetful has no RTL_DECLARE_CLASS. It answers as TShape in type checks, and its ClassName
// throws.
class TForgetful : public TShape {};

// Because of the pure virtual Run, CreateBare is refused for this class.
class TAbstract : public TObject {
    RTL_DECLARE_CLASS(TAbstract)
public:
    virtual void Run() = 0;
};

}  // namespace objecttest

using namespace objecttest;

// Each Property binds a name to a field or to a getter/setter pair. A nullptr setter makes Visible
// read-only, SetProperty names the set's type, and OpaqueProperty gives only OnClick's kind and
// type name. Properties() lists them in this order.
RTL_IMPLEMENT_CLASS(TShape, TObject,
    .Property("Width", &TShape::Width, &TShape::Width)
    .Property("Caption", &TShape::Caption, &TShape::Caption)
    .Property("Color", &TShape::Color, &TShape::Color)
    .Property("Visible", &TShape::Visible, nullptr)
    .Property("Ratio", &TShape::Ratio, &TShape::Ratio)
    .SetProperty("Styles", "TFontStyles", &TShape::Styles, &TShape::Styles)
    .OpaqueProperty("OnClick", TypeKind::Method, "TNotifyEvent")
    .Property("Next", &TShape::Next, &TShape::Next)
    .Property("Big", &TShape::GetBig, &TShape::SetBig))

RTL_IMPLEMENT_CLASS(TCircle, TShape,
    .Property("Radius", &TCircle::Radius, &TCircle::Radius)
    .Property("Caption", &TCircle::Label, &TCircle::Label))

RTL_IMPLEMENT_CLASS(TAbstract, TObject)

TEST(ObjectTest, ClassMetadataAndCasts)
{
    TCircle* circle = New<TCircle>();
    TObject* obj = circle;
    EXPECT_EQ(obj->ClassName(), "TCircle");
    // There is one static ClassInfo per class, so comparing addresses is enough.
    EXPECT_EQ(&obj->ClassType(), &TCircle::StaticClass());
    EXPECT_TRUE(obj->InheritsFrom(TShape::StaticClass()));
    EXPECT_TRUE(obj->InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TShape::StaticClass().InheritsFrom(TCircle::StaticClass()));
    EXPECT_TRUE(Is<TShape>(obj));
    EXPECT_FALSE(Is<Exception>(obj));
    EXPECT_EQ(As<TShape>(obj), circle);
    // As on nil returns nil rather than throwing. As to an unrelated class throws EInvalidCast
    // with the message checked below.
    EXPECT_EQ(As<TShape>(static_cast<TObject*>(nullptr)), nullptr);
    try {
        As<Exception>(obj);
        FAIL();
    } catch (const EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid class typecast");
        EXPECT_EQ(e.ClassName(), "EInvalidCast");
    }
    rtl::Free(circle);
}

TEST(ObjectTest, LifecycleHooksRunInOrder)
{
    std::vector<std::string> events;
    gEvents = &events;
    TShape* shape = New<TShape>(3);
    // Free runs BeforeDestruction before destroying, and AfterConstruction has already run inside
    // New.
    shape->Free();
    EXPECT_EQ(events, (std::vector<std::string>{"after TShape", "before TShape"}));

    // A BeforeDestruction that raises keeps the object alive.
    TShape* stubborn = New<TShape>(-1);
    // Width -1 makes the hook throw, so the object survives. Once Width is fixed, FreeAndNil frees
    // it and sets the pointer to null.
    EXPECT_THROW(Destroy(stubborn), Exception);
    stubborn->Width = 1;
    FreeAndNil(stubborn);
    EXPECT_EQ(stubborn, nullptr);
    rtl::Free(stubborn);  // nil-safe
    gEvents = nullptr;
}

// Newable is true exactly when a plain new T() would compile.
template <class T>
concept Newable = requires { new T(); };

TEST(ObjectTest, MetadataChecksItself)
{
    // RTL_IMPLEMENT_CLASS accepts only the direct base as parent, and only for
    // a class that declared its metadata; New refuses an undeclared class.
    static_assert(rtl::detail::isDeclaredParent<TCircle, TShape>);
    // TObject is not TCircle's direct base, and TForgetful declared no metadata, so both pairs are
    // rejected.
    static_assert(!rtl::detail::isDeclaredParent<TCircle, TObject>);
    static_assert(!rtl::detail::isDeclaredParent<TForgetful, TShape>);
    // A class whose creation must reach AfterConstruction cannot be made with new.
    static_assert(!Newable<TShape> && !Newable<TCircle> && !Newable<TForgetful>);
    static_assert(Newable<TObject>);

    // Made some other way, an undeclared class is caught by its first ClassType,
    // in every build (it would answer TShape).
    TObject* forgetful = ::new TForgetful();
    EXPECT_THROW(forgetful->ClassName(), Exception);
    Destroy(forgetful);
}

TEST(ObjectTest, PropertiesAncestorsFirstWithRedeclaredSlot)
{
    // Ancestors' properties come first, in declaration order. TCircle's Caption takes the slot of
    // TShape's Caption instead of adding a name, so only Radius is added, for ten names in all.
    const auto& props = TCircle::StaticClass().Properties();
    std::vector<std::string> names;
    for (const PropInfo* p : props)
        names.push_back(p->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Width", "Caption", "Color", "Visible", "Ratio", "Styles", "OnClick",
                                               "Next", "Big", "Radius"}));
    EXPECT_TRUE(TCircle::StaticClass().HasTypeInfo());
    EXPECT_FALSE(TAbstract::StaticClass().HasTypeInfo());

    struct Expect {
        const char* name;
        TypeKind kind;
        const char* typeName;
        bool writable;
    };
    // Type names use the platform's spelling: int32_t is Integer, std::string is String, bool is
    // the enumeration Boolean, float is Single, int64_t is Int64, and a TShape pointer is a Class
    // named TShape.
    const Expect table[] = {
        {"Width", TypeKind::Integer, "Integer", true},   {"Caption", TypeKind::LString, "String", true},
        {"Color", TypeKind::Enumeration, "TColor", true}, {"Visible", TypeKind::Enumeration, "Boolean", false},
        {"Ratio", TypeKind::Float, "Double", true},      {"Styles", TypeKind::Set, "TFontStyles", true},
        {"OnClick", TypeKind::Method, "TNotifyEvent", true}, {"Next", TypeKind::Class, "TShape", true},
        {"Big", TypeKind::Int64, "Int64", true},         {"Radius", TypeKind::Float, "Single", true},
    };
    for (const Expect& e : table) {
        const PropInfo* p = TCircle::StaticClass().FindProperty(e.name);
        ASSERT_NE(p, nullptr) << e.name;
        EXPECT_EQ(p->kind, e.kind) << e.name;
        EXPECT_EQ(p->TypeName(), e.typeName) << e.name;
        EXPECT_TRUE(p->Readable()) << e.name;
        EXPECT_EQ(p->Writable(), e.writable) << e.name;
    }
    // FindProperty ignores case and returns nullptr for an unknown name.
    EXPECT_EQ(TCircle::StaticClass().FindProperty("radius"), TCircle::StaticClass().FindProperty("Radius"));
    EXPECT_EQ(TCircle::StaticClass().FindProperty("Missing"), nullptr);
}

TEST(ObjectTest, PropertyAccessors)
{
    const ClassInfo& cls = TCircle::StaticClass();
    // CreateBare builds an instance from the metadata alone and returns it as a TObject.
    TObject* obj = cls.CreateBare();
    TCircle* circle = As<TCircle>(obj);

    SetOrdProp(obj, *cls.FindProperty("Width"), 42);
    SetStrProp(obj, *cls.FindProperty("Caption"), "round");
    SetOrdProp(obj, *cls.FindProperty("Color"), 2);
    SetFloatProp(obj, *cls.FindProperty("Radius"), 0.1);
    // Set and enum properties go through the ordinal accessors. Here 5 sets bits 0 and 2, and for
    // Color, 2 selects clBlue.
    SetOrdProp(obj, *cls.FindProperty("Styles"), 5);
    SetOrdProp(obj, *cls.FindProperty("Big"), int64_t{1} << 40);
    SetObjectProp(obj, *cls.FindProperty("Next"), circle);

    EXPECT_EQ(circle->Width, 42);
    EXPECT_EQ(circle->Label, "round");  // the redeclared Caption
    EXPECT_EQ(circle->Caption, "");
    EXPECT_EQ(circle->Color, TColor::clBlue);
    EXPECT_EQ(GetEnumProp(obj, *cls.FindProperty("Color")), "clBlue");
    EXPECT_EQ(GetEnumProp(obj, *cls.FindProperty("Visible")), "False");
    // Radius is a float, so 0.1 comes back rounded to single precision.
    EXPECT_DOUBLE_EQ(GetFloatProp(obj, *cls.FindProperty("Radius")), static_cast<double>(0.1f));
    EXPECT_EQ(GetOrdProp(obj, *cls.FindProperty("Styles")), 5);
    EXPECT_EQ(GetOrdProp(obj, *cls.FindProperty("Big")), int64_t{1} << 40);
    EXPECT_EQ(GetObjectProp(obj, *cls.FindProperty("Next")), obj);

    // Setting the read-only Visible and reading Width as a string both throw EPropertyError. An
    // object that is not a TShape cannot go into Next, which throws EInvalidCast.
    EXPECT_THROW(SetOrdProp(obj, *cls.FindProperty("Visible"), 1), EPropertyError);
    EXPECT_THROW(GetStrProp(obj, *cls.FindProperty("Width")), EPropertyError);
    TObject* stranger = New<TObject>();
    EXPECT_THROW(SetObjectProp(obj, *cls.FindProperty("Next"), stranger), EInvalidCast);
    stranger->Free();
    obj->Free();
}

TEST(ObjectTest, PropertyOfAnotherClassOrOnNilIsRefused)
{
    const PropInfo& radius = *TCircle::StaticClass().FindProperty("Radius");
    const PropInfo& width = *TShape::StaticClass().FindProperty("Width");
    TShape* shape = New<TShape>(7);
    try {
        // A property works only on its declaring class and that class's descendants. The message
        // names both the property and the object's class.
        GetFloatProp(shape, radius);
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "Property Radius does not belong to class TShape");
    }
    EXPECT_THROW(SetFloatProp(shape, radius, 1), EPropertyError);
    EXPECT_EQ(GetOrdProp(shape, width), 7);  // an ancestor's property is fine
    // A nil object is refused with EPropertyError, for reading and writing alike.
    EXPECT_THROW(GetOrdProp(nullptr, width), EPropertyError);
    EXPECT_THROW(SetStrProp(nullptr, *TShape::StaticClass().FindProperty("Caption"), "x"), EPropertyError);
    shape->Free();
}

namespace other {

// Another class with a registered class's name.
class TShape : public TObject {
    RTL_DECLARE_CLASS(TShape)
};
RTL_IMPLEMENT_CLASS(TShape, TObject)

}  // namespace other

TEST(ObjectTest, SecondClassUnderARegisteredNameIsRefused)
{
    // Registering the same ClassInfo twice changes nothing, while a different class under the same
    // name throws EFilerError. The test unregisters TShape at the end so the next test starts
    // without it.
    RegisterClass(TShape::StaticClass());
    RegisterClass(TShape::StaticClass());  // the same class again: nothing happens
    try {
        RegisterClass(other::TShape::StaticClass());
        FAIL();
    } catch (const EFilerError& e) {
        EXPECT_STREQ(e.what(), "A class named TShape already exists");
    }
    EXPECT_EQ(GetClass("TShape"), &TShape::StaticClass());
    UnRegisterClass(TShape::StaticClass());
}

TEST(ObjectTest, ClassRegistryIsCaseInsensitive)
{
    // This check relies on TShape being unregistered at this point.
    EXPECT_EQ(GetClass("TShape"), nullptr);
    RegisterClass(TShape::StaticClass());
    EXPECT_EQ(GetClass("tshape"), &TShape::StaticClass());
    EXPECT_EQ(&FindClass("TSHAPE"), &TShape::StaticClass());
    // FindClass returns a reference and throws EClassNotFound when the name is missing, where
    // GetClass returns nullptr.
    TObject* made = FindClass("TShape").CreateBare();
    EXPECT_EQ(made->ClassName(), "TShape");
    made->Free();
    UnRegisterClass(TShape::StaticClass());
    try {
        FindClass("TShape");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Class TShape not found");
    }
    // An abstract class cannot be created bare: CanCreateBare answers false, and CreateBare throws
    // EClassNotFound.
    EXPECT_FALSE(TAbstract::StaticClass().CanCreateBare());
    EXPECT_THROW(TAbstract::StaticClass().CreateBare(), EClassNotFound);
}

// ---------------------------------------------------------------- interfaces

class IGreeter : public virtual IInterface {
public:
    virtual std::string Greet() = 0;
};

class ILoud : public virtual IGreeter {
public:
    virtual std::string Shout() = 0;
};

// This counts the calls to TGreeter's destructor, so the tests can see when the counted references
// have freed it.
int gDestroyed = 0;

class TGreeter : public TInterfacedObject, public virtual ILoud {
    RTL_DECLARE_CLASS(TGreeter)
public:
    ~TGreeter() override { ++gDestroyed; }
    // Both counting calls are forwarded to TInterfacedObject, so the object and its interface
    // pointers share one count.
    int32_t _AddRef() override { return TInterfacedObject::_AddRef(); }
    int32_t _Release() override { return TInterfacedObject::_Release(); }
    std::string Greet() override { return "hello"; }
    std::string Shout() override { return "HELLO"; }
};

RTL_IMPLEMENT_CLASS(TGreeter, TInterfacedObject)

TEST(InterfaceTest, QueryAndCountedReferences)
{
    gDestroyed = 0;
    TGreeter* greeter = New<TGreeter>();
    // New leaves the count at 0. Each IntfPtr adds one, making 2, and Query adds nothing. When a
    // and b leave the scope, the count reaches zero and the object is destroyed.
    EXPECT_EQ(greeter->RefCount(), 0);
    {
        IntfPtr<IGreeter> a = QueryPtr<IGreeter>(static_cast<TObject*>(greeter));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Greet(), "hello");
        // Twice more: the cached answer must be the same pointer.
        EXPECT_EQ(Query<IGreeter>(static_cast<TObject*>(greeter)), a.Get());
        EXPECT_EQ(Query<IGreeter>(static_cast<TObject*>(greeter)), a.Get());
        IntfPtr<ILoud> b = QueryPtr<ILoud>(a.Get());
        EXPECT_EQ(b->Shout(), "HELLO");
        EXPECT_EQ(greeter->RefCount(), 2);
        EXPECT_EQ(ObjectOf(b.Get()), greeter);
    }
    EXPECT_EQ(gDestroyed, 1);

    TObject* plain = New<TObject>();
    EXPECT_EQ(Query<IGreeter>(plain), nullptr);
    EXPECT_EQ(Query<IGreeter>(plain), nullptr);
    EXPECT_FALSE(Supports<IInterface>(plain));
    // With no interface, these calls change nothing, so plain still needs its explicit Free.
    ObjectAddRef(plain);  // no interface: nothing happens
    ObjectRelease(plain);
    plain->Free();
    EXPECT_EQ(Query<IGreeter>(static_cast<TObject*>(nullptr)), nullptr);
}

TEST(InterfaceTest, FreeingACountedObjectWithReferencesIsRefused)
{
    gDestroyed = 0;
    TGreeter* greeter = New<TGreeter>();
    greeter->_AddRef();
    // Free is refused while the count is 1. The last _Release brings the count to 0 and destroys
    // the object.
    EXPECT_THROW(greeter->Free(), EInvalidPointer);
    EXPECT_EQ(greeter->_Release(), 0);
    EXPECT_EQ(gDestroyed, 1);
}

// Type checks walk the class metadata: a class whose code (and so metadata) is
// present twice in the process, as with a class compiled into two shared
// libraries, is still one class; a class that declared no metadata of its own
// answers as its nearest declared ancestor.
TEST(ObjectTest, TypeChecksFollowTheMetadata)
{
    // This second ClassInfo for TCircle is built separately from the static one, yet InheritsFrom
    // treats the two as the same class in both directions. TShape still does not inherit from it,
    // and other::TShape, despite sharing the name TShape, is unrelated to TShape.
    const ClassInfo second = ClassBuilder<TCircle, TShape>("TCircle").Build();
    EXPECT_NE(&second, &TCircle::StaticClass());
    EXPECT_TRUE(TCircle::StaticClass().InheritsFrom(second));
    EXPECT_TRUE(second.InheritsFrom(TCircle::StaticClass()));
    EXPECT_FALSE(TShape::StaticClass().InheritsFrom(second));
    EXPECT_FALSE(other::TShape::StaticClass().InheritsFrom(TShape::StaticClass()));

    TShape* forgetful = ::new TForgetful();
    TObject* obj = forgetful;
    const TObject* constant = obj;
    struct Case {
        const char* Name;
        bool Got;
        bool Expected;
    };
    // The undeclared TForgetful passes every check that a TShape would pass. Nil gives false or
    // nullptr without throwing.
    for (const Case& c : {Case{"Is TShape", Is<TShape>(obj), true}, Case{"Is TObject", Is<TObject>(obj), true},
                          Case{"Is TCircle", Is<TCircle>(obj), false},
                          Case{"Is other::TShape", Is<other::TShape>(obj), false},
                          Case{"As TShape", As<TShape>(obj) == forgetful, true},
                          Case{"const As TShape", As<TShape>(constant) == forgetful, true},
                          Case{"Query TShape", Query<TShape>(obj) == forgetful, true},
                          Case{"Query TCircle", Query<TCircle>(obj) == nullptr, true},
                          Case{"Is nil", Is<TShape>(static_cast<TObject*>(nullptr)), false},
                          Case{"Query nil", Query<TShape>(static_cast<TObject*>(nullptr)) == nullptr, true}})
        EXPECT_EQ(c.Got, c.Expected) << c.Name;
    EXPECT_THROW(As<TCircle>(obj), EInvalidCast);
    EXPECT_THROW(As<TCircle>(constant), EInvalidCast);
    // NearestClassType returns the metadata of the nearest declared ancestor.
    EXPECT_EQ(&obj->NearestClassType(), &TShape::StaticClass());
    rtl::Free(obj);
}
