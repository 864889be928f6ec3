// The check box and the label whose captions are shortened with "..." when
// they do not fit, the full caption then showing in the hint (tool tip).
#pragma once

#include "wobGUI.h"

#include <QCheckBox>
#include <QLabel>

#include <functional>
#include <memory>
#include <string>

// What the two controls share: the caption object, the texts as set, and the
// caption, width and font of the last paint.
class TwobCaptionedControl : public IkelAbbreviatedCaption, public IwobTranslatableControl {
public:
    std::string Caption() const { return FCaption->Caption(); }
    std::string Hint() const { return FCaption->Hint(); }
    const TwobHintedCaption& CaptionObject() const { return *FCaption; }
    // The caption as shown now.
    std::string ShownCaption() const { return FShown; }

    std::unique_ptr<IwobTextMeasurer> Measurer() const override;
    bool Translate(IkelTranslator* Translator, bool& TranslateChildren) override;
    // Tests measure with their own measurer (nil: the control's font).
    std::function<std::unique_ptr<IwobTextMeasurer>()> MeasurerFactory;

protected:
    TwobCaptionedControl(QWidget* Control, const std::string& Caption, const std::string& Hint);
    ~TwobCaptionedControl() override;
    // Stores the caption, shows it as it fits and sets the hint again.
    void StoreCaption(const std::string& Value);
    void StoreHint(const std::string& Value);
    // Before a paint: a changed caption, width or font computes the caption again.
    void BeforePaint();
    virtual void ShowText(const QString& Text) = 0;
    std::string ControlClassName() const override;
    std::string ControlName() const override;

private:
    QWidget* FControl;
    std::unique_ptr<TwobHintedCaption> FCaption;
    std::string FShown;
    std::string FPaintedCaption;
    int FPaintedWidth = -1;
    TwobFont FPaintedFont;
};

class TwobcxCheckBox : public QCheckBox, public TwobCaptionedControl {
    Q_OBJECT
public:
    explicit TwobcxCheckBox(QWidget* Parent = nullptr);
    void SetCaption(const std::string& Value) { StoreCaption(Value); }
    void SetHint(const std::string& Value) { StoreHint(Value); }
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
    void SetCaption(const std::string& Value) { StoreCaption(Value); }
    void SetHint(const std::string& Value) { StoreHint(Value); }
    // The width of the label's content rectangle; at least 0.
    int AvailableWidth() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void ShowText(const QString& Text) override { setText(Text); }
};
