// Reading and writing a large translation database: 100 000 sentences in six
// regions (about 11 MB). Beside them, in the same run, the floor that any reader
// stands on: a plain read of the same file's bytes, and a read that splits them
// into lines. The target is a database read within three times the line split.
#include "kelI18nLibrary.h"
#include "kelTranslationDB.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace

int main(int argc, char** argv)
{
    kelI18nInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(DatabaseFile());
    kelI18nFinalize();
    return 0;
}
