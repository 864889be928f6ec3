#include "CompoundFile.h"

#include "ClassBuilder.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextCodec.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>

RTL_IMPLEMENT_CLASS(ECompoundFileError, rtl::Exception)

namespace {

struct TGObjectUnref {
    void operator()(void* Object) const
    {
        if (Object)
            g_object_unref(Object);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, TGObjectUnref>;

void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
    });
}

// The name as libgsf takes it (UTF-8).
std::string ToGsfName(std::string_view Name) { return rtl::Win1252ToUtf8(Name); }

// The key of a name: names that the format takes for the same one share it.
std::string Folded(std::string_view Name) { return rtl::AnsiUpperCase(ToGsfName(Name)); }

void WriteChild(GsfOutfile* Root, const std::string& Name, const std::string& Bytes)
{
    GPtr<GsfOutput> child(gsf_outfile_new_child(Root, ToGsfName(Name).c_str(), FALSE));
    if (!child)
        throw ECompoundFileError("The stream \"" + Name + "\" cannot be created");
    const bool written =
        Bytes.empty() || gsf_output_write(child.get(), Bytes.size(), reinterpret_cast<const guint8*>(Bytes.data()));
    const bool closed = gsf_output_close(child.get());
    if (!written || !closed)
        throw ECompoundFileError("The stream \"" + Name + "\" cannot be written");
}

}  // namespace

bool TCompoundFile::ValidStreamName(std::string_view Name)
{
    if (Name.empty() || Name.size() > MaxNameLength)  // one UTF-16 unit per Windows-1252 byte
        return false;
    for (const char c : Name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == ':' || c == '!')
            return false;
    return true;
}

bool TCompoundFile::SetStream(const std::string& Name, std::string Bytes)
{
    if (!ValidStreamName(Name))
        return false;
    auto [at, added] = FStreams.insert_or_assign(Folded(Name), std::move(Bytes));
    if (added)
        FNames.push_back(Name);
    return true;
}

const std::string* TCompoundFile::Stream(std::string_view Name) const
{
    const auto at = FStreams.find(Folded(Name));
    return at == FStreams.end() ? nullptr : &at->second;
}

std::vector<std::string> TCompoundFile::StreamNames() const
{
    return FNames;
}

std::string TCompoundFile::SaveToBytes() const
{
    InitGsf();
    GPtr<GsfOutput> sink(gsf_output_memory_new());
    {
        GPtr<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
        if (!root)
            throw ECompoundFileError("The compound file cannot be created");
        for (const std::string& name : FNames)
            WriteChild(root.get(), name, *Stream(name));
        if (!gsf_output_close(GSF_OUTPUT(root.get())))
            throw ECompoundFileError("The compound file cannot be written");
    }
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    if (!data || size <= 0)
        throw ECompoundFileError("The compound file cannot be written");
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

void TCompoundFile::SaveToFile(const std::string& FileName) const
{
    const std::string bytes = SaveToBytes();
    try {
        rtl::WriteFileAtomically(FileName, bytes);
    } catch (const rtl::Exception& e) {
        throw ECompoundFileError(e.Message());
    }
}

// ---------------------------------------------------------------- reading
//
// The reader walks the file itself: the header, the sector allocation table
// (with its extension sectors), the directory, the short-stream table and the
// short-stream container, then the streams that the root storage names. Every
// walk is bounded by the file's own size: each sector belongs to one chain at
// most and is read once, the directory tree visits each entry once, so a
// crafted file costs time in proportion to its length and nothing on the call
// stack.

namespace {

constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t NoEntry = 0xFFFFFFFF;
constexpr size_t HeaderSize = 512;
constexpr size_t EntrySize = 128;
constexpr size_t ShortSectorSize = 64;
constexpr size_t ShortStreamCutoff = 4096;
constexpr uint8_t TypeStorage = 1;
constexpr uint8_t TypeStream = 2;
constexpr uint8_t TypeRoot = 5;

[[noreturn]] void Damaged(const std::string& What) { throw ECompoundFileError(What); }

// The format keeps the names that begin with a character below a blank for
// the writing system's own streams: property sets ("\x05SummaryInformation",
// "\x05DocumentSummaryInformation"), the object's class and clipboard format
// ("\x01CompObj"), object data ("\x01Ole", "\x03ObjInfo") and the like.
// Files written on other systems commonly carry them; no stream of a report
// definition can have such a name (ValidStreamName).
bool IsSystemStream(const std::string& Name) { return !Name.empty() && static_cast<unsigned char>(Name[0]) < 0x20; }

// Name quoted as a message shows it: a byte below a blank, DEL and bytes
// past 0x7F as \xNN, at most 40 of the name's bytes.
std::string ShownStreamName(const std::string& Name)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (size_t i = 0; i < Name.size() && i < 40; ++i) {
        const auto c = static_cast<unsigned char>(Name[i]);
        if (c < 0x20 || c >= 0x7F) {
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 0x0F];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown + (Name.size() > 40 ? "...\"" : "\"");
}

// What makes Name no name of a stream (ValidStreamName); empty when it is one.
std::string InvalidNameReason(const std::string& Name)
{
    if (Name.empty())
        return "it is empty";
    if (Name.size() > TCompoundFile::MaxNameLength)
        return "longer than " + std::to_string(TCompoundFile::MaxNameLength) + " characters";
    for (const char c : Name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return "it holds a control character";
        if (c == '/' || c == '\\' || c == ':' || c == '!')
            return std::string("it holds the character '") + c + "'";
    }
    return {};
}

uint16_t U16(std::string_view Bytes, size_t At)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(Bytes[At]) | static_cast<uint8_t>(Bytes[At + 1]) << 8);
}

uint32_t U32(std::string_view Bytes, size_t At)
{
    return static_cast<uint32_t>(U16(Bytes, At)) | static_cast<uint32_t>(U16(Bytes, At + 2)) << 16;
}

struct TEntry {
    std::string Name;
    uint8_t Type = 0;
    uint32_t Left = NoEntry, Right = NoEntry, Child = NoEntry;
    uint32_t Start = EndOfChain;
    uint64_t Size = 0;
};

class TRawCompoundFile {
public:
    explicit TRawCompoundFile(std::string_view Bytes) : FBytes(Bytes)
    {
        if (Bytes.size() < HeaderSize || Bytes.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            Damaged("The file is no compound file");
        const uint16_t major = U16(Bytes, 26);
        if (U16(Bytes, 28) != 0xFFFE || (major != 3 && major != 4))
            Damaged("The file is no compound file of a known version");
        FVersion3 = major == 3;
        const uint16_t shift = U16(Bytes, 30);
        if (shift != (FVersion3 ? 9 : 12) || U16(Bytes, 32) != 6 || U32(Bytes, 56) != ShortStreamCutoff)
            Damaged("The file's sector sizes are not those of its version");
        FSectorSize = size_t{1} << shift;
        FSectorCount = Bytes.size() <= FSectorSize ? 0 : (Bytes.size() - 1) / FSectorSize;  // past the header
        ReadAllocationTable();
        ReadDirectory();
        const TEntry& root = FEntries[0];
        FShortContainer = ReadChain(FTable, root.Start, root.Size, FSectorSize, nullptr);
        const std::string shortTable = ReadChain(FTable, U32(Bytes, 60), uint64_t{U32(Bytes, 64)} * FSectorSize,
                                                 FSectorSize, nullptr);
        FShortUsed.assign(FShortContainer.size() / ShortSectorSize, 0);
        FShortTable.resize(shortTable.size() / 4);
        for (size_t i = 0; i < FShortTable.size(); ++i)
            FShortTable[i] = U32(shortTable, i * 4);
    }

    // The streams of the root storage, in the order of their directory entries.
    std::vector<const TEntry*> RootStreams() const
    {
        std::vector<char> seen(FEntries.size(), 0);
        std::vector<uint32_t> pending{FEntries[0].Child};
        std::vector<uint32_t> streams;
        while (!pending.empty()) {
            const uint32_t id = pending.back();
            pending.pop_back();
            if (id == NoEntry)
                continue;
            if (id == 0 || id >= FEntries.size())
                Damaged("A directory entry points outside the directory");
            if (seen[id])
                Damaged("A directory entry is reached twice");
            seen[id] = 1;
            const TEntry& entry = FEntries[id];
            if (entry.Type != TypeStream && entry.Type != TypeStorage)
                Damaged("The directory names an entry that is neither stream nor storage");
            if (entry.Type == TypeStream) {
                streams.push_back(id);
                if (streams.size() > TCompoundFile::MaxStreams)
                    Damaged("The file holds too many streams");
            }
            pending.push_back(entry.Left);
            pending.push_back(entry.Right);
        }
        std::sort(streams.begin(), streams.end());
        std::vector<const TEntry*> entries;
        for (const uint32_t id : streams)
            entries.push_back(&FEntries[id]);
        return entries;
    }

    // The bytes of a stream; once per stream.
    std::string Read(const TEntry& Entry)
    {
        if (Entry.Size < ShortStreamCutoff)
            return ReadChain(FShortTable, Entry.Start, Entry.Size, ShortSectorSize, &FShortContainer);
        return ReadChain(FTable, Entry.Start, Entry.Size, FSectorSize, nullptr);
    }

private:
    std::string_view Sector(uint32_t Id) const
    {
        const size_t at = (size_t{Id} + 1) * FSectorSize;
        if (Id >= FSectorCount || at + FSectorSize > FBytes.size())
            Damaged("A sector lies outside the file");
        return FBytes.substr(at, FSectorSize);
    }

    // Marks a sector (or short sector) as taken: two chains, or one chain
    // twice, never share one.
    static void Take(std::vector<char>& Used, uint32_t Id)
    {
        if (Id >= Used.size())
            Damaged("A sector lies outside the file");
        if (Used[Id])
            Damaged("A sector of the file belongs to two chains");
        Used[Id] = 1;
    }

    std::string_view TakeSector(uint32_t Id)
    {
        Take(FUsed, Id);
        return Sector(Id);
    }

    // Size bytes of the chain from Start in Table, in units of Unit bytes taken
    // from the short-stream container (Container) or from the file's sectors.
    // The chain must hold the bytes: ending early, leaving the table or
    // needing more units than there are, or a unit another chain holds, is
    // damage.
    std::string ReadChain(const std::vector<uint32_t>& Table, uint32_t Start, uint64_t Size, size_t Unit,
                          const std::string* Container)
    {
        const size_t available = Container ? Container->size() : FBytes.size();
        if (Size > available)
            Damaged("A stream of the file is larger than the file");
        std::string bytes;
        bytes.reserve(static_cast<size_t>(Size));
        uint32_t id = Start;
        while (bytes.size() < Size) {
            if (id > MaxRegularSector || id >= Table.size())
                Damaged("A stream of the file holds less than it declares");
            const size_t chunk = std::min<size_t>(Unit, static_cast<size_t>(Size) - bytes.size());
            if (Container) {
                Take(FShortUsed, id);
                bytes.append(*Container, size_t{id} * Unit, chunk);
            } else {
                bytes.append(TakeSector(id).substr(0, chunk));
            }
            id = Table[id];
        }
        return bytes;
    }

    void ReadAllocationTable()
    {
        const uint32_t tableSectors = U32(FBytes, 44);
        if (tableSectors > FSectorCount)
            Damaged("The file's allocation table is larger than the file");
        std::vector<uint32_t> ids;
        ids.reserve(tableSectors);
        for (size_t i = 0; i < 109 && ids.size() < tableSectors; ++i)
            ids.push_back(U32(FBytes, 76 + i * 4));
        uint32_t extension = U32(FBytes, 68);
        FUsed.assign(FSectorCount, 0);
        const size_t perExtension = FSectorSize / 4 - 1;
        while (ids.size() < tableSectors) {
            const std::string_view sector = TakeSector(extension);
            for (size_t i = 0; i < perExtension && ids.size() < tableSectors; ++i)
                ids.push_back(U32(sector, i * 4));
            extension = U32(sector, perExtension * 4);
        }
        FTable.reserve(size_t{tableSectors} * (FSectorSize / 4));
        for (const uint32_t id : ids) {
            const std::string_view sector = TakeSector(id);
            for (size_t i = 0; i < FSectorSize; i += 4)
                FTable.push_back(U32(sector, i));
        }
    }

    void ReadDirectory()
    {
        std::string directory;
        uint32_t id = U32(FBytes, 48);
        while (id != EndOfChain) {
            if (id > MaxRegularSector || id >= FTable.size())
                Damaged("The file's directory is damaged");
            directory.append(TakeSector(id));
            id = FTable[id];
        }
        const size_t count = directory.size() / EntrySize;
        if (count == 0)
            Damaged("The file has no directory");
        FEntries.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const std::string_view raw = std::string_view(directory).substr(i * EntrySize, EntrySize);
            TEntry& entry = FEntries[i];
            entry.Type = static_cast<uint8_t>(raw[66]);
            if (entry.Type != TypeStream && entry.Type != TypeStorage && entry.Type != TypeRoot)
                continue;
            entry.Left = U32(raw, 68);
            entry.Right = U32(raw, 72);
            entry.Child = U32(raw, 76);
            entry.Start = U32(raw, 116);
            // Version 3 files keep the size in 32 bits; writers leave the rest
            // undefined.
            entry.Size = U32(raw, 120) | (FVersion3 ? 0 : uint64_t{U32(raw, 124)} << 32);
            const uint16_t length = U16(raw, 64);
            if (length < 2 || length > 64 || length % 2 != 0 || U16(raw, length - 2) != 0)
                Damaged("A directory entry's name is damaged");
            std::u16string name;
            for (size_t c = 0; c + 2 < length; c += 2)
                name.push_back(static_cast<char16_t>(U16(raw, c)));
            entry.Name = rtl::Utf8ToWin1252(rtl::Utf16ToUtf8(name));
        }
        if (FEntries[0].Type != TypeRoot)
            Damaged("The file's directory has no root");
    }

    std::string_view FBytes;
    bool FVersion3 = true;
    size_t FSectorSize = 512;
    size_t FSectorCount = 0;
    std::vector<uint32_t> FTable;
    std::vector<uint32_t> FShortTable;
    std::vector<TEntry> FEntries;
    std::string FShortContainer;
    std::vector<char> FUsed, FShortUsed;
};

}  // namespace

TCompoundFile TCompoundFile::LoadFromBytes(std::string_view Bytes)
{
    if (Bytes.size() > MaxSize)
        throw ECompoundFileError("The file is larger than a report definition can be");
    TRawCompoundFile raw(Bytes);
    TCompoundFile file;
    size_t total = 0;
    for (const TEntry* entry : raw.RootStreams()) {
        if (IsSystemStream(entry->Name))
            continue;
        // Streams live in the file's own sectors: together they cannot be
        // larger than the file.
        if (entry->Size > Bytes.size() - total)
            throw ECompoundFileError("A stream of the file is larger than the file");
        total += static_cast<size_t>(entry->Size);
        if (const std::string why = InvalidNameReason(entry->Name); !why.empty())
            throw ECompoundFileError("The stream " + ShownStreamName(entry->Name) + " has an invalid name: " + why);
        if (file.HasStream(entry->Name))
            throw ECompoundFileError("The stream " + ShownStreamName(entry->Name) +
                                     " is named twice (names are compared without regard to case)");
        file.SetStream(entry->Name, raw.Read(*entry));
    }
    return file;
}

TCompoundFile TCompoundFile::LoadFromFile(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        throw ECompoundFileError("The file \"" + FileName + "\" cannot be opened");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<size_t>(size) > MaxSize)
        throw ECompoundFileError("The file is larger than a report definition can be");
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), size))
        throw ECompoundFileError("The file \"" + FileName + "\" cannot be read");
    return LoadFromBytes(bytes);
}
