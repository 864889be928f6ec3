// The output tree and its XML: assigned elements only, lists expanded into
// sibling elements, siblings in insertion order, one namespace declared where
// it begins.
#include "DeclarationTestSupport.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace decltest;

namespace {

using Children = std::map<std::string, Node>;

// Sector becomes the Sect value, range 1 to 99; the test uses 5, 17 and 33.
Node WgfNumbered(int64_t Sector)
{
    return Complex(TBDWgf::StaticClass(), "Wgf", {{"Sect", Range("TBDSect", "Sect", Sector, 1, 99)}});
}

// Re-saves without indentation or declaration, so the expected text need not match the layout
// OutputXML produced.
std::string Compact(const std::string& Xml)
{
    pugi::xml_document document;
    document.load_string(Xml.c_str());
    std::ostringstream text;
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    return text.str();
}

}  // namespace

TEST(OutputTree, OnlyAssignedElementsAreWritten)
{
    // Voorl is built with its last argument false and is absent from the expected XML, like the
    // address with nothing assigned.
    const Node person = Complex(
        TBDNatuurlijkPersoonMetAdresType::StaticClass(), "NatuurlijkPersoon",
        {{"Voorl", Text("TBDVoorl", "Voorl", "JP", 1, 6, false)},
         {"Gesl", Code(TBDGesl::StaticClass(), "Gesl", '1')},
         // Nothing assigned inside: no element at all.
         {"AdresBuitenland", Complex(TBDAdresBuitenlandType::StaticClass(), "AdresBuitenland",
                                     {{"Strt", Text("TBDStrt", "Strt", "", 1, 24, false)}})},
         // One descendant assigned: the element, with that one inside.
         {"AdresBinnenland", Complex(TBDAdresBinnenlandType::StaticClass(), "AdresBinnenland",
                                     {{"Pc", PostalCode("Pc", 1234, "ab")}})}});
    TRead read = ReadText(Document(person));
    ASSERT_TRUE(read.Clean);
    // The set stands for the element whose tree is built.
    EXPECT_EQ(Compact(OutputXML(read.As<TBDComplexType>(), "NatuurlijkPersoon", "urn:test")),
              "<NatuurlijkPersoon xmlns=\"urn:test\"><Gesl>1</Gesl><AdresBinnenland><Pc>1234AB</Pc>"
              "</AdresBinnenland></NatuurlijkPersoon>");
}

TEST(OutputTree, ListItemsBecomeConsecutiveSiblings)
{
    const Node collective = Complex(
        TBDCollectieveAangifteType::StaticClass(), "CollectieveAangifte",
        {{"PrAWF", Bedrag10("PrAWF", 7)},
         {"WgfList", List(TBDWgfList::StaticClass(), 1, 20, {WgfNumbered(5), WgfNumbered(17), WgfNumbered(33)}, "Wgf")},
         {"IngBijdrZvw", Bedrag10("IngBijdrZvw", 8)}});
    TRead read = ReadText(Document(collective));
    ASSERT_TRUE(read.Clean);

    // The tree set is the root element, "Root" in namespace "urn:test"; AddChild returns the added
    // node, which BuildTree then fills.
    rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>("Root", "urn:test"));
    auto* node = set->AddChild(rtl::New<TWageDeclarationNodeItem>("CollectieveAangifte", 0));
    read.As<TBDComplexType>()->BuildTree(node);
    // A node's name is its six-digit index followed by the element name, so index 0 gives
    // "000000CollectieveAangifte".
    EXPECT_EQ(node->GetName(), "000000CollectieveAangifte");
    std::vector<std::string> names;
    for (int32_t i = 0; i < node->GetNumChildren(); ++i)
        names.push_back(node->GetChild(i)->GetName());
    // The list adds no node of its own: its three Wgf items take indexes 1 to 3 and IngBijdrZvw
    // follows as 4.
    EXPECT_EQ(names, (std::vector<std::string>{"000000PrAWF", "000001Wgf", "000002Wgf", "000003Wgf", "000004IngBijdrZvw"}));
    EXPECT_EQ(node->GetTreeSet(), set.Get());

    pugi::xml_document document;
    pugi::xml_node top = document;
    // The written element names lose the index prefix, and children come out in index order.
    set->WriteToXML(document, top);
    std::ostringstream text;
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(text.str(), "<Root xmlns=\"urn:test\"><CollectieveAangifte><PrAWF>7</PrAWF><Wgf><Sect>5</Sect></Wgf>"
                          "<Wgf><Sect>17</Sect></Wgf><Wgf><Sect>33</Sect></Wgf><IngBijdrZvw>8</IngBijdrZvw>"
                          "</CollectieveAangifte></Root>");
}

TEST(OutputTree, TheNamespaceIsDeclaredWhereItBegins)
{
    // One value child under the set; the same set is written twice below, under parents of
    // different namespaces.
    rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>("Loonaangifte", "urn:a"));
    set->AddChild(rtl::New<TWageDeclarationValueItem>("IdBer", 0, "x"));
    pugi::xml_document document;

    // Under an element of the same namespace nothing is declared again.
    pugi::xml_node same = document.append_child("Envelope");
    same.append_attribute("xmlns").set_value("urn:a");
    set->WriteToXML(document, same);
    // Under one of another namespace it is.
    pugi::xml_node other = document.append_child("Other");
    other.append_attribute("xmlns").set_value("urn:b");
    set->WriteToXML(document, other);

    std::ostringstream text;
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(text.str(), "<Envelope xmlns=\"urn:a\"><Loonaangifte><IdBer>x</IdBer></Loonaangifte></Envelope>"
                          "<Other xmlns=\"urn:b\"><Loonaangifte xmlns=\"urn:a\"><IdBer>x</IdBer></Loonaangifte></Other>");
}

// The node's parent is a plain tree item, not a tree set, so looking up the set fails with
// EInvalidCast; the name still gets the prefix "000003".
TEST(OutputTree, ItemsKnowTheirTreeSet)
{
    rtl::ItemRef<TkelTreeItem> plain(new TkelTreeItem("Plain"));
    auto* child = rtl::New<TWageDeclarationNodeItem>("Bericht", 3);
    ASSERT_TRUE(plain->AddItem(child));
    EXPECT_EQ(child->GetName(), "000003Bericht");
    EXPECT_EQ(child->GetIndex(), 3);
    EXPECT_THROW(child->GetTreeSet(), rtl::EInvalidCast);
}

TEST(OutputTree, NamesThatXMLCannotCarryAreRefused)
{
    // U+00D7 and U+00F7 are no name characters; U+00B7 is one, but cannot
    // start a name; "\xD7" is the Windows-1252 multiplication sign.
    for (const char* name : {"1st", "a b", "-x", "a:b", "a\xC3\x97" "b", "a\xD7" "b", "\xC3\xB7", "\xC2\xB7x", "a\x01"}) {
        SCOPED_TRACE(name);
        rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>("Root", "urn:test"));
        set->AddChild(rtl::New<TWageDeclarationValueItem>(name, 0, "x"));
        pugi::xml_document document;
        pugi::xml_node top = document;
        // These names are accepted when the item is made and refused only when the XML is written.
        EXPECT_THROW(set->WriteToXML(document, top), rtl::EWriteError);
    }
    // A dot is refused already when the item is made.
    EXPECT_THROW(rtl::Owned<TWageDeclarationValueItem>(rtl::New<TWageDeclarationValueItem>("a.b", 0)), EInvalidTreeItem);
}

// A name that is not valid UTF-8 is converted as the comment marks it, while one that already is
// UTF-8 is kept byte for byte.
TEST(OutputTree, NamesOutsideASCIIAreWrittenAsUTF8)
{
    rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>("Root", "urn:test"));
    set->AddChild(rtl::New<TWageDeclarationValueItem>("\xE9t\xE9", 0, "x"));  // Windows-1252
    set->AddChild(rtl::New<TWageDeclarationValueItem>("a\xC2\xB7" "b", 1, "y"));   // UTF-8 middle dot
    pugi::xml_document document;
    pugi::xml_node top = document;
    set->WriteToXML(document, top);
    EXPECT_STREQ(document.child("Root").child("\xC3\xA9t\xC3\xA9").text().get(), "x");
    EXPECT_STREQ(document.child("Root").child("a\xC2\xB7" "b").text().get(), "y");
}

// Every text XML 1.0 can carry is written so that a parser reads it back as
// it was; the characters it cannot carry are refused.
TEST(OutputTree, TextsReadBackOrAreRefused)
{
    // Written false means WriteToXML must throw EWriteError for that value.
    const struct {
        const char* Name;
        std::string Value;
        bool Written;
    } cases[] = {
        {"tab, line feed and carriage return", "a\tb\nc\rd\r\ne", true},
        {"markup characters", "<a & 'b' \"c\">", true},
        {"DEL and C1 controls", "a\x7F\xC2\x85" "b", true},
        {"the last character of the BMP that XML takes", "\xEF\xBF\xBD", true},
        {"a character outside the BMP", "\xF0\x9F\x98\x80", true},
        {"NUL", std::string("a\0b", 3), false},
        {"a C0 control", "a\x01" "b", false},
        {"escape", "\x1B[0m", false},
        {"U+FFFE", "\xEF\xBF\xBE", false},
        {"U+FFFF", "a\xEF\xBF\xBF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>("Root", "urn:test"));
        set->AddChild(rtl::New<TWageDeclarationValueItem>("Text", 0, c.Value));
        pugi::xml_document document;
        pugi::xml_node top = document;
        if (!c.Written) {
            EXPECT_THROW(set->WriteToXML(document, top), rtl::EWriteError);
            continue;
        }
        set->WriteToXML(document, top);
        const std::string text = DeclarationXMLText(document);
        // A parser turns every line end written as such into a line feed.
        pugi::xml_document read;
        // With parse_eol a raw carriage return would read back as a line feed, so "c\rd\r\ne" can
        // compare equal only if the writer wrote its carriage returns as character references.
        ASSERT_TRUE(read.load_string(text.c_str(), pugi::parse_default | pugi::parse_eol));
        EXPECT_EQ(std::string(read.child("Root").child("Text").text().get()), c.Value) << text;
    }
}

// Same rule for values as for names: an 8-bit value is converted to UTF-8, and one that is already
// UTF-8 is unchanged.
TEST(OutputTree, EightBitValuesBecomeUTF8)
{
    rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>("Root", "urn:test"));
    set->AddChild(rtl::New<TWageDeclarationValueItem>("SignNm", 0, "M\xFCller"));
    set->AddChild(rtl::New<TWageDeclarationValueItem>("Voorv", 1, "\xC3\xA9t\xC3\xA9"));
    pugi::xml_document document;
    pugi::xml_node top = document;
    set->WriteToXML(document, top);
    EXPECT_STREQ(document.child("Root").child("SignNm").text().get(), "M\xC3\xBCller");
    EXPECT_STREQ(document.child("Root").child("Voorv").text().get(), "\xC3\xA9t\xC3\xA9");
}
