/*
 * Runs a private Firebird server for one test program, on a loopback port in a temporary folder of
 * its own, with a random SYSDBA password. The constructor checks the installed programs and engine
 * files and builds the folder from links and a copy of the engine's files. It then makes the
 * security database with isql-fb and starts the server, trying up to kPortTries ports. The server
 * counts as started once a socket on its port is listening and is held by that very child process.
 * Shared() makes one server the first time a test asks for it. A gtest environment stops the
 * server and removes its folder after all tests.
 */
#include "FbTestServer.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kServerProgram = "/usr/sbin/firebird";
constexpr const char* kIsql = "/usr/bin/isql-fb";
// Bounds of the waits; generous, for a machine that builds while it tests.
constexpr int kToolSeconds = 120;
constexpr int kListenSeconds = 60;
constexpr int kPortTries = 5;

// Every failure is a std::runtime_error with this prefix, so a test report names the server as the
// cause.
[[noreturn]] void Fail(const std::string& What)
{
    throw std::runtime_error("The test Firebird server: " + What);
}

std::string ReadText(const std::string& File)
{
    // Gives the whole file as text, or an empty string when it cannot be opened.
    std::ifstream in(File, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The installed engine's root folder (plugins, intl, firebird.msg).
std::string FindEngineRoot()
{
    glob_t found{};
    std::string root;
    // The folder of the first file the pattern matches; empty when there is none.
    if (glob("/usr/lib/*/firebird/3.0/plugins.conf", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        root = std::filesystem::path(found.gl_pathv[0]).parent_path().string();
    globfree(&found);
    return root;
}

// A password of letters and digits from the system's random source.
std::string RandomPassword()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string password;
    for (int i = 0; i < 20; ++i) {
        unsigned char byte = 0;
        if (!random.read(reinterpret_cast<char*>(&byte), 1))
            Fail("cannot read /dev/urandom");
        // Each byte picks one of the 62 characters by remainder; the minus one leaves the string's
        // terminating zero out of the alphabet.
        password += kAlphabet[byte % (sizeof kAlphabet - 1)];
    }
    return password;
}

// A loopback port that nothing listens on now.
int FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Fail(std::string("no socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 lets the kernel choose a free port, and getsockname reads it back. The
    // socket is closed again, so the port can be taken before the server binds it; the
    // constructor's retries cover that.
    socklen_t length = sizeof address;
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    if (!ok)
        Fail(std::string("no free loopback port: ") + std::strerror(errno));
    return ntohs(address.sin_port);
}

// The inode of the socket listening on 127.0.0.1:Port, 0 when none.
unsigned long ListeningInode(int Port)
{
    char wanted[32];
    // /proc/net/tcp writes the local port as four uppercase hex digits; port 3050 becomes "0BEA".
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", Port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        // The inode is the tenth whitespace-separated field of each row.
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // Only a row whose local address and state both match counts, so a connection on the same
        // port is not taken for the listener.
        if (local == wanted && state == "0A")
            return inode;
    }
    return 0;
}

// The process Pid holds the socket Inode.
bool ProcessHoldsSocket(pid_t Pid, unsigned long Inode)
{
    const std::string folder = "/proc/" + std::to_string(Pid) + "/fd";
    const std::string wanted = "socket:[" + std::to_string(Inode) + "]";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        char target[256];
        // readlink does not end the text with a zero, so only the n bytes it gives are compared.
        ssize_t n = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == wanted) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// The server's environment: only the engine's folders.
std::vector<std::string> ServerEnvironment(const std::string& Folder)
{
    // The whole environment: nothing of the test program's reaches the server or isql-fb.
    return {"FIREBIRD=" + Folder, "FIREBIRD_LOCK=" + Folder + "/lock", "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
}

std::unique_ptr<TFbTestServer>& SharedServer()
{
    // Owns the one server of the program; empty until Shared() first makes it and again after
    // TearDown.
    static std::unique_ptr<TFbTestServer> server;
    return server;
}

// Stops the shared server when the program's tests have run.
class TServerEnvironment : public ::testing::Environment {
public:
    // Runs after all tests, so the server is killed and its folder removed before the program
    // exits.
    void TearDown() override { SharedServer().reset(); }
};

}  // namespace

TFbTestServer& TFbTestServer::Shared()
{
    // A failed start is remembered, and every later call throws the same message at once instead
    // of trying again.
    static std::string failure;
    if (!failure.empty())
        throw std::runtime_error(failure);
    std::unique_ptr<TFbTestServer>& server = SharedServer();
    if (!server) {
        static bool registered = false;
        // The environment is added only once, even if a server is made again after a reset; gtest
        // takes ownership of it.
        if (!registered) {
            ::testing::AddGlobalTestEnvironment(new TServerEnvironment);
            registered = true;
        }
        try {
            server = std::make_unique<TFbTestServer>();
        } catch (const std::exception& e) {
            failure = e.what();
            throw;
        }
    }
    return *server;
}

TFbTestServer::TFbTestServer()
{
    if (access(kServerProgram, X_OK) != 0)
        Fail(std::string(kServerProgram) + " is missing: install the package firebird3.0-server");
    if (access(kIsql, X_OK) != 0)
        Fail(std::string(kIsql) + " is missing: install the package firebird3.0-utils");
    FEngineRoot = FindEngineRoot();
    if (FEngineRoot.empty())
        Fail("the engine's files (firebird3.0-server-core) are not installed");
    const char* tmp = std::getenv("TMPDIR");
    // The folder goes under TMPDIR when that is set and not empty, otherwise under /tmp; mkdtemp
    // replaces the six X with a unique suffix.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kel-fbserver-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail(std::string("cannot make its folder: ") + std::strerror(errno));
    FFolder = pattern;
    try {
        namespace fs = std::filesystem;
        // FIREBIRD_LOCK points at this folder, and the links below reach the engine's files from a
        // root of the server's own.
        fs::create_directory(FFolder + "/lock");
        for (const char* name : {"plugins.conf", "firebird.msg", "plugins", "UDF"})
            if (fs::exists(FEngineRoot + "/" + name))
                fs::create_symlink(FEngineRoot + "/" + name, FFolder + "/" + name);
        // The engine accepts its character-set module only at its real path
        // below the root: a copy, not a link.
        fs::copy(FEngineRoot + "/intl", FFolder + "/intl", fs::copy_options::recursive);
        FPassword = RandomPassword();
        MakeSecurityDatabase();
        std::string why;
        // Each attempt takes a fresh port and rewrites the configuration; the loop ends as soon as
        // Running() reports the server up, and Fail keeps the last reason.
        for (int attempt = 0; attempt < kPortTries && !Running(); ++attempt) {
            FPort = FreeLoopbackPort();
            TryStart(why);
        }
        if (!Running())
            Fail("it did not start: " + why);
    } catch (...) {
        // Any failure removes the half-made folder; errors from the removal are ignored so the
        // original exception passes on.
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
        throw;
    }
}

TFbTestServer::~TFbTestServer()
{
    // Kills and reaps the server before its folder goes.
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
}

std::string TFbTestServer::Host() const
{
    return "127.0.0.1/" + std::to_string(FPort);
}

std::string TFbTestServer::Location(const std::string& File) const
{
    return Host() + ":" + File;
}

std::string TFbTestServer::NewFolder()
{
    // Numbered from 1 by FFolders, so each call gives a new folder: data1, then data2.
    std::string folder = FFolder + "/data" + std::to_string(++FFolders);
    std::filesystem::create_directory(folder);
    return folder;
}

void TFbTestServer::WriteConfiguration() const
{
    // Rewritten in full each time, so it always carries the current port.
    std::ofstream conf(FFolder + "/firebird.conf", std::ios::trunc);
    conf << "# The test server of one test program.\n"
         << "ServerMode = Super\n"
         << "RemoteServicePort = " << FPort << "\n"
         << "RemoteBindAddress = 127.0.0.1\n"
         << "SecurityDatabase = " << FFolder << "/security.fdb\n";
    if (!conf)
        Fail("cannot write firebird.conf in " + FFolder);
}

// isql-fb, as an embedded engine with the server's configuration, makes the
// security database and SYSDBA's account in it.
void TFbTestServer::MakeSecurityDatabase()
{
    WriteConfiguration();
    const std::string script = FFolder + "/security.sql";
    {
        std::ofstream out(script);
        out << "create database '" << FFolder << "/security.fdb' user SYSDBA;\n"
            << "create user SYSDBA password '" << FPassword << "';\n"
            << "commit;\n";
    }
    const std::string log = FFolder + "/isql.log";
    // isql-fb runs with the server's environment and configuration; its output goes to isql.log so
    // a failure can quote it.
    TChildProcess isql(kIsql, {"-q", "-b", "-i", script}, ServerEnvironment(FFolder), log);
    std::optional<int> code = isql.Wait(kToolSeconds);
    // The script holds the password and is deleted whether or not isql-fb succeeded.
    std::filesystem::remove(script);
    // A wait that times out gives no value, which also counts as a failure here.
    if (code != 0)
        Fail("isql-fb could not make the security database: " + ReadText(log));
}

bool TFbTestServer::TryStart(std::string& Why)
{
    WriteConfiguration();
    const std::string log = FFolder + "/server.log";
    // The server's output is appended to server.log, the text a failure reports.
    auto process = std::make_unique<TChildProcess>(kServerProgram, std::vector<std::string>{},
                                                   ServerEnvironment(FFolder), log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kListenSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        unsigned long inode = ListeningInode(FPort);
        // The listener must belong to this child, so a process that already had the port does not
        // count as our server.
        if (inode != 0 && ProcessHoldsSocket(process->Pid(), inode)) {
            // Only a server that is listening is kept; on every other path the handle's destructor
            // kills the child.
            FProcess = std::move(process);
            return true;
        }
        // Ends at once when the server has gone (its port was taken, ...).
        if (process->WaitFor(std::chrono::milliseconds(10)).has_value()) {
            // The server ended on its own, for example because the port was taken between choosing
            // it and binding it; its log says why.
            Why = "port " + std::to_string(FPort) + ": " + ReadText(log);
            return false;
        }
    }
    Why = "it did not listen on port " + std::to_string(FPort) + " within " + std::to_string(kListenSeconds) +
          " s: " + ReadText(log);
    return false;
}

void TFbTestServer::Stop()
{
    if (!FProcess)
        return;
    // SIGKILL does not wait for the server to finish its work; the wait then reaps it.
    FProcess->Kill(SIGKILL);
    FProcess->Wait(kToolSeconds);
    FProcess.reset();
}

void TFbTestServer::Start()
{
    if (Running())
        return;
    std::string why;
    // A restart keeps the earlier port and makes no further attempts, so it fails if something
    // else has taken that port meanwhile.
    if (!TryStart(why))
        Fail("it did not start again: " + why);
}
