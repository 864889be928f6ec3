// Wage periods, tax years and tax periods: the numbered pay periods of the
// payroll calendar, and per employee the tax years with one tax period per
// wage period, which remember whether they were evaluated and keep the
// evaluated data tree. A tax year picks the period to work on (the active
// calculation period: the first period not evaluated, with the period before
// it) and everything publishes itself as expression trees.
#pragma once

#include "Exceptions.h"
#include "Handles.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "kelSets.h"
#include "un_EmployeeSupport.h"

#include <cstdint>
#include <string>
#include <vector>

#include "kelExpression.h"
#include "un_WageCalculation.h"

class TTaxYearCalculationPeriod;

// A tax period whose wage period is missing (its record was not found) cannot
// publish itself: its tree is named and filled from the wage period.
RTL_DECLARE_EXCEPTION(EMissingWagePeriod, rtl::Exception)

// One numbered pay period. Published: LowerBound, UpperBound, Nr (inherited;
// ordered by Nr first), ID (-1 when new), Description, Attributes, PayDate,
// DeclarationLowerBound, DeclarationUpperBound, FiscalWagePrevYear. Trees and
// dates are held by one item reference.
class TWagePeriod : public TkelNumberedDatePeriod,
                    public virtual IkelRelationalSerializable,
                    public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TWagePeriod)
public:
    TWagePeriod() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    TkelExpressionTree* GetAttributes() const { return FAttributes.Get(); }
    void SetAttributes(TkelExpressionTree* Value) { FAttributes.Reset(Value); }
    TkelDate* GetPayDate() const { return FPayDate.Get(); }
    void SetPayDate(TkelDate* Value) { FPayDate.Reset(Value); }
    TkelDate* GetDeclarationLowerBound() const { return FDeclarationLowerBound.Get(); }
    void SetDeclarationLowerBound(TkelDate* Value) { FDeclarationLowerBound.Reset(Value); }
    TkelDate* GetDeclarationUpperBound() const { return FDeclarationUpperBound.Get(); }
    void SetDeclarationUpperBound(TkelDate* Value) { FDeclarationUpperBound.Reset(Value); }
    int32_t GetFiscalWagePrevYear() const { return FFiscalWagePrevYear; }
    void SetFiscalWagePrevYear(int32_t Value) { FFiscalWagePrevYear = Value; }

    // The days from LowerBound to UpperBound (both included) that are neither
    // Saturday nor Sunday; 0 when the upper bound lies before the lower one
    // or a bound is missing.
    int32_t WorkableDays() const;

    // "WagePeriod<Nr>" with the dates as day serials (days since 1899-12-30,
    // the null date 0), "FiscalWagePrevYear" and the attribute tree with its
    // root.
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = -1;
    std::string FDescription;
    rtl::ItemRef<TkelExpressionTree> FAttributes;
    rtl::ItemRef<TkelDate> FPayDate;
    rtl::ItemRef<TkelDate> FDeclarationLowerBound;
    rtl::ItemRef<TkelDate> FDeclarationUpperBound;
    int32_t FFiscalWagePrevYear = 0;
};

// The names of a tax period's relations and blobs.
class TTaxPeriodRelationNames {
public:
    static std::string Period() { return "Period"; }
    static std::string WageCalculation() { return "WageCalculation"; }
    static std::string DataTree() { return "DataTree"; }
    static std::string JournalTree() { return "JournalTree"; }
    static std::string ReportTree() { return "ReportTree"; }
};

// One wage period of an employee's tax year. Published: ID, TaxYear (the
// owning year's identifier), DataTree, JournalTree, ReportTree, Period,
// IsEvaluated, WageCalculation, Employee, JournalWritten. Everything held by
// one item reference, so that a period read through a reader stays valid
// after the reader's items are gone.
class TTaxPeriod : public TkelOrderedItem,
                   public virtual IkelRelationalSerializable,
                   public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTaxPeriod)
public:
    TTaxPeriod() = default;
    ~TTaxPeriod() override;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetTaxYear() const { return FTaxYear; }
    void SetTaxYear(int32_t Value) { FTaxYear = Value; }
    TkelExpressionTree* GetDataTree() const { return FDataTree.Get(); }
    void SetDataTree(TkelExpressionTree* Value) { FDataTree.Reset(Value); }
    TkelExpressionTree* GetJournalTree() const { return FJournalTree.Get(); }
    void SetJournalTree(TkelExpressionTree* Value) { FJournalTree.Reset(Value); }
    TkelExpressionTree* GetReportTree() const { return FReportTree.Get(); }
    void SetReportTree(TkelExpressionTree* Value) { FReportTree.Reset(Value); }
    TWagePeriod* GetPeriod() const { return FPeriod.Get(); }
    void SetPeriod(TWagePeriod* Value) { FPeriod.Reset(Value); }
    bool GetIsEvaluated() const { return FIsEvaluated; }
    void SetIsEvaluated(bool Value) { FIsEvaluated = Value; }
    TStoredWageCalculation* GetWageCalculation() const { return FWageCalculation.Get(); }
    void SetWageCalculation(TStoredWageCalculation* Value) { FWageCalculation.Reset(Value); }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    TkelDate* GetJournalWritten() const { return FJournalWritten.Get(); }
    void SetJournalWritten(TkelDate* Value) { FJournalWritten.Reset(Value); }

    // By wage period (period order; a missing period first), then by TaxYear.
    // EInvalidCast "Invalid typecast. TTaxPeriod expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // "TaxPeriod<Nr>": the wage period's values directly below the root and,
    // when evaluated, the data tree with its root. EMissingWagePeriod without
    // a wage period.
    TkelExpressionTree* CreateExpressionTree() override;
    // The wage period, or EMissingWagePeriod.
    TWagePeriod* RequirePeriod() const;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    int32_t FTaxYear = 0;
    rtl::ItemRef<TkelExpressionTree> FDataTree;
    rtl::ItemRef<TkelExpressionTree> FJournalTree;
    rtl::ItemRef<TkelExpressionTree> FReportTree;
    rtl::ItemRef<TWagePeriod> FPeriod;
    bool FIsEvaluated = false;
    rtl::ItemRef<TStoredWageCalculation> FWageCalculation;
    int32_t FEmployee = 0;
    rtl::ItemRef<TkelDate> FJournalWritten;
};

// The period to work on: Active, and Predecessor (nil for the first period of
// the year). Neither is owned.
class TTaxYearCalculationPeriod : public TkelNonReferenceCountedInterfacedObject,
                                  public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTaxYearCalculationPeriod)
public:
    TTaxYearCalculationPeriod(TTaxPeriod* Active, TTaxPeriod* Predecessor)
        : FActive(Active), FPredecessor(Predecessor)
    {
    }

    TTaxPeriod* GetActive() const { return FActive; }
    TTaxPeriod* GetPredecessor() const { return FPredecessor; }

    // "Periods" with the node "Active" holding the active tax period's values
    // and, when there is a predecessor, the node "Pred" with the ledger
    // journal "Journal" of the predecessor's employee.
    TkelExpressionTree* CreateExpressionTree() override;

private:
    TTaxPeriod* FActive;
    TTaxPeriod* FPredecessor;
};

// The tax periods of a year in tax-period order and the active calculation
// period (nil when the year has no periods); both owned.
class TTaxYearPeriods : public rtl::TObject {
    RTL_DECLARE_CLASS(TTaxYearPeriods)
public:
    TTaxYearPeriods();
    // Takes over the elements of Periods, then selects the active period.
    explicit TTaxYearPeriods(TkelOrderedSet* Periods);
    ~TTaxYearPeriods() override;

    TkelOrderedSet* Periods() const { return FPeriods.Get(); }
    TTaxYearCalculationPeriod* ActiveCalculationPeriod() const { return FActiveCalculationPeriod.Get(); }

    void SetPeriods(TkelOrderedSet* Periods);
    // The first period not evaluated; the last when every period is; nil for
    // an empty year.
    TTaxPeriod* FirstUnevaluatedPeriod() const;
    // For every period from From to To (in period order, both included) a new
    // calculation period with the period before it.
    std::vector<rtl::Owned<TTaxYearCalculationPeriod>> CalculationPeriods(TTaxPeriod* From, TTaxPeriod* To) const;
    void SelectActivePeriod();
    // The active tax period's wage period, or nil.
    TWagePeriod* ActiveWagePeriod() const;
    // The caller frees the iterator.
    TkelIterator* GetIterator() const;

private:
    rtl::ItemRef<TkelOrderedSet> FPeriods;
    rtl::Owned<TTaxYearCalculationPeriod> FActiveCalculationPeriod;
};

class TTaxYearRelationNames {
public:
    static std::string Periods() { return "Periods"; }
};

class TTaxYearTreeNames {
public:
    static std::string TaxYear() { return "TaxYear"; }
    static std::string Year() { return "Year"; }
    static std::string Periods() { return "Periods"; }
    static std::string Active() { return "Active"; }
    static std::string Pred() { return "Pred"; }
};

// One calendar year of an employee. Published: ID, Employee, TaxYear.
class TTaxYear : public TkelOrderedItem,
                 public virtual IkelRelationalSerializable,
                 public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTaxYear)
public:
    TTaxYear();
    ~TTaxYear() override;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    TkelYear GetTaxYear() const { return FTaxYear; }
    void SetTaxYear(TkelYear Value) { FTaxYear = Value; }
    TTaxYearPeriods* Periods() const { return FPeriods.Get(); }

    // By Employee, then by TaxYear. EInvalidCast "Invalid typecast. TTaxYear
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // "TaxYear" with "Year" and the active calculation period's tree.
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    int32_t FEmployee = 0;
    TkelYear FTaxYear = 0;
    rtl::Owned<TTaxYearPeriods> FPeriods;
};
