// An employee's vacation and free-time (VFT) settings: which hours build up
// VFT, up to which maxima, the accrual rule of each VFT reservation, and the
// hour kinds that accrue directly or count as vacation. The hour processor
// applies them; the wage rules read them from the expression tree "VFT".
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "un_EmployeeSupport.h"
#include "un_HourKind.h"
#include "un_HourSettings.h"

#include <cstdint>
#include <string>

class TkelNameOrderedSet;
class TkelOrderedSet;

namespace rtl {
template <class E>
struct EnumTraits;
}

// How a reservation accrues: by a divided value or by a percentage.
enum TVFTAccrueType : uint8_t { vatDividedValue = 0, vatPercentage = 1 };
template <>
struct rtl::EnumTraits<TVFTAccrueType> {
    static const rtl::EnumInfo& Info();
};

// The names of the VFT settings' tree and relations.
class TTaxVFTSettingsNames {
public:
    static std::string VFT() { return "VFT"; }
    static std::string Reservations() { return "Reservations"; }
    static std::string VacationHourKinds() { return "VacationHourKinds"; }
    static std::string DirectAccrueHourKinds() { return "DirectAccrueHourKinds"; }
};

// What a stored 0 maximum of direct accrual stands for: no maximum.
constexpr double VFTUnlimitedDirectAccrue = 336634696.0;
// What a stored 0 of negative hours stands for when negative hours are
// allowed: no limit.
constexpr double VFTUnlimitedNegativeHours = 2147483647.0;

// The accrual rule of one VFT reservation. Published: ID, VFTSettings, Name
// (the set of rules is ordered by it), IsPayedOff, AllowNegative,
// IsMaximized, IsMaximized_Per, MaxNegHours, MaxHours, AccrueType,
// AccrueValue, AccrueDivision. The stored columns of the two maximum flags
// say whether hours above the maximum still build up, the model whether the
// reservation is capped: reading inverts them and writing inverts them back,
// so a rule reads back as it was written. Reading also makes a 0 of negative
// hours unlimited when negative hours are allowed.
class TTaxVFTReservationSettings : public TkelNameOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TTaxVFTReservationSettings)
public:
    TTaxVFTReservationSettings() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetVFTSettings() const { return FVFTSettings; }
    void SetVFTSettings(int32_t Value) { FVFTSettings = Value; }
    std::string GetName() override { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    bool GetIsPayedOff() const { return FIsPayedOff; }
    void SetIsPayedOff(bool Value) { FIsPayedOff = Value; }
    bool GetAllowNegative() const { return FAllowNegative; }
    void SetAllowNegative(bool Value) { FAllowNegative = Value; }
    bool GetIsMaximized() const { return FIsMaximized; }
    void SetIsMaximized(bool Value) { FIsMaximized = Value; }
    bool GetIsMaximized_Per() const { return FIsMaximized_Per; }
    void SetIsMaximized_Per(bool Value) { FIsMaximized_Per = Value; }
    double GetMaxNegHours() const { return FMaxNegHours; }
    void SetMaxNegHours(double Value) { FMaxNegHours = Value; }
    double GetMaxHours() const { return FMaxHours; }
    void SetMaxHours(double Value) { FMaxHours = Value; }
    TVFTAccrueType GetAccrueType() const { return FAccrueType; }
    void SetAccrueType(TVFTAccrueType Value) { FAccrueType = Value; }
    double GetAccrueValue() const { return FAccrueValue; }
    void SetAccrueValue(double Value) { FAccrueValue = Value; }
    double GetAccrueDivision() const { return FAccrueDivision; }
    void SetAccrueDivision(double Value) { FAccrueDivision = Value; }

    // A new tree (the caller's) named after the rule: AccrueType (the
    // ordinal), AccrueDivision, AccrueValue, IsMaximized, IsPayedOff,
    // MaxHours, MaxNegHours.
    TkelExpressionTree* CreateExpressionTree();

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    // Inverts the two maximum flags (between the model's and the stored sense).
    void InvertMaximized();

    int32_t FID = 0;
    int32_t FVFTSettings = 0;
    std::string FName;
    bool FIsPayedOff = false;
    bool FAllowNegative = false;
    bool FIsMaximized = false;
    bool FIsMaximized_Per = false;
    double FMaxNegHours = 0;
    double FMaxHours = 0;
    TVFTAccrueType FAccrueType = vatDividedValue;
    double FAccrueValue = 0;
    double FAccrueDivision = 0;
};

// An hour kind whose hours accrue VFT directly.
class TTaxVFTHourKind : public THourKind {
    RTL_DECLARE_CLASS(TTaxVFTHourKind)
public:
    using THourKind::THourKind;
};

// An hour kind of the VFT settings.
class TTaxVFTSettingsHourKind : public TTaxSettingsHourKind {
    RTL_DECLARE_CLASS(TTaxVFTSettingsHourKind)
public:
    TTaxVFTSettingsHourKind() = default;
};

// Published: ID, Employee, IsOvertimeDirectAccrued, IsSurchargeDirectAccrued,
// IsOvertimeAccrued, IsSurchargeAccrued, IsExtraWorkedAccrued,
// IsTravelAccrued, MaxOvertimeDirectAccrue, MaxSurchargeDirectAccrue,
// Reservations (read-only). DirectAccrueHourKinds and VacationHourKinds are
// not published. The three sets are made by the relational read (nil
// before it). Persisted with its published properties and the one-to-many
// relations "Reservations" (TTaxVFTReservationSettings, a name-ordered set),
// "VacationHourKinds" (TTaxVFTSettingsHourKind) and "DirectAccrueHourKinds"
// (TTaxVFTHourKind), ordered sets; a read 0 of either maximum of direct
// accrual means no maximum.
class TTaxVFTSettings : public TkelNonReferenceCountedInterfacedObject,
                        public virtual IkelRelationalSerializable,
                        public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTaxVFTSettings)
public:
    TTaxVFTSettings();
    ~TTaxVFTSettings() override;
    TTaxVFTSettings(const TTaxVFTSettings&) = delete;
    TTaxVFTSettings& operator=(const TTaxVFTSettings&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    bool GetIsOvertimeDirectAccrued() const { return FIsOvertimeDirectAccrued; }
    void SetIsOvertimeDirectAccrued(bool Value) { FIsOvertimeDirectAccrued = Value; }
    bool GetIsSurchargeDirectAccrued() const { return FIsSurchargeDirectAccrued; }
    void SetIsSurchargeDirectAccrued(bool Value) { FIsSurchargeDirectAccrued = Value; }
    bool GetIsOvertimeAccrued() const { return FIsOvertimeAccrued; }
    void SetIsOvertimeAccrued(bool Value) { FIsOvertimeAccrued = Value; }
    bool GetIsSurchargeAccrued() const { return FIsSurchargeAccrued; }
    void SetIsSurchargeAccrued(bool Value) { FIsSurchargeAccrued = Value; }
    bool GetIsExtraWorkedAccrued() const { return FIsExtraWorkedAccrued; }
    void SetIsExtraWorkedAccrued(bool Value) { FIsExtraWorkedAccrued = Value; }
    bool GetIsTravelAccrued() const { return FIsTravelAccrued; }
    void SetIsTravelAccrued(bool Value) { FIsTravelAccrued = Value; }
    double GetMaxOvertimeDirectAccrue() const { return FMaxOvertimeDirectAccrue; }
    void SetMaxOvertimeDirectAccrue(double Value) { FMaxOvertimeDirectAccrue = Value; }
    double GetMaxSurchargeDirectAccrue() const { return FMaxSurchargeDirectAccrue; }
    void SetMaxSurchargeDirectAccrue(double Value) { FMaxSurchargeDirectAccrue = Value; }
    TkelNameOrderedSet* GetReservations() const { return FReservations.Get(); }
    TkelOrderedSet* GetDirectAccrueHourKinds() const { return FDirectAccrueHourKinds.Get(); }
    TkelOrderedSet* GetVacationHourKinds() const { return FVacationHourKinds.Get(); }

    // "VFT": IsOvertimeAccrued, IsSurchargeAccrued, IsExtraWorkedAccrued,
    // IsTravelAccrued, and the tree of each reservation rule (in name order)
    // below it.
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    int32_t FEmployee = 0;
    bool FIsOvertimeDirectAccrued = false;
    bool FIsSurchargeDirectAccrued = false;
    bool FIsOvertimeAccrued = false;
    bool FIsSurchargeAccrued = false;
    bool FIsExtraWorkedAccrued = false;
    bool FIsTravelAccrued = false;
    double FMaxOvertimeDirectAccrue = 0;
    double FMaxSurchargeDirectAccrue = 0;
    rtl::ItemRef<TkelNameOrderedSet> FReservations;
    rtl::ItemRef<TkelOrderedSet> FDirectAccrueHourKinds;
    rtl::ItemRef<TkelOrderedSet> FVacationHourKinds;
};
