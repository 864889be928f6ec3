// The object model's hot paths: item reference counting as the containers do it,
// interface queries (rtl::Query, which caches its answers per class and
// interface), class checks (rtl::Is / rtl::As) and published-property look-up
// by name. At the end the ratios: of Query to its floor, the same cache made by
// hand in plain C++ (HandCachedQuery), and to the peer a C++ developer would
// write without a cache, dynamic_cast; of Is to dynamic_cast; of the item
// counting to a plain virtual counter. Every query's answer is checked against
// the one the static types give: a wrong answer on either side ends the
// program.
#include "BenchRatios.h"
#include "ClassBuilder.h"
#include "Interfaces.h"
#include "kelItem.h"
#include "kelSetLibrary.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace {

// An Integer item holding one item reference.
rtl::TObject* NewNumber()
{
    auto* item = rtl::New<TkelIntegerItem>(1);
    item->_ItemAddRef();
    return item;
}

void Release(rtl::TObject* obj)
{
    TObjectItemRelease(obj);
}

void BM_ItemAddRefRelease_Global(benchmark::State& state)
{
    rtl::TObject* item = NewNumber();
    for (auto _ : state) {
        TObjectItemAddRef(item);
        benchmark::DoNotOptimize(TObjectItemRelease(item));
    }
    Release(item);
}

void BM_ItemAddRefRelease_Virtual(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    IkelItem* item = rtl::Query<IkelItem>(obj);
    for (auto _ : state) {
        benchmark::DoNotOptimize(item->_ItemAddRef());
        benchmark::DoNotOptimize(item->_ItemRelease());
    }
    Release(obj);
}

void BM_ItemAddRefRelease_Interfaced(benchmark::State& state)
{
    auto* obj = rtl::New<TkelInterfacedIntegerItem>(1);
    obj->_ItemAddRef();
    for (auto _ : state) {
        TObjectItemAddRef(obj);
        benchmark::DoNotOptimize(TObjectItemRelease(obj));
    }
    obj->_ItemRelease();
}

// The add-ref/release bracket every container operation puts around its argument.
void BM_ArgumentBracket(benchmark::State& state)
{
    rtl::TObject* item = NewNumber();
    for (auto _ : state) {
        TObjectRefBracket bracket(item);
        benchmark::ClobberMemory();
    }
    Release(item);
}

// ---------------------------------------------------------------- queries

// The floor of rtl::Query: the same cache made by hand. Per interface and per
// thread, the offset of the interface inside each dynamic class met (keyed by
// its type_info), found by one dynamic_cast the first time the class is met;
// a class that lacks the interface is kept as such. The class met last and its
// offset are kept beside the table, so that asking an object of the same
// class again costs one comparison.
template <class I>
I* HandCachedQuery(rtl::TObject* obj)
{
    constexpr ptrdiff_t kLacks = PTRDIFF_MIN;
    struct TCache {
        const std::type_info* lastType = nullptr;
        ptrdiff_t lastOffset = kLacks;
        std::unordered_map<const std::type_info*, ptrdiff_t> offsets;
    };
    thread_local TCache cache;
    if (!obj)
        return nullptr;
    const std::type_info* type = &typeid(*obj);
    if (type != cache.lastType) {
        const auto [entry, added] = cache.offsets.try_emplace(type, kLacks);
        if (added)
            if (I* found = dynamic_cast<I*>(obj))
                entry->second = reinterpret_cast<char*>(found) - reinterpret_cast<char*>(obj);
        cache.lastType = type;
        cache.lastOffset = entry->second;
    }
    return cache.lastOffset == kLacks ? nullptr : reinterpret_cast<I*>(reinterpret_cast<char*>(obj) + cache.lastOffset);
}

// The answer a query for I of Item must give, from the static types alone:
// the item as an I, or nil when its class does not implement I.
template <class I, class T>
I* Expected(T* Item)
{
    if constexpr (std::is_convertible_v<T*, I*>)
        return Item;
    else
        return nullptr;
}

// The two items the queries ask: an Integer item and a String item, unrelated
// classes that hold IkelOrderedItem at different offsets.
struct TItems {
    TItems()
    {
        Number->_ItemAddRef();
        Text->_ItemAddRef();
    }
    ~TItems()
    {
        Release(Number);
        Release(Text);
    }
    TItems(const TItems&) = delete;
    TItems& operator=(const TItems&) = delete;

    TkelIntegerItem* Number = rtl::New<TkelIntegerItem>(1);
    TkelStringItem* Text = rtl::New<TkelStringItem>("a");
};

// What one benchmark asks: the objects the i-th question goes to (by i & 1:
// the same object twice, or two classes in turn) and the answer each must get.
template <class Answer>
struct TQuestions {
    rtl::TObject* Objects[2];
    Answer Answers[2];
};

// A query for I of the Integer item alone, or of both items in turn.
template <class I>
TQuestions<I*> QueryQuestions(const TItems& Items, bool BothClasses)
{
    if (BothClasses)
        return {{Items.Number, Items.Text}, {Expected<I>(Items.Number), Expected<I>(Items.Text)}};
    return {{Items.Number, Items.Number}, {Expected<I>(Items.Number), Expected<I>(Items.Number)}};
}

[[noreturn]] void WrongAnswer(const std::string& Side)
{
    std::fprintf(stderr, "%s answered wrong\n", Side.c_str());
    std::abort();
}

// The i-th question asked through Ask, its answer checked.
template <class Answer, class Ask>
Answer AskChecked(const TQuestions<Answer>& Questions, int I, Ask& AskOne, const std::string& Side)
{
    rtl::TObject* obj = Questions.Objects[I & 1];
    benchmark::DoNotOptimize(obj);
    const Answer answer = AskOne(obj);
    if (answer != Questions.Answers[I & 1])
        WrongAnswer(Side);
    return answer;
}

// One question per iteration (alone, for the table).
template <class Answer, class Ask>
void TimeQuestions(benchmark::State& state, const TQuestions<Answer>& Questions, Ask AskOne, const std::string& Side)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(AskChecked(Questions, i++, AskOne, Side));
}

template <class I>
auto QueryOf = [](rtl::TObject* obj) { return rtl::Query<I>(obj); };
template <class I>
auto HandCachedQueryOf = [](rtl::TObject* obj) { return HandCachedQuery<I>(obj); };
template <class I>
auto DynamicCastOf = [](rtl::TObject* obj) { return dynamic_cast<I*>(obj); };

template <class I, class Ask>
void TimeQuery(benchmark::State& state, bool BothClasses, Ask AskOne, const std::string& Name)
{
    const TItems items;
    TimeQuestions(state, QueryQuestions<I>(items, BothClasses), AskOne, Name);
}

// Query, its floor and its peer asking one case, as BM_Query_<Case>,
// BM_Query_<Case>_Floor and BM_Query_<Case>_DynamicCast.
template <class I>
void RegisterQueries(const std::string& Case, bool BothClasses)
{
    auto add = [&](const char* Side, auto AskOne) {
        const std::string name = "BM_Query_" + Case + Side;
        benchmark::RegisterBenchmark(name.c_str(), [BothClasses, AskOne, name](benchmark::State& state) {
            TimeQuery<I>(state, BothClasses, AskOne, name);
        });
    };
    add("", QueryOf<I>);
    add("_Floor", HandCachedQueryOf<I>);
    add("_DynamicCast", DynamicCastOf<I>);
}

void BM_Is_Ancestor(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    for (auto _ : state) {
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(rtl::Is<TkelOrderedItem>(obj));
    }
    Release(obj);
}

void BM_Is_Unrelated(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    for (auto _ : state) {
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(rtl::Is<TkelStringItem>(obj));
    }
    Release(obj);
}

void BM_As_Exact(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    for (auto _ : state) {
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(rtl::As<TkelIntegerItem>(obj));
    }
    Release(obj);
}

void BM_InheritsFrom(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    for (auto _ : state) {
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(obj->InheritsFrom(TkelItem::StaticClass()));
    }
    Release(obj);
}

void BM_FindProperty(benchmark::State& state, const char* name)
{
    const rtl::ClassInfo& cls = TkelIntegerItem::StaticClass();
    for (auto _ : state)
        benchmark::DoNotOptimize(cls.FindProperty(name));
}

// ---------------------------------------------------------------- in pairs

// The floor of the item counting: a reference count behind two virtual calls.
struct TPlainCounted {
    virtual ~TPlainCounted() = default;
    virtual int AddRef() { return ++Count; }
    virtual int Release() { return --Count; }
    int Count = 1;
};

constexpr int kBatch = 100000;

// Each side is a call without arguments whose value the batch keeps.
template <class Ours, class Floor>
void TimePairs(benchmark::State& state, Ours ours, Floor floor, const char* Name, const char* FloorName)
{
    benchratios::TimeBatchPairs(
        state, kBatch, [&](int) { ours(); return 0; }, [&](int) { floor(); return 0; }, Name, FloorName);
}

// Each side asks the questions in turn, every answer checked.
template <class Answer, class Ours, class Floor>
void TimeQuestionPairs(benchmark::State& state, const TQuestions<Answer>& Questions, Ours ours, Floor floor,
                       const std::string& Name, const std::string& FloorName)
{
    benchratios::TimeBatchPairs(
        state, kBatch, [&](int i) { return AskChecked(Questions, i, ours, Name); },
        [&](int i) { return AskChecked(Questions, i, floor, FloorName); }, Name.c_str(), FloorName.c_str());
}

// Query against its floor and against dynamic_cast, each for an interface the
// Integer item has (alone, or with the String item in turn) and for one it
// lacks.
template <class I>
void TimeQueryPairs(benchmark::State& state, const char* Case, bool BothClasses, bool AgainstPeer)
{
    const TItems items;
    const std::string name = std::string("Query (") + Case + ")";
    if (AgainstPeer)
        TimeQuestionPairs(state, QueryQuestions<I>(items, BothClasses), QueryOf<I>, DynamicCastOf<I>, name,
                          "dynamic_cast (no cache, the peer)");
    else
        TimeQuestionPairs(state, QueryQuestions<I>(items, BothClasses), QueryOf<I>, HandCachedQueryOf<I>, name,
                          "the same cache by hand (the floor)");
}

void BM_Paired(benchmark::State& state)
{
    switch (state.range(0)) {
    case 0: TimeQueryPairs<IkelOrderedItem>(state, "an interface the object has", false, false); return;
    case 1: TimeQueryPairs<IkelOrderedItem>(state, "two classes in turn", true, false); return;
    case 2: TimeQueryPairs<IkelNameOrderedItem>(state, "an interface the object lacks", false, false); return;
    case 3: TimeQueryPairs<IkelOrderedItem>(state, "an interface the object has", false, true); return;
    case 4: TimeQueryPairs<IkelNameOrderedItem>(state, "an interface the object lacks", false, true); return;
    case 5: {
        const TItems items;
        const TQuestions<bool> questions{{items.Number, items.Number}, {true, true}};
        TimeQuestionPairs(
            state, questions, [](rtl::TObject* obj) { return rtl::Is<TkelOrderedItem>(obj); },
            [](rtl::TObject* obj) { return dynamic_cast<TkelOrderedItem*>(obj) != nullptr; },
            "Is (an ancestor class)", "dynamic_cast");
        return;
    }
    default: {
        rtl::TObject* obj = NewNumber();
        IkelItem* item = rtl::Query<IkelItem>(obj);
        TPlainCounted plain;
        TPlainCounted* counted = &plain;
        TimePairs(
            state,
            [&] {
                benchmark::DoNotOptimize(item);
                benchmark::DoNotOptimize(item->_ItemAddRef());
                benchmark::DoNotOptimize(item->_ItemRelease());
            },
            [&] {
                benchmark::DoNotOptimize(counted);
                benchmark::DoNotOptimize(counted->AddRef());
                benchmark::DoNotOptimize(counted->Release());
            },
            "item add-ref and release (through the interface)", "a plain virtual counter");
        Release(obj);
        return;
    }
    }
}

}  // namespace

BENCHMARK(BM_Paired)->DenseRange(0, 6)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemAddRefRelease_Global);
BENCHMARK(BM_ItemAddRefRelease_Virtual);
BENCHMARK(BM_ItemAddRefRelease_Interfaced);
BENCHMARK(BM_ArgumentBracket);
BENCHMARK(BM_Is_Ancestor);
BENCHMARK(BM_Is_Unrelated);
BENCHMARK(BM_As_Exact);
BENCHMARK(BM_InheritsFrom);
BENCHMARK_CAPTURE(BM_FindProperty, exact, "Value");
BENCHMARK_CAPTURE(BM_FindProperty, other_case, "vALUE");
BENCHMARK_CAPTURE(BM_FindProperty, missing, "Missing");

int main(int argc, char** argv)
{
    kelSetInitialize();
    RegisterQueries<IkelOrderedItem>("SameType", false);
    RegisterQueries<IkelOrderedItem>("AlternatingTypes", true);
    RegisterQueries<IkelNameOrderedItem>("Missing", false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::vector<benchratios::Ratio> ratios;
    for (const char* query : {"BM_Query_SameType", "BM_Query_AlternatingTypes", "BM_Query_Missing"}) {
        ratios.push_back({query, std::string(query) + "_Floor"});
        ratios.push_back({query, std::string(query) + "_DynamicCast"});
    }
    benchratios::RatioReporter reporter("ratio to the same cache by hand (_Floor) and to dynamic_cast (the peer)",
                                        ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kelSetFinalize();
    return 0;
}
