// Arithmetic on date and time values: the count of milliseconds cannot go
// below 0001-01-01 00:00, the null date (a value before it would read as a
// day 0 of year 1).
#pragma once

#include <cstdint>

inline constexpr const char* BeforeFirstDayText = "The date lies before 0001-01-01.";

// Repr moved by Delta milliseconds; EDTException BeforeFirstDayText when a
// step back from a value at or after 0001-01-01 ends before it.
int64_t CheckedRepr(int64_t Repr, int64_t Delta);
