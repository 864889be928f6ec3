// The XML and typed XML serialisation readers on arbitrary documents. The first
// input byte picks the format (bit 0: typed) and the referencing switch of the
// rewrite, the rest is the file. A read must end: by raising, by reporting its
// problems (HasErrors), or cleanly. A clean read must have read a graph that
// the writer writes and the reader reads back cleanly, and writing that again
// must give the same document.
//
// The kept inputs (seed documents and inputs that once found a fault:
// "fault-*") are replayed under LeakSanitizer by `make test`.
#include "Exceptions.h"
#include "SerializeFuzzSupport.h"
#include "kelItem.h"
#include "kelSerializeLibrary.h"
#include "kelTypedXMLSerialization.h"
#include "kelXMLSerialization.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>

namespace {

using fuzzsupport::Owned;
using fuzzsupport::Root;

[[noreturn]] void Fail(const char* What)
{
    fuzzsupport::Fail("serialize_xml", What);
}

// Files of this process in the temporary folder.
std::string TempFile(const char* Role)
{
    return "/tmp/kel-fuzz-xml-" + std::to_string(getpid()) + "-" + Role + ".xml";
}

struct ReadResult {
    Root root{nullptr};
    bool clean = false;
    bool referencing = false;
};

ReadResult Read(const std::string& FileName, bool Typed)
{
    ReadResult result;
    Owned<TkelXMLReader> reader(Typed ? rtl::New<TkelTypedXMLReader>(FileName, "Doc", nullptr)
                                      : rtl::New<TkelXMLReader>(FileName, "Doc", nullptr));
    result.root.reset(reader->ReadObject("R"));
    result.clean = !reader->HasErrors();
    result.referencing = reader->ObjectReferencing();
    return result;
}

std::string Write(rtl::TObject* Obj, bool Typed, bool Referencing, const std::string& FileName)
{
    Owned<TkelXMLWriter> writer(Typed ? rtl::New<TkelTypedXMLWriter>(FileName, "Doc", nullptr, Referencing)
                                      : rtl::New<TkelXMLWriter>(FileName, "Doc", nullptr, Referencing));
    writer->WriteObject("R", Obj);
    if (writer->HasErrors())
        Fail("a clean read gave a graph the writer reports errors for");
    writer->Flush();
    return writer->DocumentText();
}

struct RemoveFiles {
    ~RemoveFiles()
    {
        std::remove(TempFile("in").c_str());
        std::remove(TempFile("out").c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool initialized = (kelSerializeInitialize(), true);
    (void)initialized;
    if (Size < 1)
        return 0;
    const bool typed = (Data[0] & 1) != 0;
    RemoveFiles removeFiles;
    const std::string input = TempFile("in");
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(Data) + 1,
                                                 static_cast<std::streamsize>(Size - 1));

    ReadResult first;
    if (!fuzzsupport::ReadJudged("serialize_xml", [&] { first = Read(input, typed); }))
        return 0;
    if (!first.clean || !first.root)
        return 0;

    // A clean read describes a graph that writes and reads back to the same document.
    const std::string output = TempFile("out");
    std::string written;
    try {
        written = Write(first.root.get(), typed, first.referencing, output);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a clean read gave a graph the writer cannot write");
    }
    ReadResult second;
    try {
        second = Read(output, typed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("the writer's own document raised on reading");
    }
    if (!second.clean || !second.root)
        Fail("the writer's own document did not read back cleanly");
    if (Write(second.root.get(), typed, second.referencing, output) != written)
        Fail("writing what was read back gave another document");
    return 0;
}
