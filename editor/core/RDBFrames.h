// What the region-database window's frames show, without the widgets: the
// help texts of the pattern fields and the examples of a region's settings.
#pragma once

#include <cstdint>
#include <string>

class TkelDTFormat;
class TkelRegion;

// The hints of the date and of the time pattern fields: the translated
// heading, ":" and two line breaks, then a line per pattern letter group
// ("dd - day with leading zero"), groups parted by an empty line. Lines
// break with carriage returns.
std::string DateFormatHelp();
std::string TimeFormatHelp();

// The examples of a region's settings at one instant.
struct TRegionExamples {
    std::string ShortDateTime;      // local, short date and short time pattern
    std::string LongDateTime;       // local, long date and long time pattern
    std::string DigitsAndCurrency;  // "€ 123.456,78" for €, "." and ","
    std::string InternalTime;       // universal time of day, short time pattern
    std::string LocalTime;          // time of day in the region's default zone
};
// Now is the instant in UTC milliseconds (TkelCustomDateTime's count); local
// time is taken in the region's default zone (universal time without one).
// Format holds the region's patterns. No region gives empty examples; a
// pattern the formatter refuses gives the formatter's message.
TRegionExamples RegionExamples(TkelRegion* Region, TkelDTFormat* Format, int64_t Now);
