// A net component of an employee's wage in a wage period: an advance, a loan,
// or an allowance or deduction calculated net.
#pragma once

#include "un_EmployeeRecord.h"

#include <string>

class TEmployeeNettoComponentsRelationNames {
public:
    static std::string Period() { return TEmployeeRecordRelationNames::Period(); }
};

// Published: ID, Employee, Description, NettoValue, NettoCumulativeValue,
// NettoDeduction, Period. Persisted with its published properties and the
// wage period.
class TEmployeeNettoComponents : public TEmployeePeriodRecord {
    RTL_DECLARE_CLASS(TEmployeeNettoComponents)
public:
    TEmployeeNettoComponents() = default;

    std::string Description;
    double NettoValue = 0;
    double NettoCumulativeValue = 0;
    bool NettoDeduction = false;

    // By Employee, then Period. EInvalidCast "Invalid typecast.
    // TEmployeeNettoComponents expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;
};
