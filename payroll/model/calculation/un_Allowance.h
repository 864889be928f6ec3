// Allowance definitions: per allowance code, whether it adds to the pay
// (compensation) or takes from it (reimbursement), its taxability kind and
// distribution, and what it counts towards.
#pragma once

#include "Handles.h"
#include "un_AllowanceCategories.h"
#include "un_CategoryItem.h"

#include <cstdint>

enum TAllowanceType : uint8_t { atCompensation = 0, atReimbursement = 1 };
template <>
struct rtl::EnumTraits<TAllowanceType> {
    static const rtl::EnumInfo& Info();
};

// Published in addition, in order: AllowanceType, TaxabilityKind,
// Distribution, IsBuildVacationAllowance, IsBuildEndYearsPayment,
// FiscalTypification, IsDailyMaximized. TaxabilityKind and Distribution are
// held by one item reference each. Persisted as a code-list item plus the
// one-to-one relations "TaxabilityKind" and "Distribution" (by their ID).
class TAllowance : public TCategoryItem {
    RTL_DECLARE_CLASS(TAllowance)
public:
    TAllowance();
    ~TAllowance() override;

    TAllowanceType GetAllowanceType() const { return FAllowanceType; }
    void SetAllowanceType(TAllowanceType Value) { FAllowanceType = Value; }
    TAllowanceTaxabilityKind* GetTaxabilityKind() const { return FTaxabilityKind.Get(); }
    void SetTaxabilityKind(TAllowanceTaxabilityKind* Value) { FTaxabilityKind.Reset(Value); }
    TAllowanceDistribution* GetDistribution() const { return FDistribution.Get(); }
    void SetDistribution(TAllowanceDistribution* Value) { FDistribution.Reset(Value); }
    bool GetIsBuildVacationAllowance() const { return FIsBuildVacationAllowance; }
    void SetIsBuildVacationAllowance(bool Value) { FIsBuildVacationAllowance = Value; }
    bool GetIsBuildEndYearsPayment() const { return FIsBuildEndYearsPayment; }
    void SetIsBuildEndYearsPayment(bool Value) { FIsBuildEndYearsPayment = Value; }
    int32_t GetFiscalTypification() const { return FFiscalTypification; }
    void SetFiscalTypification(int32_t Value) { FFiscalTypification = Value; }
    bool GetIsDailyMaximized() const { return FIsDailyMaximized; }
    void SetIsDailyMaximized(bool Value) { FIsDailyMaximized = Value; }

    // A distribution of type adtDaily or adtDailyWithProject.
    bool IsDailyDistributed() const;
    // A distribution of type adtDailyWithProject.
    bool IsDailyWithProject() const;
    bool IsReimbursement() const { return FAllowanceType == atReimbursement; }

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    TAllowanceType FAllowanceType = atCompensation;
    rtl::ItemRef<TAllowanceTaxabilityKind> FTaxabilityKind;
    rtl::ItemRef<TAllowanceDistribution> FDistribution;
    bool FIsBuildVacationAllowance = false;
    bool FIsBuildEndYearsPayment = false;
    int32_t FFiscalTypification = 0;
    bool FIsDailyMaximized = false;
};
