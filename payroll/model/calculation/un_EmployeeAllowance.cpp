/*
 * Keeps one employee's allowance of a period, orders such records, accrues daily distributed
 * values and totals a set of allowances into a summarizer. Accrual starts from ResetAccrued, which
 * every relational read also performs; AppliesToHourItem decides whether an hour item counts,
 * TryAccrue adds its day value, and GetValue then reads Accrued for a daily allowance or
 * DistributionValue otherwise. BuildAllowanceSummary reads each allowance's value and files it
 * under keys built from its definition's taxability kind, flags and fiscal typification.
 * Persistence writes the published properties, then the Allowance and Period relations.
 */
#include "un_EmployeeAllowance.h"

#include "ClassBuilder.h"
#include "kelIterator.h"
#include "un_Allowance.h"
#include "un_CalculationOrder.h"
#include "un_CorrectionAllowance.h"
#include "un_Compare.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_ItemSummarizer.h"
#include "un_PeriodAllowanceReaders.h"
#include "un_PersonnelRelations.h"
#include "un_WagePeriod.h"

#include <cmath>
#include <optional>

const rtl::EnumInfo& rtl::EnumTraits<TEmployeeAllowanceType>::Info()
{
    // Names follow declaration order, so each index is the enum value, eatCorrection at 2.
    static const rtl::EnumInfo info{"TEmployeeAllowanceType", {"eatCore", "eatPeriod", "eatCorrection"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TEmployeeAllowance, TkelOrderedItem,
    .Property("ID", &TEmployeeAllowance::GetID, &TEmployeeAllowance::SetID)
    .Property("Employee", &TEmployeeAllowance::GetEmployee, &TEmployeeAllowance::SetEmployee)
    .Property("Allowance", &TEmployeeAllowance::GetAllowance, &TEmployeeAllowance::SetAllowance)
    .Property("DistributionValue", &TEmployeeAllowance::GetDistributionValue,
              &TEmployeeAllowance::SetDistributionValue)
    .Property("DistributionValueProject", &TEmployeeAllowance::GetDistributionValueProject,
              &TEmployeeAllowance::SetDistributionValueProject)
    .Property("DistributionValueByDay", &TEmployeeAllowance::GetDistributionValueByDay,
              &TEmployeeAllowance::SetDistributionValueByDay)
    .Property("IsChargedToProject", &TEmployeeAllowance::GetIsChargedToProject,
              &TEmployeeAllowance::SetIsChargedToProject)
    .Property("Project", &TEmployeeAllowance::GetProject, &TEmployeeAllowance::SetProject)
    .Property("IsTransferredToAccount", &TEmployeeAllowance::GetIsTransferredToAccount,
              &TEmployeeAllowance::SetIsTransferredToAccount)
    .Property("Account", &TEmployeeAllowance::GetAccount, &TEmployeeAllowance::SetAccount)
    .Property("Period", &TEmployeeAllowance::GetPeriod, &TEmployeeAllowance::SetPeriod)
    .Property("Unity", &TEmployeeAllowance::GetUnity, &TEmployeeAllowance::SetUnity)
    .Property("Amount", &TEmployeeAllowance::GetAmount, &TEmployeeAllowance::SetAmount)
    .Property("EmployeeAllowanceType", &TEmployeeAllowance::GetEmployeeAllowanceType,
              &TEmployeeAllowance::SetEmployeeAllowanceType)
    .Property("OriginalID", &TEmployeeAllowance::GetOriginalID, &TEmployeeAllowance::SetOriginalID)
    .Property("NrSVDays", &TEmployeeAllowance::GetNrSVDays, &TEmployeeAllowance::SetNrSVDays))

namespace {

// The allowance definition of the loan amortisation, which the tax options
// total apart.
constexpr int32_t LoanAmortisationAllowance = 1;
// The fiscal typifications of the own contribution to a company car and of
// net travelling expenses.
constexpr int32_t OwnContributionCarTypification = 99;
// These constants are compared with the definition's ID and fiscal typification only in
// BuildAllowanceSummary.
constexpr int32_t NetTravellingExpensesTypification = 4;

// The hour kinds whose hours earn a daily allowance.
bool EarnsDailyAllowance(const THourKind* Kind)
{
    // An hour item without a kind earns no daily allowance.
    if (!Kind)
        return false;
    switch (Kind->GetID()) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 10:
    case 11:
        return true;
    default:
        return false;
    }
}

}  // namespace

TEmployeeAllowance::TEmployeeAllowance() = default;
TEmployeeAllowance::~TEmployeeAllowance() = default;

void TEmployeeAllowance::SetAllowance(TAllowance* Value)
{
    FAllowance.Reset(Value);
}

void TEmployeeAllowance::SetPeriod(TWagePeriod* Value)
{
    FPeriod.Reset(Value);
}

TkelCompare TEmployeeAllowance::CompareRecords(TEmployeeAllowance* Other)
{
    // The false argument puts a record without a period after one with a period, the reverse of
    // the missing-first Allowance step before it.
    TkelCompare result = TCompare::Integers(FEmployee, Other->FEmployee);
    if (result == cmpEqual)
        result = CalculationOrder::Related(FAllowance.Get(), Other->FAllowance.Get());
    if (result == cmpEqual)
        result = CalculationOrder::Related(FPeriod.Get(), Other->FPeriod.Get(), false);
    return result;
}

TkelCompare TEmployeeAllowance::CompareTo(rtl::TObject* Obj)
{
    // OwnClass throws for anything that is not an employee allowance, so CompareRecords always
    // gets a valid record.
    auto* other = CalculationOrder::OwnClass<TEmployeeAllowance>(Obj);
    TkelCompare result = CompareRecords(other);
    // An allowance sorts before a correction of the same record, so that a
    // set may hold both kinds in one consistent order.
    if (result == cmpEqual && rtl::Is<TCorrectionAllowance>(Obj))
        result = cmpSmaller;
    // Only when every field ties do the object addresses decide, so two different records never
    // tie.
    return result != cmpEqual ? result : CalculationOrder::Identity(static_cast<rtl::TObject*>(this), Obj);
}

bool TEmployeeAllowance::IsDaily() const
{
    return FAllowance && FAllowance->IsDailyDistributed();
}

double TEmployeeAllowance::GetValue() const
{
    // Example: a daily allowance with DistributionValue 10 that accrued three full days holds
    // Accrued 30, and as a reimbursement answers -30. A non-daily one answers DistributionValue
    // whatever Accrued holds.
    const double value = IsDaily() ? FAccrued : FDistributionValue;
    return FAllowance && FAllowance->IsReimbursement() ? -value : value;
}

bool TEmployeeAllowance::TryAccrue(double MaxDays, double DayFactor)
{
    // Nothing to accrue, and no days to count it in.
    if (FDistributionValue == 0)
        return true;
    // The zero check above keeps this from dividing by 0. Example: DistributionValue 10, Accrued
    // 200 and MaxDays 20 give 200 / 10 = 20, which reaches MaxDays, so the day is refused;
    // otherwise a DayFactor of 0.5 adds 5.
    if (FAllowance && FAllowance->GetIsDailyMaximized() && FAccrued / FDistributionValue >= MaxDays)
        return false;
    FAccrued += FDistributionValue * DayFactor;
    return true;
}

bool TEmployeeAllowance::AppliesToHourItem(THourItem* HourItem) const
{
    // A non-daily allowance applies to every hour item, even a null one; a daily one needs an hour
    // item whose kind earns.
    const bool applies = !IsDaily() || (HourItem && EarnsDailyAllowance(HourItem->GetKind()));
    // A daily-with-project allowance also needs the project link: charged to a project, and the
    // same project number as the hour item.
    if (FAllowance && FAllowance->IsDailyWithProject())
        return applies && FIsChargedToProject && HourItem && HourItem->GetProject() == FProject;
    return applies;
}

TItemSummarizer* TEmployeeAllowance::BuildAllowanceSummary(TkelIterator* Allowances)
{
    rtl::Owned<TItemSummarizer> summary(new TItemSummarizer());
    // The session is asked only at the first daily allowance met; later ones reuse the answer, and
    // a set without daily allowances never asks.
    std::optional<bool> byProject;  // asked of the session once, when a daily allowance needs it
    while (Allowances && Allowances->HasNext()) {
        auto* allowance = rtl::As<TEmployeeAllowance>(Allowances->Next());
        // Items that are not employee allowances are skipped instead of failing the summary.
        if (!allowance)
            continue;
        TAllowance* definition = allowance->GetAllowance();
        if (definition && definition->GetID() == LoanAmortisationAllowance)
            continue;
        double value = allowance->GetValue();
        // IsDaily implies a definition, so definition is non-null in this branch. With project
        // distribution on, the stored per-project or per-day value replaces GetValue and is not
        // negated for a reimbursement.
        if (allowance->IsDaily()) {
            if (!byProject)
                byProject = ProjectDistributionOn();
            if (*byProject)
                value = definition->IsDailyWithProject() ? allowance->GetDistributionValueProject()
                                                         : allowance->GetDistributionValueByDay();
        }
        const bool reimbursement = definition && definition->IsReimbursement();
        TAllowanceTaxabilityKind* kind = definition ? definition->GetTaxabilityKind() : nullptr;
        const std::string taxability = kind ? kind->GetName() : std::string();
        // Example: a reimbursement with value -30 adds 30 to its kind's Deduction total and -30 to
        // its Saldo total; a compensation of 30 adds 30 to both Allowance and Saldo.
        summary->Add(taxability + (reimbursement ? "Deduction" : "Allowance"), std::fabs(value));
        summary->Add(taxability + "Saldo", value);
        if (definition && definition->GetIsBuildVacationAllowance())
            summary->Add(TEmployeeAllowanceTreeNames::AccrueVacationAllowance(), value);
        if (definition && definition->GetIsBuildEndYearsPayment())
            summary->Add(TEmployeeAllowanceTreeNames::AccrueEndYearsPayment(), value);
        const int32_t typification = definition ? definition->GetFiscalTypification() : 0;
        if (typification == OwnContributionCarTypification)
            summary->Add(TEmployeeAllowanceTreeNames::OwnContributionCar(), std::fabs(value));
        // SVDays is added for every allowance counted, whatever its typification or flags.
        summary->Add(TEmployeeAllowanceTreeNames::SVDays(), allowance->GetNrSVDays());
        if (typification == NetTravellingExpensesTypification)
            summary->Add(TEmployeeAllowanceTreeNames::NetTravellingExpenses(), value);
    }
    // Release hands the summarizer to the caller as the result.
    return summary.Release();
}

void TEmployeeAllowance::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // Unlike the definitions, this class writes its published properties directly rather than
    // through a base class, and the relations follow them.
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToOneRelation(TEmployeeAllowanceRelationNames::Allowance(), &TAllowance::StaticClass());
    Writer->DefineOneToOneRelation(TEmployeeAllowanceRelationNames::Period(), &TWagePeriod::StaticClass());
}

void TEmployeeAllowance::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    PersonnelRelations::WriteOne(Writer, TEmployeeAllowanceRelationNames::Allowance(), FAllowance.Get());
    PersonnelRelations::WriteOne(Writer, TEmployeeAllowanceRelationNames::Period(), FPeriod.Get());
}

void TEmployeeAllowance::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    PersonnelRelations::ReadOne(Reader, TEmployeeAllowanceRelationNames::Allowance(), FAllowance);
    PersonnelRelations::ReadOne(Reader, TEmployeeAllowanceRelationNames::Period(), FPeriod);
    // Reading a record starts the accrual from zero, so a value accrued before the read never
    // reaches GetValue.
    ResetAccrued();
}
