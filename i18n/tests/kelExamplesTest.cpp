// The example databases in examples/ (the ones Verbatix finds beside it) are
// made by the writer from the models below. The test saves the models and
// compares the bytes with the files in the tree; run it with
// KEL_WRITE_EXAMPLES=1 to write the files anew after changing a model.
#include "kelRegionDB.h"
#include "kelTranslationDB.h"

#include "I18nTestSupport.h"
#include "kelCustomDateTime.h"
#include "kelRegion.h"
#include "kelSets.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// English (United States, the base region) and Dutch (Netherlands), in the
// escaped form: \n stands for a line break.
const std::pair<const char*, const char*> kSentences[] = {
    {"&About...", "&Info..."},
    {"&Cancel", "&Annuleren"},
    {"&Edit", "Be&werken"},
    {"&File", "&Bestand"},
    {"&Help", "&Help"},
    {"&New", "&Nieuw"},
    {"&OK", "&OK"},
    {"&Open...", "&Openen..."},
    {"&Save", "Op&slaan"},
    {"Save &As...", "Opslaan &als..."},
    {"E&xit", "&Afsluiten"},
    {"Sentence", "Zin"},
    {"Status", "Status"},
    {"Base region", "Basisregio"},
    {"<None>", "<Geen>"},
    {"To be translated", "Te vertalen"},
    {"To be checked", "Te controleren"},
    {"Do not translate", "Niet vertalen"},
    {"Final", "Definitief"},
    // Verbatix's menus Tools, Region, View and Window.
    {"&Tools", "E&xtra"},
    {"&Translate Database...", "Database &vertalen..."},
    {"&Character Map...", "&Tekentabel..."},
    {"&Region", "&Regio"},
    {"&Add...", "&Toevoegen..."},
    {"&Remove...", "&Verwijderen..."},
    {"I&mport...", "I&mporteren..."},
    {"&Immediate Editor", "&Direct bewerken"},
    {"&View", "Beel&d"},
    {"Show &Status Columns", "&Statuskolommen tonen"},
    {"&Window", "&Venster"},
    {"&Cascade", "&Trapsgewijs"},
    {"Tile &Horizontally", "&Horizontaal naast elkaar"},
    {"Tile &Vertically", "&Verticaal naast elkaar"},
    {"&Arrange", "&Schikken"},
    {"&Minimize All", "Alles &minimaliseren"},
    {"Yes", "Ja"},
    {"No", "Nee"},
    {"Can't open %s.", "Kan %s niet openen."},
    {"The file %s has been changed.\\nDo you want to save the changes?",
     "Het bestand %s is gewijzigd.\\nWilt u de wijzigingen opslaan?"},
    {"Monday", "maandag"},
    {"Tuesday", "dinsdag"},
    {"Wednesday", "woensdag"},
    {"Thursday", "donderdag"},
    {"Friday", "vrijdag"},
    {"Saturday", "zaterdag"},
    {"Sunday", "zondag"},
    {"Mon", "ma"},
    {"Tue", "di"},
    {"Wed", "wo"},
    {"Thu", "do"},
    {"Fri", "vr"},
    {"Sat", "za"},
    {"Sun", "zo"},
    {"January", "januari"},
    {"February", "februari"},
    {"March", "maart"},
    {"April", "april"},
    {"May", "mei"},
    {"June", "juni"},
    {"July", "juli"},
    {"August", "augustus"},
    {"September", "september"},
    {"October", "oktober"},
    {"November", "november"},
    {"December", "december"},
    {"Jan", "jan"},
    {"Feb", "feb"},
    {"Mar", "mrt"},
    {"Apr", "apr"},
    {"Jun", "jun"},
    {"Jul", "jul"},
    {"Aug", "aug"},
    {"Sep", "sep"},
    {"Oct", "okt"},
    {"Nov", "nov"},
    {"Dec", "dec"},
    {"Summertime", "Zomertijd"},
    {"Wintertime", "Wintertijd"},
    {"Today", "Vandaag"},
    {"Yesterday", "Gisteren"},
    {"Tomorrow", "Morgen"},
    // The date editors' refusals, as the payroll forms say them.
    {"\"%1\" is not a valid date. Type for example %2.", "\"%1\" is geen geldige datum. Typ bijvoorbeeld %2."},
    {"\"%1\" is not a valid date and time. Type for example %2.",
     "\"%1\" is geen geldige datum en tijd. Typ bijvoorbeeld %2."},
    {"\"%1\" is not between %2 and %3.", "\"%1\" ligt niet tussen %2 en %3."},
    // The message forms' own texts (the kinds' captions, the buttons, the box),
    // as the payroll's message forms say them.
    {"Question", "Vraag"},
    {"Information", "Informatie"},
    {"Debug", "Debug"},
    {"Warning", "Waarschuwing"},
    {"Error", "Fout"},
    {"Fatal error", "Fatale fout"},
    {"&Yes", "&Ja"},
    {"&No", "&Nee"},
    {"OK", "OK"},
    {"Cancel", "Annuleren"},
    {"A&bort", "&Afbreken"},
    {"&Retry", "&Opnieuw"},
    {"&Ignore", "&Negeren"},
    {"&All", "A&lle"},
    {"Y&es to all", "Ja, a&lle"},
    {"N&o to all", "Nee, all&e"},
    {"&Never show this message again", "Dit bericht &niet meer tonen"},
    // The context menu of Qt's line edits (the date editors' too).
    {"&Undo", "&Ongedaan maken"},
    {"&Redo", "Opnieuw &uitvoeren"},
    {"Cu&t", "K&nippen"},
    {"&Copy", "&Kopi\xC3\xABren"},
    {"&Paste", "&Plakken"},
    {"Delete", "Verwijderen"},
    {"Select All", "Alles selecteren"},
};

// Builds the translation model. en_US is added before nl_NL, and the read-back test expects en_US
// as the base region. Each row of kSentences becomes one sentences item.
TkelTranslationDB* ExampleTranslations()
{
    auto* db = rtl::New<TkelTranslationDB>("", nullptr);
    db->SupportedRegions()->AddRegion("en", "US");
    db->SupportedRegions()->AddRegion("nl", "NL");
    for (const auto& [english, dutch] : kSentences) {
        auto* item = rtl::New<TkelSentencesItem>();
        // Items hold their sentences in the order the regions were added. Index 0 is the English
        // text with an empty status, and index 1 is the Dutch text with status Final. The
        // read-back test therefore reads Sentence(1) for the Dutch text.
        item->Add(rtl::New<TkelSentenceItem>(english, ""));
        item->Add(rtl::New<TkelSentenceItem>(dutch, "Final"));
        db->Sentences()->Add(item);
    }
    return db;
}

struct RegionSettings {
    const char* language;
    const char* country;
    const char* zone;
    const char* decimal;
    const char* grouping;
    const char* dateSeparator;
    const char* currency;
    const char* shortDate;
    const char* longDate;
    const char* shortTime;
    const char* longTime;
};

// Rows are not in alphabetical order, yet the read-back test expects the regions' ToString in
// alphabetical order, with de_DE first. Every zone named here must also be created by an AddZone
// call in ExampleRegions, because regions look their zones up by name.
const RegionSettings kRegions[] = {
    {"en", "US", "US/Eastern", ".", ",", "/", "$", "MM/dd/yyyy", "dddd, MMMM d, yyyy", "H:mm AP", "H:mm:ss AP"},
    {"en", "GB", "Europe/London", ".", ",", "/", "\xC2\xA3", "dd/MM/yyyy", "d MMMM yyyy", "hh:mm", "hh:mm:ss"},
    {"nl", "NL", "Europe/Amsterdam", ",", ".", "-", "\xE2\x82\xAC", "dd-MM-yyyy", "dddd d MMMM yyyy", "hh:mm",
     "hh:mm:ss"},
    {"nl", "BE", "Europe/Brussels", ",", ".", "/", "\xE2\x82\xAC", "dd/MM/yyyy", "dddd d MMMM yyyy", "hh:mm",
     "hh:mm:ss"},
    {"fr", "FR", "Europe/Paris", ",", " ", "/", "\xE2\x82\xAC", "dd/MM/yyyy", "dddd d MMMM yyyy", "hh:mm", "hh:mm:ss"},
    {"de", "DE", "Europe/Berlin", ",", ".", ".", "\xE2\x82\xAC", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "hh:mm",
     "hh:mm:ss"},
};

// The instant (milliseconds since 0001-01-01, UTC) of hour on the n-th Sunday of
// a month; n = -1 is the last one.
int64_t SundayInstant(int32_t year, int32_t month, int n, int32_t hour)
{
    // Starts from the 1st of the month for n > 0, or from the last day for n = -1, and steps a day
    // at a time until WeekdayOfDay answers 7, the Sunday. For n > 0 it then adds whole weeks.
    // Example: in March 2025 the 1st is a Saturday, so n = 2 gives 2 + 7 = 9 March and n = -1
    // gives 30 March.
    int64_t first = TkelCustomDateTime::DayNumber(year, month, 1);
    int64_t last = first + TkelCustomDateTime::DaysInMonth(year, month) - 1;
    int64_t day = n > 0 ? first : last;
    while (TkelCustomDateTime::WeekdayOfDay(day) != 7)
        day += n > 0 ? 1 : -1;
    if (n > 0)
        day += 7 * (n - 1);
    // The hour is taken in UTC. With US/Eastern at -5 hours, 07:00 UTC is 02:00 local standard
    // time and 06:00 UTC is 02:00 local summer time.
    return day * kelMSecsPerDay + hour * kelMSecsPerHour;
}

// Chooses which pair of Sundays AddZone uses; None leaves the zone without daylight-saving
// periods.
enum class DSTRule { None, Europe, UnitedStates };

// gmtDiff is in milliseconds, and the callers pass multiples of kelMSecsPerHour. The zone is added
// to the database before its periods are filled in.
void AddZone(TkelRegionDB* db, const char* name, int64_t gmtDiff, DSTRule rule)
{
    auto* zone = rtl::New<TkelTimeZone>(name, gmtDiff);
    db->TimeZones()->Add(zone);
    if (rule == DSTRule::None)
        return;
    // Summer time from the switch in spring up to the millisecond before the
    // switch in autumn.
    for (int32_t year = 2024; year <= 2030; ++year) {
        int64_t start = rule == DSTRule::Europe ? SundayInstant(year, 3, -1, 1) : SundayInstant(year, 3, 2, 7);
        int64_t end = rule == DSTRule::Europe ? SundayInstant(year, 10, -1, 1) : SundayInstant(year, 11, 1, 6);
        // Example, Europe 2025: the period runs from 30 March 01:00 UTC to 26 October 00:59:59.999
        // UTC and shifts the clock by one hour.
        zone->GetDSTChanges()->Add(rtl::New<TkelDSTPeriod>(rtl::New<TkelDSTDateTime>(start),
                                                           rtl::New<TkelDSTDateTime>(end - 1), kelMSecsPerHour));
    }
}

// Builds the region model. All zones are created before any region, because each region fetches
// its zones through db->TimeZones()->GetByName.
TkelRegionDB* ExampleRegions()
{
    auto* db = rtl::New<TkelRegionDB>("", nullptr);
    AddZone(db, "Europe/Amsterdam", kelMSecsPerHour, DSTRule::Europe);
    AddZone(db, "Europe/Berlin", kelMSecsPerHour, DSTRule::Europe);
    AddZone(db, "Europe/Brussels", kelMSecsPerHour, DSTRule::Europe);
    AddZone(db, "Europe/London", 0, DSTRule::Europe);
    AddZone(db, "Europe/Paris", kelMSecsPerHour, DSTRule::Europe);
    AddZone(db, "US/Eastern", -5 * kelMSecsPerHour, DSTRule::UnitedStates);
    AddZone(db, "UTC", 0, DSTRule::None);
    for (const RegionSettings& settings : kRegions) {
        auto* region = rtl::New<TkelRegion>(settings.language, settings.country);
        region->DecimalSymbol = settings.decimal;
        region->DigitGroupingSymbol = settings.grouping;
        region->DateSeparator = settings.dateSeparator;
        // The time separator is ':' for every region, so RegionSettings has no column for it.
        region->TimeSeparator = ":";
        region->CurrencySymbol = settings.currency;
        region->ShortDateFormat = settings.shortDate;
        region->LongDateFormat = settings.longDate;
        region->ShortTimeFormat = settings.shortTime;
        region->LongTimeFormat = settings.longTime;
        // Each region offers its own zone plus UTC. SelectTimeZone then makes its own zone
        // current, which the read-back test reads through TimeZone().
        for (const char* offered : {settings.zone, "UTC"})
            region->TimeZones()->Add(db->TimeZones()->GetByName(offered));
        region->SelectTimeZone(settings.zone);
        db->Regions()->Add(region);
    }
    return db;
}

std::filesystem::path ExamplesDir()
{
    return SourceDir() / "examples";
}

// Saves the model where the examples are (KEL_WRITE_EXAMPLES) or beside them,
// and answers the bytes written.
std::string Written(TkelI18nDB* db, const std::string& name, const TempDir& dir)
{
    // Only the variable's presence matters. When it is set, the files in the tree are overwritten,
    // and the comparison in the test then reads back the very bytes just written.
    const bool writeExamples = std::getenv("KEL_WRITE_EXAMPLES") != nullptr;
    std::string file = writeExamples ? (ExamplesDir() / name).string() : dir.File(name);
    db->Save(file);
    return ReadFileBytes(file);
}

TEST(ExamplesTest, TheExampleFilesAreWhatTheWriterMakes)
{
    // The TempDir outlives both saves and removes the written copies at the end. Each database is
    // freed right after its own comparison.
    TempDir dir;
    TkelTranslationDB* translations = ExampleTranslations();
    std::string written = Written(translations, "translations.tdb", dir);
    EXPECT_EQ(written, ReadFileBytes((ExamplesDir() / "translations.tdb").string()));
    rtl::Free(translations);
    TkelRegionDB* regions = ExampleRegions();
    written = Written(regions, "regions.rdb", dir);
    EXPECT_EQ(written, ReadFileBytes((ExamplesDir() / "regions.rdb").string()));
    rtl::Free(regions);
}

// Reads the files in the tree, not the copies the other test writes. One log is shared by both
// databases, so its messages follow the order of loading.
TEST(ExamplesTest, TheExampleFilesReadBack)
{
    TCapturingLog* log = rtl::New<TCapturingLog>();
    auto* translations =
        rtl::New<TkelTranslationDB>((ExamplesDir() / "translations.tdb").string(), static_cast<TkelLog*>(log));
    auto* regions = rtl::New<TkelRegionDB>((ExamplesDir() / "regions.rdb").string(), static_cast<TkelLog*>(log));
    EXPECT_TRUE(log->Errors().empty());
    EXPECT_TRUE(log->Warnings().empty());
    // 999949 is the translation database's load report and 999939 the region database's, as the
    // messages test shows. Their order follows the order the databases were constructed.
    EXPECT_EQ(log->Codes(mtkInformation), (std::vector<int32_t>{999949, 999939}));

    // The count equals the rows of kSentences, so every row came back as its own item.
    EXPECT_EQ(translations->Sentences()->GetSize(), static_cast<int32_t>(std::size(kSentences)));
    EXPECT_EQ(translations->SupportedRegions()->GetBaseRegion()->GetName(), "en_US");
    TkelSentencesItem* open = translations->GetSentences("&Open...");
    ASSERT_NE(open, nullptr);
    // Index 1 is the Dutch sentence, because nl_NL was the second region added.
    EXPECT_EQ(open->Sentence(1)->Text, "&Openen...");
    EXPECT_EQ(open->Sentence(1)->Status, "Final");
    EXPECT_EQ(translations->GetSentences("Can't open %s.")->Sentence(1)->Text, "Kan %s niet openen.");

    // Regions are listed alphabetically by name, whatever the order of kRegions.
    EXPECT_EQ(regions->Regions()->ToString(), "de_DE, en_GB, en_US, fr_FR, nl_BE, nl_NL");
    TkelRegion* dutch = regions->GetRegion("nl", "NL");
    ASSERT_NE(dutch, nullptr);
    EXPECT_EQ(dutch->CurrencySymbol, "\xE2\x82\xAC");
    ASSERT_NE(dutch->TimeZone(), nullptr);
    EXPECT_EQ(dutch->TimeZone()->GetName(), "Europe/Amsterdam");
    // 2025-07-01 12:00 UTC is summer time in Amsterdam; 2025-01-01 is not.
    int64_t july = TkelCustomDateTime::DayNumber(2025, 7, 1) * kelMSecsPerDay + 12 * kelMSecsPerHour;
    int64_t january = TkelCustomDateTime::DayNumber(2025, 1, 1) * kelMSecsPerDay;
    EXPECT_EQ(dutch->TimeZone()->GetDSTChanges()->GetDSTDiff(july), kelMSecsPerHour);
    EXPECT_EQ(dutch->TimeZone()->GetDSTChanges()->GetDSTDiff(january), 0);
    // GetGMTDiff is the standard offset, the -5 hours given to AddZone, whatever daylight-saving
    // periods the zone has.
    EXPECT_EQ(regions->GetRegion("en", "US")->TimeZone()->GetGMTDiff(), -5 * kelMSecsPerHour);

    // The log goes last, after both databases that were given it.
    rtl::Free(regions);
    rtl::Free(translations);
    rtl::Free(log);
}

}  // namespace
