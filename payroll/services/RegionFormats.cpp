/*
 * Builds the runtime's format settings for a locale's region and swaps them into the process-wide
 * rtl::FormatSettings. Dutch makes the base settings with a chosen date separator. French changes
 * only the thousand separator and the names. RegionFormatSettings picks one by language and
 * country, then strips the currency symbol. ApplyRegionFormats saves the formats in force only
 * when none are saved; RestoreFormatSettings puts them back and forgets them.
 */
#include "RegionFormats.h"

#include "KvConfig.h"

#include <array>
#include <optional>

namespace {

// Month tables run from January and day tables from Sunday, so their order must stay as it is.
const std::array<std::string, 12> DutchShortMonths{"jan", "feb", "mrt", "apr", "mei", "jun",
                                                   "jul", "aug", "sep", "okt", "nov", "dec"};
const std::array<std::string, 12> DutchLongMonths{"januari", "februari", "maart",     "april",   "mei",      "juni",
                                                  "juli",    "augustus", "september", "oktober", "november", "december"};
const std::array<std::string, 7> DutchShortDays{"zo", "ma", "di", "wo", "do", "vr", "za"};
const std::array<std::string, 7> DutchLongDays{"zondag",    "maandag", "dinsdag", "woensdag",
                                               "donderdag", "vrijdag", "zaterdag"};

rtl::TFormatSettings Dutch(char DateSeparator)
{
    rtl::TFormatSettings s;
    s.DecimalSeparator = ',';
    s.ThousandSeparator = '.';
    // With '-' the short date of 31 December 2013 reads 31-12-2013, with '/' it reads 31/12/2013.
    s.DateSeparator = DateSeparator;
    s.TimeSeparator = ':';
    s.ShortDateFormat = "dd/mm/yyyy";  // "/" is the date separator
    s.LongDateFormat = "dddd d mmmm yyyy";
    s.ShortTimeFormat = "hh:nn";
    s.LongTimeFormat = "hh:nn:ss";
    s.TimeAMString.clear();
    s.TimePMString.clear();
    s.ShortMonthNames = DutchShortMonths;
    s.LongMonthNames = DutchLongMonths;
    s.ShortDayNames = DutchShortDays;
    s.LongDayNames = DutchLongDays;
    return s;
}

rtl::TFormatSettings French()
{
    // Keeps the Flemish dates and decimal comma; a blank thousand separator gives 1 234,50.
    rtl::TFormatSettings s = Dutch('/');
    s.ThousandSeparator = ' ';
    s.ShortMonthNames = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                         "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    s.LongMonthNames = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                        "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    s.ShortDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    s.LongDayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    return s;
}

std::optional<rtl::TFormatSettings>& Saved()
{
    static std::optional<rtl::TFormatSettings> saved;
    return saved;
}

}  // namespace

// The region's date and number formats with the library's amounts: no
// currency symbol, the sign before the number, and no blank where a symbol
// would stand.
rtl::TFormatSettings WithoutCurrencySymbol(rtl::TFormatSettings s)
{
    s.CurrencyString.clear();
    s.CurrencyFormat = 0;  // "1"
    s.NegCurrFormat = 1;   // "-1"
    return s;
}

rtl::TFormatSettings RegionFormatSettings(const TLocale& Locale)
{
    // The comparisons are case-sensitive, so "NL_be" falls to the Dutch default.
    const std::string region = Locale.Language + "_" + Locale.Country;
    if (region == "en_US")
        return WithoutCurrencySymbol(rtl::TFormatSettings());
    if (region == "fr_FR")
        return WithoutCurrencySymbol(French());
    if (region == "nl_BE")
        return WithoutCurrencySymbol(Dutch('/'));
    return WithoutCurrencySymbol(Dutch('-'));
}

void ApplyRegionFormats(const TLocale& Locale)
{
    // Only a call with nothing saved saves: after applying nl_NL and then fr_FR, a restore returns
    // to the formats in force before nl_NL.
    if (!Saved())
        Saved() = rtl::FormatSettings;
    rtl::FormatSettings = RegionFormatSettings(Locale);
}

void RestoreFormatSettings()
{
    if (!Saved())
        return;
    rtl::FormatSettings = *Saved();
    // Forgotten so that a later ApplyRegionFormats saves the formats in force then.
    Saved().reset();
}
