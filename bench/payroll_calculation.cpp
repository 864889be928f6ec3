// The payroll run's input for one period: the tax employees' data read and
// their data trees built, beside a floor in the same run.
//   TaxEmployeeTree/N:       the calculation data and the employee data of May
//                            read for N employees, united and read through the
//                            dataset reader, and each employee's data tree built.
//   TaxEmployeeTree_Floor/N: the very statements the readers (and the tree
//                            building) ran for those N employees, with their
//                            parameters, replayed on the client library's C API
//                            and every row copied into memory.
//   TaxEmployeeTree_Batches/N: the first benchmark's work in batches of 100
//                            employees.
//   TaxEmployeeTree_Paired/N: the first two in turn in every iteration (which
//                            one first alternates): the ratio to the floor is
//                            the median of the pairs' ratios, with their spread.
//   EmployeeDataRead/N:      the readers alone.
//   ..._Literal/N:           the first and the last with the id lists as
//                            literals (the readers before the table of id
//                            lists), the "before" in the same run.
// The readers write a long id list into the table of id lists with one
// prepared insert run for every id; the floor replays such a run of inserts
// the same way (prepared once), and every other statement prepared afresh.
// The statements are caught on their way to the client library: this program
// defines isc_dsql_prepare, isc_dsql_execute and isc_dsql_execute2 itself and
// passes each call on to the library's own.
//
// The database is the payroll schema with the seed of the tax employee tests
// (employee 101 in May 2012), its employee rows copied to 999 more employees
// (ids 101 + k * 200, every key of a copied row moved by the same amount; the
// seed's keys stay below 200, and employee ids below 214748 keep the
// reservation ids, employee id times 10000 plus ledger heading, in range).
//
// With KEL_BENCH_STATEMENT_TIMES set in the environment the floor also prints,
// per statement text (numbers masked), how often it ran and how long it took,
// the slowest first: the way to see which statements grow with the employees.
#include "AlgDatabase.h"
#include "FbScript.h"
#include "Fields.h"
#include "Handles.h"
#include "Streams.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "payrollCalculationLibrary.h"
#include "rtlDbLibrary.h"
#include "un_DataReaders.h"
#include "un_TaxEmployee.h"
#include "un_TaxEmployeeReaders.h"
#include "un_TreeBlob.h"
#include "un_WagePeriod.h"

#include "BenchRatios.h"
#include "../payroll/model/calculation/tests/EmployeeCopies.h"

#include <benchmark/benchmark.h>

#include <ctime>  // ibase.h needs struct tm
#include <dlfcn.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// ---------------------------------------------------------------- statements caught

namespace {

// One statement as it was executed: its text and a copy of its parameters.
struct TCaughtStatement {
    std::string Sql;
    struct TParam {
        short Type, Scale, SubType, Length, Null;
        std::vector<char> Data;
    };
    std::vector<TParam> Params;
};

bool gCatching = false;
// Calls of ours into the client library that are under way: the library's
// isc_dsql_execute runs its own isc_dsql_execute2, which lands here too and
// must not catch the statement a second time.
thread_local int gInside = 0;
std::map<isc_stmt_handle, std::string> gPrepared;
std::vector<TCaughtStatement> gCaught;

template <class F>
F Next(const char* Name)
{
    static_assert(sizeof(F) == sizeof(void*));
    void* f = dlsym(RTLD_NEXT, Name);
    if (!f)
        std::abort();
    F result;
    std::memcpy(&result, &f, sizeof f);
    return result;
}

size_t DataSize(const XSQLVAR& Var)
{
    return static_cast<size_t>(Var.sqllen) + ((Var.sqltype & ~1) == SQL_VARYING ? 2 : 0);
}

void Catch(isc_stmt_handle* Statement, const XSQLDA* In)
{
    if (!gCatching || gInside > 0)
        return;
    TCaughtStatement caught;
    caught.Sql = gPrepared[*Statement];
    for (int i = 0; In && i < In->sqld; ++i) {
        const XSQLVAR& v = In->sqlvar[i];
        TCaughtStatement::TParam p{v.sqltype, v.sqlscale, v.sqlsubtype, v.sqllen, v.sqlind ? *v.sqlind : short(0), {}};
        if (v.sqldata)
            p.Data.assign(v.sqldata, v.sqldata + DataSize(v));
        caught.Params.push_back(std::move(p));
    }
    gCaught.push_back(std::move(caught));
}

}  // namespace

extern "C" {

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* Status, isc_tr_handle* Tr, isc_stmt_handle* Statement,
                                       unsigned short Length, const ISC_SCHAR* Sql, unsigned short Dialect,
                                       XSQLDA* Out)
{
    using F = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const ISC_SCHAR*,
                             unsigned short, XSQLDA*);
    static const F next = Next<F>("isc_dsql_prepare");
    if (gCatching)
        gPrepared[*Statement] = Length ? std::string(Sql, Length) : std::string(Sql);
    return next(Status, Tr, Statement, Length, Sql, Dialect, Out);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* Status, isc_tr_handle* Tr, isc_stmt_handle* Statement,
                                       unsigned short Version, const XSQLDA* In)
{
    using F = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*);
    static const F next = Next<F>("isc_dsql_execute");
    Catch(Statement, In);
    ++gInside;
    const ISC_STATUS result = next(Status, Tr, Statement, Version, In);
    --gInside;
    return result;
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* Status, isc_tr_handle* Tr, isc_stmt_handle* Statement,
                                        unsigned short Version, const XSQLDA* In, const XSQLDA* Out)
{
    using F =
        ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*, const XSQLDA*);
    static const F next = Next<F>("isc_dsql_execute2");
    Catch(Statement, In);
    ++gInside;
    const ISC_STATUS result = next(Status, Tr, Statement, Version, In, Out);
    --gInside;
    return result;
}

}  // extern "C"

namespace {

template <class T>
using Owned = rtl::Owned<T>;

constexpr int kMaxEmployees = 1000;
constexpr int kIdStep = 200;

std::string SourcePath(const std::string& RelativePath)
{
    return std::string(KEL_SOURCE_DIR) + "/" + RelativePath;
}

std::string FileText(const std::string& RelativePath)
{
    std::ifstream in(SourcePath(RelativePath), std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read " + SourcePath(RelativePath));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scratch payroll database of the run, registered under the default name.
class Database {
public:
    static Database& Get()
    {
        static Database database;
        return database;
    }

    TUniKvConnection* Connection() const { return FConnection.Get(); }

    // "101,301,..." for N employees from the First.
    static std::string Ids(int N, int First = 0)
    {
        std::string ids;
        for (int k = First; k < First + N; ++k) {
            if (k > First)
                ids += ',';
            ids += std::to_string(101 + k * kIdStep);
        }
        return ids;
    }

private:
    Database()
    {
        char pattern[] = "/tmp/kel-bench-XXXXXX";
        FFolder = mkdtemp(pattern);
        FConnection.Reset(rtl::New<TUniKvConnection>());
        FConnection->SetDatabase(FFolder + "/payroll.fdb");
        FConnection->CreateDatabase(1, 8192, false);
        FConnection->SetDatabaseName(DefaultDatabaseName);
        std::string step;
        try {
            for (const char* script : {"examples/payroll/schema.sql",
                                       "payroll/model/calculation/tests/data/tax-options.sql",
                                       "payroll/model/calculation/tests/data/tax-employee.sql"}) {
                step = script;
                db::ExecuteSqlScript(FConnection.Get(), FileText(script));
            }
            step = "the seed's trees";
            StoreSeedTrees();
            step = "the copies of employee 101";
            calculationtest::CopyEmployee101(FConnection.Get(), kMaxEmployees - 1, kIdStep, false);
            step = "the index statistics";
            RefreshIndexStatistics();
        } catch (const std::exception& e) {
            throw std::runtime_error("The benchmark database failed at " + step + ": " + e.what());
        }
    }

    ~Database()
    {
        FConnection.Reset();
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    static void StoreBlob(const std::string& Sql, TkelExpressionTree* Tree, const std::string& Name)
    {
        Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        TTreeBlob::Write(stream.Get(), Name, Tree, nullptr, false);
        std::string bytes(static_cast<size_t>(stream->Size()), '\0');
        stream->SetPosition(0);
        stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(Sql);
        query->ParamByName("B")->SetAsBlob(bytes);
        query->ExecSQL();
    }

    // The trees the seed leaves to its tests: the period type, the employee's
    // options and the wage calculation's trees.
    static void StoreSeedTrees()
    {
        Owned<TkelExpressionTree> attributes(rtl::New<TkelExpressionTree>("Attributes"));
        attributes->AddExpression("PeriodType", "4");
        StoreBlob("update TBL_WAGE_PERIODS set WP_ATTRIBUTES = :B where WP_ID = 1", attributes.Get(), "Attributes");
        Owned<TkelExpressionTree> options(rtl::New<TkelExpressionTree>("Options"));
        options->AddExpressionByLocation("Options", "SaveYouEarnHours", "0");
        options->AddExpressionByLocation("Options.SaveYouEarnHours", "Apply", "False");
        StoreBlob("update TBL_WERKNEMER_LOONTECHNISCH set WE_OPTIONS = :B where WE_REL_ID = 101", options.Get(),
                  "Options");
        const char* const trees[][5] = {
            {"Calculation", "WAGE_CALCULATION", "Wages", "Gross", "Hours.Normal.WageTotal"},
            {"JournalData", "WAGE_JOURNALDATA", "Ledger", "Gross", "0"},
            {"PaymentData", "WAGE_PAYMENTDATA", "NetWage", "Bank", "1.5"},
            {"ReportData", "WAGE_REPORTDATA", "Report", "Title", "1"},
            {"InitialPeriod", "WAGE_INITIALPERIOD", "Initial", "Value", "0"},
        };
        for (const auto& t : trees) {
            Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(t[0]));
            tree->Add(t[2], nullptr);
            tree->AddExpressionByLocation(std::string(t[0]) + "." + t[2], t[3], t[4]);
            StoreBlob(std::string("update TBL_WAGECALCULATION set ") + t[1] + " = :B where WAGE_ID = 1", tree.Get(),
                      t[0]);
        }
    }

    // The engine keeps each index's selectivity from when it was last
    // computed: for the schema's indexes that is the empty table, which
    // makes the optimizer pass over them. A database in use has them
    // computed again (by a restore or by SET STATISTICS); so does this one.
    void RefreshIndexStatistics()
    {
        Owned<TUniKvQuery> indexes(AlgCreateQuery(DefaultDatabaseName));
        indexes->SQL()->SetText("select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
        indexes->Open();
        std::string script;
        for (; !indexes->Eof(); indexes->Next())
            script += "set statistics index " + indexes->Fields()->Fields(0)->AsString() + ";\n";
        indexes->Close();
        db::ExecuteSqlScript(FConnection.Get(), script);
    }

    std::string FFolder;
    Owned<TUniKvConnection> FConnection;
};

TWagePeriod* NewMay()
{
    auto* period = new TWagePeriod();
    period->SetNr(5);
    period->SetID(5);
    period->SetLowerBound(rtl::New<TkelDate>(2012, 5, 1));
    period->SetUpperBound(rtl::New<TkelDate>(2012, 5, 31));
    return period;
}

// The run's input for the employees: read, united, and each tree built.
// Answers the number of tree items (to check and to keep). It keeps what the
// product's own reading keeps, and nothing more.
int64_t ReadAndBuild(TWagePeriod* Period, const std::string& Ids, const std::vector<std::string>& Names)
{
    Owned<TkelNameOrderedSet> sets(TTaxEmployeeDataReader::ReadEmployeeData(Period, Ids, false, false));
    {
        Owned<TkelNameOrderedSet> calculation(TTaxEmployeeDataReader::ReadCalculationData());
        for (int32_t i = 0; i < calculation->GetSize(); ++i)
            if (!sets->GetByName(rtl::As<TkelDataSetItem>(calculation->GetElement(i))->GetName()))
                sets->Add(calculation->GetElement(i));
    }
    sets->Add(TTaxEmployeeDataReader(TTaxEmployee::StaticClass()).Read(Ids));
    Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
    int64_t built = 0;
    for (const std::string& name : Names) {
        Owned<TTaxEmployee> employee(rtl::As<TTaxEmployee>(reader->ReadObject(name)));
        if (!employee)
            throw std::runtime_error("no " + name);
        Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
        built += tree->GetSize();
    }
    return built;
}

std::vector<std::string> Names(int N, int First = 0)
{
    std::vector<std::string> names;
    for (int k = First; k < First + N; ++k)
        names.push_back("TaxEmployee" + std::to_string(101 + k * kIdStep));
    return names;
}

void BM_TaxEmployeeTree(benchmark::State& state)
{
    Database::Get();
    const int n = static_cast<int>(state.range(0));
    const std::string ids = Database::Ids(n);
    const std::vector<std::string> names = Names(n);
    rtl::ItemRef<TWagePeriod> period(NewMay());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAndBuild(period.Get(), ids, names));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TaxEmployeeTree)->Arg(100)->Arg(kMaxEmployees)->Unit(benchmark::kMillisecond)->UseRealTime();

// The readers alone: the employee data of the period and the tax employees
// for N employees, read into memory datasets (no objects, no trees).
void BM_EmployeeDataRead(benchmark::State& state)
{
    Database::Get();
    const int n = static_cast<int>(state.range(0));
    const std::string ids = Database::Ids(n);
    rtl::ItemRef<TWagePeriod> period(NewMay());
    for (auto _ : state) {
        Owned<TkelNameOrderedSet> sets(TTaxEmployeeDataReader::ReadEmployeeData(period.Get(), ids, false, false));
        sets->Add(TTaxEmployeeDataReader(TTaxEmployee::StaticClass()).Read(ids));
        benchmark::DoNotOptimize(sets->GetSize());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EmployeeDataRead)->Arg(100)->Arg(kMaxEmployees)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first two benchmarks with every id list written as literals, as the
// readers wrote them before the table of id lists: the engine prepares such a
// statement ever more slowly the longer the list, and tests every row it
// selects against the whole list (rows times ids).
class TLiteralIdLists {
public:
    TLiteralIdLists() { SetIdListLiteralLimit(1 << 30); }
    ~TLiteralIdLists() { SetIdListLiteralLimit(FLimit); }
    TLiteralIdLists(const TLiteralIdLists&) = delete;
    TLiteralIdLists& operator=(const TLiteralIdLists&) = delete;

private:
    const int32_t FLimit = IdListLiteralLimit();
};

void BM_TaxEmployeeTree_Literal(benchmark::State& state)
{
    const TLiteralIdLists literal;
    BM_TaxEmployeeTree(state);
}
BENCHMARK(BM_TaxEmployeeTree_Literal)->Arg(100)->Arg(kMaxEmployees)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmployeeDataRead_Literal(benchmark::State& state)
{
    const TLiteralIdLists literal;
    BM_EmployeeDataRead(state);
}
BENCHMARK(BM_EmployeeDataRead_Literal)->Arg(100)->Arg(kMaxEmployees)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same employees read and built in batches of 100: each reader's list of
// ids stays short. The engine tests every row a reader selects against the
// whole list of ids, so one list of N ids costs rows times N.
void BM_TaxEmployeeTree_Batches(benchmark::State& state)
{
    constexpr int kBatch = 100;
    Database::Get();
    const int n = static_cast<int>(state.range(0));
    rtl::ItemRef<TWagePeriod> period(NewMay());
    for (auto _ : state)
        for (int first = 0; first < n; first += kBatch) {
            const int count = std::min(kBatch, n - first);
            benchmark::DoNotOptimize(
                ReadAndBuild(period.Get(), Database::Ids(count, first), Names(count, first)));
        }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TaxEmployeeTree_Batches)->Arg(100)->Arg(kMaxEmployees)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the caught statements First .. First + Count - 1, which share one text
// (Count > 1 only for writes: the readers prepare the insert of an id list
// once and run it for every id), and copies their rows into Rows.
bool Replay(isc_db_handle* Db, isc_tr_handle* Tr, const TCaughtStatement* First, size_t Count,
            std::vector<char>& Rows)
{
    const TCaughtStatement& S = *First;
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle stmt = 0;
    std::vector<char> outBytes(XSQLDA_LENGTH(100));
    auto* out = reinterpret_cast<XSQLDA*>(outBytes.data());
    out->version = SQLDA_VERSION1;
    out->sqln = 100;
    if (isc_dsql_allocate_statement(status, Db, &stmt) ||
        isc_dsql_prepare(status, Tr, &stmt, 0, S.Sql.c_str(), 1, out))
        return false;
    if (out->sqld > out->sqln) {
        const short columns = out->sqld;
        outBytes.assign(XSQLDA_LENGTH(columns), 0);
        out = reinterpret_cast<XSQLDA*>(outBytes.data());
        out->version = SQLDA_VERSION1;
        out->sqln = columns;
        isc_dsql_describe(status, &stmt, SQLDA_VERSION1, out);
    }
    std::vector<std::vector<char>> buffers(static_cast<size_t>(out->sqld));
    std::vector<short> nulls(buffers.size());
    for (int i = 0; i < out->sqld; ++i) {
        buffers[size_t(i)].resize(DataSize(out->sqlvar[i]) + 1);
        out->sqlvar[i].sqldata = buffers[size_t(i)].data();
        out->sqlvar[i].sqlind = &nulls[size_t(i)];
    }
    bool ok = true;
    for (const TCaughtStatement* run = First; ok && run < First + Count; ++run) {
        std::vector<char> inBytes(XSQLDA_LENGTH(run->Params.size() + 1));
        auto* in = reinterpret_cast<XSQLDA*>(inBytes.data());
        in->version = SQLDA_VERSION1;
        in->sqln = in->sqld = static_cast<short>(run->Params.size());
        std::vector<std::vector<char>> inData(run->Params.size());
        std::vector<short> inNulls(run->Params.size());
        for (size_t i = 0; i < run->Params.size(); ++i) {
            const auto& p = run->Params[i];
            XSQLVAR& v = in->sqlvar[i];
            v.sqltype = p.Type;
            v.sqlscale = p.Scale;
            v.sqlsubtype = p.SubType;
            v.sqllen = p.Length;
            inData[i] = p.Data;
            inNulls[i] = p.Null;
            v.sqldata = inData[i].data();
            v.sqlind = &inNulls[i];
        }
        ok = isc_dsql_execute(status, Tr, &stmt, SQLDA_VERSION1, run->Params.empty() ? nullptr : in) == 0;
        while (ok && out->sqld > 0 && isc_dsql_fetch(status, &stmt, SQLDA_VERSION1, out) == 0)
            for (int i = 0; i < out->sqld; ++i) {
                const auto& b = buffers[size_t(i)];
                Rows.insert(Rows.end(), b.begin(), b.end());
                Rows.push_back(static_cast<char>(nulls[size_t(i)]));
            }
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    return ok;
}

// How many statements from First on (at most Left) the floor runs as one
// prepared statement: a run of writes of the same text, else one.
size_t SameWrites(const TCaughtStatement* First, size_t Left)
{
    const std::string head = First->Sql.substr(0, 7);
    if (!rtl::SameText(head, "insert ") && !rtl::SameText(head, "delete "))
        return 1;
    size_t count = 1;
    while (count < Left && First[count].Sql == First->Sql)
        ++count;
    return count;
}

// Time and count per statement text, digits masked so that one statement
// for every employee adds up under one text.
class TStatementTimes {
public:
    static bool Wanted() { return std::getenv("KEL_BENCH_STATEMENT_TIMES") != nullptr; }

    void Add(const std::string& Sql, std::chrono::steady_clock::duration Time)
    {
        std::string text;
        for (char c : Sql) {
            const bool digit = c >= '0' && c <= '9';
            if (!digit)
                text += c == '\n' ? ' ' : c;
            else if (text.empty() || text.back() != '#')
                text += '#';
        }
        TEntry& entry = FEntries[text];
        ++entry.Count;
        entry.Time += Time;
    }

    void Print(int N) const
    {
        std::vector<std::pair<std::string, TEntry>> sorted(FEntries.begin(), FEntries.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& A, const auto& B) { return A.second.Time > B.second.Time; });
        std::fprintf(stderr, "statements of the floor for %d employees, slowest first:\n", N);
        for (size_t i = 0; i < sorted.size() && i < 30; ++i)
            std::fprintf(stderr, "%9.1f ms %6d x  %.160s\n",
                         std::chrono::duration<double, std::milli>(sorted[i].second.Time).count(),
                         sorted[i].second.Count, sorted[i].first.c_str());
    }

private:
    struct TEntry {
        int Count = 0;
        std::chrono::steady_clock::duration Time{};
    };
    std::map<std::string, TEntry> FEntries;
};

// The statements the readers and the tree building run for N employees, caught
// on their way to the client library.
std::vector<TCaughtStatement> CatchStatements(int N)
{
    rtl::ItemRef<TWagePeriod> period(NewMay());
    gCaught.clear();
    gPrepared.clear();
    gCatching = true;
    ReadAndBuild(period.Get(), Database::Ids(N), Names(N));
    gCatching = false;
    std::vector<TCaughtStatement> statements;
    statements.swap(gCaught);
    return statements;
}

// The floor's work: Statements replayed in one transaction, every row copied
// into Rows; false when a statement failed. N: the employees (for the times
// printed with KEL_BENCH_STATEMENT_TIMES).
bool ReplayStatements(std::vector<TCaughtStatement>& Statements, int N, std::vector<char>& Rows)
{
    isc_db_handle db = Database::Get().Connection()->Handle();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    Rows.clear();
    bool ok = isc_start_transaction(status, &tr, 1, &db, 0, nullptr) == 0;
    std::optional<TStatementTimes> times;
    if (TStatementTimes::Wanted())
        times.emplace();
    for (size_t i = 0; ok && i < Statements.size();) {
        const size_t count = SameWrites(&Statements[i], Statements.size() - i);
        const auto start = std::chrono::steady_clock::now();
        ok = Replay(&db, &tr, &Statements[i], count, Rows);
        if (times)
            times->Add(Statements[i].Sql, std::chrono::steady_clock::now() - start);
        i += count;
    }
    if (times)
        times->Print(N);
    isc_commit_transaction(status, &tr);
    benchmark::DoNotOptimize(Rows.data());
    return ok;
}

void BM_TaxEmployeeTree_Floor(benchmark::State& state)
{
    Database::Get();
    const int n = static_cast<int>(state.range(0));
    std::vector<TCaughtStatement> statements = CatchStatements(n);
    std::vector<char> rows;
    for (auto _ : state) {
        if (!ReplayStatements(statements, n, rows))
            state.SkipWithError("a statement failed");
        state.counters["statements"] = static_cast<double>(statements.size());
        state.counters["bytes"] = static_cast<double>(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TaxEmployeeTree_Floor)->Arg(100)->Arg(kMaxEmployees)->Unit(benchmark::kMillisecond)->UseRealTime();

// The run's input against the floor of its statements in pairs: each
// iteration does both (which one first alternates); the ratio line is the
// median of the pairs' ratios, with their spread.
void BM_TaxEmployeeTree_Paired(benchmark::State& state)
{
    Database::Get();
    const int n = static_cast<int>(state.range(0));
    const std::string ids = Database::Ids(n);
    const std::vector<std::string> names = Names(n);
    rtl::ItemRef<TWagePeriod> period(NewMay());
    std::vector<TCaughtStatement> statements = CatchStatements(n);
    std::vector<char> rows;
    // One untimed pair first: the first run in a process pays for its heap.
    ReadAndBuild(period.Get(), ids, names);
    ReplayStatements(statements, n, rows);
    benchratios::TPairedTimer timer;
    for (auto _ : state) {
        bool ok = true;
        timer.Time([&] { benchmark::DoNotOptimize(ReadAndBuild(period.Get(), ids, names)); },
                   [&] { ok = ReplayStatements(statements, n, rows); });
        if (!ok)
            state.SkipWithError("a statement failed");
    }
    timer.Report("BM_TaxEmployeeTree/" + std::to_string(n), "BM_TaxEmployeeTree_Floor/" + std::to_string(n));
}
// (A fixed count of pairs: a pair of 1000 employees takes longer than any
// minimum time, which would leave one pair.)
BENCHMARK(BM_TaxEmployeeTree_Paired)->Arg(100)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaxEmployeeTree_Paired)->Arg(kMaxEmployees)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    rtlDbInitialize();
    payrollCalculationInitialize();
    benchratios::RatioReporter reporter(
        "the run's input against the floor of its statements, and per employee from 100 to 1000",
        {{"BM_TaxEmployeeTree/1000/real_time", "BM_TaxEmployeeTree/100/real_time"},
         {"BM_TaxEmployeeTree_Floor/1000/real_time", "BM_TaxEmployeeTree_Floor/100/real_time"},
         {"BM_EmployeeDataRead/1000/real_time", "BM_EmployeeDataRead/100/real_time"},
         {"BM_TaxEmployeeTree_Literal/1000/real_time", "BM_TaxEmployeeTree_Literal/100/real_time"},
         {"BM_EmployeeDataRead_Literal/1000/real_time", "BM_EmployeeDataRead_Literal/100/real_time"},
         {"BM_TaxEmployeeTree_Batches/1000/real_time", "BM_TaxEmployeeTree_Batches/100/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("(the first six are 10x at a flat time per employee)\n");
    benchmark::Shutdown();
    payrollCalculationFinalize();
    rtlDbFinalize();
    return 0;
}
