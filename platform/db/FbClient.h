// The Firebird client library as this layer uses it: the engine's errors and the
// environment of the embedded engine.
//
// Embedded engine. A database location without a host ("/data/payroll.fdb") is
// opened by the engine inside this process (libfbclient loads Debian's
// firebird3.0-server-core plugin); no server and no set-up are needed. Before its
// first call into the client library the layer prepares, once per process:
//   - a private configuration folder whose firebird.conf sets
//     "ServerMode = SuperClassic" (so that two processes, a test and a tool, can
//     open one database file at once), which links to the installed engine's
//     plugins.conf, firebird.msg, plugins and UDF and holds a copy of its
//     character-set module (intl); FIREBIRD points at it. It lives in
//     $XDG_RUNTIME_DIR/kel-firebird, or in /tmp/kel-firebird-<uid> when that
//     variable is not set. A FIREBIRD already set in the environment is respected.
//   - the lock folder (FIREBIRD_LOCK), where the engines of all processes that
//     open one file meet to coordinate their writes. Two engines with different
//     lock folders would write one file without knowing of each other and lose
//     rows silently, so the folder is the same for every process and every user,
//     whatever their environment: the engine's own default, /tmp/firebird, which
//     Firebird's tools (isql-fb, gbak) use too. A FIREBIRD_LOCK in the environment
//     is overridden. A process that cannot use the folder (another user's, without
//     access through its group) gets EDatabaseError before anything is opened; an
//     engine that holds a file in a mode that cannot be shared (ServerMode Super)
//     makes the attach of the others fail with EFbError, never a silent loss.
#pragma once

#include "DbCommon.h"

#include <cstdint>
#include <string>

namespace db {

// An error reported by the database engine: its message text, the engine's error
// code (for example 335544665, a unique key violation) and the SQL code (-803).
class EFbError : public EDatabaseError {
    RTL_DECLARE_CLASS(EFbError)
public:
    EFbError(std::string Message, int64_t ErrorCode, int32_t SQLCode, std::string Statement = {})
        : EDatabaseError(std::move(Message)), FErrorCode(ErrorCode), FSQLCode(SQLCode),
          FStatement(std::move(Statement))
    {
    }

    int64_t ErrorCode() const { return FErrorCode; }
    int32_t SQLCode() const { return FSQLCode; }
    // The statement that failed, when the error came from one.
    const std::string& Statement() const { return FStatement; }
    // The engine said that the connection to the database is gone (a server
    // that stopped or cannot be reached any more): the attachment and its
    // transactions are lost, and nothing that was not committed is saved.
    bool ConnectionLost() const { return FConnectionLost; }
    // A unique constraint or a unique index refused a value that is there already.
    bool DuplicateKey() const;
    void SetConnectionLost(bool Value) { FConnectionLost = Value; }
    // The statement or commit could not get a lock that another transaction
    // holds: a record it changed (an update conflict or deadlock), or a table it
    // writes that a change of the schema needs for itself ("object ... is in
    // use"), at once in a transaction that does not wait or after its lock
    // time-out. Ending the transaction and trying again later can succeed.
    bool LockConflict() const { return FLockConflict; }
    void SetLockConflict(bool Value) { FLockConflict = Value; }
    // The engine refused the statement because the account lacks a right, by
    // one of its codes anywhere in the error (not by its text): no permission
    // on an object (reading a table, drawing from a generator, altering a
    // table, creating a database), no right to change the schema ("There is
    // no privilege for this operation": creating a table, generator, view or
    // role), or no right to pass a right on (a grant without the grant option,
    // a role granted without its admin option), or to take back another
    // account's grant.
    bool LacksRight() const { return FLacksRight; }
    void SetLacksRight(bool Value) { FLacksRight = Value; }

private:
    int64_t FErrorCode;
    int32_t FSQLCode;
    std::string FStatement;
    bool FConnectionLost = false;
    bool FLockConflict = false;
    bool FLacksRight = false;
};

// Engine error codes that callers test for.
constexpr int64_t fbUniqueKeyViolation = 335544665;  // isc_unique_key_violation
constexpr int64_t fbForeignKeyViolation = 335544466;  // isc_foreign_key
constexpr int64_t fbDuplicateIndexKey = 335544349;    // isc_no_dup: a unique index that is no constraint

// An attachment handle of the client library (isc_db_handle).
using TFbHandle = uint32_t;

// The lock folder that every process uses (see above).
constexpr const char* kSharedLockFolder = "/tmp/firebird";

// Prepares the embedded engine's folders and environment (see above); idempotent.
// Raises EDatabaseError when a folder cannot be made safely.
void PrepareFirebirdEnvironment();
// The folders in use (after PrepareFirebirdEnvironment).
std::string FirebirdConfigFolder();
std::string FirebirdLockFolder();

// True when Location names a database on a server ("host:path", "inet://...");
// false for a local file, which the embedded engine opens.
bool IsRemoteLocation(const std::string& Location);

// The version text of a Firebird server through its services API ("LI-V3.0.11.33637
// Firebird 3.0"). An empty Server asks the embedded engine. Raises EFbError on failure.
std::string GetFbServerVersion(const std::string& Server, const std::string& User, const std::string& Password);

}  // namespace db
