// Shared by the declaration tests: declarations as serialised documents (the
// only way values get into them), written with a small builder of typed XML
// documents, read and written in the three formats, and their output as XML.
#pragma once

#include "Handles.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelBinarySerialization.h"
#include "kelTypedXMLSerialization.h"
#include "kelXMLSerialization.h"
#include "un_WageDeclarationComplexTypesNL.h"
#include "un_WageDeclarationReading.h"
#include "un_WageDeclarationTree.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace decltest {

using bdreading::Cast;

inline std::string SourceDir()
{
    // KEL_SOURCE_DIR, when set, gives the source root directly.
    if (const char* dir = std::getenv("KEL_SOURCE_DIR"))
        return dir;
    // Otherwise five parent_path steps climb from this header past tests, declaration, model and
    // payroll to the source root that DataFile builds on.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().parent_path().string();
}

inline std::string DataFile(const std::string& Name)
{
    return SourceDir() + "/payroll/model/declaration/tests/data/" + Name;
}

inline std::string BytesOf(rtl::TCustomMemoryStream* Stream)
{
    // Copies exactly Size() bytes from the stream's memory, whatever its current position.
    return std::string(static_cast<const char*>(Stream->Memory()), static_cast<size_t>(Stream->Size()));
}

// A memory stream holding Bytes, at its start.
inline rtl::Owned<rtl::TMemoryStream> StreamOf(const std::string& Bytes)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    stream->WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    // Writing leaves the position at the end; rewinding lets a reader start at the first byte.
    stream->SetPosition(0);
    return stream;
}

inline std::string ReadFile(const std::string& FileName)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    stream->LoadFromFile(FileName);
    return BytesOf(stream.Get());
}

inline void WriteFile(const std::string& FileName, const std::string& Bytes)
{
    // The stream from StreamOf lives until the end of this statement, after SaveToFile has run.
    StreamOf(Bytes)->SaveToFile(FileName);
}

// A file of this process in the temporary folder, removed with the object.
class TTempFile {
public:
    explicit TTempFile(const std::string& Role)
    {
        // The counter is shared by every TTempFile of the process and the process id sets
        // processes apart; e.g. the third file of process 4711 with Role out.xml is
        // kel-decl-4711-3-out.xml in the temporary folder.
        static int counter = 0;
        FPath = (std::filesystem::temp_directory_path() /
                 ("kel-decl-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" + Role))
                    .string();
    }
    // The result of std::remove is ignored, so a path that was never written to just gives an
    // unchecked error.
    ~TTempFile() { std::remove(FPath.c_str()); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// ---------------------------------------------------------------- the document builder

// An object entry without its name: the class and what is inside.
struct Node {
    // Class is the element's tag; Body holds the inner entries as text, which tests edit with
    // regex before rendering.
    std::string Class;
    std::string Body;
};

inline std::string Escaped(const std::string& Text)
{
    // Escapes &, < and > so a value's text cannot open or close an element.
    std::string out;
    for (char c : Text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

inline std::string Prop(const std::string& Name, const std::string& Type, const std::string& Value)
{
    // e.g. Prop("Min", "Int64", "1") gives <Min type="Int64">1</Min> followed by a newline.
    return "<" + Name + " type=\"" + Type + "\">" + Escaped(Value) + "</" + Name + ">\n";
}

inline std::string Render(const Node& N, const std::string& Name = {})
{
    // The name attribute is written only for a non-empty Name; list items are rendered without
    // one, named properties with one.
    return "<" + N.Class + (Name.empty() ? "" : " name=\"" + Name + "\"") + ">\n" + N.Body + "</" + N.Class + ">\n";
}

inline std::string Head(const std::string& Element, bool Assigned)
{
    // Every leaf entry starts with its element name and the IsAssigned flag; the value entries
    // follow.
    return Prop("ElementName", "String", Element) + Prop("IsAssigned", "Boolean", Assigned ? "True" : "False");
}

inline Node Range(const std::string& Cls, const std::string& Element, int64_t Value, int64_t Min, int64_t Max,
                  bool Assigned = true)
{
    return {Cls, Head(Element, Assigned) + Prop("Value", "Int64", std::to_string(Value)) +
                     Prop("Min", "Int64", std::to_string(Min)) + Prop("Max", "Int64", std::to_string(Max))};
}

inline Node Text(const std::string& Cls, const std::string& Element, const std::string& Value, int32_t MinLength,
                 int32_t MaxLength, bool Assigned = true)
{
    return {Cls, Head(Element, Assigned) + Prop("Value", "String", Value) +
                     Prop("MinLength", "Integer", std::to_string(MinLength)) +
                     Prop("MaxLength", "Integer", std::to_string(MaxLength))};
}

inline Node Decimal(const std::string& Cls, const std::string& Element, double Value, int32_t IntegerPrecision = 9,
                    int32_t FractionalPrecision = 2, bool Assigned = true)
{
    return {Cls, Head(Element, Assigned) + Prop("IntegerPrecision", "Integer", std::to_string(IntegerPrecision)) +
                     Prop("FractionalPrecision", "Integer", std::to_string(FractionalPrecision)) +
                     Prop("Value", "Real", rtl::FloatToStr(Value))};
}

inline Node Amount(const std::string& Element, double Value, bool Assigned = true)
{
    return Decimal("TBDBedrag9_2", Element, Value, 9, 2, Assigned);
}

inline Node Bedrag10(const std::string& Element, int64_t Value, bool Assigned = true)
{
    // The bounds are the ten-digit range, written as Min and Max like any other range.
    return Range("TBDBedrag10", Element, Value, -9999999999, 9999999999, Assigned);
}

// A code of the class's own allowed characters (Allowed "" writes none).
inline Node Code(const rtl::ClassInfo& Cls, const std::string& Element, char Value, bool Assigned = true,
                 const char* Allowed = nullptr)
{
    // A bare instance of the class is made only to read its allowed characters and short type
    // name.
    rtl::Owned<TBDEnumeration> sample(rtl::As<TBDEnumeration>(Cls.CreateBare()));
    std::string body = Head(Element, Assigned) + "<list name=\"EnumValues\">\n";
    // A null Allowed takes the class's own EnumValues; an empty string ends the loop at once,
    // giving an empty list.
    for (const char* c = Allowed ? Allowed : sample->SchemaInfo()->EnumValues; *c; ++c)
        body += "<Char>" + std::string(1, *c) + "</Char>\n";
    // The flag's property name joins the short type name, the element name and As.
    body += "</list>\n" + Prop(sample->ShortTypeName() + Element + "As", "Boolean", Assigned ? "True" : "False");
    // Value is written only for an assigned code, so an unassigned one has no Value entry.
    if (Assigned)
        body += Prop("Value", "Char", std::string(1, Value));
    return {Cls.Name(), body};
}

inline Node PostalCode(const std::string& Element, int32_t IntPart, const std::string& StrPart)
{
    return {"TBDPc", Head(Element, true) + Prop("IntPart", "Integer", std::to_string(IntPart)) +
                         Prop("StrPart", "String", StrPart)};
}

inline int64_t Millis(int Year, int Month, int Day)
{
    // Days since 0001-01-01 (proleptic Gregorian), as the date's representation counts.
    auto daysBefore = [](int y) { return int64_t(y - 1) * 365 + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
    static const int cumulative[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    // Month is 1-based and a leap year adds its day only from March on; e.g. 2007-01-01 is 732676
    // days, and 2008-03-01 is 733041 + 59 + 1 = 733101.
    const int64_t days = daysBefore(Year) + cumulative[Month - 1] + (leap && Month > 2 ? 1 : 0) + Day - 1;
    // 86400000 milliseconds per day; 2007-01-01 becomes 732676 * 86400000 = 63303206400000.
    return days * 86400000;
}

inline Node Day(const std::string& Element, int Year, int Month, int DayOfMonth)
{
    // The date value is a TkelDate entry named Value that holds only DateTimeRepr.
    return {"TBDDate", Head(Element, true) + "<TkelDate name=\"Value\">\n" +
                           Prop("DateTimeRepr", "Int64", std::to_string(Millis(Year, Month, DayOfMonth))) +
                           "</TkelDate>\n"};
}

// A complex type with the given children (by property); nil for the others.
inline Node Complex(const rtl::ClassInfo& Cls, const std::string& Element, const std::map<std::string, Node>& Children,
                    const std::string& Extra = {})
{
    std::string body = Prop("ElementName", "String", Element);
    // Entries follow the class's property order and only class-kind properties get one; children
    // whose key names no such property are left out, and Extra goes after all of them.
    for (const rtl::PropInfo* prop : Cls.Properties()) {
        if (prop->kind != rtl::TypeKind::Class)
            continue;
        auto child = Children.find(prop->name);
        body += child == Children.end() ? "<nil name=\"" + prop->name + "\"/>\n" : Render(child->second, prop->name);
    }
    return {Cls.Name(), body + Extra};
}

inline Node List(const rtl::ClassInfo& Cls, int32_t MinOccurs, int32_t MaxOccurs, const std::vector<Node>& Items,
                 const std::string& Element = {})
{
    std::string body = Prop("ElementName", "String", Element) + Prop("MinOccurs", "Integer", std::to_string(MinOccurs)) +
                       Prop("MaxOccurs", "Integer", std::to_string(MaxOccurs)) + "<list name=\"" + Cls.Name() + "\">\n";
    for (const Node& item : Items)
        body += Render(item);
    return {Cls.Name(), body + "</list>\n"};
}

inline std::string Document(const Node& Root)
{
    // The header turns object referencing off, so built documents carry no ids; the root object is
    // the entry named Declaration, which the readers ask for.
    return "<root name=\"Declaration\">\n"
           "<TkelSerializationHeader name=\"Header\">\n"
           "<TkelVersion name=\"Version\">\n" +
           Prop("Major", "Integer", "1") + Prop("Minor", "Integer", "0") + Prop("Release", "Integer", "0") +
           Prop("Deployment", "Integer", "0") + "</TkelVersion>\n" +
           Prop("ObjectReferencingOn", "Boolean", "False") + "</TkelSerializationHeader>\n" +
           Render(Root, "Declaration") + "</root>\n";
}

// ---------------------------------------------------------------- reading and writing

enum class TFormat { Binary, Xml, TypedXml };

inline const char* FormatName(TFormat Format)
{
    switch (Format) {
    case TFormat::Binary: return "binary";
    case TFormat::Xml: return "XML";
    case TFormat::TypedXml: return "typed XML";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// What a read gave: the object (owned) and whether the reader met no problem.
struct TRead {
    rtl::Owned<rtl::TObject> Object;
    // Starts false, so a TRead is clean only once a reader has run and reported no errors.
    bool Clean = false;

    template <class T>
    T* As() const
    {
        return rtl::As<T>(Object.Get());
    }
};

inline TRead ReadBytes(const std::string& Bytes, TFormat Format)
{
    TRead result;
    if (Format == TFormat::Binary) {
        rtl::Owned<rtl::TMemoryStream> stream = StreamOf(Bytes);
        rtl::Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, 32768));
        // The object is stored before HasErrors is asked, so what a damaged read still built is
        // kept for the test to inspect.
        result.Object.Reset(reader->ReadObject("Declaration"));
        result.Clean = !reader->HasErrors();
        return result;
    }
    // The XML readers take a file path, so the bytes go to a temporary file that is removed when
    // this function returns.
    TTempFile file("in.xml");
    WriteFile(file.Path(), Bytes);
    rtl::Owned<TkelXMLReader> reader(Format == TFormat::Xml
                                         ? rtl::New<TkelXMLReader>(file.Path(), "Declaration", nullptr)
                                         : rtl::New<TkelTypedXMLReader>(file.Path(), "Declaration", nullptr));
    result.Object.Reset(reader->ReadObject("Declaration"));
    result.Clean = !reader->HasErrors();
    return result;
}

inline std::string WriteBytes(rtl::TObject* Obj, TFormat Format)
{
    if (Format == TFormat::Binary) {
        rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        {
            // The writer lives in its own block so it is flushed and released before the stream's
            // bytes are copied.
            rtl::Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, false, 32768));
            writer->WriteObject("Declaration", Obj);
            writer->Flush();
        }
        return BytesOf(stream.Get());
    }
    TTempFile file("out.xml");
    rtl::Owned<TkelXMLWriter> writer(
        Format == TFormat::Xml ? rtl::New<TkelXMLWriter>(file.Path(), "Declaration", nullptr, false)
                               : rtl::New<TkelTypedXMLWriter>(file.Path(), "Declaration", nullptr, false));
    writer->WriteObject("Declaration", Obj);
    // The text comes from the writer, not from the file, which is removed when this function
    // returns.
    return writer->DocumentText();
}

inline TRead ReadText(const std::string& TypedXml)
{
    // Documents built with Document are typed XML, so the tests read them through this.
    return ReadBytes(TypedXml, TFormat::TypedXml);
}

// The declaration's output XML: its tree under a set named Root in Namespace.
inline std::string OutputXML(TBDComplexType* Declaration, const std::string& Root, const std::string& Namespace)
{
    // The set takes the root element name and namespace; BuildTree fills it from the declaration
    // before it is written into an empty pugixml document.
    rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>(Root, Namespace));
    Declaration->BuildTree(set.Get());
    pugi::xml_document document;
    pugi::xml_node top = document;
    set->WriteToXML(document, top);
    return DeclarationXMLText(document);
}

}  // namespace decltest
