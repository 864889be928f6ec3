// General helper routines of the payroll library: texts, numbers, separators,
// dates and ISO weeks, and copying a dataset to the clipboard as text.
#pragma once

#include "DateUtils.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace db {
class TDataSet;
}

// Copies of Text without its blanks, full stops or commas.
std::string AlgRemoveSpaces(const std::string& Text);
std::string AlgRemoveDots(const std::string& Text);
std::string AlgRemoveCommas(const std::string& Text);

// The process-wide separators: Dutch (thousands ".", decimals ",") or English
// (thousands ",", decimals ".").
void AlgSetDutchSeparators();
void AlgSetEnglishSeparators();
// The separators of texts that a statement, a file or a program reads back
// (decimals ".", thousands ",", dates "/", times ":"), whatever the
// process-wide settings of the user's region are.
const rtl::TFormatSettings& AlgStatementFormatSettings();

// Saves the process-wide separators and puts them back when the scope ends, also
// when it ends by an exception.
class TSeparatorScope {
public:
    TSeparatorScope();
    ~TSeparatorScope();
    TSeparatorScope(const TSeparatorScope&) = delete;
    TSeparatorScope& operator=(const TSeparatorScope&) = delete;

private:
    char FDecimal;
    char FThousand;
};

// Int(|Value| * 10^Decimals + 0.50001) / 10^Decimals with the sign put back: the
// payroll's rounding (the expression language's RoundValue).
double AlgRound(double Value, int32_t Decimals);
// The decimals before the value would convert both ways and round the wrong
// number: such a call does not compile.
template <class TDecimals, class TValue>
    requires std::is_integral_v<TDecimals> && std::is_floating_point_v<TValue>
double AlgRound(TDecimals Decimals, TValue Value) = delete;

// Order: -1, 0 or 1 by byte comparison; true when A equals B.
bool AlgCompareStrings(const std::string& A, const std::string& B, int32_t& Order);

// The date in DateText (read with the current date format) as "m/d/yyyy",
// numbers without leading zeros. A text that is no date raises EConvertError.
std::string AlgDateToMDY(const std::string& DateText);

// True when Path names anything in the file system (file, folder, link).
bool AlgFileExists(const std::string& Path);

// A Yes/No question through the registered user messaging; true on Yes.
bool AlgConfirm(const std::string& Question);

// 1-based position of the last Ch in Text; -1 when absent or Text is empty.
int32_t AlgLastCharPos(char Ch, const std::string& Text);
// The first or last N characters (counted as AlgCharacterStarts counts them:
// UTF-8 text by its characters, any other text one byte a character); all of
// Text when shorter; empty for N <= 0.
std::string AlgLeftStr(const std::string& Text, int32_t N);
std::string AlgRightStr(const std::string& Text, int32_t N);

// ---- dates

// The ISO 8601 week of Date (week 1 holds the year's first Thursday).
int32_t AlgWeekOfYear(rtl::TDateTime Date);
// (year2 - year1) * 12 + month2 - month1.
int32_t AlgMonthsBetween(rtl::TDateTime Date1, rtl::TDateTime Date2);
// ISO weeks from Date1 to Date2; across years the week counts of the calendar
// years in between are added (the payroll code relies on this count).
int32_t AlgWeeksBetween(rtl::TDateTime Date1, rtl::TDateTime Date2);
// Whole days: Int(To) - Int(From); AlgDaysInclusive counts both ends.
int32_t AlgDaysBetween(rtl::TDateTime From, rtl::TDateTime To);
int32_t AlgDaysInclusive(rtl::TDateTime From, rtl::TDateTime To);

// ---- dataset export

// The dataset as tab-separated text: a line of display names, then one line per
// record from the first to the last, each value followed by a tab, lines ended
// by CR LF. With OnlyTagged only the fields whose Tag equals Tag take part.
// Float and currency values are fixed numbers with thousands separators and
// Decimals decimals, times "hh:nn:ss", date-times "dd-mm-yyyy hh:nn:ss", dates
// "dd-mm-yyyy", other values their text: every taken field fills its own column.
// The dataset is left at its end.
std::string AlgDataSetToText(db::TDataSet* DataSet, int32_t Decimals, int32_t Tag, bool OnlyTagged);
// Puts AlgDataSetToText on the clipboard.
void AlgCopyDataSetToClipboard(db::TDataSet* DataSet, int32_t Decimals, int32_t Tag, bool OnlyTagged);
