// User messages: the typed messages of the log (question, information, debug,
// warning, error, fatal error) with what a dialog needs besides: the buttons of
// a question and the one that has the focus, a "never show this message again"
// check box, a second freely captioned check box, and whether the dialog is
// modal. Also the remembered answers per message code (the user's choice not to
// see a message again, and the button it stood for) and the per-kind display
// configuration.
//
// The program creates a user message, hands it to TkelUserMessaging::Show,
// reads the answer and the check boxes' final states back from it and frees it.
#pragma once

#include "kelItem.h"
#include "kelMessage.h"
#include "kelMessageTypeConfig.h"
#include "kelSets.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// The buttons of a question, in their fixed order; the ordinals 1 to 11 are
// also the answers a question reports (TkelAnswer).
enum TkelButton : uint8_t {
    mbtnUnknown,   // no button chosen
    mbtnYes,
    mbtnNo,
    mbtnOK,
    mbtnCancel,
    mbtnAbort,
    mbtnRetry,
    mbtnIgnore,
    mbtnAll,
    mbtnNoToAll,
    mbtnYesToAll,
    mbtnHelp,
    mbtnCloseDlg,  // the dialog was closed without a button
};
constexpr int kelButtonCount = 13;

// A set of buttons, held in 16 bits: bit n stands for button n.
class TkelButtons {
public:
    constexpr TkelButtons() = default;
    constexpr TkelButtons(std::initializer_list<TkelButton> Buttons)
    {
        for (TkelButton b : Buttons)
            FBits = static_cast<uint16_t>(FBits | Bit(b));
    }
    static constexpr TkelButtons FromBits(uint16_t Bits)
    {
        TkelButtons result;
        result.FBits = Bits;
        return result;
    }

    constexpr uint16_t Bits() const { return FBits; }
    constexpr bool Contains(TkelButton Button) const { return (FBits & Bit(Button)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Include(TkelButton Button) { FBits = static_cast<uint16_t>(FBits | Bit(Button)); }
    constexpr void Exclude(TkelButton Button) { FBits = static_cast<uint16_t>(FBits & ~Bit(Button)); }
    friend constexpr bool operator==(TkelButtons, TkelButtons) = default;

private:
    static constexpr uint16_t Bit(TkelButton Button) { return static_cast<uint16_t>(1u << (Button & 15)); }
    uint16_t FBits = 0;
};

// "mbtnUnknown" .. "mbtnCloseDlg"; "mbtnUnknown" for any value outside 1..12.
std::string BtnToStr(TkelButton Button);
// The button of that name, compared exactly; mbtnUnknown for an unknown name.
TkelButton StrToBtn(const std::string& Name);

// ---------------------------------------------------------------- user messages

// What every user message adds to its log message. Before the dialog the
// Chk* flags ask for a check box; after a dialog that offered one, they hold its
// final checked state.
struct TkelUserMessageOptions {
    bool ChkNeverShowAgain = false;
    bool ChkNeverShowAgainChecked = false;  // the box's initial state
    bool ChkAditionalOption = false;
    bool ChkAditionalOptionChecked = false;
    std::string AditionalOptionCaption;
};

// The non-question user messages also ask for a modal dialog or not.
struct TkelModalOption {
    bool Modal = false;  // the ordinary constructor sets it; a bare instance starts at zero
};

// Declares the user message of one non-question kind: Create(Caller, Code, Text,
// Title) gives the base message Origin Caller and Caption Title, and Modal on.
#define KEL_DECLARE_USER_MESSAGE(Name, Base)                                                     \
    class Name : public Base, public TkelUserMessageOptions, public TkelModalOption {            \
        RTL_DECLARE_CLASS(Name)                                                                  \
    public:                                                                                      \
        Name() = default;                                                                        \
        Name(std::string Caller, int32_t Code, std::string Text, std::string Title)              \
            : Base(std::move(Caller), Code, std::move(Text), std::move(Title))                   \
        {                                                                                        \
            Modal = true;                                                                        \
        }                                                                                        \
    };

KEL_DECLARE_USER_MESSAGE(TkelDGUserMessage, TkelDGMessage)
KEL_DECLARE_USER_MESSAGE(TkelIFUserMessage, TkelIFMessage)
KEL_DECLARE_USER_MESSAGE(TkelWAUserMessage, TkelWAMessage)
KEL_DECLARE_USER_MESSAGE(TkelERUserMessage, TkelERMessage)
KEL_DECLARE_USER_MESSAGE(TkelFEUserMessage, TkelFEMessage)

#undef KEL_DECLARE_USER_MESSAGE

// A question. DefaultButton is, before the dialog, the button with the focus;
// after it, the button chosen (mbtnCloseDlg when the dialog was closed without
// one, the remembered answer when the dialog was skipped).
class TkelQNUserMessage : public TkelQNMessage, public TkelUserMessageOptions {
    RTL_DECLARE_CLASS(TkelQNUserMessage)
public:
    TkelQNUserMessage() = default;
    // The base question gets the default answer 0.
    TkelQNUserMessage(std::string Caller, int32_t Code, std::string Text, std::string Title, TkelButtons Buttons,
                      TkelButton DefaultButton);

    TkelButtons Buttons;
    TkelButton DefaultButton = mbtnUnknown;
};

// The user-message options of Message; nil for a message that is not a user message.
TkelUserMessageOptions* UserMessageOptions(TkelMessage* Message);
const TkelUserMessageOptions* UserMessageOptions(const TkelMessage* Message);

// Read and write the options of any message: for a message that is not a user
// message the readers answer false (the caption empty) and the writers do nothing.
bool GetChkNeverShowAgain(const TkelMessage* Message);
void SetChkNeverShowAgain(TkelMessage* Message, bool Value);
bool GetChkNeverShowAgainChecked(const TkelMessage* Message);
bool GetChkAditionalOption(const TkelMessage* Message);
void SetChkAditionalOption(TkelMessage* Message, bool Value);
bool GetChkAditionalOptionChecked(const TkelMessage* Message);
std::string GetAditionalOptionCaption(const TkelMessage* Message);
// Modal of a non-question user message; false for questions and other messages.
bool GetModal(const TkelMessage* Message);
void SetModal(TkelMessage* Message, bool Value);

// ---------------------------------------------------------------- remembered answers

// The remembered answer to one message code; ordered by Code.
class TkelUserMessageInfo : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TkelUserMessageInfo)
public:
    TkelUserMessageInfo() = default;
    TkelUserMessageInfo(int32_t Code, bool NeverShowAgain, TkelButton Button);

    // Orders by Code; obj must be a TkelUserMessageInfo (EInvalidCast otherwise).
    TkelCompare CompareTo(rtl::TObject* obj) override;

    int32_t Code = 0;
    bool NeverShowAgain = false;
    TkelButton Button = mbtnUnknown;
};

// One remembered answer per code, in code order.
class TkelUserMessageInfoSet : public TkelOrderedSet {
    RTL_DECLARE_CLASS(TkelUserMessageInfoSet)
public:
    TkelUserMessageInfoSet() = default;

    using TkelOrderedSet::Add;
    using TkelOrderedSet::IsElement;
    using TkelOrderedSet::Remove;

    // The info of Code, or nil.
    TkelUserMessageInfo* GetByCode(int32_t Code);
    bool IsElement(int32_t Code);
    // Adds a new info; false, adding nothing, when Code is already present.
    bool Add(int32_t Code, bool NeverShowAgain, TkelButton Button);
    // Removes the info of Code; false when there is none.
    bool Remove(int32_t Code);
    // Clears NeverShowAgain of Code's info, keeping its button; nothing when absent.
    void Enable(int32_t Code);
    // Clears NeverShowAgain of every info.
    void EnableAll();

private:
    SearchPosition SearchCode(int32_t Code) const;
};

// ---------------------------------------------------------------- display configuration

// The display configuration of one message kind: besides the show switch of
// its base, whether the dialog shows the message code and whether messages of
// the kind are always shown modally (both off at creation).
class TkelUserMessageTypeConfig : public TkelMessageTypeConfig {
    RTL_DECLARE_CLASS(TkelUserMessageTypeConfig)
public:
    explicit TkelUserMessageTypeConfig(TkelMessageType MessageType) : TkelMessageTypeConfig(MessageType) {}

    bool ShowMessageCode = false;
    bool AlwaysModal = false;
};
