/*
 * Three-way comparisons answering TkelCompare values: numbers in their natural order, text in
 * descending order, and date-time periods by how they overlap. Periods that share more than one
 * moment count as equal.
 */
#include "un_Compare.h"

#include "kelDateTime.h"

TkelCompare TCompare::Integers(int32_t A, int32_t B)
{
    if (A < B)
        return cmpSmaller;
    return A == B ? cmpEqual : cmpGreater;
}

TkelCompare TCompare::Floats(double A, double B)
{
    if (A < B)
        return cmpSmaller;
    return A == B ? cmpEqual : cmpGreater;
}

TkelCompare TCompare::Cardinals(uint32_t A, uint32_t B)
{
    // A double holds every uint32_t exactly, so the unsigned order is kept: 4000000000 against 1
    // answers cmpGreater.
    return Floats(static_cast<double>(A), static_cast<double>(B));
}

TkelCompare TCompare::Strings(const std::string& A, const std::string& B)
{
    int result = A.compare(B);
    // A positive compare result means A sorts after B, and that is answered as cmpSmaller: "b"
    // against "a" gives cmpSmaller.
    if (result > 0)
        return cmpSmaller;
    return result == 0 ? cmpEqual : cmpGreater;
}

namespace {

// Both moments set and the same instant.
bool SameMoment(TkelCustomDateTime* A, TkelCustomDateTime* B)
{
    return A && B && A->CompareTo(B) == cmpEqual;
}

// Codes of TkelCustomPeriod::Overlap.
constexpr int32_t StartsBeforeEndsInside = 3;
constexpr int32_t WhollyBefore = 4;
constexpr int32_t StartsInsideEndsAfter = 5;
constexpr int32_t WhollyAfter = 6;

}  // namespace

TkelCompare TCompare::DateTimePeriods(TkelDateTimePeriod* A, TkelDateTimePeriod* B)
{
    switch (A->Overlap(B)) {
    case WhollyBefore:
        return cmpSmaller;
    case WhollyAfter:
        return cmpGreater;
    case StartsBeforeEndsInside:
        // If A's upper bound is the very moment B's lower bound starts, the periods touch in one
        // moment only, so A still orders first. A missing bound gives cmpEqual.
        return SameMoment(A->GetUpperBound(), B->GetLowerBound()) ? cmpSmaller : cmpEqual;
    case StartsInsideEndsAfter:
        return SameMoment(A->GetLowerBound(), B->GetUpperBound()) ? cmpGreater : cmpEqual;
    default:
        return cmpEqual;
    }
}
