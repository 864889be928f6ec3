// Settlements that pay out a reservation in a wage period: vacation and
// free-time hours at the hourly wage of the employee's function (with the
// supplements when so set), and the holiday allowance and end-of-year payment
// as amounts.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <string>

class TEmployeeFunction;
class TWagePeriod;

// The names of a settlement's relations.
class TEmployeeSettlementRelationNames {
public:
    static std::string Period() { return "Period"; }
    static std::string EmployeeFunction() { return "EmployeeFunction"; }
};

// Published: ID, Employee, IsCompleteSettled, SettledValue (hours for vacation
// and free time, an amount for the others). The wage period and the
// employee's function are held by one item reference each. No settlement
// equals another (itself included). Persisted with its published properties
// and the one-to-one relations "Period" and "EmployeeFunction" (by their ID);
// an unset relation is written as none and read back as none.
class TEmployeeSettlement : public TkelItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TEmployeeSettlement)
public:
    TEmployeeSettlement();
    ~TEmployeeSettlement() override;
    TEmployeeSettlement(const TEmployeeSettlement&) = delete;
    TEmployeeSettlement& operator=(const TEmployeeSettlement&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    bool GetIsCompleteSettled() const { return FIsCompleteSettled; }
    void SetIsCompleteSettled(bool Value) { FIsCompleteSettled = Value; }
    double GetSettledValue() const { return FSettledValue; }
    void SetSettledValue(double Value) { FSettledValue = Value; }
    TWagePeriod* GetPeriod() const { return FPeriod.Get(); }
    void SetPeriod(TWagePeriod* Value);
    TEmployeeFunction* GetEmployeeFunction() const { return FEmployeeFunction.Get(); }
    void SetEmployeeFunction(TEmployeeFunction* Value);

    bool IsEqual(rtl::TObject*) override { return false; }

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

    // What the settlement pays for the tax employee (an IHourlyWageEmployee).
    virtual double GetSettlementValue(rtl::TObject* TaxEmployee) = 0;

protected:
    // -1 when completely settled, else SettledValue.
    double SettledAmount() const { return FIsCompleteSettled ? -1 : FSettledValue; }

private:
    int32_t FID = 0;
    int32_t FEmployee = 0;
    bool FIsCompleteSettled = false;
    double FSettledValue = 0;
    rtl::ItemRef<TWagePeriod> FPeriod;
    rtl::ItemRef<TEmployeeFunction> FEmployeeFunction;
};

// Published in addition: HasSupplementsIncluded.
class TVacationFreeTimeSettlement : public TEmployeeSettlement {
    RTL_DECLARE_CLASS(TVacationFreeTimeSettlement)
public:
    TVacationFreeTimeSettlement() = default;

    bool GetHasSupplementsIncluded() const { return FHasSupplementsIncluded; }
    void SetHasSupplementsIncluded(bool Value) { FHasSupplementsIncluded = Value; }

    // SettledValue hours at the function's HourlyWage (0 without a function),
    // raised, when HasSupplementsIncluded, by every supplement of the tax
    // employee (in set order) that applies to the function on any project.
    // EInvalidCast "Invalid class typecast" when TaxEmployee is no tax
    // employee.
    double GetSettlementValue(rtl::TObject* TaxEmployee) override;

private:
    bool FHasSupplementsIncluded = false;
};

// -1 when completely settled, else SettledValue.
class THolidayAllowanceSettlement : public TEmployeeSettlement {
    RTL_DECLARE_CLASS(THolidayAllowanceSettlement)
public:
    THolidayAllowanceSettlement() = default;
    double GetSettlementValue(rtl::TObject* TaxEmployee) override;
};

// -1 when completely settled, else SettledValue.
class TEndYearsPaymentSettlement : public TEmployeeSettlement {
    RTL_DECLARE_CLASS(TEndYearsPaymentSettlement)
public:
    TEndYearsPaymentSettlement() = default;
    double GetSettlementValue(rtl::TObject* TaxEmployee) override;
};
