// An allowance (or deduction) paid with an employee's wage in a wage period.
#pragma once

#include "un_EmployeeRecord.h"

#include <string>

class TEmployeeWagedAllowancesRelationNames {
public:
    static std::string Period() { return TEmployeeRecordRelationNames::Period(); }
};

// Published: ID, Employee, Description, AllowanceID, AllowanceValue,
// AllowanceCumulativeValue, AllowanceDeduction, AllowanceKind, PerKind,
// ProjectID, BankID, BankAccount, BookingDescription, BookingName, City,
// NrSVDays, Period. Persisted with its published properties and the wage
// period.
class TEmployeeWagedAllowances : public TEmployeePeriodRecord {
    RTL_DECLARE_CLASS(TEmployeeWagedAllowances)
public:
    TEmployeeWagedAllowances() = default;

    std::string Description;
    int32_t AllowanceID = 0;
    double AllowanceValue = 0;
    double AllowanceCumulativeValue = 0;
    bool AllowanceDeduction = false;
    int32_t AllowanceKind = 0;
    int32_t PerKind = 0;
    int32_t ProjectID = 0;
    int32_t BankID = 0;
    std::string BankAccount;
    std::string BookingDescription;
    std::string BookingName;
    std::string City;
    int32_t NrSVDays = 0;

    // By Employee, then Period. EInvalidCast "Invalid typecast.
    // TEmployeeWagedAllowances expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;
};
