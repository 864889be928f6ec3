// The output tree of a wage declaration: a validated declaration copies its
// assigned elements into it (BuildTree), and the tree writes them as XML
// elements into a pugixml document, every element in the tree set's
// namespace.
#pragma once

#include "kelTreeSet.h"

#include <cstdint>
#include <string>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

class TWageDeclarationTreeSet;

// A tree item named "%.6d%s" of Index and ElementName, so that siblings keep
// the order in which they were added (up to 999999 of them).
class TWageDeclarationTreeItem : public TkelTreeItem {
    RTL_DECLARE_CLASS(TWageDeclarationTreeItem)
public:
    // EInvalidTreeItem for an element name with a ".".
    TWageDeclarationTreeItem(const std::string& ElementName, int32_t Index);

    const std::string& GetElementName() const { return FElementName; }
    int32_t GetIndex() const { return FIndex; }
    // The root of the tree this item belongs to (the item itself when it has
    // no parent); EInvalidCast when that is not a wage declaration tree set.
    TWageDeclarationTreeSet* GetTreeSet() const;

    // Adds Child under this item and answers it; a refused child (its name
    // taken) is freed and raises EDuplicateTreeItem.
    template <class T>
    T* AddChild(T* Child)
    {
        AddChildItem(Child);
        return Child;
    }

    // Appends the element of this item (with its children, in name order)
    // under ParentNode. EWriteError for an element name that is not an XML
    // name or a value that an XML document cannot carry.
    virtual void WriteToXML(pugi::xml_document& Document, pugi::xml_node& ParentNode);

protected:
    // The element of this item under ParentNode, in the tree set's namespace.
    pugi::xml_node CreateElement(pugi::xml_node& ParentNode);

private:
    void AddChildItem(TWageDeclarationTreeItem* Child);

    std::string FElementName;
    int32_t FIndex;
};

// A complex element.
class TWageDeclarationNodeItem : public TWageDeclarationTreeItem {
    RTL_DECLARE_CLASS(TWageDeclarationNodeItem)
public:
    using TWageDeclarationTreeItem::TWageDeclarationTreeItem;
};

// A simple element with its declaration text.
class TWageDeclarationValueItem : public TWageDeclarationTreeItem {
    RTL_DECLARE_CLASS(TWageDeclarationValueItem)
public:
    TWageDeclarationValueItem(const std::string& ElementName, int32_t Index, std::string Value = {});

    const std::string& GetValue() const { return FValue; }
    void SetValue(const std::string& Value) { FValue = Value; }
    void WriteToXML(pugi::xml_document& Document, pugi::xml_node& ParentNode) override;

private:
    std::string FValue;
};

// The root of one output tree (index 0); NamespaceURI is the namespace of
// every element written from it.
class TWageDeclarationTreeSet : public TWageDeclarationTreeItem {
    RTL_DECLARE_CLASS(TWageDeclarationTreeSet)
public:
    TWageDeclarationTreeSet(const std::string& ElementName, std::string NamespaceURI);

    const std::string& GetNamespaceURI() const { return FNamespaceURI; }

private:
    std::string FNamespaceURI;
};

// Document as UTF-8 XML text, indented by Indent (none: on one line). A
// carriage return in a text is written "&#13;": a parser turns a written one
// into a line feed, the reference it keeps.
std::string DeclarationXMLText(const pugi::xml_document& Document, const char* Indent = "  ");
