// An employee's corrections of earlier periods: corrected allowances and
// corrected hours.
#pragma once

#include "Handles.h"
#include "Object.h"

class TkelOrderedSet;
class TWagePeriod;

// CorrectionAllowances (of TCorrectionAllowance) and CorrectionHours (of
// TCorrectionHourItem): ordered sets made with the holder, each held by one
// item reference and released with it.
class TEmployeeCorrections : public rtl::TObject {
    RTL_DECLARE_CLASS(TEmployeeCorrections)
public:
    TEmployeeCorrections();
    ~TEmployeeCorrections() override;
    TEmployeeCorrections(const TEmployeeCorrections&) = delete;
    TEmployeeCorrections& operator=(const TEmployeeCorrections&) = delete;

    TkelOrderedSet* CorrectionAllowances() const { return FCorrectionAllowances.Get(); }
    TkelOrderedSet* CorrectionHours() const { return FCorrectionHours.Get(); }

    // A new ordered set (the caller's) of the corrections that correct their
    // own period and, when Period is given, whose period (allowances) or
    // correcting period (hours) equals Period.
    TkelOrderedSet* CorrectionAllowancesFor(TWagePeriod* Period) const;
    TkelOrderedSet* CorrectionHoursFor(TWagePeriod* Period) const;

private:
    rtl::ItemRef<TkelOrderedSet> FCorrectionAllowances;
    rtl::ItemRef<TkelOrderedSet> FCorrectionHours;
};
