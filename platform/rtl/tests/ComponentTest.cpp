/*
 * Tests TComponent ownership, naming, free notifications, creation by class, published properties,
 * Assign and name paths. TLogged writes its destruction and every notification it receives into a
 * shared Log, so a test can compare the exact order of events. TFailing throws only after its
 * constructor has joined an owner. TPart is a TPersistent that reports an owner for GetNamePath.
 * Each test frees its unowned components itself; owned ones go with their owner.
 */
#include "ClassBuilder.h"
#include "Component.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace componenttest {

using Log = std::vector<std::string>;

// Records its destruction and the notifications it receives; forgets Partner when
// Partner goes.
class TLogged : public TComponent {
    RTL_DECLARE_CLASS(TLogged)
public:
    explicit TLogged(TComponent* AOwner) : TComponent(AOwner) {}
    // SetName runs after the base constructor has joined AOwner, so the name is checked against
    // the owner's other components.
    TLogged(TComponent* AOwner, const std::string& AName, Log* ALog) : TComponent(AOwner), FLog(ALog)
    {
        SetName(AName);
    }
    ~TLogged() override
    {
        if (FLog)
            FLog->push_back("destroy " + Name());
    }

    // "marked" is logged only when csDestroying is already set on entry. This lets the ordering
    // test see that each component is flagged before its destructor runs.
    void BeforeDestruction() override
    {
        if (FLog && (ComponentState() & csDestroying))
            FLog->push_back("marked " + Name());
        TComponent::BeforeDestruction();
    }

    // Writes "<self> +<other>" for opInsert and "<self> -<other>" for any other operation, then
    // forwards to the base. Partner is cleared afterwards, so a test can tell whether the removal
    // reached this component.
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        if (FLog)
            FLog->push_back(Name() + (Operation == opInsert ? " +" : " -") + AComponent->Name());
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == Partner)
            Partner = nullptr;
    }

    // Set by tests and cleared only by an opRemove notification about the same component.
    TComponent* Partner = nullptr;

private:
    // Null for components whose events a test does not record.
    Log* FLog = nullptr;
};

// Fails in AfterConstruction, after its constructor has joined the owner.
class TFailing : public TComponent {
    RTL_DECLARE_CLASS(TFailing)
    RTL_NEW_ONLY
public:
    explicit TFailing(TComponent* AOwner) : TComponent(AOwner) {}
    void AfterConstruction() override { throw EAbort("refused"); }
};

// A persistent object that has an owner.
class TPart : public TPersistent {
    RTL_DECLARE_CLASS(TPart)
public:
    // FOwner is only reported through GetOwner; it does not make the owner free this object.
    explicit TPart(TPersistent* AOwner) : FOwner(AOwner) {}

protected:
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

}  // namespace componenttest

using namespace componenttest;

RTL_IMPLEMENT_CLASS(TLogged, TComponent)
RTL_IMPLEMENT_CLASS(TFailing, TComponent)
RTL_IMPLEMENT_CLASS(TPart, TPersistent)

namespace {

// Only EComponentError is caught. Any other exception leaves the test through the lambda.
std::string ComponentError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EComponentError& e) {
        return e.Message();
    }
    return "(no EComponentError)";
}

}  // namespace

TEST(ComponentTest, OwnerFreesItsComponentsLastFirst)
{
    Log log;
    TLogged* owner = New<TLogged>(nullptr, "Owner", &log);
    TLogged* a = New<TLogged>(owner, "A", &log);
    New<TLogged>(a, "A1", &log);
    New<TLogged>(a, "A2", &log);
    New<TLogged>(owner, "B", &log);
    New<TLogged>(owner, "C", &log);
    // Only direct components are counted: A1 and A2 belong to A.
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(a->Owner(), owner);
    EXPECT_EQ(a->ComponentIndex(), 0);
    EXPECT_EQ(owner->ComponentIndex(), -1);

    log.clear();
    // The log shows components freed last to first: C, then B, then A. A frees A2 and A1 in the
    // same way before its own destructor runs, and Owner comes last.
    owner->Free();
    // Every owned component knows it is being destroyed before any is freed.
    EXPECT_EQ(log, (Log{"marked C", "destroy C", "marked B", "destroy B", "marked A",
                        "marked A2", "destroy A2", "marked A1", "destroy A1", "destroy A", "destroy Owner"}));
}

TEST(ComponentTest, FreedComponentLeavesItsOwner)
{
    Log log;
    TLogged* owner = New<TLogged>(nullptr, "Owner", &log);
    TLogged* a = New<TLogged>(owner, "A", &log);
    TLogged* b = New<TLogged>(owner, "B", &log);
    TLogged* c = New<TLogged>(owner, "C", &log);

    log.clear();
    // The removal is reported first to the owner, then to the owner's components from last to
    // first (C, B, A), with B itself still among them.
    b->Free();
    // The owner and every component it owns hear of the removal (B itself included).
    EXPECT_EQ(log, (Log{"Owner -B", "C -B", "B -B", "A -B", "destroy B"}));
    EXPECT_EQ(owner->ComponentCount(), 2);
    // Once B has gone, C moves from index 2 to index 1.
    EXPECT_EQ(c->ComponentIndex(), 1);

    c->SetComponentIndex(0);
    EXPECT_EQ(owner->Components(0), c);
    a->SetComponentIndex(99);  // clamped to the last place
    EXPECT_EQ(owner->Components(1), a);
    try {
        owner->Components(2);
        FAIL();
    } catch (const EListError& e) {
        // The failing index appears in the message.
        EXPECT_STREQ(e.what(), "List index out of bounds (2)");
    }

    // RemoveComponent lets go without freeing; InsertComponent takes over.
    TLogged* other = New<TLogged>(nullptr, "Other", &log);
    log.clear();
    other->InsertComponent(a);
    // Leaving the old owner is reported first, with its components last to first (A, then C). Only
    // after that do Other and A hear the insertion.
    EXPECT_EQ(log, (Log{"Owner -A", "A -A", "C -A", "Other +A", "A +A"}));
    EXPECT_EQ(a->Owner(), other);
    EXPECT_EQ(owner->ComponentCount(), 1);
    other->RemoveComponent(a);
    EXPECT_EQ(a->Owner(), nullptr);
    owner->RemoveComponent(a);  // not its component: nothing happens
    EXPECT_EQ(owner->ComponentCount(), 1);

    // A has no owner any more, so it is freed separately.
    a->Free();
    other->Free();
    owner->Free();
}

TEST(ComponentTest, NameRules)
{
    TComponent* owner = New<TComponent>();
    TComponent* ok = New<TComponent>(owner);

    struct Case {
        const char* name;
        bool valid;
    };
    // Accepted names start with a letter or underscore and go on with letters, digits or
    // underscores. The empty name is also accepted.
    const Case cases[] = {
        {"btnOK", true}, {"_private", true}, {"x1", true}, {"", true},
        {"1st", false},  {"two words", false}, {"dotted.name", false}, {"caf\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        const std::string error = ComponentError([&] { ok->SetName(c.name); });
        if (c.valid) {
            EXPECT_EQ(error, "(no EComponentError)") << c.name;
            EXPECT_EQ(ok->Name(), c.name);
        } else {
            EXPECT_EQ(error, std::string("Component name \"") + c.name + "\" is not a valid identifier");
        }
    }

    ok->SetName("btnOK");
    TComponent* cancel = New<TComponent>(owner);
    // The clash check ignores case. A rejected name leaves the component's Name as it was, which
    // is empty here.
    EXPECT_EQ(ComponentError([&] { cancel->SetName("BTNOK"); }), "A component named BTNOK already exists");
    EXPECT_EQ(cancel->Name(), "");
    // The only name it could clash with is its own, so changing case is allowed.
    ok->SetName("BtnOk");  // a change of case only
    EXPECT_EQ(ok->Name(), "BtnOk");
    cancel->SetName("btnCancel");
    // FindComponent also ignores case, and an empty string finds nothing.
    EXPECT_EQ(owner->FindComponent("BTNCANCEL"), cancel);
    EXPECT_EQ(owner->FindComponent("missing"), nullptr);
    EXPECT_EQ(owner->FindComponent(""), nullptr);

    // Empty names never clash; components of other owners may share a name.
    New<TComponent>(owner);
    New<TComponent>(owner);
    TComponent* elsewhere = New<TComponent>();
    TComponent* twin = New<TComponent>(elsewhere);
    twin->SetName("btnOK");
    // ... but cannot join an owner that has the name already, and stay where they were.
    EXPECT_EQ(ComponentError([&] { owner->InsertComponent(twin); }), "A component named btnOK already exists");
    EXPECT_EQ(twin->Owner(), elsewhere);

    // A component's name path is its Name alone, with no owner prefix.
    EXPECT_EQ(ok->GetNamePath(), "BtnOk");
    // Freeing elsewhere also frees twin, which it still owns.
    elsewhere->Free();
    owner->Free();
}

TEST(ComponentTest, FreeNotificationAcrossOwners)
{
    Log log;
    TLogged* form1 = New<TLogged>(nullptr, "Form1", nullptr);
    TLogged* form2 = New<TLogged>(nullptr, "Form2", nullptr);
    TLogged* target = New<TLogged>(form1, "Target", &log);
    TLogged* watcher = New<TLogged>(form2, "Watcher", &log);
    watcher->Partner = target;
    target->FreeNotification(watcher);
    EXPECT_TRUE(target->ComponentState() & csFreeNotification);
    // FreeNotification marks both sides, even though the two components have different owners.
    EXPECT_TRUE(watcher->ComponentState() & csFreeNotification);

    log.clear();
    target->Free();
    EXPECT_EQ(watcher->Partner, nullptr);
    // Form1 has no log, so only the linked watcher and Target itself record the removal.
    EXPECT_EQ(log, (Log{"Watcher -Target", "Target -Target", "destroy Target"}));
    EXPECT_FALSE(watcher->ComponentState() & csFreeNotification);

    // The other way round: the watcher goes first, the target must not call it later.
    TLogged* target2 = New<TLogged>(form1, "Target2", &log);
    target2->FreeNotification(watcher);
    watcher->Partner = target2;
    // Freeing the watcher first takes it off Target2's list, so Target2's removal is reported to
    // nobody else.
    watcher->Free();
    log.clear();
    target2->Free();
    EXPECT_EQ(log, (Log{"Target2 -Target2", "destroy Target2"}));

    // RemoveFreeNotification undoes it on both sides.
    TLogged* x = New<TLogged>(form1, "X", nullptr);
    TLogged* y = New<TLogged>(form2, "Y", nullptr);
    x->FreeNotification(y);
    y->Partner = x;
    x->RemoveFreeNotification(y);
    EXPECT_FALSE(x->ComponentState() & csFreeNotification);
    EXPECT_FALSE(y->ComponentState() & csFreeNotification);
    x->Free();
    // y->Partner still holds x's address. It is compared as a pointer only.
    EXPECT_EQ(y->Partner, x);  // not told any more

    form1->Free();
    form2->Free();
}

TEST(ComponentTest, FreeNotificationPartnerFreedByOwner)
{
    // The watcher belongs to the owner that is freed; the target lives on.
    TLogged* form = New<TLogged>(nullptr, "Form", nullptr);
    TLogged* target = New<TLogged>(nullptr, "Target", nullptr);
    TLogged* watcher = New<TLogged>(form, "Watcher", nullptr);
    New<TLogged>(form, "Sibling", nullptr);
    // The link goes from watcher to target, and it is form that frees watcher.
    watcher->FreeNotification(target);
    target->Partner = watcher;
    form->Free();
    // Destroying watcher as an owned component still tells target and drops target's flag.
    EXPECT_EQ(target->Partner, nullptr);
    EXPECT_FALSE(target->ComponentState() & csFreeNotification);
    target->Free();
}

TEST(ComponentTest, FailedConstructionLeavesTheOwner)
{
    TComponent* owner = New<TComponent>();
    // TFailing is already in the owner's list when AfterConstruction throws. Both creation paths
    // must take it out again before the exception escapes.
    EXPECT_THROW(New<TFailing>(owner), EAbort);
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_THROW(TFailing::StaticClass().CreateWithOwner(owner), EAbort);
    EXPECT_EQ(owner->ComponentCount(), 0);
    owner->Free();
}

TEST(ComponentTest, CreatedByClassNameWithOwner)
{
    TComponent* owner = New<TComponent>();
    // Class lookup ignores case: "tcomponent" finds TComponent.
    const ClassInfo& cls = FindClass("tcomponent");
    ASSERT_TRUE(cls.CanCreateWithOwner());
    // The created component joins the owner as its first component.
    TObject* made = cls.CreateWithOwner(owner);
    EXPECT_EQ(owner->Components(0), made);
    EXPECT_EQ(GetClass("TPersistent"), &TPersistent::StaticClass());

    RegisterClass(TLogged::StaticClass());
    TObject* logged = FindClass("TLogged").CreateWithOwner(owner);
    EXPECT_EQ(logged->ClassName(), "TLogged");
    EXPECT_EQ(As<TComponent>(logged)->Owner(), owner);
    UnRegisterClass(TLogged::StaticClass());

    // CreateBare makes an unowned component, so it is freed by hand.
    TObject* bare = TComponent::StaticClass().CreateBare();
    EXPECT_EQ(As<TComponent>(bare)->Owner(), nullptr);
    bare->Free();
    owner->Free();
}

TEST(ComponentTest, PublishedNameAndTag)
{
    const ClassInfo& cls = TComponent::StaticClass();
    EXPECT_TRUE(cls.HasTypeInfo());
    EXPECT_TRUE(TPersistent::StaticClass().HasTypeInfo());
    // TComponent publishes exactly two properties, in the order Name (String) then Tag (Integer).
    ASSERT_EQ(cls.Properties().size(), 2u);
    EXPECT_EQ(cls.Properties()[0]->name, "Name");
    EXPECT_EQ(cls.Properties()[0]->TypeName(), "String");
    EXPECT_EQ(cls.Properties()[1]->name, "Tag");
    EXPECT_EQ(cls.Properties()[1]->TypeName(), "Integer");

    TComponent* owner = New<TComponent>();
    TComponent* c = New<TComponent>(owner);
    New<TComponent>(owner)->SetName("Taken");
    SetStrProp(c, *cls.FindProperty("Name"), "dmMain");
    SetOrdProp(c, *cls.FindProperty("Tag"), -7);
    EXPECT_EQ(c->Name(), "dmMain");
    EXPECT_EQ(c->Tag(), -7);
    EXPECT_EQ(GetStrProp(c, *cls.FindProperty("Name")), "dmMain");
    // Writing Name through the property still checks the identifier rules and the case-insensitive
    // clash with "Taken".
    EXPECT_THROW(SetStrProp(c, *cls.FindProperty("Name"), "9lives"), EComponentError);
    EXPECT_THROW(SetStrProp(c, *cls.FindProperty("Name"), "taken"), EComponentError);
    owner->Free();
}

TEST(ComponentTest, AssignAndNamePath)
{
    TComponent* a = New<TComponent>();
    TComponent* b = New<TComponent>();
    try {
        a->Assign(b);
        FAIL();
    } catch (const EConvertError& e) {
        // Assign between components fails, with both class names in the message. A null source is
        // named "nil".
        EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TComponent");
    }
    try {
        a->Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a nil to a TComponent");
    }

    a->SetName("Form1");
    TPart* part = New<TPart>(a);
    // A name path is the owner's name path, a dot, then the class name. For example, "Form1" plus
    // "TPart" gives "Form1.TPart".
    EXPECT_EQ(part->GetNamePath(), "Form1.TPart");
    TPart* orphan = New<TPart>(b);  // an owner without a name path adds nothing
    EXPECT_EQ(orphan->GetNamePath(), "TPart");
    TPart* nested = New<TPart>(part);
    EXPECT_EQ(nested->GetNamePath(), "Form1.TPart.TPart");

    // Each TPart is freed by hand.
    nested->Free();
    orphan->Free();
    part->Free();
    b->Free();
    a->Free();
}
