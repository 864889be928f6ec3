// The typed XML serialisation format: the XML format of kelXMLSerialization.h
// with element names that carry meaning and values as element text:
//
//   <TkelList name=".." id="..">             an object, named after its class
//   <TkelList name=".." reference="True" id=".."/>  an object written before
//   <nil name=".."/>                          nil
//   <Count type="Integer">5</Count>           a property, named after itself
//   <Integer>5</Integer>                      a list element, named after its type
//   <list name="..">                          a list
//
// Everything else (the root element, the header, indentation, lists, counters,
// value texts and their conversion) is the XML format's. Property, class and
// list element names become element names: a name that is not a valid XML name
// is refused with EWriteError, since the document could not be read again.
// Reading accepts a value element without a type attribute when its element
// name is the expected type (as list elements are written).
#pragma once

#include "kelXMLSerialization.h"

class TkelTypedXMLWriter : public TkelXMLWriter {
    RTL_DECLARE_CLASS(TkelTypedXMLWriter)
public:
    using TkelXMLWriter::TkelXMLWriter;

protected:
    void PushObjectNode(ObjectNodeKind Kind, const std::string& Name, rtl::TObject* Obj, int32_t Id) override;
    void AddPropertyNode(const std::string& Name, const std::string& Value, const std::string& TypeName) override;
    void AddElementNode(const std::string& Value, const std::string& TypeName) override;

private:
    // PushNode for a name that comes from the data: checked first.
    pugi::xml_node_struct* PushNamedNode(const std::string& ElementName);
};

class TkelTypedXMLReader : public TkelXMLReader {
    RTL_DECLARE_CLASS(TkelTypedXMLReader)
public:
    using TkelXMLReader::TkelXMLReader;

    // The first child of the element being read whose name attribute is Name,
    // or that has no name attribute and is itself named Name.
    pugi::xml_node_struct* GetNodeByName(const std::string& Name) override;

protected:
    // Marked by its element name (nil) or its reference attribute; the
    // class name is the element name.
    ObjectEntry ObjectEntryOf(pugi::xml_node_struct* Node) override;
    // The type attribute, or the element's name when it has none; the text is
    // the element's text content.
    TypedValue TypedValueOf(pugi::xml_node_struct* Node) override;
};
