// The data layer on the embedded Firebird engine, beside isql-fb doing the same
// work in the same run:
//   Fetch:  reading 100 000 payroll rows of a query into a memory dataset;
//   Insert: inserting 10 000 rows with parameters in one transaction.
// The isql-fb runs include its start-up (a new process per run). Without
// isql-fb those runs are skipped with a note.
#include "DateUtils.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "FbScript.h"
#include "MemDataSet.h"
#include "rtlDbLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "Handles.h"
#include <string>

namespace {

constexpr int kFetchRows = 100000;
constexpr int kInsertRows = 10000;

template <class T>
using Owned = rtl::Owned<T>;

const char* const kTable = "create table PAYROW ("
                           "  ID integer not null primary key,"
                           "  EMPLOYEE integer,"
                           "  PERIOD integer,"
                           "  NAME varchar(40),"
                           "  CODE char(4),"
                           "  AMOUNT numeric(15,2),"
                           "  HOURS double precision,"
                           "  DATE_FROM date,"
                           "  DATE_TO date,"
                           "  REMARK varchar(100))";

const char* const kInsert = "insert into %s (ID, EMPLOYEE, PERIOD, NAME, CODE, AMOUNT, HOURS, DATE_FROM, DATE_TO, "
                            "REMARK) values (:ID, :EMPLOYEE, :PERIOD, :NAME, :CODE, :AMOUNT, :HOURS, :DATE_FROM, "
                            ":DATE_TO, :REMARK)";

// One scratch database for the whole run, with kFetchRows rows in PAYROW.
class Database {
public:
    static Database& Get()
    {
        static Database database;
        return database;
    }

    db::TFbConnection* Connection() const { return connection_.Get(); }
    const std::string& File() const { return file_; }
    bool HasIsql() const { return hasIsql_; }

    // Binds the values of row i of the typical payroll row.
    static void Bind(db::TFbQuery* q, int i)
    {
        q->ParamByName("ID")->SetAsInteger(i);
        q->ParamByName("EMPLOYEE")->SetAsInteger(1000 + i % 500);
        q->ParamByName("PERIOD")->SetAsInteger(1 + i % 12);
        q->ParamByName("NAME")->SetAsString("Werknemer " + std::to_string(i % 500));
        q->ParamByName("CODE")->SetAsString("LN");
        q->ParamByName("AMOUNT")->SetAsFloat(1234.56 + i % 100);
        q->ParamByName("HOURS")->SetAsFloat(38.0);
        q->ParamByName("DATE_FROM")->SetAsDateTime(rtl::EncodeDate(2013, 1 + i % 12, 1));
        q->ParamByName("DATE_TO")->SetAsDateTime(rtl::EncodeDate(2013, 1 + i % 12, 28));
        q->ParamByName("REMARK")->SetAsString("Periodeloon");
    }

    // The same row as literals, for isql-fb.
    static std::string Literals(int i)
    {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer,
                      "(%d, %d, %d, 'Werknemer %d', 'LN', %.2f, 38.0, '%02d/01/2013', '%02d/28/2013', 'Periodeloon')",
                      i, 1000 + i % 500, 1 + i % 12, i % 500, 1234.56 + i % 100, 1 + i % 12, 1 + i % 12);
        return buffer;
    }

    // Runs isql-fb on the database with a script file; answers whether it worked.
    bool Isql(const std::string& script) const
    {
        std::string command = "isql-fb -q -user SYSDBA -i '" + script + "' '" + file_ + "' > /dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    std::string Script(const std::string& name, const std::string& text) const
    {
        std::string path = folder_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

private:
    Database()
    {
        rtlDbInitialize();
        char pattern[] = "/tmp/kel-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        file_ = folder_ + "/bench.fdb";
        connection_.Reset(rtl::New<db::TFbConnection>());
        connection_->SetDatabase(file_);
        connection_->CreateDatabase(1, 8192, false);
        db::ExecuteSqlScript(connection_.Get(), std::string(kTable) + ";" +
                                                    "create table PAYROW_IN (ID integer, EMPLOYEE integer, "
                                                    "PERIOD integer, NAME varchar(40), CODE char(4), AMOUNT "
                                                    "numeric(15,2), HOURS double precision, DATE_FROM date, "
                                                    "DATE_TO date, REMARK varchar(100));");
        Owned<db::TFbQuery> insert(rtl::New<db::TFbQuery>());
        insert->SetConnection(connection_.Get());
        char sql[512];
        std::snprintf(sql, sizeof sql, kInsert, "PAYROW");
        insert->SetSQL(sql);
        insert->Prepare();
        connection_->StartTransaction();
        for (int i = 0; i < kFetchRows; ++i) {
            Bind(insert.Get(), i);
            insert->ExecSQL();
        }
        connection_->Commit();
        hasIsql_ = std::system("command -v isql-fb > /dev/null 2>&1") == 0;
    }

    ~Database()
    {
        connection_.Reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder_;
    std::string file_;
    Owned<db::TFbConnection> connection_;
    bool hasIsql_ = false;
};

void BM_Fetch_DataLayer(benchmark::State& state)
{
    Database& database = Database::Get();
    for (auto _ : state) {
        Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
        query->SetConnection(database.Connection());
        query->SetSQL("select * from PAYROW");
        Owned<db::TMemDataSet> memory(rtl::New<db::TMemDataSet>());
        memory->LoadFromDataSet(query.Get());
        if (memory->RecordCount() != kFetchRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}
BENCHMARK(BM_Fetch_DataLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fetch_Isql(benchmark::State& state)
{
    Database& database = Database::Get();
    if (!database.HasIsql()) {
        state.SkipWithError("isql-fb is not installed: no comparison");
        return;
    }
    std::string script = database.Script("fetch.sql", "set heading off;\nselect * from PAYROW;\n");
    for (auto _ : state)
        if (!database.Isql(script))
            state.SkipWithError("isql-fb failed");
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}
BENCHMARK(BM_Fetch_Isql)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Insert_DataLayer(benchmark::State& state)
{
    Database& database = Database::Get();
    db::TFbConnection* connection = database.Connection();
    for (auto _ : state) {
        Owned<db::TFbQuery> insert(rtl::New<db::TFbQuery>());
        insert->SetConnection(connection);
        char sql[512];
        std::snprintf(sql, sizeof sql, kInsert, "PAYROW_IN");
        insert->SetSQL(sql);
        insert->Prepare();
        connection->StartTransaction();
        for (int i = 0; i < kInsertRows; ++i) {
            Database::Bind(insert.Get(), i);
            insert->ExecSQL();
        }
        connection->Commit();
        state.PauseTiming();
        connection->ExecSQL("delete from PAYROW_IN");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_Insert_DataLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Insert_Isql(benchmark::State& state)
{
    Database& database = Database::Get();
    if (!database.HasIsql()) {
        state.SkipWithError("isql-fb is not installed: no comparison");
        return;
    }
    // isql-fb runs its statements in one transaction until COMMIT.
    std::string text;
    for (int i = 0; i < kInsertRows; ++i)
        text += "insert into PAYROW_IN values " + Database::Literals(i) + ";\n";
    text += "commit;\n";
    std::string script = database.Script("insert.sql", text);
    for (auto _ : state) {
        if (!database.Isql(script))
            state.SkipWithError("isql-fb failed");
        state.PauseTiming();
        database.Connection()->ExecSQL("delete from PAYROW_IN");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_Insert_Isql)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (std::system("command -v isql-fb > /dev/null 2>&1") != 0)
        std::printf("Note: isql-fb is not installed; the isql-fb comparisons were skipped.\n");
    rtlDbFinalize();
    return 0;
}
