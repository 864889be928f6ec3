// Whether a Qt program can open its windows, checked before its application
// object is made: without a window system Qt ends the program with a plugin
// error (exit code 134) instead of a message.
#pragma once

#include <cstdlib>
#include <initializer_list>

namespace gui {

// A window system to show windows on (DISPLAY for X11, WAYLAND_DISPLAY for
// Wayland), or a platform chosen by hand (QT_QPA_PLATFORM, such as
// "offscreen", which draws without a screen).
inline bool DisplayAvailable()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

}  // namespace gui
