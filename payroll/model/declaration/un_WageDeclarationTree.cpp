#include "un_WageDeclarationTree.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TextCodec.h"

#include <pugixml.hpp>

#include <sstream>
#include <utility>

RTL_IMPLEMENT_CLASS(TWageDeclarationTreeItem, TkelTreeItem)
RTL_IMPLEMENT_CLASS(TWageDeclarationNodeItem, TWageDeclarationTreeItem)
RTL_IMPLEMENT_CLASS(TWageDeclarationValueItem, TWageDeclarationTreeItem)
RTL_IMPLEMENT_CLASS(TWageDeclarationTreeSet, TWageDeclarationTreeItem)

namespace {

constexpr const char* kXmlns = "xmlns";

// The code points of Text, which is valid UTF-8.
std::u32string CodePoints(const std::string& Text)
{
    std::u32string points;
    for (size_t i = 0; i < Text.size();) {
        const auto byte = static_cast<unsigned char>(Text[i]);
        const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? byte : byte & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < Text.size(); ++k)
            point = point << 6 | (static_cast<unsigned char>(Text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

bool IsNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// An unprefixed XML 1.0 element name (UTF-8): a name start character, then
// name characters; no ":", which would make a prefix. Tree item names never
// hold a ".".
bool IsElementName(const std::string& Name)
{
    const std::u32string points = CodePoints(Name);
    if (points.empty() || !IsNameStart(points[0]))
        return false;
    for (const char32_t c : points)
        if (!IsNameChar(c))
            return false;
    return true;
}

// Whether XML 1.0 can carry c in a text: not the C0 controls other than tab,
// LF and CR, nor U+FFFE and U+FFFF (surrogates never reach here: the text is
// valid UTF-8).
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// The default namespace in force at Node: the nearest xmlns declaration.
std::string DefaultNamespaceAt(const pugi::xml_node& Node)
{
    for (pugi::xml_node node = Node; node; node = node.parent())
        if (pugi::xml_attribute declared = node.attribute(kXmlns))
            return declared.value();
    return {};
}

}  // namespace

// ---------------------------------------------------------------- TWageDeclarationTreeItem

TWageDeclarationTreeItem::TWageDeclarationTreeItem(const std::string& ElementName, int32_t Index)
    : TkelTreeItem(rtl::Format("%.6d%s", {Index, ElementName})), FElementName(ElementName), FIndex(Index)
{
}

TWageDeclarationTreeSet* TWageDeclarationTreeItem::GetTreeSet() const
{
    const TkelTreeItem* root = this;
    while (root->GetParent())
        root = root->GetParent();
    return rtl::As<TWageDeclarationTreeSet>(const_cast<TkelTreeItem*>(root));
}

void TWageDeclarationTreeItem::AddChildItem(TWageDeclarationTreeItem* Child)
{
    if (AddItem(Child))
        return;
    const std::string name = Child->GetName();
    Child->Free();
    throw EDuplicateTreeItem(rtl::Format("Duplicate tree item %s", {name}));
}

pugi::xml_node TWageDeclarationTreeItem::CreateElement(pugi::xml_node& ParentNode)
{
    // Names are 8-bit like every text: one that is not UTF-8 is taken as
    // Windows-1252.
    const std::string name = rtl::BytesToUtf8(FElementName);
    if (!IsElementName(name))
        throw rtl::EWriteError(rtl::Format("\"%s\" is not a valid XML element name.", {FElementName}));
    const std::string uri = rtl::BytesToUtf8(GetTreeSet()->GetNamespaceURI());
    for (const char32_t c : CodePoints(uri))
        if (!IsXmlChar(c))
            throw rtl::EWriteError(rtl::Format("The namespace of \"%s\" holds the character U+%s, which XML cannot carry.",
                                               {FElementName, rtl::IntToHex(c, 4)}));
    const bool declare = DefaultNamespaceAt(ParentNode) != uri;
    pugi::xml_node node = ParentNode.append_child(name.c_str());
    // Declared where the namespace begins; the descendants are in it too.
    if (declare)
        node.append_attribute(kXmlns).set_value(uri.c_str());
    return node;
}

void TWageDeclarationTreeItem::WriteToXML(pugi::xml_document& Document, pugi::xml_node& ParentNode)
{
    pugi::xml_node node = CreateElement(ParentNode);
    for (int32_t i = 0; i < GetNumChildren(); ++i)
        rtl::As<TWageDeclarationTreeItem>(GetChild(i))->WriteToXML(Document, node);
}

// ---------------------------------------------------------------- TWageDeclarationValueItem

TWageDeclarationValueItem::TWageDeclarationValueItem(const std::string& ElementName, int32_t Index, std::string Value)
    : TWageDeclarationTreeItem(ElementName, Index), FValue(std::move(Value))
{
}

void TWageDeclarationValueItem::WriteToXML(pugi::xml_document& /*Document*/, pugi::xml_node& ParentNode)
{
    // Texts are 8-bit: text that is not UTF-8 is taken as Windows-1252.
    const std::string text = rtl::BytesToUtf8(FValue);
    for (const char32_t c : CodePoints(text))
        if (!IsXmlChar(c))
            throw rtl::EWriteError(rtl::Format("The value of \"%s\" holds the character U+%s, which XML cannot carry.",
                                               {GetElementName(), rtl::IntToHex(c, 4)}));
    CreateElement(ParentNode).text().set(text.c_str());
}

// ---------------------------------------------------------------- TWageDeclarationTreeSet

TWageDeclarationTreeSet::TWageDeclarationTreeSet(const std::string& ElementName, std::string NamespaceURI)
    : TWageDeclarationTreeItem(ElementName, 0), FNamespaceURI(std::move(NamespaceURI))
{
}

// ---------------------------------------------------------------- the text

std::string DeclarationXMLText(const pugi::xml_document& Document, const char* Indent)
{
    std::ostringstream out;
    Document.save(out, Indent ? Indent : "", Indent ? pugi::format_default : pugi::format_raw, pugi::encoding_utf8);
    // pugixml writes a carriage return of a text as it is; the writer's own
    // line breaks are line feeds, names hold none and attribute values have
    // theirs escaped, so every byte 13 left belongs to a text.
    std::string text;
    for (const char c : out.str())
        if (c == '\r')
            text += "&#13;";
        else
            text += c;
    return text;
}
