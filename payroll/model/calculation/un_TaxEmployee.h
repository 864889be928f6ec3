// The employee as the wage engine sees it: the personnel record, the tax
// options, the wage calculation that applies, the tax years with their
// periods, the worked hours, the leave items and the reservations. It is what
// the hourly wage, the supplements, the settlements and the hour processor
// ask about the employee being calculated.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "un_HourProcessor.h"

#include <string>

class TEmployee;
class TkelOrderedSet;
class TReservationCollection;
class TTaxEmployeeReservations;
class TTaxYear;
class TWageCalculation;

// A data tree that cannot be built (a step that needs the active wage period
// without one); the message names the employee.
RTL_DECLARE_EXCEPTION(ETaxEmployeeException, rtl::Exception)

class TTaxEmployeeRelationNames {
public:
    static std::string Employee() { return "Employee"; }
    static std::string TaxOptions() { return "TaxOptions"; }
    static std::string WageCalculation() { return "WageCalculation"; }
    static std::string TaxYears() { return "TaxYears"; }
    static std::string LeaveItems() { return "LeaveItems"; }
    static std::string VFTReservations() { return "VFTReservations"; }
    static std::string SYEReservations() { return "SYEReservations"; }
};

class TTaxEmployeeTreeNames {
public:
    static std::string DataTree() { return "DataTree"; }
    static std::string AgeAtStartPeriod() { return "AgeAtStartPeriod"; }
    static std::string AgeAtEndPeriod() { return "AgeAtEndPeriod"; }
    static std::string AgeInService() { return "AgeInService"; }
    static std::string ServiceDaysAtStartPeriod() { return "ServiceDaysAtStartPeriod"; }
    static std::string IsInServiceAfterOrOn01012004() { return "IsInServiceAfterOrOn01012004"; }
    static std::string IsInServiceOneYearOn01April() { return "IsInServiceOneYearOn01April"; }
    static std::string IsOlderThanOr50BeforeInService() { return "IsOlderThanOr50BeforeInService"; }
    static std::string IsOlderThanOr55Before0106year() { return "IsOlderThanOr55Before0106year"; }
    static std::string IsInServiceBeforeOrOnStartPeriod() { return "IsInServiceBeforeOrOnStartPeriod"; }
    static std::string IsInServiceBeforeOrOn0107ThisYear() { return "IsInServiceBeforeOrOn0107ThisYear"; }
    static std::string IsInServiceBeforeOrOn0105ThisYear() { return "IsInServiceBeforeOrOn0105ThisYear"; }
    static std::string EmployeeWorkableDays() { return "EmployeeWorkableDays"; }
    static std::string Settlements() { return "Settlements"; }
    static std::string EndYearsPaymentSettlement() { return "EndYearsPaymentSettlement"; }
    static std::string HolidayAllowanceSettlement() { return "HolidayAllowanceSettlement"; }
    static std::string VacationFreeTimeSettlement() { return "VacationFreeTimeSettlement"; }
};

// Object-valued members are held by item references (the tax options and
// reservations are owned). Ordered as the persons (ComparePerson).
class TTaxEmployee : public TkelOrderedItem,
                     public virtual IkelRelationalSerializable,
                     public virtual IHourProcessorEmployee,
                     public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTaxEmployee)
public:
    TTaxEmployee();
    ~TTaxEmployee() override;
    TTaxEmployee(const TTaxEmployee&) = delete;
    TTaxEmployee& operator=(const TTaxEmployee&) = delete;

    TEmployee* GetEmployee() const { return FEmployee.Get(); }
    void SetEmployee(TEmployee* Value);
    TTaxOptions* GetTaxOptionsObject() const { return FTaxOptions.Get(); }
    // Takes the options over (nil: none).
    void SetTaxOptions(TTaxOptions* Value);
    TkelOrderedSet* GetHours() const { return FHours.Get(); }
    void SetHours(TkelOrderedSet* Value);
    TkelOrderedSet* GetLeaveItems() const { return FLeaveItems.Get(); }
    // Takes the set, then counts the items' free days against the active
    // wage period (nothing without one).
    void SetLeaveItems(TkelOrderedSet* Value);
    TTaxEmployeeReservations* GetReservations() const { return FReservations.Get(); }
    TWageCalculation* GetWageCalculation() const { return FWageCalculation.Get(); }
    void SetWageCalculation(TWageCalculation* Value);
    TkelOrderedSet* GetTaxYears() const { return FTaxYears.Get(); }
    // Clears the active year, takes the set and selects the active year.
    void SetTaxYears(TkelOrderedSet* Value);
    TTaxYear* GetActiveYear() const { return FActiveYear.Get(); }
    TkelOrderedSet* GetSaveYouEarnExtraHours() const { return FSaveYouEarnExtraHours.Get(); }

    // The first year, replaced by the first one with an active calculation
    // period.
    void SelectActiveYear();
    void ProcessLeaveItems(TkelOrderedSet* Items);
    // The sum of the items' free days.
    static int32_t LeaveFreeDays(TkelOrderedSet* Items);

    // EInvalidCast "Invalid typecast. TTaxEmployee expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // The data tree "DataTree" of the active wage period (the caller's): the
    // personnel tree "Data" with ages and service flags and "Taxes" (the
    // income-tax templates in force), "Calculation", "PaymentData" and
    // "JournalData" of the wage calculation, the tax year's "Year" and
    // "Periods" (with EmployeeWorkableDays), "Hours", "Settlements",
    // "TaxOptions" and "Reservations" (with VFTDaysFR); numbers written with
    // ".". Without an active wage period the ages, flags and templates are
    // left out and the reservations get period -1; reading the hour totals
    // (activity 29370) then raises ETaxEmployeeException. Building twice
    // gives the same tree: the save-you-earn processing starts each time
    // from the reservations as they were before the first build.
    TkelExpressionTree* CreateExpressionTree() override;
    // Adds below Data's root the ages and service flags of Employee in Period
    // of tax year Year (a missing birth or in-service date counts as the null
    // date 0001-01-01).
    static void AddAgesAndFlags(TkelExpressionTree* Data, TEmployee* Employee, TWagePeriod* Period, int32_t Year);

    // IHourProcessorEmployee
    TEmployee* GetWageEmployee() override { return FEmployee.Get(); }
    TWagePeriod* GetActiveWagePeriod() override;
    TkelOrderedSet* GetSupplements() override;
    TTaxHourSettings* GetHourSettings() override;
    TTaxOptions* GetTaxOptions() override { return FTaxOptions.Get(); }
    // The save-you-earn reservations as read: before the first data tree the
    // employee's collection, afterwards the copy taken then.
    TReservationCollection* GetSaveYouEarnReservations() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    // The text naming the employee in errors.
    std::string EmployeeText() const;
    // "TemplateId" and the trees of the templates in force in Period at Location.
    void AddTaxTemplates(TkelExpressionTree* Tree, const std::string& Location, TWagePeriod* Period);
    void InsertYearTree(TkelExpressionTree* Tree, TWagePeriod* Period);
    void InsertHoursTree(TkelExpressionTree* Tree, TWagePeriod* Period);
    void InsertSettlementsTree(TkelExpressionTree* Tree);

    rtl::ItemRef<TEmployee> FEmployee;
    rtl::Owned<TTaxOptions> FTaxOptions;
    rtl::ItemRef<TkelOrderedSet> FHours;
    rtl::ItemRef<TkelOrderedSet> FLeaveItems;
    rtl::Owned<TTaxEmployeeReservations> FReservations;
    rtl::ItemRef<TWageCalculation> FWageCalculation;
    rtl::ItemRef<TkelOrderedSet> FTaxYears;
    rtl::ItemRef<TTaxYear> FActiveYear;
    rtl::ItemRef<TkelOrderedSet> FSaveYouEarnExtraHours;
    // The save-you-earn reservations before the first data tree (nil until then).
    rtl::Owned<TReservationCollection> FSaveYouEarnAsRead;
};
