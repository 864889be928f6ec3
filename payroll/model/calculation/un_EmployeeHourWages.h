// An hour wage of an employee in a wage period: one of the employee's
// functions with one supplement of the period that applies to it (or none).
#pragma once

#include "un_EmployeeRecord.h"

#include <string>

class TEmployeeHourWagesRelationNames {
public:
    static std::string Period() { return TEmployeeRecordRelationNames::Period(); }
    // The column the hour wages' reader gives SuppementFunctionId under.
    static std::string SupplementFunctionId() { return "SupplementFunctionId"; }
};

// Published: ID, Employee, FunctionDescription, FunctionId, FunctionCode,
// HourWage, SupplementDescription, SuppementFunctionId, SupplementValue,
// ProjectDescription, SupplementProjectId, Period, SupplementId. Persisted
// with its published properties, the integer "SupplementFunctionId", which
// carries SuppementFunctionId (the reader gives it under that name), and the
// wage period.
class TEmployeeHourWages : public TEmployeePeriodRecord {
    RTL_DECLARE_CLASS(TEmployeeHourWages)
public:
    TEmployeeHourWages() = default;

    std::string FunctionDescription;
    int32_t FunctionId = 0;
    int32_t FunctionCode = 0;
    double HourWage = 0;
    std::string SupplementDescription;
    int32_t SuppementFunctionId = 0;
    double SupplementValue = 0;
    std::string ProjectDescription;
    int32_t SupplementProjectId = 0;
    int32_t SupplementId = 0;

    // By Employee, then Period. EInvalidCast "Invalid typecast.
    // TEmployeeHourWages expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;
};
