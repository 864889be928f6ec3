// The rules of the time-zone page of a region-database window, without the
// widgets: a zone's summer-time periods are stored in universal time and
// shown in the zone's local time; every change of a period is checked against
// the zone's other periods first; amounts of time are typed as a number of a
// unit (milliseconds, seconds, minutes, hours).
#pragma once

#include <cstdint>
#include <string>

class TkelDSTPeriod;
class TkelDSTPeriodSet;
class TkelTimeZone;

// The units of the amount fields, in list order, with their factors.
struct TTimeUnit {
    const char* Caption;
    int64_t Factor;  // milliseconds
};
constexpr TTimeUnit TimeUnits[] = {
    {"Milliseconds", 1}, {"Seconds", 1000}, {"Minutes", 60000}, {"Hours", 3600000}};
constexpr int32_t HoursUnit = 3;

// The local start and end of a period of Zone: lower bound + GMT difference,
// upper bound + GMT difference + the period's summer-time difference.
int64_t LocalStart(const TkelTimeZone* Zone, const TkelDSTPeriod* Period);
int64_t LocalEnd(const TkelTimeZone* Zone, const TkelDSTPeriod* Period);
// The bounds that give those local times back.
int64_t LowerBoundOf(const TkelTimeZone* Zone, int64_t LocalStart);
int64_t UpperBoundOf(const TkelTimeZone* Zone, const TkelDSTPeriod* Period, int64_t LocalEnd);

// Why New may not take Old's place among Periods: 100203 when its lower bound
// does not lie before its upper bound, 100204 when it overlaps a period other
// than Old; 0 when it may. Old is nil for a new period.
int32_t DSTPeriodFault(TkelDSTPeriodSet* Periods, TkelDSTPeriod* Old, TkelDSTPeriod* New);

// A new period (item count 0, the caller's): with Last, Last's bounds each one
// calendar year later and its difference; without, one hour of summer time
// from local midnight of Today (a local date, at 00:00) to the next.
TkelDSTPeriod* NewDSTPeriod(const TkelTimeZone* Zone, const TkelDSTPeriod* Last, int64_t Today);

// An amount field's text in milliseconds: empty is 0; otherwise digits with
// an optional decimal comma (also read when the settings' decimal separator
// is another), times Factor, negated when Negative, rounded to whole
// milliseconds with halves to even. Raises EConvertError for text that is no
// such number or an amount beyond a 64-bit count of milliseconds.
int64_t ReadTimeAmount(const std::string& Text, int64_t Factor, bool Negative);
// Milliseconds in Factor's unit, 14 significant digits, general format, with
// the decimal comma the field takes.
std::string TimeAmountText(int64_t Milliseconds, int64_t Factor);

// A date-and-time pattern of the region formatter in the pattern syntax of
// the toolkit's date editors (Qt's display format); "" when the pattern holds
// what those cannot show (week numbers, beats, relative days, zone texts).
std::string EditorDisplayFormat(const std::string& Pattern);

// Whether a new zone of that name could be saved and read back.
bool IsStorableZoneName(const std::string& Name);
