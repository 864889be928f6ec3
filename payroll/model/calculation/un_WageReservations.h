// An employee's wage reservations: vacation and free time (VFT) and the
// save-as-you-earn scheme (SYE).
#pragma once

#include "un_Reservations.h"

#include <cstdint>

// Published in addition: Employee (-1 when made by code), ReservationType.
// Ordered by name, then Employee, then ReservationType.
class TWageReservation : public TReservation {
    RTL_DECLARE_CLASS(TWageReservation)
public:
    TWageReservation() = default;

    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    int32_t GetReservationType() const { return FReservationType; }
    void SetReservationType(int32_t Value) { FReservationType = Value; }

    // EInvalidCast "Invalid typecast. TWageReservation expected." for an
    // object that is no wage reservation.
    TkelCompare CompareTo(rtl::TObject* Obj) override;
    // A new TWageReservation with the same name, accruals, Employee and
    // ReservationType.
    TReservation* Clone() override;

private:
    int32_t FEmployee = -1;
    int32_t FReservationType = 0;
};

// Type 0 as made.
class TVFTReservation : public TWageReservation {
    RTL_DECLARE_CLASS(TVFTReservation)
public:
    TVFTReservation() = default;
};

// Type 2 as made.
class TSYEReservation : public TWageReservation {
    RTL_DECLARE_CLASS(TSYEReservation)
public:
    TSYEReservation() { SetReservationType(2); }
};
