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
class TTaxEmployeeReservations;
class TTaxYear;
class TWageCalculation;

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

// Object-valued members are held by item references (the tax options and
// reservations are owned). Ordered as the persons (ComparePerson).
class TTaxEmployee : public TkelOrderedItem,
                     public virtual IkelRelationalSerializable,
                     public virtual IHourProcessorEmployee {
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

    // IHourProcessorEmployee
    TEmployee* GetWageEmployee() override { return FEmployee.Get(); }
    TWagePeriod* GetActiveWagePeriod() override;
    TkelOrderedSet* GetSupplements() override;
    TTaxHourSettings* GetHourSettings() override;
    TTaxOptions* GetTaxOptions() override { return FTaxOptions.Get(); }
    TReservationCollection* GetSaveYouEarnReservations() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    rtl::ItemRef<TEmployee> FEmployee;
    rtl::Owned<TTaxOptions> FTaxOptions;
    rtl::ItemRef<TkelOrderedSet> FHours;
    rtl::ItemRef<TkelOrderedSet> FLeaveItems;
    rtl::Owned<TTaxEmployeeReservations> FReservations;
    rtl::ItemRef<TWageCalculation> FWageCalculation;
    rtl::ItemRef<TkelOrderedSet> FTaxYears;
    rtl::ItemRef<TTaxYear> FActiveYear;
    rtl::ItemRef<TkelOrderedSet> FSaveYouEarnExtraHours;
};
