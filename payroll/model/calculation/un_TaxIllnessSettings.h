// An employee's illness settings: how illness is paid (conditions, waiting
// days and hours, percentages, service years) and which hour kinds count as
// illness hours. The tax options hold them as the setting "Illness"; the wage
// rules read them from the tree "Illness".
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "un_EmployeeSupport.h"
#include "un_HourSettings.h"

#include <cstdint>
#include <string>

class THourKind;
class TkelNameOrderedSet;

// An hour kind whose hours count as illness hours.
class TTaxIllnessSettingsHourKind : public TTaxSettingsHourKind {
    RTL_DECLARE_CLASS(TTaxIllnessSettingsHourKind)
public:
    TTaxIllnessSettingsHourKind() = default;
};

enum TIllnessPayableCondition : uint8_t {
    ipAlwaysPay = 0,
    ipPayWithinRiskPeriod = 1,
    ipDoNotPay = 2,
    ipFixedPercentage = 3
};
template <>
struct rtl::EnumTraits<TIllnessPayableCondition> {
    static const rtl::EnumInfo& Info();
};

class TTaxIllnessSettingsRelationNames {
public:
    static std::string IllnessHourKinds() { return "IllnessHourKinds"; }
};

// Published: ID, TaxPayment, WasIncapacitated, IsOrganDonor,
// HasIncapacitatedAllowance, ApplyQualifyingDays, IsFullSupplement,
// FullSupplementServiceYears, IsPayedToSubstitute, IsPregnancyPayed,
// IncapacitatedYears, PayableCondition, PayedPercentage, ReductPaymentYears,
// IncPercentageServiceYears, QualifyingDays, QualifyingHours,
// QualifyingHoursServiceYears, QualifyingIllness, IllnessHourKinds (a
// name-ordered set of TTaxIllnessSettingsHourKind held by one item reference;
// none at creation). Persisted with its published properties and the
// one-to-many relation "IllnessHourKinds", whose elements are written without
// identifiers; the read gives a new name-ordered set.
//
// Its tree "Illness" holds every published value but ID and the hour kinds,
// in the published order, the substitute flag named "IsSubstitutePayed":
// Booleans "True"/"False", integers and the ordinal of PayableCondition in
// decimal, reals with "." as decimal separator.
class TTaxIllnessSettings : public TkelNonReferenceCountedInterfacedObject,
                            public virtual IkelRelationalSerializable,
                            public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTaxIllnessSettings)
public:
    TTaxIllnessSettings();
    ~TTaxIllnessSettings() override;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    bool GetTaxPayment() const { return FTaxPayment; }
    void SetTaxPayment(bool Value) { FTaxPayment = Value; }
    bool GetWasIncapacitated() const { return FWasIncapacitated; }
    void SetWasIncapacitated(bool Value) { FWasIncapacitated = Value; }
    bool GetIsOrganDonor() const { return FIsOrganDonor; }
    void SetIsOrganDonor(bool Value) { FIsOrganDonor = Value; }
    bool GetHasIncapacitatedAllowance() const { return FHasIncapacitatedAllowance; }
    void SetHasIncapacitatedAllowance(bool Value) { FHasIncapacitatedAllowance = Value; }
    bool GetApplyQualifyingDays() const { return FApplyQualifyingDays; }
    void SetApplyQualifyingDays(bool Value) { FApplyQualifyingDays = Value; }
    bool GetIsFullSupplement() const { return FIsFullSupplement; }
    void SetIsFullSupplement(bool Value) { FIsFullSupplement = Value; }
    double GetFullSupplementServiceYears() const { return FFullSupplementServiceYears; }
    void SetFullSupplementServiceYears(double Value) { FFullSupplementServiceYears = Value; }
    bool GetIsPayedToSubstitute() const { return FIsPayedToSubstitute; }
    void SetIsPayedToSubstitute(bool Value) { FIsPayedToSubstitute = Value; }
    bool GetIsPregnancyPayed() const { return FIsPregnancyPayed; }
    void SetIsPregnancyPayed(bool Value) { FIsPregnancyPayed = Value; }
    double GetIncapacitatedYears() const { return FIncapacitatedYears; }
    void SetIncapacitatedYears(double Value) { FIncapacitatedYears = Value; }
    TIllnessPayableCondition GetPayableCondition() const { return FPayableCondition; }
    void SetPayableCondition(TIllnessPayableCondition Value) { FPayableCondition = Value; }
    double GetPayedPercentage() const { return FPayedPercentage; }
    void SetPayedPercentage(double Value) { FPayedPercentage = Value; }
    double GetReductPaymentYears() const { return FReductPaymentYears; }
    void SetReductPaymentYears(double Value) { FReductPaymentYears = Value; }
    double GetIncPercentageServiceYears() const { return FIncPercentageServiceYears; }
    void SetIncPercentageServiceYears(double Value) { FIncPercentageServiceYears = Value; }
    int32_t GetQualifyingDays() const { return FQualifyingDays; }
    void SetQualifyingDays(int32_t Value) { FQualifyingDays = Value; }
    double GetQualifyingHours() const { return FQualifyingHours; }
    void SetQualifyingHours(double Value) { FQualifyingHours = Value; }
    double GetQualifyingHoursServiceYears() const { return FQualifyingHoursServiceYears; }
    void SetQualifyingHoursServiceYears(double Value) { FQualifyingHoursServiceYears = Value; }
    int32_t GetQualifyingIllness() const { return FQualifyingIllness; }
    void SetQualifyingIllness(int32_t Value) { FQualifyingIllness = Value; }
    TkelNameOrderedSet* GetIllnessHourKinds() const { return FIllnessHourKinds.Get(); }
    void SetIllnessHourKinds(TkelNameOrderedSet* Value);

    // Whether IllnessHourKinds holds a setting named after HourKind (the
    // kind's name; a kind without a name, or none, is no illness hour kind).
    bool IsIllnessHourKind(THourKind* HourKind) const;

    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    bool FTaxPayment = false;
    bool FWasIncapacitated = false;
    bool FIsOrganDonor = false;
    bool FHasIncapacitatedAllowance = false;
    bool FApplyQualifyingDays = false;
    bool FIsFullSupplement = false;
    double FFullSupplementServiceYears = 0;
    bool FIsPayedToSubstitute = false;
    bool FIsPregnancyPayed = false;
    double FIncapacitatedYears = 0;
    TIllnessPayableCondition FPayableCondition = ipAlwaysPay;
    double FPayedPercentage = 0;
    double FReductPaymentYears = 0;
    double FIncPercentageServiceYears = 0;
    int32_t FQualifyingDays = 0;
    double FQualifyingHours = 0;
    double FQualifyingHoursServiceYears = 0;
    int32_t FQualifyingIllness = 0;
    rtl::ItemRef<TkelNameOrderedSet> FIllnessHourKinds;
};
