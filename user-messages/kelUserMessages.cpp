/*
 * Implements the button name table and the accessors that reach a message's check-box and modal
 * options through cross casts. It also implements the set of remembered answers, kept in code
 * order. The readers give false or an empty caption and the writers do nothing when the message
 * lacks the option base, so callers may pass any message. The set finds a code through SearchBy,
 * and the position it returns also serves as the insertion point for Add.
 */
#include "kelUserMessages.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TkelDGUserMessage, TkelDGMessage)
RTL_IMPLEMENT_CLASS(TkelIFUserMessage, TkelIFMessage)
RTL_IMPLEMENT_CLASS(TkelWAUserMessage, TkelWAMessage)
RTL_IMPLEMENT_CLASS(TkelERUserMessage, TkelERMessage)
RTL_IMPLEMENT_CLASS(TkelFEUserMessage, TkelFEMessage)
RTL_IMPLEMENT_CLASS(TkelQNUserMessage, TkelQNMessage)
RTL_IMPLEMENT_CLASS(TkelUserMessageInfo, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TkelUserMessageInfoSet, TkelOrderedSet)
RTL_IMPLEMENT_CLASS(TkelUserMessageTypeConfig, TkelMessageTypeConfig)

namespace {

// The table is indexed by the TkelButton ordinal, so its 13 names must follow the enum's order.
const char* const buttonNames[kelButtonCount] = {
    "mbtnUnknown", "mbtnYes", "mbtnNo",  "mbtnOK",      "mbtnCancel",   "mbtnAbort",    "mbtnRetry",
    "mbtnIgnore",  "mbtnAll", "mbtnNoToAll", "mbtnYesToAll", "mbtnHelp", "mbtnCloseDlg",
};

}  // namespace

std::string BtnToStr(TkelButton Button)
{
    // Any value at or past kelButtonCount, for example 13 or 255 from a stray cast, maps to
    // "mbtnUnknown" instead of reading past the table.
    if (Button >= kelButtonCount)
        return buttonNames[mbtnUnknown];
    return buttonNames[Button];
}

TkelButton StrToBtn(const std::string& Name)
{
    // The search is linear and compares names exactly, case included; "mbtnUnknown" yields
    // mbtnUnknown by either path.
    for (int i = 0; i < kelButtonCount; ++i)
        if (Name == buttonNames[i])
            return static_cast<TkelButton>(i);
    return mbtnUnknown;
}

// ---------------------------------------------------------------- user messages

TkelQNUserMessage::TkelQNUserMessage(std::string Caller, int32_t Code, std::string Text, std::string Title,
                                     TkelButtons Buttons, TkelButton DefaultButton)
    : TkelQNMessage(std::move(Caller), Code, std::move(Text), std::move(Title), 0),
      Buttons(Buttons),
      DefaultButton(DefaultButton)
{
}

// The options are a side base of the user-message classes, reached by a cross
// cast from the message.
TkelUserMessageOptions* UserMessageOptions(TkelMessage* Message)
{
    // The options struct is a separate base, so only a dynamic cast reaches it; the result is null
    // for a null Message or for a message whose dynamic type lacks that base.
    return dynamic_cast<TkelUserMessageOptions*>(Message);
}

const TkelUserMessageOptions* UserMessageOptions(const TkelMessage* Message)
{
    return dynamic_cast<const TkelUserMessageOptions*>(Message);
}

bool GetChkNeverShowAgain(const TkelMessage* Message)
{
    const TkelUserMessageOptions* options = UserMessageOptions(Message);
    return options && options->ChkNeverShowAgain;
}

void SetChkNeverShowAgain(TkelMessage* Message, bool Value)
{
    if (TkelUserMessageOptions* options = UserMessageOptions(Message))
        options->ChkNeverShowAgain = Value;
}

bool GetChkNeverShowAgainChecked(const TkelMessage* Message)
{
    const TkelUserMessageOptions* options = UserMessageOptions(Message);
    return options && options->ChkNeverShowAgainChecked;
}

bool GetChkAditionalOption(const TkelMessage* Message)
{
    const TkelUserMessageOptions* options = UserMessageOptions(Message);
    return options && options->ChkAditionalOption;
}

void SetChkAditionalOption(TkelMessage* Message, bool Value)
{
    if (TkelUserMessageOptions* options = UserMessageOptions(Message))
        options->ChkAditionalOption = Value;
}

bool GetChkAditionalOptionChecked(const TkelMessage* Message)
{
    const TkelUserMessageOptions* options = UserMessageOptions(Message);
    return options && options->ChkAditionalOptionChecked;
}

std::string GetAditionalOptionCaption(const TkelMessage* Message)
{
    const TkelUserMessageOptions* options = UserMessageOptions(Message);
    return options ? options->AditionalOptionCaption : std::string();
}

bool GetModal(const TkelMessage* Message)
{
    // Only the non-question user messages derive TkelModalOption, so a question reads false here,
    // though MakeRequest still makes it modal.
    const TkelModalOption* modal = dynamic_cast<const TkelModalOption*>(Message);
    return modal && modal->Modal;
}

void SetModal(TkelMessage* Message, bool Value)
{
    if (TkelModalOption* modal = dynamic_cast<TkelModalOption*>(Message))
        modal->Modal = Value;
}

// ---------------------------------------------------------------- remembered answers

TkelUserMessageInfo::TkelUserMessageInfo(int32_t Code, bool NeverShowAgain, TkelButton Button)
    : Code(Code), NeverShowAgain(NeverShowAgain), Button(Button)
{
}

// The comparison uses Code alone, so two infos of one code compare equal whatever their flags.
TkelCompare TkelUserMessageInfo::CompareTo(rtl::TObject* obj)
{
    int32_t other = rtl::As<TkelUserMessageInfo>(obj)->Code;
    if (Code < other)
        return cmpSmaller;
    return Code == other ? cmpEqual : cmpGreater;
}

TkelOrderedItemStructure::SearchPosition TkelUserMessageInfoSet::SearchCode(int32_t Code) const
{
    // The callback compares the element at i with the sought Code in the same sense as CompareTo,
    // so the search agrees with the set's order.
    return SearchBy([this, Code](int32_t i) {
        int32_t code = rtl::As<TkelUserMessageInfo>(FElements[i])->Code;
        if (code < Code)
            return cmpSmaller;
        return code == Code ? cmpEqual : cmpGreater;
    });
}

TkelUserMessageInfo* TkelUserMessageInfoSet::GetByCode(int32_t Code)
{
    SearchPosition position = SearchCode(Code);
    return position.found ? rtl::As<TkelUserMessageInfo>(FElements[position.index]) : nullptr;
}

bool TkelUserMessageInfoSet::IsElement(int32_t Code)
{
    return SearchCode(Code).found;
}

bool TkelUserMessageInfoSet::Add(int32_t Code, bool NeverShowAgain, TkelButton Button)
{
    // When Code is absent, its search position is where the new info is inserted, for example
    // index 1 for Code 20 among 10 and 30.
    SearchPosition position = SearchCode(Code);
    if (position.found)
        return false;
    InsertAt(position.index, rtl::New<TkelUserMessageInfo>(Code, NeverShowAgain, Button));
    return true;
}

bool TkelUserMessageInfoSet::Remove(int32_t Code)
{
    SearchPosition position = SearchCode(Code);
    if (!position.found)
        return false;
    RemoveAt(position.index, true);
    return true;
}

void TkelUserMessageInfoSet::Enable(int32_t Code)
{
    // Only NeverShowAgain is cleared; the remembered Button stays in the info.
    if (TkelUserMessageInfo* info = GetByCode(Code))
        info->NeverShowAgain = false;
}

void TkelUserMessageInfoSet::EnableAll()
{
    // The raw element array is walked up to FSize; the order is unaffected because Code is not
    // touched.
    for (int32_t i = 0; i < FSize; ++i)
        rtl::As<TkelUserMessageInfo>(FElements[i])->NeverShowAgain = false;
}
