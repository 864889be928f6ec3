// An employee's hour settings and the hour kinds of the employee's tax
// settings.
//
// The hour settings decide whether hour and overtime surcharges are computed
// on the bare hourly wage or on the wage including supplements, and how long a
// pause (in minutes) may be for hours after midnight to still count as the
// night shift that started the day before. The tax options hold them as the
// setting "Hours".
//
// An hour-kind setting names an hour kind of the illness or vacation-free-time
// settings and the kind its hours convert to; it is the base of the hour-kind
// entries of those settings.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "un_EmployeeSupport.h"

#include <cstdint>
#include <string>

class THourKind;

namespace rtl {
template <class E>
struct EnumTraits;
}

// The names of the hour settings' tree and its values.
class TTaxHourSettingsTreeNames {
public:
    static std::string Hours() { return "Hours"; }
    static std::string IsOvertimeWOSupplements() { return "IsOvertimeWOSupplements"; }
    static std::string IsOvertimeSurchargeWOSupplements() { return "IsOvertimeSurchargeWOSupplements"; }
    static std::string IsHourSurchargeWOSupplements() { return "IsHourSurchargeWOSupplements"; }
    static std::string MaxNightshiftPause() { return "MaxNightshiftPause"; }
};

// The names under which the hour settings are stored (they differ from the
// published ones).
class TTaxHourSettingsStoredNames {
public:
    static std::string IsOvertimeWO() { return "IsOvertimeWO"; }
    static std::string IsOvertimeSurchargeWO() { return "IsOvertimeSurchargeWO"; }
    static std::string IsHourSurchargeWO() { return "IsHourSurchargeWO"; }
    static std::string MaxNightshiftPause() { return "MaxNightshiftPause"; }
};

// Published: IsOvertimeWOSupplements, IsOvertimeSurchargeWOSupplements,
// IsHourSurchargeWOSupplements (false at creation), MaxNightshiftPause (in
// minutes, 0 at creation). Persisted as the Booleans "IsOvertimeWO",
// "IsOvertimeSurchargeWO", "IsHourSurchargeWO" and the real
// "MaxNightshiftPause", without a walk of the published properties.
class TTaxHourSettings : public TkelNonReferenceCountedInterfacedObject,
                         public virtual ITaxExprTreeItem,
                         public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TTaxHourSettings)
public:
    TTaxHourSettings() = default;

    bool GetIsOvertimeWOSupplements() const { return FIsOvertimeWOSupplements; }
    void SetIsOvertimeWOSupplements(bool Value) { FIsOvertimeWOSupplements = Value; }
    bool GetIsOvertimeSurchargeWOSupplements() const { return FIsOvertimeSurchargeWOSupplements; }
    void SetIsOvertimeSurchargeWOSupplements(bool Value) { FIsOvertimeSurchargeWOSupplements = Value; }
    bool GetIsHourSurchargeWOSupplements() const { return FIsHourSurchargeWOSupplements; }
    void SetIsHourSurchargeWOSupplements(bool Value) { FIsHourSurchargeWOSupplements = Value; }
    double GetMaxNightshiftPause() const { return FMaxNightshiftPause; }
    void SetMaxNightshiftPause(double Value) { FMaxNightshiftPause = Value; }

    // "Hours" with the three flags ("True"/"False") and MaxNightshiftPause
    // (the number with "." as decimal separator).
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    bool FIsOvertimeWOSupplements = false;
    bool FIsOvertimeSurchargeWOSupplements = false;
    bool FIsHourSurchargeWOSupplements = false;
    double FMaxNightshiftPause = 0;
};

// The settings an hour-kind setting belongs to.
enum TTaxSettingType : uint8_t { tstVacationFreeTime = 0, tstIllness = 1 };
template <>
struct rtl::EnumTraits<TTaxSettingType> {
    static const rtl::EnumInfo& Info();
};

// The names of an hour-kind setting's relations.
class TTaxSettingsHourKindRelationNames {
public:
    static std::string HourKind() { return "HourKind"; }
    static std::string ConversionHourKind() { return "ConversionHourKind"; }
};

// Published: ID, TaxSetting (the id of the settings, the employee's), the
// TaxSettingType (not stored), HourKind and ConversionHourKind (held by one
// item reference each). Named after HourKind (the empty name without one), so
// a name-ordered set keeps one setting per hour kind, and only one of those
// without a kind. Persisted as the integers "ID" and "TaxSetting" and the
// one-to-one relations "HourKind" and "ConversionHourKind" to THourKind,
// written without an identifier; an unset kind is written as none and read
// back as none.
class TTaxSettingsHourKind : public TkelNameOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TTaxSettingsHourKind)
public:
    TTaxSettingsHourKind();
    ~TTaxSettingsHourKind() override;
    TTaxSettingsHourKind(const TTaxSettingsHourKind&) = delete;
    TTaxSettingsHourKind& operator=(const TTaxSettingsHourKind&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetTaxSetting() const { return FTaxSetting; }
    void SetTaxSetting(int32_t Value) { FTaxSetting = Value; }
    TTaxSettingType GetTaxSettingType() const { return FTaxSettingType; }
    void SetTaxSettingType(TTaxSettingType Value) { FTaxSettingType = Value; }
    THourKind* GetHourKind() const { return FHourKind.Get(); }
    void SetHourKind(THourKind* Value);
    THourKind* GetConversionHourKind() const { return FConversionHourKind.Get(); }
    void SetConversionHourKind(THourKind* Value);

    // The name of HourKind; empty without one.
    std::string GetName() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    int32_t FTaxSetting = 0;
    TTaxSettingType FTaxSettingType = tstVacationFreeTime;
    rtl::ItemRef<THourKind> FHourKind;
    rtl::ItemRef<THourKind> FConversionHourKind;
};
