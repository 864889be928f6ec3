// Sorted containers of kelSet beside std::set and a sorted std::vector doing the
// same work: adding, finding (binary search and name lookup) and removing.
//
// The kel containers hold heap items compared through interfaces; the standard
// ones hold plain ints or strings, so the ratio shows the price of the item
// model. Sorted insertion and removal move the elements behind the position
// (as a sorted vector does), so in random order they cost O(n) each and O(n^2)
// for n items; the random-order benchmarks therefore stop at 10^5 and show the
// growth over 10^4, 3*10^4 and 10^5. A name-ordered set keeps what comes out
// of order in a sorted tail that it merges in now and then, so its random-order
// insertion grows about as n^1.5 (BM_Add_KelNameOrderedSetRandom;
// its time at 10^5 against 10^4 is printed). Appending in ascending order (one
// comparison, no moves) and removing from the end scale linearly up to 10^6:
// the element array grows by BlockSize elements at a time, but its storage is
// a std::vector that reallocates geometrically, so the block steps do not copy
// the whole array each time (BM_Add_KelBagAppend measures growth alone).
#include "BenchRatios.h"
#include "kelItem.h"
#include "kelSetLibrary.h"
#include "kelSets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kLookups = 100000;

// Builds the keys 0 .. n-1, in ascending order or shuffled. The fixed seed 42 gives every
// benchmark, and every run built with the same standard library, the same permutation. Adding,
// probing and removing therefore see identical orders across containers.
std::vector<int32_t> Keys(int64_t n, bool shuffled)
{
    std::vector<int32_t> keys(static_cast<size_t>(n));
    std::iota(keys.begin(), keys.end(), 0);
    if (shuffled)
        std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    return keys;
}

// Makes a name such as key 42 -> "n00000042". The zero padding to eight digits makes string order
// equal to numeric order for every key used here (at most 10^6), so ascending keys give ascending
// names. The 16-byte buffer holds 'n', eight digits and the terminator.
std::string NameOf(int32_t key)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "n%08d", key);
    return buffer;
}

// Returns a new set holding one integer item per key, added in the order of keys. The caller ends
// it with Free, as every user here does.
TkelOrderedSet* IntegerSet(const std::vector<int32_t>& keys)
{
    auto* set = rtl::New<TkelOrderedSet>();
    for (int32_t key : keys)
        set->Add(rtl::New<TkelIntegerItem>(key));
    return set;
}

// Adds names in ascending key order, which by the zero padding is also ascending name order. Each
// name therefore lands at the end of the set.
TkelNameOrderedSet* NameSet(int64_t n)
{
    auto* set = rtl::New<TkelNameOrderedSet>();
    for (int32_t key = 0; key < n; ++key)
        set->Add(rtl::New<TkelStringItem>(NameOf(key)));
    return set;
}

// Lets the library report a rate: for example, 3 iterations of 10^5 adds count as 3*10^5 items.
void SetItems(benchmark::State& state, int64_t perIteration)
{
    state.SetItemsProcessed(state.iterations() * perIteration);
}

// ---------------------------------------------------------------- adding

void BM_Add_KelOrderedSet(benchmark::State& state, bool shuffled)
{
    // Keys are made once, outside the timed loop, so only building the set is measured.
    std::vector<int32_t> keys = Keys(state.range(0), shuffled);
    for (auto _ : state) {
        // Timed work includes allocating every item, as the kel model needs a heap item per key.
        TkelOrderedSet* set = IntegerSet(keys);
        // Freeing is paused so that teardown does not count against adding.
        state.PauseTiming();
        set->Free();
        state.ResumeTiming();
    }
    SetItems(state, state.range(0));
}

void BM_Add_StdSet(benchmark::State& state, bool shuffled)
{
    std::vector<int32_t> keys = Keys(state.range(0), shuffled);
    for (auto _ : state) {
        std::set<int32_t> set;
        for (int32_t key : keys)
            set.insert(key);
        // Keeps the filled set observable so the insertion loop is not optimized away.
        benchmark::DoNotOptimize(set);
        state.PauseTiming();
        // Clearing while paused leaves the set empty, so its destructor at the end of the timed
        // scope has no nodes to free.
        set.clear();
        state.ResumeTiming();
    }
    SetItems(state, state.range(0));
}

void BM_Add_SortedVector(benchmark::State& state, bool shuffled)
{
    std::vector<int32_t> keys = Keys(state.range(0), shuffled);
    for (auto _ : state) {
        std::vector<int32_t> sorted;
        for (int32_t key : keys) {
            // lower_bound keeps the vector sorted and the inequality test skips duplicates. With
            // ascending keys `at` is always end(), so insert appends; with random keys it shifts
            // the tail, giving the O(n^2) total.
            auto at = std::lower_bound(sorted.begin(), sorted.end(), key);
            if (at == sorted.end() || *at != key)
                sorted.insert(at, key);
        }
        // No pause here: the vector's single buffer is released inside the timed region.
        benchmark::DoNotOptimize(sorted);
    }
    SetItems(state, state.range(0));
}

// Array growth alone: appending items made beforehand to a bag (BlockSize 1000).
void BM_Add_KelBagAppend(benchmark::State& state)
{
    // Items are made before timing so that each iteration measures only the bag's array growth.
    std::vector<TkelIntegerItem*> items;
    for (int32_t key : Keys(state.range(0), false)) {
        items.push_back(rtl::New<TkelIntegerItem>(key));
        items.back()->_ItemAddRef();  // the benchmark's own reference outlives the bags
    }
    for (auto _ : state) {
        auto* bag = rtl::New<TkelBag>();
        for (TkelIntegerItem* item : items)
            bag->Add(item);
        state.PauseTiming();
        bag->Free();
        state.ResumeTiming();
    }
    SetItems(state, state.range(0));
    // Items are freed only after the last iteration, once no bag holds them.
    for (TkelIntegerItem* item : items)
        item->Free();
}

// Names added in a random order.
void BM_Add_KelNameOrderedSetRandom(benchmark::State& state)
{
    // Shuffled keys give names out of order; formatting each name is inside the timed loop, as it
    // is in NameSet.
    std::vector<int32_t> keys = Keys(state.range(0), true);
    for (auto _ : state) {
        auto* set = rtl::New<TkelNameOrderedSet>();
        for (int32_t key : keys)
            set->Add(rtl::New<TkelStringItem>(NameOf(key)));
        state.PauseTiming();
        set->Free();
        state.ResumeTiming();
    }
    SetItems(state, state.range(0));
}

void BM_Add_KelNameOrderedSet(benchmark::State& state)
{
    for (auto _ : state) {
        // Ascending names, the counterpart of BM_Add_KelNameOrderedSetRandom.
        TkelNameOrderedSet* set = NameSet(state.range(0));
        state.PauseTiming();
        set->Free();
        state.ResumeTiming();
    }
    SetItems(state, state.range(0));
}

// ---------------------------------------------------------------- finding

void BM_Find_KelOrderedSet(benchmark::State& state)
{
    // The set holds 0 .. n-1, so every probe below is present.
    TkelOrderedSet* set = IntegerSet(Keys(state.range(0), false));
    std::vector<int32_t> probes = Keys(state.range(0), true);
    // At most kLookups probes: at n = 10^6 only the first 10^5 of the permutation are looked up,
    // and items per iteration is the probe count, not n.
    probes.resize(std::min<size_t>(probes.size(), kLookups));
    // One probe item is reused by changing its value, so no item is allocated per lookup.
    auto* probe = rtl::New<TkelIntegerItem>();
    for (auto _ : state) {
        for (int32_t key : probes) {
            probe->SetValue(key);
            // Each search returns a result object that is freed right away; that allocation and
            // Free are part of the timed lookup.
            TSearchResult* result = set->BinarySearch(probe);
            benchmark::DoNotOptimize(result->Element);
            result->Free();
        }
    }
    SetItems(state, static_cast<int64_t>(probes.size()));
    probe->Free();
    set->Free();
}

void BM_Find_KelOrderedSetIsElement(benchmark::State& state)
{
    TkelOrderedSet* set = IntegerSet(Keys(state.range(0), false));
    std::vector<int32_t> probes = Keys(state.range(0), true);
    probes.resize(std::min<size_t>(probes.size(), kLookups));
    auto* probe = rtl::New<TkelIntegerItem>();
    for (auto _ : state) {
        for (int32_t key : probes) {
            probe->SetValue(key);
            // The same probe without a result object, isolating the cost of the search itself.
            benchmark::DoNotOptimize(set->IsElement(probe));
        }
    }
    SetItems(state, static_cast<int64_t>(probes.size()));
    probe->Free();
    set->Free();
}

void BM_Find_StdSet(benchmark::State& state)
{
    std::vector<int32_t> keys = Keys(state.range(0), false);
    std::set<int32_t> set(keys.begin(), keys.end());
    std::vector<int32_t> probes = Keys(state.range(0), true);
    probes.resize(std::min<size_t>(probes.size(), kLookups));
    for (auto _ : state)
        for (int32_t key : probes)
            benchmark::DoNotOptimize(set.find(key));
    SetItems(state, static_cast<int64_t>(probes.size()));
}

void BM_Find_SortedVector(benchmark::State& state)
{
    // Unshuffled keys are already sorted and distinct, so they serve directly as the searched
    // vector.
    std::vector<int32_t> sorted = Keys(state.range(0), false);
    std::vector<int32_t> probes = Keys(state.range(0), true);
    probes.resize(std::min<size_t>(probes.size(), kLookups));
    for (auto _ : state)
        for (int32_t key : probes)
            benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), key));
    SetItems(state, static_cast<int64_t>(probes.size()));
}

void BM_FindByName_KelNameOrderedSet(benchmark::State& state)
{
    TkelNameOrderedSet* set = NameSet(state.range(0));
    // Probe names come from the shuffled keys, capped at kLookups, and are formatted before timing
    // so that only the lookup is measured.
    std::vector<std::string> names;
    for (int32_t key : Keys(state.range(0), true))
        if (names.size() < kLookups)
            names.push_back(NameOf(key));
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(set->GetByName(name));
    SetItems(state, static_cast<int64_t>(names.size()));
    set->Free();
}

void BM_FindByName_StdSet(benchmark::State& state)
{
    std::set<std::string> set;
    for (int32_t key = 0; key < state.range(0); ++key)
        set.insert(NameOf(key));
    std::vector<std::string> names;
    for (int32_t key : Keys(state.range(0), true))
        if (names.size() < kLookups)
            names.push_back(NameOf(key));
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(set.find(name));
    SetItems(state, static_cast<int64_t>(names.size()));
}

void BM_FindByName_SortedVector(benchmark::State& state)
{
    std::vector<std::string> sorted;
    for (int32_t key = 0; key < state.range(0); ++key)
        sorted.push_back(NameOf(key));
    std::vector<std::string> names;
    for (int32_t key : Keys(state.range(0), true))
        if (names.size() < kLookups)
            names.push_back(NameOf(key));
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), name));
    SetItems(state, static_cast<int64_t>(names.size()));
}

// ---------------------------------------------------------------- removing

// Removes every element: from the end (descending keys) or in random order.
void BM_Remove_KelOrderedSet(benchmark::State& state, bool shuffled)
{
    // Unshuffled keys are reversed to n-1 .. 0, so each removal takes the current last element and
    // moves nothing.
    std::vector<int32_t> order = Keys(state.range(0), shuffled);
    if (!shuffled)
        std::reverse(order.begin(), order.end());
    auto* probe = rtl::New<TkelIntegerItem>();
    for (auto _ : state) {
        state.PauseTiming();
        // The set is rebuilt untimed in every iteration because the timed loop empties it.
        TkelOrderedSet* set = IntegerSet(Keys(state.range(0), false));
        state.ResumeTiming();
        for (int32_t key : order) {
            probe->SetValue(key);
            set->Remove(probe);
        }
        state.PauseTiming();
        set->Free();
        state.ResumeTiming();
    }
    SetItems(state, state.range(0));
    probe->Free();
}

void BM_Remove_StdSet(benchmark::State& state, bool shuffled)
{
    std::vector<int32_t> order = Keys(state.range(0), shuffled);
    if (!shuffled)
        std::reverse(order.begin(), order.end());
    std::vector<int32_t> keys = Keys(state.range(0), false);
    for (auto _ : state) {
        state.PauseTiming();
        // Rebuilding is paused; only the erasures are timed.
        std::set<int32_t> set(keys.begin(), keys.end());
        state.ResumeTiming();
        for (int32_t key : order)
            set.erase(key);
        benchmark::DoNotOptimize(set);
    }
    SetItems(state, state.range(0));
}

void BM_Remove_SortedVector(benchmark::State& state, bool shuffled)
{
    std::vector<int32_t> order = Keys(state.range(0), shuffled);
    if (!shuffled)
        std::reverse(order.begin(), order.end());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int32_t> sorted = Keys(state.range(0), false);
        state.ResumeTiming();
        for (int32_t key : order) {
            // With the descending order `at` is always the last element, so erase is O(1); with
            // the random order it shifts the tail.
            auto at = std::lower_bound(sorted.begin(), sorted.end(), key);
            if (at != sorted.end() && *at == key)
                sorted.erase(at);
        }
        benchmark::DoNotOptimize(sorted);
    }
    SetItems(state, state.range(0));
}

// Fixed iteration counts keep the slow 10^6 cases to a bounded run time.
void Large(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

void Growing(benchmark::internal::Benchmark* b)
{
    // Steps of 3x and 10x in n: quadratic work shows as about 9x and 100x in time, linear work as
    // 3x and 10x.
    b->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

void Lookups(benchmark::internal::Benchmark* b)
{
    // Iterations(5) puts "iterations:5" into the run names that main's ratio pairs refer to;
    // changing it means changing those names too.
    b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Add_KelOrderedSet, ascending, false)->Apply(Large);
BENCHMARK_CAPTURE(BM_Add_StdSet, ascending, false)->Apply(Large);
BENCHMARK_CAPTURE(BM_Add_SortedVector, ascending, false)->Apply(Large);
// Appending reuses the Large sizes so that growth alone can be compared with BM_Add_KelOrderedSet
// ascending.
BENCHMARK(BM_Add_KelBagAppend)->Apply(Large);
BENCHMARK(BM_Add_KelNameOrderedSet)->Apply(Large);
BENCHMARK_CAPTURE(BM_Add_KelOrderedSet, random, true)->Apply(Growing);
BENCHMARK_CAPTURE(BM_Add_StdSet, random, true)->Apply(Growing);
BENCHMARK_CAPTURE(BM_Add_SortedVector, random, true)->Apply(Growing);
// Only 10^4 and 10^5, with one iteration, matching the "iterations:1" names of the last ratio pair
// in main.
BENCHMARK(BM_Add_KelNameOrderedSetRandom)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_Find_KelOrderedSet)->Apply(Lookups);
BENCHMARK(BM_Find_KelOrderedSetIsElement)->Apply(Lookups);
BENCHMARK(BM_Find_StdSet)->Apply(Lookups);
BENCHMARK(BM_Find_SortedVector)->Apply(Lookups);
BENCHMARK(BM_FindByName_KelNameOrderedSet)->Apply(Lookups);
BENCHMARK(BM_FindByName_StdSet)->Apply(Lookups);
BENCHMARK(BM_FindByName_SortedVector)->Apply(Lookups);

BENCHMARK_CAPTURE(BM_Remove_KelOrderedSet, from_end, false)->Apply(Large);
BENCHMARK_CAPTURE(BM_Remove_StdSet, from_end, false)->Apply(Large);
BENCHMARK_CAPTURE(BM_Remove_SortedVector, from_end, false)->Apply(Large);
BENCHMARK_CAPTURE(BM_Remove_KelOrderedSet, random, true)->Apply(Growing);
BENCHMARK_CAPTURE(BM_Remove_StdSet, random, true)->Apply(Growing);
BENCHMARK_CAPTURE(BM_Remove_SortedVector, random, true)->Apply(Growing);

int main(int argc, char** argv)
{
    // kelSetInitialize runs before any kel item is created, and kelSetFinalize runs only after all
    // benchmarks have freed theirs.
    kelSetInitialize();
    benchmark::Initialize(&argc, argv);
    // Each pair lists the measured run first and its reference second. The names must match the
    // registered runs exactly, including size and iteration suffix, or the pair has nothing to
    // match.
    benchratios::RatioReporter reporter(
        "ratio to std::set (target for the name lookup: 1.5)",
        {
            {"BM_FindByName_KelNameOrderedSet/100000/iterations:5", "BM_FindByName_StdSet/100000/iterations:5"},
            {"BM_FindByName_KelNameOrderedSet/1000000/iterations:5", "BM_FindByName_StdSet/1000000/iterations:5"},
            {"BM_Find_KelOrderedSet/100000/iterations:5", "BM_Find_StdSet/100000/iterations:5"},
            {"BM_Find_KelOrderedSet/1000000/iterations:5", "BM_Find_StdSet/1000000/iterations:5"},
            // Ten times the names in random order: about 32 times the time (n^1.5), not 100.
            {"BM_Add_KelNameOrderedSetRandom/100000/iterations:1", "BM_Add_KelNameOrderedSetRandom/10000/iterations:1"},
        });
    // The custom reporter receives every run's result, which is how the ratio pairs above get
    // their times.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kelSetFinalize();
    return 0;
}
