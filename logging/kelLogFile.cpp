#include "kelLogFile.h"

#include "Exceptions.h"
#include "Streams.h"
#include "TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

[[noreturn]] void RaiseCreateError(const std::string& fileName, int error)
{
    throw rtl::EFCreateError("Cannot create file \"" + fileName + "\". " + Reason(error));
}

[[noreturn]] void RaiseOpenError(const std::string& fileName, int error)
{
    throw rtl::EFOpenError("Cannot open file \"" + fileName + "\". " + Reason(error));
}

// Writes all of data at the descriptor's position (or its end, when appending).
bool WriteAll(int handle, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(handle, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

TkelLogFile::TkelLogFile(const std::string& FileName, bool Rewrite, const std::string& Header,
                         TkelCutLineEnd CutLineEnd)
    : FFileName(FileName)
{
    if (Rewrite)
        OpenRewritten(Header);
    else
        OpenAppending(Header, CutLineEnd);
}

TkelLogFile::~TkelLogFile()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

void TkelLogFile::OpenRewritten(const std::string& Header)
{
    std::optional<rtl::TFileReplacement> replacement;
    try {
        replacement.emplace(FFileName);
    } catch (const rtl::EFCreateError&) {
        // A folder that takes no new files may still hold a log that can be
        // written: then it is emptied in place.
        OpenTruncated(Header);
        return;
    }
    replacement->Write(Header);
    // From here on the descriptor is the log file itself; everything is appended.
    const int handle = replacement->CommitAndKeepOpen();
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) | O_APPEND);
    FHandle = handle;
}

void TkelLogFile::OpenTruncated(const std::string& Header)
{
    int handle = ::open(FFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    if (handle < 0)
        RaiseCreateError(FFileName, errno);
    if (!WriteAll(handle, Header.data(), Header.size())) {
        int error = errno;
        ::close(handle);
        RaiseCreateError(FFileName, error);
    }
    FHandle = handle;
}

void TkelLogFile::OpenAppending(const std::string& Header, TkelCutLineEnd CutLineEnd)
{
    FHandle = ::open(FFileName.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (FHandle < 0)
        RaiseOpenError(FFileName, errno);
    struct stat info {};
    if (::fstat(FHandle, &info) != 0) {
        int error = errno;
        ::close(FHandle);
        FHandle = -1;
        RaiseOpenError(FFileName, error);
    }
    if (info.st_size == 0) {
        if (!Append(Header)) {
            ::close(FHandle);
            FHandle = -1;
            RaiseCreateError(FFileName, errno);
        }
        return;
    }
    EndLastLine(Header, CutLineEnd);
}

// A file that is the start of the header was cut short in it: it gets the
// rest of the header. A file that does not end in a line break had its last
// line cut short by a crash or a full disk, or is not one of ours: it gets the
// end of its cut line from the log's format and the missing line break, so
// that what follows is not taken into that line. Nothing of it is removed.
void TkelLogFile::EndLastLine(const std::string& Header, TkelCutLineEnd CutLineEnd)
{
    const off_t size = ::lseek(FHandle, 0, SEEK_END);
    if (size <= 0)
        return;
    if (static_cast<size_t>(size) < Header.size()) {
        std::string start(static_cast<size_t>(size), '\0');
        if (::pread(FHandle, start.data(), start.size(), 0) == size && Header.compare(0, start.size(), start) == 0) {
            Append(Header.substr(start.size()));
            return;
        }
    }
    char last = '\n';
    if (::pread(FHandle, &last, 1, size - 1) != 1 || last == '\n')
        return;
    std::string tail;
    if (CutLineEnd) {
        // The cut line, from its start when that lies within MaxCutLine bytes.
        const auto length = static_cast<size_t>(std::min<off_t>(size, static_cast<off_t>(MaxCutLine)));
        tail.resize(length);
        if (::pread(FHandle, tail.data(), length, size - static_cast<off_t>(length)) != static_cast<ssize_t>(length))
            tail.clear();
        const size_t lineStart = tail.rfind('\n');
        if (lineStart != std::string::npos)
            tail.erase(0, lineStart + 1);
        tail = CutLineEnd(tail);
    }
    Append(tail + "\n");
}

bool TkelLogFile::Append(const std::string& Block)
{
    if (FHandle < 0)
        return false;
    if (WriteAll(FHandle, Block.data(), Block.size()))
        return true;
    FWriteFailed = true;
    return false;
}

std::string LogFileText(std::string_view Text)
{
    std::string text = rtl::BytesToUtf8(Text);
    // In UTF-8 the C1 controls are 0xC2 followed by 0x80 to 0x9F; elsewhere
    // those bytes only continue a character.
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    for (size_t at = text.find('\xC2'); at != std::string::npos; at = text.find('\xC2', at + 1)) {
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (next >= 0x80 && next <= 0x9F)
            text.replace(at, 2, kReplacement);
    }
    return text;
}
