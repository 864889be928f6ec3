// Opening a PDF with the desktop's launcher: its exit code says whether a
// program opened the file.
#include "DesktopLauncher.h"

#include "tests/FakeLauncher.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(DesktopLauncher, TheLaunchersExitCodeSaysWhetherTheFileOpened)
{
    TempFolder folder;
    const std::string file = folder.File("lijst met spatie.pdf");
    for (const auto& [code, opened] : {std::pair{0, true}, std::pair{3, false}, std::pair{4, false}}) {
        TFakeLauncher launcher(folder.Path() + "/" + std::to_string(code), code);
        std::optional<bool> done;
        OpenWithDesktop(file, [&](bool Opened) { done = Opened; });
        ASSERT_TRUE(RunEventsUntil([&] { return done.has_value(); })) << code;
        EXPECT_EQ(*done, opened) << code;
        EXPECT_EQ(launcher.Opened(), file) << code;
    }
    // No launcher on the search path.
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    ::setenv("PATH", folder.Path().c_str(), 1);
    std::optional<bool> done;
    OpenWithDesktop(file, [&](bool Opened) { done = Opened; });
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(RunEventsUntil([&] { return done.has_value(); }));
    EXPECT_FALSE(*done);
}

}  // namespace
