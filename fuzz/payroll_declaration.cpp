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
#include "TextCodec.h"
#include "payrollDeclarationLibrary.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include <pugixml.hpp>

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

// The code point at Text[At] (valid UTF-8 checked before); At moves past it.
char32_t NextPoint(const std::string& Text, size_t& At)
{
    const auto byte = static_cast<unsigned char>(Text[At]);
    const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? byte : byte & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        point = point << 6 | (static_cast<unsigned char>(Text[At + k]) & 0x3F);
    At += length;
    return point;
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether Xml is a well-formed XML 1.0 document as far as the writer can
// spoil it: UTF-8, no character XML cannot carry either as it stands or as a
// character reference, and a tree that a parser reads.
bool ParsesAsXml(const std::string& Xml)
{
    if (!rtl::IsValidUtf8(Xml))
        return false;
    for (size_t at = 0; at < Xml.size();) {
        if (Xml.compare(at, 2, "&#") == 0) {
            const bool hex = at + 2 < Xml.size() && Xml[at + 2] == 'x';
            const size_t end = Xml.find(';', at);
            if (end == std::string::npos)
                return false;
            const std::string digits = Xml.substr(at + (hex ? 3 : 2), end - at - (hex ? 3 : 2));
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos ||
                !IsXmlChar(static_cast<char32_t>(std::stoul(digits, nullptr, hex ? 16 : 10))))
                return false;
        }
        if (!IsXmlChar(NextPoint(Xml, at)))
            return false;
    }
    pugi::xml_document document;
    return static_cast<bool>(document.load_string(Xml.c_str()));
}

// Validation and the output never fail on a clean read; writing the XML may
// refuse names and texts that XML cannot carry, and a declaration text may
// refuse a precision it cannot format. What it writes parses as XML.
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
    std::string xml;
    try {
        xml = decltest::OutputXML(complex, "Loonaangifte", TBDLoonaangifte::DefaultNamespace);
    } catch (const rtl::Exception&) {
        return;
    }
    if (!ParsesAsXml(xml)) {
        std::fprintf(stderr, "%s\n", xml.c_str());
        Fail("the declaration's XML does not parse");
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
