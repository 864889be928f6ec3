/*
 * Reads the ini configuration into a process-wide TVantrelSettings and into the database account.
 * The file's path comes from environment variables. Each read starts from default settings and
 * credentials and replaces both stores whole, so a key removed from the file falls back to its
 * default at the next read.
 */
#include "VantrelSettings.h"

#include "AlgDatabase.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "SysUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

TVantrelSettings& VantrelSettings()
{
    // A function-local static that ReadVantrelSettings overwrites by assignment.
    static TVantrelSettings settings;
    return settings;
}

std::string VantrelConfigurationFile()
{
    // An empty variable counts as unset; XDG_CONFIG_HOME='/cfg' gives '/cfg/korvane/korvane.ini'.
    if (const char* file = std::getenv("VANTREL_CONFIG"); file && *file)
        return file;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/korvane/korvane.ini";
    const char* home = std::getenv("HOME");
    // Without HOME the path starts at the root: '/.config/korvane/korvane.ini'.
    return std::string(home ? home : "") + "/.config/korvane/korvane.ini";
}

void ReadVantrelSettings()
{
    TVantrelSettings settings;
    TDatabaseCredentials credentials;
    const std::string file = VantrelConfigurationFile();
    std::error_code error;
    // A missing file, or an error while probing for it, is no error: the defaults are stored.
    if (std::filesystem::exists(file, error)) {
        // The test open turns an unreadable file into an exception instead of an empty ini.
        if (!std::ifstream(file))
            throw rtl::Exception("The configuration file " + file + " cannot be read");
        rtl::TMemIniFile ini(file);
        const std::string section = "KorVane";
        settings.NetworkMode = rtl::UpperCase(ini.ReadString(section, "NetOfLocal", "")) == "NETWORK";
        settings.ServerName = ini.ReadString(section, "Servernaam", "");
        settings.ServerType = ini.ReadString(section, "TypeServer", "");
        settings.ServerDataPath = ini.ReadString(section, "Localhost", "");
        const std::string netFolder = ini.ReadString(section, "Netbestanden", "");
        const std::string localFolder = ini.ReadString(section, "Bestanden", "");
        // Netbestanden is the shared folder in network mode but the user's own folder in local
        // mode; in local mode an empty Netbestanden makes UserDataFolder fall back to Bestanden.
        settings.DataFolder = settings.NetworkMode ? netFolder : localFolder;
        settings.UserDataFolder = !settings.NetworkMode && !netFolder.empty() ? netFolder : settings.DataFolder;
        // Only the key's presence counts: logon=0 still turns on the logon file.
        settings.UseLogonFile = ini.ValueExists(section, "logon");
        settings.DebugLevel = ini.ReadInteger(section, "DebugLevel", 0);
        settings.Language = ini.ReadString(section, "Taal", "0");
        credentials.User = ini.ReadString("Database", "User", credentials.User);
        credentials.Password = ini.ReadString("Database", "Password", credentials.Password);
    }
    // Both stores are replaced only after the read succeeds, so a thrown read keeps the previous
    // settings.
    VantrelSettings() = settings;
    SetDatabaseCredentials(credentials);
}
