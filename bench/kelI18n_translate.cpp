// Translating texts at run time: 10^6 lookups over a translation database of
// 10^5 sentences, texts it holds (hits) and texts it does not (misses), through
// the translator over one database and the one over several. The one over
// several loads what Verbatix loads: the program's database first, then the
// toolkit databases of the grid and the bars (examples/dxquantumgrid.tdb and
// examples/dxbars.tdb), so that a miss is looked for in all three. Beside
// them, in the same run, the floor: a std::unordered_map from the base texts
// of all three to their translations, asked for the same keys and answering a
// copy of the text as the translators do. The ratio of a translator's time to
// the map's is the figure to watch.
//
// The translators log to a log at the normal level, as a program's do: debug
// traces are not made at all then.
#include "BenchRatios.h"
#include "BenchTranslation.h"
#include "kelI18nLibrary.h"
#include "kelLog.h"
#include "kelTranslate.h"
#include "kelTranslationDB.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kSentences = 100000;
constexpr int kLookups = 1000000;

std::string BaseText(int row)
{
    return "Sentence " + std::to_string(row) + " of the program";
}

std::string Translation(int row)
{
    return "Zin " + std::to_string(row) + " van het programma";
}

// The databases, the translators and the keys, made once.
struct Fixture {
    Fixture()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        regionFile = (folder / "kelI18n_bench_translate.rdb").string();
        translationFile = (folder / "kelI18n_bench_translate.tdb").string();
        std::ofstream(regionFile, std::ios::binary) << benchtranslation::kRegionDatabase;
        std::ofstream tdb(translationFile, std::ios::binary);
        tdb << benchtranslation::kTranslationHeader;
        for (int row = 0; row < kSentences; ++row) {
            tdb << "'" << BaseText(row) << "','','" << Translation(row) << "','Final';\r\n";
            map.emplace(BaseText(row), Translation(row));
        }
        tdb.close();

        log = rtl::New<TDiscardLog>();
        single = rtl::New<TkelTranslate>(log, translationFile, regionFile);
        single->LoadRegion("nl", "NL");
        std::vector<std::string> files{translationFile};
        for (const char* toolkit : {"dxquantumgrid.tdb", "dxbars.tdb"}) {
            files.push_back(std::string(KEL_SOURCE_DIR) + "/examples/" + toolkit);
            rtl::Owned<TkelTranslationDB> db(rtl::New<TkelTranslationDB>(files.back(), nullptr));
            AddToMap(db.Get());
        }
        multi = rtl::New<TkelMultiTranslate>(log, files, regionFile);
        multi->LoadRegion("nl", "NL");

        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(0, kSentences - 1);
        for (int i = 0; i < kLookups; ++i) {
            const int row = pick(random);
            hits.push_back(BaseText(row));
            misses.push_back("Sentence " + std::to_string(row) + " of another program");
        }
    }
    // The toolkit database's translations into nl_NL, unescaped, as the
    // translators answer them.
    void AddToMap(TkelTranslationDB* Db)
    {
        int32_t dutch = -1;
        for (int32_t r = 0; r < Db->SupportedRegions()->GetSize(); ++r)
            if (Db->SupportedRegions()->GetByIndex(r)->GetName() == "nl_NL")
                dutch = r;
        if (dutch < 0)
            throw std::runtime_error(Db->FileName() + " has no nl_NL");
        for (int32_t i = 0; i < Db->Sentences()->GetSize(); ++i) {
            auto* item = rtl::As<TkelSentencesItem>(Db->Sentences()->GetElement(i));
            map.emplace(TkelCustomTranslate::RemoveEscapeChars(item->GetName()),
                        TkelCustomTranslate::RemoveEscapeChars(item->Sentence(dutch)->Text));
        }
    }

    ~Fixture()
    {
        rtl::Free(multi);
        rtl::Free(single);
        rtl::Free(log);
        std::filesystem::remove(regionFile);
        std::filesystem::remove(translationFile);
    }

    std::string regionFile;
    std::string translationFile;
    TDiscardLog* log = nullptr;
    TkelTranslate* single = nullptr;
    TkelMultiTranslate* multi = nullptr;
    std::unordered_map<std::string, std::string> map;
    std::vector<std::string> hits;
    std::vector<std::string> misses;
};

Fixture* gFixture = nullptr;

template <class Lookup>
void RunLookups(benchmark::State& state, const std::vector<std::string>& keys, Lookup lookup)
{
    size_t i = 0;
    for (auto _ : state) {
        std::string answer = lookup(keys[i]);
        benchmark::DoNotOptimize(answer.data());
        if (++i == keys.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

std::string MapLookup(const std::string& key)
{
    auto it = gFixture->map.find(key);
    return it == gFixture->map.end() ? key : it->second;
}

void BM_UnorderedMapHit(benchmark::State& state)
{
    RunLookups(state, gFixture->hits, MapLookup);
}

void BM_UnorderedMapMiss(benchmark::State& state)
{
    RunLookups(state, gFixture->misses, MapLookup);
}

void BM_TranslateHit(benchmark::State& state)
{
    RunLookups(state, gFixture->hits, [](const std::string& key) { return gFixture->single->Translate(key); });
}

void BM_TranslateMiss(benchmark::State& state)
{
    RunLookups(state, gFixture->misses, [](const std::string& key) { return gFixture->single->Translate(key); });
}

void BM_MultiTranslateHit(benchmark::State& state)
{
    RunLookups(state, gFixture->hits, [](const std::string& key) { return gFixture->multi->Translate(key); });
}

void BM_MultiTranslateMiss(benchmark::State& state)
{
    RunLookups(state, gFixture->misses, [](const std::string& key) { return gFixture->multi->Translate(key); });
}

// Five runs each, the median standing for the benchmark: a single run of a
// lookup that waits on memory swings with whatever else the machine does.
BENCHMARK(BM_UnorderedMapHit)->Iterations(kLookups)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UnorderedMapMiss)->Iterations(kLookups)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TranslateHit)->Iterations(kLookups)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TranslateMiss)->Iterations(kLookups)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MultiTranslateHit)->Iterations(kLookups)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MultiTranslateMiss)->Iterations(kLookups)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    kelI18nInitialize();
    // The runs of the benchmarks take turns in a random order, so that a busy
    // spell of the machine does not fall on one side of a ratio only (a flag
    // given on the command line still decides).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gFixture = new Fixture;
    // The translators must answer what the map answers.
    const bool same = gFixture->single->Translate(gFixture->hits[0]) == MapLookup(gFixture->hits[0]) &&
                      gFixture->multi->Translate(gFixture->hits[0]) == MapLookup(gFixture->hits[0]) &&
                      gFixture->multi->Translate(gFixture->misses[0]) == MapLookup(gFixture->misses[0]) &&
                      gFixture->multi->Translate("Customize...") == MapLookup("Customize...") &&
                      MapLookup("Customize...") != "Customize...";
    benchratios::RatioReporter reporter("ratio to the map (targets: hit 3, miss 2)",
                                        {
                                            {"BM_TranslateHit/iterations:1000000/repeats:5", "BM_UnorderedMapHit/iterations:1000000/repeats:5"},
                                            {"BM_TranslateMiss/iterations:1000000/repeats:5", "BM_UnorderedMapMiss/iterations:1000000/repeats:5"},
                                            {"BM_MultiTranslateHit/iterations:1000000/repeats:5", "BM_UnorderedMapHit/iterations:1000000/repeats:5"},
                                            {"BM_MultiTranslateMiss/iterations:1000000/repeats:5", "BM_UnorderedMapMiss/iterations:1000000/repeats:5"},
                                        });
    if (same)
        benchmark::RunSpecifiedBenchmarks(&reporter);
    else
        fprintf(stderr, "The translators do not answer what the map answers.\n");
    benchmark::Shutdown();
    delete gFixture;
    kelI18nFinalize();
    return same ? 0 : 2;
}
