// Three-way comparisons shared by the wage engine's ordered items.
#pragma once

#include "kelItem.h"

#include <cstdint>
#include <string>

class TkelDateTimePeriod;

class TCompare {
public:
    // Signed comparison: cmpSmaller when A < B.
    static TkelCompare Integers(int32_t A, int32_t B);
    // Exact comparison of reals: cmpEqual only when A == B; an unordered pair
    // (a NaN) answers cmpGreater.
    static TkelCompare Floats(double A, double B);
    // Both values taken as reals and compared as Floats.
    static TkelCompare Cardinals(uint32_t A, uint32_t B);
    // Byte-wise comparison answered in descending sense: cmpSmaller when A sorts
    // after B, cmpGreater when A sorts before B. Every ordering built on it runs
    // in descending text order.
    static TkelCompare Strings(const std::string& A, const std::string& B);
    // cmpSmaller when A lies wholly before B or ends exactly where B starts;
    // cmpGreater when A lies wholly after B or starts exactly where B ends;
    // cmpEqual whenever the two share more than one boundary moment.
    static TkelCompare DateTimePeriods(TkelDateTimePeriod* A, TkelDateTimePeriod* B);
};
