// Where a window goes on the screen: a stored or proposed rectangle brought
// onto the screen's available area, so that a window never opens larger than
// the screen or out of sight (settings written on another screen, a window
// that grew).
#pragma once

#include <cstdint>

struct TWindowRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TWindowRect&, const TWindowRect&) = default;
};

// Window no larger than Screen and moved the least so that it lies on it whole.
TWindowRect FitOnScreen(TWindowRect Window, const TWindowRect& Screen);
