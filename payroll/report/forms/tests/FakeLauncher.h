// A desktop launcher of the tests: an "xdg-open" script first on the search
// path that writes the file it was given to Folder/opened and ends with a
// chosen exit code. The search path is put back at the end.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

class TFakeLauncher {
public:
    TFakeLauncher(const std::string& Folder, int ExitCode) : FFolder(Folder + "/launcher")
    {
        std::filesystem::create_directories(FFolder);
        const std::string script = FFolder + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << FFolder << "/opened'\nexit " << ExitCode
                              << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        FSavedPath = path ? path : "";
        ::setenv("PATH", (FFolder + ":" + FSavedPath).c_str(), 1);
    }
    ~TFakeLauncher() { ::setenv("PATH", FSavedPath.c_str(), 1); }
    TFakeLauncher(const TFakeLauncher&) = delete;
    TFakeLauncher& operator=(const TFakeLauncher&) = delete;

    // The file the launcher was started on; empty when it was not started.
    std::string Opened() const
    {
        std::ifstream in(FFolder + "/opened");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string FFolder;
    std::string FSavedPath;
};

// Runs the event loop until Done answers true, at most 60 seconds; answers Done().
inline bool RunEventsUntil(const std::function<bool()>& Done)
{
    QDeadlineTimer deadline(60000);
    while (!Done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return Done();
}
