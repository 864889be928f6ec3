// SQL macros of report queries and the checked pieces that functions producing
// SQL build their text from.
//
// A query of a report definition may hold macros: "{Name(arg, ...)}" outside
// quoted literals, quoted identifiers and comments. Each time the query opens,
// every macro is replaced by the text that the function Name produces for SQL.
// Only functions registered as producing SQL (TReport::AddSqlFunction) may
// appear there, and they build their text from the pieces below: numbers
// parsed, dates as date literals, texts as quoted literals, column names
// checked as identifiers. A value from outside never becomes SQL of its own.
#pragma once

#include "DateUtils.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// A macro as written: the function's name and its argument texts (each an
// expression of the report language, or a bare name for a var argument).
struct TSqlMacroCall {
    std::string Name;
    std::vector<std::string> Args;
};

// The most macros one query may hold, and the longest macro text.
constexpr size_t kMaxSqlMacros = 64;
constexpr size_t kMaxSqlMacroLength = 4096;

// Whether Sql holds a macro outside literals, quoted identifiers and comments.
bool HasSqlMacros(std::string_view Sql);
// Sql with every macro replaced by what Expand answers for it. Raises
// EReportError for an unclosed or malformed macro, and for more or longer
// macros than the limits above.
std::string ExpandSqlMacros(std::string_view Sql, const std::function<std::string(const TSqlMacroCall&)>& Expand);

// 'Text' with every quote doubled.
std::string SqlQuoted(std::string_view Text);
// Name when it is a column name (an identifier of at most 31 characters,
// optionally qualified once: "t.COLUMN"); else EReportError.
std::string SqlIdentifier(std::string_view Name);
// The decimal text of an integer read from Text (blanks around allowed); else
// EReportError.
std::string SqlInteger(std::string_view Text);
// A date literal 'YYYY-MM-DD' of the date part of Date.
std::string SqlDate(rtl::TDateTime Date);
// Whether Text (blanks around allowed) is a decimal number: digits with an
// optional sign, decimal point and exponent ("1001", "-3", "1001.5", "1e3").
bool ReadsAsNumber(std::string_view Text);
// Whether Text (blanks around allowed) is digits with an optional sign.
bool IsWholeNumberText(std::string_view Text);
// A value compared with a column whose type the caller does not know (a
// number key or a text): an integer when Text reads as one, else a quoted
// literal. A number that is no integer of 64 bits ("1001.5", "1e3", 20
// digits) raises EReportError: compared with a key column the database would
// convert the literal to the column's type and select a neighbouring key. A
// value of a text column goes through SqlQuoted (SqlTextList) instead, as it
// stands: "1.5", "007" and "1e3" are codes like any other.
std::string SqlValue(std::string_view Text);
// The values as a comma list of SqlValue pieces; "null" when there are none
// (so that "in (...)" selects nothing rather than failing).
std::string SqlValueList(const std::vector<std::string>& Values);
// The values of a text column as a comma list of quoted literals, each as it
// stands; "null" when there are none.
std::string SqlTextList(const std::vector<std::string>& Values);

}  // namespace report
