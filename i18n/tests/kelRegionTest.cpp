/*
 * Checks TkelRegion: how a region names and orders itself, how it picks a time zone from its own
 * list and hands it on to date-time values, and how Initialize fills date-time, period and number
 * formatters, with or without an IkelTranslator. TRecordingTranslator wraps each text in angle
 * brackets and records every request in order. Tests can therefore check which texts a region asks
 * for, in what order, and that the answers reach the formatter. The last two tests check the
 * language and country tables: their sizes, lookups in both directions and their order by code.
 */
#include "kelRegion.h"

#include "kelCustomDateTime.h"
#include "kelDTFormat.h"
#include "kelDateTime.h"
#include "kelLanguages.h"
#include "kelNumberFormat.h"
#include "kelPeriodFormat.h"
#include "kelSets.h"
#include "kelTranslator.h"

#include <gtest/gtest.h>

namespace {

// Answers "<" + text + ">" and remembers what it was asked.
class TRecordingTranslator : public IkelTranslator {
public:
    // Neither method keeps a count or frees anything, so the translator lives exactly as long as
    // the test's stack variable that holds it.
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    std::string Translate(const std::string& Text) override
    {
        // Recorded before answering, so the order of asked is the order in which the region made
        // its requests.
        asked.push_back(Text);
        return "<" + Text + ">";
    }
    // The component overload does nothing, since no test here hands components to this translator.
    void Translate(TkelComponent) override {}

    // Every requested text, duplicates included; tests compare it whole or read it by index.
    std::vector<std::string> asked;
};

TEST(RegionTest, NameAndOrder)
{
    auto* dutch = rtl::New<TkelRegion>("nl", "NL");
    auto* american = rtl::New<TkelRegionItem>("en", "US");
    EXPECT_EQ(dutch->GetName(), "nl_NL");
    EXPECT_EQ(dutch->Language(), "nl");
    EXPECT_EQ(dutch->Country(), "NL");
    // A TkelRegionItem and a TkelRegion compare with each other in both directions: en_US is
    // smaller than nl_NL, and nl_NL is greater than en_US.
    EXPECT_EQ(american->CompareTo(dutch), cmpSmaller);
    EXPECT_EQ(dutch->CompareTo(american), cmpGreater);
    // A fresh region has no decimal symbol, an empty zone list and no selected zone.
    EXPECT_TRUE(dutch->DecimalSymbol.empty());
    EXPECT_TRUE(dutch->TimeZones()->IsEmpty());
    EXPECT_EQ(dutch->TimeZone(), nullptr);
    rtl::Free(dutch);
    rtl::Free(american);
}

TEST(RegionTest, SelectingAZone)
{
    auto* region = rtl::New<TkelRegion>("nl", "NL");
    auto* amsterdam = rtl::New<TkelTimeZone>("Europe/Amsterdam", 3600000);
    region->TimeZones()->Add(amsterdam);
    region->SelectTimeZone("Europe/Amsterdam");
    EXPECT_EQ(region->TimeZone(), amsterdam);
    // A zone name that is not in the region's list leaves the earlier selection in place rather
    // than clearing it.
    region->SelectTimeZone("Europe/Paris");
    EXPECT_EQ(region->TimeZone(), amsterdam);

    auto* value = rtl::New<TkelDateTime>(rtl::BareTag{});
    // Initialize copies the selected zone onto the value; after SetTimeZone(nullptr) it copies
    // null, which also clears a zone the value already had.
    region->Initialize(value);
    EXPECT_EQ(value->GetTimeZone(), amsterdam);
    region->SetTimeZone(nullptr);
    region->Initialize(value);
    EXPECT_EQ(value->GetTimeZone(), nullptr);
    rtl::Free(value);
    rtl::Free(region);
}

TEST(RegionTest, DateTimeFormatWithoutTranslatorTakesThePatterns)
{
    auto* region = rtl::New<TkelRegion>("nl", "NL");
    region->ShortDateFormat = "dd-MM-yyyy";
    region->ShortTimeFormat = "hh:mm";
    region->LongTimeFormat = "hh:mm:ss";
    auto* format = rtl::New<TkelDTFormat>();
    // With a null translator the patterns are copied as they stand, and the names stay the
    // formatter's own English ones.
    region->Initialize(format, nullptr);
    EXPECT_EQ(format->GetShortDateFormat(), "dd-MM-yyyy");
    EXPECT_EQ(format->GetLongDateFormat(), "");  // an empty pattern is handed over too
    EXPECT_EQ(format->GetShortTimeFormat(), "hh:mm");
    EXPECT_EQ(format->GetLongTimeFormat(), "hh:mm:ss");
    EXPECT_EQ(format->GetDayName(1), "Monday");
    rtl::Free(format);
    rtl::Free(region);
}

TEST(RegionTest, DateTimeFormatNamesAreTranslatedInOrder)
{
    auto* region = rtl::New<TkelRegion>("nl", "NL");
    auto* format = rtl::New<TkelDTFormat>();
    TRecordingTranslator translator;
    region->Initialize(format, &translator);

    // 7 short and 7 long day names, 12 short and 12 long month names, then 5 further words: 43
    // requests in all. "May" is asked for twice, once as a short month name and once as a long
    // one.
    std::vector<std::string> expected = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun",
                                         "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
                                         "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                                         "Dec", "January", "February", "March", "April", "May", "June", "July",
                                         "August", "September", "October", "November", "December", "Summertime",
                                         "Wintertime", "Today", "Yesterday", "Tomorrow"};
    EXPECT_EQ(translator.asked, expected);
    // Days run 1 to 7 starting on Monday, so 7 is Sunday; months run 1 to 12.
    EXPECT_EQ(format->GetShortDayName(7), "<Sun>");
    EXPECT_EQ(format->GetDayName(1), "<Monday>");
    EXPECT_EQ(format->GetShortMonthName(12), "<Dec>");
    EXPECT_EQ(format->GetMonthName(5), "<May>");
    EXPECT_EQ(format->GetSummertime(), "<Summertime>");
    EXPECT_EQ(format->GetWintertime(), "<Wintertime>");
    EXPECT_EQ(format->GetToday(), "<Today>");
    EXPECT_EQ(format->GetYesterday(), "<Yesterday>");
    EXPECT_EQ(format->GetTomorrow(), "<Tomorrow>");
    rtl::Free(format);
    rtl::Free(region);
}

TEST(RegionTest, PeriodFormat)
{
    auto* region = rtl::New<TkelRegion>("nl", "NL");
    region->PeriodText1 = "one";
    region->PeriodText2 = "two";
    region->PeriodText3 = "three";
    auto* format = rtl::New<TkelPeriodFormat>();
    region->Initialize(format, nullptr);
    EXPECT_EQ(format->GetPrefix(), "one");
    EXPECT_EQ(format->GetSuffix(), "two");
    EXPECT_EQ(format->GetOpenText(), "three");
    EXPECT_EQ(format->GetDecimalChar(), '.');  // no decimal symbol: the formatter keeps its own

    // Only the first character of the symbol is used, so ",x" gives ','.
    region->DecimalSymbol = ",x";
    TRecordingTranslator translator;
    // Read before Initialize replaces them, so they show what the translator is asked for.
    const std::string day = format->GetUnitName(puDay);
    const std::string days = format->GetPluralUnitName(puDay);
    region->Initialize(format, &translator);
    EXPECT_EQ(format->GetDecimalChar(), ',');
    // 11 singular unit names followed by 11 plural ones, each run indexed by unit, so puDay's
    // plural is request 11 + puDay.
    ASSERT_EQ(translator.asked.size(), 22u);
    EXPECT_EQ(translator.asked[puDay], day);
    EXPECT_EQ(translator.asked[11 + puDay], days);
    EXPECT_EQ(format->GetUnitName(puDay), "<" + day + ">");
    EXPECT_EQ(format->GetPluralUnitName(puDay), "<" + days + ">");
    rtl::Free(format);
    rtl::Free(region);
}

TEST(RegionTest, NumberFormatTakesTheLanguage)
{
    auto* format = rtl::New<TkelNumberFormat>("en");
    // Pairs of region language and the language the formatter then reports: nl and fr are taken,
    // while de is answered with en, not with the fr set just before.
    const std::pair<const char*, const char*> cases[] = {{"nl", "nl"}, {"fr", "fr"}, {"de", "en"}, {"en", "en"}};
    for (const auto& [language, answered] : cases) {
        auto* region = rtl::New<TkelRegion>(language, "XX");
        region->Initialize(format);
        EXPECT_EQ(format->GetLanguage(), answered) << language;
        rtl::Free(region);
    }
    rtl::Free(format);
}

TEST(RegionTest, LanguageTable)
{
    auto* languages = rtl::New<TLanguageSet>();
    // 139 languages; names and codes are matched case-sensitively, so "NL" and "dutch" find
    // nothing.
    EXPECT_EQ(languages->GetSize(), 139);
    EXPECT_EQ(languages->GetLanguageName("nl"), "Dutch");
    EXPECT_EQ(languages->GetLanguageName("om"), "(Afan) Oromo");
    EXPECT_EQ(languages->GetLanguageName("NL"), "");
    EXPECT_EQ(languages->GetLanguageName("xx"), "");
    EXPECT_EQ(languages->GetLanguageCode("Dutch"), "nl");
    EXPECT_EQ(languages->GetLanguageCode("dutch"), "");
    EXPECT_EQ(languages->GetLanguageCode("Latvian, Lettish"), "lv");
    // ToString lists the codes in order, separated by ", ".
    EXPECT_EQ(languages->ToString().substr(0, 10), "aa, ab, af");
    rtl::Free(languages);
}

TEST(RegionTest, CountryTable)
{
    auto* countries = rtl::New<TCountrySet>();
    // 240 countries; AN and CS are held, XK is not.
    EXPECT_EQ(countries->GetSize(), 240);
    EXPECT_EQ(countries->GetCountryCode("Netherlands"), "NL");
    EXPECT_EQ(countries->GetCountryName("NL"), "Netherlands");
    EXPECT_EQ(countries->GetCountryName("XK"), "");
    EXPECT_EQ(countries->GetCountryName("AX"), "\xC3\x85land Islands");
    EXPECT_EQ(countries->GetCountryName("AN"), "Netherlands Antilles");
    EXPECT_EQ(countries->GetCountryName("CI"), "Cote D'Ivoire");
    EXPECT_EQ(countries->GetCountryCode("Serbia and Montenegro"), "CS");
    // Ordered by code: CR before CS, whatever the order of the source list.
    EXPECT_LT(countries->ToString().find("CR"), countries->ToString().find("CS"));
    rtl::Free(countries);
}

}  // namespace
