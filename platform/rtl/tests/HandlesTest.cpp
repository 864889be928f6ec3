#include "Handles.h"

#include "ClassBuilder.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace handlestest {

int gAlive = 0;

// Counts its instances; refuses to die while Stubborn is set.
class TTracked : public TObject {
    RTL_DECLARE_CLASS(TTracked)
public:
    TTracked() { ++gAlive; }
    ~TTracked() override { --gAlive; }
    void BeforeDestruction() override
    {
        if (Stubborn)
            throw Exception("still needed");
    }
    bool Stubborn = false;
};

// A minimal item: destroys itself when its last item reference is dropped,
// and its Free drops one reference, as the container library's items do.
class TCounted : public TTracked {
    RTL_DECLARE_CLASS(TCounted)
public:
    int32_t _ItemAddRef() { return ++FCount; }
    int32_t _ItemRelease()
    {
        if (FCount > 0)
            --FCount;
        if (FCount > 0)
            return FCount;
        Destroy(this);
        return 0;
    }
    void Free() { _ItemRelease(); }
    int32_t Count() const { return FCount; }

private:
    int32_t FCount = 0;
};

}  // namespace handlestest

using namespace handlestest;

RTL_IMPLEMENT_CLASS(TTracked, TObject)
RTL_IMPLEMENT_CLASS(TCounted, TTracked)

TEST(HandlesTest, OwnedFreesOnEveryWayOut)
{
    gAlive = 0;
    {
        Owned<TTracked> a = MakeOwned<TTracked>();
        Owned<TObject> b(std::move(a));  // converts, moves ownership
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(gAlive, 1);
    }
    EXPECT_EQ(gAlive, 0);
    try {
        Owned<TTracked> a = MakeOwned<TTracked>();
        throw Exception("leaving");
    } catch (const Exception&) {
    }
    EXPECT_EQ(gAlive, 0);

    Owned<TTracked> kept = MakeOwned<TTracked>();
    TTracked* raw = kept.Release();
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(gAlive, 1);
    rtl::Free(raw);
    EXPECT_EQ(gAlive, 0);
}

TEST(HandlesTest, OwnedItemDropsTheCreatorsReference)
{
    // The static type picks Free: a fresh item dies, a shared one loses one reference.
    gAlive = 0;
    TCounted* shared = New<TCounted>();
    shared->_ItemAddRef();  // another holder
    {
        Owned<TCounted> fresh(New<TCounted>());
        Owned<TCounted> mine(shared);
        shared->_ItemAddRef();  // the creator's reference, dropped by the handle
    }
    EXPECT_EQ(gAlive, 1);
    EXPECT_EQ(shared->Count(), 1);
    shared->Free();
    EXPECT_EQ(gAlive, 0);
}

TEST(HandlesTest, ReleaseThatRaises)
{
    gAlive = 0;
    TTracked* obj = New<TTracked>();
    obj->Stubborn = true;
    {
        // Reset lets the exception pass; the object stays alive and unowned.
        Owned<TTracked> h(obj);
        EXPECT_THROW(h.Reset(), Exception);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(gAlive, 1);
    }
    {
        // The destructor cannot raise: it drops the exception, the object lives on.
        Owned<TTracked> h(obj);
    }
    EXPECT_EQ(gAlive, 1);
    obj->Stubborn = false;
    rtl::Free(obj);
    EXPECT_EQ(gAlive, 0);
}

TEST(HandlesTest, ItemRefHoldsOneReferencePerHandle)
{
    gAlive = 0;
    TCounted* a = New<TCounted>();
    TCounted* b = New<TCounted>();  // equal in every field to a, but distinct
    {
        ItemRef<TCounted> first(a);
        ItemRef<TCounted> copy = first;
        EXPECT_EQ(a->Count(), 2);
        copy = ItemRef<TCounted>(b);
        EXPECT_EQ(a->Count(), 1);
        EXPECT_EQ(b->Count(), 1);

        // Resetting to the object held, when the handle holds its last
        // reference, keeps it alive: the new reference is taken first.
        copy.Reset(copy.Get());
        EXPECT_EQ(b->Count(), 1);
        EXPECT_EQ(gAlive, 2);

        ItemRef<TCounted> moved(std::move(first));
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(a->Count(), 1);
    }
    EXPECT_EQ(gAlive, 0);  // the handles held the last references
}

TEST(HandlesTest, ItemRefBackReference)
{
    // Two objects that refer to each other through ItemRef members: dropping
    // the links first (as a BeforeDestruction does) frees both.
    struct TNode : TCounted {
        ItemRef<TCounted> Link;
    };
    gAlive = 0;
    auto* x = ::new TNode();
    auto* y = ::new TNode();
    ItemRef<TNode> holdX(x);
    x->Link.Reset(y);
    y->Link.Reset(x);
    EXPECT_EQ(x->Count(), 2);
    y->Link.Free();  // y (held only by x) and x's link to it
    x->Link.Free();
    EXPECT_EQ(gAlive, 1);
    holdX.Free();
    EXPECT_EQ(gAlive, 0);
}
