// The window settings a form can take from a component: caption, size, border
// and its icons, and where the window opens.
#pragma once

#include <string>

class QObject;
class QWidget;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };

class TwobFormSettings {
public:
    int Height = 600;
    int Width = 500;
    TFormBorderStyle BorderStyle = bsSingle;
    TBorderIcons BorderIcons = 0;
    std::string Caption;
    TPosition Position = poScreenCenter;

    // Into a window: caption, height, width (both kept within the screen and
    // within 1024 x 768),
    // border, border icons and position, in this order. Raises EConvertError
    // ("Cannot assign a TwobFormSettings to a <class>.") for anything but a
    // top-level widget.
    void AssignTo(QObject* Destination) const;
};
