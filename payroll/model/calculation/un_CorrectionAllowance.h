// The correction of an earlier period's allowance: Period is the period the
// allowance belongs to, CorrectionPeriod the period being corrected and
// ChargeIntoPeriod the period that bears the correction.
#pragma once

#include "un_EmployeeAllowance.h"

#include <string>

// The names of a correction allowance's own period relations.
class TCorrectionAllowanceRelationNames {
public:
    static std::string CorrectionPeriod() { return "CorrectionPeriod"; }
    static std::string ChargeIntoPeriod() { return "ChargeIntoPeriod"; }
};

// Published in addition: CorrectionPeriod, ChargeIntoPeriod (wage periods
// held by one item reference each). Persisted as an employee allowance plus
// the one-to-one relations "CorrectionPeriod" and "ChargeIntoPeriod".
class TCorrectionAllowance : public TEmployeeAllowance {
    RTL_DECLARE_CLASS(TCorrectionAllowance)
public:
    TCorrectionAllowance();
    ~TCorrectionAllowance() override;

    TWagePeriod* GetCorrectionPeriod() const { return FCorrectionPeriod.Get(); }
    void SetCorrectionPeriod(TWagePeriod* Value);
    TWagePeriod* GetChargeIntoPeriod() const { return FChargeIntoPeriod.Get(); }
    void SetChargeIntoPeriod(TWagePeriod* Value);

    // As an employee allowance up to and including Period, then a plain
    // employee allowance first, then CorrectionPeriod, then ChargeIntoPeriod
    // (a missing one first), then identity. Obj must be an employee allowance
    // of either kind (EInvalidCast "Invalid typecast. TCorrectionAllowance
    // expected.").
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // Period equals CorrectionPeriod (wage-period equality); false when either
    // is missing.
    bool IsOwnPeriodCorrection() const;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    rtl::ItemRef<TWagePeriod> FCorrectionPeriod;
    rtl::ItemRef<TWagePeriod> FChargeIntoPeriod;
};
