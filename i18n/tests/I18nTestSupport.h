// Helpers of the internationalisation library's tests: a log that keeps what it
// is given, temporary folders, and whole-file reads and writes.
#pragma once

#include "kelLog.h"
#include "kelMessage.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct LoggedMessage {
    int32_t code;
    TkelMessageType kind;
    std::string origin;
    std::string caption;
    std::string text;
};

// Keeps a copy of every message, at every level.
class TCapturingLog : public TkelLog {
    RTL_DECLARE_CLASS(TCapturingLog)
public:
    TCapturingLog();

    std::vector<LoggedMessage> Messages;

    // The codes of the messages of one kind, in order.
    std::vector<int32_t> Codes(TkelMessageType Kind) const;
    // The codes of the error messages.
    std::vector<int32_t> Errors() const { return Codes(mtkError); }
    std::vector<int32_t> Warnings() const { return Codes(mtkWarning); }
    // The text of the first message with that code; empty when none.
    std::string TextOf(int32_t Code) const;

protected:
    void WriteMessage(const TkelMessage& Message) override;
};

// A folder of its own under the system's temporary folder, removed with its
// contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& Name) const { return (path / Name).string(); }

    std::filesystem::path path;
};

std::string ReadFileBytes(const std::string& FileName);
void WriteFileBytes(const std::string& FileName, const std::string& Bytes);
// The source tree (KEL_SOURCE_DIR, set by CTest; else the folder above the
// build), for fixtures and examples.
std::filesystem::path SourceDir();
