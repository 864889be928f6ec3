/*
 * Tests of the plain and typed XML serialization writers and readers: the exact markup they write,
 * round trips of sample graphs and lists, how writes and flushes reach the file, and how the
 * reader reports bad input through a recording log. The XMLFormats fixture registers the test
 * classes for each test and owns a temporary folder, and its helpers open writers and readers on
 * files in that folder. Write runs a body on a new writer, flushes it and returns the file's text,
 * and ReaderOf saves a hand-written document and opens a reader on it. XMLRoundTrip runs each
 * round trip once with the plain format (false) and once with the typed format (true). Expected
 * documents are built from the header helpers and lines joined with CR LF, and errors are checked
 * as ordered lists of log codes.
 */
#include "Exceptions.h"
#include "SerializationTestSupport.h"
#include "SysUtils.h"
#include "TextCodec.h"
#include "kelList.h"
#include "kelSerializationHeader.h"
#include "kelSets.h"
#include "kelTreeSet.h"
#include "kelTypedXMLSerialization.h"
#include "kelXMLSerialization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

using namespace sertest;

namespace {

std::string ReadFile(const std::filesystem::path& Path)
{
    // Opened in binary mode so the CR LF line ends stay as they are. If the file is missing, the
    // stream cannot read and the result is an empty string.
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& Path, const std::string& Text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller opens a reader on it.
    std::ofstream(Path, std::ios::binary) << Text;
}

// Lines joined with CR LF, for documents written by hand.
std::string Lines(std::initializer_list<const char*> Parts)
{
    std::string text;
    // The separator goes before every part except the first, so {"a", "b"} gives "a\r\nb" with no
    // line end at the close; callers add their own "\r\n" before anything they append.
    for (const char* part : Parts) {
        if (!text.empty())
            text += "\r\n";
        text += part;
    }
    return text;
}

// The codes of the errors a log received, in order (traces left out).
std::vector<int32_t> Errors(const TRecordingLog& Log)
{
    std::vector<int32_t> codes;
    // Entries of every other type are skipped, so a test can compare the result with an exact list
    // of error codes whatever else the reader logs.
    for (const TRecordingLog::Entry& e : Log.Entries)
        if (e.Type == mtkError)
            codes.push_back(e.Code);
    return codes;
}

// The process-wide decimal separator for the lifetime of a test.
class DecimalSeparator {
public:
    // The old separator is saved in the initializer before the body changes it, and the destructor
    // puts it back. A test that fails part way therefore still leaves the global setting as it
    // found it for the tests that follow.
    explicit DecimalSeparator(char Separator) : FOld(rtl::FormatSettings.DecimalSeparator)
    {
        rtl::FormatSettings.DecimalSeparator = Separator;
    }
    ~DecimalSeparator() { rtl::FormatSettings.DecimalSeparator = FOld; }

private:
    char FOld;
};

// One fixture for both formats: Typed picks the typed XML writer and reader.
class XMLFormats : public ::testing::Test {
protected:
    // The registration lets the readers create TSample, TCustom and the other test classes from
    // the class names in a document.
    void SetUp() override { RegisterTestClasses(); }
    void TearDown() override
    {
        // FailOnRead is static, so a test that set it would otherwise leave it set for every later
        // test.
        TCustom::FailOnRead = false;
        UnregisterTestClasses();
    }

    std::string PathOf(const std::string& Name) const { return FDir.PathOf(Name); }

    // Typed picks TkelTypedXMLWriter; both kinds are returned as the base class. Referencing is
    // passed to the writer and appears in the document header as ObjectReferencingOn.
    Owned<TkelXMLWriter> Writer(bool Typed, const std::string& File, bool Referencing, TkelLog* Log = nullptr,
                                const std::string& Document = "Doc")
    {
        if (Typed)
            return Owned<TkelXMLWriter>(rtl::New<TkelTypedXMLWriter>(PathOf(File), Document, Log, Referencing));
        return Owned<TkelXMLWriter>(rtl::New<TkelXMLWriter>(PathOf(File), Document, Log, Referencing));
    }

    // The reader loads and checks the file when it is constructed: tests look at Loaded() and the
    // log right after calling this.
    Owned<TkelXMLReader> Reader(bool Typed, const std::string& File, TkelLog* Log = nullptr,
                                const std::string& Document = "Doc")
    {
        if (Typed)
            return Owned<TkelXMLReader>(rtl::New<TkelTypedXMLReader>(PathOf(File), Document, Log));
        return Owned<TkelXMLReader>(rtl::New<TkelXMLReader>(PathOf(File), Document, Log));
    }

    // Writes Body with a flush and answers the file's text.
    std::string Write(bool Typed, bool Referencing, const std::function<void(TkelXMLWriter&)>& Body,
                      const std::string& File = "out.xml")
    {
        // The writer is freed when Write returns. The file is read only after Flush, because
        // nothing reaches the file before a flush.
        Owned<TkelXMLWriter> writer = Writer(Typed, File, Referencing);
        Body(*writer);
        writer->Flush();
        return ReadFile(PathOf(File));
    }

    // A reader over a document written by hand.
    Owned<TkelXMLReader> ReaderOf(bool Typed, const std::string& Text, TkelLog* Log = nullptr)
    {
        // Each call overwrites the same in.xml. The text must be on disk before Reader is called,
        // because the reader loads the file in its constructor.
        WriteFile(PathOf("in.xml"), Text);
        return Reader(Typed, "in.xml", Log);
    }

    // One folder for each test, removed with everything written into it when the fixture is
    // destroyed.
    TTempFolder FDir;
};

// The XML format's header lines, at root level.
const char* const kHeaderLines[] = {
    "<root name=\"Doc\">",
    "  <object name=\"Header\" type=\"TkelSerializationHeader\">",
    "    <object name=\"Version\" type=\"TkelVersion\">",
    "      <property name=\"Major\" type=\"Integer\" value=\"1\"/>",
    "      <property name=\"Minor\" type=\"Integer\" value=\"0\"/>",
    "      <property name=\"Release\" type=\"Integer\" value=\"0\"/>",
    "      <property name=\"Deployment\" type=\"Integer\" value=\"0\"/>",
    "    </object>",
};

std::string XMLHeader(bool Referencing, const char* Document = "Doc")
{
    // The root element carries Document as its name. The header entries that follow are taken from
    // index 1, because entry 0 is the root tag with the fixed name "Doc".
    std::string text = std::string("<root name=\"") + Document + "\">";
    for (size_t i = 1; i < std::size(kHeaderLines); ++i)
        text += std::string("\r\n") + kHeaderLines[i];
    // The header ends with the referencing flag and the closing tag of the Header object. No line
    // end and no closing root tag follow; callers append them.
    text += std::string("\r\n    <property name=\"ObjectReferencingOn\" type=\"Boolean\" value=\"") +
            (Referencing ? "True" : "False") + "\"/>\r\n  </object>";
    return text;
}

std::string TypedHeader(bool Referencing)
{
    // The same header in the typed form: each element is named after its class or property, and
    // each value is the element's text. The root name here is always "Doc".
    return Lines({"<root name=\"Doc\">",
                  "  <TkelSerializationHeader name=\"Header\">",
                  "    <TkelVersion name=\"Version\">",
                  "      <Major type=\"Integer\">1</Major>",
                  "      <Minor type=\"Integer\">0</Minor>",
                  "      <Release type=\"Integer\">0</Release>",
                  "      <Deployment type=\"Integer\">0</Deployment>",
                  "    </TkelVersion>"}) +
           "\r\n    <ObjectReferencingOn type=\"Boolean\">" + (Referencing ? "True" : "False") +
           "</ObjectReferencingOn>\r\n  </TkelSerializationHeader>";
}

// ---------------------------------------------------------------- exact documents

TEST_F(XMLFormats, WriterThatOnlyFlushesHoldsTheHeaderOneElementPerLine)
{
    // A plain writer for the document "Settings" with referencing on. It writes nothing but is
    // flushed, so the file holds only the header and the closing root tag.
    Owned<TkelXMLWriter> writer(rtl::New<TkelXMLWriter>(PathOf("s.xml"), "Settings", nullptr, true));
    writer->Flush();
    EXPECT_EQ(ReadFile(PathOf("s.xml")), XMLHeader(true, "Settings") + "\r\n</root>");

    // The typed writer gives the same result through the Write helper, with referencing off.
    EXPECT_EQ(Write(true, false, [](TkelXMLWriter&) {}), TypedHeader(false) + "\r\n</root>");
}

TEST_F(XMLFormats, EveryNodeKindHasItsExactMarkup)
{
    // Every value kind, nil properties, a list with an object element, a
    // reference and a nested container (with item counting off: not owned by
    // the list).
    Owned<TkelList> inner(rtl::New<TkelList>(0, 2, false));
    Owned<TSample> sample(NewSample("a<b>&\"c\"", -5));
    sample->Wide = u"\u00E9";
    sample->Letter = 'x';
    sample->Flag = true;
    sample->Shade = TShade::shMedium;
    sample->Big = 1234567890123LL;
    sample->Ratio = 0.1;
    sample->Single = 2.5f;
    // The raw value 15000 is written as the Real 1.5, which is the raw value divided by 10000.
    sample->Money = rtl::Currency::FromRaw(15000);
    auto* list = rtl::New<TkelList>(0, 4, true);
    auto* shared = rtl::New<TkelIntegerItem>(9);
    // The same item is added twice, so the second time it is written as a reference and not as a
    // second object.
    list->Add(shared);
    list->Add(shared);
    list->Add(inner.Get());
    sample->SetOther(list);

    // Ids are given in the order objects are written: the sample 0, its list 1, the shared item 2
    // and the inner list 3. The second occurrence of item 2 becomes <reference id="2"/>. The inner
    // list's element list is named "elt_2" after its index in the outer list.
    const std::string xml = Write(false, true, [&](TkelXMLWriter& w) {
        w.WriteObject("S", sample.Get());
        w.BeginWriteList("Numbers");
        w.WriteIntegerElement(7);
        w.WriteRealElement(-1.5);
        w.EndWriteList();
    });
    // In the plain format, attribute values escape '<', '&' and '"' but leave '>'. The enumeration
    // shMedium is written as its ordinal 1, and each nil object is written as value="nil".
    const std::string expectedXml =
        XMLHeader(true) + "\r\n" +
        Lines({"  <object name=\"S\" type=\"TSample\" id=\"0\">",
               "    <property name=\"Text\" type=\"String\" value=\"a&lt;b>&amp;&quot;c&quot;\"/>",
               "    <property name=\"Wide\" type=\"WideString\" value=\"\xC3\xA9\"/>",
               "    <property name=\"Letter\" type=\"Char\" value=\"x\"/>",
               "    <property name=\"Flag\" type=\"Boolean\" value=\"True\"/>",
               "    <property name=\"Shade\" type=\"Enumeration\" value=\"1\"/>",
               "    <property name=\"Count\" type=\"Integer\" value=\"-5\"/>",
               "    <property name=\"Big\" type=\"Int64\" value=\"1234567890123\"/>",
               "    <property name=\"Ratio\" type=\"Real\" value=\"0.1\"/>",
               "    <property name=\"Single\" type=\"Real\" value=\"2.5\"/>",
               "    <property name=\"Money\" type=\"Real\" value=\"1.5\"/>",
               "    <object name=\"Child\" value=\"nil\"/>",
               "    <object name=\"Other\" type=\"TkelList\" id=\"1\">",
               "      <property name=\"Size\" type=\"Integer\" value=\"3\"/>",
               "      <property name=\"BlockSize\" type=\"Integer\" value=\"4\"/>",
               "      <property name=\"RefCountEnabled\" type=\"Boolean\" value=\"True\"/>",
               "      <list name=\"Other\">",
               "        <object type=\"TkelIntegerItem\" id=\"2\">",
               "          <property name=\"Value\" type=\"Integer\" value=\"9\"/>",
               "        </object>",
               "        <reference id=\"2\"/>",
               "        <object type=\"TkelList\" id=\"3\">",
               "          <property name=\"Size\" type=\"Integer\" value=\"0\"/>",
               "          <property name=\"BlockSize\" type=\"Integer\" value=\"2\"/>",
               "          <property name=\"RefCountEnabled\" type=\"Boolean\" value=\"False\"/>",
               "          <list name=\"elt_2\"/>",
               "        </object>",
               "      </list>",
               "    </object>",
               "    <object name=\"Peer\" value=\"nil\"/>",
               "  </object>",
               "  <list name=\"Numbers\">",
               "    <element type=\"Integer\" value=\"7\"/>",
               "    <element type=\"Real\" value=\"-1.5\"/>",
               "  </list>",
               "</root>"});
    EXPECT_EQ(xml, expectedXml);

    // The typed form escapes '>' but not '"' in element text, writes a reference as an element of
    // the class name with reference="True", and writes the Char element '\0' as the empty element
    // <Char/>.
    const std::string typed = Write(true, true, [&](TkelXMLWriter& w) {
        w.WriteObject("S", sample.Get());
        w.BeginWriteList("Numbers");
        w.WriteIntegerElement(7);
        w.WriteCharElement('\0');
        w.EndWriteList();
    });
    const std::string expectedTyped =
        TypedHeader(true) + "\r\n" +
        Lines({"  <TSample name=\"S\" id=\"0\">",
               "    <Text type=\"String\">a&lt;b&gt;&amp;\"c\"</Text>",
               "    <Wide type=\"WideString\">\xC3\xA9</Wide>",
               "    <Letter type=\"Char\">x</Letter>",
               "    <Flag type=\"Boolean\">True</Flag>",
               "    <Shade type=\"Enumeration\">1</Shade>",
               "    <Count type=\"Integer\">-5</Count>",
               "    <Big type=\"Int64\">1234567890123</Big>",
               "    <Ratio type=\"Real\">0.1</Ratio>",
               "    <Single type=\"Real\">2.5</Single>",
               "    <Money type=\"Real\">1.5</Money>",
               "    <nil name=\"Child\"/>",
               "    <TkelList name=\"Other\" id=\"1\">",
               "      <Size type=\"Integer\">3</Size>",
               "      <BlockSize type=\"Integer\">4</BlockSize>",
               "      <RefCountEnabled type=\"Boolean\">True</RefCountEnabled>",
               "      <list name=\"Other\">",
               "        <TkelIntegerItem id=\"2\">",
               "          <Value type=\"Integer\">9</Value>",
               "        </TkelIntegerItem>",
               "        <TkelIntegerItem reference=\"True\" id=\"2\"/>",
               "        <TkelList id=\"3\">",
               "          <Size type=\"Integer\">0</Size>",
               "          <BlockSize type=\"Integer\">2</BlockSize>",
               "          <RefCountEnabled type=\"Boolean\">False</RefCountEnabled>",
               "          <list name=\"elt_2\"/>",
               "        </TkelList>",
               "      </list>",
               "    </TkelList>",
               "    <nil name=\"Peer\"/>",
               "  </TSample>",
               "  <list name=\"Numbers\">",
               "    <Integer>7</Integer>",
               "    <Char/>",
               "  </list>",
               "</root>"});
    EXPECT_EQ(typed, expectedTyped);
}

TEST_F(XMLFormats, SecondWriteOfAnObjectIsAReference)
{
    // With referencing on, the second WriteObject of the same object writes only a reference that
    // carries id 0.
    Owned<TSample> sample(NewSample("once", 1));
    for (bool typed : {false, true}) {
        const std::string text = Write(typed, true, [&](TkelXMLWriter& w) {
            w.WriteObject("A", sample.Get());
            w.WriteObject("B", sample.Get());
        });
        const char* expected = typed ? "\r\n  <TSample name=\"B\" reference=\"True\" id=\"0\"/>\r\n</root>"
                                     : "\r\n  <reference name=\"B\" id=\"0\"/>\r\n</root>";
        // Only the end of the document is compared, which holds B's node and the closing root tag.
        EXPECT_EQ(text.substr(text.size() - std::strlen(expected)), expected);

        Owned<TkelXMLReader> reader = Reader(typed, "out.xml");
        Owned<TSample> a(rtl::As<TSample>(reader->ReadObject("A")));
        // Reading B must give back the very object read for A, not a new copy, so pointers are
        // compared.
        EXPECT_EQ(rtl::As<TSample>(reader->ReadObject("B")), a.Get());
        EXPECT_FALSE(reader->HasErrors());
    }
}

// ---------------------------------------------------------------- round trips

class XMLRoundTrip : public XMLFormats, public ::testing::WithParamInterface<bool> {};

TEST_P(XMLRoundTrip, RichGraphReadsBackEqualAtFifteenDigits)
{
    const bool typed = GetParam();
    // The graph is built without its NUL character, because the writer refuses text that holds
    // NUL.
    Owned<TSample> original(NewRichGraph(true));
    Write(typed, true, [&](TkelXMLWriter& w) { w.WriteObject("Graph", original.Get()); });
    TRecordingLog log;
    Owned<TkelXMLReader> reader = Reader(typed, "out.xml", &log);
    EXPECT_TRUE(reader->ObjectReferencing());
    Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("Graph")));
    ASSERT_NE(copy, nullptr);
    // On failure, the message shows the first logged text.
    EXPECT_FALSE(reader->HasErrors()) << (log.Entries.empty() ? "" : log.Entries.front().Text);
    // RealsAsText compares reals at 15 significant digits.
    EXPECT_TRUE(SameGraph(original.Get(), copy.Get(), true));
    auto* list = rtl::As<TkelList>(copy->GetOther());
    // The sample b is shared. It must come back as one object: the list's element 0, the root's
    // Peer and a's Child must all be the same pointer.
    EXPECT_EQ(list->ElementAt(0), copy->GetChild()->GetChild());
    EXPECT_EQ(copy->GetPeer(), copy->GetChild()->GetChild());
    // The nested list, a container as a list element, is found again.
    EXPECT_EQ(rtl::As<TkelList>(list->ElementAt(3))->ElementAt(0), copy->GetChild());
}

TEST_P(XMLRoundTrip, GraphWithoutSharingReadsBackWithoutReferencing)
{
    const bool typed = GetParam();
    // With referencing off, every object is written in full. This graph shares nothing, so it
    // still reads back equal.
    Owned<TSample> original(NewSample("top", 1));
    TSample* middle = NewSample("middle", 2);
    // A character outside the 16-bit range, which UTF-16 stores as a surrogate pair; the round
    // trip must keep both units.
    middle->Wide = u"\U0001F600";
    original->SetChild(middle);
    middle->SetChild(NewSample("leaf", 3));
    auto* list = rtl::New<TkelList>();
    list->Add(rtl::New<TkelIntegerItem>(-1));
    auto* inner = rtl::New<TkelList>();
    inner->Add(rtl::New<TkelStringItem>("deep"));
    list->Add(inner);
    original->SetOther(list);

    Write(typed, false, [&](TkelXMLWriter& w) { w.WriteObject("G", original.Get()); });
    Owned<TkelXMLReader> reader = Reader(typed, "out.xml");
    EXPECT_FALSE(reader->ObjectReferencing());
    Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("G")));
    EXPECT_FALSE(reader->HasErrors());
    EXPECT_TRUE(SameGraph(original.Get(), copy.Get(), true));
}

TEST_P(XMLRoundTrip, TreeSetReadsBackWithNamesParentsAndCarriedObjects)
{
    const bool typed = GetParam();
    // The tree has the root "Root", an item "a" carrying an integer item, an item "b" carrying
    // nil, and "c" added under "a" carrying a string item.
    TkelTreeSet* tree = rtl::New<TkelTreeSet>("Root");
    tree->Add("a", rtl::New<TkelIntegerItem>(1));
    tree->Add("b", nullptr);
    tree->AddByPath("a", "c", rtl::New<TkelStringItem>("see"));
    Write(typed, true, [&](TkelXMLWriter& w) { w.WriteObject("T", tree); });
    // The original is freed before reading, so the copy has to be rebuilt entirely from the file.
    tree->Free();

    Owned<TkelXMLReader> reader = Reader(typed, "out.xml");
    Owned<TkelTreeSet> copy(rtl::As<TkelTreeSet>(reader->ReadObject("T")));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(reader->HasErrors());
    // The object read back holds exactly one reference, which Owned drops.
    EXPECT_EQ(copy->RefCount(), 1);
    EXPECT_EQ(copy->GetSize(), 4);
    // A location starts with the root's name, while a path such as "a" is given without it.
    TkelTreeItem* c = copy->GetItemByLocation("Root.a.c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetParent(), copy->GetItemByPath("a"));
    EXPECT_EQ(rtl::As<TkelStringItem>(c->GetObject())->GetValue(), "see");
}

TEST_P(XMLRoundTrip, CustomObjectAndItsListOfIntegers)
{
    const bool typed = GetParam();
    // TCustom writes and reads itself through its CustomWriteObject and CustomReadObject methods,
    // not through published properties.
    Owned<TCustom> custom(rtl::New<TCustom>());
    custom->Tag = "tagged";
    custom->Numbers = {3, 1, 2};
    Write(typed, false, [&](TkelXMLWriter& w) { w.WriteObject("C", custom.Get()); });
    TRecordingLog log;
    // At llAll every message is recorded, so the count of code 3117 does not depend on its message
    // type.
    log.SetLevel(llAll);
    Owned<TkelXMLReader> reader = Reader(typed, "out.xml", &log);
    Owned<TCustom> copy(rtl::As<TCustom>(reader->ReadObject("C")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Tag, "tagged");
    EXPECT_EQ(copy->Numbers, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(log.Count(3117), 1);
    EXPECT_FALSE(reader->HasErrors());
}

TEST_P(XMLRoundTrip, TextsKeepTheirBytes)
{
    const bool typed = GetParam();
    // The cases are empty text, blanks only, blanks at both ends, CR LF and LF, a tab, control
    // characters, bytes that are not valid UTF-8, markup characters, and multi-byte UTF-8.
    const std::string texts[] = {"",       " ",          "  lead and trail  ", "line\r\nbreak\n", "tab\there",
                                 "\x01\x1F", "\xFF\x80 8-bit", "<&>\"'",            "caf\xC3\xA9 \xE2\x82\xAC"};
    for (const std::string& text : texts) {
        Owned<TSample> sample(NewSample(text, 0));
        sample->Wide = rtl::Utf8ToUtf16(text);
        // Letter takes the text's first byte, or NUL when the text is empty.
        sample->Letter = text.empty() ? '\0' : text[0];
        Write(typed, false, [&](TkelXMLWriter& w) { w.WriteObject("S", sample.Get()); });
        Owned<TkelXMLReader> reader = Reader(typed, "out.xml");
        Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("S")));
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(reader->HasErrors()) << Hex(text);
        // Compared as hex so that a failure shows the bytes that differ.
        EXPECT_EQ(Hex(copy->Text), Hex(text));
        EXPECT_TRUE(copy->Wide == sample->Wide) << Hex(text);
        EXPECT_EQ(copy->Letter, sample->Letter) << Hex(text);
    }
}

TEST_P(XMLRoundTrip, ListOfThreeIntegersEndsAfterItsThirdElement)
{
    const bool typed = GetParam();
    Write(typed, false, [&](TkelXMLWriter& w) {
        w.BeginWriteList("L");
        for (int32_t i : {10, 20, 30})
            w.WriteIntegerElement(i);
        w.EndWriteList();
    });
    Owned<TkelXMLReader> reader = Reader(typed, "out.xml");
    reader->BeginReadList("L");
    std::vector<int32_t> values;
    // EndReadList answers false while elements remain and true after the third, so this loop reads
    // exactly three values.
    while (!reader->EndReadList())
        values.push_back(reader->ReadIntegerElement());
    EXPECT_EQ(values, (std::vector<int32_t>{10, 20, 30}));
    EXPECT_FALSE(reader->HasErrors());
}

TEST_P(XMLRoundTrip, NestedListIsAnUnnamedListCountedAsOneElement)
{
    const bool typed = GetParam();
    const std::string text = Write(typed, false, [&](TkelXMLWriter& w) {
        w.BeginWriteList("Outer");
        w.WriteStringElement("first");
        w.BeginWriteNestedList();
        w.WriteBooleanElement(true);
        w.WriteInt64Element(std::numeric_limits<int64_t>::min());
        w.EndWriteNestedList();
        w.WriteWideStringElement(u"last");
        w.EndWriteList();
    });
    // The nested list is written without a name, one level inside "Outer".
    EXPECT_NE(text.find("\r\n    <list>\r\n"), std::string::npos);

    Owned<TkelXMLReader> reader = Reader(typed, "out.xml");
    reader->BeginReadList("Outer");
    EXPECT_EQ(reader->ReadStringElement(), "first");
    reader->BeginReadNestedList();
    EXPECT_TRUE(reader->ReadBooleanElement());
    EXPECT_EQ(reader->ReadInt64Element(), std::numeric_limits<int64_t>::min());
    // After the nested list's two elements, EndReadNestedList answers true. Outer is not finished
    // yet, because the nested list counts as its second element only.
    EXPECT_TRUE(reader->EndReadNestedList());
    EXPECT_FALSE(reader->EndReadList());
    EXPECT_TRUE(reader->ReadWideStringElement() == u"last");
    EXPECT_TRUE(reader->EndReadList());
    EXPECT_FALSE(reader->HasErrors());
}

// A file reads back equal whatever the process separators: reals are written
// with a point, and read with a point or, as files written under a decimal
// comma hold them, with a comma.
TEST_P(XMLRoundTrip, RealsAreWrittenWithAPointWhateverTheProcessSeparator)
{
    const bool typed = GetParam();
    for (char separator : {'.', ','}) {
        // The separator goes back to its old value at the end of each pass.
        DecimalSeparator use(separator);
        const std::string text = Write(typed, false, [&](TkelXMLWriter& w) {
            w.BeginWriteList("R");
            w.WriteRealElement(1234.5);
            w.WriteRealElement(1.0 / 3);
            w.WriteRealElement(-2.5e-10);
            w.EndWriteList();
        });
        EXPECT_NE(text.find(typed ? ">1234.5<" : "\"1234.5\""), std::string::npos) << separator << text;
        // No comma anywhere in the document, header included: the writer ignores the process
        // separator.
        EXPECT_EQ(text.find(','), std::string::npos) << separator << text;
        Owned<TkelXMLReader> reader = Reader(typed, "out.xml");
        reader->BeginReadList("R");
        // Exact equality: each value is written with enough digits to read back to the same
        // double.
        EXPECT_EQ(reader->ReadRealElement(), 1234.5) << separator;
        EXPECT_EQ(reader->ReadRealElement(), 1.0 / 3) << separator;
        EXPECT_EQ(reader->ReadRealElement(), -2.5e-10) << separator;
        EXPECT_FALSE(reader->HasErrors()) << separator;

        // The same file as a writer under a decimal comma once wrote it.
        std::string comma = text;
        // Each search text is the start of a value as written: "0.333333333333333" is the start of
        // the 16-digit "0.3333333333333333". The first point from there becomes a comma, so
        // "1234.5" turns into "1234,5" and "-2.5E-10" into "-2,5E-10". A value that is not found
        // is left unchanged.
        for (const char* point : {"1234.5", "0.333333333333333", "-2.5E-10"})
            if (const size_t at = comma.find(point); at != std::string::npos)
                comma[comma.find('.', at)] = ',';
        ASSERT_NE(comma.find("1234,5"), std::string::npos) << comma;
        // ReaderOf saves the altered text as in.xml and reads it back.
        Owned<TkelXMLReader> old = ReaderOf(typed, comma);
        old->BeginReadList("R");
        EXPECT_EQ(old->ReadRealElement(), 1234.5) << separator;
        // The second value is read only to step past it.
        old->ReadRealElement();
        EXPECT_EQ(old->ReadRealElement(), -2.5e-10) << separator;
        EXPECT_FALSE(old->HasErrors()) << separator;
    }
}

// Reals are written with the digits that read them back, 15 where FloatToStr's
// 15 do; files written with 15 digits throughout still read, even the largest
// double and Currency, whose 15-digit texts lie just beyond them.
TEST_P(XMLRoundTrip, RealsHaveTheDigitsTheyNeedAndEarlierFilesStillRead)
{
    const bool typed = GetParam();
    Owned<TSample> sample(NewSample("large", 1));
    sample->Ratio = std::numeric_limits<double>::max();
    // The raw value 2^51 = 2251799813685248 is 225179981368.5248 at four decimals, which is the
    // 16-digit text in the table below.
    sample->Money = rtl::Currency::FromRaw(int64_t{1} << 51);
    std::string text = Write(typed, false, [&](TkelXMLWriter& w) {
        w.WriteObject("S", sample.Get());
        w.BeginWriteList("L");
        w.WriteRealElement(std::numeric_limits<double>::lowest());
        w.WriteRealElement(0.1);
        w.WriteRealElement(1.0 / 3);
        w.EndWriteList();
    });
    // The value is searched together with its delimiters, so that, for example,
    // "1.7976931348623157E308" cannot match inside "-1.7976931348623157E308". The typed form uses
    // element text between '>' and '<', and the plain form uses attribute quotes.
    auto quoted = [&](const std::string& Value) { return typed ? ">" + Value + "<" : "\"" + Value + "\""; };
    struct Written {
        std::string now;
        std::string before;  // as earlier files hold it
    };
    // Each "now" text must be found in the document as written; it is then replaced by the
    // 15-digit "before" text.
    const Written texts[] = {
        {"1.7976931348623157E308", "1.79769313486232E308"},
        {"225179981368.5248", "225179981368.525"},
        {"-1.7976931348623157E308", "-1.79769313486232E308"},
        {"0.1", "0.1"},
        {"0.3333333333333333", "0.333333333333333"},
    };
    for (const Written& t : texts) {
        const size_t at = text.find(quoted(t.now));
        ASSERT_NE(at, std::string::npos) << t.now;
        // at + 1 skips the delimiter. For example, the 18 characters of "0.3333333333333333"
        // become the 17 characters of "0.333333333333333", and the file is shorter by one byte.
        text.replace(at + 1, t.now.size(), t.before);
    }
    WriteFile(PathOf("earlier.xml"), text);
    TRecordingLog log;
    Owned<TkelXMLReader> reader = Reader(typed, "earlier.xml", &log);
    Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("S")));
    ASSERT_NE(copy, nullptr);
    // The 15-digit text rounds to more than the largest double, yet it must read as that double,
    // with no 3537 logged (checked below).
    EXPECT_EQ(copy->Ratio, std::numeric_limits<double>::max());
    EXPECT_EQ(copy->Money.Raw(), int64_t{1} << 51);
    reader->BeginReadList("L");
    EXPECT_EQ(reader->ReadRealElement(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(reader->ReadRealElement(), 0.1);
    // The file now holds only 15 digits for 1/3, so this value is what must be read back.
    EXPECT_EQ(reader->ReadRealElement(), 0.333333333333333);
    EXPECT_TRUE(reader->EndReadList());
    EXPECT_FALSE(reader->HasErrors()) << (log.Find(3537) ? log.Find(3537)->Text : "");
}

// Each test runs twice, named with the suffix Plain for false and Typed for true.
INSTANTIATE_TEST_SUITE_P(Formats, XMLRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "Typed" : "Plain"; });

// ---------------------------------------------------------------- writer rules

TEST_F(XMLFormats, TextWithANulCharacterIsRefusedNotCut)
{
    // The length argument keeps the embedded NUL and the text after it; a constructor taking only
    // a const char* would stop at the NUL.
    Owned<TSample> sample(NewSample(std::string("nul\0inside", 10), 0));
    for (bool typed : {false, true}) {
        Owned<TkelXMLWriter> writer = Writer(typed, "nul.xml", false);
        // Both writers raise EWriteError for this text; neither writes the part before the NUL.
        EXPECT_THROW(writer->WriteObject("S", sample.Get()), rtl::EWriteError);
    }
}

TEST_F(XMLFormats, TypedWriterRefusesANameThatIsNoXMLName)
{
    Owned<TkelXMLWriter> writer = Writer(true, "bad.xml", false);
    // The typed writer uses property names as element names. A name with a blank, or one that
    // starts with a digit, is refused, while letters, digits, '_', '-' and '.' after a first
    // letter are accepted.
    EXPECT_THROW(writer->WriteIntegerProperty("two words", 1), rtl::EWriteError);
    EXPECT_THROW(writer->WriteIntegerProperty("1st", 1), rtl::EWriteError);
    EXPECT_NO_THROW(writer->WriteIntegerProperty("ok_name-2.x", 1));
}

TEST_F(XMLFormats, NothingReachesTheFileWithoutFlushAndEachFlushSavesTheWhole)
{
    {
        Owned<TkelXMLWriter> writer = Writer(false, "w.xml", false);
        writer->WriteIntegerProperty("A", 1);
    }
    // The first writer was freed without a flush, so the file was never created.
    EXPECT_FALSE(std::filesystem::exists(PathOf("w.xml")));

    Owned<TkelXMLWriter> writer = Writer(false, "w.xml", false);
    writer->WriteIntegerProperty("A", 1);
    writer->Flush();
    writer->WriteIntegerProperty("B", 2);
    // The second flush rewrites the whole document, so it holds both A and B and still ends with
    // the closing root tag; "\r\n</root>" is the 9 bytes compared below.
    writer->Flush();
    const std::string text = ReadFile(PathOf("w.xml"));
    EXPECT_NE(text.find("\"A\""), std::string::npos);
    EXPECT_NE(text.find("\"B\""), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 9), "\r\n</root>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()), {}), 1);  // no temporary file left
}

TEST_F(XMLFormats, FlushIntoAMissingFolderRaises)
{
    Owned<TkelXMLWriter> writer = Writer(false, "missing/w.xml", false);
    // Opening the writer on a missing folder does not raise; only the flush that creates the file
    // does.
    EXPECT_THROW(writer->Flush(), rtl::EFCreateError);
}

// A list of samples whose texts need escaping, are not ASCII or are 8-bit,
// long enough that the file is written in several pieces; one text is longer
// than a piece.
TkelList* NewTextGraph()
{
    const std::string texts[] = {"a<b>&\"c\" 'd'", "caf\xC3\xA9 \xE2\x82\xAC \xC3\xAB", "line\r\nbreak\ttab",
                                 "\xFF\x80 8-bit"};
    auto* list = rtl::New<TkelList>(0, 64, true);
    // There are 600 samples. Element 201 holds 100000 'x' characters followed by the UTF-8 bytes
    // of U+00E9; every other element takes text i % 4 from the table.
    for (int32_t i = 0; i < 600; ++i) {
        const std::string text =
            i == 201 ? std::string(100000, 'x') + "\xC3\xA9" : texts[static_cast<size_t>(i) % std::size(texts)];
        TSample* sample = NewSample(text, i);
        sample->Wide = u"\u00E9\u20AC";
        list->Add(sample);
    }
    return list;
}

TEST_F(XMLFormats, TheFileHoldsExactlyTheDocumentTextWrittenTwiceInOneProcess)
{
    Owned<TkelList> graph(NewTextGraph());
    // For each format, two new writers write the same graph. Each file must equal the writer's
    // DocumentText byte for byte, a second flush must leave it the same, and the second run must
    // match the first.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "plain");
        std::string first;
        for (int run = 0; run < 2; ++run) {
            Owned<TkelXMLWriter> writer = Writer(typed, "big.xml", true);
            writer->WriteObject("Graph", graph.Get());
            // The document text is taken before Flush, so it can be compared with what the flush
            // writes.
            const std::string document = writer->DocumentText();
            writer->Flush();
            const std::string file = ReadFile(PathOf("big.xml"));
            ASSERT_GT(file.size(), 300000u);
            // On a mismatch, std::mismatch gives the offset of the first byte that differs.
            EXPECT_TRUE(file == document) << "the file differs from the document at byte "
                                          << std::mismatch(file.begin(), file.end(), document.begin(),
                                                           document.end()).first - file.begin();
            writer->Flush();
            EXPECT_TRUE(ReadFile(PathOf("big.xml")) == document) << "a second flush";
            if (run == 0)
                first = file;
            else
                EXPECT_TRUE(file == first) << "a second writer in the same process";
        }
        // In the typed form, element text escapes '>' and leaves the quotes as they are; in the
        // plain form, the attribute escapes the quotes and leaves '>' as it is.
        const std::string escaped = typed ? "<Text type=\"String\">a&lt;b&gt;&amp;\"c\" 'd'</Text>"
                                          : "<property name=\"Text\" type=\"String\" value=\"a&lt;b>&amp;&quot;c&quot; 'd'\"/>";
        EXPECT_NE(first.find(escaped), std::string::npos);
        EXPECT_NE(first.find("caf\xC3\xA9 \xE2\x82\xAC \xC3\xAB"), std::string::npos);
        Owned<TkelXMLReader> reader = Reader(typed, "big.xml");
        Owned<TkelList> copy(rtl::As<TkelList>(reader->ReadObject("Graph")));
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(reader->HasErrors());
        ASSERT_EQ(copy->GetSize(), graph->GetSize());
        // Elements 0, 1 and 3 take texts 0, 1 and 3, and element 4 wraps back to text 0.
        for (int32_t i : {0, 1, 3, 4})
            EXPECT_EQ(rtl::As<TSample>(copy->GetElement(i))->Text, rtl::As<TSample>(graph->GetElement(i))->Text);
    }
}

// The file size limit of the process, lowered for the lifetime of the object;
// a write beyond it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t Bytes)
    {
        // The old limit and handler are saved first so the destructor can restore them. SIGXFSZ is
        // ignored before the limit is lowered, so no write in between can end the process.
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = FOld;
        // Only the soft limit is lowered; the hard limit stays as it was, so the destructor can
        // raise the soft limit again.
        lowered.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the old handler, so no write can reach the lowered limit
        // while the default action is back in place.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

TEST_F(XMLFormats, AWriteThatFailsPartWayLeavesTheOldFileAndNoPartOfTheNew)
{
    Owned<TkelList> graph(NewTextGraph());
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "plain");
        // The file of an earlier save, which a failed save must leave whole.
        const std::string old = Write(typed, false, [](TkelXMLWriter& w) { w.WriteIntegerProperty("Old", 1); }, "w.xml");
        // The writer opens the same w.xml, which now holds the small earlier document.
        Owned<TkelXMLWriter> writer = Writer(typed, "w.xml", true);
        writer->WriteObject("Graph", graph.Get());
        {
            // 200000 bytes is below the more than 300000 bytes of this document but above the size
            // of the earlier file, so the flush fails part way.
            FileSizeLimit limit(200000);
            EXPECT_THROW(writer->Flush(), rtl::EFCreateError);
        }
        // The failed flush left the earlier file unchanged, with no part of the new document in
        // it.
        EXPECT_EQ(ReadFile(PathOf("w.xml")), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()), {}), 1)
            << "no temporary file is left";
        // Once there is room again the same writer saves the whole document.
        writer->Flush();
        // After the failed flush the writer still holds its whole document, and this flush writes
        // all of it.
        EXPECT_TRUE(ReadFile(PathOf("w.xml")) == writer->DocumentText());
    }
}

// ---------------------------------------------------------------- reader problems

TEST_F(XMLFormats, OtherDocumentNameIsReportedAndNothingIsRead)
{
    // Written under the document name "Doc" and then opened as "Other".
    Write(false, false, [](TkelXMLWriter& w) { w.WriteIntegerProperty("A", 1); });
    TRecordingLog log;
    Owned<TkelXMLReader> reader = Reader(false, "out.xml", &log, "Other");
    EXPECT_FALSE(reader->Loaded());
    EXPECT_EQ(Errors(log), (std::vector<int32_t>{4310}));
    // The check of the root name reports the same error, with the same text, as a file with no
    // root node.
    EXPECT_EQ(log.Find(4310)->Text,
              "Error loading XML file '" + PathOf("out.xml") + "': no root node or multiple root nodes found.");
    // Reading from a reader that failed to load answers the default 0 and logs 3524, the same code
    // a missing list gives.
    EXPECT_EQ(reader->ReadIntegerProperty("A"), 0);
    EXPECT_EQ(log.Count(3524), 1);
    EXPECT_TRUE(reader->HasErrors());
    // Nothing was loaded, so there is no header object.
    EXPECT_EQ(reader->Header(), nullptr);
}

TEST_F(XMLFormats, TwoRootElementsAreReported)
{
    TRecordingLog log;
    Owned<TkelXMLReader> reader =
        ReaderOf(false, "<doc><root name=\"Doc\"/><x><root name=\"Doc\"/></x></doc>", &log);
    EXPECT_EQ(Errors(log), (std::vector<int32_t>{4310}));
}

// The file is read in pieces of 1 MiB and its root tags counted piece by
// piece: a second root element whose tag straddles the end of a piece is found
// all the same.
TEST_F(XMLFormats, SecondRootElementIsFoundWhereverItsTagFallsInTheFile)
{
    constexpr size_t kPiece = size_t(1) << 20;
    // The padding sits inside an XML comment, so only the two root tags count. head is 21 bytes
    // and inner is 6.
    const std::string head = "<root name=\"Doc\"><!--";
    const std::string inner = "--><x>";
    for (size_t before = 0; before <= 7; ++before) {
        SCOPED_TRACE(before);
        // The nested tag's '<' lands `before` bytes before the end of the first piece.
        const size_t padding = kPiece - before - head.size() - inner.size();
        const std::string text = head + std::string(padding, 'p') + inner + "<root name=\"Doc\"/></x></root>";
        // The search starts at 1 to skip the outer root tag at byte 0.
        ASSERT_EQ(text.find("<root", 1), kPiece - before);
        TRecordingLog log;
        Owned<TkelXMLReader> reader = ReaderOf(false, text, &log);
        EXPECT_FALSE(reader->Loaded());
        EXPECT_EQ(Errors(log), (std::vector<int32_t>{4310}));
    }
}

TEST_F(XMLFormats, FilesThatCannotBeLoadedAreReportedWithTheReason)
{
    TRecordingLog log;
    Owned<TkelXMLReader> missing = Reader(false, "none.xml", &log);
    ASSERT_EQ(Errors(log), (std::vector<int32_t>{4300}));
    // The message names the file twice and ends in two points.
    EXPECT_EQ(log.Find(4300)->Text, "Error loading XML file '" + PathOf("none.xml") +
                                       "': IXMLDomDocument was unable to load " + PathOf("none.xml") + "..");
    EXPECT_TRUE(missing->HasErrors());

    log.Entries.clear();
    // The object tag is never closed, so the parse fails and the log text carries the parser's
    // reason, the file's URL and the source text.
    Owned<TkelXMLReader> broken = ReaderOf(false, "<root name=\"Doc\">\r\n  <object name=\"x\"\r\n</root>", &log);
    ASSERT_EQ(Errors(log), (std::vector<int32_t>{4300}));
    EXPECT_NE(log.Find(4300)->Text.find("Reason: "), std::string::npos);
    EXPECT_NE(log.Find(4300)->Text.find(" ,URL: " + PathOf("in.xml") + " ,SrcText: "), std::string::npos);
    EXPECT_TRUE(broken->HasErrors());
    // Once the load has failed, every read answers nil.
    EXPECT_EQ(broken->ReadObject("x"), nullptr);
}

TEST_F(XMLFormats, ExternalEntitiesAreNeverResolved)
{
    const std::string secret = PathOf("secret.txt");
    WriteFile(secret, "SECRET");
    // The DOCTYPE declares an external entity that points to a file in the temporary folder, and
    // the Text property uses that entity.
    const std::string text = "<!DOCTYPE root [<!ENTITY x SYSTEM \"file://" + secret + "\">]>\r\n" + XMLHeader(false) +
                             "\r\n  <object name=\"S\" type=\"TSample\">"
                             "<property name=\"Text\" type=\"String\" value=\"&x;\"/></object>\r\n</root>";
    Owned<TkelXMLReader> reader = ReaderOf(false, text);
    // The document must still load; the test is that the file's content never appears in the
    // value.
    ASSERT_TRUE(reader->Loaded());
    Owned<TSample> sample(rtl::As<TSample>(reader->ReadObject("S")));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->Text.find("SECRET"), std::string::npos);
}

TEST_F(XMLFormats, BadValuesAreReportedAndReadAsDefaults)
{
    struct Case {
        const char* type;
        const char* value;
        // reportedAs is the type named in the error message. An Enumeration value is reported as
        // 'Integer'.
        const char* reportedAs;
    };
    // The bad values are lower-case "true" (the writer writes "True"), trailing letters, a number
    // beyond the 32-bit range, an empty enumeration, a decimal given for Int64, a doubled point,
    // and two characters for a Char.
    const Case cases[] = {
        {"Boolean", "true", "Boolean"},  {"Integer", "12x", "Integer"},    {"Integer", "99999999999", "Integer"},
        {"Enumeration", "", "Integer"},  {"Int64", "1.0", "Int64"},        {"Real", "1..5", "Real"},
        {"Char", "ab", "Char"},
    };
    for (const Case& c : cases) {
        // Each case is a new document holding the single property P.
        const std::string text = XMLHeader(false) + "\r\n  <property name=\"P\" type=\"" + c.type +
                                 "\" value=\"" + c.value + "\"/>\r\n</root>";
        TRecordingLog log;
        Owned<TkelXMLReader> reader = ReaderOf(false, text, &log);
        const std::string type = c.type;
        // Each type's read method must answer its default value: false, 0, 0.0 or NUL.
        if (type == "Boolean")
            EXPECT_FALSE(reader->ReadBooleanProperty("P"));
        else if (type == "Integer")
            EXPECT_EQ(reader->ReadIntegerProperty("P"), 0);
        else if (type == "Enumeration")
            EXPECT_EQ(reader->ReadEnumProperty("P"), 0);
        else if (type == "Int64")
            EXPECT_EQ(reader->ReadInt64Property("P"), 0);
        else if (type == "Real")
            EXPECT_EQ(reader->ReadRealProperty("P"), 0.0);
        else
            EXPECT_EQ(reader->ReadCharProperty("P"), '\0');
        // Exactly one error, 3537, for each case, with a message that quotes the bad value.
        ASSERT_EQ(Errors(log), (std::vector<int32_t>{3537})) << c.type << " " << c.value;
        EXPECT_EQ(log.Find(3537)->Text,
                  std::string("Error interpreting value '") + c.value + "' as type '" + c.reportedAs + "'.");
        EXPECT_TRUE(reader->HasErrors());
    }
}

TEST_F(XMLFormats, MissingNodesAndWrongTypesAreReported)
{
    const std::string text = XMLHeader(false) + "\r\n" +
                             Lines({"  <property name=\"P\" type=\"String\" value=\"x\"/>",
                                    "  <list name=\"L\">", "    <element type=\"String\" value=\"y\"/>", "  </list>",
                                    "</root>"});
    TRecordingLog log;
    Owned<TkelXMLReader> reader = ReaderOf(false, text, &log);
    // The document itself loads cleanly; every error below comes from the reads that follow.
    EXPECT_FALSE(reader->HasErrors());
    EXPECT_EQ(reader->ReadObject("Nothing"), nullptr);
    EXPECT_EQ(reader->ReadIntegerProperty("P"), 0);
    EXPECT_EQ(reader->ReadStringProperty("Q"), "");
    reader->BeginReadList("L");
    EXPECT_EQ(reader->ReadIntegerElement(), 0);
    // The list holds only one element, so this second read goes beyond its end.
    EXPECT_EQ(reader->ReadIntegerElement(), 0);
    EXPECT_TRUE(reader->EndReadList());
    // The reads give five errors, in this order. The type messages name the property and the
    // element, and an element is named by its index, as in "elt_0".
    EXPECT_EQ(Errors(log), (std::vector<int32_t>{3523, 3528, 3524, 3533, 3531}));
    EXPECT_EQ(log.Find(3528)->Text, "Cannot read property: incorrect type 'String' for property 'P', expected 'Integer'.");
    EXPECT_EQ(log.Find(3533)->Text,
              "Cannot read element: incorrect type 'String' for element 'elt_0', expected: 'Integer'.");
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(XMLFormats, MissingListReadsAsEmptyAndIsReported)
{
    TRecordingLog log;
    Owned<TkelXMLReader> reader = ReaderOf(false, XMLHeader(false) + "\r\n</root>", &log);
    reader->BeginReadList("Gone");
    // A missing list ends at once, so a read loop on it runs zero times.
    EXPECT_TRUE(reader->EndReadList());
    EXPECT_EQ(Errors(log), (std::vector<int32_t>{3524}));
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(XMLFormats, UnregisteredClassReadsAsNilAndTheNextNodeIsRead)
{
    const std::string text = XMLHeader(false) + "\r\n" +
                             Lines({"  <object name=\"U\" type=\"TUnknown\">",
                                    "    <property name=\"A\" type=\"Integer\" value=\"1\"/>", "  </object>",
                                    "  <property name=\"N\" type=\"Integer\" value=\"5\"/>", "</root>"});
    TRecordingLog log;
    Owned<TkelXMLReader> reader = ReaderOf(false, text, &log);
    // The unknown class reads as nil, and the reader moves past the object's node, so N is still
    // found with its value 5.
    EXPECT_EQ(reader->ReadObject("U"), nullptr);
    EXPECT_EQ(reader->ReadIntegerProperty("N"), 5);
    EXPECT_EQ(Errors(log), (std::vector<int32_t>{3522}));
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(XMLFormats, ReferenceToAnIdNeverReadIsNilAndReported)
{
    for (bool typed : {false, true}) {
        // No object with id 7 was ever read, so in both formats the reference resolves to nil and
        // is counted as an error.
        const std::string body = typed ? "  <TSample name=\"R\" reference=\"True\" id=\"7\"/>"
                                       : "  <reference name=\"R\" id=\"7\"/>";
        const std::string text = (typed ? TypedHeader(true) : XMLHeader(true)) + "\r\n" + body + "\r\n</root>";
        Owned<TkelXMLReader> reader = ReaderOf(typed, text);
        EXPECT_EQ(reader->ReadObject("R"), nullptr);
        EXPECT_TRUE(reader->HasErrors());
    }
}

TEST_F(XMLFormats, OtherVersionIsReadWithoutReferencing)
{
    std::string text = XMLHeader(true);
    // The 32 characters replaced are exactly the Major property's name, type and value; only the
    // value changes, from 1 to 2.
    text.replace(text.find("\"Major\" type=\"Integer\" value=\"1\""), 32, "\"Major\" type=\"Integer\" value=\"2\"");
    TRecordingLog log;
    Owned<TkelXMLReader> reader = ReaderOf(false, text + "\r\n</root>", &log);
    // The header asks for referencing, but the unsupported version 2.0.0 turns it off.
    EXPECT_FALSE(reader->ObjectReferencing());
    EXPECT_EQ(Errors(log), (std::vector<int32_t>{3554}));
    EXPECT_EQ(log.Find(3554)->Text, "Error reading header: version 2.0.0 not supported.");
}

TEST_F(XMLFormats, MissingHeaderIsReported)
{
    TRecordingLog log;
    // A root element without a header still loads, but reading the header logs 3523 and 3550.
    Owned<TkelXMLReader> reader = ReaderOf(false, "<root name=\"Doc\"/>", &log);
    EXPECT_TRUE(reader->Loaded());
    EXPECT_EQ(Errors(log), (std::vector<int32_t>{3523, 3550}));
}

// ---------------------------------------------------------------- typed reading

TEST_F(XMLFormats, TypedPropertyWithoutTypeIsTakenByItsElementName)
{
    // In the typed form, an element without a type attribute takes its element name as its type.
    // The nil element reads as nil without an error, and the blank-only text of Blank is kept as
    // it is.
    const std::string text = TypedHeader(false) + "\r\n" +
                             Lines({"  <Integer>12</Integer>", "  <Count>3</Count>", "  <nil name=\"Owner\"/>",
                                    "  <Blank type=\"String\">   </Blank>", "</root>"});
    TRecordingLog log;
    Owned<TkelXMLReader> reader = ReaderOf(true, text, &log);
    EXPECT_EQ(reader->ReadIntegerProperty("Integer"), 12);
    EXPECT_EQ(reader->ReadIntegerProperty("Count"), 0);  // its type would be "Count"
    EXPECT_EQ(reader->ReadObjectProperty("Owner"), nullptr);
    EXPECT_EQ(reader->ReadStringProperty("Blank"), "   ");
    EXPECT_EQ(Errors(log), (std::vector<int32_t>{3528}));
}

TEST_F(XMLFormats, TypedReaderTakesIndentedDocumentsWrittenByHand)
{
    // The indentation here uses LF and tabs, the version holds only Major, the real elements carry
    // no type attribute, and a line end follows the closing root tag.
    const std::string text = "<root name=\"Doc\">\n\t<TkelSerializationHeader name=\"Header\">\n"
                             "\t\t<TkelVersion name=\"Version\"><Major type=\"Integer\">1</Major></TkelVersion>\n"
                             "\t\t<ObjectReferencingOn type=\"Boolean\">True</ObjectReferencingOn>\n"
                             "\t</TkelSerializationHeader>\n\t<list name=\"R\">\n\t\t<Real>2.25</Real>\n"
                             "\t\t<Real>-0.5</Real>\n\t</list>\n</root>\n";
    TRecordingLog log;
    Owned<TkelXMLReader> reader = ReaderOf(true, text, &log);
    // The header's referencing flag is read even though three of the version fields are missing.
    EXPECT_TRUE(reader->ObjectReferencing());
    EXPECT_EQ(log.Count(3524), 3);  // Minor, Release, Deployment
    reader->BeginReadList("R");
    std::vector<double> values;
    // Without type attributes, the <Real> elements are taken by their element name, as with the
    // Integer element above.
    while (!reader->EndReadList())
        values.push_back(reader->ReadRealElement());
    EXPECT_EQ(values, (std::vector<double>{2.25, -0.5}));
}

}  // namespace
