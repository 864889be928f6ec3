/*
 * Decides where the settings file and the log are kept, and builds the program's global services.
 * LocateProgramFiles uses the program's own folder when the current user may write there;
 * otherwise it uses per-user folders taken from the XDG variables or from $HOME. The TServices
 * constructor fills the globals in turn, and each later service takes earlier ones: the translator
 * takes the log, the messaging takes both, and the settings need the messaging and the catalogue.
 * A failure part way frees what was built and rethrows. Shutdown frees the services in reverse
 * order.
 */
#include "EdStartup.h"

#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdSettings.h"
#include "Handles.h"
#include "kelHTMLLog.h"
#include "kelLanguages.h"
#include "kelTranslate.h"
#include "kelUserMessaging.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

bool WritableFolder(const std::string& Folder)
{
    // Writability is checked by the operating system for the current user; an empty folder name
    // counts as not writable.
    return !Folder.empty() && access(Folder.c_str(), W_OK) == 0;
}

// $Variable, or $HOME + Fallback; with "/verbatix/" appended and made.
std::string UserFolder(const char* Variable, const char* Fallback, const std::string& ProgramName)
{
    const char* value = std::getenv(Variable);
    std::filesystem::path base;
    // Only an absolute path in the variable is used. An unset, empty or relative value falls back
    // to $HOME plus Fallback, and without $HOME to the system's temporary folder.
    if (value && *value == '/')
        base = value;
    else if (const char* home = std::getenv("HOME"))
        base = std::filesystem::path(home) / Fallback;
    else
        base = std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / ProgramName;
    std::error_code error;
    // A folder that cannot be made raises nothing here; its name is returned all the same.
    std::filesystem::create_directories(folder, error);
    return folder.string() + "/";
}

}  // namespace

TProgramFiles LocateProgramFiles(const std::string& ExeDir, const std::string& ProgramName)
{
    TProgramFiles files;
    files.ExeDir = ExeDir;
    // The separator is added before the check so that the names below join cleanly: "/opt/v" with
    // "verbatix" gives "/opt/v/verbatix.ini".
    if (!files.ExeDir.empty() && files.ExeDir.back() != '/')
        files.ExeDir += '/';
    if (WritableFolder(files.ExeDir)) {
        files.IniFileName = files.ExeDir + ProgramName + ".ini";
        files.LogFileName = files.ExeDir + "log.html";
        return files;
    }
    // Settings and log then go to two different folders, the configuration folder and the data
    // folder.
    files.IniFileName = UserFolder("XDG_CONFIG_HOME", ".config", ProgramName) + ProgramName + ".ini";
    files.LogFileName = UserFolder("XDG_DATA_HOME", ".local/share", ProgramName) + "log.html";
    return files;
}

TServices::TServices(const TStartupOptions& Options)
{
    try {
        // Set first because the translator's database paths below are built from it.
        GExeDir = Options.Files.ExeDir;
        auto* log = rtl::New<TkelHTMLLog>(Options.Files.LogFileName, true, nullptr);
        GLog = log;
        log->SetAppName("Verbatix");
        log->SetAppVersion(Options.Version.FileVersion.value_or(""));
        FTitle = log->AppName() + " " + log->AppVersion();
        // One switch per log item, in the order of the TkelLogItem values; the cast in the loop
        // relies on that order.
        const bool switches[kelLogItemCount] = {true, true, false, true, true, false, true, true};
        for (int i = 0; i < kelLogItemCount; ++i)
            log->SetSwitch(static_cast<TkelLogItem>(i), switches[i]);
        GTranslator = rtl::New<TkelMultiTranslate>(
            GLog,
            std::vector<std::string>{GExeDir + "translations.tdb", GExeDir + "dxquantumgrid.tdb",
                                     GExeDir + "dxbars.tdb"},
            GExeDir + "regions.rdb");
        GUserMessaging = rtl::New<TkelUserMessaging>(Options.Dialogs, GLog, GTranslator);
        GMessages = rtl::New<TMessages>();
        GSettings = rtl::New<TSettings>(Options.Files.IniFileName);
        // The log level and the region come from the settings, so these calls must follow the
        // settings' creation.
        GLog->SetLevel(GSettings->LogLevel);
        GTranslator->LoadRegion(GSettings->Language, GSettings->Country);
        GCountrySet = rtl::New<TCountrySet>();
        GLanguageSet = rtl::New<TLanguageSet>();
    } catch (...) {
        // Frees whatever has been made so far and passes the exception on, so the caller never
        // holds half-built services.
        Shutdown();
        throw;
    }
}

TServices::~TServices()
{
    Shutdown();
}

void TServices::Shutdown() noexcept
{
    try {
        // Reverse of the creation order: the settings are freed, and write their file, while the
        // catalogue and the messaging still exist to report a failed write.
        rtl::FreeAndNil(GLanguageSet);
        rtl::FreeAndNil(GCountrySet);
        rtl::FreeAndNil(GSettings);
        rtl::FreeAndNil(GMessages);
        rtl::FreeAndNil(GUserMessaging);
        rtl::FreeAndNil(GTranslator);
        rtl::FreeAndNil(GLog);
    } catch (...) {
        // Freeing the services raises only on a broken item count; nothing is
        // left to report it to at this point.
    }
}
