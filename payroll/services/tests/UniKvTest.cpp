/*
 * Exercises the registry that ties key-value connections to database names, the defaults and
 * published properties of the connection and query classes, and a live query and table on a
 * scratch payroll database. A connection enters the registry when its database name is written and
 * leaves it when freed. A query looks its connection up only at the moment its own database name
 * is written, so the tests create the connection before or after that write to show both outcomes.
 * The last test expects the query named "korvane" and the table named "KorVane" both to reach the
 * database that TPayrollTestDatabase registered, because lookup ignores case.
 */
#include "UniKv.h"

#include "AlgDatabase.h"
#include "StringList.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include "Handles.h"

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Writing the database name is what registers the connection; the Owned wrapper frees it, and the
// tests below check that freeing removes the entry again.
Owned<TUniKvConnection> NamedConnection(const std::string& name)
{
    Owned<TUniKvConnection> c(rtl::New<TUniKvConnection>());
    c->SetDatabaseName(name);
    return c;
}

}  // namespace

TEST(KvRegistry, NamesAreMatchedUpperCased)
{
    auto c = NamedConnection("KorVaneRegistryTest");
    // Each spelling folds to the same upper-cased key, so all three find the one connection.
    for (const char* name : {"KorVaneRegistryTest", "korvaneregistrytest", "KORVANEREGISTRYTEST"})
        EXPECT_EQ(FindKvConnection(name), c.Get()) << name;
    EXPECT_EQ(FindKvConnection("other"), nullptr);
    // Freeing the connection must drop its entry, so a later lookup returns null rather than the
    // freed object.
    c.Reset();
    EXPECT_EQ(FindKvConnection("KorVaneRegistryTest"), nullptr);
}

TEST(KvRegistry, FirstConnectionKeepsTheName)
{
    auto first = NamedConnection("Shared");
    // A name that differs only in case maps to the same key, which the first connection already
    // holds, so the second does not take it over.
    auto second = NamedConnection("shared");
    EXPECT_EQ(FindKvConnection("SHARED"), first.Get());
    first.Reset();  // its entry goes; the second stays unregistered
    EXPECT_EQ(FindKvConnection("SHARED"), nullptr);
    // Writing the name again registers the connection anew once the key is free.
    second->SetDatabaseName("Shared");
    EXPECT_EQ(FindKvConnection("SHARED"), second.Get());

    // A later name adds a key; the old one stays.
    second->SetDatabaseName("Renamed");
    EXPECT_EQ(FindKvConnection("SHARED"), second.Get());
    EXPECT_EQ(FindKvConnection("RENAMED"), second.Get());
    second.Reset();
    EXPECT_EQ(FindKvConnection("RENAMED"), nullptr);
    EXPECT_EQ(FindKvConnection("SHARED"), nullptr);
}

TEST(KvRegistry, AFailedOpenDoesNotBlockTheName)
{
    // Registering a null connection leaves the key free, so the next connection with that name, in
    // any case, takes it.
    RegisterKvConnection("Failed.fdb", nullptr);
    EXPECT_EQ(FindKvConnection("FAILED.FDB"), nullptr);
    auto c = NamedConnection("failed.fdb");
    EXPECT_EQ(FindKvConnection("FAILED.FDB"), c.Get());
    c.Reset();
}

TEST(UniKvConnection, Defaults)
{
    Owned<TUniKvConnection> c(rtl::New<TUniKvConnection>());
    EXPECT_EQ(c->SessionName(), "Default");
    c->SetSessionName("Other");
    EXPECT_EQ(c->SessionName(), "Other");
    EXPECT_FALSE(c->LoginPrompt());
    // The default transaction commits when it is closed.
    EXPECT_EQ(c->DefaultTransaction()->DefaultCloseAction(), db::TTransactionAction::taCommit);
    EXPECT_EQ(c->CharSet(), "NONE");
    Owned<rtl::TStringList> lines(rtl::New<rtl::TStringList>());
    lines->Add("USER NAME=SYSDBA");
    // SetParams copies the lines; clearing the source afterwards shows that the connection kept
    // its own list, with CRLF line ends.
    c->SetParams(lines.Get());
    lines->Clear();
    EXPECT_EQ(c->Params()->Text(), "USER NAME=SYSDBA\r\n");  // a copy
}

TEST(UniKvQuery, Properties)
{
    Owned<TUniKvQuery> q(rtl::New<TUniKvQuery>());
    EXPECT_TRUE(q->ParamCheck());
    EXPECT_TRUE(q->RequestLive());
    // ReadOnly is the inverse of RequestLive, so toggling one shows in the other.
    q->SetRequestLive(false);
    EXPECT_TRUE(q->ReadOnly());
    q->SetRequestLive(true);
    EXPECT_FALSE(q->ReadOnly());
    EXPECT_TRUE(q->RequestLive());

    Owned<db::TDataSource> source(rtl::New<db::TDataSource>());
    q->SetDatasource(source.Get());
    q->SetDatasource(nullptr);  // ignored
    EXPECT_EQ(q->Datasource(), source.Get());

    // A data source over the query itself cannot be its master.
    Owned<db::TDataSource> own(rtl::New<db::TDataSource>());
    own->SetDataSet(q.Get());
    // SetDatasource throws with its own name as the message and keeps the earlier source in place.
    try {
        q->SetDatasource(own.Get());
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "SetDatasource");
    }
    EXPECT_EQ(q->Datasource(), source.Get());

    // The published properties are there for readers and scripts.
    for (const char* name : {"AutoRefresh", "Datasource", "RequestLive", "DatabaseName", "SessionName", "UpdateMode"})
        EXPECT_NE(q->ClassType().FindProperty(name), nullptr) << name;
}

TEST(UniKvQuery, BindingHappensWhenTheNameIsWritten)
{
    Owned<TUniKvQuery> q(rtl::New<TUniKvQuery>());
    // No connection with this name exists yet, so the lookup made by this write finds nothing.
    q->SetDatabaseName("LateDatabase");
    EXPECT_EQ(q->Connection(), nullptr);
    auto c = NamedConnection("LateDatabase");
    EXPECT_EQ(q->Connection(), nullptr);  // registered later: not picked up
    q->SQL()->Add("select 1 from rdb$database");
    // Opening without a bound connection must raise an EDatabaseError whose text contains "No
    // connection".
    try {
        q->Open();
        FAIL();
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("No connection"), std::string::npos) << e.what();
    }
    // Writing the same name again repeats the lookup, which now finds the connection.
    q->SetDatabaseName("LateDatabase");
    EXPECT_EQ(q->Connection(), c.Get());
    c.Reset();
    EXPECT_EQ(q->Connection(), nullptr);  // told when the connection went
}

TEST(UniKvDatabase, QueriesAndTablesFindTheirConnectionByName)
{
    TPayrollTestDatabase database({TPayrollTestDatabase::Schema, "payroll/services/tests/data/periods.sql"});
    std::vector<int> cursors;
    // Records each screen cursor change, so the test can check that Open shows the wait cursor
    // around both the describe step and the fetch step.
    SetScreenCursorHandler([&](int cursor) { cursors.push_back(cursor); });

    Owned<TUniKvQuery> q(AlgCreateQuery("korvane"));
    q->SQL()->Add("select NUMMER, PI_VAN from INDL_MAANDEN");
    q->SQL()->Add("where NUMMER > :N order by NUMMER");
    q->ParamByName("N")->SetAsInteger(10);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(cursors, (std::vector<int>{crSQLWait, crDefault, crSQLWait, crDefault}));  // describe, then fetch
    // Clearing the handler must leave the screen cursor at crDefault.
    SetScreenCursorHandler(nullptr);
    EXPECT_EQ(ScreenCursor(), crDefault);

    // A live query writes its changes back.
    q->Edit();
    q->FieldByName("PI_VAN")->SetAsDateTime(rtl::EncodeDate(2013, 11, 2));
    q->Post();
    // A separate table object, bound by name, reads the value that Post wrote through the live
    // query.
    Owned<TUniKvTable> t(rtl::New<TUniKvTable>());
    t->SetDatabaseName("KorVane");
    t->SetTableName("INDL_MAANDEN");
    t->SetIndexFieldNames("NUMMER");
    t->Open();
    ASSERT_TRUE(t->FindKey({db::Variant(11)}));
    EXPECT_EQ(t->FieldByName("PI_VAN")->AsDateTime(), rtl::EncodeDate(2013, 11, 2));

    // The table maintenance calls of older callers change nothing.
    t->EmptyTable();
    t->CreateTable();
    t->DeleteTable();
    t->RenameTable("OTHER");
    t->Close();
    t->Open();
    // All twelve rows remain after the maintenance calls, which shows that none of them touched
    // the data.
    EXPECT_EQ(t->RecordCount(), 12);

    Owned<db::TIndexDefs> defs(rtl::New<db::TIndexDefs>());
    defs->Add("BY_NUMBER", "NUMMER", db::ixPrimary | db::ixUnique);
    // SetIndexDefs copies the definitions; clearing the source still leaves the table's one entry.
    t->SetIndexDefs(defs.Get());
    defs->Clear();
    ASSERT_EQ(t->IndexDefs()->Count(), 1);  // a copy
    EXPECT_EQ(t->IndexDefs()->Items(0)->Fields(), "NUMMER");
}
