// vantrel-host: a small host program for libvantrel.so. It loads the library
// with dlopen and calls its exports from the command line:
//
//   vantrel-host [--library FILE] create DATABASE SCRIPT...   new dialect 1 database, scripts run on it
//   vantrel-host [--library FILE] login DATABASE              log in (and out again); prints the outcome
//   vantrel-host [--library FILE] script DATABASE SCRIPT...   run scripts on DATABASE through the library
//   vantrel-host [--library FILE] update DATABASE NAME        run "upd" NAME ".sql" of the data folder's scripts
//   vantrel-host [--library FILE] export-pdf DESCRIPTION JSON OUT.pdf
//                                      the catalogue report DESCRIPTION with the parameters JSON as a PDF file
//
// Several commands run one after the other in the same process when the word
// "then" separates them (login demo.fdb then export-pdf ... then login ...);
// the first that fails ends the run.
//
// The library's requests (start another program, end this one) come through
// vantrel_host_request, which this program exports. An end request is
// honoured when the export that asked returns; the exit code is that of the
// command (1 for a failed login).
#include "vantrel.h"

#include <ibase.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool TerminateRequested = false;

// The arguments of a parameter text: words, or texts between double quotes.
std::vector<std::string> SplitParameters(const char* Text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char* p = Text ? Text : ""; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (*p == ' ' && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

int StartProgram(const char* Program, const char* Parameters)
{
    if (!Program)
        return 2;
    std::vector<std::string> words = SplitParameters(Parameters);
    std::vector<char*> argv{const_cast<char*>(Program)};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, Program, nullptr, nullptr, argv.data(), environ);
    if (error == ENOENT)
        return 2;
    if (error == ENOEXEC || error == EACCES)
        return 11;
    return error == 0 ? 0 : 1;
}

struct Library {
    void* Handle = nullptr;

    explicit Library(const std::string& File)
    {
        Handle = dlopen(File.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!Handle)
            throw std::runtime_error(std::string("Cannot load the payroll library: ") + dlerror());
    }
    ~Library() { dlclose(Handle); }

    template <typename F>
    F Function(const char* Name) const
    {
        auto function = reinterpret_cast<F>(dlsym(Handle, Name));
        if (!function)
            throw std::runtime_error(std::string("The payroll library has no export ") + Name);
        return function;
    }
};

std::string FirebirdError(const ISC_STATUS* Status)
{
    std::string text;
    char line[512];
    const ISC_STATUS* vector = Status;
    while (fb_interpret(line, sizeof line, &vector))
        text += (text.empty() ? "" : "; ") + std::string(line);
    return text;
}

std::string Quoted(const std::string& Text)
{
    std::string out = "'";
    for (char c : Text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The host's own attachment to Database (created first with Create).
isc_db_handle Attach(const std::string& Database, bool Create)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    if (Create) {
        isc_tr_handle transaction = 0;
        const std::string sql = "CREATE DATABASE " + Quoted(Database) + " PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE";
        if (isc_dsql_execute_immediate(status, &handle, &transaction, 0, sql.c_str(), 1, nullptr))
            throw std::runtime_error("Cannot create " + Database + ": " + FirebirdError(status));
        return handle;
    }
    // The account is Firebird's own variable ISC_USER (its password the
    // client takes from ISC_PASSWORD), as for CREATE DATABASE; without it the
    // server's administrator, which the embedded engine takes as it is.
    std::string dpb(1, char(isc_dpb_version1));
    const char* fromEnvironment = std::getenv("ISC_USER");
    const std::string user = fromEnvironment && *fromEnvironment ? fromEnvironment : "SYSDBA";
    if (user.size() > 255)
        throw std::runtime_error("Cannot open " + Database + ": the user name in ISC_USER is too long");
    dpb += char(isc_dpb_user_name);
    dpb += char(user.size());
    dpb += user;
    if (isc_attach_database(status, 0, Database.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data()))
        throw std::runtime_error("Cannot open " + Database + ": " + FirebirdError(status));
    return handle;
}

void Detach(isc_db_handle& Handle)
{
    ISC_STATUS_ARRAY status{};
    isc_detach_database(status, &Handle);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: vantrel-host [--library FILE] create DATABASE SCRIPT...\n"
                 "       vantrel-host [--library FILE] login DATABASE\n"
                 "       vantrel-host [--library FILE] script DATABASE SCRIPT...\n"
                 "       vantrel-host [--library FILE] update DATABASE NAME\n"
                 "       vantrel-host [--library FILE] export-pdf DESCRIPTION JSON OUT.pdf\n"
                 "       several commands in one process: COMMAND ARGUMENTS... then COMMAND ARGUMENTS...\n");
    return 2;
}

// Writes the report Description as a PDF file. The library logs in to the
// database of its own configuration ([Report] ExportDatabase).
int ExportPdf(const Library& library, const std::string& Description, const std::string& Parameters,
              const std::string& File)
{
    VantrelStream* stream = library.Function<VantrelStream* (*)(const char*, const char*)>("Exportpdf")(
        Description.c_str(), Parameters.c_str());
    if (!stream) {
        std::fprintf(stderr, "vantrel-host: no PDF document for the report \"%s\"\n", Description.c_str());
        return 1;
    }
    FILE* out = std::fopen(File.c_str(), "wb");
    const bool written = out && std::fwrite(stream->Data, 1, stream->Size, out) == stream->Size;
    const bool closed = out && std::fclose(out) == 0;
    std::free(stream);
    if (!written || !closed) {
        std::fprintf(stderr, "vantrel-host: cannot write %s\n", File.c_str());
        return 1;
    }
    return 0;
}

int Run(const Library& library, const std::string& command, const std::vector<std::string>& arguments)
{
    if (command == "export-pdf" && arguments.size() == 3)
        return ExportPdf(library, arguments[0], arguments[1], arguments[2]);
    if (command == "login" && arguments.size() == 1) {
        char* message = nullptr;
        // The library takes its account from its configuration, not from here.
        library.Function<void (*)(const char*, const char*, const char*, char**)>("inloggen")(
            "", "", arguments[0].c_str(), &message);
        const std::string text = message ? message : "";
        std::free(message);
        std::printf("%s\n", text.c_str());
        library.Function<void (*)()>("uitloggen")();
        return text == "Connection succesful" ? 0 : 1;
    }
    if ((command == "create" || command == "script" || command == "update") && arguments.size() >= 2) {
        isc_db_handle handle = Attach(arguments[0], command == "create");
        try {
            library.Function<void (*)(unsigned int)>("LoadAdmindllD2")(handle);
            if (command == "update") {
                library.Function<void (*)(const char*)>("ExecUpdateSQLScript")(arguments[1].c_str());
            } else {
                auto run = library.Function<void (*)(const char*)>("ExecSQLScript");
                for (size_t i = 1; i < arguments.size(); ++i)
                    run(arguments[i].c_str());
            }
        } catch (...) {
            Detach(handle);
            throw;
        }
        library.Function<void (*)()>("uitloggen")();
        Detach(handle);
        return 0;
    }
    return Usage();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int vantrel_host_request(int Kind, const char* Program,
                                                                          const char* Parameters)
{
    if (Kind == VANTREL_START_PROGRAM)
        return StartProgram(Program, Parameters);
    if (Kind == VANTREL_TERMINATE) {
        TerminateRequested = true;
        return 0;
    }
    return 1;
}

int main(int argc, char** argv)
{
    std::string libraryFile = VANTREL_DEFAULT_LIBRARY;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--library") == 0) {
        libraryFile = argv[2];
        first = 3;
    }
    // The commands, split at "then".
    std::vector<std::vector<std::string>> commands(1);
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "then") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    for (const std::vector<std::string>& words : commands)
        if (words.size() < 2)
            return Usage();
    int result = 0;
    try {
        Library library(libraryFile);
        for (const std::vector<std::string>& words : commands) {
            result = Run(library, words[0], std::vector<std::string>(words.begin() + 1, words.end()));
            if (result != 0 || TerminateRequested)
                break;
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "vantrel-host: %s\n", E.what());
        result = 1;
    }
    // Let the database engine stop its threads before the process ends.
    fb_shutdown(0, fb_shutrsn_app_stopped);
    // An end the library asked for ends the run after the call that asked;
    // the exit code stays that call's: a failed login is not a success.
    if (TerminateRequested)
        std::fprintf(stderr, "vantrel-host: the payroll library asked to end the program\n");
    return result;
}
