/*
 * Tests the message catalogue service reached through GMessages. Showing a numbered message
 * formats its title and text with the given arguments, records the request with the scripted
 * Dialogs fixture and returns a button; logging writes one pipe-separated line to GLog instead.
 * Each test queues the dialog answers with Dialogs.Expect before the call, then inspects
 * Dialogs.Requests() in call order. GLog and GTranslator are set only around the calls and reset
 * before any assertion, so a failing check cannot leave a global pointing at a freed object.
 */
#include "EdMessages.h"

#include "ClassBuilder.h"
#include "EditorTestSupport.h"
#include "kelLog.h"
#include "kelTranslate.h"

#include <vector>

RTL_IMPLEMENT_CLASS(RecordingLog, TkelLog)

namespace {

using MessagesTest = CatalogueFixture;

TEST_F(MessagesTest, UnknownNumberGivesNoSuchMessageWithRequestedNumberAndCaller)
{
    Dialogs.Expect(NoSuchMessageCode);
    // 4711 is not in the catalogue, so the reply is the error dialog's OK. The text pads the
    // number to six digits and adds "()" to the caller name.
    EXPECT_EQ(GMessages->ShowMessage(4711, "TMyForm.Test"), mbtnOK);
    const TkelMessageDialogRequest& shown = Dialogs.Requests().at(0);
    EXPECT_EQ(shown.Title, "No such message");
    EXPECT_EQ(shown.Text, "Message 004711 not found, not able to service caller TMyForm.Test().");
    EXPECT_EQ(shown.MessageType, mtkError);

    // An unknown number still yields a message object, carrying NoSuchMessageCode, and its origin
    // names the messages service rather than the caller passed in.
    rtl::Owned<TkelMessage> message(GMessages->GetMessage(100104, "X.Y"));
    EXPECT_EQ(message->Code(), NoSuchMessageCode);
    EXPECT_EQ(message->Origin(), "TMessages.GetMessage()");
}

TEST_F(MessagesTest, QuestionsAnswerTheButtonOthersAnswerOK)
{
    // A question returns whatever button the dialog returned, closing the dialog included, while
    // the focus stays on Yes every time.
    for (TkelButton button : {mbtnYes, mbtnNo, mbtnCancel, mbtnCloseDlg}) {
        Dialogs.Expect(100001, button);
        // The arguments fill the "%s" placeholders in order.
        EXPECT_EQ(GMessages->ShowMessage(100001, "T.X", {"translation database", "a.tdb"}), button);
        EXPECT_EQ(Dialogs.Requests().back().Text, "Save changes to translation database 'a.tdb'?");
        EXPECT_EQ(Dialogs.Requests().back().FocusButton, mbtnYes);
    }
    // A message that is not a question answers mbtnOK even when the scripted dialog answers No.
    Dialogs.Expect(100000, mbtnNo);
    EXPECT_EQ(GMessages->ShowMessage(100000, "T.X"), mbtnOK);
}

TEST_F(MessagesTest, NeverShowAgainBoxOnlyForRegisteredMessages)
{
    rtl::Owned<TkelMessage> probe(GMessages->GetMessage(100109, "T.X"));
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < GMessages->UserMessageInfos()->GetSize(); ++i)
        codes.push_back(rtl::As<TkelUserMessageInfo>(GMessages->UserMessageInfos()->GetElement(i))->Code);
    // The comparison is element by element, so the remembered-answer set is expected in ascending
    // code order.
    EXPECT_EQ(codes, (std::vector<int32_t>{100004, 100109, 100115, 100120, 100123}));

    Dialogs.Expect(100109, mbtnYes);
    Dialogs.Expect(100111);
    GMessages->ShowMessage(100109, "T.X");
    GMessages->ShowMessage(100111, "T.X");
    // 100109 is in that set and 100111 is not, so only the first dialog offers the
    // never-show-again box.
    EXPECT_TRUE(Dialogs.Requests().at(0).NeverShowAgain);
    EXPECT_FALSE(Dialogs.Requests().at(1).NeverShowAgain);
}

TEST_F(MessagesTest, TitleIsFormattedWithTheTextsArguments)
{
    Dialogs.Expect(100121);
    GMessages->ShowMessage(100121, "T.X", {"delimiter character"});
    EXPECT_EQ(Dialogs.Requests().at(0).Title, "Empty delimiter character");
    EXPECT_EQ(Dialogs.Requests().at(0).Text, "The delimiter character cannot be empty. Choose a valid character.");
    EXPECT_EQ(Dialogs.Requests().at(0).MessageType, mtkWarning);
}

TEST_F(MessagesTest, ArgumentsThatDoNotFitRaise)
{
    // The exception leaves before any dialog is requested.
    EXPECT_THROW(GMessages->ShowMessage(100302, "T.X", {"text", "not a number", 3}), std::exception);
    EXPECT_TRUE(Dialogs.Requests().empty());
}

TEST_F(MessagesTest, LogMessageWritesOnlyWithALog)
{
    GMessages->LogMessage(100000, "T.X");  // no log: nothing happens
    GMessages->LogMessage("plain");

    rtl::Owned<RecordingLog> log(rtl::New<RecordingLog>());
    // llAll lets both messages pass the log's level filter.
    log->SetLevel(llAll);
    GLog = log.Get();
    // The line is traced as caller with "()", code, title, formatted text and message type, joined
    // by "|".
    GMessages->LogMessage(100003, "TMainForm.OpenFile", {"x.tdb"});
    // A plain string is logged as it is, so its "%" is not read as a directive. Origin, code 0,
    // title and type are fixed.
    GMessages->LogMessage("Tracing 50% of it");
    GLog = nullptr;
    // GLog is already reset, so an ASSERT that returns early leaves no global pointing at the
    // freed log.
    ASSERT_EQ(log->Lines.size(), 2u);
    EXPECT_EQ(log->Lines[0], "TMainForm.OpenFile()|100003|Error opening file|Unable to open file 'x.tdb'. Check whether "
                             "the file exists at the specifed location.|Error");
    EXPECT_EQ(log->Lines[1], "TMessages.LogMessage|0|Debug Message|Tracing 50% of it|Debug");
    EXPECT_TRUE(Dialogs.Requests().empty());
}

TEST_F(MessagesTest, TranslationComesBeforeFormatting)
{
    TempFolder temp;
    WriteTranslationDB(temp / "t.tdb", {{"Save changes to %s '%s'?", "Wijzigingen in %s '%s' opslaan?"},
                                        {"Database modified", "Database gewijzigd"}});
    std::string regions = SourceDir() + "/examples/regions.rdb";
    rtl::Owned<TkelMultiTranslate> translator(
        rtl::New<TkelMultiTranslate>(nullptr, std::vector<std::string>{temp / "t.tdb"}, regions));
    translator->LoadRegion("nl", "NL");
    GTranslator = translator.Get();
    Dialogs.Expect(100001, mbtnNo);
    // "100%" is inserted after the Dutch pattern is looked up, so its percent sign neither breaks
    // the lookup nor acts as a directive. The title goes through the same translation.
    GMessages->ShowMessage(100001, "T.X", {"100%", "b"});
    GTranslator = nullptr;
    EXPECT_EQ(Dialogs.Requests().at(0).Text, "Wijzigingen in 100% 'b' opslaan?");
    EXPECT_EQ(Dialogs.Requests().at(0).Title, "Database gewijzigd");
}

}  // namespace
