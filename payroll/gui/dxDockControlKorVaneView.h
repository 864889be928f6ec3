// The house look of docked windows: a painter for dock title bars (an orange
// caption when active, a grey-blue one with rounded corners when not), their
// close, pin and maximise buttons, the pale yellow client area and borders,
// tab strips and tabs in a lighter shade of the base colour, and auto-hide
// bars. TKorVaneDockTitleBar puts the look on a QDockWidget.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

#include <cstdint>

class QDockWidget;
class QPainter;

// The base colour lightened: each of red, green and blue gains 35, or less
// when the largest of them would pass 255 (then it reaches 255 exactly).
QColor LightColor(const QColor& Base);

enum TDockSide { dsLeft, dsTop, dsRight, dsBottom };

class TdxDockControlKorVanePainter {
public:
    // Base: the dock control's colour (active tabs; the tab strip's is its LightColor).
    explicit TdxDockControlKorVanePainter(const QColor& Base = QColor(0xF0, 0xF0, 0xF0));

    // ---- colours
    QColor BaseColor() const { return FBase; }
    virtual QColor LightColor() const { return ::LightColor(FBase); }
    static QColor CaptionColor(bool Active);
    static QColor CaptionTextColor(bool Active);
    static QColor CaptionBorderColor(bool Active);
    static QColor CaptionGlyphColor(bool Active);
    static QColor ClientColor();

    // ---- font and metrics
    // "Tahoma", 8 points (11 pixels high), regular.
    static QFont Font();
    static constexpr int FontSize = 8;
    int CaptionHeight() const { return FontSize + 10; }
    int BorderWidth() const { return 4; }
    // TabTextHeight: the height of a tab's text.
    int TabHeight(int TabTextHeight) const;
    // StripWidth: the hide bar's strip; ButtonSize: the height (or width) of its buttons.
    int HideBarSize(int StripWidth, int ButtonSize) const;

    // ---- drawing (the rectangles are the elements' own)
    void DrawClient(QPainter& Painter, const QRect& Rect) const;
    void DrawBorder(QPainter& Painter, const QRect& Rect, bool AutoHide) const;
    void DrawCaption(QPainter& Painter, const QRect& Rect, bool Active) const;
    void DrawCaptionText(QPainter& Painter, const QRect& Rect, const QString& Text, bool Active) const;
    void DrawCaptionButtonFrame(QPainter& Painter, const QRect& Rect, bool Active, bool Pressed, bool Hot) const;
    void DrawCloseButton(QPainter& Painter, const QRect& Rect, bool Active, bool Pressed, bool Hot) const;
    // Switched: the window is pinned (its auto-hide is off).
    void DrawHideButton(QPainter& Painter, const QRect& Rect, bool Active, bool Pressed, bool Hot, bool Switched) const;
    // Switched: the window is maximised.
    void DrawMaximizeButton(QPainter& Painter, const QRect& Rect, bool Active, bool Pressed, bool Hot,
                            bool Switched) const;
    // TabsOnTop: the tabs hang from the top edge of the strip.
    void DrawTabs(QPainter& Painter, const QRect& Rect, bool TabsOnTop) const;
    void DrawTab(QPainter& Painter, const QRect& Rect, const QString& Text, bool Active) const;
    void DrawTabScrollButton(QPainter& Painter, const QRect& Rect, bool Left, bool Enabled, bool Pressed,
                             bool Hot) const;
    // StripWidth: the width of the hide-bar strip along the docked side.
    void DrawAutoHideBar(QPainter& Painter, const QRect& Rect, TDockSide Side, int StripWidth) const;
    void DrawAutoHideBarButton(QPainter& Painter, const QRect& Rect, const QString& Text, TDockSide Side) const;

    virtual ~TdxDockControlKorVanePainter() = default;

private:
    void Frame3D(QPainter& Painter, const QRect& Rect, const QColor& TopLeft, const QColor& BottomRight) const;
    QColor FBase;
};

// The title bar of a QDockWidget in the house look: the caption, and the pin,
// maximise and close buttons. Active while the focus is inside the dock.
class TKorVaneDockTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TKorVaneDockTitleBar(QDockWidget* Dock);
    bool Active() const;
    // Shows the bar as active or inactive whatever the focus (for pictures).
    void SetForcedActive(int Value) { FForced = Value; update(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }
    // The rectangles of the buttons, right to left: close, maximise, pin.
    QRect CloseRect() const;
    QRect MaximizeRect() const;
    QRect HideRect() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    QDockWidget* FDock;
    TdxDockControlKorVanePainter FPainter;
    int FForced = -1;
};

// Gives Dock the house title bar and the pale yellow client area.
void ApplyKorVaneDockLook(QDockWidget* Dock);
