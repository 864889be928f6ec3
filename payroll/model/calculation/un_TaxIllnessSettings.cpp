/*
 * Holds one employee's illness-payment settings as published properties and stores them through
 * the relational serializer, together with a one-to-many relation of illness hour kinds. It also
 * flattens the settings into the expression tree "Illness". The hour-kind set sits behind an item
 * reference and is replaced as a whole, both by the setter and on read. IsIllnessHourKind answers
 * membership against that set by name. Define and write use the same relation name and element
 * class, so a stored object reads back into the same shape.
 */
#include "un_TaxIllnessSettings.h"

#include "ClassBuilder.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_EmployeeRecord.h"
#include "un_HourKind.h"
#include "un_PersonnelRelations.h"

// The names are listed in ordinal order, so each enumerator's value is its index here: ipDoNotPay,
// value 2, maps to the third name.
const rtl::EnumInfo& rtl::EnumTraits<TIllnessPayableCondition>::Info()
{
    static const rtl::EnumInfo info{"TIllnessPayableCondition",
                                    {"ipAlwaysPay", "ipPayWithinRiskPeriod", "ipDoNotPay", "ipFixedPercentage"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TTaxIllnessSettingsHourKind, TTaxSettingsHourKind)

#define ILLNESS_PROPERTY(Name) .Property(#Name, &TTaxIllnessSettings::Get##Name, &TTaxIllnessSettings::Set##Name)
RTL_IMPLEMENT_CLASS(TTaxIllnessSettings, TkelNonReferenceCountedInterfacedObject,
    ILLNESS_PROPERTY(ID)
    ILLNESS_PROPERTY(TaxPayment)
    ILLNESS_PROPERTY(WasIncapacitated)
    ILLNESS_PROPERTY(IsOrganDonor)
    ILLNESS_PROPERTY(HasIncapacitatedAllowance)
    ILLNESS_PROPERTY(ApplyQualifyingDays)
    ILLNESS_PROPERTY(IsFullSupplement)
    ILLNESS_PROPERTY(FullSupplementServiceYears)
    ILLNESS_PROPERTY(IsPayedToSubstitute)
    ILLNESS_PROPERTY(IsPregnancyPayed)
    ILLNESS_PROPERTY(IncapacitatedYears)
    ILLNESS_PROPERTY(PayableCondition)
    ILLNESS_PROPERTY(PayedPercentage)
    ILLNESS_PROPERTY(ReductPaymentYears)
    ILLNESS_PROPERTY(IncPercentageServiceYears)
    ILLNESS_PROPERTY(QualifyingDays)
    ILLNESS_PROPERTY(QualifyingHours)
    ILLNESS_PROPERTY(QualifyingHoursServiceYears)
    ILLNESS_PROPERTY(QualifyingIllness)
    ILLNESS_PROPERTY(IllnessHourKinds))
#undef ILLNESS_PROPERTY

TTaxIllnessSettings::TTaxIllnessSettings() = default;
TTaxIllnessSettings::~TTaxIllnessSettings() = default;

void TTaxIllnessSettings::SetIllnessHourKinds(TkelNameOrderedSet* Value)
{
    // The reference takes Value. Passing null leaves no set, after which IsIllnessHourKind answers
    // false for every kind.
    FIllnessHourKinds.Reset(Value);
}

bool TTaxIllnessSettings::IsIllnessHourKind(THourKind* HourKind) const
{
    // No kind or no set means no illness hour, and no lookup is made.
    if (!HourKind || !FIllnessHourKinds)
        return false;
    const std::string name = HourKind->GetName();
    // The empty-name check comes first, so a nameless kind never matches, even if the set held an
    // entry with an empty name.
    return !name.empty() && FIllnessHourKinds->GetByName(name) != nullptr;
}

TkelExpressionTree* TTaxIllnessSettings::CreateExpressionTree()
{
    using RecordTree::Boolean;
    using RecordTree::Integer;
    using RecordTree::Number;
    // Keys follow the published order, except that IsPayedToSubstitute appears as
    // "IsSubstitutePayed", so rules must use that key. The payable condition goes in as its
    // ordinal: ipFixedPercentage yields 3. ID and the hour kinds are left out of the tree.
    return RecordTree::NewTree("Illness", {{"TaxPayment", Boolean(FTaxPayment)},
                                           {"WasIncapacitated", Boolean(FWasIncapacitated)},
                                           {"IsOrganDonor", Boolean(FIsOrganDonor)},
                                           {"HasIncapacitatedAllowance", Boolean(FHasIncapacitatedAllowance)},
                                           {"ApplyQualifyingDays", Boolean(FApplyQualifyingDays)},
                                           {"IsFullSupplement", Boolean(FIsFullSupplement)},
                                           {"FullSupplementServiceYears", Number(FFullSupplementServiceYears)},
                                           {"IsSubstitutePayed", Boolean(FIsPayedToSubstitute)},
                                           {"IsPregnancyPayed", Boolean(FIsPregnancyPayed)},
                                           {"IncapacitatedYears", Number(FIncapacitatedYears)},
                                           {"PayableCondition", Integer(FPayableCondition)},
                                           {"PayedPercentage", Number(FPayedPercentage)},
                                           {"ReductPaymentYears", Number(FReductPaymentYears)},
                                           {"IncPercentageServiceYears", Number(FIncPercentageServiceYears)},
                                           {"QualifyingDays", Integer(FQualifyingDays)},
                                           {"QualifyingHours", Number(FQualifyingHours)},
                                           {"QualifyingHoursServiceYears", Number(FQualifyingHoursServiceYears)},
                                           {"QualifyingIllness", Integer(FQualifyingIllness)}});
}

void TTaxIllnessSettings::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToManyRelation(TTaxIllnessSettingsRelationNames::IllnessHourKinds(),
                                    &TTaxIllnessSettingsHourKind::StaticClass());
}

void TTaxIllnessSettings::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    Writer->BeginWriteOneToManyRelation(TTaxIllnessSettingsRelationNames::IllnessHourKinds());
    // Without a set the relation is still opened and closed, so an empty relation is written.
    if (FIllnessHourKinds) {
        rtl::Owned<TkelIterator> it(FIllnessHourKinds->Iterator());
        while (it->HasNext())
            Writer->WriteOneToManyRelationElement(it->Next());
    }
    Writer->EndWriteOneToManyRelation();
}

void TTaxIllnessSettings::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // Reading into a fresh set and assigning it only at the end leaves the previous set in place
    // if ReadManyInto throws.
    rtl::ItemRef<TkelNameOrderedSet> kinds(rtl::New<TkelNameOrderedSet>());
    PersonnelRelations::ReadManyInto(Reader, TTaxIllnessSettingsRelationNames::IllnessHourKinds(),
                                     TTaxIllnessSettingsHourKind::StaticClass(), kinds.Get());
    FIllnessHourKinds = kinds;
}
