#include "kelLogFile.h"

#include "Exceptions.h"
#include "Streams.h"
#include "TextCodec.h"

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

TkelLogFile::TkelLogFile(const std::string& FileName, bool Rewrite, const std::string& Header)
    : FFileName(FileName)
{
    if (Rewrite)
        OpenRewritten(Header);
    else
        OpenAppending(Header);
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

void TkelLogFile::OpenAppending(const std::string& Header)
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
    EndLastLine();
}

// A file that does not end in a line break had its last line cut short by a
// crash, or is not one of ours: it gets the missing line break, so that what
// follows is not taken into that line. Nothing of it is removed.
void TkelLogFile::EndLastLine()
{
    off_t size = ::lseek(FHandle, 0, SEEK_END);
    char last = '\n';
    if (size <= 0 || ::pread(FHandle, &last, 1, size - 1) != 1 || last == '\n')
        return;
    Append("\n");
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
