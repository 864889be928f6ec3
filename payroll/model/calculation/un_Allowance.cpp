/*
 * Registers the allowance definition class with its published properties and persists it
 * relationally: the code-list item's own data first, then its taxability kind and distribution as
 * one-to-one relations under fixed names. The two daily checks look only at the distribution's
 * type, so an allowance without a distribution is never daily.
 */
#include "un_Allowance.h"

#include "ClassBuilder.h"
#include "un_PersonnelRelations.h"

const rtl::EnumInfo& rtl::EnumTraits<TAllowanceType>::Info()
{
    // The names follow the enum's values in order, atCompensation at 0 and atReimbursement at 1,
    // so a new value needs its name appended at the same position.
    static const rtl::EnumInfo info{"TAllowanceType", {"atCompensation", "atReimbursement"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TAllowance, TCategoryItem,
    .Property("AllowanceType", &TAllowance::GetAllowanceType, &TAllowance::SetAllowanceType)
    .Property("TaxabilityKind", &TAllowance::GetTaxabilityKind, &TAllowance::SetTaxabilityKind)
    .Property("Distribution", &TAllowance::GetDistribution, &TAllowance::SetDistribution)
    .Property("IsBuildVacationAllowance", &TAllowance::GetIsBuildVacationAllowance,
              &TAllowance::SetIsBuildVacationAllowance)
    .Property("IsBuildEndYearsPayment", &TAllowance::GetIsBuildEndYearsPayment,
              &TAllowance::SetIsBuildEndYearsPayment)
    .Property("FiscalTypification", &TAllowance::GetFiscalTypification, &TAllowance::SetFiscalTypification)
    .Property("IsDailyMaximized", &TAllowance::GetIsDailyMaximized, &TAllowance::SetIsDailyMaximized))

namespace {

// Define, write and read all use these names, so a relation written under one name is found again
// on read.
constexpr const char* TaxabilityKindName = "TaxabilityKind";
constexpr const char* DistributionName = "Distribution";

}  // namespace

TAllowance::TAllowance() = default;
TAllowance::~TAllowance() = default;

bool TAllowance::IsDailyDistributed() const
{
    // Without a distribution the allowance is treated as not daily by both checks.
    if (!FDistribution)
        return false;
    const TAllowanceDistributionType type = FDistribution->GetDistributionType();
    return type == adtDaily || type == adtDailyWithProject;
}

bool TAllowance::IsDailyWithProject() const
{
    return FDistribution && FDistribution->GetDistributionType() == adtDailyWithProject;
}

void TAllowance::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // Each of the three relational methods runs the base class step first, so the item's own data
    // precedes the two relations in the same order on write and read.
    TCategoryItem::RelationalDefineObject(Writer);
    Writer->DefineOneToOneRelation(TaxabilityKindName, &TAllowanceTaxabilityKind::StaticClass());
    Writer->DefineOneToOneRelation(DistributionName, &TAllowanceDistribution::StaticClass());
}

void TAllowance::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TCategoryItem::RelationalWriteObject(Writer);
    PersonnelRelations::WriteOne(Writer, TaxabilityKindName, FTaxabilityKind.Get());
    PersonnelRelations::WriteOne(Writer, DistributionName, FDistribution.Get());
}

void TAllowance::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TCategoryItem::RelationalReadObject(Reader);
    PersonnelRelations::ReadOne(Reader, TaxabilityKindName, FTaxabilityKind);
    PersonnelRelations::ReadOne(Reader, DistributionName, FDistribution);
}
