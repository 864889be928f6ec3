// The date and number formats of the library's region. The library sets the
// runtime's process-wide formats (rtl::FormatSettings) from its primary locale
// when it starts and when a login re-reads the configuration, so that what a
// report function writes as a date reads back and grids show the clerk's dates
// and amounts. Statements, files and XML use fixed formats of their own and
// never depend on these.
#pragma once

#include "SysUtils.h"

struct TLocale;

// The formats of Locale: Dutch (nl_NL: 31-12-2013, 1.234,50), Flemish (nl_BE:
// 31/12/2013), French (fr_FR: 31/12/2013, 1 234,50) or English (en_US: the
// runtime's defaults, 12/31/2013). Any other locale has the Dutch formats, the
// library's own. In every region amounts show no currency symbol (a currency
// amount reads "1.234,50", "-1.234,50"), as the library's services set it.
rtl::TFormatSettings RegionFormatSettings(const TLocale& Locale);

// Sets the process-wide formats to those of Locale; the first call remembers
// the formats that were in force, and RestoreFormatSettings puts them back.
void ApplyRegionFormats(const TLocale& Locale);
void RestoreFormatSettings();
