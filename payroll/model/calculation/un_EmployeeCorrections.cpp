/*
 * Holds an employee's correction allowances and correction hours in two ordered sets built by the
 * constructor. Both per-period queries use one template filter, which returns a new set of the
 * shared items. The two queries differ only in which period they read from each item: GetPeriod
 * for allowances and GetCorrectingPeriod for hours.
 */
#include "un_EmployeeCorrections.h"

#include "ClassBuilder.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_CorrectionAllowance.h"
#include "un_HourItem.h"
#include "un_WagePeriod.h"

RTL_IMPLEMENT_CLASS(TEmployeeCorrections, rtl::TObject)

namespace {

// A new ordered set of the members of Source (of class T) that correct their
// own period and whose period, as PeriodOf answers it, equals Period when
// Period is given.
template <class T, class PeriodFn>
TkelOrderedSet* OwnPeriodCorrections(TkelOrderedSet* Source, TWagePeriod* Period, PeriodFn&& PeriodOf)
{
    // The result stays owned here until the final Release, so an exception during iteration frees
    // it.
    rtl::Owned<TkelOrderedSet> result(new TkelOrderedSet());
    rtl::Owned<TkelIterator> it(Source->Iterator());
    while (it->HasNext()) {
        // Every member of Source is cast to T; the sets are meant to hold only that class.
        T* correction = rtl::As<T>(it->Next());
        if (!correction->IsOwnPeriodCorrection())
            continue;
        TWagePeriod* own = PeriodOf(correction);
        // Without a Period, every own-period correction is kept. With a Period, an item whose
        // period is null is skipped, and the rest must satisfy IsEqual.
        if (!Period || (own && own->IsEqual(Period)))
            result->Add(correction);
    }
    // Ownership of the new set passes to the caller, while the items in it stay shared with the
    // source set.
    return result.Release();
}

}  // namespace

TEmployeeCorrections::TEmployeeCorrections()
    : FCorrectionAllowances(new TkelOrderedSet()), FCorrectionHours(new TkelOrderedSet())
{
}

TEmployeeCorrections::~TEmployeeCorrections() = default;

TkelOrderedSet* TEmployeeCorrections::CorrectionAllowancesFor(TWagePeriod* Period) const
{
    return OwnPeriodCorrections<TCorrectionAllowance>(
        FCorrectionAllowances.Get(), Period, [](TCorrectionAllowance* Correction) { return Correction->GetPeriod(); });
}

TkelOrderedSet* TEmployeeCorrections::CorrectionHoursFor(TWagePeriod* Period) const
{
    return OwnPeriodCorrections<TCorrectionHourItem>(
        FCorrectionHours.Get(), Period,
        [](TCorrectionHourItem* Correction) { return Correction->GetCorrectingPeriod(); });
}
