#include "un_WageDeclarationTree.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TextCodec.h"

#include <pugixml.hpp>

#include <utility>

RTL_IMPLEMENT_CLASS(TWageDeclarationTreeItem, TkelTreeItem)
RTL_IMPLEMENT_CLASS(TWageDeclarationNodeItem, TWageDeclarationTreeItem)
RTL_IMPLEMENT_CLASS(TWageDeclarationValueItem, TWageDeclarationTreeItem)
RTL_IMPLEMENT_CLASS(TWageDeclarationTreeSet, TWageDeclarationTreeItem)

namespace {

constexpr const char* kXmlns = "xmlns";

// An unprefixed XML element name: ASCII letters, digits, "-", "_" and "."
// (bytes of UTF-8 sequences taken as letters), not starting with a digit,
// "-" or ".". Tree item names never hold a ".".
bool IsElementName(const std::string& Name)
{
    auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; };
    if (Name.empty() || !letter(static_cast<unsigned char>(Name[0])))
        return false;
    for (unsigned char c : Name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    return true;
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
    if (!IsElementName(FElementName))
        throw rtl::EWriteError(rtl::Format("\"%s\" is not a valid XML element name.", {FElementName}));
    const std::string& uri = GetTreeSet()->GetNamespaceURI();
    const bool declare = DefaultNamespaceAt(ParentNode) != uri;
    pugi::xml_node node = ParentNode.append_child(FElementName.c_str());
    // Declared where the namespace begins; the descendants are in it too.
    if (declare)
        node.append_attribute(kXmlns).set_value(rtl::BytesToUtf8(uri).c_str());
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
    if (text.find('\0') != std::string::npos)
        throw rtl::EWriteError(rtl::Format("The value of \"%s\" holds a NUL character, which XML cannot carry.",
                                           {GetElementName()}));
    CreateElement(ParentNode).text().set(text.c_str());
}

// ---------------------------------------------------------------- TWageDeclarationTreeSet

TWageDeclarationTreeSet::TWageDeclarationTreeSet(const std::string& ElementName, std::string NamespaceURI)
    : TWageDeclarationTreeItem(ElementName, 0), FNamespaceURI(std::move(NamespaceURI))
{
}
