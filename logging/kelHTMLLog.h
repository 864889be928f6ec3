// The log that writes an HTML file, one line per message, readable in a browser.
//
// The file is an HTML5 document whose head (with its style sheet) comes first
// and whose body is a sequence of complete one-line elements: a line that opens
// each logging session, then one line per message. HTML5 lets a document end
// without closing its body, so the file is a whole page after every line, and it
// only ever grows by appending (see TkelLogFile). A session that appends to a
// file cut short (a full disk) first makes it a whole page again: the rest of
// a cut head, or the end of the tags of a cut line. Message texts are escaped;
// line breaks inside a text become <br>.
#pragma once

#include "kelLog.h"

#include <memory>
#include <string>

class TkelLogFile;

class TkelHTMLLog : public TkelLog {
    RTL_DECLARE_CLASS(TkelHTMLLog)
public:
    // A log on the HTML file FileName. Rewrite true starts a new file (replacing
    // an old one whole); false appends to an existing log and starts a file only
    // when there is none. Format (not owned, may be nil) formats the time stamps.
    // Raises EFCreateError or EFOpenError when the file cannot be made or opened.
    TkelHTMLLog(const std::string& FileName, bool Rewrite, TkelDTFormat* Format);
    ~TkelHTMLLog() override;

    const std::string& FileName() const;
    // A write to the file failed at some time (the log itself never raises).
    bool WriteFailed() const;

    // The text in UTF-8 (see LogFileText: text that is not UTF-8 is read as
    // Windows-1252) with &, <, >, " and ' written as character references and
    // control characters (other than tab) as U+FFFD; line breaks (LF, CR LF or
    // CR) become <br>.
    static std::string Escape(const std::string& Text);

protected:
    void WriteMessage(const TkelMessage& Message) override;

private:
    std::unique_ptr<TkelLogFile> FFile;
    TkelDTFormat* FFormat;
};
