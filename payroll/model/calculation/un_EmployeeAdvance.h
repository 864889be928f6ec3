// An advance paid to an employee in a wage period.
#pragma once

#include "un_EmployeeRecord.h"
#include "un_EmployeeSupport.h"

#include <string>

class TEmployeeAdvanceTreeNames {
public:
    static std::string Description() { return "Description"; }
    static std::string AdvanceValue() { return "AdvanceValue"; }
    static std::string WageRoundToAdvance() { return "WageRoundToAdvance"; }
};

class TEmployeeAdvanceRelationNames {
public:
    static std::string Period() { return TEmployeeRecordRelationNames::Period(); }
};

// Published: ID, Employee, Name, Description, AdvanceValue,
// WageRoundToAdvance, Period. Persisted with its published properties and
// the wage period.
class TEmployeeAdvance : public TEmployeePeriodRecord, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployeeAdvance)
public:
    TEmployeeAdvance() = default;

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    double GetAdvanceValue() const { return FAdvanceValue; }
    void SetAdvanceValue(double Value) { FAdvanceValue = Value; }
    bool GetWageRoundToAdvance() const { return FWageRoundToAdvance; }
    void SetWageRoundToAdvance(bool Value) { FWageRoundToAdvance = Value; }

    // By Employee, then Name (TCompare::Strings, descending), then Period.
    // EInvalidCast "Invalid typecast. TEmployeeAdvance expected." for another
    // class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // Named after the advance: Description, AdvanceValue, WageRoundToAdvance.
    TkelExpressionTree* CreateExpressionTree() override;

private:
    std::string FName;
    std::string FDescription;
    double FAdvanceValue = 0;
    bool FWageRoundToAdvance = false;
};
