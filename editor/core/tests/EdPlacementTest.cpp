/*
 * Tests FitOnScreen, which clamps a stored rectangle (left, top, width, height) onto a screen
 * rectangle. The size is cut down to the screen first, and the position is then moved so the whole
 * window lies inside. For example, {900, 700, 400, 300} on 1024 by 768 moves to 1024 − 400 = 624
 * and 768 − 300 = 468. A negative size becomes zero, and int32 maximum values end up as the full
 * screen.
 */
#include "EdPlacement.h"

#include <gtest/gtest.h>

#include <limits>

TEST(EdPlacementTest, AWindowIsBroughtOntoTheScreenWhole)
{
    const TWindowRect screen{0, 0, 1024, 768};
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* Name;
        TWindowRect Window, Expected;
    };
    const Case cases[] = {
        {"fits", {30, 40, 700, 500}, {30, 40, 700, 500}},
        {"too tall (stored after a region database grew it)", {0, 0, 900, 930}, {0, 0, 900, 768}},
        {"off the right and bottom", {900, 700, 400, 300}, {624, 468, 400, 300}},
        {"off the left and top", {-500, -20, 400, 300}, {0, 0, 400, 300}},
        {"larger than the screen both ways", {-10, 5, 3000, 2000}, {0, 0, 1024, 768}},
        {"absurd values from a damaged file", {kMax, kMax, kMax, kMax}, {0, 0, 1024, 768}},
        {"negative size", {10, 10, -5, -5}, {10, 10, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOnScreen(c.Window, screen), c.Expected) << c.Name;
    // A screen that does not start at the origin (a second monitor).
    EXPECT_EQ(FitOnScreen({0, 0, 800, 600}, {1920, 0, 1280, 1024}), (TWindowRect{1920, 0, 800, 600}));
}
