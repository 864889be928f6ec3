// The check box and the label whose captions are shortened with "..." when
// they do not fit, the full caption then showing in the hint (tool tip).
#pragma once

#include "wobGUI.h"

#include <QCheckBox>
#include <QLabel>

#include <functional>
#include <memory>
#include <string>

// What the two controls share: the caption object, the texts as set (their
// source texts, which a translation starts from), and the caption, width and
// font of the last paint.
class TwobCaptionedControl : public IkelAbbreviatedCaption, public IwobTranslatableControl {
public:
    std::string Caption() const { return FCaption->Caption(); }
    std::string Hint() const { return FCaption->Hint(); }
    // The texts as the program set them, before translation.
    const std::string& SourceCaption() const { return FSourceCaption; }
    const std::string& SourceHint() const { return FSourceHint; }
    const TwobHintedCaption& CaptionObject() const { return *FCaption; }
    // The caption as shown now.
    std::string ShownCaption() const { return FShown; }

    std::unique_ptr<IwobTextMeasurer> Measurer() const override;
    // Caption and hint become the translations of their source texts; a
    // later width or font change shortens the translated caption.
    bool Translate(IkelTranslator* Translator, bool& TranslateChildren) override;
    // Tests measure with their own measurer (nil: the control's font).
    std::function<std::unique_ptr<IwobTextMeasurer>()> MeasurerFactory;

protected:
    TwobCaptionedControl(QWidget* Control, const std::string& Caption, const std::string& Hint);
    ~TwobCaptionedControl() override;
    // The program sets a caption or hint: the source text and the text shown.
    void SetSourceCaption(const std::string& Value);
    void SetSourceHint(const std::string& Value);
    // Before a paint: a changed caption, width or font computes the caption again.
    void BeforePaint();
    virtual void ShowText(const QString& Text) = 0;
    std::string ControlClassName() const override;
    std::string ControlName() const override;

private:
    QWidget* FControl;
    // Stores the caption, shows it as it fits and sets the hint again.
    void StoreCaption(const std::string& Value);
    void StoreHint(const std::string& Value);

    std::unique_ptr<TwobHintedCaption> FCaption;
    std::string FSourceCaption;
    std::string FSourceHint;
    std::string FShown;
    std::string FPaintedCaption;
    int FPaintedWidth = -1;
    TwobFont FPaintedFont;
};

class TwobcxCheckBox : public QCheckBox, public TwobCaptionedControl {
    Q_OBJECT
public:
    explicit TwobcxCheckBox(QWidget* Parent = nullptr);
    void SetCaption(const std::string& Value) { SetSourceCaption(Value); }
    void SetHint(const std::string& Value) { SetSourceHint(Value); }
    // The client width less the room of the check mark; at least 0.
    int AvailableWidth() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void ShowText(const QString& Text) override { setText(Text); }
};

class TwobcxLabel : public QLabel, public TwobCaptionedControl {
    Q_OBJECT
public:
    explicit TwobcxLabel(QWidget* Parent = nullptr);
    void SetCaption(const std::string& Value) { SetSourceCaption(Value); }
    void SetHint(const std::string& Value) { SetSourceHint(Value); }
    // The width of the label's content rectangle; at least 0.
    int AvailableWidth() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void ShowText(const QString& Text) override { setText(Text); }
};

// Translates the captions and hints of the shortening controls among Root's
// children through their own Translate, from their source texts. A form
// translator's generic rules see only the shortened text a control shows; this
// puts the translated full caption back, so that it survives width changes.
void TranslateCaptionedControls(QWidget* Root, IkelTranslator* Translator);
