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
#include <netinet/tcp.h>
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
// with the running count of the server's answers before it passes an answer
// on. An answer is what the server says after the program last spoke on the
// connection, in one read or several: the count follows the conversation, not
// how the bytes come. Both sides send at once (TCP_NODELAY, as the client and
// the server do): otherwise each small request waits for the acknowledgement
// of the one before, and a login of a thousand answers takes several times as
// long. Runs until it is destroyed.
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

private:
    struct TPair {
        int Client;
        int Server;
        // The program spoke since the server's last answer.
        bool Spoke;
    };

    // Passes what one side has to say on to the other; false when the
    // connection is over.
    bool Pass(TPair& Pair, bool FromServer)
    {
        char buffer[65536];
        const ssize_t got = ::read(FromServer ? Pair.Server : Pair.Client, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        if (FromServer && Pair.Spoke)
            FOnAnswer(++FAnswers);
        Pair.Spoke = !FromServer;
        const int to = FromServer ? Pair.Client : Pair.Server;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t put = ::send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            sent += put;
        }
        return true;
    }

    void Run()
    {
        std::vector<TPair> pairs;
        while (!FStop) {
            std::vector<pollfd> polled{{FListener, POLLIN, 0}};
            for (const TPair& pair : pairs) {
                polled.push_back({pair.Server, POLLIN, 0});
                polled.push_back({pair.Client, POLLIN, 0});
            }
            if (::poll(polled.data(), polled.size(), 20) <= 0)
                continue;
            std::vector<TPair> open;
            for (size_t i = 0; i < pairs.size(); ++i) {
                // The server's side first: what it has to say answers what was
                // passed on before the program's waiting bytes.
                bool passed = true;
                for (const bool fromServer : {true, false})
                    if (passed && (polled[1 + 2 * i + (fromServer ? 0 : 1)].revents & (POLLIN | POLLHUP | POLLERR)))
                        passed = Pass(pairs[i], fromServer);
                if (passed) {
                    open.push_back(pairs[i]);
                } else {
                    ::close(pairs[i].Client);
                    ::close(pairs[i].Server);
                }
            }
            pairs = std::move(open);
            if (polled[0].revents & POLLIN) {
                const int client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? ConnectTo(FTarget) : -1;
                if (server >= 0) {
                    const int on = 1;
                    for (const int fd : {client, server})
                        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    pairs.push_back({client, server, false});
                } else if (client >= 0) {
                    ::close(client);
                }
            }
        }
        for (const TPair& pair : pairs) {
            ::close(pair.Client);
            ::close(pair.Server);
        }
    }

    int FTarget;
    std::function<void(int)> FOnAnswer;
    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    int FAnswers = 0;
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

    // The users form of user 1; Options go before the command (--grab FILE).
    std::unique_ptr<TChildProcess> StartForms(std::vector<std::string> Options = {}) const
    {
        for (const char* word : {"demo.fdb", "form", "TFrmUsers", "1"})
            Options.emplace_back(word);
        return std::make_unique<TChildProcess>(
            VANTREL_FORMS, Options,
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
// SIGINT by turns: each run ends by itself with 143 or 130. The relay answers
// at once, so no run waits on the server; a program that went on to its form
// would wait for the clerk and never end. (That the end does not wait for a
// server that stays silent is the next test.)
TEST_F(VantrelFormsSignal, ASignalDuringTheLoginEndsTheProgramAtOnce)
{
    Configure(FServer.Host());
    CreateDemo();
    // How many answers the login takes until the form is up. With --grab the
    // program draws the form into a picture and ends; the answers given before
    // the picture exists are the login's. The program waits for each answer
    // it is given, so the picture never appears while an answer is counted.
    const std::string picture = FFolder + "/form.png";
    std::atomic<int> beforeThePicture{0};
    {
        TRelay relay(FServer.Port(), [&](int Count) {
            if (!std::filesystem::exists(picture))
                beforeThePicture = Count;
        });
        Configure("127.0.0.1/" + std::to_string(relay.Port()));
        auto forms = StartForms({"--grab", picture});
        ASSERT_EQ(forms->Wait(120), std::optional<int>(0)) << Log();
        ASSERT_TRUE(std::filesystem::exists(picture)) << Log();
    }
    // The first answers each (the client attaching, its own signal handling
    // in place), then answers spread over the rest of the login.
    const int answers = beforeThePicture;
    const int early = 6;
    const int runs = 12;
    ASSERT_GT(answers, early) << Log();
    for (int run = 0; run < runs; ++run) {
        const int after = run < early ? run + 1 : 1 + ((run - early + 1) * answers) / (runs - early + 1);
        const int signal = run % 2 == 0 ? SIGTERM : SIGINT;
        std::atomic<pid_t> pid{0};
        std::atomic<bool> sent{false};
        TRelay relay(FServer.Port(), [&](int Count) {
            if (Count != after)
                return;
            // The program's id is known once it has started, before it can
            // have been answered.
            pid.wait(0);
            sent = true;
            ::kill(pid.load(), signal);
        });
        Configure("127.0.0.1/" + std::to_string(relay.Port()));
        auto forms = StartForms();
        pid = forms->Pid();
        pid.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!sent && forms->Running() && std::chrono::steady_clock::now() < deadline)
            forms->WaitFor(std::chrono::milliseconds(10));
        ASSERT_TRUE(sent) << "run " << run << ": the login ended or stood still before answer " << after << " of "
                          << answers << "\n"
                          << Log();
        const std::optional<int> code = forms->Wait(60);
        ASSERT_TRUE(code) << "run " << run << " after answer " << after << " did not end\n" << Log();
        EXPECT_EQ(*code, 128 + signal) << "run " << run << " after answer " << after << "\n" << Log();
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
