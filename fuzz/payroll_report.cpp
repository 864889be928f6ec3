// The JSON run parameters that the PDF export hands to a report data module,
// on arbitrary bytes. Parsing never raises: a text is an object or nothing.
// An object must survive writing and reading back unchanged, and its texts
// must be valid UTF-8 whatever bytes came in.
#include "DMKVReport.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    return 0;
}
