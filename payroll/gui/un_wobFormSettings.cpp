/*
 * Applies stored window settings to a top-level Qt widget in one call. AssignTo checks the target,
 * then sets its title, a size kept within the screen, window flags built from the border style and
 * icons, and a position centred on the screen or on the parent's window.
 */
#include "un_wobFormSettings.h"

#include "GuiText.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void TwobFormSettings::AssignTo(QObject* Destination) const
{
    // Anything but a top-level widget raises EConvertError before any change. A null Destination
    // is named "nil" in the message.
    auto* form = qobject_cast<QWidget*>(Destination);
    if (!form || !form->isWindow())
        throw rtl::EConvertError(rtl::Format("Cannot assign a %s to a %s.",
                                             {"TwobFormSettings", Destination ? Destination->metaObject()->className()
                                                                              : "nil"}));
    form->setWindowTitle(QtStr(Caption));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024 x 768 area at the origin is used. For example, Width 1280 on
    // a 1920-wide screen becomes 1024, and a negative Width becomes 0.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Never larger than the screen, nor than the 1024 x 768 screen the forms are made for.
    form->resize(std::clamp(Width, 0, std::min(available.width(), 1024)),
                 std::clamp(Height, 0, std::min(available.height(), 768)));

    Qt::WindowFlags flags = Qt::Window;
    switch (BorderStyle) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsSingle:
    case bsDialog: flags |= Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint; break;
    // Tool styles replace Qt::Window instead of adding to it.
    case bsToolWindow: flags = Qt::Tool | Qt::MSWindowsFixedSizeDialogHint; break;
    case bsSizeToolWin: flags = Qt::Tool; break;
    case bsSizeable: flags |= Qt::WindowTitleHint; break;
    }
    if (BorderStyle != bsNone) {
        // CustomizeWindowHint lets only the hints added below show buttons. Minimize needs the
        // system menu, and maximize also needs a sizeable border.
        flags |= Qt::CustomizeWindowHint;
        if (BorderIcons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((BorderIcons & biSystemMenu) && (BorderIcons & biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if ((BorderIcons & biSystemMenu) && (BorderIcons & biMaximize) && BorderStyle == bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
        if (BorderIcons & biHelp)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    // setWindowFlags hides a visible widget, so the state is read first and show() brings the
    // window back afterwards.
    const bool visible = form->isVisible();
    form->setWindowFlags(flags);
    if (BorderStyle == bsSingle || BorderStyle == bsDialog || BorderStyle == bsToolWindow)
        form->setFixedSize(form->size());

    QRect centreOf;
    switch (Position) {
    case poScreenCenter: centreOf = available; break;
    case poMainFormCenter:
    case poOwnerFormCenter:
        centreOf = form->parentWidget() ? form->parentWidget()->window()->frameGeometry() : available;
        break;
    default: break;
    }
    // poDesigned and poDefault leave centreOf as an invalid default QRect, so the window is not
    // moved.
    if (centreOf.isValid()) {
        QRect frame(QPoint(0, 0), form->size());
        frame.moveCenter(centreOf.center());
        // Only the left and top edges are kept inside the available area. A form larger than its
        // parent's window would otherwise start off-screen.
        form->move(std::max(available.left(), frame.left()), std::max(available.top(), frame.top()));
    }
    if (visible)
        form->show();
}
