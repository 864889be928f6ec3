/*
 * Drives TkelUserMessaging against scripted dialogs, which match each shown message against the
 * next expected code and return a scripted answer, and against a log that records every message
 * handed to it. The fixture makes the log and the messaging before each test, frees the messaging
 * before its log afterwards, and then requires dialogs.Done(). Most tests check which messages
 * reach a dialog and how answers flow back into the message and the info set. The last group works
 * on the rtl message seam: library messages and unhandled exceptions routed to the messaging, and
 * which handlers remain as messagings and callers install and remove theirs.
 */
#include "kelUserMessaging.h"

#include "ClassBuilder.h"
#include "MessageSeam.h"
#include "kelLog.h"
#include "kelScriptedMessageDialogs.h"
#include "kelTranslator.h"
#include "Handles.h"
#include "wobDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace messagingtest {

// A log that keeps "<kind> <code>: <text>" of every message.
class TCaptureLog : public TkelLog {
    RTL_DECLARE_CLASS(TCaptureLog)
public:
    TCaptureLog() { SetLevel(llAll); }
    std::vector<std::string> written;

protected:
    // Builds lines such as Warning 100123: The file is read-only., the form the expectations below
    // compare against.
    void WriteMessage(const TkelMessage& Message) override
    {
        written.push_back(std::string(MessageTypeName(Message.GetMessageType())) + " " +
                          std::to_string(Message.Code()) + ": " + Message.Text());
    }
};

RTL_IMPLEMENT_CLASS(TCaptureLog, TkelLog)

}  // namespace messagingtest

using namespace messagingtest;
using namespace wobtest;

namespace {

class UserMessaging : public testing::Test {
protected:
    void SetUp() override
    {
        log = rtl::New<TCaptureLog>();
        // The messaging gets the fixture's dialogs and log and no translator; TearDown frees it
        // before the log it was given.
        messaging = rtl::New<TkelUserMessaging>(&dialogs, log, nullptr);
    }
    void TearDown() override
    {
        rtl::Free(messaging);
        rtl::Free(log);
        // Runs after both frees, so a dialog the script still expects fails the test with the
        // script's report.
        EXPECT_TRUE(dialogs.Done()) << dialogs.Report();
    }

    // A yes/no question whose focused button defaults to mbtnNo; the caller owns the returned
    // message.
    static TkelQNUserMessage* Question(int32_t code, TkelButton focus = mbtnNo)
    {
        return rtl::New<TkelQNUserMessage>("T.Ask()", code, "Delete the translations?", "Delete",
                                           TkelButtons{mbtnYes, mbtnNo}, focus);
    }
    static TkelWAUserMessage* Warning(int32_t code)
    {
        return rtl::New<TkelWAUserMessage>("T.Warn()", code, "The file is read-only.", "Saving");
    }

    TkelScriptedMessageDialogs dialogs;
    TCaptureLog* log = nullptr;
    TkelUserMessaging* messaging = nullptr;
};

TEST_F(UserMessaging, CreatesOneConfigurationPerKindAndAnEmptyInfoSet)
{
    // One configuration exists per kind from mtkQuestion through mtkFatalError, six in all, each
    // shown with both switches off; mtkNone has none.
    EXPECT_EQ(messaging->MessageTypeConfigs()->GetSize(), 6);
    for (TkelMessageType kind = mtkQuestion; kind <= mtkFatalError; ++kind) {
        TkelUserMessageTypeConfig* config = messaging->MessageTypeConfig(kind);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->MessageType(), kind);
        EXPECT_TRUE(config->Show());
        EXPECT_FALSE(config->ShowMessageCode);
        EXPECT_FALSE(config->AlwaysModal);
    }
    EXPECT_EQ(messaging->MessageTypeConfig(mtkNone), nullptr);
    EXPECT_TRUE(messaging->UserMessageInfos()->IsEmpty());
    EXPECT_EQ(messaging->DialogStyle, mdsStandard);
}

TEST_F(UserMessaging, MessageOfNoKindRaises)
{
    rtl::Owned<TkelMessage> plain{rtl::New<TkelMessage>("X()", 1, "text", "")};
    try {
        // A TkelMessage of no user kind is rejected with EUnknownMessageType before anything
        // reaches the log, as the empty log after the catch shows.
        messaging->Show(plain.Get());
        FAIL() << "no exception";
    } catch (const EUnknownMessageType& e) {
        EXPECT_STREQ(e.what(), "Unknown message type.");
    }
    EXPECT_TRUE(log->written.empty());
}

TEST_F(UserMessaging, RequestCarriesACopyOfWhatTheDialogShows)
{
    // The dialog style and the kind's ShowMessageCode switch are copied into the request alongside
    // the message's own fields.
    messaging->DialogStyle = mdsWindows;
    messaging->MessageTypeConfig(mtkQuestion)->ShowMessageCode = true;
    rtl::Owned<TkelQNUserMessage> question{Question(42)};
    question->ChkAditionalOption = true;
    question->ChkAditionalOptionChecked = true;
    question->AditionalOptionCaption = "For all files";
    dialogs.Expect(42, mbtnYes);
    messaging->Show(question.Get());

    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const TkelMessageDialogRequest& r = dialogs.Requests()[0];
    EXPECT_EQ(r.Style, mdsWindows);
    EXPECT_EQ(r.MessageType, mtkQuestion);
    EXPECT_EQ(r.Code, 42);
    EXPECT_EQ(r.Title, "Delete");
    EXPECT_EQ(r.Text, "Delete the translations?");
    EXPECT_TRUE(r.ShowMessageCode);
    EXPECT_EQ(r.Buttons, (TkelButtons{mbtnYes, mbtnNo}));
    EXPECT_EQ(r.FocusButton, mbtnNo);
    EXPECT_FALSE(r.NeverShowAgain);
    EXPECT_TRUE(r.AditionalOption);
    EXPECT_TRUE(r.AditionalOptionChecked);
    EXPECT_EQ(r.AditionalOptionCaption, "For all files");
    // The question sets no Modal of its own, yet its request is modal.
    EXPECT_TRUE(r.Modal);
}

// Which messages reach a dialog, and whether modally.
TEST_F(UserMessaging, DecisionTable)
{
    // question picks mtkQuestion or mtkInformation, show and alwaysModal set that kind's
    // configuration, box offers the never-show-again checkbox, remembered stores an info with the
    // flag set first, and shown and shownModal are the expected outcome.
    struct Case {
        const char* name;
        bool question, show, box, remembered, modal, alwaysModal;
        bool shown, shownModal;
    };
    // Across these rows a hidden kind never reaches a dialog, a remembered code is skipped only
    // while the box is offered, and the dialog is modal for questions and whenever Modal,
    // AlwaysModal or the box is set.
    const Case cases[] = {
        {"info modeless", false, true, false, false, false, false, true, false},
        {"info modal", false, true, false, false, true, false, true, true},
        {"info always modal", false, true, false, false, false, true, true, true},
        {"info box makes modal", false, true, true, false, false, false, true, true},
        {"info remembered", false, true, true, true, false, false, false, false},
        {"info kind off", false, false, false, false, true, false, false, false},
        {"info kind off, box", false, false, true, false, true, false, false, false},
        {"question", true, true, false, false, false, false, true, true},
        {"question remembered", true, true, true, true, false, false, false, false},
        {"question remembered but no box", true, true, false, true, false, false, true, true},
        {"question kind off", true, false, false, false, false, false, false, false},
    };
    // Each case gets a fresh code from 1001 upward, so infos from remembered rows never match a
    // later row, and code - 1000 equals the number of messages handed to Show so far, which the
    // log count checks.
    int32_t code = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++code;
        TkelMessageType kind = c.question ? mtkQuestion : mtkInformation;
        messaging->MessageTypeConfig(kind)->SetShow(c.show);
        messaging->MessageTypeConfig(kind)->AlwaysModal = c.alwaysModal;
        if (c.remembered)
            messaging->UserMessageInfos()->Add(code, true, mbtnYes);
        TkelMessage* message = c.question
                                   ? static_cast<TkelMessage*>(Question(code))
                                   : static_cast<TkelMessage*>(rtl::New<TkelIFUserMessage>("X()", code, "t", "c"));
        rtl::Owned<TkelMessage> owned{message};
        SetModal(message, c.modal);
        SetChkNeverShowAgain(message, c.box);
        // A modal expectation is scripted with an answer and a modeless one without; the wrong
        // form makes the scripted dialogs fail the case.
        if (c.shown && c.shownModal)
            dialogs.Expect(code, mbtnNo);
        if (c.shown && !c.shownModal)
            dialogs.ExpectModeless(code);
        size_t before = dialogs.Requests().size();
        messaging->Show(message);
        EXPECT_EQ(dialogs.Requests().size(), before + (c.shown ? 1 : 0));
        EXPECT_EQ(log->written.size(), static_cast<size_t>(code - 1000));  // logged, shown or not
        // The kind's configuration is reset so the next row starts shown and not always modal.
        messaging->MessageTypeConfig(kind)->SetShow(true);
        messaging->MessageTypeConfig(kind)->AlwaysModal = false;
    }
}

TEST_F(UserMessaging, QuestionAnswerBecomesDefaultButtonAndDefaultAnswer)
{
    // The answered button becomes DefaultButton and its ordinal DefaultAnswer, overwriting the 5
    // set before: mbtnYes 1, mbtnNo 2, mbtnNoToAll 9, mbtnHelp 11; a close gives 0, and
    // mbtnUnknown is turned into mbtnCloseDlg with 0.
    const struct {
        TkelButton answer;
        TkelButton button;
        TkelAnswer ordinal;
    } cases[] = {
        {mbtnYes, mbtnYes, 1},       {mbtnNo, mbtnNo, 2},       {mbtnHelp, mbtnHelp, 11},
        {mbtnNoToAll, mbtnNoToAll, 9}, {mbtnCloseDlg, mbtnCloseDlg, 0}, {mbtnUnknown, mbtnCloseDlg, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(BtnToStr(c.answer));
        rtl::Owned<TkelQNUserMessage> question{Question(7)};
        question->SetDefaultAnswer(5);
        dialogs.Expect(7, c.answer);
        messaging->Show(question.Get());
        EXPECT_EQ(question->DefaultButton, c.button);
        EXPECT_EQ(question->DefaultAnswer(), c.ordinal);
    }
}

TEST_F(UserMessaging, UnshownQuestionAnswersItsDefaultButton)
{
    // With questions hidden no dialog is scripted, and the question answers its focused button:
    // mbtnYes gives DefaultAnswer 1.
    messaging->MessageTypeConfig(mtkQuestion)->SetShow(false);
    rtl::Owned<TkelQNUserMessage> question{Question(7, mbtnYes)};
    messaging->Show(question.Get());
    EXPECT_EQ(question->DefaultButton, mbtnYes);
    EXPECT_EQ(question->DefaultAnswer(), 1);
}

TEST_F(UserMessaging, NeverShowAgainIsRememberedAndHonoured)
{
    rtl::Owned<TkelWAUserMessage> first{Warning(100123)};
    first->ChkNeverShowAgain = true;
    first->Modal = false;  // the box makes it modal anyway
    // The third argument is the box's state when the dialog closes; ticked, it is stored with the
    // answer mbtnOK as a remembered info.
    dialogs.Expect(100123, mbtnOK, true);
    messaging->Show(first.Get());
    EXPECT_TRUE(first->ChkNeverShowAgain);  // the box's final state
    TkelUserMessageInfo* info = messaging->UserMessageInfos()->GetByCode(100123);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->NeverShowAgain);
    EXPECT_EQ(info->Button, mbtnOK);

    rtl::Owned<TkelWAUserMessage> second{Warning(100123)};
    second->ChkNeverShowAgain = true;
    messaging->Show(second.Get());  // no dialog expected
    EXPECT_EQ(log->written, (std::vector<std::string>{"Warning 100123: The file is read-only.",
                                                      "Warning 100123: The file is read-only."}));

    // Enable clears the remembered flag, so the box is shown again; the user leaves it unticked,
    // and that final state is written back into ChkNeverShowAgain and into the info.
    messaging->UserMessageInfos()->Enable(100123);
    dialogs.Expect(100123, mbtnOK, false);
    messaging->Show(second.Get());
    EXPECT_FALSE(second->ChkNeverShowAgain);
    EXPECT_FALSE(messaging->UserMessageInfos()->GetByCode(100123)->NeverShowAgain);
}

TEST_F(UserMessaging, OfferingTheBoxCreatesAnInfo)
{
    rtl::Owned<TkelWAUserMessage> warning{Warning(5)};
    warning->ChkNeverShowAgain = true;
    warning->ChkNeverShowAgainChecked = true;
    dialogs.Expect(5, mbtnOK, false);  // the user unticks it
    messaging->Show(warning.Get());
    EXPECT_TRUE(dialogs.Requests()[0].NeverShowAgainChecked);
    EXPECT_FALSE(warning->ChkNeverShowAgain);
    // Offering the box is enough to create an info, here with the flag false and the answer
    // mbtnOK.
    TkelUserMessageInfo* info = messaging->UserMessageInfos()->GetByCode(5);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->NeverShowAgain);
    EXPECT_EQ(info->Button, mbtnOK);
}

TEST_F(UserMessaging, RememberedQuestionAnswersWithoutADialog)
{
    rtl::Owned<TkelQNUserMessage> first{Question(100109)};
    first->ChkNeverShowAgain = true;
    dialogs.Expect(100109, mbtnYes, true);
    messaging->Show(first.Get());
    EXPECT_EQ(messaging->UserMessageInfos()->GetByCode(100109)->Button, mbtnYes);

    rtl::Owned<TkelQNUserMessage> second{Question(100109, mbtnNo)};
    second->ChkNeverShowAgain = true;
    // The second question focuses mbtnNo, but the remembered mbtnYes is its answer: DefaultButton
    // mbtnYes, DefaultAnswer 1, with no dialog and both messages logged.
    messaging->Show(second.Get());
    EXPECT_EQ(second->DefaultButton, mbtnYes);
    EXPECT_EQ(second->DefaultAnswer(), 1);
    EXPECT_EQ(log->written.size(), 2u);
}

// Closing a question with the box ticked stores nothing: it is asked again.
TEST_F(UserMessaging, ClosingAQuestionIsNotRemembered)
{
    rtl::Owned<TkelQNUserMessage> first{Question(100109)};
    first->ChkNeverShowAgain = true;
    dialogs.Expect(100109, mbtnCloseDlg, true);
    messaging->Show(first.Get());
    // The close comes back as DefaultButton mbtnCloseDlg with answer 0, and the ticked box stays
    // set on the message.
    EXPECT_EQ(first->DefaultButton, mbtnCloseDlg);
    EXPECT_EQ(first->DefaultAnswer(), 0);
    EXPECT_TRUE(first->ChkNeverShowAgain);
    // An info does exist, but with the flag false and the button mbtnOK, so it does not skip the
    // next dialog.
    TkelUserMessageInfo* info = messaging->UserMessageInfos()->GetByCode(100109);
    EXPECT_FALSE(info->NeverShowAgain);
    EXPECT_EQ(info->Button, mbtnOK);

    rtl::Owned<TkelQNUserMessage> second{Question(100109)};
    second->ChkNeverShowAgain = true;
    dialogs.Expect(100109, mbtnNo, false);
    messaging->Show(second.Get());
    EXPECT_EQ(second->DefaultAnswer(), 2);
}

// A close stored by an earlier version is honoured like any remembered answer.
TEST_F(UserMessaging, StoredCloseStillSkipsTheDialog)
{
    // The stored name goes through StrToBtn as when reading settings, and the info is created
    // remembered, so the question below is answered without a dialog.
    messaging->UserMessageInfos()->Add(100109, true, StrToBtn("mbtnCloseDlg"));
    rtl::Owned<TkelQNUserMessage> question{Question(100109)};
    question->ChkNeverShowAgain = true;
    messaging->Show(question.Get());
    EXPECT_EQ(question->DefaultButton, mbtnCloseDlg);
    EXPECT_EQ(question->DefaultAnswer(), 0);
}

TEST_F(UserMessaging, AditionalOptionFinalStateComesBack)
{
    rtl::Owned<TkelIFUserMessage> info{rtl::New<TkelIFUserMessage>("X()", 3, "t", "c")};
    info->ChkAditionalOption = true;
    info->AditionalOptionCaption = "Open the log";
    // A full answer object scripts the dialog's result field by field; only the additional option
    // comes back ticked.
    TkelMessageDialogAnswer answer;
    answer.AditionalOptionChecked = true;
    dialogs.Expect(3, answer);
    messaging->Show(info.Get());
    EXPECT_TRUE(info->ChkAditionalOption);
    EXPECT_FALSE(info->ChkNeverShowAgain);  // not offered: left alone
    EXPECT_TRUE(messaging->UserMessageInfos()->IsEmpty());
}

TEST_F(UserMessaging, ModelessRequestOutlivesTheMessage)
{
    rtl::Owned<TkelIFUserMessage> info{rtl::New<TkelIFUserMessage>("X()", 8, "gone", "c")};
    info->Modal = false;
    // ExpectModeless scripts a dialog that returns no answer, matching the message's Modal false.
    dialogs.ExpectModeless(8);
    messaging->Show(info.Get());
    info.Free();  // the caller frees the message as soon as Show returns
    // The request holds its own copy of the text, so it still reads back after the message is
    // gone.
    EXPECT_EQ(dialogs.Requests()[0].Text, "gone");
    EXPECT_FALSE(dialogs.Requests()[0].Modal);
}

TEST_F(UserMessaging, UnexpectedDialogFailsTheScript)
{
    rtl::Owned<TkelWAUserMessage> warning{Warning(9)};
    EXPECT_THROW(messaging->Show(warning.Get()), EUnexpectedMessage);
    // A modeless expectation for code 10 does not match the modal warning 9 either, so the second
    // Show raises too and the report names both sides.
    dialogs.ExpectModeless(10);
    EXPECT_THROW(messaging->Show(warning.Get()), EUnexpectedMessage);
    EXPECT_EQ(dialogs.Failures().size(), 2u);
    EXPECT_NE(dialogs.Report().find("expected modeless dialog of message 10, got modal dialog of message 9"),
              std::string::npos);
    dialogs.Clear();  // this test expected its failures
}

TEST_F(UserMessaging, LibraryMessagesThroughTheSeamBecomeUserMessages)
{
    // Expect with a code alone scripts a modal dialog; messages from the seam arrive with code 0.
    dialogs.Expect(0);
    // rtl::ShowInformation reaches the messaging as a modal information message and a library
    // mtWarning becomes mtkWarning; both are logged.
    rtl::ShowInformation("The database was repaired.");
    dialogs.Expect(0);
    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning, "Low disk space.");
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].MessageType, mtkInformation);
    EXPECT_EQ(dialogs.Requests()[0].Text, "The database was repaired.");
    EXPECT_TRUE(dialogs.Requests()[0].Modal);
    EXPECT_EQ(dialogs.Requests()[1].MessageType, mtkWarning);
    EXPECT_EQ(log->written.size(), 2u);
}

TEST_F(UserMessaging, UnhandledExceptionIsShownAsAnError)
{
    dialogs.Expect(999999);
    // An unhandled exception reaches the messaging as an error with code 999999, titled Exception:
    // and the class name, with what() as its text.
    rtl::HandleException(rtl::EConvertError("'abc' is not a valid integer value"));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const TkelMessageDialogRequest& r = dialogs.Requests()[0];
    EXPECT_EQ(r.MessageType, mtkError);
    EXPECT_EQ(r.Title, "Exception: EConvertError");
    EXPECT_EQ(r.Text, "'abc' is not a valid integer value");
    EXPECT_TRUE(r.Modal);
    EXPECT_EQ(log->written, std::vector<std::string>{"Error 999999: 'abc' is not a valid integer value"});

    dialogs.Expect(999999);
    // Calling OnException directly with a standard exception titles it with the std:: class name.
    messaging->OnException(nullptr, std::out_of_range("index 3"));
    EXPECT_EQ(dialogs.Requests()[1].Title, "Exception: std::out_of_range");
}

// Global so the captureless lambda given as TerminateProc can set it.
bool terminated = false;

TEST_F(UserMessaging, FailedExceptionReportEndsTheProgram)
{
    terminated = false;
    messaging->TerminateProc = [] { terminated = true; };
    messaging->MessageTypeConfig(mtkError)->SetShow(true);
    // No dialog is expected: the scripted dialogs raise, so the report fails.
    testing::internal::CaptureStderr();
    // Reporting through the scripted dialogs throws, so the messaging writes the exception's class
    // and text to standard error and calls TerminateProc.
    messaging->OnException(nullptr, std::runtime_error("first"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "std::runtime_error: first\n");
    EXPECT_TRUE(terminated);
    dialogs.Clear();
}

TEST(UserMessagingHooks, DestroyRemovesTheHandlers)
{
    std::vector<std::string> lines;
    // The seam's default output is captured; a message that reaches no handler is written as kind:
    // text.
    rtl::SetMessageLog([&](const std::string& line) { lines.push_back(line); });
    {
        TkelScriptedMessageDialogs dialogs;
        TkelUserMessaging* messaging = rtl::New<TkelUserMessaging>(&dialogs, nullptr, nullptr);
        rtl::Free(messaging);
    }
    // Once the messaging is freed, both a message and an exception fall through to the seam's
    // default rather than the freed object.
    rtl::ShowInformation("after");
    rtl::HandleException(std::runtime_error("late"));
    rtl::SetMessageLog(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"Information: after", "Error: late"}));
}

// A program replaces its messaging by making the new object before freeing
// the old one: whichever dies first, the seam reaches a living object, and
// after both the handlers from before them.
TEST(UserMessagingHooks, ReplacedMessagingLeavesNoFreedHandler)
{
    std::vector<std::string> lines;
    rtl::SetMessageLog([&](const std::string& line) { lines.push_back(line); });
    // Each pass frees one of the two messagings first, the older in the first pass and the newer
    // in the second.
    for (const bool olderDiesFirst : {true, false}) {
        TkelScriptedMessageDialogs first, second;
        TkelUserMessaging* older = rtl::New<TkelUserMessaging>(&first, nullptr, nullptr);
        TkelUserMessaging* newer = rtl::New<TkelUserMessaging>(&second, nullptr, nullptr);
        rtl::Free(olderDiesFirst ? older : newer);
        TkelScriptedMessageDialogs& living = olderDiesFirst ? second : first;
        living.Expect(0);
        rtl::ShowInformation("while one lives");
        EXPECT_EQ(living.Requests().size(), 1u) << olderDiesFirst;
        rtl::Free(olderDiesFirst ? newer : older);
        // With both freed the message reaches the seam default, once per pass, giving the two
        // expected lines.
        rtl::ShowInformation("after both");
    }
    rtl::SetMessageLog(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"Information: after both", "Information: after both"}));
}

// A caller installs handlers of its own around a run and puts back what it
// got ("save" and "restore"), as the forms host does, in every order with the
// messaging's making and freeing: while the caller's handlers are in place
// they take the messages; afterwards the handlers from before all of it do,
// also when what the caller put back is the freed messaging's.
TEST(UserMessagingHooks, HandlersSavedAndPutBackNeverReachAFreedMessaging)
{
    std::vector<std::string> before, caller;
    rtl::MessageHandler outerMessages =
        rtl::SetMessageHandler([&](rtl::TMsgDlgType, const std::string& Text) { before.push_back(Text); });
    rtl::ExceptionHandler outerExceptions =
        rtl::SetExceptionHandler([&](const std::exception& E) { before.push_back(E.what()); });
    // Each order names the four steps in sequence; save installs the caller's handlers and keeps
    // what they replaced, restore puts that back.
    for (const char* order : {"make save free restore", "make save restore free", "save make restore free",
                              "save make free restore"}) {
        SCOPED_TRACE(order);
        before.clear();
        caller.clear();
        TkelScriptedMessageDialogs dialogs;
        TkelUserMessaging* messaging = nullptr;
        rtl::MessageHandler savedMessages;
        rtl::ExceptionHandler savedExceptions;
        std::istringstream steps(order);
        for (std::string step; steps >> step;) {
            if (step == "make") {
                messaging = rtl::New<TkelUserMessaging>(&dialogs, nullptr, nullptr);
            } else if (step == "free") {
                rtl::Free(messaging);
                rtl::ShowInformation("after the free");
                rtl::HandleException(std::runtime_error("thrown after the free"));
            } else if (step == "save") {
                savedMessages =
                    rtl::SetMessageHandler([&](rtl::TMsgDlgType, const std::string& Text) { caller.push_back(Text); });
                savedExceptions =
                    rtl::SetExceptionHandler([&](const std::exception& E) { caller.push_back(E.what()); });
            } else {
                rtl::SetMessageHandler(std::move(savedMessages));
                rtl::SetExceptionHandler(std::move(savedExceptions));
            }
        }
        rtl::ShowInformation("at the end");
        rtl::HandleException(std::runtime_error("thrown at the end"));
        // Only when free is directly followed by restore are the caller's handlers in place at the
        // free, so they take the messages sent right after it; otherwise those go to the handlers
        // from before.
        const bool callerAtTheFree = std::string(order).find("free restore") != std::string::npos;
        const std::vector<std::string> afterTheFree = {"after the free", "thrown after the free"};
        EXPECT_EQ(caller, callerAtTheFree ? afterTheFree : std::vector<std::string>{});
        std::vector<std::string> expected = callerAtTheFree ? std::vector<std::string>{} : afterTheFree;
        expected.insert(expected.end(), {"at the end", "thrown at the end"});
        EXPECT_EQ(before, expected);
        // No order sends a message while the messaging's handlers are active, so its dialogs never
        // see a request.
        EXPECT_TRUE(dialogs.Requests().empty());
    }
    rtl::SetMessageHandler(std::move(outerMessages));
    rtl::SetExceptionHandler(std::move(outerExceptions));
}

TEST(UserMessagingHooks, WithoutDialogsMessagesGoToTheSeamDefault)
{
    std::vector<std::string> lines;
    rtl::SetMessageLog([&](const std::string& line) { lines.push_back(line); });
    // Without dialogs the messaging sends messages to the seam default: the error as kind, caption
    // and text, the question with its empty caption left out.
    TkelUserMessaging* messaging = rtl::New<TkelUserMessaging>(nullptr, nullptr, nullptr);
    rtl::Owned<TkelERUserMessage> error{rtl::New<TkelERUserMessage>("X()", 1, "Disk full", "Saving")};
    messaging->Show(error.Get());
    rtl::Owned<TkelQNUserMessage> question{
        rtl::New<TkelQNUserMessage>("X()", 2, "Retry?", "", TkelButtons{mbtnRetry, mbtnCancel}, mbtnRetry)};
    messaging->Show(question.Get());
    rtl::Free(messaging);
    rtl::SetMessageLog(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"Error: Saving: Disk full", "Confirmation: Retry?"}));
    // An unanswered question comes back closed: DefaultButton mbtnCloseDlg and answer 0, not its
    // focused mbtnRetry.
    EXPECT_EQ(question->DefaultButton, mbtnCloseDlg);
    EXPECT_EQ(question->DefaultAnswer(), 0);
}

TEST(UserMessagingHooks, TranslatorIsHandedToTheDialogs)
{
    // The owner keeps the translator alive past the messaging; Translator() and each request hand
    // back the same pointer.
    rtl::Owned<TMarkTranslate> owner(rtl::New<TMarkTranslate>());
    IkelTranslator* translator = owner.Get();
    TkelScriptedMessageDialogs dialogs;
    TkelUserMessaging* messaging = rtl::New<TkelUserMessaging>(&dialogs, nullptr, translator);
    EXPECT_EQ(messaging->Translator(), translator);
    dialogs.Expect(1);
    rtl::Owned<TkelIFUserMessage> info{rtl::New<TkelIFUserMessage>("X()", 1, "t", "c")};
    messaging->Show(info.Get());
    EXPECT_EQ(dialogs.Requests()[0].Translator, translator);
    rtl::Free(messaging);
    EXPECT_TRUE(dialogs.Done()) << dialogs.Report();
}

}  // namespace
