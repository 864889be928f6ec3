// Writing and reading a graph of 10^5 objects in the binary serialisation
// format, beside writing and reading the same data as a flat buffer with memcpy
// (the physical limit: no names, no headers, no objects to create).
//
// The graph is a TkelList of 10^5 records (a name, an Integer, a Real and a
// Boolean each); with object referencing on, every tenth record also refers to
// the record before it, so a tenth of the entries are references. The payroll
// library writes its trees with referencing on and a 32768-byte buffer; both
// are used here. Writing goes to a memory stream that keeps its memory from one
// run to the next (as the flat buffer does). Reading includes creating the
// objects; freeing them is not timed. Bytes per second are those of the binary stream, and of the flat
// buffer for the flat benchmarks.
#include "ClassBuilder.h"
#include "Streams.h"
#include "kelBinarySerialization.h"
#include "kelItem.h"
#include "kelList.h"
#include "kelObjectRegistry.h"
#include "kelSerializeLibrary.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kelbench {

// One record of the graph. Published: Name, Number, Amount, Active, Previous.
class TBenchRecord : public TkelItem {
    RTL_DECLARE_CLASS(TBenchRecord)
public:
    bool IsEqual(rtl::TObject* Obj) override { return Obj == this; }
    void BeforeDestruction() override
    {
        TkelItem::BeforeDestruction();
        SetPrevious(nullptr);
    }

    std::string Name;
    int32_t Number = 0;
    double Amount = 0;
    bool Active = false;

    TBenchRecord* GetPrevious() const { return FPrevious.Get(); }
    void SetPrevious(TBenchRecord* Value) { FPrevious.Reset(Value); }

private:
    rtl::ItemRef<TBenchRecord> FPrevious;
};

RTL_IMPLEMENT_CLASS(TBenchRecord, TkelItem,
    .Property("Name", &TBenchRecord::Name, &TBenchRecord::Name)
    .Property("Number", &TBenchRecord::Number, &TBenchRecord::Number)
    .Property("Amount", &TBenchRecord::Amount, &TBenchRecord::Amount)
    .Property("Active", &TBenchRecord::Active, &TBenchRecord::Active)
    .Property("Previous", &TBenchRecord::GetPrevious, &TBenchRecord::SetPrevious))

}  // namespace kelbench

namespace {

using kelbench::TBenchRecord;

constexpr int32_t kObjects = 100000;
constexpr int32_t kBufferSize = 32768;

TkelList* NewGraph(bool Shared)
{
    auto* list = rtl::New<TkelList>(kObjects, 1000, true);
    TBenchRecord* previous = nullptr;
    for (int32_t i = 0; i < kObjects; ++i) {
        auto* record = rtl::New<TBenchRecord>();
        record->Name = "record " + std::to_string(i);
        record->Number = i;
        record->Amount = i * 0.25;
        record->Active = i % 3 == 0;
        if (Shared && i % 10 == 0)
            record->SetPrevious(previous);
        list->Add(record);
        previous = record;
    }
    return list;
}

std::string WriteGraph(TkelList* Graph, bool Referencing)
{
    auto* stream = rtl::New<rtl::TMemoryStream>();
    auto* writer = rtl::New<TkelBinaryWriter>(stream, nullptr, Referencing, kBufferSize);
    writer->WriteObject("Graph", Graph);
    writer->Flush();
    std::string bytes(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
    rtl::Free(writer);
    rtl::Free(stream);
    return bytes;
}

void BM_WriteGraph(benchmark::State& state)
{
    const bool referencing = state.range(0) != 0;
    TkelList* graph = NewGraph(referencing);
    // One stream for all runs, rewound each time: the runs measure the writer,
    // not the growth and page faults of a new memory block.
    auto* stream = rtl::New<rtl::TMemoryStream>();
    stream->SetSize(static_cast<int64_t>(WriteGraph(graph, referencing).size()));
    size_t bytes = 0;
    for (auto _ : state) {
        stream->SetPosition(0);
        auto* writer = rtl::New<TkelBinaryWriter>(stream, nullptr, referencing, kBufferSize);
        writer->WriteObject("Graph", graph);
        writer->Flush();
        bytes = static_cast<size_t>(stream->Position());
        rtl::Free(writer);
    }
    rtl::Free(stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["objects"] = kObjects;
    graph->Free();
}
BENCHMARK(BM_WriteGraph)->ArgName("referencing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadGraph(benchmark::State& state)
{
    const bool referencing = state.range(0) != 0;
    TkelList* graph = NewGraph(referencing);
    const std::string bytes = WriteGraph(graph, referencing);
    graph->Free();
    auto* stream = rtl::New<rtl::TMemoryStream>();
    stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    for (auto _ : state) {
        stream->SetPosition(0);
        auto* reader = rtl::New<TkelBinaryReader>(stream, nullptr, kBufferSize);
        auto* copy = rtl::As<TkelList>(reader->ReadObject("Graph"));
        state.PauseTiming();
        if (!copy || copy->GetSize() != kObjects || reader->HasErrors())
            state.SkipWithError("the graph did not read back");
        rtl::Free(copy);
        rtl::Free(reader);
        state.ResumeTiming();
    }
    rtl::Free(stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_ReadGraph)->ArgName("referencing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same records as plain structs, written to and read from one flat buffer.
struct FlatRecord {
    std::string Name;
    int32_t Number;
    double Amount;
    bool Active;
};

std::vector<FlatRecord> FlatRecords()
{
    std::vector<FlatRecord> records;
    records.reserve(kObjects);
    for (int32_t i = 0; i < kObjects; ++i)
        records.push_back({"record " + std::to_string(i), i, i * 0.25, i % 3 == 0});
    return records;
}

template <class T>
void Put(std::vector<char>& Out, size_t& Pos, const T& Value)
{
    std::memcpy(Out.data() + Pos, &Value, sizeof Value);
    Pos += sizeof Value;
}

template <class T>
void Get(const std::vector<char>& In, size_t& Pos, T& Value)
{
    std::memcpy(&Value, In.data() + Pos, sizeof Value);
    Pos += sizeof Value;
}

size_t FlatSize(const std::vector<FlatRecord>& Records)
{
    size_t size = 0;
    for (const FlatRecord& r : Records)
        size += sizeof(int32_t) + r.Name.size() + sizeof r.Number + sizeof r.Amount + sizeof r.Active;
    return size;
}

void WriteFlat(const std::vector<FlatRecord>& Records, std::vector<char>& Out)
{
    Out.resize(FlatSize(Records));
    size_t pos = 0;
    for (const FlatRecord& r : Records) {
        Put(Out, pos, static_cast<int32_t>(r.Name.size()));
        std::memcpy(Out.data() + pos, r.Name.data(), r.Name.size());
        pos += r.Name.size();
        Put(Out, pos, r.Number);
        Put(Out, pos, r.Amount);
        Put(Out, pos, r.Active);
    }
}

void BM_WriteFlat(benchmark::State& state)
{
    const std::vector<FlatRecord> records = FlatRecords();
    std::vector<char> buffer;
    for (auto _ : state) {
        buffer.clear();  // keeps its memory, as the stream above does
        WriteFlat(records, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_WriteFlat)->Unit(benchmark::kMillisecond);

void BM_ReadFlat(benchmark::State& state)
{
    std::vector<char> buffer;
    WriteFlat(FlatRecords(), buffer);
    for (auto _ : state) {
        std::vector<FlatRecord> records(kObjects);
        size_t pos = 0;
        for (FlatRecord& r : records) {
            int32_t length = 0;
            Get(buffer, pos, length);
            r.Name.assign(buffer.data() + pos, static_cast<size_t>(length));
            pos += static_cast<size_t>(length);
            Get(buffer, pos, r.Number);
            Get(buffer, pos, r.Amount);
            Get(buffer, pos, r.Active);
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_ReadFlat)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    kelSerializeInitialize();
    GetClassRegistry()->RegisterClass(TBenchRecord::StaticClass());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetClassRegistry()->UnregisterClass(TBenchRecord::StaticClass());
    kelSerializeFinalize();
    return 0;
}
