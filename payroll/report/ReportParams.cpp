#include "ReportParams.h"

#include "AlgFunc.h"
#include "DMKVReport.h"
#include "ReportSql.h"
#include "SysUtils.h"
#include "TextCodec.h"

#include <QChar>
#include <QString>

#include <nlohmann/json.hpp>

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

// How deep arrays and objects may nest: deeper is refused.
constexpr size_t MaxNesting = 1024;

// Builds the values from nlohmann/json's events, which give every member's
// name as the text spells it, in the order given, a name given twice
// included (its document object would keep one of them).
class TParamsReader : public nlohmann::json_sax<nlohmann::json> {
public:
    TReportParamValue Root;
    std::string Error;

    bool null() override { return Scalar(TReportParamValue::TKind::Null) != nullptr; }
    bool boolean(bool Value) override
    {
        TReportParamValue* value = Scalar(TReportParamValue::TKind::Bool);
        value->Bool = Value;
        return true;
    }
    bool number_integer(number_integer_t Value) override { return Number(static_cast<double>(Value)); }
    bool number_unsigned(number_unsigned_t Value) override { return Number(static_cast<double>(Value)); }
    bool number_float(number_float_t Value, const string_t&) override
    {
        if (!std::isfinite(Value))
            return Fail("a number out of range");
        return Number(Value);
    }
    bool string(string_t& Value) override
    {
        Scalar(TReportParamValue::TKind::Text)->Text = std::move(Value);
        return true;
    }
    bool binary(binary_t&) override { return Fail("binary data"); }
    bool start_object(std::size_t) override { return Open(TReportParamValue::TKind::Object); }
    bool key(string_t& Name) override
    {
        FOpen.back()->Members.push_back({std::move(Name), {}, false});
        return true;
    }
    bool end_object() override
    {
        // Of two members of one name the last is read.
        std::vector<TReportParamMember>& members = FOpen.back()->Members;
        std::unordered_set<std::string_view> later;
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            it->Replaced = !later.insert(it->Name).second;
        FOpen.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Open(TReportParamValue::TKind::Array); }
    bool end_array() override
    {
        FOpen.pop_back();
        return true;
    }
    bool parse_error(std::size_t Position, const std::string&, const nlohmann::json::exception& E) override
    {
        // "[json.exception.parse_error.101] parse error at line 1, column 10: syntax error ...": the
        // words after the place, and the place as a byte.
        std::string what = E.what();
        const size_t column = what.find("column ");
        const size_t words = column == std::string::npos ? std::string::npos : what.find(": ", column);
        if (words != std::string::npos)
            what = what.substr(words + 2);
        return Fail(what + " at byte " + std::to_string(Position));
    }

private:
    bool Fail(const std::string& What)
    {
        if (Error.empty())
            Error = What;
        return false;
    }
    bool Number(double Value)
    {
        Scalar(TReportParamValue::TKind::Number)->Number = Value;
        return true;
    }
    // The value that comes next: the text's own, the next element of the
    // open array, or the value of the open object's last member.
    TReportParamValue* Next()
    {
        if (FOpen.empty())
            return &Root;
        TReportParamValue* open = FOpen.back();
        if (open->IsArray())
            return &open->Elements.emplace_back();
        return &open->Members.back().Value;
    }
    TReportParamValue* Scalar(TReportParamValue::TKind Kind)
    {
        TReportParamValue* value = Next();
        value->Kind = Kind;
        return value;
    }
    bool Open(TReportParamValue::TKind Kind)
    {
        if (FOpen.size() >= MaxNesting)
            return Fail("the parameters are nested more than " + std::to_string(MaxNesting) + " levels deep");
        // The open values are each the last of their parent's, and nothing is
        // added to a parent while a child is open: the pointers hold.
        FOpen.push_back(Scalar(Kind));
        return true;
    }

    std::vector<TReportParamValue*> FOpen;
};

}  // namespace

std::optional<TReportParams> ParseReportParams(const std::string& Parameters, std::string* Error)
{
    // The text goes through a wide string first, as the host's texts do:
    // bytes that are no UTF-8 become replacement characters (and a byte-order
    // mark before the text is dropped).
    const std::string text =
        QString::fromUtf8(Parameters.data(), static_cast<qsizetype>(Parameters.size())).toUtf8().toStdString();
    TParamsReader reader;
    if (!nlohmann::json::sax_parse(text, &reader)) {
        if (Error)
            *Error = reader.Error.empty() ? std::string("no JSON text") : reader.Error;
        return std::nullopt;
    }
    if (!reader.Root.IsObject()) {
        if (Error)
            *Error = "the parameters are no JSON object";
        return std::nullopt;
    }
    return std::move(reader.Root);
}

// ---------------------------------------------------------------- names in the report log

namespace {

// The code point of the UTF-8 character at Text[At] and its length; length 0
// for a byte that starts no valid character.
std::pair<char32_t, size_t> DecodeUtf8(std::string_view Text, size_t At)
{
    char32_t code = 0;
    const size_t length = rtl::DecodeUtf8(Text, At, code);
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
