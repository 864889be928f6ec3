/*
 * Holds the library's single login: a TDM_VersionManagement made on demand and kept in a
 * function-local static, plus a TKVSession that is made only after a connect succeeds and is
 * handed to the session holder. VantrelLoginMessage reads the configuration, finds the database
 * location, takes the account from the logon file or the stored credentials, connects and starts
 * the session. VantrelLogout frees the session and then the manager. The script runners and the
 * blob refresh work on the manager's connection or on the default database. VantrelInitialize and
 * VantrelFinalize are counted, so the first call starts the parts and the matching last call
 * finishes them.
 */
#include "VantrelLibrary.h"

#include "vantrel.h"

#include "AlgDatabase.h"
#include "FbClient.h"
#include "FbScript.h"
#include "Handles.h"
#include "StringList.h"
#include <ibase.h>
#include "MessageSeam.h"
#include "SysUtils.h"
#include "KvConfig.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "RegionFormats.h"
#include "payrollAdminLibrary.h"
#include "payrollAdminFormsLibrary.h"
#include "payrollPersonnelLibrary.h"
#include "payrollCalculationLibrary.h"
#include "payrollDeclarationLibrary.h"
#include "payrollWageLibrary.h"
#include "payrollExpressionsLibrary.h"
#include "payrollGuiLibrary.h"
#include "payrollLibraryFormsLibrary.h"
#include "payrollLispLibrary.h"
#include "payrollReportLibrary.h"
#include "payrollServicesLibrary.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

TVantrelError::TVantrelError(const std::string& Message) : std::runtime_error(Message) {}
TVantrelError::~TVantrelError() = default;

namespace {

// A function-local static, so the pointer is null before any library code runs; VantrelLogout
// deletes it and sets it back to null.
TDM_VersionManagement*& Manager()
{
    static TDM_VersionManagement* manager = nullptr;
    return manager;
}

// The login's session, the holder's current session while logged in.
TKVSession*& LoginSession()
{
    static TKVSession* session = nullptr;
    return session;
}

void EndSession()
{
    // A freed session leaves the holder.
    rtl::FreeAndNil(LoginSession());
}

// Makes the session of a login by User on the connection of Manager the
// current session, so that data modules made from now on bind to it.
void StartSession(TDM_VersionManagement* Manager, const std::string& User, const std::string& Location)
{
    // Any earlier session ends first, so a second login never leaves the previous TKVSession
    // allocated.
    EndSession();
    TKVSession* session = rtl::New<TKVSession>();
    session->AppDbName = DefaultDatabaseName;
    session->SessionName = Manager->UniKorvane()->SessionName();
    session->Username = User;
    session->DatabasePath = Location;
    session->SetDbmsConnection(Manager->Module());
    // The session is stored here before it goes to the holder, so EndSession frees it even when
    // SessionHolder answers null.
    LoginSession() = session;
    if (SessionHolder())
        SessionHolder()->SetSession(session);
}

void AskHostToTerminate(const std::string& /*Reason*/)
{
    // Reason is ignored: the host gets VANTREL_TERMINATE with two empty strings through the
    // installed hook.
    VersionHooks().HostRequest(VANTREL_TERMINATE, std::string(), std::string());
}

TDM_VersionManagement* EnsureManager()
{
    // Reuses an existing manager, so a host attachment made by VantrelLoadAdminDll stays in place
    // for a later login.
    if (!Manager())
        Manager() = new TDM_VersionManagement();
    return Manager();
}

bool FileExists(const std::string& Path)
{
    // The error_code overload turns a missing or unreachable path into false instead of an
    // exception; a folder also answers false.
    std::error_code error;
    return std::filesystem::is_regular_file(Path, error);
}

std::string ReadFile(const std::string& Path)
{
    // Binary mode keeps CR bytes; the logon-file reading strips them itself.
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        throw TVantrelError("Cannot read " + Path);
    std::stringstream text;
    text << in.rdbuf();
    // bad() catches a failure during the read; an empty file passes and gives an empty string.
    if (in.bad())
        throw TVantrelError("Cannot read " + Path);
    return text.str();
}

// Firebird's codes for a duplicate value in a unique or primary key.
bool IsDuplicateKey(const db::EFbError& E)
{
    return E.ErrorCode() == isc_unique_key_violation || E.ErrorCode() == isc_no_dup;
}

// A file name without folder parts.
void CheckPlainName(const std::string& Name, const char* What)
{
    // Rejects empty names, the dot names and any slash or backslash: '../x.sql' and 'a/b.sql'
    // throw, 'x.sql' passes.
    if (Name.empty() || Name == "." || Name == ".." || Name.find_first_of("/\\") != std::string::npos)
        throw TVantrelError(std::string("Invalid ") + What + " '" + Name + "'");
}

// Which setting names the folders a local login looked in for its database:
// Bestanden (the data folder), and Netbestanden when the user has a data
// folder of his own, in the configuration file (or the registry store).
std::string DataFolderSetting(const TLocalConfiguration& Settings)
{
    // Names the place the user must edit: the configuration file when it exists, else the registry
    // store.
    const std::string file = FileExists(ConfigurationFile()) ? "the configuration file " + ConfigurationFileOrigin()
                                                             : "the registry store";
    std::string text = "The data folder " + Settings.DataFolder + " is the setting Bestanden of section [KorVane] in " +
                       file + ".";
    // The extra sentence appears only when the override is on and the user's folder differs from
    // DataFolder.
    if (Settings.UserFolderOverride && Settings.UserDataFolder != Settings.DataFolder)
        text += " The user's own data folder " + Settings.UserDataFolder + " (the setting Netbestanden) was looked in first.";
    return text;
}

// Counts nested VantrelInitialize calls against VantrelFinalize calls.
int initCount = 0;

}  // namespace

TDM_VersionManagement* VersionManager()
{
    // Answers the stored pointer without making one: null until a login or VantrelLoadAdminDll
    // makes it, and again after VantrelLogout.
    return Manager();
}

void VantrelLoadAdminDll(unsigned int DatabaseHandle)
{
    // Makes the manager when needed, so a host handle can be attached before any login.
    EnsureManager()->AttachHostDatabase(DatabaseHandle);
}

std::string VantrelDatabaseLocation(const std::string& Database)
{
    const TLocalConfiguration& settings = LocalConfig();
    // Network mode builds the path without checking any file: server 'dbhost', Localhost
    // '/srv/korvane', TypeServer 'Linux' and Database 'kv.fdb' give 'dbhost:/srv/korvane/kv.fdb';
    // any other TypeServer joins with a backslash.
    if (settings.NetworkMode) {
        const char* separator = settings.TypeServer == "Linux" ? "/" : "\\";
        return settings.ServerName + ":" + settings.LocalHost + separator + Database;
    }
    // Local mode tries the user's folder first, then the data folder, and answers the first
    // existing regular file; empty folder settings are skipped.
    for (const std::string& folder : {settings.UserDataFolder, settings.DataFolder}) {
        const std::string path = folder + "/" + Database;
        if (!folder.empty() && FileExists(path))
            return path;
    }
    // Empty means not found; the login turns that into the missing-file message.
    return {};
}

std::string VantrelLoginMessage(const std::string& Database)
{
    // A configuration error comes back as outcome text, not as an exception; other exceptions from
    // the read still pass to the caller.
    try {
        ReadRegistrySettings();
    } catch (const EConfigurationError& E) {
        // Already shown, and the host has been asked to end. A configuration
        // file that is missing or unreadable is named, so that the user knows
        // which file to make or mend.
        const std::string problem = ConfigurationFileProblem();
        return "Connection failed : " + E.Message() + (problem.empty() ? "" : "\n" + problem);
    }
    // The formats are applied again because the settings just read may name another locale.
    ApplyRegionFormats(LocalConfig().PrimaryLocale);
    // The old session ends before connecting, so a failed attempt leaves VantrelLoggedIn false.
    EndSession();
    TDM_VersionManagement* manager = EnsureManager();
    manager->SetDriverName("INTRBASE");
    const TLocalConfiguration& settings = LocalConfig();
    const std::string location = VantrelDatabaseLocation(Database);
    // The missing file is reported as returned text, with the folder explanation on its own line.
    if (location.empty())
        return rtl::AdjustLineBreaks(rtl::Format(TranslateText("Het bestand %s/%s bestaat niet. Controleer of het bestand beschikbaar is.%s"
                                                "Pas indien noodzakelijk het bestand dremsal.ini aan."),
                                    {settings.DataFolder, Database, std::string("\r\n")}) +
                                     "\r\n" + DataFolderSetting(settings));
    manager->SetServername(location);
    manager->SetPath(settings.DataFolder);

    // The stored account is the default; an enabled logon file replaces both fields.
    TDatabaseCredentials account = DatabaseCredentials();
    if (settings.UseLogonFile) {
        const std::string logonFile = settings.DataFolder + "/kvlogon.ini";
        if (!FileExists(logonFile))
            return TranslateText("Het bestand met de administratie aanloggegevens is niet gevonden.\r\nNeem contact op met uw "
                               "netwerkbeheerder. De applicatie kan niet \r\nverder opgestart worden.");
        std::istringstream lines(ReadFile(logonFile));
        // Cleared first, so a logon file with fewer than two lines leaves the missing fields empty
        // instead of keeping the stored values.
        account = {};
        std::getline(lines, account.User);
        std::getline(lines, account.Password);
        // getline splits on LF only, so a CRLF file would leave a trailing CR on the user or
        // password; it is removed here.
        for (std::string* line : {&account.User, &account.Password})
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
    }
    // Whatever the connection, the version check or an update step raises is
    // the login's outcome, not the host's exception.
    try {
        // When Connect throws, no session starts, so VantrelLoggedIn stays false while the manager
        // stays allocated until VantrelLogout.
        manager->Connect(location, "Korvane", account.User, account.Password);
    } catch (const std::exception& E) {
        const std::string text = E.what();
        LogWhenRegistered(miGlobals, "inloggen", 5, "Connection to " + location + " failed: " + text);
        return "Connection failed : " + text;
    }
    // The session is made only after Connect returns, and its existence is what VantrelLoggedIn
    // checks.
    StartSession(manager, account.User, location);
    LogWhenRegistered(miGlobals, "inloggen", 2, "Logged in to " + location + " as " + account.User);
    return "Connection succesful";
}

void VantrelLogin(const std::string& Database, char** Message)
{
    std::string text;
    // A TVantrelError passes unchanged; any other standard exception is rewrapped with its text,
    // so callers see one exception type.
    try {
        text = VantrelLoginMessage(Database);
    } catch (const TVantrelError&) {
        throw;
    } catch (const std::exception& E) {
        throw TVantrelError(E.what());
    }
    // A null Message drops the text; the login state has changed all the same.
    if (!Message)
        return;
    // The copy is malloc'ed to pair with the free of the previous *Message, so callers must hand
    // in null or a malloc'ed string. The old text is freed only after the copy succeeds, so a
    // failed allocation leaves it in place.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        throw TVantrelError("Out of memory");
    std::memcpy(copy, text.c_str(), text.size() + 1);
    std::free(*Message);
    *Message = copy;
}

bool VantrelLoggedIn()
{
    return LoginSession() != nullptr;
}

void VantrelLogout()
{
    // The session goes before the manager; deleting a null manager does nothing, so a second call
    // is harmless.
    EndSession();
    delete Manager();
    Manager() = nullptr;
}

void VantrelExecSqlScript(const std::string& Path)
{
    // The file is checked before the connection, so a missing script is reported even when no
    // database was handed over.
    if (!FileExists(Path))
        throw TVantrelError(rtl::Format("SQL Script %s does not exist", {Path}));
    TDM_VersionManagement* manager = Manager();
    // Uses DB_Version of whichever manager the host attachment or a login made.
    TUniKvConnection* connection = manager ? manager->DB_Version() : nullptr;
    if (!connection)
        throw TVantrelError("No database has been handed over to run " + Path + " on");
    try {
        db::ExecuteSqlScript(connection, ReadFile(Path));
    } catch (const TVantrelError&) {
        throw;
    } catch (const std::exception& E) {
        throw TVantrelError(E.what());
    }
}

void VantrelExecUpdateSqlScript(const std::string& Name)
{
    // The whole file name is checked, so a Name with a slash throws before any path is built.
    CheckPlainName("upd" + Name + ".sql", "script name");
    VantrelExecSqlScript(LocalConfig().DataFolder + "/scripts/upd" + Name + ".sql");
}

void RunSQL(const std::string& SQL)
{
    // Owned frees the query when the function returns or throws.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(SQL);
    query->ExecSQL();
}

void RefreshWageCalcBlob(const std::string& Column, const std::string& Description, const std::string& FileName)
{
    // Only these two names are accepted, in any case, because Column is pasted into the SQL text
    // rather than bound.
    if (rtl::UpperCase(Column) != "WAGE_CALCULATION" && rtl::UpperCase(Column) != "WAGE_JOURNALDATA")
        throw TVantrelError("Invalid wage calculation column '" + Column + "'");
    CheckPlainName(FileName, "file name");
    const std::string data = ReadFile(LocalConfig().DataFolder + "/scripts/" + FileName);
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("update TBL_WAGECALCULATION set " + Column + " = :DATA");
    query->SQL()->Add("where WAGE_DESCRIPTION = :DESCRIPTION ");
    // Description and the file's bytes are bound parameters.
    query->ParamByName("DESCRIPTION")->SetAsString(Description);
    query->ParamByName("DATA")->SetAsBlob(data);
    try {
        query->ExecSQL();
    } catch (const db::EFbError& E) {
        // Only the two duplicate-key codes are swallowed; other Firebird errors and non-Firebird
        // exceptions pass on.
        if (!IsDuplicateKey(E))
            throw;
    }
}

void VantrelInitialize()
{
    // Post-increment: the first call sees 0 and goes on, later calls only raise the count.
    if (initCount++ > 0)
        return;
    // The parts start in this order; VantrelFinalize stops them in reverse.
    payrollServicesInitialize();
    payrollGuiInitialize();
    payrollExpressionsInitialize();
    payrollLispInitialize();
    payrollReportInitialize();
    payrollPersonnelInitialize();
    payrollWageInitialize();
    payrollCalculationInitialize();
    payrollAdminInitialize();
    payrollAdminFormsInitialize();
    payrollDeclarationInitialize();
    payrollLibraryFormsInitialize();
    SetHostTerminationHandler(AskHostToTerminate);
    // The region's formats, from the configuration's language when there is
    // one (read below), else the library's own Dutch ones.
    ApplyRegionFormats(LocalConfig().PrimaryLocale);
    // Loading happens inside the host's dlopen, before it may show anything:
    // without any configuration the library loads with the defaults, and the
    // first login reports what is missing.
    if (!ConfigurationExists()) {
        // A missing configuration is only logged and leaves the defaults in place.
        LogWhenRegistered(miGlobals, "VantrelInitialize", 4, "No configuration at " + ConfigurationFile() +
                                                                 " nor in the registry store");
        return;
    }
    try {
        ReadRegistrySettings();
    } catch (const EConfigurationError& E) {
        // Shown, and the host asked to end, by the configuration itself.
        LogWhenRegistered(miGlobals, "VantrelInitialize", 5, E.Message());
    } catch (const std::exception& E) {
        // Errors other than configuration errors are shown here, and the host is asked to end.
        rtl::ShowInformation(E.what());
        AskHostToTerminate(E.what());
    }
    // Applied again because the settings just read may name a different locale from the one used
    // above.
    ApplyRegionFormats(LocalConfig().PrimaryLocale);
}

void VantrelFinalize()
{
    // An unmatched call at count 0 does nothing, and inner calls only lower the count.
    if (initCount == 0 || --initCount > 0)
        return;
    // The logout comes first, so the session and the manager are freed before any part's
    // finalisation runs.
    VantrelLogout();
    SetHostTerminationHandler({});
    RestoreFormatSettings();
    payrollLibraryFormsFinalize();
    payrollDeclarationFinalize();
    payrollAdminFormsFinalize();
    payrollAdminFinalize();
    payrollCalculationFinalize();
    payrollWageFinalize();
    payrollPersonnelFinalize();
    payrollReportFinalize();
    payrollLispFinalize();
    payrollExpressionsFinalize();
    payrollGuiFinalize();
    payrollServicesFinalize();
}
