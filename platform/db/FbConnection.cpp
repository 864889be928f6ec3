/*
 * Holds one attachment to a Firebird database, opened by name, created, or adopted from an
 * existing handle, and keeps lists of the datasets and transactions that point at it so that
 * disconnecting or destroying it can let them go. TFbTransaction builds a read-committed
 * transaction parameter block and ends transactions through one routine that treats a lost
 * connection specially. TFbStatementScope lends a statement either the given or default
 * transaction, or a private one that Done commits and the destructor otherwise rolls back.
 * Prepared select statements can be kept between calls while a TFbStatementCache is open, keyed by
 * their SQL text. Disconnect ends transactions, then lets datasets free their statements, then
 * drops the cache, and only then detaches.
 */
#include "FbConnection.h"

#include "ClassBuilder.h"
#include "FbApi.h"
#include "FbDataSet.h"
#include "SqlText.h"
#include "StringList.h"
#include "SysUtils.h"

#include <algorithm>
#include <exception>

namespace db {

RTL_IMPLEMENT_CLASS(TFbConnection, rtl::TComponent,
    .Property("Database", &TFbConnection::Database, &TFbConnection::SetDatabase)
    .Property("Server", &TFbConnection::Server, &TFbConnection::SetServer)
    .Property("Username", &TFbConnection::Username, &TFbConnection::SetUsername)
    .Property("CharSet", &TFbConnection::CharSet, &TFbConnection::SetCharSet)
    .Property("LoginPrompt", &TFbConnection::LoginPrompt, &TFbConnection::SetLoginPrompt)
    .Property("ProviderName", &TFbConnection::ProviderName, &TFbConnection::SetProviderName)
    .Property("Connected", &TFbConnection::Connected, &TFbConnection::SetConnected))
RTL_IMPLEMENT_CLASS(TFbTransaction, rtl::TComponent)

namespace {

// Appends one parameter block item as tag, one length byte, then the bytes; cutting to 255 keeps
// the length within that byte, so a longer value is silently shortened. For "SYSDBA" this appends
// the tag, 6, then the six characters.
void AddText(std::string& pb, char item, const std::string& value)
{
    std::string v = value.substr(0, 255);
    pb += item;
    pb += static_cast<char>(v.size());
    pb += v;
}

// Appends tag, length 4, then the value least significant byte first: a page size of 8192 (0x2000)
// becomes 00 20 00 00.
void AddInt(std::string& pb, char item, int32_t value)
{
    pb += item;
    pb += static_cast<char>(4);
    for (int i = 0; i < 4; ++i)
        pb += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// A failed attach or create names the database in front of the engine's text
// (which names at most the host); an engine of another process that holds the
// file in a mode that cannot be shared gets a plain explanation.
[[noreturn]] void RaiseAttachError(const ISC_STATUS* status, const std::string& location, const char* what)
{
    // status[1] is the main engine error code, used as ErrorCode of the raised error.
    std::string text = std::string(what) + " " + location + ":\n";
    if (fb::StatusHas(status, isc_already_opened))
        text += "The file is in use by a Firebird engine that does not share it (another process opened it "
                "with ServerMode Super); it cannot be opened until that process lets it go.\n";
    text += fb::StatusText(status);
    EFbError error(text, status[1], static_cast<int32_t>(isc_sqlcode(status)));
    error.SetLacksRight(fb::LacksRight(status));
    throw error;
}

// The host part of a server location ("host:path", "inet://host/path").
std::string HostOf(const std::string& location)
{
    size_t scheme = location.find("://");
    if (scheme != std::string::npos) {
        size_t start = scheme + 3;
        size_t slash = location.find('/', start);
        return location.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    }
    size_t colon = location.find(':');
    return colon == std::string::npos ? "" : location.substr(0, colon);
}

}  // namespace

// ---------------------------------------------------------------- TFbConnection

namespace {

// One shared instance for the process; connections copy its values when constructed, so a change
// through SetFbDefaultTimeouts reaches only connections made afterwards.
TFbTimeouts& DefaultTimeouts()
{
    static TFbTimeouts timeouts;
    return timeouts;
}

}  // namespace

const TFbTimeouts& FbDefaultTimeouts()
{
    return DefaultTimeouts();
}

void SetFbDefaultTimeouts(const TFbTimeouts& Value)
{
    DefaultTimeouts() = Value;
}

TFbConnection::TFbConnection(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FConnectTimeout(FbDefaultTimeouts().ConnectTimeout),
      FLockTimeout(FbDefaultTimeouts().LockTimeout)
{
    // SetConnection registers the default transaction in FTransactions, so Disconnect ends it like
    // any other.
    FDefaultTransaction = rtl::New<TFbTransaction>();
    FDefaultTransaction->SetConnection(this);
}

// Only clears back pointers so that surviving datasets and transactions never reach this object
// after it is freed.
TFbConnection::~TFbConnection()
{
    // BeforeDestruction has normally let everything go; this covers a connection
    // that was deleted without it.
    for (TFbCustomDataSet* dataSet : FDataSets)
        dataSet->FConnection = nullptr;
    for (TFbTransaction* transaction : FTransactions)
        transaction->FConnection = nullptr;
}

void TFbConnection::BeforeDestruction()
{
    try {
        Disconnect();
    } catch (const std::exception&) {
        // The attachment is gone either way; a destructor path reports nothing.
    }
    // Copies are iterated because ConnectionDestroyed and SetConnection(nullptr) call back into
    // RemoveDataSet and RemoveTransaction, which erase from the member vectors.
    const std::vector<TFbCustomDataSet*> dataSets = FDataSets;
    for (TFbCustomDataSet* dataSet : dataSets)
        dataSet->ConnectionDestroyed(this);
    FDataSets.clear();
    // The default transaction is cleared first and then destroyed (its own BeforeDestruction
    // unlinks it); other transactions are only unlinked, since this connection does not own them.
    TFbTransaction* defaultTransaction = FDefaultTransaction;
    FDefaultTransaction = nullptr;
    const std::vector<TFbTransaction*> transactions = FTransactions;
    for (TFbTransaction* transaction : transactions)
        if (transaction != defaultTransaction)
            transaction->SetConnection(nullptr);
    rtl::Destroy(defaultTransaction);
    rtl::TComponent::BeforeDestruction();
}

void TFbConnection::CheckDisconnected() const
{
    if (Connected())
        DatabaseError("Cannot perform this operation on an open connection", this);
}

void TFbConnection::CheckConnected() const
{
    if (!Connected())
        DatabaseError("Connection is not open", this);
}

void TFbConnection::SetDatabase(const std::string& Value)
{
    // Assigning the current value is a no-op even while connected; any other value needs a closed
    // connection.
    if (Value == FDatabase)
        return;
    CheckDisconnected();
    FDatabase = Value;
}

void TFbConnection::SetServer(const std::string& Value)
{
    if (Value == FServer)
        return;
    CheckDisconnected();
    FServer = Value;
}

void TFbConnection::SetCharSet(const std::string& Value)
{
    // Unlike Database and Server there is no equality check, so even setting the same value on an
    // open connection raises.
    CheckDisconnected();
    FCharSet = Value;
}

std::string TFbConnection::ConnectString() const
{
    // Server "db1" and Database "/data/x.fdb" give "db1:/data/x.fdb"; an empty Server gives the
    // bare path, which the embedded engine opens.
    return FServer.empty() ? FDatabase : FServer + ":" + FDatabase;
}

void TFbConnection::SetConnected(bool Value)
{
    if (Value)
        Connect();
    else
        Disconnect();
}

void TFbConnection::Connect()
{
    if (Connected())
        return;
    // BeforeConnect runs before the location is read, so a handler can still set Database or
    // Server.
    if (BeforeConnect)
        BeforeConnect(this);
    std::string location = ConnectString();
    if (location.empty())
        DatabaseError("No database given for the connection", this);
    PrepareFirebirdEnvironment();
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    // When IsEmbedded reports true the user is always SYSDBA and no password is sent.
    bool embedded = IsEmbedded();
    std::string user = embedded ? std::string("SYSDBA") : FUsername;
    if (!user.empty())
        AddText(dpb, isc_dpb_user_name, user);
    if (!embedded && !FPassword.empty())
        AddText(dpb, isc_dpb_password, FPassword);
    if (!FCharSet.empty())
        AddText(dpb, isc_dpb_lc_ctype, FCharSet);
    if (!FRole.empty())
        AddText(dpb, isc_dpb_sql_role_name, FRole);
    // The engine's connection timeout also ends a handshake that a server
    // accepted and never answered.
    if (FConnectTimeout > 0)
        AddInt(dpb, isc_dpb_connect_timeout, FConnectTimeout);
    fb::Status st;
    TFbHandle handle = 0;
    // FHandle is only written after a successful attach, so a failure leaves the connection
    // closed.
    if (isc_attach_database(&st, 0, location.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data()) != 0)
        RaiseAttachError(st.v, location, "Cannot open the database");
    FHandle = handle;
    FOwnsHandle = true;
    ReadDialect();
    if (AfterConnect)
        AfterConnect(this);
}

void TFbConnection::CreateDatabase(int32_t Dialect, int32_t PageSize, bool ForcedWrites)
{
    CheckDisconnected();
    std::string location = ConnectString();
    if (location.empty())
        DatabaseError("No database given for the connection", this);
    PrepareFirebirdEnvironment();
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    bool embedded = IsEmbedded();
    // The user name item is always written here, with length 0 when FUsername is empty.
    AddText(dpb, isc_dpb_user_name, embedded ? std::string("SYSDBA") : FUsername);
    if (!embedded && !FPassword.empty())
        AddText(dpb, isc_dpb_password, FPassword);
    AddInt(dpb, isc_dpb_page_size, PageSize);
    AddInt(dpb, isc_dpb_sql_dialect, Dialect);
    AddInt(dpb, isc_dpb_force_write, ForcedWrites ? 1 : 0);
    // The character set becomes both the new database's default and this attachment's connection
    // character set.
    if (!FCharSet.empty()) {
        AddText(dpb, isc_dpb_set_db_charset, FCharSet);
        AddText(dpb, isc_dpb_lc_ctype, FCharSet);
    }
    fb::Status st;
    TFbHandle handle = 0;
    if (isc_create_database(&st, 0, location.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data(), 0) != 0)
        RaiseAttachError(st.v, location, "Cannot create the database");
    FHandle = handle;
    FOwnsHandle = true;
    ReadDialect();
    if (AfterConnect)
        AfterConnect(this);
}

// Adopts a handle opened elsewhere; FOwnsHandle false keeps Disconnect from detaching it. If
// reading the dialect fails, the connection returns to its closed state before the error
// propagates.
void TFbConnection::AttachHandle(TFbHandle Handle)
{
    CheckDisconnected();
    if (Handle == 0)
        DatabaseError("No database handle given", this);
    PrepareFirebirdEnvironment();
    FHandle = Handle;
    FOwnsHandle = false;
    try {
        ReadDialect();
    } catch (...) {
        FHandle = 0;
        FOwnsHandle = true;
        throw;
    }
}

// The reply is the item tag, a two-byte length, then the value, both read by isc_vax_integer; a
// length of 1 with value 3 gives dialect 3. A missing item or a value below 1 leaves dialect 1.
void TFbConnection::ReadDialect()
{
    fb::Status st;
    char item = isc_info_db_sql_dialect;
    char info[32] = {};
    fb::Check(isc_database_info(&st, &FHandle, 1, &item, sizeof info, info), st.v);
    FDialect = 1;
    if (info[0] == isc_info_db_sql_dialect) {
        auto length = static_cast<short>(isc_vax_integer(info + 1, 2));
        FDialect = static_cast<int32_t>(isc_vax_integer(info + 3, length));
    }
    if (FDialect < 1)
        FDialect = 1;
}

void TFbConnection::Disconnect()
{
    if (!Connected())
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    // Transactions that end with a commit report a failure (their work is not
    // saved); a lost connection is reported by them, never by the detach.
    std::exception_ptr failure;
    const std::vector<TFbTransaction*> transactions = FTransactions;
    for (TFbTransaction* transaction : transactions) {
        if (!transaction->Active())
            continue;
        try {
            transaction->CloseWithDefaultAction();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Prepared statements belong to the attachment: they go before it.
    const std::vector<TFbCustomDataSet*> dataSets = FDataSets;
    for (TFbCustomDataSet* dataSet : dataSets)
        dataSet->ConnectionClosing();
    DropCachedStatements();
    if (FOwnsHandle) {
        fb::Status st;
        // A detach error is dropped when a transaction already failed or when the connection is
        // lost anyway.
        if (isc_detach_database(&st, &FHandle) != 0 && !failure && !fb::ConnectionLost(st.v)) {
            try {
                fb::Raise(st.v);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // The handle is reset whether or not the detach succeeded, so the connection always reads as
    // closed afterwards.
    FHandle = 0;
    FOwnsHandle = true;
    if (AfterDisconnect)
        AfterDisconnect(this);
    if (failure)
        std::rethrow_exception(failure);
}

void TFbConnection::AddDataSet(TFbCustomDataSet* DataSet)
{
    // Registering a dataset twice keeps one entry.
    if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end())
        FDataSets.push_back(DataSet);
}

void TFbConnection::RemoveDataSet(TFbCustomDataSet* DataSet)
{
    std::erase(FDataSets, DataSet);
}

void TFbConnection::AddTransaction(TFbTransaction* Transaction)
{
    // Registering a transaction twice keeps one entry.
    if (std::find(FTransactions.begin(), FTransactions.end(), Transaction) == FTransactions.end())
        FTransactions.push_back(Transaction);
}

void TFbConnection::RemoveTransaction(TFbTransaction* Transaction)
{
    std::erase(FTransactions, Transaction);
}

void TFbConnection::StartTransaction()
{
    FDefaultTransaction->StartTransaction();
}

void TFbConnection::Commit()
{
    FDefaultTransaction->Commit();
}

void TFbConnection::Rollback()
{
    FDefaultTransaction->Rollback();
}

bool TFbConnection::InTransaction() const
{
    return FDefaultTransaction && FDefaultTransaction->Active();
}

TFbTransaction* TFbConnection::TransactionFor(TFbTransaction* Transaction) const
{
    // A null transaction means the connection's default one.
    return Transaction ? Transaction : FDefaultTransaction;
}

namespace {

// Binds values to the unique parameter names in order of first appearance.
void BindPositional(fb::Statement& statement, const TParsedSql& parsed, const std::vector<Variant>& params,
                    TFbStatementScope& scope, const rtl::TComponent* owner)
{
    // For "a = :x or b = :y or c = :x" the names x, y, x give unique [x, y] and slot [0, 1, 0]:
    // two values are needed, and variables 0, 1 and 2 receive values 0, 1 and 0. Names that
    // SameName reports equal share one value.
    std::vector<std::string> unique;
    std::vector<size_t> slot;
    for (const std::string& name : parsed.ParamNames) {
        auto it = std::find_if(unique.begin(), unique.end(), [&](const std::string& u) { return SameName(u, name); });
        slot.push_back(static_cast<size_t>(it - unique.begin()));
        if (it == unique.end())
            unique.push_back(name);
    }
    if (unique.size() != params.size())
        DatabaseError("The statement has " + std::to_string(unique.size()) + " parameters and " +
                          std::to_string(params.size()) + " values were given",
                      owner);
    // Each occurrence is bound separately because the prepared text has one placeholder per
    // occurrence.
    for (size_t i = 0; i < slot.size(); ++i)
        statement.In().Bind(static_cast<int>(i), params[slot[i]], TFieldType::ftUnknown, scope.DbHandle(),
                            scope.TrHandle());
}

}  // namespace

// The function try block sends every error through RethrowNamed, which renames only
// lost-connection errors.
int64_t TFbConnection::ExecSQL(const std::string& SQL, const std::vector<Variant>& Params)
try {
    CheckConnected();
    TParsedSql parsed = ParseSqlParams(SQL);
    TFbStatementScope scope(this, nullptr);
    fb::Statement statement(&FHandle, static_cast<unsigned short>(FDialect));
    statement.Prepare(scope.TrHandle(), parsed.Text);
    BindPositional(statement, parsed, Params, scope, this);
    statement.Execute(scope.TrHandle());
    // Fetches until the engine reports no more rows; the rows themselves are discarded.
    while (statement.Fetch()) {
    }
    int64_t rows = statement.RowsAffected();
    // Commits a private transaction only; on an exception the scope's destructor rolls it back
    // instead.
    scope.Done();
    return rows;
} catch (...) {
    RethrowNamed();
}

// Runs the text once without preparing it, so it takes no parameters.
void TFbConnection::ExecuteDirect(const std::string& SQL)
try {
    CheckConnected();
    TFbStatementScope scope(this, nullptr);
    fb::Status st;
    if (isc_dsql_execute_immediate(&st, &FHandle, scope.TrHandle(), 0, SQL.c_str(),
                                   static_cast<unsigned short>(FDialect), nullptr) != 0) {
        // The engine refuses a select (a statement with a cursor) before
        // running it; its "No SQLDA for output values provided" says little.
        if (fb::StatusHas(st.v, isc_dsql_no_output_sqlda))
            throw EFbError("A select is not run here: its rows would go nowhere. The statement: " + SQL,
                           isc_dsql_no_output_sqlda, -502, SQL);
        fb::Raise(st.v, SQL);
    }
    scope.Done();
} catch (...) {
    RethrowNamed();
}

// Must be called inside a catch handler, since the bare throw rethrows the exception in flight.
// Anything that is not an EFbError propagates unchanged.
void TFbConnection::RethrowNamed() const
{
    try {
        throw;
    } catch (const EFbError& E) {
        const std::string prefix = "The connection to the database " + ConnectString() + " was lost";
        // The prefix test keeps an error that already passed through here, for example from a
        // nested call, from being named twice.
        if (!E.ConnectionLost() || E.Message().starts_with(prefix))
            throw;
        EFbError named(prefix + ": nothing that was not committed is saved.\n" + E.Message(), E.ErrorCode(),
                       E.SQLCode(), E.Statement());
        named.SetConnectionLost(true);
        throw named;
    }
}

// Collects every row in memory before returning, one Variant per output column.
std::vector<std::vector<Variant>> TFbConnection::SelectRows(const std::string& SQL, const std::vector<Variant>& Params)
try {
    CheckConnected();
    TParsedSql parsed = ParseSqlParams(SQL);
    TFbStatementScope scope(this, nullptr);
    fb::Statement statement(&FHandle, static_cast<unsigned short>(FDialect));
    statement.Prepare(scope.TrHandle(), parsed.Text);
    BindPositional(statement, parsed, Params, scope, this);
    statement.Execute(scope.TrHandle());
    std::vector<std::vector<Variant>> rows;
    while (statement.Fetch()) {
        std::vector<Variant> row;
        for (int i = 0; i < statement.Out().Count(); ++i)
            row.push_back(statement.Out().Value(i, scope.DbHandle(), scope.TrHandle()));
        rows.push_back(std::move(row));
    }
    scope.Done();
    return rows;
} catch (...) {
    RethrowNamed();
}

void TFbConnection::GetTableNames(rtl::TStrings* List, bool SystemTables)
{
    std::string sql = "select rdb$relation_name from rdb$relations";
    if (!SystemTables)
        sql += " where rdb$system_flag is null or rdb$system_flag = 0";
    sql += " order by 1";
    // Names are trimmed because the catalog stores them in padded fixed-length columns; EndUpdate
    // runs on both the failing and the normal path.
    List->BeginUpdate();
    try {
        List->Clear();
        for (const auto& row : SelectRows(sql, {}))
            List->Add(rtl::Trim(row[0].AsString()));
    } catch (...) {
        List->EndUpdate();
        throw;
    }
    List->EndUpdate();
}

std::string TFbConnection::FindTableName(const std::string& Name)
{
    // Matches case-insensitively and returns the name as stored, trimmed; an unknown name gives
    // "".
    auto rows = SelectRows("select rdb$relation_name from rdb$relations where upper(rdb$relation_name) = :name",
                           {Variant(rtl::UpperCase(rtl::Trim(Name)))});
    return rows.empty() ? std::string() : rtl::Trim(rows[0][0].AsString());
}

std::string TFbConnection::FindGeneratorName(const std::string& Name)
{
    auto rows = SelectRows("select rdb$generator_name from rdb$generators where upper(rdb$generator_name) = :name",
                           {Variant(rtl::UpperCase(rtl::Trim(Name)))});
    return rows.empty() ? std::string() : rtl::Trim(rows[0][0].AsString());
}

int64_t TFbConnection::GenId(const std::string& Generator, int64_t Increment)
{
    // The generator name is written into the SQL text, so it must pass IsSqlIdentifier and exist
    // in the catalog first; anything else raises "Unknown generator".
    std::string name = IsSqlIdentifier(Generator) ? FindGeneratorName(Generator) : std::string();
    if (name.empty())
        DatabaseError("Unknown generator '" + Generator + "'", this);
    auto rows = SelectRows("select gen_id(" + name + ", " + std::to_string(Increment) + ") from rdb$database", {});
    // at() raises std::out_of_range if the select returned no row.
    return rows.at(0).at(0).AsInt64();
}

std::string TFbConnection::ServerVersion()
{
    // An embedded connection asks the embedded engine; otherwise the host part of the location is
    // queried with this connection's account.
    if (IsEmbedded())
        return GetFbServerVersion("", "", "");
    return GetFbServerVersion(HostOf(ConnectString()), FUsername, FPassword);
}

// ---------------------------------------------------------------- TFbTransaction

TFbTransaction::TFbTransaction(rtl::TComponent* AOwner) : rtl::TComponent(AOwner)
{
}

// A failed default close is swallowed here, since a destructor path has no caller to report to.
void TFbTransaction::BeforeDestruction()
{
    if (Active()) {
        try {
            CloseWithDefaultAction();
        } catch (const std::exception&) {
            // CloseWithDefaultAction rolled back; nothing is left to report to.
        }
    }
    SetConnection(nullptr);
    rtl::TComponent::BeforeDestruction();
}

// Keeps the connection's FTransactions list matching this pointer, removing from the old
// connection before adding to the new one.
void TFbTransaction::SetConnection(TFbConnection* Value)
{
    if (Value == FConnection)
        return;
    if (Active())
        DatabaseError("Cannot change the connection of an active transaction", this);
    if (FConnection)
        FConnection->RemoveTransaction(this);
    FConnection = Value;
    if (FConnection)
        FConnection->AddTransaction(this);
}

void TFbTransaction::StartTransaction()
{
    if (Active())
        DatabaseError("Transaction is active already", this);
    Start(&FHandle);
}

// The handle is passed in so a scope can start a private transaction into its own variable with
// these settings while this object stays inactive.
void TFbTransaction::Start(TFbHandle* Handle)
{
    if (!FConnection)
        DatabaseError("The transaction has no connection", this);
    FConnection->CheckConnected();
    std::string tpb;
    tpb += static_cast<char>(isc_tpb_version3);
    tpb += static_cast<char>(FReadOnly ? isc_tpb_read : isc_tpb_write);
    tpb += static_cast<char>(isc_tpb_read_committed);
    tpb += static_cast<char>(isc_tpb_rec_version);
    // A lock timeout of this transaction at 0 or above overrides the connection's: with -1 here
    // and 10 on the connection it waits up to 10 seconds; a result of 0 or less means nowait.
    int32_t lockTimeout = FLockTimeout >= 0 ? FLockTimeout : FConnection->LockTimeout();
    if (lockTimeout > 0) {
        tpb += static_cast<char>(isc_tpb_wait);
        AddInt(tpb, isc_tpb_lock_timeout, lockTimeout);
    } else {
        tpb += static_cast<char>(isc_tpb_nowait);
    }
    fb::Status st;
    if (isc_start_transaction(&st, Handle, 1, FConnection->HandlePtr(), static_cast<unsigned short>(tpb.size()),
                              tpb.data()) != 0) {
        try {
            fb::Raise(st.v);
        } catch (...) {
            FConnection->RethrowNamed();
        }
    }
}

// Call is one of the engine's commit or rollback entry points. A successful commit or rollback
// clears the handle in the engine; the retaining forms keep it open.
void TFbTransaction::End(TFbHandle* Handle, intptr_t (*Call)(intptr_t*, TFbHandle*), bool Rollback)
{
    if (*Handle == 0)
        DatabaseError("Transaction is not active", this);
    fb::Status st;
    if (Call(&st, Handle) == 0)
        return;
    if (!fb::ConnectionLost(st.v))
        fb::Raise(st.v);
    // The transaction went with its connection: the server has undone it, and
    // the client keeps nothing that a later call could end.
    *Handle = 0;
    // A lost connection already undid the work, so a rollback counts as done; a commit raises,
    // named as a lost connection.
    if (Rollback)
        return;
    try {
        fb::Raise(st.v);
    } catch (...) {
        FConnection->RethrowNamed();
    }
}

void TFbTransaction::Commit()
{
    End(&FHandle, isc_commit_transaction, false);
}

void TFbTransaction::Rollback()
{
    End(&FHandle, isc_rollback_transaction, true);
}

void TFbTransaction::CommitRetaining()
{
    End(&FHandle, isc_commit_retaining, false);
}

void TFbTransaction::RollbackRetaining()
{
    End(&FHandle, isc_rollback_retaining, true);
}

void TFbTransaction::CloseWithDefaultAction()
{
    if (!Active())
        return;
    if (FDefaultCloseAction == TTransactionAction::taRollback) {
        Rollback();
        return;
    }
    // A failed commit is followed by a rollback; if that also fails the handle is cleared so the
    // transaction reads inactive. The commit's error is rethrown either way.
    try {
        Commit();
    } catch (...) {
        fb::Status st;
        if (isc_rollback_transaction(&st, &FHandle) != 0)
            FHandle = 0;
        throw;
    }
}

// ---------------------------------------------------------------- TFbStatementScope

void TFbConnection::OpenStatementCache()
{
    // A counter, so nested TFbStatementCache objects share one cache that stays open until the
    // outermost closes.
    ++FStatementCacheOpens;
}

void TFbConnection::CloseStatementCache()
{
    // The greater-than test keeps an unmatched close from underflowing the counter.
    if (FStatementCacheOpens > 0 && --FStatementCacheOpens == 0)
        DropCachedStatements();
}

void TFbConnection::DropCachedStatements()
{
    FCachedByText.clear();
    FCachedStatements.clear();
    FStatementTextsSeen.clear();
}

// The statement leaves the cache and belongs to the caller; FCachedStatements holds the order,
// newest first, and FCachedByText maps each text to its list position. Unknown text gives null.
std::unique_ptr<fb::Statement> TFbConnection::TakeCachedStatement(const std::string& Sql)
{
    auto found = FCachedByText.find(Sql);
    if (found == FCachedByText.end())
        return nullptr;
    std::unique_ptr<fb::Statement> statement = std::move(*found->second);
    FCachedStatements.erase(found->second);
    FCachedByText.erase(found);
    return statement;
}

void TFbConnection::KeepStatement(std::unique_ptr<fb::Statement>& Statement)
{
    // Only an idle statement with a cursor, not already cached under its text, is kept, and only
    // while a cache is open on a connected attachment; otherwise the caller keeps ownership.
    if (!Statement || FStatementCacheOpens == 0 || !Connected() || !Statement->HasCursor() ||
        Statement->CursorOpen() || FCachedByText.count(Statement->Sql()) > 0)
        return;
    // The set of seen texts is emptied at 64 times the cache limit so that it cannot grow without
    // bound.
    if (FStatementTextsSeen.size() >= StatementCacheLimit * 64)
        FStatementTextsSeen.clear();
    // A text seen for the first time is only recorded; its statement is cached the second time, so
    // one-off statements never fill the cache.
    if (FStatementTextsSeen.insert(std::hash<std::string>()(Statement->Sql())).second)
        return;  // the first time: kept when the text comes again
    const std::string sql = Statement->Sql();
    FCachedStatements.push_front(std::move(Statement));
    FCachedByText.emplace(sql, FCachedStatements.begin());
    // The least recently kept statement at the back is dropped once the cache exceeds
    // StatementCacheLimit.
    if (FCachedStatements.size() > StatementCacheLimit) {
        FCachedByText.erase(FCachedStatements.back()->Sql());
        FCachedStatements.pop_back();
    }
}

// Opens the connection's statement cache for this object's lifetime; the destructor closes it.
TFbStatementCache::TFbStatementCache(TFbConnection* Connection) : FConnection(Connection)
{
    FConnection->OpenStatementCache();
}

TFbStatementCache::~TFbStatementCache()
{
    FConnection->CloseStatementCache();
}

TFbStatementScope::TFbStatementScope(TFbConnection* Connection, TFbTransaction* Transaction)
    : FConnection(Connection), FTransaction(Connection->TransactionFor(Transaction))
{
    FConnection->CheckConnected();
    // A transaction of another connection cannot run a statement on this attachment.
    if (FTransaction->Connection() != FConnection)
        DatabaseError("The transaction belongs to another connection", FConnection);
    // An inactive transaction is not started itself: a private transaction goes into FOwnHandle
    // with its settings, and the transaction object stays inactive.
    if (!FTransaction->Active()) {
        FTransaction->Start(&FOwnHandle);
        FOwn = true;
    }
}

TFbStatementScope::~TFbStatementScope()
{
    // Only a private transaction that Done did not finish is rolled back; its errors are ignored.
    if (!FOwn || FOwnHandle == 0)
        return;
    fb::Status st;
    isc_rollback_transaction(&st, &FOwnHandle);
}

void TFbStatementScope::Done()
{
    if (!FOwn)
        return;
    // A commit that fails leaves the transaction to the destructor, which rolls
    // it back: nothing stays open behind the failure.
    FTransaction->End(&FOwnHandle, isc_commit_transaction, false);
    // Cleared only after a successful commit, so calling Done again does nothing.
    FOwn = false;
}

}  // namespace db
