// The range edit, the abbreviating captions and their messages, the small
// components, the selection filter, the profiling window and the dock colours.
#include "Frm_KorVane.h"
#include "Frm_ovzSelFilter.h"
#include "dxDockControlKorVaneView.h"
#include "frm_profiling.h"
#include "un_kelPreferences.h"
#include "un_wobFormSettings.h"
#include "un_wobHtml.h"
#include "un_wobRangeEdit.h"
#include "wobGUI.h"
#include "wobGUIMessages.h"
#include "wobcxControls.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "Handles.h"
#include "MessageSeam.h"
#include "UniKv.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "KvSettings.h"
#include "kelQtComponent.h"
#include "kelTranslator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- range edit

TEST(RangeEdit, SqlTextAndValidation)
{
    // Each case pairs an input text with the SQL expected for field NR, or, when Sql is null, with
    // the exception message that both RangeSqlText and ValidateRangeText must raise for it.
    struct Case {
        const char* Text;
        const char* Sql;    // nullptr: refused with Error
        const char* Error;
    };
    // Worked example: "1,3-5" splits at the comma into 1 and 3-5, giving (NR=1) and ((NR>=3) and
    // (NR<=5)), joined by "or" inside one outer pair of parentheses. A space separates like a
    // comma ("1 2"), leading zeros drop ("007" gives 7), and only separators give "()". An equal
    // start and end ("3-3") is refused like a reversed range, and a second dash ("1-2-3") is
    // reported as a missing end value.
    const Case cases[] = {
        {"", "", nullptr},
        {"1,3-5", "((NR=1) or ((NR>=3) and (NR<=5)))", nullptr},
        {"7", "((NR=7))", nullptr},
        {"1 2", "((NR=1) or (NR=2))", nullptr},
        {"007", "((NR=7))", nullptr},
        {",,", "()", nullptr},
        {"5-3", nullptr, "De startwaarde moet kleiner zijn dan de eindwaarde."},
        {"3-3", nullptr, "De startwaarde moet kleiner zijn dan de eindwaarde."},
        {"-5", nullptr, "U moet een startwaarde opgeven."},
        {"5-", nullptr, "U moet een eindwaarde opgeven."},
        {"1-2-3", nullptr, "U moet een eindwaarde opgeven."},
        {"1,x", nullptr, "'x' is not a number or a range of numbers."},
        {"1) or (1=1", nullptr, "'1)' is not a number or a range of numbers."},
        {"$10", nullptr, "'$10' is not a number or a range of numbers."},
        {"2-$10", nullptr, "U moet een eindwaarde opgeven."},
    };
    // Accepted texts must also pass ValidateRangeText; the continue skips the refusal loop below.
    for (const Case& c : cases) {
        if (c.Sql) {
            EXPECT_EQ(RangeSqlText(c.Text, "NR"), c.Sql) << c.Text;
            EXPECT_NO_THROW(ValidateRangeText(c.Text)) << c.Text;
            continue;
        }
        // Pass 0 goes through RangeSqlText and pass 1 through ValidateRangeText, so both paths
        // must refuse with the same message; reaching ADD_FAILURE means no exception was raised.
        for (int pass = 0; pass < 2; ++pass) {
            try {
                // The void cast gives both arms of the conditional the same type, which the
                // language requires when the other arm is a void call.
                pass == 0 ? (void)RangeSqlText(c.Text, "NR") : ValidateRangeText(c.Text);
                ADD_FAILURE() << c.Text << " was accepted";
            } catch (const rtl::Exception& e) {
                EXPECT_EQ(e.Message(), c.Error) << c.Text;
            }
        }
    }
    // IntegerTextValid accepts a leading minus sign but refuses a decimal point and empty text.
    EXPECT_TRUE(IntegerTextValid("-12"));
    EXPECT_FALSE(IntegerTextValid("1.5"));
    EXPECT_FALSE(IntegerTextValid(""));
}

TEST(RangeEdit, TypedKeysAndLeaving)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TwobRangeEdit(&window);
    auto* other = new QPushButton(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    // SqlText puts this field name into each comparison, as the PERIODE output below shows.
    edit->SetSqlFieldName("PERIODE");
    EXPECT_EQ(edit->About().Version(), "1.1");
    // Keys arrive as text-carrying key events; the expected text "1,3-5" shows that the letter,
    // the space and the dot are dropped while digits, comma and dash are kept.
    for (const char* key : {"1", "a", ",", " ", "3", "-", "5", "."}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), "1,3-5");
    EXPECT_EQ(edit->SqlText(), "((PERIODE=1) or ((PERIODE>=3) and (PERIODE<=5)))");

    std::vector<std::string> shown;
    // For the scope's lifetime, shown messages go into the vector instead of a dialog, so the
    // focus-out check can be asserted.
    rtl::TMessageHandlerScope scope([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    edit->setText("5-3");
    // Leaving the edit with a reversed range must report the validation message exactly once
    // through the message handler.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(shown, std::vector<std::string>{"De startwaarde moet kleiner zijn dan de eindwaarde."});
}

// ---------------------------------------------------------------- captions

// Every character is 10 pixels wide; a measurement may be made to fail.
class TFixedMeasurer : public IwobTextMeasurer {
public:
    // With Fail set, every TextWidth call reports an error instead of a width.
    explicit TFixedMeasurer(bool Fail = false) : FFail(Fail) {}
    // On failure it returns false with Error filled; otherwise each byte counts 10 pixels, so
    // "Naam" measures 40 and "Per..." 60.
    bool TextWidth(const std::string& Text, int& Width, std::string& Error) override
    {
        if (FFail) {
            Error = "no device";
            return false;
        }
        Width = 10 * static_cast<int>(Text.size());
        return true;
    }

private:
    bool FFail;
};

// The test sets Width and Fail directly; each Measurer call returns a new TFixedMeasurer carrying
// the Fail value current at that moment.
class TFakeControl : public IkelAbbreviatedCaption {
public:
    // The class and control names returned here appear in the logged abbreviation warning checked
    // below.
    std::string ControlClassName() const override { return "TwobcxLabel"; }
    std::string ControlName() const override { return "lblNaam"; }
    int AvailableWidth() const override { return Width; }
    std::unique_ptr<IwobTextMeasurer> Measurer() const override { return std::make_unique<TFixedMeasurer>(Fail); }
    int Width = 0;
    bool Fail = false;
};

}  // namespace

namespace guikittest {

// Keeps each written message as one line "code origin caption: text" so tests can compare whole
// strings.
class TCaptureLog : public TkelLog {
    RTL_DECLARE_CLASS(TCaptureLog)
public:
    // llAll lets warnings and errors alike reach WriteMessage.
    TCaptureLog() { SetLevel(llAll); }
    std::vector<std::string> Lines;

protected:
    void WriteMessage(const TkelMessage& Message) override
    {
        Lines.push_back(std::to_string(Message.Code()) + " " + Message.Origin() + " " + Message.Caption() + ": " +
                        Message.Text());
    }
};

// Pairs with RTL_DECLARE_CLASS above, naming TkelLog as the base class.
RTL_IMPLEMENT_CLASS(TCaptureLog, TkelLog)

}  // namespace guikittest

namespace {

using guikittest::TCaptureLog;

// Installs a fresh capture log as the GUI log before each test and detaches it again afterwards.
class Captions : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log = rtl::New<TCaptureLog>();
        SetGuiLog(Log);
    }
    void TearDown() override
    {
        // The GUI log is cleared before the object is freed, so nothing can write to a freed log.
        SetGuiLog(nullptr);
        rtl::Free(Log);
    }
    TCaptureLog* Log = nullptr;
};

TEST_F(Captions, Abbreviation)
{
    struct Case {
        const char* Caption;
        int Width;
        const char* Shown;
        bool Abbreviated;
    };
    // Worked example at width 60: "Per..." is 6 characters at 10 pixels, so three letters fit with
    // the dots. At 39 even one letter plus dots (40) fails, leaving "..." (30); below 30 the dots
    // themselves drop, one per 10 pixels, down to empty below 10. "Naam" at exactly 40 fits and is
    // not marked abbreviated; an empty caption never is.
    const Case cases[] = {
        {"Naam", 40, "Naam", false},        // fits exactly
        {"Naam", 100, "Naam", false},
        {"Personeelsnummer", 60, "Per...", true},
        {"Personeelsnummer", 39, "...", true},  // no letter fits with the dots
        {"Personeelsnummer", 30, "...", true},
        {"Personeelsnummer", 29, "..", true},
        {"Personeelsnummer", 10, ".", true},
        {"Personeelsnummer", 9, "", true},
        {"Personeelsnummer", 0, "", true},
        {"", 0, "", false},
    };
    TFakeControl control;
    for (const Case& c : cases) {
        // The width is set after construction and still takes effect, so it is read when the
        // shortened caption is computed.
        TwobHintedCaption caption(&control, "", c.Caption);
        control.Width = c.Width;
        std::string shown;
        caption.GetAbbreviatedCaption(shown);
        EXPECT_EQ(shown, c.Shown) << c.Caption << " in " << c.Width;
        EXPECT_EQ(caption.Abbreviated(), c.Abbreviated) << c.Caption << " in " << c.Width;
    }
}

TEST_F(Captions, WarningOncePerTextAndHint)
{
    TFakeControl control;
    control.Width = 60;
    TwobHintedCaption caption(&control, "Extra", "Personeelsnummer");
    std::string shown;
    // Two computations with the same text and hint must yield a single warning line.
    caption.GetAbbreviatedCaption(shown);
    caption.GetAbbreviatedCaption(shown);
    ASSERT_EQ(Log->Lines.size(), 1u);
    // Code 10 is the message that MessageTable below shows to be a warning.
    EXPECT_EQ(Log->Lines[0], "10 TwobHintedCaption.GetAbbreviatedCaption() Caption Abbreviated: The caption "
                             "'Personeelsnummer' with name 'lblNaam' of type 'TwobcxLabel' does not fit the control "
                             "and is abbreviated.");
    std::string hint;
    // While abbreviated, the hint is the full caption, " - ", then the hint text; with an empty
    // hint only the full caption remains.
    caption.GetHintText(hint);
    EXPECT_EQ(hint, "Personeelsnummer - Extra");
    caption.SetHint("");
    caption.GetHintText(hint);
    EXPECT_EQ(hint, "Personeelsnummer");

    // Repeating the same caption adds no warning, while a different caption warns again.
    caption.SetCaption("Personeelsnummer");  // the same text: no new warning
    caption.GetAbbreviatedCaption(shown);
    EXPECT_EQ(Log->Lines.size(), 1u);
    caption.SetCaption("Afdelingsnummer");
    caption.GetAbbreviatedCaption(shown);
    EXPECT_EQ(Log->Lines.size(), 2u);

    // A caption that fits: the hint alone.
    control.Width = 1000;
    caption.SetHint("Extra");
    caption.GetAbbreviatedCaption(shown);
    caption.GetHintText(hint);
    EXPECT_EQ(hint, "Extra");

    // A failed measurement is logged and the caption stays whole.
    control.Fail = true;
    caption.GetAbbreviatedCaption(shown);
    EXPECT_EQ(shown, "Afdelingsnummer");
    EXPECT_EQ(Log->Lines.back(), "0 TwobHintedCaption.LogLastError() Windows Function Error: Error with code '0' "
                                 "occured in a call to windows function 'GetTextExtentExPoint': 'no device'.");
}

TEST_F(Captions, MessageTable)
{
    // An unknown code (7) yields a fallback error message with code 999998; its text pads the
    // requested code to six digits and names the caller.
    rtl::Owned<TkelMessage> unknown(CreateGuiMessage(7, "TX.Y()", {}));
    EXPECT_EQ(unknown->Code(), 999998);
    EXPECT_EQ(unknown->Origin(), "GetMessage()");
    EXPECT_EQ(unknown->Caption(), "No such message");
    EXPECT_EQ(unknown->Text(), "Message '000007' not found, not able to service caller 'TX.Y()'.");
    EXPECT_EQ(unknown->GetMessageType(), mtkError);
    // Code 10 takes three arguments and is typed as a warning.
    rtl::Owned<TkelMessage> warning(CreateGuiMessage(10, "TX.Y()", {"a", "b", "c"}));
    EXPECT_EQ(warning->GetMessageType(), mtkWarning);
    // Without a log nothing is written (and nothing fails).
    SetGuiLog(nullptr);
    EXPECT_NO_THROW(LogGuiMessage(10, "TX.Y()", {"a", "b", "c"}));
}

// Translator that upper-cases every byte; _AddRef and _Release always return 1 and free nothing,
// so a stack instance can be used.
class TUpperTranslator : public IkelTranslator {
public:
    std::string Translate(const std::string& Text) override
    {
        std::string upper = Text;
        // The unsigned char cast keeps std::toupper defined for bytes above 127.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }
    void Translate(TkelComponent) override {}
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }
};

TEST_F(Captions, ControlsShowTheShortCaptionAndTheFullHint)
{
    TwobcxLabel label;
    label.setObjectName(QStringLiteral("lblNaam"));
    // The factory makes the label measure 10 pixels per character instead of using a font.
    label.MeasurerFactory = [] { return std::make_unique<TFixedMeasurer>(); };
    // At 64 pixels wide the label shows "Per..." (60 measured pixels), while Caption still returns
    // the full text.
    label.resize(64, 20);
    label.SetHint("Extra");
    label.SetCaption("Personeelsnummer");
    EXPECT_EQ(label.Caption(), "Personeelsnummer");
    EXPECT_EQ(label.text(), "Per...");
    EXPECT_EQ(label.toolTip(), "Personeelsnummer - Extra");
    // A wider label shows more once it paints.
    label.resize(400, 20);
    // grab paints the label, and only after that paint does the shown text and tooltip follow the
    // new width.
    label.grab();
    EXPECT_EQ(label.text(), "Personeelsnummer");
    EXPECT_EQ(label.toolTip(), "Extra");

    TwobcxCheckBox box;
    box.MeasurerFactory = [] { return std::make_unique<TFixedMeasurer>(); };
    // The test gives the checkbox 24 pixels beyond the 60 that "Per..." measures; the expected
    // text shows the caption shortens to the same "Per...".
    box.resize(24 + 60, 21);
    // The resize keeps the requested height of 21.
    EXPECT_EQ(box.height(), 21);
    box.SetCaption("Personeelsnummer");
    EXPECT_EQ(box.text(), "Per...");

    TUpperTranslator translator;
    bool children = true;
    // Translate reports it handled the control and sets children to false; the caption becomes the
    // translated full text, not a translation of "Per...".
    EXPECT_TRUE(box.Translate(&translator, children));
    EXPECT_FALSE(children);
    EXPECT_EQ(box.Caption(), "PERSONEELSNUMMER");
}

// A form translator whose generic rule sets a button's shown text, as a rule
// table does.
class TRuleTranslator : public TUpperTranslator {
public:
    // Upper-cases the shown text of every button under the form, so the rule sees the shortened
    // text rather than the caption.
    void Translate(TkelComponent Component) override
    {
        if (auto* form = qobject_cast<QWidget*>(QtObject(Component)))
            for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
                button->setText(QString::fromStdString(TUpperTranslator::Translate(button->text().toStdString())));
    }
    using TUpperTranslator::Translate;
};

// The form translates its shortening controls from their source texts: the
// translated caption stays through later width changes, shortened or whole.
TEST_F(Captions, TranslatedCaptionSurvivesWidthChanges)
{
    TRuleTranslator translator;
    auto* form = CreateForm<TFrmKorVane>();
    auto* box = new TwobcxCheckBox(form);
    box->setObjectName(QStringLiteral("chkPersoneel"));
    box->MeasurerFactory = [] { return std::make_unique<TFixedMeasurer>(); };
    box->resize(24 + 60, 21);
    box->SetCaption("Personeelsnummer");
    box->SetHint("Extra");
    ASSERT_EQ(box->text(), "Per...");
    // The rule translator is the default only while FormCreate runs; the pass-through translator
    // is restored right after.
    SetDefaultTranslator(&translator);
    form->FormCreate();
    SetDefaultTranslator(NewPassThroughTranslator());
    // Although the rule saw only "Per..." on the button, the caption becomes the full upper-case
    // text and the source caption keeps the original.
    EXPECT_EQ(box->Caption(), "PERSONEELSNUMMER");
    EXPECT_EQ(box->SourceCaption(), "Personeelsnummer");
    // Widths 424, 84 and 424 again: wide shows the full translated caption with the hint alone,
    // narrow shows "PER..." with caption plus hint, and widening again restores the whole text.
    for (int width : {24 + 400, 24 + 60, 24 + 400}) {
        box->resize(width, 21);
        box->grab();
        EXPECT_EQ(box->text(), width > 100 ? "PERSONEELSNUMMER" : "PER...") << width;
        EXPECT_EQ(box->toolTip(), width > 100 ? "EXTRA" : "PERSONEELSNUMMER - EXTRA") << width;
    }
    // A second translation starts from the source text again.
    bool children = true;
    // Translating again from source "Personeelsnummer" gives "PERSONEELSNUMMER" once more, not a
    // translation of the shown shortened text.
    box->Translate(&translator, children);
    EXPECT_EQ(box->Caption(), "PERSONEELSNUMMER");
    DestroyForm(form);
}

// SameFont is expected to report a difference when only the colour, only the point size or only
// the family differs.
TEST(SameFontRule, ComparesNameSizeAndColour)
{
    QFont a(QStringLiteral("DejaVu Sans"), 9);
    TwobFont one{a, Qt::black};
    TwobFont two{a, Qt::black};
    EXPECT_TRUE(SameFont(one, two));
    two.Color = Qt::red;
    EXPECT_FALSE(SameFont(one, two));
    // Resetting two to one before each change leaves exactly one property different per check.
    two = one;
    two.Font.setPointSize(10);
    EXPECT_FALSE(SameFont(one, two));
    two = one;
    two.Font.setFamily(QStringLiteral("DejaVu Serif"));
    EXPECT_FALSE(SameFont(one, two));
}

// ---------------------------------------------------------------- small components

TEST(SmallComponents, FormSettings)
{
    TwobFormSettings settings;
    EXPECT_EQ(settings.Height, 600);
    EXPECT_EQ(settings.Width, 500);
    EXPECT_EQ(settings.BorderStyle, bsSingle);
    EXPECT_EQ(settings.BorderIcons, 0u);
    EXPECT_EQ(settings.Position, poScreenCenter);
    settings.Caption = "Instellingen";
    settings.Width = 300;
    // A height of 5000 is asked; the form ends up at most 768 pixels high, so AssignTo limits the
    // height.
    settings.Height = 5000;
    settings.BorderIcons = biSystemMenu;
    QWidget form;
    settings.AssignTo(&form);
    EXPECT_EQ(form.windowTitle(), "Instellingen");
    EXPECT_EQ(form.width(), 300);
    EXPECT_LE(form.height(), 768);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowSystemMenuHint);
    QLabel child(&form);
    // AssignTo on a widget that has a parent raises EConvertError.
    EXPECT_THROW(settings.AssignTo(&child), rtl::EConvertError);
}

TEST(SmallComponents, Html)
{
    TwobHtml html;
    EXPECT_FALSE(html.Show);
    EXPECT_EQ(html.UrlColor, 0xFF0000);
    EXPECT_EQ(html.BackgroundPosition, bpTopRight);
    // Setting non-empty HTML turns Show on, and setting empty HTML turns it off again.
    html.SetHtml("<B>Titel</B>");
    EXPECT_TRUE(html.Show);
    TwobHtml copy;
    copy.Assign(html);
    EXPECT_EQ(copy.Html(), "<B>Titel</B>");
    TwobHtmlPanel panel;
    // An image resource that cannot be found leaves the panel's background image null while the
    // text and AutoSize are still applied.
    copy.BackgroundImageResource = "missing.png";
    copy.AssignTo(&panel);
    EXPECT_EQ(panel.Text(), "<B>Titel</B>");
    EXPECT_TRUE(panel.BackgroundImage().isNull());
    EXPECT_TRUE(panel.AutoSize());
    html.SetHtml("");
    EXPECT_FALSE(html.Show);
}

TEST(SmallComponents, Preferences)
{
    rtl::Owned<TkelPreferences> preferences(rtl::New<TkelPreferences>());
    EXPECT_EQ(preferences->About().Version(), "1.0");
    preferences->SetDatabaseName("Payroll");
    preferences->SetSessionName("Main");
    EXPECT_EQ(preferences->DatabaseName(), "Payroll");
    std::vector<std::string> shown;
    rtl::TMessageHandlerScope scope([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    {
        rtl::Owned<TUniKvConnection> connection(rtl::New<TUniKvConnection>());
        connection->SetDatabaseName("KorVaneTest");
        // With a database set, DatabaseName reports the connection's name, and each attempt to
        // change a name shows a message and changes nothing.
        preferences->SetDatabase(connection.Get());
        EXPECT_EQ(preferences->DatabaseName(), "KorVaneTest");
        preferences->SetDatabaseName("Other");
        preferences->SetSessionName("Other");
        EXPECT_EQ(shown, (std::vector<std::string>{
                             "Can not change the database name when the database property is set.",
                             "Can not change the session name when the database property is set."}));
    }
    // The freed connection left the component; the stored names are back.
    EXPECT_EQ(preferences->Database(), nullptr);
    EXPECT_EQ(preferences->DatabaseName(), "Payroll");
    EXPECT_EQ(preferences->SessionName(), "Main");
}

// ---------------------------------------------------------------- forms of the kit

class TOverview : public TFrmKorVane {
public:
    // Records each request as "open" or "close" followed by the caption it received.
    void SelectionPanelRequest(bool Close, const std::string& FilterCaption) override
    {
        Requests.push_back((Close ? "close " : "open ") + FilterCaption);
    }
    std::vector<std::string> Requests;
};

TEST(KitForms, SelectionFilterAsksItsOwner)
{
    std::unique_ptr<TOverview> overview(CreateForm<TOverview>());
    // The overview is passed as owner, and the recorded requests show that the filter's button
    // clicks reach it through SelectionPanelRequest.
    TFrmovzSelFilter* filter = CreateForm<TFrmovzSelFilter>(overview.get());
    filter->setWindowTitle(QStringLiteral("Afdeling"));
    // The filter name fills the label as "Alle " plus the name and becomes the button text;
    // SetAdjusted(true) replaces the label text.
    filter->SetFilterName("Afdelingen");
    EXPECT_EQ(filter->lblSelFilter->text(), "Alle Afdelingen");
    EXPECT_EQ(filter->BtnSelectie->text(), "Afdelingen");
    filter->SetAdjusted(true);
    EXPECT_EQ(filter->lblSelFilter->text(), "Selectie aangepast");
    // This click sets ToggleState to 2 and requests "open" with the window title, not the filter
    // name; the adjusted button then sets 0 and requests "close".
    filter->BtnSelectie->click();
    EXPECT_EQ(filter->ToggleState(), 2);
    filter->BtnSelectieAangepast->click();
    EXPECT_EQ(filter->ToggleState(), 0);
    EXPECT_EQ(overview->Requests, (std::vector<std::string>{"open Afdeling", "close Afdeling"}));
}

TEST(KitForms, ProfilingWindow)
{
    // The form class is found by its lower-case name, and its factory is called with a null owner.
    const TFormFactory* factory = FindFormClass("tfrmprofiling");
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<TFrmKorVane> form((*factory)(nullptr));
    auto* profiling = qobject_cast<Tfrmprofiling*>(form.get());
    ASSERT_NE(profiling, nullptr);
    EXPECT_EQ(profiling->windowTitle(), "profiling");
    // The window starts on top with its menu action checked; each trigger of the action flips both
    // together.
    EXPECT_TRUE(profiling->StayOnTop());
    EXPECT_TRUE(profiling->Stayontop1->isChecked());
    profiling->Stayontop1->trigger();
    EXPECT_FALSE(profiling->Stayontop1->isChecked());
    EXPECT_FALSE(profiling->StayOnTop());
    profiling->Stayontop1->trigger();
    EXPECT_TRUE(profiling->StayOnTop());
}

// ---------------------------------------------------------------- dock look

TEST(DockLook, LightColorAndMetrics)
{
    struct Case {
        QColor Base;
        QColor Light;
    };
    // The cases fix the lightened colour for each base; note that (255,0,0) comes back unchanged
    // while (0,0,0) gains 35 in every channel.
    const Case cases[] = {
        {QColor(100, 150, 200), QColor(135, 185, 235)},
        {QColor(219, 0, 10), QColor(254, 35, 45)},
        {QColor(220, 100, 0), QColor(255, 135, 35)},
        {QColor(240, 240, 240), QColor(255, 255, 255)},
        {QColor(255, 0, 0), QColor(255, 0, 0)},
        {QColor(0, 0, 0), QColor(35, 35, 35)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightColor(c.Base), c.Light) << c.Base.name().toStdString();
    // The painter's metrics and colours are checked as fixed values; CaptionColor and ClientColor
    // need no instance.
    TdxDockControlKorVanePainter painter;
    EXPECT_EQ(painter.CaptionHeight(), 18);
    EXPECT_EQ(painter.BorderWidth(), 4);
    EXPECT_EQ(painter.TabHeight(13), 24);
    EXPECT_EQ(painter.TabHeight(20), 28);
    EXPECT_EQ(painter.HideBarSize(3, 16), 26);
    EXPECT_EQ(painter.HideBarSize(1, 10), 24);
    EXPECT_EQ(TdxDockControlKorVanePainter::CaptionColor(true), QColor(0xFF, 0xB3, 0x66));
    EXPECT_EQ(TdxDockControlKorVanePainter::CaptionColor(false), QColor(0xC2, 0xCF, 0xDA));
    EXPECT_EQ(TdxDockControlKorVanePainter::ClientColor(), QColor(0xFF, 0xFF, 0xE1));
}

}  // namespace
