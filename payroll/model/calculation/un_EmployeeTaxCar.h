// A company car put at an employee's disposal, with the days of a wage
// period it was in use and its catalogue value prorated to them.
#pragma once

#include "un_EmployeeRecord.h"
#include "un_EmployeeSupport.h"

#include <string>

class TEmployeeTaxCarTreeNames {
public:
    static std::string Description() { return "Description"; }
    static std::string LicensePlate() { return "LicensePlate"; }
    static std::string Brand() { return "Brand"; }
    static std::string Model() { return "Model"; }
    static std::string OwnerShip() { return "OwnerShip"; }
    static std::string DaysInUseThisPeriod() { return "DaysInUseThisPeriod"; }
    static std::string CatalogusValue() { return "CatalogusValue"; }
    static std::string IsFiscaleBijtelling() { return "IsFiscaleBijtelling"; }
    static std::string IsPrivateUse() { return "IsPrivateUse"; }
};

class TEmployeeTaxCarRelationNames {
public:
    static std::string Period() { return TEmployeeRecordRelationNames::Period(); }
    static std::string LowerBound() { return "Lowerbound"; }
    static std::string UpperBound() { return "Upperbound"; }
};

// Published: ID, Employee, Name, DaysInUse, Description, IsFiscaleBijtelling,
// FiscalAdd (a percentage), IsPrivateUse, CatalogusValue, LicensePlate,
// LowerBound, UpperBound, Brand, Model, OwnerShip, Period; the dates held by
// one item reference each (an upper bound that is the null date 0001-01-01,
// or none, leaves the use open). Persisted with its published properties, the
// dates "Lowerbound" and "Upperbound" and the wage period.
class TEmployeeTaxCar : public TEmployeePeriodRecord, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployeeTaxCar)
public:
    TEmployeeTaxCar();
    ~TEmployeeTaxCar() override;

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    int32_t GetDaysInUse() const { return FDaysInUse; }
    void SetDaysInUse(int32_t Value) { FDaysInUse = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    bool GetIsFiscaleBijtelling() const { return FIsFiscaleBijtelling; }
    void SetIsFiscaleBijtelling(bool Value) { FIsFiscaleBijtelling = Value; }
    int32_t GetFiscalAdd() const { return FFiscalAdd; }
    void SetFiscalAdd(int32_t Value) { FFiscalAdd = Value; }
    bool GetIsPrivateUse() const { return FIsPrivateUse; }
    void SetIsPrivateUse(bool Value) { FIsPrivateUse = Value; }
    int32_t GetCatalogusValue() const { return FCatalogusValue; }
    void SetCatalogusValue(int32_t Value) { FCatalogusValue = Value; }
    const std::string& GetLicensePlate() const { return FLicensePlate; }
    void SetLicensePlate(const std::string& Value) { FLicensePlate = Value; }
    TkelDate* GetLowerBound() const { return FLowerBound.Get(); }
    void SetLowerBound(TkelDate* Value);
    TkelDate* GetUpperBound() const { return FUpperBound.Get(); }
    void SetUpperBound(TkelDate* Value);
    const std::string& GetBrand() const { return FBrand; }
    void SetBrand(const std::string& Value) { FBrand = Value; }
    const std::string& GetModel() const { return FModel; }
    void SetModel(const std::string& Value) { FModel = Value; }
    const std::string& GetOwnerShip() const { return FOwnerShip; }
    void SetOwnerShip(const std::string& Value) { FOwnerShip = Value; }

    // By Employee, then Name (TCompare::Strings, descending), then Period.
    // EInvalidCast "Invalid typecast. TEmployeeTaxCar expected." for another
    // class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // The days of the wage period the car was in use (from the later of the
    // two lower bounds to the earlier of the two upper bounds, both counted;
    // 0 when that is no day), stored in DaysInUse. EMissingWagePeriod without
    // a period.
    int32_t CalculateDaysInUse();
    // CatalogusValue times the share of the period's days the car was in use
    // (at most all of them), truncated towards zero. Updates DaysInUse.
    int32_t GetPeriodCatalogusValue();

    // Named after the car: Description, LicensePlate, Brand, Model, OwnerShip,
    // DaysInUseThisPeriod (CalculateDaysInUse), CatalogusValue,
    // IsFiscaleBijtelling, IsPrivateUse.
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    std::string FName;
    int32_t FDaysInUse = 0;
    std::string FDescription;
    bool FIsFiscaleBijtelling = false;
    int32_t FFiscalAdd = 0;
    bool FIsPrivateUse = false;
    int32_t FCatalogusValue = 0;
    std::string FLicensePlate;
    rtl::ItemRef<TkelDate> FLowerBound;
    rtl::ItemRef<TkelDate> FUpperBound;
    std::string FBrand;
    std::string FModel;
    std::string FOwnerShip;
};
