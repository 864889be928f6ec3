#include "kelHTMLLog.h"

#include "ClassBuilder.h"
#include "kelLogFile.h"

RTL_IMPLEMENT_CLASS(TkelHTMLLog, TkelLog)

namespace {

// The page's style sheet: one colour per kind at the left of each entry.
const char* const kStyle =
    "body{font-family:sans-serif;font-size:14px;margin:1em;color:#222}\n"
    "h1{font-size:18px}\n"
    ".session{margin:1em 0 .3em;font-weight:bold;border-bottom:1px solid #999}\n"
    ".entry{border-left:6px solid #999;padding:2px 8px;margin:2px 0}\n"
    ".entry>span{margin-right:.6em}\n"
    ".date,.time,.code{font-family:monospace;color:#555}\n"
    ".kind,.caption{font-weight:bold}\n"
    ".origin{font-style:italic;color:#555}\n"
    ".text{display:block}\n"
    ".question{border-color:#2a6fdb}\n"
    ".information{border-color:#2e9d44}\n"
    ".debug{border-color:#bbb;color:#666}\n"
    ".warning{border-color:#e69a00;background:#fff7e0}\n"
    ".error{border-color:#c62828;background:#fdecec}\n"
    ".fatal{border-color:#6d0000;background:#f8cfcf}\n";

std::string BaseName(const std::string& fileName)
{
    size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// The head of the page, every element on a line of its own; the body is left
// open for the entries.
std::string Header(const std::string& fileName)
{
    std::string title = TkelHTMLLog::Escape(BaseName(fileName));
    std::string header;
    header += "<!DOCTYPE html>\n";
    header += "<html lang=\"en\">\n";
    header += "<head>\n";
    header += "<meta charset=\"utf-8\">\n";
    header += "<title>" + title + "</title>\n";
    header += std::string("<style>\n") + kStyle + "</style>\n";
    header += "</head>\n";
    header += "<body>\n";
    header += "<h1>" + title + "</h1>\n";
    return header;
}

// The class of an entry, after its kind.
const char* KindClass(TkelMessageType type)
{
    switch (type) {
    case mtkQuestion: return "question";
    case mtkInformation: return "information";
    case mtkDebug: return "debug";
    case mtkWarning: return "warning";
    case mtkError: return "error";
    case mtkFatalError: return "fatal";
    default: return "message";
    }
}

void AddSpan(std::string& line, const char* cls, const std::string& text)
{
    line += "<span class=\"";
    line += cls;
    line += "\">";
    line += TkelHTMLLog::Escape(text);
    line += "</span>";
}

}  // namespace

TkelHTMLLog::TkelHTMLLog(const std::string& FileName, bool Rewrite, TkelDTFormat* Format)
    : FFile(std::make_unique<TkelLogFile>(FileName, Rewrite, Header(FileName))), FFormat(Format)
{
    TkelLogStamp stamp = Stamp(FFormat);
    FFile->Append("<p class=\"session\">Log opened " + Escape(stamp.Date) + " " + Escape(stamp.Time) + "</p>\n");
}

TkelHTMLLog::~TkelHTMLLog() = default;

const std::string& TkelHTMLLog::FileName() const
{
    return FFile->FileName();
}

bool TkelHTMLLog::WriteFailed() const
{
    return FFile->WriteFailed();
}

std::string TkelHTMLLog::Escape(const std::string& Text)
{
    const std::string text = LogFileText(Text);
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&#39;"; break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += "<br>";
            break;
        case '\n': result += "<br>"; break;
        case '\t': result += c; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                result += "\xEF\xBF\xBD";  // U+FFFD: control characters are not allowed in HTML text
            else
                result += c;
        }
    }
    return result;
}

void TkelHTMLLog::WriteMessage(const TkelMessage& Message)
{
    TkelMessageType type = Message.GetMessageType();
    std::string line = "<div class=\"entry ";
    line += KindClass(type);
    line += "\">";
    if (GetSwitch(liDate) || GetSwitch(liTime)) {
        TkelLogStamp stamp = Stamp(FFormat);
        if (GetSwitch(liDate))
            AddSpan(line, "date", stamp.Date);
        if (GetSwitch(liTime))
            AddSpan(line, "time", stamp.Time);
    }
    if (GetSwitch(liAppName) && !AppName().empty())
        AddSpan(line, "app", AppName());
    if (GetSwitch(liAppVersion) && !AppVersion().empty())
        AddSpan(line, "version", AppVersion());
    if (GetSwitch(liUserName) && !UserName().empty())
        AddSpan(line, "user", UserName());
    if (GetSwitch(liMessageType))
        AddSpan(line, "kind", MessageTypeName(type));
    if (GetSwitch(liCode))
        AddSpan(line, "code", std::to_string(Message.Code()));
    if (GetSwitch(liOriginator) && !Message.Origin().empty())
        AddSpan(line, "origin", Message.Origin());
    if (!Message.Caption().empty())
        AddSpan(line, "caption", Message.Caption());
    AddSpan(line, "text", Message.Text());
    line += "</div>\n";
    FFile->Append(line);
}
