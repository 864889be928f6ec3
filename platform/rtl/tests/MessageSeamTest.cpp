/*
 * Tests the message seam. A scoped handler receives each shown message with its kind, and nested
 * scopes restore the outer handler when they end. With no handler installed, messages go to a log
 * callback as "Kind: text"; with no callback either, they go to stderr followed by a newline.
 * Unhandled exceptions go to an installed exception handler, or by default to that same log path
 * as "Error: text".
 */
#include "MessageSeam.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace rtl;

TEST(MessageSeam, InstalledHandlerReceivesTheMessage)
{
    std::vector<std::string> shown;
    {
        TMessageHandlerScope scope([&](TMsgDlgType kind, const std::string& text) {
            EXPECT_EQ(kind, TMsgDlgType::mtInformation);
            shown.push_back(text);
        });
        // The handler receives the text unchanged. Once the scope ends, the handler is no longer
        // installed.
        ShowInformation("Database kan niet worden geopend.");
    }
    EXPECT_EQ(shown, std::vector<std::string>{"Database kan niet worden geopend."});
}

TEST(MessageSeam, DefaultWritesToTheLogCallback)
{
    std::vector<std::string> lines;
    SetMessageLog([&](const std::string& line) { lines.push_back(line); });
    ShowInformation("first");
    ShowMessageOfKind(TMsgDlgType::mtWarning, "second");
    // Clearing the callback with nullptr sends the default output to stderr, as the next check
    // shows.
    SetMessageLog(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"Information: first", "Warning: second"}));

    testing::internal::CaptureStderr();
    ShowInformation("to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Information: to stderr\n");
}

TEST(MessageSeam, ScopesNestAndRestore)
{
    std::string last;
    TMessageHandlerScope outer([&](TMsgDlgType, const std::string& text) { last = "outer:" + text; });
    {
        TMessageHandlerScope inner([&](TMsgDlgType, const std::string& text) { last = "inner:" + text; });
        ShowInformation("a");
        EXPECT_EQ(last, "inner:a");
    }
    ShowInformation("b");
    EXPECT_EQ(last, "outer:b");
}

TEST(MessageSeam, UnhandledExceptionsGoToTheInstalledHandlerOrTheDefault)
{
    std::vector<std::string> reported;
    ExceptionHandler previous = SetExceptionHandler([&](const std::exception& e) { reported.push_back(e.what()); });
    HandleException(std::runtime_error("boom"));
    // SetExceptionHandler returns the handler it replaced, so putting that one back restores the
    // default for the second half of the test.
    SetExceptionHandler(std::move(previous));
    EXPECT_EQ(reported, std::vector<std::string>{"boom"});

    std::vector<std::string> lines;
    SetMessageLog([&](const std::string& line) { lines.push_back(line); });
    HandleException(std::runtime_error("unhandled"));
    SetMessageLog(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"Error: unhandled"});
}
