/*
 * Tests the lifetime, interface casts and comparisons of the kel item classes. The counted test
 * subclasses raise gAlive in their constructors and lower it in their destructors. The fixture
 * sets it to zero before each test and expects zero after, so every test must destroy each counted
 * item exactly once. The tests cover how Free, the item add-ref/release pair and the global
 * TObject routines decide when an item dies; how string, double, integer, interfaced and
 * reference-ordered items compare; how the interfaces are queried; and the Value property that
 * value items publish.
 */
#include "kelItem.h"

#include "ClassBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rtl::TObject;

namespace itemtest {

// Live count of the counted test items: a leak leaves it above zero after a test, and a second
// destruction drives it below.
int gAlive = 0;

// A name-ordered item that counts its live instances.
class TCountedItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TCountedItem)
public:
    // The flag goes to the base; with false the item ignores item references and only Free
    // destroys it, as the counting-off test shows.
    explicit TCountedItem(std::string name = "x", bool refCountEnabled = true)
        : TkelNameOrderedItem(refCountEnabled), FName(std::move(name))
    {
        ++gAlive;
    }
    ~TCountedItem() override { --gAlive; }
    std::string GetName() override { return FName; }

private:
    std::string FName;
};

// Derives from the non-reference-counted base; its name is always "fixed", and it counts itself in
// gAlive like the others.
class TCountedFixed : public TkelNonReferenceCountedNameOrderedItem {
    RTL_DECLARE_CLASS(TCountedFixed)
public:
    TCountedFixed() { ++gAlive; }
    ~TCountedFixed() override { --gAlive; }
    std::string GetName() override { return "fixed"; }
};

// An interfaced integer item whose item count is the interface count, so _AddRef and _ItemAddRef
// move the same number.
class TCountedInterfaced : public TkelInterfacedIntegerItem {
    RTL_DECLARE_CLASS(TCountedInterfaced)
public:
    explicit TCountedInterfaced(int32_t value = 0) : TkelInterfacedIntegerItem(value) { ++gAlive; }
    ~TCountedInterfaced() override { --gAlive; }
};

}  // namespace itemtest

using namespace itemtest;

// Registers the test classes with their parents in the rtl class system, which CreateBare,
// StaticClass and As rely on.
RTL_IMPLEMENT_CLASS(TCountedItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TCountedFixed, TkelNonReferenceCountedNameOrderedItem)
RTL_IMPLEMENT_CLASS(TCountedInterfaced, TkelInterfacedIntegerItem)

namespace {

class ItemTest : public ::testing::Test {
protected:
    void SetUp() override { gAlive = 0; }
    void TearDown() override { EXPECT_EQ(gAlive, 0) << "items leaked or were destroyed twice"; }
};

// Hands an item back as a plain TObject*, so routines that take the base type can be tested;
// before rtl::Free it must be cast back with rtl::As so the item's Free is chosen.
template <class T, class... A>
TObject* Make(A&&... args)
{
    return rtl::New<T>(std::forward<A>(args)...);
}

}  // namespace

TEST_F(ItemTest, FreshItemIsDestroyedByFree)
{
    TCountedItem* item = rtl::New<TCountedItem>();
    EXPECT_EQ(gAlive, 1);
    // A new item starts at count 0, and Free at count 0 destroys it at once.
    EXPECT_EQ(item->RefCount(), 0);
    item->Free();
    EXPECT_EQ(gAlive, 0);
}

TEST_F(ItemTest, ContainerReferenceDecidesLifetime)
{
    TCountedItem* item = rtl::New<TCountedItem>();
    EXPECT_EQ(item->_ItemAddRef(), 1);  // a container takes it
    EXPECT_EQ(item->_ItemAddRef(), 2);  // someone keeps it
    // The count goes from 2 to 1; the call answers false because the item was not destroyed.
    EXPECT_FALSE(TObjectItemRelease(item));  // the container lets go
    EXPECT_EQ(gAlive, 1);
    item->Free();  // the keeper's reference: the last one
    EXPECT_EQ(gAlive, 0);
}

TEST_F(ItemTest, CountingOffItemSurvivesContainersAndDiesByFree)
{
    TCountedItem* item = rtl::New<TCountedItem>("x", false);
    EXPECT_FALSE(item->RefCountEnabled());
    // With counting off, both calls answer -1 and leave the count where it was.
    EXPECT_EQ(item->_ItemAddRef(), -1);
    EXPECT_EQ(item->_ItemRelease(), -1);
    EXPECT_FALSE(TObjectItemRelease(item));
    EXPECT_EQ(gAlive, 1);
    item->Free();
    EXPECT_EQ(gAlive, 0);
}

TEST_F(ItemTest, ObjectFreeOfAReferencedItemRaisesAndKeepsItAlive)
{
    TCountedItem* item = rtl::New<TCountedItem>();
    item->_ItemAddRef();
    TObject* asObject = item;
    try {
        asObject->Free();  // TObject::Free: bypasses the item Free
        FAIL() << "no exception";
    } catch (const ERefCountException& e) {
        EXPECT_STREQ(e.what(),
                     "Destroy called with a reference count > 0. Make sure that the item that is being destroyed is "
                     "casted to the right type.");
    }
    EXPECT_EQ(gAlive, 1);
    // The failed Free changed nothing: the name is still there and the count is still 1.
    EXPECT_EQ(item->GetName(), "x");  // still usable
    // The item's Free drops the one reference from 1 to 0, which destroys it.
    rtl::Free(item);                  // the static type picks the item Free
    EXPECT_EQ(gAlive, 0);
}

TEST_F(ItemTest, NonReferenceCountedItemsIgnoreReferencesAndFree)
{
    TCountedFixed* item = rtl::New<TCountedFixed>();
    EXPECT_EQ(item->_ItemAddRef(), -1);
    EXPECT_EQ(item->_ItemRelease(), -1);
    TObjectItemAddRef(item);
    EXPECT_FALSE(TObjectItemRelease(item));
    // Free leaves this kind alive (gAlive stays 1), so only Destroy ends it.
    item->Free();
    EXPECT_EQ(gAlive, 1);
    EXPECT_EQ(item->RefCount(), 0);
    rtl::Destroy(item);  // passes the check: the count never moved
    EXPECT_EQ(gAlive, 0);
}

TEST_F(ItemTest, ReleasingAnItemAtZeroDestroysIt)
{
    TCountedItem* item = rtl::New<TCountedItem>();
    // An item nobody holds is destroyed by a release at count 0, and the call answers true.
    EXPECT_TRUE(TObjectItemRelease(item));
    EXPECT_EQ(gAlive, 0);

    item = rtl::New<TCountedItem>();
    TObjectItemAddRef(item);
    EXPECT_EQ(item->RefCount(), 1);
    // The count goes 0, 1, 0: the release that reaches zero destroys the item and answers true.
    EXPECT_TRUE(TObjectItemRelease(item));
    EXPECT_EQ(gAlive, 0);
}

TEST_F(ItemTest, GlobalRoutinesOnObjectsWithoutItemInterfaces)
{
    TObject* plain = rtl::New<TObject>();
    // A plain TObject has no item interfaces, so the item routines do nothing and answer false; a
    // null pointer is accepted the same way.
    TObjectItemAddRef(plain);
    EXPECT_FALSE(TObjectItemRelease(plain));
    TObjectAddRef(plain);
    TObjectRelease(plain);
    TObjectItemAddRef(nullptr);
    EXPECT_FALSE(TObjectItemRelease(nullptr));

    struct Case {
        TObject* (*cast)(TObject*);
        const char* message;
    };
    const Case cases[] = {
        {[](TObject* o) -> TObject* { return rtl::ObjectOf(TObjectToIkelItem(o)); }, "Interface IkelItem not supported"},
        {[](TObject* o) -> TObject* { return rtl::ObjectOf(TObjectToIkelOrderedItem(o)); },
         "IkelOrderedItem interface not supported"},
        {[](TObject* o) -> TObject* { return rtl::ObjectOf(TObjectToIkelNameOrderedItem(o)); },
         "IkelNameOrderedItem interface not supported"},
    };
    // Each cast routine throws EIntfCastError with its own message, and the table pins each text
    // exactly.
    for (const Case& c : cases) {
        try {
            c.cast(plain);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const rtl::EIntfCastError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    plain->Free();

    // An ordered item is not name-ordered; a name-ordered one answers all three.
    TObject* number = Make<TkelIntegerItem>(1);
    EXPECT_EQ(rtl::ObjectOf(TObjectToIkelOrderedItem(number)), number);
    EXPECT_THROW(TObjectToIkelNameOrderedItem(number), rtl::EIntfCastError);
    // Cast back so that rtl::Free picks the item's Free, not TObject's.
    rtl::Free(rtl::As<TkelIntegerItem>(number));
}

// Bytes compare as unsigned values with no case folding. For example "B" (0x42) is below "a"
// (0x61), so it comes first. IsEqual must agree with CompareTo returning cmpEqual in every case.
TEST_F(ItemTest, StringItemsCompareByteWise)
{
    struct Case {
        const char* a;
        const char* b;
        TkelCompare expected;
    };
    const Case cases[] = {
        {"ab", "abc", cmpSmaller},       // a proper prefix first
        {"abc", "ab", cmpGreater},
        {"B", "a", cmpSmaller},          // upper case before lower case: no folding
        {"Z", "a", cmpSmaller},
        {"same", "same", cmpEqual},
        {"", "", cmpEqual},
        {"", "a", cmpSmaller},
        {"\x7f", "\xc3\xa9", cmpSmaller},  // bytes above 0x7F are greater (unsigned)
    };
    for (const Case& c : cases) {
        TkelStringItem* a = rtl::New<TkelStringItem>(c.a);
        TkelStringItem* b = rtl::New<TkelStringItem>(c.b);
        EXPECT_EQ(a->CompareTo(b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(a->IsEqual(b), c.expected == cmpEqual) << c.a << " vs " << c.b;
        // Neither item was ever referenced, so Free at count 0 destroys each one.
        a->Free();
        b->Free();
    }
}

TEST_F(ItemTest, DoubleItemsOrderNaNAsGreaterBothWays)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a;
        double b;
        TkelCompare expected;
    };
    // -0.0 and 0.0 compare equal, as IEEE comparison makes them.
    const Case cases[] = {
        {1.0, 2.0, cmpSmaller}, {2.0, 1.0, cmpGreater}, {1.5, 1.5, cmpEqual},
        {-0.0, 0.0, cmpEqual},  {-inf, inf, cmpSmaller},
        // An unordered comparison answers cmpGreater from either side, so a NaN
        // compares greater than everything and everything greater than a NaN.
        {nan, 1.0, cmpGreater}, {1.0, nan, cmpGreater}, {nan, nan, cmpGreater}, {nan, inf, cmpGreater},
    };
    for (const Case& c : cases) {
        TkelDoubleItem* a = rtl::New<TkelDoubleItem>(c.a);
        TkelDoubleItem* b = rtl::New<TkelDoubleItem>(c.b);
        EXPECT_EQ(a->CompareTo(b), c.expected) << c.a << " vs " << c.b;
        a->Free();
        b->Free();
    }
}

// Comparison is signed, so -5 is below INT32_MAX. An integer item accepts only integer items; a
// double item or nullptr throws EInvalidCast, from either side.
TEST_F(ItemTest, IntegerItemsCompareSignedAndOnlyWithIntegers)
{
    TkelIntegerItem* minus = rtl::New<TkelIntegerItem>(-5);
    TkelIntegerItem* big = rtl::New<TkelIntegerItem>(INT32_MAX);
    TkelDoubleItem* real = rtl::New<TkelDoubleItem>(-5.0);
    EXPECT_EQ(minus->CompareTo(big), cmpSmaller);
    EXPECT_EQ(big->CompareTo(minus), cmpGreater);
    EXPECT_EQ(minus->CompareTo(minus), cmpEqual);
    EXPECT_THROW(minus->CompareTo(real), rtl::EInvalidCast);
    EXPECT_THROW(real->CompareTo(minus), rtl::EInvalidCast);
    EXPECT_THROW(minus->CompareTo(nullptr), rtl::EInvalidCast);
    minus->Free();
    big->Free();
    real->Free();
}

TEST_F(ItemTest, InterfacedValueItemsCompareWithPlainOnes)
{
    auto* iInt = rtl::New<TkelInterfacedIntegerItem>(7);
    auto* iReal = rtl::New<TkelInterfacedDoubleItem>(2.5);
    auto* iText = rtl::New<TkelInterfacedStringItem>("b");
    // Each interfaced item is held by one reference first, so the add-ref/release bracket applied
    // when it is passed as an argument, as iText is in pText->CompareTo, leaves it alive.
    iInt->_ItemAddRef();
    iReal->_ItemAddRef();
    iText->_ItemAddRef();
    auto* pInt = rtl::New<TkelIntegerItem>(7);
    auto* pReal = rtl::New<TkelDoubleItem>(3.0);
    auto* pText = rtl::New<TkelStringItem>("a");

    EXPECT_EQ(iInt->CompareTo(pInt), cmpEqual);
    EXPECT_TRUE(iInt->IsEqual(pInt));
    EXPECT_EQ(iReal->CompareTo(pReal), cmpSmaller);
    EXPECT_EQ(iText->CompareTo(pText), cmpGreater);
    EXPECT_EQ(pText->CompareTo(iText), cmpSmaller);  // a plain name item reads the interfaced name
    // Numeric kinds that differ throw EInvalidCast. A string item that compares with an integer
    // item throws EIntfCastError instead, because the integer item has no name-ordered interface,
    // as the cast test above shows.
    EXPECT_THROW(iInt->CompareTo(pReal), rtl::EInvalidCast);
    EXPECT_THROW(iReal->CompareTo(pInt), rtl::EInvalidCast);
    EXPECT_THROW(iText->CompareTo(pInt), rtl::EIntfCastError);
    // The bracket kept the counted arguments' counts unchanged.
    EXPECT_EQ(iInt->RefCount(), 1);

    // GetObject answers the item itself, both directly and through IkelObjectReferencedItem
    // queried from the TObject.
    EXPECT_EQ(iInt->GetObject(), iInt);
    auto* referenced = rtl::Query<IkelObjectReferencedItem>(static_cast<TObject*>(iInt));
    ASSERT_NE(referenced, nullptr);
    EXPECT_EQ(referenced->GetObject(), iInt);

    // Each count drops from 1 to 0, which destroys the interfaced items; the plain ones were never
    // referenced and die by Free.
    EXPECT_EQ(iInt->_ItemRelease(), 0);
    EXPECT_EQ(iReal->_ItemRelease(), 0);
    EXPECT_EQ(iText->_ItemRelease(), 0);
    pInt->Free();
    pReal->Free();
    pText->Free();
}

TEST_F(ItemTest, InterfacedItemCountIsTheInterfaceCount)
{
    auto* item = rtl::New<TCountedInterfaced>(1);
    EXPECT_EQ(item->RefCount(), 0);
    // One shared count: the item add-ref takes it 0 to 1, the interface _AddRef takes it to 2, and
    // the item release brings it back to 1.
    EXPECT_EQ(item->_ItemAddRef(), 1);
    EXPECT_EQ(item->_AddRef(), 2);
    EXPECT_EQ(item->_ItemRelease(), 1);
    EXPECT_FALSE(TObjectItemRelease(item));  // answered non-zero: the bracket's release destroyed it
    EXPECT_EQ(gAlive, 0);

    item = rtl::New<TCountedInterfaced>(1);
    TObjectItemAddRef(item);
    TObjectItemAddRef(item);
    // Two item add-refs through the global routine leave the count at 2; the first release brings
    // it to 1 and the item lives on.
    EXPECT_EQ(item->RefCount(), 2);
    EXPECT_FALSE(TObjectItemRelease(item));
    EXPECT_EQ(item->RefCount(), 1);
    EXPECT_EQ(gAlive, 1);
    EXPECT_FALSE(TObjectItemRelease(item));  // see above: destroyed on the bracket's release
    EXPECT_EQ(gAlive, 0);
}

// The documented hazard: an interface-counted object that nobody holds a
// reference on is destroyed by the add-ref/release bracket of any call it is
// handed to. Callers hold a reference first.
TEST_F(ItemTest, BracketDestroysAnUnheldInterfacedArgument)
{
    // The probe holds one reference, so calling on it does not end it; TkelInterfacedIntegerItem
    // is not a counted class, so gAlive never sees it.
    auto* probe = rtl::New<TkelInterfacedIntegerItem>(1);
    probe->_ItemAddRef();
    auto* unheld = rtl::New<TCountedInterfaced>(1);
    EXPECT_TRUE(probe->IsEqual(unheld));
    EXPECT_EQ(gAlive, 0);  // gone: the caller's pointer now dangles

    auto* held = rtl::New<TCountedInterfaced>(1);
    held->_ItemAddRef();
    // The held argument goes 1, 2, 1 through the bracket and survives, and its final release
    // destroys it.
    EXPECT_TRUE(probe->IsEqual(held));
    EXPECT_EQ(gAlive, 1);
    EXPECT_EQ(held->RefCount(), 1);
    held->_ItemRelease();
    EXPECT_EQ(gAlive, 0);
    probe->_ItemRelease();
}

TEST_F(ItemTest, ReferenceOrderedItemsFormATotalOrder)
{
    // Reference-ordered items compare by identity: an item equals only itself, and the two
    // directions between different items give different, non-equal answers.
    auto* a = rtl::New<TkelReferenceOrderedItem>();
    auto* b = rtl::New<TkelReferenceOrderedItem>();
    EXPECT_EQ(a->CompareTo(a), cmpEqual);
    EXPECT_TRUE(a->IsEqual(a));
    EXPECT_FALSE(a->IsEqual(b));
    TkelCompare ab = a->CompareTo(b);
    TkelCompare ba = b->CompareTo(a);
    EXPECT_NE(ab, cmpEqual);
    EXPECT_NE(ab, ba);  // antisymmetric; which one is smaller differs between runs
    a->Free();
    b->Free();
}

TEST_F(ItemTest, QueryInterfaceByIdentifier)
{
    auto* text = rtl::New<TkelStringItem>("a");
    auto* number = rtl::New<TkelIntegerItem>(1);
    void* intf = nullptr;
    // On success the out pointer is the item cast to the requested interface.
    EXPECT_EQ(text->QueryInterface(IkelNameOrderedItem::IID, &intf), rtl::S_OK);
    EXPECT_EQ(intf, static_cast<IkelNameOrderedItem*>(text));
    EXPECT_EQ(text->QueryInterface(IkelItem::IID, &intf), rtl::S_OK);
    EXPECT_EQ(intf, static_cast<IkelItem*>(text));
    EXPECT_EQ(number->QueryInterface(IkelOrderedItem::IID, &intf), rtl::S_OK);
    EXPECT_EQ(intf, static_cast<IkelOrderedItem*>(number));
    EXPECT_EQ(number->QueryInterface(IkelNameOrderedItem::IID, &intf), rtl::E_NOINTERFACE);
    // On E_NOINTERFACE the out pointer is cleared, even though the call before had set it.
    EXPECT_EQ(intf, nullptr);
    EXPECT_NE(IkelItem::IID, IkelOrderedItem::IID);
    EXPECT_EQ(IkelOrderedItem::IID.d1, 0x9AE52776u);
    EXPECT_EQ(IkelNameOrderedItem::IID.d4[7], 0xB0);
    text->Free();
    number->Free();
}

TEST_F(ItemTest, ValueItemsPublishValue)
{
    struct Case {
        const rtl::ClassInfo& cls;
        rtl::TypeKind kind;
        const char* typeName;
    };
    const Case cases[] = {
        {TkelStringItem::StaticClass(), rtl::TypeKind::LString, "String"},
        {TkelIntegerItem::StaticClass(), rtl::TypeKind::Integer, "Integer"},
        {TkelDoubleItem::StaticClass(), rtl::TypeKind::Float, "Double"},
    };
    for (const Case& c : cases) {
        // Each value class publishes exactly one property, named Value, with the kind and type
        // name in the table, and it can be read and written.
        ASSERT_EQ(c.cls.Properties().size(), 1u) << c.cls.Name();
        const rtl::PropInfo* p = c.cls.FindProperty("Value");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->TypeName(), c.typeName);
        EXPECT_TRUE(p->Readable() && p->Writable());
    }

    // Bare instances (as a reader makes them) are filled through the property.
    TObject* text = TkelStringItem::StaticClass().CreateBare();
    // The value written through the property is read back through the item's own getter. This
    // shows the property sets what the item reports.
    rtl::SetStrProp(text, *TkelStringItem::StaticClass().FindProperty("Value"), "abc");
    EXPECT_EQ(rtl::As<TkelStringItem>(text)->GetName(), "abc");
    TObject* number = TkelIntegerItem::StaticClass().CreateBare();
    rtl::SetOrdProp(number, *TkelIntegerItem::StaticClass().FindProperty("Value"), -3);
    EXPECT_EQ(rtl::As<TkelIntegerItem>(number)->GetValue(), -3);
    TObject* real = TkelDoubleItem::StaticClass().CreateBare();
    rtl::SetFloatProp(real, *TkelDoubleItem::StaticClass().FindProperty("Value"), 0.25);
    EXPECT_EQ(rtl::GetFloatProp(real, *TkelDoubleItem::StaticClass().FindProperty("Value")), 0.25);
    // Cast to TkelItem so rtl::Free takes the item Free for all three kinds.
    rtl::Free(rtl::As<TkelItem>(text));
    rtl::Free(rtl::As<TkelItem>(number));
    rtl::Free(rtl::As<TkelItem>(real));

    // The abstract base cannot be made bare, and the interfaced string item publishes no
    // properties of its own.
    EXPECT_FALSE(TkelItem::StaticClass().CanCreateBare());  // abstract
    EXPECT_TRUE(TkelInterfacedStringItem::StaticClass().Properties().empty());
}
