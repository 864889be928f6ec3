// vantrel-forms ended by SIGTERM or SIGINT while it logs in to a Firebird
// server: the program ends with 128 + the signal, at once, and never crashes.
// The login reaches the server through a relay of the test's own, so that the
// signal comes at a known point of the login's conversation: after the N-th
// answer of the server, for every N the login has. A server that accepts the
// connection and never answers is a listening socket that says nothing.
#include "ChildProcess.h"
#include "FbTestServer.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A socket listening on a free loopback port.
int Listen(int& Port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot listen on the loopback");
    Port = ntohs(address.sin_port);
    return fd;
}

int ConnectTo(int Port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(Port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Passes the connections made to its port on to Target, and calls OnAnswer
// with the running count of the server's answers (each read from the server
// is one) before it passes an answer on. Runs until it is destroyed.
class TRelay {
public:
    TRelay(int Target, std::function<void(int)> OnAnswer) : FTarget(Target), FOnAnswer(std::move(OnAnswer))
    {
        FListener = Listen(FPort);
        FThread = std::thread([this] { Run(); });
    }
    ~TRelay()
    {
        FStop = true;
        FThread.join();
        ::close(FListener);
    }
    int Port() const { return FPort; }
    int Answers() const { return FAnswers; }

private:
    void Run()
    {
        // Pairs of (client, server) descriptors.
        std::vector<std::pair<int, int>> pairs;
        while (!FStop) {
            std::vector<pollfd> polled{{FListener, POLLIN, 0}};
            for (const auto& [client, server] : pairs) {
                polled.push_back({client, POLLIN, 0});
                polled.push_back({server, POLLIN, 0});
            }
            if (::poll(polled.data(), polled.size(), 20) <= 0)
                continue;
            std::vector<std::pair<int, int>> open;
            for (size_t i = 0; i < pairs.size(); ++i) {
                auto [client, server] = pairs[i];
                bool closed = false;
                for (const bool fromServer : {false, true}) {
                    const pollfd& entry = polled[1 + 2 * i + (fromServer ? 1 : 0)];
                    if (closed || !(entry.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    char buffer[65536];
                    const ssize_t got = ::read(entry.fd, buffer, sizeof buffer);
                    if (got <= 0) {
                        closed = true;
                        continue;
                    }
                    if (fromServer)
                        FOnAnswer(++FAnswers);
                    const int to = fromServer ? client : server;
                    for (ssize_t sent = 0; sent < got;) {
                        const ssize_t put = ::send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
                        if (put <= 0) {
                            closed = true;
                            break;
                        }
                        sent += put;
                    }
                }
                if (closed) {
                    ::close(client);
                    ::close(server);
                } else {
                    open.emplace_back(client, server);
                }
            }
            pairs = std::move(open);
            if (polled[0].revents & POLLIN) {
                const int client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? ConnectTo(FTarget) : -1;
                if (server >= 0)
                    pairs.emplace_back(client, server);
                else if (client >= 0)
                    ::close(client);
            }
        }
        for (const auto& [client, server] : pairs) {
            ::close(client);
            ::close(server);
        }
    }

    int FTarget;
    std::function<void(int)> FOnAnswer;
    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FAnswers{0};
    std::thread FThread;
};

class VantrelFormsSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-forms-signal-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        FFolder = pattern;
        std::ofstream(FFolder + "/dremsal.ini") << "1\n4\n";
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    // The library's configuration: network mode on the server at Host.
    void Configure(const std::string& Host) const
    {
        std::ofstream(FFolder + "/korvane.ini")
            << "[KorVane]\nNetOfLocal=NETWORK\nTypeServer=Linux\nServernaam=" << Host << "\nLocalhost=" << FData
            << "\nNetbestanden=" << FFolder << "\n[Database]\nUser=" << FServer.User()
            << "\nPassword=" << FServer.Password() << "\n";
    }

    void CreateDemo() const
    {
        const TOutcome outcome =
            RunCommand("VANTREL_CONFIG='" + FFolder + "/korvane.ini' ISC_USER='" + FServer.User() + "' ISC_PASSWORD='" +
                       FServer.Password() + "' '" VANTREL_HOST "' create '" + FServer.Location(FData + "/demo.fdb") +
                       "' '" + SourcePath("examples/payroll/schema.sql") + "' '" +
                       SourcePath("examples/payroll/demo.sql") + "'");
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Output;
    }

    std::unique_ptr<TChildProcess> StartForms() const
    {
        return std::make_unique<TChildProcess>(
            VANTREL_FORMS, std::vector<std::string>{"demo.fdb", "form", "TFrmUsers", "1"},
            EnvironmentWith({"VANTREL_CONFIG=" + FFolder + "/korvane.ini", "QT_QPA_PLATFORM=offscreen"}),
            FFolder + "/forms.log");
    }

    std::string Log() const
    {
        std::ifstream file(FFolder + "/forms.log");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    TFbTestServer& FServer = TFbTestServer::Shared();
    std::string FData = FServer.NewFolder();
    std::string FFolder;
};

// The program ends within a second of the signal; the bound leaves room for
// a loaded machine and the sanitizers' checks at the exit, and stays far
// below the connection timeout (15 s) that a login would otherwise wait.
constexpr long EndBound = 5000;

// How long the program took to end after the signal, or nothing when it did
// not end within five seconds; Code is its exit code.
std::optional<std::chrono::milliseconds> EndAfter(TChildProcess& Process,
                                                  std::chrono::steady_clock::time_point Signalled, int& Code)
{
    const std::optional<int> code = Process.WaitFor(std::chrono::seconds(5));
    if (!code)
        return std::nullopt;
    Code = *code;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Signalled);
}

}  // namespace

// The signal after each answer of the server during the login, SIGTERM and
// SIGINT by turns: each run ends with 143 or 130 within a second.
TEST_F(VantrelFormsSignal, ASignalDuringTheLoginEndsTheProgramAtOnce)
{
    Configure(FServer.Host());
    CreateDemo();
    // How many answers a whole login takes.
    int answers = 0;
    {
        TRelay relay(FServer.Port(), [](int) {});
        Configure("127.0.0.1/" + std::to_string(relay.Port()));
        auto forms = StartForms();
        // The login is over when the server has nothing more to say (the
        // form is up); then end the program.
        for (int wait = 0; wait < 600 && forms->Running() && relay.Answers() == 0; ++wait)
            forms->WaitFor(std::chrono::milliseconds(50));
        int previous = -1;
        while (forms->Running() && relay.Answers() != previous) {
            previous = relay.Answers();
            forms->WaitFor(std::chrono::milliseconds(500));
        }
        answers = relay.Answers();
        forms->Kill(SIGTERM);
        ASSERT_EQ(forms->Wait(10), std::optional<int>(128 + SIGTERM)) << Log();
    }
    ASSERT_GT(answers, 3);
    // The first answers each (the client attaching, its own signal handling
    // in place), then answers spread over the rest of the login.
    const int runs = 12;
    for (int run = 0; run < runs; ++run) {
        const int after = run < 6 ? run + 1 : 1 + ((run - 5) * answers) / (runs - 5);
        const int signal = run % 2 == 0 ? SIGTERM : SIGINT;
        std::atomic<pid_t> pid{0};
        std::atomic<bool> sent{false};
        std::atomic<int64_t> signalledAt{0};
        const auto now = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
        TRelay relay(FServer.Port(), [&](int Count) {
            if (Count == after && pid.load() > 0 && !sent.exchange(true)) {
                signalledAt = now();
                ::kill(pid.load(), signal);
            }
        });
        Configure("127.0.0.1/" + std::to_string(relay.Port()));
        auto forms = StartForms();
        pid = forms->Pid();
        // A login that ended before the count was reached gets the signal now.
        while (!sent && forms->Running() && relay.Answers() < after)
            forms->WaitFor(std::chrono::milliseconds(5));
        if (!sent.exchange(true)) {
            signalledAt = now();
            forms->Kill(signal);
        }
        while (signalledAt.load() == 0) {
        }
        const std::chrono::steady_clock::time_point signalled{std::chrono::steady_clock::duration(signalledAt.load())};
        int code = -1;
        const auto took = EndAfter(*forms, signalled, code);
        ASSERT_TRUE(took) << "run " << run << " did not end\n" << Log();
        EXPECT_EQ(code, 128 + signal) << "run " << run << " after answer " << after << "\n" << Log();
        EXPECT_LT(took->count(), EndBound) << "run " << run << " after answer " << after;
    }
}

// A server that takes the connection and never answers: the signal ends the
// login's wait at once, not after the connection timeout.
TEST_F(VantrelFormsSignal, ASilentServerDoesNotDelayTheEnd)
{
    int port = 0;
    const int silent = Listen(port);
    Configure("127.0.0.1/" + std::to_string(port));
    for (const int signal : {SIGTERM, SIGINT}) {
        auto forms = StartForms();
        // The login is connecting once the connection is taken.
        pollfd entry{silent, POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 20000), 1) << "no login came";
        const int connection = ::accept4(silent, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(connection, 0);
        const auto signalled = std::chrono::steady_clock::now();
        forms->Kill(signal);
        int code = -1;
        const auto took = EndAfter(*forms, signalled, code);
        ::close(connection);
        ASSERT_TRUE(took) << Log();
        EXPECT_EQ(code, 128 + signal) << Log();
        EXPECT_LT(took->count(), EndBound);
    }
    ::close(silent);
}
