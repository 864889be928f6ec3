// Database chores of the payroll library: queries bound to a database name,
// generator values, catalogue probes, opening an extra database as a registered
// connection, "in" conditions in chunks, the period-overlap condition and the
// payroll period of a date. Every routine that makes a query frees it before it
// returns, also when it fails.
#pragma once

#include "UniKv.h"

#include "DateUtils.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {
class TStrings;
}

// The name under which the library's own connection is registered; "KorVane".
extern std::string DefaultDatabaseName;

// The account the library connects with when no logon file names one. A setting:
// the library entry may replace it (for example from its configuration); the
// defaults are those the library always had. The password is never shown or logged.
struct TDatabaseCredentials {
    std::string User = "SYSDBA";
    std::string Password = "plumfrost";
};
const TDatabaseCredentials& DatabaseCredentials();
void SetDatabaseCredentials(const TDatabaseCredentials& Credentials);

// The role that holds the administration's rights on a database server: every
// table, view, procedure, generator and exception of the payroll schema is
// granted to it (by the schema, and for an existing database by the schema
// corrections), the users form grants it to the accounts it makes, and the
// library's connections to a server attach with it, so that an account the
// administration made can work in it.
extern const char* const AdministrationRole;
// Connection attaches with AdministrationRole when its location is on a
// server (set before it connects; the embedded engine checks no rights).
void UseAdministrationRole(db::TFbConnection& Connection);
// Grants AdministrationRole the right to read View, a selection's view (one
// that the program made from a report definition file, or one that the
// login's role correction gives the role), and records it in the record of
// the views the program gave the role (RoleCoverage::RoleViewsTable), which
// the owner's logins judge again. In the connection's current transaction, by
// an account that may grant it (the view's owner, the database's owner or
// SYSDBA). Nothing where the database has no such role or record yet: an
// older administration gets them at the login of its owner or SYSDBA, which
// then grants the view. View must be a plain identifier, else EDatabaseError
// "Invalid relation name 'X'".
void GrantAdministrationRights(db::TFbConnection& Connection, const std::string& View);
// Takes AdministrationRole's right to read View back, whoever granted it (a
// grant of another account's is revoked "granted by" it, which only SYSDBA and
// the database's owner may: another account's revoke fails for a missing
// right, db::EFbError::LacksRight), and takes View out of the record of the
// views the program gave the role. In the connection's current transaction.
// View must be a plain identifier, as for GrantAdministrationRights; a grantor
// whose name is no plain identifier cannot be named in dialect 1 and is passed
// by (the program's accounts never have such names).
void TakeBackAdministrationRights(db::TFbConnection& Connection, const std::string& View);
// Takes View out of the record of the views the program gave the role, and
// takes back nothing: for a name that is no view any more (dropped, and its
// rights with it), whatever bears the name now keeps the rights it has.
void ForgetAdministrationRights(db::TFbConnection& Connection, const std::string& View);
// Who may change the schema of the database of DatabaseName where the login's
// account may not: "SYSDBA", or, when another account owns the database,
// translated "<owner> (de eigenaar van de database) of SYSDBA". Login gets the
// login's account name as the server knows it (left as it is when the server
// does not say).
std::string SchemaChangersText(const std::string& DatabaseName, std::string& Login);
// Whether the login's account of DatabaseName may change its schema: SYSDBA
// and the database's owner may; another account of a server is taken as one
// that may not (a clerk's; rights to change the schema that a server can
// give an account besides are not read). On the
// embedded engine, which checks no rights, and when the server does not say
// who the login or the owner is, true: what the account may not do then fails
// for a missing right (db::EFbError::LacksRight) when it is tried.
bool MayChangeSchema(const std::string& DatabaseName);

// A new query without owner bound to DatabaseName; the caller frees it.
TUniKvQuery* AlgCreateQuery(const std::string& DatabaseName);

// Opens the statement cache of the connection registered as DatabaseName for
// the scope's life: a run that reads the same selects for one employee after
// the other keeps them prepared (see TFbConnection::OpenStatementCache). No
// connection of that name: nothing is kept. The connection must outlive the
// scope.
class TAlgStatementCache {
public:
    explicit TAlgStatementCache(const std::string& DatabaseName);
    ~TAlgStatementCache();
    TAlgStatementCache(const TAlgStatementCache&) = delete;
    TAlgStatementCache& operator=(const TAlgStatementCache&) = delete;

private:
    TUniKvConnection* FConnection;
};

// Kind 0: the generator's next value (GEN_ID with Increment) on DatabaseName; the
// generator must be an identifier that the catalogue knows, else EDatabaseError
// "Unknown generator 'X'". Kind 1 (a stored procedure of another database server)
// raises EDatabaseError: Firebird has no such procedure. Any other kind: -1.
int32_t AlgGeneratorValue(int32_t Kind, const std::string& DatabaseName, const std::string& GeneratorName,
                          int32_t Increment);

// Opens ServerPath + separator + DatabaseFile as a new connection registered under
// the upper-cased short file name, and registers the upper-cased DatabaseFile with
// the result. The separator: for a path on a database server ("host:path") "/"
// when ServerKind is exactly "Linux", else "\"; for a local path "/". User and
// password come from the logon file (first and second line) with UseLogonFile,
// else from DatabaseCredentials (the embedded engine always attaches as SYSDBA).
// A missing logon file raises "No expected LogonFile found."; a failed open shows
// an information message and answers nil.
TUniKvConnection* AlgOpenConnection(const std::string& DatabaseFile, const std::string& ServerPath,
                                    const std::string& ServerKind, bool UseLogonFile, const std::string& LogonFile);

// Catalogue probes; names are trimmed, upper-cased and quoted.
bool AlgTableExists(const std::string& TableName);
bool AlgFieldExists(const std::string& TableName, const std::string& FieldName, const std::string& DatabaseName);
bool AlgIndexExists(const std::string& IndexName);

// "(F in (v1,...,vn) or F in (...))" over the comma-separated ValueList in chunks
// of at most ChunkSize values; Negate gives "F not in (...) and ...". Without
// QuoteValues every value must be an integer (EConvertError otherwise) and is
// written as one; with QuoteValues every value is written as a single-quoted
// text literal with inner quotes doubled (a literal in both SQL dialects; double
// quotes name columns in dialect 3). FieldName must be a column name (an
// identifier, optionally qualified), else EDatabaseError "Invalid column name 'X'".
// An empty list gives " 1 = 1 ".
std::string AlgInListCondition(int32_t ChunkSize, const std::string& FieldName, const std::string& ValueList,
                               bool Negate, bool QuoteValues);
// Column names go into statement text only as plain identifiers, optionally
// qualified ("rel.REL_ID"); anything else raises EDatabaseError "Invalid column
// name 'X'".
void AlgCheckColumnName(const std::string& Name);
// The ids text re-written from its integers: "12,15,31" stays as it is;
// blanks around an id are dropped; anything else raises EConvertError. For
// id lists that go into statement text.
std::string CheckedIdList(const std::string& Ids);
// Adds to Chunks the comma-joined runs of at most ChunkSize entries of Values
// (a ChunkSize below 1 raises rtl::Exception "Chunk size must be at least 1").
void AlgSplitIntoChunks(const rtl::TStrings* Values, rtl::TStrings* Chunks, int32_t ChunkSize);

// The database location from the machine's registry key "SOFTWARE\korvane":
// Servernaam + ":" + Localhost when NetOfLocal is exactly "Network", else Bestanden.
std::string AlgDatabaseLocation();

// The condition that a row's period [StartColumn, EndColumn] overlaps the period
// of the parameters named after the columns (a row whose end is null or the zero
// date 12/30/1899 is open-ended). Both columns must be column names (identifiers,
// optionally qualified), else EDatabaseError "Invalid column name 'X'".
std::string AlgPeriodOverlapCondition(const std::string& StartColumn, const std::string& EndColumn);
// The same condition with Lower and Upper (SQL texts: parameters or literals)
// for the period's bounds; every "-" of the finished text becomes "/". The
// columns are taken as they stand: callers pass their own column names.
std::string AlgPeriodOverlapText(const std::string& StartColumn, const std::string& EndColumn,
                                 const std::string& Lower, const std::string& Upper);

// The number of the period of division Kind (1 year .. 8 days) that contains Date,
// with its bounds; 0 and zero dates when there is none or Kind is unknown.
int32_t AlgFindPeriod(rtl::TDateTime Date, int32_t Kind, rtl::TDateTime& DateFrom, rtl::TDateTime& DateUntil);

// ---- fields made at run time

// Gives DataSet the text fields Names (calculated, Size characters) beside the
// columns of its table: before the first opening, the columns' fields are made
// from the database's description and the calculated fields added after them.
// The dataset's BeforeOpen is taken for this.
void AddCalculatedTextFields(db::TDataSet* DataSet, const std::vector<std::string>& Names, int32_t Size = 40);

// The ResultColumn of the first row of Lookup whose KeyColumn equals Key;
// null when Key is null, Lookup is closed or no row matches.
db::Variant LookupValue(db::TDataSet* Lookup, const std::string& KeyColumn, const db::TField* Key,
                        const std::string& ResultColumn);
