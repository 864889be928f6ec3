/*
 * Connects the payroll library to its Firebird databases. Queries are made by AlgCreateQuery for a
 * database name, and helpers built on them test the system tables for tables, fields and indexes,
 * draw generator values, open and register connections, and decide who may change the schema. SQL
 * text is built with every pasted name checked as an identifier or column name, and every value is
 * either turned into a literal or bound as a parameter. Grants of the administration role are kept
 * in step with a record table: granting needs the role and that table and adds a row, while taking
 * back revokes and then removes the row when the table exists. The credentials live in one shared
 * static that AlgOpenConnection reads.
 */
#include "AlgDatabase.h"

#include "KvConfig.h"
#include "KvMessages.h"
#include "RoleCoverage.h"

#include "FbClient.h"
#include "Fields.h"
#include "MessageSeam.h"
#include "Registry.h"
#include "SqlText.h"
#include "StringList.h"
#include "SysUtils.h"

#include "Handles.h"
#include <unistd.h>
#include <vector>

// The database used by AlgTableExists, AlgIndexExists and AlgFindPeriod, which take no database
// name.
std::string DefaultDatabaseName = "KorVane";

namespace {

// A function-local static read by DatabaseCredentials and replaced whole by
// SetDatabaseCredentials.
TDatabaseCredentials& Credentials()
{
    static TDatabaseCredentials credentials;
    return credentials;
}

using QueryPtr = rtl::Owned<TUniKvQuery>;
using ListPtr = rtl::Owned<rtl::TStringList>;

QueryPtr NewQuery(const std::string& DatabaseName)
{
    return QueryPtr(AlgCreateQuery(DatabaseName));
}

// A query whose result tells whether a row exists.
bool HasRows(const std::string& DatabaseName, std::initializer_list<std::string> lines)
{
    // Each element becomes its own SQL line, so a quoted name can follow the comparison it belongs
    // to. The query is owned and freed on return.
    QueryPtr query = NewQuery(DatabaseName);
    for (const std::string& line : lines)
        query->SQL()->Add(line);
    query->Open();
    bool found = !query->IsEmpty();
    query->Close();
    return found;
}

// Trims and upper-cases the name before QuotedStr makes it a literal. The callers compare it
// against Upper() of the catalog column, so 'emp ' and 'EMP' find the same table.
std::string Quoted(const std::string& Name)
{
    return rtl::QuotedStr(rtl::UpperCase(rtl::Trim(Name)));
}


// Maps a period division kind to the table that holds its periods. Kinds outside 1 to 8 have no
// table, and AlgFindPeriod then answers 0.
const char* PeriodTable(int32_t Kind)
{
    switch (Kind) {
    case 1:
        return "indl_jaar";
    case 2:
        return "indl_halfjaar";
    case 3:
        return "indl_kwartaal";
    case 4:
        return "indl_maanden";
    case 5:
        return "indl_4weken";
    case 6:
        return "indl_2weken";
    case 7:
        return "indl_weken";
    case 8:
        return "indl_dagen";
    default:
        return nullptr;
    }
}

}  // namespace

const TDatabaseCredentials& DatabaseCredentials()
{
    return Credentials();
}

void SetDatabaseCredentials(const TDatabaseCredentials& Value)
{
    Credentials() = Value;
}

// The caller owns the returned query. Only its database name is set, and it holds no SQL yet.
TUniKvQuery* AlgCreateQuery(const std::string& DatabaseName)
{
    auto* query = rtl::New<TUniKvQuery>();
    query->SetDatabaseName(DatabaseName);
    return query;
}

// Opens the statement cache of the registered connection for the object's lifetime and closes it
// in the destructor. When no connection is registered under the name, both steps are skipped.
TAlgStatementCache::TAlgStatementCache(const std::string& DatabaseName)
    : FConnection(FindKvConnection(DatabaseName))
{
    if (FConnection)
        FConnection->OpenStatementCache();
}

TAlgStatementCache::~TAlgStatementCache()
{
    if (FConnection)
        FConnection->CloseStatementCache();
}

// Kind 0 draws from a Firebird generator, kind 1 raises through DatabaseError, and every other
// kind answers -1 without a query. GEN_ID both returns and advances the generator, so an Increment
// of 0 only reads its current value.
int32_t AlgGeneratorValue(int32_t Kind, const std::string& DatabaseName, const std::string& GeneratorName,
                          int32_t Increment)
{
    if (Kind == 1)
        db::DatabaseError("Generator values through the stored procedure gen_id of another database server "
                          "(kind 1) are not supported on Firebird");
    if (Kind != 0)
        return -1;
    QueryPtr query = NewQuery(DatabaseName);
    // The name goes into the statement: it must be a generator of the database.
    bool known = db::IsSqlIdentifier(GeneratorName);
    // When the query has a connection, the name must also be found among the database's
    // generators, connecting first if needed. Without a connection, the identifier check alone
    // decides.
    if (known && query->Connection()) {
        if (!query->Connection()->Connected())
            query->Connection()->Connect();
        known = !query->Connection()->FindGeneratorName(GeneratorName).empty();
    }
    if (!known)
        db::DatabaseError("Unknown generator '" + GeneratorName + "'");
    query->SQL()->Add("SELECT GEN_ID(" + GeneratorName + "," + rtl::IntToStr(Increment) + ") AS ID FROM  RDB$DATABASE");
    query->Open();
    int32_t value = query->FieldByName("ID")->AsInteger();
    query->Close();
    query->SQL()->Clear();
    return value;
}

const char* const AdministrationRole = "KV_ADMINISTRATIE";

// An embedded connection gets an empty role, and every other connection gets the administration
// role. AlgOpenConnection calls this before Connect.
void UseAdministrationRole(db::TFbConnection& Connection)
{
    Connection.SetRole(Connection.IsEmbedded() ? std::string() : std::string(AdministrationRole));
}

namespace {

// Binds Value as the parameter P, so catalog names need no quoting. Answers true when the
// statement returns a row.
bool HasRow(db::TFbConnection& Connection, const std::string& SQL, const std::string& Value)
{
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(&Connection);
    query->SetSQL(SQL);
    query->ParamByName("P")->SetAsString(Value);
    query->Open();
    const bool found = !query->Eof();
    query->Close();
    return found;
}

// When Given is true, the view is added to the record table with update or insert, so granting
// twice keeps one row. Otherwise its row is deleted.
void RecordRoleView(db::TFbConnection& Connection, const std::string& View, bool Given)
{
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(&Connection);
    query->SetSQL(Given ? std::string("update or insert into ") + RoleCoverage::RoleViewsTable +
                              " (RV_VIEW) values (:P) matching (RV_VIEW)"
                        : std::string("delete from ") + RoleCoverage::RoleViewsTable + " where RV_VIEW = :P");
    query->ParamByName("P")->SetAsString(View);
    query->ExecSQL();
}

}  // namespace

void GrantAdministrationRights(db::TFbConnection& Connection, const std::string& View)
{
    if (!db::IsSqlIdentifier(View))
        db::DatabaseError("Invalid relation name '" + View + "'");
    // Only a right that the record holds is judged again at the owner's
    // logins: without the record (an administration whose owner has not
    // logged in since it came) the right waits for that login.
    if (!HasRow(Connection, "select 1 from RDB$ROLES where RDB$ROLE_NAME = :P", AdministrationRole) ||
        !HasRow(Connection, "select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :P", RoleCoverage::RoleViewsTable))
        return;
    // The view name was checked as an identifier above because it is pasted into the grant. The
    // record row is written only after ExecuteDirect returns.
    Connection.ExecuteDirect("grant select on " + View + " to " + AdministrationRole);
    RecordRoleView(Connection, View, true);
}

void TakeBackAdministrationRights(db::TFbConnection& Connection, const std::string& View)
{
    if (!db::IsSqlIdentifier(View))
        db::DatabaseError("Invalid relation name '" + View + "'");
    // A revoke takes back only the revoker's own grant unless it names the
    // grantor.
    rtl::Owned<db::TFbQuery> grantors(rtl::New<db::TFbQuery>());
    grantors->SetConnection(&Connection);
    grantors->SetSQL("select distinct trim(RDB$GRANTOR), iif(RDB$GRANTOR = current_user, 1, 0) from "
                     "RDB$USER_PRIVILEGES where RDB$USER = :ROLE and RDB$RELATION_NAME = :VIEW and RDB$PRIVILEGE = 'S'");
    grantors->ParamByName("ROLE")->SetAsString(AdministrationRole);
    grantors->ParamByName("VIEW")->SetAsString(View);
    grantors->Open();
    // The grantors are gathered first, and the revokes run only after that query is closed. A
    // grant made by the current user gets a plain revoke, another grantor is named with granted
    // by, and a grantor name that is not an identifier is passed over.
    std::vector<std::string> revokes;
    for (; !grantors->Eof(); grantors->Next()) {
        const std::string grantor = grantors->Fields()->Fields(0)->AsString();
        const std::string revoke = "revoke select on " + View + " from " + AdministrationRole;
        if (grantors->Fields()->Fields(1)->AsInteger() == 1)
            revokes.push_back(revoke);
        else if (db::IsSqlIdentifier(grantor))
            revokes.push_back(revoke + " granted by " + grantor);
    }
    grantors->Close();
    for (const std::string& revoke : revokes)
        Connection.ExecuteDirect(revoke);
    // Removes the view's row from the record table when that table exists.
    ForgetAdministrationRights(Connection, View);
}

// Without the record table there is nothing to forget, so no statement runs.
void ForgetAdministrationRights(db::TFbConnection& Connection, const std::string& View)
{
    if (HasRow(Connection, "select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :P", RoleCoverage::RoleViewsTable))
        RecordRoleView(Connection, View, false);
}

namespace {

// The database's owner, and in Login the login's account as the server knows
// it; both left empty and as they are when the server does not say.
std::string DatabaseOwner(const std::string& DatabaseName, std::string& Login)
{
    std::string owner;
    // One row of MON$DATABASE gives both current_user and the owner, trimmed. Any exception is
    // swallowed, so Login and the empty owner stay as they were.
    try {
        QueryPtr query = NewQuery(DatabaseName);
        query->SQL()->Add("select trim(current_user), trim(MON$OWNER) from MON$DATABASE");
        query->Open();
        if (!query->Eof()) {
            Login = query->Fields()->Fields(0)->AsString();
            owner = query->Fields()->Fields(1)->AsString();
        }
        query->Close();
    } catch (const std::exception&) {
        // Unknown: both stay as they are.
    }
    return owner;
}

}  // namespace

// Embedded connections may always change the schema. Otherwise SYSDBA or the owner may, compared
// case-insensitively, and an unknown owner or login also answers true.
bool MayChangeSchema(const std::string& DatabaseName)
{
    const QueryPtr probe = NewQuery(DatabaseName);
    if (probe->Connection() && probe->Connection()->IsEmbedded())
        return true;
    std::string login;
    const std::string owner = DatabaseOwner(DatabaseName, login);
    // Not known: the account is let try; what it may not do fails for a
    // missing right as it would have.
    if (owner.empty() || login.empty())
        return true;
    const std::string account = rtl::UpperCase(login);
    return account == "SYSDBA" || account == rtl::UpperCase(owner);
}

// Fills Login as DatabaseOwner does. Answers just SYSDBA when the owner is unknown or is SYSDBA
// itself, and otherwise the translated text naming the owner and SYSDBA.
std::string SchemaChangersText(const std::string& DatabaseName, std::string& Login)
{
    const std::string owner = DatabaseOwner(DatabaseName, Login);
    if (owner.empty() || rtl::UpperCase(owner) == "SYSDBA")
        return "SYSDBA";
    return rtl::Format(TranslateText("%s (de eigenaar van de database) of SYSDBA"), {owner});
}

// Example: a remote ServerPath of kind Linux with DatabaseFile 'data/kv.fdb' uses '/', giving the
// location ServerPath + '/data/kv.fdb' and the short name 'kv.fdb'. A remote server of any other
// kind uses a backslash.
TUniKvConnection* AlgOpenConnection(const std::string& DatabaseFile, const std::string& ServerPath,
                                    const std::string& ServerKind, bool UseLogonFile, const std::string& LogonFile)
{
    // A path on a server keeps the server's separator; a local path uses "/".
    std::string separator = !db::IsRemoteLocation(ServerPath) ? "/" : ServerKind == "Linux" ? "/" : "\\";
    size_t last = DatabaseFile.rfind(separator);
    std::string shortName = last == std::string::npos ? DatabaseFile : DatabaseFile.substr(last + separator.size());
    std::string location = ServerPath + separator + DatabaseFile;

    std::string user = DatabaseCredentials().User;
    std::string password = DatabaseCredentials().Password;
    // A logon file replaces the shared credentials: the first line is the user and the second the
    // password, and a missing line gives an empty value. A missing file raises before any
    // connection is made.
    if (UseLogonFile) {
        if (access(LogonFile.c_str(), F_OK) != 0)
            throw rtl::Exception("No expected LogonFile found.");
        ListPtr lines(rtl::New<rtl::TStringList>());
        lines->LoadFromFile(LogonFile);
        user = lines->Count() > 0 ? lines->Strings(0) : std::string();
        password = lines->Count() > 1 ? lines->Strings(1) : std::string();
    }

    // A failed connect shows the message, destroys the connection and continues with nullptr. That
    // nullptr is still registered under the upper-cased DatabaseFile and returned, so callers must
    // test the result.
    TUniKvConnection* connection = rtl::New<TUniKvConnection>();
    try {
        connection->SetDatabase(location);
        connection->SetServer("");
        connection->SetUsername(user);
        connection->SetPassword(password);
        connection->SetProviderName("Interbase");
        connection->SetDatabaseName(shortName);
        UseAdministrationRole(*connection);
        connection->Connect();
    } catch (const std::exception& e) {
        rtl::ShowInformation(rtl::AdjustLineBreaks(rtl::Format("%s database kan niet worden geopend.", {location}) + "\n\n" +
                                  e.what() + "\n\n"));
        rtl::Destroy(connection);
        connection = nullptr;
    }
    RegisterKvConnection(rtl::UpperCase(DatabaseFile), connection);
    return connection;
}

// Looks in the default database, and names compare case-insensitively through Quoted.
bool AlgTableExists(const std::string& TableName)
{
    return HasRows(DefaultDatabaseName,
                   {"select 1 from RDB$RELATIONS where Upper(RDB$RELATION_NAME)=", Quoted(TableName)});
}

// A field is found only when its field source joins a row in rdb$fields whose type has an
// RDB$FIELD_TYPE entry in rdb$types.
bool AlgFieldExists(const std::string& TableName, const std::string& FieldName, const std::string& DatabaseName)
{
    return HasRows(DatabaseName, {"select 1",
                                  "from rdb$relation_fields r, rdb$types t, rdb$fields f",
                                  "where",
                                  "\tf.rdb$field_name=r.rdb$field_source and",
                                  "\tt.rdb$field_name='RDB$FIELD_TYPE' and",
                                  "\tf.rdb$field_type=t.rdb$type and",
                                  "  Upper(r.rdb$relation_name)=",
                                  Quoted(TableName),
                                  "  and Upper(r.rdb$field_name)=",
                                  Quoted(FieldName)});
}

// An index is found only when it has at least one segment in RDB$INDEX_SEGMENTS.
bool AlgIndexExists(const std::string& IndexName)
{
    return HasRows(DefaultDatabaseName,
                   {"select 1 from RDB$INDEX_SEGMENTS where Upper(RDB$INDEX_NAME)=", Quoted(IndexName)});
}

void AlgCheckColumnName(const std::string& Name)
{
    if (!db::IsSqlColumnName(Name))
        db::DatabaseError("Invalid column name '" + Name + "'");
}

// Turns each comma-separated piece into an integer and back, so only IntToStr output reaches the
// SQL: ' 3, 12 ' gives '3,12'. A piece that StrToInt rejects raises, and a trailing comma gives an
// empty last piece that also goes to StrToInt.
std::string CheckedIdList(const std::string& Ids)
{
    std::string checked;
    size_t start = 0;
    while (start <= Ids.size()) {
        size_t comma = Ids.find(',', start);
        if (comma == std::string::npos)
            comma = Ids.size();
        std::string id = rtl::Trim(Ids.substr(start, comma - start));
        checked += (checked.empty() ? "" : ",") + rtl::IntToStr(rtl::StrToInt(id));
        start = comma + 1;
    }
    return checked;
}

// Joins Values with commas, ChunkSize per chunk, and appends to what Chunks already holds.
// Example: five values a..e with ChunkSize 2 give 'a,b', 'c,d' and 'e'. With four values, the
// third pass finds no values and its empty chunk is not added.
void AlgSplitIntoChunks(const rtl::TStrings* Values, rtl::TStrings* Chunks, int32_t ChunkSize)
{
    if (ChunkSize < 1)
        throw rtl::Exception("Chunk size must be at least 1");
    int32_t count = Values->Count();
    for (int32_t slot = 0; slot <= count / ChunkSize; ++slot) {
        std::string chunk;
        int32_t end = std::min((slot + 1) * ChunkSize, count);
        for (int32_t i = slot * ChunkSize; i < end; ++i) {
            if (i > slot * ChunkSize)
                chunk += ',';
            chunk += Values->Strings(i);
        }
        if (!rtl::Trim(chunk).empty())
            Chunks->Add(chunk);
    }
}

// An empty ValueList gives a condition that is always true. Example: ChunkSize 2, FieldName ID and
// '1,2,3' give '(ID in (1,2) or ID in (3))'. With Negate it is '(ID not in (1,2) and ID not in
// (3))', so a value is excluded whichever chunk holds it.
std::string AlgInListCondition(int32_t ChunkSize, const std::string& FieldName, const std::string& ValueList,
                               bool Negate, bool QuoteValues)
{
    if (ValueList.empty())
        return " 1 = 1 ";
    AlgCheckColumnName(FieldName);
    ListPtr values(rtl::New<rtl::TStringList>());
    values->SetDelimiter(',');
    values->SetQuoteChar('"');
    // Values are split on commas, and double quotes group a value that holds a comma.
    values->SetDelimitedText(ValueList);
    // The values become literals of their own: no value can change the statement.
    for (int32_t i = 0; i < values->Count(); ++i) {
        std::string value = values->Strings(i);
        if (QuoteValues)
            values->SetStrings(i, db::SqlQuoted(value));  // a text literal in every SQL dialect
        else
            values->SetStrings(i, rtl::IntToStr(rtl::StrToInt64(rtl::Trim(value))));
    }
    ListPtr chunks(rtl::New<rtl::TStringList>());
    AlgSplitIntoChunks(values.Get(), chunks.Get(), ChunkSize);
    std::string result = "(";
    for (int32_t i = 0; i < chunks->Count(); ++i) {
        bool lastChunk = i == chunks->Count() - 1;
        result += FieldName + (Negate ? " not in (" : " in (") + chunks->Strings(i) + ")";
        if (!lastChunk)
            result += Negate ? " and " : " or ";
    }
    return result + ")";
}

// Reads the machine key of the registry, and no key gives an empty text. A Network setup answers
// the Servernaam and Localhost values joined by ':', and any other setup answers the Bestanden
// value.
std::string AlgDatabaseLocation()
{
    rtl::Owned<RegValue> key(ReadKorVaneMachineKey());
    if (!key)
        return "";
    auto text = [&](const std::string& Name) {
        std::string value;
        key->SubKey->ReadText(Name, value);
        return value;
    };
    if (text("NetOfLocal") == "Network")
        return text("Servernaam") + ":" + text("Localhost");
    return text("Bestanden");
}

// The parameters take the column names prefixed by ':', so the caller binds the period bounds
// under the same names as the columns.
std::string AlgPeriodOverlapCondition(const std::string& StartColumn, const std::string& EndColumn)
{
    AlgCheckColumnName(StartColumn);
    AlgCheckColumnName(EndColumn);
    return AlgPeriodOverlapText(StartColumn, EndColumn, ":" + StartColumn, ":" + EndColumn);
}

std::string AlgPeriodOverlapText(const std::string& StartColumn, const std::string& EndColumn,
                                 const std::string& Lower, const std::string& Upper)
{
    const std::string& S = StartColumn;
    const std::string& E = EndColumn;
    const std::string& L = Lower;
    const std::string& U = Upper;
    // S and E are the record's start and end, and L and U are the period bounds. Bounds are
    // inclusive in every case except case 5, which needs a start before L and an end after U.
    std::string condition =
        // 1. starts inside the period and ends after it
        "(((" + S + " <= " + U + ") and" + "  (" + S + " >= " + L + ") and" + " (" + E + " >= " + U + ")) or" +
        // 2. starts before it and ends inside it
        " ((" + S + " <= " + U + ") and" + " (" + E + " >= " + L + ") and" + " (" + E + " <= " + U + ")) or" +
        // 3. lies inside it
        " ((" + S + " >= " + L + ") and" + "  (" + S + " <= " + U + ") and" + " (" + E + " >= " + L + ") and" +
        " (" + E + " <= " + U + ")) or" +
        // 4. starts before its end and has no end
        " ((" + S + " <= " + U + ") and" + " ((" + E + "=\"12/30/1899\") or (" + E + " is null))) or" +
        // 5. covers it
        " ((" + S + " < " + L + ") and " + " (" + E + "> " + U + ")))";
    // Every '-' in the whole condition becomes '/', in the names and bounds passed in as well as
    // in the date literal.
    for (char& c : condition)
        if (c == '-')
            c = '/';
    return condition;
}

int32_t AlgFindPeriod(rtl::TDateTime Date, int32_t Kind, rtl::TDateTime& DateFrom, rtl::TDateTime& DateUntil)
{
    // The dates are zeroed first, so an unknown Kind leaves them 0. Date is bound as a parameter
    // and matched with between, so both ends of a period count as inside it.
    DateFrom = 0;
    DateUntil = 0;
    const char* table = PeriodTable(Kind);
    if (!table)
        return 0;
    QueryPtr query = NewQuery(DefaultDatabaseName);
    query->SQL()->Add(std::string("select NUMMER, PI_VAN, PI_TOT, GROEPKODE from ") + table);
    query->SQL()->Add("where :aDate between PI_VAN and PI_TOT");
    query->ParamByName("aDate")->SetAsDateTime(Date);
    query->Open();
    DateFrom = query->FieldByName("PI_VAN")->AsDateTime();
    DateUntil = query->FieldByName("PI_TOT")->AsDateTime();
    int32_t number = query->FieldByName("NUMMER")->AsInteger();
    query->Close();
    return number;
}

void AddCalculatedTextFields(db::TDataSet* DataSet, const std::vector<std::string>& Names, int32_t Size)
{
    // Assigning BeforeOpen replaces any handler set before. The lambda copies Names and Size, so
    // the vector may go away after this call. Fields are made only at the first opening: the field
    // definitions become real fields, so the data fields exist next to the calculated ones, and
    // then each name gets one calculated string field of Size.
    DataSet->BeforeOpen = [Names, Size](db::TDataSet* Opening) {
        if (Opening->FieldCount() > 0)
            return;  // made at an earlier opening
        Opening->InitFieldDefs();
        for (int32_t i = 0; i < Opening->FieldDefs()->Count(); ++i)
            Opening->FieldDefs()->Items(i)->CreateField(Opening, Opening);
        for (const std::string& name : Names) {
            auto* field = rtl::New<db::TStringField>(Opening);
            field->SetFieldName(name);
            field->SetSize(Size);
            field->SetFieldKind(db::TFieldKind::fkCalculated);
            field->SetDataSet(Opening);
        }
    };
}

db::Variant LookupValue(db::TDataSet* Lookup, const std::string& KeyColumn, const db::TField* Key,
                        const std::string& ResultColumn)
{
    // Answers an empty Variant without a lookup when Key is null or Lookup is not open. Otherwise
    // answers the ResultColumn value of the row whose KeyColumn equals Key.
    if (Key->IsNull() || !Lookup->Active())
        return {};
    return Lookup->Lookup(KeyColumn, {Key->AsVariant()}, ResultColumn);
}
