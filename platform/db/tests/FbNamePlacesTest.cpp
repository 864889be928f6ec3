/*
 * Checks that PlaceQueryNames, fed the tokens of ReadFbStatement, gives each name of a query the
 * place the server reads it in: object, package, generator, domain or column. Objects renders the
 * non-column places as one line for table-driven cases, and PlacedAs looks up one name in one
 * place. The reserved-word test asks a real database to refuse each word as a table name. The last
 * test builds a schema, makes each query a view and compares every dependency the engine records
 * against the placed names. Every view is named VW_T, so each must be dropped before the next is
 * made.
 */
#include "FbNamePlaces.h"

#include "FbConnection.h"
#include "FbDataSet.h"
#include "Handles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace db;

namespace {

// The names of Query that stand for an object, as "O:T P:PKG G:GN D:DOM",
// and "*" when it reads every column; "(none)" when it has no places.
std::string Objects(const std::string& Query)
{
    // Placed is false when the reader cannot place the query as a whole; the cases show this for
    // an unclosed or unopened parenthesis, two statements and an empty string, each rendered
    // "(none)".
    const TFbQueryNames names = PlaceQueryNames(ReadFbStatement(Query).Tokens);
    if (!names.Placed)
        return "(none)";
    std::string line;
    // Names keep the reader's order, so "select A, (select first 1 GEHEIM from T_SECRET) from
    // T_PROG" renders the inner T_SECRET before T_PROG.
    for (const TFbPlacedName& name : names.Names) {
        const char* place = "";
        switch (name.Place) {
        case TFbNamePlace::Object:
            place = "O:";
            break;
        case TFbNamePlace::Package:
            place = "P:";
            break;
        case TFbNamePlace::Generator:
            place = "G:";
            break;
        case TFbNamePlace::Domain:
            place = "D:";
            break;
        // The continue is inside the for loop, so it skips a column name entirely rather than
        // adding it without a prefix; columns appear only in the third test.
        case TFbNamePlace::Column:
            continue;
        }
        // A space only between entries: a first object gives "O:T1", a second makes it "O:T1
        // O:T2".
        line += (line.empty() ? "" : " ") + std::string(place) + name.Name;
    }
    // A "*" anywhere, such as "p.*" or "select first 1 skip 1 *", shows as a trailing " *", while
    // count(*) and A * 2 do not set AllColumns.
    return names.AllColumns ? line + " *" : line;
}

// True only if the same name appears with the same place, so a name placed as a column does not
// count as an object.
bool PlacedAs(const TFbQueryNames& Names, const std::string& Name, TFbNamePlace Place)
{
    // The braced TFbPlacedName is built as name then place, and the search relies on its equality
    // comparing both.
    return std::find(Names.Names.begin(), Names.Names.end(), TFbPlacedName{Name, Place}) != Names.Names.end();
}

}  // namespace

// A name stands for an object only where the server reads one there: a
// column, an alias or a keyword that bears a relation's name stands for none,
// while every relation of a FROM list does, however the list joins it.
TEST(FbNamePlaces, ANameStandsForWhatItsPlaceReads)
{
    // Each case pairs a query with its expected rendering; names that only look like tables
    // (aliases, columns, sort keys, quoted text) must not appear as objects.
    struct {
        std::string Query;
        std::string Objects;
    } const cases[] = {
        {"select A, (select first 1 GEHEIM from T_SECRET) from T_PROG", "O:T_SECRET O:T_PROG"},
        // Columns, aliases and sort keys that bear a table's name.
        {"select T_SECRET, PLAATS as T_OTHER from T_PROG T_SECRET where T_SECRET.A > 0 group by T_SECRET, PLAATS "
         "order by T_SECRET, 2",
         "O:T_PROG"},
        {"select p.A, s.GEHEIM from T_PROG p join T_SECRET s on s.ID = p.A left outer join T3 on T3.A = p.A, T4 as x "
         "where p.A > 0",
         "O:T_PROG O:T_SECRET O:T3 O:T4"},
        {"select A from T1 natural join T2 cross join T3 full join T4 using (A) right join T5 on left(T5.B, 1) = 'x'",
         "O:T1 O:T2 O:T3 O:T4 O:T5"},
        // A condition's STARTING WITH and NEXT VALUE FOR end no FROM list.
        {"select A from T1 join T2 on T2.B starting with 'x' join T3 on T3.A = next value for GN_X, T4",
         "O:T1 O:T2 O:T3 G:GN_X O:T4"},
        {"select x, y from (select A x, B y from T_PROG) as d (x, y)", "O:T_PROG"},
        {"select A from (T1 join T2 on T1.A = T2.A) left join (select A from T3) T3 on T3.A = T1.A",
         "O:T1 O:T2 O:T3"},
        {"select * from SP_X(1) p, PKG.P q, PKG.P2(2) r", "O:SP_X P:PKG *"},
        {"select p.* from T_PROG p", "O:T_PROG *"},
        {"select count(*), A * 2, 3 * A from T_PROG", "O:T_PROG"},
        {"select first 1 skip 1 * from T_PROG", "O:T_PROG *"},
        {"select F_X(A), PKG.F(B), left(B, 2), gen_id(GN_X, 1), next value for GN_Y, coalesce(A, 0) from T_PROG",
         "O:F_X P:PKG O:GEN_ID G:GN_X G:GN_Y O:COALESCE O:T_PROG"},
        {"select cast(A as D_X), cast(B as varchar(10) character set WIN1252), cast(A as type of column T_SECRET.ID) "
         "from T_PROG",
         "D:D_X D:WIN1252 D:TYPE D:T_SECRET D:ID O:T_PROG"},
        {"select extract(year from D), substring(B from 1 for 2), trim(both ' ' from B), position('a' in B) from "
         "T_PROG",
         "O:SUBSTRING O:T_PROG"},
        {"select A is distinct from B, A is not distinct from B from T_PROG where B is distinct from A",
         "O:T_PROG"},
        {"with recursive C (N) as (select A from T_PROG union all select N + 1 from C where N < 3), D as (select "
         "GEHEIM from T_SECRET) select N from C, D",
         "O:C O:T_PROG O:D O:T_SECRET"},
        {"select A from (with C as (select A from T_PROG) select A from C) x", "O:C O:T_PROG"},
        {"select A from T1 where A in (select A from T2) and exists (select 1 from T3) union all select A from T4 "
         "order by 1",
         "O:T1 O:T2 O:T3 O:T4"},
        {"select A from T1 with check option", "O:T1"},
        {"select \"T_SECRET\".A, 'T2' from \"T1\"", "O:T1"},
        {"select A from T1 where (A > 0", "(none)"},
        {"select A from T1) x", "(none)"},
        {"select A from T1; select B from T2", "(none)"},
        {"", "(none)"},
    };
    // The query is printed with a failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(Objects(c.Query), c.Objects) << c.Query;
}

// No word the reader passes by as reserved can be an object's name: the
// engine refuses each as a table's name.
TEST(FbNamePlaces, TheWordsPassedByAreReservedByTheEngine)
{
    TempFolder folder;
    rtl::Owned<TFbConnection> connection(rtl::New<TFbConnection>());
    connection->SetDatabase(folder.File("reserved.fdb"));
    // A dialect 1 database, as the dependency test below uses.
    connection->CreateDatabase(1, 8192, false);
    // Each word is tried as a table name; the engine must throw EDatabaseError for every one, and
    // a statement that succeeds means the reader passes by a word that could name an object.
    for (const std::string_view word : FbReservedWords()) {
        try {
            connection->ExecuteDirect("create table " + std::string(word) + " (A integer)");
            ADD_FAILURE() << word << " is a table's name";
        } catch (const EDatabaseError&) {
        }
    }
    // GEN_ID and SUBSTRING are not reserved for the reader, which matches the first test placing
    // them as O:GEN_ID and O:SUBSTRING.
    EXPECT_FALSE(IsFbReservedWord("GEN_ID"));
    EXPECT_FALSE(IsFbReservedWord("SUBSTRING"));
    connection->Close();
}

// What the engine records that a view reads stands in the reader's place for
// it: each relation, procedure and function an object, each generator,
// domain and package in its place, each column of a relation a column (or a
// "*" reads it).
TEST(FbNamePlaces, EveryObjectTheEngineRecordsAViewReadingIsPlacedSo)
{
    // Every query must be a valid view body over the schema made below, or the test fails at view
    // creation.
    const char* const queries[] = {
        "select A, (select first 1 GEHEIM from T_SECRET) as G from T_PROG",
        "select p.A, s.GEHEIM from T_PROG p join T_SECRET s on s.ID = p.A left outer join T3 on T3.A = p.A, T3 x "
        "where p.A > 0",
        "select T_PROG.A from T_PROG cross join T_SECRET full join T3 y on y.A = T_PROG.A",
        "select T_PROG.A from T_PROG join T_SECRET on T_SECRET.GEHEIM starting with 'x' join T3 on T3.A = "
        "gen_id(GN_X, 0)",
        "select x, y from (select A x, B y from T_PROG) as d (x, y)",
        "select T_PROG.A from (T_PROG join T_SECRET on T_PROG.A = T_SECRET.ID) left join (select A from T3) z on "
        "z.A = T_PROG.A",
        "select p.A, q.A as QA from SP_X(1) p, PKG.P q",
        "select * from T_PROG",
        "select F_X(A) as FA, PKG.F(A) as PA, next value for GN_X as N, cast(A as D_X) as DA from T_PROG",
        "select C_GEHEIM || '' as G1, coalesce(C_GEHEIM, '') as G2 from T_PROG where C_GEHEIM starting with 's'",
        "with recursive C (N) as (select A from T_PROG union all select N + 1 from C where N < 3) select N from C",
        "select A from T_PROG where A in (select ID from T_SECRET) and exists (select 1 from T3) union all select "
        "ID from T_SECRET",
        "select A is distinct from B as X from T_PROG",
    };
    TempFolder folder;
    rtl::Owned<TFbConnection> connection(rtl::New<TFbConnection>());
    connection->SetDatabase(folder.File("places.fdb"));
    connection->CreateDatabase(1, 8192, false);
    // Each schema statement runs and commits in its own transaction so the next can refer to what
    // it made; C_GEHEIM is a computed column that reads T_SECRET, whose dependency belongs to
    // T_PROG, not to the view.
    for (const char* statement : {
             "create table T_PROG (A integer, B varchar(20))",
             "create table T_SECRET (ID integer, GEHEIM varchar(30))",
             "create table T3 (A integer)",
             "alter table T_PROG add C_GEHEIM computed by ((select first 1 GEHEIM from T_SECRET))",
             "create generator GN_X",
             "create domain D_X integer check (value > 0)",
             "create procedure SP_X (N integer) returns (A integer) as begin A = N; suspend; end",
             "create function F_X (N integer) returns integer as begin return N; end",
             "create package PKG as begin function F (N integer) returns integer; procedure P returns (A integer); "
             "end",
             "create package body PKG as begin function F (N integer) returns integer as begin return N; end "
             "procedure P returns (A integer) as begin A = 1; suspend; end end",
         }) {
        connection->StartTransaction();
        connection->ExecuteDirect(statement);
        connection->Commit();
    }
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        connection->StartTransaction();
        // A view the engine refuses is reported, its transaction rolled back, and the loop moves
        // on so the other queries are still checked.
        try {
            connection->ExecuteDirect(std::string("create view VW_T as ") + query);
        } catch (const EDatabaseError& E) {
            ADD_FAILURE() << E.what();
            connection->Rollback();
            continue;
        }
        connection->Commit();
        rtl::Owned<TFbQuery> reads(rtl::New<TFbQuery>());
        reads->SetConnection(connection.Get());
        // The view's own rows and those of its columns' expressions; not
        // those of a computed column of a table that a column passes on
        // (they share its field), which are the table's.
        reads->SetSQL("select d.RDB$DEPENDED_ON_TYPE, trim(d.RDB$DEPENDED_ON_NAME), trim(d.RDB$FIELD_NAME), "
                      "trim(d.RDB$PACKAGE_NAME) from RDB$DEPENDENCIES d where (d.RDB$DEPENDENT_NAME = 'VW_T' and "
                      "d.RDB$DEPENDENT_TYPE = 1) or (d.RDB$DEPENDENT_TYPE = 3 and d.RDB$DEPENDENT_NAME in (select "
                      "f.RDB$FIELD_SOURCE from RDB$RELATION_FIELDS f where f.RDB$RELATION_NAME = 'VW_T') and "
                      "d.RDB$DEPENDENT_NAME not in (select f.RDB$FIELD_SOURCE from RDB$RELATION_FIELDS f where "
                      "f.RDB$RELATION_NAME <> 'VW_T'))");
        reads->Open();
        // Only the query is read, not the "create view VW_T as " prefix, so VW_T itself is never
        // among the placed names.
        const TFbQueryNames names = PlaceQueryNames(ReadFbStatement(query).Tokens);
        // A query the reader cannot place ends the test here, since none of its dependencies could
        // be checked.
        ASSERT_TRUE(names.Placed);
        size_t recorded = 0;
        // recorded counts the rows as the loop advances, for the check after it.
        for (; !reads->Eof(); reads->Next(), ++recorded) {
            const int32_t kind = reads->Fields()->Fields(0)->AsInteger();
            const std::string name = reads->Fields()->Fields(1)->AsString();
            // A null field or package name becomes an empty string, which the checks below take as
            // absent.
            const std::string field =
                reads->Fields()->Fields(2)->IsNull() ? std::string() : reads->Fields()->Fields(2)->AsString();
            const std::string package =
                reads->Fields()->Fields(3)->IsNull() ? std::string() : reads->Fields()->Fields(3)->AsString();
            SCOPED_TRACE(std::to_string(kind) + " " + package + " " + name + " " + field);
            // A row with a package name is a routine inside that package; only the package is
            // expected to be placed, not the routine's own name.
            if (!package.empty()) {
                // A packaged routine: its package is what the reader places.
                EXPECT_TRUE(PlacedAs(names, package, TFbNamePlace::Package));
                continue;
            }
            // The type codes decide the place the name must have: types 0, 1, 5 and 15 an object,
            // 14 a generator, 9 a domain and 18 a package.
            switch (kind) {
            case 0:   // a table
            case 1:   // a view
            case 5:   // a procedure
            case 15:  // a function
                EXPECT_TRUE(PlacedAs(names, name, TFbNamePlace::Object));
                // A table or view row that names a field records a column read; it passes if that
                // column is placed or the query reads every column through "*".
                if (kind <= 1 && !field.empty()) {
                    EXPECT_TRUE(names.AllColumns || PlacedAs(names, field, TFbNamePlace::Column));
                }
                break;
            case 14:
                EXPECT_TRUE(PlacedAs(names, name, TFbNamePlace::Generator));
                break;
            case 9:
                EXPECT_TRUE(PlacedAs(names, name, TFbNamePlace::Domain));
                break;
            case 18:
                EXPECT_TRUE(PlacedAs(names, name, TFbNamePlace::Package));
                break;
            // Rows of any other type are counted but not checked.
            default:
                break;
            }
        }
        reads->Close();
        // A view with no recorded rows would pass every check above vacuously, so at least one row
        // is required.
        EXPECT_GT(recorded, 0u);
        // The drop runs in its own transaction and commits, so the next query can create VW_T
        // again.
        connection->StartTransaction();
        connection->ExecuteDirect("drop view VW_T");
        connection->Commit();
    }
    connection->Close();
}
