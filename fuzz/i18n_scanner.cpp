// Both database readers (translation .tdb, region .rdb) on arbitrary bytes,
// read from memory. Each read must end, either failing with the readers'
// exception or giving a database that holds together; every diagnostic must
// name a line of the input. What a read gives is written out and read back,
// and writing that again must give the same bytes.
#include "ClassBuilder.h"
#include "kelCustomDateTime.h"
#include "kelI18nLibrary.h"
#include "kelLog.h"
#include "kelRegion.h"
#include "kelRegionDB.h"
#include "kelSets.h"
#include "kelTranslationDB.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The readers get this name, and the log expects diagnostics to begin with it followed by "(".
constexpr const char* kFileName = "fuzz.db";

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "i18n_scanner: %s\n", what);
    std::abort();
}

// Checks that every "<file>(<line>): ..." diagnostic names a line of the text.
class TLineCheckingLog : public TkelLog {
    RTL_DECLARE_CLASS(TLineCheckingLog)
public:
    // With the level set to llAll, every message reaches WriteMessage.
    TLineCheckingLog() { SetLevel(llAll); }

    // Set by the caller to the number of lines in the input; a diagnostic naming a line from 1 to
    // this value passes.
    int32_t lines = 1;

protected:
    // Messages without the "fuzz.db(" prefix are ignored. For "fuzz.db(3): ..." with lines equal
    // to 2, the check fails. A prefix followed by no digits gives atoi 0, which also fails.
    void WriteMessage(const TkelMessage& Message) override
    {
        const std::string prefix = std::string(kFileName) + "(";
        const std::string& text = Message.Text();
        if (text.compare(0, prefix.size(), prefix) != 0)
            return;
        int32_t line = std::atoi(text.c_str() + prefix.size());
        if (line < 1 || line > lines)
            Fail("a diagnostic names a line outside the text");
    }
};

// Only the readers' own error counts as refusing the input. Any other exception propagates, and
// the fuzzer treats it as a crash.
template <class DB>
DB* Read(const std::string& text, TkelLog* log)
{
    try {
        return rtl::New<DB>(kFileName, log, text);
    } catch (const EkelI18nDBError&) {
        return nullptr;
    }
}

// Each index from 0 to count-1 must give a region, and each sentence must hold exactly count
// texts.
void CheckTranslations(TkelTranslationDB* db)
{
    TkelSupportedRegionSet* regions = db->SupportedRegions();
    const int32_t count = regions->GetSize();
    for (int32_t index = 0; index < count; ++index)
        if (!regions->GetByIndex(index))
            Fail("the region indexes are not 0 to n-1");
    for (int32_t row = 0; row < db->Sentences()->GetSize(); ++row)
        if (rtl::As<TkelSentencesItem>(db->Sentences()->GetElement(row))->Count() != count)
            Fail("a sentence has another number of regions");
}

// Zones are looked up by name and compared by pointer, so a region must refer to the very object
// in the database's zone set, not an equal copy.
void CheckRegions(TkelRegionDB* db)
{
    for (int32_t i = 0; i < db->Regions()->GetSize(); ++i) {
        auto* region = rtl::As<TkelRegion>(db->Regions()->GetElement(i));
        TkelNameOrderedSet* zones = region->TimeZones();
        for (int32_t z = 0; z < zones->GetSize(); ++z)
            if (db->TimeZones()->GetByName(rtl::As<TkelTimeZone>(zones->GetElement(z))->GetName()) !=
                zones->GetElement(z))
                Fail("a region offers a zone that is not the database's");
        // A region with no selected zone is allowed.
        if (region->TimeZone() && db->TimeZones()->GetByName(region->TimeZone()->GetName()) != region->TimeZone())
            Fail("a region selects a zone that is not the database's");
    }
}

// The second write is compared with the first write, not with the fuzz input, because the reader
// may accept text the writer never produces.
template <class DB>
void RoundTrip(DB* db)
{
    std::string saved;
    try {
        saved = db->SaveToText();
    } catch (const EkelI18nDBError&) {
        Fail("the writer refuses what the reader gave");
    }
    // The text is read back without a log, since its line numbers no longer match the input.
    DB* again = Read<DB>(saved, nullptr);
    if (!again)
        Fail("the reader refuses what the writer wrote");
    std::string savedAgain = again->SaveToText();
    rtl::Free(again);
    if (savedAgain != saved)
        Fail("writing what was read back gives other bytes");
}

}  // namespace

RTL_IMPLEMENT_CLASS(TLineCheckingLog, TkelLog)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs kelI18nInitialize once per process, on the first input.
    static const bool initialized = [] {
        kelI18nInitialize();
        return true;
    }();
    (void)initialized;

    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* log = rtl::New<TLineCheckingLog>();
    // Lines are counted by carriage returns: "a\rb" gives 2. A trailing "\r" adds one more line.
    log->lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\r')) + 1;

    // The same bytes and the same log go to both readers in turn, so one input tests both formats.
    if (TkelTranslationDB* translations = Read<TkelTranslationDB>(text, log)) {
        CheckTranslations(translations);
        RoundTrip(translations);
        rtl::Free(translations);
    }
    if (TkelRegionDB* regions = Read<TkelRegionDB>(text, log)) {
        CheckRegions(regions);
        RoundTrip(regions);
        rtl::Free(regions);
    }
    rtl::Free(log);
    return 0;
}
