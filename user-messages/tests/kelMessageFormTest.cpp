// The real message forms, offscreen: driven by key presses and clicks while
// they run, and written to PNG files (folder wobDialogs_png under the working
// directory) for a person to look at.
#include "kelMessageForm.h"

#include "kelQtMessageDialogs.h"
#include "kelTranslator.h"
#include "kelUserMessaging.h"
#include "Handles.h"
#include "wobDialogsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace wobtest;

namespace {

// The folder is made relative to the working directory on each call. grab renders the form even
// though it is offscreen.
void SavePng(QWidget* Form, const QString& Name)
{
    QDir().mkpath("wobDialogs_png");
    Form->grab().save("wobDialogs_png/" + Name + ".png");
}

void PressEscape(QWidget* Widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent synchronously to the widget. On a message form Escape closes it with no button, which
    // Show reports as mbtnCloseDlg.
    QApplication::sendEvent(Widget, &press);
}

class MessageForms : public testing::Test {
protected:
    void SetUp() override
    {
        // Real Qt dialogs with no log and no translator. While it lives, this object is also the
        // seam's handler and the exception handler used by the exception test below; TearDown
        // frees it, which puts back the handlers it replaced.
        messaging = rtl::New<TkelUserMessaging>(&dialogs, nullptr, nullptr);
        // No test may wait on a window: a form still open after five seconds
        // fails the test and is closed.
        watchdog.setSingleShot(true);
        // Show runs a modal loop; closing the leftover form lets Show return, so a broken test
        // fails instead of hanging the run.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal form was left open";
                modal->close();
            }
        });
        watchdog.start(5000);
    }
    void TearDown() override
    {
        watchdog.stop();
        // After the watchdog has stopped, so its handler cannot fire during or after the free.
        rtl::Free(messaging);
    }

    // Runs Action on the modal form as soon as it shows.
    static void WhenModal(std::function<void(TMessageForm*)> Action)
    {
        // A zero-delay timer fires only once an event loop runs, here the modal form's own loop
        // inside Show, so WhenModal must be called before Show. Action is captured by copy because
        // the timer outlives the call.
        QTimer::singleShot(0, [Action] {
            TMessageForm* form = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "no modal message form";
                return;
            }
            Action(form);
        });
    }

    // Asks with Yes and No and answers No by default; tests that reuse the code share its
    // remembered answers.
    static TkelQNUserMessage* Question(int32_t code)
    {
        return rtl::New<TkelQNUserMessage>("T.Ask()", code, "Delete the selected translations?\nThis cannot be undone.",
                                           "Delete translations", TkelButtons{mbtnYes, mbtnNo}, mbtnNo);
    }

    TkelQtMessageDialogs dialogs;
    TkelUserMessaging* messaging = nullptr;
    QTimer watchdog;
};

TEST_F(MessageForms, QuestionShowsItsButtonsWithFocusAndEscapeGivesNoAnswer)
{
    rtl::Owned<TkelQNUserMessage> question{Question(100109)};
    WhenModal([](TMessageForm* form) {
        QPushButton* no = form->ButtonOf(mbtnNo);
        QPushButton* yes = form->ButtonOf(mbtnYes);
        EXPECT_TRUE(no->isVisible());
        EXPECT_TRUE(yes->isVisible());
        EXPECT_FALSE(form->ButtonOf(mbtnOK)->isVisible());
        // The same positions the layout test expects for a Yes/No question.
        EXPECT_EQ(no->x(), 379);
        EXPECT_EQ(yes->x(), 379 - 78);
        // Focus starts on the default button, No here.
        EXPECT_EQ(form->focusWidget(), no);
        EXPECT_EQ(form->windowTitle(), "Question");
        EXPECT_EQ(form->findChild<QLabel*>("lblTitle")->text(), "Delete translations");
        SavePng(form, "standard_question");
        PressEscape(form);
    });
    messaging->Show(question.Get());
    // Escape gives mbtnCloseDlg, whose DefaultAnswer is 0.
    EXPECT_EQ(question->DefaultButton, mbtnCloseDlg);
    EXPECT_EQ(question->DefaultAnswer(), 0);
}

TEST_F(MessageForms, ClickedButtonAndTickedBoxAreRemembered)
{
    rtl::Owned<TkelQNUserMessage> first{Question(100109)};
    first->ChkNeverShowAgain = true;
    WhenModal([](TMessageForm* form) {
        EXPECT_TRUE(form->chkNeverShowAgain->isVisible());
        EXPECT_FALSE(form->chkNeverShowAgain->isChecked());
        // Ticking the box and clicking Yes makes Show remember the answer Yes for code 100109.
        form->chkNeverShowAgain->click();
        form->ButtonOf(mbtnYes)->click();
    });
    messaging->Show(first.Get());
    EXPECT_EQ(first->DefaultButton, mbtnYes);
    // Yes gives DefaultAnswer 1, No gives 2, as the focus test below shows.
    EXPECT_EQ(first->DefaultAnswer(), 1);
    EXPECT_TRUE(first->ChkNeverShowAgain);

    // Answered without a form: a form would block here until the watchdog.
    rtl::Owned<TkelQNUserMessage> second{Question(100109)};
    second->ChkNeverShowAgain = true;
    // No WhenModal is queued here, so any form would sit until the watchdog closed it and failed
    // the test.
    messaging->Show(second.Get());
    EXPECT_EQ(second->DefaultButton, mbtnYes);
}

TEST_F(MessageForms, CheckBoxesStartAsAskedAndReportTheirFinalState)
{
    // Asked with the "never show again" box ticked at the start and the additional box unticked,
    // with its own caption.
    rtl::Owned<TkelWAUserMessage> warning{
        rtl::New<TkelWAUserMessage>("T.Save()", 100004, "The file was changed by another program.", "Saving")};
    warning->ChkNeverShowAgain = true;
    warning->ChkNeverShowAgainChecked = true;
    warning->ChkAditionalOption = true;
    warning->AditionalOptionCaption = "Keep my changes";
    // Changes the warning kind's config only on this fixture's messaging object, which SetUp
    // creates afresh for each test.
    messaging->MessageTypeConfig(mtkWarning)->ShowMessageCode = true;
    WhenModal([](TMessageForm* form) {
        EXPECT_TRUE(form->chkNeverShowAgain->isChecked());
        EXPECT_FALSE(form->chkAditionalOption->isChecked());
        EXPECT_EQ(form->chkAditionalOption->text(), "Keep my changes");
        EXPECT_EQ(form->findChild<QLabel*>("lblTitle")->text(), "100004 - Saving");
        SavePng(form, "standard_warning_boxes");
        // Each click toggles its box, so the message ends with never-show unticked and the
        // additional option ticked.
        form->chkNeverShowAgain->click();
        form->chkAditionalOption->click();
        form->ButtonOf(mbtnOK)->click();
    });
    messaging->Show(warning.Get());
    EXPECT_FALSE(warning->ChkNeverShowAgain);
    EXPECT_TRUE(warning->ChkAditionalOption);
    // The box was unticked when OK was pressed, so nothing about code 100004 is to be suppressed.
    EXPECT_FALSE(messaging->UserMessageInfos()->GetByCode(100004)->NeverShowAgain);
}

TEST_F(MessageForms, TextBoxGivesItsFocusAway)
{
    rtl::Owned<TkelQNUserMessage> question{Question(3)};
    question->Buttons = {mbtnYes, mbtnNo, mbtnCancel};
    question->DefaultButton = mbtnCancel;
    WhenModal([](TMessageForm* form) {
        QApplication::setActiveWindow(form);
        // The text box is asked for focus as a mouse click would ask; the form hands it to the
        // default button, Cancel here.
        form->memMessage->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(form->focusWidget(), form->ButtonOf(mbtnCancel));
        form->ButtonOf(mbtnNo)->click();
    });
    messaging->Show(question.Get());
    EXPECT_EQ(question->DefaultAnswer(), 2);
}

TEST_F(MessageForms, WindowsStyleShowsTheTitleInTheCaption)
{
    // Windows style: the form is named WinMessageForm and puts kind, title and code into its
    // caption.
    messaging->DialogStyle = mdsWindows;
    messaging->MessageTypeConfig(mtkError)->ShowMessageCode = true;
    rtl::Owned<TkelERUserMessage> error{
        rtl::New<TkelERUserMessage>("T.Open()", 42, "The database cannot be opened.", "Opening")};
    error->ChkNeverShowAgain = true;
    WhenModal([](TMessageForm* form) {
        EXPECT_EQ(form->objectName(), "WinMessageForm");
        EXPECT_EQ(form->windowTitle(), "Error - Opening - 000042");
        QPushButton* ok = form->ButtonOf(mbtnOK);
        // OK is centred to within 3 pixels, and the box starts at 12, as in the layout test.
        EXPECT_NEAR(ok->x() + ok->width() / 2, form->width() / 2, 3);
        EXPECT_EQ(form->chkNeverShowAgain->x(), 12);
        SavePng(form, "windows_error_box");
        PressEscape(form);
    });
    messaging->Show(error.Get());
    // The box was shown unticked and Escape leaves it so; the field now holds that final state.
    EXPECT_FALSE(error->ChkNeverShowAgain);
}

TEST_F(MessageForms, ModelessFormKeepsItsOwnCopyAndFreesItself)
{
    TkelIFUserMessage* info = rtl::New<TkelIFUserMessage>("T.Import()", 5, "Import finished: 12 rows.", "Import");
    info->Modal = false;
    // Modeless: Show returns at once, and the form holds its own copy of the message, so freeing
    // the caller's message next cannot reach the form.
    messaging->Show(info);
    rtl::Free(info);  // the caller is done with it as soon as Show returns

    QPointer<TMessageForm> form;
    // The form is found as the visible top-level TMessageForm, because Show returns no handle to
    // it. QPointer turns null once the form is deleted.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (TMessageForm* candidate = qobject_cast<TMessageForm*>(widget); candidate && candidate->isVisible())
            form = candidate;
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->memMessage->toPlainText(), "Import finished: 12 rows.");
    SavePng(form, "standard_information_modeless");
    form->ButtonOf(mbtnOK)->click();
    // Clicking OK schedules the form's deletion. Handling the deferred deletes now frees it, so
    // the null check sees the result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// Also before the program has installed its component rules: a message can
// come early in the start-up.
TEST_F(MessageForms, FormTextsGoThroughTheTranslator)
{
    // Translated form texts come back wrapped in angle brackets, whether or not component rules
    // are installed. The additional caption, title and text come from the message and stay as
    // given.
    for (bool rulesInstalled : {true, false}) {
        rtl::Owned<TMarkTranslate> owner(rtl::New<TMarkTranslate>());
        if (!rulesInstalled)
            owner->SetCompTransRules(nullptr);
        IkelTranslator* translator = owner.Get();
        TkelMessageDialogRequest request;
        request.MessageType = mtkQuestion;
        request.Title = "Title";
        request.Text = "Text";
        request.Buttons = {mbtnYes, mbtnNoToAll};
        request.NeverShowAgain = true;
        request.AditionalOption = true;
        request.AditionalOptionCaption = "Extra";
        request.Translator = translator;
        // Built but not shown; the unique_ptr frees it at the end of each pass.
        std::unique_ptr<TMessageForm> form(NewMessageForm(request));
        EXPECT_EQ(form->windowTitle(), "<Question>") << rulesInstalled;
        EXPECT_EQ(form->ButtonOf(mbtnYes)->text(), "<&Yes>") << rulesInstalled;
        EXPECT_EQ(form->ButtonOf(mbtnNoToAll)->text(), "<N&o to all>") << rulesInstalled;
        EXPECT_EQ(form->chkNeverShowAgain->text(), "<&Never show this message again>") << rulesInstalled;
        EXPECT_EQ(form->chkAditionalOption->text(), "Extra");
        EXPECT_EQ(form->findChild<QLabel*>("lblTitle")->text(), "Title");
        EXPECT_EQ(form->memMessage->toPlainText(), "Text");
    }
}

// A program whose messages are Dutch gives the forms Dutch texts of their
// own: the caption of the kind, every button (whole within its place) and the
// "never show again" box. The English texts stay the default.
TEST_F(MessageForms, DutchFormTextsReadWhole)
{
    TkelMessageDialogRequest request;
    // A default request carries the English texts until FormTexts is replaced.
    EXPECT_EQ(request.FormTexts.ButtonCaptions[0], "&Yes");
    request.FormTexts = DutchMessageFormTexts();
    request.MessageType = mtkQuestion;
    request.Title = "Gebruikers";
    request.Text = "Wachtwoord wijzigen?";
    for (int tag = 0; tag < kelFormButtonCount; ++tag)
        request.Buttons.Include(ButtonOfTag(tag));
    request.NeverShowAgain = true;
    std::unique_ptr<TMessageForm> form(NewMessageForm(request));
    // Shown so the visibility and width checks see the laid-out buttons.
    form->show();
    SavePng(form.get(), "dutch_question_every_button");
    EXPECT_EQ(form->windowTitle(), "Vraag");
    EXPECT_EQ(form->ButtonOf(mbtnYes)->text(), "&Ja");
    EXPECT_EQ(form->ButtonOf(mbtnNo)->text(), "&Nee");
    EXPECT_EQ(form->chkNeverShowAgain->text(), "Dit bericht &niet meer tonen");
    for (QPushButton* button : form->Buttons) {
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
        // The '&' only marks the mnemonic and is not drawn, so it is removed before measuring; 8
        // pixels are kept free within the button.
        const QString shown = QString(button->text()).remove(QLatin1Char('&'));
        EXPECT_LE(button->fontMetrics().horizontalAdvance(shown) + 8, button->width()) << shown.toStdString();
    }
    form->close();
}

// A message form is centred on the active main window, also when the active
// window is another of the program's windows.
TEST_F(MessageForms, FormIsCentredOnTheActiveMainWindow)
{
    QMainWindow main;
    main.setGeometry(300, 200, 900, 700);
    main.show();
    QWidget tool;
    tool.setGeometry(10, 10, 100, 100);
    tool.show();
    // The form's centre must be within 1 pixel of the main window's centre both when the main
    // window is active and when the small tool window is active, in both styles, without the form
    // being shown.
    for (QWidget* active : {static_cast<QWidget*>(&main), &tool}) {
        QApplication::setActiveWindow(active);
        TkelMessageDialogRequest request;
        request.MessageType = mtkInformation;
        request.Text = "Centred";
        request.Buttons = {mbtnOK};
        for (TkelMessageDlgStyle style : {mdsStandard, mdsWindows}) {
            request.Style = style;
            std::unique_ptr<TMessageForm> form(NewMessageForm(request));
            const QPoint offset = form->frameGeometry().center() - main.frameGeometry().center();
            EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();
        }
    }
}

TEST_F(MessageForms, UnhandledExceptionIsShownInAnErrorForm)
{
    WhenModal([](TMessageForm* form) {
        // An unhandled exception becomes an error message with code 999999, titled "Exception: "
        // plus the exception's class name, with its text as the message. Clicking OK lets
        // HandleException return.
        EXPECT_EQ(form->Request().Code, 999999);
        EXPECT_EQ(form->findChild<QLabel*>("lblTitle")->text(), "Exception: EConvertError");
        EXPECT_EQ(form->memMessage->toPlainText(), "'x' is not a valid integer value");
        SavePng(form, "standard_exception");
        form->ButtonOf(mbtnOK)->click();
    });
    // Goes through the runtime's exception handling to the messaging object's OnException,
    // installed while the fixture's object lives.
    rtl::HandleException(rtl::EConvertError("'x' is not a valid integer value"));
}

}  // namespace

namespace {

// Forms with both boxes and several lines of text, in both styles, for a
// person to look at; each must keep its controls inside the form.
TEST(MessageFormGallery, BothStylesWithBothBoxes)
{
    // No fixture and no watchdog: the forms are shown modeless with show(), so nothing waits.
    for (TkelMessageDlgStyle style : {mdsStandard, mdsWindows}) {
        TkelMessageDialogRequest request;
        request.Style = style;
        request.MessageType = mtkQuestion;
        request.Code = 100120;
        request.Title = "Import translations";
        request.Text = "The file holds 214 translations that differ from the database.\n"
                       "Replace the translations in the database with those of the file?\n"
                       "Ünïcödé: Übersetzungen ersetzen?";
        request.Buttons = {mbtnYes, mbtnNo, mbtnYesToAll, mbtnNoToAll, mbtnCancel};
        request.FocusButton = mbtnYes;
        request.NeverShowAgain = true;
        request.AditionalOption = true;
        request.AditionalOptionCaption = "Keep a backup of the database";
        std::unique_ptr<TMessageForm> form(NewMessageForm(request));
        form->show();
        SavePng(form.get(), style == mdsWindows ? "windows_question_both_boxes" : "standard_question_both_boxes");
        QRect client = form->rect();
        for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // The bevel of the buttons is left out; every other visible direct child must lie
            // within the client area.
            if (!child->isVisible() || child->objectName() == "bvlButtons")
                continue;
            SCOPED_TRACE(child->objectName().toStdString());
            QRect drawn = child->geometry();
            // As in the layout test, a check box counts only its drawn width, its size hint, not
            // its whole geometry.
            if (QCheckBox* box = qobject_cast<QCheckBox*>(child))
                drawn.setWidth(box->sizeHint().width());
            EXPECT_TRUE(client.contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
                                                << drawn.height();
        }
        form->close();
    }
}

}  // namespace
