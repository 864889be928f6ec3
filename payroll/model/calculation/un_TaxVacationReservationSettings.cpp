/*
 * Registers the published properties of the vacation-free-time settings and their reservation
 * rules, and reads, writes and turns both into expression trees. A TTaxVFTSettings holds accrual
 * flags, two direct-accrue maxima and three sets: reservations, vacation hour kinds and
 * direct-accrue hour kinds. Each set is serialized as a one-to-many relation through the two local
 * helpers. Each reservation keeps its two maximized flags in the opposite sense to the stored one,
 * flipping them after a read and around each write. Zero limits read from storage become the
 * matching unlimited constants. The settings' tree is a record of four flags holding one subtree
 * per reservation rule.
 */
#include "un_TaxVacationReservationSettings.h"

#include "ClassBuilder.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_EmployeeRecord.h"
#include "un_PersonnelRelations.h"

// Ordinals follow list order: vatDividedValue is 0 and vatPercentage is 1, which is the integer
// CreateExpressionTree puts under AccrueType.
const rtl::EnumInfo& rtl::EnumTraits<TVFTAccrueType>::Info()
{
    static const rtl::EnumInfo info{"TVFTAccrueType", {"vatDividedValue", "vatPercentage"}};
    return info;
}

// These registrations are what ReadPublishedProperties, DefinePublishedProperties and
// WritePublishedProperties below work from, so a property listed here takes part in every read and
// write of the record.
RTL_IMPLEMENT_CLASS(TTaxVFTReservationSettings, TkelNameOrderedItem,
    .Property("ID", &TTaxVFTReservationSettings::GetID, &TTaxVFTReservationSettings::SetID)
    .Property("VFTSettings", &TTaxVFTReservationSettings::GetVFTSettings, &TTaxVFTReservationSettings::SetVFTSettings)
    .Property("Name", &TTaxVFTReservationSettings::GetName, &TTaxVFTReservationSettings::SetName)
    .Property("IsPayedOff", &TTaxVFTReservationSettings::GetIsPayedOff, &TTaxVFTReservationSettings::SetIsPayedOff)
    .Property("AllowNegative", &TTaxVFTReservationSettings::GetAllowNegative,
              &TTaxVFTReservationSettings::SetAllowNegative)
    .Property("IsMaximized", &TTaxVFTReservationSettings::GetIsMaximized, &TTaxVFTReservationSettings::SetIsMaximized)
    .Property("IsMaximized_Per", &TTaxVFTReservationSettings::GetIsMaximized_Per,
              &TTaxVFTReservationSettings::SetIsMaximized_Per)
    .Property("MaxNegHours", &TTaxVFTReservationSettings::GetMaxNegHours, &TTaxVFTReservationSettings::SetMaxNegHours)
    .Property("MaxHours", &TTaxVFTReservationSettings::GetMaxHours, &TTaxVFTReservationSettings::SetMaxHours)
    .Property("AccrueType", &TTaxVFTReservationSettings::GetAccrueType, &TTaxVFTReservationSettings::SetAccrueType)
    .Property("AccrueValue", &TTaxVFTReservationSettings::GetAccrueValue, &TTaxVFTReservationSettings::SetAccrueValue)
    .Property("AccrueDivision", &TTaxVFTReservationSettings::GetAccrueDivision,
              &TTaxVFTReservationSettings::SetAccrueDivision))

RTL_IMPLEMENT_CLASS(TTaxVFTHourKind, THourKind)
RTL_IMPLEMENT_CLASS(TTaxVFTSettingsHourKind, TTaxSettingsHourKind)

RTL_IMPLEMENT_CLASS(TTaxVFTSettings, TkelNonReferenceCountedInterfacedObject,
    .Property("ID", &TTaxVFTSettings::GetID, &TTaxVFTSettings::SetID)
    .Property("Employee", &TTaxVFTSettings::GetEmployee, &TTaxVFTSettings::SetEmployee)
    .Property("IsOvertimeDirectAccrued", &TTaxVFTSettings::GetIsOvertimeDirectAccrued,
              &TTaxVFTSettings::SetIsOvertimeDirectAccrued)
    .Property("IsSurchargeDirectAccrued", &TTaxVFTSettings::GetIsSurchargeDirectAccrued,
              &TTaxVFTSettings::SetIsSurchargeDirectAccrued)
    .Property("IsOvertimeAccrued", &TTaxVFTSettings::GetIsOvertimeAccrued, &TTaxVFTSettings::SetIsOvertimeAccrued)
    .Property("IsSurchargeAccrued", &TTaxVFTSettings::GetIsSurchargeAccrued, &TTaxVFTSettings::SetIsSurchargeAccrued)
    .Property("IsExtraWorkedAccrued", &TTaxVFTSettings::GetIsExtraWorkedAccrued,
              &TTaxVFTSettings::SetIsExtraWorkedAccrued)
    .Property("IsTravelAccrued", &TTaxVFTSettings::GetIsTravelAccrued, &TTaxVFTSettings::SetIsTravelAccrued)
    .Property("MaxOvertimeDirectAccrue", &TTaxVFTSettings::GetMaxOvertimeDirectAccrue,
              &TTaxVFTSettings::SetMaxOvertimeDirectAccrue)
    .Property("MaxSurchargeDirectAccrue", &TTaxVFTSettings::GetMaxSurchargeDirectAccrue,
              &TTaxVFTSettings::SetMaxSurchargeDirectAccrue)
    .Property("Reservations", &TTaxVFTSettings::GetReservations, nullptr))

// ---------------------------------------------------------------- TTaxVFTReservationSettings

void TTaxVFTReservationSettings::InvertMaximized()
{
    // Both flags flip together, and applying this twice restores them; read and write rely on that
    // because the stored values are the negation of the model's.
    FIsMaximized = !FIsMaximized;
    FIsMaximized_Per = !FIsMaximized_Per;
}

TkelExpressionTree* TTaxVFTReservationSettings::CreateExpressionTree()
{
    // The tree is named after the reservation's Name and holds seven values; AllowNegative and
    // IsMaximized_Per are not in it, and IsMaximized appears in the model sense.
    return RecordTree::NewTree(FName, {{"AccrueType", RecordTree::Integer(FAccrueType)},
                                       {"AccrueDivision", RecordTree::Number(FAccrueDivision)},
                                       {"AccrueValue", RecordTree::Number(FAccrueValue)},
                                       {"IsMaximized", RecordTree::Boolean(FIsMaximized)},
                                       {"IsPayedOff", RecordTree::Boolean(FIsPayedOff)},
                                       {"MaxHours", RecordTree::Number(FMaxHours)},
                                       {"MaxNegHours", RecordTree::Number(FMaxNegHours)}});
}

void TTaxVFTReservationSettings::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // A stored true for IsMaximized reads as false in the model, and the same holds for
    // IsMaximized_Per.
    InvertMaximized();
    // A stored zero with negatives allowed means no limit and becomes VFTUnlimitedNegativeHours;
    // with AllowNegative false, a zero stays zero.
    if (FAllowNegative && FMaxNegHours == 0)
        FMaxNegHours = VFTUnlimitedNegativeHours;
}

void TTaxVFTReservationSettings::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
}

void TTaxVFTReservationSettings::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    // Written in the stored sense, and back to the model's afterwards.
    InvertMaximized();
    // The catch restores the flags before rethrowing, so a failing writer still leaves the object
    // in the model sense.
    try {
        Writer->WritePublishedProperties(this);
    } catch (...) {
        InvertMaximized();
        throw;
    }
    InvertMaximized();
}

// ---------------------------------------------------------------- TTaxVFTSettings

namespace {

// Writes the elements of Set (none for nil) in set order, without an identifier.
void WriteElements(TkelRelationalSerializationWriter* Writer, const std::string& Name, TkelItemStructure* Set)
{
    // Begin and End are written even for a nil set, so the relation is always present in the
    // output, just empty.
    Writer->BeginWriteOneToManyRelation(Name);
    if (Set) {
        rtl::Owned<TkelIterator> it(Set->Iterator());
        while (it->HasNext())
            Writer->WriteOneToManyRelationElement(it->Next());
    }
    Writer->EndWriteOneToManyRelation();
}

// Adds the elements of the one-to-many relation Name to Set.
void ReadElements(TkelRelationalSerializationReader* Reader, const std::string& Name, const rtl::ClassInfo& Class,
                  TkelItemStructure* Set)
{
    Reader->BeginReadOneToManyRelation(Name, &Class);
    // Elements read as nil are skipped; each other element goes to Set through Add.
    while (!Reader->EndReadOneToManyRelation())
        if (rtl::TObject* element = Reader->ReadOneToManyRelationElement())
            Set->Add(element);
}

}  // namespace

TTaxVFTSettings::TTaxVFTSettings() = default;
TTaxVFTSettings::~TTaxVFTSettings() = default;

TkelExpressionTree* TTaxVFTSettings::CreateExpressionTree()
{
    // Held as Owned so an exception while adding reservation rules frees the partial tree; Release
    // hands the finished tree to the caller.
    rtl::Owned<TkelExpressionTree> tree(
        RecordTree::NewTree(TTaxVFTSettingsNames::VFT(),
                            {{"IsOvertimeAccrued", RecordTree::Boolean(FIsOvertimeAccrued)},
                             {"IsSurchargeAccrued", RecordTree::Boolean(FIsSurchargeAccrued)},
                             {"IsExtraWorkedAccrued", RecordTree::Boolean(FIsExtraWorkedAccrued)},
                             {"IsTravelAccrued", RecordTree::Boolean(FIsTravelAccrued)}}));
    // Without a reservations set the tree holds only the four flags; otherwise one subtree per
    // rule is inserted, in set order.
    if (FReservations) {
        rtl::Owned<TkelIterator> it(FReservations->Iterator());
        while (it->HasNext()) {
            rtl::Owned<TkelExpressionTree> rule(rtl::As<TTaxVFTReservationSettings>(it->Next())->CreateExpressionTree());
            tree->Insert(rule.Get(), true, false);
        }
    }
    return tree.Release();
}

void TTaxVFTSettings::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // Zero maxima from storage mean no limit and are replaced by VFTUnlimitedDirectAccrue, so
    // after a read neither maximum is zero.
    if (FMaxOvertimeDirectAccrue == 0)
        FMaxOvertimeDirectAccrue = VFTUnlimitedDirectAccrue;
    if (FMaxSurchargeDirectAccrue == 0)
        FMaxSurchargeDirectAccrue = VFTUnlimitedDirectAccrue;
    // Each read starts from fresh sets, replacing any from an earlier read; the three relations
    // are read in the same order that RelationalDefineObject and RelationalWriteObject use.
    FReservations.Reset(rtl::New<TkelNameOrderedSet>());
    ReadElements(Reader, TTaxVFTSettingsNames::Reservations(), TTaxVFTReservationSettings::StaticClass(),
                 FReservations.Get());
    FVacationHourKinds.Reset(rtl::New<TkelOrderedSet>());
    ReadElements(Reader, TTaxVFTSettingsNames::VacationHourKinds(), TTaxVFTSettingsHourKind::StaticClass(),
                 FVacationHourKinds.Get());
    FDirectAccrueHourKinds.Reset(rtl::New<TkelOrderedSet>());
    ReadElements(Reader, TTaxVFTSettingsNames::DirectAccrueHourKinds(), TTaxVFTHourKind::StaticClass(),
                 FDirectAccrueHourKinds.Get());
}

void TTaxVFTSettings::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToManyRelation(TTaxVFTSettingsNames::Reservations(), &TTaxVFTReservationSettings::StaticClass());
    Writer->DefineOneToManyRelation(TTaxVFTSettingsNames::VacationHourKinds(),
                                    &TTaxVFTSettingsHourKind::StaticClass());
    Writer->DefineOneToManyRelation(TTaxVFTSettingsNames::DirectAccrueHourKinds(), &TTaxVFTHourKind::StaticClass());
}

void TTaxVFTSettings::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    // Published properties are written first, then the three relations, matching the order
    // RelationalReadObject consumes them.
    Writer->WritePublishedProperties(this);
    WriteElements(Writer, TTaxVFTSettingsNames::Reservations(), FReservations.Get());
    WriteElements(Writer, TTaxVFTSettingsNames::VacationHourKinds(), FVacationHourKinds.Get());
    WriteElements(Writer, TTaxVFTSettingsNames::DirectAccrueHourKinds(), FDirectAccrueHourKinds.Get());
}
