#include "ReportParams.h"

#include "AlgFunc.h"
#include "DMKVReport.h"
#include "ReportSql.h"
#include "SysUtils.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <system_error>
#include <unordered_set>

// ---------------------------------------------------------------- the values

const TReportParamValue* TReportParamValue::Member(const std::string& Name) const
{
    for (auto it = Members.rbegin(); it != Members.rend(); ++it)
        if (it->Name == Name)
            return &it->Value;
    return nullptr;
}

size_t TReportParamValue::ReadMemberCount() const
{
    return static_cast<size_t>(
        std::count_if(Members.begin(), Members.end(), [](const TReportParamMember& M) { return !M.Replaced; }));
}

// ---------------------------------------------------------------- the reader

namespace {

// How deep arrays and objects may nest (as Qt's reader: deeper is refused).
constexpr int MaxNesting = 1024;

void AppendUtf8(std::string& Out, char32_t Code)
{
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

// Reads a JSON text (valid UTF-8) as RFC 8259 writes it, keeping every
// member's name as given.
class TParamsReader {
public:
    explicit TParamsReader(std::string_view Text) : FText(Text) {}

    bool Read(TReportParamValue& Value)
    {
        SkipBlanks();
        if (!ReadValue(Value, 0))
            return false;
        SkipBlanks();
        if (FAt != FText.size())
            return Fail("text after the end of the parameters");
        return true;
    }
    std::string Error() const { return FError + " at byte " + std::to_string(FErrorAt); }

private:
    bool Fail(const char* What)
    {
        if (FError.empty()) {
            FError = What;
            FErrorAt = FAt;
        }
        return false;
    }
    bool AtEnd() const { return FAt >= FText.size(); }
    char Next() const { return AtEnd() ? '\0' : FText[FAt]; }
    void SkipBlanks()
    {
        while (!AtEnd() && (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\n' || FText[FAt] == '\r'))
            ++FAt;
    }

    bool ReadValue(TReportParamValue& Value, int Depth)
    {
        switch (Next()) {
        case '{':
        case '[':
            if (Depth >= MaxNesting)
                return Fail("the parameters are nested too deeply");
            return Next() == '{' ? ReadObject(Value, Depth + 1) : ReadArray(Value, Depth + 1);
        case '"':
            Value.Kind = TReportParamValue::TKind::Text;
            return ReadText(Value.Text);
        case 't':
            Value.Kind = TReportParamValue::TKind::Bool;
            Value.Bool = true;
            return ReadWord("true");
        case 'f':
            Value.Kind = TReportParamValue::TKind::Bool;
            return ReadWord("false");
        case 'n':
            return ReadWord("null");
        default:
            Value.Kind = TReportParamValue::TKind::Number;
            return ReadNumber(Value.Number);
        }
    }

    bool ReadWord(std::string_view Word)
    {
        if (FText.substr(FAt, Word.size()) != Word)
            return Fail("no value");
        FAt += Word.size();
        return true;
    }

    bool ReadDigits()
    {
        const size_t start = FAt;
        while (!AtEnd() && FText[FAt] >= '0' && FText[FAt] <= '9')
            ++FAt;
        return FAt > start;
    }

    bool ReadNumber(double& Number)
    {
        const size_t start = FAt;
        if (Next() == '-')
            ++FAt;
        if (Next() == '0')
            ++FAt;
        else if (!ReadDigits())
            return Fail(FAt == start ? "no value" : "a number without digits");
        if (Next() == '.') {
            ++FAt;
            if (!ReadDigits())
                return Fail("a number without digits after its point");
        }
        if (Next() == 'e' || Next() == 'E') {
            ++FAt;
            if (Next() == '+' || Next() == '-')
                ++FAt;
            if (!ReadDigits())
                return Fail("a number without digits in its exponent");
        }
        const char* first = FText.data() + start;
        const char* last = FText.data() + FAt;
        const auto [end, error] = std::from_chars(first, last, Number);
        if (error != std::errc() || end != last) {
            FAt = start;
            return Fail("a number out of range");
        }
        return true;
    }

    // Four hexadecimal digits at FAt: their value, or -1.
    int32_t ReadHex4()
    {
        if (FText.size() - FAt < 4)
            return -1;
        int32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = FText[FAt + static_cast<size_t>(i)];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        FAt += 4;
        return value;
    }

    bool ReadText(std::string& Text)
    {
        ++FAt;  // the opening quote
        for (;;) {
            if (AtEnd())
                return Fail("a text without its closing quote");
            const char c = FText[FAt];
            if (c == '"') {
                ++FAt;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a control character in a text (write it as an escape)");
            if (c != '\\') {
                Text += c;
                ++FAt;
                continue;
            }
            ++FAt;
            const char escape = Next();
            ++FAt;
            switch (escape) {
            case '"': Text += '"'; break;
            case '\\': Text += '\\'; break;
            case '/': Text += '/'; break;
            case 'b': Text += '\b'; break;
            case 'f': Text += '\f'; break;
            case 'n': Text += '\n'; break;
            case 'r': Text += '\r'; break;
            case 't': Text += '\t'; break;
            case 'u': {
                const int32_t unit = ReadHex4();
                if (unit < 0)
                    return Fail("a \\u escape without four hexadecimal digits");
                char32_t code = static_cast<char32_t>(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF && FText.substr(FAt, 2) == "\\u") {
                    const size_t at = FAt;
                    FAt += 2;
                    const int32_t low = ReadHex4();
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                               (static_cast<char32_t>(low) - 0xDC00);
                    else
                        FAt = at;  // the next escape stands on its own
                }
                // Half a surrogate pair is no character.
                if (code >= 0xD800 && code <= 0xDFFF)
                    code = 0xFFFD;
                AppendUtf8(Text, code);
                break;
            }
            default:
                FAt -= 2;
                return Fail("an unknown escape in a text");
            }
        }
    }

    bool ReadArray(TReportParamValue& Value, int Depth)
    {
        Value.Kind = TReportParamValue::TKind::Array;
        ++FAt;
        SkipBlanks();
        if (Next() == ']') {
            ++FAt;
            return true;
        }
        for (;;) {
            Value.Elements.emplace_back();
            if (!ReadValue(Value.Elements.back(), Depth))
                return false;
            SkipBlanks();
            if (Next() == ']') {
                ++FAt;
                return true;
            }
            if (Next() != ',')
                return Fail("a comma or the end of an array is missing");
            ++FAt;
            SkipBlanks();
        }
    }

    bool ReadObject(TReportParamValue& Value, int Depth)
    {
        Value.Kind = TReportParamValue::TKind::Object;
        ++FAt;
        SkipBlanks();
        if (Next() == '}') {
            ++FAt;
            return true;
        }
        for (;;) {
            if (Next() != '"')
                return Fail("a member's name is missing");
            Value.Members.emplace_back();
            TReportParamMember& member = Value.Members.back();
            if (!ReadText(member.Name))
                return false;
            SkipBlanks();
            if (Next() != ':')
                return Fail("a colon is missing after a member's name");
            ++FAt;
            SkipBlanks();
            if (!ReadValue(member.Value, Depth))
                return false;
            SkipBlanks();
            if (Next() == '}') {
                ++FAt;
                break;
            }
            if (Next() != ',')
                return Fail("a comma or the end of an object is missing");
            ++FAt;
            SkipBlanks();
        }
        // Of two members of one name the last is read.
        std::unordered_set<std::string_view> later;
        for (auto it = Value.Members.rbegin(); it != Value.Members.rend(); ++it)
            it->Replaced = !later.insert(it->Name).second;
        return true;
    }

    std::string_view FText;
    size_t FAt = 0;
    std::string FError;
    size_t FErrorAt = 0;
};

}  // namespace

std::optional<TReportParams> ParseReportParams(const std::string& Parameters, std::string* Error)
{
    // The text goes through a wide string first, as the host's texts do:
    // bytes that are no UTF-8 become replacement characters (and a byte-order
    // mark before the text is dropped).
    const std::string text =
        QString::fromUtf8(Parameters.data(), static_cast<qsizetype>(Parameters.size())).toUtf8().toStdString();
    TReportParamValue value;
    TParamsReader reader(text);
    if (!reader.Read(value)) {
        if (Error)
            *Error = reader.Error();
        return std::nullopt;
    }
    if (!value.IsObject()) {
        if (Error)
            *Error = "the parameters are no JSON object";
        return std::nullopt;
    }
    return value;
}

// ---------------------------------------------------------------- names in the report log

namespace {

// The code point of the UTF-8 character at Text[At] and its length; length 0
// for a byte that starts no valid character.
std::pair<char32_t, size_t> DecodeUtf8(std::string_view Text, size_t At)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(Text[At + i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return {first, 1};
    const size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                          : first >= 0xE0 && first <= 0xEF ? 3
                          : first >= 0xF0 && first <= 0xF4 ? 4
                                                           : 0;
    if (length == 0 || At + length > Text.size())
        return {0, 0};
    char32_t code = first & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0};
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return {0, 0};
    return {code, length};
}

// Whether Code does not show, or shows as another character would (a space
// other than U+0020, a mark that joins the character before it).
bool IsHiddenCharacter(char32_t Code)
{
    if (Code < 0x20 || (Code >= 0x7F && Code <= 0x9F))
        return true;
    switch (QChar::category(Code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return true;
    case QChar::Separator_Space:
        return Code != 0x20;
    default:
        break;
    }
    // Letters and a symbol that show as nothing: the Hangul fillers and the
    // blank Braille pattern.
    return Code == 0x115F || Code == 0x1160 || Code == 0x3164 || Code == 0xFFA0 || Code == 0x2800;
}

void AppendEscape(std::string& Out, char32_t Unit)
{
    static const char hex[] = "0123456789ABCDEF";
    Out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        Out += hex[(Unit >> shift) & 0xF];
}

// Name as JSON writes it, hidden characters escaped, cut after MaxChars
// characters; unquoted.
std::string NameText(std::string_view Name, size_t MaxChars)
{
    std::string shown;
    size_t chars = 0;
    for (size_t at = 0; at < Name.size();) {
        if (chars == MaxChars)
            return shown + "...";
        ++chars;
        const auto [code, length] = DecodeUtf8(Name, at);
        if (length == 0) {
            // A byte that is no UTF-8 (not from the parameters' reader).
            shown += '?';
            ++at;
            continue;
        }
        switch (code) {
        case '"': shown += "\\\""; break;
        case '\\': shown += "\\\\"; break;
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case '\t': shown += "\\t"; break;
        case '\b': shown += "\\b"; break;
        case '\f': shown += "\\f"; break;
        default:
            if (!IsHiddenCharacter(code)) {
                shown.append(Name.substr(at, length));
            } else if (code < 0x10000) {
                AppendEscape(shown, code);
            } else {
                AppendEscape(shown, 0xD800 + ((code - 0x10000) >> 10));
                AppendEscape(shown, 0xDC00 + ((code - 0x10000) & 0x3FF));
            }
        }
        at += length;
    }
    return shown;
}

// Name without its hidden characters (what it looks like).
std::string VisiblePart(std::string_view Name)
{
    std::string visible;
    for (size_t at = 0; at < Name.size();) {
        const auto [code, length] = DecodeUtf8(Name, at);
        if (length == 0) {
            visible += Name[at++];
            continue;
        }
        if (!IsHiddenCharacter(code))
            visible.append(Name.substr(at, length));
        at += length;
    }
    return visible;
}

}  // namespace

std::string ReportLogName(const std::string& Name, size_t MaxChars)
{
    return "\"" + NameText(Name, MaxChars) + "\"";
}

// ---------------------------------------------------------------- reading the filters

namespace {

// The text of a JSON value as the report reads it: texts as they stand,
// numbers without a fraction as whole numbers, others with a decimal point
// (the values go into statements) whatever the region's separator.
std::string JsonText(const TReportParamValue& Value)
{
    switch (Value.Kind) {
    case TReportParamValue::TKind::Text:
        return Value.Text;
    case TReportParamValue::TKind::Number: {
        const double d = Value.Number;
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return std::to_string(static_cast<int64_t>(d));
        return rtl::FloatToStr(d, AlgStatementFormatSettings());
    }
    case TReportParamValue::TKind::Bool:
        return Value.Bool ? "True" : "False";
    default:
        return {};
    }
}

// The array "reportparams" that a run reads; none when Params gives none.
const TReportParamValue* ReportParamsArray(const TReportParams& Params)
{
    const TReportParamValue* array = Params.Member("reportparams");
    return array && array->IsArray() ? array : nullptr;
}

// The array "filter" that a run reads of an element of "reportparams".
const TReportParamValue* FilterArray(const TReportParamValue& Param)
{
    const TReportParamValue* array = Param.Member("filter");
    return array && array->IsArray() ? array : nullptr;
}

}  // namespace

std::optional<std::vector<std::string>> ReportParamFilterValues(const std::optional<TReportParams>& Params,
                                                               const std::string& FilterName)
{
    if (!Params)
        return std::nullopt;
    const TReportParamValue* params = ReportParamsArray(*Params);
    if (!params)
        return std::nullopt;
    std::optional<std::vector<std::string>> values;
    for (const TReportParamValue& param : params->Elements) {
        const TReportParamValue* filters = FilterArray(param);
        if (!filters)
            continue;
        for (const TReportParamValue& element : filters->Elements) {
            const TReportParamValue* filter = element.Member(FilterName);
            if (!filter)
                continue;
            std::vector<std::string> list;
            for (const TReportParamValue& entry : filter->Elements)
                for (const TReportParamMember& member : entry.Members)
                    if (!member.Replaced)
                        list.push_back(JsonText(member.Value));
            values = std::move(list);
        }
    }
    return values;
}

namespace {

// What kind of JSON value Value is, in words.
std::string JsonKind(const TReportParamValue& Value)
{
    switch (Value.Kind) {
    case TReportParamValue::TKind::Null:
        return "null";
    case TReportParamValue::TKind::Bool:
        return "true or false";
    case TReportParamValue::TKind::Number:
        return "a number";
    case TReportParamValue::TKind::Text:
        return "a text";
    case TReportParamValue::TKind::Array:
        return "an array";
    case TReportParamValue::TKind::Object:
        return "an object";
    }
    return "missing";
}

// A name of the parameters as the report log shows it.
std::string Shown(const std::string& Name) { return ReportLogName(Name); }

// The lines of ReportParamsNotRead: at most MaxUnreadParamLines, the last of
// them counting what did not fit.
class TUnreadLines {
public:
    void Add(std::string Line)
    {
        if (FLines.size() < MaxUnreadParamLines)
            FLines.push_back(std::move(Line));
        else
            ++FMore;
    }
    std::vector<std::string> Take()
    {
        if (FMore > 0) {
            FLines.back() = "and " + std::to_string(FMore + 1) + " more parameters that were not read";
        }
        return std::move(FLines);
    }

private:
    std::vector<std::string> FLines;
    size_t FMore = 0;
};

// Why the report did not ask for the filter Name: the names it did ask for.
// A name that differs from one of them only in case or in characters that do
// not show is said to be another name.
std::string NotAskedReason(const std::string& Name, const std::set<std::string>& ReadFilters)
{
    const std::string visible = VisiblePart(Name);
    for (const std::string& read : ReadFilters)
        if (rtl::SameText(read, Name) || rtl::SameText(read, visible))
            return "the report reads " + Shown(read) + "; names are matched exactly";
    if (ReadFilters.empty())
        return "the report reads no filter";
    std::string names;
    size_t count = 0;
    for (const std::string& read : ReadFilters) {
        if (++count > 10) {
            names += ", ...";
            break;
        }
        names += (names.empty() ? "" : ", ") + Shown(read);
    }
    return "the report reads " + names;
}

// The line that says that Filter was given and not asked for.
std::string NotReadLine(const TGivenFilter& Filter, const std::set<std::string>& ReadFilters)
{
    return "the filter " + Shown(Filter.Name) + " (" + Filter.Place + ") was not read: " +
           NotAskedReason(Filter.Name, ReadFilters);
}

// The line that says that the member Name (at Place, empty at the top) is no
// parameter of a report, which reads Known there.
std::string UnknownMemberLine(const std::string& Place, const std::string& Name, const std::string& Known)
{
    const bool alike = rtl::SameText(Name, Known) || rtl::SameText(VisiblePart(Name), Known);
    return (Place.empty() ? "" : Place + ".") + Shown(Name) + " is no parameter of a report: not read (reports read " +
           Shown(Known) + (alike ? "; names are matched exactly)" : ")");
}

}  // namespace

std::vector<std::string> FiltersNotRead(const std::vector<TGivenFilter>& Given,
                                        const std::set<std::string>& ReadFilters)
{
    TUnreadLines out;
    for (const TGivenFilter& filter : Given)
        if (!ReadFilters.count(filter.Name))
            out.Add(NotReadLine(filter, ReadFilters));
    return out.Take();
}

std::vector<std::string> ReportParamsNotRead(const TReportParams& Params, const std::set<std::string>& ReadFilters)
{
    TUnreadLines out;
    // A member given twice in one object is ReportParamsDuplicates' to name.
    for (const TReportParamMember& member : Params.Members)
        if (!member.Replaced && member.Name != "reportparams")
            out.Add(UnknownMemberLine("", member.Name, "reportparams"));
    // What has the wrong shape is refused before the run (ReportParamsRefused)
    // and passed by here.
    std::vector<TGivenFilter> given;
    if (const TReportParamValue* params = ReportParamsArray(Params)) {
        for (size_t i = 0; i < params->Elements.size(); ++i) {
            const std::string place = "reportparams[" + std::to_string(i) + "]";
            const TReportParamValue& param = params->Elements[i];
            for (const TReportParamMember& member : param.Members)
                if (!member.Replaced && member.Name != "filter")
                    out.Add(UnknownMemberLine(place, member.Name, "filter"));
            const TReportParamValue* list = FilterArray(param);
            if (!list)
                continue;
            for (size_t j = 0; j < list->Elements.size(); ++j) {
                const std::string at = place + ".filter[" + std::to_string(j) + "]";
                for (const TReportParamMember& member : list->Elements[j].Members)
                    if (!member.Replaced)
                        given.push_back({member.Name, at});
            }
        }
    }
    // The last filter of a name is the one read.
    std::map<std::string, size_t> last;
    for (size_t k = 0; k < given.size(); ++k)
        last[given[k].Name] = k;
    for (size_t k = 0; k < given.size(); ++k) {
        const TGivenFilter& filter = given[k];
        if (!ReadFilters.count(filter.Name))
            out.Add(NotReadLine(filter, ReadFilters));
        else if (last[filter.Name] != k)
            out.Add("the filter " + Shown(filter.Name) + " (" + filter.Place + ") was not read: the one at " +
                    given[last[filter.Name]].Place + " replaces it");
    }
    return out.Take();
}

namespace {

// Adds a line for every member of Value (at Path, empty at the top) and of
// the values inside it that a later member of its object replaces, in the
// order the replacing members are given.
void AddDuplicates(const TReportParamValue& Value, const std::string& Path, TUnreadLines& Out)
{
    if (Value.IsArray()) {
        for (size_t i = 0; i < Value.Elements.size(); ++i)
            AddDuplicates(Value.Elements[i], Path + "[" + std::to_string(i) + "]", Out);
        return;
    }
    std::unordered_set<std::string_view> seen;
    for (const TReportParamMember& member : Value.Members) {
        if (!seen.insert(member.Name).second)
            Out.Add(Shown(member.Name) + " is given more than once in " +
                    (Path.empty() ? std::string("the parameters") : Path) + ": only the last was read");
        // Top-level names are shown bare where they are the report's own.
        const std::string name = NameText(member.Name, 60);
        AddDuplicates(member.Value, Path.empty() ? name : Path + "." + name, Out);
    }
}

}  // namespace

std::vector<std::string> ReportParamsDuplicates(const TReportParams& Params)
{
    TUnreadLines out;
    AddDuplicates(Params, "", out);
    return out.Take();
}

TFilterValueKind ReportFilterValueKind(const std::string& FilterName)
{
    if (FilterName == "WNM" || FilterName == "PERS" || FilterName == "Periodes" || FilterName == "AFD")
        return TFilterValueKind::WholeNumberKey;
    if (FilterName == "RAY")
        return TFilterValueKind::TextCode;
    return TFilterValueKind::Unknown;
}

namespace {

std::string_view TrimBlanks(std::string_view Text)
{
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t'))
        Text.remove_prefix(1);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
        Text.remove_suffix(1);
    return Text;
}

// Whether Text (blanks around allowed) is a whole number of a key column:
// digits with an optional sign, from -2147483648 to 2147483647.
bool IsKeyNumberText(const std::string& Text)
{
    std::string_view text = TrimBlanks(Text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Whether Value is a JSON number that a key column can hold exactly.
bool IsKeyNumber(double Value)
{
    return std::isfinite(Value) && std::floor(Value) == Value && Value >= -2147483648.0 && Value <= 2147483647.0;
}

// Why the value Value of the filter Filter selects no key; empty when it
// selects one (or, for a filter of texts, the text it is).
std::string RefusedValueReason(const std::string& Filter, const TReportParamValue& Value)
{
    const TFilterValueKind kind = ReportFilterValueKind(Filter);
    switch (Value.Kind) {
    case TReportParamValue::TKind::Null:
    case TReportParamValue::TKind::Array:
    case TReportParamValue::TKind::Object:
        return "it gives no value";
    case TReportParamValue::TKind::Number: {
        const double number = Value.Number;
        const bool fraction = std::isfinite(number) && std::floor(number) != number;
        // A code is given as it is written: 1.50 would read as "1.5".
        if (kind == TFilterValueKind::TextCode)
            return fraction || std::fabs(number) >= 1e15
                       ? "the filter " + Shown(Filter) + " selects by text codes: give the code as a text"
                       : std::string();
        if (fraction)
            return "a number with a fraction is no key";
        if (!IsKeyNumber(number))
            return "a number past -2147483648 to 2147483647 is no key";
        return {};
    }
    case TReportParamValue::TKind::Bool:
        return kind == TFilterValueKind::WholeNumberKey ? "the filter " + Shown(Filter) + " selects by whole numbers"
                                                        : std::string();
    case TReportParamValue::TKind::Text: {
        const std::string& text = Value.Text;
        if (kind == TFilterValueKind::TextCode || IsKeyNumberText(text))
            return {};
        if (kind == TFilterValueKind::WholeNumberKey)
            return "the filter " + Shown(Filter) + " selects by whole numbers from -2147483648 to 2147483647";
        // The column may be a number key: the database would round the text
        // to a neighbouring key.
        if (report::ReadsAsNumber(text) && !report::IsWholeNumberText(text))
            return "a number with a fraction or an exponent is no key";
        return {};
    }
    }
    return {};
}

// Value as the report log shows it: texts quoted, numbers as the statements
// write them, others in words.
std::string ShownValue(const TReportParamValue& Value)
{
    if (Value.Kind == TReportParamValue::TKind::Text)
        return Shown(Value.Text);
    if (Value.Kind == TReportParamValue::TKind::Number)
        return ReportLogText(rtl::FloatToStr(Value.Number, AlgStatementFormatSettings()), 60);
    return JsonKind(Value);
}

// The names of the members an object's reading reads, as the report log shows
// them: the first three, "..." for more.
std::string ShownMembers(const TReportParamValue& Object)
{
    std::string names;
    int shown = 0;
    for (const TReportParamMember& member : Object.Members) {
        if (member.Replaced)
            continue;
        if (++shown > 3)
            return names + ", ...";
        names += (names.empty() ? "" : ", ") + Shown(member.Name);
    }
    return names;
}

// The refusals of the values of one filter, at What (the filter and its place).
void RefuseFilterValues(const std::string& Name, const std::string& What, const TReportParamValue& Values,
                        TUnreadLines& Out)
{
    if (!Values.IsArray()) {
        Out.Add(What + " is " + JsonKind(Values) + ", not an array of values");
        return;
    }
    for (size_t v = 0; v < Values.Elements.size(); ++v) {
        const TReportParamValue& entry = Values.Elements[v];
        const std::string value = What + " value " + std::to_string(v);
        if (!entry.IsObject()) {
            Out.Add(value + " is " + JsonKind(entry) + ", not an object of one member");
            continue;
        }
        const size_t members = entry.ReadMemberCount();
        if (members == 0) {
            Out.Add(value + " is an empty object: it gives no value");
            continue;
        }
        if (members > 1) {
            Out.Add(value + " holds " + std::to_string(members) + " members (" + ShownMembers(entry) +
                    "): a value is an object of one member");
            continue;
        }
        const TReportParamMember& member = entry.Members.back();  // the last is the one read
        const std::string why = RefusedValueReason(Name, member.Value);
        if (!why.empty())
            Out.Add(value + " " + Shown(member.Name) + " is " + ShownValue(member.Value) + ": " + why);
    }
}

}  // namespace

std::vector<std::string> ReportParamsRefused(const TReportParams& Params, const std::string* Filter)
{
    // A part of the wrong shape would be passed by, and a report without its
    // filter prints every employee: the shapes are checked whatever Filter.
    TUnreadLines out;
    const TReportParamValue* reportParams = Params.Member("reportparams");
    if (!reportParams)
        return out.Take();
    if (!reportParams->IsArray()) {
        out.Add("\"reportparams\" is " + JsonKind(*reportParams) + ", not an array of report parameters");
        return out.Take();
    }
    for (size_t i = 0; i < reportParams->Elements.size(); ++i) {
        const TReportParamValue& param = reportParams->Elements[i];
        const std::string place = "reportparams[" + std::to_string(i) + "]";
        if (!param.IsObject()) {
            out.Add(place + " is " + JsonKind(param) + ", not an object");
            continue;
        }
        const TReportParamValue* filters = param.Member("filter");
        // No filter, or a null one, filters nothing (as an empty array).
        if (!filters || filters->Kind == TReportParamValue::TKind::Null)
            continue;
        if (!filters->IsArray()) {
            out.Add(place + ".filter is " + JsonKind(*filters) + ", not an array of filters");
            continue;
        }
        for (size_t j = 0; j < filters->Elements.size(); ++j) {
            const TReportParamValue& filter = filters->Elements[j];
            const std::string at = place + ".filter[" + std::to_string(j) + "]";
            if (!filter.IsObject()) {
                out.Add(at + " is " + JsonKind(filter) + ", not an object");
                continue;
            }
            for (const TReportParamMember& member : filter.Members)
                if (!member.Replaced && (!Filter || member.Name == *Filter))
                    RefuseFilterValues(member.Name, "the filter " + Shown(member.Name) + " (" + at + ")", member.Value,
                                       out);
        }
    }
    return out.Take();
}
