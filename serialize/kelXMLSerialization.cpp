#include "kelXMLSerialization.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextCodec.h"
#include "kelCounterStack.h"
#include "kelObjectReference.h"
#include "kelSerializationHeader.h"
#include "kelVersion.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>

RTL_IMPLEMENT_CLASS(TkelXMLDOMNodeItem, TkelItem)
RTL_IMPLEMENT_CLASS(TkelXMLWriter, TkelUniformSerializationWriter)
RTL_IMPLEMENT_CLASS(TkelXMLReader, TkelUniformSerializationReader)

namespace {

// Element and attribute names of the format.
constexpr const char* kRoot = "root";
constexpr const char* kObject = "object";
constexpr const char* kReference = "reference";
constexpr const char* kProperty = "property";
constexpr const char* kElement = "element";
constexpr const char* kList = "list";
constexpr const char* kName = "name";
constexpr const char* kType = "type";
constexpr const char* kId = "id";
constexpr const char* kValue = "value";
constexpr const char* kNil = "nil";
constexpr std::string_view kTypeName = kType;
constexpr std::string_view kValueName = kValue;
constexpr std::string_view kIdName = kId;
constexpr std::string_view kNilName = kNil;
constexpr std::string_view kReferenceName = kReference;

// Whitespace-only text between elements is dropped, except the text that is an
// element's only content (a value of blanks in the typed format). Line ends in
// values stay as they are written.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

const char* OnOff(bool On)
{
    return On ? "on" : "off";
}

pugi::xml_node NodeOf(pugi::xml_node_struct* Node)
{
    return pugi::xml_node(Node);
}

// The type of a null node is node_null: one call tells both.
bool IsElementOrNull(pugi::xml_node Node)
{
    const pugi::xml_node_type type = Node.type();
    return type == pugi::node_element || type == pugi::node_null;
}

pugi::xml_node FirstChildElement(pugi::xml_node Node)
{
    pugi::xml_node child = Node.first_child();
    while (!IsElementOrNull(child))
        child = child.next_sibling();
    return child;
}

pugi::xml_node NextSiblingElement(pugi::xml_node Node)
{
    pugi::xml_node next = Node.next_sibling();
    while (!IsElementOrNull(next))
        next = next.next_sibling();
    return next;
}

// Sets the text of a new text node to CR LF and two blanks per level.
void SetIndentation(pugi::xml_node Text, int32_t Depth)
{
    static const std::string kBlanks = "\r\n" + std::string(256, ' ');
    const size_t length = 2 + static_cast<size_t>(std::max(Depth, 0)) * 2;
    if (length <= kBlanks.size()) {
        Text.set_value(kBlanks.data(), length);
        return;
    }
    std::string text = "\r\n";
    text.append(length - 2, ' ');
    Text.set_value(text.data(), text.size());
}

// XML has no way to carry a NUL character: such text is refused rather than cut.
void CheckText(std::string_view Text)
{
    if (Text.find('\0') != std::string_view::npos)
        throw rtl::EWriteError(rtl::Format("The text \"%s\" holds a NUL character, which an XML document cannot carry.",
                                           {Text.substr(0, Text.find('\0'))}));
}

std::string CharText(char Value)
{
    return Value == '\0' ? std::string() : std::string(1, Value);
}

std::string BooleanText(bool Value)
{
    return Value ? "True" : "False";
}

// Reals are written with "." whatever the process-wide separators are (a
// program may set a region's), so that a file reads back equal anywhere. Files
// written under a decimal comma hold "," and still read.
rtl::TFormatSettings Separators(char Decimal, char Thousand)
{
    rtl::TFormatSettings s;
    s.DecimalSeparator = Decimal;
    s.ThousandSeparator = Thousand;
    return s;
}

const rtl::TFormatSettings& XmlNumbers()
{
    static const rtl::TFormatSettings settings = Separators('.', ',');
    return settings;
}

const rtl::TFormatSettings& XmlCommaNumbers()
{
    static const rtl::TFormatSettings settings = Separators(',', '.');
    return settings;
}

// A real as FloatToStr writes it (15 significant digits) when that reads back
// as the same double, as it does for every value whose shortest exact text has
// at most 15 digits; otherwise with as many digits as reading it back needs
// (at most 17; 18 for safety).
std::string RealText(double Value)
{
    if (!std::isfinite(Value))
        return rtl::FloatToStr(Value, XmlNumbers());
    char shortest[32];
    const auto result = std::to_chars(shortest, shortest + sizeof shortest, Value, std::chars_format::scientific);
    int digits = 0;
    for (const char* c = shortest; c != result.ptr && *c != 'e'; ++c)
        digits += *c >= '0' && *c <= '9';
    if (digits <= 15)
        return rtl::FloatToStr(Value, XmlNumbers());
    for (int precision = digits; precision < 18; ++precision) {
        std::string text = rtl::FloatToStrF(Value, rtl::TFloatFormat::ffGeneral, precision, 0, XmlNumbers());
        double back = 0;
        if (rtl::TryStrToFloat(text, back, XmlNumbers()) && back == Value)
            return text;
    }
    return rtl::FloatToStrF(Value, rtl::TFloatFormat::ffGeneral, 18, 0, XmlNumbers());
}

// Files written before reals were written with the digits they need hold the
// largest finite doubles as FloatToStr wrote them, rounded up beyond the range
// of a double: those texts still read as the largest doubles.
bool LegacyLargestReal(std::string_view Text, double& Value, const rtl::TFormatSettings& Numbers)
{
    if (Text == rtl::FloatToStr(std::numeric_limits<double>::max(), Numbers))
        Value = std::numeric_limits<double>::max();
    else if (Text == rtl::FloatToStr(std::numeric_limits<double>::lowest(), Numbers))
        Value = std::numeric_limits<double>::lowest();
    else
        return false;
    return true;
}

// Whether C ends an element name: anything that cannot be part of one.
bool IsNameEnd(char C)
{
    const auto u = static_cast<unsigned char>(C);
    return !(std::isalnum(u) || C == '_' || C == '-' || C == '.' || C == ':' || u >= 0x80);
}

// Counts the start tags that open an element named root, in a text that
// arrives piece by piece: each piece is looked at while it is fresh in the
// cache, instead of in a pass of its own over the whole text.
class RootTagCounter {
public:
    // Text[0, Size) has arrived; Complete: and nothing more will. A tag is
    // counted once the byte after its name has arrived (a tag cut off by the
    // end of a complete text is none).
    void Arrived(const char* Text, size_t Size, bool Complete)
    {
        constexpr std::string_view name = "root";
        static_assert(name == std::string_view(kRoot));
        const size_t limit = Complete ? Size : std::max(FCounted, Size > name.size() + 1 ? Size - name.size() - 1 : 0);
        // Every '<' is found with memchr and the rest of the tag compared in
        // line: most tags differ at their first letter.
        const char* const end = Text + Size;
        const char* const stop = Text + limit;
        for (const char* at = Text + FCounted; at < stop;) {
            at = static_cast<const char*>(std::memchr(at, '<', static_cast<size_t>(stop - at)));
            if (!at)
                break;
            ++at;
            if (static_cast<size_t>(end - at) > name.size() && at[0] == name[0] &&
                std::string_view(at, name.size()) == name && IsNameEnd(at[name.size()]))
                ++FRoots;
        }
        FCounted = limit;
    }
    int64_t Roots() const { return FRoots; }

private:
    size_t FCounted = 0;  // every '<' before this offset is counted
    int64_t FRoots = 0;
};

// The whole file, read in pieces of its size known at the start into a buffer
// that is not cleared first (a file that grows meanwhile is read to its end);
// false when it cannot be opened or read. Counter, when given, sees each piece.
bool ReadWholeFile(const std::string& FileName, std::unique_ptr<char[]>& Text, size_t& Size,
                   RootTagCounter* Counter = nullptr)
{
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return false;
    Text.reset();
    Size = 0;
    in.seekg(0, std::ios::end);
    const std::streamoff expected = in.tellg();
    in.seekg(0, std::ios::beg);
    if (expected > 0 && in) {
        const auto total = static_cast<size_t>(expected);
        constexpr size_t kPiece = size_t(1) << 20;
        Text = std::make_unique_for_overwrite<char[]>(total);
        while (Size < total) {
            in.read(Text.get() + Size, static_cast<std::streamsize>(std::min(kPiece, total - Size)));
            Size += static_cast<size_t>(in.gcount());
            if (Counter)
                Counter->Arrived(Text.get(), Size, false);
            if (!in)
                break;  // the file is shorter than it was
        }
    }
    if (in.bad())
        return false;
    in.clear();
    std::string rest;
    char more[4096];
    while (in.read(more, sizeof more) || in.gcount() > 0)
        rest.append(more, static_cast<size_t>(in.gcount()));
    if (in.bad())
        return false;
    if (!rest.empty()) {
        auto grown = std::make_unique_for_overwrite<char[]>(Size + rest.size());
        if (Size > 0)
            std::memcpy(grown.get(), Text.get(), Size);
        std::memcpy(grown.get() + Size, rest.data(), rest.size());
        Text = std::move(grown);
        Size += rest.size();
    }
    if (!Text)
        Text = std::make_unique<char[]>(1);  // an empty text, which still has an address
    if (Counter)
        Counter->Arrived(Text.get(), Size, true);
    return true;
}

// Whether the attribute or element name Name (NUL-terminated) is Expected;
// compared in line, without a call. (Expected never matches at a NUL of its
// own: no name holds one.)
inline bool IsName(const char* Name, std::string_view Expected)
{
    for (char c : Expected) {
        if (*Name != c || c == '\0')
            return false;
        ++Name;
    }
    return *Name == '\0';
}

// Walks Node's attributes in document order until Take(name, attribute)
// answers true. One walk that takes several attributes instead of a search
// per attribute, which compares names from the first attribute on each time:
// every pugixml accessor is a call.
template <class TakeFn>
void WalkAttributes(pugi::xml_node Node, TakeFn&& Take)
{
    for (pugi::xml_attribute attribute = Node.first_attribute(); attribute; attribute = attribute.next_attribute())
        if (Take(attribute.name(), attribute))
            return;
}

// The text of Node's first attribute Name, or "" when it has none (one call,
// which walks the attributes inside pugixml).
const char* AttributeText(pugi::xml_node Node, const char* Name)
{
    return Node.attribute(Name).value();
}

// The line of Text around Offset, where a parse error was found (at most 80 bytes).
std::string SourceLine(const std::string& Text, ptrdiff_t Offset)
{
    const size_t at = std::min(static_cast<size_t>(std::max<ptrdiff_t>(Offset, 0)), Text.size());
    size_t begin = Text.find_last_of("\r\n", at == 0 ? 0 : at - 1);
    begin = begin == std::string::npos || at == 0 ? 0 : begin + 1;
    begin = std::max(begin, at > 40 ? at - 40 : 0);
    size_t end = Text.find_first_of("\r\n", at);
    end = std::min(end == std::string::npos ? Text.size() : end, begin + 80);
    return Text.substr(begin, end - begin);
}

struct StringWriter : pugi::xml_writer {
    std::string Text;
    void write(const void* Data, size_t Size) override { Text.append(static_cast<const char*>(Data), Size); }
};

// Passes the saved document on to a new file in pieces of 64 KiB (pugixml
// hands its text over a few kilobytes at a time). A write that fails stops
// the writing; Finish raises its error once pugixml has returned.
class FileWriter : public pugi::xml_writer {
public:
    explicit FileWriter(rtl::TFileReplacement& File) : FFile(File) { FPiece.reserve(kPieceSize); }

    void write(const void* Data, size_t Size) override
    {
        if (FError)
            return;
        try {
            if (FPiece.size() + Size > kPieceSize)
                WritePiece();
            if (Size >= kPieceSize)
                FFile.Write(std::string_view(static_cast<const char*>(Data), Size));
            else
                FPiece.append(static_cast<const char*>(Data), Size);
        } catch (...) {
            FError = std::current_exception();
        }
    }

    // Writes what is left; raises the error of a write that failed.
    void Finish()
    {
        if (!FError)
            WritePiece();
        if (FError)
            std::rethrow_exception(FError);
    }

private:
    static constexpr size_t kPieceSize = 64 * 1024;

    void WritePiece()
    {
        FFile.Write(FPiece);
        FPiece.clear();
    }

    rtl::TFileReplacement& FFile;
    std::string FPiece;
    std::exception_ptr FError;
};

}  // namespace

void kelXMLSerialization::Destroyer::operator()(rtl::TObject* Obj) const
{
    rtl::Destroy(Obj);
}

// ---------------------------------------------------------------- TkelXMLDOMNodeItem

TkelXMLDOMNodeItem::TkelXMLDOMNodeItem(pugi::xml_node_struct* Node) : FNode(nullptr), FNext(nullptr)
{
    Reset(Node);
}

void TkelXMLDOMNodeItem::Reset(pugi::xml_node_struct* Node)
{
    FNode = Node;
    FNext = Node ? FirstChildElement(NodeOf(Node)).internal_object() : nullptr;
    FChildCount = -1;
    FNamed.clear();
    FNamedCollected = false;
}

pugi::xml_node_struct* TkelXMLDOMNodeItem::ChildNamed(std::string_view Name, bool ElementNameWhenUnnamed)
{
    if (!FNamedCollected || FNamedByElement != ElementNameWhenUnnamed) {
        FNamed.clear();
        FNamedNext = FNode ? FirstChildElement(NodeOf(FNode)).internal_object() : nullptr;
        FNamedCollected = true;
        FNamedByElement = ElementNameWhenUnnamed;
    }
    // The names are compared in line: those of one object mostly differ in
    // their first letters.
    for (const auto& [name, node] : FNamed)
        if (IsName(name, Name))
            return node;
    // The children not looked at yet, in document order: each is collected on
    // the way, so that a look-up of a later property starts where this ends.
    while (pugi::xml_node_struct* node = FNamedNext) {
        const pugi::xml_node child = NodeOf(node);
        FNamedNext = NextSiblingElement(child).internal_object();
        const char* name = AttributeText(child, kName);
        if (!*name && ElementNameWhenUnnamed)
            name = child.name();
        FNamed.emplace_back(name, node);
        if (IsName(name, Name))
            return node;
    }
    return nullptr;
}

int32_t TkelXMLDOMNodeItem::ChildCount() const
{
    if (FChildCount < 0) {
        FChildCount = 0;
        if (FNode)
            for (pugi::xml_node child = FirstChildElement(NodeOf(FNode)); child; child = NextSiblingElement(child))
                ++FChildCount;
    }
    return FChildCount;
}

bool TkelXMLDOMNodeItem::IsEqual(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TkelXMLDOMNodeItem*>(Obj);
    return other && std::strcmp(NodeOf(FNode).name(), NodeOf(other->FNode).name()) == 0;
}

pugi::xml_node_struct* TkelXMLDOMNodeItem::NextChild()
{
    pugi::xml_node_struct* child = FNext;
    if (child)
        FNext = NextSiblingElement(NodeOf(child)).internal_object();
    return child;
}

// ---------------------------------------------------------------- TkelXMLWriter

TkelXMLWriter::TkelXMLWriter(std::string FileName, const std::string& DocumentName, TkelLog* Log,
                             bool ObjectReferencing)
    : TkelUniformSerializationWriter(Log, false), FFileName(std::move(FileName)),
      FDocument(std::make_unique<pugi::xml_document>())
{
    CheckText(DocumentName);
    pugi::xml_node root = FDocument->append_child(kRoot);
    root.append_attribute(kName).set_value(DocumentName.c_str());
    FNodeStack.push_back(root.internal_object());
    FDepth = 1;
    LogMsg(1100, "Create", {OnOff(ObjectReferencing)});
    // The header is always written without ids.
    FHeader.reset(rtl::New<TkelSerializationHeader>(1, 0, 0, 0, ObjectReferencing));
}

void TkelXMLWriter::AfterConstruction()
{
    TkelUniformSerializationWriter::AfterConstruction();
    WriteObject("Header", FHeader.get());
    SetObjectReferencing(FHeader->GetObjectReferencingOn());
}

TkelXMLWriter::~TkelXMLWriter() = default;

pugi::xml_node_struct* TkelXMLWriter::TopNode() const
{
    if (FNodeStack.empty())
        throw rtl::EOverflow("Stack is empty");  // a list ended that was never begun
    return FNodeStack.back();
}

pugi::xml_node_struct* TkelXMLWriter::PushNode(const std::string& Name)
{
    pugi::xml_node parent = NodeOf(TopNode());
    SetIndentation(parent.append_child(pugi::node_pcdata), FDepth);
    pugi::xml_node node = parent.append_child(Name.c_str());
    FNodeStack.push_back(node.internal_object());
    ++FDepth;
    return node.internal_object();
}

void TkelXMLWriter::PopNode(bool Closing)
{
    if (FNodeStack.empty())
        throw rtl::EOverflow("Stack is empty");
    pugi::xml_node node = NodeOf(FNodeStack.back());
    FNodeStack.pop_back();
    --FDepth;
    if (Closing && node.first_child())
        SetIndentation(node.append_child(pugi::node_pcdata), FDepth);
}

void TkelXMLWriter::SetNodeText(pugi::xml_node_struct* Node, const std::string& Value)
{
    CheckText(Value);
    if (!Value.empty())
        NodeOf(Node).append_child(pugi::node_pcdata).set_value(Value.c_str());
}

void TkelXMLWriter::AddAttributeToNode(pugi::xml_node_struct* Node, const std::string& Name, const std::string& Value)
{
    CheckText(Value);
    NodeOf(Node).append_attribute(Name.c_str()).set_value(Value.c_str());
}

void TkelXMLWriter::PushObjectNode(ObjectNodeKind Kind, const std::string& Name, rtl::TObject* Obj, int32_t Id)
{
    pugi::xml_node_struct* node = PushNode(Kind == ObjectNodeKind::Reference ? kReference : kObject);
    if (!Name.empty())
        AddAttributeToNode(node, kName, Name);
    switch (Kind) {
    case ObjectNodeKind::Nil: AddAttributeToNode(node, kValue, kNil); return;
    case ObjectNodeKind::Reference: AddAttributeToNode(node, kId, std::to_string(Id)); return;
    case ObjectNodeKind::Full:
        AddAttributeToNode(node, kType, Obj->ClassName());
        if (Id >= 0)
            AddAttributeToNode(node, kId, std::to_string(Id));
        return;
    }
}

void TkelXMLWriter::WriteObjectNode(const std::string& AttributeName, const std::string& BodyName, rtl::TObject* Obj)
{
    LogMsg(1205, "WriteObject", {AttributeName});
    if (!Obj) {
        LogMsg(1206, "WriteObject", {AttributeName});
        PushObjectNode(ObjectNodeKind::Nil, AttributeName, nullptr, -1);
    } else if (TkelObjectReference* ref = ObjectReferencing() ? ReferenceTable()->GetByObject(Obj) : nullptr) {
        LogMsg(1207, "WriteObject", {AttributeName});
        PushObjectNode(ObjectNodeKind::Reference, AttributeName, Obj, ref->SerializationId());
    } else {
        const int32_t id = ObjectReferencing() ? ReferenceTable()->AddObjectReference(Obj, -1)->SerializationId() : -1;
        PushObjectNode(ObjectNodeKind::Full, AttributeName, Obj, id);
        WriteObjectBody(BodyName, Obj);
    }
    PopNode(true);
    LogMsg(1208, "WriteObject", {AttributeName});
}

void TkelXMLWriter::WriteObject(const std::string& Name, rtl::TObject* Obj)
{
    WriteObjectNode(Name, Name, Obj);
}

void TkelXMLWriter::WriteObjectProperty(const std::string& Name, rtl::TObject* Obj)
{
    LogMsg(1219, "WriteObjectProperty", {Name, kelTypeName::Object});
    WriteObject(Name, Obj);
    LogMsg(1220, "WriteObjectProperty", {Name, kelTypeName::Object});
}

void TkelXMLWriter::WriteObjectElement(rtl::TObject* Obj)
{
    LogMsg(1221, "WriteObjectElement", {kelTypeName::Object});
    const std::string elementName = CounterStack()->TopCounterValue();
    CounterStack()->IncTopCounter();
    LogMsg(1222, "WriteObjectElement", {elementName});
    // The element itself has no name; a container's list is named after it.
    WriteObjectNode(std::string(), elementName, Obj);
    LogMsg(1223, "WriteObjectElement", {kelTypeName::Object});
}

void TkelXMLWriter::AddPropertyNode(const std::string& Name, const std::string& Value, const std::string& TypeName)
{
    pugi::xml_node_struct* node = PushNode(kProperty);
    AddAttributeToNode(node, kName, Name);
    AddAttributeToNode(node, kType, TypeName);
    AddAttributeToNode(node, kValue, Value);
    PopNode(false);
}

void TkelXMLWriter::AddElementNode(const std::string& Value, const std::string& TypeName)
{
    pugi::xml_node_struct* node = PushNode(kElement);
    AddAttributeToNode(node, kType, TypeName);
    AddAttributeToNode(node, kValue, Value);
    PopNode(false);
}

void TkelXMLWriter::WriteProperty(const std::string& Name, const std::string& Value, const std::string& TypeName)
{
    LogMsg(1219, "WriteProperty", {Name, TypeName});
    AddPropertyNode(Name, Value, TypeName);
    LogMsg(1220, "WriteProperty", {Name, TypeName});
}

void TkelXMLWriter::WriteElement(const std::string& Value, const std::string& TypeName)
{
    LogMsg(1221, "WriteElement", {TypeName});
    const std::string elementName = CounterStack()->TopCounterValue();
    LogMsg(1222, "WriteElement", {elementName});
    CounterStack()->IncTopCounter();
    AddElementNode(Value, TypeName);
    LogMsg(1223, "WriteElement", {TypeName});
}

void TkelXMLWriter::WriteStringProperty(const std::string& Name, const std::string& Value)
{
    WriteProperty(Name, Value, kelTypeName::String);
}

void TkelXMLWriter::WriteWideStringProperty(const std::string& Name, const std::u16string& Value)
{
    WriteProperty(Name, rtl::Utf16ToUtf8(Value), kelTypeName::WideString);
}

void TkelXMLWriter::WriteCharProperty(const std::string& Name, char Value)
{
    WriteProperty(Name, CharText(Value), kelTypeName::Char);
}

void TkelXMLWriter::WriteBooleanProperty(const std::string& Name, bool Value)
{
    WriteProperty(Name, BooleanText(Value), kelTypeName::Boolean);
}

void TkelXMLWriter::WriteEnumProperty(const std::string& Name, int32_t Value)
{
    WriteProperty(Name, rtl::IntToStr(Value), kelTypeName::Enum);
}

void TkelXMLWriter::WriteIntegerProperty(const std::string& Name, int32_t Value)
{
    WriteProperty(Name, rtl::IntToStr(Value), kelTypeName::Integer);
}

void TkelXMLWriter::WriteInt64Property(const std::string& Name, int64_t Value)
{
    WriteProperty(Name, rtl::IntToStr(Value), kelTypeName::Int64);
}

void TkelXMLWriter::WriteRealProperty(const std::string& Name, double Value)
{
    WriteProperty(Name, RealText(Value), kelTypeName::Real);
}

void TkelXMLWriter::WriteStringElement(const std::string& Value)
{
    WriteElement(Value, kelTypeName::String);
}

void TkelXMLWriter::WriteWideStringElement(const std::u16string& Value)
{
    WriteElement(rtl::Utf16ToUtf8(Value), kelTypeName::WideString);
}

void TkelXMLWriter::WriteCharElement(char Value)
{
    WriteElement(CharText(Value), kelTypeName::Char);
}

void TkelXMLWriter::WriteBooleanElement(bool Value)
{
    WriteElement(BooleanText(Value), kelTypeName::Boolean);
}

void TkelXMLWriter::WriteEnumElement(int32_t Value)
{
    WriteElement(rtl::IntToStr(Value), kelTypeName::Enum);
}

void TkelXMLWriter::WriteIntegerElement(int32_t Value)
{
    WriteElement(rtl::IntToStr(Value), kelTypeName::Integer);
}

void TkelXMLWriter::WriteInt64Element(int64_t Value)
{
    WriteElement(rtl::IntToStr(Value), kelTypeName::Int64);
}

void TkelXMLWriter::WriteRealElement(double Value)
{
    WriteElement(RealText(Value), kelTypeName::Real);
}

void TkelXMLWriter::BeginWriteList(const std::string& Name)
{
    LogMsg(1241, "BeginWriteList", {Name});
    CounterStack()->NewCounter();
    pugi::xml_node_struct* node = PushNode(kList);
    if (!Name.empty())
        AddAttributeToNode(node, kName, Name);
    LogMsg(1242, "BeginWriteList", {Name});
}

void TkelXMLWriter::EndWriteList()
{
    LogMsg(1243, "EndWriteList");
    PopNode(true);
    CounterStack()->DeleteCounter();
    LogMsg(1244, "EndWriteList");
}

void TkelXMLWriter::SaveDocument(pugi::xml_writer& Out) const
{
    // root closes on a line of its own, at column 0.
    pugi::xml_node root = FDocument->document_element();
    pugi::xml_node closing = root.append_child(pugi::node_pcdata);
    closing.set_value("\r\n");
    FDocument->save(Out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    root.remove_child(closing);
}

std::string TkelXMLWriter::DocumentText() const
{
    StringWriter out;
    SaveDocument(out);
    return std::move(out.Text);
}

void TkelXMLWriter::Flush()
{
    // The document goes to the file as it is saved, without a copy of the
    // whole text in memory; the file is replaced only once all of it is written.
    rtl::TFileReplacement file(FFileName);
    FileWriter out(file);
    SaveDocument(out);
    out.Finish();
    file.Commit();
}

// ---------------------------------------------------------------- TkelXMLReader

TkelXMLReader::TkelXMLReader(std::string FileName, std::string DocumentName, TkelLog* Log)
    : TkelUniformSerializationReader(Log), FRequestedFile(std::move(FileName)), FDocumentName(std::move(DocumentName)),
      FDocument(std::make_unique<pugi::xml_document>())
{
}

void TkelXMLReader::AfterConstruction()
{
    TkelUniformSerializationReader::AfterConstruction();
    if (LoadFile(FRequestedFile, FDocumentName))
        ReadHeader();
}

TkelXMLReader::~TkelXMLReader()
{
    for (TkelXMLDOMNodeItem* item : FNodeStack)
        item->Free();
}

bool TkelXMLReader::LoadFile(const std::string& FileName, const std::string& DocumentName)
{
    FNodeDepth = 0;
    FLoaded = false;
    FElementCount = 0;

    // The document is parsed in place: the text lives as long as the document.
    FDocument->reset();
    // Before it is parsed, the text tells how many start tags open an
    // element named root.
    RootTagCounter rootTags;
    if (!ReadWholeFile(FileName, FText, FTextSize, &rootTags)) {
        LogMsg(4300, "LoadFile", {FileName, "IXMLDomDocument was unable to load " + FileName + "."});
        return false;
    }
    const pugi::xml_parse_result result = FDocument->load_buffer_inplace(FText.get(), FTextSize, kParseOptions);
    if (!result) {
        // Parsing in place changed the text: the line shown is read again.
        std::unique_ptr<char[]> again;
        size_t size = 0;
        const std::string original = ReadWholeFile(FileName, again, size) ? std::string(again.get(), size) : std::string();
        const std::string reason = "Reason: " + std::string(result.description()) + " ," + "URL: " + FileName + " ," +
                                   "SrcText: " + SourceLine(original, result.offset);
        LogMsg(4300, "LoadFile", {FileName, reason});
        FDocument->reset();
        return false;
    }
    // A bound of the elements: each takes at least four bytes, as "<a/>" does.
    FElementCount = static_cast<int64_t>(FTextSize / 4);

    // Every element named root, anywhere: one start tag of that name in the
    // text is the document element alone; otherwise the elements are walked.
    pugi::xml_node found;
    int64_t roots = 0;
    if (rootTags.Roots() == 1) {
        found = FirstChildElement(*FDocument);
        roots = found && std::strcmp(found.name(), kRoot) == 0 ? 1 : 0;
    } else {
        for (pugi::xml_node node = FirstChildElement(*FDocument); node;) {
            if (std::strcmp(node.name(), kRoot) == 0 && ++roots == 1)
                found = node;
            if (pugi::xml_node child = FirstChildElement(node)) {
                node = child;
                continue;
            }
            while (node && !NextSiblingElement(node))
                node = node.parent().type() == pugi::node_element ? node.parent() : pugi::xml_node();
            if (node)
                node = NextSiblingElement(node);
        }
    }
    if (roots != 1 || GetAttributeValue(found.internal_object(), kName) != DocumentName) {
        LogMsg(4310, "LoadFile", {FileName});
        FDocument->reset();
        return false;
    }
    PushNode(found.internal_object());
    FFileName = FileName;
    FLoaded = true;
    return true;
}

void TkelXMLReader::ReadHeader()
{
    FHeader.reset(ReadHeaderObject());
}

void TkelXMLReader::PushNode(pugi::xml_node_struct* Node)
{
    if (FNodeDepth < FNodeStack.size()) {
        FNodeStack[FNodeDepth]->Reset(Node);
    } else {
        FNodeStack.reserve(FNodeStack.size() + 1);
        FNodeStack.push_back(rtl::New<TkelXMLDOMNodeItem>(Node));
    }
    ++FNodeDepth;
}

void TkelXMLReader::PopNode()
{
    if (FNodeDepth == 0)
        throw rtl::EOverflow("Stack is empty");
    --FNodeDepth;
}

TkelXMLDOMNodeItem* TkelXMLReader::TopItem() const
{
    return FNodeDepth == 0 ? nullptr : FNodeStack[FNodeDepth - 1];
}

int64_t TkelXMLReader::MaxListSize()
{
    return FElementCount;
}

std::string TkelXMLReader::GetAttributeValue(pugi::xml_node_struct* Node, const std::string& Name)
{
    return AttributeText(NodeOf(Node), Name.c_str());
}

pugi::xml_node_struct* TkelXMLReader::GetNodeByName(const std::string& Name)
{
    TkelXMLDOMNodeItem* top = TopItem();
    return top ? top->ChildNamed(Name, false) : nullptr;
}

TkelXMLReader::ObjectEntry TkelXMLReader::ObjectEntryOf(pugi::xml_node_struct* Node)
{
    // The first attribute of each name counts, as in a search.
    const char* value = nullptr;
    const char* type = nullptr;
    const char* id = nullptr;
    WalkAttributes(NodeOf(Node), [&](const char* Name, pugi::xml_attribute Attribute) {
        if (!value && IsName(Name, kValueName))
            value = Attribute.value();
        else if (!type && IsName(Name, kTypeName))
            type = Attribute.value();
        else if (!id && IsName(Name, kIdName))
            id = Attribute.value();
        return value && type && id;
    });
    ObjectEntry entry{ObjectNodeKind::Full, type ? type : "", id ? id : ""};
    if (value && IsName(value, kNilName))
        entry.Kind = ObjectNodeKind::Nil;
    else if (IsName(NodeOf(Node).name(), kReferenceName))
        entry.Kind = ObjectNodeKind::Reference;
    return entry;
}

TkelXMLReader::TypedValue TkelXMLReader::TypedValueOf(pugi::xml_node_struct* Node)
{
    const char* type = nullptr;
    const char* value = nullptr;
    WalkAttributes(NodeOf(Node), [&](const char* Name, pugi::xml_attribute Attribute) {
        if (!type && IsName(Name, kTypeName))
            type = Attribute.value();
        else if (!value && IsName(Name, kValueName))
            value = Attribute.value();
        return type && value;
    });
    return {type ? type : "", value ? value : ""};
}

rtl::TObject* TkelXMLReader::ReadObjectByNode(const std::string& Name, pugi::xml_node_struct* Node)
{
    const std::string_view operation = "ReadObjectByNode";
    const ObjectEntry entry = ObjectEntryOf(Node);
    switch (entry.Kind) {
    case ObjectNodeKind::Nil: LogMsg(3106, operation, {Name}); return nullptr;
    case ObjectNodeKind::Reference: {
        if (!ObjectReferencing()) {
            ReportDamage(operation, NodeOf(Node).name(), "object (a reference without object referencing)");
            return nullptr;
        }
        LogMsg(3107, operation, {Name});
        int32_t id = 0;
        if (!rtl::TryStrToInt(entry.IdText, id)) {
            ReportDamage(operation, entry.IdText, "serialization id");
            return nullptr;
        }
        return ResolveReference(operation, id);
    }
    case ObjectNodeKind::Full: break;
    }
    if (!CanNestObject(operation))
        return nullptr;
    PushNode(Node);
    struct PopGuard {
        TkelXMLReader* self;
        ~PopGuard() { self->PopNode(); }
    } popGuard{this};
    rtl::TObject* obj = CreateEntryObject(entry.ClassName);  // 3522 and nil when not registered
    if (!obj)
        return nullptr;
    int32_t id = -1;
    if (ObjectReferencing()) {
        if (!rtl::TryStrToInt(entry.IdText, id) || id < 0) {
            ReportDamage(operation, entry.IdText, "serialization id");
            id = -1;
        }
    }
    ReadCreatedObject(Name, obj, id);
    return obj;
}

rtl::TObject* TkelXMLReader::ReadObject(const std::string& Name)
{
    LogMsg(3105, "ReadObject", {Name});
    rtl::TObject* obj = nullptr;
    if (pugi::xml_node_struct* node = GetNodeByName(Name))
        obj = ReadObjectByNode(Name, node);
    else
        LogMsg(3523, "ReadObject", {Name});
    LogMsg(3108, "ReadObject", {Name});
    EndTopLevelRead();
    return obj;
}

rtl::TObject* TkelXMLReader::ReadObjectProperty(const std::string& Name)
{
    LogMsg(3119, "ReadObjectProperty", {Name, kelTypeName::Object});
    rtl::TObject* obj = nullptr;
    if (pugi::xml_node_struct* node = GetNodeByName(Name))
        obj = ReadObjectByNode(Name, node);
    else
        LogMsg(3524, "ReadObjectProperty", {Name});
    LogMsg(3120, "ReadObjectProperty", {Name, kelTypeName::Object});
    return obj;
}

rtl::TObject* TkelXMLReader::ReadObjectElement()
{
    LogMsg(3121, "ReadObjectElement", {kelTypeName::Object});
    const std::string elementName = CounterStack()->TopCounterValue();
    CounterStack()->IncTopCounter();
    LogMsg(3122, "ReadObjectElement", {elementName});
    rtl::TObject* obj = nullptr;
    TkelXMLDOMNodeItem* top = TopItem();
    if (pugi::xml_node_struct* child = top ? top->NextChild() : nullptr)
        obj = ReadObjectByNode(elementName, child);
    else
        LogMsg(3531, "ReadObjectElement", {elementName});
    LogMsg(3123, "ReadObjectElement", {kelTypeName::Object});
    return obj;
}

std::optional<std::string_view> TkelXMLReader::ReadProperty(const std::string& Name, std::string_view TypeName)
{
    LogMsg(3119, "ReadProperty", {Name, TypeName});
    std::optional<std::string_view> value;
    if (pugi::xml_node_struct* node = GetNodeByName(Name)) {
        const TypedValue found = TypedValueOf(node);
        if (found.Type == TypeName)
            value = found.Text;
        else
            LogMsg(3528, "ReadProperty", {found.Type, Name, TypeName});
    } else {
        LogMsg(3524, "ReadProperty", {Name});
    }
    LogMsg(3120, "ReadProperty", {Name, TypeName});
    return value;
}

std::optional<std::string_view> TkelXMLReader::ReadElement(std::string_view TypeName)
{
    LogMsg(3121, "ReadElement", {TypeName});
    const std::string elementName = CounterStack()->TopCounterValue();
    CounterStack()->IncTopCounter();
    LogMsg(3122, "ReadElement", {elementName});
    std::optional<std::string_view> value;
    TkelXMLDOMNodeItem* top = TopItem();
    if (pugi::xml_node_struct* child = top ? top->NextChild() : nullptr) {
        const TypedValue found = TypedValueOf(child);
        if (found.Type == TypeName)
            value = found.Text;
        else
            LogMsg(3533, "ReadElement", {found.Type, elementName, TypeName});
    } else {
        LogMsg(3531, "ReadElement", {elementName});
    }
    LogMsg(3123, "ReadElement", {elementName, TypeName});
    return value;
}

template <>
std::string TkelXMLReader::ConvertValue<std::string>(std::string_view Text, std::string_view)
{
    return std::string(Text);
}

template <>
std::u16string TkelXMLReader::ConvertValue<std::u16string>(std::string_view Text, std::string_view)
{
    return rtl::Utf8ToUtf16(Text);
}

template <>
char TkelXMLReader::ConvertValue<char>(std::string_view Text, std::string_view Operation)
{
    // The empty text is #0, which XML cannot carry as a character.
    if (Text.size() <= 1)
        return Text.empty() ? '\0' : Text[0];
    ReportDamage(Operation, Text, kelTypeName::Char);
    return '\0';
}

template <>
bool TkelXMLReader::ConvertValue<bool>(std::string_view Text, std::string_view Operation)
{
    if (Text == "True")
        return true;
    if (Text != "False")
        ReportDamage(Operation, Text, kelTypeName::Boolean);
    return false;
}

template <>
int32_t TkelXMLReader::ConvertValue<int32_t>(std::string_view Text, std::string_view Operation)
{
    int32_t value = 0;
    if (rtl::TryStrToInt(Text, value))
        return value;
    ReportDamage(Operation, Text, kelTypeName::Integer);  // enumerations too
    return 0;
}

template <>
int64_t TkelXMLReader::ConvertValue<int64_t>(std::string_view Text, std::string_view Operation)
{
    int64_t value = 0;
    if (rtl::TryStrToInt64(Text, value))
        return value;
    ReportDamage(Operation, Text, kelTypeName::Int64);
    return 0;
}

template <>
double TkelXMLReader::ConvertValue<double>(std::string_view Text, std::string_view Operation)
{
    double value = 0;
    for (const rtl::TFormatSettings* numbers : {&XmlNumbers(), &XmlCommaNumbers()})
        if (rtl::TryStrToFloat(Text, value, *numbers) || LegacyLargestReal(Text, value, *numbers))
            return value;
    ReportDamage(Operation, Text, kelTypeName::Real);
    return 0;
}

template <class Value>
Value TkelXMLReader::PropertyValue(const std::string& Name, const char* TypeName, std::string_view Operation)
{
    const std::optional<std::string_view> text = ReadProperty(Name, TypeName);
    return text ? ConvertValue<Value>(*text, Operation) : Value{};
}

template <class Value>
Value TkelXMLReader::ElementValue(const char* TypeName, std::string_view Operation)
{
    const std::optional<std::string_view> text = ReadElement(TypeName);
    return text ? ConvertValue<Value>(*text, Operation) : Value{};
}

std::string TkelXMLReader::ReadStringProperty(const std::string& Name)
{
    return PropertyValue<std::string>(Name, kelTypeName::String, "ReadStringProperty");
}

std::u16string TkelXMLReader::ReadWideStringProperty(const std::string& Name)
{
    return PropertyValue<std::u16string>(Name, kelTypeName::WideString, "ReadWideStringProperty");
}

char TkelXMLReader::ReadCharProperty(const std::string& Name)
{
    return PropertyValue<char>(Name, kelTypeName::Char, "ReadCharProperty");
}

bool TkelXMLReader::ReadBooleanProperty(const std::string& Name)
{
    return PropertyValue<bool>(Name, kelTypeName::Boolean, "ReadBooleanProperty");
}

int32_t TkelXMLReader::ReadEnumProperty(const std::string& Name)
{
    return PropertyValue<int32_t>(Name, kelTypeName::Enum, "ReadEnumProperty");
}

int32_t TkelXMLReader::ReadIntegerProperty(const std::string& Name)
{
    return PropertyValue<int32_t>(Name, kelTypeName::Integer, "ReadIntegerProperty");
}

int64_t TkelXMLReader::ReadInt64Property(const std::string& Name)
{
    return PropertyValue<int64_t>(Name, kelTypeName::Int64, "ReadInt64Property");
}

double TkelXMLReader::ReadRealProperty(const std::string& Name)
{
    return PropertyValue<double>(Name, kelTypeName::Real, "ReadRealProperty");
}

std::string TkelXMLReader::ReadStringElement()
{
    return ElementValue<std::string>(kelTypeName::String, "ReadStringElement");
}

std::u16string TkelXMLReader::ReadWideStringElement()
{
    return ElementValue<std::u16string>(kelTypeName::WideString, "ReadWideStringElement");
}

char TkelXMLReader::ReadCharElement()
{
    return ElementValue<char>(kelTypeName::Char, "ReadCharElement");
}

bool TkelXMLReader::ReadBooleanElement()
{
    return ElementValue<bool>(kelTypeName::Boolean, "ReadBooleanElement");
}

int32_t TkelXMLReader::ReadEnumElement()
{
    return ElementValue<int32_t>(kelTypeName::Enum, "ReadEnumElement");
}

int32_t TkelXMLReader::ReadIntegerElement()
{
    return ElementValue<int32_t>(kelTypeName::Integer, "ReadIntegerElement");
}

int64_t TkelXMLReader::ReadInt64Element()
{
    return ElementValue<int64_t>(kelTypeName::Int64, "ReadInt64Element");
}

double TkelXMLReader::ReadRealElement()
{
    return ElementValue<double>(kelTypeName::Real, "ReadRealElement");
}

void TkelXMLReader::BeginReadList(const std::string& Name)
{
    CounterStack()->NewCounter();
    pugi::xml_node_struct* node = nullptr;
    if (!Name.empty()) {
        node = GetNodeByName(Name);
        if (!node)
            LogMsg(3524, "BeginReadList", {Name});
    } else if (TkelXMLDOMNodeItem* top = TopItem()) {
        node = top->NextChild();
        if (!node)
            LogMsg(3531, "BeginReadList", {kList});
    }
    if (node && std::strcmp(NodeOf(node).name(), kList) != 0) {
        ReportDamage("BeginReadList", NodeOf(node).name(), kList);
        node = nullptr;
    }
    // A list that is missing reads as an empty one.
    PushNode(node);
}

bool TkelXMLReader::EndReadList()
{
    TkelXMLDOMNodeItem* top = TopItem();
    if (top && CounterStack()->TopCounter() < top->ChildCount())
        return false;
    PopNode();
    CounterStack()->DeleteCounter();
    return true;
}
