/*
 * Implements the enum name table, the reflection registration, the expression tree and the
 * relational persistence of the hour settings and the hour-kind settings. TTaxHourSettings
 * publishes its four values under the published names but stores them under the shorter stored
 * names. Its define, write and read methods walk those stored names in the same order.
 * TTaxSettingsHourKind stores ID and TaxSetting as integers and its two kinds as one-to-one
 * relations. Its TaxSettingType is registered as a property but is never defined, written or read,
 * so a read leaves it at its current value.
 */
#include "un_HourSettings.h"

#include "ClassBuilder.h"
#include "kelExpression.h"
#include "un_EmployeeRecord.h"
#include "un_HourKind.h"
#include "un_PersonnelRelations.h"

const rtl::EnumInfo& rtl::EnumTraits<TTaxSettingType>::Info()
{
    // The names follow the enumerators' values in order: tstVacationFreeTime (0) first, then
    // tstIllness (1).
    static const rtl::EnumInfo info{"TTaxSettingType", {"tstVacationFreeTime", "tstIllness"}};
    return info;
}

// These registrations use the published names; the relational methods below use the stored names
// instead, so renaming one side does not rename the other.
RTL_IMPLEMENT_CLASS(TTaxHourSettings, TkelNonReferenceCountedInterfacedObject,
    .Property("IsOvertimeWOSupplements", &TTaxHourSettings::GetIsOvertimeWOSupplements,
              &TTaxHourSettings::SetIsOvertimeWOSupplements)
    .Property("IsOvertimeSurchargeWOSupplements", &TTaxHourSettings::GetIsOvertimeSurchargeWOSupplements,
              &TTaxHourSettings::SetIsOvertimeSurchargeWOSupplements)
    .Property("IsHourSurchargeWOSupplements", &TTaxHourSettings::GetIsHourSurchargeWOSupplements,
              &TTaxHourSettings::SetIsHourSurchargeWOSupplements)
    .Property("MaxNightshiftPause", &TTaxHourSettings::GetMaxNightshiftPause,
              &TTaxHourSettings::SetMaxNightshiftPause))

RTL_IMPLEMENT_CLASS(TTaxSettingsHourKind, TkelNameOrderedItem,
    .Property("ID", &TTaxSettingsHourKind::GetID, &TTaxSettingsHourKind::SetID)
    .Property("TaxSetting", &TTaxSettingsHourKind::GetTaxSetting, &TTaxSettingsHourKind::SetTaxSetting)
    .Property("TaxSettingType", &TTaxSettingsHourKind::GetTaxSettingType, &TTaxSettingsHourKind::SetTaxSettingType)
    .Property("HourKind", &TTaxSettingsHourKind::GetHourKind, &TTaxSettingsHourKind::SetHourKind)
    .Property("ConversionHourKind", &TTaxSettingsHourKind::GetConversionHourKind,
              &TTaxSettingsHourKind::SetConversionHourKind))

// ---------------------------------------------------------------- TTaxHourSettings

TkelExpressionTree* TTaxHourSettings::CreateExpressionTree()
{
    using Names = TTaxHourSettingsTreeNames;
    // A new tree is built on every call from the current field values, so a later setter call
    // changes only trees built after it.
    return RecordTree::NewTree(
        Names::Hours(),
        {{Names::IsOvertimeWOSupplements(), RecordTree::Boolean(FIsOvertimeWOSupplements)},
         {Names::IsOvertimeSurchargeWOSupplements(), RecordTree::Boolean(FIsOvertimeSurchargeWOSupplements)},
         {Names::IsHourSurchargeWOSupplements(), RecordTree::Boolean(FIsHourSurchargeWOSupplements)},
         {Names::MaxNightshiftPause(), RecordTree::Number(FMaxNightshiftPause)}});
}

void TTaxHourSettings::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    using Names = TTaxHourSettingsStoredNames;
    // Define, write and read go through the same four stored names in the same order; a property
    // added to one of them has to be added to all three.
    Writer->DefineBooleanProperty(Names::IsOvertimeWO());
    Writer->DefineBooleanProperty(Names::IsOvertimeSurchargeWO());
    Writer->DefineBooleanProperty(Names::IsHourSurchargeWO());
    Writer->DefineRealProperty(Names::MaxNightshiftPause());
}

void TTaxHourSettings::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    using Names = TTaxHourSettingsStoredNames;
    Writer->WriteBooleanProperty(Names::IsOvertimeWO(), FIsOvertimeWOSupplements);
    Writer->WriteBooleanProperty(Names::IsOvertimeSurchargeWO(), FIsOvertimeSurchargeWOSupplements);
    Writer->WriteBooleanProperty(Names::IsHourSurchargeWO(), FIsHourSurchargeWOSupplements);
    Writer->WriteRealProperty(Names::MaxNightshiftPause(), FMaxNightshiftPause);
}

void TTaxHourSettings::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    using Names = TTaxHourSettingsStoredNames;
    FIsOvertimeWOSupplements = Reader->ReadBooleanProperty(Names::IsOvertimeWO());
    FIsOvertimeSurchargeWOSupplements = Reader->ReadBooleanProperty(Names::IsOvertimeSurchargeWO());
    FIsHourSurchargeWOSupplements = Reader->ReadBooleanProperty(Names::IsHourSurchargeWO());
    // The pause is kept as a real, so a fractional number of minutes such as 7.5 survives a write
    // and read unchanged.
    FMaxNightshiftPause = Reader->ReadRealProperty(Names::MaxNightshiftPause());
}

// ---------------------------------------------------------------- TTaxSettingsHourKind

namespace {

// These names are shared by define, write and read, so the three cannot drift apart.
constexpr const char* IDName = "ID";
constexpr const char* TaxSettingName = "TaxSetting";

// Writes the relation Name to Kind without an identifier; nothing for none.
void WriteKind(TkelRelationalSerializationWriter* Writer, const std::string& Name, THourKind* Kind)
{
    // A kind that is not set writes no relation at all; a null relation target is never passed to
    // the writer.
    if (Kind)
        Writer->WriteOneToOneRelation(Name, Kind);
}

}  // namespace

TTaxSettingsHourKind::TTaxSettingsHourKind() = default;
TTaxSettingsHourKind::~TTaxSettingsHourKind() = default;

void TTaxSettingsHourKind::SetHourKind(THourKind* Value)
{
    // Reset replaces the held reference, and a nil Value clears it.
    FHourKind.Reset(Value);
}

void TTaxSettingsHourKind::SetConversionHourKind(THourKind* Value)
{
    FConversionHourKind.Reset(Value);
}

std::string TTaxSettingsHourKind::GetName()
{
    // The name is worked out on each call rather than cached, so it follows the latest
    // SetHourKind.
    return FHourKind ? FHourKind->GetName() : std::string();
}

void TTaxSettingsHourKind::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefineIntegerProperty(IDName);
    Writer->DefineIntegerProperty(TaxSettingName);
    // Both relations target THourKind, matching the two WriteKind calls and the two ReadOne calls
    // below.
    Writer->DefineOneToOneRelation(TTaxSettingsHourKindRelationNames::HourKind(), &THourKind::StaticClass());
    Writer->DefineOneToOneRelation(TTaxSettingsHourKindRelationNames::ConversionHourKind(), &THourKind::StaticClass());
}

void TTaxSettingsHourKind::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WriteIntegerProperty(IDName, FID);
    Writer->WriteIntegerProperty(TaxSettingName, FTaxSetting);
    WriteKind(Writer, TTaxSettingsHourKindRelationNames::HourKind(), FHourKind.Get());
    WriteKind(Writer, TTaxSettingsHourKindRelationNames::ConversionHourKind(), FConversionHourKind.Get());
}

void TTaxSettingsHourKind::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    // Reads in write order: first the two integers, then HourKind, then ConversionHourKind.
    FID = Reader->ReadIntegerProperty(IDName);
    FTaxSetting = Reader->ReadIntegerProperty(TaxSettingName);
    PersonnelRelations::ReadOne(Reader, TTaxSettingsHourKindRelationNames::HourKind(), FHourKind);
    PersonnelRelations::ReadOne(Reader, TTaxSettingsHourKindRelationNames::ConversionHourKind(), FConversionHourKind);
}
