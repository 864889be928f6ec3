// The hour processor: an employee's hour items of the active wage period
// turned into totals per hour kind (hours, wage base, deduction, supplements,
// hour and overtime surcharges, reduced-paid illness wage, VET bonus, days),
// published as the tree "Hours". Items are grouped into working days (a night
// shift continues past midnight); daily allowances accrue once per working
// day; correction hours of earlier periods are processed after the items.
#pragma once

#include "Exceptions.h"
#include "Handles.h"
#include "kelItem.h"
#include "un_EmployeeSupport.h"
#include "un_HourlyWageEmployee.h"

#include <string>
#include <vector>

class THourItem;
class TItemSummarizer;
class TReservationCollection;
class TkelOrderedSet;
class TkelExpressionTree;
class TUniKvQuery;
class TTaxHourSettings;
class TTaxOptions;

// An hour item the processor cannot take (one without hour kind).
RTL_DECLARE_EXCEPTION(EHourProcessorException, rtl::Exception)

// What the hour processor asks of the tax employee beyond the hourly wage's
// seam: its tax options.
class IHourProcessorEmployee : public virtual IHourlyWageEmployee {
public:
    static constexpr rtl::TGUID IID{0x3C1D6E2A, 0x9B84, 0x4F57, {0xA1, 0x62, 0x0E, 0x5D, 0x77, 0x3B, 0xC4, 0x19}};

    // The employee's tax options; nil when none are known.
    virtual TTaxOptions* GetTaxOptions() = 0;
    // The employee's save-you-earn reservations as read (nil for none).
    virtual TReservationCollection* GetSaveYouEarnReservations() = 0;
};

class TTaxHourProcessorTreeNames {
public:
    static std::string Hours() { return "Hours"; }
    static std::string Days() { return "Days"; }
    static std::string WageBase() { return "WageBase"; }
    static std::string WageTotal() { return "WageTotal"; }
    static std::string WageDeduction() { return "WageDeduction"; }
    static std::string WageReductedIllness() { return "WageReductedIllness"; }
    static std::string WageSurcharge() { return "WageSurcharge"; }
    static std::string WageHourSurcharge() { return "WageHourSurcharge"; }
    static std::string WageOvertimeSurcharge() { return "WageOvertimeSurcharge"; }
    static std::string VETBonus() { return "VETBonus"; }
};

// Holds the hour set (THourItem in employee, period, kind order) with an
// item reference.
class THourProcessor : public TkelNonReferenceCountedInterfacedObject, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(THourProcessor)
public:
    explicit THourProcessor(TkelOrderedSet* Hours);
    ~THourProcessor() override;
    THourProcessor(const THourProcessor&) = delete;
    THourProcessor& operator=(const THourProcessor&) = delete;

    TkelOrderedSet* Hours() const { return FHours.Get(); }
    virtual void Process(IHourProcessorEmployee* Employee) = 0;

private:
    rtl::ItemRef<TkelOrderedSet> FHours;
};

class TTaxHourProcessor : public THourProcessor {
    RTL_DECLARE_CLASS(TTaxHourProcessor)
public:
    explicit TTaxHourProcessor(TkelOrderedSet* Hours);
    ~TTaxHourProcessor() override;

    // Groups the items into working days and processes each day, then the
    // tax options' correction hours. A failing day other than the last is
    // reported ("Uren fout" to the user, an error entry naming the employee
    // and the day to the log) and skipped; the last day's error propagates.
    void Process(IHourProcessorEmployee* Employee) override;
    virtual void ProcessHourItem(THourItem* Item);
    // One working day.
    virtual void ProcessGroup(const std::vector<THourItem*>& Group);
    // Correction hours (TCorrectionHourItem).
    virtual void ProcessCorrections(TkelOrderedSet* Corrections);
    // Takes the item's hours (rounded to 2 decimals) and their amounts off the
    // totals of its kind; answers the hours.
    double NegateHourItem(THourItem* Item);
    // Whether Item is an illness hour paid at a reduced rate: its kind is an
    // illness hour kind of the setting "Illness" and an illness of the
    // employee that includes its start has lasted ReductPaymentYears.
    bool IsReducedPaidIllnessHour(THourItem* Item);
    // A new collection (the caller's): the employee's save-you-earn
    // reservations, and, when the option "Options.SaveYouEarnHours.Apply" is
    // on, the surplus of the used kinds' hours above the guaranteed hours
    // (less the qualifying hours) moved into the reservation as cut items of
    // kind 12 "SaveYouEarnPlus" (SaveYouEarnExtraHours), or a shortfall taken
    // from it and paid as an item of kind 9 "SaveYouEarn"; hours of kind
    // "SaveYouEarn" decrease the reservation.
    TReservationCollection* SaveYouEarn(IHourProcessorEmployee* Employee);
    // The cut items of the last SaveYouEarn (nil before one moved hours).
    TkelOrderedSet* SaveYouEarnExtraHours() const { return FSaveYouEarnExtraHours.Get(); }

    // A new ordered set (the caller's) of the daily allowances of the tax
    // options.
    TkelOrderedSet* DailyAllowances();

    // The statement of the hour totals an hour run stored (TBL_WAGE_HOURS) of
    // the employee in the period, line by line; only the two integers vary.
    static std::vector<std::string> HourTotalsSql(int32_t PeriodId, int32_t EmployeeId);
    // Opens the hour totals of the employee in its active wage period
    // (EHourProcessorException without one or without employee, and naming
    // the row when a stored row of his in the period ends before it starts:
    // its hours and wages would count negative).
    void ReadHourTotals(IHourProcessorEmployee* Employee);

    // "Hours" with numbers written with ".". With activity 29370 and the hour
    // totals read, one node per row (named after the hour kind) with Days,
    // Hours (2 decimals), WageBase, WageTotal, WageSurcharge, VETBonus,
    // WageDeduction, WageHourSurcharge and WageOvertimeSurcharge, the first
    // five negated for kind 12; otherwise per hour kind the nine totals.
    TkelExpressionTree* CreateExpressionTree() override;

    TItemSummarizer* HoursTotals() const { return FHoursTotals.Get(); }
    TItemSummarizer* WageBaseTotals() const { return FWageBaseTotals.Get(); }
    TItemSummarizer* WageDeductionTotals() const { return FWageDeductionTotals.Get(); }
    TItemSummarizer* WageSurchargeTotals() const { return FWageSurchargeTotals.Get(); }
    TItemSummarizer* WageHourSurchargeTotals() const { return FWageHourSurchargeTotals.Get(); }
    TItemSummarizer* WageOvertimeSurchargeTotals() const { return FWageOvertimeSurchargeTotals.Get(); }
    TItemSummarizer* WageReductedIllnessTotals() const { return FWageReductedIllnessTotals.Get(); }
    TItemSummarizer* DaysTotals() const { return FDaysTotals.Get(); }
    TItemSummarizer* VETBonusTotals() const { return FVETBonusTotals.Get(); }

private:
    // The name the totals of Item are kept under; EHourProcessorException
    // naming the item when it has no kind.
    static std::string KindName(THourItem* Item);
    void AddAmounts(THourItem* Item, double Hours, double Sign);
    TTaxOptions* Options() const;

    IHourProcessorEmployee* FEmployee = nullptr;  // set only while processing
    TTaxHourSettings* FHourSettings = nullptr;   // set only while processing
    rtl::Owned<TItemSummarizer> FHoursTotals;
    rtl::Owned<TItemSummarizer> FWageBaseTotals;
    rtl::Owned<TItemSummarizer> FWageDeductionTotals;
    rtl::Owned<TItemSummarizer> FWageSurchargeTotals;
    rtl::Owned<TItemSummarizer> FWageHourSurchargeTotals;
    rtl::Owned<TItemSummarizer> FWageOvertimeSurchargeTotals;
    rtl::Owned<TItemSummarizer> FWageReductedIllnessTotals;
    rtl::Owned<TItemSummarizer> FDaysTotals;
    rtl::Owned<TItemSummarizer> FVETBonusTotals;
    rtl::ItemRef<TkelOrderedSet> FSaveYouEarnExtraHours;
    rtl::Owned<TUniKvQuery> FHourTotals;
};
