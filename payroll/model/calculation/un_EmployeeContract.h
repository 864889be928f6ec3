// An employee's labour contract that covers a wage period.
#pragma once

#include "un_EmployeeRecord.h"
#include "un_EmployeeSupport.h"

#include <string>

class TEmployeeContractTreeNames {
public:
    static std::string Contract() { return "Contract"; }
    static std::string MainKind() { return "MainKind"; }
    static std::string ContractType() { return "ContractType"; }
    static std::string CalculationType() { return "CalculationType"; }
    static std::string StartDate() { return "StartDate"; }
    static std::string EndDate() { return "EndDate"; }
};

class TEmployeeContractRelationNames {
public:
    static std::string StartDate() { return "StartDate"; }
    static std::string EndDate() { return "EndDate"; }
};

// Published: ID, Employee, StartDate, EndDate, Determined, Supplement,
// MainKind, ContractType, CalculationType; the dates held by one item
// reference each. Persisted with its published properties and the dates
// "StartDate" and "EndDate".
class TEmployeeContract : public TEmployeeRecord, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployeeContract)
public:
    TEmployeeContract();
    ~TEmployeeContract() override;

    TkelDate* GetStartDate() const { return FStartDate.Get(); }
    void SetStartDate(TkelDate* Value);
    TkelDate* GetEndDate() const { return FEndDate.Get(); }
    void SetEndDate(TkelDate* Value);
    bool GetDetermined() const { return FDetermined; }
    void SetDetermined(bool Value) { FDetermined = Value; }
    bool GetSupplement() const { return FSupplement; }
    void SetSupplement(bool Value) { FSupplement = Value; }
    int32_t GetMainKind() const { return FMainKind; }
    void SetMainKind(int32_t Value) { FMainKind = Value; }
    int32_t GetContractType() const { return FContractType; }
    void SetContractType(int32_t Value) { FContractType = Value; }
    int32_t GetCalculationType() const { return FCalculationType; }
    void SetCalculationType(int32_t Value) { FCalculationType = Value; }

    // By Employee. EInvalidCast "Invalid typecast. TEmployeeContract
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // "Contract": MainKind, ContractType, CalculationType, StartDate, EndDate
    // (the dates as day serials, "0" for the null date and for none).
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    rtl::ItemRef<TkelDate> FStartDate;
    rtl::ItemRef<TkelDate> FEndDate;
    bool FDetermined = false;
    bool FSupplement = false;
    int32_t FMainKind = 0;
    int32_t FContractType = 0;
    int32_t FCalculationType = 0;
};
