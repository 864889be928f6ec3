// Report definition files on arbitrary bytes: the compound-file reader, the
// definition's text streams and row texts, and the check of a view statement. Damaged input raises the
// reader's errors and nothing else; a definition that reads must write and
// read back equal, through the streams and through the file's bytes.
#include "CompoundFile.h"
#include "ReportDefinitionFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "payroll_report_catalogue: %s\n", What);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TReportDefinition definition;
    try {
        definition = ReadReportDefinition(
            TCompoundFile::LoadFromBytes(std::string_view(reinterpret_cast<const char*>(Data), Size)));
    } catch (const ECompoundFileError&) {
        return 0;
    } catch (const EReportDefinitionError&) {
        return 0;
    } catch (...) {
        Fail("reading raised an unexpected error");
    }
    // The one statement an import may run from a file is told by scanning it.
    for (const TReportFilter& filter : definition.Filters)
        if (filter.View && filter.Selection)
            if (const std::string* table = filter.Selection->Value("SEL_TABLE"))
                IsOwnViewStatement(*filter.View, *table);
    try {
        const TCompoundFile written = WriteReportDefinition(definition);
        if (!(ReadReportDefinition(written) == definition))
            Fail("a definition does not read back from its streams");
        if (!(ReadReportDefinition(TCompoundFile::LoadFromBytes(written.SaveToBytes())) == definition))
            Fail("a definition does not read back from its file");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("writing or reading back raised");
    }
    return 0;
}
