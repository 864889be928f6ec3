// Captions that never get cut off at a control's edge: when the text does not
// fit, it is shortened with "..." and the full text moves into the hint. The
// logic lives in the caption object; the control answers its questions through
// IkelAbbreviatedCaption and measures texts with its font through a measurer
// (tests give their own).
#pragma once

#include <QColor>
#include <QFont>

#include <memory>
#include <string>

class IkelTranslator;

// Widths of texts in pixels in one font.
class IwobTextMeasurer {
public:
    virtual ~IwobTextMeasurer() = default;
    // False when the measurement failed; Error then says why.
    virtual bool TextWidth(const std::string& Text, int& Width, std::string& Error) = 0;
};

// The measurer over QFontMetrics of Font.
std::unique_ptr<IwobTextMeasurer> NewFontMeasurer(const QFont& Font);

// The control side of an abbreviated caption.
class IkelAbbreviatedCaption {
public:
    virtual ~IkelAbbreviatedCaption() = default;
    virtual std::string ControlClassName() const = 0;
    virtual std::string ControlName() const = 0;
    // The width the caption may take, in pixels.
    virtual int AvailableWidth() const = 0;
    // A measurer with the control's font.
    virtual std::unique_ptr<IwobTextMeasurer> Measurer() const = 0;
};

// A control whose texts the translator sets itself.
class IwobTranslatableControl {
public:
    virtual ~IwobTranslatableControl() = default;
    // Translates the control's texts; TranslateChildren says whether the
    // translator should go on with the control's children.
    virtual bool Translate(IkelTranslator* Translator, bool& TranslateChildren) = 0;
};

class TwobCaption {
public:
    explicit TwobCaption(std::string Caption = {}) : FCaption(std::move(Caption)) {}
    const std::string& Caption() const { return FCaption; }
    // A new text may be warned about again.
    void SetCaption(const std::string& Value);
    bool Logged() const { return FLogged; }

protected:
    std::string FCaption;
    bool FLogged = false;
};

class TwobHintedCaption : public TwobCaption {
public:
    TwobHintedCaption(IkelAbbreviatedCaption* Control, std::string Hint, std::string Caption);

    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    // The last computed caption was shortened.
    bool Abbreviated() const { return FAbbreviated; }

    // The caption as it fits the control: whole, or the longest start that fits
    // with "..." after it, else the longest of "...", "..", "." that fits, else
    // nothing. The first shortening of a caption text is logged as a warning.
    void GetAbbreviatedCaption(std::string& Text);
    // The hint shown: caption + " - " + hint (or the caption alone) when the
    // caption was shortened, else the hint.
    void GetHintText(std::string& Text) const;
    // Logs a failed measurement.
    void LogLastError(const std::string& FunctionName, const std::string& Error);

private:
    IkelAbbreviatedCaption* FControl;
    std::string FHint;
    bool FAbbreviated = false;
};

// The look of a text: font and colour.
struct TwobFont {
    QFont Font;
    QColor Color;
};
// Name, size, height and colour are equal.
bool SameFont(const TwobFont& A, const TwobFont& B);
