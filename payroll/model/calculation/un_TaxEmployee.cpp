#include "un_TaxEmployee.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "KvSettings.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_Employee.h"
#include "un_LeaveItem.h"
#include "un_PersonnelRelations.h"
#include "un_Reservations.h"
#include "un_TaxOptions.h"
#include "un_VFTReservations.h"
#include "un_WageCalculation.h"
#include "un_WagePeriod.h"
#include "un_WageReservations.h"

RTL_IMPLEMENT_CLASS(TTaxEmployee, TkelOrderedItem)

namespace {

constexpr int32_t LogInformationKind = 2;

void LogLeave(const char* Source, const std::string& Text)
{
    LogWhenRegistered(miWageCalculation, Source, LogInformationKind, Text);
}

}  // namespace

TTaxEmployee::TTaxEmployee() : FReservations(new TTaxEmployeeReservations()) {}

TTaxEmployee::~TTaxEmployee() = default;

void TTaxEmployee::SetEmployee(TEmployee* Value)
{
    FEmployee.Reset(Value);
}

void TTaxEmployee::SetTaxOptions(TTaxOptions* Value)
{
    FTaxOptions.Reset(Value);
}

void TTaxEmployee::SetHours(TkelOrderedSet* Value)
{
    FHours.Reset(Value);
}

void TTaxEmployee::SetWageCalculation(TWageCalculation* Value)
{
    FWageCalculation.Reset(Value);
}

void TTaxEmployee::SetLeaveItems(TkelOrderedSet* Value)
{
    LogLeave("TTaxEmployee.SetLeaveItems", "Setter leave items");
    FLeaveItems.Reset(Value);
    ProcessLeaveItems(FLeaveItems.Get());
}

void TTaxEmployee::SetTaxYears(TkelOrderedSet* Value)
{
    FActiveYear.Reset();
    FTaxYears.Reset(Value);
    SelectActiveYear();
}

void TTaxEmployee::SelectActiveYear()
{
    FActiveYear.Reset();
    if (!FTaxYears)
        return;
    rtl::Owned<TkelIterator> it(FTaxYears->Iterator());
    while (it->HasNext()) {
        auto* year = rtl::As<TTaxYear>(it->Next());
        if (!FActiveYear)
            FActiveYear.Reset(year);
        if (year->Periods() && year->Periods()->ActiveCalculationPeriod()) {
            FActiveYear.Reset(year);
            break;
        }
    }
}

TWagePeriod* TTaxEmployee::GetActiveWagePeriod()
{
    return FActiveYear && FActiveYear->Periods() ? FActiveYear->Periods()->ActiveWagePeriod() : nullptr;
}

void TTaxEmployee::ProcessLeaveItems(TkelOrderedSet* Items)
{
    const char* source = "TTaxEmployee.ProcessLeaveItems";
    LogLeave(source, "[Enter]");
    TWagePeriod* period = GetActiveWagePeriod();
    if (!Items || !period)
        return;
    rtl::Owned<TkelIterator> it(Items->Iterator());
    while (it->HasNext()) {
        LogLeave(source, "[iterator]");
        rtl::As<TLeaveItem>(it->Next())->CountFreeDays(period->GetLowerBound(), period->GetUpperBound());
    }
}

int32_t TTaxEmployee::LeaveFreeDays(TkelOrderedSet* Items)
{
    int32_t days = 0;
    if (!Items)
        return days;
    rtl::Owned<TkelIterator> it(Items->Iterator());
    while (it->HasNext())
        days += rtl::As<TLeaveItem>(it->Next())->GetFreeDays();
    return days;
}

TkelCompare TTaxEmployee::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TTaxEmployee*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TTaxEmployee expected.");
    if (!FEmployee || !other->FEmployee)
        return FEmployee ? cmpGreater : other->FEmployee ? cmpSmaller : cmpEqual;
    return FEmployee->ComparePerson(other->FEmployee.Get());
}

TkelOrderedSet* TTaxEmployee::GetSupplements()
{
    return FTaxOptions ? FTaxOptions->Supplements() : nullptr;
}

TTaxHourSettings* TTaxEmployee::GetHourSettings()
{
    return FTaxOptions ? FTaxOptions->HourSettings() : nullptr;
}

TReservationCollection* TTaxEmployee::GetSaveYouEarnReservations()
{
    return FReservations ? FReservations->GetSYEReservations() : nullptr;
}

// ---------------------------------------------------------------- relational form

void TTaxEmployee::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    using Names = TTaxEmployeeRelationNames;
    Writer->DefineOneToOneRelation(Names::Employee(), &TEmployee::StaticClass());
    Writer->DefineOneToOneRelation(Names::TaxOptions(), &TTaxOptions::StaticClass());
    Writer->DefineOneToOneRelation(Names::WageCalculation(), &TWageCalculation::StaticClass());
    Writer->DefineOneToManyRelation(Names::TaxYears(), &TTaxYear::StaticClass());
    Writer->DefineOneToManyRelation(Names::LeaveItems(), &TLeaveItem::StaticClass());
    Writer->DefineOneToManyRelation(Names::VFTReservations(), &TVFTReservation::StaticClass());
}

void TTaxEmployee::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    using Names = TTaxEmployeeRelationNames;
    if (FEmployee)
        Writer->WriteOneToOneRelation(Names::Employee(), FEmployee.Get());
    PersonnelRelations::WriteOne(Writer, Names::TaxOptions(), FTaxOptions.Get());
    PersonnelRelations::WriteOne(Writer, Names::WageCalculation(), FWageCalculation.Get());
    PersonnelRelations::WriteMany<TTaxYear>(Writer, Names::TaxYears(), FTaxYears.Get());
    Writer->BeginWriteOneToManyRelation(Names::VFTReservations());
    if (TReservationCollection* vft = FReservations->GetVFTReservations()) {
        rtl::Owned<TkelIterator> it(vft->Iterator());
        while (it->HasNext()) {
            auto* reservation = rtl::As<TReservation>(it->Next());
            Writer->WriteOneToManyRelationElement(reservation, reservation->GetID());
        }
    }
    Writer->EndWriteOneToManyRelation();
}

void TTaxEmployee::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    using Names = TTaxEmployeeRelationNames;
    SetEmployee(dynamic_cast<TEmployee*>(Reader->ReadOneToOneRelation(Names::Employee(), &TEmployee::StaticClass())));
    FTaxOptions.Reset(
        dynamic_cast<TTaxOptions*>(Reader->ReadOneToOneRelation(Names::TaxOptions(), &TTaxOptions::StaticClass())));
    SetWageCalculation(dynamic_cast<TWageCalculation*>(
        Reader->ReadOneToOneRelation(Names::WageCalculation(), &TWageCalculation::StaticClass())));
    {
        rtl::ItemRef<TkelOrderedSet> years(
            PersonnelRelations::ReadMany(Reader, Names::TaxYears(), TTaxYear::StaticClass()));
        SetTaxYears(years.Get());
    }
    {
        rtl::ItemRef<TkelOrderedSet> leave(
            PersonnelRelations::ReadMany(Reader, Names::LeaveItems(), TLeaveItem::StaticClass()));
        SetLeaveItems(leave.Get());
    }
    FReservations.Reset(new TTaxEmployeeReservations());
    FReservations->SetEmployeeID(FEmployee ? FEmployee->GetID() : -1);
    struct TKind {
        std::string Relation;
        const rtl::ClassInfo* Class;
        TReservationCollection* Target;
    };
    const TKind kinds[] = {
        {Names::VFTReservations(), &TVFTReservation::StaticClass(), FReservations->GetVFTReservations()},
        {Names::SYEReservations(), &TSYEReservation::StaticClass(), FReservations->GetSYEReservations()},
    };
    for (const TKind& kind : kinds) {
        Reader->BeginReadOneToManyRelation(kind.Relation, kind.Class);
        while (!Reader->EndReadOneToManyRelation())
            if (auto* reservation = dynamic_cast<TReservation*>(Reader->ReadOneToManyRelationElement()))
                kind.Target->Add(reservation);
    }
}
