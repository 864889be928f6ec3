// The data layer on the embedded Firebird engine, beside a floor in the same run:
//   Fetch:  reading the 100 000 payroll rows of a query and touching every
//           value. The dataset reading them all into memory against its floor,
//           a plain fetch loop over the client library's C API that copies each
//           row into a vector of structs (the values in their own C++ types)
//           and then walks the vector; the UniDirectional dataset, reading them
//           on demand, against a fetch loop that holds no row. Each side frees
//           what it made inside its own timed part. Each run reports its
//           time. The memory per row (the peak of the program's heap while
//           reading, above where it started, divided by the rows, and what is
//           held once every row is read) is counted by a program of its own,
//           bench_db_fetch_memory, built from this file with
//           KEL_BENCH_COUNT_HEAP: it replaces the global operator new and
//           delete with counting ones, which the timed program never has, and
//           prints both against the floors' without timing anything.
//   Insert: inserting 10 000 rows with parameters in one transaction, the
//           dataset layer against a loop over the client library's C API that
//           prepares the same statement once and binds each row's values into
//           its own buffers.
// The goal ratios are measured in pairs (BM_Fetch_Paired, BM_Insert_Paired):
// both sides in every iteration, which one first alternating, the table of the
// inserted rows emptied untimed after each side.
#include "DateUtils.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "FbScript.h"
#include "Handles.h"
#include "rtlDbLibrary.h"

#include "BenchRatios.h"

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
#include <utility>
#include <vector>

// ---------------------------------------------------------------- heap accounting

#ifdef KEL_BENCH_COUNT_HEAP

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

#endif  // KEL_BENCH_COUNT_HEAP

namespace {

constexpr int kFetchRows = 100000;
constexpr int kInsertRows = 10000;
constexpr int kColumns = 10;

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

// The same insert for the client library, which takes positional parameters.
const char* const kInsertPositional = "insert into PAYROW_IN (ID, EMPLOYEE, PERIOD, NAME, CODE, AMOUNT, HOURS, "
                                      "DATE_FROM, DATE_TO, REMARK) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// What the inserted rows add up to, to see that both sides wrote the same.
const char* const kInsertedSums = "select count(*), sum(ID), sum(EMPLOYEE), sum(PERIOD), sum(char_length(NAME)), "
                                  "max(CODE), sum(AMOUNT), sum(HOURS), min(DATE_FROM), max(DATE_TO), max(REMARK) "
                                  "from PAYROW_IN";

// The values of row i of the typical payroll row.
std::string RowName(int i)
{
    return "Werknemer " + std::to_string(i % 500);
}
int RowMonth(int i)
{
    return 1 + i % 12;
}

// One scratch database for the whole run, with kFetchRows rows in PAYROW.
class Database {
public:
    static Database& Get()
    {
        static Database database;
        return database;
    }

    db::TFbConnection* Connection() const { return connection_.Get(); }

    // Binds the values of row i of the typical payroll row.
    static void Bind(db::TFbQuery* q, int i)
    {
        q->ParamByName("ID")->SetAsInteger(i);
        q->ParamByName("EMPLOYEE")->SetAsInteger(1000 + i % 500);
        q->ParamByName("PERIOD")->SetAsInteger(RowMonth(i));
        q->ParamByName("NAME")->SetAsString(RowName(i));
        q->ParamByName("CODE")->SetAsString("LN");
        q->ParamByName("AMOUNT")->SetAsFloat(1234.56 + i % 100);
        q->ParamByName("HOURS")->SetAsFloat(38.0);
        q->ParamByName("DATE_FROM")->SetAsDateTime(rtl::EncodeDate(2013, RowMonth(i), 1));
        q->ParamByName("DATE_TO")->SetAsDateTime(rtl::EncodeDate(2013, RowMonth(i), 28));
        q->ParamByName("REMARK")->SetAsString("Periodeloon");
    }

    // The sums of the inserted rows as one text; empties the table.
    std::string TakeInserted() const
    {
        std::string sums;
        {
            Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
            query->SetConnection(connection_.Get());
            query->SetSQL(kInsertedSums);
            query->Open();
            for (db::TField* field : *query->Fields())
                sums += field->AsString() + ";";
        }
        connection_->ExecSQL("delete from PAYROW_IN");
        return sums;
    }

private:
    Database()
    {
        rtlDbInitialize();
        char pattern[] = "/tmp/kel-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        connection_.Reset(rtl::New<db::TFbConnection>());
        connection_->SetDatabase(folder_ + "/bench.fdb");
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
    }

    ~Database()
    {
        connection_.Reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder_;
    Owned<db::TFbConnection> connection_;
};

// ---------------------------------------------------------------- fetch

#ifdef KEL_BENCH_COUNT_HEAP

// The heap of a run above its level at Start: its peak, and what it holds
// once every row is read (Holding, called by the run), the greatest of each
// over the runs.
class THeapPeak {
public:
    void Start()
    {
        base_ = gHeapLive.load();
        gHeapPeak.store(base_);
        gRunHeap = this;
    }
    void Holding() { held_ = std::max(held_, gHeapLive.load() - base_); }
    void Stop()
    {
        peak_ = std::max(peak_, gHeapPeak.load() - base_);
        gRunHeap = nullptr;
    }
    double PerRow() const { return static_cast<double>(peak_) / kFetchRows; }
    double HeldPerRow() const { return static_cast<double>(held_) / kFetchRows; }

    // The heap of the run under way, if any.
    static inline THeapPeak* gRunHeap = nullptr;

private:
    int64_t base_ = 0;
    int64_t peak_ = 0;
    int64_t held_ = 0;
};

// The run under way has read every row.
void EveryRowRead()
{
    if (THeapPeak::gRunHeap)
        THeapPeak::gRunHeap->Holding();
}

#else

// (The timed program counts nothing.)
inline void EveryRowRead() {}

#endif  // KEL_BENCH_COUNT_HEAP

// Reads every row of PAYROW through the dataset, touching each value, and
// frees the dataset; answers the rows read.
int ReadThroughDataSet(bool UniDirectional)
{
    Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(Database::Get().Connection());
    query->SetSQL("select * from PAYROW");
    query->SetUniDirectional(UniDirectional);
    query->Open();
    EveryRowRead();
    int rows = 0;
    int64_t sum = 0;
    for (; !query->Eof(); query->Next()) {
        for (db::TField* field : *query->Fields())
            sum += static_cast<int64_t>(field->AsVariant().Kind());
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

// A row of PAYROW in its own C++ types.
struct TFloorRow {
    int32_t Id, Employee, Period;
    uint16_t Nulls;  // bit i: column i is null
    std::string Name, Code;
    double Amount, Hours;
    ISC_TIMESTAMP DateFrom, DateTo;
    std::string Remark;
};

// The column types of "select * from PAYROW" in dialect 1 (nullable or not).
constexpr short kColumnTypes[kColumns] = {SQL_LONG,   SQL_LONG,   SQL_LONG,      SQL_VARYING,   SQL_TEXT,
                                          SQL_DOUBLE, SQL_DOUBLE, SQL_TIMESTAMP, SQL_TIMESTAMP, SQL_VARYING};

template <class T>
T Load(const XSQLVAR& Var)
{
    T value;
    std::memcpy(&value, Var.sqldata, sizeof value);
    return value;
}

std::string Varying(const XSQLVAR& Var)
{
    return std::string(Var.sqldata + 2, Load<uint16_t>(Var));
}

// A CHAR column without its trailing blanks, as the dataset reads it.
std::string Text(const XSQLVAR& Var)
{
    size_t n = static_cast<size_t>(Var.sqllen);
    while (n > 0 && Var.sqldata[n - 1] == ' ')
        --n;
    return std::string(Var.sqldata, n);
}

TFloorRow FloorRow(const XSQLDA* Da)
{
    const XSQLVAR* v = Da->sqlvar;
    TFloorRow row{Load<int32_t>(v[0]), Load<int32_t>(v[1]), Load<int32_t>(v[2]), 0, Varying(v[3]), Text(v[4]),
                  Load<double>(v[5]),  Load<double>(v[6]),  Load<ISC_TIMESTAMP>(v[7]), Load<ISC_TIMESTAMP>(v[8]),
                  Varying(v[9])};
    for (int i = 0; i < kColumns; ++i)
        if (*v[i].sqlind < 0)
            row.Nulls = static_cast<uint16_t>(row.Nulls | (1u << i));
    return row;
}

// A statement of the client library's C API in a transaction of its own on
// the run's database, with a descriptor area of kColumns columns; Ok is false
// from the first call that failed on. The transaction commits in Commit, and
// is rolled back when it did not.
class TClientStatement {
public:
    TClientStatement() : db_(Database::Get().Connection()->Handle()), daBytes_(XSQLDA_LENGTH(kColumns))
    {
        Da()->version = SQLDA_VERSION1;
        Da()->sqln = kColumns;
        ok_ = isc_start_transaction(status_, &tr_, 1, &db_, 0, nullptr) == 0 &&
              isc_dsql_allocate_statement(status_, &db_, &stmt_) == 0;
    }
    ~TClientStatement()
    {
        if (stmt_)
            isc_dsql_free_statement(status_, &stmt_, DSQL_drop);
        if (tr_)
            isc_rollback_transaction(status_, &tr_);
    }
    TClientStatement(const TClientStatement&) = delete;
    TClientStatement& operator=(const TClientStatement&) = delete;

    XSQLDA* Da() { return reinterpret_cast<XSQLDA*>(daBytes_.data()); }
    isc_tr_handle* Tr() { return &tr_; }
    isc_stmt_handle* Stmt() { return &stmt_; }
    ISC_STATUS* Status() { return status_; }
    bool Ok() const { return ok_; }
    // Records the outcome of a call (0: it worked).
    bool Check(ISC_STATUS Result) { return ok_ = ok_ && Result == 0; }
    // Prepares Sql with Da describing what a select gives (Columns: false for
    // a statement that gives nothing).
    bool Prepare(const char* Sql, bool Columns)
    {
        return ok_ && Check(isc_dsql_prepare(status_, &tr_, &stmt_, 0, Sql, 1, Columns ? Da() : nullptr));
    }
    bool Commit()
    {
        if (!ok_)
            return false;
        if (stmt_)
            isc_dsql_free_statement(status_, &stmt_, DSQL_drop);
        return Check(isc_commit_transaction(status_, &tr_));
    }

private:
    isc_db_handle db_;
    ISC_STATUS_ARRAY status_{};
    isc_tr_handle tr_ = 0;
    isc_stmt_handle stmt_ = 0;
    std::vector<char> daBytes_;
    bool ok_ = false;
};

// The floors: the client library's fetch loop, with buffers for one row.
// Holding, every row is copied into a vector of TFloorRow, which is then walked
// touching each value, and freed; else each value is touched in the buffers.
// Answers the rows read; -1 when the loop failed.
int ReadThroughClient(bool Holding)
{
    TClientStatement select;
    XSQLDA* da = select.Da();
    bool ok = select.Prepare("select * from PAYROW", true) && da->sqld == kColumns;
    std::vector<std::vector<char>> buffers(kColumns);
    std::vector<short> nulls(kColumns);
    for (int i = 0; ok && i < kColumns; ++i) {
        XSQLVAR& var = da->sqlvar[i];
        ok = (var.sqltype & ~1) == kColumnTypes[i];
        buffers[static_cast<size_t>(i)].resize(static_cast<size_t>(var.sqllen) + 2);
        var.sqldata = buffers[static_cast<size_t>(i)].data();
        var.sqlind = &nulls[static_cast<size_t>(i)];
    }
    ok = ok && select.Check(isc_dsql_execute(select.Status(), select.Tr(), select.Stmt(), SQLDA_VERSION1, nullptr));
    int rows = 0;
    int64_t sum = 0;
    std::vector<TFloorRow> held;
    while (ok && isc_dsql_fetch(select.Status(), select.Stmt(), SQLDA_VERSION1, da) == 0) {
        if (Holding)
            held.push_back(FloorRow(da));
        else
            for (int i = 0; i < da->sqld; ++i)
                sum += *da->sqlvar[i].sqlind + static_cast<unsigned char>(da->sqlvar[i].sqldata[0]);
        ++rows;
    }
    EveryRowRead();
    for (const TFloorRow& row : held)
        sum += row.Id + row.Employee + row.Period + row.Nulls + static_cast<int64_t>(row.Name.size()) +
               static_cast<int64_t>(row.Code.size()) + static_cast<int64_t>(row.Amount + row.Hours) +
               row.DateFrom.timestamp_date + row.DateTo.timestamp_date + static_cast<int64_t>(row.Remark.size());
    benchmark::DoNotOptimize(sum);
    std::vector<TFloorRow>().swap(held);
    return select.Commit() && ok ? rows : -1;
}

// The four fetches, by the names the memory lines give them.
const char* const kInMemoryName = "dataset, all rows in memory";
const char* const kUniDirectionalName = "dataset, UniDirectional";
const char* const kVectorFloorName = "client fetch loop into a vector (floor)";
const char* const kLoopFloorName = "client fetch loop (floor)";

template <class Read>
void FetchBenchmark(benchmark::State& state, Read ReadRows)
{
    Database::Get();
    for (auto _ : state)
        if (ReadRows() != kFetchRows)
            state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}

void BM_Fetch_DataLayerInMemory(benchmark::State& state)
{
    FetchBenchmark(state, [] { return ReadThroughDataSet(false); });
}
BENCHMARK(BM_Fetch_DataLayerInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fetch_DataLayerUniDirectional(benchmark::State& state)
{
    FetchBenchmark(state, [] { return ReadThroughDataSet(true); });
}
BENCHMARK(BM_Fetch_DataLayerUniDirectional)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fetch_ClientLoopIntoVector(benchmark::State& state)
{
    FetchBenchmark(state, [] { return ReadThroughClient(true); });
}
BENCHMARK(BM_Fetch_ClientLoopIntoVector)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fetch_ClientLoop(benchmark::State& state)
{
    FetchBenchmark(state, [] { return ReadThroughClient(false); });
}
BENCHMARK(BM_Fetch_ClientLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dataset against its floor in pairs: all rows in memory against the loop
// into a vector, UniDirectional against the loop that holds no row.
void BM_Fetch_Paired(benchmark::State& state)
{
    const bool inMemory = state.range(0) != 0;
    Database::Get();
    bool ok = true;
    auto ours = [&] { ok = ReadThroughDataSet(!inMemory) == kFetchRows && ok; };
    auto floor = [&] { ok = ReadThroughClient(inMemory) == kFetchRows && ok; };
    // One untimed pair first: the first run in a process pays for its heap.
    ours();
    floor();
    benchratios::TPairedTimer timer;
    for (auto _ : state)
        timer.Time(ours, floor);
    if (!ok)
        state.SkipWithError("wrong row count");
    timer.Report(inMemory ? "BM_Fetch_DataLayerInMemory" : "BM_Fetch_DataLayerUniDirectional",
                 inMemory ? "BM_Fetch_ClientLoopIntoVector" : "BM_Fetch_ClientLoop");
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}
// (A fixed, even count of pairs: each side runs first as often as the other.)
BENCHMARK(BM_Fetch_Paired)->ArgName("in_memory")->Arg(1)->Arg(0)->Iterations(16)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- insert

// The dataset layer's insert of kInsertRows rows in one transaction.
void InsertThroughDataLayer()
{
    db::TFbConnection* connection = Database::Get().Connection();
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
}

// Points Var at Data, a value of Type (with a null indicator that says "not
// null").
void BindBuffer(XSQLVAR& Var, short Type, void* Data, size_t Length, short* NotNull)
{
    Var.sqltype = static_cast<short>(Type | 1);
    Var.sqlscale = 0;
    Var.sqlsubtype = 0;
    Var.sqllen = static_cast<short>(Length);
    Var.sqldata = static_cast<char*>(Data);
    Var.sqlind = NotNull;
}

ISC_TIMESTAMP Timestamp(int Year, int Month, int Day)
{
    std::tm date{};
    date.tm_year = Year - 1900;
    date.tm_mon = Month - 1;
    date.tm_mday = Day;
    ISC_TIMESTAMP stamp{};
    isc_encode_timestamp(&date, &stamp);
    return stamp;
}

// The floor: the same rows through the client library's C API, the statement
// prepared once, each row's values in buffers of their own types. False when
// a call failed.
bool InsertThroughClient()
{
    TClientStatement insert;
    XSQLDA* in = insert.Da();
    bool ok = insert.Prepare(kInsertPositional, false) &&
              insert.Check(isc_dsql_describe_bind(insert.Status(), insert.Stmt(), SQLDA_VERSION1, in)) &&
              in->sqld == kColumns;
    int32_t id = 0, employee = 0, period = 0;
    std::string name;
    double amount = 0, hours = 0;
    ISC_TIMESTAMP from{}, to{};
    char code[] = "LN";
    char remark[] = "Periodeloon";
    short notNull = 0;
    XSQLVAR* v = in->sqlvar;
    BindBuffer(v[0], SQL_LONG, &id, sizeof id, &notNull);
    BindBuffer(v[1], SQL_LONG, &employee, sizeof employee, &notNull);
    BindBuffer(v[2], SQL_LONG, &period, sizeof period, &notNull);
    BindBuffer(v[4], SQL_TEXT, code, std::strlen(code), &notNull);
    BindBuffer(v[5], SQL_DOUBLE, &amount, sizeof amount, &notNull);
    BindBuffer(v[6], SQL_DOUBLE, &hours, sizeof hours, &notNull);
    BindBuffer(v[7], SQL_TIMESTAMP, &from, sizeof from, &notNull);
    BindBuffer(v[8], SQL_TIMESTAMP, &to, sizeof to, &notNull);
    BindBuffer(v[9], SQL_TEXT, remark, std::strlen(remark), &notNull);
    for (int i = 0; ok && i < kInsertRows; ++i) {
        id = i;
        employee = 1000 + i % 500;
        period = RowMonth(i);
        name = RowName(i);
        BindBuffer(v[3], SQL_TEXT, name.data(), name.size(), &notNull);
        amount = 1234.56 + i % 100;
        hours = 38.0;
        from = Timestamp(2013, RowMonth(i), 1);
        to = Timestamp(2013, RowMonth(i), 28);
        ok = insert.Check(isc_dsql_execute(insert.Status(), insert.Tr(), insert.Stmt(), SQLDA_VERSION1, in));
    }
    return ok && insert.Commit();
}

void BM_Insert_DataLayer(benchmark::State& state)
{
    Database& database = Database::Get();
    for (auto _ : state) {
        InsertThroughDataLayer();
        state.PauseTiming();
        database.TakeInserted();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_Insert_DataLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Insert_ClientLoop(benchmark::State& state)
{
    Database& database = Database::Get();
    for (auto _ : state) {
        if (!InsertThroughClient())
            state.SkipWithError("the client insert loop failed");
        state.PauseTiming();
        database.TakeInserted();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_Insert_ClientLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dataset layer's insert against the client loop in pairs; the table is
// emptied untimed after each side, and the first (untimed) pair checks that
// both sides wrote the same rows.
void BM_Insert_Paired(benchmark::State& state)
{
    Database& database = Database::Get();
    InsertThroughDataLayer();
    const std::string ours = database.TakeInserted();
    const bool floorOk = InsertThroughClient();
    const std::string floor = database.TakeInserted();
    if (!floorOk || ours != floor) {
        state.SkipWithError(("the sides wrote different rows: " + ours + " against " + floor).c_str());
        for (auto _ : state) {
        }
        return;
    }
    bool ok = true;
    auto empty = [&] { database.TakeInserted(); };
    benchratios::TPairedTimer timer;
    for (auto _ : state)
        timer.Time([&] { InsertThroughDataLayer(); }, empty, [&] { ok = InsertThroughClient() && ok; }, empty);
    if (!ok)
        state.SkipWithError("the client insert loop failed");
    timer.Report("BM_Insert_DataLayer", "BM_Insert_ClientLoop");
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_Insert_Paired)->Iterations(16)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KEL_BENCH_COUNT_HEAP

// The heap per row of each fetch (its peak, and what it held with every row
// read), by name, for the lines at the end.
struct THeapPerRow {
    double Peak = 0;
    double Held = 0;
};
std::map<std::string, THeapPerRow> gHeapPerRow;

void PrintHeapPerRow()
{
    const auto floor = gHeapPerRow.find(kVectorFloorName);
    const auto held = gHeapPerRow.find(kInMemoryName);
    if (gHeapPerRow.empty())
        return;
    std::printf("\nheap per row while reading %d rows (above the start, divided by the rows): its peak, and what\n"
                "is held once every row is read\n",
                kFetchRows);
    for (const auto& [name, bytes] : gHeapPerRow)
        std::printf("  %-45s peak %8.2f bytes, held %8.2f bytes\n", name.c_str(), bytes.Peak, bytes.Held);
    if (floor != gHeapPerRow.end() && held != gHeapPerRow.end() && floor->second.Peak > 0 &&
        floor->second.Held > 0)
        std::printf("  all rows in memory against the vector floor: %.2f x its peak, %.2f x what it holds\n",
                    held->second.Peak / floor->second.Peak, held->second.Held / floor->second.Held);
}

// Each fetch counted over a few runs (the greatest of each), nothing timed.
int CountHeap()
{
    Database::Get();
    const std::pair<const char*, int (*)()> fetches[] = {
        {kInMemoryName, [] { return ReadThroughDataSet(false); }},
        {kUniDirectionalName, [] { return ReadThroughDataSet(true); }},
        {kVectorFloorName, [] { return ReadThroughClient(true); }},
        {kLoopFloorName, [] { return ReadThroughClient(false); }},
    };
    bool ok = true;
    for (const auto& [name, read] : fetches) {
        THeapPeak heap;
        for (int run = 0; run < 3; ++run) {
            heap.Start();
            ok = read() == kFetchRows && ok;
            heap.Stop();
        }
        gHeapPerRow[name] = {heap.PerRow(), heap.HeldPerRow()};
    }
    PrintHeapPerRow();
    if (!ok)
        std::fprintf(stderr, "a fetch read the wrong number of rows\n");
    return ok ? 0 : 1;
}

#endif  // KEL_BENCH_COUNT_HEAP

}  // namespace

int main(int argc, char** argv)
{
#ifdef KEL_BENCH_COUNT_HEAP
    (void)argc;
    (void)argv;
    const int status = CountHeap();
#else
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchratios::RatioReporter reporter("the data layer against the client library's C API", {});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int status = 0;
#endif
    rtlDbFinalize();
    return status;
}
