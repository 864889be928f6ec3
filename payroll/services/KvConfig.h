// The local configuration of the payroll library: where the shared data folder
// and the database live, which kind of server holds them, whether credentials
// come from a logon file, the interface language and a few switches. Read from
// the key "KorVane" and from the two-line text file "dremsal.ini" in the data
// folder, into process-wide values.
//
// The key comes from the library's configuration file when it exists
// (ConfigurationFile: $VANTREL_CONFIG, else korvane/korvane.ini in the XDG
// configuration folder). It is the user's own file, so its section [KorVane]
// answers for the machine's and the user's values alike:
//
//   [KorVane]
//   NetOfLocal=LOCAL          "NETWORK" or "LOCAL" (any case)
//   Bestanden=/var/lib/kv     the data folder in local mode (holds dremsal.ini)
//   Netbestanden=/srv/data    the data folder in network mode; in local mode
//                             the user's own data folder
//   Servernaam=dbhost         network mode: the database server,
//   TypeServer=Linux          its kind ("Linux" joins paths with "/"),
//   Localhost=/srv/korvane    the database folder as the server sees it
//   logon=1                   present: the account comes from kvlogon.ini
//   DebugLevel=0
//   language=0                the language setting
//   [Database]
//   User=SYSDBA               the account used without a logon file; keep
//   Password=...              the file readable by its owner only
//   [Report]                  (ReportSettings)
//   LogFile=/var/log/kv/reportlog.txt   relative: in the data folder; "~/": home
//   ExportDatabase=ned/morvel/morvel2013.idb
//
// Without the file the key is read from the registry store ("Software\KorVane"
// under the machine root, per-user values under the current-user root; the
// account in its subkey "Database").
//
// A configuration error that makes the library unusable shows its message,
// tells the host through the termination callback and raises
// EConfigurationError to the caller: the library never ends its host.
#pragma once

#include "AlgCol.h"
#include "Exceptions.h"
#include "Registry.h"

#include <functional>
#include <string>

RTL_DECLARE_EXCEPTION(EConfigurationError, rtl::Exception)
// A configuration failure already shown to the user and told to the host.
RTL_DECLARE_EXCEPTION(EReported, EConfigurationError)

// Who asks the host to end: the host registers it; without one the request is
// only raised as EConfigurationError.
using THostTerminationHandler = std::function<void(const std::string& Reason)>;
THostTerminationHandler SetHostTerminationHandler(THostTerminationHandler Handler);
// Tells the host, then raises EConfigurationError(Reason).
[[noreturn]] void RequestHostTermination(const std::string& Reason);

struct TLocale {
    std::string Language;
    std::string Country;
    bool operator==(const TLocale&) const = default;
};

struct TLocalConfiguration {
    bool HasNetFramework3 = false;
    bool HasNetFramework4 = false;
    std::string LanguageSetting = "0";
    TLocale PrimaryLocale{"nl", "NL"};
    TLocale FallbackLocale{"en", "US"};
    bool UseLogonFile = false;
    std::string SchemaCache;
    bool IsServiceDesk = false;
    int32_t DebugLevel = 0;
    std::string LogLevel;
    bool LogHours = false;
    bool KeepBase = false;
    std::string ServerKind = "Interbase";
    std::string LogonTest = "N";
    bool NetworkMode = false;
    std::string TypeServer;        // called ServerType by the login code
    std::string ServerName;
    std::string VolumeName;
    std::string VolumeInterBase;
    std::string Mapping;
    std::string LocalHost;         // the database folder as the server sees it (ServerDataPath)
    std::string InterBasePath;
    std::string DataFolder;
    bool DataFolderFound = false;
    std::string UserDataFolder;
    bool UserFolderOverride = false;
    std::string MsSqlDatabaseName;
    std::string DatabaseLocation;
    char PathSeparator = '\\';
    int32_t IniValue1 = 0;
    int32_t DivisionKind = 0;
};

// The process-wide values.
TLocalConfiguration& LocalConfig();

// ---- the registry snapshot

class RegistryCol;

enum class TRegValueKind { rvString, rvExpandString, rvBinary, rvInteger, rvKey };

// One value or subkey of a key; its name is the collection key.
class RegValue : public StrObject {
    RTL_DECLARE_CLASS(RegValue)
public:
    RegValue() = default;
    RegValue(const std::string& Name, TRegValueKind Kind);
    ~RegValue() override;

    const std::string& Name() const { return Text(); }
    TRegValueKind Kind = TRegValueKind::rvString;
    std::string StringValue;   // strings; binary data as bytes
    int32_t IntegerValue = 0;
    RegistryCol* SubKey = nullptr;  // owned, for rvKey
};

// The entries of one key by name (ordinal, case-sensitive, no duplicates).
class RegistryCol : public StrCol {
    RTL_DECLARE_CLASS(RegistryCol)
public:
    RegistryCol() : StrCol(false) {}
    RegValue* Find(const std::string& Name) const;
    // The text of a string value; false when absent or not a text.
    bool ReadText(const std::string& Name, std::string& Value) const;
};

// A snapshot of Parent\Name under the root, or nil when either key cannot be opened.
RegValue* ReadMachineKey(const std::string& Parent, const std::string& Name);
RegValue* ReadUserKey(const std::string& Parent, const std::string& Name);
// Adds the values of Registry's open key and, recursively, its subkeys.
void ReadKeyValues(RegistryCol* Collection, rtl::TRegistry* Registry);

bool FileInFolder(const std::string& Folder, const std::string& FileName);
// Reads "dremsal.ini" of Folder: IniValue1 and DivisionKind (both copies).
void ReadIniFile(const std::string& Folder);
void SetLocales();
void InitNetwork();
void InitLocal();

// The administration year of the database logged in to; 2001 until the
// version check reads it.
extern int32_t AdminYear;

// $VANTREL_CONFIG when set, else $XDG_CONFIG_HOME/korvane/korvane.ini, else
// $HOME/.config/korvane/korvane.ini.
std::string ConfigurationFile();
// Where the configuration file was looked for, for a message that names it:
// the file, and whether it came from $VANTREL_CONFIG or is the default.
std::string ConfigurationFileOrigin();
// What keeps the configuration file from being read: "" when it is there and
// readable, else a sentence that names it (ConfigurationFileOrigin) and says
// that it is missing or cannot be read.
std::string ConfigurationFileProblem();
// A snapshot of the key "KorVane" read from the configuration file File: the
// values of its section [KorVane] as texts, the section [Database] as the
// subkey "Database". Nil when the file does not exist or cannot be read.
RegValue* ReadConfigurationFileKey(const std::string& File);
// The machine's snapshot of the key "KorVane": from the configuration file
// when it exists, else from the registry store; nil when neither has it.
RegValue* ReadKorVaneMachineKey();
// True when the configuration file or the machine's registry key is there.
bool ConfigurationExists();

// Where reports log and which database the PDF export logs in to: the
// section [Report] of the configuration file. One setting for every road that
// writes to the report log (the PDF export, a report run from the overview,
// the import of a report definition file, an update step at login).
struct TReportSettings {
    // The report log: LogFile, a relative path in the data folder (Bestanden,
    // in network mode Netbestanden), "~/" in the home folder. Default, also
    // for an empty value or a relative one without a data folder:
    // reportlog.txt in the user's data folder (UserDataHome).
    std::string LogFileName;
    // The database the PDF export logs in to, relative to the data folder.
    std::string ExportDatabase = "ned/morvel/morvel2013.idb";
};
TReportSettings& ReportSettings();
// The user's data folder of the payroll library: $XDG_DATA_HOME/korvane, else
// ~/.local/share/korvane.
std::string UserDataHome();
// Reads ReportSettings from the configuration file; what the file does not
// set (or a missing file) keeps its default.
void ReadReportSettings();

// Fills every configuration value, the report settings (ReadReportSettings)
// and the database account (SetDatabaseCredentials; User and Password of the
// key's subkey "Database", the defaults for what it does not set).
void ReadRegistrySettings();
// Frees the snapshots that stay between reads.
void FreeConfigurationSnapshots();
