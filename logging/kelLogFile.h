// The file beneath the file logs (kelHTMLLog, kelTXTLog): a log file that only
// ever grows by whole lines.
//
// Every block is appended with one write on a descriptor opened for appending, so
// a crash can at worst cut the last line short; reopening for appending drops such
// a cut line. Rewriting replaces the old file through a temporary file and a
// rename, so the old log is replaced whole or not at all (only where the folder
// takes no new file is the old log emptied in place).
#pragma once

#include <string>

class TkelLogFile {
public:
    // Opens FileName. With Rewrite, or when the file is new or empty, the file
    // starts as Header. Raises EFCreateError or EFOpenError (with the file name
    // and the system's reason) when the file cannot be made or opened.
    TkelLogFile(const std::string& FileName, bool Rewrite, const std::string& Header);
    ~TkelLogFile();

    TkelLogFile(const TkelLogFile&) = delete;
    TkelLogFile& operator=(const TkelLogFile&) = delete;

    // Appends Block, which consists of whole lines. A failed write is remembered
    // (WriteFailed) and answered false; a log never raises for it.
    bool Append(const std::string& Block);

    const std::string& FileName() const { return FFileName; }
    bool WriteFailed() const { return FWriteFailed; }

private:
    void OpenRewritten(const std::string& Header);
    void OpenTruncated(const std::string& Header);
    void OpenAppending(const std::string& Header);
    void DropCutLine();

    std::string FFileName;
    int FHandle = -1;
    bool FWriteFailed = false;
};
