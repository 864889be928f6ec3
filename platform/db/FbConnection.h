// A connection to a Firebird database and its transactions.
//
// Location: Database is a file path (opened by the embedded engine in this
// process) or "host:path" for a server; a non-empty Server is put in front of
// Database as "Server:Database". The embedded engine checks no password and
// gives another user no rights on SYSDBA's files, so the embedded connection
// always attaches as SYSDBA; a server gets Username and Password. The password
// is never written to a message or a log.
//
// The SQL dialect is read from the database when the connection opens, and
// every statement is prepared and run in it. The character set is NONE unless
// CharSet says otherwise: texts pass as bytes, unchanged.
//
// Transactions: every connection has a default transaction. While a transaction
// of the connection is active, statements run in it; otherwise each statement
// runs in a transaction of its own that commits when the statement is done
// (a query commits after it has read all its rows).
#pragma once

#include "DbCommon.h"
#include "FbClient.h"

#include "Component.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rtl {
class TStrings;
}

namespace db {

namespace fb {
class Statement;
}

class TFbTransaction;
class TFbCustomDataSet;

enum class TTransactionAction { taCommit, taRollback };

// How long the layer waits, in seconds: for a server to answer while a
// connection is made (ConnectTimeout; the engine's own default is three
// minutes) and for a record that another transaction has locked (LockTimeout;
// 0: do not wait, report the conflict at once). New connections start with these
// values; the program may change them, for example from its settings.
struct TFbTimeouts {
    int32_t ConnectTimeout = 15;
    int32_t LockTimeout = 10;
};
const TFbTimeouts& FbDefaultTimeouts();
void SetFbDefaultTimeouts(const TFbTimeouts& Value);

class TFbConnection : public rtl::TComponent {
    RTL_DECLARE_CLASS(TFbConnection)
public:
    explicit TFbConnection(rtl::TComponent* AOwner = nullptr);
    ~TFbConnection() override;
    void BeforeDestruction() override;

    const std::string& Database() const { return FDatabase; }
    void SetDatabase(const std::string& Value);
    const std::string& Server() const { return FServer; }
    void SetServer(const std::string& Value);
    const std::string& Username() const { return FUsername; }
    void SetUsername(const std::string& Value) { FUsername = Value; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& Value) { FPassword = Value; }
    const std::string& CharSet() const { return FCharSet; }
    void SetCharSet(const std::string& Value);
    const std::string& Role() const { return FRole; }
    void SetRole(const std::string& Value) { FRole = Value; }
    // Kept for callers that set them; a connection never prompts.
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
    const std::string& ProviderName() const { return FProviderName; }
    void SetProviderName(const std::string& Value) { FProviderName = Value; }
    // Seconds a server may take to answer while the connection is made; an
    // attach that takes longer fails with EFbError. 0: the engine's default.
    int32_t ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int32_t Value) { FConnectTimeout = Value; }
    // Seconds a statement waits for a record locked by another transaction
    // before it fails (0: it fails at once); transactions of the connection
    // that were not given their own value use it.
    int32_t LockTimeout() const { return FLockTimeout; }
    void SetLockTimeout(int32_t Value) { FLockTimeout = Value; }

    // What the client library is given: "Server:Database" or Database.
    std::string ConnectString() const;
    // The database is opened by the embedded engine (no host in the location).
    bool IsEmbedded() const { return !IsRemoteLocation(ConnectString()); }

    bool Connected() const { return FHandle != 0; }
    void SetConnected(bool Value);
    void Connect();
    void Disconnect();
    void Open() { Connect(); }
    void Close() { Disconnect(); }
    // The database's SQL dialect (read when the connection opened).
    int32_t SQLDialect() const { return FDialect; }

    // Creates the database file at Database (SQL dialect Dialect, character set
    // CharSet) and stays connected to it. Without ForcedWrites the engine leaves
    // writing to the operating system (much faster; for scratch databases).
    void CreateDatabase(int32_t Dialect = 1, int32_t PageSize = 8192, bool ForcedWrites = true);
    // Uses an attachment that the host opened (and keeps): Disconnect lets it go
    // without detaching it.
    void AttachHandle(TFbHandle Handle);
    TFbHandle Handle() const { return FHandle; }

    TFbTransaction* DefaultTransaction() const { return FDefaultTransaction; }
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // The transaction statements run in: Transaction when given, else the default.
    TFbTransaction* TransactionFor(TFbTransaction* Transaction) const;

    // Runs a statement without result; Params bind its ":name" parameters in
    // order of first appearance. Answers the rows affected.
    int64_t ExecSQL(const std::string& SQL, const std::vector<Variant>& Params = {});
    // Runs a statement as it stands: no parameters, a ":" is left to the engine
    // (procedure bodies use ":variable"). A select is refused, not run; the
    // values of a RETURNING clause or of an executed procedure are dropped.
    void ExecuteDirect(const std::string& SQL);

    // Catalogue.
    void GetTableNames(rtl::TStrings* List, bool SystemTables = false);
    // The exact catalogue name of a table (upper-cased match of a trimmed name);
    // "" when there is none.
    std::string FindTableName(const std::string& Name);
    std::string FindGeneratorName(const std::string& Name);
    // The next value of a generator: the name must be an identifier that the
    // catalogue knows, else EDatabaseError "Unknown generator 'X'".
    int64_t GenId(const std::string& Generator, int64_t Increment);
    // The server's version text through the services API.
    std::string ServerVersion();

    // The statement cache, for work that runs the same selects over and over
    // (one employee after the other). While it is open (opens nest), a select
    // that a dataset of this connection lets go is kept by its text, and a
    // dataset that prepares the same text takes the kept statement instead of
    // preparing it again. At most StatementCacheLimit statements are kept, the
    // least recently used go first; all go when the last open is closed and
    // when the connection closes. Only a text that was prepared before while
    // the cache is open is kept: a statement that runs once (it names one
    // employee, say) is let go at once, as without the cache. A kept statement keeps its tables in use:
    // change no table while the cache is open.
    void OpenStatementCache();
    void CloseStatementCache();
    bool StatementCacheOpen() const { return FStatementCacheOpens > 0; }
    size_t CachedStatements() const { return FCachedStatements.size(); }
    // How many statements datasets of this connection have prepared (a kept
    // statement taken again is not prepared).
    int64_t StatementsPrepared() const { return FStatementsPrepared; }
    static constexpr size_t StatementCacheLimit = 128;

    rtl::TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

private:
    friend class TFbTransaction;
    friend class TFbCustomDataSet;

    // A kept statement with the text Sql, taken out of the cache (null when
    // none is kept).
    std::unique_ptr<fb::Statement> TakeCachedStatement(const std::string& Sql);
    // Keeps a select without an open cursor while the cache is open; else, or
    // when one of the same text is kept already, the statement stays with the
    // caller (who drops it).
    void KeepStatement(std::unique_ptr<fb::Statement>& Statement);
    void DropCachedStatements();
    friend class TFbStatementScope;

    void CheckDisconnected() const;
    // Called in a catch handler around engine calls on this connection: an
    // engine error saying that the connection was lost is raised again naming
    // the database; any other exception is raised as it is.
    [[noreturn]] void RethrowNamed() const;
    std::vector<std::vector<Variant>> SelectRows(const std::string& SQL, const std::vector<Variant>& Params);
    void CheckConnected() const;
    void ReadDialect();
    void AddDataSet(TFbCustomDataSet* DataSet);
    void RemoveDataSet(TFbCustomDataSet* DataSet);
    void AddTransaction(TFbTransaction* Transaction);
    void RemoveTransaction(TFbTransaction* Transaction);
    TFbHandle* HandlePtr() { return &FHandle; }

    std::string FDatabase;
    std::string FServer;
    std::string FUsername;
    std::string FPassword;
    std::string FCharSet = "NONE";
    std::string FRole;
    std::string FProviderName;
    bool FLoginPrompt = false;
    int32_t FConnectTimeout;
    int32_t FLockTimeout;
    TFbHandle FHandle = 0;
    bool FOwnsHandle = true;
    int32_t FDialect = 1;
    TFbTransaction* FDefaultTransaction = nullptr;
    std::vector<TFbCustomDataSet*> FDataSets;
    std::vector<TFbTransaction*> FTransactions;
    int32_t FStatementCacheOpens = 0;
    int64_t FStatementsPrepared = 0;
    // The kept statements, the most recently kept first, and where each text is.
    std::list<std::unique_ptr<fb::Statement>> FCachedStatements;
    std::unordered_map<std::string, std::list<std::unique_ptr<fb::Statement>>::iterator> FCachedByText;
    // The texts let go while the cache is open (their hashes; at most
    // StatementCacheLimit * 64, then the record starts anew).
    std::unordered_set<size_t> FStatementTextsSeen;
};

class TFbTransaction : public rtl::TComponent {
    RTL_DECLARE_CLASS(TFbTransaction)
public:
    explicit TFbTransaction(rtl::TComponent* AOwner = nullptr);
    void BeforeDestruction() override;

    TFbConnection* Connection() const { return FConnection; }
    void SetConnection(TFbConnection* Value);
    // What happens to an active transaction when its connection closes.
    TTransactionAction DefaultCloseAction() const { return FDefaultCloseAction; }
    void SetDefaultCloseAction(TTransactionAction Value) { FDefaultCloseAction = Value; }

    bool Active() const { return FHandle != 0; }
    bool InTransaction() const { return Active(); }
    // Read committed, waiting up to LockTimeout seconds for locked records.
    void StartTransaction();
    void Commit();
    void Rollback();
    // Commit or roll back and carry on in the same transaction context.
    void CommitRetaining();
    void RollbackRetaining();
    // Seconds to wait for a locked record (0: none); -1 (the default): the
    // connection's LockTimeout.
    int32_t LockTimeout() const { return FLockTimeout; }
    void SetLockTimeout(int32_t Value) { FLockTimeout = Value; }
    // A read-only transaction: the engine refuses every statement in it that
    // writes. Takes effect at the next StartTransaction.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

private:
    friend class TFbConnection;
    friend class TFbCustomDataSet;
    friend class TFbStatementScope;

    // Ends the transaction with DefaultCloseAction (the connection is closing).
    void CloseWithDefaultAction();
    // Starts a transaction with this one's settings into Handle (this
    // transaction's own, or a statement scope's).
    void Start(TFbHandle* Handle);
    // Commits or rolls back the transaction in Handle through Call. On a lost
    // connection the transaction is gone: a rollback is done, a commit raises
    // the named error.
    void End(TFbHandle* Handle, intptr_t (*Call)(intptr_t*, TFbHandle*), bool Rollback);
    TFbHandle* HandlePtr() { return &FHandle; }

    TFbConnection* FConnection = nullptr;
    TTransactionAction FDefaultCloseAction = TTransactionAction::taRollback;
    TFbHandle FHandle = 0;
    int32_t FLockTimeout = -1;
    bool FReadOnly = false;
};

// Runs statements in the connection's active transaction, or in a transaction
// of its own that Done commits (and that is rolled back when the scope ends
// without Done). That own transaction has the settings of the transaction
// object the statements were given (or the default) but a handle of the
// scope's: the object stays inactive, so an open cursor's transaction is never
// joined, committed or rolled back by other statements or by the caller.
class TFbStatementScope {
public:
    TFbStatementScope(TFbConnection* Connection, TFbTransaction* Transaction);
    ~TFbStatementScope();
    TFbStatementScope(const TFbStatementScope&) = delete;
    TFbStatementScope& operator=(const TFbStatementScope&) = delete;

    TFbHandle* DbHandle() const { return FConnection->HandlePtr(); }
    TFbHandle* TrHandle() const { return FOwn ? &FOwnHandle : FTransaction->HandlePtr(); }
    // The statements run in a transaction of the scope's own (none was active).
    bool Own() const { return FOwn; }
    // Commits the scope's own transaction; when the commit fails the transaction
    // is rolled back and the failure raised.
    void Done();

private:
    TFbConnection* FConnection;
    TFbTransaction* FTransaction;
    bool FOwn = false;
    mutable TFbHandle FOwnHandle = 0;
};

// Opens the connection's statement cache for the scope's life.
class TFbStatementCache {
public:
    explicit TFbStatementCache(TFbConnection* Connection);
    ~TFbStatementCache();
    TFbStatementCache(const TFbStatementCache&) = delete;
    TFbStatementCache& operator=(const TFbStatementCache&) = delete;

private:
    TFbConnection* FConnection;
};

}  // namespace db
