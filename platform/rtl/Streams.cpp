/*
 * Implements byte streams on a common contract: each kind supplies Read, Write and Seek, and
 * TStream builds the raising ReadBuffer and WriteBuffer, CopyFrom and Size on top of them. A
 * memory stream keeps its bytes in a vector whose size is the capacity, while FSize marks the end
 * of the data; a string stream's std::string size is the end of its data. Handle and file streams
 * forward to POSIX descriptors and retry interrupted calls. TFileReplacement writes a temporary
 * file beside the final link target and renames it into place, removing it on any failure.
 */
#include "Streams.h"

#include "ClassBuilder.h"
#include "Exceptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace rtl {

RTL_IMPLEMENT_CLASS(TStream, TObject)
RTL_IMPLEMENT_CLASS(TCustomMemoryStream, TStream)
RTL_IMPLEMENT_CLASS(TMemoryStream, TCustomMemoryStream)
RTL_IMPLEMENT_CLASS(THandleStream, TStream)
RTL_IMPLEMENT_CLASS(TFileStream, THandleStream)
RTL_IMPLEMENT_CLASS(TStringStream, TStream)

namespace {

// The largest piece that ReadBuffer, WriteBuffer and CopyFrom move at once.
constexpr int64_t kMaxPiece = 1 << 30;
// CopyFrom moves data through a buffer of at most this many bytes, so a copy of any length needs
// only this much memory.
constexpr int64_t kCopyBufferSize = 64 * 1024;
// A memory stream's capacity grows in steps of this size.
constexpr int64_t kMemoryDelta = 8192;

// The most a memory or string stream holds (the original's were 32-bit): a
// larger size fails as an allocation would, before anything is allocated.
constexpr int64_t kMaxMemorySize = INT32_MAX;

const char* const kReadError = "Stream read error";
const char* const kWriteError = "Stream write error";

[[noreturn]] void RaiseOutOfMemory()
{
    throw EOutOfMemory("Out of memory");
}

// Resizes a buffer of a memory or string stream; a size beyond what a stream
// holds, or an allocation that fails, raises EOutOfMemory.
template <class Buffer>
void ResizeBuffer(Buffer& buffer, int64_t size)
{
    // Checked first so that a negative or oversized request never reaches resize; the two
    // allocation failures of the standard library are reported alike.
    if (size < 0 || size > kMaxMemorySize)
        RaiseOutOfMemory();
    try {
        buffer.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    } catch (const std::length_error&) {
        RaiseOutOfMemory();
    }
}

// The end of Count bytes at Position, or EOutOfMemory when no stream could hold it.
int64_t EndOfWrite(int64_t Position, int32_t Count)
{
    int64_t end = 0;
    // Example: Position INT32_MAX - 2 and Count 5 end past INT32_MAX and raise before any buffer
    // grows; the overflow check covers positions near the Int64 limit.
    if (__builtin_add_overflow(Position, int64_t{Count}, &end) || end > kMaxMemorySize)
        RaiseOutOfMemory();
    return end;
}

// Base + Offset for a seek; a sum beyond the Int64 range raises.
int64_t SeekTarget(int64_t Base, int64_t Offset)
{
    int64_t target = 0;
    // Used for the current and end origins only; an absolute seek takes its offset as it is.
    if (__builtin_add_overflow(Base, Offset, &target))
        throw EStreamError("Seek offset out of range");
    return target;
}

std::string SysErrorMessage(int code)
{
    // Text for an errno value, appended to the messages of the file exceptions.
    return std::generic_category().message(code);
}

std::string ExpandFileName(const std::string& fileName)
{
    std::error_code ec;
    // For messages only: when the path cannot be made absolute, the name is shown as given.
    // Example: "a/../b.txt" in the folder /work reads "/work/b.txt".
    std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    return ec ? fileName : full.lexically_normal().string();
}

}  // namespace

// ---------------------------------------------------------------- TStream

void TStream::ReadBuffer(void* Buffer, int64_t Count)
{
    // Read takes an int32 count, so 3 × 2^30 bytes go as three calls of 2^30 each. A short piece
    // raises after the earlier pieces are stored and the position has moved past them.
    if (Count < 0)
        throw EReadError(kReadError);
    auto* p = static_cast<unsigned char*>(Buffer);
    while (Count > 0) {
        const auto piece = static_cast<int32_t>(std::min(Count, kMaxPiece));
        if (Read(p, piece) != piece)
            throw EReadError(kReadError);
        p += piece;
        Count -= piece;
    }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count)
{
    // As in ReadBuffer, pieces already written stay written when a later one falls short.
    if (Count < 0)
        throw EWriteError(kWriteError);
    const auto* p = static_cast<const unsigned char*>(Buffer);
    while (Count > 0) {
        const auto piece = static_cast<int32_t>(std::min(Count, kMaxPiece));
        if (Write(p, piece) != piece)
            throw EWriteError(kWriteError);
        p += piece;
        Count -= piece;
    }
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count)
{
    // Count 0 means all of Source: it is rewound and its full size copied, whatever its position
    // was.
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    if (Count < 0)
        throw EReadError(kReadError);
    // Example: Count 100000 allocates 65536 bytes and moves 65536, then 34464; a copy of 10 bytes
    // allocates only 10.
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min(Count, kCopyBufferSize)));
    for (int64_t left = Count; left > 0;) {
        const int64_t piece = std::min(left, kCopyBufferSize);
        Source->ReadBuffer(buffer.data(), piece);
        WriteBuffer(buffer.data(), piece);
        left -= piece;
    }
    return Count;
}

int64_t TStream::Size()
{
    // The position is saved and restored around the seek to the end, so the caller's stream does
    // not move.
    const int64_t pos = Seek(0, soFromCurrent);
    const int64_t size = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return size;
}

void TStream::SetSize(int64_t)
{
}

// ---------------------------------------------------------------- TCustomMemoryStream

void TCustomMemoryStream::SetPointer(void* Ptr, int64_t Size)
{
    // No copy is made: Read works on FMemory directly, and FPosition is left as it is.
    FMemory = Ptr;
    FSize = Size;
}

int32_t TCustomMemoryStream::Read(void* Buffer, int32_t Count)
{
    // A negative position, or one at or past FSize, can be reached through Seek and reads as the
    // end of the data.
    if (FPosition < 0 || Count <= 0 || FPosition >= FSize)
        return 0;
    const auto n = static_cast<int32_t>(std::min<int64_t>(FSize - FPosition, Count));
    std::memcpy(Buffer, static_cast<const unsigned char*>(FMemory) + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    switch (Origin) {
    // An absolute seek is stored unchecked, even if negative or past the end; Read and Write deal
    // with such positions themselves.
    case soFromBeginning: FPosition = Offset; break;
    case soFromCurrent: FPosition = SeekTarget(FPosition, Offset); break;
    case soFromEnd: FPosition = SeekTarget(FSize, Offset); break;
    }
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream)
{
    // Writes the FSize data bytes, not the capacity, and leaves this stream's position untouched.
    Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const std::string& FileName)
{
    // fmCreate empties an existing file. The stream is freed whether SaveToStream returns or
    // raises, and the exception is passed on.
    TFileStream* stream = New<TFileStream>(FileName, fmCreate);
    try {
        SaveToStream(stream);
    } catch (...) {
        stream->Free();
        throw;
    }
    stream->Free();
}

// ---------------------------------------------------------------- TMemoryStream

void TMemoryStream::Reserve(int64_t Capacity)
{
    // Capacity grows to at least double, rounded up to whole 8192-byte steps and capped at
    // INT32_MAX. Example: a capacity of 8192 asked for 10000 becomes 16384; an empty block asked
    // for 100 becomes 8192.
    const auto current = static_cast<int64_t>(FBlock.size());
    if (Capacity <= current)
        return;
    if (Capacity > kMaxMemorySize)
        RaiseOutOfMemory();
    int64_t grown = std::max(Capacity, current * 2);
    grown = std::min((grown + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta, kMaxMemorySize);
    ResizeBuffer(FBlock, grown);
    // resize may move the block, so FMemory is refreshed; the data size stays as it was.
    SetPointer(FBlock.data(), FSize);
}

void TMemoryStream::Clear()
{
    // Swapping with an empty vector releases the capacity, which clear alone would keep.
    std::vector<unsigned char>().swap(FBlock);
    SetPointer(nullptr, 0);
    FPosition = 0;
}

void TMemoryStream::SetSize(int64_t NewSize)
{
    if (NewSize < 0)
        throw EWriteError(kWriteError);
    Reserve(NewSize);
    // Taken after Reserve, which may have moved the block. Shrinking keeps the capacity and only
    // lowers FSize.
    auto* memory = static_cast<unsigned char*>(FMemory);
    if (NewSize > FSize)
        std::memset(memory + FSize, 0, static_cast<size_t>(NewSize - FSize));
    SetPointer(memory, NewSize);
    if (FPosition > NewSize)
        FPosition = NewSize;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count)
{
    if (FPosition < 0 || Count <= 0)
        return 0;
    // Raises EOutOfMemory before anything changes when the end would pass INT32_MAX.
    const int64_t end = EndOfWrite(FPosition, Count);
    if (end > FSize) {
        Reserve(end);
        // A gap left by seeking beyond the end reads as zeros.
        auto* memory = static_cast<unsigned char*>(FMemory);
        // Example: with FSize 10, position 20 and Count 5, bytes 10 to 19 are zeroed, and both
        // size and position become 25.
        if (FPosition > FSize)
            std::memset(memory + FSize, 0, static_cast<size_t>(FPosition - FSize));
        SetPointer(memory, end);
    }
    std::memcpy(static_cast<unsigned char*>(FMemory) + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    return Count;
}

void TMemoryStream::LoadFromStream(TStream* Stream)
{
    // SetSize grows this stream first so that ReadBuffer can fill FMemory directly; a source that
    // delivers fewer bytes raises EReadError.
    Stream->SetPosition(0);
    const int64_t count = Stream->Size();
    SetSize(count);
    Stream->ReadBuffer(FMemory, count);
}

void TMemoryStream::LoadFromFile(const std::string& FileName)
{
    // A missing file raises EFOpenError from the constructor, before the contents change.
    TFileStream* stream = New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
    try {
        LoadFromStream(stream);
    } catch (...) {
        stream->Free();
        throw;
    }
    stream->Free();
}

// ---------------------------------------------------------------- THandleStream

int32_t THandleStream::Read(void* Buffer, int32_t Count)
{
    auto* p = static_cast<unsigned char*>(Buffer);
    int32_t total = 0;
    // Loops until Count bytes have come and retries calls a signal interrupted; end of file or an
    // error ends the loop with the bytes read so far, and errno stays as the call left it.
    while (total < Count) {
        const ssize_t n = ::read(FHandle, p + total, static_cast<size_t>(Count - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<int32_t>(n);
    }
    return total;
}

int32_t THandleStream::Write(const void* Buffer, int32_t Count)
{
    const auto* p = static_cast<const unsigned char*>(Buffer);
    int32_t total = 0;
    // As in Read, partial writes are continued; a refusal answers the shorter count, which
    // WriteBuffer turns into EWriteError.
    while (total < Count) {
        const ssize_t n = ::write(FHandle, p + total, static_cast<size_t>(Count - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<int32_t>(n);
    }
    return total;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int whence = SEEK_SET;
    switch (Origin) {
    case soFromBeginning: whence = SEEK_SET; break;
    case soFromCurrent: whence = SEEK_CUR; break;
    case soFromEnd: whence = SEEK_END; break;
    }
    // Answers the new offset, or -1 from lseek when the seek fails.
    return ::lseek(FHandle, static_cast<off_t>(Offset), whence);
}

void THandleStream::SetSize(int64_t NewSize)
{
    // The position moves to NewSize before the truncate; a failing truncate raises with the errno
    // number and its text.
    Seek(NewSize, soFromBeginning);
    if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) {
        const int code = errno;
        throw EStreamError("System Error.  Code: " + std::to_string(code) + ".\r\n" + SysErrorMessage(code));
    }
}

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const std::string& AFileName, uint16_t Mode) : THandleStream(-1), FFileName(AFileName)
{
    // fmCreate has all bits set and is tested before the access bits, which would otherwise read
    // as the invalid value 3.
    if (Mode == fmCreate) {
        FHandle = ::open(AFileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FHandle < 0) {
            const int code = errno;
            throw EFCreateError("Cannot create file \"" + ExpandFileName(AFileName) + "\". " + SysErrorMessage(code));
        }
        return;
    }

    int code = 0;
    // Only the two low bits choose the access, and share bits are ignored. Example: fmOpenRead |
    // fmShareDenyWrite is 0x20, so access is 0 and the file opens O_RDONLY; access 3 is refused
    // with EINVAL.
    const int access = Mode & 0x3;
    if (access == fmOpenRead || access == fmOpenWrite || access == fmOpenReadWrite) {
        const int flags = access == fmOpenRead ? O_RDONLY : access == fmOpenWrite ? O_WRONLY : O_RDWR;
        FHandle = ::open(AFileName.c_str(), flags | O_CLOEXEC);
        // Saved right after open, before fstat can change errno.
        code = errno;
    } else {
        code = EINVAL;
    }
    // A folder opens for reading on Linux but is no file to read.
    struct stat info {};
    if (FHandle >= 0 && ::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        code = EISDIR;
    }
    if (FHandle < 0)
        throw EFOpenError("Cannot open file \"" + ExpandFileName(AFileName) + "\". " + SysErrorMessage(code));
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// ---------------------------------------------------------------- TStringStream

int32_t TStringStream::Read(void* Buffer, int32_t Count)
{
    // Seek, Write and SetSize keep the position within the string, so available never exceeds the
    // bytes behind it.
    const int64_t available = Size() - FPosition;
    if (Count <= 0 || available <= 0)
        return 0;
    const auto n = static_cast<int32_t>(std::min<int64_t>(available, Count));
    std::memcpy(Buffer, FDataString.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int32_t TStringStream::Write(const void* Buffer, int32_t Count)
{
    if (Count <= 0)
        return 0;
    // A write past the end grows the string first; since the position never passes the end, no gap
    // has to be filled.
    const int64_t end = EndOfWrite(FPosition, Count);
    if (end > Size())
        ResizeBuffer(FDataString, end);
    std::memcpy(FDataString.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    return Count;
}

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int64_t pos = FPosition;
    switch (Origin) {
    case soFromBeginning: pos = Offset; break;
    case soFromCurrent: pos = SeekTarget(FPosition, Offset); break;
    case soFromEnd: pos = SeekTarget(Size(), Offset); break;
    }
    // Example: with 10 bytes, Seek(-3, soFromEnd) answers 7, Seek(5, soFromEnd) answers 10 and
    // Seek(-4, soFromBeginning) answers 0.
    FPosition = std::clamp<int64_t>(pos, 0, Size());
    return FPosition;
}

void TStringStream::SetSize(int64_t NewSize)
{
    if (NewSize < 0)
        throw EWriteError(kWriteError);
    // Growing pads with NUL bytes, as std::string::resize does; shrinking pulls the position back
    // to the new end.
    ResizeBuffer(FDataString, NewSize);
    FPosition = std::min(FPosition, NewSize);
}

std::string TStringStream::ReadString(int32_t Count)
{
    const int64_t available = Size() - FPosition;
    if (Count <= 0 || available <= 0)
        return {};
    const auto n = static_cast<size_t>(std::min<int64_t>(available, Count));
    std::string result = FDataString.substr(static_cast<size_t>(FPosition), n);
    FPosition += static_cast<int64_t>(n);
    return result;
}

void TStringStream::WriteString(const std::string& AString)
{
    // Goes through WriteBuffer, so a write that falls short raises instead of answering a count.
    WriteBuffer(AString.data(), static_cast<int64_t>(AString.size()));
}

// ---------------------------------------------------------------- replacing files

bool WriteAll(int Handle, std::string_view Bytes)
{
    while (!Bytes.empty()) {
        const ssize_t n = ::write(Handle, Bytes.data(), Bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO is set for the caller to report.
            if (n == 0)
                errno = EIO;
            return false;
        }
        Bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string FinalLinkTarget(const std::string& FileName)
{
    // As many links as the system follows in one path before it gives up.
    constexpr int kMaxLinks = 40;
    // Each pass resolves one link; the loop ends at the first name that is no link or cannot be
    // examined.
    std::string name = FileName;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return name;
        // One byte more than lstat reports lets a target that grew show up as truncated; a
        // reported size of 0 gets 256 bytes.
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size())
            return name;  // changed under us: the name as it stands
        target.resize(static_cast<size_t>(length));
        // A relative target is taken from the link's folder: link /d/x pointing to "y" becomes
        // /d/y, while an absolute target stays as it is.
        if (target[0] != '/') {
            const size_t slash = name.find_last_of('/');
            if (slash != std::string::npos)
                target.insert(0, name, 0, slash + 1);
        }
        name = target;
    }
    // Example: a link pointing to itself is followed 41 times without reaching a file, so the
    // answer is empty.
    errno = ELOOP;
    return {};
}

TFileReplacement::TFileReplacement(const std::string& FileName)
    : FFileName(FileName), FTarget(FinalLinkTarget(FileName))
{
    // An empty target means the links go round; Fail raises with the errno that FinalLinkTarget
    // left.
    if (FTarget.empty())
        Fail(errno);
    // A name of our own beside the target, so that the rename stays on one file
    // system; O_EXCL so that no other file is overwritten.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0;; ++attempt) {
        // The process id keeps concurrent programs apart and the atomic serial keeps threads of
        // one program apart; target /d/a.cfg in process 1234 first tries /d/a.cfg.tmp1234-0.
        std::string name = FTarget + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        FHandle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FHandle >= 0) {
            FTempName = std::move(name);
            break;
        }
        // Only a name already taken is retried, up to 101 attempts in all; Fail throws, which ends
        // the loop.
        if (errno != EEXIST || attempt >= 100)
            Fail(errno);
    }
    struct stat existing {};
    // An existing target passes its permission bits to the new file; a new target keeps the 0666
    // that open gives, reduced by the umask.
    if (::stat(FTarget.c_str(), &existing) == 0)
        ::fchmod(FHandle, existing.st_mode & 07777);
}

TFileReplacement::~TFileReplacement()
{
    // After a commit both the handle and the temporary name are cleared, so this removes nothing.
    Discard();
}

void TFileReplacement::Discard()
{
    // std::exchange clears each field before it is used, so a second Discard, as from the
    // destructor after Fail, does nothing.
    if (FHandle >= 0)
        ::close(std::exchange(FHandle, -1));
    if (!FTempName.empty())
        ::unlink(std::exchange(FTempName, {}).c_str());
}

void TFileReplacement::Fail(int Error)
{
    Discard();
    // Discard runs first so that a failure leaves no temporary file; the message names the file
    // the caller gave, not the resolved link target.
    throw EFCreateError("Cannot create file \"" + ExpandFileName(FFileName) + "\". " + SysErrorMessage(Error));
}

void TFileReplacement::CheckOpen()
{
    if (FHandle < 0)
        Fail(EBADF);  // written after it was committed
}

void TFileReplacement::Write(std::string_view Bytes)
{
    CheckOpen();
    if (!WriteAll(FHandle, Bytes))
        Fail(errno);
}

void TFileReplacement::Rename()
{
    // rename replaces the target in one step, so readers see either the old contents or the new.
    if (::rename(FTempName.c_str(), FTarget.c_str()) != 0)
        Fail(errno);
    // Cleared so that Discard no longer unlinks this name, which is now the target itself.
    FTempName.clear();
}

void TFileReplacement::Commit()
{
    CheckOpen();
    // fsync puts the contents on disk before the rename makes them visible; the handle is cleared
    // before close so that a failure does not close it twice.
    if (::fsync(FHandle) != 0 || ::close(std::exchange(FHandle, -1)) != 0)
        Fail(errno);
    Rename();
}

int TFileReplacement::CommitAndKeepOpen()
{
    CheckOpen();
    if (::fsync(FHandle) != 0)
        Fail(errno);
    Rename();
    // The descriptor leaves this object, so the destructor neither closes it nor, with the name
    // cleared, unlinks the file.
    return std::exchange(FHandle, -1);
}

void WriteFileAtomically(const std::string& FileName, std::string_view Contents)
{
    // When Write or Commit raises, Fail has already discarded the new file and the old file is
    // unchanged.
    TFileReplacement file(FileName);
    file.Write(Contents);
    file.Commit();
}

}  // namespace rtl
