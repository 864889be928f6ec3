/*
 * Holds one employee's allowances in an ordered set that is created with the holder. From that set
 * it can return the daily allowances as a separate set, and it can restart every allowance's
 * accrual.
 */
#include "un_TaxAllowances.h"

#include "ClassBuilder.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_EmployeeAllowance.h"

RTL_IMPLEMENT_CLASS(TTaxAllowances, rtl::TObject)

namespace {

// Each employee allowance of the set, in set order.
template <class Fn>
void ForEachAllowance(TkelOrderedSet* Set, Fn&& Visit)
{
    // The iterator is owned here and freed when the loop ends, including when a visit throws.
    rtl::Owned<TkelIterator> it(Set->Iterator());
    while (it->HasNext())
        Visit(rtl::As<TEmployeeAllowance>(it->Next()));
}

}  // namespace

TTaxAllowances::TTaxAllowances() : FAllowances(new TkelOrderedSet()) {}

TTaxAllowances::~TTaxAllowances() = default;

TkelOrderedSet* TTaxAllowances::GetDailyAllowances() const
{
    // The new set holds the same allowance objects as the holder's set. Owned frees this set if an
    // Add throws, and Release passes it to the caller.
    rtl::Owned<TkelOrderedSet> daily(new TkelOrderedSet());
    ForEachAllowance(FAllowances.Get(), [&daily](TEmployeeAllowance* Allowance) {
        if (Allowance->IsDaily())
            daily->Add(Allowance);
    });
    return daily.Release();
}

void TTaxAllowances::ResetAccrued()
{
    ForEachAllowance(FAllowances.Get(), [](TEmployeeAllowance* Allowance) { Allowance->ResetAccrued(); });
}
