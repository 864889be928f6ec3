// A Firebird server for the tests of one test program.
//
// TFbTestServer::Shared() starts Debian's Firebird 3 server (/usr/sbin/firebird
// of the package firebird3.0-server) as an ordinary child process of the test
// program, the first time a test asks for it; the program's tests share it and
// it is stopped when they end (a global test environment), its folder removed.
// It never touches the system's Firebird service: it has a private folder of
// its own with
//   - firebird.conf: ServerMode Super, a free loopback port (RemoteServicePort)
//     bound to 127.0.0.1 only (RemoteBindAddress), its own security database;
//   - security.fdb, made for the run by isql-fb, holding SYSDBA with a password
//     made for the run;
//   - its own lock folder (FIREBIRD_LOCK).
// The server runs as the test program's user and dies with the program
// (PR_SET_PDEATHSIG), so a crashed test leaves no server behind.
//
// A database the server holds is reached as Location(File), "127.0.0.1/<port>:<file>".
// Only through the server: the server's lock folder is not the embedded
// engine's, so an embedded attachment beside the server would write the file
// without knowing of it (ServerMode Super makes the engine refuse it).
#pragma once

#include <memory>
#include <string>

class TChildProcess;

class TFbTestServer {
public:
    // The server of this test program, started by the first call. Raises
    // std::runtime_error when it cannot be started (what went wrong and the
    // server's own output in the text).
    static TFbTestServer& Shared();

    TFbTestServer();
    ~TFbTestServer();
    TFbTestServer(const TFbTestServer&) = delete;
    TFbTestServer& operator=(const TFbTestServer&) = delete;

    int Port() const { return FPort; }
    // "127.0.0.1/<port>": the server part of a location.
    std::string Host() const;
    // "127.0.0.1/<port>:<File>".
    std::string Location(const std::string& File) const;
    const std::string& User() const { return FUser; }
    const std::string& Password() const { return FPassword; }
    // A new empty folder for database files, below the server's folder.
    std::string NewFolder();

    bool Running() const { return FProcess != nullptr; }
    // Ends the server at once, as when its machine goes away (SIGKILL).
    void Stop();
    // Starts it again on the same port, with the same databases and account.
    void Start();

private:
    void MakeSecurityDatabase();
    void WriteConfiguration() const;
    // One try on FPort: true when the server listens there.
    bool TryStart(std::string& Why);

    std::string FFolder;
    std::string FEngineRoot;
    std::string FUser = "SYSDBA";
    std::string FPassword;
    int FPort = 0;
    std::unique_ptr<TChildProcess> FProcess;
    int FFolders = 0;
};
