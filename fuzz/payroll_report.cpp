// The JSON run parameters that the PDF export hands to a report data module,
// on arbitrary bytes. Parsing never raises: a text is an object or nothing.
// What the export relies on holds of the object: a member whose name is in
// ASCII, as the names it looks up are ("reportparams", "filter" and filter
// codes such as "WNM"), is found by its name; its names and texts are valid
// UTF-8 whatever bytes came in. What a run does not read of it is named in
// bounded lines of valid UTF-8 without a line break.
//
// The export never writes the object again, and Qt 6.4 does not read back
// every object as it wrote it: it orders and compares a name read from an
// escape ("\uFFFD", "\ud83d\ude00") apart from the same name read as it
// stands, so that such names change places on a second reading and a lookup
// by one of them may miss it (a name in ASCII is ordered alike either way),
// and it drops a U+FEFF that starts a text it reads.
#include "DMKVReport.h"
#include "TextCodec.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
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
        std::set<std::string> read;
        for (const char* name : {"WNM", "Periodes"}) {
            ReportParamFilterValues(params, name);
            read.insert(name);
        }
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
