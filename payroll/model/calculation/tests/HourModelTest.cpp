// Hour kinds, hour items, surcharges and an employee's corrections without a
// database: ordering, dependencies, cloning, the corrections of a period and
// the relational round trip (unset relations included).
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_CorrectionAllowance.h"
#include "un_EmployeeCorrections.h"
#include "un_EmployeeFunction.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "CalculationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

RTL_IMPLEMENT_CLASS(calculationtest::TProblemLog, TkelLog)

using namespace calculationtest;

namespace {

// Every caller here hands the result straight to an rtl::ItemRef, which then holds it.
THourKind* NewKind(int32_t Id, const std::string& Name)
{
    return NewHourKind(Id, Name);
}

// An hour item of Employee on 2 March 2026 from From to To o'clock.
THourItem* NewItem(int32_t Employee, int32_t From, int32_t To, THourKind* Kind)
{
    // Kind may be nullptr; the caller takes the returned item.
    auto* item = new THourItem();
    item->SetEmployee(Employee);
    item->SetPeriod(NewHours(2026, 3, 2, From, To));
    item->SetKind(Kind);
    return item;
}

// Collects names in the structure's iteration order; each element must be a name-ordered item, as
// the hour-kind dependencies are.
std::vector<std::string> Names(TkelItemStructure* Set)
{
    std::vector<std::string> names;
    Owned<TkelIterator> it(Set->Iterator());
    while (it->HasNext())
        names.push_back(TObjectToIkelNameOrderedItem(it->Next())->GetName());
    return names;
}

// A new kind starts with clBtnFace, whose numeric value is pinned here too, a font object, an
// empty dependency set and ID -1.
TEST(HourKinds, StartWithTheButtonFaceColourAFontAndNoDependencies)
{
    rtl::ItemRef<THourKind> kind(rtl::New<THourKind>());
    EXPECT_EQ(kind->GetColor(), clBtnFace);
    EXPECT_EQ(uint32_t(clBtnFace), 0xFF00000Fu);
    ASSERT_NE(kind->GetFont(), nullptr);
    ASSERT_NE(kind->GetDependingKinds(), nullptr);
    EXPECT_EQ(kind->GetDependingKinds()->GetSize(), 0);
    EXPECT_EQ(kind->GetID(), -1);
}

// Names compare in descending order; another name-ordered item compares by
// its name, an object without a name is refused.
TEST(HourKinds, OrderByNameDescending)
{
    // Descending order makes Normal greater than Overtime.
    rtl::ItemRef<THourKind> a(NewKind(1, "Normal"));
    rtl::ItemRef<THourKind> b(NewKind(2, "Overtime"));
    EXPECT_EQ(a->CompareTo(b.Get()), cmpGreater);
    EXPECT_EQ(b->CompareTo(a.Get()), cmpSmaller);
    // A string item of the same name compares equal, because comparison goes through the name
    // alone.
    rtl::ItemRef<TkelStringItem> name(new TkelStringItem("Normal"));
    EXPECT_EQ(a->CompareTo(name.Get()), cmpEqual);
    Owned<rtl::TObject> plain(new rtl::TObject());
    // A bare object has no name interface, so CompareTo throws EIntfCastError.
    EXPECT_THROW(a->CompareTo(plain.Get()), rtl::EIntfCastError);
}

// A second dependency of one name is refused and released; the set can be
// searched with an hour kind; a kind may depend on itself.
TEST(HourKinds, KeepOneDependencyPerKind)
{
    rtl::ItemRef<THourKind> normal(NewKind(1, "Normal"));
    rtl::ItemRef<THourKind> overtime(NewKind(2, "Overtime"));
    // A first dependency on Overtime is kept and a second one refused; a self-dependency is kept,
    // and nullptr is refused.
    EXPECT_TRUE(normal->AddDependency(overtime.Get()));
    EXPECT_FALSE(normal->AddDependency(overtime.Get()));
    EXPECT_TRUE(normal->AddDependency(normal.Get()));
    EXPECT_FALSE(normal->AddDependency(nullptr));
    // Names come out descending, so Overtime precedes Normal.
    EXPECT_EQ(Names(normal->GetDependingKinds()), (std::vector<std::string>{"Overtime", "Normal"}));
    EXPECT_TRUE(normal->GetDependingKinds()->IsElement(overtime.Get()));
    rtl::ItemRef<THourKind> illness(NewKind(3, "Illness"));
    EXPECT_FALSE(normal->GetDependingKinds()->IsElement(illness.Get()));
    // The dependency holds the kind it depends on.
    EXPECT_EQ(overtime->RefCount(), 2);
}

// A dependency kept beyond its kind forgets the kind, also when it was its
// own depending kind.
// A kind's dependencies are searched with the kinds themselves (the day count
// asks whether an item's kind is among them) and by name: each one is found,
// whatever the order the names take, and a kind not depended on is not.
TEST(HourKinds, DependenciesFindEveryKindByName)
{
    // Names of mixed case and a prefix pair (Normal, Normal2), so that lookups meet each order the
    // set can keep.
    const char* names[] = {"Normal", "Extra", "Work", "Illness", "Vacation", "Travel", "Surcharge",
                           "OverSurcharge", "SaveYouEarn", "a", "Z", "Normal2"};
    std::vector<rtl::ItemRef<THourKind>> kinds;
    for (const char* name : names)
        kinds.emplace_back(NewKind(int32_t(kinds.size()) + 1, name));
    rtl::ItemRef<THourKind> day(NewKind(99, "Day"));
    for (auto& kind : kinds)
        EXPECT_TRUE(day->AddDependency(kind.Get()));
    EXPECT_TRUE(day->AddDependency(day.Get()));
    TkelNameOrderedSet* dependencies = day->GetDependingKinds();
    // The twelve kinds plus Day's dependency on itself give 13.
    ASSERT_EQ(dependencies->GetSize(), int32_t(std::size(names)) + 1);
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind->GetName());
        EXPECT_TRUE(dependencies->IsElement(kind.Get()));
        EXPECT_NE(dependencies->GetByName(kind->GetName()), nullptr);
    }
    EXPECT_TRUE(dependencies->IsElement(day.Get()));
    // A new kind named Overtime, which Day does not depend on, is found neither as a kind nor by
    // name.
    rtl::ItemRef<THourKind> other(NewKind(100, "Overtime"));
    EXPECT_FALSE(dependencies->IsElement(other.Get()));
    EXPECT_EQ(dependencies->GetByName("Overtime"), nullptr);
}

// A dependency holds the kind it names: kinds that would hold each other,
// directly or around a circle, are refused, so that letting the kinds go
// frees them all (the leak checker sees any that stay).
TEST(HourKinds, KindsThatDependOnEachOtherAreRefused)
{
    // Trace: Normal on Extra is kept. Extra on Normal would close a two-kind loop and is refused.
    // Extra on Travel is kept. Travel on Normal would close Normal, Extra, Travel, Normal and is
    // refused. Travel on itself is kept.
    rtl::ItemRef<THourKind> normal(NewKind(1, "Normal"));
    rtl::ItemRef<THourKind> extra(NewKind(2, "Extra"));
    rtl::ItemRef<THourKind> travel(NewKind(3, "Travel"));
    EXPECT_TRUE(normal->AddDependency(extra.Get()));
    EXPECT_FALSE(extra->AddDependency(normal.Get()));
    EXPECT_TRUE(extra->AddDependency(travel.Get()));
    EXPECT_FALSE(travel->AddDependency(normal.Get()));
    EXPECT_TRUE(travel->AddDependency(travel.Get()));
    // DependsOn follows the chain: Normal reaches Travel through Extra, but nothing leads back
    // from Travel to Normal.
    EXPECT_TRUE(normal->DependsOn(travel.Get()));
    EXPECT_FALSE(travel->DependsOn(normal.Get()));
    // The refused additions left nothing behind in either set.
    EXPECT_EQ(extra->GetDependingKinds()->GetSize(), 1);
    EXPECT_EQ(travel->GetDependingKinds()->GetSize(), 1);
}

// The self-dependency outlives the block. Once normal's reference goes, the kind is freed, and the
// kept dependency answers nullptr for both kinds and an empty name.
TEST(HourKinds, ADependencyOutlivingItsKindForgetsIt)
{
    rtl::ItemRef<THourKindDependency> self;
    {
        rtl::ItemRef<THourKind> normal(NewKind(1, "Normal"));
        normal->AddDependency(normal.Get());
        self.Reset(rtl::As<THourKindDependency>(normal->GetDependingKinds()->GetElement(0)));
        EXPECT_EQ(self->GetKind(), normal.Get());
        EXPECT_EQ(self->GetDependingKind(), normal.Get());
    }
    EXPECT_EQ(self->GetKind(), nullptr);
    EXPECT_EQ(self->GetDependingKind(), nullptr);
    EXPECT_EQ(self->GetName(), "");
}

TEST(HourItems, StartPayableInFullWithoutRelations)
{
    // A new item pays 100 percent and has -1 for every related ID, 0 days and wage base, and no
    // period or kind.
    Owned<THourItem> item(new THourItem());
    EXPECT_EQ(item->GetPayablePercentage(), 100);
    for (int32_t value : {item->GetID(), item->GetEmployee(), item->GetProject(), item->GetContract(),
                          item->GetTask(), item->GetWorkOrder()})
        EXPECT_EQ(value, -1);
    EXPECT_EQ(item->GetDays(), 0);
    EXPECT_EQ(item->GetWageBase(), 0);
    EXPECT_EQ(item->GetPeriod(), nullptr);
    EXPECT_EQ(item->GetKind(), nullptr);
}

// Employee first, then the period (overlapping periods by their bounds), then
// the kind by name descending; a missing period or kind sorts first.
TEST(HourItems, OrderByEmployeePeriodAndKind)
{
    rtl::ItemRef<THourKind> normal(NewKind(1, "Normal"));
    rtl::ItemRef<THourKind> overtime(NewKind(2, "Overtime"));
    struct Case {
        const char* Name;
        int32_t EmployeeA, FromA, ToA;
        THourKind* KindA;
        int32_t EmployeeB, FromB, ToB;
        THourKind* KindB;
        TkelCompare Expected;
    };
    // Trace: 8–12 against 8–10 starts equal and ends later, so A is greater. Equal periods with
    // Normal against Overtime give cmpGreater, because names sort descending.
    const Case cases[] = {
        {"lower employee first", 1, 12, 13, normal.Get(), 2, 8, 9, normal.Get(), cmpSmaller},
        {"overlapping, earlier start first", 1, 8, 12, normal.Get(), 1, 10, 14, normal.Get(), cmpSmaller},
        {"same start, earlier end first", 1, 8, 12, normal.Get(), 1, 8, 10, normal.Get(), cmpGreater},
        {"equal periods, names descending", 1, 8, 12, normal.Get(), 1, 8, 12, overtime.Get(), cmpGreater},
        {"no kind first", 1, 8, 12, nullptr, 1, 8, 12, normal.Get(), cmpSmaller},
        {"all equal", 1, 8, 12, normal.Get(), 1, 8, 12, normal.Get(), cmpEqual},
    };
    for (const Case& c : cases) {
        Owned<THourItem> a(NewItem(c.EmployeeA, c.FromA, c.ToA, c.KindA));
        Owned<THourItem> b(NewItem(c.EmployeeB, c.FromB, c.ToB, c.KindB));
        EXPECT_EQ(a->CompareTo(b.Get()), c.Expected) << c.Name;
    }
    // An item without a period sorts before one with a period, whichever side makes the call.
    Owned<THourItem> noPeriod(new THourItem());
    noPeriod->SetEmployee(1);
    Owned<THourItem> item(NewItem(1, 8, 9, nullptr));
    EXPECT_EQ(noPeriod->CompareTo(item.Get()), cmpSmaller);
    EXPECT_EQ(item->CompareTo(noPeriod.Get()), cmpGreater);
    rtl::ItemRef<THourKind> other(NewKind(5, "Other"));
    // Only hour items are accepted; an hour kind throws EInvalidCast.
    EXPECT_THROW(item->CompareTo(other.Get()), rtl::EInvalidCast);
}

// Equal items compare equal, so an ordered set keeps the first.
TEST(HourItems, AnOrderedSetKeepsOneOfEqualItems)
{
    rtl::ItemRef<THourKind> normal(NewKind(1, "Normal"));
    Owned<TkelOrderedSet> set(new TkelOrderedSet());
    // The first Add succeeds; the equal item is refused and stays held by again.
    EXPECT_TRUE(set->Add(NewItem(1, 8, 12, normal.Get())));
    Owned<THourItem> again(NewItem(1, 8, 12, normal.Get()));
    EXPECT_FALSE(set->Add(again.Get()));
    EXPECT_EQ(set->GetSize(), 1);
}

TEST(HourItems, ACloneHasItsOwnBoundsAndNoDaysOrWageBase)
{
    rtl::ItemRef<THourKind> normal(NewKind(1, "Normal"));
    rtl::ItemRef<THourSurcharge> surcharge(new THourSurcharge());
    rtl::ItemRef<TOvertimeSurcharge> overtime(new TOvertimeSurcharge());
    rtl::ItemRef<TEmployeeFunction> function(new TEmployeeFunction());
    Owned<TCorrectionHourItem> item(new TCorrectionHourItem());
    item->SetID(7);
    item->SetEmployee(3);
    item->SetPeriod(NewHours(2026, 3, 2, 8, 12));
    item->SetKind(normal.Get());
    item->SetHourSurcharge(surcharge.Get());
    item->SetOvertimeSurcharge(overtime.Get());
    item->SetEmployeeFunction(function.Get());
    item->SetProject(11);
    item->SetContract(12);
    item->SetTask(13);
    item->SetWorkOrder(14);
    item->SetPayablePercentage(80);
    item->SetDays(2);
    item->SetWageBase(15.5);

    // Cloning a TCorrectionHourItem yields a plain THourItem.
    Owned<THourItem> clone(item->Clone());
    EXPECT_EQ(&clone->ClassType(), &THourItem::StaticClass());
    EXPECT_EQ(clone->GetID(), 7);
    EXPECT_EQ(clone->GetEmployee(), 3);
    // Kind, surcharges and function are the very same objects, not copies.
    EXPECT_EQ(clone->GetKind(), normal.Get());
    EXPECT_EQ(clone->GetHourSurcharge(), surcharge.Get());
    EXPECT_EQ(clone->GetOvertimeSurcharge(), overtime.Get());
    EXPECT_EQ(clone->GetEmployeeFunction(), function.Get());
    EXPECT_EQ(std::vector<int32_t>({clone->GetProject(), clone->GetContract(), clone->GetTask(),
                                    clone->GetWorkOrder()}),
              std::vector<int32_t>({11, 12, 13, 14}));
    EXPECT_EQ(clone->GetPayablePercentage(), 80);
    // Days and wage base are not carried over: 2 and 15.5 become 0.
    EXPECT_EQ(clone->GetDays(), 0);
    EXPECT_EQ(clone->GetWageBase(), 0);
    // The period is a new object with its own bound objects, equal in value to the original's.
    ASSERT_NE(clone->GetPeriod(), item->GetPeriod());
    EXPECT_NE(clone->GetPeriod()->GetLowerBound(), item->GetPeriod()->GetLowerBound());
    EXPECT_EQ(clone->GetPeriod()->CompareTo(item->GetPeriod()), cmpEqual);
    // The clone's bounds stay when the original's move.
    item->GetPeriod()->GetUpperBound()->AddDays(1);
    EXPECT_EQ(DateText(clone->GetPeriod()->GetUpperBound()), "2026-03-02");
}

// Corrections of their own period, and of the period asked for.
TEST(EmployeeCorrections, SelectOwnPeriodCorrectionsOfThePeriod)
{
    rtl::ItemRef<TWagePeriod> march(NewMonth(3));
    rtl::ItemRef<TWagePeriod> april(NewMonth(4));
    Owned<TEmployeeCorrections> corrections(new TEmployeeCorrections());
    struct Hour {
        int32_t Id;
        TWagePeriod* Correcting;
        TWagePeriod* Correction;
    };
    // Hours 1 (March in March) and 3 (April in April) correct their own period; 2 corrects March
    // in April; 4 has neither period.
    for (const Hour& h : {Hour{1, march.Get(), march.Get()}, Hour{2, march.Get(), april.Get()},
                          Hour{3, april.Get(), april.Get()}, Hour{4, nullptr, nullptr}}) {
        auto* item = new TCorrectionHourItem();
        item->SetID(h.Id);
        item->SetEmployee(h.Id);
        item->SetCorrectingPeriod(h.Correcting);
        item->SetCorrectionPeriod(h.Correction);
        corrections->CorrectionHours()->Add(item);
    }
    for (const Hour& h : {Hour{1, march.Get(), march.Get()}, Hour{2, march.Get(), april.Get()}}) {
        auto* allowance = new TCorrectionAllowance();
        allowance->SetID(h.Id);
        allowance->SetPeriod(h.Correcting);
        allowance->SetCorrectionPeriod(h.Correction);
        corrections->CorrectionAllowances()->Add(allowance);
    }
    // Each …For call returns a new set, which this lambda takes over and frees; its elements are
    // hour items or allowances.
    auto ids = [](TkelOrderedSet* Set) {
        Owned<TkelOrderedSet> owned(Set);
        std::vector<int32_t> result;
        Owned<TkelIterator> it(owned->Iterator());
        while (it->HasNext()) {
            rtl::TObject* element = it->Next();
            if (auto* hour = dynamic_cast<THourItem*>(element))
                result.push_back(hour->GetID());
            else
                result.push_back(rtl::As<TEmployeeAllowance>(element)->GetID());
        }
        return result;
    };
    // Without a period, every own-period correction is chosen, 1 and 3; hour 4, with both periods
    // null, is not.
    EXPECT_EQ(ids(corrections->CorrectionHoursFor(nullptr)), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ids(corrections->CorrectionHoursFor(march.Get())), (std::vector<int32_t>{1}));
    // Allowance 2 corrects March in April, so April finds no own-period allowance.
    EXPECT_EQ(ids(corrections->CorrectionAllowancesFor(nullptr)), (std::vector<int32_t>{1}));
    EXPECT_EQ(ids(corrections->CorrectionAllowancesFor(april.Get())), (std::vector<int32_t>{}));
}

// ---------------------------------------------------------------- relational round trip

// Kinds with their dependencies (one on itself) come back with the same
// dependencies; the font is not persisted.
TEST(HourRelational, AKindKeepsItsDependencies)
{
    rtl::ItemRef<THourKind> normal(NewKind(1, "Normal"));
    normal->SetDescription("Normale uren \xC3\xA9t\xE9");
    normal->SetColor(0x00FF00);
    rtl::ItemRef<THourKind> overtime(NewKind(2, "Overtime"));
    normal->AddDependency(normal.Get());
    normal->AddDependency(overtime.Get());
    overtime->AddDependency(overtime.Get());
    TStore store;
    // Writing the kind also brings back the kinds its dependencies name, as Overtime's own
    // dependency below shows.
    store.Write("Kind", normal.Get());
    Owned<THourKind> read(rtl::As<THourKind>(store.Read("Kind")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetID(), 1);
    EXPECT_EQ(read->GetName(), "Normal");
    EXPECT_EQ(read->GetDescription(), normal->GetDescription());
    EXPECT_EQ(read->GetColor(), 0x00FF00);
    // Element 0 is Overtime and element 1 is Normal's own dependency, by descending name.
    EXPECT_EQ(Names(read->GetDependingKinds()), (std::vector<std::string>{"Overtime", "Normal"}));
    auto* self = rtl::As<THourKindDependency>(read->GetDependingKinds()->GetElement(1));
    // The self-dependency points at the read kind itself, not at a second copy of Normal.
    EXPECT_EQ(self->GetDependingKind(), read.Get());
    auto* other = rtl::As<THourKindDependency>(read->GetDependingKinds()->GetElement(0))->GetDependingKind();
    // Overtime comes back with its own self-dependency.
    EXPECT_EQ(Names(other->GetDependingKinds()), (std::vector<std::string>{"Overtime"}));
}

// Every relation of a correction hour and all three of its periods survive a round trip.
// Correcting and correction period were one March object on write; they read back as one object,
// so the item is an own-period correction.
TEST(HourRelational, ACorrectionHourKeepsItsRelationsAndPeriods)
{
    rtl::ItemRef<THourKind> normal(NewKind(1, "Normal"));
    rtl::ItemRef<THourSurcharge> surcharge(new THourSurcharge());
    surcharge->SetID(4);
    surcharge->SetSurchargeDay(6);
    surcharge->SetSurchargeType(hstIncidental);
    surcharge->SetPercentage(150);
    surcharge->SetFromTime(rtl::New<TkelTime>(0.75));
    surcharge->SetToTime(rtl::New<TkelTime>(0.875));
    rtl::ItemRef<TOvertimeSurcharge> overtime(new TOvertimeSurcharge());
    overtime->SetID(5);
    overtime->SetPercentage(125);
    rtl::ItemRef<TEmployeeFunction> function(new TEmployeeFunction());
    function->SetID(41);
    rtl::ItemRef<TWagePeriod> march(NewMonth(3));
    rtl::ItemRef<TWagePeriod> may(NewMonth(5));
    rtl::ItemRef<TCorrectionHourItem> item(new TCorrectionHourItem());
    item->SetID(9);
    item->SetEmployee(101);
    item->SetPeriod(NewHours(2026, 3, 3, 8, 13));
    item->SetKind(normal.Get());
    item->SetHourSurcharge(surcharge.Get());
    item->SetOvertimeSurcharge(overtime.Get());
    item->SetEmployeeFunction(function.Get());
    item->SetPayablePercentage(50);
    item->SetWorkingDays(1.5);
    item->SetWageBase(22);
    item->SetCorrectingPeriod(march.Get());
    item->SetCorrectionPeriod(march.Get());
    item->SetChargeIntoPeriod(may.Get());
    TStore store;
    store.Write("Hour", item.Get());
    Owned<TCorrectionHourItem> read(rtl::As<TCorrectionHourItem>(store.Read("Hour")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetID(), 9);
    EXPECT_EQ(read->GetEmployee(), 101);
    EXPECT_EQ(read->GetPayablePercentage(), 50);
    EXPECT_EQ(read->GetWorkingDays(), 1.5);
    EXPECT_EQ(read->GetWageBase(), 22);
    ASSERT_NE(read->GetPeriod(), nullptr);
    EXPECT_EQ(read->GetPeriod()->CompareTo(item->GetPeriod()), cmpEqual);
    ASSERT_NE(read->GetKind(), nullptr);
    EXPECT_EQ(read->GetKind()->GetName(), "Normal");
    ASSERT_NE(read->GetHourSurcharge(), nullptr);
    EXPECT_EQ(read->GetHourSurcharge()->GetSurchargeDay(), 6);
    EXPECT_EQ(read->GetHourSurcharge()->GetSurchargeType(), hstIncidental);
    // The surcharge's from and to times come back as a time period equal to the original's.
    EXPECT_EQ(read->GetHourSurcharge()->GetTimePeriod()->CompareTo(surcharge->GetTimePeriod()), cmpEqual);
    ASSERT_NE(read->GetOvertimeSurcharge(), nullptr);
    EXPECT_EQ(read->GetOvertimeSurcharge()->GetPercentage(), 125);
    ASSERT_NE(read->GetEmployeeFunction(), nullptr);
    EXPECT_EQ(read->GetEmployeeFunction()->GetID(), 41);
    ASSERT_NE(read->GetCorrectingPeriod(), nullptr);
    EXPECT_EQ(read->GetCorrectingPeriod()->GetNr(), 3);
    EXPECT_EQ(read->GetCorrectingPeriod(), read->GetCorrectionPeriod());
    EXPECT_EQ(read->GetChargeIntoPeriod()->GetNr(), 5);
    EXPECT_TRUE(read->IsOwnPeriodCorrection());
}

// An item without kind, surcharges and function is written with none and
// read back with none.
TEST(HourRelational, UnsetRelationsComeBackAsNone)
{
    // Unset relations are stored as -1 in the THourItem data set and read back as nullptr.
    rtl::ItemRef<THourItem> item(new THourItem());
    item->SetID(3);
    item->SetPeriod(NewHours(2026, 3, 4, 9, 17));
    TStore store;
    store.Write("Hour", item.Get());
    db::TDataSet* data = store.DataSet("THourItem");
    ASSERT_NE(data, nullptr);
    // Each relation column holds -1, not 0.
    for (const char* relation : {"Kind", "HourSurcharge", "OvertimeSurcharge", "EmployeeFunction"})
        EXPECT_EQ(data->FieldByName(relation)->AsInteger(), -1) << relation;
    Owned<THourItem> read(rtl::As<THourItem>(store.Read("Hour")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetKind(), nullptr);
    EXPECT_EQ(read->GetHourSurcharge(), nullptr);
    EXPECT_EQ(read->GetOvertimeSurcharge(), nullptr);
    EXPECT_EQ(read->GetEmployeeFunction(), nullptr);
    EXPECT_EQ(read->GetPeriod()->CompareTo(item->GetPeriod()), cmpEqual);
}

}  // namespace
