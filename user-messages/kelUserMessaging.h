// TkelUserMessaging: the single entry point through which a program shows typed
// messages to its user. Per message it decides by kind whether to show it,
// honours the remembered "never show again" answers, picks modal or modeless,
// hands the dialog to the application's dialogs (IkelMessageDialogs), and
// writes the message to the program's log, shown or not.
//
// Given dialogs, the messaging object also serves, for as long as it lives:
//   - the message seam (rtl/MessageSeam.h), so that messages that library code
//     shows through the seam reach the user as user messages;
//   - the application's handler of unhandled exceptions (OnException).
// Its handlers outlive it safely in every order of installing, freeing and
// putting back: once it is freed, they pass messages and exceptions on to
// the handlers it replaced (the seam's default where there were none), and
// its destructor takes them out of the seam where they are still installed.
#pragma once

#include "Exceptions.h"
#include "MessageSeam.h"
#include "Object.h"
#include "kelMessageDialogs.h"
#include "kelUserMessages.h"

#include <exception>
#include <memory>
#include <string>

class IkelTranslator;
class TkelLog;

RTL_DECLARE_EXCEPTION(EUnknownMessageType, rtl::Exception)

class TkelUserMessaging : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelUserMessaging)
public:
    // Application: the dialogs that show the messages (not owned; nil shows
    // them as text through the message seam's default and answers a question
    // mbtnCloseDlg). Log and Translator may be nil and are not owned.
    TkelUserMessaging(IkelMessageDialogs* Application, TkelLog* Log, IkelTranslator* Translator);
    ~TkelUserMessaging() override;

    // Shows Message (see the file comment). Raises EUnknownMessageType for a
    // message of none of the six kinds. The caller keeps and frees Message; a
    // question's answer is in its DefaultButton and DefaultAnswer afterwards.
    void Show(TkelMessage* Message);

    // Reports E to the user as an error message (code 999999). When that fails,
    // E is written to standard error and the program ends (TerminateProc).
    void OnException(rtl::TObject* Sender, const std::exception& E);

    // Ends the program after a failed exception report; tests replace it.
    using TTerminateProc = void (*)();
    TTerminateProc TerminateProc;

    TkelLog* Log() const { return FLog; }
    IkelTranslator* Translator() const { return FTranslator; }
    IkelMessageDialogs* Dialogs() const { return FDialogs; }
    // One TkelUserMessageTypeConfig per kind, owned.
    TkelMessageTypeConfigSet* MessageTypeConfigs() const { return FMessageTypeConfigs; }
    TkelUserMessageTypeConfig* MessageTypeConfig(TkelMessageType MessageType) const;
    // The remembered answers, owned; the program fills and reads it.
    TkelUserMessageInfoSet* UserMessageInfos() const { return FUserMessageInfos; }

    TkelMessageDlgStyle DialogStyle = mdsStandard;
    // What the message forms show of their own (captions of the kinds, the
    // buttons, the "never show again" box): English unless the program's
    // messages are in another language.
    TkelMessageFormTexts FormTexts = EnglishMessageFormTexts();

private:
    // The dialog request for Message under Config.
    TkelMessageDialogRequest MakeRequest(TkelMessage* Message, const TkelUserMessageTypeConfig& Config) const;
    // Shows the request modally and writes the answer back into Message.
    void ShowModal(TkelMessage* Message, const TkelMessageDialogRequest& Request);
    TkelMessageDialogAnswer Present(const TkelMessageDialogRequest& Request);
    // The message seam's handler while this object lives.
    void ShowSeamMessage(rtl::TMsgDlgType Kind, const std::string& Text);

    IkelMessageDialogs* FDialogs;
    TkelLog* FLog;
    IkelTranslator* FTranslator;
    TkelMessageTypeConfigSet* FMessageTypeConfigs;
    TkelUserMessageInfoSet* FUserMessageInfos;
    // The seam's handlers of this object hold this link, not the object: its
    // destructor clears the link, and from then on they pass what they get on
    // to the handlers this object replaced. So a handler of this object that
    // someone saved and puts back after its end reaches no freed object.
    struct TSeamLink;
    struct TSeamMessages;
    struct TSeamExceptions;
    std::shared_ptr<TSeamLink> FSeamLink;
};

// The class name of E for messages: the runtime class name of the system's
// exceptions, the C++ type name of others.
std::string ExceptionClassName(const std::exception& E);
