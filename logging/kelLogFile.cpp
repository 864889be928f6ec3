#include "kelLogFile.h"

#include "Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstring>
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
    // A name of our own beside the target: the rename stays on one file system.
    static std::atomic<unsigned> serial{0};
    std::string temp = FFileName + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    int handle = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) {
        // A folder that takes no new files may still hold a log that can be
        // written: then it is emptied in place.
        OpenTruncated(Header);
        return;
    }
    if (!WriteAll(handle, Header.data(), Header.size()) || ::rename(temp.c_str(), FFileName.c_str()) != 0) {
        int error = errno;
        ::close(handle);
        ::unlink(temp.c_str());
        RaiseCreateError(FFileName, error);
    }
    // From here on the descriptor is the log file itself; everything is appended.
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
    DropCutLine();
}

// A file that does not end in a line break was cut short while a line was being
// written: cut it back to its last whole line, so that what follows is not taken
// into the broken line. A file without any line break is not one of ours; it only
// gets the missing line break.
void TkelLogFile::DropCutLine()
{
    off_t size = ::lseek(FHandle, 0, SEEK_END);
    char last = '\n';
    if (size <= 0 || ::pread(FHandle, &last, 1, size - 1) != 1 || last == '\n')
        return;
    char chunk[4096];
    off_t end = size - 1;
    while (end > 0) {
        off_t start = end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
        ssize_t got = ::pread(FHandle, chunk, static_cast<size_t>(end - start), start);
        if (got != end - start)
            break;
        for (ssize_t i = got - 1; i >= 0; --i)
            if (chunk[i] == '\n') {
                if (::ftruncate(FHandle, start + i + 1) != 0)
                    FWriteFailed = true;
                return;
            }
        end = start;
    }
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
