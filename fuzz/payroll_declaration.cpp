// The wage declaration binding on arbitrary serialised documents. The first
// input byte picks the format of the rest (0 binary, 1 XML, 2 and 3 typed
// XML). A read must end: by raising, by reporting its problems (HasErrors),
// or cleanly. A clean read of a declaration element must validate without
// raising, build its output tree and write it as XML or refuse with an error,
// and write and read back equal, in every serialisation format.
//
// The kept inputs (seed documents and inputs that once found a fault) are
// replayed under LeakSanitizer by `make test`.
#include "../payroll/model/declaration/tests/DeclarationTestSupport.h"
#include "SerializeFuzzSupport.h"
#include "payrollDeclarationLibrary.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace {

using decltest::TFormat;
using fuzzsupport::Root;

[[noreturn]] void Fail(const char* What)
{
    fuzzsupport::Fail("payroll_declaration", What);
}

struct TRoot {
    Root Object{nullptr};
    bool Clean = false;
};

TRoot Read(const std::string& Bytes, TFormat Format)
{
    decltest::TRead read = decltest::ReadBytes(Bytes, Format);
    return {Root(read.Object.Release()), read.Clean};
}

// Validation and the output never fail on a clean read; writing the XML may
// refuse names and texts that XML cannot carry, and a declaration text may
// refuse a precision it cannot format.
void Use(TBDDataType* Element)
{
    try {
        Element->IsValid();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("validation raised");
    }
    auto* complex = decltest::Cast<TBDComplexType>(Element);
    if (!complex)
        return;
    try {
        decltest::OutputXML(complex, "Loonaangifte", TBDLoonaangifte::DefaultNamespace);
    } catch (const rtl::Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool initialized = (payrollDeclarationInitialize(), true);
    (void)initialized;
    if (Size < 1)
        return 0;
    const TFormat format = Data[0] % 4 == 0 ? TFormat::Binary : Data[0] % 4 == 1 ? TFormat::Xml : TFormat::TypedXml;
    const std::string input(reinterpret_cast<const char*>(Data) + 1, Size - 1);

    TRoot first;
    if (!fuzzsupport::ReadJudged("payroll_declaration", [&] { first = Read(input, format); }))
        return 0;
    auto* element = decltest::Cast<TBDDataType>(first.Object.get());
    if (!first.Clean || !element)
        return 0;
    Use(element);

    for (TFormat to : {TFormat::Binary, TFormat::Xml, TFormat::TypedXml}) {
        std::string written;
        try {
            written = decltest::WriteBytes(element, to);
        } catch (const rtl::EWriteError&) {
            continue;  // a name or text that the XML formats cannot carry
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            Fail("a clean read gave a declaration the writer cannot write");
        }
        TRoot second;
        try {
            second = Read(written, to);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            Fail("the writer's own document raised on reading");
        }
        auto* copy = decltest::Cast<TBDDataType>(second.Object.get());
        if (!second.Clean || !copy)
            Fail("the writer's own document did not read back cleanly");
        try {
            if (!copy->IsEqual(element))
                Fail("what was written read back as another declaration");
        } catch (const rtl::EConvertError&) {
            // A decimal whose precision the declaration text cannot use.
        }
        if (decltest::WriteBytes(copy, to) != written)
            Fail("writing what was read back gave another document");
    }
    return 0;
}
