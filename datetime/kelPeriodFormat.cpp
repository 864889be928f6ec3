/*
 * Turns a period's length in one of eleven units into text. The constructor fills a singular and a
 * plural name table from English defaults, and the setters can replace any entry by unit index.
 * Format(length, unit) rounds the length to at most two decimals using the formatter's decimal
 * character, and uses the singular name only when that text reads 1 or -1. Format(period, unit)
 * measures the period with the unit's getter and hands the number on, or returns the open text
 * when a bound is missing. Both overloads raise EDTException for a unit outside 0..10.
 */
#include "kelPeriodFormat.h"

#include "ClassBuilder.h"
#include "SysUtils.h"

RTL_IMPLEMENT_CLASS(TkelPeriodFormat, rtl::TObject)

namespace {

constexpr const char* kUnitNames[kelPeriodUnitCount] = {"Millisecond", "Second", "Minute", "Hour",    "Day",
                                                        "Week",        "Month",  "Year",   "Decade",  "Century",
                                                        "Millennium"};
constexpr const char* kPluralUnitNames[kelPeriodUnitCount] = {
    "Milliseconds", "Seconds", "Minutes", "Hours", "Days", "Weeks", "Months", "Years", "Decades", "Centuries",
    "Millennia"};

// The 0..10 guard shared by every accessor: outside it the name getters answer "" and the setters
// do nothing, while both Format overloads raise.
bool IsUnit(int32_t unit)
{
    return unit >= 0 && unit < kelPeriodUnitCount;
}

// Dispatches to the period's getter for the unit. The trailing 0 is reached only for a value
// outside the enum, which callers exclude with IsUnit first.
double Measure(const TkelCustomPeriod* period, TkelPeriodUnit unit)
{
    switch (unit) {
    case puMillisecond: return period->GetMilliseconds();
    case puSecond: return period->GetSeconds();
    case puMinute: return period->GetMinutes();
    case puHour: return period->GetHours();
    case puDay: return period->GetDays();
    case puWeek: return period->GetWeeks();
    case puMonth: return period->GetMonths();
    case puYear: return period->GetYears();
    case puDecade: return period->GetDecades();
    case puCentury: return period->GetCenturies();
    case puMillennium: return period->GetMillennia();
    }
    return 0;
}

[[noreturn]] void RaiseUnit()
{
    throw EDTException("The specified period unit is incorrect.");
}

}  // namespace

TkelPeriodFormat::TkelPeriodFormat()
{
    for (int32_t i = 0; i < kelPeriodUnitCount; ++i) {
        FUnitNames[i] = kUnitNames[i];
        FPluralUnitNames[i] = kPluralUnitNames[i];
    }
}

std::string TkelPeriodFormat::GetUnitName(int32_t unit) const
{
    return IsUnit(unit) ? FUnitNames[unit] : std::string();
}

void TkelPeriodFormat::SetUnitName(int32_t unit, const std::string& name)
{
    if (IsUnit(unit))
        FUnitNames[unit] = name;
}

std::string TkelPeriodFormat::GetPluralUnitName(int32_t unit) const
{
    return IsUnit(unit) ? FPluralUnitNames[unit] : std::string();
}

void TkelPeriodFormat::SetPluralUnitName(int32_t unit, const std::string& name)
{
    if (IsUnit(unit))
        FPluralUnitNames[unit] = name;
}

std::string TkelPeriodFormat::Format(double length, int32_t unit) const
{
    if (!IsUnit(unit))
        RaiseUnit();
    // Settings carrying the formatter's own decimal character, so the number is written with that
    // character.
    rtl::TFormatSettings settings;
    settings.DecimalSeparator = FDecimalChar;
    std::string number = rtl::FormatFloat("0.##", length, settings);
    // Decided on the rounded text, not on length itself: 1.004 prints "1" and takes the singular,
    // while 1.01 prints "1.01" and takes the plural.
    bool single = number == "1" || number == "-1";
    return FPrefix + number + " " + (single ? FUnitNames[unit] : FPluralUnitNames[unit]) + FSuffix;
}

std::string TkelPeriodFormat::Format(const TkelCustomPeriod* period, int32_t unit) const
{
    if (!IsUnit(unit))
        RaiseUnit();
    // Checked before measuring, so the unit getters are only asked about periods with both bounds.
    if (!period->GetLowerBound() || !period->GetUpperBound())
        return FOpenText;
    return Format(Measure(period, static_cast<TkelPeriodUnit>(unit)), unit);
}
