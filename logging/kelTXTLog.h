// The log that writes a plain text file: one line per message, its items
// separated by " | ", line breaks inside a text written as " / ".
#pragma once

#include "kelLog.h"

#include <memory>
#include <string>

class TkelLogFile;

class TkelTXTLog : public TkelLog {
    RTL_DECLARE_CLASS(TkelTXTLog)
public:
    // A log on the text file FileName. Rewrite true starts a new file (replacing
    // an old one whole); false appends. Format (not owned, may be nil) formats the
    // time stamps. Raises EFCreateError or EFOpenError when the file cannot be
    // made or opened.
    TkelTXTLog(const std::string& FileName, bool Rewrite, TkelDTFormat* Format);
    ~TkelTXTLog() override;

    const std::string& FileName() const;
    bool WriteFailed() const;

protected:
    void WriteMessage(const TkelMessage& Message) override;

private:
    std::unique_ptr<TkelLogFile> FFile;
    TkelDTFormat* FFormat;
};
