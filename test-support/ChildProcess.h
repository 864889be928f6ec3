// Child processes of a test program: programs it runs (a server, a tool) and
// the program itself run again for one test, so that a test can work from two
// processes at once. Every wait is bounded; a child dies with the test program
// (PR_SET_PDEATHSIG) and is killed when its handle goes.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class TChildProcess {
public:
    // Descriptors handed to the child: (a descriptor of this process, the number
    // it has in the child).
    using TDescriptors = std::vector<std::pair<int, int>>;

    // Starts Program with Arguments (argv[1]...) and Environment as its whole
    // environment. Its standard output and error go to OutputFile (appended),
    // or stay the test program's when it is empty. Raises std::runtime_error
    // when the process cannot be made.
    TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments,
                  const std::vector<std::string>& Environment, const std::string& OutputFile = {},
                  const TDescriptors& Descriptors = {});
    // A child still running is killed; the child is reaped.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const { return FPid; }
    bool Running();
    // Waits up to Seconds for the child to end: its exit code (128 + the signal
    // when a signal ended it), or nothing while it still runs.
    std::optional<int> Wait(int Seconds) { return WaitFor(std::chrono::seconds(Seconds)); }
    std::optional<int> WaitFor(std::chrono::milliseconds Time);
    void Kill(int Signal);

private:
    pid_t FPid = -1;
    int FPidFd = -1;
    std::optional<int> FExitCode;
};

// This process's environment, with the entries of Extra ("NAME=value") put in
// place of those of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& Extra);

// Reads one line (without its line feed) from Fd, waiting up to Seconds in all;
// nothing when the other side closed or took too long.
std::optional<std::string> ReadLineWithin(int Fd, int Seconds);

// The descriptors through which a child test talks with its parent.
constexpr int kChildIn = 200;
constexpr int kChildOut = 201;

// This test program run again for one test, a DISABLED_ test that only runs so
// (--gtest_also_run_disabled_tests), with this process's environment and Extra.
// Parent and child exchange lines through two pipes.
class TChildTest {
public:
    TChildTest(const std::string& Test, const std::vector<std::string>& Extra);
    ~TChildTest();
    TChildTest(const TChildTest&) = delete;
    TChildTest& operator=(const TChildTest&) = delete;

    bool Send(const std::string& Line);
    // The next line from the child, waiting up to Seconds.
    std::optional<std::string> Receive(int Seconds);
    // Waits up to Seconds for the child test to end: its exit code (0: passed).
    std::optional<int> Wait(int Seconds) { return FProcess->Wait(Seconds); }

private:
    int FToChild = -1;
    int FFromChild = -1;
    std::unique_ptr<TChildProcess> FProcess;
};

// The child's side of TChildTest.
namespace ChildTest {
bool Send(const std::string& Line);
std::optional<std::string> Receive(int Seconds);
}  // namespace ChildTest
