// The employment facts of one employee in one wage period that the wage
// calculation's expressions need besides hours and money items: service and
// branch dates, long unemployment, savings schemes, the default function's
// wage figures, and (read from the payroll database when the tree is built)
// quarter-to-date journal figures, the employer's collective agreement code,
// end-of-year allowance values and the default function's wage.
#pragma once

#include "un_EmployeeRecord.h"
#include "un_EmployeeSupport.h"

#include <cstdint>
#include <string>
#include <vector>

class TEmployeePeriodExtraDataRelationNames {
public:
    static std::string Period() { return TEmployeeRecordRelationNames::Period(); }
    static std::string BranchDate() { return "BranchDate"; }
    static std::string InService() { return "InService"; }
    static std::string OutOfService() { return "OutOfService"; }
    static std::string SFStartDate() { return "SFStartDate"; }
    static std::string LongUnemployedStartDate() { return "LongUnemployedStartDate"; }
};

class TEmployeePeriodExtraDataTreeNames {
public:
    static std::string PeriodExtraData() { return "PeriodExtraData"; }
    static std::string EndyearValuePayedByAllowanceGross() { return "EndyearValuePayedByAllowanceGross"; }
    static std::string EndyearValuePayedByAllowanceNett() { return "EndyearValuePayedByAllowanceNett"; }
    static std::string EndyearMaxNetAllowance() { return "EndyearMaxNetAllowance"; }
};

// Published: ID, Employee, Period, InService, OutOfService (the null date
// 0001-01-01 when the employee does not leave in this period's run),
// BranchDate, ApplyLongUnemploymentReduction, LongUnemployedStartDate,
// TextRuleOne, TextRuleTwo, SaveAsYouEarnValue, SaveRegulationKind (2 save as
// you earn, 3 life course), SFWageGroupId, SFFunctionLevelID, SFHourWage,
// SFStartDate, SFNrExperienceYearsByStart (the default function's figures),
// LevensloopValue, StandardHours, KodeSoortLoner, PartOfBoardData,
// SaveYouEarnProject, SaveYouEarnContract, MainLabourContractID, FullTimer (1
// full time), FulltimeYearSalary, Departement, ApplyOvergangPremieVrijstelling,
// FirstHourWageYear. Dates held by one item reference each; a missing date
// counts as the null date. Persisted with its published properties, the five
// dates and the wage period.
class TEmployeePeriodExtraData : public TEmployeePeriodRecord, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployeePeriodExtraData)
public:
    TEmployeePeriodExtraData();
    ~TEmployeePeriodExtraData() override;

    TkelDate* GetInService() const { return FInService.Get(); }
    void SetInService(TkelDate* Value);
    TkelDate* GetOutOfService() const { return FOutOfService.Get(); }
    void SetOutOfService(TkelDate* Value);
    TkelDate* GetBranchDate() const { return FBranchDate.Get(); }
    void SetBranchDate(TkelDate* Value);
    TkelDate* GetLongUnemployedStartDate() const { return FLongUnemployedStartDate.Get(); }
    void SetLongUnemployedStartDate(TkelDate* Value);
    TkelDate* GetSFStartDate() const { return FSFStartDate.Get(); }
    void SetSFStartDate(TkelDate* Value);

    bool ApplyLongUnemploymentReduction = false;
    std::string TextRuleOne;
    std::string TextRuleTwo;
    double SaveAsYouEarnValue = 0;
    int32_t SaveRegulationKind = 0;
    int32_t SFWageGroupId = 0;
    int32_t SFFunctionLevelID = 0;
    double SFHourWage = 0;
    double SFNrExperienceYearsByStart = 0;
    double LevensloopValue = 0;
    double StandardHours = 0;
    int32_t KodeSoortLoner = 0;
    std::string PartOfBoardData;
    int32_t SaveYouEarnProject = 0;
    int32_t SaveYouEarnContract = 0;
    int32_t MainLabourContractID = 0;
    int32_t FullTimer = 0;
    double FulltimeYearSalary = 0;
    int32_t Departement = 0;
    bool ApplyOvergangPremieVrijstelling = false;
    double FirstHourWageYear = 0;

    // By Employee. EInvalidCast "Invalid typecast. TEmployeePeriodExtraData
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // "PeriodExtraData" with the values derived from the dates and the
    // figures read from the payroll database (the default database name).
    // Every tree has the three end-of-year entries. EMissingWagePeriod
    // without a period.
    TkelExpressionTree* CreateExpressionTree() override;

    struct TQuarterFigures {
        double QuarterWage = 0;
        double QuarterTax = 0;
        double QuarterLabourDeduction = 0;
    };
    // The sums of the journal over the periods of the calendar quarter of
    // AdminYear that holds the period's end, before the period itself; all 0
    // when the period is the quarter's first (no journal query then). The
    // periods are found in TBL_WAGE_PERIODS, whose ids number them from 1.
    TQuarterFigures ReadQuarterFigures() const;
    // The ids of the quarter's periods before the period, found as
    // ReadQuarterFigures does.
    std::vector<int32_t> QuarterPeriodsBefore() const;

    struct TDefaultFunctionWage {
        double HourWage = 0;
        double Supplements = 0;
    };
    // The default function's hour wage and the sum of its supplements: a
    // percentage of the hour wage (rounded half up to cents) or an amount,
    // over the supplements with a value above 0.
    TDefaultFunctionWage ReadDefaultFunctionWage() const;

    // The statements, line by line.
    static std::vector<std::string> QuarterSettingsStatement(int32_t Employee);
    static std::vector<std::string> WagePeriodsStatement();
    static std::vector<std::string> QuarterJournalStatement(int32_t Employee, const std::vector<int32_t>& Periods);
    static std::vector<std::string> CollectiveAgreementStatement();
    static std::vector<std::string> EndOfYearStatement(int32_t Period, int32_t Employee);
    static std::vector<std::string> NetEndOfYearStatement(int32_t Employee);
    static std::vector<std::string> DefaultFunctionStatement(int32_t Employee);

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    // Whether the employee's payroll settings ask for quarter figures.
    bool WantsQuarterFigures() const;
    void AddServiceEntries(TkelExpressionTree* Tree) const;
    void AddEndOfYearEntries(TkelExpressionTree* Tree) const;

    rtl::ItemRef<TkelDate> FInService;
    rtl::ItemRef<TkelDate> FOutOfService;
    rtl::ItemRef<TkelDate> FBranchDate;
    rtl::ItemRef<TkelDate> FLongUnemployedStartDate;
    rtl::ItemRef<TkelDate> FSFStartDate;
};
