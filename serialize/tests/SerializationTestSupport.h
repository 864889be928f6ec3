// Shared by the serialisation tests: a log that records every message, a
// sample class with a published property of every kind, and byte builders for
// expected binary streams.
#pragma once

#include "Handles.h"
#include "Object.h"
#include "Streams.h"
#include "kelItem.h"
#include "kelLog.h"
#include "kelSerialization.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sertest {

// Records every message handed to it, whatever its kind.
class TRecordingLog : public TkelLog {
    RTL_DECLARE_CLASS(TRecordingLog)
public:
    struct Entry {
        int32_t Code;
        TkelMessageType Type;
        std::string Origin;
        std::string Text;
    };

    void Log(const TkelMessage* Message) override;
    void WriteMessage(const TkelMessage&) override {}

    std::vector<Entry> Entries;

    std::vector<int32_t> Codes() const;
    int Count(int32_t Code) const;
    // The first entry with that code, or nil.
    const Entry* Find(int32_t Code) const;
};

enum class TShade { shLight, shMedium, shDark };

// An item with a published property of every native kind, three object
// properties (each holding an item reference on its object) and a property of
// a set type. Equal() compares two graphs of samples.
class TSample : public TkelItem {
    RTL_DECLARE_CLASS(TSample)
public:
    TSample() = default;

    bool IsEqual(rtl::TObject* Obj) override { return Obj == this; }
    void BeforeDestruction() override;

    std::string Text;
    std::u16string Wide;
    char Letter = 0;
    bool Flag = false;
    TShade Shade = TShade::shLight;
    int32_t Count = 0;
    int64_t Big = 0;
    double Ratio = 0;
    float Single = 0;
    rtl::Currency Money;
    uint32_t Styles = 0;  // a set; not serialisable

    TSample* GetChild() const { return FChild; }
    void SetChild(TSample* Value) { Hold(FChild, Value); }
    rtl::TObject* GetOther() const { return FOther; }
    void SetOther(rtl::TObject* Value) { Hold(FOther, Value); }
    TSample* GetPeer() const { return FPeer; }
    void SetPeer(TSample* Value) { Hold(FPeer, Value); }

private:
    template <class T>
    static void Hold(T*& Slot, T* Value)
    {
        TObjectItemAddRef(Value);
        T* old = Slot;
        Slot = Value;
        TObjectItemRelease(old);
    }

    TSample* FChild = nullptr;
    rtl::TObject* FOther = nullptr;
    TSample* FPeer = nullptr;
};

// Published: Target (a TSample, held by an item reference), Number (Integer),
// Shade (an enumeration).
class TLink : public TkelItem {
    RTL_DECLARE_CLASS(TLink)
public:
    bool IsEqual(rtl::TObject* Obj) override { return Obj == this; }
    void BeforeDestruction() override;

    TSample* GetTarget() const { return FTarget; }
    void SetTarget(TSample* Value);
    int32_t Number = 0;
    TShade Shade = TShade::shLight;

private:
    TSample* FTarget = nullptr;
};

// A node of a chain. Published: Name (String), Child (a TNode, held by an
// item reference) and Peer (a TNode, a plain back pointer that holds nothing,
// as a child's pointer to its parent does).
class TNode : public TkelItem {
    RTL_DECLARE_CLASS(TNode)
public:
    bool IsEqual(rtl::TObject* Obj) override { return Obj == this; }
    void BeforeDestruction() override;

    std::string Name;
    TNode* GetChild() const { return FChild; }
    void SetChild(TNode* Value);
    TNode* GetPeer() const { return FPeer; }
    void SetPeer(TNode* Value) { FPeer = Value; }

private:
    TNode* FChild = nullptr;
    TNode* FPeer = nullptr;
};

// Published: Value (Integer), Name (read-only String), Styles (a set).
class TPartial : public rtl::TObject {
    RTL_DECLARE_CLASS(TPartial)
public:
    int32_t Value = 0;
    std::string GetName() const { return "fixed"; }
    uint32_t Styles = 0;
};

// Writes and reads itself: the String "Tag" and a list of Integers.
class TCustom : public TkelItem, public virtual IkelCustomSerializable {
    RTL_DECLARE_CLASS(TCustom)
public:
    bool IsEqual(rtl::TObject* Obj) override { return Obj == this; }
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

    std::string Tag;
    std::vector<int32_t> Numbers;
    // When set, CustomReadObject raises after reading Tag.
    static bool FailOnRead;
};

// Registers the test classes with the serialisation registry for the lifetime
// of a test.
void RegisterTestClasses();
void UnregisterTestClasses();

// A new empty folder in /tmp for the lifetime of the object, removed with
// everything in it.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string PathOf(const std::string& Name) const { return (FPath / Name).string(); }

private:
    std::filesystem::path FPath;
};

// Frees an object through the Free its static type picks (an item's Free drops
// one item reference).
template <class T>
using Owned = rtl::Owned<T>;

// Bytes of a binary stream, built by hand.
class Bytes {
public:
    Bytes& Byte(uint8_t Value);
    Bytes& Int32(int32_t Value);
    Bytes& Int64(int64_t Value);
    Bytes& Double(double Value);
    // Int32 byte count and the bytes.
    Bytes& Str(std::string_view Value);
    // A header byte and its name.
    Bytes& Block(uint8_t Header, std::string_view Name);
    Bytes& Raw(std::string_view Value);
    // The stream header: 153 bytes.
    Bytes& StreamHeader(bool ObjectReferencing);

    const std::string& Data() const { return FData; }
    size_t Size() const { return FData.size(); }

private:
    std::string FData;
};

// The bytes a memory stream holds.
std::string StreamBytes(rtl::TMemoryStream* Stream);
// A memory stream holding Data, positioned at 0. The caller frees it.
rtl::TMemoryStream* StreamOf(const std::string& Data);
// Data as "00 06 00 ..." for readable failures.
std::string Hex(const std::string& Data);

// A sample with that text and count.
TSample* NewSample(std::string Text, int32_t Count);
// A graph with nesting, nil, shared references and every property kind:
//   root -Child-> a -Child-> b;  root.Peer = b;
//   root.Other = list [b, 42, "s", nested list [a]], a.Other = tree set.
// Extreme values throughout; b's text holds a NUL character unless WithoutNul
// (it then holds a line end and blanks at both ends).
TSample* NewRichGraph(bool WithoutNul = false);

// Whether two sample graphs are equal: values compared exactly (Real by its
// bits, or by its text at 15 significant digits with RealsAsText), objects
// compared by their structure, and shared objects shared alike.
bool SameGraph(TSample* A, TSample* B, bool RealsAsText = false);

}  // namespace sertest
