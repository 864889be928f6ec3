// The JSON run parameters that the PDF export hands to a report data module,
// on arbitrary bytes. Parsing never raises: a text is an object or nothing.
// The export reads the object one way, by the bytes each member's name has
// (ParseReportParams keeps every member, in the order given, a name given
// twice included); what holds of its reading is checked here against the
// object walked member by member, without the export's own lookups:
//
// - every name and text is valid UTF-8, whatever bytes came in; of two
//   members of one name in one object the last is the one a lookup finds;
// - the report log never shows two names alike (ReportLogName), whatever
//   characters they hold that do not show (a byte-order mark, a zero-width
//   space, a space other than the plain one);
// - for every filter name that the object holds, either the run refuses that
//   filter with a line, or the export reads the values of the last filter of
//   that name, each as it was given (a text as it stands, a number as a text
//   that reads back as that number, true or false as "True" or "False"), in
//   order, none left out and none added; a filter the reports know ("WNM",
//   "PERS", "Periodes", "AFD", "RAY") that the object does not hold is read
//   as no filter at all;
// - with every filter name read, every member that the reading passes by is
//   named in a line of what was not read: a member given again later in its
//   object (at any depth), a member at the top other than the one
//   "reportparams" read, a member of its elements other than the one
//   "filter" read, and a filter that a later one of its name replaces. So a
//   filter given never leaves the run unfiltered without a line.
//
// The lines are bounded, of valid UTF-8 and without a line break.
#include "DMKVReport.h"
#include "TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "payroll_report: %s\n", What);
    std::abort();
}

using TValue = TReportParamValue;

// The index of the last member named Name of Object; none when it has none.
std::optional<size_t> LastNamed(const TValue& Object, const std::string& Name)
{
    std::optional<size_t> last;
    for (size_t k = 0; k < Object.Members.size(); ++k)
        if (Object.Members[k].Name == Name)
            last = k;
    return last;
}

// Whether the member at Index of Object is the last of its name.
bool IsLastOfItsName(const TValue& Object, size_t Index)
{
    return LastNamed(Object, Object.Members[Index].Name) == Index;
}

// How many characters of UTF-8 Text holds (valid UTF-8).
size_t Characters(const std::string& Text)
{
    return static_cast<size_t>(
        std::count_if(Text.begin(), Text.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

// Walks Value and the values inside it: every name and text is valid UTF-8;
// a member is marked replaced exactly when a later one of its object has its
// name, and a lookup by a name finds the last of that name. Counts the
// replaced members into Replaced and gathers the names (a bounded number).
void CheckValue(const TValue& Value, size_t& Replaced, std::set<std::string>& Names)
{
    if (!rtl::IsValidUtf8(Value.Text))
        Fail("a text is no valid UTF-8");
    if (Value.Kind != TValue::TKind::Object && !Value.Members.empty())
        Fail("a value that is no object has members");
    if (Value.Kind != TValue::TKind::Array && !Value.Elements.empty())
        Fail("a value that is no array has elements");
    for (const TValue& element : Value.Elements)
        CheckValue(element, Replaced, Names);
    for (size_t k = 0; k < Value.Members.size(); ++k) {
        const TReportParamMember& member = Value.Members[k];
        if (!rtl::IsValidUtf8(member.Name))
            Fail("a name is no valid UTF-8");
        if (member.Replaced == IsLastOfItsName(Value, k))
            Fail("a member is marked replaced otherwise than a later one of its name replaces it");
        if (member.Replaced)
            ++Replaced;
        else if (Value.Member(member.Name) != &member.Value)
            Fail("a lookup by a name does not find the last member of that name");
        if (Names.size() < 2000)
            Names.insert(member.Name);
        CheckValue(member.Value, Replaced, Names);
    }
}

// Two names never show alike in the report log, and a shown name stays on
// its line as it is.
void CheckShownNames(const std::set<std::string>& Names)
{
    std::map<std::string, std::string> shown;
    for (const std::string& name : Names) {
        const std::string text = ReportLogName(name);
        if (ReportLogText(text) != text || text.find_first_of("\r\n") != std::string::npos)
            Fail("a name in the report log is changed by the log's own gate");
        if (Characters(name) > 60)
            continue;  // cut: "..." shows the cut
        const auto [it, added] = shown.emplace(text, name);
        if (!added)
            Fail("two names show alike in the report log");
    }
}

// A filter that the parameters hold and a run reads: its name and its
// values as given.
struct THeldFilter {
    std::string Name;
    const TValue* Values;
};

// The reading of Params walked member by member: the filters it holds, in
// the order given, and how many members of the three levels the reading
// passes by (besides those a later one of their name replaces in their own
// object).
struct TWalk {
    std::vector<THeldFilter> Held;
    size_t PassedBy = 0;
};

TWalk Walk(const TValue& Params)
{
    TWalk walk;
    const std::optional<size_t> top = LastNamed(Params, "reportparams");
    for (size_t k = 0; k < Params.Members.size(); ++k)
        if (IsLastOfItsName(Params, k) && k != top)
            ++walk.PassedBy;
    if (!top || !Params.Members[*top].Value.IsArray())
        return walk;
    for (const TValue& param : Params.Members[*top].Value.Elements) {
        const std::optional<size_t> filter = LastNamed(param, "filter");
        for (size_t k = 0; k < param.Members.size(); ++k)
            if (IsLastOfItsName(param, k) && k != filter)
                ++walk.PassedBy;
        if (!filter || !param.Members[*filter].Value.IsArray())
            continue;
        for (const TValue& named : param.Members[*filter].Value.Elements)
            for (size_t k = 0; k < named.Members.size(); ++k)
                if (IsLastOfItsName(named, k))
                    walk.Held.push_back({named.Members[k].Name, &named.Members[k].Value});
    }
    return walk;
}

// Whether Text, as the export read a value, is Given: a text as it stands, a
// number as a text that reads back as that very number, true or false in
// words.
bool ReadsAsGiven(const std::string& Text, const TValue& Given)
{
    switch (Given.Kind) {
    case TValue::TKind::Text:
        return Text == Given.Text;
    case TValue::TKind::Bool:
        return Text == (Given.Bool ? "True" : "False");
    case TValue::TKind::Number: {
        double number = 0;
        const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), number);
        return error == std::errc() && end == Text.data() + Text.size() && number == Given.Number;
    }
    default:
        return false;
    }
}

// Checks the export's reading of every filter of Params and that what it
// passes by is named (the invariants at the top of this file).
void CheckReading(const TValue& Params, size_t Replaced)
{
    const std::optional<TReportParams> params = Params;
    const TWalk walk = Walk(Params);
    std::map<std::string, size_t> last;  // the filter of each name that a run reads
    for (size_t k = 0; k < walk.Held.size(); ++k)
        last[walk.Held[k].Name] = k;
    std::set<std::string> names;
    for (const auto& [name, index] : last) {
        names.insert(name);
        if (!ReportParamsRefused(Params, &name).empty())
            continue;
        const std::optional<std::vector<std::string>> read = ReportParamFilterValues(params, name);
        if (!read)
            Fail("a filter that the parameters hold and the run does not refuse is not read");
        // Not refused: the values are an array of objects of one name each.
        const TValue& given = *walk.Held[index].Values;
        if (read->size() != given.Elements.size())
            Fail("a filter is read with more or fewer values than it was given");
        for (size_t v = 0; v < given.Elements.size(); ++v) {
            const TValue& value = given.Elements[v];
            if (value.Members.empty() || !ReadsAsGiven((*read)[v], value.Members.back().Value))
                Fail("a value of a filter is read otherwise than it was given");
        }
    }
    for (const char* name : {"WNM", "PERS", "Periodes", "AFD", "RAY"})
        if (!last.count(name) && ReportParamFilterValues(params, name))
            Fail("a filter that the parameters do not hold is read");
    if (!ReportParamsRefused(Params).empty())
        return;  // the run is refused: nothing is read
    // With every name read, each member passed by is named in one line (when
    // the lines have room: the last line of a full list counts the rest).
    const std::vector<std::string> notRead = ReportParamsNotRead(Params, names);
    const std::vector<std::string> duplicates = ReportParamsDuplicates(Params);
    if (notRead.size() < MaxUnreadParamLines && duplicates.size() < MaxUnreadParamLines) {
        if (duplicates.size() != Replaced)
            Fail("a member given again later in its object is not named as not read");
        if (notRead.size() != walk.PassedBy + walk.Held.size() - last.size())
            Fail("a member that the reading passes by is not named as not read");
    }
}

void CheckLines(const std::vector<std::string>& Lines)
{
    if (Lines.size() > MaxUnreadParamLines)
        Fail("too many lines of parameters not read or refused");
    for (const std::string& line : Lines) {
        if (line.find_first_of("\r\n") != std::string::npos)
            Fail("a line of parameters not read or refused breaks the line");
        if (!rtl::IsValidUtf8(line))
            Fail("a line of parameters not read or refused is no valid UTF-8");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::optional<TReportParams> params;
    try {
        params = ParseReportParams(std::string(reinterpret_cast<const char*>(Data), Size));
    } catch (...) {
        Fail("parsing raised");
    }
    if (!params)
        return 0;
    if (!params->IsObject())
        Fail("the parameters are no object");
    try {
        size_t replaced = 0;
        std::set<std::string> names;
        CheckValue(*params, replaced, names);
        CheckShownNames(names);
        CheckReading(*params, replaced);
        const std::set<std::string> read = {"WNM", "Periodes"};
        CheckLines(ReportParamsNotRead(*params, read));
        CheckLines(ReportParamsRefused(*params));
        CheckLines(ReportParamsDuplicates(*params));
    } catch (...) {
        Fail("reading the parameters raised");
    }
    return 0;
}
