// The binary serialisation reader on arbitrary bytes (payroll records keep
// object trees in this format). The first input byte picks the reader's buffer
// size, the rest is the stream. A read must end: by raising (but a failed
// allocation is a finding, not an answer), by reporting its problems
// (HasErrors), or cleanly. A clean read must have read a graph that the
// writer writes and the reader reads back cleanly, to the same bytes.
// The kept inputs (seed streams, inputs chosen for coverage, and the input that
// found a fault: "fault-*") are replayed under LeakSanitizer by `make test`.
#include "Exceptions.h"
#include "SerializeFuzzSupport.h"
#include "Streams.h"
#include "kelBinarySerialization.h"
#include "kelItem.h"
#include "kelSerializeLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBufferSizes[] = {1, 2, 3, 7, 16, 64, 4096, 32768};

using fuzzsupport::Owned;
using fuzzsupport::Root;

[[noreturn]] void Fail(const char* What)
{
    fuzzsupport::Fail("serialize_binary", What);
}

struct ReadResult {
    Root root{nullptr};
    bool clean = false;
    bool referencing = false;
};

ReadResult Read(const std::string& Bytes, int32_t BufferSize)
{
    ReadResult result;
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    stream->Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    stream->SetPosition(0);
    Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, BufferSize));
    result.root.reset(reader->ReadObject("R"));
    result.clean = !reader->HasErrors();
    result.referencing = reader->ObjectReferencing();
    return result;
}

std::string Write(rtl::TObject* Obj, bool Referencing)
{
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, Referencing, 4096));
    writer->WriteObject("R", Obj);
    writer->Flush();
    if (writer->HasErrors())
        Fail("a clean read gave a graph the writer reports errors for");
    return std::string(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool initialized = (kelSerializeInitialize(), true);
    (void)initialized;
    if (Size < 1)
        return 0;
    const int32_t bufferSize = kBufferSizes[Data[0] % std::size(kBufferSizes)];
    const std::string bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);

    ReadResult first;
    if (!fuzzsupport::ReadJudged("serialize_binary", [&] { first = Read(bytes, bufferSize); }))
        return 0;
    if (!first.clean || !first.root)
        return 0;

    // A clean read describes a graph that writes and reads back to the same bytes.
    std::string written;
    try {
        written = Write(first.root.get(), first.referencing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a clean read gave a graph the writer cannot write");
    }
    ReadResult second;
    try {
        second = Read(written, 4096);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("the writer's own stream raised on reading");
    }
    if (!second.clean || !second.root)
        Fail("the writer's own stream did not read back cleanly");
    if (Write(second.root.get(), second.referencing) != written)
        Fail("writing what was read back gave other bytes");
    return 0;
}
