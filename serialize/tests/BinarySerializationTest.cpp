/*
 * Checks the binary serialisation format through TkelBinaryWriter and TkelBinaryReader over memory
 * streams. It pins exact bytes, round-trips object graphs, and checks how header block bytes are
 * encoded and decoded. It also checks log traces, damaged or cut input, and writer failures.
 * Expected streams are built with the Bytes helper, one block at a time. Each block is a header
 * byte, a length-prefixed name and a value. Per the encoding test, the byte is the block id times
 * 32 plus the kind code. SetUp registers the test classes before each test, and TearDown undoes
 * that afterwards.
 */
#include "ClassBuilder.h"
#include "Exceptions.h"
#include "SerializationTestSupport.h"
#include "Streams.h"
#include "kelBinarySerialization.h"
#include "kelList.h"
#include "kelObjectReference.h"
#include "kelSerializationHeader.h"
#include "kelSets.h"
#include "kelTreeSet.h"
#include "kelVersion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace sertest;

namespace {

// The fixture writes through Write and reads through Reader, so each test only states the calls
// and the bytes it expects.
class BinarySerialization : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }
    // FailOnRead is a static switch on TCustom: it is cleared here so that a test that set it
    // cannot make later tests' custom reads raise.
    void TearDown() override
    {
        TCustom::FailOnRead = false;
        UnregisterTestClasses();
    }

    // The bytes a writer produces for Body (flushed).
    static std::string Write(bool Referencing, const std::function<void(TkelBinaryWriter&)>& Body,
                             int32_t BufferSize = 4096, TkelLog* Log = nullptr)
    {
        // A memory stream receives the bytes; the writer is built with rtl::New, and the header
        // reaches the stream's buffer at construction, before Body runs.
        Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), Log, Referencing, BufferSize));
        Body(*writer);
        // Without Flush, only whole buffers reach the stream (see
        // WriterFlushesOnlyWholeBuffersUntilFlush), so the tail of the data would be missing.
        writer->Flush();
        return StreamBytes(stream.Get());
    }

    // A reader over Data; the stream lives as long as the fixture.
    Owned<TkelBinaryReader> Reader(const std::string& Data, TkelLog* Log = nullptr, int32_t BufferSize = 4096)
    {
        // The stream is kept in FStreams rather than in the caller's scope, because the returned
        // reader keeps reading from it after this call returns.
        FStreams.emplace_back(StreamOf(Data));
        return Owned<TkelBinaryReader>(rtl::New<TkelBinaryReader>(FStreams.back().Get(), Log, BufferSize));
    }

    std::vector<Owned<rtl::TMemoryStream>> FStreams;
};

// ---------------------------------------------------------------- exact bytes

TEST_F(BinarySerialization, HeaderIsWrittenWithoutIdAndCarriesTheReferencingSwitch)
{
    // Both values of the switch must give the same 153-byte header apart from the switch itself,
    // each compared in full against the helper's layout.
    for (bool referencing : {false, true}) {
        std::string bytes = Write(referencing, [](TkelBinaryWriter&) {});
        Bytes expected;
        expected.StreamHeader(referencing);
        EXPECT_EQ(expected.Size(), 153u);
        EXPECT_EQ(Hex(bytes), Hex(expected.Data())) << "referencing " << referencing;
    }
}

TEST_F(BinarySerialization, EmptyListIsWrittenAsItsCountsAndAnEmptyList)
{
    Owned<TkelList> list(rtl::New<TkelList>());
    std::string bytes = Write(true, [&](TkelBinaryWriter& w) { w.WriteObject("L", list.Get()); });

    Bytes expected;
    expected.StreamHeader(true);
    // With referencing on, an object block carries its id (0 for the first object) before its
    // class name; the list's own properties follow as property blocks.
    expected.Block(0x00, "L").Int32(0).Str("TkelList");
    expected.Block(0x27, "Size").Int32(0);
    // An empty TkelList made with no arguments writes a block size of 1000, a size of 0 and
    // RefCountEnabled as byte 1.
    expected.Block(0x27, "BlockSize").Int32(1000);
    expected.Block(0x26, "RefCountEnabled").Byte(1);
    // The list body opens with a begin-list block named after the container, L here, and is closed
    // by the single end-list byte 0x80, with nothing between.
    expected.Block(0x60, "L").Byte(0x80);
    EXPECT_EQ(Hex(bytes), Hex(expected.Data()));
}

TEST_F(BinarySerialization, IntegerElementIsHeaderNameAndValue)
{
    std::string bytes = Write(false, [](TkelBinaryWriter& w) {
        w.BeginWriteList("N");
        w.WriteIntegerElement(5);
        w.EndWriteList();
    });
    // An element block names itself after its position: header byte 0x47, name length 5, elt_0,
    // then the Integer value 5; the list then ends with 0x80.
    const std::string element = Bytes().Byte(0x47).Int32(5).Raw("elt_0").Int32(5).Byte(0x80).Data();
    // The data skips the 153 header bytes and the 6-byte begin-list block: 1 header byte, a 4-byte
    // name length and the one-letter name N.
    EXPECT_EQ(Hex(bytes.substr(153 + 6)), Hex(element));
}

// A small graph of every property kind, shared references and nil, pinned byte
// for byte: stored data depends on this layout.
TEST_F(BinarySerialization, SmallGraphHasExactBytes)
{
    Owned<TSample> root(NewSample("ab", -2));
    // Wide strings are stored as a count of UTF-16 units and then the little-endian units: these
    // two characters give a count of 2 and 4 bytes.
    root->Wide = u"\u00E9\u20AC";
    root->Letter = 'x';
    root->Flag = true;
    root->Shade = TShade::shDark;
    root->Big = 0x0102030405060708;
    root->Ratio = 1.5;
    root->Single = 0.25f;
    // Currency is held as ten-thousandths, so raw 125000 is 12.5; it is written as a Real block
    // holding that double.
    root->Money = rtl::Currency::FromRaw(125000);  // 12.5
    TSample* child = NewSample("c", 3);
    root->SetChild(child);
    root->SetPeer(child);

    std::string bytes = Write(true, [&](TkelBinaryWriter& w) {
        w.WriteObject("Root", root.Get());
        w.WriteObject("Again", root.Get());
    });

    // The properties of TSample in the order the writer emits them; the Single and Money
    // properties both travel as doubles under the Real kind.
    auto sampleValues = [](Bytes& b, std::string_view text, std::string_view wide, uint8_t letter, uint8_t flag,
                           int32_t shade, int32_t count, int64_t big, double ratio, double single, double money) {
        b.Block(0x23, "Text").Str(text);
        b.Block(0x24, "Wide").Int32(static_cast<int32_t>(wide.size() / 2)).Raw(wide);
        b.Block(0x25, "Letter").Byte(letter);
        b.Block(0x26, "Flag").Byte(flag);
        b.Block(0x27, "Shade").Int32(shade);
        b.Block(0x27, "Count").Int32(count);
        b.Block(0x28, "Big").Int64(big);
        b.Block(0x29, "Ratio").Double(ratio);
        b.Block(0x29, "Single").Double(single);
        b.Block(0x29, "Money").Double(money);
    };
    Bytes expected;
    expected.StreamHeader(true);
    expected.Block(0x00, "Root").Int32(0).Str("TSample");
    // TShade::shDark is written as ordinal 2, and the float 0.25 widens to the double 0.25 without
    // change.
    sampleValues(expected, "ab", std::string_view("\xE9\x00\xAC\x20", 4), 'x', 1, 2, -2, 0x0102030405060708, 1.5,
                 0.25, 12.5);
    // The child is the second object written, so it gets id 1, under a property-object block
    // rather than a root block.
    expected.Block(0x20, "Child").Int32(1).Str("TSample");
    sampleValues(expected, "c", "", 0, 0, 0, 3, 0, 0, 0, 0);
    // The child's own Child, Other and Peer are nil, each a nil-object property block with no
    // value bytes.
    expected.Block(0x21, "Child").Block(0x21, "Other").Block(0x21, "Peer");
    expected.Block(0x21, "Other");
    // The root's Peer is the child already written, so only a reference block with id 1 follows.
    expected.Block(0x22, "Peer").Int32(1);
    // A second top-level write of the root becomes a root-level reference to id 0 instead of a
    // second copy.
    expected.Block(0x02, "Again").Int32(0);
    EXPECT_EQ(Hex(bytes), Hex(expected.Data()));
}

// ---------------------------------------------------------------- round trips

TEST_F(BinarySerialization, RichGraphReadsBackEqualWithEveryBufferSize)
{
    Owned<TSample> original(NewRichGraph());
    // Buffer sizes of 1 and 7 split every value across buffer refills; 32768 holds the whole
    // stream at once.
    for (int32_t bufferSize : {1, 7, 32768}) {
        std::string bytes = Write(true, [&](TkelBinaryWriter& w) { w.WriteObject("Graph", original.Get()); },
                                  bufferSize);
        Owned<TkelBinaryReader> reader = Reader(bytes, nullptr, bufferSize);
        EXPECT_TRUE(reader->ObjectReferencing());
        Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("Graph")));
        ASSERT_NE(copy, nullptr) << "buffer " << bufferSize;
        EXPECT_FALSE(reader->HasErrors());
        EXPECT_TRUE(SameGraph(original.Get(), copy.Get())) << "buffer " << bufferSize;
        // Shared stays shared: the list's first element is the grandchild.
        auto* list = rtl::As<TkelList>(copy->GetOther());
        // With referencing on, identity must survive: one object reached through the list, Child
        // and Peer is read back as one object.
        EXPECT_EQ(list->ElementAt(0), copy->GetChild()->GetChild());
        EXPECT_EQ(copy->GetPeer(), copy->GetChild()->GetChild());
    }
}

TEST_F(BinarySerialization, GraphWithoutSharingReadsBackEqualWithoutReferencing)
{
    Owned<TSample> original(NewSample("top", 1));
    TSample* middle = NewSample("middle", 2);
    middle->Wide = u"\U0001F600";
    original->SetChild(middle);
    middle->SetChild(NewSample("leaf", 3));
    auto* list = rtl::New<TkelList>();
    list->Add(rtl::New<TkelIntegerItem>(-1));
    original->SetOther(list);

    std::string bytes = Write(false, [&](TkelBinaryWriter& w) { w.WriteObject("G", original.Get()); });
    Owned<TkelBinaryReader> reader = Reader(bytes);
    // The switch read back from the header is off, and the graph has no sharing, so every object
    // is written in full exactly once.
    EXPECT_FALSE(reader->ObjectReferencing());
    Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("G")));
    EXPECT_FALSE(reader->HasErrors());
    EXPECT_TRUE(SameGraph(original.Get(), copy.Get()));
}

TEST_F(BinarySerialization, SecondWriteOfAnObjectIsAReferenceToTheSameObject)
{
    Owned<TSample> sample(NewSample("once", 1));
    std::string bytes = Write(true, [&](TkelBinaryWriter& w) {
        w.WriteObject("A", sample.Get());
        w.WriteObject("B", sample.Get());
    });
    // The last bytes must be the root-level reference to id 0, not a second full copy of the
    // object.
    const std::string tail = Bytes().Block(0x02, "B").Int32(0).Data();
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - tail.size())), Hex(tail));

    Owned<TkelBinaryReader> reader = Reader(bytes);
    Owned<TSample> a(rtl::As<TSample>(reader->ReadObject("A")));
    // B resolves to the same object as A, which the Owned for A frees, so B is not given an Owned
    // of its own.
    TSample* b = rtl::As<TSample>(reader->ReadObject("B"));
    EXPECT_EQ(a.Get(), b);
    EXPECT_FALSE(reader->HasErrors());
}

TEST_F(BinarySerialization, ListOfThreeKeepsItsElementsAndBlockSize)
{
    Owned<TkelList> list(rtl::New<TkelList>(0, 7, true));
    TkelIntegerItem* shared = rtl::New<TkelIntegerItem>(1);
    list->Add(shared);
    list->Add(rtl::New<TkelIntegerItem>(2));
    list->Add(shared);
    std::string bytes = Write(true, [&](TkelBinaryWriter& w) { w.WriteObject("L", list.Get()); });
    // Each of the three elements is written under its positional name, including the third, which
    // repeats the first.
    for (const char* name : {"elt_0", "elt_1", "elt_2"})
        EXPECT_NE(bytes.find(name), std::string::npos) << name;

    Owned<TkelBinaryReader> reader = Reader(bytes);
    Owned<TkelList> copy(rtl::As<TkelList>(reader->ReadObject("L")));
    ASSERT_EQ(copy->GetSize(), 3);
    EXPECT_EQ(copy->GetBlockSize(), 7);
    // The shared item comes back as one object that appears twice, and its count shows both places
    // in the list hold it.
    EXPECT_EQ(copy->ElementAt(0), copy->ElementAt(2));
    EXPECT_EQ(rtl::As<TkelIntegerItem>(copy->ElementAt(0))->RefCount(), 2);
    EXPECT_EQ(rtl::As<TkelIntegerItem>(copy->ElementAt(1))->GetValue(), 2);
}

TEST_F(BinarySerialization, TreeSetReadsBackWithNamesParentsAndCarriedObjects)
{
    TkelTreeSet* tree = rtl::New<TkelTreeSet>("Root");
    tree->Add("a", rtl::New<TkelIntegerItem>(1));
    tree->Add("b", nullptr);
    tree->AddByPath("a", "c", rtl::New<TkelStringItem>("see"));
    tree->AddByPath("a", "d", nullptr);
    std::string bytes = Write(true, [&](TkelBinaryWriter& w) { w.WriteObject("T", tree); });
    // The tree is freed with Free once it has been written; the copy read back does not depend on
    // it.
    tree->Free();

    Owned<TkelBinaryReader> reader = Reader(bytes);
    Owned<TkelTreeSet> copy(rtl::As<TkelTreeSet>(reader->ReadObject("T")));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(reader->HasErrors());
    // After reading, the copy's only count is the reference handed to the caller; the parts of the
    // tree pointing back to it add none.
    EXPECT_EQ(copy->RefCount(), 1);  // the caller's reference
    EXPECT_EQ(copy->GetRoot(), copy.Get());
    EXPECT_EQ(copy->GetTree(), copy.Get());
    EXPECT_EQ(copy->GetSize(), 5);
    // Items are looked up by location (the tree's name, then the path) and by path (without the
    // tree's name).
    TkelTreeItem* c = copy->GetItemByLocation("Root.a.c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetPath(), "a.c");
    EXPECT_EQ(c->GetParent(), copy->GetItemByPath("a"));
    EXPECT_EQ(c->GetTree(), copy.Get());
    EXPECT_EQ(rtl::As<TkelStringItem>(c->GetObject())->GetValue(), "see");
    EXPECT_EQ(rtl::As<TkelIntegerItem>(copy->GetByPath("a"))->GetValue(), 1);
    EXPECT_FALSE(copy->IsElement("b"));
}

TEST_F(BinarySerialization, CustomSerializableObjectWritesAndReadsItself)
{
    TRecordingLog writeLog;
    TRecordingLog readLog;
    readLog.SetLevel(llAll);
    Owned<TCustom> custom(rtl::New<TCustom>());
    custom->Tag = "tagged";
    custom->Numbers = {3, 1, 2};
    // A 64-byte buffer makes the custom object's data cross buffer boundaries; writeLog records
    // the writer's traces.
    std::string bytes = Write(false, [&](TkelBinaryWriter& w) { w.WriteObject("C", custom.Get()); }, 64, &writeLog);
    EXPECT_EQ(writeLog.Count(1217), 1);
    EXPECT_EQ(writeLog.Count(1218), 1);
    // Only the header and its version trace as 1203: the custom object traces through its own
    // codes 1217 and 1218 instead.
    EXPECT_EQ(writeLog.Count(1203), 2);  // the header and its version only

    Owned<TkelBinaryReader> reader = Reader(bytes, &readLog);
    Owned<TCustom> copy(rtl::As<TCustom>(reader->ReadObject("C")));
    EXPECT_EQ(copy->Tag, "tagged");
    EXPECT_EQ(copy->Numbers, (std::vector<int32_t>{3, 1, 2}));
    // llAll lets the reader's detailed traces reach the log, so the custom object's read codes
    // 3117 and 3118 can be counted.
    EXPECT_EQ(readLog.Count(3117), 1);
    EXPECT_EQ(readLog.Count(3118), 1);
}

// ---------------------------------------------------------------- header blocks

TEST_F(BinarySerialization, DecodeKeepsPreviousBlockIdAndKindForBytesItDoesNotKnow)
{
    struct Case {
        uint8_t previous;
        uint8_t byte;
        TkelHeaderBlockId id;
        TkelHeaderBlockKind kind;
    };
    // Each case decodes Byte over a block that last decoded Previous, so a part the byte does not
    // name keeps its earlier value.
    const Case cases[] = {
        {0x47, 0x00, hbiRoot, hbkObject},       // code 0 reads as an object, never hbkNone
        {0x23, 0xC7, hbiProperty, hbkInteger},  // id 6: the previous id stays
        {0x47, 0xA1, hbiElement, hbkNilObject}, // 0xA0 and above: the previous id stays
        {0x47, 0x2A, hbiProperty, hbkInteger},  // code 10: the previous kind stays
        {0x23, 0x5F, hbiElement, hbkString},    // code 31
        {0x23, 0xFF, hbiProperty, hbkString},   // neither part known
        {0x00, 0x80, hbiEndList, hbkObject},
        {0x00, 0x89, hbiEndList, hbkReal},
    };
    for (const Case& c : cases) {
        TkelHeaderBlock block(c.previous);
        block.Decode(c.byte);
        EXPECT_EQ(block.GetId(), c.id) << std::hex << int(c.byte);
        EXPECT_EQ(block.GetKind(), c.kind) << std::hex << int(c.byte);
        // IsKnownByte accepts exactly the bytes whose id part is below 5 and whose kind code (the
        // low five bits) is at most 9.
        EXPECT_EQ(TkelHeaderBlock::IsKnownByte(c.byte), c.byte < 0xA0 && (c.byte & 0x1F) <= 9);
    }
    // A block built from the unknown byte 0xFF with no previous block falls back to the root id
    // and the none kind.
    TkelHeaderBlock fresh(static_cast<uint8_t>(0xFF));
    EXPECT_EQ(fresh.GetId(), hbiRoot);
    EXPECT_EQ(fresh.GetKind(), hbkNone);
}

TEST_F(BinarySerialization, EncodeGivesIdTimes32OrKindCode)
{
    // Encode gives id times 32 plus the kind code, with hbkNone counted as 0: a property Real is
    // 32 + 9 = 0x29, and an element NilObject is 64 + 1 = 0x41.
    EXPECT_EQ(TkelHeaderBlock(hbiRoot, hbkObject, "").Encode(), 0x00);
    EXPECT_EQ(TkelHeaderBlock(hbiBeginList, hbkNone, "").Encode(), 0x60);
    EXPECT_EQ(TkelHeaderBlock(hbiEndList, hbkNone, "").Encode(), 0x80);
    EXPECT_EQ(TkelHeaderBlock(hbiProperty, hbkReal, "").Encode(), 0x29);
    EXPECT_EQ(TkelHeaderBlock(hbiElement, hbkNilObject, "").Encode(), 0x41);
    // An id outside the known five encodes as 255, which Decode treats as unknown in both parts.
    EXPECT_EQ(TkelHeaderBlock(static_cast<TkelHeaderBlockId>(5), hbkObject, "").Encode(), 255);
    // Every kind from Object to Real survives an encode and decode unchanged, with the element id
    // kept.
    for (int kind = hbkObject; kind <= hbkReal; ++kind) {
        TkelHeaderBlock block(hbiElement, static_cast<TkelHeaderBlockKind>(kind), "");
        TkelHeaderBlock decoded(block.Encode());
        EXPECT_EQ(decoded.GetKind(), kind);
        EXPECT_EQ(decoded.GetId(), hbiElement);
    }
}

TEST_F(BinarySerialization, IdAndKindTexts)
{
    // These texts appear in log messages about wrong blocks, so they are pinned exactly as
    // written.
    EXPECT_STREQ(TkelHeaderBlock::IdToStr(hbiRoot), "hbiRoot");
    EXPECT_STREQ(TkelHeaderBlock::IdToStr(hbiBeginList), "hbiBeginReadList");
    EXPECT_STREQ(TkelHeaderBlock::IdToStr(hbiEndList), "hbiEndreadList");
    EXPECT_STREQ(TkelHeaderBlock::KindToStr(hbkNone), "hbkNone");
    EXPECT_STREQ(TkelHeaderBlock::KindToStr(hbkWideString), "hbkWideString");
    EXPECT_STREQ(TkelHeaderBlock::KindToStr(hbkReal), "hbkReal");
}

// ---------------------------------------------------------------- traces

TEST_F(BinarySerialization, WriterTracesNilObjectUnderItsOwnCallerName)
{
    TRecordingLog log;
    Write(false, [&](TkelBinaryWriter& w) {
        // Clearing inside Body drops the header's traces, so only the traces of the nil write are
        // left to check.
        log.Entries.clear();
        w.WriteObject("N", nullptr);
    }, 4096, &log);
    // A nil object is traced with three codes, in this order; the middle one names the calling
    // method and the object's name.
    ASSERT_EQ(log.Codes(), (std::vector<int32_t>{1205, 1206, 1208}));
    EXPECT_EQ(log.Entries[1].Origin, "TkelBinaryWriter.WriteObject()");
    EXPECT_EQ(log.Entries[1].Text, "Writer : writing nil value for object 'N'.");
}

TEST_F(BinarySerialization, ReaderReportsReferencingFromTheHeader)
{
    TRecordingLog log;
    std::string bytes = Write(true, [](TkelBinaryWriter&) {});
    Owned<TkelBinaryReader> reader = Reader(bytes, &log);
    // With the switch on, reading the header logs 3001; merely reporting it is not counted as an
    // error.
    const TRecordingLog::Entry* entry = log.Find(3001);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Text, "Reader : object referencing is turned on.");
    EXPECT_FALSE(reader->HasErrors());
}

// ---------------------------------------------------------------- damaged input

TEST_F(BinarySerialization, WrongPropertyNameLogsFoundAndExpectedAndGivesZero)
{
    TRecordingLog log;
    Owned<TkelBinaryReader> reader = Reader(Bytes().StreamHeader(false).Block(0x27, "B").Int32(7).Data(), &log);
    // The header itself is sound, so no error exists before the first property is asked for.
    EXPECT_FALSE(reader->HasErrors());
    // The next block is named B where A is asked for: the read gives 0 and logs both names under
    // 3540.
    EXPECT_EQ(reader->ReadIntegerProperty("A"), 0);
    const TRecordingLog::Entry* entry = log.Find(3540);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Text, "Incorrect name 'B', expected: 'A'.");
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, WrongKindAndIdAreReportedInOrder)
{
    TRecordingLog log;
    Owned<TkelBinaryReader> reader =
        Reader(Bytes().StreamHeader(false).Block(0x23, "A").Str("x").Block(0x43, "B").Str("y").Data(), &log);
    EXPECT_EQ(reader->ReadIntegerProperty("A"), 0);
    ASSERT_NE(log.Find(3546), nullptr);
    EXPECT_EQ(log.Find(3546)->Text, "Reader: incorrect header block kind 'hbkString', expected: 'hbkInteger'.");
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, DamageIsFlaggedWithoutALog)
{
    // Without a log, damage is still recorded, so HasErrors turns true even though nothing was
    // written out.
    Owned<TkelBinaryReader> reader = Reader(Bytes().StreamHeader(false).Block(0x27, "B").Int32(7).Data());
    EXPECT_EQ(reader->ReadIntegerProperty("A"), 0);
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, UnregisteredClassReadsAsNilAndIsReported)
{
    TRecordingLog log;
    Owned<TkelBinaryReader> reader = Reader(
        Bytes().StreamHeader(false).Block(0x00, "R").Str("TNoSuchClass").Block(0x27, "Value").Int32(1).Data(), &log);
    EXPECT_EQ(reader->ReadObject("R"), nullptr);
    ASSERT_NE(log.Find(3522), nullptr);
    EXPECT_EQ(log.Find(3522)->Text, "Metaclass 'TNoSuchClass' unregistered: instance cannot be instantiated.");
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, ObjectReadWithTheWrongClassIsFreedNotLeaked)
{
    TRecordingLog log;
    Bytes bytes;
    bytes.StreamHeader(false).Block(0x00, "L").Str("TLink");
    // Target expects a TSample but holds a whole list; the list is read, then freed, and reading
    // goes on with the next property.
    bytes.Block(0x20, "Target").Str("TkelList");  // a whole list where a TSample belongs
    bytes.Block(0x27, "Size").Int32(1).Block(0x27, "BlockSize").Int32(4).Block(0x26, "RefCountEnabled").Byte(1);
    bytes.Block(0x60, "Target").Block(0x40, "elt_0").Str("TkelIntegerItem").Block(0x27, "Value").Int32(5).Byte(0x80);
    // The properties after the rejected Target still reach the object: Number 9 and Shade ordinal
    // 1, which is shMedium.
    bytes.Block(0x27, "Number").Int32(9).Block(0x27, "Shade").Int32(1);
    Owned<TkelBinaryReader> reader = Reader(bytes.Data(), &log);
    Owned<TLink> link(rtl::As<TLink>(reader->ReadObject("L")));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTarget(), nullptr);
    EXPECT_EQ(link->Number, 9);
    EXPECT_EQ(link->Shade, TShade::shMedium);
    ASSERT_NE(log.Find(3528), nullptr);
    EXPECT_EQ(log.Find(3528)->Text,
              "Cannot read property: incorrect type 'TkelList' for property 'Target', expected 'TSample'.");
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, EnumerationOrdinalOutsideItsTypeIsNotStored)
{
    TRecordingLog log;
    Bytes bytes;
    bytes.StreamHeader(false).Block(0x00, "L").Str("TLink").Block(0x21, "Target");
    // Ordinal 7 is outside TShade, so Shade keeps shLight, and the value is reported under 3537.
    bytes.Block(0x27, "Number").Int32(1).Block(0x27, "Shade").Int32(7);
    Owned<TkelBinaryReader> reader = Reader(bytes.Data(), &log);
    Owned<TLink> link(rtl::As<TLink>(reader->ReadObject("L")));
    EXPECT_EQ(link->Shade, TShade::shLight);
    ASSERT_NE(log.Find(3537), nullptr);
    EXPECT_EQ(log.Find(3537)->Text, "Error interpreting value '7' as type 'TShade'.");
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, UnknownReferenceIdReadsAsNilAndIsReported)
{
    TRecordingLog log;
    // Nothing with id 42 was read, so the reference resolves to nil and is reported under 3537.
    Owned<TkelBinaryReader> reader = Reader(Bytes().StreamHeader(true).Block(0x02, "R").Int32(42).Data(), &log);
    EXPECT_EQ(reader->ReadObject("R"), nullptr);
    EXPECT_NE(log.Find(3537), nullptr);
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, ReferenceWithoutReferencingIsNotSuccess)
{
    // A reference block in a stream whose header has referencing off cannot resolve and is counted
    // as an error.
    Owned<TkelBinaryReader> reader = Reader(Bytes().StreamHeader(false).Block(0x02, "R").Int32(0).Data());
    EXPECT_EQ(reader->ReadObject("R"), nullptr);
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, DuplicateRefusedByASetIsFreed)
{
    Bytes bytes;
    bytes.StreamHeader(false).Block(0x00, "S").Str("TkelSet");
    bytes.Block(0x27, "Size").Int32(2).Block(0x27, "BlockSize").Int32(10).Block(0x26, "RefCountEnabled").Byte(1);
    bytes.Block(0x60, "S");
    // The two elements are equal integer items: the set keeps one, and the refused one is freed
    // rather than left behind.
    bytes.Block(0x40, "elt_0").Str("TkelIntegerItem").Block(0x27, "Value").Int32(1);
    bytes.Block(0x40, "elt_1").Str("TkelIntegerItem").Block(0x27, "Value").Int32(1);
    bytes.Byte(0x80);
    Owned<TkelBinaryReader> reader = Reader(bytes.Data());
    Owned<TkelSet> set(rtl::As<TkelSet>(reader->ReadObject("S")));
    EXPECT_EQ(set->GetSize(), 1);
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, ListThatContainsItselfIsRefused)
{
    Bytes bytes;
    bytes.StreamHeader(true).Block(0x00, "L").Int32(0).Str("TkelList");
    bytes.Block(0x27, "Size").Int32(1).Block(0x27, "BlockSize").Int32(10).Block(0x26, "RefCountEnabled").Byte(1);
    // The only element is a reference to id 0, the list itself, which the list refuses.
    bytes.Block(0x60, "L").Block(0x42, "elt_0").Int32(0).Byte(0x80);
    Owned<TkelBinaryReader> reader = Reader(bytes.Data());
    Owned<TkelList> list(rtl::As<TkelList>(reader->ReadObject("L")));
    EXPECT_EQ(list->GetSize(), 0);
    // The refused self-reference adds no count to the list, so its count stays 0.
    EXPECT_EQ(list->RefCount(), 0);
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, TreeItemMayNotShareAnotherItemsChildren)
{
    Bytes bytes;
    bytes.StreamHeader(true).Block(0x00, "T").Int32(0).Str("TkelTreeSet");
    bytes.Block(0x23, "Name").Str("T").Block(0x21, "Object").Block(0x22, "Tree").Int32(0).Block(0x21, "Parent");
    bytes.Block(0x20, "Children").Int32(1).Str("TkelNameOrderedSet");
    bytes.Block(0x27, "Size").Int32(1).Block(0x27, "BlockSize").Int32(10).Block(0x26, "RefCountEnabled").Byte(1);
    bytes.Block(0x60, "Children").Block(0x40, "elt_0").Int32(2).Str("TkelTreeItem");
    bytes.Block(0x23, "Name").Str("a").Block(0x21, "Object").Block(0x22, "Tree").Int32(0);
    // Item a's Children points to id 1, which is the root's own children set; taking it would join
    // both items' children.
    bytes.Block(0x22, "Parent").Int32(0).Block(0x22, "Children").Int32(1);  // the root's own children set
    bytes.Byte(0x80);
    Owned<TkelBinaryReader> reader = Reader(bytes.Data());
    Owned<TkelTreeSet> tree(rtl::As<TkelTreeSet>(reader->ReadObject("T")));
    ASSERT_NE(tree, nullptr);
    // The refusal leaves the root with its one child and gives that child no children of its own.
    EXPECT_EQ(tree->GetNumChildren(), 1);
    EXPECT_EQ(tree->GetChild(0)->GetNumChildren(), 0);
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, MissingHeaderIsReported)
{
    TRecordingLog log;
    // The first block is not the header, so Header stays nil and referencing stays off, reported
    // as 3550.
    Owned<TkelBinaryReader> reader = Reader(Bytes().Block(0x00, "Other").Str("TkelVersion").Data(), &log);
    EXPECT_EQ(reader->Header(), nullptr);
    EXPECT_NE(log.Find(3550), nullptr);
    EXPECT_FALSE(reader->ObjectReferencing());
    EXPECT_TRUE(reader->HasErrors());
}

// Found by fuzzing: a tree set in the header's place holds a reference for its
// creator, and freeing it as a plain object raised and leaked it.
TEST_F(BinarySerialization, HeaderOfAnotherClassIsFreedAndReported)
{
    Bytes version;
    // A version object stands where the header belongs; the next case puts a tree set there.
    version.Block(0x00, "Header").Str("TkelVersion").Block(0x27, "Major").Int32(1).Block(0x27, "Minor").Int32(0);
    version.Block(0x27, "Release").Int32(0).Block(0x27, "Deployment").Int32(0);
    Bytes tree;
    tree.Block(0x00, "Header").Str("TkelTreeSet").Block(0x23, "Name").Str("H");
    tree.Block(0x21, "Object").Block(0x21, "Tree").Block(0x21, "Parent").Block(0x21, "Children");
    // Either class in the header's place is reported as the wrong type (3528) and as a missing
    // header (3550), and is freed.
    for (const Bytes* bytes : {&version, &tree}) {
        TRecordingLog log;
        Owned<TkelBinaryReader> reader = Reader(bytes->Data(), &log);
        EXPECT_EQ(reader->Header(), nullptr);
        EXPECT_NE(log.Find(3528), nullptr);
        EXPECT_NE(log.Find(3550), nullptr);
        EXPECT_TRUE(reader->HasErrors());
    }
}

TEST_F(BinarySerialization, OtherVersionIsReadWithoutReferencing)
{
    Bytes bytes;
    bytes.Block(0x00, "Header").Str("TkelSerializationHeader");
    bytes.Block(0x20, "Version").Str("TkelVersion").Block(0x27, "Major").Int32(2).Block(0x27, "Minor").Int32(0);
    bytes.Block(0x27, "Release").Int32(1).Block(0x27, "Deployment").Int32(3);
    bytes.Block(0x26, "ObjectReferencingOn").Byte(1);
    TRecordingLog log;
    Owned<TkelBinaryReader> reader = Reader(bytes.Data(), &log);
    ASSERT_NE(log.Find(3554), nullptr);
    EXPECT_EQ(log.Find(3554)->Text, "Error reading header: version 2.0.1-r3 not supported.");
    EXPECT_FALSE(reader->ObjectReferencing());
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, UnknownHeaderByteIsDamage)
{
    // Kind code 10 is unknown, so the block keeps the kind of the block before it, which marks the
    // stream as damaged.
    Owned<TkelBinaryReader> reader = Reader(Bytes().StreamHeader(false).Block(0x2A, "A").Int32(1).Data());
    reader->ReadIntegerProperty("A");  // 0x2A: the previous kind (Boolean) stays
    EXPECT_TRUE(reader->HasErrors());
}

TEST_F(BinarySerialization, NegativeLengthReadsAsEmptyAndIsReported)
{
    TRecordingLog log;
    // A negative string length gives the empty string and is reported as a value of type String.
    Owned<TkelBinaryReader> reader = Reader(Bytes().StreamHeader(false).Block(0x23, "S").Int32(-5).Data(), &log);
    EXPECT_EQ(reader->ReadStringProperty("S"), "");
    ASSERT_NE(log.Find(3537), nullptr);
    EXPECT_EQ(log.Find(3537)->Text, "Error interpreting value '-5' as type 'String'.");
}

TEST_F(BinarySerialization, LengthBeyondTheStreamRaisesBeforeAllocating)
{
    // The stream holds only the 3 bytes abc after the length of 2147483647, so the reader raises,
    // naming the 2147483644 still missing, before making a string of that length.
    Owned<TkelBinaryReader> reader =
        Reader(Bytes().StreamHeader(false).Block(0x23, "S").Int32(0x7FFFFFFF).Raw("abc").Data(), nullptr, 16);
    try {
        reader->ReadStringProperty("S");
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "No more bytes could read from the stream, 2147483644 bytes were expected still to be read.");
    }
}

TEST_F(BinarySerialization, ListSizeBeyondTheStreamIsNotAllocated)
{
    Bytes bytes;
    bytes.StreamHeader(false).Block(0x00, "L").Str("TkelList");
    // The claimed Size far exceeds what the stream holds; only one element follows.
    bytes.Block(0x27, "Size").Int32(0x7FFFFFFF).Block(0x27, "BlockSize").Int32(10);
    bytes.Block(0x26, "RefCountEnabled").Byte(1);
    bytes.Block(0x60, "L").Block(0x40, "elt_0").Str("TkelIntegerItem").Block(0x27, "Value").Int32(5).Byte(0x80);
    TRecordingLog log;
    Owned<TkelBinaryReader> reader = Reader(bytes.Data(), &log);
    Owned<TkelList> list(rtl::As<TkelList>(reader->ReadObject("L")));
    EXPECT_EQ(list->GetSize(), 1);
    // Capacity stays within the block size of 10, so the claimed size of 2147483647 was never
    // allocated; it is reported as type Size.
    EXPECT_LE(list->GetCapacity(), 10);
    EXPECT_EQ(list->GetBlockSize(), 10);
    ASSERT_NE(log.Find(3537), nullptr);
    EXPECT_EQ(log.Find(3537)->Text, "Error interpreting value '2147483647' as type 'Size'.");
}

// Every growth of a structure allocates a block of its block size: a stored
// block size beyond the bound is reported and clamped, a negative one too.
TEST_F(BinarySerialization, BlockSizeBeyondTheBoundIsReportedAndClamped)
{
    struct Case {
        int32_t stored;
        int32_t read;
    };
    // A huge block size is cut to MaxBlockSize, and a negative one is raised to 1.
    const Case cases[] = {
        {0x7FFFFFFF, TkelUniformSerializationReader::MaxBlockSize},
        {-3, 1},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        bytes.StreamHeader(false).Block(0x00, "L").Str("TkelList");
        bytes.Block(0x27, "Size").Int32(0).Block(0x27, "BlockSize").Int32(c.stored);
        bytes.Block(0x26, "RefCountEnabled").Byte(1).Block(0x60, "L").Byte(0x80);
        TRecordingLog log;
        Owned<TkelBinaryReader> reader = Reader(bytes.Data(), &log);
        Owned<TkelList> list(rtl::As<TkelList>(reader->ReadObject("L")));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetBlockSize(), c.read) << c.stored;
        EXPECT_TRUE(reader->HasErrors()) << c.stored;
        ASSERT_NE(log.Find(3537), nullptr);
        EXPECT_EQ(log.Find(3537)->Text,
                  "Error interpreting value '" + std::to_string(c.stored) + "' as type 'BlockSize'.");
        // Adding after the clamp must still grow the list by one block of the clamped size.
        list->Add(rtl::New<TkelIntegerItem>(1));  // grows by one block
        EXPECT_EQ(list->GetSize(), 1);
    }
}

// A property naming an object read before, whose entry is closed, is an
// ordinary reference (one naming an object still being read: FormatsTest).
TEST_F(BinarySerialization, PropertyReferringToAnObjectReadBeforeIsAnOrdinaryReference)
{
    TSample* shared = NewSample("shared", 3);
    Owned<TSample> holder(NewSample("holder", 4));
    holder->SetChild(shared);
    holder->SetPeer(shared);
    // Child is written in full first, so Peer becomes a reference to an object whose entry is
    // already closed.
    const std::string bytes = Write(true, [&](TkelBinaryWriter& w) { w.WriteObject("H", holder.Get()); });
    Owned<TkelBinaryReader> reader = Reader(bytes);
    Owned<TSample> again(rtl::As<TSample>(reader->ReadObject("H")));
    EXPECT_FALSE(reader->HasErrors());
    EXPECT_EQ(again->GetPeer(), again->GetChild());
}

// The reader keeps its ids in an index of its own until its reference table is
// asked for, then in the table. Either way the same ids resolve to the same
// objects and the same ids are refused: ids handed out for -1, ids far beyond
// the number of objects, negative ids, and ids used twice.
TEST_F(BinarySerialization, IdsResolveAlikeWhetherOrNotTheReferenceTableWasAskedFor)
{
    struct Entry {
        bool Object;  // an object entry with this id, or a reference to it
        int32_t Id;
        // Expected counts among the object entries only, in the order they were read.
        int Expected;  // a reference: the object entry it leads to, or -1 for nil
    };
    struct Case {
        const char* What;
        std::vector<Entry> Entries;
        bool Damaged;
    };
    // The Damaged flag states whether HasErrors must turn true for that case, whichever order the
    // table is asked for in.
    const Case cases[] = {
        {"ids handed out for -1", {{true, -1, 0}, {true, -1, 0}, {false, 0, 0}, {false, 1, 1}}, false},
        {"far and negative ids", {{true, 7000000, 0}, {true, -5, 0}, {false, 7000000, 0}, {false, -5, 1}}, false},
        {"an id used twice", {{true, 3, 0}, {true, 3, 0}, {false, 3, 0}}, true},
        {"-1 meets a taken id", {{true, 0, 0}, {true, -1, 0}, {false, 0, 0}, {false, 1, -1}}, true},
        {"an id never entered", {{true, 2, 0}, {false, 1, -1}}, true},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        bytes.StreamHeader(true);
        for (size_t i = 0; i < c.Entries.size(); ++i) {
            const std::string name = "E" + std::to_string(i);
            if (c.Entries[i].Object) {
                bytes.Block(0x00, name).Int32(c.Entries[i].Id).Str("TLink");
                bytes.Block(0x21, "Target").Block(0x27, "Number").Int32(static_cast<int32_t>(i));
                bytes.Block(0x27, "Shade").Int32(0);
            } else {
                bytes.Block(0x02, name).Int32(c.Entries[i].Id);
            }
        }
        // The same bytes are read twice: once with the reference table asked for before any
        // object, once only after all of them.
        for (bool tableFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.What) + (tableFirst ? ", table asked for first" : ", table asked for last"));
            Owned<TkelBinaryReader> reader = Reader(bytes.Data());
            if (tableFirst) {
                ASSERT_NE(reader->ReferenceTable(), nullptr);
            }
            std::vector<Owned<TLink>> objects;
            for (size_t i = 0; i < c.Entries.size(); ++i) {
                rtl::TObject* obj = reader->ReadObject("E" + std::to_string(i));
                if (c.Entries[i].Object) {
                    ASSERT_NE(obj, nullptr);
                    objects.emplace_back(rtl::As<TLink>(obj));
                } else {
                    const int expected = c.Entries[i].Expected;
                    // A reference whose Expected is -1 must read as nil; any other must be the
                    // very object read for that entry.
                    EXPECT_EQ(obj, expected < 0 ? nullptr : objects[static_cast<size_t>(expected)].Get()) << i;
                }
            }
            EXPECT_EQ(reader->HasErrors(), c.Damaged);
            // The table holds what the references resolved to.
            TkelReaderObjectReferenceTable* table = reader->ReferenceTable();
            for (size_t i = 0; i < c.Entries.size(); ++i) {
                const Entry& e = c.Entries[i];
                if (e.Object || e.Expected < 0)
                    continue;
                TkelObjectReference* ref = table->GetByReference(e.Id);
                ASSERT_NE(ref, nullptr) << i;
                EXPECT_EQ(ref->ReferencedObject(), objects[static_cast<size_t>(e.Expected)].Get()) << i;
            }
        }
    }
}

// A root that is an object inside an earlier root reaches the caller with a
// reference of its own: the caller frees every root, in any order.
TEST_F(BinarySerialization, RootInsideAnEarlierRootComesWithItsOwnReference)
{
    for (bool listFirst : {true, false}) {
        Owned<TkelList> list(rtl::New<TkelList>());
        list->Add(NewSample("inside", 1));
        std::string bytes = Write(true, [&](TkelBinaryWriter& w) {
            w.WriteObject("L", list.Get());
            // The second root is the list's element, written as a reference because it was already
            // written inside L.
            w.WriteObject("S", list->ElementAt(0));
        });
        Owned<TkelBinaryReader> reader = Reader(bytes);
        Owned<TkelList> readList(rtl::As<TkelList>(reader->ReadObject("L")));
        Owned<TSample> sample(rtl::As<TSample>(reader->ReadObject("S")));
        EXPECT_FALSE(reader->HasErrors());
        ASSERT_EQ(readList->ElementAt(0), sample.Get());
        // Each root comes with a count of its own: the list holds one, and the caller's Owned
        // holds the other.
        EXPECT_EQ(sample->RefCount(), 2);  // the list's and the caller's
        // Freeing either root first must leave the other usable, which each branch of the loop
        // checks.
        if (listFirst) {
            readList.Reset();
            EXPECT_EQ(sample->Text, "inside");
        } else {
            sample.Reset();
            EXPECT_EQ(readList->GetSize(), 1);
        }
    }
}

// A Currency travels as a double, which holds it exactly up to 2^51
// ten-thousandths: the writer refuses a larger amount rather than let it read
// back as another one (the largest amount read back as the lowest).
TEST_F(BinarySerialization, CurrencyBeyondWhatTheDoubleHoldsExactlyIsRefused)
{
    constexpr int64_t kLargest = int64_t{1} << 51;
    // Amounts up to 2^51 ten-thousandths in size, positive or negative, travel exactly as doubles
    // and read back with the same raw value.
    for (int64_t raw : {kLargest, -kLargest, int64_t{123456789}, kLargest - 1}) {
        Owned<TSample> sample(NewSample("money", 1));
        sample->Money = rtl::Currency::FromRaw(raw);
        std::string bytes = Write(false, [&](TkelBinaryWriter& w) { w.WriteObject("M", sample.Get()); });
        Owned<TkelBinaryReader> reader = Reader(bytes);
        Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("M")));
        EXPECT_FALSE(reader->HasErrors()) << raw;
        EXPECT_EQ(copy->Money.Raw(), raw);
    }
    // Larger amounts raise EOverflow when written, so none of them reaches the stream.
    for (int64_t raw : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), 4 * kLargest}) {
        Owned<TSample> sample(NewSample("money", 1));
        sample->Money = rtl::Currency::FromRaw(raw);
        EXPECT_THROW(Write(false, [&](TkelBinaryWriter& w) { w.WriteObject("M", sample.Get()); }), rtl::EOverflow)
            << raw;
    }
}

// A stream from elsewhere may hold a Currency the writer would refuse: it is
// damage, and the property keeps its value.
TEST_F(BinarySerialization, CurrencyBeyondTheWritersRangeIsDamageWhenRead)
{
    Owned<TSample> sample(NewSample("money", 1));
    std::string bytes = Write(false, [&](TkelBinaryWriter& w) { w.WriteObject("M", sample.Get()); });
    // The Money property is the only Real written as 0.0 after Ratio and Single.
    const std::string money = Bytes().Block(0x29, "Money").Double(0).Data();
    const size_t at = bytes.find(money);
    ASSERT_NE(at, std::string::npos);
    // A double of 1e300 is far outside any Currency; it replaces the zero written for Money.
    bytes.replace(at, money.size(), Bytes().Block(0x29, "Money").Double(1e300).Data());
    Owned<TkelBinaryReader> reader = Reader(bytes);
    Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("M")));
    EXPECT_TRUE(reader->HasErrors());
    // The out-of-range value is not stored: Money keeps its raw 0, and the read is counted as an
    // error.
    EXPECT_EQ(copy->Money.Raw(), 0);
}

// A stream that cannot tell its size or position (like a decompression stream).
class TForwardStream : public rtl::TStream {
    RTL_DECLARE_CLASS(TForwardStream)
public:
    explicit TForwardStream(std::string Data) : FData(std::move(Data)) {}
    int32_t Read(void* Buffer, int32_t Count) override
    {
        // Read returns what is left when fewer than Count bytes remain, and 0 at the end.
        const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(Count), FData.size() - FPos));
        std::memcpy(Buffer, FData.data() + FPos, static_cast<size_t>(n));
        FPos += static_cast<size_t>(n);
        return n;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    // Seek raises, so the stream cannot report its size or position to the reader.
    int64_t Seek(int64_t, rtl::TSeekOrigin) override { throw rtl::EStreamError("cannot seek"); }

private:
    std::string FData;
    size_t FPos = 0;
};
RTL_IMPLEMENT_CLASS(TForwardStream, rtl::TStream)

TEST_F(BinarySerialization, StreamWithoutSizeIsReadAsItComes)
{
    const std::string text(1000, 'q');
    std::string good = Write(false, [&](TkelBinaryWriter& w) { w.WriteStringProperty("S", text); });
    Owned<TForwardStream> stream(rtl::New<TForwardStream>(good));
    // An 8-byte buffer makes the reader fill many times from a stream that cannot seek.
    Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, 8));
    EXPECT_EQ(reader->ReadStringProperty("S"), text);

    // Dropping the last 10 bytes makes the string run past the end, which raises.
    Owned<TForwardStream> cut(rtl::New<TForwardStream>(good.substr(0, good.size() - 10)));
    Owned<TkelBinaryReader> cutReader(rtl::New<TkelBinaryReader>(cut.Get(), nullptr, 8));
    EXPECT_THROW(cutReader->ReadStringProperty("S"), rtl::Exception);
}

TEST_F(BinarySerialization, TruncatedStreamRaisesAtEveryCutAndLeaksNothing)
{
    Owned<TSample> original(NewRichGraph());
    std::string bytes = Write(true, [&](TkelBinaryWriter& w) { w.WriteObject("Graph", original.Get()); });
    // Every prefix of the stream, from empty to one byte short, must end in the out-of-bytes
    // exception and never in a finished read.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Owned<rtl::TMemoryStream> stream(StreamOf(bytes.substr(0, cut)));
        try {
            Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, 16));
            Owned<TSample>(rtl::As<TSample>(reader->ReadObject("Graph")));
            ADD_FAILURE() << "no exception at cut " << cut;
        } catch (const rtl::Exception& e) {
            // The exception message must start with the out-of-bytes text; the missing count in it
            // varies with the cut.
            EXPECT_EQ(e.Message().rfind("No more bytes could read from the stream, ", 0), 0u) << e.Message();
        }
    }
}

TEST_F(BinarySerialization, ExceptionInACustomReaderFreesWhatWasRead)
{
    Owned<TkelList> list(rtl::New<TkelList>());
    list->Add(rtl::New<TkelIntegerItem>(1));
    TCustom* custom = rtl::New<TCustom>();
    custom->Tag = "t";
    list->Add(custom);
    std::string bytes = Write(true, [&](TkelBinaryWriter& w) { w.WriteObject("L", list.Get()); });
    // Set after writing, so only reading the custom element raises; TearDown clears it for the
    // next test.
    TCustom::FailOnRead = true;
    Owned<TkelBinaryReader> reader = Reader(bytes);
    // The exception must leave ReadObject, with the integer item already read freed on the way.
    EXPECT_THROW(reader->ReadObject("L"), rtl::Exception);
}

TEST_F(BinarySerialization, NestingDeeperThanTheLimitIsNotFollowed)
{
    Owned<TSample> top(NewSample("0", 0));
    TSample* last = top.Get();
    // The chain holds MaxObjectDepth + 1 nested objects below the top, so its deepest object lies
    // one level past the limit.
    for (int i = 1; i <= TkelUniformSerializationReader::MaxObjectDepth; ++i) {
        TSample* next = NewSample(std::to_string(i), i);
        last->SetChild(next);
        last = next;
    }
    std::string bytes = Write(false, [&](TkelBinaryWriter& w) { w.WriteObject("Deep", top.Get()); });
    TRecordingLog log;
    Owned<TkelBinaryReader> reader = Reader(bytes, &log);
    // Reading may either finish with an error or run out of bytes after the cut-off part; both are
    // accepted.
    try {
        Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("Deep")));
        EXPECT_TRUE(reader->HasErrors());
    } catch (const rtl::Exception&) {
        // what follows the cut-off object no longer fits: reading may run out
    }
    ASSERT_NE(log.Find(3537), nullptr);
    // Whichever way reading ended, the depth that crossed the limit is reported under 3537.
    EXPECT_EQ(log.Find(3537)->Text, "Error interpreting value '1001' as type 'object nesting depth'.");
}

// ---------------------------------------------------------------- writer failures

TEST_F(BinarySerialization, TreeWithoutObjectReferencingFailsWithAClearError)
{
    TkelTreeSet* tree = rtl::New<TkelTreeSet>("Root");
    tree->Add("a", nullptr);
    try {
        Write(false, [&](TkelBinaryWriter& w) { w.WriteObject("T", tree); });
        ADD_FAILURE() << "no exception";
    } catch (const ESerializationCycle& e) {
        EXPECT_NE(e.Message().find("without object referencing"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("TkelTreeSet"), std::string::npos) << e.Message();
    }
    // Reached on both paths, so the tree is freed whether or not the write raised.
    tree->Free();
}

TEST_F(BinarySerialization, SharedObjectsWithoutReferencingAreWrittenTwice)
{
    Owned<TSample> root(NewSample("r", 0));
    TSample* shared = NewSample("s", 1);
    root->SetChild(shared);
    root->SetPeer(shared);
    std::string bytes = Write(false, [&](TkelBinaryWriter& w) { w.WriteObject("R", root.Get()); });
    Owned<TkelBinaryReader> reader = Reader(bytes);
    Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("R")));
    EXPECT_FALSE(reader->HasErrors());
    // Without referencing, the one shared object is written twice and comes back as two separate
    // copies with the same text.
    EXPECT_NE(copy->GetChild(), copy->GetPeer());
    EXPECT_EQ(copy->GetPeer()->Text, "s");
}

// A stream that takes at most Limit bytes in all.
class TLimitedStream : public rtl::TMemoryStream {
    RTL_DECLARE_CLASS(TLimitedStream)
public:
    int32_t Limit = 0;
    int32_t Write(const void* Buffer, int32_t Count) override
    {
        // Write accepts only what fits under Limit in total and reports the shorter count it
        // actually took.
        const int32_t n = std::min(Count, Limit - static_cast<int32_t>(Size()));
        return TMemoryStream::Write(Buffer, n);
    }
};
RTL_IMPLEMENT_CLASS(TLimitedStream, rtl::TMemoryStream)

TEST_F(BinarySerialization, ShortWriteRaisesReadErrorWithBothCounts)
{
    Owned<TLimitedStream> stream(rtl::New<TLimitedStream>());
    // The writer's first 16-byte buffer fills with header bytes during construction, and the
    // stream takes only 10 of them.
    stream->Limit = 10;
    try {
        Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, false, 16));
        FAIL() << "no exception";
    } catch (const rtl::EReadError& e) {
        // The message states both the count that was written, 10, and the count that was expected,
        // 16.
        EXPECT_EQ(e.Message(), "Only 10 bytes could be written, 16 bytes were expected to be written.");
    }
}

TEST_F(BinarySerialization, WriterFlushesOnlyWholeBuffersUntilFlush)
{
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, false, 100));
    // The 153 header bytes fill one 100-byte buffer, which is written; the other 53 wait in the
    // buffer until Flush.
    EXPECT_EQ(stream->Size(), 100);  // 153 header bytes: one whole buffer so far
    writer->Flush();
    EXPECT_EQ(stream->Size(), 153);
}

TEST_F(BinarySerialization, BufferSizeBelowOneIsRefused)
{
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    // A buffer size below 1 makes both the writer and the reader raise at construction.
    EXPECT_THROW(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, false, 0), rtl::Exception);
    EXPECT_THROW(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, -1), rtl::Exception);
}

}  // namespace
