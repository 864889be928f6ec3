// The data layer on the embedded Firebird engine, beside a floor in the same run:
//   Fetch:  reading 100 000 payroll rows of a query: the dataset reading them all
//           into memory, the UniDirectional dataset reading them on demand, and
//           the floor, a plain fetch loop over the client library's C API that
//           only touches each value. Each run reports its time and its memory per
//           row (the peak of the program's heap while reading, above where it
//           started, divided by the rows), and the end of the run prints both as
//           ratios to the floor.
//   Insert: inserting 10 000 rows with parameters in one transaction, beside
//           isql-fb doing the same (its start-up included; without isql-fb that
//           run is skipped with a note).
#include "DateUtils.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "FbScript.h"
#include "Handles.h"
#include "rtlDbLibrary.h"

#include <benchmark/benchmark.h>

#include <ctime>  // ibase.h needs struct tm
#include <ibase.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

// ---------------------------------------------------------------- heap accounting

namespace {

std::atomic<int64_t> gHeapLive{0};
std::atomic<int64_t> gHeapPeak{0};

void CountAllocation(void* p)
{
    if (!p)
        return;
    int64_t live = gHeapLive.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                   static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = gHeapPeak.load();
    while (live > peak && !gHeapPeak.compare_exchange_weak(peak, live)) {
    }
}

// Out of line, so that the compiler never pairs an inlined "new" with this free.
[[gnu::noinline]] void CountAndFree(void* p)
{
    if (!p)
        return;
    gHeapLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

}  // namespace

void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    CountAllocation(p);
    return p;
}

void operator delete(void* p) noexcept
{
    CountAndFree(p);
}

void operator delete(void* p, size_t) noexcept
{
    CountAndFree(p);
}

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

// What one fetch run measured, for the ratios at the end.
struct FetchFigures {
    double nsPerRow = 0;
    double bytesPerRow = 0;
};
std::map<std::string, FetchFigures> gFetchFigures;

// Times the runs and follows the heap's peak above its level at the start.
class FetchMeter {
public:
    FetchMeter(benchmark::State& state, std::string name) : state_(state), name_(std::move(name)) {}
    void StartRun()
    {
        gHeapPeak.store(gHeapLive.load());
        base_ = gHeapLive.load();
        start_ = std::chrono::steady_clock::now();
    }
    void EndRun()
    {
        elapsed_ += std::chrono::steady_clock::now() - start_;
        peak_ = std::max(peak_, gHeapPeak.load() - base_);
        ++runs_;
    }
    ~FetchMeter()
    {
        if (runs_ == 0)
            return;
        FetchFigures figures;
        figures.nsPerRow =
            std::chrono::duration<double, std::nano>(elapsed_).count() / (static_cast<double>(runs_) * kFetchRows);
        figures.bytesPerRow = static_cast<double>(peak_) / kFetchRows;
        state_.counters["bytes_per_row"] = figures.bytesPerRow;
        state_.SetItemsProcessed(state_.iterations() * kFetchRows);
        gFetchFigures[name_] = figures;
    }
    FetchMeter(const FetchMeter&) = delete;
    FetchMeter& operator=(const FetchMeter&) = delete;

private:
    benchmark::State& state_;
    std::string name_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration elapsed_{};
    int64_t base_ = 0;
    int64_t peak_ = 0;
    int64_t runs_ = 0;
};

// Reads every row of PAYROW through the dataset, touching each value.
void ReadThroughDataSet(benchmark::State& state, bool uniDirectional, const char* name)
{
    Database& database = Database::Get();
    FetchMeter meter(state, name);
    for (auto _ : state) {
        meter.StartRun();
        Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
        query->SetConnection(database.Connection());
        query->SetSQL("select * from PAYROW");
        query->SetUniDirectional(uniDirectional);
        query->Open();
        int rows = 0;
        int64_t sum = 0;
        for (; !query->Eof(); query->Next()) {
            for (db::TField* field : *query->Fields())
                sum += static_cast<int64_t>(field->AsVariant().Kind());
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
        query.Reset();
        meter.EndRun();
        if (rows != kFetchRows)
            state.SkipWithError("wrong row count");
    }
}

void BM_Fetch_DataLayerInMemory(benchmark::State& state)
{
    ReadThroughDataSet(state, false, "dataset, all rows in memory");
}
BENCHMARK(BM_Fetch_DataLayerInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fetch_DataLayerUniDirectional(benchmark::State& state)
{
    ReadThroughDataSet(state, true, "dataset, UniDirectional");
}
BENCHMARK(BM_Fetch_DataLayerUniDirectional)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the client library's fetch loop, with buffers for one row.
void BM_Fetch_ClientLoop(benchmark::State& state)
{
    Database& database = Database::Get();
    isc_db_handle db = database.Connection()->Handle();
    FetchMeter meter(state, "client fetch loop (floor)");
    for (auto _ : state) {
        meter.StartRun();
        ISC_STATUS_ARRAY status{};
        isc_tr_handle tr = 0;
        isc_stmt_handle stmt = 0;
        std::vector<char> daBytes(XSQLDA_LENGTH(20));
        auto* da = reinterpret_cast<XSQLDA*>(daBytes.data());
        da->version = SQLDA_VERSION1;
        da->sqln = 20;
        bool ok = isc_start_transaction(status, &tr, 1, &db, 0, nullptr) == 0 &&
                  isc_dsql_allocate_statement(status, &db, &stmt) == 0 &&
                  isc_dsql_prepare(status, &tr, &stmt, 0, "select * from PAYROW", 1, da) == 0;
        std::vector<std::vector<char>> buffers(static_cast<size_t>(da->sqld));
        std::vector<short> nulls(buffers.size());
        for (int i = 0; ok && i < da->sqld; ++i) {
            XSQLVAR& var = da->sqlvar[i];
            buffers[static_cast<size_t>(i)].resize(static_cast<size_t>(var.sqllen) + 2);
            var.sqldata = buffers[static_cast<size_t>(i)].data();
            var.sqlind = &nulls[static_cast<size_t>(i)];
        }
        ok = ok && isc_dsql_execute(status, &tr, &stmt, SQLDA_VERSION1, nullptr) == 0;
        int rows = 0;
        int64_t sum = 0;
        while (ok && isc_dsql_fetch(status, &stmt, SQLDA_VERSION1, da) == 0) {
            for (int i = 0; i < da->sqld; ++i)
                sum += *da->sqlvar[i].sqlind + static_cast<unsigned char>(da->sqlvar[i].sqldata[0]);
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
        isc_dsql_free_statement(status, &stmt, DSQL_drop);
        isc_commit_transaction(status, &tr);
        meter.EndRun();
        if (!ok || rows != kFetchRows)
            state.SkipWithError("the client fetch loop failed");
    }
}
BENCHMARK(BM_Fetch_ClientLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintFetchRatios()
{
    auto floor = gFetchFigures.find("client fetch loop (floor)");
    if (floor == gFetchFigures.end())
        return;
    std::printf("\nFetch of %d rows against the client fetch loop (floor: %.0f ns and %.2f bytes per row):\n",
                kFetchRows, floor->second.nsPerRow, floor->second.bytesPerRow);
    for (const auto& [name, figures] : gFetchFigures)
        std::printf("  %-45s %8.0f ns/row (%5.2fx)  %10.2f bytes/row (%+.2f above the floor)\n", name.c_str(),
                    figures.nsPerRow, figures.nsPerRow / floor->second.nsPerRow, figures.bytesPerRow,
                    figures.bytesPerRow - floor->second.bytesPerRow);
}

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
    PrintFetchRatios();
    if (std::system("command -v isql-fb > /dev/null 2>&1") != 0)
        std::printf("Note: isql-fb is not installed; the isql-fb comparisons were skipped.\n");
    rtlDbFinalize();
    return 0;
}
