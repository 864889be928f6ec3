// The object model's hot paths: item reference counting as the containers do it,
// interface queries (cached rtl::Query against a plain dynamic_cast), class
// checks (rtl::Is / rtl::As) and published-property look-up by name. At the
// end the ratios to their C++ floor (dynamic_cast, a plain virtual counter):
// of the single runs, and measured in pairs of batches (BM_Paired).
#include "BenchRatios.h"
#include "ClassBuilder.h"
#include "Interfaces.h"
#include "kelItem.h"
#include "kelSetLibrary.h"

#include <benchmark/benchmark.h>

namespace {

// Two unrelated item classes, for queries that alternate between dynamic types.
rtl::TObject* NewNumber()
{
    auto* item = rtl::New<TkelIntegerItem>(1);
    item->_ItemAddRef();
    return item;
}

rtl::TObject* NewText()
{
    auto* item = rtl::New<TkelStringItem>("a");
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

void BM_Query_SameType(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    for (auto _ : state) {
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(rtl::Query<IkelOrderedItem>(obj));
    }
    Release(obj);
}

void BM_Query_AlternatingTypes(benchmark::State& state)
{
    rtl::TObject* objs[2] = {NewNumber(), NewText()};
    size_t i = 0;
    for (auto _ : state) {
        rtl::TObject* obj = objs[i++ & 1];
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(rtl::Query<IkelOrderedItem>(obj));
    }
    Release(objs[0]);
    Release(objs[1]);
}

void BM_Query_Missing(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    for (auto _ : state) {
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(rtl::Query<IkelNameOrderedItem>(obj));
    }
    Release(obj);
}

void BM_DynamicCast_Interface(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    for (auto _ : state) {
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(dynamic_cast<IkelOrderedItem*>(obj));
    }
    Release(obj);
}

void BM_DynamicCast_InterfaceMissing(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    for (auto _ : state) {
        benchmark::DoNotOptimize(obj);
        benchmark::DoNotOptimize(dynamic_cast<IkelNameOrderedItem*>(obj));
    }
    Release(obj);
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

void BM_Paired(benchmark::State& state)
{
    rtl::TObject* obj = NewNumber();
    switch (state.range(0)) {
    case 0:
        TimePairs(
            state, [&] { benchmark::DoNotOptimize(obj); benchmark::DoNotOptimize(rtl::Query<IkelOrderedItem>(obj)); },
            [&] { benchmark::DoNotOptimize(obj); benchmark::DoNotOptimize(dynamic_cast<IkelOrderedItem*>(obj)); },
            "Query (an interface the object has)", "dynamic_cast");
        break;
    case 1:
        TimePairs(
            state, [&] { benchmark::DoNotOptimize(obj); benchmark::DoNotOptimize(rtl::Query<IkelNameOrderedItem>(obj)); },
            [&] { benchmark::DoNotOptimize(obj); benchmark::DoNotOptimize(dynamic_cast<IkelNameOrderedItem*>(obj)); },
            "Query (an interface the object lacks)", "dynamic_cast");
        break;
    case 2:
        TimePairs(
            state, [&] { benchmark::DoNotOptimize(obj); benchmark::DoNotOptimize(rtl::Is<TkelOrderedItem>(obj)); },
            [&] { benchmark::DoNotOptimize(obj); benchmark::DoNotOptimize(dynamic_cast<TkelOrderedItem*>(obj) != nullptr); },
            "Is (an ancestor class)", "dynamic_cast");
        break;
    default: {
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
        break;
    }
    }
    Release(obj);
}

}  // namespace

BENCHMARK(BM_Paired)->DenseRange(0, 3)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemAddRefRelease_Global);
BENCHMARK(BM_ItemAddRefRelease_Virtual);
BENCHMARK(BM_ItemAddRefRelease_Interfaced);
BENCHMARK(BM_ArgumentBracket);
BENCHMARK(BM_Query_SameType);
BENCHMARK(BM_Query_AlternatingTypes);
BENCHMARK(BM_Query_Missing);
BENCHMARK(BM_DynamicCast_Interface);
BENCHMARK(BM_DynamicCast_InterfaceMissing);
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchratios::RatioReporter reporter("ratio to dynamic_cast (the floor)",
                                        {
                                            {"BM_Query_SameType", "BM_DynamicCast_Interface"},
                                            {"BM_Query_AlternatingTypes", "BM_DynamicCast_Interface"},
                                            {"BM_Query_Missing", "BM_DynamicCast_InterfaceMissing"},
                                        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kelSetFinalize();
    return 0;
}
