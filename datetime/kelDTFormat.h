// The formatter and parser of date and time patterns.
//
// Pattern language (case matters; a character that begins no keyword is copied):
//   h hh      hour 0..23 (hh: two digits)
//   H HH      hour on the 12-hour clock: hours above 12 less 12, 0 stays 0
//   ap AP     am/pm, AM/PM
//   m mm      minute            s ss   second
//   S SS      millisecond (SS: three digits)
//   bbb       Swatch beats of a date-time (0 for other values)
//   d dd      day of the month  ddd dddd  short/long day name
//   w ww      ISO week          M MM   month  MMM MMMM  short/long month name
//   yy        the year without its first two digits (parsed: below 51 is 20yy)
//   yyyy      year
//   D DD DDD  Today/Tomorrow/Yesterday, else the short day name, the long day
//             name, or nothing
//   DST       the summertime or wintertime text of a date-time
//   GMT       "(GMT +hh:mm)" or "(GMT -hh:mm)" of a date-time's zone
//   tz        the zone name of a date-time
// Date keywords apply to dates and date-times, time keywords to times and
// date-times; elsewhere the keyword itself is output. Day and month names and
// the five texts can be replaced (a region translates them).
#pragma once

#include "kelDateTime.h"

#include <array>
#include <cstdint>
#include <string>

class TkelDTFormatScanner;

enum TkelDateFormatLength : uint8_t { dflShort = 0, dflLong = 1 };
enum TkelTimeFormatLength : uint8_t { tflShort = 0, tflLong = 1 };

class TkelDTFormat : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelDTFormat)
public:
    // English names; "MM/dd/yy", "MMMM d, yyyy", "H:mm:ss", "hh:mm:ss".
    TkelDTFormat();
    ~TkelDTFormat() override;

    // Names by index (days 1 = Monday .. 7, months 1..12); "" and no effect
    // outside those ranges.
    std::string GetDayName(int32_t index) const;
    std::string GetShortDayName(int32_t index) const;
    std::string GetMonthName(int32_t index) const;
    std::string GetShortMonthName(int32_t index) const;
    void SetDayName(int32_t index, const std::string& name);
    void SetShortDayName(int32_t index, const std::string& name);
    void SetMonthName(int32_t index, const std::string& name);
    void SetShortMonthName(int32_t index, const std::string& name);

    virtual std::string MonthName(int32_t index, bool longName);
    virtual std::string DayName(int32_t index, bool longName);
    // The 1-based index of the name equal to name (exact, from the last index
    // down); -1 when none is.
    virtual int32_t MonthIndex(const std::string& name, bool longName);
    virtual int32_t DayIndex(const std::string& name, bool longName);
    virtual std::string GetDateFormat(bool longFormat);
    virtual std::string GetTimeFormat(bool longFormat);
    // Never fails.
    virtual std::string Format(const std::string& pattern, TkelCustomDateTime* value);
    // Reads text by pattern into value; EIncorrectFormat (or EIncorrectDay) when
    // the text does not fit. Fields set before a failure stay set; characters
    // after the pattern's last token are not examined.
    virtual void Parse(const std::string& text, const std::string& pattern, TkelCustomDateTime* value);
    // Raises EIncorrectFormat with message.
    virtual void FormatError(const std::string& message);

    // Pattern empty: the short date pattern (FormatDateTime: short date, a
    // blank, short time).
    std::string FormatDate(TkelDate* date, const std::string& pattern);
    std::string FormatDateTime(TkelDateTime* dateTime, const std::string& pattern);
    std::string ToString(TkelTime* time, TkelTimeFormatLength length);
    std::string ToString(TkelDateTime* dateTime, TkelDateFormatLength dateLength, TkelTimeFormatLength timeLength);

    // The pattern in the runtime layer's FormatDateTime syntax; "" when it has
    // no equivalent there.
    std::string ConvertFormatToDelphi(const std::string& pattern);

    const std::string& GetShortDateFormat() const { return FShortDateFormat; }
    void SetShortDateFormat(const std::string& value) { FShortDateFormat = value; }
    const std::string& GetLongDateFormat() const { return FLongDateFormat; }
    void SetLongDateFormat(const std::string& value) { FLongDateFormat = value; }
    const std::string& GetShortTimeFormat() const { return FShortTimeFormat; }
    void SetShortTimeFormat(const std::string& value) { FShortTimeFormat = value; }
    const std::string& GetLongTimeFormat() const { return FLongTimeFormat; }
    void SetLongTimeFormat(const std::string& value) { FLongTimeFormat = value; }
    const std::string& GetSummertime() const { return FSummertime; }
    void SetSummertime(const std::string& value) { FSummertime = value; }
    const std::string& GetWintertime() const { return FWintertime; }
    void SetWintertime(const std::string& value) { FWintertime = value; }
    const std::string& GetToday() const { return FToday; }
    void SetToday(const std::string& value) { FToday = value; }
    const std::string& GetYesterday() const { return FYesterday; }
    void SetYesterday(const std::string& value) { FYesterday = value; }
    const std::string& GetTomorrow() const { return FTomorrow; }
    void SetTomorrow(const std::string& value) { FTomorrow = value; }

private:
    class Reader;

    std::string FormatToken(uint8_t kind, const std::string& keyword, TkelCustomDateTime* value, bool pm);
    std::string RelativeDay(uint8_t kind, TkelCustomDateTime* value);
    // The setters Parse uses: each checks its range (FormatError) first.
    void SetYear(TkelCustomDateTime* value, int32_t year);
    void SetMonth(TkelCustomDateTime* value, int32_t month);
    void SetDay(TkelCustomDateTime* value, int32_t day);
    void SetWeek(TkelCustomDateTime* value, int32_t week);
    void SetWeekday(TkelCustomDateTime* value, int32_t weekday);
    void SetHour(TkelCustomDateTime* value, int32_t hour);
    void SetMinute(TkelCustomDateTime* value, int32_t minute);
    void SetSecond(TkelCustomDateTime* value, int32_t second);
    void SetMillisecond(TkelCustomDateTime* value, int32_t millisecond);
    void SetSwatchBeats(TkelCustomDateTime* value, int32_t beats);

    std::array<std::string, 7> FDayNames;
    std::array<std::string, 7> FShortDayNames;
    std::array<std::string, 12> FMonthNames;
    std::array<std::string, 12> FShortMonthNames;
    std::string FShortDateFormat;
    std::string FLongDateFormat;
    std::string FShortTimeFormat;
    std::string FLongTimeFormat;
    std::string FSummertime;
    std::string FWintertime;
    std::string FToday;
    std::string FYesterday;
    std::string FTomorrow;
    TkelDTFormatScanner* FScanner = nullptr;
};
