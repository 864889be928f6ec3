/*
 * Checks the button enumeration's name conversions and bit set, the user message classes with
 * their defaults and the free helpers that read and write their options, the info set that
 * remembers an answer per message code, and a per-kind configuration. Objects come from rtl::New
 * and are held by rtl::Owned or freed explicitly, so no test depends on another's state.
 */
#include "kelUserMessages.h"

#include "Exceptions.h"
#include "Handles.h"
#include "wobDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace wobtest;

namespace {

TEST(Buttons, NamesRoundTripInTheirOrder)
{
    // The loop reads names[i] for every ordinal below kelButtonCount, so this array must list one
    // name per button in enum order, mbtnUnknown at 0 through mbtnCloseDlg at 12.
    const char* names[] = {"mbtnUnknown", "mbtnYes",     "mbtnNo",      "mbtnOK",       "mbtnCancel",
                           "mbtnAbort",   "mbtnRetry",   "mbtnIgnore",  "mbtnAll",      "mbtnNoToAll",
                           "mbtnYesToAll", "mbtnHelp",   "mbtnCloseDlg"};
    for (int i = 0; i < kelButtonCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BtnToStr(static_cast<TkelButton>(i)), names[i]);
        EXPECT_EQ(StrToBtn(names[i]), static_cast<TkelButton>(i));
    }
}

TEST(Buttons, UnknownValuesAndNamesGiveUnknown)
{
    // 13 is one past mbtnCloseDlg, the highest ordinal, and 255 is far beyond it; BtnToStr answers
    // both with the mbtnUnknown name.
    EXPECT_EQ(BtnToStr(static_cast<TkelButton>(13)), "mbtnUnknown");
    EXPECT_EQ(BtnToStr(static_cast<TkelButton>(255)), "mbtnUnknown");
    // StrToBtn matches the whole name exactly: another case, a trailing space, the empty string, a
    // bare word or a longer name all give mbtnUnknown.
    for (const char* name : {"mbtnyes", "MBTNOK", "mbtnOK ", "", "Yes", "mbtnCloseDialog"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StrToBtn(name), mbtnUnknown);
    }
}

TEST(Buttons, SetHoldsBitNForButtonN)
{
    // Button n sits at bit n: mbtnYes 1, mbtnNo 2 and mbtnHelp 11 give a mask of 2 + 4 + 2048 =
    // 2054.
    TkelButtons set{mbtnYes, mbtnNo, mbtnHelp};
    EXPECT_EQ(set.Bits(), (1u << 1) | (1u << 2) | (1u << 11));
    EXPECT_TRUE(set.Contains(mbtnNo));
    EXPECT_FALSE(set.Contains(mbtnOK));
    set.Exclude(mbtnNo);
    set.Include(mbtnCloseDlg);
    // Dropping mbtnNo and adding mbtnCloseDlg at bit 12 leaves 2 + 2048 + 4096 = 6146, and
    // FromBits builds an equal set from that mask.
    EXPECT_EQ(set, TkelButtons::FromBits((1u << 1) | (1u << 11) | (1u << 12)));
    EXPECT_TRUE(TkelButtons{}.IsEmpty());
}

TEST(UserMessages, CreateFillsTheBaseMessageAndTheDefaults)
{
    rtl::Owned<TkelERUserMessage> error{rtl::New<TkelERUserMessage>("TForm.Save()", 100123, "Disk full", "Saving")};
    EXPECT_EQ(error->Origin(), "TForm.Save()");
    EXPECT_EQ(error->Code(), 100123);
    EXPECT_EQ(error->Text(), "Disk full");
    EXPECT_EQ(error->Caption(), "Saving");
    EXPECT_EQ(error->GetMessageType(), mtkError);
    // A user message starts modal, with both checkboxes neither offered nor ticked and an empty
    // caption for the additional option.
    EXPECT_TRUE(error->Modal);
    EXPECT_FALSE(error->ChkNeverShowAgain);
    EXPECT_FALSE(error->ChkNeverShowAgainChecked);
    EXPECT_FALSE(error->ChkAditionalOption);
    EXPECT_FALSE(error->ChkAditionalOptionChecked);
    EXPECT_EQ(error->AditionalOptionCaption, "");

    // A question also takes the offered buttons and the one to focus.
    rtl::Owned<TkelQNUserMessage> question{
        rtl::New<TkelQNUserMessage>("X()", 7, "Delete?", "Delete", TkelButtons{mbtnYes, mbtnNo}, mbtnNo)};
    EXPECT_EQ(question->GetMessageType(), mtkQuestion);
    // DefaultAnswer is 0 at creation even though DefaultButton is mbtnNo, ordinal 2; showing the
    // question through the messaging is what sets it from the button.
    EXPECT_EQ(question->DefaultAnswer(), 0);
    EXPECT_EQ(question->Buttons, (TkelButtons{mbtnYes, mbtnNo}));
    EXPECT_EQ(question->DefaultButton, mbtnNo);
}

TEST(UserMessages, KindsOfTheFiveNonQuestionClasses)
{
    // Raw pointers rather than rtl::Owned, so the pairs can sit in one vector; each message is
    // freed at the end of its own pass.
    std::vector<std::pair<TkelMessage*, TkelMessageType>> messages = {
        {rtl::New<TkelDGUserMessage>("", 1, "", ""), mtkDebug},
        {rtl::New<TkelIFUserMessage>("", 1, "", ""), mtkInformation},
        {rtl::New<TkelWAUserMessage>("", 1, "", ""), mtkWarning},
        {rtl::New<TkelERUserMessage>("", 1, "", ""), mtkError},
        {rtl::New<TkelFEUserMessage>("", 1, "", ""), mtkFatalError},
    };
    for (auto& [message, kind] : messages) {
        SCOPED_TRACE(message->ClassName());
        EXPECT_EQ(message->GetMessageType(), kind);
        EXPECT_TRUE(GetModal(message));
        SetModal(message, false);
        EXPECT_FALSE(GetModal(message));
        rtl::Free(message);
    }
}

TEST(UserMessages, HelpersReadAndWriteUserMessages)
{
    rtl::Owned<TkelWAUserMessage> warning{rtl::New<TkelWAUserMessage>("", 1, "", "")};
    // The ticked states and the caption are plain fields while the offered flags go through the
    // setters; the getters read all five back.
    warning->ChkNeverShowAgainChecked = true;
    warning->ChkAditionalOptionChecked = true;
    warning->AditionalOptionCaption = "Also for the other files";
    SetChkNeverShowAgain(warning.Get(), true);
    SetChkAditionalOption(warning.Get(), true);
    EXPECT_TRUE(GetChkNeverShowAgain(warning.Get()));
    EXPECT_TRUE(GetChkNeverShowAgainChecked(warning.Get()));
    EXPECT_TRUE(GetChkAditionalOption(warning.Get()));
    EXPECT_TRUE(GetChkAditionalOptionChecked(warning.Get()));
    EXPECT_EQ(GetAditionalOptionCaption(warning.Get()), "Also for the other files");

    rtl::Owned<TkelQNUserMessage> question{rtl::New<TkelQNUserMessage>("", 1, "", "", TkelButtons{mbtnOK}, mbtnOK)};
    SetChkNeverShowAgain(question.Get(), true);
    EXPECT_TRUE(question->ChkNeverShowAgain);
    // GetModal reports false for a question whatever SetModal is given.
    EXPECT_FALSE(GetModal(question.Get()));
    SetModal(question.Get(), true);  // a question has no Modal
    EXPECT_FALSE(GetModal(question.Get()));
}

TEST(UserMessages, HelpersDoNothingOnPlainMessages)
{
    // Messages outside the user message classes, including the informational and error kinds of
    // the plain hierarchy, carry none of the options.
    rtl::Owned<TkelIFMessage> info{rtl::New<TkelIFMessage>("", 1, "text", "caption")};
    rtl::Owned<TkelERMessage> error{rtl::New<TkelERMessage>("", 1, "text", "caption")};
    rtl::Owned<TkelMessage> plain{rtl::New<TkelMessage>("", 1, "text", "caption")};
    for (TkelMessage* message : {static_cast<TkelMessage*>(info.Get()), static_cast<TkelMessage*>(error.Get()), plain.Get()}) {
        SCOPED_TRACE(message->ClassName());
        // Every setter is a no-op on these and every getter gives false, an empty caption or
        // nullptr, so callers need no type check first.
        SetChkNeverShowAgain(message, true);
        SetChkAditionalOption(message, true);
        SetModal(message, true);
        EXPECT_FALSE(GetChkNeverShowAgain(message));
        EXPECT_FALSE(GetChkNeverShowAgainChecked(message));
        EXPECT_FALSE(GetChkAditionalOption(message));
        EXPECT_FALSE(GetChkAditionalOptionChecked(message));
        EXPECT_EQ(GetAditionalOptionCaption(message), "");
        EXPECT_FALSE(GetModal(message));
        EXPECT_EQ(UserMessageOptions(message), nullptr);
    }
}

TEST(UserMessages, BareInstancesStartAtZero)
{
    // Made through CreateBare rather than rtl::New, a user message starts with Modal false and
    // code 0, unlike a constructed one.
    rtl::TObject* bare = TkelIFUserMessage::StaticClass().CreateBare();
    TkelIFUserMessage* info = rtl::As<TkelIFUserMessage>(bare);
    EXPECT_FALSE(info->Modal);
    EXPECT_EQ(info->Code(), 0);
    rtl::Free(bare);
}

TEST(UserMessageInfoSet, AddFindRemove)
{
    rtl::Owned<TkelUserMessageInfoSet> set{rtl::New<TkelUserMessageInfoSet>()};
    // A second Add with a code already present returns false and keeps the first entry: the stored
    // flag stays false and the button mbtnOK.
    EXPECT_TRUE(set->Add(100123, false, mbtnOK));
    EXPECT_FALSE(set->Add(100123, true, mbtnYes));
    EXPECT_EQ(set->GetSize(), 1);
    TkelUserMessageInfo* info = set->GetByCode(100123);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->NeverShowAgain);
    EXPECT_EQ(info->Button, mbtnOK);

    EXPECT_TRUE(set->Add(100004, true, mbtnNo));
    EXPECT_TRUE(set->Add(100115, true, mbtnYes));
    EXPECT_TRUE(set->Add(-5, true, mbtnCancel));
    // Reading by position gives ascending codes whatever the insertion order: 100123, 100004,
    // 100115 and -5 come back as -5, 100004, 100115, 100123.
    std::vector<int32_t> order;
    for (int32_t i = 0; i < set->GetSize(); ++i)
        order.push_back(rtl::As<TkelUserMessageInfo>(set->GetElement(i))->Code);
    EXPECT_EQ(order, (std::vector<int32_t>{-5, 100004, 100115, 100123}));

    EXPECT_TRUE(set->IsElement(100004));
    EXPECT_FALSE(set->IsElement(100005));
    EXPECT_EQ(set->GetByCode(100005), nullptr);
    EXPECT_TRUE(set->Remove(100004));
    EXPECT_FALSE(set->Remove(100004));
    EXPECT_FALSE(set->IsElement(100004));
    EXPECT_EQ(set->GetSize(), 3);
}

TEST(UserMessageInfoSet, EnableKeepsTheButton)
{
    rtl::Owned<TkelUserMessageInfoSet> set{rtl::New<TkelUserMessageInfoSet>()};
    set->Add(100123, true, mbtnNo);
    set->Add(100120, true, mbtnYes);
    // Enable clears the flag of one present code and keeps its entry and button; an absent code
    // such as 42 leaves the set unchanged.
    set->Enable(100123);
    set->Enable(42);  // absent: nothing happens
    EXPECT_FALSE(set->GetByCode(100123)->NeverShowAgain);
    EXPECT_EQ(set->GetByCode(100123)->Button, mbtnNo);
    EXPECT_TRUE(set->GetByCode(100120)->NeverShowAgain);
    set->EnableAll();
    EXPECT_FALSE(set->GetByCode(100120)->NeverShowAgain);
    EXPECT_EQ(set->GetByCode(100120)->Button, mbtnYes);
    EXPECT_EQ(set->GetSize(), 2);
}

TEST(UserMessageInfoSet, InfoKeptBeyondItsRemovalStaysAlive)
{
    rtl::Owned<TkelUserMessageInfoSet> set{rtl::New<TkelUserMessageInfoSet>()};
    set->Add(1, true, mbtnYes);
    TkelUserMessageInfo* info = set->GetByCode(1);
    // The set holds items by reference count: the extra reference taken here keeps the info alive
    // after Remove, and the test's Free gives it back.
    info->_ItemAddRef();
    set->Remove(1);
    EXPECT_EQ(info->Button, mbtnYes);
    info->Free();
}

TEST(UserMessageInfoSet, ComparesOnlyWithInfos)
{
    rtl::Owned<TkelUserMessageInfoSet> set{rtl::New<TkelUserMessageInfoSet>()};
    set->Add(1, false, mbtnOK);
    // The set already holds an info, so adding an integer item meets a comparison that raises
    // rtl::EInvalidCast; the reference taken first leaves the item with the test to free.
    TkelIntegerItem* other = rtl::New<TkelIntegerItem>(1);
    other->_ItemAddRef();
    EXPECT_THROW(set->Add(other), rtl::EInvalidCast);
    other->Free();
}

// The settings file stores each remembered answer as its code, flag and
// button name; loading adds them back with Add. An mbtnCloseDlg stored by an
// earlier version still loads.
TEST(UserMessageInfoSet, RoundTripThroughButtonNames)
{
    rtl::Owned<TkelUserMessageInfoSet> saved{rtl::New<TkelUserMessageInfoSet>()};
    saved->Add(100109, true, mbtnCloseDlg);
    saved->Add(100004, false, mbtnOK);
    saved->Add(100123, true, mbtnNoToAll);

    std::map<std::string, std::string> ini;
    for (int32_t i = 0; i < saved->GetSize(); ++i) {
        TkelUserMessageInfo* info = rtl::As<TkelUserMessageInfo>(saved->GetElement(i));
        // Keys are UserMessage<i> plus Code, NeverShowAgain or Button, with i the position in the
        // sorted set, so the three entries land at 0 to 2.
        std::string key = "UserMessage" + std::to_string(i);
        ini[key + "Code"] = std::to_string(info->Code);
        ini[key + "NeverShowAgain"] = info->NeverShowAgain ? "1" : "0";
        ini[key + "Button"] = BtnToStr(info->Button);
    }

    rtl::Owned<TkelUserMessageInfoSet> loaded{rtl::New<TkelUserMessageInfoSet>()};
    for (int32_t i = 0; i < 3; ++i) {
        std::string key = "UserMessage" + std::to_string(i);
        loaded->Add(std::stoi(ini[key + "Code"]), ini[key + "NeverShowAgain"] == "1", StrToBtn(ini[key + "Button"]));
    }
    for (int32_t code : {100109, 100004, 100123}) {
        SCOPED_TRACE(code);
        ASSERT_NE(loaded->GetByCode(code), nullptr);
        EXPECT_EQ(loaded->GetByCode(code)->NeverShowAgain, saved->GetByCode(code)->NeverShowAgain);
        EXPECT_EQ(loaded->GetByCode(code)->Button, saved->GetByCode(code)->Button);
    }
}

TEST(UserMessageTypeConfig, AddsTwoSwitchesOffAtCreation)
{
    rtl::Owned<TkelUserMessageTypeConfig> config{rtl::New<TkelUserMessageTypeConfig>(mtkWarning)};
    EXPECT_EQ(config->MessageType(), mtkWarning);
    EXPECT_TRUE(config->Show());
    EXPECT_FALSE(config->ShowMessageCode);
    EXPECT_FALSE(config->AlwaysModal);
    EXPECT_EQ(config->GetName(), "Warning");
}

}  // namespace
