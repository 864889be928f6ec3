/*
 * Keeps reservations as named sets of accruals, each accrual a value in one wage period that
 * raises or lowers the balance. Inside a reservation, accruals compare by period and then by
 * accrue type. Add looks up an equal element, so an equal accrual adds to the present value
 * instead of being stored twice. A collection merges a reservation it lacks by storing a clone
 * emptied of accruals and then merging the accruals into it. The balance counts increases as
 * positive and decreases as negative. Totals and summaries sum one type, per period or per
 * reservation name.
 */
#include "un_Reservations.h"

#include "ClassBuilder.h"
#include "kelIterator.h"
#include "un_CalculationOrder.h"
#include "un_Compare.h"
#include "un_ItemSummarizer.h"
#include "un_PersonnelRelations.h"
#include "un_WagePeriod.h"

const rtl::EnumInfo& rtl::EnumTraits<TAccrueType>::Info()
{
    static const rtl::EnumInfo info{"TAccrueType", {"atIncrease", "atDecrease"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TReservationAccrue, TkelOrderedItem,
    .Property("ID", &TReservationAccrue::GetID, &TReservationAccrue::SetID)
    .Property("ReservationValue", &TReservationAccrue::GetReservationValue, &TReservationAccrue::SetReservationValue)
    .Property("Reservation", &TReservationAccrue::GetReservation, &TReservationAccrue::SetReservation)
    .Property("AccrueType", &TReservationAccrue::GetAccrueType, &TReservationAccrue::SetAccrueType))
RTL_IMPLEMENT_CLASS(TVFTReservationAccrue, TReservationAccrue)
RTL_IMPLEMENT_CLASS(TSYEReservationAccrue, TReservationAccrue)
RTL_IMPLEMENT_CLASS(TReservation, TkelNameOrderedItem,
    .Property("ID", &TReservation::GetID, &TReservation::SetID)
    .Property("Name", &TReservation::Name, &TReservation::SetName))
RTL_IMPLEMENT_CLASS(TReservationCollection, rtl::TObject)

namespace {

constexpr const char* PeriodName = "Period";
constexpr const char* ConstructionName = "Construction";

// Each element of Set in set order, as a T.
template <class T, class Fn>
void ForEach(TkelItemStructure* Set, Fn&& Visit)
{
    // The iterator is owned here and freed when the loop ends.
    rtl::Owned<TkelIterator> it(Set->Iterator());
    while (it->HasNext())
        Visit(rtl::As<T>(it->Next()));
}

// The sum of Value over the elements of Set, each as a T.
template <class T, class Fn>
double Sum(TkelItemStructure* Set, Fn&& Value)
{
    double sum = 0;
    ForEach<T>(Set, [&](T* element) { sum += Value(element); });
    return sum;
}

}  // namespace

// ---------------------------------------------------------------- TReservationAccrue

TReservationAccrue::TReservationAccrue() = default;

TReservationAccrue::TReservationAccrue(TWagePeriod* Period, double Value, TAccrueType AccrueType)
    : FReservationValue(Value), FPeriod(Period), FAccrueType(AccrueType)
{
}

TReservationAccrue::~TReservationAccrue() = default;

void TReservationAccrue::SetPeriod(TWagePeriod* Value)
{
    // A null period leaves the accrual without a period: InPeriod is then false and no period
    // relation is written.
    FPeriod.Reset(Value);
}

double TReservationAccrue::AddValue(double X)
{
    FReservationValue += X;
    return FReservationValue;
}

double TReservationAccrue::SignedValue() const
{
    switch (FAccrueType) {
    case atIncrease:
        return FReservationValue;
    case atDecrease:
        return -FReservationValue;
    }
    // Reached only for a value outside the two enumerators, which counts as 0.
    return 0;
}

bool TReservationAccrue::InPeriod(int32_t PeriodID) const
{
    // An accrual without a period matches no period ID.
    return FPeriod && FPeriod->GetID() == PeriodID;
}

TkelCompare TReservationAccrue::CompareTo(rtl::TObject* Obj)
{
    auto* other = CalculationOrder::OwnClass<TReservationAccrue>(Obj);
    // Period first, then type. Two accruals of the same period and type compare equal, and Add
    // merges them on that.
    TkelCompare result = CalculationOrder::Related(FPeriod.Get(), other->FPeriod.Get());
    return result == cmpEqual ? TCompare::Integers(FAccrueType, other->FAccrueType) : result;
}

TReservationAccrue* TReservationAccrue::Clone()
{
    // The copy refers to the same period and starts with the same value.
    return new TReservationAccrue(FPeriod.Get(), FReservationValue, FAccrueType);
}

void TReservationAccrue::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToOneRelation(PeriodName, &TWagePeriod::StaticClass());
}

void TReservationAccrue::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // An accrual without a period writes only its published properties.
    if (FPeriod)
        Writer->WriteOneToOneRelation(PeriodName, FPeriod.Get(), FPeriod->GetID());
}

void TReservationAccrue::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    SetPeriod(rtl::As<TWagePeriod>(Reader->ReadOneToOneRelation(PeriodName, &TWagePeriod::StaticClass())));
}

// ---------------------------------------------------------------- TReservation

TReservation::TReservation() : FAccruals(new TkelOrderedSet()) {}
TReservation::~TReservation() = default;

bool TReservation::Add(TReservationAccrue* Accrue)
{
    // Example: an increase of 100 in period 5 is present, and adding an increase of 30 in period 5
    // makes it 130 with no new element. The given accrual is not stored.
    if (auto* present = dynamic_cast<TReservationAccrue*>(FAccruals->Element(Accrue))) {
        present->AddValue(Accrue->GetReservationValue());
        return true;
    }
    // A clone is stored, so the caller's accrual stays apart from the set.
    rtl::ItemRef<TReservationAccrue> copy(Accrue->Clone());
    return FAccruals->Add(copy.Get());
}

bool TReservation::AddAccrue(TWagePeriod* Period, double Value, TAccrueType AccrueType)
{
    // Goes through Add, so an equal accrual already present gets the value added.
    rtl::ItemRef<TReservationAccrue> accrue(new TReservationAccrue(Period, Value, AccrueType));
    return Add(accrue.Get());
}

void TReservation::Clear()
{
    FAccruals->RemoveAll();
}

TkelIterator* TReservation::Iterator() const
{
    return FAccruals->Iterator();
}

void TReservation::Merge(TReservation* Other)
{
    // Each of Other's accruals goes through Add: matching ones add their value and the rest are
    // cloned in.
    ForEach<TReservationAccrue>(Other->FAccruals.Get(), [this](TReservationAccrue* accrue) { Add(accrue); });
}

double TReservation::GetBalance()
{
    // Example: an increase of 100 and a decrease of 30 give a balance of 70.
    return Sum<TReservationAccrue>(FAccruals.Get(), [](TReservationAccrue* accrue) { return accrue->SignedValue(); });
}

double TReservation::GetTotal(TAccrueType AccrueType)
{
    return Sum<TReservationAccrue>(FAccruals.Get(), [AccrueType](TReservationAccrue* accrue) {
        // Sums the unsigned values of one type only, so a decrease total is positive.
        return accrue->GetAccrueType() == AccrueType ? accrue->GetReservationValue() : 0.0;
    });
}

double TReservation::GetTotalOfPeriod(TAccrueType AccrueType, int32_t PeriodID)
{
    return Sum<TReservationAccrue>(FAccruals.Get(), [AccrueType, PeriodID](TReservationAccrue* accrue) {
        // Also requires the accrual's period to have the given ID.
        return accrue->GetAccrueType() == AccrueType && accrue->InPeriod(PeriodID) ? accrue->GetReservationValue()
                                                                                   : 0.0;
    });
}

TReservation* TReservation::Clone()
{
    rtl::Owned<TReservation> copy(new TReservation());
    // Owned frees the copy if CopyInto throws, and Release hands it to the caller.
    CopyInto(copy.Get());
    return copy.Release();
}

void TReservation::CopyInto(TReservation* Copy)
{
    Copy->FName = FName;
    // Only the name and the accruals are copied into the copy.
    Copy->FAccruals->Assign(FAccruals.Get());
}

void TReservation::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToManyRelation(ConstructionName, &TReservationAccrue::StaticClass());
}

void TReservation::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // The accruals are written as the one-to-many relation Construction and read back from the
    // same name.
    PersonnelRelations::WriteMany<TReservationAccrue>(Writer, ConstructionName, FAccruals.Get());
}

void TReservation::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    PersonnelRelations::ReadMany<TReservationAccrue>(Reader, ConstructionName, FAccruals);
}

// ---------------------------------------------------------------- TReservationCollection

TReservationCollection::TReservationCollection() : FReservations(rtl::New<TkelNameOrderedSet>()) {}
TReservationCollection::~TReservationCollection() = default;

void TReservationCollection::Add(TReservation* Reservation)
{
    // Looks up an equal reservation already in the collection's set.
    auto* present = dynamic_cast<TReservation*>(FReservations->Element(Reservation));
    if (!present) {
        // The clone is emptied before the Merge below, so its accruals are not counted twice.
        rtl::ItemRef<TReservation> copy(Reservation->Clone());
        copy->Clear();
        FReservations->Add(copy.Get());
        present = copy.Get();
    }
    // The given reservation's accruals are added to the stored one, and the given object itself is
    // never stored.
    present->Merge(Reservation);
}

void TReservationCollection::Merge(TReservationCollection* Other)
{
    // Each of Other's reservations goes through Add, so equal ones merge their accruals.
    ForEach<TReservation>(Other->FReservations.Get(), [this](TReservation* reservation) { Add(reservation); });
}

void TReservationCollection::Assign(TReservationCollection* Other)
{
    // Uses the set's Assign instead of Add, so reservations are not merged one by one.
    FReservations->Assign(Other->FReservations.Get());
}

TkelIterator* TReservationCollection::Iterator() const
{
    return FReservations->Iterator();
}

double TReservationCollection::GetBalance()
{
    // Sums the signed balances of every reservation.
    return Sum<TReservation>(FReservations.Get(), [](TReservation* reservation) { return reservation->GetBalance(); });
}

double TReservationCollection::GetTotal(TAccrueType AccrueType)
{
    return Sum<TReservation>(FReservations.Get(),
                             [AccrueType](TReservation* reservation) { return reservation->GetTotal(AccrueType); });
}

template <class Fn>
TItemSummarizer* TReservationCollection::Summarize(Fn&& Value)
{
    // One entry per reservation under its name. Owned frees the summarizer if a value throws, and
    // Release passes it to the caller.
    rtl::Owned<TItemSummarizer> summary(rtl::New<TItemSummarizer>());
    ForEach<TReservation>(FReservations.Get(),
                          [&](TReservation* reservation) { summary->Add(reservation->Name(), Value(reservation)); });
    return summary.Release();
}

TItemSummarizer* TReservationCollection::GetBalances()
{
    return Summarize([](TReservation* reservation) { return reservation->GetBalance(); });
}

TItemSummarizer* TReservationCollection::GetTotals(TAccrueType AccrueType)
{
    return Summarize([AccrueType](TReservation* reservation) { return reservation->GetTotal(AccrueType); });
}

TItemSummarizer* TReservationCollection::GetTotalsOfPeriod(TAccrueType AccrueType, int32_t PeriodID)
{
    // Each reservation's total of one type, only over its accruals in the given period.
    return Summarize([AccrueType, PeriodID](TReservation* reservation) {
        return reservation->GetTotalOfPeriod(AccrueType, PeriodID);
    });
}
