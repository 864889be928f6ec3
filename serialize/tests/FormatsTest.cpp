// What every uniform format must do alike: the binary, XML and typed XML
// writers and readers run the same cases.
#include "ClassBuilder.h"
#include "SerializationTestSupport.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelBinarySerialization.h"
#include "kelPublishedPropertiesIterator.h"
#include "kelSets.h"
#include "kelTreeSet.h"
#include "kelTypedXMLSerialization.h"
#include "kelXMLSerialization.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

using namespace sertest;

namespace {

enum class Format { Binary, XML, TypedXML };

// Walks the published properties without refusing a property that holds an
// object containing it: the damaged input a reader must withstand, which the
// real writers no longer produce.
void WriteUnchecked(TkelUniformSerializationWriter& Writer, rtl::TObject* Obj)
{
    TkelPublishedPropertiesIterator it(Obj);
    while (it.HasNext()) {
        const rtl::PropInfo& prop = *it.Next();
        if (!Writer.WriteNativeTypePublishedProperty(Obj, prop) && prop.kind == rtl::TypeKind::Class)
            Writer.WriteObjectProperty(prop.name, rtl::GetObjectProp(Obj, prop));
    }
}

#define UNCHECKED_WRITER(Name, Base)                                                          \
    class Name : public Base {                                                                \
        RTL_DECLARE_CLASS(Name)                                                               \
    public:                                                                                   \
        using Base::Base;                                                                     \
        void WritePublishedProperties(rtl::TObject* Obj) override { WriteUnchecked(*this, Obj); } \
    };
UNCHECKED_WRITER(TUncheckedBinaryWriter, TkelBinaryWriter)
UNCHECKED_WRITER(TUncheckedXMLWriter, TkelXMLWriter)
UNCHECKED_WRITER(TUncheckedTypedXMLWriter, TkelTypedXMLWriter)
#undef UNCHECKED_WRITER
RTL_IMPLEMENT_CLASS(TUncheckedBinaryWriter, TkelBinaryWriter)
RTL_IMPLEMENT_CLASS(TUncheckedXMLWriter, TkelXMLWriter)
RTL_IMPLEMENT_CLASS(TUncheckedTypedXMLWriter, TkelTypedXMLWriter)

class Formats : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override { RegisterTestClasses(); }
    void TearDown() override { UnregisterTestClasses(); }

    std::string File() const { return FDir.PathOf("out"); }

    // Writes Body in the format of the test, with object referencing on;
    // Unchecked: with a writer that makes damaged input (WriteUnchecked).
    void Write(const std::function<void(TkelUniformSerializationWriter&)>& Body, bool Unchecked = false)
    {
        if (GetParam() == Format::Binary) {
            Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
            Owned<TkelBinaryWriter> writer(
                Unchecked ? rtl::New<TUncheckedBinaryWriter>(stream.Get(), nullptr, true, 4096)
                          : rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, true, 4096));
            Body(*writer);
            writer->Flush();
            FBytes = StreamBytes(stream.Get());
            return;
        }
        Owned<TkelXMLWriter> writer(
            GetParam() == Format::TypedXML
                ? (Unchecked ? rtl::New<TUncheckedTypedXMLWriter>(File(), "Doc", nullptr, true)
                             : rtl::New<TkelTypedXMLWriter>(File(), "Doc", nullptr, true))
                : (Unchecked ? rtl::New<TUncheckedXMLWriter>(File(), "Doc", nullptr, true)
                             : rtl::New<TkelXMLWriter>(File(), "Doc", nullptr, true)));
        Body(*writer);
        writer->Flush();
    }

    // A reader over what Write wrote.
    Owned<TkelUniformSerializationReader> Reader(TkelLog* Log = nullptr)
    {
        if (GetParam() == Format::Binary) {
            FStream.Reset(StreamOf(FBytes));
            return Owned<TkelUniformSerializationReader>(rtl::New<TkelBinaryReader>(FStream.Get(), Log, 4096));
        }
        if (GetParam() == Format::TypedXML)
            return Owned<TkelUniformSerializationReader>(rtl::New<TkelTypedXMLReader>(File(), "Doc", Log));
        return Owned<TkelUniformSerializationReader>(rtl::New<TkelXMLReader>(File(), "Doc", Log));
    }

    TTempFolder FDir;
    std::string FBytes;
    Owned<rtl::TMemoryStream> FStream;
};

uint64_t Bits(double Value)
{
    return std::bit_cast<uint64_t>(Value);
}

// ---------------------------------------------------------------- back pointers

// A back pointer names an object whose entry is still open (its own, or one
// that holds it): it resolves to that object. The graph read holds the same
// references as the one written, so freeing the root frees every object once.
TEST_P(Formats, BackPointerToAnObjectStillBeingReadResolvesToIt)
{
    enum class Shape { ChildToRoot, RootToItself, LeafToMiddle };
    for (Shape shape : {Shape::ChildToRoot, Shape::RootToItself, Shape::LeafToMiddle}) {
        SCOPED_TRACE(static_cast<int>(shape));
        Owned<TNode> root(rtl::New<TNode>());
        root->Name = "root";
        auto* middle = rtl::New<TNode>();
        middle->Name = "middle";
        root->SetChild(middle);
        auto* leaf = rtl::New<TNode>();
        leaf->Name = "leaf";
        middle->SetChild(leaf);
        switch (shape) {
        case Shape::ChildToRoot: middle->SetPeer(root.Get()); break;
        case Shape::RootToItself: root->SetPeer(root.Get()); break;
        case Shape::LeafToMiddle: leaf->SetPeer(middle); break;
        }
        Write([&](TkelUniformSerializationWriter& w) { w.WriteObject("R", root.Get()); });

        TRecordingLog log;
        Owned<TkelUniformSerializationReader> reader = Reader(&log);
        Owned<TNode> copy(rtl::As<TNode>(reader->ReadObject("R")));
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(reader->HasErrors()) << (log.Find(3537) ? log.Find(3537)->Text : "");
        TNode* copyMiddle = copy->GetChild();
        ASSERT_NE(copyMiddle, nullptr);
        TNode* copyLeaf = copyMiddle->GetChild();
        ASSERT_NE(copyLeaf, nullptr);
        EXPECT_EQ(copyLeaf->Name, "leaf");
        EXPECT_EQ(copy->GetPeer(), shape == Shape::RootToItself ? copy.Get() : nullptr);
        EXPECT_EQ(copyMiddle->GetPeer(), shape == Shape::ChildToRoot ? copy.Get() : nullptr);
        EXPECT_EQ(copyLeaf->GetPeer(), shape == Shape::LeafToMiddle ? copyMiddle : nullptr);
        // Each node is held once: the root by the caller, the others by their parents.
        EXPECT_EQ(copyMiddle->RefCount(), 1);
        EXPECT_EQ(copyLeaf->RefCount(), 1);
    }
}

// A property that holds an object containing it by an item reference makes a
// cycle of owners that no reader could rebuild: the writer refuses it with a
// clear error instead of writing what its reader refuses. A property that
// takes no reference keeps its back pointer (above).
TEST_P(Formats, OwningPropertyBackToAnObjectStillBeingWrittenIsRefused)
{
    for (const char* property : {"Peer", "Other"}) {
        SCOPED_TRACE(property);
        Owned<TSample> root(NewSample("root", 1));
        TSample* child = NewSample("child", 2);
        root->SetChild(child);
        if (std::string(property) == "Peer")
            child->SetPeer(root.Get());
        else
            child->SetOther(root.Get());
        try {
            Write([&](TkelUniformSerializationWriter& w) { w.WriteObject("R", root.Get()); });
            ADD_FAILURE() << "written";
        } catch (const ESerializationCycle& e) {
            EXPECT_EQ(e.Message().rfind(std::string("Cannot write property '") + property +
                                            "' of class TSample: it refers back to the object of class TSample",
                                        0),
                      0u)
                << e.Message();
        }
        root->_ItemAddRef();  // the caller's, which the cycle had stood in for
        child->SetPeer(nullptr);
        child->SetOther(nullptr);
        // The same object held by a property, but not from inside itself, is written.
        Owned<TSample> holder(NewSample("holder", 3));
        holder->SetPeer(root.Get());
        Write([&](TkelUniformSerializationWriter& w) { w.WriteObject("R", holder.Get()); });
        holder->SetPeer(nullptr);
    }
}

// Such a back pointer in damaged input: the property stays nil, the read
// reports the damage, and the graph read is freed whole.
TEST_P(Formats, OwningPropertyBackToAnObjectStillBeingReadIsDamage)
{
    for (const char* property : {"Peer", "Other"}) {
        SCOPED_TRACE(property);
        Owned<TSample> root(NewSample("root", 1));
        TSample* child = NewSample("child", 2);
        root->SetChild(child);
        const bool peer = std::string(property) == "Peer";
        if (peer)
            child->SetPeer(root.Get());
        else
            child->SetOther(root.Get());
        Write([&](TkelUniformSerializationWriter& w) { w.WriteObject("R", root.Get()); }, true);
        root->_ItemAddRef();  // the caller's, which the cycle had stood in for
        child->SetPeer(nullptr);  // the original's cycle is broken before it is freed
        child->SetOther(nullptr);

        TRecordingLog log;
        Owned<TkelUniformSerializationReader> reader = Reader(&log);
        Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("R")));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(reader->HasErrors());
        ASSERT_NE(copy->GetChild(), nullptr);
        EXPECT_EQ(copy->GetChild()->Text, "child");
        EXPECT_EQ(copy->GetChild()->GetPeer(), nullptr);
        EXPECT_EQ(copy->GetChild()->GetOther(), nullptr);
        ASSERT_NE(log.Find(3537), nullptr);
        EXPECT_EQ(log.Find(3537)->Text, std::string("Error interpreting value 'TSample' as type '") + property +
                                            " (a reference to an object still being read)'.");
    }
}

// ---------------------------------------------------------------- tree items

// A damaged tree whose node names as its parent a node whose own parent is that
// node: a circle of parents, which every walk up the tree would follow for
// ever. The parent is refused as damage; the tree stays usable.
TEST_P(Formats, ParentThatIsTheNodeItselfOrBelowItIsDamage)
{
    for (bool itself : {true, false}) {
        SCOPED_TRACE(itself ? "itself" : "below");
        TkelTreeSet* tree = rtl::New<TkelTreeSet>("Top");
        ASSERT_TRUE(tree->Add("a", rtl::New<TkelIntegerItem>(1)));
        TkelTreeItem* a = tree->GetItemByPath("a");
        TkelTreeItem* below = nullptr;
        if (itself) {
            a->SetParent(a);
        } else {
            // The node's carried object is a node whose parent is the node.
            below = rtl::New<TkelTreeItem>("d");
            below->SetTree(tree);
            below->SetParent(a);
            a->SetObject(below);
            a->SetParent(below);
        }
        Write([&](TkelUniformSerializationWriter& w) { w.WriteObject("T", tree); });
        a->SetParent(tree);
        tree->Free();

        TRecordingLog log;
        Owned<TkelUniformSerializationReader> reader = Reader(&log);
        Owned<TkelTreeSet> copy(rtl::As<TkelTreeSet>(reader->ReadObject("T")));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(reader->HasErrors());
        ASSERT_NE(log.Find(3537), nullptr);
        EXPECT_EQ(log.Find(3537)->Text,
                  std::string("Error interpreting value '") + (itself ? "a" : "d") +
                      "' as type 'Parent (the node itself or a node below it)'.");
        TkelTreeItem* copyA = copy->GetItemByPath("a");
        ASSERT_NE(copyA, nullptr);
        EXPECT_EQ(copyA->GetParent(), nullptr);
        EXPECT_EQ(copyA->GetLocation(), "a");
        if (!itself) {
            auto* copyBelow = rtl::As<TkelTreeItem>(copyA->GetObject());
            EXPECT_EQ(copyBelow->GetParent(), copyA);
            EXPECT_EQ(copyBelow->GetLocation(), "a.d");
        }
    }
}

// ---------------------------------------------------------------- values

// Every real and Currency the writer takes reads back as the same value: the
// XML formats write reals with the digits they need, not always 15.
TEST_P(Formats, EveryRealAndCurrencyTheWriterTakesReadsBackEqual)
{
    constexpr int64_t kLargestCurrency = int64_t{1} << 51;
    const double reals[] = {
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::epsilon(),
        0.1,
        0.1 + 0.2,
        1.0 / 3,
        -2.0 / 3,
        1.5,
        9007199254740993.0,
        123456789.12345678,
        1e300,
        -4.9406564584124654e-300,
    };
    const int64_t currencies[] = {kLargestCurrency, -kLargestCurrency, 1000000000000001, -1000000000000001,
                                  1, 123456789, 2251799813685247};
    for (double real : reals) {
        for (int64_t currency : currencies) {
            SCOPED_TRACE(rtl::FloatToStrF(real, rtl::TFloatFormat::ffGeneral, 18, 0) + " " + std::to_string(currency));
            Owned<TSample> sample(NewSample("values", 1));
            sample->Ratio = real;
            sample->Money = rtl::Currency::FromRaw(currency);
            Write([&](TkelUniformSerializationWriter& w) {
                w.WriteObject("S", sample.Get());
                w.BeginWriteList("L");
                w.WriteRealElement(real);
                w.EndWriteList();
            });
            TRecordingLog log;
            Owned<TkelUniformSerializationReader> reader = Reader(&log);
            Owned<TSample> copy(rtl::As<TSample>(reader->ReadObject("S")));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(Bits(copy->Ratio), Bits(real));
            EXPECT_EQ(copy->Money.Raw(), currency);
            reader->BeginReadList("L");
            EXPECT_EQ(Bits(reader->ReadRealElement()), Bits(real));
            EXPECT_TRUE(reader->EndReadList());
            EXPECT_FALSE(reader->HasErrors()) << (log.Find(3537) ? log.Find(3537)->Text : "");
        }
    }
}

// Doubles of every magnitude, from their bits.
TEST_P(Formats, ArbitraryDoublesReadBackToTheSameBits)
{
    std::vector<double> values;
    uint64_t state = 0x9E3779B97F4A7C15u;
    while (values.size() < 2000) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double value = std::bit_cast<double>(state);
        if (std::isfinite(value))
            values.push_back(value);
    }
    Write([&](TkelUniformSerializationWriter& w) {
        w.BeginWriteList("L");
        for (double value : values)
            w.WriteRealElement(value);
        w.EndWriteList();
    });
    Owned<TkelUniformSerializationReader> reader = Reader();
    reader->BeginReadList("L");
    for (double value : values)
        ASSERT_EQ(Bits(reader->ReadRealElement()), Bits(value)) << rtl::FloatToStrF(value, rtl::TFloatFormat::ffGeneral, 18, 0);
    EXPECT_TRUE(reader->EndReadList());
    EXPECT_FALSE(reader->HasErrors());
}

INSTANTIATE_TEST_SUITE_P(All, Formats, ::testing::Values(Format::Binary, Format::XML, Format::TypedXML),
                         [](const ::testing::TestParamInfo<Format>& Info) {
                             switch (Info.param) {
                             case Format::Binary: return "Binary";
                             case Format::XML: return "XML";
                             case Format::TypedXML: return "TypedXML";
                             }
                             return "";
                         });

}  // namespace
