// Writing and reading a graph of 10^5 objects in the binary, XML and typed XML
// serialisation formats, each beside its floor: for the binary format the same
// data as a flat buffer with memcpy (the physical limit: no names, no headers,
// no objects to create); for the XML formats the same document built, saved,
// parsed and walked with pugixml directly (no writer, no reader, no objects).
// The ratios to the floors are printed at the end.
//
// The graph is a TkelList of 10^5 records (a name, an Integer, a Real and a
// Boolean each); with object referencing on, every tenth record also refers to
// the record before it, so a tenth of the entries are references. The payroll
// library writes its trees with referencing on and a 32768-byte buffer; both
// are used here. Writing goes to a memory stream that keeps its memory from one
// run to the next (as the flat buffer does). Reading includes creating the
// objects; freeing them is not timed. Bytes per second are those of the binary stream, and of the flat
// buffer for the flat benchmarks. The XML formats write to and read from a file
// in the temporary folder (saving through a temporary file and a rename), with
// object referencing on; their bytes per second are those of the document.
#include "BenchRatios.h"
#include "ClassBuilder.h"
#include "Streams.h"
#include "kelBinarySerialization.h"
#include "kelItem.h"
#include "kelList.h"
#include "kelObjectRegistry.h"
#include "kelSerializeLibrary.h"
#include "kelTypedXMLSerialization.h"
#include "kelXMLSerialization.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <unistd.h>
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

// ---------------------------------------------------------------- XML formats

std::string TempXml(const char* Role)
{
    return "/tmp/kel-bench-xml-" + std::to_string(getpid()) + "-" + Role + ".xml";
}

TkelXMLWriter* NewXmlWriter(bool Typed, const std::string& FileName)
{
    if (Typed)
        return rtl::New<TkelTypedXMLWriter>(FileName, "Bench", nullptr, true);
    return rtl::New<TkelXMLWriter>(FileName, "Bench", nullptr, true);
}

TkelXMLReader* NewXmlReader(bool Typed, const std::string& FileName)
{
    if (Typed)
        return rtl::New<TkelTypedXMLReader>(FileName, "Bench", nullptr);
    return rtl::New<TkelXMLReader>(FileName, "Bench", nullptr);
}

int64_t FileSize(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary | std::ios::ate);
    return static_cast<int64_t>(in.tellg());
}

void BM_WriteXml(benchmark::State& state)
{
    const bool typed = state.range(0) != 0;
    TkelList* graph = NewGraph(true);
    const std::string file = TempXml("write");
    for (auto _ : state) {
        TkelXMLWriter* writer = NewXmlWriter(typed, file);
        writer->WriteObject("Graph", graph);
        writer->Flush();
        state.PauseTiming();
        rtl::Free(writer);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * FileSize(file));
    state.counters["objects"] = kObjects;
    std::remove(file.c_str());
    graph->Free();
}
BENCHMARK(BM_WriteXml)->ArgName("typed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadXml(benchmark::State& state)
{
    const bool typed = state.range(0) != 0;
    const std::string file = TempXml("read");
    {
        TkelList* graph = NewGraph(true);
        TkelXMLWriter* writer = NewXmlWriter(typed, file);
        writer->WriteObject("Graph", graph);
        writer->Flush();
        rtl::Free(writer);
        graph->Free();
    }
    for (auto _ : state) {
        TkelXMLReader* reader = NewXmlReader(typed, file);
        auto* copy = rtl::As<TkelList>(reader->ReadObject("Graph"));
        state.PauseTiming();
        if (!copy || copy->GetSize() != kObjects || reader->HasErrors())
            state.SkipWithError("the graph did not read back");
        rtl::Free(copy);
        rtl::Free(reader);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * FileSize(file));
    state.counters["objects"] = kObjects;
    std::remove(file.c_str());
}
BENCHMARK(BM_ReadXml)->ArgName("typed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor of the XML formats: the records' elements built with pugixml and
// saved (plain markup), then parsed and walked into plain structs.
void AddValue(pugi::xml_node Parent, const char* Name, const char* Type, const std::string& Value)
{
    pugi::xml_node node = Parent.append_child("property");
    node.append_attribute("name").set_value(Name);
    node.append_attribute("type").set_value(Type);
    node.append_attribute("value").set_value(Value.c_str());
}

void BuildFloorDocument(const std::vector<FlatRecord>& Records, pugi::xml_document& Doc)
{
    pugi::xml_node list = Doc.append_child("root").append_child("list");
    int32_t id = 0;
    for (const FlatRecord& r : Records) {
        pugi::xml_node object = list.append_child("object");
        object.append_attribute("type").set_value("TBenchRecord");
        object.append_attribute("id").set_value(id++);
        AddValue(object, "Name", "String", r.Name);
        AddValue(object, "Number", "Integer", std::to_string(r.Number));
        AddValue(object, "Amount", "Real", std::to_string(r.Amount));
        AddValue(object, "Active", "Boolean", r.Active ? "True" : "False");
    }
}

void BM_WriteXmlFloor(benchmark::State& state)
{
    const std::vector<FlatRecord> records = FlatRecords();
    const std::string file = TempXml("floor-write");
    for (auto _ : state) {
        pugi::xml_document doc;
        BuildFloorDocument(records, doc);
        doc.save_file(file.c_str(), "  ", pugi::format_indent | pugi::format_no_declaration);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(file));
    state.counters["objects"] = kObjects;
    std::remove(file.c_str());
}
BENCHMARK(BM_WriteXmlFloor)->Unit(benchmark::kMillisecond);

void BM_ReadXmlFloor(benchmark::State& state)
{
    const std::string file = TempXml("floor-read");
    {
        pugi::xml_document doc;
        BuildFloorDocument(FlatRecords(), doc);
        doc.save_file(file.c_str(), "  ", pugi::format_indent | pugi::format_no_declaration);
    }
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_file(file.c_str());
        std::vector<FlatRecord> records;
        records.reserve(kObjects);
        for (pugi::xml_node object : doc.child("root").child("list").children()) {
            FlatRecord r{};
            for (pugi::xml_node p : object.children()) {
                const std::string name = p.attribute("name").value();
                const pugi::xml_attribute value = p.attribute("value");
                if (name == "Name")
                    r.Name = value.value();
                else if (name == "Number")
                    r.Number = value.as_int();
                else if (name == "Amount")
                    r.Amount = value.as_double();
                else
                    r.Active = std::strcmp(value.value(), "True") == 0;
            }
            records.push_back(std::move(r));
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(state.iterations() * FileSize(file));
    state.counters["objects"] = kObjects;
    std::remove(file.c_str());
}
BENCHMARK(BM_ReadXmlFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    kelSerializeInitialize();
    GetClassRegistry()->RegisterClass(TBenchRecord::StaticClass());
    benchmark::Initialize(&argc, argv);
    benchratios::RatioReporter reporter("ratio to the floor (10^5 objects)",
                                        {
                                            {"BM_WriteGraph/referencing:1", "BM_WriteGraph/referencing:0"},
                                            {"BM_WriteGraph/referencing:1", "BM_WriteFlat"},
                                            {"BM_ReadGraph/referencing:1", "BM_ReadFlat"},
                                            {"BM_WriteXml/typed:0", "BM_WriteXmlFloor"},
                                            {"BM_ReadXml/typed:0", "BM_ReadXmlFloor"},
                                            {"BM_WriteXml/typed:1", "BM_WriteXmlFloor"},
                                            {"BM_ReadXml/typed:1", "BM_ReadXmlFloor"},
                                        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    GetClassRegistry()->UnregisterClass(TBenchRecord::StaticClass());
    kelSerializeFinalize();
    return 0;
}
