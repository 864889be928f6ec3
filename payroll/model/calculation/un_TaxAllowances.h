// The wage engine's holder of one employee's allowances.
#pragma once

#include "Handles.h"
#include "Object.h"

class TkelOrderedSet;

// Allowances: an ordered set of TEmployeeAllowance, made with the holder and
// released with it.
class TTaxAllowances : public rtl::TObject {
    RTL_DECLARE_CLASS(TTaxAllowances)
public:
    TTaxAllowances();
    ~TTaxAllowances() override;
    TTaxAllowances(const TTaxAllowances&) = delete;
    TTaxAllowances& operator=(const TTaxAllowances&) = delete;

    TkelOrderedSet* Allowances() const { return FAllowances.Get(); }
    // A new ordered set (the caller's) of the daily allowances.
    TkelOrderedSet* GetDailyAllowances() const;
    // Every allowance starts accruing from 0.
    void ResetAccrued();

private:
    rtl::ItemRef<TkelOrderedSet> FAllowances;
};
