// Supplements that raise an employee's hourly wage: a fixed amount or a
// percentage of the base hourly wage, optionally limited to one of the
// employee's functions and to one project. The tax options hold them in one
// ordered set; the hourly wage asks each whether it applies to the hour being
// valued and for its amount. Code -6 marks the vocational-training (VET)
// bonus.
#pragma once

#include "Exceptions.h"
#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <functional>
#include <string>

class IHourlyWageEmployee;
class TEmployee;
class TEmployeeFunction;
class THourItem;
class TkelOrderedSet;

namespace rtl {
template <class E>
struct EnumTraits;
}

RTL_DECLARE_EXCEPTION(ESupplementException, rtl::Exception)
RTL_DECLARE_EXCEPTION(ENotCachedException, ESupplementException)

enum TEmployeeSupplementType : uint8_t { stAmount = 0, stPercentage = 1 };
template <>
struct rtl::EnumTraits<TEmployeeSupplementType> {
    static const rtl::EnumInfo& Info();
};

// The names of a supplement's relations and stored value.
class TEmployeeSupplementRelationNames {
public:
    static std::string Employee() { return "Employee"; }
    static std::string EmployeeFunction() { return "EmployeeFunction"; }
    static std::string SupplementValue() { return "SupplementValue"; }
};

// Published: SupplementType, SupplementCode, ID, IsAppliedToFunction,
// EmployeeFunction, IsAppliedToProject, Project, Description. Besides:
// Employee, SupplementValue (the amount, or the percentage), and the cached
// amount of the last Calculate. Ordered by object identity. Objects are held
// by one item reference each. Persisted with the published properties, the
// real "SupplementValue" and the one-to-one relations "Employee" and
// "EmployeeFunction" (read only when IsAppliedToFunction); an unset relation
// is written as none and read back as none.
class TEmployeeSupplement : public TkelReferenceOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TEmployeeSupplement)
public:
    TEmployeeSupplement();
    ~TEmployeeSupplement() override;
    TEmployeeSupplement(const TEmployeeSupplement&) = delete;
    TEmployeeSupplement& operator=(const TEmployeeSupplement&) = delete;

    TEmployeeSupplementType GetSupplementType() const { return FSupplementType; }
    void SetSupplementType(TEmployeeSupplementType Value) { FSupplementType = Value; }
    int32_t GetSupplementCode() const { return FSupplementCode; }
    void SetSupplementCode(int32_t Value) { FSupplementCode = Value; }
    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    bool GetIsAppliedToFunction() const { return FIsAppliedToFunction; }
    void SetIsAppliedToFunction(bool Value) { FIsAppliedToFunction = Value; }
    TEmployeeFunction* GetEmployeeFunction() const { return FEmployeeFunction.Get(); }
    void SetEmployeeFunction(TEmployeeFunction* Value);
    bool GetIsAppliedToProject() const { return FIsAppliedToProject; }
    void SetIsAppliedToProject(bool Value) { FIsAppliedToProject = Value; }
    int32_t GetProject() const { return FProject; }
    void SetProject(int32_t Value) { FProject = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    TEmployee* GetEmployee() const { return FEmployee.Get(); }
    void SetEmployee(TEmployee* Value);
    double GetSupplementValue() const { return FSupplementValue; }
    virtual void SetSupplementValue(double Value) { FSupplementValue = Value; }
    bool GetIsCached() const { return FIsCached; }

    // Whether the supplement applies to an hour of Function on Project: when
    // limited to a function, only to that function (an unset function on
    // either side applies to none); when limited to a project, only to that
    // project.
    bool AppliesTo(TEmployeeFunction* Function, int32_t Project);
    // AppliesTo with the hour item's function and project.
    bool AppliesToHourItem(THourItem* Item);
    // The sum of Amount over the supplements of Supplements (in set order;
    // none for nil) that apply to Function on Project.
    static double SumApplying(TkelOrderedSet* Supplements, TEmployeeFunction* Function, int32_t Project,
                              const std::function<double(TEmployeeSupplement*)>& Amount);

    // The amount of the last Calculate; ENotCachedException "Attempting to
    // retrieve cached value of an uncached supplement." before the first.
    virtual double GetCachedValue();
    // The amount for an hour with base hourly wage BaseHourlyWage, kept as
    // the cached amount: the percentage of the base (half up at 2 decimals),
    // or the fixed amount.
    virtual double Calculate(IHourlyWageEmployee* TaxEmployee, double BaseHourlyWage);
    // The amount Calculate of a plain supplement gives, without caching, for
    // the VET bonus (code -6); 0 for any other code.
    virtual double CalculateVETBonus(IHourlyWageEmployee* TaxEmployee, double BaseHourlyWage);

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

protected:
    // The amount of a plain supplement for BaseHourlyWage.
    double PlainAmount(double BaseHourlyWage) const;
    // Keeps Value as the cached amount; answers it.
    double Cache(double Value);

private:
    TEmployeeSupplementType FSupplementType = stAmount;
    int32_t FSupplementCode = 0;
    int32_t FID = 0;
    bool FIsAppliedToFunction = false;
    rtl::ItemRef<TEmployeeFunction> FEmployeeFunction;
    bool FIsAppliedToProject = false;
    int32_t FProject = 0;
    std::string FDescription;
    rtl::ItemRef<TEmployee> FEmployee;
    double FSupplementValue = 0;
    double FCachedValue = 0;
    bool FIsCached = false;
};

// The code of the VET bonus.
constexpr int32_t VETBonusSupplementCode = -6;
