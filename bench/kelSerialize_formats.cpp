// Writing and reading a graph of 10^5 objects in the binary, XML and typed XML
// serialisation formats, each beside its floor and its peer: for the binary
// format the same data as a flat buffer with memcpy (the physical limit: no
// names, no headers, no objects to create) and, as its peer, the same objects
// in a Boost.Serialization binary archive (objects created, pointers tracked);
// for each XML format the same document in that format's layout (the typed
// one for the typed format) built with pugixml and streamed through the same
// atomic save (the writer's file byte for byte, reals with its digits), and
// the writer's own document read whole, parsed in place and walked with
// pugixml into plain structs, each reference resolved through a table of ids
// (no writer, no reader, no objects). The ratios are
// printed at the end; those that are goals come from benchmarks that run both
// sides in every iteration (which one first alternates) and print the median
// of the pairs' ratios with their spread: the XML writer against its floor
// (BM_WriteXml_Paired), the binary reader against Boost
// (BM_ReadGraph_PairedBoost) and the XML readers against their floor
// (BM_ReadXml_Paired), in a warm process and, as a program that reads one
// document once meets them, each side once in a fresh process of its own
// (BM_ReadXml_FreshPaired).
//
// The graph is a TkelList of 10^5 records (a name, an Integer, a Real and a
// Boolean each); with object referencing on, every tenth record also refers to
// the record before it, so a tenth of the entries are references. The payroll
// library writes its trees with referencing on and a 32768-byte buffer; both
// are used here. Writing goes to a memory stream that keeps its memory from one
// run to the next (as the flat buffer does). Reading includes creating the
// objects; freeing them is not timed, on either side of a pair: each side's
// objects are checked (every record, and what each Previous refers to) and
// freed untimed right after it, before the other side starts, so that neither
// runs while the other holds its memory. A read finds a free block of the
// heap for its text (KeepFreeHeapBlock), so that neither side's text is mapped
// fresh from the system in some runs and not in others. A writer (and its
// document) is freed inside its timed part, as the XML floor frees its
// document. Bytes per second are those of the binary stream, and of the flat
// buffer for the flat benchmarks. The XML formats write to and read from a file
// in memory (saving through a temporary file and a rename), with object
// referencing on; their bytes per second are those of the document.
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
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <streambuf>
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

// Every benchmark runs three times and the median stands for it: the first run
// in a process pays for growing its heap, and the machine may be busy.
void Repeated(benchmark::internal::Benchmark* Bench)
{
    Bench->Repetitions(3)->ReportAggregatesOnly(true);
}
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
BENCHMARK(BM_WriteGraph)->ArgName("referencing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// Leaves a free block of at least Bytes inside the process's heap, where the
// allocator finds it for a request of that size instead of mapping fresh pages
// from the system. A request above 32 MiB (the XML text of 10^5 records is
// 36.9 MB) is served from the heap only where such a free block happens to
// be: otherwise it is mapped, and its 9000 pages are faulted in anew by every
// read (about 300 ms on a busy virtual machine, against 50 ms of parsing).
// Whether the block is there depends on what earlier benchmarks of the process
// left: in some whole runs the floor's text, or both sides', was mapped in
// every pair; never when the pair ran alone. The block is made of
// pieces of 64 KiB (below the size from which the allocator maps on its own)
// taken until a run of adjacent ones holds Bytes; the piece after the run
// stays taken, so that the freed run, joined into one block, is not the heap's
// end (which the allocator gives back to the system).
void KeepFreeHeapBlock(size_t Bytes)
{
    constexpr size_t kPiece = 64 * 1024;
    constexpr uintptr_t kHeader = 64;  // the allocator's own bytes between two adjacent pieces, at most
    // Pieces come first from the free blocks the heap has, then from its end:
    // at most 1 GiB is held for a moment.
    constexpr size_t kMostPieces = (size_t(1) << 30) / kPiece;
    std::vector<void*> pieces;
    size_t runStart = 0;
    for (size_t taken = 0; taken < kMostPieces; ++taken) {
        void* piece = std::malloc(kPiece);
        if (!piece)
            break;
        if (!pieces.empty()) {
            const uintptr_t end = reinterpret_cast<uintptr_t>(pieces.back()) + kPiece;
            const uintptr_t start = reinterpret_cast<uintptr_t>(piece);
            if (start < end || start - end > kHeader)
                runStart = pieces.size();
        }
        pieces.push_back(piece);
        if ((pieces.size() - runStart) * kPiece >= Bytes + kPiece)
            break;
    }
    // The last piece stays taken for the life of the process.
    if (!pieces.empty())
        pieces.pop_back();
    for (void* piece : pieces)
        std::free(piece);
}

// Times Read alone (Done untimed after it), with a free block of the heap for
// the largest piece of memory it takes (KeepFreeHeapBlock).
template <class Side>
void TimeReads(benchmark::State& state, Side& Read, const char* Failure)
{
    KeepFreeHeapBlock(static_cast<size_t>(Read.Bytes()));
    for (auto _ : state) {
        Read.Read();
        state.PauseTiming();
        Read.Done();
        state.ResumeTiming();
    }
    if (!Read.Ok())
        state.SkipWithError(Failure);
    state.SetBytesProcessed(state.iterations() * Read.Bytes());
    state.counters["objects"] = kObjects;
}

// Record I of the graph as NewGraph makes it: with references, every tenth
// record but the first refers to the one before it.
bool ExpectedRecord(int32_t I, const std::string& Name, int32_t Number, double Amount, bool Active)
{
    char name[32];
    const int length = std::snprintf(name, sizeof name, "record %d", I);
    return Name.size() == static_cast<size_t>(length) && std::memcmp(Name.data(), name, Name.size()) == 0 &&
           Number == I && Amount == I * 0.25 && Active == (I % 3 == 0);
}
int32_t ExpectedPrevious(int32_t I, bool Shared)
{
    return Shared && I % 10 == 0 && I > 0 ? I - 1 : -1;
}

// The binary and XML readers' side: Read reads the graph and frees the reader
// (its tables go as a Boost archive's go); Done checks every record of the
// graph (its fields and what its Previous refers to) and frees it, untimed.
class TGraphRead {
public:
    explicit TGraphRead(bool Shared) : FShared(Shared) {}
    ~TGraphRead() { rtl::Free(FCopy); }
    TGraphRead(const TGraphRead&) = delete;
    TGraphRead& operator=(const TGraphRead&) = delete;

    void Done()
    {
        FOk = FOk && FCopy && !FErrors && Check(*FCopy);
        rtl::Free(FCopy);
        FCopy = nullptr;
    }
    bool Ok() const { return FOk; }

protected:
    // Keeps what Reader read, and frees the reader.
    void Take(TkelSerializationReader* Reader, rtl::TObject* Graph)
    {
        FCopy = rtl::As<TkelList>(Graph);
        FErrors = Reader->HasErrors();
        rtl::Free(Reader);
    }

private:
    bool Check(const TkelList& Graph) const
    {
        if (Graph.GetSize() != kObjects)
            return false;
        for (int32_t i = 0; i < kObjects; ++i) {
            const auto* r = rtl::Query<TBenchRecord>(Graph.ElementAt(i));
            const int32_t previous = ExpectedPrevious(i, FShared);
            if (!r || !ExpectedRecord(i, r->Name, r->Number, r->Amount, r->Active) ||
                r->GetPrevious() != (previous < 0 ? nullptr : Graph.ElementAt(previous)))
                return false;
        }
        return true;
    }

    TkelList* FCopy = nullptr;
    bool FShared;
    bool FErrors = false;
    bool FOk = true;
};

class TBinaryRead : public TGraphRead {
public:
    explicit TBinaryRead(bool Referencing) : TGraphRead(Referencing)
    {
        TkelList* graph = NewGraph(Referencing);
        const std::string bytes = WriteGraph(graph, Referencing);
        graph->Free();
        FStream = rtl::New<rtl::TMemoryStream>();
        FStream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    ~TBinaryRead() { rtl::Free(FStream); }
    TBinaryRead(const TBinaryRead&) = delete;
    TBinaryRead& operator=(const TBinaryRead&) = delete;

    void Read()
    {
        FStream->SetPosition(0);
        auto* reader = rtl::New<TkelBinaryReader>(FStream, nullptr, kBufferSize);
        Take(reader, reader->ReadObject("Graph"));
    }
    int64_t Bytes() const { return FStream->Size(); }

private:
    rtl::TMemoryStream* FStream = nullptr;
};

void BM_ReadGraph(benchmark::State& state)
{
    TBinaryRead read(state.range(0) != 0);
    TimeReads(state, read, "the graph did not read back");
}
BENCHMARK(BM_ReadGraph)->ArgName("referencing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(Repeated);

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
BENCHMARK(BM_WriteFlat)->Unit(benchmark::kMillisecond)->Apply(Repeated);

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
        // Freeing the records is not timed, as the readers' objects are not.
        state.PauseTiming();
        std::vector<FlatRecord>().swap(records);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_ReadFlat)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// ---------------------------------------------------------------- Boost.Serialization peer

// The same records as plain objects that Boost.Serialization writes and reads
// through pointers: each record is created when read, and with object tracking
// a record met again (the Previous of every tenth) is a reference.
struct BoostRecord {
    std::string Name;
    int32_t Number = 0;
    double Amount = 0;
    bool Active = false;
    BoostRecord* Previous = nullptr;

    template <class Archive>
    void serialize(Archive& Ar, unsigned /*Version*/)
    {
        Ar& Name;
        Ar& Number;
        Ar& Amount;
        Ar& Active;
        Ar& Previous;
    }
};

std::vector<BoostRecord*> BoostRecords()
{
    std::vector<BoostRecord*> records;
    records.reserve(kObjects);
    BoostRecord* previous = nullptr;
    for (int32_t i = 0; i < kObjects; ++i) {
        auto* r = new BoostRecord{"record " + std::to_string(i), i, i * 0.25, i % 3 == 0, nullptr};
        if (i % 10 == 0)
            r->Previous = previous;
        records.push_back(r);
        previous = r;
    }
    return records;
}

void FreeBoostRecords(std::vector<BoostRecord*>& Records)
{
    for (BoostRecord* r : Records)
        delete r;
    Records.clear();
}

// Reads from memory without copying it.
struct MemoryBuffer : std::streambuf {
    MemoryBuffer(const char* Data, size_t Size)
    {
        char* p = const_cast<char*>(Data);
        setg(p, p, p + Size);
    }
};

// The peer's side: Read reads the records through a Boost archive (freed with
// its tables); Done checks them and frees them, untimed.
class TBoostRead {
public:
    TBoostRead()
    {
        std::vector<BoostRecord*> records = BoostRecords();
        std::ostringstream out;
        {
            boost::archive::binary_oarchive archive(out);
            archive << records;
        }
        FBytes = out.str();
        FreeBoostRecords(records);
    }
    ~TBoostRead() { FreeBoostRecords(FRecords); }
    TBoostRead(const TBoostRead&) = delete;
    TBoostRead& operator=(const TBoostRead&) = delete;

    void Read()
    {
        MemoryBuffer buffer(FBytes.data(), FBytes.size());
        std::istream in(&buffer);
        boost::archive::binary_iarchive archive(in);
        archive >> FRecords;
    }
    void Done()
    {
        FOk = FOk && FRecords.size() == static_cast<size_t>(kObjects) && FRecords[10]->Previous == FRecords[9];
        FreeBoostRecords(FRecords);
    }
    bool Ok() const { return FOk; }
    int64_t Bytes() const { return static_cast<int64_t>(FBytes.size()); }

private:
    std::string FBytes;
    std::vector<BoostRecord*> FRecords;
    bool FOk = true;
};

void BM_ReadBoostBinary(benchmark::State& state)
{
    TBoostRead read;
    TimeReads(state, read, "the records did not read back");
}
BENCHMARK(BM_ReadBoostBinary)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// The pairs' ratio line, and beside the pair's table line each side's
// milliseconds per read (read_ms, floor_read_ms) and page faults per read
// (faults, floor_faults).
void ReportReadPairs(benchmark::State& state, const benchratios::TPairedTimer& Timer, const std::string& MeasuredName,
                     const std::string& FloorName)
{
    Timer.Report(MeasuredName, FloorName);
    const double pairs = static_cast<double>(std::max<size_t>(Timer.Pairs(), 1));
    state.counters["objects"] = kObjects;
    state.counters["read_ms"] = Timer.MeasuredSeconds() * 1000 / pairs;
    state.counters["floor_read_ms"] = Timer.FloorSeconds() * 1000 / pairs;
    state.counters["faults"] = static_cast<double>(Timer.MeasuredFaults()) / pairs;
    state.counters["floor_faults"] = static_cast<double>(Timer.FloorFaults()) / pairs;
}

// Times Read of the two sides in pairs (Done untimed after each side, before
// the other starts), after one untimed pair: the first run in a process pays
// for its heap. The page faults of each side per pair are counted: alike
// (none) when both found their memory in the process.
template <class Measured, class Floor>
void TimePairs(benchmark::State& state, Measured& Ours, Floor& Theirs, const std::string& MeasuredName,
               const std::string& FloorName)
{
    KeepFreeHeapBlock(static_cast<size_t>(std::max(Ours.Bytes(), Theirs.Bytes())));
    Ours.Read();
    Ours.Done();
    Theirs.Read();
    Theirs.Done();
    // Both sides work in this thread alone: timed by its processor time.
    benchratios::TPairedTimer timer(benchratios::TPairedTimer::TClock::ThreadCpu);
    for (auto _ : state)
        timer.Time([&] { Ours.Read(); }, [&] { Ours.Done(); }, [&] { Theirs.Read(); }, [&] { Theirs.Done(); });
    if (!Ours.Ok() || !Theirs.Ok()) {
        state.SkipWithError("a side did not read back");
        return;
    }
    ReportReadPairs(state, timer, MeasuredName, FloorName);
}

// The binary reader (referencing on) against Boost in pairs.
void BM_ReadGraph_PairedBoost(benchmark::State& state)
{
    TBinaryRead ours(true);
    TBoostRead boost;
    TimePairs(state, ours, boost, "BM_ReadGraph/referencing:1", "BM_ReadBoostBinary");
}
BENCHMARK(BM_ReadGraph_PairedBoost)->MinTime(8)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- XML formats

// In memory (/dev/shm) where there is such a folder: the atomic save's flush
// to disk would otherwise measure the disk, for the writer and its floor alike.
std::string TempXml(const char* Role)
{
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/kel-bench-xml-" + std::to_string(getpid()) + "-" + Role + ".xml";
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

// The graph (with references) as an XML file.
void WriteXmlFile(bool Typed, const std::string& FileName)
{
    TkelList* graph = NewGraph(true);
    TkelXMLWriter* writer = NewXmlWriter(Typed, FileName);
    writer->WriteObject("Graph", graph);
    writer->Flush();
    rtl::Free(writer);
    graph->Free();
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
        rtl::Free(writer);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(file));
    state.counters["objects"] = kObjects;
    std::remove(file.c_str());
    graph->Free();
}
BENCHMARK(BM_WriteXml)->ArgName("typed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// The graph's XML file (typed or not) in memory, removed with this.
class TXmlFile {
public:
    TXmlFile(bool Typed, const char* Role) : FName(TempXml(Role)) { WriteXmlFile(Typed, FName); }
    ~TXmlFile() { std::remove(FName.c_str()); }
    TXmlFile(const TXmlFile&) = delete;
    TXmlFile& operator=(const TXmlFile&) = delete;

    const std::string& Name() const { return FName; }

private:
    std::string FName;
};

// The XML reader's side: Read reads the graph from File and frees the
// reader with its document; Done checks the graph and frees it, untimed.
class TXmlRead : public TGraphRead {
public:
    TXmlRead(bool Typed, std::string File) : TGraphRead(true), FTyped(Typed), FFile(std::move(File)) {}

    void Read()
    {
        TkelXMLReader* reader = NewXmlReader(FTyped, FFile);
        Take(reader, reader->ReadObject("Graph"));
    }
    int64_t Bytes() const { return FileSize(FFile); }

private:
    bool FTyped;
    std::string FFile;
};

void BM_ReadXml(benchmark::State& state)
{
    const bool typed = state.range(0) != 0;
    const TXmlFile file(typed, "read");
    TXmlRead read(typed, file.Name());
    TimeReads(state, read, "the graph did not read back");
}
BENCHMARK(BM_ReadXml)->ArgName("typed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// The floors of the XML formats, each in its own format's layout. Writing:
// the writer's document (markup, indentation and all, reals with the digits
// the writer gives them) built with pugixml and saved through the same atomic
// save; the benchmarks check that it is the writer's file byte for byte.
// Reading: the writer's own file parsed with pugixml and walked into plain
// structs, each property found by its name (the typed layout's element
// names, the other's name attributes).
void Indent(pugi::xml_node Parent, int Depth)
{
    static const std::string blanks = "\r\n" + std::string(64, ' ');
    Parent.append_child(pugi::node_pcdata).set_value(blanks.substr(0, 2 + 2 * static_cast<size_t>(Depth)).c_str());
}

pugi::xml_node AddNode(pugi::xml_node Parent, const char* Name, int Depth)
{
    Indent(Parent, Depth);
    return Parent.append_child(Name);
}

// The elements of one layout: objects, properties, nil and references.
class TFloorLayout {
public:
    explicit TFloorLayout(bool Typed) : FTyped(Typed) {}

    // An object of class Type (Name and Id where given).
    pugi::xml_node Object(pugi::xml_node Parent, int Depth, const char* Name, const char* Type, int32_t Id = -1) const
    {
        pugi::xml_node node = AddNode(Parent, FTyped ? Type : "object", Depth);
        if (Name)
            node.append_attribute("name").set_value(Name);
        if (!FTyped)
            node.append_attribute("type").set_value(Type);
        if (Id >= 0)
            node.append_attribute("id").set_value(Id);
        return node;
    }
    void Value(pugi::xml_node Parent, int Depth, const char* Name, const char* Type, const char* Value) const
    {
        if (FTyped) {
            pugi::xml_node node = AddNode(Parent, Name, Depth);
            node.append_attribute("type").set_value(Type);
            node.text().set(Value);
            return;
        }
        pugi::xml_node node = AddNode(Parent, "property", Depth);
        node.append_attribute("name").set_value(Name);
        node.append_attribute("type").set_value(Type);
        node.append_attribute("value").set_value(Value);
    }
    void Nil(pugi::xml_node Parent, int Depth, const char* Name) const
    {
        pugi::xml_node node = AddNode(Parent, FTyped ? "nil" : "object", Depth);
        node.append_attribute("name").set_value(Name);
        if (!FTyped)
            node.append_attribute("value").set_value("nil");
    }
    void Reference(pugi::xml_node Parent, int Depth, const char* Name, const char* Type, int32_t Id) const
    {
        pugi::xml_node node = AddNode(Parent, FTyped ? Type : "reference", Depth);
        node.append_attribute("name").set_value(Name);
        if (FTyped)
            node.append_attribute("reference").set_value("True");
        node.append_attribute("id").set_value(Id);
    }

private:
    bool FTyped;
};

// A real with the digits the writer gives it: the shortest text that reads
// back as the same double (for these amounts, quarters below 25000, the 15
// significant digits the writer takes at most).
const char* AmountText(double Value, char (&Text)[32])
{
    const auto result = std::to_chars(Text, Text + sizeof Text - 1, Value);
    *result.ptr = 0;
    return Text;
}

void BuildFloorDocument(bool Typed, const std::vector<FlatRecord>& Records, pugi::xml_document& Doc)
{
    const TFloorLayout layout(Typed);
    pugi::xml_node root = Doc.append_child("root");
    root.append_attribute("name").set_value("Bench");
    pugi::xml_node header = layout.Object(root, 1, "Header", "TkelSerializationHeader");
    pugi::xml_node version = layout.Object(header, 2, "Version", "TkelVersion");
    for (const char* part : {"Major", "Minor", "Release", "Deployment"})
        layout.Value(version, 3, part, "Integer", part[1] == 'a' ? "1" : "0");
    Indent(version, 2);
    layout.Value(header, 2, "ObjectReferencingOn", "Boolean", "True");
    Indent(header, 1);
    pugi::xml_node graph = layout.Object(root, 1, "Graph", "TkelList", 0);
    layout.Value(graph, 2, "Size", "Integer", std::to_string(Records.size()).c_str());
    layout.Value(graph, 2, "BlockSize", "Integer", "1000");
    layout.Value(graph, 2, "RefCountEnabled", "Boolean", "True");
    pugi::xml_node list = AddNode(graph, "list", 2);
    list.append_attribute("name").set_value("Graph");
    int32_t id = 1;
    for (size_t i = 0; i < Records.size(); ++i) {
        const FlatRecord& r = Records[i];
        pugi::xml_node object = layout.Object(list, 3, nullptr, "TBenchRecord", id++);
        char number[32];
        layout.Value(object, 4, "Name", "String", r.Name.c_str());
        std::snprintf(number, sizeof number, "%d", r.Number);
        layout.Value(object, 4, "Number", "Integer", number);
        layout.Value(object, 4, "Amount", "Real", AmountText(r.Amount, number));
        layout.Value(object, 4, "Active", "Boolean", r.Active ? "True" : "False");
        if (i % 10 == 0 && i > 0)
            layout.Reference(object, 4, "Previous", "TBenchRecord", id - 2);
        else
            layout.Nil(object, 4, "Previous");
        Indent(object, 3);
    }
    Indent(list, 2);
    Indent(graph, 1);
    Indent(root, 0);
}

// pugixml's text passed on to the new file in pieces of 64 KiB, as the
// writer saves.
struct PieceWriter : pugi::xml_writer {
    explicit PieceWriter(rtl::TFileReplacement& File) : Out(File) { Piece.reserve(kPiece); }
    void write(const void* Data, size_t Size) override
    {
        if (Piece.size() + Size > kPiece) {
            Out.Write(Piece);
            Piece.clear();
        }
        Piece.append(static_cast<const char*>(Data), Size);
    }
    void Finish() { Out.Write(Piece); }

    static constexpr size_t kPiece = 64 * 1024;
    rtl::TFileReplacement& Out;
    std::string Piece;
};

// The floor's document built and saved to File.
void WriteFloorXml(bool Typed, const std::vector<FlatRecord>& Records, const std::string& File)
{
    pugi::xml_document doc;
    BuildFloorDocument(Typed, Records, doc);
    rtl::TFileReplacement replacement(File);
    PieceWriter out(replacement);
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    out.Finish();
    replacement.Commit();
}

std::string FileText(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_WriteXmlFloor(benchmark::State& state)
{
    const bool typed = state.range(0) != 0;
    const std::vector<FlatRecord> records = FlatRecords();
    const std::string file = TempXml("floor-write");
    for (auto _ : state)
        WriteFloorXml(typed, records, file);
    state.SetBytesProcessed(state.iterations() * FileSize(file));
    state.counters["objects"] = kObjects;
    std::remove(file.c_str());
}
BENCHMARK(BM_WriteXmlFloor)->ArgName("typed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// The writer against its floor in pairs: each iteration writes the document
// both ways (which one first alternates); each side frees its writer or
// document inside its own timed part, so that the side that runs second never
// runs beside the other's memory. The ratio line is the median of the pairs'
// ratios.
void BM_WriteXml_Paired(benchmark::State& state)
{
    const bool typed = state.range(0) != 0;
    TkelList* graph = NewGraph(true);
    const std::vector<FlatRecord> records = FlatRecords();
    const std::string file = TempXml("paired-write");
    const std::string floorFile = TempXml("paired-floor-write");
    // One untimed pair first: the first run in a process pays for its heap.
    // The floor must have written the writer's file.
    TkelXMLWriter* first = NewXmlWriter(typed, file);
    first->WriteObject("Graph", graph);
    first->Flush();
    rtl::Free(first);
    WriteFloorXml(typed, records, floorFile);
    if (FileText(file) != FileText(floorFile)) {
        state.SkipWithError("the floor's document is not the writer's");
        for (auto _ : state) {
        }
        std::remove(file.c_str());
        std::remove(floorFile.c_str());
        graph->Free();
        return;
    }
    benchratios::TPairedTimer timer;
    for (auto _ : state)
        timer.Time(
            [&] {
                TkelXMLWriter* writer = NewXmlWriter(typed, file);
                writer->WriteObject("Graph", graph);
                writer->Flush();
                rtl::Free(writer);
            },
            [&] { WriteFloorXml(typed, records, floorFile); });
    timer.Report(std::string("BM_WriteXml/typed:") + (typed ? "1" : "0"),
                 std::string("BM_WriteXmlFloor/typed:") + (typed ? "1" : "0"));
    std::remove(file.c_str());
    std::remove(floorFile.c_str());
    graph->Free();
}
BENCHMARK(BM_WriteXml_Paired)->ArgName("typed")->Arg(0)->Arg(1)->MinTime(8)->Unit(benchmark::kMillisecond);

// A record as the XML floor reads it: Previous is the position of the record
// it refers to (-1 for none).
struct FloorRecord {
    std::string Name;
    int32_t Number = 0;
    double Amount = 0;
    bool Active = false;
    int32_t Previous = -1;
};

// The XML floor's side: Read parses the writer's own file File (typed or not)
// with pugixml, walks it into plain structs, each object's id entered in a
// table of positions by id and each reference resolved through it, and frees
// the document; Done checks every struct (its fields and what its Previous
// refers to) and frees them, untimed.
class TXmlFloorRead {
public:
    TXmlFloorRead(bool Typed, std::string File) : FTyped(Typed), FFile(std::move(File)) {}

    void Read()
    {
        // The text as the reader takes it: the whole file in one buffer of
        // its size, parsed in place (line ends as they stand), so that both
        // sides ask the allocator for the same block.
        std::ifstream in(FFile, std::ios::binary);
        in.seekg(0, std::ios::end);
        const auto size = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
        in.seekg(0, std::ios::beg);
        const auto text = std::make_unique_for_overwrite<char[]>(size);
        in.read(text.get(), static_cast<std::streamsize>(size));
        FResolved = static_cast<size_t>(in.gcount()) == size;
        pugi::xml_document doc;
        doc.load_buffer_inplace(text.get(), size, pugi::parse_default & ~pugi::parse_eol);
        FRecords.reserve(kObjects);
        if (FTyped)
            ReadTyped(doc);
        else
            ReadUntyped(doc);
    }
    void Done()
    {
        FOk = FOk && FResolved && Check();
        std::vector<FloorRecord>().swap(FRecords);
        std::vector<int32_t>().swap(FPositions);
        FResolved = true;
    }
    bool Ok() const { return FOk; }
    int64_t Bytes() const { return FileSize(FFile); }

private:
    // The record about to be read has the id of Object.
    void Enter(pugi::xml_node Object)
    {
        const int id = Object.attribute("id").as_int(-1);
        if (id < 0) {
            FResolved = false;
            return;
        }
        if (static_cast<size_t>(id) >= FPositions.size())
            FPositions.resize(static_cast<size_t>(id) + 1, -1);
        FPositions[static_cast<size_t>(id)] = static_cast<int32_t>(FRecords.size());
    }
    // The position of the record with the id of Reference.
    int32_t Resolve(pugi::xml_node Reference)
    {
        const int id = Reference.attribute("id").as_int(-1);
        const int32_t position =
            id >= 0 && static_cast<size_t>(id) < FPositions.size() ? FPositions[static_cast<size_t>(id)] : -1;
        if (position < 0)
            FResolved = false;
        return position;
    }
    // Properties by their name attributes, values in value attributes; a
    // reference is an element of its own.
    void ReadUntyped(const pugi::xml_document& Doc)
    {
        pugi::xml_node graph = Doc.child("root").find_child_by_attribute("object", "name", "Graph");
        for (pugi::xml_node object : graph.child("list").children("object")) {
            Enter(object);
            FloorRecord r{};
            for (pugi::xml_node p : object.children()) {
                const char* name = p.attribute("name").value();
                const pugi::xml_attribute value = p.attribute("value");
                if (std::strcmp(name, "Name") == 0)
                    r.Name = value.value();
                else if (std::strcmp(name, "Number") == 0)
                    r.Number = value.as_int();
                else if (std::strcmp(name, "Amount") == 0)
                    r.Amount = value.as_double();
                else if (std::strcmp(name, "Active") == 0)
                    r.Active = std::strcmp(value.value(), "True") == 0;
                else if (std::strcmp(name, "Previous") == 0 && std::strcmp(p.name(), "reference") == 0)
                    r.Previous = Resolve(p);
            }
            FRecords.push_back(std::move(r));
        }
    }
    // Objects and properties by their element names, values as element text;
    // a reference is an object element marked as one.
    void ReadTyped(const pugi::xml_document& Doc)
    {
        pugi::xml_node graph = Doc.child("root").find_child_by_attribute("TkelList", "name", "Graph");
        for (pugi::xml_node object : graph.child("list").children("TBenchRecord")) {
            Enter(object);
            FloorRecord r{};
            for (pugi::xml_node p : object.children()) {
                const char* name = p.name();
                const pugi::xml_text value = p.text();
                if (std::strcmp(name, "Name") == 0)
                    r.Name = value.get();
                else if (std::strcmp(name, "Number") == 0)
                    r.Number = value.as_int();
                else if (std::strcmp(name, "Amount") == 0)
                    r.Amount = value.as_double();
                else if (std::strcmp(name, "Active") == 0)
                    r.Active = std::strcmp(value.get(), "True") == 0;
                else if (std::strcmp(name, "TBenchRecord") == 0 &&
                         std::strcmp(p.attribute("name").value(), "Previous") == 0 &&
                         p.attribute("reference").as_bool())
                    r.Previous = Resolve(p);
            }
            FRecords.push_back(std::move(r));
        }
    }
    bool Check() const
    {
        if (FRecords.size() != static_cast<size_t>(kObjects))
            return false;
        for (int32_t i = 0; i < kObjects; ++i) {
            const FloorRecord& r = FRecords[static_cast<size_t>(i)];
            if (!ExpectedRecord(i, r.Name, r.Number, r.Amount, r.Active) || r.Previous != ExpectedPrevious(i, true))
                return false;
        }
        return true;
    }

    bool FTyped;
    std::string FFile;
    std::vector<FloorRecord> FRecords;
    std::vector<int32_t> FPositions;  // by id
    bool FResolved = true;
    bool FOk = true;
};

void BM_ReadXmlFloor(benchmark::State& state)
{
    const bool typed = state.range(0) != 0;
    const TXmlFile file(typed, "floor-read");
    TXmlFloorRead read(typed, file.Name());
    TimeReads(state, read, "the records did not read back");
}
BENCHMARK(BM_ReadXmlFloor)->ArgName("typed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// The XML readers against their floor in pairs.
void BM_ReadXml_Paired(benchmark::State& state)
{
    const bool typed = state.range(0) != 0;
    const TXmlFile file(typed, "paired-read");
    const TXmlFile floorFile(typed, "floor-read");
    TXmlRead ours(typed, file.Name());
    TXmlFloorRead floor(typed, floorFile.Name());
    TimePairs(state, ours, floor, std::string("BM_ReadXml/typed:") + (typed ? "1" : "0"),
              std::string("BM_ReadXmlFloor/typed:") + (typed ? "1" : "0"));
}
BENCHMARK(BM_ReadXml_Paired)->ArgName("typed")->Arg(0)->Arg(1)->MinTime(8)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- one read in a fresh process

// A program that reads one document once meets the reader in a fresh process:
// a heap that has never held the objects, the text mapped from the system and
// faulted in, the code and the tables not yet touched. The program runs itself
// with kReadOnce, the side ("ours" or "floor"), typed (0 or 1) and the file:
// the process reads the file once on that side (timed by its thread's
// processor time, as the pairs in one process are), checks what it read, and
// prints whether it was right, the seconds and the page faults.
constexpr const char* kReadOnce = "--read-xml-once";

template <class Side>
int ReadOnce(Side& Read)
{
    const benchratios::TPairedTimer::TSide timed =
        benchratios::TPairedTimer::TimeSide(benchratios::TPairedTimer::TClock::ThreadCpu, [&] { Read.Read(); });
    Read.Done();
    std::printf("%d %.9f %ld\n", Read.Ok() ? 1 : 0, timed.Seconds, timed.Faults);
    return Read.Ok() ? 0 : 1;
}

int ReadXmlOnce(const std::string& Side, bool Typed, const std::string& File)
{
    if (Side == "floor") {
        TXmlFloorRead read(Typed, File);
        return ReadOnce(read);
    }
    TXmlRead read(Typed, File);
    return ReadOnce(read);
}

// Side's one read of File in a fresh process of this program, as that process
// timed it; Ok turns false when the process failed or read wrong.
benchratios::TPairedTimer::TSide ReadInFreshProcess(const char* Side, bool Typed, const std::string& File, bool& Ok)
{
    int out[2];
    if (pipe(out) != 0) {
        Ok = false;
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string program = "/proc/self/exe";
    std::string option = kReadOnce;
    std::string side = Side;
    std::string typed = Typed ? "1" : "0";
    std::string file = File;
    char* argv[] = {program.data(), option.data(), side.data(), typed.data(), file.data(), nullptr};
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t n; spawned && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            printed.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    const bool exited = spawned && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int right = 0;
    benchratios::TPairedTimer::TSide timed;
    if (!exited || std::sscanf(printed.c_str(), "%d %lf %ld", &right, &timed.Seconds, &timed.Faults) != 3 || right != 1)
        Ok = false;
    return timed;
}

// The XML readers against their floor, each side reading the document once in
// a process of its own, in pairs (which side first alternates): both sides
// read the same file and check every record.
void BM_ReadXml_FreshPaired(benchmark::State& state)
{
    const bool typed = state.range(0) != 0;
    const TXmlFile file(typed, "fresh-read");
    benchratios::TPairedTimer timer;
    bool ok = true;
    for (auto _ : state) {
        timer.TimeReported([&] { return ReadInFreshProcess("ours", typed, file.Name(), ok); },
                           [&] { return ReadInFreshProcess("floor", typed, file.Name(), ok); });
        if (!ok) {
            state.SkipWithError("a side did not read back in its own process");
            return;
        }
    }
    ReportReadPairs(state, timer, std::string("BM_ReadXml/typed:") + (typed ? "1" : "0") + " fresh process",
                    std::string("BM_ReadXmlFloor/typed:") + (typed ? "1" : "0") + " fresh process");
}
BENCHMARK(BM_ReadXml_FreshPaired)->ArgName("typed")->Arg(0)->Arg(1)->Iterations(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    kelSerializeInitialize();
    GetClassRegistry()->RegisterClass(TBenchRecord::StaticClass());
    if (argc == 5 && std::strcmp(argv[1], kReadOnce) == 0) {
        const int result = ReadXmlOnce(argv[2], std::strcmp(argv[3], "1") == 0, argv[4]);
        GetClassRegistry()->UnregisterClass(TBenchRecord::StaticClass());
        kelSerializeFinalize();
        return result;
    }
    benchmark::Initialize(&argc, argv);
    // The names carry the repetitions ("/repeats:3"), as the table shows them.
    auto ratio = [](const std::string& Measured, const std::string& Floor) {
        return benchratios::Ratio{Measured + "/repeats:3", Floor + "/repeats:3"};
    };
    benchratios::RatioReporter reporter("ratio to the floor or peer (10^5 objects)",
                                        {
                                            ratio("BM_WriteGraph/referencing:1", "BM_WriteGraph/referencing:0"),
                                            ratio("BM_WriteGraph/referencing:1", "BM_WriteFlat"),
                                            ratio("BM_ReadGraph/referencing:1", "BM_ReadFlat"),
                                        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    GetClassRegistry()->UnregisterClass(TBenchRecord::StaticClass());
    kelSerializeFinalize();
    return 0;
}
