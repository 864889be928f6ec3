/*
 * Keeps an INI file in memory as a list of sections, each holding its raw text lines, so that
 * saving rebuilds the file with unchanged lines byte for byte. Parse splits text into sections
 * whose first line is the header, after a leading unnamed section that holds whatever comes before
 * the first header; Text joins the lines back together. Look-ups match section and key names
 * case-insensitively after trimming blanks. Writes run CheckNames, then BeforeAccess, then Modify,
 * then Changed. Typed reads and writes convert through ReadString and WriteString.
 */
#include "IniFiles.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "Streams.h"
#include "StringList.h"
#include "SysUtils.h"

#include <filesystem>
#include <optional>

namespace rtl {

RTL_IMPLEMENT_CLASS(EIniFileException, Exception)
RTL_IMPLEMENT_CLASS(TCustomIniFile, TObject)
RTL_IMPLEMENT_CLASS(TMemIniFile, TCustomIniFile)
RTL_IMPLEMENT_CLASS(TIniFile, TCustomIniFile)

namespace {

// Removed from the start of any line before looking for a header, so a header preceded by these
// bytes still opens its section.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    // Only space and tab count; Parse strips a trailing '\r' separately.
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The section name of a header line ("[Name]"), or nothing for other lines.
std::optional<std::string_view> HeaderName(std::string_view line)
{
    if (line.starts_with(kBom))
        line.remove_prefix(kBom.size());
    line = TrimBlanks(line);
    if (!line.starts_with('['))
        return std::nullopt;
    line.remove_prefix(1);
    // The name runs from '[' to the first ']' (or to the end of the line) and is trimmed: "[ Pay ]
    // x" gives "Pay", and "[Pay" also gives "Pay".
    return TrimBlanks(line.substr(0, line.find(']')));
}

// The key and value of a "Key=Value" line; comments and other lines have none.
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line)
{
    // A comment is recognised only by ';' after leading blanks.
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return std::nullopt;
    // The split is at the first '=', so the value may hold more: "a = b=c" gives key "a" and value
    // "b=c"; "=x" has an empty key and is no key line.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = TrimBlanks(line.substr(0, eq));
    if (key.empty())
        return std::nullopt;
    return KeyLine{key, TrimBlanks(line.substr(eq + 1))};
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

void CheckNames(std::string_view section, std::string_view key, const std::string* value)
{
    // Rejects names that would not read back the same: a ']' would end the header early, an '=' in
    // a key would move the split, and a line break would start a new line.
    if (HasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw EIniFileException("Invalid section name \"" + std::string(section) + "\"");
    if (HasLineBreak(key) || key.find('=') != std::string_view::npos || TrimBlanks(key).empty())
        throw EIniFileException("Invalid key name \"" + std::string(key) + "\"");
    if (value && HasLineBreak(*value))
        throw EIniFileException("The value of " + std::string(key) + " holds a line break");
}

}  // namespace

// ---------------------------------------------------------------- file and text

TCustomIniFile::TCustomIniFile(std::string FileName) : FFileName(std::move(FileName))
{
    // The leading unnamed section always exists, so FSections.back() is valid and lines before any
    // header have a place.
    FSections.emplace_back();
}

void TCustomIniFile::Parse(std::string_view text)
{
    FSections.clear();
    FSections.emplace_back();
    const size_t firstBreak = text.find('\n');
    // The break style comes from the first '\n' only: CRLF if a '\r' precedes it, otherwise LF,
    // which is also used for text with no break.
    FLineBreak = firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r' ? "\r\n" : "\n";
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no '\n' left, the rest is the last line; a final "\n" ends the loop without adding
        // an empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (auto name = HeaderName(line)) {
            // The header line keeps its bytes as the section's first line.
            FSections.push_back({std::string(*name), true, {std::string(line)}});
            continue;
        }
        // Blank lines and comments go to the current section unchanged, so they are written back
        // where they were.
        FSections.back().lines.emplace_back(line);
    }
}

std::string TCustomIniFile::Text() const
{
    std::string text;
    // Every line, the last included, gets FLineBreak, so "a" with no final break is saved as
    // "a\n".
    for (const Section& section : FSections)
        for (const std::string& line : section.lines)
            text.append(line).append(FLineBreak);
    return text;
}

void TCustomIniFile::LoadFromFile()
{
    std::error_code ec;
    // The error_code form of exists returns false instead of raising when the check fails, so such
    // a file also reads as empty.
    if (!std::filesystem::exists(FFileName, ec)) {
        Parse({});
        return;
    }
    // Owned frees the stream on every way out, including when ReadBuffer raises.
    Owned<TFileStream> file(New<TFileStream>(FFileName, fmOpenRead | fmShareDenyWrite));
    std::string text(static_cast<size_t>(file->Size()), '\0');
    file->ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    Parse(text);
}

void TCustomIniFile::SaveToFile() const
{
    WriteFileAtomically(FFileName, Text());
}

void TCustomIniFile::UpdateFile()
{
    SaveToFile();
}

// ---------------------------------------------------------------- look-up

// In every section the first line is its header (sections read from a file
// and sections added); only the leading unnamed section has none.
TCustomIniFile::Section* TCustomIniFile::FindSection(std::string_view name)
{
    // Returns the first of several same-named sections; hasHeader keeps an empty name from
    // matching the leading unnamed section.
    name = TrimBlanks(name);
    for (Section& section : FSections)
        if (section.hasHeader && AnsiSameText(section.name, name))
            return &section;
    return nullptr;
}

bool TCustomIniFile::FindKey(std::string_view section, std::string_view key, Section*& where, size_t& line)
{
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    // Searches every section with the name, so a key in a later duplicate section is found; the
    // first match wins.
    for (Section& s : FSections) {
        if (!s.hasHeader || !AnsiSameText(s.name, section))
            continue;
        // Index 0 is the header line.
        for (size_t i = 1; i < s.lines.size(); ++i) {
            auto parsed = ParseKeyLine(s.lines[i]);
            if (parsed && AnsiSameText(parsed->key, key)) {
                where = &s;
                line = i;
                return true;
            }
        }
    }
    return false;
}

std::string TCustomIniFile::ReadString(std::string_view Section, std::string_view Key, const std::string& Default)
{
    BeforeAccess();
    TCustomIniFile::Section* where = nullptr;
    size_t line = 0;
    // A missing key gives Default, but a key with an empty value gives "".
    if (!FindKey(Section, Key, where, line))
        return Default;
    return std::string(ParseKeyLine(where->lines[line])->value);
}

bool TCustomIniFile::SectionExists(std::string_view Section)
{
    BeforeAccess();
    return FindSection(Section) != nullptr;
}

bool TCustomIniFile::ValueExists(std::string_view Section, std::string_view Key)
{
    BeforeAccess();
    TCustomIniFile::Section* where = nullptr;
    size_t line = 0;
    return FindKey(Section, Key, where, line);
}

void TCustomIniFile::ReadSection(std::string_view Section, TStrings* Strings)
{
    // Keys come in file order across all same-named sections, each once, spelled as first seen;
    // seen points into lines that stay unchanged during the loop.
    Strings->Clear();
    BeforeAccess();
    std::vector<std::string_view> seen;
    for (const auto& s : FSections) {
        if (!s.hasHeader || !AnsiSameText(s.name, TrimBlanks(Section)))
            continue;
        for (size_t i = 1; i < s.lines.size(); ++i) {
            auto parsed = ParseKeyLine(s.lines[i]);
            if (!parsed)
                continue;
            bool repeated = false;
            for (std::string_view k : seen)
                repeated = repeated || AnsiSameText(k, parsed->key);
            if (repeated)
                continue;
            seen.push_back(parsed->key);
            Strings->Add(std::string(parsed->key));
        }
    }
}

void TCustomIniFile::ReadSections(TStrings* Strings)
{
    Strings->Clear();
    BeforeAccess();
    for (const auto& s : FSections)
        if (s.hasHeader && FindSection(s.name) == &s)
            Strings->Add(s.name);
}

void TCustomIniFile::ReadSectionValues(std::string_view Section, TStrings* Strings)
{
    Owned<TStringList> keys(New<TStringList>());
    ReadSection(Section, keys.Get());
    Strings->Clear();
    for (int32_t i = 0; i < keys->Count(); ++i)
        Strings->Add(keys->Get(i) + "=" + ReadString(Section, keys->Get(i), ""));
}

// ---------------------------------------------------------------- changes

void TCustomIniFile::Modify(std::string_view Section, std::string_view Key, const std::string* Value)
{
    TCustomIniFile::Section* where = nullptr;
    size_t line = 0;
    if (FindKey(Section, Key, where, line)) {
        std::string& text = where->lines[line];
        // Only the first matching line is deleted; a later duplicate of the key then becomes the
        // one found.
        if (!Value) {
            where->lines.erase(where->lines.begin() + static_cast<ptrdiff_t>(line));
            return;
        }
        // The key keeps its spelling and the blanks before it.
        const size_t eq = text.find('=');
        // The key is known to be non-empty, so a non-blank character exists before '='; "  Rate =
        // 5" becomes "  Rate=7".
        const size_t keyEnd = text.find_last_not_of(" \t", eq - 1) + 1;
        text = text.substr(0, keyEnd) + "=" + *Value;
        return;
    }
    // Deleting a key that does not exist changes nothing.
    if (!Value)
        return;
    std::string entry = std::string(TrimBlanks(Key)) + "=" + *Value;
    if (TCustomIniFile::Section* s = FindSection(Section)) {
        // After the section's last key, so that blank lines and comments that
        // end it stay at its end.
        size_t at = s->lines.size();
        // Example: [header, "a=1", "", "; c"] gives at = 2, so the entry goes right after "a=1"; a
        // section with no keys gets it right after its header.
        while (at > 1 && !ParseKeyLine(s->lines[at - 1]))
            --at;
        s->lines.insert(s->lines.begin() + static_cast<ptrdiff_t>(at), std::move(entry));
        return;
    }
    std::vector<std::string>& last = FSections.back().lines;
    // A blank line separates the new section from earlier text unless the last line is already
    // blank.
    if (!last.empty() && !TrimBlanks(last.back()).empty())
        last.emplace_back();
    const std::string name(TrimBlanks(Section));
    FSections.push_back({name, true, {"[" + name + "]", std::move(entry)}});
}

void TCustomIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value)
{
    const std::string value(Value);
    // Invalid names raise EIniFileException before anything is read or changed.
    CheckNames(Section, Key, &value);
    BeforeAccess();
    Modify(Section, Key, &value);
    Changed();
}

void TCustomIniFile::DeleteKey(std::string_view Section, std::string_view Key)
{
    BeforeAccess();
    // Names are not checked here, and Changed runs even when nothing was removed.
    Modify(Section, Key, nullptr);
    Changed();
}

void TCustomIniFile::EraseSection(std::string_view Section)
{
    BeforeAccess();
    // Removes every section of that name, with its comments and blank lines up to the next header.
    std::erase_if(FSections,
                  [&](const TCustomIniFile::Section& s) { return s.hasHeader && AnsiSameText(s.name, TrimBlanks(Section)); });
    Changed();
}

// ---------------------------------------------------------------- typed values

int32_t TCustomIniFile::ReadInteger(std::string_view Section, std::string_view Key, int32_t Default)
{
    // A missing key gives "", which StrToIntDef turns into Default, as it does any text it cannot
    // convert.
    return StrToIntDef(ReadString(Section, Key, ""), Default);
}

void TCustomIniFile::WriteInteger(std::string_view Section, std::string_view Key, int32_t Value)
{
    WriteString(Section, Key, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(std::string_view Section, std::string_view Key, bool Default)
{
    // Any non-zero integer reads as true.
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view Section, std::string_view Key, bool Value)
{
    WriteString(Section, Key, Value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(std::string_view Section, std::string_view Key, double Default)
{
    double value = 0;
    return TryStrToFloat(ReadString(Section, Key, ""), value) ? value : Default;
}

void TCustomIniFile::WriteFloat(std::string_view Section, std::string_view Key, double Value)
{
    WriteString(Section, Key, FloatToStr(Value));
}

namespace {

using DateParser = bool (*)(std::string_view, TDateTime&);

TDateTime ParsedOr(const std::string& text, DateParser parse, TDateTime Default)
{
    TDateTime value = 0;
    return parse(text, value) ? value : Default;
}

}  // namespace

TDateTime TCustomIniFile::ReadDate(std::string_view Section, std::string_view Key, TDateTime Default)
{
    // The cast picks the overload without TFormatSettings, matching DateToStr in WriteDate, so a
    // written date reads back in the same order.
    return ParsedOr(ReadString(Section, Key, ""), static_cast<DateParser>(TryStrToDate), Default);
}

TDateTime TCustomIniFile::ReadDateTime(std::string_view Section, std::string_view Key, TDateTime Default)
{
    return ParsedOr(ReadString(Section, Key, ""), static_cast<DateParser>(TryStrToDateTime), Default);
}

TDateTime TCustomIniFile::ReadTime(std::string_view Section, std::string_view Key, TDateTime Default)
{
    return ParsedOr(ReadString(Section, Key, ""), static_cast<DateParser>(TryStrToTime), Default);
}

void TCustomIniFile::WriteDate(std::string_view Section, std::string_view Key, TDateTime Value)
{
    WriteString(Section, Key, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(std::string_view Section, std::string_view Key, TDateTime Value)
{
    // At 00:00:00 DateTimeToStr writes the date alone, which TryStrToDateTime accepts.
    WriteString(Section, Key, DateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(std::string_view Section, std::string_view Key, TDateTime Value)
{
    WriteString(Section, Key, TimeToStr(Value));
}

// ---------------------------------------------------------------- the two forms

TMemIniFile::TMemIniFile(std::string FileName) : TCustomIniFile(std::move(FileName))
{
    // Reads the file once, at construction; a missing file gives an empty one.
    LoadFromFile();
}

// Unlike TMemIniFile, nothing is read here.
TIniFile::TIniFile(std::string FileName) : TCustomIniFile(std::move(FileName)) {}

}  // namespace rtl
