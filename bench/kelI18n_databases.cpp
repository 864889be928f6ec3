// Reading and writing a large translation database: 100 000 sentences in six
// regions (about 11 MB). Beside them, in the same run, the floor that any reader
// stands on: a plain read of the same file's bytes, and a read that splits them
// into lines. The target is a database read within three times the line split,
// and freeing a database within half of reading it.
//
// Building a database from rows that are not in order: another base language
// than the first column, rows shuffled, read from text at three sizes, beside
// the same rows in the order of their base texts. The set takes the sentences
// sorted, so the shuffled rows cost n log n, not a sorted insertion per row.
#include "BenchRatios.h"
#include "kelI18nLibrary.h"
#include "kelTranslationDB.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kSentences = 100000;
const char* const kRegions[][2] = {{"en", "US"}, {"nl", "NL"}, {"fr", "FR"}, {"de", "DE"}, {"es", "ES"}, {"it", "IT"}};
const char* const kStatuses[] = {"", "To be translated", "To be checked", "Do not translate", "Final"};

// A sentence of a few dozen characters that differs per row and region, with
// the occasional quote and escaped line break.
std::string SentenceText(int row, int region)
{
    std::string text = "Sentence " + std::to_string(row) + " of the program, in region " + kRegions[region][0];
    if (row % 7 == 0)
        text += ": it's saved";
    if (row % 11 == 0)
        text += "\\nSecond line";
    return text;
}

std::filesystem::path DatabaseFile()
{
    static const std::filesystem::path file = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "kelI18n_bench_translations.tdb";
        auto* db = rtl::New<TkelTranslationDB>("", nullptr);
        for (const auto& region : kRegions)
            db->SupportedRegions()->AddRegion(region[0], region[1]);
        for (int row = 0; row < kSentences; ++row) {
            auto* item = rtl::New<TkelSentencesItem>();
            for (int region = 0; region < 6; ++region)
                item->Add(rtl::New<TkelSentenceItem>(SentenceText(row, region), kStatuses[(row + region) % 5]));
            db->Sentences()->Add(item);
        }
        db->Save(path.string());
        rtl::Free(db);
        return path;
    }();
    return file;
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(DatabaseFile())));
}

void BM_ReadFileBytes(benchmark::State& state)
{
    const std::filesystem::path file = DatabaseFile();
    for (auto _ : state) {
        std::string bytes = ReadBytes(file);
        benchmark::DoNotOptimize(bytes.data());
    }
    SetBytes(state);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

void BM_ReadAndSplitLines(benchmark::State& state)
{
    const std::filesystem::path file = DatabaseFile();
    for (auto _ : state) {
        std::string bytes = ReadBytes(file);
        std::vector<std::string_view> lines;
        std::string_view rest(bytes);
        for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1))
            lines.push_back(rest.substr(0, end));
        benchmark::DoNotOptimize(lines.data());
    }
    SetBytes(state);
}
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

void BM_ReadTranslationDB(benchmark::State& state)
{
    const std::string file = DatabaseFile().string();
    for (auto _ : state) {
        auto* db = rtl::New<TkelTranslationDB>(file, nullptr);
        benchmark::DoNotOptimize(db);
        state.PauseTiming();
        rtl::Free(db);
        state.ResumeTiming();
    }
    SetBytes(state);
}
BENCHMARK(BM_ReadTranslationDB)->Unit(benchmark::kMillisecond);

void BM_FreeTranslationDB(benchmark::State& state)
{
    const std::string file = DatabaseFile().string();
    for (auto _ : state) {
        state.PauseTiming();
        auto* db = rtl::New<TkelTranslationDB>(file, nullptr);
        state.ResumeTiming();
        rtl::Free(db);
    }
}
BENCHMARK(BM_FreeTranslationDB)->Unit(benchmark::kMillisecond);

void BM_WriteTranslationDB(benchmark::State& state)
{
    const std::filesystem::path file = DatabaseFile();
    const std::string target = file.string() + ".out";
    auto* db = rtl::New<TkelTranslationDB>(file.string(), nullptr);
    for (auto _ : state)
        db->Save(target);
    rtl::Free(db);
    std::filesystem::remove(target);
    SetBytes(state);
}
BENCHMARK(BM_WriteTranslationDB)->Unit(benchmark::kMillisecond);

// Writing without the file: the checks and the text alone.
void BM_WriteTranslationDBToText(benchmark::State& state)
{
    auto* db = rtl::New<TkelTranslationDB>(DatabaseFile().string(), nullptr);
    for (auto _ : state) {
        std::string text = db->SaveToText();
        benchmark::DoNotOptimize(text.data());
    }
    rtl::Free(db);
    SetBytes(state);
}
BENCHMARK(BM_WriteTranslationDBToText)->Unit(benchmark::kMillisecond);

// The text of a database of Rows sentences in en_US and nl_NL whose base
// language is nl_NL, the second column: rows in the order of their base texts,
// or shuffled.
std::string UnorderedDatabaseText(int64_t Rows, bool Shuffled)
{
    std::vector<int64_t> order(static_cast<size_t>(Rows));
    std::iota(order.begin(), order.end(), 0);
    if (Shuffled)
        std::shuffle(order.begin(), order.end(), std::mt19937(42));
    std::string text =
        "[Header]\r\nVersion=1.0.2\r\nCompression=None\r\nLanguages=en_US,nl_NL\r\nBaseLanguage=nl_NL\r\n"
        "[Sentences]\r\n";
    char row[96];
    for (int64_t i : order) {
        std::snprintf(row, sizeof row, "'Sentence %08lld of the program','','Zin %08lld van het programma','Final';\r\n",
                      static_cast<long long>(i), static_cast<long long>(i));
        text += row;
    }
    return text;
}

void BM_BuildTranslationDB(benchmark::State& state, bool Shuffled)
{
    const std::string text = UnorderedDatabaseText(state.range(0), Shuffled);
    for (auto _ : state) {
        auto* db = rtl::New<TkelTranslationDB>("unordered.tdb", nullptr, text);
        benchmark::DoNotOptimize(db);
        state.PauseTiming();
        if (db->Sentences()->GetSize() != state.range(0))
            state.SkipWithError("sentences lost");
        rtl::Free(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_BuildTranslationDB, sorted, false)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildTranslationDB, shuffled, true)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    kelI18nInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchratios::RatioReporter reporter(
        "ratios in this run",
        {
            {"BM_ReadTranslationDB", "BM_ReadAndSplitLines"},
            {"BM_FreeTranslationDB", "BM_ReadTranslationDB"},
            {"BM_BuildTranslationDB/shuffled/100000", "BM_BuildTranslationDB/sorted/100000"},
            {"BM_BuildTranslationDB/shuffled/100000", "BM_BuildTranslationDB/shuffled/25000"},
            {"BM_BuildTranslationDB/shuffled/400000", "BM_BuildTranslationDB/shuffled/100000"},
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(DatabaseFile());
    kelI18nFinalize();
    return 0;
}
