/*
 * Writes each message as one line of a text file. The constructor opens the file through
 * TkelLogFile and appends a "--- Log opened" header with the current stamp. WriteMessage then
 * gathers the switched-on items with AddItem and appends the finished line. Every item passes
 * through OneLine, so no message can span more than one line of the file.
 */
#include "kelTXTLog.h"

#include "ClassBuilder.h"
#include "kelLogFile.h"

RTL_IMPLEMENT_CLASS(TkelTXTLog, TkelLog)

namespace {

// One line in UTF-8 (see LogFileText): line breaks become " / ", other C0
// control characters a blank.
std::string OneLine(const std::string& original)
{
    const std::string text = LogFileText(original);
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair counts as one break: "a\r\nb" becomes "a / b", not "a /  / b". A lone
            // CR or LF also gives " / ".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += " / ";
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            // Tabs fall through to the last branch unchanged; every other byte below 0x20 becomes
            // one blank.
            result += ' ';
        } else {
            result += c;
        }
    }
    return result;
}

void AddItem(std::string& line, const std::string& text)
{
    // The separator only goes between items, so the first item starts the line with no leading " |
    // ".
    if (!line.empty())
        line += " | ";
    line += OneLine(text);
}

}  // namespace

TkelTXTLog::TkelTXTLog(const std::string& FileName, bool Rewrite, TkelDTFormat* Format)
    : FFile(std::make_unique<TkelLogFile>(FileName, Rewrite, std::string())), FFormat(Format)
{
    TkelLogStamp stamp = Stamp(FFormat);
    FFile->Append("--- Log opened " + stamp.Date + " " + stamp.Time + "\n");
}

TkelTXTLog::~TkelTXTLog() = default;

const std::string& TkelTXTLog::FileName() const
{
    return FFile->FileName();
}

bool TkelTXTLog::WriteFailed() const
{
    return FFile->WriteFailed();
}

void TkelTXTLog::WriteMessage(const TkelMessage& Message)
{
    std::string line;
    if (GetSwitch(liDate) || GetSwitch(liTime)) {
        // A single stamp serves both date and time, so the two always come from the same clock
        // reading.
        TkelLogStamp stamp = Stamp(FFormat);
        if (GetSwitch(liDate))
            AddItem(line, stamp.Date);
        if (GetSwitch(liTime))
            AddItem(line, stamp.Time);
    }
    if (GetSwitch(liAppName) && !AppName().empty())
        AddItem(line, AppName());
    if (GetSwitch(liAppVersion) && !AppVersion().empty())
        AddItem(line, AppVersion());
    if (GetSwitch(liUserName) && !UserName().empty())
        AddItem(line, UserName());
    if (GetSwitch(liMessageType))
        AddItem(line, MessageTypeName(Message.GetMessageType()));
    if (GetSwitch(liCode))
        AddItem(line, std::to_string(Message.Code()));
    if (GetSwitch(liOriginator) && !Message.Origin().empty())
        AddItem(line, Message.Origin());
    // The caption is left out when empty, but the text is always added last, even when empty, so
    // every line ends with the message text.
    if (!Message.Caption().empty())
        AddItem(line, Message.Caption());
    AddItem(line, Message.Text());
    FFile->Append(line + "\n");
}
