/*
 * Gives a Qt check box and label a caption that is shortened to fit their width.
 * TwobCaptionedControl keeps the source texts and a TwobHintedCaption: storing a caption asks that
 * object for the abbreviated form, shows it through the subclass's ShowText and rebuilds the tool
 * tip. Each paint recomputes only when caption, width or font changed, and
 * TranslateCaptionedControls retranslates these controls from their source texts.
 */
#include "wobcxControls.h"

#include "GuiText.h"

#include "kelTranslator.h"

#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

TwobCaptionedControl::TwobCaptionedControl(QWidget* Control, const std::string& Caption, const std::string& Hint)
    : FControl(Control), FCaption(std::make_unique<TwobHintedCaption>(this, Hint, Caption)), FSourceCaption(Caption),
      FSourceHint(Hint)
{
}

TwobCaptionedControl::~TwobCaptionedControl() = default;

std::unique_ptr<IwobTextMeasurer> TwobCaptionedControl::Measurer() const
{
    // A factory set by a test takes precedence; otherwise text is measured with the control's
    // current font.
    return MeasurerFactory ? MeasurerFactory() : NewFontMeasurer(FControl->font());
}

std::string TwobCaptionedControl::ControlClassName() const
{
    return FControl->metaObject()->className();
}

std::string TwobCaptionedControl::ControlName() const
{
    return StdStr(FControl->objectName());
}

void TwobCaptionedControl::SetSourceCaption(const std::string& Value)
{
    FSourceCaption = Value;
    StoreCaption(Value);
}

void TwobCaptionedControl::SetSourceHint(const std::string& Value)
{
    FSourceHint = Value;
    StoreHint(Value);
}

void TwobCaptionedControl::StoreCaption(const std::string& Value)
{
    FCaption->SetCaption(Value);
    FCaption->GetAbbreviatedCaption(FShown);
    ShowText(QtStr(FShown));
    // The tool tip is rebuilt after every caption change, so it follows whether the new caption
    // had to be shortened.
    StoreHint(FCaption->Hint());
}

void TwobCaptionedControl::StoreHint(const std::string& Value)
{
    FCaption->SetHint(Value);
    std::string hint;
    FCaption->GetHintText(hint);
    FControl->setToolTip(QtStr(hint));
}

void TwobCaptionedControl::BeforePaint()
{
    const TwobFont font{FControl->font(), FControl->palette().color(FControl->foregroundRole())};
    const int width = AvailableWidth();
    // FPaintedWidth starts at -1 and AvailableWidth is never below 0, so the first paint always
    // computes the caption.
    if (FPaintedCaption == FCaption->Caption() && FPaintedWidth == width && SameFont(FPaintedFont, font))
        return;
    FPaintedCaption = FCaption->Caption();
    FPaintedWidth = width;
    FPaintedFont = font;
    StoreCaption(FCaption->Caption());
}

bool TwobCaptionedControl::Translate(IkelTranslator* Translator, bool& TranslateChildren)
{
    // Empty source texts stay empty rather than being passed to the translator.
    const std::string caption = FSourceCaption.empty() ? std::string() : Translator->Translate(FSourceCaption);
    const std::string hint = FSourceHint.empty() ? std::string() : Translator->Translate(FSourceHint);
    // StoreCaption also sets the hint, so the translated hint is stored after it.
    StoreCaption(caption);
    StoreHint(hint);
    TranslateChildren = false;
    return true;
}

// ---------------------------------------------------------------- check box

TwobcxCheckBox::TwobcxCheckBox(QWidget* Parent) : QCheckBox(Parent), TwobCaptionedControl(this, "", "")
{
    resize(width(), 21);
}

int TwobcxCheckBox::AvailableWidth() const
{
    // 24 pixels go to the check mark; a 100-pixel client leaves 76 for the caption.
    return std::max(0, contentsRect().width() - 24);
}

QSize TwobcxCheckBox::sizeHint() const
{
    // The whole caption is what the check box asks room for.
    const QSize hint = QCheckBox::sizeHint();
    return {fontMetrics().horizontalAdvance(QtStr(Caption())) + 24, std::max(hint.height(), 21)};
}

void TwobcxCheckBox::paintEvent(QPaintEvent* Event)
{
    BeforePaint();
    QCheckBox::paintEvent(Event);
}

// ---------------------------------------------------------------- label

TwobcxLabel::TwobcxLabel(QWidget* Parent) : QLabel(Parent), TwobCaptionedControl(this, "", "")
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

int TwobcxLabel::AvailableWidth() const
{
    // Both margins and a positive indent are subtracted; a negative indent counts as none.
    return std::max(0, contentsRect().width() - 2 * margin() - indent() * (indent() > 0 ? 1 : 0));
}

QSize TwobcxLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(QtStr(Caption())) + 2 * margin(), QLabel::sizeHint().height()};
}

QSize TwobcxLabel::minimumSizeHint() const
{
    // A zero minimum width lets layouts shrink the label, which then shortens its caption.
    return {0, QLabel::minimumSizeHint().height()};
}

void TwobcxLabel::paintEvent(QPaintEvent* Event)
{
    BeforePaint();
    QLabel::paintEvent(Event);
}

// ---------------------------------------------------------------- translation

void TranslateCaptionedControls(QWidget* Root, IkelTranslator* Translator)
{
    if (!Root || !Translator)
        return;
    // findChildren searches recursively by default, so controls at any depth are reached.
    for (QWidget* child : Root->findChildren<QWidget*>()) {
        TwobCaptionedControl* control = nullptr;
        if (auto* box = qobject_cast<TwobcxCheckBox*>(child))
            control = box;
        else if (auto* label = qobject_cast<TwobcxLabel*>(child))
            control = label;
        bool children = true;
        if (control)
            control->Translate(Translator, children);
    }
}
