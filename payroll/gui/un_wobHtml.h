// The header texts of the payroll forms: a small markup (<B>, <BR>, <IND x="n">,
// <FONT COLOR="...">) shown as Qt rich text by an HTML panel, and TwobHtml, the
// settings such a panel takes (text, colours, background image and its place,
// visibility).
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

class QLabel;

// The markup as Qt rich text: <BR> ends a line; a line that starts with
// <IND x="n"> is indented by n pixels (further in the line it moves the text on
// by about n pixels); <B> and <FONT COLOR="c"> (a colour name such as clRed or
// red, or #RRGGBB) take effect up to their closing tags. Tags are matched
// without regard to case; other tags pass unchanged.
QString HtmlToRichText(const QString& Markup);

// Where a panel's background image stands.
enum TBackgroundPosition { bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpCenter, bpTiled, bpStretched };

// A panel that shows a markup text over a colour and an optional background image.
class TwobHtmlPanel : public QFrame {
    Q_OBJECT
public:
    explicit TwobHtmlPanel(QWidget* Parent = nullptr);
    const QString& Text() const { return FText; }
    void SetText(const QString& Markup);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value);
    QColor UrlColor() const { return FUrlColor; }
    void SetUrlColor(const QColor& Value) { FUrlColor = Value; }
    const QImage& BackgroundImage() const { return FImage; }
    void SetBackgroundImage(const QImage& Value);
    TBackgroundPosition BackgroundPosition() const { return FPosition; }
    void SetBackgroundPosition(TBackgroundPosition Value);
    bool AutoSize() const { return FAutoSize; }
    // The panel's height follows its text.
    void SetAutoSize(bool Value);
    QLabel* Label() const { return FLabel; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void Fit();
    QString FText;
    QColor FColor;
    QColor FUrlColor;
    QImage FImage;
    TBackgroundPosition FPosition = bpTopRight;
    bool FAutoSize = false;
    QLabel* FLabel;
};

class TwobHtml {
public:
    TwobHtml() = default;

    const std::string& Html() const { return FHtml; }
    // Also sets Show: the text is not empty.
    void SetHtml(const std::string& Value);
    int32_t BackgroundColor = 0xFFFFFF;
    QImage BackgroundImage;
    std::string BackgroundImageResource;
    int32_t UrlColor = 0xFF0000;
    TBackgroundPosition BackgroundPosition = bpTopRight;
    bool Show = false;

    void Assign(const TwobHtml& Source) { *this = Source; }
    // Into a panel: text, background image (BackgroundImage becomes the image of
    // the resource named by BackgroundImageResource, ":/<name>", when set; else
    // it is cleared), link colour, image place, colour, visibility; the panel
    // sizes itself to the text.
    void AssignTo(TwobHtmlPanel* Panel);

private:
    std::string FHtml;
};
