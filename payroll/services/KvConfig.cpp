/*
 * Builds the process-wide local configuration from the KorVane key, taken either from the user's
 * configuration file or from the registry store, together with the dremsal.ini file of the data
 * folder. ReadRegistrySettings drives the whole read. It reads the report settings and takes
 * snapshots of the machine key, the user key and two .NET framework keys; each snapshot is a
 * RegValue tree with a RegistryCol per key. It then sets the database account, reads each value
 * from the machine snapshot, and branches into InitLocal or InitNetwork, which find dremsal.ini
 * and read it through ReadIniFile. The lookup helpers read the machine snapshot, so they work only
 * while it is held. A fatal error shows a message and goes through RequestHostTermination, which
 * ends by throwing EReported; handlers pass EReported on unchanged and turn any other
 * std::exception into a Fatal message.
 */
#include "KvConfig.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "Handles.h"
#include "IniFiles.h"
#include "MessageSeam.h"
#include "StringList.h"
#include "SysUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

RTL_IMPLEMENT_CLASS(EConfigurationError, rtl::Exception)
RTL_IMPLEMENT_CLASS(EReported, EConfigurationError)
RTL_IMPLEMENT_CLASS(RegValue, StrObject)
RTL_IMPLEMENT_CLASS(RegistryCol, StrCol)

int32_t AdminYear = 2001;

namespace {

const std::string KorVaneParent = "\\Software";
// Both the registry key name under KorVaneParent and the ini section that is read in its place
// from the configuration file.
const std::string KorVaneKey = "KorVane";
const std::string IniFileName = "dremsal.ini";

// Owned snapshots kept between calls, each changed only through Replace, which frees the tree it
// held. Machine is emptied on every way out of ReadRegistrySettings once it has been read; User,
// Net3 and Net4 stay until FreeConfigurationSnapshots or the next read.
struct TSnapshots {
    RegValue* Machine = nullptr;
    RegValue* User = nullptr;
    RegValue* Net3 = nullptr;
    RegValue* Net4 = nullptr;
};

// A function-local static, built on first use, so it exists whenever a caller first reaches it.
TSnapshots& Snapshots()
{
    static TSnapshots snapshots;
    return snapshots;
}

THostTerminationHandler& TerminationHandler()
{
    static THostTerminationHandler handler;
    return handler;
}


// Never returns: RequestHostTermination ends by throwing EReported, which the handlers below pass
// on unchanged instead of wrapping it in another Fatal message.
[[noreturn]] void Fatal(const std::string& Text)
{
    rtl::ShowInformation(Text);
    RequestHostTermination(Text);
}

std::string Upper(const std::string& Text) { return rtl::UpperCase(Text); }

// Null when no machine snapshot is held, so once ReadRegistrySettings frees it, every Machine,
// MachineOr and MachineFlag lookup reports the value as absent.
const RegistryCol* MachineValues() { return Snapshots().Machine ? Snapshots().Machine->SubKey : nullptr; }
const RegistryCol* UserValues() { return Snapshots().User ? Snapshots().User->SubKey : nullptr; }

bool Machine(const std::string& Name, std::string& Value)
{
    // False when there is no snapshot, no such name, or a value that is not text (an integer,
    // binary data, a subkey); Value is then left as it was.
    return MachineValues() && MachineValues()->ReadText(Name, Value);
}

bool User(const std::string& Name, std::string& Value) { return UserValues() && UserValues()->ReadText(Name, Value); }

std::string MachineOr(const std::string& Name, const std::string& Default = "")
{
    std::string value;
    return Machine(Name, value) ? value : Default;
}

// True only for the text T in either case: "t" counts, "True" or "1" do not.
bool MachineFlag(const std::string& Name)
{
    std::string value;
    return Machine(Name, value) && Upper(value) == "T";
}

// Adds a slash only when needed: ("/srv", "a.ini") and ("/srv/", "a.ini") both give "/srv/a.ini";
// an empty folder leaves the bare file name, which is then relative to the working directory.
std::string Join(const std::string& Folder, const std::string& FileName)
{
    if (Folder.empty() || Folder.back() == '/')
        return Folder + FileName;
    return Folder + "/" + FileName;
}

// The message box of a missing ini file (OK and Cancel; the answer changes nothing).
void IniNotFound() { rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning, "Dremsal.ini niet gevonden" + LocalConfig().DataFolder); }

// When Folder does not hold dremsal.ini as a regular file, only warns and returns, leaving
// IniValue1 and DivisionKind as they were.
void ReadIniWhenThere(const std::string& Folder)
{
    if (FileInFolder(Folder, IniFileName))
        ReadIniFile(Folder);
    else
        IniNotFound();
}

// Opens Parent first and then Parent\Name on one TRegistry; both must open, else the result is
// null. The caller owns the result. A failure while reading values destroys the partial tree and
// rethrows.
RegValue* ReadKey(rtl::TRootKey Root, const std::string& Parent, const std::string& Name, bool ReadOnly)
{
    rtl::TRegistry registry(Root);
    std::string path = Parent + "\\" + Name;
    bool opened = ReadOnly ? registry.OpenKeyReadOnly(Parent) && registry.OpenKeyReadOnly(path)
                           : registry.OpenKey(Parent, false) && registry.OpenKey(path, false);
    if (!opened)
        return nullptr;
    auto* key = new RegValue(Name, TRegValueKind::rvKey);
    try {
        ReadKeyValues(key->SubKey, &registry);
    } catch (...) {
        rtl::Destroy(key);
        throw;
    }
    return key;
}

// Frees the old tree before storing the new one, so passing nullptr just empties the slot; Value
// must not be the tree that Slot already holds.
void Replace(RegValue*& Slot, RegValue* Value)
{
    rtl::Free(Slot);
    Slot = Value;
}


// The values of Section of Ini as text values of Collection.
void AddSectionValues(RegistryCol* Collection, rtl::TMemIniFile& Ini, const std::string& Section)
{
    // Every name in the section becomes a text value, even a number, which is why IntegerValue
    // also parses texts. A name the collection already holds is rejected by AddItem and destroyed,
    // so the first one wins.
    rtl::Owned<rtl::TStringList> names(new rtl::TStringList());
    Ini.ReadSection(Section, names.Get());
    for (int32_t i = 0; i < names->Count(); ++i) {
        auto* value = new RegValue(names->Strings(i), TRegValueKind::rvString);
        value->StringValue = Ini.ReadString(Section, names->Strings(i), "");
        if (!Collection->AddItem(value))
            rtl::Destroy(value);
    }
}

// The integer of a value: integer data, or a text that is a decimal number (a
// configuration file has only texts); else Default.
int32_t IntegerValue(const RegistryCol* Values, const std::string& Name, int32_t Default)
{
    // Values must not be null. Examples: integer 3 gives 3, the text " 3 " is trimmed and gives 3,
    // and the text "abc", a binary value or a subkey give Default.
    RegValue* value = Values->Find(Name);
    if (!value)
        return Default;
    if (value->Kind == TRegValueKind::rvInteger)
        return value->IntegerValue;
    return value->Kind == TRegValueKind::rvString ? rtl::StrToIntDef(rtl::Trim(value->StringValue), Default) : Default;
}

// The account of the subkey "Database"; the defaults for what it does not set.
TDatabaseCredentials AccountOf(const RegistryCol* Values)
{
    // A value named Database that is not a key has no SubKey, so it is ignored and the account
    // keeps its defaults.
    TDatabaseCredentials account;
    RegValue* database = Values->Find("Database");
    if (database && database->SubKey) {
        database->SubKey->ReadText("User", account.User);
        database->SubKey->ReadText("Password", account.Password);
    }
    return account;
}

// The error_code overload does not throw; a missing path, a folder or a path that cannot be
// checked all give false.
bool FileExists(const std::string& File)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(File, ec);
}

}  // namespace

// Returns the handler it replaces so that a host can put it back later; passing an empty function
// clears it.
THostTerminationHandler SetHostTerminationHandler(THostTerminationHandler Handler)
{
    THostTerminationHandler previous = std::move(TerminationHandler());
    TerminationHandler() = std::move(Handler);
    return previous;
}

// Calls the handler first and then throws EReported, with or without a handler. A handler that
// throws replaces EReported with its own exception.
void RequestHostTermination(const std::string& Reason)
{
    if (TerminationHandler())
        TerminationHandler()(Reason);
    throw EReported(Reason);
}

TLocalConfiguration& LocalConfig()
{
    static TLocalConfiguration config;
    return config;
}

// ---- snapshot

RegValue::RegValue(const std::string& Name, TRegValueKind AKind) : StrObject(Name), Kind(AKind)
{
    // Only a key gets a collection; every other kind keeps SubKey null, which AccountOf checks
    // before using it.
    if (Kind == TRegValueKind::rvKey)
        SubKey = new RegistryCol();
}

RegValue::~RegValue() { rtl::Free(SubKey); }

RegValue* RegistryCol::Find(const std::string& Name) const
{
    int32_t index = 0;
    return FindKey(Name, index) ? rtl::As<RegValue>(Items(index)) : nullptr;
}

bool RegistryCol::ReadText(const std::string& Name, std::string& Value) const
{
    RegValue* value = Find(Name);
    // Both string kinds count as text; integers, binary data and subkeys answer false without
    // touching Value.
    if (!value || (value->Kind != TRegValueKind::rvString && value->Kind != TRegValueKind::rvExpandString))
        return false;
    Value = value->StringValue;
    return true;
}

// Reads values first, then subkeys, all through the one Registry object, so its current key moves
// while subkeys are read. A data type other than integer, binary or expand string is read as a
// plain string, and a name that AddItem rejects is destroyed.
void ReadKeyValues(RegistryCol* Collection, rtl::TRegistry* Registry)
{
    for (const std::string& name : Registry->GetValueNames()) {
        RegValue* value = nullptr;
        switch (Registry->GetDataType(name)) {
        case rtl::TRegDataType::rdInteger:
            value = new RegValue(name, TRegValueKind::rvInteger);
            value->IntegerValue = Registry->ReadInteger(name);
            break;
        case rtl::TRegDataType::rdBinary:
            value = new RegValue(name, TRegValueKind::rvBinary);
            value->StringValue = Registry->ReadBinaryData(name);
            break;
        case rtl::TRegDataType::rdExpandString:
            value = new RegValue(name, TRegValueKind::rvExpandString);
            value->StringValue = Registry->ReadString(name);
            break;
        default:
            value = new RegValue(name, TRegValueKind::rvString);
            value->StringValue = Registry->ReadString(name);
            break;
        }
        if (!Collection->AddItem(value))
            rtl::Destroy(value);
    }
    // The absolute path of the key being read, taken before any subkey is opened, so each child
    // path and the step back below stay right however deep the recursion goes.
    std::string parent = "\\" + Registry->CurrentPath();
    for (const std::string& name : Registry->GetKeyNames()) {
        // A subkey that cannot be opened is skipped and leaves no entry.
        if (!Registry->OpenKeyReadOnly(parent + "\\" + name))
            continue;
        auto* key = new RegValue(name, TRegValueKind::rvKey);
        try {
            ReadKeyValues(key->SubKey, Registry);
        } catch (...) {
            rtl::Destroy(key);
            throw;
        }
        if (!Collection->AddItem(key))
            rtl::Destroy(key);
        // Reopens this key so that, when the loop ends, Registry is left on the key it was called
        // with.
        Registry->OpenKeyReadOnly(parent);
    }
}

// An empty variable counts as unset. Example: with VANTREL_CONFIG unset and
// XDG_CONFIG_HOME=/home/a/.cfg the result is /home/a/.cfg/korvane/korvane.ini; with neither set
// and no HOME, the path starts at /.config.
std::string ConfigurationFile()
{
    if (const char* file = std::getenv("VANTREL_CONFIG"); file && *file)
        return file;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/korvane/korvane.ini";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/korvane/korvane.ini";
}

std::string ConfigurationFileOrigin()
{
    const char* variable = std::getenv("VANTREL_CONFIG");
    const bool fromVariable = variable && *variable;
    // Reads VANTREL_CONFIG again with the same empty-means-unset test as ConfigurationFile, so the
    // note matches the path it names.
    return ConfigurationFile() + (fromVariable ? " (from VANTREL_CONFIG)" : " (the default: VANTREL_CONFIG is not set)");
}

std::string ConfigurationFileProblem()
{
    const std::string file = ConfigurationFile();
    // Not a regular file: exists() then tells a path that is there but is a folder or another
    // non-file apart from one that is missing.
    if (!FileExists(file)) {
        std::error_code error;
        const bool there = std::filesystem::exists(file, error);
        return "The configuration file " + ConfigurationFileOrigin() + (there ? " is not a file." : " is missing.");
    }
    // Opening for reading is the readability test; the reason text comes from errno after the
    // failed open.
    if (!std::ifstream(file))
        return "The configuration file " + ConfigurationFileOrigin() + " cannot be read (" +
               std::strerror(errno) + ").";
    return {};
}

RegValue* ReadConfigurationFileKey(const std::string& File)
{
    // The same two tests as ConfigurationFileProblem, so a file that it reports as a problem gives
    // null here.
    if (!FileExists(File) || !std::ifstream(File))
        return nullptr;
    rtl::TMemIniFile ini(File);
    auto* key = new RegValue(KorVaneKey, TRegValueKind::rvKey);
    try {
        // The [KorVane] values go in first, so a plain value named Database in that section makes
        // AddItem reject the subkey, which is then destroyed and its section ignored.
        AddSectionValues(key->SubKey, ini, KorVaneKey);
        if (ini.SectionExists("Database")) {
            auto* database = new RegValue("Database", TRegValueKind::rvKey);
            if (!key->SubKey->AddItem(database))
                rtl::Destroy(database);
            else
                AddSectionValues(database->SubKey, ini, "Database");
        }
    } catch (...) {
        rtl::Destroy(key);
        throw;
    }
    return key;
}

std::string UserDataHome()
{
    // An empty XDG_DATA_HOME counts as unset; for example, HOME=/home/a gives
    // /home/a/.local/share/korvane.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/korvane";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/korvane";
}

namespace {

TReportSettings DefaultReportSettings() { return TReportSettings{UserDataHome() + "/reportlog.txt"}; }

// A path of the configuration file: "~" and "~/..." are in the home folder, a
// relative path is in the data folder DataFolder, an absolute one stands.
// Empty when there is no path, or a relative one without a data folder.
std::string ConfiguredPath(const std::string& Value, const std::string& DataFolder)
{
    // Trimmed first. With HOME=/home/a and DataFolder /srv/data: "~/logs/r.txt" gives
    // /home/a/logs/r.txt, "~" gives /home/a, "/var/r.txt" stands, and "logs/r.txt" gives
    // /srv/data/logs/r.txt, or "" without a data folder. "~other" is not a home path and counts as
    // relative.
    const std::string path = rtl::Trim(Value);
    if (path == "~" || path.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        return std::string(home ? home : "") + path.substr(1);
    }
    if (path.empty() || path.front() == '/')
        return path;
    return DataFolder.empty() ? std::string() : Join(DataFolder, path);
}

}  // namespace

TReportSettings& ReportSettings()
{
    // Holds the defaults from first use until ReadReportSettings overwrites it as a whole.
    static TReportSettings settings = DefaultReportSettings();
    return settings;
}

void ReadReportSettings()
{
    // Starts again from the defaults on each call, so a setting removed from the file reverts
    // instead of keeping the last value read. The file is read directly because no snapshot has
    // been taken yet.
    TReportSettings settings = DefaultReportSettings();
    const std::string file = ConfigurationFile();
    if (FileExists(file) && std::ifstream(file)) {
        rtl::TMemIniFile ini(file);
        // The data folder as the file names it (the rest of the configuration
        // is read after the report settings): Bestanden, in network mode
        // Netbestanden. An empty log file takes the default.
        const bool network = Upper(ini.ReadString(KorVaneKey, "NetOfLocal", "")) == "NETWORK";
        const std::string dataFolder = ini.ReadString(KorVaneKey, network ? "Netbestanden" : "Bestanden", "");
        if (std::string log = ConfiguredPath(ini.ReadString("Report", "LogFile", ""), dataFolder); !log.empty())
            settings.LogFileName = std::move(log);
        settings.ExportDatabase = ini.ReadString("Report", "ExportDatabase", settings.ExportDatabase);
    }
    ReportSettings() = settings;
}

RegValue* ReadKorVaneMachineKey()
{
    const std::string file = ConfigurationFile();
    // An existing file wins even when it cannot be read: ReadConfigurationFileKey then gives null
    // and the registry store is not tried.
    if (FileExists(file))
        return ReadConfigurationFileKey(file);
    return ReadMachineKey(KorVaneParent, KorVaneKey);
}

bool ConfigurationExists()
{
    // Builds a whole snapshot only to test it for null.
    rtl::Owned<RegValue> key(ReadKorVaneMachineKey());
    return key.Get() != nullptr;
}

RegValue* ReadMachineKey(const std::string& Parent, const std::string& Name)
{
    return ReadKey(rtl::TRootKey::HKEY_LOCAL_MACHINE, Parent, Name, true);
}

RegValue* ReadUserKey(const std::string& Parent, const std::string& Name)
{
    return ReadKey(rtl::TRootKey::HKEY_CURRENT_USER, Parent, Name, false);
}

// ---- files

bool FileInFolder(const std::string& Folder, const std::string& FileName)
{
    std::error_code ec;
    // An empty Folder tests the bare file name in the working directory.
    return std::filesystem::is_regular_file(Join(Folder, FileName), ec);
}

void ReadIniFile(const std::string& Folder)
{
    TLocalConfiguration& c = LocalConfig();
    try {
        rtl::Owned<rtl::TStringList> lines(new rtl::TStringList());
        // The first line of the file goes to IniValue1, and the second to DivisionKind and to both
        // period-state copies.
        lines->LoadFromFile(Join(Folder, IniFileName));
        // An empty file shows a notice and aborts instead of being parsed.
        if (lines->Count() == 0) {
            rtl::ShowInformation("De dremsal.ini is leeg, dit kan problemen veroorzaken. " + c.DataFolder);
            throw rtl::EAbort("Operation aborted");
        }
        // Both lines are parsed before anything is stored, so a line that is not a number throws
        // and leaves all four values as they were.
        int32_t first = rtl::StrToInt(rtl::Trim(lines->Strings(0)));
        int32_t second = rtl::StrToInt(rtl::Trim(lines->Strings(1)));
        c.IniValue1 = first;
        c.DivisionKind = second;
        PeriodState().PeriodDivisionKind = second;
        PeriodState().DivisionKindCopy = second;
    } catch (const std::exception&) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning,
                               "Fout met lezen dremsali.ini " + c.DataFolder + "/" + IniFileName);
        throw;
    }
}

void SetLocales()
{
    TLocalConfiguration& c = LocalConfig();
    // A language setting that is not a number counts as 0. The values 2, 5 and 8 each choose their
    // own pair; anything else gives Dutch for the Netherlands with US English as the fallback.
    switch (rtl::StrToIntDef(c.LanguageSetting, 0)) {
    case 2: c.PrimaryLocale = {"en", "US"}; c.FallbackLocale = {"en", "US"}; break;
    case 5: c.PrimaryLocale = {"fr", "FR"}; c.FallbackLocale = {"en", "US"}; break;
    case 8: c.PrimaryLocale = {"nl", "BE"}; c.FallbackLocale = {"nl", "NL"}; break;
    default: c.PrimaryLocale = {"nl", "NL"}; c.FallbackLocale = {"en", "US"}; break;
    }
}

void InitLocal()
{
    TLocalConfiguration& c = LocalConfig();
    c.NetworkMode = false;
    try {
        // DataFolderFound records whether Bestanden is set; when it is not, DataFolder keeps its
        // earlier value.
        c.DataFolderFound = Machine("Bestanden", c.DataFolder);
        std::string userFolder;
        // A user value Netbestanden replaces the data folder for this user only; UserDataFolder is
        // where dremsal.ini must be.
        c.UserFolderOverride = User("Netbestanden", userFolder);
        c.UserDataFolder = c.UserFolderOverride ? userFolder : c.DataFolder;
        if (!FileInFolder(c.UserDataFolder, IniFileName))
            Fatal("De dremsal.ini kan niet gevonden worden in: " + c.DataFolder);
        ReadIniFile(c.UserDataFolder);
    } catch (const EReported&) {
        throw;
    } catch (const std::exception&) {
        Fatal("Er zijn problemen met initlocal");
    }
}

void InitNetwork()
{
    TLocalConfiguration& c = LocalConfig();
    c.NetworkMode = true;
    // The user's ASPConversionTypeServer overrides the machine's TypeServer, and every branch
    // below compares this final text exactly, case included.
    c.TypeServer = MachineOr("TypeServer");
    std::string conversion;
    if (User("ASPConversionTypeServer", conversion))
        c.TypeServer = conversion;
    c.ServerName = MachineOr("Servernaam");
    c.VolumeName = MachineOr("Volumenaam");
    c.VolumeInterBase = MachineOr("VolumeInterBase");
    const std::string& type = c.TypeServer;
    if (type == "Linux") {
        c.Mapping = MachineOr("Mapping");
        c.LocalHost = MachineOr("Localhost");
    } else if (type == "Netware") {
        // Netware names use the server:volume: form. For example, Servernaam srv, VolumeInterBase
        // SYS and Volumenaam DATA give srv:SYS:\INTERBAS and a ServerName of srv:DATA:.
        c.InterBasePath = c.ServerName + ":" + c.VolumeInterBase + ":\\INTERBAS";
        c.ServerName = c.ServerName + ":" + c.VolumeName + ":";
        c.Mapping = MachineOr("Mapping");
    } else if (type == "Nt" || type == "Win95") {
        // For example, server srv gives the share path \\srv\IntrBase.
        c.InterBasePath = "\\\\" + c.ServerName + "\\IntrBase";
        c.Mapping = MachineOr("Mapping");
    } else if (type == "Ntw") {
        c.Mapping = MachineOr("Mapping");
    }
    // Bde finishes here. Its data folder comes from Netbestanden (empty when that is absent), a
    // user value may replace it, and dremsal.ini is read only when present, with no warning when
    // it is not.
    if (type == "Bde") {
        c.DataFolder = MachineOr("Netbestanden");
        std::string userFolder;
        c.UserFolderOverride = User("Netbestanden", userFolder);
        c.UserDataFolder = c.UserFolderOverride ? userFolder : c.DataFolder;
        std::string localHost;
        c.LocalHost = User("Localhost", localHost) ? localHost : "";
        if (FileInFolder(c.UserDataFolder, IniFileName))
            ReadIniFile(c.UserDataFolder);
        return;
    }
    if (type == "Nts") {
        c.Mapping = MachineOr("Mapping");
        c.LocalHost = MachineOr("Localhost");
    } else if (type == "MsSql") {
        c.ServerName = MachineOr("Servernaam");
    }
    std::string folder;
    // Without a machine Netbestanden the other types stop here, with DataFolder unchanged and no
    // dremsal.ini read.
    if (!Machine("Netbestanden", folder))
        return;
    c.DataFolder = folder;
    if (type == "Ntw") {
        ReadIniFile(c.DataFolder);
    } else if (type == "Nts") {
        if (!FileInFolder(c.DataFolder, IniFileName)) {
            // Nts treats a missing file as fatal: a warning, then RequestHostTermination, which
            // throws, so ReadIniFile below runs only when the file is there.
            IniNotFound();
            RequestHostTermination("Dremsal.ini niet gevonden" + c.DataFolder);
        }
        ReadIniFile(c.DataFolder);
    } else if (type == "Nt" || type == "Win95") {
        // The folder the server's data is reached through: the configured local
        // host when there is one, else the data folder on the server.
        std::string localHost;
        bool hasLocalHost = Machine("Localhost", localHost);
        // Without Localhost, Nt with server srv and folder \data reads from \\srv\data, while
        // Win95 reads from \data as it stands.
        std::string where = hasLocalHost ? localHost
                                         : (type == "Nt" ? "\\\\" + c.ServerName + c.DataFolder : c.DataFolder);
        ReadIniWhenThere(where);
    } else {
        // Every other type, such as Linux, Netware or MsSql, joins Mapping and DataFolder as plain
        // text with no separator added; for example, M: and \data give M:\data.
        ReadIniWhenThere(c.Mapping + c.DataFolder);
    }
}

void ReadRegistrySettings()
{
    // First, so that whatever fails below is written where the file says.
    ReadReportSettings();
    TLocalConfiguration& c = LocalConfig();
    TSnapshots& s = Snapshots();
    // Only the presence of these two framework keys is used; their snapshots are kept until freed.
    Replace(s.Net3, ReadMachineKey("\\SOFTWARE\\Microsoft\\.NETFramework", "v3.0 SP1"));
    Replace(s.Net4, ReadMachineKey("\\SOFTWARE\\Microsoft\\.NETFramework", "v4.0.30319"));
    c.HasNetFramework3 = s.Net3 != nullptr;
    c.HasNetFramework4 = s.Net4 != nullptr;
    const std::string file = ConfigurationFile();
    // Tested once, so the machine and user snapshots come from the same source: two separate reads
    // of the file, or the two registry roots.
    const bool fromFile = FileExists(file);
    Replace(s.Machine, ReadKorVaneMachineKey());
    Replace(s.User, fromFile ? ReadConfigurationFileKey(file) : ReadUserKey(KorVaneParent, KorVaneKey));
    // The account is set before the missing-key check, so even a failed read leaves the default
    // account in place rather than an earlier one.
    SetDatabaseCredentials(s.Machine ? AccountOf(MachineValues()) : TDatabaseCredentials());
    if (!s.Machine)
        Fatal("Uw Korvane entry in de registry kan niet gelezen worden");
    try {
        try {
            std::string language;
            // The lowercase name is tried first; without either value the setting is "0", which
            // SetLocales maps to its default pair.
            c.LanguageSetting = Machine("language", language) || Machine("Language", language) ? language : "0";
            SetLocales();
            // Any value named logon, whatever its kind or content, turns the logon file on.
            c.UseLogonFile = MachineValues()->Find("logon") != nullptr;
            std::string cache;
            if (Machine("SchemaCache", cache))
                c.SchemaCache = cache;
        } catch (const std::exception&) {
            // A failure in this first group gets its own message; the EReported from Fatal then
            // reaches the outer EReported handler, which frees the snapshot.
            Fatal("Problemen met schemacache entry in de registry");
        }
        c.IsServiceDesk = MachineOr("Tlgn") == "KvServicedesk";
        // Accepts an integer value or a decimal text, so both the configuration file and the
        // registry store can set it.
        c.DebugLevel = IntegerValue(MachineValues(), "DebugLevel", 0);
        std::string logLevel;
        if (Machine("LogLevel", logLevel))
            c.LogLevel = logLevel;
        c.LogHours = MachineFlag("loguren");
        c.KeepBase = MachineFlag("KeepBase");
        c.ServerKind = MachineOr("Serverkind");
        // An absent Serverkind counts as Interbase; a kind other than Interbase or MSSQL sets
        // nothing more.
        if (c.ServerKind.empty() || c.ServerKind == "Interbase") {
            c.ServerKind = "Interbase";
            c.LogonTest = MachineOr("LogonTest", "N");
            try {
                std::string mode;
                // NetOfLocal is compared in any case; another value, or no value, runs neither
                // InitLocal nor InitNetwork.
                if (Machine("NetOfLocal", mode)) {
                    if (Upper(mode) == "LOCAL") {
                        c.ServerName.clear();
                        InitLocal();
                    } else if (Upper(mode) == "NETWORK") {
                        InitNetwork();
                    }
                }
            } catch (const EReported&) {
                throw;
            } catch (const std::exception&) {
                Fatal("Uw Korvane entry in de registry heeft problemen met de entry NetOfLocal");
            }
        } else if (c.ServerKind == "MSSQL") {
            c.ServerName = MachineOr("Servernaam");
            c.MsSqlDatabaseName = MachineOr("Databasename");
        }
        // The snapshot is freed on every way out of this block, here and in both handlers, because
        // each lookup above needs it and nothing after this point may use it.
        Replace(s.Machine, nullptr);
    } catch (const EReported&) {
        Replace(s.Machine, nullptr);
        throw;
    } catch (const std::exception&) {
        Replace(s.Machine, nullptr);
        Fatal("Uw Korvane entry in de registry geeft problemen bel Korvane of raadpleeg uw systeembeheerder");
    }
    // For example, server dbhost with Localhost /srv/korvane gives dbhost:/srv/korvane; in local
    // mode the location is the user's data folder.
    c.DatabaseLocation = c.NetworkMode ? c.ServerName + ":" + c.LocalHost : c.UserDataFolder;
    c.PathSeparator = c.TypeServer == "linux" ? '/' : '\\';
}

void FreeConfigurationSnapshots()
{
    TSnapshots& s = Snapshots();
    Replace(s.Machine, nullptr);
    Replace(s.User, nullptr);
    Replace(s.Net3, nullptr);
    Replace(s.Net4, nullptr);
}
