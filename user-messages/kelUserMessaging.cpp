/*
 * Routes user messages to dialogs and to the log. Show checks the kind's configuration and the
 * remembered answer, then builds a request. It shows the request modal, modeless or through the
 * message seam's default output. It then writes the answer and the check-box states back into the
 * message, updates the remembered answer and logs the message. When dialogs are given, the
 * constructor also installs handlers for the seam's messages and exceptions; these reach this
 * object through a shared link, and the destructor cuts the link and puts back the handlers they
 * replaced.
 */
#include "kelUserMessaging.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "kelLog.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

RTL_IMPLEMENT_CLASS(EUnknownMessageType, rtl::Exception)
RTL_IMPLEMENT_CLASS(TkelUserMessaging, rtl::TObject)

namespace {

[[noreturn]] void EndProgram()
{
    // _Exit ends the process at once, without destructors or atexit handlers; it is the default
    // TerminateProc, used when an exception cannot be shown.
    std::_Exit(EXIT_FAILURE);
}

TkelMessage* SeamMessage(rtl::TMsgDlgType Kind, const std::string& Text)
{
    // Seam messages carry code 0 and no title; a confirmation becomes a question offering only OK,
    // which also has the focus.
    const char* caller = "ShowMessage()";
    switch (Kind) {
    case rtl::TMsgDlgType::mtWarning: return rtl::New<TkelWAUserMessage>(caller, 0, Text, "");
    case rtl::TMsgDlgType::mtError: return rtl::New<TkelERUserMessage>(caller, 0, Text, "");
    case rtl::TMsgDlgType::mtConfirmation:
        return rtl::New<TkelQNUserMessage>(caller, 0, Text, "", TkelButtons{mbtnOK}, mbtnOK);
    case rtl::TMsgDlgType::mtInformation:
    // Information and custom messages, and any kind not listed above, become information messages.
    case rtl::TMsgDlgType::mtCustom: break;
    }
    return rtl::New<TkelIFUserMessage>(caller, 0, Text, "");
}

// Maps a kind back to the seam's kinds for output without dialogs: errors and fatal errors share
// mtError, and every kind not listed shows as information.
rtl::TMsgDlgType SeamKind(TkelMessageType MessageType)
{
    switch (MessageType) {
    case mtkQuestion: return rtl::TMsgDlgType::mtConfirmation;
    case mtkWarning: return rtl::TMsgDlgType::mtWarning;
    case mtkError:
    case mtkFatalError: return rtl::TMsgDlgType::mtError;
    default: return rtl::TMsgDlgType::mtInformation;
    }
}

}  // namespace

std::string ExceptionClassName(const std::exception& E)
{
    // Objects of the rtl class system report their registered class name; other exceptions fall
    // back to the demangled typeid name, or to the raw one when demangling fails.
    if (const rtl::TObject* object = dynamic_cast<const rtl::TObject*>(&E))
        return object->ClassName();
    int status = 0;
    // The demangled buffer is allocated by the runtime with malloc, so unique_ptr frees it with
    // std::free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(E).name());
}

// What the seam's handlers of a messaging object reach: the object while it
// lives, then the handlers it replaced.
struct TkelUserMessaging::TSeamLink {
    TkelUserMessaging* Messaging;  // nil once the object is freed
    rtl::MessageHandler PreviousMessages;
    rtl::ExceptionHandler PreviousExceptions;
};

// The handlers keep their link alive over the call: what they call may
// install another handler in their place, which frees them.
struct TkelUserMessaging::TSeamMessages {
    std::shared_ptr<TSeamLink> Link;

    static const rtl::MessageHandler& Previous(const TSeamLink& Of) { return Of.PreviousMessages; }

    void operator()(rtl::TMsgDlgType Kind, const std::string& Text) const
    {
        // Copying the shared_ptr keeps the link alive even if the called code installs another
        // handler and so destroys this functor together with its Link member.
        const std::shared_ptr<TSeamLink> link = Link;
        // A living object takes the message; after its destructor, the message goes to the handler
        // it replaced, or to the seam's default when there was none.
        if (link->Messaging)
            link->Messaging->ShowSeamMessage(Kind, Text);
        else if (link->PreviousMessages)
            link->PreviousMessages(Kind, Text);
        else
            rtl::ShowDefaultMessage(Kind, Text);
    }
};

struct TkelUserMessaging::TSeamExceptions {
    std::shared_ptr<TSeamLink> Link;

    static const rtl::ExceptionHandler& Previous(const TSeamLink& Of) { return Of.PreviousExceptions; }

    void operator()(const std::exception& E) const
    {
        const std::shared_ptr<TSeamLink> link = Link;
        // While the object lives, exceptions go to OnException with no sender.
        if (link->Messaging)
            link->Messaging->OnException(nullptr, E);
        else if (link->PreviousExceptions)
            link->PreviousExceptions(E);
        else
            rtl::ShowDefaultMessage(rtl::TMsgDlgType::mtError, E.what());
    }
};

namespace {

// Handler, or, while it is the handler of a freed messaging object, what it
// passes on to: freed objects leave no handler of theirs in the seam.
template <class TFunctor, class THandler>
THandler Living(THandler Handler)
{
    // Unwinds through handlers of freed objects. For example, if objects A and then B installed
    // handlers and both are freed, the loop steps from B's functor to A's, then to whatever A
    // replaced. It stops at a living object's handler, at a foreign handler or at an empty one.
    while (const TFunctor* functor = Handler.template target<TFunctor>()) {
        const auto link = functor->Link;
        if (link->Messaging)
            break;
        Handler = TFunctor::Previous(*link);
    }
    return Handler;
}

}  // namespace

TkelUserMessaging::TkelUserMessaging(IkelMessageDialogs* Application, TkelLog* Log, IkelTranslator* Translator)
    : TerminateProc(EndProgram),
      FDialogs(Application),
      FLog(Log),
      FTranslator(Translator),
      FMessageTypeConfigs(rtl::New<TkelMessageTypeConfigSet>()),
      FUserMessageInfos(rtl::New<TkelUserMessageInfoSet>())
{
    // Show uses the config it looks up without a null check, so every kind it is given must fall
    // within this range.
    for (TkelMessageType kind = mtkQuestion; kind <= mtkFatalError; ++kind)
        FMessageTypeConfigs->Add(rtl::New<TkelUserMessageTypeConfig>(kind));
    // Without dialogs no seam handlers are installed, so Present can write through the seam's
    // default without coming back into this object.
    if (!FDialogs)
        return;
    // Both handlers share one link; each Set call returns the handler it replaced, and the link
    // keeps that handler for passing messages on.
    FSeamLink = std::make_shared<TSeamLink>(TSeamLink{this, {}, {}});
    FSeamLink->PreviousMessages = rtl::SetMessageHandler(TSeamMessages{FSeamLink});
    FSeamLink->PreviousExceptions = rtl::SetExceptionHandler(TSeamExceptions{FSeamLink});
}

TkelUserMessaging::~TkelUserMessaging()
{
    if (FSeamLink) {
        // Where this object's handlers are installed, what they replaced
        // comes back; a handler installed over them stays.
        FSeamLink->Messaging = nullptr;
        // Setting an empty handler takes out whatever is installed; Living strips off the handlers
        // of freed objects, and what remains is installed again.
        rtl::SetMessageHandler(Living<TSeamMessages>(rtl::SetMessageHandler({})));
        rtl::SetExceptionHandler(Living<TSeamExceptions>(rtl::SetExceptionHandler({})));
    }
    rtl::Free(FUserMessageInfos);
    rtl::Free(FMessageTypeConfigs);
}

TkelUserMessageTypeConfig* TkelUserMessaging::MessageTypeConfig(TkelMessageType MessageType) const
{
    TkelMessageTypeConfig* config = FMessageTypeConfigs->GetByType(MessageType);
    return config ? rtl::As<TkelUserMessageTypeConfig>(config) : nullptr;
}

void TkelUserMessaging::Show(TkelMessage* Message)
{
    TkelMessageType kind = Message->GetMessageType();
    // This check comes before the config lookup, whose result is used below without a check.
    if (kind == mtkNone)
        throw EUnknownMessageType("Unknown message type.");
    TkelUserMessageTypeConfig* config = MessageTypeConfig(kind);
    TkelQNUserMessage* question = dynamic_cast<TkelQNUserMessage*>(Message);

    bool display = false;
    TkelUserMessageInfo* info = nullptr;
    // A kind whose Show switch is off is neither displayed nor remembered, but it is still logged,
    // and its question still gets a base answer below.
    if (config->Show()) {
        display = true;
        if (GetChkNeverShowAgain(Message)) {
            // Add does nothing for a known code, so on first use this creates the info with
            // NeverShowAgain off and OK as its button; the info is then fetched either way.
            FUserMessageInfos->Add(Message->Code(), false, mbtnOK);
            info = FUserMessageInfos->GetByCode(Message->Code());
            // A remembered "never again" skips the dialog, and a question takes the stored button
            // as its answer.
            if (info->NeverShowAgain) {
                if (question)
                    question->DefaultButton = info->Button;
                display = false;
            }
        }
    }

    if (display) {
        TkelMessageDialogRequest request = MakeRequest(Message, *config);
        // A modeless request goes to the dialogs without waiting and leaves the message untouched;
        // without dialogs it falls back to Present's text output.
        if (!request.Modal && FDialogs) {
            FDialogs->ShowModeless(request);
        } else if (!request.Modal) {
            Present(request);
        } else {
            ShowModal(Message, request);
            // A question closed without an answer is asked again next time:
            // closing is no answer to remember.
            bool answered = !question || question->DefaultButton != mbtnCloseDlg;
            // Only messages offering the box have an info, and its final state and the chosen
            // button become the remembered answer. For example, ticking the box and answering Yes
            // stores NeverShowAgain true and Yes.
            if (info && answered) {
                info->NeverShowAgain = GetChkNeverShowAgain(Message);
                info->Button = question ? question->DefaultButton : mbtnOK;
            }
        }
    }

    if (question) {
        TkelButton answer = question->DefaultButton;
        // Only real buttons from Yes to Help become the base answer; mbtnUnknown and mbtnCloseDlg
        // give 0, the value the constructor set.
        question->SetDefaultAnswer(answer >= mbtnYes && answer <= mbtnHelp ? answer : 0);
    }
    // Logging comes last, so the log sees the final answer of a displayed, skipped or hidden
    // message.
    if (FLog)
        FLog->Log(Message);
}

TkelMessageDialogRequest TkelUserMessaging::MakeRequest(TkelMessage* Message,
                                                        const TkelUserMessageTypeConfig& Config) const
{
    TkelMessageDialogRequest request;
    request.Style = DialogStyle;
    request.MessageType = Message->GetMessageType();
    request.Code = Message->Code();
    request.Title = Message->Caption();
    request.Text = Message->Text();
    request.ShowMessageCode = Config.ShowMessageCode;
    if (const TkelQNUserMessage* question = dynamic_cast<const TkelQNUserMessage*>(Message)) {
        request.Buttons = question->Buttons;
        request.FocusButton = question->DefaultButton;
    }
    request.NeverShowAgain = GetChkNeverShowAgain(Message);
    request.NeverShowAgainChecked = GetChkNeverShowAgainChecked(Message);
    request.AditionalOption = GetChkAditionalOption(Message);
    request.AditionalOptionChecked = GetChkAditionalOptionChecked(Message);
    request.AditionalOptionCaption = GetAditionalOptionCaption(Message);
    // Questions and messages offering the never-show box are always modal, because their answers
    // are read back after the dialog. For other messages, either the message's Modal flag or the
    // kind's AlwaysModal makes the dialog modal.
    request.Modal = request.IsQuestion() || request.NeverShowAgain || GetModal(Message) || Config.AlwaysModal;
    request.FormTexts = FormTexts;
    request.Translator = FTranslator;
    return request;
}

void TkelUserMessaging::ShowModal(TkelMessage* Message, const TkelMessageDialogRequest& Request)
{
    // The dialog hands the question its focus button and takes the answer back:
    // until a button is clicked the question has none.
    TkelQNUserMessage* question = dynamic_cast<TkelQNUserMessage*>(Message);
    if (question)
        question->DefaultButton = mbtnUnknown;
    // An answer without a button, which is always the case without dialogs, is recorded on the
    // question as mbtnCloseDlg.
    TkelMessageDialogAnswer answer = Present(Request);
    if (question)
        question->DefaultButton = answer.Button == mbtnUnknown ? mbtnCloseDlg : answer.Button;
    // Only an offered box has its flag overwritten with the final state; boxes the request did not
    // offer keep their flags.
    if (Request.NeverShowAgain)
        SetChkNeverShowAgain(Message, answer.NeverShowAgainChecked);
    if (Request.AditionalOption)
        SetChkAditionalOption(Message, answer.AditionalOptionChecked);
}

// Without dialogs the message is written through the message seam's default
// (this object is not its handler then), and a question stays unanswered.
TkelMessageDialogAnswer TkelUserMessaging::Present(const TkelMessageDialogRequest& Request)
{
    if (FDialogs)
        return FDialogs->ShowModal(Request);
    // A title, when present, prefixes the text: title "Save" and text "Done" give "Save: Done".
    rtl::ShowMessageOfKind(SeamKind(Request.MessageType), Request.Title.empty() ? Request.Text
                                                                                : Request.Title + ": " + Request.Text);
    TkelMessageDialogAnswer answer;
    // Without a dialog, the boxes keep their initial states and no button is set.
    answer.NeverShowAgainChecked = Request.NeverShowAgainChecked;
    answer.AditionalOptionChecked = Request.AditionalOptionChecked;
    return answer;
}

void TkelUserMessaging::ShowSeamMessage(rtl::TMsgDlgType Kind, const std::string& Text)
{
    // A seam message is built into a user message and goes through Show like any other message, so
    // it is also logged.
    rtl::Owned<TkelMessage> message(SeamMessage(Kind, Text));
    Show(message.Get());
}

void TkelUserMessaging::OnException(rtl::TObject* /*Sender*/, const std::exception& E)
{
    try {
        // Code 999999 and the "Exception: " title with the class name mark messages built from
        // exceptions.
        rtl::Owned<TkelMessage> message(rtl::New<TkelERUserMessage>("TkelUserMessaging.OnException()", 999999,
                                                                    E.what(), "Exception: " + ExceptionClassName(E)));
        Show(message.Get());
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", ExceptionClassName(E).c_str(), E.what());
        TerminateProc();
    }
}
