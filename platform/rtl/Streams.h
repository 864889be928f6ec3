// Streams: the abstract TStream, memory streams, file streams over POSIX file
// descriptors, and string streams.
//
// Positions and sizes are 64-bit; Read and Write move at most Count bytes and answer
// how many they moved, ReadBuffer and WriteBuffer raise when they cannot move all.
#pragma once

#include "Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rtl {

enum TSeekOrigin : uint16_t {
    soFromBeginning = 0,
    soFromCurrent = 1,
    soFromEnd = 2,
    soBeginning = soFromBeginning,
    soCurrent = soFromCurrent,
    soEnd = soFromEnd,
};

// File open modes: one access mode, optionally or-ed with a share mode (share
// modes are accepted and ignored), or fmCreate alone.
constexpr uint16_t fmCreate = 0xFFFF;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

class TStream : public TObject {
    RTL_DECLARE_CLASS(TStream)
public:
    virtual int32_t Read(void* Buffer, int32_t Count) = 0;
    virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
    // Answers the new position.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    // Raise EReadError "Stream read error" / EWriteError "Stream write error" when
    // fewer than Count bytes could be moved. Counts beyond Read's and Write's range
    // are moved in pieces.
    void ReadBuffer(void* Buffer, int64_t Count);
    void WriteBuffer(const void* Buffer, int64_t Count);

    // Copies Count bytes from Source's position; Count 0 copies the whole of Source
    // from its start. Answers the number of bytes copied.
    int64_t CopyFrom(TStream* Source, int64_t Count);

    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, soFromBeginning); }
    virtual int64_t Size();
    // The base class cannot change its size and does nothing.
    virtual void SetSize(int64_t NewSize);
};

// The reading half of a memory stream: a block of memory given by the descendant
// (SetPointer). TMemoryStream owns, writes and grows its block.
class TCustomMemoryStream : public TStream {
    RTL_DECLARE_CLASS(TCustomMemoryStream)
public:
    void* Memory() const { return FMemory; }

    int32_t Read(void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FSize; }

    void SaveToStream(TStream* Stream);
    void SaveToFile(const std::string& FileName);

protected:
    void SetPointer(void* Ptr, int64_t Size);

    void* FMemory = nullptr;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
    RTL_DECLARE_CLASS(TMemoryStream)
public:
    TMemoryStream() = default;

    // Frees the memory: size and position 0.
    void Clear();
    // Replaces the contents with the whole of Stream (read from its start).
    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const std::string& FileName);

    int32_t Write(const void* Buffer, int32_t Count) override;
    // Bytes added by growing read as zero; a position beyond the new end moves to it.
    void SetSize(int64_t NewSize) override;

private:
    void Reserve(int64_t Capacity);

    std::vector<unsigned char> FBlock;  // its size is the capacity
};

// A stream over an open file descriptor, which it does not close.
class THandleStream : public TStream {
    RTL_DECLARE_CLASS(THandleStream)
public:
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}

    int Handle() const { return FHandle; }

    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    // Truncates or extends the file; the position moves to NewSize.
    void SetSize(int64_t NewSize) override;

protected:
    int FHandle = -1;
};

// A stream over a file that it opens and closes. Raises EFCreateError
// "Cannot create file "<full path>". <system message>" for fmCreate and
// EFOpenError "Cannot open file "<full path>". <system message>" otherwise.
class TFileStream : public THandleStream {
    RTL_DECLARE_CLASS(TFileStream)
public:
    TFileStream(const std::string& AFileName, uint16_t Mode);
    ~TFileStream() override;

    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
};

// A stream over a string of bytes. Seeking is clamped to the string's bounds;
// writing overwrites and extends the string.
class TStringStream : public TStream {
    RTL_DECLARE_CLASS(TStringStream)
public:
    TStringStream() = default;
    explicit TStringStream(std::string AString) : FDataString(std::move(AString)) {}

    const std::string& DataString() const { return FDataString; }

    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return static_cast<int64_t>(FDataString.size()); }
    void SetSize(int64_t NewSize) override;

    // At most Count bytes from the position.
    std::string ReadString(int32_t Count);
    void WriteString(const std::string& AString);

private:
    std::string FDataString;
    int64_t FPosition = 0;
};

// Writes all of Bytes to the open file Handle, again after an interruption
// or a part written; false, with errno set, when the system refuses the rest.
bool WriteAll(int Handle, std::string_view Bytes);

// The file FileName stands for: symbolic links followed to the end (a relative
// link from the folder of the link), FileName itself when it is no link or does
// not exist. Empty, with errno ELOOP, when the links go round in a circle.
std::string FinalLinkTarget(const std::string& FileName);

// A file replaced whole or not at all: the new contents go to a new file beside
// it, which is flushed to the disk and renamed over it once complete. Through a
// symbolic link the file it points to is replaced and the link stays; the new
// file takes the permissions of the one it replaces. Every failure raises
// EFCreateError "Cannot create file ..." (the name expanded, and the system's
// reason); the old file is then as it was and no new file is left behind.
class TFileReplacement {
public:
    // Creates the new file; raises when that fails (links in a circle included).
    explicit TFileReplacement(const std::string& FileName);
    // Removes the new file unless it was committed.
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Appends Bytes to the new file.
    void Write(std::string_view Bytes);
    // Flushes and closes the new file and renames it over the old one.
    void Commit();
    // The same, but the new file stays open: its descriptor, at the end of the
    // file, is the caller's to write to and close.
    int CommitAndKeepOpen();

private:
    [[noreturn]] void Fail(int Error);
    void CheckOpen();
    void Rename();
    // Closes and removes the new file, if there is one.
    void Discard();

    std::string FFileName;
    std::string FTarget;
    std::string FTempName;
    int FHandle = -1;
};

// Replaces the file's contents whole or not at all (a TFileReplacement).
void WriteFileAtomically(const std::string& FileName, std::string_view Contents);

}  // namespace rtl
