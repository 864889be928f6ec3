// The period formatter of a region: a period's length in one unit as text,
// with the unit's singular or plural name, e.g. "2.5 Days".
#pragma once

#include "kelCustomDateTime.h"

#include <array>
#include <cstdint>
#include <string>

enum TkelPeriodUnit : uint8_t {
    puMillisecond,
    puSecond,
    puMinute,
    puHour,
    puDay,
    puWeek,
    puMonth,
    puYear,
    puDecade,
    puCentury,
    puMillennium,
};

constexpr int32_t kelPeriodUnitCount = 11;

class TkelPeriodFormat : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelPeriodFormat)
public:
    // English unit names, empty texts, decimal character ".".
    TkelPeriodFormat();

    // Units 0..10 (TkelPeriodUnit); "" and no effect outside that range.
    std::string GetUnitName(int32_t unit) const;
    void SetUnitName(int32_t unit, const std::string& name);
    std::string GetPluralUnitName(int32_t unit) const;
    void SetPluralUnitName(int32_t unit, const std::string& name);

    // The three text settings, in the order a region hands them over: the
    // prefix written before a length, the suffix written after the unit name,
    // and the text written instead of the length of a period with an open bound.
    const std::string& GetPrefix() const { return FPrefix; }
    void SetPrefix(const std::string& text) { FPrefix = text; }
    const std::string& GetSuffix() const { return FSuffix; }
    void SetSuffix(const std::string& text) { FSuffix = text; }
    const std::string& GetOpenText() const { return FOpenText; }
    void SetOpenText(const std::string& text) { FOpenText = text; }
    char GetDecimalChar() const { return FDecimalChar; }
    void SetDecimalChar(char c) { FDecimalChar = c; }

    // Prefix, the length with at most two decimals, a blank, the unit name
    // (singular for a length of 1 or -1), suffix. EDTException for a unit
    // outside 0..10.
    std::string Format(double length, int32_t unit) const;
    // The period measured in unit (the open text for an open period).
    std::string Format(const TkelCustomPeriod* period, int32_t unit) const;

private:
    std::array<std::string, kelPeriodUnitCount> FUnitNames;
    std::array<std::string, kelPeriodUnitCount> FPluralUnitNames;
    std::string FPrefix;
    std::string FSuffix;
    std::string FOpenText;
    char FDecimalChar = '.';
};
