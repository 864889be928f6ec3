/*
 * Starts and watches child processes for tests, a server or a tool, or this test program run again
 * for a single test. TChildProcess forks and execs with an exact argument list, environment,
 * output file and set of inherited descriptors, and reaps the child with bounded waits. It uses a
 * process descriptor when the kernel offers one and short polls otherwise. TChildTest builds on
 * it: two pipes become descriptors kChildIn and kChildOut in the child, and both sides exchange
 * newline-ended lines through WriteLine and ReadLineWithin. Every read and wait takes a time
 * limit, so a stuck peer makes a call return empty instead of hanging the test.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, which EnvironmentWith copies entry by entry.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Time until Deadline in whole milliseconds, clamped to 0 once it has passed, so it can go
// straight to poll as a timeout.
int MillisecondsLeft(Clock::time_point Deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// A descriptor that becomes readable when the process ends.
int OpenPidFd(pid_t Pid)
{
#ifdef SYS_pidfd_open
    // Gives -1 where the call is not available; WaitFor then polls every 5 ms instead of waiting
    // on the descriptor.
    return static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
#else
    (void)Pid;
    return -1;
#endif
}

std::string EnvironmentName(const std::string& Entry)
{
    // The part before the first '='; an entry without '=' is its own name in full.
    return Entry.substr(0, Entry.find('='));
}

}  // namespace

// ---------------------------------------------------------------- TChildProcess

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments,
                             const std::vector<std::string>& Environment, const std::string& OutputFile,
                             const TDescriptors& Descriptors)
{
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> args{Program};
    // argv[0] is the program path, followed by Arguments; the char pointers point into args, which
    // must stay alive until execve.
    args.insert(args.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Copied so the child gets writable char* pointers; envp ends with nullptr as execve requires.
    std::vector<std::string> env = Environment;
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int output = -1;
    if (!OutputFile.empty()) {
        // O_CLOEXEC keeps this descriptor out of any other child started meanwhile; in this child
        // dup2 gives copies on 1 and 2 without that flag.
        output = open(OutputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (output < 0)
            throw std::runtime_error("Cannot open " + OutputFile + ": " + std::strerror(errno));
    }
    // The target numbers in ascending order, so the gaps between them can be closed range by range
    // after fork.
    std::vector<unsigned int> keptDescriptors;
    for (const auto& [from, to] : Descriptors)
        keptDescriptors.push_back(static_cast<unsigned int>(to));
    std::sort(keptDescriptors.begin(), keptDescriptors.end());
    const pid_t parent = getpid();
    FPid = fork();
    if (FPid == 0) {
        // The child is killed when the thread that forked it ends, so it cannot outlive the test
        // program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect the signal will never come, so the child
        // gives up with exit code 127.
        if (getppid() != parent)
            _exit(127);
        // Standard output and error both go to the appended file; any failure ends the child with
        // 127.
        if (output >= 0 && (dup2(output, 1) < 0 || dup2(output, 2) < 0))
            _exit(127);
        for (const auto& [from, to] : Descriptors)
            if (dup2(from, to) < 0)
                _exit(127);
        // Nothing else of the test program's (its database and lock files,
        // other children's pipes) goes to the child.
        unsigned int next = 3;
        // Closes every descriptor from 3 up that is not a target: with targets 200 and 201 it
        // closes 3 to 199, skips both, then closes from 202 to the end on the next line.
        for (unsigned int kept : keptDescriptors) {
            if (kept > next)
                close_range(next, kept - 1, 0);
            next = kept + 1;
        }
        close_range(next, ~0U, 0);
        // execve only returns on failure, so the parent then sees exit code 127.
        execve(Program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // Saved straight after fork, before close can change errno.
    const int forkError = errno;
    if (output >= 0)
        close(output);
    if (FPid < 0)
        throw std::runtime_error("Cannot start " + Program + ": " + std::strerror(forkError));
    // Opened after fork; a value of -1 only means the slower polling wait.
    FPidFd = OpenPidFd(FPid);
}

TChildProcess::~TChildProcess()
{
    // The child is killed and reaped here, waiting at most 60 s, so it never becomes a zombie.
    if (Running()) {
        Kill(SIGKILL);
        Wait(60);
    }
    if (FPidFd >= 0)
        close(FPidFd);
}

bool TChildProcess::Running()
{
    // A zero-second wait: it reaps the child if it has ended and caches the exit code.
    return !Wait(0).has_value();
}

std::optional<int> TChildProcess::WaitFor(std::chrono::milliseconds Time)
{
    // After reaping, the cached code is returned again, because the pid may no longer be waited
    // for; a fork that failed gives -1.
    if (FExitCode || FPid <= 0)
        return FExitCode ? FExitCode : std::optional<int>(-1);
    const auto deadline = Clock::now() + Time;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(FPid, &status, WNOHANG);
        if (done == FPid) {
            // A normal exit gives its status, a signal gives 128 plus its number; a child ended by
            // SIGKILL (9) gives 137.
            FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return FExitCode;
        }
        // A waitpid error other than an interrupt means the child cannot be reaped here; -1 is
        // cached so later waits stop at once.
        if (done < 0 && errno != EINTR) {
            FExitCode = -1;
            return FExitCode;
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            return std::nullopt;
        // The process descriptor becomes readable when the child ends. poll's result is not
        // needed, because the loop asks waitpid again.
        if (FPidFd >= 0) {
            pollfd ends{FPidFd, POLLIN, 0};
            poll(&ends, 1, left);
        } else {
            // Without a process descriptor: look again every few milliseconds.
            poll(nullptr, 0, std::min(left, 5));
        }
    }
}

void TChildProcess::Kill(int Signal)
{
    // Only a child that has not been reaped is signalled; once reaped, its pid could belong to
    // another process.
    if (Running())
        kill(FPid, Signal);
}

// ---------------------------------------------------------------- helpers

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& Extra)
{
    std::vector<std::string> env;
    // Every entry of this process is kept unless an Extra entry has the same name. With HOME=/h
    // and Extra {"HOME=/x"}, the result ends with HOME=/x and has no HOME=/h.
    for (char** p = environ; *p; ++p) {
        std::string entry = *p;
        bool replaced = false;
        for (const std::string& extra : Extra)
            replaced = replaced || EnvironmentName(extra) == EnvironmentName(entry);
        if (!replaced)
            env.push_back(entry);
    }
    // The Extra entries go at the end, in their given order.
    env.insert(env.end(), Extra.begin(), Extra.end());
    return env;
}

std::optional<std::string> ReadLineWithin(int Fd, int Seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(Seconds);
    std::string line;
    for (;;) {
        pollfd readable{Fd, POLLIN, 0};
        // The deadline covers the whole line, not each byte, so a peer that trickles bytes cannot
        // stretch the wait.
        int ready = poll(&readable, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char c = 0;
        // One byte per read, so nothing after the line feed is taken from the descriptor; the next
        // call starts exactly there.
        ssize_t n = read(Fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or an error discards any partial line and gives nothing.
        if (n <= 0)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
}

namespace {

bool WriteLine(int Fd, const std::string& Line)
{
    std::string text = Line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text; the loop goes on from where it stopped until
        // everything is written.
        ssize_t n = write(Fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A failed write, for example to a pipe whose reader has gone, gives false, because
        // SIGPIPE is ignored.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- TChildTest

TChildTest::TChildTest(const std::string& Test, const std::vector<std::string>& Extra)
{
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    // Both pipes close on exec, so only the ends that the child's descriptor mapping duplicates
    // reach the child.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            if (fd >= 0)
                close(fd);
        throw std::runtime_error("Cannot make the pipes of a child test");
    }
    FToChild = toChild[1];
    FFromChild = fromChild[0];
    // A child that is gone must not end this process with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    try {
        // The child is this same executable, run for the one named test; the disabled flag lets a
        // DISABLED_ test run there. Its output stays the test program's.
        FProcess = std::make_unique<TChildProcess>(
            "/proc/self/exe",
            std::vector<std::string>{"--gtest_filter=" + Test, "--gtest_also_run_disabled_tests"},
            EnvironmentWith(Extra), std::string(),
            TChildProcess::TDescriptors{{toChild[0], kChildIn}, {fromChild[1], kChildOut}});
    } catch (...) {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            close(fd);
        throw;
    }
    // The parent drops the child's ends, so its reads see end of file when the child exits and its
    // writes fail instead of blocking.
    close(toChild[0]);
    close(fromChild[1]);
}

TChildTest::~TChildTest()
{
    // Closing the pipes first lets a child waiting in Receive see end of file before it is killed
    // and reaped.
    close(FToChild);
    close(FFromChild);
    FProcess.reset();
}

bool TChildTest::Send(const std::string& Line)
{
    return WriteLine(FToChild, Line);
}

std::optional<std::string> TChildTest::Receive(int Seconds)
{
    return ReadLineWithin(FFromChild, Seconds);
}

namespace ChildTest {

bool Send(const std::string& Line)
{
    // In the child: kChildOut is the write end of the parent's read pipe, and kChildIn is the read
    // end of the parent's write pipe.
    return WriteLine(kChildOut, Line);
}

std::optional<std::string> Receive(int Seconds)
{
    return ReadLineWithin(kChildIn, Seconds);
}

}  // namespace ChildTest
