// The output tree and its XML: assigned elements only, lists expanded into
// sibling elements, siblings in insertion order, one namespace declared where
// it begins.
#include "DeclarationTestSupport.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace decltest;

namespace {

using Children = std::map<std::string, Node>;

Node WgfNumbered(int64_t Sector)
{
    return Complex(TBDWgf::StaticClass(), "Wgf", {{"Sect", Range("TBDSect", "Sect", Sector, 1, 99)}});
}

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

    rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>("Root", "urn:test"));
    auto* node = set->AddChild(rtl::New<TWageDeclarationNodeItem>("CollectieveAangifte", 0));
    read.As<TBDComplexType>()->BuildTree(node);
    EXPECT_EQ(node->GetName(), "000000CollectieveAangifte");
    std::vector<std::string> names;
    for (int32_t i = 0; i < node->GetNumChildren(); ++i)
        names.push_back(node->GetChild(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"000000PrAWF", "000001Wgf", "000002Wgf", "000003Wgf", "000004IngBijdrZvw"}));
    EXPECT_EQ(node->GetTreeSet(), set.Get());

    pugi::xml_document document;
    pugi::xml_node top = document;
    set->WriteToXML(document, top);
    std::ostringstream text;
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(text.str(), "<Root xmlns=\"urn:test\"><CollectieveAangifte><PrAWF>7</PrAWF><Wgf><Sect>5</Sect></Wgf>"
                          "<Wgf><Sect>17</Sect></Wgf><Wgf><Sect>33</Sect></Wgf><IngBijdrZvw>8</IngBijdrZvw>"
                          "</CollectieveAangifte></Root>");
}

TEST(OutputTree, TheNamespaceIsDeclaredWhereItBegins)
{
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
    for (const char* name : {"1st", "a b", "-x", "a:b"}) {
        SCOPED_TRACE(name);
        rtl::Owned<TWageDeclarationTreeSet> set(rtl::New<TWageDeclarationTreeSet>("Root", "urn:test"));
        set->AddChild(rtl::New<TWageDeclarationValueItem>(name, 0, "x"));
        pugi::xml_document document;
        pugi::xml_node top = document;
        EXPECT_THROW(set->WriteToXML(document, top), rtl::EWriteError);
    }
    EXPECT_THROW(rtl::Owned<TWageDeclarationValueItem>(rtl::New<TWageDeclarationValueItem>("a.b", 0)), EInvalidTreeItem);
}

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
