/*
 * Support code shared by the serialization tests. It provides enum names for TShade and property
 * tables for the sample classes; those tables set the order in which the walks visit properties.
 * It also provides a log that keeps each message's code, type, origin and text, and
 * reference-counted setters and destruction hooks for the object-valued properties. The rest are
 * builders and checkers: a Bytes writer for expected binary streams, stream and hex helpers, a
 * rich sample graph, and a comparer that checks two graphs for the same values and the same
 * sharing.
 */
#include "SerializationTestSupport.h"

#include "ClassBuilder.h"
#include "kelItemStructure.h"
#include "kelMessage.h"
#include "kelObjectRegistry.h"
#include "kelList.h"
#include "kelSets.h"
#include "kelTreeSet.h"
#include "SysUtils.h"

#include <bit>
#include <limits>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <stdlib.h>
#include <utility>

// Names are listed in ordinal order, so ordinal 1 is shMedium, as the enum tests expect.
template <>
struct rtl::EnumTraits<sertest::TShade> {
    static const rtl::EnumInfo& Info()
    {
        static const rtl::EnumInfo info{"TShade", {"shLight", "shMedium", "shDark"}};
        return info;
    }
};

namespace sertest {

// The order of each Property list is the order in which the walks visit properties. TPartial's
// Name is registered with no setter, and its Styles goes through SetProperty with the type name
// "TStyles", which appears in the unsupported-type messages.
RTL_IMPLEMENT_CLASS(TRecordingLog, TkelLog)

RTL_IMPLEMENT_CLASS(TSample, TkelItem,
    .Property("Text", &TSample::Text, &TSample::Text)
    .Property("Wide", &TSample::Wide, &TSample::Wide)
    .Property("Letter", &TSample::Letter, &TSample::Letter)
    .Property("Flag", &TSample::Flag, &TSample::Flag)
    .Property("Shade", &TSample::Shade, &TSample::Shade)
    .Property("Count", &TSample::Count, &TSample::Count)
    .Property("Big", &TSample::Big, &TSample::Big)
    .Property("Ratio", &TSample::Ratio, &TSample::Ratio)
    .Property("Single", &TSample::Single, &TSample::Single)
    .Property("Money", &TSample::Money, &TSample::Money)
    .Property("Child", &TSample::GetChild, &TSample::SetChild)
    .Property("Other", &TSample::GetOther, &TSample::SetOther)
    .Property("Peer", &TSample::GetPeer, &TSample::SetPeer))

RTL_IMPLEMENT_CLASS(TLink, TkelItem,
    .Property("Target", &TLink::GetTarget, &TLink::SetTarget)
    .Property("Number", &TLink::Number, &TLink::Number)
    .Property("Shade", &TLink::Shade, &TLink::Shade))

RTL_IMPLEMENT_CLASS(TNode, TkelItem,
    .Property("Name", &TNode::Name, &TNode::Name)
    .Property("Child", &TNode::GetChild, &TNode::SetChild)
    .Property("Peer", &TNode::GetPeer, &TNode::SetPeer))

RTL_IMPLEMENT_CLASS(TPartial, rtl::TObject,
    .Property("Value", &TPartial::Value, &TPartial::Value)
    .Property("Name", &TPartial::GetName, nullptr)
    .SetProperty("Styles", "TStyles", &TPartial::Styles, &TPartial::Styles))

RTL_IMPLEMENT_CLASS(TCustom, TkelItem)

bool TCustom::FailOnRead = false;

void TRecordingLog::Log(const TkelMessage* Message)
{
    // Entries keep arrival order, which is what Codes and Find rely on.
    Entries.push_back({Message->Code(), Message->GetMessageType(), Message->Origin(), Message->Text()});
}

std::vector<int32_t> TRecordingLog::Codes() const
{
    std::vector<int32_t> codes;
    for (const Entry& e : Entries)
        codes.push_back(e.Code);
    return codes;
}

int TRecordingLog::Count(int32_t Code) const
{
    int n = 0;
    // The comparison yields 0 or 1, so this counts the matches.
    for (const Entry& e : Entries)
        n += e.Code == Code;
    return n;
}

// Returns the first match or nullptr. The pointer refers into Entries and is only good until
// Entries grows.
const TRecordingLog::Entry* TRecordingLog::Find(int32_t Code) const
{
    for (const Entry& e : Entries)
        if (e.Code == Code)
            return &e;
    return nullptr;
}

void TSample::BeforeDestruction()
{
    TkelItem::BeforeDestruction();
    // Clearing the object properties through their setters releases whatever each one held;
    // calling the base first keeps the order TkelItem expects.
    SetChild(nullptr);
    SetOther(nullptr);
    SetPeer(nullptr);
}

void TLink::SetTarget(TSample* Value)
{
    // The new value is add-ref'd before the old one is released, so assigning the object already
    // held never drops its count to zero in between.
    TObjectItemAddRef(Value);
    TObjectItemRelease(std::exchange(FTarget, Value));
}

void TNode::SetChild(TNode* Value)
{
    TObjectItemAddRef(Value);
    TObjectItemRelease(std::exchange(FChild, Value));
}

void TNode::BeforeDestruction()
{
    TkelItem::BeforeDestruction();
    SetChild(nullptr);
}

void TLink::BeforeDestruction()
{
    TkelItem::BeforeDestruction();
    SetTarget(nullptr);
}

// Writes Tag first, then the Numbers list; CustomReadObject must read them back in this same
// order.
void TCustom::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    Writer->WriteStringProperty("Tag", Tag);
    Writer->BeginWriteList("Numbers");
    for (int32_t n : Numbers)
        Writer->WriteIntegerElement(n);
    Writer->EndWriteList();
}

void TCustom::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    Tag = Reader->ReadStringProperty("Tag");
    // The throw comes after Tag has been read, so a test can see a partly read object. FailOnRead
    // is static and shared, so a test that sets it must reset it.
    if (FailOnRead)
        throw rtl::Exception("custom read failed");
    Reader->BeginReadList("Numbers");
    // Appends to Numbers, so reading into an object that already holds numbers keeps the old ones.
    while (!Reader->EndReadList())
        Numbers.push_back(Reader->ReadIntegerElement());
}

void RegisterTestClasses()
{
    // The same five classes must be removed in UnregisterTestClasses, or the fixture would leak
    // registrations into later tests.
    GetClassRegistry()->RegisterClass(TSample::StaticClass());
    GetClassRegistry()->RegisterClass(TPartial::StaticClass());
    GetClassRegistry()->RegisterClass(TLink::StaticClass());
    GetClassRegistry()->RegisterClass(TCustom::StaticClass());
    GetClassRegistry()->RegisterClass(TNode::StaticClass());
}

void UnregisterTestClasses()
{
    GetClassRegistry()->UnregisterClass(TSample::StaticClass());
    GetClassRegistry()->UnregisterClass(TPartial::StaticClass());
    GetClassRegistry()->UnregisterClass(TLink::StaticClass());
    GetClassRegistry()->UnregisterClass(TCustom::StaticClass());
    GetClassRegistry()->UnregisterClass(TNode::StaticClass());
}

// ---------------------------------------------------------------- TTempFolder

TTempFolder::TTempFolder()
{
    char pattern[] = "/tmp/kelser-XXXXXX";
    // mkdtemp overwrites the XXXXXX in place, which is why the pattern is a writable array rather
    // than a literal pointer.
    if (!mkdtemp(pattern))
        throw std::runtime_error("no temporary folder");
    FPath = pattern;
}

TTempFolder::~TTempFolder()
{
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

// ---------------------------------------------------------------- Bytes

Bytes& Bytes::Byte(uint8_t Value)
{
    FData.push_back(static_cast<char>(Value));
    return *this;
}

Bytes& Bytes::Int32(int32_t Value)
{
    // Little-endian: for example, Int32(1) appends 01 00 00 00.
    for (int i = 0; i < 4; ++i)
        Byte(static_cast<uint8_t>(static_cast<uint32_t>(Value) >> (8 * i)));
    return *this;
}

Bytes& Bytes::Int64(int64_t Value)
{
    for (int i = 0; i < 8; ++i)
        Byte(static_cast<uint8_t>(static_cast<uint64_t>(Value) >> (8 * i)));
    return *this;
}

Bytes& Bytes::Double(double Value)
{
    // Stores the double's bit pattern as eight little-endian bytes, so NaN and -0.0 are kept
    // exactly.
    return Int64(std::bit_cast<int64_t>(Value));
}

Bytes& Bytes::Str(std::string_view Value)
{
    // Length-prefixed: for example, Str("L") appends 01 00 00 00 followed by the single character.
    Int32(static_cast<int32_t>(Value.size()));
    return Raw(Value);
}

Bytes& Bytes::Block(uint8_t Header, std::string_view Name)
{
    return Byte(Header).Str(Name);
}

Bytes& Bytes::Raw(std::string_view Value)
{
    FData.append(Value);
    return *this;
}

Bytes& Bytes::StreamHeader(bool ObjectReferencing)
{
    // Rebuilds, block by block, the header that the binary writer emits, so expected streams can
    // be compared byte for byte; only the last byte depends on the flag.
    Block(0x00, "Header").Str("TkelSerializationHeader");
    Block(0x20, "Version").Str("TkelVersion");
    Block(0x27, "Major").Int32(1);
    Block(0x27, "Minor").Int32(0);
    Block(0x27, "Release").Int32(0);
    Block(0x27, "Deployment").Int32(0);
    Block(0x26, "ObjectReferencingOn").Byte(ObjectReferencing ? 1 : 0);
    return *this;
}

std::string StreamBytes(rtl::TMemoryStream* Stream)
{
    // Copies the whole buffer regardless of the current position.
    return std::string(static_cast<const char*>(Stream->Memory()), static_cast<size_t>(Stream->Size()));
}

rtl::TMemoryStream* StreamOf(const std::string& Data)
{
    auto* stream = rtl::New<rtl::TMemoryStream>();
    stream->Write(Data.data(), static_cast<int32_t>(Data.size()));
    // Rewinds so a reader starts at the first byte; the caller owns the returned stream.
    stream->SetPosition(0);
    return stream;
}

std::string Hex(const std::string& Data)
{
    std::string text;
    char buf[4];
    // Iterating as unsigned char keeps bytes of 0x80 and above from sign-extending, so each prints
    // as two digits. buf holds two digits, a space and the terminator.
    for (unsigned char c : Data) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        text += buf;
    }
    return text;
}

// ---------------------------------------------------------------- graphs

TSample* NewSample(std::string Text, int32_t Count)
{
    // The caller owns the returned sample.
    auto* sample = rtl::New<TSample>();
    sample->Text = std::move(Text);
    sample->Count = Count;
    return sample;
}

// A graph with nesting, nil, shared references and every property kind:
//   root -Child-> a -Child-> b;  root.Peer = b;  a.Peer = root's list element;
//   root.Other = list [b, 42, "s", nested list [a]], a.Other = tree set.
TSample* NewRichGraph(bool WithoutNul)
{
    // The root carries extreme values in each field: int32 and int64 minimums, negative zero, and
    // a char with all bits set.
    TSample* root = NewSample("root \xC3\xA9\xE2\x82\xAC", std::numeric_limits<int32_t>::min());
    root->Wide = u"\u00E9\u20AC\U0001F600 wide";
    root->Letter = static_cast<char>(0xFF);
    root->Flag = true;
    root->Shade = TShade::shDark;
    root->Big = std::numeric_limits<int64_t>::min();
    root->Ratio = -0.0;
    root->Single = 1.5f;
    root->Money = rtl::Currency::FromRaw(123456789);

    TSample* a = NewSample("", std::numeric_limits<int32_t>::max());
    a->Big = std::numeric_limits<int64_t>::max();
    a->Ratio = std::numeric_limits<double>::quiet_NaN();
    a->Single = -std::numeric_limits<float>::infinity();
    a->Letter = '\0';
    // The explicit length of 10 keeps the embedded NUL in the string; with WithoutNul the string
    // instead carries CR LF and spaces at both ends.
    TSample* b = NewSample(WithoutNul ? std::string(" line\r\nend ") : std::string("nul\0inside", 10), 7);
    b->Ratio = std::numeric_limits<double>::denorm_min();

    root->SetChild(a);
    a->SetChild(b);
    root->SetPeer(b);

    auto* list = rtl::New<TkelList>(3, 5, true);
    list->Add(b);
    list->Add(rtl::New<TkelIntegerItem>(42));
    list->Add(rtl::New<TkelStringItem>("s"));
    auto* inner = rtl::New<TkelList>();
    inner->Add(a);
    list->Add(inner);
    root->SetOther(list);

    auto* tree = rtl::New<TkelTreeSet>("Top");
    tree->Add("x", rtl::New<TkelIntegerItem>(1));
    tree->AddByPath("x", "y", b);
    a->SetOther(tree);
    tree->Free();  // a holds it now
    return root;
}

// ---------------------------------------------------------------- SameGraph

namespace {

class GraphComparer {
public:
    explicit GraphComparer(bool RealsAsText) : FRealsAsText(RealsAsText) {}

    bool Same(rtl::TObject* A, rtl::TObject* B)
    {
        // Two nulls are the same; a null and a non-null are not.
        if (!A || !B)
            return A == B;
        // A shared object must be shared alike on the other side.
        auto [it, inserted] = FSeen.emplace(A, B);
        // On a second visit, the object from A must map to the same object from B. This also ends
        // recursion on cycles, such as a tree item pointing back to its parent.
        if (!inserted)
            return it->second == B;
        // The class names are checked first, so each dynamic_cast of B below matches the cast of
        // A.
        if (A->ClassType().Name() != B->ClassType().Name())
            return false;
        if (auto* a = dynamic_cast<TSample*>(A))
            return SameSample(a, dynamic_cast<TSample*>(B));
        if (auto* a = dynamic_cast<TkelIntegerItem*>(A))
            return a->GetValue() == dynamic_cast<TkelIntegerItem*>(B)->GetValue();
        if (auto* a = dynamic_cast<TkelStringItem*>(A))
            return a->GetValue() == dynamic_cast<TkelStringItem*>(B)->GetValue();
        if (auto* a = dynamic_cast<TkelTreeItem*>(A))
            return SameTreeItem(a, dynamic_cast<TkelTreeItem*>(B));
        if (auto* a = dynamic_cast<TkelItemStructure*>(A))
            return SameStructure(a, dynamic_cast<TkelItemStructure*>(B));
        // Any other class counts as the same once its class name matches.
        return true;
    }

private:
    bool SameSample(TSample* a, TSample* b)
    {
        return a->Text == b->Text && a->Wide == b->Wide && a->Letter == b->Letter && a->Flag == b->Flag &&
               a->Shade == b->Shade && a->Count == b->Count && a->Big == b->Big &&
               SameReal(a->Ratio, b->Ratio) && SameReal(a->Single, b->Single) && a->Money == b->Money &&
               Same(a->GetChild(), b->GetChild()) && Same(a->GetOther(), b->GetOther()) &&
               Same(a->GetPeer(), b->GetPeer());
    }

    bool SameStructure(TkelItemStructure* a, TkelItemStructure* b)
    {
        // The block size and the reference-count flag must match as well, and then each element
        // must match by position.
        if (a->GetSize() != b->GetSize() || a->GetBlockSize() != b->GetBlockSize() ||
            a->RefCountEnabled() != b->RefCountEnabled())
            return false;
        for (int32_t i = 0; i < a->GetSize(); ++i)
            if (!Same(a->GetElement(i), b->GetElement(i)))
                return false;
        return true;
    }

    bool SameTreeItem(TkelTreeItem* a, TkelTreeItem* b)
    {
        return a->GetName() == b->GetName() && Same(a->GetObject(), b->GetObject()) &&
               Same(a->GetTree(), b->GetTree()) && Same(a->GetParent(), b->GetParent()) &&
               Same(a->GetChildren(), b->GetChildren());
    }

    bool SameReal(double a, double b) const
    {
        // Text mode compares the formatted values. Otherwise the bit patterns must match, so NaN
        // equals NaN but -0.0 differs from 0.0. Single is compared after widening to double.
        if (FRealsAsText)
            return rtl::FloatToStr(a) == rtl::FloatToStr(b);
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    }

    bool FRealsAsText;
    std::map<rtl::TObject*, rtl::TObject*> FSeen;
};

}  // namespace

bool SameGraph(TSample* A, TSample* B, bool RealsAsText)
{
    // A new comparer for each call starts with an empty FSeen map, so no mapping from an earlier
    // comparison can carry over.
    GraphComparer comparer(RealsAsText);
    return comparer.Same(A, B);
}

}  // namespace sertest
