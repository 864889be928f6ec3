// The wage reports' report-tree evaluation for N employees: each employee's
// stored report tree (a zlib blob, as the tax periods keep it) read and
// evaluated, then every group's result datasets made.
//
//   ReportTreeEvaluation/N: N employees, each with a listed group "Taxes" of
//                           20 visible rows (amount, hours, order id,
//                           description code; a sum and a count over them)
//                           and a simple group "Person"; the trees are
//                           decompressed, evaluated and released one by one,
//                           then the datasets "Taxes_Horizontal",
//                           "Taxes_Horizontal_Aggregates", "Person_Horizontal"
//                           are filled (N x 20, 1 and N rows).
//
//   ReportTreeEvaluation_Trees/N: the same with the trees read beforehand:
//                           the evaluation and the datasets alone.
//
// The time should grow linearly with N: the ratios of 1,000 to 100 employees
// are printed at the end and should stay near 10. Each run also checks that
// the group "Taxes" has its two aggregate calculators once, not once per
// employee.
#include "Handles.h"
#include "MemDataSet.h"
#include "Streams.h"
#include "WageReportTree.h"
#include "kelExpression.h"
#include "payrollReportLibrary.h"
#include "rtlDbLibrary.h"
#include "un_TreeBlob.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 20;

// The zlib blob of one employee's report tree.
std::string ReportTreeBlob(int Employee)
{
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("ReportData"));
    tree->Add("Horizontal", nullptr);
    const std::string horizontal = TReportDataTreeNames::HorizontalPath();
    tree->AddByLocation(horizontal, "Taxes", nullptr);
    const std::string taxes = horizontal + ".Taxes";
    for (int r = 0; r < kRows; ++r) {
        const std::string name = "Row" + std::to_string(r);
        tree->AddByLocation(taxes, name, nullptr);
        const std::string row = taxes + "." + name;
        tree->AddExpressionByLocation(row, "Amount", std::to_string(Employee % 97 * 10 + r) + " * 1.5");
        tree->AddExpressionByLocation(row, "Hours", std::to_string(r % 8) + " + 0.25");
        tree->AddExpressionByLocation(row, "_OrderId", std::to_string(r * 10));
        tree->AddExpressionByLocation(row, "_DescriptionId", std::to_string(5 + r % 3));
        tree->AddExpressionByLocation(row, "_IsVisible", "true");
    }
    tree->AddExpressionByLocation(taxes, "_Sum_Amount", "0");
    tree->AddExpressionByLocation(taxes, "_Count_Hours", "0");
    tree->AddExpressionByLocation(taxes, "_IsToBeOrdered", "true");
    tree->AddByLocation(horizontal, "Person", nullptr);
    tree->AddExpressionByLocation(horizontal + ".Person", "Number", std::to_string(1000 + Employee));
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    TTreeBlob::Write(stream.Get(), "ReportTree", tree.Get(), nullptr, true);
    std::string bytes(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

TkelExpressionTree* ReadTree(const std::string& Blob)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    stream->Write(Blob.data(), static_cast<int32_t>(Blob.size()));
    stream->SetPosition(0);
    return TTreeBlob::Read(stream.Get(), "ReportTree", nullptr, true);
}

const std::vector<std::string>& Blobs(int N)
{
    static std::vector<std::string> blobs;
    while (static_cast<int>(blobs.size()) < N)
        blobs.push_back(ReportTreeBlob(static_cast<int>(blobs.size())));
    return blobs;
}

const std::vector<TkelExpressionTree*>& Trees(int N)
{
    static std::vector<TkelExpressionTree*> trees;
    const std::vector<std::string>& blobs = Blobs(N);
    while (static_cast<int>(trees.size()) < N)
        trees.push_back(ReadTree(blobs[trees.size()]));
    return trees;
}

// Evaluates the first N employees' trees, read from their blobs (FromBlobs,
// as a report run reads them) or taken as read before; answers the number of
// rows of the groups' datasets (without the aggregates), or -1 when a group's
// calculators were attached more than once.
int64_t Evaluate(int N, bool FromBlobs)
{
    TReportTreeEvaluation evaluation;
    for (int k = 0; k < N; ++k) {
        if (!FromBlobs) {
            evaluation.AddTree(Trees(N)[static_cast<size_t>(k)], 20 + k, 1 + k);
            continue;
        }
        TkelExpressionTree* tree = ReadTree(Blobs(N)[static_cast<size_t>(k)]);
        try {
            evaluation.AddTree(tree, 20 + k, 1 + k);
        } catch (...) {
            tree->Free();
            throw;
        }
        tree->Free();
    }
    const bool attachedOnce = evaluation.Group("Taxes")->CalculatorCount() == 2;
    int64_t rows = 0;
    for (TReportGroupDataSets& group : evaluation.CreateDataSets()) {
        rows += group.Rows->RecordCount();
        rtl::Destroy(group.Rows);
        rtl::Destroy(group.Aggregates);
    }
    return attachedOnce ? rows : -1;
}

void Run(benchmark::State& state, bool FromBlobs)
{
    const int n = static_cast<int>(state.range(0));
    FromBlobs ? (void)Blobs(n) : (void)Trees(n);
    const int64_t expected = int64_t(n) * kRows + n;
    for (auto _ : state) {
        const int64_t rows = Evaluate(n, FromBlobs);
        if (rows != expected) {
            const std::string error = rows < 0 ? "aggregate calculators attached more than once"
                                               : "the datasets hold " + std::to_string(rows) + " rows, not " +
                                                     std::to_string(expected);
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReportTreeEvaluation(benchmark::State& state) { Run(state, true); }
void BM_ReportTreeEvaluation_Trees(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_ReportTreeEvaluation)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportTreeEvaluation_Trees)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    rtlDbInitialize();
    payrollReportInitialize();
    benchratios::RatioReporter reporter(
        "the report-tree evaluation from 100 to 1000 employees",
        {{"BM_ReportTreeEvaluation/1000/real_time", "BM_ReportTreeEvaluation/100/real_time"},
         {"BM_ReportTreeEvaluation_Trees/1000/real_time", "BM_ReportTreeEvaluation_Trees/100/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("(10x at a flat time per employee: linear growth)\n");
    benchmark::Shutdown();
    payrollReportFinalize();
    rtlDbFinalize();
    return 0;
}
