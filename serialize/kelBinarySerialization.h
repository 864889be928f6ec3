// The binary serialisation format: the uniform writer and reader over a byte
// stream. Stored data depends on it byte for byte.
//
// Every item is a one-byte header block (bits 7..5 the block id, bits 4..0 the
// kind code), then a name (Int32 byte count and bytes) for every block but the
// end of a list, then the value. Integers are little-endian, strings carry no
// terminator:
//
//   kind          code  value
//   object          0   [Int32 id, with object referencing] class name, body
//   nil object      1   -
//   reference       2   Int32 id
//   String          3   Int32 byte count, bytes
//   WideString      4   Int32 character count, UTF-16LE
//   Char            5   1 byte
//   Boolean         6   1 byte, 0 or 1
//   Integer, enum   7   Int32
//   Int64           8   8 bytes
//   Real            9   IEEE 754 double
//
// Blocks: root 0x00 (top-level objects), property 0x20, element 0x40 (named
// "elt_" and its position), list begin 0x60 (named after the list), list end
// 0x80 (no name). An object's body has no length and no end marker: the format
// is positional, and a reader asks for exactly the items the writer wrote, in
// the same order (both walk the same published properties and layouts). The
// stream starts with the header object "Header" (TkelSerializationHeader,
// version 1.0.0.0, written without object referencing) that tells whether the
// rest uses ids.
//
// All stream access goes through a buffer of the caller's size: the writer
// writes whole buffers (Flush writes the rest; destroying a writer does not), the
// reader reads whole buffer loads, so its stream position may end beyond the
// last item it read.
#pragma once

#include "kelSerialization.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TkelSerializationHeader;

enum TkelHeaderBlockId : uint8_t {
    hbiRoot = 0,
    hbiProperty = 1,
    hbiElement = 2,
    hbiBeginList = 3,
    hbiEndList = 4,
};

enum TkelHeaderBlockKind : uint8_t {
    hbkNone = 0,  // list begin and end; written as code 0, which reads back as hbkObject
    hbkObject = 1,
    hbkNilObject = 2,
    hbkReference = 3,
    hbkString = 4,
    hbkWideString = 5,
    hbkChar = 6,
    hbkBoolean = 7,
    hbkInteger = 8,
    hbkInt64 = 9,
    hbkReal = 10,
};

// One header block: id, kind and name.
class TkelHeaderBlock : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelHeaderBlock)
public:
    TkelHeaderBlock(TkelHeaderBlockId Id, TkelHeaderBlockKind Kind, std::string Name);
    // A block with id hbiRoot and kind hbkNone, then Decode(Byte).
    explicit TkelHeaderBlock(uint8_t Byte);

    // Id * 32 or the kind code (kind - 1 for kinds 2 to 10, 0 for hbkNone and
    // hbkObject); 255 for an id (or kind) outside its range.
    uint8_t Encode() const { return Encode(FId, FKind); }
    static uint8_t Encode(TkelHeaderBlockId Id, TkelHeaderBlockKind Kind);
    // Takes the id from bits 7..5 only when Byte is below 0xA0, and the kind
    // from bits 4..0 only when they are 0 to 9 (0 gives hbkObject); a part it
    // does not know keeps its previous value.
    void Decode(uint8_t Byte)
    {
        if (Byte < 0xA0)
            FId = static_cast<TkelHeaderBlockId>(Byte >> 5);
        const uint8_t code = Byte & 0x1F;
        if (code <= 9)
            FKind = code == 0 ? hbkObject : static_cast<TkelHeaderBlockKind>(code + 1);
    }
    // Whether Decode knows both parts of Byte (every byte a writer produces).
    static bool IsKnownByte(uint8_t Byte) { return Byte < 0xA0 && (Byte & 0x1F) <= 9; }

    // "hbiRoot", "hbiProperty", "hbiElement", "hbiBeginReadList", "hbiEndreadList".
    static const char* IdToStr(TkelHeaderBlockId Id);
    const char* IdToStr() const { return IdToStr(FId); }
    // "hbkNone" ... "hbkReal".
    static const char* KindToStr(TkelHeaderBlockKind Kind);
    const char* KindToStr() const { return KindToStr(FKind); }

    TkelHeaderBlockId GetId() const { return FId; }
    void SetId(TkelHeaderBlockId Value) { FId = Value; }
    TkelHeaderBlockKind GetKind() const { return FKind; }
    void SetKind(TkelHeaderBlockKind Value) { FKind = Value; }
    const std::string& GetName() const { return FName; }
    std::string& Name() { return FName; }

private:
    TkelHeaderBlockId FId = hbiRoot;
    TkelHeaderBlockKind FKind = hbkNone;
    std::string FName;
};

namespace kelBinarySerialization {
// Frees an owned TObject the way every object dies.
struct Destroyer {
    void operator()(rtl::TObject* Obj) const;
};
}  // namespace kelBinarySerialization

class TkelBinaryWriter : public TkelUniformSerializationWriter {
    RTL_DECLARE_CLASS(TkelBinaryWriter)
public:
    // Writes the header at once (version 1.0.0.0 and the referencing switch).
    // BufferSize must be at least 1.
    TkelBinaryWriter(rtl::TStream* Stream, TkelLog* Log, bool ObjectReferencing, int32_t BufferSize);
    ~TkelBinaryWriter() override;

    void WriteObject(const std::string& Name, rtl::TObject* Obj) override;
    void WriteStringProperty(const std::string& Name, const std::string& Value) override;
    void WriteWideStringProperty(const std::string& Name, const std::u16string& Value) override;
    void WriteCharProperty(const std::string& Name, char Value) override;
    void WriteBooleanProperty(const std::string& Name, bool Value) override;
    void WriteEnumProperty(const std::string& Name, int32_t Value) override;
    void WriteIntegerProperty(const std::string& Name, int32_t Value) override;
    void WriteInt64Property(const std::string& Name, int64_t Value) override;
    void WriteRealProperty(const std::string& Name, double Value) override;
    // Writes the buffered bytes to the stream; EReadError "Only %d bytes could
    // be written, %d bytes were expected to be written." when it takes fewer.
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

    rtl::TStream* Stream() const { return FStream; }
    int32_t BufferSize() const { return FBufferSize; }
    TkelSerializationHeader* Header() const { return FHeader.get(); }

private:
    void WriteObjectItem(TkelHeaderBlockId Id, const std::string& Name, rtl::TObject* Obj, std::string_view Operation);
    void WriteHeaderBlock(TkelHeaderBlockId Id, TkelHeaderBlockKind Kind, const std::string& Name);
    template <class Value>
    void WriteProperty(const std::string& Name, TkelHeaderBlockKind Kind, const char* TypeName,
                       std::string_view Operation, const Value& V);
    template <class Value>
    void WriteElement(TkelHeaderBlockKind Kind, const char* TypeName, std::string_view Operation, const Value& V);

    void WriteValue(const std::string& Value);
    void WriteValue(const std::u16string& Value);
    void WriteValue(char Value) { WriteByte(static_cast<uint8_t>(Value)); }
    void WriteValue(bool Value) { WriteByte(Value ? 1 : 0); }
    void WriteValue(int32_t Value);
    void WriteValue(int64_t Value);
    void WriteValue(double Value);
    void WriteByte(uint8_t Value);
    void WriteBytes(const void* Data, size_t Count);

    rtl::TStream* FStream;
    std::vector<uint8_t> FBuffer;
    size_t FBufferPos = 0;
    int32_t FBufferSize;
    std::unique_ptr<TkelSerializationHeader, kelBinarySerialization::Destroyer> FHeader;
};

class TkelBinaryReader : public TkelUniformSerializationReader {
    RTL_DECLARE_CLASS(TkelBinaryReader)
public:
    // Reads and checks the header at once: 3550 without one, 3554 for another
    // version than 1.0.0.0 (read on without object referencing). BufferSize
    // must be at least 1.
    TkelBinaryReader(rtl::TStream* Stream, TkelLog* Log, int32_t BufferSize);
    ~TkelBinaryReader() override;

    // A root object of that name, which the caller then owns; nil when the
    // entry is nil, does not fit or names an unregistered class.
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
    void BeginReadList(const std::string& Name) override;
    bool EndReadList() override;

    rtl::TStream* Stream() const { return FStream; }
    int32_t BufferSize() const { return FBufferSize; }
    // The header read at construction, or nil when there was none.
    TkelSerializationHeader* Header() const { return FHeader.get(); }

protected:
    int64_t MaxListSize() override;

private:
    rtl::TObject* ReadObjectItem(TkelHeaderBlockId Id, const std::string& Name, std::string_view Operation);
    // Reads a header block into Block, unless one was looked ahead at.
    void ReadHeaderBlock(std::string_view Operation);
    // Takes the next header block into Block when the buffer holds all of it
    // and it is exactly one of id Id named Name (a byte that Decode knows);
    // false, taking nothing, otherwise. Block's name is then left as it was:
    // the caller knows it is Name.
    bool TakeBlockNamed(TkelHeaderBlockId Id, const std::string& Name);
    // Reads a header block and checks name and id, stopping at the first that
    // differs (3540, 3544).
    bool TakeBlock(TkelHeaderBlockId Id, const std::string& Name, std::string_view Operation);
    // Reads a header block and checks name, id and kind, stopping at the first
    // that differs (3540, 3544, 3546).
    bool ExpectBlock(TkelHeaderBlockId Id, const std::string& Name, TkelHeaderBlockKind Kind,
                     std::string_view Operation);
    template <class Value>
    Value ReadProperty(const std::string& Name, TkelHeaderBlockKind Kind, const char* TypeName,
                       std::string_view Operation);
    template <class Value>
    Value ReadElement(TkelHeaderBlockKind Kind, const char* TypeName, std::string_view Operation);
    template <class Value>
    Value ReadValue(std::string_view Operation);

    uint8_t ReadByte();
    int32_t ReadInt32();
    int64_t ReadInt64();
    void ReadBytes(void* Data, size_t Count);
    // An Int32 count then that many bytes (Units bytes per character) into Out.
    void ReadCountedBytes(std::string& Out, int32_t Units, std::string_view Operation, std::string_view What);
    // Refills the buffer with one stream read; raises when the stream ends
    // while Needed bytes are still to be read.
    void Refill(int64_t Needed);
    // Bytes left in buffer and stream, or -1 when the stream cannot tell.
    int64_t RemainingBytes();

    rtl::TStream* FStream;
    std::vector<uint8_t> FBuffer;
    size_t FBufferPos = 0;
    size_t FBufferFill = 0;
    int32_t FBufferSize;
    std::unique_ptr<TkelHeaderBlock, kelBinarySerialization::Destroyer> FBlock;
    bool FLookedAhead = false;
    std::unique_ptr<TkelSerializationHeader, kelBinarySerialization::Destroyer> FHeader;
};
