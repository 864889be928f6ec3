// The two toolkit translation databases that Verbatix reads at start-up beside
// translations.tdb (examples/dxquantumgrid.tdb for the grid's own texts,
// examples/dxbars.tdb for the bars') are made by the writer from the lists
// below. The test writes them and compares the bytes with the files in the
// tree; run it with KEL_WRITE_EXAMPLES=1 to write the files anew.
#include "EditorTestSupport.h"

#include <cstdlib>

namespace {

const std::vector<std::pair<std::string, std::string>> kGridTexts = {
    {"<No data to display>", "<Geen gegevens om weer te geven>"},
    {"Drag a column header here to group by that column", "Sleep een kolomkop hierheen om op die kolom te groeperen"},
    {"Group By Box", "Groeperingsvak"},
    {"Click here to show/hide/move columns", "Klik hier om kolommen te tonen, te verbergen of te verplaatsen"},
    {"Click here to show/hide/move bands", "Klik hier om banden te tonen, te verbergen of te verplaatsen"},
    {"Customize...", "Aanpassen..."},
};

const std::vector<std::pair<std::string, std::string>> kBarTexts = {
    {"Customize Toolbars", "Werkbalken aanpassen"},
    {"&Add or Remove Buttons", "Knoppen &toevoegen of verwijderen"},
    {"Reset Toolbar", "Werkbalk herstellen"},
    {"Close", "Sluiten"},
    {"Cate&gories:", "&Categorie\xC3\xABn:"},
};

void CheckExample(const std::string& Name, const std::vector<std::pair<std::string, std::string>>& Texts)
{
    TempFolder temp;
    std::string example = SourceDir() + "/examples/" + Name;
    std::string file = std::getenv("KEL_WRITE_EXAMPLES") ? example : temp / Name;
    WriteTranslationDB(file, Texts);
    EXPECT_EQ(ReadFile(file), ReadFile(example)) << Name;
}

TEST(ExamplesTest, TheToolkitDatabasesAreWhatTheWriterMakes)
{
    CheckExample("dxquantumgrid.tdb", kGridTexts);
    CheckExample("dxbars.tdb", kBarTexts);
}

}  // namespace
