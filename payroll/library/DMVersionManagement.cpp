#include "DMVersionManagement.h"

#include "vantrel.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "FbClient.h"
#include "Handles.h"
#include "StringList.h"
#include "MessageSeam.h"
#include "SchemaCorrections.h"
#include "SysUtils.h"
#include "KvConfig.h"
#include "KvMessages.h"
#include "KvWindows.h"

#include <ibase.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

int32_t ProgramYear = 2013;

RTL_IMPLEMENT_CLASS(EUpdateRunning, rtl::Exception)

namespace {

// The update table of the program's year: per sub-version the step that enters
// it and the steps of its builds 1, 2, ... ("EmptyUpdate" does nothing).
struct TSubVersionEntry {
    int32_t SubVersion;
    const char* EnteredBy;  // nil: the sub-version the year starts at
    std::vector<const char*> Builds;
};

const std::vector<TSubVersionEntry>& UpdateTable()
{
    static const std::vector<TSubVersionEntry> table = {
        {1, nullptr,
         {"Update20130101", "Update20130102", "Update20130103", "Update20130104", "Update20130105", "Update20130106",
          "EmptyUpdate", "Update20130108", "Update20130109", "Update20130110", "Update20130111"}},
        {2, "EmptyUpdate",
         {"Update20130201", "Update20130202", "Update20130203", "Update20130204", "Update20130205", "Update20130206",
          "Update20130207", "Update20130208", "Update20130209", "Update20130210", "Update20130211", "EmptyUpdate",
          "Update20130213"}},
        {3, "EmptyUpdate", {}},
        {4, "EmptyUpdate", {"Update20130401", "Update20130402", "Update20130403", "Update20130404"}},
        {5, "EmptyUpdate",
         {"Update20130501", "Update20130502", "Update20130503", "Update20130504", "Update20130505", "Update20130506",
          "Update20130507", "Update20130508", "Update20130509"}},
        {6, "EmptyUpdate",
         {"Update20130601", "Update20130602", "EmptyUpdate", "Update20130604", "Update20130605", "Update20130606",
          "EmptyUpdate", "Update20130608"}},
        {7, "EmptyUpdate", {"EmptyUpdate"}},
        {8, "EmptyUpdate",
         {"Update20130801", "Update20130802", "Update20130803", "Update20130804", "Update20130805", "Update20130806",
          "Update20130807", "Update20130808", "Update20130809", "Update20130810"}},
        {9, "EmptyUpdate", {"Update20130901", "Update20130902", "Update20130903", "Update20130904"}},
        {10, "EmptyUpdate", {"Update20131001"}},
        {11, "EmptyUpdate", {"Update20131101", "Update20131102", "EmptyUpdate", "Update20131104", "Update20131105"}},
        {12, "EmptyUpdate", {}},
        {13, "EmptyUpdate", {}},
        {14, "EmptyUpdate", {"Update20131401", "Update20131402", "Update20131403"}},
        {15, "EmptyUpdate", {}},
        {16, "EmptyUpdate", {"EmptyUpdate"}},
    };
    return table;
}

const char* const RemovedActivities[] = {"4102",  "3402",  "4202",  "21510", "5102",  "3406",  "5202",
                                         "5302",  "16105", "26050", "26051", "27600", "21140", "21150",
                                         "21160", "21170", "21180", "10110", "25370", "25373", "23112",
                                         "25374", "21751", "21752", "21723", "24170", "29362"};

// The library's own export of that name, found in the library's own symbol
// table (never a host symbol of the same name).
bool CallOwnExport(const std::string& Name)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&CallOwnExport), &info) || !info.dli_fname)
        throw rtl::Exception(rtl::Format("Update method %s is not found", {Name}));
    void* self = dlopen(info.dli_fname, RTLD_NOLOAD | RTLD_LAZY);
    void* symbol = self ? dlsym(self, Name.c_str()) : nullptr;
    if (self)
        dlclose(self);
    if (!symbol)
        throw rtl::Exception(rtl::Format("Update method %s is not found", {Name}));
    return reinterpret_cast<bool (*)()>(symbol)();
}

int AskHost(int Kind, const std::string& Program, const std::string& Parameters)
{
    auto request = reinterpret_cast<VantrelHostRequest>(dlsym(RTLD_DEFAULT, VANTREL_HOST_REQUEST_SYMBOL));
    if (!request)
        return -1;
    return request(Kind, Program.empty() ? nullptr : Program.c_str(), Parameters.empty() ? nullptr : Parameters.c_str());
}

std::string OwnProgram()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

TVersionHooks& Hooks()
{
    static TVersionHooks hooks;
    return hooks;
}

std::string TripleText(int32_t Version, int32_t SubVersion, int32_t Build)
{
    return std::to_string(Version) + "." + std::to_string(SubVersion) + "." + std::to_string(Build);
}

// The program's last version: the last entry of the update table.
constexpr int32_t LastSubVersion = 16;
constexpr int32_t LastBuild = 1;

std::string LastVersionText()
{
    return TripleText(ProgramYear, LastSubVersion, LastBuild);
}

// The engine refused for a right the login's account lacks (not because the
// connection was lost on the way).
bool IsMissingRight(const db::EFbError& Error)
{
    return !Error.ConnectionLost() && Error.LacksRight();
}

// What a message calls the schema correction Name.
std::string CorrectionText(const std::string& Name)
{
    return TranslateText(SchemaCorrections::Description(Name));
}

}  // namespace

void SetVersionHooks(const TVersionHooks& Value)
{
    Hooks() = Value;
}

TVersionHooks& VersionHooks()
{
    TVersionHooks& hooks = Hooks();
    if (!hooks.CallStep)
        hooks.CallStep = CallOwnExport;
    if (!hooks.HostRequest)
        hooks.HostRequest = AskHost;
    if (!hooks.HostProgram)
        hooks.HostProgram = OwnProgram;
    // The data-loading window, when the library's forms installed one; without
    // it (or in a program without windows) the run shows no progress.
    if (!hooks.ShowProgress)
        hooks.ShowProgress = [](const std::string& Title, const std::string& Text, bool Reset) {
            if (KvWindows().ShowProgress)
                KvWindows().ShowProgress(Title, Text, Reset);
        };
    if (!hooks.CloseProgress)
        hooks.CloseProgress = [] {
            if (KvWindows().CloseProgress)
                KvWindows().CloseProgress();
        };
    if (!hooks.MissingCorrections)
        hooks.MissingCorrections = SchemaCorrections::Missing;
    if (!hooks.MissingBeforeSteps)
        hooks.MissingBeforeSteps = SchemaCorrections::MissingBeforeSteps;
    if (!hooks.ApplyCorrection)
        hooks.ApplyCorrection = SchemaCorrections::Apply;
    if (!hooks.WaitingCorrections)
        hooks.WaitingCorrections = SchemaCorrections::Waiting;
    return hooks;
}

TDM_VersionManagement::TDM_VersionManagement()
    : FModule(rtl::New<rtl::TComponent>()), FUniKorvane(rtl::New<TUniKvConnection>(FModule))
{
    FModule->SetName("DM_VersionManagement");
    FUniKorvane->SetName("UniKorvane");
    FUniKorvane->SetCharSet("NONE");
    FUniKorvane->SetLoginPrompt(false);
    FUniKorvane->SetKeepConnection(false);
}

TDM_VersionManagement::~TDM_VersionManagement()
{
    rtl::Destroy(FModule);
    if (FDBVersion)
        rtl::Destroy(FDBVersion);
}

void TDM_VersionManagement::AttachHostDatabase(unsigned int Handle)
{
    if (!FDBVersion)
        FDBVersion = rtl::New<TUniKvConnection>();
    // Known by its alias only: the name "KorVane" in the connection registry
    // belongs to the login's own connection.
    FDBVersion->Disconnect();
    FDBVersion->SetAliasname("KorVane");
    FDBVersion->AttachHandle(static_cast<db::TFbHandle>(Handle));
}

void TDM_VersionManagement::Connect(const std::string& DatabasePath, const std::string& ConnectionName,
                                    const std::string& User, const std::string& Password)
{
    FDataBaseName = ConnectionName;
    FUser = User;
    FUniKorvane->Disconnect();
    FUniKorvane->SetDatabase(DatabasePath);
    FUniKorvane->SetUsername(User);
    FUniKorvane->SetPassword(Password);
    UseAdministrationRole(*FUniKorvane);
    FUniKorvane->Connect();
    RegisterKvConnection(rtl::UpperCase(ConnectionName), FUniKorvane);
    FUniKorvane->SetDatabaseName(ConnectionName);
    CheckVersion();
    CheckAndUpdate();
    FServerVersion = GetServerVersion(LocalConfig().ServerName, User, Password);
}

std::string TDM_VersionManagement::OlderProgram(const std::string& HostProgram, int32_t Year)
{
    const std::filesystem::path host(HostProgram);
    const std::string name = rtl::LowerCase(host.filename().string());
    const std::string own = rtl::LowerCase("Tavrello" + std::to_string(ProgramYear));
    if (name == own || name == own + ".exe")
        return (host.parent_path() / ".." / "Tavrello").lexically_normal().string();
    if (Year < ProgramYear) {
        const std::string year = std::to_string(Year);
        return (host.parent_path() / ("tv" + year) / ("Tavrello" + year)).string();
    }
    return {};
}

void TDM_VersionManagement::CheckVersion()
{
    try {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(FDataBaseName));
        // The year only: a column that a database administrator adds (one
        // computed from a table of his, which a clerk may not read) must not
        // stop a clerk's login.
        query->SQL()->Add("select jaartal from zzz_bijsluittabel");
        query->Open();
        if (query->IsEmpty())
            throw rtl::Exception("zzz_bijsluittabel holds no administration year");
        FAdminYear = query->FieldByName("jaartal")->AsInteger();
        query->Close();
        AdminYear = FAdminYear;
    } catch (const rtl::Exception& E) {
        // Reported, and the login stops: going on as if the year were right
        // would update an administration of another year.
        FAdminYear = ProgramYear;
        AdminYear = ProgramYear;
        // An account that may not read the administration yet: one login of
        // the owner makes it readable (the role and its rights), or the
        // account lacks the role.
        if (const auto* engine = dynamic_cast<const db::EFbError*>(&E); engine && IsMissingRight(*engine))
            RefuseLogin(ReadRefusalText());
        rtl::ShowInformation(rtl::AdjustLineBreaks(rtl::Format(TranslateText("Problemen met uitvoeren checkversion:%sAdmin jaar wordt gezet op %d. "),
                                                  {"\n\n" + E.Message() + "\n\n", ProgramYear})));
        throw;
    }
    const int32_t year = std::max(FAdminYear, int32_t(2003));
    if (year < ProgramYear) {
        // The password is not handed to the other program: it takes its account
        // from its own logon file or settings.
        const std::string parameters =
            rtl::Format("/s \"%s\" \"%s\" \"%s\" \"%s\" \"%s\"", {std::string(), FServername, FPath, FUser, std::string()});
        StartProgram(OlderProgram(VersionHooks().HostProgram(), year), parameters);
        RequestTerminate();
        throw rtl::Exception(rtl::Format("The administration of %d belongs to the program of %d", {FAdminYear, year}));
    }
    if (year > ProgramYear) {
        const std::string text =
            rtl::Format("An database of %d is opened with an application of %d. The Application will be closed.",
                        {FAdminYear, ProgramYear});
        rtl::ShowInformation(text);
        RequestTerminate();
        throw rtl::Exception(text);
    }
}

void TDM_VersionManagement::ReadVersion()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(FDataBaseName));
    query->SQL()->Add("select VER_VERSION, VER_SUBVERSION, VER_BUILD from TBL_VERSION");
    query->SQL()->Add("order by VER_VERSION desc, VER_SUBVERSION desc, VER_BUILD desc");
    query->Open();
    if (query->IsEmpty())
        throw rtl::Exception("TBL_VERSION holds no version");
    FVersion = query->FieldByName("VER_VERSION")->AsInteger();
    FSubVersion = query->FieldByName("VER_SUBVERSION")->AsInteger();
    FBuild = query->FieldByName("VER_BUILD")->AsInteger();
    query->Close();
}

std::unique_ptr<TUniKvConnection, void (*)(TUniKvConnection*)> TDM_VersionManagement::TakeUpdateLock()
{
    // The lock ends with its transaction, which is rolled back: the row is
    // left as it was, and a login waiting for it gets it without a conflict.
    auto release = [](TUniKvConnection* Connection) {
        try {
            if (Connection->InTransaction())
                Connection->Rollback();
            Connection->Disconnect();
        } catch (const std::exception&) {
        }
        rtl::Destroy(Connection);
    };
    std::unique_ptr<TUniKvConnection, void (*)(TUniKvConnection*)> lock(rtl::New<TUniKvConnection>(), release);
    lock->SetCharSet(FUniKorvane->CharSet());
    lock->SetLoginPrompt(false);
    lock->SetDatabase(FUniKorvane->Database());
    lock->SetServer(FUniKorvane->Server());
    lock->SetUsername(FUniKorvane->Username());
    lock->SetPassword(FUniKorvane->Password());
    lock->SetRole(FUniKorvane->Role());
    lock->SetLockTimeout(0);
    lock->Connect();
    const std::string take =
        "update TBL_VERSION set VER_USER = VER_USER where VER_VERSION * 1000000 + VER_SUBVERSION * 1000 + VER_BUILD = "
        "(select min(VER_VERSION * 1000000 + VER_SUBVERSION * 1000 + VER_BUILD) from TBL_VERSION)";
    auto tryTake = [&](int32_t Seconds) {
        lock->SetLockTimeout(Seconds);
        lock->StartTransaction();
        try {
            lock->ExecSQL(take);
            return true;
        } catch (const db::EFbError& E) {
            lock->Rollback();
            if (E.ConnectionLost())
                throw;
            return false;
        }
    };
    if (tryTake(0))
        return lock;
    const std::string running = TranslateText(
        "Een andere gebruiker past de administratie op dit moment aan voor een nieuwe versie. Even geduld a.u.b.");
    VersionHooks().ShowProgress(rtl::Format(TranslateText("Database aanpassen voor %s"), {FLastProgrammedVersion}),
                                running, true);
    if (tryTake(std::max<int32_t>(FUniKorvane->LockTimeout(), 1)))
        return lock;
    VersionHooks().CloseProgress();
    const std::string text = TranslateText(
        "Een andere gebruiker past de administratie op dit moment aan voor een nieuwe versie. Probeer het over enkele "
        "minuten opnieuw.");
    rtl::ShowInformation(text);
    throw EUpdateRunning(text);
}

void TDM_VersionManagement::CheckAndUpdate()
{
    ReadVersion();
    FLastProgrammedVersion = LastVersionText();
    FLastUpdateError.clear();
    FWaited.clear();
    const auto last = std::make_tuple(ProgramYear, LastSubVersion, LastBuild);

    // The version is one ordered triple: a database past the program's last
    // version is refused before any step runs.
    const auto refuseNewer = [&] {
        if (std::make_tuple(FVersion, FSubVersion, FBuild) <= last)
            return;
        const std::string text = rtl::AdjustLineBreaks(rtl::Format(
            TranslateText("U werkt met programmaversie %s maar de administratie is aangepast voor versie %s.%sMogelijk start u "
                        "het verkeerde programma, of dient u een update op te halen."),
            {FLastProgrammedVersion, VersionText(), std::string("\n\n")}));
        rtl::ShowInformation(text);
        RequestTerminate();
        throw rtl::Exception(text);
    };
    refuseNewer();

    // Work to do: one process at a time, from the version it finds once it
    // holds the lock (another may just have done the work).
    std::unique_ptr<TUniKvConnection, void (*)(TUniKvConnection*)> lock(nullptr, [](TUniKvConnection*) {});
    if (std::make_tuple(FVersion, FSubVersion, FBuild) < last || !VersionHooks().MissingCorrections().empty()) {
        lock = TakeUpdateLock();
        ReadVersion();
        refuseNewer();
    }
    // The steps change the schema. An account that may not (a clerk's) runs
    // none of them: a run that stops at the first step it may not make
    // leaves the administration between versions, which the previous program
    // refuses as newer while this one cannot finish it for that account. The
    // administration stays as it is until the owner's or SYSDBA's login
    // brings it to the program's version.
    if (std::make_tuple(FVersion, FSubVersion, FBuild) < last && !MayChangeSchema(FDataBaseName)) {
        VersionHooks().CloseProgress();
        RefuseLogin(UpdateWaitsText());
    }
    const std::string databaseVersion = VersionText();

    int32_t version = FVersion, subVersion = FSubVersion, build = FBuild;
    std::string reached;
    auto finish = [&] {
        VersionHooks().CloseProgress();
        if (reached == FLastProgrammedVersion && FLastUpdateError.empty())
            return std::string();
        std::string text = FLastUpdateError;
        if (text.empty())
            text = rtl::AdjustLineBreaks(rtl::Format(
                TranslateText("De administratie kan om onbekende reden niet worden aangepast.%sMogelijk is uw administratie "
                            "aangepast voor een hogere versie. De huidige versie is %s, de versie van uw administratie is %s."),
                {std::string("\n\n"), FLastProgrammedVersion, databaseVersion}));
        rtl::ShowInformation(text);
        RequestTerminate();
        return text;
    };
    try {
        if (std::make_tuple(version, subVersion, build) < last)
            RunCorrections(VersionHooks().MissingBeforeSteps());
        reached = RunUpdates(version, subVersion, build);
        if (reached == FLastProgrammedVersion)
            RunSchemaCorrections();
    } catch (...) {
        finish();
        throw;
    }
    if (std::string failure = finish(); !failure.empty())
        throw rtl::Exception(failure);
    lock.reset();

    for (const char* id : RemovedActivities)
        RemoveActivity(id);
    if (YearConversionDone() && FUseMessage)
        rtl::ShowInformation(FMelding);
}

std::string TDM_VersionManagement::RunUpdates(int32_t& Version, int32_t& SubVersion, int32_t& Build)
{
    if (ProgramYear == 2013) {
        for (const TSubVersionEntry& entry : UpdateTable()) {
            if (entry.EnteredBy)
                RunSubVersionStep(Version, SubVersion, Build, entry.SubVersion, entry.EnteredBy, 2013);
            int32_t number = 0;
            for (const char* step : entry.Builds)
                RunBuildStep(Version, SubVersion, Build, ++number, step, 2013, entry.SubVersion);
        }
    }
    return TripleText(Version, SubVersion, Build);
}

void TDM_VersionManagement::RunSubVersionStep(int32_t& Version, int32_t& SubVersion, int32_t& Build, int32_t NewSub,
                                              const std::string& StepName, int32_t StepVersion)
{
    if (NewSub != SubVersion + 1 || StepVersion != Version)
        return;
    VersionHooks().ShowProgress(rtl::Format(TranslateText("Database aanpassen voor %s"), {FLastProgrammedVersion}),
                                rtl::Format(TranslateText("Data update %s uitvoeren..."), {TripleText(Version, NewSub, 0)}),
                                true);
    if (RunUpdateInTransaction(NewSub, StepName, 1, Version, NewSub, 0)) {
        Build = 0;
        SubVersion = NewSub;
    }
}

void TDM_VersionManagement::RunBuildStep(int32_t& Version, int32_t& SubVersion, int32_t& Build, int32_t NewBuild,
                                         const std::string& StepName, int32_t StepVersion, int32_t StepSub)
{
    if (NewBuild != Build + 1 || StepSub != SubVersion || StepVersion != Version)
        return;
    VersionHooks().ShowProgress(rtl::Format(TranslateText("Database aanpassen voor %s"), {FLastProgrammedVersion}),
                                rtl::Format(TranslateText("Data update %s uitvoeren..."), {TripleText(Version, SubVersion, NewBuild)}),
                                false);
    if (RunUpdateInTransaction(NewBuild, StepName, 2, Version, SubVersion, NewBuild))
        Build = NewBuild;
}

bool TDM_VersionManagement::RunUpdateInTransaction(int32_t Number, const std::string& StepName, int32_t Kind,
                                                   int32_t RecordVersion, int32_t RecordSub, int32_t RecordBuild)
{
    TUniKvConnection* connection = FindKvConnection(FDataBaseName);
    if (!connection)
        return false;
    connection->StartTransaction();
    int32_t failed = Kind;
    try {
        CallUpdateStep(StepName);
        WriteVersion(RecordVersion, RecordSub, RecordBuild);
        failed = 3;
        connection->Commit();
    } catch (const std::exception& E) {
        // A missing right is said as what the clerk can do about it.
        if (FailStep(connection, failed, Number, E))
            throw rtl::Exception(FLastUpdateError);
        throw;
    }
    return true;
}

void TDM_VersionManagement::RunSchemaCorrections()
{
    // A correction can make another one missing: "user id generator" makes a
    // generator that the administration role holds no right on yet, and that
    // stands below the keys of its table. So what is missing is judged again
    // after the corrections ran, until nothing new is missing; none runs
    // twice here, so a correction that stays missing after it ran is left to
    // the next login.
    std::set<std::string> ran;
    for (;;) {
        std::vector<std::string> names;
        for (std::string& name : VersionHooks().MissingCorrections())
            if (ran.insert(name).second)
                names.push_back(std::move(name));
        if (names.empty())
            break;
        RunCorrections(names);
    }
    // A correction that waits for the administrator says so at every login,
    // with what it waits for, until it can run.
    for (const SchemaCorrections::TWaitingCorrection& waiting : VersionHooks().WaitingCorrections())
        rtl::ShowInformation(rtl::Format(
            TranslateText("Schemacorrectie \"%s\" wacht: de gebruikers \"%s\" en \"%s\" hebben dezelfde "
                          "inlognaam in andere hoofdletters. Geef een van beide een andere inlognaam; de correctie "
                          "wordt dan bij de volgende aanmelding uitgevoerd."),
            {CorrectionText(waiting.Name), waiting.LoginName, waiting.OtherLoginName}));
}

void TDM_VersionManagement::RunCorrections(const std::vector<std::string>& Names)
{
    TUniKvConnection* connection = FindKvConnection(FDataBaseName);
    if (!connection || Names.empty())
        return;
    // A correction does not wait for a lock: another clerk's open transaction
    // on its table may last as long as that clerk's work. One that cannot get
    // its lock at once is rolled back whole and left to the next login (which
    // finds it missing again); the login and the other corrections go on.
    // So is one that the login's account may not make, or may not even test
    // (it reads what the account may not read): it waits for a login that may.
    db::TFbTransaction* transaction = connection->DefaultTransaction();
    struct TNoWait {
        db::TFbTransaction* Transaction;
        int32_t Saved = Transaction->LockTimeout();
        ~TNoWait() { Transaction->SetLockTimeout(Saved); }
    } noWait{transaction};
    transaction->SetLockTimeout(0);
    for (const std::string& name : Names) {
        // One that waited is said once in a login.
        if (FWaited.count(name))
            continue;
        connection->StartTransaction();
        std::vector<std::string> said;
        try {
            said = VersionHooks().ApplyCorrection(name);
            connection->Commit();
        } catch (const db::EFbError& E) {
            const bool lacksRight = IsMissingRight(E);
            if (!lacksRight && (!E.LockConflict() || E.ConnectionLost())) {
                FailStep(connection, 4, 0, E, name);
                throw;
            }
            try {
                connection->Rollback();
            } catch (const std::exception& R) {
                FailStep(connection, 4, 0, R, name);
                throw;
            }
            FWaited.insert(name);
            if (lacksRight) {
                rtl::ShowInformation(RightsWaitingText(name));
                continue;
            }
            rtl::ShowInformation(rtl::Format(
                TranslateText("Schemacorrectie \"%s\" is overgeslagen: een andere gebruiker werkt op dit moment in de "
                              "administratie. De correctie wordt bij de volgende aanmelding opnieuw uitgevoerd."),
                {CorrectionText(name)}));
        } catch (const std::exception& E) {
            FailStep(connection, 4, 0, E, name);
            throw;
        }
        for (const std::string& line : said)
            rtl::ShowInformation(line);
    }
}

std::string TDM_VersionManagement::RightsWaitingText(const std::string& Name)
{
    std::string login = FUser;
    const std::string whom = SchemaChangersText(FDataBaseName, login);
    return rtl::Format(TranslateText("Schemacorrectie \"%s\" wacht: de aanlogcode %s heeft niet de rechten om deze "
                                     "aanpassing van de database uit te voeren. De correctie wordt uitgevoerd bij de "
                                     "volgende aanmelding van %s."),
                       {CorrectionText(Name), login, whom});
}

std::string TDM_VersionManagement::UpdateWaitsText()
{
    std::string login = FUser;
    const std::string whom = SchemaChangersText(FDataBaseName, login);
    return rtl::Format(TranslateText("De administratie moet eerst worden bijgewerkt naar programmaversie %s, en de "
                                     "aanlogcode %s heeft niet de rechten om die aanpassing van de database uit te "
                                     "voeren. Dat gebeurt bij de volgende aanmelding van %s; meld u daarna opnieuw "
                                     "aan."),
                       {LastVersionText(), login, whom});
}

std::string TDM_VersionManagement::ReadRefusalText()
{
    // On a server the library attaches with the administration role: a
    // connection that works without it, where the database has the role, has
    // an account that does not hold it.
    bool roleNotHeld = false;
    if (!FUniKorvane->IsEmbedded()) {
        try {
            rtl::Owned<TUniKvQuery> query(AlgCreateQuery(FDataBaseName));
            const std::string role = rtl::QuotedStr(AdministrationRole);
            query->SQL()->Add("select 1 from RDB$ROLES where RDB$ROLE_NAME = " + role + " and current_role <> " + role);
            query->Open();
            roleNotHeld = !query->Eof();
            query->Close();
        } catch (const std::exception&) {
            // Not known: the administration waits for its owner's login.
        }
    }
    if (!roleNotHeld)
        return UpdateWaitsText();
    std::string login = FUser;
    const std::string whom = SchemaChangersText(FDataBaseName, login);
    return rtl::Format(TranslateText("De aanlogcode %s heeft de rol %s niet en kan daarom niet in de administratie "
                                     "werken. Laat %s de aanlogcode die rol geven."),
                       {login, std::string(AdministrationRole), whom});
}

void TDM_VersionManagement::RefuseLogin(const std::string& Text)
{
    FLastUpdateError = Text;
    rtl::ShowInformation(Text);
    RequestTerminate();
    throw rtl::Exception(Text);
}

bool TDM_VersionManagement::FailStep(TUniKvConnection* Connection, int32_t Kind, int32_t Number,
                                     const std::exception& Error, const std::string& Correction)
{
    try {
        if (Connection->InTransaction())
            Connection->Rollback();
    } catch (const std::exception&) {
        // The step's error is the one to report.
    }
    // A step that the login's account may not make: the administration
    // waits for a login that may, and there is nothing to report to the maker.
    if (const auto* engine = dynamic_cast<const db::EFbError*>(&Error); engine && IsMissingRight(*engine)) {
        FLastUpdateError = UpdateWaitsText();
        return true;
    }
    std::string step;
    if (Kind == 1)
        step = rtl::Format(TranslateText("Sub versie update %d.%d.0"), {FVersion, Number});
    else if (Kind == 2)
        step = rtl::Format(TranslateText("Build update %d.%d.%d"), {FVersion, FSubVersion, Number});
    else if (Kind == 4)
        step = rtl::Format(TranslateText("Schemacorrectie \"%s\""), {CorrectionText(Correction)});
    else
        step = rtl::Format(TranslateText("Commit na update %d.%d.%d"), {FVersion, FSubVersion, Number});
    FLastUpdateError = rtl::AdjustLineBreaks(rtl::Format(TranslateText("%s is afgebroken met error:%sNeem contact op met Korvane."),
                                            {step, "\n\n" + std::string(Error.what()) + "\n\n"}));
    return false;
}

bool TDM_VersionManagement::CallUpdateStep(const std::string& StepName)
{
    if (StepName == "EmptyUpdate")
        return true;
    return VersionHooks().CallStep(StepName);
}

void TDM_VersionManagement::WriteVersion(int32_t Version, int32_t SubVersion, int32_t Build)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(FDataBaseName));
    query->SQL()->Add("insert into TBL_VERSION (VER_VERSION, VER_SUBVERSION, VER_BUILD, VER_UPDATEDATE, VER_USER)");
    query->SQL()->Add("values (:VER_VERSION, :VER_SUBVERSION, :VER_BUILD, :VER_UPDATEDATE, :VER_USER)");
    query->ParamByName("VER_VERSION")->SetAsInteger(Version);
    query->ParamByName("VER_SUBVERSION")->SetAsInteger(SubVersion);
    query->ParamByName("VER_BUILD")->SetAsInteger(Build);
    query->ParamByName("VER_UPDATEDATE")->SetAsDateTime(rtl::Now());
    query->ParamByName("VER_USER")->SetAsString(FUser);
    query->ExecSQL();
    FVersion = Version;
    FSubVersion = SubVersion;
    FBuild = Build;
}

void TDM_VersionManagement::RemoveActivity(const std::string& Id)
{
    const std::string id = rtl::Trim(Id);
    if (id.empty())
        return;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(FDataBaseName));
    query->SQL()->Add("delete from tbl_activities where act_id = :ID");
    query->ParamByName("ID")->SetAsInteger(rtl::StrToInt(id));
    query->ExecSQL();
    query->SQL()->Clear();
    query->SQL()->Add("delete from TBL_PROGRAM_RIGHTS where PRG_ACT_ID = :ID");
    query->ParamByName("ID")->SetAsInteger(rtl::StrToInt(id));
    query->ExecSQL();
}

bool TDM_VersionManagement::YearConversionDone()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(FDataBaseName));
    query->SQL()->Add("select KV_JAARCONVERSIE_UITGEVOERD from TBL_KORVANE");
    query->Open();
    const bool done = !query->IsEmpty() && !query->FieldByName("KV_JAARCONVERSIE_UITGEVOERD")->IsNull();
    query->Close();
    if (done)
        FMelding = rtl::AdjustLineBreaks(TranslateText(
            "Let op: U heeft de conversie uitgevoerd.\nWijzigingen die u in deze administratie aanbrengt, worden niet "
            "doorgevoerd in de geconverteerde administratie.\n\nWijzigingen in de boekhouding kunt u in de administratie "
            "van volgend jaar opnieuw importeren. Zie hiervoor de help van de boekhouding."));
    return done;
}

void TDM_VersionManagement::StartProgram(const std::string& FileName, const std::string& Parameters)
{
    int code = 0;
    try {
        code = VersionHooks().HostRequest(VANTREL_START_PROGRAM, FileName, Parameters);
    } catch (const std::exception&) {
        code = -1;
    }
    if (code == 0)
        return;
    std::string text;
    if (code == 2)
        text = rtl::Format(TranslateText("Bestand %s niet gevonden!"), {FileName});
    else if (code == 11)
        text = TranslateText("Bestand in verkeerd formaat! (.exe, .com, .bat)");
    else
        text = TranslateText("Opstarten om een onbekende reden mislukt!");
    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, "ERROR!: " + text);
}

void TDM_VersionManagement::RequestTerminate()
{
    VersionHooks().HostRequest(VANTREL_TERMINATE, std::string(), std::string());
}

std::string TDM_VersionManagement::VersionText() const
{
    return TripleText(FVersion, FSubVersion, FBuild);
}

std::string TDM_VersionManagement::GetServerVersion(const std::string& Server, const std::string& User,
                                                    const std::string& Password)
{
    if (rtl::UpperCase(FDriverName) != "INTRBASE")
        return {};
    ISC_STATUS_ARRAY status{};
    isc_svc_handle service = 0;
    const std::string name = Server.empty() ? std::string("service_mgr") : Server + ":service_mgr";
    std::string spb;
    spb += char(isc_spb_version);
    spb += char(isc_spb_current_version);
    auto add = [&spb](char tag, const std::string& value) {
        if (value.size() > 255)
            return;
        spb += tag;
        spb += char(value.size());
        spb += value;
    };
    add(isc_spb_user_name, User);
    add(isc_spb_password, Password);
    if (isc_service_attach(status, 0, name.c_str(), &service, static_cast<unsigned short>(spb.size()), spb.data()))
        return {};
    const char request[] = {isc_info_svc_server_version};
    std::array<char, 512> buffer{};
    std::string version;
    if (!isc_service_query(status, &service, nullptr, 0, nullptr, sizeof(request), request,
                           static_cast<unsigned short>(buffer.size()), buffer.data())
        && buffer[0] == isc_info_svc_server_version) {
        const auto length = static_cast<size_t>(isc_vax_integer(buffer.data() + 1, 2));
        if (length + 3 <= buffer.size())
            version.assign(buffer.data() + 3, length);
    }
    isc_service_detach(status, &service);
    return version;
}
