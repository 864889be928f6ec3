// The report definition reader on arbitrary bytes. A definition either reads
// or raises EReportError; any other exception, a crash, a sanitizer report or
// a leak is a fault. A definition that reads is checked for what the reader
// promises: bands in sections that point inside the band list, sizes inside
// their bounds.
#include "ReportDefinition.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "report_definition: %s\n", What);
    std::abort();
}

void Check(const report::TReportDefinition& Def)
{
    for (const report::TBandSection& s : Def.Sections) {
        if (s.Master >= Def.Bands.size() || s.GroupFooters.size() > s.GroupHeaders.size())
            Fail("a section points outside the bands");
        for (size_t i : s.GroupHeaders)
            if (i >= Def.Bands.size() || Def.Bands[i].Kind != report::TBandKind::GroupHeader)
                Fail("a group header index is wrong");
    }
    for (const report::TReportBand& band : Def.Bands)
        if (band.Height < 0 || band.Height > 10000)
            Fail("a band height is out of bounds");
    if (Def.Page.MarginLeft + Def.Page.MarginRight >= Def.Page.Width)
        Fail("margins wider than the page");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    try {
        Check(report::ReadReportDefinition(std::string_view(reinterpret_cast<const char*>(Data), Size)));
    } catch (const report::EReportError&) {
    }
    return 0;
}
