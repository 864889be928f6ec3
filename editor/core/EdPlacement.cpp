/*
 * Shrinks the window to at most the screen's size (never below zero), then shifts it the least
 * distance needed to lie wholly within the screen.
 */
#include "EdPlacement.h"

#include <algorithm>

TWindowRect FitOnScreen(TWindowRect Window, const TWindowRect& Screen)
{
    Window.Width = std::clamp(Window.Width, 0, std::max(Screen.Width, 0));
    Window.Height = std::clamp(Window.Height, 0, std::max(Screen.Height, 0));
    Window.Left = std::clamp(Window.Left, Screen.Left, Screen.Left + Screen.Width - Window.Width);
    Window.Top = std::clamp(Window.Top, Screen.Top, Screen.Top + Screen.Height - Window.Height);
    return Window;
}
