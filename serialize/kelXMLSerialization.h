// The XML serialisation format: the uniform writer and reader as an XML file,
// built and parsed with pugixml.
//
// Every item is an element whose name tells its kind; names, types and values
// are attributes:
//
//   <root name="document name">               the document element
//     <object name=".." type="class" id="..">  an object written in full (no name
//                                               for list elements, no id without
//                                               object referencing)
//     <reference name=".." id=".."/>           an object written before
//     <object name=".." value="nil"/>          nil
//     <property name=".." type=".." value=".."/>  a value of a native kind
//     <element type=".." value=".."/>          a list element of a native kind
//     <list name="..">                         a list (a container's list is named
//                                               after the container)
//
// The first child of root is the header object "Header" (written without ids);
// the top-level objects follow in the order written. Each element is on its own
// line: before each element a text node CR LF plus two blanks per level, and an
// element that has children closes on a line of its own. No XML declaration.
//
// Value texts: strings as they are (bytes; new text is UTF-8), wide strings as
// UTF-8, a Char as its one byte (#0 as the empty text), Booleans "True"/"False",
// integers in decimal, reals in FloatToStr's form with the process-wide decimal
// separator and as many significant digits as reading them back to the same
// double needs (15, as FloatToStr writes them, for most values; up to 17);
// reading parses them with the same rules.
//
// A container that is itself a list element names its list after its element
// ("elt_" and its position), as the binary format does, so that the reader finds
// it again. Text that XML cannot carry (a NUL character) is refused with
// EWriteError rather than cut short.
//
// The reader never resolves external entities or document type definitions
// (pugixml has no such feature). Problems go to the log as numbered messages and
// reading goes on with defaults; HasErrors tells whether there were any.
#pragma once

#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
class xml_writer;
struct xml_node_struct;
}  // namespace pugi

class TkelSerializationHeader;

// An entry of the writers' and readers' node stacks: an element with a reading
// position over its child elements.
class TkelXMLDOMNodeItem : public TkelItem {
    RTL_DECLARE_CLASS(TkelXMLDOMNodeItem)
public:
    // Node may be nil (a list that was not found): it has no children.
    explicit TkelXMLDOMNodeItem(pugi::xml_node_struct* Node);

    // Compares the two nodes' names.
    bool IsEqual(rtl::TObject* Obj) override;

    pugi::xml_node_struct* Node() const { return FNode; }
    // The child element after the last one taken (the first at creation), or nil.
    pugi::xml_node_struct* NextChild();
    // The number of child elements (counted when first asked: the document
    // does not change while it is read).
    int32_t ChildCount() const;
    // Makes the entry one for Node, as a new one would be (readers reuse
    // their entries).
    void Reset(pugi::xml_node_struct* Node);
    // The first child element, in document order, whose name attribute is
    // Name; with ElementNameWhenUnnamed, a child without a name attribute (or
    // with an empty one) is named by its element name. Nil when there is none.
    // The children's names are collected once, as far as look-ups go: reading
    // properties in document order looks at each child once.
    pugi::xml_node_struct* ChildNamed(std::string_view Name, bool ElementNameWhenUnnamed);

private:
    pugi::xml_node_struct* FNode;
    pugi::xml_node_struct* FNext;
    mutable int32_t FChildCount = -1;
    std::vector<std::pair<const char*, pugi::xml_node_struct*>> FNamed;  // the first children, by name
    pugi::xml_node_struct* FNamedNext = nullptr;  // the first child not in FNamed
    bool FNamedCollected = false;
    bool FNamedByElement = false;
};

namespace kelXMLSerialization {
// Frees an owned TObject the way every object dies.
struct Destroyer {
    void operator()(rtl::TObject* Obj) const;
};
}  // namespace kelXMLSerialization

class TkelXMLWriter : public TkelUniformSerializationWriter {
    RTL_DECLARE_CLASS(TkelXMLWriter)
    RTL_NEW_ONLY
public:
    // Builds the document in memory and writes the header (version 1.0.0.0 and
    // the referencing switch) at once. Create writers with rtl::New: the header
    // is written in AfterConstruction, through the markup of the class made.
    TkelXMLWriter(std::string FileName, const std::string& DocumentName, TkelLog* Log, bool ObjectReferencing);
    ~TkelXMLWriter() override;
    void AfterConstruction() override;

    void WriteObject(const std::string& Name, rtl::TObject* Obj) override;
    void WriteStringProperty(const std::string& Name, const std::string& Value) override;
    void WriteWideStringProperty(const std::string& Name, const std::u16string& Value) override;
    void WriteCharProperty(const std::string& Name, char Value) override;
    void WriteBooleanProperty(const std::string& Name, bool Value) override;
    void WriteEnumProperty(const std::string& Name, int32_t Value) override;
    void WriteIntegerProperty(const std::string& Name, int32_t Value) override;
    void WriteInt64Property(const std::string& Name, int64_t Value) override;
    void WriteRealProperty(const std::string& Name, double Value) override;
    // Saves the whole document as it stands to FileName, streamed into a
    // temporary file beside it (the target is replaced whole or not at all;
    // a write that fails leaves the old file and no temporary one); may be
    // called more than once. Raises EFCreateError when it cannot be saved.
    // Destroying the writer does not save.
    void Flush() override;

    void WriteObjectProperty(const std::string& Name, rtl::TObject* Obj) override;
    void WriteObjectElement(rtl::TObject* Obj) override;
    void WriteStringElement(const std::string& Value) override;
    void WriteWideStringElement(const std::u16string& Value) override;
    void WriteCharElement(char Value) override;
    void WriteBooleanElement(bool Value) override;
    void WriteEnumElement(int32_t Value) override;
    void WriteIntegerElement(int32_t Value) override;
    void WriteInt64Element(int64_t Value) override;
    void WriteRealElement(double Value) override;
    void BeginWriteList(const std::string& Name) override;
    void EndWriteList() override;

    // Adds the attribute Name with the text Value to Node.
    virtual void AddAttributeToNode(pugi::xml_node_struct* Node, const std::string& Name, const std::string& Value);
    // A value of a native kind as a property or a list element, with its traces.
    virtual void WriteProperty(const std::string& Name, const std::string& Value, const std::string& TypeName);
    virtual void WriteElement(const std::string& Value, const std::string& TypeName);

    const std::string& FileName() const { return FFileName; }
    int32_t Depth() const { return FDepth; }
    TkelSerializationHeader* Header() const { return FHeader.get(); }
    // The document as Flush saves it.
    std::string DocumentText() const;

protected:
    enum class ObjectNodeKind { Nil, Reference, Full };

    // Opens (pushes) the element of an object entry: nil, a reference to Id, or
    // an object written in full (Id -1 without object referencing).
    virtual void PushObjectNode(ObjectNodeKind Kind, const std::string& Name, rtl::TObject* Obj, int32_t Id);
    // The element of a property or list element holding a value.
    virtual void AddPropertyNode(const std::string& Name, const std::string& Value, const std::string& TypeName);
    virtual void AddElementNode(const std::string& Value, const std::string& TypeName);

    // Appends an element named Name to the top element on a line of its own and
    // makes it the top element.
    pugi::xml_node_struct* PushNode(const std::string& Name);
    // Closes the top element; with Closing, one that has children ends on a line
    // of its own.
    void PopNode(bool Closing);
    // Sets the text content of Node.
    void SetNodeText(pugi::xml_node_struct* Node, const std::string& Value);

private:
    // Saves the document as it stands to Out, root closing at column 0.
    void SaveDocument(pugi::xml_writer& Out) const;
    // An object entry: its element carries AttributeName, its body (a
    // container's list) is written under BodyName.
    void WriteObjectNode(const std::string& AttributeName, const std::string& BodyName, rtl::TObject* Obj);
    pugi::xml_node_struct* TopNode() const;

    std::string FFileName;
    int32_t FDepth = 0;
    std::unique_ptr<pugi::xml_document> FDocument;
    // The elements being filled, root first; the top is the one being filled.
    std::vector<pugi::xml_node_struct*> FNodeStack;
    std::unique_ptr<TkelSerializationHeader, kelXMLSerialization::Destroyer> FHeader;
};

class TkelXMLReader : public TkelUniformSerializationReader {
    RTL_DECLARE_CLASS(TkelXMLReader)
    RTL_NEW_ONLY
public:
    // Loads the file and reads the header at once: 4300 when the file cannot be
    // loaded or parsed, 4310 without exactly one root element named
    // DocumentName, 3550 without a header, 3554 for another version than 1.0.0.0
    // (read on without object referencing). Create readers with rtl::New: the
    // file is read in AfterConstruction, through the markup of the class made.
    TkelXMLReader(std::string FileName, std::string DocumentName, TkelLog* Log);
    ~TkelXMLReader() override;
    void AfterConstruction() override;

    // A top-level object of that name, which the caller then owns; nil when
    // there is none (3523), it is nil, or it names an unregistered class.
    rtl::TObject* ReadObject(const std::string& Name) override;
    std::string ReadStringProperty(const std::string& Name) override;
    std::u16string ReadWideStringProperty(const std::string& Name) override;
    char ReadCharProperty(const std::string& Name) override;
    bool ReadBooleanProperty(const std::string& Name) override;
    int32_t ReadEnumProperty(const std::string& Name) override;
    int32_t ReadIntegerProperty(const std::string& Name) override;
    int64_t ReadInt64Property(const std::string& Name) override;
    double ReadRealProperty(const std::string& Name) override;

    rtl::TObject* ReadObjectProperty(const std::string& Name) override;
    rtl::TObject* ReadObjectElement() override;
    std::string ReadStringElement() override;
    std::u16string ReadWideStringElement() override;
    char ReadCharElement() override;
    bool ReadBooleanElement() override;
    int32_t ReadEnumElement() override;
    int32_t ReadIntegerElement() override;
    int64_t ReadInt64Element() override;
    double ReadRealElement() override;
    // The list element named Name among the children of the element being
    // read, or its next child when Name is empty.
    void BeginReadList(const std::string& Name) override;
    // True, closing the list, once as many elements were read as it has children.
    bool EndReadList() override;

    // Reads the object entry Node under Name (nil, a reference, or an object).
    virtual rtl::TObject* ReadObjectByNode(const std::string& Name, pugi::xml_node_struct* Node);
    // The first child of the element being read whose name attribute is Name.
    virtual pugi::xml_node_struct* GetNodeByName(const std::string& Name);
    // The value text of the property Name of type TypeName; nothing (reported)
    // when there is no such property or it has another type.
    // (The text points into the document.)
    virtual std::optional<std::string_view> ReadProperty(const std::string& Name, std::string_view TypeName);
    // The value text of the next list element, of type TypeName.
    virtual std::optional<std::string_view> ReadElement(std::string_view TypeName);

    // The attribute's text, or the empty string when Node has no such attribute.
    static std::string GetAttributeValue(pugi::xml_node_struct* Node, const std::string& Name);

    const std::string& FileName() const { return FFileName; }
    bool Loaded() const { return FLoaded; }
    // The header read at construction, or nil when there was none.
    TkelSerializationHeader* Header() const { return FHeader.get(); }

protected:
    enum class ObjectNodeKind { Nil, Reference, Full };

    // An object entry's element: how it is marked, its class name and its id
    // text (empty when it has none). The texts point into the document.
    struct ObjectEntry {
        ObjectNodeKind Kind;
        std::string_view ClassName;
        std::string_view IdText;
    };
    virtual ObjectEntry ObjectEntryOf(pugi::xml_node_struct* Node);
    // The type and value text of a property or list element (pointing into
    // the document).
    struct TypedValue {
        std::string_view Type;
        std::string_view Text;
    };
    virtual TypedValue TypedValueOf(pugi::xml_node_struct* Node);

    int64_t MaxListSize() override;

    // The element whose children are being read, or nil.
    TkelXMLDOMNodeItem* TopItem() const;

private:
    bool LoadFile(const std::string& FileName, const std::string& DocumentName);
    void ReadHeader();
    void PushNode(pugi::xml_node_struct* Node);
    void PopNode();
    template <class Value>
    Value PropertyValue(const std::string& Name, const char* TypeName, std::string_view Operation);
    template <class Value>
    Value ElementValue(const char* TypeName, std::string_view Operation);
    template <class Value>
    Value ConvertValue(std::string_view Text, std::string_view Operation);

    std::string FRequestedFile;
    std::string FDocumentName;
    std::string FFileName;
    // The file's text, parsed in place: the document's strings point into it.
    std::unique_ptr<char[]> FText;
    size_t FTextSize = 0;
    std::unique_ptr<pugi::xml_document> FDocument;
    bool FLoaded = false;
    int64_t FElementCount = 0;
    // The entries of the elements being read, outermost first: the first
    // FNodeDepth are in use, the rest are kept for reuse.
    std::vector<TkelXMLDOMNodeItem*> FNodeStack;
    size_t FNodeDepth = 0;
    std::unique_ptr<TkelSerializationHeader, kelXMLSerialization::Destroyer> FHeader;
};
