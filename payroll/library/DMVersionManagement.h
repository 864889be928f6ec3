// The library's database connection and the keeping of the payroll database at
// the program's schema version.
//
// Connect opens the connection, registers it by name, checks the administration
// year, reads the database's version from TBL_VERSION and runs every missing
// dated update step of the update table in order. Each step runs in its own
// transaction together with the TBL_VERSION row that records it, so a step is
// either done and recorded or neither. A database newer than the program is
// refused before any step runs. After the steps, the schema corrections that
// the database lacks run on the same road (each in a transaction of its own,
// without a version row), except that a correction does not wait for a lock:
// one that meets another transaction's lock (an open write transaction on its
// table) is rolled back, named in a message and left to the next login, and
// the login goes on. So is one that the login's account has no right to make
// or even to test (a clerk's account, which may not change the schema, and
// may not read what the role does not cover yet), as the engine's codes say
// (db::EFbError::LacksRight): it waits for a login of the database's owner or
// SYSDBA, and the message says so; a correction that waited is tried once in
// a login. After the corrections ran, what is missing is judged again and
// what a correction made missing (the role's rights on what another made)
// runs in the same login, so that one login of the owner brings the database
// whole. Before steps run, generators that stand below their tables' keys are
// moved past them, so that the steps' inserts draw new keys.
//
// The steps change the schema, which only the database's owner and SYSDBA
// may do on a server: a login below the program's version whose account may
// not (a clerk's) runs no step and no correction. It ends with a message that
// the owner's or SYSDBA's login must first bring the administration to the
// program's version, and the administration stays as it was. So does a login
// whose version check or step the engine refuses for a missing right (an
// administration from before the administration role, which the account may
// not read yet), except that an account that lacks the role where the
// database has it is told so.
//
// One process at a time runs the steps of a database: a login that has work to
// do takes the update lock (a row lock on the oldest TBL_VERSION row, held by a
// second attachment of its own until its run ends), then reads the version
// again. A login that finds the lock taken says that an update is running and
// waits for it as long as its connection waits for a locked record; when that
// is not enough it is refused (EUpdateRunning) with that message, without a
// step run, a step reported broken off, or a request to end the host.
//
// What the data module needs of its surroundings goes through TVersionHooks:
// finding a step by name (by default in the library's own export table), the
// host's requests (start a program, terminate), the host program's path, and
// the progress display. Tests replace them.
#pragma once

#include "SchemaCorrections.h"
#include "UniKv.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The program's year; the update table is that year's.
extern int32_t ProgramYear;

// A login refused because another process was running the update steps of the
// database and did not finish in time.
class EUpdateRunning : public rtl::Exception {
    RTL_DECLARE_CLASS(EUpdateRunning)
public:
    using Exception::Exception;
};

struct TVersionHooks {
    // Runs the update step Name and answers its Boolean; raises when it fails.
    std::function<bool(const std::string& Name)> CallStep;
    // Asks the host (VantrelHostRequestKind); answers 0 when accepted, 2 for a
    // program that does not exist, 11 for one that cannot be run, else another
    // number.
    std::function<int(int Kind, const std::string& Program, const std::string& Parameters)> HostRequest;
    // The host program's file (absolute).
    std::function<std::string()> HostProgram;
    // Shows (or updates) the progress display; Reset puts its clock back, else
    // it moves on by one picture.
    std::function<void(const std::string& Title, const std::string& Text, bool Reset)> ShowProgress;
    std::function<void()> CloseProgress;
    // The schema corrections the database lacks, and applying one of them
    // (SchemaCorrections.h).
    std::function<std::vector<std::string>()> MissingCorrections;
    // Those of them that the dated steps need before they run.
    std::function<std::vector<std::string>()> MissingBeforeSteps;
    // Applying one, in the current transaction: its answer is what to tell
    // the clerk once it is committed.
    std::function<std::vector<std::string>(const std::string& Name)> ApplyCorrection;
    // The corrections that wait for the administrator, and why.
    std::function<std::vector<SchemaCorrections::TWaitingCorrection>()> WaitingCorrections;
};
// The hooks the data modules use from now on; empty members take the defaults.
void SetVersionHooks(const TVersionHooks& Hooks);
TVersionHooks& VersionHooks();

class TDM_VersionManagement {
public:
    TDM_VersionManagement();
    ~TDM_VersionManagement();
    TDM_VersionManagement(const TDM_VersionManagement&) = delete;
    TDM_VersionManagement& operator=(const TDM_VersionManagement&) = delete;

    const std::string& DataBaseName() const { return FDataBaseName; }
    const std::string& DriverName() const { return FDriverName; }
    void SetDriverName(const std::string& Value) { FDriverName = Value; }
    const std::string& Servername() const { return FServername; }
    void SetServername(const std::string& Value) { FServername = Value; }
    const std::string& Path() const { return FPath; }
    void SetPath(const std::string& Value) { FPath = Value; }
    const std::string& LastProgrammedVersion() const { return FLastProgrammedVersion; }
    const std::string& Melding() const { return FMelding; }
    bool UseMessage() const { return FUseMessage; }
    void SetUseMessage(bool Value) { FUseMessage = Value; }
    const std::string& ServerVersion() const { return FServerVersion; }
    int32_t AdministrationYear() const { return FAdminYear; }
    // The version the database stands at: year, sub-version, build.
    int32_t Version() const { return FVersion; }
    int32_t SubVersion() const { return FSubVersion; }
    int32_t Build() const { return FBuild; }

    // The component that owns UniKorvane (named "DM_VersionManagement"), for
    // whatever finds the login connection among a component's children.
    rtl::TComponent* Module() const { return FModule; }
    TUniKvConnection* UniKorvane() const { return FUniKorvane; }
    // The connection that adopted the host's attachment; nil before.
    TUniKvConnection* DB_Version() const { return FDBVersion; }

    // Adopts the host's open attachment as the database registered "KorVane"
    // for scripts.
    void AttachHostDatabase(unsigned int Handle);
    // Opens DatabasePath as the login connection, registers it under the
    // upper-cased ConnectionName, checks the year, updates the database and
    // reads the server's version. Errors pass to the caller.
    void Connect(const std::string& DatabasePath, const std::string& ConnectionName, const std::string& User,
                 const std::string& Password);

    void CheckVersion();
    void CheckAndUpdate();
    // Walks the update table from Version.SubVersion.Build (updated in place);
    // answers the reached version as "y.s.b".
    std::string RunUpdates(int32_t& Version, int32_t& SubVersion, int32_t& Build);
    void RunSubVersionStep(int32_t& Version, int32_t& SubVersion, int32_t& Build, int32_t NewSub,
                           const std::string& StepName, int32_t StepVersion);
    void RunBuildStep(int32_t& Version, int32_t& SubVersion, int32_t& Build, int32_t NewBuild,
                      const std::string& StepName, int32_t StepVersion, int32_t StepSub);
    // Runs one step and writes its TBL_VERSION row (RecordVersion) in one
    // transaction. Kind 1: sub-version step, 2: build step. Answers false when
    // no connection is registered under DataBaseName.
    bool RunUpdateInTransaction(int32_t Number, const std::string& StepName, int32_t Kind, int32_t RecordVersion,
                                int32_t RecordSub, int32_t RecordBuild);
    bool CallUpdateStep(const std::string& StepName);
    // Appends the TBL_VERSION row for the version (in the connection's current
    // transaction when one is active) and makes it the current version.
    void WriteVersion(int32_t Version, int32_t SubVersion, int32_t Build);
    const std::string& GetLastUpdateError() const { return FLastUpdateError; }
    void RemoveActivity(const std::string& Id);
    bool YearConversionDone();
    // Asks the host to start FileName with Parameters; shows why when it cannot.
    void StartProgram(const std::string& FileName, const std::string& Parameters);
    // The database server's version text; empty on any failure.
    std::string GetServerVersion(const std::string& Server, const std::string& User, const std::string& Password);

    // The program of an older year that opens an administration of Year
    // (already at least 2003), given the host program's file; empty when the
    // year is the program's own or newer.
    static std::string OlderProgram(const std::string& HostProgram, int32_t Year);

    // Applies the schema corrections the database lacks, each in its own
    // transaction, and those that they made missing; a failure is reported
    // and rolled back as a step's. Then says which corrections wait for the
    // administrator.
    void RunSchemaCorrections();

private:
    // Applies the corrections Names, each in its own transaction without
    // waiting for locks; one that meets a lock, or that the login's account
    // may not make, is rolled back and named in a message (once in a login),
    // and the others go on. Another failure is reported and rolled back as a
    // step's, and raised.
    void RunCorrections(const std::vector<std::string>& Names);
    // The message for the correction Name that the login's account may not
    // make: it waits for the database's owner or SYSDBA.
    std::string RightsWaitingText(const std::string& Name);
    // The message for a login below the program's version whose account may
    // not change the schema: the owner's or SYSDBA's login updates first.
    std::string UpdateWaitsText();
    // The message for a login whose account may not read the administration:
    // that the account lacks the administration role, where the database has
    // it and the connection works without it; else UpdateWaitsText (an
    // administration from before the role, or whose role lacks a right).
    std::string ReadRefusalText();
    // Ends the login with Text: shown, LastUpdateError, the host asked to
    // end, and raised.
    [[noreturn]] void RefuseLogin(const std::string& Text);
    void RequestTerminate();
    // Reads the current version from TBL_VERSION.
    void ReadVersion();
    // Waits for the update lock (see above); raises EUpdateRunning when
    // another process holds it longer than the wait.
    std::unique_ptr<TUniKvConnection, void (*)(TUniKvConnection*)> TakeUpdateLock();
    // Rolls the step back and composes LastUpdateError for its Error (kind
    // 4: the schema correction Correction). Answers true when the engine
    // refused for a right the login's account lacks: LastUpdateError is then
    // UpdateWaitsText.
    bool FailStep(TUniKvConnection* Connection, int32_t Kind, int32_t Number, const std::exception& Error,
                  const std::string& Correction = {});
    std::string VersionText() const;

    std::string FDataBaseName;
    std::string FDriverName = "INTRBASE";
    std::string FServername;
    std::string FPath;
    std::string FLastProgrammedVersion;
    std::string FMelding;
    bool FUseMessage = true;
    std::string FServerVersion;
    std::string FUser;
    std::string FLastUpdateError;
    int32_t FAdminYear = 0;
    int32_t FVersion = 0;
    int32_t FSubVersion = 0;
    int32_t FBuild = 0;
    // The corrections that waited in this login (for a lock or for rights).
    std::set<std::string> FWaited;
    rtl::TComponent* FModule;
    TUniKvConnection* FUniKorvane;
    TUniKvConnection* FDBVersion = nullptr;
};
