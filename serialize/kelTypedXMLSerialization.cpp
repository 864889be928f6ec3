/*
 * Writes and reads the typed XML form by overriding only the node-building and node-inspecting
 * steps of the XML writer and reader. The writer checks every name taken from the data before a
 * node is pushed for it. The reader turns elements back into object entries and typed values in
 * the same shape the base reader consumes.
 */
#include "kelTypedXMLSerialization.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "SysUtils.h"

#include <pugixml.hpp>

#include <cstring>

// Registers both classes under their base classes, with no published properties of their own.
RTL_IMPLEMENT_CLASS(TkelTypedXMLWriter, TkelXMLWriter)
RTL_IMPLEMENT_CLASS(TkelTypedXMLReader, TkelXMLReader)

namespace {

// Element and attribute names of the typed form. The reader compares the reference attribute with
// "True" exactly, so "true" does not mark a reference.
constexpr const char* kNil = "nil";
constexpr const char* kName = "name";
constexpr const char* kType = "type";
constexpr const char* kId = "id";
constexpr const char* kReference = "reference";
constexpr const char* kTrue = "True";

bool IsNameStartChar(unsigned char C)
{
    // Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded.
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == ':' || C >= 0x80;
}

bool IsNameChar(unsigned char C)
{
    return IsNameStartChar(C) || (C >= '0' && C <= '9') || C == '-' || C == '.';
}

// An XML name (letters, digits and ".-_:" not starting with a digit, "-" or ".";
// bytes of UTF-8 sequences are taken as letters).
bool IsXMLName(const std::string& Name)
{
    // An empty name is refused, and so is one starting with a digit, "-" or ".". For example,
    // "1st" fails here, while "_1st" passes.
    if (Name.empty() || !IsNameStartChar(static_cast<unsigned char>(Name[0])))
        return false;
    for (unsigned char c : Name)
        if (!IsNameChar(c))
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- TkelTypedXMLWriter

pugi::xml_node_struct* TkelTypedXMLWriter::PushNamedNode(const std::string& ElementName)
{
    // The check comes before PushNode, so a refused name leaves the node stack and the document as
    // they were.
    if (!IsXMLName(ElementName))
        throw rtl::EWriteError(
            rtl::Format("\"%s\" is not a valid XML element name: it cannot be written in the typed XML format.",
                        {ElementName}));
    return PushNode(ElementName);
}

void TkelTypedXMLWriter::PushObjectNode(ObjectNodeKind Kind, const std::string& Name, rtl::TObject* Obj, int32_t Id)
{
    // A nil object becomes a "nil" element; any other object takes its class name as the element
    // name.
    pugi::xml_node_struct* node = PushNamedNode(Kind == ObjectNodeKind::Nil ? std::string(kNil) : Obj->ClassName());
    if (!Name.empty())
        AddAttributeToNode(node, kName, Name);
    switch (Kind) {
    case ObjectNodeKind::Nil: return;
    case ObjectNodeKind::Reference:
        AddAttributeToNode(node, kReference, kTrue);
        AddAttributeToNode(node, kId, std::to_string(Id));
        return;
    case ObjectNodeKind::Full:
        // A negative Id means no object referencing, so no id attribute is written.
        if (Id >= 0)
            AddAttributeToNode(node, kId, std::to_string(Id));
        return;
    }
}

void TkelTypedXMLWriter::AddPropertyNode(const std::string& Name, const std::string& Value,
                                         const std::string& TypeName)
{
    pugi::xml_node_struct* node = PushNamedNode(Name);
    AddAttributeToNode(node, kType, TypeName);
    SetNodeText(node, Value);
    // A leaf closes without a closing indentation, so the text stays on the element's own line.
    PopNode(false);
}

void TkelTypedXMLWriter::AddElementNode(const std::string& Value, const std::string& TypeName)
{
    pugi::xml_node_struct* node = PushNamedNode(TypeName);
    SetNodeText(node, Value);
    PopNode(false);
}

// ---------------------------------------------------------------- TkelTypedXMLReader

pugi::xml_node_struct* TkelTypedXMLReader::GetNodeByName(const std::string& Name)
{
    TkelXMLDOMNodeItem* top = TopItem();
    // Passing true lets an element without a name attribute match on its element name. List
    // elements, written that way, are found like this.
    return top ? top->ChildNamed(Name, true) : nullptr;
}

TkelTypedXMLReader::ObjectEntry TkelTypedXMLReader::ObjectEntryOf(pugi::xml_node_struct* Node)
{
    pugi::xml_node node(Node);
    ObjectEntry entry{ObjectNodeKind::Full, node.name(), node.attribute(kId).value()};
    // Nil is decided by the element name before the reference attribute is looked at. The id is ""
    // when the attribute is absent.
    if (std::strcmp(node.name(), kNil) == 0)
        entry.Kind = ObjectNodeKind::Nil;
    else if (std::strcmp(node.attribute(kReference).value(), kTrue) == 0)
        entry.Kind = ObjectNodeKind::Reference;
    return entry;
}

TkelTypedXMLReader::TypedValue TkelTypedXMLReader::TypedValueOf(pugi::xml_node_struct* Node)
{
    pugi::xml_node node(Node);
    const char* type = node.attribute(kType).value();
    // An empty or missing type attribute falls back to the element name, so <Integer>5</Integer>
    // gives type "Integer" and text "5".
    return {*type ? type : node.name(), node.text().get()};
}
