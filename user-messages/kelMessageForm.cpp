/*
 * Builds the message dialog in two steps: the TMessageForm constructor makes every shared widget
 * hidden with the request's own texts and translates them, then each style's constructor calls
 * ApplyLayout. ApplyLayout measures the form's font through TQtTextMetrics, computes a
 * TkelMessageFormLayout, and places, fills and shows the widgets from it. A button click records
 * the button only for a question, and every close passes through closeEvent, where FormClose turns
 * that choice and the check boxes' states into Answer(). Layout() may be used only after
 * ApplyLayout has run.
 */
#include "kelMessageForm.h"

#include "SlotGuard.h"
#include "TextCodec.h"
#include "kelCompTransDB.h"
#include "kelQtComponent.h"
#include "kelTranslator.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {

QString ToQString(const std::string& Text)
{
    // Text is taken as UTF-8 and decoded through UTF-16, so the layout's byte strings reach Qt
    // with multibyte characters intact; FromQString converts back to UTF-8.
    return QString::fromStdU16String(rtl::Utf8ToUtf16(Text));
}

std::string FromQString(const QString& Text)
{
    return Text.toStdString();
}

// The form's font measured through Qt.
class TQtTextMetrics : public IkelTextMetrics {
public:
    explicit TQtTextMetrics(const QFont& Font) : FMetrics(Font) {}
    // Widths are measured on the decoded QString, so a two-byte UTF-8 character counts as one
    // glyph, not two.
    int TextWidth(const std::string& Text) const override { return FMetrics.horizontalAdvance(ToQString(Text)); }
    int LineHeight() const override { return FMetrics.height(); }

private:
    QFontMetrics FMetrics;
};

void Place(QWidget* Widget, const TkelRect& Rect)
{
    Widget->setGeometry(Rect.Left, Rect.Top, Rect.Width, Rect.Height);
}

QPixmap KindIcon(QStyle::StandardPixmap Which)
{
    // Taken from the current application style, so a QApplication must exist before any form is
    // made.
    return QApplication::style()->standardIcon(Which).pixmap(40, 40);
}

}  // namespace

// ---------------------------------------------------------------- TMessageForm

std::vector<QPixmap> TMessageForm::imlIcons()
{
    // The order follows the six kinds from Question to Fatal error, so ApplyLayout indexes this
    // list at MessageType - 1.
    return {
        KindIcon(QStyle::SP_MessageBoxQuestion),    KindIcon(QStyle::SP_MessageBoxInformation),
        KindIcon(QStyle::SP_FileDialogInfoView),    KindIcon(QStyle::SP_MessageBoxWarning),
        KindIcon(QStyle::SP_MessageBoxCritical),    KindIcon(QStyle::SP_BrowserStop),
    };
}

TMessageForm::TMessageForm(const TkelMessageDialogRequest& Request) : FRequest(Request)
{
    const TkelMessageFormTexts& texts = FRequest.FormTexts;
    // The six kinds from Question to Fatal error index the form texts at MessageType - 1; any
    // other type falls back to KindCaption's untranslated name.
    const bool known = FRequest.MessageType >= mtkQuestion && FRequest.MessageType <= mtkFatalError;
    setWindowTitle(ToQString(known ? texts.KindCaptions[FRequest.MessageType - 1] : KindCaption(FRequest.MessageType)));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName("imgIcon");
    imgIcon->setAlignment(Qt::AlignCenter);

    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName("memMessage");
    memMessage->setReadOnly(true);
    memMessage->setFrameShape(QFrame::NoFrame);
    memMessage->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    memMessage->viewport()->setCursor(Qt::ArrowCursor);
    memMessage->setLineWrapMode(QPlainTextEdit::NoWrap);  // the layout breaks the lines
    memMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMessage->document()->setDocumentMargin(0);
    memMessage->setBackgroundRole(QPalette::Window);  // the form's colour
    memMessage->viewport()->setBackgroundRole(QPalette::Window);
    // Lets eventFilter see the text box gaining focus by a click and pass the focus on to a
    // button.
    memMessage->installEventFilter(this);

    chkNeverShowAgain = new QCheckBox(ToQString(texts.NeverShowAgain), this);
    chkNeverShowAgain->setObjectName("chkNeverShowAgain");
    // Every check box and button starts hidden; ApplyLayout alone decides which ones are shown.
    chkNeverShowAgain->hide();
    chkAditionalOption = new QCheckBox(this);
    chkAditionalOption->setObjectName("chkAditionalOption");
    chkAditionalOption->hide();

    QWidget* previous = chkAditionalOption;
    // Tab order runs from the never-show box to the second box, then through the buttons in tag
    // order.
    setTabOrder(chkNeverShowAgain, chkAditionalOption);
    for (int tag = 0; tag < kelFormButtonCount; ++tag) {
        QPushButton* button = new QPushButton(ToQString(texts.ButtonCaptions[tag]), this);
        button->setObjectName(ButtonName(tag));
        button->hide();
        gui::GuardedConnect(button, &QPushButton::clicked, this, [this, tag] { BtnClick(tag); });
        setTabOrder(previous, button);
        previous = button;
        Buttons[tag] = button;
    }
    // OK is the default button, which Enter presses when it is the button shown.
    ButtonOf(mbtnOK)->setDefault(true);

    // Translation runs before any layout, so ApplyLayout measures the translated check box caption
    // and window title, not the designed ones.
    TranslateForm();
}

TMessageForm::~TMessageForm() = default;

QPushButton* TMessageForm::ButtonOf(TkelButton Button) const
{
    int tag = TagOfButton(Button);
    // Buttons outside the tag table, such as mbtnUnknown or mbtnCloseDlg, give nullptr; callers
    // check for it.
    return tag < 0 ? nullptr : Buttons[tag];
}

// The form and its controls go through the component rules: the caption just
// set, the check box and the buttons. They go through DefaultCompTrans, which
// brings its own rules when the program has not installed its own yet (a
// message shown early in the start-up). The title, the text and the second
// box's caption are set afterwards: they come translated from the program.
void TMessageForm::TranslateForm()
{
    if (!FRequest.Translator)
        return;
    if (auto* translator = rtl::Query<TkelCustomTranslate>(FRequest.Translator))
        DefaultCompTrans(QtComponent(this), translator, translator->Log());
    else
        FRequest.Translator->Translate(QtComponent(this));
}

// The main window that is active: the active window's own window when that is
// a main window, else the first visible main window of the program; nil when
// there is none.
static QWidget* ActiveMainWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        if (qobject_cast<QMainWindow*>(active->window()))
            return active->window();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    return nullptr;
}

void TMessageForm::CentreOnMainWindow()
{
    QWidget* main = ActiveMainWindow();
    if (!main)
        return;
    // The frame geometry includes the window decorations, so the whole window, not just its client
    // area, is centred on the main window's frame.
    QRect frame = frameGeometry();
    frame.moveCenter(main->frameGeometry().center());
    move(frame.topLeft());
}

void TMessageForm::ApplyLayout()
{
    TQtTextMetrics metrics(font());
    // The layout is kept so that a style's constructor can read Layout() after this call, for
    // example to place TStdMessageForm's bevel and title.
    FLayout = std::make_unique<TkelMessageFormLayout>(FRequest, metrics, FromQString(chkNeverShowAgain->text()),
                                                      FromQString(windowTitle()));
    const TkelMessageFormLayout& layout = *FLayout;

    setFixedSize(layout.ClientWidth, layout.ClientHeight);
    // The layout's caption can differ from the kind caption: the Windows style appends the title
    // and, when asked, the message code.
    setWindowTitle(ToQString(layout.Caption));
    Place(imgIcon, layout.Icon);
    imgIcon->setPixmap(imlIcons()[FRequest.MessageType - 1]);

    QStringList lines;
    for (const std::string& line : layout.Lines)
        lines << ToQString(line);
    // The lines are already wrapped by the layout; NoWrap on the text box keeps them exactly as
    // given.
    memMessage->setPlainText(lines.join('\n'));
    Place(memMessage, layout.Memo);

    chkAditionalOption->setText(ToQString(FRequest.AditionalOptionCaption));
    Place(chkNeverShowAgain, layout.ChkNeverShowAgain);
    Place(chkAditionalOption, layout.ChkAditionalOption);
    chkNeverShowAgain->setChecked(FRequest.NeverShowAgainChecked);
    chkAditionalOption->setChecked(FRequest.AditionalOptionChecked);
    chkNeverShowAgain->setVisible(layout.ChkNeverShowAgainVisible);
    chkAditionalOption->setVisible(layout.ChkAditionalOptionVisible);

    for (int tag = 0; tag < kelFormButtonCount; ++tag) {
        Place(Buttons[tag], layout.Buttons[tag]);
        Buttons[tag]->setVisible(layout.ButtonVisible[tag]);
    }
    // This runs last, after setFixedSize, so the frame geometry has the form's final size.
    CentreOnMainWindow();
}

void TMessageForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void TMessageForm::keyPressEvent(QKeyEvent* Event)
{
    FormKeyDown(Event);
    // FormKeyDown ignores every key but Escape, so Enter, Tab and the arrows still get the
    // dialog's normal handling.
    if (!Event->isAccepted())
        QDialog::keyPressEvent(Event);
}

void TMessageForm::closeEvent(QCloseEvent* Event)
{
    // The answer is recorded before the base handler, on every close: a button, Escape or the
    // window's close button.
    FormClose();
    QDialog::closeEvent(Event);
}

bool TMessageForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == memMessage && Event->type() == QEvent::FocusIn)
        memMessageEnter();
    // The focus event is not consumed; the redirect happens in addition to normal handling.
    return QDialog::eventFilter(Watched, Event);
}

// A question's focus goes to its focus button.
void TMessageForm::FormShow()
{
    if (!FRequest.IsQuestion())
        return;
    QPushButton* button = ButtonOf(FRequest.FocusButton);
    // The focus button may not be among the question's buttons, in which case it is hidden and
    // left alone.
    if (button && button->isVisible())
        button->setFocus(Qt::OtherFocusReason);
}

void TMessageForm::FormKeyDown(QKeyEvent* Event)
{
    if (Event->key() != Qt::Key_Escape) {
        Event->ignore();
        return;
    }
    Event->accept();
    // close() leaves FChosen untouched, so the answer becomes mbtnCloseDlg.
    close();
}

void TMessageForm::BtnClick(int Tag)
{
    // For other kinds FChosen stays mbtnUnknown: clicking OK on an Information form still answers
    // mbtnCloseDlg.
    if (FRequest.IsQuestion())
        FChosen = ButtonOfTag(Tag);
    close();
}

// The text box never keeps the focus.
void TMessageForm::memMessageEnter()
{
    TkelButton target = FRequest.IsQuestion() ? FRequest.FocusButton : mbtnOK;
    QPushButton* button = ButtonOf(target);
    if (button && button->isVisible())
        button->setFocus(Qt::OtherFocusReason);
}

void TMessageForm::FormClose()
{
    FAnswer.Button = FChosen == mbtnUnknown ? mbtnCloseDlg : FChosen;
    // A box that was not offered keeps its answer's default of false, whatever the widget holds.
    if (FRequest.NeverShowAgain)
        FAnswer.NeverShowAgainChecked = chkNeverShowAgain->isChecked();
    if (FRequest.AditionalOption)
        FAnswer.AditionalOptionChecked = chkAditionalOption->isChecked();
}

// ---------------------------------------------------------------- the two styles

TStdMessageForm::TStdMessageForm(const TkelMessageDialogRequest& Request) : TMessageForm(Request)
{
    setObjectName("StdMessageForm");
    bvlButtons = new QFrame(this);
    bvlButtons->setObjectName("bvlButtons");
    bvlButtons->setFrameShape(QFrame::HLine);
    bvlButtons->setFrameShadow(QFrame::Sunken);
    bvlButtons->lower();  // the check box over it stays readable
    lblTitle = new QLabel(this);
    lblTitle->setObjectName("lblTitle");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);

    ApplyLayout();
    // A horizontal line frame draws its line in the middle: keep it at the
    // designed line's place, the top of the bevel.
    const TkelMessageFormLayout& layout = Layout();
    // For example, a bevel Top of 100 gives a 3-pixel frame from y 99 to 101, whose middle row is
    // 100.
    bvlButtons->setGeometry(layout.Bevel.Left, layout.Bevel.Top - 1, layout.Bevel.Width, 3);
    Place(lblTitle, layout.Title);
    lblTitle->setText(ToQString(layout.TitleText));
}

TWinMessageForm::TWinMessageForm(const TkelMessageDialogRequest& Request) : TMessageForm(Request)
{
    setObjectName("WinMessageForm");
    ApplyLayout();
}

TMessageForm* NewMessageForm(const TkelMessageDialogRequest& Request)
{
    // Any style other than mdsWindows gets the standard form.
    if (Request.Style == mdsWindows)
        return new TWinMessageForm(Request);
    return new TStdMessageForm(Request);
}
