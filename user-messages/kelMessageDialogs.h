// The interface every message dialog goes through.
//
// TkelUserMessaging decides whether and how a message is shown and hands the
// dialog to an IkelMessageDialogs: the Qt message forms in a program, a
// scripted answerer in tests (kelScriptedMessageDialogs.h), so that no test
// ever waits on a window. A dialog is described by a request that holds a copy
// of everything it shows: a modeless dialog may outlive the message it came
// from, which its caller frees as soon as Show returns.
#pragma once

#include "kelMessage.h"
#include "kelUserMessages.h"

#include <array>
#include <cstdint>
#include <string>

class IkelTranslator;

// The eleven buttons of a message form, in the order of their tags.
constexpr int kelFormButtonCount = 11;

// The texts a message form shows of its own: the window caption of each kind
// (Question, Information, Debug, Warning, Error, Fatal error), the buttons by
// tag (Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Yes to all, No to all,
// Help) and the "never show again" box. A program gives them in the language
// of its messages; a translator given to the messaging translates them further.
struct TkelMessageFormTexts {
    std::array<std::string, 6> KindCaptions;
    std::array<std::string, kelFormButtonCount> ButtonCaptions;
    std::string NeverShowAgain;
};
// The designed English texts ("Information", "&Yes", ...).
const TkelMessageFormTexts& EnglishMessageFormTexts();
// The same in Dutch ("Informatie", "&Ja", ...).
const TkelMessageFormTexts& DutchMessageFormTexts();

enum TkelMessageDlgStyle : uint8_t {
    mdsStandard,  // a bold title line above the text
    mdsWindows,   // the title in the window caption
};

// What one message dialog shows.
struct TkelMessageDialogRequest {
    TkelMessageDlgStyle Style = mdsStandard;
    TkelMessageType MessageType = mtkNone;  // one of the six kinds
    int32_t Code = 0;
    std::string Title;  // the message's caption
    std::string Text;
    bool ShowMessageCode = false;
    // A question's buttons and the one with the focus; other kinds show OK only.
    TkelButtons Buttons;
    TkelButton FocusButton = mbtnUnknown;
    // The "never show this message again" box: offered, and its initial state.
    bool NeverShowAgain = false;
    bool NeverShowAgainChecked = false;
    // The second check box: offered, its initial state and its caption.
    bool AditionalOption = false;
    bool AditionalOptionChecked = false;
    std::string AditionalOptionCaption;
    bool Modal = true;
    // The dialog's own texts.
    TkelMessageFormTexts FormTexts = EnglishMessageFormTexts();
    // Translates the dialog's own texts when it is made; may be nil. Not owned,
    // and not used after the dialog has been made.
    IkelTranslator* Translator = nullptr;

    bool IsQuestion() const { return MessageType == mtkQuestion; }
};

// How a modal dialog was closed.
struct TkelMessageDialogAnswer {
    // The button clicked; mbtnCloseDlg when the dialog was closed without one.
    // Only a question's answer is read.
    TkelButton Button = mbtnCloseDlg;
    // The final states of the check boxes that were offered.
    bool NeverShowAgainChecked = false;
    bool AditionalOptionChecked = false;
};

class IkelMessageDialogs {
public:
    // Shows the dialog and returns how it was closed.
    virtual TkelMessageDialogAnswer ShowModal(const TkelMessageDialogRequest& Request) = 0;
    // Shows the dialog and returns at once; the dialog keeps its own copy of
    // Request and frees itself when closed.
    virtual void ShowModeless(const TkelMessageDialogRequest& Request) = 0;

protected:
    ~IkelMessageDialogs() = default;
};
