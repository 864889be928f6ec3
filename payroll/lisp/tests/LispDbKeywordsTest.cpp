/*
 * Tests of the Lisp database keywords against a test database loaded from rules.sql. QUERY and
 * TABLE make dataset values. GETFIELD, FIELD, NEXT, PREV, FIND and CLOSEDS act on copies of those
 * values, and all copies share one dataset. Failures give error values and logged texts that start
 * with the keyword's name. The connection comes from SetLispConnection, or else from the current
 * session's DBMS module. The fixture sets the language's connection before each test and clears it
 * after, so tests that change it leave nothing behind.
 */
#include "DataSet.h"
#include "KvSession.h"
#include "LispSelection.h"
#include "UniKv.h"
#include "tests/LispTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

using rtl::Owned;

namespace {

// Each test gets a new test database and a new Lisp environment. The language's connection points
// at that database only for the length of the test.
class LispDbKeywords : public ::testing::Test {
protected:
    void SetUp() override { SetLispConnection(Db.Connection()); }
    void TearDown() override { SetLispConnection(nullptr); }

    // Built from the SQL script when the fixture is constructed, before SetUp runs, so the
    // connection already exists when SetUp hands it on.
    TPayrollTestDatabase Db{{"payroll/lisp/tests/data/rules.sql"}};
    TLispTestEnvironment T;
};

}  // namespace

TEST_F(LispDbKeywords, QueryNavigateAndReadFields)
{
    TLispCapture capture;
    // QUERY is given the name of a variable that holds the SQL, and it resolves that name through
    // the environment. A later test passes the SQL text itself.
    T.Scope.SetValue("sql", Str("select ID, NAAM, UREN, KLASSE from LISP_WERKNEMER order by ID"));
    Owned<TParam> q = RunKeyword("QUERY", {Str("sql")}, T.Env);
    ASSERT_EQ(q->TypeCode(), ptDataSet);
    ASSERT_NE(q->AsDataSet(), nullptr);
    // Every call gets q->Copy(), and all copies refer to the one open dataset. So the cursor moves
    // made by NEXT, PREV and FIND are seen by the GETFIELD calls after them.
    EXPECT_EQ(RunKeyword("GETFIELD", {Str("NAAM"), q->Copy()}, T.Env)->AsString(), "Jansen");
    EXPECT_EQ(RunKeyword("FIELD", {Str("UREN"), q->Copy()}, T.Env)->AsNumber(), 38.5);
    EXPECT_EQ(RunKeyword("GETFIELD", {Str("KLASSE"), q->Copy()}, T.Env)->AsNumber(), 2);
    // An unknown field name gives false, not an error value, and logs nothing, as the empty error
    // list at the end shows.
    EXPECT_FALSE(RunKeyword("GETFIELD", {Str("GEEN"), q->Copy()}, T.Env)->AsBoolean());
    // Rows are ordered by ID, so NEXT moves from ID 1 to ID 2 and PREV goes back to ID 1.
    EXPECT_TRUE(RunKeyword("NEXT", {q->Copy()}, T.Env)->AsBoolean());
    EXPECT_EQ(RunKeyword("GETFIELD", {Str("NAAM"), q->Copy()}, T.Env)->AsString(), "Müller");
    EXPECT_TRUE(RunKeyword("PREV", {q->Copy()}, T.Env)->AsBoolean());
    EXPECT_EQ(RunKeyword("GETFIELD", {Str("ID"), q->Copy()}, T.Env)->AsNumber(), 1);
    // FIND on a query locates on its first field.
    EXPECT_TRUE(RunKeyword("FIND", {Str("ignored"), Num(3), q->Copy()}, T.Env)->AsBoolean());
    EXPECT_EQ(RunKeyword("GETFIELD", {Str("NAAM"), q->Copy()}, T.Env)->AsString(), "Noël");
    // No row has ID 99, so FIND answers false.
    EXPECT_FALSE(RunKeyword("FIND", {Str("ID"), Num(99), q->Copy()}, T.Env)->AsBoolean());
    // A number in place of a dataset makes NEXT answer false, and no error is logged.
    EXPECT_FALSE(RunKeyword("NEXT", {Num(1)}, T.Env)->AsBoolean());
    // The copies share the dataset: closing one closes it for all.
    db::TDataSet* dataset = q->AsDataSet();
    // CLOSEDS answers false. The dataset pointer is taken first so that its state can still be
    // checked through q afterwards.
    EXPECT_FALSE(RunKeyword("CLOSEDS", {q->Copy()}, T.Env)->AsBoolean());
    EXPECT_FALSE(dataset->Active());
    EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(LispDbKeywords, RunOnTheSessionsConnectionWhenNoneIsSet)
{
    // With the language's own connection cleared, LispConnection falls back on the session.
    SetLispConnection(nullptr);
    // The session's database is the first connection of its DBMS module.
    Owned<TKVSession> session(rtl::New<TKVSession>());
    Owned<TDataModule> dbms(rtl::New<TDataModule>());
    // The test connection is put into the DBMS module so that the session finds it. It is taken
    // out again at the end of the test.
    dbms->InsertComponent(Db.Connection());
    session->SetDbmsConnection(dbms.Get());
    // A guard makes the session current only inside the block below. The destructor unsets it even
    // when an ASSERT inside returns early.
    struct Held {
        explicit Held(TKVSession* Session) { SessionHolder()->SetSession(Session); }
        ~Held() { SessionHolder()->SetSession(nullptr); }
    };
    {
        Held held(session.Get());
        EXPECT_EQ(LispConnection(), Db.Connection());
        TLispCapture capture;
        Owned<TParam> q = RunKeyword("QUERY", {Str("select NAAM from LISP_WERKNEMER where ID = 2")}, T.Env);
        ASSERT_EQ(q->TypeCode(), ptDataSet);
        EXPECT_EQ(RunKeyword("GETFIELD", {Str("NAAM"), q->Copy()}, T.Env)->AsString(), "Müller");
        Owned<TParam> t = RunKeyword("TABLE", {Str("LISP_WERKNEMER")}, T.Env);
        ASSERT_EQ(t->TypeCode(), ptDataSet);
        EXPECT_TRUE(RunKeyword("FIND", {Str("ID"), Num(3), t->Copy()}, T.Env)->AsBoolean());
        EXPECT_TRUE(capture.Errors().empty());
        // A connection set for the language goes before the session's.
        Owned<TUniKvConnection> other(rtl::New<TUniKvConnection>());
        SetLispConnection(other.Get());
        // Setting a connection for the language takes effect at once, even though a session is
        // current.
        EXPECT_EQ(LispConnection(), other.Get());
        SetLispConnection(nullptr);
        // A session without a DBMS module has no connection.
        session->SetDbmsConnection(nullptr);
        EXPECT_EQ(LispConnection(), nullptr);
        // With no connection at all, TABLE gives an error value and logs the keyword name with
        // "geen verbinding".
        EXPECT_EQ(RunKeyword("TABLE", {Str("LISP_WERKNEMER")}, T.Env)->TypeCode(), ptError);
        EXPECT_EQ(capture.Errors(), std::vector<std::string>{"TABLE : geen verbinding"});
    }
    // Once the guard has left the block there is no session, and with no connection set the answer
    // is null.
    EXPECT_EQ(LispConnection(), nullptr);
    dbms->RemoveComponent(Db.Connection());
}

TEST_F(LispDbKeywords, TableAndFind)
{
    Owned<TParam> t = RunKeyword("TABLE", {Str("LISP_WERKNEMER")}, T.Env);
    ASSERT_EQ(t->TypeCode(), ptDataSet);
    EXPECT_TRUE(RunKeyword("FIND", {Str("NAAM"), Str("Müller"), t->Copy()}, T.Env)->AsBoolean());
    EXPECT_EQ(RunKeyword("GETFIELD", {Str("ID"), t->Copy()}, T.Env)->AsNumber(), 2);
    t->AsDataSet()->Close();
    // A closed table opens for FIND.
    EXPECT_TRUE(RunKeyword("FIND", {Str("ID"), Num(3), t->Copy()}, T.Env)->AsBoolean());
    EXPECT_FALSE(RunKeyword("FIND", {Str("NAAM"), Str("Niemand"), t->Copy()}, T.Env)->AsBoolean());
}

TEST_F(LispDbKeywords, FailuresGiveErrorValues)
{
    TLispCapture capture;
    // Non-string arguments log fixed type texts. Database failures on an unknown table log a text
    // that begins with the keyword's name.
    EXPECT_EQ(RunKeyword("QUERY", {Num(1)}, T.Env)->TypeCode(), ptError);
    EXPECT_EQ(RunKeyword("TABLE", {Num(1)}, T.Env)->TypeCode(), ptError);
    EXPECT_EQ(RunKeyword("QUERY", {Str("select * from NIET_DAAR")}, T.Env)->TypeCode(), ptError);
    EXPECT_EQ(RunKeyword("TABLE", {Str("NIET_DAAR")}, T.Env)->TypeCode(), ptError);
    std::vector<std::string> errors = capture.Errors();
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "geen string");
    EXPECT_EQ(errors[1], "Tablename geen string");
    // rfind from position 0 matches only at the start, so this checks a prefix of the driver's
    // message.
    EXPECT_EQ(errors[2].rfind("QUERY : ", 0), 0u);
    EXPECT_EQ(errors[3].rfind("TABLE : ", 0), 0u);

    // With the connection cleared and no session set here, QUERY fails before it reaches the
    // database.
    SetLispConnection(nullptr);
    TLispCapture noConnection;
    EXPECT_EQ(RunKeyword("QUERY", {Str("select ID from LISP_WERKNEMER")}, T.Env)->TypeCode(), ptError);
    EXPECT_EQ(noConnection.Errors(), std::vector<std::string>{"QUERY : geen verbinding"});
}

TEST_F(LispDbKeywords, ViewerAndDbms)
{
    Owned<TParam> q = RunKeyword("QUERY", {Str("select ID from LISP_WERKNEMER")}, T.Env);
    {
        TLispCapture capture;
        // Without a viewer installed, VIEWDBSET gives an error value.
        EXPECT_EQ(RunKeyword("VIEWDBSET", {q->Copy()}, T.Env)->TypeCode(), ptError);
        EXPECT_EQ(capture.Errors(), std::vector<std::string>{"VIEWDBSET : geen dataset viewer"});
    }
    rtl::TObject form;
    db::TDataSet* shown = nullptr;
    // The viewer gets the dataset and returns an object, which VIEWDBSET wraps as a viewer value.
    // It is cleared right after the call so that later tests see no viewer.
    SetLispDataSetViewer([&](db::TDataSet* DataSet) -> rtl::TObject* {
        shown = DataSet;
        return &form;
    });
    Owned<TParam> viewer = RunKeyword("VIEWDBSET", {q->Copy()}, T.Env);
    SetLispDataSetViewer({});
    EXPECT_EQ(viewer->TypeCode(), ptViewer);
    EXPECT_EQ(viewer->AsObject(), &form);
    EXPECT_EQ(shown, q->AsDataSet());

    // DBMS wraps its string argument in a value of its own type and needs no connection.
    Owned<TParam> dbms = RunKeyword("DBMS", {Str("Firebird")}, T.Env);
    EXPECT_EQ(dbms->TypeCode(), ptDbms);
    EXPECT_EQ(dbms->AsString(), "Firebird");
}

namespace {

// A selection form without a window: binding touches its components only.
class TBareSelectionForm : public TSelectionForm {
public:
    // The value and dialog methods do nothing here; only the form's role as owner of components is
    // used.
    void LoadValue(const TLispField&) override {}
    void StoreValue(TLispField&) override {}
    void Setup() override {}
    bool Confirmed() const override { return false; }
};

}  // namespace

TEST_F(LispDbKeywords, SelectionFormBindsItsDatasets)
{
    Owned<TSelectionForm> form(new TBareSelectionForm());
    // The query and table are made with the form as their owner, so binding finds them among the
    // form's components.
    auto* query = new TUniKvQuery(form.Get());
    query->SetSQL("select ID from LISP_WERKNEMER");
    auto* table = new TUniKvTable(form.Get());
    table->SetTableName("LISP_WERKNEMER");
    BindSelectionFormConnection(form.Get(), Db.Connection());
    EXPECT_EQ(form->Connection(), Db.Connection());
    // Binding hands the connection's names to the form's datasets: the query gets its database
    // name and the table its session name.
    EXPECT_EQ(query->DatabaseName(), Db.Connection()->DatabaseName());
    EXPECT_EQ(table->SessionName(), Db.Connection()->SessionName());
    query->Open();
    EXPECT_FALSE(query->IsEmpty());
    // Binding again while the query is open leaves it closed.
    BindSelectionFormConnection(form.Get(), Db.Connection());
    EXPECT_FALSE(query->Active());
}
