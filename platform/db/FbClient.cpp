#include "FbClient.h"

#include "ClassBuilder.h"
#include "FbApi.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

RTL_IMPLEMENT_CLASS(EFbError, EDatabaseError)

bool EFbError::DuplicateKey() const
{
    return FErrorCode == fbUniqueKeyViolation || FErrorCode == fbDuplicateIndexKey;
}

namespace {

std::string gConfigFolder;
std::string gLockFolder;

[[noreturn]] void FolderError(const std::string& folder, const std::string& what)
{
    throw EDatabaseError("Cannot prepare the Firebird folder " + folder + ": " + what);
}

// Makes a folder that only this user can use, or checks that an existing one is
// a real folder (no symbolic link) of this user.
void PrivateFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        FolderError(folder, std::strerror(errno));
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0)
        FolderError(folder, std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        FolderError(folder, "it is not a folder");
    if (st.st_uid != geteuid())
        FolderError(folder, "it belongs to another user");
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        FolderError(folder, std::strerror(errno));
}

// The installed engine's root folder (firebird.msg, plugins, intl, ...), found
// beside the client library: <libdir>/firebird/3.0.
std::string EngineRoot()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&isc_attach_database), &info) && info.dli_fname) {
        std::string lib = info.dli_fname;
        std::string dir = lib.substr(0, lib.rfind('/'));
        for (const char* candidate : {"/firebird/3.0", "/../firebird/3.0"}) {
            std::string root = dir + candidate;
            if (access((root + "/plugins.conf").c_str(), R_OK) != 0)
                continue;
            char real[PATH_MAX];
            return realpath(root.c_str(), real) ? std::string(real) : root;
        }
    }
    return "";
}

std::string ReadWholeFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteIfDifferent(const std::string& file, const std::string& text)
{
    if (access(file.c_str(), F_OK) == 0 && ReadWholeFile(file) == text)
        return;
    // Through a temporary file, so that a process starting at the same time never
    // reads half a file.
    std::string temp = file + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        FolderError(file, std::strerror(errno));
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        FolderError(file, std::strerror(errno));
    }
}

// The character-set module (intl/libfbintl.so): the engine's own fbintl.conf names
// it as "$(root)/intl/fbintl", below this configuration folder, and accepts it
// only where its real path is that name: a link to the installed module is
// refused ("CHARACTER SET WIN1252 is not installed"). So the folder holds a copy.
void PrepareIntlFolder(const std::string& source, const std::string& target)
{
    struct stat st {};
    if (lstat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        unlink(target.c_str());  // a link that an earlier version made
    PrivateFolder(target);
    DIR* dir = opendir(source.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        std::string from = source + "/" + name;
        if (name == "." || name == ".." || stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        try {
            WriteIfDifferent(target + "/" + name, ReadWholeFile(from));
        } catch (...) {
            closedir(dir);
            throw;
        }
    }
    closedir(dir);
}

void PrepareConfigFolder(const std::string& folder)
{
    PrivateFolder(folder);
    WriteIfDifferent(folder + "/firebird.conf",
                     "# Written by the data layer: the embedded engine lets several processes\n"
                     "# open one database file.\n"
                     "ServerMode = SuperClassic\n");
    std::string root = EngineRoot();
    if (root.empty())
        return;  // the engine still runs; it only misses its message texts and character sets
    PrepareIntlFolder(root + "/intl", folder + "/intl");
    for (const char* name : {"plugins.conf", "firebird.msg", "plugins", "UDF"}) {
        std::string target = root + "/" + name;
        std::string link = folder + "/" + name;
        if (access(target.c_str(), F_OK) != 0)
            continue;
        char existing[4096];
        ssize_t n = readlink(link.c_str(), existing, sizeof existing - 1);
        if (n >= 0 && std::string(existing, static_cast<size_t>(n)) == target)
            continue;
        unlink(link.c_str());
        if (symlink(target.c_str(), link.c_str()) != 0 && errno != EEXIST)
            FolderError(link, std::strerror(errno));
    }
}

std::string PrivateBase()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && access(runtime, W_OK) == 0)
        return std::string(runtime) + "/kel-firebird";
    return "/tmp/kel-firebird-" + std::to_string(geteuid());
}

// The lock folder must be usable by this process: the engine keeps the lock
// tables of every database it opens there. A missing folder is made by the
// engine itself.
void CheckSharedLockFolder(const std::string& folder)
{
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        FolderError(folder, std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode))
        FolderError(folder, "it is not a folder");
    if (access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
        throw EDatabaseError("The Firebird lock folder " + folder +
                             " cannot be used by this user: every process that opens a database file "
                             "must share that folder, so no database is opened. Give this user access "
                             "to the folder (for example through the group that owns it).");
}

}  // namespace

void PrepareFirebirdEnvironment()
{
    static bool prepared = false;
    if (prepared)
        return;
    CheckSharedLockFolder(kSharedLockFolder);
    const char* config = std::getenv("FIREBIRD");
    if (config && *config) {
        gConfigFolder = config;
    } else {
        std::string base = PrivateBase();
        PrivateFolder(base);
        gConfigFolder = base + "/conf";
        PrepareConfigFolder(gConfigFolder);
        setenv("FIREBIRD", gConfigFolder.c_str(), 1);
    }
    // Whatever the environment says: a process with another lock folder would
    // write the same file without knowing of this one.
    gLockFolder = kSharedLockFolder;
    setenv("FIREBIRD_LOCK", gLockFolder.c_str(), 1);
    prepared = true;
}

std::string FirebirdConfigFolder()
{
    return gConfigFolder;
}

std::string FirebirdLockFolder()
{
    return gLockFolder;
}

bool IsRemoteLocation(const std::string& Location)
{
    for (const char* prefix : {"inet://", "inet4://", "inet6://", "wnet://", "xnet://"})
        if (Location.starts_with(prefix))
            return true;
    if (Location.starts_with("\\\\"))
        return true;
    size_t colon = Location.find(':');
    // "C:\..." is a drive letter, not a host.
    return colon != std::string::npos && colon > 1;
}

std::string GetFbServerVersion(const std::string& Server, const std::string& User, const std::string& Password)
{
    PrepareFirebirdEnvironment();
    std::string service = Server.empty() ? "service_mgr" : Server + ":service_mgr";
    std::string spb;
    spb += static_cast<char>(isc_spb_version);
    spb += static_cast<char>(isc_spb_current_version);
    auto add = [&spb](char item, const std::string& value) {
        spb += item;
        spb += static_cast<char>(value.size());
        spb += value;
    };
    add(isc_spb_user_name, Server.empty() ? std::string("SYSDBA") : User.substr(0, 255));
    if (!Server.empty() && !Password.empty())
        add(isc_spb_password, Password.substr(0, 255));

    fb::Status st;
    isc_svc_handle svc = 0;
    fb::Check(isc_service_attach(&st, 0, service.c_str(), &svc, static_cast<unsigned short>(spb.size()), spb.data()),
              st.v);
    char request = isc_info_svc_server_version;
    char result[512] = {};
    ISC_STATUS rc = isc_service_query(&st, &svc, nullptr, 0, nullptr, 1, &request, sizeof result, result);
    fb::Status detach;
    if (rc != 0) {
        std::string text = fb::StatusText(st.v);
        int64_t code = st.v[1];
        int32_t sqlcode = static_cast<int32_t>(isc_sqlcode(st.v));
        isc_service_detach(&detach, &svc);
        throw EFbError(text, code, sqlcode);
    }
    isc_service_detach(&detach, &svc);
    if (result[0] != isc_info_svc_server_version)
        return "";
    auto length = static_cast<size_t>(isc_vax_integer(result + 1, 2));
    return std::string(result + 3, std::min(length, sizeof result - 3));
}

}  // namespace db
