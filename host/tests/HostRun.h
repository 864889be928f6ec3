// What the host's end-to-end tests share: paths into the source tree and
// running vantrel-host as a process of its own.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string SourcePath(const std::string& Relative)
{
    const char* root = std::getenv("KEL_SOURCE_DIR");
    return std::string(root && *root ? root : ".") + "/" + Relative;
}

struct TOutcome {
    int ExitCode;
    std::string Output;
};

// Runs Command through the shell, standard error joined to the output.
inline TOutcome RunCommand(const std::string& Command)
{
    TOutcome outcome{-1, ""};
    FILE* pipe = popen((Command + " 2>&1").c_str(), "r");
    if (!pipe)
        return outcome;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe))
        outcome.Output += buffer.data();
    const int status = pclose(pipe);
    outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}
