/*
 * Exercises the Firebird database layer end to end through GoogleTest. Each FbTest test gets a
 * fresh dialect-1 database file in a temporary folder, filled by running kSchema as a script. The
 * tests reach that file through TFbQuery, TFbTable and TFbTransaction objects bound to the
 * fixture's connection, built with the Query, ForwardOnly and Scalar helpers. OpenTransactions
 * counts the attachment's open transactions through the monitoring tables, which lets tests check
 * who started and ended which transaction. Other fixtures and free tests cover dialect-3 decimals
 * and booleans, script splitting, timeouts, and two processes on one file; for those, the program
 * starts itself again to run a disabled child test and the two sides signal through marker files.
 */
#include "DateUtils.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "FbScript.h"
#include "MemDataSet.h"
#include "StringList.h"
#include "SysUtils.h"
#include "Streams.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <chrono>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, read by OtherEnvironment to build a child's variables from this
// process's own.
extern char** environ;

using namespace db;

namespace {

// unique_ptr deleter that hands objects back through rtl::Destroy, the counterpart of the rtl::New
// calls that create every owned object here.
struct Deleter {
    void operator()(rtl::TObject* obj) const { rtl::Destroy(obj); }
};
// Owning pointer for library objects. Resetting it, as DataSetForgetsADestroyedConnection does,
// destroys the object at once while other objects still refer to it.
template <class T>
using Owned = std::unique_ptr<T, Deleter>;

// Schema and rows shared by every FbTest test: three people, the third with null SALARY, HIRED and
// blobs; three children, two of parent 1 and one of parent 2; an unused generator; and a
// selectable procedure. The set term pair switches the terminator to ^ so the semicolon inside the
// procedure body does not end the statement. Double-quoted values are texts only because the
// database is dialect 1.
const char* const kSchema = R"(
create table PERSON (
  ID integer not null,
  NAME varchar(30),
  CODE char(4),
  SALARY numeric(15,2),
  HIRED date,
  NOTES blob sub_type 1,
  PICTURE blob sub_type 0,
  constraint PK_PERSON primary key (ID));
create table CHILD (ID integer not null primary key, PARENT integer, NAME varchar(20));
create generator GN_PERSON;
set term ^ ;
create procedure DOUBLE_IT (X integer) returns (Y integer) as
begin
  Y = :X * 2;
  suspend;
end^
set term ; ^
insert into PERSON (ID, NAME, CODE, SALARY, HIRED) values (1, "Anna", "A", 1000.50, "01/15/2010");
insert into PERSON (ID, NAME, CODE, SALARY, HIRED) values (2, "Bram", "B", 2000.25, "02/28/2011");
insert into PERSON (ID, NAME, CODE, SALARY, HIRED) values (3, "Cees", "C", null, null);
insert into CHILD values (10, 1, "Anna jr");
insert into CHILD values (11, 1, "Anna 3rd");
insert into CHILD values (12, 2, "Bram jr");
)";

// Fixture with a new database per test, so no test sees another's changes; the folder and its file
// go away with the fixture.
class FbTest : public ::testing::Test {
protected:
    // The first CreateDatabase argument is the SQL dialect; dialect 1 is what the double-quoted
    // texts in kSchema and the float division in DialectOneFromTheDatabase depend on.
    void SetUp() override
    {
        connection.reset(rtl::New<TFbConnection>());
        connection->SetDatabase(folder.File("test.fdb"));
        connection->CreateDatabase(1, 8192, false);
        ExecuteSqlScript(connection.get(), kSchema);
    }

    // Returns a closed query on the fixture's connection with no transaction of its own. As the
    // tests below show, an open then joins the connection's active transaction, or runs in one of
    // its own when none is active.
    Owned<TFbQuery> Query(const std::string& sql)
    {
        Owned<TFbQuery> q(rtl::New<TFbQuery>());
        q->SetConnection(connection.get());
        q->SetSQL(sql);
        return q;
    }

    // Forward-only mode can only be switched while the query is closed, so it is set here before
    // any caller opens it.
    Owned<TFbQuery> ForwardOnly(const std::string& sql)
    {
        auto q = Query(sql);
        q->SetUniDirectional(true);
        return q;
    }

    // Reads the first column of the first row. The query is destroyed on return, which closes it,
    // so the value is taken out as a Variant first. Engine errors from the open pass straight to
    // the caller, as EngineErrorsCarryTheirCodes relies on.
    Variant Scalar(const std::string& sql)
    {
        auto q = Query(sql);
        q->Open();
        return q->Fields()->Fields(0)->AsVariant();
    }

    // Transactions of the connection that are open, besides the one this count
    // is read in (the caller's, when one is active).
    int64_t OpenTransactions()
    {
        // Worked case: with one forward-only cursor holding its own transaction and no caller's
        // transaction, the count runs in a second transaction of its own, sees 2 and answers 1.
        return Scalar("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = CURRENT_CONNECTION").AsInt64() -
               1;
    }

    // Declared before the connection, so members are destroyed in reverse order: the connection
    // closes before the folder holding its file is removed.
    TempFolder folder;
    Owned<TFbConnection> connection;
};

}  // namespace

// PrepareFirebirdEnvironment points FIREBIRD and FIREBIRD_LOCK at folders of its own. When the
// configuration folder is not one of those, the variable was already set and the layer kept it, so
// there is nothing of the layer's to check. SuperClassic in the written configuration is what lets
// several processes attach to one file, which the two-process tests rely on.
TEST(FbEnvironment, EmbeddedEngineGetsPrivateFoldersAndSuperClassic)
{
    PrepareFirebirdEnvironment();
    if (FirebirdConfigFolder().find("kel-firebird") == std::string::npos)
        GTEST_SKIP() << "FIREBIRD was set before the test started: the layer keeps it";
    ASSERT_NE(std::getenv("FIREBIRD"), nullptr);
    ASSERT_NE(std::getenv("FIREBIRD_LOCK"), nullptr);
    EXPECT_EQ(FirebirdConfigFolder(), std::getenv("FIREBIRD"));
    EXPECT_EQ(FirebirdLockFolder(), std::getenv("FIREBIRD_LOCK"));
    std::ifstream conf(FirebirdConfigFolder() + "/firebird.conf");
    std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ServerMode = SuperClassic"), std::string::npos);
    // One lock folder for every process, whatever its environment.
    EXPECT_EQ(FirebirdLockFolder(), "/tmp/firebird");
}

// A colon alone does not make a location remote: the drive-letter path is local, while
// host-colon-path, an inet URL and an address-colon-alias are remote.
TEST(FbEnvironment, RemoteLocations)
{
    struct Case {
        const char* location;
        bool remote;
    } const cases[] = {
        {"/data/payroll.fdb", false}, {"payroll.fdb", false}, {"C:\\data\\payroll.fdb", false},
        {"server:/data/payroll.fdb", true}, {"inet://server/data.fdb", true}, {"10.0.0.1:payroll", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRemoteLocation(c.location), c.remote) << c.location;
}

// The dialect is read from the database file, not set on the connection, and is read again on
// every connect.
TEST_F(FbTest, DialectOneFromTheDatabase)
{
    EXPECT_EQ(connection->SQLDialect(), 1);
    // Double quotes are texts and division gives a float in dialect 1.
    EXPECT_EQ(Scalar("select \"text\" from rdb$database").AsString(), "text");
    // In dialect 1, integer division gives a float, so 1/2 is 0.5 rather than 0.
    EXPECT_DOUBLE_EQ(Scalar("select 1/2 from rdb$database").AsFloat(), 0.5);
    // Reopened, the connection reads the dialect again.
    connection->Disconnect();
    connection->Connect();
    EXPECT_EQ(connection->SQLDialect(), 1);
}

// Checks how each engine column type maps to a field type, and that every field's Origin names its
// table and column. A size of 0 in the table means the size is not checked.
TEST_F(FbTest, ColumnTypesAndValues)
{
    auto q = Query("select ID, NAME, CODE, SALARY, HIRED, NOTES, PICTURE from PERSON order by ID");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    struct Expected {
        const char* name;
        TFieldType type;
        int32_t size;
    } const expected[] = {
        {"ID", TFieldType::ftInteger, 0},      {"NAME", TFieldType::ftString, 30}, {"CODE", TFieldType::ftString, 4},
        {"SALARY", TFieldType::ftFloat, 0},    {"HIRED", TFieldType::ftDateTime, 0},  // dialect 1: DATE is a timestamp
        {"NOTES", TFieldType::ftMemo, 0},      {"PICTURE", TFieldType::ftBlob, 0},
    };
    for (const Expected& e : expected) {
        TField* f = q->FieldByName(e.name);
        EXPECT_EQ(f->DataType(), e.type) << e.name;
        if (e.size) {
            EXPECT_EQ(f->Size(), e.size) << e.name;
        }
        EXPECT_EQ(f->Origin(), std::string("PERSON.") + e.name);
    }
    EXPECT_EQ(q->FieldByName("CODE")->AsString(), "A");  // CHAR without its padding
    EXPECT_DOUBLE_EQ(q->FieldByName("SALARY")->AsFloat(), 1000.5);
    EXPECT_EQ(q->FieldByName("HIRED")->AsDateTime(), rtl::EncodeDate(2010, 1, 15));
    // The last row is the third person, whose SALARY and NOTES are null.
    q->Last();
    EXPECT_TRUE(q->FieldByName("SALARY")->IsNull());
    EXPECT_TRUE(q->FieldByName("NOTES")->IsNull());
    // For a select, RowsAffected counts the rows fetched: all three once the dataset has read
    // them.
    EXPECT_EQ(q->RowsAffected(), 3);
}

// Parameter names match without regard to case: :id, :ID and the "Id" lookup are one parameter.
// Both places get the value 1, so the rows with ID 1 and ID 2 come back, 2 rows. Colons inside
// single- or double-quoted texts and inside either comment form do not make parameters.
TEST_F(FbTest, NamedParametersBindEveryPlace)
{
    auto q = Query("select NAME, ':NOPE' as T, \"a:b\" as U from PERSON -- :COMMENT\n"
                   "where ID = :id or ID = :ID + 1 /* :ALSO_NOT */ order by ID");
    ASSERT_EQ(q->ParamCount(), 1);  // one name in two places; quoted texts and comments are not scanned
    q->ParamByName("Id")->SetAsInteger(1);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("T")->AsString(), ":NOPE");
    EXPECT_EQ(q->FieldByName("U")->AsString(), "a:b");

    // Changing the text keeps the values of parameters that keep their names.
    q->SetSQL("select count(*) from PERSON where ID >= :ID and NAME <> :NAME");
    EXPECT_EQ(q->ParamByName("ID")->AsInteger(), 1);
    q->ParamByName("NAME")->SetAsString("Bram");
    q->Open();
    EXPECT_EQ(q->Fields()->Fields(0)->AsInteger(), 2);
}

// ParamByName raises for an unknown name before anything is sent to the engine, so the delete
// never runs and all three rows are still there.
TEST_F(FbTest, UnknownParameterRaisesBeforeAnythingRuns)
{
    auto q = Query("delete from PERSON where ID = :ID");
    try {
        q->ParamByName("IDX")->SetAsInteger(1);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Parameter 'IDX' not found");
    }
    EXPECT_EQ(Scalar("select count(*) from PERSON").AsInt64(), 3);
}

TEST_F(FbTest, ParameterTypesRoundTrip)
{
    // Writes one row through parameters of every kind, then reads it back and compares each value.
    auto insert = Query("insert into PERSON (ID, NAME, CODE, SALARY, HIRED, NOTES, PICTURE) "
                        "values (:ID, :NAME, :CODE, :SALARY, :HIRED, :NOTES, :PICTURE)");
    rtl::TDateTime hired = rtl::EncodeDateTime(2012, 7, 4, 13, 45, 30, 250);
    // The length argument keeps the embedded zero byte, which a plain C-string constructor would
    // stop at.
    std::string picture("\x89PNG\0\r\n", 7);
    picture += std::string(100000, '\xab');  // more than one blob segment
    // The memo holds CR LF and bytes above 127; they must come back byte for byte, with no
    // line-ending or character-set change.
    std::string notes = "Eerste regel\r\nTweede regel met \xe9\xe8 (bytes as they are)";
    insert->ParamByName("ID")->SetAsLargeInt(4);
    // A single quote inside a parameter value needs no escaping; it reaches the engine as data.
    insert->ParamByName("NAME")->SetAsString("D'Artagnan");
    insert->ParamByName("CODE")->Clear();
    // Currency raw values carry four implied decimals: 12345600 / 10000 = 1234.56, the SALARY
    // value checked after the read.
    insert->ParamByName("SALARY")->SetAsCurrency(rtl::Currency::FromRaw(12345600));
    insert->ParamByName("HIRED")->SetAsDateTime(hired);
    insert->ParamByName("NOTES")->SetAsMemo(notes);
    rtl::TStringStream stream(picture);
    insert->ParamByName("PICTURE")->LoadFromStream(&stream, TFieldType::ftBlob);
    insert->ExecSQL();
    EXPECT_EQ(insert->RowsAffected(), 1);

    auto q = Query("select * from PERSON where ID = :ID");
    q->ParamByName("ID")->SetAsInteger(4);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "D'Artagnan");
    EXPECT_TRUE(q->FieldByName("CODE")->IsNull());
    EXPECT_DOUBLE_EQ(q->FieldByName("SALARY")->AsFloat(), 1234.56);
    // The tolerance of 1e-8 of a day is below a millisecond, so the 250 milliseconds of the
    // written time must survive.
    EXPECT_NEAR(q->FieldByName("HIRED")->AsDateTime(), hired, 1e-8);
    EXPECT_EQ(q->FieldByName("NOTES")->AsString(), notes);
    rtl::TStringStream out;
    dynamic_cast<TBlobField*>(q->FieldByName("PICTURE"))->SaveToStream(&out);
    EXPECT_EQ(out.DataString(), picture);

    // Dates before 1899-12-30 keep the original's sign convention.
    auto old = Query("select cast(:D as timestamp) from rdb$database");
    // A negative day value must come back unchanged, so the conversion to and from the engine's
    // timestamp handles negative values in both directions.
    old->ParamByName("D")->SetAsDateTime(-1.25);
    old->Open();
    EXPECT_DOUBLE_EQ(old->Fields()->Fields(0)->AsDateTime(), -1.25);
}

// The update matches IDs 1 and 2, hence 2. Connection::ExecSQL returns the affected count: the
// first delete removes the two children of parent 1, and the repeat finds none and returns 0.
TEST_F(FbTest, RowsAffected)
{
    auto q = Query("update PERSON set NAME = NAME where ID < :ID");
    q->ParamByName("ID")->SetAsInteger(3);
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 2);
    EXPECT_EQ(connection->ExecSQL("delete from CHILD where PARENT = :P", {Variant(1)}), 2);
    EXPECT_EQ(connection->ExecSQL("delete from CHILD where PARENT = :P", {Variant(1)}), 0);
}

// A query bound to an explicit transaction runs in it instead of the connection's. The read-only
// flag lets the count through, but the engine refuses the delete with EFbError; after the rollback
// all three children remain.
TEST_F(FbTest, AReadOnlyTransactionReadsAndRefusesWrites)
{
    Owned<TFbTransaction> transaction(rtl::New<TFbTransaction>());
    transaction->SetConnection(connection.get());
    transaction->SetReadOnly(true);
    transaction->StartTransaction();
    auto read = Query("select count(*) from CHILD");
    read->SetTransaction(transaction.get());
    read->Open();
    EXPECT_EQ(read->Fields()->Fields(0)->AsInteger(), 3);
    read->Close();
    auto write = Query("delete from CHILD");
    write->SetTransaction(transaction.get());
    EXPECT_THROW(write->ExecSQL(), EFbError);
    transaction->Rollback();
    EXPECT_EQ(Scalar("select count(*) from CHILD").AsInt64(), 3);
}

// Each Scalar here joins the connection's transaction while one is active, so it sees uncommitted
// rows; rollback drops them and commit keeps them.
TEST_F(FbTest, TransactionsJoinedWhileActive)
{
    connection->StartTransaction();
    connection->ExecSQL("insert into CHILD values (20, 3, 'x')");
    EXPECT_EQ(Scalar("select count(*) from CHILD").AsInt64(), 4);  // the query joins the transaction
    connection->Rollback();
    EXPECT_EQ(Scalar("select count(*) from CHILD").AsInt64(), 3);

    connection->StartTransaction();
    connection->ExecSQL("insert into CHILD values (20, 3, 'x')");
    connection->Commit();
    EXPECT_EQ(Scalar("select count(*) from CHILD").AsInt64(), 4);

    // Closing the connection ends an open transaction with its default action.
    connection->DefaultTransaction()->SetDefaultCloseAction(TTransactionAction::taCommit);
    connection->StartTransaction();
    connection->ExecSQL("insert into CHILD values (21, 3, 'y')");
    connection->Disconnect();
    connection->Connect();
    EXPECT_EQ(Scalar("select count(*) from CHILD").AsInt64(), 5);
    connection->DefaultTransaction()->SetDefaultCloseAction(TTransactionAction::taRollback);
    connection->StartTransaction();
    connection->ExecSQL("insert into CHILD values (22, 3, 'z')");
    connection->Disconnect();
    connection->Connect();
    EXPECT_EQ(Scalar("select count(*) from CHILD").AsInt64(), 5);
}

// GenId adds the increment and returns the new value: 0 + 1 = 1, then 1 + 10 = 11. An increment of
// 0 reads the current value, and the name matches without regard to case.
TEST_F(FbTest, Generators)
{
    EXPECT_EQ(connection->GenId("GN_PERSON", 1), 1);
    EXPECT_EQ(connection->GenId("gn_person", 10), 11);
    EXPECT_EQ(connection->GenId("GN_PERSON", 0), 11);
    // An unknown name, a name carrying extra SQL, and an empty name all raise EDatabaseError.
    // Reading 11 afterwards shows none of them moved the generator.
    for (const char* bad : {"GN_NOPE", "GN_PERSON, 1) from rdb$database --", ""})
        EXPECT_THROW(connection->GenId(bad, 1), EDatabaseError) << bad;
    EXPECT_EQ(connection->GenId("GN_PERSON", 0), 11);
}

// FindTableName trims the name and answers the catalogue's upper-case form, or an empty string
// when there is no such table. GetTableNames lists only the two user tables, sorted.
TEST_F(FbTest, CatalogueLookups)
{
    EXPECT_EQ(connection->FindTableName(" person "), "PERSON");
    EXPECT_EQ(connection->FindTableName("nope"), "");
    Owned<rtl::TStringList> names(rtl::New<rtl::TStringList>());
    connection->GetTableNames(names.get());
    EXPECT_EQ(names->CommaText(), "CHILD,PERSON");
}

// The version comes through the services API, not through a query on the attachment.
TEST_F(FbTest, ServerVersionThroughTheServicesApi)
{
    std::string version = connection->ServerVersion();
    EXPECT_NE(version.find("Firebird"), std::string::npos) << version;
}

// DOUBLE_IT is selectable, so its output row reads like a table's: 21 gives 42.
TEST_F(FbTest, ExecutedProcedureAndWarnings)
{
    EXPECT_EQ(Scalar("select Y from DOUBLE_IT(21)").AsInt64(), 42);
    // Dialect 1 warns when DATE is used in a cast; warnings never raise.
    auto q = Query("select cast('01/02/2003' as date) from rdb$database");
    q->Open();
    EXPECT_EQ(q->Fields()->Fields(0)->AsDateTime(), rtl::EncodeDate(2003, 1, 2));
    // Warning() holds the engine's warning text from the open; the open itself succeeded.
    EXPECT_NE(q->Warning().find("DATE data type is now called TIMESTAMP"), std::string::npos) << q->Warning();
}

// EFbError carries the engine's error code, the SQLCODE, the message and the statement text. ID 1
// already exists, so the insert violates the primary key (SQLCODE -803); an unknown table gives
// -204.
TEST_F(FbTest, EngineErrorsCarryTheirCodes)
{
    try {
        connection->ExecSQL("insert into PERSON (ID) values (1)");
        FAIL();
    } catch (const EFbError& e) {
        EXPECT_EQ(e.ErrorCode(), fbUniqueKeyViolation);
        EXPECT_EQ(e.SQLCode(), -803);
        EXPECT_NE(e.Message().find("violation of PRIMARY or UNIQUE KEY"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Statement(), "insert into PERSON (ID) values (1)");
    }
    try {
        Scalar("select * from NO_SUCH_TABLE");
        FAIL();
    } catch (const EFbError& e) {
        EXPECT_EQ(e.SQLCode(), -204);
        EXPECT_NE(e.Message().find("NO_SUCH_TABLE"), std::string::npos);
    }
    Owned<TFbConnection> missing(rtl::New<TFbConnection>());
    missing->SetDatabase(folder.File("missing.fdb"));
    // A failed attach to a missing file raises and leaves the connection not connected.
    EXPECT_THROW(missing->Connect(), EFbError);
    EXPECT_FALSE(missing->Connected());
}

// AttachHandle shares the fixture connection's attachment. Disconnecting the adopting object must
// not detach it, because the fixture's Scalar still reads through that attachment afterwards and
// sees the committed update.
TEST_F(FbTest, AdoptedHandleIsNotDetached)
{
    Owned<TFbConnection> adopted(rtl::New<TFbConnection>());
    adopted->AttachHandle(connection->Handle());
    EXPECT_EQ(adopted->SQLDialect(), 1);
    EXPECT_EQ(adopted->ExecSQL("update PERSON set NAME = 'Anne' where ID = 1"), 1);
    adopted->Disconnect();
    EXPECT_EQ(Scalar("select NAME from PERSON where ID = 1").AsString(), "Anne");
}

// An opened query writes its edits, appends and deletes back to PERSON. The table's key identifies
// each row, and a computed column such as TWICE is left out of the written statement.
TEST_F(FbTest, LiveQueryWritesChangesBack)
{
    auto q = Query("select ID, NAME, SALARY, 2 * ID as TWICE from PERSON order by ID");
    q->Open();
    q->Edit();
    q->FieldByName("NAME")->SetAsString("Annemarie");
    q->FieldByName("TWICE")->SetAsInteger(99);  // a computed column is not written
    q->Post();
    EXPECT_EQ(Scalar("select NAME from PERSON where ID = 1").AsString(), "Annemarie");

    q->Append();
    q->FieldByName("ID")->SetAsInteger(7);
    q->FieldByName("NAME")->SetAsString("Gijs");
    q->Post();
    EXPECT_EQ(Scalar("select NAME from PERSON where ID = 7").AsString(), "Gijs");

    ASSERT_TRUE(q->Locate("ID", Variant(2)));
    q->Delete();
    EXPECT_EQ(Scalar("select count(*) from PERSON where ID = 2").AsInt64(), 0);
    // Three rows, one appended and one deleted leave three.
    EXPECT_EQ(q->RecordCount(), 3);

    // A key violation refuses the post; the record stays in insert state.
    q->Append();
    q->FieldByName("ID")->SetAsInteger(7);
    EXPECT_THROW(q->Post(), EFbError);
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    q->Cancel();

    // SetReadOnly refuses Edit with EDatabaseError before any change is attempted.
    q->SetReadOnly(true);
    EXPECT_THROW(q->Edit(), EDatabaseError);
}

// The concurrent update changes only SALARY, which the dataset did not edit. upWhereAll also
// compares the old SALARY, finds no row, and refuses the post; upWhereChanged compares only NAME,
// and upWhereKeyOnly only ID, so both succeed. Each pass opens a new query after the previous
// pass's salary change, so it starts from the current value.
TEST_F(FbTest, UpdateModeDecidesWhatAConcurrentChangeDoes)
{
    struct Case {
        TUpdateMode mode;
        bool refused;
    } const cases[] = {{TUpdateMode::upWhereAll, true},
                       {TUpdateMode::upWhereChanged, false},
                       {TUpdateMode::upWhereKeyOnly, false}};
    for (const Case& c : cases) {
        auto q = Query("select ID, NAME, SALARY from PERSON where ID = 1");
        q->SetUpdateMode(c.mode);
        q->Open();
        connection->ExecSQL("update PERSON set SALARY = SALARY + 1 where ID = 1");  // behind the dataset's back
        q->Edit();
        q->FieldByName("NAME")->SetAsString("Changed");
        if (c.refused) {
            try {
                q->Post();
                FAIL();
            } catch (const EDatabaseError& e) {
                EXPECT_STREQ(e.what(), "Record not found or changed by another user");
            }
            // After a refused post the record is still in edit state; Cancel throws the change
            // away.
            EXPECT_EQ(q->State(), TDataSetState::dsEdit);
            q->Cancel();
        } else {
            q->Post();
            EXPECT_EQ(Scalar("select NAME from PERSON where ID = 1").AsString(), "Changed");
        }
    }
}

// The detail's :PARENT parameter takes the value of the master field with the same name; here that
// is ID under the alias PARENT. The detail follows each master move: parent 1 has 2 children,
// parent 2 has 1, parent 3 has none.
TEST_F(FbTest, QueryMasterDetailTakesTheMastersFieldValues)
{
    auto master = Query("select ID as PARENT, NAME from PERSON order by ID");
    master->Open();
    Owned<TDataSource> source(rtl::New<TDataSource>());
    source->SetDataSet(master.get());
    auto detail = Query("select NAME from CHILD where PARENT = :PARENT order by ID");
    detail->SetMasterSource(source.get());
    detail->Open();
    EXPECT_EQ(detail->RecordCount(), 2);
    master->Next();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName("NAME")->AsString(), "Bram jr");
    master->Next();
    EXPECT_TRUE(detail->IsEmpty());
    // A value given by the caller wins over the master's.
    detail->ParamByName("PARENT")->SetAsInteger(1);
    detail->Close();
    detail->Open();
    EXPECT_EQ(detail->RecordCount(), 2);
}

// A table dataset resolves a lower-case name and sorts on IndexFieldNames. Under NAME DESC the
// first row is the name that sorts last, and FindKey searches on that index field.
TEST_F(FbTest, TableReadsSortsAndFollowsItsMaster)
{
    Owned<TFbTable> people(rtl::New<TFbTable>());
    people->SetConnection(connection.get());
    people->SetTableName("person");
    people->SetIndexFieldNames("NAME DESC");
    people->Open();
    EXPECT_EQ(people->FieldByName("NAME")->AsString(), "Cees");
    EXPECT_TRUE(people->FindKey({Variant("Anna")}));
    EXPECT_EQ(people->FieldByName("ID")->AsInteger(), 1);

    Owned<TDataSource> source(rtl::New<TDataSource>());
    source->SetDataSet(people.get());
    // The detail follows the master through MasterFields ID and DetailFields PARENT, not through a
    // parameter.
    Owned<TFbTable> children(rtl::New<TFbTable>());
    children->SetConnection(connection.get());
    children->SetTableName("CHILD");
    children->SetMasterSource(source.get());
    children->SetMasterFields("ID");
    children->SetDetailFields("PARENT");
    children->SetIndexFieldNames("ID");
    children->Open();
    EXPECT_EQ(children->RecordCount(), 2);
    people->First();  // Cees: no children
    EXPECT_TRUE(children->IsEmpty());

    // Appending to the detail writes the row with the table's own columns.
    children->Append();
    children->FieldByName("ID")->SetAsInteger(30);
    children->FieldByName("PARENT")->SetAsInteger(3);
    children->Post();
    EXPECT_EQ(Scalar("select count(*) from CHILD where PARENT = 3").AsInt64(), 1);

    Owned<TFbTable> missing(rtl::New<TFbTable>());
    missing->SetConnection(connection.get());
    // A table name that is not a table of the catalogue is refused before any SQL runs. CHILD
    // still has its four rows: three from the schema and the one appended above.
    missing->SetTableName("PERSON; drop table CHILD");
    EXPECT_THROW(missing->Open(), EDatabaseError);
    EXPECT_EQ(Scalar("select count(*) from CHILD").AsInt64(), 4);
}

// Destroying the connection clears the dataset's pointer to it, but the rows already fetched stay
// readable. Refresh and Open need a connection and raise EDatabaseError.
TEST_F(FbTest, DataSetForgetsADestroyedConnection)
{
    auto q = Query("select ID from PERSON order by ID");
    q->Open();
    connection.reset();
    EXPECT_EQ(q->Connection(), nullptr);
    EXPECT_EQ(q->RecordCount(), 3);  // the rows stay readable
    q->Last();
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);
    EXPECT_THROW(q->Refresh(), EDatabaseError);
    q->Close();
    EXPECT_THROW(q->Open(), EDatabaseError);
}

// Another process attaches to the same file while this connection is still attached, and must see
// the committed update. The test is skipped when the engine's command-line client is not on the
// path. Output is read in 256-byte chunks until fread returns 0.
TEST_F(FbTest, SecondProcessOpensTheSameFile)
{
    if (std::system("command -v isql-fb > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "isql-fb is not installed: the second process is not tried";
    ASSERT_TRUE(connection->Connected());
    connection->ExecSQL("update PERSON set NAME = 'Shared' where ID = 1");
    std::string command = "echo 'select NAME from PERSON where ID = 1;' | isql-fb -q -user SYSDBA '" +
                          connection->Database() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    pclose(pipe);
    EXPECT_NE(output.find("Shared"), std::string::npos) << output;
}

TEST(FbScriptText, StatementsAndTerminators)
{
    // Semicolons in a line comment or inside a quoted text do not end a statement. A statement
    // that is only a comment is dropped, set term lines change the terminator without becoming
    // statements, and each statement comes back without its terminator.
    auto statements = SplitSqlScript(
        "create table A (X integer); -- a comment; with a semicolon\n"
        "insert into A values (1);insert into A values (';');\n"
        "/* only a comment */;\n"
        "set term ^ ;\n"
        "create procedure P as begin exit; end^\n"
        "set term ; ^\n"
        "commit;");
    // Five statements: the create table, the two inserts, the procedure and the commit.
    ASSERT_EQ(statements.size(), 5u);
    EXPECT_EQ(statements[0], "create table A (X integer)");
    EXPECT_EQ(statements[2], "insert into A values (';')");
    EXPECT_EQ(statements[3], "create procedure P as begin exit; end");
    EXPECT_EQ(statements[4], "commit");
}

// ---------------------------------------------------------------- write-back and transactions

TEST_F(FbTest, RefusedWriteBackIsUndoneInsideTheCallersTransaction)
{
    // Without a key two equal rows cannot be told apart: the change would hit both.
    connection->ExecSQL("create table TWIN (ID integer, NAME varchar(10))");
    // Two identical rows with no key: a write-back could only find them by value and would hit
    // both, so it must be refused. This is tried once inside a caller's transaction and once
    // outside any.
    connection->ExecSQL("insert into TWIN values (1, 'same')");
    connection->ExecSQL("insert into TWIN values (1, 'same')");
    for (bool inTransaction : {true, false}) {
        if (inTransaction)
            connection->StartTransaction();
        auto q = Query("select ID, NAME from TWIN");
        q->Open();
        q->Edit();
        q->FieldByName("NAME")->SetAsString("changed");
        EXPECT_THROW(q->Post(), EDatabaseError);
        q->Cancel();
        EXPECT_THROW(q->Delete(), EDatabaseError);
        // Read in the same transaction: nothing of the refused changes is there.
        EXPECT_EQ(Scalar("select count(*) from TWIN where NAME = 'same'").AsInt64(), 2) << inTransaction;
        // A refused write-back neither starts nor ends the caller's transaction.
        EXPECT_EQ(connection->InTransaction(), inTransaction);
        if (inTransaction) {
            // The transaction is still good for work of its own.
            connection->ExecSQL("insert into TWIN values (2, 'other')");
            connection->Commit();
        }
    }
    // The two identical rows plus the one row inserted in the transaction pass give 3.
    EXPECT_EQ(Scalar("select count(*) from TWIN").AsInt64(), 3);
}

// A select in a script is refused with a message that says so, without
// running it; the statements before it have run, those after it not.
TEST_F(FbTest, ScriptRefusesSelects)
{
    // A plain select and a select from a procedure are both refused.
    const char* const selects[] = {
        "select NAME from PERSON",
        "select Y from DOUBLE_IT(2)",
    };
    // Each pass inserts a new ID, 21 and then 22, so each pass checks its own row; ID 99 follows
    // the select and must never be written.
    int id = 20;
    for (const char* statement : selects) {
        SCOPED_TRACE(statement);
        const std::string before = "insert into CHILD values (" + std::to_string(++id) + ", 1, 'before')";
        try {
            ExecuteSqlScript(connection.get(), before + ";\n" + statement + ";\ninsert into CHILD values (99, 1, 'after');");
            ADD_FAILURE() << "not refused";
        } catch (const EFbError& E) {
            EXPECT_EQ(E.Message(), std::string("A select is not run here: its rows would go nowhere. The statement: ") +
                                       statement);
            EXPECT_EQ(E.Statement(), statement);
        }
        EXPECT_EQ(Scalar("select count(*) from CHILD where ID = " + std::to_string(id)).AsInt64(), 1);
    }
    EXPECT_EQ(Scalar("select count(*) from CHILD where ID = 99").AsInt64(), 0);
}

// The commit trigger raises whenever REFUSED has rows, so every commit that would keep a row
// fails. An ExecSQL without a caller's transaction, and a Post on a dataset, must both roll back
// their own transaction when its commit fails, leaving none open and no rows behind.
TEST_F(FbTest, FailedAutomaticCommitLeavesNoTransaction)
{
    ExecuteSqlScript(connection.get(), R"(
create table REFUSED (X integer);
create exception E_REFUSED 'commit refused';
set term ^ ;
create trigger NO_COMMIT on transaction commit as
begin
  if (exists(select 1 from REFUSED)) then exception E_REFUSED;
end^
set term ; ^
)");
    EXPECT_THROW(connection->ExecSQL("insert into REFUSED values (1)"), EFbError);
    EXPECT_FALSE(connection->InTransaction());
    auto q = Query("select X from REFUSED");
    q->SetReadOnly(false);
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    q->Append();
    q->FieldByName("X")->SetAsInteger(2);
    EXPECT_THROW(q->Post(), EFbError);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Scalar("select count(*) from REFUSED").AsInt64(), 0);
}

// ---------------------------------------------------------------- character sets

TEST(FbCharacterSets, Win1252ColumnAndConnectionCharacterSet)
{
    // A dialect-3 database with a WIN1252 column. Through a WIN1252 connection the bytes come back
    // as written, and char_length counts 12 characters. Through a UTF8 connection the engine
    // converts the three non-ASCII characters to multibyte UTF-8.
    TempFolder folder;
    const std::string text = "caf\xE9 \x80 na\xEFve";  // café € naïve in Windows-1252
    {
        Owned<TFbConnection> create(rtl::New<TFbConnection>());
        create->SetDatabase(folder.File("win.fdb"));
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table T (ID integer, NAME varchar(20) character set WIN1252)");
        // The block ends the creating connection before the reading connections attach.
        create->ExecSQL("insert into T values (1, :NAME)", {Variant(text)});
    }
    Owned<TFbConnection> win(rtl::New<TFbConnection>());
    win->SetDatabase(folder.File("win.fdb"));
    win->SetCharSet("WIN1252");
    win->Connect();
    Owned<TFbQuery> q(rtl::New<TFbQuery>());
    q->SetConnection(win.get());
    q->SetSQL("select NAME, char_length(NAME) as N from T");
    q->Open();
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), text);
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 12);
    q->Close();
    // Through a UTF8 connection the engine converts the column.
    Owned<TFbConnection> utf8(rtl::New<TFbConnection>());
    utf8->SetDatabase(folder.File("win.fdb"));
    utf8->SetCharSet("UTF8");
    utf8->Connect();
    q->SetConnection(utf8.get());
    q->SetSQL("select NAME from T");
    q->Open();
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "caf\xC3\xA9 \xE2\x82\xAC na\xC3\xAFve");
}

// ---------------------------------------------------------------- two processes on one file

namespace {

// Starts this test program again to run one child test (a disabled test that
// only runs so) with Environment as its whole environment.
pid_t StartChild(const std::string& Test, const std::vector<std::string>& Environment)
{
    // Runs this same executable again, from /proc/self/exe, with a gtest filter for one test plus
    // the flag that lets disabled tests run. The given environment replaces the inherited one. The
    // argv and envp pointers point into strings that only need to live until posix_spawn returns.
    // Returns -1 when the process cannot be started.
    std::string filter = "--gtest_filter=" + Test;
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data(), filter.data(), const_cast<char*>("--gtest_also_run_disabled_tests"),
                            nullptr};
    std::vector<std::string> env = Environment;
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// This process's environment as a cron job or "su" would give it: without the
// engine's variables, and with XDG_RUNTIME_DIR the other way round from ours.
std::vector<std::string> OtherEnvironment(const std::string& RuntimeFolder, const std::vector<std::string>& Extra)
{
    // Copies every variable except the engine's two, XDG_RUNTIME_DIR and HOME; an entry without an
    // equals sign is taken whole as its name. HOME becomes RuntimeFolder, XDG_RUNTIME_DIR is added
    // only when this process had none, and Extra goes last.
    std::vector<std::string> env;
    bool hadRuntime = false;
    for (char** p = environ; *p; ++p) {
        std::string entry = *p;
        std::string name = entry.substr(0, entry.find('='));
        if (name == "XDG_RUNTIME_DIR")
            hadRuntime = true;
        if (name == "FIREBIRD" || name == "FIREBIRD_LOCK" || name == "XDG_RUNTIME_DIR" || name == "HOME")
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + RuntimeFolder);
    if (!hadRuntime)
        env.push_back("XDG_RUNTIME_DIR=" + RuntimeFolder);
    env.insert(env.end(), Extra.begin(), Extra.end());
    return env;
}

// Answers the child's exit status, 0 when its test passed. Answers -1 when waitpid fails or the
// child did not exit normally, for example when a signal killed it.
int WaitForChild(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Rows each process writes. DifferentEnvironmentsLoseNoRows expects exactly this many per writer.
constexpr int kRowsPerProcess = 300;

// One ExecSQL per row, with no transaction started here, so the two processes' writes can
// interleave row by row.
void WriteRows(TFbConnection* connection, int Writer)
{
    for (int i = 0; i < kRowsPerProcess; ++i)
        connection->ExecSQL("insert into ROWS_WRITTEN (WRITER, N) values (:W, :N)", {Variant(Writer), Variant(i)});
}

// Polls every 50 ms, so seconds * 20 tries last about the given number of seconds. Answers false
// when the file never appears.
bool WaitForFile(const std::string& file, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (access(file.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The database file a child process is given, connected.
Owned<TFbConnection> ConnectTo(const std::string& file)
{
    // Raises, as Connect does, when the file cannot be attached.
    Owned<TFbConnection> connection(rtl::New<TFbConnection>());
    connection->SetDatabase(file);
    connection->Connect();
    return connection;
}

}  // namespace

// Child of DifferentEnvironmentsLoseNoRows.
TEST(FbChildProcess, DISABLED_WritesRows)
{
    // The database path comes from the environment the parent built. Run directly, without it, the
    // assertion fails at once.
    const char* file = std::getenv("KEL_FB_CHILD_DB");
    ASSERT_NE(file, nullptr);
    Owned<TFbConnection> connection = ConnectTo(file);
    // Both processes hold the file before either writes, so that they write at once.
    std::ofstream(std::string(file) + ".ready") << "ready";
    ASSERT_TRUE(WaitForFile(std::string(file) + ".go", 60));
    WriteRows(connection.get(), 2);
}

// Child of EngineThatCannotShareGivesAClearError: holds the file open until told.
TEST(FbChildProcess, DISABLED_HoldsTheFile)
{
    // Stays attached, and so holds the file, until the parent writes the release marker or 60
    // seconds pass.
    const char* file = std::getenv("KEL_FB_CHILD_DB");
    ASSERT_NE(file, nullptr);
    Owned<TFbConnection> connection = ConnectTo(file);
    std::ofstream(std::string(file) + ".held") << "held";
    EXPECT_TRUE(WaitForFile(std::string(file) + ".release", 60));
}

// The parent attaches before starting the child, so two attachments exist from processes whose
// environments differ. Both then write rows at once. Afterwards, a new attachment must count every
// row of each writer.
TEST(FbTwoProcesses, DifferentEnvironmentsLoseNoRows)
{
    TempFolder folder;
    std::string file = folder.File("shared.fdb");
    {
        Owned<TFbConnection> create(rtl::New<TFbConnection>());
        create->SetDatabase(file);
        create->CreateDatabase(1, 8192, false);
        create->ExecuteDirect("create table ROWS_WRITTEN (WRITER integer, N integer)");
    }
    Owned<TFbConnection> connection = ConnectTo(file);
    TempFolder childHome;
    pid_t child = StartChild("FbChildProcess.DISABLED_WritesRows",
                             OtherEnvironment(childHome.Path(), {"KEL_FB_CHILD_DB=" + file}));
    ASSERT_GT(child, 0);
    // Waits for the child's attachment before giving the go; both then write, the parent as writer
    // 1.
    ASSERT_TRUE(WaitForFile(file + ".ready", 60));
    std::ofstream(file + ".go") << "go";
    WriteRows(connection.get(), 1);
    ASSERT_EQ(WaitForChild(child), 0);
    connection->Disconnect();

    // Counted by an attachment of its own, after both writers have gone.
    connection->Connect();
    Owned<TFbQuery> q(rtl::New<TFbQuery>());
    q->SetConnection(connection.get());
    q->SetSQL("select WRITER, count(*) from ROWS_WRITTEN group by WRITER order by WRITER");
    q->Open();
    std::vector<std::pair<int64_t, int64_t>> counts;
    for (; !q->Eof(); q->Next())
        counts.emplace_back(q->Fields()->Fields(0)->AsLargeInt(), q->Fields()->Fields(1)->AsLargeInt());
    EXPECT_EQ(counts, (std::vector<std::pair<int64_t, int64_t>>{{1, kRowsPerProcess}, {2, kRowsPerProcess}}));
}

// A child running with the installed engine's own configuration holds the file, and this process's
// attach must then fail with a message that names the cause. The test is skipped when that
// configuration file cannot be read.
TEST(FbTwoProcesses, EngineThatCannotShareGivesAClearError)
{
    std::string engineRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
    if (access((engineRoot + "/firebird.conf").c_str(), R_OK) != 0)
        GTEST_SKIP() << "the installed engine's configuration is not at " << engineRoot;
    TempFolder folder;
    std::string file = folder.File("held.fdb");
    {
        Owned<TFbConnection> create(rtl::New<TFbConnection>());
        create->SetDatabase(file);
        create->CreateDatabase(1, 8192, false);
    }
    // The child runs with the engine's own configuration: ServerMode Super, which
    // keeps the file to itself.
    TempFolder childHome;
    pid_t child = StartChild("FbChildProcess.DISABLED_HoldsTheFile",
                             OtherEnvironment(childHome.Path(), {"KEL_FB_CHILD_DB=" + file, "FIREBIRD=" + engineRoot}));
    ASSERT_GT(child, 0);
    // The held marker means the child is attached, so the attach below meets the held file.
    ASSERT_TRUE(WaitForFile(file + ".held", 60));
    Owned<TFbConnection> connection(rtl::New<TFbConnection>());
    connection->SetDatabase(file);
    try {
        connection->Connect();
        ADD_FAILURE() << "the file was opened beside an engine that does not share it";
    } catch (const EFbError& e) {
        EXPECT_NE(std::string(e.what()).find("is in use by a Firebird engine that does not share it"), std::string::npos)
            << e.what();
    }
    // Releasing the child and waiting lets it detach and exit before the folder is removed.
    std::ofstream(file + ".release") << "release";
    EXPECT_EQ(WaitForChild(child), 0);
}

// ---------------------------------------------------------------- texts longer than their column

TEST_F(FbTest, TooLongTextRaisesTheSameTruncationErrorOnBothPaths)
{
    // CODE is char(4), and the four bytes of this text fill it exactly. The three too-long texts
    // are five bytes each, and each must be refused with the same truncation error, both when set
    // on a field and when bound to a parameter. A refused field assignment keeps the field's
    // previous value, and the final post writes that value.
    const std::string zoe = "Zo\xC3\xAB";  // "Zoë": 4 bytes, 3 characters
    auto q = Query("select ID, CODE from PERSON where ID = 1");
    q->Open();
    q->Edit();
    q->FieldByName("CODE")->SetAsString(zoe);  // fits exactly
    EXPECT_EQ(q->FieldByName("CODE")->AsString(), zoe);
    for (const std::string& tooLong : {std::string("ABCDE"), std::string("Z\xC3\xAB\xC3\xAB"), zoe + "!"}) {
        std::string fieldError;
        std::string parameterError;
        try {
            q->FieldByName("CODE")->SetAsString(tooLong);
        } catch (const EDatabaseError& e) {
            fieldError = e.what();
        }
        try {
            connection->ExecSQL("update PERSON set CODE = :C where ID = 2", {Variant(tooLong)});
        } catch (const EDatabaseError& e) {
            parameterError = e.what();
        }
        EXPECT_NE(fieldError.find("string right truncation"), std::string::npos) << fieldError;
        EXPECT_NE(parameterError.find("string right truncation"), std::string::npos) << parameterError;
        EXPECT_EQ(q->FieldByName("CODE")->AsString(), zoe) << "the field keeps its value";
    }
    q->Post();
    EXPECT_EQ(Scalar("select CODE from PERSON where ID = 1").AsString(), zoe);
}

// ---------------------------------------------------------------- what the database fills in

TEST_F(FbTest, InsertedRecordHoldsWhatTheDatabaseFilledIn)
{
    // A trigger fills a null ID from a generator, and column defaults fill CREATED_BY and STATUS.
    // After a post the record holds what the database filled in, so the first row reads back ID 1
    // and its defaults.
    ExecuteSqlScript(connection.get(), R"(
create table AUTO (ID integer not null primary key, NAME varchar(20),
                   CREATED_BY varchar(10) default 'system', STATUS integer default 1);
create generator GN_AUTO;
set term ^ ;
create trigger AUTO_ID for AUTO before insert as
begin
  if (new.ID is null) then new.ID = gen_id(GN_AUTO, 1);
end^
set term ; ^
)");
    auto q = Query("select ID, NAME, CREATED_BY, STATUS from AUTO");
    q->Open();
    for (const char* name : {"first", "second"}) {
        q->Append();
        q->FieldByName("NAME")->SetAsString(name);
        q->Post();
    }
    ASSERT_TRUE(q->Locate("NAME", Variant("first")));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("CREATED_BY")->AsString(), "system");
    EXPECT_EQ(q->FieldByName("STATUS")->AsInteger(), 1);
    // Edited and posted again: found by the key the trigger gave it.
    q->Edit();
    q->FieldByName("NAME")->SetAsString("renamed");
    q->Post();
    EXPECT_EQ(Scalar("select NAME from AUTO where ID = 1").AsString(), "renamed");
    ASSERT_TRUE(q->Locate("NAME", Variant("second")));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 2);
    q->Delete();
    // Deleting the second row, ID 2, leaves one.
    EXPECT_EQ(Scalar("select count(*) from AUTO").AsInt64(), 1);
}

// ---------------------------------------------------------------- SQL dialect 3

class FbDialect3Test : public ::testing::Test {
protected:
    // Dialect-3 database without a schema; each test creates the tables it needs.
    void SetUp() override
    {
        connection.reset(rtl::New<TFbConnection>());
        connection->SetDatabase(folder.File("d3.fdb"));
        connection->CreateDatabase(3, 8192, false);
    }
    Owned<TFbQuery> Query(const std::string& sql)
    {
        Owned<TFbQuery> q(rtl::New<TFbQuery>());
        q->SetConnection(connection.get());
        q->SetSQL(sql);
        return q;
    }

    TempFolder folder;
    Owned<TFbConnection> connection;
};

// Eighteen-digit numerics and decimals must read as exact Currency raw values, with no double in
// between.
TEST_F(FbDialect3Test, NumericAndDecimalOfEighteenDigitsReadExactly)
{
    connection->ExecuteDirect("create table AMOUNTS (ID integer, A numeric(18,4), B decimal(18,2), C numeric(9,3), "
                              "D numeric(4,1))");
    struct Case {
        const char* a;
        const char* b;
        const char* c;
        const char* d;
        // Raw values carry four implied decimals, value times 10000: 123.4 gives 1234000, -0.001
        // gives -10, and 12345678901234.5678 gives 123456789012345678.
        int64_t raw[4];  // the expected values in ten-thousandths
    } const cases[] = {
        {"12345678901234.5678", "1234567890123.45", "123456.789", "123.4",
         {123456789012345678, 12345678901234500, 1234567890, 1234000}},
        {"-92233720368547.7580", "-0.01", "-0.001", "-0.1", {-922337203685477580, -100, -10, -1000}},
        {"0.0001", "99999999999.99", "999999.999", "999.9", {1, 999999999999900, 9999999990, 9999000}},
    };
    int id = 0;
    for (const Case& c : cases)
        connection->ExecuteDirect("insert into AMOUNTS values (" + std::to_string(++id) + ", " + c.a + ", " + c.b +
                                  ", " + c.c + ", " + c.d + ")");
    auto q = Query("select A, B, C, D from AMOUNTS order by ID");
    q->Open();
    // 16- and 32-bit columns of up to four decimals are Currency fields (a
    // Currency holds every value); 64-bit ones are exact decimals.
    const std::pair<const char*, TFieldType> types[] = {{"A", TFieldType::ftFMTBcd},
                                                        {"B", TFieldType::ftFMTBcd},
                                                        {"C", TFieldType::ftBCD},
                                                        {"D", TFieldType::ftBCD}};
    // Types are compared by their names so a failure prints readable types.
    for (const auto& [name, type] : types)
        EXPECT_EQ(FieldTypeName(q->FieldByName(name)->DataType()), std::string(FieldTypeName(type))) << name;
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(q->Fields()->Fields(i)->AsCurrency().Raw(), c.raw[i]) << c.a << " column " << i;
        q->Next();
    }
    // Written back exactly too.
    q->First();
    // The first row gets the same A value as a raw Currency. The equality select then finds it
    // only if the value was written without rounding.
    q->Edit();
    q->FieldByName("A")->SetAsCurrency(rtl::Currency::FromRaw(123456789012345678));
    q->Post();
    auto check = Query("select A from AMOUNTS where A = 12345678901234.5678");
    check->Open();
    EXPECT_EQ(check->RecordCount(), 1);
}

// Values at the edges of the engine's 64-bit scaled integers, and values that no
// double holds exactly.
struct DecimalRow {
    int id;
    const char* s0;   // numeric(18,0)
    const char* s2;   // numeric(18,2)
    const char* s6;   // decimal(18,6)
    const char* s18;  // numeric(18,18)
};
// Rows 1 and 2 hold the largest and smallest 64-bit values at each scale, row 3 has nineteen
// significant digits, row 4 the smallest positive step of each column, and row 5 zero and small
// negatives.
const DecimalRow kDecimalRows[] = {
    {1, "9223372036854775807", "92233720368547758.07", "9223372036854.775807", "9.223372036854775807"},
    {2, "-9223372036854775808", "-92233720368547758.08", "-9223372036854.775808", "-9.223372036854775808"},
    {3, "1234567890123456789", "1234567890123456.78", "123456789012.345678", "0.123456789012345678"},
    {4, "1", "0.01", "0.000001", "0.000000000000000001"},
    {5, "0", "-0.1", "-1.5", "-0.000000000000000001"},
};

// Values are inserted as SQL literals, so they reach the engine as text and not through
// parameters.
class FbDecimalTest : public FbDialect3Test {
protected:
    void SetUp() override
    {
        FbDialect3Test::SetUp();
        connection->ExecuteDirect("create table DECIMALS (ID integer not null primary key, S0 numeric(18,0), "
                                  "S2 numeric(18,2), S6 decimal(18,6), S18 numeric(18,18))");
        for (const DecimalRow& r : kDecimalRows)
            connection->ExecuteDirect("insert into DECIMALS values (" + std::to_string(r.id) + ", " + r.s0 + ", " +
                                      r.s2 + ", " + r.s6 + ", " + r.s18 + ")");
    }
    // Values in the order of kColumns, so index i names the same column in both.
    static std::vector<std::string> Texts(const DecimalRow& r) { return {r.s0, r.s2, r.s6, r.s18}; }
    static constexpr const char* kColumns[] = {"S0", "S2", "S6", "S18"};
};

// AsString must print every digit and drop trailing fractional zeros: -0.1 in numeric(18,2) reads
// as "-0.1", -1.5 in decimal(18,6) as "-1.5", and 0 as "0".
TEST_F(FbDecimalTest, EveryValueReadsExactly)
{
    auto q = Query("select ID, S0, S2, S6, S18 from DECIMALS order by ID");
    q->Open();
    for (const DecimalRow& r : kDecimalRows) {
        ASSERT_EQ(q->FieldByName("ID")->AsInteger(), r.id);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(q->FieldByName(kColumns[i])->AsString(), Texts(r)[i]) << kColumns[i] << " of row " << r.id;
        q->Next();
    }
    // The process-wide decimal separator, as other numeric fields use it.
    rtl::TFormatSettings saved = rtl::FormatSettings;
    // The separator is a process-wide setting. It is saved and restored, with only non-fatal
    // checks in between, so the restore always runs.
    rtl::FormatSettings.DecimalSeparator = ',';
    q->First();
    EXPECT_EQ(q->FieldByName("S2")->AsString(), "92233720368547758,07");
    EXPECT_EQ(q->FieldByName("S18")->AsString(), "9,223372036854775807");
    rtl::FormatSettings = saved;
}

TEST_F(FbDecimalTest, WrittenBackExactlyThroughEditAndParameters)
{
    // Edit and post: every row gets the values of the next one.
    auto q = Query("select ID, S0, S2, S6, S18 from DECIMALS order by ID");
    q->Open();
    size_t count = std::size(kDecimalRows);
    for (size_t row = 0; row < count; ++row) {
        // Row i takes row i + 1's values, and the last row wraps to the first: (4 + 1) % 5 = 0.
        // The key ID is never changed, so each post finds its row.
        const DecimalRow& next = kDecimalRows[(row + 1) % count];
        q->Edit();
        for (size_t i = 0; i < 4; ++i)
            q->FieldByName(kColumns[i])->SetAsString(Texts(next)[i]);
        q->Post();
        q->Next();
    }
    // A parameter that takes a field's value finds exactly that row.
    auto check = Query("select ID from DECIMALS where S0 = :S0 and S2 = :S2 and S6 = :S6 and S18 = :S18");
    for (q->First(); !q->Eof(); q->Next()) {
        for (const char* column : kColumns)
            check->ParamByName(column)->SetValue(q->FieldByName(column)->AsVariant());
        check->Open();
        ASSERT_EQ(check->RecordCount(), 1) << "row " << q->FieldByName("ID")->AsInteger();
        EXPECT_EQ(check->FieldByName("ID")->AsInteger(), q->FieldByName("ID")->AsInteger());
        check->Close();
    }
    auto reread = Query("select ID, S0, S2, S6, S18 from DECIMALS order by ID");
    reread->Open();
    for (size_t row = 0; row < count; ++row) {
        const DecimalRow& next = kDecimalRows[(row + 1) % count];
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(reread->FieldByName(kColumns[i])->AsString(), Texts(next)[i]) << kColumns[i] << " row " << row;
        reread->Next();
    }
}

// The three values differ only in their last digit, which a double cannot hold. Sorting, locating
// and filtering must all compare exactly.
TEST_F(FbDecimalTest, SortLocateAndFilterCompareExactly)
{
    // Neighbours that one double cannot tell apart.
    connection->ExecuteDirect("delete from DECIMALS");
    connection->ExecuteDirect("insert into DECIMALS (ID, S2, S6) values (1, 1234567890123456.79, 123456789012.345679)");
    connection->ExecuteDirect("insert into DECIMALS (ID, S2, S6) values (2, 1234567890123456.77, 123456789012.345677)");
    connection->ExecuteDirect("insert into DECIMALS (ID, S2, S6) values (3, 1234567890123456.78, 123456789012.345678)");
    auto q = Query("select ID, S2, S6 from DECIMALS");
    q->Open();
    auto ids = [&] {
        std::vector<int> result;
        for (q->First(); !q->Eof(); q->Next())
            result.push_back(q->FieldByName("ID")->AsInteger());
        return result;
    };
    for (const char* column : {"S2", "S6"}) {
        q->SetIndexFieldNames(column);
        // In either column the values ...77, ...78, ...79 belong to IDs 2, 3 and 1.
        EXPECT_EQ(ids(), (std::vector<int>{2, 3, 1})) << column;
    }
    q->SetIndexFieldNames("");
    EXPECT_TRUE(q->Locate("S2", Variant("1234567890123456.78")));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);
    EXPECT_TRUE(q->Locate("S6", Variant("123456789012.345677")));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 2);
    // A value with more decimals than the column's scale matches no row; a rounded comparison
    // would match .77 or .78.
    EXPECT_FALSE(q->Locate("S2", Variant("1234567890123456.775")));
    // The first condition excludes ID 2 and the second excludes ID 1, leaving ID 3.
    q->SetFilter("S2 > 1234567890123456.77 and S6 <> 123456789012.345679");
    q->SetFiltered(true);
    EXPECT_EQ(ids(), (std::vector<int>{3}));
}

// Boolean Variants bind to a dialect-3 boolean column both as parameters and through an edited
// field. After row 1 is set to false, both rows are false.
TEST_F(FbDialect3Test, BooleanParametersBind)
{
    connection->ExecuteDirect("create table FLAGS (ID integer, ACTIVE boolean)");
    connection->ExecSQL("insert into FLAGS values (1, :A)", {Variant(true)});
    connection->ExecSQL("insert into FLAGS values (2, :A)", {Variant(false)});
    auto q = Query("select ID, ACTIVE from FLAGS where ACTIVE = :A order by ID");
    q->ParamByName("A")->SetAsBoolean(true);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 1);
    EXPECT_TRUE(q->FieldByName("ACTIVE")->AsBoolean());
    q->Edit();
    q->FieldByName("ACTIVE")->SetAsBoolean(false);
    q->Post();
    auto all = Query("select count(*) from FLAGS where not ACTIVE");
    all->Open();
    EXPECT_EQ(all->Fields()->Fields(0)->AsInteger(), 2);
}

// ---------------------------------------------------------------- waiting

TEST(FbTimeouts, DefaultsAUserWouldExpect)
{
    // A new connection must come with timeouts between 1 and 30, not zero (no limit) and not
    // longer.
    Owned<TFbConnection> connection(rtl::New<TFbConnection>());
    EXPECT_GT(connection->ConnectTimeout(), 0);
    EXPECT_LE(connection->ConnectTimeout(), 30);
    EXPECT_GT(connection->LockTimeout(), 0);
    EXPECT_LE(connection->LockTimeout(), 30);
}

TEST(FbTimeouts, ServerThatNeverAnswersEndsTheAttach)
{
    // A server that accepts the connection and never says a word.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    int port = ntohs(address.sin_port);

    Owned<TFbConnection> connection(rtl::New<TFbConnection>());
    // The host/port:path form sends the attach to the chosen port, and the 2-second connect
    // timeout must end the wait well within 20 seconds.
    connection->SetDatabase("127.0.0.1/" + std::to_string(port) + ":/nowhere/silent.fdb");
    connection->SetUsername("SYSDBA");
    connection->SetConnectTimeout(2);
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(connection->Connect(), EFbError);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20);
    EXPECT_FALSE(connection->Connected());
    close(listener);
}

// Another attachment holds an uncommitted change on row 1. With a lock timeout of 1, the same
// change here waits about a second and then fails with a lock error. It must leave no transaction
// behind, and once the other transaction ends the change goes through.
TEST_F(FbTest, LockConflictWaitsAsLongAsTheSettingSays)
{
    Owned<TFbConnection> other(rtl::New<TFbConnection>());
    other->SetDatabase(connection->Database());
    other->Connect();
    other->StartTransaction();
    other->ExecSQL("update PERSON set NAME = 'Locked' where ID = 1");

    connection->SetLockTimeout(1);
    auto start = std::chrono::steady_clock::now();
    try {
        connection->ExecSQL("update PERSON set NAME = 'Waited' where ID = 1");
        ADD_FAILURE() << "the locked record was changed";
    } catch (const EFbError& e) {
        EXPECT_NE(std::string(e.what()).find("lock"), std::string::npos) << e.what();
    }
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 8);
    EXPECT_FALSE(connection->InTransaction());
    other->Rollback();
    connection->ExecSQL("update PERSON set NAME = 'Waited' where ID = 1");
    EXPECT_EQ(Scalar("select NAME from PERSON where ID = 1").AsString(), "Waited");
}

// A lock that another transaction holds, on a record or on the table a change
// of the schema needs, is told apart from other errors, in a transaction that
// does not wait.
TEST_F(FbTest, LockConflictsAreToldApart)
{
    Owned<TFbConnection> other(rtl::New<TFbConnection>());
    other->SetDatabase(connection->Database());
    other->Connect();
    other->StartTransaction();
    other->ExecSQL("update PERSON set NAME = 'Locked' where ID = 1");

    connection->SetLockTimeout(0);
    // Runs Work in a transaction and commits it, or rolls it back on EFbError. Answers empty when
    // Work succeeded, or else whether the error was a lock conflict. A lock timeout of 0 makes
    // each conflict fail at once.
    const auto lockConflict = [&](const std::function<void()>& Work) {
        connection->StartTransaction();
        try {
            Work();
            connection->Commit();
        } catch (const EFbError& e) {
            connection->Rollback();
            return std::optional<bool>(e.LockConflict());
        }
        return std::optional<bool>();
    };
    EXPECT_EQ(lockConflict([&] { connection->ExecSQL("update PERSON set NAME = 'Changed' where ID = 1"); }), true);
    // The index needs the table, which the other attachment's uncommitted change holds, so this
    // too counts as a lock conflict.
    EXPECT_EQ(lockConflict([&] { connection->ExecuteDirect("create index IDX_PERSON_NAME on PERSON (NAME)"); }), true);
    // A duplicate key and an unknown column are errors but not lock conflicts.
    EXPECT_EQ(lockConflict([&] { connection->ExecSQL("insert into PERSON (ID, NAME) values (1, 'Twice')"); }), false);
    EXPECT_EQ(lockConflict([&] { connection->ExecSQL("update PERSON set NOTHING = 1"); }), false);
    other->Rollback();
}

// ---------------------------------------------------------------- reading forward only

TEST_F(FbTest, UniDirectionalReadsRowsOnDemand)
{
    // Inserts IDs 100 to 599, 500 rows, through one prepared statement, with PARENT = ID % 7.
    connection->StartTransaction();
    auto insert = Query("insert into CHILD (ID, PARENT, NAME) values (:ID, :P, 'row')");
    insert->Prepare();
    for (int i = 100; i < 600; ++i) {
        insert->ParamByName("ID")->SetAsInteger(i);
        insert->ParamByName("P")->SetAsInteger(i % 7);
        insert->ExecSQL();
    }
    connection->Commit();

    auto q = Query("select ID, PARENT from CHILD where ID >= 100 order by ID");
    q->SetUniDirectional(true);
    q->Open();
    EXPECT_THROW(q->SetUniDirectional(false), EDatabaseError);  // only while closed
    // Opened outside any transaction, the cursor starts one of its own that the connection does
    // not report. OpenTransactions sees it as 1 until the last row is read, when it is committed.
    EXPECT_FALSE(connection->InTransaction()) << "the cursor's transaction is its own, not the connection's";
    EXPECT_EQ(OpenTransactions(), 1);
    int expected = 100;
    for (; !q->Eof(); q->Next()) {
        ASSERT_EQ(q->FieldByName("ID")->AsInteger(), expected++);
        // Only the current row is buffered. Moving back, editing and Locate need more and raise
        // EDatabaseError.
        ASSERT_EQ(q->RecordCount(), 1) << "only the current row is held";
    }
    EXPECT_EQ(expected, 600);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 599);  // the last row stays current at the end
    EXPECT_EQ(OpenTransactions(), 0);  // read to the end: committed
    EXPECT_EQ(q->RowsAffected(), 500);
    EXPECT_THROW(q->Prior(), EDatabaseError);
    EXPECT_THROW(q->First(), EDatabaseError);
    EXPECT_THROW(q->Edit(), EDatabaseError);
    EXPECT_THROW(q->Locate("ID", Variant(100)), EDatabaseError);
    q->Close();

    // A filter skips rows as they come; Last reads through to the end.
    q->SetFilter("PARENT = 3");
    q->SetFiltered(true);
    q->Open();
    // First is allowed while the cursor has not moved past its first row.
    q->First();  // still on its first row: allowed
    int seen = 0;
    for (; !q->Eof(); q->Next()) {
        ASSERT_EQ(q->FieldByName("PARENT")->AsInteger(), 3);
        ++seen;
    }
    // The IDs with ID % 7 == 3 run from 101 to 598 in steps of 7: (598 - 101) / 7 + 1 = 72.
    EXPECT_EQ(seen, 72);
    q->Close();
    q->SetFiltered(false);
    q->Open();
    q->Last();
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 599);

    // Closed half way inside the caller's transaction: that transaction stays.
    q->Close();
    connection->StartTransaction();
    q->Open();
    q->Next();
    // Closing half way rolls back only a transaction the cursor started; the caller's transaction
    // stays open.
    q->Close();
    EXPECT_TRUE(connection->InTransaction());
    connection->Commit();
}

namespace {

// Reads forward-only queries in turn, one row of each at a time, until all are
// at their end; answers the first column of every row read, per query.
std::vector<std::vector<int>> ReadInterleaved(const std::vector<TFbQuery*>& Queries)
{
    // Reads each query's current row before Next, since an open query already stands on its first
    // row. A pass that finds every query at its end stops the loop, and a query that is empty from
    // the start gives an empty list.
    std::vector<std::vector<int>> read(Queries.size());
    for (bool more = true; more;) {
        more = false;
        for (size_t i = 0; i < Queries.size(); ++i) {
            if (Queries[i]->Eof())
                continue;
            read[i].push_back(Queries[i]->Fields()->Fields(0)->AsInteger());
            Queries[i]->Next();
            more = true;
        }
    }
    return read;
}

}  // namespace

// Two forward-only cursors opened outside any transaction must each keep a transaction of their
// own. They are read in turn, including cases where one is empty or ends long before the other. At
// its end each cursor commits only its own transaction, and both datasets stay active.
TEST_F(FbTest, UniDirectionalCursorsOutsideATransactionEachKeepTheirOwn)
{
    // Before: the second cursor joined the first one's transaction, the first
    // to reach its end committed it and the other failed with "Cursor is not
    // open" at its next fetch.
    struct Case {
        const char* First;
        const char* Second;
        std::vector<int> FirstRows, SecondRows;
    };
    const Case cases[] = {
        {"select ID from PERSON order by ID", "select ID from CHILD order by ID", {1, 2, 3}, {10, 11, 12}},
        {"select ID from PERSON where ID < 2", "select ID from CHILD order by ID", {1}, {10, 11, 12}},
        {"select ID from CHILD order by ID", "select ID from PERSON where ID < 2", {10, 11, 12}, {1}},
        {"select ID from PERSON where ID > 9", "select ID from CHILD order by ID desc", {}, {12, 11, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
        auto first = ForwardOnly(c.First);
        auto second = ForwardOnly(c.Second);
        first->Open();
        second->Open();
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(ReadInterleaved({first.get(), second.get()}),
                  (std::vector<std::vector<int>>{c.FirstRows, c.SecondRows}));
        EXPECT_TRUE(first->Active() && second->Active());
        EXPECT_EQ(OpenTransactions(), 0) << "each cursor committed its own at its end";
    }

    // The caller's transaction neither ends the cursors' nor is ended by them.
    auto a = ForwardOnly("select ID from PERSON order by ID");
    auto b = ForwardOnly("select ID from CHILD order by ID");
    a->Open();
    connection->StartTransaction();
    connection->ExecSQL("insert into CHILD values (13, 2, 'Bram 2nd')");
    connection->Commit();
    b->Open();
    connection->StartTransaction();
    connection->ExecSQL("insert into PERSON (ID, NAME) values (4, 'Dirk')");
    connection->Rollback();
    EXPECT_EQ(ReadInterleaved({a.get(), b.get()}),
              (std::vector<std::vector<int>>{{1, 2, 3}, {10, 11, 12, 13}}));
    EXPECT_EQ(OpenTransactions(), 0);
    a->Close();
    b->Close();

    // A cursor closed half way rolls back only its own transaction: the other
    // reads on.
    a->Open();
    b->Open();
    a->Close();
    EXPECT_EQ(ReadInterleaved({b.get()}), (std::vector<std::vector<int>>{{10, 11, 12, 13}}));
    EXPECT_EQ(OpenTransactions(), 0);
}

// The statement is prepared once and must open again after each close. The closes cover one before
// any read, one half way, and one inside a caller's transaction that is then committed. Each
// reopen starts at the first child, 10, in both modes.
TEST_F(FbTest, APreparedCursorClosedHalfWayOpensAgain)
{
    // A prepared statement outlives its dataset's close; its cursor went with
    // the transaction it read in, and the next open ran into "Attempt to
    // reclose a closed cursor".
    for (bool forwardOnly : {true, false}) {
        SCOPED_TRACE(forwardOnly);
        auto q = Query("select ID from CHILD order by ID");
        q->SetUniDirectional(forwardOnly);
        q->Prepare();
        q->Open();
        q->Close();
        q->Open();
        EXPECT_EQ(q->Fields()->Fields(0)->AsInteger(), 10);
        q->Next();
        q->Close();
        connection->StartTransaction();
        q->Open();
        q->Close();
        connection->Commit();
        q->Open();
        EXPECT_EQ(q->Fields()->Fields(0)->AsInteger(), 10);
        q->Close();
        EXPECT_EQ(OpenTransactions(), 0);
    }
}

// Inside a caller's transaction, forward-only cursors start none of their own. They see its
// uncommitted child 13, and reaching their end does not commit it, so the rollback leaves 3
// children.
TEST_F(FbTest, UniDirectionalCursorsInTheCallersTransactionJoinIt)
{
    connection->StartTransaction();
    connection->ExecSQL("insert into CHILD values (13, 2, 'Bram 2nd')");
    auto a = ForwardOnly("select ID from PERSON order by ID");
    auto b = ForwardOnly("select ID from CHILD order by ID");
    a->Open();
    b->Open();
    EXPECT_EQ(ReadInterleaved({a.get(), b.get()}),
              (std::vector<std::vector<int>>{{1, 2, 3}, {10, 11, 12, 13}}))
        << "the cursors see the caller's uncommitted row";
    EXPECT_TRUE(connection->InTransaction()) << "a cursor at its end leaves the caller's transaction open";
    EXPECT_EQ(OpenTransactions(), 0) << "the cursors started no transaction of their own";
    connection->Rollback();
    EXPECT_EQ(Scalar("select count(*) from CHILD").AsInt64(), 3);
}

// The first row gives 1 / (1 - 2) = -1. A failed fetch closes the failing cursor and rolls back
// its transaction, leaving the other cursor's transaction as the only one open. Reopened, the
// query starts over at -1.
TEST_F(FbTest, AFailingFetchClosesTheCursorAndRollsBackItsTransaction)
{
    // The second row divides by zero.
    auto failing = ForwardOnly("select 1 / (ID - 2) from PERSON order by ID");
    auto other = ForwardOnly("select ID from CHILD order by ID");
    other->Open();
    failing->Open();
    EXPECT_EQ(failing->Fields()->Fields(0)->AsInteger(), -1);
    try {
        failing->Next();
        ADD_FAILURE() << "the second row did not fail";
    } catch (const EFbError& e) {
        EXPECT_NE(std::string(e.what()).find("divide"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(failing->Active());
    EXPECT_EQ(OpenTransactions(), 1) << "only the other cursor's transaction is left";
    EXPECT_EQ(ReadInterleaved({other.get()}), (std::vector<std::vector<int>>{{10, 11, 12}}));
    EXPECT_EQ(OpenTransactions(), 0);
    failing->Open();  // opens again afresh
    EXPECT_EQ(failing->Fields()->Fields(0)->AsInteger(), -1);
    failing->Close();
    EXPECT_EQ(OpenTransactions(), 0);
}

// ---------------------------------------------------------------- one transaction per open, kept statements

TEST_F(FbTest, AnOpenWithoutTransactionRunsInOneTransactionOfItsOwn)
{
    // The statement reads the number of the transaction it runs in: with one
    // transaction per open the numbers of two opens follow each other (a
    // preparation in a transaction of its own would take a number between).
    const int64_t first = Scalar("select CURRENT_TRANSACTION from RDB$DATABASE").AsInt64();
    const int64_t second = Scalar("select CURRENT_TRANSACTION from RDB$DATABASE").AsInt64();
    EXPECT_EQ(second - first, 1);
    EXPECT_FALSE(connection->InTransaction());

    // A statement that fails while its rows are read leaves no transaction.
    auto failing = Query("select 1 / (ID - ID) from PERSON");
    EXPECT_THROW(failing->Open(), EFbError);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_FALSE(failing->Active());
    // A parameter that the statement cannot take: nothing is read, nothing stays open.
    auto unbound = Query("select NAME from PERSON where ID = :ID");
    unbound->ParamByName("ID")->SetAsString("not a number");
    // Any exception is accepted, since what is asserted is only that nothing stays open and no row
    // changed.
    EXPECT_ANY_THROW(unbound->Open());
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Scalar("select count(*) from PERSON").AsInt64(), 3);

    // Inside the caller's transaction an open joins it.
    connection->StartTransaction();
    // Both reads run in the caller's transaction and so see the same number.
    const int64_t inside = Scalar("select CURRENT_TRANSACTION from RDB$DATABASE").AsInt64();
    EXPECT_EQ(Scalar("select CURRENT_TRANSACTION from RDB$DATABASE").AsInt64(), inside);
    connection->Commit();
}

// A TFbStatementCache object opens the connection's cache for its lifetime. Nested objects keep it
// open, and only the outermost one's destruction lets the kept statements go.
TEST_F(FbTest, KeptStatementsAreUsedAgainWhileTheCacheIsOpen)
{
    EXPECT_FALSE(connection->StatementCacheOpen());
    {
        TFbStatementCache cache(connection.get());
        const std::string text = "select NAME from PERSON where ID = :ID";
        // The first time a text is let go it is not kept (most run once); the
        // second time it is, and from then on it is used again.
        struct Case {
            int Id;
            const char* Name;
            int64_t Prepared;  // by this open
            size_t Kept;       // after it
        };
        // Worked sequence: the first open prepares (1) and keeps nothing (0). The second prepares
        // again and keeps the statement (1). The third and fourth reuse it, preparing nothing,
        // with one kept.
        for (const Case& c : {Case{1, "Anna", 1, 0}, Case{2, "Bram", 1, 1}, Case{3, "Cees", 0, 1},
                              Case{1, "Anna", 0, 1}}) {
            const int64_t prepared = connection->StatementsPrepared();
            auto q = Query(text);
            q->ParamByName("ID")->SetAsInteger(c.Id);
            q->Open();
            ASSERT_FALSE(q->Eof());
            EXPECT_EQ(q->FieldByName("NAME")->AsString(), c.Name);
            EXPECT_EQ(connection->StatementsPrepared() - prepared, c.Prepared) << c.Id;
            EXPECT_EQ(connection->CachedStatements(), c.Kept) << "all rows read: the statement is let go";
            q->Close();
        }
        // A kept statement reads in the transaction that is active now.
        connection->StartTransaction();
        connection->ExecSQL("insert into PERSON (ID, NAME) values (4, 'Dirk')");
        auto q = Query(text);
        q->ParamByName("ID")->SetAsInteger(4);
        // The kept statement runs in the transaction active at open, so it sees the uncommitted
        // row, and after the rollback it finds nothing.
        q->Open();
        EXPECT_EQ(q->FieldByName("NAME")->AsString(), "Dirk");
        q->Close();
        connection->Rollback();
        q->Open();
        EXPECT_TRUE(q->IsEmpty());
        q->Close();

        // Two queries of one text open at once: the second prepares its own.
        auto a = Query(text);
        auto b = Query(text);
        a->ParamByName("ID")->SetAsInteger(1);
        b->ParamByName("ID")->SetAsInteger(2);
        a->SetUniDirectional(true);
        b->SetUniDirectional(true);
        const int64_t before = connection->StatementsPrepared();
        connection->StartTransaction();
        a->Open();
        b->Open();
        // Query a takes the kept statement, so only b prepares, one in all. The count of kept
        // texts is still 1 after both have been let go.
        EXPECT_EQ(connection->StatementsPrepared(), before + 1);
        EXPECT_EQ(a->FieldByName("NAME")->AsString(), "Anna");
        EXPECT_EQ(b->FieldByName("NAME")->AsString(), "Bram");
        a->Next();
        b->Next();
        EXPECT_TRUE(a->Eof() && b->Eof());
        connection->Commit();
        EXPECT_EQ(connection->CachedStatements(), 1u);

        // Writes are not kept; a cursor left open is not kept either.
        Query("update PERSON set CODE = 'X' where ID = 3")->ExecSQL();
        auto half = Query("select ID from CHILD order by ID");
        half->SetUniDirectional(true);
        connection->StartTransaction();
        half->Open();
        half->Close();
        connection->Commit();
        EXPECT_EQ(connection->CachedStatements(), 1u);
        const int64_t again = connection->StatementsPrepared();
        for (int i = 0; i < 2; ++i) {
            half->Open();  // prepared afresh, read to the end
            for (; !half->Eof(); half->Next()) {
            }
            half->Close();
        }
        EXPECT_EQ(connection->StatementsPrepared(), again + 2);
        EXPECT_EQ(connection->CachedStatements(), 2u);
        {
            TFbStatementCache nested(connection.get());
        }
        EXPECT_EQ(connection->CachedStatements(), 2u) << "only the last close lets the statements go";
    }
    EXPECT_FALSE(connection->StatementCacheOpen());
    EXPECT_EQ(connection->CachedStatements(), 0u);
    // A table that a kept statement read can be changed once the cache is closed.
    connection->ExecuteDirect("drop table CHILD");
}

// Kept statements are limited to StatementCacheLimit, and the least recently used one goes first.
// The first pass over limit + 5 texts keeps none, since each is let go for the first time. The
// second keeps the last StatementCacheLimit of them.
TEST_F(FbTest, TheStatementCacheKeepsTheMostRecentlyUsedUpToItsLimit)
{
    TFbStatementCache cache(connection.get());
    const size_t texts = TFbConnection::StatementCacheLimit + 5;
    for (int pass = 0; pass < 2; ++pass) {  // kept the second time
        for (size_t i = 0; i < texts; ++i)
            EXPECT_EQ(Scalar("select " + std::to_string(i) + " from RDB$DATABASE").AsInt64(), int64_t(i));
        EXPECT_EQ(connection->CachedStatements(), pass == 0 ? 0u : TFbConnection::StatementCacheLimit);
    }
    // The newest is kept, the oldest went.
    const int64_t prepared = connection->StatementsPrepared();
    // The newest text is still kept and needs no new prepare.
    EXPECT_EQ(Scalar("select " + std::to_string(texts - 1) + " from RDB$DATABASE").AsInt64(), int64_t(texts - 1));
    EXPECT_EQ(connection->StatementsPrepared(), prepared);
    // Text 0 was among the oldest and was dropped, so it prepares again. Keeping it drops another,
    // and the count stays at the limit.
    EXPECT_EQ(Scalar("select 0 from RDB$DATABASE").AsInt64(), 0);
    EXPECT_EQ(connection->StatementsPrepared(), prepared + 1);
    EXPECT_EQ(connection->CachedStatements(), TFbConnection::StatementCacheLimit);
    // Closing the connection lets every kept statement go; a new attachment reads on.
    connection->Disconnect();
    EXPECT_EQ(connection->CachedStatements(), 0u);
    connection->Connect();
    EXPECT_EQ(Scalar("select NAME from PERSON where ID = 2").AsString(), "Bram");
}
