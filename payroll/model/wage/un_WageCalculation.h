// Wage-calculation definitions: the expression trees that drive the evaluation
// of an employee for a period (the calculation, the journal, report and payment
// data, the initial period and the settings), as they apply to employees
// (TWageCalculation) and as stored for an evaluated period
// (TStoredWageCalculation).
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "kelSets.h"

#include <cstdint>
#include <string>

#include "kelExpression.h"

// Published: ID, Description, Calculation, ReportData, JournalData, Settings;
// every tree and the settings set held by one item reference. Persisted with
// its published properties and one blob per tree (a binary document holding
// the tree under the blob's name, not compressed).
class TCustomWageCalculation : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TCustomWageCalculation)
public:
    TCustomWageCalculation() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    TkelExpressionTree* GetCalculation() const { return FCalculation.Get(); }
    void SetCalculation(TkelExpressionTree* Value) { FCalculation.Reset(Value); }
    TkelExpressionTree* GetReportData() const { return FReportData.Get(); }
    void SetReportData(TkelExpressionTree* Value) { FReportData.Reset(Value); }
    TkelExpressionTree* GetJournalData() const { return FJournalData.Get(); }
    void SetJournalData(TkelExpressionTree* Value) { FJournalData.Reset(Value); }
    TkelNameOrderedSet* GetSettings() const { return FSettings.Get(); }
    void SetSettings(TkelNameOrderedSet* Value) { FSettings.Reset(Value); }

    // By Description in descending text order. EInvalidCast "Invalid typecast.
    // TCustomWageCalculation expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // Define: the published properties, then the blobs "Calculation",
    // "ReportData", "PaymentData", "Settings", "JournalData". Write: the
    // published properties, then "Calculation", "JournalData", "ReportData"
    // and "Settings". Read: the published properties, then "Calculation",
    // "JournalData" and "ReportData", an empty blob giving an empty tree named
    // like the blob. The settings are not read back.
    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    std::string FDescription;
    rtl::ItemRef<TkelExpressionTree> FCalculation;
    rtl::ItemRef<TkelExpressionTree> FReportData;
    rtl::ItemRef<TkelExpressionTree> FJournalData;
    rtl::ItemRef<TkelNameOrderedSet> FSettings;
};

// What the evaluation of a calculation would keep between runs; nothing uses
// it yet, so it holds nothing.
class TWageCalculationEvaluator : public rtl::TObject {
    RTL_DECLARE_CLASS(TWageCalculationEvaluator)
};

// The definition an employee points to. Adds the published trees
// InitialPeriod and PaymentData and an evaluator made after every read.
class TWageCalculation : public TCustomWageCalculation {
    RTL_DECLARE_CLASS(TWageCalculation)
public:
    TWageCalculation() = default;
    ~TWageCalculation() override;

    TkelExpressionTree* GetInitialPeriod() const { return FInitialPeriod.Get(); }
    void SetInitialPeriod(TkelExpressionTree* Value) { FInitialPeriod.Reset(Value); }
    TkelExpressionTree* GetPaymentData() const { return FPaymentData.Get(); }
    void SetPaymentData(TkelExpressionTree* Value) { FPaymentData.Reset(Value); }
    TWageCalculationEvaluator* Evaluator() const { return FEvaluator.Get(); }

    // The inherited read, then "InitialPeriod" (an empty blob gives an empty
    // tree) and "PaymentData" (an empty blob gives the tree "PaymentData" with
    // the empty nodes "NetWage", "SavingsWage" and "CourseOfLifeWage"); then a
    // new evaluator.
    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    // The inherited definition, then the blob "InitialPeriod".
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    // The inherited write, then the blobs "InitialPeriod" and "PaymentData".
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

    // The payment tree of a calculation stored without one.
    static TkelExpressionTree* NewPaymentData();

private:
    rtl::ItemRef<TkelExpressionTree> FInitialPeriod;
    rtl::ItemRef<TkelExpressionTree> FPaymentData;
    rtl::Owned<TWageCalculationEvaluator> FEvaluator;
};

// The copy of a calculation that evaluated a tax period. Published in
// addition: StoredCalculation, Period (the wage period it was stored for).
class TStoredWageCalculation : public TCustomWageCalculation {
    RTL_DECLARE_CLASS(TStoredWageCalculation)
public:
    TStoredWageCalculation() = default;

    int32_t GetStoredCalculation() const { return FStoredCalculation; }
    void SetStoredCalculation(int32_t Value) { FStoredCalculation = Value; }
    int32_t GetPeriod() const { return FPeriod; }
    void SetPeriod(int32_t Value) { FPeriod = Value; }

private:
    int32_t FStoredCalculation = 0;
    int32_t FPeriod = 0;
};
