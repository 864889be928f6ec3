// Illness cases without a database: the order of course stretches and of
// cases, the values derived from the course, the employee's illness
// collection and the relational round trip through the dataset writer and
// reader.
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelDateTime.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_Employee.h"
#include "un_Illness.h"
#include "un_IllnessCollection.h"
#include "un_IllnessCourse.h"
#include "un_IllnessReduction.h"
#include "un_PersonalData.h"
#include "PersonnelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Alias so the tests read Owned<T> for objects freed at the end of their scope.
template <class T>
using Owned = rtl::Owned<T>;

// Noon of a day of 2026.
TkelDateTime* Day(int32_t Month, int32_t DayOfMonth)
{
    // Always 12:00 with no time zone, so tests can build a moment one minute earlier on the same
    // day and check that the hour survives the round trip.
    return rtl::New<TkelDateTime>(2026, uint8_t(Month), uint8_t(DayOfMonth), uint8_t(12), uint8_t(0), uint8_t(0),
                                  uint16_t(0), nullptr);
}

// A stretch of case Case from Lower to Upper (open without) at Percentage.
TIllnessCourseItem* Stretch(int32_t Case, TkelDateTime* Lower, TkelDateTime* Upper, double Percentage = 100)
{
    // Returns a new stretch with no reference taken here; callers wrap it in an ItemRef or hand it
    // to a course.
    auto* item = new TIllnessCourseItem();
    item->SetIllnessItem(Case);
    item->SetLowerBound(Lower);
    item->SetUpperBound(Upper);
    item->SetPercentage(Percentage);
    return item;
}

// A case whose course holds the stretches given.
TIllnessItem* Case(int32_t Id, std::initializer_list<TIllnessCourseItem*> Course)
{
    // Each stretch's case is overwritten with Id, so callers can build stretches with case 0 and
    // let the case decide.
    auto* item = new TIllnessItem();
    item->SetID(Id);
    for (TIllnessCourseItem* stretch : Course) {
        // Without this the stretches would keep the case number given to Stretch, and stretches of
        // different cases sort by case first.
        stretch->SetIllnessItem(Id);
        item->GetCourse()->Add(stretch);
    }
    return item;
}

// Turns a comparison result into text, so that a failing EXPECT_STREQ shows a word instead of an
// enum value.
const char* Name(TkelCompare Result)
{
    switch (Result) {
    case cmpSmaller:
        return "smaller";
    case cmpEqual:
        return "equal";
    case cmpGreater:
        return "greater";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

// ---------------------------------------------------------------- stretch order

struct TStretchCase {
    // Shown with each failing row so the case can be found in the table.
    const char* What;
    // Months and days of the bounds; 0 for an open upper bound.
    int32_t ALowerMonth, ALowerDay, AUpperMonth, AUpperDay;
    // A percentage of 0 marks the stretch as a recovery.
    double APercentage;
    int32_t BLowerMonth, BLowerDay, BUpperMonth, BUpperDay;
    double BPercentage;
    // The text Name gives for A->CompareTo(B).
    const char* Expected;
};

// A month of 0 gives a null pointer, which leaves the stretch open.
TkelDateTime* Upper(int32_t Month, int32_t DayOfMonth)
{
    return Month ? Day(Month, DayOfMonth) : nullptr;
}

TEST(IllnessModel, TheStretchOrderOfCourseItems)
{
    // Overlapping stretches are expected to compare equal, and a stretch starting exactly on
    // another's end is expected to sort after it. A recovery with an open upper bound compares by
    // lower bounds only: a recovery from 5 Feb against a closed 1–10 Feb stretch is greater,
    // although a paid open stretch from 5 Feb is equal to it.
    const TStretchCase cases[] = {
        {"closed before closed", 1, 5, 1, 20, 100, 2, 1, 2, 10, 100, "smaller"},
        {"closed after closed", 3, 1, 3, 9, 100, 2, 1, 2, 10, 100, "greater"},
        {"closed overlapping closed", 2, 5, 2, 20, 100, 2, 1, 2, 10, 100, "equal"},
        {"open after a closed one", 3, 1, 0, 0, 100, 2, 1, 2, 10, 100, "greater"},
        {"open starting inside a closed one", 2, 5, 0, 0, 100, 2, 1, 2, 10, 100, "equal"},
        {"open starting on the closed one's end", 2, 10, 0, 0, 100, 2, 1, 2, 10, 100, "greater"},
        {"closed before an open one", 2, 1, 2, 10, 100, 3, 1, 0, 0, 100, "smaller"},
        {"closed around the open one's start", 2, 1, 2, 10, 100, 2, 5, 0, 0, 100, "equal"},
        {"open recovery inside a closed one, by lower bounds", 2, 5, 0, 0, 0, 2, 1, 2, 10, 100, "greater"},
        {"closed around an open recovery, by lower bounds", 2, 1, 2, 10, 100, 2, 5, 0, 0, 0, "smaller"},
        {"two open stretches", 2, 1, 0, 0, 100, 3, 1, 0, 0, 100, "equal"},
        {"an open recovery after an open stretch", 3, 1, 0, 0, 0, 2, 1, 0, 0, 100, "greater"},
        {"an open stretch before an open recovery", 2, 1, 0, 0, 50, 3, 1, 0, 0, 0, "smaller"},
        {"a recovery and a stretch from the same moment", 3, 1, 0, 0, 0, 3, 1, 0, 0, 100, "equal"},
    };
    // Each row builds fresh stretches, so no state carries over between rows.
    for (const TStretchCase& c : cases) {
        // Both stretches belong to case 1, so only the bounds and percentages decide the result.
        rtl::ItemRef<TIllnessCourseItem> a(
            Stretch(1, Day(c.ALowerMonth, c.ALowerDay), Upper(c.AUpperMonth, c.AUpperDay), c.APercentage));
        rtl::ItemRef<TIllnessCourseItem> b(
            Stretch(1, Day(c.BLowerMonth, c.BLowerDay), Upper(c.BUpperMonth, c.BUpperDay), c.BPercentage));
        // The message carries the row's description when the result differs.
        EXPECT_STREQ(Name(a->CompareTo(b.Get())), c.Expected) << c.What;
    }
}

// The case id decides before the dates: case 1 in June sorts before case 2 in January.
TEST(IllnessModel, CourseItemsOfAnotherCaseSortByTheCaseFirst)
{
    rtl::ItemRef<TIllnessCourseItem> late(Stretch(1, Day(6, 1), Day(6, 5)));
    rtl::ItemRef<TIllnessCourseItem> early(Stretch(2, Day(1, 1), Day(1, 5)));
    EXPECT_EQ(late->CompareTo(early.Get()), cmpSmaller);
    EXPECT_EQ(early->CompareTo(late.Get()), cmpGreater);
}

// Each class refuses an object of another class with its own text.
TEST(IllnessModel, ComparisonsRefuseOtherClasses)
{
    // One object of each illness class, each compared against an integer item, which is of none of
    // these classes.
    rtl::ItemRef<TIllnessCourseItem> stretch(Stretch(1, Day(1, 1), nullptr));
    rtl::ItemRef<TIllnessItem> item(Case(1, {}));
    rtl::ItemRef<TIllnessReductedDay> day(new TIllnessReductedDay());
    struct {
        TkelOrderedItem* Own;
        const char* Text;
    } const cases[] = {
        {stretch.Get(), "Invalid typecast. TIllnessCourseItem expected."},
        {item.Get(), "Invalid typecast. TIllnessItem expected."},
        {day.Get(), "Invalid typecast. TIllnessReductedDay expected"},
    };
    // Foreign object for all three comparisons.
    rtl::ItemRef<TkelIntegerItem> other(new TkelIntegerItem());
    for (const auto& c : cases) {
        try {
            // Expected to throw; the result itself is not used.
            c.Own->CompareTo(other.Get());
            // ADD_FAILURE instead of FAIL so that the loop still checks the remaining classes.
            ADD_FAILURE() << c.Text;
        } catch (const rtl::EInvalidCast& e) {
            // Each text is compared whole, punctuation included.
            EXPECT_EQ(std::string(e.what()), c.Text);
        }
    }
}

TEST(IllnessModel, ReducedDaysSortByCaseThenPeriod)
{
    // Builds a reduced day for case Owner in period Period, with no reference taken.
    auto day = [](int32_t Owner, int32_t Period) {
        auto* item = new TIllnessReductedDay();
        item->SetOwner(Owner);
        item->SetPeriod(Period);
        return item;
    };
    // The ordered set keeps its elements in CompareTo order, whatever the order of insertion.
    Owned<TkelOrderedSet> days(new TkelOrderedSet());
    days->Add(day(2, 1));
    days->Add(day(1, 7));
    days->Add(day(1, 3));
    // The duplicate (1, 3) is refused. A temporary ItemRef holds it and lets it go after the
    // refused Add.
    EXPECT_FALSE(days->Add(rtl::ItemRef<TIllnessReductedDay>(day(1, 3)).Get()));
    std::vector<std::pair<int32_t, int32_t>> order;
    // Collects (owner, period) pairs in set order to check the sorting by case, then by period.
    for (int32_t i = 0; i < days->GetSize(); ++i) {
        auto* d = rtl::As<TIllnessReductedDay>(days->GetElement(i));
        order.emplace_back(d->GetOwner(), d->GetPeriod());
    }
    // The owner is compared first, so (2, 1) comes last although its period is the smallest.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {1, 7}, {2, 1}}));
}

// ---------------------------------------------------------------- derived values

TEST(IllnessModel, ARecoveryEndsWhereItStarts)
{
    // A percentage of 0 makes a recovery. Its stated upper bound of 30 April is ignored for the
    // end date.
    rtl::ItemRef<TIllnessCourseItem> recovery(Stretch(1, Day(4, 2), Day(4, 30), 0));
    EXPECT_TRUE(recovery->IsRecovery());
    EXPECT_EQ(recovery->GetEndDate(), recovery->GetLowerBound());
    // A paid stretch with an open upper bound has no end date.
    rtl::ItemRef<TIllnessCourseItem> paid(Stretch(1, Day(4, 2), nullptr, 70));
    EXPECT_FALSE(paid->IsRecovery());
    EXPECT_EQ(paid->GetEndDate(), nullptr);
}

TEST(IllnessModel, ACaseTakesItsValuesFromItsCourse)
{
    // The start comes from the first stretch (February). The end date is null and the percentage
    // is 70 because the last stretch is open and paid at 70.
    rtl::ItemRef<TIllnessItem> item(
        Case(1, {Stretch(0, Day(2, 1), Day(2, 28), 100), Stretch(0, Day(3, 1), nullptr, 70)}));
    EXPECT_EQ(item->GetStartDate()->GetMonth(), 2);
    EXPECT_EQ(item->GetEndDate(), nullptr);
    EXPECT_EQ(item->GetPercentage(), 70);
    EXPECT_FALSE(item->IsRecovered());
    // Open: up to now, both bounds included.
    rtl::ItemRef<TkelDateTime> start(Day(2, 1));
    // 11:59 on 1 February, one minute before the case starts at noon, so the time of day counts
    // and not only the date.
    rtl::ItemRef<TkelDateTime> before(rtl::New<TkelDateTime>(2026, uint8_t(2), uint8_t(1), uint8_t(11), uint8_t(59),
                                                              uint8_t(0), uint16_t(0), nullptr));
    EXPECT_TRUE(item->Includes(start.Get()));
    EXPECT_FALSE(item->Includes(before.Get()));
    // A null moment is never included.
    EXPECT_FALSE(item->Includes(nullptr));

    // Recovered on 10 April: the case ends there, the last day included.
    item->GetCourse()->Add(Stretch(1, Day(4, 10), nullptr, 0));
    EXPECT_TRUE(item->IsRecovered());
    EXPECT_EQ(item->GetPercentage(), 0);
    EXPECT_EQ(item->GetLastCourseItem()->GetLowerBound(), item->GetEndDate());
    rtl::ItemRef<TkelDateTime> recovered(Day(4, 10));
    rtl::ItemRef<TkelDateTime> after(Day(4, 11));
    // Noon on 10 April is the end and is included; noon on 11 April is after it.
    EXPECT_TRUE(item->Includes(recovered.Get()));
    EXPECT_FALSE(item->Includes(after.Get()));
}

TEST(IllnessModel, ACaseWithoutCourseIsUnpaidNotRecoveredAndIncludesNothing)
{
    // An empty course: every date and the last stretch are null and the percentage is 0.
    rtl::ItemRef<TIllnessItem> item(Case(1, {}));
    EXPECT_EQ(item->GetPercentage(), 0);
    EXPECT_FALSE(item->IsRecovered());
    EXPECT_EQ(item->GetStartDate(), nullptr);
    EXPECT_EQ(item->GetEndDate(), nullptr);
    EXPECT_EQ(item->GetLastCourseItem(), nullptr);
    // Any moment would do here; a case with no course includes none.
    rtl::ItemRef<TkelDateTime> now(rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr)));
    EXPECT_FALSE(item->Includes(now.Get()));
    // Two such cases compare without a date: by their ids.
    rtl::ItemRef<TIllnessItem> other(Case(2, {}));
    // Ids 1 and 2 decide because neither case has a stretch to compare.
    EXPECT_EQ(item->CompareTo(other.Get()), cmpSmaller);
    rtl::ItemRef<TIllnessItem> same(Case(1, {}));
    EXPECT_EQ(item->CompareTo(same.Get()), cmpEqual);
}

// ---------------------------------------------------------------- the employee's cases

TEST(IllnessModel, CasesOfOneEmployeeOrderedByTheirStretches)
{
    // The employee creates its illness collection, which points back to the employee.
    Owned<TEmployee> employee(new TEmployee());
    ASSERT_NE(employee->GetIllness(), nullptr);
    EXPECT_EQ(employee->GetIllness()->GetEmployee(), employee.Get());
    TIllnessCollection* illness = employee->GetIllness();
    // Open since March, closed in February.
    EXPECT_TRUE(illness->Add(Case(1, {Stretch(0, Day(3, 2), nullptr, 100)})));
    EXPECT_TRUE(illness->Add(Case(2, {Stretch(0, Day(2, 2), Day(2, 20), 100)})));
    ASSERT_EQ(illness->GetSize(), 2);
    // Case 2 (February) comes first although it was added after case 1 (March).
    auto* first = rtl::As<TIllnessItem>(illness->GetItems()->GetElement(0));
    EXPECT_EQ(first->GetID(), 2);
    EXPECT_EQ(first->GetEmployee(), employee.Get());

    // A case within the stretch of another is a case of its own, after the
    // one with the lower id; the same case again is refused and keeps its
    // own employee.
    EXPECT_TRUE(illness->Add(Case(3, {Stretch(0, Day(2, 5), Day(2, 8), 100)})));
    // Case 0 overlaps case 2's stretch and sorts before it because 0 < 2; case 3 sorts after 2 for
    // the same reason.
    EXPECT_TRUE(illness->Add(Case(0, {Stretch(0, Day(2, 5), Day(2, 8), 100)})));
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < illness->GetSize(); ++i)
        ids.push_back(rtl::As<TIllnessItem>(illness->GetItems()->GetElement(i))->GetID());
    // Expected order: 0 and 2 and 3 in February by id, then 1 in March.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3, 1}));
    rtl::ItemRef<TIllnessItem> twin(Case(3, {Stretch(0, Day(2, 5), Day(2, 8), 100)}));
    // Same id and same stretch as case 3, so the collection refuses it and its employee stays
    // unset.
    EXPECT_FALSE(illness->Add(twin.Get()));
    EXPECT_EQ(twin->GetEmployee(), nullptr);
}

// A case without employee sorts before one with, whatever its dates.
TEST(IllnessModel, ACaseWithoutEmployeeSortsFirst)
{
    // The cases are compared by owner before dates.
    Owned<TEmployee> employee(new TEmployee());
    employee->SetPersonalData(new TPersonalData());
    rtl::ItemRef<TIllnessItem> owned(Case(1, {Stretch(0, Day(1, 2), Day(1, 5), 100)}));
    employee->GetIllness()->Add(owned.Get());
    rtl::ItemRef<TIllnessItem> loose(Case(2, {Stretch(0, Day(6, 2), Day(6, 5), 100)}));
    // The loose case in June sorts before the owned case in January.
    EXPECT_EQ(loose->CompareTo(owned.Get()), cmpSmaller);
    EXPECT_EQ(owned->CompareTo(loose.Get()), cmpGreater);
}

TEST(IllnessModel, ACaseThatOutlivesItsEmployeeForgetsIt)
{
    // The ItemRef keeps the case alive after the employee and its collection are destroyed.
    rtl::ItemRef<TIllnessItem> item(Case(1, {Stretch(0, Day(1, 2), nullptr, 100)}));
    {
        Owned<TEmployee> employee(new TEmployee());
        employee->GetIllness()->Add(item.Get());
        EXPECT_EQ(item->GetEmployee(), employee.Get());
    }
    // The employee's destruction cleared the case's back pointer instead of leaving it dangling.
    EXPECT_EQ(item->GetEmployee(), nullptr);
}

// ---------------------------------------------------------------- round trip

struct TStore {
    // Dataset items the writers fill, one per class name; each Write adds to the same sets.
    Owned<TkelNameOrderedSet> sets{rtl::New<TkelNameOrderedSet>()};
    // Reader-side items built from the written ones by Read.
    Owned<TkelNameOrderedSet> readerSets{rtl::New<TkelNameOrderedSet>()};
    // Collects the texts of writer and reader problems in Problems.
    Owned<TPersonnelLog> log{rtl::New<TPersonnelLog>()};
    // Kept as a member so a test can read further objects through the same reader after Read.
    Owned<TkelDataSetReader> reader;

    // A fresh writer for each object, but shared sets, so objects of one class land in one
    // dataset.
    void Write(const std::string& Name, rtl::TObject* Obj, int32_t Id)
    {
        Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(sets.Get(), log.Get()));
        writer->WriteObject(Name, Obj, Id);
    }

    // Null when no object of that class was written.
    db::TDataSet* DataSet(const std::string& ClassName)
    {
        auto* item = rtl::As<TkelDataSetItem>(sets->GetByName(ClassName));
        return item ? item->DataSet() : nullptr;
    }

    // Adds a reader item for every written dataset each time it is called, so a second object is
    // read through reader directly rather than by calling Read again.
    rtl::TObject* Read(const std::string& Name)
    {
        for (int32_t i = 0; i < sets->GetSize(); ++i) {
            auto* written = rtl::As<TkelClassWriterDataSetItem>(sets->GetElement(i));
            readerSets->Add(rtl::New<TkelClassReaderDataSetItem>(written, written->ItemClass()));
        }
        reader.Reset(rtl::New<TkelDataSetReader>(readerSets.Get(), log.Get()));
        // Reads the object stored under Name, with its related rows, from the datasets just
        // wrapped.
        return reader->ReadObject(Name);
    }
};

// The stored upper bound of each course item, by its ID.
std::vector<std::string> StoredUpperBounds(db::TDataSet* Course)
{
    // One "ID:day" text per row, in the dataset's row order.
    std::vector<std::string> bounds;
    for (Course->First(); !Course->Eof(); Course->Next()) {
        db::TField* upper = Course->FieldByName("UpperBound");
        const rtl::TDateTime value = upper->AsDateTime();
        // The whole-day part of the stored date, so the noon time does not show.
        int32_t days = static_cast<int32_t>(std::floor(value));
        // A null field prints "null"; the date read from it above is then unused.
        bounds.push_back(rtl::IntToStr(Course->FieldByName("ID")->AsInteger()) + ":" +
                         (upper->IsNull() ? std::string("null") : rtl::IntToStr(days)));
    }
    return bounds;
}

TEST(IllnessModel, ACaseWritesAndReadsBackWithItsCourseAndReducedDays)
{
    // Three stretches: paid in February, 70 percent from 1 March to 9 April, and a recovery from
    // 10 April.
    rtl::ItemRef<TIllnessItem> item(Case(7, {Stretch(0, Day(2, 1), Day(2, 28), 100),
                                             Stretch(0, Day(3, 1), Day(4, 9), 70),
                                             Stretch(0, Day(4, 10), nullptr, 0)}));
    // Another case, still ill.
    rtl::ItemRef<TIllnessItem> ill(Case(8, {Stretch(0, Day(5, 1), nullptr, 100)}));
    // Id 80 keeps this stretch's row after the first case's rows 71–73 in the shared course
    // dataset.
    rtl::As<TIllnessCourseItem>(ill->GetCourse()->GetElement(0))->SetID(80);
    item->SetIllnessType(itCompanyAccident);
    item->SetCaseNr(3);
    int32_t id = 70;
    // Gives the stretches ids 71, 72 and 73 in course order.
    for (int32_t i = 0; i < item->GetCourse()->GetSize(); ++i) {
        auto* stretch = rtl::As<TIllnessCourseItem>(item->GetCourse()->GetElement(i));
        stretch->SetID(++id);
        // Non-ASCII bytes in the remarks check that the text comes back byte for byte.
        stretch->SetRemarks("Ziek \xE9\xE9n");  // 8-bit text
    }
    auto* reduced = new TIllnessReductedDay();
    reduced->SetID(90);
    // Owner 7 is the case's id.
    reduced->SetOwner(7);
    reduced->SetDays(4);
    reduced->SetPeriod(3);
    item->GetReduction()->GetReductedDays()->Add(reduced);

    TStore store;
    // Both cases go into one store, so the course dataset holds the rows of both.
    store.Write("Illness", item.Get(), item->GetID());
    store.Write("Ill", ill.Get(), ill->GetID());
    ASSERT_NE(store.DataSet("TIllnessCourseItem"), nullptr);
    // The recovery stores its lower bound as upper bound, the open stretch
    // nothing.
    const int32_t april9 = static_cast<int32_t>(std::floor(rtl::EncodeDate(2026, 4, 9)));
    const int32_t april10 = static_cast<int32_t>(std::floor(rtl::EncodeDate(2026, 4, 10)));
    const int32_t feb28 = static_cast<int32_t>(std::floor(rtl::EncodeDate(2026, 2, 28)));
    // Row 73 is the open recovery and holds 10 April, its lower bound; row 80 is open and paid and
    // holds null.
    EXPECT_EQ(StoredUpperBounds(store.DataSet("TIllnessCourseItem")),
              (std::vector<std::string>{"71:" + rtl::IntToStr(feb28), "72:" + rtl::IntToStr(april9),
                                        "73:" + rtl::IntToStr(april10), "80:null"}));

    Owned<TIllnessItem> read(rtl::As<TIllnessItem>(store.Read("Illness")));
    // On failure the log's problem texts are printed.
    ASSERT_TRUE(read) << store.log->Problems;
    EXPECT_EQ(store.log->Problems, "");
    EXPECT_EQ(read->GetID(), 7);
    EXPECT_EQ(read->GetIllnessType(), itCompanyAccident);
    EXPECT_EQ(read->GetCaseNr(), 3);
    // Only the case was written, so it comes back without an employee.
    EXPECT_EQ(read->GetEmployee(), nullptr);
    ASSERT_EQ(read->GetCourse()->GetSize(), 3);
    auto* second = rtl::As<TIllnessCourseItem>(read->GetCourse()->GetElement(1));
    EXPECT_EQ(second->GetID(), 72);
    EXPECT_EQ(second->GetPercentage(), 70);
    EXPECT_EQ(second->GetRemarks(), "Ziek \xE9\xE9n");
    // Hour 12 shows the time of day was stored, not just the date.
    EXPECT_EQ(second->GetLowerBound()->GetHour(), 12);
    EXPECT_TRUE(read->IsRecovered());
    ASSERT_NE(read->GetEndDate(), nullptr);
    // The end date comes from the recovery read back, 10 April at noon, equal to the original's.
    EXPECT_EQ(read->GetEndDate()->CompareTo(item->GetEndDate()), cmpEqual);
    EXPECT_EQ(read->CompareTo(item.Get()), cmpEqual);
    ASSERT_EQ(read->GetReduction()->GetReductedDays()->GetSize(), 1);
    auto* days = rtl::As<TIllnessReductedDay>(read->GetReduction()->GetReductedDays()->GetElement(0));
    EXPECT_EQ(days->GetDays(), 4);
    EXPECT_EQ(days->GetPeriod(), 3);

    // Read through the reader made by Read, so its datasets already include case 8.
    Owned<TIllnessItem> stillIll(rtl::As<TIllnessItem>(store.reader->ReadObject("Ill")));
    ASSERT_TRUE(stillIll) << store.log->Problems;
    ASSERT_EQ(stillIll->GetCourse()->GetSize(), 1);
    EXPECT_EQ(stillIll->GetEndDate(), nullptr);  // open again
    EXPECT_EQ(stillIll->GetStartDate()->GetMonth(), 5);
}

// A stored upper bound of 0001-01-01 leaves the stretch open.
TEST(IllnessModel, AnUpperBoundOfTheNullDateReadsOpen)
{
    // A bare date object is written as the upper bound.
    rtl::ItemRef<TIllnessCourseItem> stretch(Stretch(1, Day(2, 1), rtl::New<TkelDateTime>(rtl::BareTag{}), 100));
    stretch->SetID(5);
    TStore store;
    store.Write("Stretch", stretch.Get(), 5);
    Owned<TIllnessCourseItem> read(rtl::As<TIllnessCourseItem>(store.Read("Stretch")));
    ASSERT_TRUE(read) << store.log->Problems;
    // The stretch comes back open while its lower bound keeps its day.
    EXPECT_EQ(read->GetUpperBound(), nullptr);
    EXPECT_EQ(read->GetLowerBound()->GetDay(), 1);
}

// An employee read gets an illness collection of its own, holding the cases
// written with him (his from then on); without cases it is empty.
TEST(IllnessModel, AnEmployeeReadHasTheIllnessCasesWritten)
{
    // The same steps run for an employee with and without a case; SCOPED_TRACE labels failures
    // with the variant.
    for (bool withCase : {true, false}) {
        SCOPED_TRACE(withCase ? "one case" : "no case");
        rtl::ItemRef<TEmployee> employee(new TEmployee());
        employee->SetID(5);
        if (withCase)
            employee->GetIllness()->Add(Case(1, {Stretch(0, Day(1, 2), nullptr, 100)}));
        TStore store;
        store.Write("Employee", employee.Get(), 5);
        Owned<TEmployee> read(rtl::As<TEmployee>(store.Read("Employee")));
        ASSERT_TRUE(read) << store.log->Problems;
        ASSERT_NE(read->GetIllness(), nullptr);
        // The read employee's collection points back to the read employee, not the written one.
        EXPECT_EQ(read->GetIllness()->GetEmployee(), read.Get());
        ASSERT_EQ(read->GetIllness()->GetSize(), withCase ? 1 : 0);
        // No case to inspect in the empty variant.
        if (!withCase)
            continue;
        auto* illness = rtl::As<TIllnessItem>(read->GetIllness()->GetItems()->GetElement(0));
        EXPECT_EQ(illness->GetEmployee(), read.Get());
        ASSERT_EQ(illness->GetCourse()->GetSize(), 1);
        EXPECT_EQ(illness->GetStartDate()->GetDay(), 2);
    }
}

}  // namespace
