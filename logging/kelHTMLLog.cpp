/*
 * Writes each log message as one self-contained HTML line, appended through a TkelLogFile. The
 * constructor gives that file the page head built by Header and the CloseCutLine repair for a cut
 * last line, then appends a session line. WriteMessage builds an entry div whose class names the
 * kind, adds one escaped span for each item that is switched on, and appends the div with its line
 * break. All text enters the markup only through Escape, which is why CloseCutLine can treat every
 * <, > and " of a line as markup.
 */
#include "kelHTMLLog.h"

#include "ClassBuilder.h"
#include "kelLogFile.h"

#include <string_view>
#include <vector>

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

// Keeps the part after the last '/', so "logs/run.html" titles the page "run.html"; a name without
// '/' is used whole.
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
    // Any kind not listed falls to "message", which has no colour rule in kStyle and so keeps the
    // grey .entry border.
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

// The tags of the entry lines.
constexpr std::string_view kLineTags[] = {"div", "span", "p", "br"};

// Void elements have no closing tag, so CloseCutLine must not push them on its stack of open
// elements.
bool IsVoid(std::string_view Name)
{
    return Name == "br" || Name == "meta";
}

// The element name of a tag's text (what follows "<"), without the "/" of a
// closing tag.
std::string_view TagName(std::string_view Tag)
{
    // Skips a leading '/' and stops at the first blank or '/', so "/span" and "br/" both give
    // their bare name.
    const size_t from = !Tag.empty() && Tag[0] == '/' ? 1 : 0;
    const size_t to = Tag.find_first_of(" \t/", from);
    return Tag.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

// What completes an entry line cut short by a full disk: the tag it was cut
// in (its attribute value closed, its name finished) and then the closing tags
// of the elements the line opened, innermost first. Message texts are escaped,
// so every <, > and " of the line is markup.
std::string CloseCutLine(std::string_view Line)
{
    // Elements still open, outermost first; a closing tag pops only when it matches the innermost
    // one.
    std::vector<std::string> open;
    auto take = [&open](std::string_view Tag) {
        const std::string_view name = TagName(Tag);
        if (name.empty())
            return;
        if (Tag[0] == '/') {
            if (!open.empty() && open.back() == name)
                open.pop_back();
        } else if (!IsVoid(name)) {
            open.emplace_back(name);
        }
    };
    bool inTag = false;
    bool inQuote = false;
    std::string tag;
    // Text between tags is skipped; inside a tag, a quote toggles inQuote, so a '>' inside an
    // attribute value does not end the tag.
    for (char c : Line) {
        if (!inTag) {
            if (c == '<') {
                inTag = true;
                tag.clear();
            }
            continue;
        }
        if (c == '"')
            inQuote = !inQuote;
        else if (c == '>' && !inQuote) {
            take(tag);
            inTag = false;
            continue;
        }
        tag += c;
    }
    std::string end;
    // For a line cut as <div class="entry error"><span class="te the open quote gets its " and
    // then '>', take pushes span, and the loop below adds </span></div>.
    if (inTag) {
        if (inQuote) {
            end += '"';
        } else if (tag.find_first_of(" \t") == std::string::npos) {
            // Cut inside the name: finished as the element it can only be.
            const bool closing = !tag.empty() && tag[0] == '/';
            const std::string_view part = TagName(tag);
            std::string_view name;
            // For a cut "<sp", kLineTags completes "sp" to "span" and adds "an". A cut "</sp"
            // takes the innermost open element instead. A lone "<" has an empty part and becomes
            // "<br>".
            if (closing)
                name = open.empty() ? std::string_view("br") : std::string_view(open.back());
            else if (part.empty())
                name = "br";
            else
                for (std::string_view known : kLineTags)
                    if (known.substr(0, part.size()) == part) {
                        name = known;
                        break;
                    }
            // If the part matches no known name, name stays empty and nothing is added, so the tag
            // is closed as it stands.
            if (name.substr(0, part.size()) == part)
                end += name.substr(part.size());
        } else if (tag.back() == '=') {
            end += "\"\"";
        }
        end += '>';
        // The completed tag goes through take without its '>', so a cut opening tag is pushed and
        // a cut closing tag pops before the closing tags are written.
        take(tag + end.substr(0, end.size() - 1));
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        end += "</" + *it + ">";
    return end;
}

}  // namespace

// The file is opened, with any cut head or line repaired, before the session line is appended, so
// that line starts on a line of its own.
TkelHTMLLog::TkelHTMLLog(const std::string& FileName, bool Rewrite, TkelDTFormat* Format)
    : FFile(std::make_unique<TkelLogFile>(FileName, Rewrite, Header(FileName), CloseCutLine)), FFormat(Format)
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

// Works on the UTF-8 text from LogFileText. Multibyte sequences have every byte at 0x80 or above,
// so they fall to the default case and pass through unchanged.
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
        // A CR followed by LF is one break: the LF is skipped, so "a CR LF b" and "a CR b" both
        // give "a<br>b".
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

// Items follow a fixed order. App, version, user, origin and caption are left out when empty;
// date, time, kind and code appear whenever they are switched on, and the text always appears.
void TkelHTMLLog::WriteMessage(const TkelMessage& Message)
{
    TkelMessageType type = Message.GetMessageType();
    std::string line = "<div class=\"entry ";
    line += KindClass(type);
    line += "\">";
    if (GetSwitch(liDate) || GetSwitch(liTime)) {
        // One stamp serves both spans, so the date and the time come from the same reading of now.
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
    // Each entry ends with its own line break, so each Append adds one whole line, which the
    // cut-line repair relies on.
    line += "</div>\n";
    FFile->Append(line);
}
