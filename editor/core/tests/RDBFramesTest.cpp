/*
 * Tests two helpers for region settings. One is the help texts for date and time format letters,
 * which use carriage returns as line breaks and a blank line between groups. The other is
 * RegionExamples, which formats one instant with the region's time zone, digit grouping, decimal
 * symbol and currency.
 */
#include "RDBFrames.h"

#include "EditorTestSupport.h"
#include "Handles.h"
#include "kelCustomDateTime.h"
#include "kelDTFormat.h"
#include "kelRegion.h"

namespace {

TEST(RDBFramesTest, HelpTextsListThePatternLetters)
{
    const std::string date = DateFormatHelp();
    EXPECT_EQ(date.substr(0, 48), "Date format specifiers:\r\rd - day without leading");
    EXPECT_NE(date.find("dddd - full name of the day\r\rD - yesterday, today or tomorrow; otherwise short name of the day\r"),
              std::string::npos);
    EXPECT_NE(date.find("yyyy - four digit year\r\rDST - daylight saving time season name\r"), std::string::npos);
    EXPECT_EQ(date.back(), '\r');
    const std::string time = TimeFormatHelp();
    EXPECT_NE(time.find("Time format specifiers:\r\rh - hour without leading zero\rhh - "), std::string::npos);
    EXPECT_NE(time.find("AP - AM or PM\r\rm - minute"), std::string::npos);
    EXPECT_NE(time.find("SS - millisecond with leading zero\r\rbbb - swatch internet time beats\r"),
              std::string::npos);
    EXPECT_EQ(time.find('\n'), std::string::npos);
}

TEST(RDBFramesTest, ExamplesShowTheRegionsSettingsInItsZone)
{
    // 1 July 2024 at 10:00 internal time, in milliseconds counted by day number.
    const int64_t now = TkelCustomDateTime::DayNumber(2024, 7, 1) * kelMSecsPerDay + 10 * kelMSecsPerHour;
    rtl::Owned<TkelDTFormat> format(new TkelDTFormat());
    format->SetShortDateFormat("dd-MM-yyyy");
    format->SetLongDateFormat("d MMMM yyyy");
    format->SetShortTimeFormat("hh:mm");
    format->SetLongTimeFormat("hh:mm:ss");
    // An offset of 3600000 ms is one hour, so the 10:00 internal time shows as 11:00 local.
    auto* zone = new TkelTimeZone("Europe/Amsterdam", 3600000);
    auto* region = rtl::New<TkelRegion>("nl", "NL");
    // The region is held by this reference until the release below, before the call with no
    // region.
    TObjectItemAddRef(region);
    region->TimeZones()->Add(zone);
    region->SetTimeZone(zone);
    region->CurrencySymbol = "€";
    region->DigitGroupingSymbol = ".";
    region->DecimalSymbol = ",";
    TRegionExamples examples = RegionExamples(region, format.Get(), now);
    EXPECT_EQ(examples.LocalTime, "11:00");
    EXPECT_EQ(examples.InternalTime, "10:00");
    EXPECT_EQ(examples.ShortDateTime, "01-07-2024 11:00");
    EXPECT_EQ(examples.LongDateTime, "1 July 2024 11:00:00");
    // 123456.78 is shown with the grouping dot, the decimal comma and the euro sign before a
    // blank.
    EXPECT_EQ(examples.DigitsAndCurrency, "€ 123.456,78");
    // Without a default zone local time is universal time; a region without
    // settings reads 12345678 after a blank.
    region->SetTimeZone(nullptr);
    region->CurrencySymbol = region->DigitGroupingSymbol = region->DecimalSymbol = "";
    examples = RegionExamples(region, format.Get(), now);
    EXPECT_EQ(examples.LocalTime, examples.InternalTime);
    EXPECT_EQ(examples.DigitsAndCurrency, " 12345678");
    TObjectItemRelease(region);
    // With no region, the local time, short date-time and digits all come out empty.
    examples = RegionExamples(nullptr, format.Get(), now);
    EXPECT_EQ(examples.LocalTime + examples.ShortDateTime + examples.DigitsAndCurrency, "");
}

}  // namespace
