// The JSON run parameters that the PDF export hands to a report data module,
// on arbitrary bytes. Parsing never raises: a text is an object or nothing.
// An object must survive writing and reading back unchanged, and its texts
// must be valid UTF-8 whatever bytes came in. What a run does not read of it
// is named in bounded lines without a line break.
#include "DMKVReport.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "payroll_report: %s\n", What);
    std::abort();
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
    const QByteArray written = QJsonDocument(*params).toJson(QJsonDocument::Compact);
    const std::optional<QJsonObject> again = ParseReportParams(written.toStdString());
    if (!again || *again != *params)
        Fail("an object does not read back as written");
    if (QString::fromUtf8(written).toUtf8() != written)
        Fail("the object's text is no valid UTF-8");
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
            for (const std::string& line : lines)
                if (line.find_first_of("\r\n") != std::string::npos)
                    Fail("a line of parameters not read or refused breaks the line");
        }
    } catch (...) {
        Fail("reading the parameters raised");
    }
    return 0;
}
