#include "kelBinarySerialization.h"

#include "ClassBuilder.h"
#include "Streams.h"
#include "kelCounterStack.h"
#include "kelObjectReference.h"
#include "kelSerializationHeader.h"
#include "kelVersion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

RTL_IMPLEMENT_CLASS(TkelHeaderBlock, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelBinaryWriter, TkelUniformSerializationWriter)
RTL_IMPLEMENT_CLASS(TkelBinaryReader, TkelUniformSerializationReader)

namespace {

// The fewest bytes a list element takes: header byte, name length, "elt_0".
constexpr int64_t kMinElementBytes = 1 + 4 + 5;
// The most list elements an array is sized for when the stream cannot tell
// how much it still holds.
constexpr int64_t kListSizeWithoutLength = 65536;

// Zero or negative sizes are refused because a buffer with no room would keep WriteBytes and
// ReadBytes from moving any byte.
void CheckBufferSize(int32_t BufferSize)
{
    if (BufferSize < 1)
        throw rtl::Exception(rtl::Format("Invalid buffer size %d: it must be at least 1.", {BufferSize}));
}

// The number in the message is how many bytes were still missing when the stream ran dry.
[[noreturn]] void RaiseNoMoreBytes(int64_t Needed)
{
    throw rtl::Exception(
        rtl::Format("No more bytes could read from the stream, %d bytes were expected still to be read.", {Needed}));
}

const char* OnOff(bool On)
{
    return On ? "on" : "off";
}

}  // namespace

// Function object that releases an rtl object through rtl::Destroy.
void kelBinarySerialization::Destroyer::operator()(rtl::TObject* Obj) const
{
    rtl::Destroy(Obj);
}

// ---------------------------------------------------------------- TkelHeaderBlock

TkelHeaderBlock::TkelHeaderBlock(TkelHeaderBlockId Id, TkelHeaderBlockKind Kind, std::string Name)
    : FId(Id), FKind(Kind), FName(std::move(Name))
{
}

// Every field comes from Decode, the counterpart of Encode.
TkelHeaderBlock::TkelHeaderBlock(uint8_t Byte)
{
    Decode(Byte);
}

// Packs Id into the top three bits (Id * 32) and a kind code into the low bits; an Id beyond
// hbiEndList or a kind beyond hbkReal yields 255.
uint8_t TkelHeaderBlock::Encode(TkelHeaderBlockId Id, TkelHeaderBlockKind Kind)
{
    if (Id > hbiEndList || Kind > hbkReal)
        return 255;
    // Kinds up to hbkObject share code 0 and each later kind is stored as Kind - 1; an Id of 1
    // with a Kind of 5 gives 1 * 32 | 4 = 36.
    const uint8_t code = Kind <= hbkObject ? 0 : static_cast<uint8_t>(Kind - 1);
    return static_cast<uint8_t>(Id * 32 | code);
}

const char* TkelHeaderBlock::IdToStr(TkelHeaderBlockId Id)
{
    switch (Id) {
    case hbiRoot: return "hbiRoot";
    case hbiProperty: return "hbiProperty";
    case hbiElement: return "hbiElement";
    case hbiBeginList: return "hbiBeginReadList";
    case hbiEndList: return "hbiEndreadList";
    }
    // A value outside the enumeration maps to an empty string.
    return "";
}

const char* TkelHeaderBlock::KindToStr(TkelHeaderBlockKind Kind)
{
    switch (Kind) {
    case hbkNone: return "hbkNone";
    case hbkObject: return "hbkObject";
    case hbkNilObject: return "hbkNilObject";
    case hbkReference: return "hbkReference";
    case hbkString: return "hbkString";
    case hbkWideString: return "hbkWideString";
    case hbkChar: return "hbkChar";
    case hbkBoolean: return "hbkBoolean";
    case hbkInteger: return "hbkInteger";
    case hbkInt64: return "hbkInt64";
    case hbkReal: return "hbkReal";
    }
    return "";
}

// ---------------------------------------------------------------- TkelBinaryWriter

TkelBinaryWriter::TkelBinaryWriter(rtl::TStream* Stream, TkelLog* Log, bool ObjectReferencing, int32_t BufferSize)
    : TkelUniformSerializationWriter(Log, false), FStream(Stream), FBufferSize(BufferSize)
{
    CheckBufferSize(BufferSize);
    FBuffer.resize(static_cast<size_t>(BufferSize));
    LogMsg(1100, "Create", {OnOff(ObjectReferencing)});
    // The header itself is always written without ids.
    FHeader.reset(rtl::New<TkelSerializationHeader>(1, 0, 0, 0, ObjectReferencing));
    // The base is constructed with referencing off and referencing is switched on only after this
    // call, so the header carries no id whatever the caller chose.
    WriteObject("Header", FHeader.get());
    SetObjectReferencing(ObjectReferencing);
}

TkelBinaryWriter::~TkelBinaryWriter() = default;

// Sends the buffered bytes to the stream; bytes stay in FBuffer until it fills or this is called.
void TkelBinaryWriter::Flush()
{
    const auto expected = static_cast<int32_t>(FBufferPos);
    // The position is reset before writing, so after a short write or an exception the buffered
    // bytes are gone, not kept for another try.
    FBufferPos = 0;
    if (expected == 0)
        return;
    const int32_t written = FStream->Write(FBuffer.data(), expected);
    // A short write throws; an empty buffer returns at once without touching the stream.
    if (written < expected)
        throw rtl::EReadError(rtl::Format("Only %d bytes could be written, %d bytes were expected to be written.",
                                          {written, expected}));
}

void TkelBinaryWriter::WriteBytes(const void* Data, size_t Count)
{
    const auto* p = static_cast<const uint8_t*>(Data);
    // The strict comparison sends a write that exactly fills the buffer through the loop, which
    // flushes it; so after every call FBufferPos stays below FBuffer.size(). With a buffer of 4,
    // position 3 and Count 1, the loop takes 1 byte, reaches 4 and flushes.
    if (Count < FBuffer.size() - FBufferPos) {  // the common case: room to spare
        std::memcpy(FBuffer.data() + FBufferPos, p, Count);
        FBufferPos += Count;
        return;
    }
    // A large block is copied in pieces, one flush per full buffer, so it never needs more memory
    // than the buffer.
    while (Count > 0) {
        const size_t take = std::min(Count, FBuffer.size() - FBufferPos);
        std::memcpy(FBuffer.data() + FBufferPos, p, take);
        FBufferPos += take;
        p += take;
        Count -= take;
        if (FBufferPos == FBuffer.size())
            Flush();
    }
}

void TkelBinaryWriter::WriteByte(uint8_t Value)
{
    WriteBytes(&Value, 1);
}

// Stores the value little-endian whatever the host's byte order, the layout ReadInt32 rebuilds.
void TkelBinaryWriter::WriteValue(int32_t Value)
{
    const auto u = static_cast<uint32_t>(Value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 24)};
    WriteBytes(bytes, sizeof bytes);
}

// Lowest byte first, as ReadInt64 expects.
void TkelBinaryWriter::WriteValue(int64_t Value)
{
    const auto u = static_cast<uint64_t>(Value);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(u >> (8 * i));
    WriteBytes(bytes, sizeof bytes);
}

// A double is stored as its bit pattern through the 64-bit path, so the value returns bit for bit,
// NaN payloads included.
void TkelBinaryWriter::WriteValue(double Value)
{
    WriteValue(std::bit_cast<int64_t>(Value));
}

// A narrow text is its byte count as a 32-bit integer followed by the raw bytes, with no
// terminator; embedded NULs pass through.
void TkelBinaryWriter::WriteValue(const std::string& Value)
{
    if (Value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw rtl::EWriteError("A text of more than 2147483647 bytes cannot be written.");
    WriteValue(static_cast<int32_t>(Value.size()));
    WriteBytes(Value.data(), Value.size());
}

// The count written is in UTF-16 units, not bytes; each unit then takes two bytes, low byte first.
void TkelBinaryWriter::WriteValue(const std::u16string& Value)
{
    // The limit is half of INT32_MAX so that the byte count, twice the unit count, still fits a
    // 32-bit length.
    if (Value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
        throw rtl::EWriteError("A text of more than 1073741823 characters cannot be written.");
    WriteValue(static_cast<int32_t>(Value.size()));
    // On a little-endian host the memory already has the stored layout and is copied in one go.
    if constexpr (std::endian::native == std::endian::little) {
        WriteBytes(Value.data(), Value.size() * 2);
    } else {
        for (char16_t c : Value) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
            WriteBytes(bytes, 2);
        }
    }
}

// The name is written as a counted text, exactly as ReadHeaderBlock reads it back.
void TkelBinaryWriter::WriteHeaderBlock(TkelHeaderBlockId Id, TkelHeaderBlockKind Kind, const std::string& Name)
{
    WriteByte(TkelHeaderBlock::Encode(Id, Kind));
    // An end-of-list block is a single byte; its name, whatever it is, is not stored.
    if (Id != hbiEndList)
        WriteValue(Name);
}

// Layout written: header block with Name, then for a new object the id when referencing is on, the
// class name and the body. A nil object is just the nil block.
void TkelBinaryWriter::WriteObjectItem(TkelHeaderBlockId Id, const std::string& Name, rtl::TObject* Obj,
                                       std::string_view Operation)
{
    if (!Obj) {
        LogMsg(1206, Operation, {Name});
        WriteHeaderBlock(Id, hbkNilObject, Name);
        return;
    }
    // Without referencing, every occurrence of an object is written in full, and no id field is
    // emitted.
    if (!ObjectReferencing()) {
        WriteHeaderBlock(Id, hbkObject, Name);
    } else {
        // An object already in the table is written as a reference block plus its id, with no
        // class name or body.
        if (TkelObjectReference* ref = ReferenceTable()->GetByObject(Obj)) {
            LogMsg(1207, Operation, {Name});
            WriteHeaderBlock(Id, hbkReference, Name);
            WriteValue(ref->SerializationId());
            return;
        }
        // The object is registered before its body is written, so any path back to it from inside
        // that body comes out as a reference block rather than another copy.
        TkelObjectReference* ref = ReferenceTable()->AddObjectReference(Obj, -1);
        WriteHeaderBlock(Id, hbkObject, Name);
        WriteValue(ref->SerializationId());
    }
    WriteValue(Obj->ClassName());
    WriteObjectBody(Name, Obj);
}

void TkelBinaryWriter::WriteObject(const std::string& Name, rtl::TObject* Obj)
{
    LogMsg(1205, "WriteObject", {Name});
    WriteObjectItem(hbiRoot, Name, Obj, "WriteObject");
    LogMsg(1208, "WriteObject", {Name});
}

void TkelBinaryWriter::WriteObjectProperty(const std::string& Name, rtl::TObject* Obj)
{
    LogMsg(1219, "WriteObjectProperty", {Name, kelTypeName::Object});
    WriteObjectItem(hbiProperty, Name, Obj, "WriteObjectProperty");
    LogMsg(1220, "WriteObjectProperty", {Name, kelTypeName::Object});
}

void TkelBinaryWriter::WriteObjectElement(rtl::TObject* Obj)
{
    LogMsg(1221, "WriteObjectElement", {kelTypeName::Object});
    // An element's name is the innermost list's current counter value; it advances only after the
    // whole item, body included, has been written.
    WriteObjectItem(hbiElement, CounterStack()->TopCounterValue(), Obj, "WriteObjectElement");
    CounterStack()->IncTopCounter();
    LogMsg(1223, "WriteObjectElement", {kelTypeName::Object});
}

// Shared shape of every scalar property: log, header block under the property name, value, log.
template <class Value>
void TkelBinaryWriter::WriteProperty(const std::string& Name, TkelHeaderBlockKind Kind, const char* TypeName,
                                     std::string_view Operation, const Value& V)
{
    LogMsg(1219, Operation, {Name, TypeName});
    WriteHeaderBlock(hbiProperty, Kind, Name);
    WriteValue(V);
    LogMsg(1220, Operation, {Name, TypeName});
}

// Shared shape of every scalar element; the counter is advanced between the header block and the
// value, so each element uses one number.
template <class Value>
void TkelBinaryWriter::WriteElement(TkelHeaderBlockKind Kind, const char* TypeName, std::string_view Operation,
                                    const Value& V)
{
    LogMsg(1221, Operation, {TypeName});
    WriteHeaderBlock(hbiElement, Kind, CounterStack()->TopCounterValue());
    CounterStack()->IncTopCounter();
    WriteValue(V);
    LogMsg(1223, Operation, {TypeName});
}

void TkelBinaryWriter::WriteStringProperty(const std::string& Name, const std::string& Value)
{
    WriteProperty(Name, hbkString, kelTypeName::String, "WriteStringProperty", Value);
}

void TkelBinaryWriter::WriteWideStringProperty(const std::string& Name, const std::u16string& Value)
{
    WriteProperty(Name, hbkWideString, kelTypeName::WideString, "WriteWideStringProperty", Value);
}

void TkelBinaryWriter::WriteCharProperty(const std::string& Name, char Value)
{
    WriteProperty(Name, hbkChar, kelTypeName::Char, "WriteCharProperty", Value);
}

void TkelBinaryWriter::WriteBooleanProperty(const std::string& Name, bool Value)
{
    WriteProperty(Name, hbkBoolean, kelTypeName::Boolean, "WriteBooleanProperty", Value);
}

void TkelBinaryWriter::WriteEnumProperty(const std::string& Name, int32_t Value)
{
    WriteProperty(Name, hbkInteger, kelTypeName::Enum, "WriteEnumProperty", Value);
}

void TkelBinaryWriter::WriteIntegerProperty(const std::string& Name, int32_t Value)
{
    WriteProperty(Name, hbkInteger, kelTypeName::Integer, "WriteIntegerProperty", Value);
}

void TkelBinaryWriter::WriteInt64Property(const std::string& Name, int64_t Value)
{
    WriteProperty(Name, hbkInt64, kelTypeName::Int64, "WriteInt64Property", Value);
}

void TkelBinaryWriter::WriteRealProperty(const std::string& Name, double Value)
{
    WriteProperty(Name, hbkReal, kelTypeName::Real, "WriteRealProperty", Value);
}

void TkelBinaryWriter::WriteStringElement(const std::string& Value)
{
    WriteElement(hbkString, kelTypeName::String, "WriteStringElement", Value);
}

void TkelBinaryWriter::WriteWideStringElement(const std::u16string& Value)
{
    WriteElement(hbkWideString, kelTypeName::WideString, "WriteWideStringElement", Value);
}

void TkelBinaryWriter::WriteCharElement(char Value)
{
    WriteElement(hbkChar, kelTypeName::Char, "WriteCharElement", Value);
}

void TkelBinaryWriter::WriteBooleanElement(bool Value)
{
    WriteElement(hbkBoolean, kelTypeName::Boolean, "WriteBooleanElement", Value);
}

void TkelBinaryWriter::WriteEnumElement(int32_t Value)
{
    WriteElement(hbkInteger, kelTypeName::Enum, "WriteEnumElement", Value);
}

void TkelBinaryWriter::WriteIntegerElement(int32_t Value)
{
    WriteElement(hbkInteger, kelTypeName::Integer, "WriteIntegerElement", Value);
}

void TkelBinaryWriter::WriteInt64Element(int64_t Value)
{
    WriteElement(hbkInt64, kelTypeName::Int64, "WriteInt64Element", Value);
}

void TkelBinaryWriter::WriteRealElement(double Value)
{
    WriteElement(hbkReal, kelTypeName::Real, "WriteRealElement", Value);
}

void TkelBinaryWriter::BeginWriteList(const std::string& Name)
{
    LogMsg(1241, "BeginWriteList", {Name});
    // A fresh counter is pushed before the block is written, so elements of this list are numbered
    // from its start; EndWriteList pops it.
    CounterStack()->NewCounter();
    WriteHeaderBlock(hbiBeginList, hbkNone, Name);
    LogMsg(1242, "BeginWriteList", {Name});
}

void TkelBinaryWriter::EndWriteList()
{
    LogMsg(1243, "EndWriteList");
    // Pops the counter pushed by BeginWriteList; calls must pair in nesting order.
    CounterStack()->DeleteCounter();
    WriteHeaderBlock(hbiEndList, hbkNone, std::string());
    LogMsg(1244, "EndWriteList");
}

// ---------------------------------------------------------------- TkelBinaryReader

TkelBinaryReader::TkelBinaryReader(rtl::TStream* Stream, TkelLog* Log, int32_t BufferSize)
    : TkelUniformSerializationReader(Log), FStream(Stream), FBufferSize(BufferSize)
{
    CheckBufferSize(BufferSize);
    FBuffer.resize(static_cast<size_t>(BufferSize));
    // One block object is reused for every header block read.
    FBlock.reset(rtl::New<TkelHeaderBlock>(hbiRoot, hbkNone, std::string()));
    // The header is read during construction, so the stream must start with the header written by
    // the writer's constructor; the buffer must be sized before this call.
    FHeader.reset(ReadHeaderObject());
}

TkelBinaryReader::~TkelBinaryReader() = default;

// Replaces the buffer contents with the next read; callers call it only once the buffer is used
// up, so nothing unread is lost.
void TkelBinaryReader::Refill(int64_t Needed)
{
    const int32_t got = FStream->Read(FBuffer.data(), FBufferSize);
    FBufferPos = 0;
    // A negative result from Read is treated as nothing read.
    FBufferFill = static_cast<size_t>(std::max(got, 0));
    // A full buffer never throws, even if Needed is larger, because the caller loops for the rest.
    // With FBufferSize 8 and Needed 20, reading 8 bytes is fine; reading 3 with Needed 5 throws
    // naming 5.
    if (FBufferFill < static_cast<size_t>(FBufferSize) && static_cast<int64_t>(FBufferFill) < Needed)
        RaiseNoMoreBytes(Needed);
}

void TkelBinaryReader::ReadBytes(void* Data, size_t Count)
{
    auto* p = static_cast<uint8_t*>(Data);
    // Here equality is enough, because emptying the buffer is harmless for a reader.
    if (Count <= FBufferFill - FBufferPos) {  // the common case: in the buffer
        std::memcpy(p, FBuffer.data() + FBufferPos, Count);
        FBufferPos += Count;
        return;
    }
    while (Count > 0) {
        // Needed is the remaining count, so a shortfall reports how many bytes this call still
        // lacked.
        if (FBufferPos == FBufferFill)
            Refill(static_cast<int64_t>(Count));
        const size_t take = std::min(Count, FBufferFill - FBufferPos);
        std::memcpy(p, FBuffer.data() + FBufferPos, take);
        FBufferPos += take;
        p += take;
        Count -= take;
    }
}

uint8_t TkelBinaryReader::ReadByte()
{
    if (FBufferPos < FBufferFill)
        return FBuffer[FBufferPos++];
    uint8_t value;
    ReadBytes(&value, 1);
    return value;
}

// The fast path copies straight from the buffer when all four bytes are there; otherwise ReadBytes
// refills.
int32_t TkelBinaryReader::ReadInt32()
{
    uint8_t b[4];
    if (FBufferFill - FBufferPos >= sizeof b) {
        std::memcpy(b, FBuffer.data() + FBufferPos, sizeof b);
        FBufferPos += sizeof b;
    } else {
        ReadBytes(b, sizeof b);
    }
    // Rebuilds the little-endian value from WriteValue(int32_t) independent of host byte order.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int64_t TkelBinaryReader::ReadInt64()
{
    uint8_t b[8];
    if (FBufferFill - FBufferPos >= sizeof b) {
        std::memcpy(b, FBuffer.data() + FBufferPos, sizeof b);
        FBufferPos += sizeof b;
    } else {
        ReadBytes(b, sizeof b);
    }
    uint64_t u = 0;
    // Walks from the highest byte down, shifting each into place, which reverses the writer's
    // lowest-first order.
    for (int i = 7; i >= 0; --i)
        u = u << 8 | b[i];
    return static_cast<int64_t>(u);
}

// Bytes still readable, counting those already in FBuffer, or -1 when the stream cannot tell.
int64_t TkelBinaryReader::RemainingBytes()
{
    const auto buffered = static_cast<int64_t>(FBufferFill - FBufferPos);
    try {
        const int64_t position = FStream->Position();
        const int64_t size = FStream->Size();
        if (position < 0 || size < position)
            return -1;
        // The stream position is already past the bytes held in the buffer, so those are added
        // back; size 100, position 64 and 10 buffered give 46.
        return buffered + size - position;
    } catch (const rtl::Exception&) {
        return -1;  // a stream that cannot seek
    }
}

// Reads a 32-bit count, then count * Units bytes into Out; Units is 1 for narrow text and 2 for
// UTF-16.
void TkelBinaryReader::ReadCountedBytes(std::string& Out, int32_t Units, std::string_view Operation,
                                        std::string_view What)
{
    const int32_t count = ReadInt32();
    // A negative count is reported as damage and yields an empty result instead of a read.
    if (count < 0) {
        ReportDamage(Operation, std::to_string(count), What);
        Out.clear();
        return;
    }
    // Computed in 64 bits, so 2147483647 units of 2 bytes do not overflow.
    const int64_t bytes = static_cast<int64_t>(count) * Units;
    // When the whole text is already buffered it is copied without further checks.
    if (bytes <= static_cast<int64_t>(FBufferFill - FBufferPos)) {
        Out.assign(reinterpret_cast<const char*>(FBuffer.data() + FBufferPos), static_cast<size_t>(bytes));
        FBufferPos += static_cast<size_t>(bytes);
        return;
    }
    // A length from the stream is checked against what the stream still holds
    // before anything is allocated for it.
    const int64_t remaining = RemainingBytes();
    if (remaining >= 0) {
        // A count of 1000000 in a stream with 10 bytes left throws here naming 999990, before any
        // memory is reserved.
        if (bytes > remaining)
            RaiseNoMoreBytes(bytes - remaining);
        Out.resize(static_cast<size_t>(bytes));
        ReadBytes(Out.data(), Out.size());
        return;
    }
    // The stream cannot tell: take the bytes as they come, so that memory only
    // grows with what is really there.
    Out.clear();
    // Out grows by one buffered chunk at a time, so a false count fails at Refill after at most
    // the bytes actually present.
    while (static_cast<int64_t>(Out.size()) < bytes) {
        if (FBufferPos == FBufferFill)
            Refill(bytes - static_cast<int64_t>(Out.size()));
        const size_t take =
            std::min(static_cast<size_t>(bytes) - Out.size(), FBufferFill - FBufferPos);
        Out.append(reinterpret_cast<const char*>(FBuffer.data() + FBufferPos), take);
        FBufferPos += take;
    }
}

// Upper bound for the number of elements a list could still hold, from the remaining bytes and the
// smallest element size.
int64_t TkelBinaryReader::MaxListSize()
{
    const int64_t remaining = RemainingBytes();
    if (remaining < 0)
        return kListSizeWithoutLength;
    // With 1000 bytes left this gives 1000 / 10 = 100 elements.
    return remaining / kMinElementBytes;
}

template <>
std::string TkelBinaryReader::ReadValue<std::string>(std::string_view Operation)
{
    std::string value;
    ReadCountedBytes(value, 1, Operation, kelTypeName::String);
    return value;
}

template <>
std::u16string TkelBinaryReader::ReadValue<std::u16string>(std::string_view Operation)
{
    std::string bytes;
    ReadCountedBytes(bytes, 2, Operation, kelTypeName::WideString);
    // The byte count is twice the unit count, or zero after damage, so the division is exact; each
    // pair is rebuilt low byte first.
    std::u16string value(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                         static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return value;
}

template <>
char TkelBinaryReader::ReadValue<char>(std::string_view)
{
    return static_cast<char>(ReadByte());
}

template <>
bool TkelBinaryReader::ReadValue<bool>(std::string_view)
{
    // Any nonzero byte reads as true.
    return ReadByte() != 0;
}

template <>
int32_t TkelBinaryReader::ReadValue<int32_t>(std::string_view)
{
    return ReadInt32();
}

template <>
int64_t TkelBinaryReader::ReadValue<int64_t>(std::string_view)
{
    return ReadInt64();
}

template <>
double TkelBinaryReader::ReadValue<double>(std::string_view)
{
    return std::bit_cast<double>(ReadInt64());
}

// Fills FBlock with the next block from the stream, or keeps the one EndReadList already read.
void TkelBinaryReader::ReadHeaderBlock(std::string_view Operation)
{
    // The block EndReadList took is still in FBlock, so it is handed out once without reading
    // anything.
    if (FLookedAhead) {
        FLookedAhead = false;
        return;
    }
    const uint8_t byte = ReadByte();
    // An unknown byte is reported, then still decoded so that reading carries on from it.
    if (!TkelHeaderBlock::IsKnownByte(byte))
        ReportDamage(Operation, rtl::Format("$%.2x", {byte}), "header block");
    FBlock->Decode(byte);
    // Mirrors WriteHeaderBlock: only Ids below hbiEndList carry a name.
    if (FBlock->GetId() < hbiEndList)
        ReadCountedBytes(FBlock->Name(), 1, Operation, "name");
    else
        FBlock->Name().clear();
}

// Fast path that matches the expected block in the buffer without copying its name; any mismatch
// or shortage returns false and consumes nothing.
bool TkelBinaryReader::TakeBlockNamed(TkelHeaderBlockId Id, const std::string& Name)
{
    // While a looked-ahead block is pending it must go through ReadHeaderBlock, so this path is
    // closed.
    if (FLookedAhead)
        return false;
    // One header byte, four length bytes and the name bytes; the whole block must already be
    // buffered.
    const size_t length = 1 + 4 + Name.size();
    if (FBufferFill - FBufferPos < length)
        return false;
    const uint8_t* p = FBuffer.data() + FBufferPos;
    const uint8_t byte = p[0];
    // The top three bits hold the Id, as Encode put Id * 32 there.
    if (!TkelHeaderBlock::IsKnownByte(byte) || (byte >> 5) != Id)
        return false;
    const uint32_t count = static_cast<uint32_t>(p[1]) | static_cast<uint32_t>(p[2]) << 8 |
                           static_cast<uint32_t>(p[3]) << 16 | static_cast<uint32_t>(p[4]) << 24;
    // Only the name is matched here; the kind is left to ExpectBlock.
    if (count != Name.size() || std::memcmp(p + 5, Name.data(), Name.size()) != 0)
        return false;
    FBlock->Decode(byte);
    FBufferPos += length;
    return true;
}

// True when the next block has the given name and Id; on false the block has still been consumed
// and a message logged.
bool TkelBinaryReader::TakeBlock(TkelHeaderBlockId Id, const std::string& Name, std::string_view Operation)
{
    if (TakeBlockNamed(Id, Name))
        return true;
    ReadHeaderBlock(Operation);
    // The name is compared first, so a block with both name and Id wrong logs only 3540.
    if (FBlock->GetName() != Name) {
        LogMsg(3540, Operation, {FBlock->GetName(), Name});
        return false;
    }
    if (FBlock->GetId() != Id) {
        LogMsg(3544, Operation, {FBlock->IdToStr(), TkelHeaderBlock::IdToStr(Id)});
        return false;
    }
    return true;
}

// TakeBlock plus a check of the kind; a wrong kind logs 3546 and skips the value.
bool TkelBinaryReader::ExpectBlock(TkelHeaderBlockId Id, const std::string& Name, TkelHeaderBlockKind Kind,
                                   std::string_view Operation)
{
    if (!TakeBlock(Id, Name, Operation))
        return false;
    if (FBlock->GetKind() != Kind) {
        LogMsg(3546, Operation, {FBlock->KindToStr(), TkelHeaderBlock::KindToStr(Kind)});
        return false;
    }
    return true;
}

// Reads the object item written by WriteObjectItem and returns the object, the referenced one, or
// null on nil, mismatch or error.
rtl::TObject* TkelBinaryReader::ReadObjectItem(TkelHeaderBlockId Id, const std::string& Name,
                                               std::string_view Operation)
{
    if (!TakeBlock(Id, Name, Operation))
        return nullptr;
    switch (FBlock->GetKind()) {
    case hbkNilObject: LogMsg(3106, Operation, {Name}); return nullptr;
    case hbkReference:
        // A reference block is accepted only with referencing on; otherwise it ends in SetError
        // like a value.
        if (!ObjectReferencing())
            break;
        LogMsg(3107, Operation, {Name});
        return ResolveReference(Operation, ReadInt32());
    case hbkObject: {
        // The id field exists only when referencing is on, matching the writer.
        const int32_t id = ObjectReferencing() ? ReadInt32() : -1;
        const std::string className = ReadValue<std::string>(Operation);
        // The nesting check comes after the id and class name have been consumed.
        if (!CanNestObject(Operation))
            return nullptr;
        rtl::TObject* obj = CreateEntryObject(className);  // 3522 and nil when not registered
        if (!obj)
            return nullptr;
        ReadCreatedObject(Name, obj, id);
        return obj;
    }
    case hbkNone:
    case hbkString:
    case hbkWideString:
    case hbkChar:
    case hbkBoolean:
    case hbkInteger:
    case hbkInt64:
    case hbkReal: break;
    }
    SetError();  // a value where an object was expected
    return nullptr;
}

rtl::TObject* TkelBinaryReader::ReadObject(const std::string& Name)
{
    LogMsg(3105, "ReadObject", {Name});
    rtl::TObject* obj = ReadObjectItem(hbiRoot, Name, "ReadObject");
    LogMsg(3108, "ReadObject", {Name});
    // Called after the root item even when it yielded null.
    EndTopLevelRead();
    return obj;
}

rtl::TObject* TkelBinaryReader::ReadObjectProperty(const std::string& Name)
{
    LogMsg(3119, "ReadObjectProperty", {Name, kelTypeName::Object});
    rtl::TObject* obj = ReadObjectItem(hbiProperty, Name, "ReadObjectProperty");
    LogMsg(3120, "ReadObjectProperty", {Name, kelTypeName::Object});
    return obj;
}

rtl::TObject* TkelBinaryReader::ReadObjectElement()
{
    LogMsg(3121, "ReadObjectElement", {kelTypeName::Object});
    rtl::TObject* obj = ReadObjectItem(hbiElement, CounterStack()->TopCounterValue(), "ReadObjectElement");
    // The counter advances whether or not the element was read, keeping the next expected name in
    // step with the writer's numbering.
    CounterStack()->IncTopCounter();
    LogMsg(3123, "ReadObjectElement", {kelTypeName::Object});
    return obj;
}

template <class Value>
Value TkelBinaryReader::ReadProperty(const std::string& Name, TkelHeaderBlockKind Kind, const char* TypeName,
                                     std::string_view Operation)
{
    LogMsg(3119, Operation, {Name, TypeName});
    // Value-initialised, so a mismatched block returns an empty text, 0, false or 0.0.
    Value value{};
    if (ExpectBlock(hbiProperty, Name, Kind, Operation))
        value = ReadValue<Value>(Operation);
    LogMsg(3120, Operation, {Name, TypeName});
    return value;
}

template <class Value>
Value TkelBinaryReader::ReadElement(TkelHeaderBlockKind Kind, const char* TypeName, std::string_view Operation)
{
    LogMsg(3121, Operation, {TypeName});
    Value value{};
    if (ExpectBlock(hbiElement, CounterStack()->TopCounterValue(), Kind, Operation))
        value = ReadValue<Value>(Operation);
    // Advanced on failure too, for the same reason as in ReadObjectElement.
    CounterStack()->IncTopCounter();
    LogMsg(3123, Operation, {TypeName});
    return value;
}

std::string TkelBinaryReader::ReadStringProperty(const std::string& Name)
{
    return ReadProperty<std::string>(Name, hbkString, kelTypeName::String, "ReadStringProperty");
}

std::u16string TkelBinaryReader::ReadWideStringProperty(const std::string& Name)
{
    return ReadProperty<std::u16string>(Name, hbkWideString, kelTypeName::WideString, "ReadWideStringProperty");
}

char TkelBinaryReader::ReadCharProperty(const std::string& Name)
{
    return ReadProperty<char>(Name, hbkChar, kelTypeName::Char, "ReadCharProperty");
}

bool TkelBinaryReader::ReadBooleanProperty(const std::string& Name)
{
    return ReadProperty<bool>(Name, hbkBoolean, kelTypeName::Boolean, "ReadBooleanProperty");
}

int32_t TkelBinaryReader::ReadEnumProperty(const std::string& Name)
{
    return ReadProperty<int32_t>(Name, hbkInteger, kelTypeName::Enum, "ReadEnumProperty");
}

int32_t TkelBinaryReader::ReadIntegerProperty(const std::string& Name)
{
    return ReadProperty<int32_t>(Name, hbkInteger, kelTypeName::Integer, "ReadIntegerProperty");
}

int64_t TkelBinaryReader::ReadInt64Property(const std::string& Name)
{
    return ReadProperty<int64_t>(Name, hbkInt64, kelTypeName::Int64, "ReadInt64Property");
}

double TkelBinaryReader::ReadRealProperty(const std::string& Name)
{
    return ReadProperty<double>(Name, hbkReal, kelTypeName::Real, "ReadRealProperty");
}

std::string TkelBinaryReader::ReadStringElement()
{
    return ReadElement<std::string>(hbkString, kelTypeName::String, "ReadStringElement");
}

std::u16string TkelBinaryReader::ReadWideStringElement()
{
    return ReadElement<std::u16string>(hbkWideString, kelTypeName::WideString, "ReadWideStringElement");
}

char TkelBinaryReader::ReadCharElement()
{
    return ReadElement<char>(hbkChar, kelTypeName::Char, "ReadCharElement");
}

bool TkelBinaryReader::ReadBooleanElement()
{
    return ReadElement<bool>(hbkBoolean, kelTypeName::Boolean, "ReadBooleanElement");
}

int32_t TkelBinaryReader::ReadEnumElement()
{
    return ReadElement<int32_t>(hbkInteger, kelTypeName::Enum, "ReadEnumElement");
}

int32_t TkelBinaryReader::ReadIntegerElement()
{
    return ReadElement<int32_t>(hbkInteger, kelTypeName::Integer, "ReadIntegerElement");
}

int64_t TkelBinaryReader::ReadInt64Element()
{
    return ReadElement<int64_t>(hbkInt64, kelTypeName::Int64, "ReadInt64Element");
}

double TkelBinaryReader::ReadRealElement()
{
    return ReadElement<double>(hbkReal, kelTypeName::Real, "ReadRealElement");
}

// A wrong name or Id is only logged; the list is still entered.
void TkelBinaryReader::BeginReadList(const std::string& Name)
{
    ReadHeaderBlock("BeginReadList");
    if (FBlock->GetName() != Name)
        LogMsg(3540, "BeginReadList", {FBlock->GetName(), Name});
    if (FBlock->GetId() != hbiBeginList)
        LogMsg(3544, "BeginReadList", {FBlock->IdToStr(), TkelHeaderBlock::IdToStr(hbiBeginList)});
    // The counter is pushed even after a mismatch, so the pop in EndReadList stays balanced.
    CounterStack()->NewCounter();
}

// Returns true and pops the list's counter when the next block ends the list; false means another
// block follows.
bool TkelBinaryReader::EndReadList()
{
    // The next block, when the buffer holds all of it and reading it could
    // report nothing: the end of the list is taken; any other block is left
    // where it is, for the read that follows (as if it had been looked at).
    if (!FLookedAhead && FBufferPos < FBufferFill && TkelHeaderBlock::IsKnownByte(FBuffer[FBufferPos])) {
        const uint8_t byte = FBuffer[FBufferPos];
        // An end block is only its header byte, so it is taken straight from the buffer.
        if ((byte >> 5) == hbiEndList) {
            ++FBufferPos;
            FBlock->Decode(byte);
            FBlock->Name().clear();
            CounterStack()->DeleteCounter();
            return true;
        }
        const size_t available = FBufferFill - FBufferPos;
        // For any other named block the four length bytes must be buffered to know whether the
        // name fits.
        if ((byte >> 5) < hbiEndList && available >= 5) {
            const uint8_t* p = FBuffer.data() + FBufferPos + 1;
            const uint32_t count = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            // With 8 bytes available (header, length, three name bytes) and a count of 3, 3 <= 3
            // holds and false is returned with nothing consumed.
            if (count <= available - 5)
                return false;
        }
    }
    // Otherwise the block is read in full, since only a full read can report damage.
    ReadHeaderBlock("EndReadList");
    // The flag makes the next ReadHeaderBlock return this block instead of reading another.
    FLookedAhead = true;
    if (FBlock->GetId() != hbiEndList)
        return false;
    // An end block is not handed on, so the flag is cleared and the list's counter popped.
    FLookedAhead = false;
    CounterStack()->DeleteCounter();
    return true;
}
