// Regions: a language and a country, named language + "_" + country (nl_NL,
// en_US); the unit in which translation and region databases work. TkelRegion
// carries a region's number, date and time conventions and its time zones, and
// hands them to the date/time, period and number formatters.
#pragma once

#include "Handles.h"
#include "kelItem.h"

#include <string>

class IkelTranslator;
class TkelDateTime;
class TkelDTFormat;
class TkelNameOrderedSet;
class TkelNumberFormat;
class TkelPeriodFormat;
class TkelTimeZone;

// Ordered by name, byte by byte.
class TkelRegionItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelRegionItem)
public:
    TkelRegionItem(const std::string& Language, const std::string& Country);

    std::string GetName() override { return FLanguage + "_" + FCountry; }
    const std::string& Language() const { return FLanguage; }
    const std::string& Country() const { return FCountry; }

private:
    std::string FLanguage;  // two letters by convention, lower case in practice
    std::string FCountry;   // two letters, upper case in practice
};

// The settings are held in the databases' escaped form (\\ \n \r \t); the date
// and time formats are patterns of TkelDTFormat.
class TkelRegion : public TkelRegionItem {
    RTL_DECLARE_CLASS(TkelRegion)
public:
    TkelRegion(const std::string& Language, const std::string& Country);
    ~TkelRegion() override;

    std::string DecimalSymbol;
    std::string DigitGroupingSymbol;
    std::string DateSeparator;
    std::string TimeSeparator;
    std::string CurrencySymbol;
    std::string ShortDateFormat;
    std::string LongDateFormat;
    std::string ShortTimeFormat;
    std::string LongTimeFormat;
    // Handed to the period formatter; nothing else reads or writes them.
    std::string PeriodText1;
    std::string PeriodText2;
    std::string PeriodText3;

    // The zones the region offers (TkelTimeZone; owned set, shared zones).
    TkelNameOrderedSet* TimeZones() const { return FTimeZones; }
    // The selected zone, nil when none. The region holds an item reference on
    // it, as its offered zones do: a zone removed from the region database
    // stays alive while a region still selects it.
    TkelTimeZone* TimeZone() const { return FTimeZone.Get(); }
    void SetTimeZone(TkelTimeZone* Zone);
    // Selects the offered zone of that name; an unknown name changes nothing.
    void SelectTimeZone(const std::string& Name);

    // Gives the value the selected zone (nil when none).
    void Initialize(TkelDateTime* DateTime);
    // Copies the four patterns; with a translator also translates the day and
    // month names and the words for summertime, wintertime, today, yesterday and
    // tomorrow that the formatter holds.
    void Initialize(TkelDTFormat* Format, IkelTranslator* Translator);
    // Hands over the three period texts and the decimal character (the first of
    // DecimalSymbol; an empty symbol leaves the formatter's); with a translator
    // also translates the unit names.
    void Initialize(TkelPeriodFormat* Format, IkelTranslator* Translator);
    // Sets the formatter's language to the region's.
    void Initialize(TkelNumberFormat* Format);

    // Lets go of the selected zone once the item check has passed.
    void BeforeDestruction() override;

private:
    TkelNameOrderedSet* FTimeZones;
    rtl::ItemRef<TkelTimeZone> FTimeZone;
};
