// The translation grid over large databases: n sentences in six regions
// (n = 25 000, 50 000 and 100 000). Opening is reading the file into the
// editor's database and building the grid (records, columns, the proxy's
// sort by the base column); its floor, in the same run, is reading the same
// file with the library's reader alone. The target is an open within twice
// the floor. Sorting by another column, filtering on a column and finding
// every cell that holds a text are measured at each size too; the ratios
// between sizes show how each grows with n.
#include "BenchRatios.h"
#include "TDBGrid.h"
#include "TDBGridFrame.h"
#include "TDBModel.h"
#include "TDBSearch.h"
#include "VerbatixGuiLibrary.h"
#include "kelTranslationDB.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

const char* const kRegions[][2] = {{"en", "US"}, {"nl", "NL"}, {"fr", "FR"}, {"de", "DE"}, {"es", "ES"}, {"it", "IT"}};

std::filesystem::path DatabaseFile(int64_t Rows)
{
    static std::map<int64_t, std::filesystem::path> files;
    auto found = files.find(Rows);
    if (found != files.end())
        return found->second;
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("verbatix_bench_grid_" + std::to_string(Rows) + ".tdb");
    auto* db = rtl::New<TkelTranslationDB>("", nullptr);
    for (const auto& region : kRegions)
        db->SupportedRegions()->AddRegion(region[0], region[1]);
    for (int64_t row = 0; row < Rows; ++row) {
        auto* item = rtl::New<TkelSentencesItem>();
        for (int region = 0; region < 6; ++region) {
            // Shuffled against the base order, so that sorting by another
            // column moves rows.
            const int64_t key = region == 0 ? row : (row * 7919) % Rows;
            item->Add(rtl::New<TkelSentenceItem>("Sentence " + std::to_string(key) + " in region " +
                                                     kRegions[region][0],
                                                 row % 3 ? "" : "Final"));
        }
        db->Sentences()->Add(item);
    }
    db->Save(path.string());
    rtl::Free(db);
    return files[Rows] = path;
}

// An open grid: database, model and the grid's frame.
struct TOpenGrid {
    explicit TOpenGrid(int64_t Rows)
        : Model(std::make_unique<TTDBModel>("", nullptr, rtl::New<TTDBEx>(DatabaseFile(Rows).string(), nullptr))),
          Frame(std::make_unique<TTDBGridFrame>())
    {
        Frame->SetModel(Model.get(), nullptr);
        Model->AddView(&Frame->Grid());
    }
    ~TOpenGrid()
    {
        Model->ClearViews();
        Frame.reset();
    }
    std::unique_ptr<TTDBModel> Model;
    std::unique_ptr<TTDBGridFrame> Frame;
};

void BM_OpenGrid_Floor(benchmark::State& state)
{
    const std::string file = DatabaseFile(state.range(0)).string();
    for (auto _ : state) {
        auto* db = rtl::New<TkelTranslationDB>(file, nullptr);
        benchmark::DoNotOptimize(db);
        rtl::Free(db);
    }
}
BENCHMARK(BM_OpenGrid_Floor)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OpenGrid(benchmark::State& state)
{
    DatabaseFile(state.range(0));
    for (auto _ : state) {
        TOpenGrid grid(state.range(0));
        benchmark::DoNotOptimize(grid.Frame->RowCount());
    }
}
BENCHMARK(BM_OpenGrid)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortGrid(benchmark::State& state)
{
    TOpenGrid grid(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        grid.Frame->Grid().SortBy(2, ascending);
        ascending = !ascending;
        benchmark::DoNotOptimize(grid.Frame->RecordOfRow(0));
    }
}
BENCHMARK(BM_SortGrid)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilterGrid(benchmark::State& state)
{
    TOpenGrid grid(state.range(0));
    for (auto _ : state) {
        grid.Frame->Grid().SetFilter(2, "sentence 12");
        benchmark::DoNotOptimize(grid.Frame->RowCount());
        grid.Frame->Grid().ClearFilter();
    }
}
BENCHMARK(BM_FilterGrid)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every sentence cell that holds the text, from the first cell to the last.
void BM_FindAll(benchmark::State& state)
{
    TOpenGrid grid(state.range(0));
    auto* options = rtl::New<TkelTDBSearchOptions>();
    for (auto _ : state) {
        int32_t row = -1;
        int32_t column = 0;
        int64_t found = 0;
        while (grid.Frame->Grid().FindNextCell("sentence 99", *options, column, row))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    rtl::Free(options);
}
BENCHMARK(BM_FindAll)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    verbatixGuiInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::vector<benchratios::Ratio> ratios;
    for (const char* n : {"25000", "50000", "100000"})
        ratios.push_back({std::string("BM_OpenGrid/") + n, std::string("BM_OpenGrid_Floor/") + n});
    for (const char* what : {"BM_OpenGrid", "BM_SortGrid", "BM_FilterGrid", "BM_FindAll"}) {
        ratios.push_back({std::string(what) + "/50000", std::string(what) + "/25000"});
        ratios.push_back({std::string(what) + "/100000", std::string(what) + "/50000"});
    }
    benchratios::RatioReporter reporter("ratios in this run", ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (int64_t rows : {25000, 50000, 100000})
        std::filesystem::remove(DatabaseFile(rows));
    verbatixGuiFinalize();
    return 0;
}
