// The translation database's CSV reader on arbitrary bytes: the first byte
// is the delimiter, the second the quote character, the rest the table.
// Each read must end, failing with the reader's exception or giving a
// database that holds together and whose texts are in the escaped form; what
// was read is written out and read back, and writing that again must give
// the same bytes.
#include "CSVTable.h"
#include "TDBModel.h"
#include "VerbatixCoreLibrary.h"
#include "kelI18nDB.h"
#include "kelTranslationDB.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "editor_csv: %s\n", what);
    std::abort();
}

TTDBEx* Read(std::string_view Text, char Delimiter, char Quote)
{
    try {
        return TTDBEx::CreateFromCSVText("fuzz.csv", nullptr, Delimiter, Quote, Text);
    } catch (const EkelI18nDBError&) {
        return nullptr;
    }
}

void Check(TTDBEx* Db)
{
    TkelSupportedRegionSet* regions = Db->SupportedRegions();
    const int32_t count = regions->GetSize();
    if (count == 0)
        Fail("a table without regions was read");
    for (int32_t index = 0; index < count; ++index)
        if (!regions->GetByIndex(index))
            Fail("the region indexes are not 0 to n-1");
    for (int32_t row = 0; row < Db->Sentences()->GetSize(); ++row) {
        auto* item = rtl::As<TkelSentencesItem>(Db->Sentences()->GetElement(row));
        if (item->Count() != count)
            Fail("a sentence has another number of regions");
        for (int32_t i = 0; i < count; ++i)
            if (!IsEscapedText(item->Sentence(i)->Text) || !IsEscapedText(item->Sentence(i)->Status))
                Fail("a text is not in the escaped form");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = [] {
        verbatixCoreInitialize();
        return true;
    }();
    (void)initialized;
    if (size < 2)
        return 0;
    const char delimiter = static_cast<char>(data[0]);
    const char quote = static_cast<char>(data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    TTDBEx* db = Read(text, delimiter, quote);
    if (!db)
        return 0;
    Check(db);
    if (csv::UsableCharacters(delimiter, quote)) {
        const std::string saved = db->SaveToCSVText();
        TTDBEx* again = Read(saved, delimiter, quote);
        if (!again)
            Fail("the reader refuses what the writer wrote");
        const std::string savedAgain = again->SaveToCSVText();
        rtl::Free(again);
        if (savedAgain != saved)
            Fail("writing what was read back gives other bytes");
    }
    rtl::Free(db);
    return 0;
}
