// The code lists of allowance definitions: taxability kinds (whose name names
// the kind in the allowance summary) and distributions (how an allowance is
// spread: per period, per day, per day on a project, per unit).
#pragma once

#include "un_CategoryItem.h"

#include <cstdint>

namespace rtl {
template <class E>
struct EnumTraits;
}

// A code-list item without additions.
class TAllowanceTaxabilityKind : public TCategoryItem {
    RTL_DECLARE_CLASS(TAllowanceTaxabilityKind)
public:
    TAllowanceTaxabilityKind() = default;
};

enum TAllowanceDistributionType : uint8_t { adtPeriodical = 0, adtDaily = 1, adtDailyWithProject = 2, adtUnit = 3 };
template <>
struct rtl::EnumTraits<TAllowanceDistributionType> {
    static const rtl::EnumInfo& Info();
};

// Published in addition: DistributionType.
class TAllowanceDistribution : public TCategoryItem {
    RTL_DECLARE_CLASS(TAllowanceDistribution)
public:
    TAllowanceDistribution() = default;

    TAllowanceDistributionType GetDistributionType() const { return FDistributionType; }
    void SetDistributionType(TAllowanceDistributionType Value) { FDistributionType = Value; }

private:
    TAllowanceDistributionType FDistributionType = adtPeriodical;
};
