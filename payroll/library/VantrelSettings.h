// The payroll library's local configuration: where the payroll database lives
// and how the library logs in to it.
//
// ReadVantrelSettings reads the configuration file (VantrelConfigurationFile)
// into the settings below; the library reads it when it loads and again at every
// login. The file is an ini file:
//
//   [KorVane]
//   NetOfLocal=NETWORK        network mode when "NETWORK" (any case), else local
//   Servernaam=dbhost         the database server (network mode)
//   TypeServer=Linux          the server's kind ("Linux" joins paths with "/")
//   Localhost=/srv/korvane    the database folder as the server sees it
//   Netbestanden=/srv/data    the data folder in network mode; the user's own
//                             data folder in local mode
//   Bestanden=/var/lib/kv     the data folder in local mode
//   logon=1                   present: the account comes from the logon file
//   DebugLevel=0
//   Taal=0                    the language setting
//   [Database]
//   User=SYSDBA               the account used without a logon file
//   Password=...              (keep the file readable by its owner only)
//
// A missing file leaves every setting at its default.
#pragma once

#include <cstdint>
#include <string>

struct TVantrelSettings {
    bool NetworkMode = false;
    std::string ServerName;
    std::string ServerType;
    std::string ServerDataPath;
    std::string DataFolder;
    std::string UserDataFolder;
    bool UseLogonFile = false;
    int32_t DebugLevel = 0;
    std::string Language = "0";
};

TVantrelSettings& VantrelSettings();

// $VANTREL_CONFIG when set, else $XDG_CONFIG_HOME/korvane/korvane.ini, else
// $HOME/.config/korvane/korvane.ini.
std::string VantrelConfigurationFile();

// Reads the configuration file into VantrelSettings and the database account
// (DatabaseCredentials; the defaults stay for what the file does not set). A
// file that exists but cannot be read raises rtl::Exception.
void ReadVantrelSettings();
