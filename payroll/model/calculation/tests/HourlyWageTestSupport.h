// Shared pieces of the hourly-wage tests: a tax employee of the test's own
// (the employee, the wage period, the supplements and the hour settings) and
// the objects it is built from.
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelSets.h"
#include "un_Employee.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeSupplement.h"
#include "un_HourSettings.h"
#include "un_HourlyWageEmployee.h"
#include "un_PersonalData.h"
#include "un_WagePeriod.h"

#include <cstdint>

namespace hourlywagetest {

class TTestTaxEmployee : public TkelNonReferenceCountedInterfacedObject, public virtual IHourlyWageEmployee {
    RTL_DECLARE_CLASS(TTestTaxEmployee)
public:
    TTestTaxEmployee() = default;

    TEmployee* GetWageEmployee() override { return Employee.Get(); }
    TWagePeriod* GetActiveWagePeriod() override { return Period.Get(); }
    TkelOrderedSet* GetSupplements() override { return Supplements.Get(); }
    TTaxHourSettings* GetHourSettings() override { return Settings.Get(); }

    // Adds a supplement (the set holds it); answers it.
    TEmployeeSupplement* Add(TEmployeeSupplement* Supplement)
    {
        Supplements->Add(Supplement);
        return Supplement;
    }

    rtl::ItemRef<TEmployee> Employee;
    rtl::ItemRef<TWagePeriod> Period;
    rtl::Owned<TkelOrderedSet> Supplements{rtl::New<TkelOrderedSet>()};
    rtl::Owned<TTaxHourSettings> Settings{new TTaxHourSettings()};
};

// A new employee Id born on Birth (nil: no birth date), in the branch since
// InBranch (nil: none); the caller's.
inline TEmployee* NewEmployee(int32_t Id, TkelDate* Birth, TkelDate* InBranch = nullptr)
{
    auto* employee = new TEmployee();
    employee->SetID(Id);
    auto* data = new TPersonalData();
    data->SetBirthDate(Birth);
    employee->SetPersonalData(data);
    employee->SetInBranch(InBranch);
    return employee;
}

// A new function Id with HourlyWage, active from Start (nil: no active
// period), in wage group Group (0: none).
inline TEmployeeFunction* NewFunction(int32_t Id, double HourlyWage, TkelDate* Start = nullptr, int32_t Group = 0)
{
    auto* function = new TEmployeeFunction();
    function->SetID(Id);
    function->SetHourlyWage(HourlyWage);
    if (Start)
        function->SetActivePeriod(new TkelDatePeriod(Start, nullptr));
    if (Group) {
        auto* group = new TWageGroup();
        group->SetCategoryID(Group);
        function->SetWageGroup(group);
    }
    return function;
}

// A new plain supplement of Type and Value with Code.
inline TEmployeeSupplement* NewSupplement(TEmployeeSupplementType Type, double Value, int32_t Code = 1)
{
    auto* supplement = new TEmployeeSupplement();
    supplement->SetSupplementType(Type);
    supplement->SetSupplementValue(Value);
    supplement->SetSupplementCode(Code);
    return supplement;
}

}  // namespace hourlywagetest
