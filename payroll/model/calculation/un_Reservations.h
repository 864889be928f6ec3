// Reservations: named running balances built up and drawn down per wage
// period. A reservation holds its accruals, one per wage period and accrual
// type, each an amount booked as an increase or a decrease; a collection
// holds reservations by name and answers their balances and totals.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "kelSets.h"

#include <cstdint>
#include <string>

class TItemSummarizer;
class TkelIterator;
class TWagePeriod;

namespace rtl {
template <class E>
struct EnumTraits;
}

enum TAccrueType : uint8_t { atIncrease = 0, atDecrease = 1 };
template <>
struct rtl::EnumTraits<TAccrueType> {
    static const rtl::EnumInfo& Info();
};

// Published: ID (-1 when made by code), ReservationValue, Reservation (the
// owning reservation row's id), AccrueType. The wage period is held by one
// item reference. Persisted with its published properties and the
// one-to-one relation "Period", written with the period's ID (nothing
// without a period).
class TReservationAccrue : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TReservationAccrue)
public:
    TReservationAccrue();
    TReservationAccrue(TWagePeriod* Period, double Value, TAccrueType AccrueType);
    ~TReservationAccrue() override;
    TReservationAccrue(const TReservationAccrue&) = delete;
    TReservationAccrue& operator=(const TReservationAccrue&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    double GetReservationValue() const { return FReservationValue; }
    void SetReservationValue(double Value) { FReservationValue = Value; }
    TWagePeriod* GetPeriod() const { return FPeriod.Get(); }
    void SetPeriod(TWagePeriod* Value);
    int32_t GetReservation() const { return FReservation; }
    void SetReservation(int32_t Value) { FReservation = Value; }
    TAccrueType GetAccrueType() const { return FAccrueType; }
    void SetAccrueType(TAccrueType Value) { FAccrueType = Value; }

    // Adds X to ReservationValue; answers the new value.
    double AddValue(double X);
    // Its ReservationValue counted for a balance: negative for a decrease.
    double SignedValue() const;
    // Whether its period is the wage period of that ID (false without one).
    bool InPeriod(int32_t PeriodID) const;

    // The periods (the wage period's own order; none first), then
    // AccrueType. EInvalidCast "Invalid typecast. TReservationAccrue
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;
    // A new accrual of this base class (the caller's) with the same period,
    // type and value; ID -1.
    virtual TReservationAccrue* Clone();

private:
    int32_t FID = -1;
    double FReservationValue = 0;
    rtl::ItemRef<TWagePeriod> FPeriod;
    int32_t FReservation = 0;
    TAccrueType FAccrueType = atIncrease;
};

// Accruals of vacation-free-time and save-as-you-earn reservations: distinct
// classes for the registry, nothing added.
class TVFTReservationAccrue : public TReservationAccrue {
    RTL_DECLARE_CLASS(TVFTReservationAccrue)
public:
    using TReservationAccrue::TReservationAccrue;
};

class TSYEReservationAccrue : public TReservationAccrue {
    RTL_DECLARE_CLASS(TSYEReservationAccrue)
public:
    using TReservationAccrue::TReservationAccrue;
};

// Published: ID (-1 when made by code), Name (its name in the order). The
// accruals are an ordered set made with the reservation. Persisted with its
// published properties and the one-to-many relation "Construction" of
// TReservationAccrue, each written with its ID; the read gives a new set.
class TReservation : public TkelNameOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TReservation)
public:
    TReservation();
    ~TReservation() override;
    TReservation(const TReservation&) = delete;
    TReservation& operator=(const TReservation&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    std::string GetName() override { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Name() const { return FName; }
    TkelOrderedSet* GetAccruals() const { return FAccruals.Get(); }

    // When an accrual of the same period and type is there, Accrue's value is
    // added to it (true); otherwise a clone of Accrue is added (the set's
    // answer; a refused clone is released). Accrue itself is never kept.
    bool Add(TReservationAccrue* Accrue);
    // Add of a new accrual of the period, value and type.
    bool AddAccrue(TWagePeriod* Period, double Value, TAccrueType AccrueType);
    // Removes every accrual.
    void Clear();
    // A new iterator over the accruals (the caller's).
    TkelIterator* Iterator() const;
    // Add of every accrual of Other.
    void Merge(TReservation* Other);

    // Increases less decreases.
    virtual double GetBalance();
    // The sum of the accruals of the type.
    virtual double GetTotal(TAccrueType AccrueType);
    // The same sum, limited to the accruals of the wage period of that ID.
    double GetTotalOfPeriod(TAccrueType AccrueType, int32_t PeriodID);

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;
    // A new reservation of the same name (the caller's) whose accruals are
    // the same objects as this one's, in a set of its own.
    virtual TReservation* Clone();

protected:
    // Fills Copy, made by a Clone, with this reservation's name and accruals.
    void CopyInto(TReservation* Copy);

private:
    int32_t FID = -1;
    std::string FName;
    rtl::ItemRef<TkelOrderedSet> FAccruals;
};

// Reservations by name (and, for wage reservations, employee and type), in a
// name-ordered set made with the collection.
class TReservationCollection : public rtl::TObject {
    RTL_DECLARE_CLASS(TReservationCollection)
public:
    TReservationCollection();
    ~TReservationCollection() override;

    TkelNameOrderedSet* GetReservations() const { return FReservations.Get(); }

    // Merges Reservation's accruals into the equal reservation of the
    // collection, which is added first, as a clone without accruals, when
    // there is none. Reservation itself is left as it was.
    void Add(TReservation* Reservation);
    // Add of every reservation of Other.
    void Merge(TReservationCollection* Other);
    // The set takes the elements of Other's set (shared).
    void Assign(TReservationCollection* Other);
    // A new iterator over the reservations (the caller's).
    TkelIterator* Iterator() const;

    virtual double GetBalance();
    virtual double GetTotal(TAccrueType AccrueType);
    // New summaries (the caller's) of the value of each reservation under its
    // name: balances, totals of a type, totals of a type in one period.
    virtual TItemSummarizer* GetBalances();
    virtual TItemSummarizer* GetTotals(TAccrueType AccrueType);
    virtual TItemSummarizer* GetTotalsOfPeriod(TAccrueType AccrueType, int32_t PeriodID);

private:
    template <class Fn>
    TItemSummarizer* Summarize(Fn&& Value);

    rtl::ItemRef<TkelNameOrderedSet> FReservations;
};
