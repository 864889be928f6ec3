/*
 * Tests message objects and the per-kind configuration set. It checks that constructors keep their
 * arguments and that each message class reports its kind, with a derived class reporting its
 * base's kind. It also checks that the set holds one configuration per kind, finds it by kind and
 * returns nullptr outside the kinds. Every object comes from rtl::New and is released with Free,
 * including a configuration that the set refused.
 */
#include "kelMessage.h"
#include "kelMessageTypeConfig.h"

#include "ClassBuilder.h"

#include <gtest/gtest.h>

namespace {

// A library's own message derived from a kind counts as that kind.
class TUserErrorMessage : public TkelERMessage {
    // Together with RTL_IMPLEMENT_CLASS below, this registers the class with TkelERMessage as its
    // base, so the error kind and ClassName work for it.
    RTL_DECLARE_CLASS(TUserErrorMessage)
public:
    using TkelERMessage::TkelERMessage;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TUserErrorMessage, TkelERMessage)

TEST(kelMessageTest, ConstructorStoresTextAndCaptionInTheirFields)
{
    // The arguments are origin, code, text and caption in that order, so swapping the last two
    // would fail both string checks.
    TkelMessage* message = rtl::New<TkelWAMessage>("TReader.Read", 3540, "the text", "the caption");
    EXPECT_EQ(message->Origin(), "TReader.Read");
    EXPECT_EQ(message->Code(), 3540);
    EXPECT_EQ(message->Text(), "the text");
    EXPECT_EQ(message->Caption(), "the caption");
    message->Free();

    // The question kind takes a fifth argument, the default answer, which DefaultAnswer returns as
    // given (3 here).
    TkelQNMessage* question = rtl::New<TkelQNMessage>("Ask()", 7, "Continue?", "Question", TkelAnswer{3});
    EXPECT_EQ(question->DefaultAnswer(), 3);
    EXPECT_EQ(question->Text(), "Continue?");
    question->Free();
}

TEST(kelMessageTest, GetMessageTypeFollowsTheClass)
{
    // Pairing each message with its expected kind lets one loop check all eight cases and free
    // each message as it goes.
    struct Case {
        TkelMessage* message;
        TkelMessageType expected;
    };
    const Case cases[] = {
        {rtl::New<TkelQNMessage>("o", 1, "t", "c", TkelAnswer{0}), mtkQuestion},
        {rtl::New<TkelIFMessage>("o", 1, "t", "c"), mtkInformation},
        {rtl::New<TkelDGMessage>("o", 1, "t", "c"), mtkDebug},
        {rtl::New<TkelWAMessage>("o", 1, "t", "c"), mtkWarning},
        {rtl::New<TkelERMessage>("o", 1, "t", "c"), mtkError},
        {rtl::New<TkelFEMessage>("o", 1, "t", "c"), mtkFatalError},
        {rtl::New<TUserErrorMessage>("o", 1, "t", "c"), mtkError},
        {rtl::New<TkelMessage>("o", 1, "t", "c"), mtkNone},
    };
    for (const Case& c : cases) {
        // ClassName in the failure output tells which case went wrong.
        EXPECT_EQ(c.message->GetMessageType(), c.expected) << c.message->ClassName();
        c.message->Free();
    }
}

TEST(kelMessageTypeConfigTest, GetByTypeFindsEachKindAndNothingOutsideThem)
{
    TkelMessageTypeConfigSet* configs = rtl::New<TkelMessageTypeConfigSet>();
    // The loop relies on the kinds being consecutive from mtkQuestion to mtkFatalError, so ++type
    // visits each one, and Add accepts the first configuration of every kind.
    for (TkelMessageType type = mtkQuestion; type <= mtkFatalError; ++type)
        EXPECT_TRUE(configs->Add(rtl::New<TkelMessageTypeConfig>(type)));

    for (TkelMessageType type = mtkQuestion; type <= mtkFatalError; ++type) {
        TkelMessageTypeConfig* config = configs->GetByType(type);
        ASSERT_NE(config, nullptr) << int(type);
        EXPECT_EQ(config->MessageType(), type);
        // A newly made configuration has Show on.
        EXPECT_TRUE(config->Show());
    }
    // Values outside the range of kinds find no configuration.
    EXPECT_EQ(configs->GetByType(0), nullptr);
    EXPECT_EQ(configs->GetByType(7), nullptr);
    EXPECT_EQ(configs->GetByType(255), nullptr);
    configs->Free();
}

TEST(kelMessageTypeConfigTest, OneConfigurationPerKind)
{
    TkelMessageTypeConfigSet* configs = rtl::New<TkelMessageTypeConfigSet>();
    EXPECT_TRUE(configs->Add(rtl::New<TkelMessageTypeConfig>(mtkWarning)));
    TkelMessageTypeConfig* second = rtl::New<TkelMessageTypeConfig>(mtkWarning);
    // A second configuration for a kind already held makes Add return false, and the set keeps its
    // single entry.
    EXPECT_FALSE(configs->Add(second));
    second->Free();  // refused: still the creator's
    EXPECT_EQ(configs->GetSize(), 1);
    EXPECT_EQ(configs->GetByType(mtkError), nullptr);  // a kind without configuration
    configs->Free();
}

TEST(kelMessageTypeConfigTest, IsEqualComparesKinds)
{
    TkelMessageTypeConfig* a = rtl::New<TkelMessageTypeConfig>(mtkDebug);
    TkelMessageTypeConfig* b = rtl::New<TkelMessageTypeConfig>(mtkDebug);
    TkelMessageTypeConfig* c = rtl::New<TkelMessageTypeConfig>(mtkError);
    TkelStringItem* name = rtl::New<TkelStringItem>("Debug");
    // b differs from a only in Show, which proves that IsEqual ignores the show flag and compares
    // the kind.
    b->SetShow(false);
    EXPECT_TRUE(a->IsEqual(b));
    EXPECT_FALSE(a->IsEqual(c));
    EXPECT_FALSE(a->IsEqual(name));  // same name, not a configuration
    // Configurations of different kinds carry different names.
    EXPECT_NE(a->GetName(), c->GetName());
    // Casting all four objects to TkelItem lets one initializer list free objects of two classes.
    for (TkelItem* item : {static_cast<TkelItem*>(a), static_cast<TkelItem*>(b), static_cast<TkelItem*>(c),
                           static_cast<TkelItem*>(name)})
        item->Free();
}
