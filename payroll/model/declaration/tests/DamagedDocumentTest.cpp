// Declaration documents are outside input: what does not describe a
// declaration tree is reported by the reader (never a clean read), and
// nothing is freed twice or left behind.
#include "DeclarationTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

using namespace decltest;

namespace {

Node Wgf(int64_t Sector)
{
    return Complex(TBDWgf::StaticClass(), "Wgf", {{"Sect", Range("TBDSect", "Sect", Sector, 1, 99)}});
}

// The document with object referencing on and an id on every object entry.
std::string WithIds(const std::string& Document)
{
    std::string text = std::regex_replace(Document, std::regex("<ObjectReferencingOn type=\"Boolean\">False"),
                                          "<ObjectReferencingOn type=\"Boolean\">True");
    std::string out;
    const std::regex object("<(T\\w+)( name=\"[^\"]*\")?>");
    int id = 0;
    auto begin = std::sregex_iterator(text.begin(), text.end(), object);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const bool header = m[1] == "TkelSerializationHeader" || m[1] == "TkelVersion";
        out += text.substr(last, m.position() - last);
        out += header ? m.str() : "<" + m[1].str() + m[2].str() + " id=\"" + std::to_string(id++) + "\">";
        last = m.position() + m.length();
    }
    return out + text.substr(last);
}

// The id of the first object entry of Text that opens with Opening.
std::string IdOf(const std::string& Text, const std::string& Opening)
{
    std::smatch match;
    const std::regex entry(Opening + " id=\"(\\d+)\">");
    EXPECT_TRUE(std::regex_search(Text, match, entry)) << Opening;
    return match.empty() ? std::string() : match[1].str();
}

}  // namespace

TEST(DamagedDocument, AListItemThatIsNoDeclarationElementIsRefused)
{
    Node list = List(TBDWgfList::StaticClass(), 1, 20, {Wgf(5)}, "Wgf");
    // A date among the items.
    list.Body = std::regex_replace(list.Body, std::regex("</list>"),
                                   "<TkelDate>\n<DateTimeRepr type=\"Int64\">0</DateTimeRepr>\n</TkelDate>\n</list>");
    TRead read = ReadText(Document(list));
    EXPECT_FALSE(read.Clean);
    auto* wgfs = read.As<TBDListDataType>();
    ASSERT_NE(wgfs, nullptr);
    EXPECT_EQ(wgfs->Count(), 1);
}

TEST(DamagedDocument, AListItemOfAnotherDeclarationClassIsKept)
{
    // The list does not check its items' types.
    TRead read = ReadText(Document(List(TBDWgfList::StaticClass(), 1, 20,
                                        {Wgf(5), Range("TBDSect", "Sect", 3, 1, 99)}, "Wgf")));
    EXPECT_TRUE(read.Clean);
    EXPECT_EQ(read.As<TBDListDataType>()->Count(), 2);
}

TEST(DamagedDocument, AnElementOfTheWrongClassIsRefused)
{
    TRead read = ReadText(Document(Complex(TBDAdresBinnenlandType::StaticClass(), "AdresBinnenland",
                                           {{"Strt", Text("TBDVoorl", "Strt", "JP", 1, 6)},
                                            {"Woonpl", Text("TBDWoonpl", "Woonpl", "Zaandam", 1, 24)}})));
    EXPECT_FALSE(read.Clean);
    auto* address = read.As<TBDAdresBinnenlandType>();
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->GetStrt(), nullptr);
    EXPECT_NE(address->GetWoonpl(), nullptr);
}

TEST(DamagedDocument, AnElementHeldTwiceIsRefused)
{
    // The second item refers to the first: one holder only.
    Node list = List(TBDWgfList::StaticClass(), 1, 20, {Wgf(5)}, "Wgf");
    std::string text = WithIds(Document(list));
    const std::string firstId = IdOf(text, "<TBDWgf");
    text = std::regex_replace(text, std::regex("</list>"),
                              "<TBDWgf reference=\"True\" id=\"" + firstId + "\"/>\n</list>");
    TRead read = ReadText(text);
    EXPECT_FALSE(read.Clean);
    ASSERT_NE(read.As<TBDListDataType>(), nullptr);
    EXPECT_EQ(read.As<TBDListDataType>()->Count(), 1);

    // A property referring to an element that a list holds.
    Node collective = Complex(TBDCollectieveAangifteType::StaticClass(), "CollectieveAangifte",
                              {{"WgfList", list}, {"PrAWF", Bedrag10("PrAWF", 1)}});
    std::string shared = WithIds(Document(collective));
    const std::string sectId = IdOf(shared, "<TBDBedrag10 name=\"PrAWF\"");
    shared = std::regex_replace(shared, std::regex("<nil name=\"PrUFO\"/>"),
                                "<TBDBedrag10 name=\"PrUFO\" reference=\"True\" id=\"" + sectId + "\"/>");
    TRead twice = ReadText(shared);
    EXPECT_FALSE(twice.Clean);
    auto* read2 = twice.As<TBDCollectieveAangifteType>();
    ASSERT_NE(read2, nullptr);
    EXPECT_NE(read2->GetPrAWF(), nullptr);
    EXPECT_EQ(read2->GetPrUFO(), nullptr);
}

TEST(DamagedDocument, AnElementThatContainsItselfIsRefused)
{
    // A list whose item refers back to the list being read.
    std::string text = WithIds(Document(List(TBDWgfList::StaticClass(), 1, 20, {}, "Wgf")));
    text = std::regex_replace(text, std::regex("</list>"), "<TBDWgfList reference=\"True\" id=\"0\"/>\n</list>");
    TRead read = ReadText(text);
    EXPECT_FALSE(read.Clean);
    ASSERT_NE(read.As<TBDListDataType>(), nullptr);
    EXPECT_EQ(read.As<TBDListDataType>()->Count(), 0);
}

TEST(DamagedDocument, ADatesClassIsChecked)
{
    Node date = Day("DatAanv", 2007, 1, 1);
    date.Body = std::regex_replace(date.Body, std::regex("TkelDate"), "TkelTimeZone");
    TRead read = ReadText(Document(date));
    EXPECT_FALSE(read.Clean);
    ASSERT_NE(read.As<TBDDate>(), nullptr);
    EXPECT_EQ(read.As<TBDDate>()->GetValue(), nullptr);
}
