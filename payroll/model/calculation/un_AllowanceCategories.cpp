/*
 * Registers the two allowance code lists; only the distribution adds a published property, its
 * type.
 */
#include "un_AllowanceCategories.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TAllowanceTaxabilityKind, TCategoryItem)

const rtl::EnumInfo& rtl::EnumTraits<TAllowanceDistributionType>::Info()
{
    // Names in declaration order, so each name's index is its enum value, for example adtUnit at
    // 3.
    static const rtl::EnumInfo info{"TAllowanceDistributionType",
                                    {"adtPeriodical", "adtDaily", "adtDailyWithProject", "adtUnit"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TAllowanceDistribution, TCategoryItem,
    .Property("DistributionType", &TAllowanceDistribution::GetDistributionType,
              &TAllowanceDistribution::SetDistributionType))
