// The file beneath the file logs (kelHTMLLog, kelTXTLog): a log file that only
// ever grows by whole lines.
//
// Every block is appended with one write on a descriptor opened for appending, so
// a crash or a full disk can at worst cut the last line short. Reopening for
// appending never removes anything: a file cut short inside its header gets the
// rest of the header; a file that does not end in a line break (a line cut
// short, or a file that is not a log) gets what the log's format needs to
// complete that line (CutLineEnd) and the line break, so that the next entry
// starts on a line of its own. Rewriting replaces
// the old file through an rtl::TFileReplacement (a new file renamed over it), so
// the old log is replaced whole or not at all (only where the folder takes no
// new file is the old log emptied in place); its descriptor stays open as the
// log. A log name that is a symbolic link keeps the link: the file it points to
// is the one replaced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What completes a line cut short (the line break not included), given that
// line (at most its last MaxCutLine bytes).
using TkelCutLineEnd = std::string (*)(std::string_view CutLine);

class TkelLogFile {
public:
    static constexpr size_t MaxCutLine = 1 << 20;

    // Opens FileName. With Rewrite, or when the file is new or empty, the file
    // starts as Header. Raises EFCreateError or EFOpenError (with the file name
    // and the system's reason) when the file cannot be made or opened.
    // CutLineEnd may be nil: a cut line then only gets its line break.
    TkelLogFile(const std::string& FileName, bool Rewrite, const std::string& Header,
                TkelCutLineEnd CutLineEnd = nullptr);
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
    void OpenAppending(const std::string& Header, TkelCutLineEnd CutLineEnd);
    void EndLastLine(const std::string& Header, TkelCutLineEnd CutLineEnd);

    std::string FFileName;
    int FHandle = -1;
    bool FWriteFailed = false;
};

// Text as the file logs show it: UTF-8. A text that is not valid UTF-8 comes
// from the original program's files and is read as Windows-1252; C1 control
// characters (U+0080 to U+009F), which no viewer shows, become U+FFFD.
std::string LogFileText(std::string_view Text);
