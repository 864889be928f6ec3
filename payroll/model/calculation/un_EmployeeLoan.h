// A loan granted to an employee in a wage period.
#pragma once

#include "un_EmployeeRecord.h"
#include "un_EmployeeSupport.h"

#include <string>

class TEmployeeLoanTreeNames {
public:
    static std::string Description() { return "Description"; }
    static std::string LoanValue() { return "LoanValue"; }
};

class TEmployeeLoanRelationNames {
public:
    static std::string Period() { return TEmployeeRecordRelationNames::Period(); }
};

// Published: ID, Employee, Name, Description, LoanValue, Period. Persisted
// with its published properties and the wage period.
class TEmployeeLoan : public TEmployeePeriodRecord, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployeeLoan)
public:
    TEmployeeLoan() = default;

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    double GetLoanValue() const { return FLoanValue; }
    void SetLoanValue(double Value) { FLoanValue = Value; }

    // By Employee, then Name (TCompare::Strings, descending), then Period.
    // EInvalidCast "Invalid typecast. TEmployeeLoan expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // Named after the loan: Description and LoanValue.
    TkelExpressionTree* CreateExpressionTree() override;

private:
    std::string FName;
    std::string FDescription;
    double FLoanValue = 0;
};
