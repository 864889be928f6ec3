/*
 * Paints a dock-window look (captions, caption buttons, tabs and auto-hide bars) with a painter
 * built on one base colour, and supplies a QDockWidget title bar that uses it.
 * ApplyKorVaneDockLook installs that title bar and gives the dock the client colour as background.
 * The title bar places its buttons from the right edge: close, then maximize, then hide. Each
 * paint reads the focus and the cursor for the active and hot states, and a press is dispatched by
 * the rectangle that contains it.
 */
#include "dxDockControlKorVaneView.h"

#include "GuiText.h"

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Lifts every channel by the same amount k, where k is 35 unless that would push the brightest
// channel past 255. For example, (100, 150, 200) gives (135, 185, 235), while (230, 100, 50) gives
// k = 25 and (255, 125, 75).
QColor LightColor(const QColor& Base)
{
    const int m = std::max({Base.red(), Base.green(), Base.blue()});
    const int k = m <= 219 ? 35 : 255 - m;
    return QColor(std::min(255, Base.red() + k), std::min(255, Base.green() + k), std::min(255, Base.blue() + k));
}

TdxDockControlKorVanePainter::TdxDockControlKorVanePainter(const QColor& Base) : FBase(Base) {}

QColor TdxDockControlKorVanePainter::CaptionColor(bool Active)
{
    // The caption colours are fixed and do not depend on FBase.
    return ToQColor(Active ? 0x66B3FF : 0xDACFC2);
}

QColor TdxDockControlKorVanePainter::CaptionTextColor(bool Active)
{
    return ToQColor(Active ? clCaptionText : clInactiveCaptionText);
}

QColor TdxDockControlKorVanePainter::CaptionBorderColor(bool Active)
{
    return ToQColor(Active ? clActiveCaption : 0x999999);
}

QColor TdxDockControlKorVanePainter::CaptionGlyphColor(bool Active)
{
    return Active ? QColor(Qt::white) : ToQColor(clInactiveCaptionText);
}

QColor TdxDockControlKorVanePainter::ClientColor()
{
    return ToQColor(0xE1FFFF);
}

QFont TdxDockControlKorVanePainter::Font()
{
    // The sans-serif style hint lets Qt pick a similar family when Tahoma is missing.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

int TdxDockControlKorVanePainter::TabHeight(int TabTextHeight) const
{
    constexpr int offset = 1;
    // With TabTextHeight 13 the second term is 2 + 13 + 2 + 4 = 21, and the larger of that and
    // FontSize + 16 wins.
    return std::max(FontSize + 16, 2 * offset + TabTextHeight + 2 * offset + 4);
}

int TdxDockControlKorVanePainter::HideBarSize(int StripWidth, int ButtonSize) const
{
    // For example, a strip of 3 and a button of 16 give 26 unless FontSize + 16 is larger.
    return std::max(FontSize + 16, 2 * StripWidth + ButtonSize + 4);
}

void TdxDockControlKorVanePainter::Frame3D(QPainter& Painter, const QRect& Rect, const QColor& TopLeft,
                                           const QColor& BottomRight) const
{
    // The top and left edges are drawn first, so the top-right and bottom-left corner pixels end
    // up in BottomRight's colour.
    Painter.setPen(TopLeft);
    Painter.drawLine(Rect.topLeft(), Rect.topRight());
    Painter.drawLine(Rect.topLeft(), Rect.bottomLeft());
    Painter.setPen(BottomRight);
    Painter.drawLine(Rect.bottomLeft(), Rect.bottomRight());
    Painter.drawLine(Rect.topRight(), Rect.bottomRight());
}

void TdxDockControlKorVanePainter::DrawClient(QPainter& Painter, const QRect& Rect) const
{
    Painter.fillRect(Rect, ClientColor());
}

void TdxDockControlKorVanePainter::DrawBorder(QPainter& Painter, const QRect& Rect, bool AutoHide) const
{
    const int b = BorderWidth();
    // Four strips b wide along the inside of Rect. With Rect (0, 0, 100, 50) and b = 2, the bottom
    // strip covers rows 48 and 49, because bottom() is 49.
    Painter.fillRect(QRect(Rect.left(), Rect.top(), Rect.width(), b), ClientColor());
    Painter.fillRect(QRect(Rect.left(), Rect.bottom() - b + 1, Rect.width(), b), ClientColor());
    Painter.fillRect(QRect(Rect.left(), Rect.top(), b, Rect.height()), ClientColor());
    Painter.fillRect(QRect(Rect.right() - b + 1, Rect.top(), b, Rect.height()), ClientColor());
    if (AutoHide) {
        // Two nested frames, lighter outside and darker inside, give the auto-hide border a raised
        // edge.
        Frame3D(Painter, Rect, FBase.lighter(130), FBase.darker(160));
        Frame3D(Painter, Rect.adjusted(1, 1, -1, -1), FBase, FBase.darker(130));
    }
}

void TdxDockControlKorVanePainter::DrawCaption(QPainter& Painter, const QRect& Rect, bool Active) const
{
    if (Active) {
        // The active caption is a plain fill with no border.
        Painter.fillRect(Rect, CaptionColor(true));
        return;
    }
    Painter.fillRect(Rect, CaptionColor(false));
    // A one-pixel frame without its corner pixels: rounded corners.
    Painter.setPen(CaptionBorderColor(false));
    Painter.drawLine(Rect.left() + 1, Rect.top(), Rect.right() - 1, Rect.top());
    Painter.drawLine(Rect.left() + 1, Rect.bottom(), Rect.right() - 1, Rect.bottom());
    Painter.drawLine(Rect.left(), Rect.top() + 1, Rect.left(), Rect.bottom() - 1);
    Painter.drawLine(Rect.right(), Rect.top() + 1, Rect.right(), Rect.bottom() - 1);
}

void TdxDockControlKorVanePainter::DrawCaptionText(QPainter& Painter, const QRect& Rect, const QString& Text,
                                                   bool Active) const
{
    Painter.setBrush(Qt::NoBrush);
    Painter.setFont(Font());
    Painter.setPen(CaptionTextColor(Active));
    // Text wider than Rect is cut at the right and ends in an ellipsis.
    const QString shown = QFontMetrics(Font()).elidedText(Text, Qt::ElideRight, Rect.width());
    Painter.drawText(Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void TdxDockControlKorVanePainter::DrawCaptionButtonFrame(QPainter& Painter, const QRect& Rect, bool Active,
                                                          bool Pressed, bool Hot) const
{
    const QColor caption = CaptionColor(Active);
    // Pressed and hot gives a sunken frame (dark top-left); hot alone gives a raised one;
    // otherwise no frame is drawn.
    if (Pressed && Hot) {
        Frame3D(Painter, Rect, caption.darker(160), caption.lighter(150));
        Frame3D(Painter, Rect.adjusted(1, 1, -1, -1), caption.darker(130), caption);
    } else if (Hot) {
        Frame3D(Painter, Rect, caption.lighter(150), caption.darker(160));
        Frame3D(Painter, Rect.adjusted(1, 1, -1, -1), caption, caption.darker(130));
    }
}

void TdxDockControlKorVanePainter::DrawCloseButton(QPainter& Painter, const QRect& Rect, bool Active, bool Pressed,
                                                   bool Hot) const
{
    DrawCaptionButtonFrame(Painter, Rect, Active, Pressed, Hot);
    // The rectangle's right and bottom are exclusive edges, as the original's.
    const int l = Rect.left(), t = Rect.top(), r = Rect.right() + 1, b = Rect.bottom() + 1;
    Painter.setPen(QPen(CaptionGlyphColor(Active), 1));
    // For Rect (0, 0, 16, 16), r and b are 16, so the cross runs from (3, 3) to (14, 14) and from
    // (13, 3) to (2, 14).
    Painter.drawLine(l + 3, t + 3, r - 2, b - 2);
    Painter.drawLine(r - 3, t + 3, l + 2, b - 2);
}

void TdxDockControlKorVanePainter::DrawHideButton(QPainter& Painter, const QRect& Rect, bool Active, bool Pressed,
                                                  bool Hot, bool Switched) const
{
    DrawCaptionButtonFrame(Painter, Rect, Active, Pressed, Hot);
    const int l = Rect.left(), t = Rect.top(), r = Rect.right() + 1, b = Rect.bottom() + 1;
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(CaptionGlyphColor(Active), 1, Qt::SolidLine));
    if (Switched) {
        // QRect built from two QPoints includes the bottom-right point, hence the extra -1 on each
        // far coordinate.
        Painter.drawRect(QRect(QPoint(l + 3, t + 3), QPoint(r - 2 - 1, b - 4 - 1)));
        Painter.drawLine(l + 3, t + 2, l + 3, b - 3);
        Painter.drawLine(l + 3, b - 6, r - 3, b - 6);
        Painter.drawLine(l + 1, t + 5, l + 3, t + 5);
    } else {
        Painter.drawRect(QRect(QPoint(l + 4, t + 2), QPoint(r - 3 - 1, b - 3 - 1)));
        Painter.drawLine(l + 3, b - 4, r - 2, b - 4);
        Painter.drawLine(r - 5, t + 2, r - 5, b - 3);
        Painter.drawLine(l + 6, b - 3, l + 6, b - 1);
    }
}

void TdxDockControlKorVanePainter::DrawMaximizeButton(QPainter& Painter, const QRect& Rect, bool Active,
                                                      bool Pressed, bool Hot, bool Switched) const
{
    DrawCaptionButtonFrame(Painter, Rect, Active, Pressed, Hot);
    const int l = Rect.left(), t = Rect.top(), r = Rect.right() + 1, b = Rect.bottom() + 1;
    Painter.setBrush(Qt::NoBrush);
    // The pen grows with the button: a 16-pixel-wide button gets a pen of 2, a 15-pixel one a pen
    // of 1.
    Painter.setPen(QPen(CaptionGlyphColor(Active), (r - l) / 16 + 1));
    if (Switched) {
        // When Switched, two offset rectangles are drawn; otherwise one.
        Painter.drawRect(QRect(QPoint(l + 5, t + 2), QPoint(r - 1 - 1, b - 4 - 1)));
        Painter.drawRect(QRect(QPoint(l + 2, t + 5), QPoint(r - 4 - 1, b - 1 - 1)));
    } else {
        Painter.drawRect(QRect(QPoint(l + 3, t + 3), QPoint(r - 2 - 1, b - 2 - 1)));
    }
}

void TdxDockControlKorVanePainter::DrawTabs(QPainter& Painter, const QRect& Rect, bool TabsOnTop) const
{
    Painter.fillRect(Rect, LightColor());
    // A band in the active tab's colour along the edge the tabs hang from.
    const QRect band = TabsOnTop ? QRect(Rect.left(), Rect.top(), Rect.width(), 2)
                                 : QRect(Rect.left(), Rect.bottom() - 1, Rect.width(), 2);
    Painter.fillRect(band, FBase);
    Painter.setPen(FBase.darker(140));
    // The darker line lies on the band's inner edge: its bottom when tabs are on top, its top
    // otherwise.
    Painter.drawLine(TabsOnTop ? band.bottomLeft() : band.topLeft(), TabsOnTop ? band.bottomRight() : band.topRight());
}

void TdxDockControlKorVanePainter::DrawTab(QPainter& Painter, const QRect& Rect, const QString& Text, bool Active) const
{
    if (Active) {
        Painter.fillRect(Rect, FBase);
        Painter.setPen(FBase.darker(140));
        Painter.setBrush(Qt::NoBrush);
        // Shrinking by one keeps the one-pixel outline inside Rect at the right and bottom.
        Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
    } else {
        // A thin separator: the rectangle 3 pixels lower at both ends and 1 wider.
        const QRect thin = Rect.adjusted(-1, 3, 1, -3);
        Painter.setPen(FBase.darker(140));
        Painter.drawLine(thin.topRight(), thin.bottomRight());
    }
    Painter.setFont(Font());
    Painter.setPen(Qt::black);
    // The text is inset 4 pixels on each side and elided to the width minus 8.
    Painter.drawText(Rect.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetrics(Font()).elidedText(Text, Qt::ElideRight, Rect.width() - 8));
}

void TdxDockControlKorVanePainter::DrawTabScrollButton(QPainter& Painter, const QRect& Rect, bool Left, bool Enabled,
                                                       bool Pressed, bool Hot) const
{
    // The frame always uses the inactive caption colour.
    DrawCaptionButtonFrame(Painter, Rect, false, Pressed, Hot);
    const QPoint c = Rect.center();
    // s is a quarter of the shorter side, at least 2. For a 16 x 16 rect at the origin the centre
    // is (7, 7) and s = 4, so a left arrow has corners (5, 7), (9, 3) and (9, 11).
    const int s = std::max(2, std::min(Rect.width(), Rect.height()) / 4);
    QPolygon arrow;
    if (Left)
        arrow << QPoint(c.x() - s / 2, c.y()) << QPoint(c.x() + s / 2, c.y() - s) << QPoint(c.x() + s / 2, c.y() + s);
    else
        arrow << QPoint(c.x() + s / 2, c.y()) << QPoint(c.x() - s / 2, c.y() - s) << QPoint(c.x() - s / 2, c.y() + s);
    const QColor button = ToQColor(clBtnFace).darker(250);
    Painter.setPen(button);
    // A disabled arrow is drawn as an outline only.
    Painter.setBrush(Enabled ? QBrush(button) : QBrush(Qt::NoBrush));
    Painter.drawPolygon(arrow);
}

void TdxDockControlKorVanePainter::DrawAutoHideBar(QPainter& Painter, const QRect& Rect, TDockSide Side,
                                                   int StripWidth) const
{
    Painter.fillRect(Rect, Qt::white);
    QRect strip;
    switch (Side) {
    // The strip lies along the edge named by Side.
    case dsLeft: strip = QRect(Rect.left(), Rect.top(), StripWidth, Rect.height()); break;
    case dsTop: strip = QRect(Rect.left(), Rect.top(), Rect.width(), StripWidth); break;
    case dsRight: strip = QRect(Rect.right() - StripWidth + 1, Rect.top(), StripWidth, Rect.height()); break;
    case dsBottom: strip = QRect(Rect.left(), Rect.bottom() - StripWidth + 1, Rect.width(), StripWidth); break;
    }
    Painter.fillRect(strip, FBase.darker(115));
}

void TdxDockControlKorVanePainter::DrawAutoHideBarButton(QPainter& Painter, const QRect& Rect, const QString& Text,
                                                         TDockSide Side) const
{
    Painter.fillRect(Rect, Qt::white);
    Painter.setPen(FBase.darker(160));
    // A flat frame on the edges that face the bar.
    if (Side == dsLeft || Side == dsRight) {
        Painter.drawLine(Rect.topLeft(), Rect.topRight());
        Painter.drawLine(Rect.bottomLeft(), Rect.bottomRight());
        Painter.drawLine(Side == dsLeft ? Rect.topRight() : Rect.topLeft(),
                         Side == dsLeft ? Rect.bottomRight() : Rect.bottomLeft());
    } else {
        Painter.drawLine(Rect.topLeft(), Rect.bottomLeft());
        Painter.drawLine(Rect.topRight(), Rect.bottomRight());
        Painter.drawLine(Side == dsTop ? Rect.bottomLeft() : Rect.topLeft(),
                         Side == dsTop ? Rect.bottomRight() : Rect.topRight());
    }
    Painter.setFont(Font());
    Painter.setPen(Qt::black);
    // save and restore keep the rotation from affecting later drawing.
    Painter.save();
    QRect text = Rect;
    if (Side == dsLeft || Side == dsRight) {
        // On vertical sides the painter is rotated 90 degrees about the centre, with width and
        // height swapped. A 20 x 80 rect gives the text rect (-40, -10, 80, 20), so the text runs
        // downward.
        Painter.translate(Rect.center());
        Painter.rotate(90);
        text = QRect(-Rect.height() / 2, -Rect.width() / 2, Rect.height(), Rect.width());
    }
    Painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, Text);
    Painter.restore();
}

// ---------------------------------------------------------------- title bar

TKorVaneDockTitleBar::TKorVaneDockTitleBar(QDockWidget* Dock)
    : QWidget(Dock), FDock(Dock), FPainter(Dock->palette().color(QPalette::Window))
{
    setFont(TdxDockControlKorVanePainter::Font());
    // WA_Hover makes Qt repaint when the mouse enters or leaves the bar, which refreshes the hot
    // highlighting.
    setAttribute(Qt::WA_Hover);
}

bool TKorVaneDockTitleBar::Active() const
{
    // A non-negative FForced overrides focus, with positive meaning active; a negative value
    // follows the focus.
    if (FForced >= 0)
        return FForced > 0;
    const QWidget* focus = QApplication::focusWidget();
    // The bar is active when the focus widget lies inside the dock.
    return focus && FDock->isAncestorOf(focus);
}

QSize TKorVaneDockTitleBar::sizeHint() const
{
    return {120, FPainter.CaptionHeight() + 4};
}

QRect TKorVaneDockTitleBar::CloseRect() const
{
    // A square button inset 3 pixels from the top and right. For a 200 x 24 bar: size 18 at x =
    // 179.
    const int size = height() - 6;
    return {width() - 3 - size, 3, size, size};
}

QRect TKorVaneDockTitleBar::MaximizeRect() const
{
    // Each further button sits one width plus 2 to the left: maximize at x = 159 and hide at x =
    // 139 for the bar above.
    return CloseRect().translated(-(CloseRect().width() + 2), 0);
}

QRect TKorVaneDockTitleBar::HideRect() const
{
    return MaximizeRect().translated(-(CloseRect().width() + 2), 0);
}

void TKorVaneDockTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool active = Active();
    FPainter.DrawCaption(painter, rect(), active);
    // The caption text runs from 4 pixels in to 2 pixels before the hide button. For the bar above
    // the right edge moves in by 61 + 2, ending at x = 136.
    const QRect text = rect().adjusted(4, 0, -(width() - HideRect().left()) - 2, 0);
    FPainter.DrawCaptionText(painter, text, FDock->windowTitle(), active);
    // The hot state comes from the cursor position at paint time; Pressed is always passed as
    // false.
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    FPainter.DrawHideButton(painter, HideRect(), active, false, HideRect().contains(mouse), !FDock->isFloating());
    FPainter.DrawMaximizeButton(painter, MaximizeRect(), active, false, MaximizeRect().contains(mouse),
                                FDock->isMaximized());
    FPainter.DrawCloseButton(painter, CloseRect(), active, false, CloseRect().contains(mouse));
}

void TKorVaneDockTitleBar::mousePressEvent(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    if (CloseRect().contains(at)) {
        FDock->close();
    } else if (HideRect().contains(at)) {
        // Qt docks do not hide themselves at the window's edge: the pin floats
        // the dock and docks it again.
        FDock->setFloating(!FDock->isFloating());
    } else if (MaximizeRect().contains(at)) {
        // Maximize acts only on a floating dock, toggling between maximized and normal.
        if (FDock->isFloating())
            FDock->isMaximized() ? FDock->showNormal() : FDock->showMaximized();
    } else {
        // The base handler leaves the event unaccepted, so it reaches the dock, which handles
        // dragging by the title bar.
        QWidget::mousePressEvent(Event);
        return;
    }
    // Accepting the event keeps the dock from starting a drag on a button press.
    Event->accept();
}

void ApplyKorVaneDockLook(QDockWidget* Dock)
{
    // The title bar is created first, so its painter takes the dock's Window colour from before
    // the client colour below replaces it.
    Dock->setTitleBarWidget(new TKorVaneDockTitleBar(Dock));
    QPalette palette = Dock->palette();
    palette.setColor(QPalette::Window, TdxDockControlKorVanePainter::ClientColor());
    Dock->setPalette(palette);
    // Auto-fill paints the dock's background with the palette's Window colour set above.
    Dock->setAutoFillBackground(true);
}
