// Operations that the dated update steps share: the standard wage calculation
// refreshed from its files, the employer's codes, and the administration's
// period table rebuilt for the annual conversion.
#pragma once

#include <cstdint>
#include <string>

class TkelDate;
class TkelDatePeriod;
class TkelDatePeriodSet;

// What the annual conversion writes to: the connection's name and the
// opening-balance period. The creator frees it; it frees its period.
class TAnnualConversionPeriod {
public:
    TAnnualConversionPeriod(std::string DatabaseName, TkelDatePeriod* OpeningPeriod);
    ~TAnnualConversionPeriod();
    TAnnualConversionPeriod(const TAnnualConversionPeriod&) = delete;
    TAnnualConversionPeriod& operator=(const TAnnualConversionPeriod&) = delete;

    std::string DatabaseName;
    TkelDatePeriod* OpeningPeriod;
};

// The description of the standard wage calculation.
extern std::string StandardCalculationName;

// The month names of the period table, January to December.
extern const char* const MonthNames[12];

// Sets StandardCalculationName and refreshes the standard calculation's
// calculation and journal blobs from the files "nl_wage_calculation2013.bin"
// and "nl_wage_journaldata2013.bin" of the folder "scripts" in the data folder.
void RefreshStandardWageCalculation();

// The employer's country code, read by a base data module made for the call:
// "%s is not a valid country code" for a code other than UK, NL, BE, FR, BR.
std::string GetEmployerCountryCodeOnce();

// WG_CAO_KODE of the first row of TBL_WERKGEVER_AANSLUIT (empty without a row).
std::string GetCaoCode();

// Period split into the periods of a new administration year, after Date, by
// Kind: 0 months (after the first month of Period), 1 and 2 weeks (after Date
// minus 21 days; the rest merged into the last week, or kept), 3 and 4 four
// weeks after Date (kind 3 merges the rest when at least 12 parts of 28 days
// fit in the rest of a 365-day year, kind 4 keeps it). A new set, or nil for
// another kind or when the split date lies outside Period. Conversion is not
// consulted.
TkelDatePeriodSet* SplitPeriods(TAnnualConversionPeriod* Conversion, TkelDatePeriod* Period, int32_t Kind,
                                TkelDate* Date);

// Adds to TBL_ADMIN_PERIODE_INDELING of Conversion's connection the opening
// row (0, "Beginbalans") and one row per period of SplitPeriods(FromDate ..
// ToDate, Kind, SplitDate), numbered from 1 and described by the month name
// (kind 0) or "Periode N dd-MM-yyyy tot dd-MM-yyyy". Raises before writing
// anything when the period cannot be split.
void RebuildPeriodTable(TAnnualConversionPeriod* Conversion, TkelDate* FromDate, TkelDate* ToDate,
                        TkelDate* SplitDate, int32_t Kind);
