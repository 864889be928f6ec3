// The JSON run parameters that the PDF export hands to a report data module,
// on arbitrary bytes. Parsing never raises: a text is an object or nothing.
// What the export relies on holds of the object: a member whose name is in
// ASCII, as the names it looks up are ("reportparams", "filter" and filter
// codes such as "WNM"), is found by its name; its names and texts are valid
// UTF-8 whatever bytes came in. What a run does not read of it is named in
// bounded lines of valid UTF-8 without a line break.
//
// The export's own reading of the filters (ReportParamFilterValues, under the
// refusal ReportParamsRefused that the export and every report module apply
// first) is checked against the object walked member by member, without a
// lookup by name: for every filter name that the object holds (in UTF-8, as
// a report asks for it), either the run refuses that filter with a line, or
// the export reads the values of the last filter of that name, each as it was
// given (a text as it stands, a number as a text that reads back as that
// number, true or false as "True" or "False"), in order, none left out and
// none added; with every name read, each filter replaced by a later one of
// its name is named in a line of what was not read; and a filter the reports
// know ("WNM", "PERS", "Periodes", "AFD", "RAY") that the object does not
// hold is read as no filter at all.
//
// The export never writes the object again, and Qt 6.4 does not read back
// every object as it wrote it: it orders and compares a name read from an
// escape ("\uFFFD", "\ud83d\ude00") apart from the same name read as it
// stands, so that such names change places on a second reading and a lookup
// by one of them may miss it (a name in ASCII is ordered alike either way),
// and it drops a U+FEFF that starts a text it reads. The export therefore
// matches a filter's name by its UTF-8 bytes, member by member.
#include "DMKVReport.h"
#include "TextCodec.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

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

bool IsAscii(const QString& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() < 0x80; });
}

// Checks Value and the values inside it: every member with a name in ASCII is
// found by its name, and every name and text is valid UTF-8 as the export
// takes it.
void CheckValue(const QJsonValue& Value)
{
    if (Value.isString() && !rtl::IsValidUtf8(Value.toString().toStdString()))
        Fail("a text is no valid UTF-8");
    if (Value.isArray())
        for (const QJsonValue& element : Value.toArray())
            CheckValue(element);
    if (!Value.isObject())
        return;
    const QJsonObject object = Value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!rtl::IsValidUtf8(it.key().toStdString()))
            Fail("a name is no valid UTF-8");
        if (IsAscii(it.key()) && (!object.contains(it.key()) || object.value(it.key()) != it.value()))
            Fail("a member named in ASCII is not found by its name");
        CheckValue(it.value());
    }
}

// A filter that the parameters hold: its name as the export takes names
// (UTF-8), and its values as given.
struct THeldFilter {
    std::string Name;
    QJsonValue Values;
};

// The filters of Params, walked member by member in the order the object
// holds them: every member of every object of a "filter" array of every
// object of the "reportparams" array. No name is looked up, so that a member
// a lookup would miss is held here all the same.
std::vector<THeldFilter> HeldFilters(const QJsonObject& Params)
{
    std::vector<THeldFilter> held;
    for (auto top = Params.begin(); top != Params.end(); ++top) {
        if (top.key() != QStringLiteral("reportparams"))
            continue;
        for (const QJsonValue& param : top.value().toArray()) {
            const QJsonObject members = param.toObject();
            for (auto member = members.begin(); member != members.end(); ++member) {
                if (member.key() != QStringLiteral("filter"))
                    continue;
                for (const QJsonValue& filter : member.value().toArray()) {
                    const QJsonObject named = filter.toObject();
                    for (auto it = named.begin(); it != named.end(); ++it)
                        held.push_back({it.key().toStdString(), it.value()});
                }
            }
        }
    }
    return held;
}

// Whether Text, as the export read a value, is Given: a text as it stands, a
// number as a text that reads back as that very number, true or false in
// words.
bool ReadsAsGiven(const std::string& Text, const QJsonValue& Given)
{
    if (Given.isString())
        return Text == Given.toString().toStdString();
    if (Given.isBool())
        return Text == (Given.toBool() ? "True" : "False");
    if (!Given.isDouble())
        return false;
    double number = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), number);
    return error == std::errc() && end == Text.data() + Text.size() && number == Given.toDouble();
}

// Checks the export's reading of every filter of Params (the invariant at the
// top of this file).
void CheckFilterReading(const QJsonObject& Params)
{
    const std::optional<QJsonObject> params = Params;
    const std::vector<THeldFilter> held = HeldFilters(Params);
    std::map<std::string, size_t> last;  // the filter of each name that a run reads
    for (size_t k = 0; k < held.size(); ++k)
        last[held[k].Name] = k;
    std::set<std::string> names;
    for (const auto& [name, index] : last) {
        names.insert(name);
        if (!ReportParamsRefused(Params, &name).empty())
            continue;
        const std::optional<std::vector<std::string>> read = ReportParamFilterValues(params, name);
        if (!read)
            Fail("a filter that the parameters hold and the run does not refuse is not read");
        // Not refused: the values are an array of objects of one member each.
        const QJsonArray given = held[index].Values.toArray();
        if (read->size() != static_cast<size_t>(given.size()))
            Fail("a filter is read with more or fewer values than it was given");
        for (qsizetype v = 0; v < given.size(); ++v) {
            const QJsonObject value = given[v].toObject();
            if (value.size() != 1 || !ReadsAsGiven((*read)[static_cast<size_t>(v)], value.begin().value()))
                Fail("a value of a filter is read otherwise than it was given");
        }
    }
    for (const char* name : {"WNM", "PERS", "Periodes", "AFD", "RAY"})
        if (!last.count(name) && ReportParamFilterValues(params, name))
            Fail("a filter that the parameters do not hold is read");
    // With every name read, the filters said not to be read are those that a
    // later one of their name replaces, one line each (when the lines have
    // room: the last line of a full list counts the rest).
    const std::vector<std::string> notRead = ReportParamsNotRead(Params, names);
    if (notRead.size() < MaxUnreadParamLines) {
        const auto filterLines = std::count_if(notRead.begin(), notRead.end(), [](const std::string& Line) {
            return Line.rfind("the filter ", 0) == 0;
        });
        if (static_cast<size_t>(filterLines) != held.size() - last.size())
            Fail("the filters replaced by a later one of their name are not each named as not read");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::optional<QJsonObject> params;
    try {
        params = ParseReportParams(std::string(reinterpret_cast<const char*>(Data), Size));
    } catch (...) {
        Fail("parsing raised");
    }
    if (!params)
        return 0;
    CheckValue(*params);
    try {
        CheckFilterReading(*params);
        const std::set<std::string> read = {"WNM", "Periodes"};
        for (const std::vector<std::string>& lines :
             {ReportParamsNotRead(*params, read), ReportParamsRefused(*params),
              ReportParamsDuplicates(std::string(reinterpret_cast<const char*>(Data), Size))}) {
            if (lines.size() > MaxUnreadParamLines)
                Fail("too many lines of parameters not read or refused");
            for (const std::string& line : lines) {
                if (line.find_first_of("\r\n") != std::string::npos)
                    Fail("a line of parameters not read or refused breaks the line");
                if (!rtl::IsValidUtf8(line))
                    Fail("a line of parameters not read or refused is no valid UTF-8");
            }
        }
    } catch (...) {
        Fail("reading the parameters raised");
    }
    return 0;
}
